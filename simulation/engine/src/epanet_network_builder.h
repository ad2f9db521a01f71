#pragma once

// Loads one prepared network into an in-memory toolkit project through the toolkit's API and
// records every entity's toolkit index in the index registry. One builder serves one build: the
// run engine makes it over its project and registry, calls build once and destroys it.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include "epanet_index_registry.h"
#include "epanet_network_builder_support.h"

#include <QHash>
#include <QString>
#include <QUuid>

namespace velto::simulation {

class EpanetProject;

class EpanetNetworkBuilder {
public:
  // Both must outlive the builder; the builder touches neither when destroyed.
  EpanetNetworkBuilder(EpanetProject& project, EpanetIndexRegistry& registry);

  // Registers every ID, then adds patterns, curves, nodes, links, metadata, controls and rules in
  // that order. Every failed step becomes an Error diagnostic on the project and the build goes
  // on; the result is the first failure, or success. Once memory has run short (a failed
  // allocation took the run's memory reserve) the build ends before its next record and fails.
  HydraulicSimulationStatus build(const model::NetworkHydraulic& network);

  // The per-kind steps of build, one record each; they need the tables of the registration pass.
  HydraulicSimulationStatus addPatternTime(const model::HydraulicPatternTime& pattern);
  HydraulicSimulationStatus configureConstantDemandPattern(const model::NetworkHydraulic& network);
  HydraulicSimulationStatus configureDefaultDemandPattern(const model::NetworkHydraulic& network);
  HydraulicSimulationStatus configureGlobalEnergyPattern(const model::NetworkHydraulic& network);

  HydraulicSimulationStatus addCurveTankVolume(const model::HydraulicCurveTankVolume& curve);
  HydraulicSimulationStatus addCurvePumpHead(const model::HydraulicCurvePumpHead& curve);
  HydraulicSimulationStatus addCurvePumpEfficiency(const model::HydraulicCurvePumpEfficiency& curve);
  HydraulicSimulationStatus addCurveValveHeadloss(const model::HydraulicCurveValveHeadloss& curve);
  HydraulicSimulationStatus addCurveValveCharacteristic(
      const model::HydraulicCurveValveCharacteristic& curve);
  HydraulicSimulationStatus addCurveGeneric(const model::HydraulicCurveGeneric& curve);

  HydraulicSimulationStatus addNodeJunction(const model::HydraulicNodeJunction& junction);
  HydraulicSimulationStatus addNodeReservoir(const model::HydraulicNodeReservoir& reservoir);
  HydraulicSimulationStatus addNodeTank(const model::HydraulicNodeTank& tank);

  HydraulicSimulationStatus addLinkPipe(const model::HydraulicLinkPipe& pipe);
  HydraulicSimulationStatus addLinkPump(const model::HydraulicLinkPump& pump);
  HydraulicSimulationStatus addLinkValve(const model::HydraulicLinkValve& valve);

  // Rebuild the node and link maps of the registry from the project's numbering by ID.
  HydraulicSimulationStatus refreshNodeIndices(const model::NetworkHydraulic& network);
  HydraulicSimulationStatus refreshLinkIndices(const model::NetworkHydraulic& network);

  HydraulicSimulationStatus addControlSimple(const model::HydraulicControlSimple& control);
  HydraulicSimulationStatus addControlRule(const model::HydraulicControlRule& rule);

  // The first pipe, pump or valve map that holds the link with a non-zero index decides.
  bool resolveLinkIndex(const QUuid& link, int& index) const;
  // The link's toolkit ID from the pipe, pump or valve table; false (empty id) when none has it.
  bool resolveLinkId(const QUuid& link, QString& id) const;
  // The rule in the toolkit's rule language once the control checks accept it; text is replaced
  // only on success.
  HydraulicSimulationStatus buildControlRuleText(const model::HydraulicControlRule& rule,
                                                 QString& text) const;

  const QString& constantDemandPatternId() const { return constantDemandPatternId_; }

private:
  void clearTables();
  void registerBackendIds(const model::NetworkHydraulic& network, HydraulicSimulationStatus& result);
  void addMetadata(const model::NetworkHydraulic& network, HydraulicSimulationStatus& result);
  HydraulicSimulationStatus configureOptionPattern(const QUuid& patternUuid, int option,
                                                   const QString& functionName, const QString& resolveMessage,
                                                   const QString& failureMessage);
  HydraulicSimulationStatus setPumpEfficiency(const model::HydraulicLinkPump& pump, int index);
  HydraulicSimulationStatus setPumpEnergyPrice(const model::HydraulicLinkPump& pump, int index);
  HydraulicSimulationStatus setPumpHeadOrPower(const model::HydraulicLinkPump& pump, int index);
  HydraulicSimulationStatus appendRulePremise(const model::HydraulicControlRule& rule, qsizetype position,
                                              QStringList& lines) const;
  HydraulicSimulationStatus appendRuleActions(const model::HydraulicControlRule& rule,
                                              const QList<model::HydraulicControlRuleAction>& actions,
                                              const QString& keyword, QStringList& lines) const;

  HydraulicSimulationStatus buildAll(const model::NetworkHydraulic& network);

  EpanetProject& project_;
  EpanetIndexRegistry& registry_;
  unsigned spendsAtStart_ = 0;
  EpanetBackendIdTable nodeBackendIds_;
  EpanetBackendIdTable patternBackendIds_;
  EpanetBackendIdTable tankVolumeCurveBackendIds_;
  EpanetBackendIdTable pumpHeadCurveBackendIds_;
  QHash<QUuid, QList<model::HydraulicCurvePumpHeadPoint>> pumpHeadCurvePoints_;
  EpanetBackendIdTable pumpEfficiencyCurveBackendIds_;
  EpanetBackendIdTable valveHeadlossCurveBackendIds_;
  EpanetBackendIdTable valveCharacteristicCurveBackendIds_;
  EpanetBackendIdTable genericCurveBackendIds_;
  EpanetBackendIdTable pipeBackendIds_;
  EpanetBackendIdTable pumpBackendIds_;
  EpanetBackendIdTable valveBackendIds_;
  QHash<QUuid, model::HydraulicLinkValveType> valveTypes_;
  EpanetBackendIdTable simpleControlBackendIds_;
  EpanetBackendIdTable ruleBackendIds_;
  QString constantDemandPatternId_;
};

}  // namespace velto::simulation
