/*
 * Fills one cell of the Copernicus source cache over HTTP, resuming an interrupted transfer where
 * it can. Under a per-cell lock, the bytes are staged beside the cell, judged against the reply's
 * headers, joined to any kept prefix, opened as the cell's GeoTIFF and then renamed into place and
 * recorded. A transfer that breaks off can leave a prefix plus a small state file, which the next
 * attempt trusts when size, total and entity tag agree. The caller's cancel flag and a
 * mutex-guarded generation counter stop the work from outside; the same mutex guards the set of
 * running replies.
 */
#include <velto/map_server/copernicus_download.h>

#include <velto/map_server/copernicus_raster.h>
#include <velto/map_server/copernicus_terrain_provider.h>
#include <velto/map_server/owner_only_cache.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <optional>
#include <variant>

namespace velto::map_server {

namespace internal {

// A quoted entity tag of 2 to 256 bytes. The size test comes first because front() and back() need
// a non-empty array. A weak tag such as W/"a" fails on its first character, which matters because
// resuming needs byte-for-byte identity.
bool validCopernicusStrongEtag(const QByteArray& bytes) {
  if (bytes.size() < 2 || bytes.size() > 256 || bytes.front() != '"' || bytes.back() != '"') {
    return false;
  }
  return !bytes.contains('\n') && !bytes.contains('\r') && !bytes.contains('\0');
}

// Accepts zero despite the name, since a content range may start at 0; callers that need a
// positive number test for it themselves. Signs, spaces and empty input give no value.
std::optional<std::int64_t> parseCopernicusPositiveDecimal(const QByteArray& bytes) {
  if (bytes.isEmpty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : bytes) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const int digit = c - '0';
    // Tests before multiplying, so the value cannot overflow. With 922337203685477580 read so far,
    // a next digit 7 gives exactly the 64-bit maximum and passes, while 8 lowers the bound to
    // 922337203685477579 and is refused.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

std::optional<CopernicusContentRange> parseCopernicusContentRange(const QByteArray& bytes) {
  if (!bytes.startsWith("bytes ")) {
    return std::nullopt;
  }
  const QByteArray rest = bytes.mid(6);
  const qsizetype dash = rest.indexOf('-');
  if (dash <= 0) {
    return std::nullopt;
  }
  const qsizetype slash = rest.indexOf('/', dash + 1);
  // Requires at least one digit between dash and slash and after the slash, and a single dash and
  // slash overall. In "100-199/200" the dash is at 3 and the slash at 7; "100-/200" fails because
  // the distance is 1.
  if (slash < 0 || slash - dash < 2 || slash == rest.size() - 1 || rest.indexOf('-', dash + 1) >= 0 ||
      rest.indexOf('/', slash + 1) >= 0 || rest.left(dash).contains('/')) {
    return std::nullopt;
  }
  const auto first = parseCopernicusPositiveDecimal(rest.left(dash));
  const auto last = parseCopernicusPositiveDecimal(rest.mid(dash + 1, slash - dash - 1));
  const auto total = parseCopernicusPositiveDecimal(rest.mid(slash + 1));
  if (!first || !last || !total || *total <= 0 || *first > *last || *last >= *total) {
    return std::nullopt;
  }
  return CopernicusContentRange{*first, *last, *total};
}

// Four lines, each ended by a newline: format mark, bytes kept, total bytes, tag in hex. The tag
// "a" with its quotes becomes 226122, so no character of a tag can break the line structure.
QByteArray encodeCopernicusPartialState(const CopernicusPartialState& state) {
  return QByteArray("VELTO-COPERNICUS-PARTIAL-1\n") + QByteArray::number(state.receivedBytes) + '\n' +
         QByteArray::number(state.totalBytes) + '\n' + state.etag.toHex() + '\n';
}

// Returns a state only when the state file and the partial file agree; any doubt gives no value,
// and the fetch then discards both and starts from byte 0.
std::optional<CopernicusPartialState> loadCopernicusPartialState(const QString& partialPath,
                                                                 const QString& metaPath,
                                                                 std::int64_t sizeLimit) {
  const QFileInfo partial(partialPath);
  if (!partial.isFile() || !partial.isReadable() || partial.size() <= 0 || partial.size() >= sizeLimit) {
    return std::nullopt;
  }
  QFile meta(metaPath);
  if (!meta.open(QIODevice::ReadOnly) || meta.size() > 1024) {
    return std::nullopt;
  }
  // Reads one byte more than the limit, so a file that grew after the size test is still noticed.
  // A valid state stays well below 1024 bytes: a 256-byte tag takes 512 hex digits.
  const QByteArray text = meta.read(1025);
  if (text.size() > 1024) {
    return std::nullopt;
  }
  const QList<QByteArray> parts = text.split('\n');
  // The text ends in a newline, so splitting its four lines yields a fifth, empty part. A cut-off
  // file or one with trailing data has another count or a non-empty last part.
  if (parts.size() != 5 || parts[0] != "VELTO-COPERNICUS-PARTIAL-1" || !parts[4].isEmpty()) {
    return std::nullopt;
  }
  const auto received = parseCopernicusPositiveDecimal(parts[1]);
  const auto total = parseCopernicusPositiveDecimal(parts[2]);
  if (!received || !total || parts[3].size() % 2 != 0) {
    return std::nullopt;
  }
  const QByteArray etag = QByteArray::fromHex(parts[3]);
  // fromHex skips characters that are not hex digits, so the tag is encoded again and compared.
  // This also refuses upper-case digits, which the writer does not produce.
  if (etag.toHex() != parts[3]) {
    return std::nullopt;
  }
  // The recorded count must equal the partial file's size. The two files are replaced one after
  // the other, and this test catches a stop between the two steps: a 140-byte part with a state
  // that still says 100 is refused.
  if (sizeLimit <= 0 || *received <= 0 || *received >= *total || *total > sizeLimit ||
      !validCopernicusStrongEtag(etag) || *received != partial.size()) {
    return std::nullopt;
  }
  return CopernicusPartialState{*received, *total, etag};
}

// Applies the same limits to the values as the loader, so a state that could not be loaded again
// is not written. QSaveFile replaces the old state on commit, so a failed write leaves the earlier
// one in place.
bool saveCopernicusPartialState(const QString& metaPath, const CopernicusPartialState& state,
                                std::int64_t sizeLimit) {
  if (sizeLimit <= 0 || state.receivedBytes <= 0 || state.totalBytes > sizeLimit ||
      state.receivedBytes >= state.totalBytes || !validCopernicusStrongEtag(state.etag)) {
    return false;
  }
  QSaveFile file(metaPath);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  const QByteArray text = encodeCopernicusPartialState(state);
  if (file.write(text) != text.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

namespace {

// Copies `count` bytes (all of them when negative) in chunks; false on a short read or write.
bool copernicusCopyBytes(QFile& from, QSaveFile& to, std::int64_t count, std::int64_t chunk) {
  QByteArray buffer;
  std::int64_t left = count;
  // A negative count runs to the end of the file; a count of 0 copies nothing and succeeds. A read
  // shorter than asked for is no failure by itself, as the loop goes on with what is left: 100000
  // bytes in chunks of 65536 take 65536 and then 34464.
  while (count < 0 ? !from.atEnd() : left > 0) {
    const std::int64_t want = count < 0 ? chunk : std::min(chunk, left);
    buffer = from.read(want);
    if (buffer.isEmpty()) {
      return false;
    }
    if (to.write(buffer) != buffer.size()) {
      return false;
    }
    left -= buffer.size();
  }
  return true;
}

}  // namespace

// Writes the prefix, if a path is given, and then the incoming bytes into a QSaveFile, so the
// target appears whole on commit or not at all. The order matters: the incoming bytes of a resumed
// transfer start where the prefix ends.
bool publishCopernicusSource(const QString& targetPath, const QString& incomingPath,
                             const QString& prefixPath) {
  QSaveFile target(targetPath);
  if (!target.open(QIODevice::WriteOnly)) {
    return false;
  }
  if (!prefixPath.isEmpty()) {
    QFile prefix(prefixPath);
    if (!prefix.open(QIODevice::ReadOnly) || !copernicusCopyBytes(prefix, target, -1, 262144)) {
      target.cancelWriting();
      return false;
    }
  }
  QFile incoming(incomingPath);
  if (!incoming.open(QIODevice::ReadOnly) || !copernicusCopyBytes(incoming, target, -1, 262144)) {
    target.cancelWriting();
    return false;
  }
  return target.commit();
}

namespace {

// Extends the kept part by the bytes of a resumed transfer that broke off again. With 100 of 200
// bytes kept and 40 received, the new part has 140 bytes and the state says 140 of 200. A failure
// before the commit leaves the old pair usable.
bool appendCopernicusPartialSuffix(const QString& partialPath, const QString& incomingPath,
                                   const QString& metaPath, const CopernicusPartialState& state,
                                   std::int64_t received, std::int64_t sizeLimit) {
  // Loads the state from disk again instead of relying on the one read before the transfer, and
  // checks the staged size: joining to a part that has changed meanwhile would produce a file with
  // wrong content at the seam.
  const auto again = loadCopernicusPartialState(partialPath, metaPath, sizeLimit);
  if (!again || !(*again == state) || QFileInfo(incomingPath).size() != received) {
    return false;
  }
  QFile partial(partialPath);
  QFile incoming(incomingPath);
  if (!partial.open(QIODevice::ReadOnly) || !incoming.open(QIODevice::ReadOnly)) {
    return false;
  }
  QSaveFile joined(partialPath);
  if (!joined.open(QIODevice::WriteOnly)) {
    return false;
  }
  if (!copernicusCopyBytes(partial, joined, state.receivedBytes, 65536) ||
      !copernicusCopyBytes(incoming, joined, received, 65536)) {
    joined.cancelWriting();
    return false;
  }
  // The old part is both the source of the copy and the file the commit replaces. It has to be
  // closed first, because Windows does not replace a file that is held open this way.
  partial.close();
  incoming.close();
  if (!joined.commit()) {
    return false;
  }
  // The state follows the bytes. If this write fails, the old state no longer matches the longer
  // part, the next load refuses the pair, and the cell is downloaded from the start.
  saveCopernicusPartialState(metaPath, {state.receivedBytes + received, state.totalBytes, state.etag},
                             sizeLimit);
  return true;
}

}  // namespace

}  // namespace internal

namespace internal {

// Runs one real download of a fixed cell with the caller's timeouts and an overall deadline. The
// mutex, reply set and generation live on this stack frame, which is enough because the download
// returns before they go out of scope.
bool fetchCopernicusSourceForIntegrationTest(const QString& cacheRoot, const QString& sourceUrl,
                                             QString* errorText, int responseTimeoutMs, int transferTimeoutMs,
                                             int downloadTimeoutMs, int deadlineMs) {
  std::mutex mutex;
  QSet<QNetworkReply*> replies;
  std::uint64_t generation = 0;
  QTimer deadline;
  deadline.setSingleShot(true);
  // Acts as a provider that cancels its requests: it raises the generation and aborts the running
  // replies under one lock. The timer belongs to this thread, so it fires while the transfer's
  // nested event loop runs, not during the wait for the cell lock.
  QObject::connect(&deadline, &QTimer::timeout, [&] {
    const std::lock_guard lock(mutex);
    ++generation;
    abortCopernicusReplies(replies);
  });
  // A negative deadline means none; 0 fires as soon as an event loop runs.
  if (deadlineMs >= 0) {
    deadline.start(deadlineMs);
  }
  CopernicusDownloadContext context;
  context.mutex = &mutex;
  context.replies = &replies;
  context.generation = &generation;
  context.responseTimeoutMs = responseTimeoutMs;
  context.transferTimeoutMs = transferTimeoutMs;
  context.downloadTimeoutMs = downloadTimeoutMs;
  context.sourceUrl = sourceUrl;
  const auto result = downloadCopernicusSourceTile(cacheRoot, {50, 8}, true, context);
  deadline.stop();
  if (errorText != nullptr) {
    *errorText = result.message;
  }
  return result.status == CopernicusSourceDownloadStatus::Ready;
}

}  // namespace internal

namespace {

// Existence is not enough: a cell counts as present when the cell check finds no problem with it,
// so an unusable file leads to a fetch.
bool copernicusCellFilePresent(const QString& path) {
  return copernicusSourceCellProblem(path).isEmpty();
}

// The kept bytes and their state are removed together, since neither can be used for a resume
// without the other.
void copernicusRemovePair(const QString& path) {
  QFile::remove(path + QStringLiteral(".partial"));
  QFile::remove(path + QStringLiteral(".partial.meta"));
}

// The staged bytes must open as the cell's GeoTIFF before they are published.
QString copernicusStagedSourceProblem(const QString& stagedPath, const CopernicusSourceAddress& address) {
  CopernicusRaster raster(stagedPath, address);
  QString error;
  return raster.open(&error) ? QString() : error;
}

}  // namespace

// The caller holds the mutex that guards the set, so no reply in it can be removed and deleted
// during the loop. The abort is queued because a reply may be used only in its own thread; by the
// time it runs, the reply may be finished or gone, hence the guarded pointer.
void abortCopernicusReplies(const QSet<QNetworkReply*>& replies) {
  for (QNetworkReply* reply : replies) {
    QMetaObject::invokeMethod(
        reply,
        [guarded = QPointer<QNetworkReply>(reply)] {
          if (guarded && !guarded->isFinished()) {
            guarded->abort();
          }
        },
        Qt::QueuedConnection);
  }
}

namespace {

using CopernicusStatus = CopernicusSourceDownloadStatus;

bool copernicusCancelled(const CopernicusDownloadContext& context) {
  return context.cancel && context.cancel->load();
}

// True when the provider moved on to another generation of requests since this one started.
bool copernicusSuperseded(const CopernicusDownloadContext& context) {
  if (context.mutex == nullptr || context.generation == nullptr) {
    return false;
  }
  // Locks the mutex itself and must not be called with it held, as std::mutex is not recursive.
  // Code that already has the lock compares the generation directly.
  const std::lock_guard lock(*context.mutex);
  return *context.generation != context.expectedGeneration;
}

CopernicusSourceDownloadResult copernicusFinished(CopernicusSourceDownloadResult result,
                                                  CopernicusStatus status, const QString& message) {
  result.status = status;
  result.message = message;
  return result;
}

CopernicusSourceDownloadResult copernicusCanceled(CopernicusSourceDownloadResult result) {
  return copernicusFinished(std::move(result), CopernicusStatus::Canceled,
                            QStringLiteral("Copernicus upstream download canceled"));
}

// The files of one cell's fill beside the cell's own.
struct CopernicusCellFiles {
  QString path;
  QString partial;   // bytes kept from an interrupted transfer
  QString meta;      // what the partial bytes are
  QString incoming;  // this transfer's bytes
  // The prefix and the incoming bytes joined, checked under this name before it becomes the cell.
  QString assembled;

  explicit CopernicusCellFiles(const QString& cellPath)
      : path(cellPath),
        partial(cellPath + QStringLiteral(".partial")),
        meta(cellPath + QStringLiteral(".partial.meta")),
        incoming(cellPath + QStringLiteral(".incoming")),
        assembled(cellPath + QStringLiteral(".assembled")) {}
};

// Waits for the cell's fill lock; a result when the wait ends the download instead.
std::optional<CopernicusSourceDownloadResult> lockCopernicusCell(
    QLockFile& lock, const QString& path, const CopernicusDownloadContext& context,
    const CopernicusSourceDownloadResult& result) {
  // Keeps a slow but living download from losing its lock as stale: the download timeout plus a
  // minute, but at least ten minutes. A timeout of 300000 ms gives 600000, one of 1800000 gives
  // 1860000. The sum is formed in 64 bits so that a very large timeout cannot overflow before it
  // is clamped.
  lock.setStaleLockTime(
      static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(context.downloadTimeoutMs) + 60000,
                                                600000, std::numeric_limits<std::int32_t>::max())));
  QElapsedTimer waited;
  waited.start();
  const int lockWaitMs = context.durations.lockWaitMs;
  for (;;) {
    const qint64 elapsed = waited.elapsed();
    if (elapsed >= lockWaitMs) {
      return copernicusFinished(
          result, CopernicusStatus::StorageFailed,
          QStringLiteral("Timed out waiting for Copernicus provider cache fill: %1").arg(path));
    }
    if (copernicusCancelled(context) || copernicusSuperseded(context)) {
      return copernicusCanceled(result);
    }
    // Waits in short slices so that cancellation is noticed between them. With a wait of 1000 ms
    // and a poll of 300 ms, the try that starts at 900 ms gets the remaining 100. A wait of 0 ends
    // as timed out before the first try.
    if (lock.tryLock(
            static_cast<int>(std::min<qint64>(context.durations.lockPollMs, lockWaitMs - elapsed)))) {
      return std::nullopt;
    }
  }
}

// The cell's GET, resuming after the kept partial bytes when there are some.
QNetworkRequest copernicusSourceRequest(const CopernicusSourceAddress& address,
                                        const CopernicusDownloadContext& context,
                                        const std::optional<internal::CopernicusPartialState>& partial) {
  const QString base = copernicusSourceTileBaseName(address);
  // The cell's base name serves as both directory and file name; a source URL in the context
  // replaces the whole address.
  const QUrl url =
      context.sourceUrl.isEmpty()
          ? QUrl(QStringLiteral("%1/%2/%2.tif").arg(copernicusBaseUrl(), base), QUrl::TolerantMode)
          : QUrl(context.sourceUrl, QUrl::TolerantMode);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(context.transferTimeoutMs);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("VELTO-SERVER-MAP terrain-provider"));
  // With 100 bytes kept, "bytes=100-" asks for everything from the 101st byte on. If-Range makes
  // this conditional on the entity tag: when the file has changed, the server sends all of it with
  // status 200, which is then taken without the kept part.
  if (partial) {
    request.setRawHeader("Range", "bytes=" + QByteArray::number(partial->receivedBytes) + '-');
    request.setRawHeader("If-Range", partial->etag);
  }
  return request;
}

// What one transfer brought: the bytes staged, how it ended and the reply's headers.
struct CopernicusTransfer {
  std::int64_t received = 0;
  bool stop = false;  // the size limit was passed or staging failed
  bool responseTimedOut = false;
  bool downloadTimedOut = false;
  bool wasCanceled = false;
  int httpStatus = 0;
  bool lengthKnown = false;
  std::int64_t contentLength = 0;
  QByteArray etag;
  QByteArray contentRange;
  QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
  QString errorText;
  QString replyUrl;

  // The transfer ended early without a complete answer.
  bool unclean() const {
    // The last test catches a connection that closed without an error: 150 bytes received of an
    // announced 200. More bytes than announced do not count here; the later length checks reject
    // those.
    return networkError != QNetworkReply::NoError || responseTimedOut || downloadTimedOut ||
           (lengthKnown && contentLength > 0 && contentLength > received);
  }
};

// Runs the request in a nested event loop, writing its bytes to `staging`, under the context's
// cancel flag and generation and the response and download timeouts.
CopernicusTransfer transferCopernicusSource(const QNetworkRequest& request, QFile& staging,
                                            std::int64_t sizeLimit,
                                            const CopernicusDownloadContext& context) {
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(request);
  // The reply is registered and the generation compared under one lock. A cancellation that comes
  // before is seen here, and one that comes after finds the reply in the set, so none slips
  // through between the two.
  if (context.mutex != nullptr && context.replies != nullptr) {
    const std::lock_guard guard(*context.mutex);
    context.replies->insert(reply);
    if (context.generation != nullptr && *context.generation != context.expectedGeneration) {
      reply->abort();
    }
  }

  CopernicusTransfer transfer;
  // Moves what the reply has buffered into the staging file. Once the transfer is stopped, further
  // bytes are read and dropped.
  const auto takeBytes = [&] {
    if (!reply->isOpen()) {
      return;  // aborted: nothing more to read
    }
    const QByteArray bytes = reply->readAll();
    if (transfer.stop || bytes.isEmpty()) {
      return;
    }
    // Counted before the limit is tested, so that the count ends above the limit. The judgement
    // relies on this to tell an oversized source from a failed write, as both set the same stop
    // flag.
    transfer.received += bytes.size();
    if (transfer.received > sizeLimit) {
      transfer.stop = true;
      reply->abort();
      return;
    }
    if (staging.write(bytes) != bytes.size()) {
      transfer.stop = true;
      reply->abort();
    }
  };
  QTimer cancelPoll;
  QTimer responseTimer;
  QTimer downloadTimer;
  QEventLoop loop;
  if (context.cancel) {
    cancelPoll.setInterval(context.durations.cancelPollMs);
    QObject::connect(&cancelPoll, &QTimer::timeout, reply, [&] {
      if (context.cancel->load() && !reply->isFinished()) {
        reply->abort();
      }
    });
    cancelPoll.start();
    // Looks at the flag once at the start instead of waiting for the first poll interval.
    if (context.cancel->load()) {
      reply->abort();
    }
  }
  responseTimer.setSingleShot(true);
  QObject::connect(&responseTimer, &QTimer::timeout, reply, [&] {
    transfer.responseTimedOut = true;
    reply->abort();
  });
  downloadTimer.setSingleShot(true);
  QObject::connect(&downloadTimer, &QTimer::timeout, reply, [&] {
    transfer.downloadTimedOut = true;
    reply->abort();
  });
  // The first headers or progress end the response timeout, which therefore limits just the wait
  // for the server to react. The download timer keeps running and limits the transfer as a whole.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &responseTimer, &QTimer::stop);
  QObject::connect(reply, &QNetworkReply::downloadProgress, &responseTimer, &QTimer::stop);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, takeBytes);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  responseTimer.start(context.responseTimeoutMs);
  downloadTimer.start(context.downloadTimeoutMs);
  // An abort above may already have finished the reply before its signal was connected; entering
  // the loop then would wait for a quit that has already passed.
  if (!reply->isFinished()) {
    loop.exec();
  }
  cancelPoll.stop();
  responseTimer.stop();
  downloadTimer.stop();
  transfer.wasCanceled = copernicusCancelled(context);
  // The reply leaves the shared set before it is handed to deleteLater, so a concurrent abort
  // cannot meet a dead pointer. The generation is compared within the same lock, since the helper
  // would try to take it a second time.
  if (context.mutex != nullptr && context.replies != nullptr) {
    const std::lock_guard guard(*context.mutex);
    context.replies->remove(reply);
    if (!transfer.wasCanceled && context.generation != nullptr) {
      transfer.wasCanceled = *context.generation != context.expectedGeneration;
    }
  } else if (!transfer.wasCanceled) {
    transfer.wasCanceled = copernicusSuperseded(context);
  }
  // Collects bytes that arrived after the last readyRead was handled. This has to happen before
  // the staging file is closed.
  takeBytes();
  transfer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  transfer.contentLength =
      reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&transfer.lengthKnown);
  transfer.etag = reply->rawHeader("ETag");
  transfer.contentRange = reply->rawHeader("Content-Range");
  transfer.networkError = reply->error();
  transfer.errorText = reply->errorString();
  transfer.replyUrl = reply->url().toString();
  reply->deleteLater();
  // Closing flushes the buffered bytes. Later steps open the staging file by its path and compare
  // its size, so they need its full content on disk. The reply ends with the local manager, which
  // is why its values are copied out above.
  staging.close();
  return transfer;
}

// An interrupted transfer's bytes kept for the next attempt to resume after: a first part with a
// strong entity tag, or a suffix that continues the kept part exactly.
void keepInterruptedBytes(const CopernicusCellFiles& files, const CopernicusTransfer& transfer,
                          const std::optional<internal::CopernicusPartialState>& partial,
                          std::int64_t sizeLimit) {
  const std::int64_t received = transfer.received;
  // A first part is worth keeping when it can be checked later: 100 bytes of an announced 200,
  // within the size limit and with a strong tag. Otherwise the bytes are left for the caller to
  // remove.
  if (transfer.httpStatus == 200 && received > 0 && transfer.lengthKnown &&
      received < transfer.contentLength && transfer.contentLength <= sizeLimit &&
      internal::validCopernicusStrongEtag(transfer.etag)) {
    // QFile::rename does not overwrite an existing file, so an older pair has to go first.
    copernicusRemovePair(files.path);
    if (!QFile::rename(files.incoming, files.partial)) {
      return;
    }
    if (!internal::saveCopernicusPartialState(files.meta, {received, transfer.contentLength, transfer.etag},
                                              sizeLimit)) {
      copernicusRemovePair(files.path);
    }
  } else if (transfer.httpStatus == 206 && partial && received > 0) {
    const auto range = internal::parseCopernicusContentRange(transfer.contentRange);
    const std::int64_t length = range ? range->last - range->first + 1 : -1;
    if (range && range->first == partial->receivedBytes && range->total == partial->totalBytes &&
        range->total == range->last + 1 && transfer.etag == partial->etag && transfer.lengthKnown &&
        transfer.contentLength == length && received < length && range->first > 0 &&
        range->first < range->total && range->total <= sizeLimit &&
        internal::validCopernicusStrongEtag(partial->etag)) {
      internal::appendCopernicusPartialSuffix(files.partial, files.incoming, files.meta, *partial, received,
                                              sizeLimit);
    }
  }
}

// A complete answer's file to put before the staged bytes ("" for none), or the failure that ends
// the download.
std::variant<QString, CopernicusSourceDownloadResult> judgeTransfer(
    const CopernicusCellFiles& files, const CopernicusTransfer& transfer,
    const std::optional<internal::CopernicusPartialState>& partial, std::int64_t sizeLimit,
    CopernicusSourceDownloadResult result) {
  const QString& replyUrl = transfer.replyUrl;
  const std::int64_t received = transfer.received;
  const int httpStatus = transfer.httpStatus;
  // Removes the staged bytes, so it has to run after keepInterruptedBytes, which moves or copies
  // them first.
  const auto interrupted = [&] {
    QFile::remove(files.incoming);
    return copernicusFinished(
        result, CopernicusStatus::TransferFailed,
        QStringLiteral("Copernicus transfer interrupted: %1 (%2)").arg(replyUrl, transfer.errorText));
  };
  const QString inconsistent =
      QStringLiteral("Copernicus returned incomplete or inconsistent source bytes: %1");
  // Cancellation and the stop flag are judged before the network error, because both abort the
  // reply and would otherwise be reported as an interrupted transfer. A kept part from earlier
  // survives either case.
  if (transfer.wasCanceled) {
    QFile::remove(files.incoming);
    return copernicusCanceled(result);
  }
  if (transfer.stop) {
    QFile::remove(files.incoming);
    return copernicusFinished(
        result, CopernicusStatus::StorageFailed,
        received > sizeLimit
            ? QStringLiteral("Copernicus source tile exceeded the %1 MiB safety limit: %2")
                  .arg(sizeLimit / 1048576)
                  .arg(replyUrl)
            : QStringLiteral("Failed to stage Copernicus provider source: %1").arg(files.incoming));
  }
  // The server's clear answer that the cell does not exist, marked as confirmed so that the caller
  // can tell it from a temporary failure. A kept part has no use any more.
  if (httpStatus == 404 || transfer.networkError == QNetworkReply::ContentNotFoundError) {
    QFile::remove(files.incoming);
    copernicusRemovePair(files.path);
    result.confirmedUnavailable = true;
    return copernicusFinished(
        result, CopernicusStatus::NotAvailable,
        QStringLiteral("Copernicus GLO-30 source tile is unavailable: %1").arg(replyUrl));
  }
  // A range the server cannot satisfy would be sent again on every attempt: start afresh next time.
  if (httpStatus == 416) {
    copernicusRemovePair(files.path);
    return interrupted();
  }
  if ((httpStatus == 200 || httpStatus == 206) && transfer.unclean()) {
    keepInterruptedBytes(files, transfer, partial, sizeLimit);
    return interrupted();
  }
  if (transfer.networkError != QNetworkReply::NoError || transfer.responseTimedOut ||
      transfer.downloadTimedOut) {
    return interrupted();
  }
  if (httpStatus == 206) {
    const auto range = internal::parseCopernicusContentRange(transfer.contentRange);
    // The joined file must be complete down to the byte. With 100 of 200 kept, "bytes 100-199/200"
    // and 100 received fit: 199 - 100 + 1 is 100, and 100 + 100 is 200. A 206 without a kept part
    // is refused, since its beginning would be missing.
    const bool complete = partial && partial->receivedBytes > 0 && received > 0 && !transfer.etag.isEmpty() &&
                          transfer.etag == partial->etag && range && range->first == partial->receivedBytes &&
                          range->total <= sizeLimit && range->last - range->first + 1 == received &&
                          range->total == range->last + 1 &&
                          partial->receivedBytes + received == partial->totalBytes &&
                          (!transfer.lengthKnown || transfer.contentLength == received);
    if (!complete) {
      QFile::remove(files.incoming);
      copernicusRemovePair(files.path);
      return copernicusFinished(result, CopernicusStatus::TransferFailed, inconsistent.arg(replyUrl));
    }
    return files.partial;
  }
  // A full answer needs no prefix, even if a resume was requested, so the returned path is empty.
  // An empty body, or one that differs from the announced length, is refused.
  if (httpStatus == 200) {
    if (received < 1 || (transfer.lengthKnown && transfer.contentLength != received)) {
      QFile::remove(files.incoming);
      return copernicusFinished(result, CopernicusStatus::TransferFailed, inconsistent.arg(replyUrl));
    }
    return QString();
  }
  QFile::remove(files.incoming);
  return copernicusFinished(
      result, CopernicusStatus::TransferFailed,
      QStringLiteral("Copernicus upstream rejected request: HTTP %1, %2").arg(httpStatus).arg(replyUrl));
}

// The whole file is assembled beside the cell and checked as its GeoTIFF before it takes the
// cell's name: an error page or another cell's file must not become this cell's source.
CopernicusSourceDownloadResult publishCopernicusCell(const CopernicusCellFiles& files,
                                                     const CopernicusSourceAddress& address,
                                                     const QString& replyUrl, const QString& prefix,
                                                     CopernicusSourceDownloadResult result) {
  const QString& path = files.path;
  // A failure here leaves the kept part in place, so the next attempt can resume from it.
  if (!internal::publishCopernicusSource(files.assembled, files.incoming, prefix)) {
    QFile::remove(files.incoming);
    QFile::remove(files.assembled);
    return copernicusFinished(result, CopernicusStatus::StorageFailed,
                              QStringLiteral("Failed to publish complete Copernicus source: %1").arg(path));
  }
  const QString problem = copernicusStagedSourceProblem(files.assembled, address);
  // The kept part is dropped as well, because it may be the source of the bad content and would
  // spoil each further resume.
  if (!problem.isEmpty()) {
    QFile::remove(files.incoming);
    QFile::remove(files.assembled);
    copernicusRemovePair(path);
    return copernicusFinished(
        result, CopernicusStatus::TransferFailed,
        QStringLiteral("Copernicus returned incomplete or inconsistent source bytes: %1")
            .arg(QStringLiteral("%1 (%2)").arg(replyUrl, problem)));
  }
  // The old file and its record go before the rename, as rename does not overwrite, and the old
  // record must not stand beside new content.
  QFile::remove(path);  // an empty file of that name counts as absent
  QFile::remove(copernicusSourceRecordPath(path));
  if (!QFile::rename(files.assembled, path)) {
    QFile::remove(files.incoming);
    QFile::remove(files.assembled);
    return copernicusFinished(result, CopernicusStatus::StorageFailed,
                              QStringLiteral("Failed to publish complete Copernicus source: %1").arg(path));
  }
  QFile::remove(files.incoming);
  copernicusRemovePair(path);
  // A cell without a record would not be vouched for, so it is removed again when recording fails,
  // and a later request downloads it anew.
  if (!recordCopernicusSourceCell(path)) {
    QFile::remove(path);
    return copernicusFinished(
        result, CopernicusStatus::StorageFailed,
        QStringLiteral("Failed to record the downloaded Copernicus source: %1").arg(path));
  }
  result.status = CopernicusStatus::Ready;
  result.downloaded = true;
  return result;
}

}  // namespace

namespace {

// Looks in the cache, takes the cell's lock, looks again, and then stages, judges and publishes.
// The path is set in the result early, so that later failures carry it and the caller can examine
// the file found there.
CopernicusSourceDownloadResult fetchCopernicusSourceTile(const QString& cacheRoot,
                                                         const CopernicusSourceAddress& address,
                                                         bool remoteFetch,
                                                         const CopernicusDownloadContext& context) {
  CopernicusSourceDownloadResult result;
  if (copernicusCancelled(context)) {
    return copernicusCanceled(result);
  }
  const QString path = copernicusSourceTileCachePath(cacheRoot, address);
  result.path = path;
  // The common case, answered without the lock or a request.
  if (copernicusCellFilePresent(path)) {
    result.status = CopernicusStatus::Ready;
    return result;
  }
  if (!remoteFetch) {
    result.message =
        QStringLiteral(
            "Copernicus provider-native source tile is not cached and remote fetching is disabled: %1")
            .arg(path);
    return result;
  }
  const QString directory = QFileInfo(path).path();
  if (!makeOwnerOnlyDirectory(cacheRoot, directory)) {
    return copernicusFinished(
        result, CopernicusStatus::StorageFailed,
        QStringLiteral("Failed to create Copernicus provider cache directory: %1").arg(directory));
  }
  // The lock is released when this object goes out of scope, which covers each return below.
  QLockFile lock(path + QStringLiteral(".lock"));
  if (std::optional<CopernicusSourceDownloadResult> ended = lockCopernicusCell(lock, path, context, result)) {
    return *ended;
  }
  if (copernicusCancelled(context) || copernicusSuperseded(context)) {
    return copernicusCanceled(result);
  }
  // Another thread or process may have filled the cell during the wait; without this second look
  // it would be downloaded again.
  if (copernicusCellFilePresent(path)) {
    result.status = CopernicusStatus::Ready;
    return result;
  }
  const CopernicusCellFiles files(path);
  const std::int64_t sizeLimit = context.durations.sizeLimitBytes;
  const auto partial = internal::loadCopernicusPartialState(files.partial, files.meta, sizeLimit);
  // Leftovers that do not form a valid pair are cleared, so they cannot get in the way of a new
  // part.
  if (!partial) {
    copernicusRemovePair(path);
  }
  QFile::remove(files.incoming);
  QFile staging(files.incoming);
  if (!staging.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return copernicusFinished(result, CopernicusStatus::StorageFailed,
                              QStringLiteral("Failed to stage Copernicus source %1: %2")
                                  .arg(files.incoming, staging.errorString()));
  }
  if (copernicusSuperseded(context) || copernicusCancelled(context)) {
    staging.close();
    QFile::remove(files.incoming);
    return copernicusCanceled(result);
  }
  const CopernicusTransfer transfer = transferCopernicusSource(
      copernicusSourceRequest(address, context, partial), staging, sizeLimit, context);
  std::variant<QString, CopernicusSourceDownloadResult> judged =
      judgeTransfer(files, transfer, partial, sizeLimit, result);
  if (auto* ended = std::get_if<CopernicusSourceDownloadResult>(&judged)) {
    return std::move(*ended);
  }
  // The last point at which a cancellation takes effect; publishing runs through once it has
  // begun.
  if (copernicusCancelled(context)) {
    QFile::remove(files.incoming);
    return copernicusCanceled(result);
  }
  return publishCopernicusCell(files, address, transfer.replyUrl, std::get<QString>(judged),
                               std::move(result));
}

}  // namespace

// A cell file the cache holds without a download that vouches for it (copied in from a backup or
// another machine) is not used; when no download takes its place, the failure says so and why,
// not only why the download failed. The file is judged again only then: it is what the fetch left.
CopernicusSourceDownloadResult downloadCopernicusSourceTile(const QString& cacheRoot,
                                                            const CopernicusSourceAddress& address,
                                                            bool remoteFetch,
                                                            const CopernicusDownloadContext& context) {
  CopernicusSourceDownloadResult result = fetchCopernicusSourceTile(cacheRoot, address, remoteFetch, context);
  // Ready and canceled results go back as they are, as does a failure with no file at the path,
  // since there is no unused cell to explain.
  if (result.status == CopernicusStatus::Ready || result.status == CopernicusStatus::Canceled ||
      !QFileInfo::exists(result.path)) {
    return result;
  }
  const QString problem = copernicusSourceCellProblem(result.path);
  // Just the message changes: the cell's problem is put before the original failure text, and the
  // status still tells why no download took its place.
  if (!problem.isEmpty()) {
    result.message = QStringLiteral("The Copernicus cell %1 in the terrain cache was not used: %2. %3")
                         .arg(result.path, problem, result.message);
  }
  return result;
}

}  // namespace velto::map_server
