#pragma once

// What the editing canvas has selected: the point entities (nodes, demand points, pumps and
// valves) as an ordered list of UUIDs; the pipes keep their own selected flags. Rectangle
// selection and the shift of everything selected during a selection move. Edits nothing.

#include <velto/map/map_canvas_devicelinks.h>
#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_pipes.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace velto::map {

class MapCanvasSelection : public QObject {
  Q_OBJECT

public:
  MapCanvasSelection(MapModel* model, QWidget* canvasWidget, MapCanvasMarkers* markers,
                     MapCanvasDeviceLinks* deviceLinks, MapCanvasPipes* pipes, QObject* parent = nullptr);

  const QList<QUuid>& selectedMarkerUuids() const { return selectedMarkerUuids_; }
  int selectedMarkerCount() const { return static_cast<int>(selectedMarkerUuids_.size()); }
  bool isMarkerSelected(const QUuid& uuid) const;
  bool hasSelection() const;
  void clear();
  void addMarker(const MapEntityMarker& marker);
  void replaceWithMarker(const MapEntityMarker& marker);
  void toggleMarker(const MapEntityMarker& marker);
  void removeMarker(const QUuid& uuid);
  std::optional<InfrastructureEntityReference> replaceWithPipe(const QUuid& uuid);
  std::optional<InfrastructureEntityReference> togglePipe(const QUuid& uuid);
  QList<MapEntityMarker> selectedMarkers() const;
  void addPointMarkersInRectangle(const QRect& rect, const QList<MapEntityMarker>& markers);
  void addDeviceMarkersInRectangle(const QRect& rect, const QList<MapEntityMarker>& markers);
  void selectInRectangle(const QRect& rect, const QList<MapEntityMarker>& pointMarkers,
                         const QList<MapEntityMarker>& deviceMarkers, bool replace);
  // With movedPipeVertices, the pipes' bends after the move are handed back by UUID.
  void moveSelected(const model::CoordinateWGS84& from, const model::CoordinateWGS84& to,
                    const QList<QUuid>& pipeUuids,
                    QHash<QUuid, QList<model::CoordinateWGS84>>* movedPipeVertices = nullptr);

private:
  MapModel* mapModel_;
  QPointer<QWidget> canvasWidget_;
  MapCanvasMarkers* markers_;
  MapCanvasDeviceLinks* deviceLinks_;
  MapCanvasPipes* pipes_;
  QList<QUuid> selectedMarkerUuids_;
  // The same UUIDs for membership tests, so that a large rectangle selection stays linear.
  QSet<QUuid> selectedMarkerSet_;
};

}  // namespace velto::map
