#pragma once

// The GPU map: draws the view of a MapModel on the shared GPU device, on the GUI thread. It
// starts the device when its host is first shown (retrying every 250 ms while another visible
// map owns it), restarts it around native window changes, runs a paced frame loop that draws
// only when something changed or moves, and routes its native window's input to the host's
// navigation callbacks.

#include <velto/map/bgfx.h>
#include <velto/map/bgfx_frame_coordinator.h>
#include <velto/map/bgfx_native_surface.h>
#include <velto/map/map_model.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QScreen;
class QWheelEvent;
class QWindow;

namespace velto::map {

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

  void startFrameLoop();
  void stopFrameLoop();
  void renderDebugOverlay();
  bool cameraChanged(const MapCameraViewState& camera) const;
  void requestHostFrame();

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
};

}  // namespace velto::map
