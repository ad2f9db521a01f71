/*
 * Queues the edit frames of a private draft and keeps two networks: the persisted one, which holds
 * what has been acknowledged, and the visible one, which also holds the queued frames. Opening
 * replays the queue on the given network. From then on frames are appended at the back, prepared
 * for saving from the front and acknowledged there once confirmed, strictly oldest first.
 * Preparation results are kept beside the queue, so that a save need not decode and apply the
 * frame again. A queue failure while appending or acknowledging blocks the stage until it is
 * closed or opened anew.
 */
#include <velto/app/editing/personal_draft_edit_stage.h>

#include <QCoreApplication>
#include "hydraulic_collection_table.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/model_validation.h>

namespace velto::app {

namespace {

void setStageError(QString* error, const QString& message) {
  if (error) {
    *error = message;
  }
}

// Whether the network already holds every after-state of the frame: the database saved it, but
// its reply never arrived.
bool networkContainsFrame(const model::NetworkHydraulic& network,
                          const model::ModelEditTransaction& transaction) {
  // Every edit must match, so the first one that does not decides the answer; a frame without
  // edits counts as contained.
  for (const model::ModelEntityEdit& edit : transaction.edits) {
    if (edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType)) {
      // A root edit must concern this very network and have an after-state; a removed root never
      // counts as contained.
      if (edit.entityUuid != network.uuid || !edit.after ||
          model::hydraulicRootImage(network) != *edit.after) {
        return false;
      }
      continue;
    }
    bool matches = false;
    // `matches` stays false until the visitor proves the edit, so its early return means that the
    // edit is not contained.
    const bool known = editing_detail::visitHydraulicCollection(edit.entityType, [&](const auto& entry) {
      using Record = typename std::decay_t<decltype(entry)>::Record;
      bool duplicate = false;
      const auto& collection = network.*entry.member;
      const qsizetype index = editing_detail::findUniqueRecord(collection, edit.entityUuid, duplicate);
      // The record must exist exactly when the edit has an after-state. A deletion therefore
      // matches when the record is gone, and a record found twice matches nothing.
      if (duplicate || (index >= 0) != edit.after.has_value()) {
        return;
      }
      // A surviving record is compared by its encoded bytes, so any difference in a field that the
      // codec writes counts.
      matches = index < 0 || model::ModelCodec<Record>::encode(collection.at(index)) == *edit.after;
    });
    if (!known || !matches) {
      return false;
    }
  }
  return true;
}

qint64 base64Length(qint64 bytes) {
  // Four characters for each started group of three bytes: 0 bytes give 0, 1 to 3 give 4, and 4
  // give 8.
  return 4 * ((bytes + 2) / 3);
}

// A frame on a network known to be valid is validated by what it touches; on any other network
// the result is validated whole.
bool prepareStagedFrame(const model::ModelEditTransaction& transaction, model::NetworkHydraulic& network,
                        bool networkValid, QList<PersonalWorkingCopyChange>& changes,
                        QList<HydraulicDraftMembershipEdit>& membership, QString* error) {
  // On success callers treat `network` as the frame's result and as valid, whichever path was
  // taken.
  return networkValid ? HydraulicDraftEventAdapter::prepareOnValidNetwork(transaction, network, changes,
                                                                          membership, error)
                      : HydraulicDraftEventAdapter::prepareWithMembership(transaction, network, changes,
                                                                          membership, error);
}

}  // namespace

bool PersonalDraftEditStage::open(const QString& root, const QUuid& repositoryId, const QUuid& draftId,
                                  const model::NetworkHydraulic& network, const QByteArray& lastSavedFrame,
                                  QString* error) {
  setStageError(error, {});
  // Drops any draft opened before, so that a failed open never leaves the old one in use.
  close();
  if (network.uuid.isNull()) {
    setStageError(error, QCoreApplication::translate("PersonalDraftEditStage",
                                                     "A verified hydraulic network UUID is required"));
    return false;
  }
  if (!queue_.open(root, repositoryId, draftId, error)) {
    return false;
  }
  persisted_ = network;
  visible_ = network;
  // Proven once here; every preparation after it keeps the networks valid.
  persistedValid_ = model::validateHydraulicNetwork(network).issues.isEmpty();
  // A network with issues is still accepted; the flag then makes the first frame be validated
  // whole.
  visibleValid_ = persistedValid_;
  QList<PersonalEditQueue::Entry> pending = queue_.pending();
  // The frame was saved but its local acknowledgement is missing. It is removed rather than
  // replayed, since the given network is taken to hold it already.
  if (!lastSavedFrame.isEmpty() && !pending.isEmpty() && pending.constFirst().frame == lastSavedFrame) {
    if (!queue_.acknowledgePersisted(pending.constFirst().transactionId, error)) {
      close();
      return false;
    }
  }
  // Read again, because the acknowledgement above may have removed the front entry.
  pending = queue_.pending();
  QList<PersonalWorkingCopyChange> changes;
  QList<HydraulicDraftMembershipEdit> membership;
  for (qsizetype i = 0; i < pending.size(); ++i) {
    const PersonalEditQueue::Entry& entry = pending.at(i);
    QString replayError;
    std::optional<model::ModelEditTransaction> transaction =
        HydraulicDraftEventAdapter::decodeFrame(entry.frame, &replayError);
    // Each frame is prepared on the result of those before it: with A and B queued, A applies to
    // the given network and B to the network with A.
    if (transaction &&
        prepareStagedFrame(*transaction, visible_, visibleValid_, changes, membership, &replayError)) {
      visibleValid_ = true;
      keepPrepared(entry, std::move(*transaction), visible_, std::move(changes), std::move(membership));
      continue;
    }
    // Reached only when replay failed. Frames are saved oldest first, so only the front one can be
    // saved yet still queued; a later one that does not apply is an error.
    if (i == 0 && transaction && networkContainsFrame(visible_, *transaction)) {
      if (!queue_.acknowledgePersisted(entry.transactionId, error)) {
        close();
        return false;
      }
      continue;
    }
    const QString transactionText = entry.transactionId.toString(QUuid::WithoutBraces);
    // One frame that cannot be replayed closes the whole stage, because the later ones build on
    // its result.
    close();
    setStageError(error, QCoreApplication::translate("PersonalDraftEditStage",
                                                     "Cannot replay queued transaction %1: %2")
                             .arg(transactionText, replayError));
    return false;
  }
  // The persisted network already held what was recognised, so both start from the given network.
  return true;
}

void PersonalDraftEditStage::keepPrepared(const PersonalEditQueue::Entry& entry,
                                          model::ModelEditTransaction transaction,
                                          const model::NetworkHydraulic& after,
                                          QList<PersonalWorkingCopyChange> changes,
                                          QList<HydraulicDraftMembershipEdit> membership) {
  Prepared prepared{entry.sequence, entry.frame,        std::move(transaction),
                    std::nullopt,   std::move(changes), std::move(membership)};
  // Only this many entries hold a whole network, which bounds the memory used. With a limit of 2,
  // a third entry is kept without `after`, and it stays so when it moves to the front;
  // prepareOldest() then computes the result from the persisted network.
  if (prepared_.size() < kMaximumKeptNetworks) {
    prepared.after = after;  // shares every collection the frame left alone
  }
  prepared_.append(std::move(prepared));
}

const PersonalDraftEditStage::Prepared* PersonalDraftEditStage::preparedOldest(
    const QList<PersonalEditQueue::Entry>& pending) const {
  // Both sequence and frame must agree with the front of the queue; otherwise the caller prepares
  // afresh. The pointer leads into prepared_ and is valid only until that list changes.
  if (prepared_.isEmpty() || pending.isEmpty() ||
      prepared_.constFirst().sequence != pending.constFirst().sequence ||
      prepared_.constFirst().frame != pending.constFirst().frame) {
    return nullptr;
  }
  return &prepared_.constFirst();
}

void PersonalDraftEditStage::close() {
  queue_.close();
  prepared_.clear();
  persisted_ = model::NetworkHydraulic();
  visible_ = model::NetworkHydraulic();
  persistedValid_ = false;
  visibleValid_ = false;
  // Nothing else here lifts a block, so a blocked stage has to be closed or opened again.
  blocked_ = false;
}

bool PersonalDraftEditStage::append(const QByteArray& frame, QString* error) {
  setStageError(error, {});
  if (!queue_.isOpen() || blocked_) {
    setStageError(error, QCoreApplication::translate("PersonalDraftEditStage",
                                                     "Personal draft edit stage is not writable"));
    return false;
  }
  // Decoded once here: the queue and the save take the transaction from the stage.
  std::optional<model::ModelEditTransaction> transaction =
      HydraulicDraftEventAdapter::decodeFrame(frame, error);
  if (!transaction) {
    return false;
  }
  // Works on a copy, so a frame refused below leaves the visible network as it was.
  model::NetworkHydraulic staged = visible_;
  QList<PersonalWorkingCopyChange> changes;
  QList<HydraulicDraftMembershipEdit> membership;
  if (!prepareStagedFrame(*transaction, staged, visibleValid_, changes, membership, error)) {
    return false;
  }
  // For example, a 300-byte frame counts 400, and one change with a 30-byte payload and two
  // references adds 40 + 80 + 160, giving 680 in all.
  qint64 estimate = base64Length(frame.size());
  for (const PersonalWorkingCopyChange& change : std::as_const(changes)) {
    estimate += base64Length(change.payload.size()) + 40 * qint64(change.references.size()) + 160;
  }
  // Checked before queueing: saving goes strictly in order, so an operation too large to be
  // accepted would hold up everything behind it. Exactly the maximum still passes.
  if (changes.size() > kMaximumChanges || membership.size() > kMaximumMembershipEdits ||
      estimate > kMaximumEstimatedBytes) {
    setStageError(error, QCoreApplication::translate(
                             "PersonalDraftEditStage",
                             "This operation changes %1 entities (%2 created or removed, about %3 KiB). A "
                             "private draft accepts at most %4 entities, %5 created or removed, per "
                             "operation. It was not queued or saved; reopen the draft and apply it in "
                             "smaller steps.")
                             .arg(changes.size())
                             .arg(membership.size())
                             .arg(estimate / 1024)
                             .arg(kMaximumChanges)
                             .arg(kMaximumMembershipEdits));
    return false;
  }
  const qsizetype queued = queue_.pending().size();
  if (!queue_.append(frame, *transaction, error)) {
    // What the queue now holds is uncertain, so the stage stops here instead of letting the
    // visible network drift from it.
    blocked_ = true;
    return false;
  }
  const QList<PersonalEditQueue::Entry> pending = queue_.pending();
  // The queue takes an identical pending frame without a new entry: nothing new to keep then.
  if (pending.size() > queued && prepared_.size() == queued) {
    keepPrepared(pending.constLast(), std::move(*transaction), staged, std::move(changes),
                 std::move(membership));
  }
  // Moves on only after the queue has taken the frame, so the visible network shows no edit that
  // was not queued.
  visible_ = std::move(staged);
  visibleValid_ = true;
  return true;
}

// For callers that need neither the frame nor the decoded transaction; both go to locals.
bool PersonalDraftEditStage::prepareOldest(model::NetworkHydraulic& network,
                                           QList<PersonalWorkingCopyChange>& changes,
                                           QList<HydraulicDraftMembershipEdit>& membership,
                                           QString* error) const {
  QByteArray frame;
  model::ModelEditTransaction transaction;
  return prepareOldest(network, changes, membership, frame, transaction, error);
}

// Removes nothing: the entry stays queued until acknowledgeOldest(), so a failed save can ask for
// the same result again.
bool PersonalDraftEditStage::prepareOldest(model::NetworkHydraulic& network,
                                           QList<PersonalWorkingCopyChange>& changes,
                                           QList<HydraulicDraftMembershipEdit>& membership, QByteArray& frame,
                                           model::ModelEditTransaction& transaction, QString* error) const {
  setStageError(error, {});
  const QList<PersonalEditQueue::Entry> pending = queue_.pending();
  if (!queue_.isOpen() || blocked_ || pending.isEmpty()) {
    setStageError(error, QCoreApplication::translate("PersonalDraftEditStage",
                                                     "No writable personal draft with a queued transaction"));
    return false;
  }
  if (const Prepared* kept = preparedOldest(pending); kept && kept->after) {
    network = *kept->after;
    changes = kept->changes;
    membership = kept->membership;
    frame = kept->frame;
    transaction = kept->transaction;
    return true;
  }
  const QByteArray& oldest = pending.constFirst().frame;
  std::optional<model::ModelEditTransaction> decoded = HydraulicDraftEventAdapter::decodeFrame(oldest, error);
  if (!decoded) {
    return false;
  }
  // The oldest frame follows directly on the persisted network, not on the visible one, which
  // already contains it.
  model::NetworkHydraulic prepared = persisted_;
  QList<PersonalWorkingCopyChange> newChanges;
  QList<HydraulicDraftMembershipEdit> newMembership;
  if (!prepareStagedFrame(*decoded, prepared, persistedValid_, newChanges, newMembership, error)) {
    return false;
  }
  // The results are handed over only now, so a failure leaves them as the caller passed them.
  network = std::move(prepared);
  changes = std::move(newChanges);
  membership = std::move(newMembership);
  frame = oldest;
  transaction = std::move(*decoded);
  return true;
}

bool PersonalDraftEditStage::acknowledgeOldest(const QByteArray& frame, QString* error, bool flushRemoval) {
  setStageError(error, {});
  const QList<PersonalEditQueue::Entry> pending = queue_.pending();
  if (!queue_.isOpen() || blocked_ || pending.isEmpty()) {
    setStageError(error,
                  QCoreApplication::translate("PersonalDraftEditStage", "No queued event to acknowledge"));
    return false;
  }
  // Compared byte by byte, so a late or foreign confirmation cannot remove an entry that was not
  // saved.
  if (pending.constFirst().frame != frame) {
    setStageError(error,
                  QCoreApplication::translate("PersonalDraftEditStage",
                                              "Server confirmation does not match oldest local event"));
    return false;
  }
  // The next persisted network is worked out before the queue entry goes, because prepareOldest()
  // needs that entry at the front.
  model::NetworkHydraulic prepared;
  const Prepared* kept = preparedOldest(pending);
  if (kept && kept->after) {
    prepared = *kept->after;
  } else if (kept && pending.size() == 1) {
    prepared = visible_;  // the persisted network with this one frame applied
  } else {
    QList<PersonalWorkingCopyChange> changes;
    QList<HydraulicDraftMembershipEdit> membership;
    if (!prepareOldest(prepared, changes, membership, error)) {
      // The frame is confirmed but its result cannot be computed here, so the persisted network
      // can no longer follow; going on would build on an outdated base.
      blocked_ = true;
      return false;
    }
  }
  if (!queue_.acknowledgePersisted(pending.constFirst().transactionId, error, flushRemoval)) {
    blocked_ = true;
    return false;
  }
  // Only tested for null from here on, as removeFirst() ends the life of what it points to.
  if (kept) {
    prepared_.removeFirst();
  } else {
    prepared_.clear();  // out of step with the queue: later entries are prepared afresh
  }
  // Moves one frame on; the visible network stays, since it has held this frame since it was
  // queued or replayed.
  persisted_ = std::move(prepared);
  persistedValid_ = true;  // a preparation's result, or the visible network one gave
  return true;
}

bool PersonalDraftEditStage::resetVerifiedNetwork(const model::NetworkHydraulic& network, QString* error,
                                                  bool validated) {
  setStageError(error, {});
  // With an empty queue no local edit can be lost by replacing both networks, and the UUID ties
  // the new state to the same network.
  if (!queue_.isOpen() || blocked_ || !queue_.pending().isEmpty() || network.uuid.isNull() ||
      network.uuid != persisted_.uuid) {
    setStageError(error,
                  QCoreApplication::translate("PersonalDraftEditStage",
                                              "History cannot replace a busy or mismatched private draft."));
    return false;
  }
  prepared_.clear();
  persisted_ = network;
  visible_ = network;
  // The database proved this state, and the caller proved the network is that state.
  persistedValid_ = validated || model::validateHydraulicNetwork(network).issues.isEmpty();
  // A network with issues is accepted here too, and the next frame is then validated whole.
  visibleValid_ = persistedValid_;
  return true;
}

}  // namespace velto::app
