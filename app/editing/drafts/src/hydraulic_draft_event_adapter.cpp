/*
 * Applies a decoded transaction to a copy of the caller's network and hands the copy out only
 * after the last check. The public entry points lead to prepareFrame, where a flag chooses between
 * validating the whole network and only what was touched. Edits are dispatched by type text to
 * their collection and applied in frame order. The sorted member keys taken before the edits then
 * yield those after them, which serve the membership check, the narrower validation and the
 * references listed with each change.
 */
#include <velto/app/editing/hydraulic_draft_event_adapter.h>

#include "editing_support.h"
#include "hydraulic_collection_table.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/model_validation.h>

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace velto::app {

namespace {

using editing_detail::findUniqueRecord;
using editing_detail::forEachHydraulicCollection;
using editing_detail::uuidText;
using editing_detail::visitHydraulicCollection;

// Byte order of the UUIDs' fields; QUuid's own ordering looks at the variant first and is slow.
bool uuidLess(const QUuid& a, const QUuid& b) {
  if (a.data1 != b.data1) {
    return a.data1 < b.data1;
  }
  if (a.data2 != b.data2) {
    return a.data2 < b.data2;
  }
  if (a.data3 != b.data3) {
    return a.data3 < b.data3;
  }
  // The first three fields compare as numbers, which agrees with their big-endian byte order;
  // data4 is already a byte array, so memcmp gives the same order there.
  return std::memcmp(a.data4, b.data4, sizeof a.data4) < 0;
}

// A UUID as two integers in the byte order of its fields, with the collection holding it: sorting
// and searching these compares two words instead of calling memcmp for every pair.
struct DraftMemberKey {
  quint64 high = 0;
  quint64 low = 0;
  // Carried along but ignored by both comparisons, so a search key made with collection 0 still
  // finds the member, and the member found tells its real collection.
  quint16 collection = 0;

  friend bool operator<(const DraftMemberKey& a, const DraftMemberKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
  friend bool operator==(const DraftMemberKey& a, const DraftMemberKey& b) {
    return a.high == b.high && a.low == b.low;
  }
};

// Packs the fields from the most significant end, whatever the machine's byte order:
// 00000001-0002-0003-0405-060708090a0b gives high 0x0000000100020003 and low 0x0405060708090a0b.
DraftMemberKey draftMemberKey(const QUuid& uuid, quint16 collection = 0) {
  quint64 low = 0;
  for (const uchar byte : uuid.data4) {
    low = (low << 8) | byte;
  }
  return {(quint64(uuid.data1) << 32) | (quint64(uuid.data2) << 16) | uuid.data3, low, collection};
}

// The UUIDs of every entity of the eighteen collections, sorted; false at a null or repeated one.
// A sorted list rather than a hash set: its cost does not depend on how the UUIDs hash.
bool collectMemberIds(const model::NetworkHydraulic& network, std::vector<DraftMemberKey>& members) {
  members.clear();
  bool valid = true;
  forEachHydraulicCollection([&](const auto& entry) {
    for (const auto& record : network.*entry.member) {
      // A null UUID does not end the walk; it only makes the final result false.
      valid = valid && !record.uuid.isNull();
      members.push_back(draftMemberKey(record.uuid, quint16(entry.index)));
    }
  });
  std::sort(members.begin(), members.end());
  // Sorting makes equal UUIDs neighbours, even when they come from different collections, because
  // equality ignores the collection.
  return valid && std::adjacent_find(members.begin(), members.end()) == members.end();
}

// Needs `members` sorted by the key's own order, as collectMemberIds leaves it. The pointer leads
// into the vector and holds only until the vector changes.
const DraftMemberKey* findMember(const std::vector<DraftMemberKey>& members, const QUuid& uuid) {
  const DraftMemberKey key = draftMemberKey(uuid);
  const auto found = std::lower_bound(members.begin(), members.end(), key);
  // lower_bound gives the first key not less than the one sought, which may be a larger one or the
  // end, so both are ruled out here.
  return found != members.end() && *found == key ? &*found : nullptr;
}

bool isMember(const std::vector<DraftMemberKey>& members, const QUuid& uuid) {
  return findMember(members, uuid) != nullptr;
}

// What an edit did to the membership of its collection; None covers a record replaced in place.
enum class CollectionChange { None, Created, Removed };

// Applies one edit to the collection of its type. Both images replace the record, a before-image
// alone removes it, an after-image alone appends one, and neither is refused. This collection is
// written only once the edit's checks have passed, but edits applied earlier stay in the working
// network, so after a failure the caller must drop that network.
template <class T>
bool applyToCollection(QList<T>& collection, const model::ModelEntityEdit& edit, CollectionChange& change,
                       QString& error) {
  bool duplicate = false;
  const qsizetype index = findUniqueRecord(collection, edit.entityUuid, duplicate);
  if (duplicate) {
    error = QCoreApplication::translate("HydraulicDraftEventAdapter", "Duplicate model entity UUID");
    return false;
  }
  // A record must be present exactly when the edit has a before-image: index 3 without one would
  // create what exists, and index -1 with one would change what is not there. Past this point
  // index >= 0 also means that edit.before may be dereferenced.
  if ((index >= 0) != edit.before.has_value()) {
    error = QCoreApplication::translate("HydraulicDraftEventAdapter",
                                        "Event's before-image does not match the staged model");
    return false;
  }
  if (index >= 0) {
    // This covers removals too, so a record that differs from what the edit expected is not
    // dropped unnoticed.
    if (model::ModelCodec<T>::encode(collection.at(index)) != *edit.before) {
      error = QCoreApplication::translate("HydraulicDraftEventAdapter",
                                          "Stale or out-of-order event before-image");
      return false;
    }
    if (!edit.after) {
      collection.removeAt(index);
      change = CollectionChange::Removed;
      return true;
    }
  } else if (!edit.after) {
    // Reached only when the edit has neither image, since a before-image without a record was
    // refused above.
    error =
        QCoreApplication::translate("HydraulicDraftEventAdapter", "Cannot delete a missing hydraulic entity");
    return false;
  }
  QString decodeError;
  const auto decoded = model::ModelCodec<T>::decode(*edit.after, &decodeError);
  // The UUID check keeps an edit addressed to one entity from writing another over it. The round
  // trip matters because prepareFrame passes the edit's own bytes on as the payload: they must be
  // what the staged record encodes to.
  if (!decoded || decoded->uuid != edit.entityUuid || model::ModelCodec<T>::encode(*decoded) != *edit.after) {
    error = QCoreApplication::translate("HydraulicDraftEventAdapter",
                                        "Invalid or noncanonical hydraulic after-image: ") +
            decodeError;
    return false;
  }
  if (index >= 0) {
    // The record keeps its place in the collection, while a created one goes to the end, so the
    // order of creations in the frame decides their order there.
    collection[index] = *decoded;
    change = CollectionChange::None;
  } else {
    collection.append(*decoded);
    change = CollectionChange::Created;
  }
  return true;
}

// Requires both images and the network's own UUID, so a frame can change the root but neither
// create nor delete it.
bool applyFrameRootEdit(model::NetworkHydraulic& working, const model::ModelEntityEdit& edit,
                        QString& error) {
  if (edit.entityUuid != working.uuid || !edit.before || !edit.after ||
      model::hydraulicRootImage(working) != *edit.before) {
    error = QCoreApplication::translate("HydraulicDraftEventAdapter",
                                        "Stale or invalid hydraulic network-root event");
    return false;
  }
  QString rootError;
  const auto decoded = model::decodeHydraulicRootImage(*edit.after, &rootError);
  if (!decoded) {
    error = QCoreApplication::translate("HydraulicDraftEventAdapter", "Invalid network-root metadata: ") +
            QLatin1String(model::kInvalidRootImageMessage);
    return false;
  }
  if (!model::applyHydraulicRootMetadata(working, *decoded)) {
    error = QCoreApplication::translate("HydraulicDraftEventAdapter", "Invalid network-root metadata: ");
    return false;
  }
  return true;
}

}  // namespace

std::optional<model::ModelEditTransaction> HydraulicDraftEventAdapter::decodeFrame(const QByteArray& frame,
                                                                                   QString* error) {
  QString decodeError;
  std::optional<model::ModelEditTransaction> transaction =
      model::ModelEditTransactionCodec::decode(frame, &decodeError);
  // On success *error is left as it was; the preparations clear it in prepareFrame.
  if (!transaction && error) {
    *error = QCoreApplication::translate("HydraulicDraftEventAdapter", "Invalid MODEL editing event: ") +
             decodeError;
  }
  return transaction;
}

bool HydraulicDraftEventAdapter::prepareWithMembership(const QByteArray& frame,
                                                       model::NetworkHydraulic& network,
                                                       QList<PersonalWorkingCopyChange>& changes,
                                                       QList<HydraulicDraftMembershipEdit>& membership,
                                                       QString* error) {
  // A frame that does not decode stops here, with the reason decodeFrame gave and the outputs
  // untouched.
  const std::optional<model::ModelEditTransaction> transaction = decodeFrame(frame, error);
  return transaction && prepareFrame(*transaction, network, changes, membership, error, false);
}

bool HydraulicDraftEventAdapter::prepareOnValidNetwork(const QByteArray& frame,
                                                       model::NetworkHydraulic& network,
                                                       QList<PersonalWorkingCopyChange>& changes,
                                                       QList<HydraulicDraftMembershipEdit>& membership,
                                                       QString* error) {
  const std::optional<model::ModelEditTransaction> transaction = decodeFrame(frame, error);
  return transaction && prepareFrame(*transaction, network, changes, membership, error, true);
}

bool HydraulicDraftEventAdapter::prepareWithMembership(const model::ModelEditTransaction& transaction,
                                                       model::NetworkHydraulic& network,
                                                       QList<PersonalWorkingCopyChange>& changes,
                                                       QList<HydraulicDraftMembershipEdit>& membership,
                                                       QString* error) {
  return prepareFrame(transaction, network, changes, membership, error, false);
}

bool HydraulicDraftEventAdapter::prepareOnValidNetwork(const model::ModelEditTransaction& transaction,
                                                       model::NetworkHydraulic& network,
                                                       QList<PersonalWorkingCopyChange>& changes,
                                                       QList<HydraulicDraftMembershipEdit>& membership,
                                                       QString* error) {
  return prepareFrame(transaction, network, changes, membership, error, true);
}

bool HydraulicDraftEventAdapter::prepareFrame(const model::ModelEditTransaction& transaction,
                                              model::NetworkHydraulic& network,
                                              QList<PersonalWorkingCopyChange>& changes,
                                              QList<HydraulicDraftMembershipEdit>& membership, QString* error,
                                              bool networkValid) {
  if (error) {
    error->clear();
  }
  QString failure;
  const auto fail = [&](const QString& message) {
    if (error) {
      *error = message;
    }
    return false;
  };
  // The collections are implicitly shared lists, so this copy shares their storage, and only a
  // collection that an edit writes to gets storage of its own.
  model::NetworkHydraulic working = network;
  QList<PersonalWorkingCopyChange> newChanges;
  QList<HydraulicDraftMembershipEdit> newMembership;
  std::vector<DraftMemberKey> before;
  // Checked before any edit, because the key arithmetic below relies on each UUID naming one
  // member of the whole network.
  if (!collectMemberIds(working, before)) {
    return fail(
        QCoreApplication::translate("HydraulicDraftEventAdapter", "Null or duplicate hydraulic member UUID"));
  }

  QSet<QUuid> touched;
  QList<model::HydraulicChangedEntity> changedEntities;
  bool rootChanged = false;
  for (const model::ModelEntityEdit& edit : transaction.edits) {
    // One edit at most per UUID, whatever its type. A frame therefore cannot remove and create the
    // same UUID, which keeps the removed and inserted keys below disjoint and free of repeats.
    if (edit.entityUuid.isNull() || touched.contains(edit.entityUuid)) {
      return fail(
          QCoreApplication::translate("HydraulicDraftEventAdapter", "Duplicate or null event entity UUID"));
    }
    touched.insert(edit.entityUuid);
    if (edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType)) {
      if (!applyFrameRootEdit(working, edit, failure)) {
        return fail(failure);
      }
      // A root edit adds neither a record change nor a membership edit; this flag is how the
      // narrower validation learns of it.
      rootChanged = true;
      continue;
    }
    bool applied = false;
    CollectionChange change = CollectionChange::None;
    quint16 kind = 0;
    quint16 collectionIndex = 0;
    // The visitor runs for one collection at most. `known` tells whether the type text matched,
    // `applied` whether the edit fitted the staged records, so the two refusals stay distinct.
    const bool known = visitHydraulicCollection(edit.entityType, [&](const auto& entry) {
      kind = entry.storageKind;
      collectionIndex = quint16(entry.index);
      applied = applyToCollection(working.*entry.member, edit, change, failure);
    });
    if (!known) {
      return fail(
          QCoreApplication::translate("HydraulicDraftEventAdapter", "Unsupported hydraulic entity type: ") +
          edit.entityType);
    }
    if (!applied) {
      return fail(failure);
    }
    // Removed entities are listed as well, so that validation hears of every entity the frame
    // touched.
    changedEntities.append({edit.entityUuid, collectionIndex});
    // The references stay empty here, because they can be resolved only against the members after
    // the whole frame.
    newChanges.append(PersonalWorkingCopyChange{
        uuidText(edit.entityUuid), !edit.after.has_value(), kind, {}, edit.after.value_or(QByteArray())});
    if (change != CollectionChange::None) {
      newMembership.append(HydraulicDraftMembershipEdit{working.uuid, edit.entityUuid, kind, collectionIndex,
                                                        edit.after.has_value()});
    }
  }

  // The members after the frame are those before it, less the removed, plus the created: each
  // membership edit stems from one record actually removed from or appended to its collection,
  // and the root edit leaves the collections alone. A created UUID already held anywhere in the
  // network is the one way the result can repeat a UUID.
  std::vector<DraftMemberKey> removed;
  std::vector<DraftMemberKey> inserted;
  for (const HydraulicDraftMembershipEdit& edit : std::as_const(newMembership)) {
    // applyToCollection searches only the collection of the edit's type, so a created UUID that
    // another collection holds gets as far as this.
    if (edit.inserted && isMember(before, edit.entityId)) {
      return fail(QCoreApplication::translate("HydraulicDraftEventAdapter",
                                              "Null or duplicate hydraulic member UUID"));
    }
    (edit.inserted ? inserted : removed).push_back(draftMemberKey(edit.entityId, edit.collectionIndex));
  }
  // set_difference and inplace_merge below both need sorted ranges, and the edits come in frame
  // order.
  std::sort(removed.begin(), removed.end());
  std::sort(inserted.begin(), inserted.end());
  std::vector<DraftMemberKey> after;
  after.reserve(before.size() + inserted.size());
  // With members 10, 20, 30, removed 20 and inserted 15, this leaves 10, 30; appending gives 10,
  // 30, 15 and the merge 10, 15, 30. The kept keys are copied from `before`, so they retain their
  // collection.
  std::set_difference(before.begin(), before.end(), removed.begin(), removed.end(),
                      std::back_inserter(after));
  // Held as a count, because the insertion invalidates the old end iterator.
  const auto kept = after.end() - after.begin();
  after.insert(after.end(), inserted.begin(), inserted.end());
  std::inplace_merge(after.begin(), after.begin() + kept, after.end());
  for (const HydraulicDraftMembershipEdit& edit : std::as_const(newMembership)) {
    // The network's own UUID is not among the member keys, so it is here that an entity carrying
    // it is refused, when created or removed.
    const bool consistent =
        !edit.networkId.isNull() && edit.entityId != edit.networkId &&
        (edit.inserted ? !isMember(before, edit.entityId) && isMember(after, edit.entityId)
                       : isMember(before, edit.entityId) && !isMember(after, edit.entityId));
    if (!consistent) {
      return fail(QCoreApplication::translate("HydraulicDraftEventAdapter",
                                              "Inconsistent hydraulic membership intent"));
    }
  }

  // On a network known to be valid only what the frame touched needs looking at.
  const model::HydraulicValidationResult validation =
      networkValid ? model::validateHydraulicNetworkChange(
                         working, changedEntities, rootChanged,
                         [&after](const QUuid& uuid) {
                           // Answers with one bit for the collection that holds the UUID after the
                           // frame: index 4 gives 16, and a removed or unknown UUID gives 0.
                           // Eighteen collections fit in the 32 bits.
                           const DraftMemberKey* member = findMember(after, uuid);
                           return member != nullptr ? quint32(1) << member->collection : quint32(0);
                         })
                   : model::validateHydraulicNetworkWithDependencies(working);
  if (!validation.report.issues.isEmpty()) {
    return fail(
        QCoreApplication::translate("HydraulicDraftEventAdapter", "Invalid staged hydraulic model: ") +
        validation.report.summary());
  }
  // The entities of the kept changes, sorted, so that each dependency costs one short search.
  std::vector<std::pair<QUuid, qsizetype>> changed;
  for (qsizetype i = 0; i < newChanges.size(); ++i) {
    if (!newChanges.at(i).deleted) {
      // The index is kept because sorting reorders these pairs, while newChanges must stay in
      // frame order.
      changed.emplace_back(QUuid::fromString(newChanges.at(i).uuid), i);
    }
  }
  const auto byUuid = [](const std::pair<QUuid, qsizetype>& a, const std::pair<QUuid, qsizetype>& b) {
    return uuidLess(a.first, b.first);
  };
  std::sort(changed.begin(), changed.end(), byUuid);
  if (!changed.empty()) {
    for (const model::HydraulicDependency& dependency : validation.dependencies) {
      // The 0 is only a filler, as byUuid compares the UUIDs alone.
      const auto found = std::lower_bound(changed.begin(), changed.end(),
                                          std::pair<QUuid, qsizetype>(dependency.source_uuid, 0), byUuid);
      // Skips dependencies whose source is not a kept change, where the search ends on a larger
      // UUID or the end, and those whose target is not a member after the frame.
      if (found == changed.end() || found->first != dependency.source_uuid ||
          !isMember(after, dependency.source_uuid) || !isMember(after, dependency.target_uuid)) {
        continue;
      }
      newChanges[found->second].references.append(uuidText(dependency.target_uuid));
    }
    for (PersonalWorkingCopyChange& change : newChanges) {
      // unique drops only neighbouring repeats, so the sort must come first: a record that refers
      // to B, A and B again ends with A, B.
      std::sort(change.references.begin(), change.references.end());
      change.references.erase(std::unique(change.references.begin(), change.references.end()),
                              change.references.end());
    }
  }

  // Nothing after this point can refuse, so the three outputs change together.
  network = std::move(working);
  changes = std::move(newChanges);
  membership = std::move(newMembership);
  return true;
}

bool HydraulicDraftEventAdapter::prepare(const QByteArray& frame, model::NetworkHydraulic& network,
                                         QList<PersonalWorkingCopyChange>& changes, QString* error) {
  // prepareWithMembership writes its network as soon as it succeeds, but the membership refusal
  // comes only afterwards, so it is given a copy to keep the caller's network untouched.
  model::NetworkHydraulic working = network;
  QList<PersonalWorkingCopyChange> newChanges;
  QList<HydraulicDraftMembershipEdit> membership;
  if (!prepareWithMembership(frame, working, newChanges, membership, error)) {
    return false;
  }
  // Replacements and root edits leave this list empty; a single creation or removal refuses the
  // whole frame.
  if (!membership.isEmpty()) {
    if (error) {
      *error = QCoreApplication::translate(
          "HydraulicDraftEventAdapter",
          "Hydraulic membership changes require server-side atomic membership materialization");
    }
    return false;
  }
  network = std::move(working);
  changes = std::move(newChanges);
  return true;
}

}  // namespace velto::app
