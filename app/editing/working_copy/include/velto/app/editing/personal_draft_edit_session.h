#pragma once

// Keeps one private draft of the personal database writable while the user edits its network.
// Every edit frame is staged durably first, then sent alone, strictly in queue order, under the
// draft's writer lease, and leaves the queue only once the database confirmed that very frame.
// Undo, redo and jumps are History navigations the database performs: each is recorded as a
// durable intent before it is sent, its History delta is replayed onto our own network and proven
// by fingerprint, and a lost reply or a crash is reconciled under the same operation id. Whenever
// local and saved state can no longer be proven equal the session blocks with a message and keeps
// its queue on disk. GUI thread only; a small state machine driven by the client's callbacks.

#include <velto/app/editing/hydraulic_state_fingerprints.h>
#include <velto/app/editing/personal_draft_edit_stage.h>
#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace velto::app {

class PersonalDraftEditSession : public QObject {
  Q_OBJECT

public:
  enum State : int {
    Idle = 0,
    Starting = 1,
    Ready = 2,
    Saving = 3,
    RenewingLease = 4,
    NavigatingHistory = 5,
    RecoveringHistory = 6,
    Blocked = 7,
    Closing = 8,
  };

  static constexpr int kLeaseSeconds = 90;
  static constexpr int kLeaseRenewalIntervalMs = 40000;
  static constexpr qint64 kLeaseMarginMs = 25000;
  static constexpr int kRecoveryDelayUnitMs = 1000;

  // The clock and timer periods; tests shorten or shift them instead of waiting.
  struct Timing {
    std::function<qint64()> nowMs;  // milliseconds since the epoch; the system clock when empty
    int leaseRenewalIntervalMs = kLeaseRenewalIntervalMs;
    int recoveryDelayUnitMs = kRecoveryDelayUnitMs;  // the back-off is this times 1, 2, 4, then 8
  };

  using OpenedDraft = PersonalOpenedDraft;
  // For the very next start() only, whichever draft it opens (which checks that it is the same
  // draft at the same generation).
  void handOverOpenedDraft(OpenedDraft opened);

  explicit PersonalDraftEditSession(QObject* parent = nullptr);
  ~PersonalDraftEditSession() override;

  void setTiming(Timing timing);

  void start(const PersonalRepositoryTarget& target, const QString& draftId, const QString& networkId,
             const QString& queueRoot);
  void stop();
  bool appendTransaction(const QByteArray& frame, QString* error = nullptr);
  void blockEditing(const QString& message);

  State state() const { return state_; }
  bool isReady() const;
  bool isBlocked() const { return state_ == Blocked; }
  int pendingCount() const { return stage_.pendingCount(); }
  QString currentGeneration() const { return generation_; }
  const model::NetworkHydraulic& visibleNetwork() const { return stage_.visibleNetwork(); }
  QList<QByteArray> savedHistoryEvents() const { return savedHistoryEvents_; }
  QList<QByteArray> pendingHistoryEvents() const;
  bool canCaptureHistoryEdits() const;

  // --- History ---
  QJsonObject historyCursor() const { return historyCursor_; }
  QString historyScopeKey() const;
  bool canNavigateHistory() const;
  QString historyNavigationStatus() const;
  void navigateHistory(bool backward);
  void navigateHistoryTo(const QJsonObject& target);
  // Why the database will refuse a step into committed History from this cursor, for as long as
  // the draft stays as it is; empty when it may take it.
  static QString archivedStepRefusal(const QJsonObject& cursor);
  void branchHistoryPage(const QString& branchName, const QString& after,
                         PersonalWorkingCopyClient::CommitPageCompletion callback);
  void archivedActionPage(const QString& branchName, const QString& revisionId, int offset,
                          PersonalWorkingCopyClient::ActionPageCompletion callback);

  // The delay the History recovery timer was last started with, in milliseconds.
  int historyRecoveryDelayMs() const { return historyRecoveryTimer_.interval(); }

signals:
  void ready();
  void pendingCountChanged(int count);
  void saveConfirmed(const QString& generation, bool uncertain);
  void blocked(const QString& message);
  void stopped(const QString& error);
  void historyCursorChanged();
  void historyNavigationStarted();
  void historyNavigationRecovering();
  void historyNavigationCompleted(const model::NetworkHydraulic& network);
  // A History step left unfinished by an earlier session could no longer be finished (the draft
  // changed since, by a commit for one): it was dropped and the draft opens at its saved state.
  void historyIntentAbandoned(const QString& reason);
  // An Undo, Redo or History jump that was not taken, with the reason: the draft is as it was and
  // editing goes on.
  void historyNavigationRefused(const QString& reason);

private:
  qint64 nowMs() const;
  bool writable() const;
  bool leaseIsExpiring() const;
  void storeLease(const PersonalWorkingCopyLease& lease);

  void onReopened(const PersonalWorkingCopyInfo& draft, const QString& error);
  void adoptDraft(const PersonalWorkingCopyInfo& draft);
  void abandonRestartIntent(const QString& reason);
  void onNetworkLoaded(const model::NetworkHydraulic& network, const QString& loadedGeneration,
                       const QString& error);
  void onStartLease(const PersonalWorkingCopyLease& lease, const QString& error);
  void renew();
  void onRenewed(const PersonalWorkingCopyLease& lease, const QString& error);
  void scheduleFlush();
  void flush();
  void onSaved(const QByteArray& frame, const PersonalWorkingCopyEventSaveResult& result, bool uncertain,
               const QString& error);
  void releaseAndClose();
  void finishStop();
  void resetLocal();
  void fail(const QString& message);

  void refreshHistoryCursor();
  void onSummary(const QString& requestedDraft, const QString& requestedGeneration,
                 const QJsonObject& summary, const QString& error);
  void onCursor(const QString& requestedDraft, const QString& requestedGeneration, const QJsonObject& cursor,
                const QString& error);
  void sendNavigation();
  void onNavigated(const PersonalWorkingCopyInfo& draft, bool uncertain, const QString& error);
  void finishHistoryNavigation(const PersonalWorkingCopyInfo& draft, const QString& error);
  void completeHistoryNavigation(const model::NetworkHydraulic& network, const QString& newGeneration,
                                 bool publish, const QString& networkSha256, bool validated = true);
  void readBackNavigatedNetwork(const PersonalWorkingCopyInfo& draft, const QString& applyError);
  void fingerprintPersistedInBackground();
  void flushQueueRemovalInBackground();
  bool flushQueueRemovalNow();
  void onRestartDraftRead(bool applied, const QString& newGeneration, const PersonalWorkingCopyInfo& draft,
                          const QString& error);
  void onRestartNetworkLoaded(bool applied, const QString& newGeneration,
                              const model::NetworkHydraulic& network, const QString& loadedGeneration,
                              const QString& error);
  void scheduleHistoryRecovery();
  bool continueHistoryRecovery(bool uncertain, const QString& error, const char* failure);
  void recoverHistoryNavigation();
  void onReconciled(const QJsonObject& receipt, bool uncertain, const QString& error);
  void resumeHistoryAfterReconcile(bool applied, bool sameNetwork, const QString& newGeneration);
  void clearHistoryRecovery();
  void confirmRefusedHistoryStep(const QString& error);
  void dropRefusedHistoryStep();
  void returnToEditing(const std::function<void(bool resumed)>& announce);
  // After a failed read of the cursor or summary: remembers why and asks again later.
  void retryHistoryCursor(const QString& error);
  bool readPendingSourceGeneration(quint64& source);

  PersonalWorkingCopyClient* client_;
  QList<QByteArray> savedHistoryEvents_;
  PersonalDraftEditStage stage_;
  QTimer leaseRenewalTimer_;
  QTimer historyRecoveryTimer_;
  // A History cursor or network summary that could not be read is asked for again, backing off.
  QTimer cursorRetryTimer_;
  int cursorRetries_ = 0;
  QString cursorError_;  // why the last read failed; empty once one succeeded
  Timing timing_;

  PersonalRepositoryTarget target_;
  QString draftId_;
  QString projectId_;
  QString networkId_;
  QString queueRoot_;
  QString sessionId_;
  QString generation_;
  QString baseRevision_;
  QByteArray lastSavedFrame_;

  QJsonObject historyCursor_;
  bool editCaptureVerified_ = false;
  bool cursorRequestPending_ = false;
  bool historyAvailable_ = false;
  bool networkCheckPending_ = false;
  qint64 savedEventCount_ = 0;

  QString leaseToken_;
  QString leaseExpiresAtMs_;
  State state_ = Idle;
  bool stopping_ = false;
  bool flushScheduled_ = false;
  bool renewAfterSave_ = false;
  bool requestInFlight_ = false;

  QString pendingOperationId_;
  // The intent file as this session wrote it: its acknowledgement then needs no full decode.
  QByteArray pendingIntentBytes_;
  QString pendingSourceGeneration_;
  QString pendingSourceSha256_;        // the fingerprint the pending step left from
  qsizetype pendingJournalCount_ = 0;  // the draft's journal events when the pending step began
  QString reconciledDestinationSha256_;
  // The fingerprint of the stage's persisted network once a History step proved it; empty after a
  // save or an open, until the next step computes it.
  QString persistedSha256_;
  // The fingerprints of the last persisted states, with their images: the undo of a saved edit
  // reaches the state before it, whose fingerprint is then not computed again. Shared with the
  // background fingerprint of the persisted network.
  std::shared_ptr<HydraulicStateFingerprints> fingerprints_ = std::make_shared<HydraulicStateFingerprints>();
  // Raised whenever the persisted network's fingerprint is cleared: a background fingerprint of an
  // older persisted network is then dropped.
  quint64 persistedDigestEpoch_ = 0;
  // Raised by each acknowledged save whose queue entry's removal is flushed on the thread pool;
  // equal to flushedRemovalEpoch_ once the latest such flush is done.
  quint64 removalEpoch_ = 0;
  quint64 flushedRemovalEpoch_ = 0;
  QJsonObject pendingTarget_;
  QJsonObject pendingSourceCursor_;
  int recoveryAttempts_ = 0;
  bool resumingAfterRestart_ = false;
  // The database's refusal of the pending step, kept while a reconciliation proves the draft is
  // still where the step left from.
  QString refusedError_;
  // Opening reads the draft, then its network: a save that another process had in flight can land
  // between the two, so the draft is read again, a few times, before the session gives up.
  int hydrationRereads_ = 0;
  // Whether the running open took the dialog's reads; the lease then proves them still current.
  bool openedFromHandOver_ = false;
  std::optional<OpenedDraft> handedOver_;
  bool handOverOnlyNetwork_ = false;
};

}  // namespace velto::app
