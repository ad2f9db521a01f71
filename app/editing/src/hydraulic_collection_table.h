#pragma once

// The eighteen entity collections of a network as a table: the record type, its type text in edit
// transactions and History deltas, the database's record kind and the collection's index. Frames
// and deltas name an entity by type text, and everything that applies them dispatches through here.

#include <velto/model/network_hydraulic.h>

#include <QList>
#include <QStringView>
#include <QtGlobal>

#include <tuple>

namespace velto::app::editing_detail {

template <class T>
struct HydraulicCollection {
  using Record = T;
  const char* typeText;
  QList<T> model::NetworkHydraulic::*member;
  quint16 kind;
  quint16 index;
};

inline constexpr auto kHydraulicCollections = std::make_tuple(
    HydraulicCollection<model::HydraulicPipeMaterial>{"HydraulicPipeMaterial",
                                                      &model::NetworkHydraulic::pipe_materials, 8, 0},
    HydraulicCollection<model::HydraulicPatternTime>{"HydraulicPatternTime",
                                                     &model::NetworkHydraulic::patterns_time, 9, 1},
    HydraulicCollection<model::HydraulicCurveTankVolume>{"HydraulicCurveTankVolume",
                                                         &model::NetworkHydraulic::curves_tank_volume, 10, 2},
    HydraulicCollection<model::HydraulicCurvePumpHead>{"HydraulicCurvePumpHead",
                                                       &model::NetworkHydraulic::curves_pump_head, 11, 3},
    HydraulicCollection<model::HydraulicCurvePumpEfficiency>{
        "HydraulicCurvePumpEfficiency", &model::NetworkHydraulic::curves_pump_efficiency, 12, 4},
    HydraulicCollection<model::HydraulicCurveValveHeadloss>{
        "HydraulicCurveValveHeadloss", &model::NetworkHydraulic::curves_valve_headloss, 13, 5},
    HydraulicCollection<model::HydraulicCurveValveCharacteristic>{
        "HydraulicCurveValveCharacteristic", &model::NetworkHydraulic::curves_valve_characteristic, 14, 6},
    HydraulicCollection<model::HydraulicCurveGeneric>{"HydraulicCurveGeneric",
                                                      &model::NetworkHydraulic::curves_generic, 15, 7},
    HydraulicCollection<model::HydraulicNodeReservoir>{"HydraulicNodeReservoir",
                                                       &model::NetworkHydraulic::nodes_reservoirs, 2, 8},
    HydraulicCollection<model::HydraulicNodeJunction>{"HydraulicNodeJunction",
                                                      &model::NetworkHydraulic::nodes_junctions, 1, 9},
    HydraulicCollection<model::HydraulicNodeTank>{"HydraulicNodeTank", &model::NetworkHydraulic::nodes_tanks,
                                                  3, 10},
    HydraulicCollection<model::HydraulicDemandPoint>{"HydraulicDemandPoint",
                                                     &model::NetworkHydraulic::demand_points, 7, 11},
    HydraulicCollection<model::HydraulicLinkPipe>{"HydraulicLinkPipe", &model::NetworkHydraulic::links_pipes,
                                                  4, 12},
    HydraulicCollection<model::HydraulicLinkPump>{"HydraulicLinkPump", &model::NetworkHydraulic::links_pumps,
                                                  5, 13},
    HydraulicCollection<model::HydraulicLinkValve>{"HydraulicLinkValve",
                                                   &model::NetworkHydraulic::links_valves, 6, 14},
    HydraulicCollection<model::HydraulicControlSimple>{"HydraulicControlSimple",
                                                       &model::NetworkHydraulic::controls_simple, 16, 15},
    HydraulicCollection<model::HydraulicControlRule>{"HydraulicControlRule",
                                                     &model::NetworkHydraulic::controls_rules, 17, 16},
    HydraulicCollection<model::HydraulicMapLabel>{"HydraulicMapLabel", &model::NetworkHydraulic::map_labels,
                                                  18, 17});

// Calls visit(entry) for every collection, in the network's order.
template <class Visitor>
void forEachHydraulicCollection(Visitor&& visit) {
  std::apply([&](const auto&... entry) { (visit(entry), ...); }, kHydraulicCollections);
}

// Calls visit(entry) for the collection whose type text is exactly `type` (case-sensitive) and
// returns true; false when no collection has that text.
template <class Visitor>
bool visitHydraulicCollection(QStringView type, Visitor&& visit) {
  bool found = false;
  forEachHydraulicCollection([&](const auto& entry) {
    if (!found && type == QLatin1String(entry.typeText)) {
      found = true;
      visit(entry);
    }
  });
  return found;
}

// The index of the first record carrying `uuid`, -1 when none; `duplicate` is set when a second one
// follows.
template <class T>
qsizetype findUniqueRecord(const QList<T>& collection, const QUuid& uuid, bool& duplicate) {
  duplicate = false;
  qsizetype found = -1;
  for (qsizetype i = 0; i < collection.size(); ++i) {
    if (collection.at(i).uuid == uuid) {
      if (found >= 0) {
        duplicate = true;
        return found;
      }
      found = i;
    }
  }
  return found;
}

}  // namespace velto::app::editing_detail
