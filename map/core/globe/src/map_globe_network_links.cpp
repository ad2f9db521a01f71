// Link ribbons, demand-point attachment lines, draped pipe bends and the underground X-ray of the
// globe network scene.

#include <velto/map/map_globe_network_scene.h>

#include <velto/map/map_icon_atlas.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace velto::map {

using app::InfrastructureEntity;

namespace {

constexpr quint8 kGlobeLinksDemandPoint = quint8(InfrastructureEntity::DemandPoint);
// Two triangles per ribbon piece: the first number runs along the piece from 0 to 1, the second
// picks the side, -1 or 1.
constexpr float kGlobeRibbonCorners[6][2] = {{0, -1}, {1, -1}, {1, 1}, {0, -1}, {1, 1}, {0, 1}};
// A chord this short (between points no lower than 10 km below the ellipsoid, so at most 0.16 %
// shorter than on it) always belongs to a geodesic below one piece's length.
constexpr double kGlobeLinksOnePieceChordM = 4990.0;

const GeographicLib::Geodesic& globeLinksGeodesic() {
  return GeographicLib::Geodesic::WGS84();
}

double globeLinksChord(const GeoWgs84Ellipsoid::EcefPositionD& a, const GeoWgs84Ellipsoid::EcefPositionD& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

namespace MapGlobeLinkGeometry {

// Rounds up, so a span 2.3 pieces long gets 3. Zero, negative and non-finite lengths give one
// piece. Clamping happens in double, before the cast, so a huge length cannot overflow the int.
int curvedSegmentCount(double spanM) {
  if (!std::isfinite(spanM) || spanM <= 0.0) {
    return 1;
  }
  const double count = std::ceil(spanM / kPieceLengthM);
  return int(std::clamp(count, 1.0, double(kMaxPiecesPerSpan)));
}

// Cuts a span at even steps of t and passes the pieces on in order, each starting where the last
// one ended. With three pieces the cuts lie at t = 1/3 and 2/3. A maxPieces of zero or less sets
// no cap.
void emitCurvedSegments(const QVector3D& start, const QVector3D& end, double spanM,
                        const std::function<bool(double, QVector3D*)>& pointAt,
                        const std::function<void(const QVector3D&, const QVector3D&)>& emitSegment,
                        int maxPieces) {
  if (!emitSegment) {
    return;
  }
  int count = curvedSegmentCount(spanM);
  if (maxPieces > 0) {
    count = std::min(count, maxPieces);
  }
  QVector3D previous = start;
  for (int i = 1; i <= count; ++i) {
    // The last piece ends exactly on the given end point instead of a computed one, so
    // neighbouring spans meet without a gap.
    QVector3D next = end;
    if (i < count) {
      const double t = double(i) / double(count);
      // A failed lookup may have touched the output, so the point is set again, this time on the
      // straight chord.
      if (!pointAt || !pointAt(t, &next)) {
        next = start + (end - start) * float(t);
      }
    }
    emitSegment(previous, next);
    previous = next;
  }
}

// Unit vector across the ribbon, at right angles to both the segment and up. It is null when the
// ends lie within a micrometre of each other or the segment runs along up, where no sideways
// direction exists.
QVector3D widthDirection(const QVector3D& start, const QVector3D& end, const QVector3D& up) {
  const QVector3D d = end - start;
  if (d.lengthSquared() <= 1e-12f) {
    return {};
  }
  const QVector3D c = QVector3D::crossProduct(up, d);
  if (c.lengthSquared() <= 1e-12f) {
    return {};
  }
  return c.normalized();
}

void emitRibbonCorners(const QVector3D& start, const QVector3D& end, const QVector3D& direction,
                       const std::function<void(const MapGlobeRibbonCorner&)>& emitCorner) {
  if (!emitCorner) {
    return;
  }
  for (const auto& c : kGlobeRibbonCorners) {
    emitCorner({start, end, direction, c[0], c[1]});
  }
}

}  // namespace MapGlobeLinkGeometry

// Solves the inverse geodesic problem for length and starting azimuth. On failure the output is
// left untouched, and a null output turns the call into a plain validity check. Coinciding points
// succeed with length 0.
bool mapGlobeGeodesicSpanBetween(const model::CoordinateWGS84& a, const model::CoordinateWGS84& b,
                                 MapGlobeGeodesicSpan* span) {
  if (!std::isfinite(a.longitude_deg) || !std::isfinite(a.latitude_deg) || !std::isfinite(b.longitude_deg) ||
      !std::isfinite(b.latitude_deg)) {
    return false;
  }
  double s12 = 0.0;
  double azi1 = 0.0;
  double azi2 = 0.0;
  globeLinksGeodesic().Inverse(a.latitude_deg, a.longitude_deg, b.latitude_deg, b.longitude_deg, s12, azi1,
                               azi2);
  if (!std::isfinite(s12) || !std::isfinite(azi1) || s12 < 0.0) {
    return false;
  }
  if (span) {
    span->geodesicDistanceM = s12;
    span->startAzimuthDeg = azi1;
  }
  return true;
}

// An offset of practically zero returns the coordinate bit for bit, without a round trip through
// the conversion. If the conversion fails, the undisplaced coordinate is used.
model::CoordinateWGS84 mapGlobeCoordinateWithDeclutterOffset(const model::CoordinateWGS84& coordinate,
                                                             const QPointF& offset) {
  if (std::abs(offset.x()) <= 1e-12 && std::abs(offset.y()) <= 1e-12) {
    return coordinate;
  }
  model::CoordinateWGS84 moved = coordinate;
  double lon = 0.0;
  double lat = 0.0;
  if (GeoWgs84Ellipsoid::offsetGeodetic(coordinate.longitude_deg, coordinate.latitude_deg, offset.x(),
                                        offset.y(), &lon, &lat)) {
    moved.longitude_deg = lon;
    moved.latitude_deg = lat;
  }
  return moved;
}

// Null for a segment without length or without a normal; writeLinkPiece() stores that null in the
// vertices as it is.
QVector3D MapGlobeNetworkScene::linkWidthDirection(const QVector3D& start, const QVector3D& end) const {
  if ((end - start).lengthSquared() <= 1e-12f) {
    return {};
  }
  // The ellipsoid's normal through the midpoint: within 1e-9 rad of the geodetic up there for
  // anything drawn less than 10 km from the surface, and without the iterative inversion.
  const QVector3D mid = (start + end) * 0.5f;
  const QVector3D up = MapGlobeFlowGeometry::ellipsoidNormalAt(mid, MapGlobeFlowFrame{renderOrigin_});
  if (up.isNull()) {
    return {};
  }
  return MapGlobeLinkGeometry::widthDirection(start, end, up);
}

// The output must have room for six vertices. Appending and re-draping in place both go through
// here, so a rewritten piece has the same layout as a fresh one. All six vertices carry both ends
// and differ only in the corner.
void MapGlobeNetworkScene::writeLinkPiece(MapNetworkLinkVertex* out, quint8 kind, quint32 renderId,
                                          const QVector3D& start, const QVector3D& end) const {
  const QVector3D w = linkWidthDirection(start, end);
  const QVector4D color(float(renderId), kind == kGlobeLinksDemandPoint ? 0.0f : 1.0f, 0.0f, 1.0f);
  for (const auto& c : kGlobeRibbonCorners) {
    MapNetworkLinkVertex& v = *out++;
    v.position = start;
    v.otherEnd = end;
    v.corner = QVector2D(c[0], c[1]);
    v.color = color;
    v.extraWidthPx = 0.0f;
    v.widthDirection = w;
    v.renderId = renderId;
    v.kind = kind;
  }
}

void MapGlobeNetworkScene::appendLinkSegment(quint8 kind, quint32 renderId, const QVector3D& start,
                                             const QVector3D& end, bool indexed) {
  // Has to run before the vertices are appended, because the current size is the index of the
  // first one. runLinkPass() passes false and registers one range for the whole link instead.
  if (indexed) {
    linkVertexIndices_.append(mapGlobeEntityKey(kind, renderId), int(linkVertices_.size()), 6);
  }
  MapNetworkLinkVertex piece[6];
  writeLinkPiece(piece, kind, renderId, start, end);
  for (const MapNetworkLinkVertex& v : piece) {
    linkVertices_.append(v);
  }
}

// Emits the pieces of one span along its geodesic, with the height running linearly from h0 to h1.
// The piece count comes from the span, after any cut to the budget, so a later call for the same
// span yields the same number of pieces.
void MapGlobeNetworkScene::emitSpanPieces(
    const LinkSpan& span, const std::function<void(const QVector3D&, const QVector3D&)>& emitPiece) const {
  if (span.pieces == 1) {
    emitPiece(span.p0, span.p1);  // the common case, without the geodesic line
    return;
  }
  std::function<bool(double, QVector3D*)> pointAt;
  std::optional<GeographicLib::GeodesicLine> line;
  if (span.geodesicOk && std::isfinite(span.geodesic.startAzimuthDeg)) {
    // The line is set up once per span and then queried for each cut. DISTANCE_IN is needed for
    // Position() to accept a distance; without it no coordinates would come back.
    line.emplace(
        globeLinksGeodesic().Line(span.c0.latitude_deg, span.c0.longitude_deg, span.geodesic.startAzimuthDeg,
                                  GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                                      GeographicLib::Geodesic::DISTANCE_IN));
    pointAt = [&](double t, QVector3D* out) {
      const double d = span.geodesic.geodesicDistanceM * t;
      if (!std::isfinite(d)) {
        return false;
      }
      double lat = 0.0;
      double lon = 0.0;
      line->Position(d, lat, lon);
      if (!std::isfinite(lat) || !std::isfinite(lon)) {
        return false;
      }
      model::CoordinateWGS84 c;
      c.longitude_deg = lon;
      c.latitude_deg = lat;
      *out = ecefPositionAtHeight(c, span.h0 + (span.h1 - span.h0) * t);
      return true;
    };
  }
  // The count is worked out again from the length, and span.pieces acts as the cap that carries
  // the budget cut.
  MapGlobeLinkGeometry::emitCurvedSegments(span.p0, span.p1,
                                           span.geodesicOk ? span.geodesic.geodesicDistanceM : 0.0, pointAt,
                                           emitPiece, span.pieces);
}

// Works in three steps: measure all spans and count their pieces, shrink the counts to the vertex
// budget, then emit ribbons, paths and icon markers. The budget factor needs the total, which is
// why nothing is emitted while measuring.
void MapGlobeNetworkScene::runLinkPass() {
  const QList<app::NetworkRenderLink>& links = retainedScene_.links;
  drapedSpans_.clear();
  bendSpans_.clear();
  // First every span is measured (and every bend draped) so that the pieces can be cut to the
  // stream budget before anything is emitted.
  struct LinkPlan {
    qsizetype link = 0;
    qsizetype firstSpan = 0;
    qsizetype spanCount = 0;
  };
  std::vector<LinkSpan> spans;
  std::vector<LinkPlan> plans;
  plans.reserve(std::size_t(links.size()));
  qsizetype reserveCount = retainedScene_.attachments.size();
  for (const app::NetworkRenderLink& link : links) {
    if (!hiddenEntityUuids_.contains(link.uuid)) {
      reserveCount += std::max<qsizetype>(link.points.size() - 1, 0);
    }
  }
  spans.reserve(std::size_t(reserveCount));
  const double g = effectiveGroundOffsetM();
  qint64 requestedPieces = 0;
  for (qsizetype li = 0; li < links.size(); ++li) {
    const app::NetworkRenderLink& link = links.at(li);
    const qsizetype n = link.points.size();
    if (hiddenEntityUuids_.contains(link.uuid) || n < 2) {
      continue;
    }
    LinkPlan plan{li, qsizetype(spans.size()), 0};
    // True while the previous point was usable. An unusable point breaks the chain, so no span
    // bridges it: of A, bad, B, C only B to C is drawn.
    bool chain = false;
    model::CoordinateWGS84 c0;
    double h0 = 0.0;
    QVector3D p0;
    GeoWgs84Ellipsoid::EcefPositionD s0;
    int bend0 = -1;
    for (qsizetype i = 0; i < n; ++i) {
      model::CoordinateWGS84 c = link.points.at(i);
      if (!mapCoordinateUsable(c.longitude_deg, c.latitude_deg)) {
        chain = false;
        continue;
      }
      // Only the end points follow the declutter offset of their nodes, which keeps the link
      // attached to nodes that were moved apart. Bends stay where they are.
      if (i == 0) {
        c = mapGlobeCoordinateWithDeclutterOffset(c, declutterOffsetOf(link.fromNodeRenderId));
      } else if (i == n - 1) {
        c = mapGlobeCoordinateWithDeclutterOffset(c, declutterOffsetOf(link.toNodeRenderId));
      }
      // A missing elevation falls back to the lowest node elevation, and to 0 if that is not
      // finite either.
      double e = i < link.pointElevationsM.size() ? link.pointElevationsM.at(i) : minimumNodeElevationM_;
      if (!std::isfinite(e)) {
        e = std::isfinite(minimumNodeElevationM_) ? minimumNodeElevationM_ : 0.0;
      }
      // An elevation of 120 m at an exaggeration of 2 with an offset of 1 m is drawn at 241 m.
      double h = e * verticalExaggeration_ + g;
      int bend = -1;
      // Inner points of pipes take their height from the surface instead of their own elevation.
      // The sampled surface height is stored with the coordinate so that
      // refreshDrapedPipeBendHeights() can tell later whether it moved.
      if (link.kind == InfrastructureEntity::Pipe && i > 0 && i < n - 1 && surfaceHeightResolver_) {
        double s = 0.0;
        h = drapedHeightM(c, &s);
        // Read before the append, so it is the index the new bend gets.
        bend = int(drapedPipeBends_.size());
        drapedPipeBends_.append({c, s});
      }
      const GeoWgs84Ellipsoid::EcefPositionD ecef =
          GeoWgs84Ellipsoid::geodeticToEcefD(c.longitude_deg, c.latitude_deg, h);
      // The origin is subtracted in double before narrowing. Earth-centred coordinates run to
      // about 6.4 million metres, where neighbouring floats are half a metre apart.
      const QVector3D p(float(ecef.x - renderOrigin_.x), float(ecef.y - renderOrigin_.y),
                        float(ecef.z - renderOrigin_.z));
      if (chain) {
        LinkSpan span;
        span.c0 = c0;
        span.c1 = c;
        span.h0 = h0;
        span.h1 = h;
        span.p0 = p0;
        span.p1 = p;
        span.bend0 = bend0;
        // Skips the costly inverse problem for short spans, which keep their initial piece count.
        // The chord is taken from the double positions, not from the rounded float ones.
        span.bend1 = bend;
        // Above -10 km a chord this short lies over a geodesic of less than one piece.
        if (std::min(h0, h) < -10000.0 || globeLinksChord(s0, ecef) >= kGlobeLinksOnePieceChordM) {
          span.geodesicOk = mapGlobeGeodesicSpanBetween(c0, c, &span.geodesic);
          span.pieces = MapGlobeLinkGeometry::curvedSegmentCount(
              span.geodesicOk ? span.geodesic.geodesicDistanceM : 0.0);
        }
        requestedPieces += span.pieces;
        spans.push_back(span);
        ++plan.spanCount;
      }
      chain = true;
      c0 = c;
      h0 = h;
      p0 = p;
      s0 = ecef;
      bend0 = bend;
    }
    // Stored even when no span came out, so the link's uuid still gets its key in the emitting
    // loop.
    plans.push_back(plan);
  }

  // Beyond the budget every span keeps its share of pieces, at least one.
  const qint64 attachmentVertices = 6 * qint64(retainedScene_.attachments.size());
  // Six vertices per piece, plus one uncut segment of six for each attachment, since
  // runAttachmentPass() appends to the same stream afterwards.
  const qint64 requestedVertices = 6 * requestedPieces + attachmentVertices;
  double factor = 1.0;
  if (requestedVertices > streamVertexBudget_) {
    const qint64 room = std::max<qint64>(streamVertexBudget_ - attachmentVertices, 0);
    // With a budget of 6000 vertices and 100 attachments, 5400 vertices or 900 pieces remain. If
    // 1800 were requested, the factor is 0.5.
    factor = double(room / 6) / double(std::max<qint64>(requestedPieces, 1));
  }
  qint64 keptPieces = 0;
  if (factor < 1.0) {
    for (LinkSpan& span : spans) {
      // Rounds down but keeps one piece, so no span disappears: at a factor of 0.5, five pieces
      // become two and a single piece stays.
      span.pieces = std::max(1, int(std::floor(double(span.pieces) * factor)));
      keptPieces += span.pieces;
    }
  } else {
    keptPieces = requestedPieces;
  }
  // Called with equal numbers too when nothing was cut.
  noteReducedStream(QStringLiteral("links"), requestedVertices, 6 * keptPieces + attachmentVertices);
  linkVertices_.reserve(qsizetype(6 * keptPieces + attachmentVertices));
  // One pair per bend: first the span that ends at it, then the span that starts at it, with -1
  // for none. A bend next to an unusable point has just one.
  bendSpans_.assign(std::size_t(drapedPipeBends_.size()), {-1, -1});

  for (const LinkPlan& plan : plans) {
    const app::NetworkRenderLink& link = links.at(plan.link);
    const quint8 kind = quint8(link.kind);
    LinkPath path;
    path.renderId = link.renderId;
    path.kind = kind;
    path.segments.reserve(plan.spanCount);
    const int firstVertex = int(linkVertices_.size());
    // Adds one path segment for each six ribbon vertices. redrapeMovedBends() relies on that
    // pairing to find a piece in both lists.
    const auto emitPiece = [this, kind, &link, &path](const QVector3D& a, const QVector3D& b) {
      appendLinkSegment(kind, link.renderId, a, b, false);
      const float length = (b - a).length();
      path.segments.append({a, b, length});
      path.lengthM += double(length);
    };
    for (qsizetype si = plan.firstSpan; si < plan.firstSpan + plan.spanCount; ++si) {
      LinkSpan& span = spans[std::size_t(si)];
      if (span.bend0 >= 0 || span.bend1 >= 0) {
        // Kept so that a moved bend re-drapes only its own pieces.
        span.firstVertex = int(linkVertices_.size());
        // The index this path will have once it is appended below. It holds because a path with at
        // least one span has segments and is not skipped.
        span.path = int(linkPaths_.size());
        span.firstSegment = int(path.segments.size());
        const int index = int(drapedSpans_.size());
        if (span.bend0 >= 0) {
          bendSpans_[std::size_t(span.bend0)][1] = index;
        }
        if (span.bend1 >= 0) {
          bendSpans_[std::size_t(span.bend1)][0] = index;
        }
        // Stores a copy, so the vertex, path and segment positions must be filled in first.
        drapedSpans_.push_back(span);
      }
      emitSpanPieces(span, emitPiece);
    }
    entityKeyByUuid_.insert(link.uuid, mapGlobeEntityKey(kind, link.renderId));
    if (linkVertices_.size() > firstVertex) {
      linkVertexIndices_.append(mapGlobeEntityKey(kind, link.renderId), firstVertex,
                                int(linkVertices_.size()) - firstVertex);
    }
    if (path.segments.isEmpty()) {
      continue;
    }
    // Puts the icon at half the drawn length. For segments of 30, 50 and 20 m the half is 50, so
    // the marker lies 20 m into the second segment, at t = 0.4.
    if (mapHasIcon(link.kind) && float(path.lengthM) > 0.0f) {
      const double half = path.lengthM * 0.5;
      double covered = 0.0;
      for (const MapGlobeFlowSegment& segment : path.segments) {
        const double l = double((segment.end - segment.start).length());
        // Passing over empty segments avoids a division by zero below.
        if (l <= 0.0) {
          continue;
        }
        if (covered + l >= half) {
          const double t = std::clamp((half - covered) / l, 0.0, 1.0);
          iconMarkers_.append(
              {kind, link.renderId, segment.start + (segment.end - segment.start) * float(t)});
          break;
        }
        covered += l;
      }
    }
    linkPaths_.append(std::move(path));
  }
}

// Draws one straight segment from each demand point to its target, appended after the links.
// Entries whose demand point is hidden or where either coordinate is unusable are left out.
void MapGlobeNetworkScene::runAttachmentPass(const QHash<quint32, QVector3D>& drapedDemandPositions) {
  // A link thickness of 4 pixels gives 0.75 - 2 = -1.25. The value is stored in the vertices, so
  // it goes stale as soon as the thickness or its unit changes.
  const float extra = symbology_.linkThicknessUnit == NetworkSymbologySizeUnit::Metres
                          ? -0.75f
                          : 0.75f - 0.5f * float(symbology_.linkThicknessPixels);
  for (const app::NetworkRenderDemandPointAttachment& a : retainedScene_.attachments) {
    if (hiddenEntityUuids_.contains(a.demandPointUuid) ||
        !mapCoordinateUsable(a.demandPointCoordinate.longitude_deg, a.demandPointCoordinate.latitude_deg) ||
        !mapCoordinateUsable(a.targetCoordinate.longitude_deg, a.targetCoordinate.latitude_deg)) {
      continue;
    }
    // A draped position handed in by the caller wins, so the line begins where the demand point
    // itself is drawn. Otherwise the decluttered coordinate at the lowest node elevation is used.
    const auto draped = drapedDemandPositions.constFind(a.demandPointRenderId);
    const QVector3D start =
        draped != drapedDemandPositions.cend()
            ? *draped
            : ecefPosition(mapGlobeCoordinateWithDeclutterOffset(a.demandPointCoordinate,
                                                                 declutterOffsetOf(a.demandPointRenderId)),
                           minimumNodeElevationM_);
    const QVector3D end = ecefPosition(
        a.targetCoordinate, std::isfinite(a.targetElevationM) ? a.targetElevationM : minimumNodeElevationM_);
    const qsizetype first = linkVertices_.size();
    appendLinkSegment(kGlobeLinksDemandPoint, a.demandPointRenderId, start, end);
    // Touches only the six vertices just added; writeLinkPiece() sets the extra width to 0.
    for (qsizetype i = first; i < linkVertices_.size(); ++i) {
      linkVertices_[i].extraWidthPx = extra;
    }
  }
}

// Samples the surface under each bend again and redraws if one moved by 5 cm or more. Returns true
// when geometry changed, which prepareFrame() turns into dirty groups.
bool MapGlobeNetworkScene::refreshDrapedPipeBendHeights() {
  if (!surfaceHeightResolver_ || drapedPipeBends_.isEmpty()) {
    return false;
  }
  QList<int> moved;
  for (qsizetype i = 0; i < drapedPipeBends_.size(); ++i) {
    double s = 0.0;
    // Failed or non-finite samples count as height 0.
    if (!surfaceHeightResolver_(drapedPipeBends_.at(i).coordinate, &s) || !std::isfinite(s)) {
      s = 0.0;
    }
    // The comparison is with the height last drawn, which small moves do not update, so slow drift
    // adds up: from 10.00 m, 10.03 is ignored and 10.06 triggers.
    if (std::abs(s - drapedPipeBends_.at(i).surfaceHeightM) >= 0.05) {
      moved.append(int(i));
    }
  }
  if (moved.isEmpty()) {
    return false;
  }
  if (!redrapeMovedBends(moved)) {
    rebuildNetworkGeometry();
  }
  return true;
}

// Moves only what the moved bends carry: their spans' pieces and path segments, the flow
// chevrons of those paths (in place while their marker counts hold), the highlights and the
// demand points, giving what the whole rebuild gives. False when that cannot be done in place.
bool MapGlobeNetworkScene::redrapeMovedBends(const QList<int>& moved) {
  // The buried runs depend on the bends as well and are not patched here, so an active X-ray needs
  // the whole rebuild. Differing counts mean the span table does not describe the current bends.
  if (undergroundXRayEnabled_ || qsizetype(bendSpans_.size()) != drapedPipeBends_.size()) {
    return false;
  }
  QList<int> spans;
  // All span ends are updated before any piece is written, because a span between two moved bends
  // needs both new ends.
  for (int b : moved) {
    double s = 0.0;
    DrapedPipeBend& bend = drapedPipeBends_[b];
    const double h = drapedHeightM(bend.coordinate, &s);
    bend.surfaceHeightM = s;
    const QVector3D p = ecefPositionAtHeight(bend.coordinate, h);
    const std::array<int, 2>& touching = bendSpans_[std::size_t(b)];
    if (touching[0] >= 0) {
      LinkSpan& span = drapedSpans_[std::size_t(touching[0])];
      span.h1 = h;
      span.p1 = p;
      spans.append(touching[0]);
    }
    if (touching[1] >= 0) {
      LinkSpan& span = drapedSpans_[std::size_t(touching[1])];
      span.h0 = h;
      span.p0 = p;
      spans.append(touching[1]);
    }
  }
  // Two neighbouring moved bends name the span between them twice. Spans 0, 1, 1, 2 become 0, 1,
  // 2, and each is rewritten once.
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
  QList<int> paths;
  for (int index : spans) {
    const LinkSpan& span = drapedSpans_[std::size_t(index)];
    // Earlier spans may already be rewritten at this point; returning false makes the caller
    // rebuild everything.
    if (span.path < 0 || span.path >= linkPaths_.size()) {
      return false;
    }
    LinkPath& path = linkPaths_[span.path];
    int piece = 0;
    emitSpanPieces(span, [&](const QVector3D& a, const QVector3D& b) {
      // Piece k of a span sits six vertices apart: with firstVertex 120, piece 2 fills vertices
      // 132 to 137 and segment firstSegment + 2.
      const qsizetype v = span.firstVertex + 6 * qsizetype(piece);
      const qsizetype g = span.firstSegment + piece;
      if (v + 6 <= linkVertices_.size() && g < path.segments.size()) {
        writeLinkPiece(linkVertices_.data() + v, path.kind, path.renderId, a, b);
        path.segments[g] = {a, b, (b - a).length()};
      }
      ++piece;
    });
    paths.append(span.path);
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  // Summed afresh from all segments, since several spans of one path may have changed length.
  for (int index : paths) {
    LinkPath& path = linkPaths_[index];
    path.lengthM = 0.0;
    for (const MapGlobeFlowSegment& segment : path.segments) {
      path.lengthM += double(segment.lengthM);
    }
  }
  if (!rewriteFlowDirectionsOf(paths)) {
    rebuildFlowDirections();
  }
  // A true result means the demand points moved and were refreshed along with it; otherwise the
  // highlights still show the old ribbons.
  if (!refreshDemandPointHeights()) {
    rebuildHighlights();  // the moved ribbons' copies
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Underground X-ray.

namespace MapGlobeUndergroundGeometry {

// Picks how finely a span is sampled against the terrain: half the smallest usable spacing at its
// ends and middle, but no less than 0.25 m, or 20 m if none is usable. Spacings of 10, 4 and 8 m
// give steps of 2 m, so 25 m take 13 steps. The result lies between 1 and 128.
int subdivisionCount(double lengthM, const std::function<double(double)>& sampleSpacingAt) {
  double smallest = std::numeric_limits<double>::infinity();
  if (sampleSpacingAt) {
    for (double t : {0.0, 0.5, 1.0}) {
      const double v = sampleSpacingAt(t);
      if (std::isfinite(v) && v > 0.0) {
        smallest = std::min(smallest, v);
      }
    }
  }
  const double spacing = std::isfinite(smallest) ? std::max(0.5 * smallest, 0.25) : 20.0;
  if (!std::isfinite(lengthM) || lengthM <= 0.0) {
    return 1;
  }
  return int(std::clamp(std::ceil(lengthM / spacing), 1.0, 128.0));
}

// Tests count + 1 evenly spaced samples and joins buried neighbours into runs. A run begins at the
// last clear sample before it, so the crossing is covered on both sides: with four steps and only
// t = 0.5 buried, it reaches from 0.25 to 0.75.
void emitBuriedRuns(int count, const std::function<bool(double)>& isBuried,
                    const std::function<void(double, double)>& emitRun) {
  if (count < 1 || !isBuried || !emitRun) {
    return;
  }
  bool open = false;
  double runStart = 0.0;
  double previous = 0.0;
  for (int i = 0; i <= count; ++i) {
    const double t = double(i) / double(count);
    const bool buried = isBuried(t);
    if (buried && !open) {
      open = true;
      runStart = previous;
    } else if (!buried && open) {
      // The run reaches the first clear sample, past the crossing.
      emitRun(runStart, t);
      open = false;
    }
    previous = t;
  }
  // Still buried at the last sample, so the run closes at the end of the span.
  if (open) {
    emitRun(runStart, 1.0);
  }
}

}  // namespace MapGlobeUndergroundGeometry

// Clears both lists before checking the switches, so turning the X-ray off leaves them empty. Link
// points are placed by the same rules as in runLinkPass(), which keeps the X-ray lines on top of
// the drawn ribbons. junctionInstances_ has to be up to date beforehand, as buried junctions are
// copied from it.
void MapGlobeNetworkScene::rebuildUndergroundXRayGeometry() {
  ++rebuildCounts_.undergroundXRay;
  undergroundLinkVertices_.clear();
  undergroundJunctionInstances_.clear();
  if (!undergroundXRayEnabled_ || !terrainElevationResolver_) {
    return;
  }
  const double g = effectiveGroundOffsetM();
  const double minimum = std::isfinite(minimumNodeElevationM_) ? minimumNodeElevationM_ : 0.0;
  for (const app::NetworkRenderLink& link : retainedScene_.links) {
    const qsizetype n = link.points.size();
    if (hiddenEntityUuids_.contains(link.uuid) || n < 2) {
      continue;
    }
    bool chain = false;
    model::CoordinateWGS84 c0;
    double e0 = 0.0;
    QVector3D p0;
    for (qsizetype i = 0; i < n; ++i) {
      model::CoordinateWGS84 c = link.points.at(i);
      if (!mapCoordinateUsable(c.longitude_deg, c.latitude_deg)) {
        chain = false;
        continue;
      }
      if (i == 0) {
        c = mapGlobeCoordinateWithDeclutterOffset(c, declutterOffsetOf(link.fromNodeRenderId));
      } else if (i == n - 1) {
        c = mapGlobeCoordinateWithDeclutterOffset(c, declutterOffsetOf(link.toNodeRenderId));
      }
      double e = i < link.pointElevationsM.size() ? link.pointElevationsM.at(i) : minimum;
      if (!std::isfinite(e)) {
        e = minimum;
      }
      QVector3D p;
      if (link.kind == InfrastructureEntity::Pipe && i > 0 && i < n - 1 && surfaceHeightResolver_) {
        double s = 0.0;
        const double h = drapedHeightM(c, &s);
        // Turns the draped height back into an elevation, so the depth test can treat bends like
        // other points: 241 m with an offset of 1 m and an exaggeration of 2 gives 120 m.
        e = (h - g) / verticalExaggeration_;
        p = ecefPositionAtHeight(c, h);
      } else {
        p = ecefPositionAtHeight(c, drawnHeightM(e));
      }
      if (chain) {
        appendUndergroundSubdivisions(quint8(link.kind), link.renderId, c0, e0, p0, c, e, p);
      }
      chain = true;
      c0 = c;
      e0 = e;
      p0 = p;
    }
  }
  if (junctionInstances_.isEmpty()) {
    return;
  }
  QHash<quint32, qsizetype> byId;
  byId.reserve(junctionInstances_.size());
  for (qsizetype i = 0; i < junctionInstances_.size(); ++i) {
    byId.insert(junctionInstances_.at(i).renderId, i);
  }
  undergroundJunctionInstances_.reserve(junctionInstances_.size());
  // Depths are compared in drawn metres, so the margin grows with the exaggeration: 0.3 at a
  // factor of 3.
  const double threshold = 0.1 * verticalExaggeration_;
  for (const app::NetworkRenderNode& node : retainedScene_.nodes) {
    if (node.kind != InfrastructureEntity::Junction || hiddenEntityUuids_.contains(node.uuid) ||
        !mapCoordinateUsable(node.coordinate.longitude_deg, node.coordinate.latitude_deg)) {
      continue;
    }
    const double e = std::isfinite(node.elevationM) ? node.elevationM : minimum;
    const model::CoordinateWGS84 c =
        mapGlobeCoordinateWithDeclutterOffset(node.coordinate, declutterOffsetOf(node.renderId));
    double terrain = 0.0;
    double spacing = 0.0;
    // Without a terrain height it cannot be said whether the junction is buried, so it is left
    // out.
    if (!terrainElevationResolver_(c, &terrain, &spacing)) {
      continue;
    }
    const double depth = (std::isfinite(terrain) ? terrain : 0.0) * verticalExaggeration_ - drawnHeightM(e);
    // Needs a drawn instance as well; its copy gives the underground junction the same position
    // and size.
    const auto it = byId.constFind(node.renderId);
    if (depth > threshold && it != byId.cend()) {
      undergroundJunctionInstances_.append(junctionInstances_.at(*it));
    }
  }
}

// True means the geometry was rebuilt, even if the result happens to be the same.
bool MapGlobeNetworkScene::refreshUndergroundXRayGeometry() {
  if (!undergroundXRayEnabled_ || !terrainElevationResolver_ ||
      (retainedScene_.links.isEmpty() && retainedScene_.nodes.isEmpty())) {
    return false;
  }
  rebuildUndergroundXRayGeometry();
  return true;
}

// Finds the buried parts of one span: it chooses a step count, compares terrain and pipe height at
// every step, and hands each buried run on to be drawn.
void MapGlobeNetworkScene::appendUndergroundSubdivisions(quint8 kind, quint32 renderId,
                                                         const model::CoordinateWGS84& c0, double e0,
                                                         const QVector3D& p0,
                                                         const model::CoordinateWGS84& c1, double e1,
                                                         const QVector3D& p1) {
  MapGlobeGeodesicSpan span;
  const bool spanOk = mapGlobeGeodesicSpanBetween(c0, c1, &span);
  // Without a geodesic the straight distance serves as length, and the coordinates between the
  // ends are interpolated in degrees.
  const double lengthM = spanOk ? span.geodesicDistanceM : double((p1 - p0).length());
  const GeographicLib::Geodesic& geodesic = globeLinksGeodesic();
  const auto coordinateAt = [&](double t) {
    // The ends return the given coordinates instead of computed ones. The altitude is taken from
    // c0 so that it stays the same along the span.
    if (t >= 1.0) {
      model::CoordinateWGS84 c = c1;
      c.altitude_m = c0.altitude_m;
      return c;
    }
    model::CoordinateWGS84 c = c0;
    if (t <= 0.0) {
      return c;
    }
    if (spanOk) {
      const double d = t * span.geodesicDistanceM;
      if (std::isfinite(c0.latitude_deg) && std::isfinite(span.startAzimuthDeg) && std::isfinite(d)) {
        double lat = 0.0;
        double lon = 0.0;
        geodesic.Direct(c0.latitude_deg, c0.longitude_deg, span.startAzimuthDeg, d, lat, lon);
        if (std::isfinite(lat) && std::isfinite(lon)) {
          c.latitude_deg = lat;
          c.longitude_deg = lon;
        }
      }
    } else {
      c.longitude_deg = c0.longitude_deg + (c1.longitude_deg - c0.longitude_deg) * t;
      c.latitude_deg = c0.latitude_deg + (c1.latitude_deg - c0.latitude_deg) * t;
    }
    return c;
  };
  const auto elevationAt = [&](double t) { return e0 + (e1 - e0) * t; };
  const double threshold = 0.1 * verticalExaggeration_;
  const auto spacingAt = [&](double t) {
    double elevation = 0.0;
    double spacing = 0.0;
    if (!terrainElevationResolver_ || !terrainElevationResolver_(coordinateAt(t), &elevation, &spacing)) {
      // Zero stands for no answer; subdivisionCount() ignores spacings that are not positive.
      return 0.0;
    }
    return spacing;
  };
  const int count = MapGlobeUndergroundGeometry::subdivisionCount(lengthM, spacingAt);
  const auto isBuried = [&](double t) {
    double terrain = 0.0;
    double spacing = 0.0;
    // Unresolved terrain counts as clear, so a run ends there.
    if (!terrainElevationResolver_ || !terrainElevationResolver_(coordinateAt(t), &terrain, &spacing)) {
      return false;
    }
    const double depth =
        (std::isfinite(terrain) ? terrain : 0.0) * verticalExaggeration_ - drawnHeightM(elevationAt(t));
    return depth > threshold;
  };
  const auto emitRun = [&](double t0, double t1) {
    // Runs that touch an end reuse the given position, so they join the neighbouring span exactly.
    const auto positionAt = [&](double t) {
      if (t <= 0.0) {
        return p0;
      }
      if (t >= 1.0) {
        return p1;
      }
      return ecefPositionAtHeight(coordinateAt(t), drawnHeightM(elevationAt(t)));
    };
    appendUndergroundCurvedRun(kind, renderId, coordinateAt(t0), elevationAt(t0), positionAt(t0),
                               coordinateAt(t1), elevationAt(t1), positionAt(t1));
  };
  MapGlobeUndergroundGeometry::emitBuriedRuns(count, isBuried, emitRun);
}

// Draws one buried run as a curve. The geodesic is solved anew between the ends of the run, so t
// runs from 0 to 1 within the run and not within the whole span.
void MapGlobeNetworkScene::appendUndergroundCurvedRun(quint8 kind, quint32 renderId,
                                                      const model::CoordinateWGS84& c0, double e0,
                                                      const QVector3D& p0, const model::CoordinateWGS84& c1,
                                                      double e1, const QVector3D& p1) {
  MapGlobeGeodesicSpan span;
  const bool spanOk = mapGlobeGeodesicSpanBetween(c0, c1, &span);
  const double spanM = spanOk ? span.geodesicDistanceM : 0.0;
  const GeographicLib::Geodesic& geodesic = globeLinksGeodesic();
  const auto pointAt = [&](double t, QVector3D* out) {
    const double d = span.geodesicDistanceM * t;
    // Returning false makes emitCurvedSegments() fall back to the straight chord.
    if (!spanOk || !std::isfinite(d)) {
      return false;
    }
    double lat = 0.0;
    double lon = 0.0;
    geodesic.Direct(c0.latitude_deg, c0.longitude_deg, span.startAzimuthDeg, d, lat, lon);
    if (!std::isfinite(lat) || !std::isfinite(lon)) {
      return false;
    }
    model::CoordinateWGS84 c;
    c.longitude_deg = lon;
    c.latitude_deg = lat;
    *out = ecefPositionAtHeight(c, drawnHeightM(e0 + (e1 - e0) * t));
    return true;
  };
  MapGlobeLinkGeometry::emitCurvedSegments(
      p0, p1, spanM, pointAt,
      [&](const QVector3D& a, const QVector3D& b) { appendUndergroundLinkSegment(kind, renderId, a, b); });
}

void MapGlobeNetworkScene::appendUndergroundLinkSegment(quint8 kind, quint32 renderId, const QVector3D& start,
                                                        const QVector3D& end) {
  // Once the next six vertices would exceed the budget, the segment is dropped and the reduction
  // noted. Unlike runLinkPass(), which thins all spans evenly, this keeps what came first: a
  // budget of 6000 holds 1000 segments.
  if (undergroundLinkVertices_.size() + 6 > streamVertexBudget_) {
    noteReducedStream(QStringLiteral("underground links"), undergroundLinkVertices_.size() + 6,
                      undergroundLinkVertices_.size());
    return;
  }
  const QVector3D w = linkWidthDirection(start, end);
  const QVector4D color(float(renderId), kind == kGlobeLinksDemandPoint ? 0.0f : 1.0f, 0.0f, 1.0f);
  for (const auto& c : kGlobeRibbonCorners) {
    MapNetworkLinkVertex v;
    v.position = start;
    v.otherEnd = end;
    v.corner = QVector2D(c[0], c[1]);
    v.color = color;
    v.widthDirection = w;
    v.renderId = renderId;
    v.kind = kind;
    undergroundLinkVertices_.append(v);
  }
}

}  // namespace velto::map
