/*
 * Adds simple controls and rule-based controls to the EPANET project that the builder fills. Both
 * paths first let EpanetControlChecks judge the model record against the links and nodes
 * registered so far, so those must be added before any control. A simple control is then passed as
 * numbers and link and node indices, while a rule is written as text in EPANET's rule language,
 * with backend IDs in place of indices. The registry gets the new index as the last step, so a
 * control or rule whose calls failed has no entry there.
 */
#include "checked_list_detach.h"
#include "epanet_control_checks.h"
#include "epanet_network_builder.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <array>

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

HydraulicSimulationStatus controlFailure(const model::HydraulicControlSimple& control,
                                         Enums::Operation operation, const QString& message) {
  return makeEpanetStatus(Enums::Stage::AddControl, operation, Enums::EntityType::Control, control.id,
                          control.uuid, message);
}

HydraulicSimulationStatus ruleFailure(const model::HydraulicControlRule& rule, Enums::Operation operation,
                                      const QString& message) {
  return makeEpanetStatus(Enums::Stage::AddRule, operation, Enums::EntityType::Rule, rule.id, rule.uuid,
                          message);
}

// The first map that holds the node with a non-zero index decides.
int firstNonZeroIndex(std::initializer_list<const QHash<QUuid, int>*> maps, const QUuid& uuid, int& which) {
  // Counts the maps passed over: a hit in the first map leaves 0, a hit in the third leaves 2. A
  // miss in three maps leaves 3, so the return value must tell hit from miss.
  which = 0;
  for (const QHash<QUuid, int>* map : maps) {
    // EPANET numbers its objects from 1, which frees 0 to mean "not in this map".
    const int index = map->value(uuid, 0);
    if (index != 0) {
      return index;
    }
    ++which;
  }
  return 0;
}

// The links and nodes this build has registered, as the control checks ask for them.
class BuiltControlTargets final : public EpanetControlChecks::ControlTargets {
public:
  // Holds references, not copies, so an instance must not outlive the builder's tables. The
  // methods below create one on the stack for each call.
  BuiltControlTargets(const EpanetIndexRegistry& registry, const EpanetBackendIdTable& pipes,
                      const EpanetBackendIdTable& pumps, const EpanetBackendIdTable& valves,
                      const QHash<QUuid, HydraulicLinkValveType>& valveTypes)
      : registry_(registry), pipes_(pipes), pumps_(pumps), valves_(valves), valveTypes_(valveTypes) {}

  // Asks the backend ID tables, not the index maps that nodeKind uses.
  EpanetControlChecks::LinkKind linkKind(const QUuid& link) const override {
    using Kind = EpanetControlChecks::LinkKind;
    if (pipes_.contains(link)) {
      return Kind::Pipe;
    }
    if (pumps_.contains(link)) {
      return Kind::Pump;
    }
    return valves_.contains(link) ? Kind::Valve : Kind::None;
  }
  // A UUID without an entry gives the enum's zero value, not an error, so the answer means
  // something only for a link that linkKind reports as a valve.
  HydraulicLinkValveType valveType(const QUuid& valve) const override { return valveTypes_.value(valve); }
  EpanetControlChecks::NodeKind nodeKind(const QUuid& node) const override {
    using Kind = EpanetControlChecks::NodeKind;
    int which = 0;
    if (firstNonZeroIndex({&registry_.junctionIndices, &registry_.tankIndices, &registry_.reservoirIndices},
                          node, which) == 0) {
      return Kind::None;
    }
    // The numbers are positions in the map list above. Reordering that list without this line
    // would report tanks as junctions or the like.
    return which == 0 ? Kind::Junction : which == 1 ? Kind::Tank : Kind::Reservoir;
  }

private:
  const EpanetIndexRegistry& registry_;
  const EpanetBackendIdTable& pipes_;
  const EpanetBackendIdTable& pumps_;
  const EpanetBackendIdTable& valves_;
  const QHash<QUuid, HydraulicLinkValveType>& valveTypes_;
};

}  // namespace

// Pipes, pumps and valves share one index range in EPANET, so the caller needs no word on which
// map matched. On a miss the index is set to 0 and the result is false.
bool EpanetNetworkBuilder::resolveLinkIndex(const QUuid& link, int& index) const {
  int which = 0;
  index = firstNonZeroIndex({&registry_.pipeIndices, &registry_.pumpIndices, &registry_.valveIndices}, link,
                            which);
  return index > 0;
}

HydraulicSimulationStatus EpanetNetworkBuilder::addControlSimple(
    const model::HydraulicControlSimple& control) {
  const BuiltControlTargets targets(registry_, pipeBackendIds_, pumpBackendIds_, valveBackendIds_,
                                    valveTypes_);
  // Must come first: the setting below is dereferenced without a test of its own. The refusal
  // brings its own operation and message, so the failure names the exact reason.
  if (const auto refusal = EpanetControlChecks::simpleControlRefusal(control, targets)) {
    return controlFailure(control, refusal->operation, refusal->message);
  }
  int type = 0;
  resolveSimpleControlType(control.type, type);
  int link = 0;
  if (!resolveLinkIndex(control.link_uuid, link)) {
    return controlFailure(control, Enums::Operation::ResolveEntity,
                          QStringLiteral("Could not resolve the link controlled by the simple control"));
  }
  double setting = 0.0;
  // On and off use EPANET's special setting values for open and closed. Any other action needs a
  // real number, whose reading depends on the kind of link, hence the targets argument.
  switch (control.action) {
    case HydraulicControlActionType::TurnOn:
      setting = EN_SET_OPEN;
      break;
    case HydraulicControlActionType::TurnOff:
      setting = EN_SET_CLOSED;
      break;
    default:
      setting = *EpanetControlChecks::linkSettingValue(control.link_uuid, control.setting, targets);
      break;
  }
  // Stays 0 for the two time-based types, which have no trigger node.
  int node = 0;
  double level = 0.0;
  if (control.type == HydraulicControlSimpleType::BelowLevel ||
      control.type == HydraulicControlSimpleType::AboveLevel) {
    int which = 0;
    node =
        firstNonZeroIndex({&registry_.junctionIndices, &registry_.tankIndices, &registry_.reservoirIndices},
                          control.trigger_node_uuid, which);
    // Junctions compare pressure head, tanks and reservoirs their water level.
    level = which == 0 ? control.trigger_pressure_head_m : control.trigger_water_level_m;
  } else {
    // EN_addcontrol takes both kinds of time in seconds: two hours elapsed is 7200, six in the
    // morning is 21600.
    level = static_cast<double>(control.type == HydraulicControlSimpleType::ElapsedTime
                                    ? control.trigger_elapsed_time_s
                                    : control.trigger_time_of_day_s);
  }
  int index = 0;
  HydraulicSimulationStatus status = processEpanetReturnCode(
      project_, EN_addcontrol(project_.handle(), type, link, setting, node, level, &index),
      Enums::Stage::AddControl, Enums::Operation::AddControl, QStringLiteral("EN_addcontrol"),
      Enums::EntityType::Control, control.id, control.uuid,
      QStringLiteral("Failed to add simple hydraulic control"));
  if (!status.success) {
    return status;
  }
  // EN_addcontrol has no parameter for the enabled state, so it takes a second call with the index
  // just returned. A disabled control is still added and keeps its index.
  status = processEpanetReturnCode(
      project_, EN_setcontrolenabled(project_.handle(), index, control.enabled ? EN_TRUE : EN_FALSE),
      Enums::Stage::AddControl, Enums::Operation::SetEntityMetadata, QStringLiteral("EN_setcontrolenabled"),
      Enums::EntityType::Control, control.id, control.uuid,
      QStringLiteral("Failed to set simple hydraulic control enabled state"));
  if (!status.success) {
    return status;
  }
  registry_.simpleControlIndices.insert(control.uuid, index);
  return makeEpanetSuccess();
}

// Rule text names links by ID, unlike simple controls, which take the index from resolveLinkIndex.
// An empty ID counts as not found and the search goes on. On a miss the output is cleared, so no
// earlier value survives.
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

// The premise's line; the control checks have accepted the rule.
HydraulicSimulationStatus EpanetNetworkBuilder::appendRulePremise(const model::HydraulicControlRule& rule,
                                                                  qsizetype position,
                                                                  QStringList& lines) const {
  const model::HydraulicControlRulePremise& premise = rule.premises.at(position);
  QString object;
  switch (premise.object_type) {
    case HydraulicControlRuleObject::Node: {
      // A missing entry comes back as an empty string, which is the test for an unknown node.
      const QString node = nodeBackendIds_.value(premise.object_uuid);
      if (node.isEmpty()) {
        return ruleFailure(rule, Enums::Operation::ResolveEntity,
                           QStringLiteral("Could not resolve a node referenced by a control-rule premise"));
      }
      // One keyword serves junctions, tanks and reservoirs alike: a tank with ID T1 becomes "NODE
      // T1".
      object = QStringLiteral("NODE %1").arg(node);
      break;
    }
    case HydraulicControlRuleObject::Link: {
      QString link;
      if (!resolveLinkId(premise.object_uuid, link)) {
        return ruleFailure(rule, Enums::Operation::ResolveEntity,
                           QStringLiteral("Could not resolve a link referenced by a control-rule premise"));
      }
      object = QStringLiteral("LINK %1").arg(link);
      break;
    }
    case HydraulicControlRuleObject::System:
      object = QStringLiteral("SYSTEM");
      break;
  }
  QString value;
  // A status premise compares with a word, every other variable with a number. Both optionals are
  // read without a test, which holds only because buildControlRuleText calls ruleRefusal first.
  if (premise.variable == HydraulicControlRuleVariable::Status) {
    value = ruleStatusText(*premise.status);
  } else {
    const BuiltControlTargets targets(registry_, pipeBackendIds_, pumpBackendIds_, valveBackendIds_,
                                      valveTypes_);
    const double number = *EpanetControlChecks::rulePremiseValue(premise, targets);
    // The rule language takes times in hours.
    value = ruleNumberText(isTimeRuleVariable(premise.variable) ? number / 3600.0 : number);
  }
  // All five texts go into one arg call, which replaces the markers in a single pass. With chained
  // calls, an ID containing "%4" would itself be filled in.
  lines.append(QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(ruleLogicalOperatorText(premise.logical_operator), object,
                        ruleVariableText(premise.variable), ruleComparisonText(premise.comparison), value));
  return makeEpanetSuccess();
}

// The keyword opens the first line and AND opens the others, so two actions on P1 and V2 give
// "THEN LINK P1 ..." and "AND LINK V2 ...". An empty list adds no line, so a rule without else
// actions has no ELSE part.
HydraulicSimulationStatus EpanetNetworkBuilder::appendRuleActions(
    const model::HydraulicControlRule& rule, const QList<model::HydraulicControlRuleAction>& actions,
    const QString& keyword, QStringList& lines) const {
  const BuiltControlTargets targets(registry_, pipeBackendIds_, pumpBackendIds_, valveBackendIds_,
                                    valveTypes_);
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const model::HydraulicControlRuleAction& action = actions.at(i);
    QString link;
    if (!resolveLinkId(action.link_uuid, link)) {
      return ruleFailure(rule, Enums::Operation::ResolveEntity,
                         QStringLiteral("Could not resolve a link referenced by a control-rule action"));
    }
    // A status takes precedence: when it is present, the setting is not looked at.
    const bool status = action.status.has_value();
    const QString value = status ? ruleStatusText(*action.status)
                                 : ruleNumberText(*EpanetControlChecks::linkSettingValue(
                                       action.link_uuid, action.setting, targets));
    lines.append(QStringLiteral("%1 LINK %2 %3 = %4")
                     .arg(i == 0 ? keyword : QStringLiteral("AND"), link,
                          status ? QStringLiteral("STATUS") : QStringLiteral("SETTING"), value));
  }
  return makeEpanetSuccess();
}

// The line order follows EPANET's rule grammar: the RULE header, the premises, THEN, ELSE, then
// PRIORITY. The output text is assigned only at the end, so a failure leaves the caller's string
// as it was.
HydraulicSimulationStatus EpanetNetworkBuilder::buildControlRuleText(const model::HydraulicControlRule& rule,
                                                                     QString& text) const {
  const BuiltControlTargets targets(registry_, pipeBackendIds_, pumpBackendIds_, valveBackendIds_,
                                    valveTypes_);
  if (const auto refusal = EpanetControlChecks::ruleRefusal(rule, targets)) {
    return ruleFailure(rule, refusal->operation, refusal->message);
  }
  // The ID written here is the one addControlRule later reads back and compares.
  QStringList lines = checkedListOf({QStringLiteral("RULE %1").arg(rule.id)});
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
  text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
  return makeEpanetSuccess();
}

// EN_addrule does not return an index, so the rule count is read before and after. New rules go to
// the end: with 4 rules before and 5 after, the new one has index 5.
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
  // EN_addrule takes a non-const char pointer, so the text needs a writable buffer that lives
  // through the call.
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
  // The index is taken from the count, which is right only if the text produced one rule.
  if (after != before + 1) {
    return ruleFailure(rule, Enums::Operation::ResolveEntity, "EPANET did not add exactly one control rule");
  }
  const int index = after;
  // One place more than the longest ID, for the terminating zero.
  std::array<char, EN_MAXID + 1> buffer{};
  status = process(EN_getruleID(handle, index, buffer.data()), Enums::Operation::ResolveEntity,
                   "EN_getruleID", "Failed to read the newly added control-rule ID");
  if (!status.success) {
    return status;
  }
  // The scan is bounded by the buffer size and so cannot run past its end.
  const auto length = static_cast<qsizetype>(qstrnlen(buffer.data(), buffer.size()));
  // The ID has been through EPANET's parser, which splits rule lines at blanks, so what is stored
  // can be shorter than what was written. A rule under another ID is not kept.
  if (QString::fromUtf8(buffer.data(), length) != rule.id) {
    // The rule is the last one, so deleting it shifts no index already in the registry.
    EN_deleterule(handle, index);
    return ruleFailure(rule, Enums::Operation::AddRule,
                       "EPANET returned a control-rule ID different from the model rule ID");
  }
  status = process(EN_setruleenabled(handle, index, rule.enabled ? EN_TRUE : EN_FALSE),
                   Enums::Operation::SetEntityMetadata, "EN_setruleenabled",
                   "Failed to set hydraulic control-rule enabled state");
  if (!status.success) {
    return status;
  }
  registry_.ruleIndices.insert(rule.uuid, index);
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
