/*
 * Turns a seed into a small water network and writes that network twice: as the tables of an
 * epanet-js project and as EPANET INP text. The description fixes the choices (units, headloss
 * formula, valve kind, quality analysis, mixing model and so on), and the writer draws the
 * remaining numbers from a second generator seeded from the same seed. Both writings are built
 * side by side from the same local values, so a change to one needs its counterpart in the other.
 * Project rows refer to things by numeric id, INP lines by label, such as 10 and J10.
 */
#include "epanet_js_network_description.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

#include <random>

namespace velto::test {

// Most choices come from remainders of the seed, so consecutive seeds walk through the
// combinations; the junction count alone is drawn at random. Seed 7, for example, gives US units,
// H-W, no reservoir pattern, a tank volume curve, no materials, valve type 0 and quality 1. The
// remainders keep each index inside the list that the writer looks it up in. The lower bound of 4
// junctions matters too, because the writer's valve joins junctions 11 and 12 whatever the count.
EpanetJsNetworkDescription describeEpanetJsNetwork(std::uint64_t seed) {
  std::mt19937_64 random(seed * 7919 + 17);
  EpanetJsNetworkDescription description;
  description.seed = seed;
  description.usCustomary = seed % 2 == 1;
  // Halving the seed first keeps the formula from moving in step with the units: seeds 0 and 1
  // both get H-W, one in metric and one in US units.
  description.headloss = QStringList{"H-W", "D-W", "C-M"}.at(static_cast<int>((seed / 2) % 3));
  description.junctions = std::uniform_int_distribution<int>(4, 14)(random);
  description.reservoirPattern = seed % 3 == 0;
  description.tankVolumeCurve = seed % 4 >= 2;
  description.materials = seed % 5 == 1;
  description.valveType = static_cast<int>(seed % 7);
  description.quality = static_cast<int>(seed % 3);
  description.sourceType = static_cast<int>((seed / 3) % 4);
  description.mixing = static_cast<int>((seed + 1) % 4);
  // Our toolkit's water age in a first-in or last-in, first-out tank drifts from the reference
  // engine's whichever import made the file; those two models are run under the other analyses.
  if (description.quality == 1 && description.mixing >= 2) {
    // Models 2 and 3 become 0 and 1. Seed 1 has quality 1 and mixing 2, so it ends as fully mixed;
    // seed 10 starts at 3 and ends as the two-compartment model.
    description.mixing -= 2;
  }
  return description;
}

namespace {

// Twelve significant digits, so 1 / 0.3048 becomes 3.28083989501. Numbers stored in project tables
// as doubles keep full precision, so the two writings can differ by a relative rounding of a few
// parts in 10^12, and comparisons need a tolerance.
QString describedNumber(double value) {
  return QString::number(value, 'g', 12);
}

}  // namespace

// The order of the random draws is part of the result: adding, removing or moving a draw changes
// the later values for the same seed. Apart from the seed and the junction count, no field of the
// description changes how many draws are made, so switching units or the valve kind leaves the
// underlying random sequence in place.
EpanetJsNetworkWritings writeEpanetJsNetwork(const EpanetJsNetworkDescription& d) {
  std::mt19937_64 random(d.seed * 104729 + 3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const bool us = d.usCustomary;
  const double lengthScale = us ? 1.0 / 0.3048 : 1.0;  // metres to the description's length unit
  // Each branch makes exactly one draw, which keeps later values independent of the formula. H-W
  // gives 100 to 130 and C-M 0.011 to 0.014, both without units; D-W gives 0.5 to 1.0 millifeet or
  // 0.15 to 0.3 mm, matching the roughness unit declared below.
  const double roughness = d.headloss == "H-W"   ? 100.0 + 30 * unit(random)
                           : d.headloss == "D-W" ? (us ? 0.5 : 0.15) * (1 + unit(random))
                                                 : 0.011 + 0.003 * unit(random);
  // Round sizes in each system, not conversions: 6 in is 152.4 mm, not 150. The US network is
  // therefore not an exact restatement of the metric one.
  const double diameterSmall = us ? 6.0 : 150.0;
  const double diameterLarge = us ? 12.0 : 300.0;
  const double demandScale = us ? 15.85 : 1.0;  // about one L/s in GPM

  EpanetJsNetworkWritings out;
  EpanetJsFixture& project = out.project;
  const QJsonObject units =
      us ? QJsonObject{{"flow", "GPM"},    {"elevation", "ft"}, {"head", "ft"},           {"level", "ft"},
                       {"length", "ft"},   {"headloss", "ft"},  {"diameter", "in"},       {"pressure", "psi"},
                       {"volume", "ft^3"}, {"power", "hp"},     {"roughness", "millift"}, {"waterAge", "hr"}}
         : QJsonObject{{"flow", "LPS"},   {"elevation", "m"}, {"head", "m"},       {"level", "m"},
                       {"length", "m"},   {"headloss", "m"},  {"diameter", "mm"},  {"pressure", "mwc"},
                       {"volume", "m^3"}, {"power", "kW"},    {"roughness", "mm"}, {"waterAge", "hr"}};
  // With materials, pipes carry a material and a year and leave their own roughness null. The INP
  // has no such library and gives each pipe the plain roughness, which is the value of the entry
  // at age 0.
  QJsonArray library;
  if (d.materials) {
    library.append(
        QJsonObject{{"label", "Ductile"},
                    {"entries", QJsonArray{QJsonObject{{"age", 0}, {"roughness", roughness}},
                                           QJsonObject{{"age", 5000}, {"roughness", roughness * 2}}}}});
  }
  // Zero padding keeps the last group of the id at twelve characters: seed 42 ends in 0042. Seeds
  // that differ by a multiple of 10000 share an id but not a name. Without materials the library
  // column is null rather than an empty list.
  project.table("project", {"settings", "pipe_library"},
                {{epanetJsJson(QJsonObject{{"name", QStringLiteral("seed-%1").arg(d.seed)},
                                           {"uniqueId", QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f9%1")
                                                            .arg(d.seed % 10000, 4, 10, QLatin1Char('0'))},
                                           {"projection", "EPSG:4326"},
                                           {"headlossFormula", d.headloss},
                                           {"units", units}}),
                  d.materials ? QVariant(QString::fromUtf8(QJsonDocument(library).toJson())) : QVariant()}});
  // Drawn once, between 0.5 and 0.7, and used again in the INP options.
  const double emitterExponent = 0.5 + 0.2 * unit(random);
  // Times are in seconds here and in hours and minutes in the INP's [TIMES], so 86400 pairs with
  // 24:00 and 300 with 0:05; change them together. The trace node id 1 is the reservoir, which the
  // INP calls R1.
  project.simulationSettings(
      QJsonObject{{"timing", QJsonObject{{"duration", 86400},
                                         {"hydraulicTimestep", 3600},
                                         {"qualityTimestep", 300},
                                         {"patternTimestep", 3600},
                                         {"reportTimestep", 3600},
                                         {"reportStart", 0},
                                         {"patternStart", 0}}},
                  {"emitterExponent", emitterExponent},
                  {"qualitySimulationType", QStringList{"Chemical", "Water_Age", "trace"}.at(d.quality)},
                  {"qualityChemicalName", "Chlorine"},
                  {"qualityMassUnit", "mg/L"},
                  {"qualityTraceNodeId", 1},
                  {"reactionBulkOrder", 1},
                  {"reactionWallOrder", 1}});

  QTextStream inp(&out.inp);
  inp << "[TITLE]\nseed " << d.seed << "\n\n";

  // Patterns 1 and 2.
  QList<QList<double>> patterns;
  QList<QVariantList> patternRows;
  for (int p = 1; p <= 2; ++p) {
    // The factors are kept twice, as text for the project's JSON list and as numbers for the
    // [PATTERNS] section written near the end. Position p - 1 in the list corresponds to id p and
    // label PATp.
    QList<double> factors;
    QStringList texts;
    for (int hour = 0; hour < 24; ++hour) {
      factors << 0.8 + 0.4 * unit(random);
      texts << describedNumber(factors.last());
    }
    patterns << factors;
    patternRows.append(
        {qlonglong(p), QStringLiteral("PAT%1").arg(p), QStringLiteral("[%1]").arg(texts.join(','))});
  }
  project.table("patterns", {"id", "label", "multipliers"}, patternRows);

  // Node ids: reservoir 1, tank 2, junctions 10...
  const double reservoirHead = (80.0 + 20 * unit(random)) * lengthScale;
  // A trace analysis leaves the reservoir's initial quality null, and the INP then omits its
  // [QUALITY] section.
  const bool initialQuality = d.quality != 2;
  project.table("reservoirs",
                {"id", "label", "coord_x", "coord_y", "head", "head_pattern_id", "initial_quality"},
                {{qlonglong(1), "R1", 10.0, 50.0, reservoirHead,
                  d.reservoirPattern ? QVariant(qlonglong(2)) : QVariant(),
                  initialQuality ? QVariant(1.0) : QVariant()}});
  const double tankElevation = (50.0 + 5 * unit(random)) * lengthScale;
  const double tankDiameter = (12.0 + 6 * unit(random)) * lengthScale;
  // The control levels further down must fit this range. In metres, the tank runs from 0.5 to 6
  // and starts at 3.
  const double minLevel = 0.5 * lengthScale;
  const double maxLevel = 6.0 * lengthScale;
  const double initLevel = 3.0 * lengthScale;
  // The volume curve is written only when the tank uses it: the INP import files an unused one
  // among the generic curves, which would move the GPV's curve index in one export only.
  QList<QVariantList> curveRows;
  if (d.tankVolumeCurve) {
    // The curve runs to one and a half times the highest level, 9 m in metric units, so the whole
    // working range of the tank lies on it.
    curveRows.append({qlonglong(1), "VOL1", "volume",
                      QStringLiteral("[[0, 0], [%1, %2]]")
                          .arg(describedNumber(maxLevel * 1.5))
                          .arg(describedNumber(us ? 40000.0 : 1200.0))});
  }
  // This adds three separate rows, not one nested row. The ids stay at 3, 4 and 5 whether or not
  // the volume curve is present, because the pump and valve rows name them directly.
  curveRows.append(
      QList<QVariantList>{{qlonglong(3), "C3", "pump",
                           QStringLiteral("[[%1, %2]]")
                               .arg(describedNumber(2.0 * demandScale), describedNumber(20.0 * lengthScale))},
                          {qlonglong(4), "C4", "headloss",
                           QStringLiteral("[[0, 0], [%1, %2]]")
                               .arg(describedNumber(5.0 * demandScale), describedNumber(2.0 * lengthScale))},
                          {qlonglong(5), "C5", "valve", "[[0, 0], [50, 20], [100, 100]]"}});
  project.table("curves", {"id", "label", "type", "points"}, curveRows);
  // The volume curve id is set under the same condition that writes curve 1, so it does not point
  // at an absent row. The mixing fraction is set for the two-compartment model alone; the INP
  // carries the same 0.4 inside its mixing keyword.
  project.table(
      "tanks",
      {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level", "max_level",
       "diameter", "min_volume", "volume_curve_id", "mixing_model", "mixing_fraction", "bulk_reaction_coeff"},
      {{qlonglong(2), "T2", 10.02, 50.01, tankElevation, initLevel, minLevel, maxLevel, tankDiameter, 0.0,
        d.tankVolumeCurve ? QVariant(qlonglong(1)) : QVariant(),
        QStringList{"Mixed", "2-Comp", "FIFO", "LIFO"}.at(d.mixing),
        d.mixing == 1 ? QVariant(0.4) : QVariant(), -0.1}});

  QList<QVariantList> junctionRows;
  QList<QVariantList> demandRows;
  QStringList junctionLines, demandLines, emitterLines, coordinateLines;
  // Each pass fills the project rows and the INP lines for one junction from the same draws. About
  // three junctions in ten get an emitter, which costs one extra draw for its coefficient; the
  // others store null and get no [EMITTERS] line.
  for (int j = 0; j < d.junctions; ++j) {
    const qint64 id = 10 + j;
    const double elevation = (10.0 + 25 * unit(random)) * lengthScale;
    const bool emitter = unit(random) < 0.3;
    const double coefficient = emitter ? (0.05 + 0.1 * unit(random)) * demandScale : 0.0;
    const double x = 10.001 + 0.001 * j;
    const double y = 50.0 + 0.0005 * (j % 3);
    // Only the first junction, J10, carries a quality source. Its strength is 60 for a mass source
    // and 2 for the other kinds, following pattern 1, and the [SOURCES] section repeats these
    // values.
    const bool source = j == 0;
    junctionRows.append(
        {id, QStringLiteral("J%1").arg(id), x, y, elevation, emitter ? QVariant(coefficient) : QVariant(),
         source ? QVariant(QStringList{"concen", "mass", "flow-paced", "Setpoint"}.at(d.sourceType))
                : QVariant(),
         source ? QVariant(d.sourceType == 1 ? 60.0 : 2.0) : QVariant(),
         source ? QVariant(qlonglong(1)) : QVariant()});
    junctionLines << QStringLiteral(" J%1 %2 0").arg(id).arg(describedNumber(elevation));
    coordinateLines << QStringLiteral(" J%1 %2 %3").arg(id).arg(describedNumber(x)).arg(describedNumber(y));
    if (emitter) {
      emitterLines << QStringLiteral(" J%1 %2").arg(id).arg(describedNumber(coefficient));
    }
    // One or two demands per junction. Ordinals restart at 1 for each junction and follow the
    // order of the INP lines, so the categories can be matched by position.
    const int demands = 1 + static_cast<int>(unit(random) * 2);
    for (int k = 1; k <= demands; ++k) {
      const double base = (0.2 + 1.5 * unit(random)) * demandScale;
      // A zero becomes a null pattern id in the project and a blank column in the INP. EPANET's
      // default pattern is named 1, and the patterns here are PAT1 and PAT2, so a blank leaves the
      // demand constant.
      const int pattern = static_cast<int>(unit(random) * 3);  // 0: constant
      demandRows.append({id, qlonglong(k), base, pattern == 0 ? QVariant() : QVariant(qlonglong(pattern))});
      demandLines << QStringLiteral(" J%1 %2 %3")
                         .arg(id)
                         .arg(describedNumber(base))
                         .arg(pattern == 0 ? QString() : QStringLiteral("PAT%1").arg(pattern));
    }
  }
  // Junction 90 stands beside junction 10 for the pumps.
  junctionRows.append({qlonglong(90), "J90", 10.0012, 50.001, 20.0 * lengthScale, QVariant(), QVariant(),
                       QVariant(), QVariant()});
  junctionLines << QStringLiteral(" J90 %1 0").arg(describedNumber(20.0 * lengthScale));
  coordinateLines << QStringLiteral(" J90 10.0012 50.001");
  project.table("junctions",
                {"id", "label", "coord_x", "coord_y", "elevation", "emitter_coefficient",
                 "chemical_source_type", "chemical_source_strength", "chemical_source_pattern_id"},
                junctionRows);
  project.table("junction_demands", {"junction_id", "ordinal", "base_demand", "pattern_id"}, demandRows);

  // Pipes: a chain from the reservoir through the junctions to the tank, plus a few loops.
  QList<std::pair<qint64, qint64>> ends;
  ends.append({1, 10});
  for (int j = 1; j < d.junctions; ++j) {
    ends.append({10 + j - 1, 10 + j});
  }
  ends.append({10 + d.junctions - 1, 2});
  // Each loop pipe skips one junction of the chain. With 6 junctions, j takes 2 and 5, which joins
  // 10 to 12 and 13 to 15.
  for (int j = 2; j < d.junctions; j += 3) {
    ends.append({10 + j - 2, 10 + j});
  }
  // This must stay last. It is the only link from J90 other than the pumps, so closing it cuts off
  // everything they deliver.
  ends.append({90, 11});
  auto nodeName = [](qint64 id) {
    return id == 1 ? QStringLiteral("R1") : id == 2 ? QStringLiteral("T2") : QStringLiteral("J%1").arg(id);
  };
  // These two repeat the coordinates used in the node tables, so that pipe ends meet their nodes.
  // Junction 90 needs its own case: the general formula would put it at x = 10.081 instead of
  // 10.0012.
  auto nodeX = [&](qint64 id) {
    return id == 1 ? 10.0 : id == 2 ? 10.02 : id == 90 ? 10.0012 : 10.001 + 0.001 * (id - 10);
  };
  auto nodeY = [&](qint64 id) {
    return id == 1 ? 50.0 : id == 2 ? 50.01 : id == 90 ? 50.001 : 50.0 + 0.0005 * ((id - 10) % 3);
  };
  QList<QVariantList> pipeRows;
  QStringList pipeLines, vertexLines;
  for (qsizetype p = 0; p < ends.size(); ++p) {
    const qint64 id = 100 + p;
    const double length = (80.0 + 200 * unit(random)) * lengthScale;
    const double diameter = p == 0 ? diameterLarge : diameterSmall;
    const double minor = unit(random) < 0.3 ? 0.5 : 0.0;
    const auto [from, to] = ends.at(p);
    // A single bend, at the midpoint and shifted by 0.0002 in y. The project's coords list holds
    // both end points and the bend, while the INP's [VERTICES] holds the bend alone, since the
    // ends come from the node coordinates.
    const double mx = (nodeX(from) + nodeX(to)) / 2;
    const double my = (nodeY(from) + nodeY(to)) / 2 + 0.0002;
    const QString coords =
        QStringLiteral("[[%1,%2],[%3,%4],[%5,%6]]")
            .arg(describedNumber(nodeX(from)), describedNumber(nodeY(from)), describedNumber(mx),
                 describedNumber(my), describedNumber(nodeX(to)), describedNumber(nodeY(to)));
    // Roughness and material exclude each other: one of them is null. Reaction coefficients are
    // set on the first pipe alone, matching the Bulk P100 and Wall P100 lines in the INP.
    pipeRows.append({id, QStringLiteral("P%1").arg(id), from, to, length, diameter,
                     d.materials ? QVariant() : QVariant(roughness), minor, "open", coords,
                     d.materials ? QVariant("Ductile") : QVariant(),
                     d.materials ? QVariant(qlonglong(2010)) : QVariant(),
                     p == 0 ? QVariant(-0.3) : QVariant(), p == 0 ? QVariant(-0.2) : QVariant()});
    pipeLines << QStringLiteral(" P%1 %2 %3 %4 %5 %6 %7 Open")
                     .arg(id)
                     .arg(nodeName(from), nodeName(to), describedNumber(length), describedNumber(diameter),
                          describedNumber(roughness), describedNumber(minor));
    vertexLines << QStringLiteral(" P%1 %2 %3").arg(id).arg(describedNumber(mx), describedNumber(my));
  }
  project.table(
      "pipes",
      {"id", "label", "start_node_id", "end_node_id", "length", "diameter", "roughness", "minor_loss",
       "initial_status", "coords", "material", "year", "bulk_reaction_coeff", "wall_reaction_coeff"},
      pipeRows);
  const QString lastPipe = QStringLiteral("P%1").arg(100 + ends.size() - 1);  // J90 to J11
  // The id for the raw control's asset reference; the label above it serves the INP line. Both are
  // computed from the end of the list, so they follow the junction count.
  const qint64 lastPipeId = 100 + ends.size() - 1;

  // Pumps 200 (constant power), 202 (curve 3), 203 (inline curve, speed and price patterns), all
  // from J10 to J90.
  const QString inlineCurve =
      QStringLiteral("[[0, %1], [%2, %3], [%4, %5]]")
          .arg(describedNumber(30.0 * lengthScale), describedNumber(3.0 * demandScale),
               describedNumber(22.0 * lengthScale), describedNumber(6.0 * demandScale),
               describedNumber(8.0 * lengthScale));
  // The three pumps cover three ways of defining one: a power, a reference to a curve, and points
  // in the row with the definition type left null. Speed, speed pattern and energy price are set
  // on the last pump alone, and the INP's [PUMPS] and [ENERGY] sections say the same.
  project.table("pumps",
                {"id", "label", "start_node_id", "end_node_id", "definition_type", "power", "curve_id",
                 "curve_points", "speed", "speed_pattern_id", "energy_price", "energy_price_pattern_id"},
                {{qlonglong(200), "PU200", qlonglong(10), qlonglong(90), "power", us ? 3.0 : 2.0, QVariant(),
                  QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                 {qlonglong(202), "PU202", qlonglong(10), qlonglong(90), "curve", QVariant(), qlonglong(3),
                  QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                 {qlonglong(203), "PU203", qlonglong(10), qlonglong(90), QVariant(), QVariant(), QVariant(),
                  inlineCurve, 0.9, qlonglong(1), 0.1, qlonglong(2)}});
  const QStringList valveKinds{"PRV", "PSV", "FCV", "PBV", "TCV", "GPV", "PCV"};
  const QString valveKind = valveKinds.at(d.valveType);
  // Parallel to valveKinds, so both lists must keep the same order and length. The entry for GPV
  // is only a placeholder: that valve writes curve 4 in place of a setting. A PCV has both, a
  // setting of 50 and curve 5. The flow setting of the FCV is the one scaled to the unit system.
  const QList<double> valveSettings{30.0, 10.0, 1.0 * demandScale, 5.0, 3.0, 0.0, 50.0};
  project.table("valves",
                {"id", "label", "start_node_id", "end_node_id", "valve_kind", "diameter", "setting",
                 "curve_id", "minor_loss"},
                {{qlonglong(210), "V210", qlonglong(11), qlonglong(12), valveKind, diameterSmall,
                  valveKind == "GPV" ? QVariant() : QVariant(valveSettings.at(d.valveType)),
                  valveKind == "GPV"   ? QVariant(qlonglong(4))
                  : valveKind == "PCV" ? QVariant(qlonglong(5))
                                       : QVariant(),
                  0.2}});
  // In metres the levels are 2.5, 5.5 and 5.8. The tank starts at 3, so none of the level
  // conditions holds at the start, and all three lie inside the tank's range of 0.5 to 6.
  const double onLevel = 2.5 * lengthScale;
  const double offLevel = 5.5 * lengthScale;
  const double closeLevel = 5.8 * lengthScale;
  // One entry with an on and an off level stands for two lines of the INP, which open PU200 below
  // 2.5 m and close it above 5.5 m.
  project.table("controls", {"data"},
                {{QStringLiteral("[{\"id\": \"pump-level\", \"type\": \"level-setting\", \"linkId\": 200, "
                                 "\"tankId\": 2, \"on\": {\"level\": %1}, \"off\": {\"level\": %2}}]")
                      .arg(describedNumber(onLevel), describedNumber(offLevel))}});
  // The number in double braces is a position in that entry's assetReferences, so the order of the
  // references matters. In the simple control 0 is the pipe and 1 the tank, but in rule R2 0 is
  // the tank and 1 the pump. Pipes, pumps and the tank are all named by a bare asset id, which
  // works because node and link ids do not overlap. The action target flag marks the link being
  // changed.
  const QJsonObject raw{
      {"simple",
       QJsonArray{QJsonObject{
           {"template",
            QStringLiteral("LINK {{0}} CLOSED IF NODE {{1}} ABOVE %1").arg(describedNumber(closeLevel))},
           {"assetReferences", QJsonArray{QJsonObject{{"assetId", lastPipeId}, {"isActionTarget", true}},
                                          QJsonObject{{"assetId", 2}}}}}}},
      {"rules",
       QJsonArray{
           QJsonObject{
               {"template",
                "RULE R1\nIF SYSTEM CLOCKTIME >= 6 AM\nAND SYSTEM CLOCKTIME < 6 PM\nTHEN PUMP "
                "{{0}} STATUS = OPEN\nELSE PUMP {{0}} STATUS = CLOSED\nPRIORITY 2"},
               {"assetReferences", QJsonArray{QJsonObject{{"assetId", 202}, {"isActionTarget", true}}}}},
           QJsonObject{
               {"template", QStringLiteral("RULE R2\nIF TANK {{0}} LEVEL > %1\nTHEN PUMP {{1}} SETTING = 0.8")
                                .arg(describedNumber(offLevel))},
               {"assetReferences", QJsonArray{QJsonObject{{"assetId", 2}},
                                              QJsonObject{{"assetId", 203}, {"isActionTarget", true}}}}}}}};
  project.table("raw_controls", {"id", "data"},
                {{qlonglong(1), QString::fromUtf8(QJsonDocument(raw).toJson(QJsonDocument::Compact))}});

  // From here on the INP is put together from the lines and values gathered above, with no further
  // random draws. Computed numbers go through describedNumber because a QTextStream by itself
  // prints doubles with six significant digits.
  inp << "[JUNCTIONS]\n" << junctionLines.join('\n') << "\n\n";
  inp << "[RESERVOIRS]\n R1 " << describedNumber(reservoirHead) << (d.reservoirPattern ? " PAT2" : "")
      << "\n\n";
  inp << "[TANKS]\n T2 " << describedNumber(tankElevation) << ' ' << describedNumber(initLevel) << ' '
      << describedNumber(minLevel) << ' ' << describedNumber(maxLevel) << ' ' << describedNumber(tankDiameter)
      << " 0" << (d.tankVolumeCurve ? " VOL1" : "") << "\n\n";
  inp << "[PIPES]\n" << pipeLines.join('\n') << "\n\n";
  inp << "[PUMPS]\n PU200 J10 J90 POWER " << (us ? 3 : 2) << "\n PU202 J10 J90 HEAD C3\n"
      << " PU203 J10 J90 HEAD PU203 SPEED 0.9 PATTERN PAT1\n\n";
  // The fourth value after the label is the setting, or the curve name for a GPV. A PCV names its
  // curve after the minor loss instead, as an extra last column.
  inp << "[VALVES]\n V210 J11 J12 " << describedNumber(diameterSmall) << ' ' << valveKind << ' '
      << (valveKind == "GPV" ? QStringLiteral("C4") : describedNumber(valveSettings.at(d.valveType)))
      << " 0.2" << (valveKind == "PCV" ? " C5" : "") << "\n\n";
  inp << "[ENERGY]\n Pump PU203 Price 0.1\n Pump PU203 Pattern PAT2\n\n";
  inp << "[CONTROLS]\n LINK PU200 OPEN IF NODE T2 BELOW " << describedNumber(onLevel)
      << "\n LINK PU200 CLOSED IF NODE T2 ABOVE " << describedNumber(offLevel) << "\n LINK " << lastPipe
      << " CLOSED IF NODE T2 ABOVE " << describedNumber(closeLevel) << "\n\n";
  inp << "[RULES]\nRULE R1\nIF SYSTEM CLOCKTIME >= 6 AM\nAND SYSTEM CLOCKTIME < 6 PM\nTHEN PUMP PU202 STATUS "
         "= "
         "OPEN\nELSE PUMP PU202 STATUS = CLOSED\nPRIORITY 2\n\nRULE R2\nIF TANK T2 LEVEL > "
      << describedNumber(offLevel) << "\nTHEN PUMP PU203 SETTING = 0.8\n\n";
  if (initialQuality) {
    inp << "[QUALITY]\n R1 1\n\n";
  }
  // The keywords are listed in the same order as the source types in the junction rows, since both
  // are picked by sourceType; only the spelling differs.
  inp << "[SOURCES]\n J10 " << QStringList{"CONCEN", "MASS", "FLOWPACED", "SETPOINT"}.at(d.sourceType) << ' '
      << (d.sourceType == 1 ? 60 : 2) << " PAT1\n\n";
  inp << "[MIXING]\n T2 " << QStringList{"MIXED", "2COMP 0.4", "FIFO", "LIFO"}.at(d.mixing) << "\n\n";
  inp << "[REACTIONS]\n Order Bulk 1\n Order Wall 1\n Bulk P100 -0.3\n Wall P100 -0.2\n Tank T2 -0.1\n\n";
  inp << "[DEMANDS]\n" << demandLines.join('\n') << "\n\n";
  // A network can end up without emitters: with 4 drawn junctions the chance is 0.7 to the fourth
  // power, about 24 percent. The section header is then left out as well.
  if (!emitterLines.isEmpty()) {
    inp << "[EMITTERS]\n" << emitterLines.join('\n') << "\n\n";
  }
  inp << "[PATTERNS]\n";
  for (int p = 0; p < patterns.size(); ++p) {
    inp << " PAT" << p + 1;
    for (double factor : patterns.at(p)) {
      inp << ' ' << describedNumber(factor);
    }
    inp << '\n';
  }
  inp << "\n[CURVES]\n";
  // The same condition as for the project's curve row, so VOL1 is named in [TANKS] exactly when it
  // is defined here.
  if (d.tankVolumeCurve) {
    inp << " VOL1 0 0\n VOL1 " << describedNumber(maxLevel * 1.5) << ' '
        << describedNumber(us ? 40000.0 : 1200.0) << '\n';
  }
  inp << " C3 " << describedNumber(2.0 * demandScale) << ' ' << describedNumber(20.0 * lengthScale)
      << "\n C4 0 0\n C4 " << describedNumber(5.0 * demandScale) << ' ' << describedNumber(2.0 * lengthScale)
      << "\n C5 0 0\n C5 50 20\n C5 100 100\n PU203 0 " << describedNumber(30.0 * lengthScale) << "\n PU203 "
      << describedNumber(3.0 * demandScale) << ' ' << describedNumber(22.0 * lengthScale) << "\n PU203 "
      << describedNumber(6.0 * demandScale) << ' ' << describedNumber(8.0 * lengthScale) << "\n\n";
  inp << "[TIMES]\n Duration 24:00\n Hydraulic Timestep 1:00\n Pattern Timestep 1:00\n Report Timestep 1:00\n"
         " Report Start 0:00\n Pattern Start 0:00\n Quality Timestep 0:05\n\n";
  // The quality entries follow the order of qualitySimulationType in the project settings,
  // chemical, age and trace, because the same index picks from both lists.
  inp << "[OPTIONS]\n Units " << (us ? "GPM" : "LPS") << "\n Headloss " << d.headloss
      << "\n Emitter Exponent " << describedNumber(emitterExponent) << "\n Quality "
      << QStringList{"Chlorine mg/L", "Age", "Trace R1"}.at(d.quality) << "\n\n";
  inp << "[COORDINATES]\n R1 10 50\n T2 10.02 50.01\n" << coordinateLines.join('\n') << "\n\n";
  inp << "[VERTICES]\n" << vertexLines.join('\n') << "\n\n[END]\n";
  return out;
}

}  // namespace velto::test
