// Arbitrary bytes as one request to the loopback API of a live map settings holder over a scratch
// settings store, with two upstream map servers whose catalogues it read once at the start ("{port}"
// and "{key}" in the input stand for the API's port and key). The bytes go to the API's answer
// directly, without a connection. Every answer has the fixed layout; a refused request changes
// nothing the holder holds; an accepted change is in the store, as a fresh read shows, before the
// answer. The holder is set back to its starting settings after every change, so that each input
// meets the same holder.

#include <velto/map_server/map_upstream_tunnels.h>
#include <velto/map_server/provider_catalog_loopback_api.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

namespace server = velto::map_server;

const QString liveApiLocalId = QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962");
const QString liveApiSharedId = QStringLiteral("2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QString liveApiInheritedId = QStringLiteral("9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d");

void checkLive(bool condition) {
  if (!condition) {
    std::abort();
  }
}

server::MapProvider liveApiProvider(const QString& id, const char* name) {
  server::MapProvider provider;
  provider.id = id;
  provider.name = QString::fromLatin1(name);
  provider.url = QStringLiteral("http://127.0.0.1:9/%1/{z}/{x}/{y}.png").arg(QLatin1String(name));
  return provider;
}

// An upstream map server for the start only: every connection gets its available providers.
class LiveApiUpstream {
public:
  LiveApiUpstream() {
    checkLive(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
          if (!socket->readAll().isEmpty()) {
            socket->write(answer());
            socket->disconnectFromHost();
          }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

private:
  static QByteArray answer() {
    QJsonArray providers;
    for (const server::MapProvider& provider :
         {liveApiProvider(liveApiInheritedId, "inherited"), liveApiProvider(liveApiSharedId, "shared")}) {
      QJsonObject object = QJsonDocument::fromJson(server::encodeProviderCatalog({provider}))
                               .object()
                               .value(QLatin1String("providers"))
                               .toArray()
                               .first()
                               .toObject();
      object.insert(QStringLiteral("origin"), QStringLiteral("local"));
      providers.append(object);
    }
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("providers"), providers}}).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
  }

  QTcpServer server_;
};

// What the holder holds of the settings the API changes.
struct LiveApiSettings {
  QByteArray catalog;
  QSet<QString> disabled;
  QHash<QString, QStringList> routes;
  QHash<QString, server::MapProviderAcquisitionMode> modes;

  static LiveApiSettings of(const server::StandaloneMapProviderCatalogBridge& holder) {
    return {holder.catalogJson(), holder.disabledInheritedProviders(), holder.upstreamRoutes(),
            holder.acquisitionModes()};
  }
  bool operator==(const LiveApiSettings&) const = default;
};

struct LiveApiHolder {
  QTemporaryDir scratch{QDir(QStringLiteral("/dev/shm")).exists()
                            ? QStringLiteral("/dev/shm/velto-live-api-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/velto-live-api-XXXXXX")};
  QString ownerFolder = scratch.path() + QStringLiteral("/standalone-map");
  server::MapUpstreamTunnels tunnels;
  std::unique_ptr<server::StandaloneMapProviderCatalogBridge> holder;
  LiveApiSettings start;
  QByteArray port;
  QByteArray key;

  std::unique_ptr<server::SettingsRepository> open() const {
    return server::SettingsRepository::openAtOwnerRoot(QStringLiteral("standalone-map"), ownerFolder);
  }

  LiveApiHolder() {
    checkLive(scratch.isValid());
    auto north = std::make_unique<LiveApiUpstream>();
    auto south = std::make_unique<LiveApiUpstream>();
    {
      auto repository = open();
      checkLive(repository != nullptr);
      checkLive(repository->saveProviders(
          {liveApiProvider(liveApiLocalId, "local"), liveApiProvider(liveApiSharedId, "shared")}, QString()));
      server::MapCascadeConfig cascade;
      for (const auto& [name, upstream] :
           {std::pair{"north", north.get()}, std::pair{"south", south.get()}}) {
        server::MapCascadeUpstream entry;
        entry.name = QString::fromLatin1(name);
        entry.url = upstream->url();
        entry.apiKey = "live-api-upstream-key";
        cascade.upstreams.append(entry);
      }
      checkLive(repository->saveCascade(cascade, QString()));
    }
    server::StandaloneMapSettingsBridgeOptions options;
    options.openRepository = [this](QString* error) {
      return server::SettingsRepository::openAtOwnerRoot(QStringLiteral("standalone-map"), ownerFolder,
                                                         error);
    };
    options.tunnels = &tunnels;
    options.cacheDirectory = scratch.path() + QStringLiteral("/cache");
    holder = std::make_unique<server::StandaloneMapProviderCatalogBridge>(nullptr, options);
    checkLive(holder->catalogApi() != nullptr && holder->catalogApi()->isListening());
    // Both upstreams answered once: the inherited provider is offered by both.
    const QDeadlineTimer deadline(10000);
    const auto offeredByBoth = [this] {
      for (const server::AvailableMapProvider& entry : holder->available()) {
        if (entry.provider.id == liveApiInheritedId && entry.upstreams.size() == 2) {
          return true;
        }
      }
      return false;
    };
    while (!offeredByBoth()) {
      checkLive(!deadline.hasExpired());
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
    start = LiveApiSettings::of(*holder);
    port = QByteArray::number(holder->catalogApi()->port());
    key = holder->catalogServer().apiKey;
  }

  // A fresh handle reads exactly what the holder holds.
  void checkStored() const {
    auto repository = open();
    checkLive(repository != nullptr);
    QList<server::MapProvider> providers;
    QSet<QString> disabled;
    QHash<QString, QStringList> routes;
    QHash<QString, server::MapProviderAcquisitionMode> modes;
    checkLive(
        repository->readProviders(&providers) && repository->readDisabledInheritedProviders(&disabled) &&
        repository->readProviderUpstreamRoutes(&routes) && repository->readProviderAcquisitionModes(&modes));
    checkLive((LiveApiSettings{server::encodeProviderCatalog(providers), disabled, routes, modes}) ==
              LiveApiSettings::of(*holder));
  }

  void restoreStart() {
    const LiveApiSettings now = LiveApiSettings::of(*holder);
    QString error;
    checkLive(now.catalog == start.catalog || holder->storeCatalog(start.catalog, &error));
    checkLive(now.disabled == start.disabled ||
              holder->saveDisabledInheritedProviders(start.disabled, &error));
    checkLive(now.routes == start.routes || holder->saveUpstreamRoutes(start.routes, &error));
    checkLive(now.modes == start.modes || holder->saveAcquisitionModes(start.modes, &error));
    checkLive(LiveApiSettings::of(*holder) == start);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "map_catalog_api_live_request_fuzzer";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  static LiveApiHolder live;

  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  bytes.replace("{port}", live.port).replace("{key}", live.key);
  const server::ProviderCatalogFrame frame = server::frameProviderCatalogRequest(bytes);
  if (frame.state != server::ProviderCatalogFrame::State::Complete) {
    return 0;
  }
  checkLive(frame.length > 0 && frame.length <= bytes.size());
  const QByteArray request = bytes.left(frame.length);
  const QByteArray answer = live.holder->catalogApi()->respond(request);

  checkLive(answer.startsWith("HTTP/1.1 "));
  const int status = answer.mid(9, 3).toInt();
  checkLive(status == 200 || status == 400 || status == 403 || status == 404 || status == 405 ||
            status == 409 || status == 503);
  const qsizetype end = answer.indexOf("\r\n\r\n");
  checkLive(end > 0);
  const qsizetype lengthAt = answer.indexOf("\r\nContent-Length: ");
  checkLive(lengthAt > 0 && lengthAt < end);
  const QByteArray body = answer.mid(end + 4);
  checkLive(answer.mid(lengthAt + 18, end - lengthAt - 18).toLongLong() == body.size());
  checkLive(QJsonDocument::fromJson(body).isObject());

  if (status != 200) {
    checkLive(LiveApiSettings::of(*live.holder) == live.start);
    return 0;
  }
  checkLive(request.contains(live.key));
  if (request.startsWith("GET /map/v1/providers ")) {
    checkLive(body == live.start.catalog);
  }
  if (LiveApiSettings::of(*live.holder) != live.start) {
    live.checkStored();
    live.restoreStart();
  }
  return 0;
}
