/*
 * Puts time patterns and curves into the toolkit project and sets the project-wide pattern
 * options. A pattern or curve from the model is checked first, added by ID, looked up for its
 * index, filled with data and only then registered under its UUID. The option setters read those
 * registry entries, so a pattern must be added before it can be chosen as default. The flat
 * pattern for constant demands has no UUID and stays out of the registry; its ID is kept in a
 * builder field that the junctions read.
 */
#include "epanet_network_builder.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include "epanet_inp_text_rewrites.h"
#include "epanet_library_checks.h"

#include <vector>

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using EpanetNetworkBuilderSupport::addCurveData;
using model::NetworkHydraulic;

// The builder's checks of the curve, then its points handed to the toolkit.
template <class Curve>
HydraulicSimulationStatus addCheckedCurve(EpanetProject& project, const Curve& curve, int curveType,
                                          QHash<QUuid, int>& indices, const char* label) {
  // checkCurve receives both lists and leaves the points in them, so the points that reach the
  // toolkit are the ones it produced. If the check fails, nothing has been added to the project
  // yet.
  QList<double> xs;
  QList<double> ys;
  if (const HydraulicSimulationStatus checked = EpanetLibraryChecks::checkCurve(curve, xs, ys);
      !checked.success) {
    return checked;
  }
  return addCurveData(project, curve.id, curve.uuid, curve.comment, xs, ys, curveType, indices,
                      QString::fromLatin1(label));
}

// Stops at the first constant demand it meets; a network without junctions or demands gives false.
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

}  // namespace

// The check runs before the first toolkit call, so a refused pattern leaves the project unchanged.
// The UUID is registered after the multipliers and comment are written, which means that a lookup
// by UUID finds finished patterns.
HydraulicSimulationStatus EpanetNetworkBuilder::addPatternTime(const model::HydraulicPatternTime& pattern) {
  if (const HydraulicSimulationStatus checked = EpanetLibraryChecks::checkPatternTime(pattern);
      !checked.success) {
    return checked;
  }
  // Binds the stage, entity type, ID and UUID once, so that each call below names only its
  // operation, function and message.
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
  // EN_addpattern returns just a result code, so the index is fetched by the same ID; the calls
  // that follow need it.
  int index = 0;
  status = process(EN_getpatternindex(project_.handle(), id.constData(), &index),
                   Enums::Operation::ResolveEntity, "EN_getpatternindex", "Failed to get time pattern index");
  if (!status.success) {
    return status;
  }
  // The toolkit wants a plain array of doubles and a count, so the multipliers are copied into
  // contiguous storage. EN_setpattern replaces the whole pattern and its length: 24 multipliers
  // make a pattern of 24 periods.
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
  // This return leaves constantDemandPatternId_ untouched. If it was never set, addNodeJunction
  // passes an empty pattern name for constant demands, which does no harm when no default pattern
  // exists to vary them.
  if (network.options_hydraulic.default_demand_pattern_uuid.isNull() || !hasConstantDemand(network)) {
    return makeEpanetSuccess();
  }
  const QString chosen = velto::simulation::constantDemandPatternId(network);
  const QByteArray id = chosen.toUtf8();
  // Reports the pattern under its chosen ID with a null UUID, since it does not stand for an
  // entity of the model.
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
  // A newly added pattern has a single period, and periods are counted from 1. With the multiplier
  // 1.0 a base demand of 5 m³/h stays 5 m³/h in every pattern step.
  status = process(EN_setpatternvalue(project_.handle(), index, 1, 1.0), Enums::Operation::AddPattern,
                   "EN_setpatternvalue", "Failed to set internal constant-demand pattern");
  if (!status.success) {
    return status;
  }
  // Stored only after the pattern is complete, so a failure above never gives the junctions the
  // name of an unfinished pattern.
  constantDemandPatternId_ = chosen;
  return makeEpanetSuccess();
}

// Sets a project option to the toolkit index of an already added pattern. A null UUID means that
// the option is not wanted: it succeeds without a toolkit call. That test must stay ahead of
// resolveBackendIndex, which would answer true with index 0 and so lead to the option being
// written.
HydraulicSimulationStatus EpanetNetworkBuilder::configureOptionPattern(const QUuid& patternUuid, int option,
                                                                       const QString& functionName,
                                                                       const QString& resolveMessage,
                                                                       const QString& failureMessage) {
  if (patternUuid.isNull()) {
    return makeEpanetSuccess();
  }
  // Used only to name the pattern in a failure status; the lookup itself goes by UUID.
  const QString name = patternBackendIds_.value(patternUuid);
  int index = 0;
  if (!EpanetNetworkBuilderSupport::resolveBackendIndex(registry_.patternIndices, patternUuid, index)) {
    return makeEpanetStatus(Enums::Stage::AddPattern, Enums::Operation::ResolveEntity,
                            Enums::EntityType::Pattern, name, patternUuid, resolveMessage);
  }
  // Options are passed as doubles, so the index is converted; pattern 3 is sent as 3.0.
  const int code = EN_setoption(project_.handle(), option, static_cast<double>(index));
  const HydraulicSimulationStatus status =
      processEpanetReturnCode(project_, code, Enums::Stage::AddPattern, Enums::Operation::ConfigureHydraulics,
                              functionName, Enums::EntityType::Pattern, name, patternUuid, failureMessage);
  return status.success ? makeEpanetSuccess() : status;
}

// The chosen pattern must already be in the registry, so addPatternTime has to come first. It then
// applies to demands that name no pattern, which is why constant demands need their own flat one.
HydraulicSimulationStatus EpanetNetworkBuilder::configureDefaultDemandPattern(
    const NetworkHydraulic& network) {
  return configureOptionPattern(network.options_hydraulic.default_demand_pattern_uuid, EN_DEMANDPATTERN,
                                QStringLiteral("EN_setoption(EN_DEMANDPATTERN)"),
                                QStringLiteral("Could not resolve default demand pattern UUID"),
                                QStringLiteral("Failed to configure the default demand pattern"));
}

// Takes its UUID from the energy options instead of the hydraulic ones; the same rule holds that
// the pattern is added beforehand.
HydraulicSimulationStatus EpanetNetworkBuilder::configureGlobalEnergyPattern(
    const NetworkHydraulic& network) {
  return configureOptionPattern(network.options_energy.global_energy_price_pattern_uuid, EN_GLOBALPATTERN,
                                QStringLiteral("EN_setoption(EN_GLOBALPATTERN)"),
                                QStringLiteral("Could not resolve global energy-price pattern UUID"),
                                QStringLiteral("Failed to configure the global energy-price pattern"));
}

// The index goes into the tank volume table of the registry, but addNodeTank refers to the curve
// by its ID. The curve must therefore exist in the project before a tank names it.
HydraulicSimulationStatus EpanetNetworkBuilder::addCurveTankVolume(
    const model::HydraulicCurveTankVolume& curve) {
  return addCheckedCurve(project_, curve, EN_VOLUME_CURVE, registry_.tankVolumeCurveIndices,
                         "tank volume curve");
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurvePumpHead(const model::HydraulicCurvePumpHead& curve) {
  return addCheckedCurve(project_, curve, EN_PUMP_CURVE, registry_.pumpHeadCurveIndices, "pump head curve");
}

// Efficiency curves have a table apart from the head curves, so a pump's two curve references
// cannot be mixed up by a lookup in the wrong kind.
HydraulicSimulationStatus EpanetNetworkBuilder::addCurvePumpEfficiency(
    const model::HydraulicCurvePumpEfficiency& curve) {
  return addCheckedCurve(project_, curve, EN_EFFIC_CURVE, registry_.pumpEfficiencyCurveIndices,
                         "pump efficiency curve");
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurveValveHeadloss(
    const model::HydraulicCurveValveHeadloss& curve) {
  return addCheckedCurve(project_, curve, EN_HLOSS_CURVE, registry_.valveHeadlossCurveIndices,
                         "valve head-loss curve");
}

HydraulicSimulationStatus EpanetNetworkBuilder::addCurveValveCharacteristic(
    const model::HydraulicCurveValveCharacteristic& curve) {
  return addCheckedCurve(project_, curve, EN_VALVE_CURVE, registry_.valveCharacteristicCurveIndices,
                         "valve characteristic curve");
}

// Goes through the same check and the same steps as the typed curves, with the toolkit's generic
// type as its curve type.
HydraulicSimulationStatus EpanetNetworkBuilder::addCurveGeneric(const model::HydraulicCurveGeneric& curve) {
  return addCheckedCurve(project_, curve, EN_GENERIC_CURVE, registry_.genericCurveIndices, "generic curve");
}

}  // namespace velto::simulation
