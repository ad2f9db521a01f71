/*
 * Turns one `ProjectCommandInputs` record into a complete `ProjectCommandState`, without touching
 * a widget or keeping anything between calls. `computeProjectCommandState` first derives a few
 * shared conditions (form open, source ready, project usable) and fills the command slots from
 * them. It then passes the half-filled result to two helpers that add the Commit and network
 * texts. The import rule is evaluated once and its result handed on, so the button and its tool
 * tip cannot disagree. The probe functions at the end are separate: they work on a key set the
 * caller owns.
 */
#include <velto/app/projects/project_command_state.h>
#include <velto/app/projects_client/zofta_identity.h>

#include <QCoreApplication>

#include <tuple>
#include <utility>

namespace velto::app {

namespace {

// Looks the text up at call time, so a result computed after a language change carries the new
// language. The literals reach this function as plain pointers, which is why callers wrap them in
// QT_TRANSLATE_NOOP: it marks them for extraction under the same context that is looked up here. A
// text marked under another context would come back untranslated.
QString commandText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

CommandSlot shownAndEnabled(bool visible, bool enabled) {
  return {visible, enabled};
}
// Visibility stays unset, so applying the slot must not show or hide the widget; `shownOnly` does
// the same for the enabled state.
CommandSlot enabledOnly(bool enabled) {
  return {std::nullopt, enabled};
}
CommandSlot shownOnly(bool visible) {
  return {visible, std::nullopt};
}

// Import needs a HEAD with no revision and a summary proving that nothing would be overwritten.
// State 0 passes when it is not from a draft, or when the draft's generation is "0"; an empty
// draft at generation "3" is refused. State 1 passes only for a draft holding just the untouched
// first network. State -1, meaning no valid summary, matches neither branch, so import stays off
// until a summary has arrived.
bool headImportAllowed(const ProjectCommandInputs& in, bool creating, bool ready) {
  return !creating && in.kind == ProjectSelectionKind::Head && in.branchContext && in.branchUnborn && ready &&
         in.backed && in.personalResolved && !in.headImportInProgress &&
         ((in.networkSummaryState == 0 &&
           (!in.summaryFromDraft || in.summaryDraftGeneration == QLatin1String("0"))) ||
          (in.networkSummaryState == 1 && in.summaryFromDraft && in.summaryOnlyEmptyFirstNetwork));
}

// Exactly one network must be known: -1 (no summary) and 2 or more are both refused, since a
// single network id has to name what is exported.
bool exportAllowed(const ProjectCommandInputs& in, bool ready) {
  if (!ready || !in.backed || in.networkSummaryState != 1 || !ZoftaIdentity::isUuidV7(in.summaryNetworkId))
    return false;
  if (in.kind == ProjectSelectionKind::Revision)
    return true;
  // A HEAD's network is read from its saved draft, so the draft id and generation must be known
  // too. A HEAD whose summary came from its committed revision is therefore not exportable here.
  return in.kind == ProjectSelectionKind::Head && in.summaryFromDraft &&
         ZoftaIdentity::isUuidV7(in.summaryDraftId) && !in.summaryDraftGeneration.isEmpty();
}

// Call only with a non-empty state: "error" and any unknown value fall through to the last text,
// and so would an empty string.
QString recoveryStatusLine(const QString& state) {
  if (state == QLatin1String("pending"))
    return commandText(
        QT_TRANSLATE_NOOP("ProjectsWidget", "Status: Previous Commit pending — reconcile before continuing"));
  if (state == QLatin1String("succeeded"))
    return commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Status: Commit confirmed — acknowledge result"));
  if (state == QLatin1String("rejected"))
    return commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Status: Commit rejected — acknowledge result"));
  return commandText(
      QT_TRANSLATE_NOOP("ProjectsWidget", "Status: Local Commit record unreadable — new Commit blocked"));
}

void fillCommitLabels(const ProjectCommandInputs& in, ProjectCommandState& out) {
  const bool head = in.kind == ProjectSelectionKind::Head;
  const bool recovering = !in.commitRecoveryState.isEmpty();
  out.headStatusLine = head ? commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Status: Writable HEAD"))
                            : commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Status: Immutable revision"));
  out.commitText = recovering ? commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Reconcile Commit"))
                              : commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit"));
  out.commitToolTip =
      recovering
          ? commandText(QT_TRANSLATE_NOOP(
                "ProjectsWidget", "Recover the previous Commit operation before another Commit is allowed"))
          : commandText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                          "Commit the saved private draft as an immutable revision"));
  // Order matters in these last two checks. Recovery replaces the default line, then a source
  // problem replaces both: with state "pending" and an unready source, the user reads the source's
  // problem. If the problem text is empty, the recovery line stays.
  if (recovering && head)
    out.headStatusLine = recoveryStatusLine(in.commitRecoveryState);
  // A HEAD whose commands are greyed for its database says why, and what to do when it can.
  if (head && !in.sourceReady && !in.sourceProblem.isEmpty())
    out.headStatusLine = commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Status: %1")).arg(in.sourceProblem);
}

// The delete command has three wordings because it acts on different things: an unborn HEAD goes
// together with its branch, a born HEAD loses only its working changes, and a revision takes later
// history with it. Tool tips are cleared explicitly where none applies.
void fillNetworkActionText(const ProjectCommandInputs& in, bool importEnabled, ProjectCommandState& out) {
  const bool head = in.kind == ProjectSelectionKind::Head;
  if (head && in.branchContext && in.branchUnborn) {
    out.deleteRevisionText =
        commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Delete unborn HEAD and branch…"));
    out.deleteRevisionToolTip.clear();
  } else if (head) {
    out.deleteRevisionText = commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Delete HEAD working changes…"));
    out.deleteRevisionToolTip = commandText(QT_TRANSLATE_NOOP(
        "ProjectsWidget",
        "Discard this HEAD's saved private working copy; immutable revisions remain unchanged."));
  } else {
    out.deleteRevisionText =
        commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Delete revision and later history…"));
    out.deleteRevisionToolTip.clear();
  }
  out.exportToolTip =
      head ? commandText(
                 QT_TRANSLATE_NOOP("ProjectsWidget",
                                   "Export the selected saved private working-copy generation, not the "
                                   "editor's current model"))
           : commandText(QT_TRANSLATE_NOOP(
                 "ProjectsWidget", "Export only the selected immutable revision's hydraulic network"));
  out.importToolTip =
      importEnabled
          ? commandText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                          "Import an EPANET project into this empty unborn private HEAD"))
          : commandText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                          "Import requires an empty unborn HEAD and an available personal "
                                          "ZOFTA. Existing network contents are never overwritten."));
}

}  // namespace

ProjectCommandState computeProjectCommandState(const ProjectCommandInputs& in) {
  using Kind = ProjectSelectionKind;
  const Kind kind = in.kind;
  // Any creation mode other than 1 or 2 counts as no open form.
  const bool creating = in.creationMode == 1 || in.creationMode == 2;
  const bool createOk = creating && in.formValid && !in.busy;
  const bool ready = in.sourceReady && !in.busy;
  const bool editable = ready && in.backed && !creating && in.branchContext;
  const bool revisionLike = kind == Kind::Head || kind == Kind::Revision;
  // Builds the Cancel and Create slots of one panel's form. Only the panel matching the selection
  // shows them. With mode 2, a Branch selection, a valid form and no writer busy, the branch pair
  // is shown and enabled, while the revision pair is hidden with its Create disabled. Cancel
  // ignores validity, so an invalid form can still be closed.
  const auto formFor = [&](bool forKind) {
    const bool open = creating && forKind;
    return std::pair{shownAndEnabled(open, !in.busy), shownAndEnabled(open, open && createOk)};
  };

  ProjectCommandState out;
  out.newSourceCreate = shownOnly(kind == Kind::NewConnection);
  out.newSourceCancel = shownOnly(kind == Kind::NewConnection);
  std::tie(out.databaseFormCancel, out.databaseFormCreate) = formFor(kind == Kind::Database);
  out.createProject = shownAndEnabled(kind == Kind::Database && !creating, ready);
  out.relationsCreateProject = enabledOnly(ready);
  // A remote database can always be removed from the list, a local one only when it is not the
  // built-in one.
  const bool deletable = kind == Kind::Database && !creating && in.databaseSelected &&
                         (in.databaseRemote || !in.builtInLocalDatabase);
  out.deleteConnection = shownAndEnabled(deletable, deletable && !in.busy);

  const bool projectShown = kind == Kind::Project && !creating;
  const bool projectUsable = in.hasProject && ready;
  out.projectImport = shownAndEnabled(projectShown, projectUsable);
  out.projectOverviewCreateBranch = shownAndEnabled(projectShown, projectUsable);
  out.projectRelationsCreateBranch = shownAndEnabled(projectShown, projectUsable);
  out.deleteProject =
      shownAndEnabled(in.hasProject && in.demo && !(creating && kind == Kind::Project), !in.busy);
  std::tie(out.projectFormCancel, out.projectFormCreate) = formFor(kind == Kind::Project);

  const bool branchFormOpen = creating && kind == Kind::Branch;
  // Hidden only while the branch form itself is open; a form open on another selection does not
  // affect it.
  out.branchCreateBranch = shownAndEnabled(!branchFormOpen, projectUsable);
  const bool branchDeletable = in.backed || (in.demo && in.hasCurrentBranch);
  out.deleteBranch = shownAndEnabled(!branchFormOpen && branchDeletable, branchDeletable && !in.busy);
  std::tie(out.branchFormCancel, out.branchFormCreate) = formFor(kind == Kind::Branch);

  const bool revisionFormOpen = creating && revisionLike;
  // On a HEAD the button stays visible but disabled, and its tool tip below tells the user to
  // commit first.
  out.revisionCreateBranch = shownAndEnabled(!revisionFormOpen, kind != Kind::Head && projectUsable);
  // A recorded Commit enables the button even with no message, because it then reconciles that
  // Commit instead of starting a new one.
  out.commit = shownAndEnabled(kind == Kind::Head && !creating,
                               projectUsable && in.backed && in.branchContext &&
                                   (in.commitMessageEntered || !in.commitRecoveryState.isEmpty()));
  out.revisionFooter = shownOnly(kind != Kind::Head && !revisionFormOpen);
  std::tie(out.revisionFormCancel, out.revisionFormCreate) = formFor(revisionLike);
  // `editable` does not test the selection kind, so this depends on branch context alone;
  // `deleteRevision` adds the kind test itself.
  out.deleteEntireBranch = enabledOnly(editable);
  out.deleteRevision = shownAndEnabled(revisionLike, editable && revisionLike);
  out.commitExplanation = shownOnly(kind == Kind::Head && !creating);
  out.openNetwork = enabledOnly(revisionLike && ready && in.backed);
  const bool importEnabled = headImportAllowed(in, creating, ready);
  out.importNetwork = enabledOnly(importEnabled);
  out.exportNetwork = enabledOnly(exportAllowed(in, ready));
  out.actionsStack = shownOnly(kind != Kind::None);

  out.revisionCreateBranchToolTip =
      kind == Kind::Head ? commandText(QT_TRANSLATE_NOOP(
                               "ProjectsWidget",
                               "Commit HEAD first, then select the finalized revision to create a branch."))
                         : commandText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                                         "Create a new branch from this immutable revision"));
  out.openNetworkText = commandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Open network"));
  fillCommitLabels(in, out);
  fillNetworkActionText(in, importEnabled, out);
  return out;
}

QString commitProbeKey(const QString& repositoryId, const QString& projectId, const QString& branchId) {
  return repositoryId + QLatin1Char(':') + projectId + QLatin1Char(':') + branchId;
}

// The key is recorded when claimed, not when the probe finishes, so repeated refreshes during a
// running probe get false. A failed probe is not retried while its key remains in the set.
bool claimCommitProbe(QSet<QString>& keys, const QString& key) {
  if (keys.contains(key))
    return false;
  keys.insert(key);
  return true;
}

}  // namespace velto::app
