#include "epanet_js_file_capture.h"

#include <velto/epanet_js/epanet_js_project_reader.h>
#include <velto/simulation/file_descriptor.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::epanet_js {

QString epanetJsFileTooLargeMessage(qint64 size) {
  return QStringLiteral(
             "The project file is refused: it holds %1 bytes, more than the limit of %2 MiB a "
             "project file.")
      .arg(size)
      .arg(EpanetJsReadLimits::maxFileBytes / (1024 * 1024));
}

QString epanetJsTimeLimitMessage(std::chrono::milliseconds limit) {
  return QStringLiteral("The project file is refused: reading it takes longer than the limit of %1 s.")
      .arg(QString::number(double(limit.count()) / 1000.0));
}

QString epanetJsStoppedMessage() {
  return QStringLiteral("Could not open SQLite project: the read was stopped.");
}

namespace {

using velto::simulation::FileDescriptor;
using velto::simulation::notPlainFileText;
using velto::simulation::systemErrorText;

// What tells one state of a file from another: a write moves its times and often its size, and a
// file put in its place has another inode.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool sameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const FileStamp& other) const {
    return sameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

FileStamp stampOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// One of the project's files: the chosen one, or its journal or log beside it (absent is fine).
struct ProjectFile {
  QString path;
  QString role;  // empty for the chosen file, else "journal" or "write-ahead log"
  bool present = false;
  FileDescriptor descriptor;
  FileStamp stamp;
  QByteArray bytes;

  // The file as the user's message names it.
  QString named() const {
    return role.isEmpty() ? QStringLiteral("'%1'").arg(path)
                          : QStringLiteral("its %1 '%2'").arg(role, QFileInfo(path).fileName());
  }
};

struct Capture {
  QString refusal;
  bool changed = false;
};

constexpr qint64 kChunkBytes = 1024 * 1024;

QString refused(const QString& reason) {
  return QStringLiteral("The project file is refused: ") + reason;
}

// Opened without following into a FIFO's wait (O_NONBLOCK) and checked before one byte is read.
QString openChecked(ProjectFile& file) {
  const QByteArray native = QFile::encodeName(file.path);
  FileDescriptor descriptor(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (descriptor.get() < 0) {
    const int code = errno;
    if (!file.role.isEmpty() && code == ENOENT) {
      return QString();
    }
    // What cannot even be opened for reading (a socket) is named for what it is.
    struct stat named {};
    if (::stat(native.constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
      return refused(notPlainFileText(file.named(), named.st_mode) + QLatin1Char('.'));
    }
    return file.role.isEmpty() ? QStringLiteral("Could not open project file '%1'.").arg(file.path)
                               : QStringLiteral("Could not open project file: %1 cannot be opened (%2).")
                                     .arg(file.named(), systemErrorText(code));
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) {
    return QStringLiteral("Could not open project file: %1 cannot be examined (%2).")
        .arg(file.named(), systemErrorText(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    return refused(notPlainFileText(file.named(), status.st_mode) + QLatin1Char('.'));
  }
  if (status.st_size > EpanetJsReadLimits::maxFileBytes) {
    if (file.role.isEmpty()) {
      return epanetJsFileTooLargeMessage(status.st_size);
    }
    return refused(QStringLiteral("%1 holds %2 bytes, more than the limit of %3 MiB.")
                       .arg(file.named())
                       .arg(qint64(status.st_size))
                       .arg(EpanetJsReadLimits::maxFileBytes / (1024 * 1024)));
  }
  file.present = true;
  file.descriptor = std::move(descriptor);
  file.stamp = stampOf(status);
  return QString();
}

QString interruption(const EpanetJsCaptureControl& control) {
  if (control.stop.stop_requested()) {
    return epanetJsStoppedMessage();
  }
  if (std::chrono::steady_clock::now() >= control.end) {
    return epanetJsTimeLimitMessage(control.timeLimit);
  }
  return QString();
}

// Reads `size` bytes from `offset` in chunks, looking at the stop and the time between them; the
// count read is short only at the file's end.
std::optional<qint64> readAt(const ProjectFile& file, char* into, qint64 offset, qint64 size,
                             const EpanetJsCaptureControl& control, QString& error) {
  qint64 done = 0;
  while (done < size) {
    if (error = interruption(control); !error.isEmpty()) {
      return std::nullopt;
    }
    const qint64 wanted = std::min(kChunkBytes, size - done);
    const ssize_t got = ::pread(file.descriptor.get(), into + done, size_t(wanted), off_t(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      error = QStringLiteral("Could not read project file: %1 cannot be read (%2).")
                  .arg(file.named(), systemErrorText(errno));
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

// One byte past the size it had is asked for, so that a file that grew is seen to have changed.
QString readWhole(ProjectFile& file, const EpanetJsCaptureControl& control, bool& changed) {
  const qint64 size = file.stamp.size;
  file.bytes.resize(size + 1);
  QString error;
  const std::optional<qint64> got = readAt(file, file.bytes.data(), 0, size + 1, control, error);
  if (!got) {
    return error;
  }
  changed = changed || *got != size;
  file.bytes.resize(std::min(*got, size));
  return QString();
}

// Whether the file is still what was read: the same status through its descriptor, the same file
// under its path (or still none), and the same bytes read a second time.
std::optional<bool> stillAsRead(const ProjectFile& file, const EpanetJsCaptureControl& control,
                                QString& error) {
  struct stat status {};
  const QByteArray native = QFile::encodeName(file.path);
  const bool named = ::stat(native.constData(), &status) == 0;
  if (!file.present) {
    return !named && errno == ENOENT;
  }
  if (!named || !stampOf(status).sameFile(file.stamp)) {
    return false;
  }
  if (::fstat(file.descriptor.get(), &status) != 0 || !(stampOf(status) == file.stamp)) {
    return false;
  }
  const qint64 total = file.bytes.size();
  QByteArray again(std::min<qint64>(kChunkBytes, total + 1), Qt::Uninitialized);
  qint64 offset = 0;
  while (true) {
    const qint64 wanted = std::min<qint64>(again.size(), total + 1 - offset);
    const std::optional<qint64> got = readAt(file, again.data(), offset, wanted, control, error);
    if (!got) {
      return std::nullopt;
    }
    if (offset + *got > total ||
        std::memcmp(again.constData(), file.bytes.constData() + offset, size_t(*got)) != 0) {
      return false;
    }
    offset += *got;
    if (*got < wanted) {
      return offset == total;
    }
  }
}

Capture captureOnce(std::array<ProjectFile, 3>& files, const EpanetJsCaptureControl& control) {
  Capture capture;
  for (ProjectFile& file : files) {
    if (capture.refusal = openChecked(file); !capture.refusal.isEmpty()) {
      return capture;
    }
  }
  for (ProjectFile& file : files) {
    if (!file.present) {
      continue;
    }
    if (capture.refusal = readWhole(file, control, capture.changed); !capture.refusal.isEmpty()) {
      return capture;
    }
  }
  if (control.betweenReads) {
    control.betweenReads();
  }
  for (const ProjectFile& file : files) {
    const std::optional<bool> same = stillAsRead(file, control, capture.refusal);
    if (!same) {
      return capture;
    }
    capture.changed = capture.changed || !*same;
  }
  return capture;
}

}  // namespace

EpanetJsCapturedProject captureEpanetJsProject(const QString& path, const EpanetJsCaptureControl& control) {
  EpanetJsCapturedProject project;
  for (int attempt = 0; attempt < kEpanetJsCaptureAttempts; ++attempt) {
    std::array<ProjectFile, 3> files;
    files[0].path = path;
    files[1].path = path + QStringLiteral("-journal");
    files[1].role = QStringLiteral("journal");
    files[2].path = path + QStringLiteral("-wal");
    files[2].role = QStringLiteral("write-ahead log");
    const Capture capture = captureOnce(files, control);
    if (!capture.refusal.isEmpty()) {
      project.refusal = capture.refusal;
      return project;
    }
    if (!capture.changed) {
      project.main = files[0].bytes;
      if (files[1].present) {
        project.journal = files[1].bytes;
      }
      if (files[2].present) {
        project.wal = files[2].bytes;
      }
      return project;
    }
  }
  project.refusal =
      refused(QStringLiteral("it changed while it was read, %1 times in a row; import it again once no "
                             "program writes to it.")
                  .arg(kEpanetJsCaptureAttempts));
  return project;
}

}  // namespace velto::epanet_js
