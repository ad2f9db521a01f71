// Several processes on one owner directory: the owner lock across processes
// and within one, and a writer killed at random points of a long series of
// updates (nothing acknowledged is lost, nothing is torn).

#include <velto/config/object_store.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "config_test_support.h"

namespace velto::config {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

ConfigRoot rootIn(const fs::path& directory) {
  return ConfigRoot::fromNamespaceRoot(OwnerId::parse("gui").value(), directory / "velto").value();
}

// A child process that runs `work` and never returns; killed by the parent.
template <typename Work>
pid_t spawn(Work&& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  return pid;
}

void killAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST(OwnerLockAcrossProcesses, SecondProcessWaitsForTheTimeoutThenGetsLocked) {
  test::ScratchDir scratch;
  const ConfigRoot root = rootIn(scratch.path());
  ASSERT_TRUE(OwnerStore::open(root, OpenOptions{}).ok());

  std::array<int, 2> ready{};
  ASSERT_EQ(::pipe(ready.data()), 0);
  const pid_t child = spawn([&] {
    auto store = OwnerStore::open(root, OpenOptions{});
    auto session = store.ok() ? store->lock() : Result<OwnerSession>(makeError(ErrorCode::SystemFailure, ""));
    const char signal = session.ok() ? 'y' : 'n';
    (void)!::write(ready[1], &signal, 1);
    while (true) {
      ::pause();
    }
  });
  ::close(ready[1]);
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(signal, 'y');

  const auto start = std::chrono::steady_clock::now();
  auto refused = OwnerStore::open(root, OpenOptions{AccessMode::ReadWrite, 200ms});
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::Locked);
  EXPECT_EQ(refused.error().message, "Configuration is locked by another process; retry later");
  EXPECT_GE(waited, 200ms);

  // A read-only store is not excluded by the writer.
  EXPECT_TRUE(OwnerStore::open(root, OpenOptions{AccessMode::ReadOnly, 0ms}).ok());

  // The kernel drops the lock of a process that dies.
  killAndReap(child);
  EXPECT_TRUE(OwnerStore::open(root, OpenOptions{AccessMode::ReadWrite, 0ms}).ok());
}

TEST(OwnerLockAcrossProcesses, TwoStoresInOneProcessExcludeEachOther) {
  test::ScratchDir scratch;
  const ConfigRoot root = rootIn(scratch.path());
  auto first = OwnerStore::open(root, OpenOptions{AccessMode::ReadWrite, 0ms});
  auto second = OwnerStore::open(root, OpenOptions{AccessMode::ReadWrite, 0ms});
  ASSERT_TRUE(first.ok() && second.ok());
  auto held = first->lock();
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(second->lock().error().code, ErrorCode::Locked);
  EXPECT_EQ(second->collection("items").error().code, ErrorCode::Locked);
  // Closing other descriptors of the lock file does not drop the held lock.
  EXPECT_EQ(OwnerStore::open(root, OpenOptions{AccessMode::ReadWrite, 0ms}).error().code, ErrorCode::Locked);
  EXPECT_EQ(second->lock().error().code, ErrorCode::Locked);
}

constexpr std::size_t objectCount = 4;
constexpr std::size_t padBytes = 256 * 1024;

std::string payloadFor(long sequence) {
  const char fill = static_cast<char>('a' + sequence % 26);
  return "{\"seq\":" + std::to_string(sequence) + ",\"pad\":\"" + std::string(padBytes, fill) + "\"}";
}

long sequenceOf(const std::string& payload) {
  return std::stol(payload.substr(7, payload.find(',') - 7));
}

// Updates the objects round-robin with rising sequence numbers and acknowledges
// each completed update on the pipe.
[[noreturn]] void writerLoop(const ConfigRoot& root, const std::vector<ObjectId>& ids, long next, int ack) {
  auto store = OwnerStore::open(root, OpenOptions{});
  if (!store) {
    ::_exit(2);
  }
  const ObjectCollection objects = store->collection("objects").value();
  while (true) {
    const ObjectId& id = ids[static_cast<std::size_t>(next) % ids.size()];
    auto session = store->lock();
    auto current = session ? objects.read(session.value(), id) : Result<StoredObject>(session.error());
    if (!current || !objects.update(session.value(), id, payloadFor(next), current->revision)) {
      ::_exit(3);
    }
    if (::write(ack, &next, sizeof next) != sizeof next) {
      ::_exit(4);
    }
    ++next;
  }
}

TEST(CrashRecovery, WriterKilledAtRandomPointsLosesNothingAcknowledged) {
  test::ScratchDir scratch;
  const ConfigRoot root = rootIn(scratch.path());
  auto store = OwnerStore::open(root, OpenOptions{});
  ASSERT_TRUE(store.ok());
  const ObjectCollection objects = store->collection("objects").value();
  std::vector<ObjectId> ids;
  std::vector<long> acknowledged;
  for (std::size_t i = 0; i < objectCount; ++i) {
    auto created = objects.create(payloadFor(static_cast<long>(i)));
    ASSERT_TRUE(created.ok());
    ids.push_back(created->id);
    acknowledged.push_back(static_cast<long>(i));
  }
  long next = static_cast<long>(objectCount);

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::uniform_int_distribution<int> acksBeforeKill(0, 2);
  std::uniform_real_distribution<double> fractionOfUpdate(0.0, 1.2);
  // How long one update takes here, learnt from the gaps between
  // acknowledgements, so that the kills land at random points inside updates.
  auto updateTime = std::chrono::duration<double, std::milli>(20.0);

  const int rounds = ::velto::test::testRounds(20);
  for (int round = 0; round < rounds; ++round) {
    std::array<int, 2> acks{};
    ASSERT_EQ(::pipe(acks.data()), 0);
    const pid_t child = spawn([&] {
      ::close(acks[0]);
      writerLoop(root, ids, next, acks[1]);
    });
    ::close(acks[1]);
    auto acknowledge = [&](long sequence) {
      EXPECT_EQ(sequence, next);
      acknowledged[static_cast<std::size_t>(sequence) % objectCount] = sequence;
      ++next;
    };
    const int wanted = acksBeforeKill(random);
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < wanted; ++i) {
      long sequence = 0;
      ASSERT_EQ(::read(acks[0], &sequence, sizeof sequence), static_cast<ssize_t>(sizeof sequence))
          << "the writer stopped";
      acknowledge(sequence);
      const auto now = std::chrono::steady_clock::now();
      if (i > 0) {
        updateTime = 0.5 * updateTime + 0.5 * std::chrono::duration<double, std::milli>(now - last);
      }
      last = now;
    }
    std::this_thread::sleep_for(updateTime * fractionOfUpdate(random));
    killAndReap(child);
    long sequence = 0;
    while (::read(acks[0], &sequence, sizeof sequence) == sizeof sequence) {
      acknowledge(sequence);
    }
    ::close(acks[0]);

    // The store opens cleanly, every object reads whole, at its last
    // acknowledged revision or at the one that was in flight.
    auto reopened = OwnerStore::open(root, OpenOptions{AccessMode::ReadWrite, 0ms});
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    auto snapshot = reopened->collection("objects").value().readAll();
    ASSERT_TRUE(snapshot.ok());
    ASSERT_TRUE(snapshot->unreadable.empty()) << snapshot->unreadable.front().error.message;
    ASSERT_EQ(snapshot->objects.size(), objectCount);
    for (const StoredObject& object : snapshot->objects) {
      const auto index = static_cast<std::size_t>(std::find(ids.begin(), ids.end(), object.id) - ids.begin());
      ASSERT_LT(index, objectCount);
      const long stored = sequenceOf(object.payload);
      EXPECT_EQ(object.payload, payloadFor(stored)) << "torn payload in round " << round;
      if (stored != acknowledged[index]) {
        EXPECT_EQ(stored, next) << "round " << round << ": only the update in flight may differ";
        EXPECT_EQ(static_cast<std::size_t>(next) % objectCount, index);
        acknowledged[index] = stored;
        ++next;
      }
    }
  }

  ASSERT_GT(next, static_cast<long>(objectCount)) << "the writer never completed an update";
  RecordProperty("updates", std::to_string(next - static_cast<long>(objectCount)));

  // Opening the collection for a write removes whatever temporary file a
  // killed writer left behind.
  auto session = store->lock();
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(
      objects.update(session.value(), ids[0], "{}", objects.read(session.value(), ids[0])->revision).ok());
  for (const auto& entry : fs::directory_iterator(root.ownerDirectory() / "objects")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp-")) << entry.path();
  }
}

}  // namespace
}  // namespace velto::config
