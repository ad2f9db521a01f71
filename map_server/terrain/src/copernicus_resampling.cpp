// Resampling GLO-30 cells into normalized tiles (area averages below zoom 14, bilinear samples at
// 14) and into analysis grids (nearest pixel).

#include <velto/map_server/copernicus_raster.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace velto::map_server {

namespace {

constexpr double kCopernicusResamplePi = 3.14159265358979323846;
// 64 intervals need 65 samples, so the first and last samples lie on the tile's edges and
// adjoining tiles compute the same border positions.
constexpr int kCopernicusSamplesPerSide = 65;

// n is the number of tiles per axis. With n = 2, tileX 1 gives longitude 0. Fractional values and
// values just outside the tile are valid too.
double copernicusSampleLongitude(double tileX, double n) {
  return tileX / n * 360.0 - 180.0;
}

// Inverse of the Web Mercator projection. tileY counts southwards, so 0 gives about 85.05 degrees
// and n / 2 gives the equator.
double copernicusSampleLatitude(double tileY, double n) {
  return std::atan(std::sinh(kCopernicusResamplePi * (1.0 - 2.0 * tileY / n))) * 180.0 /
         kCopernicusResamplePi;
}

// Uses the same limits as CopernicusRaster::floatAt. The area averaging copies whole runs of
// pixels past that method and has to filter them itself.
bool copernicusValidHeight(float value) {
  return std::isfinite(value) && value > -10000.0F && value < 100000.0F;
}

// Overlaps of one source span with the output cells between consecutive edges; the edges ascend.
struct CopernicusSpanWeights {
  // weights[j] belongs to output cell firstOutput + j.
  int firstOutput = 0;
  std::vector<double> weights;
};

CopernicusSpanWeights copernicusOverlaps(double low, double high,
                                         const std::array<double, 66>& ascendingEdges) {
  // Lengths are in the units of the edges. With edges at 0, 1, 2, 3 and 4, a span from 1.5 to 3.25
  // starts at output 1 and gets the weights 0.5, 1 and 0.25.
  CopernicusSpanWeights span;
  const auto firstAbove = std::upper_bound(ascendingEdges.begin(), ascendingEdges.end(), low);
  // The last edge not above low opens the cell containing it. The maximum covers a span starting
  // before the first edge; one starting at or past the last edge gives 65 and ends with no
  // weights.
  int output = std::max(0, static_cast<int>(firstAbove - ascendingEdges.begin()) - 1);
  span.firstOutput = output;
  for (; output < 65 && ascendingEdges[output] < high; ++output) {
    const double overlap = std::min(high, ascendingEdges[output + 1]) - std::max(low, ascendingEdges[output]);
    span.weights.push_back(overlap > 0.0 ? overlap : 0.0);
  }
  return span;
}

// Area averages of one cell's source pixels into the tile's sums and weights.
void copernicusAccumulateCell(CopernicusRasterSet& set, CopernicusRaster& raster, double cellLongitude,
                              const std::array<double, 66>& longitudeEdges,
                              const std::array<double, 66>& ascendingLatitudeEdges, std::vector<double>& sums,
                              std::vector<double>& weights) {
  // The outer edges bound the pixels worth reading. Heights are weighted by overlap in degrees
  // along both axes, and resolveTileSamples later divides sums by weights, so the units cancel.
  const double west = longitudeEdges.front();
  const double east = longitudeEdges.back();
  const double south = ascendingLatitudeEdges.front();
  const double north = ascendingLatitudeEdges.back();
  const auto w = static_cast<std::int64_t>(raster.width());
  const auto h = static_cast<std::int64_t>(raster.height());
  const double cellTop = raster.address().latitude + 1.0;
  // Pixel k covers k - 0.5 to k + 0.5, since centres lie on whole numbers. If the window starts at
  // 10.2, floor(9.7) + 1 gives column 10, which covers 9.5 to 10.5.
  const std::int64_t firstColumn =
      std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor((west - cellLongitude) * w - 0.5)) + 1);
  // The mirror of the line above: for a window ending at 10.2, ceil(10.7) - 1 is again column 10.
  // Limiting to w before subtracting one keeps the result at w - 1 or less.
  const std::int64_t lastColumn =
      std::min<std::int64_t>(w, static_cast<std::int64_t>(std::ceil((east - cellLongitude) * w + 0.5))) - 1;
  // Rows count down from the cell's top, so the northern edge gives the first row and the southern
  // edge the last.
  const std::int64_t firstRow =
      std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor((cellTop - north) * h - 0.5)) + 1);
  const std::int64_t lastRow =
      std::min<std::int64_t>(h, static_cast<std::int64_t>(std::ceil((cellTop - south) * h + 0.5))) - 1;
  // A cell that only touches the tile, or misses it by half a pixel, ends here without decoding
  // anything. It also keeps the lengths computed below positive.
  if (firstColumn > lastColumn || firstRow > lastRow) {
    return;
  }
  // Horizontal overlaps are the same for every row, so they are worked out once per column.
  std::vector<CopernicusSpanWeights> columnWeights;
  columnWeights.reserve(static_cast<std::size_t>(lastColumn - firstColumn + 1));
  for (std::int64_t k = firstColumn; k <= lastColumn; ++k) {
    columnWeights.push_back(
        copernicusOverlaps(cellLongitude + (k - 0.5) / w, cellLongitude + (k + 0.5) / w, longitudeEdges));
  }
  // Each source row is first summed along the longitude into these 65 slots and then spread over
  // the tile rows it overlaps. That avoids visiting every pixel again for each tile row.
  std::array<double, 65> rowSums{};
  std::array<double, 65> rowWeights{};
  const auto segmentLength = static_cast<std::size_t>(lastColumn - firstColumn + 1);
  std::vector<float> segment(segmentLength);
  QString error;
  for (std::int64_t row = firstRow; row <= lastRow; ++row) {
    // Gather the window's values of this row from the tiles or the strip holding it.
    std::int64_t column = firstColumn;
    while (column <= lastColumn) {
      std::int64_t offset = 0;
      const auto* block = raster.blockForPixel(
          static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row), set.scratch(), offset, &error);
      // Sums already added stay behind after a failure. That does no harm, as accumulateTileCells
      // sees the error and the tile is given up.
      if (block == nullptr) {
        set.setError(TerrainProviderFetchStatus::SourceReadError, error);
        return;
      }
      // A run ends at the tile's right border or at the window's end. With tiles 1024 wide and
      // column 1500, the tile ends at 1500 - 476 + 1023 = 2047. A strip holds the whole row, so
      // one run is enough.
      const std::int64_t runEnd =
          raster.tiled() ? std::min<std::int64_t>(
                               lastColumn, column - column % raster.tileWidth() + raster.tileWidth() - 1)
                         : lastColumn;
      const std::int64_t count = runEnd - column + 1;
      // floatAt's bounds check is bypassed here, so the whole run is tested against the block
      // before it is copied.
      if (offset < 0 || offset + 4 * count > static_cast<std::int64_t>(block->size())) {
        set.setError(TerrainProviderFetchStatus::SourceReadError,
                     QStringLiteral("Copernicus GeoTIFF decoded block is shorter than expected: %1")
                         .arg(raster.path()));
        return;
      }
      // Copied before the next blockForPixel call, which may evict this block or reuse the scratch
      // buffer.
      std::memcpy(segment.data() + (column - firstColumn), block->data() + offset,
                  static_cast<std::size_t>(4 * count));
      column = runEnd + 1;
    }
    // The lower latitude comes first because copernicusOverlaps expects an ascending span, while
    // rows run southwards.
    const auto rowSpan =
        copernicusOverlaps(cellTop - (row + 0.5) / h, cellTop - (row - 0.5) / h, ascendingLatitudeEdges);
    // An empty range to begin with. If the row has no valid pixel, both loops over touched outputs
    // below do nothing.
    int touchedFirst = 65;
    int touchedLast = -1;
    for (std::size_t i = 0; i < segmentLength; ++i) {
      const float value = segment[i];
      // Skipped pixels add neither height nor weight, so a mean covers only the valid part of its
      // area instead of being pulled towards zero.
      if (!copernicusValidHeight(value)) {
        continue;
      }
      const auto& span = columnWeights[i];
      for (std::size_t j = 0; j < span.weights.size(); ++j) {
        const double wx = span.weights[j];
        if (wx > 0.0) {
          const int output = span.firstOutput + static_cast<int>(j);
          // Height and weight grow together: 100 m with weight 0.75 and 200 m with weight 0.25
          // give 125 over 1, a mean of 125 m.
          rowSums[output] += value * wx;
          rowWeights[output] += wx;
          touchedFirst = std::min(touchedFirst, output);
          touchedLast = std::max(touchedLast, output);
        }
      }
    }
    for (std::size_t j = 0; j < rowSpan.weights.size(); ++j) {
      const double wy = rowSpan.weights[j];
      if (!(wy > 0.0)) {
        continue;
      }
      // Ascending latitude index a is tile row 64 - a.
      const int tileRow = 64 - (rowSpan.firstOutput + static_cast<int>(j));
      for (int output = touchedFirst; output <= touchedLast; ++output) {
        // Adds to what other rows and cells have left, so a sample on a cell border ends up with
        // the mean over both sides.
        sums[static_cast<std::size_t>(tileRow * 65 + output)] += rowSums[output] * wy;
        weights[static_cast<std::size_t>(tileRow * 65 + output)] += rowWeights[output] * wy;
      }
    }
    // Clears only the slots this source row used, which leaves the arrays all zero for the next
    // one.
    for (int output = touchedFirst; output <= touchedLast; ++output) {
      rowSums[output] = 0.0;
      rowWeights[output] = 0.0;
    }
  }
}

// Zoomed in past the source's resolution: each sample from the cells around it.
bool sampleTileBilinear(CopernicusRasterSet& set, const TerrainTileAddress& address, double n,
                        TerrainTile& tile) {
  // Row 0 and column 0 lie on the tile's north and west edges, row and column 64 on the opposite
  // ones.
  for (int r = 0; r < kCopernicusSamplesPerSide; ++r) {
    const double latitude = copernicusSampleLatitude(address.y + r / 64.0, n);
    for (int c = 0; c < kCopernicusSamplesPerSide; ++c) {
      tile.elevations[r * 65 + c] =
          set.bilinearSample(latitude, copernicusSampleLongitude(address.x + c / 64.0, n));
      // Checked after each sample because bilinearSample returns NaN for a gap and for a failure
      // alike. A gap stays in the tile as NaN, while a failure abandons it.
      if (set.hasError()) {
        return false;
      }
    }
  }
  return true;
}

// The edges of each sample's area, in degrees (latitudes ascending).
struct CopernicusSampleEdges {
  // 65 areas side by side need 66 edges; area c lies between edges c and c + 1.
  std::array<double, 66> longitude{};
  std::array<double, 66> ascendingLatitude{};
};

// Each area reaches half a sample step to either side of its sample, so the outermost areas extend
// beyond the tile and neighbouring tiles average the same ground along their shared border.
CopernicusSampleEdges copernicusSampleEdges(const TerrainTileAddress& address, double n) {
  CopernicusSampleEdges edges;
  for (int k = 0; k < 66; ++k) {
    edges.longitude[k] = copernicusSampleLongitude(address.x + (k - 0.5) / 64.0, n);
    // Filled from the back, because latitude falls as k grows while copernicusOverlaps needs
    // ascending edges. Tile row r thus lies between entries 64 - r and 65 - r.
    edges.ascendingLatitude[65 - k] = copernicusSampleLatitude(address.y + (k - 0.5) / 64.0, n);
  }
  return edges;
}

// Adds every source cell under the tile to the samples' weighted sums.
bool accumulateTileCells(CopernicusRasterSet& set, const CopernicusSampleEdges& edges,
                         std::vector<double>& sums, std::vector<double>& weights) {
  const std::array<double, 66>& longitudeEdges = edges.longitude;
  const std::array<double, 66>& ascendingLatitudeEdges = edges.ascendingLatitude;
  const double west = longitudeEdges.front();
  const double east = longitudeEdges.back();
  const double north = ascendingLatitudeEdges.back();
  const double south = ascendingLatitudeEdges.front();
  // A cell's first row is centred on its northern edge and reaches half a pixel beyond it, leaving
  // the same gap at its southern edge. 1/7200 degree is half a pixel at 3600 rows: a window
  // starting at 47.0001 still needs cell 46.
  const int firstLatitude = std::max(-90, static_cast<int>(std::floor(south - 1.0 / 7200.0)));
  // Rounding up and subtracting one leaves out a cell that begins exactly at the shifted northern
  // edge. The limits -90 and 89 keep to rows that exist on the globe.
  const int lastLatitude = std::min(89, static_cast<int>(std::ceil(north - 1.0 / 7200.0)) - 1);
  const int firstLongitude = static_cast<int>(std::floor(west));
  // A cell's first column reaches half a pixel west of its degree line, so the next cell may be
  // needed although the window ends just before it. 1/1200 degree covers that for rasters at least
  // 600 columns wide; a surplus cell adds nothing.
  const int lastLongitude = static_cast<int>(std::floor(east + 1.0 / 1200.0));
  for (int latitude = firstLatitude; latitude <= lastLatitude; ++latitude) {
    for (int longitude = firstLongitude; longitude <= lastLongitude; ++longitude) {
      // The longitude is wrapped only to find the cell. For the westernmost tiles the loop starts
      // at -181, west of the antimeridian.
      CopernicusRaster* raster = set.raster({latitude, copernicusWrapCellColumn(longitude)});
      // Tested before the null check, since a null raster without an error just means that the
      // cell has no data.
      if (set.hasError()) {
        return false;
      }
      if (raster == nullptr) {
        continue;
      }
      // Gets the unwrapped longitude, because the edges are unwrapped too. The raster's own
      // address could be a full turn away and would then overlap nothing.
      copernicusAccumulateCell(set, *raster, longitude, longitudeEdges, ascendingLatitudeEdges, sums,
                               weights);
      if (set.hasError()) {
        return false;
      }
    }
  }
  return true;
}

// Each sample the mean of its area, or bilinear where its area is smaller than a source pixel.
bool resolveTileSamples(CopernicusRasterSet& set, const TerrainTileAddress& address, double n,
                        const CopernicusSampleEdges& edges, const std::vector<double>& sums,
                        const std::vector<double>& weights, TerrainTile& tile) {
  const std::array<double, 66>& longitudeEdges = edges.longitude;
  const std::array<double, 66>& ascendingLatitudeEdges = edges.ascendingLatitude;
  for (int r = 0; r < kCopernicusSamplesPerSide; ++r) {
    const double latitude = copernicusSampleLatitude(address.y + r / 64.0, n);
    // Differs from row to row, as Mercator rows cover fewer degrees of latitude the further they
    // are from the equator.
    const double cellHeight = ascendingLatitudeEdges[65 - r] - ascendingLatitudeEdges[64 - r];
    for (int c = 0; c < kCopernicusSamplesPerSide; ++c) {
      const double longitude = copernicusSampleLongitude(address.x + c / 64.0, n);
      const double cellWidth = longitudeEdges[c + 1] - longitudeEdges[c];
      // The raster under the sample decides the method, because its pixel size is what the
      // sample's area is compared with.
      CopernicusRaster* raster = set.raster({copernicusCellRow(latitude), copernicusCellColumn(longitude)});
      if (set.hasError()) {
        return false;
      }
      const auto index = static_cast<std::size_t>(r * 65 + c);
      // Averaging needs an area of at least one pixel in both directions. At zoom 13 an area is
      // 0.000687 degrees wide, but at latitude 70 only about 0.000235 high, less than the 0.000278
      // of a 3600-row raster, so that sample is interpolated.
      if (raster == nullptr || (cellWidth >= 1.0 / raster->width() && cellHeight >= 1.0 / raster->height())) {
        // Without a raster under the sample, its area may still reach into a neighbouring cell,
        // whose pixels then supply the mean. With no weight at all the sample is a gap, and the
        // test avoids dividing by zero.
        tile.elevations[r * 65 + c] = weights[index] > 0.0 ? static_cast<float>(sums[index] / weights[index])
                                                           : std::numeric_limits<float>::quiet_NaN();
      } else {
        tile.elevations[r * 65 + c] = set.bilinearSample(latitude, longitude);
        if (set.hasError()) {
          return false;
        }
      }
    }
  }
  return true;
}

// Zoomed out: each sample the area-weighted mean of the source pixels under it.
bool sampleTileAreaWeighted(CopernicusRasterSet& set, const TerrainTileAddress& address, double n,
                            TerrainTile& tile) {
  const CopernicusSampleEdges edges = copernicusSampleEdges(address, n);
  std::vector<double> sums(kTerrainTileSampleCount, 0.0);
  std::vector<double> weights(kTerrainTileSampleCount, 0.0);
  // All cells must be accumulated before samples are resolved, since one sample's area can span
  // several cells. The && skips the second step after a failure.
  return accumulateTileCells(set, edges, sums, weights) &&
         resolveTileSamples(set, address, n, edges, sums, weights, tile);
}

}  // namespace

// Failures come back in the result's status and message. Dataset and address are checked before
// the raster set exists, so an unsupported request reads and downloads nothing.
TerrainProviderTileResult CopernicusTerrainProvider::fetchTile(const QString& dataset,
                                                               const TerrainTileAddress& address,
                                                               const QString& providerCacheDirectory,
                                                               bool allowRemote) {
  TerrainProviderTileResult result;
  result.status = TerrainProviderFetchStatus::SourceUnavailable;
  if (!supportsDataset(dataset)) {
    result.status = TerrainProviderFetchStatus::UnsupportedDataset;
    result.message = QStringLiteral("Copernicus provider does not support dataset: %1").arg(dataset);
    return result;
  }
  if (!supportsAddress(dataset, address)) {
    result.status = TerrainProviderFetchStatus::UnsupportedAddress;
    result.message = QStringLiteral("Copernicus GLO-30 normalization supports XYZ zoom levels %1 through %2")
                         .arg(kCopernicusMinimumZoom)
                         .arg(kCopernicusMaximumZoom);
    return result;
  }
  // Lives for this one call, so its open files, cached blocks and remembered errors end with it.
  CopernicusRasterSet set(providerCacheDirectory, allowRemote, this);
  TerrainTile tile;
  tile.address = address;
  tile.dataset = dataset;
  tile.nominalResolutionM = 30.0;
  tile.verticalDatum = TerrainVerticalDatum::Egm2008;
  tile.elevations.resize(kTerrainTileSampleCount);
  // Two to the power of the zoom, the number of tiles per axis; zoom 3 gives 8.
  const double n = std::ldexp(1.0, address.z);
  // Dereferences the error status, so it may run only after the set has recorded an error. The
  // samplers return false in no other case.
  const auto failWithSetError = [&] {
    result.status = *set.errorStatus();
    result.message = set.errorMessage();
    return result;
  };

  const bool sampled = address.z > 13 ? sampleTileBilinear(set, address, n, tile)
                                      : sampleTileAreaWeighted(set, address, n, tile);
  if (!sampled) {
    return failWithSetError();
  }
  // Single NaN samples are allowed in a tile. Only one made up entirely of gaps is reported as
  // having no source.
  const bool anyValue = std::any_of(tile.elevations.cbegin(), tile.elevations.cend(),
                                    [](float value) { return !std::isnan(value); });
  if (!anyValue) {
    result.status = TerrainProviderFetchStatus::SourceUnavailable;
    result.message =
        QStringLiteral("Copernicus GLO-30 has no public source data for normalized tile %1/%2/%3")
            .arg(address.z)
            .arg(address.x)
            .arg(address.y);
    return result;
  }
  QString validation;
  // Has to run before the tile is moved into the result below.
  if (!isValidTerrainTile(tile, &validation)) {
    result.status = TerrainProviderFetchStatus::ConversionError;
    result.message = QStringLiteral("Copernicus normalized terrain tile is invalid: %1").arg(validation);
    return result;
  }
  result.status = TerrainProviderFetchStatus::Ready;
  result.tile = std::move(tile);
  // One downloaded cell is enough to mark the whole tile as remote.
  result.origin = set.downloadedAny() ? TerrainDataOrigin::Remote : TerrainDataOrigin::Cache;
  return result;
}

// Fills a grid with the nearest source pixel at each grid cell's centre, row by row from the
// north-west corner. Gaps become NaN, and a window with no value at all keeps the
// SourceUnavailable status set at the start.
TerrainProviderGridResult CopernicusTerrainProvider::fetchAnalysisGrid(
    const TerrainAnalysisGridRequest& request, const QString& providerCacheDirectory, bool allowRemote) {
  TerrainProviderGridResult result;
  result.status = TerrainProviderFetchStatus::SourceUnavailable;
  if (!supportsDataset(request.dataset)) {
    result.status = TerrainProviderFetchStatus::UnsupportedDataset;
    result.message = QStringLiteral("Unknown Copernicus terrain dataset");
    return result;
  }
  // Must pass before the loops, which divide by the number of rows and columns.
  if (!copernicusValidAnalysisGridRequest(request)) {
    result.status = TerrainProviderFetchStatus::UnsupportedAddress;
    result.message = QStringLiteral("Invalid source raster window (1..512 cells per axis)");
    return result;
  }
  CopernicusSourceSet cells;
  // The cells the window touches are determined up front, so one needing too many is refused
  // before anything is opened or downloaded.
  if (!copernicusAnalysisGridSourceAddresses(request, cells)) {
    result.status = TerrainProviderFetchStatus::UnsupportedAddress;
    result.message = copernicusAnalysisGridTooLargeMessage();
    return result;
  }
  CopernicusRasterSet set(providerCacheDirectory, allowRemote, this);
  result.values.resize(request.rows * request.columns);
  bool anyValue = false;
  for (int j = 0; j < request.rows; ++j) {
    // Half a step in from the edge: between 48 and 47 with 10 rows, the first row is sampled at
    // 47.95.
    const double latitude = request.north - (j + 0.5) * (request.north - request.south) / request.rows;
    for (int i = 0; i < request.columns; ++i) {
      const double longitude = request.west + (i + 0.5) * (request.east - request.west) / request.columns;
      std::optional<float> value;
      const CopernicusSourceAddress cell{copernicusCellRow(latitude), copernicusCellColumn(longitude)};
      // A missing cell leaves value empty and becomes NaN below. A failed one also returns null,
      // and the error check after this block catches it.
      if (CopernicusRaster* raster = set.raster(cell)) {
        // Rounding can give a column equal to the raster's width, past its last pixel. It is not
        // limited here, because sourceGridValue converts it to degrees and reads it from the cell
        // that owns that point.
        const auto column = std::max<std::int64_t>(
            0, static_cast<std::int64_t>(std::round(raster->width() * (longitude - cell.longitude))));
        const auto row = std::max<std::int64_t>(
            0, static_cast<std::int64_t>(std::round((cell.latitude + 1.0 - latitude) * raster->height())));
        value = set.sourceGridValue(cell, raster->width(), raster->height(), column, row);
      }
      // Checked for each sample, so the first failure ends the request. The values are cleared so
      // that a half-filled grid cannot pass for a result.
      if (set.hasError()) {
        result.status = *set.errorStatus();
        result.message = set.errorMessage();
        result.values.clear();
        return result;
      }
      anyValue = anyValue || value.has_value();
      result.values[j * request.columns + i] = value ? *value : std::numeric_limits<float>::quiet_NaN();
    }
  }
  // The status is still the initial SourceUnavailable here, so only the message has to be set.
  if (!anyValue) {
    result.message = QStringLiteral("No Copernicus DEM coverage for the requested window");
    result.values.clear();
    return result;
  }
  result.status = TerrainProviderFetchStatus::Ready;
  result.verticalDatum = TerrainVerticalDatum::Egm2008;
  result.origin = set.downloadedAny() ? TerrainDataOrigin::Remote : TerrainDataOrigin::Cache;
  return result;
}

}  // namespace velto::map_server
