#pragma once

// The personal database: where the user's drafts live, as a target the working-copy calls use,
// and the check of its endpoint and identity that runs again before anything is sent to it.

#include <QString>

namespace velto::app {

struct PersonalRepositoryProfile {
  QString endpoint;      // the database's API root URL
  QString repositoryId;  // lower-case UUIDv7 expected at that endpoint
};

struct PersonalRepositoryTarget {
  enum Kind : qint32 { None = 0, Local = 1, Remote = 2 };

  qint32 kind = None;
  QString localPath;  // Local only: the cleaned absolute data directory
  PersonalRepositoryProfile profile;
  QString wireGuardProfileId;  // Remote only; empty for a direct connection
  // Kind None although a personal database is set up: why it cannot be used now (the words a
  // user is shown, for example that it stopped taking changes); empty when there is none.
  QString unavailable;
};

// True when the endpoint is an http(s) root without user information, query or fragment whose
// path is empty, "/", "/zofta/v1" or "/zofta/v1/", and the identity is canonical UUIDv7 text. On
// failure `error`, when given, receives the message (the endpoint's when both are wrong); on
// success it is left as it was.
bool validatePersonalRepositoryProfile(const PersonalRepositoryProfile& profile, QString* error = nullptr);

// The personal database of the stored profiles as a target: the embedded database of its local
// data directory (made private when its role is not set yet; a shared one is refused), or its
// validated remote endpoint. Kind None when there is none or it does not resolve; callers show
// their own message. Defined with the stored profiles (library velto_app_connection_profiles).
PersonalRepositoryTarget resolvePersonalRepositoryTarget();

}  // namespace velto::app
