#pragma once

// zstd compression of encoded normalized terrain tiles as they travel between map servers, with
// limits derived from the largest possible tile: the decoder never allocates more output than
// one tile can hold, whatever a frame claims. Pure and thread-safe.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace velto::map_server {

// zstd's worst case for the largest encoded tile.
std::int64_t maximumCompressedTerrainTileBytes();
// No value for an empty or oversized input, or when zstd cannot shrink it (then it travels plain).
std::optional<QByteArray> compressTerrainTileForTransfer(const QByteArray& tileBytes);
// Exactly one frame with a recorded content size of 1..8642 bytes; error is left untouched on
// success. The result is still to be decoded as a tile.
std::optional<QByteArray> decompressTerrainTileFromTransfer(const QByteArray& bytes,
                                                            QString* error = nullptr);

}  // namespace velto::map_server
