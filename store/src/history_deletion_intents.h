#pragma once

// History deletion intents ("history-deletions/<branch id>"): the durable record of a branch
// deletion or truncation together with the drafts it discards, published before the first
// change and removed after the last, so that a stopped removal is completed at the next start.

#include <velto/store/repository.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::zofta::history_deletion {

inline constexpr std::string_view intentMagic = "VELTO-HISTORY-DELETION-1";
inline constexpr std::uint64_t maxIntentBytes = 2097151;

struct HistoryDeletionIntent {
  std::string projectId;
  std::string branchId;
  std::optional<RevisionId> expectedHead;        // absent for an unborn branch
  std::optional<RevisionId> truncationRevision;  // absent for a deletion
  std::vector<std::string> workingCopyIds;

  friend bool operator==(const HistoryDeletionIntent&, const HistoryDeletionIntent&) = default;
};

std::filesystem::path historyDeletionDirectory(const std::filesystem::path& root);

// The record text; `StorageError` limit exceeded when it names more drafts than a reader accepts.
std::string historyDeletionBody(const HistoryDeletionIntent& intent);
// Verifies a record text stored under `fileName`; corruption otherwise.
HistoryDeletionIntent parseHistoryDeletion(std::string_view text, std::string_view fileName);

void persistHistoryDeletion(const std::filesystem::path& root, const HistoryDeletionIntent& intent);
// Carries the intent out (branch, then drafts, then the record); any number of times.
void replayHistoryDeletion(const std::filesystem::path& root, Repository& repository,
                           const HistoryDeletionIntent& intent);

// Reads every published intent in listing order and hands it to `replay`.
void forEachHistoryDeletion(const std::filesystem::path& root,
                            const std::function<void(const HistoryDeletionIntent&)>& replay);

}  // namespace velto::zofta::history_deletion
