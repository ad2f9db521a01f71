// A seeded random session of a few thousand edits on a generated network: after every step the
// network passes the reference and value validation (no dangling reference is ever left behind by
// a deletion cascade, a split or a rejoin), and the frames of the whole session replay to the live
// network byte for byte.

#include <velto/app/hydraulic_data.h>
#include <velto/model/model_validation.h>

#include "hydraulic_data_test_support.h"
#include "network_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace velto::model;
using velto::app::HydraulicData;
using velto::app::HydraulicGeometryBatch;
using velto::test::at;

// Drives the network through its public edit calls, with one seeded engine behind every choice.
// Records are picked by list position, not by uuid, so freshly generated uuids do not steer the
// session. The standard leaves the distributions' algorithms and the evaluation order of arguments
// to the implementation, so a seed may give another session on another toolchain.
class RandomSession {
public:
  explicit RandomSession(HydraulicData& data, unsigned seed) : data_(data), random_(seed) {}

  // One random operation; returns its name for the failure message.
  QString step() {
    // Adds are drawn more often than deletions so that the network keeps growing.
    switch (pick(22)) {
      // The case numbers are weights out of 22: junctions have three, pipes five and demand points
      // two, while each deletion case has one. A new operation needs its own case number and a
      // larger argument to pick.
      case 16:
      case 17:
      case 0:
        data_.addJunction(somewhere(), chance(2) ? std::optional<double>(pick(100)) : std::nullopt);
        return QStringLiteral("add junction");
      case 1:
        // The casts to void give both arms of the conditional the same type and drop the returned
        // values.
        chance(2) ? (void)data_.addReservoir(somewhere(), std::nullopt)
                  : (void)data_.addTank(somewhere(), 3.0);
        return QStringLiteral("add reservoir or tank");
      case 18:
      case 19:
      case 20:
      case 2:
      case 3:
        // The two ends are drawn independently, so they can be the same node, or null while the
        // chosen list is empty. The network must pass validation after such a call too.
        data_.addPipe(node(), node(), {somewhere(), somewhere()});
        return QStringLiteral("add pipe");
      case 4:
        chance(2) ? (void)data_.addPump(node(), node(), somewhere())
                  : (void)data_.addValve(node(), node(), somewhere());
        return QStringLiteral("add pump or valve");
      case 21:
      case 5: {
        const QUuid point = data_.addDemandPoint(somewhere());
        if (chance(2)) {
          data_.attachDemandPointToPipe(point, any(network().links_pipes), uniform());
          // pick(2) reaches the enum values 0 and 1; a further mode would need a larger argument.
          data_.setDemandPointPipeAllocationMode(point, HydraulicDemandPointPipeAllocationMode(pick(2)));
        } else {
          data_.attachDemandPointToJunction(point, any(network().nodes_junctions));
        }
        return QStringLiteral("add and attach demand point");
      }
      case 6:
        data_.addPumpSimpleControl(any(network().links_pumps), HydraulicControlSimpleType(pick(4)), node());
        return QStringLiteral("add pump control");
      case 7: {
        // The rule refers to a node in its premise and to links in both action lists, and the
        // label to an anchor node, so later deletions meet references held outside the nodes and
        // links themselves.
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
      case 14:
        data_.setNodeCoordinate(node(), somewhere());
        return QStringLiteral("move node");
      case 15: {
        HydraulicGeometryBatch batch;
        batch.nodeCoordinates.insert(node(), somewhere());
        if (!network().links_pipes.isEmpty()) {
          batch.pipeVertices.insert(any(network().links_pipes), {somewhere()});
        }
        // node() returns null when the list it chose is empty, and that null would have become a
        // key. Removing a key that is not there does nothing.
        batch.nodeCoordinates.remove(QUuid());
        batch.pipeVertices.remove(QUuid());
        data_.applyGeometryBatch(batch);
        return QStringLiteral("geometry batch");
      }
      // pick(22) yields 0 to 21 and each has a case, so this only gives the function a return on
      // every path.
      default:
        return QStringLiteral("unreachable");
    }
  }

private:
  const NetworkHydraulic& network() const { return data_.networkHydraulic(); }
  // The distribution includes both bounds, hence n - 1; n must be at least 1, which is why any()
  // tests for an empty list before calling it.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int n) { return pick(n) == 0; }
  double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  CoordinateWGS84 somewhere() { return at(8.0 + 0.01 * uniform(), 47.0 + 0.01 * uniform()); }
  // An empty list gives a null uuid and draws no number. Early in a session, many edits and
  // deletions are therefore called with null.
  template <class Record>
  QUuid any(const QList<Record>& list) {
    return list.isEmpty() ? QUuid() : list.at(pick(int(list.size()))).uuid;
  }
  // Of six draws, one goes to reservoirs, one to tanks and four to junctions. There is no fallback
  // to another kind: if tanks are chosen and none exist, the result is null even when junctions
  // do.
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
    // Covers both a null pick, when there are no pipes, and a pipe without inner vertices, which
    // offers no place to split.
    if (!record || record->vertices.isEmpty()) {
      return QStringLiteral("split (no pipe with vertices)");
    }
    const int index = pick(int(record->vertices.size()));
    // The junction is created first, at the vertex's own coordinate, because the split needs its
    // uuid. If the split returns null, the junction simply stays in the network.
    const QUuid junction = data_.addJunction(record->vertices.at(index).coordinate_wgs84, std::nullopt);
    const QUuid second = data_.splitPipeAtVertex(pipe, index, junction);
    if (!second.isNull() && chance(2)) {
      // The halves are joined again before the junction goes; in the other order the deletion
      // would hit a junction at which the pipe is still split.
      data_.undoPipeSplit(pipe, second, junction);
      data_.deleteJunction(junction);
      return QStringLiteral("split and rejoin");
    }
    return QStringLiteral("split");
  }

  HydraulicData& data_;
  std::mt19937 random_;
};

TEST(RandomEditsTest, ASeededSessionNeverLeavesADanglingReferenceAndReplaysExactly) {
  HydraulicData data;
  NetworkHydraulic start;
  start.uuid = QUuid::createUuid();
  // The start network is set before capture is switched on and the log attached, and both happen
  // before the first step. The replay below begins from this same start, so an edit made before
  // the log exists would be missing from it.
  data.replaceNetworkHydraulic(start, {});
  data.setLogicalEditCaptureEnabled(true);
  velto::test::SignalLog log(data);
  RandomSession session(data, 20240611u);
  const int steps = velto::test::testRounds(3000);
  for (int step = 0; step < steps; ++step) {
    const QString operation = session.step();
    const ModelValidationReport report = validateHydraulicNetwork(data.networkHydraulic());
    // Stops at the first invalid step, so the message names the operation that caused the damage
    // and not one that merely inherited it.
    ASSERT_TRUE(report.issues.isEmpty())
        << "step " << step << " (" << operation.toStdString() << "): " << report.summary().toStdString();
  }
  ASSERT_TRUE(log.failures.isEmpty()) << log.failures.first().toStdString();
  // These floors keep the test from passing on a session that did little, for instance one whose
  // edits were mostly refused.
  EXPECT_GT(data.networkHydraulic().links_pipes.size(), 50);
  EXPECT_GT(log.frames.size(), 1000);
  NetworkHydraulic replayed = start;
  // Frames are applied in recorded order, since later ones edit records that earlier ones created.
  for (const QByteArray& frame : log.frames) {
    ASSERT_TRUE(velto::test::applyFrame(replayed, frame));
  }
  EXPECT_EQ(velto::test::networkImage(replayed), velto::test::networkImage(data.networkHydraulic()));
}

}  // namespace
