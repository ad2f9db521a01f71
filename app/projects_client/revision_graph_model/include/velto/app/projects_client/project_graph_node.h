#pragma once

// One card of the revision graph (a database, project, revision or branch HEAD) as every stage
// passes it along: built from the Projects page's records, placed, then shown and drawn. The
// list of nodes is the whole graph: edges are id references, and the curves of an edge travel in
// the node at its child end.

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velto::app {

enum class ProjectGraphNodeKind : qint32 { Revision = 0, Project = 1, Server = 2, Head = 3 };

// Which caption a card carries, so that it can be rebuilt in another language.
enum class ProjectGraphCaptionKind : qint32 {
  None = 0,
  ProjectSummary = 1,
  RevisionBranches = 2,
  HeadBranch = 3,
  LocalDatabase = 4,
  PendingVerification = 5,
  RestServer = 6,
};

// One branch whose HEAD is a given revision.
struct ProjectGraphBranchHead {
  QString branchId;  // the branch's key on the Projects page
  QString branchName;
};

struct ProjectGraphNode {
  QString id;
  QString title;
  QString caption;
  qint32 captionKind = qint32(ProjectGraphCaptionKind::None);
  QStringList branchNames;
  qint32 branchCount = 0;
  qint32 unloadedHeadCount = 0;
  QString revisionId;
  QStringList parentIds;  // node ids; a parent that was not loaded is listed all the same
  QStringList tags;
  QPointF position;  // card centre in graph units
  qint32 kind = qint32(ProjectGraphNodeKind::Revision);
  bool pending = false;
  bool personal = false;
  QColor statusColor;
  QString statusText;
  QString statusDetail;
  QString treeParentId;
  QString projectNodeId;
  QString headTargetId;
  QList<ProjectGraphBranchHead> heads;  // by branchId, ascending UTF-16 code units
  // Curves of the edges ending here, keyed by the node id at the other end: a start point, then
  // (control, control, end) per cubic segment.
  QHash<QString, QList<QPointF>> edgeRoutes;
};

// Id prefixes of the group cards; a revision's id is its project key, "|" and the revision id.
inline constexpr const char kProjectGraphServerPrefix[] = "group:server:";
inline constexpr const char kProjectGraphProjectPrefix[] = "group:project:";
inline constexpr const char kProjectGraphBranchPrefix[] = "group:branch:";

// Card extent in graph units, centred on the node's position; an unknown kind gets the project's.
QSizeF projectGraphCardSize(qint32 kind);
inline constexpr QSizeF kProjectGraphOmissionCardSize{224.0, 58.0};

// Rewrites the caption (and a HEAD card's title) from captionKind in the current language.
// Nodes without a caption kind, or with one outside the known values, are left alone.
void applyProjectGraphCaption(ProjectGraphNode& node);

}  // namespace velto::app
