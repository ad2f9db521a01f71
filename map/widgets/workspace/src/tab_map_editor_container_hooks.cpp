// What the editor container installs on the shared map surface and on the editing objects: the 2D
// overlay builder with its reuse of the last build during a pan, the globe overlay builder, the
// refresh of the cached visual state, the projection of the canvas entities per view mode with the
// terrain and globe resolvers, the label symbol rectangles and the HUD command handler.

#include <velto/app/hydraulic_data.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/map/map_bgfx_editor_overlay.h>
#include <velto/map/map_bgfx_globe_hud_controller.h>
#include <velto/map/map_bgfx_hud_text_cache.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_editor_controller.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_entity_pixmap_renderer.h>
#include <velto/map/map_model.h>
#include <velto/map/map_widget.h>
#include <velto/map/map_widget_hud_targets.h>
#include <velto/map/tab_map_editor_container.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::map {

namespace {

// Half away from zero, limited to the range of int.
int roundedPixel(double value) {
  // For example, 2.5 becomes 3 and -2.5 becomes -3.
  const double rounded = std::round(value);
  // The negated comparison also catches NaN, for which each comparison is false; it gives the
  // smallest int, as values below the range do. Converting such a value directly to int would be
  // undefined.
  if (!(rounded >= static_cast<double>(std::numeric_limits<int>::min())))
    return std::numeric_limits<int>::min();
  // Limiting before the cast keeps it defined: 3e9 becomes 2147483647.
  return static_cast<int>(std::min(rounded, static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

// Computes where an entity's icon lies around its anchor point and keeps each result, since the
// surface may ask for the same kind and size for many labels.
struct MapEditorContainer::LabelSymbols {
  MapEntityPixmapRenderer renderer;
  QHash<quint64, MapBgfxHudRect> memo;

  // Relative to the entity's anchor point; never forgotten, since the icons never change.
  MapBgfxHudRect rect(InfrastructureEntity kind, int size, bool centred) {
    // Packs the three inputs into separate bits: size in bits 0 to 31, centred in bit 32, kind
    // from bit 33. Size 24, centred, kind value 2 gives 24 + 4294967296 + 17179869184 =
    // 21474836504. The cast through quint32 keeps a negative size from spilling into the upper
    // bits.
    const quint64 key = static_cast<quint64>(static_cast<quint32>(size)) |
                        (centred ? (quint64{1} << 32) : 0) |
                        (static_cast<quint64>(static_cast<quint8>(kind)) << 33);
    if (const auto found = memo.constFind(key); found != memo.constEnd())
      return *found;
    const QString path = MapEntityPixmapRenderer::pixmapPathForEntity(kind);
    const QRectF r = centred ? renderer.centeredRect(QPointF(0.0, 0.0), path, size)
                             : renderer.bottomAnchoredRect(QPointF(0.0, 0.0), path, size);
    const MapBgfxHudRect result{r.x(), r.y(), r.width(), r.height()};
    memo.insert(key, result);
    return result;
  }
};

void MapEditorContainer::createLabelSymbols() {
  labelSymbols_ = std::make_shared<LabelSymbols>();
}

MapBgfxHudRect MapEditorContainer::symbolRect(InfrastructureEntity kind) {
  // The size comes from the cached visual state. A width of zero or less is replaced by 1, so the
  // renderer is not asked for an empty icon.
  return labelSymbols_->rect(kind, visualState_.entityWidth > 0 ? visualState_.entityWidth : 1, false);
}

MapBgfxHudRect MapEditorContainer::centredSymbolRect(InfrastructureEntity kind) {
  // A pipe's label sits on its line, where no icon is drawn.
  if (kind == InfrastructureEntity::Pipe)
    return MapBgfxHudRect{};
  return labelSymbols_->rect(kind, visualState_.entityWidth > 0 ? visualState_.entityWidth : 1, true);
}

void MapEditorContainer::installLabelSymbolRects() {
  // The callbacks read the visual state when they are called, so a new icon size takes effect
  // without installing them again.
  surface_->mapView().setLabelSymbolRects(
      [this](InfrastructureEntity kind) { return symbolRect(kind); },
      [this](InfrastructureEntity kind) { return centredSymbolRect(kind); });
}

void MapEditorContainer::refreshVisualState() {
  visualState_ = canvas_->visualState();
  // A fresh visual state also covers camera moves up to now, so both flags are cleared together.
  overlayDirty_ = false;
  cameraChanged_ = false;
}

// Tries to reuse the last overlay and otherwise builds a new one. Either way the result is an
// offset supplied by the overlay frame, which lets a reused build follow a pan.
QPointF MapEditorContainer::buildOverlay2d(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache,
                                           const MapBgfx2d::Camera& camera, const QSizeF& viewport) {
  // These values identify what the last build was made for. The pixel ratio, text cache generation
  // and tile selection revision are included because a change in them makes the old build unusable
  // even if the camera stands still.
  MapEditorOverlayFrame::View view;
  view.camera = camera;
  view.viewport = viewport;
  view.pixelRatio = textCache->devicePixelRatio;
  view.textCacheGeneration = textCache->generation;
  view.tileSelectionRevision = controller_->tileSelectionRevision();
  QPointF offset;
  // Reuse is out of the question while the overlay is dirty, as its content has changed and not
  // merely its position.
  if (!overlayDirty_ && overlayFrame_.reuse(view, cameraChanged_, &offset))
    return offset;

  // A full refresh includes the camera change. The cheaper branch handles a camera move that could
  // not be served by reuse and corrects only the coordinate under the pointer.
  if (overlayDirty_) {
    refreshVisualState();
  } else if (cameraChanged_) {
    cameraChanged_ = false;
    // The pointer stayed where it was on the screen while the map moved under it.
    if (visualState_.mouseCoordinateValid && model_) {
      const QPoint pointer(roundedPixel(visualState_.mousePosition.x()),
                           roundedPixel(visualState_.mousePosition.y()));
      visualState_.mouseCoordinate = model_->wgs84FromScreen(pointer, canvas_->size());
    }
  }
  const MapEditorViewportRenderState viewportState = canvas_->viewportRenderState();
  // Placement, floating marker, rectangle and move previews change with the pointer and not just
  // with the map, so a build containing one must not be shifted and shown again on a later pan.
  const bool reusable = !visualState_.creating && !visualState_.floatingMarkerVisible &&
                        !visualState_.moveActive && !viewportState.rectangleActive && !wholeNetworkMove_;
  // An empty snapshot stands in when there is no data object, so the builder always receives a
  // valid pointer. It is static and thus outlives the call.
  static const app::NetworkRenderSnapshot noNetwork;
  const app::NetworkRenderSnapshot* snapshot = data_ ? &data_->networkRenderSnapshot() : &noNetwork;
  ++overlayBuilds_;
  // The frame chooses the camera and viewport size and hands them to the callback, so the inputs
  // must use the widened values and not those of the view. The callback returns the canvas's
  // vertex count after the build.
  return overlayFrame_.build(view, reusable,
                             [&](const MapBgfx2d::Camera& widenedCamera, const QSizeF& widened) {
                               MapBgfxEditorOverlay::Inputs inputs;
                               inputs.viewport = widened;
                               inputs.camera = widenedCamera;
                               inputs.snapshot = snapshot;
                               inputs.visualState = &visualState_;
                               inputs.viewportState = &viewportState;
                               inputs.managementActive = !tools_->isEditNetworkSectionActive();
                               inputs.networkTranslated = wholeNetworkMove_;
                               inputs.networkTranslation = networkTranslation_;
                               overlay_->build(canvas, textCache, inputs);
                               return static_cast<std::size_t>(canvas->vertices.size());
                             });
}

int editorGlobeIconSize(double continuousZoom, int iconSizePercent) {
  // Up to zoom 16 the base is 10, then it grows by 10 per zoom level until it stays at 40 from
  // zoom 19. Zoom 17.5 gives 25, and at 150 percent that is 37.5, rounded to 38.
  const double base = std::min(std::max((continuousZoom - 16.0) * 10.0 + 10.0, 10.0), 40.0);
  const double size = std::round(double(iconSizePercent) * base / 100.0);
  // Keeps the icon at least one pixel wide. The negated test also turns NaN into 1, and a
  // percentage of 0 ends here too.
  if (!(size >= 1.0))
    return 1;
  return static_cast<int>(std::min(size, static_cast<double>(std::numeric_limits<int>::max())));
}

std::optional<model::CoordinateWGS84> MapEditorContainer::globeCoordinateAtScreen(
    const QPointF& point) const {
  model::CoordinateWGS84 coordinate;
  // Gives no value when there is no surface or when no terrain coordinate is found at the point,
  // so callers must handle a missing position.
  if (surface_ == nullptr || !surface_->mapView().terrainCoordinateAtScreen(point, &coordinate, true))
    return std::nullopt;
  return coordinate;
}

// Both resolvers hold a plain pointer to this container and ask the surface at the time of the
// call. The destructor replaces them with empty ones so that they cannot be called later.
void MapEditorContainer::installEditingResolvers() {
  canvas_->mapCanvasEntities()->setTerrainElevationResolver(
      [this](const model::CoordinateWGS84& coordinate) -> std::optional<double> {
        double height = 0.0;
        // Only elevations already in the cache are used. A missing or non-finite height becomes no
        // value, so it cannot enter an entity as a number.
        if (surface_ && surface_->mapView().cachedTerrainElevationAtCoordinate(coordinate, &height) &&
            std::isfinite(height))
          return height;
        return std::nullopt;
      });
  controller_->setGlobeCoordinateResolver([this](const QPointF& point, model::CoordinateWGS84* out) {
    return surface_ != nullptr && out != nullptr &&
           surface_->mapView().terrainCoordinateAtScreen(point, out, true);
  });
}

void MapEditorContainer::buildOverlayGlobe(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache,
                                           const MapBgfxMapView::GlobeProjection& projection,
                                           const MapBgfxMapView::GlobeAltitudeProjection& altitudeProjection,
                                           const QSizeF& viewport,
                                           const MapBgfxGlobeIconIndex::Frustum& frustum) {
  const MapEditorViewportRenderState viewportState = canvas_->viewportRenderState();
  // Without a model the zoom counts as 0, which gives the smallest base size of 10 before the
  // percentage is applied.
  const int iconSize = editorGlobeIconSize(model_ ? model_->view2dContinuousZoom() : 0.0,
                                           canvas_->mapCanvasEntities()->iconSizePercent());
  // Map Management shows its tile selection over the globe, not the network.
  const app::NetworkRenderSnapshot* snapshot =
      data_ && tools_->isEditNetworkSectionActive() ? &data_->networkRenderSnapshot() : nullptr;
  // While management is shown the state is not read and the flag stays set, so the refresh happens
  // on the first globe frame after returning to the network.
  if (snapshot && overlayDirty_) {
    visualState_ = canvas_->visualState();
    overlayDirty_ = false;
  }
  // The overlay's own placement previews project through the frame's camera.
  const MapCanvasGlobeProjection frameProjection(
      [this](const QPointF& point, const QSize&) { return globeCoordinateAtScreen(point); },
      [&projection](const model::CoordinateWGS84& coordinate, const QSize&) -> std::optional<QPointF> {
        // A coordinate that the frame's projection rejects yields no point, so a preview is not
        // placed at a meaningless position.
        MapBgfxHudPoint point;
        if (!projection(coordinate.longitude_deg, coordinate.latitude_deg, &point, nullptr))
          return std::nullopt;
        return QPointF(point.x, point.y);
      },
      {});
  ++globeOverlayBuilds_;
  // The frame projection is a local object that refers to this call's projection argument, so the
  // overlay may use both only during the call. The visual state is passed only together with a
  // network snapshot.
  overlay_->buildGlobe(canvas, textCache, viewportState, projection, snapshot, iconSize, viewport, frustum,
                       snapshot ? &visualState_ : nullptr, &frameProjection, altitudeProjection);
}

void MapEditorContainer::applyViewModeProjection(MapViewMode mode) {
  MapCanvasEntities* entities = canvas_->mapCanvasEntities();
  // The flat projection needs only the model. Each switch replaces the old projection object, and
  // the entities own the new one.
  if (mode != MapViewMode::Globe) {
    entities->setProjection(std::make_unique<MapCanvasFlatProjection>(model_));
    return;
  }
  // On the globe the tools find positions on the terrain as drawn and entities through the
  // overlay's icons, then the surface's picking.
  const auto coordinate = [this](const QPointF& point, const QSize&) {
    return globeCoordinateAtScreen(point);
  };
  const auto screen = [this](const model::CoordinateWGS84& c, const QSize&) -> std::optional<QPointF> {
    QPointF point;
    if (surface_ == nullptr || !surface_->mapView().globeCoordinateToScreen(c, &point))
      return std::nullopt;
    return point;
  };
  // The lambda copies the overlay's shared pointer, so the overlay stays alive as long as this
  // projection does. The surface pointer is read at each call instead.
  const auto hit = [this, overlay = overlay_](const QPointF& point,
                                              const QSize&) -> std::optional<InfrastructureEntityReference> {
    if (!surfaceActive_ || !surface_)
      return std::nullopt;
    // The overlay's icons are tested first because the editor draws them itself. Only when none is
    // hit is the surface asked, and its answer counts only with both a kind and an identifier.
    if (const auto icon = overlay->hitTestGlobeIcon(point))
      return icon;
    const MapBgfxEntityHit entity = surface_->mapView().hitTest(point);
    if (entity.kind != InfrastructureEntity::None && !entity.uuid.isNull())
      return InfrastructureEntityReference{entity.kind, entity.uuid};
    return std::nullopt;
  };
  entities->setProjection(std::make_unique<MapCanvasGlobeProjection>(coordinate, screen, hit));
}

void MapEditorContainer::handleHudCommand(const MapBgfxHud::Command& command) {
  // Downloads, legend and palette belong to the monitor.
  dispatchMapHudCommand(
      command, mapWidgetHudTargets(model_, map_, surface_, globeHud_, [this] { toggleFullscreen(true); }));
}

void MapEditorContainer::handleBgfxHudAction(int type, int value) {
  // The action arrives as a plain number, so values outside the range from ShowMap2d to
  // SetUndergroundMode are dropped before the cast to the enum. Accepted ones take the same path
  // as a click in the HUD.
  if (type < static_cast<int>(MapBgfxHud::Action::ShowMap2d) ||
      type > static_cast<int>(MapBgfxHud::Action::SetUndergroundMode))
    return;
  MapBgfxHud::Command command;
  command.action = static_cast<MapBgfxHud::Action>(type);
  command.value = value;
  handleHudCommand(command);
}

}  // namespace velto::map
