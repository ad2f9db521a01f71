#pragma once

// One HTTP/1.1 request and its reply over a connection of its own, sent exactly once. Qt's own
// HTTP layer sends a request again by itself when a connection closes before the first reply
// byte, POSTs included; a save or commit whose reply was lost could then reach the database
// twice. Here a lost connection is reported, never retried: the caller decides.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace velto::app::working_copy_detail {

struct HttpOutcome {
  enum class Failure { None, Timeout, RemoteClosed, Other };

  int status = 0;  // 0 when no complete status line and headers arrived
  QByteArray body;
  Failure failure = Failure::None;
  QString errorString;  // empty exactly when failure is None
};

class HttpExchange : public QObject {
public:
  using Done = std::function<void(const HttpOutcome&)>;

  static constexpr qsizetype kMaximumHeaderBytes = 65'536;
  static constexpr qsizetype kMaximumBodyBytes = 268'435'456;
  static constexpr qsizetype kSeparateBodyBytes = 65'536;

  // Starts at once; `done` runs exactly once from the event loop unless `parent` goes first. The
  // exchange deletes itself after `done`. `timeoutMs` bounds every wait for progress.
  static void start(QObject* parent, const QByteArray& method, const QUrl& url, const QByteArray& body,
                    int timeoutMs, Done done, const QByteArray& contentType = "application/json");

private:
  HttpExchange(QObject* parent, Done done);

  void begin(const QByteArray& method, const QUrl& url, const QByteArray& body, int timeoutMs,
             const QByteArray& contentType);
  void writeRequest();
  void onReadable();
  void onDisconnected();
  bool parseHead();
  bool bodyComplete();
  void finish(HttpOutcome::Failure failure, const QString& error);

  Done done_;
  QTcpSocket* socket_ = nullptr;
  QTimer idle_;
  QByteArray request_;  // request line and headers
  QByteArray body_;
  QByteArray buffer_;
  HttpOutcome outcome_;
  bool headParsed_ = false;
  bool chunked_ = false;
  bool finished_ = false;
  qint64 contentLength_ = -1;
};

}  // namespace velto::app::working_copy_detail
