// Arbitrary bytes on a connection of the provider catalogue's loopback API, through its framing and
// its answer over a backend in memory ("{port}" and "{key}" in the input stand for the listener's
// port and key, so that inputs reach the routes). Every answer has the fixed layout with a length
// that matches its JSON object body, a status the API uses, and 200 only for a request that holds
// the key.

#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

#include "provider_catalog_api_test_support.h"

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace server = velto::map_server;
  static int argc = 1;
  static char name[] = "map_catalog_api_request_fuzzer";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  static server::test::FakeCatalogBackend backend;
  static server::ProviderCatalogLoopbackApi api(backend);
  static const bool listening = api.listen();
  check(listening);
  backend = server::test::FakeCatalogBackend();
  const QByteArray key = api.catalogServer().apiKey;
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  bytes.replace("{port}", QByteArray::number(api.port())).replace("{key}", key);

  const server::ProviderCatalogFrame frame = server::frameProviderCatalogRequest(bytes);
  if (frame.state != server::ProviderCatalogFrame::State::Complete) {
    return 0;
  }
  check(frame.length > 0 && frame.length <= bytes.size());
  const QByteArray request = bytes.left(frame.length);
  const QByteArray answer = api.respond(request);
  check(answer.startsWith("HTTP/1.1 "));
  const int status = answer.mid(9, 3).toInt();
  check(status == 200 || status == 400 || status == 403 || status == 404 || status == 405 || status == 409 ||
        status == 503);
  const qsizetype end = answer.indexOf("\r\n\r\n");
  check(end > 0);
  const qsizetype lengthAt = answer.indexOf("\r\nContent-Length: ");
  check(lengthAt > 0 && lengthAt < end);
  const QByteArray body = answer.mid(end + 4);
  check(answer.mid(lengthAt + 18, end - lengthAt - 18).toLongLong() == body.size());
  check(QJsonDocument::fromJson(body).isObject());
  if (status == 200) {
    check(request.contains(key));
  }
  return 0;
}
