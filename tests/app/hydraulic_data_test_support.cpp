#include "hydraulic_data_test_support.h"

#include "network_test_support.h"

#include <velto/app/hydraulic_edit_transaction_capture.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>

namespace velto::test {

using namespace velto::model;
using velto::app::HydraulicData;
using velto::app::HydraulicEditTransactionCapture;
using velto::app::InfrastructureEntity;

SignalLog::SignalLog(HydraulicData& data) {
  const auto plain = [this](const char* name) {
    return [this, name]() { entries.append(QString::fromLatin1(name)); };
  };
  QObject::connect(&data, &HydraulicData::signalLogicalEditRecorded, &context,
                   [this](const QByteArray& frame) {
                     entries.append(QStringLiteral("recorded"));
                     frames.append(frame);
                   });
  QObject::connect(&data, &HydraulicData::signalLogicalEditCaptureFailed, &context,
                   [this](const QString& reason) {
                     entries.append(QStringLiteral("captureFailed"));
                     failures.append(reason);
                   });
  QObject::connect(&data, &HydraulicData::signalNetworkLoaded, &context, plain("loaded"));
  QObject::connect(&data, &HydraulicData::signalWaterQualityOptionsChanged, &context,
                   plain("qualityOptions"));
  QObject::connect(&data, &HydraulicData::signalSimulationResultTimelineChanged,
                   [this](bool available) { entries.append(QStringLiteral("results:%1").arg(available)); });
  QObject::connect(
      &data, &HydraulicData::signalWaterQualitySimulationResultTimelineChanged,
      [this](bool available) { entries.append(QStringLiteral("qualityResults:%1").arg(available)); });
  QObject::connect(&data, &HydraulicData::signalCurrentSimulationResultChanged,
                   [this](int index) { entries.append(QStringLiteral("index:%1").arg(index)); });
  QObject::connect(&data, &HydraulicData::signalSimulationHeadlossFormulaChanged, &context,
                   plain("headloss"));
  QObject::connect(
      &data, &HydraulicData::signalNetworkGeometryChanged, &context,
      [this](unsigned long long revision) { entries.append(QStringLiteral("geometry:%1").arg(revision)); });
  QObject::connect(&data, &HydraulicData::signalBoundingBoxWgs84Changed, &context, plain("box"));
  QObject::connect(&data, &HydraulicData::signalNodeChanged, &context,
                   [this](InfrastructureEntity kind, const QUuid&) {
                     entries.append(QStringLiteral("node:%1").arg(int(kind)));
                   });
  QObject::connect(&data, &HydraulicData::signalDemandPointChanged, &context, plain("demandPoint"));
  QObject::connect(&data, &HydraulicData::signalDemandPointAttachmentSelectionRequested,
                   plain("attachmentRequest"));
  QObject::connect(&data, &HydraulicData::signalLinkChanged, &context,
                   [this](InfrastructureEntity kind, const QUuid&) {
                     entries.append(QStringLiteral("link:%1").arg(int(kind)));
                   });
  QObject::connect(&data, &HydraulicData::signalEntityLocateRequested,
                   [this](InfrastructureEntity kind, const QUuid&) {
                     entries.append(QStringLiteral("locate:%1").arg(int(kind)));
                   });
  QObject::connect(&data, &HydraulicData::signalSelectedTank, &context, plain("selectedTank"));
  QObject::connect(&data, &HydraulicData::signalSelectedReservoir, &context, plain("selectedReservoir"));
  QObject::connect(&data, &HydraulicData::signalSelectedJunction, &context, plain("selectedJunction"));
  QObject::connect(&data, &HydraulicData::signalSelectedPipe, &context, plain("selectedPipe"));
  QObject::connect(&data, &HydraulicData::signalSelectedPump, &context, plain("selectedPump"));
  QObject::connect(&data, &HydraulicData::signalSelectedValve, &context, plain("selectedValve"));
  QObject::connect(&data, &HydraulicData::signalSelectedDemandPoint, &context, plain("selectedDemandPoint"));
}

QStringList SignalLog::only(const QStringList& names) const {
  QStringList kept;
  for (const auto& entry : entries) {
    if (names.contains(entry.section(QLatin1Char(':'), 0, 0))) {
      kept.append(entry);
    }
  }
  return kept;
}

QByteArray networkImage(const NetworkHydraulic& network) {
  return ModelCodec<NetworkHydraulic>::encode(network);
}

namespace {

template <class Record>
void collectUuids(const QList<Record>& list, QSet<QUuid>& uuids) {
  for (const auto& record : list) {
    uuids.insert(record.uuid);
  }
}

QSet<QUuid> allUuids(const NetworkHydraulic& n) {
  QSet<QUuid> uuids{n.uuid};
  collectUuids(n.pipe_materials, uuids);
  collectUuids(n.patterns_time, uuids);
  collectUuids(n.curves_tank_volume, uuids);
  collectUuids(n.curves_pump_head, uuids);
  collectUuids(n.curves_pump_efficiency, uuids);
  collectUuids(n.curves_valve_headloss, uuids);
  collectUuids(n.curves_valve_characteristic, uuids);
  collectUuids(n.curves_generic, uuids);
  collectUuids(n.nodes_reservoirs, uuids);
  collectUuids(n.nodes_junctions, uuids);
  collectUuids(n.nodes_tanks, uuids);
  collectUuids(n.demand_points, uuids);
  collectUuids(n.links_pipes, uuids);
  collectUuids(n.links_pumps, uuids);
  collectUuids(n.links_valves, uuids);
  collectUuids(n.controls_simple, uuids);
  collectUuids(n.controls_rules, uuids);
  collectUuids(n.map_labels, uuids);
  uuids.remove(QUuid());
  return uuids;
}

template <class Record>
bool applyEdit(QList<Record>& list, const ModelEntityEdit& edit) {
  qsizetype index = -1;
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (list.at(i).uuid == edit.entityUuid) {
      index = i;
      break;
    }
  }
  if (!edit.after) {
    if (index < 0) {
      return false;
    }
    list.removeAt(index);
    return true;
  }
  const auto record = ModelCodec<Record>::decode(*edit.after);
  if (!record) {
    return false;
  }
  if (index < 0) {
    list.append(*record);
  } else {
    list[index] = *record;
  }
  return true;
}

}  // namespace

QSet<QUuid> changedEntities(const NetworkHydraulic& before, const NetworkHydraulic& after) {
  QSet<QUuid> changed;
  for (const QUuid& uuid : allUuids(before) | allUuids(after)) {
    const auto a = HydraulicEditTransactionCapture::image(before, uuid);
    const auto b = HydraulicEditTransactionCapture::image(after, uuid);
    if (a.entityType != b.entityType || a.image != b.image) {
      changed.insert(uuid);
    }
  }
  return changed;
}

bool applyFrame(NetworkHydraulic& n, const QByteArray& frame) {
  const auto transaction = ModelEditTransactionCodec::decode(frame);
  if (!transaction) {
    return false;
  }
  for (const auto& edit : transaction->edits) {
    const QString& type = edit.entityType;
    bool ok = false;
    if (type == QLatin1String(kNetworkHydraulicRootEntityType)) {
      const auto root = edit.after ? decodeHydraulicRootImage(*edit.after) : std::nullopt;
      ok = root && applyHydraulicRootMetadata(n, *root);
    } else if (type == "HydraulicPipeMaterial") {
      ok = applyEdit(n.pipe_materials, edit);
    } else if (type == "HydraulicPatternTime") {
      ok = applyEdit(n.patterns_time, edit);
    } else if (type == "HydraulicCurveTankVolume") {
      ok = applyEdit(n.curves_tank_volume, edit);
    } else if (type == "HydraulicCurvePumpHead") {
      ok = applyEdit(n.curves_pump_head, edit);
    } else if (type == "HydraulicCurvePumpEfficiency") {
      ok = applyEdit(n.curves_pump_efficiency, edit);
    } else if (type == "HydraulicCurveValveHeadloss") {
      ok = applyEdit(n.curves_valve_headloss, edit);
    } else if (type == "HydraulicCurveValveCharacteristic") {
      ok = applyEdit(n.curves_valve_characteristic, edit);
    } else if (type == "HydraulicCurveGeneric") {
      ok = applyEdit(n.curves_generic, edit);
    } else if (type == "HydraulicNodeReservoir") {
      ok = applyEdit(n.nodes_reservoirs, edit);
    } else if (type == "HydraulicNodeJunction") {
      ok = applyEdit(n.nodes_junctions, edit);
    } else if (type == "HydraulicNodeTank") {
      ok = applyEdit(n.nodes_tanks, edit);
    } else if (type == "HydraulicDemandPoint") {
      ok = applyEdit(n.demand_points, edit);
    } else if (type == "HydraulicLinkPipe") {
      ok = applyEdit(n.links_pipes, edit);
    } else if (type == "HydraulicLinkPump") {
      ok = applyEdit(n.links_pumps, edit);
    } else if (type == "HydraulicLinkValve") {
      ok = applyEdit(n.links_valves, edit);
    } else if (type == "HydraulicControlSimple") {
      ok = applyEdit(n.controls_simple, edit);
    } else if (type == "HydraulicControlRule") {
      ok = applyEdit(n.controls_rules, edit);
    } else if (type == "HydraulicMapLabel") {
      ok = applyEdit(n.map_labels, edit);
    }
    if (!ok) {
      return false;
    }
  }
  return true;
}

SampleNetwork buildSampleNetwork(HydraulicData& data) {
  SampleNetwork s;
  NetworkHydraulic network;
  network.uuid = QUuid::createUuid();
  network.name = QStringLiteral("sample");
  data.replaceNetworkHydraulic(network, {});
  s.j1 = data.addJunction(equatorAt(0), std::nullopt);
  s.j2 = data.addJunction(equatorAt(100), 20.0);
  s.j3 = data.addJunction(equatorAt(200), std::nullopt);
  s.j4 = data.addJunction(at(0.002, 0.001), std::nullopt);
  s.reservoir = data.addReservoir(at(-0.001, 0.0), std::nullopt);
  s.tank = data.addTank(at(0.003, 0.0), std::nullopt);
  s.pipe12 = data.addPipe(s.j1, s.j2, {equatorAt(50)});
  s.pipe23 = data.addPipe(s.j2, s.j3, {equatorAt(130), equatorAt(160)});
  s.pipeR1 = data.addPipe(s.reservoir, s.j1, {});
  s.pipe34 = data.addPipe(s.j3, s.j4, {});
  s.pump = data.addPump(s.j3, s.tank, at(0.0025, 0.0));
  s.valve = data.addValve(s.j4, s.tank, at(0.0025, 0.001));
  s.demandPoint = data.addDemandPoint(equatorAt(10));
  data.attachDemandPointToJunction(s.demandPoint, s.j1);
  data.addDemandPointDemand(s.demandPoint, HydraulicDemand{QStringLiteral("home"), 1.5, {}, {}, {}, {}});
  s.demandPointOnPipe = data.addDemandPoint(equatorAt(140));
  data.attachDemandPointToPipe(s.demandPointOnPipe, s.pipe23, 0.4);
  data.addJunctionDemand(s.j2, HydraulicDemand{QStringLiteral("base"), 2.0, {}, {}, {}, {}});
  s.pattern = data.addPatternTime(HydraulicPatternTime{QStringLiteral("PAT"), {}, {1.0, 1.2}, {}});
  s.tankCurve =
      data.addCurveTankVolume(HydraulicCurveTankVolume{QStringLiteral("TC"), {}, {{0, 0}, {5, 100}}, {}});
  // Every curve has the points the run needs: a curve any run refuses cannot be added.
  s.pumpEfficiencyCurve =
      data.addCurvePumpEfficiency(HydraulicCurvePumpEfficiency{QStringLiteral("EC"), {}, {{10, 75}}, {}});
  s.pumpHeadCurve = data.addCurvePumpHead(HydraulicCurvePumpHead{QStringLiteral("HC"), {}, {{10, 30}}, {}});
  s.valveHeadlossCurve =
      data.addCurveValveHeadloss(HydraulicCurveValveHeadloss{QStringLiteral("VH"), {}, {{10, 1}}, {}});
  s.valveCharacteristicCurve = data.addCurveValveCharacteristic(
      HydraulicCurveValveCharacteristic{QStringLiteral("VC"), {}, {{0, 0}, {100, 100}}, {}});
  s.genericCurve = data.addCurveGeneric(HydraulicCurveGeneric{QStringLiteral("G"), {}, {{0, 1}}, {}});
  s.material =
      data.addPipeMaterial(HydraulicPipeMaterial{QStringLiteral("PE"), {}, {}, {{0, 140.0, 0.05, 0.011}}});
  s.control = data.addPumpSimpleControl(s.pump, HydraulicControlSimpleType::BelowLevel, s.tank);
  HydraulicControlRule rule;
  rule.id = QStringLiteral("R1");
  HydraulicControlRulePremise premise;
  premise.object_type = HydraulicControlRuleObject::Node;
  premise.object_uuid = s.tank;
  premise.pressure_head_m = 10.0;  // the value its variable needs, without which no run takes it
  rule.premises.append(premise);
  rule.actions_then.append(HydraulicControlRuleAction{s.valve, HydraulicControlRuleStatus::Open, {}});
  rule.actions_else.append(HydraulicControlRuleAction{s.pipe34, HydraulicControlRuleStatus::Closed, {}});
  s.rule = data.addRuleControl(rule);
  HydraulicMapLabel label;
  label.text = QStringLiteral("Tank");
  label.coordinate_wgs84 = at(0.003, 0.0005);
  label.anchor_node_uuid = s.tank;
  s.label = data.addMapLabel(label);
  return s;
}

}  // namespace velto::test
