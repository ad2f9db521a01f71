#pragma once

// Networks for the label tests and benchmark, laid out in screen pixels: the camera maps world
// units to pixels one to one at a fixed scale, so every position given is a screen position.

#include <velto/map/map_bgfx_labels.h>

#include <QFont>
#include <QPointF>
#include <QSet>

#include <optional>

namespace velto::map::test {

using app::InfrastructureEntity;
inline constexpr double kLabelScale = 1048576.0;  // pixels per world unit: positions stay exact

inline QFont labelFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  return font;
}

// Node symbols are 6 × 6 squares around the point; pumps and valves 10 × 10 around the anchor;
// pipes have none.
inline MapBgfxHudRect nodeSymbol(InfrastructureEntity) {
  return {-3, -3, 6, 6};
}
inline MapBgfxHudRect linkSymbol(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::Pipe ? MapBgfxHudRect{} : MapBgfxHudRect{-5, -5, 10, 10};
}

// A network drawn in an area of the given size.
struct LabelNetwork {
  double width = 400;
  double height = 300;
  app::NetworkRenderSnapshot snapshot;
  MapBgfx2dScene scene;
  QList<double> nodeValues;
  QList<double> linkValues;
  QSet<quint64> hidden;

  explicit LabelNetwork(double w = 400, double h = 300) : width(w), height(h) {
    snapshot.geometryRevision = 1;
    snapshot.visualRevision = 1;
    scene.prepared = true;
    scene.preparationId = MapBgfx2dScene::takePreparationId();
  }
  MapBgfx2d::WorldPoint world(double x, double y) const {
    return {0.5 + (x - width / 2) / kLabelScale, 0.5 + (y - height / 2) / kLabelScale};
  }
  // Without an id the node is called N and its render id.
  quint32 node(InfrastructureEntity kind, double x, double y, std::optional<QString> id = std::nullopt) {
    const auto renderId = static_cast<quint32>(snapshot.nodes.size() + 1);
    app::NetworkRenderNode n;
    n.renderId = renderId;
    n.id = id ? *id : QStringLiteral("N%1").arg(renderId);
    n.kind = kind;
    snapshot.nodes.append(n);
    const MapBgfx2d::WorldPoint p = world(x, y);
    scene.nodes.append({p.x, p.y, renderId, kind, kind == InfrastructureEntity::Junction});
    return renderId;
  }
  // A link of its own, or one more polyline of an existing link when renderId is given.
  quint32 link(InfrastructureEntity kind, const QList<QPointF>& points,
               std::optional<QString> id = std::nullopt, quint32 renderId = 0) {
    if (renderId == 0) {
      renderId = static_cast<quint32>(snapshot.links.size() + 1);
      app::NetworkRenderLink l;
      l.renderId = renderId;
      l.id = id ? *id : QStringLiteral("L%1").arg(renderId);
      l.kind = kind;
      snapshot.links.append(l);
    }
    MapBgfx2dPolyline polyline;
    polyline.renderId = renderId;
    polyline.kind = kind;
    polyline.pipe = kind == InfrastructureEntity::Pipe;
    for (const QPointF& p : points)
      polyline.points.append(world(p.x(), p.y()));
    scene.links.append(polyline);
    return renderId;
  }
  MapBgfxLabels::Inputs inputs() const {
    MapBgfxLabels::Inputs in;
    in.size = QSizeF(width, height);
    in.camera = {0.5, 0.5, kLabelScale, width, height};
    in.scene = &scene;
    in.snapshot = &snapshot;
    in.settings.showNodeIds = true;
    in.settings.showLinkIds = true;
    in.nodeValues = &nodeValues;
    in.linkValues = &linkValues;
    in.hiddenKeys = &hidden;
    in.nodeSymbolRect = nodeSymbol;
    in.linkSymbolRect = linkSymbol;
    in.font = labelFont();
    return in;
  }
};

}  // namespace velto::map::test
