/*
 * Reads the toolkit's current hydraulic state into one result: the six entity kinds, then the
 * solver statistics, then the next event. `read` runs these steps in a fixed order and stops at
 * the first failure. Each kind goes through `readKind`, which creates the records and calls a
 * lambda that fetches the properties with `readValues`. Toolkit warnings do not interrupt this
 * path. Control membership is remembered in the reader from one call to the next, while the other
 * values are fetched anew. `epanetResultIdentity` lists ids and UUIDs in the same entity order,
 * for records that carry none themselves.
 */
#include "epanet_result_reader.h"

#include "epanet_index_registry.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

// One toolkit value of an entity: property code, destination, status property, failure message.
struct ValueRead {
  // Node and link properties have separate code ranges that overlap, so the code means something
  // only together with the `node` flag passed beside it.
  int code;
  // Must stay valid until the read returns; it points into the record being filled or to a local
  // of the caller.
  double* target;
  E::Property property;
  const char* message;
};

// Which entity is read and how statuses name it.
struct EntityContext {
  // One-based toolkit index; `readKind` turns away anything below 1 before a read can use it.
  int index;
  E::Stage stage;
  E::EntityType type;
  // This and the UUID refer to the network's entity, so a context must not outlive that entity.
  const QString& id;
  const QUuid& uuid;
};

using Failure = std::optional<HydraulicSimulationStatus>;

// The status of a read the toolkit answered with `code`: nothing for a warning, the failure
// otherwise. Kept out of line, so that the read that succeeds stays small enough to inline.
[[gnu::noinline]] Failure valueReadFailure(const EpanetProject& project, bool node,
                                           const EntityContext& entity, const ValueRead& read, int code) {
  // The function name and message become strings only here, so a read that succeeds does no text
  // conversion.
  HydraulicSimulationStatus status = processEpanetReturnCode(
      project, code, entity.stage, node ? E::Operation::ReadNodeResult : E::Operation::ReadLinkResult,
      node ? QStringLiteral("EN_getnodevalue") : QStringLiteral("EN_getlinkvalue"), entity.type, entity.id,
      entity.uuid, QString::fromLatin1(read.message));
  if (status.success) {
    return std::nullopt;
  }
  // The call above receives neither the property nor the index, so both are added to the failure
  // afterwards.
  status.property = read.property;
  status.entity_index = entity.index;
  return status;
}

// Nothing for a value read (warnings included), the failure otherwise: most reads succeed, so
// the success path builds no status.
inline Failure readFailure(const EpanetProject& project, bool node, const EntityContext& entity,
                           const ValueRead& read) {
  // The target is written whatever the return code is. Starting from zero gives it a defined
  // number even if the toolkit leaves `value` alone.
  double value = 0.0;
  const int code = node ? EN_getnodevalue(project.handle(), entity.index, read.code, &value)
                        : EN_getlinkvalue(project.handle(), entity.index, read.code, &value);
  *read.target = value;
  if (code == 0) [[likely]] {
    return std::nullopt;
  }
  // May still return nothing: after a warning the value just written is kept and reading goes on.
  return valueReadFailure(project, node, entity, read, code);
}

// Reads in list order and stops at the first failure; the targets of the reads after it keep what
// they held.
Failure readValues(const EpanetProject& project, bool node, const EntityContext& entity,
                   std::initializer_list<ValueRead> reads) {
  for (const ValueRead& read : reads) {
    if (Failure failure = readFailure(project, node, entity, read)) {
      return failure;
    }
  }
  return std::nullopt;
}

// Whether the entity is named by a control or rule, asked of the toolkit the first time only.
Failure readInControl(const EpanetProject& project, bool node, const EntityContext& entity,
                      const char* message, std::vector<std::int8_t>& known, bool& inControl) {
  // The toolkit index is used directly as the position, so slot 0 stays unused.
  const auto at = static_cast<std::size_t>(entity.index);
  if (at >= known.size()) {
    // -1 means not asked yet. With 3 slots and index 5 the vector grows to 6, and slots 3 to 5
    // start at -1.
    known.resize(at + 1, -1);
  }
  // An answer is kept as long as the vector lives, so the project's controls and entity indices
  // must not change while the same reader is in use.
  if (known[at] < 0) {
    double value = 0.0;
    const int code = node ? static_cast<int>(EN_NODE_INCONTROL) : static_cast<int>(EN_LINK_INCONTROL);
    // On failure the slot stays at -1 and `inControl` is not touched, so a later call asks the
    // toolkit again.
    if (Failure failure = readFailure(project, node, entity, {code, &value, E::Property::None, message})) {
      return failure;
    }
    // Reached after a warning too, so the value that came with the warning is remembered as the
    // answer.
    known[at] = value != 0.0 ? 1 : 0;
  }
  inControl = known[at] == 1;
  return std::nullopt;
}

// No return code is involved: the index is missing on our side, so the toolkit is not asked and
// the status is built directly.
HydraulicSimulationStatus registryMiss(const EntityContext& entity, const char* message) {
  return makeEpanetStatus(entity.stage, E::Operation::ResolveEntity, entity.type, entity.id, entity.uuid,
                          QString::fromLatin1(message));
}

// Walks one kind's entities: resolves the index and lets `readOne` fill a record built in place at
// the end of `out`; a record whose read fails is taken off again.
template <typename Entity, typename Record, typename ReadOne>
HydraulicSimulationStatus readKind(const QList<Entity>& entities, const QList<int>& indices,
                                   EpanetRecordContent content, E::Stage stage, E::EntityType type,
                                   const char* missMessage, QList<Record>& out, ReadOne readOne) {
  // Without identity a record is known by its position alone. Records are appended in network
  // order, the order `epanetResultIdentity` uses too.
  const bool identity = content == EpanetRecordContent::Whole;
  // Makes room for the whole kind at once, so the loop does not have to move records while it
  // grows the list.
  out.reserve(out.size() + entities.size());
  for (qsizetype i = 0; i < entities.size(); ++i) {
    const Entity& entity = entities[i];
    // `indices` runs parallel to `entities` and must have an entry for each of them.
    const EntityContext context{indices[i], stage, type, entity.id, entity.uuid};
    // Checked before a record is created, so there is nothing to take off again. The records of
    // earlier entities stay in `out`.
    if (context.index < 1) {
      return registryMiss(context, missMessage);
    }
    // The reference, and the pointers into the record that the reads use, stay valid because
    // nothing is added to `out` before `readOne` returns.
    Record& record = out.emplaceBack();
    if (identity) {
      record.id = entity.id;
      record.uuid = entity.uuid;
    }
    if (Failure failure = readOne(entity, context, record)) {
      // Removing the half-filled record keeps the rule that `out` holds only records whose reads
      // all went through. The failure owns its status and is unaffected.
      out.removeLast();
      return *std::move(failure);
    }
  }
  return makeEpanetSuccess();
}

HydraulicSimulationStatus readStatistic(const EpanetProject& project, int code, const char* message,
                                        double& out) {
  // Unlike the entity reads, this lets the toolkit write straight into the destination, without an
  // intermediate variable.
  const int rc = EN_getstatistic(project.handle(), code, &out);
  if (rc == 0) {
    return makeEpanetSuccess();
  }
  // A warning comes back from here as a successful status, so the caller goes on with the next
  // statistic.
  return processEpanetReturnCode(project, rc, E::Stage::ReadStatistics, E::Operation::ReadStatistic,
                                 QStringLiteral("EN_getstatistic"), E::EntityType::Result, QString(),
                                 QString::fromLatin1(message));
}

// Searches linearly and returns the first match, or null. The pointer leads into `list` and is
// valid only while that list is not changed.
template <typename List>
const typename List::value_type* findByUuid(const List& list, const QUuid& uuid) {
  for (const auto& entity : list) {
    if (entity.uuid == uuid) {
      return &entity;
    }
  }
  return nullptr;
}

// The UUID registered under an index, by walking the map: the registry keeps no reverse map.
QUuid uuidAtIndex(const QHash<QUuid, int>& indices, int index) {
  // The walk is affordable because it happens at most once per `read`, and only when a tank or a
  // simple control causes the next event.
  for (auto it = indices.constBegin(); it != indices.constEnd(); ++it) {
    if (it.value() == index) {
      return it.key();
    }
  }
  return {};
}

// Keeps the order of the entities, so that position i of the identities belongs to position i of
// the records.
template <typename Entity>
void appendIdentities(const QList<Entity>& entities, QList<ResultEntityIdentity>& out) {
  out.reserve(entities.size());
  for (const Entity& entity : entities) {
    out.append({entity.id, entity.uuid});
  }
}

}  // namespace

// The table is handed out as shared and const, so several holders can use one table without being
// able to alter it.
std::shared_ptr<const ResultIdentityTable> epanetResultIdentity(const NetworkHydraulic& network) {
  auto table = std::make_shared<ResultIdentityTable>();
  // The enum value is the slot in the table, so the order of the calls below has no influence on
  // the layout.
  const auto at = [&table](ResultEntityKind kind) -> QList<ResultEntityIdentity>& {
    return (*table)[static_cast<std::size_t>(kind)];
  };
  appendIdentities(network.nodes_junctions, at(ResultEntityKind::Junction));
  appendIdentities(network.nodes_reservoirs, at(ResultEntityKind::Reservoir));
  appendIdentities(network.nodes_tanks, at(ResultEntityKind::Tank));
  appendIdentities(network.links_pipes, at(ResultEntityKind::Pipe));
  appendIdentities(network.links_pumps, at(ResultEntityKind::Pump));
  appendIdentities(network.links_valves, at(ResultEntityKind::Valve));
  return table;
}

EpanetResultReader::EpanetResultReader(const EpanetProject& project, const NetworkHydraulic& network,
                                       const EpanetIndexRegistry& registry, EpanetRecordContent content)
    : project_(project), network_(network), registry_(registry), content_(content) {}

HydraulicSimulationStatus EpanetResultReader::read(HydraulicSimulationResult& result) const {
  using Step = HydraulicSimulationStatus (EpanetResultReader::*)(HydraulicSimulationResult&) const;
  // The order decides which failure is reported when several steps would fail, and which parts are
  // already filled by then.
  static constexpr Step steps[] = {
      &EpanetResultReader::readNodesJunctions, &EpanetResultReader::readNodesReservoirs,
      &EpanetResultReader::readNodesTanks,     &EpanetResultReader::readLinksPipes,
      &EpanetResultReader::readLinksPumps,     &EpanetResultReader::readLinksValves,
      &EpanetResultReader::readStatistics,     &EpanetResultReader::readNextEvent,
  };
  HydraulicSimulationStatus status = makeEpanetSuccess();
  for (Step step : steps) {
    // Warnings have been turned into success further down, so only a real failure ends the loop.
    status = (this->*step)(result);
    if (!status.success) {
      break;
    }
  }
  // Stored in both cases, so that a partly filled result carries the reason why it is incomplete.
  result.status = status;
  return status;
}

// The six kind readers pass the numbers 0 to 5 to `indices_.of`, each with its own entity list and
// registry map. Number, list and map have to be kept together when a kind is changed.
HydraulicSimulationStatus EpanetResultReader::readNodesJunctions(HydraulicSimulationResult& result) const {
  return readKind(
      network_.nodes_junctions, indices_.of(0, network_.nodes_junctions, registry_.junctionIndices), content_,
      E::Stage::ReadJunctionResults, E::EntityType::Junction,
      "Junction index is missing from the EPANET registry", result.junctions,
      [this](const HydraulicNodeJunction&, const EntityContext& c,
             HydraulicSimulationResultNodeJunction& r) -> Failure {
        // Requested and delivered concern the consumers only, while the total adds emitter and
        // leakage flow. With 10 requested, 8 delivered, 1 from the emitter and 0.5 leaking, the
        // deficit is 2 and the total 9.5.
        Failure failure = readValues(
            project_, true, c,
            {{EN_FULLDEMAND, &r.requested_demand_m3_per_h, E::Property::Demand,
              "Failed to get requested junction demand"},
             {EN_DEMANDFLOW, &r.delivered_demand_m3_per_h, E::Property::Demand,
              "Failed to get delivered junction demand"},
             {EN_DEMANDDEFICIT, &r.demand_deficit_m3_per_h, E::Property::DemandDeficit,
              "Failed to get junction demand deficit"},
             {EN_DEMAND, &r.total_demand_m3_per_h, E::Property::Demand,
              "Failed to get total junction demand"},
             {EN_EMITTERFLOW, &r.emitter_flow_m3_per_h, E::Property::Emitter,
              "Failed to get junction emitter flow"},
             {EN_LEAKAGEFLOW, &r.leakage_flow_m3_per_h, E::Property::Leakage,
              "Failed to get junction leakage flow"},
             {EN_HEAD, &r.head_m, E::Property::Head, "Failed to get junction head"},
             {EN_PRESSURE, &r.pressure_m, E::Property::Pressure, "Failed to get junction pressure"}});
        if (failure) {
          return failure;
        }
        // Junctions, reservoirs and tanks can share `nodesInControl_` because the toolkit numbers
        // all nodes in one sequence. Links are numbered separately and therefore have a vector of
        // their own.
        return readInControl(project_, true, c, "Failed to read junction control membership", nodesInControl_,
                             r.in_control);
      });
}

HydraulicSimulationStatus EpanetResultReader::readNodesReservoirs(HydraulicSimulationResult& result) const {
  return readKind(
      network_.nodes_reservoirs, indices_.of(1, network_.nodes_reservoirs, registry_.reservoirIndices),
      content_, E::Stage::ReadReservoirResults, E::EntityType::Reservoir,
      "Reservoir index is missing from the EPANET registry", result.reservoirs,
      [this](const HydraulicNodeReservoir&, const EntityContext& c,
             HydraulicSimulationResultNodeReservoir& r) -> Failure {
        // For a reservoir the toolkit's demand is the net inflow, so one that feeds 50 m3/h into
        // the network reads -50.
        Failure failure = readValues(
            project_, true, c,
            {{EN_DEMAND, &r.net_demand_m3_per_h, E::Property::Demand, "Failed to get reservoir net demand"},
             {EN_HEAD, &r.head_m, E::Property::Head, "Failed to get reservoir head"},
             {EN_PRESSURE, &r.pressure_m, E::Property::Pressure, "Failed to get reservoir pressure"}});
        if (failure) {
          return failure;
        }
        return readInControl(project_, true, c, "Failed to read reservoir control membership",
                             nodesInControl_, r.in_control);
      });
}

HydraulicSimulationStatus EpanetResultReader::readNodesTanks(HydraulicSimulationResult& result) const {
  return readKind(
      network_.nodes_tanks, indices_.of(2, network_.nodes_tanks, registry_.tankIndices), content_,
      E::Stage::ReadTankResults, E::EntityType::Tank, "Tank index is missing from the EPANET registry",
      result.tanks,
      [this](const HydraulicNodeTank&, const EntityContext& c,
             HydraulicSimulationResultNodeTank& r) -> Failure {
        // The demand is positive while the tank fills and negative while it empties. The level
        // counts from the tank bottom: a head of 105 m over a bottom at 100 m is a level of 5 m.
        Failure failure = readValues(
            project_, true, c,
            {{EN_DEMAND, &r.net_demand_m3_per_h, E::Property::Demand, "Failed to get tank net demand"},
             {EN_HEAD, &r.head_m, E::Property::Head, "Failed to get tank head"},
             {EN_PRESSURE, &r.pressure_m, E::Property::Pressure, "Failed to get tank pressure"},
             {EN_TANKLEVEL, &r.water_level_m, E::Property::Level, "Failed to get tank level"},
             {EN_TANKVOLUME, &r.volume_m3, E::Property::Volume, "Failed to get tank volume"},
             {EN_MIXZONEVOL, &r.mixing_zone_volume_m3, E::Property::Volume,
              "Failed to get tank mixing-zone volume"}});
        if (failure) {
          return failure;
        }
        return readInControl(project_, true, c, "Failed to read tank control membership", nodesInControl_,
                             r.in_control);
      });
}

HydraulicSimulationStatus EpanetResultReader::readLinksPipes(HydraulicSimulationResult& result) const {
  return readKind(
      network_.links_pipes, indices_.of(3, network_.links_pipes, registry_.pipeIndices), content_,
      E::Stage::ReadPipeResults, E::EntityType::Pipe, "Pipe index is missing from the EPANET registry",
      result.pipes,
      [this](const HydraulicLinkPipe& pipe, const EntityContext& c,
             HydraulicSimulationResultLinkPipe& r) -> Failure {
        // These reads come first because the loss derivation below is handed the record with flow,
        // velocity and head loss already in it.
        Failure failure = readValues(
            project_, false, c,
            {{EN_FLOW, &r.flow_m3_per_h, E::Property::Flow, "Failed to get pipe flow"},
             {EN_LINK_LEAKAGE, &r.leakage_flow_m3_per_h, E::Property::Leakage,
              "Failed to get pipe leakage flow"},
             {EN_VELOCITY, &r.velocity_m_per_s, E::Property::Velocity, "Failed to get pipe velocity"},
             {EN_HEADLOSS, &r.head_loss_m, E::Property::Headloss, "Failed to get pipe head loss"}});
        if (failure) {
          return failure;
        }
        // Skipped for reduced records. A measured length takes precedence: 120 m measured and 118
        // m calculated gives 120, and without a measurement 118 is used.
        if (content_ == EpanetRecordContent::Whole) {
          deriveHydraulicPipeLosses(pipe.length_measured_m.value_or(pipe.length_calculated_m),
                                    pipe.diameter_mm, r);
        }
        // Read into locals because the record keeps the status as a flag and the roughness in one
        // of three fields.
        double open = 0.0;
        double roughness = 0.0;
        failure =
            readValues(project_, false, c,
                       {{EN_STATUS, &open, E::Property::Status, "Failed to get pipe status"},
                        {EN_SETTING, &roughness, E::Property::Setting, "Failed to get pipe roughness"}});
        // May run after a failed read. That does no harm, since the local starts at zero and
        // `readKind` removes the record.
        r.open = std::trunc(open) != 0.0;
        if (failure) {
          return failure;
        }
        // A pipe's setting is its roughness, whose meaning and unit depend on the head loss
        // formula, so only the field of the formula in use is filled.
        switch (static_cast<qint32>(network_.options_hydraulic.headloss_formula)) {
          case 0:
            r.roughness_hazen_williams = roughness;
            break;
          case 1:
            r.roughness_darcy_weisbach_mm = roughness;
            break;
          case 2:
            r.roughness_chezy_manning = roughness;
            break;
          default:
            // An unknown formula fails the first pipe and with it the whole read, because the
            // roughness could not be assigned to a field.
            return makeEpanetStatus(
                E::Stage::ReadPipeResults, E::Operation::ReadLinkResult, E::EntityType::Pipe, pipe.id,
                pipe.uuid,
                QStringLiteral("Unsupported hydraulic headloss formula while reading pipe roughness"));
        }
        return readInControl(project_, false, c, "Failed to read pipe control membership", linksInControl_,
                             r.in_control);
      });
}

HydraulicSimulationStatus EpanetResultReader::readLinksPumps(HydraulicSimulationResult& result) const {
  return readKind(
      network_.links_pumps, indices_.of(4, network_.links_pumps, registry_.pumpIndices), content_,
      E::Stage::ReadPumpResults, E::EntityType::Pump, "Pump index is missing from the EPANET registry",
      result.pumps,
      [this](const HydraulicLinkPump& pump, const EntityContext& c,
             HydraulicSimulationResultLinkPump& r) -> Failure {
        // The zeros matter: some of these locals are used before the failure check, when the reads
        // may have stopped short of them.
        double headloss = 0.0;
        double open = 0.0;
        double state = 0.0;
        double efficiency = 0.0;
        Failure failure = readValues(
            project_, false, c,
            {{EN_FLOW, &r.flow_m3_per_h, E::Property::Flow, "Failed to get pump flow"},
             {EN_VELOCITY, &r.velocity_m_per_s, E::Property::Velocity, "Failed to get pump velocity"},
             {EN_HEADLOSS, &headloss, E::Property::Headloss, "Failed to get pump head gain"},
             {EN_STATUS, &open, E::Property::Status, "Failed to get pump status"},
             {EN_PUMP_STATE, &state, E::Property::Status, "Failed to get pump operating state"}});
        // The toolkit reports a pump's head gain as a negative loss.
        r.head_gain_m = -headloss;
        r.open = std::trunc(open) != 0.0;
        if (failure) {
          return failure;
        }
        // States 1 and 2 both become Closed. State 4, like any number outside 0 to 5, is treated
        // as a failure instead of being mapped to a neighbouring state.
        switch (static_cast<int>(std::trunc(state))) {
          case 0:
            r.operating_state = HydraulicPumpOperatingState::CannotDeliverHead;
            break;
          case 1:
          case 2:
            r.operating_state = HydraulicPumpOperatingState::Closed;
            break;
          case 3:
            r.operating_state = HydraulicPumpOperatingState::Open;
            break;
          case 5:
            r.operating_state = HydraulicPumpOperatingState::CannotDeliverFlow;
            break;
          default:
            return makeEpanetStatus(E::Stage::ReadPumpResults, E::Operation::ReadLinkResult,
                                    E::EntityType::Pump, pump.id, pump.uuid,
                                    QStringLiteral("EPANET returned an unknown pump operating state"));
        }
        // Comes after the state check, so a pump with an unknown state costs no further calls. The
        // setting of a pump is its relative speed.
        failure = readValues(
            project_, false, c,
            {{EN_SETTING, &r.speed, E::Property::Setting, "Failed to get pump speed"},
             {EN_PUMP_EFFIC, &efficiency, E::Property::Efficiency, "Failed to get pump efficiency"},
             {EN_ENERGY, &r.power_kw, E::Property::Energy, "Failed to get pump power"}});
        // The toolkit gives a fraction.
        r.efficiency_percent = efficiency * 100.0;
        // A fraction of 0.75 has become 75 by now. After a failed read the converted number is
        // irrelevant, as the record is dropped.
        if (failure) {
          return failure;
        }
        return readInControl(project_, false, c, "Failed to read pump control membership", linksInControl_,
                             r.in_control);
      });
}

HydraulicSimulationStatus EpanetResultReader::readLinksValves(HydraulicSimulationResult& result) const {
  return readKind(
      network_.links_valves, indices_.of(5, network_.links_valves, registry_.valveIndices), content_,
      E::Stage::ReadValveResults, E::EntityType::Valve, "Valve index is missing from the EPANET registry",
      result.valves,
      [this](const HydraulicLinkValve& valve, const EntityContext& c,
             HydraulicSimulationResultLinkValve& r) -> Failure {
        // Taken from the network, not from the toolkit, and set for reduced records as well.
        r.valve_type = valve.type;
        double status = 0.0;
        Failure failure = readValues(
            project_, false, c,
            {{EN_FLOW, &r.flow_m3_per_h, E::Property::Flow, "Failed to get valve flow"},
             {EN_VELOCITY, &r.velocity_m_per_s, E::Property::Velocity, "Failed to get valve velocity"},
             {EN_HEADLOSS, &r.head_loss_m, E::Property::Headloss, "Failed to get valve head loss"},
             {EN_STATUS, &status, E::Property::Status, "Failed to get valve status"}});
        // An active valve also counts as open: status 0 sets neither flag, 1 sets `open` alone and
        // 2 sets both.
        const int s = static_cast<int>(std::trunc(status));
        r.open = s != 0;
        r.active = s > 1;
        if (failure) {
          return failure;
        }
        // Selects the one field that suits the valve type, since the same toolkit property is a
        // pressure head, a flow, a coefficient or a percentage. It stays null for the remaining
        // types.
        double* setting = nullptr;
        switch (valve.type) {
          case HydraulicLinkValveType::PRV:
          case HydraulicLinkValveType::PSV:
          case HydraulicLinkValveType::PBV:
            setting = &r.setting_pressure_head_m;
            break;
          case HydraulicLinkValveType::FCV:
            setting = &r.setting_flow_m3_per_h;
            break;
          case HydraulicLinkValveType::TCV:
            setting = &r.setting_loss_coefficient;
            break;
          case HydraulicLinkValveType::PCV:
            setting = &r.setting_position_percent;
            break;
          default:
            break;
        }
        // For a type without a matching field the setting is not read, and all setting fields keep
        // their initial values.
        if (setting != nullptr) {
          failure = readFailure(project_, false, c,
                                {EN_SETTING, setting, E::Property::Setting, "Failed to get valve setting"});
          if (failure) {
            return failure;
          }
        }
        return readInControl(project_, false, c, "Failed to read valve control membership", linksInControl_,
                             r.in_control);
      });
}

HydraulicSimulationStatus EpanetResultReader::readStatistics(HydraulicSimulationResult& result) const {
  // The toolkit delivers counts as doubles too, so the two counts pass through locals. The other
  // statistics are written directly into the result.
  double iterations = 0.0;
  double deficient = 0.0;
  const struct {
    int code;
    double* target;
    const char* message;
  } reads[] = {
      {EN_ITERATIONS, &iterations, "Failed to get hydraulic iteration count"},
      {EN_RELATIVEERROR, &result.relative_error, "Failed to get hydraulic relative error"},
      {EN_MAXHEADERROR, &result.maximum_head_error_m, "Failed to get maximum hydraulic head error"},
      {EN_MAXFLOWCHANGE, &result.maximum_flow_change_m3_per_h, "Failed to get maximum hydraulic flow change"},
      {EN_DEFICIENTNODES, &deficient, "Failed to get pressure-deficient node count"},
      {EN_DEMANDREDUCTION, &result.demand_reduction_percent, "Failed to get demand reduction percentage"},
      {EN_LEAKAGELOSS, &result.leakage_loss_percent, "Failed to get leakage loss percentage"},
  };
  for (const auto& read : reads) {
    HydraulicSimulationStatus status = readStatistic(project_, read.code, read.message, *read.target);
    // Both counts are copied on each pass, so they are present even if a later read fails. When 7
    // iterations were read and the relative error then fails, `iteration_count` is already 7 and
    // the node count 0.
    result.iteration_count = static_cast<qint64>(std::trunc(iterations));
    result.pressure_deficient_node_count = static_cast<qint64>(std::trunc(deficient));
    // Statistics read before the failure stay in the result; nothing is taken back as it is with
    // entity records.
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

HydraulicSimulationStatus EpanetResultReader::readNextEvent(HydraulicSimulationResult& result) const {
  int type = 0;
  long duration = 0;
  int element = 0;
  // After a warning the three outputs are still used and go through the same checks below.
  if (const int code = EN_timetonextevent(project_.handle(), &type, &duration, &element); code != 0) {
    HydraulicSimulationStatus status =
        processEpanetReturnCode(project_, code, E::Stage::ReadNextEvent, E::Operation::ReadNextEvent,
                                QStringLiteral("EN_timetonextevent"), E::EntityType::Result, QString(),
                                QStringLiteral("Failed to read the next hydraulic timestep event"));
    if (!status.success) {
      return status;
    }
  }
  // These failures name no entity id, because at this point only a toolkit index is known, if
  // that.
  auto failure = [](E::Operation operation, E::EntityType type, const char* message) {
    return makeEpanetStatus(E::Stage::ReadNextEvent, operation, type, QString(),
                            QString::fromLatin1(message));
  };
  // Zero is accepted; only a negative duration is refused, before anything is stored.
  if (duration < 0) {
    return failure(E::Operation::ReadNextEvent, E::EntityType::Result,
                   "EPANET returned a negative next-event duration");
  }
  // Stored ahead of the type check, so a result that fails on the type still holds the duration.
  result.next_event_duration_s = static_cast<qint64>(duration);
  // The range has to be checked before the cast, which takes the toolkit's number over unchanged
  // as the enum value.
  if (type < 0 || type > EN_STEP_CONTROLEVENT) {
    return failure(E::Operation::ReadNextEvent, E::EntityType::Result,
                   "EPANET returned an unknown hydraulic timestep event type");
  }
  result.next_event_type = static_cast<HydraulicTimestepEventType>(type);
  // What `element` refers to depends on the type: it is looked up among the tanks here and among
  // the simple controls below. For other types it is ignored and the tank and control fields are
  // not touched.
  if (type == EN_STEP_TANKEVENT) {
    const QUuid uuid = uuidAtIndex(registry_.tankIndices, element);
    // The null UUID is how `uuidAtIndex` says that no tank is registered under this index.
    if (uuid.isNull()) {
      return failure(E::Operation::ResolveEntity, E::EntityType::Tank,
                     "Could not resolve the tank that causes the next hydraulic event");
    }
    // If the registry has the tank but the network's list does not, the event is kept without a
    // name and the step still succeeds.
    if (const HydraulicNodeTank* tank = findByUuid(network_.nodes_tanks, uuid)) {
      result.next_event_tank_id = tank->id;
      result.next_event_tank_uuid = tank->uuid;
    }
  } else if (type == EN_STEP_CONTROLEVENT) {
    const QUuid uuid = uuidAtIndex(registry_.simpleControlIndices, element);
    if (uuid.isNull()) {
      return failure(E::Operation::ResolveEntity, E::EntityType::Control,
                     "Could not resolve the simple control that causes the next hydraulic event");
    }
    // Handled like the tank: a control missing from the network's list leaves both fields as they
    // were, without a failure.
    if (const HydraulicControlSimple* control = findByUuid(network_.controls_simple, uuid)) {
      result.next_event_control_id = control->id;
      result.next_event_control_uuid = control->uuid;
    }
  }
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
