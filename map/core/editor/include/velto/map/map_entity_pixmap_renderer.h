#pragma once

// The editor canvas' entity icons: the resource of each entity kind, scaled pixmaps cached per
// path and size, the rectangle an icon takes at a point, and painting with a selection or
// simulation-error glow.

#include <velto/app/infrastructure_entity.h>

#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <utility>

class QColor;
class QPainter;

namespace velto::map {

class MapEntityPixmapRenderer {
public:
  enum class Highlight : int {
    None = 0,
    Selected = 1,
    Error = 2,
    SelectedError = 3,
    StaleError = 4,
    SelectedStaleError = 5,
  };

  static constexpr std::array<std::pair<int, int>, 28> glowOffsets{{
      {-6, 0}, {6, 0}, {0, -6}, {0, 6}, {-5, -3}, {-5, 3}, {5, -3},  {5, 3},  {-3, -5}, {-3, 5},
      {3, -5}, {3, 5}, {-4, 0}, {4, 0}, {0, -4},  {0, 4},  {-3, -3}, {-3, 3}, {3, -3},  {3, 3},
      {-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-2, -2}, {-2, 2}, {2, -2},  {2, 2},
  }};
  static constexpr std::array<std::pair<int, int>, 20> outerGlowOffsets{{
      {-9, 0}, {9, 0}, {0, -9}, {0, 9}, {-8, -4}, {-8, 4}, {8, -4},  {8, 4},  {-4, -8}, {-4, 8},
      {4, -8}, {4, 8}, {-7, 0}, {7, 0}, {0, -7},  {0, 7},  {-6, -4}, {-6, 4}, {6, -4},  {6, 4},
  }};

  static QString pixmapPathForEntity(app::InfrastructureEntity kind);

  QPixmap pixmap(const QString& path, int size) const;
  QRectF bottomAnchoredRect(const QPointF& point, const QString& path, int size) const;
  QRectF centeredRect(const QPointF& point, const QString& path, int size) const;
  bool hitTest(const QString& path, int size, const QRectF& rect, const QPointF& point) const;
  void paint(QPainter& painter, const QString& path, int size, const QRectF& rect, Highlight highlight) const;
  QPixmap tintedPixmap(const QPixmap& source, const QColor& colour) const;
  QString cacheKey(const QString& path, int size) const;
  void clearCache() { pixmapCache.clear(); }

private:
  mutable QHash<QString, QPixmap> pixmapCache;
};

}  // namespace velto::map
