#include "copernicus_tiff_writer.h"

#include <velto/map_server/copernicus_raster.h>
#include <velto/map_server/terrain_data.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <vector>

namespace velto::map_server {
namespace {

double resampleTileLongitude(double tileX, int z) {
  return tileX / std::ldexp(1.0, z) * 360.0 - 180.0;
}

double resampleTileLatitude(double tileY, int z) {
  return std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * tileY / std::ldexp(1.0, z)))) * 180.0 /
         std::numbers::pi;
}

TerrainTileAddress resampleTileAt(double latitude, double longitude, int z) {
  const double n = std::ldexp(1.0, z);
  const double phi = latitude * std::numbers::pi / 180.0;
  const double y = (1.0 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2.0 * n;
  return {z, static_cast<std::uint32_t>((longitude + 180.0) / 360.0 * n), static_cast<std::uint32_t>(y)};
}

std::set<QString> resampleKeys(const CopernicusSourceSet& cells) {
  std::set<QString> keys;
  for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
    keys.insert(it.key());
  }
  return keys;
}

TEST(CopernicusCells, NamesAndKeys) {
  const std::tuple<CopernicusSourceAddress, const char*, const char*> cases[] = {
      {{47, 8}, "47:8", "Copernicus_DSM_COG_10_N47_00_E008_00_DEM"},
      {{-1, -75}, "-1:-75", "Copernicus_DSM_COG_10_S01_00_W075_00_DEM"},
      {{0, 0}, "0:0", "Copernicus_DSM_COG_10_N00_00_E000_00_DEM"},
      {{-90, -180}, "-90:-180", "Copernicus_DSM_COG_10_S90_00_W180_00_DEM"},
  };
  for (const auto& [cell, key, name] : cases) {
    EXPECT_EQ(copernicusSourceAddressKey(cell), QString::fromLatin1(key));
    EXPECT_EQ(copernicusSourceTileBaseName(cell), QString::fromLatin1(name));
  }
  EXPECT_EQ(copernicusSourceTileCachePath(QStringLiteral("/c/providers"), {47, 8}),
            QStringLiteral("/c/providers/copernicus/glo30/Copernicus_DSM_COG_10_N47_00_E008_00_DEM.tif"));
  EXPECT_EQ(copernicusCellRow(47.0), 46);
  EXPECT_EQ(copernicusCellRow(47.0 + 1e-13), 46);
  EXPECT_EQ(copernicusCellRow(-90.5), -90);
  EXPECT_EQ(copernicusCellRow(90.0), 89);
  EXPECT_EQ(copernicusCellColumn(180.0), 179);
  EXPECT_EQ(copernicusCellColumn(-180.0), -180);
  EXPECT_EQ(copernicusWrapCellColumn(-181), 179);
  EXPECT_EQ(copernicusWrapCellColumn(180), -180);
}

TEST(CopernicusCells, TileCellsOfKnownTiles) {
  const std::pair<TerrainTileAddress, std::set<QString>> cases[] = {
      {{8, 134, 89}, {"47:8", "47:9"}},
      // The western margin at the antimeridian wraps to column 179.
      {{8, 0, 89}, {"47:-180", "47:-179", "47:179"}},
      {{14, 8578, 5729}, {"47:8"}},
  };
  for (const auto& [address, expected] : cases) {
    EXPECT_EQ(resampleKeys(copernicusNormalizedTileSourceAddresses(address)), expected)
        << address.z << "/" << address.x;
  }
}

// Every cell a sample's footprint (or a zoom-14 sample's bilinear corners) touches is in the tile's
// set: points across each footprint, moved by half a source pixel, name their cells directly.
TEST(CopernicusCells, TileCellsHoldEveryCellTheSamplesTouch) {
  std::mt19937 random(20261220);
  std::uniform_real_distribution<double> latitudes(-84.0, 84.0);
  std::uniform_real_distribution<double> longitudes(-180.0, 180.0);
  const double halfPixel = 0.5 / 3600.0;
  for (int round = 0; round < 60; ++round) {
    const int z = 8 + round % 7;
    const double tileLatitude = latitudes(random);
    const double tileLongitude = longitudes(random);
    const TerrainTileAddress address = resampleTileAt(tileLatitude, tileLongitude, z);
    const auto keys = resampleKeys(copernicusNormalizedTileSourceAddresses(address));
    std::set<QString> touched;
    // The footprints' union is a box, so the samples on the tile's border reach its extremes.
    for (int r = 0; r <= 64; ++r) {
      for (int c = 0; c <= 64; c += (r == 0 || r == 64) ? 1 : 64) {
        const double reach = z < 14 ? 0.5 : 0.0;
        for (const double dr : {-reach, reach}) {
          for (const double dc : {-reach, reach}) {
            const double latitude = resampleTileLatitude(address.y + (r + dr) / 64.0, z);
            const double longitude = resampleTileLongitude(address.x + (c + dc) / 64.0, z);
            // Pixel spans reach half a pixel past their centres; bilinear corners one pixel east and south.
            for (const double dy : {-halfPixel, halfPixel, z == 14 ? -2 * halfPixel : 0.0}) {
              for (const double dx : {-halfPixel, halfPixel, z == 14 ? 2 * halfPixel : 0.0}) {
                const double lon = longitude + dx;
                const CopernicusSourceAddress cell{
                    copernicusCellRow(latitude + dy),
                    copernicusWrapCellColumn(static_cast<int>(std::floor(lon)))};
                touched.insert(copernicusSourceAddressKey(cell));
              }
            }
          }
        }
      }
    }
    for (const auto& key : touched) {
      EXPECT_TRUE(keys.count(key) == 1)
          << "tile " << z << "/" << address.x << "/" << address.y << " misses " << key.toStdString();
    }
  }
}

TEST(CopernicusCells, AnalysisGridCells) {
  struct Case {
    const char* name;
    TerrainAnalysisGridRequest request;
    bool fits;
    std::set<QString> expected;
  };
  const QString d = copernicusDatasetId();
  const Case cases[] = {
      {"centre on 47.0 N belongs to row 46", {d, 8.4, 46.9, 8.6, 47.1, 1, 1}, true, {"46:8"}},
      {"within ten arc-seconds of the east border",
       {d, 8.998, 47.4, 8.9995, 47.6, 1, 1},
       true,
       {"47:8", "47:9"}},
      {"within one arc-second of the south border",
       {d, 8.4, 47.0, 8.6, 47.0001, 1, 1},
       true,
       {"47:8", "46:8"}},
      {"5 x 5 degrees", {d, 5.0, 45.0, 10.0, 50.0, 100, 100}, false, {}},
      {"no columns", {d, 5.0, 45.0, 10.0, 50.0, 0, 4}, true, {}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    CopernicusSourceSet cells;
    EXPECT_EQ(copernicusAnalysisGridSourceAddresses(item.request, cells), item.fits);
    if (item.fits) {
      EXPECT_EQ(resampleKeys(cells), item.expected);
    } else {
      EXPECT_EQ(cells.size(), kCopernicusMaximumGridCells + 1);
    }
  }
}

// Cells of a small data set on disk and their heights, read back as the double-precision reference.
class CopernicusResampleFixture : public ::testing::Test {
protected:
  struct Cell {
    std::uint32_t width;
    std::uint32_t height;
    std::vector<float> heights;
  };

  void write(const CopernicusSourceAddress& address, std::uint32_t width, std::uint32_t height) {
    test::CopernicusTiffLayout layout;
    layout.width = width;
    layout.height = height;
    layout.tileSize = 256;
    layout.compression = 8;
    layout.predictor = 3;
    auto heights = test::copernicusTestHeights(address, width, height, -32767.0F);
    const QString path = copernicusSourceTileCachePath(dir.path(), address);
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    ASSERT_TRUE(test::writeCopernicusTestTiff(path, address, layout, heights, &error)) << error.toStdString();
    cells[copernicusSourceAddressKey(address)] = {width, height, std::move(heights)};
  }

  const Cell* cell(std::int32_t latitude, std::int32_t longitude) const {
    const auto it = cells.find(copernicusSourceAddressKey({latitude, copernicusWrapCellColumn(longitude)}));
    return it == cells.end() ? nullptr : &it->second;
  }

  static double valueOrNan(float v) {
    return std::isfinite(v) && v > -10000.0F && v < 100000.0F ? v : std::numeric_limits<double>::quiet_NaN();
  }

  // The pixel (column, row) relative to a cell, continuing into its east and south neighbours.
  double pixel(std::int32_t latitude, std::int32_t longitude, std::int64_t column, std::int64_t row) const {
    const Cell* own = cell(latitude, longitude);
    if (column >= own->width && longitude == 179) {
      // The antimeridian belongs to the easternmost cell: its last column.
      column = own->width - 1;
    } else if (column >= own->width) {
      column -= own->width;
      longitude += 1;
    }
    if (row >= own->height) {
      row -= own->height;
      latitude -= 1;
    }
    const Cell* source = cell(latitude, longitude);
    if (source == nullptr) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    return valueOrNan(source->heights[static_cast<std::size_t>(row) * source->width + column]);
  }

  double bilinear(double latitude, double longitude) const {
    const std::int32_t row = copernicusCellRow(latitude);
    const std::int32_t column = copernicusCellColumn(longitude);
    const Cell* own = cell(row, column);
    if (own == nullptr) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    const double px = (longitude - column) * own->width;
    const double py = (row + 1.0 - latitude) * own->height;
    const double x0 = std::max(0.0, std::floor(px));
    const double y0 = std::max(0.0, std::floor(py));
    const double fx = std::clamp(px - x0, 0.0, 1.0);
    const double fy = std::clamp(py - y0, 0.0, 1.0);
    double sum = 0.0;
    const std::tuple<double, int, int> corners[] = {
        {(1 - fx) * (1 - fy), 0, 0}, {fx * (1 - fy), 1, 0}, {(1 - fx) * fy, 0, 1}, {fx * fy, 1, 1}};
    for (const auto& [weight, dx, dy] : corners) {
      if (weight > std::numeric_limits<double>::epsilon()) {
        sum += weight *
               pixel(row, column, static_cast<std::int64_t>(x0) + dx, static_cast<std::int64_t>(y0) + dy);
      }
    }
    return sum;
  }

  // Area average over a footprint, pixel by pixel with the overlap areas as weights.
  double areaAverage(double west, double east, double south, double north) const {
    double sum = 0.0;
    double weight = 0.0;
    for (int latitude = static_cast<int>(std::floor(south)) - 1; latitude <= static_cast<int>(north) + 1;
         ++latitude) {
      for (int longitude = static_cast<int>(std::floor(west)) - 1; longitude <= static_cast<int>(east) + 1;
           ++longitude) {
        const Cell* source = cell(latitude, longitude);
        if (source == nullptr || latitude < -90 || latitude > 89) {
          continue;
        }
        const std::uint32_t w = source->width;
        const std::uint32_t h = source->height;
        const auto firstK = std::max<std::int64_t>(0, static_cast<std::int64_t>((west - longitude) * w) - 2);
        const auto lastK =
            std::min<std::int64_t>(w - 1, static_cast<std::int64_t>((east - longitude) * w) + 2);
        const auto firstJ =
            std::max<std::int64_t>(0, static_cast<std::int64_t>((latitude + 1 - north) * h) - 2);
        const auto lastJ =
            std::min<std::int64_t>(h - 1, static_cast<std::int64_t>((latitude + 1 - south) * h) + 2);
        for (std::int64_t j = firstJ; j <= lastJ; ++j) {
          const double top = latitude + 1.0 - (j - 0.5) / h;
          const double bottom = latitude + 1.0 - (j + 0.5) / h;
          const double wy = std::min(north, top) - std::max(south, bottom);
          if (wy <= 0) {
            continue;
          }
          for (std::int64_t k = firstK; k <= lastK; ++k) {
            const double wx =
                std::min(east, longitude + (k + 0.5) / w) - std::max(west, longitude + (k - 0.5) / w);
            const double v = valueOrNan(source->heights[static_cast<std::size_t>(j) * w + k]);
            if (wx > 0 && !std::isnan(v)) {
              sum += v * wx * wy;
              weight += wx * wy;
            }
          }
        }
      }
    }
    return weight > 0 ? sum / weight : std::numeric_limits<double>::quiet_NaN();
  }

  double reference(const TerrainTileAddress& a, int r, int c) const {
    const double latitude = resampleTileLatitude(a.y + r / 64.0, a.z);
    const double longitude = resampleTileLongitude(a.x + c / 64.0, a.z);
    if (a.z == 14) {
      return bilinear(latitude, longitude);
    }
    const double west = resampleTileLongitude(a.x + (c - 0.5) / 64.0, a.z);
    const double east = resampleTileLongitude(a.x + (c + 0.5) / 64.0, a.z);
    const double north = resampleTileLatitude(a.y + (r - 0.5) / 64.0, a.z);
    const double south = resampleTileLatitude(a.y + (r + 0.5) / 64.0, a.z);
    const Cell* own = cell(copernicusCellRow(latitude), copernicusCellColumn(longitude));
    if (own != nullptr && (east - west < 1.0 / own->width || north - south < 1.0 / own->height)) {
      return bilinear(latitude, longitude);
    }
    return areaAverage(west, east, south, north);
  }

  TerrainTile tile(const TerrainTileAddress& address) {
    const auto produced = provider.fetchTile(copernicusDatasetId(), address, dir.path(), false);
    EXPECT_EQ(produced.status, TerrainProviderFetchStatus::Ready) << produced.message.toStdString();
    return produced.tile.value_or(TerrainTile{});
  }

  QTemporaryDir dir;
  std::map<QString, Cell> cells;
  CopernicusTerrainProvider provider{30, 120, 1800, QStringLiteral("http://127.0.0.1:9/")};
};

// Seeded tiles over two written cells (their neighbours missing) at every zoom match a reference
// computed straight from the written arrays, NaN where the reference has no data.
TEST_F(CopernicusResampleFixture, TilesMatchADoublePrecisionReference) {
  write({47, 8}, 1200, 1200);
  write({47, 9}, 1200, 1200);
  std::mt19937 random(88);
  int totalCompared = 0;
  std::uniform_real_distribution<double> latitudes(47.02, 47.98);
  std::uniform_real_distribution<double> longitudes(8.02, 9.98);
  for (int round = 0; round < 14; ++round) {
    const int z = 8 + round % 7;
    const double tileLatitude = latitudes(random);
    const double tileLongitude = longitudes(random);
    const TerrainTileAddress address = resampleTileAt(tileLatitude, tileLongitude, z);
    SCOPED_TRACE(testing::Message() << z << "/" << address.x << "/" << address.y);
    const TerrainTile produced = tile(address);
    ASSERT_EQ(produced.elevations.size(), kTerrainTileSampleCount);
    int worst = 0;
    int nanMismatches = 0;
    int compared = 0;
    double worstError = 0.0;
    for (int r = 0; r <= 64; ++r) {
      for (int c = 0; c <= 64; ++c) {
        const double expected = reference(address, r, c);
        const float value = produced.elevations[r * 65 + c];
        if (std::isnan(expected) || std::isnan(value)) {
          nanMismatches += std::isnan(expected) != std::isnan(value) ? 1 : 0;
          continue;
        }
        ++compared;
        const double error = std::abs(value - expected);
        if (error > worstError) {
          worstError = error;
          worst = r * 65 + c;
        }
      }
    }
    EXPECT_EQ(nanMismatches, 0);
    EXPECT_GT(compared, 100);
    totalCompared += compared;
    EXPECT_LE(worstError, 1e-4) << "at sample " << worst;
  }
  EXPECT_GT(totalCompared, 14 * 2000);
}

TEST_F(CopernicusResampleFixture, NeighbouringTilesShareEdgeSamplesAcrossCellsAndTheAntimeridian) {
  write({47, 8}, 1200, 1200);
  write({47, 9}, 1200, 1200);
  write({47, 179}, 1200, 1200);
  write({47, -180}, 1200, 1200);
  const auto bits = [](float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, 4);
    return b;
  };
  for (int z = 8; z <= 14; ++z) {
    SCOPED_TRACE(z);
    const std::uint32_t n = 1u << z;
    // A pair straddling the 9 E border, and, where the samples are area averages over both sides,
    // the pair on either side of the antimeridian (nearer, the samples on the antimeridian itself
    // come from the easternmost cell alone).
    const TerrainTileAddress onBorder = resampleTileAt(47.5, 9.0, z);
    std::vector<std::pair<TerrainTileAddress, TerrainTileAddress>> pairs = {
        {{z, onBorder.x - 1, onBorder.y}, onBorder}};
    if (360.0 / n / 64.0 >= 1.0 / 1200.0) {
      pairs.push_back({{z, n - 1, onBorder.y}, {z, 0, onBorder.y}});
    }
    for (const auto& [west, east] : pairs) {
      const TerrainTile a = tile(west);
      const TerrainTile b = tile(east);
      ASSERT_EQ(a.elevations.size(), kTerrainTileSampleCount);
      ASSERT_EQ(b.elevations.size(), kTerrainTileSampleCount);
      int different = 0;
      for (int r = 0; r <= 64; ++r) {
        different += bits(a.elevations[r * 65 + 64]) == bits(b.elevations[r * 65]) ? 0 : 1;
      }
      EXPECT_EQ(different, 0) << "tiles " << west.x << " and " << east.x;
    }
    // And the rows: the tile below shares its north row.
    const TerrainTileAddress north = resampleTileAt(47.5, 8.5, z);
    const TerrainTile a = tile(north);
    const TerrainTile b = tile({z, north.x, north.y + 1});
    int different = 0;
    for (int c = 0; c <= 64; ++c) {
      different += bits(a.elevations[64 * 65 + c]) == bits(b.elevations[c]) ? 0 : 1;
    }
    EXPECT_EQ(different, 0);
  }
}

// At full zoom the samples on longitude 180 are read from the cell that holds them, 179 E, not from
// the westernmost cell across the antimeridian.
TEST_F(CopernicusResampleFixture, SamplesOnTheAntimeridianComeFromTheEasternmostCell) {
  write({47, 179}, 1200, 1200);
  write({47, -180}, 1200, 1200);
  const std::uint32_t n = 1u << 14;
  const TerrainTileAddress address{14, n - 1, resampleTileAt(47.5, 179.5, 14).y};
  const TerrainTile edge = tile(address);
  const TerrainTile across = tile({14, 0, address.y});
  ASSERT_EQ(edge.elevations.size(), kTerrainTileSampleCount);
  ASSERT_EQ(across.elevations.size(), kTerrainTileSampleCount);
  int differing = 0;
  for (int r = 0; r <= 64; ++r) {
    SCOPED_TRACE(r);
    const double own = reference(address, r, 64);
    EXPECT_NEAR(edge.elevations[r * 65 + 64], own, 1e-3);
    differing += std::abs(across.elevations[r * 65] - own) > 0.01 ? 1 : 0;
  }
  EXPECT_GT(differing, 32) << "the westernmost cell holds other heights";
}

TEST_F(CopernicusResampleFixture, MissingEastCellMakesTheLastPixelColumnNoData) {
  write({47, 9}, 1200, 1200);
  // Zoom 14 samples within one pixel west of 10 E need column 0 of the absent cell 47:10.
  const TerrainTileAddress address = resampleTileAt(47.5, 9.9999, 14);
  const TerrainTile produced = tile(address);
  ASSERT_EQ(produced.elevations.size(), kTerrainTileSampleCount);
  int checked = 0;
  for (int c = 0; c <= 64; ++c) {
    const double longitude = resampleTileLongitude(address.x + c / 64.0, 14);
    if (longitude < 10.0 - 1.0 / 1200 || longitude >= 10.0) {
      continue;
    }
    const double fx = (longitude - 9.0) * 1200 - std::floor((longitude - 9.0) * 1200);
    if (fx <= std::numeric_limits<double>::epsilon()) {
      continue;
    }
    ++checked;
    EXPECT_TRUE(std::isnan(produced.elevations[32 * 65 + c])) << c;
    EXPECT_FALSE(std::isnan(produced.elevations[32 * 65 + std::max(0, c - 40)]));
  }
  EXPECT_GT(checked, 0);
}

TEST_F(CopernicusResampleFixture, ZoomFourteenSampleOnAWholeDegreeReadsTheFirstRowSouthOfIt) {
  write({47, 8}, 1200, 1200);
  write({48, 8}, 1200, 1200);
  CopernicusRasterSet set(dir.path(), false);
  const float value = set.bilinearSample(48.0, 8.5);
  EXPECT_EQ(value, cells.at("47:8").heights[600]);
}

TEST_F(CopernicusResampleFixture, RefusalsAndNoData) {
  struct Case {
    const char* name;
    QString dataset;
    TerrainTileAddress address;
    TerrainProviderFetchStatus status;
    QString message;
  };
  const Case cases[] = {
      {"zoom 7",
       copernicusDatasetId(),
       {7, 67, 44},
       TerrainProviderFetchStatus::UnsupportedAddress,
       "Copernicus GLO-30 normalization supports XYZ zoom levels 8 through 14"},
      {"zoom 15",
       copernicusDatasetId(),
       {15, 1, 1},
       TerrainProviderFetchStatus::UnsupportedAddress,
       "Copernicus GLO-30 normalization supports XYZ zoom levels 8 through 14"},
      {"upper case",
       "COPERNICUS-GLO30",
       {9, 301, 190},
       TerrainProviderFetchStatus::UnsupportedDataset,
       "Copernicus provider does not support dataset: COPERNICUS-GLO30"},
      {"no cell on disk",
       copernicusDatasetId(),
       {9, 301, 190},
       TerrainProviderFetchStatus::SourceUnavailable,
       "Copernicus GLO-30 has no public source data for normalized tile 9/301/190"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const auto produced = provider.fetchTile(item.dataset, item.address, dir.path(), false);
    EXPECT_EQ(produced.status, item.status);
    EXPECT_EQ(produced.message, item.message);
    EXPECT_FALSE(produced.tile.has_value());
  }
}

TEST_F(CopernicusResampleFixture, AnalysisGridsReadTheNearestPixel) {
  write({47, 8}, 1024, 1024);
  const QString d = copernicusDatasetId();
  struct Case {
    const char* name;
    TerrainAnalysisGridRequest request;
    TerrainProviderFetchStatus status;
    QString message;
  };
  const QString invalid = QStringLiteral("Invalid source raster window (1..512 cells per axis)");
  const Case cases[] = {
      {"512 x 512 inside one cell",
       {d, 8.1, 47.1, 8.9, 47.9, 512, 512},
       TerrainProviderFetchStatus::Ready,
       {}},
      {"513 columns",
       {d, 8.1, 47.1, 8.9, 47.9, 513, 2},
       TerrainProviderFetchStatus::UnsupportedAddress,
       invalid},
      {"zero width",
       {d, 8.1, 47.1, 8.1, 47.9, 2, 2},
       TerrainProviderFetchStatus::UnsupportedAddress,
       invalid},
      {"north 85.5",
       {d, 8.1, 47.1, 8.9, 85.5, 2, 2},
       TerrainProviderFetchStatus::UnsupportedAddress,
       invalid},
      {"100 x 100 over 5 x 4 degrees",
       {d, 5.0, 45.0, 10.0, 49.0, 100, 100},
       TerrainProviderFetchStatus::UnsupportedAddress,
       copernicusAnalysisGridTooLargeMessage()},
      // Its centre at 8.75 E on 48 N belongs to the written cell 47:8.
      {"2 x 2 over 5 x 4 degrees", {d, 5.0, 45.0, 10.0, 49.0, 2, 2}, TerrainProviderFetchStatus::Ready, {}},
      {"no written cell",
       {d, 5.0, 45.0, 7.0, 46.0, 2, 2},
       TerrainProviderFetchStatus::SourceUnavailable,
       "No Copernicus DEM coverage for the requested window"},
      {"other dataset",
       {"dem", 8.1, 47.1, 8.9, 47.9, 2, 2},
       TerrainProviderFetchStatus::UnsupportedDataset,
       "Unknown Copernicus terrain dataset"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const auto result = provider.fetchAnalysisGrid(item.request, dir.path(), false);
    EXPECT_EQ(result.status, item.status);
    EXPECT_EQ(result.message, item.message);
  }
  // A centre exactly on a pixel boundary rounds half away from zero to the next pixel: the centre
  // of a 1 x 1 grid over [8 + 10/1024, 8 + 11/1024] lies at column 10.5.
  const TerrainAnalysisGridRequest boundary{
      d, 8.0 + 10.0 / 1024, 47.5 - 0.5 / 1024, 8.0 + 11.0 / 1024, 47.5 + 0.5 / 1024, 1, 1};
  const auto result = provider.fetchAnalysisGrid(boundary, dir.path(), false);
  ASSERT_EQ(result.status, TerrainProviderFetchStatus::Ready) << result.message.toStdString();
  ASSERT_EQ(result.values.size(), 1);
  EXPECT_EQ(result.values[0], cells.at("47:8").heights[512 * 1024 + 11]);
  EXPECT_EQ(result.verticalDatum, TerrainVerticalDatum::Egm2008);
  EXPECT_EQ(result.origin, TerrainDataOrigin::Cache);
}

TEST_F(CopernicusResampleFixture, AcquisitionAndLocalAvailability) {
  write({47, 8}, 1200, 1200);
  const QString d = copernicusDatasetId();
  auto cancelled = std::make_shared<std::atomic_bool>(true);
  // Allowing no remote access, nothing is fetched; only a set cancel flag, tested first, changes that.
  EXPECT_EQ(provider.acquireTileSources(d, {8, 134, 89}, dir.path(), false, {}).status,
            TerrainProviderFetchStatus::Ready);
  EXPECT_EQ(provider.acquireTileSources(d, {8, 134, 89}, dir.path(), false, cancelled).status,
            TerrainProviderFetchStatus::Cancelled);
  EXPECT_EQ(provider.acquireTileSources(d, {15, 1, 1}, dir.path(), true, {}).status,
            TerrainProviderFetchStatus::Ready);
  EXPECT_EQ(provider.acquireTileSources("dem", {8, 134, 89}, dir.path(), true, {}).status,
            TerrainProviderFetchStatus::Ready);
  EXPECT_TRUE(provider.tileSourcesAvailableLocally(d, {14, 8578, 5729}, dir.path()));
  EXPECT_FALSE(provider.tileSourcesAvailableLocally(d, {8, 134, 89}, dir.path())) << "47:9 is missing";
  // A cell confirmed absent upstream counts as available, and is read as missing.
  provider.markSourceConfirmedUnavailable(QStringLiteral("47:9"));
  EXPECT_TRUE(provider.tileSourcesAvailableLocally(d, {8, 134, 89}, dir.path()));
  const TerrainAnalysisGridRequest large{d, 5.0, 45.0, 10.0, 50.0, 100, 100};
  EXPECT_TRUE(provider.gridSourcesAvailableLocally(large, dir.path()));
  const auto refused = provider.acquireGridSources(large, dir.path(), true, {});
  EXPECT_EQ(refused.status, TerrainProviderFetchStatus::UnsupportedAddress);
  EXPECT_EQ(refused.message, copernicusAnalysisGridTooLargeMessage());
  // A missing cell is downloaded; the closed port fails it with its reason.
  const auto missing = provider.acquireTileSources(d, {8, 135, 89}, dir.path(), true, {});
  EXPECT_EQ(missing.status, TerrainProviderFetchStatus::NetworkError);
  EXPECT_TRUE(
      missing.message.startsWith(QStringLiteral("Copernicus transfer interrupted: http://127.0.0.1:9/")))
      << missing.message.toStdString();
}

TEST_F(CopernicusResampleFixture, SourceDeletion) {
  write({47, 8}, 64, 64);
  write({47, 9}, 64, 64);
  write({46, 8}, 64, 64);
  write({47, -180}, 64, 64);
  const QString d = copernicusDatasetId();
  struct Case {
    const char* name;
    QString dataset;
    TerrainGeographicBox box;
    QString root;
    TerrainSourceDeletionResult expected;
  };
  const Case refusals[] = {
      {"other dataset",
       "dem",
       {8, 47, 9, 48},
       dir.path(),
       {false, 0, "Copernicus provider does not support dataset: dem"}},
      {"east not past west",
       d,
       {9, 47, 9, 48},
       dir.path(),
       {false, 0, "Invalid Copernicus source deletion area"}},
      {"not finite",
       d,
       {8, 47, std::nan(""), 48},
       dir.path(),
       {false, 0, "Invalid Copernicus source deletion area"}},
      {"blank directory", d, {8, 47, 9, 48}, "  ", {false, 0, "Invalid Copernicus source deletion area"}},
  };
  for (const auto& item : refusals) {
    SCOPED_TRACE(item.name);
    const auto result = provider.deleteSourceData(item.dataset, item.box, item.root);
    EXPECT_EQ(result.succeeded, item.expected.succeeded);
    EXPECT_EQ(result.deletedCount, 0);
    EXPECT_EQ(result.message, item.expected.message);
  }
  // A cell whose lock is held (a download or deletion running) is left in place without error.
  QLockFile held(copernicusSourceTileCachePath(dir.path(), {47, 9}) + QStringLiteral(".lock"));
  ASSERT_TRUE(held.tryLock(0));
  provider.markSourceConfirmedUnavailable(QStringLiteral("47:8"));
  auto result = provider.deleteSourceData(d, {8.2, 47.1, 9.5, 47.9}, dir.path());
  EXPECT_TRUE(result.succeeded);
  EXPECT_EQ(result.deletedCount, 1);
  EXPECT_FALSE(copernicusSourceCellAvailableLocally(dir.path(), {47, 8}));
  EXPECT_TRUE(copernicusSourceCellAvailableLocally(dir.path(), {47, 9}));
  EXPECT_TRUE(copernicusSourceCellAvailableLocally(dir.path(), {46, 8}));
  EXPECT_FALSE(provider.isSourceConfirmedUnavailable(QStringLiteral("47:8")))
      << "the mark goes with the cell";
  held.unlock();
  // A box across the antimeridian wraps its columns.
  result = provider.deleteSourceData(d, {179.5, 47.2, 180.5, 47.8}, dir.path());
  EXPECT_EQ(result.deletedCount, 1);
  EXPECT_FALSE(copernicusSourceCellAvailableLocally(dir.path(), {47, -180}));
  // The whole world.
  result = provider.deleteSourceData(d, {-180, -85.06, 180, 85.06}, dir.path());
  EXPECT_TRUE(result.succeeded);
  EXPECT_EQ(result.deletedCount, 2);
}

}  // namespace
}  // namespace velto::map_server

namespace velto::map_server {
namespace {

// The store creates the provider from its Config and answers elevations from a cell on disk.
TEST_F(CopernicusResampleFixture, StoreAnswersElevationsFromCellsOnDisk) {
  TerrainData::Config config;
  config.cacheDirectory = dir.path() + QStringLiteral("/terrain");
  config.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:9/");  // a closed port
  config.copernicusEnabled = false;
  EXPECT_TRUE(TerrainData(config).datasets().isEmpty());
  config.copernicusEnabled = true;
  TerrainData store(config);
  ASSERT_EQ(store.datasets().size(), 1);
  EXPECT_EQ(store.datasets().front().dataset, copernicusDatasetId());
  ASSERT_TRUE(store.initialize());
  const QString root = store.storagePaths().providerCacheDirectory;
  // Seed the cell where the store's provider looks for it.
  test::CopernicusTiffLayout layout;
  layout.width = 1200;
  layout.height = 1200;
  layout.tileSize = 256;
  const auto heights = test::copernicusTestHeights({47, 8}, 1200, 1200, -32767.0F);
  const QString path = copernicusSourceTileCachePath(root, {47, 8});
  QDir().mkpath(QFileInfo(path).path());
  QString error;
  ASSERT_TRUE(test::writeCopernicusTestTiff(path, {47, 8}, layout, heights, &error));
  cells["47:8"] = {1200, 1200, heights};

  const double latitude = 47.3712;
  const double longitude = 8.5417;
  const auto result = store.sampleElevation(copernicusDatasetId(), latitude, longitude, {}, true);
  ASSERT_EQ(result.status, TerrainElevationLookupStatus::Ready) << result.message.toStdString();
  ASSERT_TRUE(result.tile.has_value());
  EXPECT_EQ(result.tile->z, 14);
  EXPECT_EQ(result.sample->verticalDatum, TerrainVerticalDatum::Egm2008);
  // The tile's bilinear value over its quantized samples; the samples themselves are bilinear in the
  // source, so the two agree within the relief's curvature over a sample plus the quantization step.
  const double expected = bilinear(latitude, longitude);
  EXPECT_NEAR(result.sample->elevationM, expected, 0.5);
  // A point in a cell that is not on disk needs a download, which this build reports as a failure.
  const auto missing = store.sampleElevation(copernicusDatasetId(), 46.5, 8.5, {}, true);
  EXPECT_NE(missing.status, TerrainElevationLookupStatus::Ready);
  EXPECT_FALSE(missing.message.isEmpty());
}

}  // namespace
}  // namespace velto::map_server

namespace velto::map_server {
namespace {

// A zoom-8 tile over four cells keeps the cached blocks within 128 MiB and the decodes in flight
// within 128 MiB, gives every byte back, and with the shared cache full uses each block once from
// the scratch buffer and gives the same tile.
TEST(CopernicusBudgets, ZoomEightTileOverFourCellsStaysWithinTheBudgets) {
  QTemporaryDir dir;
  TerrainTileAddress address{8, 0, 0};
  for (std::uint32_t y = 86; y < 96 && address.z == 0; ++y) {
    for (std::uint32_t x = 130; x < 140; ++x) {
      if (copernicusNormalizedTileSourceAddresses({8, x, y}).size() == 4) {
        address = {8, x, y};
        break;
      }
    }
  }
  ASSERT_EQ(address.z, 8);
  test::CopernicusTiffLayout layout;
  layout.width = 1200;
  layout.height = 1200;
  layout.tileSize = 256;
  layout.compression = 8;
  layout.predictor = 3;
  for (const auto& cell : copernicusNormalizedTileSourceAddresses(address)) {
    const QString path = copernicusSourceTileCachePath(dir.path(), cell);
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    ASSERT_TRUE(test::writeCopernicusTestTiff(
        path, cell, layout, test::copernicusTestHeights(cell, 1200, 1200, -32767.0F), &error));
  }
  auto& cached = internal::sharedCopernicusDecodedBlockBudget();
  auto& inFlight = internal::sharedCopernicusTemporaryDecodeBudget();
  CopernicusTerrainProvider provider(30, 120, 1800, QStringLiteral("http://127.0.0.1:9/"));
  const auto decodesBefore = internal::copernicusDecodedBlocksTotal();
  const auto first = provider.fetchTile(copernicusDatasetId(), address, dir.path(), false);
  ASSERT_EQ(first.status, TerrainProviderFetchStatus::Ready) << first.message.toStdString();
  EXPECT_GT(internal::copernicusDecodedBlocksTotal() - decodesBefore, 4);
  EXPECT_LE(cached.peakBytes, 128 * 1048576);
  EXPECT_LE(inFlight.peakBytes, 128 * 1048576);
  EXPECT_EQ(cached.used(), 0);
  EXPECT_EQ(inFlight.used(), 0);

  const std::int64_t free = cached.limitBytes - cached.used();
  ASSERT_TRUE(cached.tryReserve(free));
  const auto uncached = provider.fetchTile(copernicusDatasetId(), address, dir.path(), false);
  cached.release(free);
  ASSERT_EQ(uncached.status, TerrainProviderFetchStatus::Ready) << uncached.message.toStdString();
  EXPECT_EQ(encodeTerrainTile(*uncached.tile), encodeTerrainTile(*first.tile));
}

}  // namespace
}  // namespace velto::map_server
