// Crash safety. Children that store objects and publish a branch record in a loop are killed
// with SIGKILL at seeded moments; a simulated power cut drops or tears every write that was not
// flushed. Afterwards every acknowledged object loads intact, every branch record reads and
// names an acknowledged (or the interrupted) step, and the pack verifies.

#include "branch_records.h"
#include "pack_format.h"
#include "power_loss_backend.h"
#include "store_io.h"
#include "store_test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <thread>

namespace velto::zofta {
namespace {

using test::native;
namespace fs = std::filesystem;

constexpr int objectsPerStep = 3;

// The bytes of object `k` of `step` of a writer; sizes vary, now and then a large one so that a
// kill can fall between a record's header and its payload.
Bytes payloadOf(std::uint32_t writer, int step, int k) {
  std::mt19937 random(writer * 1000003u + static_cast<std::uint32_t>(step) * 31u +
                      static_cast<std::uint32_t>(k));
  const std::size_t size = random() % 16 == 0 ? 100000 + random() % 100000 : random() % 4000;
  Bytes bytes(size);
  for (auto& byte : bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  const std::string tag = std::to_string(writer) + "/" + std::to_string(step) + "/" + std::to_string(k);
  bytes.insert(bytes.begin(), tag.begin(), tag.end());
  return bytes;
}

Digest stepHead(std::uint32_t writer, int step) {
  return sha256(payloadOf(writer, step, objectsPerStep - 1));
}

std::string branchName(std::uint32_t writer) {
  return "writer " + std::to_string(writer);
}

// One acknowledged unit of work: the step's objects made durable, then the writer's branch
// record moved to the step's last object.
void runStep(Repository& repository, std::uint32_t writer, const BranchId& branchId, int step) {
  auto& store = native(repository);
  const detail::OperationLock lock(store, true);
  for (int k = 0; k < objectsPerStep; ++k) {
    store.store(payloadOf(writer, step, k));
  }
  store.syncPack();
  StoredBranch branch;
  branch.branchId = branchId;
  branch.name = branchName(writer);
  branch.revision = RevisionId::generate();
  branch.recordHash = stepHead(writer, step);
  const bool exists = findStoredBranch(repository.rootDirectory(), branch.name).has_value();
  publishStoredBranch(repository.rootDirectory(), branch, !exists);
}

// What a writer acknowledged: its steps in order (`first` is where this run began).
struct Writer {
  std::uint32_t id = 0;
  int first = 0;
  int acked = 0;  // steps acknowledged in all runs so far
};

void expectStepIntact(Repository& repository, std::uint32_t writer, int step) {
  for (int k = 0; k < objectsPerStep; ++k) {
    const Bytes payload = payloadOf(writer, step, k);
    ASSERT_EQ(native(repository).load(sha256(payload)), payload) << "writer " << writer << " step " << step;
  }
}

// Every acknowledged step loads; the writer's branch names its last acknowledged step or the one
// it was in; the interrupted step's objects are whole where they are indexed.
void verifyWriters(const fs::path& root, const std::vector<Writer>& writers) {
  Repository repository(root);
  const detail::OperationLock lock(native(repository), true);
  const auto branches = readStoredBranches(root);
  for (const Writer& writer : writers) {
    for (int step = 0; step < writer.acked; ++step) {
      expectStepIntact(repository, writer.id, step);
    }
    for (int k = 0; k < objectsPerStep; ++k) {
      const Bytes payload = payloadOf(writer.id, writer.acked, k);
      if (native(repository).containsIndex(sha256(payload))) {
        EXPECT_EQ(native(repository).load(sha256(payload)), payload);
      }
    }
    const auto branch = std::find_if(branches.begin(), branches.end(),
                                     [&](const StoredBranch& b) { return b.name == branchName(writer.id); });
    if (writer.acked == 0) {
      if (branch != branches.end()) {
        EXPECT_EQ(branch->recordHash, stepHead(writer.id, 0));
      }
      continue;
    }
    ASSERT_NE(branch, branches.end()) << "acknowledged branch record lost";
    EXPECT_TRUE(branch->recordHash == stepHead(writer.id, writer.acked - 1) ||
                branch->recordHash == stepHead(writer.id, writer.acked))
        << "branch of writer " << writer.id << " does not name its last acknowledged step";
    EXPECT_TRUE(native(repository).containsIndex(branch->recordHash));
  }
  native(repository).verifyPackLocked();
}

// A child that runs steps from `first` on and writes one line per acknowledged step.
pid_t startWriter(const fs::path& root, const Writer& writer, int& readEnd) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    throw std::runtime_error("pipe");
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    try {
      Repository repository(root);
      const BranchId branchId = BranchId::generate();
      const auto existing = [&] {
        const detail::OperationLock lock(native(repository), false);
        return findStoredBranch(root, branchName(writer.id));
      }();
      for (int step = writer.first; step < writer.first + 400; ++step) {
        runStep(repository, writer.id, existing ? existing->branchId : branchId, step);
        const char ack = 'A';
        if (::write(pipeEnds[1], &ack, 1) != 1) {
          ::_exit(3);
        }
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "writer %u failed: %s\n", writer.id, error.what());
      ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  readEnd = pipeEnds[0];
  return pid;
}

int countAcks(int readEnd) {
  int count = 0;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(readEnd, buffer, sizeof buffer)) > 0) {
    count += static_cast<int>(got);
  }
  ::close(readEnd);
  return count;
}

// Kills the writers at a seeded moment (or lets them finish) and collects their acknowledgements.
void runWritersAndKill(const fs::path& root, std::vector<Writer>& writers, std::mt19937& random) {
  std::vector<std::pair<pid_t, int>> children;
  for (Writer& writer : writers) {
    writer.first = writer.acked;
    int readEnd = -1;
    children.emplace_back(startWriter(root, writer, readEnd), readEnd);
  }
  // Each writer first acknowledges one step (however slow the machine), then runs on for a
  // seeded while before the kill.
  std::vector<int> firstAcks(children.size(), 0);
  for (std::size_t i = 0; i < children.size(); ++i) {
    char ack;
    firstAcks[i] = ::read(children[i].second, &ack, 1) == 1 ? 1 : 0;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
  for (auto& [pid, readEnd] : children) {
    ::kill(pid, SIGKILL);
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    ::waitpid(children[i].first, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "writer " << writers[i].id << " failed on its own";
    writers[i].acked += firstAcks[i] + countAcks(children[i].second);
  }
}

// Rounds of writers killed and checked in one repository; each round recovers the last one's
// crash and writes on. Returns the steps acknowledged in all.
int killRounds(const fs::path& root, std::vector<Writer>& writers, std::uint32_t seed, int rounds) {
  std::mt19937 random(seed);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    runWritersAndKill(root, writers, random);
    verifyWriters(root, writers);
    if (::testing::Test::HasFatalFailure()) {
      break;
    }
  }
  int acked = 0;
  for (const Writer& writer : writers) {
    acked += writer.acked;
  }
  return acked;
}

TEST(CrashTest, KilledWriterLosesNothingItAcknowledged) {
  test::ScratchDir dir("velto-store-kill");
  std::vector<Writer> writers = {Writer{1}};
  EXPECT_GT(killRounds(dir.path(), writers, 0xC0FFEE, test::crashRounds(6)), 0)
      << "the writer never got going";
}

TEST(CrashTest, TwoWritersInOneRepositoryKeepEverythingTheyAcknowledged) {
  test::ScratchDir dir("velto-store-two-writers");
  std::vector<Writer> writers = {Writer{7}, Writer{8}};
  EXPECT_GT(killRounds(dir.path(), writers, 0xBEEF, test::crashRounds(3)), 0);
  Repository repository(dir.path());
  repository.verifyPack();
}

// The digests of the valid records from the start of a pack up to its first damage.
std::set<Digest> recordsBeforeDamage(const std::string& pack) {
  std::set<Digest> digests;
  std::size_t p = 0;
  while (pack.size() - p >= format::recordHeaderBytes && pack.compare(p, 5, "VEBJ\x01") == 0) {
    const auto* header = reinterpret_cast<const std::uint8_t*>(pack.data() + p);
    const std::uint64_t length = getBigEndian64(header + 37);
    if (length > pack.size() - p - format::recordHeaderBytes) {
      break;
    }
    Digest digest{};
    std::memcpy(digest.data(), header + 5, 32);
    const Bytes payload(pack.begin() + static_cast<std::ptrdiff_t>(p + 45),
                        pack.begin() + static_cast<std::ptrdiff_t>(p + 45 + length));
    if (sha256(payload) != digest) {
      break;
    }
    digests.insert(digest);
    p += format::recordHeaderBytes + length;
  }
  return digests;
}

// Runs `steps` steps under `backend` until the power goes; returns the steps acknowledged.
int runUntilPowerCut(const fs::path& root, test::PowerLossBackend& backend, int steps) {
  sys::Backend* previous = sys::installBackend(&backend);
  int acked = 0;
  try {
    Repository repository(root);
    const BranchId branchId = BranchId::generate();
    for (int step = 0; step < steps; ++step) {
      runStep(repository, 1, branchId, step);
      ++acked;
    }
  } catch (const StorageError&) {
    EXPECT_TRUE(backend.powerIsOff()) << "the workload failed while the power was on";
  }
  sys::installBackend(previous == &sys::posixBackend() ? nullptr : previous);
  return acked;
}

TEST(PowerLossTest, FlushOrderKeepsAcknowledgedWorkWhateverTheDiskDrops) {
  constexpr int steps = 6;
  std::uint64_t totalCalls = 0;
  {
    test::ScratchDir dir("velto-store-power-calibration");
    test::PowerLossBackend backend(dir.path() / "repo", dir.path() / "shadow");
    ASSERT_EQ(runUntilPowerCut(dir.path() / "repo", backend, steps), steps);
    totalCalls = backend.mutatingCalls();
  }
  std::mt19937 random(0x5EED);
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  const int rounds = test::crashRounds(12);
  for (int round = 0; round < rounds; ++round) {
    const auto mode = modes[round % 3];
    const std::uint64_t cut = 1 + random() % totalCalls;
    SCOPED_TRACE("round " + std::to_string(round) + ", cut at call " + std::to_string(cut) + ", mode " +
                 std::to_string(round % 3));
    test::ScratchDir dir("velto-store-power");
    const fs::path root = dir.path() / "repo";
    test::PowerLossBackend backend(root, dir.path() / "shadow");
    backend.cutPowerAt(cut);
    const int acked = runUntilPowerCut(root, backend, steps);
    backend.losePower(mode, random);
    const std::vector<Writer> writers = {Writer{1, 0, acked}};
    const std::string pack = test::readFile(root / "objects.pack");
    try {
      verifyWriters(root, writers);
    } catch (const StorageError& error) {
      // Of unflushed appends a disk may keep a later one and lose an earlier one; the open then
      // refuses to cut a damaged record that a valid one follows. Nothing acknowledged may be
      // behind that damage.
      ASSERT_EQ(mode, test::PowerLossBackend::Loss::Subset) << error.what();
      ASSERT_NE(std::string(error.what()).find("refusing automatic repair"), std::string::npos)
          << error.what();
      EXPECT_EQ(test::readFile(root / "objects.pack"), pack) << "a refused repair changed the pack";
      const std::set<Digest> intact = recordsBeforeDamage(pack);
      for (int step = 0; step < acked; ++step) {
        for (int k = 0; k < objectsPerStep; ++k) {
          EXPECT_EQ(intact.count(sha256(payloadOf(1, step, k))), 1u) << "step " << step;
        }
      }
    }
    if (HasFatalFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace velto::zofta
