#include <velto/map_server/owner_only_cache.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLoggingCategory>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace velto::map_server {

namespace {

Q_LOGGING_CATEGORY(ownerOnlyCacheLog, "velto.map_server.cache")

}  // namespace

bool makeOwnerOnlyDirectory(const QString& path) {
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  QStringList missing;
  for (QString at = clean; !at.isEmpty();) {
    struct stat info {};
    if (::lstat(QFile::encodeName(at).constData(), &info) == 0) {
      break;
    }
    missing.prepend(at);
    const QString parent = QFileInfo(at).path();
    if (parent == at) {
      break;
    }
    at = parent;
  }
  for (const QString& folder : missing) {
    // The umask can only take bits away from 0700.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
  }
  struct stat info {};
  const QByteArray native = QFile::encodeName(clean);
  if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return false;
  }
  if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
    return ::chmod(native.constData(), 0700) == 0;
  }
  return true;
}

bool restrictFileToOwner(QFileDevice& file) {
  return file.handle() >= 0 && ::fchmod(file.handle(), 0600) == 0;
}

QString untrustedCacheEntryReason(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
    return {};
  }
  if (info.st_uid != ::geteuid()) {
    return QStringLiteral("owned by user %1, not by this account").arg(info.st_uid);
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return QStringLiteral("writable by other accounts (mode %1)")
        .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
  }
  return {};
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
