// Crash safety of commits and merges. A child runs a long series of raw and model commits and
// merges on several branches and is killed with SIGKILL at a seeded moment; a simulated power
// cut drops or tears whatever was not flushed. Afterwards every acknowledged revision is its
// branch's HEAD or an ancestor of it with its content intact, every binding names a stored
// record, every branch names a bound revision, and no staging file survives the open. Two
// processes committing to one branch with expected heads never both commit onto one HEAD.

#include "history_test_support.h"
#include "power_loss_backend.h"

#include <velto/store/zofta_crypto.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using test::commitBy;
using test::modelKey;

const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000c1");
const std::vector<std::string> modelBranches = {"a", "b", "c"};

// One acknowledged revision: its branch, its id and the digest of its whole content.
struct Acknowledged {
  std::uint8_t branch = 0;  // index into modelBranches, or 3 for "raw"
  RevisionId revision;
  Digest content{};
};
constexpr std::size_t ackBytes = 1 + 16 + 32;

std::string branchName(std::uint8_t index) {
  return index < modelBranches.size() ? modelBranches[index] : "raw";
}

Digest contentDigest(Repository& repository, const RevisionId& revision) {
  Bytes all;
  for (const auto& [key, value] : repository.scanAtRevision(project, revision)) {
    all.insert(all.end(), key.begin(), key.end());
    const std::uint64_t size = value.size();
    all.insert(all.end(), reinterpret_cast<const std::uint8_t*>(&size),
               reinterpret_cast<const std::uint8_t*>(&size) + sizeof size);
    all.insert(all.end(), value.begin(), value.end());
  }
  return sha256(all);
}

// Creates the branches that a crashed earlier run did not get to.
void prepareBranches(Repository& repository) {
  if (!repository.hasBranch("raw")) {
    repository.createUnbornBranch(project, "raw", std::nullopt, {});
  }
  if (!repository.hasBranch("a")) {
    repository.createUnbornBranch(project, "a", std::nullopt, {});
  }
  if (!repository.optionalHead(project, "a")) {
    repository.commitModel(project, "a", {test::put(1000)}, commitBy("anchor"), std::nullopt, true,
                           std::nullopt);
  }
  for (const std::string name : {"b", "c"}) {
    if (!repository.hasBranch(name)) {
      repository.createBranch(project, name, "a");
    }
  }
}

// Step `step` of the workload: a raw commit, a model commit (puts referencing the anchor, now
// and then a removal) or a merge between two model branches. Returns what it acknowledges.
std::optional<Acknowledged> runStep(Repository& repository, std::uint32_t seed, std::uint64_t step) {
  std::mt19937 random(seed * 7919u + static_cast<std::uint32_t>(step));
  const std::uint32_t pick = random() % 10;
  const std::uint32_t n = random() % 40;
  if (pick < 2) {
    Bytes value(random() % 3000, static_cast<std::uint8_t>(step));
    const RevisionId id = repository.commit(project, "raw", {{modelKey(n), value}},
                                            commitBy("raw " + std::to_string(step)), {});
    return Acknowledged{3, id, contentDigest(repository, id)};
  }
  const std::uint8_t branch = static_cast<std::uint8_t>(random() % modelBranches.size());
  if (pick < 8) {
    std::vector<ModelChange> changes = {
        test::put(n, {1000}, std::string(random() % 2000, 'p') + std::to_string(step))};
    if (random() % 4 == 0) {
      changes.push_back(test::erase((n + 1) % 40));
    }
    const RevisionId id = repository.commitModel(project, branchName(branch), changes, commitBy(),
                                                 std::nullopt, false, std::nullopt);
    return Acknowledged{branch, id, contentDigest(repository, id)};
  }
  const std::uint8_t source = static_cast<std::uint8_t>((branch + 1 + random() % 2) % modelBranches.size());
  const MergeResult result = repository.mergeBranches(project, branchName(branch), branchName(source),
                                                      commitBy("merge"), std::nullopt, std::nullopt, {});
  if (result.status == MergeStatus::merged || result.status == MergeStatus::fastForward) {
    return Acknowledged{branch, *result.head, contentDigest(repository, *result.head)};
  }
  return std::nullopt;
}

std::array<std::uint8_t, ackBytes> encodeAck(const Acknowledged& ack) {
  std::array<std::uint8_t, ackBytes> bytes{};
  bytes[0] = ack.branch;
  std::memcpy(bytes.data() + 1, ack.revision.value.bytes.data(), 16);
  std::memcpy(bytes.data() + 17, ack.content.data(), 32);
  return bytes;
}

Acknowledged decodeAck(const std::uint8_t* bytes) {
  Acknowledged ack;
  ack.branch = bytes[0];
  std::memcpy(ack.revision.value.bytes.data(), bytes + 1, 16);
  std::memcpy(ack.content.data(), bytes + 17, 32);
  return ack;
}

std::vector<std::string> stagedNames(const fs::path& root) {
  std::vector<std::string> names;
  for (const fs::path& dir : {root / "refs" / "heads", root / "revision-v2", root / "revision-v2" / "ids"}) {
    if (!fs::exists(dir)) {
      continue;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.front() == '.') {
        names.push_back(name);
      }
    }
  }
  return names;
}

void verifyHistory(const fs::path& root, const std::vector<Acknowledged>& acked) {
  Repository repository(root);
  EXPECT_EQ(stagedNames(root), std::vector<std::string>{}) << "the open left staging files";
  for (const Acknowledged& ack : acked) {
    const RevisionId head = repository.head(project, branchName(ack.branch));
    ASSERT_TRUE(repository.revisionReachableFrom(project, head, ack.revision))
        << "acknowledged revision " << ack.revision.toString() << " lost from branch "
        << branchName(ack.branch);
    EXPECT_EQ(contentDigest(repository, ack.revision), ack.content);
  }
  // Whatever is bound resolves verified; whatever a branch names is bound.
  if (fs::exists(root / "revision-v2" / "ids")) {
    for (const auto& entry : fs::directory_iterator(root / "revision-v2" / "ids")) {
      const auto id = RevisionId::parse(entry.path().filename().string());
      ASSERT_TRUE(id) << entry.path();
      EXPECT_TRUE(repository.readRevision(project, *id)) << "binding without its record";
    }
  }
  for (const std::string& name : repository.listBranches()) {
    repository.optionalHead(project, name);
  }
  std::optional<RevisionGraphCursor> cursor;
  do {
    cursor = repository.revisionGraph(project, 1000, cursor).next;
  } while (cursor);
  repository.verifyPack();
}

pid_t startChild(const fs::path& root, std::uint32_t seed, std::uint64_t firstStep, int& readEnd) {
  int ends[2];
  if (::pipe(ends) != 0) {
    throw std::runtime_error("pipe");
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    try {
      Repository repository(root);
      prepareBranches(repository);
      for (std::uint64_t step = firstStep; step < firstStep + 100000; ++step) {
        if (const auto ack = runStep(repository, seed, step)) {
          const auto bytes = encodeAck(*ack);
          if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            ::_exit(3);
          }
        }
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "history writer failed: %s\n", error.what());
      ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  readEnd = ends[0];
  return pid;
}

// Reads whole acknowledgements until the pipe closes; a torn last one was never acknowledged.
std::vector<Acknowledged> readAcks(int readEnd, std::size_t atLeast) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  ssize_t got;
  while (bytes.size() < atLeast * ackBytes || atLeast == 0) {
    got = ::read(readEnd, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  std::vector<Acknowledged> acks;
  for (std::size_t at = 0; at + ackBytes <= bytes.size(); at += ackBytes) {
    acks.push_back(decodeAck(bytes.data() + at));
  }
  return acks;
}

TEST(HistoryCrashTest, KilledCommitsAndMergesKeepEverythingAcknowledged) {
  test::ScratchDir dir("velto-history-kill");
  std::mt19937 random(0xD1CE);
  std::vector<Acknowledged> acked;
  std::uint64_t step = 0;
  const int rounds = test::crashRounds(4);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int readEnd = -1;
    const pid_t pid = startChild(dir.path(), 0xD1CE, step, readEnd);
    // One acknowledgement first (however slow the machine), then a seeded while.
    std::vector<Acknowledged> fresh = readAcks(readEnd, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";
    const std::vector<Acknowledged> rest = readAcks(readEnd, 0);
    ::close(readEnd);
    fresh.insert(fresh.end(), rest.begin(), rest.end());
    ASSERT_FALSE(fresh.empty());
    acked.insert(acked.end(), fresh.begin(), fresh.end());
    // The next run starts past every step this one may have begun.
    step += 100000;
    verifyHistory(dir.path(), acked);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Runs the workload in this process under `backend` until the power goes.
std::vector<Acknowledged> runHistoryUntilPowerCut(const fs::path& root, test::PowerLossBackend& backend,
                                                  int steps) {
  sys::Backend* previous = sys::installBackend(&backend);
  std::vector<Acknowledged> acked;
  try {
    Repository repository(root);
    prepareBranches(repository);
    for (int step = 0; step < steps; ++step) {
      if (const auto ack = runStep(repository, 0xFA11, static_cast<std::uint64_t>(step))) {
        acked.push_back(*ack);
      }
    }
  } catch (const StorageError&) {
    EXPECT_TRUE(backend.powerIsOff()) << "the workload failed while the power was on";
  }
  sys::installBackend(previous == &sys::posixBackend() ? nullptr : previous);
  return acked;
}

TEST(HistoryCrashTest, PowerCutsKeepAcknowledgedCommitsAndMerges) {
  constexpr int steps = 30;
  std::uint64_t totalCalls = 0;
  {
    test::ScratchDir dir("velto-history-power-calibration");
    test::PowerLossBackend backend(dir.path() / "repo", dir.path() / "shadow");
    runHistoryUntilPowerCut(dir.path() / "repo", backend, steps);
    ASSERT_FALSE(backend.powerIsOff());
    totalCalls = backend.mutatingCalls();
  }
  std::mt19937 random(0x5EED5);
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::TornLast,
                                                test::PowerLossBackend::Loss::Subset};
  const int rounds = test::crashRounds(9);
  for (int round = 0; round < rounds; ++round) {
    const auto mode = modes[round % 3];
    const std::uint64_t cut = 1 + random() % totalCalls;
    SCOPED_TRACE("round " + std::to_string(round) + ", cut at call " + std::to_string(cut));
    test::ScratchDir dir("velto-history-power");
    const fs::path root = dir.path() / "repo";
    test::PowerLossBackend backend(root, dir.path() / "shadow");
    backend.cutPowerAt(cut);
    const std::vector<Acknowledged> acked = runHistoryUntilPowerCut(root, backend, steps);
    backend.losePower(mode, random);
    if (!fs::exists(root / "refs" / "heads")) {
      ASSERT_TRUE(acked.empty());
      continue;
    }
    try {
      verifyHistory(root, acked);
    } catch (const StorageError& error) {
      // A disk that keeps a later unflushed append and loses an earlier one leaves damage that
      // the open refuses to cut; nothing acknowledged lies behind it (the pack tests show).
      ASSERT_EQ(mode, test::PowerLossBackend::Loss::Subset) << error.what();
      ASSERT_NE(std::string(error.what()).find("refusing automatic repair"), std::string::npos)
          << error.what();
    }
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Two processes, each committing to a branch of its own and, with expected heads, to a shared
// one. Every acknowledged commit stays; no two commits on the shared branch share a parent.
TEST(HistoryCrashTest, TwoProcessesNeverCommitTwiceOntoOneHead) {
  test::ScratchDir dir("velto-history-two");
  {
    Repository repository(dir.path());
    repository.createRootBranch(project, "shared", commitBy("root"));
    repository.createBranch(project, "p0", "shared");
    repository.createBranch(project, "p1", "shared");
  }
  constexpr int commits = 25;
  std::vector<std::pair<pid_t, int>> children;
  for (int p = 0; p < 2; ++p) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      try {
        Repository repository(dir.path());
        const std::string own = "p" + std::to_string(p);
        for (int i = 0; i < commits; ++i) {
          const RevisionId mine =
              repository.commit(project, own, {{modelKey(i), test::bytesOf(own)}}, commitBy(), std::nullopt);
          RevisionId shared;
          for (;;) {
            const RevisionId head = repository.head(project, "shared");
            try {
              shared = repository.commit(project, "shared", {{modelKey(100 * p + i), test::bytesOf(own)}},
                                         commitBy(), head);
              break;
            } catch (const StorageError& error) {
              if (error.kind() != StorageErrorKind::Conflict) {
                throw;
              }
            }
          }
          for (const RevisionId& id : {mine, shared}) {
            if (::write(ends[1], id.value.bytes.data(), 16) != 16) {
              ::_exit(3);
            }
          }
        }
      } catch (const std::exception& error) {
        std::fprintf(stderr, "committer failed: %s\n", error.what());
        ::_exit(2);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    children.emplace_back(pid, ends[0]);
  }
  std::vector<std::vector<RevisionId>> own(2);
  std::set<RevisionId> shared;
  for (int p = 0; p < 2; ++p) {
    std::uint8_t bytes[32];
    std::size_t have = 0;
    ssize_t got;
    while ((got = ::read(children[p].second, bytes + have, sizeof bytes - have)) > 0) {
      have += static_cast<std::size_t>(got);
      if (have == sizeof bytes) {
        RevisionId mine;
        RevisionId common;
        std::memcpy(mine.value.bytes.data(), bytes, 16);
        std::memcpy(common.value.bytes.data(), bytes + 16, 16);
        own[p].push_back(mine);
        shared.insert(common);
        have = 0;
      }
    }
    ::close(children[p].second);
    int status = 0;
    ::waitpid(children[p].first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Repository repository(dir.path());
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(own[p].size(), std::size_t{commits});
    std::vector<RevisionId> history;
    for (const auto& entry : repository.history(project, "p" + std::to_string(p), 1000, std::nullopt)) {
      history.push_back(entry.id);
    }
    history.pop_back();  // the shared root
    std::reverse(history.begin(), history.end());
    EXPECT_EQ(history, own[p]);
  }
  const auto chain = repository.history(project, "shared", 1000, std::nullopt);
  ASSERT_EQ(chain.size(), 2 * commits + 1u);
  std::set<RevisionId> parents;
  for (const auto& entry : chain) {
    EXPECT_LE(entry.parents.size(), 1u);
    if (!entry.parents.empty()) {
      EXPECT_TRUE(parents.insert(entry.parents[0].id).second) << "two commits onto one HEAD";
      EXPECT_EQ(shared.count(entry.id), 1u);
    }
  }
  EXPECT_EQ(repository.scanAtRevision(project, chain.front().id).size(), 2u * commits);
}

}  // namespace
}  // namespace velto::zofta
