#pragma once

#include <string>
#include <vector>

namespace velto::zofta {

// A branch's description and tags. Description: at most 512 bytes. Tags: at most 12, each 1 to
// 32 bytes without NUL, LF or CR, no two equal, in the caller's order. Neither needs to be UTF-8.
struct BranchMetadata {
  std::string description;
  std::vector<std::string> tags;

  bool empty() const { return description.empty() && tags.empty(); }
  friend bool operator==(const BranchMetadata&, const BranchMetadata&) = default;
};

}  // namespace velto::zofta

#include <string_view>

namespace velto::zofta::detail {

// The branch name rule: 1 to 96 bytes; not "." or ".."; no space first or last; valid UTF-8
// (no overlong forms, surrogates or code points above U+10FFFF); none of the bytes 0x00-0x1F,
// 0x7F, '#', '%', '/', '?', '\\'. Never throws.
bool validBranchLabel(std::string_view label) noexcept;

}  // namespace velto::zofta::detail
