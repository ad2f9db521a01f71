#pragma once

// Two views of one private draft's network: the persisted network, as the database last confirmed
// it, and the visible network, the persisted one with every queued frame applied in queue order.
// The stage owns the draft's edit queue: it stages each new edit (applied to the visible network,
// then written durably), prepares the oldest queued frame for a save, and moves the persisted
// network forward when the database confirms it. Opening replays the queue onto a verified network
// and recognises a frame the database saved while its reply was lost. Each frame is decoded and
// validated once, when it is staged (or replayed at open): what that gave (the network after it,
// its record changes and membership edits) is kept beside the queue entry, because the persisted
// network reaches exactly the visible network the frame was staged on.

#include <velto/app/editing/hydraulic_draft_event_adapter.h>
#include <velto/app/editing/personal_edit_queue.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace velto::app {

class PersonalDraftEditStage {
public:
  // The per-operation limits of a private draft save.
  static constexpr qsizetype kMaximumChanges = 128;
  static constexpr qsizetype kMaximumMembershipEdits = 128;
  static constexpr qint64 kMaximumEstimatedBytes = 7'340'032;

  // `lastSavedFrame` (may be empty) is the frame of the last event the database reports saved.
  bool open(const QString& root, const QUuid& repositoryId, const QUuid& draftId,
            const model::NetworkHydraulic& network, const QByteArray& lastSavedFrame,
            QString* error = nullptr);
  void close();

  bool append(const QByteArray& frame, QString* error = nullptr);
  // Read-only: the oldest queued frame applied to a copy of the persisted network.
  bool prepareOldest(model::NetworkHydraulic& network, QList<PersonalWorkingCopyChange>& changes,
                     QList<HydraulicDraftMembershipEdit>& membership, QString* error = nullptr) const;
  // The same, also giving the oldest frame with the transaction it decodes to, decoded when it was
  // staged, so that the save need not decode it again.
  bool prepareOldest(model::NetworkHydraulic& network, QList<PersonalWorkingCopyChange>& changes,
                     QList<HydraulicDraftMembershipEdit>& membership, QByteArray& frame,
                     model::ModelEditTransaction& transaction, QString* error = nullptr) const;
  // After the database confirmed `frame`: drops the oldest entry and moves the persisted network on
  // (the entry's removal flushed as PersonalEditQueue::acknowledgePersisted says).
  bool acknowledgeOldest(const QByteArray& frame, QString* error = nullptr, bool flushRemoval = true);
  // Publishes a network verified elsewhere (History navigation: a state the database proved,
  // matched by its fingerprint); only with an empty queue. It is taken as valid when `validated`,
  // else validated whole here, as at open.
  bool resetVerifiedNetwork(const model::NetworkHydraulic& network, QString* error = nullptr,
                            bool validated = true);

  // How many queued frames carry their kept preparation (a test's view of the cache).
  int preparedCount() const { return int(prepared_.size()); }

  int pendingCount() const { return int(queue_.pending().size()); }
  bool isOpen() const { return queue_.isOpen(); }
  bool isBlocked() const { return blocked_; }
  const model::NetworkHydraulic& visibleNetwork() const { return visible_; }
  const model::NetworkHydraulic& persistedNetwork() const { return persisted_; }
  PersonalEditQueue& queue() { return queue_; }

private:
  // One queued frame as staging prepared it; `after` is kept only for the first
  // kMaximumKeptNetworks entries, so a long offline queue holds no network per entry.
  struct Prepared {
    quint64 sequence = 0;
    QByteArray frame;
    model::ModelEditTransaction transaction;  // the frame decoded
    std::optional<model::NetworkHydraulic> after;
    QList<PersonalWorkingCopyChange> changes;
    QList<HydraulicDraftMembershipEdit> membership;
  };
  static constexpr qsizetype kMaximumKeptNetworks = 16;

  void keepPrepared(const PersonalEditQueue::Entry& entry, model::ModelEditTransaction transaction,
                    const model::NetworkHydraulic& after, QList<PersonalWorkingCopyChange> changes,
                    QList<HydraulicDraftMembershipEdit> membership);
  const Prepared* preparedOldest(const QList<PersonalEditQueue::Entry>& pending) const;

  PersonalEditQueue queue_;
  QList<Prepared> prepared_;  // the queue's entries in order, from its oldest; may end early
  model::NetworkHydraulic persisted_;
  model::NetworkHydraulic visible_;
  // Whether each network is known to pass reference validation, so that a frame on it needs only
  // what it touches validated.
  bool persistedValid_ = false;
  bool visibleValid_ = false;
  bool blocked_ = false;
};

}  // namespace velto::app
