// The canvas side of pipe editing: drawing, bends, splits, the context menu and the conversion
// question. The owner edits the network and then brings this object into line.

#include <velto/app/live_ui_text.h>
#include <velto/map/map_canvas_pipes.h>
#include <velto/map/map_canvas_projection.h>

#include "map_canvas_geometry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace velto::map {

namespace cg = canvas_geometry;

namespace {

QString pipesText(const char* source) {
  return QCoreApplication::translate("MapCanvasPipes", source);
}

}  // namespace

void MapCanvasPipes::startPipe(const QUuid& nodeUuid) {
  startNodeUuid_ = nodeUuid;
  drawingVertices_.clear();
  emit signalCanvasUpdateRequested();
}

void MapCanvasPipes::appendIntermediateVertex(const model::CoordinateWGS84& coordinate) {
  drawingVertices_.append(coordinate);
  emit signalCanvasUpdateRequested();
}

bool MapCanvasPipes::completePipe(const InfrastructureEntityReference& pipe,
                                  const InfrastructureEntityReference& startNode,
                                  const InfrastructureEntityReference& endNode) {
  if (startNodeUuid_.isNull() || startNodeUuid_ != startNode.uuid ||
      !addPipe(pipe, startNode, endNode, drawingVertices_)) {
    return false;
  }
  clearPlacement();
  return true;
}

void MapCanvasPipes::clearPlacement() {
  startNodeUuid_ = QUuid();
  drawingVertices_.clear();
}

bool MapCanvasPipes::addPipeVertex(const QUuid& uuid, int index, const model::CoordinateWGS84& coordinate) {
  PipeCanvasItem* item = pipeByUuid(uuid);
  if (item == nullptr || index < 0 || index > item->intermediateVertices.size()) {
    return false;
  }
  item->intermediateVertices.insert(index, coordinate);
  changed();
  emit signalCanvasUpdateRequested();
  return true;
}

bool MapCanvasPipes::deletePipeVertex(const QUuid& uuid, int index) {
  PipeCanvasItem* item = pipeByUuid(uuid);
  if (item == nullptr || index < 0 || index >= item->intermediateVertices.size()) {
    return false;
  }
  item->intermediateVertices.removeAt(index);
  changed();
  emit signalCanvasUpdateRequested();
  return true;
}

void MapCanvasPipes::moveIntermediateVertices(const QList<QUuid>& uuids, double deltaLongitude,
                                              double deltaLatitude,
                                              QHash<QUuid, QList<model::CoordinateWGS84>>* moved) {
  for (const QUuid& uuid : uuids) {
    PipeCanvasItem* item = pipeByUuid(uuid);
    if (item == nullptr) {
      if (moved != nullptr) {
        moved->insert(uuid, {});
      }
      continue;
    }
    for (model::CoordinateWGS84& vertex : item->intermediateVertices) {
      vertex = cg::shifted(vertex, deltaLongitude, deltaLatitude);
    }
    if (moved != nullptr) {
      moved->insert(uuid, item->intermediateVertices);
    }
  }
  changed();
}

bool MapCanvasPipes::splitPipeAtVertex(const QUuid& uuid, int vertexIndex,
                                       const InfrastructureEntityReference& junction,
                                       const InfrastructureEntityReference& newPipe) {
  const int index = pipeIndexByUuid(uuid);
  if (index < 0 || junction.uuid.isNull() || newPipe.kind != InfrastructureEntity::Pipe ||
      newPipe.uuid.isNull() || vertexIndex < 0 || vertexIndex >= pipes_[index].intermediateVertices.size()) {
    return false;
  }
  PipeCanvasItem& first = pipes_[index];
  const QList<model::CoordinateWGS84> vertices = first.intermediateVertices;
  // The bend itself is dropped: the junction stands there.
  PipeCanvasItem second{newPipe, junction, first.endNode, vertices.mid(vertexIndex + 1), false};
  first.endNode = junction;
  first.intermediateVertices = vertices.mid(0, vertexIndex);
  first.selected = false;
  pipes_.insert(index + 1, second);
  changed();
  rebuildIndex();
  cancelVertexMoveOn(uuid);
  emit signalCanvasUpdateRequested();
  return true;
}

bool MapCanvasPipes::startPipeVertexMove(const QUuid& uuid, int index) {
  if (!pipeVertexCoordinate(uuid, index)) {
    return false;
  }
  activeVertexMove_ = uuid;
  activeVertexIndex_ = index;
  return true;
}

bool MapCanvasPipes::updatePipeVertexMove(const QPointF& point) {
  return moveActiveVertex(point, false);
}

bool MapCanvasPipes::finishPipeVertexMove(const QPointF& point) {
  return moveActiveVertex(point, true);
}

void MapCanvasPipes::cancelPipeVertexMove() {
  activeVertexMove_.reset();
  activeVertexIndex_ = -1;
}

bool MapCanvasPipes::moveActiveVertex(const QPointF& point, bool finishing) {
  if (!activeVertexMove_) {
    return false;
  }
  PipeCanvasItem* item = pipeByUuid(*activeVertexMove_);
  if (item == nullptr || activeVertexIndex_ >= item->intermediateVertices.size()) {
    cancelPipeVertexMove();
    return false;
  }
  const auto coordinate = cg::coordinateAt(projection_, canvasWidget_.data(), point);
  if (coordinate) {
    item->intermediateVertices[activeVertexIndex_] = *coordinate;
    changed();
    emit signalCanvasUpdateRequested();
  }
  if (finishing) {
    cancelPipeVertexMove();
  }
  return coordinate.has_value();
}

bool MapCanvasPipes::showContextMenuAt(const QPointF& canvasPoint, const QPoint& globalPosition,
                                       const MapCanvasMarkers& markers) {
  const PipeVertexHit vertex = pipeVertexAt(canvasPoint);
  if (vertex.isValid()) {
    const QUuid pipe = vertex.pipeUuid;
    const int index = vertex.vertexIndex;
    emit pipeSelectionRequested(pipe);
    auto* menu = new QMenu(canvasWidget_.data());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* move = menu->addAction(QString());
    QAction* remove = menu->addAction(QString());
    QAction* convert = menu->addAction(QString());
    velto::app::LiveUiText::bind(menu, [move, remove, convert] {
      move->setText(pipesText(QT_TRANSLATE_NOOP("MapCanvasPipes", "Move vertex")));
      remove->setText(pipesText(QT_TRANSLATE_NOOP("MapCanvasPipes", "Delete vertex")));
      convert->setText(pipesText(QT_TRANSLATE_NOOP("MapCanvasPipes", "Convert to junction")));
    });
    connect(move, &QAction::triggered, this,
            [this, pipe, index] { emit pipeVertexMoveRequested(pipe, index); });
    connect(remove, &QAction::triggered, this,
            [this, pipe, index] { emit pipeVertexDeleteRequested(pipe, index); });
    connect(convert, &QAction::triggered, this,
            [this, pipe, index] { confirmVertexConversion(pipe, index); });
    menu->popup(globalPosition);
    return true;
  }
  const PipeSegmentHit segment = pipeSegmentAt(canvasPoint, markers);
  if (!segment.isValid()) {
    return false;
  }
  // The new bend goes where the pipe passes nearest the click, not at the click itself.
  const auto coordinate = cg::coordinateAt(projection_, canvasWidget_.data(), segment.screenPoint);
  if (!coordinate) {
    return false;
  }
  emit pipeSelectionRequested(segment.pipeUuid);
  emit pipeVertexAddRequested(segment.pipeUuid, segment.segmentIndex, *coordinate);
  return true;
}

void MapCanvasPipes::confirmVertexConversion(const QUuid& uuid, int vertexIndex) {
  auto* box = new QMessageBox(canvasWidget_.data());
  box->setIcon(QMessageBox::Question);
  QPushButton* convert = box->addButton(QString(), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(QString(), QMessageBox::RejectRole);
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  velto::app::LiveUiText::bind(box, [box, convert, cancel] {
    box->setWindowTitle(pipesText(QT_TRANSLATE_NOOP("MapCanvasPipes", "Convert pipe vertex")));
    box->setText(pipesText(QT_TRANSLATE_NOOP(
        "MapCanvasPipes", "Do you really want to convert this pipe vertex to a junction?")));
    convert->setText(pipesText(QT_TRANSLATE_NOOP("MapCanvasPipes", "Convert")));
    cancel->setText(pipesText(QT_TRANSLATE_NOOP("MapCanvasPipes", "Cancel")));
  });
  connect(box, &QMessageBox::finished, this, [this, box, convert, uuid, vertexIndex] {
    if (box->clickedButton() == convert) {
      emit pipeVertexConversionRequested(uuid, vertexIndex);
    }
    box->deleteLater();
  });
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

}  // namespace velto::map
