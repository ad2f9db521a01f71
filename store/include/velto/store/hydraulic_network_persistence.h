#pragma once

// A hydraulic network kept in a project's versioned store as plain model records: one record per
// entity keyed by the entity's UUID, one network root record keyed by the network's UUID whose
// payload is the manifest "VNX5", and membership chunk records "VCK2" that list, in network order,
// which entities belong to which collection. Keys are the UUIDs' RFC 4122 bytes, ordered as
// unsigned byte strings. Every failure is a `StorageError`; nothing here keeps state or takes a
// lock of its own.

#include <velto/model/hydraulic_collections.h>
#include <velto/model/network_hydraulic.h>
#include <velto/store/history_types.h>
#include <velto/store/model_record.h>
#include <velto/store/object_id.h>
#include <velto/store/repository.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace velto::zofta::hydraulic {

// Storage kinds of the two records that belong to the network itself.
inline constexpr std::uint16_t kNetworkRootKind = 100;
inline constexpr std::uint16_t kMembershipChunkKind = 101;
inline constexpr std::size_t kCollectionCount = model::kHydraulicCollectionCount;

// The collection index: the position of the collection in NetworkHydraulic.
using HydraulicEntityType = model::HydraulicCollectionId;

// One entity; the alternative's index is its collection index.
using HydraulicEntity = model::HydraulicCollectionRecords<std::variant>;

// The one table between the three numberings of a collection: its index (the row), its field
// name, the storage kind of its entity records and the field-merge type key. Storage kinds put
// nodes first, collection indexes put the catalogue first.
using HydraulicCollection = model::HydraulicCollectionRow;
inline constexpr const auto& kHydraulicCollections = model::kHydraulicCollectionRows;

// The collection index of an entity storage kind (1 to 18), or nothing.
std::optional<std::size_t> collectionOfStorageKind(std::uint16_t kind);

// A record lookup: the record under a key, or nothing.
using RecordLookup = std::function<std::optional<ModelRecord>(const ModelKey&)>;

// --- Keys and the codec adapter.

// The UUID's RFC 4122 bytes; `InvalidInput` "VELTO model record requires a non-null UUID" for null.
ModelKey keyFromUuid(const QUuid& uuid);
QUuid uuidFromKey(const ModelKey& key);
Bytes bytesFromQByteArray(const QByteArray& bytes);
QByteArray qByteArrayFromBytes(const Bytes& bytes);

// The change that stores one junction (no references) or one pipe (its end nodes).
ModelChange changeFor(const model::HydraulicNodeJunction& junction);
ModelChange changeFor(const model::HydraulicLinkPipe& pipe);

// The junction or pipe under `key` at the revision. Nothing with `error` untouched: no record;
// nothing with `error` set: the record is not a valid one of that type. Repository errors pass.
std::optional<model::HydraulicNodeJunction> readJunction(Repository& repository, const ProjectId& project,
                                                         const RevisionId& revision, const ModelKey& key,
                                                         QString* error = nullptr);
std::optional<model::HydraulicLinkPipe> readPipe(Repository& repository, const ProjectId& project,
                                                 const RevisionId& revision, const ModelKey& key,
                                                 QString* error = nullptr);

// --- Whole networks.

// The root record change of a new network without entities (`id` is the untrimmed name).
ModelChange emptyDraftHydraulicNetworkRoot(const QUuid& uuid, const QString& name);

// Commits the whole network onto `branch`, whose head must be `expectedHead`, as one revision:
// the stored version of the same network is replaced, every other record is left alone.
RevisionId saveHydraulicNetwork(Repository& repository, const ProjectId& project, const std::string& branch,
                                const model::NetworkHydraulic& network, const RevisionId& expectedHead,
                                const CommitMetadata& metadata);

// Every record of the network as puts (entities, chunks, root last), for an empty draft.
std::vector<ModelChange> fullDraftHydraulicNetworkChanges(const model::NetworkHydraulic& network);

// How many records `fullDraftHydraulicNetworkChanges` gives for the network, counted without
// encoding or validating it: what an import asks of a draft's record limit.
std::size_t fullDraftHydraulicNetworkRecordCount(const model::NetworkHydraulic& network);

// The whole network at the revision, proven consistent; nothing when no root record (kind 100)
// lies under the network's key.
std::optional<model::NetworkHydraulic> loadHydraulicNetworkAtRevision(Repository& repository,
                                                                      const ProjectId& project,
                                                                      const RevisionId& revision,
                                                                      const QUuid& network);

// Records of one revision as `Repository::getModelAtRevision` reads them, the revision resolved
// once. The held form keeps the repository's locks from its first read until it is destroyed:
// nothing else may use the repository on that thread meanwhile.
RecordLookup revisionLookup(Repository& repository, const ProjectId& project, const RevisionId& revision);
RecordLookup heldRevisionLookup(Repository& repository, const ProjectId& project, const RevisionId& revision);

// Every record of one revision, read in one scan the first time it is asked for and then kept in
// memory: a revision's records never change. The few revisions drafts are based on are kept, least
// recently used out; a revision larger than the bound is read again each time.
using RevisionRecords = std::map<ModelKey, ModelRecord>;
std::shared_ptr<const RevisionRecords> keptRevisionRecords(Repository& repository, const ProjectId& project,
                                                           const RevisionId& revision);
RecordLookup keptRecordLookup(std::shared_ptr<const RevisionRecords> records);
// The records of `revision` kept as `keptRevisionRecords` keeps them, made without a scan from its
// parent's records and `differences`, every key whose record differs between the two revisions
// (nothing where the revision has none), as the tree difference gives them.
std::shared_ptr<const RevisionRecords> keptRevisionRecordsAfter(Repository& repository,
                                                                const ProjectId& project,
                                                                const RevisionId& revision,
                                                                const RevisionRecords& parent,
                                                                const std::vector<ModelChange>& differences);
// How many revisions this process kept from their parent's records (a diagnostic).
std::uint64_t revisionsKeptFromTheirParent();
// The records of the revision when they are kept now; nothing (and no scan) otherwise.
std::shared_ptr<const RevisionRecords> alreadyKeptRevisionRecords(Repository& repository,
                                                                  const ProjectId& project,
                                                                  const RevisionId& revision);

// The same over any set of records, which must also hold every entity payload in canonical form.
std::optional<model::NetworkHydraulic> loadDraftHydraulicNetwork(const RecordLookup& lookup,
                                                                 const QUuid& network);

// --- Single reads at a revision.

// The entity, when the network's membership owns it at the revision.
std::optional<HydraulicEntity> loadHydraulicEntityAtRevision(Repository& repository, const ProjectId& project,
                                                             const RevisionId& revision, const QUuid& network,
                                                             const QUuid& entity);

// The member UUIDs of one collection in stored order; nothing when the network has no root
// record. `LimitExceeded` when the collection holds more than `limit` members.
std::optional<QList<QUuid>> listHydraulicEntityIdsAtRevisionLimited(
    Repository& repository, const ProjectId& project, const RevisionId& revision, const QUuid& network,
    HydraulicEntityType collection, std::uint64_t limit);

}  // namespace velto::zofta::hydraulic
