#include "copernicus_source_server.h"
#include "copernicus_tiff_writer.h"

#include <velto/map_server/copernicus_raster.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace velto::map_server {
namespace {

using test::CopernicusTiffLayout;

const CopernicusSourceAddress kReaderCell{47, 8};

struct ReaderFixtureDir {
  QTemporaryDir dir;
  QString root() const { return dir.path(); }
  QString cellPath(const CopernicusSourceAddress& cell = kReaderCell) const {
    const QString path = copernicusSourceTileCachePath(root(), cell);
    QDir().mkpath(QFileInfo(path).path());
    return path;
  }
};

std::uint32_t readerFloatBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return bits;
}

bool readerValidHeight(float value) {
  return std::isfinite(value) && value > -10000.0F && value < 100000.0F;
}

struct LayoutCase {
  const char* name;
  CopernicusTiffLayout layout;
  float noData;
};

CopernicusTiffLayout readerLayout(std::uint32_t width, bool tiled, std::uint32_t blockSize,
                                  std::uint16_t compression, std::uint16_t predictor, int rasterType) {
  CopernicusTiffLayout layout;
  layout.width = width;
  layout.tiled = tiled;
  if (tiled) {
    layout.tileSize = blockSize;
  } else {
    layout.rowsPerStrip = blockSize;
  }
  layout.compression = compression;
  layout.predictor = predictor;
  layout.rasterType = rasterType;
  return layout;
}

// Every layout of one data set (one width) must read back the same pixels and give the same tiles.
TEST(CopernicusReader, EveryLayoutReadsBackBitForBitAndGivesIdenticalTiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::map<std::uint32_t, std::vector<LayoutCase>> dataSets = {
      {3600,
       {
           {"strips of 1 row, none", readerLayout(3600, false, 1, 1, 1, 1), -32767.0F},
           {"strips of 16, deflate, predictor 2", readerLayout(3600, false, 16, 8, 2, 1), nan},
           {"tiles of 256, deflate, predictor 3, point", readerLayout(3600, true, 256, 8, 3, 2), nan},
           {"tiles of 1024, LZW, predictor 2", readerLayout(3600, true, 1024, 5, 2, 1), -32767.0F},
           {"tiles of 1024, none, point", readerLayout(3600, true, 1024, 1, 1, 2), nan},
           {"tiles of 256, LZW, predictor 1", readerLayout(3600, true, 256, 5, 1, 1), -32767.0F},
       }},
      {1800,
       {
           {"1800: strips of 16, LZW", readerLayout(1800, false, 16, 5, 1, 1), nan},
           // A whole 3600-wide cell in one strip is larger than a decoded block may be.
           {"1800: one strip (no RowsPerStrip), LZW, predictor 3", readerLayout(1800, false, 0, 5, 3, 2),
            -32767.0F},
           {"1800: tiles of 256, deflate, predictor 3", readerLayout(1800, true, 256, 8, 3, 2), -32767.0F},
       }},
      {1200,
       {
           {"1200: strips of 1, deflate, predictor 1", readerLayout(1200, false, 1, 8, 1, 2), -32767.0F},
           {"1200: tiles of 1024, none", readerLayout(1200, true, 1024, 1, 1, 1), nan},
       }},
  };
  const TerrainTileAddress tileAddresses[] = {{8, 134, 89}, {11, 1072, 716}, {14, 8578, 5729}};
  for (const auto& [width, layouts] : dataSets) {
    std::map<int, QByteArray> firstTiles;
    // The heights of one width and no-data value, made once for the layouts that share them.
    std::map<std::uint32_t, std::vector<float>> heightsByNoData;
    for (const auto& item : layouts) {
      SCOPED_TRACE(item.name);
      ReaderFixtureDir fixture;
      ASSERT_TRUE(fixture.dir.isValid());
      auto [made, unmade] = heightsByNoData.try_emplace(readerFloatBits(item.noData));
      if (unmade) {
        made->second = test::copernicusTestHeights(kReaderCell, width, 3600, item.noData);
      }
      const std::vector<float>& heights = made->second;
      QString error;
      ASSERT_TRUE(
          test::writeCopernicusTestTiff(fixture.cellPath(), kReaderCell, item.layout, heights, &error))
          << error.toStdString();

      CopernicusRasterSet set(fixture.root(), false);
      CopernicusRaster* raster = set.raster(kReaderCell);
      ASSERT_NE(raster, nullptr) << set.errorMessage().toStdString();
      ASSERT_EQ(raster->width(), width);
      ASSERT_EQ(raster->height(), 3600u);
      // A stride prime to every block size visits every tile and strip, with the last row and column.
      std::size_t mismatches = 0;
      for (std::uint32_t row = 0; row < 3600;
           row = row == 3599 ? 3600 : std::min<std::uint32_t>(row + 7, 3599)) {
        for (std::uint32_t column = 0; column < width;
             column = column == width - 1 ? width : std::min<std::uint32_t>(column + 11, width - 1)) {
          const float expected = heights[static_cast<std::size_t>(row) * width + column];
          const auto value = set.sourceGridValue(kReaderCell, width, 3600, column, row);
          const bool same = readerValidHeight(expected)
                                ? value && readerFloatBits(*value) == readerFloatBits(expected)
                                : !value.has_value();
          mismatches += same ? 0 : 1;
        }
      }
      EXPECT_EQ(mismatches, 0u);
      ASSERT_FALSE(set.hasError()) << set.errorMessage().toStdString();

      CopernicusTerrainProvider provider(30, 120, 1800, QStringLiteral("http://127.0.0.1:9/"));
      for (const auto& address : tileAddresses) {
        const auto produced = provider.fetchTile(copernicusDatasetId(), address, fixture.root(), false);
        ASSERT_EQ(produced.status, TerrainProviderFetchStatus::Ready) << produced.message.toStdString();
        EXPECT_EQ(produced.origin, TerrainDataOrigin::Cache);
        const QByteArray encoded = encodeTerrainTile(*produced.tile);
        ASSERT_FALSE(encoded.isEmpty());
        const auto [it, first] = firstTiles.emplace(address.z, encoded);
        if (!first) {
          EXPECT_EQ(encoded, it->second) << "zoom " << address.z;
        }
      }
      // The last layout of each data set also comes through a download from a loopback source,
      // the provider fetching it for its tile.
      if (&item == &layouts.back()) {
        QFile written(fixture.cellPath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const std::string body = written.readAll().toStdString();
        test::CopernicusSourceServer server([&body](const map::test::RecordedRequest&) {
          return map::test::Reply{200, body, "", {{"ETag", "\"l\""}}};
        });
        QTemporaryDir downloaded;
        CopernicusTerrainProvider remote(30, 120, 1800,
                                         QStringLiteral("http://127.0.0.1:%1/cell.tif").arg(server.port()));
        // The override names one URL for every cell, so only the written cell is fetched (its
        // neighbour would get this cell's file, and be refused); the tiles then read the cache.
        const auto acquired =
            remote.acquireTileSources(copernicusDatasetId(), tileAddresses[2], downloaded.path(), true, {});
        ASSERT_EQ(acquired.status, TerrainProviderFetchStatus::Ready) << acquired.message.toStdString();
        for (const auto& address : tileAddresses) {
          const auto produced = remote.fetchTile(copernicusDatasetId(), address, downloaded.path(), false);
          ASSERT_EQ(produced.status, TerrainProviderFetchStatus::Ready) << produced.message.toStdString();
          EXPECT_EQ(encodeTerrainTile(*produced.tile), firstTiles.at(address.z)) << "zoom " << address.z;
        }
        EXPECT_EQ(server.requests().size(), 1u) << "one download";
      }
    }
  }
}

struct RefusalCase {
  const char* name;
  CopernicusTiffLayout layout;
  std::uint16_t patchTag = 0;  // a tag whose value is set to 0 after writing
  enum class Damage { None, Truncate, Garbage } damage = Damage::None;
  QString expectedStart;     // the message up to the path
  QString expectedFragment;  // and a part of what follows
};

CopernicusTiffLayout readerSmallLayout() {
  CopernicusTiffLayout layout;
  layout.width = 64;
  layout.height = 64;
  layout.tiled = true;
  layout.tileSize = 16;
  layout.compression = 8;
  layout.predictor = 3;
  return layout;
}

TEST(CopernicusReader, RefusesWhatIsNotAGlo30CellWithItsReason) {
  auto with = [](auto change) {
    CopernicusTiffLayout layout = readerSmallLayout();
    change(layout);
    return layout;
  };
  const std::vector<RefusalCase> cases = {
      {"int16", with([](auto& l) {
         l.bitsPerSample = 16;
         l.sampleFormat = 1;
         l.predictor = 1;
       }),
       0, RefusalCase::Damage::None, "Unsupported Copernicus GeoTIFF layout in ",
       "(width=64 height=64 bits=16 samples=1 format=1 planar=1)"},
      {"two samples", with([](auto& l) { l.samplesPerPixel = 2; }), 0, RefusalCase::Damage::None,
       "Unsupported Copernicus GeoTIFF layout in ", "bits=32 samples=2 format=3 planar=1)"},
      {"planar 2", with([](auto& l) { l.planar = 2; }), 0, RefusalCase::Damage::None,
       "Unsupported Copernicus GeoTIFF layout in ", "samples=1 format=3 planar=2)"},
      {"tile width 0", readerSmallLayout(), 322, RefusalCase::Damage::None,
       "Failed to open Copernicus GeoTIFF: ", ""},
      // libtiff itself refuses a directory with zero rows per strip.
      {"rows per strip 0", with([](auto& l) { l.tiled = false; }), 278, RefusalCase::Damage::None,
       "Failed to open Copernicus GeoTIFF: ", ""},
      {"scale times width 1.00001", with([](auto& l) { l.scaleFactorX = 1.00001; }), 0,
       RefusalCase::Damage::None,
       "Copernicus GeoTIFF georeferencing does not match the GLO-30 cell grid (raster type 1, ",
       "pixel size 0.01562515625 x 0.015625 deg)"},
      {"tie point half a pixel off for a claimed PixelIsArea", with([](auto& l) {
         l.rasterType = 2;
         l.claimedRasterType = 1;
       }),
       0, RefusalCase::Damage::None,
       "Copernicus GeoTIFF georeferencing does not match the GLO-30 cell grid (raster type 1, first pixel "
       "centre 8.0078125,47.9921875, expected 8,48, ",
       ""},
      {"no georeferencing tags", with([](auto& l) { l.georeferencing = false; }), 0,
       RefusalCase::Damage::None, "Copernicus GeoTIFF has incomplete georeferencing tags: ", ""},
      {"truncated", readerSmallLayout(), 0, RefusalCase::Damage::Truncate,
       "Failed to open Copernicus GeoTIFF: ", ""},
      {"garbage", readerSmallLayout(), 0, RefusalCase::Damage::Garbage,
       "Failed to open Copernicus GeoTIFF: ", ""},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    ReaderFixtureDir fixture;
    const QString path = fixture.cellPath();
    const auto heights = test::copernicusTestHeights(kReaderCell, 64, 64, -32767.0F);
    QString error;
    ASSERT_TRUE(test::writeCopernicusTestTiff(path, kReaderCell, item.layout, heights, &error))
        << error.toStdString();
    if (item.patchTag != 0) {
      ASSERT_TRUE(test::patchCopernicusTestTiffTag(path, item.patchTag, 0));
    }
    if (item.damage != RefusalCase::Damage::None) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      const QByteArray bytes = file.readAll();
      file.resize(0);
      file.seek(0);
      file.write(item.damage == RefusalCase::Damage::Truncate ? bytes.left(bytes.size() / 2)
                                                              : QByteArray("<html>not found</html>"));
      file.close();
      // Recorded as downloaded, so that the reader, not the record, is what refuses it.
      ASSERT_TRUE(recordCopernicusSourceCell(path));
    }
    CopernicusRasterSet set(fixture.root(), false);
    EXPECT_EQ(set.raster(kReaderCell), nullptr);
    ASSERT_EQ(set.errorStatus(), TerrainProviderFetchStatus::SourceReadError);
    const QString message = set.errorMessage();
    EXPECT_TRUE(message.startsWith(item.expectedStart)) << message.toStdString();
    EXPECT_TRUE(message.contains(item.expectedFragment)) << message.toStdString();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    // The provider's tile over the cell fails with the same reason.
    CopernicusTerrainProvider provider(30, 120, 1800, QStringLiteral("http://127.0.0.1:9/"));
    const auto produced = provider.fetchTile(copernicusDatasetId(), {14, 8578, 5729}, fixture.root(), false);
    EXPECT_EQ(produced.status, TerrainProviderFetchStatus::SourceReadError);
    EXPECT_EQ(produced.message, message);
  }
}

TEST(CopernicusReader, GeoreferencingToleranceAndPointTiePoint) {
  struct Case {
    const char* name;
    CopernicusSourceAddress cell;
    int rasterType;
    int claimed;
    double tieOffsetPixels;
    bool valid;
  };
  const Case cases[] = {
      {"point, tie at the corner", {45, 7}, 2, 0, 0.0, true},
      {"the same file claiming area", {45, 7}, 2, 1, 0.0, false},
      {"area, 0.005 pixel off", {47, 8}, 1, 0, 0.005, true},
      {"area, 0.02 pixel off", {47, 8}, 1, 0, 0.02, false},
      {"raster type 3", {47, 8}, 1, 3, 0.0, false},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    ReaderFixtureDir fixture;
    CopernicusTiffLayout layout;
    layout.width = 3600;
    layout.height = 8;  // the check needs the real width; few rows keep the file small
    layout.tiled = false;
    layout.rasterType = item.rasterType;
    layout.claimedRasterType = item.claimed;
    layout.tieOffsetPixels = item.tieOffsetPixels;
    QString error;
    ASSERT_TRUE(test::writeCopernicusTestTiff(fixture.cellPath(item.cell), item.cell, layout,
                                              test::copernicusTestHeights(item.cell, 3600, 8, -32767.0F),
                                              &error));
    CopernicusRasterSet set(fixture.root(), false);
    EXPECT_EQ(set.raster(item.cell) != nullptr, item.valid) << set.errorMessage().toStdString();
  }
}

TEST(CopernicusReader, FloatAtAcceptsOnlyPlausibleHeights) {
  CopernicusRaster raster(QStringLiteral("/nowhere.tif"), kReaderCell);
  const std::pair<float, bool> cases[] = {
      {9999.9F, true},
      {-9999.0F, true},
      {0.0F, true},
      {-10000.0F, false},
      {100000.0F, false},
      {-32767.0F, false},
      {std::numeric_limits<float>::quiet_NaN(), false},
      {std::numeric_limits<float>::infinity(), false},
      {-std::numeric_limits<float>::infinity(), false},
  };
  for (const auto& [value, accepted] : cases) {
    std::vector<char> block(8, 0);
    std::memcpy(block.data() + 4, &value, 4);
    QString error;
    EXPECT_EQ(raster.floatAt(block, 4, &error).has_value(), accepted) << value;
    EXPECT_TRUE(error.isEmpty());
  }
  std::vector<char> block(8, 0);
  QString error;
  EXPECT_FALSE(raster.floatAt(block, 5, &error));
  EXPECT_EQ(error, QStringLiteral("Copernicus GeoTIFF decoded block is shorter than expected: /nowhere.tif"));
}

TEST(CopernicusReader, BlockCacheEvictsFirstInFirstOutWithinItsBudgets) {
  constexpr std::int64_t mib = 1048576;
  internal::CopernicusMemoryBudget shared(128 * mib);
  internal::CopernicusDecodedBlockCache cache(32 * mib, shared);
  const auto block = [](std::int64_t bytes) {
    return std::vector<char>(static_cast<std::size_t>(bytes), 'x');
  };
  ASSERT_TRUE(cache.insert(1, block(10 * mib)));
  ASSERT_TRUE(cache.insert(2, block(10 * mib)));
  ASSERT_TRUE(cache.insert(3, block(10 * mib)));
  EXPECT_FALSE(cache.insert(3, block(mib))) << "an index already present";
  EXPECT_FALSE(cache.insert(4, {})) << "an empty block";
  EXPECT_FALSE(cache.insert(4, block(32 * mib + 1))) << "larger than the cache";
  ASSERT_NE(cache.find(1), nullptr);  // a lookup does not refresh block 1
  ASSERT_TRUE(cache.insert(4, block(10 * mib)));
  EXPECT_EQ(cache.find(1), nullptr);
  EXPECT_NE(cache.find(2), nullptr);
  EXPECT_EQ(shared.used(), 30 * mib);
  // A block of exactly the cache's size evicts everything else.
  ASSERT_TRUE(cache.insert(5, block(32 * mib)));
  EXPECT_EQ(cache.find(2), nullptr);
  EXPECT_EQ(cache.find(4), nullptr);
  EXPECT_EQ(cache.costBytes(), 32 * mib);
  EXPECT_EQ(shared.used(), 32 * mib);
  // When the shared budget is full the block is refused (the reader then uses its scratch buffer).
  cache.clear();
  EXPECT_EQ(shared.used(), 0);
  ASSERT_TRUE(shared.tryReserve(128 * mib - 1));
  EXPECT_FALSE(cache.insert(6, block(2)));
  EXPECT_EQ(cache.costBytes(), 0);
  shared.release(128 * mib - 1);
}

// With the process's shared block budget full, a read still answers from the scratch buffer.
TEST(CopernicusReader, FullSharedBudgetReadsThroughTheScratchBuffer) {
  ReaderFixtureDir fixture;
  const auto heights = test::copernicusTestHeights(kReaderCell, 64, 64, -32767.0F);
  QString error;
  ASSERT_TRUE(
      test::writeCopernicusTestTiff(fixture.cellPath(), kReaderCell, readerSmallLayout(), heights, &error));
  auto& shared = internal::sharedCopernicusDecodedBlockBudget();
  const std::int64_t free = shared.limitBytes - shared.used();
  ASSERT_TRUE(shared.tryReserve(free));
  CopernicusRasterSet set(fixture.root(), false);
  const auto value = set.sourceGridValue(kReaderCell, 64, 64, 5, 9);
  shared.release(free);
  ASSERT_TRUE(value.has_value()) << set.errorMessage().toStdString();
  EXPECT_EQ(readerFloatBits(*value), readerFloatBits(heights[9 * 64 + 5]));
  EXPECT_FALSE(set.scratch().empty());
}

TEST(CopernicusReader, ExhaustedDecodeBudgetIsAReadError) {
  ReaderFixtureDir fixture;
  QString error;
  ASSERT_TRUE(test::writeCopernicusTestTiff(fixture.cellPath(), kReaderCell, readerSmallLayout(),
                                            test::copernicusTestHeights(kReaderCell, 64, 64, -32767.0F),
                                            &error));
  auto& temporary = internal::sharedCopernicusTemporaryDecodeBudget();
  const std::int64_t free = temporary.limitBytes - temporary.used();
  ASSERT_TRUE(temporary.tryReserve(free));
  CopernicusRasterSet set(fixture.root(), false);
  EXPECT_FALSE(set.sourceGridValue(kReaderCell, 64, 64, 0, 0));
  temporary.release(free);
  EXPECT_EQ(set.errorStatus(), TerrainProviderFetchStatus::SourceReadError);
  EXPECT_TRUE(set.errorMessage().startsWith(
      QStringLiteral("Copernicus temporary TIFF decode memory budget exhausted: ")));
}

}  // namespace
}  // namespace velto::map_server
