#include "epanet_js_file_capture.h"

#include <velto/epanet_js/epanet_js_project_reader.h>
#include <velto/simulation/file_descriptor.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <dirent.h>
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

QString epanetJsShownFileName(const QByteArray& name) {
  constexpr qsizetype shown_characters = 160;
  QString shown = QFile::decodeName(name);
  for (QChar& c : shown) {
    if (!c.isPrint()) {
      c = QChar::ReplacementCharacter;
    }
  }
  if (shown.size() > shown_characters) {
    shown = shown.left(shown_characters) + QChar(0x2026);
  }
  return shown;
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
  QString path;       // the chosen file's path as given; a sidecar's name in the project's folder
  QByteArray native;  // the same as the system names it: a sidecar's name keeps the bytes of the file's
  QString role;       // empty for the chosen file, else "journal" or "write-ahead log"
  bool present = false;
  FileDescriptor descriptor;
  FileStamp stamp;
  QByteArray bytes;

  // The file as the user's message names it.
  QString named() const {
    return role.isEmpty() ? QStringLiteral("'%1'").arg(path) : QStringLiteral("its %1 '%2'").arg(role, path);
  }
};

// Where the chosen file lies once its links are followed, as SQLite finds its journal and log
// beside it: the resolved path, the folder that holds it (open), and its name there.
struct Resolution {
  QByteArray path;
  QByteArray leaf;
  FileDescriptor folder;
};

struct Capture {
  QString refusal;
  bool changed = false;
};

constexpr qint64 kChunkBytes = 1024 * 1024;

QString refused(const QString& reason) {
  return QStringLiteral("The project file is refused: ") + reason;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Qt's file names are text, so a name whose bytes are no UTF-8 arrives with U+FFFD in their place
// and encodes as another name, perhaps another file's. A name holding it is taken only when its
// folder holds exactly it, by those bytes, and nothing else that reads the same.
bool keptExactly(const QString& folder, const QString& name) {
  DIR* entries = ::opendir(QFile::encodeName(folder).constData());
  if (entries == nullptr) {
    return false;
  }
  const QByteArray encoded = QFile::encodeName(name);
  int readTheSame = 0;
  bool exact = false;
  while (const dirent* entry = ::readdir(entries)) {
    if (QFile::decodeName(entry->d_name) == name) {
      ++readTheSame;
      exact = exact || encoded == entry->d_name;
    }
  }
  ::closedir(entries);
  return readTheSame == 1 && exact;
}

QString unkeptNameRefusal(const QString& path) {
  if (!path.contains(QChar::ReplacementCharacter)) {
    return QString();
  }
  const QStringList parts = path.split(QLatin1Char('/'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (!parts[i].contains(QChar::ReplacementCharacter)) {
      continue;
    }
    const QString folder = parts.first(i).join(QLatin1Char('/'));
    if (!keptExactly(i == 0             ? QStringLiteral(".")
                     : folder.isEmpty() ? QStringLiteral("/")
                                        : folder,
                     parts[i])) {
      return refused(QStringLiteral("the name '%1' in its path is not valid UTF-8, so the file chosen cannot "
                                    "be told for certain from another; rename it and import it again.")
                         .arg(parts[i]));
    }
  }
  return QString();
}

QString tooLargeRefusal(const ProjectFile& file, off_t size) {
  if (file.role.isEmpty()) {
    return epanetJsFileTooLargeMessage(size);
  }
  return refused(QStringLiteral("%1 holds %2 bytes, more than the limit of %3 MiB.")
                     .arg(file.named())
                     .arg(qint64(size))
                     .arg(EpanetJsReadLimits::maxFileBytes / (1024 * 1024)));
}

// The descriptor opened is taken when it is the regular file looked at before; otherwise the file
// changed in between.
QString taken(ProjectFile& file, FileDescriptor descriptor, const struct stat& looked, bool& changed) {
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) {
    return QStringLiteral("Could not open project file: %1 cannot be examined (%2).")
        .arg(file.named(), systemErrorText(errno));
  }
  if (!S_ISREG(status.st_mode) || !sameFile(status, looked)) {
    changed = true;
    return QString();
  }
  if (status.st_size > EpanetJsReadLimits::maxFileBytes) {
    return tooLargeRefusal(file, status.st_size);
  }
  file.present = true;
  file.descriptor = std::move(descriptor);
  file.stamp = stampOf(status);
  return QString();
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// The chosen file, through its links as SQLite opens it; looked at before it is opened, so that
// nothing but a regular file is ever opened (a FIFO's or a device's open may act or wait).
QString openChosen(ProjectFile& file, bool& changed) {
  const QByteArray& native = file.native;
  struct stat looked {};
  if (::stat(native.constData(), &looked) != 0) {
    return QStringLiteral("Could not open project file '%1'.").arg(file.path);
  }
  if (!S_ISREG(looked.st_mode)) {
    return refused(notPlainFileText(file.named(), looked.st_mode) + QLatin1Char('.'));
  }
  FileDescriptor descriptor(::open(native.constData(), kReadFlags));
  if (descriptor.get() < 0) {
    return QStringLiteral("Could not open project file '%1'.").arg(file.path);
  }
  return taken(file, std::move(descriptor), looked, changed);
}

// The folder that holds the file the descriptor is, with the file's name in it, so that its journal
// and log are looked for beside it and not beside a link to it.
// `failure`: why the path could not be resolved, 0 when it resolves to another file.
std::optional<Resolution> resolved(const ProjectFile& chosen, int& failure) {
  failure = 0;
  char* real = ::realpath(chosen.native.constData(), nullptr);
  if (real == nullptr) {
    failure = errno;
    return std::nullopt;
  }
  Resolution resolution;
  resolution.path = QByteArray(real);
  std::free(real);
  const qsizetype slash = resolution.path.lastIndexOf('/');
  resolution.leaf = resolution.path.mid(slash + 1);
  const QByteArray folder = slash == 0 ? QByteArray("/") : resolution.path.left(slash);
  resolution.folder = FileDescriptor(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat named {};
  if (resolution.leaf.isEmpty() || resolution.folder.get() < 0 ||
      ::fstatat(resolution.folder.get(), resolution.leaf.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(named.st_mode) || !stampOf(named).sameFile(chosen.stamp)) {
    return std::nullopt;
  }
  return resolution;
}

// Whether the path still resolves to the same folder and file.
bool stillResolves(const ProjectFile& chosen, const Resolution& resolution) {
  int failure = 0;
  const std::optional<Resolution> again = resolved(chosen, failure);
  struct stat first {};
  struct stat second {};
  return again && again->path == resolution.path && ::fstat(resolution.folder.get(), &first) == 0 &&
         ::fstat(again->folder.get(), &second) == 0 && sameFile(first, second);
}

// A name the system cannot hold names no file, as SQLite finds.
bool absent(int code) {
  return code == ENOENT || code == ENAMETOOLONG;
}

QString linkRefusal(const ProjectFile& file, int folder) {
  QByteArray target(4096, '\0');
  const ssize_t length = ::readlinkat(folder, file.native.constData(), target.data(), size_t(target.size()));
  target.resize(std::max<ssize_t>(length, 0));
  return refused(QStringLiteral("%1 is a symbolic link (to '%2'), which SQLite does not follow for a file "
                                "beside a database: SQLite cannot open the project while it is there.")
                     .arg(file.named(), epanetJsShownFileName(target)));
}

// A journal or log, looked at in the project's folder without following a link before it is opened,
// then opened without following one.
QString openBeside(ProjectFile& file, int folder, bool& changed) {
  const QByteArray& name = file.native;
  struct stat looked {};
  if (::fstatat(folder, name.constData(), &looked, AT_SYMLINK_NOFOLLOW) != 0) {
    const int code = errno;
    return absent(code) ? QString()
                        : QStringLiteral("Could not open project file: %1 cannot be examined (%2).")
                              .arg(file.named(), systemErrorText(code));
  }
  if (S_ISLNK(looked.st_mode)) {
    return linkRefusal(file, folder);
  }
  if (!S_ISREG(looked.st_mode)) {
    return refused(notPlainFileText(file.named(), looked.st_mode) + QLatin1Char('.'));
  }
  FileDescriptor descriptor(::openat(folder, name.constData(), kReadFlags | O_NOFOLLOW));
  if (descriptor.get() < 0) {
    const int code = errno;
    if (code == ENOENT || code == ELOOP) {
      changed = true;
      return QString();
    }
    return QStringLiteral("Could not open project file: %1 cannot be opened (%2).")
        .arg(file.named(), systemErrorText(code));
  }
  return taken(file, std::move(descriptor), looked, changed);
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
// under its name (or still none), and the same bytes read a second time.
std::optional<bool> stillAsRead(const ProjectFile& file, const Resolution& resolution,
                                const EpanetJsCaptureControl& control, QString& error) {
  struct stat status {};
  const QByteArray& native = file.native;
  const bool named = file.role.isEmpty() ? ::stat(native.constData(), &status) == 0
                                         : ::fstatat(resolution.folder.get(), native.constData(), &status,
                                                     AT_SYMLINK_NOFOLLOW) == 0;
  if (!file.present) {
    return !named && absent(errno);
  }
  if (!named || !S_ISREG(status.st_mode) || !stampOf(status).sameFile(file.stamp)) {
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

// The chosen file is opened and resolved; its journal and log are looked for beside the file it
// resolves to, and that resolution is checked again when they have been read.
Capture captureOnce(std::array<ProjectFile, 3>& files, const EpanetJsCaptureControl& control) {
  Capture capture;
  if (capture.refusal = openChosen(files[0], capture.changed);
      !capture.refusal.isEmpty() || capture.changed) {
    return capture;
  }
  int failure = 0;
  std::optional<Resolution> resolution = resolved(files[0], failure);
  if (!resolution && failure != 0 && failure != ENOENT) {
    capture.refusal = QStringLiteral("Could not open project file: where %1 lies cannot be found (%2).")
                          .arg(files[0].named(), systemErrorText(failure));
    return capture;
  }
  if (!resolution) {
    capture.changed = true;
    return capture;
  }
  files[1].native = resolution->leaf + "-journal";
  files[2].native = resolution->leaf + "-wal";
  for (std::size_t beside = 1; beside < files.size(); ++beside) {
    files[beside].path = QFile::decodeName(files[beside].native);
  }
  for (std::size_t beside = 1; beside < files.size(); ++beside) {
    if (capture.refusal = openBeside(files[beside], resolution->folder.get(), capture.changed);
        !capture.refusal.isEmpty() || capture.changed) {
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
    const std::optional<bool> same = stillAsRead(file, *resolution, control, capture.refusal);
    if (!same) {
      return capture;
    }
    capture.changed = capture.changed || !*same;
  }
  capture.changed = capture.changed || !stillResolves(files[0], *resolution);
  return capture;
}

}  // namespace

EpanetJsCapturedProject captureEpanetJsProject(const QString& path, const EpanetJsCaptureControl& control) {
  EpanetJsCapturedProject project;
  if (project.refusal = unkeptNameRefusal(path); !project.refusal.isEmpty()) {
    return project;
  }
  for (int attempt = 0; attempt < kEpanetJsCaptureAttempts; ++attempt) {
    std::array<ProjectFile, 3> files;
    files[0].path = path;
    files[0].native = QFile::encodeName(path);
    files[1].role = QStringLiteral("journal");
    files[2].role = QStringLiteral("write-ahead log");
    const Capture capture = captureOnce(files, control);
    if (!capture.refusal.isEmpty()) {
      project.refusal = capture.refusal;
      return project;
    }
    if (!capture.changed) {
      project.journalName = files[1].path;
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
