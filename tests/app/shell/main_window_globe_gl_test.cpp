// The window's globe on the X server with Net1 imported, walked as a user does: the HUD's 3D
// button shows the network on the globe; a click where the globe camera puts a junction's drawn
// position shows that junction in the inspector, a click on a pipe shows the pipe, and the pointer
// over a junction turns into the pointing hand; in the editor the same click selects the junction.

#include "main_window_map_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_model.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QLineEdit>
#include <QLineF>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

// Drives a real main window with synthetic mouse events and judges the outcome through the
// inspector, the cursor and the editor's selection. The fixture opens the map page with its
// renderer running; each test then switches to the globe and waits for drawn network geometry
// before it reads the scene. Scene positions become surface points through a separate camera
// synced from the map model, and those points are what the tests hover and click. Render ids found
// in the scene are looked up in the network snapshot to learn which name or uuid should appear.
// Results arrive through the event loop, so they are polled, not read once.
VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using velto::app::InfrastructureEntity;
using velto::map::test::waitFor;

class MainWindowGlobeTest : public ::testing::Test {
protected:
  // The skip checks come before the window is built, so a skipped run leaves `window` null. A
  // fatal failure here also keeps the test body from running, which lets the tests use the window
  // without checking it.
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X display";
    }
    VELTO_REQUIRE_GL();
    window = std::make_unique<velto::app::MainWindow>();
    window->move(0, 0);
    window->resize(1240, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    velto::app::test::importSharedNetworkAsChosen(*window, "Net1.inp");
    auto* bar = window->navigationPages()->findChild<velto::app::MainNavigationBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(window->mapIndex()).center());
    ASSERT_TRUE(waitFor([&] { return monitor()->rendererReady(); })) << "the renderer did not start";
    // Checked here so that a later failed id lookup cannot come from an import that brought in no
    // nodes.
    ASSERT_FALSE(window->networkModel()->networkRenderSnapshot().nodes.empty());
  }

  velto::map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  velto::map::MapBgfxSurface* surface() const { return monitor()->surface(); }
  const velto::map::MapBgfxMapView& view() const { return surface()->mapView(); }

  QWindow* nativeWindow() const { return surface()->mapView().nativeInputWindow(); }
  // A click (or a move) where the user sees `point` of the map: the map's own window takes it.
  void clickMap(const QPointF& point) const {
    QWindow* native = nativeWindow();
    // A fatal assertion in a helper returns from the helper only; the calling test goes on and
    // fails at its next wait.
    ASSERT_NE(native, nullptr);
    // The point is in the surface's coordinates, while the event needs those of the native window,
    // so it is converted through global screen coordinates. `toPoint()` rounds to the nearest
    // whole pixel.
    QTest::mouseClick(native, Qt::LeftButton, {},
                      native->mapFromGlobal(surface()->mapToGlobal(point.toPoint())));
  }
  void moveOverMap(const QPointF& point) const {
    QWindow* native = nativeWindow();
    ASSERT_NE(native, nullptr);
    QTest::mouseMove(native, native->mapFromGlobal(surface()->mapToGlobal(point.toPoint())));
  }
  // Gives the centre of the first enabled hit box for the element: x 10 with width 40 gives 30.
  // The result is empty while there is no such box or it is disabled, so callers wait for a value
  // before dereferencing it.
  std::optional<QPointF> hudButton(velto::map::MapBgfxHud::Element element) const {
    for (const velto::map::MapBgfxHud::HitBox& box : view().hud().hitBoxes) {
      if (box.target.element == element && box.enabled) {
        return QPointF(box.rect.x + box.rect.width / 2, box.rect.y + box.rect.height / 2);
      }
    }
    return std::nullopt;
  }
  // Where the globe camera of the map as it is now puts an origin-relative position of the scene.
  QPointF projected(const QVector3D& position) const {
    velto::map::MapGlobeCamera camera;
    const QSize size = view().globeViewportSize();
    camera.setViewportSize(size);
    // The camera is made afresh on each call, so a point reflects the model's view at that moment.
    // Points computed earlier go stale once the view moves.
    camera.syncFromMapModel(*window->mapViewModel());
    camera.updateRenderOrigin();
    // Scene positions are relative to the scene's own render origin, so the matrix is built for
    // that origin and not for the one this camera has just chosen. With a different origin every
    // projected point would be shifted.
    const QMatrix4x4 m =
        camera.viewProjectionMatrixForOrigin(view().globeNetwork().scene().renderOriginEcef());
    // Dividing by w gives coordinates from -1 to 1, which are then scaled to pixels with y turned
    // over, because screen y grows downwards. In a 1000 by 800 viewport, (0.5, 0.5) becomes (750,
    // 200).
    const QVector4D clip = m * QVector4D(position, 1.0f);
    return {(clip.x() / clip.w() + 1.0) * size.width() * 0.5,
            (1.0 - clip.y() / clip.w()) * size.height() * 0.5};
  }
  // Returns an empty string while no inspector or name field exists, so it can be polled before
  // the first click has taken effect.
  QString inspectedName() const {
    velto::app::EntityInspectorWidget* shown = window->inspectorPanel()->currentInspector();
    auto* name = shown ? shown->findChild<QLineEdit*>(QStringLiteral("entityInspectorName")) : nullptr;
    return name == nullptr ? QString() : name->text();
  }
  // Both kind and render id must match, so the lookup does not rely on render ids being unique
  // across kinds. Nodes are searched before links, and no match gives an empty string.
  QString idOf(InfrastructureEntity kind, quint32 renderId) const {
    const velto::app::NetworkRenderSnapshot& snapshot = window->networkModel()->networkRenderSnapshot();
    for (const auto& n : snapshot.nodes) {
      if (n.kind == kind && n.renderId == renderId) {
        return n.id;
      }
    }
    for (const auto& l : snapshot.links) {
      if (l.kind == kind && l.renderId == renderId) {
        return l.id;
      }
    }
    return {};
  }

  std::unique_ptr<velto::app::MainWindow> window;
};

TEST_F(MainWindowGlobeTest, ThreeDButtonThenClicksOnTheGlobeShowJunctionAndPipeInTheInspector) {
  using velto::map::MapBgfxHud;
  ASSERT_TRUE(waitFor([&] { return hudButton(MapBgfxHud::Element::View3d).has_value(); })) << "no 3D button";
  clickMap(*hudButton(MapBgfxHud::Element::View3d));
  ASSERT_TRUE(waitFor([&] { return window->mapViewModel()->viewMode() == velto::map::MapViewMode::Globe; }));
  ASSERT_TRUE(view().globeNetworkReady());
  // A frame with draw calls shows that the network has reached the screen; the scene is read and
  // clicked only after that.
  ASSERT_TRUE(waitFor([&] { return view().globeNetworkFrame().drawCalls > 0; }))
      << "the network is not drawn";
  const velto::map::MapGlobeNetworkScene& scene = view().globeNetwork().scene();
  ASSERT_FALSE(scene.junctionInstances().isEmpty());

  // A junction drawn inside the map, away from the HUD's edges and from every other node.
  const QRectF inner = QRectF(QPointF(0, 0), QSizeF(view().globeViewportSize())).adjusted(80, 80, -80, -80);
  std::optional<std::pair<quint32, QPointF>> junction;
  for (const velto::map::MapGlobeJunctionInstance& j : scene.junctionInstances()) {
    const QPointF p = projected(j.position);
    // The margin is 80 pixels on each side: in a 1000 by 700 viewport the point must lie within x
    // 80 to 920 and y 80 to 620.
    bool alone = inner.contains(p);
    for (const velto::map::MapGlobeNetworkScene::IconMarker& other : scene.iconMarkers()) {
      alone = alone && QLineF(p, projected(other.position)).length() > 40.0;
    }
    for (const velto::map::MapGlobeJunctionInstance& other : scene.junctionInstances()) {
      // The address comparison leaves the junction itself out; its distance of 0 would otherwise
      // rule out every candidate.
      alone = alone && (&other == &j || QLineF(p, projected(other.position)).length() > 40.0);
    }
    if (alone) {
      junction = std::make_pair(j.renderId, p);
      break;
    }
  }
  ASSERT_TRUE(junction.has_value()) << "no lone junction on the globe";
  const QString junctionId = idOf(InfrastructureEntity::Junction, junction->first);
  // An empty id would equal the empty name of a window with no inspector, and the wait below would
  // pass without any click.
  ASSERT_FALSE(junctionId.isEmpty());
  moveOverMap(junction->second);
  EXPECT_TRUE(
      waitFor([&] { return monitor()->mapWidget()->cursor().shape() == Qt::PointingHandCursor; }, 5000))
      << "the pointer over a junction";
  clickMap(junction->second);
  ASSERT_TRUE(waitFor([&] { return inspectedName() == junctionId; }, 15000)) << inspectedName().toStdString();

  // A pipe where its longest drawn piece has its middle, far from every node.
  std::optional<std::pair<quint32, QPointF>> pipe;
  double longest = 0.0;
  const QList<velto::map::MapNetworkLinkVertex>& links = scene.linkVertices();
  // Link vertices are taken in groups of six, one group per drawn piece, and the first vertex
  // carries both ends. The bound skips an incomplete last group: 12 vertices give indexes 0 and 6.
  for (qsizetype i = 0; i + 6 <= links.size(); i += 6) {
    const velto::map::MapNetworkLinkVertex& v = links.at(i);
    if (v.kind != quint8(InfrastructureEntity::Pipe)) {
      continue;
    }
    const QPointF a = projected(v.position);
    const QPointF b = projected(v.otherEnd);
    const QPointF middle = (a + b) / 2.0;
    const double length = QLineF(a, b).length();
    // Only the middle has to lie inside the margin, since that is where the click lands; the ends
    // may be outside. On equal lengths the earlier piece stays.
    if (length > longest && inner.contains(middle)) {
      longest = length;
      pipe = std::make_pair(v.renderId, middle);
    }
  }
  // A piece longer than 100 pixels puts its middle more than 50 pixels from both of its ends.
  ASSERT_TRUE(pipe.has_value() && longest > 100.0) << longest;
  const QString pipeId = idOf(InfrastructureEntity::Pipe, pipe->first);
  ASSERT_FALSE(pipeId.isEmpty());
  clickMap(pipe->second);
  ASSERT_TRUE(waitFor([&] { return inspectedName() == pipeId; }, 15000)) << inspectedName().toStdString();
}

// The editor on the globe in the window: its mode tab, the HUD's 3D button, the pointing hand over
// a junction where the globe camera puts it, and the click that selects it in the editor.
TEST_F(MainWindowGlobeTest, InTheEditorTheGlobeHoversAndSelectsAJunction) {
  using velto::map::MapBgfxHud;
  QTabBar* tabs = monitor()->toolPanel()->modeSelector()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, {},
                    tabs->tabRect(velto::map::MapWorkspaceWidget::DistributionEditor).center());
  velto::map::MapEditorContainer* editor = window->editorContainer();
  ASSERT_TRUE(waitFor([&] { return editor->surfaceActive(); })) << "the editor did not take the map";
  ASSERT_TRUE(waitFor([&] { return hudButton(MapBgfxHud::Element::View3d).has_value(); })) << "no 3D button";
  clickMap(*hudButton(MapBgfxHud::Element::View3d));
  ASSERT_TRUE(waitFor([&] { return window->mapViewModel()->viewMode() == velto::map::MapViewMode::Globe; }));
  // Both conditions are needed: the shared view has drawn the network, and the editor has built
  // its own overlay at least once.
  ASSERT_TRUE(waitFor([&] {
    return view().globeNetworkFrame().drawCalls > 0 && editor->globeOverlayBuilds() > 0;
  })) << "the editor's globe is not drawn";

  // A junction drawn inside the map, away from the HUD's edges and from every other node.
  const velto::map::MapGlobeNetworkScene& scene = view().globeNetwork().scene();
  const QRectF inner = QRectF(QPointF(0, 0), QSizeF(view().globeViewportSize())).adjusted(80, 80, -80, -80);
  std::optional<std::pair<quint32, QPointF>> junction;
  for (const velto::map::MapGlobeJunctionInstance& j : scene.junctionInstances()) {
    const QPointF p = projected(j.position);
    bool alone = inner.contains(p);
    for (const velto::map::MapGlobeJunctionInstance& other : scene.junctionInstances()) {
      // The same 40 pixel spacing as in the inspector test, measured against junctions here and
      // icon markers below.
      alone = alone && (&other == &j || QLineF(p, projected(other.position)).length() > 40.0);
    }
    for (const velto::map::MapGlobeNetworkScene::IconMarker& other : scene.iconMarkers()) {
      alone = alone && QLineF(p, projected(other.position)).length() > 40.0;
    }
    if (alone) {
      junction = std::make_pair(j.renderId, p);
      break;
    }
  }
  ASSERT_TRUE(junction.has_value()) << "no lone junction on the globe";
  QUuid uuid;
  // The editor's selection is asked by uuid, while the scene gives only a render id, so the
  // snapshot links the two. The uuid stays null if nothing matches.
  for (const auto& n : window->networkModel()->networkRenderSnapshot().nodes) {
    if (n.kind == InfrastructureEntity::Junction && n.renderId == junction->first) {
      uuid = n.uuid;
    }
  }
  ASSERT_FALSE(uuid.isNull());
  velto::map::MapCanvasEntities* entities = editor->canvas()->mapCanvasEntities();
  // Starting 3 pixels away makes the next call a real change of position: for a junction at (300,
  // 200) the pointer goes from (303, 203) to (300, 200).
  moveOverMap(junction->second + QPointF(3, 3));
  moveOverMap(junction->second);
  EXPECT_TRUE(waitFor([&] { return editor->canvas()->cursor().shape() == Qt::PointingHandCursor; }, 5000))
      << "the pointer over a junction";
  // Establishes that the junction starts unselected, so the selection seen afterwards comes from
  // the click and not from the hover or earlier state.
  ASSERT_FALSE(entities->selection().isMarkerSelected(uuid));
  clickMap(junction->second);
  EXPECT_TRUE(waitFor([&] { return entities->selection().isMarkerSelected(uuid); }, 5000)) << "the click";
}

}  // namespace
