/*
 * Polls one HTTP endpoint at an interval and turns the answers into state changes for a callback.
 * poll() sends at most one request at a time and remembers it in pendingReply; handleReply()
 * judges the finished reply and ends in recordFailure() or a Healthy report. Only the reply still
 * held in pendingReply counts, so clearing that pointer before an abort is how start() and stop()
 * drop a request silently. Callbacks after the initial Starting one go through report(), which
 * stores what was last told so that repeats can be suppressed.
 */
#include <velto/app/http_health_monitor.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace velto::app {

namespace {
const char* const kOversizedProperty = "veltoHealthBodyOversized";
}  // namespace

HttpHealthMonitor::HttpHealthMonitor(QObject* parent, RequestFunction function)
    : QObject(parent), requestFunction(std::move(function)), pollTimer(this) {
  // Without a request function the monitor creates its own network manager. It gets no parent, so
  // the destructor deletes it, after stop() has aborted any running request.
  if (!requestFunction) {
    ownNetworkManager = new QNetworkAccessManager;
  }
  // The interval passed to start() replaces this one.
  pollTimer.setInterval(5000);
  connect(&pollTimer, &QTimer::timeout, this, &HttpHealthMonitor::poll);
}

HttpHealthMonitor::~HttpHealthMonitor() {
  stop();
  delete ownNetworkManager;
}

void HttpHealthMonitor::forgetPendingReply() {
  // The reply is no longer the tracked one, so its abort makes no report.
  if (QNetworkReply* reply = pendingReply) {
    pendingReply.clear();
    reply->abort();
  }
}

void HttpHealthMonitor::start(const QUrl& endpoint, const QByteArray& key, BodyPredicate predicate,
                              StateCallback callback, int intervalMs) {
  // The old session is shut down completely before any new setting is stored, so that the abort of
  // its request cannot count as a failure of the new endpoint.
  monitoring = false;
  pollTimer.stop();
  forgetPendingReply();
  stateCallback = nullptr;
  endpointUrl = endpoint;
  apiKey = key;
  healthyBody = std::move(predicate);
  stateCallback = std::move(callback);
  consecutiveFailures = 0;
  // reportedMessage can keep its old text: Starting equals neither Degraded nor Unavailable, so
  // the first failure is reported in any case.
  reportedState = Starting;
  monitoring = true;
  pollTimer.start(intervalMs);
  if (stateCallback) {
    stateCallback(Starting, QString());
  }
  // The timer first fires after a full interval, so the first request is sent here.
  poll();
}

void HttpHealthMonitor::stop() {
  monitoring = false;
  pollTimer.stop();
  forgetPendingReply();
  stateCallback = nullptr;
}

void HttpHealthMonitor::poll() {
  // A tick that finds a request still running is skipped, not queued.
  if (!monitoring || !pendingReply.isNull()) {
    return;
  }
  const QString scheme = endpointUrl.scheme();
  if (!endpointUrl.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
      endpointUrl.host().isEmpty()) {
    recordFailure(QStringLiteral("Invalid endpoint URL"));
    return;
  }
  QNetworkRequest request(endpointUrl);
  request.setRawHeader("Accept", "application/json, text/plain");
  if (!apiKey.isEmpty()) {
    request.setRawHeader("X-API-Key", apiKey);
  }
  // Redirects are not followed: a 302 arrives in handleReply() as status 302 and counts as a
  // failure.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(kTransferTimeoutMs);
  QNetworkReply* reply = requestFunction ? requestFunction(request) : ownNetworkManager->get(request);
  if (reply == nullptr) {
    recordFailure(QStringLiteral("Unexpected service response"));
    return;
  }
  reply->setReadBufferSize(kMaxBodyBytes);
  pendingReply = reply;
  // The watchdog ends a request that neither the transfer timeout nor the peer ended.
  const auto expire = [guarded = QPointer<QNetworkReply>(reply)] {
    if (guarded && !guarded->isFinished()) {
      guarded->abort();
    }
  };
  if (startWatchdog) {
    startWatchdog(kWatchdogMs, expire);
  } else {
    QTimer::singleShot(kWatchdogMs, Qt::CoarseTimer, this, expire);
  }
  // A body beyond the limit stops the transfer at once: the bounded read buffer would otherwise
  // hold the reply back until the watchdog, and the failure would read as a timeout.
  connect(reply, &QNetworkReply::readyRead, this, [reply] {
    if (reply->bytesAvailable() > kMaxBodyBytes && !reply->property(kOversizedProperty).toBool()) {
      reply->setProperty(kOversizedProperty, true);
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
}

void HttpHealthMonitor::handleReply(QNetworkReply* reply) {
  if (reply != pendingReply) {
    reply->deleteLater();
    return;
  }
  pendingReply.clear();
  if (reply->property(kOversizedProperty).toBool()) {
    reply->deleteLater();
    recordFailure(QStringLiteral("Unexpected service response"));
    return;
  }
  // A request that got no HTTP response has no status attribute, which reads as 0; its message is
  // then the bare error string without the "HTTP 503: " style prefix.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool failed = reply->error() != QNetworkReply::NoError;
  if (failed || status != 200) {
    const QString text = status != 0 ? QStringLiteral("HTTP %1: %2").arg(status).arg(reply->errorString())
                                     : reply->errorString();
    reply->deleteLater();
    recordFailure(text);
    return;
  }
  // The one extra byte tells a body of exactly the limit from a longer one.
  const QByteArray body = reply->read(kMaxBodyBytes + 1);
  if (body.size() <= kMaxBodyBytes && healthyBody && healthyBody(body)) {
    reply->deleteLater();
    if (monitoring) {
      consecutiveFailures = 0;
      if (reportedState != Healthy) {
        report(Healthy, QString());
      }
    }
    return;
  }
  reply->deleteLater();
  recordFailure(QStringLiteral("Unexpected service response"));
}

void HttpHealthMonitor::recordFailure(const QString& text) {
  if (!monitoring) {
    return;
  }
  ++consecutiveFailures;
  // The first failure in a row gives Degraded, later ones Unavailable. Three failures with the
  // same text make two reports; a fourth with another text reports Unavailable again.
  const State next = consecutiveFailures == 1 ? Degraded : Unavailable;
  if (next == reportedState && text == reportedMessage) {
    return;
  }
  report(next, text);
}

void HttpHealthMonitor::report(State state, const QString& message) {
  reportedState = state;
  reportedMessage = message;
  if (stateCallback) {
    stateCallback(state, message);
  }
}

}  // namespace velto::app
