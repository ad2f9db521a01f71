#pragma once

// Watches one HTTP endpoint by a small GET at a fixed interval and reports a health state with a
// message to a callback whenever state or message change. At most one request is in flight,
// each is bounded in time (3 s transfer timeout, 4 s watchdog) and size (256 KiB), redirects are
// not followed, one failed poll is tolerated as Degraded before Unavailable, and the same failure
// is never reported twice in a row. Everything service-specific (transport, body check) comes in
// from the caller. Lives and reports on the thread that created it.

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velto::app {

class HttpHealthMonitor : public QObject {
public:
  enum State : qint32 { Starting = 0, Healthy = 1, Degraded = 2, Unavailable = 3 };

  using RequestFunction = std::function<QNetworkReply*(const QNetworkRequest&)>;
  using BodyPredicate = std::function<bool(const QByteArray&)>;
  using StateCallback = std::function<void(State, const QString&)>;
  // Starts a request's watchdog: `expire` is to be called once `ms` have passed.
  using WatchdogFunction = std::function<void(int ms, std::function<void()> expire)>;

  static constexpr int kTransferTimeoutMs = 3000;
  static constexpr int kWatchdogMs = 4000;
  static constexpr qint64 kMaxBodyBytes = 262144;

  // Without a request function the monitor sends through a network manager of its own.
  explicit HttpHealthMonitor(QObject* parent = nullptr, RequestFunction requestFunction = {});
  ~HttpHealthMonitor() override;

  // (Re)starts: reports Starting, then polls at once and every `intervalMs`.
  void start(const QUrl& endpoint, const QByteArray& apiKey, BodyPredicate healthyBody,
             StateCallback callback, int intervalMs);
  void poll();
  // No report is made by stopping or afterwards.
  void stop();

  State state() const { return reportedState; }
  QString message() const { return reportedMessage; }
  int failures() const { return consecutiveFailures; }
  bool requestInFlight() const { return !pendingReply.isNull(); }
  // Without one, a coarse timer; a test expires watchdogs when it chooses.
  void setWatchdogForTesting(WatchdogFunction watchdog) { startWatchdog = std::move(watchdog); }

private:
  void forgetPendingReply();
  void handleReply(QNetworkReply* reply);
  void recordFailure(const QString& text);
  void report(State state, const QString& message);

  RequestFunction requestFunction;
  WatchdogFunction startWatchdog;
  QNetworkAccessManager* ownNetworkManager = nullptr;
  QTimer pollTimer;
  QPointer<QNetworkReply> pendingReply;
  QUrl endpointUrl;
  QByteArray apiKey;
  BodyPredicate healthyBody;
  StateCallback stateCallback;
  State reportedState = Starting;
  QString reportedMessage;
  qint32 consecutiveFailures = 0;
  bool monitoring = false;
};

}  // namespace velto::app
