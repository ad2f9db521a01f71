/*
 * Loads the stored map settings once, narrows them when a record can't be read, and feeds the
 * result to the tunnels, the provider catalogue and the loopback API. A cascade travels from the
 * repository through restrictedCascade to the tunnels, and what they resolve is what the catalogue
 * is configured with. Saves go the other way: the repository first, then the held copy and
 * revision, then the catalogue, whose change signal is passed on as providersChanged. The flags
 * set while loading stay for the object's life and decide what later calls may do.
 */
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <velto/map_server/map_upstream_tunnels.h>
#include <velto/map_server/provider_catalog.h>
#include <velto/map_server/settings_repository.h>

#include <QCoreApplication>
#include <QDebug>
#include <QStandardPaths>

namespace velto::map_server {

namespace {

void logSettingsFailure(const char* text, const QString& message) {
  qCritical().noquote() << text << message;
}

// The starting point when no cascade can be read: direct fetching is off, so unreadable settings
// don't open it.
MapCascadeConfig cascadeWithoutDirectFetch() {
  MapCascadeConfig config;
  config.allowDirectFetch = false;
  return config;
}

}  // namespace

// The application object is the parent and deletes the bridge, so the first call must come after
// that object exists.
StandaloneMapProviderCatalogBridge* StandaloneMapProviderCatalogBridge::instance() {
  static StandaloneMapProviderCatalogBridge* const bridge =
      new StandaloneMapProviderCatalogBridge(QCoreApplication::instance());
  return bridge;
}

StandaloneMapProviderCatalogBridge::StandaloneMapProviderCatalogBridge(
    QObject* parent, StandaloneMapSettingsBridgeOptions options)
    : QObject(parent),
      tunnels_(options.tunnels != nullptr ? options.tunnels : MapUpstreamTunnels::instance()) {
  QString error;
  repository_ = options.openRepository ? options.openRepository(&error)
                                       : SettingsRepository::openStandaloneForCurrentUser(&error);
  if (!repository_) {
    loadError_ = error;
  }

  // Kept apart from settingsWritable_, which a bad cascade also clears. A later reloadCascade can
  // then restore writing if the providers themselves were read.
  bool catalogRead = false;
  if (repository_ && repository_->readProviders(&providers_, &providersRevision_, &error)) {
    catalogRead = true;
    settingsWritable_ = true;
  } else {
    if (repository_) {
      loadError_ = error;
    }
    settingsWritable_ = false;
    logSettingsFailure("Invalid embedded MAP provider catalog:", loadError_);
    // The built-in providers stand in so that there is a list to show, but with remote fetching
    // off. Writing stays refused for the object's life, so this substitute can't be saved over the
    // stored list.
    providers_ = defaultMapProviders();
    for (MapProvider& provider : providers_) {
      provider.remoteFetchEnabled = false;
    }
  }

  MapCascadeConfig toUse = cascadeWithoutDirectFetch();
  if (!repository_) {
    catalogLoaded_ = false;
  } else {
    MapCascadeConfig stored;
    // No revision is requested because this class never writes the cascade.
    if (repository_->readCascade(&stored, nullptr, &error)) {
      toUse = stored;
    } else {
      loadError_ = error;
      logSettingsFailure("Invalid MAP cascade settings:", error);
      settingsWritable_ = false;
    }
    if (!repository_->readDisabledInheritedProviders(&disabledInheritedProviders_,
                                                     &disabledInheritedRevision_, &error)) {
      loadError_ = error;
      logSettingsFailure("Invalid inherited MAP overrides:", error);
      overridesLoaded_ = false;
      // Without this record it is unknown which inherited providers were switched off, and an
      // empty set would turn them all on. Dropping the upstreams keeps that from happening.
      withholdUpstreams_ = true;
      disabledInheritedProviders_.clear();
    }
    if (!repository_->readProviderAcquisitionModes(&acquisitionModes_, &acquisitionModesRevision_, &error)) {
      loadError_ = error;
      logSettingsFailure("Invalid MAP provider acquisition modes:", error);
      overridesLoaded_ = false;
      withholdUpstreams_ = true;
      // A lost mode may have forbidden either path, so both upstreams and direct fetching are
      // withheld. The other two records concern inherited providers and upstream choice, so they
      // withhold upstreams alone.
      withholdDirectFetch_ = true;
      acquisitionModes_.clear();
    }
    if (!repository_->readProviderUpstreamRoutes(&upstreamRoutes_, &upstreamRoutesRevision_, &error)) {
      loadError_ = error;
      logSettingsFailure("Invalid MAP provider routes:", error);
      overridesLoaded_ = false;
      withholdUpstreams_ = true;
      upstreamRoutes_.clear();
    }
    // catalogLoaded_ and overridesLoaded_ are the lasting conditions for writing; reloadCascade
    // computes settingsWritable_ from them again.
    catalogLoaded_ = catalogRead;
    settingsWritable_ = settingsWritable_ && overridesLoaded_;
  }

  // Restriction comes before the tunnels see the cascade, so withheld upstreams aren't handed to
  // them.
  cascade_ = restrictedCascade(toUse);
  tunnels_->setCascade(cascade_);
  resolvedCascade_ = tunnels_->resolved();

  const QString cacheDirectory =
      !options.cacheDirectory.isEmpty()
          ? options.cacheDirectory
          : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/maptiles");
  catalog_ = new ProviderCatalog(cacheDirectory, this);
  // Configured with what the tunnels have resolved by now; the connection below brings later
  // results through applyResolvedCascade.
  catalog_->configure(providers_, resolvedCascade_);
  connect(tunnels_, &MapUpstreamTunnels::resolvedChanged, this,
          &StandaloneMapProviderCatalogBridge::applyResolvedCascade);
  // The three overrides are in place before the refresh below, so that it doesn't start with
  // switched-off providers or default routes.
  catalog_->setDisabledInheritedProviders(disabledInheritedProviders_);
  catalog_->setUpstreamRoutes(upstreamRoutes_);
  catalog_->setAcquisitionModes(acquisitionModes_);
  connect(catalog_, &ProviderCatalog::catalogChanged, this,
          &StandaloneMapProviderCatalogBridge::providersChanged);
  catalog_->refresh();

  // The API draws its key when built; a listener that cannot start is logged there and leaves
  // the holder usable without an address.
  api_ = new ProviderCatalogLoopbackApi(*this, this, options.api);
  api_->listen();
}

// The API is also a child of this object, and deleting it here takes it off the child list, so
// QObject doesn't delete it twice. The catalogue is left to that later step.
StandaloneMapProviderCatalogBridge::~StandaloneMapProviderCatalogBridge() {
  // Its connections read this object as their backend: they go before it does.
  delete api_;
}

map::MapServerRestConfiguration StandaloneMapProviderCatalogBridge::catalogServer() const {
  return api_ != nullptr ? api_->catalogServer() : map::MapServerRestConfiguration{};
}

// Only ever narrows its input. The two flags are set in the constructor and never cleared, so
// rereading the cascade doesn't lift a restriction caused by another record.
MapCascadeConfig StandaloneMapProviderCatalogBridge::restrictedCascade(MapCascadeConfig config) const {
  if (withholdUpstreams_) {
    config.upstreams.clear();
  }
  if (withholdDirectFetch_) {
    config.allowDirectFetch = false;
  }
  return config;
}

QString StandaloneMapProviderCatalogBridge::unavailableMessage(const char* fallback) const {
  return loadError_.isEmpty() ? QString::fromLatin1(fallback) : loadError_;
}

bool StandaloneMapProviderCatalogBridge::reloadCascade(QString* error) {
  if (!repository_) {
    if (error != nullptr) {
      *error = unavailableMessage("MAP settings repository unavailable");
    }
    return false;
  }
  MapCascadeConfig stored;
  QString message;
  if (!repository_->readCascade(&stored, nullptr, &message)) {
    if (error != nullptr) {
      *error = message.isEmpty() ? QStringLiteral("Invalid MAP cascade settings") : message;
    }
    return false;
  }
  // Recomputed even when the cascade turns out unchanged, since a failed read at construction may
  // have cleared it.
  settingsWritable_ = catalogLoaded_ && overridesLoaded_;
  const MapCascadeConfig restricted = restrictedCascade(stored);
  // Compares the restricted forms: while upstreams are withheld, a stored cascade that differs
  // only in its upstreams counts as equal and nothing is reconfigured.
  if (restricted == cascade_) {
    return true;
  }
  cascade_ = restricted;
  tunnels_->setCascade(cascade_);
  // Called directly so that the new state is in force on return. If setCascade already signalled
  // the same result, the comparison inside makes this second call do nothing.
  applyResolvedCascade();
  return true;
}

void StandaloneMapProviderCatalogBridge::applyResolvedCascade() {
  const MapCascadeConfig resolved = tunnels_->resolved();
  // Without this test every repeated notice from the tunnels would reconfigure and refresh the
  // catalogue and emit cascadeChanged again.
  if (resolved == resolvedCascade_) {
    return;
  }
  resolvedCascade_ = resolved;
  catalog_->configure(providers_, resolvedCascade_);
  catalog_->refresh();
  emit cascadeChanged();
}

bool StandaloneMapProviderCatalogBridge::storeCatalog(const QByteArray& json, QString* error) {
  if (!settingsWritable_ || !repository_) {
    if (error != nullptr) {
      *error = unavailableMessage("MAP provider repository unavailable");
    }
    return false;
  }
  QList<MapProvider> decoded;
  // Decoding goes into a separate list, with the current providers passed in, so rejected JSON
  // leaves the held list untouched.
  if (!decodeProviderCatalog(json, providers_, &decoded, error)) {
    return false;
  }
  QString revision;
  // The save names the revision last read or written. Memory changes only after it succeeds, so
  // the held list and revision stay a matching pair.
  if (!repository_->saveProviders(decoded, providersRevision_, &revision, error)) {
    return false;
  }
  providersRevision_ = revision;
  providers_ = decoded;
  if (catalog_ != nullptr) {
    // The catalogue announces this itself through catalogChanged, which the constructor forwards;
    // only the branch without a catalogue emits directly.
    catalog_->setLocalProviders(providers_);
  } else {
    emit providersChanged();
  }
  return true;
}

QList<MapProvider> StandaloneMapProviderCatalogBridge::availableProviders() const {
  // Until the constructor has built the catalogue, only the local providers are known.
  if (catalog_ == nullptr) {
    return providers_;
  }
  QList<MapProvider> result;
  for (const AvailableMapProvider& entry : catalog_->available()) {
    result.append(entry.provider);
  }
  return result;
}

QHash<QString, QSet<QString>> StandaloneMapProviderCatalogBridge::inheritedUpstreams() const {
  return catalog_ != nullptr ? catalog_->inheritedUpstreams() : QHash<QString, QSet<QString>>();
}

// Encodes the local providers only; encodedAvailable gives the merged list.
QByteArray StandaloneMapProviderCatalogBridge::catalogJson() const {
  return encodeProviderCatalog(providers_);
}

// Says that the store was opened and the catalogue exists, not that every record was read;
// settingsWritable_ is the stricter condition and guards storeCatalog.
bool StandaloneMapProviderCatalogBridge::settingsAvailable() const {
  return repository_ != nullptr && catalog_ != nullptr;
}

QList<AvailableMapProvider> StandaloneMapProviderCatalogBridge::available() const {
  return catalog_ != nullptr ? catalog_->available() : QList<AvailableMapProvider>();
}

QByteArray StandaloneMapProviderCatalogBridge::encodedAvailable() const {
  return catalog_ != nullptr ? catalog_->encodedAvailable() : QByteArray();
}

bool StandaloneMapProviderCatalogBridge::saveDisabledInheritedProviders(const QSet<QString>& ids,
                                                                        QString* error) {
  QString revision;
  if (!settingsAvailable()) {
    if (error != nullptr) {
      *error = QStringLiteral("MAP settings unavailable");
    }
    return false;
  }
  if (!repository_->saveDisabledInheritedProviders(ids, disabledInheritedRevision_, &revision, error)) {
    return false;
  }
  // The revision is kept before the catalogue is told, so a handler reached from that call that
  // saves again already uses the new one.
  disabledInheritedRevision_ = revision;
  disabledInheritedProviders_ = ids;
  catalog_->setDisabledInheritedProviders(ids);
  return true;
}

bool StandaloneMapProviderCatalogBridge::saveUpstreamRoutes(const QHash<QString, QStringList>& routes,
                                                            QString* error) {
  QString revision;
  if (!settingsAvailable()) {
    if (error != nullptr) {
      *error = QStringLiteral("MAP settings unavailable");
    }
    return false;
  }
  if (!repository_->saveProviderUpstreamRoutes(routes, upstreamRoutesRevision_, &revision, error)) {
    return false;
  }
  upstreamRoutesRevision_ = revision;
  // The argument replaces the whole table and isn't merged, so a caller changing one provider must
  // start from upstreamRoutes() and pass all entries back.
  upstreamRoutes_ = routes;
  catalog_->setUpstreamRoutes(routes);
  return true;
}

bool StandaloneMapProviderCatalogBridge::saveAcquisitionModes(
    const QHash<QString, MapProviderAcquisitionMode>& modes, QString* error) {
  QString revision;
  if (!settingsAvailable()) {
    if (error != nullptr) {
      *error = QStringLiteral("MAP settings unavailable");
    }
    return false;
  }
  if (!repository_->saveProviderAcquisitionModes(modes, acquisitionModesRevision_, &revision, error)) {
    return false;
  }
  acquisitionModesRevision_ = revision;
  // Also a full replacement: a provider absent from the argument no longer has a stored mode here.
  acquisitionModes_ = modes;
  catalog_->setAcquisitionModes(modes);
  return true;
}

}  // namespace velto::map_server
