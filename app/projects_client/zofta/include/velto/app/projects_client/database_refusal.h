#pragma once

// The words a user is shown for a database's refusal: the two that no retry cures (a full disk,
// and a database that stopped taking changes after one it could not confirm) say what to do;
// any other keeps the database's own message.

#include <QString>

namespace velto::app {

// `message` and `code` as the error envelope of a reply carries them.
QString databaseRefusalText(const QString& message, const QString& code);

}  // namespace velto::app
