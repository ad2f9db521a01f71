/*
 * Sends HTTP requests to one base URL and reports the outcome through signals. Each request is
 * built by createRequest, watched by monitorReply and passed on completion to a handler, which
 * emits either the body or an error text and then schedules the reply for deletion. The caller's
 * key or id travels in the completion closure, so answers may arrive in any order. Image tiles are
 * spread over a pool of network managers, while the other requests share one.
 */
#include <velto/map/rest_client.h>

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QUrl>

namespace velto::map {

namespace {

constexpr int kBodyExcerptBytes = 512;

// Reading consumes the body, so this can be used once per reply and not together with delivering
// the data. The cut comes before white space is collapsed, so the result may be shorter than the
// limit.
QString collapsedExcerpt(QNetworkReply* reply) {
  return QString::fromUtf8(reply->readAll().left(kBodyExcerptBytes).simplified());
}

}  // namespace

RESTClient::RESTClient(const QString& baseUrl, QObject* parent) : RESTClient(baseUrl, {}, {}, parent, {}) {}

RESTClient::RESTClient(const QString& baseUrl, const QByteArray& apiKey, const QByteArray& deleteApiKey,
                       QObject* parent, const QNetworkProxy& proxy)
    : QObject(parent), apiKey_(apiKey), deleteApiKey_(deleteApiKey) {
  baseUrl_ = baseUrl.trimmed();
  while (baseUrl_.endsWith(u'/')) {
    baseUrl_.chop(1);
  }
  network_.setProxy(proxy);
  const QUrl url(baseUrl_, QUrl::TolerantMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
    qCritical().noquote() << "Invalid REST base URL:" << baseUrl_;
  }
  if (url.scheme() == QLatin1String("https")) {
    const bool available = QSslSocket::supportsSsl();
    qInfo().noquote() << "REST HTTPS support:"
                      << QStringLiteral("available=%1").arg(available ? "true" : "false")
                      << QStringLiteral("build=%1").arg(QSslSocket::sslLibraryBuildVersionString())
                      << QStringLiteral("runtime=%1").arg(QSslSocket::sslLibraryVersionString());
    if (!available) {
      qCritical().noquote() << "Qt cannot use HTTPS because no TLS backend is available";
    }
  }
  // A Qt network manager opens only a few HTTP/1.1 connections to a host at a time, so several
  // managers let more tiles load in parallel. tilePoolCounts_ holds the number of running requests
  // at the same index as its manager.
  for (int i = 0; i < kTilePoolSize; ++i) {
    auto* manager = new QNetworkAccessManager(this);
    manager->setProxy(proxy);
    tilePool_.append(manager);
    tilePoolCounts_.append(0);
  }
}

// Redirects are followed except from HTTPS to HTTP. A transfer that makes no progress for 65 s is
// aborted and reaches the handlers as an error. An empty key leaves the header out altogether.
QNetworkRequest RESTClient::createRequest(const QString& path, const QByteArray& key) const {
  const QString normalized = path.startsWith(u'/') ? path : QStringLiteral("/") + path;
  QNetworkRequest request(QUrl(baseUrl_ + normalized, QUrl::TolerantMode));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(65000);
  request.setRawHeader("User-Agent", "VELTO-SERVER-GUI");
  if (!key.isEmpty()) {
    request.setRawHeader("X-API-Key", key);
  }
  return request;
}

// Only logs: the errors are not ignored, so the connection still fails and the finished handler
// reports it. Using the reply as context ends the connection along with it.
void RESTClient::monitorReply(QNetworkReply* reply) const {
  connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>& errors) {
    QStringList texts;
    for (const QSslError& error : errors) {
      texts.append(error.errorString());
    }
    qWarning().noquote() << "TLS errors for" << reply->request().url().toString()
                         << texts.join(QStringLiteral("; "));
  });
}

QString RESTClient::replyErrorDescription(QNetworkReply* reply) const {
  QString text = QStringLiteral("%1: %2").arg(reply->request().url().toString(), reply->errorString());
  // There is no status when no HTTP response came, for example after a failed host lookup; the
  // text then holds just the network error.
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) {
    text += QStringLiteral(" [HTTP %1]").arg(status.toInt());
  }
  const QString excerpt = collapsedExcerpt(reply);
  if (!excerpt.isEmpty()) {
    text += QStringLiteral(" Response: %1").arg(excerpt);
  }
  return text;
}

void RESTClient::get(const QString& path) {
  QNetworkRequest request = createRequest(path, apiKey_);
  request.setRawHeader("Accept", "application/json, text/plain");
  QNetworkReply* reply = network_.get(request);
  monitorReply(reply);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
}

void RESTClient::post(const QString& path, const QJsonObject& body) {
  QNetworkRequest request = createRequest(path, apiKey_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply = network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Indented));
  monitorReply(reply);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
}

// Deletions send their own API key instead of the one used for reading. The id comes back with the
// result, which lets a caller tell concurrent deletions apart.
void RESTClient::deleteResource(const QString& path, quint64 requestId) {
  QNetworkRequest request = createRequest(path, deleteApiKey_);
  request.setRawHeader("Accept", "*/*");
  QNetworkReply* reply = network_.deleteResource(request);
  monitorReply(reply);
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, requestId] { handleReplyDelete(reply, requestId); });
}

void RESTClient::getTile(const QString& path, const QString& requestKey) {
  QNetworkRequest request = createRequest(path, apiKey_);
  request.setRawHeader("Accept", "image/*");
  int index = -1;
  QNetworkAccessManager* manager = &network_;
  // Picks the manager with the fewest running requests, the first one on a tie: counts of 2, 1, 1
  // choose index 1. With an empty pool the index stays -1 and the shared manager is used without
  // counting.
  for (int i = 0; i < tilePool_.size(); ++i) {
    if (index < 0 || tilePoolCounts_[i] < tilePoolCounts_[index]) {
      index = i;
    }
  }
  if (index >= 0) {
    manager = tilePool_[index];
    ++tilePoolCounts_[index];
  }
  QNetworkReply* reply = manager->get(request);
  monitorReply(reply);
  connect(reply, &QNetworkReply::finished, this, [this, reply, requestKey, index] {
    // The count drops before the result is emitted, so a listener that requests another tile
    // straight away sees the freed place. Failed requests also finish, so they give their place
    // back too.
    if (index >= 0 && index < tilePoolCounts_.size() && tilePoolCounts_[index] > 0) {
      --tilePoolCounts_[index];
    }
    handleReplyTile(reply, requestKey);
  });
}

void RESTClient::getTerrainTile(const QString& path, const QString& requestKey) {
  QNetworkRequest request = createRequest(path, apiKey_);
  request.setRawHeader("Accept", "application/vnd.velto.terrain");
  QNetworkReply* reply = network_.get(request);
  monitorReply(reply);
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, requestKey] { handleReplyTerrainTile(reply, requestKey); });
}

void RESTClient::getControl(const QString& path, const QString& requestKey) {
  QNetworkRequest request = createRequest(path, apiKey_);
  request.setRawHeader("Accept", "application/json, text/plain");
  QNetworkReply* reply = network_.get(request);
  monitorReply(reply);
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, requestKey] { handleReplyControl(reply, requestKey); });
}

// Shares its handler and signals with getControl, so a listener must tell the two apart by the
// request key.
void RESTClient::deleteControl(const QString& path, const QString& requestKey) {
  QNetworkRequest request = createRequest(path, deleteApiKey_);
  request.setRawHeader("Accept", "application/json, text/plain, */*");
  QNetworkReply* reply = network_.deleteResource(request);
  monitorReply(reply);
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, requestKey] { handleReplyControl(reply, requestKey); });
}

void RESTClient::handleReply(QNetworkReply* reply) {
  if (reply->error() != QNetworkReply::NoError) {
    emit requestError(replyErrorDescription(reply));
  } else {
    emit requestFinished(reply->readAll());
  }
  // Deletion is deferred because this runs inside a signal of the reply itself.
  reply->deleteLater();
}

void RESTClient::handleReplyDelete(QNetworkReply* reply, quint64 requestId) {
  if (reply->error() != QNetworkReply::NoError) {
    emit requestDeleteError(requestId, replyErrorDescription(reply));
  } else {
    // Success emits two signals in a fixed order, the response body first and then the plain
    // completion.
    emit requestFinishedDeleteData(requestId, reply->readAll());
    emit requestFinishedDelete(requestId);
  }
  reply->deleteLater();
}

void RESTClient::handleReplyControl(QNetworkReply* reply, const QString& requestKey) {
  if (reply->error() != QNetworkReply::NoError) {
    emit requestControlError(requestKey, replyErrorDescription(reply));
  } else {
    emit requestFinishedControl(requestKey, reply->readAll());
  }
  reply->deleteLater();
}

// Returns an empty string when the type is accepted. A missing header passes, and matching a
// lower-cased prefix lets "Image/PNG" through for "image/" while "text/html" is refused. The body
// is read only on refusal, so an accepted reply still has its data for the caller.
QString RESTClient::contentTypeError(QNetworkReply* reply, const char* acceptedPrefix,
                                     const char* what) const {
  const QByteArray contentType = reply->rawHeader("Content-Type").toLower();
  if (contentType.isEmpty() || contentType.startsWith(acceptedPrefix)) {
    return {};
  }
  return QStringLiteral("%1 returned %2 content type %3. Response: %4")
      .arg(reply->request().url().toString(), QLatin1String(what), QString::fromLatin1(contentType),
           collapsedExcerpt(reply));
}

void RESTClient::handleReplyTile(QNetworkReply* reply, const QString& requestKey) {
  if (reply->error() != QNetworkReply::NoError) {
    emit requestTileError(requestKey, replyErrorDescription(reply));
  } else if (const QString error = contentTypeError(reply, "image/", "non-image"); !error.isEmpty()) {
    emit requestTileError(requestKey, error);
  } else {
    emit requestFinishedTile(reply->readAll(), requestKey);
  }
  reply->deleteLater();
}

// Follows handleReplyTile with its own signals and accepted type, so an error page sent with a
// success status is reported as an error and not delivered as terrain.
void RESTClient::handleReplyTerrainTile(QNetworkReply* reply, const QString& requestKey) {
  if (reply->error() != QNetworkReply::NoError) {
    emit requestTerrainTileError(requestKey, replyErrorDescription(reply));
  } else if (const QString error = contentTypeError(reply, "application/vnd.velto.terrain", "non-terrain");
             !error.isEmpty()) {
    emit requestTerrainTileError(requestKey, error);
  } else {
    emit requestFinishedTerrainTile(reply->readAll(), requestKey);
  }
  reply->deleteLater();
}

}  // namespace velto::map
