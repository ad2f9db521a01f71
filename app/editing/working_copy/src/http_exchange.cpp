/*
 * Sends one HTTP/1.1 request over a plain or TLS socket of its own and parses the reply by hand.
 * begin builds the request and connects, and writeRequest sends it once the socket is connected
 * or, for https, encrypted. Reply bytes gather in buffer_, from which parseHead cuts the head;
 * bodyComplete then finds the end of the body by its chunks or its length, and onDisconnected ends
 * a body that has neither. Success, timeout and failure all end in finish, which acts once and
 * hands the outcome to the callback.
 */
#include "http_exchange.h"

#include <velto/app/projects_client/database_access_manager.h>

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QSslSocket>
#include <QTcpSocket>

namespace velto::app::working_copy_detail {
namespace {

// Incomplete means more bytes may still complete the body, so the exchange keeps waiting;
// Malformed means no further bytes can help and ends it.
enum class ChunkState { Complete, Incomplete, Malformed };

// Decodes a whole chunked body once its last chunk has arrived; trailers are skipped.
ChunkState decodeChunked(const QByteArray& raw, QByteArray* out) {
  QByteArray decoded;
  qsizetype at = 0;
  while (true) {
    const qsizetype lineEnd = raw.indexOf("\r\n", at);
    if (lineEnd < 0) {
      // A size line has to end within 1024 bytes. With 1025 bytes after the last chunk and no CRLF
      // among them the body is malformed; with 1024 it still counts as incomplete.
      return raw.size() - at > 1024 ? ChunkState::Malformed : ChunkState::Incomplete;
    }
    QByteArray sizeText = raw.mid(at, lineEnd - at);
    if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0) {
      sizeText.truncate(semicolon);
    }
    bool ok = false;
    const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
    // The chunk size is bounded by itself first, so the sum with the bytes decoded so far cannot
    // overflow. The check comes before the chunk's data has arrived, so an oversized body is
    // refused as soon as its size line is read.
    if (!ok || size < 0 || size > HttpExchange::kMaximumBodyBytes ||
        decoded.size() + size > HttpExchange::kMaximumBodyBytes) {
      return ChunkState::Malformed;
    }
    at = lineEnd + 2;
    if (size == 0) {
      // The search starts at the CRLF of the size line itself, because without trailers that CRLF
      // is the first half of the blank line that ends the body.
      const qsizetype end = raw.indexOf("\r\n\r\n", lineEnd);
      if (end < 0 && raw.mid(at, 2) != "\r\n") {
        return ChunkState::Incomplete;
      }
      *out = decoded;
      return ChunkState::Complete;
    }
    // The data and its closing CRLF must both be there. For "5", CRLF, "hello", CRLF the data
    // starts at 3 and 3 + 5 + 2 = 10 bytes are needed; the next size line then starts at 10.
    if (raw.size() < at + size + 2) {
      return ChunkState::Incomplete;
    }
    if (raw.mid(at + size, 2) != "\r\n") {
      return ChunkState::Malformed;
    }
    decoded.append(raw.constData() + at, size);
    at += size + 2;
  }
}

QByteArray hostHeader(const QUrl& url, int defaultPort) {
  QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
  if (host.contains(':')) {
    // QUrl gives an IPv6 host without brackets, and without them its colons could not be told from
    // the one before the port. Host ::1 on port 8080 with default 80 becomes [::1]:8080.
    host = '[' + host + ']';
  }
  if (url.port(defaultPort) != defaultPort) {
    host += ':' + QByteArray::number(url.port());
  }
  return host;
}

}  // namespace

void HttpExchange::start(QObject* parent, const QByteArray& method, const QUrl& url, const QByteArray& body,
                         int timeoutMs, Done done, const QByteArray& contentType) {
  auto* exchange = new HttpExchange(parent, std::move(done));
  exchange->begin(method, url, body, timeoutMs, contentType);
}

HttpExchange::HttpExchange(QObject* parent, Done done) : QObject(parent), done_(std::move(done)) {
  idle_.setSingleShot(true);
  connect(&idle_, &QTimer::timeout, this, [this] {
    finish(HttpOutcome::Failure::Timeout,
           QCoreApplication::translate("HttpExchange", "The personal ZOFTA request timed out."));
  });
}

void HttpExchange::begin(const QByteArray& method, const QUrl& url, const QByteArray& body, int timeoutMs,
                         const QByteArray& contentType) {
  const bool secure = url.scheme() == QLatin1String("https");
  const int defaultPort = secure ? 443 : 80;
  if (!url.isValid() || url.host().isEmpty() || (!secure && url.scheme() != QLatin1String("http"))) {
    // The failure is posted to the event loop, so that the callback does not run while the caller
    // is still inside start.
    QTimer::singleShot(0, this, [this] {
      finish(HttpOutcome::Failure::Other,
             QCoreApplication::translate("HttpExchange", "Invalid personal ZOFTA request URL."));
    });
    return;
  }
  QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (target.isEmpty()) {
    target = "/";
  }
  // Connection: close asks the peer to close after its reply, which is what ends a body sent with
  // neither a length nor chunks.
  request_ = method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader(url, defaultPort) +
             "\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n";
  // An embedded database of this process takes its access credential only.
  const QByteArray authorization =
      DatabaseAccessManager::authorized(QNetworkRequest(url)).rawHeader("Authorization");
  if (!authorization.isEmpty()) {
    request_ += "Authorization: " + authorization + "\r\n";
  }
  // A POST with an empty body still announces Content-Length: 0, so the peer does not wait for
  // one; a GET without a body sends no length at all.
  if (method != "GET" || !body.isEmpty()) {
    request_ += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  }
  request_ += "\r\n";
  // A large body is written on its own, so that the socket takes it without a copy: a revision
  // bundle may be tens of megabytes. A small one goes in the same segment as the head.
  if (body.size() < kSeparateBodyBytes) {
    request_ += body;
  } else {
    body_ = body;
  }

  idle_.setInterval(timeoutMs);
  idle_.start();
  if (secure) {
    auto* tls = new QSslSocket(this);
    socket_ = tls;
    // With TLS the request has to wait for encrypted: connected comes before the handshake has
    // finished.
    connect(tls, &QSslSocket::encrypted, this, [this] { writeRequest(); });
  } else {
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, [this] { writeRequest(); });
  }
  connect(socket_, &QTcpSocket::connected, this, [this] {
    // A small request must not wait for the peer's delayed acknowledgement.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    idle_.start();
  });
  connect(socket_, &QTcpSocket::bytesWritten, this, [this] { idle_.start(); });
  connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadable(); });
  connect(socket_, &QTcpSocket::disconnected, this, [this] { onDisconnected(); });
  connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    switch (error) {
      // The peer's close may be reported here and again by disconnected. onDisconnected leaves the
      // exchange finished on every path, so the second report has no effect.
      case QAbstractSocket::RemoteHostClosedError:
        onDisconnected();
        return;
      case QAbstractSocket::NetworkError:  // a reset: the connection is lost like a closed one
        finish(HttpOutcome::Failure::RemoteClosed, socket_->errorString());
        return;
      case QAbstractSocket::SocketTimeoutError:
        finish(HttpOutcome::Failure::Timeout, socket_->errorString());
        return;
      default:
        finish(HttpOutcome::Failure::Other, socket_->errorString());
    }
  });
  if (secure) {
    static_cast<QSslSocket*>(socket_)->connectToHostEncrypted(url.host(), quint16(url.port(defaultPort)));
  } else {
    socket_->connectToHost(url.host(), quint16(url.port(defaultPort)));
  }
}

void HttpExchange::writeRequest() {
  // The head must not wait for the peer's acknowledgement before the body follows.
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket_->write(request_);
  if (!body_.isEmpty()) {
    socket_->write(body_);
  }
}

void HttpExchange::onReadable() {
  if (finished_) {
    return;
  }
  idle_.start();
  buffer_ += socket_->readAll();
  if (!headParsed_) {
    if (!parseHead()) {
      return;
    }
  }
  if (headParsed_ && bodyComplete()) {
    finish(HttpOutcome::Failure::None, QString());
  }
}

void HttpExchange::onDisconnected() {
  if (finished_) {
    return;
  }
  // The last bytes of the reply can still be in the socket's buffer when the close is reported.
  buffer_ += socket_->readAll();
  if (!headParsed_ && !parseHead()) {
    if (!finished_) {
      finish(HttpOutcome::Failure::RemoteClosed,
             QCoreApplication::translate("HttpExchange",
                                         "The personal ZOFTA connection closed before a reply arrived."));
    }
    return;
  }
  if (finished_) {
    return;
  }
  if (bodyComplete()) {
    finish(HttpOutcome::Failure::None, QString());
  } else if (!finished_ && !chunked_ && contentLength_ < 0) {
    // Without a length the end of the connection ends the body.
    outcome_.body = buffer_;
    finish(HttpOutcome::Failure::None, QString());
  } else if (!finished_) {
    // A reply cut short is a failure even though its head was valid, for example 60 bytes received
    // of a Content-Length of 100, or chunks without the final zero-size one.
    finish(HttpOutcome::Failure::RemoteClosed,
           QCoreApplication::translate("HttpExchange",
                                       "The personal ZOFTA connection closed in the middle of a reply."));
  }
}

// False while the head is incomplete or after a malformed head (which finishes the exchange).
bool HttpExchange::parseHead() {
  while (true) {
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) {
      if (buffer_.size() > kMaximumHeaderBytes) {
        finish(HttpOutcome::Failure::Other,
               QCoreApplication::translate("HttpExchange", "The personal ZOFTA reply header is too large."));
      }
      return false;
    }
    // The lines are copies, so they stay valid when the head is removed from buffer_ below.
    // Splitting at the line feed leaves a carriage return at each end, which the trimming takes
    // off.
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    const int status = statusLine.size() >= 2 ? statusLine.at(1).toInt(&ok) : 0;
    if (!statusLine.first().startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
      finish(HttpOutcome::Failure::Other,
             QCoreApplication::translate("HttpExchange", "The personal ZOFTA reply is not HTTP."));
      return false;
    }
    buffer_.remove(0, end + 4);
    if (status < 200) {
      // With "100 Continue" and "200 OK" in one buffer, the first pass drops the 100 head and the
      // second parses the 200 one. If the 200 head is not there yet, the next pass returns false
      // and waits.
      continue;  // an interim reply; the real one follows
    }
    contentLength_ = -1;
    chunked_ = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray& line = lines.at(i);
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) {
        continue;
      }
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-length") {
        const qint64 length = value.toLongLong(&ok);
        if (!ok || length < 0 || length > kMaximumBodyBytes) {
          finish(HttpOutcome::Failure::Other,
                 QCoreApplication::translate("HttpExchange", "The personal ZOFTA reply is too large."));
          return false;
        }
        // When a reply has both headers the length is ignored, because bodyComplete looks at
        // chunked_ first.
        contentLength_ = length;
      } else if (name == "transfer-encoding") {
        chunked_ = value.toLower().contains("chunked");
      }
    }
    outcome_.status = status;
    headParsed_ = true;
    return true;
  }
}

// False means either that more bytes are needed or that the reply was refused and finish has
// already run, so a caller that goes on must test finished_. A body with neither length nor chunks
// is never complete here, only checked against the size limit.
bool HttpExchange::bodyComplete() {
  if (chunked_) {
    QByteArray decoded;
    switch (decodeChunked(buffer_, &decoded)) {
      case ChunkState::Complete:
        outcome_.body = decoded;
        return true;
      case ChunkState::Malformed:
        finish(HttpOutcome::Failure::Other,
               QCoreApplication::translate("HttpExchange", "The personal ZOFTA reply is malformed."));
        return false;
      case ChunkState::Incomplete:
        return false;
    }
    return false;
  }
  if (contentLength_ >= 0) {
    if (buffer_.size() < contentLength_) {
      return false;
    }
    // Bytes after the announced length are dropped.
    outcome_.body = buffer_.left(contentLength_);
    return true;
  }
  if (buffer_.size() > kMaximumBodyBytes) {
    finish(HttpOutcome::Failure::Other,
           QCoreApplication::translate("HttpExchange", "The personal ZOFTA reply is too large."));
  }
  return false;
}

void HttpExchange::finish(HttpOutcome::Failure failure, const QString& error) {
  if (finished_) {
    return;
  }
  finished_ = true;
  idle_.stop();
  outcome_.failure = failure;
  outcome_.errorString = error;
  if (failure != HttpOutcome::Failure::None) {
    outcome_.body.clear();
    // Once the head was parsed its status stays in a failed outcome, so a caller can see, say, 200
    // together with RemoteClosed.
    if (!headParsed_) {
      outcome_.status = 0;
    }
  }
  if (socket_ != nullptr) {
    // abort can emit disconnected at once; cutting the connections first keeps it from calling
    // back into this object.
    socket_->disconnect(this);
    socket_->abort();
  }
  // The callback may destroy the parent and this object with it, so the callback and the outcome
  // are moved to locals and no member is touched after the call.
  const Done done = std::move(done_);
  const HttpOutcome outcome = outcome_;
  deleteLater();
  done(outcome);
}

}  // namespace velto::app::working_copy_detail
