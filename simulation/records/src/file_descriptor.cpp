/*
 * Closes an owned descriptor at the end of its scope and turns file modes and errno codes into the
 * phrases that refusal messages are built from.
 */
#include <velto/simulation/file_descriptor.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace velto::simulation {

FileDescriptor::~FileDescriptor() {
  // A negative value is what a failed open leaves, and there is nothing to close then.
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

QString specialFileKind(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return QStringLiteral("a FIFO");
  }
  if (S_ISDIR(mode)) {
    return QStringLiteral("a folder");
  }
  if (S_ISSOCK(mode)) {
    return QStringLiteral("a socket");
  }
  if (S_ISCHR(mode)) {
    return QStringLiteral("a character device");
  }
  if (S_ISBLK(mode)) {
    return QStringLiteral("a block device");
  }
  // A regular file would land here too, so callers test S_ISREG before asking.
  return QStringLiteral("a special file");
}

QString notPlainFileText(const QString& name, mode_t mode) {
  return QStringLiteral("%1 is %2, not a plain file").arg(name, specialFileKind(mode));
}

QString systemErrorText(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace velto::simulation
