#pragma once

// Asynchronous HTTP client of a remote map server's REST API: fixed headers, one key for reads
// and one for deletions, tile GETs spread over a pool of network managers, and every outcome as
// a typed signal carrying the caller's key or id. Lives on the thread that creates it.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <cstdint>

class QNetworkReply;

namespace velto::map {

class RESTClient : public QObject {
  Q_OBJECT

public:
  static constexpr int kTilePoolSize = 8;

  RESTClient(const QString& baseUrl, const QByteArray& apiKey, const QByteArray& deleteApiKey,
             QObject* parent, const QNetworkProxy& proxy);
  RESTClient(const QString& baseUrl, QObject* parent);

  QString baseUrl() const { return baseUrl_; }

  void get(const QString& path);
  void post(const QString& path, const QJsonObject& body);
  void deleteResource(const QString& path, quint64 requestId);
  void getTile(const QString& path, const QString& requestKey);
  void getTerrainTile(const QString& path, const QString& requestKey);
  void getControl(const QString& path, const QString& requestKey);
  void deleteControl(const QString& path, const QString& requestKey);

  QNetworkRequest createRequest(const QString& path, const QByteArray& key) const;
  QString replyErrorDescription(QNetworkReply* reply) const;
  void monitorReply(QNetworkReply* reply) const;
  // Tile GETs running on each pool manager.
  const QList<int>& tilePoolInFlightCounts() const { return tilePoolCounts_; }

signals:
  void requestFinished(const QByteArray& data);
  void requestFinishedTile(const QByteArray& data, const QString& request_key);
  void requestFinishedTerrainTile(const QByteArray& data, const QString& request_key);
  void requestFinishedDelete(quint64 request_id);
  void requestFinishedDeleteData(quint64 request_id, const QByteArray& data);
  void requestFinishedControl(const QString& request_key, const QByteArray& data);
  void requestError(const QString& error);
  void requestTileError(const QString& request_key, const QString& error);
  void requestTerrainTileError(const QString& request_key, const QString& error);
  void requestDeleteError(quint64 request_id, const QString& error);
  void requestControlError(const QString& request_key, const QString& error);

private:
  void handleReply(QNetworkReply* reply);
  void handleReplyDelete(QNetworkReply* reply, quint64 requestId);
  void handleReplyTile(QNetworkReply* reply, const QString& requestKey);
  void handleReplyTerrainTile(QNetworkReply* reply, const QString& requestKey);
  void handleReplyControl(QNetworkReply* reply, const QString& requestKey);
  // The error text for a reply whose content type does not start with acceptedPrefix; empty when
  // it is accepted.
  QString contentTypeError(QNetworkReply* reply, const char* acceptedPrefix, const char* what) const;

  QNetworkAccessManager network_;
  QList<QNetworkAccessManager*> tilePool_;
  QList<int> tilePoolCounts_;
  QString baseUrl_;
  QByteArray apiKey_;
  QByteArray deleteApiKey_;
};

}  // namespace velto::map
