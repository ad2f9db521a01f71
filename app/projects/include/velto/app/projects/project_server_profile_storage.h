#pragma once

// One database connection profile as the GUI configuration store keeps it: a plain value the
// catalogue reader and writer read, and the Projects page tracks its databases by.

#include <QString>
#include <QStringList>

namespace velto::app {

struct ProjectServerProfile {
  QString id;            // the stored record's object id; empty until saved
  QString repositoryId;  // lower-case UUIDv7 once verified, a placeholder while pending
  bool pending = false;
  QString name;
  QString endpoint;  // HTTP root URL of a remote database
  QString description;
  QStringList tags;
  QString authMode;                                   // "None", "API token" or "User login"
  QString connectionType = QStringLiteral("remote");  // "local" or "remote"
  QString localPath;                                  // data directory of a local database
  bool visible = true;
  bool personal = false;
  QString wireGuardProfileId;  // empty for a direct connection
};

}  // namespace velto::app
