/*
 * Answers elevation queries for a point and passes analysis grid requests on to a provider. A
 * point query checks its input, then goes from the finest zoom to the coarsest: it maps the
 * coordinate to a tile and a position inside it, loads and decodes the tile, and interpolates
 * between samples. The first usable value wins. A missing tile or a gap in the data moves the
 * search to a coarser zoom, while read errors, corrupt tiles and a datum mismatch end it.
 */
#include <velto/map_server/terrain_data.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velto::map_server {

namespace {

// Latitude in degrees where the square Web Mercator world ends, atan(sinh(pi)). Rounding right at
// this edge is absorbed by the clamp in terrainGridPosition.
constexpr double kTerrainMercatorLatitudeLimit = 85.0511287798066;

// Gives for example "egm96 (EPSG:5773)", or the bare id for a datum without an authority code.
QString terrainDatumDiagnosticLabel(TerrainVerticalDatum datum) {
  const QString code = terrainVerticalDatumAuthorityCode(datum);
  const QString id = terrainVerticalDatumId(datum);
  return code.isEmpty() ? id : QStringLiteral("%1 (%2)").arg(id, code);
}

// Takes the result by value and changes only status and message, so the tile and datums recorded
// so far still reach the caller with the failure.
TerrainElevationLookupResult terrainElevationFailure(TerrainElevationLookupResult result,
                                                     TerrainElevationLookupStatus status,
                                                     const QString& message) {
  result.status = status;
  result.message = message;
  return result;
}

// The lookup statuses that end a point's search, as elevation statuses.
TerrainElevationLookupStatus terrainElevationStatusOfLookup(TerrainTileLookupStatus status) {
  switch (status) {
    case TerrainTileLookupStatus::TileReadError:
      return TerrainElevationLookupStatus::TileReadError;
    case TerrainTileLookupStatus::CorruptTile:
      return TerrainElevationLookupStatus::CorruptTile;
    case TerrainTileLookupStatus::RemoteFetchError:
      return TerrainElevationLookupStatus::RemoteFetchError;
    case TerrainTileLookupStatus::ProviderError:
      return TerrainElevationLookupStatus::ProviderError;
    // sampleElevation handles Ready and TileUnavailable before calling this, so the default only
    // catches statuses not listed above.
    default:
      return TerrainElevationLookupStatus::TileUnavailable;
  }
}

}  // namespace

QString terrainElevationLookupStatusId(TerrainElevationLookupStatus status) {
  // Indexed by the numeric enum value, so the order must match the enum declaration. A value past
  // the end reads as "tile-unavailable".
  static const char* const ids[] = {"ready",
                                    "disabled",
                                    "not-initialized",
                                    "invalid-coordinate",
                                    "invalid-dataset",
                                    "invalid-vertical-datum",
                                    "vertical-datum-conversion-unavailable",
                                    "outside-coverage",
                                    "tile-unavailable",
                                    "tile-read-error",
                                    "corrupt-tile",
                                    "remote-fetch-error",
                                    "provider-error",
                                    "no-data"};
  const auto i = std::uint32_t(status);
  return QString::fromLatin1(i < std::size(ids) ? ids[i] : "tile-unavailable");
}

// Maps a coordinate to its tile and to a sample position of 0 to 64 inside that tile. At zoom 1,
// longitude 45 gives worldX = 225 / 360 * 2 = 1.25, thus tile 1 and sampleX 16. Latitudes beyond
// the Mercator limit return nothing, while longitudes beyond 180 degrees are clamped to the edge.
std::optional<TerrainGridPosition> terrainGridPosition(double latitude, double longitude, int z) {
  if (latitude < -kTerrainMercatorLatitudeLimit || latitude > kTerrainMercatorLatitudeLimit) {
    return std::nullopt;
  }
  const double n = std::ldexp(1.0, z);
  const double worldX = std::clamp((longitude + 180.0) / 360.0 * n, 0.0, n);
  // Rows count southward from the northern edge, so the equator falls at n / 2.
  const double worldY = std::clamp(
      (1.0 - std::asinh(std::tan(latitude * std::numbers::pi / 180.0)) / std::numbers::pi) * 0.5 * n, 0.0, n);
  const auto axis = [n](double world, std::uint32_t& tile, double& sample) {
    // The far east or south edge would floor to tile n, which does not exist. It is taken as the
    // last sample of the last tile instead.
    if (world == n) {
      tile = std::uint32_t(n - 1.0);
      sample = 64.0;
    } else {
      const double whole = std::floor(world);
      tile = std::uint32_t(whole);
      sample = (world - whole) * 64.0;
    }
  };
  TerrainGridPosition position;
  position.address.z = z;
  axis(worldX, position.address.x, position.sampleX);
  axis(worldY, position.address.y, position.sampleY);
  return position;
}

// Weighs the four samples around the position. It returns nothing for a tile of the wrong size, a
// position outside 0..64, or a contributing sample that is not finite.
std::optional<double> terrainBilinearSample(const TerrainTile& tile, double sampleX, double sampleY) {
  if (tile.elevations.size() != kTerrainTileSampleCount || !std::isfinite(sampleX) ||
      !std::isfinite(sampleY) || sampleX < 0.0 || sampleX > 64.0 || sampleY < 0.0 || sampleY > 64.0) {
    return std::nullopt;
  }
  const int x0 = std::clamp(int(std::floor(sampleX)), 0, 64);
  const int y0 = std::clamp(int(std::floor(sampleY)), 0, 64);
  // At position 64 there is no further sample, so the neighbour falls back to the same one; its
  // weight is 0 there anyway.
  const int x1 = std::min(x0 + 1, 64);
  const int y1 = std::min(y0 + 1, 64);
  const double fx = sampleX - x0;
  const double fy = sampleY - y0;
  // The weights add up to 1. For position (10.25, 3.5), fx is 0.25 and fy is 0.5, which gives
  // 0.375, 0.125, 0.375 and 0.125 in this order.
  const struct {
    int x, y;
    double weight;
  } corners[] = {
      {x0, y0, (1.0 - fx) * (1.0 - fy)},
      {x1, y0, fx * (1.0 - fy)},
      {x0, y1, (1.0 - fx) * fy},
      {x1, y1, fx * fy},
  };
  double sum = 0.0;
  for (const auto& corner : corners) {
    // Corners without weight are not read, so a point on a sample needs no neighbour.
    if (!(corner.weight > std::numeric_limits<double>::epsilon())) {
      continue;
    }
    const float value = tile.elevations[corner.x + kTerrainTileGridSize * corner.y];
    // One gap among the weighted corners voids the whole value, so heights are not interpolated
    // across missing data.
    if (!std::isfinite(value)) {
      return std::nullopt;
    }
    sum += corner.weight * double(value);
  }
  if (!std::isfinite(sum)) {
    return std::nullopt;
  }
  return sum;
}

// Keeps provider order and does not merge: a dataset offered by two providers appears twice, and
// sampleElevation joins their zoom ranges itself.
QList<TerrainDatasetInfo> TerrainData::datasets() const {
  QList<TerrainDatasetInfo> all;
  for (const auto& provider : providers_) {
    all += provider->datasets();
  }
  return all;
}

TerrainProviderGridResult TerrainData::analysisGrid(const TerrainAnalysisGridRequest& request,
                                                    bool allowRemote) const {
  TerrainProviderGridResult result;
  if (!config_.enabled || !initialized_) {
    result.status = TerrainProviderFetchStatus::SourceUnavailable;
    result.message = QStringLiteral("Terrain subsystem disabled or not initialized");
    return result;
  }
  if (!isValidTerrainDatasetId(request.dataset)) {
    result.status = TerrainProviderFetchStatus::UnsupportedDataset;
    result.message = QStringLiteral("Invalid terrain dataset identifier");
    return result;
  }
  // The first provider that supports the dataset decides the outcome, so provider order is the
  // priority. Its failure is returned as it is, without trying the next one. Remote access needs
  // the caller, the configuration and the cascade setting to agree.
  for (const auto& provider : providers_) {
    if (provider->supportsDataset(request.dataset)) {
      // Direct fetching follows the cascade setting; the download coverage is not asked here.
      return provider->fetchAnalysisGrid(
          request, paths_.providerCacheDirectory,
          allowRemote && config_.remoteFetchEnabled && cascadeConfig().allowDirectFetch);
    }
  }
  result.status = TerrainProviderFetchStatus::UnsupportedDataset;
  result.message = QStringLiteral("Unrecognized terrain dataset");
  return result;
}

// Without a requested datum, the height is returned in whatever datum the tile has. With one, the
// tile must already use it, because no conversion is done.
TerrainElevationLookupResult TerrainData::sampleElevation(const QString& dataset, double latitude,
                                                          double longitude,
                                                          std::optional<TerrainVerticalDatum> requested,
                                                          bool allowRemote) const {
  using Status = TerrainElevationLookupStatus;
  TerrainElevationLookupResult result;
  // Stored before the checks so that early failures also report what was asked for.
  result.requestedVerticalDatum = requested;
  if (!config_.enabled) {
    return terrainElevationFailure(result, Status::Disabled, QStringLiteral("Terrain subsystem is disabled"));
  }
  if (!initialized_) {
    return terrainElevationFailure(result, Status::NotInitialized,
                                   QStringLiteral("Terrain subsystem is not initialized"));
  }
  if (!isValidTerrainDatasetId(dataset)) {
    return terrainElevationFailure(result, Status::InvalidDataset,
                                   QStringLiteral("Invalid terrain dataset identifier"));
  }
  if (requested && !isRequestableTerrainVerticalDatum(*requested)) {
    return terrainElevationFailure(
        result, Status::InvalidVerticalDatum,
        QStringLiteral("Requested vertical datum '%1' cannot be used as a terrain output datum")
            .arg(terrainVerticalDatumId(*requested)));
  }
  // Comparisons with NaN are false, so the range tests alone would let it through.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || latitude < -90.0 || latitude > 90.0 ||
      longitude < -180.0 || longitude > 180.0) {
    return terrainElevationFailure(
        result, Status::InvalidCoordinate,
        QStringLiteral("Terrain coordinate must be finite WGS84 latitude/longitude"));
  }
  // Latitudes between the Mercator limit and the poles are real places without tiles, so they get
  // their own status instead of InvalidCoordinate.
  if (latitude < -kTerrainMercatorLatitudeLimit || latitude > kTerrainMercatorLatitudeLimit) {
    return terrainElevationFailure(
        result, Status::OutsideCoverage,
        QStringLiteral("Coordinate lies outside normalized Web-Mercator terrain coverage"));
  }

  // Only the zooms some provider lists for the dataset can hold its tiles; the rest would each
  // cost a lookup that cannot succeed.
  int finest = -1;
  int coarsest = 31;
  for (const TerrainDatasetInfo& info : datasets()) {
    if (info.dataset == dataset) {
      finest = std::max(finest, info.maximumZoom);
      coarsest = std::min(coarsest, info.minimumZoom);
    }
  }
  // With no listing for the dataset, the whole zoom range is searched, because tiles may be
  // available all the same.
  if (finest < 0) {
    finest = 30;
    coarsest = 0;
  }
  // The listed zooms are not validated at this point, so they are limited to what a tile address
  // can use.
  finest = std::min(finest, 30);
  coarsest = std::max(coarsest, 0);

  std::optional<TerrainTileAddress> firstWithoutSample;
  for (int z = finest; z >= coarsest; --z) {
    const std::optional<TerrainGridPosition> position = terrainGridPosition(latitude, longitude, z);
    if (!position) {
      continue;
    }
    const TerrainTileLookupResult lookup = terrainTile(dataset, position->address, allowRemote);
    if (lookup.status == TerrainTileLookupStatus::TileUnavailable) {
      continue;
    }
    // Set before the error checks so that a failure names the tile that caused it.
    result.tile = position->address;
    // Ending here keeps a damaged or unreachable fine tile from being hidden behind a coarser
    // height.
    if (lookup.status != TerrainTileLookupStatus::Ready) {
      return terrainElevationFailure(result, terrainElevationStatusOfLookup(lookup.status), lookup.message);
    }
    QString error;
    const std::optional<TerrainTile> tile = decodeTerrainTile(lookup.data, &error);
    if (!tile) {
      return terrainElevationFailure(
          result, Status::CorruptTile,
          QStringLiteral("Validated normalized terrain tile could not be decoded for point sampling: %1")
              .arg(error));
    }
    const std::optional<double> value = terrainBilinearSample(*tile, position->sampleX, position->sampleY);
    // The finest tile with a gap is remembered. It later separates "tiles exist but hold no data
    // here" from "no tile at all".
    if (!value) {
      if (!firstWithoutSample) {
        firstWithoutSample = position->address;
      }
      continue;
    }
    // Recorded before the comparison so that a mismatch also reports the datum found.
    result.sourceVerticalDatum = tile->verticalDatum;
    if (requested && *requested != tile->verticalDatum) {
      return terrainElevationFailure(
          result, Status::VerticalDatumConversionUnavailable,
          QStringLiteral(
              "Terrain source datum is %1, but %2 was requested. No vertical datum transformation model "
              "is configured; VELTO will not apply an implicit or constant height offset")
              .arg(terrainDatumDiagnosticLabel(tile->verticalDatum),
                   terrainDatumDiagnosticLabel(*requested)));
    }
    // Source and output datum are the same, since the value is passed on unconverted.
    const TerrainElevationSample sample{
        *value,       tile->dataset, tile->nominalResolutionM, tile->verticalDatum, tile->verticalDatum,
        lookup.origin};
    if (!isValidTerrainElevationSample(sample)) {
      return terrainElevationFailure(
          result, Status::CorruptTile,
          QStringLiteral("Normalized terrain tile produced invalid elevation metadata: %1")
              .arg(normalizedTilePath(tile->dataset, tile->address)));
    }
    result.status = Status::Ready;
    result.sample = sample;
    result.message.clear();
    return result;
  }
  // Later gaps have overwritten result.tile with coarser addresses, so the finest one is put back.
  if (firstWithoutSample) {
    result.tile = firstWithoutSample;
    return terrainElevationFailure(
        result, Status::NoData,
        QStringLiteral("Available terrain tiles contain no elevation sample for this coordinate"));
  }
  result.tile.reset();
  return terrainElevationFailure(
      result, Status::TileUnavailable,
      QStringLiteral("No normalized terrain tile is available for this coordinate and dataset"));
}

}  // namespace velto::map_server
