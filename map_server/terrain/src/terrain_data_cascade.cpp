/*
 * Fetches normalized terrain tiles from other MAP servers over HTTP and stores them at the tile's
 * normal path. fetchNormalizedFromUpstreams tries the configured upstreams in order: it sends the
 * request through a per-thread network manager, hands the copied reply to
 * classifyTerrainUpstreamReply and writes an accepted tile to disk. Answers and connection
 * failures are noted in cascadeHealth_, which is asked before an upstream is contacted again. A
 * trace of visited instance ids keeps a request from circling between servers. setCascadeConfig
 * swaps the settings under cascadeMutex_ and, when upstreams or direct fetch change, raises
 * cancelGeneration_ so that running fetches give up.
 */
#include <velto/map_server/maptiles.h>
#include <velto/map_server/terrain_cascade.h>
#include <velto/map_server/terrain_data.h>
#include <velto/map_server/terrain_transfer.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace velto::map_server {

namespace {

// Limit for a tile in its plain form; the body as transferred is held to
// maximumCompressedTerrainTileBytes() instead.
constexpr int kTerrainLargestTileBytes = 8642;

// An upstream with a WireGuard profile is reached through a SOCKS5 proxy. Without that proxy it
// counts as down and is skipped, so its traffic does not leave outside the tunnel. An upstream
// without a profile is never down in this sense.
bool terrainUpstreamTunnelDown(const MapCascadeUpstream& upstream) {
  return !upstream.wireGuardProfileId.isEmpty() && upstream.proxy.type() != QNetworkProxy::Socks5Proxy;
}

// One thread's network managers, kept per proxy until the cancel generation moves on.
struct TerrainCascadeManagers {
  std::uint64_t generation = 0;
  bool built = false;
  QHash<QString, QNetworkAccessManager*> managers;
  bool releasedWithApplication = false;

  void clear() {
    // After the application object is gone a manager cannot be deleted safely: it is abandoned.
    if (QCoreApplication::instance() != nullptr) {
      qDeleteAll(managers);
    }
    managers.clear();
  }
  ~TerrainCascadeManagers() { clear(); }
  void releaseWithApplicationOnItsThread();

  // The returned manager stays owned by this struct and is valid until a call on the same thread
  // brings another generation, which deletes them all. Upstreams without a profile share the
  // "direct" manager; the others share one per proxy key.
  QNetworkAccessManager* take(std::uint64_t current, const MapCascadeUpstream& upstream) {
    if (!built || generation != current) {
      clear();
      generation = current;
      built = true;
    }
    const bool viaProxy = !upstream.wireGuardProfileId.isEmpty();
    const QString key = viaProxy ? cascadeProxyKey(upstream.proxy) : QStringLiteral("direct");
    // operator[] inserts a null pointer for a new key, and the reference lets the new manager be
    // stored in place. Nothing may insert into the hash before that, as a rehash would leave the
    // reference dangling.
    QNetworkAccessManager*& manager = managers[key];
    if (manager == nullptr) {
      releaseWithApplicationOnItsThread();
      manager = new QNetworkAccessManager();
      if (viaProxy) {
        manager->setProxy(upstream.proxy);
      }
    }
    return manager;
  }
};

// A QNetworkAccessManager belongs to the thread that created it, so each thread keeps its own set
// and no lock is needed.
thread_local TerrainCascadeManagers terrainCascadeManagers;

// The application thread's managers would outlive the application object (its thread-locals go
// at exit) and be abandoned: they go while it is destroyed instead.
void releaseApplicationThreadCascadeManagers() {
  terrainCascadeManagers.clear();
  // Qt runs a post routine once, so the flag is lowered to let a later application object on this
  // thread register again.
  terrainCascadeManagers.releasedWithApplication = false;
}

void TerrainCascadeManagers::releaseWithApplicationOnItsThread() {
  QCoreApplication* application = QCoreApplication::instance();
  // Other threads need no routine, since their managers go when the thread's own storage is
  // destroyed. The flag keeps the routine from being registered for each new manager.
  if (!releasedWithApplication && application != nullptr &&
      QThread::currentThread() == application->thread()) {
    releasedWithApplication = true;
    qAddPostRoutine(releaseApplicationThreadCascadeManagers);
  }
}

// Upstreams are compared by position, so the same servers in another order count as a change. A
// different poorInternetMode alone does not, and running fetches go on with the copy they hold.
bool terrainCascadeChanged(const MapCascadeConfig& before, const MapCascadeConfig& after) {
  if (before.upstreams.size() != after.upstreams.size()) {
    return true;
  }
  for (qsizetype i = 0; i < before.upstreams.size(); ++i) {
    if (!(before.upstreams[i] == after.upstreams[i])) {
      return true;
    }
  }
  return before.allowDirectFetch != after.allowDirectFetch;
}

TerrainProviderTileResult terrainCascadeResult(TerrainProviderFetchStatus status, const QString& message) {
  TerrainProviderTileResult result;
  result.status = status;
  result.message = message;
  return result;
}

}  // namespace

// The order is dataset, zoom, x, y: dataset "dem" with z 5, x 17, y 11 gives
// /terrain/v1/dem/5/17/11.velterrain.
QString terrainUpstreamTilePath(const QString& dataset, const TerrainTileAddress& address) {
  return QStringLiteral("/terrain/v1/%1/%2/%3/%4.velterrain")
      .arg(dataset)
      .arg(address.z)
      .arg(address.x)
      .arg(address.y);
}

// Judges a reply from its copied fields alone, without network or shared state. Unreachable means
// no MAP server answered, Accepted means ask again later, Failed means a server answered without a
// usable tile, and Tile carries the checked plain bytes. The checks run from cheap to costly, with
// decompression and decoding last.
TerrainUpstreamVerdict classifyTerrainUpstreamReply(const QString& upstream,
                                                    const TerrainUpstreamReply& reply, const QString& dataset,
                                                    const TerrainTileAddress& address,
                                                    bool poorInternetMode) {
  TerrainUpstreamVerdict verdict;
  if (!reply.httpStatus) {
    verdict.outcome = TerrainUpstreamOutcome::Unreachable;
    verdict.message =
        QStringLiteral("MAP upstream '%1' is unreachable: %2").arg(upstream, reply.networkErrorText);
    return verdict;
  }
  const int status = *reply.httpStatus;
  // A 5xx without a valid instance id may come from a gateway in front of the server, so it counts
  // as unreachable. A 5xx with the id comes from the server itself and ends as Failed below.
  if (status >= 500 && !isCascadeInstanceId(reply.instanceId)) {
    verdict.outcome = TerrainUpstreamOutcome::Unreachable;
    verdict.message =
        QStringLiteral("MAP upstream '%1' returned HTTP %2 without MAP identity").arg(upstream).arg(status);
    return verdict;
  }
  verdict.outcome = TerrainUpstreamOutcome::Failed;
  if (status == 202) {
    bool ok = false;
    const long long seconds = reply.retryAfter.toLongLong(&ok);
    verdict.outcome = TerrainUpstreamOutcome::Accepted;
    // The wait is kept between 1 and 5 seconds: "30" becomes 5, while "0", a missing header or a
    // date in place of a number becomes 1.
    verdict.retryAfterSeconds = int(std::clamp<long long>(ok ? seconds : 0, 1, 5));
    return verdict;
  }
  // A 200 whose transfer broke off also lands here, because networkError is set although the
  // status looks good.
  if (status != 200 || reply.networkError) {
    verdict.busy = reply.upstreamStatus == "busy";
    verdict.message = verdict.busy
                          ? QStringLiteral("MAP upstream '%1' is busy").arg(upstream)
                          : QStringLiteral("MAP upstream '%1' returned HTTP %2").arg(upstream).arg(status);
    return verdict;
  }
  // Parameters after the semicolon are dropped, so a type followed by "; charset=utf-8" still
  // matches.
  const QByteArray contentType = reply.contentType.split(';').first().trimmed().toLower();
  bool lengthOk = false;
  const long long length = reply.contentLength.toLongLong(&lengthOk);
  const bool zstd = reply.contentEncoding == "zstd";
  // Compressed bodies pass only in poorInternetMode, the one mode that asks for them. A
  // Content-Length that is missing or unreadable is ignored, but a readable one must equal the
  // body size, which catches truncated replies.
  if (contentType != terrainTileMimeType().toLatin1() || reply.revision != "2" ||
      !(reply.contentEncoding.isEmpty() || (zstd && poorInternetMode)) || reply.body.isEmpty() ||
      reply.body.size() > maximumCompressedTerrainTileBytes() || (lengthOk && length != reply.body.size())) {
    verdict.message =
        QStringLiteral("MAP upstream '%1' returned an incompatible terrain representation").arg(upstream);
    return verdict;
  }
  QByteArray tile = reply.body;
  if (zstd) {
    QString error;
    const std::optional<QByteArray> plain = decompressTerrainTileFromTransfer(reply.body, &error);
    if (!plain) {
      verdict.message = QStringLiteral("MAP upstream '%1': %2").arg(upstream, error);
      return verdict;
    }
    tile = *plain;
  }
  if (tile.size() > kTerrainLargestTileBytes) {
    verdict.message = QStringLiteral("MAP upstream returned oversized canonical terrain");
    return verdict;
  }
  QString error;
  const std::optional<TerrainTile> decoded = decodeTerrainTile(tile, &error);
  // A tile that decodes well may still belong elsewhere; storing it under the requested address
  // would show wrong terrain there.
  if (!decoded || decoded->dataset != dataset || !(decoded->address == address)) {
    verdict.message =
        QStringLiteral("MAP upstream '%1' returned invalid terrain data: %2").arg(upstream, error);
    return verdict;
  }
  verdict.outcome = TerrainUpstreamOutcome::Tile;
  verdict.tile = tile;
  return verdict;
}

// The new settings are stored even when nothing relevant changed, since poorInternetMode may
// differ. Only a relevant change cancels running fetches and forgets what was learned about the
// old upstreams.
void TerrainData::setCascadeConfig(const MapCascadeConfig& config) {
  bool changed = false;
  {
    const std::lock_guard lock(cascadeMutex_);
    changed = terrainCascadeChanged(cascade_, config);
    cascade_ = config;
  }
  if (changed) {
    cancelGeneration_.fetch_add(1);
    cascadeHealth_.reset();
  }
}

// Returns a copy, so callers can work through the upstreams without holding cascadeMutex_ during
// slow network calls.
MapCascadeConfig TerrainData::cascadeConfig() const {
  const std::lock_guard lock(cascadeMutex_);
  return cascade_;
}

// Names the upstreams a request with this trace could use, in configured order. Cooldown is not
// considered here, though the fetch itself does skip upstreams that are cooling down.
QStringList TerrainData::cascadeCandidates(const QByteArray& trace) const {
  const MapCascadeConfig config = cascadeConfig();
  const QList<QByteArray> traceIds = cascadeTraceIds(trace);
  QStringList names;
  for (const MapCascadeUpstream& upstream : config.upstreams) {
    if (!terrainUpstreamTunnelDown(upstream) && !cascadeHealth_.instanceInTrace(upstream.name, traceIds)) {
      names.append(upstream.name);
    }
  }
  return names;
}

// One refusing upstream is enough for a conflict; an empty list of names gives false.
bool TerrainData::cascadeJoinConflicts(const QStringList& names, const QByteArray& trace) const {
  const QList<QByteArray> traceIds = cascadeTraceIds(trace);
  const QByteArray own = cascadeInstanceId();
  return std::any_of(names.begin(), names.end(),
                     [&](const QString& name) { return cascadeHealth_.refusesJoin(name, traceIds, own); });
}

// A steady clock by default, so a change of the system time neither stretches nor cuts short a
// wait. Its values must not be mixed with the wall clock times given to cascadeHealth_.
std::int64_t TerrainData::cascadeNowMs() const {
  if (durations_.cascadeClockMs) {
    return durations_.cascadeClockMs();
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Returns false as soon as cancellation is seen and true once the time is up. The wait is cut into
// steps of at most 50 ms: with cascadeRetrySecondMs at 1000, a wait of 3 seconds takes about 60
// steps, and a cancel is noticed at the next one.
bool TerrainData::waitOutRetry(int retryAfterSeconds, const std::function<bool()>& cancelled) const {
  const std::int64_t waitEnds =
      cascadeNowMs() + std::int64_t(retryAfterSeconds) * durations_.cascadeRetrySecondMs;
  for (std::int64_t now = cascadeNowMs(); now < waitEnds; now = cascadeNowMs()) {
    if (cancelled()) {
      return false;
    }
    const std::int64_t step = std::max<std::int64_t>(1, std::min<std::int64_t>(50, waitEnds - now));
    if (durations_.cascadeSleepMs) {
      durations_.cascadeSleepMs(step);
    } else {
      QThread::msleep(static_cast<unsigned long>(step));
    }
  }
  return true;
}

// Blocks the calling thread until a tile is stored, the upstreams are used up or the fetch is
// cancelled. Failures of an upstream lead on to the next one, but a local storage error ends the
// call at once, because another upstream's tile would go to the same place.
TerrainProviderTileResult TerrainData::fetchNormalizedFromUpstreams(const QString& dataset,
                                                                    const TerrainTileAddress& address,
                                                                    const TerrainCancelFlag& cancelFlag,
                                                                    const QByteArray& trace,
                                                                    bool* upstreamBusy) const {
  if (upstreamBusy != nullptr) {
    *upstreamBusy = false;
  }
  const MapCascadeConfig config = cascadeConfig();
  TerrainProviderTileResult result = terrainCascadeResult(TerrainProviderFetchStatus::SourceUnavailable, {});
  if (config.upstreams.isEmpty()) {
    return result;
  }
  const std::uint64_t generation = cancelGeneration_.load();
  // A fetch stops either through the caller's own flag or because the generation moved on since it
  // began.
  const auto cancelled = [&] {
    return cancelGeneration_.load() != generation || (cancelFlag && cancelFlag->load());
  };
  const QString canceledMessage = QStringLiteral("Terrain cascade canceled");
  const QByteArray own = cascadeInstanceId();
  // This server adds itself to the list sent on: trace "a,b" and own id "c" give "a,b,c". An
  // upstream can then recognise a request that has already passed through it.
  const QByteArray visited = trace.isEmpty() ? own : trace + ',' + own;
  const QList<QByteArray> traceIds = cascadeTraceIds(trace);
  const QString tilePath = terrainUpstreamTilePath(dataset, address);

  // An upstream's 404 means it has no such tile: when every asked upstream says so, the tile is
  // unavailable rather than the download failed.
  bool anyAsked = false;
  bool everyAskedSaidNotFound = true;
  for (const MapCascadeUpstream& upstream : config.upstreams) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (terrainUpstreamTunnelDown(upstream) || cascadeHealth_.coolingDown(upstream.name, now) ||
        cascadeHealth_.instanceInTrace(upstream.name, traceIds)) {
      continue;
    }
    if (cancelled()) {
      return terrainCascadeResult(TerrainProviderFetchStatus::Cancelled, canceledMessage);
    }
    QUrl url = upstream.url;
    QString basePath = url.path(QUrl::FullyDecoded);
    // The tile path starts with a slash, so one at the end of the base is dropped: "/maps/" leads
    // to "/maps/terrain/v1/..." without a double slash.
    if (basePath.endsWith(u'/')) {
      basePath.chop(1);
    }
    url.setPath(basePath + tilePath, QUrl::DecodedMode);
    QNetworkRequest request(url);
    // Redirects are not followed, so the API key goes only to the configured address. A 3xx reply
    // is treated as a failed answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(10000);
    request.setRawHeader("Accept", terrainTileMimeType().toLatin1());
    // Setting this header by hand also turns off Qt's automatic decompression, so the body arrives
    // as sent and the classifier must unpack zstd itself.
    request.setRawHeader("Accept-Encoding", config.poorInternetMode ? "zstd" : "identity");
    request.setRawHeader("X-VELTO-Cascade-Visited", visited);
    request.setRawHeader("X-VELTO-Tile-Delivery", "cache-first");
    if (!upstream.apiKey.isEmpty()) {
      request.setRawHeader("X-API-Key", upstream.apiKey);
    }
    QNetworkAccessManager* manager = terrainCascadeManagers.take(generation, upstream);
    // Taken outside the loop, so all repeats after a 202 share one delivery limit.
    const std::int64_t askedSince = cascadeNowMs();
    for (;;) {
      upstreamFetchesInProgress_.fetch_add(1);
      QNetworkReply* reply = manager->get(request);
      QEventLoop loop;
      QTimer poll;
      QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
      // The cancel state is only a pair of atomics and wakes nobody, so a timer looks at it every
      // 50 ms. abort() makes the reply finish, which ends the event loop.
      QObject::connect(&poll, &QTimer::timeout, reply, [&] {
        if (cancelled() && !reply->isFinished()) {
          reply->abort();
        }
      });
      // Stops an oversized download early, by its announced size or by the bytes received so far.
      // An unknown total is reported as -1 and passes, which is why the received count is tested
      // too.
      QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                       [reply](qint64 received, qint64 total) {
                         if (received > maximumCompressedTerrainTileBytes() ||
                             total > maximumCompressedTerrainTileBytes()) {
                           reply->abort();
                         }
                       });
      poll.start(50);
      // If the reply has already finished, its signal will not come again and exec() would wait
      // for nothing.
      if (!reply->isFinished()) {
        loop.exec();
      }
      poll.stop();
      upstreamFetchesInProgress_.fetch_sub(1);

      TerrainUpstreamReply answer;
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (status.isValid()) {
        answer.httpStatus = status.toInt();
      }
      anyAsked = true;
      answer.networkError = reply->error() != QNetworkReply::NoError;
      answer.networkErrorText = reply->errorString();
      answer.instanceId = reply->rawHeader("X-VELTO-Instance").trimmed();
      answer.upstreamStatus = reply->rawHeader("X-VELTO-Upstream-Status").trimmed();
      answer.retryAfter = reply->rawHeader("Retry-After").trimmed();
      answer.revision = reply->rawHeader("X-VELTO-Terrain-Revision").trimmed();
      answer.contentType = reply->rawHeader("Content-Type").trimmed();
      answer.contentEncoding = reply->rawHeader("Content-Encoding").trimmed();
      answer.contentLength = reply->rawHeader("Content-Length").trimmed();
      if (answer.httpStatus == 200 && !answer.networkError) {
        answer.body = reply->readAll();
      }
      delete reply;

      // Checked before the health record is touched: a reply aborted by our own cancel would
      // otherwise be held against the upstream as unreachable.
      if (cancelled()) {
        return terrainCascadeResult(TerrainProviderFetchStatus::Cancelled, canceledMessage);
      }
      const TerrainUpstreamVerdict verdict =
          classifyTerrainUpstreamReply(upstream.name, answer, dataset, address, config.poorInternetMode);
      const std::int64_t answeredAt = QDateTime::currentMSecsSinceEpoch();
      if (verdict.outcome == TerrainUpstreamOutcome::Unreachable) {
        cascadeHealth_.recordUnreachable(upstream.name, verdict.message, answeredAt);
        everyAskedSaidNotFound = false;
        result = terrainCascadeResult(TerrainProviderFetchStatus::NetworkError, verdict.message);
        break;
      }
      // Any answer from a MAP server counts as contact, even a 202, a 404 or a busy reply.
      cascadeHealth_.recordAnswered(upstream.name, answer.instanceId, answeredAt);
      if (verdict.outcome == TerrainUpstreamOutcome::Accepted) {
        // The limit is tested before waiting, not during it. With a limit of 30000 ms, a 202 at
        // 29999 ms still earns one more wait and request.
        if (cascadeNowMs() - askedSince >= durations_.cascadeDeliveryLimitMs) {
          everyAskedSaidNotFound = false;
          result = terrainCascadeResult(
              TerrainProviderFetchStatus::NetworkError,
              QStringLiteral("MAP upstream '%1' did not deliver the terrain tile within %2 s")
                  .arg(upstream.name)
                  .arg(durations_.cascadeDeliveryLimitMs / 1000));
          break;
        }
        if (!waitOutRetry(verdict.retryAfterSeconds, cancelled)) {
          return terrainCascadeResult(TerrainProviderFetchStatus::Cancelled, canceledMessage);
        }
        continue;
      }
      if (verdict.outcome == TerrainUpstreamOutcome::Failed) {
        if (verdict.busy && upstreamBusy != nullptr) {
          *upstreamBusy = true;
        }
        // One answer other than 404 spoils the flag for good: 404 and 404 end as
        // SourceUnavailable, 404 and 500 as NetworkError. The message is that of the last failure.
        everyAskedSaidNotFound = everyAskedSaidNotFound && answer.httpStatus == 404;
        result = terrainCascadeResult(TerrainProviderFetchStatus::NetworkError, verdict.message);
        break;
      }
      if (cancelled()) {
        return terrainCascadeResult(TerrainProviderFetchStatus::Cancelled, canceledMessage);
      }
      const QString path = normalizedTilePath(dataset, address);
      QString error;
      if (!ensureNormalizedTileDirectory(QFileInfo(path).absolutePath(), &error)) {
        return terrainCascadeResult(TerrainProviderFetchStatus::SourceReadError, error);
      }
      // QSaveFile writes to a temporary file and puts it in place on commit, so readers do not
      // meet a half-written tile. Leaving early without a commit keeps any file already there.
      QSaveFile file(path);
      // Permissions are narrowed before the first byte is written.
      if (!file.open(QIODevice::WriteOnly) || !restrictFileToOwner(file)) {
        return terrainCascadeResult(TerrainProviderFetchStatus::SourceReadError, file.errorString());
      }
      if (file.write(verdict.tile) != verdict.tile.size()) {
        file.cancelWriting();
        return terrainCascadeResult(TerrainProviderFetchStatus::SourceReadError, file.errorString());
      }
      if (!file.commit()) {
        return terrainCascadeResult(TerrainProviderFetchStatus::SourceReadError, file.errorString());
      }
      TerrainProviderTileResult stored = terrainCascadeResult(TerrainProviderFetchStatus::Ready, {});
      // The caller gets no bytes here; the tile is now to be read from the local store, hence the
      // Cache origin.
      stored.origin = TerrainDataOrigin::Cache;
      return stored;
    }
  }
  // anyAsked matters because the flag starts out true: with every upstream skipped, nobody has
  // said that the tile does not exist.
  if (anyAsked && everyAskedSaidNotFound) {
    result.status = TerrainProviderFetchStatus::SourceUnavailable;
  }
  return result;
}

}  // namespace velto::map_server
