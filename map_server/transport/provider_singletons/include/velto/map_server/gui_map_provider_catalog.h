#pragma once

// The GUI's one imagery provider catalogue and one available-provider directory, built on first
// use and pointed at the in-process map server's loopback catalogue API. Each provider's fallback
// source persists in the GUI preference group "map_provider_fallback". GUI thread only; the
// functions must not be called from two threads.

#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_server_rest_configuration.h>
#include <velto/map_server/gui_available_map_provider_directory.h>

#include <QObject>

#include <functional>

namespace velto::map_server {

// Where the singletons read: the loopback API's address and key, and how to hear that the map
// server's providers changed (the callback runs for as long as the context object lives). Each
// member is asked once, on first use.
struct GuiMapProviderCatalogSource {
  std::function<map::MapServerRestConfiguration()> catalogServer;
  std::function<void(QObject* context, std::function<void()> changed)> onProvidersChanged;
};

// Installs the source that the first call of either function below takes. Without one they read
// the process's map settings holder (built then, if not yet).
void setGuiMapProviderCatalogSource(GuiMapProviderCatalogSource source);

// The process-wide catalogue, configured on the first call of either function (never null).
map::MapProviderCatalog* mapProviderCatalog();
// The process-wide directory over that catalogue and a process-wide inherited-provider client,
// which it reloads on every change of the source's providers and every 15 minutes (never null).
GuiAvailableMapProviderDirectory* guiAvailableMapProviderDirectory();

inline constexpr int kGuiMapProviderRefreshMs = 900000;

}  // namespace velto::map_server
