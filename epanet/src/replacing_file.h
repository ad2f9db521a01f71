// A file that replaces a user's file. The target is judged as an open for writing judges it: a
// symbolic link is followed (a link that points nowhere makes the file it names), and a target
// the caller may not write, a link loop or a folder that is not there is refused, leaving the
// target as it was.
//
// The new bytes are written beside the target first (in a file without a name where the system
// allows, else under a short name of its own created exclusively with no more access than the
// old file gives), so that a program that ends before leaves the target alone. A new target
// takes that file's name. An existing plain file is then either
// - (reports, up to 16 MiB) written over with the new bytes, its old ones held until the copy
//   is complete and put back if it fails: the file stays the same file, its owner, group, mode,
//   ACL, extended attributes and every name with it; or
// - (the input and hydraulics files, and larger reports) replaced by the new file, given the old
//   one's owner, group, mode, ACL and extended attributes and renamed over it. Where the new file
//   cannot carry all of that (a second hard link, an owner the caller cannot give, a folder the
//   caller cannot write), the target is written in place as the bytes come, its old bytes kept
//   (in memory, or in a file of their own for a large file) and put back on any failure.
// A failure at any step (a short write, a full disk, an error of the flush or the close) leaves
// the target's bytes as they were. A target that is no plain file (a device, a FIFO) is written
// in place.
//
// Nothing that can fail comes after the file is in place: once renamed, linked or copied and cut
// to its length, the write has succeeded.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace velto::epanet {

// How the new file takes an existing one's place. Files a run makes again are not flushed to the
// disk itself: the errors of their writes and close already show a full disk.
enum class Replacement {
  // Copied over the old bytes once complete (a report): the cheapest, and the file stays the
  // same file.
  kCopiedOver,
  // Renamed over it (the hydraulics file): a program that holds the old file open, as one that
  // uses it for its water quality does, goes on reading the old bytes.
  kRenamed,
  // Renamed over it once flushed to the disk, the folder flushed after (the input file), so that
  // it outlasts a crash of the system.
  kRenamedOnDisk,
};

class ReplacingFile {
public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  // Discards what was not put in place.
  ~ReplacingFile();

  // Starts a new file for `target`. False when the target cannot be written (it is left as it
  // was); any file held before is discarded first.
  bool open(const std::string& target, Replacement replacement);
  bool isOpen() const { return file_ != nullptr; }
  // The stream to write (null when not open). A write through it that fails must be noted with
  // noteFailure unless it is checked by ferror, which publish reads.
  std::FILE* stream() const { return file_; }
  // The file written: the target with its links followed.
  const std::string& target() const { return target_; }

  // False (and the failure noted) when not every byte was written.
  bool write(std::string_view bytes);
  void noteFailure() { failed_ = true; }
  bool failed() const { return failed_; }

  // Puts what was written so far in place of the target, the first time; the stream stays open
  // and then writes the target itself. False, with the target as it was when it had not been
  // replaced yet, once any write or the step that puts it in place failed.
  bool publish();
  // Publishes and closes. False on any failure; a file that was never published leaves the
  // target as it was.
  bool commit();
  // Closes without publishing: a file that was never published leaves the target as it was.
  void discard();

private:
  // kBeside: renamed over the target; kCopy: copied over its old bytes once complete; kInPlace:
  // written over them as it goes; kDevice: written into a target that is no plain file.
  enum class Mode { kBeside, kCopy, kInPlace, kDevice };

  bool flush();
  bool syncFile();
  bool putInPlace(int fd);
  bool giveName(int fd);
  bool stillTheTarget(int fd);
  bool openStream(int fd);
  bool keepOldBytes(int old);
  void dropOldBytes();
  void restore(off_t reached);
  void closeAll();

  std::FILE* file_ = nullptr;
  std::string target_;
  int dir_ = -1;  // the target's folder
  // In place: the target's old bytes until published, in memory or, for a large file, in a file
  // of their own.
  bool kept_ = false;
  std::string held_;
  int backup_ = -1;
  off_t oldSize_ = 0;
  int keptFd_ = -1;         // in place: the target, to put the old bytes back through
  char name_[32] = {};      // beside: the file's own name in the folder, empty while it has none
  std::string targetName_;  // the target's name in its folder
  Mode mode_ = Mode::kBeside;
  Replacement replacement_ = Replacement::kRenamed;
  bool published_ = false;
  bool failed_ = false;
  bool fresh_ = false;  // beside: the target did not exist
};

// Writes the whole file at `target` through `write` (true when it wrote everything) as a
// ReplacingFile: false, with `target` as it was, when the file cannot be made or any step fails.
// `opened` tells which: false when the target could not be opened for writing.
template <typename Write>
bool replaceFile(const std::string& target, Replacement replacement, Write&& write, bool* opened = nullptr) {
  ReplacingFile file;
  const bool made = file.open(target, replacement);
  if (opened != nullptr)
    *opened = made;
  if (!made)
    return false;
  if (!write(file.stream()))
    file.noteFailure();
  return file.commit();
}

}  // namespace velto::epanet
