// The network-wide settings of an input file (times, hydraulic and energy options, report status)
// and its library records (time patterns and the six curve kinds).
#include "epanet_inp_import_support.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <array>

namespace velto::simulation {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

namespace {

struct NamedCode {
  int code;
  const char* name;
};

// An "as integer" option, range-checked against the 32-bit field it fills.
HydraulicSimulationStatus asInteger(double value, ImportEntity entity, const char* name, int& out) {
  const std::optional<int> n = roundedInt(value);
  if (!n) {
    return importFailure(
        entity, QString(),
        QStringLiteral("EPANET returned an option value out of range for %1").arg(QLatin1String(name)));
  }
  out = *n;
  return makeEpanetSuccess();
}

HydraulicSimulationStatus patternUuid(const ImportReferences& references, double value, const char* name,
                                      const QString& unresolvedMessage, QUuid& uuid) {
  int index = 0;
  HydraulicSimulationStatus status = asInteger(value, E::EntityType::Pattern, name, index);
  if (!status.success || index <= 0) {
    return status;
  }
  const auto it = references.patternUuidByIndex.constFind(index);
  if (it == references.patternUuidByIndex.constEnd()) {
    return unresolved(E::EntityType::Pattern, QString(), unresolvedMessage);
  }
  uuid = *it;
  return makeEpanetSuccess();
}

}  // namespace

HydraulicSimulationStatus importTimes(EpanetProject& project, NetworkHydraulic& network) {
  const std::array<std::pair<NamedCode, quint64 NetworkHydraulic::*>, 9> times = {{
      {{EN_DURATION, "EN_DURATION"}, &NetworkHydraulic::duration_s},
      {{EN_HYDSTEP, "EN_HYDSTEP"}, &NetworkHydraulic::timestep_hydraulic_s},
      {{EN_QUALSTEP, "EN_QUALSTEP"}, &NetworkHydraulic::timestep_quality_s},
      {{EN_PATTERNSTEP, "EN_PATTERNSTEP"}, &NetworkHydraulic::timestep_pattern_s},
      {{EN_PATTERNSTART, "EN_PATTERNSTART"}, &NetworkHydraulic::start_pattern_s},
      {{EN_REPORTSTEP, "EN_REPORTSTEP"}, &NetworkHydraulic::timestep_report_s},
      {{EN_REPORTSTART, "EN_REPORTSTART"}, &NetworkHydraulic::start_report_s},
      {{EN_RULESTEP, "EN_RULESTEP"}, &NetworkHydraulic::timestep_rule_s},
      {{EN_STARTTIME, "EN_STARTTIME"}, &NetworkHydraulic::start_time_of_day_s},
  }};
  for (const auto& [parameter, field] : times) {
    long value = 0;
    const int code = EN_gettimeparam(project.handle(), parameter.code, &value);
    if (code != 0) {
      const HydraulicSimulationStatus status =
          readFailure(project, code, QStringLiteral("EN_gettimeparam(%1)").arg(QLatin1String(parameter.name)),
                      QStringLiteral("Failed to read an EPANET time parameter"), E::EntityType::Network);
      if (!status.success) {
        return status;
      }
      value = 0;
    }
    if (value < 0) {
      return importFailure(
          E::EntityType::Network, QString(),
          QStringLiteral("EPANET returned a negative time value for %1").arg(QLatin1String(parameter.name)));
    }
    network.*field = static_cast<quint64>(value);
  }
  long statistic = 0;
  const int code = EN_gettimeparam(project.handle(), EN_STATISTIC, &statistic);
  if (code != 0) {
    const HydraulicSimulationStatus status =
        readFailure(project, code, QStringLiteral("EN_gettimeparam(EN_STATISTIC)"),
                    QStringLiteral("Failed to read an EPANET report parameter"), E::EntityType::Report);
    if (!status.success) {
      return status;
    }
    statistic = 0;
  }
  if (statistic < 0 || statistic > 4) {
    return importFailure(E::EntityType::Report, QString(),
                         QStringLiteral("EPANET returned an unsupported report statistic"));
  }
  network.report_statistic = static_cast<HydraulicReportStatistic>(statistic);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus importHydraulicOptions(EpanetProject& project, NetworkHydraulic& network,
                                                 const ImportReferences& references) {
  HydraulicSolverOptions& h = network.options_hydraulic;
  HydraulicSimulationStatus status =
      readOption(project, EN_SP_GRAVITY, h.specific_gravity, QStringLiteral("EN_SP_GRAVITY"),
                 E::EntityType::HydraulicSolver);
  if (!status.success) {
    return status;
  }
  int model = 0;
  double pmin = 0.0;
  double preq = 0.0;
  double pexp = 0.0;
  const int code = EN_getdemandmodel(project.handle(), &model, &pmin, &preq, &pexp);
  if (code != 0) {
    status = readFailure(project, code, QStringLiteral("EN_getdemandmodel"),
                         QStringLiteral("Failed to read EPANET demand model"), E::EntityType::Network);
    if (!status.success) {
      return status;
    }
  }
  if (model != 0 && model != 1) {
    return importFailure(E::EntityType::HydraulicSolver, QString(),
                         QStringLiteral("EPANET returned an unsupported demand model"));
  }
  h.demand_model = static_cast<HydraulicDemandModel>(model);
  h.minimum_pressure_head_m = pmin;
  h.required_pressure_head_m = preq;
  h.pressure_exponent = pexp;

  const std::array<NamedCode, 13> options = {{
      {EN_HEADLOSSFORM, "EN_HEADLOSSFORM"},
      {EN_TRIALS, "EN_TRIALS"},
      {EN_ACCURACY, "EN_ACCURACY"},
      {EN_UNBALANCED, "EN_UNBALANCED"},
      {EN_CHECKFREQ, "EN_CHECKFREQ"},
      {EN_MAXCHECK, "EN_MAXCHECK"},
      {EN_DAMPLIMIT, "EN_DAMPLIMIT"},
      {EN_HEADERROR, "EN_HEADERROR"},
      {EN_FLOWCHANGE, "EN_FLOWCHANGE"},
      {EN_DEMANDMULT, "EN_DEMANDMULT"},
      {EN_EMITBACKFLOW, "EN_EMITBACKFLOW"},
      {EN_SP_VISCOS, "EN_SP_VISCOS"},
      {EN_DEMANDPATTERN, "EN_DEMANDPATTERN"},
  }};
  std::array<double, 13> v{};
  for (std::size_t i = 0; i < options.size(); ++i) {
    status = readOption(project, options[i].code, v[i], QLatin1String(options[i].name),
                        E::EntityType::HydraulicSolver);
    if (!status.success) {
      return status;
    }
  }
  std::array<int, 6> n{};  // headloss, trials, unbalanced, check frequency, maximum check, backflow
  const std::array<std::size_t, 6> integerOptions = {0, 1, 3, 4, 5, 10};
  for (std::size_t k = 0; k < integerOptions.size(); ++k) {
    const std::size_t i = integerOptions[k];
    status = asInteger(v[i], E::EntityType::HydraulicSolver, options[i].name, n[k]);
    if (!status.success) {
      return status;
    }
  }
  if (n[0] < 0 || n[0] > 2) {
    return importFailure(E::EntityType::HydraulicSolver, QString(),
                         QStringLiteral("EPANET returned an unsupported headloss formula"));
  }
  h.headloss_formula = static_cast<HydraulicHeadlossFormula>(n[0]);
  h.maximum_trials = n[1];
  h.accuracy = v[2];
  h.unbalanced_action = n[2] < 0 ? HydraulicUnbalancedAction::Stop : HydraulicUnbalancedAction::Continue;
  h.unbalanced_extra_trials = n[2] < 0 ? 0 : n[2];
  h.check_frequency = n[3];
  h.maximum_check = n[4];
  h.damping_limit = v[6];
  h.maximum_head_error_m = v[7];
  h.maximum_flow_change_m3_per_h = v[8];
  h.demand_multiplier = v[9];
  h.emitter_backflow_allowed = n[5] == 1;
  h.relative_viscosity = v[11];
  return patternUuid(references, v[12], "EN_DEMANDPATTERN",
                     QStringLiteral("Could not resolve EPANET default demand pattern"),
                     h.default_demand_pattern_uuid);
}

HydraulicSimulationStatus importEnergyOptions(EpanetProject& project, NetworkHydraulic& network,
                                              const ImportReferences& references) {
  PumpEnergyOptions& energy = network.options_energy;
  const std::array<std::pair<NamedCode, double*>, 3> options = {{
      {{EN_GLOBALEFFIC, "EN_GLOBALEFFIC"}, &energy.global_pump_efficiency_percent},
      {{EN_GLOBALPRICE, "EN_GLOBALPRICE"}, &energy.global_energy_price_per_kw_h},
      {{EN_DEMANDCHARGE, "EN_DEMANDCHARGE"}, &energy.demand_charge_per_kw},
  }};
  for (const auto& [option, field] : options) {
    const HydraulicSimulationStatus status =
        readOption(project, option.code, *field, QLatin1String(option.name), E::EntityType::HydraulicSolver);
    if (!status.success) {
      return status;
    }
  }
  double pattern = 0.0;
  const HydraulicSimulationStatus status = readOption(
      project, EN_GLOBALPATTERN, pattern, QStringLiteral("EN_GLOBALPATTERN"), E::EntityType::Pattern);
  if (!status.success) {
    return status;
  }
  return patternUuid(references, pattern, "EN_GLOBALPATTERN",
                     QStringLiteral("Could not resolve EPANET global energy-price pattern"),
                     energy.global_energy_price_pattern_uuid);
}

HydraulicSimulationStatus importReportStatus(EpanetProject& project, NetworkHydraulic& network) {
  double value = 0.0;
  HydraulicSimulationStatus status =
      readOption(project, EN_STATUS_REPORT, value, QStringLiteral("EN_STATUS_REPORT"), E::EntityType::Report);
  if (!status.success) {
    return status;
  }
  const std::optional<int> level = roundedInt(value);
  if (!level || *level < 0 || *level > 2) {
    return importFailure(E::EntityType::Report, QString(),
                         QStringLiteral("EPANET returned an unsupported report status level"));
  }
  network.options_report.status = static_cast<HydraulicSimulationReportStatus>(*level);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus importPatterns(EpanetProject& project, EpanetResultImport& result,
                                         ImportReferences& references) {
  const EN_Project ph = project.handle();
  const auto fail = [&](int code, const char* call, const char* message) {
    return readFailure(project, code, QLatin1String(call), QLatin1String(message), E::EntityType::Pattern);
  };
  int count = 0;
  HydraulicSimulationStatus status = fail(EN_getcount(ph, EN_PATCOUNT, &count), "EN_getcount(EN_PATCOUNT)",
                                          "Failed to read EPANET pattern count");
  if (!status.success) {
    return status;
  }
  for (int i = 1; i <= count; ++i) {
    char id[EN_MAXID + 1] = {};
    status = fail(EN_getpatternid(ph, i, id), "EN_getpatternid", "Failed to read EPANET pattern ID");
    if (!status.success) {
      return status;
    }
    int length = 0;
    status =
        fail(EN_getpatternlen(ph, i, &length), "EN_getpatternlen", "Failed to read EPANET pattern length");
    if (!status.success) {
      return status;
    }
    HydraulicPatternTime pattern;
    pattern.id = toolkitText(id, EN_MAXID + 1);
    if (length <= 0) {
      return importFailure(E::EntityType::Pattern, pattern.id,
                           QStringLiteral("EPANET returned an empty time pattern"));
    }
    pattern.uuid = QUuid::createUuid();
    for (int k = 1; k <= length; ++k) {
      double factor = 0.0;
      status = fail(EN_getpatternvalue(ph, i, k, &factor), "EN_getpatternvalue",
                    "Failed to read EPANET pattern multiplier");
      if (!status.success) {
        return status;
      }
      pattern.multipliers.append(factor);
    }
    status = readObjectComment(project, EN_TIMEPAT, i, pattern.comment, E::EntityType::Pattern,
                               QStringLiteral("time pattern"));
    if (!status.success) {
      return status;
    }
    references.patternUuidByIndex.insert(i, pattern.uuid);
    result.network.patterns_time.append(pattern);
  }
  return makeEpanetSuccess();
}

namespace {

template <typename Curve>
HydraulicSimulationStatus appendCurvePoints(EpanetProject& project, int index, int length, Curve curve,
                                            QList<Curve>& list, const char* pointMessage) {
  using Point = typename decltype(Curve::points)::value_type;
  for (int k = 1; k <= length; ++k) {
    double x = 0.0;
    double y = 0.0;
    const int code = EN_getcurvevalue(project.handle(), index, k, &x, &y);
    if (code != 0) {
      const HydraulicSimulationStatus status = readFailure(project, code, QStringLiteral("EN_getcurvevalue"),
                                                           QLatin1String(pointMessage), E::EntityType::Curve);
      if (!status.success) {
        return status;
      }
    }
    curve.points.append(Point{x, y});
  }
  list.append(curve);
  return makeEpanetSuccess();
}

template <typename Curve>
Curve startCurve(const QString& id, const QUuid& uuid, const QString& comment) {
  Curve curve;
  curve.id = id;
  curve.uuid = uuid;
  curve.comment = comment;
  return curve;
}

}  // namespace

HydraulicSimulationStatus importCurves(EpanetProject& project, EpanetResultImport& result,
                                       ImportReferences& references) {
  const EN_Project ph = project.handle();
  const auto fail = [&](int code, const char* call, const char* message) {
    return readFailure(project, code, QLatin1String(call), QLatin1String(message), E::EntityType::Curve);
  };
  int count = 0;
  HydraulicSimulationStatus status = fail(EN_getcount(ph, EN_CURVECOUNT, &count),
                                          "EN_getcount(EN_CURVECOUNT)", "Failed to read EPANET curve count");
  if (!status.success) {
    return status;
  }
  NetworkHydraulic& net = result.network;
  for (int i = 1; i <= count; ++i) {
    char idBuffer[EN_MAXID + 1] = {};
    status = fail(EN_getcurveid(ph, i, idBuffer), "EN_getcurveid", "Failed to read EPANET curve ID");
    if (!status.success) {
      return status;
    }
    int type = EN_GENERIC_CURVE;
    status = fail(EN_getcurvetype(ph, i, &type), "EN_getcurvetype", "Failed to read EPANET curve type");
    if (!status.success) {
      return status;
    }
    int length = 0;
    status = fail(EN_getcurvelen(ph, i, &length), "EN_getcurvelen", "Failed to read EPANET curve length");
    if (!status.success) {
      return status;
    }
    const QString id = toolkitText(idBuffer, EN_MAXID + 1);
    if (length < 1) {
      return importFailure(E::EntityType::Curve, id, QStringLiteral("EPANET returned an empty curve"));
    }
    QString comment;
    status = readObjectComment(project, EN_CURVE, i, comment, E::EntityType::Curve, QStringLiteral("curve"));
    if (!status.success) {
      return status;
    }
    const QUuid uuid = QUuid::createUuid();
    references.curveUuidByIndex.insert(i, uuid);
    references.curveTypeByIndex.insert(i, type);
    switch (type) {
      case EN_VOLUME_CURVE:
        status =
            appendCurvePoints(project, i, length, startCurve<HydraulicCurveTankVolume>(id, uuid, comment),
                              net.curves_tank_volume, "Failed to read EPANET tank-volume curve point");
        break;
      case EN_PUMP_CURVE:
        status = appendCurvePoints(project, i, length, startCurve<HydraulicCurvePumpHead>(id, uuid, comment),
                                   net.curves_pump_head, "Failed to read EPANET pump-head curve point");
        break;
      case EN_EFFIC_CURVE:
        status = appendCurvePoints(
            project, i, length, startCurve<HydraulicCurvePumpEfficiency>(id, uuid, comment),
            net.curves_pump_efficiency, "Failed to read EPANET pump-efficiency curve point");
        break;
      case EN_HLOSS_CURVE:
        status =
            appendCurvePoints(project, i, length, startCurve<HydraulicCurveValveHeadloss>(id, uuid, comment),
                              net.curves_valve_headloss, "Failed to read EPANET valve head-loss curve point");
        break;
      case EN_GENERIC_CURVE:
        status = appendCurvePoints(project, i, length, startCurve<HydraulicCurveGeneric>(id, uuid, comment),
                                   net.curves_generic, "Failed to read EPANET generic curve point");
        break;
      case EN_VALVE_CURVE:
        status = appendCurvePoints(
            project, i, length, startCurve<HydraulicCurveValveCharacteristic>(id, uuid, comment),
            net.curves_valve_characteristic, "Failed to read EPANET valve-characteristic curve point");
        break;
      default:
        return importFailure(E::EntityType::Curve, id,
                             QStringLiteral("EPANET returned an unsupported curve type"), uuid);
    }
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
