// Crash safety of whole-network saves. A child saving a sequence of versions of one network is
// killed with SIGKILL at seeded moments, and a simulated power cut drops or tears whatever was
// not flushed; after reopening, the branch loads (every check of the load passing) as the last
// acknowledged version or the one after it.

#include "hydraulic_network_support.h"
#include "power_loss_backend.h"

#include <velto/store/revision_record.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace velto::zofta::hydraulic {
namespace {

namespace fs = std::filesystem;
using test::kHydraulicProject;

// Version v of the network: members come and go, the junctions now and then span two chunks.
model::NetworkHydraulic version(int v) {
  return test::seededNetwork(0xC0FFEE, 2, (v * 53) % 320);
}

// Saves versions from `first` on; `acknowledge` runs after each save returned.
template <typename Acknowledge>
void saveVersions(const fs::path& root, int first, int count, Acknowledge&& acknowledge) {
  Repository repository(root);
  RevisionId head = repository.hasBranch("main")
                        ? repository.head(kHydraulicProject, "main")
                        : repository.createRootBranch(kHydraulicProject, "main", test::commitBy("root"));
  for (int v = first; v < first + count; ++v) {
    head =
        saveHydraulicNetwork(repository, kHydraulicProject, "main", version(v), head, test::commitBy("save"));
    acknowledge(v);
  }
}

// The version the branch loads as: `last` or `last + 1`; -1 when nothing was saved yet.
int loadedVersion(const fs::path& root, int last) {
  Repository repository(root);
  const auto head =
      repository.hasBranch("main") ? repository.optionalHead(kHydraulicProject, "main") : std::nullopt;
  // A cut between the root branch and the first save leaves the branch at its raw root revision,
  // which holds no network yet (and which a network load refuses).
  const bool saved =
      head && decodeRevisionRecord(*repository.readRevision(kHydraulicProject, *head)).modelIndexed;
  const auto loaded =
      saved ? loadHydraulicNetworkAtRevision(repository, kHydraulicProject, *head, version(0).uuid)
            : std::nullopt;
  if (!loaded) {
    EXPECT_EQ(last, -1) << "an acknowledged network is lost";
    return -1;
  }
  const QByteArray image = test::canonicalImage(*loaded);
  for (const int candidate : {last, last + 1}) {
    if (candidate >= 0 && image == test::canonicalImage(version(candidate))) {
      return candidate;
    }
  }
  ADD_FAILURE() << "the branch holds neither version " << last << " nor the next one";
  return last;
}

TEST(HydraulicNetworkCrashTest, KilledSavesLeaveTheLastAcknowledgedNetworkOrTheNext) {
  test::ScratchDir dir("velto-hydraulic-kill");
  std::mt19937 random(0x5A7E);
  int current = -1;
  const int rounds = test::crashRounds(3);
  for (int round = 0; round < rounds; ++round) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int first = current + 1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      try {
        saveVersions(dir.path(), first, 100000, [&](int) {
          const char ack = 'A';
          if (::write(ends[1], &ack, 1) != 1) {
            ::_exit(3);
          }
        });
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    // The kill falls at a seeded moment after the first acknowledged save, however slow the
    // child's start on a loaded machine.
    char firstAck = 0;
    int acks = ::read(ends[0], &firstAck, 1) == 1 ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 700));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own";
    char buffer[256];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      acks += int(got);
    }
    ::close(ends[0]);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(acks) + " saves acknowledged");
    current = loadedVersion(dir.path(), acks > 0 ? first + acks - 1 : current);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Saves in this process under `backend` until the power goes; the last acknowledged version.
int saveUntilPowerCut(const fs::path& root, test::PowerLossBackend& backend, int count) {
  sys::Backend* previous = sys::installBackend(&backend);
  int last = -1;
  try {
    saveVersions(root, 0, count, [&](int v) { last = v; });
  } catch (const StorageError&) {
    EXPECT_TRUE(backend.powerIsOff()) << "a save failed while the power was on";
  }
  sys::installBackend(previous == &sys::posixBackend() ? nullptr : previous);
  return last;
}

TEST(HydraulicNetworkCrashTest, PowerCutsKeepTheLastAcknowledgedNetwork) {
  constexpr int saves = 4;
  std::uint64_t totalCalls = 0;
  {
    test::ScratchDir dir("velto-hydraulic-power-calibration");
    test::PowerLossBackend backend(dir.path() / "repo", dir.path() / "shadow");
    saveUntilPowerCut(dir.path() / "repo", backend, saves);
    ASSERT_FALSE(backend.powerIsOff());
    totalCalls = backend.mutatingCalls();
  }
  std::mt19937 random(0xF00D);
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::TornLast,
                                                test::PowerLossBackend::Loss::Subset};
  const int rounds = test::crashRounds(6);
  for (int round = 0; round < rounds; ++round) {
    const auto mode = modes[round % 3];
    const std::uint64_t cut = 1 + random() % totalCalls;
    SCOPED_TRACE("round " + std::to_string(round) + ", cut at call " + std::to_string(cut));
    test::ScratchDir dir("velto-hydraulic-power");
    const fs::path root = dir.path() / "repo";
    test::PowerLossBackend backend(root, dir.path() / "shadow");
    backend.cutPowerAt(cut);
    const int last = saveUntilPowerCut(root, backend, saves);
    backend.losePower(mode, random);
    if (!fs::exists(root / "refs" / "heads")) {
      ASSERT_EQ(last, -1);
      continue;
    }
    try {
      loadedVersion(root, last);
    } catch (const StorageError& error) {
      // As for every commit: a disk that keeps a later unflushed append and loses an earlier one
      // leaves damage that the open refuses to cut, with nothing acknowledged behind it.
      ASSERT_EQ(mode, test::PowerLossBackend::Loss::Subset) << error.what();
      ASSERT_NE(std::string(error.what()).find("refusing automatic repair"), std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace velto::zofta::hydraulic
