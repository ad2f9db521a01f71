// Feeds arbitrary bytes to the controls conversion of the epanet-js import over one fixed small
// network held in memory: the bytes before the first NUL are the structured controls' data, the
// rest the raw controls' data. Nothing may crash, and every control and rule converted refers to
// elements of the network. The same text also goes through the rule time reader and the curve
// point reader.

#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/model/model_validation.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

using velto::epanet_js::EpanetJsProjectConversionResult;
using velto::epanet_js::EpanetJsProjectSnapshot;
using velto::epanet_js::EpanetJsRow;
using velto::epanet_js::EpanetJsTableSnapshot;

void controlsFuzzCheck(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void addControlsFuzzTable(EpanetJsProjectSnapshot& snapshot, const QString& name, const QStringList& columns,
                          const QList<QVariantList>& rows) {
  EpanetJsTableSnapshot table;
  table.name = name;
  table.columns = columns;
  for (const QVariantList& cells : rows) {
    EpanetJsRow row;
    for (qsizetype i = 0; i < columns.size() && i < cells.size(); ++i) {
      row.insert(columns.at(i), cells.at(i));
    }
    table.rows.append(row);
  }
  snapshot.tables.insert(name, table);
}

// Reservoir 1, junctions 2 and 3, tank 4, pipes 10 and 11, pump 20, valves 40 to 46 of every
// type, pattern 5, curves 25 (headloss) and 26 (valve); id 50 is both a junction and a tank.
EpanetJsProjectSnapshot controlsFuzzNetwork() {
  EpanetJsProjectSnapshot snapshot;
  const QJsonObject settings{
      {"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
      {"projection", "EPSG:4326"},
      {"headlossFormula", "H-W"},
      {"units", QJsonObject{{"flow", "GPM"}, {"pressure", "psi"}, {"level", "ft"}, {"head", "ft"}}}};
  addControlsFuzzTable(snapshot, "project", {"settings"},
                       {{QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))}});
  addControlsFuzzTable(snapshot, "reservoirs", {"id", "label", "coord_x", "coord_y", "head"},
                       {{qlonglong(1), "R1", 10.0, 50.0, 120.0}});
  addControlsFuzzTable(snapshot, "junctions", {"id", "label", "coord_x", "coord_y", "elevation"},
                       {{qlonglong(2), "J2", 10.001, 50.0, 50.0},
                        {qlonglong(3), "J3", 10.002, 50.0, 45.0},
                        {qlonglong(50), "J50", 10.004, 50.0, 45.0}});
  addControlsFuzzTable(snapshot, "tanks",
                       {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level",
                        "max_level", "diameter", "min_volume"},
                       {{qlonglong(4), "T4", 10.003, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0},
                        {qlonglong(50), "T50", 10.005, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0}});
  addControlsFuzzTable(snapshot, "pipes",
                       {"id", "label", "start_node_id", "end_node_id", "length", "diameter"},
                       {{qlonglong(10), "P10", qlonglong(1), qlonglong(2), 100.0, 8.0},
                        {qlonglong(11), "P11", qlonglong(2), qlonglong(3), 100.0, 8.0}});
  addControlsFuzzTable(snapshot, "patterns", {"id", "label", "multipliers"},
                       {{qlonglong(5), "PAT", "[1, 2]"}});
  addControlsFuzzTable(
      snapshot, "curves", {"id", "label", "type", "points"},
      {{qlonglong(25), "GL", "headloss", "[[1, 2]]"}, {qlonglong(26), "PC", "valve", "[[0, 0]]"}});
  addControlsFuzzTable(snapshot, "pumps", {"id", "label", "start_node_id", "end_node_id", "power"},
                       {{qlonglong(20), "PU", qlonglong(3), qlonglong(4), 5.0}});
  QList<QVariantList> valves;
  const QStringList kinds{"prv", "psv", "fcv", "pbv", "tcv", "gpv", "pcv"};
  for (qsizetype i = 0; i < kinds.size(); ++i) {
    valves.append({qlonglong(40 + i), QStringLiteral("V%1").arg(i), qlonglong(2), qlonglong(3), kinds.at(i),
                   6.0, 1.0, kinds.at(i) == "gpv" ? QVariant(qlonglong(25)) : QVariant()});
  }
  addControlsFuzzTable(
      snapshot, "valves",
      {"id", "label", "start_node_id", "end_node_id", "valve_kind", "diameter", "setting", "curve_id"},
      valves);
  return snapshot;
}

bool controlsFuzzReferenceIssue(const velto::model::ModelValidationReport& report) {
  for (const velto::model::ModelValidationIssue& issue : report.issues) {
    if (issue.message.contains(QLatin1String("reference"), Qt::CaseInsensitive) ||
        issue.message.contains(QLatin1String("duplicate"), Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const EpanetJsProjectSnapshot network = controlsFuzzNetwork();
  static const EpanetJsProjectConversionResult base = [] {
    EpanetJsProjectConversionResult converted = velto::epanet_js::EpanetJsProjectConverter::convert(network);
    // The network alone must be sound, or a reference issue below would prove nothing.
    controlsFuzzCheck(!controlsFuzzReferenceIssue(velto::model::validateHydraulicNetwork(converted.network)));
    return converted;
  }();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype split = bytes.indexOf('\0');
  const QString structured = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
  const QString raw = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

  EpanetJsProjectSnapshot snapshot;
  addControlsFuzzTable(snapshot, "controls", {"id", "data"}, {{qlonglong(1), structured}});
  addControlsFuzzTable(snapshot, "raw_controls", {"id", "data"}, {{qlonglong(1), raw}});
  EpanetJsProjectConversionResult result = base;
  const QJsonObject settings{{"units", base.projectUnits}};
  velto::epanet_js::EpanetJsControls::importControls(snapshot, settings, result);
  controlsFuzzCheck(result.network.controls_simple.size() >= base.network.controls_simple.size());
  controlsFuzzCheck(!controlsFuzzReferenceIssue(velto::model::validateHydraulicNetwork(result.network)));
  QSet<QUuid> uuids;
  for (const auto& control : result.network.controls_simple) {
    controlsFuzzCheck(!uuids.contains(control.uuid));
    uuids.insert(control.uuid);
  }
  for (const auto& rule : result.network.controls_rules) {
    controlsFuzzCheck(!uuids.contains(rule.uuid));
    uuids.insert(rule.uuid);
  }

  for (const QString& text : {structured, raw}) {
    for (const bool clock : {false, true}) {
      const auto seconds = velto::epanet_js::EpanetJsControls::rawRuleTimeSeconds(text, clock);
      controlsFuzzCheck(!seconds || *seconds >= 0);
      controlsFuzzCheck(!clock || !seconds || *seconds < 86400);
    }
    (void)velto::epanet_js::EpanetJsPatternsCurves::curvePoints(text);
  }
  return 0;
}
