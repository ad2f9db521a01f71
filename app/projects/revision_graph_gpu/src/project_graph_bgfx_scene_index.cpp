/*
 * Turns lists of nodes and folds into curves and boxes, and finds the ones that overlap a
 * rectangle without testing each box. A rebuild resolves ids to nodes through a hash table,
 * appends curves, then cards, then folds as items, and splits their order into a binary tree of
 * bounding boxes. Items refer to nodes, folds and curves by list position, so these lists change
 * together or not at all. A query walks the tree from the root and returns item positions in
 * ascending order, which puts curves before cards and cards before folds.
 */
#include <velto/app/projects/project_graph_bgfx_scene.h>

#include <velto/app/projects_client/project_graph_display.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace velto::app {

namespace {

// Largest range left unsplit: 12 items stay one leaf, 13 become leaves of 6 and 7.
constexpr int kLeafItems = 12;
constexpr double kItemMargin = 0.001;  // gives straight curves an area that intersection can find

// Where curves leave a card. With y growing downwards, sign 1 gives the bottom edge and -1 the
// top: a card 68 high centred at y 100 gives 134 or 66.
QPointF cardOutgoing(const ProjectGraphNode& node, double sign) {
  return {node.position.x(), node.position.y() + sign * projectGraphCardSize(node.kind).height() / 2.0};
}

// The opposite edge, where curves arrive: the same card gives 66 for sign 1 and 134 for -1.
QPointF cardIncoming(const ProjectGraphNode& node, double sign) {
  return {node.position.x(), node.position.y() - sign * projectGraphCardSize(node.kind).height() / 2.0};
}

double itemCentre(const QRectF& r, bool alongX) {
  return alongX ? r.x() + r.width() / 2.0 : r.y() + r.height() / 2.0;
}

// Node positions by id, open addressing with each slot's hash kept beside it: a probe compares
// strings only where the hashes agree.
class NodeIdTable {
public:
  // The table keeps a reference to the list and find returns pointers into it, so the list must
  // outlive the table and stay unchanged.
  explicit NodeIdTable(const QList<ProjectGraphNode>& nodes) : nodes_(nodes) {
    std::size_t size = 16;
    // At least twice as many slots as nodes, as a power of two so that a mask can replace the
    // modulo: 8 nodes take 16 slots, 9 take 32. The free half is also what ends the probe in
    // locate.
    while (size < 2 * std::size_t(nodes.size())) {
      size *= 2;
    }
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (int i = 0; i < nodes.size(); ++i) {
      const std::size_t hash = qHash(nodes[i].id);
      slots_[locate(nodes[i].id, hash)] = {hash, i};  // a later duplicate wins
    }
  }

  const ProjectGraphNode* find(const QString& id) const {
    // A node with an empty id is entered like the others; without this test a node that has no
    // parent would be linked to it.
    if (id.isEmpty()) {
      return nullptr;
    }
    const int index = slots_[locate(id, qHash(id))].index;
    return index < 0 ? nullptr : &nodes_[index];
  }

private:
  struct Slot {
    std::size_t hash = 0;
    int index = -1;
  };
  // The slot holding `id`, or the empty one where it would go.
  std::size_t locate(const QString& id, std::size_t hash) const {
    // Probes slot by slot and wraps at the end: with 16 slots, hash 31 starts at 15 and goes on at
    // 0. Entries are not removed, so an empty slot proves that the id is absent.
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      // The empty test comes first, because index -1 must not reach the node list.
      if (slot.index < 0 || (slot.hash == hash && sameId(nodes_[slot.index].id, id))) {
        return at;
      }
    }
  }

  // Ids are mostly shared copies of one string, so equal data settles most comparisons.
  static bool sameId(const QString& a, const QString& b) {
    return a.size() == b.size() &&
           (a.isEmpty() || a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QChar)) == 0);
  }

  const QList<ProjectGraphNode>& nodes_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace

void ProjectGraphBgfxScene::Index::clear() {
  sceneNodes.clear();
  sceneFolds.clear();
  sceneEdges.clear();
  sceneItems.clear();
  itemOrder.clear();
  branches.clear();
  rootBranch = -1;
  treeEdgeCount = 0;
  parentEdgeCount = 0;
  headEdgeCount = 0;
}

// The arguments must not be this index's own lists, since clear empties those before they are
// copied.
void ProjectGraphBgfxScene::Index::rebuild(const QList<ProjectGraphNode>& nodes, const QList<Fold>& folds,
                                           bool topDown) {
  clear();
  sceneNodes = nodes;
  sceneFolds = folds;
  const NodeIdTable byId(nodes);
  // For example, 3 nodes with 2 parent ids in all and 1 fold reserve room for 2 * 4 + 2 = 10
  // curves and 14 items.
  qsizetype curves = 2 * (nodes.size() + folds.size());  // at most: tree and HEAD, two per fold
  for (const ProjectGraphNode& node : nodes) {
    curves += node.parentIds.size();
  }
  sceneEdges.reserve(curves);
  sceneItems.reserve(curves + nodes.size() + folds.size());
  const double s = topDown ? 1.0 : -1.0;
  const auto find = [&byId](const QString& id) { return byId.find(id); };

  for (const ProjectGraphNode& node : nodes) {
    if (const ProjectGraphNode* parent = find(node.treeParentId)) {
      const QPointF start = cardOutgoing(*parent, s);
      const QPointF end = cardIncoming(node, s);
      // The bend grows with the vertical gap but keeps a minimum: a gap of 100 gives 45, a gap of
      // 40 would give 18 and is raised to 24.
      appendEdge(start, end, {}, std::max(0.45 * std::abs(end.y() - start.y()), 24.0), false, TreeEdge);
      ++treeEdgeCount;
    }
  }
  for (const Fold& fold : folds) {
    const ProjectGraphNode* descendant = find(fold.descendantId);
    // Without a known descendant the fold gets no curves, though its box is still added below.
    if (descendant == nullptr) {
      continue;
    }
    // 29 is half the height of the fold box added below; the two must change together or the
    // curves miss its edges.
    const QPointF foldIn(fold.center.x(), fold.center.y() - 29.0 * s);
    const QPointF foldOut(fold.center.x(), fold.center.y() + 29.0 * s);
    if (const ProjectGraphNode* ancestor = find(fold.ancestorId)) {
      appendEdge(cardOutgoing(*ancestor, s), foldIn, {}, 40.0, true, FoldEdge);
    } else if (fold.ancestorId.isEmpty()) {
      // A fold with no ancestor id hangs from its descendant's project by a solid curve. An
      // ancestor id that is set but unknown gets no curve into the fold.
      if (const ProjectGraphNode* project = find(descendant->projectNodeId)) {
        // Half a project card's height, whatever card the id names.
        appendEdge(QPointF(project->position.x(), project->position.y() + 34.0 * s), foldIn, {}, 40.0, false,
                   FoldEdge);
      }
    }
    appendEdge(foldOut, cardIncoming(*descendant, s), {}, 40.0, true, FoldEdge);
  }
  for (const ProjectGraphNode& node : nodes) {
    for (const QString& parentId : node.parentIds) {
      if (const ProjectGraphNode* parent = find(parentId)) {
        appendEdge(cardOutgoing(*parent, s), cardIncoming(node, s), node.edgeRoutes.value(parentId), 42.0,
                   false, ParentEdge);
        ++parentEdgeCount;
      }
    }
    if (node.kind == qint32(ProjectGraphNodeKind::Head)) {
      const ProjectGraphNode* target = find(node.headTargetId);
      // A head is linked to revision cards alone; a target of another kind is neither drawn nor
      // counted.
      if (target != nullptr && target->kind == qint32(ProjectGraphNodeKind::Revision)) {
        appendEdge(cardOutgoing(*target, s), cardIncoming(node, s), node.edgeRoutes.value(node.headTargetId),
                   42.0, false, HeadEdge);
        ++headEdgeCount;
      }
    }
  }
  for (int i = 0; i < nodes.size(); ++i) {
    sceneItems.append({projectGraphNodeRect(nodes[i]), CardItem, i});
  }
  for (int i = 0; i < folds.size(); ++i) {
    const QPointF c = folds[i].center;
    // A box of 224 by 58 around the centre: centre (200, 100) covers x 88 to 312 and y 71 to 129.
    sceneItems.append({QRectF(c.x() - 112.0, c.y() - 29.0, 224.0, 58.0), FoldItem, i});
  }
  const int n = int(sceneItems.size());
  itemOrder.reserve(n);
  branches.reserve(n / 6 + 2);
  for (int i = 0; i < n; ++i) {
    itemOrder.append(i);
  }
  // buildBranch reads the first item of its range unasked, so an empty scene must keep rootBranch
  // at -1.
  if (n > 0) {
    // The splits compare centres many times over: work them out once.
    std::vector<double> centres(2 * std::size_t(n));
    // The x centres fill the first n places and the y centres the next n, so item i has its y
    // centre at n + i.
    for (int i = 0; i < n; ++i) {
      centres[std::size_t(i)] = itemCentre(sceneItems[i].bounds, true);
      centres[std::size_t(n + i)] = itemCentre(sceneItems[i].bounds, false);
    }
    rootBranch = buildBranch(0, n, centres);
  }
}

void ProjectGraphBgfxScene::Index::appendEdge(QPointF start, QPointF end, const QList<QPointF>& route,
                                              double bend, bool dashed, Type type) {
  double minX = std::min(start.x(), end.x());
  double maxX = std::max(start.x(), end.x());
  double minY = std::min(start.y(), end.y());
  double maxY = std::max(start.y(), end.y());
  // A route counts when it is one start point plus three points per cubic: 4, 7 or 10 points, not
  // 5 or 6. A cubic stays within the hull of its control points, so a box around all of them holds
  // the curve.
  if (route.size() >= 4 && (route.size() - 1) % 3 == 0) {
    for (const QPointF& p : route) {
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
    }
  } else if (std::abs(start.x() - end.x()) >= 0.01) {
    // The drawn cubic's control points lie `bend` above and below its ends.
    minY -= std::abs(bend);
    maxY += std::abs(bend);
  }
  // The edge goes in before its item, which takes the last position in sceneEdges as its index.
  sceneEdges.append({start, end, route, bend, dashed});
  sceneItems.append({QRectF(minX - kItemMargin, minY - kItemMargin, maxX - minX + 2 * kItemMargin,
                            maxY - minY + 2 * kItemMargin),
                     type, int(sceneEdges.size() - 1)});
}

// Builds the subtree over itemOrder[begin, end), which must not be empty, and returns its position
// in branches.
int ProjectGraphBgfxScene::Index::buildBranch(int begin, int end, const std::vector<double>& centres) {
  // The place is taken before the recursion, so the root is branch 0. The recursion can reallocate
  // the list, hence the local copy that is written back by position at the end.
  const int b = int(branches.size());
  branches.append(Branch{});
  const Item* items = sceneItems.constData();
  int* order = itemOrder.data();
  double left = items[order[begin]].bounds.left();
  double top = items[order[begin]].bounds.top();
  double right = items[order[begin]].bounds.right();
  double bottom = items[order[begin]].bounds.bottom();
  for (int i = begin + 1; i < end; ++i) {
    const QRectF& r = items[order[i]].bounds;
    left = std::min(left, r.left());
    top = std::min(top, r.top());
    right = std::max(right, r.right());
    bottom = std::max(bottom, r.bottom());
  }
  Branch branch;
  branch.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
  if (end - begin > kLeafItems) {
    const bool alongX = right - left > bottom - top;
    const int mid = begin + (end - begin) / 2;
    const double* along = centres.data() + (alongX ? 0 : sceneItems.size());
    // Puts the lower half of the centres before mid without sorting fully. The cut is by count, so
    // the recursion ends even if all centres are equal.
    std::nth_element(order + begin, order + mid, order + end,
                     [along](int a, int c) { return along[a] < along[c]; });
    branch.leftBranch = buildBranch(begin, mid, centres);
    branch.rightBranch = buildBranch(mid, end, centres);
  } else {
    branch.itemBegin = begin;
    branch.itemEnd = end;
  }
  branches[b] = branch;
  return b;
}

void ProjectGraphBgfxScene::Index::visibleItems(const QRectF& rect, QList<int>& out) const {
  out.clear();
  // Written as negated comparisons so that a NaN extent is turned away too.
  if (rootBranch < 0 || !(rect.width() > 0.0) || !(rect.height() > 0.0)) {
    return;
  }
  // Each inner branch takes one entry off and puts two on, so the stack grows by one per level.
  // Halving an int count gives fewer than 32 levels, well within 128.
  int stack[128];
  int top = 0;
  stack[top++] = rootBranch;
  while (top > 0) {
    const Branch& branch = branches[stack[--top]];
    if (!branch.bounds.intersects(rect)) {
      continue;
    }
    if (branch.leftBranch < 0) {
      for (int i = branch.itemBegin; i < branch.itemEnd; ++i) {
        if (sceneItems[itemOrder[i]].bounds.intersects(rect)) {
          out.append(itemOrder[i]);
        }
      }
    } else {
      stack[top++] = branch.leftBranch;
      stack[top++] = branch.rightBranch;
    }
  }
  // The walk yields leaf order; sorting restores the order of appending. Each item lies in one
  // leaf, so there are no duplicates.
  std::sort(out.begin(), out.end());
}

}  // namespace velto::app
