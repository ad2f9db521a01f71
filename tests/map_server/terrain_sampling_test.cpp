/*
 * Checks how the terrain store turns a latitude and longitude into a height, using a provider
 * whose tiles come from a function each test hands in. The fixture builds a store over a temporary
 * folder, so a lookup runs from the coordinate checks through the tile fetch and the interpolation
 * without leaving the machine. Because the heights are computed, the tests can work out the
 * expected answer themselves, and the number of fetches shows which lookups reached the provider.
 * The geometry tests call the position and interpolation functions directly, without a store.
 */
#include <velto/map_server/terrain_data.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace velto::map_server {
namespace {

using ElevationStatus = TerrainElevationLookupStatus;

const QString kSamplingDataset = QStringLiteral("dem-s");

// Serves "dem-s" at zooms 8..14 from a function of the tile address and sample.
class FunctionTerrainProvider final : public TerrainProvider {
public:
  // Must be set before the first fetch, since calling an empty std::function throws. It runs once
  // per sample, 65 * 65 = 4225 times a tile.
  std::function<float(const TerrainTileAddress&, int column, int row)> height;
  // Goes into both the dataset description and each tile, so the two agree.
  TerrainVerticalDatum datum = TerrainVerticalDatum::Egm2008;
  // Not owned. Null means no counting; otherwise the counter has to outlive the provider.
  int* fetches = nullptr;

  QString providerId() const override { return QStringLiteral("function"); }
  QList<TerrainDatasetInfo> datasets() const override {
    // The 8 and 14 at the end repeat the bounds in supportsAddress; change them together.
    return {{kSamplingDataset, "function", 30.0, datum, TerrainSurfaceModel::Dsm, 8, 14}};
  }
  bool supportsDataset(const QString& dataset) const override { return dataset == kSamplingDataset; }
  bool supportsAddress(const QString&, const TerrainTileAddress& a) const override {
    // A lookup that starts at finer zooms gets its first tile from here at zoom 14.
    return a.z >= 8 && a.z <= 14;
  }
  TerrainProviderTileResult fetchTile(const QString&, const TerrainTileAddress& address, const QString&,
                                      bool) override {
    if (fetches != nullptr) {
      ++*fetches;
    }
    TerrainTile tile;
    tile.address = address;
    tile.dataset = kSamplingDataset;
    tile.nominalResolutionM = 30.0;
    tile.verticalDatum = datum;
    // The loops below write up to index 64 + 65 * 64 = 4224, so the resize has to come first and
    // give 4225 samples.
    tile.elevations.resize(kTerrainTileSampleCount);
    for (int row = 0; row < 65; ++row) {
      for (int column = 0; column < 65; ++column) {
        // Samples lie row by row: column 10 of row 20 is index 10 + 65 * 20 = 1310.
        tile.elevations[column + 65 * row] = height(address, column, row);
      }
    }
    return {TerrainProviderFetchStatus::Ready, tile, TerrainDataOrigin::Cache, {}};
  }
  TerrainProviderGridResult fetchAnalysisGrid(const TerrainAnalysisGridRequest&, const QString&,
                                              bool allowRemote) override {
    // Keeps the flag as the store passed it on, which can differ from what the caller of
    // analysisGrid asked for.
    lastGridRemote = allowRemote;
    // Four values, to fit the 2 by 2 grid that the test requests.
    return {TerrainProviderFetchStatus::Ready, QVector<float>(4, 1.0f), datum, TerrainDataOrigin::Cache, {}};
  }
  std::pair<std::int32_t, std::int32_t> upstreamActivity() const override { return {0, 0}; }
  void cancelUpstreamDownloads() override {}
  TerrainSourceDeletionResult deleteSourceData(const QString&, const TerrainGeographicBox&,
                                               const QString&) override {
    return {};
  }
  bool lastGridRemote = false;
};

// A plane over the zoom-14 world grid in sample units: what bilinear interpolation reproduces.
double samplingPlane(double worldColumn, double worldRow) {
  // The zoom-14 world is 64 * 16384 = 1048576 steps wide and high, so heights run from -100 to
  // about 3046 m.
  return 0.001 * worldColumn + 0.002 * worldRow - 100.0;
}

// Gives the plane's height at a sample of a tile of any zoom up to 14 by scaling its position to
// zoom-14 steps. At zoom 13 the scale is 2, so column 3 of tile x = 1 is world column (64 + 3) * 2
// = 134. Tiles have 64 steps but 65 samples: column 64 of one tile and column 0 of the next are
// the same place and get the same height.
float samplingPlaneAt(const TerrainTileAddress& a, int column, int row) {
  const double scale = std::ldexp(1.0, 14 - a.z);
  return float(samplingPlane((a.x * 64.0 + column) * scale, (a.y * 64.0 + row) * scale));
}

// Each test gets a fresh fixture, hence its own folder and a fetch count of zero. The folder is
// declared before the store so that it is destroyed after it.
class TerrainSamplingTest : public ::testing::Test {
protected:
  // Builds and initializes a store over the fixture's folder. A second call in the same test
  // destroys the earlier store, so references from the first call must not be used afterwards,
  // while the folder's contents and the fetch count carry over. The checks are EXPECT, because
  // ASSERT cannot be used in a function that returns a value.
  TerrainData& store(std::function<float(const TerrainTileAddress&, int, int)> height,
                     TerrainVerticalDatum datum = TerrainVerticalDatum::Egm2008, bool withProvider = true) {
    EXPECT_TRUE(root.isValid());
    std::vector<std::unique_ptr<TerrainProvider>> providers;
    if (withProvider) {
      auto function = std::make_unique<FunctionTerrainProvider>();
      function->height = std::move(height);
      function->datum = datum;
      function->fetches = &fetches;
      // Taken before the move below, which leaves the unique_ptr null.
      provider = function.get();
      providers.push_back(std::move(function));
    }
    TerrainData::Config config;
    config.copernicusSourceUrl =
        QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
    config.cacheDirectory = root.path();
    data = std::make_unique<TerrainData>(config, std::move(providers), TerrainData::Durations{});
    EXPECT_TRUE(data->initialize());
    return *data;
  }

  QTemporaryDir root;
  std::unique_ptr<TerrainData> data;
  // Owned by the store in data, so valid only as long as that store; null when the store was built
  // without a provider.
  FunctionTerrainProvider* provider = nullptr;
  int fetches = 0;
};

// At zoom 3 longitude 180 would start column 8, which does not exist, so it becomes the right
// edge, sample 64, of column 7. The equator is world row 4.0 and belongs to the top of tile 4, not
// the bottom of tile 3.
TEST(TerrainSamplingGeometry, GridPositionsAndEdges) {
  const auto east = terrainGridPosition(0.0, 180.0, 3);
  ASSERT_TRUE(east);
  EXPECT_EQ(east->address, (TerrainTileAddress{3, 7, 4}));
  EXPECT_EQ(east->sampleX, 64.0);
  EXPECT_EQ(east->sampleY, 0.0);
  const auto west = terrainGridPosition(0.0, -180.0, 0);
  ASSERT_TRUE(west);
  EXPECT_EQ(west->address, (TerrainTileAddress{0, 0, 0}));
  EXPECT_EQ(west->sampleX, 0.0);
  // The equator is halfway down the single zoom-0 tile: 0.5 * 64 = 32.
  EXPECT_DOUBLE_EQ(west->sampleY, 32.0);
  // This latitude is the northern limit of the square Web Mercator world. Rounding may leave the
  // row a hair off zero, hence the tolerance; latitudes past the limit give no position.
  const auto north = terrainGridPosition(85.0511287798066, 0.0, 2);
  ASSERT_TRUE(north);
  EXPECT_EQ(north->address.y, 0u);
  EXPECT_NEAR(north->sampleY, 0.0, 1e-6);
  EXPECT_FALSE(terrainGridPosition(85.06, 0.0, 2));
  EXPECT_FALSE(terrainGridPosition(-85.06, 0.0, 2));
}

// Zero times NaN is NaN, so a corner without weight has to be left out, not multiplied in. At
// exactly (10, 20) one corner carries the whole weight and its NaN neighbours do not matter.
TEST(TerrainSamplingGeometry, BilinearSkipsCornersWithoutWeight) {
  TerrainTile tile;
  tile.elevations = QVector<float>(kTerrainTileSampleCount, std::numeric_limits<float>::quiet_NaN());
  tile.elevations[10 + 65 * 20] = 7.0f;
  EXPECT_EQ(terrainBilinearSample(tile, 10.0, 20.0), 7.0);
  // Halfway to column 11 the NaN there weighs 0.5, so there is no value. Once it holds 9, the
  // result is (7 + 9) / 2 = 8.
  EXPECT_FALSE(terrainBilinearSample(tile, 10.5, 20.0));
  tile.elevations[11 + 65 * 20] = 9.0f;
  EXPECT_EQ(terrainBilinearSample(tile, 10.5, 20.0), 8.0);
  tile.elevations[64 + 65 * 64] = 3.0f;
  // The last sample has no neighbour at column or row 65, so the edge must work without reading
  // one.
  EXPECT_EQ(terrainBilinearSample(tile, 64.0, 64.0), 3.0);
  EXPECT_FALSE(terrainBilinearSample(tile, 64.5, 64.0));
  EXPECT_FALSE(terrainBilinearSample(tile, -0.1, 0.0));
  EXPECT_FALSE(terrainBilinearSample(tile, std::nan(""), 0.0));
  // With 4224 samples the tile is refused, even at a point whose own sample is present.
  tile.elevations.removeLast();
  EXPECT_FALSE(terrainBilinearSample(tile, 10.0, 20.0));
}

TEST_F(TerrainSamplingTest, RefusesBadRequestsInOrder) {
  TerrainData& s = store(samplingPlaneAt);
  const auto egm = TerrainVerticalDatum::Egm2008;
  const auto local = TerrainVerticalDatum::Local;
  const double nan = std::nan("");
  // Some rows have several faults, and the status shows which check comes first: dataset, then
  // datum, then coordinate, then coverage. The first row is wrong in name, latitude and datum, yet
  // reports the dataset. Latitude 85.06 is a valid coordinate that only the tile grid lacks.
  const struct {
    QString dataset;
    double latitude, longitude;
    std::optional<TerrainVerticalDatum> requested;
    ElevationStatus status;
    const char* message;
  } rows[] = {
      {"Bad", 95.0, 0.0, local, ElevationStatus::InvalidDataset, "Invalid terrain dataset identifier"},
      {kSamplingDataset, 95.0, 0.0, local, ElevationStatus::InvalidVerticalDatum,
       "Requested vertical datum 'local' cannot be used as a terrain output datum"},
      {kSamplingDataset, 0.0, 0.0, TerrainVerticalDatum::Unknown, ElevationStatus::InvalidVerticalDatum,
       "Requested vertical datum 'unknown' cannot be used as a terrain output datum"},
      {kSamplingDataset, 90.5, 0.0, egm, ElevationStatus::InvalidCoordinate,
       "Terrain coordinate must be finite WGS84 latitude/longitude"},
      {kSamplingDataset, 10.0, 180.5, egm, ElevationStatus::InvalidCoordinate,
       "Terrain coordinate must be finite WGS84 latitude/longitude"},
      {kSamplingDataset, nan, 0.0, std::nullopt, ElevationStatus::InvalidCoordinate,
       "Terrain coordinate must be finite WGS84 latitude/longitude"},
      {kSamplingDataset, 85.06, 0.0, std::nullopt, ElevationStatus::OutsideCoverage,
       "Coordinate lies outside normalized Web-Mercator terrain coverage"},
  };
  for (const auto& r : rows) {
    const TerrainElevationLookupResult result =
        s.sampleElevation(r.dataset, r.latitude, r.longitude, r.requested, true);
    EXPECT_EQ(result.status, r.status) << r.message;
    EXPECT_EQ(result.message, r.message);
    EXPECT_EQ(result.requestedVerticalDatum, r.requested);
    EXPECT_FALSE(result.sample);
    EXPECT_FALSE(result.tile);
  }
  // Refusal has to come before any tile is asked for.
  EXPECT_EQ(fetches, 0);

  TerrainData::Config disabled;

  disabled.copernicusSourceUrl =
      QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
  disabled.enabled = false;
  // This store is never initialized either, so the answer also shows that being disabled is
  // reported first.
  TerrainData off(disabled);
  EXPECT_EQ(off.sampleElevation(kSamplingDataset, 0, 0, {}, true).status, ElevationStatus::Disabled);
  TerrainData::Config uninitialized;
  uninitialized.copernicusSourceUrl =
      QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
  // The folder was already set up by the first store, but each store object still needs its own
  // initialize.
  uninitialized.cacheDirectory = root.path();
  TerrainData fresh(uninitialized);
  const TerrainElevationLookupResult notReady = fresh.sampleElevation(kSamplingDataset, 0, 0, {}, true);
  EXPECT_EQ(notReady.status, ElevationStatus::NotInitialized);
  EXPECT_EQ(notReady.message, "Terrain subsystem is not initialized");
}

// Tiles of a plane: bilinear values at seeded random points equal the plane within the step.
TEST_F(TerrainSamplingTest, PlaneTilesGiveThePlaneAtRandomPoints) {
  TerrainData& s = store(samplingPlaneAt);
  // A fixed seed repeats the same points on each run with the same standard library.
  std::mt19937 random(85);
  // Stays inside the limit of about 85.05 degrees, so each point has coverage.
  std::uniform_real_distribution<double> latitude(-80.0, 80.0);
  std::uniform_real_distribution<double> longitude(-180.0, 180.0);
  for (int i = 0; i < 60; ++i) {
    const double lat = latitude(random);
    const double lon = longitude(random);
    const TerrainElevationLookupResult result =
        s.sampleElevation(kSamplingDataset, lat, lon, std::nullopt, true);
    ASSERT_EQ(result.status, ElevationStatus::Ready) << result.message.toStdString();
    ASSERT_TRUE(result.sample && result.tile);
    EXPECT_EQ(result.tile->z, 14);
    const double n = std::ldexp(64.0, 14);
    const double worldColumn = (lon + 180.0) / 360.0 * n;
    // Mercator row counted from the north: latitude 0 gives 0.5 * n = 524288, and northern
    // latitudes give smaller rows.
    const double worldRow =
        (1.0 - std::asinh(std::tan(lat * std::numbers::pi / 180.0)) / std::numbers::pi) * 0.5 * n;
    const double expected = samplingPlane(worldColumn, worldRow);
    // The step of a tile spans 0.192 m over 65534 codes; the rest is float rounding of ~3 km.
    EXPECT_NEAR(result.sample->elevationM, expected, 1e-5 + 4.0 * std::abs(expected) * 1.2e-7)
        << lat << " " << lon;
    EXPECT_EQ(result.sample->dataset, kSamplingDataset);
    EXPECT_EQ(result.sample->nominalResolutionM, 30.0);
    EXPECT_EQ(result.sample->verticalDatum, TerrainVerticalDatum::Egm2008);
    EXPECT_EQ(result.sample->sourceVerticalDatum, TerrainVerticalDatum::Egm2008);
    EXPECT_TRUE(result.message.isEmpty());
  }
  // Each point was answered by its zoom-14 tile alone.
  EXPECT_EQ(fetches, 60);
}

// A NaN corner at zoom 14 falls back to zoom 13; with no data at any zoom the finest tile is named.
TEST_F(TerrainSamplingTest, ANoDataCornerFallsBackToTheNextCoarserZoom) {
  const double lat = 47.3;
  const double lon = 8.5;
  const auto at14 = terrainGridPosition(lat, lon, 14);
  ASSERT_TRUE(at14);
  // Truncation picks the upper left of the four samples around the point. Longitude 8.5 falls at
  // column 54.04 of its tile, so the sample at column 55 has a small weight that is not zero, and
  // a hole there spoils the value.
  const int column = int(at14->sampleX);
  const int row = int(at14->sampleY);
  // Captured by reference, so setting it later changes the tiles fetched from then on.
  bool holesEverywhere = false;
  TerrainData& s = store([&](const TerrainTileAddress& a, int c, int r) {
    constexpr float hole = std::numeric_limits<float>::quiet_NaN();
    if (holesEverywhere) {
      // The one real height is out of the point's reach at each zoom served: even at zoom 8 the
      // point lies at column 2.8, so column 0 has no weight.
      return c == 0 && r == 0 ? 1.0f : hole;
    }
    return a.z == 14 && c == column + 1 && r == row ? hole : 500.0f + float(a.z);
  });
  const TerrainElevationLookupResult fallback =
      s.sampleElevation(kSamplingDataset, lat, lon, std::nullopt, true);
  ASSERT_EQ(fallback.status, ElevationStatus::Ready) << fallback.message.toStdString();
  EXPECT_EQ(fallback.tile->z, 13);
  // The height names the zoom that answered: 500 + 13.
  EXPECT_NEAR(fallback.sample->elevationM, 513.0, 1e-9);

  // Tiles stored by the first lookup could still answer with 513, so the folder is emptied and set
  // up again before the function changes.
  ASSERT_TRUE(QDir(root.path()).removeRecursively());
  ASSERT_TRUE(s.initialize());
  holesEverywhere = true;
  const TerrainElevationLookupResult none = s.sampleElevation(kSamplingDataset, lat, lon, std::nullopt, true);
  EXPECT_EQ(none.status, ElevationStatus::NoData) << none.message.toStdString();
  EXPECT_EQ(none.message, "Available terrain tiles contain no elevation sample for this coordinate");
  EXPECT_EQ(none.tile, at14->address);
  EXPECT_FALSE(none.sample);
}

// No requested datum means the source's own is accepted. A request for another one is refused
// without a sample, but the result still names the source datum.
TEST_F(TerrainSamplingTest, DatumRules) {
  const struct {
    std::optional<TerrainVerticalDatum> requested;
    ElevationStatus status;
    const char* message;
  } rows[] = {
      {std::nullopt, ElevationStatus::Ready, ""},
      {TerrainVerticalDatum::Egm2008, ElevationStatus::Ready, ""},
      {TerrainVerticalDatum::Wgs84Ellipsoid, ElevationStatus::VerticalDatumConversionUnavailable,
       "Terrain source datum is egm2008 (EPSG:3855), but wgs84-ellipsoid (EPSG:4979) was requested. No "
       "vertical "
       "datum transformation model is configured; VELTO will not apply an implicit or constant height "
       "offset"},
      {TerrainVerticalDatum::Egm96, ElevationStatus::VerticalDatumConversionUnavailable,
       "Terrain source datum is egm2008 (EPSG:3855), but egm96 (EPSG:5773) was requested. No vertical datum "
       "transformation model is configured; VELTO will not apply an implicit or constant height offset"},
  };
  TerrainData& s = store([](const TerrainTileAddress&, int, int) { return 250.0f; });
  for (const auto& r : rows) {
    const TerrainElevationLookupResult result =
        s.sampleElevation(kSamplingDataset, 10.0, 20.0, r.requested, true);
    EXPECT_EQ(result.status, r.status) << r.message;
    EXPECT_EQ(result.message, r.message);
    EXPECT_EQ(result.sourceVerticalDatum, TerrainVerticalDatum::Egm2008);
    EXPECT_EQ(result.requestedVerticalDatum, r.requested);
    EXPECT_EQ(result.sample.has_value(), r.status == ElevationStatus::Ready);
  }

  // Replaces the first store, so s is not valid from here on. The folder is shared, and the lookup
  // uses a distant point so that the EGM2008 tile stored earlier does not answer it.
  TerrainData& local =
      store([](const TerrainTileAddress&, int, int) { return 1.0f; }, TerrainVerticalDatum::Local);
  const TerrainElevationLookupResult localResult =
      local.sampleElevation(kSamplingDataset, -30.0, 100.0, {}, true);
  EXPECT_EQ(localResult.status, ElevationStatus::Ready);
  // Local is refused as a requested datum, yet passes through when the source has it and nothing
  // was requested.
  EXPECT_EQ(localResult.sample->verticalDatum, TerrainVerticalDatum::Local);
}

// Without providers every zoom 30..0 is asked and none leaves a folder behind; a cached zoom-14 tile
// answers without remote acquisition.
TEST_F(TerrainSamplingTest, WithoutProvidersOnlyTheCacheAnswers) {
  // The empty height function is never called, as no provider is built.
  TerrainData& s = store({}, TerrainVerticalDatum::Egm2008, false);
  const TerrainElevationLookupResult none = s.sampleElevation(kSamplingDataset, 1.0, 2.0, std::nullopt, true);
  EXPECT_EQ(none.status, ElevationStatus::TileUnavailable);
  EXPECT_EQ(none.message, "No normalized terrain tile is available for this coordinate and dataset");
  EXPECT_FALSE(none.tile);
  EXPECT_TRUE(QDir(s.storagePaths().normalizedTileDirectory).isEmpty());

  const auto position = terrainGridPosition(1.0, 2.0, 14);
  ASSERT_TRUE(position);
  TerrainTile tile;
  tile.address = position->address;
  tile.dataset = kSamplingDataset;
  tile.verticalDatum = TerrainVerticalDatum::Egm2008;
  tile.elevations = QVector<float>(kTerrainTileSampleCount, 42.0f);
  const QString path = s.normalizedTilePath(kSamplingDataset, tile.address);
  // The failed lookup left no folder behind, so the test makes it before writing the tile.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(encodeTerrainTile(tile));
  // Closing flushes the tile to disk before the store reads it.
  file.close();
  const TerrainElevationLookupResult cached =
      s.sampleElevation(kSamplingDataset, 1.0, 2.0, std::nullopt, false);
  ASSERT_EQ(cached.status, ElevationStatus::Ready) << cached.message.toStdString();
  EXPECT_EQ(cached.sample->elevationM, 42.0);
  EXPECT_EQ(cached.sample->origin, TerrainDataOrigin::Cache);
  EXPECT_EQ(cached.tile, position->address);
}

TEST_F(TerrainSamplingTest, DatasetsGridsAndStatusIds) {
  TerrainData& s = store(samplingPlaneAt);
  ASSERT_EQ(s.datasets().size(), 1);
  EXPECT_EQ(s.datasets()[0].dataset, kSamplingDataset);
  TerrainAnalysisGridRequest request{kSamplingDataset, 8.0, 47.0, 8.1, 47.1, 2, 2};
  EXPECT_EQ(s.analysisGrid(request, true).status, TerrainProviderFetchStatus::Ready);
  EXPECT_TRUE(provider->lastGridRemote);
  s.analysisGrid(request, false);
  EXPECT_FALSE(provider->lastGridRemote);
  MapCascadeConfig noDirectFetch;
  noDirectFetch.allowDirectFetch = false;
  // The store setting overrides the caller: a request that allows remote data now reaches the
  // provider with false.
  s.setCascadeConfig(noDirectFetch);
  s.analysisGrid(request, true);
  EXPECT_FALSE(provider->lastGridRemote);
  s.setCascadeConfig({});
  // "Bad" fails as an identifier, while "other" is well formed but served by no provider; the
  // messages keep the two apart.
  request.dataset = "Bad";
  EXPECT_EQ(s.analysisGrid(request, true).message, "Invalid terrain dataset identifier");
  request.dataset = "other";
  EXPECT_EQ(s.analysisGrid(request, true).message, "Unrecognized terrain dataset");

  EXPECT_EQ(terrainElevationLookupStatusId(ElevationStatus::VerticalDatumConversionUnavailable),
            "vertical-datum-conversion-unavailable");
  EXPECT_EQ(terrainElevationLookupStatusId(ElevationStatus::NoData), "no-data");
  EXPECT_EQ(terrainElevationLookupStatusId(ElevationStatus(14)), "tile-unavailable");
}

}  // namespace
}  // namespace velto::map_server
