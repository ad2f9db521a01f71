/*
 * Gives each graph node kind its card size, and turns a node's caption kind, counts and branch
 * names into translated text written back into the node.
 */
#include "velto/app/projects_client/project_graph_node.h"

#include <QCoreApplication>

namespace velto::app {

// Project and any value outside the listed kinds share the final 224 by 68 size.
QSizeF projectGraphCardSize(qint32 kind) {
  switch (ProjectGraphNodeKind(kind)) {
    case ProjectGraphNodeKind::Revision:
      return {224.0, 84.0};
    case ProjectGraphNodeKind::Server:
      return {252.0, 76.0};
    case ProjectGraphNodeKind::Head:
      return {196.0, 70.0};
    case ProjectGraphNodeKind::Project:
      break;
  }
  return {224.0, 68.0};
}

namespace {

// A count of -1 tells translate that there is no number, so %n is substituted only for the calls
// that pass one.
QString graphText(const char* source, int count = -1) {
  return QCoreApplication::translate("ProjectsWidget", source, nullptr, count);
}

QString revisionBranchesCaption(const QStringList& names) {
  if (names.isEmpty()) {
    return graphText("No branch currently references this revision");
  }
  if (names.size() == 1) {
    return graphText("Branch: %1").arg(names.first());
  }
  return graphText("Branches: %1").arg(names.join(QStringLiteral(", ")));
}

}  // namespace

// Rebuilds the caption from the node's current counts and names, so it has to run again after they
// change. None leaves the caption as it was, and only HeadBranch also replaces the title.
void applyProjectGraphCaption(ProjectGraphNode& node) {
  switch (ProjectGraphCaptionKind(node.captionKind)) {
    case ProjectGraphCaptionKind::ProjectSummary:
      node.caption = graphText("PROJECT · %n branch(es)", node.branchCount);
      if (node.unloadedHeadCount > 0) {
        node.caption += graphText(" · %n HEAD(s) not loaded", node.unloadedHeadCount);
      }
      return;
    case ProjectGraphCaptionKind::RevisionBranches:
      node.caption = revisionBranchesCaption(node.branchNames);
      return;
    case ProjectGraphCaptionKind::HeadBranch:
      node.title = graphText("HEAD");
      // value(0) gives an empty name when the list is empty, where first() would need an element.
      node.caption = graphText("Branch: %1").arg(node.branchNames.value(0));
      return;
    case ProjectGraphCaptionKind::LocalDatabase:
      node.caption = graphText("LOCAL DATABASE");
      return;
    case ProjectGraphCaptionKind::PendingVerification:
      node.caption = graphText("PENDING VERIFICATION");
      return;
    case ProjectGraphCaptionKind::RestServer:
      node.caption = graphText("REST SERVER");
      return;
    case ProjectGraphCaptionKind::None:
      return;
  }
}

}  // namespace velto::app
