// Every diagnostic of the epanet-js import's driver, validation, settings and element converters in
// one table: each row is the smallest change of one sound project that gives the diagnostic, with
// its severity, table, epanet-js id and exact message and the import's success. A companion check
// reads those converters' sources and fails for a code that has no row.

#include <velto/epanet_js/epanet_js_conversion.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <limits>

using namespace velto::epanet_js;

namespace {

using Severity = EpanetJsConversionDiagnosticSeverity;
using Snapshot = EpanetJsProjectSnapshot;

// Builds a table of the snapshot from a column list and positional cells, and puts it in place of
// any table already held under that name. Every helper below that writes a table goes through
// here, so a second write to the same table drops the first one's rows and columns instead of
// adding to them. A change that needs two rows or two settings at once has to give them in one
// call or edit the stored table afterwards.
void diagnosticsTable(Snapshot& s, const QString& name, const QStringList& columns,
                      const QList<QVariantList>& rows) {
  EpanetJsTableSnapshot table;
  table.name = name;
  table.columns = columns;
  for (const QVariantList& cells : rows) {
    EpanetJsRow row;
    for (qsizetype i = 0; i < columns.size(); ++i) {
      // A row with fewer cells than columns is filled up with null values, and cells beyond the
      // last column are ignored. The demand rows use this: three cells against the four columns
      // customer_point_id, ordinal, base_demand and pattern_id leave pattern_id null, which means
      // a demand without a pattern.
      row.insert(columns.at(i), i < cells.size() ? cells.at(i) : QVariant());
    }
    table.rows.append(row);
  }
  // The map key and the table's own name are the same text here, and code that adds a table by
  // another way should keep them equal. Inserting under a name that exists replaces the old table
  // whole.
  s.tables.insert(name, table);
}

// The unit names of the sound project. Each one has to be present for the project to convert with
// no diagnostic: the row that takes out 'power' shows that a missing unit is inferred with a
// warning. There is no roughness unit, because a missing one is reported for the Darcy-Weisbach
// formula and the sound project uses H-W.
QJsonObject diagnosticsUnits() {
  // The customer demand unit is spelled 'l/s' while the flow unit is 'LPS', so an expected message
  // shows which of the two units the converter used: junction demands are reported with 'LPS',
  // customer demands with 'l/s'.
  return {{"flow", "LPS"},          {"elevation", "m"}, {"head", "m"},      {"level", "m"},
          {"length", "m"},          {"headloss", "m"},  {"diameter", "mm"}, {"pressure", "mwc"},
          {"volume", "m^3"},        {"power", "kW"},    {"waterAge", "hr"}, {"chemicalConcentration", "mg/L"},
          {"customerDemand", "l/s"}};
}

// Writes the project table with sound settings around the given units. The table is replaced, so a
// pipe library or another changed setting placed there earlier is lost; a row that needs such a
// change together with a unit has to build one settings object that holds both.
void diagnosticsSettings(Snapshot& s, const QJsonObject& units) {
  // The unique id is fixed, since a project without a valid one gets a generated UUID and a
  // warning, and then no row could start from a project without diagnostics. The projection is
  // given as text for the same reason: a missing one is a warning too.
  const QJsonObject settings{{"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                             {"projection", "EPSG:4326"},
                             {"headlossFormula", "H-W"},
                             {"units", units}};
  // The settings live in one cell as JSON text, not as separate columns, so the converter has to
  // parse them just as it does for a stored project.
  diagnosticsTable(s, "project", {"settings"}, {{QString::fromUtf8(QJsonDocument(settings).toJson())}});
}

// Reservoir 1, junctions 2 and 3, tank 4, pipes 10 and 11, pump 20 (3 to 4), TCV 40 (2 to 3),
// pattern 5, curves 21 (pump head), 24 (efficiency), 25 (valve headloss), 26 (valve characteristic),
// customer point 30 on junction 2 with one demand. Converts with no diagnostic.
Snapshot diagnosticsProject() {
  // Ids are unique within the nodes and within the links, as the rows for ambiguous ids need a
  // clean start. Rows pick records by these numbers and expect them in their messages, so
  // renumbering or relabelling a record here means changing the rows that name it.
  Snapshot s;
  diagnosticsSettings(s, diagnosticsUnits());
  diagnosticsTable(s, "reservoirs", {"id", "label", "coord_x", "coord_y", "head"},
                   {{qlonglong(1), "R1", 10.0, 50.0, 90.0}});
  diagnosticsTable(s, "junctions", {"id", "label", "coord_x", "coord_y", "elevation"},
                   {{qlonglong(2), "J2", 10.001, 50.0, 50.0}, {qlonglong(3), "J3", 10.002, 50.0, 45.0}});
  // The tank gives every length and volume field that the import reads, with min_volume at 0.0 and
  // not null. That zero still has to be converted, which is why a bad volume unit is enough to
  // give the tank an error.
  diagnosticsTable(s, "tanks",
                   {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level",
                    "max_level", "diameter", "min_volume"},
                   {{qlonglong(4), "T4", 10.003, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0}});
  diagnosticsTable(s, "pipes",
                   {"id", "label", "start_node_id", "end_node_id", "length", "diameter", "roughness"},
                   {{qlonglong(10), "P10", qlonglong(1), qlonglong(2), 100.0, 200.0, 120.0},
                    {qlonglong(11), "P11", qlonglong(2), qlonglong(3), 100.0, 150.0, 120.0}});
  // No record of the sound project refers to pattern 5, so rows can break it, remove its id or
  // repeat it without also causing a missing reference elsewhere. The multipliers are JSON text,
  // which lets a row cut the text short, as in '[1,'.
  diagnosticsTable(s, "patterns", {"id", "label", "multipliers"}, {{qlonglong(5), "PAT", "[1, 1.5]"}});
  // The order of these curves counts: a row below breaks the efficiency curve through rows[1], so
  // a curve put in front of it would change which one is broken. Each of the four types appears
  // once, which also lets a row refer to an existing curve of the wrong type, such as id 21 as a
  // volume curve.
  diagnosticsTable(s, "curves", {"id", "label", "type", "points"},
                   {{qlonglong(21), "H", "pump", "[[1, 30], [2, 25], [3, 15]]"},
                    {qlonglong(24), "E", "efficiency", "[[1, 70]]"},
                    {qlonglong(25), "GL", "headloss", "[[1, 2]]"},
                    {qlonglong(26), "PC", "valve", "[[0, 0], [100, 100]]"}});
  // The pump runs on constant power and names no curve. Rows about its head curve therefore clear
  // the power first, so that the pump depends on the curve under test.
  diagnosticsTable(s, "pumps", {"id", "label", "start_node_id", "end_node_id", "power"},
                   {{qlonglong(20), "PU", qlonglong(3), qlonglong(4), 5.0}});
  // A TCV setting is not a pressure or a flow, so a bad pressure or flow unit does not touch this
  // valve as it stands. The rows for those units change valve_kind first, to PRV, PBV or PSV for
  // pressure and FCV for flow.
  diagnosticsTable(s, "valves",
                   {"id", "label", "start_node_id", "end_node_id", "valve_kind", "diameter", "setting"},
                   {{qlonglong(40), "V", qlonglong(2), qlonglong(3), "TCV", 100.0, 2.0}});
  // The point sits exactly on junction 2 and is attached by junction_id alone. Columns for a pipe
  // and a snap coordinate are absent, and the rows about pipe attachment add them.
  diagnosticsTable(s, "customer_points", {"id", "label", "coord_x", "coord_y", "junction_id"},
                   {{qlonglong(30), "C", 10.001, 50.0, qlonglong(2)}});
  diagnosticsTable(s, "customer_point_demands", {"customer_point_id", "ordinal", "base_demand"},
                   {{qlonglong(30), qlonglong(1), 0.5}});
  return s;
}

// Sets one cell of the row with that id (the column is added when the table lacks it).
void diagnosticsCell(Snapshot& s, const QString& table, qint64 id, const QString& column,
                     const QVariant& value) {
  // Indexing the map adds an empty table when the name is not there, so a misspelled table name
  // changes no cell and reports nothing here. The row that used it would then fail in the test,
  // since its diagnostic is not found.
  EpanetJsTableSnapshot& t = s.tables[table];
  // Putting the cell into the row is not enough, because the converters also look at the column
  // list: the row for a missing endpoint column removes end_node_id from that list alone, leaves
  // the cells in place, and still gets its error.
  if (!t.columns.contains(column)) {
    t.columns << column;
  }
  for (EpanetJsRow& row : t.rows) {
    // Rows are found by the id they hold at this moment, and each row with that id is changed.
    // Once a call has changed the id cell itself, later calls must use the new id, so other cells
    // of such a record are best set before its id.
    if (row.value("id").toLongLong() == id) {
      row.insert(column, value);
    }
  }
}

// Starts from the sound units every time, so two calls do not add up. Setting 'head' to 'cubit'
// and then 'level' to 'cubit' leaves 'head' back at 'm'. It also rewrites the project table, which
// undoes any other change made to the settings before it.
void diagnosticsUnit(Snapshot& s, const QString& key, const QString& unit) {
  QJsonObject units = diagnosticsUnits();
  units.insert(key, unit);
  diagnosticsSettings(s, units);
}

// The sound settings with some keys replaced (a null value removes the key), and a pipe library
// when one is given.
void diagnosticsSettingsChanged(Snapshot& s, const QJsonObject& changes, const QString& pipeLibrary = {}) {
  // The same base as diagnosticsSettings, written out here because that helper takes no changes
  // other than the units. The two must stay equal, or rows of this helper would start from a
  // different project than the one the test checks first.
  QJsonObject settings{{"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                       {"projection", "EPSG:4326"},
                       {"headlossFormula", "H-W"},
                       {"units", diagnosticsUnits()}};
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    // Removing the key and giving it an empty value are different cases to the import. A null
    // takes 'projection' out and gives the missing-projection warning, while an empty object stays
    // in and gives the empty-projection one. As null is used for removal, a setting that is stored
    // as null cannot be made with this helper.
    if (it.value().isNull()) {
      settings.remove(it.key());
    } else {
      settings.insert(it.key(), it.value());
    }
  }
  QStringList columns{"settings"};
  QVariantList cells{QString::fromUtf8(QJsonDocument(settings).toJson())};
  // Without a library the column is left out as well, so the project table has the same single
  // column as in the sound project. A given library is passed on as raw text, so that a row can
  // supply JSON of the wrong shape, such as an object where an array is expected.
  if (!pipeLibrary.isEmpty()) {
    columns << "pipe_library";
    cells << pipeLibrary;
  }
  diagnosticsTable(s, "project", columns, {cells});
}

// The sound project has no simulation_settings table, and this adds one with a single row. A later
// call replaces the data, so all keys that a case needs have to come in one object, such as the
// reaction order together with the coefficient it applies to.
void diagnosticsSimulation(Snapshot& s, const QJsonObject& data) {
  diagnosticsTable(s, "simulation_settings", {"data"}, {{QString::fromUtf8(QJsonDocument(data).toJson())}});
}

// The text is stored as it comes, with no check that it is JSON, so that rows can hand over '{}'
// where an array is expected or '[]' where an object is. The single row gets id 1.
void diagnosticsData(Snapshot& s, const QString& table, const QString& data) {
  diagnosticsTable(s, table, {"id", "data"}, {{qlonglong(1), data}});
}

// Wraps one simple control in the JSON of raw_controls. The text goes between quotes without
// escaping, so it must not hold a double quote or a backslash, while the references go in bare and
// must be a JSON array themselves. Both are filled in one pass, so a percent sign in the text is
// not taken for the second place.
QString rawSimple(const QString& text, const QString& references) {
  return QStringLiteral(R"({"simple": [{"template": "%1", "assetReferences": %2}]})").arg(text, references);
}

// The same wrapping for one rule, under the key 'rules'. The position of an entry in the
// references is its placeholder number: with two entries, {{0}} and {{1}} can be resolved, and
// {{3}} gives the missing-placeholder error.
QString rawRule(const QString& text, const QString& references) {
  return QStringLiteral(R"({"rules": [{"template": "%1", "assetReferences": %2}]})").arg(text, references);
}

// One expected diagnostic and the change that brings it about. Several rows may share a code,
// since one code can be reported with different messages or for different tables, and each of
// those gets its own row.
struct DiagnosticRow {
  const char* code;
  Severity severity;
  // Empty for a diagnostic about the project as a whole. Otherwise it is the source table's name
  // as the import reports it, not always the table that the change touches.
  const char* table;
  // Holds no value where the diagnostic is not tied to a record, as with settings or controls.
  // That is different from an id of zero, and the comparison keeps the two apart.
  std::optional<qint64> id;
  // Compared as a whole with the text of the import, so rewording a message in a converter means
  // changing it here as well. Units, ids, indexes and trimmed or upper-cased names inside it are
  // part of the check.
  QString message;
  // Applied to a freshly built sound project, so a change can count on the ids and values above
  // and need not undo anything for the rows after it.
  std::function<void(Snapshot&)> change;
  // Reruns a converter on the converted result, for a state that only a network made beside the
  // import can hold.
  std::function<void(EpanetJsProjectConversionResult&, const Snapshot&)> rerun = {};
};

// Builds the table on the first call and gives the same list to both tests. The small functions at
// the top do not change anything themselves: each returns a closure that holds its arguments and
// edits a snapshot when the test runs it. As the list outlives this call, those closures capture
// by value; a reference to a local or a parameter would be dead by the time the test uses it.
const QList<DiagnosticRow>& diagnosticRows() {
  using S = Severity;
  // The column is kept as a bare pointer, which works because the rows pass string literals, and
  // those last as long as the program. A pointer into a temporary string would not survive until
  // the change is run.
  const auto pumpCell = [](const char* column, QVariant value) {
    return [column, value](Snapshot& s) { diagnosticsCell(s, "pumps", 20, column, value); };
  };
  // Takes several cells because some diagnostics need more than one to change: a GPV with a curve
  // of the wrong type needs both valve_kind and curve_id. The map is walked in key order, not in
  // the order written, which is harmless as long as the id is not among the cells.
  const auto valveCells = [](QVariantMap cells) {
    return [cells](Snapshot& s) {
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        diagnosticsCell(s, "valves", 40, it.key(), it.value());
      }
    };
  };
  // The same for customer point 30. An attachment to a pipe is put together here from pipe_id,
  // junction_id and the two snap cells; leaving out the snap cells is itself a case, which makes
  // the import project the point onto the pipe.
  const auto pointCells = [](QVariantMap cells) {
    return [cells](Snapshot& s) {
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        diagnosticsCell(s, "customer_points", 30, it.key(), it.value());
      }
    };
  };
  // Replaces the whole demand table instead of editing a cell, because that table has no id column
  // and diagnosticsCell finds its rows by id. Customer point 30 is then left with the one demand
  // given here, or with none when the row names another point, such as 31.
  const auto demand = [](QVariantList cells) {
    return [cells](Snapshot& s) {
      diagnosticsTable(s, "customer_point_demands",
                       {"customer_point_id", "ordinal", "base_demand", "pattern_id"}, {cells});
    };
  };
  // The limit in this message is counted in bytes of UTF-8, not in letters. The rows test both
  // ways past it: 32 times the letter V is 32 bytes, and 16 times U+00E9 is only 16 letters but
  // also 32 bytes, as each takes two.
  const auto notAnId = [](const QString& table, qint64 id, const QString& text, const QString& generated) {
    return QStringLiteral(
               "epanet-js %1 id %2 has label '%3', which is not a valid EPANET ID (an ID has 1 to "
               "31 bytes and no spaces, tabs, double quotes or semicolons); VELTO generated id '%4'.")
        .arg(table, QString::number(id), text, generated);
  };
  const auto noText = [](const QString& table, qint64 id, const QString& shown, const QString& generated) {
    return QStringLiteral(
               "epanet-js %1 id %2 has label '%3', which holds a NUL, a control character or "
               "bytes that are not UTF-8; VELTO generated id '%4'.")
        .arg(table, QString::number(id), shown, generated);
  };
  // Builds the generated id from the table and record id already in the message, so tables 'pumps'
  // and 20 end in 'pumps-20'. This holds while that plain id is free; where a label has already
  // taken it, the id gets a suffix and this function does not fit. Kind and name space differ
  // because a tank can repeat a junction's label, both being nodes.
  const auto repeated = [](const QString& table, qint64 id, const QString& text, const QString& kind,
                           const QString& space) {
    return QStringLiteral(
               "epanet-js %1 id %2 has label '%3': %4 ID is duplicated in the EPANET %5 "
               "namespace; VELTO generated id '%1-%2'.")
        .arg(table, QString::number(id), text, kind, space);
  };
  // Works for a record of any table with an id. The text is held as a full string and not as a C
  // pointer, so a label with a NUL in the middle reaches the snapshot uncut.
  const auto label = [](const char* table, qint64 id, QString text) {
    return [table, id, text](Snapshot& s) { diagnosticsCell(s, table, id, "label", text); };
  };
  // The sound project has no junction_demands table, so this adds one with a single row. As with
  // customer demands, three cells leave pattern_id null, and a fourth names a pattern.
  const auto junctionDemand = [](QVariantList cells) {
    return [cells](Snapshot& s) {
      diagnosticsTable(s, "junction_demands", {"junction_id", "ordinal", "base_demand", "pattern_id"},
                       {cells});
    };
  };
  // The settings and the unit lie in different tables, so the two writes do not disturb each
  // other. Without a unit key the project table stays as it was.
  const auto simulation = [](QJsonObject data, QString unitKey = {}, QString unit = {}) {
    return [data, unitKey, unit](Snapshot& s) {
      diagnosticsSimulation(s, data);
      if (!unitKey.isEmpty()) {
        diagnosticsUnit(s, unitKey, unit);
      }
    };
  };
  // Changes junction 2, which stands for the node tables in the rows on quality, sources and
  // emitters. An empty map of cells with a unit would still be valid, and an empty unit leaves the
  // sound 'mg/L' in place.
  const auto junctionQuality = [](QVariantMap cells, QString analysis = {}, QString chemical = {}) {
    return [cells, analysis, chemical](Snapshot& s) {
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        diagnosticsCell(s, "junctions", 2, it.key(), it.value());
      }
      if (!analysis.isEmpty()) {
        diagnosticsSimulation(s, {{"qualitySimulationType", analysis}});
      }
      if (!chemical.isEmpty()) {
        diagnosticsUnit(s, "chemicalConcentration", chemical);
      }
    };
  };
  // Tank cells, and where needed the reaction settings and the chemical unit. The three belong
  // together for the bulk reaction: with order 2 the coefficient depends on the concentration
  // unit, so the row needs the coefficient, the order and the bad unit 'ppx' at once.
  const auto tankCells = [](QVariantMap cells, QJsonObject simulation = {}, QString chemical = {}) {
    return [cells, simulation, chemical](Snapshot& s) {
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        diagnosticsCell(s, "tanks", 4, it.key(), it.value());
      }
      if (!simulation.isEmpty()) {
        diagnosticsSimulation(s, simulation);
      }
      if (!chemical.isEmpty()) {
        diagnosticsUnit(s, "chemicalConcentration", chemical);
      }
    };
  };
  // An empty map changes no cell, so a row can test a unit against the sound pipe: length 100 with
  // the unit 'cubit'. With a cell and a unit together it tests overflow: a diameter of 1e308
  // inches is finite, but multiplied by 25.4 for millimetres it passes the largest double, about
  // 1.8e308.
  const auto pipeCells = [](QVariantMap cells, QJsonObject simulation = {}, QString unitKey = {},
                            QString unit = {}) {
    return [cells, simulation, unitKey, unit](Snapshot& s) {
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        diagnosticsCell(s, "pipes", 10, it.key(), it.value());
      }
      if (!simulation.isEmpty()) {
        diagnosticsSimulation(s, simulation);
      }
      if (!unitKey.isEmpty()) {
        diagnosticsUnit(s, unitKey, unit);
      }
    };
  };
  // The data is the text of the controls cell. For a structured control without an id the expected
  // messages use 'control-' and its position counted from 1, so the first one is 'control-1'.
  const auto controls = [](QString data, QString levelUnit = {}) {
    return [data, levelUnit](Snapshot& s) {
      diagnosticsData(s, "controls", data);
      if (!levelUnit.isEmpty()) {
        diagnosticsUnit(s, "level", levelUnit);
      }
    };
  };
  // The optional unit serves the trigger rows. The same template gives a pressure trigger when
  // {{1}} is junction 2 and a level trigger when it is tank 4, and only the matching unit is made
  // bad, so the row shows which unit the import picks for which node.
  const auto raw = [](QString data, QString unitKey = {}, QString unit = {}) {
    return [data, unitKey, unit](Snapshot& s) {
      diagnosticsData(s, "raw_controls", data);
      if (!unitKey.isEmpty()) {
        diagnosticsUnit(s, unitKey, unit);
      }
    };
  };
  // The inside of a control object without its braces, so that rows can add an 'on' or 'off'
  // action, or an id in front. Pump 20 and tank 4 are both valid here, which leaves the action as
  // the one thing that can be wrong.
  const QString level = R"("type": "level-setting", "linkId": 20, "tankId": 4)";
  // References for a simple control that acts on pipe 10 and is triggered by tank 4. Only the link
  // is marked as the action's target; the row for a wrong role leaves that mark out and is refused
  // at placeholder 0.
  const QString pipeTank = R"([{"assetId": 10, "isActionTarget": true}, {"assetId": 4}])";
  // The same for a rule, in the other order: a rule names its premise first, so the tank is
  // placeholder 0 and the pump, marked as the target, is placeholder 1.
  const QString tankPump = R"([{"assetId": 4}, {"assetId": 20, "isActionTarget": true}])";
  // The action shared by the rules that go wrong in their premise or their references. It uses
  // placeholder 1, so the references of such a row must hold the pump as their second entry. It
  // begins with a space because it is joined straight onto the premise.
  const QString then = " THEN PUMP {{1}} STATUS = OPEN";
  // Built once, however many tests ask for it. Every expected message and closure is finished
  // here, so a change of a row's data at run time would be seen by both tests; the list is const
  // to rule that out.
  static const QList<DiagnosticRow> rows{
      // The driver, identities, patterns, curves and pipes.
      {"generated-project-uuid", S::Warning, "", std::nullopt,
       "The epanet-js project has no valid settings.uniqueId; VELTO generated a deterministic project UUID "
       "from the "
       "project contents.",
       [](Snapshot& s) {
         // The settings are written without uniqueId. Projection, formula and units are repeated
         // because leaving them out too would add their own warnings.
         const QJsonObject settings{
             {"projection", "EPSG:4326"}, {"headlossFormula", "H-W"}, {"units", diagnosticsUnits()}};
         diagnosticsTable(s, "project", {"settings"},
                          {{QString::fromUtf8(QJsonDocument(settings).toJson())}});
       }},
      {"no-convertible-entities", S::Error, "", std::nullopt,
       "The epanet-js project contains no entity ids that VELTO can convert.",
       [](Snapshot& s) {
         // Takes away every table of the sound project except the project table itself. The
         // settings stay sound, so what is left is a valid project with nothing in it to convert,
         // which the import treats as an error and not as an empty success.
         for (const char* table : {"reservoirs", "junctions", "tanks", "pipes", "pumps", "valves", "patterns",
                                   "curves", "customer_points", "customer_point_demands"}) {
           s.tables.remove(table);
         }
       }},
      {"generated-entity-id", S::Warning, "pumps", 20,
       "epanet-js pumps id 20 has no label; VELTO generated id 'pumps-20'.", pumpCell("label", "  ")},
      // Labels the run cannot take as IDs keep their records under a generated id, in the words of
      // the checks the editors ask at Save.
      {"invalid-entity-label", S::Warning, "junctions", 3, notAnId("junctions", 3, "J 3", "junctions-3"),
       label("junctions", 3, "J 3")},
      {"invalid-entity-label", S::Warning, "pipes", 11, notAnId("pipes", 11, "P;11", "pipes-11"),
       label("pipes", 11, "P;11")},
      {"invalid-entity-label", S::Warning, "valves", 40, notAnId("valves", 40, QString(32, 'V'), "valves-40"),
       label("valves", 40, QString(32, 'V'))},
      {"invalid-entity-label", S::Warning, "curves", 21,
       notAnId("curves", 21, QString(16, QChar(0x00e9)), "curves-21"),
       label("curves", 21, QString(16, QChar(0x00e9)))},
      {"invalid-entity-label", S::Warning, "junctions", 3, noText("junctions", 3, "J\\u00003", "junctions-3"),
       label("junctions", 3, QString("J") + QChar(0) + QString("3"))},
      {"invalid-entity-label", S::Warning, "tanks", 4,
       noText("tanks", 4, QString("T") + QChar(0xfffd), "tanks-4"),
       label("tanks", 4, QString("T") + QChar(0xfffd))},
      {"duplicate-entity-label", S::Warning, "junctions", 3,
       repeated("junctions", 3, "J2", "Junction", "node"), label("junctions", 3, "J2")},
      {"duplicate-entity-label", S::Warning, "pipes", 11, repeated("pipes", 11, "P10", "Pipe", "link"),
       label("pipes", 11, "P10")},
      {"duplicate-entity-label", S::Warning, "tanks", 4, repeated("tanks", 4, "J2", "Tank", "node"),
       label("tanks", 4, "J2")},
      {"duplicate-entity-label", S::Warning, "pumps", 20,
       repeated("pumps", 20, "junctions-3", "Pump", "link"),
       [](Snapshot& s) {
         // Pipe 10 comes before the pump and keeps the label, so the pump is the one reported. The
         // label has the form of an id that would be generated for a junction, yet the pump's new
         // id is still made from its own table and number, 'pumps-20'.
         diagnosticsCell(s, "pipes", 10, "label", "junctions-3");
         diagnosticsCell(s, "pumps", 20, "label", "junctions-3");
       }},
      // A generated id that meets a label of the project takes the next one.
      {"invalid-entity-label", S::Warning, "junctions", 3, notAnId("junctions", 3, "J 3", "junctions-3-2"),
       [](Snapshot& s) {
         // Junction 3 needs a generated id because of the space in its label. The plain choice,
         // 'junctions-3', is held by the reservoir, which is a node as well, so the first suffix
         // is tried and the result is 'junctions-3-2'.
         diagnosticsCell(s, "junctions", 3, "label", "J 3");
         diagnosticsCell(s, "reservoirs", 1, "label", "junctions-3");
       }},
      {"invalid-pattern-multipliers", S::Warning, "patterns", 5,
       "epanet-js pattern id 5 has invalid multipliers JSON and was skipped.",
       [](Snapshot& s) { s.tables["patterns"].rows[0].insert("multipliers", "[1,"); }},
      {"invalid-pattern-multipliers", S::Warning, "patterns", 5,
       "epanet-js pattern id 5 contains invalid or empty multipliers and was skipped.",
       [](Snapshot& s) { s.tables["patterns"].rows[0].insert("multipliers", "[]"); }},
      {"invalid-curve-points", S::Warning, "curves", 24,
       "epanet-js curve id 24 has invalid or empty point data and was skipped.",
       [](Snapshot& s) { s.tables["curves"].rows[1].insert("points", "[]"); }},
      {"invalid-pipe-installation-year", S::Warning, "pipes", 10,
       "epanet-js pipe id 10 has invalid installation year; VELTO left date_installed unset.",
       pipeCells({{"year", 0}})},
      {"unsupported-pipe-length", S::Error, "pipes", 10,
       "VELTO cannot convert epanet-js pipe id 10 length with unit 'cubit'.",
       pipeCells({}, {}, "length", "cubit")},
      {"unsupported-pipe-diameter", S::Error, "pipes", 10,
       "VELTO cannot convert epanet-js pipe id 10 diameter with unit 'mm'.", pipeCells({{"diameter", 0.0}})},
      {"unsupported-pipe-diameter", S::Error, "pipes", 10,
       "VELTO cannot convert epanet-js pipe id 10 diameter with unit 'in'.",
       pipeCells({{"diameter", 1e308}}, {}, "diameter", "in")},
      {"invalid-pipe-roughness", S::Error, "pipes", 10,
       "epanet-js pipe id 10 has invalid explicit roughness.", pipeCells({{"roughness", -1.0}})},
      {"invalid-pipe-minor-loss", S::Error, "pipes", 10, "epanet-js pipe id 10 has invalid minor_loss.",
       pipeCells({{"minor_loss", -1.0}})},
      {"unknown-pipe-status", S::Error, "pipes", 10,
       "epanet-js pipe id 10 has unknown initial_status 'half'.", pipeCells({{"initial_status", "half"}})},
      {"missing-pipe-material-reference", S::Error, "pipes", 10,
       "epanet-js pipe id 10 uses material 'Iron' for roughness, but that material is not present in "
       "project.pipe_library.",
       pipeCells({{"roughness", QVariant()}, {"material", "Iron"}})},
      {"missing-pipe-material-age", S::Error, "pipes", 10,
       "epanet-js pipe id 10 uses material-library roughness but has no valid installation year.",
       [](Snapshot& s) {
         // Without an explicit roughness the pipe falls back on its material, and a material's
         // roughness goes by age. The pipes table has no year column, so there is no installation
         // year to work the age out from.
         diagnosticsCell(s, "pipes", 10, "roughness", QVariant());
         diagnosticsCell(s, "pipes", 10, "material", "Iron");
         // Edits the stored project table in place, which keeps the sound settings cell next to
         // the new library column. The library has to contain 'Iron': without it the import would
         // report the missing material and not the missing year.
         EpanetJsTableSnapshot& project = s.tables["project"];
         project.columns << "pipe_library";
         // One entry is enough, as the import fails before it has an age to look up. The column
         // has to be listed as well as filled, which the line before this one does.
         project.rows[0].insert("pipe_library",
                                R"([{"label": "Iron", "entries": [{"age": 0, "roughness": 120}]}])");
       }},
      {"unsupported-pipe-roughness-unit", S::Error, "pipes", 10,
       "VELTO cannot convert Darcy-Weisbach roughness for epanet-js pipe id 10.",
       [](Snapshot& s) {
         // Two settings have to change at once, the formula and a unit, so the settings object is
         // built here in full. The helper for units would put the formula back to H-W, where the
         // roughness has no unit to convert.
         QJsonObject units = diagnosticsUnits();
         units.insert("roughness", "cubit");
         const QJsonObject settings{{"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                                    {"projection", "EPSG:4326"},
                                    {"headlossFormula", "D-W"},
                                    {"units", units}};
         diagnosticsTable(s, "project", {"settings"},
                          {{QString::fromUtf8(QJsonDocument(settings).toJson())}});
         // Pipe 11 has an explicit roughness of 120 too and would meet the same bad unit. With its
         // cell cleared, pipe 10 is the one pipe left with a value to convert.
         diagnosticsCell(s, "pipes", 11, "roughness", QVariant());
       }},
      // Id registration, references and the projection.
      {"missing-id-column", S::Error, "patterns", std::nullopt,
       "epanet-js table 'patterns' has no id column.",
       [](Snapshot& s) {
         // Nothing refers to pattern 5, so leaving the id column out of this table does not also
         // break a reference. The diagnostic names the table but no record, as a row without an id
         // cannot be named.
         diagnosticsTable(s, "patterns", {"label", "multipliers"}, {{"PAT", "[1]"}});
       }},
      {"invalid-source-id", S::Error, "patterns", std::nullopt,
       "epanet-js table 'patterns' contains a row with a non-integer id.",
       [](Snapshot& s) { s.tables["patterns"].rows[0].insert("id", "five"); }},
      {"duplicate-source-id", S::Error, "patterns", 5, "epanet-js table 'patterns' contains duplicate id 5.",
       [](Snapshot& s) { s.tables["patterns"].rows.append(s.tables["patterns"].rows[0]); }},
      // Registration refuses only a map without a project, which the driver never leaves.
      {"id-map-registration-failed", S::Error, "patterns", 5,
       "Cannot register epanet-js ids without a project UUID.", [](Snapshot&) {},
       [](EpanetJsProjectConversionResult& result, const Snapshot& s) {
         // A fresh result has no project UUID, which is the state this diagnostic needs. It also
         // throws away what the normal conversion just produced, so the diagnostics looked at
         // afterwards come from the registration call alone.
         result = EpanetJsProjectConversionResult();
         EpanetJsValidation::registerEntityIds(s, result);
       }},
      {"ambiguous-node-id", S::Error, "junctions", 2,
       "epanet-js node id 2 occurs in multiple tables: junctions, tanks.",
       [](Snapshot& s) {
         // Junction 2 exists already, and node ids are shared by reservoirs, junctions and tanks.
         // The diagnostic is filed under the first table that holds the id, here junctions, and
         // its message lists both. The new tank gives only an id and a label, since the conflict
         // does not depend on its other fields.
         s.tables["tanks"].rows.append(EpanetJsRow{{"id", qlonglong(2)}, {"label", "T2"}});
       }},
      {"ambiguous-link-id", S::Error, "pipes", 10,
       "epanet-js link id 10 occurs in multiple tables: pipes, valves.",
       [](Snapshot& s) { diagnosticsCell(s, "valves", 40, "id", qlonglong(10)); }},
      {"invalid-node-reference", S::Error, "pipes", 10,
       "epanet-js pipes id 10 has a non-integer start_node_id.", pipeCells({{"start_node_id", "one"}})},
      {"missing-node-reference", S::Error, "pipes", 10,
       "epanet-js pipes id 10 references missing node id 99 through end_node_id.",
       pipeCells({{"end_node_id", 99}})},
      {"ambiguous-node-reference", S::Error, "pipes", 10,
       "epanet-js node id 2 occurs in multiple node tables: junctions, tanks.",
       [](Snapshot& s) {
         // The same second node 2 as for ambiguous-node-id, but seen from a link: pipe 10 ends at
         // node 2, and the reference can no longer be resolved to one table. A single change gives
         // both diagnostics, one on the node and one on the pipe.
         s.tables["tanks"].rows.append(EpanetJsRow{{"id", qlonglong(2)}, {"label", "T2"}});
       }},
      {"missing-endpoint-column", S::Error, "valves", std::nullopt,
       "epanet-js table 'valves' is missing start_node_id or end_node_id.",
       [](Snapshot& s) { s.tables["valves"].columns.removeAll("end_node_id"); }},
      {"missing-project-projection", S::Warning, "", std::nullopt,
       "The epanet-js project has no projection metadata; VELTO assumes its stored coordinates are WGS84 "
       "longitude/latitude for compatibility with older save files.",
       [](Snapshot& s) {
         // Null makes the helper drop the key, as in a save file that never stored a projection.
         // This is only a warning, since the import goes on and takes the coordinates as longitude
         // and latitude.
         diagnosticsSettingsChanged(s, {{"projection", QJsonValue::Null}});
       }},
      {"empty-project-projection", S::Warning, "", std::nullopt,
       "The epanet-js project has empty projection metadata; VELTO assumes its stored coordinates are WGS84 "
       "longitude/latitude.",
       [](Snapshot& s) {
         // The key is present but its object is empty, which has a message of its own although the
         // import goes on in the same way as for a missing key.
         diagnosticsSettingsChanged(s, {{"projection", QJsonObject()}});
       }},
      {"invalid-project-projection", S::Error, "", std::nullopt,
       "The epanet-js project projection metadata has an unsupported data type.",
       [](Snapshot& s) {
         // A JSON number is neither text nor an object, so it is refused, even though the digits
         // are those of the sound value 'EPSG:4326'. Unlike a missing or empty projection this is
         // an error.
         diagnosticsSettingsChanged(s, {{"projection", 4326}});
       }},
      {"unsupported-local-grid-projection", S::Error, "", std::nullopt,
       "The epanet-js project uses a non-georeferenced X-Y grid. VELTO does not yet import local-grid .ejsdb "
       "geometry because mapping those coordinates into WGS84 would require inventing a geographic location.",
       [](Snapshot& s) {
         // Here the projection is understood, and that is why the import stops: grid coordinates
         // have no place on the globe, so they cannot be used as longitude and latitude.
         diagnosticsSettingsChanged(s, {{"projection", QJsonObject{{"type", "Local Grid"}}}});
       }},
      // Units and simulation settings.
      {"inferred-unit", S::Warning, "", std::nullopt, "Missing epanet-js unit 'power'; using 'kW'.",
       [](Snapshot& s) {
         // The unit helper can replace a unit but not remove one, so the whole units object is
         // passed as a changed setting. The pump's power of 5 is then read in the inferred 'kW'.
         QJsonObject units = diagnosticsUnits();
         units.remove("power");
         diagnosticsSettingsChanged(s, {{"units", units}});
       }},
      {"inferred-unit", S::Warning, "", std::nullopt,
       "Missing epanet-js Darcy-Weisbach roughness unit; using 'mm' based on flow unit 'LPS'.",
       [](Snapshot& s) {
         // The formula alone is changed. The sound units name no roughness unit, and with D-W the
         // import needs one, so it picks 'mm' from the flow unit 'LPS'.
         diagnosticsSettingsChanged(s, {{"headlossFormula", "D-W"}});
       }},
      {"unknown-headloss-formula", S::Warning, "project", std::nullopt,
       "epanet-js headloss formula 'MANNING' is unknown; VELTO kept its default formula.",
       [](Snapshot& s) {
         // The spaces and lower case are there on purpose: the message shows 'MANNING', so the
         // import trims the name and makes it upper case before it compares. The known formula
         // names are matched in the same way, whatever their case in the file.
         diagnosticsSettingsChanged(s, {{"headlossFormula", " manning "}});
       }},
      {"invalid-simulation-settings-json", S::Warning, "simulation_settings", std::nullopt,
       "epanet-js simulation_settings.data is not a valid JSON object; VELTO kept its simulation defaults.",
       [](Snapshot& s) { diagnosticsTable(s, "simulation_settings", {"data"}, {{"[1]"}}); }},
      {"invalid-time-setting", S::Warning, "simulation_settings", std::nullopt,
       "epanet-js timing.duration is not a non-negative whole number of seconds; VELTO kept its default.",
       simulation({{"timing", QJsonObject{{"duration", 1.5}}}})},
      {"unknown-demand-model", S::Warning, "simulation_settings", std::nullopt,
       "epanet-js demand model 'FDA' is unknown; VELTO kept its default demand model.",
       simulation({{"demandModel", "fda"}})},
      {"invalid-specific-gravity", S::Error, "simulation_settings", std::nullopt,
       "epanet-js specific gravity must be finite and greater than zero.",
       simulation({{"specificGravity", 0}})},
      {"unsupported-pressure-unit", S::Warning, "simulation_settings", std::nullopt,
       "VELTO cannot convert epanet-js pressure unit 'cubit' for requiredPressure; the default was kept.",
       simulation({{"requiredPressure", 20}}, "pressure", "cubit")},
      {"unsupported-head-error-unit", S::Warning, "simulation_settings", std::nullopt,
       "VELTO cannot convert epanet-js maximumHeadError with head unit 'cubit'; the default was kept.",
       simulation({{"maximumHeadError", 0.01}}, "head", "cubit")},
      {"unsupported-flow-change-unit", S::Warning, "simulation_settings", std::nullopt,
       "VELTO cannot convert epanet-js maximumFlowChange with flow unit 'cubit'; the default was kept.",
       simulation({{"maximumFlowChange", 0.01}}, "flow", "cubit")},
      {"invalid-wall-reaction-order", S::Error, "simulation_settings", std::nullopt,
       "epanet-js wall reaction order must be 0 or 1; EPANET supports no other wall kinetics.",
       simulation({{"reactionWallOrder", 2}})},
      {"unsupported-chemical-unit", S::Warning, "simulation_settings", std::nullopt,
       "Cannot convert concentration-dependent global bulk reaction coefficient for chemical unit 'ppx'.",
       simulation({{"reactionBulkOrder", 2}, {"reactionGlobalBulk", -0.1}}, "chemicalConcentration", "ppx")},
      {"unsupported-chemical-unit", S::Warning, "simulation_settings", std::nullopt,
       "Cannot convert reaction limiting concentration with chemical unit 'ppx'.",
       simulation({{"reactionLimitingPotential", 1}}, "chemicalConcentration", "ppx")},
      {"unsupported-reaction-unit-system", S::Warning, "simulation_settings", std::nullopt,
       "Cannot convert global wall reaction coefficient with the provided units.",
       simulation({{"reactionWallOrder", 0}, {"reactionGlobalWall", -0.1}}, "chemicalConcentration", "ppx")},
      {"unsupported-reaction-unit-system", S::Warning, "simulation_settings", std::nullopt,
       "Cannot convert reaction roughness correlation with the provided units.",
       simulation({{"reactionWallOrder", 0}, {"reactionRoughnessCorrelation", 1}}, "chemicalConcentration",
                  "ppx")},
      {"missing-energy-pattern-reference", S::Warning, "simulation_settings", std::nullopt,
       "epanet-js global energy price pattern does not reference an existing pattern; VELTO left it unset.",
       simulation({{"energyGlobalPatternId", 9}})},
      {"invalid-emitter-exponent", S::Error, "simulation_settings", std::nullopt,
       "epanet-js emitter exponent must be a finite positive value.", simulation({{"emitterExponent", 0}})},
      // The pipe material library.
      {"invalid-pipe-library-json", S::Error, "project", std::nullopt,
       "epanet-js project.pipe_library is not a valid JSON array.",
       [](Snapshot& s) { diagnosticsSettingsChanged(s, {}, R"({"label": "Iron"})"); }},
      {"invalid-pipe-material", S::Error, "project", std::nullopt,
       "epanet-js pipe library entry 0 is not an object.",
       [](Snapshot& s) { diagnosticsSettingsChanged(s, {}, "[5]"); }},
      {"invalid-pipe-material-label", S::Error, "project", std::nullopt,
       "epanet-js pipe library entry 0 has no material label.",
       [](Snapshot& s) { diagnosticsSettingsChanged(s, {}, R"([{"label": " "}])"); }},
      {"duplicate-pipe-material-label", S::Error, "project", std::nullopt,
       "epanet-js pipe library contains duplicate material label 'IRON'.",
       [](Snapshot& s) {
         // Labels are compared without regard to case, so 'Iron' and 'IRON' are the same material,
         // and the message gives the spelling of the later one. The second entry has no roughness
         // list, yet the repeated label is still reported, so that check does not wait for the
         // entries to be valid.
         diagnosticsSettingsChanged(
             s, {}, R"([{"label": "Iron", "entries": [{"age": 0, "roughness": 100}]}, {"label": "IRON"}])");
       }},
      {"invalid-pipe-material-entries", S::Error, "project", std::nullopt,
       "epanet-js pipe material 'Iron' has no roughness entries.",
       [](Snapshot& s) { diagnosticsSettingsChanged(s, {}, R"([{"label": "Iron", "entries": []}])"); }},
      {"invalid-pipe-material-entry", S::Error, "project", std::nullopt,
       "epanet-js pipe material 'Iron' entry 1 is not an object.",
       [](Snapshot& s) {
         // Entries are counted from 0 in these messages: the valid object is entry 0 and the
         // number 5 is entry 1. Structured controls and raw rules are counted from 1 instead.
         diagnosticsSettingsChanged(s, {},
                                    R"([{"label": "Iron", "entries": [{"age": 0, "roughness": 100}, 5]}])");
       }},
      {"invalid-pipe-material-age", S::Error, "project", std::nullopt,
       "epanet-js pipe material 'Iron' entry 0 has an invalid age.",
       [](Snapshot& s) {
         // The age has to be a whole number. 2.5 is a valid JSON number and not negative, so it is
         // refused for its fraction alone.
         diagnosticsSettingsChanged(s, {},
                                    R"([{"label": "Iron", "entries": [{"age": 2.5, "roughness": 100}]}])");
       }},
      {"duplicate-pipe-material-age", S::Error, "project", std::nullopt,
       "epanet-js pipe material 'Iron' contains duplicate age 10.",
       [](Snapshot& s) {
         // The two entries give different roughness values for age 10, so the age alone makes them
         // duplicates. Keeping both would leave the roughness at that age undecided.
         diagnosticsSettingsChanged(s, {},
                                    R"([{"label": "Iron", "entries": [{"age": 10, "roughness": 100}, )"
                                    R"({"age": 10, "roughness": 90}]}])");
       }},
      {"unsupported-pipe-material-roughness", S::Error, "project", std::nullopt,
       "VELTO cannot convert roughness for epanet-js pipe material 'Iron' at age 0.",
       [](Snapshot& s) {
         // Zero is a finite number but no usable roughness for Hazen-Williams, so it is reported
         // as a value that cannot be converted, with the material and age where it stands.
         diagnosticsSettingsChanged(s, {}, R"([{"label": "Iron", "entries": [{"age": 0, "roughness": 0}]}])");
       }},
      // Nodes, their demands and emitters.
      {"missing-node-value", S::Error, "reservoirs", 1,
       "epanet-js reservoirs id 1 is missing required field 'head'.",
       [](Snapshot& s) { diagnosticsCell(s, "reservoirs", 1, "head", QVariant()); }},
      {"unsupported-node-length", S::Error, "junctions", 2,
       "VELTO cannot convert epanet-js junctions id 2 field 'elevation' with unit 'm'.",
       junctionQuality({{"elevation", "high"}})},
      {"unsupported-node-length", S::Error, "tanks", 4,
       "VELTO cannot convert epanet-js tanks id 4 field 'max_level' with unit 'cubit'.",
       [](Snapshot& s) {
         // The sound units have a general 'level' of 'm', and this adds a key for one field,
         // maxLevel. The expected message names max_level with 'cubit', so the unit of the field
         // itself goes before the general one, and the tank's other levels still convert.
         QJsonObject units = diagnosticsUnits();
         units.insert("maxLevel", "cubit");
         diagnosticsSettingsChanged(s, {{"units", units}});
       }},
      {"unsupported-node-volume", S::Error, "tanks", 4,
       "VELTO cannot convert epanet-js tanks id 4 field 'min_volume' with unit 'cubit'.",
       [](Snapshot& s) { diagnosticsUnit(s, "volume", "cubit"); }},
      {"missing-reservoir-pattern-reference", S::Error, "reservoirs", 1,
       "epanet-js reservoir id 1 references a missing head pattern.",
       [](Snapshot& s) { diagnosticsCell(s, "reservoirs", 1, "head_pattern_id", 9); }},
      {"missing-tank-volume-curve-reference", S::Error, "tanks", 4,
       "epanet-js tank id 4 references a missing or non-volume curve.", tankCells({{"volume_curve_id", 21}})},
      {"invalid-junction-demand-reference", S::Error, "junction_demands", std::nullopt,
       "epanet-js junction_demands contains an invalid junction_id or ordinal.",
       junctionDemand({qlonglong(2), "first", 1.0})},
      {"missing-junction-demand-reference", S::Error, "junction_demands", 99,
       "epanet-js junction demand references missing junction id 99.",
       junctionDemand({qlonglong(99), qlonglong(1), 1.0})},
      {"unsupported-junction-demand", S::Error, "junction_demands", 2,
       "VELTO cannot convert epanet-js junction 2 demand ordinal 1 with unit 'LPS'.",
       junctionDemand({qlonglong(2), qlonglong(1), "much"})},
      // A finite value that its unit's factor takes past the range of a double is refused as one
      // that is not finite (1e308 l/s would be +inf m3/h).
      {"unsupported-junction-demand", S::Error, "junction_demands", 2,
       "VELTO cannot convert epanet-js junction 2 demand ordinal 1 with unit 'LPS'.",
       junctionDemand({qlonglong(2), qlonglong(1), 1e308})},
      {"missing-demand-pattern-reference", S::Error, "junction_demands", 2,
       "epanet-js junction 2 demand ordinal 1 references a missing pattern.",
       junctionDemand({qlonglong(2), qlonglong(1), 1.0, qlonglong(9)})},
      {"invalid-emitter-coefficient", S::Error, "junctions", 2,
       "epanet-js junction emitter coefficient is not a finite number.",
       junctionQuality({{"emitter_coefficient", "leaky"}})},
      {"unsupported-emitter-coefficient-unit", S::Error, "junctions", 2,
       "VELTO cannot convert epanet-js junction 2 emitter coefficient using flow unit 'cubit' and emitter "
       "exponent 0.75.",
       [](Snapshot& s) {
         // All three changes are needed for this message. The coefficient gives the import
         // something to convert, the flow unit makes that fail, and the exponent of 0.75 appears
         // in the text, because the conversion of an emitter coefficient depends on it.
         diagnosticsCell(s, "junctions", 2, "emitter_coefficient", 0.1);
         diagnosticsSimulation(s, {{"emitterExponent", 0.75}});
         diagnosticsUnit(s, "flow", "cubit");
       }},
      // Link geometry.
      {"invalid-pipe-coordinates", S::Error, "pipes", 10, "epanet-js pipe id 10 has invalid coords JSON.",
       pipeCells({{"coords", "[[10, 50],"}})},
      {"invalid-pipe-coordinates", S::Error, "pipes", 10,
       "epanet-js pipe id 10 has fewer than two coordinates.", pipeCells({{"coords", "[[10, 50]]"}})},
      {"invalid-pipe-coordinates", S::Error, "pipes", 10,
       "epanet-js pipe id 10 contains an invalid WGS84 coordinate.",
       pipeCells({{"coords", "[[10, 50], [10.001, 95]]"}})},
      {"invalid-pump-coordinates", S::Error, "pumps", 20, "epanet-js pump id 20 has invalid coords JSON.",
       pumpCell("coords", "{}")},
      {"invalid-valve-coordinates", S::Error, "valves", 40,
       "epanet-js valve id 40 has fewer than two coordinates.", valveCells({{"coords", "[]"}})},
      // Curves the project's units cannot convert are skipped.
      {"unsupported-curve-unit", S::Warning, "curves", 21,
       "epanet-js pump curve id 21 uses unsupported project units and was skipped.",
       [](Snapshot& s) { diagnosticsUnit(s, "head", "cubit"); }},
      {"unsupported-curve-unit", S::Warning, "curves", 24,
       "epanet-js efficiency curve id 24 uses an unsupported flow unit and was skipped.",
       [](Snapshot& s) { diagnosticsUnit(s, "flow", "cubit"); }},
      {"unsupported-curve-unit", S::Warning, "curves", 27,
       "epanet-js volume curve id 27 uses unsupported project units and was skipped.",
       [](Snapshot& s) {
         // The sound project has no volume curve, so one is added under the free id 27. Its points
         // are valid, which leaves the unit as the reason for skipping it.
         s.tables["curves"].rows.append(EpanetJsRow{
             {"id", qlonglong(27)}, {"label", "VC"}, {"type", "volume"}, {"points", "[[0, 0], [5, 400]]"}});
         diagnosticsUnit(s, "volume", "cubit");
         // The tank's min_volume uses the same volume unit and would give an error of its own, as
         // the row for unsupported-node-volume shows. Without that value the skipped curve is left
         // as a warning and the import can still succeed.
         diagnosticsCell(s, "tanks", 4, "min_volume", QVariant());
       }},
      {"unsupported-curve-unit", S::Warning, "curves", 25,
       "epanet-js headloss curve id 25 uses unsupported project units and was skipped.",
       [](Snapshot& s) { diagnosticsUnit(s, "headloss", "cubit"); }},
      // Pumps.
      {"unknown-pump-status", S::Error, "pumps", 20,
       "epanet-js pump id 20 has unknown initial_status 'half'.", pumpCell("initial_status", "half")},
      {"invalid-pump-speed", S::Error, "pumps", 20, "epanet-js pump id 20 has invalid speed.",
       pumpCell("speed", -1.0)},
      {"missing-pump-speed-pattern-reference", S::Error, "pumps", 20,
       "epanet-js pump id 20 has an invalid speed pattern reference.", pumpCell("speed_pattern_id", "p")},
      {"missing-pump-speed-pattern-reference", S::Error, "pumps", 20,
       "epanet-js pump id 20 references a missing speed pattern.", pumpCell("speed_pattern_id", 9)},
      {"invalid-pump-power", S::Error, "pumps", 20,
       "VELTO cannot convert the constant power for epanet-js pump id 20 with unit 'kW'.",
       pumpCell("power", 0.0)},
      {"missing-pump-head-curve-reference", S::Error, "pumps", 20,
       "epanet-js pump id 20 references a missing or non-pump head curve.",
       [](Snapshot& s) {
         // With its power gone the pump needs a head curve. Curve 24 does exist, but it is an
         // efficiency curve, so the reference is refused for its type and in the same words as a
         // curve that is missing.
         diagnosticsCell(s, "pumps", 20, "power", QVariant());
         diagnosticsCell(s, "pumps", 20, "curve_id", 24);
       }},
      {"missing-pump-definition", S::Error, "pumps", 20,
       "epanet-js pump id 20 has neither constant power nor a usable head curve.",
       pumpCell("power", QVariant())},
      // An imported curve never has zero points; only a network built beside the import holds one.
      {"empty-pump-head-curve", S::Error, "pumps", 20,
       "epanet-js pump id 20 resolves to an empty head curve.",
       [](Snapshot& s) {
         // The change on its own is sound: the pump runs on curve 21 and the normal conversion
         // imports both. The fault is put in afterwards, when the rerun empties the curve in the
         // converted network.
         diagnosticsCell(s, "pumps", 20, "power", QVariant());
         diagnosticsCell(s, "pumps", 20, "curve_id", 21);
       },
       [](EpanetJsProjectConversionResult& result, const Snapshot& s) {
         // The first conversion has already added pump 20. The list is cleared so that the second
         // import of the pumps does not put a new pump beside the old one.
         result.network.links_pumps.clear();
         // Curve 21 is the one pump curve in the project, so it is the first in the list. Its
         // record stays and only its points go, so the pump's reference still finds a curve and
         // the import gets as far as looking at the points.
         result.network.curves_pump_head.first().points.clear();
         // The same result is passed in again, so the importer finds the ids and curves that the
         // first conversion left there. It gets an object with only the units that the conversion
         // settled on, since the result holds them and the settings text would have to be parsed
         // again.
         EpanetJsPumpsValves::importPumps(s, QJsonObject{{"units", result.projectUnits}}, result);
       }},
      {"invalid-pump-curve-points", S::Error, "pumps", 20,
       "epanet-js pump id 20 has invalid or empty curve_points data.",
       [](Snapshot& s) {
         // An inline curve is given on the pump itself instead of by id. The text '[]' is valid
         // JSON, so this tests an empty list of points and not a broken text.
         diagnosticsCell(s, "pumps", 20, "power", QVariant());
         diagnosticsCell(s, "pumps", 20, "curve_points", "[]");
       }},
      {"unsupported-pump-curve-unit", S::Error, "pumps", 20,
       "VELTO cannot convert the inline head curve for epanet-js pump id 20.",
       [](Snapshot& s) {
         // The inline point (1, 2) is valid, so only the head unit can fail. The power has to go
         // first, as for the other rows about head curves.
         diagnosticsCell(s, "pumps", 20, "power", QVariant());
         diagnosticsCell(s, "pumps", 20, "curve_points", "[[1, 2]]");
         diagnosticsUnit(s, "head", "cubit");
       }},
      {"missing-pump-efficiency-curve-reference", S::Error, "pumps", 20,
       "epanet-js pump id 20 has an invalid efficiency curve reference.",
       pumpCell("efficiency_curve_id", "e")},
      {"missing-pump-efficiency-curve-reference", S::Error, "pumps", 20,
       "epanet-js pump id 20 references a missing or non-efficiency curve.",
       pumpCell("efficiency_curve_id", 21)},
      {"invalid-pump-energy-price", S::Error, "pumps", 20,
       "epanet-js pump id 20 has an invalid energy price.", pumpCell("energy_price", -1.0)},
      {"missing-pump-energy-pattern-reference", S::Error, "pumps", 20,
       "epanet-js pump id 20 has an invalid energy-price pattern reference.",
       pumpCell("energy_price_pattern_id", "x")},
      {"missing-pump-energy-pattern-reference", S::Error, "pumps", 20,
       "epanet-js pump id 20 references a missing energy-price pattern.",
       pumpCell("energy_price_pattern_id", 8)},
      {"zero-effective-pump-energy-price", S::Warning, "pumps", 20,
       "epanet-js pump id 20 has an energy-price pattern with zero effective base price; the no-effect "
       "pattern was "
       "omitted.",
       pumpCell("energy_price_pattern_id", 5)},
      {"zero-pump-energy-price-uses-global", S::Warning, "pumps", 20,
       "epanet-js pump id 20 has energy price 0; VELTO/EPANET treats zero as use-global and imported it that "
       "way.",
       pumpCell("energy_price", 0.0)},
      // Valves.
      {"unknown-valve-type", S::Error, "valves", 40,
       "epanet-js valve id 40 has unsupported valve_kind 'check'.", valveCells({{"valve_kind", "check"}})},
      {"unknown-valve-status", S::Error, "valves", 40,
       "epanet-js valve id 40 has unknown initial_status 'half'.", valveCells({{"initial_status", "half"}})},
      {"invalid-valve-diameter", S::Error, "valves", 40,
       "VELTO cannot convert the diameter for epanet-js valve id 40 with unit 'mm'.",
       valveCells({{"diameter", 0.0}})},
      {"invalid-valve-minor-loss", S::Error, "valves", 40, "epanet-js valve id 40 has invalid minor_loss.",
       valveCells({{"minor_loss", -1.0}})},
      {"invalid-valve-setting", S::Error, "valves", 40, "epanet-js valve id 40 is missing a valid setting.",
       valveCells({{"setting", QVariant()}})},
      {"unsupported-valve-pressure-unit", S::Error, "valves", 40,
       "VELTO cannot convert the pressure setting for epanet-js valve id 40 with unit 'cubit'.",
       [](Snapshot& s) {
         // The same setting of 2 is a pressure for a PRV and a plain loss coefficient for the
         // sound TCV. The kind has to change before the bad pressure unit has any effect on this
         // valve.
         diagnosticsCell(s, "valves", 40, "valve_kind", "PRV");
         diagnosticsUnit(s, "pressure", "cubit");
       }},
      {"unsupported-valve-flow-unit", S::Error, "valves", 40,
       "VELTO cannot convert the flow setting for epanet-js valve id 40 with unit 'cubit'.",
       [](Snapshot& s) {
         diagnosticsCell(s, "valves", 40, "valve_kind", "FCV");
         diagnosticsUnit(s, "flow", "cubit");
         diagnosticsUnit(s, "flow", "cubit");
       }},
      {"missing-gpv-curve-reference", S::Error, "valves", 40, "epanet-js GPV id 40 has no headloss curve.",
       valveCells({{"valve_kind", "GPV"}})},
      {"missing-gpv-curve-reference", S::Error, "valves", 40,
       "epanet-js GPV id 40 references a missing or non-headloss curve.",
       valveCells({{"valve_kind", "GPV"}, {"curve_id", 26}})},
      {"missing-pcv-curve-reference", S::Error, "valves", 40,
       "epanet-js PCV id 40 references a missing or non-valve characteristic curve.",
       valveCells({{"valve_kind", "PCV"}, {"curve_id", 25}})},
      {"ignored-valve-curve-reference", S::Warning, "valves", 40,
       "epanet-js valve id 40 carries curve_id although its valve type does not use a curve; the reference "
       "was "
       "ignored.",
       valveCells({{"curve_id", 7}})},
      {"invalid-valve-target-node", S::Error, "valves", 40,
       "epanet-js valve id 40 has an invalid target_node_id.", valveCells({{"target_node_id", "t"}})},
      {"unsupported-remote-prv-target", S::Error, "valves", 40,
       "epanet-js valve id 40 uses remote PRV target node id 2, which the current VELTO valve model cannot "
       "represent "
       "without changing hydraulic behavior.",
       valveCells({{"target_node_id", 2}})},
      // Customer points and their demands.
      {"invalid-customer-demand-reference", S::Error, "customer_point_demands", std::nullopt,
       "epanet-js customer_point_demands contains an invalid customer_point_id or ordinal.",
       demand({qlonglong(30), "first", 0.5})},
      {"missing-customer-demand-point-reference", S::Error, "customer_point_demands", 31,
       "epanet-js customer demand references missing customer point id 31.",
       demand({qlonglong(31), qlonglong(1), 0.5})},
      {"unsupported-customer-demand", S::Error, "customer_point_demands", 30,
       "VELTO cannot convert epanet-js customer point 30 demand ordinal 1 with unit 'l/s'.",
       demand({qlonglong(30), qlonglong(1), QVariant()})},
      {"unsupported-customer-demand", S::Error, "customer_point_demands", 30,
       "VELTO cannot convert epanet-js customer point 30 demand ordinal 1 with unit 'l/s'.",
       demand({qlonglong(30), qlonglong(1), 1e308})},
      {"missing-customer-demand-pattern-reference", S::Error, "customer_point_demands", 30,
       "epanet-js customer point 30 demand ordinal 1 references a missing pattern.",
       demand({qlonglong(30), qlonglong(1), 0.5, qlonglong(9)})},
      {"invalid-node-coordinate", S::Error, "customer_points", 30,
       "epanet-js customer_points id 30 has an invalid stored longitude/latitude coordinate.",
       pointCells({{"coord_x", 200.0}})},
      {"unattached-customer-demand", S::Error, "customer_points", 30,
       "epanet-js customer point id 30 has demand but no network attachment.",
       pointCells({{"junction_id", QVariant()}})},
      {"invalid-customer-junction-reference", S::Error, "customer_points", 30,
       "epanet-js customer point id 30 has an invalid junction_id.", pointCells({{"junction_id", "j"}})},
      {"missing-customer-junction-reference", S::Error, "customer_points", 30,
       "epanet-js customer point id 30 references missing junction id 4.", pointCells({{"junction_id", 4}})},
      {"invalid-customer-pipe-reference", S::Error, "customer_points", 30,
       "epanet-js customer point id 30 has an invalid pipe_id.", pointCells({{"pipe_id", "p"}})},
      {"missing-customer-pipe-reference", S::Error, "customer_points", 30,
       "epanet-js customer point id 30 references missing pipe id 19.", pointCells({{"pipe_id", 19}})},
      {"missing-customer-assigned-junction", S::Error, "customer_points", 30,
       "epanet-js customer point id 30 is pipe-attached but has no assigned junction.",
       pointCells({{"pipe_id", 11}, {"junction_id", QVariant()}})},
      {"invalid-customer-assigned-junction", S::Error, "customer_points", 30,
       "epanet-js customer point id 30 assigns demand to junction id 3, which is not an endpoint of pipe id "
       "10.",
       pointCells({{"pipe_id", 10}, {"junction_id", 3}, {"snap_x", 10.0005}, {"snap_y", 50.0}})},
      {"missing-customer-snap-coordinate", S::Warning, "customer_points", 30,
       "epanet-js customer point id 30 has no valid snap coordinate; VELTO projected the customer point "
       "coordinate "
       "onto its pipe instead.",
       pointCells({{"pipe_id", 11}})},
      {"invalid-customer-pipe-position", S::Error, "customer_points", 30,
       "VELTO could not resolve the attachment position of epanet-js customer point id 30 on pipe id 11.",
       [](Snapshot& s) {
         // Pipe 11 runs from junction 2 to junction 3, and the point is already assigned to
         // junction 2. That junction is an end of the pipe, so the check on the assigned junction
         // passes and the import goes on to work out the position.
         diagnosticsCell(s, "customer_points", 30, "pipe_id", 11);
         // A snap coordinate is given so that the import does not have to project the point first,
         // which would add the warning about a missing snap coordinate.
         diagnosticsCell(s, "customer_points", 30, "snap_x", 10.0015);
         diagnosticsCell(s, "customer_points", 30, "snap_y", 50.0);
         // A pipe of no length has no position along it.
         diagnosticsCell(s, "junctions", 3, "coord_x", 10.001);
       }},
      // The water-quality analysis.
      {"unknown-quality-simulation-type", S::Error, "simulation_settings", std::nullopt,
       "epanet-js quality simulation type 'Mixing' is unknown; VELTO cannot preserve the configured "
       "water-quality run.",
       simulation({{"qualitySimulationType", "Mixing"}})},
      {"missing-quality-chemical-name", S::Warning, "simulation_settings", std::nullopt,
       "epanet-js chemical quality analysis has no chemical name; VELTO uses 'Chemical'.",
       simulation({{"qualitySimulationType", "Chemical"}})},
      {"invalid-quality-trace-node", S::Error, "simulation_settings", std::nullopt,
       "epanet-js source-trace quality analysis does not reference an existing unambiguous node.",
       simulation({{"qualitySimulationType", "Trace"}, {"qualityTraceNodeId", 99}})},
      {"invalid-quality-diffusivity", S::Error, "simulation_settings", std::nullopt,
       "epanet-js quality diffusivity must be a finite non-negative value.",
       simulation({{"qualitySimulationType", "Age"}, {"diffusivity", -1}})},
      {"invalid-quality-tolerance", S::Error, "simulation_settings", std::nullopt,
       "epanet-js quality tolerance must be a finite non-negative value.",
       simulation({{"qualitySimulationType", "Age"}, {"tolerance", -1}})},
      {"unsupported-water-age-unit", S::Error, "simulation_settings", std::nullopt,
       "VELTO cannot convert epanet-js water-age tolerance unit 'fortnight'.",
       simulation({{"qualitySimulationType", "Age"}, {"tolerance", 1}}, "waterAge", "fortnight")},
      {"unsupported-quality-chemical-unit", S::Error, "simulation_settings", std::nullopt,
       "VELTO cannot convert epanet-js chemical quality tolerance unit 'ppx'.",
       simulation({{"qualitySimulationType", "Chemical"}, {"qualityChemicalName", "Cl"}, {"tolerance", 1}},
                  "chemicalConcentration", "ppx")},
      // Node quality and sources.
      {"invalid-initial-quality", S::Error, "junctions", 2,
       "epanet-js junctions id 2 has invalid initial_quality.", junctionQuality({{"initial_quality", -1.0}})},
      {"unsupported-initial-quality-unit", S::Error, "junctions", 2,
       "VELTO cannot convert epanet-js junctions id 2 initial chemical quality unit 'ppx'.",
       [](Snapshot& s) {
         // The value itself is valid, 1.0, and the analysis is a chemical one with a name, so
         // neither the value nor the settings are at fault. What remains is the concentration unit
         // 'ppx', which the import cannot convert.
         diagnosticsCell(s, "junctions", 2, "initial_quality", 1.0);
         diagnosticsSimulation(s, {{"qualitySimulationType", "Chemical"}, {"qualityChemicalName", "Cl"}});
         diagnosticsUnit(s, "chemicalConcentration", "ppx");
       }},
      {"unsupported-initial-water-age-unit", S::Error, "junctions", 2,
       "VELTO cannot convert epanet-js junctions id 2 initial water-age unit 'fortnight'.",
       [](Snapshot& s) {
         // The analysis decides what initial_quality means. Here it is Age, so the same cell is
         // read as a water age and its unit is waterAge; the concentration unit plays no part.
         diagnosticsCell(s, "junctions", 2, "initial_quality", 1.0);
         diagnosticsSimulation(s, {{"qualitySimulationType", "Age"}});
         diagnosticsUnit(s, "waterAge", "fortnight");
       }},
      {"ignored-trace-initial-quality", S::Warning, "junctions", 2,
       "epanet-js junctions id 2 has initial_quality, but EPANET ignores initial node quality during "
       "source-trace "
       "analysis.",
       [](Snapshot& s) {
         // The value is dropped and not refused: the row expects a warning, so the project still
         // converts, without this cell having any effect.
         diagnosticsCell(s, "junctions", 2, "initial_quality", 2.0);
         // Node 1, the reservoir, exists in one table only, so the trace node is accepted. A node
         // that does not exist, such as 99, would give the error for the trace node and the import
         // would fail.
         diagnosticsSimulation(s, {{"qualitySimulationType", "Trace"}, {"qualityTraceNodeId", 1}});
       }},
      {"inactive-initial-quality-not-imported", S::Warning, "junctions", 2,
       "epanet-js junctions id 2 has initial_quality while quality analysis is disabled; VELTO cannot infer "
       "whether "
       "the stored value is chemical concentration or water age.",
       junctionQuality({{"initial_quality", 3.0}})},
      {"missing-quality-source-type", S::Error, "junctions", 2,
       "epanet-js junctions id 2 has water-quality source data without chemical_source_type.",
       junctionQuality({{"chemical_source_strength", 5.0}})},
      {"unknown-quality-source-type", S::Error, "junctions", 2,
       "epanet-js junctions id 2 has unknown chemical source type ' drip '.",
       junctionQuality({{"chemical_source_type", " drip "}})},
      {"invalid-quality-source-strength", S::Error, "junctions", 2,
       "epanet-js junctions id 2 has invalid chemical source strength.",
       junctionQuality({{"chemical_source_type", "mass"}})},
      {"unsupported-quality-source-unit", S::Error, "junctions", 2,
       "VELTO cannot convert epanet-js junctions id 2 chemical source unit 'ppx'.",
       junctionQuality({{"chemical_source_type", "mass"}, {"chemical_source_strength", 1.0}}, {}, "ppx")},
      {"missing-quality-source-pattern-reference", S::Error, "junctions", 2,
       "epanet-js junctions id 2 references a missing water-quality source pattern.",
       junctionQuality({{"chemical_source_type", "mass"},
                        {"chemical_source_strength", 1.0},
                        {"chemical_source_pattern_id", 7}})},
      // Tank mixing and reactions.
      {"unknown-tank-mixing-model", S::Error, "tanks", 4,
       "epanet-js tank id 4 has unknown mixing model 'swirl'.", tankCells({{"mixing_model", "swirl"}})},
      {"invalid-tank-mixing-fraction", S::Error, "tanks", 4,
       "epanet-js tank id 4 has mixing_fraction outside [0, 1].", tankCells({{"mixing_fraction", 2.0}})},
      {"missing-tank-mixing-fraction", S::Error, "tanks", 4,
       "epanet-js tank id 4 uses two-compartment mixing without mixing_fraction.",
       tankCells({{"mixing_model", "2comp"}})},
      {"invalid-tank-bulk-reaction", S::Error, "tanks", 4,
       "epanet-js tank id 4 has invalid bulk_reaction_coeff.", tankCells({{"bulk_reaction_coeff", "fast"}})},
      {"unsupported-tank-bulk-reaction-unit", S::Error, "tanks", 4,
       "VELTO cannot convert epanet-js tank id 4 bulk reaction coefficient for chemical unit 'ppx' and "
       "reaction order "
       "2.",
       tankCells({{"bulk_reaction_coeff", 1.0}}, {{"reactionTankOrder", 2}}, "ppx")},
      {"invalid-pipe-bulk-reaction", S::Error, "pipes", 10,
       "epanet-js pipe id 10 has invalid bulk_reaction_coeff.", pipeCells({{"bulk_reaction_coeff", "x"}})},
      {"invalid-pipe-bulk-reaction", S::Error, "pipes", 10,
       "epanet-js pipe id 10 has invalid bulk_reaction_coeff.",
       pipeCells({{"bulk_reaction_coeff", 1e306}}, {{"reactionBulkOrder", 3}}, "chemicalConcentration",
                 "ug/L")},
      {"unsupported-pipe-bulk-reaction-unit", S::Error, "pipes", 10,
       "VELTO cannot convert epanet-js pipe id 10 bulk reaction coefficient for chemical unit 'ppx' and "
       "reaction "
       "order 0.5.",
       pipeCells({{"bulk_reaction_coeff", 1.0}}, {{"reactionBulkOrder", 0.5}}, "chemicalConcentration",
                 "ppx")},
      {"invalid-pipe-wall-reaction", S::Error, "pipes", 10,
       "epanet-js pipe id 10 has invalid wall_reaction_coeff.", pipeCells({{"wall_reaction_coeff", "x"}})},
      {"unsupported-pipe-wall-reaction-unit", S::Error, "pipes", 10,
       "VELTO cannot convert epanet-js pipe id 10 wall reaction coefficient for flow unit 'LPS', chemical "
       "unit 'ppx', "
       "and reaction order 0.",
       pipeCells({{"wall_reaction_coeff", 1.0}}, {{"reactionWallOrder", 0}}, "chemicalConcentration", "ppx")},
      // Structured controls.
      {"invalid-controls-json", S::Error, "controls", std::nullopt,
       "epanet-js controls.data is not a valid JSON array.", controls("{}")},
      {"invalid-structured-control", S::Error, "controls", std::nullopt,
       "epanet-js structured control 1 is not an object.", controls("[5]")},
      {"unsupported-structured-control-type", S::Error, "controls", std::nullopt,
       "epanet-js structured control 'control-1' uses unsupported type 'timer'.",
       controls(R"([{"type": " Timer "}])")},
      {"missing-level-setting-link-reference", S::Error, "controls", std::nullopt,
       "epanet-js level-setting control 'c' references a missing or non-pump link.",
       controls(R"([{"id": "c", "type": "level-setting", "linkId": 40, "tankId": 4, "on": {"level": 1}}])")},
      {"missing-level-setting-tank-reference", S::Error, "controls", std::nullopt,
       "epanet-js level-setting control 'c' references a missing tank.",
       controls(R"([{"id": "c", "type": "level-setting", "linkId": 20, "tankId": 2, "on": {"level": 1}}])")},
      {"empty-level-setting-control", S::Error, "controls", std::nullopt,
       "epanet-js level-setting control 'control-1' has neither an on nor off action.",
       controls("[{" + level + "}]")},
      {"invalid-level-setting-control-level", S::Error, "controls", std::nullopt,
       "epanet-js level-setting control 'control-1' has an invalid on level for unit 'm'.",
       controls("[{" + level + R"(, "on": {"level": "high"}}])")},
      {"invalid-level-setting-control-setting", S::Error, "controls", std::nullopt,
       "epanet-js level-setting control 'control-1' has an invalid off pump setting.",
       controls("[{" + level + R"(, "off": {"level": 4, "setting": -1}}])")},
      {"duplicate-structured-control-id", S::Warning, "controls", std::nullopt,
       "epanet-js structured control 2 repeats id 'c'; VELTO derived its identity from its position.",
       controls(R"([{"id": "c", )" + level + R"(, "on": {"level": 1}}, {"id": "c", )" + level +
                R"(, "on": {"level": 1}}])")},
      // Raw simple controls.
      {"invalid-raw-controls-json", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw_controls.data is not a valid JSON object.", raw("[]")},
      {"invalid-raw-simple-control", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 1 is not an object.", raw(R"({"simple": [1]})")},
      {"unsupported-raw-simple-control", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 1 uses a template that VELTO does not translate yet: LINK {{0}} OPEN AT "
       "TIME 10",
       raw(rawSimple("LINK {{0}} OPEN AT TIME 10", pipeTank))},
      {"invalid-raw-control-asset-reference", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' references missing asset placeholder 1.",
       raw(rawSimple("LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
                     R"([{"assetId": 10, "isActionTarget": true}])"))},
      {"invalid-raw-control-asset-reference", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' has an invalid asset id at placeholder 1.",
       raw(rawSimple("LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
                     R"([{"assetId": 10, "isActionTarget": true}, {"assetId": 0}])"))},
      {"invalid-raw-control-asset-role", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' has an unexpected asset role at placeholder 0.",
       raw(rawSimple("LINK {{0}} OPEN IF NODE {{1}} ABOVE 1", R"([{"assetId": 10}, {"assetId": 4}])"))},
      {"missing-raw-control-link-reference", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' references missing or ambiguous link id 99.",
       raw(rawSimple("LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
                     R"([{"assetId": 99, "isActionTarget": true}, {"assetId": 4}])"))},
      {"missing-raw-control-node-reference", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' references missing or ambiguous node id 98.",
       raw(rawSimple("LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
                     R"([{"assetId": 10, "isActionTarget": true}, {"assetId": 98}])"))},
      {"invalid-raw-control-trigger-value", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' has an invalid trigger value.",
       raw(rawSimple("LINK {{0}} OPEN IF NODE {{1}} ABOVE 1e999", pipeTank))},
      {"unsupported-raw-control-pressure-unit", S::Error, "raw_controls", std::nullopt,
       "VELTO cannot convert the junction-pressure trigger in epanet-js raw simple control 'raw-simple-1' "
       "with unit "
       "'cubit'.",
       raw(rawSimple("LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
                     R"([{"assetId": 10, "isActionTarget": true}, {"assetId": 2}])"),
           "pressure", "cubit")},
      {"unsupported-raw-control-level-unit", S::Error, "raw_controls", std::nullopt,
       "VELTO cannot convert the tank/reservoir level trigger in epanet-js raw simple control 'raw-simple-1' "
       "with unit "
       "'cubit'.",
       raw(rawSimple("LINK {{0}} OPEN IF NODE {{1}} ABOVE 1", pipeTank), "level", "cubit")},
      {"invalid-raw-simple-control-action", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' has unsupported action '-2'.",
       raw(rawSimple("LINK {{0}} -2 IF NODE {{1}} ABOVE 1", pipeTank))},
      {"unsupported-raw-control-valve-pressure-unit", S::Error, "raw_controls", std::nullopt,
       "VELTO cannot convert the pressure setting in epanet-js raw simple control 'raw-simple-1' with unit "
       "'cubit'.",
       [](Snapshot& s) {
         // A PBV setting is a pressure, so the 2 in the control has to be converted with the
         // pressure unit. On the sound TCV the same control would need no conversion.
         diagnosticsCell(s, "valves", 40, "valve_kind", "PBV");
         // The trigger is the level of tank 4, which uses the level unit 'm' and so stays
         // convertible. Only the action's value depends on the bad pressure unit, and the message
         // is about that setting and not about the trigger.
         diagnosticsData(s, "raw_controls",
                         rawSimple("LINK {{0}} 2 IF NODE {{1}} ABOVE 1",
                                   R"([{"assetId": 40, "isActionTarget": true}, {"assetId": 4}])"));
         diagnosticsUnit(s, "pressure", "cubit");
       }},
      {"unsupported-raw-control-valve-flow-unit", S::Error, "raw_controls", std::nullopt,
       "VELTO cannot convert the flow setting in epanet-js raw simple control 'raw-simple-1' with unit "
       "'LPZ'.",
       [](Snapshot& s) {
         // The same control on an FCV, where the number 2 is a flow. The kind of the target valve,
         // not the text of the control, decides which unit applies.
         diagnosticsCell(s, "valves", 40, "valve_kind", "FCV");
         diagnosticsData(s, "raw_controls",
                         rawSimple("LINK {{0}} 2 IF NODE {{1}} ABOVE 1",
                                   R"([{"assetId": 40, "isActionTarget": true}, {"assetId": 4}])"));
         // 'LPZ' is no flow unit. It also reaches everything else that converts a flow, such as
         // the efficiency curve, so other diagnostics come along with the expected one.
         diagnosticsUnit(s, "flow", "LPZ");
       }},
      {"unsupported-raw-control-gpv-setting", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' uses a numeric GPV setting that the VELTO simple-control "
       "model "
       "cannot represent faithfully.",
       [](Snapshot& s) {
         // A GPV needs a headloss curve to be valid itself, so curve 25 is given with the kind.
         // Without it the valve would be in error before the control is looked at.
         diagnosticsCell(s, "valves", 40, "valve_kind", "GPV");
         diagnosticsCell(s, "valves", 40, "curve_id", 25);
         // The control sets a number on a valve that works from a curve. No unit is wrong here;
         // the control model has no way to hold such a setting, so the import refuses it instead
         // of changing its meaning.
         diagnosticsData(s, "raw_controls",
                         rawSimple("LINK {{0}} 2 IF NODE {{1}} ABOVE 1",
                                   R"([{"assetId": 40, "isActionTarget": true}, {"assetId": 4}])"));
       }},
      {"unsupported-raw-simple-control-setting-target", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' uses numeric setting 2.5 on a link type that cannot "
       "accept a "
       "numeric VELTO simple-control setting.",
       raw(rawSimple("LINK {{0}} 2.5 IF NODE {{1}} ABOVE 1", pipeTank))},
      // Raw rules.
      {"invalid-raw-rule", S::Error, "raw_controls", std::nullopt, "epanet-js raw rule 1 is not an object.",
       raw(R"({"rules": [true]})")},
      {"unsupported-raw-rule", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw rule 1 uses syntax or semantics that VELTO cannot translate faithfully: IF TANK {{0}} "
       "LEVEL > "
       "1 THEN PUMP {{1}} STATUS IS OPEN",
       raw(rawRule("IF TANK {{0}} LEVEL > 1 THEN PUMP {{1}} STATUS IS OPEN", tankPump))},
      {"invalid-raw-rule-asset-reference", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw rule 'RAW_RULE_1' references missing asset placeholder 3.",
       raw(rawRule("IF TANK {{3}} LEVEL > 1" + then, tankPump))},
      {"invalid-raw-rule-asset-reference", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw rule 'R' has an invalid asset id at placeholder 0.",
       raw(rawRule("RULE R IF TANK {{0}} LEVEL > 1" + then,
                   R"([{"assetId": "x"}, {"assetId": 20, "isActionTarget": true}])"))},
      {"invalid-raw-rule-asset-role", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw rule 'RAW_RULE_1' has an unexpected asset role at placeholder 1.",
       raw(rawRule("IF TANK {{0}} LEVEL > 1" + then, R"([{"assetId": 4}, {"assetId": 20}])"))},
      {"missing-raw-rule-asset-reference", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw rule 'RAW_RULE_1' references missing TANK id 2.",
       raw(rawRule("IF TANK {{0}} LEVEL > 1" + then,
                   R"([{"assetId": 2}, {"assetId": 20, "isActionTarget": true}])"))},
      {"ambiguous-raw-rule-asset-reference", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw rule 'RAW_RULE_1' cannot unambiguously resolve NODE id 2.",
       [tankPump, then](Snapshot& s) {
         // This second node 2 is a complete tank with every field that the sound tank has, so no
         // missing field gets in the way and the double id is what the rule runs into. The rule
         // says NODE, which fits a junction as well as a tank, and so the id alone does not settle
         // which one is meant.
         s.tables["tanks"].rows.append(EpanetJsRow{{"id", qlonglong(2)},
                                                   {"label", "T2"},
                                                   {"coord_x", 10.004},
                                                   {"coord_y", 50.0},
                                                   {"elevation", 60.0},
                                                   {"initial_level", 2.0},
                                                   {"min_level", 0.0},
                                                   {"max_level", 5.0},
                                                   {"diameter", 10.0},
                                                   {"min_volume", 0.0}});
         // HEAD is a property that both kinds of node have, so the premise does not help to choose
         // between the junction and the tank. The pump of the action is valid, which leaves
         // placeholder 0 as the one in doubt.
         diagnosticsData(s, "raw_controls",
                         rawRule("IF NODE {{0}} HEAD > 1" + then,
                                 R"([{"assetId": 2}, {"assetId": 20, "isActionTarget": true}])"));
       }},
      {"unsupported-raw-rule-power-premise", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw rule 'RAW_RULE_1' uses a POWER premise that the current VELTO EPANET rule builder "
       "cannot execute.",
       raw(rawRule("IF PUMP {{0}} POWER > 1" + then,
                   R"([{"assetId": 20}, {"assetId": 20, "isActionTarget": true}])"))},
      {"unsupported-raw-rule-valve-pressure-unit", S::Error, "raw_controls", std::nullopt,
       "VELTO cannot convert the valve pressure setting in epanet-js raw rule 'RAW_RULE_1' with unit "
       "'cubit'.",
       [tankPump](Snapshot& s) {
         // A PSV setting is a pressure. This is the rule's counterpart of the PBV case for simple
         // controls, with its own code and message.
         diagnosticsCell(s, "valves", 40, "valve_kind", "PSV");
         // The rule itself is translatable: the tank's level is in metres and the action has the
         // '= 2' form. The setting is the one value in it that uses the pressure unit.
         diagnosticsData(s, "raw_controls",
                         rawRule("IF TANK {{0}} LEVEL > 1 THEN VALVE {{1}} SETTING = 2",
                                 R"([{"assetId": 4}, {"assetId": 40, "isActionTarget": true}])"));
         diagnosticsUnit(s, "pressure", "cubit");
       }},
      {"unsupported-raw-rule-valve-flow-unit", S::Error, "raw_controls", std::nullopt,
       "VELTO cannot convert the valve flow setting in epanet-js raw rule 'RAW_RULE_1' with unit 'LPZ'.",
       [tankPump](Snapshot& s) {
         // For an FCV the setting in the rule is a flow, so the bad flow unit is the one that
         // counts and the pressure unit is left as it was.
         diagnosticsCell(s, "valves", 40, "valve_kind", "FCV");
         diagnosticsData(s, "raw_controls",
                         rawRule("IF TANK {{0}} LEVEL > 1 THEN VALVE {{1}} SETTING = 2",
                                 R"([{"assetId": 4}, {"assetId": 40, "isActionTarget": true}])"));
         diagnosticsUnit(s, "flow", "LPZ");
       }},
  };
  // Returns a reference to the static list, so the caller may keep it and loop over it without a
  // copy. The rows must not be changed through it.
  return rows;
}

}  // namespace

// Converts a changed copy of the sound project for each row and looks for exactly the diagnostic
// of that row, then checks whether the import as a whole should have succeeded. The checks inside
// the loop do not stop it, so one run lists every row that is wrong.
TEST(EpanetJsDiagnosticsTest, EveryCodeFromItsSmallestChange) {
  const EpanetJsProjectConversionResult sound = EpanetJsProjectConverter::convert(diagnosticsProject());
  // Stops the test here when the sound project already gives a diagnostic. Every row rests on the
  // project being sound before its change, and without that a diagnostic found below could come
  // from the base and not from the change.
  ASSERT_TRUE(sound.diagnostics.isEmpty()) << epanetJsConversionDiagnosticDetails(sound).toStdString();
  ASSERT_TRUE(sound.success);
  for (const DiagnosticRow& row : diagnosticRows()) {
    // Built anew for every row, as changes replace or remove whole tables. Sharing one snapshot
    // would let the change of one row show up in the next.
    Snapshot snapshot = diagnosticsProject();
    row.change(snapshot);
    EpanetJsProjectConversionResult result = EpanetJsProjectConverter::convert(snapshot);
    // Few rows have a rerun. It works on the result of the normal conversion, so that conversion
    // always comes first, even where the rerun then throws its result away.
    if (row.rerun) {
      row.rerun(result, snapshot);
      // The rerun calls one converter directly and not the driver, so success still has the value
      // from before. It is worked out again from the errors now in the result, so that the check
      // at the end of the loop holds for these rows as well.
      result.success = !result.hasErrors();
    }
    // The members are given in the order of the diagnostic type, which puts severity first and the
    // message before the table, unlike the row. All five take part in the comparison, so the right
    // code on the wrong record does not count.
    const EpanetJsConversionDiagnostic expected{row.severity, row.code, row.message, row.table, row.id};
    // Only asks that the diagnostic is among those reported, as one change can rightly give
    // several. A bad flow unit, for example, is met by the settings, the curves and the valves. On
    // failure the full list is printed, so a changed wording can be seen at once.
    EXPECT_TRUE(result.diagnostics.contains(expected))
        << row.code << ": " << row.message.toStdString() << "\n got:\n"
        << epanetJsConversionDiagnosticDetails(result).toStdString();
    // Nothing else in the project is wrong, so an Error alone makes the import fail.
    bool otherErrors = false;
    // Looks for errors that do not belong to the row. They matter for warnings: a unit that gives
    // a warning in one place can be an error in another, and then the import has to fail although
    // the row itself expects only a warning.
    for (const auto& diagnostic : result.diagnostics) {
      otherErrors |= diagnostic.severity == Severity::Error && diagnostic.code != row.code &&
                     diagnostic.code != "unsupported-raw-rule";
    }
    // An Error row always expects failure. A Warning row expects success, unless its change also
    // gave an error of another code: the unknown headloss formula leaves success true, while a
    // warning that comes with an unconvertible tank level would expect false.
    EXPECT_EQ(result.success, row.severity == Severity::Warning && !otherErrors) << row.code;
  }
}

// Reads the converters' source text and collects the string literals that look like diagnostic
// codes, then looks up each one among the rows. A new code in a converter therefore fails here
// until it gets a row, with no list of codes to keep by hand.
TEST(EpanetJsDiagnosticsTest, EveryCodeOfTheseConvertersHasARow) {
  // A set, because several rows share a code. One row is enough for a code to count as covered;
  // that each of its messages has a row is not checked here.
  QSet<QString> rowCodes;
  for (const DiagnosticRow& row : diagnosticRows()) {
    rowCodes.insert(row.code);
  }
  // The test needs the sources at run time and finds them through this variable. When it is not
  // set the test fails and is not skipped, so a wrongly set up run cannot pass as if the codes had
  // been checked.
  const QString root = qEnvironmentVariable("VELTO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "VELTO_SOURCE_DIR names the source tree";
  const QDir sources(root + QStringLiteral("/import/epanet_js/src"));
  // Takes the .cpp files directly in that folder, sorted by name. Headers and subfolders are not
  // read, so a code written there would go unnoticed.
  const QStringList files = sources.entryList({QStringLiteral("*.cpp")}, QDir::Files, QDir::Name);
  // With no files the loop below would have nothing to check and nothing to fail on, for instance
  // after the folder is moved.
  ASSERT_FALSE(files.isEmpty()) << sources.path().toStdString();
  // Every literal of a code's shape is a code, except these unit spellings, type words, default
  // names and id templates.
  static const QSet<QString> notCodes{"milli-ft",      "level-setting", "epanet-js-project",
                                      "raw-simple-%1", "control-%1",    "%1-%2"};
  // A code made from a template stands for each code the converters make from it.
  static const QHash<QString, QStringList> templates{
      {"ambiguous-%1-id", {"ambiguous-node-id", "ambiguous-link-id"}},
      {"invalid-%1-coordinates",
       {"invalid-pipe-coordinates", "invalid-pump-coordinates", "invalid-valve-coordinates"}}};
  // Matches a whole quoted literal of at least two parts joined by hyphens, made of lower-case
  // letters, digits and percent signs. It takes 'missing-node-value' and 'ambiguous-%1-id', but
  // not 'LPS', which has no hyphen, nor a message, which has spaces. A code with a capital or an
  // underscore would not be found.
  static const QRegularExpression literal(QStringLiteral("\"([a-z0-9%]+(?:-[a-z0-9%]+)+)\""));
  // Counts each place where a code appears, not the different codes: one used in two converters
  // counts twice, and a template counts once for each code made from it.
  qsizetype found = 0;
  for (const QString& name : files) {
    QFile file(sources.filePath(name));
    // A file that cannot be read would leave its codes unchecked, so the test stops instead of
    // going on with the rest.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    auto matches = literal.globalMatch(text);
    while (matches.hasNext()) {
      const QString captured = matches.next().captured(1);
      // Tested before the check on templates, because three of these exceptions hold a percent
      // sign themselves and would otherwise be reported as templates without codes.
      if (notCodes.contains(captured)) {
        continue;
      }
      const bool templated = captured.contains(QLatin1Char('%'));
      // A template that is not in the table above is reported here. The lookup below then gives an
      // empty list for it, so without this check its codes would be passed over in silence.
      EXPECT_TRUE(!templated || templates.contains(captured))
          << captured.toStdString() << " of " << name.toStdString() << " is a template without its codes";
      // A plain literal is treated as a list of one. 'ambiguous-%1-id' becomes ambiguous-node-id
      // and ambiguous-link-id, and each of the two needs a row of its own.
      for (const QString& code : templated ? templates.value(captured) : QStringList{captured}) {
        ++found;
        // The node tables of an id are asked only after the id resolved to one node, so this one
        // cannot be reached from a project.
        if (code == QLatin1String("ambiguous-raw-control-node-reference")) {
          continue;
        }
        EXPECT_TRUE(rowCodes.contains(code))
            << code.toStdString() << " of " << name.toStdString() << " has no row";
      }
    }
  }
  // A lower bound that guards the search itself. If the pattern or the way codes are written
  // changed so that few literals match, every lookup above would pass for lack of anything to look
  // up, and this line would fail.
  EXPECT_GT(found, 150);
}

// Labels the run takes as they are: a node and a link may share one (they are of two name
// spaces), and an ID of 31 bytes, or of letters beyond ASCII, is valid.
TEST(EpanetJsDiagnosticsTest, LabelsTheRunTakesAreKeptWithoutADiagnostic) {
  // Each case puts one label on one record of the sound project. They stand at the edges of what
  // is accepted, next to the refused labels in the table of rows.
  struct Case {
    const char* table;
    qint64 id;
    QString label;
  };
  // Junction 3 takes the label of pipe 10. 31 times P is exactly the longest ID, one byte less
  // than the refused one of 32. The u with two dots takes two bytes in UTF-8, so the last label
  // has 10 letters and 11 bytes, well within the limit.
  const QList<Case> cases{{"junctions", 3, QStringLiteral("P10")},
                          {"pipes", 11, QString(31, QLatin1Char('P'))},
                          {"tanks", 4, QStringLiteral("Z\u00fcrich-Ost")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    Snapshot snapshot = diagnosticsProject();
    diagnosticsCell(snapshot, c.table, c.id, "label", c.label);
    const EpanetJsProjectConversionResult result = EpanetJsProjectConverter::convert(snapshot);
    EXPECT_TRUE(result.success);
    // Success alone would not be enough here: a replaced label is only a warning, and the import
    // would still succeed with a generated id in its place.
    EXPECT_TRUE(result.diagnostics.isEmpty()) << epanetJsConversionDiagnosticDetails(result).toStdString();
    // Collects the ids of the three kinds of record that the cases use. A case for another table,
    // such as valves, needs a loop of its own here, or its label would not be found.
    QStringList ids;
    for (const auto& junction : result.network.nodes_junctions) {
      ids << junction.id;
    }
    for (const auto& tank : result.network.nodes_tanks) {
      ids << tank.id;
    }
    for (const auto& pipe : result.network.links_pipes) {
      ids << pipe.id;
    }
    EXPECT_TRUE(ids.contains(c.label)) << ids.join(' ').toStdString();
  }
}

// An id generated for a label the run refuses fits the longest EPANET ID even where the table's
// name, the longest record id and a suffix would not: the name is cut short, the number kept.
TEST(EpanetJsDiagnosticsTest, AGeneratedIdFitsTheLongestId) {
  // The lowest 64-bit number is the longest one in decimal, a minus sign and 19 digits, 20
  // characters in all. It stands for the worst case of a record id.
  constexpr qint64 lowest = std::numeric_limits<qint64>::min();
  struct Case {
    const char* name;
    QStringList junctionLabels;  // of junctions 2 and 3
    // The plain id is 'reservoirs', a hyphen and the number: 10 + 1 + 20 = 31 bytes, exactly the
    // limit. A suffix of '-2' would make it 33, so the name loses its last two letters and 8 + 1 +
    // 20 + 2 is 31 again.
    QString generated;
  };
  // The labels in the second and third case are valid IDs of 31 bytes themselves, so the junctions
  // keep them and the reservoir has to give way. In the third case the plain id and the one ending
  // in '-2' are both taken, and the next suffix is 3.
  const QList<Case> cases{
      {"the plain id is free", {"J2", "J3"}, "reservoirs--9223372036854775808"},
      {"a label holds the plain id",
       {"J2", "reservoirs--9223372036854775808"},
       "reservoi--9223372036854775808-2"},
      {"labels hold the first two",
       {"reservoirs--9223372036854775808", "reservoi--9223372036854775808-2"},
       "reservoi--9223372036854775808-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshot snapshot = diagnosticsProject();
    // Pipe 10 starts at the reservoir, so its reference has to move to the new id as well. Left at
    // 1 it would point to a node that no longer exists, and the import would fail.
    diagnosticsCell(snapshot, "pipes", 10, "start_node_id", lowest);
    // The space makes the label one that the run refuses, which is what calls for a generated id.
    // It is set while the reservoir still has id 1; after the next line, a search for id 1 finds
    // no row.
    diagnosticsCell(snapshot, "reservoirs", 1, "label", "R 1");
    diagnosticsCell(snapshot, "reservoirs", 1, "id", lowest);
    diagnosticsCell(snapshot, "junctions", 2, "label", c.junctionLabels.at(0));
    diagnosticsCell(snapshot, "junctions", 3, "label", c.junctionLabels.at(1));
    const EpanetJsProjectConversionResult result = EpanetJsProjectConverter::convert(snapshot);
    // A refused label is a warning, so the import has to succeed even where the generated id had
    // to be shortened.
    EXPECT_TRUE(result.success) << epanetJsConversionDiagnosticDetails(result).toStdString();
    // Stops the case when the reservoir is missing, because the checks after it take the first
    // element of the list and an empty list has none.
    ASSERT_EQ(result.network.nodes_reservoirs.size(), 1);
    EXPECT_EQ(result.network.nodes_reservoirs.front().id, c.generated);
    // Counted in UTF-8 bytes, as the limit is. For these ids that equals the number of letters,
    // but the check stays right for other text.
    EXPECT_LE(result.network.nodes_reservoirs.front().id.toUtf8().size(), 31);
    // One reservoir and two junctions should give three different ids. If the generated id
    // equalled a junction's label, the set would merge them and its size would be 2. Tank 4 keeps
    // its own label and is not collected.
    QSet<QString> ids{result.network.nodes_reservoirs.front().id};
    for (const auto& junction : result.network.nodes_junctions) {
      ids.insert(junction.id);
    }
    EXPECT_EQ(ids.size(), 3) << "no two nodes share an id";
  }
}
