#pragma once

// The logical graph verification: everything reachable from a set of revisions forms a
// well-formed history. Revisions come in their logical form ("S", tree root, reference index
// root, model flag, parent count, parent record hashes); tries are canonical compressed
// 16-way tries; values are "V"-tagged; the incoming-reference index of every model-indexed
// revision is the exact inverse of its records' references. Objects come only from the loader,
// so the same check serves a repository's own pack, an export and a received bundle. Per-object
// state may live in the caller's storage (`ExternalVerificationMarks`).

#include <velto/store/revision_record.h>
#include <velto/store/storage_error.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta {

// A failure of the local store met while reading something a bundle does not hold: keeps its
// kind when a bundle import reports it.
class LocalStorageFailure : public StorageError {
public:
  using StorageError::StorageError;
};

// What a parent compares of a checked trie node.
struct TreeSummary {
  std::array<std::uint8_t, 16> key{};
  bool leaf = false;
  std::uint32_t depth = 0;

  friend bool operator==(const TreeSummary&, const TreeSummary&) = default;
};

// Marks and summaries kept in the caller's storage; every member may be empty.
struct ExternalVerificationMarks {
  std::function<std::optional<std::uint8_t>(const Digest&)> lookupMark;
  std::function<void(const Digest&, std::uint8_t)> storeMark;
  std::function<std::uint64_t()> markedObjectCount;
  std::function<std::optional<TreeSummary>(const Digest&, unsigned)> lookupSummary;
  std::function<void(const Digest&, unsigned, const TreeSummary&)> storeSummary;
  std::function<std::uint64_t()> summaryCount;
  std::function<void(const std::function<void(const Digest&)>&)> forEachMarkedRevision;
  std::function<bool(const Digest&)> isTrustedObject;
};

struct LogicalVerificationProfile {
  double traversalMilliseconds = 0;
  double revisionCheckMilliseconds = 0;
};

struct LogicalGraphSummary {
  std::uint64_t objects = 0;
  std::uint64_t revisions = 0;
  std::uint64_t treeNodes = 0;
  std::uint64_t modelStates = 0;

  friend bool operator==(const LogicalGraphSummary&, const LogicalGraphSummary&) = default;
};

using LogicalObjectLoader = std::function<Bytes(const Digest&)>;
// The bytes of an object that the caller holds in memory for the whole verification, in the form
// the loader would give them, or null (the loader is asked then): read in place, not copied.
using LogicalObjectView = std::function<const Bytes*(const Digest&)>;

// An object as the verification reads it: the caller's bytes in place, or a copy the loader made.
class LoadedObject {
public:
  explicit LoadedObject(const Bytes* view) : view_(view) {}
  explicit LoadedObject(Bytes owned) : owned_(std::move(owned)) {}
  const Bytes& bytes() const { return view_ != nullptr ? *view_ : owned_; }
  operator const Bytes&() const { return bytes(); }
  std::size_t size() const { return bytes().size(); }
  bool empty() const { return bytes().empty(); }
  const std::uint8_t* data() const { return bytes().data(); }
  std::uint8_t operator[](std::size_t i) const { return bytes()[i]; }

private:
  const Bytes* view_ = nullptr;
  Bytes owned_;
};

// Asks the processor for where the view will look an object up, ahead of the look-up; it changes
// nothing that is read.
using LogicalObjectPrefetch = std::function<void(const Digest&)>;

// Asks for the cache lines of an object's bytes, up to those of a trie branch (the largest object
// read whole in the walks).
inline void prefetchObjectBytes(const Bytes& bytes) {
  const std::size_t lines = std::min<std::size_t>(bytes.size(), 640) / 64;
  for (std::size_t line = 0; line <= lines; ++line) {
    __builtin_prefetch(bytes.data() + 64 * line);
  }
}

// The verification's access to objects: the view first, then the loader.
class LogicalObjectSource {
public:
  LogicalObjectSource(LogicalObjectLoader loader, const LogicalObjectView& view,
                      LogicalObjectPrefetch prefetch = {})
      : loader_(std::move(loader)), view_(view), prefetch_(std::move(prefetch)) {}
  void prefetch(const Digest& digest) const {
    if (prefetch_) {
      prefetch_(digest);
    }
  }
  // Asks for the bytes of objects about to be read, sixteen at a time in stages (where the view
  // looks them up, then their bytes' places, then their bytes), so that the dependent reads of
  // one object overlap those of the others. Zero hashes are passed over.
  template <typename Digests>
  void prefetchBytes(const Digests& digests) const {
    constexpr std::size_t group = 16;
    std::array<const Digest*, group> waiting{};
    std::size_t count = 0;
    const auto flush = [&] {
      std::array<const Bytes*, group> found{};
      for (std::size_t i = 0; i < count && view_; ++i) {
        found[i] = view_(*waiting[i]);
        if (found[i] != nullptr) {
          __builtin_prefetch(found[i]);
        }
      }
      for (std::size_t i = 0; i < count; ++i) {
        if (found[i] != nullptr) {
          prefetchObjectBytes(*found[i]);
        }
      }
      count = 0;
    };
    for (const Digest& digest : digests) {
      if (isZero(digest)) {
        continue;
      }
      prefetch(digest);
      waiting[count++] = &digest;
      if (count == group) {
        flush();
      }
    }
    flush();
  }
  LoadedObject operator()(const Digest& digest) const {
    if (view_) {
      if (const Bytes* bytes = view_(digest)) {
        return LoadedObject(bytes);
      }
    }
    return LoadedObject(loader_(digest));
  }

private:
  LogicalObjectLoader loader_;
  const LogicalObjectView& view_;
  LogicalObjectPrefetch prefetch_;
};

// Hands `use` each object the caller holds in memory for the whole verification, in the form the
// loader would give it: the verifier files each under its own entry for the object, so that the
// look-up that finds the object's marks also finds its bytes.
using HeldObjectList = std::function<void(const std::function<void(const Digest&, const Bytes&)>&)>;

// `view`: objects the caller holds in memory (the payloads its operation kept); with it the
// verifier keeps no cache of its own, which would only add a copy per load. `expectedObjects`:
// how many objects the caller expects the graph to hold (0: unknown), so that the verifier's own
// table is made that large at once. `held` (used without caller storage in `marks`): the objects
// the caller holds, as the view would give them; the view and the loader are asked for the others.
LogicalGraphSummary verifyLogicalGraph(const std::vector<Digest>& roots, const LogicalObjectLoader& loader,
                                       const std::filesystem::path& scratchDirectory,
                                       const ExternalVerificationMarks& marks,
                                       LogicalVerificationProfile* profile,
                                       const LogicalObjectView& view = {},
                                       const LogicalObjectPrefetch& prefetch = {},
                                       std::uint64_t expectedObjects = 0, const HeldObjectList& held = {});

// "S", tree root, reference index root, model flag, parent count, parent record hashes.
Bytes logicalRevisionRecord(const RevisionRecord& record);

// Inside a handler: rethrows the active exception with `prefix` in front of its message
// (a standard exception becomes `Internal`; anything else passes unchanged).
[[noreturn]] void rethrowWithContext(const std::string& prefix);

}  // namespace velto::zofta
