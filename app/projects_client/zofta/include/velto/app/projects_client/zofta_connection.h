#pragma once

// The HTTP transport to one endpoint of a database's API, direct or through a WireGuard tunnel.
// It knows nothing of the API's paths, headers or bodies: requests and bodies pass unchanged.
// Everything runs on the GUI thread.

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velto::network {
class QtSocks5HttpClient;
class WireGuardClient;
struct WireGuardTunnelLease;
}  // namespace velto::network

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
  // returning when open, else from the event loop with the tunnel's outcome. A tunnelled
  // connection leases its profile's shared tunnel and reconnects by itself when that tunnel is
  // restarted, stopped or started again; replies in flight then finish with their cancellation.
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
  void leaseArrived(const network::WireGuardTunnelLease& lease);
  void finishAcquisition(const QString& error);
  void tunnelRestarted(const QString& profileId);
  QNetworkReply* tunnelled(QNetworkReply* reply);
  void retireSocksClient();

  QUrl endpoint_;
  QString wireGuardProfileId_;
  std::unique_ptr<QNetworkAccessManager> directManager_;
  std::shared_ptr<network::WireGuardClient> tunnelClient_;
  std::unique_ptr<network::QtSocks5HttpClient> socksClient_;
  QList<OpenCallback> waiting_;
  bool restartObserverRegistered_ = false;
  // The replies sent through socksClient_, so that a restart can end them before it lets go.
  QList<QPointer<QNetworkReply>> tunnelReplies_;
  // The watches that delete a retired client once its last reply is gone.
  QList<QMetaObject::Connection> retiringWatches_;
};

// A one-request connection to the request's URL, deleted once the outcome is known; nothing is
// called when `parent` goes first.
void probeRepository(const QNetworkRequest& request, const QString& wireGuardProfileId, QObject* parent,
                     ZoftaConnection::ProbeCallback done);

}  // namespace velto::app
