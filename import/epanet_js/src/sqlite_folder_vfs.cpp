/*
 * Registers with SQLite a file layer that checks names and leaves the real work to the default
 * layer. The constructor settles one folder prefix and fills the callback table; SQLite then calls
 * the static callbacks, which find their object again through pAppData. Open, delete and existence
 * tests pass through admits() before they reach base_, while time, sleep and randomness are
 * forwarded unchecked. Once a file is open, its reads, writes and locks go straight to the default
 * layer's methods.
 */
#include "sqlite_folder_vfs.h"

#include <QUuid>

#include <cstring>

#include <sys/stat.h>

namespace velto::epanet_js {

namespace {

// The longest name the reader gives a file of the folder.
constexpr int kLongestFileName = int(sizeof("project.ejsdb-journal")) - 1;

// The system's own name of the descriptor's folder, whatever path it was opened by.
QByteArray descriptorPath(int folder) {
  return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(folder);
}

// Device and inode together identify a folder, so two different spellings of its path still match.
// stat follows links, which lets the /proc entry compare equal to the folder it stands for.
bool sameFolder(int folder, const QByteArray& path) {
  struct stat opened {};
  struct stat named {};
  return folder >= 0 && !path.isEmpty() && ::fstat(folder, &opened) == 0 && S_ISDIR(opened.st_mode) &&
         ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

SqliteFolderVfs::SqliteFolderVfs(int folder, const QByteArray& path)
    : base_(sqlite3_vfs_find(nullptr)),
      name_(QByteArrayLiteral("velto-folder-") + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)) {
  if (base_ == nullptr) {
    refusal_ = QStringLiteral("SQLite has no file layer to open it with");
    return;
  }
  // The descriptor's path is tried first because it stays short and keeps leading to the same
  // folder even if that folder is renamed.
  if (sameFolder(folder, descriptorPath(folder))) {
    folder_ = descriptorPath(folder) + '/';
  } else if (sameFolder(folder, path)) {
    folder_ = path.endsWith('/') ? path : path + '/';
    // The limit counts the terminating zero, hence >=. With a limit of 512 and the 21-byte longest
    // name, folder_ may hold 490 bytes with its slash, so the message gives 489.
    if (folder_.size() + kLongestFileName >= base_->mxPathname) {
      refusal_ = QStringLiteral(
                     "without /proc it is reached by its path, which at %1 bytes is longer than "
                     "the %2 SQLite takes")
                     .arg(folder_.size() - 1)
                     .arg(base_->mxPathname - kLongestFileName - 2);
      // An empty prefix makes admits() turn down every path.
      folder_.clear();
      return;
    }
  } else {
    refusal_ = QStringLiteral("its path no longer names the folder made for it");
    return;
  }
  vfs_.iVersion = 2;
  // The default layer's xOpen builds its own file object in the buffer SQLite allocates from this
  // size, so the two must agree.
  vfs_.szOsFile = base_->szOsFile;
  vfs_.mxPathname = base_->mxPathname;
  // SQLite keeps this pointer rather than a copy, so name_ must not change while the layer is
  // registered.
  vfs_.zName = name_.constData();
  vfs_.pAppData = this;
  vfs_.xOpen = &SqliteFolderVfs::open;
  vfs_.xDelete = &SqliteFolderVfs::remove;
  vfs_.xAccess = &SqliteFolderVfs::access;
  vfs_.xFullPathname = &SqliteFolderVfs::fullPathname;
  vfs_.xDlOpen = &SqliteFolderVfs::dlOpen;
  vfs_.xDlError = &SqliteFolderVfs::dlError;
  vfs_.xDlSym = &SqliteFolderVfs::dlSym;
  vfs_.xDlClose = &SqliteFolderVfs::dlClose;
  vfs_.xRandomness = &SqliteFolderVfs::randomness;
  vfs_.xSleep = &SqliteFolderVfs::sleep;
  vfs_.xCurrentTime = &SqliteFolderVfs::currentTime;
  vfs_.xGetLastError = &SqliteFolderVfs::lastError;
  vfs_.xCurrentTimeInt64 = &SqliteFolderVfs::currentTimeInt64;
  // The 0 leaves SQLite's default layer as it was, so other connections are unaffected.
  registered_ = sqlite3_vfs_register(&vfs_, 0) == SQLITE_OK;
  if (!registered_) {
    refusal_ = QStringLiteral("SQLite did not take its file layer");
  }
}

SqliteFolderVfs::~SqliteFolderVfs() {
  if (registered_) {
    sqlite3_vfs_unregister(&vfs_);
  }
}

// The comparison is of text alone. As the prefix ends in a slash, /proc/self/fd/7/ admits
// /proc/self/fd/7/a but neither /proc/self/fd/70/a nor /proc/self/fd/7/b/a.
bool SqliteFolderVfs::admits(const char* path) const {
  if (path == nullptr || folder_.isEmpty() ||
      std::strncmp(path, folder_.constData(), size_t(folder_.size())) != 0) {
    return false;
  }
  const char* leaf = path + folder_.size();
  return *leaf != '\0' && std::strchr(leaf, '/') == nullptr && std::strcmp(leaf, ".") != 0 &&
         std::strcmp(leaf, "..") != 0;
}

SqliteFolderVfs& SqliteFolderVfs::of(sqlite3_vfs* vfs) {
  return *static_cast<SqliteFolderVfs*>(vfs->pAppData);
}

int SqliteFolderVfs::open(sqlite3_vfs* vfs, const char* path, sqlite3_file* file, int flags, int* outFlags) {
  const SqliteFolderVfs& self = of(vfs);
  if (!self.admits(path)) {
    // SQLite calls xClose even after a failed open unless pMethods is null, and here no file
    // object was ever built. A null path, SQLite's request for a temporary file, ends here too.
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  return self.base_->xOpen(self.base_, path, file, flags, outFlags);
}

int SqliteFolderVfs::remove(sqlite3_vfs* vfs, const char* path, int syncDirectory) {
  const SqliteFolderVfs& self = of(vfs);
  return self.admits(path) ? self.base_->xDelete(self.base_, path, syncDirectory) : SQLITE_IOERR_DELETE;
}

// Outside the folder nothing is said to exist or not: the question itself is refused.
int SqliteFolderVfs::access(sqlite3_vfs* vfs, const char* path, int flags, int* result) {
  const SqliteFolderVfs& self = of(vfs);
  if (!self.admits(path)) {
    *result = 0;
    return SQLITE_IOERR_ACCESS;
  }
  return self.base_->xAccess(self.base_, path, flags, result);
}

// A name of the folder's is taken as it is: SQLite's own would follow the descriptor's path to the
// folder's long one.
int SqliteFolderVfs::fullPathname(sqlite3_vfs* vfs, const char* path, int size, char* out) {
  const SqliteFolderVfs& self = of(vfs);
  if (self.admits(path)) {
    // size includes the terminating zero, so a name of exactly size bytes does not fit.
    if (std::strlen(path) >= size_t(size)) {
      return SQLITE_CANTOPEN;
    }
    std::memcpy(out, path, std::strlen(path) + 1);
    return SQLITE_OK;
  }
  // Expanding a name grants nothing: the result still has to pass admits() when it is opened.
  return self.base_->xFullPathname(self.base_, path, size, out);
}

// No library is loaded through a connection of the folder.
void* SqliteFolderVfs::dlOpen(sqlite3_vfs*, const char*) {
  return nullptr;
}

void SqliteFolderVfs::dlError(sqlite3_vfs*, int size, char* message) {
  if (size > 0) {
    sqlite3_snprintf(size, message, "%s", "no library is loaded here");
  }
}

void (*SqliteFolderVfs::dlSym(sqlite3_vfs*, void*, const char*))() {
  return nullptr;
}

void SqliteFolderVfs::dlClose(sqlite3_vfs*, void*) {}

int SqliteFolderVfs::randomness(sqlite3_vfs* vfs, int size, char* out) {
  const SqliteFolderVfs& self = of(vfs);
  return self.base_->xRandomness(self.base_, size, out);
}

int SqliteFolderVfs::sleep(sqlite3_vfs* vfs, int microseconds) {
  const SqliteFolderVfs& self = of(vfs);
  return self.base_->xSleep(self.base_, microseconds);
}

int SqliteFolderVfs::currentTime(sqlite3_vfs* vfs, double* now) {
  const SqliteFolderVfs& self = of(vfs);
  return self.base_->xCurrentTime(self.base_, now);
}

int SqliteFolderVfs::lastError(sqlite3_vfs* vfs, int size, char* message) {
  const SqliteFolderVfs& self = of(vfs);
  return self.base_->xGetLastError != nullptr ? self.base_->xGetLastError(self.base_, size, message) : 0;
}

int SqliteFolderVfs::currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  const SqliteFolderVfs& self = of(vfs);
  // The field exists only from version 2 of the structure, so the version is tested before it is
  // read.
  if (self.base_->iVersion >= 2 && self.base_->xCurrentTimeInt64 != nullptr) {
    return self.base_->xCurrentTimeInt64(self.base_, now);
  }
  // Days become milliseconds, 86400000 to the day: Julian day 2440587.5 gives 210866760000000.
  double days = 0.0;
  const int code = self.base_->xCurrentTime(self.base_, &days);
  *now = sqlite3_int64(days * 86400000.0);
  return code;
}

}  // namespace velto::epanet_js
