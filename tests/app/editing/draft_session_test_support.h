#pragma once

// What the draft editing session tests share: a session over a fresh draft of the embedded
// database, its signals recorded, the network model feeding it edits the way the main window
// does, and reads of what the database holds.

#include "working_copy_test_support.h"

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/hydraulic_data.h>

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {
class RandomSession;
}

namespace velto::app::test {

// One session and everything it signalled.
struct RecordedSession {
  RecordedSession();
  std::unique_ptr<PersonalDraftEditSession> session;
  int readyCount = 0;
  int saveCount = 0;
  int uncertainSaves = 0;
  int recoveringCount = 0;
  int completedCount = 0;
  QStringList blockedMessages;
  QStringList stoppedMessages;
};

// A new draft with its first network, a queue root, and a session with the network model
// connected: the model captures edits while the session can take them, and takes the session's
// network on ready and after each History step.
class DraftSessionFixture {
public:
  // `ownBranch`: the draft belongs to a branch of its own, which the test may commit to.
  explicit DraftSessionFixture(bool ownBranch = false);
  ~DraftSessionFixture();

  // Starts a new session (the previous one, if any, is destroyed first) on `target`, by default
  // the embedded database itself; waits for ready and the verified History position unless told not to.
  void startSession(const PersonalRepositoryTarget& target, bool wait = true);
  void startSession() { startSession(embeddedDatabase().target); }
  // Stops the session and waits for stopped.
  void stopSession();
  // Waits until nothing is pending and no request is outstanding, and the cursor is back.
  void settle();
  // One random network model operation; frames reach the session.
  void randomEdit();
  // One junction added through the model: exactly one frame.
  void addJunction();

  QString networkId() const { return draft.network.uuid.toString(QUuid::WithoutBraces); }
  PersonalDraftEditSession& session() { return *recorded->session; }

  // The database's view of the draft.
  QList<QByteArray> savedFrames();
  model::NetworkHydraulic savedNetwork();
  QString savedFingerprint();

  PersonalWorkingCopyClient client;
  LeasedDraft draft;
  QTemporaryDir queueRoot;
  HydraulicData data;
  std::unique_ptr<RecordedSession> recorded;
  // Handed to the next session startSession makes, as the window hands on the dialog's reads.
  std::optional<PersonalDraftEditSession::OpenedDraft> handOver;
  QList<QByteArray> captured;  // every frame the model recorded, in order
  QList<QByteArray> accepted;  // the frames appendTransaction took
  QStringList appendRefusals;  // texts of refused appends
  unsigned seed = 1;           // of the random edits; set before the first

private:
  std::unique_ptr<velto::test::RandomSession> random_;
  int junctions_ = 0;
};

}  // namespace velto::app::test
