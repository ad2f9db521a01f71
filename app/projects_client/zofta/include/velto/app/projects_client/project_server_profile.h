#pragma once

// One database connection profile: a plain value that the stored connections keep, the
// catalogue reader and writer read, and the Projects page tracks its databases by.

#include <QString>
#include <QStringList>

namespace velto::app {

struct ProjectServerProfile {
  QString id;            // object id of the stored record; empty until first saved
  QString repositoryId;  // UUIDv7, or "preview-local" / "preview-remote"
  bool pending = false;  // the identity is a placeholder, not confirmed yet
  QString name;          // non-empty, unique ignoring case among loaded profiles
  QString endpoint;      // HTTP root URL of a remote database
  QString description;
  QStringList tags;
  QString authMode;                                   // "None", "API token" or "User login"
  QString connectionType = QStringLiteral("remote");  // "local" or "remote"
  QString localPath;                                  // data directory of a local database
  bool visible = true;
  bool personal = false;       // holds the user's drafts; at most one profile
  QString wireGuardProfileId;  // remote only; empty means direct
};

}  // namespace velto::app
