#pragma once

// The words a user is shown for a database's refusal: those that the user must act on (a full
// disk, a read-only database folder, too many open files, and a database that stopped taking
// changes, for one of these or after a change it could not confirm) say first why, then what to
// do; any other keeps the database's own message.

#include <QJsonObject>
#include <QString>

namespace velto::app {

// `message` and `code` as the error envelope of a reply carries them (or as a local database's
// start failed: `message` alone). `databaseDirectory`, for a local database: a database that
// stopped taking changes whose disk is full says so first.
QString databaseRefusalText(const QString& message, const QString& code,
                            const QString& databaseDirectory = QString());
// The same for a reply's whole error object, whose "stopped" and "cause" say that the database
// stopped taking changes and why.
QString databaseRefusalText(const QJsonObject& error, const QString& databaseDirectory = QString());

// Whether a text made above says that the disk is full, or that only a restart of the database
// lets it take changes again.
bool refusalSaysDiskFull(const QString& text);
bool refusalAsksRestart(const QString& text);
// Whether a text made above says what the user must do (any of the refusals above).
bool refusalSaysWhatToDo(const QString& text);

// What to do, said once, for a text that holds refusals made above (a full disk, a read-only
// folder, too many open files, a database that needs a restart, or a stop for one of these);
// empty when it holds none.
QString refusalAdvice(const QString& text);

}  // namespace velto::app
