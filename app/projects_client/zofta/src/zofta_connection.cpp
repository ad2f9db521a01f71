/*
 * Gives callers one connection to a service endpoint, either direct or, when a WireGuard profile
 * is named, through that profile's tunnel. A direct connection is open from construction; a
 * tunnelled one opens through open(), which acquires a lease, builds a SOCKS5 client on it in
 * leaseArrived() and then calls everyone in waiting_. get() and write() use whichever transport
 * exists and return null when there is none. When the tunnel restarts, the old client is retired,
 * its unfinished replies are aborted and a new lease is acquired. verify() and probeRepository()
 * build a single checked request on top of this.
 */
#include "velto/app/projects_client/zofta_connection.h"
#include <velto/app/projects_client/database_access_manager.h>
#include <velto/app/projects_client/qt_http_client.h>

#ifdef VELTO_HAS_TUNNEL_POOL
#include <velto/tunnel/wireguard_runtime_status.h>
#include <velto/tunnel/wireguard_tunnel_pool.h>
#endif

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace velto::network {
#ifndef VELTO_HAS_TUNNEL_POOL
// Builds without the tunnel pool (fuzz builds) know only that no tunnel exists.
class WireGuardClient {};
struct WireGuardTunnelLease {
  std::shared_ptr<WireGuardClient> client;
  QString error;
};
#endif
}  // namespace velto::network

namespace velto::app {

ZoftaConnection::ZoftaConnection(QUrl endpoint, QString wireGuardProfileId, QObject* parent)
    : QObject(parent), endpoint_(std::move(endpoint)), wireGuardProfileId_(std::move(wireGuardProfileId)) {
  // Tests the member, since the parameter has been moved from by now.
  if (wireGuardProfileId_.isEmpty()) {
    directManager_ = std::make_unique<DatabaseAccessManager>();
  }
}

ZoftaConnection::~ZoftaConnection() {
  // Retired clients go with the connection (as its children), their replies with them.
  for (const QMetaObject::Connection& watch : retiringWatches_) {
    disconnect(watch);
  }
  // No reply may reach this half-destroyed connection on the way out: the SOCKS5 client's and the
  // manager's replies go with them.
  for (const QPointer<QNetworkReply>& reply : tunnelReplies_) {
    if (reply) {
      reply->disconnect(this);
    }
  }
  // The client goes before the tunnel whose proxy it uses.
  socksClient_.reset();
  tunnelClient_.reset();
#ifdef VELTO_HAS_TUNNEL_POOL
  network::WireGuardRuntimeStatus::instance()->stopped(this);
#endif
  // Callbacks still waiting are dropped without being called.
  waiting_.clear();
  if (directManager_) {
    for (QNetworkReply* reply : directManager_->findChildren<QNetworkReply*>()) {
      reply->disconnect(this);
    }
    directManager_.reset();
  }
}

bool ZoftaConnection::matches(const QUrl& endpoint, const QString& wireGuardProfileId) const {
  // Compares the URLs exactly as QUrl does, so a trailing slash in the path makes a different
  // connection.
  return endpoint_ == endpoint && wireGuardProfileId_ == wireGuardProfileId;
}

bool ZoftaConnection::isOpen() const {
  return directManager_ != nullptr || socksClient_ != nullptr;
}

void ZoftaConnection::open(OpenCallback done) {
#ifdef VELTO_HAS_TUNNEL_POOL
  // Registered once per connection, however often open() runs; a direct connection has no tunnel
  // to watch.
  if (!restartObserverRegistered_ && !directManager_) {
    restartObserverRegistered_ = true;
    QPointer<ZoftaConnection> self(this);
    network::onWireGuardTunnelRestart(this, [self](const QString& profileId) {
      if (self) {
        self->tunnelRestarted(profileId);
      }
    });
  }
#endif
  if (isOpen()) {
    // An open connection answers before open() returns, a closed one later through
    // finishAcquisition(); callers must cope with both.
    if (done) {
      done(QString());
    }
    return;
  }
  // Empty callbacks are queued too, because the length of waiting_ also tells whether an
  // acquisition is running. Three calls in a row on a closed connection start one acquisition, and
  // its outcome answers all three.
  waiting_.append(std::move(done));
  if (waiting_.size() == 1) {
    acquireTunnel();
  }
}

void ZoftaConnection::acquireTunnel() {
  QPointer<ZoftaConnection> self(this);
#ifdef VELTO_HAS_TUNNEL_POOL
  // The status names the connection by its endpoint alone: no user information, path or query.
  const QString label =
      endpoint_.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
          .toDisplayString();
  network::WireGuardRuntimeStatus::instance()->starting(wireGuardProfileId_, this, label);
  network::acquireWireGuardTunnel(wireGuardProfileId_, [self](const network::WireGuardTunnelLease& lease) {
    if (self) {
      self->leaseArrived(lease);
    }
  });
#else
  // Every lease fails, from the event loop as a lease would arrive.
  QTimer::singleShot(0, this, [self] {
    if (self) {
      self->leaseArrived(network::WireGuardTunnelLease{});
    }
  });
#endif
}

// Turns a lease into an open client or an error text. A lease with a client can still fail, when
// the endpoint or the proxy data is refused; the members then stay as they were and the error is
// reported.
void ZoftaConnection::leaseArrived(const network::WireGuardTunnelLease& lease) {
  QString error = lease.error;
#ifdef VELTO_HAS_TUNNEL_POOL
  network::WireGuardRuntimeStatus* status = network::WireGuardRuntimeStatus::instance();
  if (lease.client) {
    auto client = std::make_unique<network::QtSocks5HttpClient>(lease.client->proxy(), endpoint_);
    error = client->configurationError();
    if (!client->isConfigured() && error.isEmpty()) {
      error = QCoreApplication::translate("QObject", "Unable to configure the WireGuard HTTP transport.");
    }
    if (client->isConfigured()) {
      tunnelClient_ = lease.client;
      retireSocksClient();
      socksClient_ = std::move(client);
      status->running(this, network::wireGuardTelemetrySampler(tunnelClient_));
    }
  }
#endif
  if (!lease.client && error.isEmpty()) {
    error = QCoreApplication::translate("QObject", "WireGuard tunnel failed to start.");
  }
#ifdef VELTO_HAS_TUNNEL_POOL
  if (!error.isEmpty()) {
    status->failed(this, error);
  }
#endif
  // Must stay last: a callback may delete this connection.
  finishAcquisition(error);
}

void ZoftaConnection::finishAcquisition(const QString& error) {
  // Emptied before the calls, so that a callback which calls open() again after a failure starts a
  // new acquisition instead of joining the list being worked through.
  const QList<OpenCallback> callbacks = std::exchange(waiting_, {});
  QPointer<ZoftaConnection> self(this);
  for (const OpenCallback& callback : callbacks) {
    // An earlier callback may have deleted the connection; the remaining ones are then not called.
    if (!self) {
      return;
    }
    if (callback) {
      callback(error);
    }
  }
}

void ZoftaConnection::tunnelRestarted(const QString& profileId) {
  // While an acquisition runs its lease is still to come.
  if (profileId != wireGuardProfileId_ || !waiting_.isEmpty()) {
    return;
  }
  retireSocksClient();
  tunnelClient_.reset();
#ifdef VELTO_HAS_TUNNEL_POOL
  network::WireGuardRuntimeStatus::instance()->stopped(this);
#endif
  // Nobody waits for this result, but the callback keeps waiting_ filled while the lease is on its
  // way. A failure still reaches the runtime status through leaseArrived().
  open([](const QString&) {});
}

void ZoftaConnection::retireSocksClient() {
  if (!socksClient_) {
    return;
  }
  // Callers hold the old client's replies: each is aborted so that it finishes with its
  // cancellation error and reaches its caller, and the client (which owns them) goes only once
  // the callers have deleted every one.
  std::unique_ptr<network::QtSocks5HttpClient> old = std::move(socksClient_);
  const QList<QPointer<QNetworkReply>> replies = std::exchange(tunnelReplies_, {});
  for (const QPointer<QNetworkReply>& reply : replies) {
    if (reply && !reply->isFinished()) {
      reply->abort();
    }
  }
  // Counted after the aborts, since a handler may have deleted its reply at once. With three
  // replies and one deleted that way, the count is 2 and the second later deletion releases the
  // client.
  auto remaining = std::make_shared<int>(0);
  network::QtSocks5HttpClient* retiring = old.get();
  for (const QPointer<QNetworkReply>& reply : replies) {
    if (reply) {
      ++*remaining;
      retiringWatches_.append(connect(reply, &QObject::destroyed, retiring, [retiring, remaining] {
        if (--*remaining == 0) {
          // Deferred because this runs inside the destructor of a reply that the client itself
          // owns.
          retiring->deleteLater();
        }
      }));
    }
  }
  if (*remaining == 0) {
    return;  // old deletes the client now
  }
  // Until then it lives with the connection, which takes it along when it goes first.
  old.release()->setParent(this);
}

QNetworkReply* ZoftaConnection::tunnelled(QNetworkReply* reply) {
#ifdef VELTO_HAS_TUNNEL_POOL
  // Forgets replies that were deleted meanwhile, so the list does not grow with every request.
  tunnelReplies_.removeAll(nullptr);
  tunnelReplies_.append(reply);
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    // Any HTTP status, a 404 or 500 included, proves that the server answered through the tunnel.
    // A reply without a status gives 0 and does not count.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 100) {
      network::WireGuardRuntimeStatus::instance()->httpReachable(this);
    }
  });
#endif
  return reply;
}

QNetworkReply* ZoftaConnection::get(const QNetworkRequest& request) {
  if (directManager_) {
    return directManager_->get(request);
  }
  if (socksClient_) {
    return tunnelled(socksClient_->get(request));
  }
  return nullptr;
}

QNetworkReply* ZoftaConnection::write(const QNetworkRequest& request, const QByteArray& verb,
                                      const QByteArray& body) {
  // The comparison is case-sensitive; every other verb goes out as a custom request with its body.
  const bool post = verb == QByteArrayLiteral("POST");
  if (directManager_) {
    return post ? directManager_->post(request, body)
                : directManager_->sendCustomRequest(request, verb, body);
  }
  if (socksClient_) {
    return tunnelled(post ? socksClient_->post(request, body)
                          : socksClient_->sendCustomRequest(request, verb, body));
  }
  return nullptr;
}

void ZoftaConnection::verify(const QNetworkRequest& request, ProbeCallback done) {
  open([this, request, done = std::move(done)](const QString& error) {
    if (!error.isEmpty()) {
      RepositoryProbeResult result;
      result.errorString = error;
      done(result);
      return;
    }
    QNetworkReply* reply = get(request);
    if (!reply) {
      RepositoryProbeResult result;
      result.errorString = QCoreApplication::translate("QObject", "WireGuard is unavailable in this build.");
      done(result);
      return;
    }
    QPointer<QNetworkReply> guarded(reply);
    // Limits the request as a whole. The transfer timeout alone starts again whenever data moves,
    // so a slowly trickling reply could outlast it.
    QTimer::singleShot(request.transferTimeout(), reply, [guarded] {
      if (guarded && !guarded->isFinished()) {
        guarded->abort();
      }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
      RepositoryProbeResult result;
      result.body = reply->isOpen() ? reply->readAll() : QByteArray();
      result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      // Qt gives a generic text here even without an error, so `succeeded` tells the outcome, not
      // an empty errorString.
      result.errorString = reply->errorString();
      result.succeeded = reply->error() == QNetworkReply::NoError;
      reply->deleteLater();
      done(result);
    });
  });
}

void probeRepository(const QNetworkRequest& request, const QString& wireGuardProfileId, QObject* parent,
                     ZoftaConnection::ProbeCallback done) {
  // The connection takes the request's own URL as its endpoint, so the tunnel client's destination
  // check accepts the request.
  auto* connection = new ZoftaConnection(request.url(), wireGuardProfileId, parent);
  connection->verify(request, [connection, done = std::move(done)](const RepositoryProbeResult& result) {
    // Deferred because the result is delivered from within the connection's own code. If `parent`
    // goes first, it takes the connection along and `done` is not called.
    connection->deleteLater();
    done(result);
  });
}

}  // namespace velto::app
