#pragma once

// Whether a network may be handed to the EPANET toolkit, and whether one water-quality analysis's
// options fit a network. Both report every problem in one pass as failure statuses in a fixed
// order, hand the whole list to the optional out-list (replacing its content) and return the
// first failure, or makeEpanetSuccess(). A bad network is data: nothing is thrown, nothing stops
// early, no state is kept between calls, and any thread may call them for different networks.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QList>
#include <optional>

namespace velto::simulation {

// Identities, references, topology, numerics, then the multi-species model, in this order.
HydraulicSimulationStatus validateEpanetNetwork(const velto::model::NetworkHydraulic& network,
                                                QList<HydraulicSimulationStatus>* failures = nullptr);

// The source-trace node, the four numeric options, the chemical name; failures at stage
// ConfigureOptions naming the network's quality solver.
HydraulicSimulationStatus validateEpanetQualityRun(const velto::model::NetworkHydraulic& network,
                                                   const WaterQualitySolverOptions& options,
                                                   QList<HydraulicSimulationStatus>* failures = nullptr);

// The rule families of the network validation, each a function of the network alone.
namespace EpanetNetworkValidatorParts {

// Missing and duplicated IDs and UUIDs of nodes, links, patterns, curves, controls and rules.
QList<HydraulicSimulationStatus> validateIdentities(const velto::model::NetworkHydraulic& network);
// Dangling references, and references from enabled entities to disabled nodes or links.
QList<HydraulicSimulationStatus> validateReferences(const velto::model::NetworkHydraulic& network);
// Pairs of enabled regulating valves that the toolkit refuses with its error 220.
QList<HydraulicSimulationStatus> validateTopology(const velto::model::NetworkHydraulic& network);
// Values that are not finite, out of range, or disagree with a value the toolkit keeps once.
QList<HydraulicSimulationStatus> validateNumerics(const velto::model::NetworkHydraulic& network);
// Simple controls and rules the toolkit cannot take (an unsupported kind, a setting that does not
// fit the controlled link, a premise or action its rule language cannot say), with the builder's
// messages; every control, enabled or not, is judged by its first refusal. A run judges the
// network derived for it, whose links and nodes are the ones the builder adds.
QList<HydraulicSimulationStatus> validateControls(const velto::model::NetworkHydraulic& network);
// The builder's own checks of each time pattern and curve (an ID the toolkit takes, factors, the
// point rules of the curve's kind) and of each enabled curve-based pump's head curve (the number
// of points its definition type asks for), in the builder's words; records without an ID are left
// to the identity checks. The builder makes the same checks as it adds the records.
QList<HydraulicSimulationStatus> validateLibraries(const velto::model::NetworkHydraulic& network);
// The demand entries that the run's derivation appended to the junctions of `enabled` (the
// demand points' demands, projected), whose patterns no earlier check has seen; `derived` lists
// the same junctions in the same order.
QList<HydraulicSimulationStatus> validateProjectedDemands(const velto::model::NetworkHydraulic& enabled,
                                                          const velto::model::NetworkHydraulic& derived);

// Appends a failure when the report threshold is set and not finite.
void collectReportThresholdFailures(QList<HydraulicSimulationStatus>& failures,
                                    const std::optional<double>& threshold, const QString& fieldPath,
                                    const velto::model::NetworkHydraulic& network);

}  // namespace EpanetNetworkValidatorParts

}  // namespace velto::simulation
