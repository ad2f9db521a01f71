#include "hydraulic_indexed_edits.h"

#include <map>
#include <set>

namespace velto::zofta::hydraulic {

namespace {

struct Removal {
  ModelKey ownerChunk{};
  std::uint64_t collection = 0;
};

// The collection of a stored member about to be deleted, when its record is one that an intact
// network stores for it.
std::optional<std::size_t> deletedCollection(const ModelRecord& record, const QUuid& uuid) {
  const auto collection = collectionOfStorageKind(record.kind);
  if (!collection) {
    return std::nullopt;
  }
  if (*collection < 8) {
    return validCatalogueRecord(record, uuid) ? collection : std::nullopt;
  }
  const auto entity = decodeEntity(record, *collection, uuid);
  if (!entity || membershipReferences(*entity) != record.references) {
    return std::nullopt;
  }
  return collection;
}

// The network's own settings name these entities (default patterns and the like).
std::set<QUuid> rootReferenced(const Manifest& manifest) {
  std::set<QUuid> referenced;
  for (const auto& reference : model::hydraulicReferences(manifest.network)) {
    if (reference.source_uuid == manifest.network.uuid && !reference.target_uuid.isNull()) {
      referenced.insert(reference.target_uuid);
    }
  }
  return referenced;
}

// The chunks that the batch edits, read and decoded once each.
class EditedChunks {
public:
  EditedChunks(const RecordLookup& loadRecord, const QUuid& network)
      : loadRecord_(loadRecord), network_(network) {}

  MemberChunk& editable(const ModelKey& key, std::uint64_t collection) {
    auto found = chunks_.find(key);
    if (found != chunks_.end()) {
      if (!found->second) {
        throwStorage(StorageErrorKind::Internal, "membership chunk removed twice");
      }
      return *found->second;
    }
    const auto record = loadRecord_(key);
    if (!record) {
      throwStorage(StorageErrorKind::Corruption, "missing chunk while editing membership");
    }
    return *chunks_.emplace(key, decodeChunk(*record, network_, collection)).first->second;
  }
  bool holds(const ModelKey& key) const { return chunks_.count(key) != 0; }
  MemberChunk& open(const ModelKey& key, std::uint64_t collection) {
    return *chunks_.emplace(key, MemberChunk{network_, collection, {}}).first->second;
  }
  void remove(const ModelKey& key) { chunks_[key].reset(); }
  void appendChanges(std::vector<ModelChange>& changes) const {
    for (const auto& [key, chunk] : chunks_) {
      changes.push_back({key, chunk ? std::optional<ModelRecord>(encodeChunk(*chunk)) : std::nullopt});
    }
  }

private:
  const RecordLookup& loadRecord_;
  QUuid network_;
  std::map<ModelKey, std::optional<MemberChunk>> chunks_;
};

// The batch as creations of unused UUIDs and deletions of consistent members, by key; nothing
// when it holds anything else.
struct MembershipEdits {
  std::map<ModelKey, const HydraulicEntityChange*> creations;
  std::map<ModelKey, Removal> removals;
};

std::optional<MembershipEdits> classifyMembershipEdits(const RecordLookup& loadRecord,
                                                       const OwnerChunkLookup& ownerChunk,
                                                       const QUuid& network, const Manifest& manifest,
                                                       const std::vector<HydraulicEntityChange>& changes) {
  MembershipEdits edits;
  auto& creations = edits.creations;
  auto& removals = edits.removals;
  KeySet seen;
  for (const HydraulicEntityChange& change : changes) {
    if (change.uuid.isNull() || change.uuid == network) {
      return std::nullopt;
    }
    const ModelKey key = keyFromUuid(change.uuid);
    if (!seen.insert(key).second) {
      return std::nullopt;
    }
    if (change.payload) {
      if (change.payload->valueless_by_exception() || entityUuid(*change.payload) != change.uuid ||
          loadRecord(key)) {
        return std::nullopt;
      }
      const auto report = validateEntity(*change.payload);
      if (!report.issues.isEmpty()) {
        throwStorage(StorageErrorKind::InvalidInput,
                     "invalid hydraulic membership insertion: " + report.summary().toStdString());
      }
      creations.emplace(key, &change);
      continue;
    }
    const auto record = loadRecord(key);
    const auto collection = record ? deletedCollection(*record, change.uuid) : std::nullopt;
    const auto owner = collection ? ownerChunk(key) : std::nullopt;
    if (!owner || !manifest.chunks[*collection].contains(uuidFromKey(*owner))) {
      return std::nullopt;
    }
    removals.emplace(key, Removal{*owner, *collection});
  }
  return edits;
}

// Nothing that survives may still need a deleted entity.
bool removalsUnreferenced(const Manifest& manifest, const ReferrerLookup& referrers,
                          const std::map<ModelKey, Removal>& removals) {
  if (!removals.empty()) {
    const std::set<QUuid> referenced = rootReferenced(manifest);
    for (const auto& [key, removal] : removals) {
      if (referenced.count(uuidFromKey(key)) != 0) {
        return false;
      }
      const std::vector<ModelKey> from = referrers(key);
      bool ownerSeen = false;
      for (const ModelKey& referrer : from) {
        if (referrer == removal.ownerChunk) {
          ownerSeen = true;
        } else if (removals.count(referrer) == 0) {
          return false;
        }
      }
      if (!ownerSeen) {
        return false;
      }
    }
  }
  return true;
}

// Every reference of a created entity names a member that stays or one created with it.
bool creationsResolve(const RecordLookup& loadRecord, const OwnerChunkLookup& ownerChunk,
                      const MembershipEdits& edits) {
  const auto& creations = edits.creations;
  const auto& removals = edits.removals;
  ReferenceTargets targets;
  targets.resolves = [&](const QUuid& uuid, KindSet kinds) {
    if (uuid.isNull()) {
      return true;
    }
    const ModelKey key = keyFromUuid(uuid);
    if (removals.count(key) != 0) {
      return false;
    }
    if (const auto created = creations.find(key); created != creations.end()) {
      return hasKind(kinds, kHydraulicCollections[created->second->payload->index()].storageKind);
    }
    const auto record = loadRecord(key);
    return record && hasKind(kinds, record->kind) && ownerChunk(key).has_value();
  };
  targets.pipe = [&](const QUuid& uuid) -> std::optional<model::HydraulicLinkPipe> {
    const ModelKey key = keyFromUuid(uuid);
    if (const auto created = creations.find(key); created != creations.end()) {
      const auto* pipe = std::get_if<model::HydraulicLinkPipe>(&*created->second->payload);
      return pipe != nullptr ? std::optional(*pipe) : std::nullopt;
    }
    return storedPipe(loadRecord(key), uuid);
  };
  for (const auto& [key, change] : creations) {
    if (!entityReferencesResolve(*change->payload, targets)) {
      return false;
    }
  }
  return true;
}

// The batch applied in its order: each creation joins the last chunk of its collection with room
// (or a new one), each deletion leaves its chunk (an emptied chunk goes); then the edited chunks
// in key order. The manifest follows its chunks.
std::vector<ModelChange> applyMembershipEdits(const RecordLookup& loadRecord, const QUuid& network,
                                              Manifest& manifest, const MembershipEdits& edits,
                                              const std::vector<HydraulicEntityChange>& changes) {
  const std::map<ModelKey, Removal>& removals = edits.removals;
  EditedChunks chunks(loadRecord, network);
  std::vector<ModelChange> out;
  out.reserve(changes.size() + 8);
  for (const HydraulicEntityChange& change : changes) {
    const ModelKey key = keyFromUuid(change.uuid);
    if (change.payload) {
      const std::size_t c = change.payload->index();
      MemberChunk* target = nullptr;
      if (!manifest.chunks[c].isEmpty()) {
        MemberChunk& last = chunks.editable(keyFromUuid(manifest.chunks[c].back()), c);
        if (std::size_t(last.members.size()) < kChunkCapacity) {
          target = &last;
        }
      }
      if (target == nullptr) {
        const std::uint32_t serial = manifest.nextSerial[c];
        if (serial == 0xFFFFFFFFu) {
          throwStorage(StorageErrorKind::LimitExceeded, "hydraulic chunk serial exhausted");
        }
        manifest.nextSerial[c] = serial + 1;
        const QUuid chunkId = chunkUuid(network, c, serial);
        const ModelKey chunkKey = keyFromUuid(chunkId);
        if (loadRecord(chunkKey) || chunks.holds(chunkKey)) {
          throwStorage(StorageErrorKind::Internal, "hydraulic membership chunk ID collision");
        }
        manifest.chunks[c].append(chunkId);
        target = &chunks.open(chunkKey, c);
      }
      target->members.append(change.uuid);
      const QByteArray image = encodeEntity(*change.payload);
      if (image.isEmpty()) {
        throwStorage(StorageErrorKind::Internal, "cannot encode inserted entity");
      }
      out.push_back({key, ModelRecord{kHydraulicCollections[c].storageKind,
                                      membershipReferences(*change.payload), bytesFromQByteArray(image)}});
      continue;
    }
    const Removal& removal = removals.at(key);
    MemberChunk& chunk = chunks.editable(removal.ownerChunk, removal.collection);
    if (chunk.members.removeAll(change.uuid) != 1) {
      throwStorage(StorageErrorKind::Corruption, "member missing from declared membership chunk");
    }
    if (chunk.members.isEmpty()) {
      chunks.remove(removal.ownerChunk);
      if (manifest.chunks[removal.collection].removeAll(uuidFromKey(removal.ownerChunk)) == 0) {
        throwStorage(StorageErrorKind::Corruption, "membership chunk not declared by manifest");
      }
    }
    out.push_back({key, std::nullopt});
  }

  // The edited chunks in key order.
  chunks.appendChanges(out);
  return out;
}

}  // namespace

std::optional<RevisionId> tryIndexedMembershipEditsUsing(const RecordLookup& loadRecord,
                                                         const ReferrerLookup& referrers,
                                                         const OwnerChunkLookup& ownerChunk,
                                                         const ChangeCommitter& commit, const QUuid& network,
                                                         const std::vector<HydraulicEntityChange>& changes,
                                                         HydraulicEditDiagnostics* diagnostics) {
  // The root as an intact network stores it.
  const ModelKey rootKey = keyFromUuid(network);
  const auto root = loadRecord(rootKey);
  if (!root || root->kind != kNetworkRootKind) {
    return std::nullopt;
  }
  Manifest manifest = decodeManifest(qByteArrayFromBytes(root->payload));
  if (manifest.network.uuid != network) {
    return std::nullopt;
  }
  checkRoot(manifest, *root);
  const std::optional<MembershipEdits> edits =
      classifyMembershipEdits(loadRecord, ownerChunk, network, manifest, changes);
  if (!edits || !removalsUnreferenced(manifest, referrers, edits->removals) ||
      !creationsResolve(loadRecord, ownerChunk, *edits)) {
    return std::nullopt;
  }
  // From here on nothing declines.
  std::vector<ModelChange> out = applyMembershipEdits(loadRecord, network, manifest, *edits, changes);
  // The root when its manifest or chunk set changed.
  const Bytes payload = bytesFromQByteArray(encodeManifest(manifest));
  std::vector<ModelKey> references = chunkKeys(manifest);
  if (payload != root->payload || references != root->references) {
    out.push_back({rootKey, ModelRecord{kNetworkRootKind, std::move(references), payload}});
  }
  const RevisionId revision = commit(std::move(out));
  if (diagnostics != nullptr) {
    diagnostics->indexedMembershipEdits = true;
    diagnostics->indexedChangeCount = changes.size();
  }
  return revision;
}

}  // namespace velto::zofta::hydraulic
