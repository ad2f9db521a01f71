// History deltas written in the database's format for pairs of networks from seeded sessions apply
// exactly; any tampering refuses the whole delta and leaves the caller's network as it was.

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/hydraulic_state_fingerprints.h>
#include <velto/model/model_codec.h>
#include <velto/model/uuid.h>

#include "editing_test_support.h"
#include "history_delta_writer.h"
#include "hydraulic_collection_table.h"
#include "test_paths.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using namespace velto::model;
using velto::app::HydraulicHistoryDelta;
using velto::test::capturedSession;
using velto::test::wholeImage;
using velto::test::writeHistoryDelta;

// The array comes in by value, so the caller's edits or moves stay intact for the next case.
// toObject returns a copy as well, which is why the changed element has to be put back with
// replace.
QJsonArray withElement(QJsonArray array, qsizetype index, const std::function<void(QJsonObject&)>& change) {
  QJsonObject element = array.at(index).toObject();
  change(element);
  array.replace(index, element);
  return array;
}

TEST(HydraulicHistoryDeltaTest, DeltasBetweenSessionNetworksApplyExactlyBothWays) {
  // A fixed seed makes the drawn pairs repeat from run to run.
  std::mt19937 random(4242u);
  for (const unsigned seed : {3u, 17u}) {
    SCOPED_TRACE(seed);
    const auto session = capturedSession(seed, 200);
    // Index 0 is the start network, and index i + 1 is the network after frame i.
    QList<NetworkHydraulic> states{session.start};
    states.append(session.after);
    const int pairs = velto::test::testRounds(40);
    for (int pair = 0; pair < pairs; ++pair) {
      // The two draws are independent, so a pair may lead forward, backward or from a state to
      // itself.
      const NetworkHydraulic& from = states.at(qsizetype(random() % states.size()));
      const NetworkHydraulic& to = states.at(qsizetype(random() % states.size()));
      const QJsonObject delta = writeHistoryDelta(from, to);
      NetworkHydraulic output;
      QString error;
      ASSERT_TRUE(HydraulicHistoryDelta::apply(delta, from, output, &error)) << error.toStdString();
      // The digest is what the delta itself promises; the image comparison below checks the
      // content without relying on digests.
      ASSERT_EQ(HydraulicHistoryDelta::digest(output), HydraulicHistoryDelta::digest(to));
      ASSERT_EQ(wholeImage(output), wholeImage(to));
    }
  }
}

// Fingerprints kept with their states, walked over states of a seeded session with returns to
// states already kept (an undo after its save): each is the whole image's digest, and a delta
// checked with them is taken or refused as without them, also when it names the fingerprint of a
// kept state it does not lead to.
TEST(HydraulicHistoryDeltaTest, KeptFingerprintsAreTheWholeImagesDigests) {
  std::mt19937 random(777u);
  const auto session = capturedSession(5u, 120);
  QList<NetworkHydraulic> states{session.start};
  states.append(session.after);
  // One object serves all steps, so later steps meet fingerprints kept by earlier ones.
  velto::app::HydraulicStateFingerprints fingerprints;
  const int steps = velto::test::testRounds(30);
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(step);
    // Steps 2, 5, 8 and so on go to a random state; the others go back to session.start, which
    // therefore recurs as a destination.
    const NetworkHydraulic& from = states.at(qsizetype(random() % states.size()));
    const NetworkHydraulic& to =
        step % 3 == 2 ? states.at(qsizetype(random() % states.size())) : session.start;
    // Taken before apply, which receives this text as the source's fingerprint instead of working
    // from the network alone.
    const QString fromSha256 = fingerprints.fingerprint(from);
    ASSERT_EQ(fromSha256, HydraulicHistoryDelta::digest(from));
    const QJsonObject delta = writeHistoryDelta(from, to);
    NetworkHydraulic output;
    QString error;
    ASSERT_TRUE(HydraulicHistoryDelta::apply(delta, from, fromSha256, output, &error, &fingerprints))
        << error.toStdString();
    ASSERT_EQ(wholeImage(output), wholeImage(to));
    // With equal images the source's fingerprint would also be the right destination, and the
    // misnamed delta would be valid.
    if (wholeImage(from) != wholeImage(to)) {
      // The destination named as the source's fingerprint, which is kept: refused all the same.
      QJsonObject misnamed = delta;
      misnamed.insert(QStringLiteral("toSha256"), fromSha256);
      // Starts as a copy of the source, so that a partial write by the refused call would show in
      // the comparison below.
      NetworkHydraulic untouched = from;
      EXPECT_FALSE(
          HydraulicHistoryDelta::apply(misnamed, from, fromSha256, untouched, &error, &fingerprints));
      EXPECT_EQ(wholeImage(untouched), wholeImage(from));
    }
  }
}

// The comparison without whole encodes says what comparing the whole images says: for pairs of
// states of a seeded session as they stand (sharing what one took from the other), and with every
// collection of one side copied into storage of its own, so that each record is compared.
TEST(HydraulicHistoryDeltaTest, SameImageAgreesWithTheWholeImages) {
  const auto session = capturedSession(11u, 80);
  QList<NetworkHydraulic> states{session.start};
  states.append(session.after);
  // The network is taken by value, so detaching acts on a copy. detach gives a shared list storage
  // of its own, which rules out agreement by shared list storage; texts inside the records may
  // still be shared.
  const auto ownStorage = [](NetworkHydraulic network) {
    velto::app::editing_detail::forEachHydraulicCollection(
        [&](const auto& entry) { (network.*entry.member).detach(); });
    return network;
  };
  int equalPairs = 0;
  // The strides thin out the pairs. Since j begins at i, each chosen state is also compared with
  // itself.
  for (qsizetype i = 0; i < states.size(); i += 7) {
    for (qsizetype j = i; j < states.size(); j += 5) {
      SCOPED_TRACE(testing::Message() << i << " against " << j);
      const bool same = wholeImage(states.at(i)) == wholeImage(states.at(j));
      // Counts the equal pairs so that the check after the loops can show that agreement was
      // tested too, not just difference.
      equalPairs += same ? 1 : 0;
      EXPECT_EQ(HydraulicHistoryDelta::sameImage(states.at(i), states.at(j)), same);
      EXPECT_EQ(HydraulicHistoryDelta::sameImage(states.at(i), ownStorage(states.at(j))), same);
    }
  }
  EXPECT_GT(equalPairs, 0);
  // One record or the root changed on a copy that shares everything else.
  NetworkHydraulic moved = states.constLast();
  ASSERT_FALSE(moved.nodes_junctions.isEmpty());
  // The non-const index detaches the junction list of moved, so the state it was copied from keeps
  // its old elevation.
  moved.nodes_junctions[0].elevation_m += 0.5;
  EXPECT_FALSE(HydraulicHistoryDelta::sameImage(moved, states.constLast()));
  NetworkHydraulic renamed = states.constLast();
  renamed.title_line_1 += QStringLiteral("x");
  EXPECT_FALSE(HydraulicHistoryDelta::sameImage(renamed, states.constLast()));
  NetworkHydraulic shorter = states.constLast();
  // The remaining records all match, so it is the length that has to tell these two apart.
  shorter.nodes_junctions.removeLast();
  EXPECT_FALSE(HydraulicHistoryDelta::sameImage(shorter, states.constLast()));
}

// Records compared member by member in memory: a text or a list rebuilt with the same content
// (other storage, the same image) still agrees, and a zero of the other sign, the same number to
// the eye but another image, does not.
TEST(HydraulicHistoryDeltaTest, SameImageLooksPastTheMembersBytesToTheImage) {
  // The copy is made before the temporary session is destroyed.
  NetworkHydraulic base = capturedSession(5u, 40).after.constLast();
  ASSERT_FALSE(base.nodes_junctions.isEmpty());
  // The id, demands and tags are given content, so that the rebuild cases below really allocate
  // and copy something.
  HydraulicNodeJunction& first = base.nodes_junctions[0];
  first.id = QStringLiteral("J-first");
  first.demands = {HydraulicDemand{}};
  first.metadata.tags = {QStringLiteral("district 4")};
  struct Case {
    const char* name;
    std::function<void(HydraulicNodeJunction&)> change;
    bool same;
  };
  // The last column says whether the encoded images agree. Two cases go against the usual
  // operators: 0.0 == -0.0 holds in C++, and a null QString equals an empty one in Qt, yet both
  // pairs must count as different here.
  const QList<Case> cases{
      {"text rebuilt", [](auto& j) { j.id = QString(j.id.constData(), j.id.size()); }, true},
      {"list rebuilt", [](auto& j) { j.demands = QList(j.demands.begin(), j.demands.end()); }, true},
      {"tags rebuilt",
       [](auto& j) { j.metadata.tags = QStringList(j.metadata.tags.begin(), j.metadata.tags.end()); }, true},
      {"negative zero", [](auto& j) { j.elevation_offset_m = j.elevation_offset_m == 0.0 ? -0.0 : 0.0; },
       false},
      {"nested number", [](auto& j) { j.emitter.coefficient += 1.0; }, false},
      {"null text for empty",
       [](auto& j) { j.metadata.comment = j.metadata.comment.isNull() ? QStringLiteral("") : QString(); },
       false},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    NetworkHydraulic changed = base;
    entry.change(changed.nodes_junctions[0]);
    const bool same = wholeImage(changed) == wholeImage(base);
    // Checks the table against the encoder first; a wrong entry stops the test before sameImage is
    // judged by it.
    ASSERT_EQ(same, entry.same);
    // Asked in both directions, since the answer must not depend on which side was changed.
    EXPECT_EQ(HydraulicHistoryDelta::sameImage(changed, base), same);
    EXPECT_EQ(HydraulicHistoryDelta::sameImage(base, changed), same);
  }
}

// Each case takes a fresh copy of one valid delta, spoils a single thing in it and expects a
// refusal. The valid delta is applied at the end to show that the spoiling caused the refusals.
TEST(HydraulicHistoryDeltaTest, AnyTamperingRefusesTheWholeDelta) {
  const auto session = capturedSession(23u, 120);
  // Backwards, so that entities removed on the way come back in the middle of their collections.
  const NetworkHydraulic& from = session.after.constLast();
  // The state a third of the way into the session lies well before the last one, so the delta
  // undoes many edits.
  const NetworkHydraulic& to = session.after.at(session.after.size() / 3);
  const QJsonObject delta = writeHistoryDelta(from, to);
  const QJsonArray edits = delta.value("edits").toArray();
  const QJsonArray moves = delta.value("moves").toArray();
  // The cases below need elements to spoil: they index the edits at change and the moves at 0.
  ASSERT_GT(edits.size(), 10);
  ASSERT_FALSE(moves.isEmpty());
  // Finds the first edit that changes an entity in place, with both images present and not the
  // root. The loop ends as soon as change is set; -1 after it means there was none.
  qsizetype change = -1;
  for (qsizetype i = 0; i < edits.size() && change < 0; ++i) {
    const QJsonObject edit = edits.at(i).toObject();
    change = edit.value("beforeBase64").isString() && edit.value("afterBase64").isString() &&
                     edit.value("type") != "NetworkHydraulicRoot"
                 ? i
                 : -1;
  }
  ASSERT_GE(change, 0);
  // A negative position counts from the end: -1 in a 40-byte image is byte 39. XOR with 0x10 flips
  // one bit, so the byte is sure to differ. The image is encoded to base64 again, so the text
  // stays well formed and the refusal has to come from the content.
  const auto flipImageByte = [](const char* member, qsizetype at) {
    return [member, at](QJsonObject& edit) {
      QByteArray image = QByteArray::fromBase64(edit.value(member).toString().toLatin1());
      image[at < 0 ? image.size() + at : at] = char(image.at(at < 0 ? image.size() + at : at) ^ 0x10);
      edit.insert(member, QString::fromLatin1(image.toBase64()));
    };
  };
  struct Case {
    const char* name;
    std::function<void(QJsonObject&)> tamper;
    QString expected;  // empty: any message
  };
  // Where the expected text is empty, the loop below still demands some message. The lambdas refer
  // to the edits, moves and change above, and write to nothing but the delta they are given.
  const std::vector<Case> cases = {
      {"one before-image byte",
       [&](QJsonObject& d) { d["edits"] = withElement(edits, change, flipImageByte("beforeBase64", -1)); },
       ""},
      {"one after-image byte",
       [&](QJsonObject& d) { d["edits"] = withElement(edits, change, flipImageByte("afterBase64", -1)); },
       ""},
      {"destination digest", [&](QJsonObject& d) { d["toSha256"] = QString(64, QLatin1Char('0')); },
       "History destination digest mismatch"},
      {"source digest", [&](QJsonObject& d) { d["fromSha256"] = d["toSha256"]; },
       "History delta source digest mismatch"},
      {"upper-case digest", [&](QJsonObject& d) { d["fromSha256"] = d["fromSha256"].toString().toUpper(); },
       "History delta source digest mismatch"},
      {"63-character digest", [&](QJsonObject& d) { d["toSha256"] = d["toSha256"].toString().left(63); },
       "History delta source digest mismatch"},
      {"move position",
       [&](QJsonObject& d) {
         // The shifted place may still lie inside the collection or just past its end; any message
         // is accepted.
         d["moves"] =
             withElement(moves, 0, [](QJsonObject& m) { m["position"] = m["position"].toInt() + 1; });
       },
       ""},
      {"network id", [&](QJsonObject& d) { d["networkId"] = createUuidV7().toString(QUuid::WithoutBraces); },
       "Invalid History delta envelope"},
      {"network id upper case", [&](QJsonObject& d) { d["networkId"] = d["networkId"].toString().toUpper(); },
       "Invalid History delta envelope"},
      {"version 2", [&](QJsonObject& d) { d["version"] = 2; }, "Invalid History delta envelope"},
      {"seventh member", [&](QJsonObject& d) { d["extra"] = 1; }, "Invalid History delta envelope"},
      {"repeated edit",
       [&](QJsonObject& d) {
         // The appended edit is a true copy, with its before-image and after-image intact, so the
         // repeated identity is what must be noticed.
         QJsonArray list = edits;
         list.append(edits.at(change));
         d["edits"] = list;
       },
       "Invalid or duplicate History entity identity"},
      {"upper-case id",
       [&](QJsonObject& d) {
         // QUuid reads capitals as the same value, so this refusal depends on the id's text being
         // compared with its canonical lower-case form.
         d["edits"] =
             withElement(edits, change, [](QJsonObject& e) { e["id"] = e["id"].toString().toUpper(); });
       },
       "Invalid or duplicate History entity identity"},
      {"both images null",
       [&](QJsonObject& d) {
         // Such an edit would neither add, change nor remove anything.
         d["edits"] = withElement(edits, change, [](QJsonObject& e) {
           e["beforeBase64"] = QJsonValue::Null;
           e["afterBase64"] = QJsonValue::Null;
         });
       },
       "History entity images are invalid"},
      {"base64 with a line break",
       [&](QJsonObject& d) {
         // The line break goes between the first and second group of four characters. Qt's default
         // base64 decoding skips such characters, so decoding alone would still give the right
         // image.
         d["edits"] = withElement(edits, change, [](QJsonObject& e) {
           e["afterBase64"] = e["afterBase64"].toString().insert(4, QLatin1Char('\n'));
         });
       },
       "History entity images are invalid"},
      {"unknown type",
       [&](QJsonObject& d) {
         // The message carries the unknown name, so the test pins that part as well.
         d["edits"] = withElement(edits, change, [](QJsonObject& e) { e["type"] = "HydraulicWell"; });
       },
       "Unknown History entity type: HydraulicWell"},
      {"edit not an object", [&](QJsonObject& d) { d["edits"] = QJsonArray{1}; },
       "History edit is not an object"},
      {"move of the root",
       [&](QJsonObject& d) {
         // The root is a valid type for an edit but belongs to no collection, so it has no place
         // to move to.
         d["moves"] = withElement(moves, 0, [](QJsonObject& m) { m["type"] = "NetworkHydraulicRoot"; });
       },
       "Unknown History membership kind"},
      {"fractional position",
       [&](QJsonObject& d) {
         // A position must be a whole number; 1.5 is refused, not rounded.
         d["moves"] = withElement(moves, 0, [](QJsonObject& m) { m["position"] = 1.5; });
       },
       "Invalid History membership index"},
      {"position beyond every collection",
       [&](QJsonObject& d) {
         // A whole number that is merely too large gets the message about the position, while
         // fractional and negative values get the one about the index.
         d["moves"] = withElement(moves, 0, [](QJsonObject& m) { m["position"] = 2000000; });
       },
       "Invalid History membership position"},
      {"negative position",
       [&](QJsonObject& d) {
         d["moves"] = withElement(moves, 0, [](QJsonObject& m) { m["position"] = -1; });
       },
       "Invalid History membership index"},
      {"too many edits",
       [&](QJsonObject& d) {
         // The loop includes its bound and so makes kMaximumEdits + 1 elements. They are plain
         // numbers, which would otherwise be refused as not being objects; the expected message
         // thus shows that the count is checked before the elements.
         QJsonArray list;
         for (int i = 0; i <= HydraulicHistoryDelta::kMaximumEdits; ++i) {
           list.append(1);
         }
         d["edits"] = list;
       },
       "History delta exceeds entity limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject tampered = delta;
    c.tamper(tampered);
    // Source and output are one network: a refusal must leave it whole.
    NetworkHydraulic network = from;
    QString error;
    // The output aliases the source, so anything written before the refusal would damage the
    // caller's network.
    EXPECT_FALSE(HydraulicHistoryDelta::apply(tampered, network, network, &error));
    EXPECT_FALSE(error.isEmpty());
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(error, c.expected);
    }
    EXPECT_EQ(wholeImage(network), wholeImage(from));
  }
  // The unspoiled delta succeeds with source and output aliased in the same way.
  NetworkHydraulic network = from;
  ASSERT_TRUE(HydraulicHistoryDelta::apply(delta, network, network));
  EXPECT_EQ(wholeImage(network), wholeImage(to));
}

// Calls moveEntity, applyEntity and decodeImage directly. The steps share one list, so each
// expectation depends on what the calls before it left there.
TEST(HydraulicHistoryDeltaTest, EntityEditsAndMovesKeepTheirPlaces) {
  QList<HydraulicNodeJunction> junctions;
  for (int i = 0; i < 6; ++i) {
    HydraulicNodeJunction junction;
    junction.id = QString::number(i);
    junction.uuid = createUuidV7();
    junctions.append(junction);
  }
  const auto image = [](const HydraulicNodeJunction& j) {
    return ModelCodec<HydraulicNodeJunction>::encode(j);
  };
  QList<HydraulicNodeJunction> list = junctions;
  QString error;
  // Moving index 4 to 1 shifts 1 to 3 up by one; a move in place changes nothing.
  ASSERT_TRUE(HydraulicHistoryDelta::moveEntity(list, junctions.at(4).uuid, 1, &error));
  // The order is now 0 4 1 2 3 5.
  EXPECT_EQ(list.at(1).uuid, junctions.at(4).uuid);
  EXPECT_EQ(list.at(2).uuid, junctions.at(1).uuid);
  EXPECT_EQ(list.at(4).uuid, junctions.at(3).uuid);
  ASSERT_TRUE(HydraulicHistoryDelta::moveEntity(list, junctions.at(4).uuid, 1, &error));
  EXPECT_EQ(list.at(1).uuid, junctions.at(4).uuid);
  // Position 0 is valid here, so the unknown UUID is the sole reason to refuse.
  EXPECT_FALSE(HydraulicHistoryDelta::moveEntity(list, createUuidV7(), 0, &error));
  EXPECT_EQ(error, "History move refers to missing entity");
  QList<HydraulicNodeJunction> empty;
  // An empty list has no valid position, not even 0, and that is reported ahead of the missing
  // entity.
  EXPECT_FALSE(HydraulicHistoryDelta::moveEntity(empty, junctions.at(0).uuid, 0, &error));
  EXPECT_EQ(error, "Invalid History membership position");

  // Back to the order 0 1 2 3 4 5 for the entity edits.
  list = junctions;
  HydraulicNodeJunction changed = junctions.at(2);
  changed.elevation_m = 5.0;
  ASSERT_TRUE(
      HydraulicHistoryDelta::applyEntity(list, changed.uuid, image(junctions.at(2)), image(changed), &error));
  // A change replaces the record where it stands, at index 2.
  EXPECT_EQ(list.at(2).elevation_m, 5.0);
  ASSERT_TRUE(
      HydraulicHistoryDelta::applyEntity(list, junctions.at(0).uuid, image(junctions.at(0)), std::nullopt));
  // Removing 0 closes the gap, leaving 1 2 3 4 5.
  EXPECT_EQ(list.at(0).uuid, junctions.at(1).uuid);
  ASSERT_TRUE(
      HydraulicHistoryDelta::applyEntity(list, junctions.at(0).uuid, std::nullopt, image(junctions.at(0))));
  // An addition goes to the end whatever place the entity had before: 1 2 3 4 5 0. Restoring the
  // old place takes a move.
  EXPECT_EQ(list.constLast().uuid, junctions.at(0).uuid);
  // No before-image claims that the entity is absent, but 0 is in the list again.
  EXPECT_FALSE(HydraulicHistoryDelta::applyEntity(list, junctions.at(0).uuid, std::nullopt,
                                                  image(junctions.at(0)), &error));
  EXPECT_EQ(error, "History membership before-image mismatch");
  // The before-image is a valid image, but of junction 2, so it does not match what the list holds
  // for junction 3.
  EXPECT_FALSE(HydraulicHistoryDelta::applyEntity(list, junctions.at(3).uuid, image(junctions.at(2)),
                                                  image(junctions.at(3)), &error));
  EXPECT_EQ(error, "Stale History entity before-image");
  // The after-image belongs to junction 4 while the edit names junction 3. An edit must not change
  // an entity's UUID; nothing follows the colon in the message.
  EXPECT_FALSE(HydraulicHistoryDelta::applyEntity(list, junctions.at(3).uuid, image(junctions.at(3)),
                                                  image(junctions.at(4)), &error));
  EXPECT_EQ(error, "Noncanonical History entity after-image: ");
  // The list now holds 5 twice, as 1 2 3 4 5 0 5, so a removal by UUID has no single target.
  list.append(junctions.at(5));
  EXPECT_FALSE(HydraulicHistoryDelta::applyEntity(list, junctions.at(5).uuid, image(junctions.at(5)),
                                                  std::nullopt, &error));
  EXPECT_EQ(error, "Duplicate History entity UUID");

  // JSON null is a valid field meaning no image: the call succeeds and leaves the optional empty.
  // An empty string is not a way to say the same and is refused further down.
  std::optional<QByteArray> decoded;
  EXPECT_TRUE(HydraulicHistoryDelta::decodeImage(QJsonValue::Null, decoded) && !decoded);
  EXPECT_FALSE(HydraulicHistoryDelta::decodeImage(QJsonValue(3), decoded, &error));
  EXPECT_EQ(error, "Invalid History image field");
  EXPECT_FALSE(HydraulicHistoryDelta::decodeImage(QJsonValue(""), decoded, &error));
  EXPECT_EQ(error, "Invalid History image size");
  // One text has a trailing line break and one lacks its padding. In YWJ= the leftover bits are
  // not zero: J is 9, binary 001001, and its two lowest bits fall outside the second byte, so a
  // lenient decoder would read ab just as from YWI=. The last two use characters of the URL-safe
  // alphabet.
  for (const char* text : {"YWJj\n", "YWI", "YWJ=", "YW-j", "YW_j"}) {
    EXPECT_FALSE(HydraulicHistoryDelta::decodeImage(QJsonValue(text), decoded, &error)) << text;
    EXPECT_EQ(error, "Noncanonical History base64 image");
  }
  ASSERT_TRUE(HydraulicHistoryDelta::decodeImage(QJsonValue("YWI="), decoded));
  EXPECT_EQ(*decoded, "ab");
}

// Every edit and move of a delta finds its entity where the ones before it left it, and refuses as
// the one-by-one calls would: removals before changes, additions moved, an entity moved again.
TEST(HydraulicHistoryDeltaTest, EachEditAndMoveFindsItsEntityWhereTheOnesBeforeLeftIt) {
  // Builds the same history twice, once as JSON for a single apply and once through direct calls,
  // and compares the results.
  NetworkHydraulic from;
  from.uuid = createUuidV7();
  for (int i = 0; i < 12; ++i) {
    HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = createUuidV7();
    from.nodes_junctions.append(junction);
  }
  const auto image = [](const HydraulicNodeJunction& j) {
    return ModelCodec<HydraulicNodeJunction>::encode(j);
  };
  const auto base64 = [](const std::optional<QByteArray>& bytes) {
    return bytes ? QJsonValue(QString::fromLatin1(bytes->toBase64())) : QJsonValue(QJsonValue::Null);
  };
  const auto text = [](const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces); };
  // The expected network is made by the one-by-one calls on a copy.
  NetworkHydraulic expected = from;
  QJsonArray edits;
  // Writes the edit to the JSON and applies it to expected at once, so the two stay in step. The
  // lambda returns nothing, as ASSERT_TRUE requires.
  const auto edit = [&](const QUuid& uuid, const std::optional<QByteArray>& before,
                        const std::optional<QByteArray>& after) {
    edits.append(QJsonObject{{"type", "HydraulicNodeJunction"},
                             {"id", text(uuid)},
                             {"beforeBase64", base64(before)},
                             {"afterBase64", base64(after)}});
    ASSERT_TRUE(HydraulicHistoryDelta::applyEntity(expected.nodes_junctions, uuid, before, after));
  };
  const HydraulicNodeJunction removed = from.nodes_junctions.at(3);
  edit(removed.uuid, image(removed), std::nullopt);
  edit(from.nodes_junctions.at(7).uuid, image(from.nodes_junctions.at(7)), std::nullopt);
  // These are indices into from, which does not change. In expected, with 3 and 7 gone, the same
  // junctions stand at 4, 9 and 0, so an index noted before the removals would be out of date.
  for (const int changed : {5, 11, 0}) {
    HydraulicNodeJunction junction = from.nodes_junctions.at(changed);
    junction.elevation_m = 10.0 + changed;
    edit(junction.uuid, image(from.nodes_junctions.at(changed)), image(junction));
  }
  // Two removals and two additions bring the collection back to 12 records, which is why the draws
  // below use 12.
  for (int i = 0; i < 2; ++i) {
    HydraulicNodeJunction added;
    added.id = QStringLiteral("N%1").arg(i);
    added.uuid = createUuidV7();
    edit(added.uuid, std::nullopt, image(added));
  }
  QJsonArray moves;
  std::mt19937 random(91u);
  // Every fifth round, i = 4, 9 and so on, reuses the last entry of moves, which is not empty by
  // then.
  for (int i = 0; i < 40; ++i) {
    // Now and then the entity moved last, again.
    const QUuid uuid = i % 5 == 4 ? QUuid::fromString(moves.last()["id"].toString())
                                  : expected.nodes_junctions.at(qsizetype(random() % 12)).uuid;
    // Ranges from 0 to 11, each a valid place among the 12 records.
    const qint64 position = qint64(random() % 12);
    moves.append(QJsonObject{{"type", "HydraulicNodeJunction"}, {"id", text(uuid)}, {"position", position}});
    ASSERT_TRUE(HydraulicHistoryDelta::moveEntity(expected.nodes_junctions, uuid, position));
  }
  // The source digest is taken from the network passed in, so the refusals below get past the
  // source check. The destination is expected in each of them, and the messages they look for name
  // an earlier failure.
  const auto delta = [&](const NetworkHydraulic& source, const QJsonArray& editList,
                         const QJsonArray& moveList) {
    return QJsonObject{{"version", 1},
                       {"networkId", text(source.uuid)},
                       {"fromSha256", HydraulicHistoryDelta::digest(source)},
                       {"toSha256", HydraulicHistoryDelta::digest(expected)},
                       {"edits", editList},
                       {"moves", moveList}};
  };
  NetworkHydraulic output;
  QString error;
  ASSERT_TRUE(HydraulicHistoryDelta::apply(delta(from, edits, moves), from, output, &error))
      << error.toStdString();
  EXPECT_EQ(wholeImage(output), wholeImage(expected));

  NetworkHydraulic twice = from;  // a source holding one UUID on two records
  // Record 9 now stands at index 9 and again at the end, at index 12.
  twice.nodes_junctions.append(from.nodes_junctions.at(9));
  const auto moveOf = [&](const QUuid& uuid) {
    return QJsonObject{{"type", "HydraulicNodeJunction"}, {"id", text(uuid)}, {"position", 0}};
  };
  // The added move comes after all the valid ones, and the edits have removed its entity by then.
  QJsonArray movedAfterRemoval = moves;
  movedAfterRemoval.append(moveOf(removed.uuid));
  // Junction 9 has no other edit in the list, so the refusal cannot come from a repeated edit; it
  // has to come from the two records in the source.
  QJsonArray twiceEdited = edits;
  twiceEdited.append(QJsonObject{{"type", "HydraulicNodeJunction"},
                                 {"id", text(from.nodes_junctions.at(9).uuid)},
                                 {"beforeBase64", base64(image(from.nodes_junctions.at(9)))},
                                 {"afterBase64", QJsonValue::Null}});
  struct Refusal {
    const char* name;
    // A reference is enough, as from and twice both outlive the table.
    const NetworkHydraulic& source;
    QJsonObject delta;
    QString expected;
  };
  const Refusal refusals[] = {
      {"a move of a removed entity", from, delta(from, edits, movedAfterRemoval),
       "History move refers to missing entity"},
      {"an edit of a UUID held twice", twice, delta(twice, twiceEdited, {}), "Duplicate History entity UUID"},
      {"a move of a UUID held twice", twice,
       delta(twice, {}, QJsonArray{moveOf(from.nodes_junctions.at(9).uuid)}),
       "Duplicate History move entity UUID"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    EXPECT_FALSE(HydraulicHistoryDelta::apply(refusal.delta, refusal.source, output, &error));
    EXPECT_EQ(error, refusal.expected);
  }
}

// Covers a root edit that applies, three root edits that must be refused, and the empty delta.
TEST(HydraulicHistoryDeltaTest, RootEditsChangeOnlyTheRootOfTheSameNetwork) {
  NetworkHydraulic from;
  from.uuid = createUuidV7();
  HydraulicNodeJunction junction;
  junction.id = "J";
  junction.uuid = createUuidV7();
  from.nodes_junctions.append(junction);
  NetworkHydraulic to = from;
  to.title_line_1 = "renamed";
  const QJsonObject delta = writeHistoryDelta(from, to);
  // The junction is the same on both sides, so the renamed title must yield the root edit alone.
  ASSERT_EQ(delta.value("edits").toArray().size(), 1);
  NetworkHydraulic output;
  QString error;
  ASSERT_TRUE(HydraulicHistoryDelta::apply(delta, from, output, &error)) << error.toStdString();
  EXPECT_EQ(output.title_line_1, "renamed");
  // The root image carries no entities, so applying it must keep the junction that is already
  // there.
  EXPECT_EQ(output.nodes_junctions.size(), 1);

  // A root after-image that still holds an entity, one of another network, and a missing before.
  NetworkHydraulic foreign = to;
  foreign.nodes_junctions.clear();
  foreign.uuid = createUuidV7();
  // Replaces the list of edits by one root edit with the given images and keeps the rest of the
  // valid delta, digests included.
  const auto rootEdit = [&](const QJsonValue& before, const QByteArray& after) {
    QJsonObject tampered = delta;
    tampered["edits"] = QJsonArray{QJsonObject{{"type", "NetworkHydraulicRoot"},
                                               {"id", from.uuid.toString(QUuid::WithoutBraces)},
                                               {"beforeBase64", before},
                                               {"afterBase64", QString::fromLatin1(after.toBase64())}}};
    return tampered;
  };
  const QString before = QString::fromLatin1(hydraulicRootImage(from).toBase64());
  // The before-image is right, but the after-image is the encoding of the whole network, junction
  // included, where a bare root is required.
  EXPECT_FALSE(HydraulicHistoryDelta::apply(rootEdit(before, ModelCodec<NetworkHydraulic>::encode(to)), from,
                                            output, &error));
  EXPECT_EQ(error, "Invalid History root after-image: Invalid or noncanonical network-root metadata image");
  // A well-formed root image of a network with another UUID. Nothing is wrong with the image as
  // such, and no detail follows the colon.
  EXPECT_FALSE(
      HydraulicHistoryDelta::apply(rootEdit(before, hydraulicRootImage(foreign)), from, output, &error));
  EXPECT_EQ(error, "Invalid History root after-image: ");
  // A null before would mean that the root is being added, but a network already has its root.
  EXPECT_FALSE(
      HydraulicHistoryDelta::apply(rootEdit(QJsonValue::Null, hydraulicRootImage(to)), from, output, &error));
  EXPECT_EQ(error, "History root before-image mismatch");
  // Still the result of the successful apply above, so the three refusals left the output alone.
  EXPECT_EQ(output.title_line_1, "renamed");

  // No edits and no moves: a copy of the source.
  NetworkHydraulic copy;
  // The delta from a network to itself names the same digest twice; copy starts out empty and must
  // still receive the whole source.
  ASSERT_TRUE(HydraulicHistoryDelta::apply(writeHistoryDelta(from, from), from, copy, &error));
  EXPECT_EQ(wholeImage(copy), wholeImage(from));
}

}  // namespace
