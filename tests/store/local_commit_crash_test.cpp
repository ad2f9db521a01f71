// Exactly once under crashes. A commit is stopped at every mutating file call of its path (index
// entry, pending record, pack and binding, branch record, outcome, draft rebase), with the disk
// keeping everything or dropping and tearing what was not flushed; a fresh service then receives
// the identical request (after a status query in every other round). And a child committing
// draft after draft is killed with SIGKILL at random moments. Each time the branch holds exactly
// one revision per operation, with the draft's changes, and the draft is rebased once.

#include "local_commit_records.h"
#include "local_commit_support.h"
#include "power_loss_backend.h"
#include "working_copy_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using test::CommitRequest;

struct Prepared {
  std::string projectId;
  RevisionId first;
  CommitRequest request;
  std::vector<ModelChange> changes;
};

// A private root whose "main" has one revision and a leased draft on it with saved changes.
Prepared prepareRoot(const fs::path& root, test::ManualClock& clock) {
  test::DraftRoot setup(root, clock.leaseClock());
  Prepared prepared{setup.projectId, RevisionId{}, {}, test::numberedChanges(0, 6)};
  prepared.first = setup.service->commitModel(setup.projectId, "main", test::numberedChanges(40, 2),
                                              test::commitAuthor("base"), std::nullopt);
  // The base commit numbered its records from 40, so this removes a record that exists, and the
  // draft holds a removal beside its other changes.
  prepared.changes.push_back(test::removeChange(test::byteKey(0x10, 40)));
  prepared.request =
      test::savedDraft(*setup.service, setup.projectId, setup.branchId, prepared.first, prepared.changes, 3);
  return prepared;
}

// Sends the request once under `backend`; returns how many mutating calls opening the service took.
std::uint64_t attempt(const fs::path& root, const Prepared& prepared, test::ManualClock& clock,
                      test::PowerLossBackend& backend) {
  // Stays installed until the service in the try block has been destroyed, so file calls made
  // while closing are counted and cut as well.
  const test::InstalledBackend installed(backend);
  std::uint64_t opening = 0;
  try {
    ProjectService service(root, 4, clock.leaseClock());
    opening = backend.mutatingCalls();
    prepared.request.send(service);
  } catch (const std::exception& error) {
    // An exception is expected once the power is off and is swallowed; with the power on it is a
    // real failure.
    EXPECT_TRUE(backend.powerIsOff()) << "failed while the power was on: " << error.what();
  }
  return opening;
}

// Runs after the power-loss backend is uninstalled, as a restarted process would. A failed ASSERT
// leaves this function only, so the round loop looks at HasFailure afterwards.
void verifySettled(const fs::path& root, const Prepared& prepared, test::ManualClock& clock,
                   bool statusFirst) {
  ProjectService service(root, 4, clock.leaseClock());
  if (statusFirst) {
    try {
      const LocalCommitInfo status = service.localCommitStatus(prepared.request.operationId);
      EXPECT_NE(status.state, LocalCommitState::Rejected) << status.rejection;
    } catch (const ProjectError& error) {
      // NotFound is a valid answer: the stop may have come before a record of the operation was on
      // disk.
      EXPECT_EQ(error.kind(), ProjectErrorKind::NotFound) << error.what();
    }
  }
  // The operation id is the same as in the first attempt, so this either finishes the commit or
  // returns the one already made.
  const LocalCommitInfo info = prepared.request.send(service);
  ASSERT_EQ(info.state, LocalCommitState::Succeeded) << info.rejection;
  const RevisionId revision = *RevisionId::parse(info.revision);
  const std::vector<RevisionGraphRevision> history =
      service.history(prepared.projectId, "main", 10, std::nullopt);
  // The base revision plus one. The limit of 10 leaves room for a duplicate to show.
  ASSERT_EQ(history.size(), 2u) << "exactly one revision more";
  EXPECT_EQ(history[0].id, revision);
  const std::vector<RevisionParent> parents = service.revision(prepared.projectId, revision).parents;
  ASSERT_EQ(parents.size(), 1u);
  EXPECT_EQ(parents[0].id, prepared.first);
  for (const ModelChange& change : prepared.changes) {
    EXPECT_EQ(service.getModelAtRevision(prepared.projectId, revision, change.key), change.record);
  }
  const WorkingCopyInfo draft = service.workingCopy(prepared.request.draftId, true);
  EXPECT_EQ(draft.baseRevision, revision);
  // A repeat that rebased the draft again would give expectedGeneration + 2.
  EXPECT_EQ(draft.generation, prepared.request.expectedGeneration + 1) << "rebased exactly once";
  EXPECT_FALSE(draft.dirty);
  EXPECT_EQ(draft.eventCount, 0u);
  EXPECT_EQ(service.localCommitStatus(prepared.request.operationId), info);
  const PersistedLocalCommit record =
      local_commit::readLocalCommit(working_copy::localCommitDirectory(root) / prepared.request.operationId);
  EXPECT_EQ(record.state, LocalCommitState::Succeeded);
  EXPECT_EQ(record.actions.size(), 3u);
}

TEST(LocalCommitCrashTest, StopAtEveryCallOfTheCommitPathThenRepeatTheRequest) {
  test::ManualClock clock;
  test::ScratchDir dir("velto-lc-crash");
  const fs::path pristine = dir.path() / "pristine";
  const Prepared prepared = prepareRoot(pristine, clock);
  std::uint64_t opening = 0;
  std::uint64_t total = 0;
  {
    // An undisturbed run on a copy counts the calls. With, say, 5 for opening and 30 in total, the
    // loop below cuts at calls 6 to 30, as rounds 1 to 25.
    const fs::path root = dir.path() / "calibration";
    fs::copy(pristine, root, fs::copy_options::recursive);
    test::PowerLossBackend backend(root, dir.path() / "calibration-shadow");
    opening = attempt(root, prepared, clock, backend);
    total = backend.mutatingCalls();
    verifySettled(root, prepared, clock, false);
  }
  ASSERT_GT(total, opening + 10);
  std::mt19937 random(0xC0111);
  const std::optional<test::PowerLossBackend::Loss> modes[] = {
      std::nullopt, test::PowerLossBackend::Loss::Prefix, test::PowerLossBackend::Loss::Subset,
      test::PowerLossBackend::Loss::TornLast};
  for (std::uint64_t cut = opening + 1; cut <= total; ++cut) {
    const std::uint64_t round = cut - opening;
    SCOPED_TRACE("stopped at call " + std::to_string(round) + " of " + std::to_string(total - opening));
    const fs::path root = dir.path() / ("round-" + std::to_string(round));
    fs::copy(pristine, root, fs::copy_options::recursive);
    test::PowerLossBackend backend(root, dir.path() / ("shadow-" + std::to_string(round)));
    // Each round has a new backend, so its count starts over and follows the numbering of the
    // calibration run.
    backend.cutPowerAt(cut);
    attempt(root, prepared, clock, backend);
    // Had the cut not been reached, the round would check an ordinary commit and prove nothing
    // about crashes.
    ASSERT_TRUE(backend.powerIsOff());
    // Round 1 uses Prefix, 2 Subset, 3 TornLast, and round 4 the empty entry, which leaves the
    // disk as it was at the stop.
    if (const auto& mode = modes[round % 4]) {
      backend.losePower(*mode, random);
    }
    verifySettled(root, prepared, clock, round % 2 == 0);
    if (HasFailure()) {
      return;
    }
    fs::remove_all(root);
  }
}

// The child's log: "B" and the request before sending it, "A" and the revision after.
std::string requestLine(const CommitRequest& request) {
  // Fields are split at blanks when read back, so a missing head is written as "-" to keep the
  // count at six. The metadata is not part of the line.
  return request.operationId + ' ' + request.draftId + ' ' + request.sessionId + ' ' + request.fencingToken +
         ' ' + std::to_string(request.expectedGeneration) + ' ' +
         (request.expectedHead ? request.expectedHead->toString() : "-");
}

CommitRequest parseRequest(std::istringstream& in) {
  CommitRequest request;
  std::string head;
  in >> request.operationId >> request.draftId >> request.sessionId >> request.fencingToken >>
      request.expectedGeneration >> head;
  if (head != "-") {
    request.expectedHead = RevisionId::parse(head);
  }
  return request;
}

// Written with a single call and no buffer in the child, so that a line is in the pipe before the
// next step starts and survives the kill.
void send(int fd, const std::string& line) {
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    ::_exit(3);
  }
}

// Ends through _exit on failure and otherwise loops until killed, so the forked child never
// returns into the test framework or runs the destructors of objects inherited from the parent's
// test.
[[noreturn]] void runCommitter(const fs::path& root, const std::string& projectId,
                               const std::string& branchId, int fd, int first) {
  try {
    ProjectService service(root, 4);
    // The step of 2 matches the second argument of numberedChanges below. The last argument of
    // savedDraft varies with i: for i = 0, 2, 4 it is 1, 3, 2.
    for (int i = first;; i += 2) {
      const std::optional<RevisionId> head = service.optionalHead(projectId, "main");
      const CommitRequest request =
          test::savedDraft(service, projectId, branchId, head, test::numberedChanges(i % 500, 2), 1 + i % 3);
      // Logged before sending: if the kill falls inside the commit, the parent still knows the
      // operation and can repeat it.
      send(fd, "B " + requestLine(request) + "\n");
      const LocalCommitInfo info = request.send(service);
      if (info.state != LocalCommitState::Succeeded) {
        std::fprintf(stderr, "commit not succeeded: %s\n", info.rejection.c_str());
        ::_exit(2);
      }
      send(fd, "A " + info.operationId + ' ' + info.revision + "\n");
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "committer failed: %s\n", error.what());
    ::_exit(2);
  }
}

TEST(LocalCommitCrashTest, KilledCommitterLeavesOneRevisionPerOperation) {
  test::ScratchDir dir("velto-lc-kill");
  const fs::path root = dir.path() / "db";
  std::string projectId;
  std::string branchId;
  {
    test::DraftRoot setup(root);
    projectId = setup.projectId;
    branchId = setup.branchId;
  }
  std::mt19937 random(0x5161);
  std::set<std::string> revisions;
  const int rounds = test::crashRounds(4);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ends[0]);
      runCommitter(root, projectId, branchId, ends[1], round * 1000);
    }
    ::close(ends[1]);
    const test::KilledChild killed = test::killOnceStarted(
        child, ends[0],
        [](const std::string& text) {
          // The kill waits for the first acknowledged commit, so that it cannot come before there
          // is anything to check.
          return text.find("\nA ") != std::string::npos || text.find("A ") == 0;
        },
        std::chrono::milliseconds(random() % 400));
    ASSERT_TRUE(WIFSIGNALED(killed.status)) << "the committer stopped on its own";
    const std::string& text = killed.journal;

    ProjectService service(root, 4);
    std::istringstream lines(text);
    std::string line;
    std::optional<CommitRequest> unanswered;
    int acknowledged = 0;
    while (std::getline(lines, line)) {
      // Here getline reached the end of the text without finding a newline. A torn "B" was not yet
      // followed by its request, and a torn "A" leaves its request in `unanswered`, so dropping
      // the line loses nothing.
      if (lines.eof()) {
        break;  // torn by the kill
      }
      std::istringstream fields(line);
      std::string tag;
      fields >> tag;
      if (tag == "B") {
        // The child sends one request at a time, so at most the last one can lack an answer.
        unanswered = parseRequest(fields);
      } else if (tag == "A") {
        std::string operation;
        std::string revision;
        fields >> operation >> revision;
        const LocalCommitInfo info = service.localCommitStatus(operation);
        EXPECT_EQ(info.state, LocalCommitState::Succeeded);
        EXPECT_EQ(info.revision, revision);
        EXPECT_TRUE(revisions.insert(revision).second);
        unanswered.reset();
        ++acknowledged;
      }
    }
    EXPECT_GT(acknowledged, 0);
    if (unanswered) {
      // The log has no metadata, so it is set here before the request is repeated.
      unanswered->metadata = test::commitAuthor();
      const LocalCommitInfo info = unanswered->send(service);
      EXPECT_EQ(info.state, LocalCommitState::Succeeded) << info.rejection;
      // Whether the kill came before or after the commit took effect, the repeat must name a
      // revision not yet counted.
      EXPECT_TRUE(revisions.insert(info.revision).second);
    }
    std::set<std::string> onBranch;
    for (const RevisionGraphRevision& revision : service.history(projectId, "main", 1000, std::nullopt)) {
      onBranch.insert(revision.id.toString());
    }
    // The comparison works in both directions: a missing id is a lost commit, an extra one a
    // revision that no operation accounts for. As the set grows over the rounds, revisions of
    // earlier rounds are checked again.
    EXPECT_EQ(onBranch, revisions) << "one revision per operation, none lost, none twice";
    if (HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace velto::zofta
