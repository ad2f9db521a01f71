// Verified action navigations and the native action witness: a draft parks on a position inside
// a local commit's archive or moves within its own journal only when every coordinate matches
// durable state, once per operation id; a witness exists only for an archive that reproduces
// its revision, and a navigation cut by a power loss leaves the draft before or after it.

#include "history_checkpoint_support.h"
#include "local_commit_records.h"
#include "power_loss_backend.h"

#include <velto/store/hydraulic_network_persistence.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using test::CommittedHistory;

// Refused and accepted calls share one operation id, so the accepted navigation further down also
// shows that a refused attempt does not use the id up.
TEST(HistoryActionNavigationTest, ParksOnArchivedPositionsOnceAndRefusesOtherCoordinates) {
  test::ScratchDir dir("velto-action-navigation");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  const CommittedHistory::Writer writer = history.leasedDraft();
  // Revision and operation at the same index belong together. The refusals below break that
  // pairing, the position, the overlay or the form of the request, one at a time.
  const RevisionId& second = history.revisions[1];
  const std::vector<ModelChange> overlay = {test::keyed(3, "a"), test::keyed(5, "")};
  const std::string operation = test::freshId();
  // Draft, lease, expected head and generation are fixed here. The generation stays the one from
  // before the navigation, so a later identical call is a true retry of the first request rather
  // than a new one.
  const auto publish = [&](const std::string& op, const RevisionId& target, const std::string& archive,
                           std::uint64_t position, const std::vector<ModelChange>& changes) {
    return service.publishVerifiedHistoryActionNavigation(op, writer.draftId, writer.session, writer.token,
                                                          writer.generation, history.head(), target, archive,
                                                          position, changes);
  };
  // Refusals first: nothing of them may reach the draft.
  const RevisionId plain = history.head();  // archived, but by another operation than named below
  // The archive of this revision holds three actions, so position 4 is one past its end. The
  // request is well formed and merely disagrees with stored state, hence Conflict and not Invalid.
  EXPECT_PROJECT_ERROR(publish(operation, second, history.operations[1], 4, overlay),
                       ProjectErrorKind::Conflict,
                       "history action coordinate does not match a succeeded Commit archive");
  // Position 1 would be fine for either archive. What fails is the pair: the head revision was
  // archived by operations[2], while operations[1] is named.
  EXPECT_PROJECT_ERROR(publish(operation, plain, history.operations[1], 1, overlay),
                       ProjectErrorKind::Conflict,
                       "history action coordinate does not match a succeeded Commit archive");
  // A repeated key next to its twin, and one apart from it in an overlay out of key order.
  for (const std::vector<ModelChange>& duplicated :
       {std::vector<ModelChange>{test::keyed(3, "a"), test::keyed(3, "b")},
        std::vector<ModelChange>{test::keyed(5, "a"), test::keyed(3, "a"), test::keyed(5, "")}}) {
    // The coordinate is valid here, so the overlay alone can cause the refusal. In the second
    // overlay the keys run 5, 3, 5, which a comparison of neighbours in the given order would
    // miss.
    EXPECT_PROJECT_ERROR(publish(operation, second, history.operations[1], 1, duplicated),
                         ProjectErrorKind::Invalid, "duplicate key in verified history action overlay");
  }
  EXPECT_PROJECT_ERROR(publish(operation, second, "not-an-id", 1, overlay), ProjectErrorKind::Invalid,
                       "invalid verified history action publication request");
  // 4097 fails as Invalid where 4 failed as Conflict: the upper bound on positions belongs to the
  // check of the request itself, the archive's length to the comparison with durable state.
  EXPECT_PROJECT_ERROR(publish(operation, second, history.operations[1], 4097, overlay),
                       ProjectErrorKind::Invalid, "invalid verified history action publication request");
  // A published navigation raises the generation by one, so an unchanged generation shows that
  // none of the refusals was published.
  EXPECT_EQ(service.workingCopy(writer.draftId, false).generation, writer.generation);

  // Position 3 is the last action of the archive, the highest position that can be parked on.
  const WorkingCopyInfo parked = publish(operation, second, history.operations[1], 3, overlay);
  EXPECT_EQ(parked.changes, overlay);
  EXPECT_EQ(parked.historyRevisionId, second.toString());
  EXPECT_EQ(parked.historyActionPosition, 3u);
  EXPECT_EQ(parked.historyArchiveOperationId, history.operations[1]);
  EXPECT_EQ(parked.generation, writer.generation + 1);
  // The draft is already one generation further, yet the repeat names the old generation and must
  // not be refused as stale. Equality with the first answer, generation included, shows that no
  // second step was taken.
  EXPECT_EQ(publish(operation, second, history.operations[1], 3, overlay), parked);
  // Position 2 exists in the archive, so the refusal comes from comparing the request with the
  // arguments recorded under this id.
  EXPECT_PROJECT_ERROR(publish(operation, second, history.operations[1], 2, overlay),
                       ProjectErrorKind::Conflict,
                       "history action navigation ID reused with different arguments");
  // The source of a navigation is the draft as it stood at the generation it left. This draft had
  // no changes then, so the list is empty.
  EXPECT_EQ(service.historyNavigationSource(writer.draftId, operation, writer.generation).changes,
            std::vector<ModelChange>{});

  // A candidate of the draft's own is no boundary to leave.
  const CommittedHistory::Writer own = history.leasedDraft();
  const WorkingCopyInfo dirty = service.saveWorkingCopyChanges(own.draftId, own.session, own.token,
                                                               own.generation, {test::keyed(1, "own")});
  // Fresh id, current generation and a matching coordinate leave the saved change as the one
  // reason to refuse. Passing the generation from before the save would test staleness instead.
  EXPECT_PROJECT_ERROR(service.publishVerifiedHistoryActionNavigation(
                           test::freshId(), own.draftId, own.session, own.token, dirty.generation,
                           history.head(), second, history.operations[1], 1, overlay),
                       ProjectErrorKind::Conflict,
                       "history action navigation requires a clean suspended draft boundary");
}

TEST(DraftActionNavigationTest, UndoInsideTheJournalBlocksCommitUntilTheTipAndResumesOnlyNextToHead) {
  test::ScratchDir dir("velto-draft-navigation");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  CommittedHistory::Writer writer = history.leasedDraft();
  // One changed record is saved with three frames. Draft positions count frames and not records,
  // so they run from 0 to 3 here.
  const WorkingCopyInfo saved = service.saveWorkingCopyTransactions(
      writer.draftId, writer.session, writer.token, writer.generation, {test::keyed(4, "x")},
      {test::freshFrame("1"), test::freshFrame("2"), test::freshFrame("3")}, std::nullopt);
  // The generation is a parameter because each successful move raises it, while a retry has to
  // repeat the generation of the first attempt.
  const auto move = [&](const std::string& op, std::uint64_t generation, std::uint64_t position,
                        const std::vector<ModelChange>& overlay) {
    return service.publishVerifiedDraftActionNavigation(op, writer.draftId, writer.session, writer.token,
                                                        generation, history.head(), position, overlay);
  };
  const std::string undo = test::freshId();
  const WorkingCopyInfo atStart = move(undo, saved.generation, 0, {});
  // At position 0 the draft has no changes and is not dirty, but its three frames are still
  // counted. They are what a later redo returns to.
  EXPECT_EQ(atStart.draftActionPosition, 0u);
  EXPECT_EQ(atStart.eventCount, 3u);
  EXPECT_FALSE(atStart.dirty);
  EXPECT_EQ(move(undo, saved.generation, 0, {}), atStart);
  EXPECT_PROJECT_ERROR(move(undo, saved.generation, 1, {}), ProjectErrorKind::Conflict,
                       "draft action operation reused with different arguments");
  // The journal has three frames, so 4 lies past its tip. A fresh id and the current generation
  // rule out the other refusals.
  EXPECT_PROJECT_ERROR(move(test::freshId(), atStart.generation, 4, {}), ProjectErrorKind::Conflict,
                       "draft action navigation requires a retained MODEL journal");
  // The request carries the current generation, so the refusal is not about staleness. The same
  // request, with the same id, is sent again at the end and succeeds once its generation is
  // updated.
  test::CommitRequest commit{test::freshId(), writer.draftId,     writer.session,
                             writer.token,    atStart.generation, history.head()};
  EXPECT_PROJECT_ERROR(commit.send(service), ProjectErrorKind::Conflict,
                       "redo actions remain: return to journal tip before Commit");

  // Parked on an archived position two revisions back, the journal may not resume there.
  const WorkingCopyInfo parked = service.publishVerifiedHistoryActionNavigation(
      test::freshId(), writer.draftId, writer.session, writer.token, atStart.generation, history.head(),
      history.revisions[1], history.operations[1], 1, {test::keyed(1, "a")});
  // Position 3 and its overlay are exactly the journal's tip, so the place the draft comes from is
  // what is refused: revisions[1] is not the head.
  EXPECT_PROJECT_ERROR(move(test::freshId(), parked.generation, 3, {test::keyed(4, "x")}),
                       ProjectErrorKind::Conflict,
                       "draft journal cannot resume from an unrelated archived checkpoint");
  // HEAD's own revision (its last archived action) is adjacent: resuming is allowed.
  const WorkingCopyInfo atHead = service.publishVerifiedHistoryActionNavigation(
      test::freshId(), writer.draftId, writer.session, writer.token, parked.generation, history.head(),
      history.head(), history.operations[2], 1, {});
  const WorkingCopyInfo resumed = move(test::freshId(), atHead.generation, 3, {test::keyed(4, "x")});
  EXPECT_EQ(resumed.draftActionPosition, 3u);
  // Resuming the journal clears the archived position. A draft is described either by a position
  // in an archive or by one in its own journal.
  EXPECT_FALSE(resumed.historyRevisionId.has_value());
  commit.expectedGeneration = resumed.generation;
  EXPECT_EQ(commit.send(service).state, LocalCommitState::Succeeded);
}

// The second revision has a parent and an archive, the first has no parent, and a plain commit has
// no archive; the three show what a witness contains and when it is refused.
TEST(NativeActionWitnessTest, WitnessesArchivesThatReproduceTheirRevision) {
  test::ScratchDir dir("velto-witness");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  const std::string& project = history.drafts.projectId;
  const RevisionNativeActionWitness second =
      service.verifiedRevisionNativeActionWitness(project, "main", history.revisions[1]);
  EXPECT_EQ(second.operationId, history.operations[1]);
  EXPECT_EQ(second.parentRevision, history.revisions[0]);
  EXPECT_EQ(second.actions, service.localCommitActionHistory(history.operations[1]).actions);
  EXPECT_EQ(second.actions.size(), 3u);
  // The expected changes are the net difference from the parent in key order. Three actions give
  // five changes, so the list is not one entry per action.
  const std::vector<ModelChange> delta = {test::keyed(2, ""), test::keyed(3, "b"), test::keyed(5, "c"),
                                          test::keyed(7, ""), test::rootChange(8)};
  EXPECT_EQ(second.nativeChanges, delta);
  EXPECT_EQ(second.nativeKeys.size(), delta.size());
  // Key 7 stands in the difference as an ordinary keyed change and is still expected among the
  // root keys, so the root keys cannot be collected from the rootChange entry alone.
  EXPECT_EQ(second.rootKeys, (std::vector<ModelKey>{test::byteKey(7), test::byteKey(8)}));
  const RevisionNativeActionWitness first =
      service.verifiedRevisionNativeActionWitness(project, "main", history.revisions[0]);
  EXPECT_FALSE(first.parentRevision.has_value());
  // Without a parent there is nothing to subtract, so the first revision reports all five of its
  // records as changes.
  EXPECT_EQ(first.nativeChanges.size(), 5u);

  // This commit goes straight to the branch and not through a draft, so no action archive exists
  // for it. That is an ordinary state, reported as Conflict and not as Corruption.
  const RevisionId plain =
      service.commitModel(project, "main", {test::keyed(1, "plain")}, test::commitAuthor(), history.head());
  EXPECT_PROJECT_ERROR(service.verifiedRevisionNativeActionWitness(project, "main", plain),
                       ProjectErrorKind::Conflict, "checkpoint has no indexed local action archive");
  EXPECT_PROJECT_ERROR(service.verifiedRevisionNativeActionWitness(project, "no such/branch", plain),
                       ProjectErrorKind::Invalid, "invalid project or branch for revision history witness");
}

// The witness keeps a revision with a parent from the parent's records and the tree difference
// instead of scanning it: what it keeps is what a scan reads, over removals, changes, additions
// and a network root replaced; later reads of the revision find it kept.
TEST(NativeActionWitnessTest, KeepsTheRevisionFromItsParentAsAScanReadsIt) {
  test::ScratchDir dir("velto-witness-kept");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  const std::string& project = history.drafts.projectId;
  const ProjectId projectId = *ProjectId::parse(project);
  // The reference result: every record of the revision is read and decoded without using the kept
  // copy, so the comparison below has two independent sides.
  const auto scanned = [&](const RevisionId& revision) {
    return service.withRepository(project, [&](Repository& repository) {
      hydraulic::RevisionRecords records;
      for (const auto& [key, image] : repository.scanAtRevision(projectId, revision)) {
        records.emplace(key, decodeModelRecord(image));
      }
      return records;
    });
  };
  // Returns null when the revision is not kept, which lets the loop look before and after the
  // witness.
  const auto kept = [&](const RevisionId& revision) {
    return service.withRepository(project, [&](Repository& repository) {
      return hydraulic::alreadyKeptRevisionRecords(repository, projectId, revision);
    });
  };
  // The first revision is left out because it has no parent to be kept from.
  for (const std::size_t at : {std::size_t{1}, std::size_t{2}}) {
    SCOPED_TRACE(testing::Message() << "revision " << at);
    const RevisionId& revision = history.revisions[at];
    ASSERT_EQ(kept(revision), nullptr);  // nothing read it whole before the witness
    // The counter takes no repository, so its value may include work done elsewhere in the
    // process. The loop therefore compares a difference and not a total.
    const std::uint64_t before = hydraulic::revisionsKeptFromTheirParent();
    service.verifiedRevisionNativeActionWitness(project, "main", revision);
    EXPECT_EQ(hydraulic::revisionsKeptFromTheirParent() - before, 1u);
    const std::shared_ptr<const hydraulic::RevisionRecords> records = kept(revision);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(*records, scanned(revision));
  }
}

// Each case changes the archive in one way and expects one message, so a check that stops working
// cannot hide behind another check's failure.
TEST(NativeActionWitnessTest, AlteredArchivesAreCorruptionNeverAWitness) {
  struct Case {
    const char* message;
    std::function<void(PersistedLocalCommit&)> alter;
  };
  // The true difference has keys 2, 3, 5, 7 and 8. Erasing the first entry drops key 2, index 1 is
  // key 3 with its value "b", and key 1 is not in the difference at all.
  const std::vector<Case> cases = {
      {"archived Commit omits an actual native revision delta key",
       [](PersistedLocalCommit& record) { record.changes.erase(record.changes.begin()); }},
      {"published native revision bytes disagree with archived Commit candidate",
       [](PersistedLocalCommit& record) { record.changes[1] = test::keyed(3, "not b"); }},
      {"archived no-op candidate does not match immutable revision",
       [](PersistedLocalCommit& record) {
         record.changes.push_back(test::keyed(1, "not a"));
         // Sorting moves the added key 1 to the front, so the record stays in key order and the
         // value for key 1 is the one thing wrong with it.
         std::sort(record.changes.begin(), record.changes.end(),
                   [](const ModelChange& left, const ModelChange& right) { return left.key < right.key; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::ScratchDir dir("velto-witness-altered");
    CommittedHistory history(dir.path() / "db");
    const fs::path record = dir.path() / "db" / "local-commits" / history.operations[1];
    PersistedLocalCommit altered = local_commit::readLocalCommit(record);
    c.alter(altered);
    // With the digest computed again the record agrees with itself. The corruption can then be
    // found only by comparing the archive with the revision.
    altered.payloadDigest = local_commit::payloadDigest(altered);
    local_commit::persistLocalCommit(dir.path() / "db", altered, false);
    EXPECT_STORAGE_ERROR(history.drafts.service->verifiedRevisionNativeActionWitness(
                             history.drafts.projectId, "main", history.revisions[1]),
                         StorageErrorKind::Corruption, c.message);
  }
  // A byte flipped inside an archived frame fails the record's own checks.
  test::ScratchDir dir("velto-witness-flipped");
  CommittedHistory history(dir.path() / "db");
  const fs::path record = dir.path() / "db" / "local-commits" / history.operations[1];
  std::string text;
  {
    // Binary mode keeps the bytes as they are stored, and the inner block closes the stream before
    // the file is written again.
    std::ifstream in(record, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string frame = "6576656e742031";  // "event 1", as the record stores frames
  const std::size_t at = text.find(frame);
  ASSERT_NE(at, std::string::npos);
  // The new character is also a hex digit and the length stays the same, so the text remains well
  // formed. Unlike in the cases above, the digest is left as it was.
  text[at] = '4';  // "Event 1"
  {
    std::ofstream out(record, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // The error is captured so that its kind alone is tested. Which of the record's checks notices
  // the flip, and with what wording, is left open.
  const StorageError error = test::captureStorageError([&] {
    history.drafts.service->verifiedRevisionNativeActionWitness(history.drafts.projectId, "main",
                                                                history.revisions[1]);
  });
  EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << error.what();
}

// Navigations of one draft through the revisions, cut by a power loss at a seeded call.
TEST(HistoryNavigationCrashTest, PowerCutLeavesTheDraftBeforeOrAfterTheNavigation) {
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  // Targets repeat, so the rounds also cover returning to a revision that the draft has already
  // visited.
  const std::vector<std::size_t> targets = {0, 1, 2, 0, 1};
  // The fixed seed yields the same sequence of random numbers in each run, so a failing round can
  // be repeated.
  std::mt19937 random(0x4157);
  std::uint64_t totalCalls = 0;
  const int rounds = test::crashRounds(6) + 1;
  for (int round = 0; round < rounds; ++round) {
    test::ScratchDir dir("velto-navigation-power");
    const fs::path root = dir.path() / "db";
    // Held in an optional so that the whole history, its service included, can be destroyed before
    // another service opens the same directory.
    std::optional<CommittedHistory> history(std::in_place, root);
    const CommittedHistory::Writer writer = history->leasedDraft();
    std::vector<std::vector<ModelChange>> overlays;
    // The expected overlays are planned while the draft is still untouched. They are compared
    // later with what the reopened store returns.
    for (const std::size_t target : targets) {
      overlays.push_back(
          history->drafts.service
              ->planHistoryCheckpoint(writer.draftId, history->revisions[target], writer.generation)
              .changes);
    }
    // These copies must be taken before the reset, which destroys the object that owns the
    // revisions.
    const std::vector<RevisionId> revisions = history->revisions;
    const RevisionId head = history->head();
    history.reset();
    test::PowerLossBackend backend(root, dir.path() / "shadow");
    // Cut 0 stands for no cut. Later rounds draw from 1 to totalCalls: with 40 calls, a remainder
    // of 0 gives call 1 and 39 gives call 40. Round 0 must come first, since it supplies the
    // nonzero divisor.
    const std::uint64_t cut = round == 0 ? 0 : 1 + random() % totalCalls;
    SCOPED_TRACE("round " + std::to_string(round) + ", cut at call " + std::to_string(cut));
    backend.cutPowerAt(cut);
    // Declared outside the try block because the count has to survive the exception that ends a
    // cut round.
    std::size_t acknowledged = 0;
    {
      const test::InstalledBackend installed(backend);
      try {
        ProjectService service(root, 4);
        for (std::size_t step = 0; step < targets.size(); ++step) {
          // Each navigation raises the generation by exactly one, so step 2 expects the starting
          // generation plus 2.
          service.navigateHistoryCheckpoint(test::freshId(), writer.draftId, writer.session, writer.token,
                                            writer.generation + step, head, revisions[targets[step]]);
          ++acknowledged;
        }
      } catch (const std::exception& error) {
        // An exception is accepted only if the power really was cut; in round 0 any exception is a
        // failure.
        EXPECT_TRUE(backend.powerIsOff()) << error.what();
      }
    }
    if (round == 0) {
      ASSERT_EQ(acknowledged, targets.size());
      totalCalls = backend.mutatingCalls();
      continue;
    }
    backend.losePower(modes[round % 3], random);
    ProjectService service(root, 4);
    const WorkingCopyInfo draft = service.workingCopy(writer.draftId, false);
    // Acknowledged steps must survive, and at most the interrupted one may have become durable
    // without returning. After two acknowledged steps the draft may be two or three generations
    // on, nothing else.
    ASSERT_GE(draft.generation, writer.generation + acknowledged);
    ASSERT_LE(draft.generation, writer.generation + acknowledged + 1);
    const std::uint64_t done = draft.generation - writer.generation;
    // No navigation became durable, so the draft must look untouched, without even the id of the
    // interrupted operation.
    if (done == 0) {
      EXPECT_FALSE(draft.historyOperationId.has_value());
      EXPECT_TRUE(draft.changes.empty());
      continue;
    }
    EXPECT_EQ(draft.historyRevisionId, revisions[targets[done - 1]].toString());
    EXPECT_EQ(draft.historySourceGeneration, draft.generation - 1);
    EXPECT_EQ(draft.changes, overlays[done - 1]);
    // The source of a navigation is the result of the one before it: with done at 3, overlays[2]
    // is current and overlays[1] is the source. The first navigation has no earlier overlay to
    // compare with.
    if (done > 1) {
      EXPECT_EQ(
          service.historyNavigationSource(writer.draftId, *draft.historyOperationId, draft.generation - 1)
              .changes,
          overlays[done - 2]);
    }
    if (HasFailure()) {
      return;
    }
  }
}

// Undo and redo within a draft's own journal, cut by a power loss at a seeded call: the draft
// reopens at the last acknowledged position or the next, with that position's records.
TEST(HistoryNavigationCrashTest, PowerCutLeavesTheDraftBeforeOrAfterAnUndoOrRedo) {
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  const std::vector<ModelChange> tip = {test::keyed(4, "x"), test::keyed(5, "y"), test::keyed(6, "z")};
  // The start differs from the tip in one record: a step after the first writes its candidate
  // from the one it kept in memory, that record encoded again and the others' bytes copied.
  const std::vector<ModelChange> start = {test::keyed(4, "x"), test::keyed(5, "w"), test::keyed(6, "z")};
  // Undo to the start, redo to the tip, twice.
  const std::vector<std::uint64_t> positions = {0, 3, 0, 3};
  std::mt19937 random(0x5151);
  std::uint64_t totalCalls = 0;
  const int rounds = test::crashRounds(6) + 1;
  for (int round = 0; round < rounds; ++round) {
    test::ScratchDir dir("velto-undo-power");
    const fs::path root = dir.path() / "db";
    std::optional<CommittedHistory> history(std::in_place, root);
    CommittedHistory::Writer writer = history->leasedDraft();
    // The writer takes over the generation after the save, so the loop's arithmetic starts from
    // the draft with its journal.
    writer.generation =
        history->drafts.service
            ->saveWorkingCopyTransactions(
                writer.draftId, writer.session, writer.token, writer.generation, tip,
                {test::freshFrame("1"), test::freshFrame("2"), test::freshFrame("3")}, std::nullopt)
            .generation;
    const RevisionId head = history->head();
    history.reset();
    test::PowerLossBackend backend(root, dir.path() / "shadow");
    const std::uint64_t cut = round == 0 ? 0 : 1 + random() % totalCalls;
    SCOPED_TRACE("round " + std::to_string(round) + ", cut at call " + std::to_string(cut));
    backend.cutPowerAt(cut);
    std::size_t acknowledged = 0;
    {
      const test::InstalledBackend installed(backend);
      try {
        ProjectService service(root, 4);
        for (std::size_t step = 0; step < positions.size(); ++step) {
          // The overlay has to fit the position: the start records for 0 and the tip records for
          // 3.
          service.publishVerifiedDraftActionNavigation(test::freshId(), writer.draftId, writer.session,
                                                       writer.token, writer.generation + step, head,
                                                       positions[step], positions[step] == 0 ? start : tip);
          ++acknowledged;
        }
      } catch (const std::exception& error) {
        EXPECT_TRUE(backend.powerIsOff()) << error.what();
      }
    }
    if (round == 0) {
      ASSERT_EQ(acknowledged, positions.size());
      totalCalls = backend.mutatingCalls();
      continue;
    }
    backend.losePower(modes[round % 3], random);
    ProjectService service(root, 4);
    const WorkingCopyInfo draft = service.workingCopy(writer.draftId, true);
    ASSERT_GE(draft.generation, writer.generation + acknowledged);
    ASSERT_LE(draft.generation, writer.generation + acknowledged + 1);
    const std::uint64_t done = draft.generation - writer.generation;
    EXPECT_EQ(draft.eventCount, 3u) << "the journal itself changed";
    if (done == 0) {
      // No move became durable, so the draft is still at the tip where the save left it.
      EXPECT_EQ(draft.changes, tip);
      continue;
    }
    // A draft without an explicit position stands at its tip, so the missing value reads as the
    // event count, 3.
    EXPECT_EQ(draft.draftActionPosition.value_or(draft.eventCount), positions[done - 1]);
    EXPECT_EQ(draft.changes, positions[done - 1] == 0 ? start : tip);
    if (HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace velto::zofta
