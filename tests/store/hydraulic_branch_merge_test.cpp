// Three-way merges of stored networks: two branches from one seeded base with edits, creations and
// deletions on both sides; conflicting fields and the field and object choices that settle them;
// refused choices and conflicts that publish nothing; the ordered membership merge; and the
// proofs that the merged snapshot must pass, each refusal on a small damaged snapshot.

#include "hydraulic_edit_support.h"
#include "hydraulic_indexed_edits.h"
#include "hydraulic_network_format.h"

#include <velto/store/hydraulic_network_merge.h>

#include <gtest/gtest.h>

#include <map>

namespace velto::zofta::hydraulic {
namespace {

using test::canonicalImage;
using test::commitBy;
using test::HydraulicRepository;
using test::kHydraulicProject;
using test::putChange;

// The enum value serves as the collection's index: it subscripts the manifest's chunk lists and
// serial counters and is also the template argument of putChange, so it has to stay a constant
// expression.
constexpr std::size_t kJunctions = std::size_t(HydraulicEntityType::NodesJunctions);
constexpr std::size_t kPipes = std::size_t(HydraulicEntityType::LinksPipes);

// Finds by id with a linear scan and returns a copy, so callers can change the result without
// touching the network. An unknown id records a non-fatal failure and yields a default junction;
// the test then runs on, and later mismatches may follow from that first one. ASSERT macros could
// not be used here, because they need a function that returns void.
model::HydraulicNodeJunction junctionNamed(const model::NetworkHydraulic& network, const QString& id) {
  const auto found = std::find_if(network.nodes_junctions.begin(), network.nodes_junctions.end(),
                                  [&](const auto& junction) { return junction.id == id; });
  if (found == network.nodes_junctions.end()) {
    ADD_FAILURE() << "no junction " << id.toStdString();
    return {};
  }
  return *found;
}

// The UUID is random, so the key order of two new junctions differs from run to run. A test that
// expects an order must get it from the order of its commits or sort by key itself.
model::HydraulicNodeJunction newJunction(const QString& id, double elevation) {
  model::HydraulicNodeJunction junction;
  junction.id = id;
  junction.uuid = QUuid::createUuid();
  junction.elevation_m = elevation;
  return junction;
}

// A change without an entity means removal of that UUID. The UUID alone does not say which
// collection it belongs to, which is why applyAll takes the collection as an argument.
HydraulicEntityChange deletion(const QUuid& uuid) {
  return {uuid, std::nullopt};
}

// A stored seeded network on "main" and the branch "feature" made from it.
struct MergeFixture {
  // The branch is made only after the save, so both branches start at the same revision and that
  // revision is their merge base. The network depends on the seed and the count alone, and tests
  // rely on this: they compute chunk sizes and look up UUIDs from a second network built with the
  // same arguments.
  explicit MergeFixture(int extraJunctions = 12) : base(test::seededNetwork(31, 1, extraJunctions)) {
    store.save(base);
    store.repository.createBranch(kHydraulicProject, "feature", std::string("main"));
  }

  RevisionId head(const std::string& branch) { return store.repository.head(kHydraulicProject, branch); }

  // The branch's head is read at the moment of the call, so successive edits stack up as separate
  // commits and none is refused as stale.
  void edit(const std::string& branch, const std::vector<HydraulicEntityChange>& changes) {
    editHydraulicNetwork(store.repository, kHydraulicProject, branch, base.uuid, changes, head(branch),
                         commitBy("edit " + branch));
  }

  // Both heads are read just before the merge, so the selections match the branches as they stand.
  // Called without arguments it carries no choices, which lets a test first see the conflicts and
  // then merge again. A test of outdated heads has to build its selections by hand.
  MergeResult merge(QList<HydraulicFieldChoice> fields = {}, QList<HydraulicObjectChoice> objects = {}) {
    const HydraulicMergeSelections selections{head("main"), head("feature"), std::move(fields),
                                              std::move(objects)};
    return mergeHydraulicBranches(store.repository, kHydraulicProject, "main", "feature", selections,
                                  commitBy("merge"));
  }

  // Reads the network back from storage at main's present head, so call it after the merge. If
  // loading gives nothing, the expectation fails and an empty network is returned in place of
  // dereferencing an empty optional.
  model::NetworkHydraulic loadMain() {
    const auto loaded =
        loadHydraulicNetworkAtRevision(store.repository, kHydraulicProject, head("main"), base.uuid);
    EXPECT_TRUE(loaded);
    return loaded.value_or(model::NetworkHydraulic{});
  }

  HydraulicRepository store;
  model::NetworkHydraulic base;
};

// Applies the changes in list order to an in-memory network, to build the expected result. One
// collection index covers the whole list, so a list must not mix entity types; the pipe changes
// are applied separately for this reason.
void applyAll(model::NetworkHydraulic& network, const std::vector<HydraulicEntityChange>& changes,
              std::size_t collection) {
  for (const auto& change : changes) {
    applyEntityChange(network, change, collection);
  }
}

// Each branch edits, creates and deletes junctions, and both change different fields of one pipe;
// with the collection's last chunk full, both branches open the same new chunk.
TEST(HydraulicBranchMerge, NonOverlappingEditsMergeAndLoad) {
  // The number of extra junctions that brings the collection to exactly one full chunk: if the
  // plain seeded network holds n junctions, capacity minus n more makes capacity. The seed and
  // first count must match those in MergeFixture, or the chunk would end up short or overfull.
  const int fillsChunk = int(kChunkCapacity) - int(test::seededNetwork(31, 1).nodes_junctions.size());
  for (const int extra : {12, fillsChunk}) {
    SCOPED_TRACE(extra);
    MergeFixture f(extra);
    auto edited = [&](const char* id, double elevation) {
      auto junction = junctionNamed(f.base, QString::fromLatin1(id));
      junction.elevation_m = elevation;
      return putChange<kJunctions>(junction);
    };
    // The creation stands before the deletion for a reason. In the full-chunk round T1 finds no
    // free place and has to open a new chunk; with X1 deleted first there would be room in the old
    // one, and the two branches would no longer create the same chunk. The source list keeps the
    // same order.
    const std::vector<HydraulicEntityChange> targetJunctions{edited("X0", 3.5),
                                                             putChange<kJunctions>(newJunction("T1", 7.0)),
                                                             deletion(junctionNamed(f.base, "X1").uuid)};
    const std::vector<HydraulicEntityChange> sourceJunctions{edited("X2", 4.5),
                                                             putChange<kJunctions>(newJunction("S1", 8.0)),
                                                             deletion(junctionNamed(f.base, "X3").uuid)};
    // Both copies start from the base pipe and each changes one field, diameter on the target and
    // minor loss on the source. The same UUID is thus changed on both sides without any
    // conflicting field, which forces a merge inside the record.
    model::HydraulicLinkPipe targetPipe = f.base.links_pipes.front();
    targetPipe.diameter_mm += 50;
    model::HydraulicLinkPipe sourcePipe = f.base.links_pipes.front();
    sourcePipe.minor_loss_coefficient += 0.25;
    // One commit per change, so that each goes through its indexed path as an editor's would.
    for (const auto& change : targetJunctions) {
      f.edit("main", {change});
    }
    f.edit("main", {putChange<kPipes>(targetPipe)});
    for (const auto& change : sourceJunctions) {
      f.edit("feature", {change});
    }
    f.edit("feature", {putChange<kPipes>(sourcePipe)});
    // Taken after the last source edit and before the merge, to show later that merging moves only
    // the target branch.
    const RevisionId sourceHead = f.head("feature");

    const MergeResult result = f.merge();
    // This must be an ASSERT, because the head is dereferenced just below and is relied on only
    // for a completed merge.
    ASSERT_EQ(result.status, MergeStatus::merged);
    EXPECT_TRUE(result.conflicts.empty());
    EXPECT_EQ(f.head("main"), *result.head);
    EXPECT_EQ(f.head("feature"), sourceHead);

    // The expected network is built by hand, target changes first and source changes second. The
    // order matters for the new members: T1 comes before S1, as the merge puts the target's
    // additions ahead of the source's. The pipe is the target's copy with the source's minor loss
    // put in, so it carries both edits.
    model::NetworkHydraulic expected = f.base;
    applyAll(expected, targetJunctions, kJunctions);
    applyAll(expected, sourceJunctions, kJunctions);
    model::HydraulicLinkPipe bothPipe = targetPipe;
    bothPipe.minor_loss_coefficient = sourcePipe.minor_loss_coefficient;
    applyEntityChange(expected, putChange<kPipes>(bothPipe), kPipes);
    EXPECT_EQ(canonicalImage(f.loadMain()), canonicalImage(expected));
  }
}

// Both branches set one junction's elevation differently; the target alone also changes its
// terrain elevation, which tells a field choice (keeps it) from an object choice.
struct ConflictCase {
  const char* name;
  QList<HydraulicFieldChoice> fields;
  QList<HydraulicObjectChoice> objects;
  // The two values that X0 must hold on main after the merge with this case's choices.
  double elevation;
  double terrain;
};

TEST(HydraulicBranchMerge, ChoicesSettleConflictingFields) {
  const auto target = MergeChoiceSide::target;
  const auto source = MergeChoiceSide::source;
  // This fixture is only read. The cases need the UUID of X0 before the loop builds its own
  // fixtures, and that UUID is valid there because the same seed gives the same network each time.
  MergeFixture probe;
  const model::HydraulicNodeJunction original = junctionNamed(probe.base, "X0");
  const QUuid x0 = original.uuid;
  const QString elevation = QStringLiteral("elevation_m");
  // Before the merge the target holds elevation 11 and terrain 5, the source elevation 22 and the
  // original terrain. A field choice of source moves only the elevation, giving 22 and 5; an
  // object choice of source takes the whole junction, giving 22 and the original terrain. Choosing
  // the target gives 11 and 5 either way.
  const ConflictCase cases[] = {
      {"field from source", {{x0, elevation, source}}, {}, 22.0, 5.0},
      {"field from target", {{x0, elevation, target}}, {}, 11.0, 5.0},
      {"object from source", {}, {{x0, source}}, 22.0, original.terrain_elevation_m},
      {"object from target", {}, {{x0, target}}, 11.0, 5.0},
  };
  for (const ConflictCase& c : cases) {
    SCOPED_TRACE(c.name);
    MergeFixture f;
    model::HydraulicNodeJunction mine = original;
    mine.elevation_m = 11.0;
    mine.terrain_elevation_m = 5.0;
    model::HydraulicNodeJunction theirs = original;
    theirs.elevation_m = 22.0;
    f.edit("main", {putChange<kJunctions>(mine)});
    f.edit("feature", {putChange<kJunctions>(theirs)});
    const RevisionId targetHead = f.head("main");
    const RevisionId sourceHead = f.head("feature");

    // Conflicts are reported as a status, not thrown, and nothing is published. That is why the
    // second merge below can run on the same fixture from the same two heads.
    const MergeResult unresolved = f.merge();
    ASSERT_EQ(unresolved.status, MergeStatus::conflicts);
    ASSERT_EQ(unresolved.conflicts.size(), 1u);
    EXPECT_EQ(unresolved.conflicts[0].key, keyFromUuid(x0));
    // Only the elevation is named. The terrain elevation differs between the sides too, but the
    // source left it at the base value, so the target's change wins without a choice.
    EXPECT_EQ(unresolved.conflicts[0].reason, "conflicting model fields: elevation_m");
    EXPECT_EQ(f.head("main"), targetHead);
    EXPECT_EQ(f.head("feature"), sourceHead);

    ASSERT_EQ(f.merge(c.fields, c.objects).status, MergeStatus::merged);
    const model::HydraulicNodeJunction merged = junctionNamed(f.loadMain(), "X0");
    // Exact comparison of doubles is fine here, because the merge copies one side's stored value
    // and computes nothing.
    EXPECT_EQ(merged.elevation_m, c.elevation);
    EXPECT_EQ(merged.terrain_elevation_m, c.terrain);
  }
}

// The target deletes two junctions that the source edits, then creates two (which fill the
// collection's chunk again in the second round): unresolved without choices; choosing the source
// brings both back at the end of their collection in key order, opening a chunk when the last one
// is full; choosing the target deletes them.
TEST(HydraulicBranchMerge, ObjectChoicesRestoreOrDeleteEntities) {
  const int fillsChunk = int(kChunkCapacity) - int(test::seededNetwork(31, 1).nodes_junctions.size());
  for (const int extra : {12, fillsChunk}) {
    // An empty optional stands for the round without choices. With the two chunk sizes this makes
    // six rounds, each on its own fixture.
    for (const auto side : {std::optional<MergeChoiceSide>(), std::optional(MergeChoiceSide::source),
                            std::optional(MergeChoiceSide::target)}) {
      SCOPED_TRACE(testing::Message() << extra << " " << (side ? int(*side) : -1));
      MergeFixture f(extra);
      std::vector<model::HydraulicNodeJunction> edited{junctionNamed(f.base, "X4"),
                                                       junctionNamed(f.base, "X5")};
      // Restored entities come back in key order, which need not be the order of the names X4 and
      // X5. The expected network appends them in the order of this vector, so it must be sorted by
      // key before use.
      std::sort(edited.begin(), edited.end(),
                [](const auto& a, const auto& b) { return keyFromUuid(a.uuid) < keyFromUuid(b.uuid); });
      const std::vector<model::HydraulicNodeJunction> created{newJunction("T1", 1.0), newJunction("T2", 2.0)};
      // The elevation is written into the vector itself, so the restored junctions expected
      // further down carry 99. Main deletes each junction while feature edits it, which leaves no
      // field to merge, only a choice between the two whole states.
      for (auto& junction : edited) {
        junction.elevation_m = 99.0;
        f.edit("main", {deletion(junction.uuid)});
        f.edit("feature", {putChange<kJunctions>(junction)});
      }
      // The creations must come after the deletions. In the full round main goes from capacity to
      // capacity minus two and back to capacity, still in one chunk, so that bringing back two
      // junctions afterwards finds no free place.
      for (const auto& junction : created) {
        f.edit("main", {putChange<kJunctions>(junction)});
      }
      const RevisionId targetHead = f.head("main");

      if (!side) {
        const MergeResult result = f.merge();
        ASSERT_EQ(result.status, MergeStatus::conflicts);
        // There is one conflict for each deleted and edited junction. The reason speaks of the
        // UUID and names no fields, since a deletion has no image to compare field by field.
        ASSERT_EQ(result.conflicts.size(), 2u);
        EXPECT_EQ(result.conflicts[0].reason, "both branches changed the same UUID");
        EXPECT_EQ(f.head("main"), targetHead);
        continue;
      }
      ASSERT_EQ(f.merge({}, {{edited[0].uuid, *side}, {edited[1].uuid, *side}}).status, MergeStatus::merged);
      // The steps follow the order in which main's member list takes shape: deletions, then T1 and
      // T2, then the restored pair. A restored junction therefore does not return to its old place
      // but stands after the target's new members. With the target chosen the last step is left
      // out and both stay deleted.
      model::NetworkHydraulic expected = f.base;
      for (const auto& junction : edited) {
        applyEntityChange(expected, deletion(junction.uuid), kJunctions);
      }
      for (const auto& junction : created) {
        applyEntityChange(expected, putChange<kJunctions>(junction), kJunctions);
      }
      if (*side == MergeChoiceSide::source) {
        for (const auto& junction : edited) {
          applyEntityChange(expected, putChange<kJunctions>(junction), kJunctions);
        }
      }
      EXPECT_EQ(canonicalImage(f.loadMain()), canonicalImage(expected));
      // The loaded network does not show how its members are divided into chunks, so the count is
      // read from the manifest in the stored root record.
      const auto root =
          f.store.repository.getModelAtRevision(kHydraulicProject, f.head("main"), keyFromUuid(f.base.uuid));
      ASSERT_TRUE(root);
      // Two restored junctions need a second chunk only if the first is full. With 12 extra
      // junctions they still fit, and with the target chosen nothing is added, so one chunk
      // remains in the other rounds.
      const bool opened = extra == fillsChunk && *side == MergeChoiceSide::source;
      EXPECT_EQ(decodeManifest(qByteArrayFromBytes(root->payload)).chunks[kJunctions].size(), opened ? 2 : 1);
    }
  }
}

// Refused requests throw before or during the merge and leave both branches where they were.
TEST(HydraulicBranchMerge, RefusedChoicesPublishNothing) {
  struct Refusal {
    const char* message;
    StorageErrorKind kind;
    // Each call gets a fixture with a real conflict on the elevation of X0. The first UUID is that
    // junction; the second is X5, which neither branch has changed.
    std::function<MergeResult(MergeFixture&, const QUuid& conflicted, const QUuid& untouched)> merge;
  };
  const auto target = MergeChoiceSide::target;
  const auto source = MergeChoiceSide::source;
  const QString elevation = QStringLiteral("elevation_m");
  const Refusal refusals[] = {
      {"merge choice needs a non-null UUID and field name", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid&, const QUuid&) {
         return f.merge({{QUuid(), elevation, source}});
       }},
      {"merge choice needs a non-null UUID and field name", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid& x, const QUuid&) {
         return f.merge({{x, QString(), source}});
       }},
      {"duplicate merge choice: elevation_m", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid& x, const QUuid&) {
         // The two choices agree with each other and are refused all the same: a field may be
         // named once per UUID, whichever side is given.
         return f.merge({{x, elevation, source}, {x, elevation, source}});
       }},
      {"merge object choice needs a non-null UUID", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid&, const QUuid&) {
         return f.merge({}, {{QUuid(), source}});
       }},
      {"cannot select both object and fields for one UUID", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid& x, const QUuid&) {
         // A field choice and an object choice for the same junction would give two answers for
         // its elevation, so the pair is refused even though each would be acceptable alone.
         return f.merge({{x, elevation, source}}, {{x, target}});
       }},
      {"duplicate merge object choice", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid& x, const QUuid&) {
         return f.merge({}, {{x, target}, {x, source}});
       }},
      {"merge contains unused or inapplicable field choices", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid& x, const QUuid& y) {
         // The choice for X0 is valid and settles the only conflict. That leaves the choice for
         // the unchanged X5 as the one ground for refusal, so a choice that settles nothing is not
         // ignored. The object choices below are built the same way.
         return f.merge({{x, elevation, source}, {y, elevation, source}});
       }},
      {"merge contains unused or inapplicable object choices", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid& x, const QUuid& y) {
         return f.merge({}, {{x, source}, {y, source}});
       }},
      {"merge selection is not a conflicting field: terrain_elevation_m", StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid& x, const QUuid&) {
         // The terrain elevation was changed by the target alone, so there is no conflict in it to
         // settle. A choice may name only a field that both sides changed differently, even if the
         // same junction has another field in conflict.
         return f.merge({{x, elevation, source}, {x, QStringLiteral("terrain_elevation_m"), source}});
       }},
      {"target HEAD advanced before merge", StorageErrorKind::Conflict,
       [&](MergeFixture& f, const QUuid&, const QUuid&) {
         // The feature head is passed where main's is expected. Each branch has a commit of its
         // own, so the two differ and the request looks like one prepared before main moved on.
         const HydraulicMergeSelections stale{f.head("feature"), f.head("feature"), {}, {}};
         return mergeHydraulicBranches(f.store.repository, kHydraulicProject, "main", "feature", stale,
                                       commitBy("merge"));
       }},
      {"commit message must be 1..65536 bytes of UTF-8; tab and newline are the only allowed control "
       "characters",
       StorageErrorKind::InvalidInput,
       [&](MergeFixture& f, const QUuid&, const QUuid&) {
         // The conflict on X0 is left unsettled here, yet the expected outcome is an exception and
         // not the conflicts status: a bad commit message is refused before conflicts are
         // reported.
         const HydraulicMergeSelections selections{f.head("main"), f.head("feature"), {}, {}};
         return mergeHydraulicBranches(f.store.repository, kHydraulicProject, "main", "feature", selections,
                                       commitBy(""));
       }},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    // A new fixture per refusal keeps the cases apart, so a merge that wrongly goes through cannot
    // change the heads seen by the next one.
    MergeFixture f;
    model::HydraulicNodeJunction mine = junctionNamed(f.base, "X0");
    mine.elevation_m = 11.0;
    mine.terrain_elevation_m = 5.0;
    model::HydraulicNodeJunction theirs = junctionNamed(f.base, "X0");
    theirs.elevation_m = 22.0;
    f.edit("main", {putChange<kJunctions>(mine)});
    f.edit("feature", {putChange<kJunctions>(theirs)});
    const RevisionId targetHead = f.head("main");
    const RevisionId sourceHead = f.head("feature");
    try {
      refusal.merge(f, mine.uuid, junctionNamed(f.base, "X5").uuid);
      // Reached only if no exception was thrown. An exception of another type is not caught below
      // and fails the test by itself.
      ADD_FAILURE() << "merge was not refused";
    } catch (const StorageError& error) {
      EXPECT_EQ(std::string(error.what()), refusal.message);
      EXPECT_EQ(error.kind(), refusal.kind);
    }
    // Checked outside the handler, so the heads are compared whether or not the merge threw.
    EXPECT_EQ(f.head("main"), targetHead);
    EXPECT_EQ(f.head("feature"), sourceHead);
  }
}

// A choice for branches that need no three-way step is refused as unused.
TEST(HydraulicBranchMerge, ChoicesOnUpToDateOrFastForwardAreUnused) {
  MergeFixture f;
  const QUuid x0 = junctionNamed(f.base, "X0").uuid;
  // Both branches still point at the seeded revision, so there is nothing to merge at all, and
  // still the choice is refused and not silently dropped.
  EXPECT_THROW(f.merge({{x0, QStringLiteral("elevation_m"), MergeChoiceSide::source}}), StorageError);
  model::HydraulicNodeJunction theirs = junctionNamed(f.base, "X0");
  theirs.elevation_m = 22.0;
  // Only feature moves, which makes the next merge a fast forward. The source's value would win
  // anyway, but a choice for it counts as unused.
  f.edit("feature", {putChange<kJunctions>(theirs)});
  try {
    f.merge({}, {{x0, MergeChoiceSide::source}});
    ADD_FAILURE() << "fast forward with a choice was not refused";
  } catch (const StorageError& error) {
    EXPECT_STREQ(error.what(), "merge contains unused or inapplicable object choices");
  }
  // The same merge without the choice goes through, which also shows that the refusal left the
  // branches mergeable. A fast forward makes no commit of its own: main ends on the very revision
  // of feature.
  const MergeResult forward = f.merge();
  EXPECT_EQ(forward.status, MergeStatus::fastForward);
  EXPECT_EQ(f.head("main"), f.head("feature"));
}

// Members are merged as ordered lists. In the first case the target dropped b and appended d while
// the source appended e: b stays deleted, the target's order is kept and the source's addition
// follows, giving a, c, d, e. A member that both sides added appears once, as y does in the second
// case.
TEST(HydraulicMembershipMerge, OrderedMembers) {
  const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
  const QUuid d = QUuid::createUuid(), e = QUuid::createUuid(), x = QUuid::createUuid();
  const QUuid y = QUuid::createUuid(), z = QUuid::createUuid();
  struct Case {
    QList<QUuid> base, target, source;
    std::optional<QList<QUuid>> merged;  // nothing: an ordering conflict
  };
  // The last three cases are conflicts because a position changed among the old members: b moved
  // before a, x was put between them, or x was put in front. New members are accepted only after
  // the ones kept from the base, and it makes no difference which side broke the rule.
  const Case cases[] = {
      {{a, b, c}, {a, c, d}, {a, b, c, e}, QList<QUuid>{a, c, d, e}},
      {{}, {x, y}, {y, z}, QList<QUuid>{x, y, z}},
      {{a}, {}, {a}, QList<QUuid>{}},
      {{a, b}, {a, b, x}, {a, b, x}, QList<QUuid>{a, b, x}},
      {{a, b}, {b, a}, {a, b}, std::nullopt},
      {{a, b}, {a, x, b}, {a, b}, std::nullopt},
      {{a, b}, {a, b}, {x, a, b}, std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.merged) {
      EXPECT_EQ(mergeOrderedMembers(c.base, c.target, c.source), *c.merged);
      continue;
    }
    try {
      mergeOrderedMembers(c.base, c.target, c.source);
      ADD_FAILURE() << "reordering was accepted";
    } catch (const StorageError& error) {
      EXPECT_EQ(error.kind(), StorageErrorKind::Conflict);
      EXPECT_STREQ(error.what(), "membership ordering changes require explicit resolution");
    }
  }
}

// A chunk that both branches created: target members first, then the source's new ones, and
// nothing once the combination would exceed a chunk.
TEST(HydraulicMembershipMerge, ConcurrentChunks) {
  const QUuid network = QUuid::createUuid();
  QList<QUuid> many;
  for (int i = 0; i < 300; ++i) {
    many.append(QUuid::createUuid());
  }
  // Cuts a chunk record out of one shared list, so overlapping ranges give chunks with common
  // members.
  const auto chunk = [&](qsizetype from, qsizetype count) {
    return encodeChunk({network, kJunctions, many.mid(from, count)});
  };
  // The first chunk holds members 0, 1 and 2, the second 2, 3 and 4. The shared member 2 is kept
  // once, so the result is members 0 to 4 in list order.
  const auto combined = mergeConcurrentHydraulicChunk(chunk(0, 3), chunk(2, 3));
  ASSERT_TRUE(combined);
  EXPECT_EQ(decodeChunk(*combined, network, kJunctions).members, many.mid(0, 5));
  // Each of these chunks is valid alone, but they share no member and together would hold 300,
  // more than one chunk can take. The result is then empty, with neither a cut-off list nor an
  // exception.
  EXPECT_FALSE(mergeConcurrentHydraulicChunk(chunk(0, 200), chunk(200, 100)));
  // The payload is that of a good chunk and only the record kind is wrong, which shows that the
  // kind is checked as well as the bytes.
  EXPECT_FALSE(mergeConcurrentHydraulicChunk(chunk(0, 3), ModelRecord{4, {}, chunk(2, 3).payload}));
}

// A root whose metadata both branches changed differently stays unresolved; changed alike, the
// root merges with both branches' new chunks and the larger serial counter.
TEST(HydraulicMembershipMerge, RootMetadataAndChunkLists) {
  // The junction list is replaced by a single chunk with serial 0, and the counter is set to 1.
  // The counter must stay above every serial in use, because a chunk's UUID is derived from
  // network, collection and serial.
  Manifest base = manifestFor(test::seededNetwork(5, 1));
  base.chunks[kJunctions] = {chunkUuid(base.network.uuid, kJunctions, 0)};
  base.nextSerial[kJunctions] = 1;
  const auto root = [](const Manifest& manifest) {
    return ModelRecord{kNetworkRootKind, chunkKeys(manifest), bytesFromQByteArray(encodeManifest(manifest))};
  };
  // The target adds serial 1 and the source serial 7, so the two new chunks have different UUIDs
  // and must both survive. Only the source renames the network, so its title can be taken over
  // without a conflict.
  Manifest target = base;
  target.chunks[kJunctions].append(chunkUuid(base.network.uuid, kJunctions, 1));
  target.nextSerial[kJunctions] = 2;
  Manifest source = base;
  source.chunks[kJunctions].append(chunkUuid(base.network.uuid, kJunctions, 7));
  source.nextSerial[kJunctions] = 8;
  source.network.title_line_1 = QStringLiteral("renamed");

  const auto merged = mergeHydraulicMembershipRecord(root(base), root(target), root(source));
  ASSERT_TRUE(merged);
  const Manifest result = decodeManifest(qByteArrayFromBytes(merged->payload));
  EXPECT_EQ(result.network.title_line_1, QStringLiteral("renamed"));
  EXPECT_EQ(result.chunks[kJunctions], (QList<QUuid>{base.chunks[kJunctions][0], target.chunks[kJunctions][1],
                                                     source.chunks[kJunctions][1]}));
  // The larger of 2 and 8 is kept. With the smaller one, later creations would in time reach
  // serial 7 again and produce the UUID of a chunk that already exists.
  EXPECT_EQ(result.nextSerial[kJunctions], 8u);
  EXPECT_EQ(merged->references, chunkKeys(result));

  // Now both sides differ from the base title and from each other, so no merged root comes back,
  // even though the chunk lists could still be combined.
  target.network.title_line_1 = QStringLiteral("other");
  EXPECT_FALSE(mergeHydraulicMembershipRecord(root(base), root(target), root(source)));
}

// Entity records that cannot be merged field by field stay unresolved; field choices must name
// a conflicting field of mergeable images, and are ignored for roots and chunks.
TEST(HydraulicBranchMerge, RecordResolution) {
  const model::NetworkHydraulic network = test::seededNetwork(9, 1);
  const model::HydraulicLinkPipe pipe = network.links_pipes.front();
  // Each record is made from a fresh copy of the same pipe, so two records differ only by what
  // their callbacks change.
  const auto record = [&](const std::function<void(model::HydraulicLinkPipe&)>& change) {
    model::HydraulicLinkPipe changed = pipe;
    change(changed);
    return *changeFor(changed).record;
  };
  const ModelKey key = keyFromUuid(pipe.uuid);
  const ModelRecord base = record([](auto&) {});
  const ModelRecord wider = record([](auto& p) { p.diameter_mm += 10; });
  const ModelRecord narrower = record([](auto& p) { p.diameter_mm -= 10; });
  const ModelRecord longer = record([](auto& p) { p.length_calculated_m += 10; });
  const ModelRecord moved = record([&](auto& p) { p.node_uuid_to = network.nodes_junctions.back().uuid; });
  const QMap<QString, bool> none;
  // The value true takes the field from the source side, the fourth argument of
  // resolveHydraulicRecord.
  const QMap<QString, bool> diameterFromSource{{QStringLiteral("diameter_mm"), true}};

  const MergeResolution conflict = resolveHydraulicRecord(key, base, wider, narrower, none);
  EXPECT_FALSE(conflict.record);
  EXPECT_EQ(conflict.conflictingFields, std::vector<std::string>{"diameter_mm"});
  const MergeResolution chosen = resolveHydraulicRecord(key, base, wider, narrower, diameterFromSource);
  ASSERT_TRUE(chosen.record);
  // The diameter is the only field that either side changed, so taking it from the source must
  // give the source's image byte for byte.
  EXPECT_EQ(chosen.record->payload, narrower.payload);
  const MergeResolution combined = resolveHydraulicRecord(key, base, wider, longer, none);
  ASSERT_TRUE(combined.record);
  EXPECT_EQ(combined.record->payload, record([](auto& p) {
                                        p.diameter_mm += 10;
                                        p.length_calculated_m += 10;
                                      }).payload);
  // Neither a diameter nor a length refers to another entity, so the merged record keeps the
  // references that all three inputs share.
  EXPECT_EQ(combined.record->references, base.references);

  // A side whose references changed, or an entity kind without a field merge, is left alone.
  const MergeResolution rewired = resolveHydraulicRecord(key, base, wider, moved, diameterFromSource);
  // Neither a record nor a field name comes back, although the diameter choice was supplied.
  // Moving the pipe to another node changes its references, and such a record is not merged by
  // fields at all.
  EXPECT_FALSE(rewired.record);
  EXPECT_TRUE(rewired.conflictingFields.empty());
  ModelRecord unknown = base;
  // All three inputs are identical here, so even a record without differences stays unresolved if
  // its kind has no field merge.
  unknown.kind = 40;
  EXPECT_FALSE(resolveHydraulicRecord(key, unknown, unknown, unknown, none).record);

  try {
    // The length is the same in all three images while the diameter is in conflict. Naming the
    // wrong field throws; it is not reported as an unresolved record.
    resolveHydraulicRecord(key, base, wider, narrower, {{QStringLiteral("length_calculated_m"), true}});
    ADD_FAILURE() << "a clean field was accepted as a choice";
  } catch (const StorageError& error) {
    EXPECT_STREQ(error.what(), "merge selection is not a conflicting field: length_calculated_m");
  }
  ModelRecord damaged = narrower;
  // One byte after a complete image is enough to make it noncanonical. With a choice to apply this
  // is an error of kind Corruption, because fields cannot be taken from such an image.
  damaged.payload.push_back(0);
  try {
    resolveHydraulicRecord(key, base, wider, damaged, diameterFromSource);
    ADD_FAILURE() << "choices over a damaged image were accepted";
  } catch (const StorageError& error) {
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption);
    EXPECT_STREQ(error.what(), "cannot resolve fields of an invalid canonical model");
  }

  // Roots merge by membership whatever the field choices say.
  Manifest manifest = manifestFor(network);
  const auto rootOf = [](const Manifest& m) {
    return ModelRecord{kNetworkRootKind, chunkKeys(m), bytesFromQByteArray(encodeManifest(m))};
  };
  Manifest renamed = manifest;
  renamed.network.title_line_2 = QStringLiteral("renamed");
  const MergeResolution root = resolveHydraulicRecord(keyFromUuid(network.uuid), rootOf(manifest),
                                                      rootOf(manifest), rootOf(renamed), diameterFromSource);
  ASSERT_TRUE(root.record);
  EXPECT_EQ(*root.record, rootOf(renamed));
}

// --- The merged snapshot validation over small snapshots held in memory.

using Snapshot = std::map<ModelKey, ModelRecord>;

// Each change for a whole network carries a record, so the optional is dereferenced without a
// check. The records are moved out, which is fine because the list is a temporary that lives only
// as long as the loop.
Snapshot snapshotOf(const model::NetworkHydraulic& network) {
  Snapshot snapshot;
  for (ModelChange& change : fullDraftHydraulicNetworkChanges(network)) {
    snapshot[change.key] = std::move(*change.record);
  }
  return snapshot;
}

// Both callables hold a reference to the snapshot, not a copy. The snapshot must outlive the
// candidate, and damage done to it before the check is seen. The lookup returns copies, with an
// empty optional for an unknown key, and the visit runs in key order.
MergeCandidate candidateOver(const Snapshot& snapshot) {
  return {[&snapshot](const ModelKey& key) -> std::optional<ModelRecord> {
            const auto found = snapshot.find(key);
            return found == snapshot.end() ? std::nullopt : std::optional(found->second);
          },
          [&snapshot](const MergeVisitor& visit) {
            for (const auto& [key, record] : snapshot) {
              visit(key, record);
            }
          }};
}

// Decodes the entity, lets the callback change it and writes back the payload only. Kind and
// references stay as they were, and so does the key, even if the callback changes the UUID. The
// key must exist and its payload must decode as T.
template <class T>
void rewrite(Snapshot& snapshot, const QUuid& uuid, const std::function<void(T&)>& change) {
  ModelRecord& record = snapshot.at(keyFromUuid(uuid));
  T entity = *model::ModelCodec<T>::decode(qByteArrayFromBytes(record.payload));
  change(entity);
  record.payload = bytesFromQByteArray(model::ModelCodec<T>::encode(entity));
}

TEST(MergedHydraulicSnapshot, RefusesWhatIsNotExactlyWellFormedNetworks) {
  const model::NetworkHydraulic network = test::seededNetwork(7, 1, 3);
  const model::NetworkHydraulic other = test::seededNetwork(8, 1, 3);
  const model::HydraulicNodeJunction loose = junctionNamed(network, "X0");
  const model::HydraulicLinkPipe pipe = network.links_pipes.front();
  struct Case {
    const char* name;
    std::function<void(Snapshot&)> damage;
    std::optional<std::string> result;  // a prefix of the message
  };
  const Case cases[] = {
      {"one network", [](Snapshot&) {}, std::nullopt},
      {"two networks", [&](Snapshot& s) { s.merge(snapshotOf(other)); }, std::nullopt},
      {"empty", [](Snapshot& s) { s.clear(); }, "hydraulic merge has no network root"},
      {"no root", [&](Snapshot& s) { s.erase(keyFromUuid(network.uuid)); },
       "hydraulic merge has no network root"},
      {"entity listed by two networks",
       [&](Snapshot& s) {
         // Both networks list the same junction. Merging the maps keeps the record already present
         // under that key, so the record itself is intact and only the double ownership is wrong.
         model::NetworkHydraulic sharing = other;
         sharing.nodes_junctions.append(loose);
         s.merge(snapshotOf(sharing));
       },
       "hydraulic entity belongs to multiple networks"},
      {"orphaned entity",
       [&](Snapshot& s) {
         // The record is well formed and stored under its own key, but no chunk lists it, so no
         // root leads to it.
         const model::HydraulicNodeJunction stray = newJunction("stray", 1.0);
         s[keyFromUuid(stray.uuid)] = *changeFor(stray).record;
       },
       "merged hydraulic snapshot contains unowned or orphaned objects"},
      {"orphaned chunk",
       [&](Snapshot& s) {
         // The chunk names its network and an existing member correctly. It is orphaned because
         // the manifest does not list serial 9.
         s[keyFromUuid(chunkUuid(network.uuid, kJunctions, 9))] =
             encodeChunk({network.uuid, kJunctions, {loose.uuid}});
       },
       "merged hydraulic snapshot contains unowned or orphaned objects"},
      {"non-canonical image", [&](Snapshot& s) { s.at(keyFromUuid(loose.uuid)).payload.push_back(0); },
       "merged network contains noncanonical entity bytes"},
      {"image of another entity",
       [&](Snapshot& s) {
         // The new image is valid in itself, but its UUID no longer matches the key it is stored
         // under.
         rewrite<model::HydraulicNodeJunction>(s, loose.uuid, [](auto& j) { j.uuid = QUuid::createUuid(); });
       },
       "merged network contains noncanonical entity bytes"},
      {"entity of another collection's kind", [&](Snapshot& s) { s.at(keyFromUuid(loose.uuid)).kind = 3; },
       "merged network contains a missing/wrong-kind entity"},
      {"stored references differ", [&](Snapshot& s) { s.at(keyFromUuid(pipe.uuid)).references.pop_back(); },
       "merged model references disagree with canonical model payloads"},
      {"pipe joining one node",
       [&](Snapshot& s) {
         rewrite<model::HydraulicLinkPipe>(s, pipe.uuid, [](auto& p) { p.node_uuid_to = p.node_uuid_from; });
       },
       "invalid combined hydraulic model: pipe[" + pipe.uuid.toString(QUuid::WithoutBraces).toStdString() +
           "].node_uuid_to: "},
      {"member listed in two collections",
       [&](Snapshot& s) {
         // Everything but the double listing is kept consistent: the serial comes from the
         // counter, which is advanced, and the root is rebuilt with matching references. Otherwise
         // another check could refuse first. The reference to the root stays valid while the new
         // chunk is inserted, because a map does not move its elements.
         ModelRecord& root = s.at(keyFromUuid(network.uuid));
         Manifest manifest = decodeManifest(qByteArrayFromBytes(root.payload));
         const std::size_t tanks = std::size_t(HydraulicEntityType::NodesTanks);
         const QUuid chunk = chunkUuid(network.uuid, tanks, manifest.nextSerial[tanks]++);
         manifest.chunks[tanks].append(chunk);
         s[keyFromUuid(chunk)] = encodeChunk({network.uuid, tanks, {loose.uuid}});
         root = ModelRecord{kNetworkRootKind, chunkKeys(manifest),
                            bytesFromQByteArray(encodeManifest(manifest))};
       },
       "merged network has duplicate members"},
      {"root under another network's key",
       [&](Snapshot& s) { s[keyFromUuid(other.uuid)] = s.at(keyFromUuid(network.uuid)); },
       "merged root UUID and payload mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Damage is done to a fresh copy, so the cases cannot affect one another.
    Snapshot snapshot = snapshotOf(network);
    c.damage(snapshot);
    const std::optional<std::string> result = validateMergedHydraulicSnapshot(candidateOver(snapshot));
    if (!c.result) {
      EXPECT_EQ(result, std::nullopt);
      continue;
    }
    ASSERT_TRUE(result);
    // Only the start is compared, since the message on a combined model goes on with the model
    // check's own text. A result shorter than the expected prefix fails the comparison too.
    EXPECT_EQ(result->substr(0, c.result->size()), *c.result);
  }
}

// Failures of the callables it is given come back as text, never as an exception.
TEST(MergedHydraulicSnapshot, ThrowingLookupsReturnTheirText) {
  const model::NetworkHydraulic network = test::seededNetwork(7, 1, 3);
  const Snapshot snapshot = snapshotOf(network);
  const MergeCandidate good = candidateOver(snapshot);
  const MergeLookup throwing = [](const ModelKey&) -> std::optional<ModelRecord> {
    throw StorageError(StorageErrorKind::Corruption, "unreadable record");
  };
  // Each candidate has one broken callable and borrows the other from the good one, so the
  // returned text can come from one place only.
  const MergeCandidate throwingLookup{throwing, good.forEach};
  const MergeCandidate throwingVisit{good.lookup, [](const MergeVisitor&) {
                                       throw StorageError(StorageErrorKind::Io, "unreadable record");
                                     }};
  EXPECT_EQ(validateMergedHydraulicSnapshot(throwingLookup), "unreadable record");
  EXPECT_EQ(validateMergedHydraulicSnapshot(throwingVisit), "unreadable record");

  const MergeSetter ignore = [](const ModelKey&, std::optional<ModelRecord>) {};
  const HydraulicObjectChoices choices{
      {keyFromUuid(junctionNamed(network, "X0").uuid), MergeChoiceSide::source}};
  EXPECT_EQ(reconcileExplicitHydraulicMembership(throwingLookup, ignore, good.lookup, good.lookup, choices),
            "unreadable record");
  EXPECT_EQ(reconcileExplicitHydraulicMembership(throwingVisit, ignore, good.lookup, good.lookup, choices),
            "unreadable record");
  // The last two lookups are made to throw one at a time, over a candidate that works, so a
  // failure in either must be turned into text as well.
  EXPECT_EQ(reconcileExplicitHydraulicMembership(good, ignore, throwing, good.lookup, choices),
            "unreadable record");
  EXPECT_EQ(reconcileExplicitHydraulicMembership(good, ignore, good.lookup, throwing, choices),
            "unreadable record");
}

}  // namespace
}  // namespace velto::zofta::hydraulic
