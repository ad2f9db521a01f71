// The gpsd reader: full TPV reports as gpsd writes them, fed in 4 KiB reads that cut reports
// apart, turned into positions; and the same reports through the provider over a loopback
// socket, from the server's write to the last position signal.

#include <velto/map/gps_provider.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace velto::map {
namespace {

constexpr int kReports = 10000;
constexpr qsizetype kReadBytes = 4096;

QByteArray gpsdReports(int count) {
  QByteArray stream;
  for (int i = 0; i < count; ++i) {
    stream += "{\"class\":\"TPV\",\"device\":\"/dev/ttyACM0\",\"mode\":3,\"time\":\"2026-12-19T05:18:";
    stream += QByteArray::number(i % 60).rightJustified(2, '0');
    stream += ".000Z\",\"ept\":0.005,\"lat\":";
    stream += QByteArray::number(52.520008 + i * 1e-6, 'f', 9);
    stream += ",\"lon\":";
    stream += QByteArray::number(13.404954 - i * 1e-6, 'f', 9);
    stream +=
        ",\"alt\":34.5,\"epx\":3.1,\"epy\":4.2,\"epv\":7.5,\"track\":12.3,\"speed\":0.012,\"climb\":0.0,"
        "\"eps\":8.4}\n";
  }
  return stream;
}

void BM_GpsdReaderFeed(benchmark::State& state) {
  QByteArray const stream = gpsdReports(kReports);
  qsizetype positions = 0;
  for (auto _ : state) {
    GpsdStreamReader reader;
    for (qsizetype at = 0; at < stream.size(); at += kReadBytes) {
      positions += reader.feed(QByteArrayView(stream).sliced(at, std::min(kReadBytes, stream.size() - at)))
                       .positions.size();
    }
  }
  if (positions != state.iterations() * kReports) {
    state.SkipWithError("reports were lost");
  }
  state.SetItemsProcessed(state.iterations() * kReports);
  state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_GpsdReaderFeed)->Unit(benchmark::kMillisecond);

void BM_GpsdProviderLoopback(benchmark::State& state) {
  int argc = 1;
  char name[] = "map_gps_bench";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) {
    state.SkipWithError("no loopback server");
    return;
  }
  GpsProvider provider;
  qsizetype positions = 0;
  QObject::connect(&provider, &GpsProvider::positionChanged, [&positions] { ++positions; });
  provider.startGpsd(QStringLiteral("127.0.0.1"), server.serverPort());
  while (!server.hasPendingConnections()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  QTcpSocket* gpsd = server.nextPendingConnection();
  QByteArray const stream = gpsdReports(kReports);
  for (auto _ : state) {
    qsizetype const target = positions + kReports;
    gpsd->write(stream);
    while (positions < target) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
  }
  state.SetItemsProcessed(state.iterations() * kReports);
  provider.stop();
}
BENCHMARK(BM_GpsdProviderLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velto::map
