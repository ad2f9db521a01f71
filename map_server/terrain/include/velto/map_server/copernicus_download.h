#pragma once

// Downloading one GLO-30 cell into the provider cache: under the cell's lock file, resumable with
// HTTP range requests from a ".partial" file and its ".partial.meta" record, published atomically
// and only when the bytes open as the cell's GeoTIFF. Runs on the calling thread in a nested event
// loop; cancellation arrives as queued aborts from other threads.

#include <velto/map_server/copernicus_terrain_provider.h>

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

class QNetworkReply;

namespace velto::map_server {

enum class CopernicusSourceDownloadStatus : std::int32_t {
  Ready = 0,
  NotAvailable = 1,
  TransferFailed = 2,
  StorageFailed = 3,
  Canceled = 4
};

struct CopernicusSourceDownloadResult {
  CopernicusSourceDownloadStatus status = CopernicusSourceDownloadStatus::NotAvailable;
  QString path;
  bool downloaded = false;
  bool confirmedUnavailable = false;
  QString message;
};

// What a download shares with its provider; the pointers may be null.
struct CopernicusDownloadContext {
  std::mutex* mutex = nullptr;
  QSet<QNetworkReply*>* replies = nullptr;
  std::uint64_t* generation = nullptr;
  std::uint64_t expectedGeneration = 0;
  int responseTimeoutMs = 30000;
  int transferTimeoutMs = 120000;
  int downloadTimeoutMs = 1800000;
  QString sourceUrl;  // empty: the public store, one folder per cell
  TerrainCancelFlag cancel;
  CopernicusDownloadDurations durations;
};

// Aborts each unfinished reply on the thread it lives on (a download's replies run in its own
// nested event loop); the caller holds the context's mutex.
void abortCopernicusReplies(const QSet<QNetworkReply*>& replies);

CopernicusSourceDownloadResult downloadCopernicusSourceTile(const QString& cacheRoot,
                                                            const CopernicusSourceAddress& address,
                                                            bool remoteFetch,
                                                            const CopernicusDownloadContext& context);

namespace internal {

struct CopernicusPartialState {
  std::int64_t receivedBytes = 0;
  std::int64_t totalBytes = 0;
  QByteArray etag;

  friend bool operator==(const CopernicusPartialState&, const CopernicusPartialState&) = default;
};

struct CopernicusContentRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t total = 0;

  friend bool operator==(const CopernicusContentRange&, const CopernicusContentRange&) = default;
};

inline constexpr std::int64_t kCopernicusSourceSizeLimit = 268435456;

bool validCopernicusStrongEtag(const QByteArray& bytes);
std::optional<std::int64_t> parseCopernicusPositiveDecimal(const QByteArray& bytes);
std::optional<CopernicusContentRange> parseCopernicusContentRange(const QByteArray& bytes);
// Present only when the record and the partial file agree.
std::optional<CopernicusPartialState> loadCopernicusPartialState(const QString& partialPath,
                                                                 const QString& metaPath,
                                                                 std::int64_t sizeLimit);
// The record's text, for tests and the fuzzer.
QByteArray encodeCopernicusPartialState(const CopernicusPartialState& state);
bool saveCopernicusPartialState(const QString& metaPath, const CopernicusPartialState& state,
                                std::int64_t sizeLimit);
bool publishCopernicusSource(const QString& targetPath, const QString& incomingPath,
                             const QString& prefixPath);
// A standalone fetch of the cell 50 N 8 E for diagnostics; with a deadline of 0 ms or more the fetch
// is cancelled as the provider's downloads would be when it runs out. True only when the cell is ready.
bool fetchCopernicusSourceForIntegrationTest(const QString& cacheRoot, const QString& sourceUrl,
                                             QString* errorText, int responseTimeoutMs, int transferTimeoutMs,
                                             int downloadTimeoutMs, int deadlineMs);

}  // namespace internal

}  // namespace velto::map_server
