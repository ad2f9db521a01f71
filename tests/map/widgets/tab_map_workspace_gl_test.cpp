// The map tab end to end on a started renderer (xcb under Xvfb, Mesa): real input through QTest on
// the surface's own window, the real tool panel's tools, a read-back of the drawn frame after each
// step (kept as a PNG under VELTO_TEST_ARTIFACTS when that names a folder), and every edit as its
// named frames with their undo.

#include "../app/hydraulic_data_test_support.h"
#include "map_canvas_entities_test_support.h"
#include "map_gl_test_support.h"
#include "map_test_support.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/map/bgfx.h>
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_pipes.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QAbstractButton>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVector4D>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using test::waitFor;

bool isBackground(const QColor& c) {
  return std::abs(c.red() - 22) <= 2 && std::abs(c.green() - 50) <= 2 && std::abs(c.blue() - 74) <= 2;
}

class MapWorkspaceGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    velto::test::useMemoryGuiStore();
    QCoreApplication::processEvents();
    model_ = new MapModel;
    monitor_ = new MapMonitorContainer(nullptr, model_, nullptr, nullptr, &data_);
    editor_ = new MapEditorContainer(model_, nullptr, nullptr, &data_, nullptr, monitor_);
    workspace_ = std::make_unique<MapWorkspaceWidget>(editor_, monitor_);
    workspace_->resize(1130, 700);
    workspace_->show();
    ASSERT_TRUE(waitFor([&] { return monitor_->rendererReady(); })) << "the renderer did not start";
    // Activation and focus settle before the first gesture: a late focus loss cancels input.
    workspace_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(workspace_.get()));
    model_->setView(10.0, 50.0, 17.0, surface()->size());
    // Two junctions and a pipe, loaded as a whole.
    model::NetworkHydraulic network;
    network.uuid = QUuid::createUuid();
    data_.replaceNetworkHydraulic(network, {});
    j1_ = data_.addJunction(coordinateAt(QPoint(200, 450)), std::nullopt);
    j2_ = data_.addJunction(coordinateAt(QPoint(650, 450)), std::nullopt);
    pipe12_ = data_.addPipe(j1_, j2_, {});
    data_.replaceNetworkHydraulic(data_.networkHydraulic(), {});
    before_ = data_.networkHydraulic();
    data_.setLogicalEditCaptureEnabled(true);
    log_ = std::make_unique<velto::test::SignalLog>(data_);
    artifacts_ = qEnvironmentVariable("VELTO_TEST_ARTIFACTS");
  }

  MapBgfxSurface* surface() const { return monitor_->surface(); }
  MapCanvasWidget* canvas() const { return editor_->canvas(); }
  MapCanvasEntities* entities() const { return canvas()->mapCanvasEntities(); }
  QWindow* window() const { return surface()->mapView().nativeInputWindow(); }
  model::CoordinateWGS84 coordinateAt(QPoint point) const {
    return model_->wgs84FromScreen(point, surface()->size());
  }
  QPoint screenOf(const model::CoordinateWGS84& c) const {
    return model_->screenFromWgs84(c, surface()->size()).toPoint();
  }
  QPoint screenOfNode(const QUuid& uuid) const {
    return screenOf(data_.nodeCommonData(InfrastructureEntity::Junction, uuid)->coordinate);
  }
  QStringList operations() const { return canvas_test::operationNames(log_->frames); }

  // A right click at a point with the pointer there (as a user's is), then the menu's entry
  // clicked: the real popup, its grab and the focus moves around it. The pointer is left on the
  // entry, at `pointer` in the map's window.
  void chooseFromContextMenu(QPoint point, const QString& entry, QPoint* pointer = nullptr) {
    QCursor::setPos(window()->mapToGlobal(point));
    click(Qt::RightButton, point);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] {
      return (menu = canvas()->findChild<QMenu*>()) != nullptr && menu->isVisible();
    })) << "no context menu at "
        << point.x() << "," << point.y();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == entry)
        chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << entry.toStdString();
    const QPoint at = menu->actionGeometry(chosen).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitFor([&] { return canvas()->findChild<QMenu*>() == nullptr; }));
    if (pointer != nullptr)
      *pointer = window()->mapFromGlobal(QCursor::pos());
    // Whatever the window system does with the focus once the popup is gone arrives now.
    for (int i = 0; i < 10; ++i) {
      QTest::qWait(10);
      QCoreApplication::processEvents();
    }
  }

  void move(QPoint point, Qt::MouseButtons buttons = Qt::NoButton) {
    if (buttons == Qt::NoButton) {
      QTest::mouseMove(window(), point);
    } else {
      QMouseEvent event(QEvent::MouseMove, QPointF(point), QPointF(window()->mapToGlobal(point)),
                        Qt::NoButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(window(), &event);
    }
    QCoreApplication::processEvents();
  }
  void click(Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    move(point);
    QTest::mouseClick(window(), button, modifiers, point);
    QCoreApplication::processEvents();
  }
  void key(Qt::Key k) {
    QTest::keyClick(window(), k);
    QCoreApplication::processEvents();
  }
  // Escape is also the Select tool's key, whose button clicks itself a moment later.
  void escapeToSelect() {
    key(Qt::Key_Escape);
    QRadioButton* select = tool(QStringLiteral("Select"));
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(waitFor([&] { return select->isChecked(); }));
    QCoreApplication::processEvents();
  }
  QRadioButton* tool(const QString& label) const {
    for (QRadioButton* button : editor_->editorTools()->findChildren<QRadioButton*>()) {
      if (button->text().endsWith(label))
        return button;
    }
    return nullptr;
  }
  // Waits for the map to stop moving: no fling, no zoom motion and the same view for a while.
  void settle() {
    MapWidget* map = workspace_->activeMap();
    double lon = 0.0;
    double lat = 0.0;
    double zoom = 0.0;
    int still = 0;
    EXPECT_TRUE(waitFor([&] {
      const bool same =
          model_->centerLon() == lon && model_->centerLat() == lat && model_->view2dContinuousZoom() == zoom;
      still = same ? still + 1 : 0;
      lon = model_->centerLon();
      lat = model_->centerLat();
      zoom = model_->view2dContinuousZoom();
      return still >= 20 && !map->flingActive() && !map->zoomMotionActive();
    }));
  }
  void chooseTool(const QString& label) {
    QRadioButton* button = tool(label);
    ASSERT_NE(button, nullptr) << label.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    // The next click on the map gives it the keyboard focus back, as a press on its window does.
    surface()->focusNavigationInput(Qt::MouseFocusReason);
    EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window(); }));
  }
  // The frame drawn once the map has settled, saved under the step's name.
  QImage shot(const char* step) {
    MapBgfxMapView& view = surface()->mapView();
    // Two frames of the same state: the back buffer read after a swap holds the one before.
    for (int i = 0; i < 2; ++i) {
      const std::uint64_t presented = view.framesPresented();
      surface()->mapView().requestRedraw();
      EXPECT_TRUE(waitFor([&] { return view.framesPresented() > presented && !view.redrawRequested(); }))
          << step;
    }
    const QImage image = bgfx::readPixels({});
    if (!artifacts_.isEmpty() && QDir().mkpath(artifacts_))
      image.save(QDir(artifacts_).filePath(QStringLiteral("map_workspace_%1.png").arg(QLatin1String(step))));
    return image;
  }
  // Whether anything but the map's background is drawn in the box around a point.
  static bool drawnNear(const QImage& image, QPoint point, int dx = 5, int above = 12, int below = 3) {
    for (int y = point.y() - above; y <= point.y() + below; ++y) {
      for (int x = point.x() - dx; x <= point.x() + dx; ++x) {
        if (image.rect().contains(x, y) && !isBackground(image.pixelColor(x, y)))
          return true;
      }
    }
    return false;
  }
  void expectUndoAndReplay() const {
    model::NetworkHydraulic undone = data_.networkHydraulic();
    for (auto it = log_->frames.crbegin(); it != log_->frames.crend(); ++it)
      ASSERT_TRUE(velto::test::applyFrame(undone, canvas_test::invertedFrame(*it)));
    EXPECT_TRUE(velto::test::changedEntities(undone, before_).isEmpty());
    model::NetworkHydraulic replayed = before_;
    for (const QByteArray& frame : log_->frames)
      ASSERT_TRUE(velto::test::applyFrame(replayed, frame));
    EXPECT_EQ(velto::test::networkImage(replayed), velto::test::networkImage(data_.networkHydraulic()));
  }

  app::HydraulicData data_;
  MapModel* model_ = nullptr;
  MapMonitorContainer* monitor_ = nullptr;
  MapEditorContainer* editor_ = nullptr;
  std::unique_ptr<MapWorkspaceWidget> workspace_;
  QUuid j1_, j2_, pipe12_;
  model::NetworkHydraulic before_;
  std::unique_ptr<velto::test::SignalLog> log_;
  QString artifacts_;
};

TEST_F(MapWorkspaceGlTest, EditsOnTheMapAndBackToTheMonitor) {
  ASSERT_NE(window(), nullptr);
  const QPoint middle12 = (screenOfNode(j1_) + screenOfNode(j2_)) / 2;
  EXPECT_TRUE(drawnNear(shot("monitor"), middle12, 1, 1, 1)) << "the monitor draws the pipe";

  workspace_->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  ASSERT_TRUE(editor_->surfaceActive());
  const QPoint p3(420, 200);
  EXPECT_FALSE(drawnNear(shot("editor"), p3));

  // A junction placed with the Junction tool and a right click.
  chooseTool(QStringLiteral("Junction"));
  ASSERT_TRUE(entities()->positioningActive());
  move(p3 + QPoint(-10, -10));
  move(p3);
  click(Qt::RightButton, p3);
  escapeToSelect();
  ASSERT_EQ(data_.networkHydraulic().nodes_junctions.size(), 3);
  const QUuid j3 = data_.networkHydraulic().nodes_junctions.last().uuid;
  EXPECT_EQ(operations(), QStringList({"hydraulic.junction.create"}));
  EXPECT_TRUE(drawnNear(shot("junction_placed"), screenOfNode(j3)));

  // A pipe from the new junction to J2 with one bend.
  const QPoint bend(650, 200);
  chooseTool(QStringLiteral("Pipe / Cable"));
  for (const QPoint point : {screenOfNode(j3), bend, screenOfNode(j2_)}) {
    move(point + QPoint(3, 3));
    move(point);
    click(Qt::RightButton, point);
  }
  escapeToSelect();
  ASSERT_EQ(data_.networkHydraulic().links_pipes.size(), 2);
  const QUuid pipe32 = data_.networkHydraulic().links_pipes.last().uuid;
  ASSERT_EQ(data_.pipe(pipe32)->vertices.size(), 1);
  EXPECT_EQ(operations().last(), QStringLiteral("hydraulic.pipe.create"));
  const QPoint firstLeg = (screenOfNode(j3) + bend) / 2;
  EXPECT_TRUE(drawnNear(shot("pipe_drawn"), firstLeg, 1, 1, 1));

  // The bend moved through its menu's "Move vertex": the leg follows.
  chooseTool(QStringLiteral("Select"));
  chooseFromContextMenu(bend, QStringLiteral("Move vertex"));
  ASSERT_TRUE(entities()->isMoveActive()) << "the move the menu started is still on";
  const QPoint bent(560, 120);
  move(bend + QPoint(-20, -20));
  move(bent);
  click(Qt::RightButton, bent);
  EXPECT_EQ(screenOf(data_.pipe(pipe32)->vertices[0].coordinate_wgs84), bent);
  EXPECT_EQ(operations().last(), QStringLiteral("hydraulic.geometry.batch"));
  const QImage dragged = shot("bend_dragged");
  EXPECT_TRUE(drawnNear(dragged, (screenOfNode(j3) + bent) / 2, 1, 1, 1));
  EXPECT_FALSE(drawnNear(dragged, firstLeg, 1, 1, 1)) << "the old leg is gone";

  // The bend becomes a junction that splits the pipe, once its question is answered.
  entities()->pipes().confirmVertexConversion(pipe32, 0);
  QMessageBox* box = nullptr;
  ASSERT_TRUE(
      waitFor([&] { return (box = canvas()->findChild<QMessageBox*>()) != nullptr && box->isVisible(); }));
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == QStringLiteral("Convert"))
      QTest::mouseClick(button, Qt::LeftButton);
  }
  ASSERT_TRUE(waitFor([&] { return data_.networkHydraulic().links_pipes.size() == 3; }));
  ASSERT_EQ(data_.networkHydraulic().nodes_junctions.size(), 4);
  const QUuid j4 = data_.networkHydraulic().nodes_junctions.last().uuid;
  EXPECT_EQ(operations().mid(operations().size() - 2),
            QStringList({"hydraulic.junction.create", "hydraulic.pipe.split"}));
  EXPECT_TRUE(drawnNear(shot("bend_split"), screenOfNode(j4)));

  // J1 and J2 selected and moved together by 60 pixels down from their menu.
  const QPoint j1At = screenOfNode(j1_);
  const QPoint j2At = screenOfNode(j2_);
  click(Qt::LeftButton, j1At);
  click(Qt::LeftButton, j2At, Qt::ShiftModifier);
  ASSERT_EQ(canvas()->visualState().selectedMarkerUuids.size(), 2);
  // The move starts from the pointer, which is on the menu's entry then.
  QPoint entry;
  chooseFromContextMenu(j1At, QStringLiteral("Move selected entities"), &entry);
  ASSERT_TRUE(entities()->isMoveActive()) << "the move the menu started is still on";
  move(entry + QPoint(0, 30));
  move(entry + QPoint(0, 60));
  click(Qt::RightButton, entry + QPoint(0, 60));
  EXPECT_EQ(screenOfNode(j1_), j1At + QPoint(0, 60));
  EXPECT_EQ(screenOfNode(j2_), j2At + QPoint(0, 60));
  EXPECT_EQ(operations().last(), QStringLiteral("hydraulic.geometry.batch"));
  const QImage moved = shot("selection_dragged");
  EXPECT_TRUE(drawnNear(moved, screenOfNode(j1_)));
  EXPECT_FALSE(drawnNear(moved, j1At, 4, 4, 4)) << "nothing is left where J1 was";
  const int edits = static_cast<int>(log_->frames.size());

  // A left drag on empty map pans it; the wheel zooms. Neither edits the network.
  const QPoint j3Before = screenOfNode(j3);
  const QPoint grab(800, 600);
  QTest::mousePress(window(), Qt::LeftButton, {}, grab);
  for (int x = 10; x <= 100; x += 10)
    move(grab - QPoint(x, 0), Qt::LeftButton);
  // Held still before the release, so no fling follows and the pan's length is the drag's,
  // whatever the machine's speed. The release comes with a move to the pixel the pointer rests
  // on (the window system's layer has not seen the moves above): it is no motion.
  QTest::qWait(300);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, grab - QPoint(100, 0));
  settle();
  EXPECT_EQ(screenOfNode(j3), j3Before - QPoint(100, 0)) << "the map follows the drag, and only it";
  const QImage panned = shot("panned");
  EXPECT_TRUE(drawnNear(panned, screenOfNode(j3)));
  // Another entity may have come to lie where J3 was; the old place must be empty only where
  // nothing is drawn now.
  if (surface()->mapView().hitTest(QPointF(j3Before)).uuid.isNull()) {
    EXPECT_FALSE(drawnNear(panned, j3Before, 3, 3, 3)) << "nothing is left where J3 was";
  }
  const double zoom = model_->view2dContinuousZoom();
  QWheelEvent wheel(QPointF(450, 350), window()->mapToGlobal(QPointF(450, 350)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window(), &wheel);
  ASSERT_TRUE(waitFor([&] { return model_->view2dContinuousZoom() > zoom + 0.3; }));
  settle();
  const QImage zoomed = shot("zoomed");
  EXPECT_TRUE(drawnNear(zoomed, screenOfNode(j3)));
  EXPECT_EQ(log_->frames.size(), edits);
  expectUndoAndReplay();

  // Back in the monitor a click on the new junction selects it through the network model.
  workspace_->setCurrentMode(MapWorkspaceWidget::DistributionMonitor);
  ASSERT_FALSE(editor_->surfaceActive());
  QSignalSpy selected(&data_, &app::HydraulicData::signalSelectedJunction);
  const QPoint target = screenOfNode(j3);
  shot("monitor_again");
  ASSERT_TRUE(waitFor([&] { return surface()->mapView().hitTest(QPointF(target)).uuid == j3; }));
  click(Qt::LeftButton, target);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).value<model::HydraulicNodeJunction>().uuid, j3);
  EXPECT_EQ(monitor_->selectedUuid(), j3);
}

// A move from a context menu lives through the focus moving to another popup and back, and the
// keyboard reaches the map again; another window taking the focus ends it with nothing changed.
TEST_F(MapWorkspaceGlTest, MenuStartedMoveKeepsTheKeyboardAndEndsOnlyWhenTheFocusLeaves) {
  ASSERT_NE(window(), nullptr);
  workspace_->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  chooseTool(QStringLiteral("Select"));
  const QPoint j1At = screenOfNode(j1_);
  QPoint entry;
  chooseFromContextMenu(j1At, QStringLiteral("Move"), &entry);
  ASSERT_TRUE(entities()->isMoveActive());
  // The keyboard is back with the map's window, whose keys reach the canvas.
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window(); }));

  QMenu other(workspace_.get());
  other.addAction(QStringLiteral("Other"));
  other.popup(window()->mapToGlobal(QPoint(700, 300)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
  other.close();
  ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() != other.windowHandle(); }));
  EXPECT_TRUE(entities()->isMoveActive()) << "a popup took the focus for a moment";
  move(entry + QPoint(40, 0));
  EXPECT_TRUE(entities()->isMoveActive());
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window(); }));

  QWidget dialog;
  dialog.resize(200, 100);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_FALSE(entities()->isMoveActive()) << "another window has the focus";
  EXPECT_EQ(screenOfNode(j1_), j1At);
  EXPECT_TRUE(log_->frames.isEmpty());
}

// The editor on the globe, as a user meets it: the HUD's 3D button switches the editor's map to
// the globe; the pointer over a junction where the globe camera puts it turns into the pointing
// hand and leaves it over open ground; a click there selects the junction; the tools' globe
// resolvers answer the junction's coordinate at that point and its point for that coordinate, and
// the Demand Point tool places a point where the pointer is on the globe.
TEST_F(MapWorkspaceGlTest, OnTheGlobeTheEditorHoversAndSelectsWhereTheCameraProjects) {
  ASSERT_NE(window(), nullptr);
  workspace_->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  ASSERT_TRUE(editor_->surfaceActive());
  MapBgfxMapView& view = surface()->mapView();
  std::optional<QPoint> button;
  ASSERT_TRUE(waitFor([&] {
    for (const MapBgfxHud::HitBox& box : view.hud().hitBoxes) {
      if (box.target.element == MapBgfxHud::Element::View3d && box.enabled)
        button = QPoint(int(box.rect.x + box.rect.width / 2), int(box.rect.y + box.rect.height / 2));
    }
    return button.has_value();
  })) << "no 3D button";
  click(Qt::LeftButton, *button);
  ASSERT_TRUE(waitFor([&] { return model_->viewMode() == MapViewMode::Globe; })) << "the 3D button";
  // A view from above, close enough for the two junctions to lie well apart.
  model_->setViewGlobePitchDeg(90.0);
  model_->setViewGlobeDistanceM(900.0);
  const int builds = editor_->globeOverlayBuilds();
  const QImage unselected = shot("globe");
  ASSERT_GT(editor_->globeOverlayBuilds(), builds) << "the editor draws over the globe";

  // Where the globe camera of the model as it is now puts J1 (elevation 0, no terrain loaded).
  MapGlobeCamera camera;
  const QSize size = view.globeViewportSize();
  camera.setViewportSize(size);
  camera.syncFromMapModel(*model_);
  camera.updateRenderOrigin();
  const QMatrix4x4 m = camera.viewProjectionMatrix();
  const model::CoordinateWGS84 j1 = data_.nodeCommonData(InfrastructureEntity::Junction, j1_)->coordinate;
  const GeoWgs84Ellipsoid::EcefPositionD p =
      GeoWgs84Ellipsoid::geodeticToEcefD(j1.longitude_deg, j1.latitude_deg, 0.0);
  const GeoWgs84Ellipsoid::EcefPositionD o = camera.renderOriginEcef();
  const QVector4D clip = m * QVector4D(float(p.x - o.x), float(p.y - o.y), float(p.z - o.z), 1.0f);
  const QPointF projected((clip.x() / clip.w() + 1.0) * size.width() / 2.0,
                          (1.0 - clip.y() / clip.w()) * size.height() / 2.0);
  ASSERT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(80, 80, -80, -80).contains(projected))
      << projected.x() << ", " << projected.y();

  // The resolvers of the tools.
  const std::optional<model::CoordinateWGS84> under =
      entities()->projection()->coordinateFromScreen(projected, canvas()->size());
  ASSERT_TRUE(under.has_value());
  EXPECT_NEAR(under->longitude_deg, j1.longitude_deg, 2e-5);
  EXPECT_NEAR(under->latitude_deg, j1.latitude_deg, 2e-5);
  const std::optional<QPointF> back =
      entities()->projection()->screenFromCoordinate(j1, canvas()->size(), 0.0);
  ASSERT_TRUE(back.has_value());
  EXPECT_NEAR(back->x(), projected.x(), 0.5);
  EXPECT_NEAR(back->y(), projected.y(), 0.5);

  // Hover, then open ground, then the click that selects.
  const QPoint at = projected.toPoint();
  move(at + QPoint(4, 4));
  move(at);
  EXPECT_TRUE(waitFor([&] { return canvas()->cursor().shape() == Qt::PointingHandCursor; }, 5000))
      << "the pointer over the junction";
  const QPoint open = at + QPoint(at.x() < size.width() / 2 ? -60 : 60, -60);
  move(open);
  EXPECT_TRUE(waitFor([&] { return canvas()->cursor().shape() != Qt::PointingHandCursor; }, 5000))
      << "the pointer over open ground";
  ASSERT_FALSE(entities()->selection().isMarkerSelected(j1_));
  click(Qt::LeftButton, at);
  EXPECT_TRUE(waitFor([&] { return entities()->selection().isMarkerSelected(j1_); }, 5000))
      << "the click on the junction";
  EXPECT_FALSE(entities()->selection().isMarkerSelected(j2_));
  // The editor's overlay draws the selected junction's highlight by the point the camera gives.
  const auto highlightNear = [&](const QImage& image) {
    int count = 0;
    for (int y = at.y() - 30; y <= at.y() + 30; ++y) {
      for (int x = at.x() - 30; x <= at.x() + 30; ++x) {
        const QColor c = image.pixelColor(x, y);
        count +=
            image.rect().contains(x, y) && c.red() < 60 && std::abs(c.green() - 190) < 40 && c.blue() > 200;
      }
    }
    return count;
  };
  EXPECT_EQ(highlightNear(unselected), 0);
  EXPECT_GT(highlightNear(shot("globe_selected")), 20);

  // The Demand Point tool places where the pointer is on the globe: the new point lies where the
  // camera puts the clicked point. (Nodes wait for terrain under them, which this map has not.)
  chooseTool(QStringLiteral("Demand Point"));
  ASSERT_TRUE(entities()->positioningActive());
  move(open + QPoint(-10, -10));
  move(open);
  click(Qt::RightButton, open);
  escapeToSelect();
  ASSERT_EQ(data_.networkHydraulic().demand_points.size(), 1);
  const model::CoordinateWGS84 placed = data_.networkHydraulic().demand_points.last().coordinate_wgs84;
  const GeoWgs84Ellipsoid::EcefPositionD q =
      GeoWgs84Ellipsoid::geodeticToEcefD(placed.longitude_deg, placed.latitude_deg, 0.0);
  const QVector4D placedClip = m * QVector4D(float(q.x - o.x), float(q.y - o.y), float(q.z - o.z), 1.0f);
  EXPECT_NEAR((placedClip.x() / placedClip.w() + 1.0) * size.width() / 2.0, open.x(), 1.0);
  EXPECT_NEAR((1.0 - placedClip.y() / placedClip.w()) * size.height() / 2.0, open.y(), 1.0);

  // The 2D button takes the editor back to the flat map.
  std::optional<QPoint> flat;
  for (const MapBgfxHud::HitBox& box : view.hud().hitBoxes) {
    if (box.target.element == MapBgfxHud::Element::View2d && box.enabled)
      flat = QPoint(int(box.rect.x + box.rect.width / 2), int(box.rect.y + box.rect.height / 2));
  }
  ASSERT_TRUE(flat.has_value());
  click(Qt::LeftButton, *flat);
  EXPECT_TRUE(waitFor([&] { return model_->viewMode() == MapViewMode::View2d; }));
}

constexpr double kWorkspaceHillLon = 7.5;
constexpr double kWorkspaceHillLat = 46.0;

// A cone 3,000 m high with a slope of 0.4.
double workspaceHillHeight(double lon, double lat) {
  const double perDegree = 6378137.0 * M_PI / 180.0;
  const double r =
      std::hypot((lon - kWorkspaceHillLon) * perDegree * std::cos(kWorkspaceHillLat * M_PI / 180.0),
                 (lat - kWorkspaceHillLat) * perDegree);
  return std::max(0.0, 3000.0 - 0.4 * r);
}

// The editor over served terrain: the tools' globe resolvers go through the terrain as drawn.
class MapWorkspaceTerrainGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    velto::test::useMemoryGuiStore();
    terrainProbe_.setUp = [](test::ScriptedTransport* t) {
      t->onDatasets = [](test::ScriptedTransport* self) {
        emit self->signalTerrainDatasetsReceived(
            R"({"default_dataset":"dem-a","datasets":[{"dataset":"dem-a","provider":"p","nominal_resolution_m":30,"surface_model":"dtm","vertical_datum":"egm96","minimum_zoom":8,"maximum_zoom":12,"tile_grid_size":65}]})");
      };
      t->onTerrainTile = [](test::ScriptedTransport* self, const QString& key) {
        const QStringList parts = key.split(QLatin1Char('/'));
        const int n = int(parts.size());
        test::TerrainTileSpec spec;
        spec.dataset = "dem-a";
        spec.zoom = std::uint8_t(parts[n - 3].toInt());
        spec.x = parts[n - 2].toUInt();
        spec.y = parts[n - 1].toUInt();
        spec.offset = 0.0f;
        spec.scale = 1.0f;
        for (int j = 0; j < 65; ++j) {
          for (int k = 0; k < 65; ++k) {
            spec.samples[std::size_t(j * 65 + k)] = std::uint16_t(
                std::lround(workspaceHillHeight(GeoWebMercator::tileXToLon(spec.x + k / 64.0, spec.zoom),
                                                GeoWebMercator::tileYToLat(spec.y + j / 64.0, spec.zoom))));
          }
        }
        emit self->signalTerrainTileDataReceived(key, test::encodeTerrainTile(spec));
      };
    };
    terrain_ = std::make_unique<MapTerrainRepository>(terrainProbe_.record());
    model_ = new MapModel;
    monitor_ = new MapMonitorContainer(nullptr, model_, nullptr, terrain_.get(), &data_);
    editor_ = new MapEditorContainer(model_, nullptr, terrain_.get(), &data_, nullptr, monitor_);
    workspace_ = std::make_unique<MapWorkspaceWidget>(editor_, monitor_);
    workspace_->resize(1000, 700);
    workspace_->show();
    ASSERT_TRUE(waitFor([&] { return monitor_->rendererReady(); })) << "the renderer did not start";
    workspace_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(workspace_.get()));
    model::NetworkHydraulic network;
    network.uuid = QUuid::createUuid();
    data_.replaceNetworkHydraulic(network, {});
  }
  void TearDown() override {
    // The repository outlives the map that reads it.
    workspace_.reset();
  }
  MapBgfxSurface* surface() const { return monitor_->surface(); }
  QWindow* window() const { return surface()->mapView().nativeInputWindow(); }
  void move(QPoint point) {
    QTest::mouseMove(window(), point);
    QCoreApplication::processEvents();
  }

  test::TransportProbe terrainProbe_;
  std::unique_ptr<MapTerrainRepository> terrain_;
  app::HydraulicData data_;
  MapModel* model_ = nullptr;
  MapMonitorContainer* monitor_ = nullptr;
  MapEditorContainer* editor_ = nullptr;
  std::unique_ptr<MapWorkspaceWidget> workspace_;
};

// On the flank of the hill a junction placed with the Junction tool lies where the pointer meets
// the drawn terrain, with the terrain's elevation there, and the overlay projects it back there.
TEST_F(MapWorkspaceTerrainGlTest, AJunctionPlacedOnTheGlobeStandsOnTheTerrainUnderThePointer) {
  workspace_->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  ASSERT_TRUE(editor_->surfaceActive());
  MapBgfxMapView& view = surface()->mapView();
  ASSERT_TRUE(view.globeSurfaceReady());
  MapBgfxHud::Command globe;
  globe.action = MapBgfxHud::Action::ShowGlobe;
  editor_->handleHudCommand(globe);
  ASSERT_EQ(model_->viewMode(), MapViewMode::Globe);
  const double flankLon = kWorkspaceHillLon + 0.03;
  model_->setCenter(flankLon, kWorkspaceHillLat, surface()->size());
  model_->setViewGlobePitchDeg(50.0);
  model_->setViewGlobeDistanceM(6000.0);
  double centreHeight = 0.0;
  ASSERT_TRUE(waitFor(
      [&] {
        return view.globeTilesDrawn() > 0 && !view.globeNeedsFrames() && !view.redrawRequested() &&
               surface()->mapView().cachedTerrainElevationAtCoordinate(
                   {flankLon, kWorkspaceHillLat, std::nullopt}, &centreHeight);
      },
      20000))
      << "no terrain under the view";
  ASSERT_GT(centreHeight, 500.0) << "the view looks at the flank";
  // Finer terrain keeps arriving and the camera keeps following it for a while: the pointer's
  // point is taken once both have come to rest.
  int still = 0;
  MapCameraViewState last = model_->cameraViewState();
  ASSERT_TRUE(waitFor(
      [&] {
        const MapCameraViewState now = model_->cameraViewState();
        const bool same = now.globeVerticalOffsetM == last.globeVerticalOffsetM &&
                          now.globeCollisionLiftM == last.globeCollisionLiftM &&
                          now.globeDistanceM == last.globeDistanceM &&
                          now.eyePoseRevision == last.eyePoseRevision;
        last = now;
        still = same && !view.globeNeedsFrames() && !view.redrawRequested() ? still + 1 : 0;
        return still >= 30;
      },
      20000));

  const QPoint at(surface()->width() / 2 + 60, surface()->height() / 2 + 40);
  QRadioButton* junctionTool = nullptr;
  for (QRadioButton* button : editor_->editorTools()->findChildren<QRadioButton*>()) {
    if (button->text().endsWith(QStringLiteral("Junction")))
      junctionTool = button;
  }
  ASSERT_NE(junctionTool, nullptr);
  QTest::mouseClick(junctionTool, Qt::LeftButton, {}, QPoint(6, junctionTool->height() / 2));
  surface()->focusNavigationInput(Qt::MouseFocusReason);
  ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window(); }));
  move(at + QPoint(-10, -10));
  move(at);
  QTest::mouseClick(window(), Qt::RightButton, {}, at);
  QCoreApplication::processEvents();
  ASSERT_EQ(data_.networkHydraulic().nodes_junctions.size(), 1) << "no junction on the terrain";
  const auto& placed = data_.networkHydraulic().nodes_junctions.first();
  const model::CoordinateWGS84 c = placed.coordinate_wgs84;
  const double hill = workspaceHillHeight(c.longitude_deg, c.latitude_deg);
  // The terrain's 65-sample cells interpolate the cone to within a few metres.
  EXPECT_NEAR(placed.terrain_elevation_m, hill, 8.0);

  // The junction's place on the hill, projected by the globe camera the test builds, is the pointer.
  MapGlobeCamera camera;
  const QSize size = view.globeViewportSize();
  camera.setViewportSize(size);
  camera.syncFromMapModel(*model_);
  camera.updateRenderOrigin();
  const QMatrix4x4 m = camera.viewProjectionMatrix();
  const GeoWgs84Ellipsoid::EcefPositionD p =
      GeoWgs84Ellipsoid::geodeticToEcefD(c.longitude_deg, c.latitude_deg, hill);
  const GeoWgs84Ellipsoid::EcefPositionD o = camera.renderOriginEcef();
  const QVector4D clip = m * QVector4D(float(p.x - o.x), float(p.y - o.y), float(p.z - o.z), 1.0f);
  EXPECT_NEAR((clip.x() / clip.w() + 1.0) * size.width() / 2.0, at.x(), 3.0);
  EXPECT_NEAR((1.0 - clip.y() / clip.w()) * size.height() / 2.0, at.y(), 3.0);

  // The overlay's terrain projection, which the editor's tools use back, lifts it onto the hill.
  const std::uint64_t frames = view.framesPresented();
  surface()->mapView().requestRedraw();
  ASSERT_TRUE(waitFor([&] { return view.framesPresented() > frames; }));
  QPointF back;
  ASSERT_TRUE(surface()->mapView().globeCoordinateToScreen(c, &back));
  EXPECT_NEAR(back.x(), at.x(), 3.0);
  EXPECT_NEAR(back.y(), at.y(), 3.0);
}

}  // namespace
}  // namespace velto::map
