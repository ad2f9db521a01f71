// Durable writes of the database root, the project manifest and the rules for project names.

#include "project_files.h"

#include "store_io.h"

#include <velto/store/zofta_sys.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace velto::zofta::project_files {
namespace fs = std::filesystem;

// Creates files durably through the sys wrappers, and writes, checks and reads back the manifest
// that ties a project's UUID to its name. A write goes from exclusive create through full write
// and fsync to close, and syscallChecked turns a failed step into an exception built from errno.
// The new directory entry is not flushed here: the caller runs syncProjectDirectory on the parent
// for that. A name is stored as hex, so its bytes cannot disturb the line structure of the
// manifest. Reading takes the reverse path and reports a departure from the format as corruption.
void syscallChecked(bool ok, std::string_view message) {
  if (!ok) {
    throwSystemError(message);
  }
}

void syncProjectDirectory(const fs::path& directory) {
  const int fd = sys::open(directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  syscallChecked(fd >= 0, "open directory for sync");
  const int result = sys::fsync(fd);
  // Saved because close may overwrite errno, from which syscallChecked builds the error for a
  // failed fsync.
  const int error = errno;
  sys::close(fd);
  errno = error;
  syscallChecked(result == 0, "sync project directory");
}

namespace {

// Writes all of `content`, repeating short and interrupted writes.
void writeAll(int fd, std::string_view content, std::string_view step) {
  std::size_t done = 0;
  while (done < content.size()) {
    const std::int64_t put = sys::write(fd, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    // A write that returns 0 sets no errno of its own, so EIO stands in for a stale value before
    // the check below throws.
    if (put == 0) {
      errno = EIO;
    }
    syscallChecked(put > 0, step);
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace

void writeNewFile(const fs::path& file, std::string_view content, const NewFileSteps& steps,
                  bool removeOnFailure) {
  writeNewFile(file, {content}, steps, removeOnFailure);
}

void writeNewFile(const fs::path& file, std::initializer_list<std::string_view> pieces,
                  const NewFileSteps& steps, bool removeOnFailure) {
  // O_EXCL makes the create step fail when the entry already exists. That failure is thrown before
  // the try block, so the clean-up can only unlink a file this call made itself.
  const int fd = sys::open(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  syscallChecked(fd >= 0, steps.create);
  try {
    for (const std::string_view piece : pieces) {
      writeAll(fd, piece, steps.write);
    }
    syscallChecked(sys::fsync(fd) == 0, steps.sync);
  } catch (...) {
    const int error = errno;
    sys::close(fd);
    if (removeOnFailure) {
      sys::unlink(file);
    }
    errno = error;
    throw;
  }
  // Outside the try block, so a failed close does not close the descriptor twice. The file then
  // stays in place whatever `removeOnFailure` says.
  syscallChecked(sys::close(fd) == 0, steps.close);
}

bool entryExists(const fs::path& path) {
  sys::Stat status;
  return sys::lstat(path, &status) == 0;
}

bool plainFile(const fs::path& path) {
  sys::Stat status;
  return sys::lstat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool plainDirectory(const fs::path& path) {
  sys::Stat status;
  return sys::lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

// The two lower-case digits of every byte value, side by side.
struct HexPairs {
  // Two characters for each of 256 values: 0xAB is 171, so its digits 'a' and 'b' sit at 342 and
  // 343. The constexpr constructor fills the table at compile time.
  char digits[512];
  constexpr HexPairs() : digits{} {
    constexpr char hex[] = "0123456789abcdef";
    for (int value = 0; value < 256; ++value) {
      digits[2 * value] = hex[value >> 4];
      digits[2 * value + 1] = hex[value & 0x0F];
    }
  }
};
constexpr HexPairs hexPairs;

}  // namespace

void appendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  const std::size_t at = out.size();
  out.resize(at + 2 * count);
  // Taken after the resize, which may move the buffer.
  char* to = out.data() + at;
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(to + 2 * i, hexPairs.digits + 2 * bytes[i], 2);
  }
}

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  appendHex(text, bytes, count);
  return text;
}

std::string encodeName(std::string_view text) {
  return hexBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::optional<std::string> decodeHex(std::string_view text) {
  // A byte needs two digits, so an odd length is refused. Empty text decodes to an empty string,
  // not to nothing.
  if (text.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigitValue(text[i]);
    const int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // For "41" the digits 4 and 1 give 4 << 4 | 1 = 0x41.
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

bool validName(std::string_view name) {
  if (name.empty() || name.size() > 200) {
    return false;
  }
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(name[i]); };
  for (std::size_t i = 0; i < name.size();) {
    const std::uint8_t first = byte(i);
    if (first < 0x80) {
      if (first < 0x20 || first == 0x7F) {
        return false;
      }
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms and 0x80 to 0xBF are continuation bytes, so as
    // a first byte they all end in the rejecting branch.
    if (first >= 0xC2 && first <= 0xDF) {
      length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
      length = 3;
      // The second byte has a narrower range after some first bytes: 0xE0 needs at least 0xA0 to
      // exclude overlong forms, and 0xED allows at most 0x9F to exclude the surrogates.
      low = first == 0xE0 ? 0xA0 : 0x80;
      high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
      length = 4;
      // In the same way 0xF0 needs at least 0x90, and 0xF4 stops at 0x8F so that nothing above
      // U+10FFFF passes.
      low = first == 0xF0 ? 0x90 : 0x80;
      high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    // The length is tested first, so a sequence cut off at the end of the name is rejected before
    // byte(i + 1) is read.
    if (name.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) {
      return false;
    }
    for (std::size_t k = 2; k < length; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// Four lines, each ended by a newline: magic, id, "pack" and the hex name. The longest valid name
// gives 16 + 37 + 5 + 401 = 459 bytes, within maxManifestBytes.
void writeManifest(const fs::path& file, const ProjectInfo& info) {
  std::string content;
  content += manifestMagic;
  content += '\n';
  content += info.id;
  content += "\npack\n";
  content += encodeName(info.name);
  content += '\n';
  writeNewFile(file, content,
               {"create project manifest", "write project manifest", "sync project manifest",
                "close project manifest"});
}

namespace {

// Reads a whole small file that was checked to be regular; nothing when it cannot be opened.
std::optional<std::string> readSmallFile(const fs::path& file, std::uint64_t limit) {
  const int fd = sys::open(file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    const std::int64_t got = sys::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      sys::close(fd);
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    content.append(buffer, static_cast<std::size_t>(got));
    // Stops once the limit is passed, which may be by up to one buffer. The caller must compare
    // the size with the limit to recognise a file that is too long.
    if (content.size() > limit) {
      break;
    }
  }
  sys::close(fd);
  return content;
}

[[noreturn]] void corrupt(const std::string& message) {
  throw StorageError(StorageErrorKind::Corruption, message);
}

}  // namespace

std::optional<std::string> readWholeFile(const fs::path& file, std::uint64_t limit) {
  return readSmallFile(file, limit);
}

ProjectInfo readManifest(const fs::path& projectDirectory) {
  const fs::path file = projectDirectory / "project.meta";
  sys::Stat status;
  if (sys::lstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    corrupt("missing or unsafe project manifest: " + file.string());
  }
  if (static_cast<std::uint64_t>(status.st_size) > maxManifestBytes) {
    corrupt("oversized project manifest: " + file.string());
  }
  const std::optional<std::string> content = readSmallFile(file, maxManifestBytes);
  if (!content) {
    corrupt("cannot read project manifest");
  }
  // Checked again because the file may have grown between lstat and the read.
  if (content->size() > maxManifestBytes) {
    corrupt("oversized project manifest: " + file.string());
  }
  std::vector<std::string_view> lines;
  std::string_view rest = *content;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // The last line needs its newline too, so a manifest cut off in its last line is refused.
    if (end == std::string_view::npos) {
      corrupt("invalid project manifest format");
    }
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (lines.size() != 4 || lines[0] != manifestMagic) {
    corrupt("invalid project manifest format");
  }
  const std::string directoryName = projectDirectory.filename().string();
  // The id must equal the folder name, so a project folder copied or renamed to another UUID is
  // not accepted.
  if (!ProjectService::validProjectId(lines[1]) || lines[1] != directoryName) {
    corrupt("project manifest UUID mismatch");
  }
  if (lines[2] != "pack") {
    corrupt("unsupported project storage format");
  }
  std::optional<std::string> name;
  // 400 digits are the 200 bytes validName allows. A longer field leaves `name` empty and is
  // reported as an encoding error.
  if (lines[3].size() <= 400) {
    name = decodeHex(lines[3]);
  }
  if (!name) {
    corrupt("invalid project metadata name encoding");
  }
  if (!validName(*name)) {
    corrupt("invalid project metadata name");
  }
  return ProjectInfo{std::string(lines[1]), std::move(*name)};
}

}  // namespace velto::zofta::project_files
