// Whole networks in the store: save and load round trips (seeded networks of every kind and the
// shared networks through the INP importer), what a save writes and refuses, damage that a load
// refuses as corruption, single reads at a revision, and the draft load over a record lookup.

#include "hydraulic_network_support.h"

#include <velto/model/model_validation.h>
#include <velto/simulation/epanet_runner.h>

#include <gtest/gtest.h>

#include <map>

namespace velto::zofta::hydraulic {
namespace {

using test::HydraulicRepository;
using test::kHydraulicProject;
using velto::test::fixedUuid;

// The stored (entity, reference) pairs of every member, as a load compares them.
DependencyIndex storedPairs(HydraulicRepository& repo, const model::NetworkHydraulic& network) {
  // Expects the network to be stored at the repository's head already: the record of each member
  // is dereferenced without a check. Pairs run from the member that refers to the record it refers
  // to.
  DependencyIndex pairs;
  forEachCollection([&](auto i) {
    for (const auto& entity : collectionAt<decltype(i)::value>(network)) {
      const ModelKey key = keyFromUuid(entity.uuid);
      const ModelRecord record = *repo.record(key);
      for (const ModelKey& reference : record.references) {
        pairs.emplace_back(key, reference);
      }
    }
  });
  // The walk yields pairs by collection and network order, while the caller compares whole
  // sequences, so both sides need one sorted order.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Saves, loads back and compares twice: the model image, then the stored references. The fatal
// assertion leaves just this helper, so a calling test carries on after a failed load.
void expectRoundTrip(HydraulicRepository& repo, const model::NetworkHydraulic& network) {
  repo.save(network);
  const auto loaded = repo.load(network.uuid);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(test::canonicalImage(*loaded), test::canonicalImage(network));
  // The expected references are computed from the model by validation and not read from the store,
  // so a save that wrote a wrong set cannot agree with itself here.
  const DependencyIndex canonical =
      indexedDependencies(model::validateHydraulicNetworkWithDependencies(network).dependencies,
                          memberKeys(manifestFor(network)));
  EXPECT_EQ(storedPairs(repo, network), canonical);
}

TEST(HydraulicNetworkPersistenceTest, SeededNetworksOfEveryKindRoundTrip) {
  // Each round uses its own seed, starting at 100, and its own repository, so a failure can be
  // repeated from the round number in the trace.
  const int rounds = velto::test::testRounds(2);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const model::NetworkHydraulic network = test::seededNetwork(100 + round, 12, 280);
    // An empty collection would round trip without testing anything, so the generator has to fill
    // them all. The assertion ends the lambda call for one collection, not the test.
    forEachCollection([&](auto i) { ASSERT_FALSE(collectionAt<decltype(i)::value>(network).isEmpty()); });
    HydraulicRepository repo;
    expectRoundTrip(repo, network);
    // Two junction chunks, members in network order (not sorted).
    const auto junctions =
        listHydraulicEntityIdsAtRevisionLimited(repo.repository, kHydraulicProject, repo.head, network.uuid,
                                                HydraulicEntityType::NodesJunctions, 10000);
    QList<QUuid> expected;
    for (const auto& junction : network.nodes_junctions) {
      expected.append(junction.uuid);
    }
    // List equality includes order, so this fails if chunks are joined in the wrong sequence or if
    // members come back sorted by UUID.
    EXPECT_EQ(*junctions, expected);
    // One chunk holds at most 256 members. Without this check a smaller network would pass the
    // order comparison without crossing a chunk boundary.
    EXPECT_GT(expected.size(), 256);
  }
}

TEST(HydraulicNetworkPersistenceTest, SharedNetworksRoundTripThroughTheImporter) {
  const auto dir = velto::test::sharedNetworksDir();
  if (dir.empty()) {
    // Under CI the missing directory is a failure, so the test cannot drop out unnoticed;
    // elsewhere it is a skip. FAIL returns from the test, so the skip below is not reached after
    // it.
    if (velto::test::runningUnderCi()) {
      FAIL() << "shared networks missing";
    }
    GTEST_SKIP() << "shared networks missing";
  }
  int saved = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".inp") {
      continue;
    }
    SCOPED_TRACE(entry.path().filename().string());
    const auto imported = simulation::EpanetRunner().importInp(QString::fromStdString(entry.path().string()));
    // Files that the importer rejects are passed over here; the count at the end keeps the test
    // from passing when too many are.
    if (!imported.status.success) {
      continue;
    }
    const model::NetworkHydraulic& network = imported.network;
    HydraulicRepository repo;
    // A file can import and still be an invalid model. The save must then refuse it with the
    // validator's own summary, and the file does not count as saved.
    if (!model::validateHydraulicNetwork(network).issues.isEmpty()) {
      EXPECT_STORAGE_ERROR(
          repo.save(network), StorageErrorKind::InvalidInput,
          "invalid hydraulic network: " + model::validateHydraulicNetwork(network).summary().toStdString());
      continue;
    }
    expectRoundTrip(repo, network);
    ++saved;
  }
  // At least 11 networks must have made the full trip, which catches a directory or an importer
  // that yields next to nothing.
  EXPECT_GT(saved, 10);
}

TEST(HydraulicNetworkPersistenceTest, SaveReplacesTheStoredVersionOnly) {
  HydraulicRepository repo;
  model::NetworkHydraulic network = test::seededNetwork(3, 2, 300);
  // A second network in the same store serves as the control: replacing the first one must leave
  // it unchanged.
  const model::NetworkHydraulic other = test::seededNetwork(4, 1);
  repo.save(other);
  repo.save(network);
  // The arguments are the network, collection 9 (junctions) and the chunk serial, which counts
  // from 0, so serial 1 is the second chunk.
  const QUuid secondChunk = chunkUuid(network.uuid, 9, 1);
  ASSERT_TRUE(repo.record(keyFromUuid(secondChunk)));

  // Shrinking the junctions to one chunk deletes the surplus chunk and the removed members.
  QList<model::HydraulicNodeJunction> removed;
  // Junctions whose id does not start with X are kept whatever the count, since other entities may
  // refer to them and dropping one would make the network invalid. X junctions are kept while
  // fewer than 100 are in the list: with 99 kept the next X stays, with 100 it goes to the removed
  // list.
  QList<model::HydraulicNodeJunction> kept;
  for (const auto& junction : network.nodes_junctions) {
    const bool referenced = !junction.id.startsWith('X');
    (referenced || kept.size() < 100 ? kept : removed).append(junction);
  }
  network.nodes_junctions = kept;
  expectRoundTrip(repo, network);
  EXPECT_FALSE(repo.record(keyFromUuid(secondChunk)));
  // The first chunk keeps its UUID across the save, because that is derived from network,
  // collection and serial and not from the members.
  EXPECT_TRUE(repo.record(keyFromUuid(chunkUuid(network.uuid, 9, 0))));
  for (const auto& junction : removed) {
    EXPECT_FALSE(repo.record(keyFromUuid(junction.uuid)));
  }
  // Deleting surplus records must stop at the network being saved.
  EXPECT_EQ(test::canonicalImage(*repo.load(other.uuid)), test::canonicalImage(other));

  // The same network again: a new revision with the same records.
  const RevisionId before = repo.head;
  repo.save(network);
  // An unchanged save still commits. The head moves, but the diff between the two revisions is
  // empty.
  EXPECT_NE(repo.head, before);
  EXPECT_TRUE(repo.repository.diffRevisions(kHydraulicProject, before, repo.head, 100).empty());
}

TEST(HydraulicNetworkPersistenceTest, SaveOntoAMovedHeadWritesNothing) {
  HydraulicRepository repo;
  // Taken before the first save, so it is stale by the time it is passed as the expected head
  // below.
  const RevisionId start = repo.head;
  const model::NetworkHydraulic network = test::seededNetwork(5, 1);
  repo.save(network);
  // Taken after the successful save, so that the comparison at the end covers the refused save
  // alone.
  const auto print = test::fingerprint(repo.repository);
  EXPECT_STORAGE_ERROR(
      saveHydraulicNetwork(repo.repository, kHydraulicProject, "main", network, start, test::commitBy()),
      StorageErrorKind::Conflict, "branch head changed since hydraulic save was prepared");
  EXPECT_EQ(test::fingerprint(repo.repository), print);
}

TEST(HydraulicNetworkPersistenceTest, SaveRefusals) {
  HydraulicRepository repo;
  const model::NetworkHydraulic first = test::seededNetwork(6, 1);
  // The conflict cases below need stored records to collide with: this network's members, a
  // junction's UUID and a chunk's UUID.
  repo.save(first);
  model::NetworkHydraulic nullUuid = first;
  nullUuid.uuid = QUuid();
  model::NetworkHydraulic dangling = test::seededNetwork(7, 1);
  // No member has this UUID, so the pipe end points outside the network and validation fails.
  dangling.links_pipes[0].node_uuid_to = fixedUuid(999);
  model::NetworkHydraulic ownUuid = test::seededNetwork(8, 1);
  ownUuid.map_labels[0].uuid = ownUuid.uuid;
  model::NetworkHydraulic stealing = first;
  // A new network UUID over the unchanged members of the stored network: accepting it would give
  // every one of those entities two owners.
  stealing.uuid = QUuid::fromString(QStringLiteral("0190f5a7-3b2c-7d4e-8f01-0000000000e1"));  // same members
  model::NetworkHydraulic entityAsNetwork = test::seededNetwork(10, 1);
  entityAsNetwork.uuid = first.nodes_junctions[0].uuid;
  model::NetworkHydraulic chunkAsEntity = test::seededNetwork(11, 1);
  // Chunks are records under UUIDs of their own, so an entity with a chunk's UUID would overwrite
  // the membership list of the first network.
  chunkAsEntity.map_labels[0].uuid = chunkUuid(first.uuid, 9, 0);
  struct Case {
    const char* what;
    model::NetworkHydraulic network;
    StorageErrorKind kind;
    std::string message;
  };
  // The first three cases can be refused from the network alone and are InvalidInput. The last
  // three are Conflict, because they depend on what the store already holds.
  const Case cases[] = {
      {"null UUID", nullUuid, StorageErrorKind::InvalidInput, "hydraulic network UUID is null"},
      {"dangling end", dangling, StorageErrorKind::InvalidInput,
       "invalid hydraulic network: " + model::validateHydraulicNetwork(dangling).summary().toStdString()},
      {"network UUID on an entity", ownUuid, StorageErrorKind::InvalidInput,
       "duplicate or network-owned hydraulic entity UUID"},
      {"members of another network", stealing, StorageErrorKind::Conflict,
       "hydraulic entity UUID already exists outside network"},
      {"network UUID of an entity", entityAsNetwork, StorageErrorKind::Conflict,
       "network UUID already used by another entity"},
      {"entity UUID of a chunk", chunkAsEntity, StorageErrorKind::Conflict,
       "hydraulic entity UUID already exists outside network"},
  };
  // One fingerprint serves the whole loop: a write by any of the refused saves would show in the
  // comparison after it.
  const auto print = test::fingerprint(repo.repository);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STORAGE_ERROR(saveHydraulicNetwork(repo.repository, kHydraulicProject, "main", c.network,
                                              repo.head, test::commitBy()),
                         c.kind, c.message);
  }
  EXPECT_EQ(test::fingerprint(repo.repository), print);

  repo.repository.createUnbornBranch(kHydraulicProject, "raw", std::nullopt, {});
  const RevisionId raw = repo.repository.commit(
      kHydraulicProject, "raw", {{test::modelKey(1), test::bytesOf("x")}}, test::commitBy(), {});
  // The network passed here is the dangling one, which would fail validation too. The expected
  // message is about the branch, so the branch check has to come before validation.
  EXPECT_STORAGE_ERROR(
      saveHydraulicNetwork(repo.repository, kHydraulicProject, "raw", dangling, raw, test::commitBy()),
      StorageErrorKind::InvalidInput, "cannot save a hydraulic network to a populated raw branch");
}

// The byte index of a junction image's metadata `enabled` flag.
qsizetype enabledFlagOffset(model::HydraulicNodeJunction junction) {
  // The offset is found by encoding the junction twice with just this flag changed and taking the
  // first byte that differs, so the test does not depend on a hard-coded layout. The junction is a
  // copy, so the caller's stays as it was.
  junction.metadata.enabled = true;
  const QByteArray on = model::ModelCodec<model::HydraulicNodeJunction>::encode(junction);
  junction.metadata.enabled = false;
  const QByteArray off = model::ModelCodec<model::HydraulicNodeJunction>::encode(junction);
  for (qsizetype i = 0; i < on.size(); ++i) {
    if (on[i] != off[i]) {
      return i;
    }
  }
  // Reached when both images are equal, meaning the flag left no trace in the encoding.
  return -1;
}

TEST(HydraulicNetworkPersistenceTest, DamagedRecordsAreRefusedAsCorruption) {
  const QUuid net = QUuid::fromString(QStringLiteral("0190f5a7-3b2c-7d4e-8f01-000000000001"));
  const QUuid j1 = fixedUuid(0x11);
  const QUuid j2 = fixedUuid(0x12);
  const QUuid p = fixedUuid(0x21);
  // The smallest network with a reference between entities: two junctions and a pipe from j1 to
  // j2. Each damage case changes a record of this one valid set.
  model::NetworkHydraulic network;
  network.name = QStringLiteral("n");
  network.uuid = net;
  network.nodes_junctions = {model::HydraulicNodeJunction{}, model::HydraulicNodeJunction{}};
  network.nodes_junctions[0].uuid = j1;
  network.nodes_junctions[1].uuid = j2;
  network.links_pipes = {model::HydraulicLinkPipe{}};
  network.links_pipes[0].uuid = p;
  network.links_pipes[0].node_uuid_from = j1;
  network.links_pipes[0].node_uuid_to = j2;
  // The code below relies on the order of this list: j1 is record 0, j2 is record 1, the pipe is
  // record 2 and the root comes last.
  const std::vector<ModelChange> records = fullDraftHydraulicNetworkChanges(network);
  const ModelKey rootKey = keyFromUuid(net);
  const ModelKey junctionChunk = keyFromUuid(chunkUuid(net, 9, 0));
  const ModelKey pipeChunk = keyFromUuid(chunkUuid(net, 12, 0));
  const ModelRecord root = *records.back().record;
  const Manifest manifest = decodeManifest(qByteArrayFromBytes(root.payload));

  // Edits a copy of the manifest and derives the root's references from the edited copy. Payload
  // and references therefore still agree, and the load has to fail on the edit itself.
  const auto rootWith = [&](const std::function<void(Manifest&)>& edit) {
    Manifest edited = manifest;
    edit(edited);
    return ModelChange{rootKey,
                       ModelRecord{100, chunkKeys(edited), bytesFromQByteArray(encodeManifest(edited))}};
  };
  const auto put = [](const ModelKey& key, ModelRecord record) {
    return ModelChange{key, std::move(record)};
  };
  ModelRecord duplicateInChunk = encodeChunk({net, 9, {j1, j2}});
  {
    // The second member's UUID takes the 16 bytes from offset 48, so writing j1 there turns the
    // list j1, j2 into j1, j1. The references shrink to j1 as well, so that the duplicate is the
    // one thing wrong.
    QByteArray payload = qByteArrayFromBytes(duplicateInChunk.payload);
    payload.replace(48, 16, j1.toRfc4122());
    duplicateInChunk.payload = bytesFromQByteArray(payload);
    duplicateInChunk.references = {keyFromUuid(j1)};
  }
  ModelRecord rootExtraRef = root;
  rootExtraRef.references.push_back(keyFromUuid(j1));
  // Sorted again so that the extra key is the single difference; an unsorted list could be refused
  // for its order instead.
  std::sort(rootExtraRef.references.begin(), rootExtraRef.references.end());
  ModelRecord rootTrailing = root;
  rootTrailing.payload.push_back(0);
  ModelRecord junctionAsTank = *records[0].record;
  // Just the kind changes; payload and references stay those of j1.
  junctionAsTank.kind = 3;
  ModelRecord nonCanonical = *records[0].record;
  // The flag byte gets a value meant as neither on nor off. A decoder that took any nonzero byte
  // as true would accept it, and the record would then encode back to different bytes.
  nonCanonical.payload[std::size_t(enabledFlagOffset(network.nodes_junctions[0]))] = 2;
  ModelRecord otherUuid = *records[1].record;  // j2's record under j1's key
  // The two pipe cases fail in opposite directions: here the stored list lacks a reference that
  // the payload implies, and in the next it has one that the payload does not.
  ModelRecord pipeWithoutEnd = *records[2].record;
  pipeWithoutEnd.references.pop_back();
  ModelRecord pipeToRoot = *records[2].record;
  pipeToRoot.references.push_back(rootKey);
  // The kind matches the junction key it is put under, so the kind check passes and it is the
  // codec that must notice the pipe image.
  ModelRecord pipeImageAsJunction = *records[2].record;
  pipeImageAsJunction.kind = 1;
  pipeImageAsJunction.references.clear();

  struct Case {
    const char* what;
    std::vector<ModelChange> damage;
    const char* message;       // revision load
    const char* draftMessage;  // draft load, when it differs
    bool storable = true;      // false: the store itself refuses such records
  };
  const std::vector<Case> cases = {
      {"chunk of another network",
       {put(junctionChunk, encodeChunk({p, 9, {j1, j2}}))},
       "invalid membership chunk payload",
       nullptr},
      {"chunk of another collection",
       {put(junctionChunk, encodeChunk({net, 12, {j1, j2}}))},
       "invalid membership chunk payload",
       nullptr},
      {"member listed twice in a chunk",
       {put(junctionChunk, duplicateInChunk)},
       "invalid or duplicate member in chunk",
       nullptr},
      {"member in two collections",
       {put(pipeChunk, encodeChunk({net, 12, {p, j1}}))},
       "duplicate network member",
       nullptr},
      {"root references beyond its chunks",
       {put(rootKey, rootExtraRef)},
       "hydraulic root/chunk references disagree",
       nullptr},
      {"chunk missing",
       {ModelChange{pipeChunk, std::nullopt}},
       "missing hydraulic membership chunk",
       nullptr,
       false},
      {"serial below chunk count",
       {rootWith([](Manifest& m) { m.nextSerial[9] = 0; })},
       "invalid hydraulic membership chunk serial",
       nullptr},
      {"trailing manifest bytes",
       {put(rootKey, rootTrailing)},
       "truncated or trailing hydraulic manifest bytes",
       nullptr},
      {"root of another network",
       {rootWith([&](Manifest& m) { m.network.uuid = j2; })},
       "hydraulic network root UUID mismatch",
       "draft network root UUID mismatch"},
      {"entity record of the wrong kind",
       {put(keyFromUuid(j1), junctionAsTank)},
       "missing or wrong-type hydraulic entity",
       "missing or wrong-type draft hydraulic entity"},
      {"non-canonical entity payload",
       {put(keyFromUuid(j1), nonCanonical)},
       "invalid hydraulic entity payload: ",
       "invalid draft hydraulic entity: "},
      {"entity payload of another UUID",
       {put(keyFromUuid(j1), otherUuid)},
       "invalid hydraulic entity payload: ",
       "invalid draft hydraulic entity: "},
      {"pipe image under a junction",
       {put(keyFromUuid(j1), pipeImageAsJunction)},
       "invalid hydraulic entity payload: Invalid model type or unsupported codec format",
       "invalid draft hydraulic entity: Invalid model type or unsupported codec format"},
      {"pipe missing a reference",
       {put(keyFromUuid(p), pipeWithoutEnd)},
       "stored hydraulic references differ from canonical model payload",
       "draft hydraulic dependencies disagree with canonical model"},
      {"pipe referencing the root",
       {put(keyFromUuid(p), pipeToRoot)},
       "stored hydraulic references differ from canonical model payload",
       "draft hydraulic dependencies disagree with canonical model"},
      {"member of the network removed",
       {ModelChange{keyFromUuid(j2), std::nullopt}},
       "missing or wrong-type hydraulic entity",
       "missing or wrong-type draft hydraulic entity",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The draft side needs no store: the valid records go into a map and the damage is laid over
    // them by key. An empty value stands for a removed record.
    std::map<ModelKey, std::optional<ModelRecord>> damaged;
    for (const auto& change : records) {
      damaged[change.key] = change.record;
    }
    for (const auto& change : c.damage) {
      damaged[change.key] = change.record;
    }
    // For a key that is not in the map, the index operator inserts an empty value, which the
    // loader sees as an absent record.
    const StorageError draft = test::captureStorageError(
        [&] { loadDraftHydraulicNetwork([&](const ModelKey& key) { return damaged[key]; }, net); });
    EXPECT_EQ(draft.kind(), StorageErrorKind::Corruption) << draft.what();
    // Messages are compared whole, not by prefix, so a different reason after the colon fails the
    // case too.
    EXPECT_EQ(std::string(draft.what()), c.draftMessage != nullptr ? c.draftMessage : c.message);
    // The two cases that are not storable remove a record that others still refer to, so they can
    // be shown to the draft load but not committed.
    if (c.storable) {
      HydraulicRepository repo;
      // The valid network is committed first and the damage as a second revision on top, so a case
      // needs to list just the records it changes.
      repo.commit(records);
      repo.commit(c.damage);
      const StorageError error = test::captureStorageError([&] { repo.load(net); });
      EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << error.what();
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }

  // A pipe listed by a second network fails that network's validation: its ends are not members.
  HydraulicRepository repo;
  repo.commit(records);
  const QUuid second = fixedUuid(0x31);
  // The second network is put together by hand from an empty manifest, because the normal save
  // would refuse a pipe that belongs to another network.
  Manifest secondManifest = manifestFor(model::NetworkHydraulic{});
  secondManifest.network.uuid = second;
  secondManifest.network.name = QStringLiteral("second");
  secondManifest.members[12] = {p};
  std::vector<ModelChange> secondRecords;
  // Has to run before the root is added below, since the root's references and payload are both
  // taken from the manifest with its chunks in place.
  buildChunks(secondManifest, secondRecords);
  secondRecords.push_back(
      {keyFromUuid(second),
       ModelRecord{100, chunkKeys(secondManifest), bytesFromQByteArray(encodeManifest(secondManifest))}});
  repo.commit(secondRecords);
  const StorageError error = test::captureStorageError([&] { repo.load(second); });
  // Finding the text at position 0 means that the message starts with it; the validator's summary
  // that follows is left open.
  EXPECT_EQ(std::string(error.what()).rfind("loaded network invalid: ", 0), 0u) << error.what();
  EXPECT_EQ(test::canonicalImage(*repo.load(net)), test::canonicalImage(network));
}

TEST(HydraulicNetworkPersistenceTest, LoadsOfAbsentNetworks) {
  HydraulicRepository repo;
  const model::NetworkHydraulic network = test::seededNetwork(12, 1);
  repo.save(network);
  // An unknown UUID gives an empty result, while a null one further down is an error. Callers can
  // tell "not there" from "bad request".
  EXPECT_FALSE(repo.load(fixedUuid(4242)));
  EXPECT_FALSE(repo.load(network.nodes_junctions[0].uuid));  // an entity, not a root
  EXPECT_STORAGE_ERROR(repo.load(QUuid()), StorageErrorKind::InvalidInput,
                       "VELTO model record requires a non-null UUID");
  const RecordLookup lookup = revisionLookup(repo.repository, kHydraulicProject, repo.head);
  EXPECT_FALSE(loadDraftHydraulicNetwork(lookup, fixedUuid(4242)));
  int calls = 0;
  EXPECT_STORAGE_ERROR(loadDraftHydraulicNetwork(
                           [&](const ModelKey&) {
                             ++calls;
                             return std::optional<ModelRecord>();
                           },
                           QUuid()),
                       StorageErrorKind::InvalidInput, "hydraulic network UUID is null");
  // The null UUID must be refused before the first lookup, so the callback may not run even once.
  EXPECT_EQ(calls, 0);

  // A network without entities loads as its root fields.
  model::NetworkHydraulic empty;
  empty.uuid = fixedUuid(4343);
  empty.name = QStringLiteral("empty");
  repo.save(empty);
  EXPECT_EQ(test::canonicalImage(*repo.load(empty.uuid)), test::canonicalImage(empty));
}

TEST(HydraulicNetworkPersistenceTest, SingleReadsAtARevision) {
  HydraulicRepository repo;
  const model::NetworkHydraulic network = test::seededNetwork(13, 2);
  const model::NetworkHydraulic other = test::seededNetwork(14, 1);
  repo.save(network);
  repo.save(other);
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    for (const auto& entity : collectionAt<i>(network)) {
      const auto loaded = loadHydraulicEntityAtRevision(repo.repository, kHydraulicProject, repo.head,
                                                        network.uuid, entity.uuid);
      ASSERT_TRUE(loaded) << kHydraulicCollections[i].name;
      // Collection number and variant index are the same number. This is asserted before the
      // std::get below, which would throw on another alternative.
      ASSERT_EQ(loaded->index(), i);
      EXPECT_EQ(model::ModelCodec<EntityAt<i>>::encode(std::get<i>(*loaded)),
                model::ModelCodec<EntityAt<i>>::encode(entity));
    }
  });
  const auto read = [&](const QUuid& net, const QUuid& entity) {
    return loadHydraulicEntityAtRevision(repo.repository, kHydraulicProject, repo.head, net, entity);
  };
  EXPECT_FALSE(read(network.uuid, other.nodes_junctions[0].uuid));  // owned by the other network only
  // The network's own UUID names a root record, which is not an entity of the network.
  EXPECT_FALSE(read(network.uuid, network.uuid));
  // A null network UUID gives an empty result here, unlike the full load, which throws on it.
  EXPECT_FALSE(read(QUuid(), network.nodes_junctions[0].uuid));
  EXPECT_FALSE(read(network.uuid, fixedUuid(9999)));

  // Listing with a limit: exactly the collection's size passes, one less fails.
  const auto list = [&](HydraulicEntityType collection, std::uint64_t limit) {
    return listHydraulicEntityIdsAtRevisionLimited(repo.repository, kHydraulicProject, repo.head,
                                                   network.uuid, collection, limit);
  };
  const std::uint64_t pipes = std::uint64_t(network.links_pipes.size());
  // The limit is inclusive. Going over it is an error and not a shortened list, so a caller cannot
  // mistake part of a collection for the whole.
  EXPECT_EQ(list(HydraulicEntityType::LinksPipes, pipes)->size(), qsizetype(pipes));
  EXPECT_STORAGE_ERROR(list(HydraulicEntityType::LinksPipes, pipes - 1), StorageErrorKind::LimitExceeded,
                       "hydraulic entity collection exceeds the requested limit");
  EXPECT_STORAGE_ERROR(list(HydraulicEntityType(18), 10), StorageErrorKind::InvalidInput,
                       "unknown hydraulic entity collection");
  // A junction's UUID in place of the network's is treated as an absent network, not as an error.
  EXPECT_FALSE(listHydraulicEntityIdsAtRevisionLimited(repo.repository, kHydraulicProject, repo.head,
                                                       network.nodes_junctions[0].uuid,
                                                       HydraulicEntityType::LinksPipes, 10));

  // The entities of one collection, with their stored references.
  QList<model::HydraulicLinkPipe> restored;
  std::vector<KeyPair> pairs;
  // The 4 is the record kind expected for pipes. The call further down passes 1, the kind of
  // junctions, for the same UUIDs and must fail as wrong-type.
  restoreEntities(repo.repository, kHydraulicProject, repo.head, *list(HydraulicEntityType::LinksPipes, 100),
                  4, restored, pairs);
  ASSERT_EQ(restored.size(), network.links_pipes.size());
  for (qsizetype k = 0; k < restored.size(); ++k) {
    EXPECT_EQ(model::ModelCodec<model::HydraulicLinkPipe>::encode(restored[k]),
              model::ModelCodec<model::HydraulicLinkPipe>::encode(network.links_pipes[k]));
  }
  // With 5 pipes, for example, this expects 15 pairs.
  EXPECT_EQ(pairs.size(), 3 * restored.size());  // two ends and a material each
  EXPECT_STORAGE_ERROR(restoreEntities(repo.repository, kHydraulicProject, repo.head,
                                       *list(HydraulicEntityType::LinksPipes, 100), 1, restored, pairs),
                       StorageErrorKind::Corruption, "missing or wrong-type hydraulic entity");

  // A second chunk of the same network claiming a pipe: the owner search finds both.
  const QUuid pipe = network.links_pipes[0].uuid;
  // The extra chunk is registered properly so that double ownership is the sole damage. It takes
  // the next free serial, and the increment stores the raised value in the manifest; a serial that
  // fell behind the chunk count would be refused first.
  Manifest manifest = decodeManifest(qByteArrayFromBytes(repo.record(keyFromUuid(network.uuid))->payload));
  const QUuid extra = chunkUuid(network.uuid, 12, manifest.nextSerial[12]++);
  manifest.chunks[12].append(extra);
  // Chunk and root go into one commit, because the new root refers to the new chunk.
  repo.commit({{keyFromUuid(extra), encodeChunk({network.uuid, 12, {pipe}})},
               {keyFromUuid(network.uuid),
                ModelRecord{100, chunkKeys(manifest), bytesFromQByteArray(encodeManifest(manifest))}}});
  EXPECT_STORAGE_ERROR(read(network.uuid, pipe), StorageErrorKind::Corruption,
                       "entity owned by multiple membership chunks");
  // The single read fails just for the pipe claimed twice, and its neighbour still reads. The full
  // load below refuses the whole network.
  EXPECT_TRUE(read(network.uuid, network.links_pipes[1].uuid));
  EXPECT_STORAGE_ERROR(repo.load(network.uuid), StorageErrorKind::Corruption, "duplicate network member");
}

TEST(HydraulicNetworkPersistenceTest, DraftLoadEqualsTheLoadOfTheCommittedDraft) {
  HydraulicRepository repo;
  const model::NetworkHydraulic base = test::seededNetwork(15, 2);
  repo.save(base);
  const RevisionId baseRevision = repo.head;
  model::NetworkHydraulic imported = test::seededNetwork(16, 3, 40);
  const std::vector<ModelChange> draft = fullDraftHydraulicNetworkChanges(imported);
  std::map<ModelKey, std::optional<ModelRecord>> overlay;
  for (const ModelChange& change : draft) {
    overlay[change.key] = change.record;
  }
  int lookups = 0;
  // Shows the draft as if it were already committed: a key in the overlay wins, even when its
  // value is empty, and other keys fall back to the base revision. That revision is fixed, so
  // later commits do not change the answers.
  const RecordLookup lookup = [&](const ModelKey& key) -> std::optional<ModelRecord> {
    ++lookups;
    const auto at = overlay.find(key);
    return at != overlay.end() ? at->second
                               : repo.repository.getModelAtRevision(kHydraulicProject, baseRevision, key);
  };
  const auto fromDraft = loadDraftHydraulicNetwork(lookup, imported.uuid);
  ASSERT_TRUE(fromDraft);
  // Checked before the base network is loaded through the same lookup, which would raise the
  // counter further.
  EXPECT_EQ(lookups, int(draft.size()));  // root, chunks and members, each once
  // The count an import is refused by is the number of records it writes, on both sides of the
  // 256-member chunk boundary.
  EXPECT_EQ(fullDraftHydraulicNetworkRecordCount(imported), draft.size());
  // Each extra junction adds its own record, and one more is due whenever a chunk overflows: 256
  // junctions need one chunk, 257 need two and 513 need three.
  for (const int extra : {254, 255, 256, 510, 511, 512}) {
    const model::NetworkHydraulic network = test::seededNetwork(17, 1, extra);
    EXPECT_EQ(fullDraftHydraulicNetworkRecordCount(network), fullDraftHydraulicNetworkChanges(network).size())
        << extra;
  }
  // The base network is not part of the draft, so this load exercises the fallback to the
  // repository.
  const auto baseFromDraft = loadDraftHydraulicNetwork(lookup, base.uuid);

  repo.commit(draft);
  // Three images have to agree for the import: the draft load, the load after the commit and the
  // original model. The base network must read the same before and after that commit.
  EXPECT_EQ(test::canonicalImage(*fromDraft), test::canonicalImage(*repo.load(imported.uuid)));
  EXPECT_EQ(test::canonicalImage(*fromDraft), test::canonicalImage(imported));
  EXPECT_EQ(test::canonicalImage(*baseFromDraft), test::canonicalImage(*repo.load(base.uuid)));

  model::NetworkHydraulic unnamed = imported;
  // A name of blanks and tabs counts as no name.
  unnamed.name = QStringLiteral(" \t");
  EXPECT_STORAGE_ERROR(fullDraftHydraulicNetworkChanges(unnamed), StorageErrorKind::InvalidInput,
                       "invalid imported hydraulic network identity or name");
  model::NetworkHydraulic dangling = imported;
  // The import path refuses an invalid model under its own message prefix, followed by the same
  // validator summary that a save reports.
  dangling.links_pipes[0].node_uuid_from = fixedUuid(31337);
  EXPECT_STORAGE_ERROR(fullDraftHydraulicNetworkChanges(dangling), StorageErrorKind::InvalidInput,
                       "invalid imported hydraulic network: " +
                           model::validateHydraulicNetwork(dangling).summary().toStdString());
}

}  // namespace
}  // namespace velto::zofta::hydraulic
