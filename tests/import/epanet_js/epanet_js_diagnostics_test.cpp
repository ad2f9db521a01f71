// Every diagnostic of the pumps, valves, customer points, water quality and controls converters in
// one table: each row is the smallest change of one sound project that gives the diagnostic, with
// its severity, table, epanet-js id and exact message and the import's success. A companion check
// reads those converters' sources and fails for a code that has no row.

#include <velto/epanet_js/epanet_js_conversion.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <functional>

using namespace velto::epanet_js;

namespace {

using Severity = EpanetJsConversionDiagnosticSeverity;
using Snapshot = EpanetJsProjectSnapshot;

void diagnosticsTable(Snapshot& s, const QString& name, const QStringList& columns,
                      const QList<QVariantList>& rows) {
  EpanetJsTableSnapshot table;
  table.name = name;
  table.columns = columns;
  for (const QVariantList& cells : rows) {
    EpanetJsRow row;
    for (qsizetype i = 0; i < columns.size(); ++i) {
      row.insert(columns.at(i), i < cells.size() ? cells.at(i) : QVariant());
    }
    table.rows.append(row);
  }
  s.tables.insert(name, table);
}

QJsonObject diagnosticsUnits() {
  return {{"flow", "LPS"},          {"elevation", "m"}, {"head", "m"},      {"level", "m"},
          {"length", "m"},          {"headloss", "m"},  {"diameter", "mm"}, {"pressure", "mwc"},
          {"volume", "m^3"},        {"power", "kW"},    {"waterAge", "hr"}, {"chemicalConcentration", "mg/L"},
          {"customerDemand", "l/s"}};
}

void diagnosticsSettings(Snapshot& s, const QJsonObject& units) {
  const QJsonObject settings{{"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                             {"projection", "EPSG:4326"},
                             {"headlossFormula", "H-W"},
                             {"units", units}};
  diagnosticsTable(s, "project", {"settings"}, {{QString::fromUtf8(QJsonDocument(settings).toJson())}});
}

// Reservoir 1, junctions 2 and 3, tank 4, pipes 10 and 11, pump 20 (3 to 4), TCV 40 (2 to 3),
// pattern 5, curves 21 (pump head), 24 (efficiency), 25 (valve headloss), 26 (valve characteristic),
// customer point 30 on junction 2 with one demand. Converts with no diagnostic.
Snapshot diagnosticsProject() {
  Snapshot s;
  diagnosticsSettings(s, diagnosticsUnits());
  diagnosticsTable(s, "reservoirs", {"id", "label", "coord_x", "coord_y", "head"},
                   {{qlonglong(1), "R1", 10.0, 50.0, 90.0}});
  diagnosticsTable(s, "junctions", {"id", "label", "coord_x", "coord_y", "elevation"},
                   {{qlonglong(2), "J2", 10.001, 50.0, 50.0}, {qlonglong(3), "J3", 10.002, 50.0, 45.0}});
  diagnosticsTable(s, "tanks",
                   {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level",
                    "max_level", "diameter", "min_volume"},
                   {{qlonglong(4), "T4", 10.003, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0}});
  diagnosticsTable(s, "pipes",
                   {"id", "label", "start_node_id", "end_node_id", "length", "diameter", "roughness"},
                   {{qlonglong(10), "P10", qlonglong(1), qlonglong(2), 100.0, 200.0, 120.0},
                    {qlonglong(11), "P11", qlonglong(2), qlonglong(3), 100.0, 150.0, 120.0}});
  diagnosticsTable(s, "patterns", {"id", "label", "multipliers"}, {{qlonglong(5), "PAT", "[1, 1.5]"}});
  diagnosticsTable(s, "curves", {"id", "label", "type", "points"},
                   {{qlonglong(21), "H", "pump", "[[1, 30], [2, 25], [3, 15]]"},
                    {qlonglong(24), "E", "efficiency", "[[1, 70]]"},
                    {qlonglong(25), "GL", "headloss", "[[1, 2]]"},
                    {qlonglong(26), "PC", "valve", "[[0, 0], [100, 100]]"}});
  diagnosticsTable(s, "pumps", {"id", "label", "start_node_id", "end_node_id", "power"},
                   {{qlonglong(20), "PU", qlonglong(3), qlonglong(4), 5.0}});
  diagnosticsTable(s, "valves",
                   {"id", "label", "start_node_id", "end_node_id", "valve_kind", "diameter", "setting"},
                   {{qlonglong(40), "V", qlonglong(2), qlonglong(3), "TCV", 100.0, 2.0}});
  diagnosticsTable(s, "customer_points", {"id", "label", "coord_x", "coord_y", "junction_id"},
                   {{qlonglong(30), "C", 10.001, 50.0, qlonglong(2)}});
  diagnosticsTable(s, "customer_point_demands", {"customer_point_id", "ordinal", "base_demand"},
                   {{qlonglong(30), qlonglong(1), 0.5}});
  return s;
}

// Sets one cell of the row with that id (the column is added when the table lacks it).
void diagnosticsCell(Snapshot& s, const QString& table, qint64 id, const QString& column,
                     const QVariant& value) {
  EpanetJsTableSnapshot& t = s.tables[table];
  if (!t.columns.contains(column)) {
    t.columns << column;
  }
  for (EpanetJsRow& row : t.rows) {
    if (row.value("id").toLongLong() == id) {
      row.insert(column, value);
    }
  }
}

void diagnosticsUnit(Snapshot& s, const QString& key, const QString& unit) {
  QJsonObject units = diagnosticsUnits();
  units.insert(key, unit);
  diagnosticsSettings(s, units);
}

void diagnosticsSimulation(Snapshot& s, const QJsonObject& data) {
  diagnosticsTable(s, "simulation_settings", {"data"}, {{QString::fromUtf8(QJsonDocument(data).toJson())}});
}

void diagnosticsData(Snapshot& s, const QString& table, const QString& data) {
  diagnosticsTable(s, table, {"id", "data"}, {{qlonglong(1), data}});
}

QString rawSimple(const QString& text, const QString& references) {
  return QStringLiteral(R"({"simple": [{"template": "%1", "assetReferences": %2}]})").arg(text, references);
}

QString rawRule(const QString& text, const QString& references) {
  return QStringLiteral(R"({"rules": [{"template": "%1", "assetReferences": %2}]})").arg(text, references);
}

struct DiagnosticRow {
  const char* code;
  Severity severity;
  const char* table;
  std::optional<qint64> id;
  QString message;
  std::function<void(Snapshot&)> change;
  // Reruns a converter on the converted result, for a state that only a network made beside the
  // import can hold.
  std::function<void(EpanetJsProjectConversionResult&, const Snapshot&)> rerun = {};
};

const QList<DiagnosticRow>& diagnosticRows() {
  using S = Severity;
  const auto pumpCell = [](const char* column, QVariant value) {
    return [column, value](Snapshot& s) { diagnosticsCell(s, "pumps", 20, column, value); };
  };
  const auto valveCells = [](QVariantMap cells) {
    return [cells](Snapshot& s) {
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        diagnosticsCell(s, "valves", 40, it.key(), it.value());
      }
    };
  };
  const auto pointCells = [](QVariantMap cells) {
    return [cells](Snapshot& s) {
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        diagnosticsCell(s, "customer_points", 30, it.key(), it.value());
      }
    };
  };
  const auto demand = [](QVariantList cells) {
    return [cells](Snapshot& s) {
      diagnosticsTable(s, "customer_point_demands",
                       {"customer_point_id", "ordinal", "base_demand", "pattern_id"}, {cells});
    };
  };
  const auto simulation = [](QJsonObject data, QString unitKey = {}, QString unit = {}) {
    return [data, unitKey, unit](Snapshot& s) {
      diagnosticsSimulation(s, data);
      if (!unitKey.isEmpty()) {
        diagnosticsUnit(s, unitKey, unit);
      }
    };
  };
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
  const auto controls = [](QString data, QString levelUnit = {}) {
    return [data, levelUnit](Snapshot& s) {
      diagnosticsData(s, "controls", data);
      if (!levelUnit.isEmpty()) {
        diagnosticsUnit(s, "level", levelUnit);
      }
    };
  };
  const auto raw = [](QString data, QString unitKey = {}, QString unit = {}) {
    return [data, unitKey, unit](Snapshot& s) {
      diagnosticsData(s, "raw_controls", data);
      if (!unitKey.isEmpty()) {
        diagnosticsUnit(s, unitKey, unit);
      }
    };
  };
  const QString level = R"("type": "level-setting", "linkId": 20, "tankId": 4)";
  const QString pipeTank = R"([{"assetId": 10, "isActionTarget": true}, {"assetId": 4}])";
  const QString tankPump = R"([{"assetId": 4}, {"assetId": 20, "isActionTarget": true}])";
  const QString then = " THEN PUMP {{1}} STATUS = OPEN";
  static const QList<DiagnosticRow> rows{
      // The driver, identities, patterns, curves and pipes.
      {"generated-project-uuid", S::Warning, "", std::nullopt,
       "The epanet-js project has no valid settings.uniqueId; VELTO generated a deterministic project UUID "
       "from the "
       "project contents.",
       [](Snapshot& s) {
         const QJsonObject settings{
             {"projection", "EPSG:4326"}, {"headlossFormula", "H-W"}, {"units", diagnosticsUnits()}};
         diagnosticsTable(s, "project", {"settings"},
                          {{QString::fromUtf8(QJsonDocument(settings).toJson())}});
       }},
      {"no-convertible-entities", S::Error, "", std::nullopt,
       "The epanet-js project contains no entity ids that VELTO can convert.",
       [](Snapshot& s) {
         for (const char* table : {"reservoirs", "junctions", "tanks", "pipes", "pumps", "valves", "patterns",
                                   "curves", "customer_points", "customer_point_demands"}) {
           s.tables.remove(table);
         }
       }},
      {"generated-entity-id", S::Warning, "pumps", 20,
       "epanet-js pumps id 20 has no label; VELTO generated id 'pumps-20'.", pumpCell("label", "  ")},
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
         diagnosticsCell(s, "pipes", 10, "roughness", QVariant());
         diagnosticsCell(s, "pipes", 10, "material", "Iron");
         EpanetJsTableSnapshot& project = s.tables["project"];
         project.columns << "pipe_library";
         project.rows[0].insert("pipe_library",
                                R"([{"label": "Iron", "entries": [{"age": 0, "roughness": 120}]}])");
       }},
      {"unsupported-pipe-roughness-unit", S::Error, "pipes", 10,
       "VELTO cannot convert Darcy-Weisbach roughness for epanet-js pipe id 10.",
       [](Snapshot& s) {
         QJsonObject units = diagnosticsUnits();
         units.insert("roughness", "cubit");
         const QJsonObject settings{{"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                                    {"projection", "EPSG:4326"},
                                    {"headlossFormula", "D-W"},
                                    {"units", units}};
         diagnosticsTable(s, "project", {"settings"},
                          {{QString::fromUtf8(QJsonDocument(settings).toJson())}});
         diagnosticsCell(s, "pipes", 11, "roughness", QVariant());
       }},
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
         diagnosticsCell(s, "pumps", 20, "power", QVariant());
         diagnosticsCell(s, "pumps", 20, "curve_id", 21);
       },
       [](EpanetJsProjectConversionResult& result, const Snapshot& s) {
         result.network.links_pumps.clear();
         result.network.curves_pump_head.first().points.clear();
         EpanetJsPumpsValves::importPumps(s, QJsonObject{{"units", result.projectUnits}}, result);
       }},
      {"invalid-pump-curve-points", S::Error, "pumps", 20,
       "epanet-js pump id 20 has invalid or empty curve_points data.",
       [](Snapshot& s) {
         diagnosticsCell(s, "pumps", 20, "power", QVariant());
         diagnosticsCell(s, "pumps", 20, "curve_points", "[]");
       }},
      {"unsupported-pump-curve-unit", S::Error, "pumps", 20,
       "VELTO cannot convert the inline head curve for epanet-js pump id 20.",
       [](Snapshot& s) {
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
         diagnosticsCell(s, "customer_points", 30, "pipe_id", 11);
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
         diagnosticsCell(s, "junctions", 2, "initial_quality", 1.0);
         diagnosticsSimulation(s, {{"qualitySimulationType", "Chemical"}, {"qualityChemicalName", "Cl"}});
         diagnosticsUnit(s, "chemicalConcentration", "ppx");
       }},
      {"unsupported-initial-water-age-unit", S::Error, "junctions", 2,
       "VELTO cannot convert epanet-js junctions id 2 initial water-age unit 'fortnight'.",
       [](Snapshot& s) {
         diagnosticsCell(s, "junctions", 2, "initial_quality", 1.0);
         diagnosticsSimulation(s, {{"qualitySimulationType", "Age"}});
         diagnosticsUnit(s, "waterAge", "fortnight");
       }},
      {"ignored-trace-initial-quality", S::Warning, "junctions", 2,
       "epanet-js junctions id 2 has initial_quality, but EPANET ignores initial node quality during "
       "source-trace "
       "analysis.",
       [](Snapshot& s) {
         diagnosticsCell(s, "junctions", 2, "initial_quality", 2.0);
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
         diagnosticsCell(s, "valves", 40, "valve_kind", "PBV");
         diagnosticsData(s, "raw_controls",
                         rawSimple("LINK {{0}} 2 IF NODE {{1}} ABOVE 1",
                                   R"([{"assetId": 40, "isActionTarget": true}, {"assetId": 4}])"));
         diagnosticsUnit(s, "pressure", "cubit");
       }},
      {"unsupported-raw-control-valve-flow-unit", S::Error, "raw_controls", std::nullopt,
       "VELTO cannot convert the flow setting in epanet-js raw simple control 'raw-simple-1' with unit "
       "'LPZ'.",
       [](Snapshot& s) {
         diagnosticsCell(s, "valves", 40, "valve_kind", "FCV");
         diagnosticsData(s, "raw_controls",
                         rawSimple("LINK {{0}} 2 IF NODE {{1}} ABOVE 1",
                                   R"([{"assetId": 40, "isActionTarget": true}, {"assetId": 4}])"));
         diagnosticsUnit(s, "flow", "LPZ");
       }},
      {"unsupported-raw-control-gpv-setting", S::Error, "raw_controls", std::nullopt,
       "epanet-js raw simple control 'raw-simple-1' uses a numeric GPV setting that the VELTO simple-control "
       "model "
       "cannot represent faithfully.",
       [](Snapshot& s) {
         diagnosticsCell(s, "valves", 40, "valve_kind", "GPV");
         diagnosticsCell(s, "valves", 40, "curve_id", 25);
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
         diagnosticsCell(s, "valves", 40, "valve_kind", "PSV");
         diagnosticsData(s, "raw_controls",
                         rawRule("IF TANK {{0}} LEVEL > 1 THEN VALVE {{1}} SETTING = 2",
                                 R"([{"assetId": 4}, {"assetId": 40, "isActionTarget": true}])"));
         diagnosticsUnit(s, "pressure", "cubit");
       }},
      {"unsupported-raw-rule-valve-flow-unit", S::Error, "raw_controls", std::nullopt,
       "VELTO cannot convert the valve flow setting in epanet-js raw rule 'RAW_RULE_1' with unit 'LPZ'.",
       [tankPump](Snapshot& s) {
         diagnosticsCell(s, "valves", 40, "valve_kind", "FCV");
         diagnosticsData(s, "raw_controls",
                         rawRule("IF TANK {{0}} LEVEL > 1 THEN VALVE {{1}} SETTING = 2",
                                 R"([{"assetId": 4}, {"assetId": 40, "isActionTarget": true}])"));
         diagnosticsUnit(s, "flow", "LPZ");
       }},
  };
  return rows;
}

}  // namespace

TEST(EpanetJsDiagnosticsTest, EveryCodeFromItsSmallestChange) {
  const EpanetJsProjectConversionResult sound = EpanetJsProjectConverter::convert(diagnosticsProject());
  ASSERT_TRUE(sound.diagnostics.isEmpty()) << epanetJsConversionDiagnosticDetails(sound).toStdString();
  ASSERT_TRUE(sound.success);
  for (const DiagnosticRow& row : diagnosticRows()) {
    Snapshot snapshot = diagnosticsProject();
    row.change(snapshot);
    EpanetJsProjectConversionResult result = EpanetJsProjectConverter::convert(snapshot);
    if (row.rerun) {
      row.rerun(result, snapshot);
      result.success = !result.hasErrors();
    }
    const EpanetJsConversionDiagnostic expected{row.severity, row.code, row.message, row.table, row.id};
    EXPECT_TRUE(result.diagnostics.contains(expected))
        << row.code << ": " << row.message.toStdString() << "\n got:\n"
        << epanetJsConversionDiagnosticDetails(result).toStdString();
    // Nothing else in the project is wrong, so an Error alone makes the import fail.
    bool otherErrors = false;
    for (const auto& diagnostic : result.diagnostics) {
      otherErrors |= diagnostic.severity == Severity::Error && diagnostic.code != row.code &&
                     diagnostic.code != "unsupported-raw-rule";
    }
    EXPECT_EQ(result.success, row.severity == Severity::Warning && !otherErrors) << row.code;
  }
}

TEST(EpanetJsDiagnosticsTest, EveryCodeOfTheseConvertersHasARow) {
  QSet<QString> rowCodes;
  for (const DiagnosticRow& row : diagnosticRows()) {
    rowCodes.insert(row.code);
  }
  const QString root = qEnvironmentVariable("VELTO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "VELTO_SOURCE_DIR names the source tree";
  const QDir sources(root + QStringLiteral("/import/epanet_js/src"));
  const QStringList files{"epanet_js_pumps_valves.cpp",    "epanet_js_demand_points.cpp",
                          "epanet_js_water_quality.cpp",   "epanet_js_controls.cpp",
                          "epanet_js_converter.cpp",       "epanet_js_identity.cpp",
                          "epanet_js_patterns_curves.cpp", "epanet_js_pipes.cpp"};
  // A code is the literal that stands right before its message literal.
  static const QRegularExpression literal(
      QStringLiteral("QStringLiteral\\(\"([a-z0-9]+(?:-[a-z0-9]+)+)\"\\),\\s*QStringLiteral\\("));
  qsizetype found = 0;
  for (const QString& name : files) {
    QFile file(sources.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    auto matches = literal.globalMatch(text);
    while (matches.hasNext()) {
      const QString code = matches.next().captured(1);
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
  EXPECT_GT(found, 90);
}
