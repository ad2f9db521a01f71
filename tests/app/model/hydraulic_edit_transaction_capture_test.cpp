/*
 * Drives the capture of hydraulic edits on a small network and checks the transaction frame it
 * yields. The tests register UUIDs with a capture, edit the network's lists directly and then call
 * finish, which sets the state held since the watch against the state now. There are three
 * outcomes: a frame with one edit per changed entity, no frame and an empty error when nothing
 * differs, or no frame and a message. An existing entity has to be watched before it is edited,
 * since its first watched state becomes the before image.
 */
#include <velto/app/hydraulic_edit_transaction_capture.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>

#include <gtest/gtest.h>

namespace {

using namespace velto::model;
using velto::app::HydraulicEditTransactionCapture;

// The records keep their default values apart from the UUIDs, so the before images can be checked
// against an elevation of 0.0 and a duration of 0.
class CaptureTest : public ::testing::Test {
protected:
  NetworkHydraulic network;
  void SetUp() override {
    network.uuid = QUuid::createUuid();
    for (int i = 0; i < 3; ++i) {
      HydraulicNodeJunction junction;
      junction.uuid = QUuid::createUuid();
      network.nodes_junctions.append(junction);
    }
    HydraulicLinkPipe pipe;
    pipe.uuid = QUuid::createUuid();
    network.links_pipes.append(pipe);
  }
  // Gives nullopt both when finish yields no frame and when the frame does not decode; the error
  // text tells the two apart.
  std::optional<ModelEditTransaction> finished(const HydraulicEditTransactionCapture& capture,
                                               QString* error) {
    const auto frame = capture.finish(network, error);
    return frame ? ModelEditTransactionCodec::decode(*frame) : std::nullopt;
  }
};

TEST_F(CaptureTest, RecordsCreatedChangedAndDeletedEntities) {
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.test"), QString());
  const QUuid changed = network.nodes_junctions[0].uuid;
  const QUuid deleted = network.links_pipes[0].uuid;
  const QUuid untouched = network.nodes_junctions[1].uuid;
  // Encoded while the pipe still exists, because the list is cleared before finish and the edit
  // must still carry these bytes.
  const QByteArray pipeImage = ModelCodec<HydraulicLinkPipe>::encode(network.links_pipes[0]);
  ASSERT_TRUE(capture.watch(network, changed));
  ASSERT_TRUE(capture.watch(network, deleted));
  ASSERT_TRUE(capture.watch(network, untouched));
  ASSERT_TRUE(capture.watch(network, QUuid::createUuid()));  // exists nowhere, never created
  network.nodes_junctions[0].elevation_m = 5.0;
  ASSERT_TRUE(capture.watch(network, changed));  // the first state stays
  network.links_pipes.clear();
  HydraulicNodeTank tank;
  tank.uuid = QUuid::createUuid();
  network.nodes_tanks.append(tank);
  ASSERT_TRUE(capture.watchCreated(tank.uuid));

  // Starts non-empty so that the later isEmpty check proves finish clears the text on success.
  QString error = QStringLiteral("stale");
  const auto transaction = finished(capture, &error);
  ASSERT_TRUE(transaction.has_value());
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(transaction->transactionUuid, capture.transactionUuid());
  EXPECT_EQ(transaction->operation, "hydraulic.test");
  // Five UUIDs were registered, but the untouched junction and the UUID that exists nowhere have
  // the same state before and after, which leaves the changed junction, the pipe and the tank.
  ASSERT_EQ(transaction->edits.size(), 3);
  // Edits are matched by UUID, so the test does not depend on their order in the transaction.
  for (const auto& edit : transaction->edits) {
    if (edit.entityUuid == changed) {
      EXPECT_EQ(edit.entityType, "HydraulicNodeJunction");
      EXPECT_EQ(ModelCodec<HydraulicNodeJunction>::decode(*edit.after)->elevation_m, 5.0);
      EXPECT_EQ(ModelCodec<HydraulicNodeJunction>::decode(*edit.before)->elevation_m, 0.0);
    } else if (edit.entityUuid == deleted) {
      EXPECT_EQ(edit.entityType, "HydraulicLinkPipe");
      EXPECT_EQ(edit.before, pipeImage);
      EXPECT_FALSE(edit.after.has_value());
    } else {
      EXPECT_EQ(edit.entityUuid, tank.uuid);
      EXPECT_EQ(edit.entityType, "HydraulicNodeTank");
      EXPECT_FALSE(edit.before.has_value());
    }
  }
  // Finishing does not use up the capture: a second call gives the same bytes, transaction UUID
  // included.
  EXPECT_EQ(capture.finish(network, nullptr), capture.finish(network, nullptr));  // same answer again
  EXPECT_NE(HydraulicEditTransactionCapture(QStringLiteral("a"), {}).transactionUuid(),
            HydraulicEditTransactionCapture(QStringLiteral("a"), {}).transactionUuid());
}

// A missing frame alone is no failure. Callers have to look at the error text to tell "nothing
// changed" from "refused".
TEST_F(CaptureTest, UnchangedImagesRecordNothingAndSayNothing) {
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.test"), QString());
  ASSERT_TRUE(capture.watch(network, network.nodes_junctions[0].uuid));
  ASSERT_TRUE(capture.watch(network, network.uuid));
  network.nodes_junctions[0].elevation_m = 5.0;
  network.nodes_junctions[0].elevation_m = 0.0;  // changed and changed back
  network.nodes_junctions[1].elevation_m = 7.0;  // not watched
  QString error = QStringLiteral("stale");
  EXPECT_FALSE(capture.finish(network, &error).has_value());
  EXPECT_TRUE(error.isEmpty());
}

// The network's own UUID stands for its root fields, which are recorded under a type name of their
// own and with the root codec.
TEST_F(CaptureTest, TheRootIsCapturedAsItsRootImage) {
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.network.root.update"), QString());
  ASSERT_TRUE(capture.watch(network, network.uuid));
  network.duration_s = 7200;
  const auto transaction = finished(capture, nullptr);
  ASSERT_TRUE(transaction.has_value());
  ASSERT_EQ(transaction->edits.size(), 1);
  EXPECT_EQ(transaction->edits[0].entityType, "NetworkHydraulicRoot");
  EXPECT_EQ(transaction->edits[0].after, hydraulicRootImage(network));
  EXPECT_EQ(decodeHydraulicRootImage(*transaction->edits[0].before)->duration_s, 0u);
}

TEST_F(CaptureTest, RefusedWatchesAndAmbiguousUuidsFailTheCapture) {
  // Returns the word "frame" on unexpected success, so such a case shows up as a readable text
  // mismatch.
  const auto failure = [this](const HydraulicEditTransactionCapture& capture) {
    QString error;
    const bool frame = capture.finish(network, &error).has_value();
    return frame ? QStringLiteral("frame") : error;
  };
  HydraulicEditTransactionCapture nullWatch(QStringLiteral("hydraulic.test"), QString());
  EXPECT_FALSE(nullWatch.watch(network, QUuid()));
  EXPECT_EQ(failure(nullWatch), "Invalid, duplicate or ambiguous hydraulic entity watch");

  HydraulicEditTransactionCapture createdTwice(QStringLiteral("hydraulic.test"), QString());
  ASSERT_TRUE(createdTwice.watch(network, network.nodes_junctions[0].uuid));
  EXPECT_FALSE(createdTwice.watchCreated(network.nodes_junctions[0].uuid));
  // A real change follows the refused call, yet finish still fails: one refusal spoils the whole
  // capture.
  network.nodes_junctions[0].elevation_m = 1.0;
  EXPECT_EQ(failure(createdTwice), "Invalid, duplicate or ambiguous hydraulic entity watch");

  HydraulicEditTransactionCapture duplicated(QStringLiteral("hydraulic.test"), QString());
  // The UUID is unique when it is watched and shared when finish runs, so this message comes from
  // finish. The next capture meets the twin already in place and is refused at the watch.
  const QUuid shared = network.nodes_junctions[2].uuid;
  ASSERT_TRUE(duplicated.watch(network, shared));
  HydraulicNodeTank twin;
  twin.uuid = shared;
  network.nodes_tanks.append(twin);
  EXPECT_EQ(failure(duplicated), "Duplicate entity UUID in hydraulic collections");
  HydraulicEditTransactionCapture ambiguous(QStringLiteral("hydraulic.test"), QString());
  EXPECT_FALSE(ambiguous.watch(network, shared));
  EXPECT_TRUE(HydraulicEditTransactionCapture::image(network, shared).ambiguous);

  // The UUID is present before and after, but names a pipe first and a valve later, which cannot
  // be one entity's edit. The twin from above is still in the network and does not matter here, as
  // this capture does not watch it.
  HydraulicEditTransactionCapture retyped(QStringLiteral("hydraulic.test"), QString());
  const QUuid pipe = network.links_pipes[0].uuid;
  ASSERT_TRUE(retyped.watch(network, pipe));
  network.links_pipes.clear();
  HydraulicLinkValve valve;
  valve.uuid = pipe;
  network.links_valves.append(valve);
  EXPECT_EQ(failure(retyped), "Unable to capture consistent entity image");
}

TEST_F(CaptureTest, TooManyChangedEntitiesFailWithTheFrameMessage) {
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.test"), QString());
  // Each pattern is a change of its own and each watch is accepted; the number of edits is refused
  // only when the frame is made.
  for (int i = 0; i < 4097; ++i) {
    const QUuid uuid = QUuid::createUuid();
    HydraulicPatternTime pattern;
    pattern.uuid = uuid;
    network.patterns_time.append(pattern);
    ASSERT_TRUE(capture.watchCreated(uuid));
  }
  QString error;
  EXPECT_FALSE(capture.finish(network, &error).has_value());
  EXPECT_EQ(error, "Invalid transaction UUID, operation or number of edits");
}

}  // namespace
