#pragma once

// Terrain tiles as the map server hands them over (65 x 65 quantised samples with a 64-byte
// header), their addresses, cache keys and request endpoints. Pure and re-entrant.

#include <velto/map/map_terrain_dataset.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace velto::map {

struct MapTerrainTileAddress {
  std::int32_t z = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;

  friend bool operator==(const MapTerrainTileAddress&, const MapTerrainTileAddress&) = default;
};

struct MapTerrainTile {
  static constexpr int kGridSize = 65;
  static constexpr int kSampleCount = kGridSize * kGridSize;

  MapTerrainTileAddress address;
  QString dataset;
  double nominalResolutionM = 0.0;
  MapTerrainVerticalDatum verticalDatum = MapTerrainVerticalDatum::Unknown;
  double minimumElevationM = 0.0;
  double maximumElevationM = 0.0;
  QVector<float> elevations;  // row by row from the north-west corner; NaN = no data
};

// 1..128 characters of a-z, 0-9, '-', '.', '_', starting with a letter or a digit.
bool isValidMapTerrainDatasetId(const QString& dataset);
bool isValidMapTerrainTileAddress(const MapTerrainTileAddress& address);
// "terrain/v1/<dataset>/<z>/<x>/<y>"; empty for an invalid id or address.
QString mapTerrainTileKey(const QString& dataset, const MapTerrainTileAddress& address);
// "/<key>.velterrain"; empty when the key is.
QString mapTerrainTileEndpoint(const QString& dataset, const MapTerrainTileAddress& address);

// Clears a given error first, so it is empty after a success.
std::optional<MapTerrainTile> decodeMapTerrainTile(const QByteArray& bytes, QString* error = nullptr);

}  // namespace velto::map
