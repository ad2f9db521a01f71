// The page's destructive commands: a whole branch, a revision with the later first-parent history
// of its branch (both one confirmed write to the database), and the removal of a project or
// branch from the in-memory demonstration data.

#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/projects_dock_pages.h"
#include "velto/app/projects/revision_editors.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/project_source_writer.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QPushButton>

namespace velto::app {

namespace {

QString deletionText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

}  // namespace

// Both branch buttons lead to one method, which itself separates database branches from
// demonstration ones. The project button goes straight to deleteSelection, which handles
// demonstration data only.
void ProjectsWidget::connectDeletionCommands() {
  connect(projectInspector->deleteProjectButton, &QPushButton::clicked, this,
          &ProjectsWidget::deleteSelection);
  connect(branchInspector->deleteBranchButton, &QPushButton::clicked, this,
          &ProjectsWidget::deleteInspectedBranch);
  connect(revisionBranchEditor->deleteButton, &QPushButton::clicked, this,
          &ProjectsWidget::deleteInspectedBranch);
}

// Follows the current selection like the method it forwards to, so on a HEAD it may discard edits
// or delete a branch rather than a revision.
void ProjectsWidget::deleteFromNetworkOverview() {
  deleteInspectedRevision();
}

// Asks first and writes only from the answer's callback. Demonstration branches are handed to
// deleteSelection, which has its own question.
void ProjectsWidget::deleteInspectedBranch() {
  if (writer->isBusy())
    return;
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  const ProjectServerProfile* server = currentServer();
  if (!project || !branch || !server)
    return;
  if (!project->fromDatabase) {
    deleteSelection();
    return;
  }
  // Copies are taken because the project and branch pointers refer to page data that can be
  // replaced while the question is open.
  const QString projectId = project->projectId;
  const QString branchId = databaseBranchId(*project, *branch);
  // The head as it stood when the question was asked goes along with the write. It may be empty:
  // unlike in deleteInspectedRevision it is not checked here, so a branch without commits can be
  // deleted too.
  const QString expectedHead = branch->headRevisionId;
  if (!ZoftaIdentity::isUuidV7(branchId))
    return;
  // What the user confirms is captured now: the write goes to exactly that branch and database.
  showCommandMessage(
      QMessageBox::Warning, deletionText(QT_TRANSLATE_NOOP("ProjectsWidget", "Delete entire branch")),
      deletionText(
          QT_TRANSLATE_NOOP(
              "ProjectsWidget",
              "Permanently remove the branch '%1' and its HEAD from this project? Its unique history "
              "will disappear from the branch graph. Immutable revisions still needed by other "
              "branches or merges remain stored. Deletion cannot be undone. Any saved working copies "
              "for this branch, including uncommitted edits and Undo/Redo history, will be discarded "
              "as part of this operation."))
          .arg(branch->name),
      QMessageBox::Yes | QMessageBox::Cancel,
      [this, profile = *server, projectId, branchId, expectedHead](QMessageBox::StandardButton answer) {
        if (answer != QMessageBox::Yes)
          return;
        writer->deleteBranch(
            profile, projectId, branchId, expectedHead, [this](const QString&, const QString& error) {
              if (!error.isEmpty())
                showCommandMessage(
                    QMessageBox::Warning,
                    deletionText(QT_TRANSLATE_NOOP("ProjectsWidget", "Branch deletion failed")), error,
                    QMessageBox::Ok);
              // The reload happens after failure as well as success, so the page returns to what
              // the database holds in either case.
              loadSource(currentDatabaseKey);
            });
        updateButtons();
      });
}

void ProjectsWidget::deleteInspectedRevision() {
  // On a HEAD, what happens depends on the branch. With at least one commit, only the HEAD's edits
  // are discarded and the branch stays; without any, the HEAD is all there is, so the whole branch
  // is offered for deletion.
  if (selectionKind == Head) {
    const ProjectPreviewBranch* branch = inspectedRevisionBranch();
    if (!branch || !branch->headRevisionId.isEmpty())
      discardInspectedHead();
    else
      deleteInspectedBranch();
    return;
  }
  if (selectionKind != Revision || writer->isBusy())
    return;
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  const ProjectServerProfile* server = currentServer();
  if (!project || !branch || !server || !project->fromDatabase)
    return;
  const QString projectId = project->projectId;
  const QString branchId = databaseBranchId(*project, *branch);
  // This is the earliest revision to go, and the cut runs from it to the head. On a branch r1, r2,
  // r3, r4 with r2 selected, r2 to r4 are removed and r1 remains; with r1 selected the branch
  // itself may go.
  const QString firstRemoved = selectionId;
  const QString expectedHead = branch->headRevisionId;
  // All three ids are required, so a branch with an empty head stops here before any question is
  // shown.
  if (!ZoftaIdentity::isUuidV7(branchId) || !ZoftaIdentity::isUuidV7(firstRemoved) ||
      !ZoftaIdentity::isUuidV7(expectedHead))
    return;
  showCommandMessage(
      QMessageBox::Warning, deletionText(QT_TRANSLATE_NOOP("ProjectsWidget", "Delete revision history")),
      deletionText(
          QT_TRANSLATE_NOOP(
              "ProjectsWidget",
              "Remove the selected revision and all subsequent first-parent revisions on branch '%1'? "
              "The branch may be deleted if this is its first revision. Shared merge ancestry is "
              "preserved. This cannot be undone. Any saved working copies for this branch, including "
              "uncommitted edits and Undo/Redo history, will be discarded as part of this operation."))
          .arg(branch->name),
      QMessageBox::Yes | QMessageBox::Cancel,
      [this, profile = *server, projectId, branchId, expectedHead,
       firstRemoved](QMessageBox::StandardButton answer) {
        if (answer != QMessageBox::Yes)
          return;
        // The expected head comes before the first removed revision. Both are plain strings, so
        // the compiler would not notice if they were swapped.
        writer->truncateBranch(profile, projectId, branchId, expectedHead, firstRemoved,
                               [this](const QString&, const QString& error) {
                                 if (!error.isEmpty())
                                   showCommandMessage(QMessageBox::Warning,
                                                      deletionText(QT_TRANSLATE_NOOP(
                                                          "ProjectsWidget", "Revision deletion failed")),
                                                      error, QMessageBox::Ok);
                                 loadSource(currentDatabaseKey);
                               });
        updateButtons();
      });
}

// Works only on a selected project or branch of the demonstration source, and refuses a project
// marked as coming from a database even there.
void ProjectsWidget::deleteSelection() {
  const ProjectPreviewData* project = currentProject();
  if ((selectionKind != Project && selectionKind != Branch) || !isPreviewSource() ||
      (project && project->fromDatabase))
    return;
  // Kind and id are kept by value so the answer can be compared with the selection as it is by
  // then.
  const int kind = selectionKind;
  const QString id = selectionId;
  // The noun is translated on its own and then put into the sentence's %1, so a translation has to
  // fit both together.
  const QString noun = kind == Project ? deletionText(QT_TRANSLATE_NOOP("ProjectsWidget", "project"))
                                       : deletionText(QT_TRANSLATE_NOOP("ProjectsWidget", "branch"));
  showCommandMessage(
      QMessageBox::Question, deletionText(QT_TRANSLATE_NOOP("ProjectsWidget", "Delete from preview")),
      deletionText(
          QT_TRANSLATE_NOOP("ProjectsWidget",
                            "Remove this %1 from the in-memory UI preview? No database data is touched."))
          .arg(noun),
      QMessageBox::Yes | QMessageBox::No, [this, kind, id](QMessageBox::StandardButton answer) {
        // The box is modal, but the page may have moved on while it was open: remove only what
        // was asked about.
        if (answer == QMessageBox::Yes && selectionKind == kind && selectionId == id)
          removePreviewSelection(kind, id);
      });
}

// Removes the entry, picks a neighbour to stand in for it, refills the views and then selects the
// best thing left. An id that is no longer present removes nothing, but the rest still runs.
void ProjectsWidget::removePreviewSelection(int kind, const QString& id) {
  if (kind == Project) {
    const auto found = std::find_if(previews.begin(), previews.end(),
                                    [&](const ProjectPreviewData& project) { return project.key == id; });
    if (found != previews.end())
      previews.erase(found);
    // The keys may point at the project just erased, so they are emptied before a replacement is
    // sought. That is the first remaining project of the same database, with its first branch if
    // it has one; otherwise both keys stay empty.
    currentProjectKey.clear();
    currentBranchKey.clear();
    const auto next = std::find_if(
        previews.cbegin(), previews.cend(),
        [&](const ProjectPreviewData& project) { return project.sourceKey == currentDatabaseKey; });
    if (next != previews.cend()) {
      currentProjectKey = next->key;
      if (!next->branches.isEmpty())
        currentBranchKey = next->branches.first().key;
    }
  } else if (ProjectPreviewData* project = findPreviewProject(previews, currentProjectKey)) {
    const auto found = std::find_if(project->branches.begin(), project->branches.end(),
                                    [&](const ProjectPreviewBranch& branch) { return branch.key == id; });
    if (found != project->branches.end())
      project->branches.erase(found);
    // The first remaining branch takes over: removing b1 from b1, b2 leaves b2 current, and
    // removing the last one leaves the key empty.
    currentBranchKey = project->branches.isEmpty() ? QString() : project->branches.first().key;
  }
  // Cleared before the views are refilled, so none of them is rebuilt with a selection that names
  // the removed entry.
  selectionKind = None;
  selectionId.clear();
  populateProjectTree();
  populateEditableHeads();
  rebuildGraph();
  // The fallback goes from near to far. A removed project gives way to the next project and a
  // removed branch to a sibling. Without a sibling its project is selected, and without any
  // project the database is.
  if (kind == Project && !currentProjectKey.isEmpty()) {
    select(Project, currentProjectKey);
  } else if (!currentBranchKey.isEmpty()) {
    select(Branch, currentBranchKey);
  } else if (currentProject()) {
    select(Project, currentProjectKey);
  } else if (currentServer()) {
    select(Database, currentDatabaseKey);
  } else {
    // Nothing is left to select, so the page is refreshed directly here instead of through select,
    // and the inspector is hidden because it has no subject.
    updateInspector();
    updateEmptyState();
    inspectorDock->hide();
    updateButtons();
    broadcastContext();
  }
}

}  // namespace velto::app
