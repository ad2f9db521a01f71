#pragma once

// What the tests of the window share: a shared test network as the user's choice in the import's
// file chooser, and where the monitor map's camera puts a coordinate.

#include "test_paths.h"

#include <velto/app/main_window.h>
#include <velto/app/simulation_manager.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QFile>
#include <QPoint>
#include <QPointF>
#include <QSignalSpy>

#include <optional>

#include <gtest/gtest.h>

namespace velto::app::test {

// The user's pick in the file chooser of the window's imports is the shared network `fileName`.
inline void chooseSharedNetwork(velto::app::MainWindow& window, const char* fileName) {
  const QString path = QString::fromStdString(velto::test::sharedNetwork(fileName).string());
  velto::app::SimulationManagerServices services = defaultSimulationManagerServices();
  services.chooseImportFile = [path](QWidget*, const QString&, const auto& done) { done(path); };
  window.simulation()->setServices(services);
}

// The user imports the shared network `fileName` through the window's file chooser, until the
// file, read on a worker, is in the window's network.
inline void importSharedNetworkAsChosen(velto::app::MainWindow& window, const char* fileName) {
  chooseSharedNetwork(window, fileName);
  QSignalSpy imported(window.simulation(), &velto::app::SimulationManager::signalEpanetNetworkImported);
  window.simulation()->importNetworkProject();
  ASSERT_TRUE(imported.size() == 1 || imported.wait(30000)) << fileName;
}

// The coordinate's place on the monitor map's surface, in the surface's own pixels.
inline QPointF monitorMapPoint(const velto::app::MainWindow& window, const velto::model::CoordinateWGS84& c) {
  const velto::map::MapModel& model = *window.mapViewModel();
  const QSize size = window.monitorContainer()->surface()->size();
  const auto camera = velto::map::MapBgfx2d::cameraFor(
      model.centerLon(), model.centerLat(), model.view2dContinuousZoom(), size.width(), size.height());
  const auto p = velto::map::MapBgfx2d::worldFromWgs84(c.longitude_deg, c.latitude_deg);
  return {(p.x - camera.centerX) * camera.worldSize + size.width() / 2.0,
          (p.y - camera.centerY) * camera.worldSize + size.height() / 2.0};
}

// The middle of the map HUD's enabled element as its last frame drew it, in the view's pixels.
inline std::optional<QPoint> hudElementCentre(const velto::map::MapBgfxMapView& view,
                                              velto::map::MapBgfxHud::Element element) {
  for (const velto::map::MapBgfxHud::HitBox& box : view.hud().hitBoxes) {
    if (box.target.element == element && box.enabled) {
      return QPoint(int(box.rect.x + box.rect.width / 2), int(box.rect.y + box.rect.height / 2));
    }
  }
  return std::nullopt;
}

}  // namespace velto::app::test
