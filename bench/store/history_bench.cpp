// Speed of the repository's history operations: a model commit of 10,000 changed records onto a
// repository of 100,000 (and one of 10,000 new records), a single-record commit with its fsyncs, a merge
// where each side changed 1,000 of 100,000 keys, and a history page of 1,000 revisions. Side by side: the
// same 10,000 writes into SQLite through Qt Sql (one transaction, WAL, synchronous FULL) onto a table of
// 100,000 rows, and git committing the same 10,000 blobs as one commit with "git fast-import".

#include <velto/store/repository.h>
#include <velto/store/zofta_crypto.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace velto::zofta;
namespace fs = std::filesystem;

// Must be a multiple of changedRecords, since the loaders fill the repository and the SQLite table
// in whole batches: here ten of 10,000.
constexpr std::uint32_t repositoryRecords = 100000;
constexpr std::uint32_t changedRecords = 10000;
constexpr std::size_t recordBytes = 300;

const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000d1");

fs::path scratchDirectory(const char* name) {
  std::string pattern =
      (fs::temp_directory_path() / (std::string("velto-history-bench-") + name + "-XXXXXX")).string();
  return fs::path(::mkdtemp(pattern.data()));
}

// Puts `n` in the last four of the 16 key bytes in the machine's own byte order, so distinct
// numbers give distinct keys, but on a little-endian machine key order is not numeric order.
ModelKey keyOf(std::uint32_t n) {
  ModelKey key{};
  key[0] = 0x42;
  std::memcpy(key.data() + 12, &n, 4);
  return key;
}

// About 300 bytes once encoded: a payload that differs with `version`.
Bytes recordPayload(std::uint32_t n, std::uint64_t version) {
  Bytes bytes(recordBytes - 20);
  // The seed depends only on `n` and `version`, so reruns write the same bytes: record 2 at
  // version 5 uses 2,000,011. Versions below 1,000,003 cannot collide with those of another
  // record.
  std::mt19937_64 random(n * 1000003ull + version);
  // 280 bytes are 35 whole words; the min keeps the last copy in bounds should the size stop being
  // a multiple of 8.
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    const std::uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, bytes.size() - i));
  }
  return bytes;
}

// Numbers wrap at repositoryRecords, so the changes hit existing records. With first 3, count
// 10,000 and stride 10 they are 3, 13, up to 99,993. Keep count x stride at or below
// repositoryRecords, or a batch can hold the same key twice.
std::vector<ModelChange> changes(std::uint32_t first, std::uint32_t count, std::uint32_t stride,
                                 std::uint64_t version) {
  std::vector<ModelChange> out;
  out.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t n = (first + i * stride) % repositoryRecords;
    out.push_back({keyOf(n), ModelRecord{1, {}, recordPayload(n, version)}});
  }
  return out;
}

CommitMetadata metadata() {
  return {*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000d2"), "bench", "commit"};
}

// A repository whose branch "main" holds 100,000 model records.
class LoadedRepository {
public:
  // Loads ten commits at version 0. The benchmarks write versions from 1 up, so their records
  // differ from the loaded ones.
  LoadedRepository() : dir_(scratchDirectory("model")) {
    repository = std::make_unique<Repository>(dir_);
    repository->createUnbornBranch(project, "main", std::nullopt, {});
    for (std::uint32_t first = 0; first < repositoryRecords; first += changedRecords) {
      repository->commitModel(project, "main", changes(first, changedRecords, 1, 0), metadata(), std::nullopt,
                              false, std::nullopt);
    }
  }
  ~LoadedRepository() {
    // The repository is closed before its directory is deleted under it.
    repository.reset();
    fs::remove_all(dir_);
  }

  std::unique_ptr<Repository> repository;

private:
  fs::path dir_;
};

// Times a commit of each batch `next` makes onto `loaded`, and counts what one commit adds to the
// pack: the format's share of the work.
template <typename NextBatch>
void timeModelCommits(benchmark::State& state, const NextBatch& next) {
  // Loaded outside the timed loop. The library may call a benchmark function several times to
  // settle the iteration count, and each call starts from a fresh repository.
  LoadedRepository loaded;
  std::uint64_t objects = 0;
  std::uint64_t packBytes = 0;
  for (auto _ : state) {
    // Building the batch and reading the counters stay outside the measured time, leaving the
    // commit alone in it.
    state.PauseTiming();
    std::vector<ModelChange> batch = next();
    const std::uint64_t objectsBefore = loaded.repository->objectCount();
    const std::uint64_t packBefore = loaded.repository->packSize();
    state.ResumeTiming();
    loaded.repository->commitModel(project, "main", std::move(batch), metadata(), std::nullopt, false,
                                   std::nullopt);
    state.PauseTiming();
    objects += loaded.repository->objectCount() - objectsBefore;
    packBytes += loaded.repository->packSize() - packBefore;
    state.ResumeTiming();
  }
  // Assumes that `next` returns exactly changedRecords changes per call.
  state.SetItemsProcessed(state.iterations() * changedRecords);
  state.counters["objects"] =
      benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kAvgIterations);
  state.counters["pack_bytes"] =
      benchmark::Counter(static_cast<double>(packBytes), benchmark::Counter::kAvgIterations);
}

void BM_ModelCommit10000Onto100000(benchmark::State& state) {
  // The version also shifts the first key: version 1 changes records 1, 11, up to 99,991 and
  // version 2 changes 2, 12, up to 99,992. Version 11 returns to the keys of version 1 with new
  // payloads, so no commit is empty.
  std::uint64_t version = 1;
  timeModelCommits(state, [&] {
    // Spread over the whole key space, as edits of a network are.
    const std::uint64_t v = version++;
    return changes(static_cast<std::uint32_t>(v), changedRecords, 10, v);
  });
}
BENCHMARK(BM_ModelCommit10000Onto100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A commit of 10,000 records that are new to the branch, as an import or a large addition to a
// network makes: many land where a leaf is and split it.
void BM_ModelCommit10000NewRecordsOnto100000(benchmark::State& state) {
  // Lives across iterations: the first batch takes 100,000 to 109,999, the second starts at
  // 110,000. changes() would wrap these back onto existing keys. The branch therefore grows during
  // the run.
  std::uint32_t next = repositoryRecords;
  timeModelCommits(state, [&] {
    std::vector<ModelChange> batch;
    batch.reserve(changedRecords);
    for (std::uint32_t i = 0; i < changedRecords; ++i, ++next) {
      batch.push_back({keyOf(next), ModelRecord{1, {}, recordPayload(next, 1)}});
    }
    return batch;
  });
}
BENCHMARK(BM_ModelCommit10000NewRecordsOnto100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Floors of that commit, measured alone. The SHA-256 of the objects one commit adds (10,000 values
// of about 300 bytes, as many leaves of 49 bytes and some 9,100 branches of 530 bytes, as the
// counters above show), together as the commit hashes them (several at a time where the processor
// allows).
void BM_FloorSha256OfOneCommitsObjects(benchmark::State& state) {
  // Paired by index with the sizes below: 29,100 objects and 8,343,000 bytes are hashed per
  // iteration.
  const std::size_t counts[] = {changedRecords, changedRecords, 9100};
  const std::size_t sizes[] = {303, 49, 530};
  std::vector<Bytes> objects;
  std::mt19937_64 random(7);
  for (std::size_t kind = 0; kind < 3; ++kind) {
    for (std::size_t i = 0; i < counts[kind]; ++i) {
      Bytes object(sizes[kind]);
      for (std::uint8_t& byte : object) {
        byte = static_cast<std::uint8_t>(random());
      }
      objects.push_back(std::move(object));
    }
  }
  // These point into the buffers of `objects`, which must stay alive and unresized until the loop
  // ends.
  std::vector<const std::uint8_t*> starts;
  std::vector<std::size_t> lengths;
  for (const Bytes& object : objects) {
    starts.push_back(object.data());
    lengths.push_back(object.size());
  }
  std::vector<Digest> digests(objects.size());
  for (auto _ : state) {
    crypto::sha256Each(starts.data(), lengths.data(), objects.size(), digests.data());
    benchmark::DoNotOptimize(digests.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_FloorSha256OfOneCommitsObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pack's append of one commit (9.6 MB, in the store's 256 KiB pieces onto the end of a growing
// file) and its flush to disk.
void BM_FloorPackAppendAndFlush(benchmark::State& state) {
  const fs::path dir = scratchDirectory("append");
  const int fd = ::open((dir / "pack").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot create the file");
    return;
  }
  const std::size_t bytes = 9'570'000;
  constexpr std::size_t piece = std::size_t{256} << 10;
  std::vector<std::uint8_t> buffer(bytes, 0x5A);
  std::uint64_t end = 0;
  for (auto _ : state) {
    for (std::size_t done = 0; done < bytes;) {
      // Each write stops at a piece boundary of the file, not of the buffer. The first iteration
      // writes 36 full pieces and 132,816 bytes; the second starts with 129,328 bytes to complete
      // that piece.
      const std::size_t n = std::min(bytes - done, piece - (end + done) % piece);
      if (::pwrite(fd, buffer.data() + done, n, static_cast<off_t>(end + done)) != static_cast<ssize_t>(n)) {
        state.SkipWithError("pwrite failed");
        break;
      }
      done += n;
    }
    if (::fsync(fd) != 0) {
      state.SkipWithError("fsync failed");
    }
    // The next iteration appends after this one, so each flush covers a file that has grown
    // instead of blocks overwritten in place.
    end += bytes;
  }
  ::close(fd);
  fs::remove_all(dir);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FloorPackAppendAndFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SingleRecordCommitWithFsyncs(benchmark::State& state) {
  LoadedRepository loaded;
  std::uint64_t version = 1;
  for (auto _ : state) {
    // 7919 shares no factor with 100,000, so the first 100,000 commits hit different records
    // scattered over the key space: commit 1 changes 7,919 and commit 13 changes 2,947 (102,947
    // wrapped). Making the one-record batch is timed too, but is tiny beside the commit.
    loaded.repository->commitModel(project, "main",
                                   changes(static_cast<std::uint32_t>(version * 7919), 1, 1, version),
                                   metadata(), std::nullopt, false, std::nullopt);
    ++version;
  }
}
BENCHMARK(BM_SingleRecordCommitWithFsyncs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Merge1000ChangedKeysPerSideOf100000(benchmark::State& state) {
  LoadedRepository loaded;
  Repository& repository = *loaded.repository;
  // Taken once, before any merge, so both branches of each round start from the same loaded
  // revision.
  const RevisionId base = repository.head(project, "main");
  std::uint64_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Branches of earlier rounds are kept, so each round needs names of its own.
    ++round;
    const std::string target = "target-" + std::to_string(round);
    const std::string source = "source-" + std::to_string(round);
    repository.createBranchAtRevision(project, target, "main", base);
    repository.createBranchAtRevision(project, source, "main", base);
    // The target changes records 0, 100, up to 99,900 and the source 50, 150, up to 99,950. The
    // sets are disjoint, so the merge has no conflict to report. Round 1 writes versions 2 and 3,
    // both different from the loaded 0.
    repository.commitModel(project, target, changes(0, 1000, 100, round * 2), metadata(), std::nullopt, false,
                           std::nullopt);
    repository.commitModel(project, source, changes(50, 1000, 100, round * 2 + 1), metadata(), std::nullopt,
                           false, std::nullopt);
    state.ResumeTiming();
    const MergeResult result = repository.mergeBranches(project, target, source, metadata(), std::nullopt,
                                                        std::nullopt, MergeOptions{});
    // A merge that stops early would give a misleadingly short time, so another status ends the
    // benchmark with an error.
    if (result.status != MergeStatus::merged) {
      state.SkipWithError("merge did not merge");
      return;
    }
  }
}
BENCHMARK(BM_Merge1000ChangedKeysPerSideOf100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryPageOf1000Revisions(benchmark::State& state) {
  const fs::path dir = scratchDirectory("history");
  {
    Repository repository(dir);
    repository.createUnbornBranch(project, "main", std::nullopt, {});
    // One revision more than the page holds, so the page is full and still has an older revision
    // behind it.
    for (std::uint32_t i = 0; i < 1001; ++i) {
      repository.commit(project, "main", {{keyOf(i), recordPayload(i, 0)}}, metadata(), std::nullopt);
    }
    for (auto _ : state) {
      benchmark::DoNotOptimize(repository.history(project, "main", 1000, std::nullopt));
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  fs::remove_all(dir);
}
BENCHMARK(BM_HistoryPageOf1000Revisions)->Unit(benchmark::kMillisecond)->UseRealTime();

// SQLite: a table of 100,000 records, then 10,000 of them replaced per transaction.
void BM_SqliteUpsert10000Onto100000(benchmark::State& state) {
  // QCoreApplication keeps references to argc and argv, so they must live as long as it does. All
  // are static because the function can be called repeatedly while a process may have only one
  // application object.
  static int argc = 1;
  static char name[] = "history_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  const fs::path dir = scratchDirectory("sqlite");
  {
    // The handle and its queries live in this inner block because they must be gone before
    // removeDatabase drops the named connection below.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "history");
    db.setDatabaseName(QString::fromStdString((dir / "records.sqlite").string()));
    if (!db.open()) {
      state.SkipWithError(db.lastError().text().toStdString().c_str());
      return;
    }
    QSqlQuery setup(db);
    setup.exec("PRAGMA journal_mode=WAL");
    // With WAL, FULL syncs the log at each commit, so the time includes reaching the disk as the
    // repository's commits do.
    setup.exec("PRAGMA synchronous=FULL");
    setup.exec("CREATE TABLE records (key BLOB PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID");
    // One transaction and one prepared statement serve the whole batch. Encoding the records
    // happens in here, so it is part of the measured time.
    const auto write = [&](const std::vector<ModelChange>& batch) {
      db.transaction();
      QSqlQuery upsert(db);
      upsert.prepare("INSERT OR REPLACE INTO records (key, value) VALUES (?, ?)");
      for (const ModelChange& change : batch) {
        const Bytes value = encodeModelRecord(*change.record);
        upsert.bindValue(0, QByteArray(reinterpret_cast<const char*>(change.key.data()), 16));
        upsert.bindValue(
            1, QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size())));
        upsert.exec();
      }
      db.commit();
    };
    for (std::uint32_t first = 0; first < repositoryRecords; first += changedRecords) {
      write(changes(first, changedRecords, 1, 0));
    }
    std::uint64_t version = 1;
    for (auto _ : state) {
      state.PauseTiming();
      // The same keys and payloads as the repository's 10,000-record commit makes at this version,
      // so the two times compare like with like.
      const auto batch = changes(static_cast<std::uint32_t>(version), changedRecords, 10, version);
      state.ResumeTiming();
      write(batch);
      ++version;
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("history");
  state.SetItemsProcessed(state.iterations() * changedRecords);
  fs::remove_all(dir);
}
BENCHMARK(BM_SqliteUpsert10000Onto100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// git: the same 10,000 encoded records as blobs of one commit, through one fast-import run.
void BM_GitFastImport10000Blobs(benchmark::State& state) {
  const fs::path dir = scratchDirectory("git");
  if (std::system(("git init --quiet --bare '" + dir.string() + "'").c_str()) != 0) {
    state.SkipWithError("git init failed");
    return;
  }
  std::uint64_t version = 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::string stream;
    std::string tree;
    // Marks count from 1 within each stream and tie a blob to its path: the first blob is :1 and
    // its tree line places it at r/1. The tree lines are gathered apart because they belong after
    // the commit header, which follows the blobs.
    std::size_t mark = 0;
    for (const ModelChange& change :
         changes(static_cast<std::uint32_t>(version), changedRecords, 10, version)) {
      const Bytes value = encodeModelRecord(*change.record);
      // The payload is binary and may contain newlines, so fast-import relies on this exact byte
      // count to find its end.
      stream += "blob\nmark :" + std::to_string(++mark) + "\ndata " + std::to_string(value.size()) + "\n";
      stream.append(reinterpret_cast<const char*>(value.data()), value.size());
      stream += "\n";
      tree += "M 100644 :" + std::to_string(mark) + " r/" + std::to_string(mark) + "\n";
    }
    // "data 6" is the length of the message "commit" and must change with it. No parent is named,
    // so each run's commit does not descend from the previous one; --force lets the branch move to
    // it anyway.
    stream += "commit refs/heads/main\ncommitter bench <bench@localhost> 1700000000 +0000\ndata 6\ncommit\n";
    stream += tree + "\n";
    state.ResumeTiming();
    // core.fsync=all makes git flush what it writes, to compare with the durable commits above.
    // Starting the process is inside the measured time.
    const std::string command = "git -c core.fsync=all -C '" + dir.string() + "' fast-import --quiet --force";
    FILE* pipe = ::popen(command.c_str(), "w");
    const bool written =
        pipe != nullptr && std::fwrite(stream.data(), 1, stream.size(), pipe) == stream.size();
    // pclose waits for git to finish, so the time covers the whole import. It is called before
    // `written` is tested, so the process is reaped after a short write too.
    if (pipe == nullptr || ::pclose(pipe) != 0 || !written) {
      state.SkipWithError("git fast-import failed");
      return;
    }
    ++version;
  }
  state.SetItemsProcessed(state.iterations() * changedRecords);
  fs::remove_all(dir);
}
BENCHMARK(BM_GitFastImport10000Blobs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
