// Drafts through the service: creation, listing, leases with fencing tokens timed by injected
// clocks, fenced exactly-once saves, lock-free readers beside a writer, discarding, and what a
// restart tidies.

#include "working_copy_files.h"
#include "working_copy_support.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using Kind = ProjectErrorKind;
using test::DraftRoot;
using test::freshFrame;
using test::freshId;

// Only needed by `createProject`, which makes a first revision; the unborn projects have none.
const CommitMetadata author{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer", "first"};

fs::path draftPath(const DraftRoot& root, const std::string& draftId) {
  return working_copy::workingCopyDirectory(root.root) / draftId;
}

// Repeating a creation with the same draft id and session must give the same draft, so a client
// that lost the answer can ask again. The rest of the test covers arguments that do not fit the
// stored draft or the branch.
TEST(WorkingCopyTest, CreationIsIdempotentByDraftIdAndChecksTheBase) {
  test::ScratchDir dir("velto-wc-create");
  DraftRoot root(dir.path() / "db");
  const std::string session = freshId();
  const std::string draftId = freshId();
  // A non-empty staging directory for the very id about to be created, as an interrupted creation
  // could leave it. Creation has to get past it.
  fs::create_directories(working_copy::workingCopyDirectory(root.root) / (".creating-" + draftId) / "junk");

  const WorkingCopyInfo created = root.createDraft(session, draftId);
  EXPECT_EQ(created.draftId, draftId);
  // Creation alone leaves generation 0, no changes and no lease; the draft cannot be written until
  // a lease is taken.
  EXPECT_EQ(created.generation, 0u);
  EXPECT_FALSE(created.dirty);
  EXPECT_FALSE(created.fencingToken);
  // Compares the raw file, so the published format is checked through the service and not only
  // through its encoder.
  EXPECT_EQ(
      test::readFile(draftPath(root, draftId) / "meta"),
      "VELTO-WORKING-COPY-10\nproject\t" + root.projectId + "\nbranch\t" + root.branchId +
          "\nbase\t-\nsession\t" + session +
          "\ngeneration\t0\ndirty\t0\nvalidation\tunvalidated\nlease-session\t-\nlease-token\t-\n"
          "lease-expires\t0\ncandidate\t-\t0\t0\t-\nhistory-source-candidate\t-\t0\t0\t-\n"
          "journal\t-\t0\t0\t-\nlast-save\t-\nhistory-revision\t-\nhistory-operation\t-\n"
          "history-source-generation\t-\nhistory-action-position\t-\nhistory-archive-operation\t-\n"
          "draft-action-position\t-\nfork-revision\t-\nfork-action-position\t-\nfork-archive-operation\t-\n");

  // Repeated after a save: the stored draft, with its changes.
  const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draftId, session, 60);
  root.service->saveWorkingCopyChanges(draftId, session, lease.token, 0,
                                       {test::putChange(test::byteKey(1), "a")});
  // The generation is 1 and the token still the live one: the repeated call neither resets the
  // draft nor ends its lease.
  const WorkingCopyInfo again = root.createDraft(session, draftId);
  EXPECT_EQ(again.generation, 1u);
  EXPECT_EQ(again.changes.size(), 1u);
  EXPECT_EQ(again.fencingToken, lease.token);

  // Same id but another session: the call is refused, not answered with someone else's draft.
  EXPECT_PROJECT_ERROR(root.createDraft(freshId(), draftId), Kind::Conflict,
                       "draft UUIDv7 already identifies a different working copy");
  // The branch is unborn, so its only acceptable base is none.
  EXPECT_PROJECT_ERROR(root.service->createWorkingCopyForBranch(root.projectId, root.branchId,
                                                                RevisionId::generate(), session),
                       Kind::Conflict, "working-copy base must match current local HEAD");
  EXPECT_PROJECT_ERROR(
      root.service->createWorkingCopyForBranch(root.projectId, freshId(), std::nullopt, session),
      Kind::NotFound, "branch UUIDv7 not found");
  EXPECT_PROJECT_ERROR(
      root.service->createWorkingCopyForBranch(root.projectId, root.branchId, std::nullopt, "x"),
      Kind::Invalid, "invalid draft, session or branch UUIDv7");
  // Has the proper length of 36 characters; only the uppercase last digit is wrong.
  EXPECT_PROJECT_ERROR(root.service->workingCopy(test::freshId().substr(0, 35) + "A", false), Kind::Invalid,
                       "invalid working-copy UUIDv7");
  // Without a draft id there is nothing to recognise a repeat by, so each call makes a new draft.
  EXPECT_NE(root.createDraft(session).draftId, root.createDraft(session).draftId);

  // A branch with a first revision: the base must be its HEAD.
  const ProjectInfo project = root.service->createProject("with head", author);
  const RevisionId head = root.service->head(project.id, "main");
  const WorkingCopyInfo onHead = root.service->createWorkingCopy(project.id, "main", head, session);
  EXPECT_EQ(onHead.baseRevision, head);
  // The opposite of the unborn case: once the branch has a HEAD, leaving the base out is a
  // conflict too.
  EXPECT_PROJECT_ERROR(root.service->createWorkingCopy(project.id, "main", std::nullopt, session),
                       Kind::Conflict, "working-copy base must match current local HEAD");
  EXPECT_PROJECT_ERROR(root.service->createWorkingCopy(project.id, "nope", head, session), Kind::NotFound,
                       "branch does not exist");
}

// The role is checked before the draft is looked up: the lease request names an id that does not
// exist and still gets the conflict, not "not found". Listing is no error and just finds nothing.
TEST(WorkingCopyTest, DraftsNeedAPrivateRepository) {
  test::ScratchDir dir("velto-wc-shared");
  ProjectService service(dir.path() / "db", 4);
  service.configureRepositoryRole(RepositoryRole::Shared);
  const std::string projectId = service.createUnbornProject("network").id;
  const std::string branchId = service.branchId(projectId, "main")->toString();
  EXPECT_PROJECT_ERROR(service.createWorkingCopyForBranch(projectId, branchId, std::nullopt, freshId()),
                       Kind::Conflict, "working copies require an explicitly private repository");
  EXPECT_PROJECT_ERROR(service.acquireWorkingCopyLease(freshId(), freshId(), 30), Kind::Conflict,
                       "draft requires a private repository");
  EXPECT_TRUE(service.listWorkingCopies().empty());
}

// Pages follow the order of the draft ids. The test expects that to be the order of creation,
// because version 7 UUIDs begin with a timestamp.
TEST(WorkingCopyTest, ListingPagesByDraftIdAndSkipsStagedDirectories) {
  test::ScratchDir dir("velto-wc-list");
  DraftRoot root(dir.path() / "db");
  EXPECT_TRUE(root.service->listWorkingCopies().empty());
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(root.createDraft(freshId()).draftId);
  }
  // A draft of a second project: it must stay out of the pages filtered by project and be counted
  // in the unfiltered ones.
  const ProjectInfo other = root.service->createUnbornProject("other");
  root.service->createWorkingCopy(other.id, "main", std::nullopt, freshId());
  const fs::path copies = working_copy::workingCopyDirectory(root.root);
  // Stands for a discard that was cut short; the later count of four shows it is not listed.
  fs::create_directory(copies / (".deleting-" + freshId()));

  const WorkingCopyPage first = root.service->listWorkingCopies(root.projectId, 2, std::nullopt);
  ASSERT_EQ(first.workingCopies.size(), 2u);
  EXPECT_EQ(first.workingCopies[0].draftId, ids[0]);
  EXPECT_EQ(first.workingCopies[1].draftId, ids[1]);
  // The cursor is the last id already returned, and the next page starts after it, so no draft is
  // repeated.
  EXPECT_EQ(first.nextCursor, ids[1]);
  const WorkingCopyPage second = root.service->listWorkingCopies(root.projectId, 2, *first.nextCursor);
  ASSERT_EQ(second.workingCopies.size(), 1u);
  EXPECT_EQ(second.workingCopies[0].draftId, ids[2]);
  EXPECT_FALSE(second.nextCursor);
  EXPECT_EQ(root.service->listWorkingCopies(std::nullopt, 4, std::nullopt).workingCopies.size(), 4u);
  // Four drafts on a page of four: a full page has a cursor only if something follows it.
  EXPECT_FALSE(root.service->listWorkingCopies(std::nullopt, 4, std::nullopt).nextCursor);
  EXPECT_EQ(root.service->listWorkingCopies().size(), 4u);
  EXPECT_PROJECT_ERROR(root.service->listWorkingCopies(std::nullopt, 0, std::nullopt), Kind::Invalid,
                       "draft page size must be 1..1000");
  EXPECT_PROJECT_ERROR(root.service->listWorkingCopies(std::nullopt, 1001, std::nullopt), Kind::Invalid,
                       "draft page size must be 1..1000");
  EXPECT_PROJECT_ERROR(root.service->listWorkingCopies(std::nullopt, 5, "zz"), Kind::Invalid,
                       "invalid draft list project or cursor");

  // A plain file under a staging name that ends in no UUID. It makes the whole listing fail, where
  // a well-formed staged directory is skipped.
  test::writeFile(copies / ".creating-not-a-uuid", "x");
  const StorageError unsafe = test::captureStorageError([&] { root.service->listWorkingCopies(); });
  EXPECT_EQ(std::string(unsafe.what()), "unsafe staged working-copy directory");
}

struct LeasedDraft {
  // Declared before `root` because members are destroyed in reverse order: the service holds
  // functions that read this clock and must go first.
  test::ManualClock clock;
  DraftRoot root;
  std::string session = freshId();
  std::string draftId;

  explicit LeasedDraft(const fs::path& path) : root(path, clock.leaseClock()) {
    // Runs in the body since the id exists only after the service has created the draft. No lease
    // is taken here, so each test picks its own duration.
    draftId = root.createDraft(session).draftId;
  }
  WorkingCopyInfo save(const std::string& token, std::uint64_t generation, std::vector<Bytes> frames,
                       std::vector<ModelChange> changes = {}) {
    // Goes through `root.service` at each call, so it still works after a restart has replaced the
    // service. The last argument, the request fingerprint, stays absent.
    return root.service->saveWorkingCopyTransactions(draftId, session, token, generation, changes, frames,
                                                     std::nullopt);
  }
};

// A lease names a session and a token, and each acquisition issues a new token. The test follows
// one draft through renewal, expiry, takeover by another session, a restart and a late release,
// checking at each stage which token still counts.
TEST(WorkingCopyTest, LeasesFenceEveryWriteWithTheLatestToken) {
  test::ScratchDir dir("velto-wc-lease");
  LeasedDraft draft(dir.path() / "db");
  ProjectService& service = *draft.root.service;
  // Durations run from 1 to 120 seconds; both neighbours of that range are refused.
  EXPECT_PROJECT_ERROR(service.acquireWorkingCopyLease(draft.draftId, draft.session, 0), Kind::Invalid,
                       "invalid draft lease parameters");
  EXPECT_PROJECT_ERROR(service.acquireWorkingCopyLease(draft.draftId, draft.session, 121), Kind::Invalid,
                       "invalid draft lease parameters");
  EXPECT_PROJECT_ERROR(service.acquireWorkingCopyLease(freshId(), draft.session, 30), Kind::NotFound,
                       "working copy not found");
  // Releasing a draft without a lease writes nothing.
  service.releaseWorkingCopyLease(draft.draftId, draft.session, freshId());

  const WorkingCopyLease first = service.acquireWorkingCopyLease(draft.draftId, draft.session, 30);
  EXPECT_EQ(first.expiresAtMs, draft.clock.wallMs.load() + 30000);
  EXPECT_EQ(first.generation, 0u);
  draft.save(first.token, 0, {freshFrame()});
  // The holder may renew before expiry, but renewal also replaces the token. A delayed request
  // under the first one is refused although it comes from the same session.
  const WorkingCopyLease renewed = service.acquireWorkingCopyLease(draft.draftId, draft.session, 120);
  EXPECT_NE(renewed.token, first.token);
  // Tells the new holder which generation its next save has to name.
  EXPECT_EQ(renewed.generation, 1u);
  EXPECT_PROJECT_ERROR(draft.save(first.token, 1, {freshFrame()}), Kind::Conflict,
                       "stale draft writer lease");
  // The stale token is not what is reported: a draft with journalled events refuses this kind of
  // save before the lease is looked at.
  EXPECT_PROJECT_ERROR(service.saveWorkingCopyChanges(draft.draftId, draft.session, first.token, 1, {}),
                       Kind::Conflict, "journalled draft requires atomic event saves");
  EXPECT_PROJECT_ERROR(service.releaseWorkingCopyLease(draft.draftId, draft.session, first.token),
                       Kind::Conflict, "stale draft lease token");
  EXPECT_PROJECT_ERROR(service.discardWorkingCopy(draft.draftId, draft.session, first.token, 1),
                       Kind::Conflict, "draft lease, fencing token or generation changed");

  // Another session waits for expiry; a wall-clock jump does not end a lease this process timed.
  const std::string other = freshId();
  // Moves the wall clock an hour ahead, far past the 120 seconds of the lease, while the steady
  // clock stands still.
  draft.clock.wallMs += 3600 * 1000;
  EXPECT_PROJECT_ERROR(service.acquireWorkingCopyLease(draft.draftId, other, 30), Kind::Conflict,
                       "draft held by another writer session");
  // Put back so that the stored expiry and the steady clock agree again for the steps that follow.
  draft.clock.wallMs -= 3600 * 1000;
  draft.clock.advance(std::chrono::seconds(119));
  EXPECT_PROJECT_ERROR(service.acquireWorkingCopyLease(draft.draftId, other, 30), Kind::Conflict,
                       "draft held by another writer session");
  // Exactly 120 seconds after the renewal the lease is over: the moment of expiry no longer
  // belongs to it. The old holder loses the right to save even before anybody else has taken the
  // draft.
  draft.clock.advance(std::chrono::seconds(1));
  EXPECT_PROJECT_ERROR(draft.save(renewed.token, 1, {freshFrame()}), Kind::Conflict,
                       "stale draft writer lease");
  const WorkingCopyLease taken = service.acquireWorkingCopyLease(draft.draftId, other, 60);
  // Releasing under the old token must not end the lease the other session now holds.
  EXPECT_PROJECT_ERROR(service.releaseWorkingCopyLease(draft.draftId, draft.session, renewed.token),
                       Kind::Conflict, "stale draft lease token");

  // After a restart the stored wall-clock expiry decides.
  draft.root.restart(draft.clock.leaseClock());
  // The earlier reference points to the destroyed service, so a new one is needed after each
  // restart.
  ProjectService& restarted = *draft.root.service;
  // 59 of the 60 seconds of the second session's lease are gone, so it still holds.
  draft.clock.advance(std::chrono::seconds(59));
  EXPECT_PROJECT_ERROR(restarted.acquireWorkingCopyLease(draft.draftId, draft.session, 30), Kind::Conflict,
                       "draft held by another writer session");
  // Moves the wall clock only. That this last second is enough shows that the restarted service
  // measures by the stored expiry and not by a steady deadline, which did not survive the process.
  draft.clock.wallMs += 1000;
  const WorkingCopyLease back = restarted.acquireWorkingCopyLease(draft.draftId, draft.session, 30);
  // An expired lease may still be released by its holder, as long as nobody took a newer one.
  draft.clock.advance(std::chrono::seconds(31));
  restarted.releaseWorkingCopyLease(draft.draftId, draft.session, back.token);
  const WorkingCopyInfo released = restarted.workingCopy(draft.draftId, false);
  EXPECT_FALSE(released.leaseSessionId);
  EXPECT_EQ(released.leaseExpiresAtMs, 0u);
  // One save, four acquisitions and a release later the generation is still 1: only saves raise
  // it.
  EXPECT_EQ(released.generation, 1u);
  EXPECT_NE(taken.token, back.token);
}

// A client that got no answer sends the same batch again with the same expected generation. The
// service recognises it by its fingerprint and returns the state already published, where any
// other batch under an old generation is a conflict.
TEST(WorkingCopyTest, EventSavesAreAcceptedExactlyOnce) {
  test::ScratchDir dir("velto-wc-save");
  LeasedDraft draft(dir.path() / "db");
  ProjectService& service = *draft.root.service;
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, draft.session, 120);
  const Bytes e1 = freshFrame("one");
  const Bytes e2 = freshFrame("two");
  const std::vector<ModelChange> changes{test::putChange(test::byteKey(1), "a"),
                                         test::removeChange(test::byteKey(2))};
  const WorkingCopyInfo saved = draft.save(lease.token, 0, {e1, e2}, changes);
  EXPECT_EQ(saved.generation, 1u);
  EXPECT_EQ(saved.eventCount, 2u);
  EXPECT_EQ(saved.events.size(), 2u);
  EXPECT_TRUE(saved.dirty);
  // The stored fingerprint covers just this batch, so anyone holding the same changes and frames
  // can compute it.
  EXPECT_EQ(saved.lastSaveFingerprint, saveBatchFingerprint(changes, {saved.events[0], saved.events[1]}));

  // The identical batch again: the published state, nothing written.
  const auto before = test::treeOf(draft.root.root);
  const std::string metaBefore = test::readFile(draftPath(draft.root, draft.draftId) / "meta");
  // Still names generation 0 although the draft is at 1; only the matching fingerprint lets it
  // through.
  const WorkingCopyInfo repeated = draft.save(lease.token, 0, {e1, e2}, changes);
  EXPECT_EQ(repeated.generation, 1u);
  EXPECT_EQ(repeated.events, saved.events);
  EXPECT_EQ(repeated.changes, saved.changes);
  EXPECT_EQ(test::treeOf(draft.root.root), before);
  EXPECT_EQ(test::readFile(draftPath(draft.root, draft.draftId) / "meta"), metaBefore);

  // One event fewer makes a different fingerprint, and then the old generation counts.
  EXPECT_PROJECT_ERROR(draft.save(lease.token, 0, {e1}, changes), Kind::Conflict, "draft generation changed");
  // The generation is right and the first event new, but `e2` is in the journal already. One known
  // event refuses the whole batch.
  EXPECT_PROJECT_ERROR(draft.save(lease.token, 1, {freshFrame(), e2}), Kind::Conflict,
                       "edit event already saved");
  EXPECT_PROJECT_ERROR(draft.save(lease.token, 5, {freshFrame()}), Kind::Conflict,
                       "draft generation changed");
  // Refused for its form, before it is compared with anything.
  EXPECT_PROJECT_ERROR(service.saveWorkingCopyTransactions(draft.draftId, draft.session, lease.token, 1, {},
                                                           {freshFrame()}, "ABC"),
                       Kind::Invalid, "invalid logical event request fingerprint");
  // A batch holds 1 to 128 events. The 129 frames are copies of one, yet the size is reported and
  // not the repetition, so the count is checked first.
  EXPECT_PROJECT_ERROR(draft.save(lease.token, 1, {}), Kind::Invalid, "invalid draft event-save parameters");
  EXPECT_PROJECT_ERROR(draft.save(lease.token, 1, std::vector<Bytes>(129, freshFrame())), Kind::Invalid,
                       "invalid draft event-save parameters");
  // Repetition inside one batch is an invalid request; an event that is already in the journal is
  // a conflict.
  const Bytes twice = freshFrame();
  EXPECT_PROJECT_ERROR(draft.save(lease.token, 1, {twice, twice}), Kind::Invalid,
                       "duplicate edit event UUID");
  Bytes flipped = freshFrame();
  // Byte 20 is the twelfth byte of the id in the payload, which the digest covers; version and
  // variant are untouched, so only the digest can notice.
  flipped[20] ^= 0x04;
  EXPECT_PROJECT_ERROR(draft.save(lease.token, 1, {flipped}), Kind::Invalid, "edit event digest mismatch");
  EXPECT_EQ(test::treeOf(draft.root.root), before);

  // A save without changes keeps the candidate file and still counts.
  const WorkingCopyInfo third = draft.save(lease.token, 1, {freshFrame()});
  // The events returned by a save are those of its own batch, while the changes are the whole
  // candidate. That is why `third.events[0]` is the third event of the loaded draft.
  EXPECT_EQ(third.generation, 2u);
  EXPECT_EQ(third.changes, saved.changes);
  const WorkingCopyInfo loaded = service.workingCopy(draft.draftId, true);
  EXPECT_EQ(loaded.eventCount, 3u);
  ASSERT_EQ(loaded.events.size(), 3u);
  EXPECT_EQ(loaded.events[0].frame, e1);
  EXPECT_EQ(loaded.events[2], third.events[0]);
  // Merging into an empty candidate gives the batch in key order, which is how the draft stores
  // it.
  EXPECT_EQ(loaded.changes, mergedCandidate({}, changes));
}

// Three limits in turn: the size of one batch, the number of records after merging, and the bytes
// of the candidate file. The draft has no events, so `saveWorkingCopyChanges` may be used.
TEST(WorkingCopyTest, LimitsRefuseASaveAndLeaveTheDraftAsItWas) {
  test::ScratchDir dir("velto-wc-limits");
  LeasedDraft draft(dir.path() / "db");
  ProjectService& service = *draft.root.service;
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, draft.session, 120);

  std::vector<ModelChange> many;
  // `<=` makes one change more than allowed, 20001 in all.
  for (std::uint32_t i = 0; i <= maxDraftChanges; ++i) {
    many.push_back(
        test::putChange(test::byteKey(static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)), "v"));
  }
  // The refusal names the limit and the batch's size, not a malformed request.
  EXPECT_STORAGE_ERROR(service.saveWorkingCopyChanges(draft.draftId, draft.session, lease.token, 0, many),
                       StorageErrorKind::LimitExceeded,
                       "draft save of 20001 records exceeds the limit of 20000 records a draft holds");
  // The last change is set aside: its key, 78 and 32 in the first and last byte, is the one the
  // full draft lacks. The remaining 20000 fit exactly.
  const ModelChange extra = many.back();
  many.pop_back();
  service.saveWorkingCopyChanges(draft.draftId, draft.session, lease.token, 0, many);
  // Both entries are over the limit as well, but the repeated key is noticed before the batch is
  // merged.
  EXPECT_PROJECT_ERROR(
      service.saveWorkingCopyChanges(draft.draftId, draft.session, lease.token, 1, {extra, extra}),
      Kind::Invalid, "duplicate key in draft save batch");
  const auto before = test::treeOf(draft.root.root);
  // A batch of one passes the batch limit; merged it would make record 20001.
  const StorageError tooMany = test::captureStorageError(
      [&] { service.saveWorkingCopyChanges(draft.draftId, draft.session, lease.token, 1, {extra}); });
  EXPECT_EQ(tooMany.kind(), StorageErrorKind::LimitExceeded);
  EXPECT_EQ(std::string(tooMany.what()), "draft candidate has too many changes");
  // Reuses a key the draft already holds, so the number of records stays at 20000 and only the
  // bytes can be too many.
  const StorageError tooBig = test::captureStorageError([&] {
    service.saveWorkingCopyChanges(draft.draftId, draft.session, lease.token, 1,
                                   {test::putChange(many[0].key, std::string(maxDraftFileBytes, 'x'))});
  });
  EXPECT_EQ(std::string(tooBig.what()), "draft candidate exceeds the 8 MiB storage limit");
  EXPECT_EQ(test::treeOf(draft.root.root), before);
}

// The journal holds at most 4096 events. 4090 leave room for six, and a batch that does not fit is
// refused whole, not cut to fit.
TEST(WorkingCopyTest, AJournalOf4090EventsTakesSixMoreNotSeven) {
  test::ScratchDir dir("velto-wc-journal-limit");
  LeasedDraft draft(dir.path() / "db");
  ProjectService& service = *draft.root.service;
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, draft.session, 120);
  std::uint64_t generation = 0;
  std::uint64_t events = 0;
  while (events < 4090) {
    // Saves of 128, the largest batch allowed: 31 of them make 3968 events and a last one adds
    // 122. The explicit template argument brings both values to one type.
    const std::size_t batch = std::min<std::uint64_t>(128, 4090 - events);
    std::vector<Bytes> frames;
    for (std::size_t i = 0; i < batch; ++i) {
      frames.push_back(freshFrame());
    }
    draft.save(lease.token, generation++, frames);
    events += batch;
  }
  const StorageError full = test::captureStorageError([&] {
    draft.save(lease.token, generation,
               std::vector<Bytes>{freshFrame(), freshFrame(), freshFrame(), freshFrame(), freshFrame(),
                                  freshFrame(), freshFrame()});
  });
  EXPECT_EQ(full.kind(), StorageErrorKind::LimitExceeded);
  EXPECT_EQ(std::string(full.what()), "draft event journal is full; commit or discard the draft");
  // Uses the same generation as the refused save, which therefore did not count.
  const WorkingCopyInfo last = draft.save(
      lease.token, generation,
      std::vector<Bytes>{freshFrame(), freshFrame(), freshFrame(), freshFrame(), freshFrame(), freshFrame()});
  EXPECT_EQ(last.eventCount, maxDraftEvents);
  // Reads all the events back, so the limit also holds for loading and not just for the counter in
  // the meta record.
  EXPECT_EQ(service.workingCopy(draft.draftId, true).events.size(), maxDraftEvents);
}

// The meta record says how many journal bytes are valid and which digests the files must have. The
// test damages one file at a time and restores it before the next step, so each message belongs to
// one kind of damage.
TEST(WorkingCopyTest, ReadsTakeOnlyThePublishedPrefixAndRefuseDamage) {
  test::ScratchDir dir("velto-wc-damage");
  LeasedDraft draft(dir.path() / "db");
  ProjectService& service = *draft.root.service;
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, draft.session, 120);
  draft.save(lease.token, 0, {freshFrame()}, {test::putChange(test::byteKey(1), "a")});
  const fs::path path = draftPath(draft.root, draft.draftId);
  // File names carry a fresh UUID, so the test has to ask the meta record which files are in use.
  const working_copy::StoredDraft stored = *working_copy::readDraftMeta(path);
  const fs::path journal = path / stored.files.journal;
  const std::string journalBytes = test::readFile(journal);

  // A torn append beyond the recorded length is ignored, and cut off by the next save.
  test::writeFile(journal, journalBytes + "torn tail");
  EXPECT_EQ(service.workingCopy(draft.draftId, true).events.size(), 1u);
  const WorkingCopyInfo next = draft.save(lease.token, 1, {freshFrame()});
  EXPECT_EQ(
      service.workingCopy(draft.draftId, true).events,
      (std::vector<WorkingCopyEvent>{service.workingCopy(draft.draftId, true).events[0], next.events[0]}));
  // The file is exactly as long as recorded, so the stray bytes did not end up between the two
  // records or after them.
  EXPECT_EQ(fs::file_size(journal), working_copy::readDraftMeta(path)->files.journalBytes);

  const std::string grown = test::readFile(journal);
  const std::string meta = test::readFile(path / "meta");
  // Catches any `std::runtime_error` and compares only the message; a load that succeeds is a
  // failure naming the expected message.
  const auto expectLoadError = [&](const std::string& message) {
    try {
      service.workingCopy(draft.draftId, true);
      ADD_FAILURE() << "no error for " << message;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  };
  // One byte short of the recorded length. Too many bytes are tolerated, too few are not, because
  // then part of the published content is gone.
  test::writeFile(journal, grown.substr(0, grown.size() - 1));
  expectLoadError("draft file is shorter than its meta record");
  std::string flipped = grown;
  // The last 32 bytes are the frame's digest, so 40 from the end is eight bytes before it. The
  // length is unchanged and the damage shows only in the digest.
  flipped[grown.size() - 40] ^= 0x01;  // inside the second frame's payload
  test::writeFile(journal, flipped);
  expectLoadError("edit event digest mismatch");
  test::writeFile(journal, grown);
  // Padded to 4097 bytes, the file is refused as a whole, before the record parser could complain
  // of trailing content.
  test::writeFile(path / "meta", meta + std::string(4097 - meta.size(), 'x'));
  expectLoadError("invalid working-copy meta file");
  test::writeFile(path / "meta", meta);
  const fs::path candidate = path / working_copy::readDraftMeta(path)->files.candidate;
  const std::string candidateBytes = test::readFile(candidate);
  // Keeps the header and the length, so neither of those checks can report it. The file digest is
  // compared before the records are decoded.
  test::writeFile(candidate, candidateBytes.substr(0, 5) + std::string(candidateBytes.size() - 5, '\0'));
  expectLoadError("draft candidate file digest mismatch");
  // A referenced file that stays missing looks like a writer that never stops.
  fs::remove(candidate);
  // A reader takes no lock, so a writer may replace the candidate between its reading of the meta
  // record and its opening of the file. It therefore reads again when a file is missing, and gives
  // up with `Busy` after repeated attempts.
  const StorageError busy = test::captureStorageError([&] { service.workingCopy(draft.draftId, false); });
  EXPECT_EQ(busy.kind(), StorageErrorKind::Busy);
  EXPECT_EQ(std::string(busy.what()), "draft changed repeatedly while reading");
  EXPECT_EQ(service.listWorkingCopies().size(), 1u);  // the meta record alone is whole
}

// When a sync fails, the service cannot know what reached the disk. It then refuses reads as well
// as writes until it is restarted and reads the published state again.
TEST(WorkingCopyTest, AFailedPublicationMakesTheServiceUncertain) {
  test::ScratchDir dir("velto-wc-uncertain");
  LeasedDraft draft(dir.path() / "db");
  ProjectService& service = *draft.root.service;
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, draft.session, 120);
  draft.save(lease.token, 0, {freshFrame()});
  test::FailingSyncBackend backend;
  {
    // Installed for this block only, so that the restart and the last save run with working syncs.
    const test::InstalledBackend installed(backend);
    backend.failEverySync(ENOSPC);
    const StorageError full = test::captureStorageError([&] { draft.save(lease.token, 1, {freshFrame()}); });
    EXPECT_EQ(full.kind(), StorageErrorKind::ResourceExhausted);
    // Only the start of the message is fixed; what follows is left open.
    EXPECT_EQ(std::string(full.what()).rfind("sync draft journal: ", 0), 0u) << full.what();
  }
  EXPECT_PROJECT_ERROR(service.workingCopy(draft.draftId, false), Kind::Unavailable,
                       "catalogue publication status is uncertain; restart the database server");
  EXPECT_PROJECT_ERROR(draft.save(lease.token, 1, {freshFrame()}), Kind::Unavailable,
                       "catalogue publication status is uncertain; restart the database server");
  // The unpublished append is not part of the draft; the next save after a restart cuts it off.
  draft.root.restart(draft.clock.leaseClock());
  EXPECT_EQ(draft.root.service->workingCopy(draft.draftId, true).eventCount, 1u);
  // Names generation 1 again: the failed save published nothing, so its generation is still to be
  // used. The lease is still live by its stored expiry, as the clock has not moved.
  EXPECT_EQ(draft.save(lease.token, 1, {freshFrame()}).eventCount, 2u);
}

// Discarding destroys unsaved work, so it asks for as much as a save does: session, current token,
// unexpired lease and the generation the caller has seen.
TEST(WorkingCopyTest, DiscardNeedsTheLiveLeaseAndTheCurrentGeneration) {
  test::ScratchDir dir("velto-wc-discard");
  LeasedDraft draft(dir.path() / "db");
  ProjectService& service = *draft.root.service;
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, draft.session, 30);
  draft.save(lease.token, 0, {freshFrame()});
  // The token is good but the generation is the one before the save, so the caller does not know
  // what it would throw away.
  EXPECT_PROJECT_ERROR(service.discardWorkingCopy(draft.draftId, draft.session, lease.token, 0),
                       Kind::Conflict, "draft lease, fencing token or generation changed");
  // Now the generation is right and the lease exactly at its end, which again is too late.
  draft.clock.advance(std::chrono::seconds(30));
  EXPECT_PROJECT_ERROR(service.discardWorkingCopy(draft.draftId, draft.session, lease.token, 1),
                       Kind::Conflict, "draft lease, fencing token or generation changed");
  const WorkingCopyLease renewed = service.acquireWorkingCopyLease(draft.draftId, draft.session, 30);
  service.discardWorkingCopy(draft.draftId, draft.session, renewed.token, 1);
  EXPECT_TRUE(service.listWorkingCopies().empty());
  EXPECT_PROJECT_ERROR(service.workingCopy(draft.draftId, false), Kind::NotFound, "working copy not found");
  // Checks the directory itself: listing skips staged names and would not show a leftover
  // `.deleting-` entry.
  EXPECT_TRUE(fs::is_empty(working_copy::workingCopyDirectory(draft.root.root)));
}

// On opening, the service treats the meta record as the list of what belongs to a draft. Files it
// does not name and staged directories are what a crash can leave, and they go; the draft itself
// must come through unchanged.
TEST(WorkingCopyTest, RestartRemovesWhatNoMetaRecordReferences) {
  test::ScratchDir dir("velto-wc-remnants");
  LeasedDraft draft(dir.path() / "db");
  const WorkingCopyLease lease =
      draft.root.service->acquireWorkingCopyLease(draft.draftId, draft.session, 30);
  draft.save(lease.token, 0, {freshFrame()}, {test::putChange(test::byteKey(1), "a")});
  const fs::path path = draftPath(draft.root, draft.draftId);
  const fs::path copies = working_copy::workingCopyDirectory(draft.root.root);
  // Well-formed names of the three kinds of file a save creates: a candidate, a journal and a meta
  // record not yet renamed into place.
  const std::vector<fs::path> remnants{path / ("candidate-" + freshId()), path / ("journal-" + freshId()),
                                       path / (".meta-" + freshId())};
  for (const fs::path& remnant : remnants) {
    test::writeFile(remnant, "left by a crash");
  }
  // Not empty, so removing it has to be recursive.
  fs::create_directories(copies / (".creating-" + freshId()) / "inner");
  fs::create_directories(copies / (".deleting-" + freshId()));
  const auto kept = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  };
  draft.root.restart(draft.clock.leaseClock());
  const working_copy::StoredDraft stored = *working_copy::readDraftMeta(path);
  EXPECT_EQ(kept(), (std::set<std::string>{"meta", stored.files.candidate, stored.files.journal}));
  EXPECT_EQ(working_copy::publishedDraftIds(copies), std::vector<std::string>{draft.draftId});
  // Counts raw entries, because `publishedDraftIds` would leave staged directories out.
  EXPECT_EQ(std::distance(fs::directory_iterator(copies), fs::directory_iterator()), 1);
  EXPECT_EQ(draft.root.service->workingCopy(draft.draftId, true).eventCount, 1u);
}

TEST(WorkingCopyTest, ASaveRefusedForSpaceLeavesOnlyWhatTheMetaRecordNames) {
  // Each room cuts the save elsewhere: in the candidate written anew or over the spare one, in
  // the journal, in the meta record.
  const auto changes = [](std::uint8_t tag, int count) {
    std::vector<ModelChange> list;
    for (int i = 0; i < count; ++i) {
      // Each payload has 1000 bytes of one letter, so a record takes 16 + 4 + 15 + 1000 = 1035
      // bytes in the candidate file. Equal keys with another letter replace the earlier ones.
      list.push_back(
          test::putChange(test::byteKey(static_cast<std::uint8_t>(i)), std::string(1000, char(tag))));
    }
    return list;
  };
  const auto names = [](const fs::path& path) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(path)) {
      found.insert(entry.path().filename().string());
    }
    return found;
  };
  int refused = 0;
  // Has no end condition: each round gives the disk a little more room, and the first save that
  // succeeds ends the loop. The third candidate has 5 + 80 × 1035 = 82805 bytes, some 55 steps of
  // 1499, hence the bound of 40 refusals at the end.
  for (std::int64_t room = 0;; room += 1499) {
    SCOPED_TRACE("room " + std::to_string(room));
    // Everything is built anew in each round, so each one starts from the same two saves and
    // differs only in the room.
    test::ScratchDir dir("velto-wc-full");
    LeasedDraft draft(dir.path() / "db");
    const WorkingCopyLease lease =
        draft.root.service->acquireWorkingCopyLease(draft.draftId, draft.session, 120);
    draft.save(lease.token, 0, {freshFrame()}, changes('a', 60));
    // The second save keeps the first candidate as its spare, which the third writes over.
    const WorkingCopyInfo before = draft.save(lease.token, 1, {freshFrame()}, changes('b', 60));
    const fs::path path = draftPath(draft.root, draft.draftId);
    test::FullDiskBackend disk;
    bool saved = true;
    {
      const test::InstalledBackend installed(disk);
      // Set after the first two saves, so the allowance is spent by the third alone.
      disk.allowBytes(room);
      try {
        draft.save(lease.token, 2, {freshFrame()}, changes('c', 80));
      } catch (const StorageError& error) {
        EXPECT_EQ(error.kind(), StorageErrorKind::ResourceExhausted) << error.what();
        saved = false;
      }
    }
    if (saved) {
      break;
    }
    ++refused;
    const working_copy::StoredDraft stored = *working_copy::readDraftMeta(path);
    // Looked at before the restart, so the refused save itself must have cleaned up and not the
    // tidying on opening. The spare candidate is gone too.
    EXPECT_EQ(names(path), (std::set<std::string>{"meta", stored.files.candidate, stored.files.journal}));
    // The refusal turned the service uncertain; restarted, it has the draft as it was, and saves.
    draft.root.restart(draft.clock.leaseClock());
    EXPECT_EQ(draft.root.service->workingCopy(draft.draftId, true).changes, before.changes);
    // The block has ended and with it the shortage. The save still names generation 2, since the
    // refused one did not count.
    EXPECT_EQ(draft.save(lease.token, 2, {freshFrame()}, changes('c', 80)).generation, 3u);
  }
  EXPECT_GT(refused, 40);
}

// Each save adds exactly one event and one new key, so generation, event count, number of events
// and number of changes must be equal in what a reader sees. A mixture of two generations would
// break one of these equalities.
TEST(WorkingCopyTest, ReadersBesideAWriterSeeOnlyWholeGenerations) {
  test::ScratchDir dir("velto-wc-readers");
  LeasedDraft draft(dir.path() / "db");
  ProjectService& service = *draft.root.service;
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, draft.session, 120);
  // Below 256, so that each generation cast to one byte gives a key of its own.
  constexpr std::uint64_t saves = 60;
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> reads{0};
  std::thread reader([&] {
    std::uint64_t lastGeneration = 0;
    while (!done.load()) {
      // The lease leaves the generation alone; every save adds one event and one key.
      const WorkingCopyInfo seen = service.workingCopy(draft.draftId, true);
      // The same generation may be seen twice, an older one after a newer one may not.
      EXPECT_GE(seen.generation, lastGeneration);
      EXPECT_EQ(seen.eventCount, seen.generation);
      EXPECT_EQ(seen.events.size(), seen.generation);
      EXPECT_EQ(seen.changes.size(), seen.generation);
      lastGeneration = seen.generation;
      ++reads;
    }
  });
  for (std::uint64_t generation = 0; generation < saves; ++generation) {
    // The generation is counted here and not read back, so a save that did not count would make
    // the next one fail.
    draft.save(lease.token, generation, {freshFrame()},
               {test::putChange(test::byteKey(static_cast<std::uint8_t>(generation)), "v")});
  }
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0u);
  EXPECT_EQ(service.workingCopy(draft.draftId, true).generation, saves);
}

// Two sessions take short leases on one draft in turn and save as fast as they can. The test keeps
// its own log of tokens and accepted batches and at the end demands that the journal equals it:
// nothing lost, nothing added, nothing out of order.
TEST(WorkingCopyTest, CompetingSessionsJournalOnlyBatchesSentUnderTheCurrentToken) {
  test::ScratchDir dir("velto-wc-compete");
  test::ManualClock clock;
  DraftRoot root(dir.path() / "db", clock.leaseClock());
  const std::string draftId = root.createDraft(freshId()).draftId;
  ProjectService& service = *root.service;
  std::mutex logMutex;  // held across each acquisition, so the log has the service's order
  // Tokens that a later acquisition has replaced. No save that starts after its token is in here
  // may be accepted.
  std::set<std::string> superseded;
  std::string latestToken;
  // Ordered by generation, so walking it gives the batches in the order in which the journal must
  // hold them.
  std::map<std::uint64_t, std::pair<std::string, std::vector<WorkingCopyEvent>>> accepted;  // by generation
  std::atomic<int> refused{0};
  // Whether both sessions have journaled and one was refused: a loaded machine may run the two
  // writers in an order that keeps one of them out for all the planned rounds, so they go on
  // (up to a bound) until the competition has happened.
  const auto competed = [&] {
    const std::lock_guard lock(logMutex);
    std::set<std::string> sessions;
    for (const auto& [made, batch] : accepted) {
      sessions.insert(batch.first);
    }
    return sessions.size() == 2 && refused.load() > 0;
  };
  const auto writer = [&](int rounds) {
    const std::string session = freshId();
    std::string previousToken;
    // At least `rounds` turns, and at most ten times as many while the competition has not yet
    // happened.
    for (int round = 0; round < 10 * rounds && (round < rounds || !competed()); ++round) {
      // Every lease lasts one second; the clock moves on so that the other session gets its turn.
      clock.advance(std::chrono::milliseconds(600));
      WorkingCopyLease lease;
      try {
        // Without the lock another acquisition could come between this one and its entry in the
        // log, and the wrong token would be taken for the latest.
        const std::lock_guard lock(logMutex);
        lease = service.acquireWorkingCopyLease(draftId, session, 1);
        if (!latestToken.empty()) {
          superseded.insert(latestToken);
        }
        latestToken = lease.token;
      } catch (const ProjectError& error) {
        EXPECT_EQ(std::string(error.what()), "draft held by another writer session");
        ++refused;
        continue;
      }
      // The other session may have saved since this one last held the lease, so the expected
      // generation comes from the new lease.
      std::uint64_t generation = lease.generation;
      // The same session's previous token is dead from the moment the new one was issued.
      if (!previousToken.empty()) {
        // Given the correct generation, so the replaced token is the reason left for a refusal.
        EXPECT_THROW(service.saveWorkingCopyTransactions(draftId, session, previousToken, generation, {},
                                                         {freshFrame()}, std::nullopt),
                     ProjectError);
      }
      previousToken = lease.token;
      for (int save = 0; save < 3; ++save) {
        bool replaced = false;
        {
          // Read before the save. Read afterwards, the set could already contain a token that was
          // still current when the save was accepted, and the check would fail wrongly. If the
          // token is replaced between this check and the save, either outcome is allowed.
          const std::lock_guard lock(logMutex);
          replaced = superseded.contains(lease.token);
        }
        try {
          const WorkingCopyInfo saved = service.saveWorkingCopyTransactions(
              draftId, session, lease.token, generation, {}, {freshFrame(), freshFrame()}, std::nullopt);
          EXPECT_FALSE(replaced) << "a save under a replaced token was accepted";
          const std::lock_guard lock(logMutex);
          // `emplace` reports false for a generation already in the map, which would mean that two
          // saves had been given the same one.
          EXPECT_TRUE(accepted.emplace(saved.generation, std::pair(session, saved.events)).second);
          generation = saved.generation;
        } catch (const ProjectError& error) {
          // The lease ran out or was replaced. Further saves under this token would fail as well,
          // so the writer goes back for a new lease.
          EXPECT_EQ(error.kind(), Kind::Conflict) << error.what();
          ++refused;
          break;
        }
      }
    }
  };
  std::thread first(writer, 40);
  std::thread second(writer, 40);
  first.join();
  second.join();
  std::vector<WorkingCopyEvent> expected;
  std::set<std::string> writers;
  std::uint64_t generation = 0;
  for (const auto& [made, batch] : accepted) {
    // Starting from 1 with no gap: each generation belongs to one logged batch, and no refused
    // save has used one up.
    EXPECT_EQ(made, ++generation) << "generations must follow each other";
    writers.insert(batch.first);
    expected.insert(expected.end(), batch.second.begin(), batch.second.end());
  }
  const WorkingCopyInfo final = service.workingCopy(draftId, true);
  EXPECT_EQ(final.generation, accepted.size());
  // Compares ids and whole frames in order, so a batch written by a session that had lost its
  // lease would show here.
  EXPECT_EQ(final.events, expected);
  EXPECT_EQ(writers.size(), 2u) << "both sessions should have held the lease at some time";
  EXPECT_GT(refused.load(), 0);
}

}  // namespace
}  // namespace velto::zofta
