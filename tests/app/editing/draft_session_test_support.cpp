/*
 * Drives a draft editing session from a network model and records what both report. Each frame the
 * model records goes into the fixture's captured list and then to the current session, which
 * accepts or refuses it. In the other direction, the session's network is loaded into the model
 * when it is ready and after a History step. Waiting helpers end on session state rather than
 * fixed delays, and the reads at the end ask the embedded database directly, so tests can compare
 * both sides.
 */
#include "draft_session_test_support.h"

#include "hydraulic_random_session.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/projects_client/zofta_identity.h>

namespace velto::app::test {

// The slots capture this, so the object must stay at its address while the session lives; the
// fixture keeps it on the heap.
RecordedSession::RecordedSession() : session(std::make_unique<PersonalDraftEditSession>()) {
  PersonalDraftEditSession* s = session.get();
  QObject::connect(s, &PersonalDraftEditSession::ready, s, [this] { ++readyCount; });
  QObject::connect(s, &PersonalDraftEditSession::saveConfirmed, s, [this](const QString&, bool uncertain) {
    ++saveCount;
    // An uncertain save is counted in saveCount as well.
    uncertainSaves += uncertain ? 1 : 0;
  });
  QObject::connect(s, &PersonalDraftEditSession::blocked, s,
                   [this](const QString& message) { blockedMessages.append(message); });
  QObject::connect(s, &PersonalDraftEditSession::stopped, s,
                   [this](const QString& message) { stoppedMessages.append(message); });
  QObject::connect(s, &PersonalDraftEditSession::historyNavigationRecovering, s,
                   [this] { ++recoveringCount; });
  QObject::connect(s, &PersonalDraftEditSession::historyNavigationCompleted, s,
                   [this](const model::NetworkHydraulic&) { ++completedCount; });
}

// The client is declared before the draft and so is ready when the lease is made with it. The new
// UUID keeps the branch name unique between runs.
DraftSessionFixture::DraftSessionFixture(bool ownBranch)
    : draft(leasedDraft(client,
                        ownBranch ? unbornBranch(client, "own " + ZoftaIdentity::newUuidV7()) : QString())) {
  QObject::connect(&data, &HydraulicData::signalLogicalEditRecorded, &data, [this](const QByteArray& frame) {
    // Kept before the session is looked at, so frames recorded without a session are in captured
    // but in neither accepted nor appendRefusals.
    captured.append(frame);
    if (!recorded) {
      return;
    }
    QString error;
    if (recorded->session->appendTransaction(frame, &error)) {
      accepted.append(frame);
    } else {
      appendRefusals.append(error);
    }
  });
}

DraftSessionFixture::~DraftSessionFixture() {
  // Ends the session while the lists and the model its slots touch still exist.
  recorded.reset();
}

void DraftSessionFixture::startSession(const PersonalRepositoryTarget& target, bool wait) {
  // The old session must be gone before the new one starts on the same queue root.
  recorded.reset();
  recorded = std::make_unique<RecordedSession>();
  PersonalDraftEditSession* s = recorded->session.get();
  // As the main window: the model holds the session's network and captures only while it may.
  const auto loadVisible = [this, s] {
    // Capture is off during the swap, so loading a network is not taken for an edit; afterwards
    // the session decides whether it may resume.
    data.setLogicalEditCaptureEnabled(false);
    data.replaceNetworkHydraulic(s->visibleNetwork(), {});
    data.setLogicalEditCaptureEnabled(s->canCaptureHistoryEdits());
  };
  QObject::connect(s, &PersonalDraftEditSession::ready, s, loadVisible);
  QObject::connect(s, &PersonalDraftEditSession::historyNavigationCompleted, s, loadVisible);
  // A moved cursor changes just the permission to capture; the network is not loaded again.
  QObject::connect(s, &PersonalDraftEditSession::historyCursorChanged, s,
                   [this, s] { data.setLogicalEditCaptureEnabled(s->canCaptureHistoryEdits()); });
  // Has to happen before start. The exchange empties handOver, so a later session does not get the
  // same reads.
  if (handOver) {
    s->handOverOpenedDraft(*std::exchange(handOver, std::nullopt));
  }
  s->start(target, draft.id, networkId(), queueRoot.path());
  if (wait) {
    // A blocked session ends the wait too, so a test expecting a usable one must check for that.
    waitUntil([&] { return s->canCaptureHistoryEdits() || s->isBlocked(); });
  }
}

void DraftSessionFixture::stopSession() {
  // Counted before stopping, so an earlier message does not satisfy the wait: with 1 present, a
  // second is needed.
  const qsizetype before = recorded->stoppedMessages.size();
  session().stop();
  waitUntil([&] {
    return recorded->stoppedMessages.size() > before && session().state() == PersonalDraftEditSession::Idle;
  });
}

void DraftSessionFixture::settle() {
  const auto settled = [&] {
    return session().isBlocked() || (session().pendingCount() == 0 && session().canNavigateHistory());
  };
  // A long queue may take longer than one wait on a loaded machine: give up only when the queue
  // stops moving.
  while (!settled()) {
    // Each round waits up to 20 s for the count to change, not for the queue to empty: going from
    // 50 to 49 earns another 20 s.
    const qsizetype pending = session().pendingCount();
    if (!QTest::qWaitFor([&] { return settled() || session().pendingCount() != pending; }, 20000)) {
      ADD_FAILURE() << "the save queue stalled at " << pending << " pending frames for 20 s";
      return;
    }
  }
}

void DraftSessionFixture::randomEdit() {
  // Made on first use with the seed of that moment; changing seed later has no effect.
  if (!random_) {
    random_ = std::make_unique<velto::test::RandomSession>(data, seed);
  }
  random_->step();
}

void DraftSessionFixture::addJunction() {
  model::CoordinateWGS84 coordinate;
  // Incremented before use, so junctions lie at 8.0001, 8.0002 and so on, none on top of another.
  coordinate.longitude_deg = 8.0 + 0.0001 * ++junctions_;
  coordinate.latitude_deg = 47.0;
  const qsizetype before = captured.size();
  data.addJunction(coordinate, std::nullopt);
  EXPECT_EQ(captured.size(), before + 1);
}

// Reads from the embedded database even if the session was started on another target.
QList<QByteArray> DraftSessionFixture::savedFrames() {
  return savedDraftFrames(client, embeddedDatabase().target, draft.id);
}

model::NetworkHydraulic DraftSessionFixture::savedNetwork() {
  return savedDraftNetwork(client, embeddedDatabase().target, draft.id, networkId());
}

QString DraftSessionFixture::savedFingerprint() {
  const auto [receipt, uncertain, error] = await<const QJsonObject&, bool, const QString&>(
      [&](auto done) { client.reconcileHistory(embeddedDatabase().target, draft.id, networkId(), done); });
  // An error marks the test as failed but does not stop it; a receipt without the field gives an
  // empty string.
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return receipt.value(QLatin1String("networkSha256")).toString();
}

}  // namespace velto::app::test
