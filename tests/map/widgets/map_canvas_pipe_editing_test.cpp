#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_pipes.h>
#include <velto/map/map_model.h>

#include "map_canvas_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace velto::map {
namespace {

using namespace canvas_test;

struct EditingFixture {
  MapModel model;
  std::unique_ptr<QWidget> widget = canvasWidget();
  LinearProjection projection;
  MapCanvasMarkers markers{&model, widget.get(), nullptr};
  MapCanvasPipes pipes{&model, widget.get()};
  InfrastructureEntityReference a = ref(InfrastructureEntity::Junction);
  InfrastructureEntityReference b = ref(InfrastructureEntity::Tank);
  InfrastructureEntityReference pipe = ref(InfrastructureEntity::Pipe);

  EditingFixture() {
    markers.setProjection(&projection);
    pipes.setProjection(&projection);
    markers.addMarker(a, at(100, 300), QString(), 20);
    markers.addMarker(b, at(700, 300), QString(), 20);
  }
  // A stored pipe a -> b with bends at x = 200, 300, 400 on y = 300.
  void addBentPipe() { ASSERT_TRUE(pipes.addPipe(pipe, a, b, {at(200, 300), at(300, 300), at(400, 300)})); }
  QList<double> vertexXs(const QUuid& uuid) const {
    QList<double> xs;
    for (const model::CoordinateWGS84& vertex : pipes.intermediateVertices(uuid)) {
      xs.append(std::round(vertex.longitude_deg * kPxPerDeg + kWidth * 0.5));
    }
    return xs;
  }
};

TEST(CanvasPipeEditing, DrawingANewPipe) {
  EditingFixture f;
  QSignalSpy updates(&f.pipes, &MapCanvasPipes::signalCanvasUpdateRequested);
  f.pipes.appendIntermediateVertex(at(50, 50));  // allowed without a start node, dropped by startPipe
  f.pipes.startPipe(f.a.uuid);
  EXPECT_TRUE(f.pipes.hasStartNode());
  EXPECT_TRUE(f.pipes.intermediateVertices().isEmpty());
  f.pipes.appendIntermediateVertex(at(300, 200));
  f.pipes.appendIntermediateVertex(at(500, 200));
  EXPECT_EQ(updates.count(), 4);

  // Refusals keep the drawing state so that the owner can retry.
  EXPECT_FALSE(f.pipes.completePipe(f.pipe, f.b, f.a));  // the start is not the drawn one
  EXPECT_FALSE(f.pipes.completePipe(f.pipe, f.a, f.a));  // equal ends
  EXPECT_FALSE(f.pipes.completePipe(ref(InfrastructureEntity::Valve), f.a, f.b));
  EXPECT_EQ(f.pipes.intermediateVertices().size(), 2);
  EXPECT_EQ(f.pipes.startNodeUuid(), f.a.uuid);
  EXPECT_TRUE(f.pipes.pipes().isEmpty());

  ASSERT_TRUE(f.pipes.completePipe(f.pipe, f.a, f.b));
  EXPECT_FALSE(f.pipes.hasStartNode());
  EXPECT_TRUE(f.pipes.intermediateVertices().isEmpty());
  EXPECT_EQ(f.vertexXs(f.pipe.uuid), QList<double>({300, 500}));
  EXPECT_FALSE(f.pipes.completePipe(ref(InfrastructureEntity::Pipe), f.a, f.b));  // nothing drawn now

  f.pipes.startPipe(f.b.uuid);
  f.pipes.appendIntermediateVertex(at(1, 1));
  f.pipes.clearPlacement();
  EXPECT_FALSE(f.pipes.hasStartNode());
  EXPECT_TRUE(f.pipes.intermediateVertices().isEmpty());
}

TEST(CanvasPipeEditing, VertexInsertDeleteAndShift) {
  EditingFixture f;
  f.addBentPipe();
  const QUuid unknown = QUuid::createUuid();
  struct Case {
    const char* name;
    bool insert;
    QUuid pipe;
    int index;
    bool done;
    QList<double> xs;
  };
  const Case cases[] = {
      {"insert at the count appends", true, f.pipe.uuid, 3, true, {200, 300, 400, 650}},
      {"insert at count + 1", true, f.pipe.uuid, 5, false, {200, 300, 400, 650}},
      {"insert at -1", true, f.pipe.uuid, -1, false, {200, 300, 400, 650}},
      {"insert at 0", true, f.pipe.uuid, 0, true, {650, 200, 300, 400, 650}},
      {"insert into an unknown pipe", true, unknown, 0, false, {650, 200, 300, 400, 650}},
      {"delete the first", false, f.pipe.uuid, 0, true, {200, 300, 400, 650}},
      {"delete at the count", false, f.pipe.uuid, 4, false, {200, 300, 400, 650}},
      {"delete the last", false, f.pipe.uuid, 3, true, {200, 300, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.insert ? f.pipes.addPipeVertex(c.pipe, c.index, at(650, 300))
                       : f.pipes.deletePipeVertex(c.pipe, c.index),
              c.done);
    EXPECT_EQ(f.vertexXs(f.pipe.uuid), c.xs);
  }

  ASSERT_TRUE(
      f.pipes.setIntermediateVertices(f.pipe.uuid, {{179.5, 85.0, 3.0}, {-10.0, -85.0, std::nullopt}}));
  QSignalSpy updates(&f.pipes, &MapCanvasPipes::signalCanvasUpdateRequested);
  f.pipes.moveIntermediateVertices({unknown, f.pipe.uuid}, 1.0, 1.0);
  const QList<model::CoordinateWGS84> moved = f.pipes.intermediateVertices(f.pipe.uuid);
  EXPECT_DOUBLE_EQ(moved[0].longitude_deg, -179.5);
  EXPECT_DOUBLE_EQ(moved[0].latitude_deg, 85.05112878);
  EXPECT_EQ(moved[0].altitude_m, 3.0);
  EXPECT_DOUBLE_EQ(moved[1].longitude_deg, -9.0);
  EXPECT_DOUBLE_EQ(moved[1].latitude_deg, -84.0);
  EXPECT_EQ(updates.count(), 0);  // the selection move redraws once for everything
}

TEST(CanvasPipeEditing, SplitAtAVertex) {
  struct Case {
    int index;
    bool split;
    QList<double> first;
    QList<double> second;
  };
  const Case cases[] = {
      {1, true, {200}, {400}}, {0, true, {}, {300, 400}}, {2, true, {200, 300}, {}},
      {3, false, {}, {}},      {-1, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EditingFixture f;
    f.addBentPipe();
    const InfrastructureEntityReference other = ref(InfrastructureEntity::Pipe);
    ASSERT_TRUE(f.pipes.addPipe(other, f.b, f.a, {}));
    const InfrastructureEntityReference junction = ref(InfrastructureEntity::Junction);
    const InfrastructureEntityReference second = ref(InfrastructureEntity::Pipe);
    f.pipes.selectPipe(f.pipe.uuid);
    ASSERT_TRUE(f.pipes.startPipeVertexMove(f.pipe.uuid, 0));
    ASSERT_EQ(f.pipes.splitPipeAtVertex(f.pipe.uuid, c.index, junction, second), c.split);
    if (!c.split) {
      EXPECT_EQ(f.pipes.pipes().size(), 2);
      EXPECT_EQ(f.vertexXs(f.pipe.uuid), QList<double>({200, 300, 400}));
      EXPECT_TRUE(f.pipes.isPipeVertexMoveActive());
      continue;
    }
    ASSERT_EQ(f.pipes.pipes().size(), 3);
    EXPECT_EQ(f.pipes.pipeIndexByUuid(f.pipe.uuid), 0);
    EXPECT_EQ(f.pipes.pipeIndexByUuid(second.uuid), 1);  // right after the pipe it came from
    EXPECT_EQ(f.pipes.pipeIndexByUuid(other.uuid), 2);
    const MapCanvasPipes::PipeCanvasItem& head = f.pipes.pipes()[0];
    const MapCanvasPipes::PipeCanvasItem& tail = f.pipes.pipes()[1];
    EXPECT_EQ(head.startNode, f.a);
    EXPECT_EQ(head.endNode, junction);
    EXPECT_EQ(tail.pipe, second);
    EXPECT_EQ(tail.startNode, junction);
    EXPECT_EQ(tail.endNode, f.b);
    EXPECT_FALSE(head.selected);
    EXPECT_FALSE(tail.selected);
    EXPECT_EQ(f.vertexXs(f.pipe.uuid), c.first);
    EXPECT_EQ(f.vertexXs(second.uuid), c.second);
    EXPECT_FALSE(f.pipes.isPipeVertexMoveActive());  // the dragged pipe was split
  }
  EditingFixture f;
  f.addBentPipe();
  const InfrastructureEntityReference junction = ref(InfrastructureEntity::Junction);
  EXPECT_FALSE(f.pipes.splitPipeAtVertex(f.pipe.uuid, 1, {InfrastructureEntity::Junction, QUuid()}, f.pipe));
  EXPECT_FALSE(f.pipes.splitPipeAtVertex(f.pipe.uuid, 1, junction, ref(InfrastructureEntity::Pump)));
  EXPECT_FALSE(f.pipes.splitPipeAtVertex(QUuid::createUuid(), 1, junction, ref(InfrastructureEntity::Pipe)));
}

TEST(CanvasPipeEditing, DraggingAVertex) {
  EditingFixture f;
  f.addBentPipe();
  EXPECT_FALSE(f.pipes.startPipeVertexMove(f.pipe.uuid, 3));
  EXPECT_FALSE(f.pipes.startPipeVertexMove(QUuid::createUuid(), 0));
  EXPECT_FALSE(f.pipes.updatePipeVertexMove(QPointF(10, 10)));
  ASSERT_TRUE(f.pipes.startPipeVertexMove(f.pipe.uuid, 1));
  EXPECT_EQ(f.pipes.activePipeVertexMoveUuid(), f.pipe.uuid);
  EXPECT_EQ(f.pipes.activePipeVertexMoveIndex(), 1);

  QSignalSpy updates(&f.pipes, &MapCanvasPipes::signalCanvasUpdateRequested);
  EXPECT_TRUE(f.pipes.updatePipeVertexMove(QPointF(310, 250)));
  EXPECT_EQ(f.vertexXs(f.pipe.uuid), QList<double>({200, 310, 400}));
  // A point the projection cannot convert leaves the vertex; the update keeps the move.
  const double nan = std::nan("");
  EXPECT_FALSE(f.pipes.updatePipeVertexMove(QPointF(nan, nan)));
  EXPECT_TRUE(f.pipes.isPipeVertexMoveActive());
  EXPECT_EQ(updates.count(), 1);
  EXPECT_TRUE(f.pipes.finishPipeVertexMove(QPointF(320, 260)));
  EXPECT_FALSE(f.pipes.isPipeVertexMoveActive());
  EXPECT_EQ(f.pipes.activePipeVertexMoveIndex(), -1);
  EXPECT_EQ(f.vertexXs(f.pipe.uuid), QList<double>({200, 320, 400}));

  // The finishing variant ends the move even when it cannot place the vertex.
  ASSERT_TRUE(f.pipes.startPipeVertexMove(f.pipe.uuid, 2));
  EXPECT_FALSE(f.pipes.finishPipeVertexMove(QPointF(nan, nan)));
  EXPECT_FALSE(f.pipes.isPipeVertexMoveActive());

  // A vertex deleted under the drag ends it at the next update; so does the pipe's removal.
  ASSERT_TRUE(f.pipes.startPipeVertexMove(f.pipe.uuid, 2));
  ASSERT_TRUE(f.pipes.deletePipeVertex(f.pipe.uuid, 2));
  EXPECT_FALSE(f.pipes.updatePipeVertexMove(QPointF(10, 10)));
  EXPECT_FALSE(f.pipes.isPipeVertexMoveActive());
  ASSERT_TRUE(f.pipes.startPipeVertexMove(f.pipe.uuid, 0));
  f.pipes.removeConnectedToUuid(f.b.uuid);
  EXPECT_FALSE(f.pipes.isPipeVertexMoveActive());
}

TEST(CanvasPipeEditing, ContextMenuOnAVertexOrASegment) {
  EditingFixture f;
  f.addBentPipe();
  QSignalSpy selections(&f.pipes, &MapCanvasPipes::pipeSelectionRequested);
  QSignalSpy moves(&f.pipes, &MapCanvasPipes::pipeVertexMoveRequested);
  QSignalSpy deletions(&f.pipes, &MapCanvasPipes::pipeVertexDeleteRequested);
  QList<std::pair<int, model::CoordinateWGS84>> additions;
  QObject::connect(&f.pipes, &MapCanvasPipes::pipeVertexAddRequested,
                   [&additions](QUuid, int index, model::CoordinateWGS84 c) {
                     additions.append({index, c});
                   });

  // Right on a bend, which is on a segment too: the menu.
  ASSERT_TRUE(f.pipes.showContextMenuAt(QPointF(302, 303), QPoint(10, 10), f.markers));
  EXPECT_EQ(selections.count(), 1);
  EXPECT_TRUE(additions.isEmpty());
  QPointer<QMenu> menu = f.widget->findChild<QMenu*>();
  ASSERT_TRUE(menu);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Move vertex"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("Delete vertex"));
  EXPECT_EQ(actions[2]->text(), QStringLiteral("Convert to junction"));
  actions[0]->trigger();
  actions[1]->trigger();
  ASSERT_EQ(moves.count(), 1);
  EXPECT_EQ(moves[0][1].toInt(), 1);
  ASSERT_EQ(deletions.count(), 1);
  EXPECT_EQ(deletions[0][0].toUuid(), f.pipe.uuid);
  menu->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(menu);

  // Between bends: a bend at the nearest point of the clicked segment, no menu.
  ASSERT_TRUE(f.pipes.showContextMenuAt(QPointF(250, 305), QPoint(10, 10), f.markers));
  EXPECT_EQ(selections.count(), 2);
  ASSERT_EQ(additions.size(), 1);
  EXPECT_EQ(additions[0].first, 1);
  EXPECT_DOUBLE_EQ(additions[0].second.longitude_deg, at(250, 300).longitude_deg);
  EXPECT_DOUBLE_EQ(additions[0].second.latitude_deg, at(250, 300).latitude_deg);
  EXPECT_EQ(f.widget->findChild<QMenu*>(), nullptr);

  // Off the pipe: nothing handled.
  EXPECT_FALSE(f.pipes.showContextMenuAt(QPointF(250, 320), QPoint(10, 10), f.markers));
  EXPECT_EQ(selections.count(), 2);
}

TEST(CanvasPipeEditing, ConversionQuestion) {
  struct Case {
    const char* answer;
    bool converts;
  };
  const Case cases[] = {{"Convert", true}, {"Cancel", false}, {"Escape", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EditingFixture f;
    f.addBentPipe();
    QSignalSpy conversions(&f.pipes, &MapCanvasPipes::pipeVertexConversionRequested);
    f.pipes.confirmVertexConversion(f.pipe.uuid, 2);
    QPointer<QMessageBox> box = f.widget->findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Convert pipe vertex"));
    EXPECT_EQ(box->text(), QStringLiteral("Do you really want to convert this pipe vertex to a junction?"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(conversions.count(), 0);  // it does not wait for the answer
    if (QStringLiteral("Escape") == QLatin1String(c.answer)) {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QLatin1String(c.answer)) {
          button->click();
        }
      }
    }
    ASSERT_EQ(conversions.count(), c.converts ? 1 : 0);
    if (c.converts) {
      EXPECT_EQ(conversions[0][0].toUuid(), f.pipe.uuid);
      EXPECT_EQ(conversions[0][1].toInt(), 2);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
  }
}

}  // namespace
}  // namespace velto::map
