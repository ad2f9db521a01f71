// The revision graph's GPU frame as draw lists: the same picture as the painter drawing, made of
// triangles and SDF glyph quads, touching only what the index finds in view.

#include <velto/app/projects/project_graph_bgfx_scene.h>

#include <velto/app/projects/project_revision_graph.h>
#include <velto/app/projects_client/project_graph_display.h>
#include <velto/map/map_bgfx_glyph_atlas.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QCoreApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::app {

namespace {

using map::MapBgfxHudCanvas;
using map::MapBgfxHudPoint;
using map::MapBgfxHudRect;
using Stats = ProjectGraphBgfxScene::Stats;
using View = ProjectGraphBgfxScene::View;
using Index = ProjectGraphBgfxScene::Index;

const QColor kSceneHeadGreen(57, 184, 145);
const QColor kSceneDatabaseTeal(50, 174, 173);
const QColor kScenePersonalAmber(222, 169, 46);
const QColor kScenePendingGrey(126, 130, 134);
const QColor kSceneStatusRing(13, 20, 28);
constexpr double kSceneGridSpacing = 36.0;
// The dots vanish once 36 graph units cover fewer than 12 pixels, that is below a scale of 1/3.
// Besides avoiding clutter, this bounds the number of rectangles drawGrid can add for a viewport.
constexpr double kSceneGridMinimumPixels = 12.0;
// In pixels at any zoom. The query padding in build comes to at least 12 pixels as well, so a card
// that passes this margin is also found by the index; raise both together.
constexpr double kCardMarginPixels = 12.0;

// Replaces the colour's own alpha instead of multiplying by it; the one-argument overload keeps
// the alpha the colour came with.
std::uint32_t argbOf(const QColor& colour, int alpha) {
  QColor c = colour;
  c.setAlpha(alpha);
  return std::uint32_t(c.rgba());
}

std::uint32_t argbOf(const QColor& colour) {
  return std::uint32_t(colour.rgba());
}

MapBgfxHudRect hudRect(const QRectF& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

// Neighbouring cubics share an end point, so n of them need 3n + 1 points: 4, 7, 10 and so on.
// With another count, such as 5 or 6, drawEdge ignores the route and uses the straight or bent
// connector.
bool validRoute(const QList<QPointF>& route) {
  return route.size() >= 4 && (route.size() - 1) % 3 == 0;
}

// Everything one build carries from step to step.
struct Frame {
  // The references point at build's arguments and its local stats, so a Frame must not outlive
  // that call. The budget is shared by the whole frame: sceneText hands its address to the atlas,
  // so the order of drawing decides which texts get first claim on it.
  MapBgfxHudCanvas& canvas;
  const ProjectGraphBgfxScene::TextTarget& target;
  const View& view;
  Stats& stats;
  int budget;
  QFont bold;
  QFont small;

  // Graph units to viewport pixels. With scale 0.5 and offset (100, 40), graph point (200, 60)
  // lands on (200, 70). The query in build is the inverse and must change with it.
  QPointF toPixels(QPointF p) const { return p * view.viewScale + view.viewOffset; }
  QRectF toPixels(const QRectF& r) const {
    return {toPixels(r.topLeft()), QSizeF(r.width() * view.viewScale, r.height() * view.viewScale)};
  }
  QColor role(QPalette::ColorRole r) const { return view.palette.color(QPalette::Current, r); }
};

void sceneText(Frame& f, const QString& string, const QFont& font, const QRectF& rect, double scale,
               std::uint32_t argb) {
  // The negated comparisons also reject NaN sizes. Callers rely on this: insets subtracted from a
  // small card can leave a zero or negative rectangle, which simply yields no text.
  if (string.isEmpty() || !(rect.width() > 0.0) || !(rect.height() > 0.0)) {
    return;
  }
  // Measured unscaled, drawn scaled.
  const QFontMetricsF metrics(font);
  // The metrics are those of the unscaled font, so the pixel width is converted back first. A 100
  // pixel rectangle at scale 0.5 elides at 200, which keeps the same cut at different zoom levels,
  // apart from the truncation to whole units.
  const QString elided = metrics.elidedText(string, Qt::ElideRight, double(int(rect.width() / scale)));
  if (elided.isEmpty()) {
    return;
  }
  // Centres the scaled line height: a 24 pixel rectangle with a 20 unit line at scale 0.5 starts 7
  // pixels down. A line taller than the rectangle starts above its top.
  const double y = rect.top() + (rect.height() - metrics.height() * scale) / 2.0;
  if (f.target.glyphAtlas->emitLine(f.target.textCanvas, elided, font, rect.left(), y, scale, argb,
                                    &f.budget)) {
    ++f.stats.textsEmitted;
  } else {
    ++f.stats.textsDeferred;
  }
}

// Takes pixels and a colour that is already premultiplied, unlike the helpers that take argb.
// Consecutive segments are separate quads with no join between them; cubic and strokeEllipse keep
// their steps short enough for that to show little.
void appendSegmentQuad(MapBgfxHudCanvas& canvas, QPointF a, QPointF b, double width, std::uint32_t abgr) {
  const QPointF d = b - a;
  const double length = std::hypot(d.x(), d.y());
  // A zero length would divide by zero below, as when two control points of a degenerate curve
  // coincide.
  if (!(length > 0.0) || !(width > 0.0)) {
    return;
  }
  // The normal scaled to half the width. From (0, 0) to (10, 0) with width 2 it is (0, 1), giving
  // corners (0, 1), (10, 1), (10, -1) and (0, -1).
  const QPointF q = QPointF(-d.y(), d.x()) * (width / 2.0 / length);
  // Must be read before the four vertices are appended, since the indices count from the first of
  // them.
  const auto base = std::uint32_t(canvas.vertices.size());
  const float u = canvas.solidUv[0];
  const float v = canvas.solidUv[1];
  for (const QPointF& p : {a + q, b + q, b - q, a - q}) {
    canvas.vertices.append({float(p.x()), float(p.y()), u, v, abgr});
  }
  for (std::uint32_t i : {0U, 1U, 2U, 0U, 2U, 3U}) {
    canvas.indices.append(base + i);
  }
}

// Points in graph units, width in pixels. Dashed: segments 1, 4, 5, 8, 9, ... drawn.
void cubic(Frame& f, QPointF g0, QPointF g1, QPointF g2, QPointF g3, double width, std::uint32_t argb,
           bool dashed) {
  const QPointF p0 = f.toPixels(g0);
  const QPointF p1 = f.toPixels(g1);
  const QPointF p2 = f.toPixels(g2);
  const QPointF p3 = f.toPixels(g3);
  const auto dist = [](QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); };
  // The control polygon is at least as long as the curve, so its length gives a cheap step count
  // of about 9 pixels each: 300 pixels make 34 segments. Above 864 pixels the cap of 96 applies
  // and the steps grow longer.
  const double polygon = dist(p0, p1) + dist(p1, p2) + dist(p2, p3);
  const double raw = std::ceil(polygon / 9.0);
  // Converting NaN or infinity to int is undefined, hence the finite check before the cast.
  const int n = std::isfinite(raw) ? int(std::clamp(raw, 4.0, 96.0)) : 4;
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  QPointF previous = p0;
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n;
    const double u = 1.0 - t;
    const QPointF current = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    // The dash pattern follows the segment number, so it restarts with each cubic of a route, and
    // previous has to advance over the gaps too.
    if (!dashed || (i & 2) == 0) {
      appendSegmentQuad(f.canvas, previous, current, width, abgr);
    }
    previous = current;
  }
}

void drawGrid(Frame& f) {
  const double d = kSceneGridSpacing * f.view.viewScale;
  if (d < kSceneGridMinimumPixels) {
    return;
  }
  const QRectF& r = f.view.viewportRect;
  const std::uint32_t colour = argbOf(f.role(QPalette::PlaceholderText), 27);
  // Anchors the dots to graph point (0, 0) so they move with panning. fmod keeps the sign of the
  // offset: with a spacing of 36, an offset of -10 starts at -10, which is skipped when the
  // viewport begins at 0, and the next dot is at 26.
  const double x0 = std::fmod(f.view.viewOffset.x(), d);
  const double y0 = std::fmod(f.view.viewOffset.y(), d);
  for (double x = x0; x < r.right(); x += d) {
    for (double y = y0; y < r.bottom(); y += d) {
      if (x >= r.left() && y >= r.top()) {
        f.canvas.fillRect({x, y, 1.0, 1.0}, colour);
      }
    }
  }
}

struct EdgeStyle {
  std::uint32_t argb;
  double width;
};

// Widths are in graph units; drawEdge multiplies them by the scale. Tree and fold edges share the
// default style. An edge wider than 3.0 would also need the padding in build raised.
EdgeStyle edgeStyle(const Frame& f, Index::Type type) {
  switch (type) {
    case Index::ParentEdge:
      return {argbOf(f.role(QPalette::Highlight), 115), 3.0};
    case Index::HeadEdge:
      return {argbOf(kSceneHeadGreen, 190), 2.5};
    default:
      return {argbOf(f.role(QPalette::Highlight), 145), 2.5};
  }
}

void drawEdge(Frame& f, const Index::Edge& edge, Index::Type type) {
  const EdgeStyle style = edgeStyle(f, type);
  const double width = style.width * f.view.viewScale;
  const QPointF a = edge.startPoint;
  const QPointF c = edge.endPoint;
  const bool routed = validRoute(edge.route);
  const bool straight = std::abs(a.x() - c.x()) < 0.01;
  double minX = std::min(a.x(), c.x());
  double maxX = std::max(a.x(), c.x());
  double minY = std::min(a.y(), c.y());
  double maxY = std::max(a.y(), c.y());
  // A cubic stays inside the hull of its control points, so their extremes bound the curve without
  // evaluating it. For the standard connector the bend is added on both sides, which covers either
  // sign of topDown.
  if (routed) {
    for (const QPointF& p : edge.route) {
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
    }
  } else if (!straight) {
    minY -= std::abs(edge.bend);
    maxY += std::abs(edge.bend);
  }
  // Room in pixels for the stroke. It also gives a vertical edge some width: its raw box is zero
  // wide, and QRectF::intersects reports no overlap for such a rectangle.
  const double grow = std::max(3.0 + width, 12.0);
  const QRectF box =
      f.toPixels(QRectF(minX, minY, maxX - minX, maxY - minY)).adjusted(-grow, -grow, grow, grow);
  if (!box.intersects(f.view.viewportRect)) {
    return;
  }
  if (routed) {
    // Long merges cross thousands of layers: only segments that can touch the window are cut.
    for (qsizetype k = 0; k + 3 < edge.route.size(); k += 3) {
      // p[3] of one cubic is p[0] of the next, hence the step of 3: seven points give cubics
      // starting at 0 and 3.
      const QPointF* p = edge.route.constData() + k;
      const QRectF segment = f.toPixels(QRectF(QPointF(std::min({p[0].x(), p[1].x(), p[2].x(), p[3].x()}),
                                                       std::min({p[0].y(), p[1].y(), p[2].y(), p[3].y()})),
                                               QPointF(std::max({p[0].x(), p[1].x(), p[2].x(), p[3].x()}),
                                                       std::max({p[0].y(), p[1].y(), p[2].y(), p[3].y()}))));
      if (segment.adjusted(-grow, -grow, grow, grow).intersects(f.view.viewportRect)) {
        cubic(f, p[0], p[1], p[2], p[3], width, style.argb, edge.dashed);
      }
    }
  } else if (straight) {
    const QPointF pa = f.toPixels(a);
    const QPointF pc = f.toPixels(c);
    f.canvas.line(pa.x(), pa.y(), pc.x(), pc.y(), width, style.argb);
  } else {
    // The control points leave each end vertically. From (0, 0) to (100, 80) with bend 40 they are
    // (0, 40) and (100, 40); with topDown off the sign flips, so the curve leaves the start
    // upwards.
    const double b = f.view.topDown ? edge.bend : -edge.bend;
    cubic(f, a, QPointF(a.x(), a.y() + b), QPointF(c.x(), c.y() - b), c, width, style.argb, edge.dashed);
  }
}

struct CardLook {
  std::uint32_t border;
  std::uint32_t fill;
  double radius;
  double borderWidth;
};

// Personal takes precedence: a node that is both personal and pending is amber.
QColor serverBase(const ProjectGraphNode& node) {
  if (node.personal) {
    return kScenePersonalAmber;
  }
  return node.pending ? kScenePendingGrey : kSceneDatabaseTeal;
}

// Radius and border width are graph units, scaled later by drawCard. A kind without its own case
// gets the highlight look.
CardLook cardLook(const Frame& f, const ProjectGraphNode& node, bool selected) {
  switch (ProjectGraphNodeKind(node.kind)) {
    case ProjectGraphNodeKind::Revision:
      return {selected ? argbOf(f.role(QPalette::Highlight)) : argbOf(f.role(QPalette::PlaceholderText), 125),
              argbOf(f.role(QPalette::Window)), 12.0, selected ? 3.0 : 1.4};
    case ProjectGraphNodeKind::Server: {
      const QColor base = serverBase(node);
      const int fillAlpha = node.personal ? (selected ? 185 : 145) : (selected ? 100 : 64);
      return {argbOf(base, selected ? 255 : 230), argbOf(base, fillAlpha), 15.0, selected ? 3.4 : 2.2};
    }
    case ProjectGraphNodeKind::Head:
      return {argbOf(kSceneHeadGreen, selected ? 255 : 175), argbOf(kSceneHeadGreen, selected ? 100 : 35),
              11.0, selected ? 3.4 : 1.8};
    default:
      return {argbOf(f.role(QPalette::Highlight), selected ? 255 : 140),
              argbOf(f.role(QPalette::Highlight), selected ? 100 : 24), 11.0, selected ? 3.4 : 1.8};
  }
}

// Centre, radii and width are in graph units. Angles run from the right-hand side towards larger
// y, so an endAngle of pi traces the lower half as seen on screen.
void strokeEllipse(Frame& f, QPointF centre, double rx, double ry, int segments, double endAngle,
                   double width, std::uint32_t argb) {
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  QPointF previous = f.toPixels(centre + QPointF(rx, 0.0));
  for (int i = 1; i <= segments; ++i) {
    const double a = endAngle * i / segments;
    const QPointF current = f.toPixels(centre + QPointF(rx * std::cos(a), ry * std::sin(a)));
    appendSegmentQuad(f.canvas, previous, current, width * f.view.viewScale, abgr);
    previous = current;
  }
}

void drawServerDecorations(Frame& f, const ProjectGraphNode& node, const QRectF& r, std::uint32_t border) {
  const double k = f.view.viewScale;
  const double x = r.x();
  const double y = r.y();
  f.canvas.strokeRoundedRect(hudRect(f.toPixels(QRectF(x + 16, y + 20, 27, 26))), 5 * k, 1.7 * k, border);
  // Centred on the body, 16 + 27 / 2 = 29.5, with half its width as radius, so the ellipse meets
  // both sides. The half ellipse below uses 24 segments to keep the same angular step.
  strokeEllipse(f, QPointF(x + 29.5, y + 24), 13.5, 4.0, 48, 2.0 * std::numbers::pi, 1.7, border);
  strokeEllipse(f, QPointF(x + 29.5, y + 33), 13.5, 4.0, 24, std::numbers::pi, 1.7, border);
  if (!node.statusColor.isValid()) {
    return;
  }
  const QPointF dot = f.toPixels(QPointF(x + r.width() - 19, y + 18));
  // Order matters: the larger dark disc goes first and the status colour covers its middle,
  // leaving a rim one graph unit wide.
  for (const auto& [radius, argb] :
       {std::pair{6.5 * k, argbOf(kSceneStatusRing, 210)}, std::pair{5.5 * k, argbOf(node.statusColor)}}) {
    if (radius > 0.0) {
      f.canvas.fillCircle(dot.x(), dot.y(), radius, argb);
    }
  }
}

void drawCardTexts(Frame& f, const ProjectGraphNode& node, const QRectF& r, bool selected) {
  const double k = f.view.viewScale;
  const double x = r.x();
  const double y = r.y();
  const double w = r.width();
  const double h = r.height();
  const std::uint32_t text = argbOf(f.role(QPalette::Text));
  const std::uint32_t placeholder = argbOf(f.role(QPalette::PlaceholderText));
  if (node.kind == qint32(ProjectGraphNodeKind::Revision)) {
    if (selected) {
      f.canvas.fillRoundedRect(hudRect(f.toPixels(QRectF(x, y + 10, 5, h - 20))), 2 * k,
                               argbOf(f.role(QPalette::Highlight)));
    }
    sceneText(f, ProjectRevisionGraph::revisionDisplayTitle(node), f.bold,
              f.toPixels(QRectF(x + 16, y + 10, w - 28, 24)), k, text);
    sceneText(f, node.caption, f.small, f.toPixels(QRectF(x + 16, y + 38, w - 28, 20)), k, placeholder);
    return;
  }
  const bool server = node.kind == qint32(ProjectGraphNodeKind::Server);
  // The server inset clears the icon, which ends at 16 + 27 = 43. The trim of 33 clears the status
  // dot, which reaches 19 + 6.5 = 25.5 in from the right edge. The caption starts below the dot,
  // so it trims just 12.
  const double inset = server ? 53.0 : 14.0;
  const double trim = server ? 33.0 : 12.0;
  const QString title = server && node.personal ? QStringLiteral("\u265B ") + node.title : node.title;
  sceneText(f, title, f.bold, f.toPixels(QRectF(x + inset, y + 6, w - inset - trim, h - 38)), k, text);
  const std::uint32_t captionColour =
      node.kind == qint32(ProjectGraphNodeKind::Head) ? argbOf(kSceneHeadGreen) : placeholder;
  sceneText(f, node.caption, f.small, f.toPixels(QRectF(x + inset, y + 35, w - inset - 12, h - 41)), k,
            captionColour);
}

void drawCard(Frame& f, const ProjectGraphNode& node) {
  const QRectF r = projectGraphNodeRect(node);
  const QRectF pixels = f.toPixels(r);
  const QRectF allowed = f.view.viewportRect.adjusted(-kCardMarginPixels, -kCardMarginPixels,
                                                      kCardMarginPixels, kCardMarginPixels);
  // Returning before the counter is what makes cardsCulled in build include cards the index found
  // but this test dropped.
  if (!pixels.intersects(allowed)) {
    return;
  }
  const bool selected = node.id == f.view.selection;
  const CardLook look = cardLook(f, node, selected);
  const double k = f.view.viewScale;
  f.canvas.fillConvexPolygon(MapBgfxHudCanvas::roundedRectOutline(hudRect(pixels), look.radius * k, false),
                             look.fill);
  f.canvas.strokeRoundedRect(hudRect(pixels), look.radius * k, look.borderWidth * k, look.border);
  ++f.stats.cardsDrawn;
  drawCardTexts(f, node, r, selected);
  if (node.kind == qint32(ProjectGraphNodeKind::Server)) {
    drawServerDecorations(f, node, r, look.border);
  }
}

void drawFold(Frame& f, const ProjectGraphBgfxScene::Fold& fold) {
  // The card is 224 by 58 graph units around its centre. The text insets further down are plain
  // pixels, so far zoomed out the text rectangles reach zero height and sceneText drops both
  // lines.
  const QRectF p = f.toPixels(QRectF(fold.center - QPointF(112, 29), QSizeF(224, 58)));
  if (!p.intersects(f.view.viewportRect)) {
    return;
  }
  const double k = f.view.viewScale;
  const QColor highlight = f.role(QPalette::Highlight);
  f.canvas.fillConvexPolygon(MapBgfxHudCanvas::roundedRectOutline(hudRect(p), 10 * k, false),
                             argbOf(highlight, 28));
  f.canvas.strokeRoundedRect(hudRect(p), 10 * k, 2 * k, argbOf(highlight, 180));
  const std::uint32_t text = argbOf(f.role(QPalette::Text));
  sceneText(f,
            QCoreApplication::translate("ProjectRevisionGraph", "+ %n hidden revision(s)", nullptr,
                                        fold.hiddenCount),
            f.small, QRectF(p.x() + 8, p.y() + 3, p.width() - 16, p.height() / 2 - 3), k, text);
  sceneText(f, QCoreApplication::translate("ProjectRevisionGraph", "Click to unfold"), f.small,
            QRectF(p.x() + 8, p.y() + p.height() / 2, p.width() - 16, p.height() / 2 - 3), k, text);
  ++f.stats.foldsDrawn;
}

}  // namespace

ProjectGraphBgfxScene::Stats ProjectGraphBgfxScene::build(map::MapBgfxHudCanvas* canvas,
                                                          map::MapBgfxHudTextCache* cache,
                                                          const TextTarget& target, const Index& index,
                                                          const View& view) {
  Stats stats;
  // On unusable input the counters stay zero and both canvases keep their previous content,
  // because the clearing comes afterwards.
  if (canvas == nullptr || cache == nullptr || target.textCanvas == nullptr || target.glyphAtlas == nullptr ||
      !(view.viewScale > 0.0) || !(view.viewportRect.width() > 0.0) || !(view.viewportRect.height() > 0.0)) {
    return stats;
  }
  canvas->clear();
  target.textCanvas->clear();
  // Must precede any drawing: appendSegmentQuad copies these coordinates into each vertex it adds.
  canvas->solidUv = cache->whiteUv;
  cache->atlasReset = false;
  // Done while textCanvas is empty, so no line of this frame has been laid out with the glyphs
  // being dropped.
  if (target.glyphAtlas->full) {
    target.glyphAtlas->clear();
  }
  Frame f{*canvas, target, view, stats, std::max(1, target.glyphBudget), view.font, view.font};
  f.bold.setWeight(QFont::Bold);
  // pointSizeF is -1 for a font sized in pixels; small then stays at the view's size. Otherwise 10
  // becomes 9, with a floor of 7.
  if (view.font.pointSizeF() > 0.0) {
    f.small.setPointSizeF(std::max(view.font.pointSizeF() - 1.0, 7.0));
  }

  canvas->fillRect(hudRect(view.viewportRect), argbOf(f.role(QPalette::Base)));
  drawGrid(f);
  if (index.sceneNodes.isEmpty()) {
    sceneText(f, QStringLiteral("No revisions to display"), f.bold,
              view.viewportRect.adjusted(24, 15, -24, -15), view.viewScale,
              argbOf(f.role(QPalette::PlaceholderText)));
    return stats;
  }

  // At least 12 pixels, expressed in graph units: 24 units at scale 0.5, and 15 / 4 = 3.75 at
  // scale 4. The 3.0 is the widest edge style, so the query reaches as far as the margin drawEdge
  // tests with.
  const double pad = std::max(3.0 * view.viewScale + 3.0, 12.0) / view.viewScale;
  const QRectF query((view.viewportRect.topLeft() - view.viewOffset) / view.viewScale - QPointF(pad, pad),
                     view.viewportRect.size() / view.viewScale + QSizeF(2 * pad, 2 * pad));
  QList<int> visible;
  index.visibleItems(query, visible);
  stats.visibleItemCount = int(visible.size());
  // Totals for the whole index, not for what is in view, unlike cardsDrawn and foldsDrawn.
  stats.treeEdgeCount = index.treeEdgeCount;
  stats.parentEdgeCount = index.parentEdgeCount;
  stats.headEdgeCount = index.headEdgeCount;

  // Three passes over the same list fix the stacking: edges, then cards over them, then omission
  // cards. The test below depends on the edge types having the lowest enum values.
  for (int i : visible) {
    const Index::Item& item = index.sceneItems[i];
    if (item.itemType <= Index::HeadEdge) {
      drawEdge(f, index.sceneEdges[item.subjectIndex], item.itemType);
    }
  }
  for (int i : visible) {
    const Index::Item& item = index.sceneItems[i];
    if (item.itemType == Index::CardItem) {
      drawCard(f, index.sceneNodes[item.subjectIndex]);
    }
  }
  stats.cardsCulled = int(index.sceneNodes.size()) - stats.cardsDrawn;
  for (int i : visible) {
    const Index::Item& item = index.sceneItems[i];
    if (item.itemType == Index::FoldItem) {
      drawFold(f, index.sceneFolds[item.subjectIndex]);
    }
  }
  return stats;
}

ProjectGraphBgfxScene::Stats ProjectGraphBgfxScene::build(map::MapBgfxHudCanvas* canvas,
                                                          map::MapBgfxHudTextCache* cache,
                                                          const TextTarget& target,
                                                          const QList<ProjectGraphNode>& nodes,
                                                          const QList<Fold>& folds, const View& view) {
  // Rebuilds the index on each call, so a caller drawing many frames of one graph should keep an
  // Index and use the other overload.
  Index index;
  index.rebuild(nodes, folds, view.topDown);
  return build(canvas, cache, target, index, view);
}

}  // namespace velto::app
