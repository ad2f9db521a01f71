#include "hydraulic_merge_support.h"

#include <velto/store/hydraulic_network_merge.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace velto::zofta::hydraulic {

namespace {

// The base index of each base member's first occurrence.
QHash<QUuid, qsizetype> firstIndexes(const QList<QUuid>& base) {
  QHash<QUuid, qsizetype> indexes;
  indexes.reserve(base.size());
  // Walking backwards lets the first occurrence win.
  for (qsizetype i = base.size() - 1; i >= 0; --i) {
    indexes.insert(base[i], i);
  }
  return indexes;
}

// A side must keep the base members in base order and add nothing before the last of them.
void requireBaseOrder(const QList<QUuid>& side, const QHash<QUuid, qsizetype>& baseIndexes) {
  qsizetype last = -1;
  bool added = false;
  for (const QUuid& member : side) {
    const auto found = baseIndexes.constFind(member);
    if (found == baseIndexes.constEnd()) {
      added = true;
      continue;
    }
    if (added || found.value() <= last) {
      throwStorage(StorageErrorKind::Conflict, "membership ordering changes require explicit resolution");
    }
    last = found.value();
  }
}

QSet<QUuid> setOf(const QList<QUuid>& list) {
  return QSet<QUuid>(list.begin(), list.end());
}

}  // namespace

std::optional<std::pair<QUuid, std::uint64_t>> chunkHead(const ModelRecord& record) {
  const Bytes& payload = record.payload;
  if (record.kind != kMembershipChunkKind || payload.size() < 28) {
    return std::nullopt;
  }
  const auto u32 = [&](std::size_t at) {
    return (std::uint32_t(payload[at]) << 24) | (std::uint32_t(payload[at + 1]) << 16) |
           (std::uint32_t(payload[at + 2]) << 8) | std::uint32_t(payload[at + 3]);
  };
  const bool magic = payload[0] == 'V' && payload[1] == 'C' && payload[2] == 'K' && payload[3] == '2';
  if (!magic || u32(4) != 1 || u32(24) >= kCollectionCount) {
    return std::nullopt;
  }
  const QUuid network =
      QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(payload.data()) + 8, 16));
  return std::make_pair(network, std::uint64_t(u32(24)));
}

QList<QUuid> mergeOrderedMembers(const QList<QUuid>& base, const QList<QUuid>& target,
                                 const QList<QUuid>& source) {
  const QSet<QUuid> inBase = setOf(base);
  const QSet<QUuid> inTarget = setOf(target);
  const QSet<QUuid> inSource = setOf(source);
  if (!base.isEmpty()) {
    const QHash<QUuid, qsizetype> indexes = firstIndexes(base);
    requireBaseOrder(target, indexes);
    requireBaseOrder(source, indexes);
  }
  QList<QUuid> merged;
  QSet<QUuid> emitted;
  const auto put = [&](const QUuid& member) {
    if (!emitted.contains(member)) {
      emitted.insert(member);
      merged.append(member);
    }
  };
  for (const QUuid& member : base) {
    if (inTarget.contains(member) && inSource.contains(member)) {
      put(member);
    }
  }
  for (const QList<QUuid>* side : {&target, &source}) {
    for (const QUuid& member : *side) {
      if (!inBase.contains(member)) {
        put(member);
      }
    }
  }
  return merged;
}

namespace {

std::optional<ModelRecord> mergeChunkRecords(const ModelRecord& base, const ModelRecord& target,
                                             const ModelRecord& source) {
  const auto head = chunkHead(base);
  if (!head) {
    return std::nullopt;
  }
  const auto& [network, collection] = *head;
  const MemberChunk baseChunk = decodeChunk(base, network, collection);
  const MemberChunk targetChunk = decodeChunk(target, network, collection);
  const MemberChunk sourceChunk = decodeChunk(source, network, collection);
  QList<QUuid> members = mergeOrderedMembers(baseChunk.members, targetChunk.members, sourceChunk.members);
  if (members.isEmpty() || std::size_t(members.size()) > kChunkCapacity) {
    return std::nullopt;
  }
  return encodeChunk({network, collection, std::move(members)});
}

// The metadata taken when at most one side changed it (or both alike), or nothing.
const Manifest* metadataTemplate(const Manifest& base, const Manifest& target, const Manifest& source) {
  using Codec = model::ModelCodec<model::NetworkHydraulic>;
  const QByteArray baseImage = Codec::encode(base.network);
  const QByteArray targetImage = Codec::encode(target.network);
  const QByteArray sourceImage = Codec::encode(source.network);
  if (targetImage == sourceImage) {
    return targetImage == baseImage ? &source : &target;
  }
  if (targetImage == baseImage) {
    return &source;
  }
  if (sourceImage == baseImage) {
    return &target;
  }
  return nullptr;
}

std::optional<ModelRecord> mergeRootRecords(const ModelRecord& base, const ModelRecord& target,
                                            const ModelRecord& source) {
  const Manifest baseManifest = decodeManifest(qByteArrayFromBytes(base.payload));
  const Manifest targetManifest = decodeManifest(qByteArrayFromBytes(target.payload));
  const Manifest sourceManifest = decodeManifest(qByteArrayFromBytes(source.payload));
  if (targetManifest.network.uuid != baseManifest.network.uuid ||
      sourceManifest.network.uuid != baseManifest.network.uuid) {
    return std::nullopt;
  }
  const Manifest* metadata = metadataTemplate(baseManifest, targetManifest, sourceManifest);
  if (metadata == nullptr) {
    return std::nullopt;
  }
  Manifest merged;
  merged.network = metadata->network;
  for (std::size_t i = 0; i < kCollectionCount; ++i) {
    merged.chunks[i] =
        mergeOrderedMembers(baseManifest.chunks[i], targetManifest.chunks[i], sourceManifest.chunks[i]);
    merged.nextSerial[i] = std::max(targetManifest.nextSerial[i], sourceManifest.nextSerial[i]);
  }
  return rootRecord(merged);
}

}  // namespace

ModelRecord rootRecord(const Manifest& manifest) {
  return {kNetworkRootKind, chunkKeys(manifest), bytesFromQByteArray(encodeManifest(manifest))};
}

std::optional<ModelRecord> mergeHydraulicMembershipRecord(const ModelRecord& base, const ModelRecord& target,
                                                          const ModelRecord& source) {
  if (base.kind != target.kind || base.kind != source.kind) {
    return std::nullopt;
  }
  if (base.kind == kMembershipChunkKind) {
    return mergeChunkRecords(base, target, source);
  }
  if (base.kind == kNetworkRootKind) {
    return mergeRootRecords(base, target, source);
  }
  return std::nullopt;
}

namespace {

Manifest rootManifest(const ModelRecord& root) {
  return decodeManifest(qByteArrayFromBytes(root.payload));
}

// Whether one chunk of collection `c` of the network behind `root` lists `member`. A chunk that
// `lookup` does not hold is passed over, or refused with `missingChunk` when one is given.
bool networkLists(const MergeLookup& lookup, const Manifest& manifest, std::size_t c, const QUuid& member,
                  const char* missingChunk) {
  for (const QUuid& chunkId : manifest.chunks[c]) {
    const std::optional<ModelRecord> chunk = lookup(keyFromUuid(chunkId));
    if (!chunk) {
      if (missingChunk != nullptr) {
        throwStorage(StorageErrorKind::Corruption, missingChunk);
      }
      continue;
    }
    if (decodeChunk(*chunk, manifest.network.uuid, c).members.contains(member)) {
      return true;
    }
  }
  return false;
}

// Whether a network of the merged state already lists the entity.
bool currentlyListed(const MergeLookup& merged, const std::vector<ModelKey>& roots, std::size_t c,
                     const QUuid& member) {
  bool listed = false;
  for (const ModelKey& rootKey : roots) {
    const std::optional<ModelRecord> root = merged(rootKey);
    if (!root) {
      continue;
    }
    if (networkLists(merged, rootManifest(*root), c, member, nullptr)) {
      if (listed) {
        throwStorage(StorageErrorKind::Conflict, "entity belongs to multiple candidate networks");
      }
      listed = true;
    }
  }
  return listed;
}

// The key of the root, among the merged state's roots, whose network lists the entity on the side.
ModelKey historicalOwner(const MergeLookup& side, const std::vector<ModelKey>& roots, std::size_t c,
                         const QUuid& member) {
  std::optional<ModelKey> owner;
  for (const ModelKey& rootKey : roots) {
    const std::optional<ModelRecord> root = side(rootKey);
    if (!root || root->kind != kNetworkRootKind) {
      continue;
    }
    if (networkLists(side, rootManifest(*root), c, member, "missing historical membership chunk")) {
      if (owner) {
        throwStorage(StorageErrorKind::Conflict, "ambiguous historical entity ownership");
      }
      owner = rootKey;
    }
  }
  if (!owner) {
    throwStorage(StorageErrorKind::Conflict, "chosen entity has no historical network membership");
  }
  return *owner;
}

// Appends the entity to the last chunk of its collection, or opens a new chunk for it.
void restoreMember(const MergeLookup& merged, const MergeSetter& writer, const ModelKey& rootKey,
                   std::size_t c, const QUuid& member) {
  const std::optional<ModelRecord> root = merged(rootKey);
  if (!root) {
    throwStorage(StorageErrorKind::Conflict, "chosen entity has no historical network membership");
  }
  Manifest manifest = rootManifest(*root);
  const QUuid network = manifest.network.uuid;
  if (!manifest.chunks[c].isEmpty()) {
    const ModelKey lastKey = keyFromUuid(manifest.chunks[c].back());
    if (const std::optional<ModelRecord> last = merged(lastKey)) {
      MemberChunk chunk = decodeChunk(*last, network, c);
      if (std::size_t(chunk.members.size()) < kChunkCapacity) {
        chunk.members.append(member);
        writer(lastKey, encodeChunk(chunk));
        return;
      }
    }
  }
  const std::uint32_t serial = manifest.nextSerial[c];
  if (serial == std::numeric_limits<std::uint32_t>::max()) {
    throwStorage(StorageErrorKind::LimitExceeded, "membership serial exhausted while restoring entity");
  }
  manifest.nextSerial[c] = serial + 1;
  const QUuid chunkId = chunkUuid(network, c, serial);
  const ModelKey chunkKey = keyFromUuid(chunkId);
  if (merged(chunkKey)) {
    throwStorage(StorageErrorKind::Internal, "membership UUID collision during merge");
  }
  manifest.chunks[c].append(chunkId);
  writer(chunkKey, encodeChunk({network, c, {member}}));
  writer(rootKey, rootRecord(manifest));
}

void reconcileChoice(const MergeCandidate& candidate, const MergeSetter& writer,
                     const MergeLookup& targetHead, const MergeLookup& sourceHead,
                     const std::vector<ModelKey>& roots, const ModelKey& key, MergeChoiceSide side) {
  for (const MergeLookup* head : {&targetHead, &sourceHead}) {
    const std::optional<ModelRecord> record = (*head)(key);
    if (record && (record->kind == kNetworkRootKind || record->kind == kMembershipChunkKind)) {
      throwStorage(StorageErrorKind::InvalidInput, "internal membership records cannot be selected directly");
    }
  }
  const std::optional<ModelRecord> record = candidate.lookup(key);
  const std::optional<std::size_t> c = record ? collectionOfStorageKind(record->kind) : std::nullopt;
  if (!c) {
    return;  // deleted on the chosen side, or no entity
  }
  const QUuid member = uuidFromKey(key);
  if (currentlyListed(candidate.lookup, roots, *c, member)) {
    return;
  }
  const MergeLookup& chosen = side == MergeChoiceSide::source ? sourceHead : targetHead;
  const ModelKey owner = historicalOwner(chosen, roots, *c, member);
  restoreMember(candidate.lookup, writer, owner, *c, member);
}

}  // namespace

std::optional<std::string> reconcileExplicitHydraulicMembership(const MergeCandidate& candidate,
                                                                const MergeSetter& writer,
                                                                const MergeLookup& targetHead,
                                                                const MergeLookup& sourceHead,
                                                                const HydraulicObjectChoices& objectChoices) {
  try {
    std::vector<ModelKey> roots;
    candidate.forEach([&roots](const ModelKey& key, const ModelRecord& record) {
      if (record.kind == kNetworkRootKind) {
        roots.push_back(key);
      }
    });
    for (const auto& [key, side] : objectChoices) {
      reconcileChoice(candidate, writer, targetHead, sourceHead, roots, key, side);
    }
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

}  // namespace velto::zofta::hydraulic
