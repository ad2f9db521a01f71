#include "map_gl_test_support.h"
#include "settings_test_support.h"

#include <velto/app/gui_configuration.h>
#include <velto/app/hydraulic_data.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QSignalSpy>

#include <QtGlobal>

#include <gtest/gtest.h>

// The GUI store can never be opened in this program.
VELTO_SETTINGS_TEST_ENVIRONMENT(false)

// These tests expect no GL context: on a display (as under Xvfb) the offscreen platform would make
// one through GLX, so the program forgets the display before the application starts.
namespace {
const bool kDisplayForgotten = [] {
  qunsetenv("DISPLAY");
  return true;
}();
}  // namespace

namespace velto::map {
namespace {

TEST(MapMonitorContainerUnwritableStore, PaletteStaysInForceAndTheFailureIsLogged) {
  MapModel model;
  app::HydraulicData data;
  MapMonitorContainer container(nullptr, &model, nullptr, nullptr, &data);
  test::MessageLog log;
  QSignalSpy changed(&container, &MapMonitorContainer::signalHeatmapPaletteChanged);
  container.setHeatmapPalette(velto::app::NetworkSymbologyPalette::Inferno, true);
  EXPECT_TRUE(log.contains(QStringLiteral("Failed to save heatmap symbology palette preference.")));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(container.symbologySettings().heatmapPalette, velto::app::NetworkSymbologyPalette::Inferno);
  EXPECT_EQ(container.surface()->mapView().symbology().heatmapPalette,
            velto::app::NetworkSymbologyPalette::Inferno);
}

}  // namespace
}  // namespace velto::map
