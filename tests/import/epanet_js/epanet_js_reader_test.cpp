// The project reader: recognition, every failure message, the snapshot's shape, damaged and
// hostile files, and that reading leaves nothing behind (no copy, no SQL connection, no files
// beside the database).

#include "epanet_js_fixture.h"
#include "scoped_env.h"
#include "small_disk.h"
#include "test_paths.h"

#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/epanet_js/epanet_js_project_reader.h>

#include "epanet_js_private_folder.h"
#include "sqlite_folder_vfs.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>

#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velto::epanet_js;
using velto::test::EpanetJsFixture;

namespace {

const QString kNotSqlite = QStringLiteral("The selected file is not a SQLite database.");
const QString kDamaged = QStringLiteral("The project file is damaged or incomplete: ");
const QString kNotRecognised =
    QStringLiteral("The SQLite database does not contain a recognizable epanet-js project schema.");

// The private folders (and anything else) that reads of this process left in the temporary folder.
QStringList readerTempFiles() {
  return QDir(QDir::tempPath())
      .entryList({QStringLiteral("velto-epanet-js-%1-*").arg(::getpid())},
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QStringList readerConnections() {
  QStringList found;
  for (const QString& name : QSqlDatabase::connectionNames()) {
    if (name.startsWith(QLatin1String("velto_epanet_js_"))) {
      found << name;
    }
  }
  return found;
}

EpanetJsFixture fixtureWithTables(const QStringList& names) {
  EpanetJsFixture fixture;
  for (const QString& name : names) {
    fixture.table(name, {"id", "label"});
  }
  return fixture;
}

// The fixture's database changed by SQL the fixture writer cannot express.
QByteArray withStatements(EpanetJsFixture fixture, const QStringList& statements) {
  QTemporaryDir directory;
  const QString path = directory.filePath("hostile.ejsdb");
  QString error;
  if (!fixture.then(statements).write(path, &error)) {
    ADD_FAILURE() << error.toStdString();
    return {};
  }
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The temporary folder of each test is its own, so that the copies of reads running in other
// test processes at the same time are not counted.
class EpanetJsReaderTest : public ::testing::Test {
protected:
  QTemporaryDir scratch;
  velto::test::ScopedEnv temporaryFolder{"TMPDIR", scratch.path().toStdString()};
};

TEST_F(EpanetJsReaderTest, HeaderIsTheSixteenBytesOfTheFormat) {
  QByteArray header("SQLite format 3\0", 16);
  EXPECT_TRUE(EpanetJsProjectReader::hasSqliteHeader(header));
  EXPECT_TRUE(EpanetJsProjectReader::hasSqliteHeader(header + "more"));
  EXPECT_FALSE(EpanetJsProjectReader::hasSqliteHeader(header.first(15)));
  for (int position = 0; position < 16; ++position) {
    QByteArray changed = header;
    changed[position] = static_cast<char>(changed[position] ^ 0x20);
    EXPECT_FALSE(EpanetJsProjectReader::hasSqliteHeader(changed)) << position;
  }
}

TEST_F(EpanetJsReaderTest, RecognitionAndFailureMessages) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool ok;
    QString message;  // exact, or the start of it when it ends with a colon
  };
  EpanetJsFixture projectOnly;
  projectOnly.table("project", {"settings"});
  EpanetJsFixture coreRule;
  coreRule.table("junctions", {"id", "label", "coord_x", "coord_y"})
      .table("pipes", {"id", "label", "start_node_id", "end_node_id"});
  EpanetJsFixture coreLacksEnd;
  coreLacksEnd.table("junctions", {"id", "label", "coord_x", "coord_y"})
      .table("pipes", {"id", "label", "start_node_id"});
  EpanetJsFixture coreLacksEndKnown = coreLacksEnd;
  coreLacksEndKnown.table("curves", {"id"}).table("patterns", {"id"});
  const QList<Case> cases{
      {"empty bytes", QByteArray(), false, kNotSqlite},
      {"INP text", QByteArray("[JUNCTIONS]\n J1 10\n"), false, kNotSqlite},
      {"header with a wrong last byte", QByteArray("SQLite format 3X0000000000"), false, kNotSqlite},
      {"no user tables", EpanetJsFixture().bytes(), false, kNotRecognised},
      {"unrelated tables", fixtureWithTables({"orders", "customers"}).bytes(), false, kNotRecognised},
      {"project with settings alone", projectOnly.bytes(), true, QString()},
      {"core rule", coreRule.bytes(), true, QString()},
      {"core rule without end_node_id", coreLacksEnd.bytes(), false, kNotRecognised},
      {"four known tables with pipes", coreLacksEndKnown.bytes(), true, QString()},
      {"four known tables without elements",
       fixtureWithTables({"curves", "patterns", "scenarios", "zones"}).bytes(), false, kNotRecognised},
      {"known names in another case", fixtureWithTables({"Curves", "Patterns", "Zones", "Junctions"}).bytes(),
       false, kNotRecognised},
  };
  for (const Case& c : cases) {
    const EpanetJsProjectReadResult result = EpanetJsProjectReader::readBytes(c.bytes);
    EXPECT_EQ(result.ok, c.ok) << c.name << ": " << result.errorMessage.toStdString();
    EXPECT_EQ(result.errorMessage, c.message) << c.name;
    // What is wrong, for the user's headline: no database at all, or one of another program.
    const EpanetJsReadFailure expected = c.ok                      ? EpanetJsReadFailure::None
                                         : c.message == kNotSqlite ? EpanetJsReadFailure::NotSqlite
                                                                   : EpanetJsReadFailure::NotEpanetJs;
    EXPECT_EQ(result.failure, expected) << c.name;
  }
  EXPECT_TRUE(readerTempFiles().isEmpty()) << readerTempFiles().join(QStringLiteral(",")).toStdString();
  EXPECT_TRUE(readerConnections().isEmpty());
}

TEST_F(EpanetJsReaderTest, ReadFileRefusesWhatItCannotOpenOrIsNoDatabase) {
  QTemporaryDir directory;
  const QString missing = directory.filePath("missing.ejsdb");
  EXPECT_EQ(EpanetJsProjectReader::readFile(missing).errorMessage,
            QStringLiteral("Could not open project file '%1'.").arg(missing));
  const QString text = directory.filePath("net.EJSDB");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[TITLE]\n");
  file.close();
  EXPECT_EQ(EpanetJsProjectReader::readFile(text).errorMessage, kNotSqlite);
}

TEST_F(EpanetJsReaderTest, SnapshotKeepsCellsTablesAndOrderAsStored) {
  EpanetJsFixture fixture;
  fixture.userVersion(7);
  fixture.table("junctions", {"id", "label", "coord_x", "coord_y", "blob"},
                {{2.0, "J \"two\"", "10.5", QVariant(), QByteArray("\x01\x02", 2)},
                 {qlonglong(1), QVariant(), 3.25, qlonglong(-4), QVariant()}});
  fixture.table("Pipes", {"id", "label", "start_node_id", "end_node_id"});
  fixture.table("project", {"settings"});
  fixture.table("odd \"name\"", {"a"}, {{qlonglong(1)}});
  fixture.table("sqliteXhidden", {"a"}, {{qlonglong(1)}});
  fixture.table("SQLITEYhidden", {"a"});
  const EpanetJsProjectReadResult result = EpanetJsProjectReader::readBytes(fixture.bytes());
  ASSERT_TRUE(result.ok) << result.errorMessage.toStdString();
  EXPECT_EQ(result.snapshot.userVersion, 7);
  // Only the tables the conversion knows are read, by their exact names.
  EXPECT_EQ(result.snapshot.tables.keys(), (QStringList{"junctions", "project"}));
  EXPECT_EQ(result.snapshot.totalRowCount(), 2);
  const EpanetJsTableSnapshot* junctions = EpanetJsSchema::tableByName(result.snapshot, "junctions");
  ASSERT_NE(junctions, nullptr);
  EXPECT_EQ(junctions->columns, (QStringList{"id", "label", "coord_x", "coord_y", "blob"}));
  ASSERT_EQ(junctions->rows.size(), 2);
  const EpanetJsRow& first = junctions->rows.at(0);
  EXPECT_EQ(first.size(), 5);
  EXPECT_EQ(first.value("id").typeId(), QMetaType::Double);
  EXPECT_EQ(first.value("label").toString(), QStringLiteral("J \"two\""));
  EXPECT_EQ(first.value("coord_x").typeId(), QMetaType::QString);
  EXPECT_TRUE(first.contains("coord_y"));
  EXPECT_TRUE(first.value("coord_y").isNull());
  EXPECT_EQ(first.value("blob").toByteArray(), QByteArray("\x01\x02", 2));
  const EpanetJsRow& second = junctions->rows.at(1);
  EXPECT_EQ(second.value("id").typeId(), QMetaType::LongLong);
  EXPECT_TRUE(second.value("label").isNull());
  EXPECT_TRUE(EpanetJsSchema::tableHasColumn(junctions, "coord_x"));
  EXPECT_FALSE(EpanetJsSchema::tableHasColumn(junctions, "Coord_x"));
  EXPECT_FALSE(EpanetJsSchema::tableHasColumn(nullptr, "id"));
  // Table names are compared case-sensitively: "Pipes" is not read as pipes, though SQLite itself
  // would resolve the one for the other.
  EXPECT_EQ(result.snapshot.table("pipes"), nullptr);
  EXPECT_EQ(result.snapshot.table("Pipes"), nullptr);
}

TEST_F(EpanetJsReaderTest, CorruptDatabasesAreRefusedWithTheirMessage) {
  QTemporaryDir directory;
  const QString path = directory.filePath("good.ejsdb");
  EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
  QList<QVariantList> many;
  for (int i = 0; i < 400; ++i) {
    many.append({qlonglong(100 + i), QStringLiteral("J%1 with a longer label to fill pages").arg(i), 10.0,
                 50.0, 1.0, QVariant()});
  }
  fixture.tables[2].rows.append(many);
  ASSERT_TRUE(fixture.write(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  file.close();
  ASSERT_GT(good.size(), 4096 * 4);

  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList prefixes;  // any of them
  };
  QByteArray badPageSize = good;
  badPageSize[16] = 0x03;  // 0x0300 is no power of two
  badPageSize[17] = 0x00;
  QByteArray damagedTable = good;
  for (qsizetype offset = 4096; offset < good.size(); offset += 4096) {
    // Every page after the schema: b-tree headers and cell pointers become garbage.
    for (int i = 0; i < 64; ++i) {
      damagedTable[offset + i] = static_cast<char>(0xA5 ^ i);
    }
  }
  QByteArray lyingCount = good;
  lyingCount[28] = 0x00;  // the page count claims far more pages than the file holds
  lyingCount[29] = 0x7F;
  lyingCount[30] = 0xFF;
  lyingCount[31] = 0xFF;
  // The header states the page count of the cut file, so only SQLite's integrity check can see
  // the pages the tables still point to.
  const qsizetype pageCount = good.size() / 4096;
  QByteArray consistentCut = good.first((pageCount - 1) * 4096);
  consistentCut[28] = char((pageCount - 1) >> 24);
  consistentCut[29] = char((pageCount - 1) >> 16);
  consistentCut[30] = char((pageCount - 1) >> 8);
  consistentCut[31] = char(pageCount - 1);
  const QList<Case> cases{
      {"truncated", good.first(4096 + 100), {kDamaged}},
      {"bad page size", badPageSize, {kDamaged}},
      {"damaged table pages", damagedTable, {kDamaged + "SQLite's integrity check reports "}},
      {"page count beyond the file", lyingCount, {kDamaged + "it holds "}},
      {"cut at a page with its count", consistentCut, {kDamaged + "SQLite's integrity check "}},
  };
  for (const Case& c : cases) {
    const EpanetJsProjectReadResult result = EpanetJsProjectReader::readBytes(c.bytes);
    EXPECT_FALSE(result.ok) << c.name;
    bool matched = false;
    for (const QString& prefix : c.prefixes) {
      matched = matched || result.errorMessage.startsWith(prefix);
    }
    EXPECT_TRUE(matched) << c.name << ": " << result.errorMessage.toStdString();
    EXPECT_EQ(result.failure, velto::epanet_js::EpanetJsReadFailure::Damaged) << c.name;
  }
  EXPECT_TRUE(readerTempFiles().isEmpty()) << readerTempFiles().join(QStringLiteral(",")).toStdString();
  EXPECT_TRUE(readerConnections().isEmpty());
}

// Every cut inside the last page, and every 7th one before it, is refused as damaged: SQLite reads
// the missing bytes as zeros and would otherwise hand back a table cut short, or none. The same
// holds for tables declared as the application declares them.
TEST_F(EpanetJsReaderTest, EveryCutOfAFileIsRefusedAsDamaged) {
  for (EpanetJsFixture fixture :
       {velto::test::everyKindEpanetJsProject(), velto::test::applicationSchemaEpanetJsProject()}) {
    fixture.pageSize(512);
    const QByteArray good = fixture.bytes();
    ASSERT_EQ(good.size() % 512, 0);
    ASSERT_GT(good.size(), 8 * 512);
    const EpanetJsProjectReadResult intact = EpanetJsProjectReader::readBytes(good);
    ASSERT_TRUE(intact.ok) << intact.errorMessage.toStdString();
    ASSERT_NE(intact.snapshot.table("simulation_settings"), nullptr);

    QList<qsizetype> cuts;
    for (qsizetype length = 16; length < good.size() - 512; length += 7) {
      cuts << length;
    }
    for (qsizetype length = good.size() - 511; length < good.size(); ++length) {
      cuts << length;
    }
    int refused = 0;
    for (const qsizetype length : cuts) {
      const EpanetJsProjectReadResult cut = EpanetJsProjectReader::readBytes(good.first(length));
      const bool damaged = !cut.ok && cut.errorMessage.startsWith(kDamaged);
      EXPECT_TRUE(damaged) << length << " of " << good.size() << ": " << cut.errorMessage.toStdString();
      refused += damaged ? 1 : 0;
    }
    EXPECT_EQ(refused, cuts.size());
  }
}

// A file made to exhaust the program: what the conversion never reads is never touched, and
// whatever it would read that is computed, unbounded or not a stored table is refused, naming why.
TEST_F(EpanetJsReaderTest, HostileFilesAreReadWithinTheirLimitsOrRefused) {
  const QString hundredMegabytes = QStringLiteral("printf('%.*c', 100000000, 'x')");
  struct Case {
    const char* name;
    QStringList statements;
    QString message;  // empty: read; else the start of the refusal
  };
  const QString refused = QStringLiteral("The project file is refused: ");
  QStringList columns;
  QStringList ones;
  for (int column = 0; column < 299; ++column) {
    columns << QStringLiteral("c%1").arg(column);
    ones << QStringLiteral("1");
  }
  const QString manyColumns = columns.join(", ");
  const QString manyOnes = ones.join(", ");
  const QList<Case> cases{
      {"computed column in a table never read",
       {"CREATE TABLE extra (a, b GENERATED ALWAYS AS (" + hundredMegabytes + "))",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
        "INSERT INTO extra (a) SELECT i FROM n"},
       refused + "column 'b' of table 'extra' is computed, not stored."},
      {"unknown table of 2,000,000 rows",
       {"CREATE TABLE extra (a)",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) "
        "INSERT INTO extra SELECT i % 100 FROM n"},
       QString()},
      {"computed column in junctions",
       {"ALTER TABLE junctions ADD COLUMN big GENERATED ALWAYS AS (" + hundredMegabytes + ") VIRTUAL"},
       refused + "column 'big' of table 'junctions' is computed, not stored."},
      {"stored computed column in pipes",
       {"ALTER TABLE pipes RENAME TO old_pipes",
        "CREATE TABLE pipes (id, label, start_node_id, end_node_id, length, diameter, roughness, "
        "doubled GENERATED ALWAYS AS (length * 2) STORED)",
        "INSERT INTO pipes (id, label, start_node_id, end_node_id) SELECT id, label, start_node_id, "
        "end_node_id FROM old_pipes",
        "DROP TABLE old_pipes"},
       refused + "column 'doubled' of table 'pipes' is computed, not stored."},
      {"index on a function that may not run from a schema",
       {"CREATE INDEX pipe_points ON pipes (json_array_length(coords))"},
       refused + "index 'pipe_points' on table 'pipes' indexes an expression, not a column."},
      {"view in place of patterns",
       {"DROP TABLE IF EXISTS patterns", "CREATE VIEW patterns AS SELECT " + hundredMegabytes + " AS id"},
       refused + "'patterns' is a view, not a table."},
      {"virtual table in place of curves",
       {"DROP TABLE IF EXISTS curves", "CREATE VIRTUAL TABLE curves USING fts5(id, label)"},
       refused + "'curves' is a virtual table."},
      {"300,000 junctions",
       {"WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 300099) "
        "INSERT INTO junctions (id, label, coord_x, coord_y, elevation) SELECT i, 'J' || i, 10.0, 50.0, 1.0 "
        "FROM n"},
       refused + "table 'junctions' holds 300002 rows, more than the limit of 250000 rows a table."},
      // controls is the first table read, so that the bytes are its own whatever the project.
      {"tiny cells in many columns of controls",
       {"DROP TABLE IF EXISTS controls", "CREATE TABLE controls (id, " + manyColumns + ")",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO controls SELECT i, " +
            manyOnes + " FROM n"},
       refused +
           "with table 'controls' the project would take 576000000 bytes in memory, more than the limit of "
           "536870912 bytes."},
      {"cell beyond the cell limit",
       {"UPDATE junctions SET label = zeroblob(5 * 1024 * 1024) WHERE id = 2"},
       refused + "a row of table 'junctions' holds more than the limit of 4194304 bytes."},
  };
  // On a small project and on one whose tables are declared as the application declares them.
  for (const EpanetJsFixture& base :
       {velto::test::smallEpanetJsProject(), velto::test::applicationSchemaEpanetJsProject()}) {
    QStringList baseTables;
    for (const EpanetJsFixture::Table& table : base.tables) {
      baseTables << table.name;
    }
    baseTables.sort();
    for (const Case& c : cases) {
      const QByteArray bytes = withStatements(base, c.statements);
      ASSERT_FALSE(bytes.isEmpty()) << c.name;
      const EpanetJsProjectReadResult result = EpanetJsProjectReader::readBytes(bytes);
      if (c.message.isEmpty()) {
        EXPECT_TRUE(result.ok) << c.name << ": " << result.errorMessage.toStdString();
        EXPECT_EQ(result.snapshot.tables.keys(), baseTables) << c.name;
      } else {
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.errorMessage, c.message) << c.name;
      }
    }
  }
}

// Schema objects that would make SQLite evaluate an expression on every row it checks, each of
// them holding the check for minutes or taking gigabytes when it is evaluated: each is refused,
// naming it, before any of it runs, so that the read takes neither time nor SQLite's memory. The
// expensive text is written into the schema through writable_schema, so that writing the file
// evaluates nothing either. SQLite's own indexes and indexes on columns are read.
TEST_F(EpanetJsReaderTest, SchemaObjectsThatEvaluateOnTheRowsAreRefusedBeforeAnyCheck) {
  const QString slowSearch =
      QStringLiteral("instr(printf('%.*c', 4000000, 'a'), printf('%.*c', 2000000, 'a') || 'b')");
  const QString hex = QStringLiteral("hex(zeroblob(2000000))");
  QStringList hexes;
  for (int term = 0; term < 127; ++term) {
    hexes << hex;
  }
  const QString wideMax = QStringLiteral("max(%1)").arg(hexes.join(", "));
  QString deepMax = wideMax;
  hexes.removeLast();
  for (int depth = 1; depth < 16; ++depth) {
    deepMax = QStringLiteral("max(%1, %2)").arg(hexes.join(", "), deepMax);
  }
  const QString refused = QStringLiteral("The project file is refused: ");
  const QStringList extraTable{"CREATE TABLE extra (a)", "INSERT INTO extra VALUES (1)",
                               "CREATE INDEX extra_index ON extra (a)"};
  const QStringList pipesIndex{"CREATE INDEX pipes_index ON pipes (id)"};
  auto extraIndexOn = [&](const QString& expression) {
    return velto::test::rewrittenSchemaObject(extraTable, "extra_index",
                                              "CREATE INDEX extra_index ON extra (" + expression + ")");
  };
  const QString extraIndexed =
      refused + "index 'extra_index' on table 'extra' indexes an expression, not a column.";
  struct Case {
    const char* name;
    QStringList statements;
    QString message;  // empty: read
  };
  const QList<Case> cases{
      {"an expression index on an unknown table", extraIndexOn(slowSearch), extraIndexed},
      {"an expression index on pipes",
       velto::test::rewrittenSchemaObject(pipesIndex, "pipes_index",
                                          "CREATE INDEX pipes_index ON pipes (" + slowSearch + ")"),
       refused + "index 'pipes_index' on table 'pipes' indexes an expression, not a column."},
      {"a partial index",
       velto::test::rewrittenSchemaObject(
           pipesIndex, "pipes_index", "CREATE INDEX pipes_index ON pipes (id) WHERE " + slowSearch + " > 0"),
       refused + "index 'pipes_index' on table 'pipes' is partial (it has a WHERE clause)."},
      {"a virtual generated column that may not be null",
       velto::test::rewrittenSchemaObject(
           {"CREATE TABLE extra (a, g AS (1) NOT NULL)", "INSERT INTO extra (a) VALUES (1)"}, "extra",
           "CREATE TABLE extra (a, g AS (" + slowSearch + ") NOT NULL)"),
       refused + "column 'g' of table 'extra' is computed, not stored."},
      {"an index on a generated column",
       velto::test::rewrittenSchemaObject(
           {"CREATE TABLE extra (a, g AS (1))", "INSERT INTO extra (a) VALUES (1)",
            "CREATE INDEX extra_g ON extra (g)"},
           "extra", "CREATE TABLE extra (a, g AS (" + slowSearch + "))"),
       refused + "column 'g' of table 'extra' is computed, not stored."},
      {"an index over the largest of 127 long texts", extraIndexOn(wideMax), extraIndexed},
      {"the same nested 16 deep", extraIndexOn(deepMax), extraIndexed},
      {"an index on a text of 1e9 characters", extraIndexOn("length(printf('%.*c', 1000000000, 'x'))"),
       extraIndexed},
      {"a trigger on a table never read",
       {"CREATE TABLE extra (a)",
        "CREATE TRIGGER extra_copy AFTER INSERT ON extra BEGIN "
        "INSERT INTO extra VALUES (new.a + 1); END"},
       refused + "table 'extra' has a trigger, 'extra_copy'."},
      {"a view on a table never read",
       {"CREATE VIEW other AS SELECT 1"},
       refused + "'other' is a view, not a table."},
      {"SQLite's own indexes and an index on columns",
       {"CREATE TABLE extra (a TEXT PRIMARY KEY, b UNIQUE)", "INSERT INTO extra VALUES ('x', 1)",
        "CREATE INDEX junction_places ON junctions (coord_x, coord_y)"},
       QString()},
  };
  for (const EpanetJsFixture& base :
       {velto::test::smallEpanetJsProject(), velto::test::applicationSchemaEpanetJsProject()}) {
    for (const Case& c : cases) {
      const QByteArray bytes = withStatements(base, c.statements);
      ASSERT_FALSE(bytes.isEmpty()) << c.name;
      sqlite3_int64 ignored = sqlite3_memory_highwater(1);
      static_cast<void>(ignored);
      const EpanetJsProjectReadResult result = EpanetJsProjectReader::readBytes(bytes);
      // Far below what one of these expressions takes once evaluated (hundreds of MiB and more).
      EXPECT_LT(sqlite3_memory_highwater(0), 16 * 1024 * 1024) << c.name;
      EXPECT_EQ(result.ok, c.message.isEmpty()) << c.name;
      EXPECT_EQ(result.errorMessage, c.message) << c.name;
      EXPECT_EQ(result.failure,
                c.message.isEmpty() ? EpanetJsReadFailure::None : EpanetJsReadFailure::Refused)
          << c.name;
    }
  }
}

// Whatever a file holds, SQLite's work on it ends: a read past its time is refused naming the
// limit, and a read whose stop is requested ends without a result.
TEST_F(EpanetJsReaderTest, AReadEndsAtItsTimeLimitOrWhenItIsStopped) {
  const QByteArray bytes = velto::test::applicationSchemaEpanetJsProject().bytes();
  ASSERT_TRUE(EpanetJsProjectReader::readBytes(bytes).ok);
  const EpanetJsProjectReadResult late =
      EpanetJsProjectReader::readBytes(bytes, {{}, std::chrono::milliseconds(0)});
  EXPECT_FALSE(late.ok);
  EXPECT_EQ(late.errorMessage,
            QStringLiteral("The project file is refused: reading it takes longer than the limit of 0 s."));
  EXPECT_EQ(late.failure, EpanetJsReadFailure::Refused);
  EXPECT_TRUE(late.snapshot.tables.isEmpty());
  std::stop_source stop;
  stop.request_stop();
  const EpanetJsProjectReadResult stopped = EpanetJsProjectReader::readBytes(bytes, {stop.get_token()});
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.errorMessage, QStringLiteral("Could not open SQLite project: the read was stopped."));
  EXPECT_EQ(stopped.failure, EpanetJsReadFailure::Unavailable);
  EXPECT_TRUE(readerConnections().isEmpty());
}

TEST_F(EpanetJsReaderTest, TwoThreadsReadAtOnceWithTheirOwnConnections) {
  const QByteArray bytes = velto::test::smallEpanetJsProject().bytes();
  auto read = [&bytes] {
    int rows = 0;
    for (int i = 0; i < 20; ++i) {
      const EpanetJsProjectReadResult result = EpanetJsProjectReader::readBytes(bytes);
      rows += result.ok ? static_cast<int>(result.snapshot.totalRowCount()) : -1000;
    }
    return rows;
  };
  auto first = std::async(std::launch::async, read);
  auto second = std::async(std::launch::async, read);
  EXPECT_EQ(first.get(), 20 * 7);
  EXPECT_EQ(second.get(), 20 * 7);
  EXPECT_TRUE(readerTempFiles().isEmpty()) << readerTempFiles().join(QStringLiteral(",")).toStdString();
  EXPECT_TRUE(readerConnections().isEmpty());
}

TEST_F(EpanetJsReaderTest, ReadingAWalFileInPlaceWritesNothingBesideIt) {
  QTemporaryDir directory;
  const QString folder = directory.filePath("readonly");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + "/project with spaces #1?.ejsdb";
  ASSERT_TRUE(velto::test::smallEpanetJsProject().walMode(true).write(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  ASSERT_EQ(before.at(18), 2) << "the fixture is in WAL mode";
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
  const QStringList listing = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

  const EpanetJsProjectReadResult result = EpanetJsProjectReader::readFile(path);
  EXPECT_TRUE(result.ok) << result.errorMessage.toStdString();
  EXPECT_EQ(result.snapshot.table("junctions")->rows.size(), 2);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), listing);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256),
            QCryptographicHash::hash(before, QCryptographicHash::Sha256));
  file.close();
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(readerConnections().isEmpty());
}

namespace {

// The sha-256 of every regular file in the folder by name, and an empty hash for anything else.
QMap<QString, QByteArray> folderHashes(const QString& folder) {
  QMap<QString, QByteArray> hashes;
  for (const QString& name :
       QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const QString path = folder + QLatin1Char('/') + name;
    struct stat status {};
    QByteArray hash;
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)) {
      QFile file(path);
      hash = file.open(QIODevice::ReadOnly)
                 ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                 : QByteArray("unreadable");
    }
    hashes.insert(name, hash);
  }
  return hashes;
}

bool runSql(sqlite3* handle, const char* sql) {
  char* message = nullptr;
  const bool ran = sqlite3_exec(handle, sql, nullptr, nullptr, &message) == SQLITE_OK;
  if (!ran) {
    ADD_FAILURE() << sql << ": " << message;
  }
  sqlite3_free(message);
  return ran;
}

constexpr int kExtraJunctions = 3000;
// The small project's two junctions (50 m and 45 m) and enough more at 10 m that a save of every
// elevation spills pages into the file before it commits.
constexpr double kElevations = 95.0 + kExtraJunctions * 10.0;
constexpr double kRaisedElevations = kElevations + (kExtraJunctions + 2) * 1000.0;

EpanetJsFixture largerProject() {
  EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
  for (int i = 0; i < kExtraJunctions; ++i) {
    fixture.row("junctions",
                {qlonglong(100 + i), QStringLiteral("X%1").arg(i), 10.0, 50.0, 10.0, QVariant()});
  }
  return fixture;
}

bool writeProject(const QString& path, bool wal = false) {
  QString error;
  const bool written = largerProject().walMode(wal).write(path, &error);
  EXPECT_TRUE(written) << error.toStdString();
  return written;
}

// Every elevation raised by 1000 m and saved.
void raiseElevations(const QString& path, bool keepLog) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  if (keepLog) {
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    runSql(handle, "PRAGMA wal_autocheckpoint=0");
  }
  runSql(handle, "UPDATE junctions SET elevation = elevation + 1000");
  sqlite3_close(handle);
}

// A save that died part-way: every elevation raised, the pages already written over the file, the
// journal holding what they were, and no commit. The copy is taken while the save is open.
void crashedSave(const QString& path) {
  QTemporaryDir work;
  const QString source = work.filePath("source.ejsdb");
  ASSERT_TRUE(writeProject(source));
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(source).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  runSql(handle, "PRAGMA cache_size=2");
  runSql(handle, "BEGIN");
  runSql(handle, "UPDATE junctions SET elevation = elevation + 1000");
  EXPECT_TRUE(QFile::copy(source, path));
  EXPECT_TRUE(QFile::copy(source + "-journal", path + "-journal")) << "the save has its journal";
  runSql(handle, "ROLLBACK");
  sqlite3_close(handle);
  QFile before(source);
  QFile after(path);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
  ASSERT_NE(before.readAll(), after.readAll()) << "the save wrote into the file before it died";
}

void makeFifo(const QString& path) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void makeSocket(const QString& path) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(path);
  ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
  std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
  EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ::close(socket);
}

double elevationSum(const EpanetJsProjectReadResult& result) {
  double sum = 0.0;
  if (const EpanetJsTableSnapshot* junctions = result.snapshot.table("junctions")) {
    for (const EpanetJsRow& row : junctions->rows) {
      sum += row.value("elevation").toDouble();
    }
  }
  return sum;
}

}  // namespace

// What SQLite reads is what is imported: the journal of a save that died part-way rolls it back,
// the commits of a write-ahead log count, anything that is not a regular file (the chosen one or
// beside it) is refused unread, and a file that another program writes while it is read is read
// again or refused. Nothing of the user's folder changes.
TEST_F(EpanetJsReaderTest, AProjectIsReadAsSqliteReadsItWithWhatIsBesideIt) {
  const auto refused = [](const QString& reason) {
    return QStringLiteral("The project file is refused: ") + reason;
  };
  struct Case {
    const char* name;
    std::function<void(const QString& path)> make;
    // Runs between the read and its second look, with how often it ran before.
    std::function<void(const QString& path, int calls)> meanwhile;
    // Empty when the project is read; %1 is the path.
    QString message;
    double elevations = 0.0;
    // The read's time, which counts from the opening of the file, and whether it is stopped.
    std::chrono::milliseconds limit = EpanetJsReadLimits::maxReadTime;
    bool stopped = false;
    QString fileName = QStringLiteral("project.ejsdb");
    // A temporary folder whose path is longer than SQLite opens, for the private copy.
    bool longTemporaryFolder = false;
  };
  const auto rewrite = [](const QString& path, bool raised) {
    QTemporaryDir work;
    const QString other = work.filePath("other.ejsdb");
    ASSERT_TRUE(writeProject(other));
    if (raised) {
      raiseElevations(other, false);
    }
    QFile from(other);
    QFile into(path);
    ASSERT_TRUE(from.open(QIODevice::ReadOnly) && into.open(QIODevice::ReadWrite));
    ASSERT_EQ(into.write(from.readAll()), from.size());
  };
  const QList<Case> cases{
      {"a plain project", [](const QString& path) { writeProject(path); }, {}, {}, kElevations},
      {"a save that died part-way, its journal beside it", crashedSave, {}, {}, kElevations},
      {"a last save committed in the write-ahead log",
       [](const QString& path) {
         ASSERT_TRUE(writeProject(path, true));
         raiseElevations(path, true);
         ASSERT_TRUE(QFile::exists(path + "-wal"));
       },
       {},
       {},
       kRaisedElevations},
      {"a FIFO", makeFifo, {}, refused("'%1' is a FIFO, not a plain file."), 0.0},
      {"a folder",
       [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
       {},
       refused("'%1' is a folder, not a plain file."),
       0.0},
      {"a device",
       [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/null", path)); },
       {},
       refused("'%1' is a character device, not a plain file."),
       0.0},
      {"a socket", makeSocket, {}, refused("'%1' is a socket, not a plain file."), 0.0},
      {"a FIFO for a journal",
       [](const QString& path) {
         writeProject(path);
         makeFifo(path + "-journal");
       },
       {},
       refused("its journal 'project.ejsdb-journal' is a FIFO, not a plain file."),
       0.0},
      {"a folder for a log",
       [](const QString& path) {
         writeProject(path);
         ASSERT_TRUE(QDir().mkpath(path + "-wal"));
       },
       {},
       refused("its write-ahead log 'project.ejsdb-wal' is a folder, not a plain file."),
       0.0},
      {"rewritten once while it is read, then read again",
       [](const QString& path) { writeProject(path); },
       [&](const QString& path, int calls) {
         if (calls == 0) {
           rewrite(path, true);
         }
       },
       {},
       kRaisedElevations},
      {"rewritten every time it is read", [](const QString& path) { writeProject(path); },
       [&](const QString& path, int calls) { rewrite(path, calls % 2 == 0); },
       refused("it changed while it was read, 3 times in a row; import it again once no program writes "
               "to it."),
       0.0},
      {"no time left to read the file",
       [](const QString& path) { writeProject(path); },
       {},
       refused("reading it takes longer than the limit of 0 s."),
       0.0,
       std::chrono::milliseconds(0)},
      {"a read stopped before it began",
       [](const QString& path) { writeProject(path); },
       {},
       QStringLiteral("Could not open SQLite project: the read was stopped."),
       0.0,
       EpanetJsReadLimits::maxReadTime,
       true},
      {"a journal that appears while it is read, then read with it",
       [](const QString& path) { writeProject(path); },
       [&](const QString& path, int calls) {
         if (calls == 0) {
           ASSERT_TRUE(QFile::remove(path));
           crashedSave(path);
         }
       },
       {},
       kElevations},
      {"a link to a save that died part-way, its journal beside the file linked to",
       [](const QString& path) {
         ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path() + "/target"));
         crashedSave(QFileInfo(path).path() + "/target/real.ejsdb");
         ASSERT_TRUE(QFile::link("target/real.ejsdb", path));
       },
       {},
       {},
       kElevations},
      {"a link to a sound project, a journal of another save beside the link",
       [](const QString& path) {
         const QString target = QFileInfo(path).path() + "/target/real.ejsdb";
         ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
         ASSERT_TRUE(writeProject(target));
         raiseElevations(target, false);
         QTemporaryDir work;
         crashedSave(work.filePath("other.ejsdb"));
         ASSERT_TRUE(QFile::copy(work.filePath("other.ejsdb-journal"), path + "-journal"));
         ASSERT_TRUE(QFile::link("target/real.ejsdb", path));
       },
       {},
       {},
       kRaisedElevations},
      {"a link to a save that died part-way whose name is not UTF-8, its journal beside it",
       [](const QString& path) {
         const QString written = QFileInfo(path).path() + "/written.ejsdb";
         crashedSave(written);
         const QByteArray target = QFile::encodeName(QFileInfo(path).path()) + "/t\xff.ejsdb";
         ASSERT_EQ(::rename(QFile::encodeName(written).constData(), target.constData()), 0);
         ASSERT_EQ(
             ::rename(QFile::encodeName(written + "-journal").constData(), (target + "-journal").constData()),
             0);
         ASSERT_EQ(::symlink("t\xff.ejsdb", QFile::encodeName(path).constData()), 0);
       },
       {},
       {},
       kElevations},
      {"a link pointed at another project while it is read, then read with that one's journal",
       [](const QString& path) {
         const QString first = QFileInfo(path).path() + "/first.ejsdb";
         ASSERT_TRUE(writeProject(first));
         raiseElevations(first, false);
         crashedSave(QFileInfo(path).path() + "/second.ejsdb");
         ASSERT_TRUE(QFile::link("first.ejsdb", path));
       },
       [](const QString& path, int calls) {
         if (calls == 0) {
           ASSERT_TRUE(QFile::remove(path));
           ASSERT_TRUE(QFile::link("second.ejsdb", path));
         }
       },
       {},
       kElevations},
      {"a journal that is a link to another save's journal",
       [](const QString& path) {
         ASSERT_TRUE(writeProject(path));
         crashedSave(QFileInfo(path).path() + "/elsewhere.ejsdb");
         ASSERT_TRUE(QFile::link("elsewhere.ejsdb-journal", path + "-journal"));
       },
       {},
       refused("its journal 'project.ejsdb-journal' is a symbolic link (to 'elsewhere.ejsdb-journal'), "
               "which SQLite does not follow for a file beside a database: SQLite cannot open the "
               "project while it is there."),
       0.0},
      {"a log that is a link to a device",
       [](const QString& path) {
         ASSERT_TRUE(writeProject(path));
         ASSERT_TRUE(QFile::link("/dev/zero", path + "-wal"));
       },
       {},
       refused("its write-ahead log 'project.ejsdb-wal' is a symbolic link (to '/dev/zero'), which SQLite "
               "does not follow for a file beside a database: SQLite cannot open the project while it is "
               "there."),
       0.0},
      {"a name of 250 bytes, whose journal's name the system cannot hold",
       [](const QString& path) {
         // Written under a short name: no journal of the long one can be made.
         const QString written = QFileInfo(path).path() + "/short.ejsdb";
         ASSERT_TRUE(writeProject(written));
         ASSERT_TRUE(QFile::rename(written, path));
       },
       {},
       {},
       kElevations,
       EpanetJsReadLimits::maxReadTime,
       false,
       QString(244, QLatin1Char('p')) + QStringLiteral(".ejsdb")},
      {"a save that died part-way, copied into a temporary folder of a long path",
       crashedSave,
       {},
       {},
       kElevations,
       EpanetJsReadLimits::maxReadTime,
       false,
       QStringLiteral("project.ejsdb"),
       true},
      {"a name that is not UTF-8 beside one that reads the same",
       [](const QString& path) {
         // The chosen bytes are a\xff; the text the program receives for them encodes as another
         // file's name.
         ASSERT_TRUE(writeProject(path));
         const QString other = QFileInfo(path).path() + "/other.ejsdb";
         ASSERT_TRUE(writeProject(other));
         raiseElevations(other, false);
         const QByteArray chosen = QFile::encodeName(QFileInfo(path).path()) + "/a\xff.ejsdb";
         ASSERT_EQ(::rename(QFile::encodeName(other).constData(), chosen.constData()), 0);
       },
       {},
       refused(QStringLiteral("the name 'a\uFFFD.ejsdb' in its path is not valid UTF-8, so the file "
                              "chosen cannot be told for certain from another; rename it and import it "
                              "again.")),
       0.0,
       EpanetJsReadLimits::maxReadTime,
       false,
       QString::fromUtf8("a\xff.ejsdb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir directory;
    const QString path = directory.filePath(c.fileName);
    c.make(path);
    std::optional<velto::test::ScopedEnv> temporary;
    if (c.longTemporaryFolder) {
      const QString deep = directory.filePath(QString(200, QLatin1Char('t')) + '/' + QString(200, 'u') + '/' +
                                              QString(200, 'v'));
      ASSERT_TRUE(QDir().mkpath(deep));
      ASSERT_GT(QFile::encodeName(deep).size(), 620);
      temporary.emplace("TMPDIR", QFile::encodeName(deep).toStdString());
    }
    const QMap<QString, QByteArray> before = folderHashes(directory.path());
    int calls = 0;
    std::stop_source stop;
    if (c.stopped) {
      stop.request_stop();
    }
    EpanetJsReadControl control{stop.get_token(), c.limit};
    if (c.meanwhile) {
      control.betweenReads = [&] { c.meanwhile(path, calls++); };
    }
    const EpanetJsProjectReadResult result = EpanetJsProjectReader::readFile(path, control);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(result.ok) << result.errorMessage.toStdString();
      EXPECT_EQ(elevationSum(result), c.elevations);
    } else {
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.errorMessage, c.message.contains("%1") ? c.message.arg(path) : c.message);
      EXPECT_EQ(result.failure, c.stopped ? EpanetJsReadFailure::Unavailable : EpanetJsReadFailure::Refused);
    }
    if (!c.meanwhile) {
      EXPECT_EQ(folderHashes(directory.path()), before);
    }
    // Qt reaches no name that is not UTF-8, so the folder cannot remove it.
    for (const char* name : {"/a\xff.ejsdb", "/t\xff.ejsdb", "/t\xff.ejsdb-journal"}) {
      ::unlink((QFile::encodeName(directory.path()) + name).constData());
    }
  }
  EXPECT_TRUE(readerConnections().isEmpty());
  EXPECT_TRUE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
      << "the private copies went with their folders";
}

// What is no regular file is refused by what it is before it is opened: opening a FIFO wakes its
// writer, and a device's open may act. The system reports every open of the FIFOs watched.
TEST_F(EpanetJsReaderTest, NothingButARegularFileIsOpened) {
  struct Case {
    const char* name;
    const char* fifo;  // beside the project
    const char* link;  // a link of that name to the FIFO, if any
    QString message;
  };
  const QList<Case> cases{
      {"a FIFO chosen", "project.ejsdb", nullptr, "'%1' is a FIFO, not a plain file."},
      {"a link to a FIFO chosen", "pipe", "project.ejsdb", "'%1' is a FIFO, not a plain file."},
      {"a FIFO for a journal", "project.ejsdb-journal", nullptr,
       "its journal 'project.ejsdb-journal' is a FIFO, not a plain file."},
      {"a link to a FIFO for a log", "pipe", "project.ejsdb-wal",
       "its write-ahead log 'project.ejsdb-wal' is a symbolic link (to 'pipe'), which SQLite does not "
       "follow for a file beside a database: SQLite cannot open the project while it is there."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir directory;
    const QString path = directory.filePath("project.ejsdb");
    if (QLatin1String(c.fifo) != QLatin1String("project.ejsdb") &&
        QLatin1String(c.link) != QLatin1String("project.ejsdb")) {
      ASSERT_TRUE(writeProject(path));
    }
    makeFifo(directory.filePath(c.fifo));
    if (c.link != nullptr) {
      ASSERT_TRUE(QFile::link(c.fifo, directory.filePath(c.link)));
    }
    const velto::simulation::FileDescriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_GE(watch.get(), 0);
    ASSERT_GE(::inotify_add_watch(watch.get(), QFile::encodeName(directory.filePath(c.fifo)).constData(),
                                  IN_OPEN | IN_DONT_FOLLOW),
              0);
    const EpanetJsProjectReadResult result = EpanetJsProjectReader::readFile(path);
    EXPECT_EQ(result.errorMessage, QStringLiteral("The project file is refused: ") +
                                       (c.message.contains("%1") ? c.message.arg(path) : c.message));
    char events[4096];
    EXPECT_LT(::read(watch.get(), events, sizeof(events)), 0) << "the FIFO was opened";
  }
}

namespace {

QByteArray bigEndian32(quint32 value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) {
    bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
  }
  return bytes;
}

const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

quint32 pageSizeOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return 0;
  }
  const QByteArray header = file.read(18);
  return header.size() == 18 ? (quint32(quint8(header[16])) << 8) | quint8(header[17]) : 0;
}

// A journal header alone, as the start of a transaction writes it: no page records yet.
QByteArray journalHeader(quint32 pageSize, quint32 pages) {
  QByteArray header = kJournalMagic + bigEndian32(0) + bigEndian32(0x5eed) + bigEndian32(pages) +
                      bigEndian32(512) + bigEndian32(pageSize);
  header.resize(512, '\0');
  return header;
}

// What a transaction over several databases appends to each journal: the lock page's number, the
// super-journal's name, its length and checksum, and the magic.
QByteArray superJournalRecord(const QByteArray& name, quint32 pageSize) {
  quint32 checksum = 0;
  for (const char c : name) {
    checksum += quint8(c);
  }
  return bigEndian32(0x40000000 / pageSize + 1) + name + bigEndian32(quint32(name.size())) +
         bigEndian32(checksum) + kJournalMagic;
}

bool appendTo(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

bool writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(text) == text.size();
}

// The working directory for one scope.
class ScopedCurrentFolder {
public:
  explicit ScopedCurrentFolder(const QString& folder) : previous_(QDir::currentPath()) {
    EXPECT_TRUE(QDir::setCurrent(folder));
  }
  ~ScopedCurrentFolder() { QDir::setCurrent(previous_); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
  QString previous_;
};

}  // namespace

// A journal ending with the name of a super-journal would have SQLite open that file after its
// rollback (waiting for ever on a FIFO) and delete it: the import refuses it before SQLite sees
// the journal, whatever the name points at and whatever the journal holds before it. Nothing
// outside the project's own files changes, and no copy is left.
TEST_F(EpanetJsReaderTest, AJournalThatNamesAnotherFileIsRefusedAndNothingOutsideChanges) {
  QTemporaryDir outside;
  QTemporaryDir work;
  const QString decoy = outside.filePath("letter.txt");
  ASSERT_TRUE(writeText(decoy, "the user's own words\n"));
  ASSERT_TRUE(writeText(work.filePath("notes.txt"), "kept beside the program\n"));
  makeFifo(outside.filePath("pipe"));
  const ScopedCurrentFolder current(work.path());
  struct Case {
    const char* name;
    bool pageRecords;
    QByteArray superJournal;
  };
  const QList<Case> cases{
      {"an absolute name", false, QFile::encodeName(decoy)},
      {"a name relative to the working directory", false, "notes.txt"},
      {"a relative name out of the working directory", false,
       "../" + QFile::encodeName(QFileInfo(outside.path()).fileName()) + "/letter.txt"},
      {"a FIFO", false, QFile::encodeName(outside.filePath("pipe"))},
      {"an absolute name after page records to roll back", true, QFile::encodeName(decoy)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir directory;
    const QString path = directory.filePath("project.ejsdb");
    if (c.pageRecords) {
      crashedSave(path);
    } else {
      ASSERT_TRUE(writeProject(path));
      ASSERT_TRUE(writeText(path + "-journal", journalHeader(pageSizeOf(path), 1)));
    }
    ASSERT_TRUE(appendTo(path + "-journal", superJournalRecord(c.superJournal, pageSizeOf(path))));
    const QMap<QString, QByteArray> project = folderHashes(directory.path());
    const QMap<QString, QByteArray> user = folderHashes(outside.path());
    const QMap<QString, QByteArray> beside = folderHashes(work.path());

    const EpanetJsProjectImportResult result = EpanetJsProjectImporter::importFile(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, EpanetJsReadFailure::Refused);
    EXPECT_EQ(result.errorMessage,
              QStringLiteral("The project file is refused: its journal 'project.ejsdb-journal' names another "
                             "file, '%1', that SQLite would open and delete after rolling it back; the "
                             "epanet-js application never writes such a journal, so the project is not "
                             "imported.")
                  .arg(QString::fromUtf8(c.superJournal)));
    EXPECT_EQ(folderHashes(directory.path()), project);
    EXPECT_EQ(folderHashes(outside.path()), user);
    EXPECT_EQ(folderHashes(work.path()), beside);
    EXPECT_TRUE(readerTempFiles().isEmpty()) << readerTempFiles().join(',').toStdString();
  }
}

// A journal that gives no project, or whose end is not what a transaction over several databases
// writes, is refused with what is wrong with it, in words that fit it.
TEST_F(EpanetJsReaderTest, AJournalThatCannotBeTakenIsRefusedWithWhatIsWrongWithIt) {
  struct Case {
    const char* name;
    std::function<QByteArray(quint32 pageSize)> journal;
    QString message;
  };
  const QList<Case> cases{
      {"a journal that gives the file no pages", [](quint32 pageSize) { return journalHeader(pageSize, 0); },
       QStringLiteral("The project file is damaged or incomplete: its journal 'project.ejsdb-journal' rolls "
                      "it back to an empty file, as a first save that died part-way leaves it; it holds "
                      "no project to import.")},
      {"a record whose length points past the journal's start",
       [](quint32 pageSize) {
         QByteArray record = superJournalRecord("letter.txt", pageSize);
         record.replace(4 + 10, 4, bigEndian32(1000000));
         return journalHeader(pageSize, 1) + record;
       },
       QStringLiteral("The project file is refused: its journal 'project.ejsdb-journal' ends as a journal "
                      "naming another file would, but its name would be 1000000 bytes long, more than the "
                      "journal holds: the journal is damaged, and the epanet-js application never writes "
                      "one that names another file, so the project is not imported.")},
      {"a journal SQLite would not roll back that names another file",
       [](quint32 pageSize) { return QByteArray(512, '\0') + superJournalRecord("letter.txt", pageSize); },
       QStringLiteral("The project file is refused: its journal 'project.ejsdb-journal' names another file, "
                      "'letter.txt', in a record SQLite would not read, since the journal's header is "
                      "cleared; the epanet-js application never writes such a journal, so the project is "
                      "not imported. If no program has the project open, the journal can be removed.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir directory;
    const QString path = directory.filePath("project.ejsdb");
    ASSERT_TRUE(writeProject(path));
    ASSERT_TRUE(writeText(path + "-journal", c.journal(pageSizeOf(path))));
    const EpanetJsProjectReadResult result = EpanetJsProjectReader::readFile(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorMessage, c.message);
  }
  EXPECT_TRUE(readerTempFiles().isEmpty()) << readerTempFiles().join(',').toStdString();
}

// The copy's file layer opens, tests and deletes files of its folder alone: no path out of it is
// reached, by its name or by a name that climbs out, and a hot journal naming a file outside (read
// past the reader's own refusal) rolls nothing onto it.
TEST_F(EpanetJsReaderTest, TheCopysFileLayerReachesNothingOutsideItsFolder) {
  QTemporaryDir root;
  const QString folder = root.filePath("private");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString decoy = root.filePath("letter.txt");
  ASSERT_TRUE(writeText(decoy, "the user's own words\n"));
  const ScopedCurrentFolder current(root.path());
  const QMap<QString, QByteArray> before = folderHashes(root.path());
  QByteArray name;
  const velto::simulation::FileDescriptor descriptor(
      ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  {
    const SqliteFolderVfs files(descriptor.get(), QFile::encodeName(folder));
    ASSERT_TRUE(files.isRegistered());
    name = files.name();
    sqlite3_vfs* layer = sqlite3_vfs_find(files.name());
    ASSERT_NE(layer, nullptr);
    const QString inside = QString::fromUtf8(files.filePath("")).chopped(1);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QString& path :
         {QFileInfo(decoy).canonicalFilePath(), inside + "/../letter.txt", inside + "/./../letter.txt",
          inside + "/sub/letter.txt", inside, inside + "/", QStringLiteral("letter.txt"),
          canonical + "/../letter.txt", canonical + "/own.db"}) {
      SCOPED_TRACE(path.toStdString());
      const QByteArray native = QFile::encodeName(path);
      EXPECT_FALSE(files.admits(native.constData()));
      EXPECT_NE(layer->xDelete(layer, native.constData(), 0), SQLITE_OK);
      int exists = 1;
      EXPECT_NE(layer->xAccess(layer, native.constData(), SQLITE_ACCESS_EXISTS, &exists), SQLITE_OK);
      EXPECT_EQ(exists, 0);
      sqlite3* opened = nullptr;
      EXPECT_NE(sqlite3_open_v2(native.constData(), &opened,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, files.name()),
                SQLITE_OK);
      sqlite3_close(opened);
    }
    EXPECT_FALSE(files.admits(nullptr)) << "no file without a name";
    EXPECT_FALSE(files.admits(""));

    // Its own files it opens, writes and deletes; an attached file outside it does not reach.
    const QByteArray own = files.filePath("own.db");
    EXPECT_TRUE(files.admits(own.constData()));
    sqlite3* handle = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(own.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, files.name()),
        SQLITE_OK);
    EXPECT_TRUE(runSql(handle, "CREATE TABLE t(x); INSERT INTO t VALUES (1)"));
    const QByteArray attach = "ATTACH '" + QFile::encodeName(root.filePath("other.db")) + "' AS other";
    EXPECT_NE(sqlite3_exec(handle, attach.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
    EXPECT_EQ(layer->xDelete(layer, own.constData(), 0), SQLITE_OK);

    // A hot journal that names the decoy, opened through the layer as the reader would.
    const QString copy = folder + "/project.ejsdb";
    crashedSave(copy);
    ASSERT_TRUE(appendTo(copy + "-journal", superJournalRecord(QFile::encodeName(decoy), pageSizeOf(copy))));
    ASSERT_EQ(sqlite3_open_v2(files.filePath("project.ejsdb").constData(), &handle, SQLITE_OPEN_READWRITE,
                              files.name()),
              SQLITE_OK);
    EXPECT_NE(sqlite3_exec(handle, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << "the rollback cannot ask after the decoy";
    sqlite3_close(handle);
  }
  EXPECT_EQ(sqlite3_vfs_find(name.constData()), nullptr) << "the layer went with its object";
  QMap<QString, QByteArray> after = folderHashes(root.path());
  after.remove("private");
  QMap<QString, QByteArray> expected = before;
  expected.remove("private");
  EXPECT_EQ(after, expected);
}

namespace {

// A start's sweep of `temporary` run where the reads of this process cannot be seen running: in a pid
// namespace of its own (in a child, where the system permits one), else with every owner said to
// have ended. Its count of folders removed, and whether it ran in the namespace.
int sweepWhereNoReadIsSeen(const QString& temporary, bool& namespaced) {
  constexpr int not_permitted = 200;
  const pid_t child = ::fork();
  if (child == 0) {
    const uid_t user = ::geteuid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
      ::_exit(not_permitted);
    }
    const auto put = [](const char* file, const QByteArray& text) {
      const int descriptor = ::open(file, O_WRONLY);
      const bool written = descriptor >= 0 &&
                           ::write(descriptor, text.constData(), size_t(text.size())) == ssize_t(text.size());
      ::close(descriptor);
      return written;
    };
    const QByteArray mapping = QByteArray::number(user) + ' ' + QByteArray::number(user) + " 1";
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", mapping)) {
      ::_exit(not_permitted);
    }
    const pid_t first = ::fork();  // the first process of the new namespace
    if (first == 0) {
      ::_exit(removeEpanetJsLeftoverFolders(temporary));
    }
    int status = 0;
    ::waitpid(first, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 201);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  namespaced = WIFEXITED(status) && WEXITSTATUS(status) != not_permitted;
  if (!namespaced) {
    return removeEpanetJsLeftoverFolders(temporary, [](pid_t) { return false; });
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A start that cannot see a running read's process (another pid namespace sharing the temporary
// folder) leaves the folder of its copy alone, since the read holds it, and the read takes what
// SQLite reads. Once the read ended, its folder is gone.
TEST_F(EpanetJsReaderTest, AStartThatCannotSeeARunningReadLeavesItsFolderAlone) {
  QTemporaryDir directory;
  const QString path = directory.filePath("project.ejsdb");
  crashedSave(path);
  int swept = -1;
  bool namespaced = false;
  EpanetJsReadControl control;
  control.whileCopied = [&] {
    EXPECT_EQ(readerTempFiles().size(), 1);
    swept = sweepWhereNoReadIsSeen(QDir::tempPath(), namespaced);
  };
  const EpanetJsProjectReadResult result = EpanetJsProjectReader::readFile(path, control);
  RecordProperty("sweep",
                 namespaced ? "in a pid namespace of its own" : "with every owner said to have ended");
  EXPECT_EQ(swept, 0);
  EXPECT_TRUE(result.ok) << result.errorMessage.toStdString();
  EXPECT_EQ(elevationSum(result), kElevations);
  EXPECT_TRUE(readerTempFiles().isEmpty());
}

namespace {

// A child that made its private folder as a read does and a copy in it, then ended without removing
// them, as a killed import does; its id, which no process holds now.
pid_t killedRead() {
  const pid_t child = ::fork();
  if (child == 0) {
    QByteArray folder = QFile::encodeName(epanetJsPrivateFolderTemplate(QDir::tempPath()));
    const bool made = ::mkdtemp(folder.data()) != nullptr;
    const int copy =
        made ? ::open((folder + "/project.ejsdb").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600) : -1;
    ::_exit(copy >= 0 && ::write(copy, "SQLite format 3", 15) == 15 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? child : -1;
}

bool ageBy(const QString& path, time_t seconds) {
  struct stat status {};
  const QByteArray native = QFile::encodeName(path);
  if (::lstat(native.constData(), &status) != 0) {
    return false;
  }
  const timespec times[2] = {{status.st_atim.tv_sec - seconds, 0}, {status.st_mtim.tv_sec - seconds, 0}};
  return ::utimensat(AT_FDCWD, native.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

// At the next start the folders of reads whose process ended (killed or crashed) go with the copy
// in them; what a running process may still use, what is not a folder of the reader's, and a folder
// holding what the reader never puts there stay as they are.
TEST_F(EpanetJsReaderTest, AStartRemovesWhatReadsOfEndedProcessesLeftAndNothingElse) {
  const QString temporary = QDir::tempPath();
  const pid_t ended = killedRead();
  ASSERT_GT(ended, 0);
  const QStringList made =
      QDir(temporary).entryList({QStringLiteral("velto-epanet-js-%1-*").arg(ended)}, QDir::Dirs);
  ASSERT_EQ(made.size(), 1);
  QTemporaryDir running(epanetJsPrivateFolderTemplate(temporary));
  ASSERT_TRUE(running.isValid());
  ASSERT_TRUE(writeText(running.filePath("project.ejsdb"), "SQLite format 3"));
  const auto named = [&](qint64 process, const char* suffix) {
    return temporary + QStringLiteral("/velto-epanet-js-%1-%2").arg(process).arg(QLatin1String(suffix));
  };
  const auto folderWithCopy = [](const QString& path) {
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(writeText(path + "/project.ejsdb", "SQLite format 3"));
    ASSERT_TRUE(writeText(path + "/project.ejsdb-journal", "journal"));
  };
  QTemporaryDir elsewhere;
  ASSERT_TRUE(writeText(elsewhere.filePath("letter.txt"), "the user's own words\n"));
  const QString killed = temporary + '/' + made.front();
  const QString crashed = temporary + "/velto-epanet-js-Zz9yX8";  // named as before folders had a process
  const QStringList removed{killed, crashed};
  const QStringList kept{
      running.path(),                                                   // this process's read
      named(1, "a1B2c3"),                                               // a process that runs
      temporary + "/velto-epanet-js-Qq7wE6",                            // unnamed, but recent
      named(ended, "subDir"),                                           // holds a folder of its own
      temporary + QStringLiteral("/velto-other-%1-a1B2c3").arg(ended),  // another program's
  };
  for (const QString& path : removed + kept) {
    if (path != killed && path != running.path()) {
      folderWithCopy(path);
    }
  }
  ASSERT_TRUE(QDir().mkpath(named(ended, "subDir") + "/inner"));
  ASSERT_TRUE(ageBy(crashed, 2 * 3600));
  const QString link = named(ended, "linkTo");
  ASSERT_TRUE(QFile::link(elsewhere.path(), link));
  const QString file = named(ended, "plainF");
  ASSERT_TRUE(writeText(file, "a file of that name"));
  const QMap<QString, QByteArray> elsewhereBefore = folderHashes(elsewhere.path());

  EXPECT_EQ(EpanetJsProjectReader::removeLeftoverCopies(temporary), 2);
  for (const QString& path : removed) {
    EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  }
  for (const QString& path : kept) {
    EXPECT_TRUE(QFileInfo::exists(path + "/project.ejsdb")) << path.toStdString();
  }
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo(file).isFile());
  EXPECT_EQ(folderHashes(elsewhere.path()), elsewhereBefore);
  EXPECT_EQ(EpanetJsProjectReader::removeLeftoverCopies(temporary + "/none such"), 0);
}

namespace {

// This process's private folders directly under `folder`.
QStringList ownFoldersUnder(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("velto-epanet-js-%1-*").arg(::getpid())},
                                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A read of a project with its journal, answered as "ok <elevations>" or its message.
std::string readAnswer(const QString& path) {
  const EpanetJsProjectReadResult result = EpanetJsProjectReader::readFile(path);
  return result.ok ? "ok " + std::to_string(elevationSum(result)) : result.errorMessage.toStdString();
}

}  // namespace

// The copy beside a journal is made in TMPDIR when it is set and not empty, else in /tmp; a name
// that is no folder is refused with that name, a full one says so with the folder and the reason,
// and nothing is made outside it (at the root above all).
TEST_F(EpanetJsReaderTest, TheCopyIsMadeInTheTemporaryFolderNamedOrRefusedWithIt) {
  enum class Folder { Unset, Empty, Missing, Full, Long };
  struct Case {
    const char* name;
    Folder folder;
  };
  const std::string ok = "ok " + std::to_string(kElevations);
  QTemporaryDir directory;
  const QString path = directory.filePath("project.ejsdb");
  crashedSave(path);
  const QString missing = directory.filePath("no/such");
  const QString full = directory.filePath("full");
  const QString deep =
      directory.filePath(QString(200, 't') + '/' + QString(200, 'u') + '/' + QString(230, 'v'));
  ASSERT_TRUE(QDir().mkpath(deep));
  ASSERT_GT(QFile::encodeName(deep).size(), 620);
  for (const Case& c :
       {Case{"unset", Folder::Unset}, Case{"empty", Folder::Empty}, Case{"missing", Folder::Missing},
        Case{"full", Folder::Full}, Case{"over 620 bytes", Folder::Long}}) {
    SCOPED_TRACE(c.name);
    const QStringList atRootBefore = ownFoldersUnder("/");
    const QStringList inTmpBefore = ownFoldersUnder("/tmp");
    std::string answer;
    if (c.folder == Folder::Full) {
      std::string why;
      const std::optional<std::string> inChild = velto::test::inFullTemporaryFolder(
          full.toStdString(), [&] { return readAnswer(path); }, why);
      VELTO_REQUIRE(inChild.has_value(), "a full temporary folder needs a mount namespace (" + why + ")");
      answer = *inChild;
    } else {
      std::optional<velto::test::ScopedEnv> temporary;
      switch (c.folder) {
        case Folder::Unset:
          temporary.emplace("TMPDIR", nullptr);
          break;
        case Folder::Empty:
          temporary.emplace("TMPDIR", "");
          break;
        case Folder::Missing:
          temporary.emplace("TMPDIR", QFile::encodeName(missing).toStdString());
          break;
        default:
          temporary.emplace("TMPDIR", QFile::encodeName(deep).toStdString());
          break;
      }
      answer = readAnswer(path);
    }
    switch (c.folder) {
      case Folder::Missing:
        EXPECT_EQ(answer,
                  QStringLiteral("Could not open SQLite project: no private folder for its copy beside "
                                 "its journal or log could be made: the temporary folder '%1' cannot "
                                 "be used (No such file or directory).")
                      .arg(missing)
                      .toStdString());
        EXPECT_FALSE(QFileInfo::exists(directory.filePath("no")));
        break;
      case Folder::Full:
        EXPECT_NE(answer.find("'" + full.toStdString() + "/velto-epanet-js-"), std::string::npos) << answer;
        EXPECT_NE(answer.find("(No space left on device)"), std::string::npos) << answer;
        break;
      default:
        EXPECT_EQ(answer, ok);
    }
    EXPECT_EQ(ownFoldersUnder("/"), atRootBefore) << "nothing is made at the root";
    EXPECT_EQ(ownFoldersUnder("/tmp"), inTmpBefore);
    EXPECT_TRUE(ownFoldersUnder(deep).isEmpty());
  }
}

// Without /proc (a container that does not mount it) the copy's folder is reached by its own path,
// checked to be the folder made, and the project reads as with it; a path too long for SQLite is
// then refused, saying so.
TEST_F(EpanetJsReaderTest, WithoutProcTheCopyIsReachedByItsFolder) {
  QTemporaryDir directory;
  const QString path = directory.filePath("project.ejsdb");
  crashedSave(path);
  const QString deep =
      directory.filePath(QString(200, 't') + '/' + QString(200, 'u') + '/' + QString(230, 'v'));
  ASSERT_TRUE(QDir().mkpath(deep));
  std::string why;
  const std::optional<std::string> answers = velto::test::inChildWithOwnMounts(
      [&] {
        if (!velto::test::hideProcInOwnMounts()) {
          return std::string("R") + std::strerror(errno);
        }
        const std::string plain = readAnswer(path);
        ::setenv("TMPDIR", QFile::encodeName(deep).constData(), 1);
        return "A" + plain + "\n" + readAnswer(path);
      },
      why);
  VELTO_REQUIRE(answers.has_value(), "hiding /proc needs a mount namespace (" + why + ")");
  VELTO_REQUIRE(answers->front() == 'A', "/proc cannot be hidden here (" + answers->substr(1) + ")");
  const std::string ok = "ok " + std::to_string(kElevations);
  const std::size_t split = answers->find('\n');
  ASSERT_NE(split, std::string::npos) << *answers;
  EXPECT_EQ(answers->substr(1, split - 1), ok);
  const std::string refused = answers->substr(split + 1);
  EXPECT_EQ(refused.rfind("Could not open SQLite project: its copy in '" +
                              QFile::encodeName(deep).toStdString() + "/velto-epanet-js-",
                          0),
            0u)
      << refused;
  EXPECT_NE(refused.find("without /proc it is reached by its path, which at "), std::string::npos) << refused;
  EXPECT_TRUE(readerTempFiles().isEmpty());
  EXPECT_TRUE(ownFoldersUnder(deep).isEmpty());
}
