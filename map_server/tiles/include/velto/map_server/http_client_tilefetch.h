#pragma once

// One tile download over HTTP for the tile service's queue: a direct GET of a provider's tile URL
// or a cascade GET of an upstream map server, with its headers, time limits, size limit, the single
// retry of a timed-out direct request, the polling of 202 answers and the checks of the body.
// Exactly one of requestFinished and requestError answers each get().

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <utility>

class QNetworkAccessManager;

namespace velto::map_server {

// The client's limits and times; tests shrink them.
struct TileHttpClientTimes {
  std::int64_t maximumBytes = 10485760;
  int directTransferTimeoutMs = 20000;
  int cascadeTransferTimeoutMs = 10000;
  int overallTimeoutMs = 30000;
  int directRetryDelayMs = 250;
  int acceptedRetryBaseMs = 250;  // doubled up to three times: 250, 500, 1000, then 2000
  std::int64_t acceptedLimitMs = 120000;
};

// The checks of a finished tile reply that carries a status (statuses 200..299 for a direct request,
// 200 for a cascade one), as a pure function of what arrived; empty when the body is a tile.
struct TileReplyCheck {
  int reason = -1;  // a TileHttpClient::RequestFailureReason, or -1 when accepted
  QString message;
};
TileReplyCheck checkTileReplyBody(bool cascade, const QByteArray& body, const QByteArray& contentLengthHeader,
                                  const QByteArray& rasterSourceHeader,
                                  const QByteArray& expectedRasterSource, const QByteArray& contentTypeHeader,
                                  std::int64_t maximumBytes = 10485760);

bool hasSupportedImageSignature(const QByteArray& body);

// The URL as log lines show it: without user information, query and fragment, which may hold keys.
QString tileUrlForLog(const QString& url);

class TileHttpClient : public QObject {
  Q_OBJECT

public:
  enum class RequestFailureReason : std::int32_t {
    UpstreamError = 0,
    TransientError = 1,
    Timeout = 2,
    InvalidResponse = 3,
    Cancelled = 4
  };
  Q_ENUM(RequestFailureReason)

  TileHttpClient(QNetworkAccessManager* networkManager, QString baseUrl, QObject* parent = nullptr);

  void setTimes(const TileHttpClientTimes& times) { times_ = times; }
  void configureCascade(const QByteArray& apiKey, const QByteArray& rasterSource,
                        const QByteArray& cascadeVisited, bool lossyTransfer, std::int32_t jpegQuality);
  void get(const QString& path);
  void post(const QString& path, const QJsonObject& body);
  void cancel();

  bool responderIdentified() const { return responderIdentified_; }
  // Whether the last reply carried an HTTP status: false when the server was never reached.
  bool httpStatusReceived() const { return httpStatusReceived_; }
  QByteArray responderInstanceId() const { return responderInstanceId_; }

  static QByteArray userAgent();

signals:
  void requestFinished(const QByteArray& data, bool may_store);
  void requestError(velto::map_server::TileHttpClient::RequestFailureReason reason, const QString& error);

private:
  void getAttempt(const QString& path, int attempt);
  void prepareRequest(class QNetworkRequest& request) const;
  void recordResponder(QNetworkReply* reply);
  bool handleCascadeAccepted(QNetworkReply* reply, int status);
  void handleReply(QNetworkReply* reply, bool tileRequest, const QString& path, int attempt);
  void fail(RequestFailureReason reason, const QString& error);

  QNetworkAccessManager* networkManager_;
  QString baseUrl_;
  QPointer<QNetworkReply> currentReply_;
  bool canceled_ = false;
  bool cascadeRequest_ = false;
  QByteArray apiKey_;
  QByteArray rasterSource_;
  QByteArray cascadeVisited_;
  bool lossyTransfer_ = false;
  std::int32_t jpegQuality_ = 75;
  bool responderIdentified_ = false;
  bool httpStatusReceived_ = false;
  QByteArray responderInstanceId_;
  QString requestPath_;
  QElapsedTimer acceptedElapsed_;
  std::int32_t acceptedRetries_ = 0;
  TileHttpClientTimes times_;
};

}  // namespace velto::map_server
