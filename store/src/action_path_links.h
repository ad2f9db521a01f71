#pragma once

// The links of a project's active action paths kept on disk: for each revision a walk has
// checked, the revision the path continues with and the fork position it carries there. A
// revision, its parents and the outcome of its local commit never change once a walk has
// checked them, so a link stays true; the file only lets a walk after a restart step over the
// path above its cursor without reading it again.
//
// "action-paths.index" in the project's directory: the header "VELTO-ACTION-PATHS-1", the
// repository id and the project id, one line each, then 48-byte records appended in the order
// walks proved them (revision; flags, 1 a next revision, 2 a fork position; three zero bytes;
// next revision or zeros; position, big-endian, or zeros; CRC-32 of the 44 bytes before it).
// A file of another repository or project is not read at all; the records are read up to the
// first one that is torn or damaged, and what follows it is proven again and written over it.

#include <velto/store/object_id.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velto::zofta::action_paths {

struct Link {
  std::optional<RevisionId> next;
  std::uint64_t nextLimit = UINT64_MAX;  // no fork position carried on

  friend bool operator==(const Link&, const Link&) = default;
};

using Links = std::unordered_map<RevisionId, Link, ObjectIdHash>;

inline constexpr std::string_view linkFileName = "action-paths.index";
inline constexpr std::size_t linkRecordBytes = 48;
// Records one file holds; a walk that would pass it starts the file afresh.
inline constexpr std::uint64_t maxFileLinks = std::uint64_t{1} << 20;

using LinkRecord = std::array<std::uint8_t, linkRecordBytes>;

std::string linkFileHeader(std::string_view repositoryId, std::string_view projectId);
LinkRecord encodeLink(const RevisionId& revision, const Link& link);
// False for a record that is torn, damaged or malformed.
bool decodeLink(const std::uint8_t* record, RevisionId& revision, Link& link);

// What a file holds: its sound records and where they end (0 when the header is not `header`,
// or there is no file), and its length on disk.
struct LoadedLinks {
  Links links;
  std::uint64_t records = 0;
  std::uint64_t soundBytes = 0;
  std::uint64_t fileBytes = 0;
};
LoadedLinks readLinkFile(const std::filesystem::path& file, std::string_view header);

// Writes `records` after the first `soundBytes` of the file (a fresh header first when 0),
// cutting off whatever lay beyond them; returns the new sound length. Throws `StorageError`.
std::uint64_t appendLinks(const std::filesystem::path& file, std::string_view header,
                          std::uint64_t soundBytes, std::uint64_t fileBytes,
                          const std::vector<LinkRecord>& records);

}  // namespace velto::zofta::action_paths
