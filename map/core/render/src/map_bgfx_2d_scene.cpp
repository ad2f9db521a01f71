#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_node_declutter.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::map {

namespace {

double wrappedX(double longitude) {
  double w = std::fmod(longitude + 180.0, 360.0);
  if (w < 0.0) {
    w += 360.0;
  }
  return w / 360.0;
}

double mercatorY(double latitude) {
  const double clamped =
      std::clamp(latitude, -GeoWebMercator::kLatitudeLimitDeg, GeoWebMercator::kLatitudeLimitDeg);
  const double s = std::sin(clamped * std::numbers::pi / 180.0);
  return std::clamp(0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * std::numbers::pi), 0.0, 1.0);
}

}  // namespace

MapBgfx2d::WorldPoint MapBgfx2d::worldFromWgs84(double longitude, double latitude) {
  return {wrappedX(longitude), mercatorY(latitude)};
}

MapBgfx2d::Camera MapBgfx2d::cameraFor(double longitude, double latitude, double zoom, double width,
                                       double height) {
  return {wrappedX(longitude), mercatorY(latitude), 256.0 * std::exp2(std::clamp(zoom, -4.0, 24.0)),
          std::max(width, 1.0), std::max(height, 1.0)};
}

std::atomic<quint64> MapBgfx2dScene::nextPreparationId{1};

quint64 MapBgfx2dScene::takePreparationId() {
  return nextPreparationId.fetch_add(1);
}

void MapBgfx2dScene::reset(bool declutterFlag) {
  links.clear();
  attachments.clear();
  nodes.clear();
  sourceRevision = 0;
  generation = 0;
  preparationId = 0;
  prepared = false;
  declutter = declutterFlag;
}

bool MapBgfx2dScene::prepare(const MapBgfx2dNetworkInput& input) {
  if (!input.valid || (prepared && sourceRevision == input.revision)) {
    return false;
  }
  links.resize(0);
  attachments.resize(0);
  nodes.resize(0);
  nodes.reserve(input.nodes.size());
  attachments.reserve(input.attachments.size());

  QList<MapNodeDeclutterInput> declutterList;
  declutterList.reserve(input.nodes.size());
  double referenceLatitude = 0.0;
  bool haveReference = false;
  for (const MapBgfx2dInputNode& node : input.nodes) {
    if (!mapCoordinateUsable(node.longitude, node.latitude)) {
      continue;
    }
    const MapBgfx2d::WorldPoint p = MapBgfx2d::worldFromWgs84(node.longitude, node.latitude);
    nodes.append({p.x, p.y, node.renderId, node.kind, node.junction});
    declutterList.append({node.renderId, p.x, p.y});
    if (!haveReference) {
      referenceLatitude = node.latitude;
      haveReference = true;
    }
  }

  QHash<quint32, QPointF> offsets;
  if (declutter) {
    const double latitude =
        std::clamp(referenceLatitude, -GeoWebMercator::kLatitudeLimitDeg, GeoWebMercator::kLatitudeLimitDeg);
    const double spacing =
        1.0 / (std::cos(latitude * std::numbers::pi / 180.0) * GeoWebMercator::kEquatorialCircumferenceM);
    offsets = computeNodeDeclutterOffsets(declutterList, spacing);
    if (!offsets.isEmpty()) {
      for (MapBgfx2dPoint& node : nodes) {
        const auto found = offsets.constFind(node.renderId);
        if (found != offsets.constEnd()) {
          node.x += found->x();
          node.y += found->y();
        }
      }
    }
  }
  const auto offsetOf = [&offsets](quint32 renderId) {
    const auto found = offsets.constFind(renderId);
    return found != offsets.constEnd() ? *found : QPointF();
  };

  for (const MapBgfx2dInputLink& link : input.links) {
    QList<MapBgfx2d::WorldPoint> run;
    const qsizetype n = link.points.size();
    const auto flush = [&] {
      if (run.size() >= 2) {
        links.append({link.renderId, link.kind, link.pipe, run});
      }
      run.clear();
    };
    for (qsizetype k = 0; k < n; ++k) {
      const MapBgfx2dGeoPoint& point = link.points.at(k);
      if (!mapCoordinateUsable(point.longitude, point.latitude)) {
        flush();
        continue;
      }
      MapBgfx2d::WorldPoint p = MapBgfx2d::worldFromWgs84(point.longitude, point.latitude);
      if (k == 0) {
        const QPointF offset = offsetOf(link.startNodeRenderId);
        p.x += offset.x();
        p.y += offset.y();
      }
      if (k == n - 1) {
        const QPointF offset = offsetOf(link.endNodeRenderId);
        p.x += offset.x();
        p.y += offset.y();
      }
      if (!run.isEmpty()) {
        p.x += std::round(run.constLast().x - p.x);
      }
      run.append(p);
    }
    flush();
  }

  for (const MapBgfx2dInputAttachment& attachment : input.attachments) {
    if (!mapCoordinateUsable(attachment.fromLongitude, attachment.fromLatitude) ||
        !mapCoordinateUsable(attachment.toLongitude, attachment.toLatitude)) {
      continue;
    }
    MapBgfx2d::WorldPoint from = MapBgfx2d::worldFromWgs84(attachment.fromLongitude, attachment.fromLatitude);
    const QPointF offset = offsetOf(attachment.demandPointRenderId);
    from.x += offset.x();
    from.y += offset.y();
    attachments.append({from, MapBgfx2d::worldFromWgs84(attachment.toLongitude, attachment.toLatitude),
                        attachment.demandPointRenderId});
  }

  sourceRevision = input.revision;
  ++generation;
  preparationId = takePreparationId();
  prepared = true;
  return true;
}

MapBgfx2dScene MapBgfx2dScene::filtered(const QSet<quint64>& keys) const {
  MapBgfx2dScene scene;
  scene.declutter = declutter;
  for (const MapBgfx2dPolyline& link : links) {
    if (keys.contains(mapRenderKey(link.kind, link.renderId))) {
      scene.links.append(link);
    }
  }
  for (const MapBgfx2dPoint& node : nodes) {
    if (keys.contains(mapRenderKey(node.kind, node.renderId))) {
      scene.nodes.append(node);
    }
  }
  scene.sourceRevision = sourceRevision;
  scene.prepared = prepared;
  scene.generation = 1;
  scene.preparationId = takePreparationId();
  return scene;
}

MapBgfx2dSymbology::Sizes MapBgfx2dSymbology::sizes(const app::MapNetworkRenderSymbology& symbology,
                                                    double latitude, double zoom) {
  using app::NetworkSymbologySizeUnit;
  const double clamped =
      std::clamp(latitude, -GeoWebMercator::kLatitudeLimitDeg, GeoWebMercator::kLatitudeLimitDeg);
  const double metresPerPixel = std::cos(clamped * std::numbers::pi / 180.0) *
                                GeoWebMercator::kEquatorialCircumferenceM / (256.0 * std::exp2(zoom));
  // metres to pixels, or the fallback when that cannot be done
  const auto pixels = [metresPerPixel](double metres, double fallback) {
    return metresPerPixel > 0.0 && std::isfinite(metres) ? metres / metresPerPixel : fallback;
  };
  const auto inMetres = [](NetworkSymbologySizeUnit unit) {
    return unit == NetworkSymbologySizeUnit::Metres;
  };

  Sizes sizes;
  if (!inMetres(symbology.linkThicknessUnit)) {
    sizes.linkWidth = symbology.linkThicknessPixels > 1 ? symbology.linkThicknessPixels : 1.0;
  } else {
    const double width = pixels(symbology.linkThicknessMetres, 1.0);
    sizes.linkWidth = width > 1.0 ? width : 1.0;
  }
  sizes.attachmentWidth = 1.5;
  const double nodeSize = inMetres(symbology.nodeSizeUnit) ? pixels(symbology.nodeSizeMetres, 0.0)
                                                           : static_cast<double>(symbology.nodeSizePixels);
  sizes.nodeRadius = std::max(0.5 * nodeSize, 1.0);
  const double iconSize = inMetres(symbology.iconSizeUnit) ? pixels(symbology.iconSizeMetres, 0.0)
                                                           : static_cast<double>(symbology.iconSizePixels);
  sizes.iconSize = std::max(iconSize, 1.0);
  const int arrow = symbology.flowArrowSize;
  sizes.chevronSize = arrow > 0 ? arrow : 0.0;
  sizes.chevronHalfStroke = 0.5 * std::max(0.2 * arrow, 1.0);
  const bool heatShown = symbology.heatmapMetric != app::VisualHeatmap::None;
  if (heatShown && !symbology.heatmapValues.isEmpty() && symbology.heatmapOpacity > 0) {
    if (symbology.heatmapRadiusUnit == app::HeatmapRadiusUnit::Pixels) {
      sizes.heatmapRadius = symbology.heatmapRadiusPixels > 1 ? symbology.heatmapRadiusPixels : 1.0;
    } else {
      const double radius = pixels(symbology.heatmapRadiusMetres, 1.0);
      sizes.heatmapRadius = radius > 1.0 ? radius : 1.0;
    }
  } else {
    sizes.heatmapRadius = 0.0;
  }
  sizes.heatmapOpacity = std::clamp(symbology.heatmapOpacity / 100.0, 0.0, 1.0);
  sizes.heatmapSolidCenter = std::clamp(symbology.heatmapSolidCenter / 100.0, 0.0, 0.9);
  return sizes;
}

}  // namespace velto::map
