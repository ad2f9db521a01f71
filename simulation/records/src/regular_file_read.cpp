#include <velto/simulation/regular_file_read.h>

#include <velto/simulation/file_descriptor.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::simulation {

namespace {

// Read in pieces, so that a stop is heard while a large file is read.
constexpr qint64 kPieceBytes = qint64(1) << 20;

// Up to `wanted` bytes into `out`, fewer at the file's end; the bytes read, or -1 with errno.
qint64 readSome(int fd, char* out, qint64 wanted) {
  qint64 total = 0;
  while (total < wanted) {
    const ssize_t got = ::read(fd, out + total, static_cast<size_t>(wanted - total));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    total += got;
  }
  return total;
}

// The descriptor's bytes, at most `maxBytes + 1` (one more tells a file that grew past the limit).
RegularFileRead readDescriptor(int fd, qint64 size, qint64 maxBytes, const QString& name,
                               const std::function<bool()>& stop) {
  RegularFileRead read;
  // One byte more than the file holds: the read that meets its end needs no room of its own.
  read.bytes = QByteArray(std::min(size, maxBytes) + 1, Qt::Uninitialized);
  qint64 filled = 0;
  for (;;) {
    if (filled == read.bytes.size()) {
      if (filled > maxBytes) {
        break;
      }
      // The file grew while it was read: more room, still up to the limit.
      read.bytes.resize(std::min(filled + kPieceBytes, maxBytes + 1));
    }
    if (stop && stop()) {
      read.bytes.clear();
      read.stopped = true;
      return read;
    }
    const qint64 got =
        readSome(fd, read.bytes.data() + filled, std::min(kPieceBytes, read.bytes.size() - filled));
    if (got < 0) {
      read.bytes.clear();
      read.error = QStringLiteral("Could not read %1: %2").arg(name, systemErrorText(errno));
      return read;
    }
    if (got == 0) {
      break;
    }
    filled += got;
  }
  read.bytes.truncate(filled);
  if (filled > maxBytes) {
    read.bytes.clear();
    read.error = QStringLiteral("%1 holds more than the limit of %2 bytes").arg(name).arg(maxBytes);
  }
  return read;
}

}  // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes, const std::function<bool()>& stop) {
  const QString name = QFileInfo(path).fileName();
  RegularFileRead read;
  const QByteArray local = QFile::encodeName(path);
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer; and a terminal it
  // names never becomes the program's own.
  const FileDescriptor fd(::open(local.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    const int code = errno;
    struct stat status {};
    // A socket cannot be opened at all: its kind is the clearer reason.
    if (code == ENXIO && ::stat(local.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
      read.error = notPlainFileText(name, status.st_mode);
    } else {
      read.error = QStringLiteral("Could not open %1: %2").arg(name, systemErrorText(code));
    }
    return read;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    read.error = QStringLiteral("Could not read %1: %2").arg(name, systemErrorText(errno));
    return read;
  }
  if (!S_ISREG(status.st_mode)) {
    read.error = notPlainFileText(name, status.st_mode);
    return read;
  }
  read.size = static_cast<qint64>(status.st_size);
  if (status.st_size > maxBytes) {
    read.error = QStringLiteral("%1 holds %2 bytes, more than the limit of %3 bytes")
                     .arg(name)
                     .arg(static_cast<qint64>(status.st_size))
                     .arg(maxBytes);
    return read;
  }
  try {
    RegularFileRead whole = readDescriptor(fd.get(), read.size, maxBytes, name, stop);
    whole.size = read.size;
    return whole;
  } catch (const std::bad_alloc&) {
    read.error = QStringLiteral("Not enough memory to read %1 (%2 bytes)")
                     .arg(name)
                     .arg(static_cast<qint64>(status.st_size));
    return read;
  }
}

}  // namespace velto::simulation
