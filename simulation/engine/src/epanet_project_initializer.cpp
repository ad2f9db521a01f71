/*
 * Configures a created toolkit project in a strict sequence of toolkit calls.
 * initializeEpanetProject runs the sequence and returns at the first failure; the helpers each
 * cover one group of settings and turn toolkit codes into statuses through
 * processEpanetReturnCode. Values the toolkit cannot take, such as a time that is too large or an
 * unknown enumerator, are refused here with a message of their own before the call that would use
 * them. The units are fixed early, since the later values are handed over as they stand in the
 * model.
 */
#include "epanet_project_initializer.h"
#include "epanet_project.h"
#include "epanet_report_collector.h"
#include "epanet_status_helpers.h"

#include <array>
#include <limits>

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using model::NetworkHydraulic;

// 2147483647 seconds, the largest value a 32-bit signed integer holds. The toolkit takes times as
// long, which is only 32 bits wide on some platforms, Windows among them, so the same limit is
// applied everywhere.
constexpr quint64 kMaxToolkitTime = static_cast<quint64>(std::numeric_limits<qint32>::max());

// Pairs a toolkit constant with its spelling, so that a failure can name the parameter that was
// refused.
struct NamedCode {
  int code;
  const char* name;
};

// Called twice during initialisation, and the two messages tell which of the two installations
// failed. The toolkit keeps a bare pointer to the collector.
HydraulicSimulationStatus installReportCallback(const EpanetProject& project,
                                                EpanetReportCollector& collector,
                                                const QString& userDataMessage,
                                                const QString& callbackMessage) {
  // The user data goes in before the callback, so the callback cannot run without its collector.
  int code = EN_setreportcallbackuserdata(project.handle(), &collector);
  HydraulicSimulationStatus status = processEpanetReturnCode(
      project, code, Enums::Stage::InitializeSimulation, Enums::Operation::ConfigureReport,
      QStringLiteral("EN_setreportcallbackuserdata"), Enums::EntityType::Report, QString(), userDataMessage);
  if (!status.success) {
    return status;
  }
  code = EN_setreportcallback(project.handle(), &EpanetReportCollector::callback);
  return processEpanetReturnCode(project, code, Enums::Stage::InitializeSimulation,
                                 Enums::Operation::ConfigureReport, QStringLiteral("EN_setreportcallback"),
                                 Enums::EntityType::Report, QString(), callbackMessage);
}

HydraulicSimulationStatus setTitle(const EpanetProject& project, const NetworkHydraulic& network) {
  // The converted lines are kept in named locals because constData() points into them; a temporary
  // would be gone before EN_settitle reads it.
  const QByteArray line1 = network.title_line_1.toUtf8();
  const QByteArray line2 = network.title_line_2.toUtf8();
  const QByteArray line3 = network.title_line_3.toUtf8();
  const int code = EN_settitle(project.handle(), line1.constData(), line2.constData(), line3.constData());
  return processEpanetReturnCode(project, code, Enums::Stage::InitializeSimulation,
                                 Enums::Operation::SetEntityMetadata, QStringLiteral("EN_settitle"),
                                 Enums::EntityType::Network, network.name, network.uuid,
                                 QStringLiteral("Failed to configure EPANET title lines"));
}

// Sends the rows in array order, checking each one just before its own call. A value out of range
// in the fourth row therefore leaves the first three already set in the project.
HydraulicSimulationStatus setTimeParameters(const EpanetProject& project, const NetworkHydraulic& network) {
  const std::array<std::pair<NamedCode, quint64>, 9> rows{{
      {{EN_DURATION, "EN_DURATION"}, network.duration_s},
      {{EN_HYDSTEP, "EN_HYDSTEP"}, network.timestep_hydraulic_s},
      {{EN_QUALSTEP, "EN_QUALSTEP"}, network.timestep_quality_s},
      {{EN_PATTERNSTEP, "EN_PATTERNSTEP"}, network.timestep_pattern_s},
      {{EN_PATTERNSTART, "EN_PATTERNSTART"}, network.start_pattern_s},
      {{EN_REPORTSTEP, "EN_REPORTSTEP"}, network.timestep_report_s},
      {{EN_REPORTSTART, "EN_REPORTSTART"}, network.start_report_s},
      {{EN_RULESTEP, "EN_RULESTEP"}, network.timestep_rule_s},
      {{EN_STARTTIME, "EN_STARTTIME"}, network.start_time_of_day_s},
  }};
  for (const auto& [parameter, value] : rows) {
    const QString name = QString::fromLatin1(parameter.name);
    // The model's times are unsigned, so only the upper end of the toolkit's range can be missed.
    if (value > kMaxToolkitTime) {
      return makeEpanetStatus(
          Enums::Stage::ConfigureOptions, Enums::Operation::ConfigureTime, Enums::EntityType::Network,
          network.name, network.uuid,
          QStringLiteral("A simulation time value exceeds the range supported by EPANET on this platform: %1")
              .arg(name));
    }
    const int code = EN_settimeparam(project.handle(), parameter.code, static_cast<long>(value));
    const HydraulicSimulationStatus status = processEpanetReturnCode(
        project, code, Enums::Stage::ConfigureOptions, Enums::Operation::ConfigureTime,
        QStringLiteral("EN_settimeparam(%1)").arg(name), Enums::EntityType::Network, network.name,
        network.uuid, QStringLiteral("Failed to configure an EPANET time parameter"));
    // A toolkit warning does not end the loop, as it is recorded on the project and counts as
    // success.
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

HydraulicSimulationStatus setReportStatistic(const EpanetProject& project, const NetworkHydraulic& network) {
  // The model's enumerator values are passed on as the toolkit's own codes, so the two numberings
  // must stay the same. The toolkit's run from 0 (EN_SERIES) to 4 (EN_RANGE).
  const auto statistic = static_cast<qint32>(network.report_statistic);
  if (statistic < 0 || statistic > 4) {
    return makeEpanetStatus(Enums::Stage::ConfigureOptions, Enums::Operation::ConfigureReport,
                            Enums::EntityType::Report, QString(),
                            QStringLiteral("Unsupported hydraulic report statistic"));
  }
  const int code = EN_settimeparam(project.handle(), EN_STATISTIC, statistic);
  return processEpanetReturnCode(project, code, Enums::Stage::ConfigureOptions,
                                 Enums::Operation::ConfigureReport,
                                 QStringLiteral("EN_settimeparam(EN_STATISTIC)"), Enums::EntityType::Report,
                                 QString(), QStringLiteral("Failed to configure the report statistic"));
}

// Gives the option checks that fail before any toolkit call one common stage, operation and entity
// type.
HydraulicSimulationStatus solverFailure(const QString& message) {
  return makeEpanetStatus(Enums::Stage::ConfigureOptions, Enums::Operation::ConfigureHydraulics,
                          Enums::EntityType::HydraulicSolver, QString(), message);
}

HydraulicSimulationStatus setDemandModel(const EpanetProject& project, const NetworkHydraulic& network) {
  const auto& options = network.options_hydraulic;
  // As with the report statistic, the enumerator's number is used directly as the toolkit's code;
  // renumbering the model's enumeration would select another demand model or be refused here.
  const auto model = static_cast<qint32>(options.demand_model);
  if (model != EN_DDA && model != EN_PDA) {
    return solverFailure(QStringLiteral("Unsupported hydraulic demand model"));
  }
  // The two heads are in metres and the toolkit reads them in the project's pressure unit, so that
  // unit has to be set before this call.
  const int code = EN_setdemandmodel(project.handle(), model, options.minimum_pressure_head_m,
                                     options.required_pressure_head_m, options.pressure_exponent);
  return processEpanetReturnCode(project, code, Enums::Stage::ConfigureOptions,
                                 Enums::Operation::ConfigureHydraulics, QStringLiteral("EN_setdemandmodel"),
                                 Enums::EntityType::HydraulicSolver, QString(),
                                 QStringLiteral("Failed to configure the hydraulic demand model"));
}

// -1 stops an unbalanced run; n >= 0 continues it with n further trials.
HydraulicSimulationStatus unbalancedValue(const NetworkHydraulic& network, double& value) {
  const auto& options = network.options_hydraulic;
  switch (options.unbalanced_action) {
    case model::HydraulicUnbalancedAction::Stop:
      value = -1.0;
      return makeEpanetSuccess();
    case model::HydraulicUnbalancedAction::Continue:
      // A negative count must not get through: -1 trials would become -1.0, which the toolkit
      // takes as the order to stop. Zero is allowed and continues without further trials.
      if (options.unbalanced_extra_trials < 0) {
        return solverFailure(QStringLiteral("Unbalanced continuation trials cannot be negative"));
      }
      value = static_cast<double>(options.unbalanced_extra_trials);
      return makeEpanetSuccess();
  }
  // Reached only for a value that is neither Stop nor Continue; the output argument is then left
  // unchanged.
  return solverFailure(QStringLiteral("Unsupported unbalanced-action value"));
}

// The toolkit has one emitter exponent for the whole network; validation refuses networks whose
// emitters disagree, so the first emitter's exponent stands for all.
double networkEmitterExponent(const NetworkHydraulic& network) {
  for (const auto& junction : network.nodes_junctions) {
    // A coefficient of zero means the junction has no emitter, so its exponent is skipped. With
    // coefficients 0, 0.8 and 0.3, the second junction's exponent is returned.
    if (junction.emitter.coefficient > 0.0) {
      return junction.emitter.pressure_exponent;
    }
  }
  // With no emitter in the network the exponent affects no flow, but EN_setoption still needs a
  // value; 0.5 is the usual square-root law of an orifice.
  return 0.5;
}

// Takes the unbalanced value ready made, so a bad setting is refused before any of these options
// is applied. The rows are sent in order, and the first refusal leaves the earlier ones in place.
HydraulicSimulationStatus setOptions(const EpanetProject& project, const NetworkHydraulic& network,
                                     double unbalanced) {
  const auto& hydraulic = network.options_hydraulic;
  const auto& energy = network.options_energy;
  // EN_setoption takes each value as a double, hence the casts of the counts and the 1.0 or 0.0
  // for the backflow switch. The array size is written out and must grow with the rows.
  const std::array<std::pair<NamedCode, double>, 16> rows{{
      {{EN_TRIALS, "EN_TRIALS"}, static_cast<double>(hydraulic.maximum_trials)},
      {{EN_ACCURACY, "EN_ACCURACY"}, hydraulic.accuracy},
      {{EN_UNBALANCED, "EN_UNBALANCED"}, unbalanced},
      {{EN_CHECKFREQ, "EN_CHECKFREQ"}, static_cast<double>(hydraulic.check_frequency)},
      {{EN_MAXCHECK, "EN_MAXCHECK"}, static_cast<double>(hydraulic.maximum_check)},
      {{EN_DAMPLIMIT, "EN_DAMPLIMIT"}, hydraulic.damping_limit},
      {{EN_HEADERROR, "EN_HEADERROR"}, hydraulic.maximum_head_error_m},
      {{EN_FLOWCHANGE, "EN_FLOWCHANGE"}, hydraulic.maximum_flow_change_m3_per_h},
      {{EN_DEMANDMULT, "EN_DEMANDMULT"}, hydraulic.demand_multiplier},
      {{EN_EMITEXPON, "EN_EMITEXPON"}, networkEmitterExponent(network)},
      {{EN_EMITBACKFLOW, "EN_EMITBACKFLOW"}, hydraulic.emitter_backflow_allowed ? 1.0 : 0.0},
      {{EN_SP_GRAVITY, "EN_SP_GRAVITY"}, hydraulic.specific_gravity},
      {{EN_SP_VISCOS, "EN_SP_VISCOS"}, hydraulic.relative_viscosity},
      {{EN_GLOBALEFFIC, "EN_GLOBALEFFIC"}, energy.global_pump_efficiency_percent},
      {{EN_GLOBALPRICE, "EN_GLOBALPRICE"}, energy.global_energy_price_per_kw_h},
      {{EN_DEMANDCHARGE, "EN_DEMANDCHARGE"}, energy.demand_charge_per_kw},
  }};
  for (const auto& [option, value] : rows) {
    const int code = EN_setoption(project.handle(), option.code, value);
    const HydraulicSimulationStatus status = processEpanetReturnCode(
        project, code, Enums::Stage::ConfigureOptions, Enums::Operation::ConfigureHydraulics,
        QStringLiteral("EN_setoption(%1)").arg(QString::fromLatin1(option.name)),
        Enums::EntityType::HydraulicSolver, QString(),
        QStringLiteral("Failed to configure an EPANET simulation option"));
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

}  // namespace

// Expects a project whose create() has succeeded and that holds no network yet. The order of the
// steps is part of the contract: EN_init comes before the settings, and the pressure unit before
// the values measured in it.
HydraulicSimulationStatus initializeEpanetProject(EpanetProject& project, const NetworkHydraulic& network,
                                                  EpanetReportCollector& collector) {
  // Installed before EN_init as well, so that report lines written during initialisation reach the
  // collector.
  HydraulicSimulationStatus status =
      installReportCallback(project, collector, QStringLiteral("Failed to set EPANET report callback data"),
                            QStringLiteral("Failed to set EPANET report callback"));
  if (!status.success) {
    return status;
  }
  // EN_CMH makes cubic metres per hour the flow unit, which lets the model's flow values pass
  // without conversion. EN_HW selects the Hazen-Williams head loss formula.
  const int initCode = EN_init(project.handle(), "", "", EN_CMH, EN_HW);
  status = processEpanetReturnCode(project, initCode, Enums::Stage::InitializeSimulation,
                                   Enums::Operation::Initialize, QStringLiteral("EN_init"),
                                   Enums::EntityType::Project, QString(),
                                   QStringLiteral("EPANET project initialization failed"));
  if (!status.success) {
    return status;
  }
  // Initialisation may reset the callback, so it is installed once more.
  status = installReportCallback(project, collector,
                                 QStringLiteral("Failed to restore EPANET report callback data"),
                                 QStringLiteral("Failed to restore EPANET report callback"));
  if (!status.success) {
    return status;
  }
  collector.preserveHeader();
  // Assigns and tests the status in one statement; the same form is used for the helpers below.
  if (status = setTitle(project, network); !status.success) {
    return status;
  }
  // Comes before setDemandModel, whose minimum and required pressure heads are given in metres.
  const int unitsCode = EN_setoption(project.handle(), EN_PRESS_UNITS, EN_METERS);
  status = processEpanetReturnCode(
      project, unitsCode, Enums::Stage::ConfigureOptions, Enums::Operation::ConfigureHydraulics,
      QStringLiteral("EN_setoption(EN_PRESS_UNITS)"), Enums::EntityType::HydraulicSolver, QString(),
      QStringLiteral("Failed to configure EPANET pressure-head units as meters"));
  if (!status.success) {
    return status;
  }
  if (status = setTimeParameters(project, network); !status.success) {
    return status;
  }
  if (status = setReportStatistic(project, network); !status.success) {
    return status;
  }
  if (status = setDemandModel(project, network); !status.success) {
    return status;
  }
  // The starting value is only a placeholder, as unbalancedValue sets it whenever it succeeds and
  // a failure returns before it is used.
  double unbalanced = -1.0;
  if (status = unbalancedValue(network, unbalanced); !status.success) {
    return status;
  }
  if (status = setOptions(project, network, unbalanced); !status.success) {
    return status;
  }
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
