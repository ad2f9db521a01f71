#pragma once

// What the revision graph shows of its node list: in the full tree every card where the layout
// put it; with HEADs only the group and HEAD cards, HEAD revisions, branch points and revealed
// revisions, each folded run of hidden revisions standing as one omission card, rows re-spaced
// so that hidden rows leave no gap. Derived afresh on every change, never edited.

#include <velto/app/projects_client/project_graph_node.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

namespace velto::app {

// One folded run of hidden revisions above a shown one.
struct ProjectGraphOmission {
  QString hiddenId;      // hidden parent of descendantId where the run starts
  QString ancestorId;    // shown revision at the far end; empty when none is reached
  QString descendantId;  // shown revision below the run
  QPointF center;
  int hiddenCount = 0;
};

struct ProjectGraphDisplay {
  QList<ProjectGraphNode> nodes;  // shown copies in the order of the full list
  QList<ProjectGraphOmission> omissions;
};

// `expanded` holds revision ids the user revealed (heads-only mode); `topDown` mirrors every y
// about the middle of the occupied range.
ProjectGraphDisplay buildProjectGraphDisplay(const QList<ProjectGraphNode>& nodes, bool fullTree,
                                             bool topDown, const QSet<QString>& expanded);

QRectF projectGraphNodeRect(const ProjectGraphNode& node);
QRectF projectGraphOmissionRect(const ProjectGraphOmission& omission);

}  // namespace velto::app
