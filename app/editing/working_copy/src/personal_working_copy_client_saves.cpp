// Draft saves: the rules every save shares, the record-change save and its recovery, the save of
// edit events with the check of their membership edits, and the flush of a queue's oldest frame.
// A save is never repeated automatically: a failed or unconvincing reply is settled by reading
// the draft again.

#include <velto/app/editing/personal_working_copy_client.h>

#include "editing_support.h"
#include "personal_working_copy_support.h"

#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/network_hydraulic.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace velto::app {

namespace working_copy_detail {

namespace {

// Most records one save may carry, for plain saves and for event saves alike.
constexpr qsizetype kMaximumSaveChanges = 128;
// Limit for the references of one record.
constexpr qsizetype kMaximumChangeReferences = 65535;
// Limit in raw bytes for one record's payload, before base64. It applies per record and not to the
// whole batch, which may add up to more.
constexpr qsizetype kMaximumChangePayload = 8388608;

}  // namespace

// Keeps the order of the list. A deletion is written as its UUID and a delete mark, while the
// other records carry no delete member at all.
QJsonArray changesJson(const QList<PersonalWorkingCopyChange>& changes) {
  QJsonArray array;
  for (const PersonalWorkingCopyChange& change : changes) {
    // Kind, references and payload of a deleted record are left out, which is why
    // validateSaveRequest does not check its references and changesMatch does not compare them.
    if (change.deleted) {
      array.append(QJsonObject{{QStringLiteral("uuid"), change.uuid}, {QStringLiteral("delete"), true}});
      continue;
    }
    array.append(
        QJsonObject{{QStringLiteral("uuid"), change.uuid},
                    {QStringLiteral("kind"), int(change.kind)},
                    {QStringLiteral("references"), QJsonArray::fromStringList(change.references)},
                    {QStringLiteral("payloadBase64"), QString::fromLatin1(change.payload.toBase64())}});
  }
  return array;
}

// Returns the reason for refusal, or an empty string when the request may be sent. allowEmpty is
// set for event saves, because a batch that edits just the network root has no record changes.
QString validateSaveRequest(const QString& draftId, const QString& sessionId, const QString& fencingToken,
                            const QString& expectedGeneration,
                            const QList<PersonalWorkingCopyChange>& changes, bool allowEmpty) {
  quint64 generation = 0;
  // The largest 64-bit value is refused because callers add one to the generation; it would wrap
  // round to 0 and the reply could no longer be recognised.
  if (!ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(sessionId) ||
      !ZoftaIdentity::isUuidV7(fencingToken) || !decimalValue(expectedGeneration, &generation) ||
      generation == std::numeric_limits<quint64>::max() || (!allowEmpty && changes.isEmpty()) ||
      changes.size() > kMaximumSaveChanges) {
    return QCoreApplication::translate("PersonalWorkingCopyClient",
                                       "Invalid draft save identifiers, generation or batch size.");
  }
  // Each UUID may appear once. Later steps look records up by UUID and take a single match, so two
  // changes of one record would leave it open which one was meant.
  QSet<QString> seen;
  for (const PersonalWorkingCopyChange& change : changes) {
    // The size limits apply to deletions too, although their references and payload are not sent.
    // All these failures share one message.
    if (!modelKeyUuid(change.uuid) || seen.contains(change.uuid) ||
        change.references.size() > kMaximumChangeReferences ||
        change.payload.size() > kMaximumChangePayload) {
      return QCoreApplication::translate("PersonalWorkingCopyClient",
                                         "Invalid or duplicate model-record UUID in draft Save.");
    }
    seen.insert(change.uuid);
    // A single invalid reference refuses the whole save. A record without references passes, since
    // all_of is true for an empty list.
    if (!change.deleted && !std::all_of(change.references.begin(), change.references.end(),
                                        [](const QString& reference) { return modelKeyUuid(reference); })) {
      return QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid model-record reference UUID.");
    }
  }
  return {};
}

// Two deletions of the same UUID match whatever else they hold. Otherwise kind, payload and
// references must be equal, and the references must also be in the same order.
bool changesMatch(const PersonalWorkingCopyChange& saved, const PersonalWorkingCopyChange& proposed) {
  if (saved.uuid != proposed.uuid || saved.deleted != proposed.deleted) {
    return false;
  }
  return saved.deleted || (saved.kind == proposed.kind && saved.references == proposed.references &&
                           saved.payload == proposed.payload);
}

// Tests that the proposed records are contained in the saved ones. The saved draft may hold
// further records from earlier saves, and these do not count against it. An empty proposal matches
// any draft.
bool matchingChanges(const QList<PersonalWorkingCopyChange>& saved,
                     const QList<PersonalWorkingCopyChange>& proposed) {
  for (const PersonalWorkingCopyChange& change : proposed) {
    const auto found = std::find_if(saved.begin(), saved.end(), [&](const PersonalWorkingCopyChange& record) {
      return record.uuid == change.uuid;
    });
    if (found == saved.end() || !changesMatch(*found, change)) {
      return false;
    }
  }
  return true;
}

}  // namespace working_copy_detail

namespace {

using working_copy_detail::changesJson;
using working_copy_detail::changesMatch;
using working_copy_detail::matchingChanges;
using working_copy_detail::validateSaveRequest;

// Most event frames in one save; an empty batch is refused as well.
constexpr qsizetype kMaximumBatchFrames = 128;
// Most membership edits in one save. The error text of validateMembership names this number, so
// the two must change together.
constexpr qsizetype kMaximumMembershipEdits = 128;
// Inclusive: index 17 is accepted and 18 refused.
constexpr quint16 kLastCollectionIndex = 17;

// The text starts with a blank because it is appended directly to an error message.
QString saveRecoveryHint() {
  return QCoreApplication::translate(
      "PersonalWorkingCopyClient",
      " Check the saved draft and its generation before retrying; the server may have completed this Save.");
}

QString savePath(const QString& draftId, const char* tail) {
  return QStringLiteral("/working-copies/") + draftId + QLatin1String(tail);
}

// Writes a number without leading zeros, so a generation in a reply must be spelt the same way to
// equal it as text.
QString decimalText(quint64 value) {
  return QString::number(qulonglong(value));
}

// Root edits go through their own rules in validateMembership and flushOldestQueuedEvent, and are
// recognised by entity type, not by UUID.
bool isRootEdit(const model::ModelEntityEdit& edit) {
  return edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType);
}

// The first change of the entity that is its candidate: same deletion, and the after-image as
// payload unless deleted.
bool hasCandidate(const QList<PersonalWorkingCopyChange>& changes, const model::ModelEntityEdit& edit) {
  const QString id = editing_detail::uuidText(edit.entityUuid);
  // An edit without an after-image is a deletion and needs a deleted record. The after-image is
  // dereferenced for a record that is not deleted, and the test before it has then shown that
  // there is one.
  return std::any_of(changes.begin(), changes.end(), [&](const PersonalWorkingCopyChange& change) {
    return change.uuid == id && change.deleted == !edit.after &&
           (change.deleted || change.payload == *edit.after);
  });
}

// The pointer leads into the caller's list and holds as long as that list is neither changed nor
// destroyed. It is null when no record has the id.
const PersonalWorkingCopyChange* firstChangeOf(const QList<PersonalWorkingCopyChange>& changes,
                                               const QString& id) {
  for (const PersonalWorkingCopyChange& change : changes) {
    if (change.uuid == id) {
      return &change;
    }
  }
  return nullptr;
}

// The batch's frames, record changes and membership edits describe one another exactly.
QString validateMembership(const QList<model::ModelEditTransaction>& transactions,
                           const QList<PersonalWorkingCopyChange>& changes,
                           const QList<HydraulicDraftMembershipEdit>& membership) {
  if (membership.size() > kMaximumMembershipEdits) {
    return QCoreApplication::translate("PersonalWorkingCopyClient", "Membership batch exceeds 128 intents.");
  }
  // Indexes the intents by entity, which also enforces that an entity has at most one intent in
  // the batch.
  QHash<QString, HydraulicDraftMembershipEdit> byEntity;
  for (const HydraulicDraftMembershipEdit& edit : membership) {
    const QString entity = editing_detail::uuidText(edit.entityId);
    // A network cannot be a member of itself, a null id or kind 0 names nothing usable, and the
    // collection index runs from 0 to 17.
    if (edit.networkId.isNull() || edit.entityId.isNull() || edit.networkId == edit.entityId ||
        edit.kind == 0 || edit.collectionIndex > kLastCollectionIndex || byEntity.contains(entity)) {
      return QCoreApplication::translate("PersonalWorkingCopyClient",
                                         "Invalid or duplicate hydraulic membership intent.");
    }
    byEntity.insert(entity, edit);
  }
  // Collects the entities that had a non-root edit. The last loop uses it to find records that no
  // event explains.
  QSet<QString> edited;
  // Collects the entities already created or removed, so that a second such edit of the same
  // entity is noticed.
  QSet<QString> structural;
  qsizetype structuralEdits = 0;
  for (const model::ModelEditTransaction& transaction : transactions) {
    for (const model::ModelEntityEdit& edit : transaction.edits) {
      const QString entity = editing_detail::uuidText(edit.entityUuid);
      // A root edit must be alone in its batch as a transaction, though that transaction may hold
      // other edits. Both images must exist and decode, so a root can be changed here but not
      // created or removed.
      if (isRootEdit(edit)) {
        if (transactions.size() != 1 || !edit.before || !edit.after ||
            !model::decodeHydraulicRootImage(*edit.before) || !model::decodeHydraulicRootImage(*edit.after)) {
          return QCoreApplication::translate("PersonalWorkingCopyClient",
                                             "Invalid network-root edit in event batch.");
        }
        // Leaving here keeps the root out of the edited set. A record change for the root would
        // thus be refused by the last loop, so root edits travel in the event alone.
        continue;
      }
      // Records are unique by UUID, so an entity edited twice in the batch passes just when both
      // after-images equal that one record's payload.
      if (!hasCandidate(changes, edit)) {
        return QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "MODEL event is missing its typed candidate record.");
      }
      edited.insert(entity);
      // The images decide: an after-image alone is a creation, a before-image alone a removal.
      // With both present the edit changes an existing entity and must have no intent.
      const bool creation = !edit.before && edit.after;
      const bool removal = edit.before && !edit.after;
      const auto found = byEntity.constFind(entity);
      // No intent is right for a plain change, which ends here. A creation or removal without one
      // is refused, since the server would not be told which network and collection it concerns.
      if (found == byEntity.constEnd()) {
        if (creation || removal) {
          return QCoreApplication::translate(
                     "PersonalWorkingCopyClient",
                     "Created or removed entity %1 has no matching membership intent.")
              .arg(entity);
        }
        continue;
      }
      if (!creation && !removal) {
        return QCoreApplication::translate(
                   "PersonalWorkingCopyClient",
                   "Membership intent for entity %1 does not describe a creation or removal.")
            .arg(entity);
      }
      // The intent must point the same way as the event: inserted for a creation, not inserted for
      // a removal.
      if (found->inserted != creation) {
        return QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Created or removed entity %1 has no matching membership intent.")
            .arg(entity);
      }
      // Without this test, two creations of one entity with equal images would both be matched
      // against the same intent and be counted twice below.
      if (structural.contains(entity)) {
        return QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Entity %1 is created or removed twice in one batch.")
            .arg(entity);
      }
      structural.insert(entity);
      ++structuralEdits;
      // hasCandidate has already compared the images, but not the kind. For a creation the
      // record's kind must also equal the intent's; for a removal it is enough that the record is
      // deleted.
      const PersonalWorkingCopyChange* record = firstChangeOf(changes, entity);
      const bool fits = record != nullptr && (creation ? !record->deleted && record->kind == found->kind &&
                                                             record->payload == *edit.after
                                                       : record->deleted);
      if (!fits) {
        return QCoreApplication::translate(
                   "PersonalWorkingCopyClient",
                   "Typed record for membership entity %1 is missing or differs from the MODEL event.")
            .arg(entity);
      }
    }
  }
  // Each counted edit used a different intent, so equal numbers mean that none is left over. With
  // three intents and two creations one intent has no event, and the batch is refused.
  if (membership.size() != structuralEdits) {
    return QCoreApplication::translate("PersonalWorkingCopyClient",
                                       "Membership intent without a matching creation or removal event.");
  }
  // The reverse of the candidate test: a record that no event edited would change the draft
  // without a trace in the journal.
  for (const PersonalWorkingCopyChange& change : changes) {
    if (!edited.contains(change.uuid)) {
      return QCoreApplication::translate("PersonalWorkingCopyClient",
                                         "Candidate record has no matching MODEL entity edit.");
    }
  }
  return {};
}

// Writes each edit with its network, entity, kind, collection and direction. The ids pass through
// uuidText, as they do in the checks above.
QJsonArray membershipJson(const QList<HydraulicDraftMembershipEdit>& membership) {
  QJsonArray array;
  for (const HydraulicDraftMembershipEdit& edit : membership) {
    array.append(QJsonObject{{QStringLiteral("networkId"), editing_detail::uuidText(edit.networkId)},
                             {QStringLiteral("entityId"), editing_detail::uuidText(edit.entityId)},
                             {QStringLiteral("kind"), int(edit.kind)},
                             {QStringLiteral("collectionIndex"), int(edit.collectionIndex)},
                             {QStringLiteral("inserted"), edit.inserted}});
  }
  return array;
}

// Wraps the reason in the advice to keep the queued events, because an unconfirmed save may or may
// not have reached the journal.
QString notConfirmed(const QString& detail) {
  return QCoreApplication::translate(
             "PersonalWorkingCopyClient",
             "Event Save not confirmed: %1. Keep queued events until journal and candidate match.")
      .arg(detail);
}

// The journal's last events are exactly the frames of the batch.
bool journalEndsWith(const QList<PersonalWorkingCopyEvent>& journal, const QStringList& ids,
                     const QList<QByteArray>& frames) {
  const qsizetype n = journal.size();
  const qsizetype k = frames.size();
  if (n < k) {
    return false;
  }
  for (qsizetype i = 0; i < k; ++i) {
    const PersonalWorkingCopyEvent& event = journal.at(n - k + i);
    if (event.id != ids.at(i) || event.payload != frames.at(i)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void PersonalWorkingCopyClient::saveChanges(const PersonalRepositoryTarget& target, const QString& draftId,
                                            const QString& sessionId, const QString& fencingToken,
                                            const QString& expectedGeneration,
                                            const QList<PersonalWorkingCopyChange>& changes,
                                            DraftCompletion completion) {
  // An empty list of changes is refused here, unlike in an event save.
  const QString invalid =
      validateSaveRequest(draftId, sessionId, fencingToken, expectedGeneration, changes, false);
  if (!invalid.isEmpty()) {
    completion({}, invalid);
    return;
  }
  // The generation has just been validated and is below the maximum, so the addition cannot wrap.
  // A save at "41" must be answered with "42".
  const QString next = decimalText(expectedGeneration.toULongLong() + 1);
  const QJsonObject body{{QStringLiteral("sessionId"), sessionId},
                         {QStringLiteral("fencingToken"), fencingToken},
                         {QStringLiteral("expectedGeneration"), expectedGeneration},
                         {QStringLiteral("changes"), changesJson(changes)}};
  request(
      target, "POST", savePath(draftId, "/save"), body,
      [draftId, next, completion](const QJsonObject& reply, const QString& error) {
        // The hint is added to each request error, since the text alone does not show whether the
        // server had applied the save.
        if (!error.isEmpty()) {
          completion({}, error + saveRecoveryHint());
          return;
        }
        PersonalWorkingCopyInfo draft;
        // The reply must be this draft, exactly one generation on and still dirty. Any other
        // generation means that the answer does not describe this save alone, so it is not handed
        // out as a result.
        if (!parseDraft(reply, draft) || draft.id != draftId || draft.generation != next || !draft.dirty) {
          completion({}, QCoreApplication::translate(
                             "PersonalWorkingCopyClient",
                             "Save response has an unexpected draft identity or generation. Reopen "
                             "the draft before any further Save."));
          return;
        }
        completion(draft, QString());
      });
}

// Runs saveChanges and, when that fails, reads the draft again to find out whether the save took
// effect. A true flag with an empty error means that the success was established by this second
// read and not by the save's own reply.
void PersonalWorkingCopyClient::saveChangesRecovering(const PersonalRepositoryTarget& target,
                                                      const QString& draftId, const QString& sessionId,
                                                      const QString& fencingToken,
                                                      const QString& expectedGeneration,
                                                      const QList<PersonalWorkingCopyChange>& changes,
                                                      RecoveringDraftCompletion completion) {
  // saveChanges makes the same check, but its refusal would arrive below as a failed save and
  // cause a needless read of the draft. Checking first ends an invalid request at once.
  const QString invalid =
      validateSaveRequest(draftId, sessionId, fencingToken, expectedGeneration, changes, false);
  if (!invalid.isEmpty()) {
    completion({}, false, invalid);
    return;
  }
  const QString next = decimalText(expectedGeneration.toULongLong() + 1);
  saveChanges(
      target, draftId, sessionId, fencingToken, expectedGeneration, changes,
      [this, target, draftId, next, changes, completion](const PersonalWorkingCopyInfo& saved,
                                                         const QString& error) {
        // A direct confirmation needs no second look. Each error, including a reply that
        // saveChanges found unconvincing, goes on to the recovery read.
        if (error.isEmpty()) {
          completion(saved, false, QString());
          return;
        }
        reopen(target, draftId,
               [draftId, next, changes, completion, error](const PersonalWorkingCopyInfo& draft,
                                                           const QString& lookup) {
                 // Both messages are reported, because the outcome of the save stays open when the
                 // draft cannot be read.
                 if (!lookup.isEmpty()) {
                   completion({}, false, error + QStringLiteral(" Recovery lookup failed: ") + lookup);
                   return;
                 }
                 // A lower generation means the save did not take effect, a higher one that
                 // something else has changed the draft as well. The draft that was read is passed
                 // along with the error, so the caller can compare it with the local edits.
                 if (draft.id != draftId || draft.generation != next) {
                   completion(draft, false,
                              error + QStringLiteral(
                                          " The authoritative draft generation differs; keep local edits and "
                                          "resolve the conflict."));
                   return;
                 }
                 // Indexes the saved records by UUID, so each proposed change is found by one
                 // lookup.
                 QHash<QString, PersonalWorkingCopyChange> overlay;
                 for (const PersonalWorkingCopyChange& record : draft.changes) {
                   overlay.insert(record.uuid, record);
                 }
                 // The right generation may have been reached by another save, so the records
                 // themselves are compared too. The comparison is the one matchingChanges makes,
                 // written out here to report a missing record and a differing one separately.
                 for (const PersonalWorkingCopyChange& change : changes) {
                   const auto found = overlay.constFind(change.uuid);
                   if (found == overlay.constEnd()) {
                     completion(draft, false,
                                error + QStringLiteral(" The saved overlay is missing a proposed record."));
                     return;
                   }
                   if (!changesMatch(*found, change)) {
                     completion(
                         draft, false,
                         error + QStringLiteral(" The saved overlay differs from the proposed changes."));
                     return;
                   }
                 }
                 // Generation and records agree, so the save counts as done although its reply was
                 // an error. The flag marks this as recovered.
                 completion(draft, true, QString());
               });
      });
}

namespace {

// The refusal of a save-events request before any frame is looked at; empty when it may go on.
QString eventSaveRefusal(const QString& draftId, const QString& sessionId, const QString& fencingToken,
                         const QString& expectedGeneration, const QList<PersonalWorkingCopyChange>& changes,
                         qsizetype frameCount) {
  const QString invalid =
      validateSaveRequest(draftId, sessionId, fencingToken, expectedGeneration, changes, true);
  if (!invalid.isEmpty()) {
    return invalid;
  }
  if (frameCount == 0 || frameCount > kMaximumBatchFrames) {
    return QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid event batch or generation.");
  }
  return {};
}

}  // namespace

// For callers that hold just the encoded frames: each one is decoded here and passed on together
// with its bytes. The batch size is checked first, so no more than 128 frames are decoded.
void PersonalWorkingCopyClient::saveEventsRecovering(
    const PersonalRepositoryTarget& target, const QString& draftId, const QString& sessionId,
    const QString& fencingToken, const QString& expectedGeneration,
    const QList<PersonalWorkingCopyChange>& changes, const QList<QByteArray>& events,
    const QList<HydraulicDraftMembershipEdit>& membership, EventSaveCompletion completion) {
  const QString refused =
      eventSaveRefusal(draftId, sessionId, fencingToken, expectedGeneration, changes, events.size());
  if (!refused.isEmpty()) {
    completion({}, false, refused);
    return;
  }
  QList<model::ModelEditTransaction> transactions;
  for (const QByteArray& frame : events) {
    QString error;
    std::optional<model::ModelEditTransaction> transaction =
        model::ModelEditTransactionCodec::decode(frame, &error);
    // One frame that cannot be decoded refuses the whole batch; nothing has been sent at this
    // point.
    if (!transaction) {
      completion(
          {}, false,
          QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid MODEL event: %1").arg(error));
      return;
    }
    // Appended in the order of the frames. sendEventSave relies on transaction i being the decoded
    // form of frame i.
    transactions.append(std::move(*transaction));
  }
  sendEventSave(target, draftId, sessionId, fencingToken, expectedGeneration, changes, events, transactions,
                membership, std::move(completion));
}

// For callers that have already decoded their frames. The counts are compared here, but not the
// contents: the caller must pass the transactions that belong to the frames, in the same order.
void PersonalWorkingCopyClient::saveEventsRecovering(
    const PersonalRepositoryTarget& target, const QString& draftId, const QString& sessionId,
    const QString& fencingToken, const QString& expectedGeneration,
    const QList<PersonalWorkingCopyChange>& changes, const QList<QByteArray>& events,
    const QList<model::ModelEditTransaction>& transactions,
    const QList<HydraulicDraftMembershipEdit>& membership, EventSaveCompletion completion) {
  const QString refused =
      eventSaveRefusal(draftId, sessionId, fencingToken, expectedGeneration, changes, events.size());
  if (!refused.isEmpty() || transactions.size() != events.size()) {
    completion({}, false,
               !refused.isEmpty() ? refused
                                  : QCoreApplication::translate("PersonalWorkingCopyClient",
                                                                "Invalid event batch or generation."));
    return;
  }
  sendEventSave(target, draftId, sessionId, fencingToken, expectedGeneration, changes, events, transactions,
                membership, std::move(completion));
}

// Common end of both overloads. It needs a validated generation and as many transactions as
// frames. It builds the event ids, checks the batch for consistency, sends it, and turns to
// recoverEventSave when the reply is an error or proves too little.
void PersonalWorkingCopyClient::sendEventSave(const PersonalRepositoryTarget& target, const QString& draftId,
                                              const QString& sessionId, const QString& fencingToken,
                                              const QString& expectedGeneration,
                                              const QList<PersonalWorkingCopyChange>& changes,
                                              const QList<QByteArray>& events,
                                              const QList<model::ModelEditTransaction>& transactions,
                                              const QList<HydraulicDraftMembershipEdit>& membership,
                                              EventSaveCompletion completion) {
  const quint64 generation = expectedGeneration.toULongLong();
  QStringList ids;
  QJsonArray frames;
  for (qsizetype i = 0; i < events.size(); ++i) {
    // The transaction's own UUID serves as event id. Ids must be distinct, since the reply and the
    // journal are both compared with this list position by position.
    const QString id = editing_detail::uuidText(transactions.at(i).transactionUuid);
    if (!ZoftaIdentity::isUuidV7(id) || ids.contains(id)) {
      completion(
          {}, false,
          QCoreApplication::translate("PersonalWorkingCopyClient", "Duplicate or invalid event UUIDv7."));
      return;
    }
    ids.append(id);
    frames.append(QString::fromLatin1(events.at(i).toBase64()));
  }
  // The last check before sending. A refusal here is final and needs no recovery, because the
  // server has seen nothing.
  const QString inconsistent = validateMembership(transactions, changes, membership);
  if (!inconsistent.isEmpty()) {
    completion({}, false, inconsistent);
    return;
  }
  QJsonObject body{{QStringLiteral("sessionId"), sessionId},
                   {QStringLiteral("fencingToken"), fencingToken},
                   {QStringLiteral("expectedGeneration"), expectedGeneration},
                   {QStringLiteral("changes"), changesJson(changes)},
                   {QStringLiteral("events"), frames}};
  // The member is left out, not sent as an empty array, when the batch creates and removes
  // nothing.
  if (!membership.isEmpty()) {
    body.insert(QStringLiteral("membership"), membershipJson(membership));
  }
  // The handler keeps its own copies of ids, frames and changes, because recovery needs them after
  // the caller's references may have ended.
  request(
      target, "POST", savePath(draftId, "/save-events"), body,
      [this, target, draftId, generation, ids, events, changes, completion](const QJsonObject& reply,
                                                                            const QString& error) {
        if (!error.isEmpty()) {
          recoverEventSave(target, draftId, generation, ids, events, changes, error, completion);
          return;
        }
        QStringList accepted;
        // A missing or malformed list becomes an empty one. It then differs from ids, which has at
        // least one entry, so no separate type test is needed.
        const QJsonValue acceptedValue = reply.value(QLatin1String("acceptedEventIds"));
        for (const QJsonValue& value : acceptedValue.toArray()) {
          accepted.append(value.toString());
        }
        quint64 eventCount = 0;
        // Proof needs the right draft, the next generation, a journal at least as long as the
        // batch, and the same event ids in the same order. Three events sent with an event count
        // of 2 cannot be a true confirmation.
        const bool proven =
            reply.value(QLatin1String("id")).toString() == draftId &&
            reply.value(QLatin1String("generation")).toString() == decimalText(generation + 1) &&
            working_copy_detail::decimalValue(reply.value(QLatin1String("eventCount")).toString(),
                                              &eventCount) &&
            eventCount >= quint64(ids.size()) && accepted == ids;
        // The request reported no error, so the save may well have been applied; the draft is read
        // to settle it. There is no error text to pass on.
        if (!proven) {
          recoverEventSave(target, draftId, generation, ids, events, changes, QString(), completion);
          return;
        }
        completion({draftId, decimalText(generation + 1), decimalText(eventCount), ids}, false, QString());
      });
}

// Decides from the stored draft whether the batch took effect. It sends nothing but the read, so
// it cannot apply the batch a second time.
void PersonalWorkingCopyClient::recoverEventSave(const PersonalRepositoryTarget& target,
                                                 const QString& draftId, quint64 generation,
                                                 const QStringList& ids, const QList<QByteArray>& events,
                                                 const QList<PersonalWorkingCopyChange>& changes,
                                                 const QString& saveError, EventSaveCompletion completion) {
  reopen(target, draftId,
         [draftId, generation, ids, events, changes, saveError, completion](
             const PersonalWorkingCopyInfo& draft, const QString& lookup) {
           // If the draft cannot be read either, the result stays unconfirmed and the caller is
           // told to keep the events.
           if (!lookup.isEmpty()) {
             completion({}, false, notConfirmed(lookup));
             return;
           }
           // All four must hold. Matching records without the journal tail could come from another
           // save, and a matching journal without the records would leave the candidate state
           // unproven.
           const bool applied = draft.id == draftId && draft.generation == decimalText(generation + 1) &&
                                matchingChanges(draft.changes, changes) &&
                                journalEndsWith(draft.events, ids, events);
           if (!applied) {
             completion({}, false, notConfirmed(saveError));
             return;
           }
           // The event count is taken from the journal that was read, since there was no usable
           // reply to supply it. The flag is true to show that the result was recovered.
           completion({draftId, draft.generation, decimalText(quint64(draft.events.size())), ids}, true,
                      QString());
         });
}

// Sends one queued frame as a batch of its own and removes it from the queue once the server is
// known to hold it. Checks that need no server come first, then the save, then if necessary one
// more look at the draft. The completion receives the generation to use next.
void PersonalWorkingCopyClient::flushOldestQueuedEvent(const PersonalRepositoryTarget& target,
                                                       PersonalEditQueue& queue, const QString& draftId,
                                                       const QString& sessionId, const QString& fencingToken,
                                                       const QString& expectedGeneration,
                                                       const QList<PersonalWorkingCopyChange>& changes,
                                                       const QList<HydraulicDraftMembershipEdit>& membership,
                                                       FlushCompletion completion) {
  // The test for pending events protects the call to first below, which needs a non-empty list.
  if (!queue.isOpen() || queue.pending().isEmpty()) {
    completion({}, false,
               QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "No open personal edit queue with pending events."));
    return;
  }
  // Keeps an event recorded for one draft from being saved into another. Both the repository and
  // the draft must agree with the target.
  if (editing_detail::uuidText(queue.repositoryId()) != target.profile.repositoryId ||
      editing_detail::uuidText(queue.draftId()) != draftId) {
    completion({}, false,
               QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Editing queue repository or draft does not match Save target."));
    return;
  }
  // A copy, not a reference: the handlers below need the entry after the queue may have changed.
  const PersonalEditQueue::Entry entry = queue.pending().first();
  const std::optional<model::ModelEditTransaction> transaction =
      model::ModelEditTransactionCodec::decode(entry.frame);
  // The id stored beside the frame must be the id inside it. Otherwise a save would confirm one
  // event and the acknowledgement would remove another.
  if (!transaction || transaction->transactionUuid != entry.transactionId) {
    completion({}, false,
               QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Local editing event failed integrity check."));
    return;
  }
  // This loop runs before validateMembership so that a missing record can be reported with the
  // entity it concerns; the later check gives a general message.
  for (const model::ModelEntityEdit& edit : transaction->edits) {
    if (isRootEdit(edit)) {
      if (!edit.before || !edit.after) {
        completion(
            {}, false,
            QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid network-root event batch."));
        return;
      }
    } else if (!hasCandidate(changes, edit)) {
      completion(
          {}, false,
          QCoreApplication::translate("PersonalWorkingCopyClient",
                                      "Candidate record missing or mismatched for editing event entity %1.")
              .arg(editing_detail::uuidText(edit.entityUuid)));
      return;
    }
  }
  // sendEventSave repeats this check, but a refusal from there would reach the handler below as a
  // failed save and lead to a read of the draft. Here it ends the flush at once.
  const QString inconsistent = validateMembership({*transaction}, changes, membership);
  if (!inconsistent.isEmpty()) {
    completion({}, false, inconsistent);
    return;
  }
  const QString transactionText = editing_detail::uuidText(entry.transactionId);
  // The queue must outlive the completion, as the caller promised; it is held by reference.
  PersonalEditQueue* held = &queue;
  saveEventsRecovering(
      target, draftId, sessionId, fencingToken, expectedGeneration, changes, {entry.frame}, {*transaction},
      membership,
      [this, target, held, draftId, entry, transactionText, changes, completion](
          const PersonalWorkingCopyEventSaveResult& result, bool uncertain, const QString& error) {
        // An empty error covers both a direct confirmation and one recovered by recoverEventSave;
        // the flag tells them apart and is passed on.
        if (error.isEmpty()) {
          QString queueError;
          // The event leaves the queue after the save is confirmed and not before, because a
          // failed save would otherwise lose the edit. If the removal fails, the server has the
          // event while the queue still holds it, so the caller gets an error and no generation.
          if (!held->acknowledgePersisted(entry.transactionId, &queueError)) {
            completion({}, uncertain,
                       QCoreApplication::translate(
                           "PersonalWorkingCopyClient",
                           "ZOFTA saved the event, but its local queue acknowledgement failed: %1")
                           .arg(queueError));
            return;
          }
          completion(result.generation, uncertain, QString());
          return;
        }
        // A further read after saveEventsRecovering has given up. It does not compare the
        // generation, so it can recognise an event that is stored in a draft whose generation is
        // not the expected one.
        reopen(target, draftId,
               [held, entry, transactionText, changes, completion, error](
                   const PersonalWorkingCopyInfo& draft, const QString& lookup) {
                 // The batch was a single frame, so it is enough to look at the last journal
                 // event. Both id and bytes must match, and the records must be in the draft. The
                 // empty-journal test comes before the calls to last.
                 const bool saved = lookup.isEmpty() && !draft.events.isEmpty() &&
                                    draft.events.last().id == transactionText &&
                                    draft.events.last().payload == entry.frame &&
                                    matchingChanges(draft.changes, changes);
                 // Without proof the entry stays in the queue and the error of the save is
                 // reported, not that of the read.
                 if (!saved) {
                   completion({}, false, error);
                   return;
                 }
                 QString queueError;
                 // The same order as on the direct path: proof first, then removal. The flag is
                 // true here even with an error, since the event is known to be stored and just
                 // the local removal failed.
                 if (!held->acknowledgePersisted(entry.transactionId, &queueError)) {
                   completion({}, true,
                              QCoreApplication::translate(
                                  "PersonalWorkingCopyClient",
                                  "Recovered ZOFTA event, but local queue removal failed: %1")
                                  .arg(queueError));
                   return;
                 }
                 // Reports the generation that was read, not the expected one plus one, as the two
                 // may differ on this path.
                 completion(draft.generation, true, QString());
               });
      });
}

}  // namespace velto::app
