// Feeds arbitrary bytes to the readers of local commit records, revision index entries and
// history deletion intents: the first byte picks the reader. Nothing may crash and every refusal
// is a corruption; an accepted index entry or intent writes back to its text (with the last line
// feed), and an accepted record writes back to a text that reads as the same record.

#include "history_deletion_intents.h"
#include "local_commit_records.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool sameShape(const velto::zofta::PersistedLocalCommit& a, const velto::zofta::PersistedLocalCommit& b) {
  if (a.changes.size() != b.changes.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.changes.size(); ++i) {
    if (a.changes[i].key != b.changes[i].key ||
        a.changes[i].record.has_value() != b.changes[i].record.has_value()) {
      return false;
    }
  }
  return localCommitInfo(a) == localCommitInfo(b) && a.actions == b.actions && a.metadata == b.metadata &&
         a.requestDigest == b.requestDigest && a.committedAt == b.committedAt;
}

constexpr std::string_view name = "0190f5a7-3b2c-7d4e-8f01-000000000003";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velto::zofta;
  if (size == 0) {
    return 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    switch (data[0] % 3) {
      case 0: {
        const PersistedLocalCommit record = local_commit::parseLocalCommit(text, name);
        check(sameShape(local_commit::parseLocalCommit(local_commit::localCommitBody(record), name), record));
        break;
      }
      case 1: {
        if (text.size() > local_commit::maxRevisionIndexBytes) {
          return 0;
        }
        const local_commit::LocalRevisionIndex index = local_commit::parseLocalRevisionIndex(text, name);
        const std::string body = local_commit::localRevisionIndexBody(index);
        check(body == text || body == std::string(text) + "\n");
        break;
      }
      default: {
        if (text.size() > history_deletion::maxIntentBytes) {
          return 0;
        }
        const history_deletion::HistoryDeletionIntent intent =
            history_deletion::parseHistoryDeletion(text, name);
        const std::string body = history_deletion::historyDeletionBody(intent);
        check(body == text || body == std::string(text) + "\n");
        break;
      }
    }
  } catch (const StorageError& error) {
    check(error.kind() == StorageErrorKind::Corruption);
  }
  return 0;
}
