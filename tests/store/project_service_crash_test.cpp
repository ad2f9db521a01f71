// Crash safety of the catalogue and the tracking state. A workload creates and renames projects,
// sets the role, registers remotes and records tracking refs; it is killed with SIGKILL at
// seeded moments, or a simulated power cut drops every write that was not flushed. On restart
// the state is exactly what the acknowledged operations made, plus possibly the interrupted
// one; no staged remnant survives and the root keeps its identity.

#include "power_loss_backend.h"
#include "project_files.h"
#include "project_service_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <thread>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;

// What the operations can change, as the service reports it.
struct State {
  std::map<std::string, std::pair<std::string, bool>> projects;  // id -> name, has branch "main"
  RepositoryRole role = RepositoryRole::Unconfigured;
  std::map<std::string, std::string> remotes;
  std::map<TrackingKey, std::optional<RevisionId>> refs;

  friend bool operator==(const State&, const State&) = default;
};

std::string describe(const State& state) {
  std::ostringstream out;
  out << "role " << project_files::roleText(state.role) << "; projects";
  for (const auto& [id, project] : state.projects) {
    out << ' ' << id << '=' << project_files::encodeName(project.first) << (project.second ? "+main" : "");
  }
  out << "; remotes " << state.remotes.size() << "; refs";
  for (const auto& [key, head] : state.refs) {
    out << ' ' << std::get<2>(key).substr(24) << '=' << (head ? head->toString().substr(24) : "-");
  }
  return out.str();
}

State readState(ProjectService& service) {
  State state;
  for (const ProjectInfo& info : service.listProjects()) {
    const auto branches = service.listBranches(info.id);
    state.projects[info.id] = {info.name, branches == std::vector<std::string>{"main"}};
    if (!branches.empty() && branches != std::vector<std::string>{"main"}) {
      ADD_FAILURE() << "project " << info.id << " has unexpected branches";
    }
  }
  state.role = service.repositoryRole();
  for (const RemoteRepository& remote : service.remoteRepositories()) {
    state.remotes[remote.repositoryId] = remote.endpoint;
  }
  for (const RemoteTrackingRef& ref : service.remoteTrackingRefs()) {
    state.refs[{ref.remoteRepositoryId, ref.projectId, ref.branchId}] = ref.observedHeadRevisionId;
  }
  return state;
}

// One operation as a line of tab-separated fields (names and endpoints hex-encoded).
using Op = std::vector<std::string>;

std::string encodeOp(const Op& op) {
  std::string line;
  for (const std::string& field : op) {
    line += (line.empty() ? "" : "\t") + field;
  }
  return line;
}

Op decodeOp(const std::string& line) {
  Op op;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) {
    op.push_back(field);
  }
  return op;
}

std::string unhex(const std::string& text) {
  return *project_files::decodeHex(text);
}

std::optional<RevisionId> headOf(const std::string& text) {
  return text == "-" ? std::nullopt : RevisionId::parse(text);
}

Op nextOp(const State& state, std::mt19937& random) {
  const unsigned pick = random() % 10;
  if (pick < 3 || state.projects.empty()) {
    const std::string name = "zone \xc3\xbc " + std::to_string(random() % 1000);
    const char* kinds[] = {"unborn", "clone", "first"};
    const std::string kind = kinds[random() % 3];
    // A project with a first revision gets its id from the service: "-" until acknowledged.
    const std::string id = kind == "first" ? "-" : UuidV7::generate().toString();
    return {"create", id, project_files::encodeName(name), kind};
  }
  if (pick < 6) {
    auto it = state.projects.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(random() % state.projects.size()));
    const std::string name = "renamed " + std::to_string(random() % 100000);
    return {"rename", it->first, project_files::encodeName(it->second.first),
            project_files::encodeName(name)};
  }
  if (state.role == RepositoryRole::Unconfigured && pick == 6) {
    return {"role", "private"};
  }
  if (pick < 8 || state.remotes.empty()) {
    if (state.remotes.size() < 64) {
      const std::string endpoint = "https://peer" + std::to_string(random()) + ".example/db";
      return {"remote", UuidV7::generate().toString(), project_files::encodeName(endpoint)};
    }
  }
  if (!state.refs.empty() && random() % 2 == 0) {
    auto it = state.refs.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(random() % state.refs.size()));
    const auto& [remote, project, branch] = it->first;
    const std::string expected = it->second ? it->second->toString() : "-";
    const std::string head = random() % 4 == 0 ? "-" : RevisionId::generate().toString();
    return {"ref", remote, project, branch, head, expected};
  }
  auto remote = state.remotes.begin();
  std::advance(remote, static_cast<std::ptrdiff_t>(random() % state.remotes.size()));
  return {"ref",
          remote->first,
          UuidV7::generate().toString(),
          UuidV7::generate().toString(),
          RevisionId::generate().toString(),
          "new"};
}

const CommitMetadata crashAuthor{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer", "first"};

// Performs the operation; returns the id of a project created with a first revision.
std::string perform(ProjectService& service, const Op& op) {
  if (op[0] == "create") {
    if (op[3] == "first") {
      return service.createProject(unhex(op[2]), crashAuthor).id;
    }
    if (op[3] == "unborn") {
      service.createUnbornProject(unhex(op[2]), op[1]);
    } else {
      service.provisionCloneTarget(op[1], unhex(op[2]));
    }
  } else if (op[0] == "rename") {
    service.renameProject(op[1], unhex(op[2]), unhex(op[3]));
  } else if (op[0] == "role") {
    service.configureRepositoryRole(RepositoryRole::Private);
  } else if (op[0] == "remote") {
    service.registerRemoteRepository(op[1], unhex(op[2]));
  } else {
    const RemoteTrackingRef ref{op[1], op[2], op[3], headOf(op[4])};
    if (op[5] == "new") {
      service.recordRemoteTrackingRef(ref, std::nullopt);
    } else {
      service.recordRemoteTrackingRef(ref, std::optional<std::optional<RevisionId>>(headOf(op[5])));
    }
  }
  return {};
}

void applyOp(State& state, const Op& op) {
  if (op[0] == "create") {
    state.projects[op[1]] = {unhex(op[2]), op[3] != "clone"};
  } else if (op[0] == "rename") {
    state.projects[op[1]].first = unhex(op[3]);
  } else if (op[0] == "role") {
    state.role = RepositoryRole::Private;
  } else if (op[0] == "remote") {
    state.remotes[op[1]] = unhex(op[2]);
  } else {
    state.refs[{op[1], op[2], op[3]}] = headOf(op[4]);
  }
}

// Where a workload says what it starts and what it finished.
struct Journal {
  virtual ~Journal() = default;
  virtual void begin(const Op& op) = 0;
  // `created`: the id of a project created with a first revision, else empty.
  virtual void acknowledge(const std::string& created) = 0;
};

// The operation as done: a created project's id filled in.
Op completed(Op op, const std::string& created) {
  if (!created.empty()) {
    op[1] = created;
  }
  return op;
}

void runWorkload(ProjectService& service, std::mt19937& random, int steps, Journal& journal) {
  State state = readState(service);
  for (int step = 0; step < steps; ++step) {
    const Op op = nextOp(state, random);
    journal.begin(op);
    const std::string created = perform(service, op);
    journal.acknowledge(created);
    applyOp(state, completed(op, created));
  }
}

// The acknowledged operations and the one that may have been interrupted.
struct Outcome {
  std::vector<Op> acknowledged;
  std::optional<Op> interrupted;
};

// Restarts on the root and checks it against `before` and the outcome; returns the state.
State verifyRestart(const fs::path& root, const State& before, const Outcome& outcome,
                    const std::string& identity) {
  ProjectService service(root, 4);
  EXPECT_EQ(service.repositoryId(), identity) << "the repository identity changed";
  State expected = before;
  for (const Op& op : outcome.acknowledged) {
    applyOp(expected, op);
  }
  const State actual = readState(service);
  State alternative = expected;
  if (outcome.interrupted && outcome.interrupted->at(1) == "-") {
    // An interrupted creation with a first revision may have published under an id of its own.
    for (const auto& [id, project] : actual.projects) {
      if (!expected.projects.contains(id)) {
        applyOp(alternative, completed(*outcome.interrupted, id));
        break;
      }
    }
  } else if (outcome.interrupted) {
    applyOp(alternative, *outcome.interrupted);
  }
  EXPECT_TRUE(actual == expected || actual == alternative)
      << "after " << outcome.acknowledged.size() << " acknowledged operations"
      << (outcome.interrupted ? " and the interrupted " + encodeOp(*outcome.interrupted) : std::string())
      << "\n actual:   " << describe(actual) << "\n expected: " << describe(expected);
  EXPECT_FALSE(fs::exists(root / "repository.tracking.tmp"));
  for (const auto& entry : fs::directory_iterator(root)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".repository-id-creating-"));
  }
  for (const auto& entry : fs::directory_iterator(root / "projects")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".creating-")) << entry.path();
    for (const auto& inner : fs::directory_iterator(entry.path())) {
      EXPECT_FALSE(inner.path().filename().string().starts_with(".project-meta-updating-")) << inner.path();
    }
  }
  return actual;
}

// A child journals over a pipe: "B" and the operation when it starts one, "A" when it is done.
class PipeJournal final : public Journal {
public:
  explicit PipeJournal(int fd) : fd_(fd) {}
  void begin(const Op& op) override { send("B\t" + encodeOp(op) + "\n"); }
  void acknowledge(const std::string& created) override {
    send("A\t" + (created.empty() ? std::string("-") : created) + "\n");
  }

private:
  void send(const std::string& line) {
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      ::_exit(3);
    }
  }
  int fd_;
};

Outcome parseJournal(const std::string& text) {
  Outcome outcome;
  std::istringstream in(text);
  std::string line;
  std::optional<Op> open;
  while (std::getline(in, line)) {
    if (in.eof()) {
      break;  // a torn last line: the child died while writing it
    }
    if (line.starts_with("A\t")) {
      const std::string created = line.substr(2);
      outcome.acknowledged.push_back(completed(*open, created == "-" ? std::string() : created));
      open.reset();
    } else if (line.starts_with("B\t")) {
      open = decodeOp(line.substr(2));
    }
  }
  outcome.interrupted = open;
  return outcome;
}

TEST(ProjectServiceCrashTest, KilledWorkloadKeepsExactlyWhatItAcknowledged) {
  test::ScratchDir dir("velto-project-kill");
  const fs::path root = dir.path() / "db";
  std::string identity;
  State state;
  {
    ProjectService service(root, 4);
    identity = service.repositoryId();
  }
  std::mt19937 random(0xCA7A);
  const int rounds = test::crashRounds(5);
  std::size_t acknowledged = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::uint32_t childSeed = random();
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeEnds[0]);
      try {
        ProjectService service(root, 4);
        std::mt19937 childRandom(childSeed);
        PipeJournal journal(pipeEnds[1]);
        runWorkload(service, childRandom, 400, journal);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "workload failed: %s\n", error.what());
        ::_exit(2);
      }
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // The first acknowledgement (however slow the machine), then a seeded while.
    const test::KilledChild killed = test::killOnceStarted(
        child, pipeEnds[0], [](const std::string& text) { return text.find("\nA\t") != std::string::npos; },
        std::chrono::milliseconds(random() % 200));
    ASSERT_TRUE(WIFSIGNALED(killed.status) || (WIFEXITED(killed.status) && WEXITSTATUS(killed.status) == 0))
        << "the workload failed on its own";
    const Outcome outcome = parseJournal(killed.journal);
    acknowledged += outcome.acknowledged.size();
    state = verifyRestart(root, state, outcome, identity);
    if (HasFailure()) {
      return;
    }
  }
  EXPECT_GT(acknowledged, 0u) << "the workload never got going";
}

class MemoryJournal final : public Journal {
public:
  void begin(const Op& op) override { outcome.interrupted = op; }
  void acknowledge(const std::string& created) override {
    outcome.acknowledged.push_back(completed(*outcome.interrupted, created));
    outcome.interrupted.reset();
  }
  Outcome outcome;
};

// Runs the workload on a new root under `backend` until the power goes; returns the journal and
// the identity the service started with (empty when it never started).
std::pair<Outcome, std::string> runServiceUntilPowerCut(const fs::path& root, test::PowerLossBackend& backend,
                                                        std::uint32_t seed, int steps) {
  MemoryJournal journal;
  std::string identity;
  const test::InstalledBackend installed(backend);
  try {
    ProjectService service(root, 4);
    identity = service.repositoryId();
    std::mt19937 random(seed);
    runWorkload(service, random, steps, journal);
  } catch (const std::exception& error) {
    EXPECT_TRUE(backend.powerIsOff()) << "the workload failed while the power was on: " << error.what();
  }
  return {journal.outcome, identity};
}

TEST(ProjectServiceCrashTest, FlushOrderKeepsAcknowledgedChangesWhateverTheDiskDrops) {
  constexpr int steps = 14;
  constexpr std::uint32_t seed = 0x5EED;
  std::uint64_t totalCalls = 0;
  {
    test::ScratchDir dir("velto-project-power-calibration");
    test::PowerLossBackend backend(dir.path() / "db", dir.path() / "shadow");
    const auto [outcome, identity] = runServiceUntilPowerCut(dir.path() / "db", backend, seed, steps);
    ASSERT_EQ(outcome.acknowledged.size(), static_cast<std::size_t>(steps));
    totalCalls = backend.mutatingCalls();
  }
  std::mt19937 random(0xD15C);
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  const int rounds = test::crashRounds(12);
  for (int round = 0; round < rounds; ++round) {
    const std::uint64_t cut = 1 + random() % totalCalls;
    SCOPED_TRACE("round " + std::to_string(round) + ", cut at call " + std::to_string(cut) + " of " +
                 std::to_string(totalCalls));
    test::ScratchDir dir("velto-project-power");
    const fs::path root = dir.path() / "db";
    test::PowerLossBackend backend(root, dir.path() / "shadow");
    backend.cutPowerAt(cut);
    const auto [outcome, identity] = runServiceUntilPowerCut(root, backend, seed, steps);
    backend.losePower(modes[round % 3], random);
    if (identity.empty()) {
      // The first start did not finish: whatever it published, a start now succeeds.
      ProjectService service(root, 4);
      EXPECT_TRUE(service.listProjects().empty());
      continue;
    }
    verifyRestart(root, State{}, outcome, identity);
    if (HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace velto::zofta
