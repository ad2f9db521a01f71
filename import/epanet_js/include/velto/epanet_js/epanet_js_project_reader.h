#pragma once

// An epanet-js project database (an SQLite file) read into memory: the tables the conversion uses,
// by name, with their stored columns and rows, cells exactly as the SQLite driver gives them. The
// reader knows nothing of what the tables mean; the converters read the snapshot by table and
// column name. The file comes from outside, so it is checked whole before anything is read and
// every read is bounded (EpanetJsReadLimits).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <stop_token>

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

// Far above any real project (the largest hold about 2,000 rows a table and a few megabytes) and
// above the generated 100,000-junction project of the import's benchmark, so that only a damaged
// or hostile file meets them; each refusal names its limit. The memory a project's rows would take
// is asked of SQLite before they are read, so a file refused for it costs no more than its bytes.
namespace EpanetJsReadLimits {
inline constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 maxRowsPerTable = 250000;
// The longest text, blob or row SQLite may produce while reading.
inline constexpr int maxCellBytes = 4 * 1024 * 1024;
// Cells with their in-memory overhead, summed over every table read.
inline constexpr qint64 maxSnapshotBytes = 512LL * 1024 * 1024;
// SQLite's own work on a file, whatever its schema holds: the time a read may take (a real project
// reads in milliseconds, the benchmark's in well under a second) and the heap SQLite may hold (a
// real project needs a few MiB). SQLite's heap limit is the process's, which uses SQLite for imports
// alone; the time is looked at between SQLite's steps, so a schema whose expressions would run on
// the rows is refused before SQLite checks a row.
inline constexpr std::chrono::milliseconds maxReadTime{10000};
inline constexpr qint64 maxSqliteHeapBytes = 256LL * 1024 * 1024;
}  // namespace EpanetJsReadLimits

// What bounds one read besides the limits of its contents: a stop another thread may request (the
// read ends at its next chunk of bytes or SQLite's next steps) and the time it may take, from
// opening the file to the end.
struct EpanetJsReadControl {
  std::stop_token stop;
  std::chrono::milliseconds timeLimit = EpanetJsReadLimits::maxReadTime;
  // Runs after readFile has read the files and before it looks at them again, the moment at which
  // another program's write would go unseen without that look; for tests, which write there.
  std::function<void()> betweenReads = {};
  // Runs while the private copy of a project with its journal or log lies in its folder, before
  // SQLite opens it; for tests, which sweep the temporary folder there.
  std::function<void()> whileCopied = {};
};

// Why a file could not be read, so that the user is told what is wrong with it.
enum class EpanetJsReadFailure {
  None,
  NotSqlite,    // the bytes are no SQLite database at all
  Damaged,      // a SQLite database that cannot be read whole (cut or damaged)
  NotEpanetJs,  // a readable SQLite database without an epanet-js project's tables
  TooLarge,     // a file larger than EpanetJsReadLimits::maxFileBytes, refused unread
  Refused,      // a SQLite database holding what no project does (views, computed columns, past a limit)
  Unavailable,  // the reader could not run (driver, the file could not be opened)
};

struct EpanetJsProjectReadResult {
  bool ok = false;
  QString errorMessage;
  EpanetJsReadFailure failure = EpanetJsReadFailure::None;
  EpanetJsProjectSnapshot snapshot;
};

// Stateless; each read opens its own uniquely named connection, so reads on several threads at
// once do not meet. The database and the files beside it are never written, and nothing is created
// beside them. readFile reads the file with the journal and write-ahead log beside it, as SQLite
// does (beside the file a link chosen resolves to; a journal or log that is a link is refused): a
// file with neither is read in memory; otherwise a private copy of the files in a folder of its own
// under the temporary folder is opened (and removed with its folder), through a file layer that
// reaches no path outside that folder; a journal that names another file is refused. A file that is
// not a regular one is refused unopened, one whose name is not UTF-8 and cannot be kept exactly is
// refused, and one that changes while it is read is read again or refused.
class EpanetJsProjectReader {
public:
  static bool hasSqliteHeader(const QByteArray& bytes);
  static EpanetJsProjectReadResult readFile(const QString& path, const EpanetJsReadControl& control = {});
  static EpanetJsProjectReadResult readBytes(const QByteArray& bytes,
                                             const EpanetJsReadControl& control = {});
  // Removes the private folders that reads of processes no longer running (killed or crashed)
  // left under `temporaryFolder`, and returns how many; for the program's start. A folder a read
  // holds is left alone, whatever pid namespace the read runs in.
  static int removeLeftoverCopies(const QString& temporaryFolder);
};

namespace EpanetJsSchema {
const EpanetJsTableSnapshot* tableByName(const EpanetJsProjectSnapshot& snapshot, const QString& name);
bool tableHasColumn(const EpanetJsTableSnapshot* table, const QString& column);
}  // namespace EpanetJsSchema

}  // namespace velto::epanet_js
