/*
 * Keeps heatmap markers in a spatial index and turns them into stamps and a 256 by 256 image per
 * map tile. setOverlay stores markers, radius and solid fraction and advances two revisions, one
 * for any change and one for changes that move or resize stamps. stampsForTile uses the second to
 * reuse a layout cached by the caller; otherwise it gathers candidates from the index, filters
 * them exactly and stores the result. renderStamps paints the stamps it is given with the current
 * solid fraction. Until setOverlay has supplied markers and a radius, stampsForTile returns an
 * empty list.
 */
#include <velto/map/map_globe_heatmap_scene.h>

#include <velto/map/geo_web_mercator.h>

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace {

// Revisions skip 0 when they wrap.
void globeHeatmapBump(quint64& revision) {
  ++revision;
  if (revision == 0) {
    revision = 1;
  }
}

bool globeHeatmapFuzzyEqual(double a, double b) {
  // Relative test, so zero equals only zero. setOverlay adds 1.0 to both sides to get a usable
  // tolerance near zero.
  return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Interleaves the bits of column (even) and row (odd).
quint64 globeHeatmapSpread(quint64 v) {
  // Spreads 32 bits over the even positions: 3 (binary 11) becomes 5 (binary 101).
  v &= 0xffffffffull;
  v = (v | (v << 16)) & 0x0000ffff0000ffffull;
  v = (v | (v << 8)) & 0x00ff00ff00ff00ffull;
  v = (v | (v << 4)) & 0x0f0f0f0f0f0f0f0full;
  v = (v | (v << 2)) & 0x3333333333333333ull;
  v = (v | (v << 1)) & 0x5555555555555555ull;
  return v;
}

// Dropping the two lowest bits gives the parent cell: column 3, row 1 is code 7, and 7 >> 2 = 1 is
// column 1, row 0. Bucket lookup at coarser levels rests on this.
quint64 globeHeatmapCellCode(qint64 column, qint64 row) {
  return globeHeatmapSpread(quint64(column)) | (globeHeatmapSpread(quint64(row)) << 1);
}

qint64 globeHeatmapWrap(qint64 value, qint64 n) {
  // The remainder keeps the sign of the dividend, so with n = 8 column -1 gives -1 and is moved to
  // 7.
  const qint64 r = value % n;
  return r < 0 ? r + n : r;
}

}  // namespace

MapGlobeHeatmapScene::MapGlobeHeatmapScene(int maxBucketLevel)
    : maxBucketLevel_(std::max(maxBucketLevel, 0)) {}

// Returns false when nothing changed beyond rounding. Colour, activity and solid fraction advance
// only revision_, so cached layouts survive them; node ids, coordinates, the marker count and the
// radius also advance layoutRevision_.
bool MapGlobeHeatmapScene::setOverlay(const QList<MapGlobeHeatmapMarker>& markers, double radiusM,
                                      double solidFraction) {
  const double r = radiusM > 0.0 ? radiusM : 0.0;
  const double s = std::isnan(solidFraction) ? 0.0 : std::clamp(solidFraction, 0.0, 0.9);
  const bool sameMarkers = markers == markers_;
  bool geometryChanged = markers.size() != markers_.size();
  for (qsizetype i = 0; !geometryChanged && i < markers.size(); ++i) {
    const MapGlobeHeatmapMarker& a = markers.at(i);
    const MapGlobeHeatmapMarker& b = markers_.at(i);
    geometryChanged = a.nodeId != b.nodeId ||
                      !MapGlobeHeatmapMarker::sameCoordinate(a.longitude, b.longitude) ||
                      !MapGlobeHeatmapMarker::sameCoordinate(a.latitude, b.latitude);
  }
  const bool sameRadius = globeHeatmapFuzzyEqual(1.0 + radiusM_, 1.0 + r);
  const bool sameSolid = globeHeatmapFuzzyEqual(1.0 + solidFraction_, 1.0 + s);
  if (sameMarkers && sameRadius && sameSolid) {
    return false;
  }
  if (sameMarkers) {
    if (!sameRadius) {
      globeHeatmapBump(layoutRevision_);
    }
    globeHeatmapBump(revision_);
  } else {
    markers_ = markers;
    activeMarkerCount_ =
        int(std::count_if(markers_.cbegin(), markers_.cend(), [](const auto& m) { return m.active; }));
    if (geometryChanged) {
      rebuildMarkerBuckets();
      globeHeatmapBump(layoutRevision_);
    } else if (!sameRadius) {
      globeHeatmapBump(layoutRevision_);
    }
    globeHeatmapBump(revision_);
  }
  radiusM_ = r;
  solidFraction_ = s;
  return true;
}

void MapGlobeHeatmapScene::rebuildMarkerBuckets() {
  // Stays parallel to markers_: a marker that cannot be projected keeps its entry, not marked
  // valid, so an index means the same marker in both lists.
  projections_ = QList<MarkerProjection>(markers_.size());
  cells_.clear();
  cells_.reserve(std::size_t(markers_.size()));
  bucketLevelCount_ = maxBucketLevel_ + 1;
  const qint64 n = qint64(1) << maxBucketLevel_;
  for (qsizetype i = 0; i < markers_.size(); ++i) {
    const MapGlobeHeatmapMarker& m = markers_.at(i);
    // The poles have no Web Mercator row: a marker there is never stamped.
    if (!std::isfinite(m.longitude) || !std::isfinite(m.latitude) || std::abs(m.latitude) >= 90.0) {
      continue;
    }
    const double x = GeoWebMercator::lonToTileX(GeoWebMercator::normalizeLongitude(m.longitude), 0);
    const double y = GeoWebMercator::latToTileY(m.latitude, 0);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      continue;
    }
    projections_[i] = {x, y, true};
    // Scaling by powers of two is exact, so a level's cell is the deepest cell shifted down.
    const qint64 column = globeHeatmapWrap(qint64(std::floor(x * double(n))), n);
    const qint64 row = std::clamp<qint64>(qint64(std::floor(y * double(n))), 0, n - 1);
    cells_.emplace_back(globeHeatmapCellCode(column, row), qint32(i));
  }
  // Sorted by code, the markers of a cell at any level form one contiguous run, which
  // markerCandidates finds by binary search.
  std::sort(cells_.begin(), cells_.end());
}

QList<qint32> MapGlobeHeatmapScene::allValidMarkerIndices() const {
  QList<qint32> out;
  out.reserve(projections_.size());
  for (qsizetype i = 0; i < projections_.size(); ++i) {
    if (projections_.at(i).valid) {
      out.append(qint32(i));
    }
  }
  return out;
}

// Returns a superset, without duplicates, of the markers within margin tiles of the tile;
// stampsForTile does the exact test. It falls back to all valid markers where the window is too
// wide or the numbers leave their range.
QList<qint32> MapGlobeHeatmapScene::markerCandidates(const MapGlobeHeatmapTile& tile, double margin,
                                                     quint32* probes) const {
  quint32 localProbes = 0;
  quint32& count = probes ? *probes : localProbes;
  count = 0;
  if (projections_.isEmpty() || bucketLevelCount_ == 0 || !std::isfinite(margin) || margin < 0.0) {
    return {};
  }
  int n = std::max(0, std::min(maxBucketLevel_, int(tile.zoom)));
  double d = std::ldexp(1.0, n - tile.zoom);
  double e = (2.0 * margin + 1.0) * d;
  if (!std::isfinite(d) || !std::isfinite(e) || d <= 0.0) {
    return allValidMarkerIndices();
  }
  if (n > 0) {
    // Coarsens the grid until the window is at most four cells wide: with zoom 10, margin 5 and n
    // starting at 10, e goes 11, 5.5, 2.75 and level 8 is searched.
    while (e > 4.0) {
      --n;
      e /= 2.0;
      d /= 2.0;
      if (n == 0) {
        return allValidMarkerIndices();
      }
    }
  }
  const double f = std::ldexp(1.0, n);
  if (e >= f) {
    return allValidMarkerIndices();
  }
  if (cells_.empty()) {
    return {};
  }
  // Two bits per level: from level 3 to a deepest level 5 the shift is 4, so one cell covers 16
  // codes.
  const int shift = 2 * (maxBucketLevel_ - n);
  const double c0 = std::floor((tile.x - margin) * d);
  const double c1 = std::floor((tile.x + 1 + margin) * d);
  double r0 = std::floor((tile.y - margin) * d);
  double r1 = std::floor((tile.y + 1 + margin) * d);
  if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(r0) || !std::isfinite(r1)) {
    return allValidMarkerIndices();
  }
  if (r1 < 0.0 || r0 >= f) {
    return {};
  }
  // Rows end at the map's edges, while columns may run past them and are wrapped in the loop.
  r0 = std::max(r0, 0.0);
  r1 = std::min(r1, f - 1.0);
  if (r1 < r0) {
    return {};
  }
  const double span = c1 - c0 + 1.0;
  if (span <= 0.0) {
    return {};
  }
  // Wrapping a window wider than the grid would visit a column twice and return its markers twice.
  if (span >= f) {
    return allValidMarkerIndices();
  }
  QList<qint32> out;
  const qint64 cells = qint64(f);
  for (qint64 row = qint64(r0); row <= qint64(r1); ++row) {
    for (qint64 column = qint64(c0); column <= qint64(c1); ++column) {
      ++count;
      const quint64 first = globeHeatmapCellCode(globeHeatmapWrap(column, cells), row) << shift;
      const quint64 last = first + (quint64(1) << shift);
      // Index -1 sorts before every real index, so the search lands on the cell's first marker.
      auto it = std::lower_bound(cells_.cbegin(), cells_.cend(), std::make_pair(first, qint32(-1)));
      const qsizetype before = out.size();
      for (; it != cells_.cend() && it->first < last; ++it) {
        out.append(it->second);
      }
      std::sort(out.begin() + before, out.end());  // a cell's markers by index
    }
  }
  return out;
}

// The layout holds inactive markers too and its colours may be old, so activity and colour are
// read from markers_ here. One stamp whose index and node id no longer match rejects the whole
// layout.
QList<MapGlobeHeatmapStamp> MapGlobeHeatmapScene::activeStampsFromLayout(
    const QList<MapGlobeHeatmapStamp>& layout, bool* valid, MapGlobeHeatmapRasterStats* stats) const {
  if (valid) {
    *valid = true;
  }
  QList<MapGlobeHeatmapStamp> out;
  out.reserve(layout.size());
  for (const MapGlobeHeatmapStamp& stamp : layout) {
    if (stamp.markerIndex < 0 || stamp.markerIndex >= markers_.size() ||
        markers_.at(stamp.markerIndex).nodeId != stamp.markerKey) {
      if (valid) {
        *valid = false;
      }
      return {};
    }
    const MapGlobeHeatmapMarker& m = markers_.at(stamp.markerIndex);
    if (m.active) {
      MapGlobeHeatmapStamp s = stamp;
      s.color = m.color;
      out.append(s);
    }
  }
  if (stats) {
    stats->activeStampCount = quint32(out.size());
  }
  return out;
}

QList<MapGlobeHeatmapStamp> MapGlobeHeatmapScene::stampsForTile(const MapGlobeHeatmapTile& tile,
                                                                MapGlobeHeatmapTileLayoutCache* cache,
                                                                MapGlobeHeatmapRasterStats* stats) const {
  if (stats) {
    *stats = {};
  }
  if (cache && cache->layoutRevision == layoutRevision_ && cache->zoom == tile.zoom && cache->x == tile.x &&
      cache->y == tile.y) {
    bool valid = false;
    QList<MapGlobeHeatmapStamp> hit = activeStampsFromLayout(cache->stamps, &valid, stats);
    if (valid) {
      if (stats) {
        stats->layoutCacheHit = true;
      }
      return hit;
    }
  }
  // Empty results are cached as well, so the next call for the tile can return early.
  const auto primeEmpty = [&] {
    if (cache) {
      cache->stamps.clear();
      cache->layoutRevision = layoutRevision_;
      cache->zoom = tile.zoom;
      cache->x = tile.x;
      cache->y = tile.y;
    }
    return QList<MapGlobeHeatmapStamp>();
  };
  if (markers_.isEmpty() || radiusM_ <= 0.0 || tile.skip) {
    return primeEmpty();
  }
  const double lat0 = GeoWebMercator::tileYToLat(tile.y, tile.zoom);
  const double lat1 = GeoWebMercator::tileYToLat(tile.y + 1, tile.zoom);
  // One scale, taken at the tile's middle latitude, serves the whole tile, so all its stamps share
  // a radius.
  const double mpp = GeoWebMercator::metersPerPixel((lat0 + lat1) / 2.0, tile.zoom);
  const double radiusPx = radiusM_ / mpp;
  if (!std::isfinite(mpp) || !std::isfinite(radiusPx) || mpp <= 0.0 || radiusPx <= 0.0) {
    return primeEmpty();
  }
  // In tile units: a 128 px radius reaches 0.5 tiles beyond the edge.
  const double margin = radiusPx / 256.0;
  quint32 probes = 0;
  const QList<qint32> candidates = markerCandidates(tile, margin, &probes);
  if (stats) {
    stats->candidateCount = quint32(candidates.size());
    stats->bucketProbes = probes;
  }
  const double scale = std::ldexp(1.0, tile.zoom);
  QList<MapGlobeHeatmapStamp> layout;
  layout.reserve(candidates.size());
  for (qint32 i : candidates) {
    if (i < 0 || i >= markers_.size() || i >= projections_.size() || !projections_.at(i).valid) {
      continue;
    }
    const MarkerProjection& p = projections_.at(i);
    // Picks the copy of the marker nearest the tile, so stamps continue across the antimeridian.
    const double tx = GeoWebMercator::nearestWrappedTileX(p.tileX * scale, tile.x, tile.zoom);
    const double ty = p.tileY * scale;
    if (!std::isfinite(tx) || !std::isfinite(ty)) {
      continue;
    }
    const double lx = tx - tile.x;
    const double ly = ty - tile.y;
    if (lx < -margin || lx > 1.0 + margin || ly < -margin || ly > 1.0 + margin) {
      continue;
    }
    const MapGlobeHeatmapMarker& m = markers_.at(i);
    layout.append({lx * 256.0, ly * 256.0, radiusPx, i, m.nodeId, m.color});
  }
  if (cache) {
    cache->stamps = layout;
    cache->layoutRevision = layoutRevision_;
    cache->zoom = tile.zoom;
    cache->x = tile.x;
    cache->y = tile.y;
  }
  return activeStampsFromLayout(layout, nullptr, stats);
}

// Returns a null image for no stamps. Stamps are painted in list order, so later ones cover
// earlier ones where they overlap.
QImage MapGlobeHeatmapScene::renderStamps(const QList<MapGlobeHeatmapStamp>& stamps) const {
  if (stamps.isEmpty()) {
    return {};
  }
  QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(Qt::NoPen);
  const double s = solidFraction_;
  for (const MapGlobeHeatmapStamp& stamp : stamps) {
    QRadialGradient gradient(QPointF(stamp.x, stamp.y), stamp.radiusPx);
    QColor opaque = stamp.color;
    // The stops share one RGB and differ in alpha only; the marker colour's own alpha is not used.
    opaque.setAlpha(255);
    QColor half = opaque;
    half.setAlpha(128);
    QColor clear = opaque;
    clear.setAlpha(0);
    gradient.setColorAt(0.0, opaque);
    if (s > 0.0) {
      gradient.setColorAt(s, opaque);
    }
    // Half opacity sits 43.75 % into the fade: at s = 0.5 that is 0.71875.
    gradient.setColorAt(s + (1.0 - s) * 0.4375, half);
    gradient.setColorAt(1.0, clear);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(stamp.x, stamp.y), stamp.radiusPx, stamp.radiusPx);
  }
  return image;
}

}  // namespace velto::map
