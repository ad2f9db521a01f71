// The canvas' latitude bands.

#include "map_canvas_latitude_bands.h"

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_markers.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::map {

namespace {

// Latitudes beyond the Web Mercator limit are drawn on its edge, so they share its band.
int latitudeBand(double latitude) {
  const double limit = GeoWebMercator::kLatitudeLimitDeg;
  return static_cast<int>(std::floor(std::clamp(latitude, -limit, limit) / MapCanvasLatitudeBands::kBandDeg));
}

}  // namespace

void MapCanvasLatitudeBands::clear() {
  bands_.clear();
  wide_.clear();
  pointSlots_.clear();
}

void MapCanvasLatitudeBands::insertPoint(int item, double latitude) {
  if (pointSlots_.size() <= item) {
    pointSlots_.resize(item + 1);
  }
  PointSlot& slot = pointSlots_[item];
  slot = PointSlot();
  if (std::isfinite(latitude)) {
    slot.band = latitudeBand(latitude);
    QList<int>& band = bands_[slot.band];
    slot.slot = static_cast<int>(band.size());
    band.append(item);
  }
}

void MapCanvasLatitudeBands::movePoint(int item, double latitude) {
  if (item < 0 || item >= pointSlots_.size()) {
    return;
  }
  const PointSlot old = pointSlots_[item];
  if (old.slot >= 0 && std::isfinite(latitude) && latitudeBand(latitude) == old.band) {
    return;
  }
  if (old.slot >= 0) {
    // The band's last entry takes the freed slot; candidates are sorted, so order is free.
    QList<int>& band = bands_[old.band];
    const int last = band.takeLast();
    if (last != item) {
      band[old.slot] = last;
      pointSlots_[last].slot = old.slot;
    }
  }
  insertPoint(item, latitude);
}

void MapCanvasLatitudeBands::insert(int item, double minLatitude, double maxLatitude) {
  if (!std::isfinite(minLatitude) || !std::isfinite(maxLatitude)) {
    return;
  }
  const int first = latitudeBand(minLatitude);
  const int last = latitudeBand(maxLatitude);
  if (last - first >= kMaxItemBands) {
    wide_.append(item);
    return;
  }
  for (int band = first; band <= last; ++band) {
    bands_[band].append(item);
  }
}

std::optional<QList<int>> MapCanvasLatitudeBands::candidates(double minLatitude, double maxLatitude) const {
  if (!std::isfinite(minLatitude) || !std::isfinite(maxLatitude)) {
    return std::nullopt;
  }
  const int first = latitudeBand(minLatitude - kMarginDeg);
  const int last = latitudeBand(maxLatitude + kMarginDeg);
  if (last - first >= kMaxQueryBands) {
    return std::nullopt;
  }
  QList<int> items = wide_;
  for (int band = first; band <= last; ++band) {
    const auto it = bands_.constFind(band);
    if (it != bands_.constEnd()) {
      items.append(*it);
    }
  }
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

const MapCanvasLatitudeBands& MapCanvasDependentBands::bands(const MapCanvasMarkers& markers,
                                                             quint64 linksRevision, int count,
                                                             const Bounds& bounds) {
  if (built_ && markers_ == &markers && markersRevision_ == markers.revision() &&
      linksRevision_ == linksRevision) {
    return bands_;
  }
  built_ = true;
  markers_ = &markers;
  markersRevision_ = markers.revision();
  linksRevision_ = linksRevision;
  bands_.clear();
  for (int i = 0; i < count; ++i) {
    // Points without a finite latitude are never drawn; the others bound the link.
    double minLatitude = std::numeric_limits<double>::infinity();
    double maxLatitude = -minLatitude;
    const auto extend = [&](const model::CoordinateWGS84& c) {
      if (std::isfinite(c.latitude_deg)) {
        minLatitude = std::min(minLatitude, c.latitude_deg);
        maxLatitude = std::max(maxLatitude, c.latitude_deg);
      }
    };
    if (bounds(i, extend)) {
      bands_.insert(i, minLatitude, maxLatitude);
    }
  }
  return bands_;
}

}  // namespace velto::map
