// Hostile epanet-js project files through the import as the window runs it (on a worker thread,
// the GUI thread's event loop turning meanwhile): a computed column of 100 MB texts in a table the
// conversion never reads, an unknown table of 2,000,000 rows, 300,000 junctions, and a known table
// whose cells fill the file. Each run reports the resident memory its import took above the
// program's idle memory (peak_above_idle_MiB: the kernel's peak counter is reset before it), the
// longest the GUI thread's event loop went without turning (gui_max_block_ms), the file size, and
// whether the file was refused.

#include <velto/epanet_js/epanet_js_conversion.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

QCoreApplication& hostileBenchApplication() {
  static int argc = 1;
  static char name[] = "epanet_js_hostile_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  return application;
}

// A small sound project changed by `statements`; the file's bytes.
QByteArray hostileProject(const QStringList& statements) {
  QTemporaryDir directory;
  const QString path = directory.filePath(QStringLiteral("hostile.ejsdb"));
  {
    QSqlDatabase database =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile_bench"));
    database.setDatabaseName(path);
    database.open();
    QSqlQuery query(database);
    const QJsonObject settings{{"name", "Hostile"},
                               {"uniqueId", "5d6b7e0a-3c2f-4a1b-9e8d-0f1e2d3c4b5a"},
                               {"projection", "EPSG:4326"},
                               {"units", QJsonObject{{"flow", "LPS"}}}};
    QStringList all{
        QStringLiteral("CREATE TABLE project (settings, pipe_library)"),
        QStringLiteral("INSERT INTO project VALUES ('%1', NULL)")
            .arg(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))),
        QStringLiteral("CREATE TABLE reservoirs (id, label, coord_x, coord_y, head)"),
        QStringLiteral("INSERT INTO reservoirs VALUES (1, 'R1', 10.0, 50.0, 120.0)"),
        QStringLiteral("CREATE TABLE junctions (id, label, coord_x, coord_y, elevation)"),
        QStringLiteral("INSERT INTO junctions VALUES (2, 'J2', 10.001, 50.0, 50.0)"),
        QStringLiteral(
            "CREATE TABLE pipes (id, label, start_node_id, end_node_id, length, diameter, roughness)"),
        QStringLiteral("INSERT INTO pipes VALUES (10, 'P10', 1, 2, 100.0, 200.0, 120.0)"),
        QStringLiteral("BEGIN")};
    all << statements << QStringLiteral("COMMIT");
    for (const QString& statement : all) {
      if (!query.exec(statement)) {
        qFatal("hostile project: %s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
      }
    }
    query.finish();
    database.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("hostile_bench"));
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

qint64 statusKiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  status.open(QIODevice::ReadOnly);
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) {
      return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
  }
  return 0;
}

void resetPeakResident() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) {
    clear.write("5");
  }
}

void runHostileImport(benchmark::State& state, const QStringList& statements) {
  hostileBenchApplication();
  const QByteArray bytes = hostileProject(statements);
  bool refused = false;
  qint64 worstBlockMs = 0;
  double worstPeakMiB = 0.0;
  for (auto _ : state) {
    const qint64 idleKiB = statusKiB("VmRSS:");
    resetPeakResident();
    QFutureWatcher<velto::epanet_js::EpanetJsProjectImportResult> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qint64 blockMs = 0;
    QTimer turn;
    turn.setInterval(1);
    QObject::connect(&turn, &QTimer::timeout, [&] { blockMs = std::max(blockMs, sinceTurn.restart()); });
    turn.start();
    watcher.setFuture(QtConcurrent::run(
        [&bytes] { return velto::epanet_js::EpanetJsProjectImporter::importBytes(bytes); }));
    loop.exec();
    turn.stop();
    blockMs = std::max(blockMs, sinceTurn.elapsed());
    refused = !watcher.result().ok || !watcher.result().conversion.success;
    worstBlockMs = std::max(worstBlockMs, blockMs);
    worstPeakMiB = std::max(worstPeakMiB, double(statusKiB("VmHWM:") - idleKiB) / 1024.0);
  }
  state.counters["file_MiB"] = double(bytes.size()) / (1024.0 * 1024.0);
  state.counters["peak_above_idle_MiB"] = worstPeakMiB;
  state.counters["gui_max_block_ms"] = double(worstBlockMs);
  state.counters["refused"] = refused ? 1.0 : 0.0;
}

QString rows(int count, const QString& insert) {
  return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) %2")
      .arg(count)
      .arg(insert);
}

void BM_HostileComputedColumnInAnUnreadTable(benchmark::State& state) {
  runHostileImport(state, {QStringLiteral("CREATE TABLE extra (a, b GENERATED ALWAYS AS "
                                          "(printf('%.*c', 100000000, 'x')))"),
                           rows(40, QStringLiteral("INSERT INTO extra (a) SELECT i FROM n"))});
}

void BM_HostileUnknownTableOfTwoMillionRows(benchmark::State& state) {
  runHostileImport(state, {QStringLiteral("CREATE TABLE extra (a)"),
                           rows(2000000, QStringLiteral("INSERT INTO extra SELECT i % 100 FROM n"))});
}

void BM_HostileThreeHundredThousandJunctions(benchmark::State& state) {
  runHostileImport(state,
                   {rows(300000, QStringLiteral("INSERT INTO junctions SELECT 100 + i, 'J' || i, 10.0, "
                                                "50.0, 1.0 FROM n"))});
}

// Cells as small as SQLite stores them, in a known table of many columns: the file stays small
// while the rows would take far more memory than any project.
void BM_HostileManyTinyCellsInAKnownTable(benchmark::State& state) {
  QStringList columns;
  QStringList values;
  for (int column = 0; column < 200; ++column) {
    columns << QStringLiteral("c%1").arg(column);
    values << QStringLiteral("1");
  }
  runHostileImport(
      state, {QStringLiteral("CREATE TABLE curves (id, %1)").arg(columns.join(", ")),
              rows(90000, QStringLiteral("INSERT INTO curves SELECT i, %1 FROM n").arg(values.join(", ")))});
}

}  // namespace

BENCHMARK(BM_HostileComputedColumnInAnUnreadTable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileUnknownTableOfTwoMillionRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileThreeHundredThousandJunctions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileManyTinyCellsInAKnownTable)->Unit(benchmark::kMillisecond)->Iterations(1);
