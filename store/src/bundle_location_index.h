#pragma once

// The scratch structures of a bundle import: the index of where each object lies in the
// bundle (48 bytes per object, in bundle order) in an unlinked, budget-charged scratch file
// mapped into memory, the verification marks (one byte per object) and the trie summaries (three
// 20-byte slots per object) in scratch tables.

#include "kept_objects.h"
#include "logical_graph_verification.h"
#include "scratch_table.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace velto::zofta {

struct BundleLocation {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

class BundleLocationIndex {
public:
  explicit BundleLocationIndex(const std::filesystem::path& scratchDirectory);

  void append(const Digest& hash, std::uint64_t offset, std::uint64_t length);
  void finalize();
  // Once the bundle's objects are all kept in memory in index order, `find` and `prefetch` go
  // through their table (a probe or two) instead of the search of the mapped entries. `kept` must
  // outlive the index's use.
  void lookUpThrough(const KeptObjects& kept) { kept_ = &kept; }
  std::uint64_t count() const { return count_; }
  void at(std::uint64_t position, Digest& hash, BundleLocation& location) const;
  // The position of the hash, or nothing.
  std::optional<std::uint64_t> find(const Digest& hash) const;
  // Asks the processor for the entry where a `find` of the hash will most likely end, and
  // returns that entry's position (`count()` when the hash's bucket is empty): the first of its
  // bucket, which holds one or two entries on average.
  std::uint64_t prefetch(const Digest& hash) const;

private:
  void writePending();

  AccountedScratchFile file_;
  std::uint64_t count_ = 0;
  // Entries not written yet: the scan appends one per object, and a write per entry was a
  // system call per object.
  std::vector<std::uint8_t> pending_;
  ScratchMapping mapping_;
  bool finalized_ = false;
  // The first position of each value of a hash's first two bytes (and the count at the end):
  // the entries are in ascending hash order, so a search looks at a few dozen entries at most.
  std::vector<std::uint32_t> buckets_;
  // Hashes found lately, direct-mapped: the verification asks for one object's mark, summary and
  // bytes in a row, and for a trie node's again once its children are checked.
  struct RecentPosition {
    Digest hash{};
    std::uint64_t position = 0;
  };
  static constexpr std::size_t recentPositions = 512;
  mutable std::vector<RecentPosition> recent_;
  const KeptObjects* kept_ = nullptr;
};

// Marks and summaries of the objects of one bundle, answering the verifier's callbacks.
class BundleVerificationTables {
public:
  BundleVerificationTables(const std::filesystem::path& scratchDirectory, const BundleLocationIndex& index);

  ExternalVerificationMarks marks(const std::function<bool(const Digest&)>& trusted);
  std::uint64_t markedCount() const { return marked_; }
  bool everyObjectMarked() const { return marked_ == index_.count(); }

  std::optional<std::uint8_t> lookupMark(const Digest& hash) const;
  void storeMark(const Digest& hash, std::uint8_t mark);
  std::optional<TreeSummary> lookupSummary(const Digest& hash, unsigned trieKind) const;
  // Asks the processor for the summaries of the object at `position` ahead of their use.
  void prefetchSummaries(std::uint64_t position) const;
  void storeSummary(const Digest& hash, unsigned trieKind, const TreeSummary& summary);
  void forEachMarkedRevision(const std::function<void(const Digest&)>& fn) const;

private:
  std::uint8_t* summarySlot(const Digest& hash, unsigned trieKind, bool& inBundle) const;

  const BundleLocationIndex& index_;
  ScratchTable marks_;
  ScratchTable summaries_;
  std::uint64_t marked_ = 0;
  std::uint64_t summaryCount_ = 0;
};

// Inside a handler around the verifications of an import: a local store failure keeps its
// kind; corruption found in the bundle becomes `InvalidInput` "invalid replication bundle: ...".
[[noreturn]] void rethrowBundleFailure();

}  // namespace velto::zofta
