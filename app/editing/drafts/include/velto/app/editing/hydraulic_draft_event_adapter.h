#pragma once

// Turns one edit-transaction frame into the network after it, the record changes of a draft save
// and the created and removed entities, all at once and all or nothing. The frame must apply
// exactly to the staged network: every before-image equals the staged record byte for byte, every
// after-image is canonical, every creation and removal has its membership edit, and the result
// passes reference validation. Stateless.

#include <velto/model/model_edit_transaction.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace velto::app {

// One record change of a draft save.
struct PersonalWorkingCopyChange {
  QString uuid;  // lower-case, no braces
  bool deleted = false;
  quint16 kind = 0;        // 1 to 18 from the adapter; 100 for a network root read back from a draft
  QStringList references;  // member UUIDs the record refers to, ascending, no duplicates
  QByteArray payload;      // the after-image; empty when deleted

  friend bool operator==(const PersonalWorkingCopyChange&, const PersonalWorkingCopyChange&) = default;
};

// One entity that a transaction creates or removes.
struct HydraulicDraftMembershipEdit {
  QUuid networkId;
  QUuid entityId;
  quint16 kind = 0;             // 1 to 18
  quint16 collectionIndex = 0;  // 0 to 17, the collection's place in the network
  bool inserted = false;

  friend bool operator==(const HydraulicDraftMembershipEdit&, const HydraulicDraftMembershipEdit&) = default;
};

class HydraulicDraftEventAdapter {
public:
  HydraulicDraftEventAdapter() = delete;

  // On success `network`, `changes` and `membership` take the result; on failure nothing changes
  // and *error (cleared at entry) says why.
  static bool prepareWithMembership(const QByteArray& frame, model::NetworkHydraulic& network,
                                    QList<PersonalWorkingCopyChange>& changes,
                                    QList<HydraulicDraftMembershipEdit>& membership,
                                    QString* error = nullptr);

  // As prepareWithMembership, for a network known to pass reference validation (one an earlier
  // preparation gave, or one proven when it was taken in): only what the frame touches is
  // validated, and a refusal says exactly what the whole validation would.
  static bool prepareOnValidNetwork(const QByteArray& frame, model::NetworkHydraulic& network,
                                    QList<PersonalWorkingCopyChange>& changes,
                                    QList<HydraulicDraftMembershipEdit>& membership,
                                    QString* error = nullptr);

  // The same for a frame the caller has decoded already (with decodeFrame), so that a frame is
  // decoded once on its way to the queue and the save.
  static bool prepareWithMembership(const model::ModelEditTransaction& transaction,
                                    model::NetworkHydraulic& network,
                                    QList<PersonalWorkingCopyChange>& changes,
                                    QList<HydraulicDraftMembershipEdit>& membership,
                                    QString* error = nullptr);
  static bool prepareOnValidNetwork(const model::ModelEditTransaction& transaction,
                                    model::NetworkHydraulic& network,
                                    QList<PersonalWorkingCopyChange>& changes,
                                    QList<HydraulicDraftMembershipEdit>& membership,
                                    QString* error = nullptr);

  // The frame's transaction, or nothing with the reason the preparations give for an invalid frame.
  static std::optional<model::ModelEditTransaction> decodeFrame(const QByteArray& frame,
                                                                QString* error = nullptr);

  // The record-only variant: refuses a frame that creates or removes an entity.
  static bool prepare(const QByteArray& frame, model::NetworkHydraulic& network,
                      QList<PersonalWorkingCopyChange>& changes, QString* error = nullptr);

private:
  static bool prepareFrame(const model::ModelEditTransaction& transaction, model::NetworkHydraulic& network,
                           QList<PersonalWorkingCopyChange>& changes,
                           QList<HydraulicDraftMembershipEdit>& membership, QString* error,
                           bool networkValid);
};

}  // namespace velto::app
