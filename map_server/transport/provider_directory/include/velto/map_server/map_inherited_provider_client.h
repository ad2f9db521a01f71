#pragma once

// The GUI's client of the provider catalogue's loopback API: reads the map server's available
// providers, checks the answer strictly and keeps the inherited providers and every provider's
// routing view; sends the three changes the API accepts, one at a time. Only the answer to the
// latest catalogue request is used. GUI thread only; answers arrive through the event loop.

#include <velto/map/map_provider_route_entry.h>
#include <velto/map/map_server_rest_configuration.h>

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QJsonObject;
class QNetworkReply;

namespace velto::map_server {

// One provider the map server takes over from its upstream map servers.
struct MapInheritedProviderEntry {
  QString id;
  QString name;
  QString url;
  QStringList upstreams;  // as the answer lists them, repeats kept
  std::int32_t minimumZoom = 0;
  std::int32_t maximumZoom = 19;
  bool enabled = true;

  friend bool operator==(const MapInheritedProviderEntry&, const MapInheritedProviderEntry&) = default;
};

// An accepted available-provider answer.
struct MapAvailableProviderAnswer {
  QList<MapInheritedProviderEntry> providers;
  QList<map::MapProviderRouteEntry> routes;
  int localProviderCount = 0;
  int localUpstreamProviderCount = 0;
};

inline constexpr qsizetype kMapAvailableProviderBodyLimit = 524288;

// Reads the body of a 200 answer; null with the refusal's message when it is not accepted.
std::optional<MapAvailableProviderAnswer> parseMapAvailableProviders(const QByteArray& body, QString* error);

class MapInheritedProviderClient : public QObject {
  Q_OBJECT

public:
  explicit MapInheritedProviderClient(QObject* parent = nullptr);
  ~MapInheritedProviderClient() override;

  const map::MapServerRestConfiguration& server() const { return server_; }
  const QList<MapInheritedProviderEntry>& providers() const { return providers_; }
  const QList<map::MapProviderRouteEntry>& routes() const { return routes_; }
  bool isLoaded() const { return loaded_; }
  int localProviderCount() const { return localProviderCount_; }
  int localUpstreamProviderCount() const { return localUpstreamProviderCount_; }
  bool isUpdating() const { return updating_; }

  // Switches to another server: the lists empty until the next refresh, outstanding reads ignored.
  void setServer(const map::MapServerRestConfiguration& server);
  // Asks for the available providers; nothing is sent without a base URL.
  void refresh();

  // Each returns whether a request was sent; when one was, exactly one updateFinished follows and
  // then a refresh. A call whose precondition fails sends nothing and emits nothing.
  bool setEnabled(const QString& id, bool enabled);
  bool setAcquisitionMode(const QString& id, const QString& mode);
  bool setUpstreamRoute(const QString& id, const QStringList& upstreams);

signals:
  void catalogChanged();
  void updateFinished(bool success, const QString& message);
  void errorOccurred(const QString& message);

private:
  bool updatePossible(const QString& id) const;
  void sendUpdate(const QString& path, const QJsonObject& body, const QString& failureText);
  void finishCatalog(QNetworkReply* reply, std::uint64_t generation);

  map::MapServerRestConfiguration server_;
  QNetworkAccessManager network_;
  QList<MapInheritedProviderEntry> providers_;
  QList<map::MapProviderRouteEntry> routes_;
  std::uint64_t generation_ = 0;
  bool loaded_ = false;
  int localProviderCount_ = 0;
  int localUpstreamProviderCount_ = 0;
  bool updating_ = false;
};

}  // namespace velto::map_server
