#include "epanet_network_builder.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include "epanet_inp_text_rewrites.h"

#include <vector>

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using EpanetNetworkBuilderSupport::addCurveData;
using model::NetworkHydraulic;

HydraulicSimulationStatus curveCheckFailure(const QString& id, const QUuid& uuid, const QString& message) {
  return makeEpanetStatus(Enums::Stage::AddCurve, Enums::Operation::None, Enums::EntityType::Curve, id, uuid,
                          message);
}

bool hasConstantDemand(const NetworkHydraulic& network) {
  for (const auto& junction : network.nodes_junctions) {
    for (const auto& demand : junction.demands) {
      if (demand.pattern_mode == model::HydraulicTimePatternMode::Constant) {
        return true;
      }
    }
  }
  return false;
}

// The checks every point of a curve kind must pass: the first failing point gives its message.
struct PointRules {
  const char* emptyMessage;
  const char* rangeMessage;  // nullptr: no range check
  bool (*inRange)(double x, double y);
  const char* increasingMessage;
};

template <class Point>
using PointValues = std::pair<double, double> (*)(const Point&);

template <class Curve, class Point>
HydraulicSimulationStatus checkAndCollect(const Curve& curve, const PointRules& rules,
                                          PointValues<Point> values, QList<double>& xs, QList<double>& ys) {
  if (curve.points.isEmpty()) {
    return curveCheckFailure(curve.id, curve.uuid, QString::fromLatin1(rules.emptyMessage));
  }
  for (qsizetype i = 0; i < curve.points.size(); ++i) {
    const auto [x, y] = values(curve.points.at(i));
    if (rules.rangeMessage != nullptr && !rules.inRange(x, y)) {
      return curveCheckFailure(curve.id, curve.uuid, QString::fromLatin1(rules.rangeMessage));
    }
    if (i > 0 && !(x > xs.back())) {
      return curveCheckFailure(curve.id, curve.uuid, QString::fromLatin1(rules.increasingMessage));
    }
    xs.append(x);
    ys.append(y);
  }
  return makeEpanetSuccess();
}

HydraulicSimulationStatus checkPumpHeadCurve(const model::HydraulicCurvePumpHead& curve, QList<double>& xs,
                                             QList<double>& ys) {
  auto fail = [&](const char* message) {
    return curveCheckFailure(curve.id, curve.uuid, QString::fromLatin1(message));
  };
  const qsizetype count = curve.points.size();
  if (count == 0) {
    return fail("Pump head curve requires at least one point");
  }
  if (count == 3 && curve.points.front().flow_m3_per_h != 0.0) {
    return fail("Three-point pump curve must start at zero flow");
  }
  for (qsizetype i = 0; i < count; ++i) {
    const double x = curve.points.at(i).flow_m3_per_h;
    const double y = curve.points.at(i).head_gain_m;
    if (x < 0.0) {
      return fail("Pump head curve requires non-negative flows");
    }
    if (count == 1 && !(x > 0.0)) {
      return fail("One-point pump curve requires positive design flow");
    }
    if (count == 1 && !(y > 0.0)) {
      return fail("One-point pump curve requires positive design head");
    }
    if (i > 0 && !(x > xs.back())) {
      return fail("Pump head curve flows must increase");
    }
    if (i > 0 && !(y < ys.back())) {
      return fail("Pump curve heads must decrease");
    }
    xs.append(x);
    ys.append(y);
  }
  return makeEpanetSuccess();
}

}  // namespace

HydraulicSimulationStatus EpanetNetworkBuilder::addPatternTime(const model::HydraulicPatternTime& pattern) {
  if (pattern.id.isEmpty()) {
    return makeEpanetStatus(Enums::Stage::AddPattern, Enums::Operation::None, Enums::EntityType::Pattern,
                            QString(), pattern.uuid, QStringLiteral("Time pattern has no ID"));
  }
  if (pattern.multipliers.isEmpty()) {
    return makeEpanetStatus(Enums::Stage::AddPattern, Enums::Operation::None, Enums::EntityType::Pattern,
                            pattern.id, pattern.uuid,
                            QStringLiteral("Time pattern requires at least one factor"));
  }
  auto process = [&](int code, Enums::Operation operation, const char* function, const char* message) {
    return processEpanetReturnCode(project_, code, Enums::Stage::AddPattern, operation,
                                   QString::fromLatin1(function), Enums::EntityType::Pattern, pattern.id,
                                   pattern.uuid, QString::fromLatin1(message));
  };
  const QByteArray id = pattern.id.toUtf8();
  HydraulicSimulationStatus status =
      process(EN_addpattern(project_.handle(), id.constData()), Enums::Operation::AddPattern, "EN_addpattern",
              "Failed to add time pattern");
  if (!status.success) {
    return status;
  }
  int index = 0;
  status = process(EN_getpatternindex(project_.handle(), id.constData(), &index),
                   Enums::Operation::ResolveEntity, "EN_getpatternindex", "Failed to get time pattern index");
  if (!status.success) {
    return status;
  }
  std::vector<double> factors(pattern.multipliers.cbegin(), pattern.multipliers.cend());
  status = process(EN_setpattern(project_.handle(), index, factors.data(), static_cast<int>(factors.size())),
                   Enums::Operation::AddPattern, "EN_setpattern", "Failed to set time pattern multipliers");
  if (!status.success) {
    return status;
  }
  status = EpanetNetworkBuilderSupport::setObjectComment(
      project_, EN_TIMEPAT, index, pattern.comment, Enums::Stage::AddPattern, Enums::EntityType::Pattern,
      pattern.id, pattern.uuid, QStringLiteral("time pattern"));
  if (!status.success) {
    return status;
  }
  registry_.patternIndices.insert(pattern.uuid, index);
  return makeEpanetSuccess();
}

// Constant-mode demands get a flat pattern of their own so that a default demand pattern does
// not vary them; the pattern is made only when both exist.
HydraulicSimulationStatus EpanetNetworkBuilder::configureConstantDemandPattern(
    const NetworkHydraulic& network) {
  if (network.options_hydraulic.default_demand_pattern_uuid.isNull() || !hasConstantDemand(network)) {
    return makeEpanetSuccess();
  }
  const QString chosen = velto::simulation::constantDemandPatternId(network);
  const QByteArray id = chosen.toUtf8();
  auto process = [&](int code, Enums::Operation operation, const char* function, const char* message) {
    return processEpanetReturnCode(project_, code, Enums::Stage::AddPattern, operation,
                                   QString::fromLatin1(function), Enums::EntityType::Pattern, chosen, QUuid(),
                                   QString::fromLatin1(message));
  };
  HydraulicSimulationStatus status =
      process(EN_addpattern(project_.handle(), id.constData()), Enums::Operation::AddPattern, "EN_addpattern",
              "Failed to add internal constant-demand pattern");
  if (!status.success) {
    return status;
  }
  int index = 0;
  status =
      process(EN_getpatternindex(project_.handle(), id.constData(), &index), Enums::Operation::ResolveEntity,
              "EN_getpatternindex", "Failed to resolve internal constant-demand pattern");
  if (!status.success) {
    return status;
  }
  status = process(EN_setpatternvalue(project_.handle(), index, 1, 1.0), Enums::Operation::AddPattern,
                   "EN_setpatternvalue", "Failed to set internal constant-demand pattern");
  if (!status.success) {
    return status;
  }
  constantDemandPatternId_ = chosen;
  return makeEpanetSuccess();
}

HydraulicSimulationStatus EpanetNetworkBuilder::configureOptionPattern(const QUuid& patternUuid, int option,
                                                                       const QString& functionName,
                                                                       const QString& resolveMessage,
                                                                       const QString& failureMessage) {
  if (patternUuid.isNull()) {
    return makeEpanetSuccess();
  }
  const QString name = patternBackendIds_.value(patternUuid);
  int index = 0;
  if (!EpanetNetworkBuilderSupport::resolveBackendIndex(registry_.patternIndices, patternUuid, index)) {
    return makeEpanetStatus(Enums::Stage::AddPattern, Enums::Operation::ResolveEntity,
                            Enums::EntityType::Pattern, name, patternUuid, resolveMessage);
  }
  const int code = EN_setoption(project_.handle(), option, static_cast<double>(index));
  const HydraulicSimulationStatus status =
      processEpanetReturnCode(project_, code, Enums::Stage::AddPattern, Enums::Operation::ConfigureHydraulics,
                              functionName, Enums::EntityType::Pattern, name, patternUuid, failureMessage);
  return status.success ? makeEpanetSuccess() : status;
}

HydraulicSimulationStatus EpanetNetworkBuilder::configureDefaultDemandPattern(
    const NetworkHydraulic& network) {
  return configureOptionPattern(network.options_hydraulic.default_demand_pattern_uuid, EN_DEMANDPATTERN,
                                QStringLiteral("EN_setoption(EN_DEMANDPATTERN)"),
                                QStringLiteral("Could not resolve default demand pattern UUID"),
                                QStringLiteral("Failed to configure the default demand pattern"));
}

HydraulicSimulationStatus EpanetNetworkBuilder::configureGlobalEnergyPattern(
    const NetworkHydraulic& network) {
  return configureOptionPattern(network.options_energy.global_energy_price_pattern_uuid, EN_GLOBALPATTERN,
                                QStringLiteral("EN_setoption(EN_GLOBALPATTERN)"),
                                QStringLiteral("Could not resolve global energy-price pattern UUID"),
                                QStringLiteral("Failed to configure the global energy-price pattern"));
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurveTankVolume(
    const model::HydraulicCurveTankVolume& curve) {
  auto fail = [&](const char* message) {
    return curveCheckFailure(curve.id, curve.uuid, QString::fromLatin1(message));
  };
  if (curve.id.isEmpty()) {
    return fail("Tank volume curve has no ID");
  }
  if (curve.points.size() < 2) {
    return fail("Tank volume curve requires at least two points");
  }
  auto process = [&](int code, Enums::Operation operation, const char* function, const char* message) {
    return processEpanetReturnCode(project_, code, Enums::Stage::AddCurve, operation,
                                   QString::fromLatin1(function), Enums::EntityType::Curve, curve.id,
                                   curve.uuid, QString::fromLatin1(message));
  };
  const QByteArray id = curve.id.toUtf8();
  HydraulicSimulationStatus status =
      process(EN_addcurve(project_.handle(), id.constData()), Enums::Operation::AddCurve, "EN_addcurve",
              "Failed to add tank volume curve");
  if (!status.success) {
    return status;
  }
  int index = 0;
  status =
      process(EN_getcurveindex(project_.handle(), id.constData(), &index), Enums::Operation::ResolveEntity,
              "EN_getcurveindex", "Failed to get tank volume curve index");
  if (!status.success) {
    return status;
  }
  std::vector<double> levels;
  std::vector<double> volumes;
  for (qsizetype i = 0; i < curve.points.size(); ++i) {
    const auto& point = curve.points.at(i);
    if (i > 0 && !(point.water_level_m > levels.back())) {
      return fail("Tank volume curve levels must increase");
    }
    if (i > 0 && !(point.volume_m3 > volumes.back())) {
      return fail("Tank volume curve volumes must increase");
    }
    levels.push_back(point.water_level_m);
    volumes.push_back(point.volume_m3);
  }
  status = process(
      EN_setcurve(project_.handle(), index, levels.data(), volumes.data(), static_cast<int>(levels.size())),
      Enums::Operation::AddCurve, "EN_setcurve", "Failed to set tank volume curve data");
  if (!status.success) {
    return status;
  }
  status =
      process(EN_setcurvetype(project_.handle(), index, EN_VOLUME_CURVE), Enums::Operation::SetEntityMetadata,
              "EN_setcurvetype", "Failed to set tank volume curve type");
  if (!status.success) {
    return status;
  }
  status = EpanetNetworkBuilderSupport::setObjectComment(
      project_, EN_CURVE, index, curve.comment, Enums::Stage::AddCurve, Enums::EntityType::Curve, curve.id,
      curve.uuid, QStringLiteral("tank volume curve"));
  if (!status.success) {
    return status;
  }
  registry_.tankVolumeCurveIndices.insert(curve.uuid, index);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurvePumpHead(const model::HydraulicCurvePumpHead& curve) {
  QList<double> xs;
  QList<double> ys;
  const HydraulicSimulationStatus checked = checkPumpHeadCurve(curve, xs, ys);
  if (!checked.success) {
    return checked;
  }
  return addCurveData(project_, curve.id, curve.uuid, curve.comment, xs, ys, EN_PUMP_CURVE,
                      registry_.pumpHeadCurveIndices, QStringLiteral("pump head curve"));
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurvePumpEfficiency(
    const model::HydraulicCurvePumpEfficiency& curve) {
  static constexpr PointRules kRules{
      "Pump efficiency curve requires at least one point",
      "Pump efficiency curve requires non-negative flows and efficiencies in [0, 100] percent",
      // Curves commonly reach 0 % at no flow or past their best flow; the toolkit runs them, holding
      // 1 % at least when it computes energy.
      [](double x, double y) { return !(x < 0.0) && y >= 0.0 && !(y > 100.0); },
      "Pump efficiency curve flows must increase"};
  QList<double> xs;
  QList<double> ys;
  const HydraulicSimulationStatus checked =
      checkAndCollect<model::HydraulicCurvePumpEfficiency, model::HydraulicCurvePumpEfficiencyPoint>(
          curve, kRules,
          [](const auto& p) {
            return std::pair{p.flow_m3_per_h, p.efficiency_percent};
          },
          xs, ys);
  if (!checked.success) {
    return checked;
  }
  return addCurveData(project_, curve.id, curve.uuid, curve.comment, xs, ys, EN_EFFIC_CURVE,
                      registry_.pumpEfficiencyCurveIndices, QStringLiteral("pump efficiency curve"));
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurveValveHeadloss(
    const model::HydraulicCurveValveHeadloss& curve) {
  static constexpr PointRules kRules{"Valve head-loss curve requires at least one point",
                                     "Valve head-loss curve values cannot be negative",
                                     [](double x, double y) { return !(x < 0.0) && !(y < 0.0); },
                                     "Valve head-loss curve flows must increase"};
  QList<double> xs;
  QList<double> ys;
  const HydraulicSimulationStatus checked =
      checkAndCollect<model::HydraulicCurveValveHeadloss, model::HydraulicCurveValveHeadlossPoint>(
          curve, kRules,
          [](const auto& p) {
            return std::pair{p.flow_m3_per_h, p.head_loss_m};
          },
          xs, ys);
  if (!checked.success) {
    return checked;
  }
  return addCurveData(project_, curve.id, curve.uuid, curve.comment, xs, ys, EN_HLOSS_CURVE,
                      registry_.valveHeadlossCurveIndices, QStringLiteral("valve head-loss curve"));
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurveValveCharacteristic(
    const model::HydraulicCurveValveCharacteristic& curve) {
  static constexpr PointRules kRules{
      "Valve characteristic curve requires at least one point",
      "Valve characteristic curve values must be in [0, 100] percent",
      [](double x, double y) { return !(x < 0.0) && !(x > 100.0) && !(y < 0.0) && !(y > 100.0); },
      "Valve characteristic curve positions must increase"};
  QList<double> xs;
  QList<double> ys;
  const HydraulicSimulationStatus checked = checkAndCollect<model::HydraulicCurveValveCharacteristic,
                                                            model::HydraulicCurveValveCharacteristicPoint>(
      curve, kRules,
      [](const auto& p) {
        return std::pair{p.position_percent, p.relative_flow_percent};
      },
      xs, ys);
  if (!checked.success) {
    return checked;
  }
  return addCurveData(project_, curve.id, curve.uuid, curve.comment, xs, ys, EN_VALVE_CURVE,
                      registry_.valveCharacteristicCurveIndices,
                      QStringLiteral("valve characteristic curve"));
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurveGeneric(const model::HydraulicCurveGeneric& curve) {
  static constexpr PointRules kRules{"Generic curve requires at least one point", nullptr, nullptr,
                                     "Generic curve x values must increase"};
  QList<double> xs;
  QList<double> ys;
  const HydraulicSimulationStatus checked =
      checkAndCollect<model::HydraulicCurveGeneric, model::HydraulicCurveGenericPoint>(
          curve, kRules,
          [](const auto& p) {
            return std::pair{p.x, p.y};
          },
          xs, ys);
  if (!checked.success) {
    return checked;
  }
  return addCurveData(project_, curve.id, curve.uuid, curve.comment, xs, ys, EN_GENERIC_CURVE,
                      registry_.genericCurveIndices, QStringLiteral("generic curve"));
}

}  // namespace velto::simulation
