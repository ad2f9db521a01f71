// The run's refusals an editor asks before it saves a library item or a rule: the run's own
// checks, asked of the network with the record in place, so that what every later run would
// refuse is refused at the edit, in the run's words.

#include <velto/app/hydraulic_data.h>

#include <velto/model/uuid.h>
#include <velto/simulation/epanet_edit_refusals.h>

#include <tuple>

namespace velto::app {

using namespace velto::model;

namespace {

// The lists of the records these checks serve, one member pointer type each, so that a record's
// type finds its list.
constexpr auto edited_lists =
    std::make_tuple(&NetworkHydraulic::pipe_materials, &NetworkHydraulic::patterns_time,
                    &NetworkHydraulic::curves_tank_volume, &NetworkHydraulic::curves_pump_head,
                    &NetworkHydraulic::curves_pump_efficiency, &NetworkHydraulic::curves_valve_headloss,
                    &NetworkHydraulic::curves_valve_characteristic, &NetworkHydraulic::curves_generic,
                    &NetworkHydraulic::controls_rules);

template <class Record>
QList<Record>& recordList(NetworkHydraulic& network) {
  return network.*std::get<QList<Record> NetworkHydraulic::*>(edited_lists);
}

}  // namespace

template <class Record>
QString hydraulicRunRefusal(const NetworkHydraulic& network, const Record& record) {
  // The lists are shared with the live network; only the edited one is copied.
  NetworkHydraulic after = network;
  QList<Record>& list = recordList<Record>(after);
  bool replaced = false;
  if (!record.uuid.isNull()) {
    for (Record& stored : list) {
      if (stored.uuid == record.uuid) {
        stored = record;
        replaced = true;
        break;
      }
    }
  }
  if (!replaced) {
    // A new record gets its UUID when it is added; any fresh one stands in for it here.
    Record added = record;
    added.uuid = createUuidV7();
    list.append(std::move(added));
  }
  QStringList reasons;
  for (const simulation::HydraulicSimulationStatus& failure :
       simulation::epanetEditRefusals(network, after)) {
    reasons.append(simulation::epanetRefusalText(failure));
  }
  return reasons.join(QLatin1Char('\n'));
}

template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicPipeMaterial&);
template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicPatternTime&);
template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicCurveTankVolume&);
template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicCurvePumpHead&);
template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicCurvePumpEfficiency&);
template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicCurveValveHeadloss&);
template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicCurveValveCharacteristic&);
template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicCurveGeneric&);
template QString hydraulicRunRefusal(const NetworkHydraulic&, const HydraulicControlRule&);

namespace {

HydraulicClauseRunRefusal clauseRunRefusal(const std::optional<simulation::EpanetClauseRefusal>& refusal) {
  if (!refusal) {
    return {};
  }
  return {refusal->message, refusal->field, refusal->filled};
}

}  // namespace

HydraulicClauseRunRefusal hydraulicRulePremiseRunRefusal(const NetworkHydraulic& network,
                                                         const HydraulicControlRulePremise& premise) {
  return clauseRunRefusal(simulation::epanetRulePremiseRefusal(network, premise));
}

HydraulicClauseRunRefusal hydraulicRuleActionRunRefusal(const NetworkHydraulic& network,
                                                        const HydraulicControlRuleAction& action) {
  return clauseRunRefusal(simulation::epanetRuleActionRefusal(network, action));
}

}  // namespace velto::app
