#pragma once

#include <velto/store/storage_error.h>

#include <cstdint>
#include <set>

namespace velto::zofta {

// Inserts `digest`. When it is new and `limit` is not 0, the set may then hold at most `limit`
// digests, else `LimitExceeded` "bundle transfer limit: object count exceeded" (the digest stays
// in; callers drop the set on failure). Inserting a digest already present never fails.
void insertBundleObject(std::set<Digest>& set, const Digest& digest, std::uint64_t limit);

}  // namespace velto::zofta
