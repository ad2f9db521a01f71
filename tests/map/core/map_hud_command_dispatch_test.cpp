/*
 * Checks dispatchMapHudCommand by handing it one HUD command at a time, together with a set of
 * recording callbacks, and looking at what came out. Commands that act through a callback are
 * judged by the text left in the recorder's log, while the view mode buttons are judged by the
 * state of the MapModel. Both tests run with and without the monitorOnly callback, which stands
 * for the monitor and the editor side. The callbacks write into the recorder that built them, so
 * it has to outlive the dispatch call.
 */
#include <velto/map/map_hud_command_dispatch.h>
#include <velto/map/map_model.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace velto::map {
namespace {

using Action = MapBgfxHud::Action;

// Each target writes what it was given into a log, so a row of the table names the one effect a
// command has on each side (the editor leaves the monitor's target empty).
struct Recorder {
  QStringList log;

  // Captures globeReady by value because the parameter is gone by the time the dispatcher asks for
  // it. The logging callbacks capture this instead, so they must not be called after the Recorder
  // is destroyed or moved elsewhere.
  MapHudCommandTargets targets(MapModel* model, bool globeReady, bool withMonitorOnly) {
    MapHudCommandTargets t;
    t.model = model;
    t.globeReady = [globeReady] { return globeReady; };
    t.viewSize = [] { return QSize(640, 480); };
    t.toggleFullscreen = [this] { log << "fullscreen"; };
    t.zoomIn = [this] { log << "zoom in"; };
    t.zoomOut = [this] { log << "zoom out"; };
    t.globeControl = [this](const MapBgfxHud::Command& c) {
      log << QString("globe control %1").arg(int(c.action));
    };
    t.joystickPress = [this](const QPointF& p) { log << QString("joystick %1,%2").arg(p.x()).arg(p.y()); };
    t.globeDisplay = [this](const MapBgfxHud::Command& c) {
      log << QString("globe display %1=%2").arg(int(c.action)).arg(c.value);
    };
    // Left unassigned on the editor side, so a dispatcher that called it without checking would
    // fail there instead of quietly logging nothing.
    if (withMonitorOnly)
      t.monitorOnly = [this](const MapBgfxHud::Command& c) {
        log << QString("monitor %1").arg(int(c.action));
      };
    return t;
  }
};

// The position is the same for every command; the joystick row relies on it, as 12 and 34 come out
// as "joystick 12,34".
MapBgfxHud::Command cmd(Action action, int value = 0) {
  MapBgfxHud::Command c;
  c.action = action;
  c.value = value;
  c.position = QPointF(12, 34);
  return c;
}

TEST(MapHudCommandDispatchTest, EachCommandReachesItsTargetOnBothSides) {
  struct Case {
    Action action;
    int value;
    QString effect;  // empty: nothing happens
    bool monitorOnly;
  };
  // Builds the expected number from the enum itself, so reordering the actions doesn't break the
  // table.
  const auto n = [](Action a) { return QString::number(int(a)); };
  const Case cases[] = {
      {Action::ToggleFullscreen, 0, "fullscreen", false},
      {Action::ZoomIn, 0, "zoom in", false},
      {Action::ZoomOut, 0, "zoom out", false},
      {Action::GlobeSliderDrag, 0, "globe control " + n(Action::GlobeSliderDrag), false},
      {Action::GlobeSliderReset, 0, "globe control " + n(Action::GlobeSliderReset), false},
      {Action::CompassDrag, 0, "globe control " + n(Action::CompassDrag), false},
      {Action::CompassWheel, 0, "globe control " + n(Action::CompassWheel), false},
      {Action::JoystickPress, 0, "joystick 12,34", false},
      {Action::ToggleTerrainWireframe, 1, "globe display " + n(Action::ToggleTerrainWireframe) + "=1", false},
      {Action::ToggleGlobeMapTiles, 0, "globe display " + n(Action::ToggleGlobeMapTiles) + "=0", false},
      {Action::ToggleTerrainHillshade, 1, "globe display " + n(Action::ToggleTerrainHillshade) + "=1", false},
      {Action::SetUndergroundMode, 2, "globe display " + n(Action::SetUndergroundMode) + "=2", false},
      {Action::CancelTileDownloads, 0, "monitor " + n(Action::CancelTileDownloads), true},
      {Action::CancelTerrainDownloads, 0, "monitor " + n(Action::CancelTerrainDownloads), true},
      {Action::SelectLegendMetric, 0, "monitor " + n(Action::SelectLegendMetric), true},
      {Action::SelectPalette, 0, "monitor " + n(Action::SelectPalette), true},
      {Action::None, 0, "", false},
  };
  for (const bool monitor : {true, false}) {
    for (const Case& c : cases) {
      // A fresh model and recorder for each row keep one command's effect from leaking into the
      // next.
      MapModel model;
      Recorder recorder;
      dispatchMapHudCommand(cmd(c.action, c.value), recorder.targets(&model, true, monitor));
      // Comparing whole lists also catches a second, unwanted callback. CancelTileDownloads, for
      // example, expects one entry in the monitor pass and an empty list in the editor pass.
      const QStringList expected =
          c.effect.isEmpty() || (c.monitorOnly && !monitor) ? QStringList{} : QStringList{c.effect};
      EXPECT_EQ(recorder.log, expected) << int(c.action) << (monitor ? " monitor" : " editor");
      // The globe is reported ready here, so a command that wrongly switched the view would show
      // up.
      EXPECT_EQ(model.viewMode(), MapViewMode::View2d) << int(c.action);
    }
  }
}

// The globe comes only once its surface is up; the 2D map comes back at any time; and the switch
// keeps the scale on screen for the map's own size, on the way there and back.
TEST(MapHudCommandDispatchTest, ViewModeButtonsSwitchTheModelKeepingTheScale) {
  struct Case {
    Action action;
    MapViewMode from;
    bool globeReady;
    // The mode expected afterwards, not the one asked for: ShowGlobe from View2d with the globe
    // not ready expects View2d.
    MapViewMode to;
  };
  const Case cases[] = {
      {Action::ShowGlobe, MapViewMode::View2d, true, MapViewMode::Globe},
      {Action::ShowGlobe, MapViewMode::View2d, false, MapViewMode::View2d},
      {Action::ShowGlobe, MapViewMode::Globe, true, MapViewMode::Globe},
      {Action::ShowMap2d, MapViewMode::Globe, false, MapViewMode::View2d},
      {Action::ShowMap2d, MapViewMode::Globe, true, MapViewMode::View2d},
      {Action::ShowMap2d, MapViewMode::View2d, true, MapViewMode::View2d},
  };
  for (const Case& c : cases) {
    MapModel model;
    // Same size as the recorder's viewSize, so that model and reference convert the scale from
    // equal input.
    model.setView(8.5, 47.3, 15.0, QSize(640, 480));
    model.setViewMode(c.from, QSize(640, 480));
    // What the same switch gives with the map's size, done directly on an equal model.
    MapModel reference;
    reference.setView(8.5, 47.3, 15.0, QSize(640, 480));
    reference.setViewMode(c.from, QSize(640, 480));
    reference.setViewMode(c.to, QSize(640, 480));
    int switches = 0;
    // Connected after the starting mode is set, so that setup switch isn't counted.
    QObject::connect(&model, &MapModel::viewModeChanged, [&] { ++switches; });
    Recorder recorder;
    // Both passes share one model, so the second dispatch finds it already in the target mode.
    // From View2d to Globe, the count must be 1, not 2.
    for (const bool monitor : {true, false}) {
      dispatchMapHudCommand(cmd(c.action), recorder.targets(&model, c.globeReady, monitor));
      EXPECT_EQ(model.viewMode(), c.to) << int(c.action) << " ready " << c.globeReady;
    }
    EXPECT_EQ(switches, c.from == c.to ? 0 : 1) << "a second press changes nothing";
    // Mode buttons act on the model alone, so even the monitor's callback must stay silent.
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_DOUBLE_EQ(model.view2dContinuousZoom(), reference.view2dContinuousZoom()) << int(c.action);
    EXPECT_DOUBLE_EQ(model.viewGlobeDistanceM(), reference.viewGlobeDistanceM()) << int(c.action);
  }
}

}  // namespace
}  // namespace velto::map
