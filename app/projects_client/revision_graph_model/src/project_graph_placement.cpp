/*
 * Turns a flat list of graph nodes into card positions and edge routes. place() groups the nodes
 * by id into database blocks holding project blocks, and layoutRevisions() then arranges each
 * project's revisions and heads in a frame of its own, with x from the block's left edge and y
 * growing downwards. Once every width is known, place() sets the databases side by side around x =
 * 0, and placeCards() moves the local results into the graph frame, where y grows upwards. Only
 * positions and edge routes of nodes are written.
 */
#include "velto/app/projects_client/project_graph_placement.h"

#include "velto/app/projects_client/velto_graph_layout.h"

#include <QPair>

#include <algorithm>

namespace velto::app {
namespace {

// These sizes repeat what projectGraphCardSize returns for revisions and heads; change both
// together, or the layout reserves room for cards of another size.
constexpr double kRevisionWidth = 224.0;
constexpr double kRevisionHeight = 84.0;
constexpr double kHeadWidth = 196.0;
constexpr double kHeadHeight = 70.0;
constexpr double kNodeGap = 48.0;
constexpr double kLayerGap = 80.0;
// Measured downwards in the block frame, so it becomes y = -286 in the graph, 144 below the
// project row at -142.
constexpr double kRevisionAreaOffset = 286.0;
constexpr double kFallbackColumnX = 112.0;
constexpr double kFallbackRevisionPitch = 140.0;
constexpr double kFallbackHeadPitch = 110.0;

constexpr double kServerCardWidth = 252.0;
constexpr double kProjectGap = 48.0;
constexpr double kDatabaseGap = 84.0;
constexpr double kServerRowY = 0.0;
constexpr double kProjectRowY = -142.0;

LayeredVertex graphVertex(const QString& id, const QStringList& parents, double width, double height) {
  LayeredVertex vertex;
  vertex.id = id.toStdString();
  vertex.parentIds.reserve(std::size_t(parents.size()));
  for (const QString& parent : parents) {
    vertex.parentIds.push_back(parent.toStdString());
  }
  vertex.width = width;
  vertex.height = height;
  return vertex;
}

QHash<QString, QList<QPointF>> shiftedRoutes(const std::vector<LayeredRoute>& routes, QPointF offset) {
  QHash<QString, QList<QPointF>> map;
  for (const LayeredRoute& route : routes) {
    QList<QPointF> points;
    points.reserve(qsizetype(route.points.size()));
    for (const LayeredPoint& point : route.points) {
      points.append(QPointF(point.x, point.y) + offset);
    }
    // Routes are keyed by fromId, so a later route with the same fromId replaces the earlier one.
    map.insert(QString::fromStdString(route.fromId), points);
  }
  return map;
}

// Block frame to graph frame: x from the block's left edge at base, y mirrored upwards.
QPointF toGraph(double base, QPointF point) {
  return {base + point.x(), -point.y()};
}

// The three lists run parallel: entry i of positions and routes belongs to node indices[i]. With
// base -112, a block point (112, 286) lands at (0, -286).
void placeCards(QList<ProjectGraphNode>& nodes, const QList<int>& indices, const QList<QPointF>& positions,
                const QList<QHash<QString, QList<QPointF>>>& routes, double base) {
  for (qsizetype i = 0; i < indices.size(); ++i) {
    ProjectGraphNode& node = nodes[indices[i]];
    node.position = toGraph(base, positions.value(i));
    // Dropped first so that routes from an earlier placement do not survive when this one supplies
    // none.
    node.edgeRoutes.clear();
    if (i < routes.size()) {
      for (auto route = routes[i].cbegin(); route != routes[i].cend(); ++route) {
        QList<QPointF> points;
        points.reserve(route.value().size());
        for (const QPointF& point : route.value()) {
          points.append(toGraph(base, point));
        }
        node.edgeRoutes.insert(route.key(), points);
      }
    }
  }
}

}  // namespace

// Fills the block's width, project centre, positions and routes from its node indices, which must
// be complete by then. Revisions go in before heads, and the result is split again by that order.
void ProjectGraphPlacement::layoutRevisions(ProjectBlock& block, const QList<ProjectGraphNode>& nodes) {
  const qsizetype revisionCount = block.revisionNodeIndices.size();
  const qsizetype headCount = block.headNodeIndices.size();
  std::vector<LayeredVertex> vertices;
  vertices.reserve(std::size_t(revisionCount + headCount));
  for (const int index : block.revisionNodeIndices) {
    const ProjectGraphNode& node = nodes[index];
    vertices.push_back(graphVertex(node.id, node.parentIds, kRevisionWidth, kRevisionHeight));
  }
  for (const int index : block.headNodeIndices) {
    const ProjectGraphNode& node = nodes[index];
    // A head without a target enters the layout with no parent instead of an empty parent id.
    const QStringList parents = node.headTargetId.isEmpty() ? QStringList() : QStringList{node.headTargetId};
    vertices.push_back(graphVertex(node.id, parents, kHeadWidth, kHeadHeight));
  }
  const LayeredDag dag = layoutLayeredDag(vertices, kNodeGap, kLayerGap);

  // The loops below write by index, so the lists need their full length first; the fallback writes
  // no routes, which leaves them empty for a fresh block.
  block.revisionPositions.resize(std::max(block.revisionPositions.size(), revisionCount));
  block.revisionRoutes.resize(std::max(block.revisionRoutes.size(), revisionCount));
  block.headPositions.resize(std::max(block.headPositions.size(), headCount));
  block.headRoutes.resize(std::max(block.headRoutes.size(), headCount));

  // Without a usable layered layout the cards form one column, revisions first. Two revisions and
  // one head get y = 286, 426 and 566.
  if (!dag.ok) {
    for (qsizetype i = 0; i < revisionCount; ++i) {
      block.revisionPositions[i] = {kFallbackColumnX,
                                    kRevisionAreaOffset + kFallbackRevisionPitch * double(i)};
    }
    for (qsizetype j = 0; j < headCount; ++j) {
      block.headPositions[j] = {kFallbackColumnX, kRevisionAreaOffset +
                                                      kFallbackRevisionPitch * double(revisionCount) +
                                                      kFallbackHeadPitch * double(j)};
    }
    block.width = kRevisionWidth;
    block.projectCenterX = kRevisionWidth / 2.0;
    return;
  }
  block.width = std::max(dag.width, kRevisionWidth);
  block.projectCenterX = block.width / 2.0;
  // Centres a graph narrower than the minimum width: a dag.width of 196 in a block of 224 shifts x
  // by 14.
  const QPointF offset((block.width - dag.width) / 2.0, kRevisionAreaOffset);
  for (qsizetype k = 0; k < revisionCount + headCount; ++k) {
    const LayeredPoint& centre = dag.positions[std::size_t(k)];
    const QPointF position = QPointF(centre.x, centre.y) + offset;
    QHash<QString, QList<QPointF>> routes = shiftedRoutes(dag.routes[std::size_t(k)], offset);
    if (k < revisionCount) {
      block.revisionPositions[k] = position;
      block.revisionRoutes[k] = std::move(routes);
    } else {
      block.headPositions[k - revisionCount] = position;
      block.headRoutes[k - revisionCount] = std::move(routes);
    }
  }
}

// Servers, projects and then revisions with heads are collected in separate passes, so a parent
// may come after its children in the list. Nodes whose parent is not found keep their old position
// and routes.
void ProjectGraphPlacement::place(QList<ProjectGraphNode>& nodes) {
  QList<DatabaseBlock> databases;
  QHash<QString, int> databaseOf;
  for (int i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind == qint32(ProjectGraphNodeKind::Server)) {
      DatabaseBlock database;
      database.serverNodeIndex = i;
      databaseOf.insert(nodes[i].id, int(databases.size()));
      databases.append(database);
    }
  }
  QHash<QString, QPair<int, int>> projectOf;
  for (int i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != qint32(ProjectGraphNodeKind::Project)) {
      continue;
    }
    const auto database = databaseOf.constFind(nodes[i].treeParentId);
    if (database == databaseOf.cend()) {
      continue;
    }
    ProjectBlock project;
    project.projectNodeIndex = i;
    QList<ProjectBlock>& projects = databases[database.value()].projects;
    // The index is the list's size before the append, so this line has to come first.
    projectOf.insert(nodes[i].id, {database.value(), int(projects.size())});
    projects.append(project);
  }
  for (int i = 0; i < nodes.size(); ++i) {
    const qint32 kind = nodes[i].kind;
    if (kind != qint32(ProjectGraphNodeKind::Revision) && kind != qint32(ProjectGraphNodeKind::Head)) {
      continue;
    }
    const auto project = projectOf.constFind(nodes[i].projectNodeId);
    if (project == projectOf.cend()) {
      continue;
    }
    ProjectBlock& block = databases[project->first].projects[project->second];
    (kind == qint32(ProjectGraphNodeKind::Revision) ? block.revisionNodeIndices : block.headNodeIndices)
        .append(i);
  }

  double rowWidth = 0.0;
  for (DatabaseBlock& database : databases) {
    // Sorting by id makes the left-to-right order independent of the input order. It invalidates
    // the indices in projectOf, so it must follow the pass that uses them.
    std::sort(database.projects.begin(), database.projects.end(),
              [&](const ProjectBlock& a, const ProjectBlock& b) {
                return nodes[a.projectNodeIndex].id < nodes[b.projectNodeIndex].id;
              });
    double x = 0.0;
    for (ProjectBlock& project : database.projects) {
      layoutRevisions(project, nodes);
      // Block widths are at least 224, so x is zero only before the first project. Widths 224 and
      // 300 give offsets 0 and 272 and a total of 572.
      if (x > 0.0) {
        x += kProjectGap;
      }
      database.projectOffsets.append(QPointF(x, 0.0));
      x += project.width;
    }
    database.width = x > kServerCardWidth ? x : kServerCardWidth;
    rowWidth += database.width;
  }
  if (databases.isEmpty()) {
    return;
  }
  // Centres the whole row on x = 0: database widths 252 and 572 start at -454 and -118, and the
  // row ends at 454.
  double left = -(rowWidth + kDatabaseGap * double(databases.size() - 1)) / 2.0;
  for (const DatabaseBlock& database : databases) {
    const double width = database.width;
    const qsizetype count = database.projects.size();
    const auto cardCentre = [&](qsizetype j) {
      return database.projectOffsets[j].x() + database.projects[j].projectCenterX;
    };
    double serverX = left + width / 2.0;
    if (count == 1) {
      serverX = left + (width - database.projects[0].width) / 2.0 + cardCentre(0);
    } else if (count >= 2) {
      // The server sits midway between the outer project cards, not in the middle of the block.
      // Widths 224 and 500 have card centres 112 and 522, so it goes to 317 instead of 386.
      serverX = left + (cardCentre(0) + cardCentre(count - 1)) / 2.0;
    }
    nodes[database.serverNodeIndex].position = {serverX, kServerRowY};
    for (qsizetype j = 0; j < count; ++j) {
      const ProjectBlock& project = database.projects[j];
      double base = left + database.projectOffsets[j].x();
      // Only a single project can be narrower than the server card, since two already take 496.
      // This shift must equal the one in serverX to keep both cards aligned.
      if (count == 1) {
        base += (width - project.width) / 2.0;
      }
      nodes[project.projectNodeIndex].position = {base + project.projectCenterX, kProjectRowY};
      placeCards(nodes, project.revisionNodeIndices, project.revisionPositions, project.revisionRoutes, base);
      placeCards(nodes, project.headNodeIndices, project.headPositions, project.headRoutes, base);
    }
    left += width + kDatabaseGap;
  }
}

}  // namespace velto::app
