/*
 * Lets a test name an object, its references and its removal by the same small integer, which
 * modelKey turns into a key. put and erase wrap that key as a change, with or without a record.
 * The reading side starts from the repository: fingerprint walks its directories into a value that
 * can be taken before and after an operation and compared with ==, while inverseReferences decodes
 * a scan at one revision.
 */
#pragma once

// Helpers of the history tests: model keys and records, commit metadata, and a fingerprint of
// everything a refused operation must leave unchanged.

#include "store_test_support.h"

#include <velto/store/repository.h>

#include <map>

namespace velto::zofta::test {

// Spreads n over the last four bytes, high byte first: 258 gives 0, 0, 1, 2. The other bytes are
// fixed, so distinct numbers give distinct keys.
inline ModelKey modelKey(std::uint32_t n) {
  ModelKey key{};
  key[0] = 0x42;
  key[12] = static_cast<std::uint8_t>(n >> 24);
  key[13] = static_cast<std::uint8_t>(n >> 16);
  key[14] = static_cast<std::uint8_t>(n >> 8);
  key[15] = static_cast<std::uint8_t>(n);
  return key;
}

inline ModelRecord modelRecord(std::uint16_t kind, std::vector<std::uint32_t> references,
                               std::string payload) {
  ModelRecord record;
  record.kind = kind;
  for (std::uint32_t r : references) {
    record.references.push_back(modelKey(r));
  }
  record.payload = bytesOf(payload);
  return record;
}

inline ModelChange put(std::uint32_t n, std::vector<std::uint32_t> references = {}, std::string payload = "p",
                       std::uint16_t kind = 1) {
  return {modelKey(n), modelRecord(kind, std::move(references), std::move(payload))};
}

// The empty optional in place of a record is what tells a removal from a put.
inline ModelChange erase(std::uint32_t n) {
  return {modelKey(n), std::nullopt};
}

inline CommitMetadata commitBy(std::string message = "change") {
  return {*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Ann", std::move(message)};
}

// The pack length, the binding names and every branch record's bytes.
struct RepositoryFingerprint {
  std::uint64_t packSize = 0;
  std::vector<std::string> bindings;
  std::map<std::string, std::string> branches;

  friend bool operator==(const RepositoryFingerprint&, const RepositoryFingerprint&) = default;
};

inline RepositoryFingerprint fingerprint(Repository& repository) {
  RepositoryFingerprint print;
  print.packSize = repository.packSize();
  // A missing ids directory counts as no bindings. The heads directory gets no such check, and its
  // iterator throws if it is absent.
  const std::filesystem::path ids = repository.rootDirectory() / "revision-v2" / "ids";
  if (std::filesystem::exists(ids)) {
    for (const auto& entry : std::filesystem::directory_iterator(ids)) {
      print.bindings.push_back(entry.path().filename().string());
    }
  }
  // Directory order is unspecified, so without the sort two equal states could compare unequal.
  // The branches need none, because the map orders them.
  std::sort(print.bindings.begin(), print.bindings.end());
  for (const auto& entry :
       std::filesystem::directory_iterator(repository.rootDirectory() / "refs" / "heads")) {
    print.branches[entry.path().filename().string()] = readFile(entry.path());
  }
  return print;
}

// The inverse of the references of every record at the revision: target -> referrers.
inline std::map<ModelKey, std::vector<ModelKey>> inverseReferences(Repository& repository,
                                                                   const ProjectId& project,
                                                                   const RevisionId& revision) {
  // If record 1 refers to 2 and 3, the result is 2 -> [1] and 3 -> [1]. A key that nothing refers
  // to has no entry.
  std::map<ModelKey, std::vector<ModelKey>> inverse;
  for (const auto& [key, value] : repository.scanAtRevision(project, revision)) {
    for (const ModelKey& target : decodeModelRecord(value).references) {
      inverse[target].push_back(key);
    }
  }
  return inverse;
}

}  // namespace velto::zofta::test
