/*
 * Puts the GPU map view into a Qt widget and passes traffic both ways. Key, focus, resize, show,
 * hide and change events go to the view, which asks back through the host answers for size, font,
 * cursor and visibility. The constructor builds the view first, because signals, providers, key
 * texts and the embedded window all hang on it. Keyboard focus, the 2D scale bar and the one-time
 * help card are decided here.
 */
#include <velto/map/map_bgfx_surface.h>

#include <velto/config/gui_preferences.h>
#include <velto/map/geo_angles.h>
#include <velto/map/map_bgfx_globe_hud_controller.h>
#include <velto/map/map_model.h>
#include <velto/map/map_scale_distance.h>
#include <velto/units/unit_profile_manager.h>

#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace {

// These two strings address the stored flag; with either one changed, a store that already has the
// flag would show the help card once more.
const QString kHintsGroup = QStringLiteral("map_hints");
const QString kGlobeHelpShownKey = QStringLiteral("globe_controls_help_shown");

}  // namespace

MapBgfxSurface::MapBgfxSurface(MapModel* model, MapBgfxSurfaceSettings settings, QWidget* parent)
    : QWidget(parent), model(nullptr), settings(std::move(settings)) {
  setObjectName(QStringLiteral("velto-bgfx-monitor-surface"));
  view = std::make_unique<MapBgfxMapView>(model, this, MapBgfxMapView::RenderTarget::NativeWindow);
  connect(view.get(), &MapBgfxMapView::signalRendererReady, this, &MapBgfxSurface::signalRendererReady);
  connect(view.get(), &MapBgfxMapView::signalRendererFailed, this, &MapBgfxSurface::signalRendererFailed);
  connect(view.get(), &MapBgfxMapView::localizedPresentationRefreshRequested, this,
          &MapBgfxSurface::localizedPresentationRefreshRequested);
  if (this->settings.antialiasingSamples) {
    // The lambda holds its own copy of the function and calls it on each request, so a changed
    // setting is seen without installing the source again.
    view->setAntialiasingSamplesSource([source = this->settings.antialiasingSamples] { return source(); });
  }
  view->setHudImages(
      QImage(QStringLiteral(":/icon/crosshair.png")), QImage(QStringLiteral(":/icon/fullscreen.png")),
      QImage(QStringLiteral(":/icon/fullscreen_undo.png")), QImage(QStringLiteral(":/icon/zoom_in.png")),
      QImage(QStringLiteral(":/icon/zoom_out.png")));
  view->setHudScaleProvider(&MapBgfxSurface::scaleBar);
  view->setGlobeHudStateProvider([this](const MapModel& shown, QSize viewport, MapBgfxHud::Globe* globe) {
    // The modifier is read from the HUD on every call, so a change made by
    // updateHudNavigationKeys() shows up without a new provider.
    MapBgfxGlobeHudController::fillHudState(shown, viewport, *globe,
                                            view->hud().navigationKeys.orbitModifier);
  });
  // A change of the display units redraws the map when it is visible; a hidden map draws anew
  // when it is shown anyway.
  velto::units::UnitProfileManager::instance().context.subscribe(this, [this](std::uint64_t) {
    if (view && isVisible()) {
      view->requestRedraw();
    }
  });
  // The watcher below reports later changes only, so the current keys are handed over once here.
  updateHudNavigationKeys();
  if (this->settings.watchNavigationKeys) {
    this->settings.watchNavigationKeys(this, [this] { updateHudNavigationKeys(); });
  }
  // The parameter hides the member, which stays null up to here; maybeShowGlobeHelpOnce() returns
  // at once while it is null.
  this->model = model;
  if (model != nullptr) {
    connect(model, &MapModel::viewModeChanged, this, [this] { maybeShowGlobeHelpOnce(); });
  }
  setFocusPolicy(Qt::StrongFocus);
  QWidget* container = QWidget::createWindowContainer(view->nativeInputWindow(), this);
  auto* layout = new QVBoxLayout(this);
  // Without margins the native window covers the whole surface, so the size and global position
  // given as host answers hold for it too.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(container);
}

MapBgfxSurface::~MapBgfxSurface() {
  // reset() clears the pointer before it deletes the view, so a resize, hide or change event that
  // arrives during the deletion finds null and skips the view.
  view.reset();
}

// A named focus widget wins. Otherwise nothing happens if the native window already has the focus,
// since focusing the surface again would take it away. Failing both, the surface takes the focus
// first and then asks the native window to take over; until that happens, its own key handlers
// feed the view.
void MapBgfxSurface::focusNavigationInput(Qt::FocusReason reason) {
  if (!keyboardFocusWidget.isNull()) {
    keyboardFocusWidget->activateWindow();
    keyboardFocusWidget->setFocus(reason);
    return;
  }
  QWindow* native = view ? view->nativeInputWindow() : nullptr;
  if (native != nullptr && QGuiApplication::focusWindow() == native) {
    return;
  }
  activateWindow();
  setFocus(reason);
  // A native window that refuses focus (a focus widget was named and is gone) is not asked.
  if (native != nullptr && !native->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
    native->requestActivate();
  }
}

void MapBgfxSurface::setKeyboardFocusWidget(QWidget* widget) {
  // The QPointer turns null when the widget is destroyed, but the native window goes on refusing
  // focus until this is called again with null. In between, the surface itself takes the keys.
  keyboardFocusWidget = widget;
  view->setNativeWindowAcceptsFocus(widget == nullptr);
}

void MapBgfxSurface::updateHudNavigationKeys() {
  if (settings.navigationKeys) {
    view->setHudNavigationKeys(settings.navigationKeys());
  }
}

MapBgfxHud::ScaleBar MapBgfxSurface::scaleBar(double longitude1, double latitude1, double longitude2,
                                              double latitude2, double pixels) {
  const double lat1 = latitude1 * kDegToRad;
  const double lat2 = latitude2 * kDegToRad;
  // The sine is squared below, so a span across the antimeridian comes out right: 179 to -179
  // degrees gives half of -358, and sin(-179°) squared equals sin(1°) squared, as for a span of 2
  // degrees.
  const double sinLon = std::sin((longitude2 - longitude1) * kDegToRad / 2.0);
  const double sinLat = std::sin((lat2 - lat1) / 2.0);
  // std::clamp keeps a NaN, which then fails the finiteness check below.
  const double h = std::clamp(std::cos(lat1) * std::cos(lat2) * sinLon * sinLon + sinLat * sinLat, 0.0, 1.0);
  // Haversine distance on a sphere, in metres; the factor is twice the radius. From longitude 0 to
  // 0.01 on the equator, h is about 7.6e-9 and the distance about 1112 m.
  const double distance = std::asin(std::sqrt(h)) * 12742000.0;
  MapBgfxHud::ScaleBar bar;
  // The negated comparison catches NaN as well as zero, so the division below never sees either.
  if (!(distance > 0.0) || !std::isfinite(distance)) {
    return bar;
  }
  const MapScaleDistance chosen =
      MapScaleDistance::forMaximumDistance(distance, velto::units::UnitProfileManager::instance().context);
  if (chosen.metres > 0.0) {
    bar.valid = true;
    // Shrinks the span to the chosen length: if 1000 m is chosen for 1112 m over 200 pixels, the
    // bar is about 180 pixels long.
    bar.pixels = pixels * chosen.metres / distance;
    bar.text = chosen.label;
  }
  return bar;
}

bool MapBgfxSurface::mapViewVisible() const {
  return isVisible();
}

QFont MapBgfxSurface::mapViewFont() const {
  return font();
}

QPalette MapBgfxSurface::mapViewPalette() const {
  return palette();
}

Qt::LayoutDirection MapBgfxSurface::mapViewLayoutDirection() const {
  return layoutDirection();
}

void MapBgfxSurface::mapViewFocusNavigationInput(Qt::FocusReason reason) {
  focusNavigationInput(reason);
}

QSize MapBgfxSurface::mapViewLogicalSize() const {
  return size();
}

double MapBgfxSurface::mapViewDevicePixelRatio() const {
  return devicePixelRatioF();
}

QScreen* MapBgfxSurface::mapViewScreen() const {
  return screen();
}

QPoint MapBgfxSurface::mapViewGlobalPosition() const {
  return mapToGlobal(QPoint(0, 0));
}

void MapBgfxSurface::mapViewSetCursor(Qt::CursorShape shape) {
  // The arrow is the parent's cursor, not one of the surface's own.
  if (shape == Qt::ArrowCursor) {
    unsetCursor();
  } else {
    setCursor(shape);
  }
}

void MapBgfxSurface::keyPressEvent(QKeyEvent* event) {
  if (!view->handleKeyPress(event)) {
    // QWidget ignores keys it has no use for, which lets them travel on to the parent widget.
    QWidget::keyPressEvent(event);
  }
}

void MapBgfxSurface::keyReleaseEvent(QKeyEvent* event) {
  if (!view->handleKeyRelease(event)) {
    QWidget::keyReleaseEvent(event);
  }
}

void MapBgfxSurface::focusOutEvent(QFocusEvent* event) {
  // Handing the focus on to the map's own window (as focusNavigationInput does) loses nothing.
  if (QGuiApplication::focusWindow() != view->nativeInputWindow() ||
      QGuiApplication::applicationState() != Qt::ApplicationActive) {
    // Reached when the focus goes to any other window, including this widget's own top-level
    // window when a sibling takes it, and whenever the application is not active.
    view->handleFocusOut();
  }
  QWidget::focusOutEvent(event);
}

void MapBgfxSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (view) {
    view->handleHostResized();
  }
}

void MapBgfxSurface::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  view->handleHostShown();
  // isVisible() is already true during a show event, so this covers a surface shown with the globe
  // already selected.
  maybeShowGlobeHelpOnce();
}

void MapBgfxSurface::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (view) {
    view->handleHostHidden();
  }
}

void MapBgfxSurface::changeEvent(QEvent* event) {
  if (view) {
    view->handleHostChange(event->type());
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
      view->requestRedraw();
    }
  }
  QWidget::changeEvent(event);
}

// Runs on every show and every view mode change, because either can come last. If the map is in 2D
// or hidden, it returns before touching the preferences, so the one showing is kept for later.
void MapBgfxSurface::maybeShowGlobeHelpOnce() {
  if (model == nullptr || model->viewMode() != MapViewMode::Globe || !isVisible()) {
    return;
  }
  if (velto::config::GuiPreferences::value(kHintsGroup, kGlobeHelpShownKey).toBool(false)) {
    return;
  }
  // Written before the card shows: at most once per store, also when the write fails.
  velto::config::GuiPreferences::update(kHintsGroup, QJsonObject{{kGlobeHelpShownKey, true}});
  view->showHudGlobeHelpFor(kGlobeHelpSeconds);
}

// The result tells whether the command belongs here, not whether anything changed. The switches
// flip the state read from the view, so no second copy can drift from it.
bool MapBgfxSurface::applyGlobeDisplayCommand(const MapBgfxHud::Command& command) {
  using Action = MapBgfxHud::Action;
  switch (command.action) {
    case Action::ToggleTerrainWireframe:
      view->setTerrainWireframeVisible(!view->terrainWireframeVisible());
      return true;
    case Action::ToggleGlobeMapTiles:
      view->setMapTilesVisible(!view->mapTilesVisible());
      return true;
    case Action::ToggleTerrainHillshade:
      view->setTerrainHillshadeVisible(!view->terrainHillshadeVisible());
      return true;
    case Action::SetUndergroundMode:
      // The check relies on XRay being the lowest and Solid the highest enumerator; a mode added
      // outside that range would be ignored. A rejected value still counts as handled.
      if (command.value >= static_cast<int>(MapUndergroundMode::XRay) &&
          command.value <= static_cast<int>(MapUndergroundMode::Solid)) {
        view->setUndergroundMode(static_cast<MapUndergroundMode>(command.value));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace velto::map
