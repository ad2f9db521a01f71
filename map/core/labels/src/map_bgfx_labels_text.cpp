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
  nodeNames_.clear();
  linkNames_.clear();
  nodeNames_.resize(snapshot.nodes.size() + 1);
  linkNames_.resize(snapshot.links.size() + 1);
  // Render ids run from 1 to the count; any other id is found through the hash alone.
  const auto remember = [](QList<Name>& list, app::InfrastructureEntity kind, quint32 id,
                           const QString& text) {
    if (id < static_cast<quint64>(list.size()))
      list[id] = {kind, text};
  };
  for (const app::NetworkRenderNode& node : snapshot.nodes) {
    names.insert(mapRenderKey(node.kind, node.renderId), node.id);
    remember(nodeNames_, node.kind, node.renderId, node.id);
  }
  for (const app::NetworkRenderLink& link : snapshot.links) {
    names.insert(mapRenderKey(link.kind, link.renderId), link.id);
    remember(linkNames_, link.kind, link.renderId, link.id);
  }
  entityNames = std::move(names);
  identityPreparationId = scene.preparationId;
  identitySnapshot = &snapshot;
  identityRevisions = {snapshot.geometryRevision, snapshot.visualRevision};
}

const QString& MapBgfxLabels::nameOf(app::InfrastructureEntity kind, quint32 renderId, bool link) const {
  const QList<Name>& list = link ? linkNames_ : nodeNames_;
  if (renderId < static_cast<quint64>(list.size()) && list[renderId].kind == kind)
    return list[renderId].text;
  static const QString none;
  const auto found = entityNames.constFind(mapRenderKey(kind, renderId));
  return found != entityNames.cend() ? *found : none;
}

bool MapBgfxLabels::hasText(const QString& name, bool showName, bool showValue, const QList<double>* values,
                            const MapBgfxLabelValueFormat& format, quint32 index) {
  if (showName && !name.isEmpty())
    return true;
  return showValue && format.valid && values != nullptr && index < static_cast<quint64>(values->size()) &&
         std::isfinite((*values)[index]);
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
  if (blockSizes.size() >= maxBlockSizes)
    blockSizes.clear();
  blockSizes.insert(text, size);
  return size;
}

bool MapBgfxLabels::emitLabel(MapBgfxHudCanvas* canvas, MapBgfxGlyphAtlas* atlas, const Placed& label,
                              const QFont& font, const QFontMetricsF& metrics, std::uint32_t argb,
                              int* newGlyphs) {
  const QString& key = fontKey.isEmpty() ? font.key() : fontKey;
  const QStringList lines = label.text.split(QChar(u'\n'));
  QList<QList<MapBgfxGlyphAtlas::LineGlyph>> layouts;
  layouts.reserve(lines.size());
  // Every glyph of every line first, so a label is drawn whole or not at all.
  for (const QString& line : lines) {
    layouts.append(atlas->layoutLine(line, font, key));
    for (const MapBgfxGlyphAtlas::LineGlyph& glyph : layouts.last()) {
      if (atlas->glyphs.contains(glyph.key))
        continue;
      if (*newGlyphs >= maxNewGlyphsPerFrame)
        return false;
      if (!atlas->glyph(glyph.key, true).valid)
        return false;
      ++*newGlyphs;
    }
  }
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  double top = label.rect.y;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A line's width is its one-line block: measured once, then cached.
    const double left = label.rect.x + (label.rect.width - blockSize(lines[i], metrics).width()) * 0.5;
    for (const MapBgfxGlyphAtlas::LineGlyph& lg : layouts[i]) {
      const MapBgfxGlyphAtlas::Glyph g = atlas->glyph(lg.key, false);
      if (!g.valid || g.empty)
        continue;
      const double w = (g.right - g.left) * lg.scale;
      const double h = (g.bottom - g.top) * lg.scale;
      if (!(w > 0.0) || !(h > 0.0))
        continue;
      canvas->appendQuad(left + lg.x + g.left * lg.scale, top + lg.y + g.top * lg.scale, w, h, g.texLeft,
                         g.texTop, g.texRight, g.texBottom, abgr);
    }
    top += metrics.height();
  }
  return true;
}

}  // namespace velto::map
