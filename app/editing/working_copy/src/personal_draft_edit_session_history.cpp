// The History half of the draft editing session: the cursor, undo, redo and jumps through the
// database, the local proof of each navigation, and the reconciliation of an uncertain one.

#include "personal_working_copy_support.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/editing/personal_history_navigation_intent_store.h>
#include <velto/app/projects_client/zofta_identity.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <functional>
#include <limits>

namespace velto::app {

namespace {

// Upper bound for an action position in a navigation target. It also covers archived targets, for
// which the session has no list of its own to count against: "4096" passes and "4097" is ignored
// before anything is stored or sent.
constexpr quint64 kMaximumHistoryPosition = 4096;

// A member that is missing or is not a JSON string reads as empty, so a generation sent as a JSON
// number would never match the text kept in generation_.
QString textMember(const QJsonObject& object, const char* name) {
  return object.value(QLatin1String(name)).toString();
}

// A receipt's or cursor's nullable id: JSON null and a missing member both read as empty.
QString nullableText(const QJsonObject& object, const char* name) {
  const QJsonValue value = object.value(QLatin1String(name));
  return value.isString() ? value.toString() : QString();
}

// Stricter than toULongLong alone, which also takes a sign or leading spaces: "+5" converts to 5
// but is refused because its first character is no digit. Empty text returns before value is
// written; other bad text may leave 0 in it, so callers must look at the result first.
bool parseUnsigned(const QString& text, quint64& value) {
  if (text.isEmpty()) {
    return false;
  }
  bool parsed = false;
  value = text.toULongLong(&parsed, 10);
  return parsed && text.at(0).isDigit();
}

}  // namespace

QString PersonalDraftEditSession::historyScopeKey() const {
  return target_.profile.repositoryId + QLatin1Char(':') + projectId_ + QLatin1Char(':') + draftId_;
}

// Works in two stages. Until historyAvailable_ is set it asks for the network summary; onSummary
// then calls back here and the cursor itself is read. Nothing is asked while a Save is pending or
// another request runs, because the answer would describe a generation about to be replaced.
void PersonalDraftEditSession::refreshHistoryCursor() {
  if (state_ != Ready || stopping_ || requestInFlight_ || cursorRequestPending_ ||
      stage_.pendingCount() != 0) {
    return;
  }
  // The draft and generation are copied into the callbacks so that a reply can be told from one
  // that belongs to a draft since closed or a generation since saved over.
  const QString requestedDraft = draftId_;
  const QString requestedGeneration = generation_;
  if (historyAvailable_) {
    cursorRequestPending_ = true;
    emit historyCursorChanged();
    client_->historyCursor(
        target_, draftId_,
        [this, requestedDraft, requestedGeneration](const QJsonObject& cursor, const QString& error) {
          onCursor(requestedDraft, requestedGeneration, cursor, error);
        });
    return;
  }
  if (networkCheckPending_) {
    return;
  }
  // Keeps a second refresh from starting another summary while this one runs; onSummary clears it.
  networkCheckPending_ = true;
  client_->summarizeDraftNetworks(
      target_, draftId_,
      [this, requestedDraft, requestedGeneration](const QJsonObject& summary, const QString& error) {
        onSummary(requestedDraft, requestedGeneration, summary, error);
      });
}

void PersonalDraftEditSession::onSummary(const QString& requestedDraft, const QString& requestedGeneration,
                                         const QJsonObject& summary, const QString& error) {
  // A reply for another draft returns before the flag is touched, since the flag may by now stand
  // for the current draft's own request.
  if (draftId_ != requestedDraft) {
    return;
  }
  // Cleared before the staleness checks below, so that a reply dropped for an old generation does
  // not stop later refreshes from asking again.
  networkCheckPending_ = false;
  if (state_ != Ready || stopping_ || stage_.pendingCount() != 0 || generation_ != requestedGeneration) {
    return;
  }
  if (!error.isEmpty()) {
    // A failed summary says nothing about the networks, so availability is withdrawn and the
    // question is put again with the same growing delay as a failed cursor read.
    historyAvailable_ = false;
    retryHistoryCursor(error);
    emit historyCursorChanged();
    return;
  }
  cursorError_.clear();
  const QJsonArray networks = summary.value(QLatin1String("networks")).toArray();
  // Availability needs the count and the list to agree on exactly one network, and that network to
  // be the one being edited, at the generation asked about. A missing count reads as -1 and fails.
  historyAvailable_ = textMember(summary, "generation") == requestedGeneration &&
                      summary.value(QLatin1String("networkCount")).toInt(-1) == 1 && networks.size() == 1 &&
                      textMember(networks.at(0).toObject(), "id") == networkId_;
  if (historyAvailable_) {
    // This second call takes the cursor branch, because historyAvailable_ is now true, so the two
    // functions cannot keep calling each other.
    refreshHistoryCursor();
  } else {
    emit historyCursorChanged();
  }
}

void PersonalDraftEditSession::onCursor(const QString& requestedDraft, const QString& requestedGeneration,
                                        const QJsonObject& cursor, const QString& error) {
  if (draftId_ != requestedDraft) {
    return;
  }
  // As in onSummary, the flag falls for each reply about this draft, even one whose generation is
  // out of date, or the next refresh would be held back.
  cursorRequestPending_ = false;
  if (state_ != Ready || stopping_ || stage_.pendingCount() != 0 || generation_ != requestedGeneration) {
    return;
  }
  // The old cursor goes before the new one is judged. An error or a mismatch therefore leaves it
  // empty, which makes canNavigateHistory false and keeps edit capture unverified.
  historyCursor_ = QJsonObject();
  editCaptureVerified_ = false;
  if (!error.isEmpty()) {
    retryHistoryCursor(error);
  } else {
    cursorRetries_ = 0;
    cursorError_.clear();
  }
  if (error.isEmpty() && textMember(cursor, "generation") == requestedGeneration &&
      nullableText(cursor, "baseRevision") == baseRevision_) {
    // The cursor is kept even if its position fails the checks below. Navigation can then still be
    // offered while editCaptureVerified_ stays false; the two permissions are separate.
    historyCursor_ = cursor;
    const QString kind = textMember(cursor, "selectionKind");
    if (kind == QLatin1String("draft")) {
      bool parsed = false;
      const qint64 position = textMember(cursor, "actionPosition").toLongLong(&parsed);
      // The position counts the saved events in effect, so both ends are valid. With five saved
      // events, 0 means all are undone, 3 means the last two are undone and 5 means none is; 6
      // would point past the journal and is not accepted.
      if (parsed && position >= 0 && position <= savedHistoryEvents_.size()) {
        savedEventCount_ = position;
        editCaptureVerified_ = true;
      }
    } else if (kind == QLatin1String("archived") &&
               cursor.value(QLatin1String("canBranchFromHistory")).toBool(false)) {
      // At an archived place none of the draft's own saved events is in effect, hence 0. Capture
      // is verified only where the database says a branch may start from here; a missing flag
      // counts as no.
      savedEventCount_ = 0;
      editCaptureVerified_ = true;
    }
  }
  emit historyCursorChanged();
}

// A read that failed (the database busy or restarting, a connection lost) leaves the position
// unverified and editing paused; without asking again the draft would stay so until the next
// lease renewal, with no word why.
void PersonalDraftEditSession::retryHistoryCursor(const QString& error) {
  cursorError_ = error;
  // The delay doubles three times and then stays: 1, 2, 4, 8, 8 units for retry counts 0, 1, 2, 3,
  // 4. Capping the shift keeps a long outage from overflowing the interval.
  cursorRetryTimer_.start(timing_.recoveryDelayUnitMs << std::min(cursorRetries_, 3));
  // The count starts again at 0 only after a cursor read without an error; a good summary clears
  // the error text but not the count.
  cursorRetries_ = std::min(cursorRetries_ + 1, 100);
}

// The one gate for undo, redo and jumps. Besides an idle, ready session it requires a cursor that
// matches the current generation and base revision, so a cursor read before the latest Save cannot
// serve as the starting point of a step.
bool PersonalDraftEditSession::canNavigateHistory() const {
  return state_ == Ready && !stopping_ && historyAvailable_ && !requestInFlight_ && !cursorRequestPending_ &&
         stage_.pendingCount() == 0 && !leaseIsExpiring() && !historyCursor_.isEmpty() &&
         textMember(historyCursor_, "generation") == generation_ &&
         nullableText(historyCursor_, "baseRevision") == baseRevision_;
}

// The tests run from the most to the least specific cause, and the first match wins; moving one
// changes which reason the user sees when several hold at once.
QString PersonalDraftEditSession::historyNavigationStatus() const {
  if (state_ == NavigatingHistory) {
    return QCoreApplication::translate("PersonalDraftEditSession", "Navigating and verifying History state…");
  }
  if (state_ == RecoveringHistory) {
    return QCoreApplication::translate(
        "PersonalDraftEditSession",
        "History acknowledgement uncertain; reconnecting with the same operation UUID. "
        "Editing is paused; no full network is being downloaded.");
  }
  if (state_ == Blocked) {
    return QCoreApplication::translate("PersonalDraftEditSession",
                                       "Private editing is blocked; reopen the draft to recover History.");
  }
  if (stage_.pendingCount() != 0) {
    return QCoreApplication::translate("PersonalDraftEditSession",
                                       "Wait for all pending Saves before navigating History.");
  }
  if (state_ != Ready || stopping_ || leaseIsExpiring()) {
    return QCoreApplication::translate("PersonalDraftEditSession",
                                       "Private writer lease is not ready for History navigation.");
  }
  // Must come before the availability test: a failed summary also clears historyAvailable_, and
  // the user would be told about a network requirement instead of the read error.
  if (historyCursor_.isEmpty() && !cursorError_.isEmpty()) {
    return QCoreApplication::translate("PersonalDraftEditSession",
                                       "The ZOFTA History cursor could not be read (%1); asking again.")
        .arg(cursorError_);
  }
  if (!historyAvailable_) {
    return QCoreApplication::translate("PersonalDraftEditSession",
                                       "History requires one verified existing hydraulic network.");
  }
  if (cursorRequestPending_ || networkCheckPending_ || historyCursor_.isEmpty()) {
    return QCoreApplication::translate("PersonalDraftEditSession",
                                       "Waiting for the authoritative ZOFTA History cursor.");
  }
  return QCoreApplication::translate("PersonalDraftEditSession",
                                     "Only ZOFTA-verified adjacent History actions can be selected.");
}

void PersonalDraftEditSession::navigateHistory(bool backward) {
  if (canNavigateHistory()) {
    // At either end of History the cursor has no such neighbour; the missing member becomes an
    // empty object, which navigateHistoryTo ignores, so undo or redo there does nothing.
    navigateHistoryTo(
        historyCursor_.value(QLatin1String(backward ? "previousAction" : "nextAction")).toObject());
  }
}

// Starts a step in a fixed order: check the target, write the intent to disk, switch the state,
// send. Because the intent precedes the request, a crash at any later point leaves a record from
// which the step can be finished or dropped. A malformed target, or one equal to the current
// place, is ignored without a message.
void PersonalDraftEditSession::navigateHistoryTo(const QJsonObject& target) {
  if (!canNavigateHistory() || target.isEmpty()) {
    return;
  }
  const QJsonValue positionValue = target.value(QLatin1String("actionPosition"));
  quint64 position = 0;
  // The position has to be a JSON string of digits; a JSON number is refused.
  if (!positionValue.isString() || !parseUnsigned(positionValue.toString(), position) ||
      position > kMaximumHistoryPosition) {
    return;
  }
  const QString kind = textMember(target, "selectionKind");
  const QString cursorKind = textMember(historyCursor_, "selectionKind");
  if (kind == QLatin1String("draft")) {
    // A draft target must carry revisionId explicitly as null. A missing member is refused, so an
    // incomplete target is not taken for a draft one.
    if (!target.contains(QLatin1String("revisionId")) ||
        !target.value(QLatin1String("revisionId")).isNull() ||
        position > quint64(savedHistoryEvents_.size())) {
      return;
    }
    // The draft already stands there. Sending the step anyway would use up a generation without
    // moving anything.
    if (cursorKind == QLatin1String("draft") &&
        textMember(historyCursor_, "actionPosition") == positionValue.toString()) {
      return;
    }
  } else if (kind == QLatin1String("archived")) {
    const QJsonValue revision = target.value(QLatin1String("revisionId"));
    if (!revision.isString() || !ZoftaIdentity::isUuidV7(revision.toString())) {
      return;
    }
    // The cursor names an archived place by archivedRevisionId and archivedActionPosition, while a
    // target uses revisionId and actionPosition; the two shapes must not be compared member for
    // member.
    if (cursorKind == QLatin1String("archived") &&
        textMember(historyCursor_, "archivedRevisionId") == revision.toString() &&
        textMember(historyCursor_, "archivedActionPosition") == positionValue.toString()) {
      return;
    }
    // Settled here, before an intent exists. With the cursor on the draft at position 2 the jump
    // is refused with a message; at position 0 it goes ahead.
    if (const QString refusal = archivedStepRefusal(historyCursor_); !refusal.isEmpty()) {
      emit historyNavigationRefused(refusal);
      return;
    }
  } else {
    return;
  }
  // One id for the whole step: it is stored in the intent, repeated with each resend and compared
  // with the receipt in onReconciled. A new id for a retry would make a step that was taken look
  // like somebody else's.
  const QString operationId = ZoftaIdentity::newUuidV7();
  quint64 source = 0;
  // The step is expected to arrive at source + 1, so the largest value is refused: adding one
  // would wrap round to 0.
  if (!parseUnsigned(generation_, source) || source == std::numeric_limits<quint64>::max()) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Invalid or exhausted private History generation."));
    return;
  }
  // The fingerprint of the network the step leaves from. It is computed only when none is at hand;
  // the delta and the reconciliation are both checked against it, so no step may start without
  // one.
  if (persistedSha256_.isEmpty()) {
    persistedSha256_ = fingerprints_->fingerprint(stage_.persistedNetwork());
    if (persistedSha256_.isEmpty()) {
      fail(QCoreApplication::translate("PersonalDraftEditSession",
                                       "The draft's network cannot be fingerprinted for History."));
      return;
    }
  }
  // A restart finishes the step only over an empty queue on disk.
  if (!flushQueueRemovalNow()) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Cannot durably record History navigation: %1")
             .arg(QCoreApplication::translate("PersonalEditQueue",
                                              "Cannot remove acknowledged editing transaction")));
    return;
  }
  // Records what the step left from as well as where it goes. The source cursor, fingerprint and
  // journal count are what later tell an untouched draft from one that has moved on.
  PersonalHistoryNavigationIntent intent;
  intent.repositoryId = target_.profile.repositoryId;
  intent.draftId = draftId_;
  intent.projectId = projectId_;
  intent.networkId = networkId_;
  intent.sessionId = sessionId_;
  intent.baseRevision = baseRevision_;
  intent.operationId = operationId;
  intent.sourceGeneration = generation_;
  intent.sourceCursor = historyCursor_;
  intent.targetCoordinate = target;
  intent.sourceNetworkSha256 = persistedSha256_;
  intent.journalCount = savedHistoryEvents_.size();
  QString storeError;
  QByteArray intentBytes;
  // Hands back the bytes of the intent it wrote; completeHistoryNavigation passes them to clear
  // when the step is done.
  if (!PersonalHistoryNavigationIntentStore(queueRoot_).create(intent, &storeError, &intentBytes)) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Cannot durably record History navigation: %1")
             .arg(storeError));
    return;
  }
  // Saved before historyCursor_ is emptied below. Reconciliation needs it to recognise a step that
  // was not taken.
  pendingSourceCursor_ = historyCursor_;
  // The state and the in-flight flag change before the signals go out, so a slot that asks
  // canNavigateHistory or requests a refresh already finds the session busy.
  state_ = NavigatingHistory;
  editCaptureVerified_ = false;
  requestInFlight_ = true;
  historyCursor_ = QJsonObject();
  emit historyCursorChanged();
  emit historyNavigationStarted();
  pendingOperationId_ = operationId;
  pendingIntentBytes_ = std::move(intentBytes);
  pendingSourceGeneration_ = generation_;
  pendingSourceSha256_ = persistedSha256_;
  pendingJournalCount_ = savedHistoryEvents_.size();
  pendingTarget_ = target;
  recoveryAttempts_ = 0;
  sendNavigation();
}

// Sends the step from the pending fields, both the first time and after a reconciliation, so a
// repeat carries the same operation, source generation and target. Only the lease token may
// differ, as recovery stores a new lease first. Callers set requestInFlight_ beforehand.
void PersonalDraftEditSession::sendNavigation() {
  client_->navigateHistoryRecovering(
      target_, draftId_, pendingOperationId_, sessionId_, leaseToken_, pendingSourceGeneration_,
      baseRevision_, pendingTarget_,
      [this](const PersonalWorkingCopyInfo& draft, bool uncertain, const QString& error) {
        onNavigated(draft, uncertain, error);
      },
      networkId_);
}

void PersonalDraftEditSession::onNavigated(const PersonalWorkingCopyInfo& draft, bool uncertain,
                                           const QString& error) {
  requestInFlight_ = false;
  if (stopping_) {
    releaseAndClose();
    return;
  }
  // Only an uncertain failure leads to recovery. A definite error goes on to
  // finishHistoryNavigation, which tells a refusal from other failures.
  if (uncertain && !error.isEmpty()) {
    scheduleHistoryRecovery();
    return;
  }
  finishHistoryNavigation(draft, error);
}

// Gives the source generation as a number to callers that add one to it, so "7" leads to an
// expected "8". Text that is no number, or the largest value, blocks the session.
bool PersonalDraftEditSession::readPendingSourceGeneration(quint64& source) {
  if (!parseUnsigned(pendingSourceGeneration_, source) || source == std::numeric_limits<quint64>::max()) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Invalid pending History source generation."));
    return false;
  }
  return true;
}

void PersonalDraftEditSession::finishHistoryNavigation(const PersonalWorkingCopyInfo& draft,
                                                       const QString& error) {
  quint64 source = 0;
  if (!readPendingSourceGeneration(source)) {
    return;
  }
  const QString unconfirmed = QCoreApplication::translate(
      "PersonalDraftEditSession", "History navigation was not authoritatively confirmed: %1");
  if (!error.isEmpty()) {
    // A refusal leaves the draft untouched: once the database confirms that, the step is dropped
    // rather than kept and replayed at every open.
    if (error.endsWith(QLatin1String("(history_not_navigable)"))) {
      confirmRefusedHistoryStep(error);
      return;
    }
    fail(unconfirmed.arg(error));
    return;
  }
  // The reply must describe exactly this step: from generation 7 it has to say "8", with the same
  // base and session. The event count must be unchanged, because undo and redo move through the
  // journal without adding or removing entries.
  if (draft.id != draftId_ || draft.generation != QString::number(source + 1) ||
      draft.baseRevision != baseRevision_ || draft.sessionId != sessionId_ ||
      draft.eventCount != QString::number(savedHistoryEvents_.size())) {
    fail(unconfirmed.arg(QString()));
    return;
  }
  model::NetworkHydraulic navigated;
  QString applyError;
  // The result is built in a separate network, so a delta that fails leaves the editor's network
  // to be judged by the read-back instead.
  if (!HydraulicHistoryDelta::apply(draft.historyDelta, stage_.persistedNetwork(), pendingSourceSha256_,
                                    navigated, &applyError, fingerprints_.get()) ||
      navigated.uuid.toString(QUuid::WithoutBraces) != networkId_) {
    readBackNavigatedNetwork(draft, applyError);
    return;
  }
  // apply proved the result encodes to the delta's destination fingerprint.
  const QString destinationSha256 = draft.historyDelta.value(QLatin1String("toSha256")).toString();
  // Set only if a reconciliation found the step already taken. The repeated request must then lead
  // to the very state that receipt reported.
  if (!reconciledDestinationSha256_.isEmpty() && destinationSha256 != reconciledDestinationSha256_) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Sparse History delta disagrees with reconciled destination SHA-256."));
    return;
  }
  completeHistoryNavigation(navigated, draft.generation, true, destinationSha256);
}

// The delta did not take our network to the state it names: the database's network is read back
// and taken only when it is that very state at the step's generation, validated whole since no
// step of ours proved it.
void PersonalDraftEditSession::readBackNavigatedNetwork(const PersonalWorkingCopyInfo& draft,
                                                        const QString& applyError) {
  const QString destination = draft.historyDelta.value(QLatin1String("toSha256")).toString();
  const QString newGeneration = draft.generation;
  // onNavigated has already cleared the flag. It is raised again so that no refresh starts while
  // the whole network is being read.
  requestInFlight_ = true;
  client_->loadDraftNetwork(
      target_, draftId_, networkId_,
      [this, destination, newGeneration, applyError](const model::NetworkHydraulic& network,
                                                     const QString& loaded, const QString& error) {
        requestInFlight_ = false;
        if (stopping_) {
          releaseAndClose();
          return;
        }
        const QString found = error.isEmpty() ? HydraulicHistoryDelta::digest(network) : QString();
        // The digest is computed from the network just received, not taken from the reply. The
        // test for empty matters: if the delta named no destination, an empty digest would equal
        // it.
        if (loaded != newGeneration || network.uuid.toString(QUuid::WithoutBraces) != networkId_ ||
            found.isEmpty() || found != destination ||
            (!reconciledDestinationSha256_.isEmpty() && found != reconciledDestinationSha256_)) {
          fail(QCoreApplication::translate("PersonalDraftEditSession",
                                           "Cannot verify incremental History state: %1")
                   .arg(applyError));
          return;
        }
        completeHistoryNavigation(network, newGeneration, true, found, false);
      });
}

// The common end of a step that was taken. With publish false the stage already holds the
// destination network and only the bookkeeping moves on. The intent is cleared after the stage and
// counters are settled, so a failure before that leaves it on disk for the next open.
void PersonalDraftEditSession::completeHistoryNavigation(const model::NetworkHydraulic& network,
                                                         const QString& newGeneration, bool publish,
                                                         const QString& networkSha256, bool validated) {
  QString stageError;
  if (publish && !stage_.resetVerifiedNetwork(network, &stageError, validated)) {
    fail(QCoreApplication::translate("PersonalDraftEditSession", "Cannot publish navigated editor state: %1")
             .arg(stageError));
    return;
  }
  persistedSha256_ = networkSha256;
  generation_ = newGeneration;
  historyAvailable_ = true;
  // Follows the same rule as onCursor: a draft target at position 3 leaves three saved events in
  // effect, an archived target leaves none.
  if (textMember(pendingTarget_, "selectionKind") == QLatin1String("draft")) {
    bool parsed = false;
    const qint64 position = textMember(pendingTarget_, "actionPosition").toLongLong(&parsed);
    if (!parsed || position < 0 || position > savedHistoryEvents_.size()) {
      fail(QCoreApplication::translate("PersonalDraftEditSession",
                                       "Invalid navigated draft History action position."));
      return;
    }
    savedEventCount_ = position;
  } else {
    savedEventCount_ = 0;
  }
  QString storeError;
  const PersonalHistoryNavigationIntentStore intents(queueRoot_);
  // Has to run before returnToEditing, which empties the operation id and the intent bytes used
  // here.
  if (!intents.clear(target_.profile.repositoryId, draftId_, pendingOperationId_, &storeError,
                     pendingIntentBytes_, false)) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Cannot acknowledge durable History intent: %1")
             .arg(storeError));
    return;
  }
  // The removal reaches the disk on the thread pool while the editor already shows the step. Lost
  // in a power cut, it leaves the intent of a step that was taken: the next open finishes it, or
  // drops it with a message when the draft has moved on since.
  working_copy_detail::afterWork(
      this,
      [intents, repositoryId = target_.profile.repositoryId, draftId = draftId_] {
        return intents.flushRemoval(repositoryId, draftId);
      },
      [this](bool flushed) {
        // By the time the flush reports, the session may have closed or blocked; a failure then
        // has nothing left to stop. The ids were copied into the work for the same reason.
        if (!flushed && state_ != Idle && state_ != Closing && state_ != Blocked) {
          fail(QCoreApplication::translate("PersonalDraftEditSession",
                                           "Cannot acknowledge durable History intent: %1")
                   .arg(QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                    "Cannot remove acknowledged History intent")));
        }
      });
  returnToEditing([this](bool resumed) {
    if (!resumed) {
      // After a restart no navigation was under way in the user's eyes, so ready() alone reports
      // the outcome.
      emit historyNavigationCompleted(stage_.visibleNetwork());
    }
  });
}

// A History step ended, taken or not: editing goes on (a session that resumed the step after a
// restart reports ready first), unless a stop was waiting for it.
void PersonalDraftEditSession::returnToEditing(const std::function<void(bool resumed)>& announce) {
  // Read first, because clearHistoryRecovery resets the flag.
  const bool resumed = resumingAfterRestart_;
  clearHistoryRecovery();
  if (stopping_) {
    releaseAndClose();
    return;
  }
  // Must precede the signals and the refresh: refreshHistoryCursor returns at once in any state
  // but Ready.
  state_ = Ready;
  if (resumed) {
    emit ready();
  }
  announce(resumed);
  refreshHistoryCursor();
  // The step and its recovery may have used up much of the lease, and an expiring one would keep
  // navigation closed.
  if (leaseIsExpiring()) {
    renew();
  }
}

void PersonalDraftEditSession::scheduleHistoryRecovery() {
  if (stopping_) {
    releaseAndClose();
    return;
  }
  // Without the operation id no receipt could be matched to this step, so waiting longer would
  // settle nothing.
  if (pendingOperationId_.isEmpty()) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Lost the pending History navigation identity."));
    return;
  }
  const State previous = state_;
  editCaptureVerified_ = false;
  state_ = RecoveringHistory;
  historyCursor_ = QJsonObject();
  // Waits 1, 2, 4 and then 8 units, as the cursor retries do. The counter stops at 100 and the
  // shift at 3, so retries go on without end at the longest delay.
  historyRecoveryTimer_.start(timing_.recoveryDelayUnitMs << std::min(recoveryAttempts_, 3));
  if (recoveryAttempts_ <= 99) {
    ++recoveryAttempts_;
  }
  emit historyCursorChanged();
  // Announced once per outage; further failed attempts only restart the timer.
  if (previous != RecoveringHistory) {
    emit historyNavigationRecovering();
  }
}

// Asks where the draft stands instead of sending the step again at once: the lost reply may belong
// to a step that was taken. The in-flight test keeps two reconciliations from overlapping.
void PersonalDraftEditSession::recoverHistoryNavigation() {
  if (state_ != RecoveringHistory || requestInFlight_) {
    return;
  }
  if (stopping_) {
    releaseAndClose();
    return;
  }
  requestInFlight_ = true;
  client_->reconcileHistory(target_, draftId_, networkId_,
                            [this](const QJsonObject& receipt, bool uncertain, const QString& error) {
                              onReconciled(receipt, uncertain, error);
                            });
}

// Ends a recovery request's reply: a stop closes, an uncertain failure tries again later and any
// other blocks with the text; true when the recovery goes on.
bool PersonalDraftEditSession::continueHistoryRecovery(bool uncertain, const QString& error,
                                                       const char* failure) {
  requestInFlight_ = false;
  if (stopping_) {
    releaseAndClose();
    return false;
  }
  if (!error.isEmpty()) {
    if (uncertain) {
      scheduleHistoryRecovery();
    } else {
      // The caller's literal needs a %1 for the error to appear in it.
      fail(QString::fromUtf8(failure).arg(error));
    }
    return false;
  }
  return true;
}

// Decides what became of the step. Leaving from generation 7, a receipt at "8" that names this
// operation and target means taken; one at "7" with the source's place and fingerprint means not
// taken; anything else means the draft moved on. Both recovery and a refusal waiting to be
// confirmed end up here.
void PersonalDraftEditSession::onReconciled(const QJsonObject& receipt, bool uncertain,
                                            const QString& error) {
  if (!continueHistoryRecovery(uncertain, error, "Cannot verify History reconciliation: %1")) {
    return;
  }
  quint64 source = 0;
  if (!readPendingSourceGeneration(source)) {
    return;
  }
  const QString destination = QString::number(source + 1);
  const QString localDigest = pendingSourceSha256_;
  // These hold whether the step was taken or not, since navigation changes neither the session,
  // the base revision nor the journal length. A difference means other work reached the draft.
  if (textMember(receipt, "sessionId") != sessionId_ ||
      nullableText(receipt, "baseRevision") != baseRevision_ ||
      textMember(receipt, "journalCount") != QString::number(pendingJournalCount_) || localDigest.isEmpty()) {
    // After a restart nothing is shown in an editor yet, so the step can be given up and the draft
    // reopened. A live session still shows the old state and is blocked.
    if (resumingAfterRestart_) {
      abandonRestartIntent(QCoreApplication::translate(
          "PersonalDraftEditSession", "The personal working copy changed since the step was started."));
      return;
    }
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "The personal working copy changed during History recovery."));
    return;
  }
  const QString kind = textMember(receipt, "selectionKind");
  const QString position = textMember(receipt, "actionPosition");
  const QString revision = nullableText(receipt, "revisionId");
  const bool archived = kind == QLatin1String("archived");
  // The revision is compared for archived places alone; a draft place has none.
  const bool targetMatches = kind == textMember(pendingTarget_, "selectionKind") &&
                             position == textMember(pendingTarget_, "actionPosition") &&
                             (!archived || revision == nullableText(pendingTarget_, "revisionId"));
  const QString sourceKind = textMember(pendingSourceCursor_, "selectionKind");
  const bool sourceArchived = sourceKind == QLatin1String("archived");
  const bool sourceMatches =
      kind == sourceKind &&
      position ==
          textMember(pendingSourceCursor_, sourceArchived ? "archivedActionPosition" : "actionPosition") &&
      (!sourceArchived || revision == nullableText(pendingSourceCursor_, "archivedRevisionId"));
  const QString generation = textMember(receipt, "generation");
  const QString fingerprint = textMember(receipt, "networkSha256");
  // The generation by itself would not do: another navigation from 7 also arrives at 8. The
  // operation id and the source generation tie the receipt to this step.
  if (generation == destination &&
      nullableText(receipt, "lastNavigationOperationId") == pendingOperationId_ &&
      nullableText(receipt, "lastNavigationSourceGeneration") == pendingSourceGeneration_ && targetMatches) {
    reconciledDestinationSha256_ = fingerprint;
    // Equal fingerprints mean the step moved the cursor without changing the network, so no delta
    // has to be fetched.
    resumeHistoryAfterReconcile(true, fingerprint == localDigest, generation);
    return;
  }
  if (generation == pendingSourceGeneration_ && sourceMatches && fingerprint == localDigest) {
    // The draft is proven untouched. A step the database refused is dropped here; one whose
    // request was merely lost is sent again.
    if (!refusedError_.isEmpty()) {
      dropRefusedHistoryStep();
      return;
    }
    reconciledDestinationSha256_.clear();
    resumeHistoryAfterReconcile(false, true, generation);
    return;
  }
  if (resumingAfterRestart_) {
    abandonRestartIntent(QCoreApplication::translate(
        "PersonalDraftEditSession", "The draft's History moved on since the step was started."));
    return;
  }
  fail(QCoreApplication::translate("PersonalDraftEditSession",
                                   "History generation, operation or cursor diverged during outage."));
}

// The intent of an earlier session that can no longer be finished: never again at each open. The
// file goes, the draft opens as the database keeps it, and the user is told.
void PersonalDraftEditSession::abandonRestartIntent(const QString& reason) {
  QString storeError;
  // The file goes first: if it cannot be removed, the session blocks rather than opening a draft
  // that would meet the same intent again. The operation id is needed here, so the pending fields
  // are cleared afterwards.
  if (!PersonalHistoryNavigationIntentStore(queueRoot_)
           .clear(target_.profile.repositoryId, draftId_, pendingOperationId_, &storeError)) {
    fail(
        QCoreApplication::translate("PersonalDraftEditSession", "Cannot drop the unfinished History step: %1")
            .arg(storeError));
    return;
  }
  clearHistoryRecovery();
  stage_.close();
  historyAvailable_ = false;
  state_ = Starting;
  emit historyIntentAbandoned(reason);
  client_->reopen(target_, draftId_, [this](const PersonalWorkingCopyInfo& draft, const QString& error) {
    onReopened(draft, error);
  });
}

// The lease may have run out during the outage, so it is taken again under the same session id
// before anything is sent. Then a closed stage is rebuilt from the database, a taken step that
// left the network alike is completed at once, and the others are sent again.
void PersonalDraftEditSession::resumeHistoryAfterReconcile(bool applied, bool sameNetwork,
                                                           const QString& newGeneration) {
  requestInFlight_ = true;
  client_->acquireLeaseRecovering(
      target_, draftId_, sessionId_, kLeaseSeconds,
      [this, applied, sameNetwork, newGeneration](const PersonalWorkingCopyLease& lease, bool uncertain,
                                                  const QString& error) {
        if (!continueHistoryRecovery(uncertain, error, "Cannot reacquire History writer lease: %1")) {
          return;
        }
        // The reconciliation and the lease are two requests; a change between them would make the
        // receipt's findings out of date.
        if (lease.generation != newGeneration) {
          fail(QCoreApplication::translate("PersonalDraftEditSession",
                                           "History generation changed between reconciliation and lease."));
          return;
        }
        storeLease(lease);
        if (leaseIsExpiring()) {
          fail(QCoreApplication::translate("PersonalDraftEditSession",
                                           "Recovered writer lease is already expiring."));
          return;
        }
        if (!stage_.isOpen()) {
          // After a restart: the journal and the network the database holds now, the network
          // proven by the fingerprint the step left from or the one it reports arriving at.
          requestInFlight_ = true;
          client_->reopen(
              target_, draftId_,
              [this, applied, newGeneration](const PersonalWorkingCopyInfo& draft, const QString& readError) {
                onRestartDraftRead(applied, newGeneration, draft, readError);
              });
          return;
        }
        if (applied && sameNetwork) {
          completeHistoryNavigation(stage_.persistedNetwork(), newGeneration, false, pendingSourceSha256_);
          return;
        }
        requestInFlight_ = true;
        // Also used for a step already taken whose network differs: the repeat under the same
        // operation id is expected to bring the delta, which is then checked against the
        // reconciled fingerprint.
        sendNavigation();
      });
}

void PersonalDraftEditSession::onRestartDraftRead(bool applied, const QString& newGeneration,
                                                  const PersonalWorkingCopyInfo& draft,
                                                  const QString& error) {
  requestInFlight_ = false;
  if (stopping_) {
    releaseAndClose();
    return;
  }
  // The journal must have the length noted in the intent, or the target position could mean
  // another place in it.
  if (!error.isEmpty() || draft.id != draftId_ || draft.generation != newGeneration ||
      draft.sessionId != sessionId_ || draft.baseRevision != baseRevision_ ||
      draft.events.size() != pendingJournalCount_) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Cannot read the draft's journal to finish the History step: %1")
             .arg(error));
    return;
  }
  // Rebuilt before the step is finished, because later checks compare the event count and target
  // position with the size of this list.
  savedHistoryEvents_.clear();
  for (const PersonalWorkingCopyEvent& event : draft.events) {
    savedHistoryEvents_.append(event.payload);
  }
  requestInFlight_ = true;
  client_->loadDraftNetwork(target_, draftId_, networkId_,
                            [this, applied, newGeneration](const model::NetworkHydraulic& network,
                                                           const QString& loaded, const QString& loadError) {
                              onRestartNetworkLoaded(applied, newGeneration, network, loaded, loadError);
                            });
}

void PersonalDraftEditSession::onRestartNetworkLoaded(bool applied, const QString& newGeneration,
                                                      const model::NetworkHydraulic& network,
                                                      const QString& loadedGeneration, const QString& error) {
  requestInFlight_ = false;
  if (stopping_) {
    releaseAndClose();
    return;
  }
  if (!error.isEmpty() || loadedGeneration != newGeneration ||
      network.uuid.toString(QUuid::WithoutBraces) != networkId_) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "Cannot read the draft's network to finish the History step: %1")
             .arg(error));
    return;
  }
  // A taken step must show the fingerprint from the receipt, an untaken one the fingerprint it
  // left from. The database's network is accepted on that proof alone.
  const QString expected = applied ? reconciledDestinationSha256_ : pendingSourceSha256_;
  const QString found = HydraulicHistoryDelta::digest(network);
  if (found.isEmpty() || found != expected) {
    fail(QCoreApplication::translate(
        "PersonalDraftEditSession",
        "The draft's network is neither the one the unfinished History step left from nor the one it "
        "arrived at."));
    return;
  }
  QString stageError;
  // Queued edits found on opening stop the resume: they were made on top of some network state,
  // and a History step would move it from under them.
  if (!stage_.open(queueRoot_, QUuid::fromString(target_.profile.repositoryId), QUuid::fromString(draftId_),
                   network, QByteArray(), &stageError) ||
      stage_.pendingCount() != 0) {
    fail(QCoreApplication::translate("PersonalDraftEditSession",
                                     "History restart cannot verify the empty edit queue: %1")
             .arg(stageError));
    return;
  }
  persistedSha256_ = found;
  // The network just opened is already the destination, so there is nothing to publish. Otherwise
  // it is the source, to which the delta of the repeated step applies.
  if (applied) {
    completeHistoryNavigation(stage_.persistedNetwork(), newGeneration, false, found);
    return;
  }
  requestInFlight_ = true;
  sendNavigation();
}

// Forgets the whole step. Callers first take what they still need, such as the operation id for
// clearing the intent. Stopping the timer keeps a late attempt from acting on emptied fields.
void PersonalDraftEditSession::clearHistoryRecovery() {
  historyRecoveryTimer_.stop();
  pendingOperationId_.clear();
  pendingIntentBytes_.clear();
  pendingSourceGeneration_.clear();
  pendingSourceSha256_.clear();
  pendingJournalCount_ = 0;
  reconciledDestinationSha256_.clear();
  pendingTarget_ = QJsonObject();
  pendingSourceCursor_ = QJsonObject();
  resumingAfterRestart_ = false;
  recoveryAttempts_ = 0;
  refusedError_.clear();
}

// Returns an empty string when the jump is allowed. It serves twice: on the current cursor before
// a step starts, and on the saved source cursor to explain a refusal by the database.
QString PersonalDraftEditSession::archivedStepRefusal(const QJsonObject& cursor) {
  // Committed History is reached only from a draft whose own saved actions are all undone: the
  // database keeps the draft's changes and will not step over them.
  bool parsed = false;
  const qint64 position = textMember(cursor, "actionPosition").toLongLong(&parsed);
  if (textMember(cursor, "selectionKind") == QLatin1String("draft") && parsed && position > 0) {
    return QCoreApplication::translate(
        "PersonalDraftEditSession",
        "The draft has changes that are not committed. Commit or discard the draft's changes before "
        "jumping to a commit.");
  }
  return QString();
}

void PersonalDraftEditSession::confirmRefusedHistoryStep(const QString& error) {
  // A non-empty refusedError_ is what makes onReconciled drop the step instead of resending it. It
  // survives an uncertain reply, so the recovery that follows still ends in a drop.
  refusedError_ = error;
  requestInFlight_ = true;
  client_->reconcileHistory(target_, draftId_, networkId_,
                            [this](const QJsonObject& receipt, bool uncertain, const QString& failure) {
                              onReconciled(receipt, uncertain, failure);
                            });
}

// The database refused the step and still holds the draft where the step left from: the intent
// goes, editing goes on from there, and the user is told why.
void PersonalDraftEditSession::dropRefusedHistoryStep() {
  QString reason = textMember(pendingTarget_, "selectionKind") == QLatin1String("archived")
                       ? archivedStepRefusal(pendingSourceCursor_)
                       : QString();
  // The local explanation is preferred for archived targets; where it has none, the database's own
  // text is shown.
  if (reason.isEmpty()) {
    reason =
        QCoreApplication::translate("PersonalDraftEditSession", "The database refused the History step: %1")
            .arg(refusedError_);
  }
  QString storeError;
  if (!PersonalHistoryNavigationIntentStore(queueRoot_)
           .clear(target_.profile.repositoryId, draftId_, pendingOperationId_, &storeError)) {
    fail(QCoreApplication::translate("PersonalDraftEditSession", "Cannot drop the refused History step: %1")
             .arg(storeError));
    return;
  }
  // Lets the refresh in returnToEditing read the cursor directly, without a new summary.
  historyAvailable_ = true;
  // Unlike a completed step, a refusal is announced after a restart too, so the flag is ignored.
  returnToEditing([this, reason](bool) { emit historyNavigationRefused(reason); });
}

// Needs just an open project, not a ready writer, so committed History stays readable while a step
// is under way. When refused, the callback runs before this function returns.
void PersonalDraftEditSession::branchHistoryPage(const QString& branchName, const QString& after,
                                                 PersonalWorkingCopyClient::CommitPageCompletion callback) {
  if (state_ == Idle || state_ == Closing || projectId_.isEmpty() || stopping_) {
    callback({}, QString(),
             QCoreApplication::translate("PersonalDraftEditSession", "No open private History repository."));
    return;
  }
  client_->branchHistoryPage(target_, projectId_, branchName, after, std::move(callback), draftId_);
}

void PersonalDraftEditSession::archivedActionPage(const QString& branchName, const QString& revisionId,
                                                  int offset,
                                                  PersonalWorkingCopyClient::ActionPageCompletion callback) {
  if (state_ == Idle || state_ == Closing || projectId_.isEmpty() || stopping_) {
    // The same conditions as for branch pages; -1 fills both numbers so that a refusal is not read
    // as an empty page.
    callback({}, -1, -1,
             QCoreApplication::translate("PersonalDraftEditSession", "No open private History repository."));
    return;
  }
  client_->archivedActionPage(target_, projectId_, branchName, revisionId, offset, std::move(callback),
                              draftId_);
}

}  // namespace velto::app
