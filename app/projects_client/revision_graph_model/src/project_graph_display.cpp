/*
 * Derives the list of cards to draw from a placed revision graph, leaving the input nodes
 * untouched. Ids are first resolved to node numbers, then each number gets a shown flag, and the
 * shown nodes are copied. In heads-only mode the hidden stretches become omission cards and the
 * rows are packed. Links to project cards follow, and top-down mirroring comes last because it
 * needs the final y values.
 */
#include "velto/app/projects_client/project_graph_display.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace velto::app {
namespace {

// Distance between a revision and its omission card when the hidden run reaches no shown ancestor.
constexpr double kOmissionOffset = 80.0;
constexpr double kMinimumRowPitch = 155.0;
constexpr double kRowAir = 44.0;
constexpr double kMissingRowHeight = 84.0;

using NodeIndex = QHash<QString, int>;

bool isKind(const ProjectGraphNode& node, ProjectGraphNodeKind kind) {
  return node.kind == qint32(kind);
}

// The full list by number: an id names the later of two nodes that share it, and every parent
// id that names a node is resolved once, so that the walks below touch no strings.
struct NumberedGraph {
  NodeIndex byId;
  std::vector<int> canonical;             // node -> the node its id names
  std::vector<std::vector<int>> parents;  // node -> nodes its parent ids name, in order

  explicit NumberedGraph(const QList<ProjectGraphNode>& nodes) {
    byId.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
      // QHash::insert replaces an existing entry, which is what makes the later of two equal ids
      // win. The index has to be complete before the second loop, since a parent may come after
      // its child in the list.
      byId.insert(nodes[i].id, i);
    }
    canonical.resize(std::size_t(nodes.size()));
    parents.resize(std::size_t(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i) {
      canonical[std::size_t(i)] = byId.value(nodes[i].id);
      for (const QString& parent : nodes[i].parentIds) {
        const auto found = byId.constFind(parent);
        // Parents that were not loaded are skipped, so this list can be shorter than parentIds and
        // its positions need not correspond.
        if (found != byId.cend()) {
          parents[std::size_t(i)].push_back(found.value());
        }
      }
    }
  }
  int find(const QString& id) const { return byId.value(id, -1); }
};

// Visited marks that need no clearing between walks.
class WalkMarks {
public:
  // Stamps and counter both start at 0, so next() must run before the first visit(); otherwise
  // every node would look visited already.
  explicit WalkMarks(std::size_t size) : stamp_(size, 0) {}
  void next() { ++current_; }
  bool visit(int node) {
    unsigned& stamp = stamp_[std::size_t(node)];
    if (stamp == current_) {
      return false;
    }
    stamp = current_;
    return true;
  }

private:
  std::vector<unsigned> stamp_;
  unsigned current_ = 0;
};

// How many branch HEADs have each revision in their history, by canonical node.
std::vector<int> headWeights(const QList<ProjectGraphNode>& nodes, const NumberedGraph& graph) {
  std::vector<int> weights(std::size_t(nodes.size()), 0);
  WalkMarks marks(std::size_t(nodes.size()));
  std::vector<int> stack;
  for (int i = 0; i < nodes.size(); ++i) {
    const ProjectGraphNode& start = nodes[i];
    if (!isKind(start, ProjectGraphNodeKind::Revision) || start.heads.isEmpty()) {
      continue;
    }
    // Each starting revision gets a new walk, in which a node adds the weight once. Without the
    // marks, an ancestor reached along both sides of a merge would be counted twice, and a cycle
    // in the parent ids would never end.
    marks.next();
    stack.assign(1, graph.canonical[std::size_t(i)]);
    while (!stack.empty()) {
      const int node = stack.back();
      stack.pop_back();
      if (!marks.visit(node)) {
        continue;
      }
      weights[std::size_t(node)] += int(start.heads.size());
      const auto& up = graph.parents[std::size_t(node)];
      stack.insert(stack.end(), up.begin(), up.end());
    }
  }
  return weights;
}

// Shown flags by canonical node.
std::vector<bool> headsOnlyShown(const QList<ProjectGraphNode>& nodes, const NumberedGraph& graph,
                                 const QSet<QString>& expanded) {
  const std::size_t n = std::size_t(nodes.size());
  std::vector<std::vector<int>> children(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (const int parent : graph.parents[i]) {
      // Children are stored by canonical number because weights are recorded there as well.
      children[std::size_t(parent)].push_back(graph.canonical[i]);
    }
  }
  const std::vector<int> weights = headWeights(nodes, graph);
  std::vector<bool> shown(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const ProjectGraphNode& node = nodes[qsizetype(i)];
    const std::size_t id = std::size_t(graph.canonical[i]);
    // Group and HEAD cards, revisions with a branch head and revealed revisions are shown
    // regardless of weight.
    if (!isKind(node, ProjectGraphNodeKind::Revision) || !node.heads.isEmpty() ||
        expanded.contains(node.id)) {
      shown[id] = true;
      continue;
    }
    // Finds the points where histories part. If main's head r5 and dev's head r6 both have parent
    // r3, and r3 has parent r2, the weights are 1, 1, 2 and 2. r3 is shown because no child shares
    // its weight; r2 stays hidden because its child r3 also has 2.
    const int weight = weights[id];
    // A child without a weight counts as different.
    if (weight >= 2 && std::none_of(children[id].cbegin(), children[id].cend(),
                                    [&](int child) { return weights[std::size_t(child)] == weight; })) {
      shown[id] = true;
    }
  }
  return shown;
}

// Walks up from each hidden parent of a shown revision, through hidden nodes, until it meets shown
// ones. It must run before respaceRows, because the centres are computed from the original layout
// positions.
void appendOmissions(ProjectGraphDisplay& display, const QList<ProjectGraphNode>& nodes,
                     const NumberedGraph& graph, const std::vector<bool>& shown) {
  WalkMarks hidden(std::size_t(nodes.size()));
  WalkMarks reachedMarks(std::size_t(nodes.size()));
  std::vector<int> stack;
  std::vector<int> reached;
  for (const ProjectGraphNode& v : display.nodes) {
    if (!isKind(v, ProjectGraphNodeKind::Revision)) {
      continue;
    }
    for (const QString& parentId : v.parentIds) {
      const int p = graph.find(parentId);
      // An unloaded parent gets no omission card, and a shown parent needs none.
      if (p < 0 || shown[std::size_t(p)]) {
        continue;
      }
      hidden.next();
      reachedMarks.next();
      reached.clear();
      int count = 0;
      stack.assign(1, p);
      while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        // A shown node ends its path and is recorded once, however many hidden paths lead to it.
        if (shown[std::size_t(node)]) {
          if (reachedMarks.visit(node)) {
            reached.push_back(node);
          }
          continue;
        }
        if (!hidden.visit(node)) {
          continue;
        }
        ++count;
        const auto& up = graph.parents[std::size_t(node)];
        stack.insert(stack.end(), up.begin(), up.end());
      }
      // With no shown ancestor to sit halfway to, the card goes next to the revision, on the side
      // where its hidden parent lies.
      if (reached.empty()) {
        const bool parentBelow = nodes[p].position.y() > v.position.y();
        const QPointF center = v.position + QPointF(0, parentBelow ? kOmissionOffset : -kOmissionOffset);
        display.omissions.append({parentId, QString(), v.id, center, count});
        continue;
      }
      // One card per shown ancestor reached. Each carries the count of the whole hidden region,
      // not just of its own path, so the counts must not be added up.
      for (const int a : reached) {
        const QPointF center = (nodes[a].position + v.position) / 2.0;
        display.omissions.append({parentId, nodes[a].id, v.id, center, count});
      }
    }
  }
}

// Rows keep their order; each is at least 155 below the previous one, more for tall neighbours.
void respaceRows(ProjectGraphDisplay& display) {
  // Cards share a row only if their y values are exactly equal. The map's ascending order
  // preserves the row order, and the smallest y becomes 0.
  std::map<double, double> heights;
  for (const ProjectGraphNode& node : display.nodes) {
    double& height = heights[node.position.y()];
    height = std::max(height, projectGraphCardSize(node.kind).height());
  }
  for (const ProjectGraphOmission& omission : display.omissions) {
    double& height = heights[omission.center.y()];
    height = std::max(height, kProjectGraphOmissionCardSize.height());
  }
  std::map<double, double> rowOf;
  double previousHeight = 0.0;
  double row = 0.0;
  bool first = true;
  for (const auto& [y, height] : heights) {
    const double h = height > 0.0 ? height : kMissingRowHeight;
    if (!first) {
      // Distances run between row centres: half of both heights plus 44, but no less than 155.
      // Heights 58 and 84 give 71 + 44 = 115, so 155 applies; 200 and 84 give 142 + 44 = 186.
      row += std::max(kMinimumRowPitch, (previousHeight + h) / 2.0 + kRowAir);
    }
    rowOf[y] = row;
    previousHeight = h;
    first = false;
  }
  for (ProjectGraphNode& node : display.nodes) {
    node.position.setY(rowOf[node.position.y()]);
  }
  for (ProjectGraphOmission& omission : display.omissions) {
    omission.center.setY(rowOf[omission.center.y()]);
  }
}

// A card with nothing drawn above it in its own history hangs from its project card.
template <typename IsShown>
void linkToProjects(ProjectGraphDisplay& display, const IsShown& shown) {
  QSet<QString> linked;
  for (const ProjectGraphNode& node : display.nodes) {
    if (isKind(node, ProjectGraphNodeKind::Revision) &&
        std::any_of(node.parentIds.cbegin(), node.parentIds.cend(),
                    [&](const QString& parent) { return shown(parent); })) {
      linked.insert(node.id);
    }
  }
  // A revision whose parents are all hidden is still connected through its omission card, so the
  // omissions must already be in place.
  for (const ProjectGraphOmission& omission : display.omissions) {
    linked.insert(omission.descendantId);
  }
  for (ProjectGraphNode& node : display.nodes) {
    if (isKind(node, ProjectGraphNodeKind::Revision)) {
      // An empty treeParentId means the card is attached through its own history instead of the
      // project card.
      node.treeParentId = linked.contains(node.id) ? QString() : node.projectNodeId;
    } else if (isKind(node, ProjectGraphNodeKind::Head)) {
      node.treeParentId = shown(node.headTargetId) ? QString() : node.projectNodeId;
    }
  }
}

void mirror(ProjectGraphDisplay& display) {
  if (display.nodes.isEmpty() && display.omissions.isEmpty()) {
    return;
  }
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  const auto cover = [&](double y) {
    low = std::min(low, y);
    high = std::max(high, y);
  };
  for (const ProjectGraphNode& node : display.nodes) {
    cover(node.position.y());
  }
  for (const ProjectGraphOmission& omission : display.omissions) {
    cover(omission.center.y());
  }
  // Subtracting from low + high swaps the two ends and keeps the occupied range: rows 0, 155 and
  // 310 become 310, 155 and 0. Route points use the same sum so that curves stay attached to their
  // cards.
  const double m = low + high;
  for (ProjectGraphNode& node : display.nodes) {
    node.position.setY(m - node.position.y());
    for (auto route = node.edgeRoutes.begin(); route != node.edgeRoutes.end(); ++route) {
      for (QPointF& point : route.value()) {
        point.setY(m - point.y());
      }
    }
  }
  for (ProjectGraphOmission& omission : display.omissions) {
    omission.center.setY(m - omission.center.y());
  }
}

}  // namespace

QRectF projectGraphNodeRect(const ProjectGraphNode& node) {
  const QSizeF size = projectGraphCardSize(node.kind);
  // The position is the card's centre, while QRectF takes the top-left corner.
  return {node.position - QPointF(size.width() / 2.0, size.height() / 2.0), size};
}

QRectF projectGraphOmissionRect(const ProjectGraphOmission& omission) {
  const QSizeF size = kProjectGraphOmissionCardSize;
  return {omission.center - QPointF(size.width() / 2.0, size.height() / 2.0), size};
}

ProjectGraphDisplay buildProjectGraphDisplay(const QList<ProjectGraphNode>& nodes, bool fullTree,
                                             bool topDown, const QSet<QString>& expanded) {
  const NumberedGraph graph(nodes);
  const std::vector<bool> shown =
      fullTree ? std::vector<bool>(std::size_t(nodes.size()), true) : headsOnlyShown(nodes, graph, expanded);
  const auto isShown = [&](const QString& id) {
    const int node = graph.find(id);
    return node >= 0 && shown[std::size_t(node)];
  };
  ProjectGraphDisplay display;
  for (int i = 0; i < nodes.size(); ++i) {
    // Nodes sharing an id share one flag, so they are shown or hidden together.
    if (shown[std::size_t(graph.canonical[std::size_t(i)])]) {
      display.nodes.append(nodes[i]);
    }
  }
  if (!fullTree) {
    appendOmissions(display, nodes, graph, shown);
    for (ProjectGraphNode& node : display.nodes) {
      // The curves were computed for the original rows and would miss the cards once those rows
      // are re-spaced.
      node.edgeRoutes.clear();
    }
    respaceRows(display);
  }
  linkToProjects(display, isShown);
  if (topDown) {
    mirror(display);
  }
  return display;
}

}  // namespace velto::app
