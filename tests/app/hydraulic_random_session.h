#pragma once

// A seeded random editing session on the network model: additions drawn more often than
// deletions so that the network grows, splits and rejoins, moves and geometry batches. Every
// operation goes through HydraulicData, so with capture on each one records its edit frame.

#include "network_test_support.h"

#include <velto/app/hydraulic_data.h>

#include <QString>

#include <random>

namespace velto::test {

using namespace velto::model;

class RandomSession {
public:
  explicit RandomSession(app::HydraulicData& data, unsigned seed) : data_(data), random_(seed) {}

  // One random operation; returns its name for the failure message. Each draw is a statement of
  // its own: the arguments of one call are evaluated in an order each compiler picks, and a seed
  // would edit differently under each. The order kept is the one the sessions were first run in,
  // the last argument first.
  QString step() {
    // Adds are drawn more often than deletions so that the network keeps growing.
    switch (pick(22)) {
      case 16:
      case 17:
      case 0: {
        const std::optional<double> demand = chance(2) ? std::optional<double>(pick(100)) : std::nullopt;
        data_.addJunction(somewhere(), demand);
        return QStringLiteral("add junction");
      }
      case 1:
        chance(2) ? (void)data_.addReservoir(somewhere(), std::nullopt)
                  : (void)data_.addTank(somewhere(), 3.0);
        return QStringLiteral("add reservoir or tank");
      case 18:
      case 19:
      case 20:
      case 2:
      case 3: {
        const QList<CoordinateWGS84> vertices{somewhere(), somewhere()};
        const QUuid to = node();
        data_.addPipe(node(), to, vertices);
        return QStringLiteral("add pipe");
      }
      case 4: {
        const bool pump = chance(2);
        const CoordinateWGS84 at = somewhere();
        const QUuid to = node();
        pump ? (void)data_.addPump(node(), to, at) : (void)data_.addValve(node(), to, at);
        return QStringLiteral("add pump or valve");
      }
      case 21:
      case 5: {
        const QUuid point = data_.addDemandPoint(somewhere());
        if (chance(2)) {
          const double position = uniform();
          data_.attachDemandPointToPipe(point, any(network().links_pipes), position);
          data_.setDemandPointPipeAllocationMode(point, HydraulicDemandPointPipeAllocationMode(pick(2)));
        } else {
          data_.attachDemandPointToJunction(point, any(network().nodes_junctions));
        }
        return QStringLiteral("add and attach demand point");
      }
      case 6: {
        const QUuid target = node();
        const auto type = HydraulicControlSimpleType(pick(4));
        data_.addPumpSimpleControl(any(network().links_pumps), type, target);
        return QStringLiteral("add pump control");
      }
      case 7: {
        HydraulicControlRule rule;
        HydraulicControlRulePremise premise;
        premise.object_uuid = node();
        rule.premises.append(premise);
        rule.actions_then.append(HydraulicControlRuleAction{link(), {}, {}});
        rule.actions_else.append(HydraulicControlRuleAction{link(), {}, {}});
        data_.addRuleControl(rule);
        HydraulicMapLabel label;
        label.coordinate_wgs84 = somewhere();
        label.anchor_node_uuid = node();
        data_.addMapLabel(label);
        return QStringLiteral("add rule and label");
      }
      case 8:
        return splitAndMaybeRejoin();
      case 9:
        data_.deleteJunction(any(network().nodes_junctions));
        return QStringLiteral("delete junction");
      case 10:
        chance(2) ? data_.deleteReservoir(any(network().nodes_reservoirs))
                  : data_.deleteTank(any(network().nodes_tanks));
        return QStringLiteral("delete reservoir or tank");
      case 11:
        data_.deletePipe(any(network().links_pipes));
        return QStringLiteral("delete pipe");
      case 12:
        chance(2) ? data_.deletePump(any(network().links_pumps))
                  : data_.deleteValve(any(network().links_valves));
        return QStringLiteral("delete pump or valve");
      case 13:
        data_.deleteDemandPoint(any(network().demand_points));
        return QStringLiteral("delete demand point");
      case 14: {
        const CoordinateWGS84 to = somewhere();
        data_.setNodeCoordinate(node(), to);
        return QStringLiteral("move node");
      }
      case 15: {
        app::HydraulicGeometryBatch batch;
        const CoordinateWGS84 to = somewhere();
        batch.nodeCoordinates.insert(node(), to);
        if (!network().links_pipes.isEmpty()) {
          const QList<CoordinateWGS84> vertices{somewhere()};
          batch.pipeVertices.insert(any(network().links_pipes), vertices);
        }
        batch.nodeCoordinates.remove(QUuid());
        batch.pipeVertices.remove(QUuid());
        data_.applyGeometryBatch(batch);
        return QStringLiteral("geometry batch");
      }
      default:
        return QStringLiteral("unreachable");
    }
  }

private:
  const NetworkHydraulic& network() const { return data_.networkHydraulic(); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int n) { return pick(n) == 0; }
  double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  CoordinateWGS84 somewhere() {
    const double latitude = 47.0 + 0.01 * uniform();
    return at(8.0 + 0.01 * uniform(), latitude);
  }
  template <class Record>
  QUuid any(const QList<Record>& list) {
    return list.isEmpty() ? QUuid() : list.at(pick(int(list.size()))).uuid;
  }
  QUuid node() {
    const int kind = pick(6);
    return kind == 0   ? any(network().nodes_reservoirs)
           : kind == 1 ? any(network().nodes_tanks)
                       : any(network().nodes_junctions);
  }
  QUuid link() {
    const int kind = pick(4);
    return kind == 0   ? any(network().links_pumps)
           : kind == 1 ? any(network().links_valves)
                       : any(network().links_pipes);
  }

  QString splitAndMaybeRejoin() {
    const QUuid pipe = any(network().links_pipes);
    const auto record = data_.pipe(pipe);
    if (!record || record->vertices.isEmpty()) {
      return QStringLiteral("split (no pipe with vertices)");
    }
    const int index = pick(int(record->vertices.size()));
    const QUuid junction = data_.addJunction(record->vertices.at(index).coordinate_wgs84, std::nullopt);
    const QUuid second = data_.splitPipeAtVertex(pipe, index, junction);
    if (!second.isNull() && chance(2)) {
      data_.undoPipeSplit(pipe, second, junction);
      data_.deleteJunction(junction);
      return QStringLiteral("split and rejoin");
    }
    return QStringLiteral("split");
  }

  app::HydraulicData& data_;
  std::mt19937 random_;
};

}  // namespace velto::test
