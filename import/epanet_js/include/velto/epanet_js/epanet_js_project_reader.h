#pragma once

// An epanet-js project database (an SQLite file) copied whole into memory: every user table with
// its column names and rows, cells exactly as the SQLite driver gives them. The reader knows
// nothing of what the tables mean; the converters read the snapshot by table and column name.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace velto::epanet_js {

// One row: column name to cell (an SQL NULL is a null variant).
using EpanetJsRow = QMap<QString, QVariant>;

struct EpanetJsTableSnapshot {
  QString name;
  QStringList columns;  // in the order of a full select
  QList<EpanetJsRow> rows;

  bool hasColumn(const QString& column) const;
};

struct EpanetJsProjectSnapshot {
  qint32 userVersion = 0;
  // Ordered by the UTF-16 code units of the name, case-sensitive.
  QMap<QString, EpanetJsTableSnapshot> tables;

  qint64 totalRowCount() const;
  bool hasTable(const QString& name) const;
  // Valid while the snapshot lives unchanged; null when absent.
  const EpanetJsTableSnapshot* table(const QString& name) const;
};

// Why a file could not be read, so that the user is told what is wrong with it.
enum class EpanetJsReadFailure {
  None,
  NotSqlite,    // the bytes are no SQLite database at all
  Damaged,      // a SQLite database that cannot be read whole (cut or damaged)
  NotEpanetJs,  // a readable SQLite database without an epanet-js project's tables
  Unavailable,  // the reader could not run (driver, temporary storage)
};

struct EpanetJsProjectReadResult {
  bool ok = false;
  QString errorMessage;
  EpanetJsReadFailure failure = EpanetJsReadFailure::None;
  EpanetJsProjectSnapshot snapshot;
};

// Stateless; each read opens its own uniquely named connection, so reads on several threads at
// once do not meet. The database is never written, and nothing is created beside it.
class EpanetJsProjectReader {
public:
  static bool hasSqliteHeader(const QByteArray& bytes);
  static EpanetJsProjectReadResult readFile(const QString& path);
  // Through a temporary copy removed before the call returns.
  static EpanetJsProjectReadResult readBytes(const QByteArray& bytes);
};

namespace EpanetJsSchema {
const EpanetJsTableSnapshot* tableByName(const EpanetJsProjectSnapshot& snapshot, const QString& name);
bool tableHasColumn(const EpanetJsTableSnapshot* table, const QString& column);
}  // namespace EpanetJsSchema

}  // namespace velto::epanet_js
