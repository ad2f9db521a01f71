#include <velto/map/map_bgfx_2d_imagery_atlas.h>

#include <QPoint>

#include <algorithm>
#include <utility>

namespace velto::map {

void MapBgfx2dImageryAtlas::reset(int pageSize, int tileCapacity) {
  pageSize_ = std::clamp(pageSize, 6, 4096);
  tileCapacity_ = std::max(tileCapacity, 1);
  clear();
}

void MapBgfx2dImageryAtlas::clear() {
  slots_.clear();
  pages_.clear();
}

qint32 MapBgfx2dImageryAtlas::createPage(int tileWidth, int tileHeight) {
  if (tileWidth < 1 || tileHeight < 1) {
    return -1;
  }
  const int columns = pageSize_ / (tileWidth + 2);
  const int maxRows = pageSize_ / (tileHeight + 2);
  if (columns <= 0 || maxRows <= 0) {
    return -1;
  }
  qint64 existing = 0;
  for (const Page& page : pages_) {
    if (page.valid && page.tileWidth == tileWidth && page.tileHeight == tileHeight) {
      existing += qint64(page.columns) * page.rows;
    }
  }
  const qint64 wanted = std::max<qint64>(tileCapacity_ - existing, columns);
  const int rows = static_cast<int>(std::min<qint64>(maxRows, (wanted + columns - 1) / columns));
  Page page;
  page.valid = true;
  page.tileWidth = tileWidth;
  page.tileHeight = tileHeight;
  page.columns = columns;
  page.rows = rows;
  page.width = (tileWidth + 2) * columns;
  page.height = (tileHeight + 2) * rows;
  const int cells = columns * rows;
  page.freeCells.reserve(cells);
  for (int cell = cells - 1; cell >= 0; --cell) {
    page.freeCells.append(cell);
  }
  for (qsizetype i = 0; i < pages_.size(); ++i) {
    if (!pages_[i].valid) {
      pages_[i] = std::move(page);
      return static_cast<qint32>(i);
    }
  }
  pages_.append(std::move(page));
  return static_cast<qint32>(pages_.size() - 1);
}

MapBgfx2dImageryAtlas::Allocation MapBgfx2dImageryAtlas::allocate(quint64 key, int width, int height,
                                                                  quint64 frame) {
  const auto holds = [&](qint32 page) {
    const Page& p = pages_[page];
    return p.valid && p.tileWidth == width && p.tileHeight == height;
  };
  if (const auto existing = slots_.find(key); existing != slots_.end()) {
    if (holds(existing->page)) {
      existing->lastUsed = frame;
      return {*existing, false};
    }
    freeSlot(*existing);
    slots_.erase(existing);
  }
  qint32 chosen = -1;
  for (qsizetype i = 0; i < pages_.size(); ++i) {
    if (holds(static_cast<qint32>(i)) && !pages_[i].freeCells.isEmpty()) {
      chosen = static_cast<qint32>(i);
      break;
    }
  }
  bool newPage = false;
  if (chosen < 0 && slots_.size() >= tileCapacity_) {
    auto oldest = slots_.end();
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
      if (holds(it->page) && it->lastUsed != frame &&
          (oldest == slots_.end() || it->lastUsed < oldest->lastUsed)) {
        oldest = it;
      }
    }
    if (oldest != slots_.end()) {
      chosen = oldest->page;
      freeSlot(*oldest);
      slots_.erase(oldest);
    }
  }
  if (chosen < 0) {
    chosen = createPage(width, height);
    if (chosen < 0) {
      return {};
    }
    newPage = true;
  }
  Page& page = pages_[chosen];
  const qint32 cell = page.freeCells.takeLast();
  ++page.usedCells;
  const Slot slot{chosen, cell, frame};
  slots_.insert(key, slot);
  return {slot, newPage};
}

MapBgfx2dImageryAtlas::Slot* MapBgfx2dImageryAtlas::slot(quint64 key) {
  const auto found = slots_.find(key);
  return found != slots_.end() ? &*found : nullptr;
}

const MapBgfx2dImageryAtlas::Slot* MapBgfx2dImageryAtlas::slot(quint64 key) const {
  const auto found = slots_.constFind(key);
  return found != slots_.constEnd() ? &*found : nullptr;
}

void MapBgfx2dImageryAtlas::remove(quint64 key) {
  const auto found = slots_.find(key);
  if (found == slots_.end()) {
    return;
  }
  freeSlot(*found);
  slots_.erase(found);
}

void MapBgfx2dImageryAtlas::freeSlot(const Slot& slot) {
  if (slot.page < 0 || slot.page >= pages_.size()) {
    return;
  }
  Page& page = pages_[slot.page];
  page.freeCells.append(slot.cell);
  --page.usedCells;
}

QList<qint32> MapBgfx2dImageryAtlas::trim(int keep, quint64 frame) {
  if (slots_.size() > keep) {
    QList<std::pair<quint64, quint64>> candidates;
    for (auto it = slots_.cbegin(); it != slots_.cend(); ++it) {
      if (it->lastUsed != frame) {
        candidates.append({it->lastUsed, it.key()});
      }
    }
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [lastUsed, key] : candidates) {
      if (slots_.size() <= keep) {
        break;
      }
      remove(key);
    }
  }
  QList<qint32> released;
  for (qsizetype i = 0; i < pages_.size(); ++i) {
    if (pages_[i].valid && pages_[i].usedCells == 0) {
      pages_[i] = Page{};
      released.append(static_cast<qint32>(i));
    }
  }
  return released;
}

QPoint MapBgfx2dImageryAtlas::tileOrigin(const Slot& slot) const {
  const Page& page = pages_[slot.page];
  const int column = slot.cell % page.columns;
  const int row = slot.cell / page.columns;
  return {(page.tileWidth + 2) * column + 1, (page.tileHeight + 2) * row + 1};
}

double MapBgfx2dImageryAtlas::atlasU(const Slot& slot, double t) const {
  const Page& page = pages_[slot.page];
  const int column = slot.cell % page.columns;
  return ((page.tileWidth + 2) * column + 1 + page.tileWidth * t) / page.width;
}

double MapBgfx2dImageryAtlas::atlasV(const Slot& slot, double t) const {
  const Page& page = pages_[slot.page];
  const int row = slot.cell / page.columns;
  return ((page.tileHeight + 2) * row + 1 + page.tileHeight * t) / page.height;
}

int MapBgfx2dImageryAtlas::pageCount() const {
  return static_cast<int>(
      std::count_if(pages_.cbegin(), pages_.cend(), [](const Page& page) { return page.valid; }));
}

int MapBgfx2dImageryAtlas::tilesUsedIn(quint64 frame) const {
  int count = 0;
  for (const Slot& slot : slots_) {
    count += slot.lastUsed == frame ? 1 : 0;
  }
  return count;
}

}  // namespace velto::map
