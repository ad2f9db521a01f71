#pragma once

// The provider catalogue's loopback HTTP API: one request per connection on 127.0.0.1 at a port
// the system picks, answered only to a request that names this listener as its host, carries no
// Origin and holds this run's key. It reads and changes the in-process map server's provider
// settings through a backend (the map settings holder), which stores each change before the
// answer is written. GUI thread only; no lock.

#include <velto/map/map_server_rest_configuration.h>
#include <velto/map_server/map_provider.h>
#include <velto/store/listener_limits.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <functional>

#include <QTcpSocket>

class QTcpServer;

namespace velto::map_server {

// What the API reads and changes. Each save writes its record with the stored revision as the
// expected one; on success the backend keeps the new revision and value and hands the value to
// its provider catalogue before it returns, so an answer of 200 means stored and applied. A
// failed save changes nothing and reports the store's message.
class ProviderCatalogApiBackend {
public:
  virtual ~ProviderCatalogApiBackend() = default;

  // The local catalogue as the {"providers":[...]} body.
  virtual QByteArray catalogJson() const = 0;
  // Checks, stores and applies a new local catalogue body.
  virtual bool storeCatalog(const QByteArray& json, QString* error) = 0;

  // Both the settings repository and the provider catalogue exist.
  virtual bool settingsAvailable() const = 0;
  virtual bool hasCatalog() const = 0;
  // The catalogue's merged list and its encoded body.
  virtual QList<AvailableMapProvider> available() const = 0;
  virtual QByteArray encodedAvailable() const = 0;

  virtual QSet<QString> disabledInheritedProviders() const = 0;
  virtual QHash<QString, QStringList> upstreamRoutes() const = 0;
  virtual QHash<QString, MapProviderAcquisitionMode> acquisitionModes() const = 0;
  virtual bool saveDisabledInheritedProviders(const QSet<QString>& ids, QString* error) = 0;
  virtual bool saveUpstreamRoutes(const QHash<QString, QStringList>& routes, QString* error) = 0;
  virtual bool saveAcquisitionModes(const QHash<QString, MapProviderAcquisitionMode>& modes,
                                    QString* error) = 0;
};

// Request limits, seams for the tests. A connection whose request has not come whole within the
// lifetime is closed; at most `maxConnections` are open at once, a new one shedding the oldest
// still waiting for its request.
struct ProviderCatalogApiOptions {
  std::chrono::milliseconds connectionLifetime{5000};
  std::size_t maxConnections = listenerConnectionLimit(64);
  // Starts a connection's lifetime: `end` is to be called once `lifetime` has passed, unless
  // `socket` is gone first. Empty: a coarse timer. A test ends lifetimes when it chooses.
  std::function<void(std::chrono::milliseconds lifetime, QObject* socket, std::function<void()> end)>
      startLifetime = {};
};

inline constexpr qsizetype kProviderCatalogRequestLimit = 262144;

// Where a connection's bytes stand: waiting for more, a complete request of `length` bytes (the
// header block, its terminator and exactly the declared body), or refused with 413.
struct ProviderCatalogFrame {
  enum class State { NeedMore, Complete, TooLarge };
  State state = State::NeedMore;
  qsizetype length = 0;
};
ProviderCatalogFrame frameProviderCatalogRequest(const QByteArray& buffer);

// The exact bytes of an answer: status line, the three fixed headers, the length and the body.
QByteArray providerCatalogAnswer(int status, const QByteArray& body);

class ProviderCatalogLoopbackApi : public QObject {
  Q_OBJECT

public:
  explicit ProviderCatalogLoopbackApi(ProviderCatalogApiBackend& backend, QObject* parent = nullptr,
                                      ProviderCatalogApiOptions options = {});
  ~ProviderCatalogLoopbackApi() override;

  // Listens on 127.0.0.1 with a port the system assigns. A failure is logged as a critical
  // message with the listener's error; the API then stays without an address.
  bool listen();
  bool isListening() const;
  quint16 port() const;

  // The base URL http://127.0.0.1:<port> with the key as read and write key and the default proxy;
  // all empty while not listening.
  map::MapServerRestConfiguration catalogServer() const;

  // The whole answer to one complete request (what a connection is sent).
  QByteArray respond(const QByteArray& request);

private:
  void acceptConnections();
  // Room for one more connection: false when every open one has its request and none can go.
  bool admitConnection();
  void readConnection(QTcpSocket* socket);
  bool hostAndOriginAccepted(const QList<QByteArray>& lines) const;
  bool keyAccepted(const QList<QByteArray>& lines) const;
  QByteArray putInherited(const QByteArray& body);
  QByteArray putUpstreams(const QByteArray& body);
  QByteArray putAcquisition(const QByteArray& body);

  ProviderCatalogApiBackend& backend_;
  ProviderCatalogApiOptions options_;
  QTcpServer* server_ = nullptr;
  QByteArray apiKey_;
  // The open connections, oldest first.
  QList<QPointer<QTcpSocket>> open_;
};

}  // namespace velto::map_server
