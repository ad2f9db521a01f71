// A file that replaces a user's file: written beside it (same folder, a file of its own, without
// a name where the system allows, else with a name of its own created exclusively) and renamed
// over it only once written in full, flushed to disk and closed without error. A failure at any step (a short
// write, a full disk, an error of the flush or the close) leaves the file it was to replace byte for byte,
// and removes what was written beside it. A target that exists and is no plain file (a device, a
// FIFO) is written in place, as nothing can stand beside it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velto::epanet {

class ReplacingFile {
public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  // Discards what was not put in place.
  ~ReplacingFile();

  // Starts a new file beside `target` (a link's target when `target` is a symbolic link), with
  // the target's permissions when it exists. False when it cannot be made; any file held before
  // is discarded first.
  bool open(const std::string& target);
  bool isOpen() const { return file_ != nullptr; }
  // The stream to write (null when not open). A write through it that fails must be noted with
  // noteFailure unless it is checked by ferror, which publish reads.
  std::FILE* stream() const { return file_; }
  const std::string& target() const { return target_; }

  // False (and the failure noted) when not every byte was written.
  bool write(std::string_view bytes);
  void noteFailure() { failed_ = true; }
  bool failed() const { return failed_; }

  // Flushes what was written to disk and, the first time, renames the file over the target; the
  // stream stays open and then writes the target itself. False, with the target untouched when
  // it had not been replaced yet, once any write, the flush or the rename failed.
  bool publish();
  // Publishes and closes. False on any failure; a file that was never published is removed.
  bool commit();
  // Closes without publishing; a file that was never published is removed.
  void discard();

private:
  bool flushToDisk();
  bool giveName();
  bool rename();

  std::FILE* file_ = nullptr;
  std::string temp_;
  std::string target_;
  bool published_ = false;
  bool direct_ = false;  // the target is no plain file and is written in place
  bool failed_ = false;
};

// Writes the whole file at `target` through `write` (true when it wrote everything) as a
// ReplacingFile: false, with `target` as it was, when the file cannot be made or any step fails.
// `opened` tells which: false when the file beside the target could not be made.
template <typename Write>
bool replaceFile(const std::string& target, Write&& write, bool* opened = nullptr) {
  ReplacingFile file;
  const bool made = file.open(target);
  if (opened != nullptr)
    *opened = made;
  if (!made)
    return false;
  if (!write(file.stream()))
    file.noteFailure();
  return file.commit();
}

}  // namespace velto::epanet
