// Speed of drafts: one save of a one-frame batch (journal append, meta record publication and
// their flushes) beside a one-row SQLite commit through Qt Sql (WAL, synchronous FULL) on the
// same disk, the file writes and flushes of one save alone (its floor), a full, verified load
// of a draft of 4,096 events and 20,000 changes, and the memory held by 200 open drafts.

#include "draft_bench_support.h"
#include "working_copy_files.h"

#include <velto/store/project_service.h>
#include <velto/store/zofta_crypto.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace velto::zofta;
namespace fs = std::filesystem;

fs::path scratchDirectory(const char* name) {
  return bench::scratchDirectory(std::string("draft-bench-") + name);
}

using bench::editFrame;
using bench::stoppedClock;

struct BenchDraft {
  explicit BenchDraft(const fs::path& root) : service(root, 4, stoppedClock()) {
    service.configureRepositoryRole(RepositoryRole::Private);
    projectId = service.createUnbornProject("network").id;
    branchId = service.branchId(projectId, "main")->toString();
  }
  void fresh() {
    draftId = service.createWorkingCopyForBranch(projectId, branchId, std::nullopt, session).draftId;
    token = service.acquireWorkingCopyLease(draftId, session, 120).token;
    generation = 0;
  }

  ProjectService service;
  std::string projectId;
  std::string branchId;
  std::string session = UuidV7::generate().toString();
  std::string draftId;
  std::string token;
  std::uint64_t generation = 0;
};

void BM_DraftSaveOneFrame(benchmark::State& state) {
  const fs::path dir = scratchDirectory("save");
  {
    BenchDraft draft(dir / "db");
    draft.fresh();
    for (auto _ : state) {
      state.PauseTiming();
      if (draft.generation == 4000) {
        draft.fresh();  // a journal holds at most 4,096 events
      }
      const std::vector<Bytes> frames{editFrame(200)};
      state.ResumeTiming();
      draft.service.saveWorkingCopyTransactions(draft.draftId, draft.session, draft.token, draft.generation,
                                                {}, frames, std::nullopt);
      ++draft.generation;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_DraftSaveOneFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void BM_SqliteCommitOneRow(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "working_copy_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  const fs::path dir = scratchDirectory("sqlite");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "drafts");
    db.setDatabaseName(QString::fromStdString((dir / "drafts.sqlite").string()));
    if (!db.open()) {
      state.SkipWithError(db.lastError().text().toStdString().c_str());
      return;
    }
    QSqlQuery setup(db);
    setup.exec("PRAGMA journal_mode=WAL");
    setup.exec("PRAGMA synchronous=FULL");
    setup.exec("CREATE TABLE events (id BLOB PRIMARY KEY, frame BLOB NOT NULL) WITHOUT ROWID");
    QSqlQuery insert(db);
    insert.prepare("INSERT INTO events (id, frame) VALUES (?, ?)");
    for (auto _ : state) {
      state.PauseTiming();
      const Bytes frame = editFrame(200);
      state.ResumeTiming();
      db.transaction();
      insert.bindValue(0, QByteArray(reinterpret_cast<const char*>(frame.data() + 9), 16));
      insert.bindValue(
          1, QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size())));
      insert.exec();
      db.commit();
    }
    insert.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("drafts");
  fs::remove_all(dir);
}
BENCHMARK(BM_SqliteCommitOneRow)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// The floor of a save that changes the candidate: what its files need on this disk and nothing
// else (a new candidate file of `range(0)` bytes, a journal append, a new meta file and its rename,
// each flushed, then the directory), for the ratio of a save's time to its flushes'.
void BM_DraftSaveFlushFloor(benchmark::State& state) {
  const fs::path dir = scratchDirectory("floor");
  const std::string candidate(static_cast<std::size_t>(state.range(0)), 'c');
  const std::string append(300, 'j');
  const std::string meta(900, 'm');
  const int journal = ::open((dir / "journal").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const int directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const auto writeFlushed = [](const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
      std::abort();
    }
    ::close(fd);
  };
  std::uint64_t n = 0;
  for (auto _ : state) {
    writeFlushed(dir / ("candidate-" + std::to_string(n % 2)), candidate);
    if (::write(journal, append.data(), append.size()) != static_cast<ssize_t>(append.size()) ||
        ::fsync(journal) != 0) {
      std::abort();
    }
    writeFlushed(dir / ".meta", meta);
    if (::rename((dir / ".meta").c_str(), (dir / "meta").c_str()) != 0 || ::fsync(directory) != 0) {
      std::abort();
    }
    ++n;
  }
  ::close(journal);
  ::close(directory);
  fs::remove_all(dir);
}
// A few changed records, and the candidate of a 10,000-junction network imported into a draft.
BENCHMARK(BM_DraftSaveFlushFloor)
    ->Arg(4096)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The process's resident size now, in MiB.
double residentDraftBenchMiB() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 200 drafts of 2,000 changes of 300 bytes each (0.6 MB of candidate each), each read once as a
// client opening it would: the decoded state kept in memory stays within its bound, least
// recently used out.
void BM_TwoHundredOpenDrafts(benchmark::State& state) {
  const fs::path dir = scratchDirectory("open-drafts");
  {
    BenchDraft draft(dir / "db");
    std::vector<std::string> drafts;
    std::vector<ModelChange> changes;
    for (std::uint32_t i = 0; i < 2000; ++i) {
      ModelKey key{};
      std::memcpy(key.data() + 12, &i, 4);
      changes.push_back(ModelChange{key, ModelRecord{3, {}, Bytes(300, static_cast<std::uint8_t>(i))}});
    }
    for (int i = 0; i < 200; ++i) {
      draft.fresh();
      draft.service.saveWorkingCopyChanges(draft.draftId, draft.session, draft.token, draft.generation,
                                           changes);
      drafts.push_back(draft.draftId);
    }
    working_copy::forgetCachedDrafts(dir / "db");
    const double before = residentDraftBenchMiB();
    for (auto _ : state) {
      for (const std::string& id : drafts) {
        benchmark::DoNotOptimize(draft.service.workingCopy(id, false).changes.size());
      }
    }
    const working_copy::CachedDraftUse use = working_copy::cachedDraftUse();
    state.counters["kept_drafts"] = static_cast<double>(use.drafts);
    state.counters["kept_MiB"] = static_cast<double>(use.bytes) / (1024.0 * 1024.0);
    state.counters["resident_growth_MiB"] = residentDraftBenchMiB() - before;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_TwoHundredOpenDrafts)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DraftFullLoad4096Events20000Changes(benchmark::State& state) {
  const fs::path dir = scratchDirectory("load");
  {
    BenchDraft draft(dir / "db");
    draft.fresh();
    std::vector<ModelChange> changes;
    for (std::uint32_t i = 0; i < maxDraftChanges; ++i) {
      ModelKey key{};
      std::memcpy(key.data() + 12, &i, 4);
      changes.push_back(ModelChange{key, ModelRecord{3, {}, Bytes(300, static_cast<std::uint8_t>(i))}});
    }
    draft.service.saveWorkingCopyChanges(draft.draftId, draft.session, draft.token, draft.generation++,
                                         changes);
    for (std::uint64_t saved = 0; saved < maxDraftEvents; saved += maxSaveBatchEvents) {
      std::vector<Bytes> frames;
      for (std::size_t i = 0; i < maxSaveBatchEvents; ++i) {
        frames.push_back(editFrame(1000));
      }
      draft.service.saveWorkingCopyTransactions(draft.draftId, draft.session, draft.token, draft.generation++,
                                                {}, frames, std::nullopt);
    }
    for (auto _ : state) {
      const WorkingCopyInfo loaded = draft.service.workingCopy(draft.draftId, true);
      if (loaded.events.size() != maxDraftEvents || loaded.changes.size() != maxDraftChanges) {
        state.SkipWithError("the draft did not load whole");
        break;
      }
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_DraftFullLoad4096Events20000Changes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
