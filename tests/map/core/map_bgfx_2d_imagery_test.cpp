#include <velto/map/map_bgfx_2d_imagery.h>
#include <velto/map/map_bgfx_2d_imagery_atlas.h>

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

namespace velto::map {
namespace {

using MapBgfx2dImagery::Camera;
using MapBgfx2dImagery::TileId;

struct TileSet {
  QList<TileId> tiles;
  bool operator()(const TileId& tile) const { return tiles.contains(tile); }
};

TEST(MapBgfx2dImageryLayout, LevelRoundingAndInvalidCameras) {
  struct Case {
    double zoom;
    int minZoom, maxZoom, expected;
  };
  for (const Case& c :
       {Case{2.4, 1, 20, 2}, Case{2.5, 1, 20, 3}, Case{0.2, 1, 20, 1}, Case{19.6, 1, 18, 18}}) {
    EXPECT_EQ(
        MapBgfx2dImagery::buildLayout({0.5, 0.5, c.zoom, 800, 600}, c.minZoom, c.maxZoom, TileSet{}).zoom,
        c.expected)
        << c.zoom;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Camera& camera : {Camera{nan, 0.5, 3, 800, 600}, Camera{0.5, 0.5, nan, 800, 600},
                               Camera{0.5, 0.5, 3, 0, 600}, Camera{0.5, 0.5, 3, 800, -1}}) {
    const auto layout = MapBgfx2dImagery::buildLayout(camera, 1, 20, TileSet{});
    EXPECT_EQ(layout.zoom, 0);
    EXPECT_TRUE(layout.draws.isEmpty() && layout.requests.isEmpty());
    EXPECT_EQ(layout.signature, 0u);
  }
}

TEST(MapBgfx2dImageryLayout, RangeRequestsWrapAndSignature) {
  // Level 3, 512 × 256 pixels centred on the world: tiles of 256 pixels, columns 2 .. 6 and rows
  // 2 .. 5 with the margin.
  const Camera camera{0.5, 0.5, 3.0, 512, 256};
  const auto layout = MapBgfx2dImagery::buildLayout(camera, 1, 20, TileSet{});
  ASSERT_EQ(layout.requests.size(), 20);
  EXPECT_EQ(layout.requests.first().tile, (TileId{3, 4, 4}));
  EXPECT_EQ(layout.requests.first().priority, 0);
  for (qsizetype i = 1; i < layout.requests.size(); ++i) {
    EXPECT_LE(layout.requests[i - 1].priority, layout.requests[i].priority);
  }
  quint64 h = 0x14650fb0739d0383ull;
  for (const qint64 v : {3, 2, 6, 2, 5}) {
    h = (h ^ static_cast<quint64>(v)) * 0x100000001b3ull;
  }
  EXPECT_EQ(layout.signature, h);
  // Wider than the world at level 1: wrapped columns repeat, rows never leave 0 .. n - 1.
  const auto wide = MapBgfx2dImagery::buildLayout({0.5, 0.5, 1.0, 2048, 512}, 1, 20, TileSet{});
  QSet<qint32> columns;
  for (const auto& request : wide.requests) {
    EXPECT_GE(request.tile.x, 0);
    EXPECT_LE(request.tile.x, 1);
    EXPECT_GE(request.tile.y, 0);
    EXPECT_LE(request.tile.y, 1);
    columns.insert(request.tile.x);
  }
  EXPECT_EQ(wide.requests.size(), 11 * 2);  // columns -4 .. 6, rows 0 .. 1
  // The request priority uses the unwrapped column: (-4 - 1)² + (0 - 1)².
  EXPECT_EQ(wide.requests.last().priority, 25 + 1);
}

TEST(MapBgfx2dImageryLayout, FallbackOrderAndParts) {
  // Cell (3, 4, 4) missing: its parent (2, 2, 2) and children 0 and 3 are there.
  const Camera camera{4.5 / 8, 4.5 / 8, 3.0, 100, 100};
  const TileSet textures{{{2, 2, 2}, {4, 8, 8}, {4, 9, 9}, {3, 3, 4}}};
  const auto layout = MapBgfx2dImagery::buildLayout(camera, 1, 20, textures);
  ASSERT_GE(layout.draws.size(), 4);
  // Ancestors first, then children, then exact tiles.
  int group = 0;
  for (const auto& quad : layout.draws) {
    const int g = quad.tile.z < 3 ? 0 : quad.tile.z > 3 ? 1 : 2;
    EXPECT_GE(g, group);
    group = g;
  }
  const auto parentQuad = std::find_if(layout.draws.begin(), layout.draws.end(), [](const auto& q) {
    return q.tile == TileId{2, 2, 2} && q.left < 0 && q.top < 0;
  });
  ASSERT_NE(parentQuad, layout.draws.end());
  EXPECT_DOUBLE_EQ(parentQuad->uMin, 0.0);
  EXPECT_DOUBLE_EQ(parentQuad->vMin, 0.0);
  EXPECT_DOUBLE_EQ(parentQuad->uMax, 0.5);
  const auto child = std::find_if(layout.draws.begin(), layout.draws.end(), [](const auto& q) {
    return q.tile == TileId{4, 9, 9};
  });
  ASSERT_NE(child, layout.draws.end());
  // Cell (4, 4) spans -78 .. 178 around the 100-pixel viewport; the child is its lower right quarter.
  EXPECT_DOUBLE_EQ(child->left, 50);
  EXPECT_DOUBLE_EQ(child->top, 50);
  EXPECT_DOUBLE_EQ(child->right, 178);
  // At the maximum level no children are drawn.
  const auto capped = MapBgfx2dImagery::buildLayout(camera, 1, 3, textures);
  for (const auto& quad : capped.draws) {
    EXPECT_LE(quad.tile.z, 3);
  }
  // An exact tile is drawn and not requested.
  for (const auto& request : layout.requests) {
    EXPECT_FALSE(request.tile == (TileId{3, 3, 4}));
  }
}

// --- Atlas --------------------------------------------------------------------------------------

TEST(MapBgfx2dImageryAtlas, PagesCellsAndGeometry) {
  MapBgfx2dImageryAtlas atlas;
  atlas.reset(4096, 384);
  auto first = atlas.allocate(1, 256, 256, 0);
  EXPECT_TRUE(first.newPage);
  EXPECT_EQ(first.slot.page, 0);
  EXPECT_EQ(first.slot.cell, 0);
  const auto& page = atlas.pages()[0];
  EXPECT_EQ(page.columns, 15);
  EXPECT_EQ(page.rows, 15);
  EXPECT_EQ(page.width, 3870);
  EXPECT_EQ(atlas.tileOrigin(first.slot), QPoint(1, 1));
  EXPECT_DOUBLE_EQ(atlas.atlasU(first.slot, 0), 1.0 / 3870);
  EXPECT_DOUBLE_EQ(atlas.atlasU(first.slot, 1), 257.0 / 3870);
  // Same key, same size: in place; another size frees the old cell first.
  EXPECT_FALSE(atlas.allocate(1, 256, 256, 0).newPage);
  EXPECT_EQ(atlas.allocate(1, 256, 256, 0).slot.cell, 0);
  const auto resized = atlas.allocate(1, 128, 128, 0);
  EXPECT_NE(resized.slot.page, 0);
  EXPECT_EQ(atlas.pages()[0].usedCells, 0);
  atlas.remove(1);

  // 390 tiles all used this frame: pages of 225, 165, then 15 × 1 instead of evicting.
  atlas.reset(4096, 384);
  for (quint64 key = 0; key < 390; ++key) {
    atlas.allocate(key, 256, 256, 7);
  }
  ASSERT_EQ(atlas.pageCount(), 2);
  EXPECT_EQ(atlas.pages()[1].rows, 11);
  const auto third = atlas.allocate(1000, 256, 256, 7);
  EXPECT_TRUE(third.newPage);
  EXPECT_EQ(atlas.pages()[2].rows, 1);
  // Next frame: full, so the least recently used is taken instead of a page.
  atlas.slot(5)->lastUsed = 3;
  for (quint64 key = 1001; key < 1015; ++key) {
    atlas.allocate(key, 256, 256, 8);
  }
  const auto reuse = atlas.allocate(2000, 256, 256, 8);
  EXPECT_FALSE(reuse.newPage);
  EXPECT_EQ(atlas.slot(5), nullptr);
}

TEST(MapBgfx2dImageryAtlas, TrimOrderAndPageRelease) {
  MapBgfx2dImageryAtlas atlas;
  atlas.reset(600, 4);  // 2 × 2 cells of 256
  for (quint64 key : {40, 30, 20, 10}) {
    atlas.allocate(key, 256, 256, 1);
  }
  atlas.allocate(50, 100, 100, 2);
  // Ties go by ascending key; slots used this frame stay.
  EXPECT_TRUE(atlas.trim(3, 2).isEmpty());
  EXPECT_EQ(atlas.slot(10), nullptr);
  EXPECT_EQ(atlas.slot(20), nullptr);
  EXPECT_NE(atlas.slot(30), nullptr);
  EXPECT_NE(atlas.slot(50), nullptr);
  // keep ≥ count releases no slot but still releases empty pages.
  atlas.remove(30);
  atlas.remove(40);
  EXPECT_EQ(atlas.trim(100, 3), QList<qint32>{0});
  EXPECT_FALSE(atlas.pages()[0].valid);
  EXPECT_EQ(atlas.pageCount(), 1);
  // The released entry is reused by the next page.
  EXPECT_EQ(atlas.allocate(60, 256, 256, 4).slot.page, 0);
  EXPECT_EQ(atlas.tilesUsedIn(4), 1);
  // A tile larger than a page cannot be placed.
  EXPECT_EQ(atlas.allocate(70, 1000, 10, 4).slot.page, -1);
}

}  // namespace
}  // namespace velto::map
