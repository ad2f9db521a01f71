#include <velto/epanet_js/epanet_js_project_reader.h>

#include <velto/simulation/temporary_folder.h>

#include "epanet_js_file_capture.h"
#include "epanet_js_private_folder.h"
#include "sqlite_folder_vfs.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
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

EpanetJsProjectReadResult failedEpanetJsRead(const QString& message) {
  EpanetJsProjectReadResult result;
  result.errorMessage = message;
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

constexpr QLatin1StringView kDamagedPrefix("The project file is damaged or incomplete: ");
constexpr QLatin1StringView kRefusedPrefix("The project file is refused: ");
constexpr QLatin1StringView kNotSqliteMessage("The selected file is not a SQLite database.");
constexpr QLatin1StringView kNotEpanetJsMessage(
    "The SQLite database does not contain a recognizable epanet-js project schema.");
constexpr QLatin1StringView kTooLargeStart("The project file is refused: it holds ");

QString damagedFileMessage(const QString& reason) {
  return kDamagedPrefix + reason;
}

QString refusedFileMessage(const QString& reason) {
  return kRefusedPrefix + reason;
}

// The kind of a failed read, for the headline the window shows: every message of the reader is
// one of these, and whatever the database itself could not read counts as damage.
EpanetJsReadFailure failureKind(const EpanetJsProjectReadResult& result) {
  const QString& message = result.errorMessage;
  if (result.ok) {
    return EpanetJsReadFailure::None;
  }
  if (message == kNotSqliteMessage) {
    return EpanetJsReadFailure::NotSqlite;
  }
  if (message == kNotEpanetJsMessage) {
    return EpanetJsReadFailure::NotEpanetJs;
  }
  if (message.startsWith(kTooLargeStart) && message.endsWith(QLatin1String(" a project file."))) {
    return EpanetJsReadFailure::TooLarge;
  }
  if (message.startsWith(kRefusedPrefix)) {
    return EpanetJsReadFailure::Refused;
  }
  if (message.startsWith(QLatin1String("Qt SQLite driver")) ||
      message.startsWith(QLatin1String("Could not open project file")) ||
      message.startsWith(QLatin1String("Could not read project file")) ||
      message == epanetJsStoppedMessage() ||
      message.startsWith(QLatin1String("Could not open SQLite project: the driver"))) {
    return EpanetJsReadFailure::Unavailable;
  }
  return EpanetJsReadFailure::Damaged;
}

EpanetJsProjectReadResult classified(EpanetJsProjectReadResult result) {
  result.failure = failureKind(result);
  return result;
}

quint32 bigEndianAt(const QByteArray& bytes, qsizetype offset, int width) {
  quint32 value = 0;
  for (int i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<quint8>(bytes.at(offset + i));
  }
  return value;
}

// SQLite reads a page past the end of a cut file as zeros and may then take a truncated table for
// a complete one, so the size is compared with what the header states before anything is read.
std::optional<QString> headerDisagreement(const QByteArray& bytes) {
  constexpr qsizetype header_bytes = 100;
  if (bytes.size() < header_bytes) {
    return QStringLiteral("it holds %1 bytes, less than the %2-byte SQLite header.")
        .arg(bytes.size())
        .arg(header_bytes);
  }
  const quint32 stored_page_size = bigEndianAt(bytes, 16, 2);
  const qint64 page_size = stored_page_size == 1 ? 65536 : stored_page_size;
  if (page_size < 512 || (page_size & (page_size - 1)) != 0) {
    return QStringLiteral("its header states a page size of %1 bytes.").arg(stored_page_size);
  }
  // The page count is current only when the header's change counter equals its version-valid-for
  // number; otherwise SQLite derives the count from the file size.
  const quint32 page_count = bigEndianAt(bytes, 28, 4);
  const bool count_current = page_count != 0 && bigEndianAt(bytes, 24, 4) == bigEndianAt(bytes, 92, 4);
  if (count_current && bytes.size() != page_size * page_count) {
    return QStringLiteral("it holds %1 bytes where its header states %2 pages of %3 bytes.")
        .arg(bytes.size())
        .arg(page_count)
        .arg(page_size);
  }
  if (bytes.size() % page_size != 0) {
    return QStringLiteral("it holds %1 bytes, not a whole number of its %2-byte pages.")
        .arg(bytes.size())
        .arg(page_size);
  }
  return std::nullopt;
}

sqlite3* sqliteHandle(const QSqlDatabase& database) {
  const QVariant handle = database.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
    return nullptr;
  }
  return *static_cast<sqlite3* const*>(handle.data());
}

// The driver resets the statement before it reports, which leaves only SQLite's text of the code.
bool isTooBig(const QSqlError& error) {
  return error.databaseText() == QString::fromUtf8(sqlite3_errstr(SQLITE_TOOBIG));
}

QString tableReadFailure(const QString& name, const QSqlError& error) {
  if (isTooBig(error)) {
    return refusedFileMessage(QStringLiteral("a row of table '%1' holds more than the limit of %2 bytes.")
                                  .arg(name)
                                  .arg(EpanetJsReadLimits::maxCellBytes));
  }
  return QStringLiteral("Could not read table '%1': %2").arg(name, error.text());
}

// The known tables by name as the schema holds them, compared exactly (SQLite itself would resolve
// "Pipes" for pipes, which the converters must not see), in the snapshot's order.
std::optional<QStringList> knownSchemaTables(QSqlDatabase& database, QString& error) {
  QSqlQuery list(database);
  list.setForwardOnly(true);
  if (!list.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"))) {
    error = QStringLiteral("Could not enumerate SQLite tables: %1").arg(list.lastError().text());
    return std::nullopt;
  }
  QStringList names;
  while (list.next()) {
    const QString name = list.value(0).toString();
    if (knownEpanetJsTables().contains(name)) {
      names << name;
    }
  }
  if (list.lastError().isValid()) {
    error = QStringLiteral("Could not enumerate SQLite tables: %1").arg(list.lastError().text());
    return std::nullopt;
  }
  names.sort(Qt::CaseSensitive);
  return names;
}

// The table's columns in declaration order (every one stored: a computed one is refused with the
// schema).
std::optional<QStringList> storedColumns(QSqlDatabase& database, const QString& name, QString& error) {
  QSqlQuery info(database);
  info.setForwardOnly(true);
  info.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
  info.addBindValue(name);
  if (!info.exec()) {
    error = QStringLiteral("Could not read table '%1': %2").arg(name, info.lastError().text());
    return std::nullopt;
  }
  QStringList columns;
  while (info.next()) {
    columns << info.value(0).toString();
  }
  if (info.lastError().isValid()) {
    error = QStringLiteral("Could not read table '%1': %2").arg(name, info.lastError().text());
    return std::nullopt;
  }
  return columns;
}

// A map node with its variant, besides the payload the variant owns.
constexpr qint64 kCellOverheadBytes = 96;

qint64 accountedCellBytes(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
      return kCellOverheadBytes + 2 * qint64(value.toString().size());
    case QMetaType::QByteArray:
      return kCellOverheadBytes + value.toByteArray().size();
    default:
      return kCellOverheadBytes;
  }
}

// What the rows of a table would take in memory, asked of SQLite before a row is read, so that a
// file whose rows would not fit is refused without reading them.
std::optional<qint64> projectedTableBytes(QSqlDatabase& database, const QString& name,
                                          const QStringList& columns, qint64 rows, QString& error) {
  QStringList payloads;
  for (const QString& column : columns) {
    const QString cell = quotedSqlIdentifier(column);
    payloads << QStringLiteral(
                    "total(CASE typeof(%1) WHEN 'text' THEN 2 * length(%1) WHEN 'blob' THEN length(%1) "
                    "ELSE 0 END)")
                    .arg(cell);
  }
  QSqlQuery sizes(database);
  if (!sizes.exec(QStringLiteral("SELECT %1 FROM %2")
                      .arg(payloads.join(QStringLiteral(", ")), quotedSqlIdentifier(name))) ||
      !sizes.next()) {
    error = tableReadFailure(name, sizes.lastError());
    return std::nullopt;
  }
  double payload = 0.0;
  for (int field = 0; field < int(columns.size()); ++field) {
    payload += sizes.value(field).toDouble();
  }
  return qint64(payload) + rows * qint64(columns.size()) * kCellOverheadBytes;
}

QString snapshotTooLargeMessage(const QString& name, qint64 bytes) {
  return refusedFileMessage(
      QStringLiteral(
          "with table '%1' the project would take %2 bytes in memory, more than the limit of %3 bytes.")
          .arg(name)
          .arg(bytes)
          .arg(EpanetJsReadLimits::maxSnapshotBytes));
}

bool readKnownTable(QSqlDatabase& database, const QString& name, bool withRows, qint64& bytesRead,
                    EpanetJsProjectReadResult& result) {
  std::optional<QStringList> columns = storedColumns(database, name, result.errorMessage);
  if (!columns) {
    return false;
  }
  EpanetJsTableSnapshot table;
  table.name = name;
  table.columns = *columns;
  if (withRows) {
    QSqlQuery count(database);
    if (!count.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quotedSqlIdentifier(name))) ||
        !count.next()) {
      result.errorMessage =
          QStringLiteral("Could not read table '%1': %2").arg(name, count.lastError().text());
      return false;
    }
    const qint64 rows = count.value(0).toLongLong();
    if (rows > EpanetJsReadLimits::maxRowsPerTable) {
      result.errorMessage = refusedFileMessage(
          QStringLiteral("table '%1' holds %2 rows, more than the limit of %3 rows a table.")
              .arg(name)
              .arg(rows)
              .arg(EpanetJsReadLimits::maxRowsPerTable));
      return false;
    }
    const std::optional<qint64> projected =
        projectedTableBytes(database, name, table.columns, rows, result.errorMessage);
    if (!projected) {
      return false;
    }
    if (bytesRead + *projected > EpanetJsReadLimits::maxSnapshotBytes) {
      result.errorMessage = snapshotTooLargeMessage(name, bytesRead + *projected);
      return false;
    }
    QStringList selected;
    for (const QString& column : table.columns) {
      selected << quotedSqlIdentifier(column);
    }
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2")
                        .arg(selected.join(QStringLiteral(", ")), quotedSqlIdentifier(name)))) {
      result.errorMessage = tableReadFailure(name, query.lastError());
      return false;
    }
    const int fieldCount = int(table.columns.size());
    table.rows.reserve(rows);
    while (query.next()) {
      if (table.rows.size() >= EpanetJsReadLimits::maxRowsPerTable) {
        break;  // the count above already refuses more; a changing file ends here
      }
      EpanetJsRow row;
      for (int field = 0; field < fieldCount; ++field) {
        const QVariant value = query.value(field);
        bytesRead += accountedCellBytes(value);
        row.insert(table.columns.at(field), value);
      }
      if (bytesRead > EpanetJsReadLimits::maxSnapshotBytes) {
        result.errorMessage = snapshotTooLargeMessage(name, bytesRead);
        return false;
      }
      table.rows.append(std::move(row));
    }
    if (query.lastError().isValid()) {
      result.errorMessage = tableReadFailure(name, query.lastError());
      return false;
    }
  }
  result.snapshot.tables.insert(name, std::move(table));
  return true;
}

// The file comes from outside, so no function its schema names may run: with trusted_schema off
// SQLite compiles no schema expression (a CHECK, an index expression or WHERE, a computed column, a
// view, a trigger) that calls a function not marked innocuous. It also refuses to parse such a
// schema, and the application's own declares CHECK (json_array_length(coords) >= 2): the schema is
// parsed once with trust on, which runs nothing, and trust is off before anything is evaluated.
bool parsedUntrustedSchema(QSqlDatabase& database, EpanetJsProjectReadResult& result) {
  QSqlQuery query(database);
  query.setForwardOnly(true);
  const bool trusted = query.exec(QStringLiteral("PRAGMA trusted_schema=ON"));
  const bool parsed =
      trusted && query.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) && query.next();
  const QString parseError = query.lastError().text();
  query.finish();
  const bool untrusted = query.exec(QStringLiteral("PRAGMA trusted_schema=OFF")) &&
                         query.exec(QStringLiteral("PRAGMA trusted_schema")) && query.next() &&
                         query.value(0).toInt() == 0;
  if (!trusted || !untrusted) {
    result.errorMessage =
        QStringLiteral("Could not open SQLite project: its schema could not be kept from running functions.");
    return false;
  }
  if (!parsed) {
    result.errorMessage =
        damagedFileMessage(QStringLiteral("SQLite's integrity check could not run (%1).").arg(parseError));
    return false;
  }
  return true;
}

QString unreadableSchemaMessage(const QSqlError& error) {
  return damagedFileMessage(QStringLiteral("its schema could not be read (%1).").arg(error.text()));
}

struct SchemaObject {
  QString type;
  QString name;
  QString table;
  QString sql;
};

// Whether an index of the schema computes what it holds: a WHERE clause or an expression in place
// of a column.
std::optional<QString> computedIndex(QSqlDatabase& database, const SchemaObject& index, QString& error) {
  QSqlQuery query(database);
  query.setForwardOnly(true);
  query.prepare(
      QStringLiteral("SELECT (SELECT partial FROM pragma_index_list(?) WHERE name = ?), "
                     "(SELECT count(*) FROM pragma_index_xinfo(?) WHERE cid = -2)"));
  query.addBindValue(index.table);
  query.addBindValue(index.name);
  query.addBindValue(index.name);
  if (!query.exec() || !query.next()) {
    error = unreadableSchemaMessage(query.lastError());
    return std::nullopt;
  }
  if (query.value(0).toInt() != 0) {
    return QStringLiteral("index '%1' on table '%2' is partial (it has a WHERE clause).")
        .arg(index.name, index.table);
  }
  if (query.value(1).toInt() != 0) {
    return QStringLiteral("index '%1' on table '%2' indexes an expression, not a column.")
        .arg(index.name, index.table);
  }
  return QString();
}

std::optional<QString> computedColumn(QSqlDatabase& database, const SchemaObject& table, QString& error) {
  QSqlQuery query(database);
  query.setForwardOnly(true);
  query.prepare(QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE hidden <> 0"));
  query.addBindValue(table.name);
  if (!query.exec()) {
    error = unreadableSchemaMessage(query.lastError());
    return std::nullopt;
  }
  if (query.next()) {
    return QStringLiteral("column '%1' of table '%2' is computed, not stored.")
        .arg(query.value(0).toString(), table.name);
  }
  return QString();
}

// Why the schema is refused, empty when it is not. The epanet-js application's projects hold
// tables and SQLite's own indexes alone; anything whose expressions SQLite would evaluate on the
// file's rows (while checking or reading them) is refused before any of them runs, in every table,
// read or not: an index on an expression or with a WHERE clause, a computed column, a trigger, a
// view and a virtual table.
std::optional<QString> refusedSchema(QSqlDatabase& database, QString& error) {
  QList<SchemaObject> objects;
  {
    QSqlQuery list(database);
    list.setForwardOnly(true);
    if (!list.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema"))) {
      error = unreadableSchemaMessage(list.lastError());
      return std::nullopt;
    }
    while (list.next()) {
      objects.append({list.value(0).toString(), list.value(1).toString(), list.value(2).toString(),
                      list.value(3).toString()});
    }
  }
  for (const SchemaObject& object : objects) {
    std::optional<QString> reason = QString();
    if (object.type == QLatin1String("view")) {
      reason = QStringLiteral("'%1' is a view, not a table.").arg(object.name);
    } else if (object.type == QLatin1String("trigger")) {
      reason = QStringLiteral("table '%1' has a trigger, '%2'.").arg(object.table, object.name);
    } else if (object.type == QLatin1String("table") &&
               object.sql.trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
      reason = QStringLiteral("'%1' is a virtual table.").arg(object.name);
    } else if (object.type == QLatin1String("table")) {
      reason = computedColumn(database, object, error);
    } else if (object.type == QLatin1String("index")) {
      reason = computedIndex(database, object, error);
    }
    if (!reason || !reason->isEmpty()) {
      return reason;
    }
  }
  return QString();
}

// CHECK constraints are left out: the conversion validates every value it takes, and the
// application's constraints call functions that an untrusted schema may not run. Everything else
// (pages, records, indexes, NOT NULL) is checked; the schema holds nothing the check evaluates.
bool passesIntegrityCheck(QSqlDatabase& database, EpanetJsProjectReadResult& result) {
  QSqlQuery check(database);
  check.setForwardOnly(true);
  if (!check.exec(QStringLiteral("PRAGMA ignore_check_constraints=ON"))) {
    result.errorMessage = damagedFileMessage(
        QStringLiteral("SQLite's integrity check could not run (%1).").arg(check.lastError().text()));
    return false;
  }
  if (!check.exec(QStringLiteral("PRAGMA integrity_check(1)")) || !check.next()) {
    result.errorMessage = damagedFileMessage(
        QStringLiteral("SQLite's integrity check could not run (%1).").arg(check.lastError().text()));
    return false;
  }
  const QString verdict = check.value(0).toString();
  if (verdict != QLatin1String("ok")) {
    result.errorMessage =
        damagedFileMessage(QStringLiteral("SQLite's integrity check reports \"%1\".").arg(verdict));
    return false;
  }
  return true;
}

// Reads the tables the conversion uses, by name, over an open connection; nothing is written.
// Tables that only count towards recognition are read without their rows; any other table is
// never touched.
void readOpenDatabase(QSqlDatabase& database, EpanetJsProjectReadResult& result) {
  {
    QSqlQuery pragma(database);
    // Every cell size is checked so that a damaged page is refused instead of being read past.
    pragma.exec(QStringLiteral("PRAGMA cell_size_check=ON"));
    pragma.exec(QStringLiteral("PRAGMA query_only=ON"));
  }
  if (!parsedUntrustedSchema(database, result)) {
    return;
  }
  {
    QSqlQuery pragma(database);
    if (pragma.exec(QStringLiteral("PRAGMA user_version")) && pragma.next()) {
      result.snapshot.userVersion = pragma.value(0).toInt();
    }
  }
  QString error;
  const std::optional<QString> refusal = refusedSchema(database, error);
  if (!refusal || !refusal->isEmpty()) {
    result.errorMessage = refusal ? refusedFileMessage(*refusal) : error;
    return;
  }
  if (!passesIntegrityCheck(database, result)) {
    return;
  }
  const std::optional<QStringList> names = knownSchemaTables(database, error);
  if (!names) {
    result.errorMessage = error;
    return;
  }
  qint64 bytesRead = 0;
  for (const QString& name : *names) {
    const bool withRows = name != QLatin1String("scenarios") && name != QLatin1String("selection_sets");
    if (!readKnownTable(database, name, withRows, bytesRead, result)) {
      return;
    }
  }
  if (looksLikeEpanetJs(result.snapshot)) {
    result.ok = true;
  } else {
    result.errorMessage = kNotEpanetJsMessage;
  }
}

QString mebibytes(qint64 bytes) {
  return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

// What bounds one read, fixed when it begins, so that reading the file's bytes counts towards its time.
struct ReadBound {
  std::stop_token stop;
  std::chrono::milliseconds timeLimit;
  std::chrono::steady_clock::time_point end;
  std::function<void()> betweenReads;
  std::function<void()> whileCopied;
};

ReadBound boundOf(const EpanetJsReadControl& control) {
  return {control.stop, control.timeLimit, std::chrono::steady_clock::now() + control.timeLimit,
          control.betweenReads, control.whileCopied};
}

// Why SQLite's work on the file was interrupted, if it was.
enum class ReadInterruption { None, Stopped, TimeLimit, HeapLimit };

// Looks at the read every few SQLite steps (at its jumps), whatever statement runs, so that neither
// the check nor a read goes on looping past its stop or its time.
struct ReadWatch {
  std::stop_token stop;
  std::chrono::milliseconds timeLimit;
  std::chrono::steady_clock::time_point end;
  ReadInterruption interruption = ReadInterruption::None;

  static int check(void* context) {
    auto* watch = static_cast<ReadWatch*>(context);
    if (watch->interruption == ReadInterruption::None) {
      if (watch->stop.stop_requested()) {
        watch->interruption = ReadInterruption::Stopped;
      } else if (std::chrono::steady_clock::now() >= watch->end) {
        watch->interruption = ReadInterruption::TimeLimit;
      }
    }
    return watch->interruption == ReadInterruption::None ? 0 : 1;
  }

  QString message() const {
    switch (interruption) {
      case ReadInterruption::Stopped:
        return epanetJsStoppedMessage();
      case ReadInterruption::TimeLimit:
        return epanetJsTimeLimitMessage(timeLimit);
      case ReadInterruption::HeapLimit:
        return refusedFileMessage(QStringLiteral("reading it takes more memory than the limit of %1.")
                                      .arg(mebibytes(EpanetJsReadLimits::maxSqliteHeapBytes)));
      case ReadInterruption::None:
        break;
    }
    return QString();
  }
};

// A look costs a clock read; any loop of SQLite's reaches one within a few dozen steps.
constexpr int kStepsBetweenChecks = 64;

// SQLite's heap limit is its process's, not a connection's: the application uses SQLite for imports
// alone, and the limit is far above what any of them needs. Past it an allocation fails, whatever
// statement or function asks for it, and SQLite reports it out of memory.
void limitSqliteHeap() {
  sqlite3_hard_heap_limit64(EpanetJsReadLimits::maxSqliteHeapBytes);
}

bool isOutOfMemory(const QString& message) {
  return message.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
}

// The bytes are handed to SQLite as an in-memory database, so no copy is ever written to disk.
void readDeserialized(QSqlDatabase& database, const QByteArray& bytes, const ReadBound& bound,
                      EpanetJsProjectReadResult& result) {
  sqlite3* handle = sqliteHandle(database);
  if (handle == nullptr) {
    result.errorMessage = QStringLiteral("Could not open SQLite project: the driver gives no SQLite handle.");
    return;
  }
  sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, EpanetJsReadLimits::maxCellBytes);
  // A database in write-ahead-log mode is read as a rollback one: its log is not part of the bytes.
  // SQLite never writes a read-only image, so the caller's bytes are used in place.
  QByteArray image = bytes;
  if (image.at(18) == 2 || image.at(19) == 2) {
    image[18] = 1;
    image[19] = 1;
  }
  auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(image.constData()));
  const int code =
      sqlite3_deserialize(handle, "main", data, image.size(), image.size(), SQLITE_DESERIALIZE_READONLY);
  if (code != SQLITE_OK) {
    result.errorMessage =
        QStringLiteral("Could not open SQLite project: %1").arg(QString::fromUtf8(sqlite3_errstr(code)));
    return;
  }
  ReadWatch watch{bound.stop, bound.timeLimit, bound.end};
  sqlite3_progress_handler(handle, kStepsBetweenChecks, &ReadWatch::check, &watch);
  readOpenDatabase(database, result);
  sqlite3_progress_handler(handle, 0, nullptr, nullptr);
  if (watch.interruption == ReadInterruption::None && !result.ok && isOutOfMemory(result.errorMessage)) {
    watch.interruption = ReadInterruption::HeapLimit;
  }
  // Whatever step met the interruption reported it its own way; the reason is the watch's.
  if (watch.interruption != ReadInterruption::None) {
    result = EpanetJsProjectReadResult();
    result.errorMessage = watch.message();
  }
}

EpanetJsProjectReadResult readDatabaseBytes(const QByteArray& bytes, const ReadBound& bound) {
  if (bytes.size() > EpanetJsReadLimits::maxFileBytes) {
    return failedEpanetJsRead(epanetJsFileTooLargeMessage(bytes.size()));
  }
  if (const std::optional<QString> disagreement = headerDisagreement(bytes)) {
    return failedEpanetJsRead(damagedFileMessage(*disagreement));
  }
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    return failedEpanetJsRead(QStringLiteral("Qt SQLite driver QSQLITE is not available."));
  }
  limitSqliteHeap();
  const QString connection =
      QStringLiteral("velto_epanet_js_%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
  EpanetJsProjectReadResult result;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    database.setDatabaseName(QStringLiteral(":memory:"));
    if (!database.open()) {
      result.errorMessage =
          QStringLiteral("Could not open SQLite project: %1").arg(database.lastError().text());
    } else {
      readDeserialized(database, bytes, bound, result);
      database.close();
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return result;
}

struct SqliteCloser {
  void operator()(sqlite3* handle) const { sqlite3_close(handle); }
};

QString recoveryFailure(sqlite3* handle, int code, const ReadWatch& watch) {
  if (watch.interruption != ReadInterruption::None) {
    return watch.message();
  }
  if (code == SQLITE_NOMEM) {
    ReadWatch heap = watch;
    heap.interruption = ReadInterruption::HeapLimit;
    return heap.message();
  }
  return damagedFileMessage(
      QStringLiteral("SQLite cannot read it with the journal or log beside it (%1).")
          .arg(QString::fromUtf8(handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code))));
}

// SQLite takes a database of no pages for an empty one, which it then gives no image of.
QString emptyRecoveryMessage(const EpanetJsCapturedProject& project) {
  if (project.journal) {
    return damagedFileMessage(
        QStringLiteral("its journal '%1' rolls it back to an empty file, as a first save "
                       "that died part-way leaves it; it holds no project to import.")
            .arg(project.journalName));
  }
  return damagedFileMessage(QStringLiteral(
      "with its write-ahead log beside it, it is an empty file; it holds no project to import."));
}

// What SQLite reads of a file with its journal or log beside it: the files are copied into a
// private folder of their own, SQLite opens the copy (rolling back what a save that died part-way
// left in the file, taking the commits of the log) and the database is taken whole from it. The
// user's files are only read; the copy goes with its folder.
std::optional<QByteArray> recoveredImage(const EpanetJsCapturedProject& project, const ReadBound& bound,
                                         QString& error) {
  const velto::simulation::TemporaryFolder temporary = velto::simulation::temporaryFolder();
  if (!temporary.refusal.isEmpty()) {
    error = QStringLiteral(
                "Could not open SQLite project: no private folder for its copy beside its journal "
                "or log could be made: %1.")
                .arg(temporary.refusal);
    return std::nullopt;
  }
  const EpanetJsPrivateFolder folder(temporary.path);
  if (!folder.error().isEmpty()) {
    error = QStringLiteral(
                "Could not open SQLite project: no private folder for its copy beside its journal or log "
                "could be made in the temporary folder '%1' (%2).")
                .arg(temporary.path, folder.error());
    return std::nullopt;
  }
  const QString folderName = QFile::decodeName(folder.path());
  QString written = folder.write("project.ejsdb", project.main);
  if (written.isEmpty() && project.journal) {
    written = folder.write("project.ejsdb-journal", *project.journal);
  }
  if (written.isEmpty() && project.wal) {
    written = folder.write("project.ejsdb-wal", *project.wal);
  }
  if (!written.isEmpty()) {
    error = QStringLiteral(
                "Could not open SQLite project: its copy beside its journal or log could not be "
                "written to '%1' in the temporary folder (%2).")
                .arg(folderName, written);
    return std::nullopt;
  }
  // Whatever the files name, SQLite reaches nothing outside their folder; the connection closes
  // before the file layer goes.
  const SqliteFolderVfs files(folder.descriptor(), folder.path());
  if (!files.isRegistered()) {
    error =
        QStringLiteral("Could not open SQLite project: its copy in '%1' cannot be kept to that folder (%2).")
            .arg(folderName, files.refusal());
    return std::nullopt;
  }
  if (bound.whileCopied) {
    bound.whileCopied();
  }
  limitSqliteHeap();
  ReadWatch watch{bound.stop, bound.timeLimit, bound.end};
  sqlite3* opened = nullptr;
  const int code = sqlite3_open_v2(files.filePath("project.ejsdb").constData(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, files.name());
  const std::unique_ptr<sqlite3, SqliteCloser> handle(opened);
  if (code != SQLITE_OK) {
    error = recoveryFailure(handle.get(), code, watch);
    return std::nullopt;
  }
  // The file layer refuses files without a name.
  sqlite3_exec(handle.get(), "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
  sqlite3_db_config(handle.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Parsing the schema runs nothing of it; nothing here evaluates it (see parsedUntrustedSchema).
  sqlite3_db_config(handle.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1, nullptr);
  sqlite3_limit(handle.get(), SQLITE_LIMIT_LENGTH, EpanetJsReadLimits::maxCellBytes);
  sqlite3_progress_handler(handle.get(), kStepsBetweenChecks, &ReadWatch::check, &watch);
  // The first read takes the journal or the log into account.
  const int read =
      sqlite3_exec(handle.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (read != SQLITE_OK) {
    error = recoveryFailure(handle.get(), read, watch);
    return std::nullopt;
  }
  sqlite3_int64 size = 0;
  unsigned char* image = sqlite3_serialize(handle.get(), "main", &size, 0);
  if (image == nullptr && sqlite3_errcode(handle.get()) == SQLITE_OK) {
    error = emptyRecoveryMessage(project);
    return std::nullopt;
  }
  if (image == nullptr) {
    error = recoveryFailure(handle.get(), sqlite3_errcode(handle.get()), watch);
    return std::nullopt;
  }
  QByteArray bytes;
  if (size <= EpanetJsReadLimits::maxFileBytes) {
    bytes = QByteArray(reinterpret_cast<const char*>(image), qsizetype(size));
  }
  sqlite3_free(image);
  if (size > EpanetJsReadLimits::maxFileBytes) {
    error = epanetJsFileTooLargeMessage(size);
    return std::nullopt;
  }
  return bytes;
}

// The journal of a transaction over several databases ends with the name of its super-journal:
// the name, its length and checksum (4 bytes each, big-endian) and the journal's 8-byte magic. SQLite
// opens that file after rolling the journal back and deletes it unless a journal it lists points
// back. The epanet-js application writes a project alone, never such a journal, so one that ends so
// is refused, even where SQLite would pass the record by.
struct SuperJournalRecord {
  QByteArray name;
  quint32 length = 0;
  // The stated length fits within the journal.
  bool fits = true;
};

std::optional<SuperJournalRecord> superJournalRecord(const QByteArray& journal) {
  static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  constexpr qsizetype trailer_bytes = 16;
  if (journal.size() < trailer_bytes ||
      std::memcmp(journal.constData() + journal.size() - sizeof(kMagic), kMagic, sizeof(kMagic)) != 0) {
    return std::nullopt;
  }
  const qsizetype before = journal.size() - trailer_bytes;
  const quint32 length = bigEndianAt(journal, before, 4);
  if (length == 0) {
    return std::nullopt;
  }
  if (qsizetype(length) > before) {
    return SuperJournalRecord{{}, length, false};
  }
  return SuperJournalRecord{journal.mid(before - length, length), length, true};
}

// SQLite rolls back only a journal whose header it finds: one whose first byte is cleared it leaves
// alone, with whatever file it names.
QString superJournalRefusal(const QString& journalName, const QByteArray& journal,
                            const SuperJournalRecord& record) {
  if (!record.fits) {
    return refusedFileMessage(
        QStringLiteral("its journal '%1' ends as a journal naming another file would, but its name would be "
                       "%2 bytes long, more than the journal holds: the journal is damaged, and the "
                       "epanet-js application never writes one that names another file, so the project is "
                       "not imported.")
            .arg(journalName)
            .arg(record.length));
  }
  if (journal.at(0) == '\0') {
    return refusedFileMessage(
        QStringLiteral("its journal '%1' names another file, '%2', in a record SQLite would not read, since "
                       "the journal's header is cleared; the epanet-js application never writes such a "
                       "journal, so the project is not imported. If no program has the project open, the "
                       "journal can be removed.")
            .arg(journalName, epanetJsShownFileName(record.name)));
  }
  return refusedFileMessage(
      QStringLiteral("its journal '%1' names another file, '%2', that SQLite would open and delete after "
                     "rolling it back; the epanet-js application never writes such a journal, so the "
                     "project is not imported.")
          .arg(journalName, epanetJsShownFileName(record.name)));
}

}  // namespace

bool EpanetJsProjectReader::hasSqliteHeader(const QByteArray& bytes) {
  return bytes.size() >= 16 && bytes.first(16) == sqliteHeaderPattern();
}

EpanetJsProjectReadResult EpanetJsProjectReader::readFile(const QString& path,
                                                          const EpanetJsReadControl& control) {
  const ReadBound bound = boundOf(control);
  const EpanetJsCapturedProject project =
      captureEpanetJsProject(path, {bound.stop, bound.end, bound.timeLimit, bound.betweenReads});
  if (!project.refusal.isEmpty()) {
    return classified(failedEpanetJsRead(project.refusal));
  }
  if (!hasSqliteHeader(project.main)) {
    return classified(failedEpanetJsRead(kNotSqliteMessage));
  }
  if (!project.journal && !project.wal) {
    return classified(readDatabaseBytes(project.main, bound));
  }
  if (project.journal) {
    if (const std::optional<SuperJournalRecord> record = superJournalRecord(*project.journal)) {
      return classified(
          failedEpanetJsRead(superJournalRefusal(project.journalName, *project.journal, *record)));
    }
  }
  QString error;
  const std::optional<QByteArray> image = recoveredImage(project, bound, error);
  if (!image) {
    return classified(failedEpanetJsRead(error));
  }
  return classified(readDatabaseBytes(*image, bound));
}

int EpanetJsProjectReader::removeLeftoverCopies(const QString& temporaryFolder) {
  return removeEpanetJsLeftoverFolders(temporaryFolder);
}

EpanetJsProjectReadResult EpanetJsProjectReader::readBytes(const QByteArray& bytes,
                                                           const EpanetJsReadControl& control) {
  if (!hasSqliteHeader(bytes)) {
    return classified(failedEpanetJsRead(kNotSqliteMessage));
  }
  return classified(readDatabaseBytes(bytes, boundOf(control)));
}

}  // namespace velto::epanet_js
