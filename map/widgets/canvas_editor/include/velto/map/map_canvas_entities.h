#pragma once

// The editable projection of the water network on the map editor canvas. It owns the canvas
// collections (markers, pipes, device links), the selection and the placement state, keeps them in
// step with HydraulicData, sends every edit to HydraulicData (moves as one geometry batch, the
// rest as named edits, with a compensating edit when the canvas cannot follow), and builds the
// editor overlay's visual state. Paints nothing.

#include <velto/app/hydraulic_data.h>
#include <velto/map/map_canvas_devicelinks.h>
#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_pipes.h>
#include <velto/map/map_canvas_placement.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_canvas_selection.h>
#include <velto/map/map_editor_visual_state.h>
#include <velto/map/map_entity_pixmap_renderer.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace velto::map {

class MapModel;

enum class RectangleSelectMode : int { Add = 0, Replace = 1 };

class MapCanvasEntities : public QObject {
  Q_OBJECT

public:
  using TerrainElevationResolver = std::function<std::optional<double>(const model::CoordinateWGS84&)>;

  // The canvas widget is the parent, the viewport of every conversion and the target of redraws.
  MapCanvasEntities(MapModel* model, app::HydraulicData* hydraulicData, QWidget* canvasWidget);
  ~MapCanvasEntities() override;

  // Network and projection.
  void loadNetwork(const model::NetworkHydraulic& network);
  void setProjection(std::unique_ptr<MapCanvasProjection> projection);
  const MapCanvasProjection* projection() const { return projection_.get(); }
  void setTerrainElevationResolver(TerrainElevationResolver resolver);
  void setWrapReferenceLongitude(double longitude);
  void recalculateWrapReferenceLongitude();
  double wrapReferenceLongitude() const { return wrapReferenceLongitude_; }
  int iconSizePercent() const { return markers_->iconSizePercent(); }
  void setIconSizePercent(int percent);
  void scaleMarkers();
  void updateMarkerScale();
  void updateCanvas();
  void repaintCanvas();
  void positionMarkers() { repaintCanvas(); }
  quint64 visualRevision() const { return visualRevision_; }
  std::optional<MapEntityMarker> markerByUuid(const QUuid& uuid) const;
  std::optional<model::CoordinateWGS84> demandPointAttachmentCoordinate(
      const model::HydraulicDemandPoint& demandPoint) const;
  bool synchronizeMarkerCoordinate(const QUuid& uuid);
  bool synchronizeSelectedGeometry();
  // The same, with the moved pipes' bends as the move handed them back.
  bool synchronizeSelectedGeometry(QHash<QUuid, QList<model::CoordinateWGS84>> pipeVertices);
  void applyExternalSelection(InfrastructureEntity kind, const QUuid& uuid);
  MapEditorVisualState visualState() const;

  const MapCanvasMarkers& markers() const { return *markers_; }
  const MapCanvasPipes& pipes() const { return *pipes_; }
  const MapCanvasDeviceLinks& deviceLinks() const { return *deviceLinks_; }
  const MapCanvasSelection& selection() const { return *selection_; }
  const MapCanvasPlacement& placement() const { return *placement_; }
  MapCanvasPipes& pipes() { return *pipes_; }

  // Placement and moves.
  bool positioningActive() const;
  bool creatingPreviewActive() const { return placement_->isCreating(); }
  bool isMoveActive() const { return placement_->isMoving(); }
  void startEntityPositioning(InfrastructureEntity kind);
  void stopEntityPositioning();
  bool cancelActiveMove();
  bool floatEntity(const QPointF& point);
  void updateConnectionTarget(const QPointF& point);
  bool anchorMarker(const QPointF& point);
  bool anchorPipe(const QPointF& point);
  bool anchorDeviceLink(const QPointF& point);
  QUuid createHydraulicPointEntity(InfrastructureEntity kind, const model::CoordinateWGS84& coordinate);
  QUuid createHydraulicDeviceLink(InfrastructureEntity kind, const DeviceLinkGeometry& geometry);
  void startMarkerMove(const QUuid& uuid, std::optional<QPointF> pointer = std::nullopt);
  void startSelectedMarkerMove(const QUuid& uuid, std::optional<QPointF> pointer = std::nullopt);
  bool anchorPipeVertexMove(const QPointF& point);
  void captureMarkerMoveSnapshot(const QUuid& uuid);
  void captureSelectedMoveSnapshot();
  void capturePipeMoveSnapshot(const QUuid& pipeUuid);
  void clearMoveSnapshot();
  void restoreMoveSnapshot();
  void prepareMoveVisualState();

  // Selection.
  bool selectEntityAt(const QPointF& point);
  void selectMarker(const QUuid& uuid);
  bool selectMarkerAt(const QPointF& point);
  bool selectDeviceLinkAt(const QPointF& point);
  bool selectPipeAt(const QPointF& point);
  bool isEntityAt(const QPointF& point) const;
  bool isMarkerAt(const QPointF& point) const;
  bool isDeviceLinkAt(const QPointF& point) const;
  bool isPipeAt(const QPointF& point) const;
  std::optional<QUuid> selectedDemandPointUuid() const;

  // Menus, deletion and pipe vertices.
  bool showMarkerContextMenuAt(const QPointF& point, const QPoint& globalPosition);
  void showMarkerContextMenu(const QUuid& uuid, const QPoint& globalPosition, const QPointF& point);
  bool showPipeContextMenuAt(const QPointF& point, const QPoint& globalPosition);
  void deleteMarker(const QUuid& uuid);
  bool deleteHydraulicNode(const InfrastructureEntityReference& reference);
  bool deleteHydraulicLink(const InfrastructureEntityReference& reference);
  QUuid convertPipeVertexToJunctionInternal(const QUuid& pipeUuid, int vertexIndex);

  // Demand-point attachment.
  void startDemandPointAttachmentSelection(const QUuid& uuid);
  void startDemandPointAttachmentMove(const QUuid& uuid);
  void cancelDemandPointAttachmentInteraction() { clearAttachmentState(); }
  bool handleDemandPointAttachmentRightClick(const QPointF& point, const QPoint& globalPosition);
  bool demandPointAttachmentHandleAt(const QPointF& point, QUuid* uuid = nullptr) const;
  std::optional<InfrastructureEntityReference> attachmentJunctionAt(const QPointF& point) const;
  void showDemandPointAttachmentContextMenu(const QUuid& uuid, const QPoint& globalPosition);
  void convertDemandPointAttachmentToJunction(const QUuid& uuid);
  bool attachmentSelectionActive() const { return attachmentSelectionActive_; }
  bool attachmentMoveActive() const { return attachmentMoveActive_; }

signals:
  void signalEntityMarkerSelected(bool status);
  void signalVisualStateChanged(quint64 revision);

public slots:
  void onNodeChanged(velto::app::InfrastructureEntity entity_type, QUuid uuid);
  void onDemandPointChanged(QUuid uuid);
  void onLinkChanged(velto::app::InfrastructureEntity entity_type, QUuid uuid);
  void onEntityLocateRequested(velto::app::InfrastructureEntity entity_type, QUuid uuid);
  void onMarkerSelectedDeleteRequested();
  void onRectangleSelect(QRect rect, velto::map::RectangleSelectMode mode);
  void selectPipe(const QUuid& uuid);
  void addPipeVertex(const QUuid& pipeUuid, int insertIndex, const velto::model::CoordinateWGS84& coordinate);
  void deletePipeVertex(const QUuid& pipeUuid, int vertexIndex);
  void startPipeVertexMove(const QUuid& pipeUuid, int vertexIndex);
  void convertPipeVertexToJunction(const QUuid& pipeUuid, int vertexIndex);

private:
  bool flatProjection() const;
  QSize canvasSize() const;
  std::optional<model::CoordinateWGS84> coordinateAt(const QPointF& point) const;
  std::optional<QPointF> screenAt(const model::CoordinateWGS84& coordinate) const;
  int creationWidth(InfrastructureEntity kind) const;
  bool interactionBlocked() const;
  std::optional<InfrastructureEntityReference> globeEntityAt(const QPointF& point) const;
  void clearAttachmentState();
  void resetInteraction();
  bool applyBatch(const app::HydraulicGeometryBatch& batch);
  bool addNodeEntry(const MapEntityMarker& marker, app::HydraulicGeometryBatch& batch) const;
  std::optional<model::CoordinateWGS84> linkMidpoint(const QUuid& from, const QUuid& to) const;
  bool floatAttachmentPreview(const QPointF& point);
  MapCanvasPipes::PipePositionHit demandAttachmentPipeHit(const QPointF& point) const;
  void confirm(const char* title, const char* text, std::function<void()> onYes);
  void replaceVertices(const QUuid& pipeUuid, const QList<model::CoordinateWGS84>& before);
  void fillMoveVisuals(MapEditorVisualState& state) const;
  void fillAttachments(MapEditorVisualState& state) const;

  MapModel* mapModel_;
  std::unique_ptr<MapCanvasProjection> projection_;
  TerrainElevationResolver terrainElevationResolver_;
  app::HydraulicData* hydraulicData_;
  QPointer<QWidget> canvasWidget_;
  MapEntityPixmapRenderer pixmapRenderer_;
  MapCanvasMarkers* markers_ = nullptr;
  MapCanvasDeviceLinks* deviceLinks_ = nullptr;
  MapCanvasPipes* pipes_ = nullptr;
  MapCanvasSelection* selection_ = nullptr;
  MapCanvasPlacement* placement_ = nullptr;
  QList<MapEntityMarker> moveSnapshotMarkers_;
  QHash<QUuid, QList<model::CoordinateWGS84>> moveSnapshotPipeVertices_;
  QList<QUuid> moveAffectedPipeUuids_;
  QList<QUuid> moveAffectedDeviceLinkUuids_;
  QList<QUuid> moveSelectedPipeUuids_;
  quint64 moveVisualRevision_ = 0;
  double wrapReferenceLongitude_ = 0.0;
  quint64 visualRevision_ = 0;
  int lastEntityWidth_ = -1;
  bool synchronizingGeometry_ = false;
  QUuid attachmentDemandPointUuid_;
  bool attachmentSelectionActive_ = false;
  bool attachmentMoveActive_ = false;
  bool attachmentPreviewValid_ = false;
  model::CoordinateWGS84 attachmentPreviewCoordinate_;
  // The attachment points of the network's demand points, in network order, kept between visual
  // states: a node drag recomputes only those on the moved node's pipes.
  struct AttachmentCache;
  const AttachmentCache& attachmentCoordinates() const;
  mutable std::unique_ptr<AttachmentCache> attachmentCache_;
};

}  // namespace velto::map
