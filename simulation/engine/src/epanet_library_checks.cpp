/*
 * Tests patterns, curves and pump head-curve points against EPANET's rules and answers with a
 * status, or for pump definitions with a message or nullptr. ID tests end in checkToolkitId,
 * whatever the record. Curve kinds that need only a range and increasing x describe themselves in
 * a PointRules table and share checkPoints; tank volume and pump head curves have loops of their
 * own because their y values must also run in one direction. Nothing is kept between calls:
 * accepted points leave through xs and ys, which hold a complete curve only when the status is a
 * success.
 */
#include "epanet_library_checks.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>
#include <velto_epanet_ids.h>

#include <QByteArray>

#include <utility>

namespace velto::simulation::EpanetLibraryChecks {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;

// Operation stays None: these failures come from looking at the record, not from a toolkit
// operation that went wrong.
HydraulicSimulationStatus curveFailure(const QString& id, const QUuid& uuid, const QString& message) {
  return makeEpanetStatus(Enums::Stage::AddCurve, Enums::Operation::None, Enums::EntityType::Curve, id, uuid,
                          message);
}

HydraulicSimulationStatus curveId(const QString& id, const QUuid& uuid, const char* label) {
  return checkToolkitId(id, uuid, Enums::Stage::AddCurve, Enums::EntityType::Curve,
                        QString::fromLatin1(label));
}

// The checks every point of a curve kind must pass: the first failing point gives its message.
struct PointRules {
  const char* label;
  const char* emptyMessage;
  const char* rangeMessage;  // nullptr: no range check
  // Called only when rangeMessage is set, so a kind without a range leaves both null. It is a
  // plain function pointer, so a lambda given here must not capture anything.
  bool (*inRange)(double x, double y);
  const char* increasingMessage;
};

// Checks the ID, then that there are points, then the points in order, and stops at the first
// failure. `values` turns one point into its (x, y) pair, which lets one loop serve kinds whose
// fields have different names. Points before the failing one stay in xs and ys.
template <class Curve, class Values>
HydraulicSimulationStatus checkPoints(const Curve& curve, const PointRules& rules, Values values,
                                      QList<double>& xs, QList<double>& ys) {
  if (HydraulicSimulationStatus id = curveId(curve.id, curve.uuid, rules.label); !id.success) {
    return id;
  }
  if (curve.points.isEmpty()) {
    return curveFailure(curve.id, curve.uuid, QString::fromLatin1(rules.emptyMessage));
  }
  for (qsizetype i = 0; i < curve.points.size(); ++i) {
    const auto [x, y] = values(curve.points.at(i));
    if (rules.rangeMessage != nullptr && !rules.inRange(x, y)) {
      return curveFailure(curve.id, curve.uuid, QString::fromLatin1(rules.rangeMessage));
    }
    // xs.back() is the previous point, as each accepted point is appended below. The i > 0 test
    // keeps the first point from being compared with an empty list or with values the caller
    // already had there. Equal values fail: x of 0, 10, 10 stops at i = 2. The negated form also
    // refuses a NaN, which compares false with everything.
    if (i > 0 && !(x > xs.back())) {
      return curveFailure(curve.id, curve.uuid, QString::fromLatin1(rules.increasingMessage));
    }
    xs.append(x);
    ys.append(y);
  }
  return makeEpanetSuccess();
}

}  // namespace

HydraulicSimulationStatus checkToolkitId(const QString& id, const QUuid& uuid, Enums::Stage stage,
                                         Enums::EntityType entityType, const QString& label) {
  // The length limit counts UTF-8 bytes, not characters: an "é" takes two. validId gets only a
  // view, so the array has to stay alive through the call.
  const QByteArray bytes = id.toUtf8();
  if (epanet::validId(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    return makeEpanetSuccess();
  }
  HydraulicSimulationStatus status =
      makeEpanetStatus(stage, Enums::Operation::None, entityType, id, uuid,
                       QStringLiteral("%1 ID is not a valid EPANET ID").arg(label));
  // The limit is taken from EN_MAXID, so the text follows the toolkit's constant. The ID is put
  // into a string of its own, where a percent sign in it cannot be taken for another placeholder.
  status.details = {QStringLiteral("An ID has 1 to %1 bytes and no spaces, tabs, double quotes or semicolons")
                        .arg(static_cast<int>(EN_MAXID)),
                    QStringLiteral("Invalid ID: %1").arg(id)};
  return status;
}

// Reports one problem at a time: a missing ID, then an ID the toolkit refuses, then an empty
// factor list. The values of the factors are not examined.
HydraulicSimulationStatus checkPatternTime(const model::HydraulicPatternTime& pattern) {
  const auto fail = [&](const QString& id, const char* message) {
    return makeEpanetStatus(Enums::Stage::AddPattern, Enums::Operation::None, Enums::EntityType::Pattern, id,
                            pattern.uuid, QString::fromLatin1(message));
  };
  // Gives an empty ID its own message; the general check below would describe it as an invalid ID
  // and add the ID rule as details.
  if (pattern.id.isEmpty()) {
    return fail(QString(), "Time pattern has no ID");
  }
  if (HydraulicSimulationStatus id =
          checkToolkitId(pattern.id, pattern.uuid, Enums::Stage::AddPattern, Enums::EntityType::Pattern,
                         QStringLiteral("Time pattern"));
      !id.success) {
    return id;
  }
  if (pattern.multipliers.isEmpty()) {
    return fail(pattern.id, "Time pattern requires at least one factor");
  }
  return makeEpanetSuccess();
}

// Needs two points or more, with level and volume both strictly rising, so that each level has one
// volume and each volume one level.
HydraulicSimulationStatus checkCurve(const model::HydraulicCurveTankVolume& curve, QList<double>& xs,
                                     QList<double>& ys) {
  const auto fail = [&](const char* message) {
    return curveFailure(curve.id, curve.uuid, QString::fromLatin1(message));
  };
  if (curve.id.isEmpty()) {
    return fail("Tank volume curve has no ID");
  }
  if (HydraulicSimulationStatus id = curveId(curve.id, curve.uuid, "Tank volume curve"); !id.success) {
    return id;
  }
  if (curve.points.size() < 2) {
    return fail("Tank volume curve requires at least two points");
  }
  for (qsizetype i = 0; i < curve.points.size(); ++i) {
    const auto& point = curve.points.at(i);
    if (i > 0 && !(point.water_level_m > xs.back())) {
      return fail("Tank volume curve levels must increase");
    }
    // A flat stretch is refused as well: for (0 m, 0 m3), (1 m, 50 m3), (2 m, 50 m3) the level
    // test passes at i = 2, but 50 > 50 does not hold.
    if (i > 0 && !(point.volume_m3 > ys.back())) {
      return fail("Tank volume curve volumes must increase");
    }
    xs.append(point.water_level_m);
    ys.append(point.volume_m3);
  }
  return makeEpanetSuccess();
}

// Flows must rise and heads must fall from point to point. The number of points a pump definition
// asks for is a separate question, answered by pumpHeadCurvePointsRefusal.
HydraulicSimulationStatus checkCurve(const model::HydraulicCurvePumpHead& curve, QList<double>& xs,
                                     QList<double>& ys) {
  const auto fail = [&](const char* message) {
    return curveFailure(curve.id, curve.uuid, QString::fromLatin1(message));
  };
  if (HydraulicSimulationStatus id = curveId(curve.id, curve.uuid, "Pump head curve"); !id.success) {
    return id;
  }
  const qsizetype count = curve.points.size();
  if (count == 0) {
    return fail("Pump head curve requires at least one point");
  }
  for (qsizetype i = 0; i < count; ++i) {
    const double x = curve.points.at(i).flow_m3_per_h;
    const double y = curve.points.at(i).head_gain_m;
    if (x < 0.0) {
      return fail("Pump head curve requires non-negative flows");
    }
    // A lone point is the design point, so zero flow, which a longer curve may start from, is
    // refused here; the same goes for a zero head.
    if (count == 1 && !(x > 0.0)) {
      return fail("One-point pump curve requires positive design flow");
    }
    if (count == 1 && !(y > 0.0)) {
      return fail("One-point pump curve requires positive design head");
    }
    if (i > 0 && !(x > xs.back())) {
      return fail("Pump head curve flows must increase");
    }
    // Equal heads fail too: 40 m followed by 40 m stops here, while 40 m followed by 39.9 m
    // passes.
    if (i > 0 && !(y < ys.back())) {
      return fail("Pump curve heads must decrease");
    }
    xs.append(x);
    ys.append(y);
  }
  return makeEpanetSuccess();
}

HydraulicSimulationStatus checkCurve(const model::HydraulicCurvePumpEfficiency& curve, QList<double>& xs,
                                     QList<double>& ys) {
  // The entries are positional and must keep the order of PointRules: label, empty message, range
  // message, range test, increasing message. Both ends of the efficiency range pass, so 0 and 100
  // are accepted.
  static constexpr PointRules kRules{
      "Pump efficiency curve", "Pump efficiency curve requires at least one point",
      "Pump efficiency curve requires non-negative flows and efficiencies in [0, 100] percent",
      // Curves commonly reach 0 % at no flow or past their best flow; the toolkit runs them, holding
      // 1 % at least when it computes energy.
      [](double x, double y) { return !(x < 0.0) && y >= 0.0 && !(y > 100.0); },
      "Pump efficiency curve flows must increase"};
  return checkPoints(
      curve, kRules,
      [](const auto& p) {
        return std::pair{p.flow_m3_per_h, p.efficiency_percent};
      },
      xs, ys);
}

// Zero flow and zero head loss are accepted. Only flow has to rise; head loss may stay level or
// fall between points.
HydraulicSimulationStatus checkCurve(const model::HydraulicCurveValveHeadloss& curve, QList<double>& xs,
                                     QList<double>& ys) {
  static constexpr PointRules kRules{"Valve head-loss curve",
                                     "Valve head-loss curve requires at least one point",
                                     "Valve head-loss curve values cannot be negative",
                                     [](double x, double y) { return !(x < 0.0) && !(y < 0.0); },
                                     "Valve head-loss curve flows must increase"};
  return checkPoints(
      curve, kRules,
      [](const auto& p) {
        return std::pair{p.flow_m3_per_h, p.head_loss_m};
      },
      xs, ys);
}

// Both axes are percentages with 0 and 100 included. Only the position has to rise, so the same
// relative flow may appear at several positions.
HydraulicSimulationStatus checkCurve(const model::HydraulicCurveValveCharacteristic& curve, QList<double>& xs,
                                     QList<double>& ys) {
  static constexpr PointRules kRules{
      "Valve characteristic curve", "Valve characteristic curve requires at least one point",
      "Valve characteristic curve values must be in [0, 100] percent",
      [](double x, double y) { return !(x < 0.0) && !(x > 100.0) && !(y < 0.0) && !(y > 100.0); },
      "Valve characteristic curve positions must increase"};
  return checkPoints(
      curve, kRules,
      [](const auto& p) {
        return std::pair{p.position_percent, p.relative_flow_percent};
      },
      xs, ys);
}

HydraulicSimulationStatus checkCurve(const model::HydraulicCurveGeneric& curve, QList<double>& xs,
                                     QList<double>& ys) {
  // With no range message the range test is skipped and its null pointer is never called; negative
  // x and y values pass.
  static constexpr PointRules kRules{"Generic curve", "Generic curve requires at least one point", nullptr,
                                     nullptr, "Generic curve x values must increase"};
  return checkPoints(
      curve, kRules,
      [](const auto& p) {
        return std::pair{p.x, p.y};
      },
      xs, ys);
}

// Compares the points with what the pump's definition type promises. A returned message is a
// string literal, so the caller neither frees it nor has to copy it to keep it.
const char* pumpHeadCurvePointsRefusal(model::HydraulicLinkPumpDefinitionType definition,
                                       const QList<model::HydraulicCurvePumpHeadPoint>& points) {
  using Type = model::HydraulicLinkPumpDefinitionType;
  // The toolkit chooses how it runs a curve by its points alone; the definition must name that way.
  switch (definition) {
    case Type::OnePointCurve:
      return points.size() != 1 ? "One-point pump definition requires exactly one head-curve point" : nullptr;
    case Type::ThreePointCurve:
      if (points.size() != 3) {
        return "Three-point pump definition requires exactly three head-curve points";
      }
      // Three points are not enough: flows of 0, 50, 100 fit this definition, while 10, 50, 100
      // belong to the multi-point one.
      return model::isThreePointPumpCurve(points) ? nullptr
                                                  : "Three-point pump curve must start at zero flow";
    case Type::MultiPointCurve:
      // Refuses exactly the shapes the two definitions above cover, so a curve with points fits
      // one of the three definitions. An empty curve is refused by checkCurve.
      return points.size() == 1 || model::isThreePointPumpCurve(points)
                 ? "Multi-point pump definition requires two or at least four head-curve points, or three "
                   "from a flow above zero"
                 : nullptr;
    // Definition types that are not one of these three curve forms put no demand on the points.
    default:
      return nullptr;
  }
}

}  // namespace velto::simulation::EpanetLibraryChecks
