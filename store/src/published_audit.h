#pragma once

// The audit of a repository's published revision identities ("revision-v2/ids"): only plain
// files named by canonical UUIDv7 text (and leftover ".stage-" files), each resolving to an
// intact stored record, no two bound to one record.

#include <velto/store/object_id.h>
#include <velto/store/revision_resolver.h>

#include <filesystem>
#include <map>
#include <vector>

namespace velto::zofta {

struct PublishedAudit {
  std::map<Digest, Bytes> records;           // record hash -> logical revision record
  std::map<Digest, RevisionId> revisionIds;  // record hash -> bound revision
  std::vector<Digest> recordHashes;          // in listing order
};

// `reader` answers the stored object of a digest, or nothing.
PublishedAudit auditPublished(const std::filesystem::path& rootDirectory, const ObjectReader& reader);

}  // namespace velto::zofta
