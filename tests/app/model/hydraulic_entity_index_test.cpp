// The UUID index behind the edit capture. It must answer as the search of the whole network does
// after any change of the collections, and the network model must keep it current through
// removals, appends, rejoins and whole-network replacements, with capture on or off.

#include <velto/app/hydraulic_data.h>
#include <velto/app/hydraulic_edit_transaction_capture.h>
#include <velto/app/hydraulic_entity_index.h>

#include "hydraulic_data_test_support.h"
#include "network_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using namespace velto::model;
using velto::app::HydraulicData;
using velto::app::HydraulicEditTransactionCapture;
using velto::app::HydraulicEntityIndex;
using velto::test::at;

template <class Record>
Record withUuid(const QUuid& uuid) {
  Record record;
  record.uuid = uuid;
  return record;
}

// The plain answer the index is measured against: the first match wins when a UUID occurs more
// than once, and a null UUID gives -1 even if a record carries one, because the loop then does not
// start.
template <class Record>
qsizetype firstPosition(const QList<Record>& list, const QUuid& uuid) {
  for (qsizetype i = 0; !uuid.isNull() && i < list.size(); ++i) {
    if (list.at(i).uuid == uuid) {
      return i;
    }
  }
  return -1;
}

// The index is built on the still empty network, and SetUp fills the lists without telling it, so
// already the first look-up has to notice a change. The network is declared before the index
// because the index is constructed from it.
class EntityIndexTest : public ::testing::Test {
protected:
  NetworkHydraulic network;
  HydraulicEntityIndex index{network};
  const QUuid nodeTwice = QUuid::createUuid();  // a junction and a tank
  const QUuid pipeTwice = QUuid::createUuid();  // three pipes

  void SetUp() override {
    network.uuid = QUuid::createUuid();
    for (int i = 0; i < 8; ++i) {
      network.nodes_junctions.append(withUuid<HydraulicNodeJunction>(QUuid::createUuid()));
    }
    network.nodes_junctions.append(withUuid<HydraulicNodeJunction>(nodeTwice));
    network.nodes_tanks.append(withUuid<HydraulicNodeTank>(nodeTwice));
    for (int i = 0; i < 8; ++i) {
      // The shared UUID lands on i = 1, 4 and 7; the other five pipes get one each.
      network.links_pipes.append(withUuid<HydraulicLinkPipe>(i % 3 == 1 ? pipeTwice : QUuid::createUuid()));
    }
    // A record with a null UUID, so that the null probe has something it could wrongly be matched
    // with.
    network.map_labels.append(withUuid<HydraulicMapLabel>(QUuid()));
    network.patterns_time.append(withUuid<HydraulicPatternTime>(QUuid::createUuid()));
  }

  // Collected anew on each call, since the changes add and remove records. The first five cover
  // the root, null, an unknown UUID and the two shared ones, which stay in the list even after
  // their records are gone.
  QList<QUuid> probes() const {
    QList<QUuid> uuids{network.uuid, QUuid(), QUuid::createUuid(), nodeTwice, pipeTwice};
    for (const auto& j : network.nodes_junctions) {
      uuids.append(j.uuid);
    }
    for (const auto& p : network.links_pipes) {
      uuids.append(p.uuid);
    }
    for (const auto& r : network.nodes_reservoirs) {
      uuids.append(r.uuid);
    }
    uuids.append(network.patterns_time.value(0).uuid);
    return uuids;
  }

  // Each probe is asked of both collections whatever its kind, so a pipe's UUID must also give -1
  // among the junctions. The image comparison covers the ambiguous flag, which a look-up that
  // stops at the first match would get wrong.
  void expectIndexAgreesWithSearch(const std::string& state) {
    for (const QUuid& uuid : probes()) {
      const auto searched = HydraulicEditTransactionCapture::image(network, uuid);
      const auto indexed = HydraulicEditTransactionCapture::image(index, uuid);
      EXPECT_EQ(indexed.entityType, searched.entityType) << state;
      EXPECT_EQ(indexed.image, searched.image) << state;
      EXPECT_EQ(indexed.ambiguous, searched.ambiguous) << state;
      EXPECT_EQ(index.position(HydraulicEntityIndex::Collection::NodesJunctions, uuid),
                firstPosition(network.nodes_junctions, uuid))
          << state;
      EXPECT_EQ(index.position(HydraulicEntityIndex::Collection::LinksPipes, uuid),
                firstPosition(network.links_pipes, uuid))
          << state;
    }
  }
};

// The changes apply one after the other; some are reported to the index, some are not and must be
// noticed by the index itself (a changed size, a record no longer where the index put it).
TEST_F(EntityIndexTest, AnswersAsTheSearchAfterEveryChangeOfTheCollections) {
  // The steps build on each other, so reordering them changes what they test. The junctions go
  // from 9 to 10, 9, 8 and 6, and the pipes from 8 to 9 and 6, before the swap. The swap leaves
  // the size as it was, so a comparison of sizes alone would miss it.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"as built", [] {}},
      {"junction appended, reported",
       [&] {
         network.nodes_junctions.append(withUuid<HydraulicNodeJunction>(QUuid::createUuid()));
         index.indexAppended();
       }},
      {"pipe appended, not reported",
       [&] { network.links_pipes.append(withUuid<HydraulicLinkPipe>(QUuid::createUuid())); }},
      {"a pipe's UUID appended to an earlier collection, reported",
       [&] {
         // The UUID now sits in two collections as well as in several pipes, while its first
         // position among the pipes must stay what it was.
         network.nodes_reservoirs.append(withUuid<HydraulicNodeReservoir>(pipeTwice));
         index.indexAppended();
       }},
      {"first junction removed, not reported", [&] { network.nodes_junctions.removeFirst(); }},
      {"first junction removed, reported",
       [&] {
         const QUuid removed = network.nodes_junctions.takeFirst().uuid;
         index.indexRemoved(network.nodes_junctions, removed);
       }},
      {"one of a pipe's two records removed, then two more pipes, reported before any look-up",
       [&] {
         // The three positions are worked out before the loop runs: 1 for the first shared pipe,
         // then 0 twice. No look-up comes between the reports, so the index has to take in several
         // removals in a row.
         for (const qsizetype at :
              {firstPosition(network.links_pipes, pipeTwice), qsizetype(0), qsizetype(0)}) {
           const QUuid removed = network.links_pipes.takeAt(at).uuid;
           index.indexRemoved(network.links_pipes, removed);
         }
       }},
      {"a removal reported for a list that is not the network's",
       [&] {
         // The network itself does not change here. Taking the report at face value would lose its
         // first pipe, which must still be found at position 0.
         QList<HydraulicLinkPipe> copy = network.links_pipes;
         const QUuid removed = copy.takeFirst().uuid;
         index.indexRemoved(copy, removed);
       }},
      {"a junction removed unreported, the next removal reported",
       [&] {
         // The list shrinks by two while the report accounts for one, so moving the known
         // positions down by one would not be enough.
         network.nodes_junctions.removeLast();
         const QUuid removed = network.nodes_junctions.takeFirst().uuid;
         index.indexRemoved(network.nodes_junctions, removed);
       }},
      {"two junctions swapped, not reported", [&] { network.nodes_junctions.swapItemsAt(0, 2); }},
      {"pipe removed and another appended, reported",
       [&] {
         // Position 1 holds a shared pipe by now, so this removal leaves one pipe with that UUID.
         // The size is the same afterwards, and the index is told to drop what it knows.
         network.links_pipes.removeAt(1);
         network.links_pipes.append(withUuid<HydraulicLinkPipe>(QUuid::createUuid()));
         index.invalidate();
       }},
      {"appended after a removal, reported as appended",
       [&] {
         // The six junctions become five and then seven. To an index that looks only at the size
         // this is plain growth, yet position 5 now holds another record. The one removed was the
         // junction that shared its UUID with the tank, so that UUID is no longer ambiguous.
         network.nodes_junctions.removeLast();
         network.nodes_junctions.append(withUuid<HydraulicNodeJunction>(QUuid::createUuid()));
         network.nodes_junctions.append(withUuid<HydraulicNodeJunction>(QUuid::createUuid()));
         index.indexAppended();
       }},
      {"every record replaced by one of a new UUID, reported",
       [&] {
         // The sizes stay and the UUIDs all differ, so an old entry kept by mistake would point at
         // a record that no longer carries its UUID.
         for (auto& j : network.nodes_junctions) {
           j.uuid = QUuid::createUuid();
         }
         for (auto& p : network.links_pipes) {
           p.uuid = QUuid::createUuid();
         }
         index.invalidate();
       }},
  };
  for (const auto& [state, change] : changes) {
    change();
    expectIndexAgreesWithSearch(state);
  }
}

// Edits every node, link, demand point and label once with capture on: each edit publishes one
// frame, and that frame turns the network before the edit into the network after it.
void expectEveryEntityEditReplays(HydraulicData& data, const std::string& state) {
  // Capture is switched on here and left on, so a caller that wants it off for its next change has
  // to set it again.
  velto::test::SignalLog log(data);
  data.setLogicalEditCaptureEnabled(true);
  const auto editAndReplay = [&](const QUuid& uuid, const std::function<bool()>& edit) {
    // A full copy taken before the edit; the frame is applied to this copy and must turn it into
    // the live network.
    NetworkHydraulic before = data.networkHydraulic();
    log.clear();
    // A failed ASSERT leaves only this lambda, so the remaining entities are still edited and
    // checked.
    ASSERT_TRUE(edit()) << state;
    ASSERT_TRUE(log.failures.isEmpty()) << state << ": " << log.failures.first().toStdString();
    ASSERT_EQ(log.frames.size(), 1) << state << ", entity " << uuid.toString().toStdString();
    ASSERT_TRUE(velto::test::applyFrame(before, log.frames.first())) << state;
    EXPECT_EQ(velto::test::networkImage(before), velto::test::networkImage(data.networkHydraulic()))
        << state << ", entity " << uuid.toString().toStdString();
  };
  // The loops run over this copy because the edits change the live lists. Each entity is edited
  // once, so the flag read from the copy is still the live one when it is inverted.
  const NetworkHydraulic n = data.networkHydraulic();
  const auto nodes = [&](const auto& list) {
    for (const auto& node : list) {
      editAndReplay(node.uuid, [&] { return data.setNodeEnabled(node.uuid, !node.metadata.enabled); });
    }
  };
  const auto links = [&](const auto& list) {
    for (const auto& link : list) {
      editAndReplay(link.uuid, [&] { return data.setLinkEnabled(link.uuid, !link.metadata.enabled); });
    }
  };
  nodes(n.nodes_junctions);
  nodes(n.nodes_reservoirs);
  nodes(n.nodes_tanks);
  links(n.links_pipes);
  links(n.links_pumps);
  links(n.links_valves);
  for (const auto& point : n.demand_points) {
    editAndReplay(point.uuid,
                  [&] { return data.setDemandPointEnabled(point.uuid, !point.metadata.enabled); });
  }
  for (HydraulicMapLabel label : n.map_labels) {
    label.text += QStringLiteral("!");
    editAndReplay(label.uuid, [&] { return data.updateMapLabel(label); });
  }
}

// Each step is followed by an edit of the entities, since a stale index would show there as a
// missing frame or a wrong replay. The rounds with capture off matter because a change made
// without recording still moves records the index has to know.
TEST(EntityIndexModelTest, TheModelKeepsTheIndexCurrentThroughEveryKindOfStructuralChange) {
  using Sample = velto::test::SampleNetwork;
  const std::vector<std::pair<std::string, std::function<void(HydraulicData&, Sample&)>>> steps = {
      // First, while the sizes still match; the later steps work on the new network.
      {"network replaced by one of the same sizes",
       [](HydraulicData& d, Sample& s) {
         HydraulicData other;
         // The sample is overwritten too, so that the later steps name entities of the new network
         // and not of the replaced one.
         s = velto::test::buildSampleNetwork(other);
         d.replaceNetworkHydraulic(other.networkHydraulic(), {});
       }},
      {"junction deleted", [](HydraulicData& d, Sample& s) { d.deleteJunction(s.j4); }},
      {"pipe deleted", [](HydraulicData& d, Sample& s) { d.deletePipe(s.pipe12); }},
      {"pump deleted", [](HydraulicData& d, Sample& s) { d.deletePump(s.pump); }},
      {"demand point deleted", [](HydraulicData& d, Sample& s) { d.deleteDemandPoint(s.demandPoint); }},
      {"pipe split and rejoined",
       [](HydraulicData& d, Sample& s) {
         // The split adds a pipe and a junction, and the two calls below take them away again, so
         // the lists end at their earlier sizes after records came and went.
         const QUuid junction = d.addJunction(velto::test::equatorAt(160), std::nullopt);
         const QUuid second = d.splitPipeAtVertex(s.pipe23, 1, junction);
         EXPECT_TRUE(d.undoPipeSplit(s.pipe23, second, junction));
         EXPECT_TRUE(d.deleteJunction(junction));
       }},
      {"pipe split",
       [](HydraulicData& d, Sample& s) {
         const QUuid junction = d.addJunction(velto::test::equatorAt(130), std::nullopt);
         EXPECT_FALSE(d.splitPipeAtVertex(s.pipe23, 0, junction).isNull());
       }},
      {"library item removed, another added",
       [](HydraulicData& d, Sample& s) {
         EXPECT_TRUE(d.removeCurveGeneric(s.genericCurve));
         EXPECT_FALSE(d.addPipeMaterial(HydraulicPipeMaterial{QStringLiteral("PVC"), {}, {}, {}}).isNull());
       }},
      {"label removed, another added",
       [](HydraulicData& d, Sample& s) {
         // The label list ends at its old size but with another record in it, which a comparison
         // of sizes would not reveal.
         EXPECT_TRUE(d.removeMapLabel(s.label));
         HydraulicMapLabel label;
         label.coordinate_wgs84 = at(0.001, 0.001);
         EXPECT_FALSE(d.addMapLabel(label).isNull());
       }},
  };
  for (const bool captureOn : {false, true}) {
    HydraulicData data;
    Sample sample = velto::test::buildSampleNetwork(data);
    // Edits on the sample as built come first, so the index has already answered for it when the
    // first step changes the lists.
    expectEveryEntityEditReplays(data, "sample");
    for (const auto& [state, step] : steps) {
      // Set before each step and not once per round, because the pass of edits before it left
      // capture on.
      data.setLogicalEditCaptureEnabled(captureOn);
      step(data, sample);
      expectEveryEntityEditReplays(data, state + (captureOn ? ", capture on" : ", capture off"));
    }
  }
}

TEST(EntityIndexModelTest, AReplacedNetworkOfTheSameSizesHasItsDuplicateUuidsNoticed) {
  HydraulicData data;
  const auto sample = velto::test::buildSampleNetwork(data);
  expectEveryEntityEditReplays(data, "sample");
  NetworkHydraulic duplicated = data.networkHydraulic();
  // A pipe takes the UUID of a junction. The list sizes do not change, so only the new content can
  // tell the index of the duplicate.
  duplicated.links_pipes[0].uuid = sample.j1;
  data.replaceNetworkHydraulic(duplicated, {});
  data.setLogicalEditCaptureEnabled(true);
  velto::test::SignalLog log(data);
  // The edit itself succeeds; the capture refuses the shared UUID, which gives one failure message
  // in place of a frame.
  EXPECT_TRUE(data.setNodeEnabled(sample.j1, false));
  EXPECT_TRUE(log.frames.isEmpty());
  EXPECT_EQ(log.failures,
            QStringList{QStringLiteral("Invalid, duplicate or ambiguous hydraulic entity watch")});
}

}  // namespace
