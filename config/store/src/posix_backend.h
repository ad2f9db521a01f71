#pragma once

// The file backend of this platform (POSIX). Kept in a header of its own so that
// its path rules and error texts can be tested apart from the disk work.
//
// Layout below the owner directory: ".lock" (the owner lock, held with flock(2)
// by a read-write session), one directory per collection, one file per object
// named "<id>.json", and during a write one ".tmp-<id>" file that is renamed over
// the object file when complete. Everything created is private to the user that
// runs the process (directories 0700, files 0600, whatever the umask).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <velto/config/error.h>

namespace velto::config::detail {

// A validated owner directory: its components below "/", never empty.
struct OwnerPath {
  std::string full;
  std::vector<std::string> components;
};

Result<OwnerPath> splitOwnerPath(const std::filesystem::path& path);

// operation + " failed (Windows error " + N + ")" with the errno value as N: the
// text form of the store's messages is kept on every platform. EACCES and EPERM
// give PermissionDenied, everything else SystemFailure.
Error operatingError(std::string_view operation, int errorNumber);

}  // namespace velto::config::detail
