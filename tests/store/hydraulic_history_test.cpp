// Verified history of stored hydraulic networks: archived actions replay to exactly the states
// they recorded and nothing else; a revision's archive must explain every record it changed; and
// drafts move onto archived positions and inside their own journal only to rebuilt, read-back
// states, with every stale or tampered request refused before anything is published.

#include "hydraulic_action_replay.h"
#include "hydraulic_history_support.h"

#include <velto/model/model_image_stream.h>

#include <gtest/gtest.h>

#include <numeric>

namespace velto::zofta {
namespace {

using model::NetworkHydraulic;
using test::HydraulicDraft;
using test::HydraulicHistory;
using test::imageOf;

// --- Replay.

// A network and the states after each of four actions that touch entities, membership and root.
struct ReplayCase {
  std::vector<NetworkHydraulic> states;
  std::vector<Bytes> frames;

  ReplayCase() {
    states.push_back(test::seededNetwork(7, 1));
    for (const auto& change :
         {test::raiseFirstJunction, test::extendWithPipe, test::renameNetwork, test::dropMapLabel}) {
      NetworkHydraulic next = states.back();
      change(next);
      frames.push_back(test::encodedAction(test::actionBetween(states.back(), next)));
      states.push_back(next);
    }
  }
  // Frame `index` decoded, changed by `fn` and encoded again.
  void rewrite(std::size_t index, const std::function<void(model::ModelEditTransaction&)>& fn) {
    model::ModelEditTransaction action = test::decodedAction(frames[index]);
    fn(action);
    frames[index] = test::encodedAction(action);
  }
};

TEST(HydraulicActionReplayTest, ReachesEveryBoundaryAndTheFinalState) {
  const ReplayCase replay;
  for (std::size_t boundary = 0; boundary <= replay.frames.size(); ++boundary) {
    NetworkHydraulic last;
    QString error = QStringLiteral("stale");
    const auto result = hydraulic::replayHydraulicActionBoundary(replay.states.front(), &replay.states.back(),
                                                                 replay.frames, boundary, &last, &error);
    ASSERT_TRUE(result) << error.toStdString();
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(imageOf(result), imageOf(replay.states[boundary])) << boundary;
    EXPECT_EQ(imageOf(last), imageOf(replay.states.back()));
  }
  // A created record goes to the end of its collection, a removed one closes its gap.
  const NetworkHydraulic& extended = replay.states[2];
  EXPECT_EQ(extended.links_pipes.back().id, QStringLiteral("P-new"));
  EXPECT_EQ(extended.nodes_junctions.back().id, QStringLiteral("J-new"));

  // Without frames and without an expectation the checkpoint is the answer.
  NetworkHydraulic last;
  EXPECT_EQ(
      imageOf(hydraulic::replayHydraulicActionBoundary(replay.states[1], nullptr, {}, 0, &last, nullptr)),
      imageOf(replay.states[1]));
  EXPECT_EQ(imageOf(last), imageOf(replay.states[1]));
  // The public preview is the same proof.
  EXPECT_EQ(imageOf(hydraulic::previewVerifiedHydraulicActionBoundary(
                replay.states.front(), replay.states.back(), replay.frames, 2)),
            imageOf(replay.states[2]));
}

TEST(HydraulicActionReplayTest, RefusesEveryTamperedArchiveWithItsMessageAndNoResult) {
  const std::string afterPrefix = "Invalid historical typed after-image: ";
  struct Row {
    const char* name;
    std::function<void(ReplayCase&)> tamper;
    std::string message;
    unsigned long long boundary = 0;
    bool expectLast = true;
  };
  const std::vector<Row> rows = {
      {"before-image one byte off",
       [](ReplayCase& c) { c.rewrite(0, [](auto& a) { a.edits[0].before->back() ^= 1; }); },
       "Historical typed before-image mismatch"},
      {"after-image of another entity",
       [](ReplayCase& c) {
         c.rewrite(0, [&](auto& a) {
           a.edits[0].after =
               model::ModelCodec<model::HydraulicNodeJunction>::encode(c.states[0].nodes_junctions[1]);
         });
       },
       afterPrefix},
      {"after-image with trailing bytes",
       [](ReplayCase& c) { c.rewrite(0, [](auto& a) { a.edits[0].after->append('\0'); }); },
       afterPrefix + model::kModelImageBodyMessage},
      {"wrong record type for an existing entity",
       [](ReplayCase& c) {
         c.rewrite(0, [](auto& a) { a.edits[0].entityType = QStringLiteral("HydraulicNodeTank"); });
       },
       "Historical typed before-image mismatch"},
      {"unknown record type",
       [](ReplayCase& c) {
         c.rewrite(0, [](auto& a) { a.edits[0].entityType = QStringLiteral("Hydrant"); });
       },
       "Unknown historical hydraulic entity type: Hydrant"},
      {"pipe created without its end junction",
       [](ReplayCase& c) {
         c.rewrite(1, [](auto& a) {
           a.edits.removeIf(
               [](const model::ModelEntityEdit& e) { return e.entityType == "HydraulicNodeJunction"; });
         });
       },
       "Historical action produced an invalid hydraulic state"},
      {"creation of an existing UUID",
       [](ReplayCase& c) { c.rewrite(0, [](auto& a) { a.edits[0].before.reset(); }); },
       "Historical creation collides with existing UUID"},
      {"root edit on another network",
       [](ReplayCase& c) { c.rewrite(2, [](auto& a) { a.edits[0].entityUuid = test::freshActionUuid(); }); },
       "Historical root before-image mismatch"},
      {"typed edit under the network UUID",
       [](ReplayCase& c) { c.rewrite(0, [&](auto& a) { a.edits[0].entityUuid = c.states[0].uuid; }); },
       "Invalid historical typed edit identity or images"},
      {"repeated action identity",
       [](ReplayCase& c) {
         const QUuid first = test::decodedAction(c.frames[0]).transactionUuid;
         c.rewrite(2, [&](auto& a) { a.transactionUuid = first; });
       },
       "Duplicate archived history action identity", 1},
      {"undecodable frame", [](ReplayCase& c) { c.frames[1].back() ^= 1; },
       std::string("Invalid archived MODEL action: ") + model::kEditDigestMismatchMessage},
      {"empty frame", [](ReplayCase& c) { c.frames[1].clear(); },
       "Historical archive exceeds the supported byte budget"},
      {"more than 8 MiB of frames",
       [](ReplayCase& c) {
         c.frames[3].resize(8388609 - c.frames[0].size() - c.frames[1].size() - c.frames[2].size());
       },
       "Historical archive exceeds the supported byte budget"},
      {"exactly 8 MiB of frames passes the budget",
       [](ReplayCase& c) {
         c.frames[3].resize(8388608 - c.frames[0].size() - c.frames[1].size() - c.frames[2].size());
       },
       std::string("Invalid archived MODEL action: ") + model::kEditInvalidLengthMessage},
      {"more than 4096 actions", [](ReplayCase& c) { c.frames.resize(4097, c.frames[0]); },
       "Historical boundary or action count is out of range"},
      {"boundary beyond the archive", [](ReplayCase&) {},
       "Historical boundary or action count is out of range", 5},
      {"archive that stops short of the expected network", [](ReplayCase& c) { c.frames.pop_back(); },
       "Historical MODEL archive does not cover the immutable network delta"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReplayCase replay;
    row.tamper(replay);
    NetworkHydraulic untouched = replay.states[1];
    QString error;
    std::optional<NetworkHydraulic> result;
    EXPECT_NO_THROW(result = hydraulic::replayHydraulicActionBoundary(replay.states.front(),
                                                                      &replay.states.back(), replay.frames,
                                                                      row.boundary, &untouched, &error));
    EXPECT_FALSE(result);
    EXPECT_EQ(error.toStdString(), row.message);
    EXPECT_EQ(imageOf(untouched), imageOf(replay.states[1]));
    // Without an error text the caller still gets only the empty result.
    EXPECT_FALSE(hydraulic::replayHydraulicActionBoundary(replay.states.front(), &replay.states.back(),
                                                          replay.frames, row.boundary, nullptr, nullptr));
  }
}

TEST(HydraulicActionReplayTest, RefusesInvalidOrMismatchedCheckpoints) {
  const ReplayCase replay;
  NetworkHydraulic other = replay.states.back();
  other.uuid = test::freshActionUuid();
  NetworkHydraulic broken = replay.states.front();
  broken.links_pipes[0].node_uuid_to = test::freshActionUuid();
  NetworkHydraulic unnamed = replay.states.front();
  unnamed.uuid = QUuid();
  const struct {
    const NetworkHydraulic& checkpoint;
    const NetworkHydraulic& expected;
    const char* message;
  } rows[] = {
      {unnamed, replay.states.back(), "Invalid or mismatched historical network checkpoints"},
      {replay.states.front(), other, "Invalid or mismatched historical network checkpoints"},
      {broken, replay.states.back(), "Historical checkpoint has invalid model references or values"},
  };
  for (const auto& row : rows) {
    QString error;
    EXPECT_FALSE(hydraulic::previewVerifiedHydraulicActionBoundary(row.checkpoint, row.expected,
                                                                   replay.frames, 0, &error));
    EXPECT_EQ(error.toStdString(), row.message);
  }
}

// --- Coverage.

TEST(HydraulicActionCoverageTest, ProvesEachArchivedRevisionAndRefusesTheFirst) {
  test::ScratchDir dir("velto-hydraulic-coverage");
  HydraulicHistory history(dir.path() / "db");
  for (std::size_t r = 1; r < history.revisions.size(); ++r) {
    SCOPED_TRACE(r);
    QString error;
    const auto coverage = hydraulic::verifyHydraulicRevisionActionCoverage(
        history.service(), history.root.projectId, "main", history.revisions[r], &error);
    ASSERT_TRUE(coverage) << error.toStdString();
    const std::vector<NetworkHydraulic>& states = history.states[r];
    EXPECT_EQ(coverage->revisionId, history.revisions[r].toString());
    EXPECT_EQ(coverage->commitOperationId, history.operations[r]);
    EXPECT_EQ(coverage->actionCount, states.size() - 1);
    EXPECT_EQ(coverage->journaledNetworkIds, QList<QUuid>{history.networkId()});
    ASSERT_EQ(coverage->networkTracks.size(), 1u);
    const auto& track = coverage->networkTracks.front();
    EXPECT_EQ(imageOf(track.checkpoint), imageOf(states.front()));
    EXPECT_EQ(imageOf(track.committed), imageOf(states.back()));
    std::vector<std::uint64_t> positions(states.size() - 1);
    std::iota(positions.begin(), positions.end(), 0);
    EXPECT_EQ(track.actionPositions, positions);
  }
  QString error;
  EXPECT_FALSE(hydraulic::verifyHydraulicRevisionActionCoverage(history.service(), history.root.projectId,
                                                                "main", history.revisions[0], &error));
  EXPECT_EQ(error, QStringLiteral("Historical revision has no first-parent network snapshot"));
}

TEST(HydraulicActionCoverageTest, RefusesArchivesThatDoNotExplainTheirRevision) {
  test::ScratchDir dir("velto-hydraulic-coverage-tamper");
  HydraulicHistory history(dir.path() / "db");
  const Bytes foreign = test::encodedAction(test::actionBetween(history.states[1][0], history.states[1][1]));
  const std::string incomplete = "Native revision MODEL replay is incomplete: ";
  struct Row {
    const char* name;
    std::function<void(HydraulicDraft&)> save;
    std::string message;
  };
  // Each draft makes the same two edits but archives something else.
  const auto twoEdits = [](HydraulicDraft& draft,
                           const std::function<std::vector<Bytes>(std::vector<Bytes>)>& frames,
                           const std::vector<ModelChange>& extra = {}) {
    NetworkHydraulic next = draft.network;
    test::raiseFirstJunction(next);
    const Bytes first = test::encodedAction(test::actionBetween(draft.network, next));
    NetworkHydraulic last = next;
    test::raiseFirstJunction(last);
    const Bytes second = test::encodedAction(test::actionBetween(next, last));
    std::vector<ModelChange> changes = test::recordDelta(draft.network, last);
    changes.insert(changes.end(), extra.begin(), extra.end());
    draft.save(changes, frames({first, second}));
  };
  const std::vector<Row> rows = {
      {"an action removed",
       [&](HydraulicDraft& d) { twoEdits(d, [](auto f) { return std::vector<Bytes>{f[0]}; }); },
       incomplete + "Historical MODEL archive does not cover the immutable network delta"},
      {"actions reordered",
       [&](HydraulicDraft& d) { twoEdits(d, [](auto f) {
                                  return std::vector<Bytes>{f[1], f[0]};
                                }); },
       incomplete + "Historical typed before-image mismatch"},
      {"an action of another revision",
       [&](HydraulicDraft& d) {
         twoEdits(d, [&](auto f) { return std::vector<Bytes>{foreign, f[0], f[1]}; });
       },
       incomplete + "Historical typed before-image mismatch"},
      {"a record changed outside the archive",
       [&](HydraulicDraft& d) {
         twoEdits(d, [](auto f) { return f; },
                  {test::putChange(test::modelKey(std::uint32_t{0xEE}), "stray")});
       },
       "Native revision has an unjournaled/non-hydraulic record delta"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HydraulicDraft draft = history.openOnHead();
    row.save(draft);
    const RevisionId revision = *RevisionId::parse(draft.commit().revision);
    QString error;
    EXPECT_FALSE(hydraulic::verifyHydraulicRevisionActionCoverage(history.service(), history.root.projectId,
                                                                  "main", revision, &error));
    EXPECT_EQ(error.toStdString(), row.message);
    // The next row builds on the refused revision's own records.
    history.revisions.push_back(revision);
    history.states.push_back({*draft.persisted()});
  }
}

}  // namespace
}  // namespace velto::zofta
