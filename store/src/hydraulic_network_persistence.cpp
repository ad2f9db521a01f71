/*
 * Turns hydraulic networks and single junctions or pipes into model changes for the repository,
 * and reads junctions and pipes back with identity checks. The whole-network builders share one
 * path: a manifest is made from the network, the chunk step runs on it, and the root change is
 * made last from that same manifest. The draft functions only return changes, while the save
 * function also compares the network with the stored one and commits the result. Failures on the
 * write side are thrown as storage errors, while the readers return nothing and can pass back a
 * reason.
 */
#include "hydraulic_network_format.h"

#include <velto/store/revision_record.h>

#include <algorithm>
#include <iterator>
#include <limits>

namespace velto::zofta::hydraulic {

namespace {

// The codec signals failure with an empty image. Here that counts as bad input from the caller, so
// the caller's own message is thrown with InvalidInput.
template <class T>
ModelChange singleEntityChange(const T& entity, std::uint16_t kind, std::vector<ModelKey> references,
                               const char* encodeFailure) {
  const QByteArray image = model::ModelCodec<T>::encode(entity);
  if (image.isEmpty()) {
    throwStorage(StorageErrorKind::InvalidInput, encodeFailure);
  }
  return {keyFromUuid(entity.uuid), ModelRecord{kind, std::move(references), bytesFromQByteArray(image)}};
}

// The decoded entity of a single-entity read, or nothing with the reason in `error`.
template <class T>
std::optional<T> readSingleEntity(Repository& repository, const ProjectId& project,
                                  const RevisionId& revision, const ModelKey& key, std::uint16_t kind,
                                  const char* wrongKind, QString* error, ModelRecord* record) {
  auto stored = repository.getModelAtRevision(project, revision, key);
  // An absent record leaves `error` untouched, so a caller that clears it first can tell "not
  // there" from "there but unreadable".
  if (!stored) {
    return std::nullopt;
  }
  QString reason;
  std::optional<T> entity;
  if (stored->kind != kind) {
    reason = QString::fromLatin1(wrongKind);
  } else {
    entity = model::ModelCodec<T>::decode(qByteArrayFromBytes(stored->payload), &reason);
  }
  // The record is handed over only on success and only after decoding, because the decode step
  // reads its payload. Callers must not use `record` when the result is empty.
  if (entity) {
    *record = std::move(*stored);
  } else if (error != nullptr) {
    *error = reason;
  }
  return entity;
}

// Appends one put per entity of collection I, references from the dependency index.
template <std::size_t I>
void addEntities(const model::NetworkHydraulic& network, const DependencyIndex& index,
                 std::vector<ModelChange>& changes) {
  using T = EntityAt<I>;
  for (const T& entity : collectionAt<I>(network)) {
    const QByteArray image = model::ModelCodec<T>::encode(entity);
    // Both paths that lead here have validated the network first, so a failed encode is reported
    // as Internal and not as InvalidInput.
    if (image.isEmpty()) {
      throwStorage(StorageErrorKind::Internal, "cannot encode hydraulic model entity");
    }
    const ModelKey key = keyFromUuid(entity.uuid);
    changes.push_back({key, ModelRecord{kHydraulicCollections[I].storageKind, entityReferences(index, key),
                                        bytesFromQByteArray(image)}});
  }
}

// Rows 1 to 3 of every whole-network change list: entity puts, the caller's removals, chunk puts.
void appendEntityAndChunkPuts(const model::NetworkHydraulic& network, Manifest& manifest,
                              const DependencyIndex& index, std::vector<ModelChange>& changes,
                              const std::vector<ModelKey>& removedMembers) {
  // Each `i` carries its collection number in its type, which is what lets it serve as a template
  // argument here.
  forEachCollection([&](auto i) { addEntities<decltype(i)::value>(network, index, changes); });
  for (const ModelKey& key : removedMembers) {
    // A change without a record is a removal of that key.
    changes.push_back({key, std::nullopt});
  }
  // The manifest goes in by mutable reference, so the root change has to be made after this call.
  buildChunks(manifest, changes);
}

// The root is keyed by the network's own UUID. Its references are the manifest's chunk keys and
// its payload is the encoded manifest, so both must come from the same finished manifest.
ModelChange rootChange(const Manifest& manifest) {
  return {keyFromUuid(manifest.network.uuid),
          ModelRecord{kNetworkRootKind, chunkKeys(manifest), bytesFromQByteArray(encodeManifest(manifest))}};
}

// Validates the network and gives its dependency index; `prefix` names the caller in the message.
DependencyIndex validatedIndex(const model::NetworkHydraulic& network, const KeySet& members,
                               const char* prefix) {
  // One validation pass gives both the issues and the dependencies. Any issue stops the work
  // before the dependencies are used.
  const model::HydraulicValidationResult validation =
      model::validateHydraulicNetworkWithDependencies(network);
  if (!validation.report.issues.isEmpty()) {
    throwStorage(StorageErrorKind::InvalidInput, prefix + validation.report.summary().toStdString());
  }
  return indexedDependencies(validation.dependencies, members);
}

}  // namespace

ModelChange changeFor(const model::HydraulicNodeJunction& junction) {
  return singleEntityChange(junction, 1, {}, "junction has a non-finite number or an undeclared enumerator");
}

// The kind number 4 has to match the one readPipe asks for, just as 1 is shared by the junction
// writer and reader.
ModelChange changeFor(const model::HydraulicLinkPipe& pipe) {
  std::vector<ModelKey> ends{keyFromUuid(pipe.node_uuid_from), keyFromUuid(pipe.node_uuid_to)};
  return singleEntityChange(pipe, 4, std::move(ends),
                            "pipe has a non-finite number or an undeclared enumerator");
}

std::optional<model::HydraulicNodeJunction> readJunction(Repository& repository, const ProjectId& project,
                                                         const RevisionId& revision, const ModelKey& key,
                                                         QString* error) {
  ModelRecord record;
  auto junction = readSingleEntity<model::HydraulicNodeJunction>(
      repository, project, revision, key, 1, "Model record kind is not a junction", error, &record);
  // The payload carries its own UUID, so a record filed under a different key is refused even
  // though it decoded well.
  if (junction && junction->uuid != uuidFromKey(key)) {
    if (error != nullptr) {
      *error = QStringLiteral("Model record UUID differs from its tree key");
    }
    return std::nullopt;
  }
  return junction;
}

std::optional<model::HydraulicLinkPipe> readPipe(Repository& repository, const ProjectId& project,
                                                 const RevisionId& revision, const ModelKey& key,
                                                 QString* error) {
  ModelRecord record;
  auto pipe = readSingleEntity<model::HydraulicLinkPipe>(repository, project, revision, key, 4,
                                                         "Model record kind is not a pipe", error, &record);
  if (!pipe) {
    return std::nullopt;
  }
  const auto fail = [&](const char* message) -> std::optional<model::HydraulicLinkPipe> {
    if (error != nullptr) {
      *error = QString::fromLatin1(message);
    }
    return std::nullopt;
  };
  if (pipe->uuid != uuidFromKey(key) || pipe->node_uuid_from.isNull() || pipe->node_uuid_to.isNull()) {
    return fail("Pipe identity or endpoints invalid");
  }
  // The comparison below depends on order, so the ends are sorted and repeats dropped first. Ends
  // B and A become A, B, and a pipe with both ends at A expects the single key A.
  std::vector<ModelKey> expected{keyFromUuid(pipe->node_uuid_from), keyFromUuid(pipe->node_uuid_to)};
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  if (record.references != expected) {
    return fail("Pipe endpoint references differ from canonical model payload");
  }
  return pipe;
}

ModelChange emptyDraftHydraulicNetworkRoot(const QUuid& uuid, const QString& name) {
  // Trimming is only a test for blank names; the name is stored as given. The length limit counts
  // the untrimmed name in UTF-16 units, so 255 passes and 256 throws.
  if (uuid.isNull() || name.trimmed().isEmpty() || name.size() > 255) {
    throwStorage(StorageErrorKind::InvalidInput, "invalid new hydraulic network identity or name");
  }
  model::NetworkHydraulic network;
  network.uuid = uuid;
  network.name = name;
  // The new network has no members, so the root is the only change and the chunk step is skipped.
  return rootChange(manifestFor(network));
}

std::vector<ModelChange> fullDraftHydraulicNetworkChanges(const model::NetworkHydraulic& network) {
  if (network.uuid.isNull() || network.name.trimmed().isEmpty()) {
    throwStorage(StorageErrorKind::InvalidInput, "invalid imported hydraulic network identity or name");
  }
  const model::HydraulicValidationResult validation =
      model::validateHydraulicNetworkWithDependencies(network);
  if (!validation.report.issues.isEmpty()) {
    throwStorage(StorageErrorKind::InvalidInput,
                 "invalid imported hydraulic network: " + validation.report.summary().toStdString());
  }
  Manifest manifest = manifestFor(network);
  // Member keys limit the index to dependencies with both ends inside this network.
  const DependencyIndex index = indexedDependencies(validation.dependencies, memberKeys(manifest));
  std::vector<ModelChange> changes;
  // The count only sets the capacity. If it drifted from what is appended, the vector would
  // reallocate but the list would stay correct.
  changes.reserve(fullDraftHydraulicNetworkRecordCount(network));
  appendEntityAndChunkPuts(network, manifest, index, changes, {});
  changes.push_back(rootChange(manifest));
  return changes;
}

// Counts one put per member, the chunks of each collection and the root. A collection of 10
// members adds 10 plus chunkCountFor(10) to the starting 1.
std::size_t fullDraftHydraulicNetworkRecordCount(const model::NetworkHydraulic& network) {
  std::size_t count = 1;  // the root
  forEachCollection([&](auto i) {
    const auto members = std::size_t(collectionAt<decltype(i)::value>(network).size());
    count += members + chunkCountFor(members);
  });
  return count;
}

// Gives only the chunk puts and the root. No entity is written and nothing is validated here.
std::vector<ModelChange> wholeNetworkStructureChanges(const model::NetworkHydraulic& network) {
  Manifest manifest = manifestFor(network);
  std::vector<ModelChange> changes;
  buildChunks(manifest, changes);
  changes.push_back(rootChange(manifest));
  return changes;
}

RevisionId saveHydraulicNetwork(Repository& repository, const ProjectId& project, const std::string& branch,
                                const model::NetworkHydraulic& network, const RevisionId& expectedHead,
                                const CommitMetadata& metadata) {
  validateCommitMetadata(metadata);
  if (network.uuid.isNull()) {
    throwStorage(StorageErrorKind::InvalidInput, "hydraulic network UUID is null");
  }
  // Everything below is read at `expectedHead`, so a moved branch is refused before any planning.
  // The same head is passed on to the commit.
  if (repository.head(project, branch) != expectedHead) {
    throwStorage(StorageErrorKind::Conflict, "branch head changed since hydraulic save was prepared");
  }
  const auto revisionBytes = repository.readRevision(project, expectedHead);
  if (!revisionBytes) {
    throwStorage(StorageErrorKind::NotFound, "revision UUID not found");
  }
  const RevisionRecord revision = decodeRevisionRecord(*revisionBytes);
  // A revision that is not model-indexed is accepted only when its root is zero. It then counts as
  // having no stored network, and the look-ups below are skipped.
  if (!revision.modelIndexed && !isZero(revision.root)) {
    throwStorage(StorageErrorKind::InvalidInput, "cannot save a hydraulic network to a populated raw branch");
  }
  Manifest manifest = manifestFor(network);
  const KeySet members = memberKeys(manifest);
  const DependencyIndex index = validatedIndex(network, members, "invalid hydraulic network: ");
  const ModelKey rootKey = keyFromUuid(network.uuid);

  // Stays empty on a first save, in which case there are no members or chunks to remove.
  std::optional<Manifest> stored;
  KeySet storedMembers;
  if (revision.modelIndexed) {
    if (auto root = repository.getModelAtRevision(project, expectedHead, rootKey)) {
      if (root->kind != kNetworkRootKind) {
        throwStorage(StorageErrorKind::Conflict, "network UUID already used by another entity");
      }
      stored = decodeManifest(qByteArrayFromBytes(root->payload));
      if (stored->network.uuid != network.uuid) {
        throwStorage(StorageErrorKind::Corruption, "network root identity mismatch");
      }
      checkRoot(*stored, *root);
      // The stored member keys are collected only after this call has run on the manifest; the
      // removal list below is built from them.
      loadMembersAtRevision(repository, project, expectedHead, *stored, std::nullopt,
                            std::numeric_limits<std::uint64_t>::max());
      storedMembers = memberKeys(*stored);
    }
    // Only keys new to this network are looked up. One that already exists in the model belongs to
    // something else, and a put would overwrite it.
    for (const ModelKey& key : members) {
      if (storedMembers.count(key) == 0 && repository.getModelAtRevision(project, expectedHead, key)) {
        throwStorage(StorageErrorKind::Conflict, "hydraulic entity UUID already exists outside network");
      }
    }
  }

  // Both key sets are ordered, as set_difference requires. With A, B, C stored and B, C, D in the
  // new network, only A is removed.
  std::vector<ModelKey> removed;
  std::set_difference(storedMembers.begin(), storedMembers.end(), members.begin(), members.end(),
                      std::back_inserter(removed));
  std::vector<ModelChange> changes;
  // Covers the entity puts, the removals and the root. Chunk changes can go past it, and the
  // vector then grows.
  changes.reserve(members.size() + storedMembers.size() + 1);
  appendEntityAndChunkPuts(network, manifest, index, changes, removed);
  if (stored) {
    // The new chunk keys are read after the chunk step, and the binary search relies on their
    // being sorted. If chunks 1, 2, 3 were stored and 1, 2 remain, chunk 3 is removed so that it
    // does not outlive the root that listed it.
    const std::vector<ModelKey> kept = chunkKeys(manifest);
    for (const ModelKey& key : chunkKeys(*stored)) {
      if (!std::binary_search(kept.begin(), kept.end(), key)) {
        changes.push_back({key, std::nullopt});
      }
    }
  }
  changes.push_back(rootChange(manifest));
  return repository.commitModel(project, branch, std::move(changes), metadata, expectedHead, false,
                                std::nullopt);
}

}  // namespace velto::zofta::hydraulic
