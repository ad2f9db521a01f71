#pragma once

// The GUI's copy of the map server's imagery provider catalogue: the provider list (four built-in
// providers until the server's list has been read), per-provider fallback sources, and the
// provider questions of the view model. Reads and writes the list over the catalogue HTTP API.
// GUI thread only.

#include <velto/map/map_model.h>
#include <velto/map/map_server_rest_configuration.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace velto::map {

struct MapProviderEntry {
  QString id;
  QString name;
  QString url;
  std::int32_t minimumZoom = 0;
  std::int32_t maximumZoom = 19;
  bool enabled = true;
  bool remoteFetchEnabled = true;
  QString coverage;

  friend bool operator==(const MapProviderEntry&, const MapProviderEntry&) = default;
};

// The "providers" array of a catalogue reply; empty when the reply is not an object with such an
// array. Entries with an empty id are dropped.
std::optional<QList<MapProviderEntry>> decodeMapProviderCatalogReply(const QByteArray& body);
// The compact {"providers": [...]} body of a save.
QByteArray encodeMapProviderCatalog(const QList<MapProviderEntry>& providers);

class MapProviderCatalog : public QObject, public MapImageryProviderDirectory {
  Q_OBJECT

public:
  using FallbackStore = std::function<bool(const QString& providerId, const QString& fallbackId)>;

  explicit MapProviderCatalog(QObject* parent = nullptr);
  ~MapProviderCatalog() override;

  static QString builtinId(int value);

  void setServer(const MapServerRestConfiguration& server);
  void setFallbackStore(const QHash<QString, QString>& fallbacks, FallbackStore store);
  const QList<MapProviderEntry>& providers() const { return providers_; }
  bool serverLoaded() const { return serverLoaded_; }
  const MapProviderEntry* provider(const QString& id) const;
  QString fallback(const QString& id) const { return fallbacks_.value(id); }
  bool setFallback(const QString& providerId, const QString& fallbackId);
  void refresh();
  void saveProviders(const QList<MapProviderEntry>& providers);

  bool isProviderEnabled(const QString& providerId) const override;
  QString firstEnabledProviderId() const override;
  QString sourceForZoom(const QString& providerId, int zoom) const override;
  int maximumSourceZoom(const QString& providerId) const override;
  bool sourceZoomRange(const QString& sourcePath, int* minimum, int* maximum) const override;
  QString builtinProviderId(MapProvider provider) const override;

signals:
  void catalogChanged();
  void fallbackChanged();
  void errorOccurred(QString message);
  void providersSaved();

private:
  QNetworkRequest catalogRequest() const;
  // The usable fallback of an entry, following the chain rules; null when the chain stops.
  const MapProviderEntry* nextInChain(const MapProviderEntry& current) const;
  void finishRefresh(QNetworkReply* reply, std::uint64_t serial);

  QList<MapProviderEntry> providers_;
  QHash<QString, QString> fallbacks_;
  bool serverLoaded_ = false;
  MapServerRestConfiguration server_;
  FallbackStore fallbackStore_;
  QNetworkAccessManager* network_ = nullptr;
  std::uint64_t refreshSerial_ = 0;
};

}  // namespace velto::map
