#pragma once

// The tile and terrain caches are readable by this account only, like the database: folders 0700
// and files 0600 whatever the umask. An entry another account could have written (owned by another
// user, or with group or other write bits) is never used: its bytes may be anyone's.

#include <QMutex>
#include <QSet>
#include <QString>

class QFileDevice;

namespace velto::map_server {

// Makes `path`, at or below the cache folder `root`, a folder of this account alone, walking down
// from `root` without following symbolic links (openat with O_NOFOLLOW): missing folders are made
// 0700 and this account's are narrowed to 0700. A folder on the way that is a symbolic link,
// another account's, or writable by others is not used: it is moved aside within its folder
// (never opened or deleted), reported once, and a fresh 0700 folder takes its place. The root
// itself is only narrowed when it is this account's (an earlier version left it 0777), and a
// link to it that this account made is followed. Folders above the root are created 0700 when
// missing and otherwise left alone. False when no such folder can be had, as when a file of
// this account's stands where a folder belongs.
bool makeOwnerOnlyDirectory(const QString& root, const QString& path);
// The folder as its own root.
bool makeOwnerOnlyDirectory(const QString& path);

// Narrows an open file (a QSaveFile before its commit) to 0600.
bool restrictFileToOwner(QFileDevice& file);

// Empty when the entry is this account's and only it may write it (or it does not exist);
// otherwise why it is ignored. Symbolic links are judged as themselves, never followed.
QString untrustedCacheEntryReason(const QString& path);

// Tells each ignored entry once per owner of the log, so that a planted file does not fill the log.
class UntrustedCacheEntryLog {
public:
  // True when the entry may be used; otherwise reports it (the first time) and returns false.
  bool admit(const QString& path) const;

private:
  mutable QMutex mutex_;
  mutable QSet<QString> reported_;
};

}  // namespace velto::map_server
