/*
 * Translates the solver options and the network's quality data into toolkit calls on a built
 * project. The work has two parts: configureQualityAnalysis sets the analysis type, the options
 * and the node values, and configureReactions sets the pipe and tank coefficients. Each part stops
 * at its first failed call, and collectConfigurationFailure merges the outcomes of the two. The
 * setters turn toolkit codes into statuses through checked, and the registry, which must already
 * match the project, supplies the element indices.
 */
#include "epanet_quality_run_configurator.h"

#include "epanet_index_registry.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <QHash>

#include <cmath>
#include <functional>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

// A node's toolkit index together with the identity its failure statuses need, so that the setters
// below can serve junctions, reservoirs and tanks alike. Index 0 is no valid node.
struct NodeRef {
  int index = 0;
  E::EntityType type = E::EntityType::Node;
  QString id;
  QUuid uuid;
};

// Each failed step becomes a diagnostic, but only the first is kept as the result. If both the
// analysis and the reactions fail, the project gains two diagnostics and the caller gets the
// status of the analysis.
void collectConfigurationFailure(EpanetProject& project, const HydraulicSimulationStatus& step,
                                 HydraulicSimulationStatus& accumulated) {
  if (step.success) {
    return;
  }
  project.appendDiagnostic(epanetDiagnosticFromStatus(step, HydraulicSimulationDiagnosticSeverity::Error));
  if (accumulated.success) {
    accumulated = step;
  }
}

// Turns a toolkit code into a status. A nonzero code can be a mere warning that comes back as
// success, so callers test the status and not the code.
HydraulicSimulationStatus checked(EpanetProject& project, int code, const QString& call, E::EntityType type,
                                  const QString& id, const QUuid& uuid, const QString& message) {
  if (code == 0) {
    return makeEpanetSuccess();
  }
  return processEpanetReturnCode(project, code, E::Stage::ConfigureOptions, E::Operation::ConfigureQuality,
                                 call, type, id, uuid, message);
}

// The call text only labels the status. It names the property as well, because the same toolkit
// function sets many of them and its bare name would not tell which one failed.
HydraulicSimulationStatus setNodeValue(EpanetProject& project, const NodeRef& node, int property,
                                       double value, const char* call, const char* message) {
  return checked(project, EN_setnodevalue(project.handle(), node.index, property, value),
                 QString::fromLatin1(call), node.type, node.id, node.uuid, QString::fromLatin1(message));
}

// The value is in the unit of the analysis being set up: mg/L for a chemical, hours for water age.
HydraulicSimulationStatus setInitialQuality(EpanetProject& project, const NodeRef& node, double value) {
  return setNodeValue(project, node, EN_INITQUAL, value, "EN_setnodevalue(EN_INITQUAL)",
                      "Failed to configure node initial water quality");
}

// Writes type, strength and pattern in that order and stops at the first failure, so a node can be
// left with its type set but not its pattern. A node of type None returns at once without any
// toolkit call.
HydraulicSimulationStatus setQualitySource(EpanetProject& project, const EpanetIndexRegistry& registry,
                                           const NodeRef& node, const HydraulicNodeQualitySource& source) {
  int toolkitType = EN_CONCEN;
  switch (source.type) {
    case HydraulicNodeQualitySourceType::None:
      return makeEpanetSuccess();
    case HydraulicNodeQualitySourceType::Concentration:
      toolkitType = EN_CONCEN;
      break;
    case HydraulicNodeQualitySourceType::MassBooster:
      toolkitType = EN_MASS;
      break;
    case HydraulicNodeQualitySourceType::FlowPacedBooster:
      toolkitType = EN_FLOWPACED;
      break;
    case HydraulicNodeQualitySourceType::SetpointBooster:
      toolkitType = EN_SETPOINT;
      break;
    // A value outside the enum ends here, before anything has been written to the node.
    default:
      return makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ConfigureQuality, node.type, node.id,
                              node.uuid, QStringLiteral("Unsupported node water-quality source type"));
  }
  HydraulicSimulationStatus status =
      setNodeValue(project, node, EN_SOURCETYPE, toolkitType, "EN_setnodevalue(EN_SOURCETYPE)",
                   "Failed to configure node water-quality source type");
  if (!status.success) {
    return status;
  }
  // A mass booster is defined by a mass flow, the other types by a concentration, yet the toolkit
  // has one strength property for both. A booster of 50 mg/min sends 50, and its concentration
  // field is not looked at.
  const double strength = source.type == HydraulicNodeQualitySourceType::MassBooster
                              ? source.chemical_mass_flow_mg_per_min
                              : source.chemical_concentration_mg_per_l;
  status = setNodeValue(project, node, EN_SOURCEQUAL, strength, "EN_setnodevalue(EN_SOURCEQUAL)",
                        "Failed to configure node water-quality source strength");
  if (!status.success) {
    return status;
  }
  // Pattern 0 means no pattern, that is a constant source. It is written explicitly, so a pattern
  // set earlier on this node is cleared.
  int pattern = 0;
  if (!source.pattern_uuid.isNull()) {
    pattern = registry.patternIndices.value(source.pattern_uuid, 0);
    // A pattern that is named but not found is a failure. Falling back to 0 would silently run the
    // source at constant strength.
    if (pattern < 1) {
      return makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ResolveEntity, node.type, node.id,
                              node.uuid,
                              QStringLiteral("Failed to resolve node water-quality source pattern"));
    }
  }
  return setNodeValue(project, node, EN_SOURCEPAT, pattern, "EN_setnodevalue(EN_SOURCEPAT)",
                      "Failed to configure node water-quality source pattern");
}

// Sets the mixing model first and the fraction second; the fraction is written whichever model is
// chosen.
HydraulicSimulationStatus setTankMixing(EpanetProject& project, const NodeRef& node,
                                        const HydraulicNodeTank& tank) {
  // The enum's number goes to the toolkit unchanged, so its values must keep matching the
  // toolkit's mixing codes 0 to 3.
  const auto model = static_cast<qint32>(tank.mixing_model);
  if (model < 0 || model > 3) {
    return makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ConfigureQuality, E::EntityType::Tank,
                            tank.id, tank.uuid, QStringLiteral("Unsupported tank mixing model"));
  }
  HydraulicSimulationStatus status =
      setNodeValue(project, node, EN_MIXMODEL, model, "EN_setnodevalue(EN_MIXMODEL)",
                   "Failed to configure tank mixing model");
  if (!status.success) {
    return status;
  }
  return setNodeValue(project, node, EN_MIXFRACTION, tank.mixing_fraction, "EN_setnodevalue(EN_MIXFRACTION)",
                      "Failed to configure tank mixing fraction");
}

// The node's quality fields by kind; the loops below call the setters through these.
template <typename Node>
HydraulicSimulationStatus configureNode(
    EpanetProject& project, const EpanetIndexRegistry& registry, const QHash<QUuid, int>& indices,
    E::EntityType type, const Node& node, WaterQualityAnalysisType analysis,
    const std::function<HydraulicSimulationStatus(const NodeRef&)>& extra) {
  // A uuid missing from the registry gives index 0, which the toolkit setter answers with an
  // error, so the failure surfaces at the first value written for this node.
  const NodeRef ref{indices.value(node.uuid, 0), type, node.id, node.uuid};
  // Only these two analyses take an initial value from the network. For the others EN_INITQUAL is
  // not written here.
  if (analysis == WaterQualityAnalysisType::Chemical || analysis == WaterQualityAnalysisType::WaterAge) {
    // One toolkit property serves both analyses: a node with an initial age of 5 h sends 5 under
    // WaterAge, and its initial concentration under Chemical.
    const double initial = analysis == WaterQualityAnalysisType::Chemical
                               ? node.initial_chemical_concentration_mg_per_l
                               : node.initial_water_age_h;
    HydraulicSimulationStatus status = setInitialQuality(project, ref, initial);
    if (!status.success) {
      return status;
    }
  }
  HydraulicSimulationStatus status = setQualitySource(project, registry, ref, node.quality_source);
  // An empty function counts as false, so junctions and reservoirs end here; a tank goes on to its
  // mixing only after its source was accepted.
  if (!status.success || !extra) {
    return status;
  }
  return extra(ref);
}

// The toolkit wants the trace node's ID text rather than its index, so the uuid is looked up in
// the network's own lists: junctions, then reservoirs, then tanks. The text is written only on
// success.
HydraulicSimulationStatus traceNodeText(const NetworkHydraulic& network, const QUuid& uuid,
                                        QByteArray& text) {
  // Returns a pointer into the network's list, which avoids copying the ID and lets null stand for
  // not found.
  auto find = [&](const auto& list) -> const QString* {
    for (const auto& node : list) {
      if (node.uuid == uuid) {
        return &node.id;
      }
    }
    return nullptr;
  };
  const QString* id = find(network.nodes_junctions);
  if (id == nullptr) {
    id = find(network.nodes_reservoirs);
  }
  if (id == nullptr) {
    id = find(network.nodes_tanks);
  }
  // A node that was found but has no ID fails as well, because the toolkit identifies the trace
  // node by its ID alone.
  if (id == nullptr || id->isEmpty()) {
    return makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ResolveEntity,
                            E::EntityType::QualitySolver, QString(),
                            QStringLiteral("Failed to resolve the source-trace node"));
  }
  text = id->toUtf8();
  return makeEpanetSuccess();
}

// Sets the analysis type, then the options, then the node values. The tolerance and initial values
// are plain numbers in the unit of the analysis (mg/L, hours or percent), so the type has to be in
// place before them.
HydraulicSimulationStatus configureQualityAnalysis(EpanetProject& project, const NetworkHydraulic& network,
                                                   const EpanetIndexRegistry& registry,
                                                   const WaterQualitySolverOptions& options) {
  // The number is passed on as the toolkit's type code, so the enum must keep the toolkit's
  // numbering: 0 none, 1 chemical, 2 age, 3 trace. Anything else is refused before the project is
  // touched.
  const auto type = static_cast<qint32>(options.analysis_type);
  if (type < 0 || type > 3) {
    return makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ConfigureQuality,
                            E::EntityType::QualitySolver, QString(),
                            QStringLiteral("Unsupported water-quality analysis type"));
  }
  QByteArray traceNode;
  // The trace uuid is resolved for this analysis alone, so one that no longer matches a node
  // cannot fail the others.
  if (options.analysis_type == WaterQualityAnalysisType::SourceTrace) {
    HydraulicSimulationStatus status = traceNodeText(network, options.source_trace_node_uuid, traceNode);
    if (!status.success) {
      return status;
    }
  }
  // Kept in a named variable because constData points into it and must stay valid during the call
  // below. An unnamed chemical is called "Chemical".
  const QByteArray chemical =
      options.chemical_name.isEmpty() ? QByteArrayLiteral("Chemical") : options.chemical_name.toUtf8();
  HydraulicSimulationStatus status = checked(
      project, EN_setqualtype(project.handle(), type, chemical.constData(), "mg/L", traceNode.constData()),
      QStringLiteral("EN_setqualtype"), E::EntityType::QualitySolver, QString(), QUuid(),
      QStringLiteral("Failed to configure the water-quality analysis type"));
  if (!status.success) {
    return status;
  }
  const WaterQualityReactionOptions& reactions = network.options_reaction;
  // The toolkit has a single tolerance, read in the unit of the analysis. A water-age run with
  // water_age_tolerance_h = 0.01 sends 0.01; the chemical tolerance also serves when no quality
  // analysis is chosen.
  const double tolerance = options.analysis_type == WaterQualityAnalysisType::WaterAge
                               ? options.water_age_tolerance_h
                           : options.analysis_type == WaterQualityAnalysisType::SourceTrace
                               ? options.source_trace_tolerance_percent
                               : options.chemical_tolerance_mg_per_l;
  // The bulk and tank orders may be negative (Michaelis-Menten kinetics), which only
  // EN_setreactionorder takes.
  const struct {
    // The code selects the setting and the name is its text for failure statuses, so the two must
    // agree in each row. The order flag selects the toolkit function.
    int code;
    const char* name;
    double value;
    bool order;
  } settings[] = {
      {EN_TOLERANCE, "EN_TOLERANCE", tolerance, false},
      {EN_SP_DIFFUS, "EN_SP_DIFFUS", options.relative_diffusivity, false},
      {EN_BULKORDER, "EN_BULKORDER", reactions.global_pipe_bulk_reaction.order, true},
      {EN_WALLORDER, "EN_WALLORDER", reactions.global_pipe_wall_reaction.order, false},
      {EN_TANKORDER, "EN_TANKORDER", reactions.global_tank_bulk_reaction.order, true},
      {EN_CONCENLIMIT, "EN_CONCENLIMIT", reactions.limiting_concentration_mg_per_l, false},
  };
  // Rows are applied from top to bottom. A failure leaves the rows above it set, and skips both
  // the rows below and the node values.
  for (const auto& s : settings) {
    const int code = s.order ? EN_setreactionorder(project.handle(), s.code, s.value)
                             : EN_setoption(project.handle(), s.code, s.value);
    // Builds a label such as "EN_setoption(EN_TOLERANCE)", which shows both the function used and
    // the setting it was given.
    status =
        checked(project, code,
                QStringLiteral("%1(%2)").arg(QLatin1String(s.order ? "EN_setreactionorder" : "EN_setoption"),
                                             QLatin1String(s.name)),
                E::EntityType::QualitySolver, QString(), QUuid(),
                QStringLiteral("Failed to configure an EPANET water-quality option"));
    if (!status.success) {
      return status;
    }
  }
  const WaterQualityAnalysisType analysis = options.analysis_type;
  // Junctions and reservoirs have nothing beyond initial quality and source, hence the empty last
  // argument.
  for (const HydraulicNodeJunction& node : network.nodes_junctions) {
    status = configureNode(project, registry, registry.junctionIndices, E::EntityType::Junction, node,
                           analysis, {});
    if (!status.success) {
      return status;
    }
  }
  for (const HydraulicNodeReservoir& node : network.nodes_reservoirs) {
    status = configureNode(project, registry, registry.reservoirIndices, E::EntityType::Reservoir, node,
                           analysis, {});
    if (!status.success) {
      return status;
    }
  }
  for (const HydraulicNodeTank& tank : network.nodes_tanks) {
    // The lambda refers to the loop's tank and is called before configureNode returns, so the
    // reference is still valid.
    status = configureNode(project, registry, registry.tankIndices, E::EntityType::Tank, tank, analysis,
                           [&](const NodeRef& ref) { return setTankMixing(project, ref, tank); });
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

// Picks a pipe's wall coefficient in order of precedence: the pipe's own value, then one derived
// from its roughness, then the network-wide value.
double wallCoefficient(const NetworkHydraulic& network, const HydraulicLinkPipe& pipe) {
  if (pipe.override_wall_reaction) {
    return pipe.wall_reaction.coefficient;
  }
  const double factor = network.options_reaction.roughness_reaction_factor;
  // A factor of exactly 0 switches the roughness relation off. With any other factor the
  // network-wide coefficient is not used, even where the relation yields 0.
  if (factor == 0.0) {
    return network.options_reaction.global_pipe_wall_reaction.coefficient;
  }
  switch (network.options_hydraulic.headloss_formula) {
    case HydraulicHeadlossFormula::HazenWilliams:
      // A smoother pipe has a higher roughness value here and so reacts less: factor 10 with
      // roughness 100 gives 0.1. A roughness that is not positive gives 0 instead of a division by
      // zero.
      return pipe.roughness_hazen_williams > 0.0 ? factor / pipe.roughness_hazen_williams : 0.0;
    case HydraulicHeadlossFormula::DarcyWeisbach:
      // Both lengths are in millimetres, so their ratio has no unit. The logarithm is negative
      // while roughness is below the diameter, and fabs keeps the sign of the factor: roughness
      // 0.1 in a 100 mm pipe gives ln 0.001 = -6.91, so factor 1 yields about 0.145.
      return pipe.roughness_darcy_weisbach_mm > 0.0 && pipe.diameter_mm > 0.0
                 ? factor / std::fabs(std::log(pipe.roughness_darcy_weisbach_mm / pipe.diameter_mm))
                 : 0.0;
    case HydraulicHeadlossFormula::ChezyManning:
      // This roughness grows with the resistance of the wall, so it multiplies: factor 10 with
      // 0.013 gives 0.13.
      return factor * pipe.roughness_chezy_manning;
    default:
      return 0.0;
  }
}

// Writes an explicit coefficient to each pipe and tank, the network-wide ones included, so values
// left on them by an earlier configuration are replaced.
HydraulicSimulationStatus configureReactions(EpanetProject& project, const NetworkHydraulic& network,
                                             const EpanetIndexRegistry& registry) {
  const WaterQualityReactionOptions& reactions = network.options_reaction;
  for (const HydraulicLinkPipe& pipe : network.links_pipes) {
    const int index = registry.pipeIndices.value(pipe.uuid, 0);
    // The override flag decides, not the value: an overriding coefficient of 0 turns the bulk
    // reaction off for this pipe.
    const double bulk = pipe.override_bulk_reaction ? pipe.bulk_reaction.coefficient
                                                    : reactions.global_pipe_bulk_reaction.coefficient;
    HydraulicSimulationStatus status =
        checked(project, EN_setlinkvalue(project.handle(), index, EN_KBULK, bulk),
                QStringLiteral("EN_setlinkvalue(EN_KBULK)"), E::EntityType::Pipe, pipe.id, pipe.uuid,
                QStringLiteral("Failed to configure pipe bulk reaction coefficient"));
    if (!status.success) {
      return status;
    }
    // Written after the bulk coefficient, so a failure here leaves the pipe with its new bulk
    // value only.
    status =
        checked(project, EN_setlinkvalue(project.handle(), index, EN_KWALL, wallCoefficient(network, pipe)),
                QStringLiteral("EN_setlinkvalue(EN_KWALL)"), E::EntityType::Pipe, pipe.id, pipe.uuid,
                QStringLiteral("Failed to configure pipe wall reaction coefficient"));
    if (!status.success) {
      return status;
    }
  }
  for (const HydraulicNodeTank& tank : network.nodes_tanks) {
    const int index = registry.tankIndices.value(tank.uuid, 0);
    // Tanks follow the same override rule but fall back to the tank coefficient, not the pipe one.
    // They get no wall coefficient.
    const double bulk = tank.override_bulk_reaction ? tank.bulk_reaction.coefficient
                                                    : reactions.global_tank_bulk_reaction.coefficient;
    const HydraulicSimulationStatus status =
        checked(project, EN_setnodevalue(project.handle(), index, EN_TANK_KBULK, bulk),
                QStringLiteral("EN_setnodevalue(EN_TANK_KBULK)"), E::EntityType::Tank, tank.id, tank.uuid,
                QStringLiteral("Failed to configure tank bulk reaction coefficient"));
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

}  // namespace

HydraulicSimulationStatus configureEpanetQualityRun(EpanetProject& project, const NetworkHydraulic& network,
                                                    const EpanetIndexRegistry& registry,
                                                    const WaterQualitySolverOptions& options) {
  HydraulicSimulationStatus accumulated = makeEpanetSuccess();
  collectConfigurationFailure(project, configureQualityAnalysis(project, network, registry, options),
                              accumulated);
  collectConfigurationFailure(project, configureReactions(project, network, registry), accumulated);
  return accumulated;
}

}  // namespace velto::simulation
