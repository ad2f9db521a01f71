#pragma once

// The pipes of the editing canvas: each a polyline from its start node's marker through its bends
// to its end node's marker (node positions come from the markers passed in, never stored here).
// Vertex, segment and position hit tests in screen pixels, positions along a pipe as fractions of
// its geodesic length, the selection flags, and the canvas side of pipe editing: drawing a new
// pipe node to node, inserting, deleting, shifting and dragging bends, splitting at a bend, and
// the pipe's context menu and conversion question. The network itself is edited by the owner.

#include <velto/map/map_canvas_markers.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <limits>
#include <memory>
#include <optional>

namespace velto::map {

class MapCanvasDependentBands;
class MapCanvasLatitudeBands;

class MapCanvasPipes : public QObject {
  Q_OBJECT

public:
  static constexpr double kVertexHitRadiusPx = 9.0;
  static constexpr double kSegmentHitRadiusPx = 7.0;

  struct PipeCanvasItem {
    InfrastructureEntityReference pipe;
    InfrastructureEntityReference startNode;
    InfrastructureEntityReference endNode;
    QList<model::CoordinateWGS84> intermediateVertices;
    bool selected = false;
  };

  struct PipeGeometry {
    InfrastructureEntityReference startNode;
    InfrastructureEntityReference endNode;
    QList<model::CoordinateWGS84> intermediateVertices;
  };

  struct PipeVertexHit {
    QUuid pipeUuid;
    int vertexIndex = -1;
    bool isValid() const { return !pipeUuid.isNull() && vertexIndex >= 0; }
  };

  struct PipeSegmentHit {
    QUuid pipeUuid;
    int segmentIndex = -1;
    QPointF screenPoint;
    bool isValid() const { return !pipeUuid.isNull() && segmentIndex >= 0; }
  };

  struct PipePositionHit {
    QUuid pipeUuid;
    int segmentIndex = -1;
    double position = 0.0;
    QPointF screenPoint;
    model::CoordinateWGS84 coordinate;
    bool isValid() const;
  };

  // The canvas widget's size is the viewport of every conversion; it parents the menu and dialog.
  MapCanvasPipes(MapModel* model, QWidget* canvasWidget, QObject* parent = nullptr);
  ~MapCanvasPipes() override;

  void setProjection(MapCanvasProjection* projection) { projection_ = projection; }
  void setWrapReferenceLongitude(double longitude);
  QPointF screenFromWgs84(const model::CoordinateWGS84& coordinate) const;

  bool addPipe(const InfrastructureEntityReference& pipe, const InfrastructureEntityReference& startNode,
               const InfrastructureEntityReference& endNode, const QList<model::CoordinateWGS84>& vertices);
  bool removePipe(const QUuid& uuid);
  void removeConnectedToUuid(const QUuid& nodeUuid);
  bool setIntermediateVertices(const QUuid& uuid, const QList<model::CoordinateWGS84>& vertices);
  void clear();

  const QList<PipeCanvasItem>& pipes() const { return pipes_; }
  // Grows with every change of the list or of a pipe's vertices; lets others cache pipe geometry.
  quint64 revision() const { return revision_; }
  const PipeCanvasItem* pipeByUuid(const QUuid& uuid) const;
  PipeCanvasItem* pipeByUuid(const QUuid& uuid);
  int pipeIndexByUuid(const QUuid& uuid) const;
  std::optional<PipeGeometry> geometryByUuid(const QUuid& uuid) const;
  QList<model::CoordinateWGS84> intermediateVertices(const QUuid& uuid) const;
  std::optional<model::CoordinateWGS84> pipeVertexCoordinate(const QUuid& uuid, int index) const;
  static QList<model::CoordinateWGS84> pipeCoordinates(const PipeCanvasItem& item,
                                                       const MapCanvasMarkers& markers);
  QList<QUuid> selectedPipeUuids() const;
  bool hasSelection() const;
  QList<QUuid> connectedPipeUuids(const QSet<QUuid>& nodeUuids) const;

  std::optional<InfrastructureEntityReference> selectPipe(const QUuid& uuid);
  std::optional<InfrastructureEntityReference> togglePipe(const QUuid& uuid);
  void clearSelection();
  void selectPipesWithSelectedEndpoints(const QList<QUuid>& nodeUuids);

  PipeVertexHit pipeVertexAt(const QPointF& point) const;
  PipeSegmentHit pipeSegmentAt(const QPointF& point, const MapCanvasMarkers& markers) const;
  std::optional<InfrastructureEntityReference> pipeAt(const QPointF& point,
                                                      const MapCanvasMarkers& markers) const;
  PipePositionHit pipePositionAt(const QPointF& point, const MapCanvasMarkers& markers) const;
  PipePositionHit nearestPositionOnPipe(const QUuid& uuid, const QPointF& point,
                                        const MapCanvasMarkers& markers) const;
  std::optional<model::CoordinateWGS84> coordinateAtPosition(const QUuid& uuid, double position,
                                                             const MapCanvasMarkers& markers) const;

  // Drawing a new pipe.
  void startPipe(const QUuid& nodeUuid);
  bool hasStartNode() const { return !startNodeUuid_.isNull(); }
  QUuid startNodeUuid() const { return startNodeUuid_; }
  void appendIntermediateVertex(const model::CoordinateWGS84& coordinate);
  const QList<model::CoordinateWGS84>& intermediateVertices() const { return drawingVertices_; }
  bool completePipe(const InfrastructureEntityReference& pipe, const InfrastructureEntityReference& startNode,
                    const InfrastructureEntityReference& endNode);
  void clearPlacement();

  // Bends of stored pipes.
  bool addPipeVertex(const QUuid& uuid, int index, const model::CoordinateWGS84& coordinate);
  bool deletePipeVertex(const QUuid& uuid, int index);
  // With moved, each pipe's bends after the shift are also handed back by UUID (none for a pipe
  // the canvas does not have), so that a commit of the move needs no second look-up per pipe.
  void moveIntermediateVertices(const QList<QUuid>& uuids, double deltaLongitude, double deltaLatitude,
                                QHash<QUuid, QList<model::CoordinateWGS84>>* moved = nullptr);
  bool splitPipeAtVertex(const QUuid& uuid, int vertexIndex, const InfrastructureEntityReference& junction,
                         const InfrastructureEntityReference& newPipe);

  // Dragging one bend.
  bool startPipeVertexMove(const QUuid& uuid, int index);
  bool isPipeVertexMoveActive() const { return activeVertexMove_.has_value(); }
  std::optional<QUuid> activePipeVertexMoveUuid() const { return activeVertexMove_; }
  int activePipeVertexMoveIndex() const { return activeVertexIndex_; }
  bool updatePipeVertexMove(const QPointF& point);
  bool finishPipeVertexMove(const QPointF& point);
  void cancelPipeVertexMove();

  // A bend under the point opens its menu; a segment gets a new bend at once.
  bool showContextMenuAt(const QPointF& canvasPoint, const QPoint& globalPosition,
                         const MapCanvasMarkers& markers);
  void confirmVertexConversion(const QUuid& uuid, int vertexIndex);
  void updateCanvas() { emit signalCanvasUpdateRequested(); }

signals:
  void signalCanvasUpdateRequested();
  void pipeSelectionRequested(QUuid pipe_uuid);
  void pipeVertexAddRequested(QUuid pipe_uuid, int insert_index, velto::model::CoordinateWGS84 coordinate);
  void pipeVertexDeleteRequested(QUuid pipe_uuid, int vertex_index);
  void pipeVertexMoveRequested(QUuid pipe_uuid, int vertex_index);
  void pipeVertexConversionRequested(QUuid pipe_uuid, int vertex_index);

private:
  PipePositionHit nearestPositionOnPipeInternal(const PipeCanvasItem& item, const QPointF& point,
                                                const MapCanvasMarkers& markers,
                                                double maximumDistance) const;
  bool moveActiveVertex(const QPointF& point, bool finishing);
  void cancelVertexMoveOn(const QUuid& uuid);
  void rebuildIndex();
  void changed() { ++revision_; }
  std::optional<QList<int>> candidates(const QPointF& point, const MapCanvasMarkers& markers) const;
  std::optional<QList<int>> vertexCandidates(const QPointF& point) const;

  MapModel* model_;
  MapCanvasProjection* projection_ = nullptr;
  QPointer<QWidget> canvasWidget_;
  double wrapReferenceLongitude_ = 0.0;
  QList<PipeCanvasItem> pipes_;
  QHash<QUuid, int> uuidIndex_;
  QUuid startNodeUuid_;
  QList<model::CoordinateWGS84> drawingVertices_;
  std::optional<QUuid> activeVertexMove_;
  int activeVertexIndex_ = -1;
  // Latitude bands of the pipes over their nodes' markers, rebuilt when either changed.
  quint64 revision_ = 0;
  mutable std::unique_ptr<MapCanvasDependentBands> bands_;
  // Latitude bands of the bends alone, rebuilt when the pipes changed.
  mutable std::unique_ptr<MapCanvasLatitudeBands> vertexBands_;
  mutable quint64 vertexBandsRevision_ = 0;
};

}  // namespace velto::map
