#pragma once

// The on-disk store of one project: an append-only, content-addressed pack of immutable objects
// with a CRC-protected sidecar index, record trees stored as such objects, scratch files and
// the branch records.
//
// Directory of one repository:
//   maintenance.lock     held shared by every open handle for its whole life
//   repo.lock            held exclusively for the length of one operation
//   objects.current      active pack pointer ("PACK1 " + 32 hex digits + LF), after compaction
//   objects.pack/.idx    pack and sidecar of the initial generation
//   objects.<gen>.pack/.idx
//   tmp/                 scratch files
//   refs/heads/          one branch record per branch, named by its UUIDv7
//   revision-v2/         revision bindings and the project identity manifest
//   recovered-pack-tails/  preserved copies of discarded torn pack tails
//
// Every public operation takes the handle's mutex, then repo.lock, and brings the index up to
// date with what other handles (also in other processes) appended. The handle starts no threads.

#include <velto/store/object_id.h>
#include <velto/store/scratch_file.h>
#include <velto/store/storage_error.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace velto::zofta {

namespace detail {
class NativeStore;
struct RepositoryAccess;
}  // namespace detail

// One key whose digest differs between two trees: added (no `before`), removed (no `after`) or
// changed (both, different).
struct Difference {
  std::array<std::uint8_t, 16> key{};
  std::optional<Digest> before;
  std::optional<Digest> after;

  friend bool operator==(const Difference&, const Difference&) = default;
};

class Repository {
public:
  // Opens the repository in `rootDirectory`, creating it and its base files when missing,
  // repairing what a crash can leave (a torn pack tail, a damaged sidecar, staging files) and
  // checking every branch record. Throws `StorageError`; on a throw nothing stays open.
  explicit Repository(std::filesystem::path rootDirectory);
  // Releases the locks; writes nothing.
  ~Repository();
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  const std::filesystem::path& rootDirectory() const;

  // The project the repository is bound to, or nothing before its first revision.
  std::optional<ProjectId> projectId();

  // Checks every record of the pack against its digest and the index (`Corruption`).
  void verifyPack();
  // Distinct objects indexed, after bringing the index up to date.
  std::uint64_t objectCount();
  // Bytes of whole records in the pack, after bringing the index up to date.
  std::uint64_t packSize();
  // Bytes that this handle discarded as torn pack tails (copies under "recovered-pack-tails").
  std::uint64_t recoveredPackTailBytes();

  const std::filesystem::path& scratchDirectory() const;
  // A client scratch file without a name on disk, not charged to the scratch budget.
  ScratchFile createScratchFile() const;

private:
  friend struct detail::RepositoryAccess;
  std::unique_ptr<detail::NativeStore> store_;
};

// The pack (`index` false) or sidecar of a pack generation ("" for the initial one).
std::filesystem::path packPath(const std::filesystem::path& rootDirectory, const std::string& generation,
                               bool index);

// The project bound to the repository in `rootDirectory` ("revision-v2/project"), or nothing.
std::optional<ProjectId> persistedProject(const std::filesystem::path& rootDirectory);

}  // namespace velto::zofta
