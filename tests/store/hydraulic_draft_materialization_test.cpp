// A draft's saved edit frames become native record changes: membership intents turn into chunk
// and root changes that keep the draft loadable and equal to the network the frames describe,
// root edits rewrite the root's metadata against a fresh before image, and malformed or stale
// requests are refused with `changes` left as it was.

#include "hydraulic_edit_support.h"
#include "hydraulic_frame_support.h"
#include "hydraulic_indexed_edits.h"

#include <velto/model/model_edit_transaction.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace velto::zofta::hydraulic {
namespace {

using test::applyBatch;
using test::BatchKind;
using test::deriveFromFrame;
using test::EditBatchGenerator;
using test::frameOf;
using test::putChange;

// Draft records in memory.
struct Draft {
  std::map<ModelKey, ModelRecord> records;

  // The lookup holds the address of this draft and reads the live map. It sees changes applied
  // after it was made, and the draft must not be moved or destroyed while it is in use.
  RecordLookup lookup() const {
    return [this](const ModelKey& key) -> std::optional<ModelRecord> {
      const auto found = records.find(key);
      return found == records.end() ? std::nullopt : std::optional(found->second);
    };
  }
  // Changes take effect in list order, so a later change to the same key wins. Removing a key that
  // is not there does nothing.
  void apply(const std::vector<ModelChange>& changes) {
    for (const ModelChange& change : changes) {
      if (change.record) {
        records[change.key] = *change.record;
      } else {
        records.erase(change.key);
      }
    }
  }
};

// After each batch the draft must load as the mirror. The mirror is advanced by the entity changes
// alone and never reloaded from the draft, so a mistake in the chunks or the root cannot cancel
// itself out.
TEST(HydraulicDraftMaterializationTest, SavedFramesKeepTheDraftEqualToItsNetwork) {
  // 250 junctions more, so that creations fill the first chunk and open others.
  const model::NetworkHydraulic network = test::seededNetwork(31, 2, 250);
  Draft draft;
  draft.apply(fullDraftHydraulicNetworkChanges(network));
  model::NetworkHydraulic mirror = *loadDraftHydraulicNetwork(draft.lookup(), network.uuid);
  EditBatchGenerator generator(32, mirror);
  const BatchKind kinds[] = {BatchKind::Creations, BatchKind::Deletions, BatchKind::Scalar,
                             BatchKind::Creations, BatchKind::Dependent, BatchKind::Deletions,
                             BatchKind::Catalogue, BatchKind::Physical};
  const int batches = 25 * velto::test::testRounds(12);
  for (int step = 0; step < batches; ++step) {
    SCOPED_TRACE("batch " + std::to_string(step));
    const auto batch = generator.make(kinds[step % std::size(kinds)]);
    std::vector<ModelChange> changes;
    std::vector<DraftMembershipIntent> intents;
    std::vector<HydraulicEntityChange> applied;
    // The frame has to be made before the batch reaches the mirror, because it describes the edits
    // against the mirror's present state. An empty frame leaves the three lists empty, and the
    // step then checks that nothing happens.
    const QByteArray frame = frameOf(mirror, batch);
    if (!frame.isEmpty()) {
      deriveFromFrame(frame, network.uuid, changes, intents, applied);
    }
    // The materialization appends to the list it is given, so the incoming entity changes are
    // copied first. They must come back as an unchanged prefix, and what follows may only be chunk
    // records, the root or removals.
    const std::vector<ModelChange> candidates = changes;
    materializeDraftMembership(draft.lookup(), intents, changes);
    // An ASSERT, because the comparison and the iterator arithmetic below would run past the end
    // of a shorter list.
    ASSERT_GE(changes.size(), candidates.size());
    EXPECT_TRUE(std::equal(candidates.begin(), candidates.end(), changes.begin()));
    for (auto produced = changes.begin() + qsizetype(candidates.size()); produced != changes.end();
         ++produced) {
      EXPECT_TRUE(!produced->record || produced->record->kind == kMembershipChunkKind ||
                  produced->record->kind == kNetworkRootKind);
    }
    // Applied only now: the intents have to be judged against the draft as it was before their
    // entities were stored in it.
    draft.apply(changes);
    applyBatch(mirror, applied);

    // Steps 9, 19 and so on also edit the root. The frame's changes are already in the draft, so
    // the mirror's root image equals the stored one and is accepted as the before image.
    if (step % 10 == 9) {
      model::NetworkHydraulic renamed = mirror;
      renamed.title_line_1 = QStringLiteral("step %1").arg(step);
      const model::ModelEntityEdit edit{
          network.uuid, QString::fromLatin1(model::kNetworkHydraulicRootEntityType),
          model::hydraulicRootImage(mirror), model::hydraulicRootImage(renamed)};
      const ModelChange rootChange = materializeDraftRootEdit(draft.lookup(), edit);
      // A metadata edit must leave the chunk references alone; losing them would cut the network
      // off from its members.
      EXPECT_EQ(rootChange.record->references, draft.records.at(rootChange.key).references);
      draft.apply({rootChange});
      mirror = renamed;
      // The same edit again no longer starts from the draft's root.
      try {
        // The draft now holds the new title while the edit still starts from the old one, so the
        // repeated edit is refused and not taken as already done.
        materializeDraftRootEdit(draft.lookup(), edit);
        ADD_FAILURE() << "stale root edit accepted";
      } catch (const StorageError& error) {
        EXPECT_EQ(error.kind(), StorageErrorKind::Conflict);
        EXPECT_STREQ(error.what(), "stale network-root MODEL before-image");
      }
    }
    const auto loaded = loadDraftHydraulicNetwork(draft.lookup(), network.uuid);
    ASSERT_TRUE(loaded);
    // A fatal check, since once the two differ the later batches would fail as well and hide the
    // first bad one.
    ASSERT_EQ(test::canonicalImage(*loaded), test::canonicalImage(mirror));
  }
  const Manifest manifest =
      decodeManifest(qByteArrayFromBytes(draft.records.at(keyFromUuid(network.uuid)).payload));
  // Proves that the run did open a second junction chunk, without which the loop would have tested
  // less than it is meant to.
  EXPECT_GT(manifest.chunks[std::size_t(HydraulicEntityType::NodesJunctions)].size(), 1);
}

TEST(HydraulicDraftMaterializationTest, MembershipRefusalsLeaveTheChangesAlone) {
  const model::NetworkHydraulic network = test::seededNetwork(33, 1);
  Draft draft;
  draft.apply(fullDraftHydraulicNetworkChanges(network));
  const ModelKey networkKey = keyFromUuid(network.uuid);

  model::HydraulicNodeJunction junction;
  junction.id = QStringLiteral("new");
  junction.uuid = QUuid::createUuid();
  const ModelKey junctionKey = keyFromUuid(junction.uuid);
  // The numbers have to agree with each other: a junction's record kind is 1 and its collection
  // index 9, and the intent below repeats both. For the map label the pair is 18 and 17.
  const ModelChange create{
      junctionKey,
      ModelRecord{1, {}, bytesFromQByteArray(encodeEntity(putChange<9>(junction).payload.value()))}};
  const DraftMembershipIntent insert{networkKey, junctionKey, 1, 9, true};
  auto other = junction;
  other.uuid = QUuid::createUuid();
  // A valid junction image stored under another junction's key, so only the UUID inside the
  // payload gives the mismatch away.
  const ModelChange foreignPayload{
      junctionKey,
      ModelRecord{1, {}, bytesFromQByteArray(encodeEntity(putChange<9>(other).payload.value()))}};
  // This label is the only one in its chunk, which the last part of the test needs to see an
  // emptied chunk removed.
  const ModelKey existing = keyFromUuid(network.map_labels[0].uuid);
  const ModelChange removeLabel{existing, std::nullopt};
  const DraftMembershipIntent removeIntent{networkKey, existing, 18, 17, false};

  // Some requests break more than one rule, and the expected message shows which check comes
  // first. The 129 intents are also duplicates of one another, yet the count is what is refused.
  // The insertion of a stored key offers the stored record itself, so the only thing wrong is that
  // the key exists already.
  const struct {
    const char* name;
    std::vector<DraftMembershipIntent> intents;
    std::vector<ModelChange> changes;
    StorageErrorKind kind;
    const char* message;
  } cases[] = {
      {"129 intents",
       std::vector<DraftMembershipIntent>(129, insert),
       {create},
       StorageErrorKind::InvalidInput,
       "too many hydraulic membership intents"},
      {"key twice among candidates",
       {insert},
       {create, create},
       StorageErrorKind::InvalidInput,
       "duplicate draft entity change"},
      {"collection and kind disagree",
       {{networkKey, junctionKey, 2, 9, true}},
       {create},
       StorageErrorKind::InvalidInput,
       "invalid or duplicate hydraulic membership intent"},
      {"inserted and removed at once",
       {insert, {networkKey, junctionKey, 1, 9, false}},
       {create},
       StorageErrorKind::InvalidInput,
       "invalid or duplicate hydraulic membership intent"},
      {"no candidate",
       {insert},
       {},
       StorageErrorKind::InvalidInput,
       "membership intent disagrees with candidate entity change"},
      {"removal with a record",
       {removeIntent},
       {{existing, create.record}},
       StorageErrorKind::InvalidInput,
       "membership intent disagrees with candidate entity change"},
      {"payload of another entity",
       {insert},
       {foreignPayload},
       StorageErrorKind::InvalidInput,
       "invalid canonical hydraulic entity payload"},
      {"insertion of a stored key",
       {{networkKey, existing, 18, 17, true}},
       {{existing, draft.records.at(existing)}},
       StorageErrorKind::Conflict,
       "hydraulic membership conflicts with staged entity state"},
      {"server-owned record",
       {insert},
       {create, {keyFromUuid(QUuid::createUuid()), ModelRecord{101, {}, {1}}}},
       StorageErrorKind::InvalidInput,
       "internal hydraulic records are server-owned"},
      {"root changes too",
       {insert},
       {create, {networkKey, std::nullopt}},
       StorageErrorKind::InvalidInput,
       "network metadata and membership cannot change together"},
      {"no such network",
       {{keyFromUuid(QUuid::createUuid()), junctionKey, 1, 9, true}},
       {create},
       StorageErrorKind::Conflict,
       "hydraulic membership requires an existing network root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The function edits its argument in place, so each case passes a copy and compares it with
    // the original after the refusal.
    std::vector<ModelChange> changes = c.changes;
    try {
      materializeDraftMembership(draft.lookup(), c.intents, changes);
      ADD_FAILURE() << "accepted";
    } catch (const StorageError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(changes, c.changes);
  }

  // No intents: whatever the list holds stays as it is.
  std::vector<ModelChange> untouched{create, create};
  materializeDraftMembership(draft.lookup(), {}, untouched);
  EXPECT_EQ(untouched.size(), 2u);
  // An insertion and the removal of a chunk's only member: the emptied chunk goes, the root
  // is rewritten, and the draft loads with the change.
  std::vector<ModelChange> both{create, removeLabel};
  materializeDraftMembership(draft.lookup(), {insert, removeIntent}, both);
  // Two changes go in, and more than three must come out, so at least two chunk or root changes
  // were appended.
  ASSERT_GT(both.size(), 3u);
  // One insertion and one removal touch two collections but give a single rewritten root, placed
  // after the other changes.
  EXPECT_EQ(both.back().key, networkKey);
  draft.apply(both);
  const auto loaded = loadDraftHydraulicNetwork(draft.lookup(), network.uuid);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->map_labels.isEmpty());
  EXPECT_EQ(loaded->nodes_junctions.back().uuid, junction.uuid);
}

TEST(HydraulicDraftMaterializationTest, RootEditRefusals) {
  const model::NetworkHydraulic network = test::seededNetwork(34, 1);
  Draft draft;
  draft.apply(fullDraftHydraulicNetworkChanges(network));
  const QByteArray current = model::hydraulicRootImage(network);
  // Starts from a copy of the network each time, so an image differs from the current root only in
  // what the callback changed.
  const auto rootWith = [&](auto change) {
    model::NetworkHydraulic root = network;
    change(root);
    return model::hydraulicRootImage(root);
  };
  const QString type = QString::fromLatin1(model::kNetworkHydraulicRootEntityType);
  // One code unit over the limit; the test ends with the accepted length of 255.
  const QByteArray longName = rootWith([](auto& n) { n.name = QString(256, QLatin1Char('n')); });
  const QByteArray blankName = rootWith([](auto& n) { n.name = QStringLiteral("   "); });
  const QByteArray missingPattern =
      rootWith([](auto& n) { n.options_hydraulic.default_demand_pattern_uuid = QUuid::createUuid(); });
  model::NetworkHydraulic withEntity = network;
  // Encodes the whole network with its entities, whereas a root image holds the metadata only.
  // Such an image must not bring entities in through a root edit.
  const QByteArray inline_ = model::ModelCodec<model::NetworkHydraulic>::encode(withEntity);
  model::NetworkHydraulic elsewhere = network;
  elsewhere.uuid = QUuid::createUuid();
  const QByteArray otherNetwork = model::hydraulicRootImage(elsewhere);

  // An edit without a before image is a creation and one without an after image a removal, and a
  // root edit may be neither. In the stale case the over-long name stands in the before image,
  // where it simply differs from the stored root, so the outcome is a conflict and not invalid
  // input.
  const struct {
    const char* name;
    model::ModelEntityEdit edit;
    StorageErrorKind kind;
    const char* message;
    bool whole;  // the message is the whole text, not a prefix
  } cases[] = {
      {"type in other case",
       {network.uuid, type.toLower(), current, current},
       StorageErrorKind::InvalidInput,
       "invalid network-root MODEL event",
       true},
      {"creation",
       {network.uuid, type, std::nullopt, current},
       StorageErrorKind::InvalidInput,
       "invalid network-root MODEL event",
       true},
      {"removal",
       {network.uuid, type, current, std::nullopt},
       StorageErrorKind::InvalidInput,
       "invalid network-root MODEL event",
       true},
      {"unknown network",
       {QUuid::createUuid(), type, current, current},
       StorageErrorKind::InvalidInput,
       "network-root MODEL event has no manifest",
       true},
      {"stale before image",
       {network.uuid, type, longName, current},
       StorageErrorKind::Conflict,
       "stale network-root MODEL before-image",
       true},
      {"name of 256",
       {network.uuid, type, current, longName},
       StorageErrorKind::InvalidInput,
       "invalid network-root MODEL after-image: ",
       true},
      {"blank name",
       {network.uuid, type, current, blankName},
       StorageErrorKind::InvalidInput,
       "invalid network-root MODEL after-image: ",
       true},
      {"another network",
       {network.uuid, type, current, otherNetwork},
       StorageErrorKind::InvalidInput,
       "invalid network-root MODEL after-image: ",
       true},
      {"entities inline",
       {network.uuid, type, current, inline_},
       StorageErrorKind::InvalidInput,
       "invalid network-root MODEL after-image: Invalid or noncanonical network-root metadata image",
       true},
      {"unknown default pattern",
       {network.uuid, type, current, missingPattern},
       StorageErrorKind::InvalidInput,
       "invalid network-root metadata: ",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The result is never applied, so the cases and the accepted edit below all start from the
      // same stored root.
      materializeDraftRootEdit(draft.lookup(), c.edit);
      ADD_FAILURE() << "accepted";
    } catch (const StorageError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      if (c.whole) {
        EXPECT_STREQ(error.what(), c.message);
      } else {
        EXPECT_EQ(std::string(error.what()).substr(0, std::strlen(c.message)), c.message) << error.what();
        // Makes sure that the open-ended message goes on after its prefix and says what is wrong
        // with the metadata.
        EXPECT_GT(std::strlen(error.what()), std::strlen(c.message));
      }
    }
  }
  // 255 code units is a name; the root keeps its chunk references.
  const QByteArray name255 = rootWith([](auto& n) { n.name = QString(255, QLatin1Char('n')); });
  const ModelChange change = materializeDraftRootEdit(draft.lookup(), {network.uuid, type, current, name255});
  const ModelRecord& stored = draft.records.at(keyFromUuid(network.uuid));
  EXPECT_EQ(change.record->references, stored.references);
  EXPECT_EQ(change.record->kind, kNetworkRootKind);
  draft.apply({change});
  EXPECT_EQ(loadDraftHydraulicNetwork(draft.lookup(), network.uuid)->name, QString(255, QLatin1Char('n')));
}

}  // namespace
}  // namespace velto::zofta::hydraulic
