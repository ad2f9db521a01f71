#include <velto/map_server/owner_only_cache.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace velto::map_server {

namespace {

Q_LOGGING_CATEGORY(ownerOnlyCacheLog, "velto.map_server.cache")

QString untrustedReason(const struct stat& info) {
  if (info.st_uid != ::geteuid()) {
    return QStringLiteral("owned by user %1, not by this account").arg(info.st_uid);
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return QStringLiteral("writable by other accounts (mode %1)")
        .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
  }
  return {};
}

class Folder {
public:
  explicit Folder(int fd = -1) : fd_(fd) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { reset(); }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = fd;
  }

private:
  int fd_;
};

// Each folder not used is told once per process: a planted entry must not fill the log.
void reportOnce(const QString& path, const QString& message) {
  static QMutex mutex;
  static QSet<QString> reported;
  const QMutexLocker lock(&mutex);
  if (!reported.contains(path)) {
    reported.insert(path);
    qCWarning(ownerOnlyCacheLog).noquote() << message;
  }
}

// Renames the entry within its folder (already this account's alone) to a free name; the entry is
// never opened, followed or deleted, so whatever another account left there stays as it was. An
// entry already gone (another thread of this account moved it) leaves `aside` empty.
bool moveAside(int parent, const QByteArray& name, QString* aside) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const QByteArray candidate =
        name + ".untrusted-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    struct stat taken {};
    if (::fstatat(parent, candidate.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
      continue;
    }
    if (::renameat(parent, name.constData(), parent, candidate.constData()) == 0) {
      *aside = QFile::decodeName(candidate);
      return true;
    }
    if (errno == ENOENT) {
      return true;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) {
      return false;
    }
  }
  return false;
}

// Opens the folder `name` in `parent` as this account's own: made 0700 when missing, narrowed to
// 0700 when this account's, and replaced by a fresh one when it is a symbolic link or another
// account's or others may write it. Only `followOwnLink` (the cache root) lets a link this
// account made lead elsewhere. -1 when no such folder can be had.
int openOwnerOnlyChild(int parent, const QByteArray& name, const QString& shown, bool narrowOnly,
                       bool followOwnLink) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat link {};
    const bool present = ::fstatat(parent, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0;
    if (!present) {
      if (errno != ENOENT || (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST)) {
        return -1;
      }
      continue;
    }
    QString reason;
    Folder folder;
    if (S_ISLNK(link.st_mode)) {
      if (followOwnLink && link.st_uid == ::geteuid()) {
        folder.reset(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      } else {
        reason = QStringLiteral("a symbolic link");
      }
    } else if (S_ISDIR(link.st_mode)) {
      folder.reset(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    } else {
      reason = untrustedReason(link);
      if (reason.isEmpty()) {
        return -1;  // this account's own file where the folder belongs: not ours to move
      }
    }
    if (reason.isEmpty()) {
      struct stat info {};
      if (folder.get() < 0) {
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) {
          continue;  // changed since it was looked at
        }
        return -1;
      }
      if (::fstat(folder.get(), &info) != 0) {
        return -1;
      }
      reason = untrustedReason(info);
      if (info.st_uid == ::geteuid() && (reason.isEmpty() || narrowOnly)) {
        // Narrowing takes the group's and others' bits away and never adds one of the owner's.
        if ((info.st_mode & 077) != 0 && ::fchmod(folder.get(), info.st_mode & 0700) != 0) {
          return -1;
        }
        return folder.release();
      }
    }
    QString aside;
    if (!moveAside(parent, name, &aside)) {
      reportOnce(shown, QStringLiteral("Cache folder %1 is not used (%2) and could not be moved aside: %3")
                            .arg(shown, reason, QString::fromLocal8Bit(std::strerror(errno))));
      return -1;
    }
    if (!aside.isEmpty()) {
      reportOnce(shown, QStringLiteral(
                            "Cache folder %1 is not used: %2; it was moved aside to %3 and a fresh one made")
                            .arg(shown, reason, QFileInfo(shown).dir().filePath(aside)));
    }
  }
  return -1;
}

}  // namespace

bool makeOwnerOnlyDirectory(const QString& path) {
  return makeOwnerOnlyDirectory(path, path);
}

bool makeOwnerOnlyDirectory(const QString& root, const QString& path) {
  const QString top = QDir::cleanPath(QDir(root).absolutePath());
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  const QString relative = QDir(top).relativeFilePath(clean);
  if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) {
    return makeOwnerOnlyDirectory(clean, clean);
  }
  const QFileInfo rootInfo(top);
  const QString above = rootInfo.path();
  if (rootInfo.fileName().isEmpty() || above == top) {
    return false;
  }
  // The folders above the root are the user's to arrange: created 0700 when missing, else as they
  // are (the umask can only take bits away from 0700).
  if (!QDir(above).exists()) {
    QStringList missing;
    for (QString at = above; !QFileInfo::exists(at);) {
      missing.prepend(at);
      const QString parent = QFileInfo(at).path();
      if (parent == at) {
        break;
      }
      at = parent;
    }
    for (const QString& folder : missing) {
      if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        return false;
      }
    }
  }
  Folder parent(::open(QFile::encodeName(above).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() < 0) {
    return false;
  }
  // The root made 0777 by an earlier version is narrowed and kept; what lies in it is judged below.
  Folder at(openOwnerOnlyChild(parent.get(), QFile::encodeName(rootInfo.fileName()), top, true, true));
  QString shown = top;
  const QStringList parts =
      relative == QLatin1String(".") ? QStringList() : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    if (at.get() < 0) {
      return false;
    }
    shown += QLatin1Char('/') + part;
    at.reset(openOwnerOnlyChild(at.get(), QFile::encodeName(part), shown, false, false));
  }
  return at.get() >= 0;
}

bool restrictFileToOwner(QFileDevice& file) {
  return file.handle() >= 0 && ::fchmod(file.handle(), 0600) == 0;
}

QString untrustedCacheEntryReason(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
    return {};
  }
  return untrustedReason(info);
}

bool UntrustedCacheEntryLog::admit(const QString& path) const {
  const QString reason = untrustedCacheEntryReason(path);
  if (reason.isEmpty()) {
    return true;
  }
  const QMutexLocker lock(&mutex_);
  if (!reported_.contains(path)) {
    reported_.insert(path);
    qCWarning(ownerOnlyCacheLog).noquote() << QStringLiteral("Ignoring cache entry %1: %2").arg(path, reason);
  }
  return false;
}

}  // namespace velto::map_server
