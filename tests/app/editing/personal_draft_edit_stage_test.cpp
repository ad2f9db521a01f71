// The draft event adapter and the staged draft on frames that the network model captured during
// seeded random sessions: staging gives the model's network, the record changes and membership
// edits name exactly what changed, a frame that does not fit changes nothing, and reopening over
// a queue recognises what the database already holds.

#include <velto/app/editing/hydraulic_draft_event_adapter.h>
#include <velto/app/editing/personal_draft_edit_stage.h>
#include <velto/model/edit_frame_format.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include "editing_test_support.h"
#include "hydraulic_data_test_support.h"
#include "test_paths.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace velto::model;
using velto::app::HydraulicDraftEventAdapter;
using velto::app::HydraulicDraftMembershipEdit;
using velto::app::PersonalDraftEditStage;
using velto::app::PersonalWorkingCopyChange;
using velto::test::capturedSession;
using velto::test::wholeImage;

QSet<QUuid> uuids(const NetworkHydraulic& network) {
  QSet<QUuid> set;
  const auto add = [&](const auto& list) {
    for (const auto& record : list) {
      set.insert(record.uuid);
    }
  };
  add(network.pipe_materials), add(network.patterns_time), add(network.curves_tank_volume);
  add(network.curves_pump_head), add(network.curves_pump_efficiency), add(network.curves_valve_headloss);
  add(network.curves_valve_characteristic), add(network.curves_generic), add(network.nodes_reservoirs);
  add(network.nodes_junctions), add(network.nodes_tanks), add(network.demand_points),
      add(network.links_pipes);
  add(network.links_pumps), add(network.links_valves), add(network.controls_simple);
  add(network.controls_rules), add(network.map_labels);
  return set;
}

// Re-encodes a frame after `change` edits its transaction.
QByteArray rewritten(const QByteArray& frame, const std::function<void(ModelEditTransaction&)>& change) {
  ModelEditTransaction transaction = *ModelEditTransactionCodec::decode(frame);
  change(transaction);
  return ModelEditTransactionCodec::encode(transaction);
}

TEST(HydraulicDraftEventAdapterTest, CapturedFramesReplayToTheModelAndDescribeExactlyWhatChanged) {
  for (const unsigned seed : {11u, 29u, 47u}) {
    SCOPED_TRACE(seed);
    const auto session = capturedSession(seed, velto::test::testRounds(150));
    ASSERT_GT(session.frames.size(), 100);
    NetworkHydraulic staged = session.start;
    int created = 0;
    int removed = 0;
    for (qsizetype i = 0; i < session.frames.size(); ++i) {
      const NetworkHydraulic before = staged;
      QList<PersonalWorkingCopyChange> changes;
      QList<HydraulicDraftMembershipEdit> membership;
      QString error;
      ASSERT_TRUE(HydraulicDraftEventAdapter::prepareWithMembership(session.frames.at(i), staged, changes,
                                                                    membership, &error))
          << "frame " << i << ": " << error.toStdString();
      ASSERT_EQ(wholeImage(staged), wholeImage(session.after.at(i))) << "frame " << i;
      // Validating only what the frame touches gives the same preparation.
      NetworkHydraulic touched = before;
      QList<PersonalWorkingCopyChange> touchedChanges;
      QList<HydraulicDraftMembershipEdit> touchedMembership;
      ASSERT_TRUE(HydraulicDraftEventAdapter::prepareOnValidNetwork(
          session.frames.at(i), touched, touchedChanges, touchedMembership, &error))
          << "frame " << i << ": " << error.toStdString();
      EXPECT_EQ(wholeImage(touched), wholeImage(staged)) << "frame " << i;
      EXPECT_EQ(touchedChanges, changes) << "frame " << i;
      EXPECT_EQ(touchedMembership, membership) << "frame " << i;

      QSet<QUuid> expectedChanged = velto::test::changedEntities(before, staged);
      expectedChanged.remove(staged.uuid);  // the root edit is no record change
      QSet<QUuid> changed;
      for (const PersonalWorkingCopyChange& change : changes) {
        changed.insert(QUuid::fromString(change.uuid));
        EXPECT_EQ(change.deleted, change.payload.isEmpty());
        EXPECT_TRUE(change.deleted || !change.references.isEmpty() || change.kind != 4)
            << "a pipe refers to its nodes";
        for (const QString& reference : change.references) {
          EXPECT_TRUE(uuids(staged).contains(QUuid::fromString(reference)));
        }
        EXPECT_TRUE(std::is_sorted(change.references.begin(), change.references.end()));
      }
      EXPECT_EQ(changed, expectedChanged) << "frame " << i;
      const QSet<QUuid> beforeIds = uuids(before);
      const QSet<QUuid> afterIds = uuids(staged);
      QSet<QUuid> inserted;
      QSet<QUuid> dropped;
      for (const HydraulicDraftMembershipEdit& edit : membership) {
        EXPECT_EQ(edit.networkId, staged.uuid);
        (edit.inserted ? inserted : dropped).insert(edit.entityId);
      }
      EXPECT_EQ(inserted, QSet<QUuid>(afterIds).subtract(beforeIds)) << "frame " << i;
      EXPECT_EQ(dropped, QSet<QUuid>(beforeIds).subtract(afterIds)) << "frame " << i;
      created += int(inserted.size());
      removed += int(dropped.size());
    }
    EXPECT_GT(created, 0);
    EXPECT_GT(removed, 0);
  }
}

TEST(HydraulicDraftEventAdapterTest, AFrameThatDoesNotFitChangesNothing) {
  const auto session = capturedSession(5u, 80);
  // The network before a frame that changes a junction in place, and that frame.
  qsizetype index = -1;
  for (qsizetype i = 1; i < session.frames.size() && index < 0; ++i) {
    const auto transaction = ModelEditTransactionCodec::decode(session.frames.at(i));
    for (const ModelEntityEdit& edit : transaction->edits) {
      if (edit.entityType == "HydraulicNodeJunction" && edit.before && edit.after) {
        index = i;
      }
    }
  }
  ASSERT_GT(index, 0);
  const NetworkHydraulic base = session.after.at(index - 1);
  const QByteArray frame = session.frames.at(index);
  const auto firstChange = [](ModelEditTransaction& t) -> ModelEntityEdit& {
    for (ModelEntityEdit& edit : t.edits) {
      if (edit.entityType == "HydraulicNodeJunction" && edit.before && edit.after) {
        return edit;
      }
    }
    return t.edits.first();
  };
  // A junction still used by a pipe, removed on its own.
  HydraulicNodeJunction used;
  const NetworkHydraulic& grown = session.after.constLast();
  for (const HydraulicLinkPipe& pipe : grown.links_pipes) {
    for (const HydraulicNodeJunction& junction : grown.nodes_junctions) {
      if (junction.uuid == pipe.node_uuid_from || junction.uuid == pipe.node_uuid_to) {
        used = junction;
      }
    }
  }
  ASSERT_FALSE(used.uuid.isNull());
  const QByteArray removal = ModelEditTransactionCodec::encode(ModelEditTransaction{
      createUuidV7(),
      "hydraulic.junction.delete",
      {},
      {{used.uuid, "HydraulicNodeJunction", ModelCodec<HydraulicNodeJunction>::encode(used), std::nullopt}}});

  // A junction created under the UUID an entity of another collection holds.
  QSet<QUuid> others = uuids(base);
  for (const HydraulicNodeJunction& junction : base.nodes_junctions) {
    others.remove(junction.uuid);
  }
  ASSERT_FALSE(others.isEmpty());
  HydraulicNodeJunction twin = base.nodes_junctions.constFirst();
  twin.uuid = *others.constBegin();
  const QByteArray twinCreation = ModelEditTransactionCodec::encode(ModelEditTransaction{
      createUuidV7(),
      "hydraulic.junction.create",
      {},
      {{twin.uuid, "HydraulicNodeJunction", std::nullopt, ModelCodec<HydraulicNodeJunction>::encode(twin)}}});

  struct Case {
    const char* name;
    QByteArray frame;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"creation under another collection's UUID", twinCreation, "Null or duplicate hydraulic member UUID"},
      {"before-image one byte off",
       rewritten(frame,
                 [&](ModelEditTransaction& t) {
                   QByteArray& image = *firstChange(t).before;
                   image[image.size() - 1] = char(image.at(image.size() - 1) ^ 1);
                 }),
       "Stale or out-of-order event before-image"},
      {"creation of an existing entity",
       rewritten(frame, [&](ModelEditTransaction& t) { firstChange(t).before.reset(); }),
       "Event's before-image does not match the staged model"},
      {"after-image of another entity",
       rewritten(frame,
                 [&](ModelEditTransaction& t) {
                   ModelEntityEdit& edit = firstChange(t);
                   auto junction = *ModelCodec<HydraulicNodeJunction>::decode(*edit.after);
                   junction.uuid = createUuidV7();
                   edit.after = ModelCodec<HydraulicNodeJunction>::encode(junction);
                 }),
       "Invalid or noncanonical hydraulic after-image: "},
      {"unknown type",
       rewritten(frame, [&](ModelEditTransaction& t) { firstChange(t).entityType = "HydraulicNodeWell"; }),
       "Unsupported hydraulic entity type: HydraulicNodeWell"},
      {"not a frame", QByteArray(kEditFrameMagic), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.frame.isEmpty());
    NetworkHydraulic network = base;
    QList<PersonalWorkingCopyChange> changes{{"kept", false, 1, {}, {}}};
    QList<HydraulicDraftMembershipEdit> membership;
    QString error;
    EXPECT_FALSE(
        HydraulicDraftEventAdapter::prepareWithMembership(c.frame, network, changes, membership, &error));
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(error, c.expected);
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(wholeImage(network), wholeImage(base));
    EXPECT_EQ(changes.size(), 1);
    QString touchedError;
    EXPECT_FALSE(HydraulicDraftEventAdapter::prepareOnValidNetwork(c.frame, network, changes, membership,
                                                                   &touchedError));
    EXPECT_EQ(touchedError, error);
    EXPECT_EQ(wholeImage(network), wholeImage(base));
  }
  NetworkHydraulic network = grown;
  QList<PersonalWorkingCopyChange> changes;
  QString error;
  EXPECT_FALSE(HydraulicDraftEventAdapter::prepare(removal, network, changes, &error));
  EXPECT_TRUE(error.startsWith("Invalid staged hydraulic model: ")) << error.toStdString();
  EXPECT_EQ(wholeImage(network), wholeImage(grown));
  // Judged by what it touches, the removal leaves a pipe's reference dangling all the same, and the
  // refusal names every issue the whole network has.
  QList<HydraulicDraftMembershipEdit> membership;
  QString touchedError;
  EXPECT_FALSE(HydraulicDraftEventAdapter::prepareOnValidNetwork(removal, network, changes, membership,
                                                                 &touchedError));
  EXPECT_EQ(touchedError, error);
  EXPECT_EQ(wholeImage(network), wholeImage(grown));
  network = base;
  // The record-only variant takes an in-place change and refuses a creation.
  EXPECT_TRUE(HydraulicDraftEventAdapter::prepare(frame, network, changes, &error)) << error.toStdString();
  EXPECT_FALSE(HydraulicDraftEventAdapter::prepare(velto::test::junctionsCreationFrame(1, "N"), network,
                                                   changes, &error));
  EXPECT_EQ(error, "Hydraulic membership changes require server-side atomic membership materialization");
}

struct StageScope {
  QTemporaryDir root;
  QUuid repository = createUuidV7();
  QUuid draft = createUuidV7();
  bool open(PersonalDraftEditStage& stage, const NetworkHydraulic& network, const QByteArray& lastSaved,
            QString* error) const {
    return stage.open(root.path(), repository, draft, network, lastSaved, error);
  }
};

TEST(PersonalDraftEditStageTest, StagesSavesAndReplaysCapturedFrames) {
  const auto session = capturedSession(71u, 60);
  ASSERT_GT(session.frames.size(), 40);
  StageScope scope;
  PersonalDraftEditStage stage;
  QString error;
  ASSERT_TRUE(scope.open(stage, session.start, {}, &error)) << error.toStdString();
  for (const QByteArray& frame : session.frames) {
    ASSERT_TRUE(stage.append(frame, &error)) << error.toStdString();
  }
  EXPECT_EQ(wholeImage(stage.visibleNetwork()), wholeImage(session.after.constLast()));
  EXPECT_EQ(wholeImage(stage.persistedNetwork()), wholeImage(session.start));
  EXPECT_EQ(stage.pendingCount(), session.frames.size());

  // Saving the first three, one at a time.
  for (int i = 0; i < 3; ++i) {
    NetworkHydraulic prepared;
    QList<PersonalWorkingCopyChange> changes;
    QList<HydraulicDraftMembershipEdit> membership;
    ASSERT_TRUE(stage.prepareOldest(prepared, changes, membership, &error));
    EXPECT_EQ(wholeImage(prepared), wholeImage(session.after.at(i)));
    EXPECT_FALSE(stage.acknowledgeOldest(session.frames.at(i + 1), &error));
    EXPECT_EQ(error, "Server confirmation does not match oldest local event");
    ASSERT_TRUE(stage.acknowledgeOldest(session.frames.at(i), &error)) << error.toStdString();
    EXPECT_EQ(wholeImage(stage.persistedNetwork()), wholeImage(session.after.at(i)));
  }
  EXPECT_FALSE(stage.isBlocked());
  EXPECT_FALSE(stage.resetVerifiedNetwork(session.after.at(3), &error));
  EXPECT_EQ(error, "History cannot replace a busy or mismatched private draft.");

  // Reopened over the remaining queue on the network the database confirmed.
  stage.close();
  ASSERT_TRUE(scope.open(stage, session.after.at(2), {}, &error)) << error.toStdString();
  EXPECT_EQ(stage.pendingCount(), session.frames.size() - 3);
  EXPECT_EQ(wholeImage(stage.visibleNetwork()), wholeImage(session.after.constLast()));
}

// Staging keeps what it prepared for each queued frame, so a save reuses it instead of preparing
// again: whether kept from staging or from reopening, and past the entries that keep a network,
// each save must hand out exactly what preparing the frame afresh on the persisted network gives.
TEST(PersonalDraftEditStageTest, SavesReuseTheStagedPreparationAndMatchAFreshOne) {
  const auto session = capturedSession(131u, 80);
  ASSERT_GT(session.frames.size(), 40);
  StageScope scope;
  PersonalDraftEditStage stage;
  QString error;
  ASSERT_TRUE(scope.open(stage, session.start, {}, &error)) << error.toStdString();
  for (const QByteArray& frame : session.frames) {
    ASSERT_TRUE(stage.append(frame, &error)) << error.toStdString();
  }
  EXPECT_EQ(stage.preparedCount(), stage.pendingCount());
  const qsizetype reopenAt = 10;
  for (qsizetype i = 0; i < session.frames.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == reopenAt) {
      stage.close();
      ASSERT_TRUE(scope.open(stage, session.after.at(i - 1), {}, &error)) << error.toStdString();
      EXPECT_EQ(stage.preparedCount(), stage.pendingCount());
    }
    NetworkHydraulic fresh = stage.persistedNetwork();
    QList<PersonalWorkingCopyChange> freshChanges;
    QList<HydraulicDraftMembershipEdit> freshMembership;
    ASSERT_TRUE(HydraulicDraftEventAdapter::prepareWithMembership(session.frames.at(i), fresh, freshChanges,
                                                                  freshMembership, &error))
        << error.toStdString();
    NetworkHydraulic prepared;
    QList<PersonalWorkingCopyChange> changes;
    QList<HydraulicDraftMembershipEdit> membership;
    ASSERT_TRUE(stage.prepareOldest(prepared, changes, membership, &error)) << error.toStdString();
    EXPECT_EQ(wholeImage(prepared), wholeImage(fresh));
    EXPECT_EQ(changes, freshChanges);
    EXPECT_EQ(membership, freshMembership);
    ASSERT_TRUE(stage.acknowledgeOldest(session.frames.at(i), &error)) << error.toStdString();
    ASSERT_EQ(wholeImage(stage.persistedNetwork()), wholeImage(session.after.at(i)));
  }
  EXPECT_EQ(stage.pendingCount(), 0);
  EXPECT_EQ(wholeImage(stage.persistedNetwork()), wholeImage(stage.visibleNetwork()));
}

TEST(PersonalDraftEditStageTest, ReopeningRecognisesAFrameTheDatabaseAlreadyHolds) {
  const auto session = capturedSession(83u, 30);
  ASSERT_GT(session.frames.size(), 5);
  for (const bool reported : {false, true}) {
    SCOPED_TRACE(reported ? "last saved frame reported" : "found in the network");
    StageScope scope;
    PersonalDraftEditStage stage;
    QString error;
    ASSERT_TRUE(scope.open(stage, session.start, {}, &error));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(stage.append(session.frames.at(i), &error)) << error.toStdString();
    }
    stage.close();
    // The database saved the first frame, but its reply was lost.
    ASSERT_TRUE(
        scope.open(stage, session.after.at(0), reported ? session.frames.at(0) : QByteArray(), &error))
        << error.toStdString();
    EXPECT_EQ(stage.pendingCount(), 2);
    EXPECT_EQ(wholeImage(stage.visibleNetwork()), wholeImage(session.after.at(2)));
    EXPECT_EQ(wholeImage(stage.persistedNetwork()), wholeImage(session.after.at(0)));
  }
}

TEST(PersonalDraftEditStageTest, AQueuedFrameThatNoLongerAppliesClosesTheStageAndKeepsTheFiles) {
  const auto session = capturedSession(97u, 40);
  // The first frame after the first one that changes an entity in place.
  qsizetype index = -1;
  for (qsizetype i = 1; i < session.frames.size() && index < 0; ++i) {
    const auto transaction = ModelEditTransactionCodec::decode(session.frames.at(i));
    for (const ModelEntityEdit& edit : transaction->edits) {
      index = edit.before && edit.after && edit.entityType != "NetworkHydraulicRoot" ? i : index;
    }
  }
  ASSERT_GT(index, 0);
  StageScope scope;
  PersonalDraftEditStage stage;
  QString error;
  ASSERT_TRUE(scope.open(stage, session.start, {}, &error));
  for (qsizetype i = 0; i < index; ++i) {
    ASSERT_TRUE(stage.append(session.frames.at(i), &error)) << error.toStdString();
  }
  // A queued frame whose before-image no longer matches, written past the stage's own check.
  const QByteArray stale = rewritten(session.frames.at(index), [](ModelEditTransaction& t) {
    for (ModelEntityEdit& edit : t.edits) {
      if (edit.before && edit.after && edit.entityType != "NetworkHydraulicRoot") {
        (*edit.before)[edit.before->size() - 1] = char(edit.before->back() ^ 1);
        return;
      }
    }
  });
  ASSERT_TRUE(stage.queue().append(stale, &error)) << error.toStdString();
  stage.close();
  ASSERT_FALSE(scope.open(stage, session.start, {}, &error));
  const QUuid transaction = ModelEditTransactionCodec::decode(stale)->transactionUuid;
  EXPECT_EQ(error, "Cannot replay queued transaction " + transaction.toString(QUuid::WithoutBraces) +
                       ": Stale or out-of-order event before-image");
  EXPECT_FALSE(stage.isOpen());
  EXPECT_EQ(velto::app::PersonalEditQueue::pendingTransactionFileCount(scope.root.path(), scope.repository,
                                                                       scope.draft),
            index + 1);
  // The lock was released: the queue opens again.
  velto::app::PersonalEditQueue queue;
  EXPECT_TRUE(queue.open(scope.root.path(), scope.repository, scope.draft, &error)) << error.toStdString();
}

TEST(PersonalDraftEditStageTest, RefusesOperationsOverTheLimitsWithoutBlocking) {
  NetworkHydraulic network;
  network.uuid = createUuidV7();
  StageScope scope;
  PersonalDraftEditStage stage;
  QString error;
  EXPECT_FALSE(stage.append(velto::test::junctionsCreationFrame(1, "A"), &error));
  EXPECT_EQ(error, "Personal draft edit stage is not writable");
  NetworkHydraulic nameless;
  EXPECT_FALSE(scope.open(stage, nameless, {}, &error));
  EXPECT_EQ(error, "A verified hydraulic network UUID is required");
  ASSERT_TRUE(scope.open(stage, network, {}, &error)) << error.toStdString();
  EXPECT_FALSE(stage.append(velto::test::junctionsCreationFrame(129, "B"), &error));
  EXPECT_TRUE(error.startsWith("This operation changes 129 entities (129 created or removed, about "))
      << error.toStdString();
  EXPECT_TRUE(error.contains("at most 128 entities, 128 created or removed, per operation."));
  EXPECT_EQ(stage.pendingCount(), 0);
  EXPECT_FALSE(stage.isBlocked());
  ASSERT_TRUE(stage.append(velto::test::junctionsCreationFrame(128, "C"), &error)) << error.toStdString();
  EXPECT_EQ(stage.visibleNetwork().nodes_junctions.size(), 128);
  ASSERT_TRUE(stage.acknowledgeOldest(stage.queue().pending().constFirst().frame, &error));
  EXPECT_EQ(wholeImage(stage.persistedNetwork()), wholeImage(stage.visibleNetwork()));
  NetworkHydraulic foreign = network;
  foreign.uuid = createUuidV7();
  EXPECT_FALSE(stage.resetVerifiedNetwork(foreign, &error));
  EXPECT_TRUE(stage.resetVerifiedNetwork(network, &error));
  EXPECT_TRUE(stage.visibleNetwork().nodes_junctions.isEmpty());
}

}  // namespace
