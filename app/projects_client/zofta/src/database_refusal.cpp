#include <velto/app/projects_client/database_refusal.h>

#include <QCoreApplication>

namespace velto::app {

QString databaseRefusalText(const QString& message, const QString& code) {
  if (code == QLatin1String("insufficient_storage")) {
    return QCoreApplication::translate("DatabaseRefusal",
                                       "The disk that holds the database is full. Free space on it, then try "
                                       "again; nothing the database confirmed before is lost.");
  }
  if (code == QLatin1String("unavailable") &&
      message == QLatin1String("catalogue publication status is uncertain; restart the database server")) {
    return QCoreApplication::translate(
        "DatabaseRefusal",
        "The database could not confirm a change it wrote, so it accepts no further changes until it "
        "is restarted. Quit and reopen VELTO (for a database on another computer, have its server "
        "restarted), then try again; nothing the database confirmed is lost.");
  }
  return message;
}

}  // namespace velto::app
