#pragma once

#include <filesystem>

#include <velto/config/error.h>
#include <velto/config/owner_id.h>

namespace velto::config {

// An owner together with the absolute, lexically normalised directory that holds
// its lock file and one directory per collection. Nothing on disk is consulted
// when a root is made.
class ConfigRoot {
public:
  // The owner's own directory.
  static Result<ConfigRoot> fromOwnerRoot(OwnerId owner, const std::filesystem::path& ownerDirectory);
  // A namespace directory that holds one directory per owner.
  static Result<ConfigRoot> fromNamespaceRoot(OwnerId owner, const std::filesystem::path& namespaceDirectory);
  // The folder "velto" of the user's local application data folder: LOCALAPPDATA
  // when set (it must then be absolute), else the platform's generic data
  // location (the XDG data home).
  static Result<ConfigRoot> forCurrentUser(OwnerId owner);

  const OwnerId& owner() const noexcept { return owner_; }
  const std::filesystem::path& ownerDirectory() const noexcept { return ownerDirectory_; }

private:
  ConfigRoot(OwnerId owner, std::filesystem::path directory)
      : owner_(std::move(owner)), ownerDirectory_(std::move(directory)) {}

  OwnerId owner_;
  std::filesystem::path ownerDirectory_;
};

}  // namespace velto::config
