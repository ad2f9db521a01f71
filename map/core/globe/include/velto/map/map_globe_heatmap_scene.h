#pragma once

// The CPU side of the globe's heat map: markers bucketed in Web Mercator cells at every level up
// to a maximum, and per tile the stamps (soft discs) that touch it, in the tile's 256 × 256
// raster. A layout revision tells when cached per-tile layouts are still usable (colours and
// visibility changes keep them). GUI thread only.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QtGlobal>

#include <vector>

namespace velto::map {

struct MapGlobeHeatmapMarker {
  qint32 nodeId = 0;
  double longitude = 0.0;
  double latitude = 0.0;
  bool active = false;
  QColor color;

  // Exact, with two NaN coordinates taken as equal: an overlay holding a marker without a position
  // would otherwise count as changed (and rebuild its buckets) every time it is set again.
  static bool sameCoordinate(double a, double b) { return a == b || (a != a && b != b); }
  bool operator==(const MapGlobeHeatmapMarker& other) const {
    return nodeId == other.nodeId && sameCoordinate(longitude, other.longitude) &&
           sameCoordinate(latitude, other.latitude) && active == other.active && color == other.color;
  }
};

struct MapGlobeHeatmapStamp {
  double x = 0.0;  // pixels in the tile's raster
  double y = 0.0;
  double radiusPx = 0.0;
  qint32 markerIndex = 0;
  qint32 markerKey = 0;
  QColor color;
};

struct MapGlobeHeatmapTile {
  qint32 zoom = 0;
  qint32 x = 0;
  qint32 y = 0;
  bool skip = false;
};

struct MapGlobeHeatmapTileLayoutCache {
  QList<MapGlobeHeatmapStamp> stamps;
  quint64 layoutRevision = 0;
  qint32 zoom = -1;
  qint32 x = 0;
  qint32 y = 0;
};

struct MapGlobeHeatmapRasterStats {
  quint32 candidateCount = 0;
  quint32 bucketProbes = 0;
  quint32 activeStampCount = 0;
  bool layoutCacheHit = false;
};

class MapGlobeHeatmapScene {
public:
  struct MarkerProjection {
    double tileX = 0.0;  // Web Mercator at zoom 0: the world is 0..1
    double tileY = 0.0;
    bool valid = false;
  };

  // Levels beyond 30 are not kept.
  explicit MapGlobeHeatmapScene(int maxBucketLevel = 20);

  bool setOverlay(const QList<MapGlobeHeatmapMarker>& markers, double radiusM, double solidFraction);
  QList<MapGlobeHeatmapStamp> stampsForTile(const MapGlobeHeatmapTile& tile,
                                            MapGlobeHeatmapTileLayoutCache* cache,
                                            MapGlobeHeatmapRasterStats* stats) const;
  // Markers that may touch the tile widened by a margin in tiles of its zoom, by row, column and
  // index; falls back to every valid marker when the query would span too many cells.
  QList<qint32> markerCandidates(const MapGlobeHeatmapTile& tile, double marginTiles, quint32* probes) const;
  QList<qint32> allValidMarkerIndices() const;
  QList<MapGlobeHeatmapStamp> activeStampsFromLayout(const QList<MapGlobeHeatmapStamp>& layout, bool* valid,
                                                     MapGlobeHeatmapRasterStats* stats) const;
  QImage renderStamps(const QList<MapGlobeHeatmapStamp>& stamps) const;

  bool isEmpty() const { return markers_.isEmpty(); }
  qsizetype markerCount() const { return markers_.size(); }
  int activeMarkerCount() const { return activeMarkerCount_; }
  double radiusM() const { return radiusM_; }
  double solidFraction() const { return solidFraction_; }
  quint64 revision() const { return revision_; }
  quint64 layoutRevision() const { return layoutRevision_; }
  int bucketLevelCount() const { return bucketLevelCount_; }
  const QList<MapGlobeHeatmapMarker>& markers() const { return markers_; }
  const QList<MarkerProjection>& projections() const { return projections_; }

private:
  void rebuildMarkerBuckets();

  int maxBucketLevel_ = 0;
  QList<MapGlobeHeatmapMarker> markers_;
  QList<MarkerProjection> projections_;
  // Every level's cells at once: the valid markers sorted by the Z-order code of their cell at
  // the deepest level, so each cell of every level is one contiguous range.
  std::vector<std::pair<quint64, qint32>> cells_;
  int bucketLevelCount_ = 0;
  double radiusM_ = 0.0;
  double solidFraction_ = 0.0;
  quint64 revision_ = 1;
  quint64 layoutRevision_ = 1;
  int activeMarkerCount_ = 0;
};

}  // namespace velto::map
