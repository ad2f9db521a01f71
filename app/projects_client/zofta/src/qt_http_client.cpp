/*
 * Sends HTTP requests through a loopback SOCKS5 proxy to one fixed service endpoint and answers
 * requests for other destinations with a reply that has already failed. The constructor stores the
 * endpoint in normalised form, validates it and only then installs the proxy; a failure stays in
 * configurationError_. Each verb method asks permits() about its URL, then sends the copy made by
 * checkedRequest() or returns rejected(). Callers thus see a refusal through the same reply
 * signals as a network error.
 */
#include "velto/app/projects_client/qt_http_client.h"
#include <velto/app/projects_client/database_access_manager.h>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

namespace velto::network {
namespace {

// A reply that failed before anything was sent: nothing to read, nothing to abort.
class RejectedReply : public QNetworkReply {
public:
  RejectedReply(const QNetworkRequest& request, QObject* parent) : QNetworkReply(parent) {
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::UnknownOperation);
    // Opened although there is no body, so that callers which test isOpen() or call readAll() get
    // an empty read.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setError(ContentAccessDenied,
             QStringLiteral("VELTO-Network rejected the request: destination is not allowed by this tunnel"));
    // Finished from the start: code that aborts unfinished replies skips this one, whose abort()
    // does nothing.
    setFinished(true);
    // Later, so that the caller can connect first; a reply deleted before then stays silent.
    QTimer::singleShot(0, this, [this] {
      emit errorOccurred(ContentAccessDenied);
      emit finished();
    });
  }

  bool isSequential() const override { return true; }
  void abort() override {}

protected:
  qint64 readData(char*, qint64) override { return -1; }
};

bool isLocalhostName(const QString& host) {
  return host == QLatin1String("localhost") || host == QLatin1String("localhost.localdomain") ||
         host.endsWith(QLatin1String(".localhost"));
}

bool isLoopbackOrNullAddress(const QHostAddress& address) {
  if (address.isNull() || address.isLoopback()) {
    return true;
  }
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return isV4 && (v4 == 0 || (v4 >> 24) == 127);
}

// A name made only of digits and dots that did not parse as an address is a malformed address,
// not a host name.
bool looksNumeric(const QString& host) {
  for (const QChar c : host) {
    if (c != QLatin1Char('.') && !c.isDigit()) {
      return false;
    }
  }
  return true;
}

bool hasUserInfo(const QUrl& url) {
  return !url.userName().isEmpty() || !url.password().isEmpty();
}

const QString kEndpointError = QStringLiteral("Invalid or loopback VELTO service endpoint");
const QString kProxyError = QStringLiteral("WireGuard's authenticated loopback SOCKS5 proxy is unavailable");

}  // namespace

QtSocks5HttpClient::QtSocks5HttpClient(const Socks5Proxy& proxy, const QUrl& serviceEndpoint, QObject* parent)
    : QObject(parent),
      manager_(std::make_unique<app::DatabaseAccessManager>()),
      endpointScheme_(serviceEndpoint.scheme().toLower()),
      endpointHost_(serviceEndpoint.host(QUrl::FullyDecoded).toLower()),
      endpointPort_(effectivePort(serviceEndpoint)) {
  // Reads endpointScheme_, endpointHost_ and endpointPort_, so it must run after they are
  // initialised. On failure the constructor leaves manager_ without a proxy; permits() asks
  // isConfigured() first, which keeps requests off that manager.
  configurationError_ = endpointError(serviceEndpoint);
  if (!configurationError_.isEmpty()) {
    return;
  }
  // The proxy must be the literal IPv4 loopback address with a port and both credentials;
  // "localhost" is refused too.
  if (proxy.host != "127.0.0.1" || proxy.port == 0 || proxy.username.isEmpty() || proxy.password.isEmpty()) {
    configurationError_ = kProxyError;
    return;
  }
  QNetworkProxy socks(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), proxy.port,
                      QString::fromUtf8(proxy.username), QString::fromUtf8(proxy.password));
  // Names are resolved by the proxy at the far end of the tunnel, never here.
  socks.setCapabilities(QNetworkProxy::TunnelingCapability | QNetworkProxy::HostNameLookupCapability);
  manager_->setProxy(socks);
  manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtSocks5HttpClient::~QtSocks5HttpClient() = default;

// Returns an empty string for a usable endpoint. The host is compared in the lower-cased, decoded
// form kept in endpointHost_, because isLocalhostName() is case-sensitive.
QString QtSocks5HttpClient::endpointError(const QUrl& endpoint) const {
  if (!endpoint.isValid() ||
      (endpointScheme_ != QLatin1String("http") && endpointScheme_ != QLatin1String("https"))) {
    return kEndpointError;
  }
  QString host = endpointHost_;
  // A fully qualified name may end in a dot: "localhost." is checked as "localhost". Only this
  // local copy is shortened; permits() still compares with the host as stored, dot included.
  if (host.endsWith(QLatin1Char('.'))) {
    host.chop(1);
  }
  if (host.isEmpty() || isLocalhostName(host)) {
    return kEndpointError;
  }
  QHostAddress address;
  // A host that parses as an address must not be loopback or null; one that does not parse must
  // not look numeric. So "1.2.3.4.5" is refused here, while an ordinary name passes and is left to
  // the proxy to resolve.
  if (address.setAddress(host) ? isLoopbackOrNullAddress(address) : looksNumeric(host)) {
    return kEndpointError;
  }
  if (endpointPort_ < 1 || endpointPort_ > 65535 || hasUserInfo(endpoint)) {
    return kEndpointError;
  }
  return {};
}

// Makes an implicit and an explicit default port equal: an https URL without a port and one with
// :443 both give 443. An explicit 0 is returned as it is and fails the range check in
// endpointError().
int QtSocks5HttpClient::effectivePort(const QUrl& url) {
  const int port = url.port();
  if (port != -1) {
    return port;
  }
  return url.scheme() == QLatin1String("https") ? 443 : 80;
}

// Scheme, host and effective port must all equal the endpoint's; path and query are free.
// Credentials in the URL are refused even when the destination matches.
bool QtSocks5HttpClient::permits(const QUrl& url) const {
  return isConfigured() && url.isValid() && url.scheme().toLower() == endpointScheme_ &&
         url.host(QUrl::FullyDecoded).toLower() == endpointHost_ && effectivePort(url) == endpointPort_ &&
         !hasUserInfo(url);
}

QNetworkRequest QtSocks5HttpClient::checkedRequest(const QNetworkRequest& request) {
  QNetworkRequest checked(request);
  // A policy set on the request takes precedence over the manager's, so it is overwritten in the
  // copy. Otherwise a redirect could be followed to a destination that permits() never saw.
  checked.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  return checked;
}

QNetworkReply* QtSocks5HttpClient::rejected(const QNetworkRequest& request) {
  // The client is the parent, so a reply the caller never deletes goes with the client.
  return new RejectedReply(request, this);
}

QNetworkReply* QtSocks5HttpClient::get(const QNetworkRequest& request) {
  return permits(request.url()) ? manager_->get(checkedRequest(request)) : rejected(request);
}

QNetworkReply* QtSocks5HttpClient::head(const QNetworkRequest& request) {
  return permits(request.url()) ? manager_->head(checkedRequest(request)) : rejected(request);
}

QNetworkReply* QtSocks5HttpClient::deleteResource(const QNetworkRequest& request) {
  return permits(request.url()) ? manager_->deleteResource(checkedRequest(request)) : rejected(request);
}

QNetworkReply* QtSocks5HttpClient::post(const QNetworkRequest& request, const QByteArray& body) {
  return permits(request.url()) ? manager_->post(checkedRequest(request), body) : rejected(request);
}

// The device is read while the request is sent, so it must stay alive until the reply has
// finished. A rejected request never touches it.
QNetworkReply* QtSocks5HttpClient::post(const QNetworkRequest& request, QIODevice* body) {
  return permits(request.url()) ? manager_->post(checkedRequest(request), body) : rejected(request);
}

QNetworkReply* QtSocks5HttpClient::put(const QNetworkRequest& request, const QByteArray& body) {
  return permits(request.url()) ? manager_->put(checkedRequest(request), body) : rejected(request);
}

QNetworkReply* QtSocks5HttpClient::put(const QNetworkRequest& request, QIODevice* body) {
  return permits(request.url()) ? manager_->put(checkedRequest(request), body) : rejected(request);
}

QNetworkReply* QtSocks5HttpClient::sendCustomRequest(const QNetworkRequest& request, const QByteArray& verb,
                                                     const QByteArray& body) {
  return permits(request.url()) ? manager_->sendCustomRequest(checkedRequest(request), verb, body)
                                : rejected(request);
}

}  // namespace velto::network
