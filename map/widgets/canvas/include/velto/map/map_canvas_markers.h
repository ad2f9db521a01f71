#pragma once

// The point entities of the editing canvas (junctions, reservoirs, tanks and demand points), each
// an icon marker at a WGS84 coordinate: kept in insertion order with a UUID index, projected for
// the canvas widget's current size, hit-tested (the last marker is topmost) and searched for the
// nearest node a new link can connect to. Paints nothing and emits nothing.

#include <velto/map/map_editor_visual_state.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace velto::map {

class MapCanvasLatitudeBands;
class MapCanvasProjection;
class MapEntityPixmapRenderer;
class MapModel;

struct MapEntityMarker {
  InfrastructureEntityReference reference;
  model::CoordinateWGS84 coordinate;
  QString pixmapPath;
};

class MapCanvasMarkers : public QObject {
  Q_OBJECT

public:
  static constexpr double kDotHitRadiusPx = 15.0;
  static constexpr double kConnectionTargetRadiusPx = 18.0;
  static constexpr int kMinIconSizePercent = 50;
  static constexpr int kMaxIconSizePercent = 600;

  // The canvas widget's current size is the viewport of every conversion.
  MapCanvasMarkers(MapModel* model, QWidget* canvasWidget, MapEntityPixmapRenderer* renderer,
                   QObject* parent = nullptr);
  ~MapCanvasMarkers() override;

  void setProjection(MapCanvasProjection* projection) { projection_ = projection; }
  void setWrapReferenceLongitude(double longitude);
  double wrapReferenceLongitude() const { return wrapReferenceLongitude_; }
  void setIconSizePercent(int percent);
  int iconSizePercent() const { return iconSizePercent_; }
  // The width the current zoom and icon size call for; scaleMarkers applies it.
  int entityWidth() const;
  int appliedEntityWidth() const { return entityWidth_; }
  void scaleMarkers(int width) { entityWidth_ = width; }
  QString pixmapPathForEntity(InfrastructureEntity kind) const;

  MapEntityMarker addMarker(const InfrastructureEntityReference& reference,
                            const model::CoordinateWGS84& coordinate, const QString& pixmapPath, int width);
  bool removeMarker(const QUuid& uuid);
  bool setCoordinate(const QUuid& uuid, const model::CoordinateWGS84& coordinate);
  bool moveByDelta(const QUuid& uuid, double deltaLongitude, double deltaLatitude);
  void clear();
  const QList<MapEntityMarker>& markers() const { return markers_; }
  // Grows with every change of the list or of a coordinate; lets others cache node positions.
  quint64 revision() const { return revision_; }
  // The list positions of the markers whose coordinates changed after that revision, when the
  // list itself has not changed since and the record reaches back that far.
  std::optional<QList<int>> movedSince(quint64 revision) const;
  const MapEntityMarker* findMarker(const QUuid& uuid) const;
  std::optional<MapEntityMarker> markerByUuid(const QUuid& uuid) const;

  QPointF screenFromWgs84(const model::CoordinateWGS84& coordinate) const;
  QPointF markerAnchorPosition(const MapEntityMarker& marker) const;
  QRectF markerRect(const MapEntityMarker& marker) const;
  static bool dotHit(const QPointF& point, const QPointF& anchor);
  std::optional<InfrastructureEntityReference> markerAt(const QPointF& point) const;
  bool isMarkerAt(const QPointF& point) const { return markerAt(point).has_value(); }
  std::optional<InfrastructureEntityReference> nearestConnectionTarget(const QPointF& point,
                                                                       const QUuid& excludedUuid,
                                                                       double maximumDistancePx) const;

private:
  void rebuildIndex();
  void changed(bool positionsShift);
  void moveInBands(int index);
  std::optional<QList<int>> candidates(const QPointF& point, double halfSize) const;

  MapModel* model_;
  MapCanvasProjection* projection_ = nullptr;
  QPointer<QWidget> canvasWidget_;
  MapEntityPixmapRenderer* renderer_;
  double wrapReferenceLongitude_ = 0.0;
  int iconSizePercent_ = 100;
  int entityWidth_ = 10;
  QList<MapEntityMarker> markers_;
  QHash<QUuid, int> uuidIndex_;
  quint64 revision_ = 0;
  // Coordinate changes after moveLogFloor_, as (revision, position); bounded, a longer run of
  // changes (a large selection move) leaves the others to rebuild what they keep.
  static constexpr int kMoveLogLimit = 4096;
  QList<std::pair<quint64, int>> moveLog_;
  quint64 moveLogFloor_ = 0;
  // Built at the first flat-map query after the list shifted; coordinate changes move entries.
  mutable std::unique_ptr<MapCanvasLatitudeBands> bands_;
};

// The longitude around which a network's markers are unwrapped for the screen: the circular mean
// of their longitudes, so that a network astride the antimeridian stays on one world copy. The
// first marker's longitude when the mean is undefined (opposite longitudes), the fallback when
// there are no markers; always normalised.
double markersWrapReferenceLongitude(const QList<MapEntityMarker>& markers, double fallbackLongitude);

}  // namespace velto::map
