// The decoded draft state kept in memory, against the full read and proof. Two databases take the
// same seeded steps (saves, undos, redos, jumps, discards, commits, lease renewals, restarts and
// kills of the process in the middle of a save): one serves its requests from the kept state, the
// other forgets it before every request and proves every file. After each step their replies,
// candidate and journal bytes and drafts agree, and the kept state equals a fresh full read of its
// own files. Files changed behind the database's back are proved again on the next request.

#include "store_test_support.h"
#include "working_copy_files.h"
#include "working_copy_support.h"

#include <velto/store/local_commit.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>
#include <thread>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using test::DraftRoot;
using test::freshId;

const CommitMetadata cacheTestAuthor{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer",
                                     "kept state"};
const std::string cacheTestSession = "0190f5a7-3b2c-7d4e-8f01-00000000ca5e";

enum class CacheStepKind { Save, SaveChanges, Undo, Redo, Jump, Discard, Commit, Lease, Restart, Kill };

// One step with all its random inputs drawn once, so both databases take exactly the same step.
struct CacheStep {
  CacheStepKind kind = CacheStepKind::Save;
  std::vector<Bytes> frames;
  std::vector<ModelChange> changes;
  std::string operationId = freshId();
  std::string newDraftId = freshId();
  std::size_t target = 0;
  std::uint32_t killDelayUs = 0;
};

std::vector<ModelChange> randomCacheChanges(std::mt19937& random, int most) {
  std::vector<ModelChange> changes;
  std::set<int> keys;
  std::vector<int> put;
  const int count = static_cast<int>(random() % static_cast<unsigned>(most + 1));
  for (int i = 0; i < count; ++i) {
    const int key = 1 + static_cast<int>(random() % 40);
    if (!keys.insert(key).second) {
      continue;
    }
    if (random() % 5 == 0) {
      changes.push_back(test::removeChange(test::byteKey(static_cast<std::uint8_t>(key))));
      continue;
    }
    const auto value = random() % 1000;
    const auto padding = random() % 200;
    ModelChange change = test::putChange(test::byteKey(static_cast<std::uint8_t>(key)),
                                         "v" + std::to_string(value) + std::string(padding, 'p'));
    // References in no order and repeated, as a stored image never holds them, to records the
    // batch puts before this one (a save refuses a reference to a record the draft does not hold).
    for (unsigned r = random() % 4; r > 0 && !put.empty(); --r) {
      const int other = put[random() % put.size()];
      change.record->references.push_back(test::byteKey(static_cast<std::uint8_t>(other)));
      change.record->references.push_back(test::byteKey(static_cast<std::uint8_t>(other)));
    }
    put.push_back(key);
    changes.push_back(std::move(change));
  }
  std::sort(changes.begin(), changes.end(),
            [](const ModelChange& a, const ModelChange& b) { return a.key < b.key; });
  return changes;
}

CacheStep randomCacheStep(std::mt19937& random) {
  CacheStep step;
  const unsigned roll = random() % 100;
  step.kind = roll < 34   ? CacheStepKind::Save
              : roll < 40 ? CacheStepKind::SaveChanges
              : roll < 56 ? CacheStepKind::Undo
              : roll < 66 ? CacheStepKind::Redo
              : roll < 72 ? CacheStepKind::Jump
              : roll < 76 ? CacheStepKind::Discard
              : roll < 86 ? CacheStepKind::Commit
              : roll < 91 ? CacheStepKind::Lease
              : roll < 95 ? CacheStepKind::Restart
                          : CacheStepKind::Kill;
  for (unsigned i = 1 + random() % 3; i > 0; --i) {
    step.frames.push_back(test::freshFrame("edit " + std::to_string(random())));
  }
  step.changes = randomCacheChanges(
      random, step.kind == CacheStepKind::Undo || step.kind == CacheStepKind::Redo ? 5 : 3);
  step.target = random();
  step.killDelayUs = random() % 4000;
  return step;
}

// What a step answered, with what differs between two databases by design (fencing tokens,
// revision ids) put in terms both share.
struct CacheStepReply {
  std::string error;
  WorkingCopyInfo info;
  // A save answered from the record of its accepted request (its first reply was lost).
  bool repeated = false;

  friend bool operator==(const CacheStepReply&, const CacheStepReply&) = default;
};

std::ostream& operator<<(std::ostream& out, const CacheStepReply& reply) {
  const WorkingCopyInfo& info = reply.info;
  out << "error '" << reply.error << "' draft " << info.draftId << " generation " << info.generation
      << " dirty " << info.dirty << " events " << info.eventCount << " last save "
      << info.lastSaveFingerprint.value_or("-") << " at " << info.draftActionPosition.value_or(UINT64_MAX)
      << " history " << info.historyRevisionId.value_or("-") << " "
      << info.historyActionPosition.value_or(UINT64_MAX) << " " << info.historyOperationId.value_or("-")
      << " source " << info.historySourceGeneration.value_or(UINT64_MAX) << " fork "
      << info.forkRevisionId.value_or("-") << " " << info.forkActionPosition.value_or(UINT64_MAX) << " base "
      << info.sessionId << " lease " << info.leaseSessionId.value_or("-") << " reply events";
  for (const WorkingCopyEvent& event : info.events) {
    out << ' ' << event.eventId << '/' << event.frame.size();
  }
  out << " changes";
  for (const ModelChange& change : info.changes) {
    out << ' ' << int(change.key[0])
        << (change.record ? "=" + std::to_string(change.record->payload.size()) : "-")
        << (change.record ? "r" + std::to_string(change.record->references.size()) : "");
  }
  return out;
}

// One of the two databases.
struct CacheTwin {
  CacheTwin(const fs::path& path, bool keepState, test::ManualClock& clock, const std::string& firstDraft)
      : keep(keepState), clock(clock), drafts(path, clock.leaseClock()) {
    draftId = drafts.createDraft(cacheTestSession, firstDraft).draftId;
    token = drafts.service->acquireWorkingCopyLease(draftId, cacheTestSession, 120).token;
  }

  fs::path draftDirectory() const { return working_copy::workingCopyDirectory(drafts.root) / draftId; }
  std::optional<RevisionId> head() const {
    return revisions.empty() ? std::nullopt : std::optional<RevisionId>(revisions.back());
  }
  std::string revisionName(const std::optional<std::string>& text) const {
    for (std::size_t i = 0; i < revisions.size(); ++i) {
      if (text == revisions[i].toString()) {
        return "r" + std::to_string(i);
      }
    }
    return text ? "unknown " + *text : "-";
  }
  WorkingCopyInfo comparable(WorkingCopyInfo info) const {
    info.projectId.clear();
    info.branchId.clear();
    info.fencingToken.reset();
    info.leaseExpiresAtMs = 0;
    info.historyRevisionId = revisionName(info.historyRevisionId);
    info.forkRevisionId = revisionName(info.forkRevisionId);
    info.historyArchiveOperationId.reset();
    info.forkOperationId.reset();
    const std::optional<std::string> base =
        info.baseRevision ? std::optional<std::string>(info.baseRevision->toString()) : std::nullopt;
    info.baseRevision.reset();
    info.sessionId = revisionName(base);
    return info;
  }
  void beforeRequest() {
    if (!keep) {
      working_copy::forgetCachedDrafts(drafts.root);
    }
  }
  WorkingCopyInfo current() {
    beforeRequest();
    return drafts.service->workingCopy(draftId, false);
  }

  // Takes `step`; the reply in shared terms.
  CacheStepReply take(const CacheStep& step) {
    CacheStepReply reply;
    try {
      reply.info = comparable(run(step));
    } catch (const std::exception& error) {
      reply.error = error.what();
    }
    return reply;
  }

  WorkingCopyInfo run(const CacheStep& step) {
    ProjectService& service = *drafts.service;
    const WorkingCopyInfo now = current();
    beforeRequest();
    switch (step.kind) {
      case CacheStepKind::Save:
      case CacheStepKind::Kill:
        return service.saveWorkingCopyTransactions(draftId, cacheTestSession, token, now.generation,
                                                   step.changes, step.frames, std::nullopt);
      case CacheStepKind::SaveChanges:
        return service.saveWorkingCopyChanges(draftId, cacheTestSession, token, now.generation, step.changes);
      case CacheStepKind::Undo:
      case CacheStepKind::Redo: {
        const std::uint64_t at = now.draftActionPosition.value_or(now.eventCount);
        const std::uint64_t position = step.kind == CacheStepKind::Undo ? at - 1 : at + 1;
        return service.publishVerifiedDraftActionNavigation(step.operationId, draftId, cacheTestSession,
                                                            token, now.generation, head(), position,
                                                            step.changes);
      }
      case CacheStepKind::Jump: {
        if (revisions.empty()) {
          throw std::runtime_error("no revision to jump to");
        }
        return service.navigateHistoryCheckpoint(step.operationId, draftId, cacheTestSession, token,
                                                 now.generation, *head(),
                                                 revisions[step.target % revisions.size()]);
      }
      case CacheStepKind::Discard: {
        service.discardWorkingCopy(draftId, cacheTestSession, token, now.generation);
        draftId = service
                      .createWorkingCopyForBranch(drafts.projectId, drafts.branchId, head(), cacheTestSession,
                                                  step.newDraftId)
                      .draftId;
        beforeRequest();
        token = service.acquireWorkingCopyLease(draftId, cacheTestSession, 120).token;
        return current();
      }
      case CacheStepKind::Commit: {
        const LocalCommitInfo committed = service.commitWorkingCopy(
            step.operationId, draftId, cacheTestSession, token, now.generation, head(), cacheTestAuthor);
        if (committed.state != LocalCommitState::Succeeded) {
          throw std::runtime_error("commit " + std::to_string(static_cast<int>(committed.state)));
        }
        revisions.push_back(*RevisionId::parse(committed.revision));
        return current();
      }
      case CacheStepKind::Lease:
        token = service.acquireWorkingCopyLease(draftId, cacheTestSession, 120).token;
        return current();
      case CacheStepKind::Restart:
        drafts.restart(clock.leaseClock());
        return current();
    }
    throw std::logic_error("unknown step");
  }

  // The save of `step` in a second process killed after `killDelayUs`; then the database opens
  // again and, when the save was not published, the save is sent again.
  CacheStepReply takeKilled(const CacheStep& step) {
    const std::uint64_t before = current().generation;
    drafts.service.reset();
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        ProjectService service(drafts.root, 4, clock.leaseClock());
        service.saveWorkingCopyTransactions(draftId, cacheTestSession, token, before, step.changes,
                                            step.frames, std::nullopt);
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(step.killDelayUs));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A save refused in the draft's state ends the process early; the retry below gets the same refusal.
    drafts.restart(clock.leaseClock());
    if (current().generation == before) {
      return take(step);
    }
    // The killed process's save was published: its reply is the one a repeated request gets.
    CacheStepReply reply = repeatSave(step, before);
    reply.repeated = true;
    return reply;
  }

  // The save of `step` sent again on `generation`, the one it was accepted on.
  CacheStepReply repeatSave(const CacheStep& step, std::uint64_t generation) {
    CacheStepReply reply;
    try {
      beforeRequest();
      reply.info = comparable(drafts.service->saveWorkingCopyTransactions(
          draftId, cacheTestSession, token, generation, step.changes, step.frames, std::nullopt));
    } catch (const std::exception& error) {
      reply.error = error.what();
    }
    return reply;
  }

  bool keep;
  test::ManualClock& clock;
  DraftRoot drafts;
  std::string draftId;
  std::string token;
  std::vector<RevisionId> revisions;
};

Bytes referencedDraftBytes(const fs::path& directory, const std::string& name, std::uint64_t length) {
  return name == "-" ? Bytes() : working_copy::readPrefix(directory / name, length).value_or(Bytes{0});
}

// Checks one database's kept state against a full read of its files; returns that read.
working_copy::StoredDraft checkKeptAgainstDisk(CacheTwin& twin, std::mt19937& random) {
  const fs::path directory = twin.draftDirectory();
  std::optional<working_copy::StoredDraft> fresh;
  std::vector<std::string> freshIds;
  fresh = working_copy::readDraftFromDisk(directory, working_copy::DraftLoad::Events, &freshIds);
  EXPECT_TRUE(fresh.has_value());
  if (!fresh) {
    return {};
  }
  // The kept path at one of its load levels, so that later steps start from each kind of kept state.
  const unsigned level = random() % 3;
  std::vector<std::string> keptIds;
  const working_copy::StoredDraft kept =
      working_copy::loadDraft(twin.drafts.root, twin.draftId,
                              level == 2 ? working_copy::DraftLoad::Events : working_copy::DraftLoad::Changes,
                              level == 0 ? nullptr : &keptIds);
  EXPECT_EQ(kept.files, fresh->files);
  WorkingCopyInfo expected = fresh->info;
  if (level != 2) {
    expected.events.clear();
  }
  EXPECT_EQ(kept.info, expected);
  if (level != 0) {
    EXPECT_EQ(keptIds, freshIds);
  }
  return *fresh;
}

void runCacheEquivalence(std::uint32_t seed, int steps) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  test::ScratchDir dir("velto-draft-cache");
  test::ManualClock clock;
  const std::string firstDraft = freshId();
  CacheTwin kept(dir.path() / "kept", true, clock, firstDraft);
  CacheTwin proved(dir.path() / "proved", false, clock, firstDraft);
  std::mt19937 random(seed);
  int accepted = 0;
  for (int i = 0; i < steps; ++i) {
    const CacheStep step = randomCacheStep(random);
    SCOPED_TRACE("step " + std::to_string(i) + " kind " + std::to_string(static_cast<int>(step.kind)));
    const CacheStepReply keptReply =
        step.kind == CacheStepKind::Kill ? kept.takeKilled(step) : kept.take(step);
    const std::uint64_t provedBefore = proved.current().generation;
    CacheStepReply provedReply = proved.take(step);
    if (keptReply.repeated) {
      // Answered from the record, a reply holds the references of its records as stored.
      provedReply = proved.repeatSave(step, provedBefore);
      provedReply.repeated = true;
    }
    ASSERT_EQ(keptReply, provedReply);
    accepted += keptReply.error.empty() ? 1 : 0;
    const working_copy::StoredDraft keptDisk = checkKeptAgainstDisk(kept, random);
    const working_copy::StoredDraft provedDisk = checkKeptAgainstDisk(proved, random);
    ASSERT_EQ((CacheStepReply{"", kept.comparable(keptDisk.info)}),
              (CacheStepReply{"", proved.comparable(provedDisk.info)}));
    EXPECT_EQ(
        referencedDraftBytes(kept.draftDirectory(), keptDisk.files.candidate, keptDisk.files.candidateBytes),
        referencedDraftBytes(proved.draftDirectory(), provedDisk.files.candidate,
                             provedDisk.files.candidateBytes));
    EXPECT_EQ(
        referencedDraftBytes(kept.draftDirectory(), keptDisk.files.journal, keptDisk.files.journalBytes),
        referencedDraftBytes(proved.draftDirectory(), provedDisk.files.journal,
                             provedDisk.files.journalBytes));
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  // Most steps must do something, or the sequence proved little.
  EXPECT_GT(accepted, steps / 2);
}

TEST(DraftStateCacheTest, KeptStateAnswersAndWritesWhatTheFullProofDoes) {
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    runCacheEquivalence(seed, 260);
    if (HasFailure()) {
      return;
    }
  }
}

void flipDraftFileByte(const fs::path& path, std::uint64_t offset) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(static_cast<std::streamoff>(offset));
  const char byte = static_cast<char>(file.get());
  file.seekp(static_cast<std::streamoff>(offset));
  file.put(static_cast<char>(byte ^ 0x01));
}

TEST(DraftStateCacheTest, FilesChangedBehindTheDatabaseAreProvedAgain) {
  struct Case {
    const char* file;
    bool save;
    const char* message;
  };
  const Case cases[] = {
      {"candidate", false, "draft candidate file digest mismatch"},
      {"candidate", true, "draft candidate file digest mismatch"},
      {"journal", false, "edit event digest mismatch"},
  };
  for (const Case& tampered : cases) {
    SCOPED_TRACE(std::string(tampered.file) + (tampered.save ? " before a save" : " before a read"));
    test::ScratchDir dir("velto-draft-cache-tamper");
    DraftRoot root(dir.path() / "db");
    const std::string session = freshId();
    const std::string draftId = root.createDraft(session).draftId;
    const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draftId, session, 120);
    const WorkingCopyInfo saved = root.service->saveWorkingCopyTransactions(
        draftId, session, lease.token, lease.generation,
        {test::putChange(test::byteKey(1), "first"), test::putChange(test::byteKey(2), "second")},
        {test::freshFrame("one"), test::freshFrame("two")}, std::nullopt);
    // The state is kept once read whole.
    EXPECT_EQ(root.service->workingCopy(draftId, true).events.size(), 2u);
    const fs::path directory = working_copy::workingCopyDirectory(root.root) / draftId;
    const working_copy::StoredDraft stored = *working_copy::readDraftMeta(directory);
    const std::string& name =
        std::string(tampered.file) == "candidate" ? stored.files.candidate : stored.files.journal;
    // The last byte of a payload: the length and the file name stay.
    const std::uint64_t length =
        std::string(tampered.file) == "candidate" ? stored.files.candidateBytes : stored.files.journalBytes;
    flipDraftFileByte(directory / name, std::string(tampered.file) == "candidate" ? length - 1 : length - 33);

    try {
      if (tampered.save) {
        root.service->saveWorkingCopyTransactions(draftId, session, lease.token, saved.generation,
                                                  {test::putChange(test::byteKey(3), "third")},
                                                  {test::freshFrame("three")}, std::nullopt);
      } else {
        root.service->workingCopy(draftId, true);
      }
      ADD_FAILURE() << "the changed file was not proved again";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), tampered.message);
    }
    // Nothing was published from the kept state.
    EXPECT_EQ(working_copy::readDraftMeta(directory)->info.generation, saved.generation);
  }
}

TEST(DraftStateCacheTest, AnotherWritersStateIsReadFromDisk) {
  test::ScratchDir dir("velto-draft-cache-writer");
  DraftRoot root(dir.path() / "db");
  const std::string session = freshId();
  const std::string draftId = root.createDraft(session).draftId;
  const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draftId, session, 120);
  root.service->saveWorkingCopyChanges(draftId, session, lease.token, lease.generation,
                                       {test::putChange(test::byteKey(1), "ours")});
  ASSERT_EQ(root.service->workingCopy(draftId, false).changes.size(), 1u);
  // Another process rewrites the candidate under the same name, same length, and publishes a meta
  // record that names it.
  const fs::path directory = working_copy::workingCopyDirectory(root.root) / draftId;
  working_copy::StoredDraft stored = *working_copy::readDraftMeta(directory);
  const std::vector<ModelChange> theirs{test::putChange(test::byteKey(1), "them")};
  const Bytes bytes = working_copy::encodeCandidate(theirs);
  ASSERT_EQ(bytes.size(), stored.files.candidateBytes);
  std::ofstream(directory / stored.files.candidate, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  stored.files.candidateDigest = toHex(crypto::sha256(bytes.data(), bytes.size()));
  std::ofstream(directory / "meta", std::ios::trunc) << working_copy::metaBody(stored.info, stored.files);

  EXPECT_EQ(root.service->workingCopy(draftId, false).changes, theirs);
}

// One save of a large-candidate test and what it shows.
struct CandidateCase {
  const char* what;
  std::vector<ModelChange> changes;
};

// 600 records of 1,000 bytes, a candidate of several digest marks.
std::vector<ModelChange> largeCandidateRecords() {
  std::vector<ModelChange> records;
  for (int i = 0; i < 600; ++i) {
    records.push_back(test::putChange(
        test::byteKey(static_cast<std::uint8_t>(1 + i / 200), static_cast<std::uint8_t>(i % 200)),
        std::string(1000, static_cast<char>('a' + i % 26))));
  }
  return records;
}

// A draft of the large records takes each case's save in turn; after each its file and digest must
// be what encoding and hashing it whole give, and the kept state what a full read gives. The
// draft's records at the end, read from disk.
std::vector<ModelChange> savedAsEncodedWhole(const char* scratch, const std::vector<CandidateCase>& cases) {
  test::ScratchDir dir(scratch);
  DraftRoot root(dir.path() / "db");
  const std::string session = freshId();
  const std::string draftId = root.createDraft(session).draftId;
  const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draftId, session, 120);
  std::uint64_t generation =
      root.service
          ->saveWorkingCopyChanges(draftId, session, lease.token, lease.generation, largeCandidateRecords())
          .generation;
  const fs::path directory = working_copy::workingCopyDirectory(root.root) / draftId;
  for (const CandidateCase& step : cases) {
    SCOPED_TRACE(step.what);
    generation = root.service
                     ->saveWorkingCopyTransactions(draftId, session, lease.token, generation, step.changes,
                                                   {test::freshFrame()}, std::nullopt)
                     .generation;
    // The full read proves the digest of the file against its meta record.
    const std::optional<working_copy::StoredDraft> fresh =
        working_copy::readDraftFromDisk(directory, working_copy::DraftLoad::Changes);
    EXPECT_TRUE(fresh.has_value());
    if (!fresh) {
      return {};
    }
    const Bytes onDisk =
        working_copy::readPrefix(directory / fresh->files.candidate, fresh->files.candidateBytes)
            .value_or(Bytes{});
    EXPECT_EQ(onDisk, working_copy::encodeCandidate(fresh->info.changes));
    EXPECT_EQ(toHex(crypto::sha256(onDisk.data(), onDisk.size())), fresh->files.candidateDigest);
    EXPECT_EQ(root.service->workingCopy(draftId, false).changes, fresh->info.changes);
  }
  const std::optional<working_copy::StoredDraft> last =
      working_copy::readDraftFromDisk(directory, working_copy::DraftLoad::Changes);
  return last ? last->info.changes : std::vector<ModelChange>{};
}

// A save re-encodes only the records it changes, copying the rest of the kept candidate's bytes,
// and hashes on from the last digest mark before its first change: on a candidate of several
// marks, changes at its start, past its marks, at its end and new entries anywhere must leave
// the file and digest that encoding and hashing it whole give.
TEST(DraftStateCacheTest, LargeCandidatesPatchedWhereTheyChangeMatchTheWholeEncoding) {
  savedAsEncodedWhole(
      "velto-draft-cache-patch",
      {
          {"the first record", {test::putChange(test::byteKey(1, 0), "first")}},
          {"a record past several marks, grown",
           {test::putChange(test::byteKey(3, 100), std::string(3000, 'z'))}},
          {"the last record", {test::putChange(test::byteKey(3, 199), "last")}},
          {"a new record between two and a removal before it",
           {test::removeChange(test::byteKey(1, 50)), test::putChange(test::byteKey(2, 250), "between")}},
          {"a new first record", {test::putChange(test::byteKey(0, 1), "before")}},
          {"a new last record and a change of the first",
           {test::putChange(test::byteKey(0, 1), "again"), test::putChange(test::byteKey(9, 0), "after")}},
      });
}

// A candidate that comes back (an undo after a save) is the spare's bytes again: its digest is the
// spare's, or hashed on from the spare's marks where it shares more with the spare than with the
// candidate it replaces.
TEST(DraftStateCacheTest, CandidatesThatComeBackMatchTheWholeEncoding) {
  const std::vector<ModelChange> records = largeCandidateRecords();
  const ModelChange& early = records[5];
  const ModelChange& late = records[590];
  const std::vector<ModelChange> last = savedAsEncodedWhole(
      "velto-draft-cache-back",
      {
          {"an early change", {test::putChange(early.key, "early")}},
          {"the early change undone: the spare's bytes whole", {early}},
          {"the early change again: the spare's bytes whole", {test::putChange(early.key, "early")}},
          {"the early change undone with a late one: the spare's prefix is the longer",
           {early, test::putChange(late.key, "late")}},
          {"a record removed where the spare held it", {test::removeChange(late.key)}},
          {"back to the first records", {late}},
      });
  EXPECT_EQ(last, records);
}

// A save writes its candidate over the draft's last unreferenced one, only where the two differ
// while that file is still what this process wrote; one changed behind its back is written whole.
TEST(DraftStateCacheTest, ASpareCandidateChangedBehindTheDatabaseIsWrittenWhole) {
  test::ScratchDir dir("velto-draft-cache-spare");
  DraftRoot root(dir.path() / "db");
  const std::string session = freshId();
  const std::string draftId = root.createDraft(session).draftId;
  const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draftId, session, 120);
  std::uint64_t generation = lease.generation;
  const auto save = [&](std::uint8_t key, const std::string& payload) {
    generation = root.service
                     ->saveWorkingCopyTransactions(draftId, session, lease.token, generation,
                                                   {test::putChange(test::byteKey(key), payload)},
                                                   {test::freshFrame()}, std::nullopt)
                     .generation;
  };
  save(1, std::string(3000, 'a'));
  save(2, "second");
  save(3, "third");
  const fs::path directory = working_copy::workingCopyDirectory(root.root) / draftId;
  const std::string current = working_copy::readDraftMeta(directory)->files.candidate;
  std::vector<fs::path> spares;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("candidate-") && name != current) {
      spares.push_back(entry.path());
    }
  }
  ASSERT_EQ(spares.size(), 1u) << "the last candidate but one is kept to be written over";
  // Inside the first record, which the next save leaves as it is; its time set apart from the save's.
  flipDraftFileByte(spares.front(), 1000);
  fs::last_write_time(spares.front(), fs::last_write_time(spares.front()) - std::chrono::hours(1));

  save(4, "fourth");
  const std::optional<working_copy::StoredDraft> fresh =
      working_copy::readDraftFromDisk(directory, working_copy::DraftLoad::Changes);
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(working_copy::readPrefix(directory / fresh->files.candidate, fresh->files.candidateBytes)
                .value_or(Bytes{}),
            working_copy::encodeCandidate(fresh->info.changes));
  EXPECT_EQ(fresh->info.changes.size(), 4u);
}

// Every save takes the draft's state out of the cache and puts the new one in; what the cache counts
// must stay what it holds, or after enough saves it counts itself full and keeps nothing.
TEST(DraftStateCacheTest, SavesKeepTheCountedBytesToWhatIsHeld) {
  test::ScratchDir dir("velto-draft-cache-count");
  DraftRoot root(dir.path() / "db");
  const std::string session = freshId();
  const std::string draftId = root.createDraft(session).draftId;
  const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draftId, session, 120);
  const std::size_t others = working_copy::cachedDraftUse().bytes;
  const std::string payload(4096, 'p');
  std::uint64_t generation = lease.generation;
  std::size_t first = 0;
  for (int save = 0; save < 40; ++save) {
    generation = root.service
                     ->saveWorkingCopyChanges(draftId, session, lease.token, generation,
                                              {test::putChange(test::byteKey(1), payload)})
                     .generation;
    const std::size_t held = working_copy::cachedDraftUse().bytes - others;
    if (save == 0) {
      first = held;
      ASSERT_GT(first, payload.size());
    }
    EXPECT_EQ(held, first) << "after save " << save;
  }
}

TEST(DraftStateCacheTest, KeptStateIsBoundedLeastRecentlyUsedOut) {
  test::ScratchDir dir("velto-draft-cache-bound");
  DraftRoot root(dir.path() / "db");
  const std::string session = freshId();
  std::vector<std::string> drafts;
  for (std::size_t i = 0; i < working_copy::maxCachedDrafts + 8; ++i) {
    const std::string draftId = root.createDraft(session).draftId;
    const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draftId, session, 120);
    root.service->saveWorkingCopyChanges(draftId, session, lease.token, lease.generation,
                                         {test::putChange(test::byteKey(1), "draft " + std::to_string(i))});
    drafts.push_back(draftId);
  }
  const working_copy::CachedDraftUse use = working_copy::cachedDraftUse();
  EXPECT_LE(use.drafts, working_copy::maxCachedDrafts);
  EXPECT_LE(use.bytes, working_copy::maxCachedDraftBytes);
  // The first drafts went out and come back from disk, whole.
  EXPECT_EQ(root.service->workingCopy(drafts.front(), false).changes,
            std::vector<ModelChange>{test::putChange(test::byteKey(1), "draft 0")});
}

}  // namespace
}  // namespace velto::zofta
