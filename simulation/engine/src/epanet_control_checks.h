#pragma once

// What the toolkit needs of a simple control and of a rule beyond their numbers: a supported kind,
// a setting that fits the controlled pump or valve, a trigger node of the right kind, premises
// and actions its rule language can say. The network validator judges every control with these
// checks before a run, and the network builder asks the same checks again of the network it
// builds, so that a control the validator accepted is one the builder can add.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace velto::simulation::EpanetControlChecks {

enum class LinkKind { None, Pipe, Pump, Valve };
enum class NodeKind { None, Junction, Reservoir, Tank };

// The links and nodes a control may name, as the caller knows them (the validator from the
// network, the builder from what it has added).
class ControlTargets {
public:
  virtual LinkKind linkKind(const QUuid& link) const = 0;
  // Only asked for a link whose kind is Valve.
  virtual model::HydraulicLinkValveType valveType(const QUuid& valve) const = 0;
  virtual NodeKind nodeKind(const QUuid& node) const = 0;

protected:
  ~ControlTargets() = default;
};

// The first check a control fails: the operation of its failure and its message. When a
// premise's or an action's value is missing from the field its variable or link takes, field names
// that field and filled the fields that hold values instead (model field names, such as
// "water_level_m"), so that an editor can point at both.
struct ControlRefusal {
  HydraulicSimulationStatusEnums::Operation operation;
  QString message;
  QString field;
  QStringList filled;
};

// The one value of the setting that the controlled link's kind takes, when the setting holds
// exactly one value and it is that one; it may be non-finite. Nothing for a pipe, a GPV, an
// unknown link or any other setting.
std::optional<double> linkSettingValue(const QUuid& link, const model::HydraulicControlLinkSetting& setting,
                                       const ControlTargets& targets);

// The one numeric value of a premise that its variable takes (times as seconds), when the premise
// holds exactly one numeric value; nothing for a STATUS premise or any other premise.
std::optional<double> rulePremiseValue(const model::HydraulicControlRulePremise& premise,
                                       const ControlTargets& targets);

// The links and nodes of a network that have one of the named UUIDs, enabled or not (a control
// naming a disabled one is the reference checks' finding). Only named ones are kept, so that
// judging the controls of a large network costs one pass over it.
class NetworkControlTargets final : public ControlTargets {
public:
  NetworkControlTargets(const model::NetworkHydraulic& network, QSet<QUuid> named);

  LinkKind linkKind(const QUuid& link) const override;
  model::HydraulicLinkValveType valveType(const QUuid& valve) const override;
  NodeKind nodeKind(const QUuid& node) const override;

private:
  QHash<QUuid, LinkKind> links_;
  QHash<QUuid, model::HydraulicLinkValveType> valveTypes_;
  QHash<QUuid, NodeKind> nodes_;
};

// The links and nodes the network's simple controls and rules name.
QSet<QUuid> controlNamedUuids(const model::NetworkHydraulic& network);

// One premise of a rule, at the first place (first) or a later one.
std::optional<ControlRefusal> premiseRefusal(const model::HydraulicControlRulePremise& premise, bool first,
                                             const ControlTargets& targets);
// The THEN or the ELSE actions of a rule.
std::optional<ControlRefusal> actionsRefusal(const QList<model::HydraulicControlRuleAction>& actions,
                                             const ControlTargets& targets);

std::optional<ControlRefusal> simpleControlRefusal(const model::HydraulicControlSimple& control,
                                                   const ControlTargets& targets);
std::optional<ControlRefusal> ruleRefusal(const model::HydraulicControlRule& rule,
                                          const ControlTargets& targets);

}  // namespace velto::simulation::EpanetControlChecks
