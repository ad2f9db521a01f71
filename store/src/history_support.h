#pragma once

// Helpers shared by the repository's history operations (revisions, branches, commits and
// merges). Everything here runs under the handle's mutex and repo.lock.

#include "branch_records.h"
#include "native_store.h"

#include <velto/store/model_record.h>
#include <velto/store/revision_resolver.h>

#include <optional>

namespace velto::zofta::detail {

constexpr std::uint8_t valueTag = 0x56;
constexpr std::uint64_t ancestryBudget = 250000;

// The stored form of a value: the tag byte, then the value.
Bytes valueObject(const Bytes& value);
// The bytes after the tag; `Corruption` with `message` for an empty or untagged object.
Bytes valueBytes(Bytes object, const char* message);
// The model record of a value object, checked as `valueBytes` does.
ModelRecord modelValue(Bytes object, const char* message);
// The references of the model record in the value object of `size` bytes at `data`, with the
// checks of `modelValue` and no copy of the object.
std::vector<ModelKey> modelValueReferences(const std::uint8_t* data, std::size_t size, const char* message);

// The verified HEAD of a born branch ("branch UUIDv7 HEAD does not match immutable revision
// SHA-256" when it does not resolve to the record hash the branch stores).
ResolvedRevision verifiedHead(RevisionResolver& resolver, const ObjectReader& reader,
                              const StoredBranch& branch);

// The branch record with `name`; `NotFound` "branch not found" when there is none.
StoredBranch requireBranch(const std::filesystem::path& root, const std::string& name);

// A branch record moved to a new HEAD, everything else kept.
StoredBranch movedBranch(StoredBranch branch, const RevisionId& head, const Digest& recordHash);

}  // namespace velto::zofta::detail
