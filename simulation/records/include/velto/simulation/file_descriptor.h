#pragma once

// What the readers of a user's files share: a descriptor closed with its owner, and the words that
// tell the user what a path that is no plain file names and why a call on it failed.

#include <QString>

#include <utility>

#include <sys/types.h>

namespace velto::simulation {

class FileDescriptor {
public:
  explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return descriptor_; }

private:
  int descriptor_;
};

// "a FIFO", "a folder", "a socket", "a character device", "a block device", else "a special file".
QString specialFileKind(mode_t mode);

// "<name> is <kind>, not a plain file": the words every reader of a user's files has for a path
// that names something else.
QString notPlainFileText(const QString& name, mode_t mode);

// The system's own text for an errno value.
QString systemErrorText(int code);

}  // namespace velto::simulation
