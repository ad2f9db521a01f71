#pragma once

// The words a user is shown for a database's refusal: the two that no retry cures (a full disk,
// and a database that stopped taking changes after one it could not confirm) say what to do;
// any other keeps the database's own message.

#include <QString>

namespace velto::app {

// `message` and `code` as the error envelope of a reply carries them (or as a local database's
// start failed: `message` alone). `databaseDirectory`, for a local database: a database that
// stopped taking changes whose disk is full says so first.
QString databaseRefusalText(const QString& message, const QString& code,
                            const QString& databaseDirectory = QString());

// Whether a text made above says that the disk is full, or that only a restart of the database
// lets it take changes again.
bool refusalSaysDiskFull(const QString& text);
bool refusalAsksRestart(const QString& text);

// What to do, said once, for a text that holds refusals made above (a full disk, a database that
// needs a restart, or both: a full disk that stopped the database); empty when it holds none.
QString refusalAdvice(const QString& text);

}  // namespace velto::app
