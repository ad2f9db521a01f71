#pragma once

// The bookkeeping of the globe heat map's GPU cells: every window tile that stamps touch gets a
// 256 × 256 cell in one of four 2048 × 2048 pages; cells are baked when the heat map scene's
// revision moves past theirs, evicted oldest first when the pages are full and swept once long
// out of view. The GPU work is done by the callbacks; bakes are split into batches that fit the
// transient vertex space, and a cell is shown only once its own stamps are in its slot. GUI
// thread only.

#include <velto/map/map_globe_heatmap_scene.h>

#include <QHash>
#include <QList>
#include <QVector2D>
#include <QVector4D>

#include <array>
#include <functional>

namespace velto::map {

struct MapGlobeHeatmapBakeVertex {
  QVector2D corner;
  QVector4D stamp;   // centre x, y, radius (cell texels), solid fraction; -1 for the clearing quad
  QVector4D colour;  // premultiplied
  QVector2D cellOrigin;
};
static_assert(sizeof(MapGlobeHeatmapBakeVertex) == 48);

struct MapGlobeHeatmapTileRequest {
  int zoom = 0;
  int x = 0;
  int y = 0;
  bool polarCap = false;
};

struct MapGlobeHeatmapTileAssignment {
  int page = -1;  // -1: drawn without heat map
  QVector4D rect;
};

class MapGlobeHeatmapCells {
public:
  static constexpr int kPageCount = 4;
  static constexpr int kSlotsPerPage = 64;
  static constexpr int kMaxBakesPerFrame = 24;
  // The view's transient vertex space: 16 MiB of bake vertices.
  static constexpr qsizetype kFrameVertexBudget =
      (qsizetype(16) << 20) / qsizetype(sizeof(MapGlobeHeatmapBakeVertex));

  struct Cell {
    quint64 bakedRevision = 0;
    int page = -1;
    int pageSlot = -1;
    quint64 lastUsedFrame = 0;
    bool slotBaked = false;  // the slot holds this cell's own stamps
    MapGlobeHeatmapTileLayoutCache layout;
  };

  struct Result {
    int cellsBaked = 0;
    int tiles = 0;
    bool pending = false;
  };

  // Creates page p's texture when missing; false when it cannot.
  using EnsurePage = std::function<bool(int page)>;
  // Draws one batch into page p: the clearing quads of the cells it starts, then stamps over them
  // and over what earlier batches of the frame drew. False when the GPU refused it.
  using BakeBatch = std::function<bool(int page, const QList<MapGlobeHeatmapBakeVertex>& vertices)>;

  static quint64 cellKey(int zoom, int x, int y);
  // From the centre of the cell's first texel to the centre of its last.
  static QVector4D cellRect(int slot);

  // One frame: assignments gets one entry per tile.
  Result resolve(const MapGlobeHeatmapScene& scene, const QList<MapGlobeHeatmapTileRequest>& tiles,
                 double opacity, bool gpuReady, const EnsurePage& ensurePage, const BakeBatch& bake,
                 QList<MapGlobeHeatmapTileAssignment>* assignments);
  void release();
  void setFrameVertexBudget(qsizetype vertices) { frameVertexBudget_ = std::max<qsizetype>(vertices, 12); }

  quint64 frame() const { return frame_; }
  const QHash<quint64, Cell>& cells() const { return cells_; }
  quint64 slotKey(int page, int slot) const { return slotKeys_[std::size_t(page)][std::size_t(slot)]; }
  bool pageCreated(int page) const { return pageCreated_[std::size_t(page)]; }

private:
  bool allocate(quint64 key, Cell& cell, const EnsurePage& ensurePage);

  QHash<quint64, Cell> cells_;
  std::array<std::array<quint64, kSlotsPerPage>, kPageCount> slotKeys_{};
  std::array<bool, kPageCount> pageCreated_{};
  quint64 frame_ = 0;
  qsizetype frameVertexBudget_ = kFrameVertexBudget;
};

}  // namespace velto::map
