#pragma once

#include <velto/store/storage_error.h>

#include <cstdint>
#include <set>

namespace velto::zofta {

// The caller's ceilings of one bundle transfer; 0 sets no ceiling of its own. The hard limits
// below apply whatever the caller asks.
struct BundleLimits {
  std::uint64_t maxBundleBytes = 0;  // whole bundle file, header included
  std::uint64_t maxObjectCount = 0;
  std::uint64_t maxObjectBytes = 0;  // one object

  friend bool operator==(const BundleLimits&, const BundleLimits&) = default;
};

inline constexpr std::uint64_t bundleHardMaxBytes = 68719476736ull;  // 64 GiB
inline constexpr std::uint64_t bundleHardMaxObjects = 1000000;
inline constexpr std::uint64_t bundleHardMaxObjectBytes = 67108864;  // 64 MiB
// Revisions that any one ancestry walk of a transfer may visit.
inline constexpr std::uint64_t bundleAncestryBudget = 1000000;

// `LimitExceeded` "replication bundle byte budget exceeded" when `bytes` is over the hard or the
// configured ceiling, then "replication bundle object budget exceeded" for `objects`.
void checkRevisionBundleLimit(std::uint64_t bytes, std::uint64_t objects, const BundleLimits& limits);

// Inserts `digest`. When it is new and `limit` is not 0, the set may then hold at most `limit`
// digests, else `LimitExceeded` "bundle transfer limit: object count exceeded" (the digest stays
// in; callers drop the set on failure). Inserting a digest already present never fails.
void insertBundleObject(std::set<Digest>& set, const Digest& digest, std::uint64_t limit);

}  // namespace velto::zofta
