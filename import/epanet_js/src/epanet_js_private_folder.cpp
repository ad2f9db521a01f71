#include "epanet_js_private_folder.h"

#include <velto/simulation/file_descriptor.h>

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
#include <sys/stat.h>
#include <unistd.h>

namespace velto::epanet_js {

namespace {

using velto::simulation::FileDescriptor;

// Before folders carried their process, a folder was as old as its read at most, which its time
// limit ends within seconds: one untouched for an hour is a leftover.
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

// The reader puts plain files alone in its folder: a folder holding anything else is left whole.
bool removedWithItsFiles(int parent, const char* name) {
  const FileDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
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
  if (!plain) {
    return false;
  }
  for (const QByteArray& file : files) {
    ::unlinkat(folder.get(), file.constData(), 0);
  }
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool isLeftover(int parent, const char* name) {
  const FolderName parsed = parsedFolderName(QFile::decodeName(name));
  struct stat status {};
  if (!parsed.ours || ::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    return false;
  }
  if (parsed.process) {
    return !processRuns(*parsed.process);
  }
  return std::time(nullptr) - status.st_mtim.tv_sec > kUnnamedLeftoverSeconds;
}

}  // namespace

QString epanetJsPrivateFolderTemplate(const QString& temporaryFolder) {
  return temporaryFolder + QStringLiteral("/velto-epanet-js-%1-XXXXXX").arg(qint64(::getpid()));
}

int removeEpanetJsLeftoverFolders(const QString& temporaryFolder) {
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
    if (isLeftover(parent.get(), entry->d_name)) {
      leftovers << QByteArray(entry->d_name);
    }
  }
  ::closedir(entries);
  int removed = 0;
  for (const QByteArray& name : leftovers) {
    removed += removedWithItsFiles(parent.get(), name.constData()) ? 1 : 0;
  }
  return removed;
}

}  // namespace velto::epanet_js
