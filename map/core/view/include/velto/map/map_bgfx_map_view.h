#pragma once

// The GPU map: draws the view of a MapModel on the shared GPU device, on the GUI thread. It
// starts the device when its host is first shown (retrying every 250 ms while another visible
// map owns it), restarts it around native window changes, runs a paced frame loop that draws
// only when something changed or moves, and routes its native window's input to the host's
// navigation callbacks.

#include <velto/app/network_render_snapshot.h>
#include <velto/app/network_symbology_settings.h>
#include <velto/map/bgfx.h>
#include <velto/map/bgfx_frame_coordinator.h>
#include <velto/map/bgfx_native_surface.h>
#include <velto/map/map_bgfx_2d_gpu.h>
#include <velto/map/map_bgfx_2d_imagery_gpu.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_entity_style.h>
#include <velto/map/map_bgfx_globe_icon_index.h>
#include <velto/map/map_bgfx_globe_network.h>
#include <velto/map/map_bgfx_globe_surface.h>
#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_gpu.h>
#include <velto/map/map_bgfx_hud_text_cache.h>
#include <velto/map/map_bgfx_labels.h>
#include <velto/map/map_bgfx_panorama_gpu.h>
#include <velto/map/map_clock.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_overlay_projection.h>
#include <velto/map/map_globe_terrain_navigation.h>
#include <velto/map/map_label_settings.h>
#include <velto/map/map_model.h>
#include <velto/map/map_retained_network_scene.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPalette>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QScreen;
class QWheelEvent;
class QWindow;

namespace velto::map {

class MapTerrainRepository;
class MapTileRepository;

// How the globe shows network sections below the terrain, in the order of the HUD's buttons.
enum class MapUndergroundMode : int {
  XRay = 0,   // buried sections drawn with a distinct pattern
  Hide = 1,   // the terrain hides them
  Solid = 2,  // drawn through the terrain without a pattern
};

// The entity under a screen point; valid only with a non-zero render id and kind and a UUID.
struct MapBgfxEntityHit {
  quint32 renderId = 0;
  InfrastructureEntity kind = InfrastructureEntity::None;
  QUuid uuid;
};

// What the HUD made of one mouse event: whether the map must not navigate with it, and the
// cursor the HUD asks for.
struct MapBgfxHudMouseResult {
  bool consumed = false;
  Qt::CursorShape cursor = Qt::ArrowCursor;
  bool overHud = false;  // the point lies on a HUD element that blocks map input
};

// What the map view asks of the widget that hosts it.
class MapBgfxMapViewHost {
public:
  virtual ~MapBgfxMapViewHost() = default;
  virtual bool mapViewVisible() const = 0;
  virtual bool mapViewHudEnabled() const { return true; }
  virtual QFont mapViewFont() const = 0;
  virtual QPalette mapViewPalette() const = 0;
  virtual Qt::LayoutDirection mapViewLayoutDirection() const { return Qt::LeftToRight; }
  virtual void mapViewFocusNavigationInput(Qt::FocusReason reason) = 0;
  virtual QSize mapViewLogicalSize() const = 0;
  virtual double mapViewDevicePixelRatio() const = 0;
  virtual QScreen* mapViewScreen() const = 0;
  virtual QPoint mapViewGlobalPosition() const = 0;
  virtual void mapViewSetCursor(Qt::CursorShape shape) = 0;
};

// The frame-step pacing of the frame loop: steps are whole refresh periods, the rounding error
// carried into the next frame; stalls pass through unquantised.
class MapFramePacer {
public:
  // Native-window frames: elapsed seconds since the last frame and the screen's refresh period
  // (0 when unusable). Returns the step to hand on.
  double advance(double elapsed, double screenPeriod);
  // Host-driven frames: only the measured period is known.
  double advanceHost(double elapsed);
  void reset() { residual_ = 0.0; }

  double residual() const { return residual_; }
  double measuredPeriod() const { return measured_; }

private:
  void measure(double elapsed);
  double quantise(double elapsed, double period);

  double residual_ = 0.0;
  double measured_ = 0.0;
};

class MapBgfxMapView : public QObject {
  Q_OBJECT

public:
  enum class RenderTarget : int { NativeWindow = 0, HostGraphicsContext = 1 };
  struct HostContext {
    void* nativeContext = nullptr;  // the host's current QOpenGLContext
    bool openGles = false;
  };
  using CaptureFunction = std::function<BgfxNativeSurface(QWindow*)>;

  static constexpr std::uint16_t kViewCount = 5;
  static constexpr std::uint32_t kClearColour2d = 0x16324AFF;
  static constexpr std::uint32_t kClearColourGlobe = 0x05050DFF;

  MapBgfxMapView(MapModel* model, MapBgfxMapViewHost* host, RenderTarget target, QObject* parent = nullptr);
  ~MapBgfxMapView() override;

  // Host events.
  void handleHostShown();
  void handleHostHidden();
  void handleHostResized();
  void handleHostChange(QEvent::Type type);
  void handleFocusOut();
  void suspendForNativeWindowChange();
  void resumeAfterNativeWindowChange();
  void releaseHostContext();

  // Queries and settings.
  QWindow* nativeInputWindow() const;
  void setNativeWindowAcceptsFocus(bool accepts);
  void setNativeSurfaceCapture(CaptureFunction capture);
  BgfxNativeSurface captureNativeSurface(QWindow* window) const;
  void setAntialiasingSamplesSource(std::function<int()> source);
  std::uint32_t currentSwapChainFlags() const;
  static std::uint32_t swapChainFlagsForSamples(std::optional<int> samples);
  // The transient buffer sizes and ceilings the view starts the device with.
  static bgfx::Init::Limits transientLimits();
  QSize viewLogicalPixels() const;
  QSizeF logicalSize() const;
  QSize physicalSize() const;
  double viewDevicePixelRatio() const;
  QScreen* viewScreen() const;
  QString graphicsApiName() const;
  QString startupDiagnostics() const;
  bool backendReady() const { return backendReady_; }
  bool failed() const { return failed_; }
  std::uint64_t framesPresented() const { return framesPresented_; }
  std::uint64_t frameCallbacks() const { return frameCallbacks_; }

  // Frames. renderFrame is the frame timer's slot; renderFrameAt composes, submits and records
  // one frame of the given step.
  void requestRedraw();
  void renderFrame();
  void renderFrameAt(double step);
  bool renderHostFrame(const HostContext& context);
  double refreshPeriodSeconds() const;
  static int timerIntervalMs(double refreshRate);
  static int imageryUploadBudget(bool globe, bool reduced);
  static int uploadBudget(bool globe, bool reduced, std::optional<int> override2d,
                          std::optional<int> override3d);
  // An upload budget variable counts only as an integer from 1 to 32.
  static std::optional<int> parseUploadBudget(const char* value);

  // Network snapshot, styles, selection and highlights.
  void setNetworkSnapshot(const app::NetworkRenderSnapshot& snapshot);
  void setSymbology(const app::MapNetworkRenderSymbology& symbology);
  void setVisualControlSettings(const app::NetworkSymbologySettings& settings);
  void setSelectedEntity(InfrastructureEntity kind, const QUuid& uuid);
  void setSimulationErrorEntities(const QHash<QUuid, InfrastructureEntity>& errors, const QSet<QUuid>& stale);
  void setHiddenEntityUuids(const QSet<QUuid>& uuids);
  const QSet<QUuid>& hiddenEntityUuids() const { return hiddenEntityUuids_; }
  void setDistributionNetworkVisible(bool visible);
  const app::MapNetworkRenderSymbology& symbology() const { return symbology_; }

  // Imagery.
  void setTileRepository(MapTileRepository* repository);
  void setBackgroundOpacity(int percent);
  int backgroundOpacity() const { return backgroundOpacity_; }

  // The screen shift of the drawn 2D network (an editor moving the whole network); the labels
  // follow it, the imagery, the overlay and the HUD do not.
  void setNetworkScreenTranslation(const QPointF& translation);
  QPointF networkScreenTranslation() const { return networkTranslation_; }
  // The 2D camera under which the network appears shifted by the screen translation.
  MapBgfx2d::Camera networkCamera(const MapBgfx2d::Camera& camera) const;

  // Globe sources and display state. The view keeps them for the globe terrain and network
  // scene, which draw from them; each setter requests a frame.
  void setTerrainRepository(MapTerrainRepository* repository);
  MapTerrainRepository* terrainRepository() const;
  void setUndergroundMode(MapUndergroundMode mode);
  MapUndergroundMode undergroundMode() const { return undergroundMode_; }
  void setTerrainWireframeVisible(bool visible);
  bool terrainWireframeVisible() const { return terrainWireframe_; }
  void setMapTilesVisible(bool visible);
  bool mapTilesVisible() const { return globeMapTiles_; }
  void setTerrainHillshadeVisible(bool visible);
  bool terrainHillshadeVisible() const { return terrainHillshade_; }
  void setGlobeFlatEntityIconsEnabled(bool enabled);
  bool globeFlatEntityIconsEnabled() const { return globeFlatIcons_; }
  void setGlobe3dIconsEnabled(bool enabled);
  bool globe3dIconsEnabled() const { return globe3dIcons_; }
  // The host's drawing over the globe: the canvas, its text cache, the screen projection of a
  // point on the terrain and of one at an altitude above the ellipsoid (true and the point in
  // logical pixels when visible; the depth when asked for), the view size and the camera's
  // frustum. The globe pass calls it in every globe frame.
  using GlobeProjection =
      std::function<bool(double longitude, double latitude, MapBgfxHudPoint* point, double* depth)>;
  using GlobeAltitudeProjection = std::function<bool(double longitude, double latitude, double altitude,
                                                     MapBgfxHudPoint* point, double* depth)>;
  using GlobeOverlayBuilder = std::function<void(MapBgfxHudCanvas*, MapBgfxHudTextCache*,
                                                 const GlobeProjection&, const GlobeAltitudeProjection&,
                                                 const QSizeF&, const MapBgfxGlobeIconIndex::Frustum&)>;
  void setGlobeOverlayBuilder(GlobeOverlayBuilder builder);
  const GlobeOverlayBuilder& globeOverlayBuilder() const { return globeOverlayBuilder_; }
  // Builds and draws the host's globe overlay with the projections of the frame's globe camera
  // (called after the globe pass while a builder is set).
  void renderGlobeOverlay(const QSizeF& size);
  // A coordinate on the terrain as drawn, projected as the last overlay frame saw it; false
  // outside the globe or before an overlay frame.
  bool globeCoordinateToScreen(const model::CoordinateWGS84& coordinate, QPointF* out) const;
  // The symbology the globe network draws with: the view's, without its icons while the host draws
  // flat icons over the globe, and with the dark default icon fill lightened for the globe (pink
  // over a light window colour).
  app::MapNetworkRenderSymbology globeSymbology() const;
  // Recomputes the globe heat map's markers and radius and gives them to the globe surface
  // (none outside the globe or without a heat map metric).
  void syncGlobeHeatmap();
  std::uint64_t globeOverlayFrames() const { return globeOverlayFrames_; }
  const MapGlobeTerrainHeightCache& globeTerrainHeightCache() const { return globeHeightCache_; }
  // The globe record the HUD gets in a frame: the layer toggles and the underground mode while
  // the globe is drawn (`globeActive`), else the empty record with map tiles and hillshade on.
  MapBgfxHud::Globe globeHudState(bool globeActive) const;
  // The globe's terrain surface: ready once the device has it; the logical size it is drawn at
  // (each side at least 1); the camera kept above the drawn terrain.
  bool globeSurfaceReady() const { return globeSurfaceReady_; }
  const MapBgfxGlobeSurface& globeSurface() const { return *globeSurface_; }
  // The network drawn on the globe; ready once the device has its programs.
  const MapBgfxGlobeNetwork& globeNetwork() const { return *globeNetwork_; }
  bool globeNetworkReady() const { return globeNetworkReady_; }
  const MapBgfxGlobeNetwork::FrameResult& globeNetworkFrame() const { return globeNetworkFrame_; }
  const MapGlobeTerrainNavigation& terrainNavigation() const { return *terrainNavigation_; }
  QSize globeViewportSize() const;
  void syncGlobeCameraHeight(bool requestMissing);
  // Screen and terrain queries of the globe for the map widget and the editor.
  bool terrainCoordinateAtScreen(const QPointF& point, model::CoordinateWGS84* out, bool requestMissing);
  bool cachedTerrainElevationAtCoordinate(const model::CoordinateWGS84& coordinate, double* out) const;
  bool globeSurfaceRayHitAtScreen(const QPointF& point, MapGlobeSurfaceHit* out) const;
  bool globeSurfacePointAtScreen(const QPointF& point, GeoWgs84Ellipsoid::EcefPositionD* out);
  // The last globe pass: tiles drawn and whether the surface wants further frames.
  int globeTilesDrawn() const { return globeTilesDrawn_; }
  bool globeNeedsFrames() const { return globeNeedsFrames_; }
  // The underground X-ray follows the terrain: terrain arrivals and camera moves mark it for a
  // refresh, run 500 ms after the last of them once no terrain mesh is being built. The clock
  // is the system's unless a test drives its own (null returns to the system's).
  void setGlobeClock(MapClock* clock);
  void scheduleGlobeUndergroundRefresh();
  bool globeUndergroundRefreshPending() const { return xrayRefreshPending_; }
  std::uint64_t globeUndergroundRefreshes() const { return xrayRefreshes_; }
  bool globeTerrainRefreshPending() const { return globeTerrainRefreshPending_; }

  // The globe's panorama: an equirectangular 360-degree image drawn in place of the globe, without
  // the HUD, while the model's globe eye pose is engaged. A null image releases the texture.
  void setPanorama(const QImage& image);
  bool panoramaShown() const;
  // Uploads a changed image and draws the panorama from the eye pose into the main view; false
  // when nothing was drawn (the program is tried again on the next call).
  bool renderPanorama(const QSizeF& size);
  const MapBgfxPanoramaGpu& panoramaGpu() const { return panoramaGpu_; }

  // Picking.
  MapBgfxEntityHit hitTest(const QPointF& point) const;
  void setNodeDeclutteringEnabled(bool enabled);

  // What the drawing layers hold (tests and the debug overlay read them).
  const MapRetainedNetworkScene& retainedScene() const { return retained_; }
  const MapBgfx2dScene& activeScene() const { return scenes_[activeScene_]; }
  const MapBgfx2dGpu& networkGpu() const { return networkGpu_; }
  const MapBgfxEntityStyle& entityStyle() const { return entityStyle_; }
  const MapBgfx2dImageryGpu& imageryGpu() const { return imageryGpu_; }
  bool imageryUploadsPending() const { return imageryUploadsPending_; }
  bool redrawRequested() const { return redrawRequested_; }
  bool labelsDirty() const { return labelsDirty_; }

  // Input routing.
  using KeyHandler = std::function<bool(QKeyEvent*)>;
  using MouseHandler = std::function<bool(QMouseEvent*)>;
  void setNavigationHandlers(KeyHandler keyPress, KeyHandler keyRelease, std::function<void()> focusLoss);
  void setNavigationWheelHandler(std::function<void(QWheelEvent*)> wheel);
  void setNavigationFrameHandler(std::function<void(double)> frame);
  void setNavigationMouseHandlers(MouseHandler press, MouseHandler release, MouseHandler move);
  bool handleKeyPress(QKeyEvent* event);
  bool handleKeyRelease(QKeyEvent* event);
  void setMapCursor(Qt::CursorShape shape);
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The head-up display and the host's 2D overlay; every setter that changes what is shown
  // requests a redraw. HUD commands reach the handler from the event loop, never inside an event.
  using HudActionHandler = std::function<void(const MapBgfxHud::Command&)>;
  // Fills the overlay canvas and returns the offset it is drawn at.
  using OverlayBuilder = std::function<QPointF(MapBgfxHudCanvas*, MapBgfxHudTextCache*,
                                               const MapBgfx2d::Camera&, const QSizeF&)>;
  void setHudActionHandler(HudActionHandler handler);
  void setHudLegend(const MapBgfxHud::Legend& legend);
  void closeHudPopup();
  void setHudViewSwitchVisible(bool visible);
  void setHudGpsPosition(bool valid, double longitude, double latitude);
  void setHudDownloadActivity(int mapTileActive, int mapTileQueued, int terrainActive, int terrainQueued);
  void setHudFullscreen(bool fullscreen);
  void setHudJoystick(QPointF deflection, bool active);
  void setHudNavigationGesture(MapBgfxHud::NavigationGesture gesture);
  void showHudGlobeHelpFor(double seconds);
  void setHudKeyboardPan(QPointF direction);
  void setHudImages(QImage crosshair, QImage fullscreen, QImage fullscreenExit, QImage zoomIn,
                    QImage zoomOut);
  void setHudNavigationKeys(const MapBgfxHud::NavigationKeys& keys);
  void setHudScaleProvider(MapBgfxHud::ScaleProvider provider);
  // Fills what the view does not know of the globe HUD (compass yaw, slider positions and texts,
  // globe scale bar) for each HUD frame while the globe is shown.
  using GlobeHudStateProvider = std::function<void(const MapModel&, QSize, MapBgfxHud::Globe*)>;
  void setGlobeHudStateProvider(GlobeHudStateProvider provider);
  void setOverlayBuilder(OverlayBuilder builder);
  bool handleHudKeyPress(QKeyEvent* event);
  MapBgfxHudMouseResult handleHudMouseEvent(QMouseEvent* event);
  bool handleHudWheelEvent(QWheelEvent* event);
  void dispatchHudCommands();
  void renderHud(const QSizeF& size, const MapBgfx2d::Camera& camera);
  void renderOverlay(const QSizeF& size, const MapBgfx2d::Camera& camera);
  // The HUD's part of the idle rule: downloads, a waiting tooltip, mesh work, a timed help card.
  bool hudKeepsDrawing() const;
  const MapBgfxHud& hud() const { return hud_; }
  const MapBgfxHudCanvas& hudCanvas() const { return hudCanvas_; }
  const MapBgfxHudTextCache& hudTextCache() const { return hudTextCache_; }
  // Seconds on the view's running clock, the HUD's time base.
  double hudTimeSeconds() const;

  // Node and link labels of the 2D map. Setters request a frame and mark the labels for a new
  // build when something changed; an empty symbol function stands for the drawn symbols.
  void setLabelSettings(const MapLabelSettings& settings);
  void setLabelValueFormats(const MapBgfxLabelValueFormat& node, const MapBgfxLabelValueFormat& link);
  void setLabelSymbolRects(MapBgfxLabels::SymbolRectFunction node, MapBgfxLabels::SymbolRectFunction link);
  // Builds the labels when needed (else shifts the last build) and draws them.
  void renderLabels(const QSizeF& size, const MapBgfx2d::Camera& camera,
                    const MapBgfx2dSymbology::Sizes& sizes);
  const MapLabelSettings& labelSettings() const { return labelSettings_; }
  const MapBgfxLabels& labels() const { return labels_; }
  const MapBgfxHudCanvas& labelCanvas() const { return labelCanvas_; }
  std::uint64_t labelBuilds() const { return labelBuilds_; }
  QPointF labelDrawOffset() const { return labelOffset_; }

signals:
  void hostFrameRequested();
  void signalRendererReady();
  void localizedPresentationRefreshRequested();
  void signalRendererFailed(QString message);

private:
  struct FrameRecord {
    MapCameraViewState camera;
    QSize physical;
    QSizeF logical;
  };

  void post(int delayMs, void (MapBgfxMapView::*task)());
  void initializationTask();
  void restartTask();
  bool initializeBackend();
  bool initializeHostContext(const HostContext& context);
  bool adoptInitializedDevice();
  void synchronizeGeometry();
  void shutdownBackend();
  void releaseGpuResources();
  void fail(const QString& message);
  bool focusLossIsInternalPointerRouting() const;
  void focusLost();
  bool routeInput(QEvent* event);
  bool hudEnabled() const;
  bool escapeClosesHudPopup(QKeyEvent* event);
  void postHudCommands(QList<MapBgfxHud::Command> commands);
  void prepareTextCache(MapBgfxHudTextCache& cache) const;
  void composeOverlayAndHud(const MapCameraViewState& camera, const QSizeF& logical);

  void startFrameLoop();
  void stopFrameLoop();
  void renderDebugOverlay();
  bool cameraChanged(const MapCameraViewState& camera) const;
  void requestHostFrame();
  bool createGpuResources();
  void synchronizeEntityStyle();
  void synchronizeHighlights();
  void renderImagery(const QSizeF& viewportSize, bool reducedBudget);
  void renderNetwork(const MapCameraViewState& camera, const QSizeF& logical);
  quint64 keyOf(const QUuid& uuid) const;

  MapModel* model_;
  MapBgfxMapViewHost* host_;
  RenderTarget target_;
  CaptureFunction capture_;
  QPointer<QWindow> nativeWindow_;

  // Input callbacks.
  KeyHandler keyPress_;
  KeyHandler keyRelease_;
  std::function<void()> focusLoss_;
  std::function<void(QWheelEvent*)> wheel_;
  std::function<void(double)> frameNavigation_;
  MouseHandler mousePress_;
  MouseHandler mouseRelease_;
  MouseHandler mouseMove_;

  // Lifecycle.
  bool backendReady_ = false;
  bool initPending_ = false;
  bool failed_ = false;
  bool firstFramePresented_ = false;
  bool restartPending_ = false;
  bool deviceBusy_ = false;
  bool labelsDirty_ = false;
  QString stage_ = QStringLiteral("not started");
  BgfxFrameCoordinator::ViewRange viewRange_;
  std::uint32_t swapChainFlags_ = 0;
  QSize lastBackBufferSize_{-1, -1};
  std::function<int()> antialiasingSource_;
  bool debug_ = false;

  // Frame loop.
  QTimer frameTimer_;
  QElapsedTimer frameClock_;
  MapFramePacer pacer_;
  bool loopRunning_ = false;
  bool animating_ = false;
  bool redrawRequested_ = false;
  std::optional<FrameRecord> lastFrame_;
  std::uint64_t framesPresented_ = 0;
  std::uint64_t frameCallbacks_ = 0;
  std::optional<MapViewMode> lastDrawnViewMode_;

  // Network.
  app::NetworkRenderSnapshot snapshot_;
  bool hasSnapshot_ = false;
  MapRetainedNetworkScene retained_;
  QHash<quint64, QUuid> keyToUuid_;
  QHash<QUuid, quint64> uuidToKey_;
  MapBgfx2dScene scenes_[2];
  int activeScene_ = 1;
  MapBgfx2dGpu networkGpu_;
  MapBgfx2dGpu::FrameStats networkStats_;
  MapBgfxEntityStyle entityStyle_;
  app::MapNetworkRenderSymbology symbology_;
  InfrastructureEntity selectedKind_ = InfrastructureEntity::None;
  QUuid selectedUuid_;
  QSet<QUuid> hiddenEntityUuids_;
  QHash<QUuid, InfrastructureEntity> simulationErrorEntities_;
  QSet<QUuid> staleDiagnosticUuids_;
  bool entitiesDirty_ = true;
  bool styleStateDirty_ = true;
  bool highlightsDirty_ = true;
  std::optional<quint64> highlightRevision_;
  bool highlightJunctionsShown_ = true;
  bool distributionNetworkVisible_ = true;

  // Head-up display and overlay.
  MapBgfxHud hud_;
  MapBgfxHudCanvas hudCanvas_;
  MapBgfxHudTextCache hudTextCache_{1024};
  MapBgfxHudGpu hudGpu_;
  MapBgfxHudCanvas overlayCanvas_;
  MapBgfxHudTextCache overlayTextCache_{2048};
  MapBgfxHudGpu overlayGpu_;
  HudActionHandler hudAction_;
  OverlayBuilder overlayBuilder_;
  GlobeHudStateProvider globeHudStateProvider_;
  bool hudHover_ = false;
  std::array<int, 4> hudDownloads_{0, 0, 0, 0};
  QElapsedTimer hudClock_;

  // Labels.
  struct LabelBuildKey {
    double scale = 0.0;
    QSizeF size;
    double nodeRadius = 0.0;
    double iconSize = 0.0;
    double ratio = 0.0;
    quint64 preparationId = 0;
    quint64 atlasGeneration = 0;
    friend bool operator==(const LabelBuildKey&, const LabelBuildKey&) = default;
  };
  struct LabelShiftCache {
    bool exists = false;
    double centerX = 0.0;
    double centerY = 0.0;
    double scale = 0.0;
    QSizeF size;
    double ratio = 0.0;
    double margin = 0.0;
  };
  MapBgfxLabels::Inputs labelInputs(const QSizeF& size, const MapBgfx2d::Camera& camera,
                                    const MapBgfx2dSymbology::Sizes& sizes, double ratio);
  MapLabelSettings labelSettings_;
  MapBgfxLabelValueFormat nodeLabelFormat_;
  MapBgfxLabelValueFormat linkLabelFormat_;
  MapBgfxLabels::SymbolRectFunction nodeSymbolRect_;
  MapBgfxLabels::SymbolRectFunction linkSymbolRect_;
  MapBgfxLabels labels_;
  MapBgfxHudCanvas labelCanvas_;
  std::unique_ptr<MapBgfxGlyphAtlas> glyphAtlas_;
  MapBgfxLabelGpu labelGpu_;
  std::optional<LabelBuildKey> labelKey_;
  LabelShiftCache labelShift_;
  QSet<quint64> hiddenLabelKeys_;
  QPointF labelOffset_;
  std::uint64_t labelBuilds_ = 0;

  // Imagery.
  QPointer<MapTileRepository> tileRepository_;
  QList<QMetaObject::Connection> tileConnections_;
  MapBgfx2dImageryGpu imageryGpu_;
  quint64 imagerySignature_ = 0;
  quint64 imageryRequestBatch_ = 0;
  bool imageryRequestsPending_ = true;
  int imageryZoom_ = 0;
  int imageryQuadCount_ = 0;
  bool imageryUploadsPending_ = false;
  int backgroundOpacity_ = 0;
  QPointF networkTranslation_;

  // Globe state kept for the globe scene.
  void connectGlobeModelReactions();
  void renderGlobe(const QSizeF& size, bool cameraChanged);
  // The frame's globe camera from the model at the logical size rounded to whole pixels (each
  // side at least 1); returns that viewport.
  QSize syncGlobeCamera(const QSizeF& size);
  std::unique_ptr<MapBgfxGlobeSurface> globeSurface_;
  std::unique_ptr<MapGlobeTerrainNavigation> terrainNavigation_;
  MapGlobeCamera globeCamera_;
  bool globeSurfaceReady_ = false;
  bool globeNeedsFrames_ = false;
  int globeTilesDrawn_ = 0;
  bool globeTerrainRefreshPending_ = false;
  QList<QMetaObject::Connection> terrainConnections_;
  QPointer<MapTerrainRepository> terrainRepository_;
  MapUndergroundMode undergroundMode_ = MapUndergroundMode::XRay;
  bool terrainWireframe_ = false;
  // The globe network (map_bgfx_map_view_globe_network.cpp).
  void createGlobeNetwork();
  void initializeGlobeNetwork();
  void renderGlobeNetwork(const QSize& viewport);
  MapBgfxEntityHit globeNetworkHitTest(const QPointF& point) const;
  std::unique_ptr<MapBgfxGlobeNetwork> globeNetwork_;
  bool globeNetworkReady_ = false;
  MapBgfxGlobeNetwork::FrameResult globeNetworkFrame_;
  bool globeMapTiles_ = true;
  bool terrainHillshade_ = true;
  bool globeFlatIcons_ = false;
  bool globe3dIcons_ = false;
  GlobeOverlayBuilder globeOverlayBuilder_;
  // The X-ray's deferred refresh (map_bgfx_map_view_globe.cpp): a newer check or a mode change
  // raises the token, so that older timers do nothing.
  void markGlobeUndergroundChanged();
  bool globeUndergroundRefreshApplies() const;
  void startGlobeUndergroundRefreshCheck();
  void runGlobeUndergroundRefreshCheck(std::uint64_t token);
  void noteGlobeNetworkChanged();
  MapClock* globeClock_ = MapClock::system();
  bool xrayRefreshPending_ = false;
  std::uint64_t xrayRefreshToken_ = 0;
  std::uint64_t xrayRefreshes_ = 0;
  // The globe overlay (map_bgfx_map_view_globe_overlay.cpp).
  double globeOverlayTerrainHeight(double longitude, double latitude) const;
  bool globeOverlayProjectOnTerrain(double longitude, double latitude, QPointF* point,
                                    double* distance) const;
  void forgetGlobeOverlayProjection();
  std::optional<MapGlobeOverlayView> globeOverlayView_;
  // Filled lazily by the projections, also from the const screen query.
  mutable MapGlobeTerrainHeightCache globeHeightCache_;
  std::uint64_t globeOverlayFrames_ = 0;

  // Panorama (map_bgfx_map_view_panorama.cpp).
  void uploadPanorama();
  QImage panoramaImage_;
  bool panoramaDirty_ = false;
  bool panoramaInitFailureLogged_ = false;
  MapBgfxPanoramaGpu panoramaGpu_;
  std::vector<MapPanoramaVertex> panoramaVertices_;
};

}  // namespace velto::map
