#include "local_http_server.h"
#include "map_test_support.h"
#include "map_tiles_test_support.h"

#include <velto/map/map_terrain_tile.h>
#include <velto/map_server/interface_server_map_standalone.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velto::map_server {
namespace {

const QString kTransportDataset = QStringLiteral("copernicus-glo30");

TEST(StandaloneTerrainEndpointTest, EndpointTable) {
  struct Case {
    const char* endpoint;
    const char* failure;  // empty: accepted as copernicus-glo30 10/545/361
  };
  const char* const kBadForm = "Invalid standalone terrain tile endpoint: ";
  const char* const kBadNumber = "Invalid standalone terrain tile XYZ address: ";
  const char* const kBadAddress = "Invalid standalone terrain dataset or XYZ address: ";
  const Case cases[] = {
      {"/terrain/v1/copernicus-glo30/10/545/361.velterrain", ""},
      {"terrain/v1/copernicus-glo30/10/545/361.velterrain", ""},
      {"/terrain/v1/copernicus-glo30//10/545/361.velterrain", ""},
      {"/terrain/v1/copernicus-glo30/10/545/361.velterrain?x=1", ""},
      {"//terrain/v1/copernicus-glo30/10/545/361.velterrain", kBadForm},
      {"/terrain/v2/copernicus-glo30/10/545/361.velterrain", kBadForm},
      {"/terrain/v1/copernicus-glo30/10/545/361/1.velterrain", kBadForm},
      {"/terrain/v1/copernicus-glo30/10/545/361.VELTERRAIN", kBadForm},
      {"/tiles/v1/copernicus-glo30/10/545/361.velterrain", kBadForm},
      {"/terrain/v1/copernicus-glo30/10/5x/361.velterrain", kBadNumber},
      {"/terrain/v1/copernicus-glo30/ten/545/361.velterrain", kBadNumber},
      {"/terrain/v1/copernicus-glo30/10/545/4294967296.velterrain", kBadNumber},
      {"/terrain/v1/copernicus-glo30/31/0/0.velterrain", kBadAddress},
      {"/terrain/v1/copernicus-glo30/1/2/0.velterrain", kBadAddress},
      {"/terrain/v1/Copernicus-glo30/10/545/361.velterrain", kBadAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    const QString endpoint = QString::fromLatin1(c.endpoint);
    QString dataset;
    TerrainTileAddress address;
    const QString failure = parseStandaloneTerrainTileEndpoint(endpoint, &dataset, &address);
    if (*c.failure == 0) {
      EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
      EXPECT_EQ(dataset, kTransportDataset);
      EXPECT_EQ(address, (TerrainTileAddress{10, 545, 361}));
    } else {
      EXPECT_EQ(failure, QString::fromLatin1(c.failure) + endpoint);
    }
  }
}

TEST(StandaloneTerrainEndpointTest, ElevationQueryTable) {
  const QString kCoordinates =
      QStringLiteral("Terrain elevation requests require numeric latitude and longitude query parameters");
  const QString kDatum = QStringLiteral("vertical_datum must be native, wgs84-ellipsoid, egm96 or egm2008");
  struct Case {
    const char* query;
    QString failure;
    std::optional<TerrainVerticalDatum> datum;
  };
  const Case cases[] = {
      {"/terrain/v1/elevation?latitude=46.5&longitude=7.25", {}, std::nullopt},
      {"?latitude=46.5&longitude=7.25&vertical_datum=%20EGM96%20", {}, TerrainVerticalDatum::Egm96},
      {"?latitude=46.5&longitude=7.25&vertical_datum=native", {}, std::nullopt},
      {"?latitude=46.5&longitude=7.25&vertical_datum=wgs84-ellipsoid",
       {},
       TerrainVerticalDatum::Wgs84Ellipsoid},
      {"?latitude=46.5&longitude=7.25&vertical_datum=egm2008", {}, TerrainVerticalDatum::Egm2008},
      {"?latitude=46.5", kCoordinates, std::nullopt},
      {"?latitude=&longitude=7.25", kCoordinates, std::nullopt},
      {"?latitude=north&longitude=7.25", kCoordinates, std::nullopt},
      {"?latitude=46.5&longitude=7.25&vertical_datum=unknown", kDatum, std::nullopt},
      {"?latitude=46.5&longitude=7.25&vertical_datum=local", kDatum, std::nullopt},
      {"?latitude=46.5&longitude=7.25&vertical_datum=navd88", kDatum, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    StandaloneElevationQuery parsed;
    EXPECT_EQ(parseStandaloneElevationQuery(QString::fromLatin1(c.query), &parsed), c.failure);
    if (c.failure.isEmpty()) {
      EXPECT_DOUBLE_EQ(parsed.latitude, 46.5);
      EXPECT_DOUBLE_EQ(parsed.longitude, 7.25);
      EXPECT_EQ(parsed.datum, c.datum);
    }
  }
}

TEST(StandaloneTerrainEndpointTest, ElevationJsonKeysPerDatum) {
  struct Case {
    TerrainVerticalDatum datum;
    const char* id;
    const char* name;
    const char* authority;  // empty: no key
    const char* reference;
  };
  const Case cases[] = {
      {TerrainVerticalDatum::Unknown, "unknown", "Unknown vertical datum", "", "unknown"},
      {TerrainVerticalDatum::Wgs84Ellipsoid, "wgs84-ellipsoid", "WGS 84 ellipsoidal height", "EPSG:4979",
       "ellipsoidal"},
      {TerrainVerticalDatum::Egm96, "egm96", "EGM96 geoid height", "EPSG:5773", "orthometric"},
      {TerrainVerticalDatum::Egm2008, "egm2008", "EGM2008 geoid height", "EPSG:3855", "orthometric"},
      {TerrainVerticalDatum::Local, "local", "Local/project vertical datum", "", "local"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TerrainElevationLookupResult result;
    result.status = TerrainElevationLookupStatus::Ready;
    result.sample = TerrainElevationSample{
        412.5, kTransportDataset, 30.0, c.datum, TerrainVerticalDatum::Egm2008, TerrainDataOrigin::Cache};
    result.tile = TerrainTileAddress{12, 2130, 4000000000u};
    const QByteArray json = terrainElevationJson(result);
    EXPECT_FALSE(json.contains('\n') || json.contains("\": ") || json.contains(", \"")) << json.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QStringList keys = {"dataset",
                        "elevation_m",
                        "nominal_resolution_m",
                        "origin",
                        "source_vertical_datum",
                        "status",
                        "tile",
                        "vertical_datum",
                        "vertical_datum_name",
                        "vertical_reference"};
    if (*c.authority != 0) {
      keys.append(QStringLiteral("vertical_datum_authority"));
    }
    keys.sort();
    EXPECT_EQ(object.keys(), keys);
    EXPECT_EQ(object["status"].toString(), "ready");
    EXPECT_DOUBLE_EQ(object["elevation_m"].toDouble(), 412.5);
    EXPECT_EQ(object["dataset"].toString(), kTransportDataset);
    EXPECT_DOUBLE_EQ(object["nominal_resolution_m"].toDouble(), 30.0);
    EXPECT_EQ(object["vertical_datum"].toString(), c.id);
    EXPECT_EQ(object["vertical_datum_name"].toString(), c.name);
    EXPECT_EQ(object["vertical_datum_authority"].toString(), c.authority);
    EXPECT_EQ(object["vertical_reference"].toString(), c.reference);
    EXPECT_EQ(object["source_vertical_datum"].toString(), "egm2008");
    EXPECT_EQ(object["origin"].toString(), "cache");
    const QJsonObject tile = object["tile"].toObject();
    EXPECT_EQ(tile["zoom"].toInt(), 12);
    EXPECT_EQ(tile["x"].toDouble(), 2130.0);
    EXPECT_EQ(tile["y"].toDouble(), 4000000000.0);
  }
  TerrainElevationLookupResult noSample;
  noSample.status = TerrainElevationLookupStatus::Ready;
  EXPECT_TRUE(terrainElevationJson(noSample).isEmpty());
}

// A provider of copernicus-glo30 at zoom 10 only, whose fills the test scripts; a fill may be made
// to wait until the store cancels its downloads.
class TransportTerrainProvider final : public TerrainProvider {
public:
  struct Shared {
    std::atomic<int> fills{0};
    std::atomic<bool> stall{false};
    std::atomic<bool> stalled{false};
    std::atomic<int> cancels{0};
    std::atomic<int> sourceDeletions{0};
    std::mutex mutex;
    std::condition_variable wake;
    TerrainProviderFetchStatus answer = TerrainProviderFetchStatus::Ready;
  };
  explicit TransportTerrainProvider(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  QString providerId() const override { return QStringLiteral("transport-scripted"); }
  QList<TerrainDatasetInfo> datasets() const override {
    return {{kTransportDataset, "transport-scripted", 30.0, TerrainVerticalDatum::Egm2008,
             TerrainSurfaceModel::Dsm, 10, 10}};
  }
  bool supportsDataset(const QString& dataset) const override { return dataset == kTransportDataset; }
  bool supportsAddress(const QString&, const TerrainTileAddress& address) const override {
    return address.z == 10;
  }
  TerrainProviderTileResult fetchTile(const QString& dataset, const TerrainTileAddress& address,
                                      const QString&, bool) override {
    ++shared_->fills;
    if (shared_->stall) {
      std::unique_lock<std::mutex> lock(shared_->mutex);
      shared_->stalled = true;
      shared_->wake.wait_for(lock, std::chrono::seconds(30), [this] { return shared_->cancels > 0; });
      return {TerrainProviderFetchStatus::Cancelled, {}, {}, QStringLiteral("canceled")};
    }
    if (shared_->answer != TerrainProviderFetchStatus::Ready) {
      return {shared_->answer, {}, {}, {}};
    }
    TerrainTile tile;
    tile.address = address;
    tile.dataset = dataset;
    tile.nominalResolutionM = 30.0;
    tile.verticalDatum = TerrainVerticalDatum::Egm2008;
    tile.elevations = QVector<float>(kTerrainTileSampleCount, 250.0f);
    return {TerrainProviderFetchStatus::Ready, tile, TerrainDataOrigin::Remote, {}};
  }
  TerrainProviderGridResult fetchAnalysisGrid(const TerrainAnalysisGridRequest&, const QString&,
                                              bool) override {
    return {TerrainProviderFetchStatus::SourceUnavailable, {}, TerrainVerticalDatum::Unknown, {}, {}};
  }
  std::pair<std::int32_t, std::int32_t> upstreamActivity() const override { return {2, 3}; }
  void cancelUpstreamDownloads() override {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    ++shared_->cancels;
    shared_->wake.notify_all();
  }
  TerrainSourceDeletionResult deleteSourceData(const QString&, const TerrainGeographicBox&,
                                               const QString&) override {
    ++shared_->sourceDeletions;
    return {true, 4, {}};
  }

private:
  std::shared_ptr<Shared> shared_;
};

class StandaloneTerrainTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    settings.providers = {};
    settings.cacheRoot = root.filePath(QStringLiteral("tiles"));
    settings.terrainCacheRoot = root.path();
    settings.terrainDurations.fillLockWaitMs = 2000;
    auto shared = provider;
    settings.terrainProviders = [shared] {
      std::vector<std::unique_ptr<TerrainProvider>> list;
      list.push_back(std::make_unique<TransportTerrainProvider>(shared));
      return list;
    };
  }
  void build() {
    transport = std::make_unique<InterfaceServerMapStandalone>(settings);
    ASSERT_NE(transport->terrainStore(), nullptr);
  }
  // A zoom-10 tile on disk where the store looks for it, every sample at offset + scale * raw.
  void seed(const TerrainTileAddress& address, std::uint16_t raw) {
    map::test::TerrainTileSpec spec;
    spec.dataset = kTransportDataset.toLatin1();
    spec.zoom = std::uint8_t(address.z);
    spec.x = address.x;
    spec.y = address.y;
    spec.datum = 3;
    spec.samples.assign(4225, raw);
    seeded = map::test::encodeTerrainTile(spec);
    const QString path = transport->terrainStore()->normalizedTilePath(kTransportDataset, address);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(seeded), seeded.size());
  }
  static QString endpoint(const TerrainTileAddress& a) {
    return QStringLiteral("/terrain/v1/%1/%2/%3/%4.velterrain")
        .arg(kTransportDataset)
        .arg(a.z)
        .arg(a.x)
        .arg(a.y);
  }

  QTemporaryDir root;
  std::shared_ptr<TransportTerrainProvider::Shared> provider =
      std::make_shared<TransportTerrainProvider::Shared>();
  StandaloneMapSettings settings;
  std::unique_ptr<InterfaceServerMapStandalone> transport;
  QByteArray seeded;
};

TEST_F(StandaloneTerrainTest, TilesComeFromTheCacheOrAFillAndFailuresCarryTheirReason) {
  build();
  QSignalSpy received(transport.get(), &map::InterfaceServerMap::signalTerrainTileDataReceived);
  QSignalSpy failed(transport.get(), &map::InterfaceServerMap::signalTerrainTileFailed);
  const TerrainTileAddress cached{10, 545, 361};
  seed(cached, 300);

  // Parse failures arrive before the call returns.
  transport->requestTerrainTile(QStringLiteral("/terrain/v2/x/1/0/0.velterrain"), QStringLiteral("bad"));
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0][1].toString(),
            QStringLiteral("Invalid standalone terrain tile endpoint: /terrain/v2/x/1/0/0.velterrain"));

  transport->requestTerrainTile(endpoint(cached), QStringLiteral("hit"));
  transport->requestTerrainTile(endpoint({10, 1, 2}), QStringLiteral("fill"));
  EXPECT_EQ(received.size(), 0);  // answered from the pool, never inside the call
  ASSERT_TRUE(test::tileTestWaitFor([&] { return received.size() == 2; }));
  EXPECT_EQ(received[0][0].toString(), "hit");
  EXPECT_EQ(received[0][1].toByteArray(), seeded);
  EXPECT_EQ(received[1][0].toString(), "fill");
  const std::optional<map::MapTerrainTile> filled = map::decodeMapTerrainTile(received[1][1].toByteArray());
  ASSERT_TRUE(filled.has_value());
  EXPECT_EQ(filled->address.x, 1u);
  EXPECT_EQ(filled->address.y, 2u);
  EXPECT_EQ(provider->fills.load(), 1);

  // A zoom no provider serves, and a provider without the source.
  transport->requestTerrainTile(endpoint({9, 1, 2}), QStringLiteral("unserved"));
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 2; }));
  EXPECT_EQ(failed[1][0].toString(), "unserved");
  EXPECT_FALSE(failed[1][1].toString().isEmpty());
  provider->answer = TerrainProviderFetchStatus::SourceUnavailable;
  transport->requestTerrainTile(endpoint({10, 3, 4}), QStringLiteral("no source"));
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 3; }));
  EXPECT_EQ(failed[2][0].toString(), "no source");
  EXPECT_FALSE(failed[2][1].toString().isEmpty());
  EXPECT_EQ(received.size(), 2);
}

TEST_F(StandaloneTerrainTest, ElevationIsSampledOneQueryAtATime) {
  build();
  QSignalSpy answered(transport.get(), &map::InterfaceServerMap::signalTerrainElevationDataReceived);
  QSignalSpy failed(transport.get(), &map::InterfaceServerMap::signalTerrainElevationFailed);
  const double latitude = 46.5;
  const double longitude = 7.25;
  const std::optional<TerrainGridPosition> position = terrainGridPosition(latitude, longitude, 10);
  ASSERT_TRUE(position.has_value());
  seed(position->address, 200);  // -10 + 0.5 * 200

  const QString query =
      QStringLiteral("/terrain/v1/elevation?latitude=%1&longitude=%2").arg(latitude).arg(longitude);
  transport->requestTerrainElevation(query);
  transport->requestTerrainElevation(query);
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0][0].toString(), "A terrain elevation request is already in progress");
  transport->requestTerrainElevation(QStringLiteral("?latitude=1"));
  ASSERT_EQ(failed.size(), 2);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return answered.size() == 1; }));
  const QJsonObject json = QJsonDocument::fromJson(answered[0][0].toByteArray()).object();
  EXPECT_DOUBLE_EQ(json["elevation_m"].toDouble(), 90.0);
  EXPECT_EQ(json["dataset"].toString(), kTransportDataset);
  EXPECT_EQ(json["vertical_datum"].toString(), "egm2008");
  EXPECT_EQ(json["origin"].toString(), "cache");
  EXPECT_EQ(json["tile"].toObject()["zoom"].toInt(), 10);
  EXPECT_EQ(json["tile"].toObject()["x"].toDouble(), double(position->address.x));
  EXPECT_EQ(provider->fills.load(), 0);

  // The finished query frees the road; a point without a tile fails with the store's reason.
  provider->answer = TerrainProviderFetchStatus::SourceUnavailable;
  transport->requestTerrainElevation(QStringLiteral("?latitude=-30&longitude=-60"));
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 3; }));
  EXPECT_FALSE(failed[2][0].toString().isEmpty());
  EXPECT_EQ(answered.size(), 1);
}

TEST_F(StandaloneTerrainTest, CatalogueActivityAndDeletionAnswerAfterTheCall) {
  build();
  QSignalSpy catalogue(transport.get(), &map::InterfaceServerMap::signalTerrainDatasetsReceived);
  transport->requestTerrainDatasets();
  EXPECT_EQ(catalogue.size(), 0);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return catalogue.size() == 1; }));
  const QJsonObject json = QJsonDocument::fromJson(catalogue[0][0].toByteArray()).object();
  EXPECT_EQ(json["default_dataset"].toString(), kTransportDataset);
  ASSERT_EQ(json["datasets"].toArray().size(), 1);

  QSignalSpy activity(transport.get(), &map::InterfaceServerMap::signalTerrainUpstreamActivity);
  transport->requestTerrainUpstreamActivity();
  ASSERT_EQ(activity.size(), 1);
  const auto counts = activity[0][0].value<map::MapUpstreamActivity>();
  EXPECT_EQ(counts.active, 2);
  EXPECT_EQ(counts.queued, 3);
  transport->cancelTerrainUpstreamDownloads();
  EXPECT_EQ(provider->cancels.load(), 1);

  const TerrainTileAddress cached{10, 7, 8};
  seed(cached, 1);
  const QString path = transport->terrainStore()->normalizedTilePath(kTransportDataset, cached);
  QSignalSpy deleted(transport.get(), &map::InterfaceServerMap::signalTerrainCacheDeleted);
  QSignalSpy refused(transport.get(), &map::InterfaceServerMap::signalTerrainCacheDeletionFailed);
  transport->deleteTerrainCache(11, map::MapTerrainCacheDeletionScope::Cache, kTransportDataset, 10, 7, 7, 8,
                                8);
  transport->deleteTerrainCache(12, map::MapTerrainCacheDeletionScope::Cache, kTransportDataset, 10, 5, 4, 0,
                                0);
  transport->deleteTerrainCache(13, map::MapTerrainCacheDeletionScope::Source, kTransportDataset, 10, 0, 0, 0,
                                0);
  EXPECT_EQ(deleted.size() + refused.size(), 0);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return deleted.size() + refused.size() == 3; }));
  ASSERT_EQ(deleted.size(), 2);
  EXPECT_EQ(deleted[0][0].toULongLong(), 11u);
  EXPECT_EQ(deleted[0][1].toInt(), 1);
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(deleted[1][0].toULongLong(), 13u);
  EXPECT_EQ(deleted[1][1].toInt(), 4);
  EXPECT_EQ(provider->sourceDeletions.load(), 1);
  ASSERT_EQ(refused.size(), 1);
  EXPECT_EQ(refused[0][0].toULongLong(), 12u);
  EXPECT_FALSE(refused[0][1].toString().isEmpty());
}

TEST_F(StandaloneTerrainTest, AStoreThatCannotStartFailsEveryTerrainOperationWithItsReason) {
  // A file where the terrain folder belongs: the store cannot create its directories.
  QFile blocker(root.filePath(QStringLiteral("terrain")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  build();
  const QString reason = transport->terrainError();
  ASSERT_FALSE(reason.isEmpty());
  QSignalSpy tileFailed(transport.get(), &map::InterfaceServerMap::signalTerrainTileFailed);
  QSignalSpy elevationFailed(transport.get(), &map::InterfaceServerMap::signalTerrainElevationFailed);
  QSignalSpy datasetsFailed(transport.get(), &map::InterfaceServerMap::signalTerrainDatasetsFailed);
  QSignalSpy deletionFailed(transport.get(), &map::InterfaceServerMap::signalTerrainCacheDeletionFailed);
  transport->requestTerrainTile(endpoint({10, 1, 1}), QStringLiteral("k"));
  transport->requestTerrainElevation(QStringLiteral("?latitude=1&longitude=2"));
  transport->requestTerrainDatasets();
  transport->deleteTerrainCache(5, map::MapTerrainCacheDeletionScope::Cache, kTransportDataset, 1, 0, 0, 0,
                                0);
  // Tiles and elevation fail at once, the catalogue and deletion on the next pass.
  ASSERT_EQ(tileFailed.size(), 1);
  EXPECT_EQ(tileFailed[0][1].toString(), reason);
  ASSERT_EQ(elevationFailed.size(), 1);
  EXPECT_EQ(elevationFailed[0][0].toString(), reason);
  EXPECT_EQ(datasetsFailed.size() + deletionFailed.size(), 0);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return datasetsFailed.size() + deletionFailed.size() == 2; }));
  EXPECT_EQ(datasetsFailed[0][0].toString(), reason);
  EXPECT_EQ(deletionFailed[0][1].toString(), reason);
}

TEST_F(StandaloneTerrainTest, DestroyingTheTransportCancelsAStalledFill) {
  provider->stall = true;
  build();
  transport->requestTerrainTile(endpoint({10, 9, 9}), QStringLiteral("stalled"));
  ASSERT_TRUE(test::tileTestWaitFor([&] { return provider->stalled.load(); }));
  transport.reset();  // would wait the provider's 30 s without the cancellation
  EXPECT_EQ(provider->cancels.load(), 1);
}

// The terrain road through an upstream map server: the cascade of the settings reaches the store,
// and destroying the transport while the upstream stalls returns without waiting for it.
TEST_F(StandaloneTerrainTest, TilesComeFromTheCascadeAndAStalledUpstreamDoesNotHoldDestruction) {
  std::atomic<bool> stall{false};
  map::test::ReplyGate gate;
  const TerrainTileAddress remote{12, 2140, 1434};
  map::test::TerrainTileSpec spec;
  spec.dataset = kTransportDataset.toLatin1();
  spec.zoom = 12;
  spec.x = remote.x;
  spec.y = remote.y;
  const QByteArray upstreamTile = map::test::encodeTerrainTile(spec);
  map::test::LocalHttpServer upstream([&](const map::test::RecordedRequest&) {
    if (stall) {
      gate.hold();
    }
    return map::test::Reply{200,
                            upstreamTile.toStdString(),
                            "application/vnd.velto.terrain",
                            {{"X-VELTO-Terrain-Revision", "2"}}};
  });
  MapCascadeUpstream server;
  server.name = QStringLiteral("upstream");
  server.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(upstream.port()));
  settings.cascade.upstreams = {server};
  build();
  QSignalSpy received(transport.get(), &map::InterfaceServerMap::signalTerrainTileDataReceived);
  transport->requestTerrainTile(endpoint(remote), QStringLiteral("remote"));
  ASSERT_TRUE(test::tileTestWaitFor([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0][1].toByteArray(), upstreamTile);
  EXPECT_EQ(provider->fills.load(), 0);
  EXPECT_EQ(upstream.requests().back().header("x-velto-cascade-visited"),
            transport->cascadeInstanceId().toStdString());

  stall = true;
  transport->requestTerrainTile(endpoint({12, 1, 1}), QStringLiteral("stalled"));
  ASSERT_TRUE(gate.waitUntilHeld(1));
  transport.reset();
  EXPECT_EQ(gate.passed(), 0) << "the destruction waited for the upstream's answer";
  gate.open();
}

}  // namespace
}  // namespace velto::map_server
