/*
 * Finds which one-degree Copernicus elevation cells a map tile or an analysis grid reads, fetches
 * them into a local cache and judges whether a cached cell can be used. A request passes from
 * address checks to a set of cells, and acquireCells() then walks that set. A cell counts as
 * cached only while the .sha256 record beside it matches its bytes. Two mutexes guard the shared
 * state: one the times until which missing cells are remembered, the other the running replies and
 * the generation number that a cancel raises.
 */
#include <velto/map_server/copernicus_terrain_provider.h>

#include <velto/map_server/copernicus_download.h>
#include <velto/map_server/owner_only_cache.h>

#include <QCryptographicHash>
#include <QSaveFile>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velto::map_server {

QString copernicusDatasetId() {
  return QStringLiteral("copernicus-glo30");
}

QString copernicusBaseUrl() {
  return QStringLiteral("https://copernicus-dem-30m.s3.amazonaws.com");
}

// A cell is named by its south-west corner, so the highest row is 89 and the highest column 179:
// the cell at 89 reaches up to the pole and the one at 179 ends at the antimeridian.
bool isValidCopernicusSourceAddress(const CopernicusSourceAddress& cell) {
  return cell.latitude >= -90 && cell.latitude <= 89 && cell.longitude >= -180 && cell.longitude <= 179;
}

// The text is the key of a CopernicusSourceSet and of unavailableUntil_ alike, so a change here
// must suit both. Row 47, column 8 gives "47:8".
QString copernicusSourceAddressKey(const CopernicusSourceAddress& cell) {
  return QStringLiteral("%1:%2").arg(cell.latitude).arg(cell.longitude);
}

QString copernicusSourceTileBaseName(const CopernicusSourceAddress& cell) {
  // The sign goes into the letter and the number is padded, to two digits for latitude and three
  // for longitude: row -5, column 7 becomes S05_00 and E007_00. Zero counts as N or E.
  const QString latitudePart = QStringLiteral("%1%2_00")
                                   .arg(cell.latitude >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
                                   .arg(std::abs(cell.latitude), 2, 10, QLatin1Char('0'));
  const QString longitudePart = QStringLiteral("%1%2_00")
                                    .arg(cell.longitude >= 0 ? QLatin1Char('E') : QLatin1Char('W'))
                                    .arg(std::abs(cell.longitude), 3, 10, QLatin1Char('0'));
  return QStringLiteral("Copernicus_DSM_COG_10_%1_%2_DEM").arg(latitudePart, longitudePart);
}

// With an empty root the path comes back relative and would resolve against the working directory.
// deleteSourceData() turns such a root away before it gets here.
QString copernicusSourceTileCachePath(const QString& root, const CopernicusSourceAddress& cell) {
  const QString relative = QStringLiteral("copernicus/glo30/%1.tif").arg(copernicusSourceTileBaseName(cell));
  if (root.isEmpty()) {
    return relative;
  }
  return root.endsWith(QLatin1Char('/')) ? root + relative : root + QLatin1Char('/') + relative;
}

// Hashes the whole file by way of copernicusSourceCellProblem(), so a successful check costs a
// full read of the cell.
bool copernicusSourceCellAvailableLocally(const QString& root, const CopernicusSourceAddress& cell) {
  return copernicusSourceCellProblem(copernicusSourceTileCachePath(root, cell)).isEmpty();
}

QString copernicusSourceRecordPath(const QString& cellPath) {
  return cellPath + QStringLiteral(".sha256");
}

namespace {

// First line of a record. copernicusSourceCellProblem() compares it exactly, so changing it makes
// the records already on disk count as damaged.
constexpr char kCopernicusRecordMagic[] = "VELTO-COPERNICUS-CELL-1";

// Hashes the file as a stream and returns lowercase hex. An unreadable file gives no value and
// leaves length untouched. Otherwise length is the position after the last byte hashed, so it
// tells what the digest covers even if the file's size changed meanwhile.
std::optional<QByteArray> copernicusFileDigest(const QString& path, qint64* length) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) {
    return std::nullopt;
  }
  *length = file.pos();
  return hash.result().toHex();
}

}  // namespace

// Has to run once the cell file is complete, because the record vouches for the bytes found now.
// Without a record the cell counts as unusable.
bool recordCopernicusSourceCell(const QString& cellPath) {
  qint64 length = 0;
  const std::optional<QByteArray> digest = copernicusFileDigest(cellPath, &length);
  // An empty file gets no record, in line with the check side, which rejects size zero. The cell's
  // permissions are narrowed to its owner before the record exists.
  if (!digest || length <= 0 || !QFile::setPermissions(cellPath, QFile::ReadOwner | QFile::WriteOwner)) {
    return false;
  }
  // QSaveFile writes to a temporary file and puts it in place on commit(), so a crash midway
  // leaves no half-written record under the final name.
  QSaveFile record(copernicusSourceRecordPath(cellPath));
  if (!record.open(QIODevice::WriteOnly) || !restrictFileToOwner(record)) {
    return false;
  }
  // Three lines: the magic, the byte count in decimal and the digest in hex. The closing newline
  // matters to the reader, which expects an empty fourth part after splitting.
  const QByteArray text =
      QByteArray(kCopernicusRecordMagic) + '\n' + QByteArray::number(length) + '\n' + *digest + '\n';
  if (record.write(text) != text.size()) {
    record.cancelWriting();
    return false;
  }
  return record.commit();
}

// Returns an empty string for a usable cell and otherwise a phrase saying what is wrong. The
// checks run from cheap to costly, so the file is hashed only when its record is well formed and
// the sizes agree.
QString copernicusSourceCellProblem(const QString& cellPath) {
  const QFileInfo info(cellPath);
  if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() <= 0) {
    return QStringLiteral("not cached");
  }
  const QString recordPath = copernicusSourceRecordPath(cellPath);
  for (const QString& path : {cellPath, recordPath}) {
    if (const QString reason = untrustedCacheEntryReason(path); !reason.isEmpty()) {
      return QStringLiteral("%1 is %2").arg(path, reason);
    }
  }
  QFile record(recordPath);
  if (!record.open(QIODevice::ReadOnly)) {
    return QStringLiteral("no download record beside it");
  }
  // A well-formed record fits easily: 23 bytes of magic, at most 19 digits of length, 64 of digest
  // and three newlines make 109. A record that was cut off, or that has text after the digest
  // line, fails the test on the four parts.
  const QList<QByteArray> parts = record.read(256).split('\n');
  if (parts.size() != 4 || parts[0] != kCopernicusRecordMagic || !parts[3].isEmpty()) {
    return QStringLiteral("its download record is damaged");
  }
  bool lengthOk = false;
  const qint64 recordedLength = parts[1].toLongLong(&lengthOk);
  if (!lengthOk || recordedLength != info.size()) {
    return QStringLiteral("it holds %1 bytes where %2 were downloaded").arg(info.size()).arg(parts[1]);
  }
  qint64 length = 0;
  // The length is compared again, this time with the bytes hashed, because the file may have
  // changed since its size was read.
  const std::optional<QByteArray> digest = copernicusFileDigest(cellPath, &length);
  if (!digest || length != recordedLength || *digest != parts[2]) {
    return QStringLiteral("its bytes differ from those downloaded");
  }
  return {};
}

// Adding a cell twice leaves one entry, because equal cells share a key. The callers lean on this
// when columns wrap round or neighbouring samples fall in the same cell.
void insertCopernicusSourceAddress(CopernicusSourceSet& set, const CopernicusSourceAddress& cell) {
  set.insert(copernicusSourceAddressKey(cell), cell);
}

// Gives the row that holds a latitude, named by its southern edge. A whole degree belongs to the
// row south of it: 47.5 gives 47 but 47.0 gives 46. The poles are handled first, so -90 stays in
// row -90 and 90 gives 89.
std::int32_t copernicusCellRow(double latitude) {
  if (latitude <= -90.0) {
    return -90;
  }
  if (latitude >= 90.0) {
    return 89;
  }
  const double whole = std::round(latitude);
  // The tolerance catches whole degrees that rounding has pushed slightly off: 47.0000000000001
  // gives 46 like 47.0, where floor alone would give 47.
  if (std::abs(latitude - whole) <= 1e-12) {
    return static_cast<std::int32_t>(whole) - 1;
  }
  return static_cast<std::int32_t>(std::floor(latitude));
}

// Unlike with rows, a whole degree belongs to the column that starts there: 8.0 gives 8. The value
// is clamped and not wrapped, so 180 gives 179 and not -180.
std::int32_t copernicusCellColumn(double longitude) {
  if (longitude >= 180.0) {
    return 179;
  }
  if (longitude <= -180.0) {
    return -180;
  }
  return static_cast<std::int32_t>(std::floor(longitude));
}

// Brings a column into -180..179. The added 360 is needed because % keeps the sign of the
// dividend: -181 gives -1, then 359, then 179. Going east, 180 gives -180.
std::int32_t copernicusWrapCellColumn(std::int64_t column) {
  return static_cast<std::int32_t>(((column + 180) % 360 + 360) % 360 - 180);
}

namespace {

constexpr double kCopernicusPi = 3.14159265358979323846;

double copernicusTileLongitude(double tileX, double n) {
  return tileX / n * 360.0 - 180.0;
}

// Inverse Web Mercator: tileY 0 gives about 85.05 degrees north, n / 2 the equator and n about
// 85.05 south. Fractions and values slightly outside 0..n work too, which the margins of the tile
// bounds rely on.
double copernicusTileLatitude(double tileY, double n) {
  return std::atan(std::sinh(kCopernicusPi * (1.0 - 2.0 * tileY / n))) * 180.0 / kCopernicusPi;
}

}  // namespace

// Works out the tile's bounds in degrees, widens them and collects the cells they touch. The local
// check and the download both take their cells from here, so they agree on what a tile needs.
CopernicusSourceSet copernicusNormalizedTileSourceAddresses(const TerrainTileAddress& address) {
  CopernicusSourceSet cells;
  const double n = std::ldexp(1.0, address.z);
  double west = copernicusTileLongitude(address.x, n);
  double east = copernicusTileLongitude(address.x + 1.0, n);
  double north = copernicusTileLatitude(address.y, n);
  double south = copernicusTileLatitude(address.y + 1.0, n);
  // Below zoom 14 the bounds grow on each side by half of 1/64 of the tile. At zoom 8 a tile is
  // 360 / 256 = 1.40625 degrees wide, so this adds about 0.011 degrees to the west and to the
  // east.
  if (address.z < 14) {
    west = std::min(west, copernicusTileLongitude(address.x - 0.5 / 64.0, n));
    east = std::max(east, copernicusTileLongitude(address.x + 64.5 / 64.0, n));
    north = std::max(north, copernicusTileLatitude(address.y - 0.5 / 64.0, n));
    south = std::min(south, copernicusTileLatitude(address.y + 64.5 / 64.0, n));
  }
  // A further margin pulls in the neighbouring cell when an edge lies close to a cell border.
  // Latitude is clamped at the poles, while longitude may run past 180 because the loop wraps it.
  south = std::max(-90.0, south - 1.0 / 3600.0);
  north = std::min(90.0, north + 1.0 / 3600.0);
  west -= 1.0 / 360.0;
  east += 1.0 / 360.0;
  const std::int32_t firstRow = copernicusCellRow(south);
  const std::int32_t lastRow = copernicusCellRow(north);
  // Columns stay unwrapped while counting, or a range across the antimeridian would run backwards.
  // At zoom 0 they go from -183 to 182, which is 366 columns that wrap onto 360 cells.
  const auto firstColumn = static_cast<std::int64_t>(std::floor(west));
  const auto lastColumn = static_cast<std::int64_t>(std::floor(east));
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
      insertCopernicusSourceAddress(cells, {row, copernicusWrapCellColumn(column)});
    }
  }
  return cells;
}

// Collects the cells under the sample points of the grid, plus neighbours for points near a cell
// border. Returns false as soon as the set passes kCopernicusMaximumGridCells, and cells then
// holds only part of the answer.
bool copernicusAnalysisGridSourceAddresses(const TerrainAnalysisGridRequest& request,
                                           CopernicusSourceSet& cells) {
  cells.clear();
  if (request.columns <= 0 || request.rows <= 0) {
    return true;
  }
  for (int r = 0; r < request.rows; ++r) {
    // Samples sit in the middle of each grid cell, counted from the north: north 48, south 47 and
    // two rows give 47.75 and 47.25.
    const double latitude = request.north - (r + 0.5) * (request.north - request.south) / request.rows;
    for (int c = 0; c < request.columns; ++c) {
      const double longitude = request.west + (c + 0.5) * (request.east - request.west) / request.columns;
      const std::int32_t row = copernicusCellRow(latitude);
      const std::int32_t column = copernicusCellColumn(longitude);
      // A point within 1/3600 degree above its row's southern edge also needs the row below:
      // 47.0002 takes rows 47 and 46. Row -90 has none below it.
      const bool below = row >= -89 && latitude - row <= 1.0 / 3600.0;
      // The same towards the east, where the limit is 1 - 1/360: longitude 7.998 takes columns 7
      // and 8. Column 179 gets no eastern neighbour here.
      const bool eastward = longitude > -180.0 && longitude < 180.0 && column <= 178 &&
                            longitude - column >= 0.9972222222222222;
      insertCopernicusSourceAddress(cells, {row, column});
      if (eastward) {
        insertCopernicusSourceAddress(cells, {row, column + 1});
      }
      if (below) {
        insertCopernicusSourceAddress(cells, {row - 1, column});
      }
      // A point close to both borders also touches the cell diagonally across the corner.
      if (below && eastward) {
        insertCopernicusSourceAddress(cells, {row - 1, column + 1});
      }
      if (cells.size() > kCopernicusMaximumGridCells) {
        return false;
      }
    }
  }
  return true;
}

// NaN and infinity are turned away, and west must be less than east, so a window cannot cross the
// antimeridian. The limit of 512 per axis keeps the sampling loop to 262144 points.
bool copernicusValidAnalysisGridRequest(const TerrainAnalysisGridRequest& request) {
  return request.columns >= 1 && request.columns <= 512 && request.rows >= 1 && request.rows <= 512 &&
         std::isfinite(request.west) && std::isfinite(request.east) && std::isfinite(request.south) &&
         std::isfinite(request.north) && request.west >= -180.0 && request.east <= 180.0 &&
         request.south >= -85.0 && request.north <= 85.0 && request.west < request.east &&
         request.south < request.north;
}

QString copernicusAnalysisGridTooLargeMessage() {
  return QStringLiteral(
             "Analysis grid reads more than %1 Copernicus 1 x 1 degree source cells; request "
             "smaller adjacent windows")
      .arg(kCopernicusMaximumGridCells);
}

// Each timeout is raised to at least one second before it becomes milliseconds: 0 or a negative
// number gives 1000, and 30 gives 30000.
CopernicusTerrainProvider::CopernicusTerrainProvider(int responseTimeoutSeconds, int transferTimeoutSeconds,
                                                     int downloadTimeoutSeconds, const QString& sourceUrl)
    : responseTimeoutMs_(std::max(responseTimeoutSeconds, 1) * 1000),
      transferTimeoutMs_(std::max(transferTimeoutSeconds, 1) * 1000),
      downloadTimeoutMs_(std::max(downloadTimeoutSeconds, 1) * 1000),
      sourceUrl_(sourceUrl) {}

CopernicusTerrainProvider::~CopernicusTerrainProvider() = default;

QString CopernicusTerrainProvider::providerId() const {
  return QStringLiteral("copernicus");
}

QList<TerrainDatasetInfo> CopernicusTerrainProvider::datasets() const {
  TerrainDatasetInfo info;
  info.dataset = copernicusDatasetId();
  info.provider = providerId();
  info.nominalResolutionM = 30.0;
  info.verticalDatum = TerrainVerticalDatum::Egm2008;
  info.surfaceModel = TerrainSurfaceModel::Dsm;
  info.minimumZoom = kCopernicusMinimumZoom;
  info.maximumZoom = kCopernicusMaximumZoom;
  return {info};
}

bool CopernicusTerrainProvider::supportsDataset(const QString& dataset) const {
  return dataset == copernicusDatasetId();
}

bool CopernicusTerrainProvider::supportsAddress(const QString& dataset,
                                                const TerrainTileAddress& address) const {
  return supportsDataset(dataset) && isValidTerrainTileAddress(address) &&
         address.z >= kCopernicusMinimumZoom && address.z <= kCopernicusMaximumZoom;
}

// An entry whose time has passed is not removed here. It merely stops counting, and the next
// confirmed absence overwrites it.
bool CopernicusTerrainProvider::isSourceConfirmedUnavailable(const QString& key) const {
  const std::lock_guard lock(unavailableMutex_);
  const auto it = unavailableUntil_.constFind(key);
  return it != unavailableUntil_.constEnd() && clock_() < it.value();
}

void CopernicusTerrainProvider::markSourceConfirmedUnavailable(const QString& key) {
  const std::lock_guard lock(unavailableMutex_);
  unavailableUntil_.insert(key, clock_().addSecs(durations_.markerLifetimeSeconds));
}

std::uint64_t CopernicusTerrainProvider::currentDownloadGeneration() const {
  const std::lock_guard lock(downloadMutex_);
  return downloadGeneration_;
}

// The context points at this provider's mutex, reply list and generation counter, so a download
// shares them with upstreamActivity() and cancelUpstreamDownloads(). The provider must outlive the
// call. The status travels as a plain integer, which acquireCells() casts back.
CopernicusTerrainProvider::DownloadOutcome CopernicusTerrainProvider::downloadCell(
    const QString& root, const CopernicusSourceAddress& cell, bool remoteFetch, std::uint64_t generation,
    const TerrainCancelFlag& cancelFlag) {
  CopernicusDownloadContext context;
  context.mutex = &downloadMutex_;
  context.replies = &activeReplies_;
  context.generation = &downloadGeneration_;
  context.expectedGeneration = generation;
  context.responseTimeoutMs = responseTimeoutMs_;
  context.transferTimeoutMs = transferTimeoutMs_;
  context.downloadTimeoutMs = downloadTimeoutMs_;
  context.sourceUrl = sourceUrl_;
  context.cancel = cancelFlag;
  context.durations = durations_;
  const auto result = downloadCopernicusSourceTile(root, cell, remoteFetch, context);
  return {static_cast<std::int32_t>(result.status), result.path, result.downloaded,
          result.confirmedUnavailable, result.message};
}

// Fetches the cells one after another and stops at the first failure; cells fetched before it stay
// on disk. A default result means that no step failed, not that each cell exists.
TerrainProviderTileResult CopernicusTerrainProvider::acquireCells(const CopernicusSourceSet& cells,
                                                                  const QString& root,
                                                                  const TerrainCancelFlag& cancelFlag) {
  // Read once for the whole set, so a cancel arriving between two cells leaves the remaining ones
  // with an outdated number.
  const std::uint64_t generation = currentDownloadGeneration();
  for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
    if (isSourceConfirmedUnavailable(it.key())) {
      continue;
    }
    const auto outcome = downloadCell(root, it.value(), true, generation, cancelFlag);
    switch (static_cast<CopernicusSourceDownloadStatus>(outcome.status)) {
      case CopernicusSourceDownloadStatus::Ready:
        break;
      // A missing cell does not fail the request. Only a confirmed absence is remembered; an
      // unconfirmed one is asked for again next time.
      case CopernicusSourceDownloadStatus::NotAvailable:
        if (outcome.confirmedUnavailable) {
          markSourceConfirmedUnavailable(it.key());
        }
        break;
      case CopernicusSourceDownloadStatus::TransferFailed:
        return {TerrainProviderFetchStatus::NetworkError, std::nullopt, TerrainDataOrigin::Unknown,
                outcome.message};
      case CopernicusSourceDownloadStatus::StorageFailed:
        return {TerrainProviderFetchStatus::SourceReadError, std::nullopt, TerrainDataOrigin::Unknown,
                outcome.message};
      case CopernicusSourceDownloadStatus::Canceled:
        return {TerrainProviderFetchStatus::Cancelled, std::nullopt, TerrainDataOrigin::Unknown,
                outcome.message};
    }
  }
  return {};
}

// An unsupported address and disabled remote access both give the same default result as a fetch
// without failures.
TerrainProviderTileResult CopernicusTerrainProvider::acquireTileSources(const QString& dataset,
                                                                        const TerrainTileAddress& address,
                                                                        const QString& providerCacheDirectory,
                                                                        bool allowRemote,
                                                                        const TerrainCancelFlag& cancelFlag) {
  if (cancelFlag && cancelFlag->load()) {
    return {TerrainProviderFetchStatus::Cancelled, std::nullopt, TerrainDataOrigin::Unknown, {}};
  }
  if (!supportsAddress(dataset, address) || !allowRemote) {
    return {};
  }
  return acquireCells(copernicusNormalizedTileSourceAddresses(address), providerCacheDirectory, cancelFlag);
}

TerrainProviderTileResult CopernicusTerrainProvider::acquireGridSources(
    const TerrainAnalysisGridRequest& request, const QString& providerCacheDirectory, bool allowRemote,
    const TerrainCancelFlag& cancelFlag) {
  if (cancelFlag && cancelFlag->load()) {
    return {TerrainProviderFetchStatus::Cancelled, std::nullopt, TerrainDataOrigin::Unknown, {}};
  }
  // With remote access off this answers before the request is checked, so a bad window is not
  // reported from here in that case.
  if (!allowRemote) {
    return {};
  }
  if (!supportsDataset(request.dataset)) {
    return {TerrainProviderFetchStatus::UnsupportedDataset, std::nullopt, TerrainDataOrigin::Unknown,
            QStringLiteral("Unknown Copernicus terrain dataset")};
  }
  // Has to come before the cells are worked out: the address function takes a grid without rows or
  // columns as an empty success and does not limit the number of samples itself.
  if (!copernicusValidAnalysisGridRequest(request)) {
    return {TerrainProviderFetchStatus::UnsupportedAddress, std::nullopt, TerrainDataOrigin::Unknown,
            QStringLiteral("Invalid source raster window (1..512 cells per axis)")};
  }
  CopernicusSourceSet cells;
  if (!copernicusAnalysisGridSourceAddresses(request, cells)) {
    return {TerrainProviderFetchStatus::UnsupportedAddress, std::nullopt, TerrainDataOrigin::Unknown,
            copernicusAnalysisGridTooLargeMessage()};
  }
  return acquireCells(cells, providerCacheDirectory, cancelFlag);
}

// True when each cell is either intact on disk or confirmed missing within the marker's lifetime.
// A missing cell has to count as settled, or a tile touching one would not become complete.
bool CopernicusTerrainProvider::tileSourcesAvailableLocally(const QString& dataset,
                                                            const TerrainTileAddress& address,
                                                            const QString& providerCacheDirectory) const {
  if (!supportsAddress(dataset, address)) {
    return false;
  }
  const auto cells = copernicusNormalizedTileSourceAddresses(address);
  for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
    if (!copernicusSourceCellAvailableLocally(providerCacheDirectory, it.value()) &&
        !isSourceConfirmedUnavailable(it.key())) {
      return false;
    }
  }
  return true;
}

bool CopernicusTerrainProvider::gridSourcesAvailableLocally(const TerrainAnalysisGridRequest& request,
                                                            const QString& providerCacheDirectory) const {
  if (!supportsDataset(request.dataset) || !copernicusValidAnalysisGridRequest(request)) {
    return false;
  }
  CopernicusSourceSet cells;
  if (!copernicusAnalysisGridSourceAddresses(request, cells)) {
    return true;
  }
  for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
    if (!copernicusSourceCellAvailableLocally(providerCacheDirectory, it.value()) &&
        !isSourceConfirmedUnavailable(it.key())) {
      return false;
    }
  }
  return true;
}

// The second number counts queued downloads and is zero because this provider reports no queue.
std::pair<std::int32_t, std::int32_t> CopernicusTerrainProvider::upstreamActivity() const {
  const std::lock_guard lock(downloadMutex_);
  return {static_cast<std::int32_t>(activeReplies_.size()), 0};
}

// The counter goes up under the same lock as the abort, so whoever takes downloadMutex_ sees both
// done or neither.
void CopernicusTerrainProvider::cancelUpstreamDownloads() {
  const std::lock_guard lock(downloadMutex_);
  ++downloadGeneration_;
  // The replies live on the worker's thread, inside its nested event loop.
  abortCopernicusReplies(activeReplies_);
}

TerrainSourceDeletionResult CopernicusTerrainProvider::deleteSourceData(
    const QString& dataset, const TerrainGeographicBox& box, const QString& providerCacheDirectory) {
  TerrainSourceDeletionResult result;
  if (dataset != copernicusDatasetId()) {
    return {false, 0, QStringLiteral("Copernicus provider does not support dataset: %1").arg(dataset)};
  }
  if (!std::isfinite(box.west) || !std::isfinite(box.south) || !std::isfinite(box.east) ||
      !std::isfinite(box.north) || box.east <= box.west || box.north <= box.south ||
      providerCacheDirectory.trimmed().isEmpty()) {
    return {false, 0, QStringLiteral("Invalid Copernicus source deletion area")};
  }
  // The north and east edges are exclusive: a box from 46.2 to 47.0 covers row 46 only, and one
  // from 46.2 to 47.1 covers 46 and 47. A cell that is touched only in part is still deleted
  // whole.
  const auto firstRow = static_cast<std::int32_t>(std::clamp(std::floor(box.south), -90.0, 89.0));
  const auto lastRow = static_cast<std::int32_t>(std::clamp(std::ceil(box.north) - 1.0, -90.0, 89.0));
  auto firstColumn = static_cast<std::int64_t>(std::floor(box.west));
  auto lastColumn = static_cast<std::int64_t>(std::ceil(box.east)) - 1;
  // A difference of 359 means 360 columns, the full circle. Fixing the range here keeps a wider
  // box from visiting columns twice.
  if (lastColumn - firstColumn >= 359) {
    firstColumn = -180;
    lastColumn = 179;
  }
  // Judged by age, a lock counts as abandoned after the longest download plus a minute, but not
  // before ten minutes: a timeout of 300 seconds gives 600000 and one of 900 seconds gives 960000.
  // The sum is taken in 64 bits and capped to fit an int.
  const int staleMs =
      static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(downloadTimeoutMs_) + 60000, 600000,
                                                std::numeric_limits<std::int32_t>::max()));
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
      const CopernicusSourceAddress cell{row, copernicusWrapCellColumn(column)};
      {
        // The marker goes even when no file exists, so the next request asks the source for this
        // cell again. The block releases the mutex before the slower file work.
        const std::lock_guard lock(unavailableMutex_);
        unavailableUntil_.remove(copernicusSourceAddressKey(cell));
      }
      const QString path = copernicusSourceTileCachePath(providerCacheDirectory, cell);
      if (!QFileInfo::exists(path)) {
        continue;
      }
      QLockFile lock(path + QStringLiteral(".lock"));
      lock.setStaleLockTime(staleMs);
      if (!lock.tryLock(1000)) {
        continue;
      }
      // The cell goes first: should the process stop between the two removals, a record without
      // its cell reads as not cached.
      if (QFile::remove(path)) {
        QFile::remove(copernicusSourceRecordPath(path));
        ++result.deletedCount;
      } else {
        // The loop goes on after a failure, and the message names the first file that could not be
        // removed.
        result.succeeded = false;
        if (result.message.isEmpty()) {
          result.message = QStringLiteral("Failed to delete Copernicus provider cache file: %1").arg(path);
        }
      }
      lock.unlock();
    }
  }
  return result;
}

}  // namespace velto::map_server
