#pragma once

// What the toolkit needs of a simple control and of a rule beyond their numbers: a supported kind,
// a setting that fits the controlled pump or valve, a trigger node of the right kind, premises
// and actions its rule language can say. The network validator judges every control with these
// checks before a run, and the network builder asks the same checks again of the network it
// builds, so that a control the validator accepted is one the builder can add.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QString>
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

// The first check a control fails: the operation of its failure and its message.
struct ControlRefusal {
  HydraulicSimulationStatusEnums::Operation operation;
  QString message;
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

std::optional<ControlRefusal> simpleControlRefusal(const model::HydraulicControlSimple& control,
                                                   const ControlTargets& targets);
std::optional<ControlRefusal> ruleRefusal(const model::HydraulicControlRule& rule,
                                          const ControlTargets& targets);

}  // namespace velto::simulation::EpanetControlChecks
