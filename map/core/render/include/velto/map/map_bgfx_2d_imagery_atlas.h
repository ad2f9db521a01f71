#pragma once

// Where imagery tiles live in the atlas pages: equal cells of one tile size with a one-texel
// border, least-recently-used reuse and trimming. CPU bookkeeping only.

#include <QHash>
#include <QList>
#include <QPoint>
#include <QtGlobal>

namespace velto::map {

class MapBgfx2dImageryAtlas {
public:
  struct Slot {
    qint32 page = -1;
    qint32 cell = 0;
    quint64 lastUsed = 0;
  };
  struct Page {
    bool valid = false;
    qint32 tileWidth = 0;
    qint32 tileHeight = 0;
    qint32 columns = 0;
    qint32 rows = 0;
    qint32 width = 0;
    qint32 height = 0;
    QList<qint32> freeCells;  // a stack: taken from and returned to its end
    qint32 usedCells = 0;
  };
  struct Allocation {
    Slot slot;
    bool newPage = false;
  };

  void reset(int pageSize, int tileCapacity);
  void clear();
  Allocation allocate(quint64 key, int width, int height, quint64 frame);
  Slot* slot(quint64 key);
  const Slot* slot(quint64 key) const;
  void remove(quint64 key);
  void freeSlot(const Slot& slot);
  // Pages released by this call, ascending.
  QList<qint32> trim(int keep, quint64 frame);
  qint32 createPage(int tileWidth, int tileHeight);
  QPoint tileOrigin(const Slot& slot) const;
  double atlasU(const Slot& slot, double t) const;
  double atlasV(const Slot& slot, double t) const;
  int pageCount() const;
  int tilesUsedIn(quint64 frame) const;

  int pageSize() const { return pageSize_; }
  int tileCapacity() const { return tileCapacity_; }
  qsizetype slotCount() const { return slots_.size(); }
  const QList<Page>& pages() const { return pages_; }

private:
  int pageSize_ = 4096;
  int tileCapacity_ = 384;
  QHash<quint64, Slot> slots_;
  QList<Page> pages_;
};

}  // namespace velto::map
