// The tunnel client's cost: the destination check every request passes, and a GET through the
// authenticated SOCKS5 proxy against the same GET sent directly (both to a local server).

#include <velto/app/projects_client/qt_http_client.h>

#include "local_http_server.h"
#include "socks5_test_proxy.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;
using velto::network::QtSocks5HttpClient;
using velto::network::Socks5Proxy;
using velto::network::test::Socks5TestProxy;

void BM_Permits(benchmark::State& state) {
  const QtSocks5HttpClient client(Socks5Proxy{"127.0.0.1", 1080, "user", "password"},
                                  QUrl(QStringLiteral("https://zofta.example.org")));
  const QUrl urls[] = {QUrl(QStringLiteral("https://zofta.example.org/zofta/v1/repository")),
                       QUrl(QStringLiteral("https://other.example.org/zofta/v1/repository"))};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(client.permits(urls[i++ & 1]));
  }
}
BENCHMARK(BM_Permits);

Reply answer(const RecordedRequest&) {
  return {200, R"({"repository":"bench"})", "application/json"};
}

// Uncompressed, so that the server's compression does not drown the transport's cost.
QNetworkRequest plainRequest(const QString& url) {
  QNetworkRequest request{QUrl(url)};
  request.setRawHeader("Accept-Encoding", "identity");
  return request;
}

// One GET at a time, waited for in an event loop. The test server closes a connection after five
// requests, so the tunnelled figure includes a SOCKS5 handshake every fifth request.
void runGets(benchmark::State& state, const std::function<QNetworkReply*()>& send) {
  for (auto _ : state) {
    std::unique_ptr<QNetworkReply> reply(send());
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
      loop.exec();
    }
    if (reply->error() != QNetworkReply::NoError) {
      state.SkipWithError("the GET failed");
      return;
    }
    benchmark::DoNotOptimize(reply->readAll());
  }
}

void BM_GetDirect(benchmark::State& state) {
  LocalHttpServer server(answer);
  QNetworkAccessManager manager;
  const QNetworkRequest request =
      plainRequest(QStringLiteral("http://127.0.0.1:%1/zofta/v1/repository").arg(server.port()));
  runGets(state, [&] { return manager.get(request); });
}
BENCHMARK(BM_GetDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetThroughSocks5(benchmark::State& state) {
  LocalHttpServer server(answer);
  Socks5TestProxy proxy("bench-user", "bench-password");
  proxy.route("zofta.invalid:8080", server.port());
  QtSocks5HttpClient client(
      Socks5Proxy{"127.0.0.1", static_cast<std::uint16_t>(proxy.port()), "bench-user", "bench-password"},
      QUrl(QStringLiteral("http://zofta.invalid:8080")));
  const QNetworkRequest request =
      plainRequest(QStringLiteral("http://zofta.invalid:8080/zofta/v1/repository"));
  runGets(state, [&] { return client.get(request); });
  state.counters["proxy_connects"] = static_cast<double>(proxy.connects().size());
}
BENCHMARK(BM_GetThroughSocks5)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
