/*
 * Keeps one private draft open for editing, stores each edit in a local queue and saves the queue
 * to the database one entry at a time under a writer lease. start takes the draft from a hand-over
 * or the client, loads its network, opens the queue and acquires the lease, which leads to Ready.
 * From there appendTransaction queues a frame, flush sends the oldest one and onSaved removes it
 * and schedules the next. generation_ ties the steps together: a lease that reports another
 * generation blocks the session, except right after a hand-over, when the draft is read again. A
 * failure leads to Blocked, and stop leads back to Idle, from where start may be called again.
 */
#include <velto/app/editing/personal_draft_edit_session.h>

#include "personal_working_copy_support.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/personal_history_navigation_intent_store.h>
#include <velto/app/projects_client/zofta_identity.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace velto::app {

void PersonalDraftEditSession::handOverOpenedDraft(OpenedDraft opened) {
  handedOver_ = std::move(opened);
}

PersonalDraftEditSession::PersonalDraftEditSession(QObject* parent)
    : QObject(parent), client_(new PersonalWorkingCopyClient(this)) {
  historyRecoveryTimer_.setSingleShot(true);
  connect(&historyRecoveryTimer_, &QTimer::timeout, this, [this] { recoverHistoryNavigation(); });
  cursorRetryTimer_.setSingleShot(true);
  connect(&cursorRetryTimer_, &QTimer::timeout, this, [this] { refreshHistoryCursor(); });
  leaseRenewalTimer_.setInterval(timing_.leaseRenewalIntervalMs);
  // A tick during a save is only noted, and onSaved renews afterwards. Save and renewal therefore
  // never overlap, which matters because both share requestInFlight_ and state_.
  connect(&leaseRenewalTimer_, &QTimer::timeout, this, [this] {
    if (state_ == Ready) {
      renew();
    } else if (state_ == Saving) {
      renewAfterSave_ = true;
    }
  });
}

// Closes local state only; the lease is given back by stop, which needs the event loop for the
// reply.
PersonalDraftEditSession::~PersonalDraftEditSession() {
  leaseRenewalTimer_.stop();
  historyRecoveryTimer_.stop();
  cursorRetryTimer_.stop();
  stage_.close();
}

void PersonalDraftEditSession::setTiming(Timing timing) {
  timing_ = std::move(timing);
  leaseRenewalTimer_.setInterval(timing_.leaseRenewalIntervalMs);
}

// A clock given through setTiming replaces the system clock, and lease expiry is judged by it.
qint64 PersonalDraftEditSession::nowMs() const {
  return timing_.nowMs ? timing_.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

// Edits are also accepted while a save or renewal is running, because they go to the local queue
// first and are sent after the reply.
bool PersonalDraftEditSession::writable() const {
  return state_ == Ready || state_ == Saving || state_ == RenewingLease;
}

bool PersonalDraftEditSession::isReady() const {
  return writable();
}

// Stricter than writable: a session that is stopping, or whose History position is not verified
// yet, captures nothing.
bool PersonalDraftEditSession::canCaptureHistoryEdits() const {
  return writable() && !stopping_ && editCaptureVerified_;
}

QList<QByteArray> PersonalDraftEditSession::pendingHistoryEvents() const {
  QList<QByteArray> frames;
  // The queue is only read here; pending() has no const overload on the stage.
  for (const PersonalEditQueue::Entry& entry :
       const_cast<PersonalDraftEditStage&>(stage_).queue().pending()) {
    frames.append(entry.frame);
  }
  return frames;
}

bool PersonalDraftEditSession::leaseIsExpiring() const {
  bool parsed = false;
  const qint64 expiresAt = leaseExpiresAtMs_.toLongLong(&parsed);
  // A missing, unreadable or negative expiry counts as expiring, so a session without a usable
  // lease renews before it saves. If the margin were 5000 ms and the time 100000, an expiry of
  // 105000 would be expiring and 105001 would not.
  return !parsed || expiresAt < 0 || expiresAt <= nowMs() + kLeaseMarginMs;
}

void PersonalDraftEditSession::storeLease(const PersonalWorkingCopyLease& lease) {
  leaseToken_ = lease.token;
  leaseExpiresAtMs_ = lease.expiresAtMs;
}

void PersonalDraftEditSession::start(const PersonalRepositoryTarget& target, const QString& draftId,
                                     const QString& networkId, const QString& queueRoot) {
  // A hand-over is for the very next start only, whichever draft that is.
  std::optional<OpenedDraft> opened = std::exchange(handedOver_, std::nullopt);
  // Refusals here and below emit blocked but leave state_ alone: a session already open goes on,
  // and an idle one can be started again at once. Failures after state_ becomes Starting go
  // through fail and need stop before the next start.
  if (state_ != Idle) {
    emit blocked(QCoreApplication::translate(
        "PersonalDraftEditSession", "Close the previous private draft session before opening another."));
    return;
  }
  const bool kindKnown =
      target.kind == PersonalRepositoryTarget::Local || target.kind == PersonalRepositoryTarget::Remote;
  if (!kindKnown || !ZoftaIdentity::isUuidV7(target.profile.repositoryId) ||
      !ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(networkId) ||
      queueRoot.trimmed().isEmpty()) {
    emit blocked(QCoreApplication::translate(
        "PersonalDraftEditSession",
        "A verified private repository, draft, network and queue root are required."));
    return;
  }
  savedHistoryEvents_.clear();
  editCaptureVerified_ = false;
  cursorRetryTimer_.stop();
  cursorRetries_ = 0;
  cursorError_.clear();
  hydrationRereads_ = 0;
  openedFromHandOver_ = false;
  handOverOnlyNetwork_ = false;
  target_ = target;
  draftId_ = draftId;
  networkId_ = networkId;
  queueRoot_ = queueRoot;
  stopping_ = false;
  state_ = Starting;

  PersonalHistoryNavigationIntent intent;
  QString intentError;
  const auto read = PersonalHistoryNavigationIntentStore(queueRoot_)
                        .read(target_.profile.repositoryId, draftId_, intent, &intentError);
  // An intent that cannot be read is not taken as absent, since a History step of unknown outcome
  // might then be overlooked.
  if (read == PersonalHistoryNavigationIntentStore::ReadResult::Failed) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Cannot verify pending History restart intent: %1")
             .arg(intentError));
    return;
  }
  if (read == PersonalHistoryNavigationIntentStore::ReadResult::Present) {
    if (intent.networkId != networkId_) {
      fail(QCoreApplication::translate("PersonalDraftEditSession",
                                       "Pending History intent belongs to a different network."));
      return;
    }
    // The network is read back from the database once the step's outcome is known; the queue
    // must be empty meanwhile, as it was when the step was recorded.
    const int queued = PersonalEditQueue::pendingTransactionFileCount(
        queueRoot_, QUuid::fromString(target_.profile.repositoryId), QUuid::fromString(draftId_));
    // A negative count means the queue could not be located, and that stops the start just as
    // queued files do.
    if (queued != 0) {
      const QString cause =
          queued < 0 ? QCoreApplication::translate("PersonalDraftEditSession", "the queue cannot be located")
                     : QCoreApplication::translate("PersonalDraftEditSession", "%n queued edit file(s)",
                                                   nullptr, queued);
      fail(QCoreApplication::translate("PersonalDraftEditSession",
                                       "History restart cannot verify the empty edit queue: %1")
               .arg(cause));
      return;
    }
    // The intent supplies what adoptDraft would otherwise take from the draft. The session starts
    // from the generation the step left, and recoverHistoryNavigation goes on from there; state_
    // stays Starting until then.
    projectId_ = intent.projectId;
    sessionId_ = intent.sessionId;
    baseRevision_ = intent.baseRevision;
    generation_ = intent.sourceGeneration;
    pendingSourceGeneration_ = intent.sourceGeneration;
    pendingSourceSha256_ = intent.sourceNetworkSha256;
    savedHistoryEvents_.clear();  // read back from the database with the network
    pendingJournalCount_ = intent.journalCount;
    pendingOperationId_ = intent.operationId;
    pendingSourceCursor_ = intent.sourceCursor;
    pendingTarget_ = intent.targetCoordinate;
    historyAvailable_ = true;
    resumingAfterRestart_ = true;
    scheduleHistoryRecovery();
    return;
  }
  // The hand-over is used only if it is for this repository, draft and network and its event list
  // is whole: a count of "12" with 11 events in the list falls through to an ordinary reopen.
  if (opened && opened->repositoryId == target_.profile.repositoryId && opened->draft.id == draftId_ &&
      ZoftaIdentity::isUuidV7(opened->draft.sessionId) &&
      opened->network.uuid.toString(QUuid::WithoutBraces) == networkId_ &&
      opened->draft.eventCount == QString::number(opened->draft.events.size())) {
    // The dialog read this draft and its network moments ago; reading both again would double the
    // open. The lease taken next reports the generation they must still have.
    openedFromHandOver_ = true;
    handOverOnlyNetwork_ = opened->onlyNetwork;
    adoptDraft(opened->draft);
    const QString generation = opened->draft.generation;
    onNetworkLoaded(std::move(opened->network), generation, QString());
    return;
  }
  client_->reopen(target_, draftId_, [this](const PersonalWorkingCopyInfo& draft, const QString& error) {
    onReopened(draft, error);
  });
}

void PersonalDraftEditSession::adoptDraft(const PersonalWorkingCopyInfo& draft) {
  savedHistoryEvents_.clear();
  for (const PersonalWorkingCopyEvent& event : draft.events) {
    savedHistoryEvents_.append(event.payload);
  }
  // stage_.open gets this frame, so that a queue entry the database already holds can be
  // recognised. It is empty for a draft without events.
  lastSavedFrame_ = savedHistoryEvents_.isEmpty() ? QByteArray() : savedHistoryEvents_.constLast();
  projectId_ = draft.projectId;
  sessionId_ = draft.sessionId;
  generation_ = draft.generation;
  baseRevision_ = draft.baseRevision;
  savedEventCount_ = savedHistoryEvents_.size();
}

void PersonalDraftEditSession::onReopened(const PersonalWorkingCopyInfo& draft, const QString& error) {
  if (stopping_) {
    finishStop();
    return;
  }
  // A reply without an error is still refused if it describes another draft or has no valid
  // session id, since later requests use that id.
  if (!error.isEmpty() || draft.id != draftId_ || !ZoftaIdentity::isUuidV7(draft.sessionId)) {
    fail(QCoreApplication::translate("PersonalDraftEditSession", "Cannot verify the private draft: %1")
             .arg(error));
    return;
  }
  adoptDraft(draft);
  // Draft and network come from two requests, so the draft can change between them;
  // onNetworkLoaded compares the generations to notice it.
  client_->loadDraftNetwork(
      target_, draftId_, networkId_,
      [this](const model::NetworkHydraulic& network, const QString& loaded, const QString& loadError) {
        onNetworkLoaded(network, loaded, loadError);
      });
}

void PersonalDraftEditSession::onNetworkLoaded(const model::NetworkHydraulic& network,
                                               const QString& loadedGeneration, const QString& error) {
  if (stopping_) {
    finishStop();
    return;
  }
  if (!error.isEmpty()) {
    fail(QCoreApplication::translate("PersonalDraftEditSession", "Draft changed during network hydration: %1")
             .arg(error));
    return;
  }
  // Another generation alone is worth a new read, but another network is not. The counter goes
  // from 0 to 3, so three rereads are made and a fourth mismatch fails.
  if (loadedGeneration != generation_ && network.uuid.toString(QUuid::WithoutBraces) == networkId_ &&
      hydrationRereads_ < 3) {
    ++hydrationRereads_;
    client_->reopen(target_, draftId_,
                    [this](const PersonalWorkingCopyInfo& draft, const QString& reopenError) {
                      onReopened(draft, reopenError);
                    });
    return;
  }
  if (loadedGeneration != generation_ || network.uuid.toString(QUuid::WithoutBraces) != networkId_) {
    fail(QCoreApplication::translate("PersonalDraftEditSession", "Draft changed during network hydration: %1")
             .arg(QString()));
    return;
  }
  QString stageError;
  persistedSha256_.clear();
  if (!stage_.open(queueRoot_, QUuid::fromString(target_.profile.repositoryId), QUuid::fromString(draftId_),
                   network, lastSavedFrame_, &stageError)) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Unable to recover local draft event queue: %1")
             .arg(stageError));
    return;
  }
  // Runs beside the lease request, so the fingerprint may be ready by the time the user can edit.
  fingerprintPersistedInBackground();
  client_->acquireLease(target_, draftId_, sessionId_, kLeaseSeconds,
                        [this](const PersonalWorkingCopyLease& lease, const QString& leaseError) {
                          onStartLease(lease, leaseError);
                        });
}

void PersonalDraftEditSession::onStartLease(const PersonalWorkingCopyLease& lease, const QString& error) {
  if (!error.isEmpty()) {
    if (stopping_) {
      finishStop();
    } else {
      fail(QCoreApplication::translate("PersonalDraftEditSession",
                                       "Cannot acquire private draft writer lease: %1")
               .arg(error));
    }
    return;
  }
  storeLease(lease);
  // The stop was asked for while the lease was being acquired. It has been granted by now, so it
  // must be released and not just forgotten.
  if (stopping_) {
    releaseAndClose();
    return;
  }
  if (openedFromHandOver_) {
    // Cleared before the reread, so the next lease reply gets the strict check below: a hand-over
    // earns one fresh read, not a loop.
    openedFromHandOver_ = false;
    if (lease.generation != generation_) {
      // The draft moved on since the dialog read it: read it afresh, as an open without one does.
      stage_.close();
      client_->reopen(target_, draftId_,
                      [this](const PersonalWorkingCopyInfo& draft, const QString& reopenError) {
                        onReopened(draft, reopenError);
                      });
      return;
    }
    // The summary the dialog read at this generation answers what the session would ask.
    historyAvailable_ = handOverOnlyNetwork_;
  }
  if (lease.generation != generation_ || leaseIsExpiring()) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Draft generation changed or lease expired during checkout."));
    return;
  }
  // state_ is set before the signals, so a slot of ready already finds the session writable. Edits
  // are still refused until editCaptureVerified_ is set. The flush at the end sends entries the
  // queue kept from an earlier run.
  state_ = Ready;
  leaseRenewalTimer_.start();
  emit ready();
  emit pendingCountChanged(stage_.pendingCount());
  refreshHistoryCursor();
  scheduleFlush();
}

void PersonalDraftEditSession::renew() {
  if (state_ == Saving) {
    renewAfterSave_ = true;
    return;
  }
  if (state_ != Ready || stopping_) {
    return;
  }
  state_ = RenewingLease;
  requestInFlight_ = true;
  // state_ has left Ready, so listeners are told to look again at what the History position
  // allows.
  emit historyCursorChanged();
  client_->acquireLease(
      target_, draftId_, sessionId_, kLeaseSeconds,
      [this](const PersonalWorkingCopyLease& lease, const QString& error) { onRenewed(lease, error); });
}

void PersonalDraftEditSession::onRenewed(const PersonalWorkingCopyLease& lease, const QString& error) {
  requestInFlight_ = false;
  if (!error.isEmpty()) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Private draft writer lease renewal failed: %1")
             .arg(error));
    return;
  }
  storeLease(lease);
  renewAfterSave_ = false;
  // The session was blocked while the renewal was running. The new lease is kept so that a stop
  // can release it, but a successful renewal does not unblock the session.
  if (state_ == Blocked) {
    if (stopping_) {
      releaseAndClose();
    }
    return;
  }
  if (stopping_) {
    releaseAndClose();
    return;
  }
  // The lease must also be good beyond the margin. Otherwise flush would ask for another renewal
  // at once, and the two would repeat without end.
  if (lease.generation == generation_ && !leaseIsExpiring()) {
    state_ = Ready;
    scheduleFlush();
    refreshHistoryCursor();
    return;
  }
  fail(QCoreApplication::translate("PersonalDraftEditSession",
                                   "Draft generation changed during lease renewal."));
}

// Returns true once the frame is in the local queue, not when the database has it; saveConfirmed
// reports that later. A refusal for state leaves the session as it is, but a failed append blocks
// it.
bool PersonalDraftEditSession::appendTransaction(const QByteArray& frame, QString* error) {
  if (error) {
    error->clear();
  }
  if (!writable()) {
    if (error) {
      *error = QCoreApplication::translate("PersonalDraftEditSession", "Personal draft writer is not ready.");
    }
    return false;
  }
  if (!editCaptureVerified_) {
    if (error) {
      *error = QCoreApplication::translate("PersonalDraftEditSession",
                                           "Editing requires a verified ZOFTA History position.");
    }
    return false;
  }
  QString stageError;
  if (!stage_.append(frame, &stageError)) {
    // Callers that pass no error text still get a cause in the blocking message.
    const QString cause =
        error ? stageError : QCoreApplication::translate("PersonalDraftEditSession", "Queue append failed");
    if (error) {
      *error = stageError;
    }
    fail(QCoreApplication::translate("PersonalDraftEditSession", "Cannot durably stage hydraulic edit: %1")
             .arg(cause));
    return false;
  }
  // The known position describes the network before this edit, so it is dropped until
  // refreshHistoryCursor gets a new one after the save.
  historyCursor_ = QJsonObject();
  emit historyCursorChanged();
  emit pendingCountChanged(stage_.pendingCount());
  scheduleFlush();
  return true;
}

void PersonalDraftEditSession::scheduleFlush() {
  // Several edits in one pass of the event loop share one flush. That is enough, because each
  // confirmed save schedules the next.
  if (flushScheduled_ || state_ == Blocked || stopping_) {
    return;
  }
  flushScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    flushScheduled_ = false;
    flush();
  });
}

void PersonalDraftEditSession::flush() {
  // The state is tested again here, as it may have changed between scheduling and this call.
  if (state_ != Ready || stopping_) {
    return;
  }
  // The renewal comes first and nothing is lost by returning: onRenewed schedules a new flush, and
  // the frame stays in the queue.
  if (renewAfterSave_ || leaseIsExpiring()) {
    renew();
    return;
  }
  if (stage_.pendingCount() == 0) {
    return;
  }
  model::NetworkHydraulic network;
  QList<PersonalWorkingCopyChange> changes;
  QList<HydraulicDraftMembershipEdit> membership;
  QByteArray frame;
  model::ModelEditTransaction transaction;
  QString stageError;
  if (!stage_.prepareOldest(network, changes, membership, frame, transaction, &stageError)) {
    fail(QCoreApplication::translate("PersonalDraftEditSession", "Cannot stage next durable Save: %1")
             .arg(stageError));
    return;
  }
  state_ = Saving;
  requestInFlight_ = true;
  // The callback keeps its own copy of the frame, because the queue entry must be acknowledged
  // with the very frame that was sent, and newer ones may be appended meanwhile.
  client_->saveEventsRecovering(
      target_, draftId_, sessionId_, leaseToken_, generation_, changes, {frame}, {transaction}, membership,
      [this, frame](const PersonalWorkingCopyEventSaveResult& result, bool uncertain, const QString& error) {
        onSaved(frame, result, uncertain, error);
      });
}

void PersonalDraftEditSession::onSaved(const QByteArray& frame,
                                       const PersonalWorkingCopyEventSaveResult& result, bool uncertain,
                                       const QString& error) {
  requestInFlight_ = false;
  // On this path the queue entry is not acknowledged, so the edit stays on disk. A result for
  // another draft is treated like an error.
  if (!error.isEmpty() || result.draftId != draftId_) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Draft Save not authoritatively confirmed: %1")
             .arg(error));
    return;
  }
  QString stageError;
  // The entry's removal reaches the disk on the thread pool: the confirmation need not wait for
  // the queue directory's flush.
  if (!stage_.acknowledgeOldest(frame, &stageError, false)) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "ZOFTA saved an event, but local queue acknowledgement failed: %1")
             .arg(stageError));
    return;
  }
  flushQueueRemovalInBackground();
  // The next save passes this generation, so it has to be taken over before another flush can run.
  generation_ = result.generation;
  persistedSha256_.clear();
  fingerprintPersistedInBackground();
  // A save after an undo discards the undone events.
  if (savedEventCount_ < savedHistoryEvents_.size()) {
    // With five events of which two are undone, savedEventCount_ is 3: the list is cut to three
    // and the new frame becomes the fourth.
    savedHistoryEvents_.resize(savedEventCount_);
  }
  savedHistoryEvents_.append(frame);
  savedEventCount_ = savedHistoryEvents_.size();
  historyCursor_ = QJsonObject();
  emit historyCursorChanged();
  emit saveConfirmed(generation_, uncertain);
  emit pendingCountChanged(stage_.pendingCount());
  // The save did reach the database, so queue, generation and events were updated above even for a
  // session blocked meanwhile; it only must not return to Ready.
  if (state_ == Blocked) {
    if (stopping_) {
      releaseAndClose();
    }
    return;
  }
  if (stopping_) {
    releaseAndClose();
    return;
  }
  state_ = Ready;
  if (renewAfterSave_ || leaseIsExpiring()) {
    renew();
  } else {
    scheduleFlush();
  }
  refreshHistoryCursor();
}

// Lost in a power cut, the removal brings back an entry the database already holds, which the next
// open recognises; a History step flushes it first (flushQueueRemovalNow), since its restart needs
// the empty queue on disk.
void PersonalDraftEditSession::flushQueueRemovalInBackground() {
  // The number is taken after the removal and before the flush starts, so a successful flush
  // covers this removal and the earlier ones.
  const quint64 epoch = ++removalEpoch_;
  const QString directory = stage_.queue().directoryPath();
  working_copy_detail::afterWork(
      this, [directory] { return PersonalEditQueue::flushRemovals(directory); },
      [this, epoch, directory](bool flushed) {
        // A session closed meanwhile, or one on another draft's queue, is not this flush's.
        if (state_ == Idle || state_ == Closing || state_ == Blocked ||
            stage_.queue().directoryPath() != directory) {
          return;
        }
        if (!flushed) {
          fail(QCoreApplication::translate("PersonalDraftEditSession",
                                           "ZOFTA saved an event, but local queue acknowledgement failed: %1")
                   .arg(QCoreApplication::translate("PersonalEditQueue",
                                                    "Cannot remove acknowledged editing transaction")));
          return;
        }
        // Flushes may finish out of order. If number 5 reports before number 4, the maximum keeps
        // 5 and the late 4 does not set it back.
        flushedRemovalEpoch_ = std::max(flushedRemovalEpoch_, epoch);
      });
}

bool PersonalDraftEditSession::flushQueueRemovalNow() {
  // Equal numbers mean that the latest removal is on disk already. Otherwise the flush runs here
  // and the caller waits for it.
  if (flushedRemovalEpoch_ == removalEpoch_) {
    return true;
  }
  if (!PersonalEditQueue::flushRemovals(stage_.queue().directoryPath())) {
    return false;
  }
  flushedRemovalEpoch_ = removalEpoch_;
  return true;
}

// The fingerprint a History step leaves from, taken off the GUI thread while the user is still
// looking at the saved edit, so that the step itself need not encode and hash the whole network.
// With frames still queued the next confirmation moves the persisted network on anyway.
void PersonalDraftEditSession::fingerprintPersistedInBackground() {
  // The number goes up even when no work is started below, so a fingerprint still being computed
  // for an older network is discarded when it arrives.
  const quint64 epoch = ++persistedDigestEpoch_;
  if (stage_.pendingCount() != 0 || !stage_.isOpen()) {
    return;
  }
  working_copy_detail::afterWork(
      this,
      [fingerprints = fingerprints_, network = stage_.persistedNetwork()] {
        return fingerprints->fingerprint(network);
      },
      [this, epoch](const QString& sha256) {
        // A fingerprint stored in the meantime by other means is kept.
        if (epoch == persistedDigestEpoch_ && persistedSha256_.isEmpty()) {
          persistedSha256_ = sha256;
        }
      });
}

// An idle session returns without emitting stopped. While a save or renewal is running, only
// stopping_ is set and the reply's handler releases the lease, so the release cannot overtake the
// request that uses it.
void PersonalDraftEditSession::stop() {
  if (state_ == Idle) {
    return;
  }
  stopping_ = true;
  leaseRenewalTimer_.stop();
  historyRecoveryTimer_.stop();
  if (requestInFlight_ || state_ == Starting) {
    return;
  }
  releaseAndClose();
}

void PersonalDraftEditSession::releaseAndClose() {
  // A slot of blocked may call stop while fail is still running, and fail then gets here a second
  // time; the lease must not be released twice.
  if (state_ == Closing) {
    return;
  }
  state_ = Closing;
  leaseRenewalTimer_.stop();
  stage_.close();
  if (leaseToken_.isEmpty()) {
    finishStop();
    return;
  }
  // The session returns to Idle even if the release failed; the error is passed on with stopped.
  client_->releaseLease(target_, draftId_, sessionId_, leaseToken_, [this](const QString& error) {
    resetLocal();
    emit stopped(error);
  });
}

void PersonalDraftEditSession::finishStop() {
  stage_.close();
  // Reset before the signal, so that a slot of stopped can call start at once and find the session
  // idle.
  resetLocal();
  emit stopped(QString());
}

void PersonalDraftEditSession::resetLocal() {
  clearHistoryRecovery();
  stage_.close();
  savedHistoryEvents_.clear();
  historyCursor_ = QJsonObject();
  editCaptureVerified_ = false;
  cursorRequestPending_ = false;
  historyAvailable_ = false;
  networkCheckPending_ = false;
  baseRevision_.clear();
  savedEventCount_ = 0;
  emit historyCursorChanged();
  target_ = PersonalRepositoryTarget();
  draftId_.clear();
  projectId_.clear();
  networkId_.clear();
  queueRoot_.clear();
  sessionId_.clear();
  generation_.clear();
  leaseToken_.clear();
  leaseExpiresAtMs_.clear();
  lastSavedFrame_.clear();
  persistedSha256_.clear();
  // A fingerprint of the closed draft that arrives later no longer matches, and so cannot be taken
  // for that of the next draft.
  ++persistedDigestEpoch_;
  state_ = Idle;
  stopping_ = false;
  flushScheduled_ = false;
  renewAfterSave_ = false;
  requestInFlight_ = false;
}

// Ends editing but keeps the lease token, so that a later stop can still release the lease. state_
// changes before the signals, so their slots already find the session unwritable.
void PersonalDraftEditSession::fail(const QString& message) {
  leaseRenewalTimer_.stop();
  clearHistoryRecovery();
  state_ = Blocked;
  editCaptureVerified_ = false;
  historyCursor_ = QJsonObject();
  emit historyCursorChanged();
  emit blocked(message);
  // With a request still running, its reply handler does the release instead.
  if (stopping_ && !requestInFlight_) {
    releaseAndClose();
  }
}

void PersonalDraftEditSession::blockEditing(const QString& message) {
  // A session that is idle, starting, closing or already blocked is left alone, so its state and
  // first message are not replaced.
  if (writable()) {
    fail(message);
  }
}

}  // namespace velto::app
