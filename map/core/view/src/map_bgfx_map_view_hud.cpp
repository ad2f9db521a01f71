// The map view's head-up display: its setters, the routing of keys, wheel and mouse to it, the
// deferred delivery of its commands, and the drawing of the host's overlay and of the HUD.

#include <velto/map/map_bgfx_map_view.h>

#include <velto/map/map_render_diagnostics.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace velto::map {

// Feeds state, input and frame geometry to one HUD object and draws the canvas it fills. The
// setters change that object and request a redraw where one is needed; the event handlers
// translate Qt input into calls on it, then collect the commands it queued. postHudCommands passes
// those to the installed handler from the event loop, not from inside the event being handled.
// Within a frame composeOverlayAndHud draws the 2D overlay first, the labels next and the HUD on
// top, with the overlay and the HUD each using their own canvas, text cache and GPU object.
void MapBgfxMapView::setHudActionHandler(HudActionHandler handler) {
  hudAction_ = std::move(handler);
}

void MapBgfxMapView::setHudLegend(const MapBgfxHud::Legend& legend) {
  requestRedraw();
  hud_.setLegend(legend);
}

void MapBgfxMapView::closeHudPopup() {
  requestRedraw();
  hud_.closePopup();
}

void MapBgfxMapView::setHudViewSwitchVisible(bool visible) {
  requestRedraw();
  hud_.viewSwitchVisible = visible;
}

void MapBgfxMapView::setHudGpsPosition(bool valid, double longitude, double latitude) {
  requestRedraw();
  hud_.setGps(valid, longitude, latitude);
}

void MapBgfxMapView::setHudDownloadActivity(int mapTileActive, int mapTileQueued, int terrainActive,
                                            int terrainQueued) {
  const std::array<int, 4> counts{mapTileActive, mapTileQueued, terrainActive, terrainQueued};
  // Repeated reports of the same four counts cost no frame. The fall to all zeros is itself a
  // change, so the HUD is still drawn once more after the last download ends.
  if (counts != hudDownloads_) {
    requestRedraw();
  }
  hudDownloads_ = counts;
  hud_.setDownloadActivity(mapTileActive, mapTileQueued, terrainActive, terrainQueued);
}

void MapBgfxMapView::setHudFullscreen(bool fullscreen) {
  requestRedraw();
  hud_.setFullscreen(fullscreen);
}

void MapBgfxMapView::setHudJoystick(QPointF deflection, bool active) {
  requestRedraw();
  hud_.setJoystick(deflection, active);
}

void MapBgfxMapView::setHudNavigationGesture(MapBgfxHud::NavigationGesture gesture) {
  requestRedraw();
  hud_.navigationGesture = gesture;
}

void MapBgfxMapView::showHudGlobeHelpFor(double seconds) {
  requestRedraw();
  hud_.showGlobeHelpFor(seconds);
}

void MapBgfxMapView::setHudKeyboardPan(QPointF direction) {
  requestRedraw();
  hud_.keyboardPan = direction;
}

void MapBgfxMapView::setHudImages(QImage crosshair, QImage fullscreen, QImage fullscreenExit, QImage zoomIn,
                                  QImage zoomOut) {
  hud_.setImages(std::move(crosshair), std::move(fullscreen), std::move(fullscreenExit), std::move(zoomIn),
                 std::move(zoomOut));
  requestRedraw();
}

void MapBgfxMapView::setHudNavigationKeys(const MapBgfxHud::NavigationKeys& keys) {
  hud_.navigationKeys = keys;
  requestRedraw();
}

void MapBgfxMapView::setHudScaleProvider(MapBgfxHud::ScaleProvider provider) {
  hud_.scaleProvider = std::move(provider);
  requestRedraw();
}

void MapBgfxMapView::setGlobeHudStateProvider(GlobeHudStateProvider provider) {
  globeHudStateProvider_ = std::move(provider);
  requestRedraw();
}

void MapBgfxMapView::setOverlayBuilder(OverlayBuilder builder) {
  requestRedraw();
  overlayBuilder_ = std::move(builder);
}

bool MapBgfxMapView::hudEnabled() const {
  return host_ != nullptr && host_->mapViewHudEnabled();
}

// Elapsed milliseconds as seconds, so 1500 becomes 1.5. The HUD and the label placer are both
// given this clock, which keeps their times comparable.
double MapBgfxMapView::hudTimeSeconds() const {
  return static_cast<double>(hudClock_.elapsed()) / 1000.0;
}

// Without a host or with the HUD switched off the answer is false, whatever state the HUD was left
// in. Help counts only when it is timed: help shown with a duration of 0 does not keep frames
// coming.
bool MapBgfxMapView::hudKeepsDrawing() const {
  if (!hudEnabled()) {
    return false;
  }
  const bool downloads =
      std::any_of(hudDownloads_.cbegin(), hudDownloads_.cend(), [](int n) { return n > 0; });
  return downloads || hud_.tooltipPending || (hud_.globe.active && hud_.globe.meshBuilding) ||
         hud_.meshPanelVisible || (hud_.helpVisible && hud_.helpDuration > 0.0);
}

// closePopup stands last because it acts as well as answers: the short-circuit keeps it from
// running for any key but Escape, or while the HUD or the backend is not available. Its return
// value becomes the result, so the caller learns whether the key was used.
bool MapBgfxMapView::escapeClosesHudPopup(QKeyEvent* event) {
  return hudEnabled() && event != nullptr && backendReady_ && event->key() == Qt::Key_Escape &&
         hud_.closePopup();
}

bool MapBgfxMapView::handleHudKeyPress(QKeyEvent* event) {
  requestRedraw();
  return escapeClosesHudPopup(event);
}

// The zero-delay timer runs once control is back in the event loop, so a handler may change the
// view or the HUD without re-entering the call that produced the command. With this view as the
// timer's context, nothing is delivered after the view is destroyed.
void MapBgfxMapView::postHudCommands(QList<MapBgfxHud::Command> commands) {
  if (commands.isEmpty() || !hudAction_) {
    return;
  }
  // Copies of the handler and the commands: replacing the handler meanwhile changes nothing.
  QTimer::singleShot(0, this, [handler = hudAction_, commands = std::move(commands)]() {
    for (const MapBgfxHud::Command& command : commands) {
      handler(command);
    }
  });
}

// The queue is taken even when no handler is installed; postHudCommands then drops the commands,
// so they are not delivered late to a handler set afterwards.
void MapBgfxMapView::dispatchHudCommands() {
  postHudCommands(hud_.takeCommands());
}

// Tells the caller two separate things: overHud says that the point lies where the HUD blocks
// input, consumed that the event has been used. A disabled HUD, a null event or an unready backend
// gives the default result.
MapBgfxHudMouseResult MapBgfxMapView::handleHudMouseEvent(QMouseEvent* event) {
  MapBgfxHudMouseResult result;
  if (!hudEnabled() || event == nullptr || !backendReady_) {
    return result;
  }
  const QPointF at = event->position();
  // Asked before the event is passed on, so overHud describes the HUD as it was when the event
  // arrived, even if a press then closes what lay under the pointer.
  result.overHud = hud_.blocksInput(at.x(), at.y());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a fast pair to a widget as a double click. Handling it as a
    // press keeps quick repeated clicks on a HUD button from losing every other one.
    case QEvent::MouseButtonDblClick:
      requestRedraw();
      if (event->button() == Qt::LeftButton) {
        result.consumed = hud_.mousePress(at.x(), at.y());
      } else if (event->button() == Qt::RightButton) {
        result.consumed = hud_.mousePressRight(at.x(), at.y());
      } else {
        // Other buttons have no HUD action, but over the HUD they still count as consumed, which
        // lets the caller keep them from the map underneath.
        result.consumed = result.overHud;
      }
      dispatchHudCommands();
      break;
    case QEvent::MouseButtonRelease:
      requestRedraw();
      if (event->button() == Qt::LeftButton) {
        MapBgfxHud::Command command;
        // A release can return one command directly besides those in the queue. It is posted
        // first, ahead of the queued ones.
        if (hud_.mouseRelease(at.x(), at.y(), &result.consumed, &command) != MapBgfxHud::Action::None) {
          postHudCommands({command});
        }
        dispatchHudCommands();
      } else {
        result.consumed = result.overHud;
      }
      break;
    case QEvent::MouseMove: {
      result.consumed = hud_.mouseMove(at.x(), at.y());
      dispatchHudCommands();
      // The cursor is read after mouseMove, so it reflects the new pointer position.
      switch (hud_.cursor()) {
        case MapBgfxHud::Cursor::PointingHand:
          result.cursor = Qt::PointingHandCursor;
          break;
        case MapBgfxHud::Cursor::Cross:
          result.cursor = Qt::CrossCursor;
          break;
        default:
          result.cursor = Qt::ArrowCursor;
          break;
      }
      // Moving off the HUD redraws once more; moving over open map redraws nothing.
      const bool interacting = result.consumed || result.overHud || result.cursor != Qt::ArrowCursor;
      if (interacting || hudHover_) {
        requestRedraw();
      }
      hudHover_ = interacting;
      break;
    }
    default:
      break;
  }
  return result;
}

bool MapBgfxMapView::handleHudWheelEvent(QWheelEvent* event) {
  requestRedraw();
  if (!hudEnabled() || event == nullptr || !backendReady_) {
    return false;
  }
  const QPointF at = event->position();
  // The wheel_ test is part of the condition: without that handler the event falls through to the
  // HUD's own wheel handling below.
  if (hud_.wheelZoomsAtCrosshair(at.x(), at.y()) && wheel_) {
    // Zoom about the crosshair: the same wheel, moved to the centre of the view.
    const QSize size = viewLogicalPixels();
    const QPointF centre = QPointF(std::max(size.width(), 1), std::max(size.height(), 1)) * 0.5;
    // The global position moves by the same amount as the local one, so the two stay consistent: a
    // wheel at (10, 20) with global (110, 220) and a centre of (400, 300) gets global (500, 500).
    QWheelEvent moved(centre, event->globalPosition() - at + centre, event->pixelDelta(), event->angleDelta(),
                      event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                      event->source(), QPointingDevice::primaryPointingDevice());
    wheel_(&moved);
    // Reported as consumed because wheel_ has already acted on the moved copy; passing the
    // original on as well would zoom twice.
    return true;
  }
  const bool consumed = hud_.mouseWheel(at.x(), at.y(), event->angleDelta().y());
  dispatchHudCommands();
  return consumed;
}

// Runs before any text is laid out in a frame, since the view may have moved to a screen with
// another pixel ratio or DPI. Without a screen the cache keeps its previous DPI.
void MapBgfxMapView::prepareTextCache(MapBgfxHudTextCache& cache) const {
  cache.setDevicePixelRatio(viewDevicePixelRatio());
  if (QScreen* screen = viewScreen(); screen != nullptr) {
    cache.setLogicalDpi(screen->logicalDotsPerInch());
  }
}

void MapBgfxMapView::renderOverlay(const QSizeF& size, const MapBgfx2d::Camera& camera) {
  if (!overlayBuilder_ || !overlayGpu_.ready()) {
    return;
  }
  prepareTextCache(overlayTextCache_);
  // A builder that draws nothing shows its last content again (shifted by the offset it returns);
  // a builder that draws clears the canvas first.
  overlayCanvas_.solidUv = overlayTextCache_.whiteUv;
  const QPointF offset = overlayBuilder_(&overlayCanvas_, &overlayTextCache_, camera, size);
  overlayGpu_.uploadAtlas(&overlayTextCache_);
  overlayGpu_.draw(viewRange_.first, overlayCanvas_, size, offset);
}

// Works without a model or a host by falling back to a default view state, layout direction 0 and
// a default palette. The order build, upload, draw matters: the build fills the canvas and may add
// glyphs that the draw needs in the atlas.
void MapBgfxMapView::renderHud(const QSizeF& size, const MapBgfx2d::Camera& camera) {
  const MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::BgfxHud);
  if (!hudGpu_.ready()) {
    return;
  }
  prepareTextCache(hudTextCache_);
  const MapCameraViewState view = model_ != nullptr ? model_->cameraViewState() : MapCameraViewState{};
  const bool view2d = view.viewMode != MapViewMode::Globe;
  const bool globeReady = globeSurfaceReady_;
  hud_.setViewMode(view2d, globeReady);

  MapBgfxHud::FrameInputs inputs;
  inputs.size = size;
  inputs.layoutDirection = host_ != nullptr ? static_cast<int>(host_->mapViewLayoutDirection()) : 0;
  inputs.view2d = view2d;
  inputs.centerX = camera.centerX;
  inputs.centerY = camera.centerY;
  inputs.worldSize = camera.worldSize;
  inputs.viewportWidth = camera.viewportWidth;
  inputs.viewportHeight = camera.viewportHeight;
  inputs.timeSeconds = hudTimeSeconds();

  // The flag is true only for a globe view whose surface is ready, so a globe still waiting for
  // its surface is not presented as active.
  hud_.setGlobe(globeHudState(!view2d && globeReady));

  const MapBgfxHud::Palette palette =
      MapBgfxHud::Palette::fromQPalette(host_ != nullptr ? host_->mapViewPalette() : QPalette());
  hud_.build(&hudCanvas_, &hudTextCache_, inputs, palette);
  hudGpu_.uploadAtlas(&hudTextCache_);
  hudGpu_.draw(viewRange_.first, hudCanvas_, size, QPointF());
}

void MapBgfxMapView::composeOverlayAndHud(const MapCameraViewState& camera, const QSizeF& logical) {
  // Built in both view modes because the HUD takes its centre, world size and viewport from it
  // even over the globe.
  const MapBgfx2d::Camera camera2d = MapBgfx2d::cameraFor(
      camera.centerLon, camera.centerLat, camera.view2dContinuousZoom, logical.width(), logical.height());
  if (camera.viewMode == MapViewMode::View2d) {
    renderOverlay(logical, camera2d);
    if (distributionNetworkVisible_) {
      renderLabels(logical, networkCamera(camera2d),
                   MapBgfx2dSymbology::sizes(symbology_, camera.centerLat, camera.view2dContinuousZoom));
    }
  }
  // Outside the 2D branch on purpose: the HUD is shown over the globe too, and a panorama hides
  // the HUD alone.
  if (hudEnabled() && !panoramaShown()) {
    renderHud(logical, camera2d);
  }
}

}  // namespace velto::map
