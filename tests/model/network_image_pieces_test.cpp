// Record images compared without writing them, and a network's image made from the pieces of an
// earlier state: both must answer exactly as writing the whole images would.

#include <velto/model/model_codec.h>
#include <velto/model/model_image_equality.h>
#include <velto/model/network_image_pieces.h>
#include <velto/model/sha256.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace velto::model {
namespace {

QUuid numberedUuid(int n) {
  return QUuid(QStringLiteral("0190a5b2-7c3d-7e4f-8a1b-%1").arg(n, 12, 10, QChar('0')));
}

HydraulicNodeJunction junction(int n) {
  HydraulicNodeJunction node;
  node.id = QStringLiteral("J%1").arg(n);
  node.uuid = numberedUuid(n);
  node.elevation_m = 10.0 + n;
  HydraulicDemand demand;
  demand.category_name = QStringLiteral("domestic");
  demand.base_demand_m3_per_h = 1.5;
  node.demands.append(demand);
  node.metadata.tags = {QStringLiteral("zone a")};
  return node;
}

HydraulicLinkPipe pipe(int n) {
  HydraulicLinkPipe link;
  link.id = QStringLiteral("P%1").arg(n);
  link.uuid = numberedUuid(1000 + n);
  link.node_uuid_from = numberedUuid(n);
  link.node_uuid_to = numberedUuid(n + 1);
  link.length_calculated_m = 100.0 + n;
  HydraulicLinkVertex vertex;
  vertex.coordinate_wgs84.longitude_deg = 4.5;
  vertex.coordinate_wgs84.latitude_deg = 51.0 + n * 0.001;
  link.vertices.append(vertex);
  return link;
}

NetworkHydraulic network(int junctions) {
  NetworkHydraulic result;
  result.uuid = numberedUuid(999999);
  result.name = QStringLiteral("pieces");
  for (int i = 0; i < junctions; ++i) {
    result.nodes_junctions.append(junction(i));
  }
  for (int i = 0; i + 1 < junctions; ++i) {
    result.links_pipes.append(pipe(i));
  }
  return result;
}

// Changes that leave most fields alone and that a comparison by value alone would miss: the
// sign of zero, null against empty text, an absent against a present optional, list lengths.
TEST(ModelImageEquality, AgreesWithTheImagesOnEveryKindOfField) {
  const std::vector<std::pair<const char*, std::function<void(HydraulicNodeJunction&)>>> changes = {
      {"nothing", [](HydraulicNodeJunction&) {}},
      {"a number", [](HydraulicNodeJunction& j) { j.elevation_m += 0.5; }},
      {"negative zero", [](HydraulicNodeJunction& j) { j.terrain_elevation_m = -0.0; }},
      {"null text to empty", [](HydraulicNodeJunction& j) { j.metadata.comment = QStringLiteral(""); }},
      {"text", [](HydraulicNodeJunction& j) { j.id += QStringLiteral("x"); }},
      {"an enumerator",
       [](HydraulicNodeJunction& j) {
         j.elevation_input_type = HydraulicNodeElevationInputType::TerrainElevationOffset;
       }},
      {"an optional present", [](HydraulicNodeJunction& j) { j.metadata.date_added = QDate(2024, 3, 1); }},
      {"an optional null date", [](HydraulicNodeJunction& j) { j.metadata.date_added = QDate(); }},
      {"a flag", [](HydraulicNodeJunction& j) { j.metadata.enabled = false; }},
      {"the UUID", [](HydraulicNodeJunction& j) { j.uuid = numberedUuid(77); }},
      {"a nested list element", [](HydraulicNodeJunction& j) { j.demands[0].note = QStringLiteral("n"); }},
      {"a nested list grows", [](HydraulicNodeJunction& j) { j.demands.append(j.demands[0]); }},
      {"a text list element null", [](HydraulicNodeJunction& j) { j.metadata.tags.append(QString()); }},
      {"a text list emptied", [](HydraulicNodeJunction& j) { j.metadata.tags.clear(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const HydraulicNodeJunction before = junction(3);
    HydraulicNodeJunction after = before;
    change(after);
    const bool sameImages =
        ModelCodec<HydraulicNodeJunction>::encode(before) == ModelCodec<HydraulicNodeJunction>::encode(after);
    EXPECT_EQ(sameModelImage(before, after), sameImages);
    EXPECT_EQ(sameModelImage(after, before), sameImages);
    EXPECT_EQ(std::string(name) == "nothing", sameImages);
  }
  HydraulicLinkPipe measured = pipe(1);
  measured.length_measured_m = 0.0;
  EXPECT_FALSE(sameModelImage(pipe(1), measured));
  HydraulicLinkPipe level = pipe(1);
  level.vertices[0].coordinate_wgs84.altitude_m = 0.0;
  HydraulicLinkPipe below = level;
  below.vertices[0].coordinate_wgs84.altitude_m = -0.0;
  EXPECT_FALSE(sameModelImage(level, below));
  EXPECT_TRUE(sameModelImage(pipe(1), pipe(1)));
}

void expectWhole(const std::optional<NetworkImagePieces>& pieces, const NetworkHydraulic& expected) {
  ASSERT_TRUE(pieces.has_value());
  const QByteArray image = ModelCodec<NetworkHydraulic>::encode(expected);
  EXPECT_EQ(pieces->image(), image);
  EXPECT_EQ(pieces->sha256(), sha256(image));
  EXPECT_EQ(pieces->rootImage(), hydraulicRootImage(expected));
  const QList<QByteArray>& junctions =
      pieces->entityImages(std::size_t(HydraulicCollectionId::NodesJunctions));
  ASSERT_EQ(junctions.size(), expected.nodes_junctions.size());
  for (qsizetype i = 0; i < junctions.size(); ++i) {
    EXPECT_EQ(junctions[i], ModelCodec<HydraulicNodeJunction>::encode(expected.nodes_junctions[i]));
  }
}

// A mixed batch over an earlier state (added, removed, edited, moved entities and a root field),
// then the step back: each state's image made from the other's pieces is its whole image.
TEST(NetworkImagePieces, StatesMadeFromEarlierPiecesAreTheirWholeImages) {
  const NetworkHydraulic first = network(12);
  NetworkHydraulic second = first;
  second.nodes_junctions.removeAt(4);
  second.nodes_junctions.insert(2, junction(40));
  second.nodes_junctions[6].metadata.comment = QStringLiteral("");
  second.nodes_junctions[7].terrain_elevation_m = -0.0;
  second.nodes_junctions.swapItemsAt(0, 9);
  second.links_pipes[3].length_measured_m = 12.0;
  second.links_pipes.append(pipe(50));
  second.title_line_1 = QStringLiteral("after the batch");
  second.map_backdrop.offset_latitude_deg = -1.0;

  const std::optional<NetworkImagePieces> cold = NetworkImagePieces::of(first);
  expectWhole(cold, first);
  const std::optional<NetworkImagePieces> forward = NetworkImagePieces::of(second, &*cold);
  expectWhole(forward, second);
  const std::optional<NetworkImagePieces> back = NetworkImagePieces::of(first, &*forward);
  expectWhole(back, first);
  EXPECT_TRUE(back->sameImage(*cold));
  EXPECT_FALSE(back->sameImage(*forward));
  for (std::size_t i = 0; i < kHydraulicCollectionCount; ++i) {
    EXPECT_TRUE(forward->distinctIdentities(i));
  }

  NetworkHydraulic twice = second;
  twice.nodes_junctions.append(twice.nodes_junctions[1]);
  const std::optional<NetworkImagePieces> duplicated = NetworkImagePieces::of(twice, &*forward);
  ASSERT_TRUE(duplicated.has_value());
  EXPECT_FALSE(duplicated->distinctIdentities(std::size_t(HydraulicCollectionId::NodesJunctions)));
  NetworkHydraulic unwritable = second;
  unwritable.nodes_junctions[3].elevation_m = std::nan("");
  EXPECT_FALSE(NetworkImagePieces::of(unwritable, &*forward).has_value());
  NetworkHydraulic unwritableRoot = second;
  unwritableRoot.map_backdrop.offset_longitude_deg = std::nan("");
  EXPECT_FALSE(NetworkImagePieces::of(unwritableRoot, &*forward).has_value());
}

}  // namespace
}  // namespace velto::model
