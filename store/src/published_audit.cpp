/*
 * Walks the directory of published identities and resolves every one to its stored record,
 * throwing at the first entry that breaks a rule. Staging leftovers are checked by name and type,
 * then passed over without being resolved. The three parts of the result are filled together for
 * one entry at a time, so they hold the same record hashes.
 */
#include "published_audit.h"

#include "logical_graph_verification.h"
#include "scratch_files.h"
#include "store_io.h"

#include <velto/store/repository.h>

namespace velto::zofta {

namespace {

constexpr std::string_view auditStagePrefix = ".stage-";

// The listing's type when it knows it; otherwise the entry must be a regular file that is not
// a symbolic link.
bool plainRegularEntry(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  const auto own = entry.symlink_status(error);
  return !error && std::filesystem::is_regular_file(own);
}

// Parsing is not enough: the text must also be what toString gives back, so that an identity has
// one accepted file name.
bool canonicalRevisionName(std::string_view text) {
  const std::optional<RevisionId> id = RevisionId::parse(text);
  return id && id->toString() == text;
}

}  // namespace

PublishedAudit auditPublished(const std::filesystem::path& rootDirectory, const ObjectReader& reader) {
  PublishedAudit audit;
  const std::optional<ProjectId> project = persistedProject(rootDirectory);
  if (!project) {
    return audit;
  }
  RevisionResolver resolver(rootDirectory, *project);
  const std::filesystem::path ids = rootDirectory / "revision-v2" / "ids";
  std::error_code error;
  // The status is that of the entry itself, so a symbolic link to a directory is refused, as is a
  // missing one.
  const auto status = std::filesystem::symlink_status(ids, error);
  require(StorageErrorKind::Corruption, !error && std::filesystem::is_directory(status),
          "invalid identities directory");
  for (const auto& entry : listDirectory(ids, "list published revision identities")) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 6 && name.starts_with(auditStagePrefix)) {
      require(StorageErrorKind::Corruption,
              canonicalRevisionName(std::string_view(name).substr(auditStagePrefix.size())) &&
                  plainRegularEntry(entry),
              "unsafe staging entry");
      continue;
    }
    require(StorageErrorKind::Corruption, plainRegularEntry(entry), "unsafe published identity entry");
    require(StorageErrorKind::Corruption, canonicalRevisionName(name),
            "non-UUIDv7 revision identity filename");
    const RevisionId id = *RevisionId::parse(name);
    const std::optional<ResolvedRevision> resolved = resolver.resolve(id, reader);
    require(StorageErrorKind::Corruption, resolved.has_value(), "missing published revision");
    // Checked before the inserts, because emplace would quietly keep the first identity and drop
    // this one.
    require(StorageErrorKind::Corruption, !audit.records.contains(resolved->recordHash),
            "multiple revision UUIDs resolve to the same record hash");
    audit.records.emplace(resolved->recordHash, logicalRevisionRecord(resolved->record));
    audit.revisionIds.emplace(resolved->recordHash, id);
    audit.recordHashes.push_back(resolved->recordHash);
  }
  return audit;
}

}  // namespace velto::zofta
