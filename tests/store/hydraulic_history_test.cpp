// Verified history of stored hydraulic networks: archived actions replay to exactly the states
// they recorded and nothing else; a revision's archive must explain every record it changed; and
// drafts move onto archived positions and inside their own journal only to rebuilt, read-back
// states, with every stale or tampered request refused before anything is published.

#include "hydraulic_action_replay.h"
#include "hydraulic_history_support.h"
#include "hydraulic_navigation_overlay.h"
#include "hydraulic_revision_reads.h"
#include "working_copy_files.h"

#include <velto/model/model_image_stream.h>

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <random>

namespace velto::zofta {
namespace {

using model::NetworkHydraulic;
using test::HydraulicDraft;
using test::HydraulicHistory;
using test::imageOf;

// --- Replay.

// A network and the states after each of four actions that touch entities, membership and root.
struct ReplayCase {
  // States and frames are offset by one: states[0] is the checkpoint and frames[i] leads from
  // states[i] to states[i + 1]. Four frames therefore go with five states, and replaying up to
  // boundary b must give states[b]. Rows that pop or append a frame break this pairing on purpose.
  std::vector<NetworkHydraulic> states;
  std::vector<Bytes> frames;

  ReplayCase() {
    states.push_back(test::seededNetwork(7, 1));
    // The order of the four changes is part of the fixture, because later cases pick frames by
    // index: 0 is a field edit on a junction, 1 creates a pipe and its junction, 2 edits the
    // network's root and 3 removes a map label. Reordering them would make rewrite(1, ...) or
    // rewrite(2, ...) strike the wrong kind of action.
    for (const auto& change :
         {test::raiseFirstJunction, test::extendWithPipe, test::renameNetwork, test::dropMapLabel}) {
      NetworkHydraulic next = states.back();
      change(next);
      // The frame is built while states.back() is still the state before the change. Pushing
      // `next` first would make the action a difference between two equal networks.
      frames.push_back(test::encodedAction(test::actionBetween(states.back(), next)));
      states.push_back(next);
    }
  }
  // Frame `index` decoded, changed by `fn` and encoded again.
  void rewrite(std::size_t index, const std::function<void(model::ModelEditTransaction&)>& fn) {
    // The changed action goes through the encoder again, so the frame itself still decodes. What
    // the replay then refuses is the content of the edit, not a damaged frame; the rows that want
    // a damaged frame flip or resize its bytes directly instead.
    model::ModelEditTransaction action = test::decodedAction(frames[index]);
    fn(action);
    frames[index] = test::encodedAction(action);
  }
};

// Replays the four-action archive up to each boundary from 0 (the checkpoint itself) to 4 (the
// end) and compares the result with the state recorded at that point. `last` must hold the final
// state whichever boundary was asked for, so the replay runs the archive to its end even for
// boundary 0.
TEST(HydraulicActionReplayTest, ReachesEveryBoundaryAndTheFinalState) {
  const ReplayCase replay;
  for (std::size_t boundary = 0; boundary <= replay.frames.size(); ++boundary) {
    NetworkHydraulic last;
    // The text starts out non-null, so the isNull check below proves that a successful replay
    // clears an old message instead of merely leaving the string alone.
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
  // A null expected network means there is nothing to compare the end with, and a null error
  // pointer is accepted as well. With no frames, boundary 0 is the sole valid position, and both
  // the result and `last` equal the checkpoint.
  EXPECT_EQ(
      imageOf(hydraulic::replayHydraulicActionBoundary(replay.states[1], nullptr, {}, 0, &last, nullptr)),
      imageOf(replay.states[1]));
  EXPECT_EQ(imageOf(last), imageOf(replay.states[1]));
  // The public preview is the same proof.
  EXPECT_EQ(imageOf(hydraulic::previewVerifiedHydraulicActionBoundary(
                replay.states.front(), replay.states.back(), replay.frames, 2)),
            imageOf(replay.states[2]));
}

// Each row spoils a fresh copy of the archive in one way and must get exactly its message, no
// result and an untouched output network. Because the messages are compared in full, a row also
// fails when the archive is refused for some other reason than the one it is about.
TEST(HydraulicActionReplayTest, RefusesEveryTamperedArchiveWithItsMessageAndNoResult) {
  // The prefix is followed by a detail when decoding supplies one. An image that decodes but
  // belongs to another entity has no detail, so that row expects the bare prefix, including its
  // trailing space.
  const std::string afterPrefix = "Invalid historical typed after-image: ";
  struct Row {
    const char* name;
    std::function<void(ReplayCase&)> tamper;
    std::string message;
    // Rows that leave this at 0 ask for the checkpoint, which needs no action at all, and are
    // still refused. That shows the whole archive must hold before any position in it is given
    // out: a bad byte in frames[1] stops boundary 0 too.
    unsigned long long boundary = 0;
    bool expectLast = true;
  };
  // The messages also fix the order of the checks. An archive of 4097 frames padded with copies of
  // frame 0 is refused for its count, not for the repeated identity, and a frame grown past the
  // budget is refused for its size, not for failing to decode.
  const std::vector<Row> rows = {
      {"before-image one byte off",
       [](ReplayCase& c) { c.rewrite(0, [](auto& a) { a.edits[0].before->back() ^= 1; }); },
       "Historical typed before-image mismatch"},
      {"after-image of another entity",
       [](ReplayCase& c) {
         // The new after-image is a well-formed junction, but it is the junction at index 1 while
         // the edit names another one. Decoding alone would accept it, so the refusal has to come
         // from comparing the image's own identity with the edit's.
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
         // The tank type is known, so this passes the lookup that stops "Hydrant" in the next row.
         // It fails one step later, because the recorded before-image does not match what the
         // network holds for that UUID under the tank type.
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
         // The pipe's own edit stays intact and well formed. With the junction's creation gone the
         // pipe names an end node that does not exist, which shows up when the state reached is
         // validated and not while the single edits are applied.
         c.rewrite(1, [](auto& a) {
           a.edits.removeIf(
               [](const model::ModelEntityEdit& e) { return e.entityType == "HydraulicNodeJunction"; });
         });
       },
       "Historical action produced an invalid hydraulic state"},
      // An action that leaves the network invalid elsewhere than in what it wrote is refused too.
      {"junction removed while a pipe still names it",
       [](ReplayCase& c) {
         // The extra action starts from the archive's last state, so its before-images match and
         // it applies cleanly. The state it gives is refused first, before the end of the replay
         // could be compared with the expected network, which does not contain this fifth action.
         NetworkHydraulic next = c.states.back();
         // The row depends on the first pipe starting at a junction. If it started at another kind
         // of node, removeIf would find nothing to remove, and the action would not leave the pipe
         // without an end.
         const QUuid used = next.links_pipes.front().node_uuid_from;
         next.nodes_junctions.removeIf([&](const auto& junction) { return junction.uuid == used; });
         c.frames.push_back(test::encodedAction(test::actionBetween(c.states.back(), next)));
       },
       "Historical action produced an invalid hydraulic state"},
      {"pipe given a negative diameter",
       [](ReplayCase& c) {
         NetworkHydraulic next = c.states.back();
         next.links_pipes.back().diameter_mm = -1.0;
         c.frames.push_back(test::encodedAction(test::actionBetween(c.states.back(), next)));
       },
       "Historical action produced an invalid hydraulic state"},
      {"root settings naming a missing pattern",
       [](ReplayCase& c) {
         NetworkHydraulic next = c.states.back();
         // A fresh UUID belongs to no pattern in the network. This is a root edit rather than an
         // edit of a typed record, so the row shows that references held in the network's settings
         // are checked as well as those between entities.
         next.options_hydraulic.default_demand_pattern_uuid = test::freshActionUuid();
         c.frames.push_back(test::encodedAction(test::actionBetween(c.states.back(), next)));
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
         // The repeated identity sits in frame 2 while the row asks for boundary 1, which needs
         // frame 0 alone. The refusal shows that identities are checked across the whole archive
         // and not just up to the boundary.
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
         // 8 MiB is 8 * 1024 * 1024 = 8388608 bytes, so the last frame is sized to bring the sum
         // of all four to one byte more. The limit counts the frames together, which is why the
         // sizes of the other three are subtracted.
         c.frames[3].resize(8388609 - c.frames[0].size() - c.frames[1].size() - c.frames[2].size());
       },
       "Historical archive exceeds the supported byte budget"},
      {"exactly 8 MiB of frames passes the budget",
       [](ReplayCase& c) {
         // One byte less than the row above makes the sum exactly 8388608, which the budget
         // admits. The padded frame then reaches the decoder and fails on its length, so the two
         // rows together pin the limit as inclusive.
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
    // A new fixture for each row keeps one row's changes out of the next. It has to be built
    // before row.tamper runs, since the lambdas edit its frames in place.
    ReplayCase replay;
    row.tamper(replay);
    // The output starts as states[1], which is neither the checkpoint nor the final state. If a
    // refused replay wrote either of those into it, the image comparison below would show it.
    NetworkHydraulic untouched = replay.states[1];
    QString error;
    // The optional is declared outside the macro because EXPECT_NO_THROW runs its statement in a
    // block of its own, and the result is still needed afterwards. A refusal must arrive as an
    // empty optional with a message, not as an exception.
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

// Actions applied to a proven state (a journal's tip) with only what they touch validated reach
// what the whole replay reaches, and refuse what it refuses, down to actions that change the
// network's membership, which this path does not take.
TEST(HydraulicActionReplayTest, ExtendsAProvenStateAsTheWholeReplayDoes) {
  const ReplayCase replay;
  // The members are an index taken from the same network the actions are applied to. The two must
  // belong together, so the loop below computes them again whenever it starts from another state.
  const hydraulic::HydraulicReplayMembers members = hydraulic::hydraulicReplayMembers(replay.states[0]);
  QString error = QStringLiteral("stale");
  EXPECT_EQ(imageOf(hydraulic::extendedProvenHydraulicNetwork(replay.states[0], members, {replay.frames[0]},
                                                              &error)),
            imageOf(replay.states[1]));
  EXPECT_TRUE(error.isNull());
  // The frames made here have before-images from states[0], so they apply to that state and to
  // others that still hold the same records. Each call encodes a new action without touching the
  // fixture's own frames.
  const auto fieldEdit = [&](const std::function<void(NetworkHydraulic&)>& change) {
    NetworkHydraulic next = replay.states[0];
    change(next);
    return test::encodedAction(test::actionBetween(replay.states[0], next));
  };
  struct Row {
    const char* name;
    std::vector<Bytes> frames;
    std::string message;
  };
  // Two separate fixtures are needed because rewrite replaces frame 0 in place, and each row wants
  // just one of the two changes in an otherwise good frame.
  ReplayCase offByOne;
  offByOne.rewrite(0, [](auto& a) { a.edits[0].before->back() ^= 1; });
  ReplayCase trailing;
  trailing.rewrite(0, [](auto& a) { a.edits[0].after->append('\0'); });
  const Bytes repeated = [&] {
    model::ModelEditTransaction action = test::decodedAction(replay.frames[0]);
    // The identity is saved first because `action` is about to be replaced. The replacement edits
    // junction 1, whose before-image still matches once frame 0 has been applied, so the repeated
    // identity is left as the one reason to refuse the pair.
    const QUuid first = action.transactionUuid;
    action =
        test::decodedAction(fieldEdit([](NetworkHydraulic& n) { n.nodes_junctions[1].elevation_m += 1; }));
    action.transactionUuid = first;
    return test::encodedAction(action);
  }();
  const std::vector<Row> rows = {
      {"before-image one byte off", {offByOne.frames[0]}, "Historical typed before-image mismatch"},
      {"after-image with trailing bytes",
       {trailing.frames[0]},
       "Invalid historical typed after-image: " + std::string(model::kModelImageBodyMessage)},
      {"pipe given a negative diameter",
       {fieldEdit([](NetworkHydraulic& n) { n.links_pipes.front().diameter_mm = -1.0; })},
       "Historical action produced an invalid hydraulic state"},
      {"creation",
       {test::encodedAction(test::actionBetween(replay.states[1], replay.states[2]))},
       "Historical action changes the network's membership"},
      {"repeated action identity",
       {replay.frames[0], repeated},
       "Duplicate archived history action identity"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The creation frame leads from states[1] to states[2], so its row has to start at states[1];
    // the other rows were built from states[0]. Started from the wrong state, the creation row
    // could fail for another reason than the membership change. The choice rests on the word
    // "membership" in the expected message.
    const NetworkHydraulic& from =
        row.message.find("membership") != std::string::npos ? replay.states[1] : replay.states[0];
    EXPECT_FALSE(hydraulic::extendedProvenHydraulicNetwork(from, hydraulic::hydraulicReplayMembers(from),
                                                           row.frames, &error));
    EXPECT_EQ(error.toStdString(), row.message);
  }
}

// The frames are the fixture's good ones and boundary 0 is asked for, so each refusal comes from
// the two end states alone: a null UUID, two different networks, or a checkpoint that is invalid
// in itself.
TEST(HydraulicActionReplayTest, RefusesInvalidOrMismatchedCheckpoints) {
  const ReplayCase replay;
  NetworkHydraulic other = replay.states.back();
  other.uuid = test::freshActionUuid();
  NetworkHydraulic broken = replay.states.front();
  // The network UUID stays as it was, so this checkpoint passes the identity comparison. It then
  // fails validation, because the first pipe's end names a node that does not exist.
  broken.links_pipes[0].node_uuid_to = test::freshActionUuid();
  NetworkHydraulic unnamed = replay.states.front();
  unnamed.uuid = QUuid();
  // The rows hold references to the networks above, not copies, so those networks must outlive the
  // table. They do, as they are locals of the same test declared before it.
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
  // The loop starts at 1 because revision 0 has no parent to start a proof from; it is checked
  // separately after the loop. For each later revision, states[r] begins with the parent's
  // network, so an archive of n actions goes with n + 1 states.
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
    // With a single network in the project, its track must hold every action of the archive. For
    // three states the expected positions are {0, 1}; std::iota counts up from 0.
    std::vector<std::uint64_t> positions(states.size() - 1);
    std::iota(positions.begin(), positions.end(), 0);
    EXPECT_EQ(track.actionPositions, positions);
  }
  QString error;
  // The first revision is refused with a message of its own and not treated as an archive without
  // actions.
  EXPECT_FALSE(hydraulic::verifyHydraulicRevisionActionCoverage(history.service(), history.root.projectId,
                                                                "main", history.revisions[0], &error));
  EXPECT_EQ(error, QStringLiteral("Historical revision has no first-parent network snapshot"));
}

// Stores two networks in one project and commits an archive whose middle action edits both. The
// proof must give each network its own track with its own start, end and frames, while the
// positions keep counting through the common archive.
TEST(HydraulicActionCoverageTest, SplitsAnArchiveNetworkByNetwork) {
  test::ScratchDir dir("velto-hydraulic-coverage-networks");
  test::DraftRoot root(dir.path() / "db");
  NetworkHydraulic first = test::seededNetwork(41, 1);
  NetworkHydraulic second = test::seededNetwork(42, 1);
  HydraulicDraft seeding = test::openHydraulicDraft(root, std::nullopt, {});
  // A delta from an empty network lists every record of the new one. The lists of both networks
  // are joined so that a single save stores them together, which gives the later archive one
  // parent revision containing both.
  std::vector<ModelChange> both = test::recordDelta({}, first);
  for (const ModelChange& change : test::recordDelta({}, second)) {
    both.push_back(change);
  }
  // The draft helper is bypassed here because it seeds one network at a time, so the generation
  // returned by the service has to be put back into the draft by hand.
  seeding.generation =
      root.service
          ->saveWorkingCopyChanges(seeding.draftId, seeding.session, seeding.token, seeding.generation, both)
          .generation;
  const RevisionId base = *RevisionId::parse(seeding.commit().revision);

  // Action 0 edits the first network, action 1 both, action 2 the second.
  HydraulicDraft draft = test::openHydraulicDraft(root, base, {});
  // `act` changes `first` and `second` in place, so their starting states are copied before the
  // first call. Without the copies there would be nothing to compare the tracks' checkpoints with.
  const NetworkHydraulic firstStart = first;
  const NetworkHydraulic secondStart = second;
  const auto act = [&](bool inFirst, bool inSecond) {
    model::ModelEditTransaction action{
        test::freshActionUuid(), QStringLiteral("hydraulic.edit"), QString(), {}};
    std::vector<ModelChange> changes;
    // The pairs hold pointers, so assigning through `network` at the end of the loop body updates
    // the outer variables and the next action starts where this one ended. The edits and the
    // record delta must both be taken before that assignment.
    for (auto [network, touched] : {std::pair{&first, inFirst}, std::pair{&second, inSecond}}) {
      if (!touched) {
        continue;
      }
      NetworkHydraulic next = *network;
      test::raiseFirstJunction(next);
      // actionBetween returns a whole transaction with an identity of its own, of which just the
      // edits are used. Both networks' edits go under the one identity created above, and this is
      // what makes action 1 a single action on two networks.
      action.edits.append(test::actionBetween(*network, next).edits);
      for (const ModelChange& change : test::recordDelta(*network, next)) {
        changes.push_back(change);
      }
      *network = next;
    }
    draft.save(changes, {test::encodedAction(action)});
    return action.transactionUuid;
  };
  act(true, false);
  const QUuid shared = act(true, true);
  act(false, true);
  const RevisionId revision = *RevisionId::parse(draft.commit().revision);

  QString error;
  const auto coverage = hydraulic::verifyHydraulicRevisionActionCoverage(*root.service, root.projectId,
                                                                         "main", revision, &error);
  ASSERT_TRUE(coverage) << error.toStdString();
  // The count is that of the archive's actions, not the sum over the tracks. Action 1 appears in
  // both tracks, so the tracks hold 2 + 2 = 4 entries while the archive holds 3.
  EXPECT_EQ(coverage->actionCount, 3u);
  ASSERT_EQ(coverage->networkTracks.size(), 2u);
  // Tracks follow the networks' root keys in ascending byte order.
  const bool firstLeads = hydraulic::keyFromUuid(first.uuid) < hydraulic::keyFromUuid(second.uuid);
  const auto& firstTrack = coverage->networkTracks[firstLeads ? 0 : 1];
  const auto& secondTrack = coverage->networkTracks[firstLeads ? 1 : 0];
  const QList<QUuid> order =
      firstLeads ? QList<QUuid>{first.uuid, second.uuid} : QList<QUuid>{second.uuid, first.uuid};
  EXPECT_EQ(coverage->journaledNetworkIds, order);
  // A track's positions and frames run in parallel, and a position is the index in the whole
  // archive. Action 1 is therefore the second entry of the first track and the first entry of the
  // second, and the two checks below find the shared identity in both places.
  EXPECT_EQ(firstTrack.actionPositions, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(secondTrack.actionPositions, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(test::decodedAction(firstTrack.frames[1]).transactionUuid, shared);
  EXPECT_EQ(test::decodedAction(secondTrack.frames[0]).transactionUuid, shared);
  EXPECT_EQ(imageOf(firstTrack.checkpoint), imageOf(firstStart));
  EXPECT_EQ(imageOf(secondTrack.checkpoint), imageOf(secondStart));
  EXPECT_EQ(imageOf(firstTrack.committed), imageOf(first));
  EXPECT_EQ(imageOf(secondTrack.committed), imageOf(second));
}

// Each row commits a revision whose records and archived actions disagree in one way. The commits
// themselves go through; it is the later verification that refuses. Messages with the `incomplete`
// prefix come from the replay of the actions, the ones without it from matching records and
// actions to each other.
TEST(HydraulicActionCoverageTest, RefusesArchivesThatDoNotExplainTheirRevision) {
  test::ScratchDir dir("velto-hydraulic-coverage-tamper");
  HydraulicHistory history(dir.path() / "db");
  // This action leads from the start of revision 1 to its first step. Its before-image is older
  // than what HEAD holds, so it cannot apply to a draft opened there even though it names an
  // entity of the same network.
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
    // Making the same change twice puts both actions on the same junction, so the second one's
    // before-image is the first one's after-image. That dependence is what makes the swapped order
    // fail; two edits of unrelated entities could be applied in either order.
    test::raiseFirstJunction(last);
    const Bytes second = test::encodedAction(test::actionBetween(next, last));
    // The saved records are the difference between the start and the end of both edits, whatever
    // subset or order of frames is archived beside them. `extra` adds further records that have no
    // action at all.
    std::vector<ModelChange> changes = test::recordDelta(draft.network, last);
    changes.insert(changes.end(), extra.begin(), extra.end());
    draft.save(changes, frames({first, second}));
  };
  // The same network stored under other junction chunks: a root and chunk change that no
  // membership or root action explains.
  const auto rechunked = [](const NetworkHydraulic& network) {
    hydraulic::Manifest manifest = hydraulic::manifestFor(network);
    const std::size_t junctions = std::size_t(hydraulic::HydraulicEntityType::NodesJunctions);
    // Raising the next chunk number before the chunks are built gives the junction chunk the
    // number 7 instead of 0. The membership it lists stays the same, and so does the network; just
    // the key it is stored under and the root's reference to it change.
    manifest.nextSerial[junctions] = 7;
    std::vector<ModelChange> changes;
    hydraulic::buildChunks(manifest, changes);
    // The root record must stay first in the list, since the check of the key order below treats
    // element 0 as the root and compares the others with it.
    std::vector<ModelChange> moved = {
        ModelChange{hydraulic::keyFromUuid(network.uuid),
                    ModelRecord{hydraulic::kNetworkRootKind, hydraulic::chunkKeys(manifest),
                                hydraulic::bytesFromQByteArray(hydraulic::encodeManifest(manifest))}}};
    // buildChunks lists the chunks of all collections, but the junction chunk is the one whose key
    // differs from what is stored. It is written under number 7 and the old number 0 is removed,
    // which assumes that the network's junctions fit in one chunk.
    for (const ModelChange& change : changes) {
      if (change.key == hydraulic::keyFromUuid(hydraulic::chunkUuid(network.uuid, junctions, 7))) {
        moved.push_back(change);
        moved.push_back(ModelChange{hydraulic::keyFromUuid(hydraulic::chunkUuid(network.uuid, junctions, 0)),
                                    std::nullopt});
      }
    }
    return moved;
  };
  const std::vector<ModelChange> moved = rechunked(history.headNetwork());
  // Which message the verification gives depends on the changed key it meets first in key order.
  // If the root's key is smaller than both chunk keys, the root change is reported, otherwise a
  // chunk change. The keys come from UUIDs, so the test computes the order instead of assuming
  // one.
  const bool rootFirst = std::all_of(moved.begin() + 1, moved.end(),
                                     [&](const ModelChange& change) { return moved[0].key < change.key; });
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
         // The two edits and their frames are complete, so the actions themselves replay. The
         // refusal is about the one additional key, which belongs to no hydraulic record and which
         // no action accounts for.
         twoEdits(d, [](auto f) { return f; },
                  {test::putChange(test::modelKey(std::uint32_t{0xEE}), "stray")});
       },
       "Native revision has an unjournaled/non-hydraulic record delta"},
      {"membership chunks rewritten outside the archive",
       [&](HydraulicDraft& d) {
         twoEdits(
             d, [](auto f) { return f; }, moved);
       },
       rootFirst ? "Native root change lacks a metadata or membership action"
                 : "Native chunk change lacks a membership action"},
      {"an action on an entity of no network",
       [&](HydraulicDraft& d) {
         twoEdits(d, [&](auto f) {
           // The stray edit is a well-formed creation of a junction under a fresh UUID. It follows
           // two good actions, but no network lists that UUID as a member, so the edit cannot be
           // given to any track.
           model::HydraulicNodeJunction stray = d.network.nodes_junctions[0];
           stray.uuid = test::freshActionUuid();
           model::ModelEditTransaction action{
               test::freshActionUuid(), QStringLiteral("hydraulic.edit"), QString(), {}};
           action.edits.append({stray.uuid, model::ModelCodec<model::HydraulicNodeJunction>::typeName(),
                                std::nullopt,
                                model::ModelCodec<model::HydraulicNodeJunction>::encode(stray)});
           f.push_back(test::encodedAction(action));
           return f;
         });
       },
       "Historical MODEL edit refers to an unowned entity"},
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
    // The state is read back from storage because twoEdits does not update draft.network, which
    // would still show the network from before the edits. The next row's before-images have to
    // match what the branch really holds.
    history.states.push_back({*draft.persisted()});
  }
}

// A proof takes the parent's network from the revision's and the records the revision changed
// when the revision left the root and its chunks as they were; the network it starts from is the
// one a whole load at the parent gives, on field edits, on a junction and pipe created and removed
// again within the commit, and (loaded whole) on one that adds a pipe for good.
TEST(HydraulicActionCoverageTest, AParentTakenFromTheRevisionsRecordsIsTheParentLoadedWhole) {
  test::ScratchDir dir("velto-hydraulic-coverage-parent");
  test::DraftRoot root(dir.path() / "db");
  HydraulicDraft seeding = test::openHydraulicDraft(root, std::nullopt, {});
  seeding.seed(test::seededNetwork(43, 2));
  RevisionId head = *RevisionId::parse(seeding.commit().revision);
  NetworkHydraulic network = seeding.network;
  using Edit = std::function<void(NetworkHydraulic&)>;
  // The junction added by extendWithPipe sits at the end of its collection, so removing the last
  // one undoes the creation. It has to come after dropLastPipe, as the pipe names this junction as
  // one of its ends.
  const Edit dropNewJunction = [](NetworkHydraulic& n) { n.nodes_junctions.removeLast(); };
  struct Row {
    const char* name;
    std::vector<Edit> edits;
    bool fromTheRevision;
  };
  // The second row passes through a larger network but ends with the membership it started from,
  // so the root and its chunks are the same at both ends and the short way applies. In the third
  // row the membership differs at the end, and the parent's network is loaded as a whole.
  const std::vector<Row> rows{
      {"field edits", {test::raiseFirstJunction, test::widenFirstPipe, test::raiseFirstJunction}, true},
      {"a junction and pipe created and removed again",
       {test::extendWithPipe, test::widenFirstPipe, test::dropLastPipe, dropNewJunction,
        test::raiseFirstJunction},
       true},
      {"a pipe added for good", {test::raiseFirstJunction, test::extendWithPipe}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HydraulicDraft editing = test::openHydraulicDraft(root, head, network);
    for (const Edit& edit : row.edits) {
      editing.edit(edit);
    }
    // The parent is kept before `head` moves on, because the comparison below loads the network at
    // exactly that revision. Each row builds on the commit of the row before it.
    const RevisionId parent = head;
    head = *RevisionId::parse(editing.commit().revision);
    network = editing.network;
    // The counter keeps growing over the whole run, so the test looks at its difference around one
    // verification: 1 if the parent's network was derived from the revision's records, 0 if it was
    // loaded.
    const std::uint64_t before = hydraulic::parentNetworksFromRevisionDelta();
    QString error;
    const auto coverage =
        hydraulic::verifyHydraulicRevisionActionCoverage(*root.service, root.projectId, "main", head, &error);
    ASSERT_TRUE(coverage) << error.toStdString();
    EXPECT_EQ(hydraulic::parentNetworksFromRevisionDelta() - before, row.fromTheRevision ? 1u : 0u);
    // This load reads the parent's records key by key and takes nothing from the proof, so it is
    // an independent answer. It is compared with the proof's checkpoint and then with the state
    // the draft was opened on.
    const auto loaded = hydraulic::loadDraftHydraulicNetwork(
        [&](const ModelKey& key) { return root.service->getModelAtRevision(root.projectId, parent, key); },
        network.uuid);
    ASSERT_EQ(coverage->networkTracks.size(), 1u);
    EXPECT_EQ(imageOf(coverage->networkTracks.front().checkpoint), imageOf(loaded));
    EXPECT_EQ(imageOf(loaded), imageOf(editing.states.front()));
  }
}

// --- Navigation onto archived history.

// Moves `draft` onto (revision, position) under a fresh operation id; the draft's generation follows.
std::optional<WorkingCopyInfo> moveOnArchive(HydraulicHistory& history, HydraulicDraft& draft,
                                             const RevisionId& revision, std::uint64_t position,
                                             QString* error, const std::string& operation = test::freshId()) {
  auto moved = hydraulic::navigateVerifiedHydraulicAction(history.service(), operation, draft.draftId,
                                                          draft.session, draft.token, history.head(),
                                                          revision, position, draft.generation, error);
  // A refused move leaves the generation as it was, so the same draft can be used for a further
  // request. After a successful move the old generation would be refused as stale.
  if (moved) {
    draft.generation = moved->generation;
  }
  return moved;
}

// One draft visits every position of every later revision, so each move starts from wherever the
// previous one left the draft and not from HEAD. At position 0 of a revision the draft must hold
// the network its first action started from.
TEST(HydraulicHistoryNavigationTest, MovesToEveryArchivedPositionAndBackToTheTip) {
  test::ScratchDir dir("velto-hydraulic-navigation");
  HydraulicHistory history(dir.path() / "db");
  HydraulicDraft draft = history.openOnHead();
  for (std::size_t r = 1; r < history.revisions.size(); ++r) {
    for (std::uint64_t position = 0; position < history.states[r].size(); ++position) {
      SCOPED_TRACE(testing::Message() << "revision " << r << " position " << position);
      QString error;
      const auto moved = moveOnArchive(history, draft, history.revisions[r], position, &error);
      ASSERT_TRUE(moved) << error.toStdString();
      EXPECT_EQ(moved->historyRevisionId, history.revisions[r].toString());
      EXPECT_EQ(moved->historyActionPosition, position);
      EXPECT_EQ(moved->historyArchiveOperationId, history.operations[r]);
      EXPECT_EQ(imageOf(test::draftNetwork(history.service(), draft.info(), history.networkId())),
                imageOf(history.states[r][position]));
    }
  }
  // Back at the tip of HEAD's archive the draft holds HEAD's records again and nothing else.
  const std::uint64_t tip = history.states.back().size() - 1;
  QString error;
  const auto restored = moveOnArchive(history, draft, history.head(), tip, &error);
  ASSERT_TRUE(restored) << error.toStdString();
  // The draft is stored as changes against its base. At the tip of HEAD's archive the target
  // equals the base, so the moves made before must leave no entries behind, not even ones that
  // repeat HEAD's own records.
  EXPECT_TRUE(restored->changes.empty());
  EXPECT_FALSE(restored->dirty);
  EXPECT_EQ(imageOf(test::draftNetwork(history.service(), draft.info(), history.networkId())),
            imageOf(history.headNetwork()));
}

// The first commit of an unborn branch has no parent: its archive starts from the seed its own
// actions lead back to. A pipe created and removed within the commit is in no membership at
// either end and still belongs to the network; a removed seed entity cannot be put back in its
// place, so such an archive is refused as a whole.
TEST(HydraulicHistoryNavigationTest, MovesIntoTheFirstCommitOfAnUnbornBranch) {
  test::ScratchDir dir("velto-hydraulic-navigation-unborn");
  test::DraftRoot root(dir.path() / "db");
  HydraulicDraft first = test::openHydraulicDraft(root, std::nullopt, {});
  first.seed(test::seededNetwork(23, 1));
  first.edit(test::raiseFirstJunction);
  first.edit(test::extendWithPipe);
  first.edit(test::dropLastPipe);
  first.edit(test::renameNetwork);
  const RevisionId revision = *RevisionId::parse(first.commit().revision);
  // The seed and four edits give five states. states[0] is the seed, which was stored without an
  // action and which the proof has to work out by going back from the committed network.
  const std::vector<NetworkHydraulic> states = first.states;

  QString error;
  const auto coverage = hydraulic::verifyHydraulicRevisionActionCoverage(*root.service, root.projectId,
                                                                         "main", revision, &error);
  ASSERT_TRUE(coverage) << error.toStdString();
  EXPECT_EQ(coverage->actionCount, 4u);
  ASSERT_EQ(coverage->networkTracks.size(), 1u);
  EXPECT_EQ(imageOf(coverage->networkTracks.front().checkpoint), imageOf(states.front()));
  EXPECT_EQ(imageOf(coverage->networkTracks.front().committed), imageOf(states.back()));

  HydraulicDraft draft = test::openHydraulicDraft(root, revision, states.back());
  // The order mixes jumps in both directions, so each target is rebuilt from another starting
  // point. Position 2 is the state with the pipe that exists neither in the seed nor in the
  // commit. Ending at 4, the committed state, leaves the draft without changes.
  for (std::uint64_t position : {3u, 0u, 2u, 1u, 4u}) {
    SCOPED_TRACE(position);
    const auto moved = hydraulic::navigateVerifiedHydraulicAction(
        *root.service, test::freshId(), draft.draftId, draft.session, draft.token, revision, revision,
        position, draft.generation, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    draft.generation = moved->generation;
    EXPECT_EQ(imageOf(test::draftNetwork(*root.service, draft.info(), states.front().uuid)),
              imageOf(states[position]));
  }
  EXPECT_TRUE(draft.info().changes.empty());

  // A later commit that creates and removes a pipe: from its actions back into the first commit's.
  HydraulicDraft second = test::openHydraulicDraft(root, revision, states.back());
  second.edit(test::extendWithPipe);
  second.edit(test::dropLastPipe);
  second.edit(test::widenFirstPipe);
  const RevisionId next = *RevisionId::parse(second.commit().revision);
  HydraulicDraft onNext = test::openHydraulicDraft(root, next, second.states.back());
  // The steps go down through the newer archive, cross into the first commit's and return to the
  // newer one's tip. Position 0 of `next` and position 4 of `revision` are the same network, so
  // moving on to position 3 of `revision` is one further action back.
  const std::pair<RevisionId, std::uint64_t> steps[] = {
      {next, 2}, {next, 1}, {next, 0}, {revision, 3}, {next, 3}};
  for (const auto& [at, position] : steps) {
    SCOPED_TRACE(testing::Message() << at.toString() << " " << position);
    // The expected HEAD stays `next` in every step, also when the archive belongs to the older
    // revision. The archive says where to move; HEAD says which branch state the client believes
    // it is working on.
    const auto moved = hydraulic::navigateVerifiedHydraulicAction(
        *root.service, test::freshId(), onNext.draftId, onNext.session, onNext.token, next, at, position,
        onNext.generation, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    onNext.generation = moved->generation;
    EXPECT_EQ(imageOf(test::draftNetwork(*root.service, onNext.info(), states.front().uuid)),
              imageOf(at == next ? second.states[position] : states[position]));
  }

  test::ScratchDir otherDir("velto-hydraulic-navigation-unborn-deletion");
  test::DraftRoot other(otherDir.path() / "db");
  HydraulicDraft dropping = test::openHydraulicDraft(other, std::nullopt, {});
  dropping.seed(test::seededNetwork(29, 1));
  dropping.edit(test::dropMapLabel);
  const RevisionId dropped = *RevisionId::parse(dropping.commit().revision);
  // The removed label's place in its collection is recorded nowhere in a first commit, so its seed
  // cannot be rebuilt. The refusal covers the whole archive, not just the positions before the
  // removal.
  EXPECT_FALSE(hydraulic::verifyHydraulicRevisionActionCoverage(*other.service, other.projectId, "main",
                                                                dropped, &error));
  EXPECT_EQ(
      error.toStdString(),
      "Cannot rebuild the first revision's network seed: Unborn draft deletion needs original membership "
      "order");
}

// Steps onto one archive, near and far, each planned twice: from the plan the service kept for the
// step before, and whole by a service started afresh on the same files, which knows no kept proof
// or plan. Both plans must be the same records, and the draft must hold the archived state. The
// archive mixes field edits, which a kept plan answers, with a creation and a rename, which it
// does not.
TEST(HydraulicHistoryNavigationTest, AKeptArchivePlanStepsToTheSameRecordsAsAWholePlan) {
  test::ScratchDir dir("velto-hydraulic-navigation-kept-plan");
  test::DraftRoot root(dir.path() / "db");
  HydraulicDraft first = test::openHydraulicDraft(root, std::nullopt, {});
  first.seed(test::seededNetwork(37, 2));
  const RevisionId seeded = *RevisionId::parse(first.commit().revision);
  HydraulicDraft second = test::openHydraulicDraft(root, seeded, first.network);
  // A fixed starting value makes the edits and the walk the same in every run, so a failing step
  // can be repeated from its trace message.
  std::mt19937_64 random(9301);
  // Fourteen edits give positions 0 to 14. Edit 5 creates a pipe, edit 9 renames the network,
  // edits 0, 3, 6 and 12 change a pipe and the others two junctions each, so runs of field edits
  // lie between the two actions that a kept plan cannot answer.
  for (int i = 0; i < 14; ++i) {
    const std::size_t pick = random();
    if (i == 5) {
      second.edit(test::extendWithPipe);
    } else if (i == 9) {
      second.edit(test::renameNetwork);
    } else if (i % 3 == 0) {
      second.edit([&](NetworkHydraulic& n) {
        n.links_pipes[qsizetype(pick % n.links_pipes.size())].diameter_mm += 5;
      });
    } else {
      second.edit([&](NetworkHydraulic& n) {
        // Two junctions in one action, one of them possibly edited again later.
        n.nodes_junctions[qsizetype(pick % 3)].elevation_m += 0.5;
        // The second index lies between 3 and the last junction, so it never meets the first one,
        // which is 0 to 2. With 10 junctions and pick = 25 the pair is 25 % 3 = 1 and 3 + 25 % 7 =
        // 7. The network must have more than three junctions, or the remainder would divide by
        // zero.
        n.nodes_junctions[qsizetype(3 + pick % (n.nodes_junctions.size() - 3))].elevation_m -= 0.25;
      });
    }
  }
  const RevisionId revision = *RevisionId::parse(second.commit().revision);
  const std::vector<NetworkHydraulic> states = second.states;
  HydraulicDraft draft = test::openHydraulicDraft(root, revision, states.back());
  const std::uint64_t wholeBefore = hydraulic::archivePlansMadeWhole();
  int steps = 0;
  std::uint64_t at = states.size() - 1;
  for (int i = 0; i < 40; ++i) {
    // Mostly one action back or on, sometimes a jump.
    const std::uint64_t last = states.size() - 1;
    // About one step in four jumps to any position, possibly the current one. Otherwise the walk
    // goes one action on or back: from 0 it must go on and from the last position it must go back,
    // so `at - 1` cannot wrap below zero and `at + 1` cannot pass the end.
    std::uint64_t position = random() % 4 == 0                               ? random() % (last + 1)
                             : (at == 0 || (at < last && random() % 2 == 0)) ? at + 1
                                                                             : at - 1;
    SCOPED_TRACE(testing::Message() << "step " << i << " from " << at << " to " << position);
    QString error;
    // This plan comes from the service that made the move of the previous step, so it can build on
    // what that service kept. It must be asked for before the restart below discards that.
    const auto kept = hydraulic::planVerifiedHydraulicActionNavigation(*root.service, draft.draftId, revision,
                                                                       position, draft.generation, &error);
    ASSERT_TRUE(kept) << error.toStdString();
    root.restart();
    // After the restart root.service is another object, and the draft helper holds a plain pointer
    // to the old one. It has to be set anew before the draft is used again.
    draft.service = root.service.get();
    const auto whole = hydraulic::planVerifiedHydraulicActionNavigation(
        *root.service, draft.draftId, revision, position, draft.generation, &error);
    ASSERT_TRUE(whole) << error.toStdString();
    EXPECT_EQ(kept->changes, whole->changes);
    const auto moved = hydraulic::navigateVerifiedHydraulicAction(
        *root.service, test::freshId(), draft.draftId, draft.session, draft.token, revision, revision,
        position, draft.generation, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    draft.generation = moved->generation;
    EXPECT_EQ(moved->changes, whole->changes);
    EXPECT_EQ(imageOf(test::draftNetwork(*root.service, draft.info(), states.front().uuid)),
              imageOf(states[position]));
    at = position;
    ++steps;
  }
  // The fresh services made one whole plan a step; the kept plans answered the rest of the field steps.
  EXPECT_LT(hydraulic::archivePlansMadeWhole() - wholeBefore, std::uint64_t(2 * steps));
}

// The records a whole encoding writes for `network`, except that every membership chunk is
// numbered one on: the same network, stored otherwise than a whole plan stores it.
std::vector<ModelChange> renumberedChunkRecords(const NetworkHydraulic& network) {
  std::vector<ModelChange> records = hydraulic::fullDraftHydraulicNetworkChanges(network);
  const ModelKey rootKey = hydraulic::keyFromUuid(network.uuid);
  // The root record names every chunk, so it has to be found and decoded before the chunks can be
  // renumbered. A whole encoding contains it, which is why the result is used without a check.
  const auto root = std::find_if(records.begin(), records.end(),
                                 [&](const ModelChange& change) { return change.key == rootKey; });
  hydraulic::Manifest manifest =
      hydraulic::decodeManifest(hydraulic::qByteArrayFromBytes(root->record->payload));
  std::map<ModelKey, ModelKey> renamed;
  for (std::size_t i = 0; i < manifest.chunks.size(); ++i) {
    // Chunk `serial` takes the number serial + 1. The old key is read from the manifest before its
    // entry is overwritten, because the map needs both names.
    for (qsizetype serial = 0; serial < manifest.chunks[i].size(); ++serial) {
      const QUuid next = hydraulic::chunkUuid(network.uuid, i, std::uint32_t(serial + 1));
      renamed[hydraulic::keyFromUuid(manifest.chunks[i][serial])] = hydraulic::keyFromUuid(next);
      manifest.chunks[i][serial] = next;
    }
    // The new numbers run from 1 to the number of chunks, so the next free one is one more: two
    // chunks become 1 and 2, and the next is 3.
    manifest.nextSerial[i] = std::uint32_t(manifest.chunks[i].size() + 1);
  }
  root->record = ModelRecord{root->record->kind, hydraulic::chunkKeys(manifest),
                             hydraulic::bytesFromQByteArray(hydraulic::encodeManifest(manifest))};
  // Each record is looked up once under its original key, so a rename is not followed further.
  // With two chunks the content of 0 moves to 1 and that of 1 to 2, instead of both ending at 2.
  for (ModelChange& change : records) {
    if (const auto found = renamed.find(change.key); found != renamed.end()) {
      change.key = found->second;
    }
  }
  for (const auto& [old, next] : renamed) {
    // An old key needs a removal unless some other chunk has taken it over. With chunks 0 and 1,
    // key 1 is written again with chunk 0's content, so key 0 is the one left to remove.
    if (renamed.count(next) == 0) {
      records.push_back(ModelChange{old, std::nullopt});  // the chunk numbered 0 goes
    }
  }
  // Renamed records and the appended removals can stand anywhere in the list, so the whole list is
  // put back into key order before it is returned.
  std::sort(records.begin(), records.end(),
            [](const ModelChange& left, const ModelChange& right) { return left.key < right.key; });
  return records;
}

// A draft standing on the revision starts a step from the archive's end when the actions between
// are field edits: every position gets the changes the whole plan gives, on revisions of field
// edits only, of a pipe created and removed again within the commit, of creations, a removal and
// a renamed network, and on one whose network is stored in other chunks than a whole plan writes
// (planned whole at every position). Each plan comes from a fresh service: no kept plan answers it.
TEST(HydraulicHistoryNavigationTest, StepsFromTheArchivesEndGiveTheWholePlansChanges) {
  test::ScratchDir dir("velto-hydraulic-navigation-archive-end");
  test::DraftRoot root(dir.path() / "db");
  HydraulicDraft seeding = test::openHydraulicDraft(root, std::nullopt, {});
  seeding.seed(test::seededNetwork(41, 2));
  RevisionId head = *RevisionId::parse(seeding.commit().revision);
  NetworkHydraulic network = seeding.network;
  using Edit = std::function<void(NetworkHydraulic&)>;
  // The returned edit keeps its own copy of `at`, as it runs after this call has ended. The
  // remainder makes the index wrap, so a row can name any junction number whatever the size of the
  // network.
  const auto raise = [](qsizetype at) -> Edit {
    return
        [at](NetworkHydraulic& n) { n.nodes_junctions[at % n.nodes_junctions.size()].elevation_m += 0.75; };
  };
  struct Row {
    const char* name;
    bool renumbered;  // the revision's parent stores its chunks numbered otherwise
    std::vector<Edit> edits;
    // Counts the field edits in an unbroken run at the end of the list, not all field edits of the
    // row. In the second row widenFirstPipe is a field edit too, but a removal follows it, so just
    // the last action counts.
    std::uint64_t fieldEditsAtTheEnd;
  };
  const std::vector<Row> rows{
      {"field edits", false, {raise(0), test::widenFirstPipe, raise(1), raise(0)}, 4},
      {"a pipe created and removed again",
       false,
       {raise(2), test::extendWithPipe, test::widenFirstPipe, test::dropLastPipe, raise(3)},
       1},
      {"creations, a removal and a renamed network",
       false,
       {test::extendWithPipe, raise(1), test::renameNetwork, test::dropMapLabel, test::widenFirstPipe},
       1},
      {"chunks numbered otherwise", true, {raise(4), test::widenFirstPipe}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.renumbered) {
      // The renumbered records go into a commit of their own, without any action. It becomes the
      // parent of the revision under test, which then inherits the unusual chunk numbers while its
      // own archive consists of field edits.
      HydraulicDraft renumbering = test::openHydraulicDraft(root, head, network);
      root.service->saveWorkingCopyChanges(renumbering.draftId, renumbering.session, renumbering.token,
                                           renumbering.generation, renumberedChunkRecords(network));
      // The save bypasses the draft helper and its return value is not used, so the new generation
      // is read back from the stored draft.
      renumbering.generation = renumbering.info().generation;
      head = *RevisionId::parse(renumbering.commit().revision);
    }
    HydraulicDraft editing = test::openHydraulicDraft(root, head, network);
    for (const Edit& edit : row.edits) {
      editing.edit(edit);
    }
    head = *RevisionId::parse(editing.commit().revision);
    network = editing.network;
    HydraulicDraft draft = test::openHydraulicDraft(root, head, network);
    const std::uint64_t end = row.edits.size();
    for (std::uint64_t position = 0; position <= end; ++position) {
      SCOPED_TRACE(testing::Message() << "position " << position);
      root.restart();
      draft.service = root.service.get();
      const std::uint64_t wholeBefore = hydraulic::archivePlansMadeWhole();
      QString error;
      const auto stepped = hydraulic::planVerifiedHydraulicActionNavigation(
          *root.service, draft.draftId, head, position, draft.generation, &error);
      ASSERT_TRUE(stepped) << error.toStdString();
      // A position can be reached from the end if the actions after it are all field edits. With
      // five actions and one field edit at the end, position 4 qualifies (4 + 1 >= 5) and position
      // 3 does not (3 + 1 < 5). Renumbered chunks rule it out at every position.
      const bool fromTheEnd = !row.renumbered && position + row.fieldEditsAtTheEnd >= end;
      EXPECT_EQ(hydraulic::archivePlansMadeWhole() == wholeBefore, fromTheEnd);
      hydraulic::makeArchivePlansWhole(true);
      const auto whole = hydraulic::planVerifiedHydraulicActionNavigation(*root.service, draft.draftId, head,
                                                                          position, draft.generation, &error);
      // The switch acts on the whole process, so it is turned back before the assertion.
      // ASSERT_TRUE leaves the test at once when it fails, and the setting would otherwise stay on
      // for the tests that follow.
      hydraulic::makeArchivePlansWhole(false);
      ASSERT_TRUE(whole) << error.toStdString();
      EXPECT_EQ(stepped->changes, whole->changes);
      // At the end of the archive the draft already holds the target, so nothing changes. The
      // renumbered row is the exception: a whole plan writes the network with its usual chunk
      // numbers, so there are changes even where the network is the same.
      EXPECT_EQ(stepped->changes.empty(), !row.renumbered && position == end);
    }
    // The step itself publishes what the plan found.
    QString error;
    const auto moved = hydraulic::navigateVerifiedHydraulicAction(
        *root.service, test::freshId(), draft.draftId, draft.session, draft.token, head, head, end - 1,
        draft.generation, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    EXPECT_EQ(imageOf(test::draftNetwork(*root.service, draft.info(), network.uuid)),
              imageOf(editing.states[end - 1]));
  }
}

// A clean draft on the revision whose network was read and kept (as the draft network route keeps
// it) lends that network to the revision's proof instead of a load there; onto an older revision's
// archive it lends nothing. Every position plans what a whole plan from a fresh service gives.
TEST(HydraulicHistoryNavigationTest, AProofTakesTheRevisionsNetworkFromTheCleanDraftOnIt) {
  test::ScratchDir dir("velto-hydraulic-navigation-draft-read");
  test::DraftRoot root(dir.path() / "db");
  HydraulicDraft seeding = test::openHydraulicDraft(root, std::nullopt, {});
  seeding.seed(test::seededNetwork(47, 2));
  const RevisionId seeded = *RevisionId::parse(seeding.commit().revision);
  HydraulicDraft older = test::openHydraulicDraft(root, seeded, seeding.network);
  older.edit(test::raiseFirstJunction);
  older.edit(test::extendWithPipe);
  const RevisionId olderHead = *RevisionId::parse(older.commit().revision);
  HydraulicDraft editing = test::openHydraulicDraft(root, olderHead, older.network);
  editing.edit(test::widenFirstPipe);
  editing.edit(test::dropMapLabel);
  editing.edit(test::raiseFirstJunction);
  const RevisionId head = *RevisionId::parse(editing.commit().revision);
  HydraulicDraft draft = test::openHydraulicDraft(root, head, editing.network);
  struct Row {
    RevisionId revision;
    std::uint64_t actions;
    bool lent;
  };
  // Both revisions are visited with the draft standing on the newer one. For HEAD's archive the
  // draft's network is the network of the revision being proven and can be lent; for the older
  // archive it is the network of a later state and cannot.
  for (const Row& row : {Row{head, 3, true}, Row{olderHead, 2, false}}) {
    for (std::uint64_t position = 0; position <= row.actions; ++position) {
      SCOPED_TRACE(testing::Message() << "revision " << row.revision.toString() << " position " << position);
      root.restart();
      draft.service = root.service.get();
      const WorkingCopyInfo info = draft.info();
      // The restart has emptied what the service kept, so the network is read and handed over
      // here. The counter is taken after this, which leaves the plan below as the one thing that
      // can change it.
      hydraulic::keepDraftHydraulicNetwork(*root.service, info,
                                           *test::draftNetwork(*root.service, info, editing.network.uuid));
      const std::uint64_t before = hydraulic::revisionNetworksTakenAsLoaded();
      QString error;
      const auto lent = hydraulic::planVerifiedHydraulicActionNavigation(
          *root.service, draft.draftId, row.revision, position, info.generation, &error);
      ASSERT_TRUE(lent) << error.toStdString();
      EXPECT_EQ(hydraulic::revisionNetworksTakenAsLoaded() - before, row.lent ? 1u : 0u);
      // Restarting again drops the kept network, so the second plan must load everything itself.
      // The counter compared after it has not moved since the first plan, which confirms that the
      // second one borrowed nothing.
      root.restart();
      draft.service = root.service.get();
      hydraulic::makeArchivePlansWhole(true);
      const auto whole = hydraulic::planVerifiedHydraulicActionNavigation(
          *root.service, draft.draftId, row.revision, position, info.generation, &error);
      hydraulic::makeArchivePlansWhole(false);
      ASSERT_TRUE(whole) << error.toStdString();
      EXPECT_EQ(hydraulic::revisionNetworksTakenAsLoaded() - before, row.lent ? 1u : 0u);
      EXPECT_EQ(lent->changes, whole->changes);
    }
  }
}

TEST(HydraulicHistoryNavigationTest, RecoversALostReplyWithoutASecondMove) {
  test::ScratchDir dir("velto-hydraulic-navigation-replay");
  HydraulicHistory history(dir.path() / "db");
  HydraulicDraft draft = history.openOnHead();
  // The generation is remembered before the move, because moveOnArchive advances draft.generation
  // on success. A repeated request must be sent exactly as the first one was, with the generation
  // the client knew then.
  const std::uint64_t source = draft.generation;
  const std::string operation = test::freshId();
  QString error;
  const auto moved = moveOnArchive(history, draft, history.revisions[1], 1, &error, operation);
  ASSERT_TRUE(moved) << error.toStdString();
  // The client lost the reply and sends the same request again.
  const auto again = hydraulic::navigateVerifiedHydraulicAction(history.service(), operation, draft.draftId,
                                                                draft.session, draft.token, history.head(),
                                                                history.revisions[1], 1, source, &error);
  ASSERT_TRUE(again) << error.toStdString();
  // One move raises the generation by one. If the repeated request had moved the draft again, this
  // would be source + 2 and the stored draft would differ from the first reply.
  EXPECT_EQ(again->generation, source + 1);
  EXPECT_EQ(draft.info(), *moved);
  // The same id with another position is refused by the publication.
  EXPECT_FALSE(hydraulic::navigateVerifiedHydraulicAction(history.service(), operation, draft.draftId,
                                                          draft.session, draft.token, history.head(),
                                                          history.revisions[1], 2, source, &error));
  EXPECT_EQ(error, QStringLiteral("history action navigation ID reused with different arguments"));
  // The draft as it stood before the move stays readable for the client.
  const WorkingCopyInfo before = history.service().historyNavigationSource(draft.draftId, operation, source);
  EXPECT_EQ(before.generation, source);
  // The draft had no changes before the move, so its earlier form is empty. It is looked up by the
  // operation and the generation the operation started from, not by the present generation.
  EXPECT_TRUE(before.changes.empty());
}

// Each row sends a request that is right except for one part and expects the matching message. The
// whole stored draft is compared before and after, so a refusal that still altered the generation,
// the position or a record would be noticed.
TEST(HydraulicHistoryNavigationTest, RefusesStaleOrForeignRequestsAndPublishesNothing) {
  test::ScratchDir dir("velto-hydraulic-navigation-refusals");
  HydraulicHistory history(dir.path() / "db");
  HydraulicDraft draft = history.openOnHead();
  HydraulicDraft busy = history.openOnHead();
  // This edit gives the second draft an action of its own. Moving such a draft onto an archive
  // would have to discard that work, so its row is refused even though token, generation and HEAD
  // are all current.
  busy.edit(test::raiseFirstJunction);
  struct Row {
    const char* name;
    HydraulicDraft* draft;
    std::string token;
    std::uint64_t generationOffset;
    // These two fields are indexes into history.revisions, while the generation is given as an
    // offset because it is added to the draft's current one when the request is made.
    std::size_t expectedHead;
    std::size_t revision;
    std::uint64_t position;
    const char* message;
  };
  const Row rows[] = {
      {"changed generation", &draft, draft.token, 1, 2, 2, 1,
       "Historical action draft generation or HEAD is stale"},
      {"HEAD the client saw has moved", &draft, draft.token, 0, 1, 2, 1,
       "Verified navigation plan identity or HEAD mismatch"},
      {"another writer's token", &draft, test::freshId(), 0, 2, 2, 1,
       "history action navigation requires the current draft lease"},
      {"position beyond the archive", &draft, draft.token, 0, 2, 2, 3,
       "Historical action boundary is outside a completely verified archive"},
      {"revision without a first parent", &draft, draft.token, 0, 2, 0, 0,
       "Historical revision has no first-parent network snapshot"},
      {"draft with a journal of its own", &busy, busy.token, 0, 2, 2, 1,
       "Historical action selection requires a clean suspended draft or checkpoint"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const WorkingCopyInfo before = row.draft->info();
    QString error;
    EXPECT_FALSE(hydraulic::navigateVerifiedHydraulicAction(
        history.service(), test::freshId(), row.draft->draftId, row.draft->session, row.token,
        history.revisions[row.expectedHead], history.revisions[row.revision], row.position,
        row.draft->generation + row.generationOffset, &error));
    EXPECT_EQ(error.toStdString(), row.message);
    EXPECT_EQ(row.draft->info(), before);
  }
  // Another commit moves the branch past the draft's base.
  HydraulicDraft other = history.openOnHead();
  other.edit(test::widenFirstPipe);
  history.record(other);
  const WorkingCopyInfo before = draft.info();
  QString error;
  // The request names revision 2 as HEAD, which is what the client still believes and what the
  // draft is based on. Nothing in the request contradicts the draft, so the refusal comes from
  // comparing the base with the branch as it is now.
  EXPECT_FALSE(hydraulic::navigateVerifiedHydraulicAction(history.service(), test::freshId(), draft.draftId,
                                                          draft.session, draft.token, history.revisions[2],
                                                          history.revisions[2], 1, draft.generation, &error));
  EXPECT_EQ(error, QStringLiteral("Historical action draft no longer follows its branch HEAD"));
  EXPECT_EQ(draft.info(), before);
}

// --- Navigation inside the draft journal.

std::optional<WorkingCopyInfo> moveInJournal(HydraulicDraft& draft, std::uint64_t position, QString* error,
                                             const std::string& operation = test::freshId()) {
  // The draft's base serves as the expected HEAD. For a draft on an unborn branch it is empty, and
  // that is passed on as it is, so the same helper works with and without a parent revision.
  auto moved = hydraulic::navigateVerifiedHydraulicDraftAction(*draft.service, operation, draft.draftId,
                                                               draft.session, draft.token, draft.base,
                                                               position, draft.generation, error);
  if (moved) {
    draft.generation = moved->generation;
  }
  return moved;
}

// Walks the journal down to its start, up to its end, and checks each stop against the draft's
// own record of its states; the tip gives back the original records byte for byte.
void walkJournal(HydraulicDraft& draft) {
  const WorkingCopyInfo original = draft.info();
  const std::uint64_t tip = draft.states.size() - 1;
  std::vector<std::uint64_t> stops;
  // The decrement inside the condition lets an unsigned counter run down to 0 without wrapping.
  // With tip = 4 the stops are 3, 2, 1, 0 and then 1, 2, 3, 4; the tip is left out at the start
  // because the draft already stands there.
  for (std::uint64_t p = tip; p-- > 0;) {
    stops.push_back(p);
  }
  for (std::uint64_t p = 1; p <= tip; ++p) {
    stops.push_back(p);
  }
  for (const std::uint64_t position : stops) {
    SCOPED_TRACE(testing::Message() << "position " << position);
    QString error;
    const auto moved = moveInJournal(draft, position, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    EXPECT_EQ(moved->draftActionPosition, position);
    EXPECT_EQ(imageOf(draft.persisted()), imageOf(draft.states[position]));
  }
  // The same records as before, less the entries that never changed anything (a key created and
  // removed again inside the journal).
  std::vector<ModelChange> effective;
  // An entry counts as a change if its record differs from the base's. For a key that was created
  // and removed again both sides are empty, so the entry is dropped. Without a base every removal
  // is dropped for the same reason.
  for (const ModelChange& change : original.changes) {
    const std::optional<ModelRecord> base =
        draft.base ? draft.service->getModelAtRevision(original.projectId, *draft.base, change.key)
                   : std::nullopt;
    if (base != change.record) {
      effective.push_back(change);
    }
  }
  const WorkingCopyInfo back = draft.info();
  EXPECT_EQ(back.changes, effective);
  // Moving the position neither adds journal entries nor cuts off those after the new position.
  // This is what lets the walk go back up to the tip after it has been at the start.
  EXPECT_EQ(back.eventCount, original.eventCount);
}

TEST(HydraulicDraftNavigationTest, MovesThroughItsJournalFromItsBase) {
  test::ScratchDir dir("velto-hydraulic-journal");
  HydraulicHistory history(dir.path() / "db");
  HydraulicDraft draft = history.openOnHead();
  draft.edit(test::raiseFirstJunction);
  draft.edit(test::extendWithPipe);
  draft.edit(test::dropLastPipe);
  draft.edit(test::renameNetwork);
  walkJournal(draft);
  // The history cursor asks without moving.
  QString error;
  const auto plan = hydraulic::planVerifiedHydraulicDraftActionNavigation(history.service(), draft.draftId, 2,
                                                                          draft.generation, &error);
  ASSERT_TRUE(plan) << error.toStdString();
  EXPECT_EQ(plan->actionPosition, 2u);
  EXPECT_EQ(plan->expectedHead, history.head());
  EXPECT_TRUE(std::is_sorted(plan->changes.begin(), plan->changes.end(),
                             [](const ModelChange& a, const ModelChange& b) { return a.key < b.key; }));
  // The walk left the draft at 4, the tip of its four edits, and planning position 2 has not moved
  // it. A plan is thus a question that the client can ask without holding the result against the
  // draft.
  EXPECT_EQ(draft.info().draftActionPosition, 4u);
}

// Moves a draft to the middle of HEAD's archive and edits from there. The journal then starts at
// that archived state, so its position 0 is the fork state and not HEAD's network.
TEST(HydraulicDraftNavigationTest, StartsAForkedJournalAtItsArchivedForkPoint) {
  test::ScratchDir dir("velto-hydraulic-journal-fork");
  HydraulicHistory history(dir.path() / "db");
  HydraulicDraft draft = history.openOnHead();
  QString error;
  ASSERT_TRUE(moveOnArchive(history, draft, history.head(), 1, &error)) << error.toStdString();
  const NetworkHydraulic& forkState = history.states[2][1];
  // The move changed the stored draft, but the helper's own copies still describe HEAD. They are
  // set to the fork state so that the edits get the right before-images and states[0] is the
  // journal's true start.
  draft.network = forkState;
  draft.states = {forkState};
  draft.edit(test::raiseFirstJunction);
  draft.edit(test::renameNetwork);
  EXPECT_EQ(draft.info().forkRevisionId, history.head().toString());
  walkJournal(draft);

  // Committed, the forked revision is proven from the fork state, not from its first parent.
  history.record(draft);
  const auto coverage = hydraulic::verifyHydraulicRevisionActionCoverage(
      history.service(), history.root.projectId, "main", history.head(), &error);
  ASSERT_TRUE(coverage) << error.toStdString();
  ASSERT_EQ(coverage->networkTracks.size(), 1u);
  // A proof started from the first parent would show HEAD's network here, which contains the later
  // actions of that archive. The fork state as checkpoint shows that the committed revision
  // remembers where its journal began.
  EXPECT_EQ(imageOf(coverage->networkTracks[0].checkpoint), imageOf(forkState));
  EXPECT_EQ(imageOf(coverage->networkTracks[0].committed), imageOf(draft.network));
  // And a draft on it can undo into the fork's own actions.
  HydraulicDraft next = history.openOnHead();
  const auto moved = moveOnArchive(history, next, history.head(), 1, &error);
  ASSERT_TRUE(moved) << error.toStdString();
  EXPECT_EQ(imageOf(next.persisted()), imageOf(history.states.back()[1]));
}

// The cursor's check of several targets at once answers for each as a plan of its own would.
void expectTargetsAsPlans(HydraulicDraft& draft, const std::vector<unsigned long long>& positions) {
  const std::vector<bool> reached = hydraulic::verifiedHydraulicDraftActionTargets(
      *draft.service, draft.draftId, positions, draft.generation);
  // The sizes are asserted before the loop, since the answers are matched to the positions by
  // index.
  ASSERT_EQ(reached.size(), positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "position " << positions[i]);
    EXPECT_EQ(reached[i], hydraulic::planVerifiedHydraulicDraftActionNavigation(
                              *draft.service, draft.draftId, positions[i], draft.generation)
                              .has_value());
  }
}

// A draft without a base has no stored state to start from, so its seed is found by undoing the
// journal's own actions. That works for edits and creations; after a removal it does not, because
// the removed entity's place in its collection is unknown.
TEST(HydraulicDraftNavigationTest, RebuildsTheSeedOfAnUnbornDraftButNotAcrossADeletion) {
  test::ScratchDir dir("velto-hydraulic-journal-unborn");
  test::DraftRoot root(dir.path() / "db");
  HydraulicDraft draft = test::openHydraulicDraft(root, std::nullopt, {});
  draft.seed(test::seededNetwork(11, 1));
  draft.edit(test::raiseFirstJunction);
  draft.edit(test::extendWithPipe);
  walkJournal(draft);
  // The journal has two actions, so 0, 1 and 2 exist and 3 is past the end. The helper just
  // compares two ways of asking, so the check after it also fixes the answers themselves: 1 can be
  // reached and 3 cannot.
  expectTargetsAsPlans(draft, {1, 0, 2, 3});
  EXPECT_EQ(
      hydraulic::verifiedHydraulicDraftActionTargets(*draft.service, draft.draftId, {1, 3}, draft.generation),
      (std::vector<bool>{true, false}));

  draft.edit(test::dropMapLabel);
  // The draft now stands after the removal at position 3, so both targets lie on the other side of
  // it. The refusal in full is checked for position 1 below.
  expectTargetsAsPlans(draft, {1, 2});
  const WorkingCopyInfo before = draft.info();
  QString error;
  EXPECT_FALSE(moveInJournal(draft, 1, &error));
  EXPECT_EQ(error, QStringLiteral("Unborn draft deletion needs original membership order"));
  EXPECT_EQ(draft.info(), before);
}

// The cursor's proof of a journal and its planned steps serve the navigation that follows, and
// give what a database proving everything afresh gives; the step keeps the network it published.
// Once another process has rewritten the draft's records behind the database (the same
// generation), the kept network is not the draft's and the next request proves the journal from
// the files again and refuses, as a fresh database does.
TEST(HydraulicDraftNavigationTest, AKeptJournalServesOnlyTheFilesItProved) {
  test::ScratchDir dir("velto-hydraulic-journal-kept");
  HydraulicHistory history(dir.path() / "db");
  HydraulicDraft draft = history.openOnHead();
  draft.edit(test::raiseFirstJunction);
  draft.edit(test::widenFirstPipe);
  // Besides checking the answers, this call makes the service prove the journal and keep the
  // proof, so the first plan below can use it. Without it there would be no kept plan to compare
  // with the freshly proven one.
  EXPECT_EQ(hydraulic::verifiedHydraulicDraftActionTargets(history.service(), draft.draftId, {1, 0},
                                                           draft.generation),
            (std::vector<bool>{true, true}));
  // The lambda takes the draft by reference, so each call uses the generation the draft has at
  // that moment, also after the move has raised it.
  const auto plannedBy = [&](ProjectService& service, std::uint64_t position, QString* error) {
    return hydraulic::planVerifiedHydraulicDraftActionNavigation(service, draft.draftId, position,
                                                                 draft.generation, error);
  };
  QString error;
  const auto kept = plannedBy(history.service(), 1, &error);
  ASSERT_TRUE(kept) << error.toStdString();
  // What the database keeps in memory forgotten, everything is proven from the files.
  working_copy::forgetCachedDrafts(history.root.root);
  const auto proven = plannedBy(history.service(), 1, &error);
  ASSERT_TRUE(proven) << error.toStdString();
  EXPECT_EQ(kept->changes, proven->changes);
  EXPECT_EQ(imageOf(kept->target), imageOf(proven->target));
  ASSERT_TRUE(plannedBy(history.service(), 1, &error));  // kept again

  // The step taken: the network it published is kept as the draft's network.
  const auto moved = hydraulic::navigateVerifiedHydraulicDraftAction(
      history.service(), test::freshId(), draft.draftId, draft.session, draft.token, history.head(), 1,
      draft.generation, &error);
  ASSERT_TRUE(moved) << error.toStdString();
  draft.generation = moved->generation;
  const QUuid networkId = draft.network.uuid;
  // The kept network must equal the state after the first edit, and the next check compares the
  // same state with what the files give. The kept copy is thus held against storage and not just
  // against the test's own record.
  EXPECT_EQ(imageOf(hydraulic::keptDraftHydraulicNetwork(history.service(), draft.info(), networkId)),
            imageOf(draft.states[1]));
  EXPECT_EQ(imageOf(draft.persisted()), imageOf(draft.states[1]));
  // The journal proven before the step explains the draft after it: the next step planned on it
  // is the one a full proof plans.
  const auto carried = plannedBy(history.service(), 0, &error);
  ASSERT_TRUE(carried) << error.toStdString();
  working_copy::forgetCachedDrafts(history.root.root);
  const auto reproven = plannedBy(history.service(), 0, &error);
  ASSERT_TRUE(reproven) << error.toStdString();
  EXPECT_EQ(carried->changes, reproven->changes);
  EXPECT_EQ(imageOf(carried->target), imageOf(reproven->target));
  EXPECT_EQ(imageOf(carried->target), imageOf(draft.states[0]));

  // Another process writes the records of both edits while the cursor stays after the first,
  // under the same generation.
  const std::filesystem::path directory =
      working_copy::workingCopyDirectory(history.root.root) / draft.draftId;
  // The stored description is read and modified instead of being written from scratch, so the
  // generation and the journal entries stay as they are. The candidate file and its description
  // are the parts that change.
  working_copy::StoredDraft stored = *working_copy::readDraftMeta(directory);
  const std::vector<ModelChange> theirs = test::recordDelta(history.headNetwork(), draft.states[2]);
  const Bytes bytes = working_copy::encodeCandidate(theirs);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the metadata is written. The new size and digest follow below, as records that did not match
  // their description could not be read back as states[2].
  std::ofstream(directory / stored.files.candidate, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  stored.files.candidateCount = theirs.size();
  stored.files.candidateBytes = bytes.size();
  stored.files.candidateDigest = toHex(crypto::sha256(bytes.data(), bytes.size()));
  std::ofstream(directory / "meta", std::ios::trunc) << working_copy::metaBody(stored.info, stored.files);

  // The generation has not changed, so a comparison by generation alone would still accept the
  // kept network. That it is no longer returned shows that the stored records' description counts
  // too.
  EXPECT_FALSE(hydraulic::keptDraftHydraulicNetwork(history.service(), draft.info(), networkId));
  EXPECT_EQ(imageOf(draft.persisted()), imageOf(draft.states[2]));
  const char* const unexplained = "Active MODEL actions do not explain the persisted draft model";
  // The cursor says one action is applied while the records contain two, so the journal cannot
  // explain them. The same refusal is expected again after the memory is cleared, which shows that
  // kept data does not alter the answer.
  EXPECT_FALSE(plannedBy(history.service(), 0, &error));
  EXPECT_EQ(error.toStdString(), unexplained);
  working_copy::forgetCachedDrafts(history.root.root);
  EXPECT_FALSE(plannedBy(history.service(), 0, &error));
  EXPECT_EQ(error.toStdString(), unexplained);
}

TEST(HydraulicDraftNavigationTest, RefusesStaleForeignOrUnexplainedDraftsAndPublishesNothing) {
  test::ScratchDir dir("velto-hydraulic-journal-refusals");
  HydraulicHistory history(dir.path() / "db");
  HydraulicDraft draft = history.openOnHead();
  draft.edit(test::raiseFirstJunction);
  draft.edit(test::widenFirstPipe);
  // Saved records that the journal does not explain: a change made beside the frame.
  HydraulicDraft unexplained = history.openOnHead();
  NetworkHydraulic next = unexplained.network;
  test::raiseFirstJunction(next);
  NetworkHydraulic beside = next;
  test::widenFirstPipe(beside);
  // The records contain both changes but the frame describes just the first. The save accepts
  // this; the mismatch comes to light when a move has to rebuild the present state from the
  // journal.
  unexplained.save(test::recordDelta(unexplained.network, beside),
                   {test::encodedAction(test::actionBetween(unexplained.network, next))});
  struct Row {
    const char* name;
    HydraulicDraft* draft;
    std::string token;
    std::uint64_t generationOffset;
    // Optional because a draft on an unborn branch has no HEAD to name. The rows here all give
    // one.
    std::optional<RevisionId> expectedHead;
    std::uint64_t position;
    const char* message;
  };
  const Row rows[] = {
      {"changed generation", &draft, draft.token, 1, history.head(), 1,
       "Active draft journal, generation or HEAD is not eligible"},
      {"position beyond the journal", &draft, draft.token, 0, history.head(), 3,
       "Active draft journal, generation or HEAD is not eligible"},
      {"HEAD the client saw has moved", &draft, draft.token, 0, history.revisions[1], 1,
       "Verified draft action plan identity or HEAD mismatch"},
      {"another writer's token", &draft, test::freshId(), 0, history.head(), 1,
       "draft action navigation requires the current lease"},
      {"records the journal does not explain", &unexplained, unexplained.token, 0, history.head(), 0,
       "Active MODEL actions do not explain the persisted draft model"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const WorkingCopyInfo before = row.draft->info();
    QString error;
    EXPECT_FALSE(hydraulic::navigateVerifiedHydraulicDraftAction(
        history.service(), test::freshId(), row.draft->draftId, row.draft->session, row.token,
        row.expectedHead, row.position, row.draft->generation + row.generationOffset, &error));
    // Two of the rows share one message: a wrong generation and a position past the end are
    // refused by the same check. With two edits in the journal, 3 is the first position that does
    // not exist.
    EXPECT_EQ(error.toStdString(), row.message);
    EXPECT_EQ(row.draft->info(), before);
  }

  // A lost reply: the same operation again returns the moved draft without a second move.
  const std::string operation = test::freshId();
  const std::uint64_t source = draft.generation;
  QString error;
  const auto moved = moveInJournal(draft, 1, &error, operation);
  ASSERT_TRUE(moved) << error.toStdString();
  const auto again = hydraulic::navigateVerifiedHydraulicDraftAction(
      history.service(), operation, draft.draftId, draft.session, draft.token, history.head(), 1, source,
      &error);
  ASSERT_TRUE(again) << error.toStdString();
  EXPECT_EQ(again->generation, source + 1);
  EXPECT_EQ(draft.info(), *moved);

  // Another commit moves the branch past the draft's base.
  HydraulicDraft other = history.openOnHead();
  other.edit(test::renameNetwork);
  history.record(other);
  const WorkingCopyInfo before = draft.info();
  // Position 2 exists and the journal is in order, so the move would succeed if the branch had not
  // moved on. The draft stands at 1 from the move before, and the comparison below shows that it
  // stays there.
  EXPECT_FALSE(moveInJournal(draft, 2, &error));
  EXPECT_EQ(error, QStringLiteral("Active draft branch HEAD has changed"));
  EXPECT_EQ(draft.info(), before);
}

// --- The failure convention.

TEST(HydraulicHistoryFailureTest, EveryPublicOperationReturnsTheServicesRefusalInsteadOfThrowing) {
  test::ScratchDir dir("velto-hydraulic-history-failures");
  HydraulicHistory history(dir.path() / "db");
  ProjectService& service = history.service();
  const std::string missing = test::freshId();
  // Returns the text of the exception a call throws, or an empty string if it throws nothing. Just
  // exceptions derived from std::exception are turned into text; any other kind would leave the
  // helper and fail the test.
  const auto thrown = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const std::exception& failure) {
      return std::string(failure.what());
    }
    return std::string();
  };
  // The expected texts are taken from the service's own exceptions and not written out here. The
  // rows then check that the public operations pass these texts on unchanged, whatever their
  // wording is.
  const std::string noDraft = thrown([&] { service.workingCopy(missing, false); });
  const std::string noWitness =
      thrown([&] { service.verifiedRevisionNativeActionWitness("not-a-project", "main", history.head()); });
  // An empty text would mean that the service did not throw at all, and the rows would then
  // compare the operations' messages with nothing. The assertions stop the test before that.
  ASSERT_FALSE(noDraft.empty());
  ASSERT_FALSE(noWitness.empty());
  const RevisionId& head = history.head();
  // The operations return different optional types, so each row reduces its call to whether there
  // was a result. That lets one loop check them all in the same way.
  const struct {
    const char* name;
    std::function<bool(QString*)> call;
    std::string message;
  } rows[] = {
      {"coverage",
       [&](QString* e) {
         return hydraulic::verifyHydraulicRevisionActionCoverage(service, "not-a-project", "main", head, e)
             .has_value();
       },
       noWitness},
      {"archive plan",
       [&](QString* e) {
         return hydraulic::planVerifiedHydraulicActionNavigation(service, missing, head, 1, 0, e).has_value();
       },
       noDraft},
      {"archive navigation",
       [&](QString* e) {
         return hydraulic::navigateVerifiedHydraulicAction(service, test::freshId(), missing, test::freshId(),
                                                           test::freshId(), head, head, 1, 0, e)
             .has_value();
       },
       noDraft},
      {"journal plan",
       [&](QString* e) {
         return hydraulic::planVerifiedHydraulicDraftActionNavigation(service, missing, 1, 0, e).has_value();
       },
       noDraft},
      {"journal navigation",
       [&](QString* e) {
         return hydraulic::navigateVerifiedHydraulicDraftAction(
                    service, test::freshId(), missing, test::freshId(), test::freshId(), head, 1, 0, e)
             .has_value();
       },
       noDraft},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Both variables start with the opposite of what is expected, so a call that set neither of
    // them would be noticed.
    QString error = QStringLiteral("left over");
    bool result = true;
    EXPECT_NO_THROW(result = row.call(&error));
    EXPECT_FALSE(result);
    EXPECT_EQ(error.toStdString(), row.message);
    // The message pointer may be null. The operation must then still turn the service's exception
    // into an empty result, with nowhere to put the text.
    EXPECT_NO_THROW(result = row.call(nullptr));
    EXPECT_FALSE(result);
  }
}

}  // namespace
}  // namespace velto::zofta
