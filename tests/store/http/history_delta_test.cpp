// The history delta writer on its own: the documented orderings of edits and moves, its
// refusals, and seeded pairs of networks whose delta, applied by the client's own reader to the
// source, gives the destination with the announced digests.

#include "history_delta.h"
#include "hydraulic_network_support.h"
#include "network_forms.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/model/model_codec.h>
#include <velto/model/uuid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

namespace velto::zofta::http {
namespace {

using model::HydraulicNodeJunction;
using model::NetworkHydraulic;

// The letter is the UUID's last byte.
QUuid letterUuid(char letter) {
  return QUuid(QStringLiteral("0190a5b2-7c3d-7e4f-8a1b-0000000000%1").arg(int(letter), 2, 16, QChar('0')));
}

std::string letterOf(const QJsonValue& id) {
  return std::string(1, char(id.toString().right(2).toInt(nullptr, 16)));
}

HydraulicNodeJunction junction(char letter, double elevation = 10.0) {
  HydraulicNodeJunction node;
  node.id = QString(QChar(letter));
  node.uuid = letterUuid(letter);
  node.elevation_m = elevation;
  return node;
}

NetworkHydraulic junctionNetwork(const std::string& letters) {
  NetworkHydraulic network;
  network.uuid = QUuid(QStringLiteral("0190a5b2-7c3d-7e4f-8a1b-0000000000ff"));
  network.name = QStringLiteral("orders");
  for (const char letter : letters) {
    network.nodes_junctions.append(junction(letter));
  }
  return network;
}

// "B-" removal, "D+" insertion, "X~" change, in document order; moves as "C0".
std::vector<std::string> editsOf(const QJsonObject& delta) {
  std::vector<std::string> edits;
  for (const QJsonValue& value : delta["edits"].toArray()) {
    const QJsonObject edit = value.toObject();
    std::string text =
        edit["type"].toString() == QLatin1String("NetworkHydraulicRoot") ? "root" : letterOf(edit["id"]);
    text += edit["beforeBase64"].isNull() ? "+" : edit["afterBase64"].isNull() ? "-" : "~";
    edits.push_back(text);
  }
  return edits;
}

std::vector<std::string> movesOf(const QJsonObject& delta) {
  std::vector<std::string> moves;
  for (const QJsonValue& value : delta["moves"].toArray()) {
    const QJsonObject move = value.toObject();
    EXPECT_EQ(move["type"].toString(), "HydraulicNodeJunction");
    moves.push_back(letterOf(move["id"]) + std::to_string(move["position"].toInt()));
  }
  return moves;
}

// Applies with the client's reader and checks the result against the destination.
void expectApplies(const QJsonObject& delta, const NetworkHydraulic& source,
                   const NetworkHydraulic& destination) {
  EXPECT_EQ(delta["version"].toInt(), 1);
  EXPECT_EQ(delta["networkId"].toString(), source.uuid.toString(QUuid::WithoutBraces));
  EXPECT_EQ(delta["fromSha256"].toString(), app::HydraulicHistoryDelta::digest(source));
  EXPECT_EQ(delta["toSha256"].toString(), app::HydraulicHistoryDelta::digest(destination));
  NetworkHydraulic applied;
  QString error;
  ASSERT_TRUE(app::HydraulicHistoryDelta::apply(delta, source, applied, &error)) << error.toStdString();
  EXPECT_EQ(zofta::test::canonicalImage(applied), zofta::test::canonicalImage(destination));
}

TEST(HistoryDelta, EditsAndMovesFollowTheDocumentedOrder) {
  const std::shared_ptr<detail::KeptNetworkImages> kept = detail::newKeptNetworkImages();
  struct Case {
    const char* name;
    std::string source;
    std::string destination;
    std::string changed;  // letters whose destination image differs
    std::vector<std::string> edits;
    std::vector<std::string> moves;
  };
  const std::vector<Case> cases = {
      {"identical", "ABC", "ABC", "", {}, {}},
      {"rotation pulls forward", "ABC", "BCA", "", {}, {"B0", "C1"}},
      {"insertion and removal", "ABC", "CDA", "", {"B-", "D+"}, {"C0", "D1"}},
      {"changed and swapped", "XY", "YX", "X", {"X~"}, {"Y0"}},
      {"empty source", "", "AB", "", {"A+", "B+"}, {}},
      {"empty destination", "AB", "", "", {"A-", "B-"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NetworkHydraulic source = junctionNetwork(c.source);
    NetworkHydraulic destination = junctionNetwork(c.destination);
    for (HydraulicNodeJunction& node : destination.nodes_junctions) {
      if (c.changed.find(node.id.toStdString()) != std::string::npos) {
        node.elevation_m = 99.0;
      }
    }
    const QJsonObject delta = detail::verifiedHistoryNetworkDelta(*kept, source, destination);
    EXPECT_EQ(editsOf(delta), c.edits);
    EXPECT_EQ(movesOf(delta), c.moves);
    expectApplies(delta, source, destination);
  }
}

TEST(HistoryDelta, RootFieldsTravelAsOneRootEdit) {
  const std::shared_ptr<detail::KeptNetworkImages> kept = detail::newKeptNetworkImages();
  const NetworkHydraulic source = junctionNetwork("AB");
  NetworkHydraulic destination = source;
  destination.title_line_1 = QStringLiteral("renamed");
  destination.nodes_junctions.append(junction('C'));
  const QJsonObject delta = detail::verifiedHistoryNetworkDelta(*kept, source, destination);
  EXPECT_EQ(editsOf(delta), (std::vector<std::string>{"root~", "C+"}));
  const QJsonObject root = delta["edits"].toArray()[0].toObject();
  NetworkHydraulic rootOnly = destination;
  model::clearHydraulicRootCollections(rootOnly);
  EXPECT_EQ(QByteArray::fromBase64(root["afterBase64"].toString().toLatin1()),
            zofta::test::canonicalImage(rootOnly));
  EXPECT_EQ(root["id"].toString(), source.uuid.toString(QUuid::WithoutBraces));
  expectApplies(delta, source, destination);
}

TEST(HistoryDelta, InconsistentNetworksAreRefused) {
  const std::shared_ptr<detail::KeptNetworkImages> kept = detail::newKeptNetworkImages();
  const auto refusal = [&kept](const NetworkHydraulic& source, const NetworkHydraulic& destination) {
    try {
      detail::verifiedHistoryNetworkDelta(*kept, source, destination);
    } catch (const ProjectError& error) {
      EXPECT_EQ(error.kind(), ProjectErrorKind::Invalid);
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  const NetworkHydraulic plain = junctionNetwork("AB");
  NetworkHydraulic nullIdentity = plain;
  nullIdentity.uuid = QUuid();
  NetworkHydraulic otherIdentity = plain;
  otherIdentity.uuid = model::createUuidV7();
  NetworkHydraulic twice = plain;
  twice.nodes_junctions.append(junction('A', 5.0));
  NetworkHydraulic unencodable = plain;
  unencodable.nodes_junctions[1].elevation_m = std::nan("");
  NetworkHydraulic sharedAcrossCollections = plain;
  model::HydraulicLinkPipe pipe;
  pipe.id = QStringLiteral("P");
  pipe.uuid = letterUuid('A');
  sharedAcrossCollections.links_pipes.append(pipe);

  EXPECT_EQ(refusal(nullIdentity, nullIdentity), "History network identity changed during navigation");
  EXPECT_EQ(refusal(plain, otherIdentity), "History network identity changed during navigation");
  EXPECT_EQ(refusal(twice, plain), "duplicate History source entity UUID");
  EXPECT_EQ(refusal(plain, twice), "duplicate History destination entity UUID");
  EXPECT_EQ(refusal(unencodable, plain), "invalid History source entity image");
  EXPECT_EQ(refusal(plain, unencodable), "invalid History destination entity image");
  EXPECT_EQ(refusal(plain, sharedAcrossCollections), "accepted");
}

// A destination made from the source: entities of every collection reordered, some removed,
// some new, some junctions changed, and now and then a root field.
NetworkHydraulic mutated(const NetworkHydraulic& source, std::mt19937_64& random) {
  NetworkHydraulic destination = source;
  hydraulic::forEachCollection([&](auto index) {
    auto& collection = hydraulic::collectionAt<decltype(index)::value>(destination);
    if (collection.isEmpty()) {
      return;
    }
    if (random() % 3 == 0) {
      collection.removeAt(static_cast<qsizetype>(random() % collection.size()));
    }
    if (!collection.isEmpty() && random() % 2 == 0) {
      auto copy = collection[static_cast<qsizetype>(random() % collection.size())];
      copy.uuid = zofta::test::seededUuid(random);
      collection.insert(static_cast<qsizetype>(random() % (collection.size() + 1)), copy);
    }
    for (int swaps = collection.isEmpty() ? 0 : static_cast<int>(random() % 4); swaps > 0; --swaps) {
      const auto first = static_cast<qsizetype>(random() % collection.size());
      const auto second = static_cast<qsizetype>(random() % collection.size());
      collection.swapItemsAt(first, second);
    }
  });
  for (HydraulicNodeJunction& node : destination.nodes_junctions) {
    if (random() % 4 == 0) {
      node.elevation_m += 1.0;
    }
  }
  if (random() % 2 == 0) {
    destination.title_line_2 = QStringLiteral("round %1").arg(random() % 1000);
  }
  return destination;
}

TEST(HistoryDelta, SeededPairsApplyToTheirDestination) {
  const std::shared_ptr<detail::KeptNetworkImages> kept = detail::newKeptNetworkImages();
  const int rounds = zofta::test::crashRounds(12);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    std::mt19937_64 random(0xDE17A + static_cast<std::uint64_t>(round));
    const NetworkHydraulic source = zofta::test::seededNetwork(random(), 1 + round % 3, round * 40);
    NetworkHydraulic destination = mutated(source, random);
    if (round % 4 == 3) {
      destination = mutated(destination, random);
    }
    const QJsonObject delta = detail::verifiedHistoryNetworkDelta(*kept, source, destination);
    expectApplies(delta, source, destination);
    EXPECT_EQ(delta["fromSha256"].toString() == delta["toSha256"].toString(),
              zofta::test::canonicalImage(source) == zofta::test::canonicalImage(destination));
  }
}

// The entities of every collection whose whole images differ between the two states, as
// "type id before after" in base64, the edits a delta must carry whatever it takes its images from.
std::set<std::string> changedEntities(const NetworkHydraulic& source, const NetworkHydraulic& destination) {
  std::set<std::string> changed;
  hydraulic::forEachCollection([&](auto index) {
    using T = model::HydraulicCollectionRecord<decltype(index)::value>;
    std::map<QUuid, QByteArray> before;
    std::map<QUuid, QByteArray> after;
    for (const T& entity : hydraulic::collectionAt<decltype(index)::value>(source)) {
      before[entity.uuid] = model::ModelCodec<T>::encode(entity);
    }
    for (const T& entity : hydraulic::collectionAt<decltype(index)::value>(destination)) {
      after[entity.uuid] = model::ModelCodec<T>::encode(entity);
    }
    const auto text = [&](const QUuid& id) {
      const auto from = before.find(id);
      const auto to = after.find(id);
      return model::ModelCodec<T>::typeName().toStdString() + " " +
             id.toString(QUuid::WithoutBraces).toStdString() + " " +
             (from == before.end() ? "null" : from->second.toBase64().toStdString()) + " " +
             (to == after.end() ? "null" : to->second.toBase64().toStdString());
    };
    for (const auto& [id, image] : before) {
      if (!after.contains(id) || after[id] != image) {
        changed.insert(text(id));
      }
    }
    for (const auto& [id, image] : after) {
      if (!before.contains(id)) {
        changed.insert(text(id));
      }
    }
  });
  return changed;
}

std::set<std::string> entityEditsOf(const QJsonObject& delta) {
  std::set<std::string> edits;
  for (const QJsonValue& value : delta["edits"].toArray()) {
    const QJsonObject edit = value.toObject();
    if (edit["type"].toString() != QLatin1String(model::kNetworkHydraulicRootEntityType)) {
      const auto image = [](const QJsonValue& base64) {
        return base64.isNull() ? std::string("null") : base64.toString().toStdString();
      };
      edits.insert(edit["type"].toString().toStdString() + " " + edit["id"].toString().toStdString() + " " +
                   image(edit["beforeBase64"]) + " " + image(edit["afterBase64"]));
    }
  }
  return edits;
}

// Steps and their undo and redo, each delta made from the images kept of the step before: every
// delta names exactly the entities whose whole images differ, with those images, and leads to its
// destination; the undo of a mixed batch restores the earlier state byte for byte. The batches
// hold changes a comparison by value alone would miss (the sign of zero, null against empty text).
TEST(HistoryDelta, StepsFromKeptImagesCarryExactlyTheChangedEntities) {
  const std::shared_ptr<detail::KeptNetworkImages> kept = detail::newKeptNetworkImages();
  std::mt19937_64 random(0x5EED);
  const NetworkHydraulic first = zofta::test::seededNetwork(random(), 2, 120);
  NetworkHydraulic second = mutated(first, random);
  ASSERT_GE(second.nodes_junctions.size(), 3);
  second.nodes_junctions[0].terrain_elevation_m = -0.0;
  second.nodes_junctions[1].metadata.comment = QStringLiteral("");
  second.nodes_junctions[2].metadata.tags.append(QString());
  NetworkHydraulic third = mutated(second, random);
  third.nodes_junctions[0].terrain_elevation_m = 0.0;
  third.nodes_junctions[1].metadata.comment = QString();
  const std::vector<std::pair<const NetworkHydraulic*, const NetworkHydraulic*>> steps = {
      {&first, &second}, {&second, &third}, {&third, &second},
      {&second, &first}, {&first, &second}, {&second, &second}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const auto [source, destination] = steps[i];
    const QJsonObject delta = detail::verifiedHistoryNetworkDelta(*kept, *source, *destination);
    EXPECT_EQ(entityEditsOf(delta), changedEntities(*source, *destination));
    EXPECT_EQ(QString::fromStdString(detail::historyNetworkDigest(*kept, *destination)),
              delta["toSha256"].toString());
    expectApplies(delta, *source, *destination);
  }
  EXPECT_EQ(changedEntities(second, second).size(), 0U);
}

}  // namespace
}  // namespace velto::zofta::http
