#pragma once

// The HTTP transport to one endpoint of a database's API, direct or through a WireGuard tunnel.
// It knows nothing of the API's paths, headers or bodies: requests and bodies pass unchanged.
// Everything runs on the GUI thread.

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velto::app {

struct RepositoryProbeResult {
  QByteArray body;         // everything the reply delivered; empty without a reply
  qint32 httpStatus = 0;   // 0 when there is none
  QString errorString;     // present even on success: test `succeeded` first
  bool succeeded = false;  // finished without a network or HTTP error
};

class ZoftaConnection : public QObject {
public:
  using OpenCallback = std::function<void(const QString& error)>;
  using ProbeCallback = std::function<void(const RepositoryProbeResult&)>;

  // Direct when the profile id is empty: open at once, with a manager of its own.
  ZoftaConnection(QUrl endpoint, QString wireGuardProfileId, QObject* parent = nullptr);
  ~ZoftaConnection() override;

  ZoftaConnection(const ZoftaConnection&) = delete;
  ZoftaConnection& operator=(const ZoftaConnection&) = delete;

  const QUrl& endpoint() const { return endpoint_; }
  const QString& wireGuardProfileId() const { return wireGuardProfileId_; }

  bool matches(const QUrl& endpoint, const QString& wireGuardProfileId) const;
  bool isOpen() const;

  // Calls `done` exactly once unless the connection is destroyed first: with an empty text before
  // returning when open, else from the event loop with the tunnel's outcome.
  void open(OpenCallback done);

  // Null when the connection is not open; the caller deletes the reply.
  QNetworkReply* get(const QNetworkRequest& request);
  // "POST" exactly is sent as a POST, any other verb as a custom request with that verb.
  QNetworkReply* write(const QNetworkRequest& request, const QByteArray& verb, const QByteArray& body);

  // Opens, sends one GET and reports it; the reply is aborted at the request's transfer
  // time-out. `done` is called at most once, never after the connection is gone.
  void verify(const QNetworkRequest& request, ProbeCallback done);

private:
  void acquireTunnel();
  void finishAcquisition(const QString& error);

  QUrl endpoint_;
  QString wireGuardProfileId_;
  std::unique_ptr<QNetworkAccessManager> directManager_;
  QList<OpenCallback> waiting_;
};

// A one-request connection to the request's URL, deleted once the outcome is known; nothing is
// called when `parent` goes first.
void probeRepository(const QNetworkRequest& request, const QString& wireGuardProfileId, QObject* parent,
                     ZoftaConnection::ProbeCallback done);

}  // namespace velto::app
