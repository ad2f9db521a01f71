// The map tab offscreen, over the real monitor and editor containers and the real surface (whose
// renderer does not start there): the five modes and the hand-over of the surface, the mode
// selectors, and the editor container's surface hooks, move preview, management switch, HUD
// commands and fullscreen keys.

#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/shortcut_registry.h>
#include <velto/map/map_bgfx_hud_text_cache.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_editor_controller.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_model.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_widget.h>
#include <velto/map/map_workspace_viewport_page.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTranslator>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

// No GL context is wanted here: on a display the offscreen platform would make one through GLX.
namespace {
// The initialiser runs with the file's static initialisation, before main and so before a
// QApplication that main creates can look at DISPLAY. Processes started later from the system
// environment, such as the diagnostics probe, inherit the removal too.
const bool kDisplayForgotten = [] {
  qunsetenv("DISPLAY");
  return true;
}();
}  // namespace

namespace velto::map {
namespace {

using Mode = MapWorkspaceWidget::Mode;

// Each test gets a fresh model, monitor container, editor container and workspace, all sharing one
// HydraulicData and starting in mode 0, where the monitor holds the surface. Tests that need
// entities on the canvas call buildNetwork() themselves.
class MapWorkspaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before any container is built, so nothing constructed below can reach the GUI store
    // before the switch.
    velto::test::useMemoryGuiStore();
    // The workspace takes the model over and deletes it last.
    model_ = new MapModel;
    // The monitor has to exist first because the editor container receives a pointer to it. Both
    // work on the same model and the same data.
    monitor_ = new MapMonitorContainer(nullptr, model_, nullptr, nullptr, &data_);
    editor_ = new MapEditorContainer(model_, nullptr, nullptr, &data_, nullptr, monitor_);
    workspace_ = std::make_unique<MapWorkspaceWidget>(editor_, monitor_);
    workspace_->resize(1100, 700);
    workspace_->show();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs its mouse and
    // layout checks against a window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace_.get()));
    QCoreApplication::processEvents();
  }

  // The surface is reached through the monitor whoever holds it at the moment; a mode switch
  // changes its holder, not the object.
  MapBgfxSurface* surface() const { return monitor_->surface(); }
  MapCanvasWidget* canvas() const { return editor_->canvas(); }
  MapCanvasEntities* entities() const { return canvas()->mapCanvasEntities(); }
  MapBgfxMapView& view() const { return surface()->mapView(); }
  // Inverse of screenOf(): both convert with the canvas size and the model's current view, so a
  // pixel survives the round trip only while neither of them changes in between.
  model::CoordinateWGS84 coordinateAt(QPoint point) const {
    return model_->wgs84FromScreen(point, canvas()->size());
  }
  // An unknown uuid yields the point (0, 0) rather than a failure, so a test landing in the canvas
  // corner has probably asked for a marker that is not there. Positions are rounded to whole
  // pixels.
  QPoint screenOf(const QUuid& uuid) const {
    const auto marker = entities()->markerByUuid(uuid);
    return marker ? model_->screenFromWgs84(marker->coordinate, canvas()->size()).toPoint() : QPoint();
  }
  // Delivered synchronously and straight to the canvas, whatever the window system thinks is under
  // the pointer. A move reports NoButton as its own button; buttons lists the ones held, which a
  // drag must pass. QCursor::pos() is not affected.
  void move(QPoint point, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent event(QEvent::MouseMove, QPointF(point), QPointF(canvas()->mapToGlobal(point)), Qt::NoButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &event);
  }
  // A network of three junctions and two pipes laid out on the canvas.
  void buildNetwork() {
    model::NetworkHydraulic network;
    network.uuid = QUuid::createUuid();
    data_.replaceNetworkHydraulic(network, {});
    // Work queued by loading the empty network runs before the view is set, so it cannot shift the
    // view from which the junction coordinates are computed next.
    QCoreApplication::processEvents();
    model_->setView(10.0, 50.0, 17.0, canvas()->size());
    // The junctions lie in one row, 200 pixels apart, far enough for hit tests and drawing checks
    // to tell them from each other. j1 and j3 end one pipe each, while j2 ends both; the move
    // preview test relies on this.
    j1_ = data_.addJunction(coordinateAt(QPoint(200, 300)), std::nullopt);
    j2_ = data_.addJunction(coordinateAt(QPoint(400, 300)), std::nullopt);
    j3_ = data_.addJunction(coordinateAt(QPoint(600, 300)), std::nullopt);
    pipe12_ = data_.addPipe(j1_, j2_, {});
    pipe23_ = data_.addPipe(j2_, j3_, {});
    // The canvas takes a network as a whole when it is loaded.
    data_.replaceNetworkHydraulic(data_.networkHydraulic(), {});
    QCoreApplication::processEvents();
  }
  // Fills in only the action and the position and leaves the rest of the command at its defaults.
  // This exercises handleHudCommand(); the tests call handleBgfxHudAction() directly for the form
  // that takes plain integers.
  void hud(MapBgfxHud::Action action, QPointF position = {}) {
    MapBgfxHud::Command command;
    command.action = action;
    command.position = position;
    editor_->handleHudCommand(command);
  }

  // Declared before workspace_, hence destroyed after it: the containers hold a pointer to this
  // data and must be gone first. The raw pointers below own nothing here.
  app::HydraulicData data_;
  MapModel* model_ = nullptr;
  MapMonitorContainer* monitor_ = nullptr;
  MapEditorContainer* editor_ = nullptr;
  std::unique_ptr<MapWorkspaceWidget> workspace_;
  QUuid j1_, j2_, j3_, pipe12_, pipe23_;
};

// The two modes in which the editor, not the monitor, holds the surface. The drainage modes leave
// it with the monitor, Drainage Editor included.
bool editorSide(int mode) {
  return mode == Mode::DistributionEditor || mode == Mode::MapManagement;
}

// Every (from, to) pair of the five modes: who holds the surface, which sidebar page shows, the
// base map, the active tool panel and one change signal; nothing is created or destroyed.
TEST_F(MapWorkspaceTest, EveryModePairHandsTheSurfaceOverAsItShould) {
  // Indexed by mode number. The null entries are modes 2 and 3, the drainage modes, which have no
  // tool panel.
  const QList<QWidget*> panels = {monitor_->toolPanel(), editor_->toolPanel(), nullptr, nullptr,
                                  workspace_->managementToolPanel()};
  MapBgfxSurface* const surfaceBefore = surface();
  MapWidget* const mapBefore = workspace_->activeMap();
  const auto surfaces = workspace_->findChildren<MapBgfxSurface*>().size();
  const auto maps = workspace_->findChildren<MapWidget*>().size();
  const auto toolPanels = workspace_->findChildren<MapModeToolPanel*>().size();
  // Five modes give 25 combinations; skipping the five equal pairs leaves 20 real switches.
  for (int from = 0; from < 5; ++from) {
    for (int to = 0; to < 5; ++to) {
      if (from == to)
        continue;
      SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
      workspace_->setCurrentMode(from);
      ASSERT_EQ(workspace_->currentMode(), from);
      // Created only after the move to the starting mode, so the spy counts the signal of the
      // switch under test and not that of the preparation.
      QSignalSpy changed(workspace_.get(), &MapWorkspaceWidget::currentModeChanged);
      workspace_->setCurrentMode(to);
      ASSERT_EQ(changed.size(), 1);
      EXPECT_EQ(changed.at(0).at(0).toInt(), to);
      EXPECT_EQ(workspace_->currentMode(), to);
      EXPECT_EQ(editor_->surfaceActive(), editorSide(to));
      EXPECT_EQ(monitor_->editorMode(), editorSide(to));
      EXPECT_EQ(monitor_->basemapOnly(), to >= Mode::DrainageMonitor);
      // surfaceActive() is true for both editor modes, so this flag is what separates network
      // editing from Map Management. It is checked only while the editor holds the surface.
      if (editorSide(to)) {
        EXPECT_EQ(editor_->isEditNetworkSectionActive(), to == Mode::DistributionEditor);
      }
      EXPECT_EQ(workspace_->toolStack()->currentIndex(), to);
      EXPECT_EQ(workspace_->activeToolPanel(), panels[to]);
      EXPECT_EQ(workspace_->isDistributionMonitorActive(), to == Mode::DistributionMonitor);
      EXPECT_EQ(workspace_->isDistributionEditorActive(), to == Mode::DistributionEditor);
      // The selectors on the hidden sidebar pages must follow as well, otherwise the page shown
      // after the next switch would come up with a stale tab selected.
      for (QTabBar* tabs : workspace_->modeTabBars())
        EXPECT_EQ(tabs->currentIndex(), to);
    }
  }
  EXPECT_EQ(surface(), surfaceBefore);
  EXPECT_EQ(workspace_->activeMap(), mapBefore);
  EXPECT_EQ(workspace_->activeModel(), model_);
  EXPECT_EQ(workspace_->findChildren<MapBgfxSurface*>().size(), surfaces);
  EXPECT_EQ(workspace_->findChildren<MapWidget*>().size(), maps);
  EXPECT_EQ(workspace_->findChildren<MapModeToolPanel*>().size(), toolPanels);
  EXPECT_TRUE(editor_->isHidden()) << "the editor container stays hidden";
}

TEST_F(MapWorkspaceTest, OutOfRangeAndCurrentModesChangeNothing) {
  QSignalSpy changed(workspace_.get(), &MapWorkspaceWidget::currentModeChanged);
  // 5 is one past the last mode, -1 lies below the first, and 0 is the mode already current. All
  // three must return without a signal.
  for (int mode : {5, -1, 0})
    workspace_->setCurrentMode(mode);
  EXPECT_EQ(changed.size(), 0);
  EXPECT_EQ(workspace_->currentMode(), 0);
  EXPECT_EQ(workspace_->toolStack()->currentIndex(), 0);

  // Clicking the fourth tab of the monitor's selector switches the whole tab to Drainage Editor.
  ASSERT_EQ(workspace_->modeTabBars().size(), 5);
  QTabBar* monitorTabs = monitor_->toolPanel()->modeSelector()->findChild<QTabBar*>();
  ASSERT_NE(monitorTabs, nullptr);
  // Tab index equals mode number, so tab 3 is Drainage Editor. The monitor's selector is the one
  // to click because its page is the one showing in mode 0.
  QTest::mouseClick(monitorTabs, Qt::LeftButton, {}, monitorTabs->tabRect(3).center());
  EXPECT_EQ(workspace_->currentMode(), Mode::DrainageEditor);
  // One click gives exactly one signal, although it also moves the tabs of the other four
  // selectors; updating those must not feed back into another mode change.
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(workspace_->activeToolPanel(), nullptr);
  for (QTabBar* tabs : workspace_->modeTabBars()) {
    EXPECT_EQ(tabs->currentIndex(), 3);
    // The tabs carry no text of their own; the mode names are found in the tooltip and the What's
    // This text, which the language test checks.
    for (int i = 0; i < tabs->count(); ++i) {
      EXPECT_TRUE(tabs->tabText(i).isEmpty());
    }
    // Expanding tabs fill the bar; each asks for at most 40 pixels.
    EXPECT_LE(tabs->sizeHint().width(), 5 * 40);
  }
}

TEST_F(MapWorkspaceTest, FullscreenHidesTheSidebarWithItsSelectors) {
  workspace_->setCurrentMode(Mode::DistributionEditor);
  workspace_->setMapFullscreen(true);
  EXPECT_FALSE(workspace_->toolStack()->isVisible());
  // The visible map is the monitor's viewport even though the editor mode is active; fullscreen
  // takes away the sidebar only.
  EXPECT_TRUE(monitor_->viewport()->isVisible());
  workspace_->setMapFullscreen(false);
  EXPECT_TRUE(workspace_->toolStack()->isVisible());
  EXPECT_EQ(workspace_->toolStack()->currentIndex(), Mode::DistributionEditor);
  EXPECT_TRUE(editor_->toolPanel()->modeSelector()->isVisible());
}

// Marks every text of the workspace's context so that a re-translation shows.
class MarkingTranslator : public QTranslator {
public:
  // A QTranslator with no file loaded reports itself empty, and installTranslator() sends no
  // LanguageChange event for an empty one. Without this override the widgets would never
  // re-translate.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "MapWorkspaceWidget") != 0)
      return QString();
    return QStringLiteral("«%1»").arg(QString::fromUtf8(source));
  }
};

TEST_F(MapWorkspaceTest, LanguageChangeRetranslatesEverySelector) {
  MarkingTranslator translator;
  QCoreApplication::installTranslator(&translator);
  // QApplication posts the language change to the top-level widgets instead of sending it, so the
  // new texts appear only once the event loop has run.
  QCoreApplication::processEvents();
  const QList<QTabBar*> bars = workspace_->modeTabBars();
  for (QTabBar* tabs : bars) {
    EXPECT_EQ(tabs->accessibleName(), QStringLiteral("«Map modes»"));
    for (int i = 0; i < tabs->count(); ++i) {
      const QString label = QStringLiteral("«%1»").arg(QString::fromLatin1(MapWorkspace::Modes[i].label));
      EXPECT_EQ(tabs->tabToolTip(i), label);
      EXPECT_EQ(tabs->tabWhatsThis(i), label);
    }
  }
  // The bars were made for these modes, in this order; each title names its own mode in bold.
  const int modes[] = {Mode::DrainageMonitor, Mode::DrainageEditor, Mode::DistributionEditor,
                       Mode::DistributionMonitor, Mode::MapManagement};
  for (int i = 0; i < bars.size(); ++i) {
    QLabel* title = bars[i]->parentWidget()->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(),
              QStringLiteral("«%1»").arg(QString::fromLatin1(MapWorkspace::Modes[modes[i]].label)));
    EXPECT_EQ(title->font().weight(), QFont::Bold);
  }
  // The translator lives on the stack and is removed before it goes, so that later tests see the
  // plain source texts again.
  QCoreApplication::removeTranslator(&translator);
}

// While the editor holds the surface it gives the surface its label settings and opacity; Map
// Management switches both off and network editing restores them.
TEST_F(MapWorkspaceTest, ManagementHidesLabelsAndOpacityAndRestoresThem) {
  QCheckBox* nodeIds = editor_->mapNavigationWidget()->findChild<QCheckBox*>();
  ASSERT_NE(nodeIds, nullptr);
  // Label and opacity are set while the monitor still holds the surface. The switch to the editor
  // therefore has to carry them over by itself; no change signal arrives afterwards to do it.
  nodeIds->setChecked(true);
  canvas()->setBackgroundOpacity(40);
  const MapLabelSettings labels = editor_->mapNavigationWidget()->labelSettings();
  ASSERT_TRUE(labels.any());

  workspace_->setCurrentMode(Mode::DistributionEditor);
  EXPECT_EQ(view().labelSettings(), labels);
  EXPECT_EQ(view().backgroundOpacity(), 40);
  workspace_->setCurrentMode(Mode::MapManagement);
  EXPECT_FALSE(view().labelSettings().any());
  EXPECT_EQ(view().backgroundOpacity(), 0);
  // The editor's overlay must be marked for rebuilding, or what was drawn for network editing
  // would stay on the map.
  EXPECT_TRUE(editor_->overlayDirty());
  workspace_->setCurrentMode(Mode::DistributionEditor);
  EXPECT_EQ(view().labelSettings(), labels);
  EXPECT_EQ(view().backgroundOpacity(), 40);
  EXPECT_EQ(editor_->controller()->tileSelectionKind(), MapEditorTileSelectionKind::Imagery);
}

// Dragging part of the network hides exactly the dragged entities; dragging all of it hides
// nothing and shifts the drawn network by the pointer's travel; the drop clears both.
TEST_F(MapWorkspaceTest, MovePreviewHidesTheDraggedOrTranslatesTheWholeNetwork) {
  buildNetwork();
  workspace_->setCurrentMode(Mode::DistributionEditor);

  const QPoint start = screenOf(j1_);
  // The move follows the pointer without a held button: it starts with this call, moves with plain
  // mouse moves and ends with the right click below.
  entities()->startMarkerMove(j1_, QPointF(start));
  move(start + QPoint(20, 10));
  EXPECT_FALSE(editor_->wholeNetworkMove());
  // pipe12 hangs on j1 and changes shape with it, so both leave the drawn network while the
  // preview shows them. j2, j3 and pipe23 do not move and remain visible.
  EXPECT_EQ(view().hiddenEntityUuids(), QSet<QUuid>({j1_, pipe12_}));
  EXPECT_EQ(view().networkScreenTranslation(), QPointF());
  QTest::mouseClick(canvas(), Qt::RightButton, {}, start + QPoint(20, 10));
  EXPECT_TRUE(view().hiddenEntityUuids().isEmpty());
  // Revision 0 stands for "no move is being tracked".
  EXPECT_EQ(editor_->trackedMoveRevision(), 0U);

  // A rectangle over everything selects the whole network, which is then dragged by j2.
  editor_->controller()->startRectangleSelection(false, true);
  // The rectangle from (100, 200) to (700, 400) encloses the row of junctions at x 200 to 600 and
  // y 300, also with j1 displaced by the (20, 10) of the first move.
  QTest::mousePress(canvas(), Qt::RightButton, {}, QPoint(100, 200));
  move(QPoint(700, 400), Qt::RightButton);
  QTest::mouseRelease(canvas(), Qt::RightButton, {}, QPoint(700, 400));
  ASSERT_EQ(canvas()->visualState().selectedMarkerUuids.size(), 3);
  const QPoint grab = screenOf(j2_);
  move(grab);
  // Synthetic events leave the real cursor where it is, so it is placed on the grab point for any
  // code that asks QCursor instead of the event.
  QCursor::setPos(canvas()->mapToGlobal(grab));
  entities()->startSelectedMarkerMove(j2_, QPointF(grab));
  move(grab + QPoint(5, 5));
  move(grab + QPoint(30, -12));
  EXPECT_TRUE(editor_->wholeNetworkMove());
  EXPECT_TRUE(view().hiddenEntityUuids().isEmpty());
  // The translation is the total travel from the grab point. The last step alone would be (25,
  // -17), and adding up both offsets would give (35, -7); either would let the drawn network drift
  // from the pointer.
  EXPECT_EQ(view().networkScreenTranslation(), QPointF(30, -12));

  // Letting go of the surface mid-drag cancels the move and forgets it; the monitor, taking the
  // surface back, clears what the editor set on it.
  workspace_->setCurrentMode(Mode::DistributionMonitor);
  EXPECT_FALSE(entities()->isMoveActive());
  EXPECT_FALSE(editor_->wholeNetworkMove());
  EXPECT_EQ(editor_->networkTranslation(), QPointF());
  EXPECT_EQ(editor_->trackedMoveRevision(), 0U);
  EXPECT_EQ(view().networkScreenTranslation(), QPointF());
  EXPECT_EQ(screenOf(j2_), grab) << "the cancelled move restored the canvas";
}

TEST_F(MapWorkspaceTest, HudCommandsOfTheEditor) {
  workspace_->setCurrentMode(Mode::DistributionEditor);
  MapWidget* map = workspace_->activeMap();
  struct Case {
    MapBgfxHud::Action action;
    std::function<bool()> happened;
  };
  const double zoom = model_->view2dContinuousZoom();
  QSignalSpy fullscreen(editor_, &MapEditorContainer::signalMapFullscreenRequested);
  // The cases run in order and build on one another: the second toggle undoes the first, and
  // ZoomOut returns to the zoom recorded above. Reordering them breaks the expectations.
  const Case cases[] = {
      {MapBgfxHud::Action::ToggleFullscreen, [&] { return editor_->fullscreen() && fullscreen.size() == 1; }},
      {MapBgfxHud::Action::ToggleFullscreen,
       [&] { return !editor_->fullscreen() && fullscreen.size() == 2; }},
      {MapBgfxHud::Action::ZoomIn,
       [&] { return QTest::qWaitFor([&] { return model_->view2dContinuousZoom() > zoom + 0.9; }, 5000); }},
      {MapBgfxHud::Action::ZoomOut,
       [&] {
         return QTest::qWaitFor([&] { return std::abs(model_->view2dContinuousZoom() - zoom) < 0.1; }, 5000);
       }},
  };
  for (const Case& c : cases) {
    hud(c.action, QPointF(map->width() / 2.0, map->height() / 2.0));
    EXPECT_TRUE(c.happened()) << static_cast<int>(c.action);
  }
  // The ZoomOut case is satisfied within 0.1 of its target, when the animation may still be
  // running. The exact comparison of zoom values below needs a view at rest.
  map->cancelNavigationInput();

  // The monitor's commands and the globe switch do nothing here.
  const double before = model_->view2dContinuousZoom();
  for (auto action : {MapBgfxHud::Action::CancelTileDownloads, MapBgfxHud::Action::SelectLegendMetric,
                      MapBgfxHud::Action::SelectPalette, MapBgfxHud::Action::ShowGlobe})
    hud(action);
  EXPECT_EQ(model_->viewMode(), MapViewMode::View2d);
  EXPECT_EQ(model_->view2dContinuousZoom(), before);
  EXPECT_FALSE(editor_->fullscreen());
  // The typed form takes the editor's view, fullscreen and zoom commands (types 3 to 13).
  editor_->handleBgfxHudAction(static_cast<int>(MapBgfxHud::Action::ToggleFullscreen), 0);
  EXPECT_TRUE(editor_->fullscreen());
}

// The editor's terrain switches of the globe HUD reach the shared surface, as the monitor's do.
TEST_F(MapWorkspaceTest, GlobeTerrainSwitchesOfTheEditorReachTheSurface) {
  workspace_->setCurrentMode(Mode::DistributionEditor);
  struct Case {
    MapBgfxHud::Action action;
    int value;
    std::function<bool()> state;
  };
  const Case cases[] = {
      {MapBgfxHud::Action::ToggleTerrainWireframe, 0, [&] { return view().terrainWireframeVisible(); }},
      {MapBgfxHud::Action::ToggleGlobeMapTiles, 0, [&] { return view().mapTilesVisible(); }},
      {MapBgfxHud::Action::ToggleTerrainHillshade, 0, [&] { return view().terrainHillshadeVisible(); }},
  };
  // Every switch is flipped once through the integer form and back through the HUD command. That
  // covers both entry points, assumes nothing about the initial state and leaves the surface as it
  // was.
  for (const Case& c : cases) {
    const bool before = c.state();
    editor_->handleBgfxHudAction(static_cast<int>(c.action), c.value);
    EXPECT_EQ(c.state(), !before) << static_cast<int>(c.action);
    hud(c.action);
    EXPECT_EQ(c.state(), before) << static_cast<int>(c.action);
  }
  for (const MapUndergroundMode mode :
       {MapUndergroundMode::Hide, MapUndergroundMode::Solid, MapUndergroundMode::XRay}) {
    editor_->handleBgfxHudAction(static_cast<int>(MapBgfxHud::Action::SetUndergroundMode),
                                 static_cast<int>(mode));
    EXPECT_EQ(view().undergroundMode(), mode);
  }
}

// The editor's globe builder draws the editor's state (here the selected junction) by the frame's
// projection, and in Map Management neither network nor editor state.
TEST_F(MapWorkspaceTest, GlobeOverlayDrawsTheEditorsSelectionExceptInMapManagement) {
  buildNetwork();
  workspace_->setCurrentMode(Mode::DistributionEditor);
  entities()->selectMarker(j1_);
  QCoreApplication::processEvents();
  const QSizeF size(canvas()->size());
  int projected = 0;
  // Stands in for the globe with the flat map's own projection, so drawn vertices can be compared
  // with screenOf(). It reports each point as visible and counts the calls, which proves that the
  // builder used the projection it was given.
  const MapBgfxMapView::GlobeProjection projection = [&](double lon, double lat, MapBgfxHudPoint* point,
                                                         double*) {
    ++projected;
    const QPointF at = model_->screenFromWgs84({lon, lat, std::nullopt}, canvas()->size());
    *point = MapBgfxHudPoint{at.x(), at.y()};
    return true;
  };
  // Ignores the altitude and delegates, so raised points land on the same pixels and enter the
  // same count.
  const MapBgfxMapView::GlobeAltitudeProjection raised = [&](double lon, double lat, double,
                                                             MapBgfxHudPoint* point, double* distance) {
    return projection(lon, lat, point, distance);
  };
  // A vertex counts as near within 40 pixels on both axes. j1 and j3 are 400 pixels apart, so
  // drawing at one cannot be mistaken for drawing at the other.
  const auto drawnNear = [](const MapBgfxHudCanvas& canvas, QPoint point) {
    return std::any_of(canvas.vertices.cbegin(), canvas.vertices.cend(), [&](const MapBgfxHudVertex& v) {
      return std::abs(v.x - point.x()) < 40.0 && std::abs(v.y - point.y()) < 40.0;
    });
  };
  MapBgfxHudCanvas drawn;
  MapBgfxHudTextCache cache(1024);
  const int builds = editor_->globeOverlayBuilds();
  editor_->buildOverlayGlobe(&drawn, &cache, projection, raised, size, MapBgfxGlobeIconIndex::Frustum{});
  EXPECT_EQ(editor_->globeOverlayBuilds(), builds + 1);
  EXPECT_GT(projected, 0);
  EXPECT_TRUE(drawnNear(drawn, screenOf(j1_))) << "the selected junction";
  EXPECT_FALSE(drawnNear(drawn, screenOf(j3_)));

  workspace_->setCurrentMode(Mode::MapManagement);
  // The canvas still holds the vertices of the first build. Finding it empty afterwards shows that
  // the builder clears its target as well as adding nothing in this mode.
  editor_->buildOverlayGlobe(&drawn, &cache, projection, raised, size, MapBgfxGlobeIconIndex::Frustum{});
  EXPECT_TRUE(drawn.vertices.isEmpty()) << "nothing of the network in Map Management";
}

TEST(MapEditorGlobeIconSize, GrowsWithTheZoomBetweenTenAndFortyPixelsScaledByThePercent) {
  struct Case {
    double zoom;
    int percent, size;
  };
  // The values fit 10 + 10 * (zoom - 16), held between 10 and 40, then scaled by the percent and
  // rounded last. Zoom 17.25 gives 22.5, so 23 at 100 percent and 33.75, so 34, at 150; rounding
  // before scaling would give 34.5 there. At 5 percent, 0.5 becomes 1, so the icon does not
  // vanish.
  for (const Case& c : {Case{16.0, 100, 10}, Case{19.0, 100, 40}, Case{22.0, 100, 40}, Case{10.0, 50, 5},
                        Case{17.25, 100, 23}, Case{17.25, 150, 34}, Case{12.0, 5, 1}, Case{18.0, 600, 180}}) {
    EXPECT_EQ(editorGlobeIconSize(c.zoom, c.percent), c.size) << c.zoom << " " << c.percent;
  }
}

// In fullscreen the tool panel is hidden but its keys still pick the tools; the fullscreen
// shortcut is off while the editor does not hold the surface.
TEST_F(MapWorkspaceTest, ToolKeysWorkInFullscreen) {
  buildNetwork();
  EXPECT_FALSE(editor_->fullscreenShortcut()->isEnabled());
  workspace_->setCurrentMode(Mode::DistributionEditor);
  EXPECT_TRUE(editor_->fullscreenShortcut()->isEnabled());
  // This sets only the editor's own state and raises the request. No main window exists in the
  // test, so the workspace is put into fullscreen by hand below.
  editor_->setBgfxFullscreen(true);
  ASSERT_TRUE(editor_->fullscreen());
  // The main window follows the request by hiding the sidebar, and with it the buttons' own
  // shortcuts.
  workspace_->setMapFullscreen(true);
  // Read from the registry rather than written out, so the test keeps working when the default key
  // changes. Only the first combination of the sequence is sent.
  const QKeyCombination key =
      velto::app::guiShortcutRegistry()->keySequence(velto::app::GuiShortcutId::MapEditorAddJunction)[0];
  QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
  QApplication::sendEvent(canvas(), &press);
  EXPECT_TRUE(entities()->positioningActive());
  workspace_->setCurrentMode(Mode::DistributionMonitor);
  EXPECT_FALSE(editor_->fullscreenShortcut()->isEnabled());
}

TEST_F(MapWorkspaceTest, LabelSymbolRectanglesFollowTheIcons) {
  const MapBgfxHudRect junction = editor_->symbolRect(app::InfrastructureEntity::Junction);
  EXPECT_FALSE(junction.isEmpty());
  // Rectangles are relative to the anchor at the origin with y pointing down, so a bottom edge
  // near 0 puts the icon at negative y. Half a pixel is allowed for rounding.
  EXPECT_LT(junction.y + junction.height, 0.5) << "bottom-anchored: the icon stands above its anchor";
  const MapBgfxHudRect centred = editor_->centredSymbolRect(app::InfrastructureEntity::Junction);
  EXPECT_NEAR(centred.x + centred.width / 2.0, 0.0, 0.5);
  EXPECT_NEAR(centred.y + centred.height / 2.0, 0.0, 0.5);
  // A pipe has a label symbol rectangle but no centred one, so callers of centredSymbolRect() must
  // be ready for an empty result.
  EXPECT_TRUE(editor_->centredSymbolRect(app::InfrastructureEntity::Pipe).isEmpty());
  EXPECT_FALSE(editor_->symbolRect(app::InfrastructureEntity::Pipe).isEmpty());
}

// The probe's lines for one setting of the diagnostics variable (null: unset).
QStringList runDiagnosticsProbe(const char* value) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removed first, so that a value set in the shell running the tests cannot leak into the unset
  // case.
  environment.remove("VELTO_MAP_RENDER_DIAGNOSTICS");
  if (value != nullptr)
    environment.insert("VELTO_MAP_RENDER_DIAGNOSTICS", QString::fromLatin1(value));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(VELTO_WORKSPACE_DIAGNOSTICS_PROBE), {});
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do not
  // compile in a function that returns one.
  EXPECT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Parses what follows the prefix on the first line that starts with it; the prefix includes the
// separating space. With no such line the result is an empty object, whose missing values read as
// 0.
QJsonObject snapshotAfter(const QStringList& lines, const QString& prefix) {
  for (const QString& line : lines) {
    if (line.startsWith(prefix))
      return QJsonDocument::fromJson(line.mid(prefix.size()).toUtf8()).object();
  }
  return {};
}

TEST(MapWorkspaceDiagnostics, AModeSwitchIsCountedAndLoggedOnlyWhenSwitchedOn) {
  const QStringList on = runDiagnosticsProbe("1");
  const QJsonObject before = snapshotAfter(on, QStringLiteral("before "));
  // Fatal, so a missing or unreadable snapshot stops the test here instead of passing the zero
  // check below. The number is that of all counters in the snapshot and changes when one is added.
  ASSERT_EQ(before.value("counts").toObject().size(), 32);
  EXPECT_EQ(before.value("counts").toObject().value("workspace_mode_switch").toInt(), 0);
  const QJsonObject after = snapshotAfter(on, QStringLiteral("after "));
  EXPECT_EQ(after.value("counts").toObject().value("workspace_mode_switch").toInt(), 1);
  EXPECT_GT(after.value("total_duration_ms").toObject().value("workspace_mode_switch").toDouble(), 0.0);
  EXPECT_GT(after.value("max_duration_ms").toObject().value("workspace_mode_switch").toDouble(), 0.0);
  // The two lines follow the switch: the mode's name, then the snapshot that already counts it.
  QStringList logged;
  for (const QString& line : on) {
    if (line.startsWith(QStringLiteral("log ")))
      logged.append(line.mid(4));
  }
  // indexOf() on a list compares whole entries, so the log line must match in full, including the
  // hint about the variable.
  const qsizetype mode = logged.indexOf(
      QStringLiteral("map workspace mode Distribution Editor (diagnostics: VELTO_MAP_RENDER_DIAGNOSTICS=1)"));
  ASSERT_GE(mode, 0) << logged.join(QLatin1Char('\n')).toStdString();
  // Guards the access to the entry after the mode line, which has to be the snapshot.
  ASSERT_LT(mode + 1, logged.size());
  const QJsonObject logSnapshot = QJsonDocument::fromJson(logged[mode + 1].toUtf8()).object();
  EXPECT_EQ(logSnapshot.value("kind").toString(), QStringLiteral("velto_map_render_diagnostics"));
  EXPECT_EQ(logSnapshot.value("counts").toObject().value("workspace_mode_switch").toInt(), 1);

  const QStringList off = runDiagnosticsProbe(nullptr);
  EXPECT_EQ(snapshotAfter(off, QStringLiteral("after "))
                .value("counts")
                .toObject()
                .value("workspace_mode_switch")
                .toInt(),
            0);
  // With the variable unset, not only does the count stay at 0 but the probe's whole output must
  // be free of the mode line, whatever prefix it might carry.
  for (const QString& line : off)
    EXPECT_FALSE(line.contains(QStringLiteral("map workspace mode"))) << line.toStdString();
}

}  // namespace
}  // namespace velto::map
