#include <velto/epanet_js/epanet_js_project_reader.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace velto::epanet_js {

bool EpanetJsTableSnapshot::hasColumn(const QString& column) const {
  return columns.contains(column);
}

qint64 EpanetJsProjectSnapshot::totalRowCount() const {
  qint64 total = 0;
  for (const EpanetJsTableSnapshot& entry : tables) {
    total += entry.rows.size();
  }
  return total;
}

bool EpanetJsProjectSnapshot::hasTable(const QString& name) const {
  return tables.contains(name);
}

const EpanetJsTableSnapshot* EpanetJsProjectSnapshot::table(const QString& name) const {
  const auto found = tables.constFind(name);
  return found == tables.constEnd() ? nullptr : &found.value();
}

const EpanetJsTableSnapshot* EpanetJsSchema::tableByName(const EpanetJsProjectSnapshot& snapshot,
                                                         const QString& name) {
  return snapshot.table(name);
}

bool EpanetJsSchema::tableHasColumn(const EpanetJsTableSnapshot* table, const QString& column) {
  return table != nullptr && table->hasColumn(column);
}

namespace {

const QByteArray& sqliteHeaderPattern() {
  static const QByteArray sqlite_header("SQLite format 3\0", 16);
  return sqlite_header;
}

const QStringList& knownEpanetJsTables() {
  static const QStringList known_tables{QStringLiteral("controls"),
                                        QStringLiteral("curves"),
                                        QStringLiteral("customer_point_demands"),
                                        QStringLiteral("customer_points"),
                                        QStringLiteral("junction_demands"),
                                        QStringLiteral("junctions"),
                                        QStringLiteral("patterns"),
                                        QStringLiteral("pipes"),
                                        QStringLiteral("project"),
                                        QStringLiteral("pumps"),
                                        QStringLiteral("raw_controls"),
                                        QStringLiteral("reservoirs"),
                                        QStringLiteral("scenarios"),
                                        QStringLiteral("selection_sets"),
                                        QStringLiteral("simulation_settings"),
                                        QStringLiteral("tanks"),
                                        QStringLiteral("valves"),
                                        QStringLiteral("zones")};
  return known_tables;
}

EpanetJsProjectReadResult failedEpanetJsRead(const QString& message, EpanetJsReadFailure failure) {
  EpanetJsProjectReadResult result;
  result.errorMessage = message;
  result.failure = failure;
  return result;
}

bool tableHasAllColumns(const EpanetJsProjectSnapshot& snapshot, const QString& name,
                        const QStringList& columns) {
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return false;
  }
  for (const QString& column : columns) {
    if (!table->hasColumn(column)) {
      return false;
    }
  }
  return true;
}

bool looksLikeEpanetJs(const EpanetJsProjectSnapshot& snapshot) {
  const EpanetJsTableSnapshot* project = snapshot.table(QStringLiteral("project"));
  if (project != nullptr && (project->hasColumn(QStringLiteral("settings")) ||
                             project->hasColumn(QStringLiteral("pipe_library")))) {
    return true;
  }
  if (tableHasAllColumns(snapshot, QStringLiteral("junctions"),
                         {QStringLiteral("id"), QStringLiteral("label"), QStringLiteral("coord_x"),
                          QStringLiteral("coord_y")}) &&
      tableHasAllColumns(snapshot, QStringLiteral("pipes"),
                         {QStringLiteral("id"), QStringLiteral("label"), QStringLiteral("start_node_id"),
                          QStringLiteral("end_node_id")})) {
    return true;
  }
  int known = 0;
  for (const QString& name : knownEpanetJsTables()) {
    known += snapshot.hasTable(name) ? 1 : 0;
  }
  return known >= 4 &&
         (snapshot.hasTable(QStringLiteral("junctions")) || snapshot.hasTable(QStringLiteral("pipes")) ||
          snapshot.hasTable(QStringLiteral("customer_points")));
}

QString quotedSqlIdentifier(QString name) {
  name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + name + QLatin1Char('"');
}

// Reads every user table over an open connection; nothing is written. The database is opened as
// immutable, so SQLite makes no -wal, -shm or journal file beside it and takes no lock.
void readOpenDatabase(QSqlDatabase& database, EpanetJsProjectReadResult& result) {
  {
    QSqlQuery pragma(database);
    // The file comes from outside: no schema-defined functions run, and every cell size is checked
    // so that a damaged page is refused instead of being read past.
    pragma.exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
    pragma.exec(QStringLiteral("PRAGMA cell_size_check=ON"));
    if (pragma.exec(QStringLiteral("PRAGMA user_version")) && pragma.next()) {
      result.snapshot.userVersion = pragma.value(0).toInt();
    }
  }
  QStringList names;
  {
    QSqlQuery list(database);
    if (!list.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                  "'sqlite_%' ORDER BY name"))) {
      result.errorMessage =
          QStringLiteral("Could not enumerate SQLite tables: %1").arg(list.lastError().text());
      result.failure = EpanetJsReadFailure::Damaged;
      return;
    }
    while (list.next()) {
      names << list.value(0).toString();
    }
    if (list.lastError().isValid()) {
      result.errorMessage =
          QStringLiteral("Could not enumerate SQLite tables: %1").arg(list.lastError().text());
      result.failure = EpanetJsReadFailure::Damaged;
      return;
    }
  }
  for (const QString& name : names) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(quotedSqlIdentifier(name)))) {
      result.errorMessage =
          QStringLiteral("Could not read table '%1': %2").arg(name, query.lastError().text());
      result.failure = EpanetJsReadFailure::Damaged;
      return;
    }
    EpanetJsTableSnapshot table;
    table.name = name;
    const QSqlRecord record = query.record();
    const int fieldCount = record.count();
    for (int field = 0; field < fieldCount; ++field) {
      table.columns << record.fieldName(field);
    }
    while (query.next()) {
      EpanetJsRow row;
      for (int field = 0; field < fieldCount; ++field) {
        row.insert(table.columns.at(field), query.value(field));
      }
      table.rows.append(std::move(row));
    }
    if (query.lastError().isValid()) {
      result.errorMessage =
          QStringLiteral("Could not read table '%1': %2").arg(name, query.lastError().text());
      result.failure = EpanetJsReadFailure::Damaged;
      return;
    }
    result.snapshot.tables.insert(name, std::move(table));
  }
  if (looksLikeEpanetJs(result.snapshot)) {
    result.ok = true;
  } else {
    result.errorMessage =
        QStringLiteral("The SQLite database does not contain a recognizable epanet-js project schema.");
    result.failure = EpanetJsReadFailure::NotEpanetJs;
  }
}

EpanetJsProjectReadResult readDatabasePath(const QString& path) {
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    return failedEpanetJsRead(QStringLiteral("Qt SQLite driver QSQLITE is not available."),
                              EpanetJsReadFailure::Unavailable);
  }
  const QString connection =
      QStringLiteral("velto_epanet_js_%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
  EpanetJsProjectReadResult result;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    const QString uri = QStringLiteral("file:%1?mode=ro&immutable=1")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(path, QByteArrayLiteral("/"))));
    database.setDatabaseName(uri);
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!database.open()) {
      result.errorMessage =
          QStringLiteral("Could not open SQLite project: %1").arg(database.lastError().text());
      result.failure = EpanetJsReadFailure::Damaged;
    } else {
      readOpenDatabase(database, result);
      database.close();
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return result;
}

// A database file shorter than the size its header states was cut short (an interrupted copy or
// download): SQLite reads such a file without complaint and the missing pages' rows are lost.
// The stated size counts only while the header's version stamp matches its change counter.
std::optional<EpanetJsProjectReadResult> refuseCutDatabase(const QByteArray& header, qint64 size) {
  if (header.size() < 100 || size < 100) {
    return failedEpanetJsRead(QStringLiteral("The SQLite project ends inside its 100-byte header."),
                              EpanetJsReadFailure::Damaged);
  }
  const auto bigEndian = [&header](int at, int width) {
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
      value = (value << 8) | static_cast<quint8>(header.at(at + i));
    }
    return value;
  };
  const quint64 pageSize = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
  const quint64 pageCount = bigEndian(28, 4);
  if (pageCount == 0 || bigEndian(92, 4) != bigEndian(24, 4)) {
    return std::nullopt;
  }
  const quint64 stated = pageSize * pageCount;
  if (static_cast<quint64>(size) < stated) {
    return failedEpanetJsRead(QStringLiteral("The SQLite project holds %1 of the %2 bytes its header states: "
                                             "it was cut short.")
                                  .arg(size)
                                  .arg(stated),
                              EpanetJsReadFailure::Damaged);
  }
  return std::nullopt;
}

}  // namespace

bool EpanetJsProjectReader::hasSqliteHeader(const QByteArray& bytes) {
  return bytes.size() >= 16 && bytes.first(16) == sqliteHeaderPattern();
}

EpanetJsProjectReadResult EpanetJsProjectReader::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return failedEpanetJsRead(QStringLiteral("Could not open project file '%1'.").arg(path),
                              EpanetJsReadFailure::Unavailable);
  }
  const QByteArray head = file.read(100);
  const qint64 size = file.size();
  file.close();
  if (!hasSqliteHeader(head)) {
    return failedEpanetJsRead(QStringLiteral("The selected file is not a SQLite database."),
                              EpanetJsReadFailure::NotSqlite);
  }
  if (std::optional<EpanetJsProjectReadResult> cut = refuseCutDatabase(head, size)) {
    return *cut;
  }
  return readDatabasePath(path);
}

EpanetJsProjectReadResult EpanetJsProjectReader::readBytes(const QByteArray& bytes) {
  if (!hasSqliteHeader(bytes)) {
    return failedEpanetJsRead(QStringLiteral("The selected file is not a SQLite database."),
                              EpanetJsReadFailure::NotSqlite);
  }
  if (std::optional<EpanetJsProjectReadResult> cut = refuseCutDatabase(bytes, bytes.size())) {
    return *cut;
  }
  QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/velto-epanet-js-XXXXXX.ejsdb"));
  copy.setAutoRemove(true);
  if (!copy.open()) {
    return failedEpanetJsRead(QStringLiteral("Could not create temporary storage for the epanet-js project."),
                              EpanetJsReadFailure::Unavailable);
  }
  if (copy.write(bytes) != bytes.size() || !copy.flush()) {
    return failedEpanetJsRead(QStringLiteral("Could not prepare the epanet-js project for SQLite import."),
                              EpanetJsReadFailure::Unavailable);
  }
  const QString name = copy.fileName();
  copy.close();
  return readDatabasePath(name);
}

}  // namespace velto::epanet_js
