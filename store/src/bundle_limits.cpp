#include <velto/store/bundle_limits.h>

namespace velto::zofta {

void insertBundleObject(std::set<Digest>& set, const Digest& digest, std::uint64_t limit) {
  const bool inserted = set.insert(digest).second;
  if (inserted && limit != 0 && set.size() > limit) {
    throw StorageError(StorageErrorKind::LimitExceeded, "bundle transfer limit: object count exceeded");
  }
}

}  // namespace velto::zofta
