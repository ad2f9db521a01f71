#include <velto/app/projects_client/database_refusal.h>

#include <QCoreApplication>
#include <QStorageInfo>

namespace velto::app {
namespace {

// Less room than a commit of a small network takes counts as a full disk.
constexpr qint64 kNearlyFullBytes = 16LL * 1024 * 1024;

QString diskFullText() {
  return QCoreApplication::translate("DatabaseRefusal",
                                     "The disk that holds the database is full. Free space on it, then try "
                                     "again; nothing the database confirmed before is lost.");
}

QString restartText() {
  return QCoreApplication::translate(
      "DatabaseRefusal",
      "The database could not confirm a change it wrote, so it accepts no further changes until it "
      "is restarted. Quit and reopen VELTO (for a database on another computer, have its server "
      "restarted), then try again; nothing the database confirmed is lost.");
}

QString diskFullRestartText() {
  return QCoreApplication::translate(
      "DatabaseRefusal",
      "The disk that holds the database is full, so the database stopped taking changes. Free some "
      "space on that disk, then quit VELTO and start it again; your draft is kept, and nothing the "
      "database confirmed is lost.");
}

// Whether the disk that holds `directory` has no room left to speak of.
bool diskNearlyFull(const QString& directory) {
  if (directory.isEmpty()) {
    return false;
  }
  const QStorageInfo storage(directory);
  return storage.isValid() && storage.isReady() && storage.bytesAvailable() < kNearlyFullBytes;
}

}  // namespace

QString databaseRefusalText(const QString& message, const QString& code, const QString& databaseDirectory) {
  if (code == QLatin1String("insufficient_storage")) {
    return diskFullText();
  }
  if ((code == QLatin1String("unavailable") || code.isEmpty()) &&
      message == QLatin1String("catalogue publication status is uncertain; restart the database server")) {
    return diskNearlyFull(databaseDirectory) ? diskFullRestartText() : restartText();
  }
  return message;
}

bool refusalSaysDiskFull(const QString& text) {
  return text.contains(diskFullText()) || text.contains(diskFullRestartText());
}

bool refusalAsksRestart(const QString& text) {
  return text.contains(restartText()) || text.contains(diskFullRestartText());
}

QString refusalAdvice(const QString& text) {
  const bool full = refusalSaysDiskFull(text);
  const bool restart = refusalAsksRestart(text);
  if (full && restart) {
    return diskFullRestartText();
  }
  return restart ? restartText() : full ? diskFullText() : QString();
}

}  // namespace velto::app
