// Label placement: candidates, priorities, the collision grid, the four positions around a
// symbol and the fade.

#include <velto/map/map_bgfx_labels.h>
#include <velto/map/map_retained_network_scene.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::map {
namespace {

using app::InfrastructureEntity;

// Halves away from zero.
double nearest(double v) {
  return std::round(v);
}

// One per segment of a link: `clipStart` is the parameter from 0 to 1 along the whole segment
// where it enters the area, `length` the visible part in pixels.
struct VisiblePart {
  double clipStart = 0.0;
  double length = 0.0;
};

struct ScreenPoint {
  double x = 0.0;
  double y = 0.0;
};

// The part of the segment a→b inside 0..width × 0..height as entry and exit parameters; false
// when nothing of it is inside.
bool clipSegment(ScreenPoint a, ScreenPoint b, double width, double height, double* t0, double* t1) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // One entry per edge: left, right, top, bottom. A negative p means the segment enters across
  // that edge, a positive one that it leaves. From (-50, 10) to (150, 10) in a 100 x 100 area,
  // enter becomes 0.25 and leave 0.75.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x, width - a.x, a.y, height - a.y};
  double enter = 0.0;
  double leave = 1.0;
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is either wholly outside it or not limited by it.
    if (p[i] == 0.0) {
      if (q[i] < 0.0)
        return false;
    } else {
      const double r = q[i] / p[i];
      if (p[i] < 0.0)
        enter = std::max(enter, r);
      else
        leave = std::min(leave, r);
    }
  }
  *t0 = enter;
  *t1 = leave;
  return enter <= leave;
}

// The symbol rectangle of each kind, asked of the caller's function once per build.
class SymbolRects {
public:
  // Keeps a reference, so the function must outlive this object. The value of a kind is used as an
  // array index and must stay below 256.
  explicit SymbolRects(const MapBgfxLabels::SymbolRectFunction& function) : function_(function) {}

  // Moved to the anchor; zero size at the anchor without a usable rectangle.
  MapBgfxHudRect at(InfrastructureEntity kind, double x, double y) {
    const auto k = static_cast<std::size_t>(kind);
    if (!known_[k]) {
      // Set before the answer is examined, so a kind without a usable rectangle is not asked for
      // again either.
      known_[k] = true;
      if (function_) {
        const MapBgfxHudRect r = function_(kind);
        if (!r.isEmpty() && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
            std::isfinite(r.height))
          rects_[k] = r;
      }
    }
    const MapBgfxHudRect& r = rects_[k];
    return {r.x + x, r.y + y, r.width, r.height};
  }

private:
  const MapBgfxLabels::SymbolRectFunction& function_;
  std::array<bool, 256> known_{};
  std::array<MapBgfxHudRect, 256> rects_{};
};

// floor for the cell arithmetic, clamped to 0 .. count - 1 before any conversion.
int cellOf(double v, int count) {
  const double c = v / MapBgfxLabels::kCellSize;
  // The negated test sends NaN and everything left of the second cell to cell 0; with 48-pixel
  // cells, 100 lies in cell 2. Clamping comes first because converting an out-of-range double to
  // int is undefined.
  if (!(c >= 1.0))
    return 0;
  if (c >= count - 1)
    return count - 1;
  return static_cast<int>(c);  // truncation is floor for c >= 1
}

}  // namespace

// The lowest number is placed first: reservoirs and tanks, then links other than pipes, remaining
// node kinds, pipes, and demand points last. place() sizes its table for 0 to 4, so a new value
// beyond that needs a larger one.
int MapBgfxLabels::priority(InfrastructureEntity kind, bool isLink) {
  if (isLink) {
    return kind == InfrastructureEntity::Pipe ? 3 : 1;
  }
  switch (kind) {
    case InfrastructureEntity::Reservoir:
    case InfrastructureEntity::Tank:
      return 0;
    case InfrastructureEntity::DemandPoint:
      return 4;
    default:
      return 2;
  }
}

void MapBgfxLabels::resetGrid(const QSizeF& size) {
  // Past the cap the border cells take the rest (cellRange clamps), so an absurd area costs no
  // absurd grid.
  const auto count = [](double extent) {
    // A width of 1000 needs 21 columns; a tiny area still gets one.
    const double cells = std::ceil(extent / kCellSize);
    return cells >= kMaxGridCells ? kMaxGridCells : std::max(1, static_cast<int>(cells));
  };
  const int columns = count(size.width());
  const int rows = count(size.height());
  // With unchanged dimensions the cell lists are emptied and reused instead of allocated anew for
  // each build.
  if (columns == gridColumns && rows == gridRows) {
    for (QList<GridEntry>& cell : gridCells)
      cell.clear();
  } else {
    gridColumns = columns;
    gridRows = rows;
    gridCells = QList<QList<GridEntry>>(static_cast<qsizetype>(columns) * rows);
  }
  labelRects.clear();
  obstacleRects.clear();
  obstacleEntries_.clear();
  obstaclesIndexed_ = -1;  // index on the next read
}

void MapBgfxLabels::cellRange(const MapBgfxHudRect& rect, int* firstColumn, int* firstRow, int* lastColumn,
                              int* lastRow) const {
  *firstColumn = cellOf(rect.x, gridColumns);
  *lastColumn = cellOf(rect.x + rect.width, gridColumns);
  *firstRow = cellOf(rect.y, gridRows);
  *lastRow = cellOf(rect.y + rect.height, gridRows);
}

void MapBgfxLabels::indexObstacles() const {
  // After resetGrid the marker is -1, which no size equals, so even a build without obstacles gets
  // a start table that fits the grid. Later insertions change the size and cause a fresh index.
  if (obstaclesIndexed_ == obstacleRects.size())
    return;
  // All cells' obstacle entries in one list, cell after cell, each cell's in insertion order:
  // counted, then filled.
  const qsizetype cells = gridCells.size();
  // Counts are kept one slot late, so the running sum turns them into start positions: cells with
  // 2, 0 and 3 entries give 0, 2, 2, 5. The last value is the total, and a cell's end is the next
  // cell's start.
  obstacleCellStart_.assign(static_cast<std::size_t>(cells) + 1, 0);
  for (const MapBgfxHudRect& rect : obstacleRects) {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    cellRange(rect, &c0, &r0, &c1, &r1);
    for (int row = r0; row <= r1; ++row)
      for (int column = c0; column <= c1; ++column)
        ++obstacleCellStart_[static_cast<std::size_t>(column + static_cast<qsizetype>(gridColumns) * row) +
                             1];
  }
  for (std::size_t c = 1; c < obstacleCellStart_.size(); ++c)
    obstacleCellStart_[c] += obstacleCellStart_[c - 1];
  obstacleEntries_.resize(obstacleCellStart_.back());
  // A separate copy advances as entries are written, because the start positions are still needed
  // for reading.
  std::vector<std::int64_t> fill(obstacleCellStart_.begin(), obstacleCellStart_.end() - 1);
  for (qsizetype index = 0; index < obstacleRects.size(); ++index) {
    const MapBgfxHudRect& rect = obstacleRects[index];
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    cellRange(rect, &c0, &r0, &c1, &r1);
    for (int row = r0; row <= r1; ++row)
      for (int column = c0; column <= c1; ++column)
        obstacleEntries_[static_cast<std::size_t>(
            fill[static_cast<std::size_t>(column + static_cast<qsizetype>(gridColumns) * row)]++)] = {~index,
                                                                                                      rect};
  }
  obstaclesIndexed_ = obstacleRects.size();
}

// Tests every entry of the cells the rectangle touches. A rectangle spanning several cells may be
// tested more than once, which does not matter for a yes or no answer.
bool MapBgfxLabels::overlaps(const MapBgfxHudRect& r, std::int64_t ignoredObstacle) const {
  if (gridCells.isEmpty())
    return false;
  indexObstacles();
  const auto hits = [&r](const MapBgfxHudRect& e) {
    // Strict comparisons: rectangles that merely share an edge do not overlap.
    return r.x < e.x + e.width && e.x < r.x + r.width && r.y < e.y + e.height && e.y < r.y + r.height;
  };
  int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  cellRange(r, &c0, &r0, &c1, &r1);
  for (int row = r0; row <= r1; ++row) {
    for (int column = c0; column <= c1; ++column) {
      const qsizetype cell = column + static_cast<qsizetype>(gridColumns) * row;
      const std::int64_t end = obstacleCellStart_[static_cast<std::size_t>(cell) + 1];
      for (std::int64_t e = obstacleCellStart_[static_cast<std::size_t>(cell)]; e < end; ++e) {
        const GridEntry& entry = obstacleEntries_[static_cast<std::size_t>(e)];
        // Leaves out the candidate's own symbol. The -1 that insertObstacle returns for a missing
        // symbol matches nothing, as real indexes start at 0.
        if (~entry.entry != ignoredObstacle && hits(entry.rect))
          return true;
      }
      for (const GridEntry& entry : std::as_const(gridCells)[cell])
        if (hits(entry.rect))
          return true;
    }
  }
  return false;
}

// Only records the rectangle; the cells are indexed on the next read. The returned index is what
// overlaps() takes as the obstacle to ignore.
std::int64_t MapBgfxLabels::insertObstacle(const MapBgfxHudRect& rect) {
  if (!(rect.width > 0.0) || !(rect.height > 0.0) || gridCells.isEmpty())
    return -1;
  const auto index = static_cast<std::int64_t>(obstacleRects.size());
  obstacleRects.append(rect);
  return index;
}

// Goes into the cells at once, because the next candidate must already collide with this label.
void MapBgfxLabels::insertLabel(const MapBgfxHudRect& rect) {
  if (gridCells.isEmpty())
    return;
  const auto index = static_cast<std::int64_t>(labelRects.size());
  labelRects.append(rect);
  int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  cellRange(rect, &c0, &r0, &c1, &r1);
  for (int row = r0; row <= r1; ++row)
    for (int column = c0; column <= c1; ++column)
      gridCells[column + static_cast<qsizetype>(gridColumns) * row].append({index, rect});
}

QList<std::int64_t> MapBgfxLabels::cellEntries(int column, int row) const {
  QList<std::int64_t> entries;
  if (column < 0 || row < 0 || column >= gridColumns || row >= gridRows)
    return entries;
  indexObstacles();
  const qsizetype cell = column + static_cast<qsizetype>(gridColumns) * row;
  for (std::int64_t e = obstacleCellStart_[static_cast<std::size_t>(cell)];
       e < obstacleCellStart_[static_cast<std::size_t>(cell) + 1]; ++e)
    entries.append(obstacleEntries_[static_cast<std::size_t>(e)].entry);
  for (const GridEntry& entry : gridCells[cell])
    entries.append(entry.entry);
  return entries;
}

// The steps depend on their order. Names must be current before candidates are collected, the grid
// must be empty before obstacles go in, and nodes come before links because collectNodes sets the
// priority limit that collectLinks also obeys. All obstacles are in before place() tests the first
// label.
bool MapBgfxLabels::build(MapBgfxHudCanvas* canvas, MapBgfxGlyphAtlas* atlas, const Inputs& inputs) {
  if (canvas != nullptr)
    canvas->clear();
  placed.clear();
  candidates_.clear();
  candidateObstacles_.clear();
  const double scale = inputs.camera.worldSize;
  if (canvas == nullptr || atlas == nullptr || inputs.scene == nullptr || inputs.snapshot == nullptr ||
      !inputs.settings.any() || !(inputs.size.width() > 0.0) || !(inputs.size.height() > 0.0) ||
      !std::isfinite(inputs.size.width()) || !std::isfinite(inputs.size.height()) || !std::isfinite(scale) ||
      !(scale > 0.0) || !std::isfinite(inputs.camera.centerX) || !std::isfinite(inputs.camera.centerY)) {
    // Nothing is shown, so the fade times are forgotten and labels fade in again when they return.
    fadeStart.clear();
    return true;
  }
  const bool nodeValueShown = inputs.settings.showNodeValues && inputs.nodeFormat.valid;
  const bool linkValueShown = inputs.settings.showLinkValues && inputs.linkFormat.valid;
  const bool nodesLabelled = inputs.settings.showNodeIds || nodeValueShown;
  const bool linksLabelled = inputs.settings.showLinkIds || linkValueShown;
  if (!nodesLabelled && !linksLabelled) {
    fadeStart.clear();
    return true;
  }
  synchronizeIdentity(*inputs.scene, *inputs.snapshot);
  if (const QString key = inputs.font.key(); key != fontKey) {
    fontKey = key;
    // Sizes are stored by text alone, so those measured with another font must go.
    blockSizes.clear();
  }
  resetGrid(inputs.size);

  // Both collectors run even if just one kind is labelled: symbols of the other kind still have to
  // be obstacles.
  collectNodes(inputs, nodesLabelled, nodeValueShown);
  collectLinks(inputs, linksLabelled, linkValueShown);
  place(inputs, nodeValueShown, linkValueShown);
  return emitPlaced(canvas, atlas, inputs);
}

void MapBgfxLabels::collectNodes(const Inputs& inputs, bool labelled, bool valueShown) {
  const MapBgfx2d::Camera& camera = inputs.camera;
  const double width = inputs.size.width();
  const double height = inputs.size.height();
  QList<MapBgfxLabels::NodeOnScreen>& onScreen = nodesOnScreen_;
  onScreen.clear();
  const bool anyHidden = inputs.hiddenKeys != nullptr && !inputs.hiddenKeys->isEmpty();
  const QList<MapBgfx2dPoint>& nodes = inputs.scene->nodes;
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const MapBgfx2dPoint& node = nodes[i];
    // The world repeats every 1.0 in x, and this whole-number shift picks the copy nearest the
    // camera. With the centre at 0.98 and a node at 0.02 the shift is 1, so the node is drawn at
    // 1.02, just right of the centre.
    const double shift = nearest(camera.centerX - node.x);
    const double x = (node.x + shift - camera.centerX) * camera.worldSize + camera.viewportWidth * 0.5;
    const double y = (node.y - camera.centerY) * camera.worldSize + camera.viewportHeight * 0.5;
    // The margin keeps nodes slightly outside the area, whose symbols may reach into it. The
    // negated form also skips NaN positions.
    if (!(x >= -kScreenMargin && x <= width + kScreenMargin && y >= -kScreenMargin &&
          y <= height + kScreenMargin))
      continue;
    if (anyHidden && inputs.hiddenKeys->contains(mapRenderKey(node.kind, node.renderId)))
      continue;
    onScreen.append({i, x, y});
  }
  // Needs the full count of nodes on screen, hence the separate first pass. Beyond 30000 just
  // priorities 0 and 1 remain, which drops pipes in collectLinks too. Nodes cut this way are not
  // obstacles either.
  highestPriority_ = onScreen.size() > kDenseNodeCount ? 1 : 4;

  SymbolRects symbols(inputs.nodeSymbolRect);
  for (const MapBgfxLabels::NodeOnScreen& at : onScreen) {
    const MapBgfx2dPoint& node = nodes[at.index];
    const int p = priority(node.kind, false);
    if (p > highestPriority_)
      continue;
    const MapBgfxHudRect symbol = symbols.at(node.kind, at.x, at.y);
    // Inserted before the label checks, so a symbol without a label still keeps other labels away.
    const std::int64_t obstacle = insertObstacle(symbol);
    if (!labelled)
      continue;
    const EntityKey key = mapRenderKey(node.kind, node.renderId);
    // The text itself is made at placement: candidates past the label cap never need it.
    if (!hasText(nameOf(node.kind, node.renderId, false), inputs.settings.showNodeIds, valueShown,
                 inputs.nodeValues, inputs.nodeFormat, node.renderId))
      continue;
    candidates_.append({p, node.renderId, key, false, symbol, false, QString()});
    // Must grow in step with candidates_, as place() reads both with the same index.
    candidateObstacles_.append(obstacle);
  }
}

void MapBgfxLabels::collectLinks(const Inputs& inputs, bool labelled, bool valueShown) {
  const MapBgfx2d::Camera& camera = inputs.camera;
  const double width = inputs.size.width();
  const double height = inputs.size.height();
  SymbolRects symbols(inputs.linkSymbolRect);
  // Keys that already have a candidate, so a link drawn as several polylines gets one label. A
  // polyline that was skipped does not enter its key, which leaves the next one free to supply the
  // label.
  QSet<EntityKey> done;
  QList<ScreenPoint> points;
  QList<VisiblePart> parts;
  for (const MapBgfx2dPolyline& link : inputs.scene->links) {
    const int p = priority(link.kind, true);
    if (p > highestPriority_)
      continue;
    const EntityKey key = mapRenderKey(link.kind, link.renderId);
    if ((inputs.hiddenKeys != nullptr && inputs.hiddenKeys->contains(key)) || done.contains(key))
      continue;
    if (link.points.size() < 2)
      continue;
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    for (const MapBgfx2d::WorldPoint& w : link.points) {
      minX = std::min(minX, w.x);
      maxX = std::max(maxX, w.x);
    }
    // One shift for the whole link, taken from the middle of its x extent; shifting each point by
    // itself could tear the line across two copies of the world.
    const double shift = nearest(camera.centerX - (minX + maxX) / 2.0);
    points.clear();
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    double top = left;
    double bottom = -left;
    for (const MapBgfx2d::WorldPoint& w : link.points) {
      const ScreenPoint s{(w.x + shift - camera.centerX) * camera.worldSize + width / 2.0,
                          (w.y - camera.centerY) * camera.worldSize + height / 2.0};
      left = std::min(left, s.x);
      right = std::max(right, s.x);
      top = std::min(top, s.y);
      bottom = std::max(bottom, s.y);
      points.append(s);
    }
    // A cheap test of the bounding box that spares clipping links far outside the area.
    if (!(right >= 0.0) || !(left <= width) || !(bottom >= 0.0) || !(top <= height))
      continue;
    parts.clear();
    double visible = 0.0;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
      const ScreenPoint a = points[i];
      const ScreenPoint b = points[i + 1];
      double t0 = 0.0;
      double t1 = 0.0;
      if (clipSegment(a, b, width, height, &t0, &t1)) {
        const double length = (t1 - t0) * std::hypot(b.x - a.x, b.y - a.y);
        parts.append({t0, length});
        visible += length;
      } else {
        // The empty part keeps parts[i] matched to the segment from points[i] to points[i + 1].
        parts.append({0.0, 0.0});
      }
    }
    // A pipe needs 24 visible pixels to earn a label; other links need just some visible length.
    if (link.kind == InfrastructureEntity::Pipe ? !(visible >= kMinVisiblePipeLength) : !(visible > 0.0))
      continue;
    // Walks to the middle of the visible length, so the anchor stays on screen when the link is
    // partly outside. With parts of 30 and 50 pixels, 40 remain at first, and the anchor lies 10
    // pixels into the second part.
    double remaining = visible / 2.0;
    ScreenPoint anchor = points.first();
    bool steep = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      if (!(parts[i].length > 0.0))
        continue;
      if (parts[i].length >= remaining) {
        const ScreenPoint a = points[i];
        const ScreenPoint b = points[i + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // Converts pixels back into the segment's own parameter. A 200-pixel segment entering at
        // 0.25 with 50 pixels to go gives 0.5.
        const double t = parts[i].clipStart + remaining / std::hypot(dx, dy);
        anchor = {a.x + t * dx, a.y + t * dy};
        steep = std::abs(dy) > std::abs(dx);
        break;
      }
      remaining -= parts[i].length;
    }
    const MapBgfxHudRect symbol = symbols.at(link.kind, anchor.x, anchor.y);
    const std::int64_t obstacle = insertObstacle(symbol);
    if (!labelled)
      continue;
    if (!hasText(nameOf(link.kind, link.renderId, true), inputs.settings.showLinkIds, valueShown,
                 inputs.linkValues, inputs.linkFormat, link.renderId))
      continue;
    candidates_.append({p, link.renderId, key, true, symbol, steep, QString()});
    candidateObstacles_.append(obstacle);
    done.insert(key);
  }
}

void MapBgfxLabels::place(const Inputs& inputs, bool nodeValueShown, bool linkValueShown) {
  // Candidates grouped by priority (0 to 4); within one they come in scene order, mostly
  // render-id order already, so a group is sorted only when it is not.
  std::array<qsizetype, 6> offset{};
  for (const Candidate& c : std::as_const(candidates_))
    ++offset[static_cast<std::size_t>(c.priority) + 1];
  for (std::size_t p = 1; p < offset.size(); ++p)
    offset[p] += offset[p - 1];
  // The starts are copied because the filling loop below advances `offset`.
  const std::array<qsizetype, 6> bounds = offset;
  order_.resize(static_cast<std::size_t>(candidates_.size()));
  for (qsizetype i = 0; i < candidates_.size(); ++i) {
    const Candidate& c = std::as_const(candidates_)[i];
    // Keys stay below 2^40 (kind << 32 | id), so priority and key sort as one number.
    order_[static_cast<std::size_t>(offset[static_cast<std::size_t>(c.priority)]++)] = {
        (static_cast<quint64>(c.priority) << 48) | c.key, i};
  }
  for (std::size_t p = 0; p + 1 < bounds.size(); ++p) {
    const auto first = order_.begin() + bounds[p];
    const auto last = order_.begin() + bounds[p + 1];
    if (!std::is_sorted(first, last))
      std::sort(first, last);
  }
  const double ratio =
      inputs.devicePixelRatio > 0.0 && std::isfinite(inputs.devicePixelRatio) ? inputs.devicePixelRatio : 1.0;
  // Rounds to whole device pixels: at ratio 1.5, 10.4 is 15.6 pixels, becomes 16 and returns as
  // 10.667.
  const auto snap = [ratio](double v) { return nearest(v * ratio) / ratio; };
  const double width = inputs.size.width();
  const double height = inputs.size.height();
  const QFontMetricsF metrics(inputs.font);
  for (const auto& [sortKey, index] : order_) {
    // Counts labels that found a place, not attempts. As the order is by priority, the least
    // important candidates are the ones lost.
    if (placed.size() >= kMaxPlaced)
      break;
    Candidate& c = candidates_[index];
    c.text = c.isLink
                 ? labelText(nameOf(mapRenderKeyKind(c.key), c.renderId, true), inputs.settings.showLinkIds,
                             linkValueShown, inputs.linkValues, inputs.linkFormat, c.renderId)
                 : labelText(nameOf(mapRenderKeyKind(c.key), c.renderId, false), inputs.settings.showNodeIds,
                             nodeValueShown, inputs.nodeValues, inputs.nodeFormat, c.renderId);
    const QSizeF block = blockSize(c.text, metrics);
    const double w = block.width();
    const double h = block.height();
    const MapBgfxHudRect& s = c.symbolRect;
    const std::array<MapBgfxHudPoint, 4> positions{{
        {s.x + s.width + kSymbolGap, s.y + s.height / 2.0 - h / 2.0},  // right
        {s.x - kSymbolGap - w, s.y + s.height / 2.0 - h / 2.0},        // left
        {s.x + s.width / 2.0 - w / 2.0, s.y - kSymbolGap - h},         // above
        {s.x + s.width / 2.0 - w / 2.0, s.y + s.height + kSymbolGap},  // below
    }};
    static constexpr std::array<int, 4> kSideFirst{0, 1, 2, 3};
    static constexpr std::array<int, 4> kAboveFirst{2, 3, 0, 1};
    // A flat link runs out to the left and right of its anchor, so above and below come first;
    // steep links and nodes try the sides first.
    const std::array<int, 4>& trial = c.isLink && !c.steep ? kAboveFirst : kSideFirst;
    for (const int which : trial) {
      const double left = snap(positions[which].x);
      const double top = snap(positions[which].y);
      if (!(left >= kClearance) || !(top >= kClearance) || !(left + w <= width - kClearance) ||
          !(top + h <= height - kClearance))
        continue;
      // The tested box is grown by the clearance but the stored one is not, so two labels stay at
      // least 2 pixels apart, not 4.
      if (overlaps({left - kClearance, top - kClearance, w + 2 * kClearance, h + 2 * kClearance},
                   candidateObstacles_[index]))
        continue;
      const MapBgfxHudRect rect{left, top, w, h};
      insertLabel(rect);
      placed.append({rect, c.text, c.isLink ? kLinkArgb : kNodeArgb, c.key});
      // The first free position wins. A candidate with none is dropped for this build.
      break;
    }
  }
}

bool MapBgfxLabels::emitPlaced(MapBgfxHudCanvas* canvas, MapBgfxGlyphAtlas* atlas, const Inputs& inputs) {
  // Emptied before the first label is emitted, so no quad of this build can refer to a glyph that
  // is cleared afterwards.
  if (atlas->full)
    atlas->clear();
  int newGlyphs = 0;
  bool deferred = false;
  bool fading = false;
  const bool fade = inputs.timeSeconds >= 0.0;
  // Rebuilt from the labels emitted now and then swapped into fadeStart, so a label that
  // disappears loses its start time and fades in anew later.
  QHash<EntityKey, double> shown;
  if (fade)
    shown.reserve(placed.size());
  const QFontMetricsF metrics(inputs.font);
  for (const Placed& label : placed) {
    double f = 1.0;
    double start = inputs.timeSeconds;
    if (fade) {
      // A new label starts at the current time and so with alpha 0. Half way, 0.09 seconds later,
      // f is 0.5 and an alpha of 255 becomes 128.
      start = fadeStart.value(label.key, inputs.timeSeconds);
      f = std::clamp((inputs.timeSeconds - start) / kFadeSeconds, 0.0, 1.0);
    }
    const auto alpha = static_cast<std::uint32_t>(std::lround((label.argb >> 24) * f));
    const std::uint32_t argb = (alpha << 24) | (label.argb & 0x00FFFFFFU);
    if (!emitLabel(canvas, atlas, label, inputs.font, metrics, argb, &newGlyphs)) {
      deferred = true;
      // A deferred label gets no start time, so its fade begins when it is first emitted and not
      // while it waits.
      continue;
    }
    if (fade) {
      shown.insert(label.key, start);
      fading = fading || f < 1.0;
    }
  }
  fadeStart = std::move(shown);
  return !deferred && !fading;
}

}  // namespace velto::map
