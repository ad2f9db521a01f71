/*
 * Builds save-events requests for a draft over a stored network and keeps a local mirror of what
 * that draft should hold. An edit is first encoded as a transaction frame, then sent together with
 * the record changes and membership that go with it. Once the server accepts a batch, the mirror
 * and the writer's generation move on, so the next batch starts from the state just saved. Reading
 * back goes the other way: the draft's saved changes are laid over its base revision and loaded as
 * a network, which a test can compare with the mirror.
 */
#include "network_draft_support.h"

#include "model_change_text.h"

#include <gtest/gtest.h>

namespace velto::zofta::http::test {

QString base64Of(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

std::string uuidText(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces).toStdString();
}

// Encodes the edits under a fresh transaction id and hands that id back when `id` is given. A
// failed encoding is reported with the codec's error, but the empty frame is still returned
// because EXPECT does not stop the function.
QByteArray frameWith(const QList<model::ModelEntityEdit>& edits, QUuid* id) {
  model::ModelEditTransaction transaction;
  transaction.transactionUuid = QUuid::fromString(QString::fromStdString(newId()));
  transaction.operation = QStringLiteral("hydraulic.test.edit");
  transaction.edits = edits;
  if (id != nullptr) {
    *id = transaction.transactionUuid;
  }
  QString error;
  const QByteArray frame = model::ModelEditTransactionCodec::encode(transaction, &error);
  EXPECT_FALSE(frame.isEmpty()) << error.toStdString();
  return frame;
}

QJsonObject eventBody(const Writer& writer, const EventBatch& batch) {
  QJsonObject body = writer.fenced();
  QJsonArray events;
  for (const QByteArray& frame : batch.frames) {
    events.append(base64Of(frame));
  }
  QJsonArray changes;
  for (const ModelChange& change : batch.changes) {
    changes.append(detail::modelChangeJson(change));
  }
  body.insert("events", events);
  body.insert("changes", changes);
  // The key is left out unless there are intents or the batch asks for it, so a request without
  // "membership" and one with an empty list can both be sent.
  if (batch.membership || !batch.intents.empty()) {
    QJsonArray membership;
    for (const hydraulic::DraftMembershipIntent& intent : batch.intents) {
      membership.append(
          QJsonObject{{"networkId", QString::fromStdString(detail::modelKeyString(intent.network))},
                      {"entityId", QString::fromStdString(detail::modelKeyString(intent.entity))},
                      {"kind", intent.storageKind},
                      {"collectionIndex", intent.collection},
                      {"inserted", intent.inserted}});
    }
    body.insert("membership", membership);
  }
  return body;
}

QJsonObject entityEditBody(const Writer& writer, const ModelKey& key, const QByteArray& before,
                           const QByteArray& after, std::string* eventId) {
  QUuid id;
  const QByteArray frame =
      frameWith({model::ModelEntityEdit{hydraulic::uuidFromKey(key), QStringLiteral("HydraulicNodeJunction"),
                                        before, after}},
                &id);
  *eventId = uuidText(id);
  QJsonObject body = writer.fenced();
  body.insert("events", QJsonArray{base64Of(frame)});
  // The change carries the same `after` image as the frame, so the event and the saved record
  // describe one result.
  body.insert(
      "changes",
      QJsonArray{detail::modelChangeJson({key, ModelRecord{3, {}, hydraulic::bytesFromQByteArray(after)}})});
  return body;
}

NetworkDraft::NetworkDraft(std::uint64_t seed, int extraJunctions, LeaseClock clock)
    : db(std::move(clock)), network(zofta::test::seededNetwork(seed, 1, extraJunctions)) {
  CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Engineer", "network"};
  // The network is committed before the writer opens its draft, because saved() reads records that
  // the draft did not change from its base revision.
  db.head = db.server.service().commitModel(
      db.projectId, "main", hydraulic::fullDraftHydraulicNetworkChanges(network), metadata, db.head);
  writer = db.openWriter(120);
}

EventBatch NetworkDraft::batchOf(const std::vector<hydraulic::HydraulicEntityChange>& changes) const {
  EventBatch batch;
  const QByteArray frame = zofta::test::frameOf(network, changes);
  // With no frame the batch stays empty. Otherwise changes, intents and applied edits are derived
  // from the encoded frame itself and not from the argument.
  if (!frame.isEmpty()) {
    batch.frames.push_back(frame);
    zofta::test::deriveFromFrame(frame, network.uuid, batch.changes, batch.intents, batch.applied);
  }
  return batch;
}

// Edits a copy, so the mirror keeps its old title until accept() takes the new one from
// `batch.title`.
EventBatch NetworkDraft::retitle(const QString& title) const {
  model::NetworkHydraulic renamed = network;
  renamed.title_line_1 = title;
  EventBatch batch;
  batch.frames.push_back(frameWith(
      {model::ModelEntityEdit{network.uuid, QString::fromLatin1(model::kNetworkHydraulicRootEntityType),
                              model::hydraulicRootImage(network), model::hydraulicRootImage(renamed)}}));
  batch.title = title;
  return batch;
}

Answer NetworkDraft::send(const EventBatch& batch) {
  return postJson(db.server, "/zofta/v1/working-copies/" + writer.draft + "/save-events",
                  eventBody(writer, batch));
}

void NetworkDraft::accept(const EventBatch& batch) {
  const Answer answer = send(batch);
  // A refused batch leaves here, before the generation or the mirror moves. ASSERT ends only this
  // function, and the calling test goes on.
  ASSERT_EQ(answer.status, 200) << answer.text;
  writer.generation += 1;
  EXPECT_EQ(answer.body.value("generation").toString().toULongLong(), writer.generation);
  QJsonArray expected;
  for (const QByteArray& frame : batch.frames) {
    expected.append(
        QString::fromStdString(uuidText(model::ModelEditTransactionCodec::decode(frame)->transactionUuid)));
  }
  EXPECT_EQ(answer.body.value("acceptedEventIds").toArray(), expected);
  zofta::test::applyBatch(network, batch.applied);
  if (batch.title) {
    network.title_line_1 = *batch.title;
  }
}

std::optional<model::NetworkHydraulic> NetworkDraft::saved() {
  ProjectService& service = db.server.service();
  const WorkingCopyInfo draft = service.workingCopy(writer.draft, false);
  // The draft's own change wins over the base. A change without a record is a deletion and returns
  // nothing here, so the lookup does not bring the entity back from the base revision.
  const hydraulic::RecordLookup lookup = [&](const ModelKey& key) -> std::optional<ModelRecord> {
    for (const ModelChange& change : draft.changes) {
      if (change.key == key) {
        return change.record;
      }
    }
    return service.getModelAtRevision(draft.projectId, *draft.baseRevision, key);
  };
  return hydraulic::loadDraftHydraulicNetwork(lookup, network.uuid);
}

}  // namespace velto::zofta::http::test
