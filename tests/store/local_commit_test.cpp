// Local commits through the service: one revision per operation id however often it is sent,
// refusals before anything is written, pending operations settled from the branch, and the
// archived actions of a succeeded commit.

#include "local_commit_records.h"
#include "local_commit_support.h"
#include "small_disk.h"
#include "working_copy_files.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using Kind = ProjectErrorKind;
using test::CommitRequest;
using test::DraftRoot;
using test::freshId;

// The limit of 100 is far above the few revisions made in a test, so the size of the result is the
// exact number of revisions on "main".
std::vector<RevisionGraphRevision> mainHistory(DraftRoot& root) {
  return root.service->history(root.projectId, "main", 100, std::nullopt);
}

// Reads the record straight from disk. A status query through the service may settle a pending
// operation, and so change the very state a test wants to look at.
PersistedLocalCommit recordOf(DraftRoot& root, const std::string& operationId) {
  return local_commit::readLocalCommit(working_copy::localCommitDirectory(root.root) / operationId);
}

TEST(LocalCommitTest, DraftBecomesOneRevisionAndRepeatsAnswerFromTheRecord) {
  test::ScratchDir dir("velto-lc-commit");
  DraftRoot root(dir.path() / "db");
  const std::vector<ModelChange> changes = {test::putChange(test::byteKey(1), "pump"),
                                            test::putChange(test::byteKey(2), "tank")};
  const CommitRequest request =
      test::savedDraft(*root.service, root.projectId, root.branchId, std::nullopt, changes);
  // Taken before the commit because the commit empties the draft's journal; the archived actions
  // are compared with these events further down.
  const WorkingCopyInfo before = root.service->workingCopy(request.draftId, true);

  const LocalCommitInfo info = request.send(*root.service);
  EXPECT_EQ(info.state, LocalCommitState::Succeeded);
  EXPECT_EQ(info.rejection, "");
  EXPECT_EQ(info.operationId, request.operationId);
  EXPECT_EQ(info.repository, root.service->repositoryId());
  EXPECT_EQ(info.project, root.projectId);
  EXPECT_EQ(info.branch, root.branchId);
  EXPECT_EQ(info.generation, request.expectedGeneration);
  const RevisionId revision = *RevisionId::parse(info.revision);
  EXPECT_EQ(root.service->head(root.projectId, "main"), revision);
  // Reads through the new revision and not through the draft, which shows that the saved candidate
  // became branch content.
  EXPECT_EQ(root.service->getModelAtRevision(root.projectId, revision, test::byteKey(2)), changes[1].record);

  // The draft is clean on the new revision, one generation on, its lease kept.
  const WorkingCopyInfo rebased = root.service->workingCopy(request.draftId, true);
  EXPECT_EQ(rebased.baseRevision, revision);
  EXPECT_EQ(rebased.generation, request.expectedGeneration + 1);
  EXPECT_FALSE(rebased.dirty);
  EXPECT_TRUE(rebased.changes.empty());
  EXPECT_EQ(rebased.eventCount, 0u);
  // The token stays valid while the generation moves on by one, so the same session can go on
  // editing with the new generation and needs no new lease.
  EXPECT_EQ(rebased.fencingToken, request.fencingToken);

  // The same request again, and a status query: the same outcome, nothing new written.
  EXPECT_EQ(request.send(*root.service), info);
  EXPECT_EQ(root.service->localCommitStatus(request.operationId), info);
  EXPECT_EQ(mainHistory(root).size(), 1u);
  // Repeating the request must not rebase the draft a second time, which would raise its
  // generation again.
  EXPECT_EQ(root.service->workingCopy(request.draftId, true), rebased);

  // The archive holds the journal in order; the index leads from the revision to it.
  const LocalCommitActionArchive archive = root.service->localCommitActionHistory(request.operationId);
  // The archive extends the plain commit info; the cast compares just that part, and the actions
  // are checked on their own.
  EXPECT_EQ(static_cast<const LocalCommitInfo&>(archive), info);
  EXPECT_EQ(archive.actions, before.events);
  const std::optional<PersistedLocalCommit> indexed =
      local_commit::indexedLocalCommit(root.root, root.service->repositoryId(), root.projectId, revision);
  // An assertion and not an expectation, because the lines after it dereference the result.
  ASSERT_TRUE(indexed);
  EXPECT_EQ(indexed->operationId, request.operationId);
  EXPECT_EQ(indexed->changes, changes);
  // The commit time is kept in the operation record and used for the revision, so both must show
  // the same value.
  EXPECT_EQ(root.service->revision(root.projectId, revision).committedAtMs,
            static_cast<std::int64_t>(indexed->committedAt));

  // A second draft commits on top with the new head as its base.
  const CommitRequest next = test::savedDraft(*root.service, root.projectId, root.branchId, revision,
                                              {test::removeChange(test::byteKey(1))});
  EXPECT_EQ(next.send(*root.service).state, LocalCommitState::Succeeded);
  EXPECT_EQ(mainHistory(root).size(), 2u);
}

TEST(LocalCommitTest, OperationIdReusedWithAnotherRequestIsRefused) {
  test::ScratchDir dir("velto-lc-reuse");
  DraftRoot root(dir.path() / "db");
  const CommitRequest request = test::savedDraft(*root.service, root.projectId, root.branchId, std::nullopt,
                                                 test::numberedChanges(0, 3));
  // The operation needs a stored record first. It is the digest in that record that later requests
  // with the same ID are compared with.
  ASSERT_EQ(request.send(*root.service).state, LocalCommitState::Succeeded);
  const auto variant = [&](const std::function<void(CommitRequest&)>& change) {
    CommitRequest other = request;
    change(other);
    return other;
  };
  // Each variant differs from the original in a single field, so a field left out of the request
  // digest would let its variant through. The last one names a draft that does not exist and still
  // gets Conflict, not NotFound: the record is compared before the draft is looked up.
  const CommitRequest variants[] = {
      variant([](CommitRequest& r) { r.metadata.message = "another message"; }),
      variant([](CommitRequest& r) { r.metadata.authorName = "Other"; }),
      variant([](CommitRequest& r) { r.sessionId = freshId(); }),
      variant([](CommitRequest& r) { r.fencingToken = freshId(); }),
      variant([](CommitRequest& r) { r.expectedGeneration += 1; }),
      variant([](CommitRequest& r) { r.expectedHead = RevisionId::generate(); }),
      variant([](CommitRequest& r) { r.draftId = freshId(); }),
  };
  for (const CommitRequest& other : variants) {
    EXPECT_PROJECT_ERROR(other.send(*root.service), Kind::Conflict,
                         "local Commit UUIDv7 reused with a different request");
  }
  EXPECT_EQ(mainHistory(root).size(), 1u);
}

TEST(LocalCommitTest, StaleOrUnfitRequestsAreRefusedBeforeAnythingIsWritten) {
  test::ScratchDir dir("velto-lc-stale");
  DraftRoot root(dir.path() / "db");
  const CommitRequest request = test::savedDraft(*root.service, root.projectId, root.branchId, std::nullopt,
                                                 test::numberedChanges(0, 2));
  // The state of the store on disk before any refused request. It is compared after each one, so a
  // refusal that leaves even a pending record behind fails the test.
  const auto tree = test::treeOf(root.root);
  const auto refused = [&](const std::function<void(CommitRequest&)>& change, Kind kind,
                           const std::string& message) {
    CommitRequest other = request;
    change(other);
    EXPECT_PROJECT_ERROR(other.send(*root.service), kind, message);
    EXPECT_EQ(test::treeOf(root.root), tree) << message;
  };
  const std::string changed = "local Commit draft/base/lease/generation changed";
  refused([](CommitRequest& r) { r.fencingToken = freshId(); }, Kind::Conflict, changed);
  refused([](CommitRequest& r) { r.sessionId = freshId(); }, Kind::Conflict, changed);
  refused([](CommitRequest& r) { r.expectedGeneration -= 1; }, Kind::Conflict, changed);
  refused([](CommitRequest& r) { r.expectedHead = RevisionId::generate(); }, Kind::Conflict, changed);
  // Identities are accepted in lower case only. Two spellings of one UUID would otherwise give two
  // file names for the same operation.
  refused([](CommitRequest& r) { r.operationId = "0190F5A7-3B2C-7D4E-8F01-0000000000AB"; }, Kind::Invalid,
          "invalid local commit operation identity");
  refused([](CommitRequest& r) { r.fencingToken = "token"; }, Kind::Invalid,
          "invalid local commit operation identity");
  refused([](CommitRequest& r) { r.metadata.authorName.clear(); }, Kind::Invalid,
          "commit author name must be 1..200 bytes of UTF-8 without control characters");
  // The operation ID is still unused here, so the request gets as far as looking for the draft.
  // With a recorded ID the same change is a Conflict, as the test above shows.
  refused([](CommitRequest& r) { r.draftId = freshId(); }, Kind::NotFound, "working copy not found");

  // A draft stepped back into its journal, and a clean draft.
  working_copy::StoredDraft stored = *working_copy::readDraft(
      working_copy::workingCopyDirectory(root.root) / request.draftId, working_copy::DraftLoad::Meta);
  WorkingCopyInfo undone = stored.info;
  // The draft was saved with two edit events, so position 1 leaves one action that could still be
  // redone.
  undone.draftActionPosition = 1;
  undone.historyOperationId = freshId();
  undone.historySourceGeneration = stored.info.generation;
  undone.generation = stored.info.generation + 1;
  working_copy::DraftUpdate update;
  // Writes the stepped-back draft directly through the store's file functions. Its generation is
  // one higher, as for any other change of the draft.
  working_copy::updateDraft(working_copy::workingCopyDirectory(root.root) / request.draftId, stored, undone,
                            update);
  // The update above changed files, so the earlier snapshot no longer fits and a new one is
  // needed.
  const auto steppedBack = test::treeOf(root.root);
  CommitRequest atUndone = request;
  // The request carries the new generation; with the old one it would be refused for a changed
  // draft before the redo check is reached.
  atUndone.expectedGeneration = undone.generation;
  EXPECT_PROJECT_ERROR(atUndone.send(*root.service), Kind::Conflict,
                       "redo actions remain: return to journal tip before Commit");
  EXPECT_EQ(test::treeOf(root.root), steppedBack);

  // An event was saved but no changes, so there is journal content and still nothing to commit.
  const CommitRequest clean =
      test::savedDraft(*root.service, root.projectId, root.branchId, std::nullopt, {}, 1);
  EXPECT_PROJECT_ERROR(clean.send(*root.service), Kind::Invalid,
                       "local Commit requires a saved dirty candidate");

  EXPECT_PROJECT_ERROR(root.service->localCommitStatus(freshId()), Kind::NotFound,
                       "local Commit operation not found");
  // A malformed ID is Invalid, while the well-formed but unknown one above is NotFound.
  EXPECT_PROJECT_ERROR(root.service->localCommitStatus("operation"), Kind::Invalid,
                       "invalid local Commit operation ID");
  EXPECT_TRUE(mainHistory(root).empty());
}

TEST(LocalCommitTest, ExpiredLeaseIsRefusedAndARenewedOneCommits) {
  test::ManualClock clock;
  test::ScratchDir dir("velto-lc-lease");
  DraftRoot root(dir.path() / "db", clock.leaseClock());
  CommitRequest request = test::savedDraft(*root.service, root.projectId, root.branchId, std::nullopt,
                                           test::numberedChanges(0, 1));
  // savedDraft takes its lease for 120 seconds, so at 121 it has run out. The token is still the
  // right one, and the refusal is the same as for a wrong token.
  clock.advance(std::chrono::seconds(121));
  const auto tree = test::treeOf(root.root);
  EXPECT_PROJECT_ERROR(request.send(*root.service), Kind::Conflict,
                       "local Commit draft/base/lease/generation changed");
  EXPECT_EQ(test::treeOf(root.root), tree);
  const WorkingCopyLease renewed =
      root.service->acquireWorkingCopyLease(request.draftId, request.sessionId, 60);
  // Token and generation must both come from the new lease. The operation ID can stay: the refused
  // attempt wrote no record, so no digest is tied to it yet.
  request.fencingToken = renewed.token;
  request.expectedGeneration = renewed.generation;
  EXPECT_EQ(request.send(*root.service).state, LocalCommitState::Succeeded);
}

// A pending record of `request` as a stopped first attempt leaves it, nothing committed.
PersistedLocalCommit publishPending(DraftRoot& root, const CommitRequest& request) {
  // Loaded with its content, because the record needs the draft's changes and events as they are
  // saved now.
  const WorkingCopyInfo draft = root.service->workingCopy(request.draftId, true);
  PersistedLocalCommit record;
  record.operationId = request.operationId;
  record.repository = root.service->repositoryId();
  record.project = draft.projectId;
  record.branch = draft.branchId;
  record.draft = request.draftId;
  record.expected = request.expectedHead;
  record.reserved = RevisionId::generate().toString();
  record.generation = request.expectedGeneration;
  // Must be made from the same values that the service gets in the request. Otherwise sending it
  // would be refused as an ID reused for a different request and would not settle this record.
  record.requestDigest =
      local_commit::requestDigest(record.repository, request.draftId, request.sessionId, request.fencingToken,
                                  request.expectedGeneration, request.expectedHead, request.metadata);
  record.changes = draft.changes;
  record.actions = draft.events;
  record.metadata = request.metadata;
  // A fixed time that can be recognised later: the test below finds it again on the revision,
  // which shows that the time comes from the record and not from the clock.
  record.committedAt = 1800000000123;
  record.payloadDigest = local_commit::payloadDigest(record);
  // The index entry goes first, so the record is never on disk without the entry that leads from
  // its reserved revision to it.
  local_commit::publishLocalRevisionIndex(
      root.root, {record.repository, record.project, record.reserved, record.operationId});
  local_commit::persistLocalCommit(root.root, record, true);
  return record;
}

TEST(LocalCommitTest, PendingOperationsSettleFromTheBranch) {
  test::ScratchDir dir("velto-lc-pending");
  DraftRoot root(dir.path() / "db");
  const CommitRequest request = test::savedDraft(*root.service, root.projectId, root.branchId, std::nullopt,
                                                 test::numberedChanges(0, 4));
  const PersistedLocalCommit pending = publishPending(root, request);

  // The head is still the expected one: a status query changes nothing, the request commits.
  const auto tree = test::treeOf(root.root);
  // Nothing has been committed and the head is still the expected one, so the operation may yet
  // succeed. A status query leaves it pending and does not commit by itself.
  EXPECT_EQ(root.service->localCommitStatus(request.operationId).state, LocalCommitState::Pending);
  EXPECT_EQ(test::treeOf(root.root), tree);
  const LocalCommitInfo info = request.send(*root.service);
  EXPECT_EQ(info.state, LocalCommitState::Succeeded);
  // The commit uses the revision reserved in the record. A fresh one would leave the index entry
  // pointing at a revision that never came to be.
  EXPECT_EQ(info.revision, pending.reserved);
  const RevisionId reserved = *RevisionId::parse(pending.reserved);
  EXPECT_EQ(root.service->head(root.projectId, "main"), reserved);
  EXPECT_EQ(root.service->revision(root.projectId, reserved).committedAtMs, 1800000000123);
  EXPECT_EQ(root.service->workingCopy(request.draftId, false).baseRevision, reserved);

  // Committed but not settled (the outcome was lost): the status finds the revision.
  PersistedLocalCommit lost = recordOf(root, request.operationId);
  // Puts back the state from before the outcome was written. The payload digest needs no update,
  // since it does not cover the state.
  lost.state = LocalCommitState::Pending;
  local_commit::persistLocalCommit(root.root, lost, false);
  EXPECT_EQ(root.service->localCommitStatus(request.operationId).state, LocalCommitState::Succeeded);
  // The status query does not just answer Succeeded from the branch, it also writes the outcome
  // into the record.
  EXPECT_EQ(recordOf(root, request.operationId).state, LocalCommitState::Succeeded);

  // The head moved on: rejected as a conflict, the draft keeps its candidate.
  const CommitRequest moved =
      test::savedDraft(*root.service, root.projectId, root.branchId, reserved, test::numberedChanges(10, 2));
  publishPending(root, moved);
  // Commits past the draft, so the head is neither the revision the pending record expected nor
  // the one it reserved. The operation can no longer succeed.
  root.service->commitModel(root.projectId, "main", test::numberedChanges(20, 1),
                            test::commitAuthor("elsewhere"), reserved);
  const LocalCommitInfo conflict = moved.send(*root.service);
  EXPECT_EQ(conflict.state, LocalCommitState::Rejected);
  EXPECT_EQ(conflict.rejection, "conflict");
  // The rejection is stored, so later queries give the same answer.
  EXPECT_EQ(root.service->localCommitStatus(moved.operationId), conflict);
  EXPECT_TRUE(root.service->workingCopy(moved.draftId, false).dirty);
  EXPECT_PROJECT_ERROR(root.service->localCommitActionHistory(moved.operationId), Kind::Conflict,
                       "actions are available only for a succeeded local Commit");

  // The branch is gone: rejected as not found, by the status query alone.
  const CreatedBranch side = root.service->createBranchWithIdentity(root.projectId, "side", "main");
  const CommitRequest orphan = test::savedDraft(*root.service, root.projectId, side.branchId.toString(),
                                                side.revision, test::numberedChanges(30, 1));
  publishPending(root, orphan);
  // The draft and its pending record outlive their branch here. The status query then has no
  // branch to compare with and settles the operation as not found.
  root.service->deleteBranch(root.projectId, side.branchId.toString(), side.revision, true);
  const LocalCommitInfo missing = root.service->localCommitStatus(orphan.operationId);
  EXPECT_EQ(missing.state, LocalCommitState::Rejected);
  EXPECT_EQ(missing.rejection, "not-found");
}

TEST(LocalCommitTest, CommitWhoseHeadMovedIsRejectedAndKeepsTheDraft) {
  test::ScratchDir dir("velto-lc-moved");
  DraftRoot root(dir.path() / "db");
  const RevisionId first = root.service->commitModel(root.projectId, "main", test::numberedChanges(0, 1),
                                                     test::commitAuthor("first"), std::nullopt);
  // Unlike in the test above, no pending record is planted: the service itself writes one and then
  // settles it as rejected.
  const CommitRequest request =
      test::savedDraft(*root.service, root.projectId, root.branchId, first, test::numberedChanges(5, 2));
  root.service->commitModel(root.projectId, "main", test::numberedChanges(9, 1), test::commitAuthor("second"),
                            first);
  // The draft still stands on `first`, so the request passes its checks and the exact head
  // match of the commit refuses it.
  const LocalCommitInfo info = request.send(*root.service);
  EXPECT_EQ(info.state, LocalCommitState::Rejected);
  EXPECT_EQ(info.rejection, "conflict");
  // A rejection is final for its operation ID. Sending the request again returns the stored answer
  // and does not try another commit.
  EXPECT_EQ(request.send(*root.service), info);
  const WorkingCopyInfo draft = root.service->workingCopy(request.draftId, false);
  EXPECT_TRUE(draft.dirty);
  // Draft and generation are untouched, so the saved work is not lost and can still be edited.
  EXPECT_EQ(draft.generation, request.expectedGeneration);
  EXPECT_EQ(mainHistory(root).size(), 2u);
}

TEST(LocalCommitTest, FailuresAfterAPublicationAreSettledLater) {
  test::ScratchDir dir("velto-lc-unconfirmed");
  DraftRoot root(dir.path() / "db");
  const CommitRequest request = test::savedDraft(*root.service, root.projectId, root.branchId, std::nullopt,
                                                 test::numberedChanges(0, 2));
  test::FailingSyncBackend backend;
  {
    // The branch record's rename reaches the disk, its flush fails inside the repository commit:
    // the record stays pending, the draft as it was, and the service stops (no save may build on
    // the old base while the branch holds the revision).
    const test::InstalledBackend installed(backend);
    backend.failSyncAfterNextRename();
    // The error is just caught here; what it left behind is checked below on the record, the
    // service and the branch.
    test::captureStorageError([&] { request.send(*root.service); });
  }
  // Read from disk because the service now refuses every call of this test until it is restarted.
  EXPECT_EQ(recordOf(root, request.operationId).state, LocalCommitState::Pending);
  EXPECT_PROJECT_ERROR(
      root.service->saveWorkingCopyChanges(request.draftId, request.sessionId, request.fencingToken,
                                           request.expectedGeneration, test::numberedChanges(5, 1)),
      Kind::Unavailable, "catalogue publication status is uncertain; restart the database server");
  EXPECT_PROJECT_ERROR(request.send(*root.service), Kind::Unavailable,
                       "catalogue publication status is uncertain; restart the database server");
  root.restart();
  const std::optional<RevisionId> head = root.service->optionalHead(root.projectId, "main");
  ASSERT_TRUE(head);
  // The revision did reach the branch although the caller got an error. The reserved ID in the
  // record is what lets the service recognise it as the result of this operation.
  EXPECT_EQ(head->toString(), recordOf(root, request.operationId).reserved);
  // Restarting alone does not settle the operation: the draft stays on its old base until the
  // status is asked for or the request is sent again.
  EXPECT_TRUE(root.service->workingCopy(request.draftId, false).dirty);

  // Settling it: the outcome's rename reaches the disk unconfirmed, so the service stops.
  test::FailingSyncBackend again;
  {
    const test::InstalledBackend installed(again);
    again.failSyncAfterNextRename();
    const StorageError error =
        test::captureStorageError([&] { root.service->localCommitStatus(request.operationId); });
    // The prefix shows that the error comes from the directory sync after the rename and not from
    // an earlier step.
    EXPECT_EQ(std::string(error.what()).rfind("sync project directory: ", 0), 0u) << error.what();
  }
  EXPECT_PROJECT_ERROR(root.service->localCommitStatus(request.operationId), Kind::Unavailable,
                       "catalogue publication status is uncertain; restart the database server");
  root.restart();
  // The answer is the same whether or not the unconfirmed outcome survived: with the record still
  // pending, the branch would again show the reserved revision.
  const LocalCommitInfo settled = root.service->localCommitStatus(request.operationId);
  EXPECT_EQ(settled.state, LocalCommitState::Succeeded);
  EXPECT_EQ(settled.revision, head->toString());
  EXPECT_EQ(root.service->workingCopy(request.draftId, false).baseRevision, head);
  EXPECT_EQ(request.send(*root.service), settled);
  // After several attempts, two restarts and a repeated request there is still one revision.
  EXPECT_EQ(mainHistory(root).size(), 1u);
}

// Names below `root` that a refused write may leave: copies of torn pack tails, draft candidates,
// local commit records and revision index entries, each relative to `root`.
std::vector<std::string> writeLeftovers(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Only the name of the direct parent is compared, so the directories themselves are not
    // listed, just what lies in them. Draft candidates are recognised by their own name, wherever
    // they lie.
    const fs::path parent = entry.path().parent_path().filename();
    const std::string name = entry.path().filename().string();
    if (parent == "recovered-pack-tails" || parent == "local-commits" || parent == "local-commit-revisions" ||
        name.starts_with("candidate-")) {
      names.push_back(entry.path().lexically_relative(root).string());
    }
  }
  // Directory iteration has no fixed order. Sorted, "local-commit-revisions/" comes before
  // "local-commits/" because '-' sorts before 's', and the expected lists are written in that
  // order.
  std::sort(names.begin(), names.end());
  return names;
}

// The same request once there is room again; a service that turned uncertain is restarted first,
// as its refusal asks.
LocalCommitInfo sendWithRoom(DraftRoot& root, const CommitRequest& request) {
  // Only a ProjectError is caught. A StorageError, such as the disk still being full, passes
  // through and fails the test.
  try {
    return request.send(*root.service);
  } catch (const ProjectError& error) {
    EXPECT_EQ(error.kind(), Kind::Unavailable) << error.what();
    EXPECT_EQ(std::string(error.what()),
              "catalogue publication status is uncertain; restart the database server");
  }
  // Reached only after the service refused, because a successful send has already returned. One
  // restart must be enough: the second attempt is not guarded.
  root.restart();
  return request.send(*root.service);
}

TEST(LocalCommitTest, CommitRefusedForSpaceCommitsOnceThereIsRoomAndLeavesNothingBehind) {
  // The disk fills at every point of the commit in turn: inside the pack, the record, the index,
  // the outcome and the draft's rebase.
  int refused = 0;
  // The budget grows by 997 bytes a round: 0, 997, 1994 and so on. There is no upper bound; the
  // loop ends at the first round in which the whole commit fits. Each round starts with a new
  // root, so no round inherits anything from a failed one.
  for (std::int64_t room = 0;; room += 997) {
    SCOPED_TRACE("room " + std::to_string(room));
    test::ScratchDir dir("velto-lc-full");
    DraftRoot root(dir.path() / "db");
    const RevisionId first = root.service->commitModel(root.projectId, "main", test::numberedChanges(90, 1),
                                                       test::commitAuthor("first"), std::nullopt);
    // Forty changes of 200 bytes are 8000 bytes of payload, so the writes are large enough for the
    // budget to run out at many different points.
    const CommitRequest request = test::savedDraft(*root.service, root.projectId, root.branchId, first,
                                                   test::numberedChanges(0, 40, 200));
    test::FullDiskBackend disk;
    std::optional<LocalCommitInfo> info;
    {
      // The limit holds for this block only. Setting up the root and the draft before it, and
      // sending the request again after it, run without a limit.
      const test::InstalledBackend installed(disk);
      disk.allowBytes(room);
      try {
        info = request.send(*root.service);
      } catch (const StorageError& error) {
        EXPECT_EQ(error.kind(), StorageErrorKind::ResourceExhausted) << error.what();
        // The error must come from a write this backend refused, and not from a real lack of space
        // on the machine.
        EXPECT_GT(disk.refusals(), 0u);
      }
    }
    // Without an error the commit must have succeeded completely. A rejection would be wrong,
    // since nothing else moved the head.
    if (info) {
      EXPECT_EQ(info->state, LocalCommitState::Succeeded);
      break;
    }
    ++refused;
    const LocalCommitInfo committed = sendWithRoom(root, request);
    ASSERT_EQ(committed.state, LocalCommitState::Succeeded) << committed.rejection;
    const RevisionId revision = *RevisionId::parse(committed.revision);
    EXPECT_EQ(root.service->head(root.projectId, "main"), revision);
    // The first revision and this one: an attempt that broke off after its revision was published
    // must not add another when it is sent again.
    EXPECT_EQ(mainHistory(root).size(), 2u);
    // numberedChanges gives the same content for the same arguments, so this rebuilds the last of
    // the forty changes, number 39, for comparison. A pack cut short would most likely miss its
    // end.
    EXPECT_EQ(
        root.service->getModelAtRevision(root.projectId, revision, test::numberedChanges(39, 1, 200)[0].key),
        test::numberedChanges(39, 1, 200)[0].record);
    EXPECT_EQ(root.service->workingCopy(request.draftId, false).baseRevision, revision);
    // One record and one index entry for the one operation; no candidate, no torn tail kept,
    // and none after a restart either.
    const std::vector<std::string> expected = {"local-commit-revisions/" + committed.revision,
                                               "local-commits/" + request.operationId};
    EXPECT_EQ(writeLeftovers(root.root), expected);
    // Start-up could itself keep a copy of a torn pack tail, so the listing is compared again
    // after it.
    root.restart();
    EXPECT_EQ(writeLeftovers(root.root), expected);
    // The older revision must still be readable after the failed writes that followed it.
    EXPECT_EQ(root.service->getModelAtRevision(root.projectId, first, test::numberedChanges(90, 1)[0].key),
              test::numberedChanges(90, 1)[0].record);
  }
  // More than 40 refused rounds means that even 40 * 997 = 39,880 bytes were not enough. Without
  // this check the test could pass with a commit that fits at once and never meets a full disk.
  EXPECT_GT(refused, 40);
}

TEST(LocalCommitTest, CommitOnAFullFileSystemCommitsOnceSpaceIsFreed) {
  test::ScratchDir dir("velto-lc-small-disk");
  // A small file system of its own, where the test may mount one (else the test is skipped).
  const velto::test::SmallDisk disk(dir.path() / "disk", "4m", true);
  if (!disk.mounted()) {
    GTEST_SKIP() << "no small file system can be mounted here: " << disk.why();
  }
  // The rooms are 0, 24,576 and 163,840 bytes. The request below carries 200 changes of 1000
  // bytes, 200,000 in all, so it exceeds even the largest room and has to fail in every round.
  for (const std::uintmax_t room : {std::uintmax_t{0}, std::uintmax_t{24} << 10, std::uintmax_t{160} << 10}) {
    SCOPED_TRACE("room " + std::to_string(room));
    const fs::path path = dir.path() / "disk" / "db";
    {
      DraftRoot root(path);
      // The draft is saved before the disk is filled, so it is the commit and not the saving that
      // runs out of space.
      const CommitRequest request = test::savedDraft(*root.service, root.projectId, root.branchId,
                                                     std::nullopt, test::numberedChanges(0, 200, 1000));
      ASSERT_TRUE(disk.fill(room));
      const StorageError full = test::captureStorageError([&] { request.send(*root.service); });
      EXPECT_EQ(full.kind(), StorageErrorKind::ResourceExhausted) << full.what();
      // Frees the space taken by fill, so that the same request can go through.
      disk.empty();
      const LocalCommitInfo committed = sendWithRoom(root, request);
      ASSERT_EQ(committed.state, LocalCommitState::Succeeded) << committed.rejection;
      root.restart();
      EXPECT_EQ(mainHistory(root).size(), 1u);
      EXPECT_EQ(writeLeftovers(root.root),
                (std::vector<std::string>{"local-commit-revisions/" + committed.revision,
                                          "local-commits/" + request.operationId}));
    }
    // The next round uses the same path and needs the space back. The inner block has ended by
    // now, so the service is gone before its files are deleted.
    fs::remove_all(path);
  }
}

}  // namespace
}  // namespace velto::zofta
