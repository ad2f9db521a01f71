#pragma once

// Places a built revision graph: one block per database with its project blocks side by side,
// the row of database blocks centred on x = 0, server cards on y = 0, project cards on y = -142
// and each project's revisions above its card, laid out as a layered history. Nothing of it
// outlives a call.

#include <velto/app/projects_client/project_graph_node.h>

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

namespace velto::app {

class ProjectGraphPlacement {
public:
  // A project's cards in its own frame: x from the block's left edge, y from its reference line
  // growing towards newer revisions.
  struct ProjectBlock {
    int projectNodeIndex = 0;
    QList<int> revisionNodeIndices;
    QList<int> headNodeIndices;
    QList<QPointF> revisionPositions;
    QList<QHash<QString, QList<QPointF>>> revisionRoutes;
    QList<QPointF> headPositions;
    QList<QHash<QString, QList<QPointF>>> headRoutes;
    double width = 224.0;
    double projectCenterX = 112.0;
  };

  struct DatabaseBlock {
    int serverNodeIndex = 0;
    QList<ProjectBlock> projects;
    QList<QPointF> projectOffsets;  // left edge of each project block within the database block
    double width = 252.0;
  };

  // Writes position and edgeRoutes of every card whose server and project cards are in the list;
  // others keep theirs.
  static void place(QList<ProjectGraphNode>& nodes);
  // Lays out one project's revisions and HEADs; a history the layered layout refuses becomes a
  // single column without curves.
  static void layoutRevisions(ProjectBlock& block, const QList<ProjectGraphNode>& nodes);
};

}  // namespace velto::app
