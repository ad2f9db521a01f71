#pragma once

// The HTTP client of a WireGuard tunnel: bound to one service endpoint (scheme, host, port) and
// reaching it only through the tunnel's authenticated SOCKS5 proxy on 127.0.0.1. A request for
// any other destination is never sent; it gets a reply that has already failed. A client built
// for an unusable endpoint or proxy refuses everything the same way, so that tunnel traffic can
// never leak onto the ordinary network. Lives on the thread that made it (the GUI thread).

#include <velto/tunnel/socks5_proxy.h>

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace velto::network {

class QtSocks5HttpClient : public QObject {
public:
  QtSocks5HttpClient(const Socks5Proxy& proxy, const QUrl& serviceEndpoint, QObject* parent = nullptr);
  ~QtSocks5HttpClient() override;

  QtSocks5HttpClient(const QtSocks5HttpClient&) = delete;
  QtSocks5HttpClient& operator=(const QtSocks5HttpClient&) = delete;

  bool isConfigured() const { return configurationError_.isEmpty(); }
  const QString& configurationError() const { return configurationError_; }

  // Same scheme, host and effective port as the endpoint, no user information; any path.
  bool permits(const QUrl& url) const;
  // The request with redirects left to the caller.
  static QNetworkRequest checkedRequest(const QNetworkRequest& request);

  // Never null. Replies that were sent belong to the client's manager, refused ones to the
  // client; the caller deletes a reply when done, as with any Qt reply.
  QNetworkReply* get(const QNetworkRequest& request);
  QNetworkReply* head(const QNetworkRequest& request);
  QNetworkReply* deleteResource(const QNetworkRequest& request);
  QNetworkReply* post(const QNetworkRequest& request, const QByteArray& body);
  QNetworkReply* post(const QNetworkRequest& request, QIODevice* body);
  QNetworkReply* put(const QNetworkRequest& request, const QByteArray& body);
  QNetworkReply* put(const QNetworkRequest& request, QIODevice* body);
  QNetworkReply* sendCustomRequest(const QNetworkRequest& request, const QByteArray& verb,
                                   const QByteArray& body);

  // A reply that has failed with ContentAccessDenied; its errorOccurred and finished signals
  // fire once from the event loop, unless it is deleted first.
  QNetworkReply* rejected(const QNetworkRequest& request);

  // The URL's port, else 443 for "https" and 80 for anything else.
  static int effectivePort(const QUrl& url);

private:
  QString endpointError(const QUrl& endpoint) const;

  std::unique_ptr<QNetworkAccessManager> manager_;
  QString endpointScheme_;
  QString endpointHost_;
  int endpointPort_ = 0;
  QString configurationError_;
};

}  // namespace velto::network
