// Speed of revision bundles, repository verification and compaction, each beside git on a
// repository holding the same blobs and commits:
//   - full export and import of a 200-revision history of a 10,000-junction network (10,000
//     junction records and 10,000 pipe records referencing two junctions each; every later
//     revision changes 50 records), against "git bundle create" and "git bundle unbundle";
//   - `verifyRepository` of that history against "git fsck --full";
//   - compaction of a pack of which half is orphaned objects against "git repack -a -d". The
//     pack holds 128 MiB by default; VELTO_BENCH_COMPACT_BYTES sets another size (1073741824 for
//     the full 1 GiB);
//   - one SHA-256 pass over the bundle's bytes, the least a verified export or import costs;
//   - the logical graph verification of the bundle's objects held in memory, which git's bundles
//     have no counterpart of;
//   - the floors of the writes: the bundle's bytes written and flushed once, and 200 flushed
//     binding files (one per revision) published as an import publishes them.
// Bytes per second are those of the bundle (or of the pack before compaction). The bundles'
// benchmarks also count the objects each side's bundle carries (`objects`) and give the time per
// object (`s_per_object`): the store's format cuts the same records into more, smaller objects.

#include "logical_graph_verification.h"
#include "native_store.h"
#include "revision_bundle_format.h"
#include "store_io.h"

#include <velto/store/repository.h>
#include <velto/store/revision_bundle.h>
#include <velto/store/scratch_file.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

namespace {

using namespace velto::zofta;
namespace fs = std::filesystem;

constexpr std::uint32_t junctions = 10000;
constexpr std::uint32_t revisions = 200;
constexpr std::uint32_t changesPerRevision = 50;

const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000e1");
const CommitMetadata commit{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "bench", "change"};

fs::path scratchDirectory(const char* name) {
  std::string pattern =
      (fs::temp_directory_path() / (std::string("velto-bundle-bench-") + name + "-XXXXXX")).string();
  return fs::path(::mkdtemp(pattern.data()));
}

bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The objects in a git repository's packs ("in-pack" of "git count-objects -v"), or 0.
std::uint64_t gitPackedObjects(const fs::path& git) {
  FILE* out = ::popen(("git -C '" + git.string() + "' count-objects -v 2>/dev/null").c_str(), "r");
  if (out == nullptr) {
    return 0;
  }
  std::uint64_t count = 0;
  char line[256];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    unsigned long long value = 0;
    if (std::sscanf(line, "in-pack: %llu", &value) == 1) {
      count = value;
    }
  }
  ::pclose(out);
  return count;
}

// One blob of a fast-import stream; `mark` 0 gives it none.
void appendGitBlob(std::string& stream, const Bytes& value, std::size_t mark) {
  stream += "blob\n";
  if (mark != 0) {
    stream += "mark :" + std::to_string(mark) + "\n";
  }
  stream += "data " + std::to_string(value.size()) + "\n";
  stream.append(reinterpret_cast<const char*>(value.data()), value.size());
  stream += "\n";
}

ModelKey keyOf(std::uint32_t n) {
  ModelKey key{};
  key[0] = 0x42;
  key[12] = static_cast<std::uint8_t>(n >> 24);
  key[13] = static_cast<std::uint8_t>(n >> 16);
  key[14] = static_cast<std::uint8_t>(n >> 8);
  key[15] = static_cast<std::uint8_t>(n);
  return key;
}

// Record n: junctions 0..9,999 (about 120 bytes), pipes 10,000..19,999 (about 160 bytes) joining
// two junctions; `version` changes the payload.
ModelRecord recordOf(std::uint32_t n, std::uint32_t version) {
  ModelRecord record;
  const bool pipe = n >= junctions;
  record.kind = pipe ? 4 : 1;
  if (pipe) {
    const std::uint32_t i = n - junctions;
    record.references = {keyOf(i), keyOf((i * 7919 + 1) % junctions)};
  }
  std::mt19937 random(n * 1000003u + version);
  record.payload.resize(pipe ? 120 : 100);
  for (auto& byte : record.payload) {
    byte = static_cast<std::uint8_t>(random());
  }
  return record;
}

RevisionId revisionIdOf(std::uint32_t revision) {
  char text[] = "0190f5a7-3b2c-7d4e-8f01-000000000000";
  std::snprintf(text + 24, 13, "%012x", 0x100000u + revision);
  return *RevisionId::parse(text);
}

// The history in the store and the same records as git blobs ("r/<n / 100>/<n % 100>").
struct NetworkHistory {
  fs::path directory;
  fs::path store;
  fs::path git;
  std::uint64_t bundleBytes = 0;
  std::string bundleDigest;
  // The objects each side's bundle carries: the trie nodes, values and revisions of the store,
  // the blobs, trees and commits of git.
  std::uint64_t bundleObjects = 0;
  std::uint64_t gitObjects = 0;

  NetworkHistory()
      : directory(scratchDirectory("history")), store(directory / "store"), git(directory / "git") {
    Repository repository(store);
    // Fixed identities and times: the bundle's bytes are the same in every run (its digest is the
    // export's label).
    repository.createUnbornBranch(project, "main", *BranchId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000b7"),
                                  {});
    run("git init --quiet --bare '" + git.string() + "'");
    FILE* fastImport =
        ::popen(("git -C '" + git.string() + "' fast-import --quiet --force >/dev/null").c_str(), "w");
    std::mt19937 random(7);
    std::size_t mark = 0;
    for (std::uint32_t revision = 0; revision < revisions; ++revision) {
      std::vector<ModelChange> changes;
      if (revision == 0) {
        for (std::uint32_t n = 0; n < 2 * junctions; ++n) {
          changes.push_back({keyOf(n), recordOf(n, 0)});
        }
      } else {
        std::set<std::uint32_t> picked;
        while (picked.size() < changesPerRevision) {
          picked.insert(random() % (2 * junctions));
        }
        for (const std::uint32_t n : picked) {
          changes.push_back({keyOf(n), recordOf(n, revision)});
        }
      }
      std::string stream;
      std::string tree;
      for (const ModelChange& change : changes) {
        appendGitBlob(stream, encodeModelRecord(*change.record), ++mark);
        const std::uint32_t n = static_cast<std::uint32_t>(change.key[12]) << 24 | change.key[13] << 16 |
                                change.key[14] << 8 | change.key[15];
        tree += "M 100644 :" + std::to_string(mark) + " r/" + std::to_string(n / 100) + "/" +
                std::to_string(n % 100) + "\n";
      }
      stream += "commit refs/heads/main\ncommitter bench <bench@localhost> " +
                std::to_string(1700000000 + revision) + " +0000\ndata 6\nchange\n" + tree + "\n";
      std::fwrite(stream.data(), 1, stream.size(), fastImport);
      const ReservedRevision reserved{revisionIdOf(revision), 1700000000000 + revision};
      repository.commitModel(project, "main", std::move(changes), commit, std::nullopt, false, reserved);
    }
    ::pclose(fastImport);
    run("git -C '" + git.string() + "' repack -a -d -q");
    run("git -C '" + git.string() + "' bundle create '" + (directory / "git.bundle").string() + "' main");
    ScratchFile file = repository.createScratchFile();
    repository.exportRevisionBundle(project, "main", file.fd(), {});
    bundleBytes = static_cast<std::uint64_t>(::lseek(file.fd(), 0, SEEK_END));
    std::FILE* out = std::fopen((directory / "store.bundle").c_str(), "wb");
    std::vector<char> buffer(bundleBytes);
    if (::pread(file.fd(), buffer.data(), buffer.size(), 0) != static_cast<ssize_t>(buffer.size())) {
      std::abort();
    }
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    std::fclose(out);
    bundleDigest = toHex(sha256(Bytes(buffer.begin(), buffer.end())));
    bool incremental = false;
    bool fork = false;
    bundle::decodeForm(reinterpret_cast<const std::uint8_t*>(buffer.data()), incremental, fork);
    bundleObjects =
        bundle::decodeHeader(reinterpret_cast<const std::uint8_t*>(buffer.data()), incremental, fork).count;
    gitObjects = gitPackedObjects(git);
  }
  ~NetworkHistory() { fs::remove_all(directory); }
};

NetworkHistory& history() {
  static NetworkHistory instance;
  return instance;
}

// The exported bundle's bytes, read whole; false (the benchmark skipped) when they cannot be.
bool readBundleBytes(benchmark::State& state, const NetworkHistory& h, Bytes& bytes) {
  std::FILE* in = std::fopen((h.directory / "store.bundle").c_str(), "rb");
  bool whole = false;
  if (in != nullptr) {
    bytes.resize(h.bundleBytes);
    whole = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    std::fclose(in);
  }
  if (!whole) {
    state.SkipWithError("bundle unreadable");
  }
  return whole;
}

// How many objects one iteration carries and the time per object (in seconds): the two formats
// cut the same records into different numbers of objects.
void reportObjects(benchmark::State& state, std::uint64_t objects) {
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["s_per_object"] =
      benchmark::Counter(static_cast<double>(objects),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each export from a newly opened handle, which proves the whole graph (the open not timed).
// The export's phases, averaged over the iterations.
void reportExportPhases(benchmark::State& state, const BundleExportProfile& profile) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["collect_ms"] = profile.collectMs / n;
  state.counters["check_ms"] = profile.checkMs / n;
  state.counters["verify_ms"] = profile.verifyMs / n;
  state.counters["write_ms"] = profile.writeMs / n;
}

void BM_BundleExportFull(benchmark::State& state) {
  NetworkHistory& h = history();
  BundleExportProfile profile;
  for (auto _ : state) {
    state.PauseTiming();
    auto repository = std::make_unique<Repository>(h.store);
    ScratchFile file = repository->createScratchFile();
    state.ResumeTiming();
    repository->exportRevisionBundle(project, "main", file.fd(), {}, &profile);
    state.PauseTiming();
    repository.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * h.bundleBytes));
  state.SetLabel("sha256 " + h.bundleDigest);
  reportExportPhases(state, profile);
  reportObjects(state, h.bundleObjects);
}
BENCHMARK(BM_BundleExportFull)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same export from a handle that has verified the branch's history already (an earlier
// export or a repository verification, the pack and index unchanged since).
void BM_BundleExportFullVerifiedBefore(benchmark::State& state) {
  NetworkHistory& h = history();
  Repository repository(h.store);
  {
    ScratchFile file = repository.createScratchFile();
    repository.exportRevisionBundle(project, "main", file.fd(), {});
  }
  BundleExportProfile profile;
  for (auto _ : state) {
    ScratchFile file = repository.createScratchFile();
    repository.exportRevisionBundle(project, "main", file.fd(), {}, &profile);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * h.bundleBytes));
  reportExportPhases(state, profile);
  reportObjects(state, h.bundleObjects);
}
BENCHMARK(BM_BundleExportFullVerifiedBefore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of a verified export or import: one SHA-256 pass over every object of the bundle.
void BM_Sha256OfTheBundleObjects(benchmark::State& state) {
  NetworkHistory& h = history();
  Bytes bytes;
  if (!readBundleBytes(state, h, bytes)) {
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(sha256(bytes));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * h.bundleBytes));
}
BENCHMARK(BM_Sha256OfTheBundleObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same floor as the export, the import and the compaction check objects: each of the bundle's
// objects hashed on its own, several at a time where the processor allows.
void BM_Sha256OfEachBundleObject(benchmark::State& state) {
  NetworkHistory& h = history();
  Bytes bytes;
  if (!readBundleBytes(state, h, bytes)) {
    return;
  }
  bool incremental = false;
  bool fork = false;
  bundle::decodeForm(bytes.data(), incremental, fork);
  std::vector<const std::uint8_t*> starts;
  std::vector<std::size_t> lengths;
  for (std::uint64_t at = bundle::headerBytes(incremental, fork); at < bytes.size();) {
    const std::uint64_t length = getBigEndian64(bytes.data() + at + 32);
    starts.push_back(bytes.data() + at + bundle::entryHeadBytes);
    lengths.push_back(static_cast<std::size_t>(length));
    at += bundle::entryHeadBytes + length;
  }
  std::vector<Digest> digests(starts.size());
  for (auto _ : state) {
    crypto::sha256Each(starts.data(), lengths.data(), starts.size(), digests.data());
    benchmark::DoNotOptimize(digests.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * h.bundleBytes));
  state.counters["objects"] = static_cast<double>(starts.size());
}
BENCHMARK(BM_Sha256OfEachBundleObject)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a full export or import must do that git's bundles do not, timed alone: the logical graph
// verification of the whole history (canonical tries, values, the incoming-reference index of
// every revision against its records), over the bundle's objects held in memory already (no
// read, no hash), as a full export hands them over.
void BM_GraphVerificationOfTheBundleObjects(benchmark::State& state) {
  NetworkHistory& h = history();
  Bytes bytes;
  if (!readBundleBytes(state, h, bytes)) {
    return;
  }
  // A full bundle without fork provenance: a 96-byte header, the tip digest at 56.
  constexpr std::size_t headerBytes = 96;
  Digest tip;
  std::memcpy(tip.data(), bytes.data() + 56, 32);
  std::vector<std::pair<Digest, Bytes>> objects;
  std::unordered_map<Digest, std::size_t, velto::zofta::detail::NativeStore::DigestHash> byDigest;
  for (std::size_t at = headerBytes; at + 40 <= bytes.size();) {
    Digest digest;
    std::memcpy(digest.data(), bytes.data() + at, 32);
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      length = length << 8 | bytes[at + 32 + i];
    }
    Bytes object(bytes.begin() + static_cast<std::ptrdiff_t>(at + 40),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + 40 + length));
    // Revision records in the logical form the verification reads.
    const bool revision = object.size() >= 2 && object[0] == 0x54 && object[1] == 3;
    byDigest.emplace(digest, objects.size());
    objects.emplace_back(digest, revision ? logicalRevisionFrom(object, project) : std::move(object));
    at += 40 + length;
  }
  // Copied again in the order of a walk from the tip, as an export keeps them (a level at a
  // time): the bundle's hash order would scatter each trie over the heap.
  {
    std::vector<std::pair<Digest, Bytes>> walked;
    walked.reserve(objects.size());
    std::unordered_map<Digest, std::size_t, velto::zofta::detail::NativeStore::DigestHash> walkedAt;
    std::vector<Digest> level{tip};
    while (!level.empty()) {
      std::vector<Digest> next;
      for (const Digest& digest : level) {
        const auto found = byDigest.find(digest);
        if (isZero(digest) || found == byDigest.end() || walkedAt.count(digest) != 0) {
          continue;
        }
        const Bytes& object = objects[found->second].second;
        walkedAt.emplace(digest, walked.size());
        walked.emplace_back(digest, object);
        const auto child = [&](std::size_t offset) {
          Digest d;
          std::memcpy(d.data(), object.data() + offset, 32);
          next.push_back(d);
        };
        if (object.size() >= 67 && object[0] == 'S') {
          child(1);
          child(33);
          for (std::size_t i = 0; i < object[66] && 67 + 32 * i + 32 <= object.size(); ++i) {
            child(67 + 32 * i);
          }
        } else if (object.size() == 530 && object[0] == 'B') {
          for (std::size_t i = 0; i < 16; ++i) {
            child(18 + 32 * i);
          }
        } else if (object.size() == 49 && object[0] == 'L') {
          child(17);
        }
      }
      level.swap(next);
    }
    if (walked.size() != objects.size()) {
      state.SkipWithError("bundle holds objects its tip does not reach");
      return;
    }
    objects.swap(walked);
    byDigest.swap(walkedAt);
  }
  const LogicalObjectLoader loader = [&](const Digest& digest) -> Bytes {
    const auto it = byDigest.find(digest);
    if (it == byDigest.end()) {
      throw StorageError(StorageErrorKind::Corruption, "referenced content is missing from pack");
    }
    return objects[it->second].second;
  };
  const HeldObjectList held = [&](const std::function<void(const Digest&, const Bytes&)>& use) {
    for (const auto& [digest, object] : objects) {
      if (object.empty() || object[0] != 'S') {
        use(digest, object);
      }
    }
  };
  const fs::path scratch = scratchDirectory("verify-scratch");
  // The walk of the graph and the per-revision reference checks, apart.
  double walkMilliseconds = 0;
  double revisionMilliseconds = 0;
  for (auto _ : state) {
    LogicalVerificationProfile profile;
    benchmark::DoNotOptimize(
        verifyLogicalGraph({tip}, loader, scratch, {}, &profile, {}, {}, objects.size(), held));
    walkMilliseconds += profile.traversalMilliseconds;
    revisionMilliseconds += profile.revisionCheckMilliseconds;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["walk_ms"] = walkMilliseconds / iterations;
  state.counters["revisions_ms"] = revisionMilliseconds / iterations;
  fs::remove_all(scratch);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * h.bundleBytes));
  reportObjects(state, h.bundleObjects);
}
BENCHMARK(BM_GraphVerificationOfTheBundleObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of writing a bundle (and of storing its objects into a pack): the bundle's bytes
// written in 1 MiB pieces to a new file beside the repository, the disk asked to start on every
// 2 MiB written, as the export does, and flushed to disk once.
void BM_WriteAndFlushTheBundleBytes(benchmark::State& state) {
  NetworkHistory& h = history();
  const Bytes bytes(h.bundleBytes, 0x5a);
  const fs::path path = h.directory / "flush-floor";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    constexpr std::size_t piece = 1 << 20;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      const std::size_t n = std::min(piece, bytes.size() - at);
      if (fd < 0 || ::pwrite(fd, bytes.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
        state.SkipWithError("write failed");
        return;
      }
      if ((at + n) % (piece * 2) == 0) {
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      }
    }
    if (::fsync(fd) != 0) {
      state.SkipWithError("fsync failed");
      return;
    }
    ::close(fd);
    state.PauseTiming();
    fs::remove(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * h.bundleBytes));
}
BENCHMARK(BM_WriteAndFlushTheBundleBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of publishing an imported history's revision bindings: one small file per revision
// (200), each written to a staging name, all flushed together (the writing of all started, then
// each flushed) and each hard-linked to its own name in order, and the directory flushed once, in a new
// directory as an import into a new repository has it.
void BM_PublishOneFlushedFilePerRevision(benchmark::State& state) {
  NetworkHistory& h = history();
  const Bytes binding(68, 0x42);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path directory = scratchDirectory("bindings");
    state.ResumeTiming();
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<int> files;
    for (std::uint32_t revision = 0; revision < revisions; ++revision) {
      const std::string stage = ".stage-" + revisionIdOf(revision).toString();
      const int fd = ::openat(directoryFd, stage.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 || ::write(fd, binding.data(), binding.size()) != static_cast<ssize_t>(binding.size())) {
        state.SkipWithError("binding file failed");
        return;
      }
      files.push_back(fd);
    }
    const std::vector<int> errors = sys::fsyncEach(files);
    for (std::uint32_t revision = 0; revision < revisions; ++revision) {
      const std::string name = revisionIdOf(revision).toString();
      const std::string stage = ".stage-" + name;
      if (errors[revision] != 0 || ::linkat(directoryFd, stage.c_str(), directoryFd, name.c_str(), 0) != 0 ||
          ::unlinkat(directoryFd, stage.c_str(), 0) != 0) {
        state.SkipWithError("binding file failed");
        return;
      }
      ::close(files[revision]);
    }
    ::fsync(directoryFd);
    ::close(directoryFd);
    state.PauseTiming();
    fs::remove_all(directory);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(h.bundleBytes);
}
BENCHMARK(BM_PublishOneFlushedFilePerRevision)->Unit(benchmark::kMillisecond)->UseRealTime();

// `git bundle create` of the history's branch into `name` beside it, each time anew; with `flush`,
// the file is then flushed to disk in the same timed run: git writes its bundle without flushing
// it, where the store's export must flush its output.
void gitBundleCreate(benchmark::State& state, const char* name, bool flush) {
  NetworkHistory& h = history();
  const fs::path out = h.directory / name;
  for (auto _ : state) {
    fs::remove(out);
    if (!run("git -C '" + h.git.string() + "' bundle create '" + out.string() + "' main")) {
      state.SkipWithError("git bundle create failed");
      return;
    }
    if (flush) {
      const int fd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
      const bool flushed = fd >= 0 && ::fsync(fd) == 0;
      if (fd >= 0) {
        ::close(fd);
      }
      if (!flushed) {
        state.SkipWithError("flushing git's bundle failed");
        return;
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(out)));
  reportObjects(state, h.gitObjects);
}

void BM_GitBundleCreate(benchmark::State& state) {
  gitBundleCreate(state, "git-created.bundle", false);
}
BENCHMARK(BM_GitBundleCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

// git's bundle made as durable as the store's export.
void BM_GitBundleCreateFlushed(benchmark::State& state) {
  gitBundleCreate(state, "git-created-flushed.bundle", true);
}
BENCHMARK(BM_GitBundleCreateFlushed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BundleImportFull(benchmark::State& state) {
  NetworkHistory& h = history();
  const fs::path bundle = h.directory / "store.bundle";
  // Where an import's time goes, per import.
  BundleImportProfile sum;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path target = scratchDirectory("import");
    {
      auto repository = std::make_unique<Repository>(target);
      const int fd = ::open(bundle.c_str(), O_RDONLY | O_CLOEXEC);
      state.ResumeTiming();
      BundleImportProfile profile;
      repository->importRevisionBundle(project, fd, "main", {}, &profile);
      sum.readMs += profile.readMs;
      sum.verifyMs += profile.verifyMs + profile.verifyRevisionsMs;
      sum.storeMs += profile.storeMs;
      sum.publishMs += profile.publishMs;
      state.PauseTiming();
      ::close(fd);
    }
    fs::remove_all(target);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = sum.readMs / n;
  state.counters["verify_ms"] = sum.verifyMs / n;
  state.counters["store_ms"] = sum.storeMs / n;
  state.counters["publish_ms"] = sum.publishMs / n;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * h.bundleBytes));
  reportObjects(state, h.bundleObjects);
}
BENCHMARK(BM_BundleImportFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GitBundleUnbundle(benchmark::State& state) {
  NetworkHistory& h = history();
  const fs::path bundle = h.directory / "git.bundle";
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path target = scratchDirectory("unbundle");
    run("git init --quiet --bare '" + target.string() + "'");
    state.ResumeTiming();
    if (!run("git -C '" + target.string() + "' bundle unbundle '" + bundle.string() + "'")) {
      state.SkipWithError("git bundle unbundle failed");
      return;
    }
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(bundle)));
  reportObjects(state, h.gitObjects);
}
BENCHMARK(BM_GitBundleUnbundle)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerifyRepository(benchmark::State& state) {
  NetworkHistory& h = history();
  Repository repository(h.store);
  for (auto _ : state) {
    benchmark::DoNotOptimize(repository.verifyRepository());
  }
}
BENCHMARK(BM_VerifyRepository)->Unit(benchmark::kMillisecond)->UseRealTime();

// "git fsck" with `options` over the history's git repository.
void gitFsck(benchmark::State& state, const std::string& options) {
  NetworkHistory& h = history();
  for (auto _ : state) {
    if (!run("git -C '" + h.git.string() + "' fsck " + options + " --no-progress")) {
      state.SkipWithError("git fsck failed");
      return;
    }
  }
  reportObjects(state, h.gitObjects);
}

void BM_GitFsckFull(benchmark::State& state) {
  gitFsck(state, "--full");
}
BENCHMARK(BM_GitFsckFull)->Unit(benchmark::kMillisecond)->UseRealTime();

// git's nearest counterpart of the graph verification's walk: every object reachable from the
// refs found, the commits and trees read, the blobs' hashes not checked.
void BM_GitFsckConnectivityOnly(benchmark::State& state) {
  gitFsck(state, "--connectivity-only");
}
BENCHMARK(BM_GitFsckConnectivityOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

std::uint64_t compactBytes() {
  const char* text = std::getenv("VELTO_BENCH_COMPACT_BYTES");
  return text != nullptr && std::strtoull(text, nullptr, 10) > 0 ? std::strtoull(text, nullptr, 10)
                                                                 : (std::uint64_t{128} << 20);
}

// A pack of about `compactBytes()`: half in 4 KiB records of published revisions (1,000 per
// revision), half in 4 KiB objects that no revision reaches; git holds the same, the orphans as
// unreferenced blobs of its pack.
struct OrphanedPack {
  fs::path directory;
  fs::path store;
  fs::path git;
  std::uint64_t packBytes = 0;

  OrphanedPack()
      : directory(scratchDirectory("compact")), store(directory / "store"), git(directory / "git") {
    constexpr std::size_t objectBytes = 4096;
    const std::uint64_t objects = compactBytes() / objectBytes / 2;
    Repository repository(store);
    // Fixed identities and times: the bundle's bytes are the same in every run (its digest is the
    // export's label).
    repository.createUnbornBranch(project, "main", *BranchId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000b7"),
                                  {});
    run("git init --quiet --bare '" + git.string() + "'");
    FILE* fastImport =
        ::popen(("git -C '" + git.string() + "' fast-import --quiet --force >/dev/null").c_str(), "w");
    std::mt19937_64 random(11);
    const auto blob = [&] {
      Bytes bytes(objectBytes);
      for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = random();
        std::memcpy(bytes.data() + i, &word, 8);
      }
      return bytes;
    };
    std::size_t mark = 0;
    for (std::uint64_t first = 0; first < objects; first += 1000) {
      std::vector<Change> changes;
      std::string stream;
      std::string tree;
      for (std::uint64_t n = first; n < std::min(objects, first + 1000); ++n) {
        Bytes value = blob();
        appendGitBlob(stream, value, ++mark);
        tree += "M 100644 :" + std::to_string(mark) + " r/" + std::to_string(n / 1000) + "/" +
                std::to_string(n % 1000) + "\n";
        changes.push_back({keyOf(static_cast<std::uint32_t>(n)), std::move(value)});
      }
      stream +=
          "commit refs/heads/main\ncommitter bench <bench@localhost> 1700000000 +0000\ndata 6\nchange\n" +
          tree + "\n";
      std::fwrite(stream.data(), 1, stream.size(), fastImport);
      repository.commit(project, "main", changes, commit, std::nullopt);
    }
    // The orphans: stored, never reached.
    detail::NativeStore& native = detail::RepositoryAccess::native(repository);
    std::string orphans;
    for (std::uint64_t n = 0; n < objects; ++n) {
      Bytes value = blob();
      appendGitBlob(orphans, value, 0);
      value.insert(value.begin(), 'V');
      native.store(value);
      if (orphans.size() > (std::size_t{64} << 20)) {
        std::fwrite(orphans.data(), 1, orphans.size(), fastImport);
        orphans.clear();
      }
    }
    native.syncPack();
    std::fwrite(orphans.data(), 1, orphans.size(), fastImport);
    ::pclose(fastImport);
    packBytes = repository.packSize();
  }
  ~OrphanedPack() { fs::remove_all(directory); }
};

OrphanedPack& orphanedPack() {
  static OrphanedPack instance;
  return instance;
}

void BM_CompactHalfOrphanedPack(benchmark::State& state) {
  OrphanedPack& p = orphanedPack();
  const fs::path copy = p.directory / "store-copy";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(copy);
    fs::copy(p.store, copy, fs::copy_options::recursive);
    {
      Repository repository(copy);
      state.ResumeTiming();
      const CompactionResult result = repository.compact();
      state.PauseTiming();
      benchmark::DoNotOptimize(result);
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.packBytes));
  fs::remove_all(copy);
}
BENCHMARK(BM_CompactHalfOrphanedPack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GitRepackAllDelete(benchmark::State& state) {
  OrphanedPack& p = orphanedPack();
  const fs::path copy = p.directory / "git-copy";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(copy);
    fs::copy(p.git, copy, fs::copy_options::recursive);
    state.ResumeTiming();
    if (!run("git -C '" + copy.string() + "' repack -a -d -q")) {
      state.SkipWithError("git repack failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.packBytes));
  fs::remove_all(copy);
}
BENCHMARK(BM_GitRepackAllDelete)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
