#include "epanet_js_private_folder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <cerrno>
#include <ctime>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::epanet_js {

namespace {

using velto::simulation::FileDescriptor;
using velto::simulation::systemErrorText;

// Before folders carried their process, a folder was as old as its read at most, which its time
// limit ends within seconds: one untouched for an hour is a leftover. An empty folder waits as long:
// a read locks its folder before it writes a file in it, so an empty one younger than that may be a
// read's that has not locked it yet.
constexpr time_t kUnnamedLeftoverSeconds = 3600;

struct FolderName {
  bool ours = false;
  std::optional<pid_t> process;
};

FolderName parsedFolderName(const QString& name) {
  static const QRegularExpression named(QStringLiteral("^velto-epanet-js-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
  static const QRegularExpression unnamed(QStringLiteral("^velto-epanet-js-[A-Za-z0-9]{6}$"));
  if (const QRegularExpressionMatch match = named.match(name); match.hasMatch()) {
    bool ok = false;
    const qlonglong process = match.captured(1).toLongLong(&ok);
    if (ok && process <= qlonglong(0x7fffffff)) {
      return {true, pid_t(process)};
    }
    return {};
  }
  return {unnamed.match(name).hasMatch(), std::nullopt};
}

// A listing of its own over the folder's descriptor, which stays the caller's.
DIR* entriesOf(const FileDescriptor& folder) {
  const int copy = ::dup(folder.get());
  DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
  if (entries == nullptr && copy >= 0) {
    ::close(copy);
  }
  return entries;
}

bool processRuns(pid_t process) {
  return process == ::getpid() || ::kill(process, 0) == 0 || errno == EPERM;
}

bool flocked(const FileDescriptor& folder, int operation) {
  int code = 0;
  do {
    code = ::flock(folder.get(), operation);
  } while (code != 0 && errno == EINTR);
  return code == 0;
}

bool untouchedForLong(const struct stat& status) {
  return std::time(nullptr) - status.st_mtim.tv_sec > kUnnamedLeftoverSeconds;
}

// The reader puts plain files alone in its folder: a folder holding anything else is left whole.
// `sweep`: only when no read holds it, whose lock is then held until it is gone.
bool removedWithItsFiles(int parent, const char* name, bool sweep) {
  const FileDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (folder.get() < 0 || (sweep && !flocked(folder, LOCK_EX | LOCK_NB)) ||
      ::fstat(folder.get(), &status) != 0) {
    return false;
  }
  DIR* entries = entriesOf(folder);
  if (entries == nullptr) {
    return false;
  }
  QList<QByteArray> files;
  bool plain = true;
  while (const dirent* entry = ::readdir(entries)) {
    const QByteArray file(entry->d_name);
    struct stat status {};
    if (file == "." || file == "..") {
      continue;
    }
    plain = plain && ::fstatat(folder.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode);
    files << file;
  }
  ::closedir(entries);
  if (!plain || (sweep && files.isEmpty() && !untouchedForLong(status))) {
    return false;
  }
  for (const QByteArray& file : files) {
    ::unlinkat(folder.get(), file.constData(), 0);
  }
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool isLeftover(int parent, const char* name, const EpanetJsProcessCheck& runs) {
  const FolderName parsed = parsedFolderName(QFile::decodeName(name));
  struct stat status {};
  if (!parsed.ours || ::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    return false;
  }
  if (parsed.process) {
    return !runs(*parsed.process);
  }
  return untouchedForLong(status);
}

}  // namespace

QString epanetJsPrivateFolderTemplate(const QString& temporaryFolder) {
  return temporaryFolder + QStringLiteral("/velto-epanet-js-%1-XXXXXX").arg(qint64(::getpid()));
}

// The lock is shared: a sweep asks for it exclusive, without waiting. Once it is held, the folder must
// still be the one its path names.
EpanetJsPrivateFolder::EpanetJsPrivateFolder(const QString& temporaryFolder)
    : path_(QFile::encodeName(epanetJsPrivateFolderTemplate(temporaryFolder))) {
  if (::mkdtemp(path_.data()) == nullptr) {
    error_ = systemErrorText(errno);
    path_.clear();
    return;
  }
  folder_ = FileDescriptor(::open(path_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat opened {};
  struct stat named {};
  if (folder_.get() < 0 || !flocked(folder_, LOCK_SH) || ::fstat(folder_.get(), &opened) != 0 ||
      ::lstat(path_.constData(), &named) != 0) {
    error_ = systemErrorText(errno);
    ::rmdir(path_.constData());
  } else if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    error_ = QStringLiteral("another folder took its place");
  }
  if (!error_.isEmpty()) {
    path_.clear();
  }
}

EpanetJsPrivateFolder::~EpanetJsPrivateFolder() {
  if (!path_.isEmpty()) {
    removedWithItsFiles(AT_FDCWD, path_.constData(), false);
  }
}

QString EpanetJsPrivateFolder::write(const char* name, const QByteArray& bytes) const {
  if (!error_.isEmpty()) {
    return error_;
  }
  const int file = ::openat(folder_.get(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) {
    return systemErrorText(errno);
  }
  qint64 done = 0;
  int failure = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(file, bytes.constData() + done, size_t(bytes.size() - done));
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      failure = wrote < 0 ? errno : ENOSPC;
      break;
    }
    done += wrote;
  }
  if (::close(file) != 0 && failure == 0) {
    failure = errno;
  }
  return failure == 0 ? QString() : systemErrorText(failure);
}

int removeEpanetJsLeftoverFolders(const QString& temporaryFolder) {
  return removeEpanetJsLeftoverFolders(temporaryFolder, processRuns);
}

int removeEpanetJsLeftoverFolders(const QString& temporaryFolder, const EpanetJsProcessCheck& runs) {
  FileDescriptor parent(
      ::open(QFile::encodeName(temporaryFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() < 0) {
    return 0;
  }
  DIR* entries = entriesOf(parent);
  if (entries == nullptr) {
    return 0;
  }
  QList<QByteArray> leftovers;
  while (const dirent* entry = ::readdir(entries)) {
    if (isLeftover(parent.get(), entry->d_name, runs)) {
      leftovers << QByteArray(entry->d_name);
    }
  }
  ::closedir(entries);
  int removed = 0;
  for (const QByteArray& name : leftovers) {
    removed += removedWithItsFiles(parent.get(), name.constData(), true) ? 1 : 0;
  }
  return removed;
}

}  // namespace velto::epanet_js
