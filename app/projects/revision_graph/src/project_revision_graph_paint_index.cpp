/*
 * Turns the displayed nodes and omissions into an ordered list of link pieces, and sorts pieces
 * and card rectangles into two grids by position. A query collects the items of the grid cells
 * under the window and returns their indices in ascending order, which is drawing order. Both
 * grids share one query stamp, which keeps an item that spans several cells from being listed
 * twice. The indices refer to the lists of the last build, so a changed display needs a new build
 * before the next query. The link layer and the card images are kept between frames apart from
 * this.
 */
#include "project_revision_graph_paint_index.h"

#include <algorithm>
#include <cmath>

namespace velto::app {
namespace {

// Segments of a laid-out route per piece: a long merge crosses thousands of layers, of which a
// frame shows a few.
constexpr qsizetype kRouteSegmentsPerPiece = 8;
// The grid's cells: at least this many graph units wide, and no more than this many of them.
constexpr double kPaintGridMinimumCell = 256.0;
constexpr double kPaintGridMaximumCells = 65536.0;
// Card images: new ones a frame may make (a zoom where every card has its own phase draws the
// rest directly), and the memory all of them may take.
constexpr int kCardSpritesPerFrame = 16;
// 24 MiB in total.
constexpr qsizetype kCardSpriteBytes = qsizetype(24) << 20;

// Inclusive, so that a straight vertical segment (a box without width) still meets the window.
bool boxesMeet(const QRectF& a, const QRectF& b) {
  return a.right() >= b.left() && a.left() <= b.right() && a.bottom() >= b.top() && a.top() <= b.bottom();
}

// The list must not be empty: the first point seeds all four sides.
QRectF boxOf(std::initializer_list<QPointF> points) {
  double left = points.begin()->x();
  double right = left;
  double top = points.begin()->y();
  double bottom = top;
  for (const QPointF& p : points) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Which way links run on screen: parents above their children when drawn top-down.
class PaintLinkGeometry {
public:
  // Screen y grows downwards, so with +1 a link leaves a parent at its bottom edge and enters the
  // child at its top edge; -1 swaps the edges and turns the curve controls round with them.
  explicit PaintLinkGeometry(bool topDown) : s_(topDown ? 1.0 : -1.0) {}
  double sign() const { return s_; }
  QPointF outgoing(const ProjectGraphNode& n) const {
    return n.position + QPointF(0, s_ * projectGraphCardSize(n.kind).height() / 2.0);
  }
  QPointF incoming(const ProjectGraphNode& n) const {
    return n.position - QPointF(0, s_ * projectGraphCardSize(n.kind).height() / 2.0);
  }
  QPointF outgoing(const ProjectGraphOmission& o) const { return o.center + QPointF(0, 29.0 * s_); }
  QPointF incoming(const ProjectGraphOmission& o) const { return o.center - QPointF(0, 29.0 * s_); }
  // The box that holds a curve between these ends with these controls.
  QRectF bounds(QPointF a, QPointF c, double k) const {
    // A cubic curve stays inside the hull of its ends and controls, so their box is enough without
    // solving for the curve's extremes. It may be larger than the curve.
    return boxOf({a, c, QPointF(a.x(), a.y() + k * s_), QPointF(c.x(), c.y() - k * s_)});
  }
  QPainterPath connector(QPointF a, QPointF c, double k) const {
    QPainterPath path(a);
    // With the ends on one vertical the controls would lie on it too, so a straight segment
    // serves.
    if (std::abs(a.x() - c.x()) < 0.01) {
      path.lineTo(c);
    } else {
      path.cubicTo(QPointF(a.x(), a.y() + k * s_), QPointF(c.x(), c.y() - k * s_), c);
    }
    return path;
  }
  QPainterPath cubic(QPointF a, QPointF c, double k) const {
    QPainterPath path(a);
    path.cubicTo(QPointF(a.x(), a.y() + k * s_), QPointF(c.x(), c.y() - k * s_), c);
    return path;
  }

private:
  double s_;
};

}  // namespace

// The values of `index` must be valid positions in `nodes`. The loops below run in the order of
// Pen, and that order of pieces_ is what puts one kind of link over another.
void ProjectGraphPaintIndex::build(const QList<ProjectGraphNode>& nodes,
                                   const QList<ProjectGraphOmission>& omissions,
                                   const QHash<QString, int>& index, bool topDown) {
  pieces_.clear();
  const PaintLinkGeometry geometry(topDown);
  // Null for an id that is not displayed; links with such an end are left out.
  const auto displayed = [&](const QString& id) -> const ProjectGraphNode* {
    const auto found = index.constFind(id);
    return found == index.cend() ? nullptr : &nodes[found.value()];
  };
  int link = 0;
  const auto add = [&](Pen pen, QPainterPath path, const QRectF& bounds) {
    pieces_.push_back({bounds, std::move(path), pen, link++});
  };
  // A laid-out route when it has the form of cubic segments, else the standard connector.
  const auto addRoute = [&](Pen pen, const QList<QPointF>* route, QPointF a, QPointF c, double k) {
    // A usable route has 3n + 1 points: a start, then two controls and an end per segment. So 4 or
    // 7 points pass, while 5 or 6 fall back to the connector. The size test also stops a single
    // point, which would pass the remainder test and yield no piece at all.
    if (route == nullptr || route->size() <= 3 || (route->size() - 1) % 3 != 0) {
      add(pen, geometry.connector(a, c, k), geometry.bounds(a, c, k));
      return;
    }
    const qsizetype segments = (route->size() - 1) / 3;
    // With 20 segments the pieces take segments 0-7, 8-15 and 16-19. The second starts at point
    // 24, where the first ended, so the painter can join them without a gap.
    for (qsizetype first = 0; first < segments; first += kRouteSegmentsPerPiece) {
      const qsizetype last = std::min(segments, first + kRouteSegmentsPerPiece);
      QPainterPath path(route->at(3 * first));
      QRectF bounds = boxOf({route->at(3 * first)});
      for (qsizetype s = first; s < last; ++s) {
        const QPointF& c1 = route->at(3 * s + 1);
        const QPointF& c2 = route->at(3 * s + 2);
        const QPointF& to = route->at(3 * s + 3);
        path.cubicTo(c1, c2, to);
        bounds = bounds.united(boxOf({c1, c2, to}));
      }
      // The number is raised only after the loop, so that all pieces of the route share it and the
      // painter can tell that they belong together.
      pieces_.push_back({bounds, std::move(path), pen, link});
    }
    ++link;
  };

  for (const ProjectGraphNode& node : nodes) {
    if (const ProjectGraphNode* parent = displayed(node.treeParentId)) {
      const QPointF a = geometry.outgoing(*parent);
      const QPointF c = geometry.incoming(node);
      // The controls reach 45% of the height between the ends, but at least 24 units: a height of
      // 100 gives 45, a height of 40 would give 18 and gets 24.
      const double k = std::max(0.45 * std::abs(c.y() - a.y()), 24.0);
      add(Pen::Tree, geometry.connector(a, c, k), geometry.bounds(a, c, k));
    }
  }
  for (const ProjectGraphOmission& omission : omissions) {
    const ProjectGraphNode* descendant = displayed(omission.descendantId);
    const ProjectGraphNode* project = descendant != nullptr ? displayed(descendant->projectNodeId) : nullptr;
    // Without an ancestor to hang from, the omission is linked to the project card of its
    // descendant instead.
    if (omission.ancestorId.isEmpty() && project != nullptr) {
      const QPointF start = project->position + QPointF(0, 34.0 * geometry.sign());
      const QPointF end = geometry.incoming(omission);
      add(Pen::OmissionStart, geometry.connector(start, end, 40), geometry.bounds(start, end, 40));
    }
  }
  // A loop of its own, so that the dashed links follow all the OmissionStart ones and the pens do
  // not alternate.
  for (const ProjectGraphOmission& omission : omissions) {
    const ProjectGraphNode* descendant = displayed(omission.descendantId);
    if (descendant == nullptr) {
      continue;
    }
    if (const ProjectGraphNode* ancestor = displayed(omission.ancestorId)) {
      const QPointF a = geometry.outgoing(*ancestor);
      const QPointF c = geometry.incoming(omission);
      add(Pen::OmissionDashed, geometry.cubic(a, c, 40), geometry.bounds(a, c, 40));
    }
    const QPointF a = geometry.outgoing(omission);
    const QPointF c = geometry.incoming(*descendant);
    add(Pen::OmissionDashed, geometry.cubic(a, c, 40), geometry.bounds(a, c, 40));
  }
  for (const ProjectGraphNode& node : nodes) {
    for (const QString& parentId : node.parentIds) {
      if (const ProjectGraphNode* parent = displayed(parentId)) {
        const auto route = node.edgeRoutes.constFind(parentId);
        addRoute(Pen::Parent, route == node.edgeRoutes.cend() ? nullptr : &route.value(),
                 geometry.outgoing(*parent), geometry.incoming(node), 42);
      }
    }
  }
  for (const ProjectGraphNode& node : nodes) {
    const ProjectGraphNode* target = displayed(node.headTargetId);
    // Only a head whose displayed target is a revision gets this link.
    if (node.kind == qint32(ProjectGraphNodeKind::Head) && target != nullptr &&
        target->kind == qint32(ProjectGraphNodeKind::Revision)) {
      const auto route = node.edgeRoutes.constFind(node.headTargetId);
      addRoute(Pen::Head, route == node.edgeRoutes.cend() ? nullptr : &route.value(),
               geometry.outgoing(*target), geometry.incoming(node), 42);
    }
  }

  // Filled in the order of pieces_ and then of `nodes`, because a grid knows its items only by
  // their position here.
  std::vector<QRectF> bounds;
  bounds.reserve(pieces_.size());
  for (const Piece& piece : pieces_) {
    bounds.push_back(piece.bounds);
  }
  pieceGrid_.build(bounds);
  bounds.clear();
  for (const ProjectGraphNode& node : nodes) {
    bounds.push_back(projectGraphNodeRect(node));
  }
  cardGrid_.build(bounds);
}

QImage& ProjectGraphPaintIndex::linkLayer(const QSize& size) {
  // A layer of the right size is returned as it is, not cleared: whoever draws into it must erase
  // it again. A new QImage has undefined pixels, hence the fill.
  if (linkLayer_.size() != size) {
    linkLayer_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    linkLayer_.fill(Qt::transparent);
  }
  return linkLayer_;
}

void ProjectGraphPaintIndex::beginCardSprites(double zoom) {
  if (zoom != cardSpriteZoom_) {
    cardSprites_.clear();
    cardSpriteBytes_ = 0;
    cardSpriteZoom_ = zoom;
  }
  // Reset even when the zoom is unchanged, as the limit on new images counts per frame.
  cardSpritesThisFrame_ = 0;
}

// Use the pointer before the next keepCardSprite or beginCardSprites, which may move or drop the
// image.
const QImage* ProjectGraphPaintIndex::cardSprite(const CardSpriteKey& key) const {
  const auto found = cardSprites_.constFind(key);
  return found == cardSprites_.cend() ? nullptr : &found.value();
}

bool ProjectGraphPaintIndex::mayKeepCardSprite(qsizetype bytes) const {
  // One image may take an eighth of the total, 3 MiB: 800 x 800 pixels at 4 bytes pass, 900 x 900
  // do not. The total is not tested here, since keepCardSprite makes room.
  return cardSpritesThisFrame_ < kCardSpritesPerFrame && bytes <= kCardSpriteBytes / 8;
}

const QImage& ProjectGraphPaintIndex::keepCardSprite(const CardSpriteKey& key, QImage image) {
  // Makes room by dropping every image, not the oldest: with 23 MiB kept, a new one of 2 MiB
  // leaves just itself.
  if (cardSpriteBytes_ + image.sizeInBytes() > kCardSpriteBytes) {
    cardSprites_.clear();
    cardSpriteBytes_ = 0;
  }
  ++cardSpritesThisFrame_;
  // Must come before the move below, which empties `image`.
  cardSpriteBytes_ += image.sizeInBytes();
  return cardSprites_.insert(key, std::move(image)).value();
}

void ProjectGraphPaintIndex::query(const QRectF& visible, std::vector<int>& pieces, std::vector<int>& cards) {
  ++stamp_;
  // Zero is the mark of an item never listed, so it cannot serve as a stamp.
  if (stamp_ == 0) {  // wrapped: no item may look listed already
    std::fill(pieceGrid_.seen.begin(), pieceGrid_.seen.end(), 0);
    std::fill(cardGrid_.seen.begin(), cardGrid_.seen.end(), 0);
    stamp_ = 1;
  }
  pieces.clear();
  cards.clear();
  pieceGrid_.query(visible, stamp_, pieces);
  cardGrid_.query(visible, stamp_, cards);
  // Sharing a cell does not mean touching the window, so pieces are tested by their own boxes.
  // Cards are returned as the grid finds them, and paintEvent tests each rectangle.
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [&](int i) { return !boxesMeet(pieces_[std::size_t(i)].bounds, visible); }),
               pieces.end());
}

// Two passes over the boxes: the first counts the entries of each cell, the second writes them
// into one shared array. A box is entered in every cell it covers.
void ProjectGraphPaintIndex::Grid::build(const std::vector<QRectF>& bounds) {
  start.clear();
  items.clear();
  seen.assign(bounds.size(), 0);
  columns = 0;
  rows = 0;
  // Zero columns make query return at once.
  if (bounds.empty()) {
    return;
  }
  double left = bounds.front().left();
  double right = bounds.front().right();
  double top = bounds.front().top();
  double bottom = bounds.front().bottom();
  for (const QRectF& box : bounds) {
    left = std::min(left, box.left());
    right = std::max(right, box.right());
    top = std::min(top, box.top());
    bottom = std::max(bottom, box.bottom());
  }
  area = QRectF(QPointF(left, top), QPointF(right, bottom));
  // An area of 10000 x 5000 would give about 28 here, so the minimum of 256 holds, with 40 columns
  // and 20 rows.
  cell = std::max(kPaintGridMinimumCell, std::sqrt(area.width() * area.height() / kPaintGridMaximumCells));
  // The extra one covers the remainder at the far edge and gives an area without width its one
  // column.
  columns = int(area.width() / cell) + 1;
  rows = int(area.height() / cell) + 1;
  const auto columnOf = [&](double x) { return std::clamp(int((x - area.left()) / cell), 0, columns - 1); };
  const auto rowOf = [&](double y) { return std::clamp(int((y - area.top()) / cell), 0, rows - 1); };
  start.assign(std::size_t(columns) * std::size_t(rows) + 1, 0);
  for (const QRectF& box : bounds) {
    for (int r = rowOf(box.top()); r <= rowOf(box.bottom()); ++r) {
      for (int c = columnOf(box.left()); c <= columnOf(box.right()); ++c) {
        // Counted one place further on, so that the running sum turns counts into starts: counts
        // 2, 0, 3 become 0, 2, 2, 5, and cell i owns the items from start[i] up to start[i + 1].
        ++start[std::size_t(r) * std::size_t(columns) + std::size_t(c) + 1];
      }
    }
  }
  for (std::size_t i = 1; i < start.size(); ++i) {
    start[i] += start[i - 1];
  }
  items.resize(std::size_t(start.back()));
  // The next free place of each cell; a copy, because `start` itself must stay as it is for
  // queries.
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const QRectF& box = bounds[i];
    for (int r = rowOf(box.top()); r <= rowOf(box.bottom()); ++r) {
      for (int c = columnOf(box.left()); c <= columnOf(box.right()); ++c) {
        items[std::size_t(fill[std::size_t(r) * std::size_t(columns) + std::size_t(c)]++)] = int(i);
      }
    }
  }
}

void ProjectGraphPaintIndex::Grid::query(const QRectF& visible, std::uint32_t stamp, std::vector<int>& out) {
  // Needed before the clamping below, which would map a window outside the area onto the border
  // cells.
  if (columns == 0 || !boxesMeet(area, visible)) {
    return;
  }
  const int c0 = std::clamp(int((visible.left() - area.left()) / cell), 0, columns - 1);
  const int c1 = std::clamp(int((visible.right() - area.left()) / cell), 0, columns - 1);
  const int r0 = std::clamp(int((visible.top() - area.top()) / cell), 0, rows - 1);
  const int r1 = std::clamp(int((visible.bottom() - area.top()) / cell), 0, rows - 1);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const std::size_t at = std::size_t(r) * std::size_t(columns) + std::size_t(c);
      for (int k = start[at]; k < start[at + 1]; ++k) {
        const int item = items[std::size_t(k)];
        if (seen[std::size_t(item)] != stamp) {
          seen[std::size_t(item)] = stamp;
          out.push_back(item);
        }
      }
    }
  }
  // Cells are visited row by row, which mixes the indices. The painter relies on ascending order
  // to join neighbouring pieces of a route. The whole of `out` is sorted, so it should come in
  // empty.
  std::sort(out.begin(), out.end());
}

}  // namespace velto::app
