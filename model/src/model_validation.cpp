/*
 * Walks a hydraulic network, resolves the UUIDs its records name and gathers a report of those
 * that dangle or have the wrong kind. A whole walk first registers the identities, then checks
 * references against those sets, and ends by appending the findings of the value rules. A change
 * walk judges the changed records and what hangs on them, asking a caller's lookup in place of the
 * sets, and any doubt leads back to the whole walk. Both share one state: the current source
 * record, the report, and the lists of references or dependencies that resolving fills.
 */
#include <velto/model/model_validation.h>
#include <velto/model/model_value_validation.h>

#include "validation_rules.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace velto::model {
namespace {

using Path = ValidationPath;
using UuidSet = QSet<QUuid>;

// Validate keeps no list, References stores source, target and path text for each non-null field,
// and Dependencies stores just the source and target pair. The mode changes what resolved()
// records, not which checks run.
enum class ReferenceMode { Validate = 0, References = 1, Dependencies = 2 };

// What a reference field may name, as the collections (bits by their index in the network) that
// hold such records.
enum class Group : quint32 {
  // Each bit position is the collection number that validateChange switches on and that a member
  // lookup answers with: bit 3 here and case 3 there both mean the pump head curves. Renumbering
  // one side alone would make references resolve against the wrong collection.
  Materials = 1u << 0,
  Patterns = 1u << 1,
  CurvesTankVolume = 1u << 2,
  CurvesPumpHead = 1u << 3,
  CurvesPumpEfficiency = 1u << 4,
  CurvesValveHeadloss = 1u << 5,
  CurvesValveCharacteristic = 1u << 6,
  CurvesGeneric = 1u << 7,
  Junctions = 1u << 9,
  Tanks = 1u << 10,
  // Bit 8 stands for reservoirs and appears only inside this union, since no field checked here
  // asks for a reservoir alone. Because the value has several bits, a lookup answer matches when
  // it shares any of them: a tank's 0x400 overlaps 0x700, so a tank satisfies a Nodes reference.
  Nodes = (1u << 8) | (1u << 9) | (1u << 10),
  Pipes = 1u << 12,
  Pumps = 1u << 13,
  Valves = 1u << 14,
  Links = (1u << 12) | (1u << 13) | (1u << 14),
};

// The collections whose UUIDs are registered (unique within their kind): every one a reference
// can name.
constexpr quint32 kRegisteredCollections = quint32(Group::Nodes) | quint32(Group::Links) | 0xFFu;

QString braced(const QUuid& uuid) {
  return uuid.toString(QUuid::WithBraces);
}

// One walk over one network; lives for one call and owns everything but the network.
class NetworkReferenceValidator {
public:
  // The sets start empty, so a validator built this way must go through validate(), which fills
  // them. validateChange needs the other constructor, because it dereferences members_, which
  // stays null here.
  NetworkReferenceValidator(const NetworkHydraulic& network, ReferenceMode mode)
      : network_(network), mode_(mode), report_(), rules_(report_) {}
  // Resolves references through `members` instead of registering the whole network.
  NetworkReferenceValidator(const NetworkHydraulic& network, const HydraulicMemberLookup& members)
      : network_(network),
        mode_(ReferenceMode::Dependencies),
        report_(),
        rules_(report_),
        members_(&members) {}

  // Call it once per object: the report, the lists and the sets are not cleared at the start, so a
  // second call would report the registered UUIDs as duplicates.
  ModelValidationReport validate();
  // False at the first doubt about the change; the dependencies of the changed records are kept.
  bool validateChange(const QList<HydraulicChangedEntity>& entities, bool rootChanged);

  QList<HydraulicReference> takeReferences() { return std::move(references_); }
  QList<HydraulicDependency> takeDependencies() { return std::move(dependencies_); }

private:
  void issue(const Path& path, const QString& message) { rules_.issue(path, message); }
  void registerId(const QUuid& uuid, const char* collection, UuidSet& set, UuidSet* group);
  bool holds(Group group, const QUuid& uuid) const;
  void check(const QUuid& uuid, Group group, const Path& owner, const char* key);
  void check(const QUuid& uuid, const UuidSet& set, const Path& owner, const char* key);
  void resolved(const QUuid& uuid, bool found, const Path& owner, const char* key);

  template <class T>
  void registerAll(const QList<T>& records, const char* collection, UuidSet& set, UuidSet* group = nullptr) {
    for (const T& record : records) {
      registerId(record.uuid, collection, set, group);
    }
  }

  // Sets source to each record's UUID and checks its references under its entity path.
  template <class T, class CheckRecord>
  void eachRecord(const QList<T>& records, CheckRecord checkRecord) {
    for (const T& record : records) {
      // resolved() reads source_ instead of taking it as an argument, so it must be set before the
      // record's fields are checked, or the entries would be attributed to the previous record.
      source_ = record.uuid;
      checkRecord(entityPath(record), record);
    }
  }

  void registration();
  void entityReferences();
  void demandPoints(const QList<HydraulicDemand>& demands, const Path& path);
  // Library records name no other record. Their empty overloads let changedRecord call
  // references() for whichever collection it is given; entityReferences does not visit these lists
  // at all.
  void references(const Path&, const HydraulicPipeMaterial&) {}
  void references(const Path&, const HydraulicPatternTime&) {}
  void references(const Path&, const HydraulicCurveTankVolume&) {}
  void references(const Path&, const HydraulicCurvePumpHead&) {}
  void references(const Path&, const HydraulicCurvePumpEfficiency&) {}
  void references(const Path&, const HydraulicCurveValveHeadloss&) {}
  void references(const Path&, const HydraulicCurveValveCharacteristic&) {}
  void references(const Path&, const HydraulicCurveGeneric&) {}
  void references(const Path& path, const HydraulicNodeJunction& junction);
  void references(const Path& path, const HydraulicNodeReservoir& reservoir);
  void references(const Path& path, const HydraulicNodeTank& tank);
  void references(const Path& path, const HydraulicDemandPoint& point);
  void references(const Path& path, const HydraulicLinkPipe& pipe);
  void references(const Path& path, const HydraulicLinkPump& pump);
  void references(const Path& path, const HydraulicLinkValve& valve);
  void references(const Path& path, const HydraulicControlSimple& control);
  void references(const Path& path, const HydraulicControlRule& rule);
  void references(const Path& path, const HydraulicMapLabel& label);
  template <class Link>
  void linkEnds(const Path& path, const Link& link) {
    check(link.node_uuid_from, Group::Nodes, path, "node_uuid_from");
    check(link.node_uuid_to, Group::Nodes, path, "node_uuid_to");
  }
  const HydraulicLinkPipe* firstPipe(const QUuid& uuid) const;
  // Doubt means the short walk cannot decide and the whole one must; Removed means no record with
  // the UUID is in the list; Present means exactly one is, and its values and references raised no
  // issue.
  enum class Changed { Doubt, Removed, Present };
  template <class T>
  Changed changedRecord(const QList<T>& records, const QUuid& uuid, bool registered);
  void networkReferences();
  void msx();

  const NetworkHydraulic& network_;
  ReferenceMode mode_;
  // Declared ahead of rules_, which is constructed from it and writes its issues into it. Members
  // are initialised in declaration order, so swapping the two would hand rules_ an object not yet
  // constructed.
  ModelValidationReport report_;
  Rules rules_;
  QList<HydraulicReference> references_;
  QList<HydraulicDependency> dependencies_;
  QUuid source_;
  const HydraulicMemberLookup* members_ = nullptr;
  // In the walk after a removal only references to these are resolved, and nothing is recorded.
  const UuidSet* removedOnly_ = nullptr;
  // Raised by check() during the removal walk, where a lost target adds no issue to the report. It
  // is not lowered again.
  bool failed_ = false;

  // Filled by registration() and left empty when a lookup is in use. nodes_ covers junctions,
  // reservoirs and tanks together, links_ is the union of the three link sets, while junctions_
  // and tanks_ narrow nodes_ for fields that accept one kind.
  UuidSet nodes_;
  UuidSet junctions_;
  UuidSet pipes_;
  UuidSet pumps_;
  UuidSet valves_;
  UuidSet links_;
  UuidSet patterns_;
  UuidSet materials_;
  UuidSet curvesTankVolume_;
  UuidSet curvesPumpHead_;
  UuidSet curvesPumpEfficiency_;
  UuidSet curvesValveHeadloss_;
  UuidSet curvesValveCharacteristic_;
  UuidSet curvesGeneric_;
  UuidSet tanks_;
  QHash<QUuid, const HydraulicLinkPipe*> firstPipeByUuid_;
};

void NetworkReferenceValidator::registerId(const QUuid& uuid, const char* collection, UuidSet& set,
                                           UuidSet* group) {
  const Path path = Path::word(collection);
  // A null UUID stays out of the sets, so it is reported as missing rather than as a duplicate,
  // even when several records have one.
  if (uuid.isNull()) {
    issue(path, QStringLiteral("Entity UUID must not be null"));
    return;
  }
  // A repeat is reported once per extra record: three pipes with the same UUID give two issues.
  // The path names the collection being registered, so a tank that reuses a junction's UUID is
  // reported under nodes_tanks, as junctions come first.
  if (set.contains(uuid)) {
    issue(path, QStringLiteral("Duplicate UUID: %1").arg(braced(uuid)));
  }
  set.insert(uuid);
  if (group != nullptr) {
    group->insert(uuid);
  }
}

bool NetworkReferenceValidator::holds(Group group, const QUuid& uuid) const {
  if (members_ != nullptr) {
    // A lookup answers with the bits of the collections that hold the UUID, and one shared bit is
    // enough. An answer of 0 resolves nothing.
    return ((*members_)(uuid)&quint32(group)) != 0;
  }
  switch (group) {
    case Group::Materials:
      return materials_.contains(uuid);
    case Group::Patterns:
      return patterns_.contains(uuid);
    case Group::CurvesTankVolume:
      return curvesTankVolume_.contains(uuid);
    case Group::CurvesPumpHead:
      return curvesPumpHead_.contains(uuid);
    case Group::CurvesPumpEfficiency:
      return curvesPumpEfficiency_.contains(uuid);
    case Group::CurvesValveHeadloss:
      return curvesValveHeadloss_.contains(uuid);
    case Group::CurvesValveCharacteristic:
      return curvesValveCharacteristic_.contains(uuid);
    case Group::CurvesGeneric:
      return curvesGeneric_.contains(uuid);
    case Group::Junctions:
      return junctions_.contains(uuid);
    case Group::Tanks:
      return tanks_.contains(uuid);
    case Group::Nodes:
      return nodes_.contains(uuid);
    case Group::Pipes:
      return pipes_.contains(uuid);
    case Group::Pumps:
      return pumps_.contains(uuid);
    case Group::Valves:
      return valves_.contains(uuid);
    case Group::Links:
      return links_.contains(uuid);
  }
  return false;
}

void NetworkReferenceValidator::check(const QUuid& uuid, Group group, const Path& owner, const char* key) {
  if (uuid.isNull()) {
    return;  // every reference field may refer to nothing
  }
  // Looks just at references whose target was removed. The target may still resolve through
  // another collection: if a junction's UUID now belongs to a tank, the lookup gives 0x400, which
  // satisfies Nodes (0x700) but not Junctions (0x200), so the second kind of field sets failed_.
  if (removedOnly_ != nullptr) {
    if (removedOnly_->contains(uuid) && !holds(group, uuid)) {
      failed_ = true;
    }
    return;
  }
  resolved(uuid, holds(group, uuid), owner, key);
}

void NetworkReferenceValidator::check(const QUuid& uuid, const UuidSet& set, const Path& owner,
                                      const char* key) {
  if (uuid.isNull() || removedOnly_ != nullptr) {
    return;  // the nested identities of the multi-species model are the root's own
  }
  resolved(uuid, set.contains(uuid), owner, key);
}

void NetworkReferenceValidator::resolved(const QUuid& uuid, bool found, const Path& owner, const char* key) {
  const Path path = owner.field(key);
  if (mode_ == ReferenceMode::References) {
    references_.append({source_, uuid, path.text()});
  } else if (mode_ == ReferenceMode::Dependencies) {
    dependencies_.append({source_, uuid});
  }
  if (!found) {
    issue(path, QStringLiteral("Dangling or wrong-type reference to %1").arg(braced(uuid)));
  }
}

// A UUID must be unique among all nodes, within each link kind and within each library
// collection. Demand points, controls and labels are not registered.
void NetworkReferenceValidator::registration() {
  // All three node collections register into nodes_, which is what makes a UUID unique across
  // them. Links differ: each kind has its own set and shares links_ only as a group, which
  // registerId fills without looking for duplicates, so a pump may have the same UUID as a pipe.
  registerAll(network_.nodes_junctions, "nodes_junctions", nodes_);
  junctions_.reserve(network_.nodes_junctions.size());
  for (const HydraulicNodeJunction& junction : network_.nodes_junctions) {
    if (!junction.uuid.isNull()) {
      junctions_.insert(junction.uuid);
    }
  }
  registerAll(network_.nodes_reservoirs, "nodes_reservoirs", nodes_);
  registerAll(network_.nodes_tanks, "nodes_tanks", nodes_, &tanks_);
  registerAll(network_.links_pipes, "links_pipes", pipes_, &links_);
  registerAll(network_.links_pumps, "links_pumps", pumps_, &links_);
  registerAll(network_.links_valves, "links_valves", valves_, &links_);
  registerAll(network_.patterns_time, "patterns_time", patterns_);
  registerAll(network_.pipe_materials, "pipe_materials", materials_);
  registerAll(network_.curves_tank_volume, "curves_tank_volume", curvesTankVolume_);
  registerAll(network_.curves_pump_head, "curves_pump_head", curvesPumpHead_);
  registerAll(network_.curves_pump_efficiency, "curves_pump_efficiency", curvesPumpEfficiency_);
  registerAll(network_.curves_valve_headloss, "curves_valve_headloss", curvesValveHeadloss_);
  registerAll(network_.curves_valve_characteristic, "curves_valve_characteristic",
              curvesValveCharacteristic_);
  registerAll(network_.curves_generic, "curves_generic", curvesGeneric_);
  firstPipeByUuid_.reserve(network_.links_pipes.size());
  for (const HydraulicLinkPipe& pipe : network_.links_pipes) {
    // Keeps the first pipe when a UUID repeats, the same one that the scan in firstPipe would
    // return. The pointers lead into network_.links_pipes and hold while that list is unchanged.
    if (!firstPipeByUuid_.contains(pipe.uuid)) {
      firstPipeByUuid_.insert(pipe.uuid, &pipe);
    }
  }
}

void NetworkReferenceValidator::demandPoints(const QList<HydraulicDemand>& demands, const Path& path) {
  for (const HydraulicDemand& demand : demands) {
    check(demand.pattern_uuid, Group::Patterns, path, "demands.pattern_uuid");
  }
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicNodeJunction& junction) {
  demandPoints(junction.demands, path);
  check(junction.quality_source.pattern_uuid, Group::Patterns, path, "quality_source.pattern_uuid");
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicNodeReservoir& reservoir) {
  check(reservoir.head_pattern_uuid, Group::Patterns, path, "head_pattern_uuid");
  check(reservoir.quality_source.pattern_uuid, Group::Patterns, path, "quality_source.pattern_uuid");
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicNodeTank& tank) {
  check(tank.volume_curve_uuid, Group::CurvesTankVolume, path, "volume_curve_uuid");
  check(tank.quality_source.pattern_uuid, Group::Patterns, path, "quality_source.pattern_uuid");
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicLinkPipe& pipe) {
  linkEnds(path, pipe);
  check(pipe.material_uuid, Group::Materials, path, "material_uuid");
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicLinkPump& pump) {
  linkEnds(path, pump);
  check(pump.head_curve_uuid, Group::CurvesPumpHead, path, "head_curve_uuid");
  check(pump.speed_pattern_uuid, Group::Patterns, path, "speed_pattern_uuid");
  check(pump.efficiency_curve_uuid, Group::CurvesPumpEfficiency, path, "efficiency_curve_uuid");
  check(pump.price_pattern_uuid, Group::Patterns, path, "price_pattern_uuid");
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicLinkValve& valve) {
  linkEnds(path, valve);
  check(valve.head_loss_curve_uuid, Group::CurvesValveHeadloss, path, "head_loss_curve_uuid");
  check(valve.characteristic_curve_uuid, Group::CurvesValveCharacteristic, path, "characteristic_curve_uuid");
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicControlSimple& control) {
  check(control.link_uuid, Group::Links, path, "link_uuid");
  check(control.trigger_node_uuid, Group::Nodes, path, "trigger_node_uuid");
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicMapLabel& label) {
  check(label.anchor_node_uuid, Group::Nodes, path, "anchor_node_uuid");
}

void NetworkReferenceValidator::entityReferences() {
  const auto each = [this](const auto& records) {
    eachRecord(records, [&](const Path& path, const auto& record) { references(path, record); });
  };
  // A target may sit in a list visited later or not at all, as with the patterns that junctions
  // name, so a whole walk has to finish registration() first.
  each(network_.nodes_junctions);
  each(network_.nodes_reservoirs);
  each(network_.nodes_tanks);
  each(network_.links_pipes);
  each(network_.links_pumps);
  each(network_.links_valves);
  each(network_.demand_points);
  each(network_.controls_simple);
  each(network_.controls_rules);
  each(network_.map_labels);
}

const HydraulicLinkPipe* NetworkReferenceValidator::firstPipe(const QUuid& uuid) const {
  // With no lookup the index built by registration() answers. With one, that index is empty, so
  // the list is scanned: the cost grows with the pipes for each demand point asked about, but no
  // index has to be built for a small change.
  if (members_ == nullptr) {
    return firstPipeByUuid_.value(uuid, nullptr);
  }
  for (const HydraulicLinkPipe& pipe : network_.links_pipes) {
    if (pipe.uuid == uuid) {
      return &pipe;
    }
  }
  return nullptr;
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicDemandPoint& point) {
  demandPoints(point.demands, path);
  const HydraulicDemandPointAttachment& attachment = point.attachment;
  if (attachment.type == HydraulicDemandPointAttachmentType::Pipe) {
    check(attachment.pipe_uuid, Group::Pipes, path, "attachment.pipe_uuid");
    if (removedOnly_ != nullptr) {
      return;  // the walk after a removal looks at references alone
    }
    const double position = attachment.pipe_position;
    // Both ends of the range pass, so 0 and 1 are accepted and 1.2 is reported. NaN makes both
    // comparisons false, which is why isfinite is tested as well.
    if (!std::isfinite(position) || position < 0.0 || position > 1.0) {
      issue(path.field("attachment.pipe_position"),
            QStringLiteral("Pipe position must be finite and between 0 and 1"));
    }
    if (attachment.pipe_allocation_mode == HydraulicDemandPointPipeAllocationMode::AssignedJunction) {
      check(attachment.pipe_assigned_junction_uuid, Group::Junctions, path,
            "attachment.pipe_assigned_junction_uuid");
      // The endpoint test needs both UUIDs and a pipe that exists. Without them pipe is null and
      // the test is skipped: a null field is allowed, and a missing pipe has already been reported
      // as dangling.
      const HydraulicLinkPipe* pipe =
          attachment.pipe_uuid.isNull() || attachment.pipe_assigned_junction_uuid.isNull()
              ? nullptr
              : firstPipe(attachment.pipe_uuid);
      // Being a real junction is not enough: for a pipe from A to B, an assigned junction C is
      // reported even though the check above resolved it.
      if (pipe != nullptr && attachment.pipe_assigned_junction_uuid != pipe->node_uuid_from &&
          attachment.pipe_assigned_junction_uuid != pipe->node_uuid_to) {
        issue(path.field("attachment.pipe_assigned_junction_uuid"),
              QStringLiteral("Assigned junction must be an endpoint of the attached pipe"));
      }
    }
  } else if (attachment.type == HydraulicDemandPointAttachmentType::Junction) {
    check(attachment.junction_uuid, Group::Junctions, path, "attachment.junction_uuid");
  }
}

void NetworkReferenceValidator::references(const Path& path, const HydraulicControlRule& rule) {
  for (const HydraulicControlRulePremise& premise : rule.premises) {
    if (premise.object_type == HydraulicControlRuleObject::Node) {
      check(premise.object_uuid, Group::Nodes, path, "premises.object_uuid");
    } else if (premise.object_type == HydraulicControlRuleObject::Link) {
      check(premise.object_uuid, Group::Links, path, "premises.object_uuid");
    }
  }
  for (const HydraulicControlRuleAction& action : rule.actions_then) {
    check(action.link_uuid, Group::Links, path, "actions_then.link_uuid");
  }
  for (const HydraulicControlRuleAction& action : rule.actions_else) {
    check(action.link_uuid, Group::Links, path, "actions_else.link_uuid");
  }
}

void NetworkReferenceValidator::networkReferences() {
  source_ = network_.uuid;
  const Path network = Path::word("network");
  check(network_.options_hydraulic.default_demand_pattern_uuid, Group::Patterns, network,
        "options_hydraulic.default_demand_pattern_uuid");
  check(network_.options_energy.global_energy_price_pattern_uuid, Group::Patterns, network,
        "options_energy.global_energy_price_pattern_uuid");
  const HydraulicSimulationReportOptions& report = network_.options_report;
  // A list kept under another selection mode is ignored: its UUIDs may be stale and yield neither
  // issues nor entries.
  if (report.selection_nodes.mode == HydraulicSimulationReportSelectionMode::Listed) {
    for (const QUuid& uuid : report.selection_nodes.uuids) {
      check(uuid, Group::Nodes, network, "options_report.selection_nodes.uuids");
    }
  }
  if (report.selection_links.mode == HydraulicSimulationReportSelectionMode::Listed) {
    for (const QUuid& uuid : report.selection_links.uuids) {
      check(uuid, Group::Links, network, "options_report.selection_links.uuids");
    }
  }
}

template <class T>
UuidSet nestedIdentities(const QList<T>& records, const Path& path, Rules& rules) {
  UuidSet set;
  for (const T& record : records) {
    // The set takes the UUID even when it is null or repeated. A second null is still reported
    // through isNull, and a null in the set lets nothing resolve wrongly because check() returns
    // on null first.
    if (record.uuid.isNull() || set.contains(record.uuid)) {
      rules.issue(path, QStringLiteral("Null or duplicate nested UUID"));
    }
    set.insert(record.uuid);
  }
  return set;
}

void NetworkReferenceValidator::msx() {
  source_ = network_.uuid;
  const NetworkMultiSpecies& model = network_.multi_species;
  const UuidSet species = nestedIdentities(model.species, Path::word("msx.species"), rules_);
  const UuidSet parameters = nestedIdentities(model.parameters, Path::word("msx.parameters"), rules_);
  const UuidSet patterns = nestedIdentities(model.patterns, Path::word("msx.patterns"), rules_);

  const Path pipeOverrides = Path::word("msx.parameter_overrides_pipes");
  for (const MultiSpeciesParameterOverridePipe& entry : model.parameter_overrides_pipes) {
    check(entry.pipe_uuid, Group::Pipes, pipeOverrides, "pipe_uuid");
    check(entry.parameter_uuid, parameters, pipeOverrides, "parameter_uuid");
  }
  const Path tankOverrides = Path::word("msx.parameter_overrides_tanks");
  for (const MultiSpeciesParameterOverrideTank& entry : model.parameter_overrides_tanks) {
    check(entry.tank_uuid, Group::Tanks, tankOverrides, "tank_uuid");
    check(entry.parameter_uuid, parameters, tankOverrides, "parameter_uuid");
  }
  const Path reactions = Path::word("msx.reactions");
  for (const MultiSpeciesReaction& entry : model.reactions) {
    check(entry.species_uuid, species, reactions, "species_uuid");
  }
  const Path global = Path::word("msx.initial_quality_global");
  for (const MultiSpeciesGlobalInitialQuality& entry : model.initial_quality_global) {
    check(entry.species_uuid, species, global, "species_uuid");
  }
  const Path nodes = Path::word("msx.initial_quality_nodes");
  for (const MultiSpeciesNodeInitialQuality& entry : model.initial_quality_nodes) {
    check(entry.node_uuid, Group::Nodes, nodes, "node_uuid");
    check(entry.species_uuid, species, nodes, "species_uuid");
  }
  const Path pipes = Path::word("msx.initial_quality_pipes");
  for (const MultiSpeciesPipeInitialQuality& entry : model.initial_quality_pipes) {
    check(entry.pipe_uuid, Group::Pipes, pipes, "pipe_uuid");
    check(entry.species_uuid, species, pipes, "species_uuid");
  }
  const Path sources = Path::word("msx.sources");
  for (const MultiSpeciesNodeSource& entry : model.sources) {
    check(entry.node_uuid, Group::Nodes, sources, "node_uuid");
    check(entry.species_uuid, species, sources, "species_uuid");
    // Resolved among the model's own patterns; a UUID found only in patterns_time would be
    // reported as dangling.
    check(entry.pattern_uuid, patterns, sources, "pattern_uuid");
  }
}

ModelValidationReport NetworkReferenceValidator::validate() {
  if (network_.uuid.isNull()) {
    issue(Path::word("network").field("uuid"), QStringLiteral("Network UUID is required"));
  }
  registration();
  entityReferences();
  networkReferences();
  msx();
  report_.issues.append(validateHydraulicValues(network_).issues);
  return report_;
}

// The changed record `uuid` of one collection: its values and references when present.
template <class T>
NetworkReferenceValidator::Changed NetworkReferenceValidator::changedRecord(const QList<T>& records,
                                                                            const QUuid& uuid,
                                                                            bool registered) {
  const T* found = nullptr;
  for (const T& record : records) {
    if (record.uuid == uuid) {
      if (found != nullptr) {
        return Changed::Doubt;  // a repeated UUID: the whole walk says whether that is allowed
      }
      found = &record;
    }
  }
  if (found == nullptr) {
    return Changed::Removed;
  }
  if (registered) {
    // A node UUID is unique among all three node collections.
    const quint32 nodes = (*members_)(uuid)&quint32(Group::Nodes);
    // Clearing the lowest set bit leaves something only when two or more bits are set. A UUID held
    // by a junction and a tank gives 0x600, and 0x600 & 0x5FF is 0x400, so it is doubtful; a
    // junction alone gives 0x200 and leaves 0. For a curve's UUID that no node shares, nodes is 0
    // and stays 0.
    if ((nodes & (nodes - 1)) != 0) {
      return Changed::Doubt;
    }
  }
  if (!validateHydraulicEntityValues(*found).issues.isEmpty()) {
    return Changed::Doubt;
  }
  source_ = uuid;
  references(entityPath(*found), *found);
  // report_ was empty on entry, because validateChange returns at the first issue, so anything in
  // it now comes from this record.
  return report_.issues.isEmpty() ? Changed::Present : Changed::Doubt;
}

bool NetworkReferenceValidator::validateChange(const QList<HydraulicChangedEntity>& entities,
                                               bool rootChanged) {
  if (network_.uuid.isNull()) {
    return false;
  }
  if (rootChanged) {
    networkReferences();
    msx();
    // The walk above recorded the root's own entries. They are dropped so that the list returned
    // covers changed records alone; this has to happen before the loop below starts adding those.
    dependencies_.clear();
    if (!report_.issues.isEmpty() || !validateHydraulicRootValues(network_).issues.isEmpty()) {
      return false;
    }
  }
  UuidSet removed;
  QList<QUuid> changedPipes;
  for (const HydraulicChangedEntity& entity : entities) {
    // The bound must be tested before collection is used as a shift count, since shifting a 32-bit
    // value by 32 or more is undefined. It also has to grow along with the switch when a
    // collection is added.
    if (entity.uuid.isNull() || entity.collection >= 18) {
      return false;
    }
    // The mask works out to 0x77FF, so bits 11 and 15 to 17 are clear: demand points, controls and
    // labels are not registered. For collection 9, 0x77FF >> 9 is 0x3B, whose lowest bit is 1.
    const bool registered = ((kRegisteredCollections >> entity.collection) & 1u) != 0;
    const quint32 holders = (*members_)(entity.uuid);
    Changed judged = Changed::Doubt;
    switch (entity.collection) {
      case 0:
        judged = changedRecord(network_.pipe_materials, entity.uuid, registered);
        break;
      case 1:
        judged = changedRecord(network_.patterns_time, entity.uuid, registered);
        break;
      case 2:
        judged = changedRecord(network_.curves_tank_volume, entity.uuid, registered);
        break;
      case 3:
        judged = changedRecord(network_.curves_pump_head, entity.uuid, registered);
        break;
      case 4:
        judged = changedRecord(network_.curves_pump_efficiency, entity.uuid, registered);
        break;
      case 5:
        judged = changedRecord(network_.curves_valve_headloss, entity.uuid, registered);
        break;
      case 6:
        judged = changedRecord(network_.curves_valve_characteristic, entity.uuid, registered);
        break;
      case 7:
        judged = changedRecord(network_.curves_generic, entity.uuid, registered);
        break;
      case 8:
        judged = changedRecord(network_.nodes_reservoirs, entity.uuid, registered);
        break;
      case 9:
        judged = changedRecord(network_.nodes_junctions, entity.uuid, registered);
        break;
      case 10:
        judged = changedRecord(network_.nodes_tanks, entity.uuid, registered);
        break;
      case 11:
        judged = changedRecord(network_.demand_points, entity.uuid, registered);
        break;
      case 12:
        judged = changedRecord(network_.links_pipes, entity.uuid, registered);
        break;
      case 13:
        judged = changedRecord(network_.links_pumps, entity.uuid, registered);
        break;
      case 14:
        judged = changedRecord(network_.links_valves, entity.uuid, registered);
        break;
      case 15:
        judged = changedRecord(network_.controls_simple, entity.uuid, registered);
        break;
      case 16:
        judged = changedRecord(network_.controls_rules, entity.uuid, registered);
        break;
      default:
        // With 0 to 16 handled above and 18 upwards refused, this branch serves collection 17.
        judged = changedRecord(network_.map_labels, entity.uuid, registered);
        break;
    }
    const bool held = ((holders >> entity.collection) & 1u) != 0;
    // The members must agree with the records: a lookup out of step proves nothing.
    if (judged == Changed::Doubt || (registered && held != (judged == Changed::Present))) {
      return false;
    }
    // No Group covers an unregistered kind, so no reference can name one and its removal needs no
    // further walk.
    if (registered && judged == Changed::Removed) {
      removed.insert(entity.uuid);
    }
    if (entity.collection == 12) {
      // Removed pipes are included too: a demand point still attached to one then fails to resolve
      // in the walk below.
      changedPipes.append(entity.uuid);
    }
  }
  // A pipe's ends decide which junction a demand point on it may be assigned to.
  if (!changedPipes.isEmpty()) {
    // The points visited here may not have changed themselves. Their entries are cut off again
    // afterwards, so the list keeps its earlier length and a changed point is not entered a second
    // time.
    const qsizetype kept = dependencies_.size();
    for (const HydraulicDemandPoint& point : network_.demand_points) {
      if (point.attachment.type == HydraulicDemandPointAttachmentType::Pipe &&
          changedPipes.contains(point.attachment.pipe_uuid)) {
        source_ = point.uuid;
        references(entityPath(point), point);
      }
    }
    dependencies_.resize(kept);
    if (!report_.issues.isEmpty()) {
      return false;
    }
  }
  // A removed record may be named by anything: every reference to it must still resolve.
  if (!removed.isEmpty()) {
    // From here check() looks just for lost targets and records nothing. The pointer refers to a
    // local set, so it is cleared right after the walk, before any return.
    removedOnly_ = &removed;
    entityReferences();
    networkReferences();
    msx();
    removedOnly_ = nullptr;
    if (failed_ || !report_.issues.isEmpty()) {
      return false;
    }
  }
  return true;
}

}  // namespace

ModelValidationReport validateHydraulicNetwork(const NetworkHydraulic& network) {
  return NetworkReferenceValidator(network, ReferenceMode::Validate).validate();
}

HydraulicValidationResult validateHydraulicNetworkWithDependencies(const NetworkHydraulic& network) {
  NetworkReferenceValidator validator(network, ReferenceMode::Dependencies);
  HydraulicValidationResult result;
  result.report = validator.validate();
  result.dependencies = validator.takeDependencies();
  return result;
}

HydraulicValidationResult validateHydraulicNetworkChange(const NetworkHydraulic& network,
                                                         const QList<HydraulicChangedEntity>& entities,
                                                         bool rootChanged,
                                                         const HydraulicMemberLookup& members) {
  NetworkReferenceValidator validator(network, members);
  // On success the report is empty by construction, as any issue makes validateChange return
  // false. On failure the partial results are dropped and a fresh validator walks the whole
  // network, so the caller gets the complete report and dependency list.
  if (validator.validateChange(entities, rootChanged)) {
    return {ModelValidationReport(), validator.takeDependencies(), false};
  }
  return validateHydraulicNetworkWithDependencies(network);
}

QList<HydraulicReference> hydraulicReferences(const NetworkHydraulic& network) {
  NetworkReferenceValidator validator(network, ReferenceMode::References);
  // The report is discarded; validation is run for the list it fills. Dangling references are
  // included and null fields are not.
  validator.validate();
  return validator.takeReferences();
}

}  // namespace velto::model
