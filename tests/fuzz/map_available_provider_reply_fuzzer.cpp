// Arbitrary bytes as the loopback API's available-provider answer, through the GUI client's
// reader: an accepted answer has at most 256 routes, each with a UUID and a name, a known mode,
// direct only where allowed and selected upstreams among its upstreams; inherited ids are unique
// and every route is either counted local or has its inherited entry.

#include <velto/map_server/map_inherited_provider_client.h>

#include <QSet>
#include <QUuid>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace server = velto::map_server;
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error;
  const auto answer = server::parseMapAvailableProviders(body, &error);
  if (!answer) {
    check(!error.isEmpty());
    return 0;
  }
  check(answer->routes.size() <= 256);
  check(answer->localProviderCount + answer->providers.size() == answer->routes.size());
  check(answer->localUpstreamProviderCount <= answer->localProviderCount);
  QSet<QString> inherited;
  for (const velto::map::MapProviderRouteEntry& route : answer->routes) {
    check(!QUuid::fromString(route.id).isNull() && !route.name.isEmpty());
    check(route.acquisitionMode == u"automatic" || route.acquisitionMode == u"cascade" ||
          route.acquisitionMode == u"direct");
    check(route.acquisitionMode != u"direct" || route.directFetchAllowed);
    check(!route.inherited || !route.directFetchAllowed);
    check(QSet<QString>(route.upstreams.cbegin(), route.upstreams.cend()).size() == route.upstreams.size());
    for (const QString& name : route.selectedUpstreams) {
      check(route.upstreams.contains(name) && route.selectedUpstreams.count(name) == 1);
    }
  }
  for (const server::MapInheritedProviderEntry& entry : answer->providers) {
    check(!inherited.contains(entry.id));
    inherited.insert(entry.id);
  }
  return 0;
}
