// Edit-event saves: a batch of edit-transaction frames, the candidate records they produce and
// the membership of the entities they create or remove, checked against the draft as last saved.
// The network root and membership chunk records are built here from the batch, never taken from
// the client.

#include "model_change_text.h"
#include "working_copy_routes.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/store/hydraulic_network_edit.h>
#include <velto/store/zofta_crypto.h>

#include <QJsonDocument>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace velto::zofta::http::detail {
namespace {

using hydraulic::DraftMembershipIntent;
using hydraulic::RecordLookup;
using model::ModelEditTransaction;
using model::ModelEntityEdit;

constexpr std::size_t kMaxBatch = 128;
constexpr qsizetype kMaxEventText = 12582911;

// The record class name of each collection, as edits name their entity type.
template <std::size_t... I>
std::array<QString, sizeof...(I)> recordTypeNames(std::index_sequence<I...>) {
  return {model::ModelCodec<std::variant_alternative_t<I, hydraulic::HydraulicEntity>>::typeName()...};
}

const QString& recordTypeName(std::size_t collection) {
  static const std::array<QString, hydraulic::kCollectionCount> names =
      recordTypeNames(std::make_index_sequence<hydraulic::kCollectionCount>());
  return names[collection];
}

bool isRootEdit(const ModelEntityEdit& edit) {
  return edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType);
}

// The draft as last saved: its change set first, then its base revision.
RecordLookup savedRecords(const ProjectService& service, const WorkingCopyInfo& draft) {
  return [&service, &draft](const ModelKey& key) -> std::optional<ModelRecord> {
    const auto found =
        std::lower_bound(draft.changes.begin(), draft.changes.end(), key,
                         [](const ModelChange& change, const ModelKey& k) { return change.key < k; });
    if (found != draft.changes.end() && found->key == key) {
      return found->record;
    }
    if (draft.baseRevision) {
      return service.getModelAtRevision(draft.projectId, *draft.baseRevision, key);
    }
    return std::nullopt;
  };
}

const ModelChange* firstChangeOf(const std::vector<ModelChange>& changes, const ModelKey& key) {
  for (const ModelChange& change : changes) {
    if (change.key == key) {
      return &change;
    }
  }
  return nullptr;
}

bool samePayload(const Bytes& payload, const QByteArray& image) {
  return payload.size() == static_cast<std::size_t>(image.size()) &&
         std::equal(payload.begin(), payload.end(), image.begin(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

template <typename Visit>
void forEachEdit(const std::vector<ModelEditTransaction>& transactions, Visit&& visit) {
  for (const ModelEditTransaction& transaction : transactions) {
    for (const ModelEntityEdit& edit : transaction.edits) {
      visit(edit);
    }
  }
}

// Every ordinary edit must start where the saved draft (or the batch's previous edit of the same
// entity) stands, and `changes` must hold exactly the final state of every edited entity.
void verifyEditImages(const ProjectService& service, const WorkingCopyInfo& draft,
                      const std::vector<ModelEditTransaction>& transactions,
                      const std::vector<ModelChange>& changes) {
  const RecordLookup saved = savedRecords(service, draft);
  std::map<ModelKey, std::optional<QByteArray>> state;
  forEachEdit(transactions, [&](const ModelEntityEdit& edit) {
    if (isRootEdit(edit)) {
      return;
    }
    const ModelKey key = hydraulic::keyFromUuid(edit.entityUuid);
    std::optional<QByteArray> current;
    if (const auto found = state.find(key); found != state.end()) {
      current = found->second;
    } else if (const std::optional<ModelRecord> record = saved(key)) {
      current = hydraulic::qByteArrayFromBytes(record->payload);
    }
    if (edit.before) {
      requireInput(current && *current == *edit.before,
                   "MODEL event before-image differs from the saved draft");
    } else {
      requireInput(!current, "MODEL event creates an entity that already exists");
    }
    state[key] = edit.after;
  });
  for (const auto& [key, image] : state) {
    const ModelChange* change = firstChangeOf(changes, key);
    requireInput(change != nullptr, "candidate record missing for an entity edited by MODEL events");
    if (image) {
      requireInput(change->record && samePayload(change->record->payload, *image),
                   "candidate record differs from MODEL after-image");
    } else {
      requireInput(!change->record, "candidate keeps an entity that MODEL events removed");
    }
  }
  for (const ModelChange& change : changes) {
    requireInput(state.count(change.key) > 0, "candidate contains a model change absent from MODEL events");
  }
}

std::vector<DraftMembershipIntent> parseMembership(const QJsonObject& body) {
  const QJsonValue member = body.value(QLatin1String("membership"));
  requireInput(member.isArray(), "membership must be an array");
  const QJsonArray entries = member.toArray();
  requireInput(!entries.isEmpty() && entries.size() <= qsizetype(kMaxBatch),
               "membership requires 1..128 bounded operations");
  std::vector<DraftMembershipIntent> intents;
  std::set<ModelKey> entities;
  for (const QJsonValue& value : entries) {
    requireInput(value.isObject(), "membership entry must be an object");
    const QJsonObject entry = value.toObject();
    requireKeys(entry, {"networkId", "entityId", "kind", "collectionIndex", "inserted"});
    const QJsonValue kind = entry.value(QLatin1String("kind"));
    const QJsonValue collection = entry.value(QLatin1String("collectionIndex"));
    const QJsonValue inserted = entry.value(QLatin1String("inserted"));
    requireInput(kind.isDouble() && collection.isDouble() && inserted.isBool(),
                 "invalid membership kind, collection or operation");
    const double kindValue = kind.toDouble();
    const double collectionValue = collection.toDouble();
    requireInput(kindValue >= 1 && kindValue <= 65535 && std::floor(kindValue) == kindValue &&
                     collectionValue >= 0 && collectionValue < double(hydraulic::kCollectionCount) &&
                     std::floor(collectionValue) == collectionValue,
                 "invalid membership kind or collection index");
    DraftMembershipIntent intent;
    intent.network = parseModelKey(requiredString(entry, "networkId"));
    intent.entity = parseModelKey(requiredString(entry, "entityId"));
    intent.storageKind = static_cast<std::uint16_t>(kindValue);
    intent.collection = static_cast<std::uint16_t>(collectionValue);
    intent.inserted = inserted.toBool();
    requireInput(entities.insert(intent.entity).second, "duplicate membership entity in save");
    intents.push_back(intent);
  }
  return intents;
}

// Checks each intent against the batch's one edit of its entity and the candidate records, then
// adds the root and chunk records the intents imply.
void materializeMembership(const RecordLookup& saved, const std::vector<ModelEditTransaction>& transactions,
                           const std::vector<ModelChange>& requested,
                           const std::vector<DraftMembershipIntent>& intents,
                           std::vector<ModelChange>& materialised) {
  std::set<ModelKey> members;
  for (const DraftMembershipIntent& intent : intents) {
    members.insert(intent.entity);
  }
  std::map<ModelKey, const ModelEntityEdit*> membershipEdits;
  forEachEdit(transactions, [&](const ModelEntityEdit& edit) {
    const ModelKey key = hydraulic::keyFromUuid(edit.entityUuid);
    if (!edit.before || !edit.after) {
      requireInput(members.count(key) > 0, "missing membership for created or removed entity");
    }
    if (members.count(key) > 0) {
      requireInput(membershipEdits.emplace(key, &edit).second, "duplicate membership edit in event batch");
    }
  });
  for (const DraftMembershipIntent& intent : intents) {
    const auto found = membershipEdits.find(intent.entity);
    requireInput(
        found != membershipEdits.end() && found->second->entityType == recordTypeName(intent.collection),
        "MODEL event does not describe requested membership type");
    const ModelEntityEdit& edit = *found->second;
    const std::optional<ModelRecord> record = saved(intent.entity);
    const ModelChange* change = firstChangeOf(requested, intent.entity);
    requireInput(change != nullptr, "missing entity record for membership");
    if (intent.inserted) {
      requireInput(
          !edit.before && edit.after && change->record && samePayload(change->record->payload, *edit.after),
          "membership insertion differs from MODEL after-image");
    } else {
      requireInput(edit.before && !edit.after && record && samePayload(record->payload, *edit.before) &&
                       !change->record,
                   "membership removal differs from MODEL before-image");
    }
  }
  hydraulic::materializeDraftMembership(saved, intents, materialised);
}

// The draft's records with this batch's materialised changes on top.
void materializeRootEdit(const ProjectService& service, const WorkingCopyInfo& draft,
                         const ModelEntityEdit& rootEdit, std::vector<ModelChange>& materialised) {
  std::map<ModelKey, std::optional<ModelRecord>> overlay;
  for (const ModelChange& change : draft.changes) {
    overlay[change.key] = change.record;
  }
  for (const ModelChange& change : materialised) {
    overlay[change.key] = change.record;
  }
  const RecordLookup lookup = [&](const ModelKey& key) -> std::optional<ModelRecord> {
    if (const auto found = overlay.find(key); found != overlay.end()) {
      return found->second;
    }
    if (draft.baseRevision) {
      return service.getModelAtRevision(draft.projectId, *draft.baseRevision, key);
    }
    return std::nullopt;
  };
  ModelChange root = hydraulic::materializeDraftRootEdit(lookup, rootEdit);
  for (ModelChange& change : materialised) {
    if (change.key == root.key) {
      change.record = std::move(root.record);
      return;
    }
  }
  materialised.push_back(std::move(root));
}

// The SHA-256 of the body as compact JSON with sorted members: a retried identical body gives
// the same text.
std::string requestFingerprint(const QJsonObject& body) {
  const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
  return toHex(crypto::sha256(text.constData(), static_cast<std::uint64_t>(text.size())));
}

// The frames of "events", each canonical base64 of a valid edit-transaction frame.
void decodeEvents(const QJsonObject& body, std::vector<ModelEditTransaction>& transactions,
                  std::vector<Bytes>& frames) {
  const QJsonValue member = body.value(QLatin1String("events"));
  requireInput(member.isArray(), "missing edit events array");
  const QJsonArray events = member.toArray();
  requireInput(!events.isEmpty() && events.size() <= qsizetype(kMaxBatch),
               "event save requires 1..128 transactions");
  for (const QJsonValue& event : events) {
    requireInput(event.isString(), "edit event must be base64");
    const QString text = event.toString();
    requireInput(!text.isEmpty() && text.size() <= kMaxEventText, "invalid edit event base64 size");
    const std::optional<QByteArray> frame = strictBase64(text);
    requireInput(frame && !frame->isEmpty(), "invalid edit event base64 encoding");
    QString error;
    std::optional<ModelEditTransaction> transaction =
        model::ModelEditTransactionCodec::decode(*frame, &error);
    if (!transaction) {
      throw ProjectError(ProjectErrorKind::Invalid, "invalid MODEL edit transaction: " + utf8(error));
    }
    transactions.push_back(std::move(*transaction));
    frames.push_back(hydraulic::bytesFromQByteArray(*frame));
  }
}

// The batch's one edit of the network's own metadata, if any: it must be reversible and alone in
// its batch, so that undoing it never has to split a transaction.
const ModelEntityEdit* findRootEdit(const std::vector<ModelEditTransaction>& transactions) {
  const ModelEntityEdit* rootEdit = nullptr;
  forEachEdit(transactions, [&](const ModelEntityEdit& edit) {
    if (isRootEdit(edit)) {
      requireInput(rootEdit == nullptr && transactions.size() == 1 && edit.before && edit.after,
                   "only one reversible network-root edit is allowed in one event batch");
      rootEdit = &edit;
    }
  });
  return rootEdit;
}

}  // namespace

void saveEvents(ProjectService& service, Call& call) {
  const QJsonObject body = parseBody(call, kLargeBody);
  requireKeys(body, {"sessionId", "fencingToken", "expectedGeneration", "changes", "events", "membership"});
  const std::vector<ModelChange> requested = parseModelChanges(body, false, true);
  refuseServerOwnedRecords(requested);

  std::vector<ModelEditTransaction> transactions;
  std::vector<Bytes> frames;
  decodeEvents(body, transactions, frames);
  const bool hasMembership = body.contains(QLatin1String("membership"));
  if (!hasMembership) {
    forEachEdit(transactions, [](const ModelEntityEdit& edit) {
      requireInput(edit.before && edit.after, "missing membership for created or removed entity");
    });
  }

  const ModelEntityEdit* rootEdit = findRootEdit(transactions);
  requireInput(rootEdit != nullptr || !requested.empty(), "ordinary edit events require model records");
  std::optional<std::vector<DraftMembershipIntent>> intents;
  std::optional<std::string> fingerprint;
  if (rootEdit != nullptr) {
    fingerprint = requestFingerprint(body);
  }
  if (hasMembership) {
    intents = parseMembership(body);
    fingerprint = requestFingerprint(body);
  }

  // Every check reads the draft as it stands under its lock at the generation the save is
  // applied to: a check made against an earlier read could be overtaken by a concurrent save.
  const auto check = [&](const WorkingCopyInfo& draft) {
    verifyEditImages(service, draft, transactions, requested);
    std::vector<ModelChange> materialised = requested;
    if (intents) {
      materializeMembership(savedRecords(service, draft), transactions, requested, *intents, materialised);
    }
    if (rootEdit != nullptr) {
      materializeRootEdit(service, draft, *rootEdit, materialised);
    }
    return materialised;
  };

  const std::string fencingToken = requiredString(body, "fencingToken");
  const std::string sessionId = requiredString(body, "sessionId");
  const WorkingCopyInfo saved = service.saveWorkingCopyTransactions(
      pathParam(call, "draft"), sessionId, fencingToken, strictUint64(body, "expectedGeneration"), requested,
      frames, fingerprint ? std::optional<std::string_view>(*fingerprint) : std::nullopt, check,
      ProjectService::SaveReply::WithoutRecords, &transactions);
  QJsonArray accepted;
  for (const WorkingCopyEvent& event : saved.events) {
    accepted.append(qtext(event.eventId));
  }
  send(call.response, okReply({{QStringLiteral("id"), qtext(saved.draftId)},
                               {QStringLiteral("generation"), QString::number(qulonglong(saved.generation))},
                               {QStringLiteral("eventCount"), QString::number(qulonglong(saved.eventCount))},
                               {QStringLiteral("acceptedEventIds"), accepted}}));
}

}  // namespace velto::zofta::http::detail
