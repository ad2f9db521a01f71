/*
 * Finds the network entity drawn under a screen point. The hit test walks the layers in a fixed
 * order: tank and reservoir models by ray, then junctions, icons, other nodes and links by
 * distance on screen. Within a layer the nearest candidate wins, and the first layer whose winner
 * maps to an entity that is not hidden ends the search. Positions are relative to the scene's
 * render origin, so the matrix and the ray must be taken relative to that same origin. A NaN
 * screen point marks a position that cannot be projected, and each layer skips those.
 */
#include <velto/map/map_globe_network_picking.h>

#include <velto/map/map_globe_picking.h>

#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::map {

using app::InfrastructureEntity;

// Projects a position to pixels, with y growing downwards. In an 800 by 600 view, a point at 0.5,
// 0.5 after the division by w lands at x = 1.5 * 400 = 600 and y = 0.5 * 300 = 150.
QPointF mapGlobeProjectToScreen(const QMatrix4x4& m, const QVector3D& p, const QSize& size) {
  const QVector4D h(p, 1.0f);
  const float w = QVector4D::dotProduct(m.row(3), h);
  // The negated test also catches a NaN w. Dividing by a w of zero or below would put points
  // behind the camera at plausible but wrong pixels.
  if (!(w > 1e-6f)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  const double x = (double(QVector4D::dotProduct(m.row(0), h)) / double(w) + 1.0) * size.width() * 0.5;
  const double y = (1.0 - double(QVector4D::dotProduct(m.row(1), h)) / double(w)) * size.height() * 0.5;
  return {x, y};
}

namespace {

bool globePickFinite(const QPointF& p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

double globePickDistance(const QPointF& a, const QPointF& b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Distance to the segment, not to the endless line through it. For a = (0,0), b = (10,0) and p =
// (13,4), t is 1.3, is clamped to 1, and the result is 5.
double globePickSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  const double l2 = dx * dx + dy * dy;
  // Both ends fall on about the same pixel, so the division by l2 below would be meaningless.
  if (l2 <= 1e-12) {
    return globePickDistance(p, a);
  }
  const double t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2, 0.0, 1.0);
  return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

// The nearest model triangle of one kind along the ray; 0 when none.
quint32 globePickModel(const QList<MapGlobeModelVertex>* vertices, const QVector3D& origin,
                       const QVector3D& direction) {
  if (!vertices) {
    return 0;
  }
  double nearest = std::numeric_limits<double>::infinity();
  quint32 id = 0;
  for (qsizetype i = 0; i + 2 < vertices->size(); i += 3) {
    const MapGlobeModelVertex& a = vertices->at(i);
    const MapGlobeModelVertex& b = vertices->at(i + 1);
    const MapGlobeModelVertex& c = vertices->at(i + 2);
    // Id 0 means not pickable, and a triangle whose corners disagree belongs to no single entity.
    if (a.renderId == 0 || a.renderId != b.renderId || a.renderId != c.renderId) {
      continue;
    }
    double distance = 0.0;
    if (mapGlobeRayTriangleIntersectionDistance(origin, direction, a.position, b.position, c.position,
                                                &distance) &&
        mapGlobeUpdateNearestHitDistance(distance, &nearest)) {
      id = a.renderId;
    }
  }
  return id;
}

}  // namespace

// Turns a render id into a full hit. The result is empty when there is no id map, the key is
// unknown, its UUID is null, or the entity is hidden.
MapGlobeEntityHit mapGlobeEntityHit(const MapGlobePickContext& context, InfrastructureEntity kind,
                                    quint32 renderId) {
  if (!context.entityUuidByKey) {
    return {};
  }
  const auto it = context.entityUuidByKey->constFind(mapGlobeEntityKey(quint8(kind), renderId));
  if (it == context.entityUuidByKey->cend() || it->isNull() ||
      (context.hiddenUuids && context.hiddenUuids->contains(*it))) {
    return {};
  }
  return {renderId, kind, *it};
}

// Without a hidden set or an id map nothing can be hidden, so the junction counts as drawn.
bool mapGlobeJunctionDrawn(const MapGlobePickContext& context, quint32 renderId) {
  if (!context.junctionsVisible) {
    return false;
  }
  if (!context.hiddenUuids || !context.entityUuidByKey) {
    return true;
  }
  const QUuid uuid =
      context.entityUuidByKey->value(mapGlobeEntityKey(quint8(InfrastructureEntity::Junction), renderId));
  return !context.hiddenUuids->contains(uuid);
}

MapGlobeEntityHit mapGlobeNetworkHitTest(const MapGlobePickContext& context, const QPointF& point,
                                         const MapGlobeCamera& camera, const QSize& viewport) {
  const MapGlobeNetworkScene* scene = context.scene;
  // A negative viewport is refused, while a zero side is raised to one pixel below.
  if (!scene || !scene->hasGeometry() || viewport.width() < 0 || viewport.height() < 0 ||
      !globePickFinite(point)) {
    return {};
  }
  const QSize size(std::max(viewport.width(), 1), std::max(viewport.height(), 1));
  MapGlobeCameraBasis basis;
  const GeoWgs84Ellipsoid::EcefPositionD origin = scene->renderOriginEcef();
  // The call is also given the basis, whose right vector later turns sizes in metres into pixels.
  const QMatrix4x4 m = camera.viewProjectionMatrixForOrigin(origin, &basis);
  const auto project = [&](const QVector3D& p) { return mapGlobeProjectToScreen(m, p, size); };

  // Models first: they stand in front of whatever crosses them on screen.
  MapGlobeScreenRay ray;
  if (camera.screenRay(point, &ray)) {
    // Subtract in double and narrow afterwards. Near the Earth's surface a float coordinate
    // measured from its centre has steps of about half a metre.
    const QVector3D rayOrigin(float(ray.origin.x - origin.x), float(ray.origin.y - origin.y),
                              float(ray.origin.z - origin.z));
    // A model whose entity does not count, such as a hidden one, does not end the search; the next
    // layer still gets its turn.
    if (const quint32 id = globePickModel(context.tankModelVertices, rayOrigin, ray.direction)) {
      const MapGlobeEntityHit hit = mapGlobeEntityHit(context, InfrastructureEntity::Tank, id);
      if (hit.counts()) {
        return hit;
      }
    }
    if (const quint32 id = globePickModel(context.reservoirModelVertices, rayOrigin, ray.direction)) {
      const MapGlobeEntityHit hit = mapGlobeEntityHit(context, InfrastructureEntity::Reservoir, id);
      if (hit.counts()) {
        return hit;
      }
    }
  }

  // Junctions.
  {
    double best = std::numeric_limits<double>::infinity();
    quint32 bestId = 0;
    for (const MapGlobeJunctionInstance& j : scene->junctionInstances()) {
      // Hidden junctions are dropped before the distance contest, so they cannot take the win from
      // a visible neighbour.
      if (j.renderId == 0 || !mapGlobeJunctionDrawn(context, j.renderId)) {
        continue;
      }
      const QPointF s = project(j.position);
      if (!globePickFinite(s)) {
        continue;
      }
      // This tolerance stands when the junction has no radius or its edge cannot be projected.
      double tolerance = 25.0;
      if (j.radius > 0.0f) {
        // Stepping one radius along the camera's right vector gives the size on screen. A 12 px
        // radius allows 12 + 9 = 21 px, and a 4 px radius gives 13, raised to 16.
        const QPointF r = project(j.position + j.radius * basis.right);
        if (globePickFinite(r)) {
          tolerance = std::max(globePickDistance(r, s) + 9.0, 16.0);
        }
      }
      const double d = globePickDistance(point, s);
      if (d <= tolerance && d < best) {
        best = d;
        bestId = j.renderId;
      }
    }
    if (bestId != 0) {
      const MapGlobeEntityHit hit = mapGlobeEntityHit(context, InfrastructureEntity::Junction, bestId);
      if (hit.counts()) {
        return hit;
      }
    }
  }

  // Icons.
  const QList<MapNetworkIconVertex>& icons = scene->iconVertices();
  if (icons.size() >= 6) {
    double best = std::numeric_limits<double>::infinity();
    const MapNetworkIconVertex* winner = nullptr;
    // Six vertices form one quad and share its anchor position, so reading the first is enough.
    for (qsizetype i = 0; i + 6 <= icons.size(); i += 6) {
      const MapNetworkIconVertex& v = icons.at(i);
      if (v.renderId == 0) {
        continue;
      }
      const QPointF s = project(v.position);
      const float w = std::abs(QVector4D::dotProduct(m.row(3), QVector4D(v.position, 1.0f)));
      if (!globePickFinite(s) || !std::isfinite(w) || !(w > 1e-6f)) {
        continue;
      }
      // Pixels per unit of vertex offset. In pixel mode a 24 px icon gives 24 at a w equal to the
      // orbit distance, and 48 at half that w.
      const double l = scene->iconSizeUnit() == NetworkSymbologySizeUnit::Pixels
                           ? std::max(camera.orbitDistanceM(), 1.0) / double(w) * scene->iconSizePx()
                           : size.height() * scene->iconSizeM() / (double(w) * 2.0 * 0.41421356237309503);
      // The hit area is a box with a 10 px margin and a least half size of 18 px. An offset of 0.5
      // at 48 px gives 24 + 10 = 34.
      const double hx = std::max(std::abs(double(v.offset.x())) * l + 10.0, 18.0);
      const double hy = std::max(std::abs(double(v.offset.y())) * l + 10.0, 18.0);
      if (std::abs(point.x() - s.x()) <= hx && std::abs(point.y() - s.y()) <= hy) {
        const double d = globePickDistance(point, s);
        if (d < best) {
          best = d;
          winner = &v;
        }
      }
    }
    if (winner) {
      const MapGlobeEntityHit hit =
          mapGlobeEntityHit(context, InfrastructureEntity(winner->kind), winner->renderId);
      if (hit.counts()) {
        return hit;
      }
    }
  }

  // Other nodes.
  const QList<MapNetworkNodeVertex>& nodes = scene->nodeVertices();
  if (nodes.size() >= 6) {
    // Tanks and reservoirs that have an instance are left out of this layer, so their flat quads
    // cannot be picked here.
    QSet<quint32> tanks;
    QSet<quint32> reservoirs;
    for (const MapGlobeTankInstance& t : scene->tankInstances()) {
      tanks.insert(t.renderId);
    }
    for (const MapGlobeReservoirInstance& r : scene->reservoirInstances()) {
      reservoirs.insert(r.renderId);
    }
    double best = std::numeric_limits<double>::infinity();
    const MapNetworkNodeVertex* winner = nullptr;
    for (qsizetype i = 0; i + 6 <= nodes.size(); i += 6) {
      const MapNetworkNodeVertex& v = nodes.at(i);
      const auto kind = InfrastructureEntity(v.kind);
      if (v.renderId == 0 || kind == InfrastructureEntity::Junction ||
          (kind == InfrastructureEntity::Tank && tanks.contains(v.renderId)) ||
          (kind == InfrastructureEntity::Reservoir && reservoirs.contains(v.renderId))) {
        continue;
      }
      const QPointF s = project(v.position);
      if (!globePickFinite(s)) {
        continue;
      }
      // The half size in pixels also serves as the fallback in metre mode when the projected edge
      // is not finite.
      double h = scene->nodeSizePx() * 0.5;
      if (scene->nodeSizeUnit() == NetworkSymbologySizeUnit::Metres) {
        const QPointF r = project(v.position + float(scene->nodeSizeM() * 0.5) * basis.right);
        if (globePickFinite(r)) {
          h = globePickDistance(r, s);
        }
      }
      // With no extra size, h = 10 allows 19 px, while h = 5 gives 14 and is raised to 16. The
      // inner maximum keeps a negative extra size from eating into the margin.
      const double tolerance = std::max(std::max(double(v.extraSizePx) + h, 0.0) + 9.0, 16.0);
      const double d = globePickDistance(point, s);
      if (d <= tolerance && d < best) {
        best = d;
        winner = &v;
      }
    }
    if (winner) {
      const MapGlobeEntityHit hit =
          mapGlobeEntityHit(context, InfrastructureEntity(winner->kind), winner->renderId);
      if (hit.counts()) {
        return hit;
      }
    }
  }

  // Links.
  const QList<MapNetworkLinkVertex>& links = scene->linkVertices();
  if (links.size() >= 6) {
    double best = std::numeric_limits<double>::infinity();
    const MapNetworkLinkVertex* winner = nullptr;
    const bool metres = scene->linkThicknessUnit() == NetworkSymbologySizeUnit::Metres;
    for (qsizetype i = 0; i + 6 <= links.size(); i += 6) {
      const MapNetworkLinkVertex& v = links.at(i);
      if (v.renderId == 0) {
        continue;
      }
      const QPointF a = project(v.position);
      const QPointF b = project(v.otherEnd);
      // A segment needs both ends on screen coordinates; one NaN end would make the distance NaN.
      if (!globePickFinite(a) || !globePickFinite(b)) {
        continue;
      }
      double g = scene->linkThicknessPx() * 0.5;
      if (metres) {
        const QVector3D mid = (v.position + v.otherEnd) * 0.5f;
        // A near-zero width direction cannot be normalized usefully, so the camera's right vector
        // stands in. The width is measured at the midpoint, because perspective makes it vary
        // along the link.
        const QVector3D across =
            v.widthDirection.lengthSquared() > 1e-6f ? v.widthDirection.normalized() : basis.right;
        const QPointF p0 = project(mid);
        const QPointF p1 = project(mid + float(scene->linkThicknessM() * 0.5) * across);
        if (globePickFinite(p0) && globePickFinite(p1)) {
          g = globePickDistance(p0, p1);
        }
      }
      const double tolerance = std::max(std::max(double(v.extraWidthPx) + g, 0.0) + 8.0, 12.0);
      const double d = globePickSegmentDistance(point, a, b);
      if (d <= tolerance && d < best) {
        best = d;
        winner = &v;
      }
    }
    if (winner) {
      // Links are the last layer, so an empty hit here is the final answer.
      return mapGlobeEntityHit(context, InfrastructureEntity(winner->kind), winner->renderId);
    }
  }
  return {};
}

}  // namespace velto::map
