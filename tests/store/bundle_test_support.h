#pragma once

// Helpers of the bundle, verification and compaction tests: a seeded history with model and raw
// revisions, a fork and a merge; bundle files; and a byte-level print of a repository.

#include "history_test_support.h"

#include <velto/store/repository.h>
#include <velto/store/zofta_sys.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace velto::zofta::test {

inline const ProjectId bundleProject = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000c1");

// Builds "main" (model commits, a fork "side" merged back) and "raw" (raw commits) in a
// repository; sizes and contents follow the seed.
inline void seedHistory(Repository& repository, std::uint32_t seed, int commits = 6) {
  std::mt19937 random(seed);
  const ProjectId& project = bundleProject;
  repository.createUnbornBranch(project, "main", std::nullopt, {});
  std::uint32_t next = 1;
  std::map<std::string, std::vector<std::uint32_t>> keys;
  const auto commitSome = [&](const std::string& branch) {
    std::vector<ModelChange> changes;
    std::vector<std::uint32_t>& present = keys[branch];
    const std::uint32_t count = 1 + random() % 4;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::vector<std::uint32_t> references;
      if (!present.empty() && random() % 2 == 0) {
        references.push_back(present[random() % present.size()]);
      }
      changes.push_back(put(next, references, "v" + std::to_string(random() % 1000)));
      present.push_back(next++);
    }
    repository.commitModel(project, branch, std::move(changes), commitBy(branch), std::nullopt, false,
                           std::nullopt);
  };
  for (int i = 0; i < commits; ++i) {
    commitSome("main");
  }
  repository.createBranch(project, "side", "main");
  keys["side"] = keys["main"];
  for (int i = 0; i < commits / 2; ++i) {
    commitSome("side");
    commitSome("main");
  }
  repository.mergeBranches(project, "main", "side", commitBy("merge"), std::nullopt, std::nullopt, {});
  commitSome("main");
  repository.createUnbornBranch(project, "raw", std::nullopt, {});
  for (int i = 0; i < commits; ++i) {
    repository.commit(project, "raw", {{modelKey(random() % 20), bytesOf("r" + std::to_string(i))}},
                      commitBy("raw"), std::nullopt);
  }
}

// An open descriptor that closes itself.
class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

inline std::string exportBundle(Repository& repository, const std::string& branch,
                                const std::optional<RevisionId>& base = std::nullopt) {
  ScratchFile file = repository.createScratchFile();
  if (base) {
    repository.exportIncrementalRevisionBundle(bundleProject, branch, *base, file.fd(), {});
  } else {
    repository.exportRevisionBundle(bundleProject, branch, file.fd(), {});
  }
  std::string bytes;
  char buffer[65536];
  std::int64_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(file.fd(), buffer, sizeof buffer, offset);
    if (got <= 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
  return bytes;
}

inline BundleImportResult importBundle(Repository& repository, const std::filesystem::path& scratch,
                                       std::string_view bytes, const std::string& branch,
                                       const BundleLimits& limits = {}) {
  const std::filesystem::path path = scratch / "incoming.bundle";
  writeFile(path, bytes);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return repository.importRevisionBundle(bundleProject, fd.get(), branch, limits);
}

// Everything an import must leave unchanged when it refuses: pack length, sidecar bytes,
// bindings and branch records.
struct ByteFingerprint {
  RepositoryFingerprint print;
  std::string sidecar;

  friend bool operator==(const ByteFingerprint&, const ByteFingerprint&) = default;
};

inline ByteFingerprint byteFingerprint(Repository& repository) {
  ByteFingerprint print{fingerprint(repository), {}};
  std::string generation;
  if (std::filesystem::exists(repository.rootDirectory() / "objects.current")) {
    generation = readFile(repository.rootDirectory() / "objects.current").substr(6, 32);
  }
  print.sidecar = readFile(packPath(repository.rootDirectory(), generation, true));
  return print;
}

inline std::uint64_t getBigEndian64FromString(const std::string& bytes, std::size_t offset) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes.at(offset + i));
  }
  return value;
}

// Everything reachable from the published revisions, counted independently of the verifier.
inline RepositoryVerification reachableCounts(Repository& repository) {
  detail::NativeStore& store = test::native(repository);
  std::set<Digest> objects;
  std::set<std::pair<Digest, int>> nodes;
  std::set<std::pair<Digest, Digest>> states;
  std::uint64_t revisions = 0;
  const auto walkTree = [&](const Digest& root, int kind) {
    std::vector<Digest> stack{root};
    while (!stack.empty()) {
      const Digest digest = stack.back();
      stack.pop_back();
      if (isZero(digest) || !nodes.insert({digest, kind}).second) {
        continue;
      }
      objects.insert(digest);
      const auto node = store.readNode(digest);
      if (node.leaf) {
        objects.insert(node.hash);
      } else {
        stack.insert(stack.end(), node.children.begin(), node.children.end());
      }
    }
  };
  for (const auto& entry :
       std::filesystem::directory_iterator(repository.rootDirectory() / "revision-v2" / "ids")) {
    const RevisionId id = *RevisionId::parse(entry.path().filename().string());
    const Bytes bytes = *repository.readRevision(bundleProject, id);
    const RevisionRecord record = decodeRevisionRecord(bytes);
    objects.insert(sha256(bytes));
    ++revisions;
    walkTree(record.root, record.modelIndexed ? 2 : 1);
    walkTree(record.referencesRoot, 3);
    if (record.modelIndexed) {
      states.insert({record.root, record.referencesRoot});
    }
  }
  RepositoryVerification counts;
  counts.indexedObjects = repository.objectCount();
  counts.objects = objects.size();
  counts.revisions = revisions;
  counts.treeNodes = nodes.size();
  counts.modelStates = states.size();
  counts.branches = repository.listBranches().size();
  return counts;
}

// First-parent history of a branch as revision ids.
inline std::vector<RevisionId> firstParentIds(Repository& repository, const std::string& branch) {
  std::vector<RevisionId> ids;
  for (const auto& entry : repository.history(bundleProject, branch, 1000, std::nullopt)) {
    ids.push_back(entry.id);
  }
  return ids;
}

}  // namespace velto::zofta::test

namespace velto::zofta::test {

// A bundle taken apart: its header bytes and its entries in file order.
struct BundleParts {
  std::string header;
  std::vector<std::pair<Digest, std::string>> entries;
};

inline BundleParts splitBundle(const std::string& bytes, std::size_t headerSize) {
  BundleParts parts{bytes.substr(0, headerSize), {}};
  std::size_t offset = headerSize;
  while (offset + 40 <= bytes.size()) {
    Digest hash;
    std::memcpy(hash.data(), bytes.data() + offset, 32);
    const std::uint64_t length = getBigEndian64FromString(bytes, offset + 32);
    parts.entries.emplace_back(hash, bytes.substr(offset + 40, length));
    offset += 40 + length;
  }
  return parts;
}

inline void putCount(std::string& header, std::uint64_t count) {
  for (int i = 0; i < 8; ++i) {
    header[88 + i] = static_cast<char>(count >> (8 * (7 - i)));
  }
}

// The bundle of the parts as they stand (the count follows the entries unless `keepCount`).
inline std::string joinBundle(BundleParts parts, bool keepCount = false) {
  if (!keepCount) {
    putCount(parts.header, parts.entries.size());
  }
  std::string out = parts.header;
  for (const auto& [hash, bytes] : parts.entries) {
    out.append(reinterpret_cast<const char*>(hash.data()), 32);
    std::string length(8, '\0');
    for (int i = 0; i < 8; ++i) {
      length[i] = static_cast<char>(static_cast<std::uint64_t>(bytes.size()) >> (8 * (7 - i)));
    }
    out += length;
    out += bytes;
  }
  return out;
}

inline void insertSorted(BundleParts& parts, const std::string& object) {
  const Digest hash = sha256(Bytes(object.begin(), object.end()));
  auto at = std::lower_bound(parts.entries.begin(), parts.entries.end(), hash,
                             [](const auto& entry, const Digest& h) { return entry.first < h; });
  parts.entries.insert(at, {hash, object});
}

}  // namespace velto::zofta::test
