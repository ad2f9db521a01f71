#pragma once

// Turns one logical edit of the live network into one edit-transaction frame. The network model
// makes one capture per named operation, watches every entity the operation may touch while the
// network still holds its old state, lets the editor change the network, and then finishes: the
// capture images every watched entity again, keeps those whose image changed, and encodes them
// as one transaction. Images are the canonical model record images, so byte equality is the test
// of change. The capture holds copies of images, never references into the network.

#include <velto/app/hydraulic_entity_index.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace velto::app {

class HydraulicEditTransactionCapture {
public:
  // The state of one entity in one network. No type and no image: the entity does not exist.
  struct EntityImage {
    QString entityType;  // the record type's name; "NetworkHydraulicRoot" for the root
    std::optional<QByteArray> image;
    bool ambiguous = false;  // more than one collection entry carries the UUID
  };

  // A fresh UUIDv7 names the transaction.
  HydraulicEditTransactionCapture(QString operation, QString label);

  // The entity's current state: the root for the network's own UUID, else the last match of all
  // eighteen collections, searched to the end so that a UUID carried twice is noticed.
  static EntityImage image(const model::NetworkHydraulic& network, const QUuid& uuid);
  // The same state, found through the index of the network instead of by a search.
  static EntityImage image(HydraulicEntityIndex& index, const QUuid& uuid);

  // Before the change: records the entity's state (the absent state when nothing carries it).
  // The first recorded state of a UUID stays. A null or ambiguous UUID makes the capture invalid.
  bool watch(const model::NetworkHydraulic& network, const QUuid& uuid);
  bool watch(HydraulicEntityIndex& index, const QUuid& uuid);
  // After the change: records that the entity did not exist before. A null or already watched
  // UUID makes the capture invalid.
  bool watchCreated(const QUuid& uuid);

  // The encoded frame of every watched entity whose image changed; nothing, with the error text
  // empty, when nothing changed; nothing, with the reason in *error, when the edit cannot be
  // captured. Gives the same answer when called again for the same network.
  std::optional<QByteArray> finish(const model::NetworkHydraulic& network, QString* error) const;
  std::optional<QByteArray> finish(HydraulicEntityIndex& index, QString* error) const;

  const QUuid& transactionUuid() const { return transactionUuid_; }
  const QString& operation() const { return operation_; }
  bool isValid() const { return valid_; }
  qsizetype watchedCount() const { return watched_.size(); }

private:
  template <class Imager>
  bool watchWith(const QUuid& uuid, Imager&& imager);
  template <class Imager>
  std::optional<QByteArray> finishWith(Imager&& imager, QString* error) const;

  QUuid transactionUuid_;
  QString operation_;
  QString label_;
  QHash<QUuid, EntityImage> watched_;
  bool valid_ = true;
};

}  // namespace velto::app
