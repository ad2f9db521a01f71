// History checkpoints of drafts: the published overlay shows exactly the target revision, each
// navigation happens once per operation id, its receipt recovers the state before it (also after
// a restart), and every stale or malformed request is refused before anything is written.

#include "history_checkpoint_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using test::CommittedHistory;

constexpr int modelKeys = 8;

// The draft's model: its candidate laid over its base.
std::optional<ModelRecord> draftRecord(ProjectService& service, const WorkingCopyInfo& draft,
                                       const ModelKey& key) {
  for (const ModelChange& change : draft.changes) {
    if (change.key == key) {
      return change.record;
    }
  }
  return service.getModelAtRevision(draft.projectId, *draft.baseRevision, key);
}

TEST(HistoryCheckpointTest, NavigationShowsEachFirstParentRevisionKeyForKey) {
  test::ScratchDir dir("velto-checkpoint");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  CommittedHistory::Writer writer = history.leasedDraft();
  for (const int index : {0, 1, 2, 0}) {
    const RevisionId& target = history.revisions[static_cast<std::size_t>(index)];
    const std::string operation = test::freshId();
    const WorkingCopyInfo moved = service.navigateHistoryCheckpoint(
        operation, writer.draftId, writer.session, writer.token, writer.generation, history.head(), target);
    EXPECT_EQ(moved, service.workingCopy(writer.draftId, false));
    EXPECT_EQ(moved.generation, writer.generation + 1);
    EXPECT_EQ(moved.historyRevisionId, target.toString());
    EXPECT_EQ(moved.historyOperationId, operation);
    EXPECT_EQ(moved.historySourceGeneration, writer.generation);
    EXPECT_EQ(moved.baseRevision, history.head());
    EXPECT_EQ(moved.dirty, target != history.head());
    for (int key = 1; key <= modelKeys; ++key) {
      const ModelKey modelKey = test::byteKey(static_cast<std::uint8_t>(key));
      EXPECT_EQ(draftRecord(service, moved, modelKey),
                service.getModelAtRevision(moved.projectId, target, modelKey))
          << "key " << key << " at revision " << index;
    }
    // The reply was lost: the same request answers from the draft, another target is refused.
    EXPECT_EQ(service.navigateHistoryCheckpoint(operation, writer.draftId, writer.session, writer.token,
                                                writer.generation, history.head(), target),
              moved);
    EXPECT_PROJECT_ERROR(service.navigateHistoryCheckpoint(
                             operation, writer.draftId, writer.session, writer.token, writer.generation,
                             history.head(), history.revisions[static_cast<std::size_t>(index + 1) % 3]),
                         ProjectErrorKind::Conflict,
                         "history navigation operation reused with different arguments");
    writer.generation = moved.generation;
  }
}

TEST(HistoryCheckpointTest, ReceiptRecoversTheSourceCandidateUntilTheDraftChanges) {
  test::ScratchDir dir("velto-checkpoint-source");
  CommittedHistory history(dir.path() / "db");
  ProjectService* service = history.drafts.service.get();
  const CommittedHistory::Writer writer = history.leasedDraft();
  // A source without a candidate file.
  const std::string first = test::freshId();
  const WorkingCopyInfo before = service->workingCopy(writer.draftId, false);
  const WorkingCopyInfo atFirst =
      service->navigateHistoryCheckpoint(first, writer.draftId, writer.session, writer.token,
                                         writer.generation, history.head(), history.revisions[0]);
  WorkingCopyInfo source = service->historyNavigationSource(writer.draftId, first, writer.generation);
  EXPECT_TRUE(source.changes.empty());
  EXPECT_EQ(source.generation, before.generation);
  // A source with the candidate the first navigation published, read again after a restart.
  const std::string second = test::freshId();
  service->navigateHistoryCheckpoint(second, writer.draftId, writer.session, writer.token, atFirst.generation,
                                     history.head(), history.revisions[1]);
  history.drafts.restart();
  service = history.drafts.service.get();
  source = service->historyNavigationSource(writer.draftId, second, atFirst.generation);
  EXPECT_EQ(source.changes, atFirst.changes);
  EXPECT_EQ(source.generation, atFirst.generation);
  EXPECT_EQ(source.historyOperationId, second);
  EXPECT_PROJECT_ERROR(service->historyNavigationSource(writer.draftId, first, writer.generation),
                       ProjectErrorKind::Conflict,
                       "history navigation recovery receipt is no longer current");
  EXPECT_PROJECT_ERROR(service->historyNavigationSource(writer.draftId, second, atFirst.generation + 1),
                       ProjectErrorKind::Conflict,
                       "history navigation recovery receipt is no longer current");
  EXPECT_PROJECT_ERROR(service->historyNavigationSource("draft", second, 0), ProjectErrorKind::Invalid,
                       "invalid history recovery identity");
  // A retained file that no longer matches its digest is corruption, never a source.
  const fs::path draftDirectory = dir.path() / "db" / "working-copies" / writer.draftId;
  for (const auto& entry : fs::directory_iterator(draftDirectory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("candidate-")) {
      std::fstream file(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(-1, std::ios::end);
      file.put('\x7f');
    }
  }
  const StorageError corrupt = test::captureStorageError(
      [&] { service->historyNavigationSource(writer.draftId, second, atFirst.generation); });
  EXPECT_EQ(corrupt.kind(), StorageErrorKind::Corruption);
}

TEST(HistoryCheckpointTest, StaleOrMalformedNavigationsAreRefusedBeforeWriting) {
  test::ScratchDir dir("velto-checkpoint-refusals");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  const CommittedHistory::Writer writer = history.leasedDraft();
  const std::string other = test::freshId();
  // Another branch whose revision is not on main's first-parent line.
  service.createBranch(history.drafts.projectId, "side", std::string("main"));
  const RevisionId offLine = service.commitModel(history.drafts.projectId, "side", {test::keyed(9, "side")},
                                                 test::commitAuthor(), history.head());
  struct Case {
    const char* name;
    std::function<void()> call;
    ProjectErrorKind kind;
    const char* message;
  };
  const auto navigate = [&](std::string_view session, std::string_view token, std::uint64_t generation,
                            const RevisionId& head, const RevisionId& target) {
    service.navigateHistoryCheckpoint(test::freshId(), writer.draftId, session, token, generation, head,
                                      target);
  };
  const std::vector<Case> cases = {
      {"bad identity",
       [&] {
         service.navigateHistoryCheckpoint("x", writer.draftId, writer.session, writer.token,
                                           writer.generation, history.head(), history.revisions[0]);
       },
       ProjectErrorKind::Invalid, "invalid history navigation identity"},
      {"another session",
       [&] { navigate(other, writer.token, writer.generation, history.head(), history.revisions[0]); },
       ProjectErrorKind::Conflict, "history navigation requires the current draft lease"},
      {"stale head",
       [&] {
         navigate(writer.session, writer.token, writer.generation, history.revisions[1],
                  history.revisions[0]);
       },
       ProjectErrorKind::Conflict, "branch HEAD changed before history navigation"},
      {"stale generation",
       [&] {
         navigate(writer.session, writer.token, writer.generation + 1, history.head(), history.revisions[0]);
       },
       ProjectErrorKind::Conflict, "history navigation draft generation changed"},
      {"plan generation",
       [&] { service.planHistoryCheckpoint(writer.draftId, history.revisions[0], writer.generation + 1); },
       ProjectErrorKind::Conflict, "history draft changed; request a fresh checkpoint plan"},
      {"plan draft id",
       [&] { service.planHistoryCheckpoint("draft", history.revisions[0], writer.generation); },
       ProjectErrorKind::Invalid, "invalid history checkpoint draft UUIDv7"},
      {"missing draft",
       [&] {
         service.navigateHistoryCheckpoint(test::freshId(), test::freshId(), writer.session, writer.token,
                                           writer.generation, history.head(), history.revisions[0]);
       },
       ProjectErrorKind::NotFound, "working copy not found"},
  };
  const auto before = test::treeOf(dir.path() / "db");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_PROJECT_ERROR(c.call(), c.kind, c.message);
  }
  // Off the first-parent line: the history read refuses it.
  const ProjectError offLineError = test::captureProjectError(
      [&] { navigate(writer.session, writer.token, writer.generation, history.head(), offLine); });
  EXPECT_NE(std::string(offLineError.what()), "");
  EXPECT_EQ(test::treeOf(dir.path() / "db"), before);
  // A draft with a journal cannot take a checkpoint; its lease is checked first.
  const WorkingCopyInfo saved =
      service.saveWorkingCopyTransactions(writer.draftId, writer.session, writer.token, writer.generation,
                                          {test::keyed(1, "z")}, {test::freshFrame()}, std::nullopt);
  EXPECT_PROJECT_ERROR(
      navigate(writer.session, writer.token, saved.generation, history.head(), history.revisions[0]),
      ProjectErrorKind::Conflict, "checkpoint navigation requires an empty draft MODEL journal");
  // The plan of the base itself is empty; a moved branch makes the draft stale.
  EXPECT_TRUE(
      service.planHistoryCheckpoint(writer.draftId, history.head(), saved.generation).changes.empty());
  service.commitModel(history.drafts.projectId, "main", {test::keyed(1, "moved")}, test::commitAuthor(),
                      history.head());
  EXPECT_PROJECT_ERROR(service.planHistoryCheckpoint(writer.draftId, history.revisions[0], saved.generation),
                       ProjectErrorKind::Conflict, "history draft is not based on the current branch HEAD");
}

TEST(HistoryCheckpointTest, OverlayBudgetHoldsAtTwentyThousandKeys) {
  test::ScratchDir dir("velto-checkpoint-budget");
  test::DraftRoot root(dir.path() / "db");
  ProjectService& service = *root.service;
  const auto commit = [&](std::vector<ModelChange> changes, const std::optional<RevisionId>& head) {
    return service.commitModel(root.projectId, "main", std::move(changes), test::commitAuthor(), head);
  };
  const RevisionId first = commit({test::keyed(1, "a")}, std::nullopt);
  std::vector<ModelChange> many = test::numberedChanges(0, 20000, 1);
  const RevisionId wide = commit(many, first);
  const RevisionId changed = commit({test::keyed(1, "b")}, wide);
  const std::string session = test::freshId();
  WorkingCopyInfo draft = service.createWorkingCopyForBranch(root.projectId, root.branchId, changed, session);
  EXPECT_STORAGE_ERROR(service.planHistoryCheckpoint(draft.draftId, first, draft.generation),
                       StorageErrorKind::LimitExceeded, "history checkpoint exceeds draft overlay budget");
  const RevisionId restored = commit({test::keyed(1, "a")}, changed);
  draft = service.createWorkingCopyForBranch(root.projectId, root.branchId, restored, session);
  const HistoryCheckpointPlan plan = service.planHistoryCheckpoint(draft.draftId, first, draft.generation);
  ASSERT_EQ(plan.changes.size(), 20000u);
  EXPECT_TRUE(std::all_of(plan.changes.begin(), plan.changes.end(),
                          [](const ModelChange& change) { return !change.record.has_value(); }));
  EXPECT_EQ(plan.head, restored);
  EXPECT_EQ(plan.targetRevisionId, first.toString());
}

}  // namespace
}  // namespace velto::zofta
