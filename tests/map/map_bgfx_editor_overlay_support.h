/*
 * Supplies nodes and links with fresh ids, and a scene that owns all that an overlay build reads
 * and writes. The inputs point at the scene's own snapshot and states, so a test edits those
 * members and calls build again without rewiring anything.
 */
#pragma once

// A small network, editor state and a 2D camera for the editor overlay's tests and benchmarks:
// 100 logical pixels per degree around longitude 0, latitude 0 at the centre of 800 × 600.

#include <velto/map/map_bgfx_editor_icons.h>
#include <velto/map/map_bgfx_editor_overlay.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QUuid>

namespace velto::map::testing_support {

inline app::NetworkRenderNode renderNode(InfrastructureEntity kind, double lon, double lat) {
  app::NetworkRenderNode node;
  node.uuid = QUuid::createUuid();
  node.kind = kind;
  node.coordinate.longitude_deg = lon;
  node.coordinate.latitude_deg = lat;
  return node;
}

inline app::NetworkRenderLink renderLink(InfrastructureEntity kind, QList<std::pair<double, double>> points) {
  app::NetworkRenderLink link;
  link.uuid = QUuid::createUuid();
  link.kind = kind;
  for (const auto& [lon, lat] : points) {
    model::CoordinateWGS84 c;
    c.longitude_deg = lon;
    c.latitude_deg = lat;
    link.points.append(c);
  }
  return link;
}

// The icon provider captures this and the inputs hold addresses of members, so a copied scene
// would still refer to the one it came from; construct it in place and keep it there.
struct OverlayScene {
  OverlayScene() {
    overlay.iconProvider = [this](MapBgfxHudTextCache* cache, InfrastructureEntity kind, const QString& path,
                                  int size, MapBgfxEditorHighlight highlight) {
      return icons.icon(cache, kind, path, size, highlight);
    };
    inputs.viewport = QSizeF(800, 600);
    // The camera is centred at the middle of the world, and 360 degrees across 36000 pixels gives
    // the 100 per degree. Longitude 1 therefore lands at x = 400 + 100 = 500.
    inputs.camera = MapBgfx2d::Camera{0.5, 0.5, 36000.0, 800.0, 600.0};
    inputs.snapshot = &snapshot;
    inputs.visualState = &visual;
    inputs.viewportState = &viewport;
  }

  void build() { overlay.build(&canvas, &cache, inputs); }

  MapBgfxHudTextCache cache{2048};
  MapBgfxHudCanvas canvas;
  // Declared before the overlay, so it is destroyed after the provider that calls it.
  MapBgfxEditorIcons icons;
  MapBgfxEditorOverlay overlay;
  app::NetworkRenderSnapshot snapshot;
  MapEditorVisualState visual;
  MapEditorViewportRenderState viewport;
  MapBgfxEditorOverlay::Inputs inputs;
};

}  // namespace velto::map::testing_support
