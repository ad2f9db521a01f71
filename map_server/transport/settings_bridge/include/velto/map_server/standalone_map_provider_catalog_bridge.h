#pragma once

// The process-wide holder of the in-process map server's settings as stored under the owner
// "standalone-map": the local providers, the cascade, and the three per-provider override records.
// It owns the provider catalogue that merges the local providers with those inherited from the
// cascade's upstreams, hands the cascade to the upstream tunnels and keeps the reachable cascade
// they give back, and serves the provider catalogue's loopback API over them. Settings that cannot be read
// never widen what the map server fetches: without trustworthy routes or inherited-provider settings it uses
// no upstream, without trustworthy acquisition modes it fetches nothing directly either, and writes are
// refused. GUI thread only; no lock.

#include <velto/map/map_server_rest_configuration.h>
#include <velto/map_server/map_provider.h>
#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velto::map_server {

class MapUpstreamTunnels;
class ProviderCatalog;
class SettingsRepository;

// What the process takes by default, replaceable for tests.
struct StandaloneMapSettingsBridgeOptions {
  // Default: the standalone settings of the current user, older GUI preferences carried over.
  std::function<std::unique_ptr<SettingsRepository>(QString* error)> openRepository;
  // Default: the process's tunnels.
  MapUpstreamTunnels* tunnels = nullptr;
  // Default: "maptiles" in the writable application data location.
  QString cacheDirectory;
  // The loopback API's request limits.
  ProviderCatalogApiOptions api;
};

class StandaloneMapProviderCatalogBridge : public QObject, public ProviderCatalogApiBackend {
  Q_OBJECT

public:
  // Built on the first call (from the GUI thread) as a child of the application object.
  static StandaloneMapProviderCatalogBridge* instance();

  explicit StandaloneMapProviderCatalogBridge(QObject* parent = nullptr,
                                              StandaloneMapSettingsBridgeOptions options = {});
  ~StandaloneMapProviderCatalogBridge() override;

  // The loopback catalogue API's address and key (it listens from construction on); empty when it
  // could not listen.
  map::MapServerRestConfiguration catalogServer() const;
  // That API, to hand it a request's bytes without a connection.
  ProviderCatalogLoopbackApi* catalogApi() const { return api_; }

  // Rereads the stored cascade and applies it; the current one stays in force on failure.
  bool reloadCascade(QString* error = nullptr);
  // Checks, stores and applies a new local catalogue body ({"providers":[...]}).
  bool storeCatalog(const QByteArray& json, QString* error = nullptr) override;

  // The provider of every entry of the merged list, in its order.
  QList<MapProvider> availableProviders() const;
  // Inherited, enabled provider id to the upstreams offering it.
  QHash<QString, QSet<QString>> inheritedUpstreams() const;
  // The local catalogue as {"providers":[...]}.
  QByteArray catalogJson() const override;
  MapCascadeConfig resolvedCascade() const { return resolvedCascade_; }
  QHash<QString, QStringList> upstreamRoutes() const override { return upstreamRoutes_; }
  QHash<QString, MapProviderAcquisitionMode> acquisitionModes() const override { return acquisitionModes_; }

  // What the loopback API's routes read and change. Each save writes its record at the revision
  // held; on success the value and the new revision are kept and handed to the catalogue before
  // it returns. A failed save changes nothing and reports the store's message.
  bool settingsAvailable() const override;
  bool hasCatalog() const override { return catalog_ != nullptr; }
  QList<AvailableMapProvider> available() const override;
  QByteArray encodedAvailable() const override;
  QSet<QString> disabledInheritedProviders() const override { return disabledInheritedProviders_; }
  bool saveDisabledInheritedProviders(const QSet<QString>& ids, QString* error) override;
  bool saveUpstreamRoutes(const QHash<QString, QStringList>& routes, QString* error) override;
  bool saveAcquisitionModes(const QHash<QString, MapProviderAcquisitionMode>& modes, QString* error) override;

  // The settings state: whether the catalogue may be written, the stored cascade after
  // restriction, and the last error met while opening or reading.
  bool settingsWritable() const { return settingsWritable_; }
  MapCascadeConfig cascade() const { return cascade_; }
  QString loadError() const { return loadError_; }

signals:
  void providersChanged();
  void cascadeChanged();

private:
  MapCascadeConfig restrictedCascade(MapCascadeConfig config) const;
  void applyResolvedCascade();
  QString unavailableMessage(const char* fallback) const;

  std::unique_ptr<SettingsRepository> repository_;
  ProviderCatalog* catalog_ = nullptr;
  ProviderCatalogLoopbackApi* api_ = nullptr;
  MapUpstreamTunnels* tunnels_ = nullptr;
  QList<MapProvider> providers_;
  QSet<QString> disabledInheritedProviders_;
  QHash<QString, QStringList> upstreamRoutes_;
  QHash<QString, MapProviderAcquisitionMode> acquisitionModes_;
  QString acquisitionModesRevision_;
  QString upstreamRoutesRevision_;
  QString disabledInheritedRevision_;
  QString providersRevision_;
  MapCascadeConfig cascade_;
  MapCascadeConfig resolvedCascade_;
  bool settingsWritable_ = false;
  bool catalogLoaded_ = false;
  bool overridesLoaded_ = true;
  bool withholdUpstreams_ = false;
  bool withholdDirectFetch_ = false;
  QString loadError_;
};

}  // namespace velto::map_server
