/*
 * Fetches map tiles over HTTP, from a tile server or, once cascade settings are given, from an
 * upstream MAP server, and reports through requestFinished or requestError. get() runs
 * getAttempt(), whose reply ends in handleReply(); that sorts out cancels, oversize bodies and
 * timeouts before it looks at the status, and may start another attempt after a delay. Tile bodies
 * then pass checkTileReplyBody(). configureCascade() has to come before get(), as it decides the
 * headers, timeouts and retry rules.
 */
#include <velto/map_server/cascade_upstream_health.h>
#include <velto/map_server/http_client_tilefetch.h>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace velto::map_server {

namespace {

using Reason = TileHttpClient::RequestFailureReason;

// Dynamic properties set on a reply just before it is aborted. An abort looks the same to
// handleReply() whatever its cause, so these tell the two limits apart from a cancel.
const char kTileReplyTooLarge[] = "velto_too_large";
const char kTileReplyOverallTimeout[] = "velto_overall_timeout";

QString tileTooLargeMessage(std::int64_t maximumBytes) {
  return QStringLiteral("Tile response exceeds the maximum size of %1 bytes").arg(maximumBytes);
}

QString tileMediaType(const QByteArray& contentType) {
  // Parameters are cut off, so "Image/PNG; q=1" becomes "image/png"; a missing header gives an
  // empty string.
  const qsizetype semicolon = contentType.indexOf(';');
  return QString::fromLatin1(semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

}  // namespace

bool hasSupportedImageSignature(const QByteArray& body) {
  static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
  if (body.startsWith(png)) {
    return true;
  }
  if (body.size() >= 3 && body.startsWith("\xFF\xD8\xFF")) {
    return true;
  }
  // RIFF also holds other formats, so the tag at bytes 8 to 11 must match too; bytes 4 to 7 are a
  // size and are skipped.
  return body.size() >= 12 && body.startsWith("RIFF") && body.mid(8, 4) == "WEBP";
}

// Returns the first rule a tile body breaks; handleReply() takes a reason of 0 or more as failure.
// The cascade checks run first, so a cut-off body is reported as truncated and not as a bad image.
TileReplyCheck checkTileReplyBody(bool cascade, const QByteArray& body, const QByteArray& contentLengthHeader,
                                  const QByteArray& rasterSourceHeader,
                                  const QByteArray& expectedRasterSource, const QByteArray& contentTypeHeader,
                                  std::int64_t maximumBytes) {
  const auto invalid = [](const QString& message) {
    return TileReplyCheck{static_cast<int>(Reason::InvalidResponse), message};
  };
  if (cascade) {
    bool numeric = false;
    const qlonglong length = contentLengthHeader.trimmed().toLongLong(&numeric);
    // A missing or non-numeric Content-Length skips this test. A header of 1024 with 1000 bytes
    // received rejects the tile.
    if (numeric && (length < 0 || length != body.size())) {
      return invalid(QStringLiteral("Truncated MAP upstream raster tile response"));
    }
    // The fingerprint sent with the request must come back unchanged, or an image from another
    // source with the same provider id would pass for this one.
    if (rasterSourceHeader != expectedRasterSource) {
      return invalid(QStringLiteral("MAP upstream raster source/style mismatch or missing identity"));
    }
  }
  if (body.isEmpty()) {
    return invalid(QStringLiteral("Tile server returned an empty response"));
  }
  if (body.size() > maximumBytes) {
    return invalid(tileTooLargeMessage(maximumBytes));
  }
  const QString mediaType = tileMediaType(contentTypeHeader);
  // No type and the generic octet-stream go on to the signature test; text/html, for one, stops
  // here.
  if (!mediaType.isEmpty() && mediaType != QStringLiteral("application/octet-stream") &&
      !mediaType.startsWith(QStringLiteral("image/"))) {
    return invalid(QStringLiteral("Unexpected tile content type: %1").arg(mediaType));
  }
  if (!hasSupportedImageSignature(body)) {
    return invalid(QStringLiteral("Tile response is not a supported PNG, JPEG, or WebP image"));
  }
  return {};
}

QString tileUrlForLog(const QString& url) {
  const QUrl parsed(url, QUrl::TolerantMode);
  if (!parsed.isValid()) {
    // An absent mark counts as the full length, so the minimum is the first mark present:
    // "tile?k=1#a" gives "tile".
    const qsizetype cut = std::min(url.indexOf(u'?') < 0 ? url.size() : url.indexOf(u'?'),
                                   url.indexOf(u'#') < 0 ? url.size() : url.indexOf(u'#'));
    return url.left(cut);
  }
  return parsed.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

TileHttpClient::TileHttpClient(QNetworkAccessManager* networkManager, QString baseUrl, QObject* parent)
    : QObject(parent), networkManager_(networkManager), baseUrl_(std::move(baseUrl)) {}

QByteArray TileHttpClient::userAgent() {
  return QByteArrayLiteral("velto-server-map/1.0 (https://velto.example.org)");
}

void TileHttpClient::configureCascade(const QByteArray& apiKey, const QByteArray& rasterSource,
                                      const QByteArray& cascadeVisited, bool lossyTransfer,
                                      std::int32_t jpegQuality) {
  apiKey_ = apiKey;
  rasterSource_ = rasterSource;
  cascadeVisited_ = cascadeVisited;
  lossyTransfer_ = lossyTransfer;
  jpegQuality_ = jpegQuality;
  cascadeRequest_ = true;
}

void TileHttpClient::get(const QString& path) {
  canceled_ = false;
  requestPath_ = path;
  getAttempt(path, 0);
}

void TileHttpClient::fail(RequestFailureReason reason, const QString& error) {
  emit requestError(reason, error);
}

void TileHttpClient::cancel() {
  if (thread() != QThread::currentThread()) {
    // A call from another thread is queued to the thread this object lives in, as the reply must
    // be used there.
    QMetaObject::invokeMethod(
        this, [this] { cancel(); }, Qt::QueuedConnection);
    return;
  }
  // Set before abort(), which can emit finished() at once, so that handleReply() sees a cancel and
  // not a timeout. Between attempts there is no reply, and the next getAttempt() finds the flag.
  canceled_ = true;
  if (currentReply_ && !currentReply_->isFinished()) {
    currentReply_->abort();
  }
}

void TileHttpClient::prepareRequest(QNetworkRequest& request) const {
  if (!cascadeRequest_) {
    return;
  }
  // A redirect is not followed, so the API key header goes to no other host; the 3xx status ends
  // as UpstreamError.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(times_.cascadeTransferTimeoutMs);
  request.setRawHeader("X-VELTO-Tile-Delivery", "cache-first");
  if (!apiKey_.isEmpty()) {
    request.setRawHeader("X-API-Key", apiKey_);
  }
  request.setRawHeader("X-VELTO-Raster-Source", rasterSource_);
  request.setRawHeader("X-VELTO-Cascade-Visited", cascadeVisited_);
  if (lossyTransfer_) {
    request.setRawHeader("X-VELTO-Raster-Transfer",
                         "adaptive-jpeg;quality=" + QByteArray::number(jpegQuality_));
  }
}

void TileHttpClient::getAttempt(const QString& path, int attempt) {
  if (canceled_) {
    fail(Reason::Cancelled, QStringLiteral("Tile download canceled"));
    return;
  }
  QNetworkRequest request(QUrl(baseUrl_ + path, QUrl::TolerantMode));
  request.setRawHeader("User-Agent", userAgent());
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
  request.setRawHeader("Accept", "*/*");
  request.setTransferTimeout(times_.directTransferTimeoutMs);
  // Has to follow the direct timeout above, which it replaces for cascade requests.
  prepareRequest(request);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  QNetworkReply* reply = networkManager_->get(request);
  currentReply_ = reply;
  const std::int64_t maximumBytes = times_.maximumBytes;
  // The total is -1 while the length is unknown, so the received bytes are tested as well. The
  // property also keeps a later progress signal from aborting again.
  connect(reply, &QNetworkReply::downloadProgress, reply,
          [reply, maximumBytes](qint64 received, qint64 total) {
            if ((received > maximumBytes || total > maximumBytes) &&
                !reply->property(kTileReplyTooLarge).toBool()) {
              reply->setProperty(kTileReplyTooLarge, true);
              reply->abort();
            }
          });
  // Bounds one attempt as a whole; the transfer timeout alone lets a server that trickles data go
  // on. With the reply as context, nothing fires after its deletion.
  QTimer::singleShot(times_.overallTimeoutMs, reply, [reply] {
    if (!reply->isFinished()) {
      reply->setProperty(kTileReplyOverallTimeout, true);
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, path, attempt] { handleReply(reply, true, path, attempt); });
}

void TileHttpClient::post(const QString& path, const QJsonObject& body) {
  QNetworkRequest request(QUrl(baseUrl_ + path, QUrl::TolerantMode));
  request.setRawHeader("Content-Type", "application/json");
  QNetworkReply* reply = networkManager_->post(request, QJsonDocument(body).toJson(QJsonDocument::Indented));
  connect(reply, &QNetworkReply::finished, this, [this, reply, path] { handleReply(reply, false, path, 0); });
}

// An id that fails isCascadeInstanceId() clears the one from the previous reply. The flag later
// decides how a 5xx is graded.
void TileHttpClient::recordResponder(QNetworkReply* reply) {
  if (!cascadeRequest_) {
    return;
  }
  const QByteArray instance = reply->rawHeader("X-VELTO-Instance").trimmed();
  responderIdentified_ = isCascadeInstanceId(instance);
  responderInstanceId_ = responderIdentified_ ? instance : QByteArray();
}

// Handles a 202 by asking again later. True means the reply and the outcome are dealt with, and
// the caller must stop.
bool TileHttpClient::handleCascadeAccepted(QNetworkReply* reply, int status) {
  if (!cascadeRequest_ || status != 202) {
    return false;
  }
  reply->deleteLater();
  // Started at the first 202 and left running, so the limit covers the whole wait and not one
  // retry.
  if (!acceptedElapsed_.isValid()) {
    acceptedElapsed_.start();
  }
  if (acceptedElapsed_.elapsed() > times_.acceptedLimitMs - 1) {
    fail(Reason::UpstreamError, QStringLiteral("MAP upstream did not deliver the tile within %1 s")
                                    .arg(times_.acceptedLimitMs / 1000));
    return true;
  }
  // The delay doubles, then stays at eight times the base: factors 1, 2, 4, 8, 8.
  const int n = acceptedRetries_++;
  QTimer::singleShot(times_.acceptedRetryBaseMs * (1 << std::min(n, 3)), this, [this] {
    if (canceled_) {
      fail(Reason::Cancelled, QStringLiteral("Tile download canceled"));
    } else {
      getAttempt(requestPath_, 0);
    }
  });
  return true;
}

void TileHttpClient::handleReply(QNetworkReply* reply, bool tileRequest, const QString& path, int attempt) {
  if (reply == currentReply_) {
    currentReply_ = nullptr;
  }
  // Cancel and size are tested first, since both end in an aborted reply that the timeout branch
  // below would otherwise claim.
  if (canceled_) {
    reply->deleteLater();
    fail(Reason::Cancelled, QStringLiteral("Tile download canceled"));
    return;
  }
  if (reply->property(kTileReplyTooLarge).toBool()) {
    reply->deleteLater();
    fail(Reason::InvalidResponse, tileTooLargeMessage(times_.maximumBytes));
    return;
  }
  recordResponder(reply);
  const QNetworkReply::NetworkError error = reply->error();
  const bool overall = reply->property(kTileReplyOverallTimeout).toBool();
  if (error == QNetworkReply::OperationCanceledError || overall || error == QNetworkReply::TimeoutError) {
    reply->deleteLater();
    // A direct tile request gets one more try: it runs as attempt 1 and so fails this test.
    if (tileRequest && !cascadeRequest_ && attempt == 0) {
      QTimer::singleShot(times_.directRetryDelayMs, this, [this, path] { getAttempt(path, 1); });
      return;
    }
    if (overall) {
      fail(Reason::Timeout,
           QStringLiteral("Overall tile request timed out after %1 ms").arg(times_.overallTimeoutMs));
    } else {
      fail(Reason::Timeout,
           QStringLiteral("Tile transfer timed out after %1 ms without data")
               .arg(cascadeRequest_ ? times_.cascadeTransferTimeoutMs : times_.directTransferTimeoutMs));
    }
    return;
  }
  const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  httpStatusReceived_ = statusAttribute.isValid();
  if (error != QNetworkReply::NoError) {
    // Qt reports HTTP 4xx and 5xx as errors too. Direct requests end here with them, while a
    // cascade reply that has a status goes on to be graded below.
    if (!cascadeRequest_) {
      reply->deleteLater();
      fail(Reason::UpstreamError, reply->errorString());
      return;
    }
    if (!statusAttribute.isValid()) {
      reply->deleteLater();
      fail(Reason::TransientError, reply->errorString());
      return;
    }
  }
  if (!statusAttribute.isValid()) {
    reply->deleteLater();
    fail(Reason::InvalidResponse, QStringLiteral("Tile response has no HTTP status code"));
    return;
  }
  const int status = statusAttribute.toInt();
  const QByteArray cacheControl = reply->rawHeader("Cache-Control").toLower();
  const bool mayStore = !cacheControl.contains("no-store") && !cacheControl.contains("private");
  if (handleCascadeAccepted(reply, status)) {
    return;
  }
  reply->deleteLater();
  if (!cascadeRequest_ && (status < 200 || status > 299)) {
    fail(Reason::UpstreamError, QStringLiteral("Tile server returned HTTP %1").arg(status));
    return;
  }
  if (cascadeRequest_ && status != 200) {
    // A 503 without a valid instance id counts as transient; a 503 from an identified responder,
    // or a 404 from either, is UpstreamError.
    const Reason reason =
        status >= 500 && !responderIdentified_ ? Reason::TransientError : Reason::UpstreamError;
    fail(reason, QStringLiteral("MAP upstream returned HTTP %1").arg(status));
    return;
  }
  const QByteArray body = reply->readAll();
  if (!tileRequest) {
    emit requestFinished(body, mayStore);
    return;
  }
  const TileReplyCheck check = checkTileReplyBody(cascadeRequest_, body, reply->rawHeader("Content-Length"),
                                                  reply->rawHeader("X-VELTO-Raster-Source"), rasterSource_,
                                                  reply->rawHeader("Content-Type"), times_.maximumBytes);
  if (check.reason >= 0) {
    fail(static_cast<Reason>(check.reason), check.message);
    return;
  }
  emit requestFinished(body, mayStore);
}

}  // namespace velto::map_server
