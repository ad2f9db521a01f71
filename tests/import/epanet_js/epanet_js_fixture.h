#pragma once

// Test-only writer of epanet-js project databases: tables declared without column types, so that
// any SQLite type can sit in any cell (REAL ids, numeric text, NULL, blobs), written with the
// SQLite driver of Qt SQL.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace velto::test {

class EpanetJsFixture {
public:
  struct Table {
    QString name;
    QStringList columns;
    QList<QVariantList> rows;
    // What follows a column's name in CREATE TABLE (type and constraints); none by default.
    QMap<QString, QString> declarations = {};
  };

  // Adds (or replaces) a table; cells: null QVariant for NULL, qlonglong, double, QString, QByteArray.
  EpanetJsFixture& table(const QString& name, const QStringList& columns,
                         const QList<QVariantList>& rows = {});
  EpanetJsFixture& row(const QString& name, const QVariantList& cells);
  // Declares a column of an added table, e.g. "TEXT NOT NULL CHECK (json_array_length(coords) >= 2)".
  EpanetJsFixture& declare(const QString& name, const QString& column, const QString& declaration);
  // The project table with one row holding these settings.
  EpanetJsFixture& settings(const QJsonObject& settings);
  EpanetJsFixture& simulationSettings(const QJsonObject& data);
  EpanetJsFixture& userVersion(int version);
  EpanetJsFixture& walMode(bool wal);
  // SQLite's page size in bytes (a power of two from 512); 0 keeps SQLite's default.
  EpanetJsFixture& pageSize(int bytes);
  // SQL run once the tables are written, for what the writer cannot express (indexes, triggers, a
  // schema rewritten through writable_schema); added to those given before.
  EpanetJsFixture& then(const QStringList& statements);

  // Writes the database; false with the reason in *error.
  bool write(const QString& path, QString* error = nullptr) const;
  // The file's bytes (written to a scratch file first); empty on failure.
  QByteArray bytes() const;

  QList<Table> tables;

private:
  int version = 0;
  bool wal = false;
  int page = 0;
  QStringList afterwards;
};

QString epanetJsJson(const QJsonObject& object);

// Statements for EpanetJsFixture::then that add schema objects whose expressions SQLite would
// evaluate on the rows, as a hostile file does: `create` makes them cheap (writing evaluates them
// on the rows written), then the schema text of the object `name` becomes `sql` through
// writable_schema, so that nothing of it runs until the file is read.
QStringList rewrittenSchemaObject(const QStringList& create, const QString& name, const QString& sql);

// A small sound project in litres per second: reservoir 1, junctions 2 and 3, pipes 10 and 11,
// one demand on junction 2.
EpanetJsFixture smallEpanetJsProject();

// The small project with one element of every other kind that converts: tank 4 (first in, first
// out), pump 20 from junction 3 to the tank, TCV 21, customer point 30 on junction 2, a level-setting
// control, a raw rule, a raw simple control, a chemical source and a water-age analysis.
EpanetJsFixture everyKindEpanetJsProject();

// The every-kind project with a pattern and a curve, its tables declared with the CHECK clauses
// the epanet-js application writes: coords holding at least two points on pipes, pumps and valves,
// one row of id 1 in project, simulation_settings, raw_controls and controls, and a known type or
// none on patterns and curves.
EpanetJsFixture applicationSchemaEpanetJsProject();

}  // namespace velto::test
