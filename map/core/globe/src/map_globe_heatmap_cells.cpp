#include <velto/map/map_globe_heatmap_cells.h>

#include <QtDebug>

#include <algorithm>
#include <limits>

namespace velto::map {

namespace {

constexpr float kHeatmapStampCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};

void heatmapAppendQuad(QList<MapGlobeHeatmapBakeVertex>* out, const QVector4D& stamp, const QVector4D& colour,
                       const QVector2D& origin) {
  for (const auto& c : kHeatmapStampCorners) {
    out->append({QVector2D(c[0], c[1]), stamp, colour, origin});
  }
}

}  // namespace

quint64 MapGlobeHeatmapCells::cellKey(int zoom, int x, int y) {
  return (quint64(quint32(zoom)) << 58) | ((quint64(quint32(x)) & 0x1FFFFFFFu) << 29) |
         (quint64(quint32(y)) & 0x1FFFFFFFu);
}

QVector4D MapGlobeHeatmapCells::cellRect(int slot) {
  const int c = slot % 8;
  const int r = slot / 8;
  return QVector4D((256.0f * c + 0.5f) / 2048.0f, (256.0f * r + 0.5f) / 2048.0f, 255.0f / 2048.0f,
                   255.0f / 2048.0f);
}

bool MapGlobeHeatmapCells::allocate(quint64 key, Cell& cell, const EnsurePage& ensurePage) {
  for (int p = 0; p < kPageCount; ++p) {
    if (!pageCreated_[std::size_t(p)]) {
      if (!ensurePage || !ensurePage(p)) {
        qWarning().noquote()
            << QStringLiteral("bgfx globe heatmap: atlas page %1 could not be created").arg(p);
        return false;
      }
      pageCreated_[std::size_t(p)] = true;
      slotKeys_[std::size_t(p)].fill(0);
    }
    auto& pageSlots = slotKeys_[std::size_t(p)];
    const auto free = std::find(pageSlots.begin(), pageSlots.end(), quint64(0));
    if (free != pageSlots.end()) {
      cell.page = p;
      cell.pageSlot = int(free - pageSlots.begin());
      cell.slotBaked = false;
      *free = key;
      return true;
    }
  }
  // Full: the least recently used cell not in this frame gives up its slot.
  Cell* victim = nullptr;
  quint64 oldest = std::numeric_limits<quint64>::max();
  for (auto it = cells_.begin(); it != cells_.end(); ++it) {
    if (it->page >= 0 && it->lastUsedFrame < frame_ && it->lastUsedFrame < oldest) {
      oldest = it->lastUsedFrame;
      victim = &*it;
    }
  }
  if (!victim) {
    return false;
  }
  cell.page = victim->page;
  cell.pageSlot = victim->pageSlot;
  cell.slotBaked = false;  // the slot still shows the victim's stamps
  slotKeys_[std::size_t(cell.page)][std::size_t(cell.pageSlot)] = key;
  victim->page = victim->pageSlot = -1;
  victim->bakedRevision = 0;
  victim->slotBaked = false;
  return true;
}

MapGlobeHeatmapCells::Result MapGlobeHeatmapCells::resolve(
    const MapGlobeHeatmapScene& scene, const QList<MapGlobeHeatmapTileRequest>& tiles, double opacity,
    bool gpuReady, const EnsurePage& ensurePage, const BakeBatch& bake,
    QList<MapGlobeHeatmapTileAssignment>* assignments) {
  Result result;
  ++frame_;
  if (frame_ % 256 == 0 && !cells_.isEmpty()) {
    for (auto it = cells_.begin(); it != cells_.end();) {
      it = it->page < 0 && it->lastUsedFrame + 256 < frame_ ? cells_.erase(it) : std::next(it);
    }
  }
  if (assignments) {
    *assignments = QList<MapGlobeHeatmapTileAssignment>(tiles.size());
  }
  if (!gpuReady || scene.isEmpty() || !(opacity > 0.0)) {
    return result;
  }
  const quint64 revision = scene.revision();
  const float solid = float(scene.solidFraction());
  int rebakes = 0;
  qsizetype frameVertices = 0;

  // Per page: the batches of this frame, each within the budget, and the cells each one finishes.
  struct Batch {
    QList<MapGlobeHeatmapBakeVertex> vertices;
    QList<quint64> finished;
  };
  std::array<QList<Batch>, kPageCount> batches;
  const auto currentBatch = [&](int page) -> Batch& {
    QList<Batch>& list = batches[std::size_t(page)];
    if (list.isEmpty()) {
      list.append(Batch{});
    }
    return list.last();
  };

  for (qsizetype i = 0; i < tiles.size(); ++i) {
    const MapGlobeHeatmapTileRequest& tile = tiles.at(i);
    if (tile.polarCap) {
      continue;
    }
    const quint64 key = cellKey(tile.zoom, tile.x, tile.y);
    Cell& cell = cells_[key];
    cell.lastUsedFrame = frame_;
    if (cell.bakedRevision != revision) {
      if (rebakes >= kMaxBakesPerFrame) {
        result.pending = true;
      } else {
        const QList<MapGlobeHeatmapStamp> stamps =
            scene.stampsForTile({tile.zoom, tile.x, tile.y, false}, &cell.layout, nullptr);
        const qsizetype needed = 6 * (1 + stamps.size());
        if (stamps.isEmpty()) {
          if (cell.page >= 0) {
            slotKeys_[std::size_t(cell.page)][std::size_t(cell.pageSlot)] = 0;
          }
          cell.page = cell.pageSlot = -1;
          cell.slotBaked = false;
          cell.bakedRevision = revision;
        } else if (frameVertices > 0 && frameVertices + needed > frameVertexBudget_) {
          // The frame's transient space is spent: this cell waits for a later frame.
          result.pending = true;
        } else if (cell.page < 0 && !allocate(key, cell, ensurePage)) {
          result.pending = true;
        } else {
          slotKeys_[std::size_t(cell.page)][std::size_t(cell.pageSlot)] = key;
          const int slot = cell.pageSlot;
          const QVector2D origin(float(256 * (slot % 8)), float(256 * (slot / 8)));
          frameVertices += needed;
          // A cell larger than a batch spreads over several: the first clears it, the rest
          // compose over it.
          Batch* batch = &currentBatch(cell.page);
          if (!batch->vertices.isEmpty() && batch->vertices.size() + 12 > frameVertexBudget_) {
            batches[std::size_t(cell.page)].append(Batch{});
            batch = &batches[std::size_t(cell.page)].last();
          }
          heatmapAppendQuad(&batch->vertices, QVector4D(128, 128, 128, -1), QVector4D(0, 0, 0, 1), origin);
          for (const MapGlobeHeatmapStamp& s : stamps) {
            if (batch->vertices.size() + 6 > frameVertexBudget_) {
              batches[std::size_t(cell.page)].append(Batch{});
              batch = &batches[std::size_t(cell.page)].last();
            }
            heatmapAppendQuad(
                &batch->vertices, QVector4D(float(s.x), float(s.y), float(s.radiusPx), solid),
                QVector4D(float(s.color.redF()), float(s.color.greenF()), float(s.color.blueF()), 1), origin);
          }
          batch->finished.append(key);
          ++rebakes;
          cell.bakedRevision = revision;
        }
      }
    }
  }

  // Submit page by page; a refused batch marks the cells it would have finished for a rebake.
  for (int p = 0; p < kPageCount; ++p) {
    bool refused = false;
    for (const Batch& batch : batches[std::size_t(p)]) {
      if (!refused && !(bake && bake(p, batch.vertices))) {
        refused = true;
      }
      for (quint64 key : batch.finished) {
        Cell& cell = cells_[key];
        if (refused) {
          cell.bakedRevision = 0;
          cell.slotBaked = false;
          result.pending = true;
        } else {
          cell.slotBaked = true;
          ++result.cellsBaked;
        }
      }
    }
  }

  for (qsizetype i = 0; i < tiles.size(); ++i) {
    const MapGlobeHeatmapTileRequest& tile = tiles.at(i);
    if (tile.polarCap) {
      continue;
    }
    const auto it = cells_.constFind(cellKey(tile.zoom, tile.x, tile.y));
    if (it != cells_.cend() && it->page >= 0 && it->slotBaked) {
      if (assignments) {
        (*assignments)[i] = {it->page, cellRect(it->pageSlot)};
      }
      ++result.tiles;
    }
  }
  return result;
}

void MapGlobeHeatmapCells::release() {
  for (auto& pageSlots : slotKeys_) {
    pageSlots.fill(0);
  }
  pageCreated_.fill(false);
  cells_.clear();
}

}  // namespace velto::map
