/*
 * Joins the separate rule families into one verdict, for a whole network or for the options of one
 * quality run. Each entry point gathers findings in a local list and passes it to
 * handBackFailures, which serves both the return value and the caller's list. The order of the
 * calls is therefore the order of the findings and decides which failure is returned. Quality-run
 * findings come from general helpers and are given their stage here.
 */
#include "epanet_network_validator.h"
#include "epanet_msx_validator.h"
#include "epanet_network_validator_support.h"
#include "epanet_status_helpers.h"

namespace velto::simulation {

using namespace EpanetNetworkValidatorSupport;
using Stage = HydraulicSimulationStatusEnums::Stage;
using velto::model::NetworkHydraulic;

namespace {

// The quality run's failures describe the network's quality solver while options are configured.
HydraulicSimulationStatus restaged(HydraulicSimulationStatus status) {
  // The shared helpers set a stage of their own, which is replaced here. A success passes through
  // unchanged, so the result of a check can be wrapped without looking at it first.
  if (!status.success) {
    status.stage = Stage::ConfigureOptions;
  }
  return status;
}

QList<HydraulicSimulationStatus> validateQualityRunReferences(const NetworkHydraulic& network,
                                                              const WaterQualitySolverOptions& options) {
  QList<HydraulicSimulationStatus> failures;
  // Only a source trace names a node, so a leftover node UUID in the options does not fail a
  // chemical or water-age run.
  if (options.analysis_type != WaterQualityAnalysisType::SourceTrace) {
    return failures;
  }
  appendValidationFailure(
      failures,
      restaged(validateReference(nodeUuids(network), enabledNodeUuids(network),
                                 options.source_trace_node_uuid, EntityType::QualitySolver, network.name,
                                 network.uuid, QStringLiteral("source-trace node"), false)));
  return failures;
}

QList<HydraulicSimulationStatus> validateQualityRunNumerics(const NetworkHydraulic& network,
                                                            const WaterQualitySolverOptions& options) {
  QList<HydraulicSimulationStatus> failures;
  // The four values are checked whatever the analysis type: a water-age tolerance of -1 fails a
  // chemical run too. The path beside each value tells the reader of the failure which option is
  // meant.
  const std::pair<const char*, double> values[] = {
      {"quality_run.chemical_tolerance_mg_per_l", options.chemical_tolerance_mg_per_l},
      {"quality_run.water_age_tolerance_h", options.water_age_tolerance_h},
      {"quality_run.source_trace_tolerance_percent", options.source_trace_tolerance_percent},
      {"quality_run.relative_diffusivity", options.relative_diffusivity},
  };
  for (const auto& [fieldPath, value] : values) {
    appendValidationFailure(
        failures, restaged(validateFiniteNonNegative(value, EntityType::QualitySolver, network.name,
                                                     network.uuid, QString::fromLatin1(fieldPath))));
  }
  // Trimming makes a name of blanks alone count as missing. The name is not asked for in other
  // analyses.
  if (options.analysis_type == WaterQualityAnalysisType::Chemical &&
      options.chemical_name.trimmed().isEmpty()) {
    failures.append(makeEpanetStatus(
        Stage::ConfigureOptions, Operation::ConfigureQuality, EntityType::QualitySolver, network.name,
        network.uuid, QStringLiteral("Chemical water-quality analysis requires a chemical name")));
  }
  return failures;
}

}  // namespace

HydraulicSimulationStatus validateEpanetNetwork(const NetworkHydraulic& network,
                                                QList<HydraulicSimulationStatus>* failures) {
  QList<HydraulicSimulationStatus> found = EpanetNetworkValidatorParts::validateIdentities(network);
  appendValidationFailures(found, EpanetNetworkValidatorParts::validateReferences(network));
  appendValidationFailures(found, EpanetNetworkValidatorParts::validateTopology(network));
  appendValidationFailures(found, EpanetNetworkValidatorParts::validateNumerics(network));
  // The multi-species check fills a list of its own, which is then added behind the earlier
  // findings. Its returned status is not needed, because the list is what gets merged.
  QList<HydraulicSimulationStatus> multiSpecies;
  validateEpanetMultiSpeciesModel(network, &multiSpecies);
  appendValidationFailures(found, multiSpecies);
  return handBackFailures(found, failures);
}

HydraulicSimulationStatus validateEpanetQualityRun(const NetworkHydraulic& network,
                                                   const WaterQualitySolverOptions& options,
                                                   QList<HydraulicSimulationStatus>* failures) {
  QList<HydraulicSimulationStatus> found = validateQualityRunReferences(network, options);
  appendValidationFailures(found, validateQualityRunNumerics(network, options));
  return handBackFailures(found, failures);
}

}  // namespace velto::simulation
