#include <velto/map_server/embedded_zofta_host.h>

#include <velto/store/http/zofta_http_routes.h>
#include <velto/store/http/zofta_http_server.h>
#include <velto/store/project_service.h>
#include <velto/store/zofta_sys.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace velto::map_server {
namespace {

std::runtime_error hostError(const char* text) {
  return std::runtime_error(QCoreApplication::translate("EmbeddedZoftaHost", text).toStdString());
}

// 32 bytes from the kernel's random source, as lower-case hexadecimal.
QString freshCredential() {
  std::array<unsigned char, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      throw hostError("Cannot make the internal ZOFTA access credential.");
    }
    filled += static_cast<std::size_t>(got);
  }
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()).toHex());
}

// Writes "loopback-access" in the database folder, readable by the user alone and replaced
// whole: the same user's scripts find there how to reach this start of the database.
void publishAccess(const std::filesystem::path& root, int port, const QString& baseUrl,
                   const QString& credential) {
  const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("baseUrl"), baseUrl},
                                                    {QStringLiteral("port"), port},
                                                    {QStringLiteral("credential"), credential}})
                              .toJson(QJsonDocument::Compact) +
                          '\n';
  // A directory that cannot be flushed still holds the whole new file.
  if (zofta::sys::writeFileDurably(root / "loopback-access",
                                   std::string_view(text.constData(), text.size())) ==
      zofta::sys::DurableWrite::NotWritten) {
    throw hostError("Cannot write the internal ZOFTA access file.");
  }
}

// One running database: its service, the server over it and the server's listener thread.
// Members are built in this order and destroyed in the reverse order, after the server stopped.
class LocalService {
public:
  explicit LocalService(const QString& directory)
      : service_(std::filesystem::path(directory.toStdString()), 4, zofta::LeaseClock{}) {
    zofta::http::registerRoutes(server_, service_, zofta::BundleLimits{33554432, 100000, 8388608}, nullptr);
    const int port = server_.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
      throw hostError("Cannot bind the internal ZOFTA loopback listener.");
    }
    // Only this application talks to its embedded database: browsers are refused. Each start
    // makes a credential that only this process and the user's own access file hold; the
    // application's clients send it with every request, and a request without it is refused.
    server_.restrictToLoopbackPort(port);
    credential_ = freshCredential();
    server_.requireCredential(credential_.toStdString());
    baseUrl_ = QStringLiteral("http://127.0.0.1:%1").arg(port);
    publishAccess(std::filesystem::path(directory.toStdString()), port, baseUrl_, credential_);
    listener_ = std::thread([this] {
      server_.listen_after_bind();
      ended_ = true;
    });
    while (!server_.is_running() && !listenerEnded()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!server_.is_running()) {
      stop();
      throw hostError("The internal ZOFTA listener could not start.");
    }
  }

  ~LocalService() { stop(); }
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  zofta::ProjectService& service() { return service_; }
  const QString& baseUrl() const { return baseUrl_; }
  const QString& credential() const { return credential_; }

private:
  bool listenerEnded() const { return ended_.load(); }

  void stop() {
    server_.stop();
    if (listener_.joinable()) {
      listener_.join();
    }
  }

  zofta::ProjectService service_;
  zofta::http::Server server_;
  std::atomic<bool> ended_{false};
  std::thread listener_;
  QString baseUrl_;
  QString credential_;
};

struct Registry {
  // The file layer's backend is a static too: made before the registry, it outlives the
  // services that the registry's destruction stops.
  Registry() { zofta::sys::posixBackend(); }

  std::mutex mutex;
  std::map<QString, std::unique_ptr<LocalService>> services;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

QString embeddedZoftaCredential(const QString& url) {
  const QUrl parsed(url, QUrl::TolerantMode);
  Registry& services = registry();
  std::lock_guard lock(services.mutex);
  for (const auto& [directory, service] : services.services) {
    const QUrl base(service->baseUrl());
    if (parsed.scheme() == base.scheme() && parsed.host() == base.host() && parsed.port() == base.port()) {
      return service->credential();
    }
  }
  return QString();
}

void stopEmbeddedZoftaServices() {
  std::map<QString, std::unique_ptr<LocalService>> stopped;
  {
    Registry& services = registry();
    std::lock_guard lock(services.mutex);
    stopped.swap(services.services);
  }
}

void stopEmbeddedZoftaService(const QString& dataDirectory) {
  std::unique_ptr<LocalService> stopped;
  {
    Registry& services = registry();
    std::lock_guard lock(services.mutex);
    const auto found = services.services.find(QDir::cleanPath(dataDirectory));
    if (found == services.services.end()) {
      return;
    }
    stopped = std::move(found->second);
    services.services.erase(found);
  }
}

QString embeddedZoftaStopCause(const QString& dataDirectory) {
  Registry& services = registry();
  std::lock_guard lock(services.mutex);
  const auto found = services.services.find(QDir::cleanPath(dataDirectory));
  if (found == services.services.end()) {
    return QString();
  }
  const std::optional<int> cause = found->second->service().stopCause();
  return cause ? QString::fromLatin1(zofta::http::stopCauseName(*cause)) : QString();
}

bool embeddedZoftaStartAwaitsOwner(const QString& error) {
  return error == QString::fromUtf8(zofta::kRootOwnedElsewhereMessage);
}

QString embeddedZoftaEndpoint(const QString& dataDirectory, bool personal, QString* repositoryId,
                              QString* error) {
  if (repositoryId != nullptr) {
    *repositoryId = QString();
  }
  if (error != nullptr) {
    *error = QString();
  }
  const QString key = QDir::cleanPath(dataDirectory);
  // A ".." that cleaning keeps ("/..") climbs above the root: refused like the root itself.
  if (key.isEmpty() || QDir::isRelativePath(key) || QDir(key).isRoot() || key.split('/').contains("..")) {
    if (error != nullptr) {
      *error = QCoreApplication::translate("EmbeddedZoftaHost",
                                           "Choose a dedicated absolute local ZOFTA data directory.");
    }
    return QString();
  }
  Registry& services = registry();
  try {
    std::lock_guard lock(services.mutex);
    auto found = services.services.find(key);
    if (found == services.services.end()) {
      auto started = std::make_unique<LocalService>(key);
      found = services.services.emplace(key, std::move(started)).first;
    }
    zofta::ProjectService& service = found->second->service();
    if (personal) {
      switch (service.repositoryRole()) {
        case zofta::RepositoryRole::Shared:
          throw hostError("This local ZOFTA is configured as shared, not private.");
        case zofta::RepositoryRole::Unconfigured:
          service.configureRepositoryRole(zofta::RepositoryRole::Private);
          break;
        case zofta::RepositoryRole::Private:
          break;
      }
    }
    if (repositoryId != nullptr) {
      *repositoryId = QString::fromStdString(service.repositoryId());
    }
    return found->second->baseUrl();
  } catch (const std::exception& failure) {
    if (error != nullptr) {
      *error = QString::fromUtf8(failure.what());
    }
    if (repositoryId != nullptr) {
      *repositoryId = QString();
    }
    return QString();
  }
}

}  // namespace velto::map_server
