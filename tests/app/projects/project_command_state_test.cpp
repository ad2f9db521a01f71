// The Projects page's command state over a grid of its conditions: each rule is checked on every
// combination where it applies, so a cell of the table that drifts shows up as a failing grid point.

#include <velto/app/projects/project_command_state.h>

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <vector>

namespace velto::app {
namespace {

using Kind = ProjectSelectionKind;

// Keep both ids in lower case and in UUIDv7 form, with a third group that starts with 7. The
// export cases upper-case the network id to get a rejected one, which works only while it contains
// letters, and they replace the draft id with a string that is not a UUIDv7.
constexpr const char* kDraft = "01890a5d-ac96-774b-bcce-b302099a8057";
constexpr const char* kNetwork = "01890a5d-ac96-774b-bcce-b302099a8058";

// Every combination of the conditions that the rules read, for each selection kind.
void forEachState(const std::function<void(const ProjectCommandInputs&)>& check) {
  // Seven kinds, 512 bit patterns and two creation modes give 7168 calls of the check. The casts
  // need the kinds to be numbered from 0 to 6, so a kind added beyond that stays outside the grid
  // until this bound is raised.
  for (int kind = 0; kind <= 6; ++kind)
    for (int bits = 0; bits < (1 << 9); ++bits)
      for (int creation : {0, 2}) {
        ProjectCommandInputs in;
        in.kind = static_cast<Kind>(kind);
        in.creationMode = creation;
        in.busy = bits & 1;
        in.sourceReady = bits & 2;
        in.hasProject = bits & 4;
        // Backed and demo both require a project and exclude each other, so a project is exactly
        // one of the two and no project means neither. The order of the assignments matters, since
        // each reads the fields set before it.
        in.backed = in.hasProject && (bits & 8);
        in.demo = in.hasProject && !in.backed;
        in.branchContext = bits & 16;
        in.hasCurrentBranch = in.branchContext;
        in.branchUnborn = bits & 32;
        in.commitMessageEntered = bits & 64;
        // A form can be valid only while one is open: with creation mode 0 this stays false
        // whatever the bit says.
        in.formValid = creation != 0 && (bits & 128);
        in.personalResolved = bits & 256;
        // Reuses the bits from 4 upwards instead of adding another loop, and gives -1, 0 or 1:
        // bits 0 gives -1, bits 4 gives 0 and bits 8 gives 1. The value 2, for two networks, does
        // not occur in the grid; the import and export tests set it by hand.
        in.networkSummaryState = (bits >> 2) % 3 - 1;
        // Shares bit 64 with the entered message, so "pending" appears exactly where no message is
        // entered.
        in.commitRecoveryState = (bits & 64) ? QString() : QStringLiteral("pending");
        check(in);
      }
}

TEST(ProjectCommandState, BusyWriterDisablesEveryCreateDeleteAndFormButtonButNotTheNewConnectionForm) {
  forEachState([](ProjectCommandInputs in) {
    if (!in.busy)
      return;
    const ProjectCommandState s = computeProjectCommandState(in);
    // The pointers refer into the local state, which outlives the loop. An empty optional does not
    // equal false, so each of these slots has to be disabled explicitly; leaving its enabled value
    // unset fails as well. A failed assertion ends only this callback, and the grid goes on with
    // the next combination.
    for (const CommandSlot* slot : {&s.databaseFormCancel,
                                    &s.databaseFormCreate,
                                    &s.createProject,
                                    &s.relationsCreateProject,
                                    &s.deleteConnection,
                                    &s.projectImport,
                                    &s.projectOverviewCreateBranch,
                                    &s.projectRelationsCreateBranch,
                                    &s.deleteProject,
                                    &s.projectFormCancel,
                                    &s.projectFormCreate,
                                    &s.branchCreateBranch,
                                    &s.deleteBranch,
                                    &s.branchFormCancel,
                                    &s.branchFormCreate,
                                    &s.revisionCreateBranch,
                                    &s.commit,
                                    &s.revisionFormCancel,
                                    &s.revisionFormCreate,
                                    &s.deleteEntireBranch,
                                    &s.deleteRevision,
                                    &s.openNetwork,
                                    &s.importNetwork,
                                    &s.exportNetwork})
      ASSERT_EQ(slot->enabled, std::optional<bool>(false)) << "kind " << int(in.kind);
    // A slot holds visible first and enabled second. Here enabled must be unset, which differs
    // from false: the busy writer has no say over these two buttons, and only the selection kind
    // decides whether they show.
    EXPECT_EQ(s.newSourceCreate, (CommandSlot{in.kind == Kind::NewConnection, std::nullopt}));
    EXPECT_EQ(s.newSourceCancel, (CommandSlot{in.kind == Kind::NewConnection, std::nullopt}));
  });
}

TEST(ProjectCommandState, CreationFormButtonsFollowTheirPanelsKindAndTheFormsValidity) {
  forEachState([](const ProjectCommandInputs& in) {
    const ProjectCommandState s = computeProjectCommandState(in);
    const bool creating = in.creationMode != 0;
    // Pairs each form's buttons with the kinds that show it. The slots are references into the
    // state above, so the table must not outlive it. The revision form serves two kinds, Head and
    // Revision.
    const struct {
      const CommandSlot& cancel;
      const CommandSlot& create;
      bool forKind;
    } panels[] = {
        {s.databaseFormCancel, s.databaseFormCreate, in.kind == Kind::Database},
        {s.projectFormCancel, s.projectFormCreate, in.kind == Kind::Project},
        {s.branchFormCancel, s.branchFormCreate, in.kind == Kind::Branch},
        {s.revisionFormCancel, s.revisionFormCreate, in.kind == Kind::Head || in.kind == Kind::Revision}};
    // Checks all four panels at each grid point, not just the matching one, so a form that shows
    // up under a foreign kind fails. With kind Branch and creation mode 2, for example, the branch
    // buttons must be visible and the other three pairs hidden.
    for (const auto& panel : panels) {
      ASSERT_EQ(panel.cancel.visible, creating && panel.forKind);
      ASSERT_EQ(panel.create.visible, creating && panel.forKind);
      ASSERT_EQ(panel.create.enabled, creating && panel.forKind && in.formValid && !in.busy);
    }
  });
}

TEST(ProjectCommandState, CommitNeedsAMessageUnlessARecordedCommitAwaitsReconciliation) {
  forEachState([](const ProjectCommandInputs& in) {
    const ProjectCommandState s = computeProjectCommandState(in);
    // The selection kind and the creation mode are absent here on purpose of the rule: enabled and
    // visible are computed apart. A ready, backed project with a branch context expects Commit to
    // be enabled even under kind Branch, where the next check expects it hidden.
    const bool base = in.hasProject && in.sourceReady && !in.busy && in.backed && in.branchContext;
    ASSERT_EQ(s.commit.visible, in.kind == Kind::Head && in.creationMode == 0);
    ASSERT_EQ(s.commit.enabled, base && (in.commitMessageEntered || !in.commitRecoveryState.isEmpty()));
    ASSERT_EQ(s.commitText, in.commitRecoveryState.isEmpty() ? "Commit" : "Reconcile Commit");
  });
}

TEST(ProjectCommandState, NetworkOpenAndDeleteNeedABackedReadySourceOnAHeadOrRevision) {
  forEachState([](const ProjectCommandInputs& in) {
    const ProjectCommandState s = computeProjectCommandState(in);
    const bool revisionLike = in.kind == Kind::Head || in.kind == Kind::Revision;
    const bool ready = in.sourceReady && !in.busy;
    const bool editable = ready && in.backed && in.creationMode == 0 && in.branchContext;
    // Opening asks for less than deleting: neither a branch context nor a closed creation form is
    // needed. A backed revision with a ready source and creation mode 2 can still be opened, while
    // its deletion is disabled.
    ASSERT_EQ(s.openNetwork, (CommandSlot{std::nullopt, revisionLike && ready && in.backed}));
    ASSERT_EQ(s.deleteRevision, (CommandSlot{revisionLike, editable && revisionLike}));
    // Does not depend on the selection kind, unlike the revision deletion above, which also needs
    // a Head or Revision.
    ASSERT_EQ(s.deleteEntireBranch, (CommandSlot{std::nullopt, editable}));
    // Only demonstration projects show this button, and it gives way just to the project form.
    // With a branch form open over a demonstration project it stays visible.
    ASSERT_EQ(s.deleteProject.visible,
              in.hasProject && in.demo && !(in.creationMode && in.kind == Kind::Project));
    ASSERT_EQ(s.actionsStack.visible, in.kind != Kind::None);
  });
}

// The import rule: only an empty, unborn, untouched HEAD with a personal database and no import
// running; every single condition removed disables it.
TEST(ProjectCommandState, ImportIntoAHeadNeedsEveryConditionOfAnEmptyUnbornUntouchedHead) {
  ProjectCommandInputs ok;
  ok.kind = Kind::Head;
  ok.sourceReady = ok.hasProject = ok.backed = ok.branchContext = ok.branchUnborn = ok.personalResolved =
      true;
  // The summary state counts networks, with -1 for no valid summary, so 0 is a valid summary that
  // lists none. The draft generation is still "0", which stands for the untouched draft in this
  // case.
  ok.networkSummaryState = 0;
  ok.summaryFromDraft = true;
  ok.summaryDraftGeneration = QStringLiteral("0");
  // Has to stop the test on failure: if the starting point were already disabled, the removals
  // below would find Import disabled for the wrong reason and prove nothing.
  ASSERT_EQ(computeProjectCommandState(ok).importNetwork.enabled, true);
  EXPECT_EQ(computeProjectCommandState(ok).importToolTip,
            "Import an EPANET project into this empty unborn private HEAD");

  const std::vector<std::pair<const char*, std::function<void(ProjectCommandInputs&)>>> removals = {
      {"creating", [](auto& in) { in.creationMode = 1; }},
      {"a revision", [](auto& in) { in.kind = Kind::Revision; }},
      {"no branch", [](auto& in) { in.branchContext = false; }},
      {"branch has a HEAD revision", [](auto& in) { in.branchUnborn = false; }},
      {"source not ready", [](auto& in) { in.sourceReady = false; }},
      {"writer busy", [](auto& in) { in.busy = true; }},
      {"not backed", [](auto& in) { in.backed = false; }},
      {"one network", [](auto& in) { in.networkSummaryState = 1; }},
      {"no valid summary", [](auto& in) { in.networkSummaryState = -1; }},
      {"no personal database", [](auto& in) { in.personalResolved = false; }},
      {"import running", [](auto& in) { in.headImportInProgress = true; }},
      {"draft generation moved", [](auto& in) { in.summaryDraftGeneration = QStringLiteral("1"); }},
  };
  for (const auto& [name, remove] : removals) {
    // Each case starts from a fresh copy, so exactly one change separates it from the enabled
    // state and a failure names the condition that is not enforced.
    ProjectCommandInputs in = ok;
    remove(in);
    const ProjectCommandState s = computeProjectCommandState(in);
    EXPECT_EQ(s.importNetwork.enabled, false) << name;
    EXPECT_TRUE(s.importToolTip.startsWith("Import requires an empty unborn HEAD")) << name;
  }

  // A draft whose one network is the empty first network an open wrote is as good as none: the
  // same conditions hold for it, and a network with anything in it, or not read from the draft,
  // keeps Import off.
  ProjectCommandInputs opened = ok;
  // One network and generation "1" each disable Import in the list above. Together with the flag
  // for an empty first network they are accepted, so the flag has to lift both limits at once.
  opened.networkSummaryState = 1;
  opened.summaryDraftGeneration = QStringLiteral("1");
  opened.summaryOnlyEmptyFirstNetwork = true;
  ASSERT_EQ(computeProjectCommandState(opened).importNetwork.enabled, true);
  const std::vector<std::pair<const char*, std::function<void(ProjectCommandInputs&)>>> openedRemovals = {
      {"network holds more", [](auto& in) { in.summaryOnlyEmptyFirstNetwork = false; }},
      {"summary not from the draft", [](auto& in) { in.summaryFromDraft = false; }},
      {"two networks", [](auto& in) { in.networkSummaryState = 2; }},
      {"branch has a HEAD revision", [](auto& in) { in.branchUnborn = false; }},
      {"import running", [](auto& in) { in.headImportInProgress = true; }},
      {"writer busy", [](auto& in) { in.busy = true; }},
      {"no personal database", [](auto& in) { in.personalResolved = false; }},
  };
  for (const auto& [name, remove] : openedRemovals) {
    ProjectCommandInputs in = opened;
    remove(in);
    EXPECT_EQ(computeProjectCommandState(in).importNetwork.enabled, false) << name;
  }
}

TEST(ProjectCommandState, ExportNeedsOneNetworkWithCanonicalIdsFromTheSummaryOnScreen) {
  // A revision needs no draft fields, which are left at their defaults here. That makes it the
  // smaller starting point, and the HEAD below is copied from it once it is complete.
  ProjectCommandInputs revision;
  revision.kind = Kind::Revision;
  revision.sourceReady = revision.hasProject = revision.backed = true;
  revision.networkSummaryState = 1;
  revision.summaryNetworkId = kNetwork;
  ProjectCommandInputs head = revision;
  head.kind = Kind::Head;
  // For a HEAD the summary must come from the draft and carry both a draft id and a generation;
  // the cases below take these away one at a time.
  head.summaryFromDraft = true;
  head.summaryDraftId = kDraft;
  head.summaryDraftGeneration = QStringLiteral("3");

  const std::vector<
      std::tuple<const char*, ProjectCommandInputs, std::function<void(ProjectCommandInputs&)>, bool>>
      cases = {
          {"revision", revision, [](auto&) {}, true},
          {"revision, two networks", revision, [](auto& in) { in.networkSummaryState = 2; }, false},
          {"revision, upper-case id", revision,
           [](auto& in) { in.summaryNetworkId = in.summaryNetworkId.toUpper(); }, false},
          {"revision, not backed", revision, [](auto& in) { in.backed = false; }, false},
          {"head draft", head, [](auto&) {}, true},
          {"head, committed base only", head, [](auto& in) { in.summaryFromDraft = false; }, false},
          {"head, draft id not a UUIDv7", head, [](auto& in) { in.summaryDraftId = QStringLiteral("draft"); },
           false},
          {"head, no generation", head, [](auto& in) { in.summaryDraftGeneration.clear(); }, false},
          {"branch", revision, [](auto& in) { in.kind = Kind::Branch; }, false},
      };
  // The base is copied before the change, so the cases do not affect each other and can be
  // reordered. The two unchanged bases are expected to be enabled, which shows that the disabled
  // results come from the changes.
  for (const auto& [name, base, change, enabled] : cases) {
    ProjectCommandInputs in = base;
    change(in);
    EXPECT_EQ(computeProjectCommandState(in).exportNetwork.enabled, enabled) << name;
  }
}

TEST(ProjectCommandState, DeleteConnectionIsHiddenForTheBuiltInLocalDatabaseOnly) {
  ProjectCommandInputs in;
  in.kind = Kind::Database;
  in.databaseSelected = true;
  in.builtInLocalDatabase = true;
  EXPECT_EQ(computeProjectCommandState(in).deleteConnection, (CommandSlot{false, false}));
  in.builtInLocalDatabase = false;  // a second local database with another data directory
  EXPECT_EQ(computeProjectCommandState(in).deleteConnection, (CommandSlot{true, true}));
  // Being remote does not hide the button, and a busy writer only disables it: visible stays true
  // while enabled turns false. The built-in flag is still off from the step above.
  in.databaseRemote = true;
  in.busy = true;
  EXPECT_EQ(computeProjectCommandState(in).deleteConnection, (CommandSlot{true, false}));
}

TEST(ProjectCommandState, CommitLabelsNameTheRecordedCommitsStateOnAHeadOnly) {
  const std::vector<std::pair<QString, QString>> rows = {
      {"", "Status: Writable HEAD"},
      {"pending", "Status: Previous Commit pending — reconcile before continuing"},
      {"succeeded", "Status: Commit confirmed — acknowledge result"},
      {"rejected", "Status: Commit rejected — acknowledge result"},
      {"error", "Status: Local Commit record unreadable — new Commit blocked"},
  };
  // The source is not ready in these rows, but no problem text is set either, so the recorded
  // state decides the line. The tooltip knows only two cases: "succeeded" and "rejected" share the
  // recovery text with "pending".
  for (const auto& [state, line] : rows) {
    ProjectCommandInputs in;
    in.kind = Kind::Head;
    in.commitRecoveryState = state;
    const ProjectCommandState s = computeProjectCommandState(in);
    EXPECT_EQ(s.headStatusLine, line) << state.toStdString();
    EXPECT_EQ(s.commitToolTip,
              state.isEmpty() ? "Commit the saved private draft as an immutable revision"
                              : "Recover the previous Commit operation before another Commit is allowed");
    // Only the kind changes and the recorded state stays, so the row with "error" also proves that
    // a revision ignores it.
    in.kind = Kind::Revision;
    EXPECT_EQ(computeProjectCommandState(in).headStatusLine, "Status: Immutable revision");
  }
}

// A HEAD whose database is not ready says why in its summary, over any recorded Commit's state; a
// ready one or a revision does not.
TEST(ProjectCommandState, AHeadWhoseDatabaseIsNotReadySaysWhyInItsStatusLine) {
  ProjectCommandInputs in;
  in.kind = Kind::Head;
  in.commitRecoveryState = QStringLiteral("pending");
  in.sourceProblem = QStringLiteral("Unavailable. The disk is full.");
  EXPECT_EQ(computeProjectCommandState(in).headStatusLine, "Status: Unavailable. The disk is full.");
  // The problem text is left in place on purpose of this step: readiness alone must silence it,
  // and the pending Commit shows again.
  in.sourceReady = true;
  EXPECT_EQ(computeProjectCommandState(in).headStatusLine,
            "Status: Previous Commit pending — reconcile before continuing");
  in.sourceReady = false;
  // Not ready and with a problem text, as in the first step, so only the kind can account for the
  // different line.
  in.kind = Kind::Revision;
  EXPECT_EQ(computeProjectCommandState(in).headStatusLine, "Status: Immutable revision");
}

TEST(ProjectCommandState, NetworkActionTextsFollowTheHeadAndWhetherItIsUnborn) {
  ProjectCommandInputs in;
  in.kind = Kind::Head;
  in.branchContext = true;
  in.branchUnborn = true;
  // The result is a snapshot that does not follow later changes to the inputs, so it is computed
  // again after each step below.
  ProjectCommandState s = computeProjectCommandState(in);
  EXPECT_EQ(s.deleteRevisionText, "Delete unborn HEAD and branch…");
  EXPECT_TRUE(s.deleteRevisionToolTip.isEmpty());
  EXPECT_EQ(s.revisionCreateBranchToolTip,
            "Commit HEAD first, then select the finalized revision to create a branch.");
  // With a revision behind it, the HEAD offers to delete its working changes instead of the whole
  // branch, and the tooltip that was empty for the unborn HEAD is now filled.
  in.branchUnborn = false;
  s = computeProjectCommandState(in);
  EXPECT_EQ(s.deleteRevisionText, "Delete HEAD working changes…");
  EXPECT_FALSE(s.deleteRevisionToolTip.isEmpty());
  in.kind = Kind::Revision;
  s = computeProjectCommandState(in);
  EXPECT_EQ(s.deleteRevisionText, "Delete revision and later history…");
  EXPECT_EQ(s.exportToolTip, "Export only the selected immutable revision's hydraulic network");
}

TEST(ProjectCommandState, ABackgroundProbeIsClaimedOncePerRepositoryProjectAndBranch) {
  // The set carries the claims from call to call and belongs to the caller. A claim succeeds when
  // its key is new and records it, so the same key is refused the second time, while a key that
  // differs only in the branch is accepted.
  QSet<QString> keys;
  const QString key = commitProbeKey("r", "p", "b");
  EXPECT_EQ(key, "r:p:b");
  EXPECT_TRUE(claimCommitProbe(keys, key));
  EXPECT_FALSE(claimCommitProbe(keys, key));
  EXPECT_TRUE(claimCommitProbe(keys, commitProbeKey("r", "p", "other")));
}

}  // namespace
}  // namespace velto::app
