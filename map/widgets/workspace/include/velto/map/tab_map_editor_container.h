#pragma once

// The widget behind the editor-side map modes (Distribution Editor and Map Management). It draws
// no map of its own: it owns the editing input (the canvas and the editor controller), the editor
// tool panel with the Map Management controls, and the hooks it installs on the monitor's one map
// surface while an editor-side mode is current. It stays hidden inside the workspace; only its
// tool panel and management controls are shown. GUI thread only.

#include <velto/app/infrastructure_entity.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_editor_overlay_frame.h>
#include <velto/map/map_editor_visual_state.h>

#include <QHash>
#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QShortcut;
class QStackedLayout;

namespace velto::app {
class HydraulicData;
}

namespace velto::map {

class GpsProvider;
class MapBgfxEditorIcons;
class MapBgfxEditorOverlay;
class MapBgfxGlobeHudController;
class MapBgfxHudTextCache;
class MapBgfxSurface;
class MapCanvasWidget;
class MapEditorController;
class MapEditorMenuWidget;
class MapEntityPixmapRenderer;
class MapModeToolPanel;
class MapModel;
class MapMonitorContainer;
class MapNavigationWidget;
class MapTerrainRepository;
class MapTileRepository;
class MapWidget;
enum class MapViewMode : int;

// The side in pixels of the editor's flat entity icons on the globe: 10 up to 2D zoom 16, growing
// by 10 a zoom level to 40, scaled by the icon size percent; at least 1.
int editorGlobeIconSize(double continuousZoom, int iconSizePercent);

class MapEditorContainer : public QWidget {
  Q_OBJECT

public:
  static constexpr int kToolPanelWidth = 230;

  // The monitor container must be fully built; the data and the GPS provider may be null. None
  // of the arguments is owned.
  MapEditorContainer(MapModel* model, MapTileRepository* tiles, MapTerrainRepository* terrain,
                     app::HydraulicData* data, GpsProvider* gps, MapMonitorContainer* monitor,
                     QWidget* parent = nullptr);
  ~MapEditorContainer() override;

  MapWidget* getMap() const { return map_; }
  MapModeToolPanel* toolPanel() const { return toolPanel_; }
  QWidget* mapViewport() const { return viewport_; }
  MapNavigationWidget* mapNavigationWidget() const;
  QWidget* managementControls() const;
  QWidget* inputCanvas() const;
  bool isEditNetworkSectionActive() const;

  MapCanvasWidget* canvas() const { return canvas_; }
  MapEditorController* controller() const { return controller_; }
  MapEditorMenuWidget* editorTools() const { return tools_; }
  QLabel* statusLabel() const { return statusLabel_; }
  QShortcut* fullscreenShortcut() const { return fullscreenShortcut_; }
  bool surfaceActive() const { return surfaceActive_; }
  bool fullscreen() const { return fullscreen_; }
  bool wholeNetworkMove() const { return wholeNetworkMove_; }
  QPointF networkTranslation() const { return networkTranslation_; }
  std::uint64_t trackedMoveRevision() const { return trackedMoveRevision_; }
  const MapEditorOverlayFrame& overlayFrame() const { return overlayFrame_; }
  bool overlayDirty() const { return overlayDirty_; }

  void activateSharedSurface(bool on);
  void setManagementActive(bool on);
  void setBgfxFullscreen(bool on);
  void handleBgfxHudAction(int type, int value);
  bool routeBgfxHudEvent(QEvent* event);
  void showRendererStatus(const QString& text);
  void syncRenderSurfaceNetworkSnapshot();
  void applyRenderSurfaceEditorSymbology();
  void syncRenderSurfaceEditorState();
  void applyEditorCursor();

  // The hooks installed on the surface; public so that tests and benchmarks can call them as the
  // map view does.
  QPointF buildOverlay2d(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache,
                         const MapBgfx2d::Camera& camera, const QSizeF& viewport);
  void handleHudCommand(const MapBgfxHud::Command& command);
  MapBgfxHudRect symbolRect(app::InfrastructureEntity kind);
  MapBgfxHudRect centredSymbolRect(app::InfrastructureEntity kind);
  void buildOverlayGlobe(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache,
                         const MapBgfxMapView::GlobeProjection& projection,
                         const MapBgfxMapView::GlobeAltitudeProjection& altitudeProjection,
                         const QSizeF& viewport, const MapBgfxGlobeIconIndex::Frustum& frustum);
  // How many times the 2D builder drew anew (reuses excluded), and the globe builder ran.
  int overlayBuilds() const { return overlayBuilds_; }
  int globeOverlayBuilds() const { return globeOverlayBuilds_; }
  const MapBgfxEditorOverlay& overlay() const { return *overlay_; }

public slots:
  void setMapEditorGuideChecked(bool checked);
  void applyMapFullscreen(bool on);

signals:
  void signalMapFullscreenRequested(bool on);
  void signalMapEditorGuideVisibilityChanged(bool visible);
  void signalEditNetworkSectionActive(bool active);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  // The label symbol rectangles of the editor's icons, remembered per kind, size and anchoring.
  struct LabelSymbols;

  void setUpSurfaceHooks();
  void createLabelSymbols();
  void installLabelSymbolRects();
  void connectRenderSynchronisation();
  void applyViewModeProjection(MapViewMode mode);
  void installEditingResolvers();
  // The terrain coordinate under a screen point of the globe, fetching missing terrain.
  std::optional<model::CoordinateWGS84> globeCoordinateAtScreen(const QPointF& point) const;
  void refreshVisualState();
  void installSurfaceHooks();
  void updateNetworkPresence();
  void pushNetworkSnapshotOnly();
  void toggleFullscreen(bool fromHud);
  void setFullscreenState(bool on);
  bool hudRoutable() const;
  bool drivesSurface() const { return surfaceActive_ && surface_ != nullptr && data_ != nullptr; }

  app::HydraulicData* data_;
  GpsProvider* gps_;
  MapMonitorContainer* monitor_;
  bool surfaceActive_ = false;
  MapModel* model_;
  MapTileRepository* tiles_;
  MapTerrainRepository* terrain_;
  QWidget* viewport_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  MapWidget* map_ = nullptr;
  MapCanvasWidget* canvas_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  MapBgfxSurface* surface_ = nullptr;
  bool editorSurface_ = false;
  MapBgfxGlobeHudController* globeHud_ = nullptr;
  MapEditorVisualState visualState_;
  bool overlayDirty_ = true;
  bool cameraChanged_ = false;
  int hudCursor_ = 0;
  QShortcut* fullscreenShortcut_ = nullptr;
  bool fullscreen_ = false;
  std::uint64_t trackedMoveRevision_ = 0;
  QPointF moveAnchor_;
  bool wholeNetworkMove_ = false;
  QPointF networkTranslation_;
  MapEditorController* controller_ = nullptr;
  MapEditorMenuWidget* tools_ = nullptr;
  MapModeToolPanel* toolPanel_ = nullptr;

  std::shared_ptr<MapBgfxEditorOverlay> overlay_;
  std::shared_ptr<MapBgfxEditorIcons> icons_;
  std::shared_ptr<LabelSymbols> labelSymbols_;
  MapEditorOverlayFrame overlayFrame_;
  int overlayBuilds_ = 0;
  int globeOverlayBuilds_ = 0;
};

}  // namespace velto::map
