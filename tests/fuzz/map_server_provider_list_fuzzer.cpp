// Arbitrary bytes as a provider list and as an upstream's available-providers body: nothing may
// crash; an accepted list holds at most 100 normalised providers with distinct ids and zoom ranges
// in order, and writing it and reading it again gives the same list and the same bytes. The "via"
// reader keeps only cascade instance ids.

#include <velto/map_server/cascade_upstream_health.h>
#include <velto/map_server/provider_catalog.h>
#include <velto/map_server/settings_repository.h>

#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

void checkProviderList(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace server = velto::map_server;
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  const QHash<QString, QStringList> via = server::decodeVia(body);
  for (auto it = via.begin(); it != via.end(); ++it) {
    checkProviderList(!it.key().isEmpty() && it.key() == it.key().trimmed().toLower());
    for (const QString& id : it.value()) {
      checkProviderList(server::isCascadeInstanceId(id.toLatin1()));
    }
  }
  QList<server::MapProvider> list;
  QString error;
  if (!server::decodeProviderCatalog(body, server::defaultMapProviders(), &list, &error)) {
    checkProviderList(!error.isEmpty() && list.isEmpty());
    return 0;
  }
  checkProviderList(error.isEmpty() && list.size() <= 100);
  QSet<QString> ids;
  for (const server::MapProvider& provider : list) {
    checkProviderList(!ids.contains(provider.id));
    ids.insert(provider.id);
    checkProviderList(provider.id == provider.id.trimmed().toLower() && !provider.name.isEmpty());
    checkProviderList(provider.minimumZoom >= 0 && provider.minimumZoom <= provider.maximumZoom &&
                      provider.maximumZoom <= 30);
  }
  const QByteArray encoded = server::encodeProviderCatalog(list);
  QList<server::MapProvider> again;
  checkProviderList(server::decodeProviderCatalog(encoded, {}, &again, nullptr));
  checkProviderList(again == list && server::encodeProviderCatalog(again) == encoded);
  return 0;
}
