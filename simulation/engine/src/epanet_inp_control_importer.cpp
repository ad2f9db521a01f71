// Simple controls and rule-based controls of an input file. The toolkit gives a simple control's
// action only as a number, so the source [CONTROLS] lines tell whether it was OPEN, CLOSED or a
// setting. A rule the model cannot hold is left out with a warning.
#include "epanet_inp_import_support.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <cmath>
#include <utility>

namespace velto::simulation {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

namespace {

using SettingMember = std::optional<double> HydraulicControlLinkSetting::*;

// The setting member a link of this toolkit type fills; none for pipes and GPVs.
SettingMember settingMember(int linkType) {
  // The three pressure valves share one member, so an imported setting of 30 lands in
  // `valve_pressure_head_m` for a PRV, a PSV and a PBV alike. A type not listed, including the -1
  // that the rule import passes for an unknown link, ends in a null member pointer. Callers must
  // test for it before writing through the pointer.
  switch (linkType) {
    case EN_PUMP:
      return &HydraulicControlLinkSetting::pump_speed_ratio;
    case EN_PRV:
    case EN_PSV:
    case EN_PBV:
      return &HydraulicControlLinkSetting::valve_pressure_head_m;
    case EN_FCV:
      return &HydraulicControlLinkSetting::valve_flow_m3_per_h;
    case EN_TCV:
      return &HydraulicControlLinkSetting::valve_loss_coefficient;
    case EN_PCV:
      return &HydraulicControlLinkSetting::valve_position_percent;
    default:
      return nullptr;
  }
}

// What the status or setting word of a [CONTROLS] statement asks for. Kept as one byte a control:
// a file of many controls would otherwise hold a string for each while the model is built.
enum class SourceControlAction : quint8 { Open, Closed, Setting };

// Keywords match as the toolkit matches them: "OPENED" is OPEN, "Closed" is CLOSED.
SourceControlAction sourceControlAction(const QString& word) {
  // The order of the tests does not matter to a number: a word such as "1.5" matches neither
  // keyword and becomes Setting. Its value is not parsed here, because the toolkit delivers it
  // with the control.
  if (sourceKeyword(word, "OPEN")) {
    return SourceControlAction::Open;
  }
  return sourceKeyword(word, "CLOSED") ? SourceControlAction::Closed : SourceControlAction::Setting;
}

// The action of every [CONTROLS] statement, in file order. The toolkit has read the file already:
// each statement it took is a control, whatever words stand in the places of LINK, IF or AT and
// NODE ("PUMP P1 OPEN IF TANK T3 BELOW 10").
HydraulicSimulationStatus scanSourceControls(const InpSourceText& source, QList<SourceControlAction>& words) {
  int shortLine = 0;
  if (!forEachSourceStatement(source, {"CONTROLS"}, [&](const SourceStatement& statement) {
        if (statement.tokens.size() < 3) {
          shortLine = shortLine == 0 ? statement.line : shortLine;
        } else if (shortLine == 0) {
          // The third word is the action: in "LINK P1 OPEN IF NODE T3 BELOW 10" the tokens 0, 1
          // and 2 are LINK, P1 and OPEN.
          words.append(sourceControlAction(statement.tokens[2]));
        }
      })) {
    // An interrupted scan is reported as a cancel even if a short statement was already met, since
    // the list of words is incomplete either way.
    return importCancelled();
  }
  if (shortLine != 0) {
    return importFailure(
        E::EntityType::Control, QString(),
        QStringLiteral("Could not parse the source INP simple-control statement at line %1").arg(shortLine));
  }
  return makeEpanetSuccess();
}

}  // namespace

// Joins two sources by position: the toolkit gives link, type, setting and trigger of control n,
// and the n-th source statement gives the kind of action. `references` must already hold the links
// and nodes of the project. Controls are appended one at a time, so after a failure the network
// still holds those read before it and must not be taken as complete.
HydraulicSimulationStatus importSimpleControls(EpanetProject& project, NetworkHydraulic& network,
                                               const ImportReferences& references,
                                               const InpSourceText& source) {
  const EN_Project ph = project.handle();
  int count = 0;
  HydraulicSimulationStatus status = readFailure(
      project, EN_getcount(ph, EN_CONTROLCOUNT, &count), QStringLiteral("EN_getcount(EN_CONTROLCOUNT)"),
      QStringLiteral("Failed to read EPANET simple-control count"), E::EntityType::Control);
  if (!status.success) {
    return status;
  }
  QList<SourceControlAction> words;
  status = scanSourceControls(source, words);
  if (!status.success) {
    return status;
  }
  // The pairing by position rests on equal counts. With one statement more or less, each later
  // control could take its neighbour's action, and `words[n - 1]` could run past the end of the
  // list.
  if (words.size() != count) {
    return importFailure(
        E::EntityType::Control, QString(),
        QStringLiteral("Source INP control count does not match native EPANET control count"));
  }
  // Room is added to what the list already holds, because the import appends and does not replace.
  network.controls_simple.reserve(network.controls_simple.size() + count);
  // The toolkit numbers its controls from 1, the list of source words from 0; hence `n` in the
  // calls and `n - 1` in the list.
  for (int n = 1; n <= count; ++n) {
    int type = 0;
    int link = 0;
    int node = 0;
    double setting = 0.0;
    double level = 0.0;
    status = readFailure(project, EN_getcontrol(ph, n, &type, &link, &setting, &node, &level),
                         QStringLiteral("EN_getcontrol"),
                         QStringLiteral("Failed to read EPANET simple control"), E::EntityType::Control);
    if (!status.success) {
      return status;
    }
    // A simple control has no ID in the toolkit, so one is made from its index: the first becomes
    // CONTROL_1. The error messages below use the same ID.
    const QString id = QStringLiteral("CONTROL_%1").arg(n);
    // Both maps are needed: the UUID is stored in the control, and the type decides which setting
    // member a number goes to.
    if (!references.linkUuidByIndex.contains(link) || !references.linkTypeByIndex.contains(link)) {
      return unresolved(E::EntityType::Control, id,
                        QStringLiteral("Could not resolve the imported simple-control link"));
    }
    HydraulicControlSimple control;
    control.id = id;
    control.uuid = QUuid::createUuid();
    control.link_uuid = references.linkUuidByIndex.value(link);
    // The range test must come before the cast, which takes the number over as it is. The model's
    // enum therefore has to keep the toolkit's order from EN_LOWLEVEL to EN_TIMEOFDAY; reordering
    // it would turn one kind of control into another without an error.
    if (type < EN_LOWLEVEL || type > EN_TIMEOFDAY) {
      return importFailure(E::EntityType::Control, id,
                           QStringLiteral("EPANET returned an unsupported simple-control type"),
                           control.uuid);
    }
    control.type = static_cast<HydraulicControlSimpleType>(type);
    // The source word is asked before the number, as a number alone cannot tell a pump switched
    // OPEN from one set to speed 1.
    const SourceControlAction word = words[n - 1];
    if (word == SourceControlAction::Open) {
      control.action = HydraulicControlActionType::TurnOn;
    } else if (word == SourceControlAction::Closed) {
      control.action = HydraulicControlActionType::TurnOff;
    } else if (references.linkTypeByIndex.value(link) == EN_PIPE) {
      // The toolkit reads a pipe's number as a status: zero closes the pipe, any other value opens it.
      control.action =
          setting == 0.0 ? HydraulicControlActionType::TurnOff : HydraulicControlActionType::TurnOn;
    } else {
      // Pipes were handled above, so a null member here means another type without a setting in
      // the model, such as a GPV. This ends the import with a failure, whereas a rule with the
      // same problem is dropped with a warning.
      const SettingMember member = settingMember(references.linkTypeByIndex.value(link));
      if (member == nullptr) {
        return importFailure(
            E::EntityType::Control, id,
            QStringLiteral("EPANET returned a simple-control setting that cannot be represented by "
                           "the controlled link type"),
            control.uuid);
      }
      // SetSpeed marks any numeric setting, not just a pump's speed. An FCV set to 25 gets the
      // action SetSpeed and 25 in `valve_flow_m3_per_h`; the member that is filled tells what the
      // number means.
      control.action = HydraulicControlActionType::SetSpeed;
      control.setting.*member = setting;
    }
    // Only the two level types are triggered by a node. For the time types `node` is left unread,
    // since it refers to nothing.
    if (type == EN_LOWLEVEL || type == EN_HILEVEL) {
      if (!references.nodeUuidByIndex.contains(node)) {
        return unresolved(E::EntityType::Control, id,
                          QStringLiteral("Could not resolve the imported simple-control trigger node"),
                          control.uuid);
      }
      control.trigger_node_uuid = references.nodeUuidByIndex.value(node);
      int nodeType = -1;
      status = readFailure(project, EN_getnodetype(ph, node, &nodeType), QStringLiteral("EN_getnodetype"),
                           QStringLiteral("Failed to read the simple-control trigger node type"),
                           E::EntityType::Control);
      if (!status.success) {
        return status;
      }
      // The same number means different things by node type: for "BELOW 10" it is a pressure head
      // of 10 at a junction but a water level of 10 in a tank or reservoir. Only the matching
      // member is filled.
      if (nodeType == EN_JUNCTION) {
        control.trigger_pressure_head_m = level;
      } else if (nodeType == EN_RESERVOIR || nodeType == EN_TANK) {
        control.trigger_water_level_m = level;
      } else {
        return importFailure(
            E::EntityType::Control, id,
            QStringLiteral("EPANET returned an unsupported simple-control trigger node type"), control.uuid);
      }
    } else {
      // For the two time types `level` carries a time. An empty result means that it cannot be
      // held as whole unsigned seconds, and the import fails rather than store a false trigger
      // time. EN_TIMER fills the time since the start of the run, EN_TIMEOFDAY the time of day.
      const std::optional<quint64> seconds = roundedSeconds(level);
      if (!seconds) {
        return importFailure(E::EntityType::Control, id,
                             QStringLiteral("EPANET returned an invalid simple-control time value"),
                             control.uuid);
      }
      (type == EN_TIMER ? control.trigger_elapsed_time_s : control.trigger_time_of_day_s) = *seconds;
    }
    // The enabled state is not part of what EN_getcontrol returns and takes a call of its own.
    int enabled = 1;
    status = readFailure(
        project, EN_getcontrolenabled(ph, n, &enabled), QStringLiteral("EN_getcontrolenabled"),
        QStringLiteral("Failed to read EPANET simple-control enabled state"), E::EntityType::Control);
    if (!status.success) {
      return status;
    }
    control.enabled = enabled == 1;
    // The control joins the network only after each of its reads has succeeded, so no half-filled
    // control is ever stored.
    network.controls_simple.append(std::move(control));
  }
  return makeEpanetSuccess();
}

namespace {

// The toolkit's marker of an action without a numeric setting.
constexpr double kNoSetting = -1e10;

// Shifts the toolkit's statuses 1 to 3 onto the model's enum, which starts at 0: 2 becomes the
// enumerator with value 1. Any other number, 0 included, gives no value, and the callers turn that
// into an import failure.
std::optional<HydraulicControlRuleStatus> ruleStatus(int status) {
  if (status < 1 || status > 3) {
    return std::nullopt;
  }
  return static_cast<HydraulicControlRuleStatus>(status - 1);
}

// Reads the rules of a project one by one and tells two outcomes apart. A failed status ends the
// whole import; a rule the model cannot hold is reported with success plus a separate signal, so
// that the import goes on with the next rule. It keeps references only, so the project, the result
// and the import references must outlive it.
class RuleImporter {
public:
  RuleImporter(EpanetProject& project, EpanetResultImport& result, const ImportReferences& references)
      : project_(project), result_(result), refs_(references) {}

  HydraulicSimulationStatus run();
  // `keepRule` is only ever set to false here, never to true, so the caller must start with true.
  // When it is cleared the warning has already been added.
  HydraulicSimulationStatus action(const QString& ruleId, int ruleIndex, int actionIndex, bool elseAction,
                                   HydraulicControlRuleAction& action, bool& keepRule);

private:
  // A non-empty `leftOut` on return means that the rule has to be dropped. It is the text of the
  // warning, which the caller adds.
  HydraulicSimulationStatus premise(const HydraulicControlRule& rule, int ruleIndex, int premiseIndex,
                                    HydraulicControlRulePremise& premise, QString& leftOut);

  EpanetProject& project_;
  // Receives both the finished rules, through its network, and the warnings about those left out.
  EpanetResultImport& result_;
  const ImportReferences& refs_;
};

// Reads one premise and spreads the toolkit's single `value` over the member that fits the
// variable. Numbers are checked before they are cast to the model's enums. `premise` may be partly
// filled when the status is a failure or `leftOut` is set.
HydraulicSimulationStatus RuleImporter::premise(const HydraulicControlRule& rule, int ruleIndex,
                                                int premiseIndex, HydraulicControlRulePremise& premise,
                                                QString& leftOut) {
  int logop = 0;
  int object = 0;
  int objIndex = 0;
  int variable = 0;
  int relop = 0;
  int status = 0;
  double value = 0.0;
  HydraulicSimulationStatus result =
      readFailure(project_,
                  EN_getpremise(project_.handle(), ruleIndex, premiseIndex, &logop, &object, &objIndex,
                                &variable, &relop, &status, &value),
                  QStringLiteral("EN_getpremise"), QStringLiteral("Failed to read EPANET rule premise"),
                  E::EntityType::Rule);
  if (!result.success) {
    return result;
  }
  // The first premise opens the rule and is always stored as If, so its logical operator is
  // neither checked nor used.
  const bool first = premiseIndex == 1;
  if ((!first && (logop < 1 || logop > 3)) || object < EN_R_NODE || object > EN_R_SYSTEM || variable < 0 ||
      variable > EN_R_DRAINTIME || relop < 0 || relop > EN_R_ABOVE) {
    return importFailure(E::EntityType::Rule, rule.id,
                         QStringLiteral("EPANET returned an unsupported rule premise enum value"), rule.uuid);
  }
  // The casts depend on the model's enums following the toolkit's order. The operator starts at 1
  // in the toolkit and at 0 in the model, so 3 becomes 2; the object is counted from EN_R_NODE, so
  // a node becomes 0 and a link 1. Variable and comparison are taken over unshifted.
  premise.logical_operator = first ? HydraulicControlRuleLogicalOperator::If
                                   : static_cast<HydraulicControlRuleLogicalOperator>(logop - 1);
  premise.object_type = static_cast<HydraulicControlRuleObject>(object - EN_R_NODE);
  premise.variable = static_cast<HydraulicControlRuleVariable>(variable);
  premise.comparison = static_cast<HydraulicControlRuleOperator>(relop);
  // A premise about the system, such as one on the clock time, has no object, and its
  // `object_uuid` stays as constructed.
  if (object == EN_R_NODE) {
    if (!refs_.nodeUuidByIndex.contains(objIndex)) {
      return unresolved(E::EntityType::Rule, rule.id,
                        QStringLiteral("Could not resolve a node referenced by an imported rule premise"),
                        rule.uuid);
    }
    premise.object_uuid = refs_.nodeUuidByIndex.value(objIndex);
  } else if (object == EN_R_LINK) {
    if (!refs_.linkUuidByIndex.contains(objIndex)) {
      return unresolved(E::EntityType::Rule, rule.id,
                        QStringLiteral("Could not resolve a link referenced by an imported rule premise"),
                        rule.uuid);
    }
    premise.object_uuid = refs_.linkUuidByIndex.value(objIndex);
  }
  switch (variable) {
    case EN_R_DEMAND:
      premise.demand_m3_per_h = value;
      break;
    // Both variables fill the same member; `premise.variable` still tells which of them the rule
    // named.
    case EN_R_HEAD:
    case EN_R_GRADE:
      premise.hydraulic_head_m = value;
      break;
    case EN_R_LEVEL:
      premise.water_level_m = value;
      break;
    case EN_R_PRESSURE:
      premise.pressure_head_m = value;
      break;
    case EN_R_FLOW:
      premise.flow_m3_per_h = value;
      break;
    // The one variable whose operand arrives in `status` and not in `value`.
    case EN_R_STATUS:
      premise.status = ruleStatus(status);
      if (!premise.status) {
        return importFailure(E::EntityType::Rule, rule.id,
                             QStringLiteral("EPANET returned an unsupported rule status premise"));
      }
      break;
    case EN_R_SETTING: {
      // A SETTING premise on anything but a link has no member, and a link of unknown type is
      // looked up as -1, which has none either. Both take the way of a type without a setting: the
      // rule is dropped.
      const SettingMember member =
          object == EN_R_LINK ? settingMember(refs_.linkTypeByIndex.value(objIndex, -1)) : nullptr;
      if (member == nullptr) {
        leftOut =
            QStringLiteral(
                "Rule %1 contains a SETTING premise for a link type the current VELTO control-setting model "
                "cannot represent; the rule was not imported.")
                .arg(rule.id);
        // Success here only means that reading worked; the caller has to look at `leftOut` before
        // it uses the premise.
        return makeEpanetSuccess();
      }
      premise.link_setting.*member = value;
      break;
    }
    case EN_R_POWER:
      leftOut = QStringLiteral(
                    "Rule %1 contains a POWER premise that the bundled EPANET 2.3 rule engine cannot execute "
                    "through "
                    "the VELTO rule builder; the rule was not imported.")
                    .arg(rule.id);
      return makeEpanetSuccess();
    // Only the four time variables get here: the range check above rejected numbers beyond
    // EN_R_DRAINTIME, and all others have a case. A variable added to the range without a case
    // would be stored as a drain time.
    default: {
      const std::optional<quint64> seconds = roundedSeconds(value);
      if (!seconds) {
        return importFailure(E::EntityType::Rule, rule.id,
                             QStringLiteral("EPANET returned an invalid rule time value"));
      }
      (variable == EN_R_TIME        ? premise.elapsed_time_s
       : variable == EN_R_CLOCKTIME ? premise.time_of_day_s
       : variable == EN_R_FILLTIME  ? premise.fill_time_s
                                    : premise.drain_time_s) = *seconds;
      break;
    }
  }
  return makeEpanetSuccess();
}

// Reads one THEN or ELSE action, which sets either a status or a number, never both. The two lists
// differ only in the toolkit call; indices start at 1 in each.
HydraulicSimulationStatus RuleImporter::action(const QString& ruleId, int ruleIndex, int actionIndex,
                                               bool elseAction, HydraulicControlRuleAction& action,
                                               bool& keepRule) {
  int link = 0;
  int status = 0;
  double setting = kNoSetting;
  const int code =
      elseAction ? EN_getelseaction(project_.handle(), ruleIndex, actionIndex, &link, &status, &setting)
                 : EN_getthenaction(project_.handle(), ruleIndex, actionIndex, &link, &status, &setting);
  HydraulicSimulationStatus result = readFailure(
      project_, code, elseAction ? QStringLiteral("EN_getelseaction") : QStringLiteral("EN_getthenaction"),
      QStringLiteral("Failed to read EPANET rule action"), E::EntityType::Rule);
  if (!result.success) {
    return result;
  }
  if (!refs_.linkUuidByIndex.contains(link) || !refs_.linkTypeByIndex.contains(link)) {
    return unresolved(E::EntityType::Rule, ruleId,
                      QStringLiteral("Could not resolve a link referenced by an imported rule action"));
  }
  action.link_uuid = refs_.linkUuidByIndex.value(link);
  // The comparison is exact on purpose: the marker is a fixed constant, not a computed value, and
  // any other number, 0 included, is a real setting.
  if (setting == kNoSetting) {
    action.status = ruleStatus(status);
    if (!action.status) {
      return importFailure(E::EntityType::Rule, ruleId,
                           QStringLiteral("EPANET returned an unsupported rule action status"));
    }
    return makeEpanetSuccess();
  }
  // Pipes have no setting member, so a rule that gives a pipe a number is dropped, while a simple
  // control turns such a number into open or closed.
  const SettingMember member = settingMember(refs_.linkTypeByIndex.value(link));
  if (member == nullptr) {
    keepRule = false;
    appendImportWarning(
        result_,
        QStringLiteral("Rule %1 contains a numeric action setting for a link type the current VELTO "
                       "control-setting model cannot represent; the rule was not imported.")
            .arg(ruleId),
        E::EntityType::Rule);
    return makeEpanetSuccess();
  }
  action.setting.*member = setting;
  return makeEpanetSuccess();
}

// Builds each rule from its ID, its counts, its premises, its actions and its enabled state, in
// that order, and appends it last. A rule that is left out uses up its index but adds nothing to
// the network. After a failure the rules appended so far remain in the result.
HydraulicSimulationStatus RuleImporter::run() {
  const EN_Project ph = project_.handle();
  int count = 0;
  HydraulicSimulationStatus status = readFailure(
      project_, EN_getcount(ph, EN_RULECOUNT, &count), QStringLiteral("EN_getcount(EN_RULECOUNT)"),
      QStringLiteral("Failed to read EPANET rule count"), E::EntityType::Rule);
  if (!status.success) {
    return status;
  }
  // Reserved exactly: a list that grows to its size holds the old and the new block at once.
  result_.network.controls_rules.reserve(result_.network.controls_rules.size() + count);
  for (int r = 1; r <= count; ++r) {
    // EN_MAXID does not count the terminating null, so the buffer is one byte longer.
    char idBuffer[EN_MAXID + 1] = {};
    status = readFailure(project_, EN_getruleID(ph, r, idBuffer), QStringLiteral("EN_getruleID"),
                         QStringLiteral("Failed to read EPANET rule ID"), E::EntityType::Rule);
    if (!status.success) {
      return status;
    }
    HydraulicControlRule rule;
    rule.id = toolkitText(idBuffer, EN_MAXID + 1);
    rule.uuid = QUuid::createUuid();
    rule.enabled = true;
    int premises = 0;
    int thens = 0;
    int elses = 0;
    // The three counts bound the loops below; the priority goes straight into the rule.
    status = readFailure(project_, EN_getrule(ph, r, &premises, &thens, &elses, &rule.priority),
                         QStringLiteral("EN_getrule"), QStringLiteral("Failed to read EPANET rule summary"),
                         E::EntityType::Rule);
    if (!status.success) {
      return status;
    }
    rule.premises.reserve(premises);
    rule.actions_then.reserve(thens);
    rule.actions_else.reserve(elses);
    // Empty as long as the rule can be kept. The loop stops at the first premise that fills it, so
    // a rule gets one warning however many of its premises do not fit.
    QString leftOut;
    for (int p = 1; p <= premises && leftOut.isEmpty(); ++p) {
      HydraulicControlRulePremise premise;
      status = this->premise(rule, r, p, premise, leftOut);
      if (!status.success) {
        return status;
      }
      rule.premises.append(premise);
    }
    if (!leftOut.isEmpty()) {
      // The rule ends here with its actions unread, so an unresolved link in one of them does not
      // fail the import.
      appendImportWarning(result_, leftOut, E::EntityType::Rule);
      continue;
    }
    bool keep = true;
    // Pass 0 reads the THEN actions, pass 1 the ELSE actions. With two THEN and one ELSE the
    // indices read are 1, 2 and then 1 again. Clearing `keep` ends both loops.
    for (int pass = 0; pass < 2 && keep; ++pass) {
      const int actions = pass == 0 ? thens : elses;
      for (int a = 1; a <= actions && keep; ++a) {
        HydraulicControlRuleAction ruleAction;
        status = action(rule.id, r, a, pass == 1, ruleAction, keep);
        if (!status.success) {
          return status;
        }
        (pass == 0 ? rule.actions_then : rule.actions_else).append(ruleAction);
      }
    }
    // No warning is added here, since `action` did so when it cleared `keep`.
    if (!keep) {
      continue;
    }
    int enabled = 1;
    status = readFailure(project_, EN_getruleenabled(ph, r, &enabled), QStringLiteral("EN_getruleenabled"),
                         QStringLiteral("Failed to read EPANET rule enabled state"), E::EntityType::Rule);
    if (!status.success) {
      return status;
    }
    rule.enabled = enabled == 1;
    result_.network.controls_rules.append(std::move(rule));
  }
  return makeEpanetSuccess();
}

}  // namespace

// Takes the whole import result, not just the network as the simple controls do, because a rule
// that is left out adds a warning to it.
HydraulicSimulationStatus importRules(EpanetProject& project, EpanetResultImport& result,
                                      const ImportReferences& references) {
  return RuleImporter(project, result, references).run();
}

}  // namespace velto::simulation
