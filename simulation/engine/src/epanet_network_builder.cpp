/*
 * Feeds a network to the toolkit one kind of record at a time, folding the status of each step
 * into one result that keeps the build going after a failure. A registration pass fills the ID
 * tables before anything is added, because the add steps depend on them. The registry's index maps
 * are re-read by ID once all nodes are in and again once all links are in; metadata is then
 * attached through those maps. The template loops compare the memory reserve's spend count with
 * the value taken at the start of the build and leave by an exception that build turns into a
 * failed status.
 */
#include "epanet_network_builder.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"
#include "run_memory_reserve.h"

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using EpanetNetworkBuilderSupport::collectBuildFailure;
using EpanetNetworkBuilderSupport::registerBackendId;
using model::NetworkHydraulic;

// A refresh has collected its own failures; it only becomes the result when nothing failed before.
void adoptRefreshStatus(const HydraulicSimulationStatus& refresh, HydraulicSimulationStatus& result) {
  // If adding a junction failed earlier and the refresh fails too, the result stays the junction's
  // status. Passing the refresh through collectBuildFailure instead would hand the same failure to
  // the project a second time.
  if (!refresh.success && result.success) {
    result = refresh;
  }
}

// What the refresh and metadata passes need to know about one kind of entity: the label goes into
// message texts, the stage and entity type into the statuses. The labels are string literals, so
// the bare pointers stay valid for the whole program.
struct IndexKind {
  const char* label;
  Enums::Stage stage;
  Enums::EntityType entityType;
};

constexpr IndexKind kJunctionKind{"junction", Enums::Stage::AddJunction, Enums::EntityType::Junction};
constexpr IndexKind kReservoirKind{"reservoir", Enums::Stage::AddReservoir, Enums::EntityType::Reservoir};
constexpr IndexKind kTankKind{"tank", Enums::Stage::AddTank, Enums::EntityType::Tank};
constexpr IndexKind kPipeKind{"pipe", Enums::Stage::AddPipe, Enums::EntityType::Pipe};
constexpr IndexKind kPumpKind{"pump", Enums::Stage::AddPump, Enums::EntityType::Pump};
constexpr IndexKind kValveKind{"valve", Enums::Stage::AddValve, Enums::EntityType::Valve};

using IndexLookup = int (*)(EN_Project, const char*, int*);

// Once a failed allocation has taken the run's memory reserve, the build ends before its next
// record: the next insert into a Qt hash table, which cannot let a failed allocation out, must
// not be reached with no memory left.
struct BuildStopped {};

// Only a change since the build began counts, not the total. With 2 spends at the start the build
// goes on while the count is 2 and stops once it reads 3, so a reserve spent by earlier work does
// not end this build.
void stopIfMemoryRanShort(unsigned spendsAtStart) {
  if (runMemoryReserveSpends() != spendsAtStart) {
    throw BuildStopped{};
  }
}

// Re-reads the index of every record of one kind by its ID; a record the toolkit does not know
// gets no entry and one Error diagnostic.
template <class Record>
HydraulicSimulationStatus refreshKind(EpanetProject& project, unsigned spendsAtStart,
                                      const QList<Record>& records, QHash<QUuid, int>& map,
                                      const IndexKind& kind, IndexLookup lookup, const char* function,
                                      const char* message) {
  // Emptied first so that a record whose lookup fails ends up with no entry at all, not with an
  // index from an earlier numbering that may now belong to another entity.
  map.clear();
  map.reserve(records.size());
  HydraulicSimulationStatus kindStatus = makeEpanetSuccess();
  const QString functionName = QString::fromLatin1(function);
  for (const Record& record : records) {
    stopIfMemoryRanShort(spendsAtStart);
    const EpanetUtf8Text id(record.id);
    // Toolkit indices start at 1, so 0 stands for no entity until the lookup writes a real one.
    int index = 0;
    const int code = lookup(project.handle(), id.c_str(), &index);
    if (code != 0) {
      const HydraulicSimulationStatus status = processEpanetReturnCode(
          project, code, kind.stage, Enums::Operation::ResolveEntity, functionName, kind.entityType,
          record.id, record.uuid, QString::fromLatin1(message).arg(QString::fromLatin1(kind.label)));
      // A non-zero code is not a failure by itself; the processed status decides. When it reports
      // success, control falls through and the index is entered as usual.
      if (!status.success) {
        // Gathered in a status of this kind's own, since the caller merges it by
        // adoptRefreshStatus. The loop then goes on, so one unknown ID does not cost the remaining
        // records their entries.
        collectBuildFailure(project, status, kindStatus);
        continue;
      }
    }
    // Keyed by UUID, so if two records carried the same one, the later index would replace the
    // earlier.
    map.insert(record.uuid, index);
  }
  return kindStatus;
}

// Attaches metadata to the records of one kind through the index map the refresh left. The object
// type must match the map, because the toolkit numbers nodes and links separately: index 5 with
// EN_NODE and index 5 with EN_LINK are different entities.
template <class Record>
void addMetadataOfKind(EpanetProject& project, unsigned spendsAtStart, const QList<Record>& records,
                       const QHash<QUuid, int>& map, int objectType, const IndexKind& kind,
                       HydraulicSimulationStatus& result) {
  const QString label = QString::fromLatin1(kind.label);
  for (const Record& record : records) {
    stopIfMemoryRanShort(spendsAtStart);
    const auto found = map.constFind(record.uuid);
    if (found == map.cend()) {
      // No entry means the refresh could not resolve this record and has already reported it, so
      // it is passed over without a second failure.
      continue;
    }
    collectBuildFailure(project,
                        EpanetNetworkBuilderSupport::setNodeOrLinkMetadata(
                            project, objectType, found.value(), record.metadata, kind.stage, kind.entityType,
                            record.id, record.uuid, label),
                        result);
  }
}

// Runs one add step over a list. The memory check comes before the step, so a shortage during one
// record stops the loop ahead of the next; an ordinary failure is only collected and the next
// record still gets its turn.
template <class Record, class Add>
void addEach(EpanetProject& project, unsigned spendsAtStart, const QList<Record>& records,
             HydraulicSimulationStatus& result, Add add) {
  for (const Record& record : records) {
    stopIfMemoryRanShort(spendsAtStart);
    collectBuildFailure(project, add(record), result);
  }
}

// Enters the IDs of one list into a table that may already hold other kinds. The reserve therefore
// counts what is there: with 100 junctions entered, 5 reservoirs ask for room for 105, which keeps
// the hash tables from growing in the middle of the loop.
template <class Record>
void registerEach(EpanetProject& project, unsigned spendsAtStart, const QList<Record>& records,
                  EpanetBackendIdTable& table, const char* label, Enums::Stage stage,
                  Enums::EntityType entityType, HydraulicSimulationStatus& result) {
  const QString text = QString::fromLatin1(label);
  table.ids.reserve(table.ids.size() + records.size());
  table.taken.reserve(table.taken.size() + records.size());
  for (const Record& record : records) {
    stopIfMemoryRanShort(spendsAtStart);
    collectBuildFailure(project, registerBackendId(table, record.uuid, record.id, stage, entityType, text),
                        result);
  }
}

}  // namespace

EpanetNetworkBuilder::EpanetNetworkBuilder(EpanetProject& project, EpanetIndexRegistry& registry)
    : project_(project), registry_(registry) {}

// Drops everything a previous build could have left, so that no reference resolves to an entity of
// another network. The spend count is not reset here because build sets it before this runs.
void EpanetNetworkBuilder::clearTables() {
  nodeBackendIds_.clear();
  patternBackendIds_.clear();
  tankVolumeCurveBackendIds_.clear();
  pumpHeadCurveBackendIds_.clear();
  pumpHeadCurvePoints_.clear();
  pumpEfficiencyCurveBackendIds_.clear();
  valveHeadlossCurveBackendIds_.clear();
  valveCharacteristicCurveBackendIds_.clear();
  genericCurveBackendIds_.clear();
  pipeBackendIds_.clear();
  pumpBackendIds_.clear();
  valveBackendIds_.clear();
  valveTypes_.clear();
  simpleControlBackendIds_.clear();
  ruleBackendIds_.clear();
  constantDemandPatternId_.clear();
}

// Must finish before the first add step, as references between records are looked up in these
// tables. Junctions, reservoirs and tanks share one table because the toolkit has a single ID
// space for nodes; curves are kept apart by purpose and links by kind, so a lookup in one table
// also settles what sort of entity was found.
void EpanetNetworkBuilder::registerBackendIds(const NetworkHydraulic& network,
                                              HydraulicSimulationStatus& result) {
  registerEach(project_, spendsAtStart_, network.nodes_junctions, nodeBackendIds_, "Junction",
               Enums::Stage::AddJunction, Enums::EntityType::Junction, result);
  registerEach(project_, spendsAtStart_, network.nodes_reservoirs, nodeBackendIds_, "Reservoir",
               Enums::Stage::AddReservoir, Enums::EntityType::Reservoir, result);
  registerEach(project_, spendsAtStart_, network.nodes_tanks, nodeBackendIds_, "Tank", Enums::Stage::AddTank,
               Enums::EntityType::Tank, result);
  registerEach(project_, spendsAtStart_, network.patterns_time, patternBackendIds_, "Time pattern",
               Enums::Stage::AddPattern, Enums::EntityType::Pattern, result);
  registerEach(project_, spendsAtStart_, network.curves_tank_volume, tankVolumeCurveBackendIds_,
               "Tank volume curve", Enums::Stage::AddCurve, Enums::EntityType::Curve, result);
  // Written out instead of using registerEach because the curve's points are kept as well, under
  // the same UUID.
  for (const auto& curve : network.curves_pump_head) {
    const HydraulicSimulationStatus status =
        registerBackendId(pumpHeadCurveBackendIds_, curve.uuid, curve.id, Enums::Stage::AddCurve,
                          Enums::EntityType::Curve, QStringLiteral("Pump head curve"));
    collectBuildFailure(project_, status, result);
    // Points are stored only for a curve whose ID was accepted, so an entry here implies one in
    // the ID table.
    if (status.success) {
      pumpHeadCurvePoints_.insert(curve.uuid, curve.points);
    }
  }
  registerEach(project_, spendsAtStart_, network.curves_pump_efficiency, pumpEfficiencyCurveBackendIds_,
               "Pump efficiency curve", Enums::Stage::AddCurve, Enums::EntityType::Curve, result);
  registerEach(project_, spendsAtStart_, network.curves_valve_headloss, valveHeadlossCurveBackendIds_,
               "Valve head-loss curve", Enums::Stage::AddCurve, Enums::EntityType::Curve, result);
  registerEach(project_, spendsAtStart_, network.curves_valve_characteristic,
               valveCharacteristicCurveBackendIds_, "Valve characteristic curve", Enums::Stage::AddCurve,
               Enums::EntityType::Curve, result);
  registerEach(project_, spendsAtStart_, network.curves_generic, genericCurveBackendIds_, "Generic curve",
               Enums::Stage::AddCurve, Enums::EntityType::Curve, result);
  registerEach(project_, spendsAtStart_, network.links_pipes, pipeBackendIds_, "Pipe", Enums::Stage::AddPipe,
               Enums::EntityType::Pipe, result);
  registerEach(project_, spendsAtStart_, network.links_pumps, pumpBackendIds_, "Pump", Enums::Stage::AddPump,
               Enums::EntityType::Pump, result);
  for (const auto& valve : network.links_valves) {
    const HydraulicSimulationStatus status =
        registerBackendId(valveBackendIds_, valve.uuid, valve.id, Enums::Stage::AddValve,
                          Enums::EntityType::Valve, QStringLiteral("Valve"));
    collectBuildFailure(project_, status, result);
    // The same rule as for the pump head curves: a type is remembered only for a registered valve.
    if (status.success) {
      valveTypes_.insert(valve.uuid, valve.type);
    }
  }
  registerEach(project_, spendsAtStart_, network.controls_simple, simpleControlBackendIds_, "Simple control",
               Enums::Stage::AddControl, Enums::EntityType::Control, result);
  registerEach(project_, spendsAtStart_, network.controls_rules, ruleBackendIds_, "Control rule",
               Enums::Stage::AddRule, Enums::EntityType::Rule, result);
}

// Relies on the registry maps, so it has to follow both refreshes; with maps still empty every
// record would be skipped silently.
void EpanetNetworkBuilder::addMetadata(const NetworkHydraulic& network, HydraulicSimulationStatus& result) {
  addMetadataOfKind(project_, spendsAtStart_, network.nodes_junctions, registry_.junctionIndices, EN_NODE,
                    kJunctionKind, result);
  addMetadataOfKind(project_, spendsAtStart_, network.nodes_reservoirs, registry_.reservoirIndices, EN_NODE,
                    kReservoirKind, result);
  addMetadataOfKind(project_, spendsAtStart_, network.nodes_tanks, registry_.tankIndices, EN_NODE, kTankKind,
                    result);
  addMetadataOfKind(project_, spendsAtStart_, network.links_pipes, registry_.pipeIndices, EN_LINK, kPipeKind,
                    result);
  addMetadataOfKind(project_, spendsAtStart_, network.links_pumps, registry_.pumpIndices, EN_LINK, kPumpKind,
                    result);
  addMetadataOfKind(project_, spendsAtStart_, network.links_valves, registry_.valveIndices, EN_LINK,
                    kValveKind, result);
}

// The spend count is taken before any work, so a shortage from the first record on is noticed. The
// exception stays inside this method.
HydraulicSimulationStatus EpanetNetworkBuilder::build(const NetworkHydraulic& network) {
  spendsAtStart_ = runMemoryReserveSpends();
  try {
    return buildAll(network);
  } catch (const BuildStopped&) {
    // Takes the place of the result buildAll had gathered: if a pipe had failed before memory ran
    // short, the caller still gets this status. Records added up to then remain in the project.
    return makeEpanetStatus(Enums::Stage::BuildNetwork, Enums::Operation::None, Enums::EntityType::Network,
                            network.name, network.uuid,
                            QStringLiteral("Memory ran short while the network was built"));
  }
}

HydraulicSimulationStatus EpanetNetworkBuilder::buildAll(const NetworkHydraulic& network) {
  HydraulicSimulationStatus result = makeEpanetSuccess();
  // Collected first, so an unsupported feature is the failure returned even when later steps fail
  // too. It does not end the build, which goes on to report other problems in the same pass.
  collectBuildFailure(project_, EpanetNetworkBuilderSupport::validateSupportedFeatures(network), result);
  clearTables();
  registry_.clear();
  registerBackendIds(network, result);

  addEach(project_, spendsAtStart_, network.patterns_time, result,
          [this](const auto& r) { return addPatternTime(r); });
  // The three option steps follow the pattern loop, so the network's own patterns are already in
  // the project when they run.
  collectBuildFailure(project_, configureConstantDemandPattern(network), result);
  collectBuildFailure(project_, configureDefaultDemandPattern(network), result);
  collectBuildFailure(project_, configureGlobalEnergyPattern(network), result);

  // Curves come before nodes and links because a tank's volume curve or a pump's head curve must
  // exist in the toolkit before it can be assigned.
  addEach(project_, spendsAtStart_, network.curves_tank_volume, result,
          [this](const auto& r) { return addCurveTankVolume(r); });
  addEach(project_, spendsAtStart_, network.curves_pump_head, result,
          [this](const auto& r) { return addCurvePumpHead(r); });
  addEach(project_, spendsAtStart_, network.curves_pump_efficiency, result,
          [this](const auto& r) { return addCurvePumpEfficiency(r); });
  addEach(project_, spendsAtStart_, network.curves_valve_headloss, result,
          [this](const auto& r) { return addCurveValveHeadloss(r); });
  addEach(project_, spendsAtStart_, network.curves_valve_characteristic, result,
          [this](const auto& r) { return addCurveValveCharacteristic(r); });
  addEach(project_, spendsAtStart_, network.curves_generic, result,
          [this](const auto& r) { return addCurveGeneric(r); });

  // The toolkit numbers junctions ahead of reservoirs and tanks, and a junction added later would
  // shift the indices of those behind it. Adding junctions first avoids such shifts.
  addEach(project_, spendsAtStart_, network.nodes_junctions, result,
          [this](const auto& r) { return addNodeJunction(r); });
  addEach(project_, spendsAtStart_, network.nodes_reservoirs, result,
          [this](const auto& r) { return addNodeReservoir(r); });
  addEach(project_, spendsAtStart_, network.nodes_tanks, result,
          [this](const auto& r) { return addNodeTank(r); });
  // Placed after the last node loop, so the maps hold the numbering that the later steps work
  // with.
  adoptRefreshStatus(refreshNodeIndices(network), result);

  // Links follow the nodes because the toolkit refuses a link whose end nodes it does not know.
  addEach(project_, spendsAtStart_, network.links_pipes, result,
          [this](const auto& r) { return addLinkPipe(r); });
  addEach(project_, spendsAtStart_, network.links_pumps, result,
          [this](const auto& r) { return addLinkPump(r); });
  addEach(project_, spendsAtStart_, network.links_valves, result,
          [this](const auto& r) { return addLinkValve(r); });
  adoptRefreshStatus(refreshLinkIndices(network), result);

  addMetadata(network, result);

  // Controls and rules come last: they refer to links and nodes, which must exist by then, and
  // link indices are resolved through the maps just refreshed.
  addEach(project_, spendsAtStart_, network.controls_simple, result,
          [this](const auto& r) { return addControlSimple(r); });
  addEach(project_, spendsAtStart_, network.controls_rules, result,
          [this](const auto& r) { return addControlRule(r); });
  return result;
}

// One lookup function serves all three kinds, as they share the toolkit's node numbering. Every
// kind is refreshed even after a failure; if a junction and a tank both fail, the junction's
// status is returned.
HydraulicSimulationStatus EpanetNetworkBuilder::refreshNodeIndices(const NetworkHydraulic& network) {
  // The marker takes the kind's label, giving for a tank "Failed to rebuild tank index after
  // EPANET node reindexing".
  constexpr const char* kMessage = "Failed to rebuild %1 index after EPANET node reindexing";
  HydraulicSimulationStatus result = makeEpanetSuccess();
  adoptRefreshStatus(refreshKind(project_, spendsAtStart_, network.nodes_junctions, registry_.junctionIndices,
                                 kJunctionKind, &EN_getnodeindex, "EN_getnodeindex", kMessage),
                     result);
  adoptRefreshStatus(
      refreshKind(project_, spendsAtStart_, network.nodes_reservoirs, registry_.reservoirIndices,
                  kReservoirKind, &EN_getnodeindex, "EN_getnodeindex", kMessage),
      result);
  adoptRefreshStatus(refreshKind(project_, spendsAtStart_, network.nodes_tanks, registry_.tankIndices,
                                 kTankKind, &EN_getnodeindex, "EN_getnodeindex", kMessage),
                     result);
  return result;
}

// The link counterpart, run after all pipes, pumps and valves are added. Splitting the result into
// three maps is what lets resolveLinkIndex search them by kind.
HydraulicSimulationStatus EpanetNetworkBuilder::refreshLinkIndices(const NetworkHydraulic& network) {
  constexpr const char* kMessage = "Failed to rebuild %1 index after EPANET link reindexing";
  HydraulicSimulationStatus result = makeEpanetSuccess();
  adoptRefreshStatus(refreshKind(project_, spendsAtStart_, network.links_pipes, registry_.pipeIndices,
                                 kPipeKind, &EN_getlinkindex, "EN_getlinkindex", kMessage),
                     result);
  adoptRefreshStatus(refreshKind(project_, spendsAtStart_, network.links_pumps, registry_.pumpIndices,
                                 kPumpKind, &EN_getlinkindex, "EN_getlinkindex", kMessage),
                     result);
  adoptRefreshStatus(refreshKind(project_, spendsAtStart_, network.links_valves, registry_.valveIndices,
                                 kValveKind, &EN_getlinkindex, "EN_getlinkindex", kMessage),
                     result);
  return result;
}

}  // namespace velto::simulation
