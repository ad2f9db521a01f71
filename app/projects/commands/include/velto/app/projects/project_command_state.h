#pragma once

// Which of the Projects page's commands are shown and usable, as a pure function of a plain
// record of the page's state. Serves `ProjectsWidget::updateButtons` (the visibility table, the
// import and export rules and the Create branch tool tip), `refreshCommitLabels` (the Commit
// button and the HEAD status line) and `refreshNetworkActionText` (the network block's delete,
// import and export texts): the page fills a `ProjectCommandInputs`, applies the result to its
// widgets and keeps nothing else. Texts come back translated in the context "ProjectsWidget".

#include <QSet>
#include <QString>

#include <optional>

namespace velto::app {

// The selection kinds of the page, in its numbering.
enum class ProjectSelectionKind : int {
  None = 0,
  Database = 1,
  Project = 2,
  Branch = 3,
  Head = 4,
  Revision = 5,
  NewConnection = 6,
};

struct ProjectCommandInputs {
  bool busy = false;         // the catalogue writer is busy
  bool sourceReady = false;  // a demonstration source, or the selected database's source is ready
  // While it is not ready: the database's state and its reason as the page shows them.
  QString sourceProblem;
  ProjectSelectionKind kind = ProjectSelectionKind::None;
  int creationMode = 0;     // 0 none, 1 project form, 2 branch form
  bool formValid = false;   // the open form's error label is empty
  bool hasProject = false;  // `currentProject` returns a project
  bool backed = false;      // that project is database-backed
  bool demo = false;        // the current source is a demonstration
  bool hasCurrentBranch = false;
  bool branchContext = false;         // `inspectedRevisionBranch` returns a branch
  bool branchUnborn = false;          // that branch has no HEAD revision
  bool databaseSelected = false;      // a database profile is selected
  bool databaseRemote = false;        // it is a remote one
  bool builtInLocalDatabase = false;  // a local one whose cleaned path is the built-in one's
  bool commitMessageEntered = false;  // the commit message's trimmed text is not empty
  QString commitRecoveryState;        // "pending", "succeeded", "rejected", "error" or empty
  int networkSummaryState = -1;       // -1 no valid summary, else the number of networks
  bool summaryFromDraft = false;
  QString summaryNetworkId;
  QString summaryDraftId;
  QString summaryDraftGeneration;
  bool summaryOnlyEmptyFirstNetwork = false;  // the draft's one network is as an open wrote it
  bool headImportInProgress = false;
  bool personalResolved = false;  // a personal database target resolves
};

// A command's new state; an empty member means "leave as it is".
struct CommandSlot {
  std::optional<bool> visible;
  std::optional<bool> enabled;
  bool operator==(const CommandSlot&) const = default;
};

struct ProjectCommandState {
  CommandSlot newSourceCreate;               // "projectSourceCreateButton"
  CommandSlot newSourceCancel;               // "projectSourceCancelButton"
  CommandSlot databaseFormCancel;            // database panel's "projectsCreationCancel"
  CommandSlot databaseFormCreate;            // database panel's "projectsCreationConfirm"
  CommandSlot createProject;                 // "projectsInspectorCreateProject"
  CommandSlot relationsCreateProject;        // "projectsDatabaseProjectsCreateProject"
  CommandSlot deleteConnection;              // "projectsDeleteConnectionButton"
  CommandSlot projectImport;                 // "projectsInspectorImport"
  CommandSlot projectOverviewCreateBranch;   // "projectsInspectorOverviewCreateBranch"
  CommandSlot projectRelationsCreateBranch;  // project relations' "projectsInspectorCreateBranch"
  CommandSlot deleteProject;                 // project panel's "projectInspectorDeleteButton"
  CommandSlot projectFormCancel;
  CommandSlot projectFormCreate;
  CommandSlot branchCreateBranch;  // branch panel's "projectsInspectorCreateBranch"
  CommandSlot deleteBranch;        // branch panel's "projectInspectorDeleteButton"
  CommandSlot branchFormCancel;
  CommandSlot branchFormCreate;
  CommandSlot revisionCreateBranch;  // revision panel's "projectsInspectorCreateBranch"
  CommandSlot commit;                // "projectsHeadInspectorCommit"
  CommandSlot revisionFooter;        // "projectsRevisionIdentityFooter"
  CommandSlot revisionFormCancel;
  CommandSlot revisionFormCreate;
  CommandSlot deleteEntireBranch;  // "projectsRevisionBranchDelete"
  CommandSlot deleteRevision;      // "projectsRevisionOverviewDelete"
  CommandSlot commitExplanation;   // "projectsHeadCommitExplanationTitle" and "...Explanation"
  CommandSlot openNetwork;         // "projectsNetworkOverviewOpen"
  CommandSlot importNetwork;       // "projectsNetworkOverviewImport"
  CommandSlot exportNetwork;       // "projectsNetworkOverviewExport"
  CommandSlot actionsStack;        // "projectsInspectorActionsStack"

  QString revisionCreateBranchToolTip;
  QString openNetworkText;
  // `refreshCommitLabels`
  QString headStatusLine;  // "projectsRevisionStatus"
  QString commitText;
  QString commitToolTip;
  // `refreshNetworkActionText`
  QString deleteRevisionText;
  QString deleteRevisionToolTip;
  QString importToolTip;
  QString exportToolTip;
};

ProjectCommandState computeProjectCommandState(const ProjectCommandInputs& in);

// The key of one background Commit status probe: repository, project and branch.
QString commitProbeKey(const QString& repositoryId, const QString& projectId, const QString& branchId);

// True once per key for the life of `keys`: the caller starts its probe only then.
bool claimCommitProbe(QSet<QString>& keys, const QString& key);

}  // namespace velto::app
