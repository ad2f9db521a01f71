// The converters of pumps, valves, customer points and rules on a project held in memory: 100,000
// junctions and 110,000 pipes of ten vertices (as the import benchmark's), with 10,000 pumps,
// 10,000 valves, 100,000 customer points carrying 200,000 demands attached along pipes, and 10,000
// raw rules of six statements; and one rule whose template is 64 KB.

#include <velto/epanet_js/epanet_js_conversion.h>

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using velto::epanet_js::EpanetJsProjectConversionResult;
using velto::epanet_js::EpanetJsProjectSnapshot;
using velto::epanet_js::EpanetJsRow;
using velto::epanet_js::EpanetJsTableSnapshot;

// Node, pipe, pump, valve and customer point ids share one number space, each kind counted up from
// its own base: junctions 1 to 100000, pipes from 200000, pumps from 500000, valves from 600000,
// points from 700000, then reservoir 900000000 and tank 900000001. A count raised past the gap to
// the next base would give two elements one id.
constexpr int kElementsJunctions = 100000;
constexpr int kElementsPipes = 110000;
constexpr int kElementsPumps = 10000;
constexpr int kElementsValves = 10000;
constexpr int kElementsPoints = 100000;
constexpr int kElementsRules = 10000;

// Nodes lie on a grid 400 wide: the remainder is the column and the quotient in elementsLatitude
// the row, both in steps of 0.0005 degrees. Node 1 is at (10.0005, 50.0), and node 400 starts the
// next row at (10.0, 50.0005).
double elementsLongitude(int node) {
  return 10.0 + 0.0005 * (node % 400);
}
double elementsLatitude(int node) {
  return 50.0 + 0.0005 * (node / 400);
}

// The first 99,999 pipes chain the junctions in id order, pipe 0 joining 1 and 2. The other 10,001
// close loops to the node 400 on, which is the same column one row up: pipe 99999 joins 1 and 401,
// pipe 100000 joins 8 and 408. The modulus caps the start at 99600, so the far end never passes
// junction 100000.
std::pair<int, int> elementsPipeEnds(int pipe) {
  if (pipe < kElementsJunctions - 1) {
    return {pipe + 1, pipe + 2};
  }
  const int from = 1 + (pipe - (kElementsJunctions - 1)) * 7 % (kElementsJunctions - 400);
  return {from, from + 400};
}

// A second call with the same name keeps the rows already there and replaces only the columns. The
// reference points into the snapshot.
EpanetJsTableSnapshot& elementsTable(EpanetJsProjectSnapshot& snapshot, const QString& name,
                                     const QStringList& columns) {
  EpanetJsTableSnapshot& table = snapshot.tables[name];
  table.name = name;
  table.columns = columns;
  return table;
}

// Cells pair with columns by position, so a list shorter than the columns is read out of range and
// one in another order puts values under the wrong names.
EpanetJsRow elementsRow(const QStringList& columns, const QVariantList& cells) {
  EpanetJsRow row;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    row.insert(columns.at(i), cells.at(i));
  }
  return row;
}

// Nothing here is random, so every call gives the same project. Rows refer to each other by id
// alone, through the arithmetic that made the ids. No pipe, pump or valve ends at the reservoir or
// the tank; the rules name the tank.
EpanetJsProjectSnapshot elementsSnapshot() {
  EpanetJsProjectSnapshot snapshot;
  const QJsonObject settings{{"uniqueId", "1f0b6f58-6d0c-4b7e-9d25-7f3e9a9e7d11"},
                             {"projection", "EPSG:4326"},
                             {"units", QJsonObject{{"flow", "LPS"}, {"customerDemand", "l/s"}}}};
  // The settings travel as compact JSON text in the single cell of a single row.
  elementsTable(snapshot, "project", {"settings"})
      .rows.append({{"settings", QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))}});
  const QStringList reservoirColumns{"id", "label", "coord_x", "coord_y", "head"};
  elementsTable(snapshot, "reservoirs", reservoirColumns)
      .rows.append(elementsRow(reservoirColumns, {900000000, "R", 9.9995, 50.0, 200.0}));
  const QStringList junctionColumns{"id", "label", "coord_x", "coord_y", "elevation"};
  auto& junctions = elementsTable(snapshot, "junctions", junctionColumns);
  for (int node = 1; node <= kElementsJunctions; ++node) {
    junctions.rows.append(
        elementsRow(junctionColumns, {node, QStringLiteral("J%1").arg(node), elementsLongitude(node),
                                      elementsLatitude(node), 50.0 + node % 17}));
  }
  const QStringList tankColumns{"id",        "label",         "coord_x",   "coord_y",
                                "elevation", "initial_level", "min_level", "max_level",
                                "diameter",  "min_volume"};
  elementsTable(snapshot, "tanks", tankColumns)
      .rows.append(elementsRow(tankColumns, {900000001, "T", 9.999, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0}));
  const QStringList pipeColumns{"id",     "label",    "start_node_id", "end_node_id",
                                "length", "diameter", "roughness",     "coords"};
  auto& pipes = elementsTable(snapshot, "pipes", pipeColumns);
  for (int pipe = 0; pipe < kElementsPipes; ++pipe) {
    const auto [from, to] = elementsPipeEnds(pipe);
    QString coords = QStringLiteral("[[%1,%2]")
                         .arg(elementsLongitude(from), 0, 'f', 7)
                         .arg(elementsLatitude(from), 0, 'f', 7);
    // Ten vertices at elevenths of the way, between the two end points, make twelve positions per
    // pipe. Each is lifted 0.00001 degrees north, which bends a pipe running along a row: the
    // first vertex of pipe 0 is (10.0005455, 50.0000100).
    for (int v = 1; v <= 10; ++v) {
      const double t = v / 11.0;
      coords +=
          QStringLiteral(",[%1,%2]")
              .arg(elementsLongitude(from) + (elementsLongitude(to) - elementsLongitude(from)) * t, 0, 'f', 7)
              .arg(elementsLatitude(from) + (elementsLatitude(to) - elementsLatitude(from)) * t + 0.00001, 0,
                   'f', 7);
    }
    coords += QStringLiteral(",[%1,%2]]")
                  .arg(elementsLongitude(to), 0, 'f', 7)
                  .arg(elementsLatitude(to), 0, 'f', 7);
    pipes.rows.append(elementsRow(
        pipeColumns, {200000 + pipe, QStringLiteral("P%1").arg(pipe), from, to, 50.0, 150.0, 120.0, coords}));
  }
  const QStringList patternColumns{"id", "label", "multipliers"};
  elementsTable(snapshot, "patterns", patternColumns)
      .rows.append(elementsRow(patternColumns, {1, "PAT", "[1, 1.2]"}));
  const QStringList pumpColumns{"id", "label", "start_node_id", "end_node_id", "power", "speed", "coords"};
  auto& pumps = elementsTable(snapshot, "pumps", pumpColumns);
  for (int pump = 0; pump < kElementsPumps; ++pump) {
    // Pumps start at nodes 1, 10, 19 and valves at 3, 12, 21, so no pump shares a node with a
    // valve. Each lies parallel to the chain pipe between the same two nodes. With a stride of 9,
    // more than 11,111 of either would run past the last junction.
    const int from = 1 + pump * 9;
    pumps.rows.append(elementsRow(pumpColumns, {500000 + pump, QStringLiteral("PU%1").arg(pump), from,
                                                from + 1, 5.0, 1.0, QVariant()}));
  }
  const QStringList valveColumns{"id",         "label",    "start_node_id", "end_node_id",
                                 "valve_kind", "diameter", "setting"};
  auto& valves = elementsTable(snapshot, "valves", valveColumns);
  const QStringList kinds{"PRV", "PSV", "FCV", "PBV", "TCV"};
  for (int valve = 0; valve < kElementsValves; ++valve) {
    const int from = 3 + valve * 9;
    valves.rows.append(elementsRow(valveColumns, {600000 + valve, QStringLiteral("V%1").arg(valve), from,
                                                  from + 1, kinds.at(valve % kinds.size()), 100.0, 20.0}));
  }
  const QStringList pointColumns{"id",      "label",       "coord_x", "coord_y",
                                 "pipe_id", "junction_id", "snap_x",  "snap_y"};
  auto& points = elementsTable(snapshot, "customer_points", pointColumns);
  const QStringList demandColumns{"customer_point_id", "ordinal", "base_demand", "pattern_id"};
  auto& demands = elementsTable(snapshot, "customer_point_demands", demandColumns);
  for (int point = 0; point < kElementsPoints; ++point) {
    // There are fewer points than pipes, so each point has a pipe to itself. The snap position is
    // the pipe's midpoint with the vertices' 0.00001 lift, and the point itself sits another
    // 0.00001 north of it.
    const int pipe = point % kElementsPipes;
    const auto [from, to] = elementsPipeEnds(pipe);
    const double x = (elementsLongitude(from) + elementsLongitude(to)) / 2;
    const double y = (elementsLatitude(from) + elementsLatitude(to)) / 2;
    points.rows.append(elementsRow(pointColumns, {700000 + point, QStringLiteral("C%1").arg(point), x,
                                                  y + 0.00002, 200000 + pipe, from, x, y + 0.00001}));
    // Ordinal 2 is written before 1, so the rows do not arrive in ordinal order.
    for (int ordinal = 2; ordinal >= 1; --ordinal) {
      demands.rows.append(elementsRow(demandColumns, {700000 + point, ordinal, 0.01, 1}));
    }
  }
  QJsonArray rules;
  for (int rule = 0; rule < kElementsRules; ++rule) {
    // The number in double braces is an index into assetReferences, and only %1 is filled in here.
    // Rule 12 gets the tank, junction 13 and pump 500012; the pump is used by both THEN and ELSE
    // but listed once, marked as the action's target.
    rules.append(QJsonObject{
        {"template",
         QStringLiteral("RULE R%1\nIF TANK {{0}} LEVEL < 2\nAND SYSTEM CLOCKTIME >= 6 AM\nOR JUNCTION {{1}} "
                        "PRESSURE > 30\nTHEN PUMP {{2}} STATUS = OPEN\nELSE PUMP {{2}} STATUS = CLOSED\n"
                        "PRIORITY 2")
             .arg(rule)},
        {"assetReferences",
         QJsonArray{QJsonObject{{"assetId", 900000001}},
                    QJsonObject{{"assetId", 1 + rule % kElementsJunctions}},
                    QJsonObject{{"assetId", 500000 + rule % kElementsPumps}, {"isActionTarget", true}}}}});
  }
  const QStringList rawColumns{"id", "data"};
  // All the rules sit in one JSON document in one cell, so reading them starts with parsing the
  // whole text.
  elementsTable(snapshot, "raw_controls", rawColumns)
      .rows.append(elementsRow(
          rawColumns, {1, QString::fromUtf8(
                              QJsonDocument(QJsonObject{{"rules", rules}}).toJson(QJsonDocument::Compact))}));
  return snapshot;
}

struct ElementsFixture {
  // Members initialise in declaration order and each one reads the one before it, so this order
  // must stay.
  EpanetJsProjectSnapshot snapshot = elementsSnapshot();
  EpanetJsProjectConversionResult converted = velto::epanet_js::EpanetJsProjectConverter::convert(snapshot);
  QJsonObject settings{{"units", converted.projectUnits}};
};

ElementsFixture& elementsFixture() {
  // Built once, by whichever benchmark runs first and before its timed loop. The benchmarks share
  // it, so they work on copies of the converted result.
  static ElementsFixture fixture;
  if (!fixture.converted.success) {
    qFatal("benchmark project: %s", qPrintable(fixture.converted.errorSummary()));
  }
  return fixture;
}

void BM_EpanetJsCustomerPoints(benchmark::State& state) {
  ElementsFixture& f = elementsFixture();
  for (auto _ : state) {
    state.PauseTiming();
    // The copy keeps the network and id map of a full conversion; only the demand points are
    // emptied, so each iteration fills them from nothing. Copying and clearing happen with the
    // clock stopped.
    EpanetJsProjectConversionResult result = f.converted;
    result.network.demand_points.clear();
    state.ResumeTiming();
    velto::epanet_js::EpanetJsDemandPoints::importCustomerPoints(f.snapshot, f.settings, result);
    benchmark::DoNotOptimize(result.network.demand_points.size());
  }
}

void BM_EpanetJsPumpsAndValves(benchmark::State& state) {
  ElementsFixture& f = elementsFixture();
  for (auto _ : state) {
    state.PauseTiming();
    EpanetJsProjectConversionResult result = f.converted;
    // One converter call fills both lists, so both are emptied.
    result.network.links_pumps.clear();
    result.network.links_valves.clear();
    state.ResumeTiming();
    velto::epanet_js::EpanetJsPumpsValves::importPumpsAndValves(f.snapshot, f.settings, result);
    benchmark::DoNotOptimize(result.network.links_valves.size());
  }
}

void BM_EpanetJsRawRules(benchmark::State& state) {
  ElementsFixture& f = elementsFixture();
  for (auto _ : state) {
    state.PauseTiming();
    EpanetJsProjectConversionResult result = f.converted;
    result.network.controls_rules.clear();
    state.ResumeTiming();
    velto::epanet_js::EpanetJsControls::importControls(f.snapshot, f.settings, result);
    // Rejected rules would leave less work to time. The count is exact because the list was
    // emptied above.
    if (result.network.controls_rules.size() != kElementsRules) {
      state.SkipWithError("rules were rejected");
    }
  }
}

// A rule of one premise whose value runs 64 KB of blanks and digits: refused quickly.
void BM_EpanetJsLongRuleTemplate(benchmark::State& state) {
  ElementsFixture& f = elementsFixture();
  QString text = QStringLiteral("IF TANK {{0}} LEVEL > ");
  // The opening is 22 characters and each step adds two, so the loop stops at exactly 65,536,
  // before the THEN clause is added.
  while (text.size() < 65536) {
    text += QStringLiteral("1 ");
  }
  text += QStringLiteral("THEN PUMP {{1}} STATUS = OPEN");
  const QJsonObject rule{
      {"template", text},
      {"assetReferences", QJsonArray{QJsonObject{{"assetId", 900000001}},
                                     QJsonObject{{"assetId", 500000}, {"isActionTarget", true}}}}};
  for (auto _ : state) {
    EpanetJsProjectConversionResult result;
    // An otherwise empty result is enough here: the id map is taken from the fixture, where the
    // tank and pump 500000 named by the rule were converted.
    result.network.uuid = f.converted.network.uuid;
    result.idMap = f.converted.idMap;
    benchmark::DoNotOptimize(velto::epanet_js::EpanetJsControls::importRawRule(rule, 0, f.settings, result));
  }
}

}  // namespace

// A fixed iteration count stops the library from choosing its own, which matters when every
// iteration also copies the whole converted project off the clock.
BENCHMARK(BM_EpanetJsCustomerPoints)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EpanetJsPumpsAndValves)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EpanetJsRawRules)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EpanetJsLongRuleTemplate)->Unit(benchmark::kMillisecond)->Iterations(5);
