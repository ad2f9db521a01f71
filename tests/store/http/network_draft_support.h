#pragma once

// A draft over a stored network, edited with MODEL frames the way the editing client sends
// them, and the network read back from what the draft saved.

#include "draft_test_support.h"
#include "hydraulic_edit_support.h"
#include "hydraulic_frame_support.h"

#include <velto/model/model_edit_transaction.h>

#include <QJsonArray>
#include <QJsonObject>

namespace velto::zofta::http::test {

// What one save-events request carries.
struct EventBatch {
  std::vector<QByteArray> frames;
  std::vector<ModelChange> changes;
  std::vector<hydraulic::DraftMembershipIntent> intents;
  std::vector<hydraulic::HydraulicEntityChange> applied;  // the edits, to mirror them
  bool membership = false;                                // send "membership" even when empty
  std::optional<QString> title;                           // the new title of a root edit
};

QJsonObject eventBody(const Writer& writer, const EventBatch& batch);
QString base64Of(const QByteArray& bytes);
std::string uuidText(const QUuid& uuid);
// A frame of one transaction with the given edits.
QByteArray frameWith(const QList<model::ModelEntityEdit>& edits, QUuid* id = nullptr);

// A save-events body with one edit of a plain entity (no membership) from `before` to `after`;
// `eventId` gets the transaction's id.
QJsonObject entityEditBody(const Writer& writer, const ModelKey& key, const QByteArray& before,
                           const QByteArray& after, std::string* eventId);

// A private database whose branch "main" holds a seeded network, and one writer's draft of it.
struct NetworkDraft {
  explicit NetworkDraft(std::uint64_t seed, int extraJunctions = 0, LeaseClock clock = {});

  // The batch that makes `changes` of the mirror, with its membership.
  EventBatch batchOf(const std::vector<hydraulic::HydraulicEntityChange>& changes) const;
  // A root edit that retitles the mirror.
  EventBatch retitle(const QString& title) const;
  Answer send(const EventBatch& batch);
  // Sends the batch, expects it accepted, and mirrors it.
  void accept(const EventBatch& batch);
  // The network as the draft's saved records describe it.
  std::optional<model::NetworkHydraulic> saved();

  DraftServer db;
  model::NetworkHydraulic network;
  Writer writer;
};

}  // namespace velto::zofta::http::test
