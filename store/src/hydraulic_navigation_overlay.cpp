#include "hydraulic_navigation_overlay.h"

#include "hydraulic_indexed_edits.h"

namespace velto::zofta::hydraulic {

RecordLookup overlayLookup(const NativeOverlay& overlay, RecordLookup base) {
  return [&overlay, base = std::move(base)](const ModelKey& key) -> std::optional<ModelRecord> {
    const auto found = overlay.find(key);
    return found != overlay.end() ? found->second : base(key);
  };
}

KeySet networkKeySet(const RecordLookup& lookup, const QUuid& network, const char* badRoot,
                     const char* badChunk, const char* repeatedChunk) {
  const ModelKey rootKey = keyFromUuid(network);
  const std::optional<ModelRecord> root = lookup(rootKey);
  if (!root || root->kind != kNetworkRootKind) {
    throwStorage(StorageErrorKind::Corruption, badRoot);
  }
  KeySet keys{rootKey};
  for (const ModelKey& chunkKey : root->references) {
    if (!keys.insert(chunkKey).second && repeatedChunk) {
      throwStorage(StorageErrorKind::Corruption, repeatedChunk);
    }
    const std::optional<ModelRecord> chunk = lookup(chunkKey);
    if (!chunk || chunk->kind != kMembershipChunkKind) {
      throwStorage(StorageErrorKind::Corruption, badChunk);
    }
    keys.insert(chunk->references.begin(), chunk->references.end());
  }
  return keys;
}

std::vector<ModelChange> prunedChanges(const NativeOverlay& overlay, const RecordLookup& base) {
  std::vector<ModelChange> changes;
  for (const auto& [key, record] : overlay) {
    // ModelRecord equality compares kind, references in order and payload.
    if (base(key) != record) {
      changes.push_back(ModelChange{key, record});
    }
  }
  return changes;
}

std::optional<ModelRecord> fieldStepRecord(const ModelRecord& prior, const QUuid& uuid, const Bytes& image) {
  const std::optional<std::size_t> collection = collectionOfStorageKind(prior.kind);
  if (!collection) {
    return std::nullopt;
  }
  ModelRecord next{prior.kind, prior.references, image};
  const std::optional<HydraulicEntity> entity = decodeEntity(next, *collection, uuid);
  if (!entity || !scalarOnlyChange(*entity, prior, uuid) ||
      bytesFromQByteArray(encodeEntity(*entity)) != image) {
    return std::nullopt;
  }
  return next;
}

}  // namespace velto::zofta::hydraulic
