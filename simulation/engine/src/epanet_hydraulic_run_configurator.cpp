/*
 * Sets the headloss formula in the EPANET project, then writes each resolved pipe's roughness for
 * that formula. The formula goes first, and its failure ends the call, because the roughness
 * values mean something different under another formula. Failures pass through
 * collectConfigurationFailure, which records them on the project and remembers the first as the
 * result.
 */
#include "epanet_hydraulic_run_configurator.h"

#include "epanet_index_registry.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

void collectConfigurationFailure(EpanetProject& project, const HydraulicSimulationStatus& step,
                                 HydraulicSimulationStatus& firstFailure) {
  if (step.success) {
    return;
  }
  project.appendDiagnostic(epanetDiagnosticFromStatus(step, HydraulicSimulationDiagnosticSeverity::Error));
  // firstFailure starts as a success, so just the first failing step replaces it; later ones
  // remain visible as diagnostics.
  if (firstFailure.success) {
    firstFailure = step;
  }
}

// A pipe carries a separate roughness per formula, so nothing is converted here. The default
// branch serves Hazen-Williams, as the caller has already turned away numbers outside 0 to 2.
double roughnessFor(HydraulicHeadlossFormula formula, const HydraulicLinkPipe& pipe) {
  switch (formula) {
    case HydraulicHeadlossFormula::DarcyWeisbach:
      return pipe.roughness_darcy_weisbach_mm;
    case HydraulicHeadlossFormula::ChezyManning:
      return pipe.roughness_chezy_manning;
    default:
      return pipe.roughness_hazen_williams;
  }
}

}  // namespace

HydraulicSimulationStatus configureEpanetHydraulicRun(EpanetProject& project, const NetworkHydraulic& network,
                                                      const EpanetIndexRegistry& registry) {
  HydraulicSimulationStatus firstFailure = makeEpanetSuccess();
  const auto formula = static_cast<qint32>(network.options_hydraulic.headloss_formula);
  // The enum's number is handed to the toolkit unchanged, so its values 0 to 2 must stay equal to
  // the toolkit's formula codes.
  if (formula < 0 || formula > 2) {
    const HydraulicSimulationStatus status = makeEpanetStatus(
        E::Stage::ConfigureOptions, E::Operation::ConfigureHydraulics, E::EntityType::HydraulicSolver,
        QString(), QStringLiteral("Unsupported hydraulic headloss formula"));
    collectConfigurationFailure(project, status, firstFailure);
    return firstFailure;
  }
  if (const int code = EN_setoption(project.handle(), EN_HEADLOSSFORM, static_cast<double>(formula));
      code != 0) {
    collectConfigurationFailure(
        project,
        processEpanetReturnCode(project, code, E::Stage::ConfigureOptions, E::Operation::ConfigureHydraulics,
                                QStringLiteral("EN_setoption(EN_HEADLOSSFORM)"),
                                E::EntityType::HydraulicSolver, QString(),
                                QStringLiteral("Failed to configure EPANET headloss formula")),
        firstFailure);
    // A nonzero code is not yet a failure: processEpanetReturnCode decides that, and the call goes
    // on to the pipes if its status is a success.
    if (!firstFailure.success) {
      return firstFailure;
    }
  }
  for (const HydraulicLinkPipe& pipe : network.links_pipes) {
    // Toolkit indices start at 1, so the default 0 marks a pipe that the registry does not know.
    // It is reported and skipped, and the remaining pipes are still configured.
    const int index = registry.pipeIndices.value(pipe.uuid, 0);
    if (index < 1) {
      collectConfigurationFailure(
          project,
          makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ResolveEntity, E::EntityType::Pipe,
                           pipe.id, pipe.uuid,
                           QStringLiteral("Failed to resolve pipe for hydraulic run configuration")),
          firstFailure);
      continue;
    }
    const double roughness = roughnessFor(network.options_hydraulic.headloss_formula, pipe);
    if (const int code = EN_setlinkvalue(project.handle(), index, EN_ROUGHNESS, roughness); code != 0) {
      collectConfigurationFailure(
          project,
          processEpanetReturnCode(
              project, code, E::Stage::ConfigureOptions, E::Operation::ConfigureHydraulics,
              QStringLiteral("EN_setlinkvalue(EN_ROUGHNESS)"), E::EntityType::Pipe, pipe.id, pipe.uuid,
              QStringLiteral("Failed to configure formula-specific pipe roughness")),
          firstFailure);
    }
  }
  return firstFailure;
}

}  // namespace velto::simulation
