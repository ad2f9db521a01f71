// Crash safety of draft saves. A writer holding the lease saves batches of edit events and
// changes; it is killed with SIGKILL at seeded moments, or a simulated power cut drops or tears
// every write that was not flushed (journal appends included). After each crash the draft loads
// fully verified as exactly the last acknowledged generation or the one after it, the next save
// cuts off any unpublished journal tail, and a restart leaves no file that no meta record names.

#include "power_loss_backend.h"
#include "working_copy_files.h"
#include "working_copy_support.h"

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

// The writer and verifyRestart acquire the lease under this same session. A killed writer never
// hands its lease back, so the restart asks for it as the session that may still hold it.
const std::string writerSession = "0190f5a7-3b2c-7d4e-8f01-00000000c0de";

// One save's input, kept as plain text so that it can cross a pipe and be built again on the other
// side. The frames and model changes are made anew on each call, so the comparison after a restart
// relies on equal text giving equal bytes.
struct Batch {
  std::vector<std::pair<std::string, std::string>> events;  // event id text, frame payload tail
  std::vector<std::pair<int, std::string>> changes;         // key number, value ("-": removal)

  std::vector<Bytes> frames() const {
    std::vector<Bytes> frames;
    for (const auto& [id, extra] : events) {
      frames.push_back(test::editFrame(*UuidV7::parse(id), extra));
    }
    return frames;
  }
  std::vector<ModelChange> modelChanges() const {
    std::vector<ModelChange> result;
    for (const auto& [key, value] : changes) {
      const ModelKey modelKey = test::byteKey(static_cast<std::uint8_t>(key));
      result.push_back(value == "-" ? test::removeChange(modelKey) : test::putChange(modelKey, value));
    }
    return result;
  }
};

// Draws 1 to 3 events and up to 3 changes. The event ids come from UuidV7::generate and not from
// `random`, so a seed repeats the shape of a batch but not its ids; that is why the journals
// record each batch instead of drawing it again from the seed.
Batch nextBatch(std::mt19937& random, std::uint64_t generation) {
  Batch batch;
  const unsigned events = 1 + random() % 3;
  for (unsigned i = 0; i < events; ++i) {
    batch.events.emplace_back(UuidV7::generate().toString(),
                              "g" + std::to_string(generation) + std::string(random() % 300, 'p'));
  }
  // Keeps the keys of one batch distinct. A key drawn twice is dropped, so a batch can hold fewer
  // changes than `changes` says.
  std::set<int> keys;
  const unsigned changes = random() % 4;
  for (unsigned i = 0; i < changes; ++i) {
    const int key = static_cast<int>(random() % 40);
    if (keys.insert(key).second) {
      batch.changes.emplace_back(key, random() % 4 == 0 ? "-" : "v" + std::to_string(generation));
    }
  }
  return batch;
}

// One line per batch: events, a tab, changes, with a comma after each item. An event with tail
// "g7pp", a put on key 5 and a removal of key 9 give the id, then ":g7pp,", a tab and "5=v7,9=-,".
// Nothing is escaped, which holds because nextBatch draws only ids, "g" or "v" with digits, runs
// of "p" and "-", none of which contains a separator or a newline.
std::string encodeBatch(const Batch& batch) {
  std::string line;
  for (const auto& [id, extra] : batch.events) {
    line += id + ':' + extra + ',';
  }
  line += '\t';
  for (const auto& [key, value] : batch.changes) {
    line += std::to_string(key) + '=' + value + ',';
  }
  return line;
}

// The reverse of encodeBatch, and it needs the tab that function writes. The comma after the last
// item yields no empty item, since getline stops at the end of the text, and a batch without
// changes leaves an empty second half and so no changes.
Batch decodeBatch(const std::string& line) {
  Batch batch;
  const std::size_t tab = line.find('\t');
  std::istringstream events(line.substr(0, tab));
  std::istringstream changes(line.substr(tab + 1));
  std::string item;
  while (std::getline(events, item, ',')) {
    batch.events.emplace_back(item.substr(0, item.find(':')), item.substr(item.find(':') + 1));
  }
  while (std::getline(changes, item, ',')) {
    batch.changes.emplace_back(std::stoi(item.substr(0, item.find('='))), item.substr(item.find('=') + 1));
  }
  return batch;
}

// The draft as the acknowledged saves made it.
struct DraftState {
  std::uint64_t generation = 0;
  std::vector<WorkingCopyEvent> events;
  std::vector<ModelChange> changes;

  // Frames are appended in save order and the generation grows by one for each batch, even one
  // without changes.
  void apply(const Batch& batch) {
    for (const Bytes& frame : batch.frames()) {
      events.push_back(working_copy::verifiedEditEvent(frame));
    }
    // The expected candidate is made with the store's own merge, so a mismatch after a restart
    // points at what was kept on disk rather than at a second merge written for the test.
    changes = mergedCandidate(changes, batch.modelChanges());
    ++generation;
  }
  friend bool operator==(const DraftState&, const DraftState&) = default;
};

// What the writer is known to have done, oldest save first. `interrupted` is a save that was begun
// and never acknowledged: it may or may not have reached the disk, so both results are accepted.
struct Outcome {
  std::vector<Batch> acknowledged;
  std::optional<Batch> interrupted;
};

// The writer calls begin before a save and acknowledge after it returns.
struct Journal {
  virtual ~Journal() = default;
  virtual void begin(const Batch& batch) = 0;
  virtual void acknowledge() = 0;
};

// Each save names the generation it builds on, counted here from the one the lease reports. When a
// save throws, its batch stays begun but not acknowledged.
void runWriter(ProjectService& service, const std::string& draftId, std::mt19937& random, int steps,
               Journal& journal) {
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draftId, writerSession, 120);
  std::uint64_t generation = lease.generation;
  for (int step = 0; step < steps; ++step) {
    const Batch batch = nextBatch(random, generation);
    // Recorded before the save: a crash inside the save can leave the new generation on disk, and
    // the check could not recognise it without knowing the batch.
    journal.begin(batch);
    service.saveWorkingCopyTransactions(draftId, writerSession, lease.token, generation, batch.modelChanges(),
                                        batch.frames(), std::nullopt);
    journal.acknowledge();
    ++generation;
  }
}

// Restarts on the root and checks the draft against `before` and the outcome; returns its state.
DraftState verifyRestart(const fs::path& root, const std::string& draftId, const DraftState& before,
                         const Outcome& outcome) {
  DraftState expected = before;
  for (const Batch& batch : outcome.acknowledged) {
    expected.apply(batch);
  }
  // With `before` at generation 4, two acknowledged saves and one interrupted, the draft must be
  // exactly generation 6 or exactly generation 7. Without an interrupted save only the first will
  // do.
  DraftState alternative = expected;
  if (outcome.interrupted) {
    alternative.apply(*outcome.interrupted);
  }
  ProjectService service(root, 4);
  const WorkingCopyInfo loaded = service.workingCopy(draftId, true);  // verifies digests and the chain
  const DraftState actual{loaded.generation, loaded.events, loaded.changes};
  EXPECT_EQ(loaded.eventCount, loaded.events.size());
  EXPECT_EQ(loaded.dirty, !loaded.changes.empty());
  EXPECT_TRUE(actual == expected || (outcome.interrupted && actual == alternative))
      << "after " << outcome.acknowledged.size() << " acknowledged saves"
      << (outcome.interrupted ? " and one interrupted" : "") << ": generation " << actual.generation
      << " with " << actual.events.size() << " events, expected " << expected.generation << " with "
      << expected.events.size();

  const fs::path copies = working_copy::workingCopyDirectory(root);
  const fs::path directory = copies / draftId;
  // Read after the service has opened the root and loaded the draft, so the directory listing
  // below shows what the restart left behind.
  const working_copy::StoredDraft stored = *working_copy::readDraftMeta(directory);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  std::set<std::string> referenced{"meta"};
  // A name of "-" means the draft has no such file.
  for (const std::string& name : {stored.files.candidate, stored.files.journal}) {
    if (name != "-") {
      referenced.insert(name);
    }
  }
  EXPECT_EQ(names, referenced) << "a restart leaves only what the meta record names";
  // The root holds a single draft, so a second entry beside it would be a leftover.
  EXPECT_EQ(std::distance(fs::directory_iterator(copies), fs::directory_iterator()), 1);

  // One more save cuts off whatever unpublished tail the journal has.
  if (stored.files.journal != "-") {
    const WorkingCopyLease lease = service.acquireWorkingCopyLease(draftId, writerSession, 120);
    std::mt19937 random(static_cast<std::uint32_t>(actual.generation));
    const Batch batch = nextBatch(random, actual.generation);
    service.saveWorkingCopyTransactions(draftId, writerSession, lease.token, actual.generation,
                                        batch.modelChanges(), batch.frames(), std::nullopt);
    const working_copy::StoredDraft after = *working_copy::readDraftMeta(directory);
    // The file must end where the meta record says the journal ends; bytes of an interrupted
    // append would make it longer.
    EXPECT_EQ(fs::file_size(directory / after.files.journal), after.files.journalBytes);
    DraftState next = actual;
    next.apply(batch);
    // The extra save is now part of the draft, so the caller's next round has to start from this
    // state and not from `actual`.
    return next;
  }
  return actual;
}

// A private root with one draft; returns the draft id.
std::string prepareRoot(const fs::path& root) {
  // `setup` is gone when this returns, before a caller opens its own ProjectService on the root.
  test::DraftRoot setup(root);
  return setup.createDraft(test::freshId()).draftId;
}

// Reports from the child to the test. Each line goes straight to the pipe with one write and no
// buffer in the process, so what was sent can still be read after SIGKILL.
class PipeJournal final : public Journal {
public:
  explicit PipeJournal(int fd) : fd_(fd) {}
  void begin(const Batch& batch) override { send("B\t" + encodeBatch(batch) + "\n"); }
  void acknowledge() override { send("A\n"); }

private:
  void send(const std::string& line) {
    // A failed or short write ends the child with status 3, which the test reports as the writer
    // failing on its own.
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      ::_exit(3);
    }
  }
  int fd_;
};

// Replays the lines: batch x, "A", batch y gives x acknowledged and y interrupted. An "A" needs a
// batch line before it, an order runWriter keeps.
Outcome parseJournal(const std::string& text) {
  Outcome outcome;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // A line that getline ends at the end of the text had no newline. Dropping a torn batch line
    // loses nothing, as its save had not started; dropping a torn "A" leaves the batch
    // interrupted, and then either generation passes.
    if (in.eof()) {
      break;  // a torn last line: the writer died while sending it
    }
    if (line == "A") {
      outcome.acknowledged.push_back(*outcome.interrupted);
      outcome.interrupted.reset();
    } else if (line.starts_with("B\t")) {
      outcome.interrupted = decodeBatch(line.substr(2));
    }
  }
  return outcome;
}

// All rounds work on one root, so each crash hits a draft that has already come through the
// earlier ones, and `state` carries what the last check found.
TEST(WorkingCopyCrashTest, KilledWriterLeavesTheLastAcknowledgedGenerationOrTheNext) {
  test::ScratchDir dir("velto-wc-kill");
  const fs::path root = dir.path() / "db";
  const std::string draftId = prepareRoot(root);
  DraftState state;
  std::mt19937 random(0xD2AF7);
  const int rounds = test::crashRounds(6);
  std::size_t acknowledged = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Drawn in the parent before the fork, so the parent's sequence of seeds and delays does not
    // depend on how far a child gets.
    const std::uint32_t childSeed = random();
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeEnds[0]);
      // The child leaves only through _exit. Returning would run the rest of the test a second
      // time and destroy its copy of `dir`, removing the directory the parent still needs.
      try {
        ProjectService service(root, 4);
        std::mt19937 childRandom(childSeed);
        PipeJournal journal(pipeEnds[1]);
        runWriter(service, draftId, childRandom, 600, journal);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "writer failed: %s\n", error.what());
        ::_exit(2);
      }
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // The wait is for a first acknowledgement, then a delay of 0 to 149 ms. "A" and a newline
    // cannot come from a batch line, which ends in a comma or a tab.
    const test::KilledChild killed = test::killOnceStarted(
        child, pipeEnds[0], [](const std::string& text) { return text.find("A\n") != std::string::npos; },
        std::chrono::milliseconds(random() % 150));
    // Being killed, or finishing all 600 saves first, is fine; exit codes 2 and 3 are the writer's
    // own errors.
    ASSERT_TRUE(WIFSIGNALED(killed.status) || (WIFEXITED(killed.status) && WEXITSTATUS(killed.status) == 0))
        << "the writer failed on its own";
    const Outcome outcome = parseJournal(killed.journal);
    acknowledged += outcome.acknowledged.size();
    state = verifyRestart(root, draftId, state, outcome);
    // Later rounds would start from a state already known to be wrong.
    if (HasFailure()) {
      return;
    }
  }
  EXPECT_GT(acknowledged, 0u) << "the writer never got going";
}

// For the simulated power cut the writer runs inside the test process, so plain memory outlives
// the crash.
class MemoryJournal final : public Journal {
public:
  void begin(const Batch& batch) override { outcome.interrupted = batch; }
  void acknowledge() override {
    outcome.acknowledged.push_back(*outcome.interrupted);
    outcome.interrupted.reset();
  }
  Outcome outcome;
};

Outcome runDraftUntilPowerCut(const fs::path& root, const std::string& draftId,
                              test::PowerLossBackend& backend, std::uint32_t seed, int steps) {
  MemoryJournal journal;
  // Declared before the service, so the service is destroyed first and its last calls still go
  // through `backend`.
  const test::InstalledBackend installed(backend);
  try {
    ProjectService service(root, 4);
    std::mt19937 random(seed);
    runWriter(service, draftId, random, steps, journal);
  } catch (const std::exception& error) {
    // An exception is the expected end of a cut run, but only once the power is off.
    EXPECT_TRUE(backend.powerIsOff()) << "the writer failed while the power was on: " << error.what();
  }
  return journal.outcome;
}

TEST(WorkingCopyCrashTest, PowerCutKeepsAcknowledgedSavesWhateverTheDiskDrops) {
  constexpr int steps = 10;
  constexpr std::uint32_t seed = 0x5A7E;
  std::uint64_t totalCalls = 0;
  {
    test::ScratchDir dir("velto-wc-power-calibration");
    const std::string draftId = prepareRoot(dir.path() / "db");
    test::PowerLossBackend backend(dir.path() / "db", dir.path() / "shadow");
    const Outcome outcome = runDraftUntilPowerCut(dir.path() / "db", draftId, backend, seed, steps);
    // The calibration run has no cut, so every save must succeed; only then does its call count
    // span the whole run.
    ASSERT_EQ(outcome.acknowledged.size(), static_cast<std::size_t>(steps));
    totalCalls = backend.mutatingCalls();
  }
  std::mt19937 random(0x70A5);
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  const int rounds = test::crashRounds(9);
  for (int round = 0; round < rounds; ++round) {
    // From 1 to totalCalls: with 200 calls, the remainder 0 to 199 becomes call 1 to 200.
    const std::uint64_t cut = 1 + random() % totalCalls;
    SCOPED_TRACE("round " + std::to_string(round) + ", cut at call " + std::to_string(cut) + " of " +
                 std::to_string(totalCalls));
    test::ScratchDir dir("velto-wc-power");
    const fs::path root = dir.path() / "db";
    // The draft is made before the backend is installed, so the cut falls in the writer's run and
    // not in the setup.
    const std::string draftId = prepareRoot(root);
    test::PowerLossBackend backend(root, dir.path() / "shadow");
    backend.cutPowerAt(cut);
    const Outcome outcome = runDraftUntilPowerCut(root, draftId, backend, seed, steps);
    // The run has returned, so its service is closed before the unflushed writes are lost. The
    // nine default rounds use each loss mode three times.
    backend.losePower(modes[round % 3], random);
    verifyRestart(root, draftId, DraftState{}, outcome);
    if (HasFailure()) {
      return;
    }
  }
}

// A save whose candidate is the spare's bytes already (an undo after a save) leaves that file
// unflushed; one that writes over the spare flushes what it wrote. The power goes right after each
// save of a row that meets both kinds: whatever the disk drops, the draft reads as that save left it.
TEST(WorkingCopyCrashTest, PowerCutAfterASaveOverTheSpareCandidateKeepsTheSave) {
  const std::string first(12000, 'a');
  std::string second = first;
  // Ten bytes replace ten, so `second` is as long as `first` and only the content tells them
  // apart; `third` is `first` with 1000 bytes more.
  second.replace(5000, 10, "second....");
  const std::string third = first + std::string(1000, 'c');
  // Each save's one record; the third and fourth are the spare's bytes again, the last two not.
  const std::vector<std::string> saves = {first, second, first, second, third, first};
  const std::string session = test::freshId();
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  std::mt19937 random(0x5BA2E);
  // Each count and loss mode gets a fresh root, so the cut comes right after save `count` with
  // nothing written since.
  for (std::size_t count = 1; count <= saves.size(); ++count) {
    for (const test::PowerLossBackend::Loss mode : modes) {
      SCOPED_TRACE("power cut after save " + std::to_string(count) + ", loss mode " +
                   std::to_string(static_cast<int>(mode)));
      test::ScratchDir dir("velto-wc-power-spare");
      const fs::path root = dir.path() / "db";
      const std::string draftId = prepareRoot(root);
      std::uint64_t generation = 0;
      {
        test::PowerLossBackend backend(root, dir.path() / "shadow");
        {
          const test::InstalledBackend installed(backend);
          ProjectService service(root, 4);
          const WorkingCopyLease lease = service.acquireWorkingCopyLease(draftId, session, 120);
          generation = lease.generation;
          for (std::size_t i = 0; i < count; ++i) {
            generation = service
                             .saveWorkingCopyChanges(draftId, session, lease.token, generation,
                                                     {test::putChange(test::byteKey(1), saves[i])})
                             .generation;
          }
        }
        // The inner scope has closed the service and removed the backend by now; the restart below
        // reads what is left on the real file system.
        backend.losePower(mode, random);
      }
      ProjectService restarted(root, 4);
      const WorkingCopyInfo after = restarted.workingCopy(draftId, false);
      EXPECT_EQ(after.generation, generation);
      // All saves put the same key, so one change must remain, with the value of the last save.
      EXPECT_EQ(after.changes, std::vector<ModelChange>{test::putChange(test::byteKey(1), saves[count - 1])});
    }
  }
}

}  // namespace
}  // namespace velto::zofta
