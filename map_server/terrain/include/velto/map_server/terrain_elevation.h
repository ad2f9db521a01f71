#pragma once

// Labels of every terrain elevation: the vertical datum the heights refer to, the kind of
// reference that datum is, where a value came from and the kind of elevation model. The numeric
// values are stored in every normalized terrain tile, so they never change. Pure and thread-safe.

#include <QString>

#include <cstdint>
#include <optional>

namespace velto::map_server {

enum class TerrainVerticalDatum : std::int32_t {
  Unknown = 0,
  Wgs84Ellipsoid = 1,
  Egm96 = 2,
  Egm2008 = 3,
  Local = 4
};

enum class TerrainVerticalReference : std::int32_t {
  Unknown = 0,
  Ellipsoidal = 1,
  Orthometric = 2,
  Local = 3
};

enum class TerrainDataOrigin : std::int32_t {
  Unknown = 0,
  Cache = 1,   // read from a local store
  Remote = 2,  // fetched over the network for this request
  OfflinePackage = 3,
  LocalDataset = 4
};

enum class TerrainSurfaceModel : std::int32_t { Unknown = 0, Dsm = 1, Dtm = 2 };

struct TerrainElevationSample {
  double elevationM = 0.0;
  QString dataset;
  double nominalResolutionM = 0.0;
  TerrainVerticalDatum verticalDatum = TerrainVerticalDatum::Unknown;
  TerrainVerticalDatum sourceVerticalDatum = TerrainVerticalDatum::Unknown;
  TerrainDataOrigin origin = TerrainDataOrigin::Unknown;
};

QString terrainVerticalDatumId(TerrainVerticalDatum datum);
QString terrainVerticalDatumDisplayName(TerrainVerticalDatum datum);
// Null for every datum without an authority code, "local" included.
QString terrainVerticalDatumAuthorityCode(TerrainVerticalDatum datum);
TerrainVerticalReference terrainVerticalReference(TerrainVerticalDatum datum);
QString terrainVerticalReferenceId(TerrainVerticalReference reference);
bool isValidTerrainVerticalDatum(TerrainVerticalDatum datum);
bool isExplicitTerrainVerticalDatum(TerrainVerticalDatum datum);
// Heights can be asked for in the ellipsoidal and the two geoid datums only.
bool isRequestableTerrainVerticalDatum(TerrainVerticalDatum datum);
// Trims and lower-cases first; "unknown" parses, any other unlisted text gives no value.
std::optional<TerrainVerticalDatum> terrainVerticalDatumFromId(const QString& text);
QString terrainDataOriginId(TerrainDataOrigin origin);
std::optional<TerrainDataOrigin> terrainDataOriginFromId(const QString& text);
QString terrainSurfaceModelId(TerrainSurfaceModel model);
// Exact comparison: no trimming, no case folding.
std::optional<TerrainSurfaceModel> terrainSurfaceModelFromId(const QString& text);
bool isValidTerrainElevationSample(const TerrainElevationSample& sample);

}  // namespace velto::map_server
