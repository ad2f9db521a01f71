/*
 * Translates the model's simple controls and control rules into EPANET controls and rules. A
 * simple control is passed to EN_addcontrol as numbers, while a rule is first written out as text
 * in EPANET's rule language and then given to EN_addrule. Both paths check the model data
 * completely before they add anything, so refused input leaves the project unchanged. Links and
 * nodes are looked up in the index and ID tables of the builder, which must be filled before
 * controls are added. The new index is registered under the model UUID once the enabled flag has
 * been set.
 */
#include "epanet_network_builder.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto/model/value_rules.h>

#include <array>
#include <cmath>
#include <limits>

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using namespace EpanetNetworkBuilderSupport;
using model::HydraulicControlActionType;
using model::HydraulicControlRuleObject;
using model::HydraulicControlRuleOperator;
using model::HydraulicControlRuleStatus;
using model::HydraulicControlRuleVariable;
using model::HydraulicControlSimpleType;
using model::HydraulicLinkValveType;

// The largest signed 32-bit value, 2,147,483,647 seconds. Model times are unsigned 64-bit numbers,
// so larger ones are refused instead of being passed on to the toolkit.
constexpr quint64 kMaxToolkitTime = static_cast<quint64>(std::numeric_limits<qint32>::max());

// Ties a failure to the model control by ID and UUID. The operation tells a reference that could
// not be resolved from a value that was refused.
HydraulicSimulationStatus controlFailure(const model::HydraulicControlSimple& control,
                                         Enums::Operation operation, const char* message) {
  return makeEpanetStatus(Enums::Stage::AddControl, operation, Enums::EntityType::Control, control.id,
                          control.uuid, QString::fromLatin1(message));
}

HydraulicSimulationStatus ruleFailure(const model::HydraulicControlRule& rule, Enums::Operation operation,
                                      const char* message) {
  return makeEpanetStatus(Enums::Stage::AddRule, operation, Enums::EntityType::Rule, rule.id, rule.uuid,
                          QString::fromLatin1(message));
}

// The first map that holds the node with a non-zero index decides.
int firstNonZeroIndex(std::initializer_list<const QHash<QUuid, int>*> maps, const QUuid& uuid, int& which) {
  // Reports the position of the map that matched. With junctions, tanks and reservoirs given in
  // that order, a reservoir yields 2, and a miss leaves it at the number of maps, here 3.
  which = 0;
  for (const QHash<QUuid, int>* map : maps) {
    // A missing UUID and a stored 0 look the same, which works because EPANET indices start at 1.
    const int index = map->value(uuid, 0);
    if (index != 0) {
      return index;
    }
    ++which;
  }
  return 0;
}

// Says which quantities may be compared for which kind of object. Flow on a link and Demand on the
// system pass, while Pressure on a link does not. Power appears in none of the lists, and an
// object value outside the enum falls through to false.
bool variableAccepted(HydraulicControlRuleObject object, HydraulicControlRuleVariable variable) {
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
  return false;
}

// Used for STATUS premises, where the value is a state and not a quantity, so that ordering
// comparisons can be refused.
bool isEqualityComparison(HydraulicControlRuleOperator comparison) {
  using O = HydraulicControlRuleOperator;
  return comparison == O::Equal || comparison == O::NotEqual || comparison == O::Is || comparison == O::Not;
}

}  // namespace

// On a miss the index is set to 0 and the result is false. The caller learns the link's index but
// not whether it is a pipe, a pump or a valve.
bool EpanetNetworkBuilder::resolveLinkIndex(const QUuid& link, int& index) const {
  int which = 0;
  index = firstNonZeroIndex({&registry_.pipeIndices, &registry_.pumpIndices, &registry_.valveIndices}, link,
                            which);
  return index > 0;
}

// Picks the one setting field that fits the kind of link. Exactly one field may be set, and it
// must be the matching one: a PRV with just a flow setting passes the count, but its pressure head
// is empty, so the result is false. A link found in neither the pump nor the valve table has no
// setting either. The value may already be written when the finite check fails, so callers must
// ignore it on false.
bool EpanetNetworkBuilder::resolveControlLinkSetting(const QUuid& link,
                                                     const model::HydraulicControlLinkSetting& setting,
                                                     double& value) const {
  if (controlLinkSettingValueCount(setting) != 1) {
    return false;
  }
  std::optional<double> taken;
  if (pumpBackendIds_.contains(link)) {
    taken = setting.pump_speed_ratio;
  } else if (const auto type = valveTypes_.constFind(link); type != valveTypes_.cend()) {
    switch (type.value()) {
      case HydraulicLinkValveType::PRV:
      case HydraulicLinkValveType::PSV:
      case HydraulicLinkValveType::PBV:
        taken = setting.valve_pressure_head_m;
        break;
      case HydraulicLinkValveType::FCV:
        taken = setting.valve_flow_m3_per_h;
        break;
      case HydraulicLinkValveType::TCV:
        taken = setting.valve_loss_coefficient;
        break;
      case HydraulicLinkValveType::PCV:
        taken = setting.valve_position_percent;
        break;
      // None of the numeric fields applies to a GPV, so a numeric setting for one is refused.
      case HydraulicLinkValveType::GPV:
        return false;
    }
  }
  if (!taken.has_value()) {
    return false;
  }
  value = *taken;
  return model::value_rules::finite(value);
}

// Checks type, link, action and trigger in that order, and calls EN_addcontrol after they have all
// passed.
HydraulicSimulationStatus EpanetNetworkBuilder::addControlSimple(
    const model::HydraulicControlSimple& control) {
  int type = 0;
  if (!resolveSimpleControlType(control.type, type)) {
    return controlFailure(control, Enums::Operation::AddControl, "Unsupported simple control type");
  }
  int link = 0;
  if (!resolveLinkIndex(control.link_uuid, link)) {
    return controlFailure(control, Enums::Operation::ResolveEntity,
                          "Could not resolve the link controlled by the simple control");
  }
  double setting = 0.0;
  switch (control.action) {
    case HydraulicControlActionType::TurnOn:
      // Open and closed travel as special values in the same argument as a numeric setting. A
      // number given along with them could not be passed on, so it is refused instead of being
      // dropped silently.
      if (controlLinkSettingValueCount(control.setting) != 0) {
        return controlFailure(control, Enums::Operation::AddControl,
                              "OPEN simple control action must not define a numeric setting");
      }
      setting = EN_SET_OPEN;
      break;
    case HydraulicControlActionType::TurnOff:
      if (controlLinkSettingValueCount(control.setting) != 0) {
        return controlFailure(control, Enums::Operation::AddControl,
                              "CLOSE simple control action must not define a numeric setting");
      }
      setting = EN_SET_CLOSED;
      break;
    // Takes the remaining actions, which need a number that fits the pump or valve. Zero is
    // accepted, a negative value is not.
    default:
      if (!resolveControlLinkSetting(control.link_uuid, control.setting, setting) || setting < 0.0) {
        return controlFailure(control, Enums::Operation::AddControl,
                              "Simple control setting does not match the controlled pump or valve");
      }
      break;
  }
  // Time controls have no trigger node and leave this at 0, which is what EPANET expects for them.
  int node = 0;
  double level = 0.0;
  if (control.type == HydraulicControlSimpleType::BelowLevel ||
      control.type == HydraulicControlSimpleType::AboveLevel) {
    int which = 0;
    // The junction map must stay first in this list, because position 0 is what selects the
    // pressure head below. Tanks and reservoirs at positions 1 and 2 share the water level branch.
    node =
        firstNonZeroIndex({&registry_.junctionIndices, &registry_.tankIndices, &registry_.reservoirIndices},
                          control.trigger_node_uuid, which);
    if (node == 0) {
      return controlFailure(control, Enums::Operation::ResolveEntity,
                            "A level control trigger must reference a junction, reservoir, or tank");
    }
    // Junctions compare pressure head, tanks and reservoirs their water level.
    if (which == 0) {
      level = control.trigger_pressure_head_m;
      if (!model::value_rules::finite(level)) {
        return controlFailure(control, Enums::Operation::AddControl,
                              "Simple control trigger pressure head must be finite");
      }
    } else {
      level = control.trigger_water_level_m;
      if (!model::value_rules::finite(level)) {
        return controlFailure(control, Enums::Operation::AddControl,
                              "Simple control trigger water level must be finite");
      }
    }
  } else {
    // Every type that reaches this branch and is not ElapsedTime reads the time of day.
    const quint64 time = control.type == HydraulicControlSimpleType::ElapsedTime
                             ? control.trigger_elapsed_time_s
                             : control.trigger_time_of_day_s;
    if (time > kMaxToolkitTime) {
      return controlFailure(control, Enums::Operation::AddControl,
                            "Simple control trigger time exceeds the EPANET time range");
    }
    // The range test above suits elapsed times, but a time of day has a tighter limit. A trigger
    // at 90,000 s, or 25 hours, is valid as elapsed time and refused as time of day.
    if (control.type == HydraulicControlSimpleType::TimeOfDay && !model::value_rules::timeOfDay(time)) {
      return controlFailure(control, Enums::Operation::AddControl,
                            "Time-of-day control trigger must be within one day");
    }
    level = static_cast<double>(time);
  }
  // Filled in by EN_addcontrol and needed right after it, since the enabled flag is set through
  // the index of the new control.
  int index = 0;
  HydraulicSimulationStatus status = processEpanetReturnCode(
      project_, EN_addcontrol(project_.handle(), type, link, setting, node, level, &index),
      Enums::Stage::AddControl, Enums::Operation::AddControl, QStringLiteral("EN_addcontrol"),
      Enums::EntityType::Control, control.id, control.uuid,
      QStringLiteral("Failed to add simple hydraulic control"));
  if (!status.success) {
    return status;
  }
  status = processEpanetReturnCode(
      project_, EN_setcontrolenabled(project_.handle(), index, control.enabled ? EN_TRUE : EN_FALSE),
      Enums::Stage::AddControl, Enums::Operation::SetEntityMetadata, QStringLiteral("EN_setcontrolenabled"),
      Enums::EntityType::Control, control.id, control.uuid,
      QStringLiteral("Failed to set simple hydraulic control enabled state"));
  if (!status.success) {
    return status;
  }
  // Reached after both toolkit calls succeeded, so a registered control has its enabled flag
  // applied as well.
  registry_.simpleControlIndices.insert(control.uuid, index);
  return makeEpanetSuccess();
}

// Finds the text ID that rule lines need, where resolveLinkIndex gives the number used by simple
// controls. An empty ID counts as not found, and the output is cleared on a miss so that no older
// ID remains in it.
bool EpanetNetworkBuilder::resolveLinkId(const QUuid& link, QString& id) const {
  for (const EpanetBackendIdTable* table : {&pipeBackendIds_, &pumpBackendIds_, &valveBackendIds_}) {
    const QString found = table->value(link);
    if (!found.isEmpty()) {
      id = found;
      return true;
    }
  }
  id.clear();
  return false;
}

// Reads the field that belongs to the premise's variable. Exactly one numeric field may be set, so
// a Level premise that carries a pressure head instead passes the count but finds no water level
// and is refused. Times come back in seconds, and the caller turns them into hours.
bool EpanetNetworkBuilder::resolveRulePremiseValue(const model::HydraulicControlRulePremise& premise,
                                                   double& value) const {
  using V = HydraulicControlRuleVariable;
  if (rulePremiseNumericValueCount(premise) != 1 || static_cast<qint32>(premise.variable) > 12) {
    return false;
  }
  std::optional<double> taken;
  // Keeps a missing time missing. Turning it into 0 would make an incomplete premise look like one
  // for time zero.
  auto seconds = [](const std::optional<quint64>& s) -> std::optional<double> {
    return s.has_value() ? std::optional<double>(static_cast<double>(*s)) : std::nullopt;
  };
  switch (premise.variable) {
    case V::Demand:
      taken = premise.demand_m3_per_h;
      break;
    // Head and Grade are two names for the same quantity here and read the same field.
    case V::Head:
    case V::Grade:
      taken = premise.hydraulic_head_m;
      break;
    case V::Level:
      taken = premise.water_level_m;
      break;
    case V::Pressure:
      taken = premise.pressure_head_m;
      break;
    case V::Flow:
      taken = premise.flow_m3_per_h;
      break;
    // A status is not a number. appendRulePremise handles it before it would call this method.
    case V::Status:
      return false;
    case V::Setting:
      // The setting depends on the kind of link, so the same lookup as for actions and simple
      // controls is used, including its finite check.
      return resolveControlLinkSetting(premise.object_uuid, premise.link_setting, value);
    case V::Power:
      taken = premise.power_kw;
      break;
    case V::Time:
      taken = seconds(premise.elapsed_time_s);
      break;
    case V::ClockTime:
      taken = seconds(premise.time_of_day_s);
      break;
    case V::FillTime:
      taken = seconds(premise.fill_time_s);
      break;
    case V::DrainTime:
      taken = seconds(premise.drain_time_s);
      break;
  }
  if (!taken.has_value()) {
    return false;
  }
  value = *taken;
  return true;
}

// Checks one premise and adds one line made of connective, object, variable, comparison and value.
// On failure nothing is added to the lines.
HydraulicSimulationStatus EpanetNetworkBuilder::appendRulePremise(const model::HydraulicControlRule& rule,
                                                                  qsizetype position,
                                                                  QStringList& lines) const {
  using V = HydraulicControlRuleVariable;
  const model::HydraulicControlRulePremise& premise = rule.premises.at(position);
  // Compares two yes-or-no answers: is this IF, and is this the first premise? IF at position 0
  // and AND at position 2 match. AND at position 0 or IF at position 2 do not, and both are
  // refused.
  const bool ifPlaced =
      (premise.logical_operator == model::HydraulicControlRuleLogicalOperator::If) == (position == 0);
  if (!ifPlaced) {
    return ruleFailure(rule, Enums::Operation::AddRule,
                       "The first control-rule premise must use IF and later premises must use AND or OR");
  }
  const QString connective = ruleLogicalOperatorText(premise.logical_operator);
  const QString variable = ruleVariableText(premise.variable);
  const QString comparison = ruleComparisonText(premise.comparison);
  // The text helpers signal an unsupported enum value with an empty string. Without this test the
  // rule line would have a gap in it.
  if (connective.isEmpty() || variable.isEmpty() || comparison.isEmpty()) {
    return ruleFailure(rule, Enums::Operation::AddRule,
                       "Control rule contains an unsupported premise enum value");
  }
  QString object;
  switch (premise.object_type) {
    case HydraulicControlRuleObject::Node: {
      const QString node = nodeBackendIds_.value(premise.object_uuid);
      if (node.isEmpty()) {
        return ruleFailure(rule, Enums::Operation::ResolveEntity,
                           "Could not resolve a node referenced by a control-rule premise");
      }
      object = QStringLiteral("NODE %1").arg(node);
      break;
    }
    case HydraulicControlRuleObject::Link: {
      QString link;
      if (!resolveLinkId(premise.object_uuid, link)) {
        return ruleFailure(rule, Enums::Operation::ResolveEntity,
                           "Could not resolve a link referenced by a control-rule premise");
      }
      // variableAccepted would refuse Power as well. Testing it here gives the user the specific
      // reason instead of the general message.
      if (premise.variable == V::Power) {
        return ruleFailure(
            rule, Enums::Operation::AddRule,
            "Pump POWER control-rule premises are not supported by the bundled EPANET 2.3 rule engine");
      }
      object = QStringLiteral("LINK %1").arg(link);
      break;
    }
    case HydraulicControlRuleObject::System:
      // A SYSTEM premise stands for the whole network, so a UUID on it points to a mistake in the
      // model and is reported instead of ignored.
      if (!premise.object_uuid.isNull()) {
        return ruleFailure(rule, Enums::Operation::AddRule,
                           "A SYSTEM premise must not reference an entity UUID");
      }
      object = QStringLiteral("SYSTEM");
      break;
  }
  if (!variableAccepted(premise.object_type, premise.variable)) {
    return ruleFailure(rule, Enums::Operation::AddRule,
                       "Control-rule variable is not valid for its object type");
  }
  // variableAccepted lets these two pass for nodes in general, so junctions and reservoirs have to
  // be excluded here.
  if ((premise.variable == V::FillTime || premise.variable == V::DrainTime) &&
      !registry_.tankIndices.contains(premise.object_uuid)) {
    return ruleFailure(rule, Enums::Operation::AddRule, "FILLTIME and DRAINTIME premises require a tank");
  }
  QString value;
  if (premise.variable == V::Status) {
    // The status must be present, have a known text and stand alone. A numeric value next to it
    // would leave open which of the two is meant.
    if (!premise.status.has_value() || rulePremiseNumericValueCount(premise) != 0 ||
        ruleStatusText(*premise.status).isEmpty()) {
      return ruleFailure(rule, Enums::Operation::AddRule,
                         "A STATUS premise requires one status value and no numeric value");
    }
    if (!isEqualityComparison(premise.comparison)) {
      return ruleFailure(rule, Enums::Operation::AddRule,
                         "A STATUS premise only supports equality or inequality comparisons");
    }
    value = ruleStatusText(*premise.status);
  } else {
    double number = 0.0;
    // The finite test is needed here because resolveRulePremiseValue checks that for link settings
    // but not for the other quantities.
    if (premise.status.has_value() || !resolveRulePremiseValue(premise, number) ||
        !model::value_rules::finite(number)) {
      return ruleFailure(
          rule, Enums::Operation::AddRule,
          "A numeric control-rule premise requires the quantity-specific value for its selected "
          "variable");
    }
    // The limit is compared in seconds, before the conversion to hours further down, where 5400
    // becomes 1.5.
    if ((premise.variable == V::Time || premise.variable == V::ClockTime) &&
        number > static_cast<double>(kMaxToolkitTime)) {
      return ruleFailure(rule, Enums::Operation::AddRule,
                         "Control-rule time value exceeds the EPANET time range");
    }
    // The end of the day is excluded: 86,399 s is accepted, while 86,400 s is refused because it
    // already belongs to the next day.
    if (premise.variable == V::ClockTime &&
        number >= static_cast<double>(model::value_rules::kSecondsPerDay)) {
      return ruleFailure(rule, Enums::Operation::AddRule, "CLOCKTIME premise value must be within one day");
    }
    // The rule language takes times in hours.
    value = ruleNumberText(isTimeRuleVariable(premise.variable) ? number / 3600.0 : number);
  }
  // The five texts are inserted in one pass, so an ID that itself contains something like %2 is
  // not expanded again.
  lines.append(QStringLiteral("%1 %2 %3 %4 %5").arg(connective, object, variable, comparison, value));
  return makeEpanetSuccess();
}

// Writes one line per action. The first starts with the given keyword and the rest with AND, so
// two THEN actions give a THEN line and an AND line. An empty list adds nothing and succeeds,
// which is how a rule without ELSE works. A failure can leave lines of earlier actions behind, so
// the caller has to discard the list.
HydraulicSimulationStatus EpanetNetworkBuilder::appendRuleActions(
    const model::HydraulicControlRule& rule, const QList<model::HydraulicControlRuleAction>& actions,
    const QString& keyword, QStringList& lines) const {
  // Shared by both branches below: a status combined with a number, and an action that has
  // neither.
  constexpr const char* kExactlyOne =
      "A control-rule action must define exactly one status or quantity-specific setting";
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const model::HydraulicControlRuleAction& action = actions.at(i);
    QString link;
    if (!resolveLinkId(action.link_uuid, link)) {
      return ruleFailure(rule, Enums::Operation::ResolveEntity,
                         "Could not resolve a link referenced by a control-rule action");
    }
    QString attribute;
    QString value;
    if (action.status.has_value()) {
      value = ruleStatusText(*action.status);
      if (controlLinkSettingValueCount(action.setting) != 0 || value.isEmpty()) {
        return ruleFailure(rule, Enums::Operation::AddRule, kExactlyOne);
      }
      // ACTIVE is a valve state, so the link must be found in the valve table. The other statuses
      // are not tied to a kind of link here.
      if (*action.status == HydraulicControlRuleStatus::Active &&
          !registry_.valveIndices.contains(action.link_uuid)) {
        return ruleFailure(rule, Enums::Operation::AddRule, "An ACTIVE rule action requires a valve");
      }
      attribute = QStringLiteral("STATUS");
    } else {
      double setting = 0.0;
      // An action with neither status nor setting also ends here, because its count of set fields
      // is 0.
      if (!resolveControlLinkSetting(action.link_uuid, action.setting, setting)) {
        return ruleFailure(rule, Enums::Operation::AddRule, kExactlyOne);
      }
      // The lookup has already ruled out values that are not finite, so what this adds is the
      // refusal of negative settings.
      if (!model::value_rules::nonNegative(setting)) {
        return ruleFailure(rule, Enums::Operation::AddRule,
                           "A control-rule action setting must be finite and non-negative");
      }
      attribute = QStringLiteral("SETTING");
      value = ruleNumberText(setting);
    }
    lines.append(QStringLiteral("%1 LINK %2 %3 = %4")
                     .arg(i == 0 ? keyword : QStringLiteral("AND"), link, attribute, value));
  }
  return makeEpanetSuccess();
}

// Puts the parts in the order the rule language requires: RULE, premises, THEN, optional ELSE,
// PRIORITY. A rule with two premises, one THEN action and no ELSE comes to five lines. The output
// text is assigned at the very end, so a failed build leaves the caller's string untouched.
HydraulicSimulationStatus EpanetNetworkBuilder::buildControlRuleText(const model::HydraulicControlRule& rule,
                                                                     QString& text) const {
  if (rule.premises.isEmpty()) {
    return ruleFailure(rule, Enums::Operation::AddRule, "Control rule requires at least one premise");
  }
  if (rule.actions_then.isEmpty()) {
    return ruleFailure(rule, Enums::Operation::AddRule, "Control rule requires at least one THEN action");
  }
  if (!model::value_rules::finite(rule.priority)) {
    return ruleFailure(rule, Enums::Operation::AddRule, "Control rule priority must be finite");
  }
  // The ID written here is what EPANET reads back as the rule's name, and addControlRule later
  // compares the two.
  QStringList lines{QStringLiteral("RULE %1").arg(rule.id)};
  for (qsizetype i = 0; i < rule.premises.size(); ++i) {
    if (const HydraulicSimulationStatus status = appendRulePremise(rule, i, lines); !status.success) {
      return status;
    }
  }
  if (const auto status = appendRuleActions(rule, rule.actions_then, QStringLiteral("THEN"), lines);
      !status.success) {
    return status;
  }
  if (const auto status = appendRuleActions(rule, rule.actions_else, QStringLiteral("ELSE"), lines);
      !status.success) {
    return status;
  }
  lines.append(QStringLiteral("PRIORITY %1").arg(ruleNumberText(rule.priority)));
  // The final newline closes the PRIORITY line, so that it ends like the others.
  text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
  return makeEpanetSuccess();
}

// Adds the rule as text and then works out its index. EN_addrule does not return one, so the rule
// count is read before and after the call.
HydraulicSimulationStatus EpanetNetworkBuilder::addControlRule(const model::HydraulicControlRule& rule) {
  QString text;
  HydraulicSimulationStatus status = buildControlRuleText(rule, text);
  if (!status.success) {
    return status;
  }
  auto process = [&](int code, Enums::Operation operation, const char* function, const char* message) {
    return processEpanetReturnCode(project_, code, Enums::Stage::AddRule, operation,
                                   QString::fromLatin1(function), Enums::EntityType::Rule, rule.id, rule.uuid,
                                   QString::fromLatin1(message));
  };
  const EN_Project handle = project_.handle();
  int before = 0;
  status = process(EN_getcount(handle, EN_RULECOUNT, &before), Enums::Operation::ResolveEntity,
                   "EN_getcount(EN_RULECOUNT)", "Failed to read the control-rule count before adding a rule");
  if (!status.success) {
    return status;
  }
  // EN_addrule takes a non-const pointer, so it gets a local, null-terminated copy that it may
  // write to.
  QByteArray ruleText = text.toUtf8();
  status = process(EN_addrule(handle, ruleText.data()), Enums::Operation::AddRule, "EN_addrule",
                   "Failed to add hydraulic control rule");
  if (!status.success) {
    return status;
  }
  int after = 0;
  status = process(EN_getcount(handle, EN_RULECOUNT, &after), Enums::Operation::ResolveEntity,
                   "EN_getcount(EN_RULECOUNT)", "Failed to resolve the newly added control-rule index");
  if (!status.success) {
    return status;
  }
  // A new rule goes to the end, so its index equals the new count. With 3 rules before, the count
  // must now be 4 and the index is 4. With another count the index could belong to a different
  // rule.
  if (after != before + 1) {
    return ruleFailure(rule, Enums::Operation::ResolveEntity, "EPANET did not add exactly one control rule");
  }
  const int index = after;
  // EN_MAXID is the longest ID, and the extra byte holds the terminating null.
  std::array<char, EN_MAXID + 1> buffer{};
  status = process(EN_getruleID(handle, index, buffer.data()), Enums::Operation::ResolveEntity,
                   "EN_getruleID", "Failed to read the newly added control-rule ID");
  if (!status.success) {
    return status;
  }
  // The length search stops at the end of the buffer even if no null is found.
  const auto length = static_cast<qsizetype>(qstrnlen(buffer.data(), buffer.size()));
  // Confirms that the index really belongs to this rule and that EPANET read the ID as it was
  // written. On a mismatch the rule is deleted again, so it does not stay active in the project
  // without a registry entry.
  if (QString::fromUtf8(buffer.data(), length) != rule.id) {
    EN_deleterule(handle, index);
    return ruleFailure(rule, Enums::Operation::AddRule,
                       "EPANET returned a control-rule ID different from the model rule ID");
  }
  // Set by a separate call because the enabled flag is not part of the rule text built above.
  status = process(EN_setruleenabled(handle, index, rule.enabled ? EN_TRUE : EN_FALSE),
                   Enums::Operation::SetEntityMetadata, "EN_setruleenabled",
                   "Failed to set hydraulic control-rule enabled state");
  if (!status.success) {
    return status;
  }
  // Links the model UUID to the EPANET index after the count, the ID and the enabled flag have all
  // been dealt with.
  registry_.ruleIndices.insert(rule.uuid, index);
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
