/*
 * Keeps the selected markers of the map canvas and applies group operations such as rectangle
 * selection and moving to them. Marker uuids are held twice, as a list that preserves the order of
 * selection and as a set for quick lookup; clear, addMarker and removeMarker change both together
 * so that they stay equal. Pipe selection is kept by the pipes object and only reached from here,
 * so a combined operation changes the markers first and then informs the pipes. Null collaborators
 * are tolerated.
 */
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_selection.h>

#include <QRectF>

namespace velto::map {

namespace {

// Integer rectangles include their right and bottom pixel row.
QRectF inclusiveRect(const QRect& rect) {
  // QRect::right() is the last pixel inside, so pixels 10 to 19 become a width of 10 and a right
  // edge of 20. Without the added 1.0, a fractional position such as 19.5 on the last pixel would
  // fall outside.
  return QRectF(rect.left(), rect.top(), rect.right() - rect.left() + 1.0, rect.bottom() - rect.top() + 1.0);
}

bool insideInclusive(const QRectF& rect, const QPointF& point) {
  return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top() &&
         point.y() <= rect.bottom();
}

}  // namespace

MapCanvasSelection::MapCanvasSelection(MapModel* model, QWidget* canvasWidget, MapCanvasMarkers* markers,
                                       MapCanvasDeviceLinks* deviceLinks, MapCanvasPipes* pipes,
                                       QObject* parent)
    : QObject(parent),
      mapModel_(model),
      canvasWidget_(canvasWidget),
      markers_(markers),
      deviceLinks_(deviceLinks),
      pipes_(pipes) {
  Q_UNUSED(mapModel_);
}

bool MapCanvasSelection::isMarkerSelected(const QUuid& uuid) const {
  return !uuid.isNull() && selectedMarkerSet_.contains(uuid);
}

bool MapCanvasSelection::hasSelection() const {
  return !selectedMarkerUuids_.isEmpty() || (pipes_ != nullptr && pipes_->hasSelection());
}

void MapCanvasSelection::clear() {
  selectedMarkerUuids_.clear();
  selectedMarkerSet_.clear();
  if (pipes_ != nullptr) {
    pipes_->clearSelection();
  }
}

// Null uuids and repeats are dropped, so the list has no duplicates and its order is that of first
// selection.
void MapCanvasSelection::addMarker(const MapEntityMarker& marker) {
  const QUuid& uuid = marker.reference.uuid;
  if (!uuid.isNull() && !selectedMarkerSet_.contains(uuid)) {
    selectedMarkerUuids_.append(uuid);
    selectedMarkerSet_.insert(uuid);
  }
}

void MapCanvasSelection::replaceWithMarker(const MapEntityMarker& marker) {
  clear();
  addMarker(marker);
}

void MapCanvasSelection::toggleMarker(const MapEntityMarker& marker) {
  const QUuid& uuid = marker.reference.uuid;
  if (uuid.isNull()) {
    return;
  }
  if (selectedMarkerSet_.contains(uuid)) {
    removeMarker(uuid);
  } else {
    addMarker(marker);
  }
}

void MapCanvasSelection::removeMarker(const QUuid& uuid) {
  selectedMarkerUuids_.removeAll(uuid);
  selectedMarkerSet_.remove(uuid);
}

// The old selection is cleared before the null check, so without a pipes object the call still
// ends with nothing selected. togglePipe, by contrast, leaves the markers alone.
std::optional<InfrastructureEntityReference> MapCanvasSelection::replaceWithPipe(const QUuid& uuid) {
  clear();
  if (pipes_ == nullptr) {
    return std::nullopt;
  }
  return pipes_->selectPipe(uuid);
}

std::optional<InfrastructureEntityReference> MapCanvasSelection::togglePipe(const QUuid& uuid) {
  if (pipes_ == nullptr) {
    return std::nullopt;
  }
  return pipes_->togglePipe(uuid);
}

QList<MapEntityMarker> MapCanvasSelection::selectedMarkers() const {
  QList<MapEntityMarker> result;
  for (const QUuid& uuid : selectedMarkerUuids_) {
    // Point markers are asked first and device links serve as the fallback. A uuid that neither
    // knows is left out of the result but stays selected, so the result can be shorter than the
    // selection.
    std::optional<MapEntityMarker> marker = markers_ != nullptr ? markers_->markerByUuid(uuid) : std::nullopt;
    if (!marker && deviceLinks_ != nullptr) {
      marker = deviceLinks_->markerByUuid(uuid);
    }
    if (marker) {
      result.append(*marker);
    }
  }
  return result;
}

void MapCanvasSelection::addPointMarkersInRectangle(const QRect& rect,
                                                    const QList<MapEntityMarker>& markers) {
  if (markers_ == nullptr) {
    return;
  }
  const QRectF area = inclusiveRect(rect);
  for (const MapEntityMarker& marker : markers) {
    if (insideInclusive(area, markers_->markerAnchorPosition(marker))) {
      addMarker(marker);
    }
  }
}

void MapCanvasSelection::addDeviceMarkersInRectangle(const QRect& rect,
                                                     const QList<MapEntityMarker>& markers) {
  if (deviceLinks_ == nullptr) {
    return;
  }
  const QRectF area = inclusiveRect(rect);
  for (const MapEntityMarker& marker : markers) {
    // Devices are tested by their center, whereas point markers are tested by their anchor.
    if (insideInclusive(area, deviceLinks_->markerCenterPosition(marker))) {
      addMarker(marker);
    }
  }
}

void MapCanvasSelection::selectInRectangle(const QRect& rect, const QList<MapEntityMarker>& pointMarkers,
                                           const QList<MapEntityMarker>& deviceMarkers, bool replace) {
  if (replace) {
    clear();
  }
  addPointMarkersInRectangle(rect, pointMarkers);
  addDeviceMarkersInRectangle(rect, deviceMarkers);
  // Must come after both marker passes, because the pipes are chosen from the complete uuid list.
  // With replace false, that list also holds markers selected earlier.
  if (pipes_ != nullptr) {
    pipes_->selectPipesWithSelectedEndpoints(selectedMarkerUuids_);
  }
}

void MapCanvasSelection::moveSelected(const model::CoordinateWGS84& from, const model::CoordinateWGS84& to,
                                      const QList<QUuid>& pipeUuids,
                                      QHash<QUuid, QList<model::CoordinateWGS84>>* movedPipeVertices) {
  // All three collaborators are needed before anything moves, so markers cannot be shifted without
  // the pipe vertices between them.
  if (markers_ == nullptr || deviceLinks_ == nullptr || pipes_ == nullptr) {
    return;
  }
  // Going from 179 to -179 degrees gives a raw difference of -358; normalizing turns it into the 2
  // degrees actually crossed at the antimeridian.
  const double deltaLongitude = GeoWebMercator::normalizeLongitude(to.longitude_deg - from.longitude_deg);
  const double deltaLatitude = to.latitude_deg - from.latitude_deg;
  for (const QUuid& uuid : selectedMarkerUuids_) {
    // A false result means the uuid was not moved as a point marker, and it is then tried as a
    // device.
    if (!markers_->moveByDelta(uuid, deltaLongitude, deltaLatitude)) {
      deviceLinks_->moveCenterByDelta(uuid, deltaLongitude, deltaLatitude);
    }
  }
  pipes_->moveIntermediateVertices(pipeUuids, deltaLongitude, deltaLatitude, movedPipeVertices);
}

}  // namespace velto::map
