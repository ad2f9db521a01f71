#pragma once

// Branch records: one small text file per branch in refs/heads, named by the branch's UUIDv7.
// Header line "VELTO-BRANCH-2" to "VELTO-BRANCH-6", then positional fields, each ended by LF:
//   2: name; HEAD; record hash                 (HEAD, no origin, no metadata)
//   3: name; HEAD; origin; record hash         (HEAD and origin, no fork, no metadata)
//   4: name; "-"; "-"                           (unborn, no metadata)
//   5: name; HEAD; origin; fork; record hash   (all three, no metadata)
//   6: name; HEAD|-; origin|-; fork|-; hash|-; description hex; tags hex joined by ","
// Records are replaced whole (staging file, flush, rename or link, directory flush). Nothing
// here locks: callers hold the repository's mutex and repo.lock.

#include <velto/store/branch_metadata.h>
#include <velto/store/object_id.h>
#include <velto/store/storage_error.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velto::zofta {

struct StoredBranch {
  BranchId branchId;
  std::string name;
  Digest recordHash{};  // all zero while unborn
  std::optional<RevisionId> revision;
  std::optional<BranchId> originBranchId;
  std::optional<RevisionId> forkRevisionId;
  BranchMetadata metadata;

  friend bool operator==(const StoredBranch&, const StoredBranch&) = default;
};

// `InvalidInput` "invalid branch name" unless the name is a valid branch label.
void checkBranch(const std::string& name);
void validateBranchMetadata(const BranchMetadata& metadata);
std::string metadataHex(std::string_view bytes);
std::string metadataUnhex(std::string_view text);

// The record text of a branch (the header chosen by what it holds).
std::string encodeStoredBranch(const StoredBranch& branch);

// Writes the branch's record; `createOnly` refuses an existing one, otherwise an existing
// regular record is replaced atomically.
void publishStoredBranch(const std::filesystem::path& repositoryDirectory, const StoredBranch& branch,
                         bool createOnly);

// Every record, checked, sorted by name; the first invalid one fails the whole read.
std::vector<StoredBranch> readStoredBranches(const std::filesystem::path& repositoryDirectory);

std::optional<StoredBranch> findStoredBranch(const std::filesystem::path& repositoryDirectory,
                                             const std::string& name);

// Parses one record's text read from the file named `fileId`; `namesSeen` detects duplicate
// names across records and receives this one's name when every check passed.
StoredBranch parseStoredBranch(const BranchId& fileId, std::string_view text,
                               std::set<std::string>& namesSeen);

}  // namespace velto::zofta
