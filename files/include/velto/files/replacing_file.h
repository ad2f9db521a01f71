// A file that replaces a user's file: the one way every writer (the toolkit's input, hydraulics
// and report files, the multi-species report, the window's export) puts its bytes in the place of
// a file.
//
// The target is judged as an open for writing judges it: a symbolic link is followed (a link that
// points nowhere makes the file it names), and a target the caller may not write, a link loop or
// a folder that is not there is refused, leaving the target as it was. The new bytes are complete
// before any old byte is touched, and the old file stays byte for byte on every failure a call
// reports. What the old file had (owner, group, mode, ACL, extended attributes, inode flags,
// every name, a device or a FIFO's kind) is what the file has after. A lack of room (ENOSPC,
// EDQUOT) is a refusal, never a reason to change the way of writing.
//
//   target                                     way of writing
//   -----------------------------------------  ----------------------------------------------
//   none (a new file)                          made beside, given the target's name
//   a report up to 16 MiB the caller may read  made beside, copied over the old bytes
//   a plain file of one name whose owner,      made beside with the old one's owner, group,
//     group, mode, attributes and flags the      mode, ACL, extended attributes and flags,
//     caller can give a new file                 renamed over it (copied over it where a mount
//                                                holds its name)
//   any other plain file the caller may write  (a second hard link, another owner, a folder
//                                                the caller cannot write, a file it may not
//                                                read) made beside or in the folder of
//                                                temporary files, copied over the old bytes
//   a file a process holds open, named by the  made in the folder of temporary files, copied
//     system's link to it (standard output      over the old bytes of that open file
//     redirected to a file, /dev/stdout)
//   a device, a FIFO                           written into, as it goes
//   anything else                              refused
//
// "Made beside" is a file without a name where the system allows (else under a short name of its
// own, created exclusively with no more access than the old file gives), so that a program that
// ends before the file is put in place leaves the target alone; only the copy over the old bytes
// at the end, a few writes long, can be cut by a kill. Before a copy, the room it needs past the
// old length is taken, and the old bytes it writes over are held (in memory, or in a file of
// their own past 16 MiB) and put back if any step fails. The old bytes of a file the caller may
// write but not read cannot be held: only its room is taken first, and the copy is flushed to the
// disk, so that a failure before the copy leaves it as it was, but one of the copy itself (an
// error of the disk, or a copy-on-write file system out of room for the bytes it writes anew)
// leaves it part new, with the call answering the failure. A target to be copied over whose name
// holds another file by the time of the copy (a long run's report an editor saved over, or
// removed) is judged again as a new target.
//
// Nothing that can fail comes after the file is in place: once renamed, linked or copied and cut
// to its length, the write has succeeded.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace velto::files {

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
  // Renamed over it once flushed to the disk, the folder left to the system (the window's
  // export): after a crash of the system the name holds the old file or the new one, whole.
  kRenamedBytesOnDisk,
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

  // Starts a new file for `target`. False when the target cannot be written or there is no room
  // for the new file (it is left as it was); any file held before is discarded first.
  bool open(const std::string& target, Replacement replacement);
  bool isOpen() const { return file_ != nullptr; }
  // The stream to write (null when not open). A write through it that fails must be noted with
  // noteFailure unless it is checked by ferror, which publish reads.
  std::FILE* stream() const { return file_; }
  // The file written: the target with its links followed.
  const std::string& target() const { return target_; }

  // False (and the failure noted) when not every byte was written.
  bool write(std::string_view bytes);
  void noteFailure() { fail(0); }
  bool failed() const { return failed_; }
  // Since the last open: whether the target itself could not be written (as an open for writing
  // refuses it, not for want of room), and the error number of the first failure (0 when none
  // was given).
  bool refused() const { return refused_; }
  int error() const { return error_; }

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
  // kBeside: renamed over the target (or linked at its name); kCopy: copied over its old bytes
  // once complete; kDevice: written into a target that is no plain file.
  enum class Mode { kBeside, kCopy, kDevice };

  bool fail(int error);
  bool refuse(int error);
  bool openTarget();
  bool openOld(int old, bool readable, const struct stat& was);
  bool openHeld(const std::string& path);
  bool takeRoom(int fd, off_t length);
  int stage();
  bool flush();
  bool syncFile();
  bool putInPlace(int fd);
  bool copyOver(int fd);
  bool copyOverTheMount(int fd);
  bool giveName(int fd);
  bool stillTheTarget();
  bool openStream(int fd);
  bool keepOldBytes(off_t length);
  void dropOldBytes();
  void restore(off_t reached);
  void abandonMade();
  void closeAll();

  std::FILE* file_ = nullptr;
  std::string target_;
  int dir_ = -1;  // the target's folder
  // Copied over: the old bytes the copy writes over until it is complete, in memory or, past
  // 16 MiB, in a file of their own.
  bool kept_ = false;
  std::string held_;
  int backup_ = -1;
  off_t oldSize_ = 0;
  off_t heldSize_ = 0;
  int keptFd_ = -1;         // copied over: the target, written and put back through
  char name_[32] = {};      // beside: the file's own name in the folder, empty while it has none
  std::string targetName_;  // the target's name in its folder
  Mode mode_ = Mode::kBeside;
  Replacement replacement_ = Replacement::kRenamed;
  bool published_ = false;
  bool failed_ = false;
  bool fresh_ = false;     // beside: the target did not exist
  bool made_ = false;      // copied over: the target was made at the copy, its name gone before
  bool refused_ = false;   // the target cannot be written
  bool heldOpen_ = false;  // copied over: a file a process holds open, reached through its link
  bool blind_ = false;     // copied over: the old bytes cannot be read, so none are held
  int error_ = 0;
};

// Whether an error number is a want of room: never a reason to write another way.
bool lacksRoom(int error);

// Writes the whole file at `target` through `write` (true when it wrote everything) as a
// ReplacingFile: false, with `target` as it was, when the file cannot be made or any step fails.
// `opened` tells which: false when the target cannot be written (a want of room is a write that
// failed); `error`, the error number of the first failure (0 when none was given).
template <typename Write>
bool replaceFile(const std::string& target, Replacement replacement, Write&& write, bool* opened = nullptr,
                 int* error = nullptr) {
  ReplacingFile file;
  const bool made = file.open(target, replacement);
  if (opened != nullptr)
    *opened = made || !file.refused();
  bool done = false;
  if (made) {
    if (!write(file.stream()))
      file.noteFailure();
    done = file.commit();
  }
  if (error != nullptr)
    *error = file.error();
  return done;
}

}  // namespace velto::files
