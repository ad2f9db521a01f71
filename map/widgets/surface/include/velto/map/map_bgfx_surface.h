#pragma once

// The one widget in front of the GPU map: owns the map view, answers its host questions from
// itself, embeds the view's native input window, routes keyboard focus, keeps the HUD's
// navigation key list current, gives the 2D scale bar its distance and shows the globe help card
// once per preference store. Everything else passes through to the view unchanged. GUI thread
// only.

#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_map_view.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velto::map {

class MapModel;

// What the surface reads from the application's settings, which live above the map library.
// Every function may be empty: the view's default then stands.
struct MapBgfxSurfaceSettings {
  // The map performance setting "antialiasing_samples", read anew on every call.
  std::function<int()> antialiasingSamples;
  // The navigation shortcuts and hold-modifier texts as the shortcut registry gives them.
  std::function<MapBgfxHud::NavigationKeys()> navigationKeys;
  // Calls `changed` after every change of a shortcut or hold modifier for as long as `receiver`
  // lives (the registry's change signals, connected with `receiver` as context).
  std::function<void(QObject* receiver, std::function<void()> changed)> watchNavigationKeys;
};

class MapBgfxSurface : public QWidget, public MapBgfxMapViewHost {
  Q_OBJECT

public:
  static constexpr double kGlobeHelpSeconds = 10.0;

  explicit MapBgfxSurface(MapModel* model, MapBgfxSurfaceSettings settings = {}, QWidget* parent = nullptr);
  ~MapBgfxSurface() override;

  // The view itself, for what the surface does not pass through (tests read its state).
  MapBgfxMapView& mapView() { return *view; }
  const MapBgfxMapView& mapView() const { return *view; }

  void focusNavigationInput(Qt::FocusReason reason);
  // Names the widget that takes keyboard focus for map navigation (null: the surface itself).
  // The native window accepts focus only while none is named.
  void setKeyboardFocusWidget(QWidget* widget);
  void updateHudNavigationKeys();
  // The 2D scale bar for a horizontal span between two geodetic points (degrees) that is
  // `pixels` logical pixels long.
  static MapBgfxHud::ScaleBar scaleBar(double longitude1, double latitude1, double longitude2,
                                       double latitude2, double pixels);

  // Host answers.
  bool mapViewVisible() const override;
  QFont mapViewFont() const override;
  QPalette mapViewPalette() const override;
  Qt::LayoutDirection mapViewLayoutDirection() const override;
  void mapViewFocusNavigationInput(Qt::FocusReason reason) override;
  QSize mapViewLogicalSize() const override;
  double mapViewDevicePixelRatio() const override;
  QScreen* mapViewScreen() const override;
  QPoint mapViewGlobalPosition() const override;
  void mapViewSetCursor(Qt::CursorShape shape) override;

  // Passed through to the view.
  QString graphicsApiName() const { return view->graphicsApiName(); }
  QString startupDiagnostics() const { return view->startupDiagnostics(); }
  QWindow* nativeInputWindow() const { return view->nativeInputWindow(); }
  MapBgfxEntityHit hitTest(const QPointF& point) const { return view->hitTest(point); }
  void setNavigationHandlers(MapBgfxMapView::KeyHandler keyPress, MapBgfxMapView::KeyHandler keyRelease,
                             std::function<void()> focusLoss) {
    view->setNavigationHandlers(std::move(keyPress), std::move(keyRelease), std::move(focusLoss));
  }
  void setNavigationWheelHandler(std::function<void(QWheelEvent*)> wheel) {
    view->setNavigationWheelHandler(std::move(wheel));
  }
  void setNavigationFrameHandler(std::function<void(double)> frame) {
    view->setNavigationFrameHandler(std::move(frame));
  }
  void setNavigationMouseHandlers(MapBgfxMapView::MouseHandler press, MapBgfxMapView::MouseHandler move,
                                  MapBgfxMapView::MouseHandler release) {
    view->setNavigationMouseHandlers(std::move(press), std::move(release), std::move(move));
  }
  void setNetworkSnapshot(const app::NetworkRenderSnapshot& snapshot) { view->setNetworkSnapshot(snapshot); }
  void setDistributionNetworkVisible(bool visible) { view->setDistributionNetworkVisible(visible); }
  void setHiddenEntityUuids(const QSet<QUuid>& uuids) { view->setHiddenEntityUuids(uuids); }
  void setNodeDeclutteringEnabled(bool enabled) { view->setNodeDeclutteringEnabled(enabled); }
  void setSymbology(const app::MapNetworkRenderSymbology& symbology) { view->setSymbology(symbology); }
  void setVisualControlSettings(const app::NetworkSymbologySettings& settings) {
    view->setVisualControlSettings(settings);
  }
  void setNetworkScreenTranslation(const QPointF& translation) {
    view->setNetworkScreenTranslation(translation);
  }
  void setTileRepository(MapTileRepository* repository) { view->setTileRepository(repository); }
  void setTerrainRepository(MapTerrainRepository* repository) { view->setTerrainRepository(repository); }
  bool terrainCoordinateAtScreen(const QPointF& point, model::CoordinateWGS84* out, bool requestMissing) {
    return view->terrainCoordinateAtScreen(point, out, requestMissing);
  }
  bool globeCoordinateToScreen(const model::CoordinateWGS84& coordinate, QPointF* out) const {
    return view->globeCoordinateToScreen(coordinate, out);
  }
  bool cachedTerrainElevationAtCoordinate(const model::CoordinateWGS84& coordinate, double* out) const {
    return view->cachedTerrainElevationAtCoordinate(coordinate, out);
  }
  bool globeSurfaceRayHitAtScreen(const QPointF& point, MapGlobeSurfaceHit* out) const {
    return view->globeSurfaceRayHitAtScreen(point, out);
  }
  bool globeSurfacePointAtScreen(const QPointF& point, GeoWgs84Ellipsoid::EcefPositionD* out) {
    return view->globeSurfacePointAtScreen(point, out);
  }
  void setUndergroundMode(MapUndergroundMode mode) { view->setUndergroundMode(mode); }
  // The HUD's globe display switches (wireframe, map tiles, hill shade, underground mode), as
  // every container applies them; false for any other command. An underground mode outside the
  // modes is ignored.
  bool applyGlobeDisplayCommand(const MapBgfxHud::Command& command);
  void setTerrainWireframeVisible(bool visible) { view->setTerrainWireframeVisible(visible); }
  bool terrainWireframeVisible() const { return view->terrainWireframeVisible(); }
  void setMapTilesVisible(bool visible) { view->setMapTilesVisible(visible); }
  bool mapTilesVisible() const { return view->mapTilesVisible(); }
  void setTerrainHillshadeVisible(bool visible) { view->setTerrainHillshadeVisible(visible); }
  bool terrainHillshadeVisible() const { return view->terrainHillshadeVisible(); }
  void setGlobeFlatEntityIconsEnabled(bool enabled) { view->setGlobeFlatEntityIconsEnabled(enabled); }
  void setGlobe3dIconsEnabled(bool enabled) { view->setGlobe3dIconsEnabled(enabled); }
  void setBackgroundOpacity(int percent) { view->setBackgroundOpacity(percent); }
  void setSelectedEntity(InfrastructureEntity kind, const QUuid& uuid) {
    view->setSelectedEntity(kind, uuid);
  }
  void setSimulationErrorEntities(const QHash<QUuid, InfrastructureEntity>& errors,
                                  const QSet<QUuid>& stale) {
    view->setSimulationErrorEntities(errors, stale);
  }
  void suspendForNativeWindowChange() { view->suspendForNativeWindowChange(); }
  void resumeAfterNativeWindowChange() { view->resumeAfterNativeWindowChange(); }
  void setHudActionHandler(MapBgfxMapView::HudActionHandler handler) {
    view->setHudActionHandler(std::move(handler));
  }
  void setHudGpsPosition(bool valid, double longitude, double latitude) {
    view->setHudGpsPosition(valid, longitude, latitude);
  }
  void setHudDownloadActivity(int mapTileActive, int mapTileQueued, int terrainActive, int terrainQueued) {
    view->setHudDownloadActivity(mapTileActive, mapTileQueued, terrainActive, terrainQueued);
  }
  void setHudFullscreen(bool fullscreen) { view->setHudFullscreen(fullscreen); }
  void setHudJoystick(QPointF deflection, bool active) { view->setHudJoystick(deflection, active); }
  void setHudNavigationGesture(int gesture) {
    view->setHudNavigationGesture(static_cast<MapBgfxHud::NavigationGesture>(gesture));
  }
  void setHudKeyboardPan(QPointF direction) { view->setHudKeyboardPan(direction); }
  void setHudLegend(const MapBgfxHud::Legend& legend) { view->setHudLegend(legend); }
  void closeHudPopup() { view->closeHudPopup(); }
  void setHudViewSwitchVisible(bool visible) { view->setHudViewSwitchVisible(visible); }
  void setLabelSettings(const MapLabelSettings& settings) { view->setLabelSettings(settings); }
  void setLabelValueFormats(const MapBgfxLabelValueFormat& node, const MapBgfxLabelValueFormat& link) {
    view->setLabelValueFormats(node, link);
  }
  void setLabelSymbolRects(MapBgfxLabels::SymbolRectFunction node, MapBgfxLabels::SymbolRectFunction link) {
    view->setLabelSymbolRects(std::move(node), std::move(link));
  }
  void requestRedraw() { view->requestRedraw(); }
  void setOverlayBuilder(MapBgfxMapView::OverlayBuilder builder) {
    view->setOverlayBuilder(std::move(builder));
  }
  void setGlobeOverlayBuilder(MapBgfxMapView::GlobeOverlayBuilder builder) {
    view->setGlobeOverlayBuilder(std::move(builder));
  }
  MapBgfxHudMouseResult handleHudMouseEvent(QMouseEvent* event) { return view->handleHudMouseEvent(event); }
  bool handleHudWheelEvent(QWheelEvent* event) { return view->handleHudWheelEvent(event); }
  bool handleHudKeyPress(QKeyEvent* event) { return view->handleHudKeyPress(event); }
  void setMapCursor(Qt::CursorShape shape) { view->setMapCursor(shape); }

signals:
  void signalRendererReady();
  void signalRendererFailed(const QString& message);
  void localizedPresentationRefreshRequested();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void maybeShowGlobeHelpOnce();

  std::unique_ptr<MapBgfxMapView> view;
  MapModel* model;
  QPointer<QWidget> keyboardFocusWidget;
  MapBgfxSurfaceSettings settings;
};

}  // namespace velto::map
