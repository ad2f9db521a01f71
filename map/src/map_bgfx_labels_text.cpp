// What a label says, the size of its text block and its glyph quads.

#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_labels.h>
#include <velto/map/map_retained_network_scene.h>

#include <algorithm>
#include <cmath>

namespace velto::map {

void MapBgfxLabels::synchronizeIdentity(const MapBgfx2dScene& scene,
                                        const app::NetworkRenderSnapshot& snapshot) {
  if (scene.preparationId == identityPreparationId && &snapshot == identitySnapshot &&
      snapshot.geometryRevision == identityRevisions[0] && snapshot.visualRevision == identityRevisions[1])
    return;
  QHash<EntityKey, QString> names;
  names.reserve(snapshot.nodes.size() + snapshot.links.size());
  for (const app::NetworkRenderNode& node : snapshot.nodes)
    names.insert(mapRenderKey(node.kind, node.renderId), node.id);
  for (const app::NetworkRenderLink& link : snapshot.links)
    names.insert(mapRenderKey(link.kind, link.renderId), link.id);
  entityNames = std::move(names);
  identityPreparationId = scene.preparationId;
  identitySnapshot = &snapshot;
  identityRevisions = {snapshot.geometryRevision, snapshot.visualRevision};
}

QString MapBgfxLabels::labelText(const QString& name, bool showName, bool showValue,
                                 const QList<double>* values, const MapBgfxLabelValueFormat& format,
                                 quint32 index) const {
  QString value;
  if (showValue && format.valid && values != nullptr && index < static_cast<quint64>(values->size())) {
    const double v = (*values)[index];
    if (std::isfinite(v))
      value = MapBgfxHud::formatLegendValue(v * format.scale + format.offset);
  }
  if (showName && !name.isEmpty())
    return value.isEmpty() ? name : name + QChar(u'\n') + value;
  return value;
}

QSizeF MapBgfxLabels::blockSize(const QString& text, const QFontMetricsF& metrics) {
  if (const auto found = blockSizes.constFind(text); found != blockSizes.cend())
    return *found;
  double width = 0.0;
  qsizetype lines = 0;
  for (const QStringView line : QStringView(text).split(u'\n')) {
    width = std::max(width, metrics.horizontalAdvance(line.toString()));
    ++lines;
  }
  const QSizeF size(width, static_cast<double>(lines) * metrics.height());
  blockSizes.insert(text, size);
  return size;
}

bool MapBgfxLabels::emitLabel(MapBgfxHudCanvas* canvas, MapBgfxGlyphAtlas* atlas, const Placed& label,
                              const QFont& font, const QFontMetricsF& metrics, std::uint32_t argb,
                              int* newGlyphs) const {
  const QStringList lines = label.text.split(QChar(u'\n'));
  // Every glyph of every line first, so a label is drawn whole or not at all.
  for (const QString& line : lines) {
    const QList<MapBgfxGlyphAtlas::LineGlyph> layout = atlas->layoutLine(line, font);
    for (const MapBgfxGlyphAtlas::LineGlyph& glyph : layout) {
      if (atlas->glyphs.contains(glyph.key))
        continue;
      if (*newGlyphs >= maxNewGlyphsPerFrame)
        return false;
      if (!atlas->glyph(glyph.key, true).valid)
        return false;
      ++*newGlyphs;
    }
  }
  double top = label.rect.y;
  for (const QString& line : lines) {
    const double left = label.rect.x + (label.rect.width - metrics.horizontalAdvance(line)) * 0.5;
    // Every glyph is present now: no budget is needed.
    atlas->emitLine(canvas, line, font, left, top, 1.0, argb, nullptr);
    top += metrics.height();
  }
  return true;
}

}  // namespace velto::map
