#pragma once

// The monitor side of the map tab: owns the one map surface and the one navigation input, the
// monitor sidebar and the globe HUD controller. While the monitor modes are current it drives the
// surface (network snapshot, selection, error markers, GPS position, download counters) and
// watches the renderer start; in editor mode it lends the surface to the editor and pushes
// nothing. GUI thread only.

#include <velto/app/infrastructure_entity.h>
#include <velto/app/network_symbology_palette.h>
#include <velto/app/network_symbology_settings.h>
#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_map_view.h>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMouseEvent;
class QShortcut;
class QStackedLayout;
class QTimer;

namespace velto::app {
class HydraulicData;
}

namespace velto::map {

class GpsProvider;
class MapBgfxEditorIcons;
class MapBgfxEditorOverlay;
class MapBgfxGlobeHudController;
class MapBgfxSurface;
class MapNetworkSymbologyResolver;
class MapModeToolPanel;
class MapModel;
class MapMonitorMenuWidget;
class MapNavigationWidget;
class MapTerrainRepository;
class MapTileRepository;
class MapWidget;
struct MapUpstreamActivity;

// Clamps the monitor's symbology sizes, opacities and radii into their ranges, in place; metrics,
// palettes and units stay. A flow-arrow size of 0 or less switches the arrows off.
void normalizeMonitorSymbology(app::NetworkSymbologySettings& settings);

// The side in pixels of the monitor's flat entity icons on the globe: 10 up to 2D zoom 16, growing
// to 40 at zoom 19, scaled by the navigation panel's icon size percent, at least 1.
int monitorGlobeIconSize(double continuousZoom, int iconSizePercent);

class MapMonitorContainer : public QWidget {
  Q_OBJECT

public:
  enum class RendererStatusKind : int { Starting = 0, Failed = 1, TimedOut = 2 };
  static constexpr int kRendererWatchdogMs = 10000;
  static constexpr int kDownloadActivityIntervalMs = 400;

  // Only the model and the data are required; the repositories and the GPS provider may be null,
  // which leaves their connections and requests out. None is owned.
  MapMonitorContainer(GpsProvider* gps, MapModel* model, MapTileRepository* tiles,
                      MapTerrainRepository* terrain, app::HydraulicData* data, QWidget* parent = nullptr);
  ~MapMonitorContainer() override;

  MapWidget* mapWidget() const { return mapWidget_; }
  MapBgfxSurface* surface() const { return surface_; }
  MapMonitorMenuWidget* menu() const { return menu_; }
  MapNavigationWidget* navigationWidget() const;
  MapModeToolPanel* toolPanel() const { return toolPanel_; }
  QLabel* statusLabel() const { return statusLabel_; }
  QShortcut* fullscreenShortcut() const { return fullscreenShortcut_; }
  QTimer* downloadActivityTimer() const { return activityTimer_; }
  QWidget* viewport() const { return viewport_; }

  bool rendererReady() const { return rendererReady_; }
  RendererStatusKind rendererStatusKind() const { return statusKind_; }
  bool editorMode() const { return editorMode_; }
  bool basemapOnly() const { return basemapOnly_; }
  bool hudFullscreen() const { return hudFullscreen_; }
  int networkBackgroundOpacity() const { return backgroundOpacity_; }
  int iconSizePercent() const { return iconSizePercent_; }
  app::InfrastructureEntity selectedKind() const { return selectedKind_; }
  QUuid selectedUuid() const { return selectedUuid_; }

  // Percent, clamped into 0..100; the surface follows the navigation panel's own signal.
  void setNetworkBackgroundOpacity(int percent);
  void setEditorMode(bool on);
  // The widget that gets the map input in editor mode (not owned; null forgets it).
  void setEditorInputCanvas(QWidget* canvas) { editorCanvas_ = canvas; }
  void setBasemapOnly(bool on);
  void activateMonitorSurface();
  void applyMonitorDiagnostics();
  // The overlay that draws the flat entity icons on the globe; made by the first activation.
  const MapBgfxEditorOverlay* globeOverlay() const { return globeOverlay_.get(); }

  // Input routing: selection through the network model, hover and the cursor.
  bool selectNetworkEntity(quint32 renderId, app::InfrastructureEntity kind, const QUuid& uuid);
  bool selectBgfxNetworkEntityAt(const QPointF& pos);
  bool networkHovered() const { return networkHovered_; }
  // The surface's HUD action handler.
  void handleHudCommand(const MapBgfxHud::Command& command);

  // Symbology: the full path (ranges, resolution, legend and label formats) and the coalesced
  // fast path of size changes, which hands the surface the settings record only.
  static constexpr int kSymbologyCoalesceMs = 16;
  const app::NetworkSymbologySettings& symbologySettings() const { return symbology_; }
  void applySymbology();
  void applyVisualControlSymbology();
  void applyPaletteSymbology();
  void pushBgfxLegend(const app::NetworkSymbologyRanges& ranges);
  void refreshBgfxLegend();
  void refreshHudLegendText();
  // How often each path reached the surface (render diagnostics and tests).
  int symbologyFullApplies() const { return fullApplies_; }
  int symbologyFastApplies() const { return fastApplies_; }
  bool symbologyRefreshPending() const { return refreshPending_; }
  // Runs a coalesced size refresh now rather than at the end of its interval.
  void flushSymbologyRefresh() { runVisualControlRefresh(); }

  // Runs the renderer start watchdog now (tests: the watchdog interval is long).
  void fireRendererWatchdogForTest() { onRendererWatchdog(); }

public slots:
  void applyMapFullscreen(bool on);
  void setNodePalette(velto::app::NetworkSymbologyPalette palette, bool flipped);
  void setLinkPalette(velto::app::NetworkSymbologyPalette palette, bool flipped);
  void setHeatmapPalette(velto::app::NetworkSymbologyPalette palette, bool flipped);

signals:
  void signalMapFullscreenRequested(bool on);
  void signalShowMapLegendNode(velto::app::VisualNode visual);
  void signalShowMapLegendLink(velto::app::VisualLink visual);
  void signalShowMapLegendHeatmap(velto::app::VisualHeatmap visual);
  void signalNodePaletteChanged(velto::app::NetworkSymbologyPalette palette, bool flipped);
  void signalLinkPaletteChanged(velto::app::NetworkSymbologyPalette palette, bool flipped);
  void signalHeatmapPaletteChanged(velto::app::NetworkSymbologyPalette palette, bool flipped);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void initSymbology();
  void connectSymbology();
  void connectMenu();
  void runVisualControlRefresh();
  void markSymbologyDirty();
  void chooseHudMetric(int kind, int value);
  void buildSurface();
  void installSurfaceHandlers();
  void buildGlobeOverlay(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache,
                         const MapBgfxMapView::GlobeProjection& projection,
                         const MapBgfxMapView::GlobeAltitudeProjection& altitudeProjection,
                         const QSizeF& size, const MapBgfxGlobeIconIndex::Frustum& frustum);
  void connectData();
  // Offers on the menu the water-quality metrics the current run has values for.
  void offerWaterQualityOfRun();
  void connectRepositories();
  void connectShortcut();
  void updateNetworkPresence();
  void pushNetworkSnapshot();
  void rememberSelection(app::InfrastructureEntity kind, const QUuid& uuid);
  void storeActivity(bool tiles, const MapUpstreamActivity& activity);
  void refreshBgfxDownloadActivity();
  void pushBgfxDownloadActivity();
  void onRendererReady();
  void onRendererFailed(const QString& message);
  void onRendererWatchdog();
  void showRendererStatus(RendererStatusKind kind, const QString& detail);
  void refreshRendererStatusText();
  void setBgfxFullscreen(bool on);
  // The commands only the monitor takes: downloads, legend metric and palette.
  void handleMonitorHudCommand(const MapBgfxHud::Command& command);
  void toggleFullscreen(bool fromHud);
  void switchFullscreen(bool on);
  void setNetworkHovered(bool hovered);
  void updateNetworkHover(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void applyMapHoverCursor();
  bool routeBgfxHudMouseEvent(QMouseEvent* event, bool* overHud);
  void updateShortcutEnabled();
  // True when the monitor may push to the surface now.
  bool drivesSurface() const { return surface_ && !editorMode_ && !basemapOnly_; }

  GpsProvider* gps_;
  MapModel* model_;
  MapTileRepository* tiles_;
  MapTerrainRepository* terrain_;
  app::HydraulicData* data_;

  QWidget* viewport_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  MapWidget* mapWidget_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  MapMonitorMenuWidget* menu_ = nullptr;
  MapModeToolPanel* toolPanel_ = nullptr;
  MapBgfxSurface* surface_ = nullptr;
  MapBgfxGlobeHudController* hudController_ = nullptr;
  QTimer* activityTimer_ = nullptr;
  QShortcut* fullscreenShortcut_ = nullptr;
  QPointer<QWidget> editorCanvas_;
  std::shared_ptr<MapBgfxEditorIcons> globeIcons_;
  std::shared_ptr<MapBgfxEditorOverlay> globeOverlay_;

  RendererStatusKind statusKind_ = RendererStatusKind::Starting;
  QString statusDetail_;
  bool rendererReady_ = false;
  bool editorMode_ = false;
  bool basemapOnly_ = false;
  bool hudFullscreen_ = false;
  bool networkHovered_ = false;
  Qt::CursorShape hudCursor_ = Qt::ArrowCursor;
  bool nodeDecluttering_ = true;
  int backgroundOpacity_ = 0;
  int iconSizePercent_ = 100;
  app::InfrastructureEntity selectedKind_ = app::InfrastructureEntity::None;
  QUuid selectedUuid_;
  int tilesActive_ = 0;
  int tilesQueued_ = 0;
  int terrainActive_ = 0;
  int terrainQueued_ = 0;
  app::NetworkSymbologySettings symbology_;
  std::optional<app::NetworkSymbologySettings> lastApplied_;
  std::unique_ptr<MapNetworkSymbologyResolver> resolver_;
  bool refreshPending_ = false;
  bool symbologyDirty_ = false;
  app::NetworkSymbologyRanges legendRanges_;
  app::NetworkSymbologySettings legendSettings_;
  bool legendValid_ = false;
  int fullApplies_ = 0;
  int fastApplies_ = 0;
};

}  // namespace velto::map
