#include <velto/map_server/gui_map_provider_catalog.h>

#include <velto/config/gui_preferences.h>

#include <QHash>
#include <QJsonObject>
#include <QTimer>

namespace velto::map_server {

namespace {

const QString& fallbackPreferenceGroup() {
  static const QString group = QStringLiteral("map_provider_fallback");
  return group;
}

GuiMapProviderCatalogSource& guiCatalogSource() {
  static GuiMapProviderCatalogSource source;
  return source;
}

map::MapServerRestConfiguration guiCatalogServer() {
  const GuiMapProviderCatalogSource& source = guiCatalogSource();
  return source.catalogServer ? source.catalogServer() : map::MapServerRestConfiguration{};
}

// Plain flags: the configuration steps run on the GUI thread only.
bool guiCatalogConfigured = false;
bool guiDirectoryWired = false;

bool storeGuiProviderFallback(const QString& providerId, const QString& source) {
  if (!source.isEmpty()) {
    return config::GuiPreferences::update(fallbackPreferenceGroup(), QJsonObject{{providerId, source}});
  }
  return config::GuiPreferences::update(fallbackPreferenceGroup(), QJsonObject{}, {providerId});
}

void configureCatalog(map::MapProviderCatalog* catalog) {
  catalog->setServer(guiCatalogServer());
  catalog->refresh();
  QHash<QString, QString> fallbacks;
  const QJsonObject stored = config::GuiPreferences::group(fallbackPreferenceGroup());
  for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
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
  static map::MapProviderCatalog catalog;
  if (!guiCatalogConfigured) {
    // Set first, so that a nested call does not configure twice.
    guiCatalogConfigured = true;
    configureCatalog(&catalog);
  }
  return &catalog;
}

GuiAvailableMapProviderDirectory* guiAvailableMapProviderDirectory() {
  map::MapProviderCatalog* catalog = mapProviderCatalog();
  static MapInheritedProviderClient client;
  static GuiAvailableMapProviderDirectory directory(*catalog, client);
  if (guiDirectoryWired) {
    return &directory;
  }
  guiDirectoryWired = true;
  client.setServer(guiCatalogServer());
  if (guiCatalogSource().onProvidersChanged) {
    guiCatalogSource().onProvidersChanged(&directory, [] { client.refresh(); });
  }
  client.refresh();
  auto* timer = new QTimer(&directory);
  timer->setInterval(kGuiMapProviderRefreshMs);
  timer->setSingleShot(false);
  QObject::connect(timer, &QTimer::timeout, &directory, &GuiAvailableMapProviderDirectory::refresh);
  timer->start();
  return &directory;
}

}  // namespace velto::map_server
