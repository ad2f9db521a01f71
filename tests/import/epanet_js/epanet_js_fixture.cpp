/*
 * Builds SQLite databases for tests from tables held in memory. The setters only store names,
 * cells and options, and return the same object so that calls chain; write then turns them into
 * SQL in a fixed order: page size, journal mode, user version, each table with its rows, and last
 * the extra statements. Tables are looked up by name, so giving a name again changes the stored
 * table. The ready-made projects rely on this: the every-kind one starts from the small one, the
 * application-schema one from the every-kind one, and each replaces what differs.
 */
#include "epanet_js_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace velto::test {

namespace {

// Doubles a quote inside the name, so that a"b becomes "a""b" and stays one identifier in the SQL.
QString quotedFixtureIdentifier(QString name) {
  name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace

// A second call with a known name replaces columns and rows in place: the table keeps its position
// in the creation order and its declarations, which still apply to columns of the same name.
EpanetJsFixture& EpanetJsFixture::table(const QString& name, const QStringList& columns,
                                        const QList<QVariantList>& rows) {
  for (Table& existing : tables) {
    if (existing.name == name) {
      existing.columns = columns;
      existing.rows = rows;
      return *this;
    }
  }
  tables.append({name, columns, rows});
  return *this;
}

// Appends the cells without comparing their number with the columns, since write evens that out. A
// name that was not added before is ignored without an error.
EpanetJsFixture& EpanetJsFixture::row(const QString& name, const QVariantList& cells) {
  for (Table& existing : tables) {
    if (existing.name == name) {
      existing.rows.append(cells);
      return *this;
    }
  }
  return *this;
}

// The table must be added first, as an unknown name changes nothing. A later declaration of the
// same column replaces the earlier one.
EpanetJsFixture& EpanetJsFixture::declare(const QString& name, const QString& column,
                                          const QString& declaration) {
  for (Table& existing : tables) {
    if (existing.name == name) {
      existing.declarations.insert(column, declaration);
    }
  }
  return *this;
}

EpanetJsFixture& EpanetJsFixture::settings(const QJsonObject& settings) {
  return table(QStringLiteral("project"), {QStringLiteral("settings"), QStringLiteral("pipe_library")},
               {{epanetJsJson(settings), QVariant()}});
}

EpanetJsFixture& EpanetJsFixture::simulationSettings(const QJsonObject& data) {
  return table(QStringLiteral("simulation_settings"), {QStringLiteral("data")}, {{epanetJsJson(data)}});
}

EpanetJsFixture& EpanetJsFixture::userVersion(int value) {
  version = value;
  return *this;
}

EpanetJsFixture& EpanetJsFixture::pageSize(int bytes) {
  page = bytes;
  return *this;
}

EpanetJsFixture& EpanetJsFixture::then(const QStringList& statements) {
  afterwards << statements;
  return *this;
}

EpanetJsFixture& EpanetJsFixture::walMode(bool value) {
  wal = value;
  return *this;
}

// Replaces a file already at the path. After a failure the file may remain with what was written
// until then, so callers must go by the returned value.
bool EpanetJsFixture::write(const QString& path, QString* error) const {
  QFile::remove(path);
  const QString connection =
      QStringLiteral("epanet_js_fixture_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
  bool ok = true;
  {
    // The handle and the query live in this inner block because removeDatabase, after it, requires
    // that no QSqlDatabase or QSqlQuery still uses the connection.
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    database.setDatabaseName(path);
    ok = database.open();
    QString reason = database.lastError().text();
    if (ok) {
      QSqlQuery query(database);
      // Once ok is false this does nothing, so reason keeps the first error together with the
      // statement that caused it.
      auto run = [&](const QString& statement) {
        if (ok && !query.exec(statement)) {
          ok = false;
          reason = query.lastError().text() + QStringLiteral(" in ") + statement;
        }
      };
      if (page > 0) {
        run(QStringLiteral("PRAGMA page_size=%1").arg(page));
      }
      if (wal) {
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
      }
      run(QStringLiteral("PRAGMA user_version=%1").arg(version));
      for (const Table& table : tables) {
        QStringList columns;
        for (const QString& column : table.columns) {
          // A column without a declaration gets only its name and so no type affinity: SQLite
          // keeps the type each cell was bound with, and the text "1" stays text.
          const QString declaration = table.declarations.value(column);
          columns << (declaration.isEmpty()
                          ? quotedFixtureIdentifier(column)
                          : quotedFixtureIdentifier(column) + QLatin1Char(' ') + declaration);
        }
        // arg with two strings fills both markers in one pass, so a percent sign inside a name or
        // declaration is not taken for a marker.
        run(QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(quotedFixtureIdentifier(table.name), columns.join(", ")));
        if (table.columns.isEmpty()) {
          continue;
        }
        database.transaction();
        for (const QVariantList& cells : table.rows) {
          QStringList marks;
          for (qsizetype i = 0; i < table.columns.size(); ++i) {
            marks << QStringLiteral("?");
          }
          query.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                            .arg(quotedFixtureIdentifier(table.name), marks.join(", ")));
          for (qsizetype i = 0; i < table.columns.size(); ++i) {
            // A short row is filled with NULL and surplus cells are dropped. In the every-kind
            // project junction 3 has five cells for seven columns, so i = 5 and i = 6 bind NULL.
            query.addBindValue(i < cells.size() ? cells.at(i) : QVariant());
          }
          if (ok && !query.exec()) {
            ok = false;
            reason = query.lastError().text();
          }
        }
        database.commit();
      }
      for (const QString& statement : afterwards) {
        run(statement);
      }
      // Resets the last statement, since one that is still active would keep SQLite from closing
      // the connection.
      query.finish();
      database.close();
    }
    if (!ok && error != nullptr) {
      *error = reason;
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return ok;
}

// The temporary directory is deleted on return, so the content is read into memory first. In WAL
// mode the main file suffices, because closing the last connection folds the log into it.
QByteArray EpanetJsFixture::bytes() const {
  QTemporaryDir directory;
  const QString path = directory.filePath(QStringLiteral("fixture.ejsdb"));
  if (!write(path)) {
    return {};
  }
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList rewrittenSchemaObject(const QStringList& create, const QString& name, const QString& sql) {
  // Makes an SQL string literal. The single quotes in the schema text must be doubled, or the
  // literal would end at the first of them.
  auto quoted = [](QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  };
  // The object must exist before its row in sqlite_schema can be changed, and SQLite accepts that
  // UPDATE only while writable_schema is on.
  return create + QStringList{QStringLiteral("PRAGMA writable_schema=ON"),
                              QStringLiteral("UPDATE sqlite_schema SET sql = %1 WHERE name = %2")
                                  .arg(quoted(sql), quoted(name)),
                              QStringLiteral("PRAGMA writable_schema=OFF")};
}

QString epanetJsJson(const QJsonObject& object) {
  // A QString rather than the QByteArray of toJson, so that the cell is stored as TEXT and not as
  // a blob.
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Pipe ends coincide with their nodes: pipe 10 runs from x 10.0 to 10.001, where reservoir 1 and
// junction 2 lie. The middle vertex of pipe 11 splits it into two equal halves, which the customer
// point tests use. Changing ids or positions here changes what those tests must expect.
EpanetJsFixture smallEpanetJsProject() {
  EpanetJsFixture fixture;
  fixture.settings(QJsonObject{{"name", "Small"},
                               {"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                               {"projection", "EPSG:4326"},
                               {"headlossFormula", "H-W"},
                               {"units", QJsonObject{{"flow", "LPS"},
                                                     {"elevation", "m"},
                                                     {"head", "m"},
                                                     {"level", "m"},
                                                     {"length", "m"},
                                                     {"headloss", "m"},
                                                     {"diameter", "mm"},
                                                     {"pressure", "mwc"},
                                                     {"volume", "m^3"},
                                                     {"power", "kW"}}}});
  fixture.table("reservoirs", {"id", "label", "coord_x", "coord_y", "head", "head_pattern_id"},
                {{qlonglong(1), "R1", 10.0, 50.0, 120.0, QVariant()}});
  fixture.table("junctions", {"id", "label", "coord_x", "coord_y", "elevation", "emitter_coefficient"},
                {{qlonglong(2), "J2", 10.001, 50.0, 50.0, QVariant()},
                 {qlonglong(3), "J3", 10.002, 50.0, 45.0, QVariant()}});
  fixture.table("pipes",
                {"id", "label", "start_node_id", "end_node_id", "length", "diameter", "roughness",
                 "minor_loss", "initial_status", "coords"},
                {{qlonglong(10), "P10", qlonglong(1), qlonglong(2), 100.0, 200.0, 120.0, 0.0, "open",
                  "[[10,50],[10.001,50]]"},
                 {qlonglong(11), "P11", qlonglong(2), qlonglong(3), 120.0, 150.0, 110.0, 0.0, "open",
                  "[[10.001,50],[10.0015,50.0001],[10.002,50]]"}});
  fixture.table("junction_demands", {"junction_id", "ordinal", "base_demand", "pattern_id"},
                {{qlonglong(2), qlonglong(1), 2.5, QVariant()}});
  return fixture;
}

EpanetJsFixture everyKindEpanetJsProject() {
  EpanetJsFixture fixture = smallEpanetJsProject();
  // The settings row is replaced and not merged, so all units are repeated along with the two
  // added ones.
  fixture.settings(QJsonObject{{"name", "Every kind"},
                               {"uniqueId", "9d3c7a1e-2b4f-4c6d-8e0a-1f2b3c4d5e6f"},
                               {"projection", "EPSG:4326"},
                               {"headlossFormula", "H-W"},
                               {"units", QJsonObject{{"flow", "LPS"},
                                                     {"elevation", "m"},
                                                     {"head", "m"},
                                                     {"level", "m"},
                                                     {"length", "m"},
                                                     {"headloss", "m"},
                                                     {"diameter", "mm"},
                                                     {"pressure", "mwc"},
                                                     {"volume", "m^3"},
                                                     {"power", "kW"},
                                                     {"chemicalConcentration", "mg/L"},
                                                     {"waterAge", "hr"}}}});
  fixture.table(
      "junctions",
      {"id", "label", "coord_x", "coord_y", "elevation", "chemical_source_type", "chemical_source_strength"},
      {{qlonglong(2), "J2", 10.001, 50.0, 50.0, "concen", 1.5}, {qlonglong(3), "J3", 10.002, 50.0, 45.0}});
  fixture.table("tanks",
                {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level", "max_level",
                 "diameter", "min_volume", "mixing_model"},
                {{qlonglong(4), "T4", 10.003, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0, "FIFO"}});
  fixture.table("pumps", {"id", "label", "start_node_id", "end_node_id", "power"},
                {{qlonglong(20), "PU", qlonglong(3), qlonglong(4), 5.0}});
  fixture.table("valves",
                {"id", "label", "start_node_id", "end_node_id", "valve_kind", "diameter", "setting"},
                {{qlonglong(21), "V", qlonglong(2), qlonglong(3), "TCV", 100.0, 2.0}});
  fixture.table("customer_points", {"id", "label", "coord_x", "coord_y", "junction_id"},
                {{qlonglong(30), "C", 10.001, 50.0, qlonglong(2)}});
  fixture.table("customer_point_demands", {"customer_point_id", "ordinal", "base_demand"},
                {{qlonglong(30), qlonglong(1), 0.5}});
  fixture.table("controls", {"data"},
                {{"[{\"type\": \"level-setting\", \"linkId\": 20, \"tankId\": 4, \"on\": {\"level\": 1}, "
                  "\"off\": {\"level\": 4}}]"}});
  // The number in double braces is an index into the assetReferences of the same entry: in the
  // simple control 0 is valve 21 and 1 is tank 4, in the rule 0 is tank 4 and 1 is pump 20.
  fixture.table(
      "raw_controls", {"id", "data"},
      {{qlonglong(1),
        "{\"simple\": [{\"template\": \"LINK {{0}} CLOSED IF NODE {{1}} ABOVE 4.5\", "
        "\"assetReferences\": [{\"assetId\": 21, \"isActionTarget\": true}, {\"assetId\": 4}]}], "
        "\"rules\": [{\"template\": \"RULE A\\nIF TANK {{0}} LEVEL < 0.5\\nAND SYSTEM CLOCKTIME >= 6 AM"
        "\\nTHEN PUMP {{1}} STATUS = OPEN\\nPRIORITY 2\", "
        "\"assetReferences\": [{\"assetId\": 4}, {\"assetId\": 20, \"isActionTarget\": true}]}]}"}});
  fixture.simulationSettings(QJsonObject{
      {"qualitySimulationType", "Water_Age"},
      {"timing", QJsonObject{{"duration", 7200}, {"hydraulicTimestep", 3600}, {"reportTimestep", 3600}}}});
  return fixture;
}

EpanetJsFixture applicationSchemaEpanetJsProject() {
  EpanetJsFixture fixture = everyKindEpanetJsProject();
  // The application keys its one-row tables by an id that must be 1.
  for (const char* name : {"project", "simulation_settings", "controls"}) {
    for (EpanetJsFixture::Table& table : fixture.tables) {
      if (table.name == QLatin1String(name)) {
        // Column and cells are prepended together because write binds cells by position.
        // raw_controls is left out of the loop since it already has an id.
        table.columns.prepend(QStringLiteral("id"));
        for (QVariantList& cells : table.rows) {
          cells.prepend(qlonglong(1));
        }
      }
    }
  }
  // Pumps and valves are given again with coords, which the every-kind rows lack and the NOT NULL
  // and CHECK declared further down demand.
  fixture.table("pumps", {"id", "label", "start_node_id", "end_node_id", "power", "coords"},
                {{qlonglong(20), "PU", qlonglong(3), qlonglong(4), 5.0, "[[10.002,50],[10.003,50]]"}});
  fixture.table(
      "valves",
      {"id", "label", "start_node_id", "end_node_id", "valve_kind", "diameter", "setting", "coords"},
      {{qlonglong(21), "V", qlonglong(2), qlonglong(3), "TCV", 100.0, 2.0, "[[10.001,50],[10.002,50]]"}});
  fixture.table("patterns", {"id", "label", "type", "multipliers"},
                {{qlonglong(40), "PAT", "demand", "[1, 0.5]"}});
  fixture.table("curves", {"id", "label", "type", "points"},
                {{qlonglong(41), "VOL", "volume", "[[0, 0], [5, 100]]"}});
  const QString coords = QStringLiteral("TEXT NOT NULL CHECK (json_array_length(coords) >= 2)");
  const QString single = QStringLiteral("INTEGER PRIMARY KEY CHECK (id = 1)");
  // Comes after the tables are added, since declare skips unknown names. The rows must pass these
  // checks when write inserts them, or it returns false.
  fixture.declare("pipes", "coords", coords)
      .declare("pumps", "coords", coords)
      .declare("valves", "coords", coords)
      .declare("project", "id", single)
      .declare("simulation_settings", "id", single)
      .declare("raw_controls", "id", single)
      .declare("controls", "id", single)
      .declare("patterns", "type",
               "TEXT CHECK (type IS NULL OR type IN ('demand', 'reservoirHead', 'pumpSpeed', "
               "'qualitySourceStrength', 'energyPrice'))")
      .declare("curves", "type",
               "TEXT CHECK (type IS NULL OR type IN ('pump', 'efficiency', 'volume', 'headloss', 'valve'))");
  return fixture;
}

}  // namespace velto::test
