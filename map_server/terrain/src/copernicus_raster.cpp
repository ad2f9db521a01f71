/*
 * Serves elevation samples from one-degree GeoTIFF cells, decoding blocks on demand through
 * libtiff. CopernicusRasterSet turns a cell address into an open raster: it checks known gaps,
 * then rasters already open, then asks the provider for the file or looks in the local cache.
 * CopernicusRaster refuses a file whose layout or position does not fit its cell, so open() must
 * succeed before pixels are read. A pixel read takes its tile or strip from the raster's block
 * cache, or decodes it, and picks out four bytes. Block caches share one memory budget and
 * decoding uses another. Gaps give empty results, while failures record an error.
 */
#include <velto/map_server/copernicus_raster.h>

#include <velto/map_server/copernicus_download.h>

#include <QFile>
#include <QLoggingCategory>

#include <tiffio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace velto::map_server {

Q_LOGGING_CATEGORY(lcCopernicusTiff, "velto.map_server.copernicus.tiff")

namespace internal {

// Grants the whole amount or nothing, and never waits. The check and the addition happen under one
// lock, so two threads cannot both take the last free bytes.
bool CopernicusMemoryBudget::tryReserve(std::int64_t bytes) {
  const std::lock_guard lock(mutex);
  // Subtracting from the limit avoids the overflow that usedBytes + bytes could run into. With a
  // limit of 100 and 70 used, a request for 30 passes and one for 31 is refused.
  if (limitBytes - usedBytes < bytes) {
    return false;
  }
  usedBytes += bytes;
  peakBytes = std::max(peakBytes, usedBytes);
  return true;
}

// Nothing here checks the amount, so callers must give back exactly what tryReserve granted them,
// once.
void CopernicusMemoryBudget::release(std::int64_t bytes) {
  const std::lock_guard lock(mutex);
  usedBytes -= bytes;
}

std::int64_t CopernicusMemoryBudget::used() {
  const std::lock_guard lock(mutex);
  return usedBytes;
}

// One budget for the whole process, created on first use. Rasters pass it to their block caches,
// so the total of cached blocks stays within 128 MiB however many rasters are open.
CopernicusMemoryBudget& sharedCopernicusDecodedBlockBudget() {
  static CopernicusMemoryBudget budget(134217728);
  return budget;
}

// Kept apart from the cached-block budget, so that full caches cannot use up the memory that
// decoding the next block needs.
CopernicusMemoryBudget& sharedCopernicusTemporaryDecodeBudget() {
  static CopernicusMemoryBudget budget(134217728);
  return budget;
}

CopernicusDecodedBlockCache::~CopernicusDecodedBlockCache() {
  clear();
}

// Hands the cached bytes back to the shared budget and empties the bookkeeping. Zeroing costBytes_
// makes a second call harmless, which matters because the raster's destructor calls this before
// the cache's own destructor does.
void CopernicusDecodedBlockCache::clear() {
  if (costBytes_ > 0) {
    budget_.release(costBytes_);
  }
  costBytes_ = 0;
  blocks_.clear();
  insertionOrder_.clear();
}

// Takes ownership of the bytes only when it returns true. Every refusal comes before the move, so
// after false the caller still holds its buffer intact; CopernicusRaster::block relies on this to
// fall back to its scratch buffer.
bool CopernicusDecodedBlockCache::insert(std::uint32_t index, std::vector<char>&& bytes) {
  const auto cost = static_cast<std::int64_t>(bytes.size());
  // Empty blocks, blocks larger than the whole cache and indexes already present are refused. The
  // size test also ensures that the eviction loop below can make enough room.
  if (cost == 0 || cost > maxCostBytes_ || blocks_.count(index) != 0) {
    return false;
  }
  // Evicts in insertion order until the new block fits; find() does not refresh an entry's
  // position. With a cap of 100 and blocks of 40, 40 and 20, inserting 30 drops the first 40 and
  // ends at 90.
  while (costBytes_ + cost > maxCostBytes_) {
    if (insertionOrder_.empty()) {
      return false;
    }
    // insertionOrder_ and blocks_ hold the same indexes, so this lookup finds an entry. Code that
    // changes one must change the other.
    const auto oldest = blocks_.find(insertionOrder_.front());
    insertionOrder_.pop_front();
    // The size has to be read before the erase, which invalidates the iterator.
    const auto size = static_cast<std::int64_t>(oldest->second.size());
    blocks_.erase(oldest);
    costBytes_ -= size;
    budget_.release(size);
  }
  // The shared budget can refuse even when this cache has room, because other rasters draw on it
  // too. Blocks evicted above stay evicted in that case.
  if (!budget_.tryReserve(cost)) {
    return false;
  }
  blocks_.emplace(index, std::move(bytes));
  insertionOrder_.push_back(index);
  costBytes_ += cost;
  return true;
}

// The pointer refers to the cache's own storage, so a later insert that evicts this block, or
// clear(), leaves it dangling.
const std::vector<char>* CopernicusDecodedBlockCache::find(std::uint32_t index) const {
  const auto it = blocks_.find(index);
  return it == blocks_.end() ? nullptr : &it->second;
}

namespace {

std::atomic<std::int64_t> copernicusDecodedBlocks{0};

}  // namespace

// Counts decode attempts over all rasters since the process started, including those that fail,
// because block() adds to the counter before it calls libtiff.
std::int64_t copernicusDecodedBlocksTotal() {
  return copernicusDecodedBlocks.load();
}

namespace {

// A corrupt file can make libtiff report on every block; a few lines a second are enough.
void copernicusTiffLogRateLimited(bool error, const char* module, const char* format, va_list args) {
  // Errors and warnings share this window and its count, so a burst of warnings can also use up
  // the lines left for errors in that second.
  static std::atomic<std::int64_t> windowStart{0};
  static std::atomic<int> linesInWindow{0};
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  // The first message in a new clock second swaps in that second and resets the count. The steady
  // clock keeps changes of the system time from disturbing the window.
  if (windowStart.exchange(now) != now) {
    linesInWindow = 0;
  }
  // Lines one to five of a second are logged and the sixth onwards are dropped before any
  // formatting is done.
  if (++linesInWindow > 5) {
    return;
  }
  // Longer messages are cut to 511 characters plus the terminator by vsnprintf.
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  const QString line =
      QStringLiteral("%1: %2").arg(QString::fromUtf8(module ? module : "libtiff"), QString::fromUtf8(text));
  if (error) {
    qCWarning(lcCopernicusTiff).noquote() << line;
  } else {
    qCDebug(lcCopernicusTiff).noquote() << line;
  }
}

void copernicusTiffErrorHandler(const char* module, const char* format, va_list args) {
  copernicusTiffLogRateLimited(true, module, format, args);
}

void copernicusTiffWarningHandler(const char* module, const char* format, va_list args) {
  copernicusTiffLogRateLimited(false, module, format, args);
}

}  // namespace

// libtiff keeps its handlers per process, so this affects every user of the library in the
// process. The static initialiser runs once, even when several threads open rasters at the same
// time.
void installCopernicusTiffLogHandlers() {
  static const bool installed = [] {
    TIFFSetErrorHandler(copernicusTiffErrorHandler);
    TIFFSetWarningHandler(copernicusTiffWarningHandler);
    return true;
  }();
  (void)installed;
}

}  // namespace internal

// Copies an array of doubles out of a tag. On false the vector is left empty, so values from an
// earlier call cannot be mistaken for this tag's.
bool readCopernicusTiffArrayTag(tiff* handle, std::uint32_t tag, std::vector<double>& values) {
  values.clear();
  const TIFFField* field = TIFFFindField(handle, tag, TIFF_ANY);
  // TIFFGetField is variadic and writes through whatever pointers it is given. The type and the
  // pass-count flag must therefore be known first, or it would write results of another shape into
  // these variables.
  if (field == nullptr || TIFFFieldDataType(field) != TIFF_DOUBLE || !TIFFFieldPassCount(field)) {
    return false;
  }
  const double* data = nullptr;
  std::uint32_t count = 0;
  int ok = 0;
  // The width of the count depends on how the field is registered: 32 bits for TIFF_VARIABLE2, 16
  // bits otherwise. The pointer passed has to match, hence the separate shortCount.
  if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
    ok = TIFFGetField(handle, tag, &count, &data);
  } else {
    std::uint16_t shortCount = 0;
    ok = TIFFGetField(handle, tag, &shortCount, &data);
    count = shortCount;
  }
  if (ok != 1 || data == nullptr) {
    return false;
  }
  // The array belongs to libtiff and lives no longer than the open handle, so the values are
  // copied.
  values.assign(data, data + count);
  return true;
}

namespace {

// The GeoKeyDirectory as 16-bit values; empty when the file has none that reads.
std::vector<std::uint16_t> copernicusGeoKeyDirectory(tiff* handle) {
  // Follows the same checks as readCopernicusTiffArrayTag, for 16-bit values. A failure gives an
  // empty directory instead of an error, and the caller then keeps its default raster type.
  const TIFFField* field = TIFFFindField(handle, 34735, TIFF_ANY);
  if (field == nullptr || TIFFFieldDataType(field) != TIFF_SHORT || !TIFFFieldPassCount(field)) {
    return {};
  }
  const std::uint16_t* data = nullptr;
  std::uint32_t count = 0;
  int ok = 0;
  if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
    ok = TIFFGetField(handle, 34735, &count, &data);
  } else {
    std::uint16_t shortCount = 0;
    ok = TIFFGetField(handle, 34735, &shortCount, &data);
    count = shortCount;
  }
  if (ok != 1 || data == nullptr) {
    return {};
  }
  // With two pointers the braces pick the vector's range constructor, so this copies the elements
  // out of libtiff's memory.
  return {data, data + count};
}

}  // namespace

// Only stores its arguments and sets up the cache; no file is touched until open().
CopernicusRaster::CopernicusRaster(const QString& path, const CopernicusSourceAddress& address)
    : path_(path),
      address_(address),
      blockCache_(internal::kCopernicusBlockCacheBytes, internal::sharedCopernicusDecodedBlockBudget()) {}

CopernicusRaster::~CopernicusRaster() {
  blockCache_.clear();
  // Null when TIFFOpen failed or open() was never called. A handle whose later checks failed is
  // still held, and is closed here.
  if (tiff_ != nullptr) {
    TIFFClose(tiff_);
  }
}

// error must not be null, since each failure writes through it. A raster that returned false must
// not be used for reading, as its geometry may be only partly filled in.
bool CopernicusRaster::open(QString* error) {
  // Installed before TIFFOpen so that complaints about the file header already go through the
  // rate-limited log.
  internal::installCopernicusTiffLogHandlers();
  tiff_ = TIFFOpen(QFile::encodeName(path_).constData(), "r");
  if (tiff_ == nullptr) {
    *error = QStringLiteral("Failed to open Copernicus GeoTIFF: %1").arg(path_);
    return false;
  }
  std::uint16_t bits = 0;
  std::uint16_t samples = 0;
  std::uint16_t format = 0;
  std::uint16_t planar = 0;
  // Width and height must be present in the file. The other four fall back to the TIFF defaults
  // when absent, and the layout test below then judges those defaults like stored values.
  if (TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width_) != 1 ||
      TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height_) != 1 ||
      TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits) != 1 ||
      TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples) != 1 ||
      TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &format) != 1 ||
      TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar) != 1) {
    *error = QStringLiteral("Copernicus GeoTIFF is missing required raster metadata: %1").arg(path_);
    return false;
  }
  // One 32-bit float per pixel is what the factor of four in blockForPixel and the four-byte copy
  // in floatAt depend on. Other layouts would be read as meaningless heights.
  if (width_ == 0 || height_ == 0 || bits != 32 || samples != 1 || format != SAMPLEFORMAT_IEEEFP ||
      planar != PLANARCONFIG_CONTIG) {
    *error = QStringLiteral(
                 "Unsupported Copernicus GeoTIFF layout in %1 (width=%2 height=%3 bits=%4 "
                 "samples=%5 format=%6 planar=%7)")
                 .arg(path_)
                 .arg(width_)
                 .arg(height_)
                 .arg(bits)
                 .arg(samples)
                 .arg(format)
                 .arg(planar);
    return false;
  }
  // Either the tile sizes or the rows per strip are filled in, never both. Zero is refused because
  // blockForPixel takes remainders by these values.
  tiled_ = TIFFIsTiled(tiff_) != 0;
  if (tiled_) {
    if (TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tileWidth_) != 1 ||
        TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tileLength_) != 1 || tileWidth_ == 0 || tileLength_ == 0) {
      *error = QStringLiteral("Copernicus tiled GeoTIFF has invalid tile geometry: %1").arg(path_);
      return false;
    }
  } else if (TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip_) != 1 || rowsPerStrip_ == 0) {
    *error = QStringLiteral("Copernicus stripped GeoTIFF has invalid strip geometry: %1").arg(path_);
    return false;
  }
  // Comes last because the checks need width_ and height_.
  return validateGeoreferencing(error);
}

// Confirms that the raster covers exactly the degree cell it was opened for, with its first pixel
// centre on the cell's north-west corner. Sampling works out pixel positions from the address
// alone, so a shifted file would give heights for the wrong place.
bool CopernicusRaster::validateGeoreferencing(QString* error) const {
  std::vector<double> scale;
  std::vector<double> tiePoint;
  if (!readCopernicusTiffArrayTag(tiff_, 33550, scale) ||
      !readCopernicusTiffArrayTag(tiff_, 33922, tiePoint) || scale.size() < 2 || tiePoint.size() < 6) {
    *error = QStringLiteral("Copernicus GeoTIFF has incomplete georeferencing tags: %1").arg(path_);
    return false;
  }
  // This value stands when the directory is absent or has no matching entry.
  int rasterType = 1;
  const auto directory = copernicusGeoKeyDirectory(tiff_);
  // The directory starts with a header of four values, the last of which is the number of keys.
  if (directory.size() > 3) {
    const std::size_t keyCount = directory[3];
    // Entries of four values follow the header, so key 0 occupies indexes 4 to 7. The second
    // condition needs index 7 to exist before key 0 is read, which holds even if the header
    // promises more keys than the array contains.
    for (std::size_t key = 0; key < keyCount && 4 * (key + 1) + 3 < directory.size(); ++key) {
      const std::size_t at = 4 * (key + 1);
      // A zero in the second place means that the entry carries its value itself, in its fourth
      // place.
      if (directory[at] == 1025 && directory[at + 1] == 0) {
        rasterType = directory[at + 3];
        break;
      }
    }
  }
  // With raster type 1 the tie point refers to a pixel's corner, so the centre lies half a pixel
  // further in. With type 2 it already refers to the centre.
  const double offset = rasterType == 1 ? 0.5 : 0.0;
  const double sx = scale[0];
  const double sy = scale[1];
  // For a cell at longitude 8 and 3600 columns, a type 1 file ties pixel 0 to 8 - 0.5/3600. Adding
  // half a pixel gives 8, the expected centre.
  const double centreLongitude = (offset - tiePoint[0]) * sx + tiePoint[3];
  // Rows run southwards while latitude grows northwards, hence the subtraction.
  const double centreLatitude = tiePoint[4] - (offset - tiePoint[1]) * sy;
  const double expectedLongitude = address_.longitude;
  const double expectedLatitude = address_.latitude + 1.0;
  // Pixel size times pixel count must be one degree within 1e-6. As the raster spans one degree, a
  // difference in degrees times the width is a difference in pixels, so the first centre may be
  // off by at most a hundredth of a pixel.
  const bool valid = (rasterType == 1 || rasterType == 2) && std::isfinite(sx) && std::isfinite(sy) &&
                     sx > 0 && sy > 0 && std::isfinite(centreLongitude) && std::isfinite(centreLatitude) &&
                     std::abs(sx * width_ - 1.0) <= 1e-6 && std::abs(sy * height_ - 1.0) <= 1e-6 &&
                     std::abs(centreLongitude - expectedLongitude) * width_ <= 0.01 &&
                     std::abs(centreLatitude - expectedLatitude) * height_ <= 0.01;
  if (!valid) {
    *error = QStringLiteral(
                 "Copernicus GeoTIFF georeferencing does not match the GLO-30 cell grid (raster "
                 "type %1, first pixel centre %2,%3, expected %4,%5, pixel size %6 x %7 deg): %8")
                 .arg(rasterType)
                 .arg(centreLongitude, 0, 'g', 12)
                 .arg(centreLatitude, 0, 'g', 12)
                 .arg(expectedLongitude)
                 .arg(expectedLatitude)
                 .arg(sx, 0, 'g', 12)
                 .arg(sy, 0, 'g', 12)
                 .arg(path_);
    return false;
  }
  return true;
}

// Returns the decoded block, or null with error set. The result points into the cache or to
// scratch, so a caller must finish with it before asking for another block, which may evict the
// one or overwrite the other.
const std::vector<char>* CopernicusRaster::block(bool tile, std::uint32_t index, std::vector<char>& scratch,
                                                 QString* error) {
  if (const auto* cached = blockCache_.find(index)) {
    return cached;
  }
  const std::int64_t size = tile ? TIFFTileSize64(tiff_) : TIFFStripSize64(tiff_);
  // Checked while still 64 bits wide and before any allocation, because the size comes from the
  // file's own tags.
  if (size < 1 || size > internal::kCopernicusMaxBlockBytes) {
    *error = (tile ? QStringLiteral("Copernicus GeoTIFF tile buffer size is invalid: %1")
                   : QStringLiteral("Copernicus GeoTIFF strip buffer size is invalid: %1"))
                 .arg(path_);
    return nullptr;
  }
  auto& temporary = internal::sharedCopernicusTemporaryDecodeBudget();
  // Memory is reserved before the buffer is allocated, so a refused decode allocates nothing.
  if (!temporary.tryReserve(size)) {
    *error = QStringLiteral("Copernicus temporary TIFF decode memory budget exhausted: %1").arg(path_);
    return nullptr;
  }
  const internal::CopernicusTemporaryDecodeReservation reservation(temporary, size);
  std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
  ++decodeCount_;
  internal::copernicusDecodedBlocks.fetch_add(1, std::memory_order_relaxed);
  const tmsize_t read = tile ? TIFFReadEncodedTile(tiff_, index, buffer.data(), size)
                             : TIFFReadEncodedStrip(tiff_, index, buffer.data(), size);
  // Only a negative result is a failure. The last strip of an image may decode to fewer bytes than
  // a full one; the rest of the buffer then keeps the zeros it was created with.
  if (read < 0) {
    *error = (tile ? QStringLiteral("Failed to decode Copernicus GeoTIFF tile block: %1")
                   : QStringLiteral("Failed to decode Copernicus GeoTIFF strip: %1"))
                 .arg(path_);
    return nullptr;
  }
  if (blockCache_.insert(index, std::move(buffer))) {
    return blockCache_.find(index);
  }
  // The cache refused the block and left the buffer alone, so it moves to the caller's scratch.
  // The pixel can still be read, but the next request for this index decodes again.
  scratch = std::move(buffer);
  return &scratch;
}

const std::vector<char>* CopernicusRaster::tileBlock(std::uint32_t index, std::vector<char>& scratch,
                                                     QString* error) {
  return block(true, index, scratch, error);
}

const std::vector<char>* CopernicusRaster::stripBlock(std::uint32_t index, std::vector<char>& scratch,
                                                      QString* error) {
  return block(false, index, scratch, error);
}

// Finds the block holding a pixel and the byte offset of that pixel within it. column and row must
// lie inside the raster; they are not checked here.
const std::vector<char>* CopernicusRaster::blockForPixel(std::uint32_t column, std::uint32_t row,
                                                         std::vector<char>& scratch, std::int64_t& byteOffset,
                                                         QString* error) {
  if (tiled_) {
    // In tiles of 1024 by 1024, column 1500 of row 2 is column 476 of its tile, at byte 4 * (1024
    // * 2 + 476) = 10096. The cast keeps the product in 64 bits.
    byteOffset = 4 * (static_cast<std::int64_t>(tileWidth_) * (row % tileLength_) + column % tileWidth_);
    return tileBlock(TIFFComputeTile(tiff_, column - column % tileWidth_, row - row % tileLength_, 0, 0),
                     scratch, error);
  }
  // A strip spans the full width, so only the row is reduced to its place within the strip.
  byteOffset = 4 * (static_cast<std::int64_t>(row % rowsPerStrip_) * width_ + column);
  return stripBlock(TIFFComputeStrip(tiff_, row, 0), scratch, error);
}

// An empty result has two meanings. With error set the block was too short, while with error
// untouched the pixel holds no usable height; sourceGridValue tells them apart by the error text.
std::optional<float> CopernicusRaster::floatAt(const std::vector<char>& block, std::int64_t byteOffset,
                                               QString* error) const {
  if (byteOffset < 0 || byteOffset + 4 > static_cast<std::int64_t>(block.size())) {
    *error = QStringLiteral("Copernicus GeoTIFF decoded block is shorter than expected: %1").arg(path_);
    return std::nullopt;
  }
  float value = 0.0F;
  // The offset points into a plain char buffer, so the bytes are copied instead of being read
  // through a float pointer.
  std::memcpy(&value, block.data() + byteOffset, sizeof value);
  // Both limits are exclusive. NaN, infinities and values outside the range count as missing data,
  // not as a read failure.
  if (!std::isfinite(value) || !(value > -10000.0F && value < 100000.0F)) {
    return std::nullopt;
  }
  return value;
}

// Without a provider the set reads only files already in the cache directory. The download
// generation is taken once here and passed with each later request, so all downloads of this set
// carry the same one.
CopernicusRasterSet::CopernicusRasterSet(const QString& providerCacheDirectory, bool allowRemote,
                                         CopernicusTerrainProvider* provider)
    : root_(providerCacheDirectory),
      allowRemote_(allowRemote),
      provider_(provider),
      generation_(provider != nullptr ? provider->currentDownloadGeneration() : 0) {}

CopernicusRasterSet::~CopernicusRasterSet() = default;

// The first error wins and is never cleared, so a later failure cannot hide the original cause.
// Samplers stop as soon as hasError() turns true.
void CopernicusRasterSet::setError(TerrainProviderFetchStatus status, const QString& message) {
  if (!errorStatus_) {
    errorStatus_ = status;
    errorMessage_ = message;
  }
}

std::int64_t CopernicusRasterSet::decodeCount() const {
  std::int64_t count = 0;
  for (const auto& raster : ownedRasters_) {
    count += raster->decodeCount();
  }
  return count;
}

std::int64_t CopernicusRasterSet::blockCount() const {
  std::int64_t count = 0;
  for (const auto& raster : ownedRasters_) {
    if (raster->tiled()) {
      // Rounds up so that partly filled tiles at the right and bottom edges count. With 3600
      // pixels and tiles of 1024, 4623 / 1024 gives 4 per axis, or 16 tiles.
      count += static_cast<std::int64_t>((raster->width() + raster->tileWidth() - 1) / raster->tileWidth()) *
               ((raster->height() + raster->tileLength() - 1) / raster->tileLength());
    } else {
      count += (raster->height() + raster->rowsPerStrip() - 1) /
               std::max<std::uint32_t>(raster->rowsPerStrip(), 1);
    }
  }
  return count;
}

// Null means either that the cell has no data or that opening it failed; callers check hasError()
// to tell which. The set keeps ownership, so the pointer must not outlive it.
CopernicusRaster* CopernicusRasterSet::raster(const CopernicusSourceAddress& address) {
  // Neighbouring samples read the same cell: skip the key, the markers' clock and the hash then.
  if (lastRaster_ != nullptr && lastAddress_ == address) {
    return lastRaster_;
  }
  CopernicusRaster* found = findRaster(address);
  // Only hits are remembered here. Missing cells go through findRaster again, where
  // missingSources_ answers quickly.
  if (found != nullptr) {
    lastAddress_ = address;
    lastRaster_ = found;
  }
  return found;
}

CopernicusRaster* CopernicusRasterSet::findRaster(const CopernicusSourceAddress& address) {
  const QString key = copernicusSourceAddressKey(address);
  if (missingSources_.contains(key)) {
    return nullptr;
  }
  // A gap the provider already knows of is copied into this set's own list, so the provider is not
  // asked again for it.
  if (provider_ != nullptr && provider_->isSourceConfirmedUnavailable(key)) {
    missingSources_.insert(key);
    return nullptr;
  }
  if (const auto it = openRasters_.constFind(key); it != openRasters_.constEnd()) {
    return it.value();
  }
  QString path = copernicusSourceTileCachePath(root_, address);
  if (provider_ != nullptr) {
    const auto outcome = provider_->downloadCell(root_, address, allowRemote_, generation_, {});
    switch (static_cast<CopernicusSourceDownloadStatus>(outcome.status)) {
      case CopernicusSourceDownloadStatus::Ready:
        // Stays true once any cell was downloaded, and later decides whether a result is reported
        // as remote or cached.
        downloadedAny_ = downloadedAny_ || outcome.downloaded;
        path = outcome.path;
        break;
      case CopernicusSourceDownloadStatus::NotAvailable:
        // The gap holds for the rest of this set. Only a confirmed one is passed on to the
        // provider, where other sets can see it; an unconfirmed one, for example, must not block
        // them.
        missingSources_.insert(key);
        if (outcome.confirmedUnavailable) {
          provider_->markSourceConfirmedUnavailable(key);
        }
        return nullptr;
      case CopernicusSourceDownloadStatus::TransferFailed:
        // Failures are recorded as errors and not as missing cells. Otherwise a broken transfer
        // would look like an area without data.
        setError(TerrainProviderFetchStatus::NetworkError, outcome.message);
        return nullptr;
      case CopernicusSourceDownloadStatus::StorageFailed:
        setError(TerrainProviderFetchStatus::SourceReadError, outcome.message);
        return nullptr;
      case CopernicusSourceDownloadStatus::Canceled:
        setError(TerrainProviderFetchStatus::Cancelled, outcome.message);
        return nullptr;
    }
  } else if (!copernicusSourceCellAvailableLocally(root_, address)) {
    missingSources_.insert(key);
    return nullptr;
  }
  auto raster = std::make_unique<CopernicusRaster>(path, address);
  QString error;
  // On failure the unique_ptr destroys the raster and closes its handle, and nothing is entered in
  // openRasters_.
  if (!raster->open(&error)) {
    setError(TerrainProviderFetchStatus::SourceReadError, error);
    return nullptr;
  }
  // The raw pointer is taken before the move empties the unique_ptr. It stays valid as
  // ownedRasters_ grows, because moving a unique_ptr does not move the raster itself.
  auto* opened = raster.get();
  ownedRasters_.push_back(std::move(raster));
  openRasters_.insert(key, opened);
  return opened;
}

namespace {

std::int64_t copernicusRoundHalfAway(double value) {
  return static_cast<std::int64_t>(std::round(value));
}

}  // namespace

std::optional<float> CopernicusRasterSet::sourceGridValue(const CopernicusSourceAddress& cell,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::int64_t column, std::int64_t row) {
  // Turns a position on the given cell's grid into degrees, then looks up whichever cell owns that
  // point. This lets a caller step past its own raster's edge: column 3600 of a 3600-wide cell is
  // one degree east of column 0.
  const double latitude = cell.latitude + 1.0 - static_cast<double>(row) / height;
  // A point on the antimeridian belongs to the easternmost cell, whose last column answers for it:
  // each cell answers for its own samples.
  const double longitude = cell.longitude + static_cast<double>(column) / width;
  const CopernicusSourceAddress target{copernicusCellRow(latitude), copernicusCellColumn(longitude)};
  const double targetLongitude = target.longitude;
  // Fetched through raster(), so crossing an edge may open or download the neighbouring cell.
  CopernicusRaster* source = raster(target);
  if (source == nullptr) {
    return std::nullopt;
  }
  const auto w = static_cast<std::int64_t>(source->width());
  const auto h = static_cast<std::int64_t>(source->height());
  // The neighbour may have another width, so the column is worked out anew: halfway across a
  // 3600-wide cell is column 1800 there, but 1200 in one 2400 wide. Rounding just short of the far
  // edge can give w, which the clamp brings back to w - 1.
  const std::int64_t c =
      std::clamp<std::int64_t>(copernicusRoundHalfAway(w * (longitude - targetLongitude)), 0, w - 1);
  const std::int64_t r =
      std::clamp<std::int64_t>(copernicusRoundHalfAway((target.latitude + 1.0 - latitude) * h), 0, h - 1);
  QString error;
  std::int64_t offset = 0;
  const auto* block = source->blockForPixel(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r),
                                            scratch_, offset, &error);
  std::optional<float> value;
  if (block != nullptr) {
    value = source->floatAt(*block, offset, &error);
  }
  // A missing height leaves error empty and is returned quietly; only a failed read is recorded on
  // the set.
  if (!value && !error.isEmpty()) {
    setError(TerrainProviderFetchStatus::SourceReadError, error);
  }
  return value;
}

// Blends the four pixel centres around a point. NaN stands for a gap as well as for a failure, so
// callers must check hasError() afterwards.
float CopernicusRasterSet::bilinearSample(double latitude, double longitude) {
  const CopernicusSourceAddress cell{copernicusCellRow(latitude), copernicusCellColumn(longitude)};
  CopernicusRaster* source = raster(cell);
  if (source == nullptr) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  const std::uint32_t w = source->width();
  const std::uint32_t h = source->height();
  // Centres sit on whole numbers because the first one lies on the cell's corner. A px of 10.25
  // therefore lies a quarter of the way from column 10 to column 11, without a half-pixel shift.
  const double px = (longitude - cell.longitude) * w;
  const double py = (cell.latitude + 1.0 - latitude) * h;
  const double x0 = std::max(0.0, std::floor(px));
  const double y0 = std::max(0.0, std::floor(py));
  const double fx = std::clamp(px - x0, 0.0, 1.0);
  const double fy = std::clamp(py - y0, 0.0, 1.0);
  const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  const int dx[4] = {0, 1, 0, 1};
  const int dy[4] = {0, 0, 1, 1};
  double sum = 0.0;
  for (int corner = 0; corner < 4; ++corner) {
    // Corners without weight are skipped, so a point exactly on a pixel centre does not need its
    // neighbours, which may be missing or in a cell not yet downloaded.
    if (!(weights[corner] > std::numeric_limits<double>::epsilon())) {
      continue;
    }
    const auto value = sourceGridValue(cell, w, h, static_cast<std::int64_t>(x0) + dx[corner],
                                       static_cast<std::int64_t>(y0) + dy[corner]);
    // One missing corner voids the whole sample; the remaining weights are not scaled up to make
    // up for it.
    if (!value) {
      return std::numeric_limits<float>::quiet_NaN();
    }
    sum += weights[corner] * static_cast<double>(*value);
  }
  if (!std::isfinite(sum)) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  return static_cast<float>(sum);
}

}  // namespace velto::map_server
