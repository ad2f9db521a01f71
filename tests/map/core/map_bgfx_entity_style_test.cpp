/*
 * Checks how network entities and their display state become the float tables, palette rows and
 * colours used to style the map. Setters collect the snapshot, symbology and the hidden, selected
 * and diagnostic entities; prepare() then writes one table for nodes and one for links, both
 * indexed by render id. Range vectors and palette rows come from static functions and need no
 * style object.
 */
#include <velto/map/map_bgfx_entity_style.h>
#include <velto/map/map_retained_network_scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "test_numbers.h"

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using velto::test::kNaN;

// Numbers the nodes from 1, junctions first, then the other kinds in list order. Links start again
// at 1, so a node and a link can share a render id: with two junctions and a tank, node 2 is a
// junction while link 2 is whatever stands second in links.
app::NetworkRenderSnapshot snapshotWith(int junctions, QList<InfrastructureEntity> otherNodes,
                                        QList<InfrastructureEntity> links) {
  app::NetworkRenderSnapshot snapshot;
  quint32 id = 0;
  for (int i = 0; i < junctions; ++i) {
    app::NetworkRenderNode node;
    node.renderId = ++id;
    node.kind = InfrastructureEntity::Junction;
    snapshot.nodes.append(node);
  }
  for (const auto kind : otherNodes) {
    app::NetworkRenderNode node;
    node.renderId = ++id;
    node.kind = kind;
    snapshot.nodes.append(node);
  }
  id = 0;
  for (const auto kind : links) {
    app::NetworkRenderLink link;
    link.renderId = ++id;
    link.kind = kind;
    snapshot.links.append(link);
  }
  return snapshot;
}

// An entity takes four floats: the value, then the heat value for nodes or the flow direction for
// links, then the state bits, read here. The id must lie within the table, as nothing checks it.
float bitsOf(const MapBgfxEntityStyle::EntityTexture& texture, quint32 renderId) {
  return texture.texels[static_cast<qsizetype>(renderId) * 4 + 2];
}

// Ids index the table directly and entry 0 stays unused, so 2047 nodes just fill a row of 2048 and
// one more needs a second row. An empty network still gets one row.
TEST(MapBgfxEntityStyle, TextureRows) {
  for (const auto& [nodes, rows] : {std::pair{2047, 1}, std::pair{2048, 2}, std::pair{0, 1}}) {
    MapBgfxEntityStyle style;
    style.setEntities(snapshotWith(nodes, {}, {}));
    style.prepare();
    EXPECT_EQ(style.nodeTexture().texels.size(), rows * 2048 * 4) << nodes;
  }
}

// Combines several states on single entities to show that the bits add up and that NaN, infinite
// or absent values set no value bit. The bits are small whole numbers, which a float holds
// exactly, so they can be compared for equality.
TEST(MapBgfxEntityStyle, ValuesAndStateBits) {
  MapBgfxEntityStyle style;
  style.setEntities(
      snapshotWith(2, {InfrastructureEntity::Tank, InfrastructureEntity::DemandPoint},
                   {InfrastructureEntity::Pipe, InfrastructureEntity::Pump, InfrastructureEntity::Valve}));
  app::MapNetworkRenderSymbology symbology;
  // Indexed by render id; entry 0 is never written.
  symbology.nodeValues = {kNaN, kNaN, 3.5, kNaN, std::numeric_limits<double>::infinity()};
  symbology.heatmapValues = {kNaN, kNaN, kNaN, 7.0};
  symbology.linkValues = {kNaN, kNaN, 2.0};
  symbology.linkFlowDirections = {0, 0, 1, -1};
  style.setSymbology(symbology);
  // Ids 0 and 99999 match no entity and must be ignored rather than written outside the table; the
  // same goes for pipe 4 below, as there are only three links.
  style.setHiddenEntities({mapRenderKey(InfrastructureEntity::Pump, 2),
                           mapRenderKey(InfrastructureEntity::Junction, 0),
                           mapRenderKey(InfrastructureEntity::Junction, 99999)});
  style.setSelectedEntity(mapRenderKey(InfrastructureEntity::Tank, 3));
  // The flag marks a diagnostic as stale: false adds 16, as on junction 1, and true adds 48, as on
  // pipe 1.
  style.setDiagnosticEntities({{mapRenderKey(InfrastructureEntity::Junction, 1), false},
                               {mapRenderKey(InfrastructureEntity::Pipe, 1), true},
                               {mapRenderKey(InfrastructureEntity::Pipe, 4), false}});
  style.prepare();
  const auto& nodes = style.nodeTexture();
  const auto& links = style.linkTexture();
  struct Case {
    const char* name;
    const MapBgfxEntityStyle::EntityTexture& texture;
    quint32 renderId;
    float bits;
  };
  const Case cases[] = {
      {"render id 0 is never styled", nodes, 0, 0},
      {"junction, diagnostic", nodes, 1, 64 + 16},
      {"junction with a value", nodes, 2, 64 + 1},
      {"tank: icon, heat value, selected", nodes, 3, 128 + 2 + 8},
      {"demand point: infinite value has none", nodes, 4, 128},
      {"pipe: stale diagnostic", links, 1, 48},
      {"pump: device, icon, value, hidden", links, 2, 64 + 128 + 1 + 4},
      {"valve", links, 3, 64 + 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bitsOf(c.texture, c.renderId), c.bits) << c.name;
  }
  EXPECT_EQ(nodes.texels[2 * 4], 3.5f);
  EXPECT_EQ(nodes.texels[3 * 4 + 1], 7.0f);
  EXPECT_EQ(links.texels[2 * 4 + 1], 1.0f);
  EXPECT_EQ(links.texels[3 * 4 + 1], -1.0f);
  // The pump's hidden bit never reaches the node table's render id 2.
  EXPECT_EQ(static_cast<int>(bitsOf(nodes, 2)) & MapBgfxEntityStyle::Hidden, 0);
}

TEST(MapBgfxEntityStyle, RangesPaletteAndColours) {
  using Range = std::array<float, 4>;
  EXPECT_EQ(MapBgfxEntityStyle::rangeVector(false, 1, 2), (Range{0, 0, 0, 0}));
  // The second entry is the reciprocal of the span, 1 / (5 - 1) = 0.25. Equal bounds have no
  // reciprocal, so it becomes 0 and the third entry supplies a fixed 0.5.
  EXPECT_EQ(MapBgfxEntityStyle::rangeVector(true, 1, 5), (Range{1, 0.25f, 0, 1}));
  EXPECT_EQ(MapBgfxEntityStyle::rangeVector(true, 3, 3), (Range{3, 0, 0.5f, 1}));
  EXPECT_EQ(MapBgfxEntityStyle::rangeVector(true, kNaN, 3), (Range{0, 0, 0, 2}));

  // Seven stops are spread evenly over 256 RGBA entries, so entry i lies at 6 × i / 255 on the
  // stop scale. The ends hit stops 0 and 6 exactly, and entry 128 falls at about 3.01.
  for (int p = 0; p < velto::app::networkSymbologyPaletteCount; ++p) {
    const auto palette = static_cast<velto::app::NetworkSymbologyPalette>(p);
    const auto& stops = networkSymbologyPaletteColors(palette);
    const QList<quint8> row = MapBgfxEntityStyle::paletteRow(palette, false);
    const QList<quint8> flipped = MapBgfxEntityStyle::paletteRow(palette, true);
    EXPECT_EQ(row[0], stops[0].red());
    EXPECT_EQ(row[2], stops[0].blue());
    EXPECT_EQ(row[255 * 4 + 1], stops[6].green());
    EXPECT_EQ(row[255 * 4 + 3], 255);
    EXPECT_EQ(flipped[0], stops[6].red());
    EXPECT_EQ(flipped[255 * 4], stops[0].red());
    // Entry 128 of a middle-coloured value: between stops 3 and 4.
    EXPECT_EQ(row[128 * 4], static_cast<int>(std::round(stops[3].red() + (stops[4].red() - stops[3].red()) *
                                                                             (6.0 * 128 / 255 - 3))));
  }

  MapBgfxEntityStyle style;
  app::MapNetworkRenderSymbology symbology;
  symbology.fixedColors = {0xff102030, 0xff405060, 0xff708090};
  symbology.iconsVisible = false;
  symbology.flowArrowSize = 0;
  style.setSymbology(symbology);
  style.setIconDefaultFill(0xffa0b0c0);
  // Each colour fills four floats from 0 to 1, so slot 1's green is at 1 * 4 + 1. The fixed
  // colours land in slots 0 to 2 and the icon fill in slot 4. Neither colours() nor options()
  // needs prepare() first.
  const auto& colours = style.colours();
  EXPECT_FLOAT_EQ(colours[0], 0x10 / 255.0f);
  EXPECT_FLOAT_EQ(colours[1 * 4 + 1], 0x50 / 255.0f);
  EXPECT_FLOAT_EQ(colours[2 * 4 + 2], 0x90 / 255.0f);
  EXPECT_FLOAT_EQ(colours[4 * 4], 0xa0 / 255.0f);
  EXPECT_FLOAT_EQ(colours[6 * 4 + 1], 190 / 255.0f);
  EXPECT_FLOAT_EQ(colours[7 * 4], 1.0f);
  EXPECT_FLOAT_EQ(colours[8 * 4], 128 / 255.0f);
  EXPECT_EQ(style.options(), (std::array<float, 4>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace velto::map
