/*
 * Packs an encoded terrain tile into one zstd frame for transfer and unpacks it on arrival. Both
 * directions take their limits from kTerrainTileMaxEncodedBytes, and the receiver checks the
 * declared size and frame length before it allocates or decompresses. The contents are treated as
 * plain bytes, so tile validation is left to the decoder.
 */
#include <velto/map_server/terrain_transfer.h>

#include <velto/map_server/terrain_tile.h>

#include <zstd.h>

#include <limits>

namespace velto::map_server {

namespace {

std::optional<QByteArray> terrainTransferFail(QString* error, const char* message) {
  if (error != nullptr) {
    *error = QString::fromLatin1(message);
  }
  return std::nullopt;
}

}  // namespace

// Incompressible input can grow slightly, so the limit is the worst-case output for the largest
// tile, not the tile size itself.
std::int64_t maximumCompressedTerrainTileBytes() {
  return std::int64_t(ZSTD_compressBound(std::size_t(kTerrainTileMaxEncodedBytes)));
}

std::optional<QByteArray> compressTerrainTileForTransfer(const QByteArray& tileBytes) {
  if (tileBytes.isEmpty() || tileBytes.size() > kTerrainTileMaxEncodedBytes) {
    return std::nullopt;
  }
  const std::size_t bound = ZSTD_compressBound(std::size_t(tileBytes.size()));
  if (bound > std::size_t(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  QByteArray out(qsizetype(bound), Qt::Uninitialized);
  const std::size_t written =
      ZSTD_compress(out.data(), bound, tileBytes.constData(), std::size_t(tileBytes.size()), 3);
  // Output that is not smaller counts as no result, the same answer as an error.
  if (ZSTD_isError(written) != 0 || written >= std::size_t(tileBytes.size())) {
    return std::nullopt;
  }
  out.truncate(qsizetype(written));
  return out;
}

std::optional<QByteArray> decompressTerrainTileFromTransfer(const QByteArray& bytes, QString* error) {
  if (bytes.isEmpty() || bytes.size() > maximumCompressedTerrainTileBytes()) {
    return terrainTransferFail(error, "Compressed terrain exceeds transfer size limit");
  }
  const void* src = bytes.constData();
  const auto srcSize = std::size_t(bytes.size());
  const unsigned long long contentSize = ZSTD_getFrameContentSize(src, srcSize);
  // Frames that do not declare their size are refused too, because the output buffer is allocated
  // from it.
  if (contentSize == ZSTD_CONTENTSIZE_UNKNOWN || contentSize == ZSTD_CONTENTSIZE_ERROR || contentSize < 1 ||
      contentSize > unsigned(kTerrainTileMaxEncodedBytes)) {
    return terrainTransferFail(error, "Invalid or oversized terrain zstd frame");
  }
  // The first frame must span the whole input; ZSTD_decompress would otherwise also process
  // further frames appended to it.
  const std::size_t frameSize = ZSTD_findFrameCompressedSize(src, srcSize);
  if (ZSTD_isError(frameSize) != 0 || frameSize != srcSize) {
    return terrainTransferFail(error, "Terrain zstd transfer is truncated or has trailing bytes");
  }
  QByteArray out(qsizetype(contentSize), Qt::Uninitialized);
  const std::size_t produced = ZSTD_decompress(out.data(), std::size_t(contentSize), src, srcSize);
  if (ZSTD_isError(produced) != 0 || produced != contentSize) {
    return terrainTransferFail(error, "Terrain zstd decompression failed");
  }
  return out;
}

}  // namespace velto::map_server
