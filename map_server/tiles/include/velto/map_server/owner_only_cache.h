#pragma once

// The tile and terrain caches are readable by this account only, like the database: folders 0700
// and files 0600 whatever the umask. An entry another account could have written (owned by another
// user, or with group or other write bits) is never used: its bytes may be anyone's.

#include <QMutex>
#include <QSet>
#include <QString>

class QFileDevice;

namespace velto::map_server {

// Creates the folder and every missing one above it as 0700, and narrows an existing folder of
// this account to 0700; false when it cannot be made or is not a folder.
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
