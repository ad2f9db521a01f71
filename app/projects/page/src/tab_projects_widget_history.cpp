// The committed history of a branch as far as the page's loaded catalogue knows it, in the shape
// the History dock shows: the first-parent chain from the HEAD, oldest first. Reads only.

#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/history_dock_entry.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace velto::app {

namespace {

// Whether simplified() would return the text unchanged: most messages are, and sharing them
// saves a copy per commit of a long history.
bool isSimplified(const QString& text) {
  if (text.isEmpty())
    return true;
  if (text.front().isSpace() || text.back().isSpace())
    return false;
  bool afterSpace = false;
  for (const QChar c : text) {
    const bool space = c.isSpace();
    if (space && (afterSpace || c != u' '))
      return false;
    afterSpace = space;
  }
  return true;
}

velto::app::HistoryDockEntry commitEntry(const ProjectPreviewRevision& revision) {
  velto::app::HistoryDockEntry entry;
  entry.kind = velto::app::HistoryDockEntry::Commit;
  entry.text = isSimplified(revision.message) ? revision.message : revision.message.simplified();
  entry.id = revision.id;
  // The dock calls these when it draws the row, so a language change shows at the next redraw.
  if (entry.text.isEmpty()) {
    entry.textProvider = [label = ZoftaIdentity::shortLabel(revision.id)] {
      return QCoreApplication::translate("velto::app::HistoryDock", "Commit %1").arg(label);
    };
  }
  entry.toolTipProvider = [id = revision.id, merge = revision.parents.size() > 1] {
    QString tip = QCoreApplication::translate("velto::app::HistoryDock", "Immutable revision: %1").arg(id);
    if (merge)
      tip += QCoreApplication::translate("velto::app::HistoryDock",
                                         "\nMerge commit: additional parent history is visible in Projects.");
    return tip;
  };
  return entry;
}

}  // namespace

velto::app::HistoryDockContext branchHistoryContext(const QList<ProjectPreviewData>& previews,
                                                    const QList<ProjectServerProfile>& profiles,
                                                    const QString& projectKey, const QString& branchKey) {
  velto::app::HistoryDockContext context;
  const ProjectPreviewData* project = findPreviewProject(previews, projectKey);
  if (!project)
    return context;
  context.projectLabel = projectContextLabel(*project, profiles);
  const ProjectPreviewBranch* branch = findPreviewBranch(*project, branchKey);
  if (!branch && branchKey.isEmpty() && project->branches.size() == 1)
    branch = &project->branches.first();
  if (!branch)
    return context;
  context.branchLabel = branch->name;

  QHash<QString, const ProjectPreviewRevision*> byId;
  byId.reserve(project->revisions.size());
  for (const ProjectPreviewRevision& revision : project->revisions) {
    if (!byId.contains(revision.id))  // the first record of an id wins, as in the lookups
      byId.insert(revision.id, &revision);
  }
  // Gathered HEAD first and reversed once: inserting at the front would be quadratic.
  QList<velto::app::HistoryDockEntry> newestFirst;
  // An id names one record, so a revisited record is a revisited id: a parent cycle.
  QSet<const ProjectPreviewRevision*> visited;
  visited.reserve(project->revisions.size());
  QString id = branch->headRevisionId;
  while (!id.isEmpty()) {
    const ProjectPreviewRevision* revision = byId.value(id);
    if (!revision) {
      context.ancestorsMissing = true;  // the chain leaves what the catalogue loaded
      break;
    }
    const qsizetype seen = visited.size();
    visited.insert(revision);
    if (visited.size() == seen) {
      context.ancestorsMissing = true;
      break;
    }
    newestFirst.append(commitEntry(*revision));
    id = revision->parents.isEmpty() ? QString() : revision->parents.first();
  }
  context.commits.reserve(newestFirst.size());
  std::move(newestFirst.rbegin(), newestFirst.rend(), std::back_inserter(context.commits));
  return context;
}

velto::app::HistoryDockContext ProjectsWidget::historyContext(const QString& projectKey,
                                                              const QString& branchKey) const {
  return branchHistoryContext(previews, profiles, projectKey.isEmpty() ? currentProjectKey : projectKey,
                              branchKey.isEmpty() ? currentBranchKey : branchKey);
}

}  // namespace velto::app
