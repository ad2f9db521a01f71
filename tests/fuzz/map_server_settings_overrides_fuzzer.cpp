// Arbitrary bytes as the stored bodies of the route, acquisition-mode and inherited-override
// records: nothing may crash; a refused body gives an empty value, and an accepted value written
// and read again is the same value with the same bytes.

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

#include "settings_records.h"

namespace {

void checkOverrideBody(bool condition) {
  if (!condition) {
    std::abort();
  }
}

template <typename Value, typename Decode, typename Encode>
void roundTripOverride(const QJsonObject& body, Decode decode, Encode encode) {
  Value value;
  QString error;
  if (!decode(body, &value, &error)) {
    checkOverrideBody(!error.isEmpty() && value.isEmpty());
    return;
  }
  QJsonObject written;
  checkOverrideBody(encode(value, &written, &error));
  Value again;
  checkOverrideBody(decode(written, &again, &error) && again == value);
  QJsonObject rewritten;
  checkOverrideBody(encode(again, &rewritten, &error) && rewritten == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace detail = velto::map_server::settings_detail;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!document.isObject()) {
    return 0;
  }
  const QJsonObject body = document.object();
  roundTripOverride<QHash<QString, QStringList>>(body, detail::decodeUpstreamRoutesObject,
                                                 detail::encodeUpstreamRoutesObject);
  roundTripOverride<QHash<QString, velto::map_server::MapProviderAcquisitionMode>>(
      body, detail::decodeAcquisitionModesObject, detail::encodeAcquisitionModesObject);
  roundTripOverride<QSet<QString>>(body, detail::decodeDisabledInheritedObject,
                                   detail::encodeDisabledInheritedObject);
  return 0;
}
