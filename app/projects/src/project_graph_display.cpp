#include "velto/app/projects/project_graph_display.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>

namespace velto::app {
namespace {

constexpr double kOmissionOffset = 80.0;
constexpr double kMinimumRowPitch = 155.0;
constexpr double kRowAir = 44.0;
constexpr double kMissingRowHeight = 84.0;

using NodeIndex = QHash<QString, int>;

bool isKind(const ProjectGraphNode& node, ProjectGraphNodeKind kind) {
  return node.kind == qint32(kind);
}

// How many branch HEADs have each revision in their history.
QHash<QString, int> headWeights(const QList<ProjectGraphNode>& nodes, const NodeIndex& byId) {
  QHash<QString, int> weights;
  for (const ProjectGraphNode& start : nodes) {
    if (!isKind(start, ProjectGraphNodeKind::Revision) || start.heads.isEmpty()) {
      continue;
    }
    QSet<QString> visited;
    QStringList stack{start.id};
    while (!stack.isEmpty()) {
      const QString id = stack.takeLast();
      const auto found = byId.constFind(id);
      if (visited.contains(id) || found == byId.cend()) {
        continue;
      }
      visited.insert(id);
      weights[id] += int(start.heads.size());
      stack.append(nodes[found.value()].parentIds);
    }
  }
  return weights;
}

QSet<QString> headsOnlyShownIds(const QList<ProjectGraphNode>& nodes, const NodeIndex& byId,
                                const QSet<QString>& expanded) {
  QHash<QString, QStringList> children;
  for (const ProjectGraphNode& node : nodes) {
    for (const QString& parent : node.parentIds) {
      children[parent].append(node.id);
    }
  }
  const QHash<QString, int> weights = headWeights(nodes, byId);
  QSet<QString> shown;
  for (const ProjectGraphNode& node : nodes) {
    if (!isKind(node, ProjectGraphNodeKind::Revision) || !node.heads.isEmpty() ||
        expanded.contains(node.id)) {
      shown.insert(node.id);
      continue;
    }
    const int weight = weights.value(node.id, 0);
    if (weight < 2) {
      continue;
    }
    const QStringList kids = children.value(node.id);
    const bool branchPoint = std::none_of(kids.cbegin(), kids.cend(), [&](const QString& child) {
      const auto w = weights.constFind(child);
      return w != weights.cend() && w.value() == weight;
    });
    if (branchPoint) {
      shown.insert(node.id);
    }
  }
  return shown;
}

void appendOmissions(ProjectGraphDisplay& display, const QList<ProjectGraphNode>& nodes,
                     const NodeIndex& byId, const QSet<QString>& shown) {
  for (const ProjectGraphNode& v : display.nodes) {
    if (!isKind(v, ProjectGraphNodeKind::Revision)) {
      continue;
    }
    for (const QString& p : v.parentIds) {
      if (shown.contains(p) || !byId.contains(p)) {
        continue;
      }
      QSet<QString> hidden;
      QSet<QString> reachedSet;
      QStringList reached;
      QStringList stack{p};
      while (!stack.isEmpty()) {
        const QString id = stack.takeLast();
        if (shown.contains(id)) {
          if (!reachedSet.contains(id)) {
            reachedSet.insert(id);
            reached.append(id);
          }
          continue;
        }
        const auto found = byId.constFind(id);
        if (hidden.contains(id) || found == byId.cend()) {
          continue;
        }
        hidden.insert(id);
        stack.append(nodes[found.value()].parentIds);
      }
      const int count = int(hidden.size());
      if (reached.isEmpty()) {
        const bool parentBelow = nodes[byId.value(p)].position.y() > v.position.y();
        const QPointF center = v.position + QPointF(0, parentBelow ? kOmissionOffset : -kOmissionOffset);
        display.omissions.append({p, QString(), v.id, center, count});
        continue;
      }
      for (const QString& a : reached) {
        const QPointF center = (nodes[byId.value(a)].position + v.position) / 2.0;
        display.omissions.append({p, a, v.id, center, count});
      }
    }
  }
}

// Rows keep their order; each is at least 155 below the previous one, more for tall neighbours.
void respaceRows(ProjectGraphDisplay& display) {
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
void linkToProjects(ProjectGraphDisplay& display, const QSet<QString>& shown) {
  QSet<QString> linked;
  for (const ProjectGraphNode& node : display.nodes) {
    if (isKind(node, ProjectGraphNodeKind::Revision) &&
        std::any_of(node.parentIds.cbegin(), node.parentIds.cend(),
                    [&](const QString& parent) { return shown.contains(parent); })) {
      linked.insert(node.id);
    }
  }
  for (const ProjectGraphOmission& omission : display.omissions) {
    linked.insert(omission.descendantId);
  }
  for (ProjectGraphNode& node : display.nodes) {
    if (isKind(node, ProjectGraphNodeKind::Revision)) {
      node.treeParentId = linked.contains(node.id) ? QString() : node.projectNodeId;
    } else if (isKind(node, ProjectGraphNodeKind::Head)) {
      node.treeParentId = shown.contains(node.headTargetId) ? QString() : node.projectNodeId;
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
  return {node.position - QPointF(size.width() / 2.0, size.height() / 2.0), size};
}

QRectF projectGraphOmissionRect(const ProjectGraphOmission& omission) {
  const QSizeF size = kProjectGraphOmissionCardSize;
  return {omission.center - QPointF(size.width() / 2.0, size.height() / 2.0), size};
}

ProjectGraphDisplay buildProjectGraphDisplay(const QList<ProjectGraphNode>& nodes, bool fullTree,
                                             bool topDown, const QSet<QString>& expanded) {
  NodeIndex byId;
  byId.reserve(nodes.size());
  for (int i = 0; i < nodes.size(); ++i) {
    byId.insert(nodes[i].id, i);
  }
  QSet<QString> shown;
  if (fullTree) {
    for (const ProjectGraphNode& node : nodes) {
      shown.insert(node.id);
    }
  } else {
    shown = headsOnlyShownIds(nodes, byId, expanded);
  }
  ProjectGraphDisplay display;
  for (const ProjectGraphNode& node : nodes) {
    if (shown.contains(node.id)) {
      display.nodes.append(node);
    }
  }
  if (!fullTree) {
    appendOmissions(display, nodes, byId, shown);
    for (ProjectGraphNode& node : display.nodes) {
      node.edgeRoutes.clear();
    }
    respaceRows(display);
  }
  linkToProjects(display, shown);
  if (topDown) {
    mirror(display);
  }
  return display;
}

}  // namespace velto::app
