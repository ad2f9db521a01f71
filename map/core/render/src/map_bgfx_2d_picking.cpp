#include <velto/map/map_bgfx_2d_mesh.h>
#include <velto/map/map_bgfx_2d_picking.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::map::MapBgfx2dPicking {
namespace {

// Nearest integer, halves away from zero.
double nearest(double v) {
  return std::round(v);
}

struct Projector {
  const MapBgfx2d::Camera& camera;
  // Puts the point on the world copy nearest the camera centre.
  MapBgfx2d::ScreenPoint project(double x, double y) const {
    return {
        (x + nearest(camera.centerX - x) - camera.centerX) * camera.worldSize + camera.viewportWidth * 0.5,
        (y - camera.centerY) * camera.worldSize + camera.viewportHeight * 0.5};
  }
  MapBgfx2d::ScreenPoint projectPlain(double x, double y) const {
    return {(x - camera.centerX) * camera.worldSize + camera.viewportWidth * 0.5,
            (y - camera.centerY) * camera.worldSize + camera.viewportHeight * 0.5};
  }
};

// Squared distances: the pick compares them with squared radii, which keeps the inclusive and
// tie rules and spares a square root per entity.
double distance(const MapBgfx2d::ScreenPoint& a, const MapBgfx2d::ScreenPoint& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

double segmentDistance(const MapBgfx2d::ScreenPoint& p, const MapBgfx2d::ScreenPoint& a,
                       const MapBgfx2d::ScreenPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  const double t =
      lengthSquared > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0) : 0.0;
  const double ex = p.x - (a.x + dx * t);
  const double ey = p.y - (a.y + dy * t);
  return ex * ex + ey * ey;
}

quint64 packed(quint32 renderId, InfrastructureEntity kind) {
  return mapRenderKey(kind, renderId);
}

}  // namespace

quint64 pick(const MapBgfx2dScene& scene, const MapBgfx2d::Camera& camera,
             const MapBgfx2d::ScreenPoint& point, const Options& options) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !(camera.worldSize > 0.0)) {
    return 0;
  }
  const Projector projector{camera};

  if (options.iconsShown && options.hasIcon != nullptr) {
    const double radius = std::pow(std::max(options.iconSize * 0.5 + 6.0, 12.0), 2);
    double best = std::numeric_limits<double>::infinity();
    quint64 hit = 0;
    for (const MapBgfx2dPoint& node : scene.nodes) {
      if (node.junction || !options.hasIcon(node.kind)) {
        continue;
      }
      const double d = distance(point, projector.project(node.x, node.y));
      if (d <= radius && d < best) {
        best = d;
        hit = packed(node.renderId, node.kind);
      }
    }
    for (const MapBgfx2dPolyline& link : scene.links) {
      if (link.pipe || !options.hasIcon(link.kind) || link.points.size() < 2) {
        continue;
      }
      MapBgfx2d::WorldPoint anchor;
      MapBgfx2d::WorldPoint direction;
      if (!mapPolylinePointAt(link.points, 0.5 * mapPolylineLength(link.points), anchor, direction)) {
        continue;
      }
      const double d = distance(point, projector.project(anchor.x, anchor.y));
      if (d <= radius && d < best) {
        best = d;
        hit = packed(link.renderId, link.kind);
      }
    }
    if (mapRenderKeyId(hit) != 0 && mapRenderKeyKind(hit) != InfrastructureEntity::None) {
      return hit;
    }
  }

  {
    double radius = std::pow(std::max(options.nodeRadius + 5.0, 10.0), 2);
    quint64 hit = 0;
    for (const MapBgfx2dPoint& node : scene.nodes) {
      if (node.junction && !options.junctionsPickable) {
        continue;
      }
      const double d = distance(point, projector.project(node.x, node.y));
      if (d <= radius) {
        radius = d;
        hit = packed(node.renderId, node.kind);
      }
    }
    if (mapRenderKeyId(hit) != 0 && mapRenderKeyKind(hit) != InfrastructureEntity::None) {
      return hit;
    }
  }

  double radius = std::pow(std::max(options.linkWidth * 0.5 + 5.0, 8.0), 2);
  quint64 hit = 0;
  for (const MapBgfx2dPolyline& link : scene.links) {
    for (qsizetype i = 1; i < link.points.size(); ++i) {
      const MapBgfx2d::WorldPoint& start = link.points[i - 1];
      MapBgfx2d::WorldPoint end = link.points[i];
      end.x += nearest(start.x - end.x);
      const double shift = nearest(camera.centerX - (start.x + end.x) / 2.0);
      const double d = segmentDistance(point, projector.projectPlain(start.x + shift, start.y),
                                       projector.projectPlain(end.x + shift, end.y));
      if (d <= radius) {
        radius = d;
        hit = packed(link.renderId, link.kind);
      }
    }
  }
  return hit;
}

}  // namespace velto::map::MapBgfx2dPicking
