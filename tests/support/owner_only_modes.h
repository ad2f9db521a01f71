#pragma once

// Checks of files that must be the user's alone: a umask set for a scope, and the entries below a
// folder whose modes are not 0700 (folders) or 0600 (files).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace velto::test {

class UmaskScope {
public:
  explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskScope() { ::umask(saved_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

private:
  mode_t saved_;
};

// Every entry below `root` (and `root`) whose permission bits are not 0700 for folders or 0600
// for files, with its mode.
inline std::vector<std::string> looseEntries(const std::filesystem::path& root) {
  std::vector<std::string> loose;
  const auto check = [&](const std::filesystem::path& path) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
    const mode_t expected = S_ISDIR(info.st_mode) ? 0700 : 0600;
    if ((info.st_mode & 07777) != expected) {
      char mode[8];
      std::snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(info.st_mode & 07777));
      loose.push_back(path.lexically_relative(root.parent_path()).string() + " " + mode);
    }
  };
  check(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    check(entry.path());
  }
  return loose;
}

}  // namespace velto::test
