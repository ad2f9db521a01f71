#pragma once

// What the Projects page tests share: a data location of their own, embedded databases in this
// process, blocking calls to a database's API and a child process holding the GUI store's lock.

#include "disk_gui_store.h"
#include "scoped_env.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace velto::app::test {

// A data location of its own, so that the built-in local database starts fresh.
class PageDataHome {
public:
  PageDataHome() : env_("XDG_DATA_HOME", directory_.path().toStdString()) {}
  QString path(const QString& name) const { return directory_.path() + "/" + name; }

private:
  QTemporaryDir directory_;
  velto::test::ScopedEnv env_;
};

// Blocking JSON calls to a database's API.
QJsonObject call(const QString& base, const QByteArray& verb, const QString& path,
                 const QJsonObject& body = {});
// A project made through the API, with a first commit; its id.
QString createProject(const QString& base, const QString& name);

// An embedded database in this process for a fresh directory: its base URL and identity.
struct ServedDatabase {
  QString url;
  QString id;
};
ServedDatabase startEmbedded(const QString& directory);

// A child process that holds the GUI store's owner lock until it is killed.
class LockHolder {
public:
  explicit LockHolder(const DiskGuiStore& store);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

private:
  pid_t pid_ = -1;
};

}  // namespace velto::app::test
