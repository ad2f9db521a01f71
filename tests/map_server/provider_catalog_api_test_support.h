#pragma once

// Shared by the tests of the provider catalogue's loopback API and of its clients: a backend held
// in memory whose saves can be made to fail, three providers (two local, one inherited), and a
// raw loopback connection that sends bytes and collects what the API answers.

#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <optional>

namespace velto::map_server::test {

inline const QString kApiLocalId = QStringLiteral("0b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
inline const QString kApiLocalNoDirectId = QStringLiteral("1b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
inline const QString kApiInheritedId = QStringLiteral("2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");

class FakeCatalogBackend : public ProviderCatalogApiBackend {
public:
  FakeCatalogBackend() {
    AvailableMapProvider local;
    local.provider.id = kApiLocalId;
    local.provider.name = QStringLiteral("Local");
    local.upstreams = {QStringLiteral("A")};
    local.directFetchAllowed = true;
    AvailableMapProvider localNoDirect;
    localNoDirect.provider.id = kApiLocalNoDirectId;
    localNoDirect.provider.name = QStringLiteral("Local without direct");
    localNoDirect.directFetchAllowed = false;
    AvailableMapProvider inherited;
    inherited.provider.id = kApiInheritedId;
    inherited.provider.name = QStringLiteral("Inherited");
    inherited.origin = 1;
    inherited.upstreams = {QStringLiteral("A"), QStringLiteral("B")};
    inherited.acquisitionMode = MapProviderAcquisitionMode::Cascade;
    inherited.directFetchAllowed = false;
    availableList = {local, localNoDirect, inherited};
  }

  QByteArray catalogJson() const override {
    ++catalogReads;
    return catalogBody;
  }
  bool storeCatalog(const QByteArray& json, QString* error) override {
    storedCatalogs.append(json);
    if (!saveError.isEmpty()) {
      *error = saveError;
      return false;
    }
    catalogBody = json;
    return true;
  }
  bool settingsAvailable() const override { return settings; }
  bool hasCatalog() const override { return catalog; }
  QList<AvailableMapProvider> available() const override { return availableList; }
  QByteArray encodedAvailable() const override {
    ++availableReads;
    return availableBody;
  }
  QSet<QString> disabledInheritedProviders() const override { return disabled; }
  QHash<QString, QStringList> upstreamRoutes() const override { return routes; }
  QHash<QString, MapProviderAcquisitionMode> acquisitionModes() const override { return modes; }
  bool saveDisabledInheritedProviders(const QSet<QString>& ids, QString* error) override {
    return save(disabled, ids, error);
  }
  bool saveUpstreamRoutes(const QHash<QString, QStringList>& value, QString* error) override {
    return save(routes, value, error);
  }
  bool saveAcquisitionModes(const QHash<QString, MapProviderAcquisitionMode>& value,
                            QString* error) override {
    return save(modes, value, error);
  }

  QByteArray catalogBody = R"({"providers":[]})";
  QByteArray availableBody = R"({"providers":[{"id":"prepared"}]})";
  QList<AvailableMapProvider> availableList;
  QSet<QString> disabled;
  QHash<QString, QStringList> routes;
  QHash<QString, MapProviderAcquisitionMode> modes;
  bool settings = true;
  bool catalog = true;
  QString saveError;  // non-empty: every save fails with it
  int saves = 0;
  QList<QByteArray> storedCatalogs;
  mutable int catalogReads = 0;
  mutable int availableReads = 0;

private:
  template <typename T>
  bool save(T& field, const T& value, QString* error) {
    ++saves;
    if (!saveError.isEmpty()) {
      *error = saveError;
      return false;
    }
    field = value;
    return true;
  }
};

// Runs the event loop (the API lives on this thread) until the condition holds or time runs out.
template <typename Condition>
bool spinUntil(Condition condition, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// One raw connection to the API.
class RawApiConnection {
public:
  explicit RawApiConnection(quint16 port,
                            const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
    socket_.connectToHost(address, port);
    connected_ = spinUntil([&] {
                   return socket_.state() == QAbstractSocket::ConnectedState ||
                          socket_.state() == QAbstractSocket::UnconnectedState;
                 }) &&
                 socket_.state() == QAbstractSocket::ConnectedState;
  }
  bool connected() const { return connected_; }
  void send(const QByteArray& bytes) {
    socket_.write(bytes);
    spinUntil([&] { return socket_.bytesToWrite() == 0; });
  }
  // Lets the API handle what arrived and collects what it sent so far.
  QByteArray receivedAfter(int milliseconds) {
    spinUntil([] { return false; }, milliseconds);
    received_ += socket_.readAll();
    return received_;
  }
  // Everything received until the API closes the connection; null when it stays open.
  std::optional<QByteArray> untilClosed(int timeoutMs = 5000) {
    const bool closed = spinUntil(
        [&] {
          received_ += socket_.readAll();
          return socket_.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    received_ += socket_.readAll();
    if (!closed) {
      return std::nullopt;
    }
    return received_;
  }

private:
  QTcpSocket socket_;
  QByteArray received_;
  bool connected_ = false;
};

}  // namespace velto::map_server::test
