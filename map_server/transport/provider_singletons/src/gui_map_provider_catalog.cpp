/*
 * Builds three linked objects on demand and tears them down with the application: a catalogue, a
 * client for inherited providers and a directory that reads both. Asking for the directory creates
 * the catalogue first, while asking for the catalogue alone leaves the other two unbuilt. The
 * server address and the change notice come from an installed source or, member by member, from
 * the settings bridge. Everything lives in function-local statics without a lock.
 */
#include <velto/map_server/gui_map_provider_catalog.h>

#include <velto/config/gui_preferences.h>
#include <velto/map_server/map_inherited_provider_client.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>
#include <QTimer>

#include <memory>

namespace velto::map_server {

namespace {

const QString& fallbackPreferenceGroup() {
  static const QString group = QStringLiteral("map_provider_fallback");
  return group;
}

// Being a function-local static, the source exists as soon as it is first asked for, so it can be
// installed before anything else here has run.
GuiMapProviderCatalogSource& guiCatalogSource() {
  static GuiMapProviderCatalogSource source;
  return source;
}

map::MapServerRestConfiguration guiCatalogServer() {
  const GuiMapProviderCatalogSource& source = guiCatalogSource();
  // Each member falls back on its own: a source that sets only catalogServer still gets its change
  // notice from the bridge.
  return source.catalogServer ? source.catalogServer()
                              : StandaloneMapProviderCatalogBridge::instance()->catalogServer();
}

void followGuiCatalogProviders(QObject* context, std::function<void()> changed) {
  const GuiMapProviderCatalogSource& source = guiCatalogSource();
  if (source.onProvidersChanged) {
    source.onProvidersChanged(context, std::move(changed));
    return;
  }
  // The context object bounds the connection: Qt drops it when the context is destroyed, and the
  // callback isn't called after that.
  QObject::connect(StandaloneMapProviderCatalogBridge::instance(),
                   &StandaloneMapProviderCatalogBridge::providersChanged, context, std::move(changed));
}

// The process's catalogue, client and directory, made on first use (on the GUI thread only). They
// go while the application object is being destroyed, the directory before the two it reads, and
// what their network managers leave for deferred deletion goes with them (after the application's
// destructor no event would be delivered).
struct GuiMapProviderSingletons {
  std::unique_ptr<map::MapProviderCatalog> catalog;
  std::unique_ptr<MapInheritedProviderClient> client;
  std::unique_ptr<GuiAvailableMapProviderDirectory> directory;
  bool cleanupRegistered = false;
};

GuiMapProviderSingletons& guiMapProviderSingletons() {
  static GuiMapProviderSingletons singletons;
  return singletons;
}

void releaseGuiMapProviderSingletons() {
  GuiMapProviderSingletons& singletons = guiMapProviderSingletons();
  // The directory holds references to the other two and is the context of the timer and of the
  // change callback, which captures the raw client pointer. Destroying it first ends both before
  // the client goes.
  singletons.directory.reset();
  singletons.client.reset();
  singletons.catalog.reset();
  // A later first use, for instance under a second application object, must register the routine
  // again.
  singletons.cleanupRegistered = false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void registerGuiMapProviderCleanup(GuiMapProviderSingletons& singletons) {
  if (!singletons.cleanupRegistered) {
    singletons.cleanupRegistered = true;
    qAddPostRoutine(releaseGuiMapProviderSingletons);
  }
}

bool storeGuiProviderFallback(const QString& providerId, const QString& source) {
  if (!source.isEmpty()) {
    return config::GuiPreferences::update(fallbackPreferenceGroup(), QJsonObject{{providerId, source}});
  }
  // An empty source means no fallback: no value is written and the id goes into the third argument
  // instead. configureCatalog ignores empty strings when loading, so both sides agree.
  return config::GuiPreferences::update(fallbackPreferenceGroup(), QJsonObject{}, {providerId});
}

void configureCatalog(map::MapProviderCatalog* catalog) {
  catalog->setServer(guiCatalogServer());
  catalog->refresh();
  QHash<QString, QString> fallbacks;
  const QJsonObject stored = config::GuiPreferences::group(fallbackPreferenceGroup());
  for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
    // Stored values that aren't strings, or are empty, are left out: {"p1":"x","p2":"","p3":5}
    // yields only p1.
    if (it.value().isString() && !it.value().toString().isEmpty()) {
      fallbacks.insert(it.key(), it.value().toString());
    }
  }
  catalog->setFallbackStore(fallbacks, storeGuiProviderFallback);
}

}  // namespace

void setGuiMapProviderCatalogSource(GuiMapProviderCatalogSource source) {
  guiCatalogSource() = std::move(source);
}

map::MapProviderCatalog* mapProviderCatalog() {
  GuiMapProviderSingletons& singletons = guiMapProviderSingletons();
  if (!singletons.catalog) {
    // Held first, so that a nested call does not configure twice.
    registerGuiMapProviderCleanup(singletons);
    singletons.catalog = std::make_unique<map::MapProviderCatalog>();
    configureCatalog(singletons.catalog.get());
  }
  return singletons.catalog.get();
}

GuiAvailableMapProviderDirectory* guiAvailableMapProviderDirectory() {
  // Must come first, because the directory takes a reference to the catalogue and the cleanup
  // routine is registered on that path.
  map::MapProviderCatalog* catalog = mapProviderCatalog();
  GuiMapProviderSingletons& singletons = guiMapProviderSingletons();
  if (singletons.directory) {
    return singletons.directory.get();
  }
  singletons.client = std::make_unique<MapInheritedProviderClient>();
  singletons.directory = std::make_unique<GuiAvailableMapProviderDirectory>(*catalog, *singletons.client);
  MapInheritedProviderClient* client = singletons.client.get();
  GuiAvailableMapProviderDirectory* directory = singletons.directory.get();
  // The server is set before the first refresh, which does nothing while the base address is
  // blank.
  client->setServer(guiCatalogServer());
  followGuiCatalogProviders(directory, [client] { client->refresh(); });
  client->refresh();
  // As a child of the directory the timer dies with it. It fires every 900000 ms, which is 15
  // minutes, and calls the directory's refresh, while a change notice calls the client's directly.
  auto* timer = new QTimer(directory);
  timer->setInterval(kGuiMapProviderRefreshMs);
  timer->setSingleShot(false);
  QObject::connect(timer, &QTimer::timeout, directory, &GuiAvailableMapProviderDirectory::refresh);
  timer->start();
  return directory;
}

}  // namespace velto::map_server
