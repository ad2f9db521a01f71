// The page's one selection and its working context (database, project, branch), the top bar's
// view of that context, and the search for a branch that reaches a revision.

#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/project_source_writer.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QSet>
#include <QTreeWidget>

namespace velto::app {

namespace {

// Walks depth first from a branch head back through its parents until it meets the revision. With
// parents c→b→a, head c and revision a, the pending list holds c, then b, then a, and the answer
// is true. A branch without a head matches an empty revision id and nothing else.
bool headReaches(const QHash<QString, QStringList>& parents, const QString& head, const QString& revisionId) {
  if (head.isEmpty())
    return revisionId.isEmpty();
  QStringList pending{head};
  QSet<QString> visited;
  while (!pending.isEmpty()) {
    const QString id = pending.takeLast();
    if (id == revisionId)
      return true;
    // Two sides of a merge lead back to the same ancestors. Without this check the shared history
    // would be walked again for each path, and a cycle in the data would never end.
    if (visited.contains(id))
      continue;
    visited.insert(id);
    pending.append(parents.value(id));
  }
  return false;
}

// A branch and its head share one row of the project tree, hence one prefix. Kinds without a row
// there, such as Revision, get an empty key.
QString treeKeyOf(int kind, const QString& id) {
  switch (kind) {
    case ProjectsWidget::Database:
      return QStringLiteral("s:") + id;
    case ProjectsWidget::Project:
      return QStringLiteral("p:") + id;
    case ProjectsWidget::Branch:
    case ProjectsWidget::Head:
      return QStringLiteral("b:") + id;
    default:
      return {};
  }
}

}  // namespace

// The preferred branch wins if its head reaches the revision; otherwise the first branch in
// project order that does. The parent table is built once and serves each search. An empty result
// means that no branch contains the revision.
QString sourceBranchForRevision(const ProjectPreviewData& project, const QString& revisionId,
                                const QString& preferredBranchName) {
  QHash<QString, QStringList> parents;
  for (const ProjectPreviewRevision& revision : project.revisions)
    parents.insert(revision.id, revision.parents);
  for (const ProjectPreviewBranch& branch : project.branches) {
    if (branch.name == preferredBranchName && headReaches(parents, branch.headRevisionId, revisionId))
      return branch.name;
  }
  for (const ProjectPreviewBranch& branch : project.branches) {
    if (headReaches(parents, branch.headRevisionId, revisionId))
      return branch.name;
  }
  return {};
}

// The label is also a lookup key: selectProjectByName and selectToolbarProject compare text from
// the tool bar with this result, so a change of format has to be made here and nowhere else.
QString projectContextLabel(const ProjectPreviewData& project, const QList<ProjectServerProfile>& profiles) {
  if (isPreviewDatabaseKey(project.sourceKey))
    return project.name;
  for (const ProjectServerProfile& profile : profiles) {
    if (profile.repositoryId == project.sourceKey)
      return profile.name + QStringLiteral(" / ") + project.name;
  }
  return project.name;
}

// Looked up by key on each call, because a reload replaces entries of previews. Don't keep the
// pointer across a call that may change that list.
const ProjectPreviewData* ProjectsWidget::currentProject() const {
  return findPreviewProject(previews, currentProjectKey);
}

const ProjectPreviewBranch* ProjectsWidget::currentBranch() const {
  const ProjectPreviewData* project = currentProject();
  return project ? findPreviewBranch(*project, currentBranchKey) : nullptr;
}

const ProjectPreviewRevision* ProjectsWidget::selectedRevision() const {
  const ProjectPreviewData* project = currentProject();
  return project ? findPreviewRevision(*project, selectionId) : nullptr;
}

// The empty id is turned away first, since it would otherwise equal the head of a branch that has
// none.
bool ProjectsWidget::isBranchHead(const QString& revisionId) const {
  const ProjectPreviewData* project = currentProject();
  if (revisionId.isEmpty() || !project)
    return false;
  return std::any_of(project->branches.cbegin(), project->branches.cend(),
                     [&](const ProjectPreviewBranch& branch) { return branch.headRevisionId == revisionId; });
}

// First brings database, project and branch into line with the chosen item, then records the
// selection and passes it to trees, graph, inspector, buttons and top bar. Each early return comes
// before any field is changed, so an unknown id leaves the page as it was.
void ProjectsWidget::select(int kind, const QString& id) {
  const bool busy = writer->isBusy();
  // The database must stay put during a write: finishSourceWrite builds the pending key from
  // currentDatabaseKey and reloads that source. Choosing the current database again is still
  // allowed.
  if (busy && kind == Database && id != currentDatabaseKey)
    return;
  if (kind == Database) {
    if (!profileFor(id))
      return;
    if (id != currentDatabaseKey) {
      currentDatabaseKey = id;
      currentProjectKey.clear();
      currentBranchKey.clear();
      // A newly chosen database opens on its first project and that project's first branch. If its
      // catalogue isn't loaded yet, both keys stay empty.
      const auto first = std::find_if(previews.cbegin(), previews.cend(),
                                      [&](const ProjectPreviewData& p) { return p.sourceKey == id; });
      if (first != previews.cend()) {
        currentProjectKey = first->key;
        if (!first->branches.isEmpty())
          currentBranchKey = first->branches.first().key;
      }
      populateProjectTree();
      rebuildGraph();
    }
  } else if (kind == Project) {
    const ProjectPreviewData* project = findPreviewProject(previews, id);
    if (!project)
      return;
    if (id != currentProjectKey) {
      const bool otherDatabase = project->sourceKey != currentDatabaseKey;
      if (otherDatabase) {
        if (busy)
          return;
        currentDatabaseKey = project->sourceKey;
        populateProjectTree();
      }
      currentProjectKey = id;
      currentBranchKey = project->branches.isEmpty() ? QString() : project->branches.first().key;
      // A database's graph shows all its projects: only a demonstration one shows the current one.
      if (otherDatabase || isPreviewSource())
        rebuildGraph();
    }
  } else if (kind == Branch || kind == Head) {
    // The search covers the projects of all databases, so the branch may lie outside the current
    // project; owner then supplies the project and database to switch to.
    const ProjectPreviewData* owner = nullptr;
    const ProjectPreviewBranch* branch = findPreviewBranch(previews, id, &owner);
    if (!branch)
      return;
    if (owner->key != currentProjectKey) {
      const bool otherDatabase = owner->sourceKey != currentDatabaseKey;
      if (otherDatabase) {
        if (busy)
          return;
        currentDatabaseKey = owner->sourceKey;
        populateProjectTree();
      }
      currentProjectKey = owner->key;
      if (otherDatabase || isPreviewSource())
        rebuildGraph();
    }
    currentBranchKey = id;
  } else if (kind == Revision) {
    const ProjectPreviewData* project = currentProject();
    const ProjectPreviewRevision* revision = project ? findPreviewRevision(*project, id) : nullptr;
    if (!revision)
      return;
    // Here a revision names its branch, and the current branch follows it. For a project from a
    // database the current branch stays as it is.
    if (!project->fromDatabase) {
      for (const ProjectPreviewBranch& branch : project->branches) {
        if (branch.name == revision->branchName)
          currentBranchKey = branch.key;
      }
    }
  }
  selectionKind = kind;
  selectionId = id;
  populatingInspector = true;
  selectTreeItem(projectsTree, treeKeyOf(kind, id), true);
  selectTreeItem(editableHeadsTree, kind == Head ? QStringLiteral("h:") + id : QString(), true);
  populatingInspector = false;
  // Revision ids are qualified by project, as a database's graph holds several projects at once.
  // Revision r7 of project "db1|p1" becomes "db1|p1|r7", while a demonstration graph uses plain
  // "r7".
  QString graphKey;
  if (kind == Database)
    graphKey = QStringLiteral("group:server:") + id;
  else if (kind == Project)
    graphKey = QStringLiteral("group:project:") + id;
  else if (kind == Branch || kind == Head)
    graphKey = QStringLiteral("group:branch:") + id;
  else if (kind == Revision)
    graphKey = isPreviewSource() ? id : currentProjectKey + QLatin1Char('|') + id;
  graph->setSelection(graphKey);
  updateInspector();
  updateEmptyState();
  if (inspectorDock->isHidden())
    inspectorDock->show();
  updateButtons();
  broadcastContext();
}

// Run after previews have been replaced or removed. The context survives if its project still
// exists and its database is shown; otherwise project and branch are cleared, and the inspector
// closes if it was showing something inside them.
void ProjectsWidget::restoreVisibleSelection() {
  const ProjectPreviewData* project = currentProject();
  if (project) {
    const ProjectServerProfile* profile = profileFor(project->sourceKey);
    if (profile && profile->visible)
      return;
  }
  currentProjectKey.clear();
  currentBranchKey.clear();
  // The range test depends on the declared order of the selection kinds, as does the one in
  // broadcastContext.
  if (selectionKind >= Project && selectionKind <= Revision) {
    selectionKind = None;
    selectionId.clear();
    inspectorDock->hide();
  }
}

void ProjectsWidget::broadcastContext() {
  QStringList labels;
  for (const ProjectPreviewData& project : previews) {
    for (const ProjectServerProfile& profile : profiles) {
      if (profile.visible && profile.repositoryId == project.sourceKey)
        labels.append(projectContextLabel(project, profiles));
    }
  }
  const ProjectPreviewData* project = currentProject();
  QStringList branches;
  QString branchName;
  if (project) {
    for (const ProjectPreviewBranch& branch : project->branches)
      branches.append(branch.name);
    // The branch is named when the user has gone down to branch level or there is no other to
    // choose. Selecting a project with branches main and dev sets currentBranchKey to main, yet
    // the name sent is empty.
    const bool named =
        (selectionKind >= Branch && selectionKind <= Revision) || project->branches.size() == 1;
    if (named) {
      if (const ProjectPreviewBranch* branch = currentBranch())
        branchName = branch->name;
    }
  }
  emit projectContextChanged(labels, project ? projectContextLabel(*project, profiles) : QString(), branches,
                             branchName);
}

// A match in a hidden database is passed over and the search goes on, so a visible project with
// the same label can still be found.
void ProjectsWidget::selectProjectByName(const QString& label) {
  for (const ProjectPreviewData& project : previews) {
    if (projectContextLabel(project, profiles) != label)
      continue;
    const ProjectServerProfile* profile = profileFor(project.sourceKey);
    if (profile && profile->visible) {
      select(Project, project.key);
      return;
    }
  }
}

void ProjectsWidget::selectBranchByName(const QString& name) {
  const ProjectPreviewData* project = currentProject();
  if (!project)
    return;
  for (const ProjectPreviewBranch& branch : project->branches) {
    if (branch.name == name) {
      select(Branch, branch.key);
      return;
    }
  }
}

// A choice in the tool bar opens what it names (the window confirms first): a project of the
// database with one branch, or the branch chosen.
void ProjectsWidget::selectToolbarProject(const QString& label) {
  selectProjectByName(label);
  const ProjectPreviewData* project = currentProject();
  // The selection may have been refused, for instance because a write is running. Comparing the
  // label again keeps the previously current project from being opened in place of the chosen one.
  if (project && project->fromDatabase && project->branches.size() == 1 &&
      projectContextLabel(*project, profiles) == label)
    requestNetworkOpen(*project, project->branches.first());
}

void ProjectsWidget::selectToolbarBranch(const QString& name) {
  if (name.isEmpty())
    return;
  selectBranchByName(name);
  // Project and branch are read after the selection. If the name matched nothing, the current
  // branch is still the old one, and the comparison below stops it from being opened.
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = currentBranch();
  if (project && project->fromDatabase && branch && branch->name == name)
    requestNetworkOpen(*project, *branch);
}

}  // namespace velto::app
