#pragma once

// The private folders in which the reader opens a copy of a project with its journal or log. Each
// is named after the process that made it, and its read holds a lock on it from before its first
// file to its removal, so that the folders a killed or crashed read left are told from those of a
// read still running (whatever pid namespace it runs in) and removed at the next start.

#include <velto/simulation/file_descriptor.h>

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace velto::epanet_js {

// The QTemporaryDir template of a folder of this process under `temporaryFolder`.
QString epanetJsPrivateFolderTemplate(const QString& temporaryFolder);

// A private folder of this process, made under the temporary folder and held for its lifetime; it
// goes with the files in it.
class EpanetJsPrivateFolder {
public:
  explicit EpanetJsPrivateFolder(const QString& temporaryFolder);
  ~EpanetJsPrivateFolder();
  EpanetJsPrivateFolder(const EpanetJsPrivateFolder&) = delete;
  EpanetJsPrivateFolder& operator=(const EpanetJsPrivateFolder&) = delete;

  // Empty when the folder was made and locked; otherwise why not.
  const QString& error() const { return error_; }
  // The folder's open descriptor, valid for the object's lifetime; its lock is held on it.
  int descriptor() const { return folder_.get(); }
  // The path it was made by; empty when it was not made.
  const QByteArray& path() const { return path_; }
  // Writes a new file of that name in the folder, flushed and closed; empty when it was written,
  // else the system's reason.
  QString write(const char* name, const QByteArray& bytes) const;

private:
  QByteArray path_;
  velto::simulation::FileDescriptor folder_;
  QString error_;
};

// Whether the process of that id runs, as this process sees it.
using EpanetJsProcessCheck = std::function<bool(pid_t)>;

// Removes the folders under `temporaryFolder` that reads no longer running left: only folders of
// the reader's naming, owned by this user, holding plain files alone, that no read holds (the lock
// is taken without waiting); returns how many. `runs` tells whether a folder's process runs, and a
// folder of one that does is left as it is.
int removeEpanetJsLeftoverFolders(const QString& temporaryFolder);
int removeEpanetJsLeftoverFolders(const QString& temporaryFolder, const EpanetJsProcessCheck& runs);

}  // namespace velto::epanet_js
