/*
 * Translates the terrain enums to and from text ids and checks datums and elevation samples.
 * Datums and data origins go through tables indexed by the numeric enum value, in both directions,
 * and the datum checks are ranges over the same numbers. The enum order, the tables and those
 * ranges must therefore change together. Enum values out of range are written as "unknown",
 * whereas text that matches no id gives an empty optional.
 */
#include <velto/map_server/terrain_elevation.h>

#include <array>
#include <cmath>

namespace velto::map_server {

namespace {

// Unsigned, so a negative value would turn into a large one and a single upper bound catches both
// ends.
std::uint32_t terrainDatumIndex(TerrainVerticalDatum datum) {
  return std::uint32_t(datum);
}

// The position is the enum value, and entry 0 doubles as the fallback for values out of range.
const std::array<const char*, 5> kTerrainDatumIds = {"unknown", "wgs84-ellipsoid", "egm96", "egm2008",
                                                     "local"};
// Follows the same position rule as the datum table, with its own fallback at entry 0.
const std::array<const char*, 5> kTerrainOriginIds = {"unknown", "cache", "remote", "offline-package",
                                                      "local-dataset"};

}  // namespace

QString terrainVerticalDatumId(TerrainVerticalDatum datum) {
  const std::uint32_t i = terrainDatumIndex(datum);
  return QString::fromLatin1(i < kTerrainDatumIds.size() ? kTerrainDatumIds[i] : kTerrainDatumIds[0]);
}

QString terrainVerticalDatumDisplayName(TerrainVerticalDatum datum) {
  switch (datum) {
    case TerrainVerticalDatum::Wgs84Ellipsoid:
      return QStringLiteral("WGS 84 ellipsoidal height");
    case TerrainVerticalDatum::Egm96:
      return QStringLiteral("EGM96 geoid height");
    case TerrainVerticalDatum::Egm2008:
      return QStringLiteral("EGM2008 geoid height");
    case TerrainVerticalDatum::Local:
      return QStringLiteral("Local/project vertical datum");
    default:
      return QStringLiteral("Unknown vertical datum");
  }
}

// Local and unknown datums have no code and give an empty string, which callers must expect before
// putting it in a label.
QString terrainVerticalDatumAuthorityCode(TerrainVerticalDatum datum) {
  switch (datum) {
    case TerrainVerticalDatum::Wgs84Ellipsoid:
      return QStringLiteral("EPSG:4979");
    case TerrainVerticalDatum::Egm96:
      return QStringLiteral("EPSG:5773");
    case TerrainVerticalDatum::Egm2008:
      return QStringLiteral("EPSG:3855");
    default:
      return {};
  }
}

// The two EGM datums measure height above a geoid model and so count as orthometric, unlike
// heights above the WGS 84 ellipsoid.
TerrainVerticalReference terrainVerticalReference(TerrainVerticalDatum datum) {
  switch (datum) {
    case TerrainVerticalDatum::Wgs84Ellipsoid:
      return TerrainVerticalReference::Ellipsoidal;
    case TerrainVerticalDatum::Egm96:
    case TerrainVerticalDatum::Egm2008:
      return TerrainVerticalReference::Orthometric;
    case TerrainVerticalDatum::Local:
      return TerrainVerticalReference::Local;
    default:
      return TerrainVerticalReference::Unknown;
  }
}

QString terrainVerticalReferenceId(TerrainVerticalReference reference) {
  switch (reference) {
    case TerrainVerticalReference::Ellipsoidal:
      return QStringLiteral("ellipsoidal");
    case TerrainVerticalReference::Orthometric:
      return QStringLiteral("orthometric");
    case TerrainVerticalReference::Local:
      return QStringLiteral("local");
    default:
      return QStringLiteral("unknown");
  }
}

// Unknown, value 0, is accepted: this only asks whether the number belongs to the enum.
bool isValidTerrainVerticalDatum(TerrainVerticalDatum datum) {
  return terrainDatumIndex(datum) <= 4;
}

// Stricter than the validity check, as it leaves out unknown.
bool isExplicitTerrainVerticalDatum(TerrainVerticalDatum datum) {
  const std::uint32_t i = terrainDatumIndex(datum);
  return i >= 1 && i <= 4;
}

// Leaves out local as well as unknown, so only the ellipsoid and the two EGM datums can be asked
// for as output.
bool isRequestableTerrainVerticalDatum(TerrainVerticalDatum datum) {
  const std::uint32_t i = terrainDatumIndex(datum);
  return i >= 1 && i <= 3;
}

// Ignores case and surrounding spaces, so " EGM96 " is found at index 2. The text "unknown" is a
// match and yields the Unknown datum, not an empty optional.
std::optional<TerrainVerticalDatum> terrainVerticalDatumFromId(const QString& text) {
  const QString id = text.trimmed().toLower();
  for (std::size_t i = 0; i < kTerrainDatumIds.size(); ++i) {
    if (id == QLatin1String(kTerrainDatumIds[i])) {
      return TerrainVerticalDatum(i);
    }
  }
  return std::nullopt;
}

QString terrainDataOriginId(TerrainDataOrigin origin) {
  const auto i = std::uint32_t(origin);
  return QString::fromLatin1(i < kTerrainOriginIds.size() ? kTerrainOriginIds[i] : kTerrainOriginIds[0]);
}

// Empty text matches no id and gives an empty optional, not the unknown origin.
std::optional<TerrainDataOrigin> terrainDataOriginFromId(const QString& text) {
  const QString id = text.trimmed().toLower();
  for (std::size_t i = 0; i < kTerrainOriginIds.size(); ++i) {
    if (id == QLatin1String(kTerrainOriginIds[i])) {
      return TerrainDataOrigin(i);
    }
  }
  return std::nullopt;
}

QString terrainSurfaceModelId(TerrainSurfaceModel model) {
  switch (model) {
    case TerrainSurfaceModel::Dsm:
      return QStringLiteral("dsm");
    case TerrainSurfaceModel::Dtm:
      return QStringLiteral("dtm");
    default:
      return QStringLiteral("unknown");
  }
}

// Unlike the datum and origin parsers, this compares the text exactly: "DSM" or a trailing space
// gives no match.
std::optional<TerrainSurfaceModel> terrainSurfaceModelFromId(const QString& text) {
  if (text == QLatin1String("dsm")) {
    return TerrainSurfaceModel::Dsm;
  }
  if (text == QLatin1String("dtm")) {
    return TerrainSurfaceModel::Dtm;
  }
  if (text == QLatin1String("unknown")) {
    return TerrainSurfaceModel::Unknown;
  }
  return std::nullopt;
}

// Guards values before they are handed out. Heights below zero are fine, as is a resolution of 0,
// but neither number may be NaN or infinite.
bool isValidTerrainElevationSample(const TerrainElevationSample& sample) {
  if (!std::isfinite(sample.elevationM)) {
    return false;
  }
  if (!std::isfinite(sample.nominalResolutionM) || sample.nominalResolutionM < 0.0) {
    return false;
  }
  if (sample.dataset.trimmed().isEmpty()) {
    return false;
  }
  // An unknown datum passes this test; the last check then limits how it may be combined.
  if (!isValidTerrainVerticalDatum(sample.verticalDatum) ||
      !isValidTerrainVerticalDatum(sample.sourceVerticalDatum)) {
    return false;
  }
  // A known datum may be claimed only over a known source datum.
  return !(sample.sourceVerticalDatum == TerrainVerticalDatum::Unknown &&
           sample.verticalDatum != TerrainVerticalDatum::Unknown);
}

}  // namespace velto::map_server
