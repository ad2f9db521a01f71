/*
 * Turns a source network into the derived one in a fixed chain. Pipe roughness is looked up from
 * the materials into a working copy, that copy is validated, a second copy drops the disabled
 * entities, and the demand projection writes the result from it. Projected demands and controls
 * are then checked, and report selections are pruned last. Each stage reads what an earlier one
 * produced, so the steps cannot be reordered freely. The first failing stage ends the chain and
 * gives its status to the caller. The copies share list data with the source through Qt's implicit
 * sharing until a list is written.
 */
#include "epanet_network_preparer.h"
#include <velto/model/hydraulic_pipe_materials.h>
#include "checked_list_detach.h"
#include "epanet_network_validator.h"
#include "epanet_network_validator_support.h"
#include "epanet_status_helpers.h"
#include "hydraulic_node_demand_projection.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using model::HydraulicHeadlossFormula;
using model::HydraulicLinkPipe;
using model::HydraulicPipeMaterial;
using model::HydraulicSimulationReportSelection;
using model::HydraulicSimulationReportSelectionMode;
using model::NetworkHydraulic;

// Files a roughness failure under the network build and names the pipe by ID and UUID. The details
// carry the values that led to the refusal, such as the material, the age or the dates.
HydraulicSimulationStatus pipeMaterialFailure(const HydraulicLinkPipe& pipe, const QString& message,
                                              const QStringList& details = {}) {
  HydraulicSimulationStatus status;
  status.success = false;
  status.stage = Enums::Stage::BuildNetwork;
  status.operation = Enums::Operation::ResolveEntity;
  status.entity_type = Enums::EntityType::Pipe;
  status.entity_id = pipe.id;
  status.entity_uuid = pipe.uuid;
  status.message = message;
  status.details = details;
  return status;
}

// Linear search where the first match wins. The pointer aims into the network's own list, so it
// holds only while that list is neither changed nor destroyed; null means no such material.
const HydraulicPipeMaterial* findMaterial(const NetworkHydraulic& network, const QUuid& uuid) {
  for (const auto& material : network.pipe_materials) {
    if (material.uuid == uuid) {
      return &material;
    }
  }
  return nullptr;
}

void storeRoughness(HydraulicLinkPipe& pipe, HydraulicHeadlossFormula formula, double roughness) {
  switch (formula) {
    case HydraulicHeadlossFormula::HazenWilliams:
      pipe.roughness_hazen_williams = roughness;
      break;
    case HydraulicHeadlossFormula::DarcyWeisbach:
      pipe.roughness_darcy_weisbach_mm = roughness;
      break;
    case HydraulicHeadlossFormula::ChezyManning:
      pipe.roughness_chezy_manning = roughness;
      break;
  }
}

// Checks run from the material to the date, the age and the value, because each needs the one
// before it. The pipe is written only after the last check, so a failure leaves its roughness
// unchanged.
HydraulicSimulationStatus resolvePipeRoughness(const NetworkHydraulic& source, HydraulicLinkPipe& pipe,
                                               const QDate& reference) {
  if (pipe.material_uuid.isNull()) {
    return pipeMaterialFailure(pipe, QStringLiteral("Pipe material-library roughness requires a material"));
  }
  const HydraulicPipeMaterial* material = findMaterial(source, pipe.material_uuid);
  if (material == nullptr) {
    return pipeMaterialFailure(
        pipe,
        QStringLiteral("Pipe references a material that is not present in the network material library"),
        {QStringLiteral("material_uuid: %1").arg(pipe.material_uuid.toString(QUuid::WithoutBraces))});
  }
  const QString materialDetail = QStringLiteral("material: %1").arg(material->id);
  if (!pipe.metadata.date_installed.has_value()) {
    return pipeMaterialFailure(
        pipe, QStringLiteral("Pipe material-library roughness requires an installation date"),
        {materialDetail});
  }
  const QDate installed = *pipe.metadata.date_installed;
  // An empty age means no age could be derived from the two dates. Both go into the details in ISO
  // form so that the pair can be compared.
  const std::optional<qint32> age = model::hydraulicPipeAgeYears(installed, reference);
  if (!age.has_value()) {
    return pipeMaterialFailure(
        pipe, QStringLiteral("Pipe installation date is invalid for material-library roughness"),
        {materialDetail, QStringLiteral("date_installed: %1").arg(installed.toString(Qt::ISODate)),
         QStringLiteral("reference_date: %1").arg(reference.toString(Qt::ISODate))});
  }
  const QString ageDetail = QStringLiteral("pipe_age_years: %1").arg(*age);
  const HydraulicHeadlossFormula formula = source.options_hydraulic.headloss_formula;
  // The lookup depends on the active formula as well as the age, so a material may serve one
  // headloss formula and still give no value here under another.
  const std::optional<double> roughness =
      model::resolveHydraulicPipeMaterialRoughness(*material, formula, *age);
  if (!roughness.has_value()) {
    return pipeMaterialFailure(
        pipe,
        QStringLiteral(
            "No applicable material roughness is defined for the pipe age and active headloss formula"),
        {materialDetail, ageDetail});
  }
  // NaN and infinities fail the first test, zero and negative values the second: 0.0 is finite but
  // not greater than 0.0, so it is refused.
  if (!std::isfinite(*roughness) || !(*roughness > 0.0)) {
    return pipeMaterialFailure(
        pipe, QStringLiteral("Resolved material roughness must be finite and greater than zero"),
        {materialDetail, ageDetail, QStringLiteral("roughness: %1").arg(*roughness, 0, 'g', 17)});
  }
  storeRoughness(pipe, formula, *roughness);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus resolveMaterialLibraryRoughness(const NetworkHydraulic& source,
                                                          NetworkHydraulic& working) {
  // The assignment shares the lists, and the materials are still read from source while the pipes
  // of working change.
  working = source;
  // Taken once for the whole pass, so that pipes are aged against the same day even if midnight
  // passes during the loop.
  const QDate reference = QDate::currentDate();
  // Indexed access through the const list keeps it shared until a pipe really changes.
  const QList<HydraulicLinkPipe>& pipes = std::as_const(working.links_pipes);
  for (qsizetype i = 0; i < pipes.size(); ++i) {
    const HydraulicLinkPipe& pipe = pipes.at(i);
    // Disabled pipes are skipped, so a missing material or date on one of them does not stop the
    // run. Pipes in another roughness mode keep the values they came with.
    if (!pipe.metadata.enabled || pipe.roughness_mode != model::HydraulicPipeRoughnessMode::MaterialAge) {
      continue;
    }
    // The non-const index detaches the list from source on the first such pipe; later ones are
    // written in place. Since pipes refers to the list itself and the loop goes by index, the
    // detach leaves no stale iterator behind, and the next at(i) reads the new storage.
    const HydraulicSimulationStatus status = resolvePipeRoughness(source, working.links_pipes[i], reference);
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

// Leaves a list that has no disabled entity shared with the working copy.
template <class T>
void keepEnabled(QList<T>& list) {
  const auto disabled = [](const T& entity) { return !entity.metadata.enabled; };
  if (std::any_of(list.cbegin(), list.cend(), disabled)) {
    detachListChecked(list);
    list.removeIf(disabled);
  }
}

// Filters the seven lists of nodes, demand points and links. Patterns, curves, controls and rules
// are copied as they are, so a control naming a removed link is still present when
// validateControls runs.
NetworkHydraulic enabledCopy(const NetworkHydraulic& working) {
  NetworkHydraulic enabled = working;
  keepEnabled(enabled.nodes_junctions);
  keepEnabled(enabled.nodes_reservoirs);
  keepEnabled(enabled.nodes_tanks);
  keepEnabled(enabled.demand_points);
  keepEnabled(enabled.links_pipes);
  keepEnabled(enabled.links_pumps);
  keepEnabled(enabled.links_valves);
  return enabled;
}

// A listed entity that preparation removed goes; a UUID the source never had is left alone.
void removeDisabledReportSelections(HydraulicSimulationReportSelection& selection,
                                    const QSet<QUuid>& sourceUuids, const QSet<QUuid>& derivedUuids) {
  if (selection.mode != HydraulicSimulationReportSelectionMode::Listed) {
    return;
  }
  // With A enabled, B disabled and C unknown to the source, a list of A, B and C becomes A and C.
  selection.uuids.removeIf(
      [&](const QUuid& uuid) { return sourceUuids.contains(uuid) && !derivedUuids.contains(uuid); });
  // Also reached by a Listed selection that was empty from the start, so Listed mode never leaves
  // this function with an empty list.
  if (selection.uuids.isEmpty()) {
    selection.mode = HydraulicSimulationReportSelectionMode::None;
  }
}

}  // namespace

HydraulicSimulationStatus prepareEpanetNetwork(const NetworkHydraulic& source, NetworkHydraulic& derived,
                                               QList<HydraulicSimulationStatus>* statuses) {
  NetworkHydraulic working;
  HydraulicSimulationStatus status = resolveMaterialLibraryRoughness(source, working);
  if (!status.success) {
    if (statuses != nullptr) {
      statuses->append(status);
    }
    return status;
  }
  // Runs on the copy with resolved roughness and with disabled entities still in it, so a
  // reference to a disabled entity can be told from one to an entity that does not exist. The
  // validator fills statuses itself; appending here would list the first failure twice.
  status = validateEpanetNetwork(working, statuses);
  if (!status.success) {
    return status;
  }
  const NetworkHydraulic enabled = enabledCopy(working);
  status = buildHydraulicNodeDemandProjection(enabled, derived);
  if (!status.success) {
    if (statuses != nullptr) {
      statuses->append(status);
    }
    return status;
  }
  // The derived network is the validated one without its disabled entities (whose references the
  // validation has judged already) and with the demand points' demands on the junctions: only
  // those demands are new to the checks.
  if (const QList<HydraulicSimulationStatus> projectedFindings =
          EpanetNetworkValidatorParts::validateProjectedDemands(enabled, derived);
      !projectedFindings.isEmpty()) {
    if (statuses != nullptr) {
      statuses->append(projectedFindings);
    }
    return projectedFindings.first();
  }
  // The controls against the links and nodes the builder will add, before anything is built.
  if (const QList<HydraulicSimulationStatus> controlFindings =
          EpanetNetworkValidatorParts::validateControls(derived);
      !controlFindings.isEmpty()) {
    if (statuses != nullptr) {
      statuses->append(controlFindings);
    }
    return controlFindings.first();
  }
  using EpanetNetworkValidatorSupport::linkUuids;
  using EpanetNetworkValidatorSupport::nodeUuids;
  // The source supplies the known UUIDs because derived has already lost the disabled ones. This
  // has to follow the projection, which fills derived.
  removeDisabledReportSelections(derived.options_report.selection_nodes, nodeUuids(source),
                                 nodeUuids(derived));
  removeDisabledReportSelections(derived.options_report.selection_links, linkUuids(source),
                                 linkUuids(derived));
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
