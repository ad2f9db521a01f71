// Label placement, text and glyph emission on small generated networks, with DejaVu Sans at a
// fixed pixel size. The networks are laid out in screen pixels: the camera maps world units to
// pixels one to one at a fixed scale, so every position below is a screen position.

#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_labels.h>

#include <gtest/gtest.h>

#include "map_labels_test_network.h"
#include "test_paths.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include "test_numbers.h"

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using Labels = MapBgfxLabels;
using test::labelFont;
using test::linkSymbol;
using test::nodeSymbol;
using Net = test::LabelNetwork;
using velto::test::kInf;
using velto::test::kNaN;

quint64 keyOf(InfrastructureEntity kind, quint32 id) {
  return (static_cast<quint64>(kind) << 32) | id;
}

bool overlap(const MapBgfxHudRect& a, const MapBgfxHudRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

MapBgfxHudRect grown(const MapBgfxHudRect& r, double by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// One placer with its canvas and atlas.
struct Placer {
  Labels labels;
  MapBgfxHudCanvas canvas;
  MapBgfxGlyphAtlas atlas{1024};
  bool build(const Labels::Inputs& in) { return labels.build(&canvas, &atlas, in); }
  // Builds until every glyph is in the atlas (64 new glyphs per build).
  void settle(const Labels::Inputs& in) {
    for (int i = 0; i < 20 && !build(in); ++i) {
    }
  }
  std::optional<MapBgfxHudRect> rectOf(quint64 key) const {
    for (const Labels::Placed& p : labels.placed)
      if (p.key == key)
        return p.rect;
    return std::nullopt;
  }
  QString textOf(quint64 key) const {
    for (const Labels::Placed& p : labels.placed)
      if (p.key == key)
        return p.text;
    return {};
  }
};

QSizeF blockOf(const QString& text) {
  const QFontMetricsF metrics(labelFont());
  double width = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines)
    width = std::max(width, metrics.horizontalAdvance(line));
  return {width, lines.size() * metrics.height()};
}

enum Side { Right, Left, Above, Below };

// The top-left corner of a block of `block` size at one side of a symbol, snapped to pixels.
QPointF sideOf(const MapBgfxHudRect& s, QSizeF block, Side side, double ratio = 1.0) {
  const double w = block.width();
  const double h = block.height();
  QPointF p;
  switch (side) {
    case Right:
      p = {s.x + s.width + 3, s.y + s.height / 2 - h / 2};
      break;
    case Left:
      p = {s.x - 3 - w, s.y + s.height / 2 - h / 2};
      break;
    case Above:
      p = {s.x + s.width / 2 - w / 2, s.y - 3 - h};
      break;
    case Below:
      p = {s.x + s.width / 2 - w / 2, s.y + s.height + 3};
      break;
  }
  return {std::round(p.x() * ratio) / ratio, std::round(p.y() * ratio) / ratio};
}

// Which side of the symbol the label took, if any.
std::optional<Side> sideTaken(const Placer& placer, quint64 key, const MapBgfxHudRect& symbol) {
  const auto rect = placer.rectOf(key);
  if (!rect)
    return std::nullopt;
  for (const Side side : {Right, Left, Above, Below}) {
    const QPointF p = sideOf(symbol, {rect->width, rect->height}, side);
    if (p.x() == rect->x && p.y() == rect->y)
      return side;
  }
  ADD_FAILURE() << "label at none of the four positions";
  return std::nullopt;
}

class MapBgfxLabelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")),
                  "DejaVu Sans is missing");
  }
};

TEST(MapBgfxLabels, PrioritiesAndGrid) {
  struct Row {
    InfrastructureEntity kind;
    bool link;
    int priority;
  };
  for (const Row& r :
       {Row{InfrastructureEntity::Reservoir, false, 0}, Row{InfrastructureEntity::Tank, false, 0},
        Row{InfrastructureEntity::Pump, true, 1}, Row{InfrastructureEntity::Valve, true, 1},
        Row{InfrastructureEntity::Junction, false, 2}, Row{InfrastructureEntity::Pipe, true, 3},
        Row{InfrastructureEntity::DemandPoint, false, 4}, Row{InfrastructureEntity(9), false, 2},
        Row{InfrastructureEntity(9), true, 1}})
    EXPECT_EQ(Labels::priority(r.kind, r.link), r.priority) << int(r.kind) << r.link;

  Labels labels;
  labels.resetGrid(QSizeF(100, 49));
  EXPECT_EQ(labels.gridColumns, 3);
  EXPECT_EQ(labels.gridRows, 2);
  int c0, r0, c1, r1;
  labels.cellRange({-500, 47, 1e9, 2}, &c0, &r0, &c1, &r1);
  EXPECT_EQ((std::array<int, 4>{c0, r0, c1, r1}), (std::array<int, 4>{0, 0, 2, 1}));
  EXPECT_EQ(labels.insertObstacle({10, 10, 0, 5}), -1);
  EXPECT_EQ(labels.insertObstacle({10, 10, 5, 5}), 0);
  EXPECT_EQ(labels.insertObstacle({40, 40, 20, 20}), 1);
  EXPECT_EQ(labels.cellEntries(0, 0), (QList<std::int64_t>{-1, -2}));
  labels.insertLabel({70, 0, 10, 10});
  EXPECT_EQ(labels.cellEntries(1, 0), (QList<std::int64_t>{-2, 0}));
  EXPECT_EQ(labels.cellEntries(3, 0), (QList<std::int64_t>{}));
  // Touching is not overlapping; the ignored obstacle is passed over, the others are not.
  EXPECT_FALSE(labels.overlaps({15, 10, 5, 5}, -1));
  EXPECT_TRUE(labels.overlaps({14, 10, 5, 5}, -1));
  EXPECT_FALSE(labels.overlaps({14, 10, 5, 5}, 0));
  EXPECT_TRUE(labels.overlaps({50, 50, 5, 5}, 0));
  EXPECT_TRUE(labels.overlaps({75, 5, 1, 1}, 1));
  // An obstacle inserted after a label is seen too.
  EXPECT_EQ(labels.insertObstacle({90, 60, 5, 5}), 2);
  EXPECT_TRUE(labels.overlaps({91, 61, 1, 1}, -1));
  EXPECT_EQ(labels.cellEntries(1, 1), (QList<std::int64_t>{-2, -3}));
  // The same size empties the cells in place; another size makes a new grid.
  labels.resetGrid(QSizeF(144, 96));
  EXPECT_TRUE(labels.labelRects.isEmpty());
  EXPECT_TRUE(labels.obstacleRects.isEmpty());
  EXPECT_TRUE(
      std::all_of(labels.gridCells.begin(), labels.gridCells.end(), [](auto& c) { return c.isEmpty(); }));
  EXPECT_FALSE(labels.overlaps({0, 0, 1000, 1000}, -1));
  // An absurd area gets a capped grid whose border cells take the rest.
  labels.resetGrid(QSizeF(1e12, 1e12));
  EXPECT_EQ(labels.gridColumns, Labels::kMaxGridCells);
  EXPECT_EQ(labels.insertObstacle({1e11, 1e11, 5, 5}), 0);
  EXPECT_TRUE(labels.overlaps({1e11 + 1, 1e11 + 1, 1, 1}, -1));
}

TEST_F(MapBgfxLabelsTest, TwoJunctionsSideBySide) {
  // Two junctions 4 px apart vertically: the first placed goes right, the second finds right
  // blocked by that label and goes left, clear of the first junction's symbol.
  for (const bool lowerFirst : {true, false}) {
    Net net;
    const quint32 a =
        net.node(InfrastructureEntity::Junction, 200, lowerFirst ? 150 : 154, QStringLiteral("JA"));
    const quint32 b =
        net.node(InfrastructureEntity::Junction, 200, lowerFirst ? 154 : 150, QStringLiteral("JB"));
    Placer placer;
    placer.settle(net.inputs());
    ASSERT_EQ(placer.labels.placed.size(), 2);
    EXPECT_EQ(placer.labels.placed[0].key, keyOf(InfrastructureEntity::Junction, a));
    const MapBgfxHudRect symbolA{197, lowerFirst ? 147.0 : 151.0, 6, 6};
    const MapBgfxHudRect symbolB{197, lowerFirst ? 151.0 : 147.0, 6, 6};
    EXPECT_EQ(sideTaken(placer, keyOf(InfrastructureEntity::Junction, a), symbolA), Right);
    EXPECT_EQ(sideTaken(placer, keyOf(InfrastructureEntity::Junction, b), symbolB), Left);
    EXPECT_EQ(placer.labels.placed[0].argb, Labels::kNodeArgb);
  }
}

TEST_F(MapBgfxLabelsTest, TrialOrderOfLinksAndEdgeClearance) {
  const QSizeF block = blockOf(QStringLiteral("L1"));
  struct Row {
    const char* what;
    QPointF from, to;
    double width;  // of the area; 0 for the default
    std::optional<Side> side;
  };
  // A pump's label beside its 10 × 10 symbol at the middle of the link.
  const double rightEnd = std::round(200 + 5 + 3) + block.width();  // right edge of a label at the right
  const std::vector<Row> rows{
      {"flat: above first", {100, 150}, {300, 150}, 0, Above},
      {"steep: right first", {200, 100}, {200, 200}, 0, Right},
      {"flat, above past the top edge: below", {100, 8}, {300, 8}, 0, Below},
      {"flat at 45 degrees counts as flat", {150, 100}, {250, 200}, 0, Above},
      {"steep, 2 px left at the right edge", {200, 100}, {200, 200}, rightEnd + 2, Right},
      {"steep, 1.9 px left at the right edge: left", {200, 100}, {200, 200}, rightEnd + 1.9, Left},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The anchor stays at x 200 whatever the width: the area is anchored at its left edge.
    Net net(row.width > 0 ? row.width : 400, 300);
    const quint32 pump = net.link(InfrastructureEntity::Pump, {row.from, row.to});
    Placer placer;
    placer.settle(net.inputs());
    const QPointF mid = (row.from + row.to) / 2;
    const MapBgfxHudRect symbol{mid.x() - 5, mid.y() - 5, 10, 10};
    EXPECT_EQ(sideTaken(placer, keyOf(InfrastructureEntity::Pump, pump), symbol), row.side);
    if (auto rect = placer.rectOf(keyOf(InfrastructureEntity::Pump, pump))) {
      EXPECT_GE(rect->x, 2);
      EXPECT_GE(rect->y, 2);
      EXPECT_LE(rect->x + rect->width, net.width - 2);
    }
  }
  // With nowhere to go the label is dropped.
  Net tight(40, 20);
  tight.node(InfrastructureEntity::Junction, 20, 10, QStringLiteral("A long junction id"));
  Placer placer;
  placer.settle(tight.inputs());
  EXPECT_TRUE(placer.labels.placed.isEmpty());
  EXPECT_EQ(placer.labels.obstacleRects.size(), 1);
}

TEST_F(MapBgfxLabelsTest, HiddenShortAndSplitLinks) {
  struct Row {
    const char* what;
    bool hideFirst;
    double pipeLength;
    bool expectPipeLabel;
    std::optional<Side> secondSide;  // of the second junction
  };
  // Junction 1 sits where junction 2's right-hand label would go: hidden, it neither gets a
  // label nor blocks.
  for (const Row& row :
       {Row{"both shown", false, 30, true, Left}, Row{"first hidden", true, 30, true, Right},
        Row{"pipe of 23.9 px", false, 23.9, false, Left}, Row{"pipe of 24 px", false, 24, true, Left}}) {
    SCOPED_TRACE(row.what);
    Net net;
    const quint32 first = net.node(InfrastructureEntity::Junction, 215, 100, QStringLiteral("J1"));
    const quint32 second = net.node(InfrastructureEntity::Junction, 200, 100, QStringLiteral("J2"));
    if (row.hideFirst)
      net.hidden.insert(keyOf(InfrastructureEntity::Junction, first));
    const quint32 pipe = net.link(InfrastructureEntity::Pipe, {{100, 250}, {100 + row.pipeLength, 250}});
    // A pump of a fraction of a pixel still gets its symbol and label.
    const quint32 pump = net.link(InfrastructureEntity::Pump, {{300, 250}, {300.25, 250}});
    Placer placer;
    placer.settle(net.inputs());
    EXPECT_EQ(placer.rectOf(keyOf(InfrastructureEntity::Junction, first)).has_value(), !row.hideFirst);
    EXPECT_EQ(sideTaken(placer, keyOf(InfrastructureEntity::Junction, second), {197, 97, 6, 6}),
              row.secondSide);
    EXPECT_EQ(placer.rectOf(keyOf(InfrastructureEntity::Pipe, pipe)).has_value(), row.expectPipeLabel);
    EXPECT_TRUE(placer.rectOf(keyOf(InfrastructureEntity::Pump, pump)).has_value());
    // Obstacles: the shown junctions and the pump; pipes have none.
    EXPECT_EQ(placer.labels.obstacleRects.size(), row.hideFirst ? 2 : 3);
  }

  // A link in two polylines gets one label, on the first polyline that made a candidate: the
  // first piece lies outside the area.
  Net net;
  const quint32 valve = net.link(InfrastructureEntity::Valve, {{-100, 50}, {-50, 50}});
  net.link(InfrastructureEntity::Valve, {{100, 150}, {100, 250}}, {}, valve);
  net.link(InfrastructureEntity::Valve, {{300, 150}, {300, 250}}, {}, valve);
  Placer placer;
  placer.settle(net.inputs());
  ASSERT_EQ(placer.labels.placed.size(), 1);
  EXPECT_EQ(sideTaken(placer, keyOf(InfrastructureEntity::Valve, valve), {95, 195, 10, 10}), Right);
  EXPECT_EQ(placer.labels.placed[0].argb, Labels::kLinkArgb);
}

TEST_F(MapBgfxLabelsTest, DensityLimitAndLabelCap) {
  // Junctions packed just left of the area (inside its 64 px margin) take part without room for
  // a label; past 30 000 taking part only reservoirs, tanks, pumps and valves are considered.
  for (const int packed : {29996, 29997}) {
    SCOPED_TRACE(packed);
    Net net(1000, 300);
    for (int i = 0; i < packed; ++i)
      net.node(InfrastructureEntity::Junction, -60 + (i % 40), (i / 40) % 300);
    const quint32 reservoir = net.node(InfrastructureEntity::Reservoir, 200, 100);
    const quint32 junction = net.node(InfrastructureEntity::Junction, 400, 100);
    const quint32 demand = net.node(InfrastructureEntity::DemandPoint, 600, 100);
    const quint32 tank = net.node(InfrastructureEntity::Tank, 800, 100);
    const quint32 pipe = net.link(InfrastructureEntity::Pipe, {{200, 200}, {300, 200}});
    const quint32 valve = net.link(InfrastructureEntity::Valve, {{500, 200}, {600, 200}});
    const bool dense = net.scene.nodes.size() > 30000;
    Placer placer;
    placer.settle(net.inputs());
    EXPECT_TRUE(placer.rectOf(keyOf(InfrastructureEntity::Reservoir, reservoir)));
    EXPECT_TRUE(placer.rectOf(keyOf(InfrastructureEntity::Tank, tank)));
    EXPECT_TRUE(placer.rectOf(keyOf(InfrastructureEntity::Valve, valve)));
    EXPECT_EQ(placer.rectOf(keyOf(InfrastructureEntity::Junction, junction)).has_value(), !dense);
    EXPECT_EQ(placer.rectOf(keyOf(InfrastructureEntity::DemandPoint, demand)).has_value(), !dense);
    EXPECT_EQ(placer.rectOf(keyOf(InfrastructureEntity::Pipe, pipe)).has_value(), !dense);
    EXPECT_EQ(placer.labels.obstacleRects.size(), dense ? 3 : packed + 5);
  }

  // 2 501 tanks with room for every label: the 2 501st in order never gets one.
  Net net(4000, 1500);
  for (int i = 0; i < 2501; ++i)
    net.node(InfrastructureEntity::Tank, 40 + (i % 50) * 78, 20 + (i / 50) * 28);
  Placer placer;
  placer.settle(net.inputs());
  EXPECT_EQ(placer.labels.placed.size(), 2500);
  EXPECT_FALSE(placer.rectOf(keyOf(InfrastructureEntity::Tank, 2501)));
  EXPECT_TRUE(placer.rectOf(keyOf(InfrastructureEntity::Tank, 2500)));
}

// The quads of a label: each line emitted by the atlas itself at the line's centred position.
MapBgfxHudCanvas expectedQuads(MapBgfxGlyphAtlas& atlas, const MapBgfxHudRect& rect, const QString& text,
                               std::uint32_t argb) {
  const QFontMetricsF metrics(labelFont());
  MapBgfxHudCanvas canvas;
  double top = rect.y;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const double left = rect.x + (rect.width - metrics.horizontalAdvance(line)) / 2;
    EXPECT_TRUE(atlas.emitLine(&canvas, line, labelFont(), left, top, 1.0, argb, nullptr));
    top += metrics.height();
  }
  return canvas;
}

void expectSameQuads(const MapBgfxHudCanvas& actual, const MapBgfxHudCanvas& expected) {
  ASSERT_EQ(actual.vertices.size(), expected.vertices.size());
  ASSERT_EQ(actual.indices, expected.indices);
  for (qsizetype i = 0; i < actual.vertices.size(); ++i) {
    EXPECT_FLOAT_EQ(actual.vertices[i].x, expected.vertices[i].x) << i;
    EXPECT_FLOAT_EQ(actual.vertices[i].y, expected.vertices[i].y) << i;
    EXPECT_EQ(actual.vertices[i].u, expected.vertices[i].u) << i;
    EXPECT_EQ(actual.vertices[i].abgr, expected.vertices[i].abgr) << i;
  }
}

TEST_F(MapBgfxLabelsTest, TextBlocksAndCentredLines) {
  MapBgfxLabelValueFormat metres{true, 3.28084, 0.0};
  struct Row {
    const char* what;
    QString id;
    bool ids;
    bool values;
    MapBgfxLabelValueFormat format;
    double value;
    QString expected;
  };
  const QString ft = MapBgfxHud::formatLegendValue(12.5 * 3.28084);
  const std::vector<Row> rows{
      {"id only", QStringLiteral("J-7"), true, false, metres, 12.5, QStringLiteral("J-7")},
      {"id over value", QStringLiteral("J-7"), true, true, metres, 12.5, QStringLiteral("J-7\n") + ft},
      {"value only", QStringLiteral("J-7"), false, true, metres, 12.5, ft},
      {"value not a number", QStringLiteral("J-7"), true, true, metres, kNaN, QStringLiteral("J-7")},
      {"value infinite, no id", QStringLiteral("J-7"), false, true, metres, kInf, QString()},
      {"format not valid", QStringLiteral("J-7"), true, true, {false, 2.0, 1.0}, 12.5, QStringLiteral("J-7")},
      {"empty id, value", QString(), true, true, metres, 12.5, ft},
      {"id with a line feed", QStringLiteral("A\nB"), true, true, metres, 12.5,
       QStringLiteral("A\nB\n") + ft},
      {"offset applies",
       QStringLiteral("T"),
       true,
       true,
       {true, 1.0, -273.15},
       300.0,
       QStringLiteral("T\n") + MapBgfxHud::formatLegendValue(300.0 - 273.15)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Net net;
    const quint32 id = net.node(InfrastructureEntity::Junction, 200, 150, row.id);
    net.nodeValues = {kNaN, row.value};
    Labels::Inputs in = net.inputs();
    in.settings.showNodeIds = row.ids;
    in.settings.showNodeValues = row.values;
    in.nodeFormat = row.format;
    Placer placer;
    placer.settle(in);
    const quint64 key = keyOf(InfrastructureEntity::Junction, id);
    EXPECT_EQ(placer.textOf(key), row.expected);
    if (row.expected.isEmpty()) {
      EXPECT_TRUE(placer.labels.placed.isEmpty());
      continue;
    }
    const auto rect = placer.rectOf(key);
    ASSERT_TRUE(rect);
    const QSizeF block = blockOf(row.expected);
    EXPECT_DOUBLE_EQ(rect->width, block.width());
    EXPECT_DOUBLE_EQ(rect->height, block.height());
    // Every line centred in the block, glyph by glyph.
    expectSameQuads(placer.canvas, expectedQuads(placer.atlas, *rect, row.expected, Labels::kNodeArgb));
  }

  // A render id past the value list writes no value.
  Net net;
  net.node(InfrastructureEntity::Junction, 200, 150, QStringLiteral("J"));
  net.nodeValues = {kNaN};
  Labels::Inputs in = net.inputs();
  in.settings.showNodeValues = true;
  in.nodeFormat = metres;
  Placer placer;
  placer.settle(in);
  ASSERT_EQ(placer.labels.placed.size(), 1);
  EXPECT_EQ(placer.labels.placed[0].text, QStringLiteral("J"));
}

TEST_F(MapBgfxLabelsTest, BlockSizeCacheFollowsTheFont) {
  Labels labels;
  const QFont font = labelFont();
  const QSizeF a = labels.blockSize(QStringLiteral("Wide line\nx"), QFontMetricsF(font));
  EXPECT_DOUBLE_EQ(a.width(), QFontMetricsF(font).horizontalAdvance(QStringLiteral("Wide line")));
  EXPECT_DOUBLE_EQ(a.height(), 2 * QFontMetricsF(font).height());
  EXPECT_EQ(labels.blockSize(QStringLiteral("\n"), QFontMetricsF(font)).height(),
            2 * QFontMetricsF(font).height());
  EXPECT_EQ(labels.blockSizes.size(), 2);
  // The cache is bounded: past its size it starts over.
  labels.maxBlockSizes = 3;
  for (const char* text : {"a", "b"})  // "b" finds three entries: the cache starts over
    labels.blockSize(QString::fromLatin1(text), QFontMetricsF(font));
  EXPECT_EQ(labels.blockSizes.size(), 1);
  EXPECT_DOUBLE_EQ(labels.blockSize(QStringLiteral("a"), QFontMetricsF(font)).width(),
                   QFontMetricsF(font).horizontalAdvance(QStringLiteral("a")));

  // Two labels with one text share one entry; another font size empties the cache.
  Net net;
  net.node(InfrastructureEntity::Junction, 100, 100, QStringLiteral("same"));
  net.node(InfrastructureEntity::Junction, 300, 200, QStringLiteral("same"));
  Placer placer;
  placer.settle(net.inputs());
  EXPECT_EQ(placer.labels.placed.size(), 2);
  EXPECT_EQ(placer.labels.blockSizes.size(), 1);
  Labels::Inputs bigger = net.inputs();
  bigger.font.setPixelSize(20);
  placer.settle(bigger);
  EXPECT_EQ(placer.labels.blockSizes.size(), 1);
  EXPECT_EQ(placer.labels.fontKey, bigger.font.key());
  EXPECT_DOUBLE_EQ(placer.labels.blockSizes.value(QStringLiteral("same")).height(),
                   QFontMetricsF(bigger.font).height());
}

TEST_F(MapBgfxLabelsTest, ArabicAndMixedIdsAreEmittedWhole) {
  for (const QString& id :
       {QStringLiteral("مضخة"), QStringLiteral("P-مضخة-7"), QStringLiteral("خزان 2 Tank")}) {
    SCOPED_TRACE(id.toStdString());
    Net net;
    const quint32 node = net.node(InfrastructureEntity::Tank, 200, 150, id);
    Placer placer;
    placer.settle(net.inputs());
    const auto rect = placer.rectOf(keyOf(InfrastructureEntity::Tank, node));
    ASSERT_TRUE(rect);
    int drawn = 0;
    for (const MapBgfxGlyphAtlas::LineGlyph& g : placer.atlas.layoutLine(id, labelFont()))
      drawn += placer.atlas.glyph(g.key, false).empty ? 0 : 1;
    EXPECT_GT(drawn, 2);
    EXPECT_EQ(placer.canvas.vertices.size(), 4 * drawn);
    expectSameQuads(placer.canvas, expectedQuads(placer.atlas, *rect, id, Labels::kNodeArgb));
  }
}

TEST_F(MapBgfxLabelsTest, GlyphBudgetDefersWholeLabels) {
  // 70 distinct characters: the first label cannot be drawn in one build.
  QString seventy;
  for (char c = 'A'; c <= 'Z'; ++c)
    seventy += QLatin1Char(c);
  for (char c = 'a'; c <= 'z'; ++c)
    seventy += QLatin1Char(c);
  for (char c = '0'; c <= '9'; ++c)
    seventy += QLatin1Char(c);
  seventy += QStringLiteral("αβγδεζηθ");
  ASSERT_EQ(seventy.size(), 70);
  Net net(2000, 300);
  net.node(InfrastructureEntity::Reservoir, 100, 150, seventy);  // first in order
  const quint32 old = net.node(InfrastructureEntity::Tank, 100, 250, QStringLiteral("ABC"));
  const quint32 fresh = net.node(InfrastructureEntity::Tank, 100, 50, QStringLiteral("θ"));
  Placer placer;
  EXPECT_FALSE(placer.build(net.inputs()));
  EXPECT_EQ(placer.atlas.glyphs.size(), 64);
  EXPECT_EQ(placer.labels.placed.size(), 3);
  // Only the tank whose glyphs are all present is drawn.
  const MapBgfxHudCanvas onlyOld =
      expectedQuads(placer.atlas, *placer.rectOf(keyOf(InfrastructureEntity::Tank, old)),
                    QStringLiteral("ABC"), Labels::kNodeArgb);
  expectSameQuads(placer.canvas, onlyOld);
  // The next build rasterises the rest and draws all three.
  EXPECT_TRUE(placer.build(net.inputs()));
  EXPECT_EQ(placer.atlas.glyphs.size(), 70);
  EXPECT_EQ(placer.canvas.vertices.size(), 4 * (70 + 3 + 1));
  EXPECT_TRUE(placer.rectOf(keyOf(InfrastructureEntity::Tank, fresh)));

  // A label of spaces only draws nothing and settles.
  Net spaces;
  spaces.node(InfrastructureEntity::Junction, 200, 150, QStringLiteral("   "));
  Placer blank;
  EXPECT_TRUE(blank.build(spaces.inputs()));
  EXPECT_EQ(blank.labels.placed.size(), 1);
  EXPECT_TRUE(blank.canvas.vertices.isEmpty());
}

std::uint32_t alphaOf(const MapBgfxHudCanvas& canvas) {
  EXPECT_FALSE(canvas.vertices.isEmpty());
  return canvas.vertices.isEmpty() ? 0xFFFFFFFFU : canvas.vertices.first().abgr >> 24;
}

TEST_F(MapBgfxLabelsTest, NewLabelsFadeIn) {
  Net net;
  net.node(InfrastructureEntity::Junction, 200, 150, QStringLiteral("J1"));
  Placer placer;
  Labels::Inputs in = net.inputs();
  placer.settle(in);  // glyphs in the atlas, no fade
  EXPECT_EQ(alphaOf(placer.canvas), 255U);

  struct Step {
    double time;
    bool on;
    std::uint32_t alpha;  // of the first vertex; 0xFFFFFFFF for an empty canvas
    bool settled;
  };
  // Alpha 0 when first placed, full 0.18 s later; switched off and on, it fades in anew. (Times
  // from 0 keep 0.09 / 0.18 exact.)
  const std::vector<Step> steps{{0.0, true, 0, false},           {0.09, true, 128, false},
                                {0.18, true, 255, true},         {1.0, true, 255, true},
                                {2.0, false, 0xFFFFFFFFU, true}, {4.0, true, 0, false},
                                {4.045, true, 64, false},        {5.0, true, 255, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.time);
    in.timeSeconds = step.time;
    in.settings.showNodeIds = step.on;
    EXPECT_EQ(placer.build(in), step.settled);
    if (step.alpha == 0xFFFFFFFFU) {
      EXPECT_TRUE(placer.canvas.vertices.isEmpty());
    } else {
      EXPECT_EQ(alphaOf(placer.canvas), step.alpha);
    }
    // Premultiplied: the near-black colour at half alpha keeps its proportion.
    if (step.alpha == 128) {
      EXPECT_EQ(placer.canvas.vertices.first().abgr, MapBgfxHudCanvas::premultipliedAbgr(0x801E1E1EU));
    }
  }
}

TEST_F(MapBgfxLabelsTest, RenamedJunctionShowsItsNewId) {
  Net net;
  const quint32 id = net.node(InfrastructureEntity::Junction, 200, 150, QStringLiteral("Old"));
  Placer placer;
  placer.settle(net.inputs());
  EXPECT_EQ(placer.textOf(keyOf(InfrastructureEntity::Junction, id)), QStringLiteral("Old"));
  // The same snapshot object and scene, renamed under a new visual revision.
  net.snapshot.nodes[0].id = QStringLiteral("New");
  net.snapshot.visualRevision = 2;
  placer.settle(net.inputs());
  EXPECT_EQ(placer.textOf(keyOf(InfrastructureEntity::Junction, id)), QStringLiteral("New"));
  // Another snapshot object at the same revisions is read afresh too.
  Net other = net;
  other.snapshot.nodes[0].id = QStringLiteral("Other");
  placer.settle(other.inputs());
  EXPECT_EQ(placer.textOf(keyOf(InfrastructureEntity::Junction, id)), QStringLiteral("Other"));
}

TEST_F(MapBgfxLabelsTest, BadInput) {
  const QString tenThousand(10000, QChar(u'W'));
  struct Row {
    const char* what;
    std::function<void(Net&, Labels::Inputs&)> change;
    QStringList expected;  // the placed texts
  };
  const std::vector<Row> rows{
      {"no scene", [](Net&, Labels::Inputs& in) { in.scene = nullptr; }, {}},
      {"no snapshot", [](Net&, Labels::Inputs& in) { in.snapshot = nullptr; }, {}},
      {"zero area", [](Net&, Labels::Inputs& in) { in.size = QSizeF(0, 300); }, {}},
      {"area not a number", [](Net&, Labels::Inputs& in) { in.size = QSizeF(kNaN, 300); }, {}},
      {"scale not a number", [](Net&, Labels::Inputs& in) { in.camera.worldSize = kNaN; }, {}},
      {"no toggle", [](Net&, Labels::Inputs& in) { in.settings = {}; }, {}},
      {"value toggle with an invalid format",
       [](Net&, Labels::Inputs& in) {
         in.settings = {};
         in.settings.showNodeValues = true;
       },
       {}},
      {"values of NaN, infinity and past the list",
       [](Net& net, Labels::Inputs& in) {
         net.nodeValues = {kNaN, kNaN, kInf};
         in.settings.showNodeValues = true;
         in.nodeFormat = {true, 1.0, 0.0};
       },
       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
      {"no value lists",
       [](Net&, Labels::Inputs& in) {
         in.nodeValues = nullptr;
         in.settings.showNodeValues = true;
         in.nodeFormat = {true, 1.0, 0.0};
       },
       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
      {"no symbol functions, device pixel ratio 0",
       [](Net&, Labels::Inputs& in) {
         in.nodeSymbolRect = {};
         in.linkSymbolRect = {};
         in.devicePixelRatio = 0;
       },
       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
      {"an id of 10 000 characters",
       [&](Net& net, Labels::Inputs&) { net.snapshot.nodes[0].id = tenThousand; },
       {QStringLiteral("B"), QStringLiteral("C")}},
      {"a lone surrogate, combining marks, characters no font has",
       [](Net& net, Labels::Inputs&) {
         net.snapshot.nodes[0].id = QString(QChar(0xD800)) + QStringLiteral("x");
         net.snapshot.nodes[1].id = QStringLiteral("e\u0301\u0308\u0323");
         net.snapshot.nodes[2].id = QString::fromUcs4(U"\U0010FFFD\U000E0001");
       },
       {QString(QChar(0xD800)) + QStringLiteral("x"), QStringLiteral("e\u0301\u0308\u0323"),
        QString::fromUcs4(U"\U0010FFFD\U000E0001")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Net net;
    net.node(InfrastructureEntity::Junction, 100, 100, QStringLiteral("A"));
    net.node(InfrastructureEntity::Junction, 200, 200, QStringLiteral("B"));
    net.node(InfrastructureEntity::Junction, 300, 100, QStringLiteral("C"));
    Labels::Inputs in = net.inputs();
    row.change(net, in);
    Placer placer;
    // A first build with a fade start, so the early returns show they empty it.
    Labels::Inputs ok = net.inputs();
    ok.timeSeconds = 1.0;
    placer.build(ok);
    for (int i = 0; i < 5 && !placer.build(in); ++i) {
    }
    QStringList texts;
    for (const Labels::Placed& p : placer.labels.placed)
      texts.append(p.text);
    EXPECT_EQ(texts, row.expected);
    if (row.expected.isEmpty()) {
      EXPECT_TRUE(placer.canvas.vertices.isEmpty());
      EXPECT_TRUE(placer.labels.fadeStart.isEmpty());
    }
    for (const MapBgfxHudVertex& v : placer.canvas.vertices)
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
}

// Random networks and cameras: no two labels grown by 2 px overlap, none overlaps a foreign
// symbol, all lie 2 px inside the area, and each label took the first free position in its
// trial order while every candidate left out found all four blocked — replayed in placement order.
TEST_F(MapBgfxLabelsTest, RandomNetworksKeepLabelsApart) {
  const int rounds = velto::test::testRounds(12);
  std::mt19937 random(20261218);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Whole pixels and positions in 1/64 px keep every screen position exact.
    const auto q = [](double v) { return std::round(v * 64) / 64; };
    const double width = std::round(200 + 400 * unit(random));
    const double height = std::round(150 + 300 * unit(random));
    const double ratio = round % 3 == 0 ? 1.5 : 1.0;
    Net net(width, height);
    struct Entity {
      quint64 key;
      int priority;
      bool link;
      bool steep;
      MapBgfxHudRect symbol;  // screen; empty for none
      bool hidden;
      bool candidate;
    };
    std::vector<Entity> entities;
    const InfrastructureEntity nodeKinds[] = {InfrastructureEntity::Junction, InfrastructureEntity::Junction,
                                              InfrastructureEntity::Reservoir, InfrastructureEntity::Tank,
                                              InfrastructureEntity::DemandPoint};
    const int nodes = 20 + static_cast<int>(unit(random) * 120);
    for (int i = 0; i < nodes; ++i) {
      const InfrastructureEntity kind = nodeKinds[random() % 5];
      // Some beyond the area's edge, within or past the 64 px margin.
      const double x = q(-90 + (width + 180) * unit(random));
      const double y = q(-90 + (height + 180) * unit(random));
      const QString id = random() % 7 == 0 ? QString() : QStringLiteral("N%1").arg(random() % 100000);
      const quint32 rid = net.node(kind, x, y, id);
      const quint64 key = keyOf(kind, rid);
      const bool hidden = random() % 10 == 0;
      if (hidden)
        net.hidden.insert(key);
      const bool onScreen = x >= -64 && x <= width + 64 && y >= -64 && y <= height + 64;
      entities.push_back({key, Labels::priority(kind, false), false, false,
                          onScreen && !hidden ? MapBgfxHudRect{x - 3, y - 3, 6, 6} : MapBgfxHudRect{}, hidden,
                          onScreen && !hidden && !id.isEmpty()});
    }
    const InfrastructureEntity linkKinds[] = {InfrastructureEntity::Pipe, InfrastructureEntity::Pipe,
                                              InfrastructureEntity::Pump, InfrastructureEntity::Valve};
    const int links = 5 + static_cast<int>(unit(random) * 40);
    for (int i = 0; i < links; ++i) {
      const InfrastructureEntity kind = linkKinds[random() % 4];
      const double ax = q(width * unit(random));
      const double ay = q(height * unit(random));
      const double bx = q(width * unit(random));
      const double by = q(height * unit(random));
      const QPointF a(ax, ay);
      const QPointF b(bx, by);
      const quint32 rid = net.link(kind, {a, b});
      const quint64 key = keyOf(kind, rid);
      const bool hidden = random() % 10 == 0;
      if (hidden)
        net.hidden.insert(key);
      const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
      const bool taken = !hidden && (kind == InfrastructureEntity::Pipe ? length >= 24 : length > 0);
      const QPointF mid = (a + b) / 2;
      entities.push_back({key, Labels::priority(kind, true), true,
                          std::abs(b.y() - a.y()) > std::abs(b.x() - a.x()),
                          taken && kind != InfrastructureEntity::Pipe
                              ? MapBgfxHudRect{mid.x() - 5, mid.y() - 5, 10, 10}
                              : (taken ? MapBgfxHudRect{mid.x(), mid.y(), 0, 0} : MapBgfxHudRect{}),
                          hidden, taken});
    }
    Labels::Inputs in = net.inputs();
    in.devicePixelRatio = ratio;
    Placer placer;
    placer.settle(in);
    const auto& placed = placer.labels.placed;
    ASSERT_LT(placed.size(), Labels::kMaxPlaced);
    for (qsizetype i = 0; i < placed.size(); ++i) {
      const MapBgfxHudRect r = placed[i].rect;
      EXPECT_TRUE(r.x >= 2 && r.y >= 2 && r.x + r.width <= width - 2 && r.y + r.height <= height - 2);
      for (qsizetype j = 0; j < i; ++j)
        EXPECT_FALSE(overlap(grown(r, 2), placed[j].rect));
      for (const Entity& e : entities) {
        if (e.key != placed[i].key && !e.symbol.isEmpty()) {
          EXPECT_FALSE(overlap(grown(r, 2), e.symbol)) << placed[i].text.toStdString();
        }
      }
    }

    // Replay: every candidate in order; the positions before the one taken (all four when
    // none) must be blocked by the edge, an earlier label or a foreign symbol.
    std::vector<const Entity*> order;
    for (const Entity& e : entities)
      if (e.candidate)
        order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const Entity* a, const Entity* b) {
      return a->priority != b->priority ? a->priority < b->priority : a->key < b->key;
    });
    std::vector<MapBgfxHudRect> earlier;
    for (const Entity* e : order) {
      const std::optional<MapBgfxHudRect> taken = placer.rectOf(e->key);
      QString id;
      for (const auto& n : net.snapshot.nodes)
        if (keyOf(n.kind, n.renderId) == e->key)
          id = n.id;
      for (const auto& l : net.snapshot.links)
        if (keyOf(l.kind, l.renderId) == e->key)
          id = l.id;
      const QSizeF block = blockOf(id);
      const std::array<Side, 4> trial = e->link && !e->steep ? std::array<Side, 4>{Above, Below, Right, Left}
                                                             : std::array<Side, 4>{Right, Left, Above, Below};
      for (const Side side : trial) {
        const QPointF p = sideOf(e->symbol, block, side, ratio);
        const MapBgfxHudRect r{p.x(), p.y(), block.width(), block.height()};
        if (taken && taken->x == r.x && taken->y == r.y)
          break;
        bool blocked = !(r.x >= 2 && r.y >= 2 && r.x + r.width <= width - 2 && r.y + r.height <= height - 2);
        for (const MapBgfxHudRect& l : earlier)
          blocked = blocked || overlap(grown(r, 2), l);
        for (const Entity& other : entities)
          blocked = blocked ||
                    (other.key != e->key && !other.symbol.isEmpty() && overlap(grown(r, 2), other.symbol));
        EXPECT_TRUE(blocked) << id.toStdString() << " side " << side;
      }
      if (taken)
        earlier.push_back(*taken);
    }
    EXPECT_EQ(earlier.size(), static_cast<std::size_t>(placed.size()));
  }
}

}  // namespace
}  // namespace velto::map
