/*
 * Judges simple controls and rules against a lookup of link and node kinds, and returns the first
 * failure as an operation and a message, or nothing when the control passes. For a whole network,
 * the UUIDs its controls name are collected first, the lookup is built from them, and both are
 * then used to judge control after control. A rule is checked premises first, then THEN actions,
 * then ELSE actions. Rules and simple controls share one mapping from a link's kind to the setting
 * field it takes. When a value sits in the wrong field, two field tables supply the names for the
 * refusal.
 */
#include "epanet_control_checks.h"

#include "epanet_library_checks.h"
#include "epanet_network_builder_support.h"

#include <velto/model/value_rules.h>

#include <limits>

namespace velto::simulation::EpanetControlChecks {

namespace {

namespace rules = model::value_rules;
using Operation = HydraulicSimulationStatusEnums::Operation;
using namespace EpanetNetworkBuilderSupport;
using model::HydraulicControlActionType;
using model::HydraulicControlRuleObject;
using model::HydraulicControlRuleOperator;
using model::HydraulicControlRuleStatus;
using model::HydraulicControlRuleVariable;
using model::HydraulicControlSimpleType;
using model::HydraulicLinkValveType;

// The toolkit keeps times as signed 32-bit seconds.
constexpr quint64 kLargestControlTime = static_cast<quint64>(std::numeric_limits<qint32>::max());

// Leaves field and filled empty, which tells an editor that no particular field is to blame. The
// message is read as Latin-1, so literals passed here must stay within that range.
ControlRefusal controlRefusal(Operation operation, const char* message) {
  return {operation, QString::fromLatin1(message), {}, {}};
}

using SettingMember = std::optional<double> model::HydraulicControlLinkSetting::*;
// The member pointer lets one loop both read a setting and write a trial value into it; the name
// is what a refusal reports for that field.
struct SettingField {
  SettingMember member;
  const char* name;
};
// A setting field missing from this table would be left out of the reported filled fields and
// could not be found as the expected one, so it must keep pace with linkSettingValue.
constexpr SettingField kSettingFields[] = {
    {&model::HydraulicControlLinkSetting::pump_speed_ratio, "pump_speed_ratio"},
    {&model::HydraulicControlLinkSetting::valve_pressure_head_m, "valve_pressure_head_m"},
    {&model::HydraulicControlLinkSetting::valve_flow_m3_per_h, "valve_flow_m3_per_h"},
    {&model::HydraulicControlLinkSetting::valve_loss_coefficient, "valve_loss_coefficient"},
    {&model::HydraulicControlLinkSetting::valve_position_percent, "valve_position_percent"},
};

using PremiseMember = std::optional<double> model::HydraulicControlRulePremise::*;
using PremiseTimeMember = std::optional<quint64> model::HydraulicControlRulePremise::*;
// Exactly one of member and time is non-null in a row, because a premise holds quantities as
// double and times as quint64. The reading loop tests member and otherwise dereferences time, so a
// row with both null would be undefined behaviour.
struct PremiseField {
  HydraulicControlRuleVariable variable;
  PremiseMember member;
  PremiseTimeMember time;
  const char* name;
};
// The premise's own value fields, by the variable that reads each (HEAD and GRADE share one).
constexpr PremiseField kPremiseFields[] = {
    {HydraulicControlRuleVariable::Demand, &model::HydraulicControlRulePremise::demand_m3_per_h, nullptr,
     "demand_m3_per_h"},
    {HydraulicControlRuleVariable::Head, &model::HydraulicControlRulePremise::hydraulic_head_m, nullptr,
     "hydraulic_head_m"},
    {HydraulicControlRuleVariable::Level, &model::HydraulicControlRulePremise::water_level_m, nullptr,
     "water_level_m"},
    {HydraulicControlRuleVariable::Pressure, &model::HydraulicControlRulePremise::pressure_head_m, nullptr,
     "pressure_head_m"},
    {HydraulicControlRuleVariable::Flow, &model::HydraulicControlRulePremise::flow_m3_per_h, nullptr,
     "flow_m3_per_h"},
    {HydraulicControlRuleVariable::Power, &model::HydraulicControlRulePremise::power_kw, nullptr, "power_kw"},
    {HydraulicControlRuleVariable::Time, nullptr, &model::HydraulicControlRulePremise::elapsed_time_s,
     "elapsed_time_s"},
    {HydraulicControlRuleVariable::ClockTime, nullptr, &model::HydraulicControlRulePremise::time_of_day_s,
     "time_of_day_s"},
    {HydraulicControlRuleVariable::FillTime, nullptr, &model::HydraulicControlRulePremise::fill_time_s,
     "fill_time_s"},
    {HydraulicControlRuleVariable::DrainTime, nullptr, &model::HydraulicControlRulePremise::drain_time_s,
     "drain_time_s"},
};

// Presence is what counts, not the number: a field holding 0.0 is listed as filled. Names come out
// in table order.
QStringList filledSettingFields(const model::HydraulicControlLinkSetting& setting) {
  QStringList filled;
  for (const SettingField& field : kSettingFields) {
    if ((setting.*field.member).has_value()) {
      filled.append(QString::fromLatin1(field.name));
    }
  }
  return filled;
}

// The setting field the link's kind takes; empty for a pipe, a GPV or an unknown link.
QString settingFieldOf(const QUuid& link, const ControlTargets& targets) {
  // Finds the field by trial instead of repeating the switch over link kinds: one field at a time
  // is set to 0.0 and linkSettingValue is asked whether it accepts that. For an FCV the pump speed
  // and pressure head trials give nothing, and the third returns "valve_flow_m3_per_h".
  model::HydraulicControlLinkSetting probe;
  for (const SettingField& field : kSettingFields) {
    // Without this reset the second trial would hold two values, and linkSettingValue refuses a
    // setting with more than one.
    probe = {};
    probe.*field.member = 0.0;
    if (linkSettingValue(link, probe, targets)) {
      return QString::fromLatin1(field.name);
    }
  }
  return QString();
}

// A refusal of a value that is not where the variable or the link reads it.
ControlRefusal misplacedValue(const char* message, const QString& field, const QStringList& filled) {
  // The operation is fixed to AddRule because premises and rule actions are what come here; simple
  // controls build their refusals directly.
  ControlRefusal refusal = controlRefusal(Operation::AddRule, message);
  // The names are added only if the expected field is known and empty. If it is filled, the
  // trouble lies elsewhere, such as a second value, a status beside it or a non-finite number, and
  // pointing at the field would mislead.
  if (!field.isEmpty() && !filled.contains(field)) {
    refusal.field = field;
    refusal.filled = filled;
  }
  return refusal;
}

// Gathers the filled fields and the expected one in a single pass. A Level premise holding only
// pressure_head_m gives field "water_level_m" and filled "pressure_head_m".
ControlRefusal misplacedPremiseValue(const model::HydraulicControlRulePremise& premise,
                                     const ControlTargets& targets, const char* message) {
  QStringList filled;
  QString field;
  // The table has a row for Head but none for Grade, so Grade is looked up as Head; otherwise its
  // expected field would stay empty.
  const HydraulicControlRuleVariable variable = premise.variable == HydraulicControlRuleVariable::Grade
                                                    ? HydraulicControlRuleVariable::Head
                                                    : premise.variable;
  for (const PremiseField& entry : kPremiseFields) {
    const bool set =
        entry.member != nullptr ? (premise.*entry.member).has_value() : (premise.*entry.time).has_value();
    if (set) {
      filled.append(QString::fromLatin1(entry.name));
    }
    if (entry.variable == variable) {
      field = QString::fromLatin1(entry.name);
    }
  }
  // Link settings are added whatever the variable is, so that a value left there by, say, a Flow
  // premise is reported as well.
  filled.append(filledSettingFields(premise.link_setting));
  // The field of a Setting premise depends on the kind of link, not on the variable, so it has no
  // table row and is found by trial.
  if (variable == HydraulicControlRuleVariable::Setting) {
    field = settingFieldOf(premise.object_uuid, targets);
  }
  return misplacedValue(message, field, filled);
}

// Power is accepted for no object: on a link it is refused earlier with a message of its own, on a
// node or the system it fails here.
bool controlVariableFitsObject(HydraulicControlRuleObject object, HydraulicControlRuleVariable variable) {
  using V = HydraulicControlRuleVariable;
  switch (object) {
    case HydraulicControlRuleObject::Node:
      return variable == V::Demand || variable == V::Head || variable == V::Grade || variable == V::Level ||
             variable == V::Pressure || variable == V::FillTime || variable == V::DrainTime;
    case HydraulicControlRuleObject::Link:
      return variable == V::Flow || variable == V::Status || variable == V::Setting;
    case HydraulicControlRuleObject::System:
      return variable == V::Demand || variable == V::Time || variable == V::ClockTime;
  }
  // Reached for an object type outside the enum, which is thereby refused, since the switch in
  // premiseRefusal lets such a value pass.
  return false;
}

// Is and Not count as equality forms beside Equal and NotEqual; a status has no order, so greater
// or less has no meaning for it.
bool isControlEqualityComparison(HydraulicControlRuleOperator comparison) {
  using O = HydraulicControlRuleOperator;
  return comparison == O::Equal || comparison == O::NotEqual || comparison == O::Is || comparison == O::Not;
}

}  // namespace

// The order matters: later steps rely on the enum values having a text, the object being resolved
// and the variable fitting it.
std::optional<ControlRefusal> premiseRefusal(const model::HydraulicControlRulePremise& premise, bool first,
                                             const ControlTargets& targets) {
  using V = HydraulicControlRuleVariable;
  // Compares two truths, so one test covers both mistakes: AND at the first place (false against
  // true) and IF at a later one (true against false).
  if ((premise.logical_operator == model::HydraulicControlRuleLogicalOperator::If) != first) {
    return controlRefusal(Operation::AddRule,
                          "The first control-rule premise must use IF and later premises must use AND or OR");
  }
  // An empty text marks an enum value for which the rule language has no word.
  if (ruleLogicalOperatorText(premise.logical_operator).isEmpty() ||
      ruleVariableText(premise.variable).isEmpty() || ruleComparisonText(premise.comparison).isEmpty()) {
    return controlRefusal(Operation::AddRule, "Control rule contains an unsupported premise enum value");
  }
  switch (premise.object_type) {
    case HydraulicControlRuleObject::Node:
      if (targets.nodeKind(premise.object_uuid) == NodeKind::None) {
        return controlRefusal(Operation::ResolveEntity,
                              "Could not resolve a node referenced by a control-rule premise");
      }
      break;
    case HydraulicControlRuleObject::Link:
      if (targets.linkKind(premise.object_uuid) == LinkKind::None) {
        return controlRefusal(Operation::ResolveEntity,
                              "Could not resolve a link referenced by a control-rule premise");
      }
      // Tested before the general fit check, which would refuse it too but with a less telling
      // message.
      if (premise.variable == V::Power) {
        return controlRefusal(
            Operation::AddRule,
            "Pump POWER control-rule premises are not supported by the bundled EPANET 2.3 rule engine");
      }
      break;
    case HydraulicControlRuleObject::System:
      if (!premise.object_uuid.isNull()) {
        return controlRefusal(Operation::AddRule, "A SYSTEM premise must not reference an entity UUID");
      }
      break;
  }
  if (!controlVariableFitsObject(premise.object_type, premise.variable)) {
    return controlRefusal(Operation::AddRule, "Control-rule variable is not valid for its object type");
  }
  // The fit check has already limited these two variables to node objects, so the UUID is known to
  // name a node and only its kind is left to test.
  if ((premise.variable == V::FillTime || premise.variable == V::DrainTime) &&
      targets.nodeKind(premise.object_uuid) != NodeKind::Tank) {
    return controlRefusal(Operation::AddRule, "FILLTIME and DRAINTIME premises require a tank");
  }
  // Ends with its own return, because rulePremiseValue yields nothing for Status and the numeric
  // check below would refuse every status premise.
  if (premise.variable == V::Status) {
    if (!premise.status.has_value() || rulePremiseNumericValueCount(premise) != 0 ||
        ruleStatusText(*premise.status).isEmpty()) {
      return controlRefusal(Operation::AddRule,
                            "A STATUS premise requires one status value and no numeric value");
    }
    if (!isControlEqualityComparison(premise.comparison)) {
      return controlRefusal(Operation::AddRule,
                            "A STATUS premise only supports equality or inequality comparisons");
    }
    return std::nullopt;
  }
  // A status set beside a numeric variable counts as having no value, even if the right number is
  // there too.
  const std::optional<double> value =
      premise.status.has_value() ? std::nullopt : rulePremiseValue(premise, targets);
  if (!value || !rules::finite(*value)) {
    return misplacedPremiseValue(premise, targets,
                                 "A numeric control-rule premise requires the quantity-specific value for "
                                 "its selected variable");
  }
  // The limit, 2147483647, is exact as a double, so that value passes and 2147483648 is refused.
  if ((premise.variable == V::Time || premise.variable == V::ClockTime) &&
      *value > static_cast<double>(kLargestControlTime)) {
    return controlRefusal(Operation::AddRule, "Control-rule time value exceeds the EPANET time range");
  }
  // The value came from whole seconds and is now known to be within the 32-bit limit, so
  // converting it back to an integer loses nothing.
  if (premise.variable == V::ClockTime && !rules::premiseTimeOfDay(static_cast<quint64>(*value))) {
    return controlRefusal(Operation::AddRule, "CLOCKTIME premise value must be within one day");
  }
  return std::nullopt;
}

// An empty list passes, which is what an ELSE part without actions needs; that THEN has at least
// one action is checked by ruleRefusal.
std::optional<ControlRefusal> actionsRefusal(const QList<model::HydraulicControlRuleAction>& actions,
                                             const ControlTargets& targets) {
  constexpr const char* kExactlyOne =
      "A control-rule action must define exactly one status or quantity-specific setting";
  for (const model::HydraulicControlRuleAction& action : actions) {
    const LinkKind kind = targets.linkKind(action.link_uuid);
    if (kind == LinkKind::None) {
      return controlRefusal(Operation::ResolveEntity,
                            "Could not resolve a link referenced by a control-rule action");
    }
    if (action.status.has_value()) {
      if (controlLinkSettingValueCount(action.setting) != 0 || ruleStatusText(*action.status).isEmpty()) {
        return controlRefusal(Operation::AddRule, kExactlyOne);
      }
      // The status text check accepts the word for any link, so the kind of link has to be tested
      // separately: ACTIVE on a pump or a pipe is refused here.
      if (*action.status == HydraulicControlRuleStatus::Active && kind != LinkKind::Valve) {
        return controlRefusal(Operation::AddRule, "An ACTIVE rule action requires a valve");
      }
      // A status action carries no number, so the setting checks below would wrongly refuse it.
      continue;
    }
    // Gives nothing for a pipe or a GPV, so those links can be given a status but no setting. The
    // refusal then names no field, as there is none that would fit.
    const std::optional<double> setting = linkSettingValue(action.link_uuid, action.setting, targets);
    if (!setting || !rules::finite(*setting)) {
      return misplacedValue(kExactlyOne, settingFieldOf(action.link_uuid, targets),
                            filledSettingFields(action.setting));
    }
    if (!rules::nonNegative(*setting)) {
      return controlRefusal(Operation::AddRule,
                            "A control-rule action setting must be finite and non-negative");
    }
  }
  return std::nullopt;
}

std::optional<double> linkSettingValue(const QUuid& link, const model::HydraulicControlLinkSetting& setting,
                                       const ControlTargets& targets) {
  // Two values are refused even if one is right: a pump with speed 1.2 and valve flow 20 gives
  // nothing, since it is unclear which was meant.
  if (controlLinkSettingValueCount(setting) != 1) {
    return std::nullopt;
  }
  // The member is returned as it stands, so a single value in the wrong field needs no test of its
  // own: a PRV holding only valve_flow_m3_per_h passes the count, and its empty
  // valve_pressure_head_m is returned.
  switch (targets.linkKind(link)) {
    case LinkKind::Pump:
      return setting.pump_speed_ratio;
    case LinkKind::Valve:
      // The valve type is asked for only inside this case, which keeps the precondition of
      // ControlTargets::valveType.
      switch (targets.valveType(link)) {
        case HydraulicLinkValveType::PRV:
        case HydraulicLinkValveType::PSV:
        case HydraulicLinkValveType::PBV:
          return setting.valve_pressure_head_m;
        case HydraulicLinkValveType::FCV:
          return setting.valve_flow_m3_per_h;
        case HydraulicLinkValveType::TCV:
          return setting.valve_loss_coefficient;
        case HydraulicLinkValveType::PCV:
          return setting.valve_position_percent;
        case HydraulicLinkValveType::GPV:
          return std::nullopt;
      }
      return std::nullopt;
    case LinkKind::Pipe:
    case LinkKind::None:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<double> rulePremiseValue(const model::HydraulicControlRulePremise& premise,
                                       const ControlTargets& targets) {
  using V = HydraulicControlRuleVariable;
  // A second number makes the premise ambiguous: Level with water_level_m 3 and pressure_head_m 30
  // gives nothing, although the right field is filled.
  if (rulePremiseNumericValueCount(premise) != 1 || static_cast<qint32>(premise.variable) > 12) {
    return std::nullopt;
  }
  // Turns whole seconds into a double so that times and quantities share one return type; an empty
  // time stays empty rather than becoming 0.
  const auto seconds = [](const std::optional<quint64>& s) -> std::optional<double> {
    return s.has_value() ? std::optional<double>(static_cast<double>(*s)) : std::nullopt;
  };
  switch (premise.variable) {
    case V::Demand:
      return premise.demand_m3_per_h;
    case V::Head:
    case V::Grade:
      return premise.hydraulic_head_m;
    case V::Level:
      return premise.water_level_m;
    case V::Pressure:
      return premise.pressure_head_m;
    case V::Flow:
      return premise.flow_m3_per_h;
    case V::Status:
      return std::nullopt;
    case V::Setting: {
      // A link setting counts only when it is finite.
      const std::optional<double> setting =
          linkSettingValue(premise.object_uuid, premise.link_setting, targets);
      return setting && rules::finite(*setting) ? setting : std::nullopt;
    }
    case V::Power:
      return premise.power_kw;
    case V::Time:
      return seconds(premise.elapsed_time_s);
    case V::ClockTime:
      return seconds(premise.time_of_day_s);
    case V::FillTime:
      return seconds(premise.fill_time_s);
    case V::DrainTime:
      return seconds(premise.drain_time_s);
  }
  return std::nullopt;
}

// The set is taken by value so that the null UUID can be dropped without touching the caller's
// copy. It gets in through SYSTEM premises, which must not name an entity, and would otherwise
// match a record that has no UUID.
NetworkControlTargets::NetworkControlTargets(const model::NetworkHydraulic& network, QSet<QUuid> named) {
  named.remove(QUuid());
  // Generic so that one body serves both hashes and all six record types; a record needs nothing
  // but a uuid member.
  const auto keep = [&named](auto& kinds, const auto& records, auto kind) {
    for (const auto& record : records) {
      if (named.contains(record.uuid)) {
        kinds.insert(record.uuid, kind);
      }
    }
  };
  keep(links_, network.links_pipes, LinkKind::Pipe);
  keep(links_, network.links_pumps, LinkKind::Pump);
  // Inserting replaces an earlier entry, so the last list wins if two links share a UUID. With
  // valves last, each UUID in valveTypes_ has the kind Valve in links_; moving this line up would
  // break that.
  keep(links_, network.links_valves, LinkKind::Valve);
  for (const model::HydraulicLinkValve& valve : network.links_valves) {
    if (named.contains(valve.uuid)) {
      valveTypes_.insert(valve.uuid, valve.type);
    }
  }
  keep(nodes_, network.nodes_junctions, NodeKind::Junction);
  keep(nodes_, network.nodes_reservoirs, NodeKind::Reservoir);
  keep(nodes_, network.nodes_tanks, NodeKind::Tank);
}

LinkKind NetworkControlTargets::linkKind(const QUuid& link) const {
  return link.isNull() ? LinkKind::None : links_.value(link, LinkKind::None);
}

HydraulicLinkValveType NetworkControlTargets::valveType(const QUuid& valve) const {
  // An unknown UUID yields a default-constructed type, which is no sign of absence, so linkKind
  // has to be asked first.
  return valveTypes_.value(valve);
}

NodeKind NetworkControlTargets::nodeKind(const QUuid& node) const {
  return node.isNull() ? NodeKind::None : nodes_.value(node, NodeKind::None);
}

// Null UUIDs may end up in the set; the NetworkControlTargets constructor removes them. Duplicates
// collapse, so a link named by many controls is looked for once.
QSet<QUuid> controlNamedUuids(const model::NetworkHydraulic& network) {
  QSet<QUuid> named;
  for (const model::HydraulicControlSimple& control : network.controls_simple) {
    named << control.link_uuid << control.trigger_node_uuid;
  }
  for (const model::HydraulicControlRule& rule : network.controls_rules) {
    for (const model::HydraulicControlRulePremise& premise : rule.premises) {
      named << premise.object_uuid;
    }
    // Takes pointers to the two lists, so that THEN and ELSE share one loop body without being
    // copied.
    for (const auto* actions : {&rule.actions_then, &rule.actions_else}) {
      for (const model::HydraulicControlRuleAction& action : *actions) {
        named << action.link_uuid;
      }
    }
  }
  return named;
}

std::optional<ControlRefusal> simpleControlRefusal(const model::HydraulicControlSimple& control,
                                                   const ControlTargets& targets) {
  // The call demands a place for the toolkit's code, but here only its yes or no counts.
  int code = 0;
  if (!resolveSimpleControlType(control.type, code)) {
    return controlRefusal(Operation::AddControl, "Unsupported simple control type");
  }
  if (targets.linkKind(control.link_uuid) == LinkKind::None) {
    return controlRefusal(Operation::ResolveEntity,
                          "Could not resolve the link controlled by the simple control");
  }
  // Opening and closing work on any resolved link, a pipe included, but must carry no number; any
  // other action value falls to the default and needs one.
  switch (control.action) {
    case HydraulicControlActionType::TurnOn:
      if (controlLinkSettingValueCount(control.setting) != 0) {
        return controlRefusal(Operation::AddControl,
                              "OPEN simple control action must not define a numeric setting");
      }
      break;
    case HydraulicControlActionType::TurnOff:
      if (controlLinkSettingValueCount(control.setting) != 0) {
        return controlRefusal(Operation::AddControl,
                              "CLOSE simple control action must not define a numeric setting");
      }
      break;
    default:
      // A pipe or a GPV has no setting field and therefore ends here as well, as does a setting
      // with two values.
      if (const auto setting = linkSettingValue(control.link_uuid, control.setting, targets);
          !setting || !rules::nonNegative(*setting)) {
        return controlRefusal(Operation::AddControl,
                              "Simple control setting does not match the controlled pump or valve");
      }
      break;
  }
  if (control.type == HydraulicControlSimpleType::BelowLevel ||
      control.type == HydraulicControlSimpleType::AboveLevel) {
    // The node's kind decides which of the two trigger fields is read, so the other may hold
    // anything without being judged.
    const NodeKind node = targets.nodeKind(control.trigger_node_uuid);
    if (node == NodeKind::None) {
      return controlRefusal(Operation::ResolveEntity,
                            "A level control trigger must reference a junction, reservoir, or tank");
    }
    // Junctions compare pressure head, tanks and reservoirs their water level.
    if (node == NodeKind::Junction) {
      if (!rules::finite(control.trigger_pressure_head_m)) {
        return controlRefusal(Operation::AddControl, "Simple control trigger pressure head must be finite");
      }
    } else if (!rules::finite(control.trigger_water_level_m)) {
      return controlRefusal(Operation::AddControl, "Simple control trigger water level must be finite");
    }
    // Returns before the time checks, as the trigger times have no part in a level control.
    return std::nullopt;
  }
  const quint64 time = control.type == HydraulicControlSimpleType::ElapsedTime
                           ? control.trigger_elapsed_time_s
                           : control.trigger_time_of_day_s;
  if (time > kLargestControlTime) {
    return controlRefusal(Operation::AddControl, "Simple control trigger time exceeds the EPANET time range");
  }
  // An elapsed time may run past a day, a time of day may not: 90000 s, which is 25 hours, passes
  // for ElapsedTime and is refused for TimeOfDay.
  if (control.type == HydraulicControlSimpleType::TimeOfDay && !rules::timeOfDay(time)) {
    return controlRefusal(Operation::AddControl, "Time-of-day control trigger must be within one day");
  }
  return std::nullopt;
}

std::optional<ControlRefusal> ruleRefusal(const model::HydraulicControlRule& rule,
                                          const ControlTargets& targets) {
  // An empty ID is the identity checks' finding.
  if (!rule.id.isEmpty()) {
    const HydraulicSimulationStatus id = EpanetLibraryChecks::checkToolkitId(
        rule.id, rule.uuid, HydraulicSimulationStatusEnums::Stage::AddRule,
        HydraulicSimulationStatusEnums::EntityType::Rule, QStringLiteral("Control rule"));
    if (!id.success) {
      // The operation is set to AddRule whatever the ID check reports. Taking the first detail
      // with value(0) gives an empty string when there is none, where at(0) would be out of range.
      return ControlRefusal{Operation::AddRule,
                            QStringList{id.message, id.details.value(0)}.join(QStringLiteral(". ")),
                            {},
                            {}};
    }
  }
  if (rule.premises.isEmpty()) {
    return controlRefusal(Operation::AddRule, "Control rule requires at least one premise");
  }
  if (rule.actions_then.isEmpty()) {
    return controlRefusal(Operation::AddRule, "Control rule requires at least one THEN action");
  }
  if (!rules::finite(rule.priority)) {
    return controlRefusal(Operation::AddRule, "Control rule priority must be finite");
  }
  // The index tells premiseRefusal which premise must use IF. The first refusal ends the check, so
  // later premises and the actions are not looked at until this one is mended.
  for (qsizetype i = 0; i < rule.premises.size(); ++i) {
    if (auto refusal = premiseRefusal(rule.premises.at(i), i == 0, targets)) {
      return refusal;
    }
  }
  if (auto refusal = actionsRefusal(rule.actions_then, targets)) {
    return refusal;
  }
  return actionsRefusal(rule.actions_else, targets);
}

}  // namespace velto::simulation::EpanetControlChecks
