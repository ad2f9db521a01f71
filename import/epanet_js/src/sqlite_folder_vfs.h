#pragma once

// A file layer over SQLite's default one for a connection that may reach the files of one folder
// and nothing else: whatever a file SQLite is given names (a journal's super-journal, an attached
// database), no path outside the folder is opened, tested or deleted, so no file of the user's can
// be read, held or removed through it. Files SQLite would make without a name (temporary tables,
// sorts) are refused too: a connection over it keeps its temporary storage in memory. Each object
// registers a file layer of its own name with SQLite for its lifetime; open connections through
// name() and close them before it goes. The folder is reached through its open descriptor, by a
// short path of its own (/proc/self/fd/N), so that however long the folder's path, the names SQLite
// makes of it stay within its limit. Where the system has no /proc, it is reached by its own path,
// once that is checked to name the same folder; a path too long for SQLite is then refused.

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace velto::epanet_js {

class SqliteFolderVfs {
public:
  // `folder`, an open descriptor of a folder, stays the caller's and open for the object's life;
  // `path` is the path it was opened by.
  SqliteFolderVfs(int folder, const QByteArray& path);
  ~SqliteFolderVfs();
  SqliteFolderVfs(const SqliteFolderVfs&) = delete;
  SqliteFolderVfs& operator=(const SqliteFolderVfs&) = delete;

  // False when SQLite has no default file layer or the folder cannot be reached; refusal() says why.
  bool isRegistered() const { return registered_; }
  const QString& refusal() const { return refusal_; }
  const char* name() const { return name_.constData(); }
  // Whether the absolute path names a file directly inside the folder.
  bool admits(const char* path) const;
  // The path of the folder's file of that name, as the connection opens it.
  QByteArray filePath(const char* name) const { return folder_ + name; }

private:
  static SqliteFolderVfs& of(sqlite3_vfs* vfs);
  static int open(sqlite3_vfs* vfs, const char* path, sqlite3_file* file, int flags, int* outFlags);
  static int remove(sqlite3_vfs* vfs, const char* path, int syncDirectory);
  static int access(sqlite3_vfs* vfs, const char* path, int flags, int* result);
  static int fullPathname(sqlite3_vfs* vfs, const char* path, int size, char* out);
  static void* dlOpen(sqlite3_vfs* vfs, const char* path);
  static void dlError(sqlite3_vfs* vfs, int size, char* message);
  static void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))();
  static void dlClose(sqlite3_vfs* vfs, void* library);
  static int randomness(sqlite3_vfs* vfs, int size, char* out);
  static int sleep(sqlite3_vfs* vfs, int microseconds);
  static int currentTime(sqlite3_vfs* vfs, double* now);
  static int lastError(sqlite3_vfs* vfs, int size, char* message);
  static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now);

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  QByteArray name_;
  QByteArray folder_;  // the path the folder is reached by, ending in '/'
  QString refusal_;
  bool registered_ = false;
};

}  // namespace velto::epanet_js
