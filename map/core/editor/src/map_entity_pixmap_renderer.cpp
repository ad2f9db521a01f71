// Entity icons of the editor canvas and their glows.

#include <velto/map/map_entity_pixmap_renderer.h>

#include <QColor>
#include <QPainter>

namespace velto::map {

QString MapEntityPixmapRenderer::pixmapPathForEntity(app::InfrastructureEntity kind) {
  const int value = static_cast<int>(kind);
  switch (value) {
    case 1:
      return QStringLiteral(":/icon/junction.png");
    case 2:
      return QStringLiteral(":/icon/reservoir.png");
    case 3:
      return QStringLiteral(":/icon/tower.png");
    case 4:
      return QStringLiteral(":/icon/pipe.png");
    case 5:
      return QStringLiteral(":/icon/pump.png");
    case 6:
      return QStringLiteral(":/icon/valve.png");
    case 7:
      return QStringLiteral(":/icon/demand_point.png");
    default:
      break;
  }
  if (value == 8 || (value >= 14 && value <= 17)) {
    return QStringLiteral(":/icon/electricity.png");
  }
  if (value >= 9 && value <= 13) {
    return QStringLiteral(":/icon/energy.png");
  }
  return QStringLiteral(":/icon/geomarker.png");
}

QString MapEntityPixmapRenderer::cacheKey(const QString& path, int size) const {
  return path + QLatin1Char('|') + QString::number(size);
}

QPixmap MapEntityPixmapRenderer::pixmap(const QString& path, int size) const {
  const QString key = cacheKey(path, size);
  if (const auto it = pixmapCache.constFind(key); it != pixmapCache.constEnd()) {
    return *it;
  }
  QPixmap loaded(path);
  if (!loaded.isNull() && size > 0) {
    loaded = loaded.scaledToWidth(size, Qt::SmoothTransformation);
  }
  // A missing resource is remembered too, so it is not loaded again.
  pixmapCache.insert(key, loaded);
  return loaded;
}

QRectF MapEntityPixmapRenderer::bottomAnchoredRect(const QPointF& point, const QString& path,
                                                   int size) const {
  const QPixmap icon = pixmap(path, size);
  return {point.x(), point.y() - icon.height(), static_cast<double>(icon.width()),
          static_cast<double>(icon.height())};
}

QRectF MapEntityPixmapRenderer::centeredRect(const QPointF& point, const QString& path, int size) const {
  const QPixmap icon = pixmap(path, size);
  return {point.x() - icon.width() * 0.5, point.y() - icon.height() * 0.5, static_cast<double>(icon.width()),
          static_cast<double>(icon.height())};
}

bool MapEntityPixmapRenderer::hitTest(const QString& path, int size, const QRectF& rect,
                                      const QPointF& point) const {
  return !pixmap(path, size).isNull() && rect.contains(point);
}

QPixmap MapEntityPixmapRenderer::tintedPixmap(const QPixmap& source, const QColor& colour) const {
  QPixmap result(source.size());
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.drawPixmap(0, 0, source);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(result.rect(), colour);
  return result;
}

void MapEntityPixmapRenderer::paint(QPainter& painter, const QString& path, int size, const QRectF& rect,
                                    Highlight highlight) const {
  const QPixmap icon = pixmap(path, size);
  if (icon.isNull()) {
    return;
  }
  const QColor blue(0, 190, 255);
  const auto ring = [&](const QColor& colour, const auto& offsets) {
    const QPixmap glow = tintedPixmap(icon, colour);
    painter.save();
    painter.setOpacity(0.8);
    for (const auto& [dx, dy] : offsets) {
      painter.drawPixmap(QPointF(rect.left() + dx, rect.top() + dy), glow);
    }
    painter.restore();
  };
  if (highlight == Highlight::SelectedError || highlight == Highlight::SelectedStaleError) {
    ring(blue, outerGlowOffsets);
  }
  if (highlight != Highlight::None) {
    QColor inner(255, 0, 0);
    if (highlight == Highlight::Selected) {
      inner = blue;
    } else if (highlight == Highlight::StaleError || highlight == Highlight::SelectedStaleError) {
      inner = QColor(128, 128, 128);
    }
    ring(inner, glowOffsets);
  }
  painter.drawPixmap(rect, icon, QRectF(icon.rect()));
}

}  // namespace velto::map
