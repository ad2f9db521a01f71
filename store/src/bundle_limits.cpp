/*
 * Enforces the byte and object budgets of bundles by throwing `LimitExceeded`.
 */
#include <velto/store/bundle_limits.h>

namespace velto::zofta {

void checkRevisionBundleLimit(std::uint64_t bytes, std::uint64_t objects, const BundleLimits& limits) {
  // A limit of 0 lifts only the caller's own bound; the hard maximum still applies, here and for
  // the objects below.
  if (bytes > bundleHardMaxBytes || (limits.maxBundleBytes != 0 && bytes > limits.maxBundleBytes)) {
    throw StorageError(StorageErrorKind::LimitExceeded, "replication bundle byte budget exceeded");
  }
  if (objects > bundleHardMaxObjects || (limits.maxObjectCount != 0 && objects > limits.maxObjectCount)) {
    throw StorageError(StorageErrorKind::LimitExceeded, "replication bundle object budget exceeded");
  }
}

void insertBundleObject(std::set<Digest>& set, const Digest& digest, std::uint64_t limit) {
  const bool inserted = set.insert(digest).second;
  // Repeats never throw; with limit 3 the fourth distinct hash does, after entering the set.
  if (inserted && limit != 0 && set.size() > limit) {
    throw StorageError(StorageErrorKind::LimitExceeded, "bundle transfer limit: object count exceeded");
  }
}

}  // namespace velto::zofta
