// Arbitrary bytes as a stored cascade body: nothing may crash; a refused body leaves the
// destination untouched, an accepted one passes validation, and writing it and reading it again
// gives the same cascade and the same bytes.

#include <velto/map_server/settings_repository.h>

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

#include "settings_records.h"

namespace {

void checkCascadeBody(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace server = velto::map_server;
  namespace detail = velto::map_server::settings_detail;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!document.isObject()) {
    return 0;
  }
  server::MapCascadeConfig untouched;
  untouched.jpegQuality = 3;
  server::MapCascadeConfig config = untouched;
  QString error;
  if (!detail::decodeCascadeObject(document.object(), &config, &error)) {
    checkCascadeBody(!error.isEmpty() && config == untouched);
    return 0;
  }
  checkCascadeBody(server::validateCascadeSettings(config, &error) && error.isEmpty());
  const QJsonObject encoded = detail::encodeCascadeObject(config);
  server::MapCascadeConfig again;
  checkCascadeBody(detail::decodeCascadeObject(encoded, &again, &error));
  checkCascadeBody(again == config && detail::encodeCascadeObject(again) == encoded);
  return 0;
}
