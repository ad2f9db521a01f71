// The stored form of a hydraulic network: the collection table, model keys, the manifest and
// membership chunk formats against bytes worked out by hand, their refusals, member key sets,
// entity references and the single-entity codec adapter.

#include "hydraulic_network_support.h"

#include <velto/model/hydraulic_entity_types.h>

#include <gtest/gtest.h>

namespace velto::zofta::hydraulic {
namespace {

using test::kHydraulicProject;
using velto::test::fixedUuid;

// The last bytes 01, 11, 12 and 21 rise, so as keys the four UUIDs sort network, J1, J2, pipe.
// Expected reference lists written by hand as {J1, J2} are therefore already in key order, and
// changing a value here also changes the worked-out bytes and digests below.
const QUuid kNet = QUuid::fromString(QStringLiteral("0190f5a7-3b2c-7d4e-8f01-000000000001"));
const QUuid kJ1 = QUuid::fromString(QStringLiteral("0190f5a7-3b2c-7d4e-8f01-000000000011"));
const QUuid kJ2 = QUuid::fromString(QStringLiteral("0190f5a7-3b2c-7d4e-8f01-000000000012"));
const QUuid kP = QUuid::fromString(QStringLiteral("0190f5a7-3b2c-7d4e-8f01-000000000021"));

// Spaces the expected bytes out field by field in the tests: adjacent string literals join at
// compile time, and fromHex turns each pair of digits into one byte.
QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

// The smallest network that exercises entity references: two members land in collection 9
// (junctions) and one in collection 12 (pipes), while the other sixteen collections stay empty.
// The golden bytes and digests depend on these UUIDs and on J1 preceding J2.
model::NetworkHydraulic twoJunctionsOnePipe() {
  model::NetworkHydraulic network;
  network.name = QStringLiteral("golden");
  network.uuid = kNet;
  model::HydraulicNodeJunction j1;
  j1.id = QStringLiteral("J1");
  j1.uuid = kJ1;
  model::HydraulicNodeJunction j2 = j1;
  j2.id = QStringLiteral("J2");
  j2.uuid = kJ2;
  network.nodes_junctions = {j1, j2};
  model::HydraulicLinkPipe pipe;
  pipe.id = QStringLiteral("P");
  pipe.uuid = kP;
  pipe.node_uuid_from = kJ1;
  pipe.node_uuid_to = kJ2;
  network.links_pipes = {pipe};
  return network;
}

// Finds a change by key, so a test need not know its position in the list. The UUID must belong to
// one of the changes, because the search result is dereferenced directly, and the returned
// reference is valid only while the vector lives unchanged.
const ModelChange& changeAt(const std::vector<ModelChange>& changes, const QUuid& uuid) {
  const ModelKey key = keyFromUuid(uuid);
  return *std::find_if(changes.begin(), changes.end(), [&](const ModelChange& c) { return c.key == key; });
}

// A collection has an enumerator that indexes the table, a storage kind written to records, and a
// merge key string. They are independent numberings: junctions are collection 9 but kind 1, and
// pipes are collection 12 but kind 4. The literals are repeated here so that reordering or
// renumbering the table fails the test instead of silently changing what stored records mean.
TEST(HydraulicNetworkFormatTest, CollectionTableMatchesTheThreeNumberings) {
  struct Row {
    HydraulicEntityType index;
    const char* name;
    std::uint16_t kind;
    const char* key;
  };
  const Row rows[] = {
      {HydraulicEntityType::PipeMaterials, "pipe_materials", 8, "hydraulic.pipe_material"},
      {HydraulicEntityType::PatternsTime, "patterns_time", 9, "hydraulic.pattern_time"},
      {HydraulicEntityType::CurvesGeneric, "curves_generic", 15, "hydraulic.curve_generic"},
      {HydraulicEntityType::NodesReservoirs, "nodes_reservoirs", 2, "hydraulic.reservoir"},
      {HydraulicEntityType::NodesJunctions, "nodes_junctions", 1, "hydraulic.junction"},
      {HydraulicEntityType::NodesTanks, "nodes_tanks", 3, "hydraulic.tank"},
      {HydraulicEntityType::DemandPoints, "demand_points", 7, "hydraulic.demand_point"},
      {HydraulicEntityType::LinksPipes, "links_pipes", 4, "hydraulic.pipe"},
      {HydraulicEntityType::LinksValves, "links_valves", 6, "hydraulic.valve"},
      {HydraulicEntityType::ControlsRules, "controls_rules", 17, "hydraulic.control_rule"},
      {HydraulicEntityType::MapLabels, "map_labels", 18, "hydraulic.map_label"},
  };
  for (const Row& row : rows) {
    const auto& entry = kHydraulicCollections[std::size_t(row.index)];
    EXPECT_STREQ(entry.name, row.name);
    EXPECT_EQ(entry.storageKind, row.kind) << row.name;
    EXPECT_STREQ(entry.mergeTypeKey, row.key);
    // The reverse lookup must return the same row, since a reader starts from the stored kind and
    // has to arrive at the collection.
    EXPECT_EQ(collectionOfStorageKind(row.kind), std::size_t(row.index)) << row.name;
  }
  // The table agrees with the model's own type keys and with the variant's alternatives.
  forEachCollection([](auto index) {
    // The index arrives as a type carrying its value, which lets it serve as a template argument
    // although the lambda runs once per collection.
    constexpr std::size_t i = decltype(index)::value;
    EXPECT_STREQ(kHydraulicCollections[i].mergeTypeKey, model::HydraulicEntityType<EntityAt<i>>::key);
    using Member =
        std::remove_reference_t<decltype(collectionAt<i>(std::declval<model::NetworkHydraulic&>()))>;
    // Checked at compile time: the network member chosen by position must be a list of exactly the
    // variant alternative at that position. Swapping two alternatives without swapping the
    // collections stops the build.
    static_assert(std::is_same_v<Member, QList<EntityAt<i>>>);
  });
  // Kinds just outside the entity range, 0 and 19, and the two structural kinds, 100 for the
  // network root and 101 for a membership chunk, must not resolve to a collection.
  for (const std::uint16_t kind : {0, 19, 100, 101}) {
    EXPECT_FALSE(collectionOfStorageKind(kind)) << kind;
  }
}

TEST(HydraulicNetworkFormatTest, KeysAreRfc4122BytesAndSortByTime) {
  // The two values first differ in the fourth byte, a7 against a8, so the earlier one sorts first
  // even though its last byte, ff, is the larger. Comparing keys byte by byte thus follows the
  // leading timestamp.
  const QUuid earlier = QUuid::fromString(QStringLiteral("0190f5a7-3b2c-7d4e-8f01-0000000000ff"));
  const QUuid later = QUuid::fromString(QStringLiteral("0190f5a8-0000-7000-8000-000000000000"));
  const ModelKey key = keyFromUuid(earlier);
  EXPECT_EQ(key[0], 0x01);
  EXPECT_EQ(key[1], 0x90);
  EXPECT_EQ(key[15], 0xff);
  EXPECT_EQ(uuidFromKey(key), earlier);
  EXPECT_LT(key, keyFromUuid(later));
  // Every byte distinct, so that a field put in the wrong place or order shows.
  const QUuid distinct = QUuid::fromString(QStringLiteral("f1e2d3c4-b5a6-9788-6958-4a3b2c1d0e0f"));
  const ModelKey distinctKey = keyFromUuid(distinct);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(distinctKey.data()), 16), distinct.toRfc4122());
  EXPECT_EQ(uuidFromKey(distinctKey), distinct);
  // A null UUID has no key at all; it is refused as bad input rather than becoming sixteen zero
  // bytes.
  EXPECT_STORAGE_ERROR(keyFromUuid(QUuid()), StorageErrorKind::InvalidInput,
                       "VELTO model record requires a non-null UUID");
  EXPECT_TRUE(bytesFromQByteArray(QByteArray()).empty());
  // The sample contains a zero byte and one above 7f, which would expose a conversion that stops
  // at a terminator or mishandles signed characters.
  EXPECT_EQ(qByteArrayFromBytes(bytesFromQByteArray(hex("00ff10"))), hex("00ff10"));
}

TEST(HydraulicNetworkFormatTest, ChunkUuidIsTheWorkedOutDigest) {
  // SHA-256 of "velto-network-member-chunk-v2" + network bytes + 00000009 + 00000000, first 16
  // bytes, version nibble 8 and variant 10.
  EXPECT_EQ(chunkUuid(kNet, 9, 0).toRfc4122(), hex("9a5054419c758ddea915973ca0dd5a8d"));
  EXPECT_EQ(chunkUuid(kNet, 12, 0).toRfc4122(), hex("b846c2fdfab28a6d82c7e7b6f0741ed6"));
  // The serial and the collection each enter the digest, so changing either one alone must give
  // another chunk UUID. Otherwise two chunks of one network would share a record key.
  EXPECT_NE(chunkUuid(kNet, 9, 0), chunkUuid(kNet, 9, 1));
  EXPECT_NE(chunkUuid(kNet, 0, 0), chunkUuid(kNet, 1, 0));
  for (std::uint32_t serial = 0; serial < 8; ++serial) {
    const QByteArray bytes = chunkUuid(kNet, serial, serial).toRfc4122();
    // The version sits in the high half of byte 6 and the variant in the top two bits of byte 8.
    // In the digest above byte 6 is 8d, giving 8, and byte 8 is a9, binary 10101001, giving 2. The
    // cast to unsigned keeps a negative char from spoiling the shift.
    EXPECT_EQ(std::uint8_t(bytes[6]) >> 4, 8);
    EXPECT_EQ(std::uint8_t(bytes[8]) >> 6, 2);
  }
}

// Pins the whole stored form of a small network. The expected bytes are written out instead of
// being produced by the encoder under test, so a change of layout cannot pass by being wrong in
// both places.
TEST(HydraulicNetworkFormatTest, RecordsOfTwoJunctionsAndOnePipeAreTheWorkedOutBytes) {
  const std::vector<ModelChange> changes = fullDraftHydraulicNetworkChanges(twoJunctionsOnePipe());
  ASSERT_EQ(changes.size(), 6u);  // three entities, two chunks, the root

  // Fields in order: magic, format version, owning network, collection 9, member count 2, then 16
  // bytes for each member. Integers are four bytes, most significant first, so the header before
  // the members takes 4 + 4 + 16 + 4 + 4 = 32 bytes.
  const QByteArray junctionChunk =
      hex("56434b32"
          "00000001"
          "0190f5a73b2c7d4e8f01000000000001"
          "00000009"
          "00000002"
          "0190f5a73b2c7d4e8f01000000000011"
          "0190f5a73b2c7d4e8f01000000000012");
  const ModelChange& chunk = changes[3];
  EXPECT_EQ(chunk.key, keyFromUuid(chunkUuid(kNet, 9, 0)));
  EXPECT_EQ(chunk.record->kind, 101);
  EXPECT_EQ(qByteArrayFromBytes(chunk.record->payload), junctionChunk);
  // Members appear twice, in the payload and in the record's reference list. decodeChunk compares
  // the two, so both must be written from the same members.
  EXPECT_EQ(chunk.record->references, (std::vector<ModelKey>{keyFromUuid(kJ1), keyFromUuid(kJ2)}));

  model::NetworkHydraulic root = twoJunctionsOnePipe();
  // The collections are emptied before encoding because the manifest's image may hold only the
  // network's own fields; decodeManifest refuses an image with inline members.
  model::clearHydraulicRootCollections(root);
  const QByteArray image = model::ModelCodec<model::NetworkHydraulic>::encode(root);
  QByteArray manifest =
      hex("564e5835"
          "00000002");
  // Writes the image length as a four-byte big-endian integer. An image of 200 bytes, for example,
  // gives c8, padded to 000000c8. Without the padding, fromHex would yield fewer bytes and shift
  // everything after it.
  manifest += hex(QByteArray::number(image.size(), 16).rightJustified(8, '0'));
  manifest += image;
  // One block for each of the 18 collections, including empty ones: next serial, chunk count, then
  // the chunk UUIDs. Blocks carry no collection number, so position alone identifies them and none
  // may be left out.
  for (int i = 0; i < 18; ++i) {
    if (i == 9) {
      manifest +=
          hex("00000001"
              "00000001"
              "9a5054419c758ddea915973ca0dd5a8d");
    } else if (i == 12) {
      manifest +=
          hex("00000001"
              "00000001"
              "b846c2fdfab28a6d82c7e7b6f0741ed6");
    } else {
      manifest +=
          hex("00000000"
              "00000000");
    }
  }
  const ModelChange& rootChange = changes.back();
  EXPECT_EQ(rootChange.key, keyFromUuid(kNet));
  EXPECT_EQ(rootChange.record->kind, 100);
  EXPECT_EQ(qByteArrayFromBytes(rootChange.record->payload), manifest);
  std::vector<ModelKey> chunkRefs{keyFromUuid(chunkUuid(kNet, 9, 0)), keyFromUuid(chunkUuid(kNet, 12, 0))};
  // Root references are ordered by key, not by collection. Here the two orders happen to agree,
  // since 9a comes before b8, but another network UUID could reverse them.
  std::sort(chunkRefs.begin(), chunkRefs.end());
  EXPECT_EQ(rootChange.record->references, chunkRefs);

  // Entities in collection order, the pipe referencing its two ends.
  EXPECT_EQ(changes[0].key, keyFromUuid(kJ1));
  EXPECT_EQ(changes[0].record->kind, 1);
  EXPECT_TRUE(changes[0].record->references.empty());
  EXPECT_EQ(changes[2].record->kind, 4);
  EXPECT_EQ(changes[2].record->references, (std::vector<ModelKey>{keyFromUuid(kJ1), keyFromUuid(kJ2)}));
}

// An empty network still writes 18 blocks of two four-byte zeros, 18 * 8 = 144 bytes. The name
// keeps its surrounding spaces in storage, yet a name made only of spaces is refused.
TEST(HydraulicNetworkFormatTest, EmptyNetworkManifestEndsInZeroBlocks) {
  const ModelChange root = emptyDraftHydraulicNetworkRoot(kNet, QStringLiteral("  spaced  "));
  const QByteArray payload = qByteArrayFromBytes(root.record->payload);
  EXPECT_TRUE(root.record->references.empty());
  EXPECT_EQ(payload.right(144), QByteArray(144, '\0'));
  const Manifest decoded = decodeManifest(payload);
  EXPECT_EQ(decoded.network.name, QStringLiteral("  spaced  "));
  for (const auto& chunks : decoded.chunks) {
    EXPECT_TRUE(chunks.isEmpty());
  }
  // 255 characters is the longest accepted name; the loop below tries 256, a blank name and a null
  // UUID, which share one message.
  EXPECT_NO_THROW(emptyDraftHydraulicNetworkRoot(kNet, QString(255, QLatin1Char('n'))));
  for (const auto& identity : {std::pair{kNet, QStringLiteral("   ")}, std::pair{kNet, QString(256, 'n')},
                               std::pair{QUuid(), QStringLiteral("n")}}) {
    EXPECT_STORAGE_ERROR(emptyDraftHydraulicNetworkRoot(identity.first, identity.second),
                         StorageErrorKind::InvalidInput, "invalid new hydraulic network identity or name");
  }
}

// A manifest with chunks in collections 9 and 12; `edit` damages its bytes.
QByteArray goldenManifest() {
  return qByteArrayFromBytes(fullDraftHydraulicNetworkChanges(twoJunctionsOnePipe()).back().record->payload);
}

TEST(HydraulicNetworkFormatTest, ManifestRefusals) {
  const QByteArray good = goldenManifest();
  const Manifest decoded = decodeManifest(good);
  EXPECT_EQ(decoded.chunks[9], QList<QUuid>{chunkUuid(kNet, 9, 0)});
  EXPECT_EQ(decoded.nextSerial[12], 1u);
  // Decoding and encoding again must reproduce the bytes exactly. The cases below rely on this,
  // because they edit the decoded manifest and encode it, so that only the intended damage
  // differs.
  EXPECT_EQ(encodeManifest(decoded), good);

  // Found from the end because the image before the blocks varies in length: 2 * 24 + 7 * 8 = 104
  // bytes. The assertion after it confirms the offset before a case overwrites the count stored
  // four bytes into the block.
  const qsizetype block9 = good.size() - 104;  // blocks 9 to 17: two of 24 bytes, seven of 8
  ASSERT_EQ(good.mid(block9, 8), hex("00000001"
                                     "00000001"));
  // Rebuilds the block of collection 9 with correctly derived chunk UUIDs for serials 0 to count -
  // 1, so the stored next serial is the only thing that can be wrong.
  const auto withSerial = [&](std::uint32_t serial, std::uint32_t count) {
    Manifest edited = decoded;
    edited.nextSerial[9] = serial;
    edited.chunks[9] = {};
    for (std::uint32_t s = 0; s < count; ++s) {
      edited.chunks[9].append(chunkUuid(kNet, 9, s));
    }
    return encodeManifest(edited);
  };
  model::NetworkHydraulic inline_ = twoJunctionsOnePipe();
  Manifest inlined = decoded;
  inlined.network.links_pipes = inline_.links_pipes;
  const QByteArray inlinePipes = encodeManifest(inlined);
  // The pipes stay inline from the step above, so this manifest breaks the rule twice. The message
  // must name the junctions, as collection 9 is checked before collection 12.
  inlined.network.nodes_junctions = inline_.nodes_junctions;
  const QByteArray inlineBoth = encodeManifest(inlined);
  Manifest twice = decoded;
  // The repeated chunk is listed under another collection, which shows that chunk UUIDs must be
  // unique across the whole manifest and not just within one block.
  twice.chunks[12] = decoded.chunks[9];
  Manifest ownUuid = decoded;
  ownUuid.chunks[12] = {kNet};

  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;
  };
  const Case cases[] = {
      {"one byte more", good + '\0', "truncated or trailing hydraulic manifest bytes"},
      {"one byte less", good.chopped(1), "truncated or trailing hydraulic manifest bytes"},
      {"only a header", good.left(10), "unsupported hydraulic network manifest"},
      {"wrong magic", hex("564e5834") + good.mid(4), "unsupported hydraulic network manifest"},
      {"wrong version", good.left(7) + '\x03' + good.mid(8), "unsupported hydraulic network manifest"},
      {"bad image", good.left(12) + "XXXX" + good.mid(16), "invalid hydraulic network metadata: "},
      {"serial below count", withSerial(2, 3), "invalid hydraulic membership chunk serial"},
      {"chunk listed twice", encodeManifest(twice), "duplicate/invalid hydraulic membership chunk ID"},
      {"chunk is the network", encodeManifest(ownUuid), "duplicate/invalid hydraulic membership chunk ID"},
      {"inline pipes", inlinePipes, "network metadata contains inline links_pipes"},
      {"inline junctions first", inlineBoth, "network metadata contains inline nodes_junctions"},
      {"huge chunk count", good.left(block9 + 4) + hex("ffffffff") + good.mid(block9 + 8),
       "truncated or trailing hydraulic manifest bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StorageError error = test::captureStorageError([&] { decodeManifest(c.bytes); });
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption);
    // Only the start of the message is compared, since the refusal of a bad image appends further
    // detail after its colon.
    EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
  }
  // Gaps are legal: next serial 5 with three chunks is accepted, while 2 with three is refused.
  // The next serial must be no lower than the chunk count, but need not equal it.
  EXPECT_NO_THROW(decodeManifest(withSerial(5, 3)));
}

TEST(HydraulicNetworkFormatTest, ManifestSizeLimit) {
  // One byte over the limit must be refused as too large, a different error kind from corruption,
  // even though these zero bytes are not a manifest either. The size check therefore comes before
  // any reading of the content.
  QByteArray huge(qsizetype(kManifestLimit) + 1, '\0');
  EXPECT_STORAGE_ERROR(decodeManifest(huge), StorageErrorKind::LimitExceeded,
                       "hydraulic network manifest too large");
  huge.chop(1);
  // Exactly the limit passes the size check and fails on its content.
  EXPECT_STORAGE_ERROR(decodeManifest(huge), StorageErrorKind::Corruption,
                       "unsupported hydraulic network manifest");
}

TEST(HydraulicNetworkFormatTest, ChunkRefusals) {
  // 257 members is one more than a chunk may hold. The first 256 fit and give a payload of 32 +
  // 4096 = 4128 bytes.
  QList<QUuid> members;
  for (int i = 0; i < 257; ++i) {
    members.append(fixedUuid(1000 + i));
  }
  EXPECT_EQ(encodeChunk({kNet, 9, members.mid(0, 256)}).payload.size(), 32u + 16 * 256);
  // Refused in turn: too many members, no members, a null network, and collection 18, one past the
  // last valid index of 17. An empty collection is thus stored as no chunk rather than as an empty
  // one.
  for (const MemberChunk& bad : {MemberChunk{kNet, 9, members}, MemberChunk{kNet, 9, {}},
                                 MemberChunk{QUuid(), 9, {kJ1}}, MemberChunk{kNet, 18, {kJ1}}}) {
    EXPECT_STORAGE_ERROR(encodeChunk(bad), StorageErrorKind::Corruption, "invalid membership chunk");
  }
  // A member list may not repeat a UUID, contain a null one or name the network itself.
  for (const QList<QUuid>& bad : {QList<QUuid>{kJ1, kJ1}, QList<QUuid>{kJ1, QUuid()}, QList<QUuid>{kNet}}) {
    EXPECT_STORAGE_ERROR(encodeChunk({kNet, 9, bad}), StorageErrorKind::Corruption,
                         "invalid or duplicate member in chunk");
  }

  const ModelRecord good = encodeChunk({kNet, 9, {kJ2, kJ1}});
  EXPECT_EQ(decodeChunk(good, kNet, 9).members, (QList<QUuid>{kJ2, kJ1}));  // stored order kept
  // Replaces the payload but keeps the kind and references of a valid record, so a refusal points
  // at the payload bytes.
  const auto withPayload = [&](QByteArray payload) {
    ModelRecord record = good;
    record.payload = bytesFromQByteArray(payload);
    return record;
  };
  const QByteArray payload = qByteArrayFromBytes(good.payload);
  // Here the payload stays valid and only the reference list changes. Both a missing and an extra
  // reference must be refused, so the two lists have to name the same members.
  ModelRecord missingRef = good;
  missingRef.references.pop_back();
  ModelRecord extraRef = good;
  extraRef.references.push_back(keyFromUuid(kP));
  ModelRecord wrongKind = good;
  wrongKind.kind = 100;
  struct Case {
    const char* what;
    ModelRecord record;
    std::uint64_t collection;
    const char* message;
  };
  const Case cases[] = {
      {"wrong kind", wrongKind, 9, "wrong membership chunk kind"},
      {"other collection", good, 12, "invalid membership chunk payload"},
      {"trailing byte", withPayload(payload + 'x'), 9, "invalid membership chunk payload"},
      {"truncated", withPayload(payload.chopped(1)), 9, "invalid membership chunk payload"},
      {"wrong magic", withPayload("VCK1" + payload.mid(4)), 9, "invalid membership chunk payload"},
      {"reference missing", missingRef, 9, "membership chunk reference index mismatch"},
      {"reference extra", extraRef, 9, "membership chunk reference index mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STORAGE_ERROR(decodeChunk(c.record, kNet, c.collection), StorageErrorKind::Corruption, c.message);
  }
  // The caller states which network it expects, and a well-formed chunk of another network is
  // refused just like a damaged one.
  EXPECT_STORAGE_ERROR(decodeChunk(good, kP, 9), StorageErrorKind::Corruption,
                       "invalid membership chunk payload");
}

TEST(HydraulicNetworkFormatTest, RootAndMemberKeyChecks) {
  Manifest manifest = manifestFor(twoJunctionsOnePipe());
  std::vector<ModelChange> changes;
  // After this call the manifest holds the chunk UUIDs and the new chunk records are in changes.
  // The root's references are taken from the manifest only afterwards, since they name those
  // chunks.
  buildChunks(manifest, changes);
  ModelRecord root{100, chunkKeys(manifest), {}};
  EXPECT_NO_THROW(checkRoot(manifest, root));
  root.kind = 101;
  EXPECT_STORAGE_ERROR(checkRoot(manifest, root), StorageErrorKind::Corruption,
                       "hydraulic root/chunk references disagree");
  // The kind is put back first, so the next refusal can come only from the missing reference.
  root.kind = 100;
  root.references.pop_back();
  EXPECT_STORAGE_ERROR(checkRoot(manifest, root), StorageErrorKind::Corruption,
                       "hydraulic root/chunk references disagree");

  // Two junctions and one pipe. The keys form one set over all collections, so a UUID may be used
  // once in the network, whatever the entity type, and never for the network itself.
  EXPECT_EQ(memberKeys(manifest).size(), 3u);
  Manifest shared = manifest;
  shared.members[10] = {kJ1};  // a tank with a junction's UUID
  EXPECT_STORAGE_ERROR(memberKeys(shared), StorageErrorKind::InvalidInput,
                       "duplicate or network-owned hydraulic entity UUID");
  Manifest own = manifest;
  own.members[17] = {kNet};
  EXPECT_STORAGE_ERROR(memberKeys(own), StorageErrorKind::InvalidInput,
                       "duplicate or network-owned hydraulic entity UUID");
}

// With 257 junctions, serial 0 takes the first 256 and serial 1 the last one, leaving 2 as the
// next serial. Serials count separately in each collection, so collection 0 also starts at 0.
TEST(HydraulicNetworkFormatTest, ChunksSplitAt256MembersWithRisingSerials) {
  model::NetworkHydraulic network = test::seededNetwork(7, 1, 0);
  network.nodes_junctions.clear();
  for (int i = 0; i < 257; ++i) {
    model::HydraulicNodeJunction junction;
    junction.uuid = fixedUuid(5000 + i);
    network.nodes_junctions.append(junction);
  }
  Manifest manifest = manifestFor(network);
  std::vector<ModelChange> changes;
  buildChunks(manifest, changes);
  EXPECT_EQ(manifest.chunks[9], (QList<QUuid>{chunkUuid(network.uuid, 9, 0), chunkUuid(network.uuid, 9, 1)}));
  EXPECT_EQ(manifest.nextSerial[9], 2u);
  EXPECT_EQ(manifest.chunks[0], QList<QUuid>{chunkUuid(network.uuid, 0, 0)});
  const ModelChange& second = changeAt(changes, chunkUuid(network.uuid, 9, 1));
  // Index 256 is the first that does not fit in the first chunk, hence 5000 + 256 = 5256.
  EXPECT_EQ(decodeChunk(*second.record, network.uuid, 9).members, QList<QUuid>{fixedUuid(5256)});
}

// A catalogue record passes only if its kind, payload and requested UUID agree and it has no
// references. Each refusal below starts from a valid record and changes one of these; the last one
// asks for a junction under its own correct UUID, so only its type is at fault.
TEST(HydraulicNetworkFormatTest, CatalogueRecordCheck) {
  const auto material =
      model::ModelCodec<model::HydraulicPipeMaterial>::encode({QStringLiteral("M"), kP, {}, {}});
  ModelRecord record{8, {}, bytesFromQByteArray(material)};
  EXPECT_TRUE(validCatalogueRecord(record, kP));
  EXPECT_FALSE(validCatalogueRecord(record, kJ1));
  ModelRecord referencing = record;
  referencing.references = {keyFromUuid(kJ1)};
  EXPECT_FALSE(validCatalogueRecord(referencing, kP));
  ModelRecord pattern = record;
  pattern.kind = 9;
  EXPECT_FALSE(validCatalogueRecord(pattern, kP));
  EXPECT_FALSE(validCatalogueRecord(*changeFor(twoJunctionsOnePipe().nodes_junctions[0]).record, kJ1));
}

// References can be computed from a single entity or looked up in the index built by validating
// the whole network. Both must give the same list for every entity, or saving one entity alone
// would store different references than saving the full network.
TEST(HydraulicNetworkFormatTest, PerEntityReferencesEqualTheDependencyIndex) {
  const model::NetworkHydraulic network = test::seededNetwork(11, 2);
  const Manifest manifest = manifestFor(network);
  const DependencyIndex index = indexedDependencies(
      model::validateHydraulicNetworkWithDependencies(network).dependencies, memberKeys(manifest));
  int referencing = 0;
  forEachCollection([&](auto i) {
    for (const auto& entity : collectionAt<decltype(i)::value>(network)) {
      // The alternative is selected by position, matching the collection index, instead of being
      // deduced from the entity's type.
      const HydraulicEntity variant(std::in_place_index<decltype(i)::value>, entity);
      const std::vector<ModelKey> expected = entityReferences(index, keyFromUuid(entity.uuid));
      EXPECT_EQ(membershipReferences(variant), expected) << kHydraulicCollections[i].name;
      referencing += expected.empty() ? 0 : 1;
    }
  });
  // Guards against a hollow pass: if the seeded network had hardly any references, comparing empty
  // lists would prove nothing.
  EXPECT_GT(referencing, 20);
  // Root options naming members never enter the index.
  for (const KeyPair& pair : index) {
    EXPECT_NE(pair.first, keyFromUuid(network.uuid));
  }
}

TEST(HydraulicNetworkFormatTest, ReferenceListsOfSingleEntities) {
  // Builds the expected form of a reference list: ascending by key and without duplicates. The
  // duplicates have to be sorted next to each other first, since unique removes only neighbouring
  // ones.
  const auto sorted = [](std::vector<QUuid> uuids) {
    std::vector<ModelKey> keys;
    for (const QUuid& uuid : uuids) {
      keys.push_back(keyFromUuid(uuid));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
  };
  model::HydraulicLinkPipe pipe;
  pipe.node_uuid_from = kJ2;
  pipe.node_uuid_to = kJ1;
  pipe.material_uuid = kP;
  EXPECT_EQ(scalarReferences(pipe), sorted({kJ1, kJ2, kP}));
  // Both ends are now the same junction and the material is null. The duplicate collapses and the
  // null is skipped, leaving one reference.
  pipe.node_uuid_to = kJ2;
  pipe.material_uuid = QUuid();
  EXPECT_EQ(scalarReferences(pipe), sorted({kJ2}));

  model::HydraulicDemandPoint point;
  point.demands = {model::HydraulicDemand{}};
  point.demands[0].pattern_uuid = fixedUuid(1);
  // The attachment keeps UUIDs 2, 3 and 4 throughout, but only those its type and mode make
  // relevant count as references. Split by position uses 2; an assigned junction uses 2 and 3; a
  // junction attachment uses only 4, even with the pipe mode still set. UUID 1, the demand's
  // pattern, counts each time.
  point.attachment = {model::HydraulicDemandPointAttachmentType::Pipe,
                      fixedUuid(2),
                      0.5,
                      model::HydraulicDemandPointPipeAllocationMode::SplitByPipePosition,
                      fixedUuid(3),
                      fixedUuid(4)};
  EXPECT_EQ(dependentReferences(point), sorted({fixedUuid(1), fixedUuid(2)}));
  point.attachment.pipe_allocation_mode = model::HydraulicDemandPointPipeAllocationMode::AssignedJunction;
  EXPECT_EQ(dependentReferences(point), sorted({fixedUuid(1), fixedUuid(2), fixedUuid(3)}));
  point.attachment.type = model::HydraulicDemandPointAttachmentType::Junction;
  EXPECT_EQ(dependentReferences(point), sorted({fixedUuid(1), fixedUuid(4)}));

  model::HydraulicControlRule rule;
  model::HydraulicControlRulePremise clock;
  // A premise about the system refers to no entity, so its UUID 9 must not appear in the result.
  // The same action in both branches gives UUID 5 once.
  clock.object_type = model::HydraulicControlRuleObject::System;
  clock.object_uuid = fixedUuid(9);
  rule.premises = {clock};
  rule.actions_then = {model::HydraulicControlRuleAction{fixedUuid(5), std::nullopt, {}}};
  rule.actions_else = rule.actions_then;
  EXPECT_EQ(dependentReferences(rule), sorted({fixedUuid(5)}));
  EXPECT_TRUE(membershipReferences(model::HydraulicPatternTime{}).empty());
  EXPECT_TRUE(physicalReferences(pipe).empty());  // not a physical record type
}

// A change is scalar-only when the entity differs from its stored record in plain numbers such as
// diameter or elevation. A new status, input type or material does not qualify, and neither does a
// record of another entity type.
TEST(HydraulicNetworkFormatTest, ScalarOnlyChanges) {
  const model::NetworkHydraulic network = twoJunctionsOnePipe();
  const model::HydraulicLinkPipe pipe = network.links_pipes[0];
  const ModelRecord storedPipe = *changeFor(pipe).record;
  const model::HydraulicNodeJunction junction = network.nodes_junctions[0];
  const ModelRecord storedJunction = *changeFor(junction).record;
  struct Case {
    const char* what;
    HydraulicEntity entity;
    const ModelRecord* stored;
    bool scalar;
  };
  model::HydraulicLinkPipe diameter = pipe;
  diameter.diameter_mm = 300;
  model::HydraulicLinkPipe status = pipe;
  status.initial_status = model::HydraulicLinkPipeInitialStatus::Closed;
  model::HydraulicLinkPipe material = pipe;
  material.material_uuid = kJ1;
  model::HydraulicNodeJunction elevation = junction;
  elevation.elevation_m = 12;
  model::HydraulicNodeJunction input = junction;
  input.elevation_input_type = model::HydraulicNodeElevationInputType(1);
  const Case cases[] = {
      {"pipe diameter", diameter, &storedPipe, true},
      {"pipe status", status, &storedPipe, false},
      {"pipe material", material, &storedPipe, false},
      {"junction elevation", elevation, &storedJunction, true},
      {"junction elevation input", input, &storedJunction, false},
      {"pipe against a junction record", diameter, &storedJunction, false},
      {"tank", model::HydraulicNodeTank{}, &storedJunction, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        scalarOnlyChange(c.entity, *c.stored, std::visit([](const auto& e) { return e.uuid; }, c.entity)),
        c.scalar)
        << c.what;
  }
}

TEST(HydraulicNetworkFormatTest, SingleJunctionAndPipeAdapter) {
  test::HydraulicRepository repo;
  model::NetworkHydraulic network = twoJunctionsOnePipe();
  model::HydraulicLinkPipe loop = network.links_pipes[0];
  // The loop pipe starts and ends at J1, so its record holds one reference rather than two.
  // Reading must accept that, which means comparing against the deduplicated endpoints.
  loop.uuid = fixedUuid(77);
  loop.node_uuid_to = kJ1;
  model::HydraulicLinkPipe withMaterial = network.links_pipes[0];
  withMaterial.uuid = fixedUuid(78);
  ModelChange materialChange = changeFor(withMaterial);
  // The reference is added to the record only, while the encoded pipe still names just its two
  // junctions. This creates the disagreement that readPipe has to report.
  materialChange.record->references.push_back(keyFromUuid(fixedUuid(79)));
  model::HydraulicNodeJunction target = network.nodes_junctions[0];
  target.uuid = fixedUuid(79);  // any record the extra reference may name
  // The junctions are committed before the pipes whose references name them.
  repo.commit(
      {changeFor(network.nodes_junctions[0]), changeFor(network.nodes_junctions[1]), changeFor(target)});
  repo.commit({changeFor(network.links_pipes[0]), changeFor(loop), materialChange});

  // A marker text: a record that does not exist is a normal empty result and must leave the error
  // alone, whereas a record of the wrong kind or with differing references gives an empty result
  // and sets it.
  QString error = QStringLiteral("untouched");
  EXPECT_EQ(readJunction(repo.repository, kHydraulicProject, repo.head, keyFromUuid(kJ1), &error)->uuid, kJ1);
  EXPECT_FALSE(
      readJunction(repo.repository, kHydraulicProject, repo.head, keyFromUuid(fixedUuid(4040)), &error));
  EXPECT_EQ(error, QStringLiteral("untouched"));
  EXPECT_EQ(readPipe(repo.repository, kHydraulicProject, repo.head, keyFromUuid(kP), &error)->node_uuid_to,
            kJ2);
  EXPECT_TRUE(readPipe(repo.repository, kHydraulicProject, repo.head, keyFromUuid(loop.uuid), &error));
  EXPECT_EQ(repo.record(keyFromUuid(loop.uuid))->references.size(), 1u);
  EXPECT_FALSE(
      readPipe(repo.repository, kHydraulicProject, repo.head, keyFromUuid(withMaterial.uuid), &error));
  EXPECT_EQ(error, QStringLiteral("Pipe endpoint references differ from canonical model payload"));
  EXPECT_FALSE(readJunction(repo.repository, kHydraulicProject, repo.head, keyFromUuid(kP), &error));
  EXPECT_EQ(error, QStringLiteral("Model record kind is not a junction"));

  model::HydraulicNodeJunction nan = network.nodes_junctions[0];
  nan.elevation_m = std::nan("");
  EXPECT_STORAGE_ERROR(changeFor(nan), StorageErrorKind::InvalidInput,
                       "junction has a non-finite number or an undeclared enumerator");
  model::HydraulicLinkPipe open = network.links_pipes[0];
  open.node_uuid_to = QUuid();
  // This pipe has two faults, a null end and a NaN diameter. The expected message shows that the
  // missing endpoint is reported ahead of the bad number.
  open.diameter_mm = std::nan("");
  EXPECT_STORAGE_ERROR(changeFor(open), StorageErrorKind::InvalidInput,
                       "VELTO model record requires a non-null UUID");
}

}  // namespace
}  // namespace velto::zofta::hydraulic
