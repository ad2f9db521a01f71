// Writes the seed corpus of epanet_js_import_fuzzer from the test fixtures (run once; the files
// are committed): epanet_js_fuzz_seed_writer <folder>.

#include "epanet_js_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>

#include <cstdio>

// Builds the seeds in memory first and then writes each to its own file. Returns 2 for a wrong
// argument count, 1 if at least one seed could not be written and 0 otherwise.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: epanet_js_fuzz_seed_writer <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  using velto::test::EpanetJsFixture;
  QList<std::pair<QString, EpanetJsFixture>> seeds;
  seeds.append({"small", velto::test::smallEpanetJsProject()});
  // Cells with unusual storage types: a tank whose id is the REAL 4.0, whose label is NULL, whose
  // coord_x is text and whose min_volume is a blob of one byte.
  EpanetJsFixture cells = velto::test::smallEpanetJsProject();
  cells.table("tanks",
              {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level", "max_level",
               "diameter", "min_volume", "volume_curve_id", "overflow"},
              {{4.0, QVariant(), "10.002", 50.001, 10.0, 2.0, 1.0, 5.0, 10.0, QByteArray("\x01", 1),
                qlonglong(1), qlonglong(1)}});
  cells.table("curves", {"id", "label", "type", "points"},
              {{qlonglong(1), "V", "volume", "[[0, 0], [5, 100]]"}});
  cells.table("patterns", {"id", "label", "multipliers"}, {{qlonglong(1), "P", "[1, 0.5]"}});
  cells.simulationSettings(
      QJsonObject{{"timing", QJsonObject{{"duration", 86400}}}, {"emitterExponent", 0.5}});
  seeds.append({"cells", cells});
  // Only two tables and no project table. The pipe starts and ends at junction 1, named once as an
  // integer and once as text.
  EpanetJsFixture core;
  core.table("junctions", {"id", "label", "coord_x", "coord_y"}, {{qlonglong(1), "J", 1.0, 1.0}})
      .table("pipes", {"id", "label", "start_node_id", "end_node_id"},
             {{qlonglong(2), "P", qlonglong(1), "1"}});
  seeds.append({"core", core});
  seeds.append({"every-kind", velto::test::everyKindEpanetJsProject()});
  seeds.append({"application-schema", velto::test::applicationSchemaEpanetJsProject()});
  // The two kinds of schema object a hostile file adds to a project to make SQLite evaluate an
  // expression on every row: an index on an expression and a computed column.
  const QString slowSearch =
      QStringLiteral("instr(printf('%.*c', 4000000, 'a'), printf('%.*c', 2000000, 'a') || 'b')");
  // The needle ends in a b that the searched text lacks, so the search finds nothing after long
  // repeated comparisons. The index is first created on the plain id, which keeps writing fast.
  EpanetJsFixture expressionIndex = velto::test::applicationSchemaEpanetJsProject();
  expressionIndex.then(
      velto::test::rewrittenSchemaObject({"CREATE INDEX pipes_index ON pipes (id)"}, "pipes_index",
                                         "CREATE INDEX pipes_index ON pipes (" + slowSearch + ")"));
  seeds.append({"expression-index", expressionIndex});
  // The inserted row matters, as a computed column has a value only where there is a row. The
  // INSERT names a alone because SQLite refuses values for generated columns.
  EpanetJsFixture computedColumn = velto::test::applicationSchemaEpanetJsProject();
  computedColumn.then(velto::test::rewrittenSchemaObject(
      {"CREATE TABLE extra (a, g AS (1) NOT NULL)", "INSERT INTO extra (a) VALUES (1)"}, "extra",
      "CREATE TABLE extra (a, g AS (" + slowSearch + ") NOT NULL)"));
  seeds.append({"computed-column", computedColumn});
  int failures = 0;
  for (auto& [name, fixture] : seeds) {
    // The smallest page size SQLite allows keeps the seed files small.
    fixture.pageSize(512);
    QString error;
    // A failed seed is reported and counted, and the loop goes on with the others.
    if (!fixture.write(folder + QLatin1Char('/') + name + QStringLiteral(".ejsdb"), &error)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
