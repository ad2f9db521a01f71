#pragma once

// Reading GLO-30 cells: one open GeoTIFF per cell with a bounded first-in-first-out cache of
// decoded tiles or strips, checked against the cell grid before use, and the per-call set of the
// cells a tile or grid reads. Decoded memory is bounded per raster (32 MiB) and per process
// (128 MiB cached, 128 MiB in decodes in flight). A raster set belongs to one thread; the budgets
// are shared.

#include <velto/map_server/copernicus_terrain_provider.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct tiff;

namespace velto::map_server {

namespace internal {

struct CopernicusMemoryBudget {
  explicit CopernicusMemoryBudget(std::int64_t limit) : limitBytes(limit) {}
  const std::int64_t limitBytes;
  std::mutex mutex;
  std::int64_t usedBytes = 0;
  // The largest usedBytes ever reached, for the budgets' instrumented tests.
  std::int64_t peakBytes = 0;

  bool tryReserve(std::int64_t bytes);
  void release(std::int64_t bytes);
  std::int64_t used();
};

CopernicusMemoryBudget& sharedCopernicusDecodedBlockBudget();
CopernicusMemoryBudget& sharedCopernicusTemporaryDecodeBudget();

inline constexpr std::int64_t kCopernicusBlockCacheBytes = 33554432;
inline constexpr std::int64_t kCopernicusMaxBlockBytes = 33554432;

class CopernicusTemporaryDecodeReservation {
public:
  CopernicusTemporaryDecodeReservation(CopernicusMemoryBudget& budget, std::int64_t bytes)
      : budget_(budget), bytes_(bytes) {}
  ~CopernicusTemporaryDecodeReservation() {
    if (bytes_ >= 1) {
      budget_.release(bytes_);
    }
  }
  CopernicusTemporaryDecodeReservation(const CopernicusTemporaryDecodeReservation&) = delete;
  CopernicusTemporaryDecodeReservation& operator=(const CopernicusTemporaryDecodeReservation&) = delete;

private:
  CopernicusMemoryBudget& budget_;
  std::int64_t bytes_;
};

class CopernicusDecodedBlockCache {
public:
  CopernicusDecodedBlockCache(std::int64_t maxCostBytes, CopernicusMemoryBudget& budget)
      : maxCostBytes_(maxCostBytes), budget_(budget) {}
  ~CopernicusDecodedBlockCache();
  CopernicusDecodedBlockCache(const CopernicusDecodedBlockCache&) = delete;
  CopernicusDecodedBlockCache& operator=(const CopernicusDecodedBlockCache&) = delete;

  // Takes the bytes when they fit after evicting the oldest blocks and the shared budget has room.
  bool insert(std::uint32_t index, std::vector<char>&& bytes);
  // Does not refresh the block's place in the eviction order.
  const std::vector<char>* find(std::uint32_t index) const;
  std::int64_t costBytes() const { return costBytes_; }
  void clear();

private:
  const std::int64_t maxCostBytes_;
  CopernicusMemoryBudget& budget_;
  std::int64_t costBytes_ = 0;
  std::map<std::uint32_t, std::vector<char>> blocks_;
  std::deque<std::uint32_t> insertionOrder_;
};

// Blocks decoded by libtiff in this process so far, for the benchmark's decodes per block.
std::int64_t copernicusDecodedBlocksTotal();

// libtiff's error and warning handlers write to the log, at most a few lines a second.
void installCopernicusTiffLogHandlers();

}  // namespace internal

// Reads a double array tag (ModelPixelScale, ModelTiepoint) as libtiff stores it.
bool readCopernicusTiffArrayTag(tiff* handle, std::uint32_t tag, std::vector<double>& values);

class CopernicusRaster {
public:
  CopernicusRaster(const QString& path, const CopernicusSourceAddress& address);
  ~CopernicusRaster();
  CopernicusRaster(const CopernicusRaster&) = delete;
  CopernicusRaster& operator=(const CopernicusRaster&) = delete;

  // Opens and checks layout and georeferencing; the message names the path.
  bool open(QString* error);
  bool validateGeoreferencing(QString* error) const;

  const std::vector<char>* tileBlock(std::uint32_t index, std::vector<char>& scratch, QString* error);
  const std::vector<char>* stripBlock(std::uint32_t index, std::vector<char>& scratch, QString* error);
  // The block for the pixel (column, row), tiles or strips alike, and the pixel's byte offset.
  const std::vector<char>* blockForPixel(std::uint32_t column, std::uint32_t row, std::vector<char>& scratch,
                                         std::int64_t& byteOffset, QString* error);
  // No value for no-data and heights outside (-10000, 100000); an error only when the block is short.
  std::optional<float> floatAt(const std::vector<char>& block, std::int64_t byteOffset, QString* error) const;

  QString path() const { return path_; }
  CopernicusSourceAddress address() const { return address_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  bool tiled() const { return tiled_; }
  std::uint32_t tileWidth() const { return tileWidth_; }
  std::uint32_t tileLength() const { return tileLength_; }
  std::uint32_t rowsPerStrip() const { return rowsPerStrip_; }
  // Blocks decoded by libtiff so far, for the benchmark's decodes per block.
  std::int64_t decodeCount() const { return decodeCount_; }

private:
  const std::vector<char>* block(bool tile, std::uint32_t index, std::vector<char>& scratch, QString* error);

  QString path_;
  CopernicusSourceAddress address_;
  tiff* tiff_ = nullptr;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t tileWidth_ = 0;
  std::uint32_t tileLength_ = 0;
  std::uint32_t rowsPerStrip_ = 0;
  bool tiled_ = false;
  std::int64_t decodeCount_ = 0;
  internal::CopernicusDecodedBlockCache blockCache_;
};

class CopernicusRasterSet {
public:
  // Without a provider the set reads only the files on disk and never downloads.
  CopernicusRasterSet(const QString& providerCacheDirectory, bool allowRemote,
                      CopernicusTerrainProvider* provider = nullptr);
  ~CopernicusRasterSet();
  CopernicusRasterSet(const CopernicusRasterSet&) = delete;
  CopernicusRasterSet& operator=(const CopernicusRasterSet&) = delete;

  CopernicusRaster* raster(const CopernicusSourceAddress& address);
  // The height of pixel (column, row) counted from the north-west pixel of `cell` as if its raster
  // were width x height; indexes past the last column or row read the neighbouring cells.
  std::optional<float> sourceGridValue(const CopernicusSourceAddress& cell, std::uint32_t width,
                                       std::uint32_t height, std::int64_t column, std::int64_t row);
  // The bilinear height at a point; NaN where a weighted corner has no value.
  float bilinearSample(double latitude, double longitude);

  bool hasError() const { return errorStatus_.has_value(); }
  std::optional<TerrainProviderFetchStatus> errorStatus() const { return errorStatus_; }
  QString errorMessage() const { return errorMessage_; }
  void setError(TerrainProviderFetchStatus status, const QString& message);
  bool downloadedAny() const { return downloadedAny_; }
  std::vector<char>& scratch() { return scratch_; }
  std::int64_t decodeCount() const;
  std::int64_t blockCount() const;

private:
  CopernicusRaster* findRaster(const CopernicusSourceAddress& address);

  QString root_;
  bool allowRemote_;
  CopernicusSourceAddress lastAddress_;
  CopernicusRaster* lastRaster_ = nullptr;
  CopernicusTerrainProvider* provider_;
  std::uint64_t generation_;
  bool downloadedAny_ = false;
  QHash<QString, CopernicusRaster*> openRasters_;
  std::vector<std::unique_ptr<CopernicusRaster>> ownedRasters_;
  QSet<QString> missingSources_;
  std::optional<TerrainProviderFetchStatus> errorStatus_;
  QString errorMessage_;
  std::vector<char> scratch_;
};

}  // namespace velto::map_server
