#pragma once

// The stored form of a network inside the store: the manifest "VNX5" version 2 (the root record's
// payload), the membership chunk "VCK2" version 1, derived chunk UUIDs, the reference index
// between members, and the readers of stored membership. Shared by the save, the loads and the
// fuzzers; all big-endian, UUIDs in RFC 4122 byte order.

#include <velto/model/model_codec.h>
#include <velto/model/model_validation.h>
#include <velto/store/hydraulic_collections.h>
#include <velto/store/hydraulic_network_persistence.h>
#include <velto/store/storage_error.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace velto::zofta::hydraulic {

inline constexpr std::uint64_t kManifestLimit = 268435456;
inline constexpr std::size_t kChunkCapacity = 256;

struct Manifest {
  model::NetworkHydraulic network;                     // root fields, collections empty
  std::array<QList<QUuid>, kCollectionCount> members;  // never encoded
  std::array<QList<QUuid>, kCollectionCount> chunks;   // chunk UUIDs in chunk order
  std::array<std::uint32_t, kCollectionCount> nextSerial{};
};

struct MemberChunk {
  QUuid network;
  std::uint64_t collection = 0;
  QList<QUuid> members;
};

using KeySet = std::set<ModelKey>;
using KeyPair = std::pair<ModelKey, ModelKey>;
// Sorted pairs (referencing member key, referenced member key) without repeats.
using DependencyIndex = std::vector<KeyPair>;

[[noreturn]] void throwStorage(StorageErrorKind kind, const std::string& message);

QByteArray encodeManifest(const Manifest& manifest);
Manifest decodeManifest(const QByteArray& bytes);
ModelRecord encodeChunk(const MemberChunk& chunk);
MemberChunk decodeChunk(const ModelRecord& record, const QUuid& network, std::uint64_t collection);
QUuid chunkUuid(const QUuid& network, std::uint64_t collection, std::uint32_t serial);
std::vector<ModelKey> chunkKeys(const Manifest& manifest);
void checkRoot(const Manifest& manifest, const ModelRecord& root);
KeySet memberKeys(const Manifest& manifest);
bool validCatalogueRecord(const ModelRecord& record, const QUuid& uuid);

// The manifest of a network: root fields, members in list order, no chunks, serials 0.
Manifest manifestFor(const model::NetworkHydraulic& network);
// The chunks `buildChunks` writes for a collection of `members` entities.
inline std::size_t chunkCountFor(std::size_t members) {
  return (members + kChunkCapacity - 1) / kChunkCapacity;
}
// Appends one chunk change per 256 members of each collection, numbering on from `nextSerial`.
void buildChunks(Manifest& manifest, std::vector<ModelChange>& changes);
// The chunk and root records a whole encoding of `network` writes, in that order (its member
// records are the rest); the network is not validated here.
std::vector<ModelChange> wholeNetworkStructureChanges(const model::NetworkHydraulic& network);

// --- References.
DependencyIndex indexedDependencies(const QList<model::HydraulicDependency>& dependencies,
                                    const KeySet& members);
std::vector<ModelKey> entityReferences(const DependencyIndex& index, const ModelKey& key);
std::vector<ModelKey> physicalReferences(const HydraulicEntity& entity);
std::vector<ModelKey> dependentReferences(const HydraulicEntity& entity);
std::vector<ModelKey> scalarReferences(const HydraulicEntity& entity);
std::vector<ModelKey> membershipReferences(const HydraulicEntity& entity);
bool scalarOnlyChange(const HydraulicEntity& entity, const ModelRecord& stored, const QUuid& uuid);

// --- Stored membership.

// Fills `manifest.members` from its chunks (one collection or all); a limit applies after each
// chunk of a collection.
void loadMembersUsing(const RecordLookup& lookup, Manifest& manifest, std::optional<std::size_t> collection,
                      std::optional<std::uint64_t> limit = std::nullopt);
void loadMembersAtRevision(Repository& repository, const ProjectId& project, const RevisionId& revision,
                           Manifest& manifest, std::optional<std::size_t> collection, std::uint64_t limit);

using ReferrerLookup = std::function<std::vector<ModelKey>(const ModelKey&)>;
// The one chunk of the network's current membership that owns the entity, or nothing.
std::optional<ModelKey> ownerChunkUsing(const RecordLookup& lookup, const ReferrerLookup& referrers,
                                        const QUuid& network, const ModelKey& entity);
// The same with the network's root record at hand and its manifest decoded on demand.
std::optional<ModelKey> ownerChunkIn(const ModelRecord& root,
                                     const std::function<const Manifest&()>& manifestOf,
                                     const RecordLookup& lookup, const ReferrerLookup& referrers,
                                     const QUuid& network, const ModelKey& entity);
std::optional<ModelKey> ownerChunkAtRevision(Repository& repository, const ProjectId& project,
                                             const RevisionId& revision, const QUuid& network,
                                             const ModelKey& entity);

// Reads and decodes the members of one collection in list order, appending the entities and
// their stored reference pairs.
template <class T>
void restoreEntities(Repository& repository, const ProjectId& project, const RevisionId& revision,
                     const QList<QUuid>& members, std::uint16_t kind, QList<T>& out,
                     std::vector<KeyPair>& references);

inline QByteArrayView payloadView(const ModelRecord& record) {
  return QByteArrayView(reinterpret_cast<const char*>(record.payload.data()),
                        qsizetype(record.payload.size()));
}

// The texts by which the loads and the merged snapshot validation refuse what they read.
struct LoadMessages {
  const char* rootMismatch;
  const char* missingEntity;
  const char* invalidEntity;
  const char* invalidNetwork;
  const char* references;
  bool quotesDecoder = true;  // whether `invalidEntity` is followed by the decoder's text
};

// Reads the members in list order: each record must exist with `kind` and hold the canonical
// image of exactly that member; its references become stored pairs.
template <class T>
void restoreMembers(const RecordLookup& lookup, const QList<QUuid>& members, std::uint16_t kind,
                    QList<T>& out, std::vector<KeyPair>& references, const LoadMessages& messages) {
  out.reserve(out.size() + members.size());
  for (const QUuid& member : members) {
    const ModelKey key = keyFromUuid(member);
    const std::optional<ModelRecord> record = lookup(key);
    if (!record || record->kind != kind) {
      throwStorage(StorageErrorKind::Corruption, messages.missingEntity);
    }
    QString error;
    std::optional<T> entity = model::ModelCodec<T>::decode(payloadView(*record), &error);
    if (!entity || entity->uuid != member) {
      throwStorage(StorageErrorKind::Corruption,
                   messages.invalidEntity + (messages.quotesDecoder ? error.toStdString() : std::string()));
    }
    // A payload that re-encodes differently would compare unequal to the network it loads as.
    if (model::ModelCodec<T>::encode(*entity) != payloadView(*record)) {
      throwStorage(StorageErrorKind::Corruption, messages.invalidEntity);
    }
    for (const ModelKey& reference : record->references) {
      references.emplace_back(key, reference);
    }
    out.append(std::move(*entity));
  }
}

// Validates a network assembled from stored records and requires the stored reference pairs
// (sorted here) to be exactly the dependencies among `members`.
void proveCombinedNetwork(const model::NetworkHydraulic& network, const KeySet& members,
                          std::vector<KeyPair>& stored, const LoadMessages& messages);

// The reverse references of one revision, resolved once.
ReferrerLookup revisionReferrers(Repository& repository, const ProjectId& project,
                                 const RevisionId& revision);

}  // namespace velto::zofta::hydraulic
