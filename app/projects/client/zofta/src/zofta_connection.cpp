#include "velto/app/projects/zofta_connection.h"
#include <velto/app/projects/database_access_manager.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace velto::app {

ZoftaConnection::ZoftaConnection(QUrl endpoint, QString wireGuardProfileId, QObject* parent)
    : QObject(parent), endpoint_(std::move(endpoint)), wireGuardProfileId_(std::move(wireGuardProfileId)) {
  if (wireGuardProfileId_.isEmpty()) {
    directManager_ = std::make_unique<DatabaseAccessManager>();
  }
}

ZoftaConnection::~ZoftaConnection() {
  // Waiting callbacks are dropped unheard; replies of the manager go with it, and none of them
  // may reach this half-destroyed connection on the way.
  waiting_.clear();
  if (directManager_) {
    for (QNetworkReply* reply : directManager_->findChildren<QNetworkReply*>()) {
      reply->disconnect(this);
    }
    directManager_.reset();
  }
}

bool ZoftaConnection::matches(const QUrl& endpoint, const QString& wireGuardProfileId) const {
  return endpoint_ == endpoint && wireGuardProfileId_ == wireGuardProfileId;
}

bool ZoftaConnection::isOpen() const {
  return directManager_ != nullptr;
}

void ZoftaConnection::open(OpenCallback done) {
  if (isOpen()) {
    if (done) {
      done(QString());
    }
    return;
  }
  waiting_.append(std::move(done));
  if (waiting_.size() == 1) {
    acquireTunnel();
  }
}

void ZoftaConnection::acquireTunnel() {
  // This build has no WireGuard tunnel bridge: every lease fails, from the event loop as a lease
  // would arrive, so callers see the failure and never a silent success.
  QPointer<ZoftaConnection> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) {
      self->finishAcquisition(QString());
    }
  });
}

void ZoftaConnection::finishAcquisition(const QString& leaseError) {
  QString error = leaseError;
  if (error.isEmpty()) {
    error = QCoreApplication::translate("QObject", "WireGuard tunnel failed to start.");
  }
  const QList<OpenCallback> callbacks = std::exchange(waiting_, {});
  QPointer<ZoftaConnection> self(this);
  for (const OpenCallback& callback : callbacks) {
    if (!self) {
      return;
    }
    if (callback) {
      callback(error);
    }
  }
}

QNetworkReply* ZoftaConnection::get(const QNetworkRequest& request) {
  if (!directManager_) {
    return nullptr;
  }
  return directManager_->get(request);
}

QNetworkReply* ZoftaConnection::write(const QNetworkRequest& request, const QByteArray& verb,
                                      const QByteArray& body) {
  if (!directManager_) {
    return nullptr;
  }
  if (verb == QByteArrayLiteral("POST")) {
    return directManager_->post(request, body);
  }
  return directManager_->sendCustomRequest(request, verb, body);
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
    QTimer::singleShot(request.transferTimeout(), reply, [guarded] {
      if (guarded && !guarded->isFinished()) {
        guarded->abort();
      }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
      RepositoryProbeResult result;
      result.body = reply->isOpen() ? reply->readAll() : QByteArray();
      result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      result.errorString = reply->errorString();
      result.succeeded = reply->error() == QNetworkReply::NoError;
      reply->deleteLater();
      done(result);
    });
  });
}

void probeRepository(const QNetworkRequest& request, const QString& wireGuardProfileId, QObject* parent,
                     ZoftaConnection::ProbeCallback done) {
  auto* connection = new ZoftaConnection(request.url(), wireGuardProfileId, parent);
  connection->verify(request, [connection, done = std::move(done)](const RepositoryProbeResult& result) {
    connection->deleteLater();
    done(result);
  });
}

}  // namespace velto::app
