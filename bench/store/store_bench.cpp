// Speed of the versioned store engine: durable writes of many small objects and of one large
// one, side by side with the same writes into SQLite (Qt Sql, one transaction, synchronous
// FULL); lookups among a million objects; opening that repository, beside the floors of its
// work; rebuilding its sidecar.

#include "large_table_allocator.h"
#include "native_store.h"
#include "pack_format.h"
#include "store_io.h"

#include <velto/store/repository.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace {

using namespace velto::zofta;
namespace fs = std::filesystem;

fs::path scratchDirectory(const char* name) {
  std::string pattern =
      (fs::temp_directory_path() / (std::string("velto-store-bench-") + name + "-XXXXXX")).string();
  return fs::path(::mkdtemp(pattern.data()));
}

// Distinct payloads: a counter in the first bytes, the rest pseudo-random.
Bytes payload(std::uint64_t serial, std::size_t size) {
  Bytes bytes(size);
  std::mt19937_64 random(serial);
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
  }
  std::memcpy(bytes.data(), &serial, std::min<std::size_t>(8, size));
  return bytes;
}

detail::NativeStore& native(Repository& repository) {
  return detail::RepositoryAccess::native(repository);
}

// One batch of objects stored and made durable in one operation.
void storeBatch(Repository& repository, std::uint64_t& serial, int count, std::size_t size) {
  auto& store = native(repository);
  const detail::OperationLock lock(store, true);
  for (int i = 0; i < count; ++i) {
    store.store(payload(serial++, size));
  }
  store.syncPack();
}

void storeAndSync(benchmark::State& state, int count, std::size_t size) {
  const fs::path dir = scratchDirectory("write");
  std::uint64_t serial = 0;
  {
    Repository repository(dir);
    for (auto _ : state) {
      storeBatch(repository, serial, count, size);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
  fs::remove_all(dir);
}

void BM_StoreAndSync10000Of300Bytes(benchmark::State& state) {
  storeAndSync(state, 10000, 300);
}
BENCHMARK(BM_StoreAndSync10000Of300Bytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreAndSyncOne16MiB(benchmark::State& state) {
  storeAndSync(state, 1, 16 << 20);
}
BENCHMARK(BM_StoreAndSyncOne16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same writes into SQLite: a digest and a blob per row, one transaction, synchronous FULL.
void sqliteWrites(benchmark::State& state, int count, std::size_t size) {
  static int argc = 1;
  static char name[] = "store_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  const fs::path dir = scratchDirectory("sqlite");
  std::uint64_t serial = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
    db.setDatabaseName(QString::fromStdString((dir / "objects.sqlite").string()));
    if (!db.open()) {
      state.SkipWithError(db.lastError().text().toStdString().c_str());
      return;
    }
    QSqlQuery setup(db);
    setup.exec("PRAGMA synchronous=FULL");
    setup.exec("CREATE TABLE objects (digest BLOB PRIMARY KEY, content BLOB NOT NULL) WITHOUT ROWID");
    for (auto _ : state) {
      db.transaction();
      QSqlQuery insert(db);
      insert.prepare("INSERT OR IGNORE INTO objects (digest, content) VALUES (?, ?)");
      for (int i = 0; i < count; ++i) {
        const Bytes bytes = payload(serial++, size);
        const Digest digest = sha256(bytes);
        insert.bindValue(0, QByteArray(reinterpret_cast<const char*>(digest.data()), 32));
        insert.bindValue(
            1, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        insert.exec();
      }
      db.commit();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("bench");
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
  fs::remove_all(dir);
}

void BM_SqliteInsert10000Of300Bytes(benchmark::State& state) {
  sqliteWrites(state, 10000, 300);
}
BENCHMARK(BM_SqliteInsert10000Of300Bytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SqliteInsertOne16MiB(benchmark::State& state) {
  sqliteWrites(state, 1, 16 << 20);
}
BENCHMARK(BM_SqliteInsertOne16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A repository of a million small objects, built once for the lookup, open and rebuild runs.
constexpr std::uint64_t millionObjects = 1000000;

class MillionRepository {
public:
  MillionRepository() : dir_(scratchDirectory("million")) {
    Repository repository(dir_);
    std::uint64_t serial = 0;
    while (serial < millionObjects) {
      storeBatch(repository, serial, 100000, 32);
    }
  }
  ~MillionRepository() { fs::remove_all(dir_); }
  const fs::path& path() const { return dir_; }

private:
  fs::path dir_;
};

const fs::path& millionRepository() {
  static const MillionRepository repository;
  return repository.path();
}

// Lookups of `distinct` known digests in turn; without the location cache every one probes the
// slot table and reads its sidecar entry.
void lookups(benchmark::State& state, std::uint64_t distinct, bool locationCache) {
  Repository repository(millionRepository());
  auto& store = native(repository);
  std::vector<Digest> digests;
  for (std::uint64_t i = 0; i < distinct; ++i) {
    digests.push_back(sha256(payload((i * 7919) % millionObjects, 32)));
  }
  const detail::OperationLock lock(store, true);
  std::size_t next = 0;
  for (auto _ : state) {
    if (!locationCache) {
      store.locationCache.clear();
    }
    benchmark::DoNotOptimize(store.indexLocation(digests[next]));
    next = (next + 1) % digests.size();
  }
}

void BM_LookupAmongAMillion(benchmark::State& state) {
  lookups(state, 4096, true);
}
BENCHMARK(BM_LookupAmongAMillion);

void BM_LookupAmongAMillionUncachedLocation(benchmark::State& state) {
  lookups(state, 100000, false);
}
BENCHMARK(BM_LookupAmongAMillionUncachedLocation);

void BM_OpenAMillionObjectRepository(benchmark::State& state) {
  const fs::path& dir = millionRepository();
  for (auto _ : state) {
    Repository repository(dir);
    benchmark::DoNotOptimize(native(repository).indexCount);
  }
}
BENCHMARK(BM_OpenAMillionObjectRepository)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floors of that open, on the same sidecar: what any open of this format does whatever its code.
// It reads the sidecar (a million entries of 52 bytes) from the page cache, checks every entry's
// checksum, and sets up its tables: the ordinals' locations in order and a slot for every digest
// at random in a table of the open's size, allocated afresh (linear probing, the least a table
// without order needs).
// The sidecar's entries, read once.
struct MillionSidecar {
  std::vector<std::uint8_t> bytes;
  std::size_t entries = 0;
  const std::uint8_t* entry(std::size_t i) const {
    return bytes.data() + format::indexHeaderBytes + i * format::indexEntryBytes;
  }
};

MillionSidecar millionSidecar() {
  std::ifstream in(millionRepository() / "objects.idx", std::ios::binary);
  MillionSidecar sidecar;
  sidecar.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  sidecar.entries = (sidecar.bytes.size() - format::indexHeaderBytes) / format::indexEntryBytes;
  return sidecar;
}

void BM_FloorReadMillionEntrySidecar(benchmark::State& state) {
  const fs::path path = millionRepository() / "objects.idx";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const auto size = static_cast<std::uint64_t>(fs::file_size(path));
  // The open's pieces: 8,192 entries at a time into one buffer.
  std::vector<std::uint8_t> buffer(8192 * format::indexEntryBytes);
  for (auto _ : state) {
    for (std::uint64_t at = 0; at < size; at += buffer.size()) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
      if (::pread(fd, buffer.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
        state.SkipWithError("short read of the sidecar");
        break;
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  ::close(fd);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_FloorReadMillionEntrySidecar)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorChecksumsOfAMillionEntries(benchmark::State& state) {
  const MillionSidecar sidecar = millionSidecar();
  std::vector<std::uint32_t> checksums(sidecar.entries);
  for (auto _ : state) {
    indexChecksums(sidecar.entry(0), format::indexEntryBytes, sidecar.entries, checksums.data());
    benchmark::DoNotOptimize(checksums.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sidecar.entries));
}
BENCHMARK(BM_FloorChecksumsOfAMillionEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorTablesOfAMillionEntries(benchmark::State& state) {
  const MillionSidecar sidecar = millionSidecar();
  const std::size_t entries = sidecar.entries;
  std::vector<std::uint32_t> fingerprints(entries);
  std::size_t slotCount = 16;
  while (slotCount < 10 * entries / 7 + 2) {
    slotCount *= 2;
  }
  const std::size_t mask = slotCount - 1;
  constexpr std::size_t lookAhead = 16;
  for (auto _ : state) {
    // Where each digest goes, worked out before the table is touched, as the open does.
    for (std::size_t i = 0; i < entries; ++i) {
      Digest digest{};
      std::memcpy(digest.data(), sidecar.entry(i), 32);
      fingerprints[i] = detail::NativeStore::indexFingerprint(digest);
    }
    std::vector<std::uint64_t, detail::LargeTableAllocator<std::uint64_t>> table(slotCount, 0);
    std::vector<std::uint64_t> offsets(entries);
    std::vector<std::uint32_t> lengths(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      if (i + lookAhead < entries) {
        __builtin_prefetch(table.data() + (fingerprints[i + lookAhead] & mask));
      }
      offsets[i] = i;
      lengths[i] = 32;
      std::size_t slot = fingerprints[i] & mask;
      while (table[slot] != 0) {
        slot = (slot + 1) & mask;
      }
      table[slot] = std::uint64_t{fingerprints[i]} << 32 | (i + 1);
    }
    benchmark::DoNotOptimize(table.data());
    benchmark::DoNotOptimize(offsets.data());
    benchmark::DoNotOptimize(lengths.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_FloorTablesOfAMillionEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RebuildSidecarOfAMillion(benchmark::State& state) {
  const fs::path& dir = millionRepository();
  for (auto _ : state) {
    {
      std::fstream sidecar(dir / "objects.idx", std::ios::in | std::ios::out | std::ios::binary);
      sidecar.seekp(6);
      sidecar.put('9');  // a wrong header: the open rebuilds from the pack
    }
    Repository repository(dir);
    benchmark::DoNotOptimize(native(repository).indexCount);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(dir / "objects.pack")));
}
BENCHMARK(BM_RebuildSidecarOfAMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
