#pragma once

// Normalized terrain tiles: one 65 x 65 grid of float elevations per Web Mercator XYZ address,
// and their binary form ("VELTRN", little-endian, 16-bit linear quantization with a CRC-32 over
// the payload), which the cache stores, upstream map servers exchange and the map client reads.
// Pure and thread-safe; every failure is an empty result with one message.

#include <velto/map_server/terrain_elevation.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <optional>

namespace velto::map_server {

struct TerrainTileAddress {
  std::int32_t z = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;  // row 0 is the northernmost

  friend bool operator==(const TerrainTileAddress&, const TerrainTileAddress&) = default;
};

struct TerrainTile {
  TerrainTileAddress address;
  QString dataset;
  double nominalResolutionM = 0.0;
  TerrainVerticalDatum verticalDatum = TerrainVerticalDatum::Unknown;
  // Row by row from the north-west corner; sample (r, c) lies at (c/64, r/64) of the tile, so the
  // outer rows and columns are shared with the neighbours. NaN means no data.
  QVector<float> elevations;
};

inline constexpr int kTerrainTileGridSize = 65;
inline constexpr int kTerrainTileSampleCount = 4225;
inline constexpr int kTerrainTilePayloadBytes = 8450;
inline constexpr int kTerrainTileFixedHeaderBytes = 64;
inline constexpr int kTerrainTileFormatVersion = 1;
inline constexpr int kTerrainTileCacheLayoutRevision = 2;
inline constexpr int kTerrainDatasetIdMaxBytes = 128;
inline constexpr int kTerrainTileMaxEncodedBytes =
    kTerrainTileFixedHeaderBytes + kTerrainDatasetIdMaxBytes + kTerrainTilePayloadBytes;
inline constexpr std::array<char, 8> TerrainTileMagic = {'V', 'E', 'L', 'T', 'R', 'N', '\0', '\0'};

// Heights no place on Earth has: a tile holding one comes from damaged source data.
inline constexpr double kTerrainLowestPossibleHeightM = -500.0;
inline constexpr double kTerrainHighestPossibleHeightM = 9000.0;

bool isValidTerrainTileAddress(const TerrainTileAddress& address);
// Empty when every sample is no-data or lies within the possible heights; otherwise why not.
QString terrainTileHeightProblem(const TerrainTile& tile);
// 1..128 bytes of a-z 0-9 . _ -, starting with a letter or a digit.
bool isValidTerrainDatasetId(const QString& dataset);
QString terrainTileFileExtension();
QString terrainTileMimeType();
// "v1/r2/<dataset>/<z>/<x>/<y>.velterrain"; null for an invalid id or address.
QString normalizedTerrainTileRelativePath(const QString& dataset, const TerrainTileAddress& address);

// The error texts, where given, are cleared first and hold one message after a failure.
bool isValidTerrainTile(const TerrainTile& tile, QString* error = nullptr);
QByteArray encodeTerrainTile(const TerrainTile& tile, QString* error = nullptr);
std::optional<TerrainTile> decodeTerrainTile(const QByteArray& bytes, QString* error = nullptr);

}  // namespace velto::map_server
