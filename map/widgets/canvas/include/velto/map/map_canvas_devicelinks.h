/*
 * Keeps the two-node devices of the canvas in an ordered list, with a UUID index for look-ups and
 * a revision counter that tells the latitude bands when to refresh. Only the device's own centre
 * is stored as a coordinate; a leg's outer end is looked up in the markers at each query, so a
 * moved node needs no update here. Placement is a small state machine around the start node: the
 * first accepted anchor() call sets it, the second creates the link and clears it. Repaints are
 * requested through one signal.
 */
#pragma once

// The pumps and valves of the editing canvas: one icon at a centre point with two straight legs to
// its nodes, whose positions come from the node markers passed in. Hit tests of icons (topmost
// last) and legs (nearest, ties to the later item), centre moves, removal with a node, and the
// two-click placement of a new pump or valve.

#include <velto/map/map_canvas_markers.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

namespace velto::map {

class MapCanvasDependentBands;

struct DeviceLinkGeometry {
  InfrastructureEntityReference from;
  InfrastructureEntityReference to;
  model::CoordinateWGS84 center;
};

// Rejected leaves the placement as it was: a start node already chosen stays chosen, and the next
// click can try another end node.
enum class DeviceLinkAnchorResult : int { Rejected = 0, StartNodeSet = 1, LinkCreated = 2 };

class MapCanvasDeviceLinks : public QObject {
  Q_OBJECT

public:
  static constexpr double kLegHitRadiusPx = 7.0;

  struct DeviceLinkCanvasItem {
    InfrastructureEntityReference reference;
    DeviceLinkGeometry geometry;
    QString pixmapPath;
  };

  MapCanvasDeviceLinks(MapModel* model, QWidget* canvasWidget, MapEntityPixmapRenderer* renderer,
                       QObject* parent = nullptr);
  ~MapCanvasDeviceLinks() override;

  void setProjection(MapCanvasProjection* projection) { projection_ = projection; }
  void setWrapReferenceLongitude(double longitude);
  void scaleMarkers(int width);
  int entityWidth() const { return entityWidth_; }
  void clear();
  // Emits nothing, unlike clear(); a caller that needs a repaint asks for it with updateCanvas().
  void clearPlacement() { startNodeUuid_ = QUuid(); }
  bool hasStartNode() const { return !startNodeUuid_.isNull(); }
  QUuid startNodeUuid() const { return startNodeUuid_; }
  void updateCanvas() { emit signalCanvasUpdateRequested(); }

  bool addDeviceLink(const InfrastructureEntityReference& reference, const DeviceLinkGeometry& geometry,
                     const QString& pixmapPath, int width);
  DeviceLinkAnchorResult anchor(const InfrastructureEntityReference& reference, const QUuid& nodeUuid,
                                const MapCanvasMarkers& markers, const QString& pixmapPath, int width);
  std::optional<DeviceLinkGeometry> completionGeometry(const QUuid& endNodeUuid,
                                                       const MapCanvasMarkers& markers) const;
  bool setCenterCoordinate(const QUuid& uuid, const model::CoordinateWGS84& coordinate);
  // The one centre change that does not request a repaint itself, so a run of moves can be
  // followed by a single updateCanvas().
  bool moveCenterByDelta(const QUuid& uuid, double deltaLongitude, double deltaLatitude);
  bool updateMove(const QUuid& uuid, const QPointF& screenPoint);
  void removeConnectedToUuid(const QUuid& uuid);
  QList<QUuid> connectedLinkUuids(const QSet<QUuid>& nodeUuids) const;
  const QList<DeviceLinkCanvasItem>& items() const { return items_; }
  QList<MapEntityMarker> markers() const;
  std::optional<MapEntityMarker> markerByUuid(const QUuid& uuid) const;
  std::optional<DeviceLinkGeometry> geometryByUuid(const QUuid& uuid) const;

  QPointF screenFromWgs84(const model::CoordinateWGS84& coordinate) const;
  QPointF markerCenterPosition(const MapEntityMarker& marker) const;
  QRectF markerRect(const MapEntityMarker& marker) const;
  std::optional<InfrastructureEntityReference> markerAt(const QPointF& point) const;
  std::optional<InfrastructureEntityReference> linkAt(const QPointF& point,
                                                      const MapCanvasMarkers& markers) const;
  std::optional<MapEntityMarker> pointMarkerByUuid(const QUuid& uuid, const MapCanvasMarkers& markers) const;

signals:
  void signalCanvasUpdateRequested();

private:
  void rebuildIndex();
  std::optional<QList<int>> candidates(const QPointF& point, const MapCanvasMarkers& markers) const;

  MapModel* model_;
  MapCanvasProjection* projection_ = nullptr;
  QPointer<QWidget> canvasWidget_;
  MapEntityPixmapRenderer* renderer_;
  double wrapReferenceLongitude_ = 0.0;
  // One width shared by all device icons, in drawing as well as in hit tests; adding a link
  // replaces it for the existing ones too.
  int entityWidth_ = 10;
  QList<DeviceLinkCanvasItem> items_;
  // Maps a device's UUID to its position in items_. Removing an item shifts the positions behind
  // it, so the index must then be rebuilt.
  QHash<QUuid, int> uuidIndex_;
  QUuid startNodeUuid_;
  // Latitude bands over the legs for the flat map's leg hit test.
  quint64 revision_ = 0;
  // The type is only declared in this header, which is why the destructor is defined in the source
  // file, where the type is complete.
  std::unique_ptr<MapCanvasDependentBands> bands_;
};

}  // namespace velto::map
