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

MapCanvasLatitudeBands::Placement MapCanvasLatitudeBands::insert(int item, double minLatitude,
                                                                 double maxLatitude) {
  Placement placement;
  if (!std::isfinite(minLatitude) || !std::isfinite(maxLatitude)) {
    return placement;
  }
  placement.first = latitudeBand(minLatitude);
  placement.last = latitudeBand(maxLatitude);
  if (placement.last - placement.first >= kMaxItemBands) {
    placement.wide = true;
    wide_.append(item);
    return placement;
  }
  for (int band = placement.first; band <= placement.last; ++band) {
    bands_[band].append(item);
  }
  return placement;
}

void MapCanvasLatitudeBands::remove(int item, const Placement& placement) {
  if (placement.wide) {
    wide_.removeOne(item);
    return;
  }
  for (int band = placement.first; band <= placement.last; ++band) {
    const auto it = bands_.find(band);
    if (it != bands_.end()) {
      it->removeOne(item);
    }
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
                                                             const Nodes& nodes, const Bounds& bounds) {
  if (built_ && markers_ == &markers && linksRevision_ == linksRevision) {
    if (markersRevision_ == markers.revision()) {
      return bands_;
    }
    if (const auto moved = markers.movedSince(markersRevision_)) {
      markersRevision_ = markers.revision();
      QList<int> links;
      for (const int marker : *moved) {
        links.append(linksAtNode_.value(markers.markers()[marker].reference.uuid));
      }
      std::sort(links.begin(), links.end());
      links.erase(std::unique(links.begin(), links.end()), links.end());
      for (const int link : links) {
        bands_.remove(link, placements_[link]);
        place(link, bounds);
      }
      return bands_;
    }
  }
  built_ = true;
  markers_ = &markers;
  markersRevision_ = markers.revision();
  linksRevision_ = linksRevision;
  bands_.clear();
  placements_ = QList<MapCanvasLatitudeBands::Placement>(count);
  linksAtNode_.clear();
  for (int i = 0; i < count; ++i) {
    const Link link = nodes(i);
    linksAtNode_[link.firstNode].append(i);
    if (link.secondNode != link.firstNode) {
      linksAtNode_[link.secondNode].append(i);
    }
    place(i, bounds);
  }
  return bands_;
}

void MapCanvasDependentBands::place(int link, const Bounds& bounds) {
  // Points without a finite latitude are never drawn; the others bound the link.
  double minLatitude = std::numeric_limits<double>::infinity();
  double maxLatitude = -minLatitude;
  const auto extend = [&](const model::CoordinateWGS84& c) {
    if (std::isfinite(c.latitude_deg)) {
      minLatitude = std::min(minLatitude, c.latitude_deg);
      maxLatitude = std::max(maxLatitude, c.latitude_deg);
    }
  };
  placements_[link] = bounds(link, extend) ? bands_.insert(link, minLatitude, maxLatitude)
                                           : MapCanvasLatitudeBands::Placement();
}

}  // namespace velto::map
