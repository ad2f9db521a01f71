#pragma once

// The files of a database root beside its repositories: durable-write helpers, the project
// manifest and names, the repository identity and the tracking file. Nothing here locks; the
// service calls these under its own mutex or from its constructor.

#include <velto/store/project_service.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velto::zofta::project_files {

// Throws the `StorageError` of `throwSystemError(message)` when `ok` is false. Call directly
// after the failed call so that errno is still its error.
void syscallChecked(bool ok, std::string_view message);

// Opens the directory without following a link and flushes its entries ("open directory for
// sync", "sync project directory").
void syncProjectDirectory(const std::filesystem::path& directory);

// Writes `content` to a new file (exclusive, 0600, no link followed), flushes and closes it.
// The steps fail with `create`, `write`, `sync` and `close` + ": " + the system's text; after a
// failed write or flush the descriptor is closed and the file removed when `removeOnFailure`,
// else left for the next start to remove.
struct NewFileSteps {
  std::string_view create;
  std::string_view write;
  std::string_view sync;
  std::string_view close;
};
void writeNewFile(const std::filesystem::path& file, std::string_view content, const NewFileSteps& steps,
                  bool removeOnFailure = false);
// The same for a content given in pieces, written one after another (a large part need not be
// copied into one text first).
void writeNewFile(const std::filesystem::path& file, std::initializer_list<std::string_view> pieces,
                  const NewFileSteps& steps, bool removeOnFailure = false);

// True when the entry exists in any form (a dangling symbolic link included).
bool entryExists(const std::filesystem::path& path);
// True when the entry is a regular file and no symbolic link.
bool plainFile(const std::filesystem::path& path);
// True when the entry is a directory and no symbolic link.
bool plainDirectory(const std::filesystem::path& path);

// The content of a regular file, read up to `limit` + 1 bytes so that a longer file shows;
// nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::uint64_t limit);

// Lower-case hexadecimal text of bytes.
std::string hexBytes(const std::uint8_t* bytes, std::size_t count);
// Appends the same digits to `out`.
void appendHex(std::string& out, const std::uint8_t* bytes, std::size_t count);
std::string encodeName(std::string_view text);
// The inverse of `encodeName` for lower-case digits only; nothing for any other text.
std::optional<std::string> decodeHex(std::string_view text);

// 1 to 200 bytes of well-formed UTF-8 without C0 controls or DEL.
bool validName(std::string_view name);

// The project manifest "project.meta".
inline constexpr std::string_view manifestMagic = "VELTO-PROJECT-1";
inline constexpr std::uint64_t maxManifestBytes = 512;
ProjectInfo readManifest(const std::filesystem::path& projectDirectory);
void writeManifest(const std::filesystem::path& file, const ProjectInfo& info);

// The repository identity "repository.id", created on first use and never replaced.
inline constexpr std::string_view identityMagic = "VELTO-REPOSITORY-1\n";
std::string loadRepositoryIdentity(const std::filesystem::path& root);

// The tracking file "repository.tracking".
inline constexpr std::string_view trackingMagic = "VELTO-TRACKING-1";
inline constexpr std::uint64_t maxTrackingBytes = 8388608;
TrackingStateOnDisk loadTrackingState(const std::filesystem::path& root, std::string_view ownRepositoryId);
std::string encodeTrackingState(RepositoryRole role, const std::map<std::string, RemoteRepository>& remotes,
                                const std::map<TrackingKey, RemoteTrackingRef>& refs);
// Hex endpoint field to bytes; `StorageError` corruption "invalid remote endpoint encoding".
std::string decodeRemoteEndpoint(std::string_view field);

std::string_view roleText(RepositoryRole role);

}  // namespace velto::zofta::project_files
