// The globe heat map's cell bookkeeping: bakes, slots, eviction, the sweep and split batches.

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_globe_heatmap_cells.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velto::map {
namespace {

constexpr int kCellsTestZoom = 10;

// Tiles of one row at zoom 10, each with stampsPerTile markers at its centre.
struct CellsTestWorld {
  CellsTestWorld(int tileCount, int stampsPerTile) {
    for (int i = 0; i < tileCount; ++i) {
      tiles.append({kCellsTestZoom, 500 + i, 300, false});
      const double lon = GeoWebMercator::tileXToLon(500 + i + 0.5, kCellsTestZoom);
      const double lat = GeoWebMercator::tileYToLat(300.5, kCellsTestZoom);
      for (int s = 0; s < stampsPerTile; ++s) {
        markers.append({qint32(markers.size() + 1), lon, lat, true, QColor(250, 10, 10)});
      }
    }
    scene.setOverlay(markers, 200.0, 0.5);
  }

  MapGlobeHeatmapCells::Result frame(double opacity = 1.0) {
    return cells.resolve(scene, tiles, opacity, true, ensure, bake, &assignments);
  }

  int shown() const {
    int n = 0;
    for (const auto& a : assignments) {
      n += a.page >= 0 ? 1 : 0;
    }
    return n;
  }

  QList<MapGlobeHeatmapTileRequest> tiles;
  QList<MapGlobeHeatmapMarker> markers;
  MapGlobeHeatmapScene scene;
  MapGlobeHeatmapCells cells;
  QList<MapGlobeHeatmapTileAssignment> assignments;
  std::vector<std::pair<int, qsizetype>> batches;  // page, vertex count
  std::function<bool(int)> ensure = [](int) { return true; };
  std::function<bool(int, const QList<MapGlobeHeatmapBakeVertex>&)> bake =
      [this](int page, const QList<MapGlobeHeatmapBakeVertex>& v) {
        batches.emplace_back(page, v.size());
        return true;
      };
};

TEST(MapGlobeHeatmapCells, CellsBakeOnceShowTheirSlotAndFollowTheScene) {
  CellsTestWorld w(3, 2);
  MapGlobeHeatmapCells::Result r = w.frame(0.0);
  EXPECT_EQ(r.cellsBaked, 0);
  EXPECT_EQ(w.shown(), 0);
  EXPECT_EQ(w.cells.frame(), 1u);

  r = w.frame();
  EXPECT_EQ(r.cellsBaked, 3);
  EXPECT_EQ(r.tiles, 3);
  EXPECT_FALSE(r.pending);
  ASSERT_EQ(w.batches.size(), 1u);
  EXPECT_EQ(w.batches[0], std::make_pair(0, qsizetype(3 * 6 * (1 + 2))));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.assignments.at(i).page, 0);
    EXPECT_EQ(w.assignments.at(i).rect, MapGlobeHeatmapCells::cellRect(i));
    EXPECT_EQ(w.cells.slotKey(0, i), MapGlobeHeatmapCells::cellKey(kCellsTestZoom, 500 + i, 300));
  }
  EXPECT_EQ(MapGlobeHeatmapCells::cellRect(9),
            QVector4D(256.5f / 2048, 256.5f / 2048, 255.0f / 2048, 255.0f / 2048));

  w.batches.clear();
  r = w.frame();
  EXPECT_TRUE(w.batches.empty());  // nothing changed
  EXPECT_EQ(r.tiles, 3);

  // A colour change rebakes every visible cell once, from the cached layouts.
  QList<MapGlobeHeatmapMarker> recoloured = w.markers;
  for (auto& m : recoloured) {
    m.color = QColor(0, 0, 250);
  }
  w.scene.setOverlay(recoloured, 200.0, 0.5);
  r = w.frame();
  EXPECT_EQ(r.cellsBaked, 3);
  EXPECT_TRUE(
      w.cells.cells().value(MapGlobeHeatmapCells::cellKey(kCellsTestZoom, 500, 300)).layout.stamps.size() ==
      2);

  // A tile whose stamps vanish frees its slot at once and shows no heat map.
  QList<MapGlobeHeatmapMarker> fewer = recoloured.mid(2);
  w.scene.setOverlay(fewer, 200.0, 0.5);
  r = w.frame();
  EXPECT_EQ(w.assignments.at(0).page, -1);
  EXPECT_EQ(w.cells.slotKey(0, 0), 0u);
  EXPECT_EQ(r.tiles, 2);
}

TEST(MapGlobeHeatmapCells, BakesPerFrameSlotsEvictionAndSweep) {
  CellsTestWorld w(30, 1);
  MapGlobeHeatmapCells::Result r = w.frame();
  EXPECT_EQ(r.cellsBaked, 24);
  EXPECT_TRUE(r.pending);
  EXPECT_EQ(w.shown(), 24);
  r = w.frame();
  EXPECT_EQ(r.cellsBaked, 6);
  EXPECT_FALSE(r.pending);
  EXPECT_EQ(w.shown(), 30);

  // 257 tiles: at least one goes without heat map every frame, and the view keeps drawing.
  CellsTestWorld many(257, 1);
  for (int frame = 0; frame < 12; ++frame) {
    r = many.frame();
  }
  EXPECT_TRUE(r.pending);
  EXPECT_EQ(many.shown(), 256);

  // A new tile later evicts the least recently used cell that is not in the frame.
  QList<MapGlobeHeatmapMarker> markers = many.markers;
  QList<MapGlobeHeatmapTileRequest> all = many.tiles;
  many.tiles = all.mid(1, 255);  // the first and the last leave the view
  many.frame();
  many.tiles = all.mid(1, 255) + QList<MapGlobeHeatmapTileRequest>{all.last()};
  r = many.frame();
  EXPECT_FALSE(r.pending);
  EXPECT_EQ(many.shown(), 256);
  const auto first = many.cells.cells().value(MapGlobeHeatmapCells::cellKey(kCellsTestZoom, 500, 300));
  EXPECT_EQ(first.page, -1);
  EXPECT_EQ(first.bakedRevision, 0u);

  // The sweep erases cells without a page after 256 frames out of view, never those with one.
  many.tiles = all.mid(100, 10);
  while (many.cells.frame() < 511) {  // the sweep at frame 512 is the first past 256 frames away
    many.frame();
  }
  EXPECT_TRUE(many.cells.cells().contains(MapGlobeHeatmapCells::cellKey(kCellsTestZoom, 500, 300)));
  many.frame();
  EXPECT_FALSE(many.cells.cells().contains(MapGlobeHeatmapCells::cellKey(kCellsTestZoom, 500, 300)));
  EXPECT_TRUE(many.cells.cells().contains(MapGlobeHeatmapCells::cellKey(kCellsTestZoom, 501, 300)));
}

TEST(MapGlobeHeatmapCells, FailuresLeaveTilesWithoutForeignTexels) {
  struct Case {
    const char* name;
    std::function<bool(int)> ensure;
    std::function<bool(int, const QList<MapGlobeHeatmapBakeVertex>&)> bake;
  };
  const Case cases[] = {
      {"page cannot be created", [](int) { return false; }, nullptr},
      {"bake refused", nullptr, [](int, const QList<MapGlobeHeatmapBakeVertex>&) { return false; }},
  };
  for (const Case& c : cases) {
    CellsTestWorld w(2, 1);
    if (c.ensure) {
      w.ensure = c.ensure;
    }
    if (c.bake) {
      w.bake = c.bake;
    }
    const MapGlobeHeatmapCells::Result r = w.frame();
    EXPECT_TRUE(r.pending) << c.name;
    EXPECT_EQ(r.cellsBaked, 0) << c.name;
    EXPECT_EQ(w.shown(), 0) << c.name;
  }
  // A refused bake of page 2 leaves the bakes of page 1 in the same frame standing.
  {
    CellsTestWorld w(144, 1);
    for (int frame = 0; frame < 8; ++frame) {
      w.frame();
    }
    ASSERT_EQ(w.shown(), 144);
    w.tiles = w.tiles.mid(120, 24);  // slots 56..63 of page 1 and 0..15 of page 2
    QList<MapGlobeHeatmapMarker> recoloured = w.markers;
    for (auto& m : recoloured) {
      m.color = QColor(0, 0, 250);
    }
    w.scene.setOverlay(recoloured, 200.0, 0.5);
    w.bake = [](int page, const QList<MapGlobeHeatmapBakeVertex>&) { return page != 2; };
    const MapGlobeHeatmapCells::Result r = w.frame();
    EXPECT_TRUE(r.pending);
    EXPECT_EQ(r.cellsBaked, 8);
    for (int i = 0; i < 24; ++i) {
      EXPECT_EQ(w.assignments.at(i).page, i < 8 ? 1 : -1) << i;
    }
  }
  // Once the bake succeeds again the cells show.
  CellsTestWorld w(2, 1);
  bool refuse = true;
  w.bake = [&refuse](int, const QList<MapGlobeHeatmapBakeVertex>&) { return !refuse; };
  w.frame();
  refuse = false;
  EXPECT_EQ(w.frame().cellsBaked, 2);
  EXPECT_EQ(w.shown(), 2);
  // After a release the first bake starts again at page 0, slot 0.
  w.cells.release();
  EXPECT_FALSE(w.cells.pageCreated(0));
  w.frame();
  EXPECT_EQ(w.assignments.at(0).rect, MapGlobeHeatmapCells::cellRect(0));
}

TEST(MapGlobeHeatmapCells, DenseBakesSplitIntoBatchesThatFitAndFinish) {
  // 24 cells of 2,500 stamps need 17 MB of bake vertices, more than the 16 MiB of one frame.
  CellsTestWorld w(24, 2500);
  int frames = 0;
  MapGlobeHeatmapCells::Result r;
  do {
    r = w.frame();
    ++frames;
    qsizetype frameVertices = 0;
    for (const auto& [page, count] : w.batches) {
      frameVertices += count;
    }
    EXPECT_LE(frameVertices, MapGlobeHeatmapCells::kFrameVertexBudget);
    w.batches.clear();
  } while (r.pending && frames < 5);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(w.shown(), 24);

  // A cell larger than a batch is drawn in several that compose.
  CellsTestWorld big(1, 30);
  big.cells.setFrameVertexBudget(100);
  r = big.frame();
  EXPECT_EQ(r.cellsBaked, 1);
  ASSERT_EQ(big.batches.size(), 2u);
  EXPECT_EQ(big.batches[0].second + big.batches[1].second, 6 * 31);
  for (const auto& [page, count] : big.batches) {
    EXPECT_LE(count, 100);
  }
  EXPECT_EQ(big.shown(), 1);
}

}  // namespace
}  // namespace velto::map
