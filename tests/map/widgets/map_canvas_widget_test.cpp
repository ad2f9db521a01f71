// Editing gestures with real events on the canvas widget laid over a navigation input, over a real
// map model and network model: what each gesture does to the map, the canvas and the recorded
// frames, with their undo and replay.

#include "map_canvas_entities_test_support.h"
#include "map_widget_test_support.h"

#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_editor_controller.h>

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace velto::map::canvas_test {
namespace {

using app::InfrastructureEntity;

// Sets up a small network under the canvas: J1, J2 and J3 in a row at y = 300, pipe12 with a bend
// at (300, 250), pipe23 straight, and a loose demand point below. Gestures go in as Qt events on
// the canvas; their results are read from the canvas entities, the network data and the frames in
// the log.
class CanvasWidgetTest : public ::testing::Test, public test::NavigationFixture {
protected:
  CanvasWidgetTest() {
    // The network model announces its start-up network from the event loop; let that pass first.
    QCoreApplication::processEvents();
    // The view has to be set before the network is built, because coordinateAt turns pixels into
    // coordinates through the current view. The tests rely on these pixel places afterwards.
    model.setView(10.0, 50.0, 17.0, widget->size());
    model::NetworkHydraulic network;
    network.uuid = QUuid::createUuid();
    data.replaceNetworkHydraulic(network, {});
    j1 = data.addJunction(coordinateAt(QPoint(200, 300)), std::nullopt);
    j2 = data.addJunction(coordinateAt(QPoint(400, 300)), std::nullopt);
    j3 = data.addJunction(coordinateAt(QPoint(600, 300)), std::nullopt);
    pipe12 = data.addPipe(j1, j2, {coordinateAt(QPoint(300, 250))});
    pipe23 = data.addPipe(j2, j3, {});
    demandPoint = data.addDemandPoint(coordinateAt(QPoint(500, 450)));
    canvas = new MapCanvasWidget(&model, widget.get(), &data, widget.get());
    // The canvas covers the widget exactly, so one pixel position serves both the events sent to
    // the canvas and the map beneath it.
    canvas->resize(widget->size());
    canvas->show();
    entities = canvas->mapCanvasEntities();
    controller = new MapEditorController(&model, entities, canvas);
    canvas->setEditorController(controller);
    // The snapshot is taken when the network is complete, and capture and log start right after
    // it. The recorded frames then lead from exactly this state to the current one, which
    // expectUndoAndReplay depends on.
    before = data.networkHydraulic();
    data.setLogicalEditCaptureEnabled(true);
    log = std::make_unique<velto::test::SignalLog>(data);
  }

  // The canvas goes before the navigation input it is laid over and calls.
  ~CanvasWidgetTest() override { delete canvas; }

  // Reads the marker on the canvas and not the network data, so it also shows a drag that is not
  // yet recorded. An unknown UUID gives (0, 0).
  QPoint at(const QUuid& uuid) const {
    const auto marker = entities->markerByUuid(uuid);
    return marker ? screenOf(marker->coordinate).toPoint() : QPoint();
  }
  // The event is delivered directly and does not move the system cursor, so QCursor::pos() stays
  // where it was. A drag must pass the held button, since the event is the canvas's source for it.
  void move(QPoint point, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent event(QEvent::MouseMove, QPointF(point), QPointF(canvas->mapToGlobal(point)), Qt::NoButton,
                      buttons, QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(canvas, &event);
  }
  void click(Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(canvas, button, modifiers, point);
  }
  void escape() { QTest::keyClick(canvas, Qt::Key_Escape); }
  QStringList operations() const { return operationNames(log->frames); }
  // Works on copies and leaves the data untouched. Inverted frames are applied newest first,
  // because a later edit may build on an earlier one: after creating a junction, a pipe and a
  // pump, the pump is undone first. The second half replays the frames in order from the snapshot
  // and must arrive at the current network.
  void expectUndoAndReplay() const {
    model::NetworkHydraulic undone = data.networkHydraulic();
    for (auto it = log->frames.crbegin(); it != log->frames.crend(); ++it) {
      ASSERT_TRUE(velto::test::applyFrame(undone, invertedFrame(*it)));
    }
    EXPECT_TRUE(velto::test::changedEntities(undone, before).isEmpty());
    model::NetworkHydraulic replayed = before;
    for (const QByteArray& frame : log->frames) {
      ASSERT_TRUE(velto::test::applyFrame(replayed, frame));
    }
    EXPECT_EQ(velto::test::networkImage(replayed), velto::test::networkImage(data.networkHydraulic()));
  }
  // The one confirmation box open on the canvas, answered with the given button.
  bool answer(QMessageBox::StandardButton button) {
    QMessageBox* box = canvas->findChild<QMessageBox*>();
    // The box must really be on screen before it can take a click. A missing or unexposed box
    // returns false, so the calling test fails there.
    if (box == nullptr || !QTest::qWaitForWindowExposed(box)) {
      return false;
    }
    QTest::mouseClick(box->button(button), Qt::LeftButton);
    // Events left over from the click are handled here, so that the caller sees the outcome of the
    // answer.
    QApplication::processEvents();
    return true;
  }

  // Members are destroyed in reverse order, so the log goes before the data it listens to. The
  // canvas is deleted earlier still, in the destructor's body, while data is alive.
  app::HydraulicData data;
  QUuid j1, j2, j3, pipe12, pipe23, demandPoint;
  // The pointers to the canvas's entities are valid only as long as the canvas is, so nothing may
  // use them after its deletion.
  MapCanvasWidget* canvas = nullptr;
  MapCanvasEntities* entities = nullptr;
  MapEditorController* controller = nullptr;
  model::NetworkHydraulic before;
  std::unique_ptr<velto::test::SignalLog> log;
};

TEST_F(CanvasWidgetTest, LeftDragOnEmptyMapPansAndTheWheelZooms) {
  // The coordinate under the pointer has to be taken before the drag. Afterwards it must be found
  // 100 pixels further right, still under the pointer.
  const model::CoordinateWGS84 grabbed = coordinateAt(QPoint(100, 500));
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 500));
  for (int x = 110; x <= 200; x += 10) {
    move(QPoint(x, 500), Qt::LeftButton);
  }
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 500));
  EXPECT_NEAR(screenOf(grabbed).x(), 200.0, 2.0);
  // The canvas follows the map: J1 is drawn where the map now puts it.
  EXPECT_NEAR(at(j1).x(), 300.0, 2.0);
  const double zoom = model.view2dContinuousZoom();
  wheel(QPoint(400, 300), QPoint(0, 120));
  // The zoom is compared after some frames have run, not straight after the wheel event.
  frames(20);
  EXPECT_GT(model.view2dContinuousZoom(), zoom);
  // Panning and zooming change the view and not the network, so they must leave nothing to undo.
  EXPECT_TRUE(log->frames.isEmpty());
}

TEST_F(CanvasWidgetTest, ClicksSelectWithShiftTogglingAndARectangleSelects) {
  // The junction's icon over its pipes selects the junction.
  click(Qt::LeftButton, at(j2) + QPoint(0, -3));
  EXPECT_EQ(canvas->visualState().selectedMarkerUuids, QList<QUuid>({j2}));
  click(Qt::LeftButton, at(j1), Qt::ShiftModifier);
  // The selection keeps the order of the clicks, J2 before J1.
  EXPECT_EQ(canvas->visualState().selectedMarkerUuids, QList<QUuid>({j2, j1}));
  click(Qt::LeftButton, at(j2), Qt::ShiftModifier);
  EXPECT_EQ(canvas->visualState().selectedMarkerUuids, QList<QUuid>({j1}));
  // The point is 2 pixels below pipe23 and 100 from either junction, so no icon competes for the
  // click.
  click(Qt::LeftButton, QPoint(500, 302));
  EXPECT_EQ(canvas->visualState().selectedPipeUuids, QList<QUuid>({pipe23}));

  controller->startRectangleSelection(false, true);
  QSignalSpy selected(controller, &MapEditorController::signalRectangleSelected);
  // The rectangle spans x 150 to 450 and y 200 to 350. It holds J1, J2 and the bend of pipe12 but
  // not J3 at x = 600, so pipe23, with one end inside, is left out and loses its earlier
  // selection.
  QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(150, 200));
  move(QPoint(450, 350), Qt::RightButton);
  EXPECT_TRUE(canvas->viewportRenderState().rectangleActive);
  QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(450, 350));
  EXPECT_EQ(selected.size(), 1);
  EXPECT_EQ(canvas->visualState().selectedMarkerUuids, QList<QUuid>({j1, j2}));
  EXPECT_EQ(canvas->visualState().selectedPipeUuids, QList<QUuid>({pipe12}));
  EXPECT_FALSE(canvas->viewportRenderState().rectangleActive);
}

TEST_F(CanvasWidgetTest, PlacesJunctionsPipesAndPumpsWithRightClicks) {
  controller->startEntityPositioning(InfrastructureEntity::Junction);
  move(QPoint(300, 500));
  click(Qt::RightButton, QPoint(300, 500));
  // Placing goes on after a click, but the marker for the next junction stays hidden near the one
  // just placed: at an offset of (5, 5) it is still hidden, at (6, 5) it shows.
  move(QPoint(305, 505));
  EXPECT_FALSE(canvas->visualState().floatingMarkerVisible);
  move(QPoint(306, 505));
  EXPECT_TRUE(canvas->visualState().floatingMarkerVisible);
  escape();
  EXPECT_FALSE(entities->positioningActive());

  controller->startEntityPositioning(InfrastructureEntity::Pipe);
  // The first and last clicks hit junctions and become the ends; the two on empty map become
  // bends. The four clicks make one pipe with two vertices.
  for (QPoint point : {at(j1), QPoint(250, 450), QPoint(350, 480), at(j3)}) {
    move(point);
    click(Qt::RightButton, point);
  }
  escape();
  controller->startEntityPositioning(InfrastructureEntity::Pump);
  for (QPoint point : {at(j1), at(j3)}) {
    move(point);
    click(Qt::RightButton, point);
  }
  escape();
  // Two pipes come from the fixture and one from the clicks.
  ASSERT_EQ(data.networkHydraulic().links_pipes.size(), 3);
  EXPECT_EQ(data.networkHydraulic().links_pipes.last().vertices.size(), 2);
  EXPECT_EQ(data.networkHydraulic().links_pumps.size(), 1);
  // Each finished object is one frame. The clicks for the bends record nothing of their own, and
  // Escape after a finished object adds nothing.
  EXPECT_EQ(operations(),
            QStringList({"hydraulic.junction.create", "hydraulic.pipe.create", "hydraulic.pump.create"}));
  expectUndoAndReplay();
}

TEST_F(CanvasWidgetTest, MovesRecordOneBatchEachAndEscapeNone) {
  const QPoint start = at(j2);
  entities->startMarkerMove(j2, QPointF(start));
  move(start + QPoint(30, 30));
  // The canvas shows the drag at once, while the log stays empty until a right click commits it.
  // Escape can therefore simply put the marker back.
  EXPECT_EQ(at(j2), start + QPoint(30, 30));
  escape();
  EXPECT_EQ(at(j2), start);
  EXPECT_TRUE(log->frames.isEmpty());

  entities->startMarkerMove(j2, QPointF(start));
  // Two moves before the commit show that intermediate positions are not recorded; the batch holds
  // the final place.
  move(start + QPoint(20, 10));
  move(start + QPoint(40, 20));
  EXPECT_TRUE(log->frames.isEmpty());
  click(Qt::RightButton, start + QPoint(40, 20));
  EXPECT_EQ(at(j2), start + QPoint(40, 20));

  click(Qt::LeftButton, at(j1));
  click(Qt::LeftButton, at(j3), Qt::ShiftModifier);
  // The system cursor is put on J1 because the group move is steered below by positions read back
  // from QCursor, which the events sent by move() do not change.
  QCursor::setPos(canvas->mapToGlobal(at(j1)));
  entities->startSelectedMarkerMove(j1, QPointF(at(j1)));
  move(at(j1) + QPoint(0, 0));
  const QPoint j3Start = at(j3);
  // Subtracting the canvas's global origin turns the cursor's global position into canvas
  // coordinates. The target is then 10 right and 40 down from wherever the cursor really is.
  move(QCursor::pos() - canvas->mapToGlobal(QPoint()) + QPoint(10, 40));
  click(Qt::RightButton, QCursor::pos() - canvas->mapToGlobal(QPoint()) + QPoint(10, 40));
  // J1 was the marker grabbed, yet J3 must shift by the same (10, 40), as the whole selection
  // moves together.
  EXPECT_EQ(at(j3), j3Start + QPoint(10, 40));

  entities->startPipeVertexMove(pipe12, 0);
  move(QPoint(320, 200));
  click(Qt::RightButton, QPoint(320, 200));
  EXPECT_EQ(screenOf(data.pipe(pipe12)->vertices[0].coordinate_wgs84).toPoint(), QPoint(320, 200));
  // One batch each for J2, for J1 and J3 together, and for the bend; the cancelled move left none.
  EXPECT_EQ(operations(), QStringList({"hydraulic.geometry.batch", "hydraulic.geometry.batch",
                                       "hydraulic.geometry.batch"}));
  expectUndoAndReplay();
}

TEST_F(CanvasWidgetTest, BendPointsAreAddedDeletedAndSplitFromTheMenus) {
  // A right click on a pipe segment adds a bend at once.
  click(Qt::RightButton, QPoint(500, 301));
  ASSERT_EQ(data.pipe(pipe23)->vertices.size(), 1);
  entities->deletePipeVertex(pipe23, 0);
  EXPECT_TRUE(data.pipe(pipe23)->vertices.isEmpty());
  // The conversion asks first; No changes nothing, Yes splits.
  entities->pipes().confirmVertexConversion(pipe12, 0);
  QMessageBox* box = canvas->findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  // Escape on the box counts as No, so the number of pipes stays at 2.
  QTest::keyClick(box, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(data.networkHydraulic().links_pipes.size(), 2);
  // This call converts without asking. Splitting pipe12 at its bend turns one pipe into two, 3 in
  // all.
  entities->convertPipeVertexToJunction(pipe12, 0);
  EXPECT_EQ(data.networkHydraulic().links_pipes.size(), 3);
  // The conversion takes two frames, the junction first, since the split needs it as an end. Undo
  // runs the other way and joins the pipe before the junction goes.
  EXPECT_EQ(operations(), QStringList({"hydraulic.setPipeVertices", "hydraulic.setPipeVertices",
                                       "hydraulic.junction.create", "hydraulic.pipe.split"}));
  expectUndoAndReplay();
}

TEST_F(CanvasWidgetTest, DeletionIsConfirmedAndNoKeepsEverything) {
  entities->showMarkerContextMenu(j3, canvas->mapToGlobal(at(j3)), QPointF(at(j3)));
  QMenu* menu = canvas->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QStringList entries;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      entries << action->text();
    }
  }
  // The exact list also secures the calls below, which take the last entry to be Delete.
  EXPECT_EQ(entries, QStringList({"Move", "Delete"}));
  menu->actions().last()->trigger();
  // Triggering an action from code does not close the menu as a click would, so it is closed by
  // hand.
  menu->close();
  ASSERT_TRUE(answer(QMessageBox::No));
  EXPECT_TRUE(entities->markerByUuid(j3));
  EXPECT_TRUE(log->frames.isEmpty());

  entities->showMarkerContextMenu(j3, canvas->mapToGlobal(at(j3)), QPointF(at(j3)));
  // The menu is looked up anew for the second round; the pointer from the first one is not reused.
  menu = canvas->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  menu->actions().last()->trigger();
  menu->close();
  ASSERT_TRUE(answer(QMessageBox::Yes));
  EXPECT_FALSE(entities->markerByUuid(j3));
  EXPECT_FALSE(entities->pipes().geometryByUuid(pipe23));
  // Deleting J3 takes pipe23 with it in a single frame, so undoing that one frame has to bring
  // back both.
  EXPECT_EQ(operations(), QStringList({"hydraulic.deleteJunction"}));
  expectUndoAndReplay();
}

TEST_F(CanvasWidgetTest, DemandPointIsAttachedSlidDetachedAndConverted) {
  entities->startDemandPointAttachmentSelection(demandPoint);
  move(at(j3));
  click(Qt::RightButton, at(j3));
  EXPECT_EQ(data.demandPoint(demandPoint)->attachment.junction_uuid, j3);
  entities->startDemandPointAttachmentSelection(demandPoint);
  move(QPoint(500, 302));
  click(Qt::RightButton, QPoint(500, 302));
  // The same gesture gives either kind of attachment, depending on what is under the pointer. Here
  // pipe23 is 2 pixels away and replaces the junction J3.
  EXPECT_EQ(data.demandPoint(demandPoint)->attachment.pipe_uuid, pipe23);
  entities->startDemandPointAttachmentMove(demandPoint);
  move(QPoint(550, 200));
  click(Qt::RightButton, QPoint(550, 200));
  // The pointer is 100 pixels off the pipe, so the nearest point counts: x = 550 between 400 and
  // 600 gives 150 / 200 = 0.75. The tolerance of 0.01 is 2 pixels.
  EXPECT_NEAR(data.demandPoint(demandPoint)->attachment.pipe_position, 0.75, 0.01);
  entities->convertDemandPointAttachmentToJunction(demandPoint);
  EXPECT_EQ(data.demandPoint(demandPoint)->attachment.type,
            model::HydraulicDemandPointAttachmentType::Junction);
  escape();
  EXPECT_EQ(operations().first(), "hydraulic.attachDemandPointToJunction");
  // Only the first and last operations are compared by name; the steps between them are covered by
  // the undo and replay.
  EXPECT_EQ(operations().last(), "hydraulic.attachDemandPointToJunction");
  expectUndoAndReplay();
}

TEST_F(CanvasWidgetTest, BadInputIsAnsweredAsDocumented) {
  EXPECT_FALSE(controller->tileSelectionRange(0).valid);
  EXPECT_FALSE(controller->tileSelectionRange(21).valid);
  canvas->setBackgroundOpacity(150);
  // Opacity is clamped to 0 to 100 and not refused: 150 becomes 100, and -5 becomes 0.
  EXPECT_EQ(canvas->backgroundOpacity(), 100);
  canvas->setBackgroundOpacity(-5);
  EXPECT_EQ(canvas->backgroundOpacity(), 0);
  QSignalSpy redraws(canvas, &MapCanvasWidget::signalRenderUpdateRequested);
  // The opacity is already 0 from the clamped call above, so setting it again must not ask for a
  // redraw.
  canvas->setBackgroundOpacity(0);
  EXPECT_EQ(redraws.size(), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double zoom = model.view2dContinuousZoom();
  // The angle is an ordinary 120 while both positions are NaN, so a zoom around the pointer could
  // carry NaN into the view's centre. Once there it would spread to every later calculation, hence
  // the checks that zoom and centre stay finite.
  QWheelEvent event(QPointF(nan, nan), QPointF(nan, nan), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &event);
  frames(5, nan);
  EXPECT_TRUE(std::isfinite(model.view2dContinuousZoom()));
  EXPECT_TRUE(std::isfinite(model.centerLon()));
  Q_UNUSED(zoom);
  // Without a controller every event is the navigation's and the cursor is unset.
  canvas->setEditorController(nullptr);
  EXPECT_FALSE(canvas->testAttribute(Qt::WA_SetCursor));
  // The same click on J2 selects it when a controller is set.
  click(Qt::LeftButton, at(j2));
  EXPECT_TRUE(canvas->visualState().selectedMarkerUuids.isEmpty());
}

}  // namespace
}  // namespace velto::map::canvas_test
