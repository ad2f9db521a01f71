// Flow direction chevrons, tank and reservoir model instances and their meshes.

#include <velto/map/map_globe_network_scene.h>

#include <velto/map/map_render_diagnostics.h>

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::map {

using app::InfrastructureEntity;

namespace MapGlobeFlowGeometry {

// One marker per 100 px of path on screen, between 1 and 32, and none below 18 px: 90 px gives 1,
// 250 px gives 2, 3200 px or more gives 32. The upper test comes before the cast, so a huge or
// infinite product is never turned into an int. Zero also stands for unusable lengths, scales or
// sizes.
int markerCount(const MapGlobeFlowPath& path, const MapGlobeFlowSettings& settings) {
  if (path.segments.isEmpty() || !std::isfinite(path.lengthM) || path.lengthM <= 0.0 ||
      !std::isfinite(settings.pixelsPerMeter) || settings.pixelsPerMeter <= 0.0 ||
      settings.arrowSizePx <= 0) {
    return 0;
  }
  const double p = path.lengthM * settings.pixelsPerMeter;
  if (p < 18.0) {
    return 0;
  }
  if (!std::isfinite(p) || p >= 3200.0) {
    return 32;
  }
  return std::clamp(int(std::trunc(p / 100.0)), 1, 32);
}

// The normal is the gradient of x²/a² + y²/a² + z²/b², scaled to unit length, so on a flattened
// ellipsoid it generally differs from the direction away from the centre. position is relative to
// renderOrigin, and the sum is done in double because float is too coarse at globe size. A zero
// vector means no normal, and callers test for it.
QVector3D ellipsoidNormalAt(const QVector3D& position, const MapGlobeFlowFrame& frame) {
  const double x = double(position.x()) + frame.renderOrigin.x;
  const double y = double(position.y()) + frame.renderOrigin.y;
  const double z = double(position.z()) + frame.renderOrigin.z;
  const double a2 = frame.equatorialRadiusM * frame.equatorialRadiusM;
  const double b2 = frame.polarRadiusM * frame.polarRadiusM;
  const double gx = x / a2;
  const double gy = y / a2;
  const double gz = z / b2;
  const double length = std::sqrt(gx * gx + gy * gy + gz * gz);
  if (!std::isfinite(length) || length <= 0.0) {
    return {};
  }
  return QVector3D(float(gx / length), float(gy / length), float(gz / length));
}

// Builds unit axes at a point: at n = (1, 0, 0) axisX is (0, -1, 0) and axisY is (0, 0, 1). axisX
// cross axisY is minus up, a left-handed frame, and the triangle order in GlobeModelMeshWriter is
// laid out for it. The outputs are written only when the result is true.
bool modelBasisAt(const QVector3D& position, const MapGlobeFlowFrame& frame, QVector3D* axisX,
                  QVector3D* axisY, QVector3D* up) {
  if (!axisX || !axisY || !up) {
    return false;
  }
  const QVector3D n = ellipsoidNormalAt(position, frame);
  if (n.lengthSquared() <= 1e-8f) {
    return false;
  }
  QVector3D x(n.y(), -n.x(), 0.0f);
  // Where the normal runs along z the first choice vanishes, so an axis in the x-z plane is used
  // instead.
  if (x.lengthSquared() <= 1e-8f) {
    x = QVector3D(-n.z(), 0.0f, n.x());
    if (x.lengthSquared() <= 1e-8f) {
      return false;
    }
  }
  x.normalize();
  QVector3D y = QVector3D::crossProduct(x, n);
  if (y.lengthSquared() <= 1e-8f) {
    return false;
  }
  y.normalize();
  *axisX = x;
  *axisY = y;
  *up = n;
  return true;
}

// Walks the path once per marker and emits four strokes for each, in coordinates relative to the
// render origin. maxMarkers limits the count, and 0 or less means no limit. A marker with no
// segment, normal or tangent is passed over, so fewer strokes than markerCount implies can come
// out.
void emitStrokes(const MapGlobeFlowPath& path, bool isPipe, const MapGlobeFlowSettings& settings,
                 const MapGlobeFlowFrame& frame,
                 const std::function<void(const MapGlobeFlowStroke&)>& emitStroke, int maxMarkers) {
  int c = markerCount(path, settings);
  if (c == 0 || !emitStroke) {
    return;
  }
  if (maxMarkers > 0) {
    c = std::min(c, maxMarkers);
  }
  const double length = path.lengthM;
  const double ppm = settings.pixelsPerMeter;
  // Pixel sizes become metres through the scale: a 12 px arrow at 0.5 px/m is 24 m long. Only
  // halfWidth stays in pixels.
  const double arrow = double(settings.arrowSizePx) / ppm;
  // Lifts the chevron off the link by half its thickness plus 2 px, at least 4 px: a 10 px link
  // gives 7 px, a 3 px link gives 4 px.
  const double lift = std::max(0.5 * double(settings.linkThicknessPx) + 2.0, 4.0) / ppm;
  const double wing = 0.4 * arrow;
  const float halfWidth = float(0.5 * std::max(0.2 * double(settings.arrowSizePx), 1.0));
  for (int b = 1; b <= c; ++b) {
    // Markers split the length evenly: three on 400 m sit at 100, 200 and 300 m. A lone marker on
    // anything but a pipe goes to 30 % instead of the middle.
    const double r = (c == 1 && !isPipe) ? 0.3 * length : double(b) * length / double(c + 1);
    double covered = 0.0;
    const MapGlobeFlowSegment* found = nullptr;
    QVector3D point;
    for (const MapGlobeFlowSegment& segment : path.segments) {
      if (segment.lengthM <= 0.0f) {
        continue;
      }
      // With segments of 60 m each and r = 80, the first is passed and t = 20 / 60 in the second.
      if (r > covered + double(segment.lengthM)) {
        covered += double(segment.lengthM);
        continue;
      }
      const double t = std::clamp((r - covered) / double(segment.lengthM), 0.0, 1.0);
      point = segment.start + (segment.end - segment.start) * float(t);
      found = &segment;
      break;
    }
    if (!found) {
      continue;
    }
    const QVector3D n = ellipsoidNormalAt(point, frame);
    if (n.lengthSquared() == 0.0f) {
      continue;
    }
    QVector3D d = found->end - found->start;
    // Removes the part along the normal so that the chevron lies flat; a segment running straight
    // up leaves nothing and its marker is skipped.
    d = d - QVector3D::dotProduct(d, n) * n;
    if (d.lengthSquared() <= 1e-12f) {
      continue;
    }
    d.normalize();
    QVector3D s = QVector3D::crossProduct(n, d);
    if (s.lengthSquared() <= 1e-12f) {
      continue;
    }
    s = s.normalized() * float(wing);
    const QVector3D base = point + float(lift) * n;
    // Two chevrons point opposite ways from the same base and carry opposite signs; with two
    // strokes each and six vertices per stroke, a marker costs the 24 vertices counted in
    // rebuildFlowDirections.
    for (const float sign : {1.0f, -1.0f}) {
      const QVector3D tip = base + sign * float(arrow / 2.0) * d;
      const QVector3D back = base - sign * float(arrow / 2.0) * d;
      emitStroke({back + s, tip, path.renderId, sign, halfWidth});
      emitStroke({back - s, tip, path.renderId, sign, halfWidth});
    }
  }
}

}  // namespace MapGlobeFlowGeometry

bool MapGlobeNetworkScene::modelBasisAt(const QVector3D& position, QVector3D* axisX, QVector3D* axisY,
                                        QVector3D* up) const {
  return MapGlobeFlowGeometry::modelBasisAt(position, MapGlobeFlowFrame{renderOrigin_}, axisX, axisY, up);
}

// Counts the markers, derives caps, sizes the buffer, writes it and trims it. Each path's slice
// goes into flowRanges_, which rewriteFlowDirectionsOf needs to patch single paths, so an index in
// linkPaths_ has to mean the same path in both.
void MapGlobeNetworkScene::rebuildFlowDirections() {
  ++rebuildCounts_.flowDirections;
  MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::GlobeFlowRebuilt);
  if (!symbology_.flowArrowsVisible || symbology_.flowArrowSize <= 0 ||
      symbology_.linkFlowDirections.isEmpty() || !std::isfinite(flowDirectionPixelsPerMeter_) ||
      flowDirectionPixelsPerMeter_ <= 0.0) {
    flowDirectionVertices_.clear();
    noteReducedStream(QStringLiteral("flow directions"), 0, 0);
    return;
  }
  const MapGlobeFlowSettings settings{flowDirectionPixelsPerMeter_, symbology_.flowArrowSize,
                                      symbology_.linkThicknessPixels};
  const MapGlobeFlowFrame frame{renderOrigin_};
  qint64 markers = 0;
  for (const LinkPath& path : linkPaths_) {
    markers += MapGlobeFlowGeometry::markerCount(path, settings);
  }
  // Beyond the budget every path keeps its share of markers, at least one.
  const qint64 requested = 24 * markers;
  // With a budget of 240000 and 20000 markers, 480000 vertices are requested and the factor is
  // 0.5: a path with 5 markers keeps 2, a path with 1 keeps 1.
  const double factor = requested > streamVertexBudget_
                            ? double(streamVertexBudget_ / 24) / double(std::max<qint64>(markers, 1))
                            : 1.0;
  qint64 kept = 0;
  // Stays empty when nothing is reduced; flowReduced_ and the writing loop read it that way.
  QList<int> caps;
  if (factor < 1.0) {
    caps.reserve(linkPaths_.size());
    for (const LinkPath& path : linkPaths_) {
      const int count = MapGlobeFlowGeometry::markerCount(path, settings);
      const int cap = count > 0 ? std::max(1, int(std::floor(double(count) * factor))) : 0;
      caps.append(cap);
      kept += cap;
    }
  } else {
    kept = markers;
  }
  noteReducedStream(QStringLiteral("flow directions"), requested, 24 * kept);
  // Sized once and written in place: the vertices already there are overwritten, not first
  // constructed again (zooming rebuilds this stream every frame).
  flowDirectionVertices_.resize(qsizetype(24 * kept));
  MapNetworkLinkVertex* out = flowDirectionVertices_.data();
  qsizetype written = 0;
  const auto emitStroke = [&](const MapGlobeFlowStroke& s) {
    if (written + 6 <= flowDirectionVertices_.size()) {
      writeFlowDirectionStroke(out + written, s.from, s.to, s.renderId, s.directionSign, s.halfWidthPx);
      written += 6;
    }
  };
  flowRanges_.assign(std::size_t(linkPaths_.size()), {0, 0});
  flowReduced_ = !caps.isEmpty();
  for (qsizetype i = 0; i < linkPaths_.size(); ++i) {
    const LinkPath& path = linkPaths_.at(i);
    const int cap = caps.isEmpty() ? 0 : caps.at(i);
    flowRanges_[std::size_t(i)].first = written;
    // emitStrokes reads a cap of 0 as no limit, so a path without markers is left out here with an
    // empty range.
    if (!caps.isEmpty() && cap == 0) {
      continue;
    }
    MapGlobeFlowGeometry::emitStrokes(path, path.kind == quint8(InfrastructureEntity::Pipe), settings, frame,
                                      emitStroke, cap);
    flowRanges_[std::size_t(i)].second = int(written - flowRanges_[std::size_t(i)].first);
  }
  // Drops the tail reserved for markers that emitStrokes passed over.
  flowDirectionVertices_.resize(written);
}

// Patches the listed paths in place and returns false when the stream has to be rebuilt; paths
// handled before that point are already overwritten. With arrows off it succeeds only if the
// stream is already empty. Each index has to be valid for linkPaths_.
bool MapGlobeNetworkScene::rewriteFlowDirectionsOf(const QList<int>& paths) {
  if (!symbology_.flowArrowsVisible || symbology_.flowArrowSize <= 0 ||
      symbology_.linkFlowDirections.isEmpty() || !std::isfinite(flowDirectionPixelsPerMeter_) ||
      flowDirectionPixelsPerMeter_ <= 0.0) {
    return flowDirectionVertices_.isEmpty();
  }
  // Caps depend on the marker total over all paths, so a reduced stream can't be patched path by
  // path.
  if (flowReduced_ || qsizetype(flowRanges_.size()) != linkPaths_.size()) {
    return false;
  }
  const MapGlobeFlowSettings settings{flowDirectionPixelsPerMeter_, symbology_.flowArrowSize,
                                      symbology_.linkThicknessPixels};
  const MapGlobeFlowFrame frame{renderOrigin_};
  QList<MapNetworkLinkVertex> strokes;
  for (int index : paths) {
    const LinkPath& path = linkPaths_.at(index);
    strokes.clear();
    MapGlobeFlowGeometry::emitStrokes(path, path.kind == quint8(InfrastructureEntity::Pipe), settings, frame,
                                      [&](const MapGlobeFlowStroke& st) {
                                        strokes.resize(strokes.size() + 6);
                                        writeFlowDirectionStroke(strokes.data() + strokes.size() - 6, st.from,
                                                                 st.to, st.renderId, st.directionSign,
                                                                 st.halfWidthPx);
                                      });
    const auto [first, count] = flowRanges_[std::size_t(index)];
    if (strokes.size() != count || first + count > flowDirectionVertices_.size()) {
      return false;  // the marker count changed: the whole stream is laid out again
    }
    std::copy(strokes.cbegin(), strokes.cend(), flowDirectionVertices_.begin() + first);
  }
  return true;
}

// A stroke is two triangles whose six vertices carry the same two ends; only corner tells them
// apart, with x 0 or 1 and y -1 or 1. color holds data here: the render id and the direction sign.
void MapGlobeNetworkScene::writeFlowDirectionStroke(MapNetworkLinkVertex* out, const QVector3D& from,
                                                    const QVector3D& to, quint32 renderId, float sign,
                                                    float halfWidthPx) const {
  static constexpr float kStrokeCorners[6][2] = {{0, -1}, {1, -1}, {1, 1}, {0, -1}, {1, 1}, {0, 1}};
  // In pixels this is the difference from half the link's thickness: half width 1.5 on a 4 px link
  // gives -0.5. With metres the negated half width is stored instead.
  const float extra = symbology_.linkThicknessUnit == NetworkSymbologySizeUnit::Metres
                          ? -halfWidthPx
                          : halfWidthPx - 0.5f * float(symbology_.linkThicknessPixels);
  for (const auto& c : kStrokeCorners) {
    MapNetworkLinkVertex& v = *out++;
    v.position = from;
    v.otherEnd = to;
    v.corner = QVector2D(c[0], c[1]);
    v.color = QVector4D(float(renderId), 1.0f, sign, 1.0f);
    v.extraWidthPx = extra;
    v.widthDirection = QVector3D();
    v.renderId = renderId;
    v.kind = quint8(InfrastructureEntity::Pipe);
  }
}

// ---------------------------------------------------------------------------------------------
// Tank and reservoir models.

double MapGlobeNetworkScene::modelSizeM() const {
  // 0 stands for no usable size, and the rebuild methods then make no instances. For pixel icons
  // the result follows the scale: 32 px at 0.5 px/m is 64 m, so a new scale calls for new
  // instances.
  double size = 0.0;
  if (symbology_.iconSizeUnit == NetworkSymbologySizeUnit::Pixels) {
    if (!(flowDirectionPixelsPerMeter_ > 0.0)) {
      return 0.0;
    }
    size = double(symbology_.iconSizePixels) / flowDirectionPixelsPerMeter_;
  } else {
    size = symbology_.iconSizeMetres;
  }
  return std::isfinite(size) && size > 0.0 ? size : 0.0;
}

quint32 MapGlobeNetworkScene::selectedRenderIdOfKind(InfrastructureEntity kind) const {
  if (selectedEntityKind_ != kind || selectedEntityUuid_.isNull()) {
    return 0;
  }
  // The low 32 bits of a key are the render id and the next 8 the kind: 0x300000007 is kind 3, id
  // 7. An unknown uuid gives key 0 and so result 0, which stands for nothing selected.
  const quint64 key = entityKeyByUuid_.value(selectedEntityUuid_, 0);
  return ((key >> 32) & 0xffu) == quint64(kind) ? quint32(key & 0xffffffffu) : 0;
}

void MapGlobeNetworkScene::rebuildTankInstances() {
  // rebuildReservoirInstances leaves this counter alone, so running both adds one.
  ++rebuildCounts_.models;
  tankInstances_.clear();
  const float size = float(modelSizeM());
  if (!use3dIconModels_ || !symbology_.iconsVisible || !(size > 0.0f)) {
    return;
  }
  const quint32 selected = selectedRenderIdOfKind(InfrastructureEntity::Tank);
  for (const IconMarker& marker : iconMarkers_) {
    if (marker.kind != quint8(InfrastructureEntity::Tank)) {
      continue;
    }
    QVector3D x;
    QVector3D y;
    QVector3D up;
    if (!modelBasisAt(marker.position, &x, &y, &up)) {
      continue;
    }
    // The dimensions are radius, base height, shell height and roof height, read in that order by
    // mapGlobeBuildTankModelVertices: size 10 gives 4.4, 2, 7.8 and 2.6 m. The position is raised
    // 0.02 m along up.
    tankInstances_.append({marker.renderId, marker.position + 0.02f * up, x, y, up,
                           size * QVector4D(0.44f, 0.2f, 0.78f, 0.26f),
                           marker.renderId == selected ? 1.0f : 0.0f});
  }
}

void MapGlobeNetworkScene::rebuildReservoirInstances() {
  reservoirInstances_.clear();
  const float size = float(modelSizeM());
  if (!use3dIconModels_ || !symbology_.iconsVisible || !(size > 0.0f)) {
    return;
  }
  const quint32 selected = selectedRenderIdOfKind(InfrastructureEntity::Reservoir);
  for (const IconMarker& marker : iconMarkers_) {
    if (marker.kind != quint8(InfrastructureEntity::Reservoir)) {
      continue;
    }
    QVector3D x;
    QVector3D y;
    QVector3D up;
    if (!modelBasisAt(marker.position, &x, &y, &up)) {
      continue;
    }
    // Radius and height: size 10 gives 4.8 and 3.4 m.
    reservoirInstances_.append({marker.renderId, marker.position + 0.02f * up, x, y, up,
                                size * QVector2D(0.48f, 0.34f), marker.renderId == selected ? 1.0f : 0.0f});
  }
}

namespace {

// Builds one model in its local frame (x, y horizontal, z up) and places it.
class GlobeModelMeshWriter {
public:
  // Keeps the pointer to the list without owning it, so the list has to outlive the writer. With
  // the unit axes from modelBasisAt, local lengths are metres.
  GlobeModelMeshWriter(QList<MapGlobeModelVertex>* out, const QVector3D& position, const QVector3D& axisX,
                       const QVector3D& axisY, const QVector3D& axisZ, float selected, quint32 renderId)
      : out_(out),
        position_(position),
        x_(axisX),
        y_(axisY),
        z_(axisZ),
        selected_(selected),
        renderId_(renderId) {}

  void vertex(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
    MapGlobeModelVertex out;
    out.position = position_ + float(x) * x_ + float(y) * y_ + float(z) * z_;
    const QVector3D n = float(nx) * x_ + float(ny) * y_ + float(nz) * z_;
    out.normal = n.lengthSquared() > 0.0f ? n.normalized() : QVector3D();
    out.uv = QVector2D(float(u), float(v));
    out.selected = selected_;
    out.renderId = renderId_;
    out_->append(out);
  }

  // An outward wall (inward with vLow given) of n segments.
  void wall(double radius, double z0, double z1, double u0, double u1, double vTop, int n,
            bool inward = false, double vLow = 1.0) {
    for (int i = 0; i < n; ++i) {
      const double a0 = 2.0 * std::numbers::pi * i / n;
      const double a1 = 2.0 * std::numbers::pi * (i + 1) / n;
      const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
      // u runs on to u1 at the closing segment instead of returning to u0, so the texture isn't
      // squeezed backwards across the seam.
      const double ua = u0 + (u1 - u0) * i / n;
      const double ub = u0 + (u1 - u0) * (i + 1) / n;
      const double sign = inward ? -1.0 : 1.0;
      const double vBottom = inward ? vLow : 1.0;
      const auto A = [&](double c, double s, double u) {
        vertex(radius * c, radius * s, z0, sign * c, sign * s, 0.0, u, vBottom);
      };
      const auto B = [&](double c, double s, double u) {
        vertex(radius * c, radius * s, z1, sign * c, sign * s, 0.0, u, vTop);
      };
      // Each triangle is counter-clockwise seen from the side its normal points to, given the
      // left-handed axes of modelBasisAt; the inward wall swaps two corners to keep that.
      if (!inward) {
        A(c0, s0, ua), B(c1, s1, ub), A(c1, s1, ub);
        A(c0, s0, ua), B(c0, s0, ua), B(c1, s1, ub);
      } else {
        A(c0, s0, ua), A(c1, s1, ub), B(c1, s1, ub);
        A(c0, s0, ua), B(c1, s1, ub), B(c0, s0, ua);
      }
    }
  }

  // A fan of n triangles, 3n vertices. cu, cv, a and b set an ellipse in the texture: cu 0.8125
  // and a 0.1875 make u run from 0.625 to 1.
  void disc(double radius, double z, bool up, double cu, double cv, double a, double b, int n) {
    for (int i = 0; i < n; ++i) {
      const double a0 = 2.0 * std::numbers::pi * i / n;
      const double a1 = 2.0 * std::numbers::pi * (i + 1) / n;
      const double nz = up ? 1.0 : -1.0;
      const auto R = [&](double angle) {
        vertex(radius * std::cos(angle), radius * std::sin(angle), z, 0.0, 0.0, nz, cu + a * std::cos(angle),
               cv + b * std::sin(angle));
      };
      vertex(0.0, 0.0, z, 0.0, 0.0, nz, cu, cv);
      if (up) {
        R(a1), R(a0);
      } else {
        R(a0), R(a1);
      }
    }
  }

  // k is inner divided by outer, which makes the ring sample the same part of the texture ellipse
  // as a disc of the outer radius would.
  void ring(double inner, double outer, double z, double k, int n) {
    for (int i = 0; i < n; ++i) {
      const double a0 = 2.0 * std::numbers::pi * i / n;
      const double a1 = 2.0 * std::numbers::pi * (i + 1) / n;
      const auto I = [&](double angle) {
        vertex(inner * std::cos(angle), inner * std::sin(angle), z, 0.0, 0.0, 1.0,
               0.8125 + k * 0.1875 * std::cos(angle), 0.6875 + k * 0.3125 * std::sin(angle));
      };
      const auto O = [&](double angle) {
        vertex(outer * std::cos(angle), outer * std::sin(angle), z, 0.0, 0.0, 1.0,
               0.8125 + 0.1875 * std::cos(angle), 0.6875 + 0.3125 * std::sin(angle));
      };
      I(a0), O(a1), O(a0);
      I(a0), I(a1), O(a1);
    }
  }

  void plate(double x0, double w, double z0, double z1, double uLeft, double uRight, double vBottom,
             double vTop) {
    vertex(x0, -w, z0, 1, 0, 0, uLeft, vBottom);
    vertex(x0, w, z1, 1, 0, 0, uRight, vTop);
    vertex(x0, w, z0, 1, 0, 0, uRight, vBottom);
    vertex(x0, -w, z0, 1, 0, 0, uLeft, vBottom);
    vertex(x0, -w, z1, 1, 0, 0, uLeft, vTop);
    vertex(x0, w, z1, 1, 0, 0, uRight, vTop);
  }

  // Half an ellipsoid of radius 0.98 r and height hr, in 24 bands of 96 quads: 13824 vertices. The
  // tables have 97 and 25 entries because the loops read i + 1 up to 96 and j up to 24.
  void roof(double r, double zb, double hr) {
    // The cap's sines and cosines, once per build rather than per corner.
    static const struct RoofTables {
      double cosTheta[97], sinTheta[97], cosPhi[25], sinPhi[25];
      RoofTables() {
        for (int i = 0; i <= 96; ++i) {
          cosTheta[i] = std::cos(2.0 * std::numbers::pi * i / 96);
          sinTheta[i] = std::sin(2.0 * std::numbers::pi * i / 96);
        }
        for (int j = 0; j <= 24; ++j) {
          cosPhi[j] = std::cos(j / 24.0 * std::numbers::pi / 2.0);
          sinPhi[j] = std::sin(j / 24.0 * std::numbers::pi / 2.0);
        }
      }
    } t;
    const double R = 0.98 * r;
    const auto P = [&](int j, int i) {
      const double cp = t.cosPhi[j], sp = t.sinPhi[j], ct = t.cosTheta[i], st = t.sinTheta[i];
      const double k = R * cp / std::max(R, 1e-4);
      vertex(R * cp * ct, R * cp * st, zb + hr * sp, cp * ct, cp * st, sp, 0.8125 + 0.17625 * k * ct,
             0.1875 + 0.17625 * k * st);
    };
    for (int j = 1; j <= 24; ++j) {
      for (int i = 0; i < 96; ++i) {
        P(j - 1, i), P(j, i + 1), P(j - 1, i + 1);
        P(j - 1, i), P(j, i), P(j, i + 1);
      }
    }
  }

private:
  QList<MapGlobeModelVertex>* out_;
  QVector3D position_, x_, y_, z_;
  float selected_;
  quint32 renderId_;
};

// Instances beyond the stream budget are left out, with one warning per build.
template <typename Instance>
qsizetype globeModelInstancesWithinBudget(const QList<Instance>& instances, int perInstance,
                                          const char* name) {
  // Integer division, so only whole instances count towards the limit.
  const qsizetype limit = MapGlobeNetworkScene::kStreamVertexBudget / perInstance;
  if (instances.size() > limit) {
    qWarning().noquote() << QStringLiteral("globe network stream %1 reduced to %2 vertices (%3 asked for)")
                                .arg(QLatin1String(name))
                                .arg(limit * perInstance)
                                .arg(instances.size() * perInstance);
    return limit;
  }
  return instances.size();
}

}  // namespace

QList<MapGlobeTankModelVertex> mapGlobeBuildTankModelVertices(const QList<MapGlobeTankInstance>& instances) {
  QList<MapGlobeTankModelVertex> out;
  mapGlobeBuildTankModelVertices(instances, &out);
  return out;
}

// target must not be null. It is emptied first, so a caller can pass the same list for each build.
void mapGlobeBuildTankModelVertices(const QList<MapGlobeTankInstance>& instances,
                                    QList<MapGlobeTankModelVertex>* target) {
  QList<MapGlobeTankModelVertex>& out = *target;
  out.clear();
  const qsizetype count =
      globeModelInstancesWithinBudget(instances, kMapGlobeTankModelVertexCount, "tank models");
  // A tank writes 17142 vertices, 13824 of them for the roof, so the reserve covers it. A changed
  // segment count shifts that sum, and the budget check divides by kMapGlobeTankModelVertexCount.
  out.reserve(18000 * count);
  constexpr double kEu = 0.8125, kEv = 0.6875, kEa = 0.1875, kEb = 0.3125;
  for (qsizetype index = 0; index < count; ++index) {
    const MapGlobeTankInstance& t = instances.at(index);
    GlobeModelMeshWriter w(&out, t.position, t.axisX, t.axisY, t.axisZ, t.selected, t.renderId);
    const double r = t.dimensions.x(), hb = t.dimensions.y(), hs = t.dimensions.z(), hr = t.dimensions.w();
    const double top = hb + hs;
    w.wall(1.02 * r, 0.0, hb, 0.625, 1.0, 0.375, 96);
    w.disc(1.02 * r, 0.0, false, kEu, kEv, kEa, kEb, 96);
    w.disc(1.02 * r, hb, true, kEu, kEv, kEa, kEb, 96);
    w.wall(r, hb, top, 0.0, 0.625, 0.0, 96);
    w.disc(r, hb, false, kEu, kEv, kEa, kEb, 96);
    w.wall(1.05 * r, top - 0.08 * hs, top, 0.625, 1.0, 0.375, 96);
    w.disc(1.05 * r, top - 0.08 * hs, false, kEu, kEv, kEa, kEb, 96);
    // The roof starts a little below the shell's top and inside its radius, so the two overlap in
    // height at the rim.
    w.roof(r, top - 0.032 * hs, hr);
    // The lower edge of this small cylinder is buried in the roof: for size 10 it starts at 11.67
    // m, where the roof is at about 12.11 m, and its lid is at 12.32 m.
    w.wall(0.18 * r, top + 0.72 * hr, top + 0.97 * hr, 0.625, 1.0, 0.375, 48);
    w.disc(0.18 * r, top + 0.97 * hr, true, 0.8125, 0.1875, 0.1875, 0.1875, 48);
    w.plate(0.94 * r, 0.21 * r, 0.18 * hb, 0.18 * hb + 0.28 * hs, 0.26875, 0.35625, 0.89, 0.73);
  }
}

QList<MapGlobeReservoirModelVertex> mapGlobeBuildReservoirModelVertices(
    const QList<MapGlobeReservoirInstance>& instances) {
  QList<MapGlobeReservoirModelVertex> out;
  mapGlobeBuildReservoirModelVertices(instances, &out);
  return out;
}

void mapGlobeBuildReservoirModelVertices(const QList<MapGlobeReservoirInstance>& instances,
                                         QList<MapGlobeReservoirModelVertex>* target) {
  QList<MapGlobeReservoirModelVertex>& out = *target;
  out.clear();
  const qsizetype count =
      globeModelInstancesWithinBudget(instances, kMapGlobeReservoirModelVertexCount, "reservoir models");
  // A reservoir writes 3174 vertices, well inside the reserve.
  out.reserve(9000 * count);
  constexpr double kEu = 0.8125, kEv = 0.6875, kEa = 0.1875, kEb = 0.3125;
  for (qsizetype index = 0; index < count; ++index) {
    const MapGlobeReservoirInstance& t = instances.at(index);
    GlobeModelMeshWriter w(&out, t.position, t.axisX, t.axisY, t.axisZ, t.selected, t.renderId);
    const double r = t.dimensions.x(), h = t.dimensions.y();
    w.wall(r, 0.0, h, 0.0, 0.625, 0.0, 96);
    w.disc(r, 0.0, false, kEu, kEv, kEa, kEb, 96);
    // The last argument matches the outer wall, where v falls from 1 at the bottom to 0 at h: at
    // 0.84 h it is 0.16. The maximum guards the division when h is 0.
    w.wall(0.88 * r, 0.84 * h, h, 0.0, 0.625, 0.0, 96, true, 1.0 - 0.84 * h / std::max(h, 1e-4));
    w.wall(1.04 * r, 0.9 * h, h, 0.625, 1.0, 0.375, 96);
    w.disc(1.04 * r, 0.9 * h, false, kEu, kEv, kEa, kEb, 96);
    // Joins the inner wall at 0.88 r to the band at 1.04 r; k is 0.88 / 1.04, about 0.846.
    w.ring(0.88 * r, 1.04 * r, h, 0.88 * r / std::max(1.04 * r, 1e-4), 96);
    // Closes the basin at the lower edge of the inner wall.
    w.disc(0.88 * r, 0.84 * h, true, 0.8125, 0.1875, 0.1875, 0.1875, 96);
    w.plate(0.95 * r, 0.23 * r, 0.0, 0.62 * h, 0.25, 0.375, 0.985, 0.55);
  }
}

}  // namespace velto::map
