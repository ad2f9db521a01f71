// Speed of the map client: terrain tile decoding, imagery decoding through the repository's
// pool, the repository's GUI-thread work per tile and per dispatch tick, the 2D screen
// conversions and globe picking, and tiles fetched from a local server over the REST transport.

#include "local_http_server.h"
#include "map_test_support.h"

#include <velto/map/interface_server_map_rest.h>
#include <velto/map/map_globe_picking.h>
#include <velto/map/map_model.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/map_terrain_tile.h>
#include <velto/map/map_tile_repository.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using namespace velto::map;

// The samples repeat in a sawtooth that stays within 0 to 65,533, so the two highest 16-bit values
// never occur: sample 1,771 is 65,527 and sample 1,772 wraps to 30. The tile is encoded before the
// loop, which leaves only the decoding in the measured time.
void BM_TerrainTileDecode(benchmark::State& state) {
  test::TerrainTileSpec spec;
  for (int i = 0; i < 4225; ++i) {
    spec.samples[std::size_t(i)] = std::uint16_t((i * 37) % 65534);
  }
  const QByteArray bytes = test::encodeTerrainTile(spec);
  for (auto _ : state) {
    auto tile = decodeMapTerrainTile(bytes);
    benchmark::DoNotOptimize(tile);
  }
  // The rate refers to the encoded bytes that go in, not to the decoded samples.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_TerrainTileDecode);

// Turns a running number into a distinct key by filling 4,096 columns before the row goes up: 5000
// gives src/12/904/1. Callers number their tiles on across rounds, so no key comes up twice in one
// run of a benchmark.
QString tileKey(int i) {
  return QStringLiteral("src/12/%1/%2").arg(i % 4096).arg(i / 4096);
}

// PNG tiles from answer to signalTileAvailable through a pool of 4 decode threads.
void BM_ImageryTilesThroughThePool(benchmark::State& state) {
  // The environment belongs to the whole process, so the variable is set before the loop makes its
  // repositories and removed after it; benchmarks that run later would otherwise inherit it.
  qputenv("VELTO_MAP_TILE_DECODE_THREADS", "4");
  const int tiles = 256;
  // Sixteen different pictures are encoded outside the timing. A round of 256 tiles cycles through
  // them, so each is decoded 16 times.
  QList<QByteArray> pngs;
  for (int i = 0; i < 16; ++i) {
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        image.setPixel(x, y, qRgb((x * i) & 255, (y + i) & 255, (x ^ y) & 255));
      }
    }
    pngs << test::encodeImage(image, "PNG");
  }
  int round = 0;
  for (auto _ : state) {
    // The probe is declared before the repository and therefore outlives it. Both are made and
    // destroyed inside the timed loop.
    test::TransportProbe probe;
    MapTileRepository repository(probe.record(1 << 30, 1 << 30));
    int available = 0;
    // Without a receiver object the lambda runs in whichever thread emits, so the plain int
    // counter depends on the repository signalling from this thread.
    QObject::connect(&repository, &MapTileRepository::signalTileAvailable, [&available] { ++available; });
    const auto batch = repository.beginTileRequestBatch(nullptr, "bench");
    for (int i = 0; i < tiles; ++i) {
      repository.requestTile("/e", tileKey(round * tiles + i), i, 0, 0, batch, true);
    }
    // The answers are emitted as the transport's own signal, with no network involved. Each key
    // must equal one requested above.
    for (int i = 0; i < tiles; ++i) {
      emit probe.last()->signalTileDataReceived(tileKey(round * tiles + i), pngs[i % pngs.size()]);
    }
    // The loop ends only when every tile has been signalled, so every answer has to be an image
    // that decodes.
    while (available < tiles) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    ++round;
  }
  state.counters["tiles/s"] =
      benchmark::Counter(double(tiles) * double(state.iterations()), benchmark::Counter::kIsRate);
  qunsetenv("VELTO_MAP_TILE_DECODE_THREADS");
}
// Wall time is needed because the decoding runs on other threads, which the CPU time of this
// thread would leave out.
BENCHMARK(BM_ImageryTilesThroughThePool)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts only the time the calling thread spends on a CPU: neither its waiting nor the pool's
// decoding adds to it.
double threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// A running total, so callers take the difference of two readings. An absent entry reads as 0
// without an error, and the finish share would then show as 0.
double finishTotalMs() {
  return MapRenderDiagnostics::snapshot()
      .value("total_duration_ms")
      .toObject()
      .value("tile_decode_completion")
      .toDouble();
}

// The GUI thread's share of one imagery tile: accepting the answer and handing it to the pool
// (timed here), then inserting the decoded image and signalling (timed by the render diagnostics,
// which main switches on). The decoding itself runs on the pool and is not counted.
void BM_GuiThreadCostPerImageryTile(benchmark::State& state) {
  const int tiles = 64;
  const QByteArray png = test::encodeImage(test::generatedTileImage(1, 2), "PNG");
  int round = 0;
  double answerTotalNs = 0;
  double finishTotalNs = 0;
  // One repository for all rounds: the steady state, with the pool's threads already running.
  test::TransportProbe probe;
  MapTileRepository repository(probe.record(1 << 30, 1 << 30));
  int available = 0;
  QObject::connect(&repository, &MapTileRepository::signalTileAvailable, [&available] { ++available; });
  for (auto _ : state) {
    // The repository and its connection live through all rounds, so the count restarts here while
    // the keys move on: round 2 asks for numbers 128 to 191.
    available = 0;
    const auto batch = repository.beginTileRequestBatch(nullptr, "bench");
    for (int i = 0; i < tiles; ++i) {
      repository.requestTile("/e", tileKey(round * tiles + i), i, 0, 0, batch, true);
    }
    // Read before the first answer goes out, so that the difference taken after the wait covers
    // this round's completions.
    const double finishBefore = finishTotalMs();
    // CPU time of the GUI thread: on a shared machine wall time would count other programs' turns.
    const double answerStart = threadCpuNs();
    for (int i = 0; i < tiles; ++i) {
      emit probe.last()->signalTileDataReceived(tileKey(round * tiles + i), png);
    }
    const double answerNs = threadCpuNs() - answerStart;
    while (available < tiles) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const double finishNs = (finishTotalMs() - finishBefore) * 1e6;
    // Nanoseconds for the round become seconds per tile: 3.2 ms of answering plus 3.2 ms of
    // finishing over 64 tiles is reported as 100 µs.
    state.SetIterationTime((answerNs + finishNs) / 1e9 / tiles);
    answerTotalNs += answerNs;
    finishTotalNs += finishNs;
    ++round;
  }
  // Despite its name this is the number of tiles in the whole run, 64 x 20 = 1,280, by which the
  // totals are divided.
  const double perTile = double(tiles) * double(state.iterations());
  state.counters["answer_us"] = answerTotalNs / perTile / 1e3;
  state.counters["finish_us"] = finishTotalNs / perTile / 1e3;
}
BENCHMARK(BM_GuiThreadCostPerImageryTile)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

// One dispatch tick with 1024 requests queued (the timer's timeout invoked directly).
void BM_DispatchTickWith1024Queued(benchmark::State& state) {
  test::TransportProbe probe;
  MapTileRepository repository(probe.record(1 << 30, 1 << 30));
  // Takes the first QTimer found below the repository; another timer child there could be picked
  // in its place.
  QTimer* dispatch = repository.findChild<QTimer*>();
  const auto batch = repository.beginTileRequestBatch(nullptr, "bench");
  int next = 0;
  // The fifth argument cycles through 0 to 96, so the queued requests differ in it and each value
  // occurs 10 or 11 times.
  for (; next < 1024; ++next) {
    repository.requestTile("/e", tileKey(next), next, 0, next % 97, batch, true);
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Every tick gets one fresh request, added while the clock is paused. The counter after the
    // loop tells how many were still queued at the end.
    repository.requestTile("/e", tileKey(next), next, 0, next % 97, batch, true);
    ++next;
    state.ResumeTiming();
    // The timer lives in this thread, so the call is direct and the tick's work is done before the
    // iteration ends.
    QMetaObject::invokeMethod(dispatch, "timeout");
  }
  state.counters["queued"] = repository.queuedRequestCount();
}
BENCHMARK(BM_DispatchTickWith1024Queued)->Unit(benchmark::kMicrosecond);

void BM_ScreenConversions(benchmark::State& state) {
  MapModel model;
  model.setView(8.5, 47.3, 15.3, QSize(1280, 800));
  const QSize size(1280, 800);
  int i = 0;
  for (auto _ : state) {
    // The masks keep the point inside the 1280 x 800 view: i = 2000 gives (976, 250). The
    // coordinate feeds the conversion back, so both directions are really computed.
    const velto::model::CoordinateWGS84 c = model.wgs84FromScreen(QPoint(i & 1023, (i >> 3) & 511), size);
    const QPointF p = model.screenFromWgs84(c, size);
    benchmark::DoNotOptimize(p);
    ++i;
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * 2);  // two conversions per iteration
}
BENCHMARK(BM_ScreenConversions);

void BM_GlobeScreenRayWithEllipsoidHit(benchmark::State& state) {
  MapGlobeScreenRayParameters p;
  p.longitude = 8.5;
  p.latitude = 47.3;
  p.yaw = 30;
  p.pitch = 50;
  p.distance = 5000;
  int i = 0;
  for (auto _ : state) {
    MapGlobeScreenRay ray;
    GeoWgs84Ellipsoid::EcefPositionD hit;
    double distance = 0;
    // The intersection is computed only if the ray could be built. The pixel stays inside the 1024
    // x 768 view.
    const bool ok = mapGlobeBuildScreenRay(QPointF(i & 1023, (i >> 2) & 767), QSize(1024, 768), p, &ray) &&
                    GeoWgs84Ellipsoid::rayIntersection(ray.origin, ray.direction, &hit, &distance);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(hit);
    ++i;
  }
}
BENCHMARK(BM_GlobeScreenRayWithEllipsoidHit);

void BM_RayTriangle(benchmark::State& state) {
  const QVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  float x = 0.1f;
  for (auto _ : state) {
    double t = 0;
    benchmark::DoNotOptimize(mapGlobeRayTriangleIntersectionDistance({x, 0.2f, 5}, {0, 0, -1}, a, b, c, &t));
    // x moves from 0.1 to just over 0.5 and starts again. With y at 0.2 the sum stays below 1, so
    // every ray hits the triangle, 5 units below its origin.
    x = x > 0.5f ? 0.1f : x + 0.001f;
  }
}
BENCHMARK(BM_RayTriangle);

// 1000 tiles from a map server on 127.0.0.1 through the REST transport into the repository.
void BM_TilesFromALocalServer(benchmark::State& state) {
  QList<std::string> pngs;
  for (int i = 0; i < 8; ++i) {
    pngs << test::encodeImage(test::generatedTileImage(i, i), "PNG").toStdString();
  }
  test::LocalHttpServer server([&pngs](const test::RecordedRequest& r) {
    // The length of the path picks the picture, which needs no parsing: /src/12/904/0.png has 17
    // characters and gets picture 1. The list is captured by reference and is declared before the
    // server, so it outlives it.
    return test::Reply{200, pngs[int(r.path.size()) % pngs.size()], "image/png"};
  });
  // The port is known only once the server exists. NoProxy keeps a proxy set up on the machine out
  // of the measurement.
  const MapServerRestConfiguration config{QStringLiteral("http://127.0.0.1:%1").arg(server.port()),
                                          {},
                                          {},
                                          QNetworkProxy(QNetworkProxy::NoProxy)};
  const int tiles = 1000;
  int round = 0;
  for (auto _ : state) {
    // The factory holds its own copy of the configuration. Repository and transport are new in
    // each round, so their set-up and teardown count too.
    MapTileRepository repository(
        {[config](QObject* parent) { return new InterfaceServerMapREST(config, parent); }, 48, 16});
    int available = 0;
    QObject::connect(&repository, &MapTileRepository::signalTileAvailable, [&available] { ++available; });
    const auto batch = repository.beginTileRequestBatch(nullptr, "bench");
    for (int i = 0; i < tiles; ++i) {
      const QString key = tileKey(round * tiles + i);
      repository.requestTile("/" + key + ".png", key, i, 0, 0, batch, true);
    }
    while (available < tiles) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    ++round;
  }
  state.counters["tiles/s"] =
      benchmark::Counter(double(tiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TilesFromALocalServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("VELTO_MAP_RENDER_DIAGNOSTICS", "1");  // times the repository's decode completion
  // A platform chosen by the caller is kept. This has to come before the application object, whose
  // constructor loads the platform plugin.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
