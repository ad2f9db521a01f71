/*
 * Runs the map's rendering life: it brings up the shared bgfx device on a window of its own or
 * inside the host's graphics context, decides on each tick whether a frame is due, draws and
 * presents it, and passes input to registered handlers. A timer drives renderFrame() for a native
 * window, while a host calls renderHostFrame(); both end in renderFrameAt(). The flags
 * backendReady_, initPending_, restartPending_, failed_ and deviceBusy_ form the state machine
 * that start, retry, restart and shutdown must keep consistent. Device setup goes from
 * initialization to adoption to GPU resources, and teardown releases those resources before the
 * device.
 */
#include <velto/map/map_bgfx_map_view.h>

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_2d_picking.h>
#include <velto/map/map_icon_atlas.h>
#include <velto/map/map_input_focus.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velto::map {

namespace {

// Starting size of 16 MiB, room for 838,860 vertices of the 20-byte HUD layout.
constexpr std::uint32_t kTransientVertexBytes = 16777216;
constexpr std::uint32_t kTransientIndexBytes = 8388608;
// The transient buffers grow within a frame to what it draws (an editing canvas of hundreds of
// thousands of vertices beside the HUD and the labels), up to these.
constexpr std::uint32_t kTransientVertexCeiling = 256u << 20;
constexpr std::uint32_t kTransientIndexCeiling = 128u << 20;
// These bits are added at every window init and reset, but swapChainFlags_ holds just the
// antialiasing part. Keep the two apart, or the comparison in synchronizeGeometry() would see a
// change on each call.
constexpr std::uint32_t kWindowResetFlags = bgfx::reset_flag::Vsync | bgfx::reset_flag::FlipAfterRender;
constexpr int kDeviceRetryMs = 250;

BgfxDeviceManager& manager() {
  return BgfxDeviceManager::shared();
}

// Screens can report zero or nonsense. A rejected rate makes timerIntervalMs() fall back to 15 ms
// and refreshPeriodSeconds() to 0.
bool usableRefreshRate(double rate) {
  return std::isfinite(rate) && rate >= 20.0 && rate <= 500.0;
}

// A logical extent of 801 at ratio 1.25 is 1001.25 and becomes 1001. The lower bound of 1 keeps a
// collapsed window from asking for an empty back buffer.
int roundedExtent(double logical, double ratio) {
  return std::max(1, static_cast<int>(std::round(logical * ratio)));
}

}  // namespace

// Pacing.

void MapFramePacer::measure(double elapsed) {
  // Only intervals that could be one refresh, 2 to 50 ms, count as samples.
  if (elapsed < 0.002 || elapsed > 0.05) {
    return;
  }
  if (measured_ <= 0.0) {
    measured_ = elapsed;
    return;
  }
  // The estimate follows slowly and ignores outliers. With 16 ms measured, an interval of 18 ms
  // (ratio 1.125) moves it by 5% of the difference to 16.1 ms, while a dropped frame of 32 ms
  // (ratio 2) changes nothing.
  const double ratio = elapsed / measured_;
  if (ratio > 0.75 && ratio < 1.25) {
    measured_ += (elapsed - measured_) * 0.05;
  }
}

// Rounds the time to whole refresh periods and carries the rest forward, so motion is even but
// does not drift from real time. With a 16 ms period, 18 ms gives a step of 16 and a rest of 2; a
// following 23 ms makes 25, which rounds to 32 and leaves -7. The period must be positive.
double MapFramePacer::quantise(double elapsed, double period) {
  const double t = residual_ + elapsed;
  const double n = std::floor(t / period + 0.5);
  // A negative rest kept from a longer period can outweigh the new elapsed time. The lower bound
  // then yields a zero step instead of moving the animation backwards.
  const double step = std::max(n, 0.0) * period;
  residual_ = std::clamp(t - step, -period, period);
  return step;
}

double MapFramePacer::advance(double elapsed, double screenPeriod) {
  if (!std::isfinite(elapsed) || elapsed <= 0.0) {
    return 0.0;
  }
  // After a long stall the real time is passed on unrounded, and the old rest is dropped because
  // it no longer relates to the current rhythm.
  if (elapsed > 0.25) {
    residual_ = 0.0;
    return elapsed;
  }
  // Measured even when the screen period is known, so an estimate is at hand if the screen later
  // reports no usable rate.
  measure(elapsed);
  if (screenPeriod > 0.0) {
    return quantise(elapsed, screenPeriod);
  }
  // Without a usable estimate the raw time is the best available step.
  if (measured_ < 0.002 || measured_ > 0.05) {
    return elapsed;
  }
  return quantise(elapsed, measured_);
}

// Variant for frames the host schedules: no screen period is consulted, just the measured one.
// Unlike advance(), an invalid time is treated as zero and still goes through the rounding, so the
// carried rest stays in use.
double MapFramePacer::advanceHost(double elapsed) {
  if (!std::isfinite(elapsed) || elapsed < 0.0) {
    elapsed = 0.0;
  }
  if (elapsed > 0.25) {
    residual_ = 0.0;
    return elapsed;
  }
  measure(elapsed);
  if (measured_ < 0.002 || measured_ > 0.05) {
    return elapsed;
  }
  return quantise(elapsed, measured_);
}

// Construction and destruction.

MapBgfxMapView::MapBgfxMapView(MapModel* model, MapBgfxMapViewHost* host, RenderTarget target,
                               QObject* parent)
    : QObject(parent), model_(model), host_(host), target_(target), capture_(&BgfxQtNativeSurface::capture) {
  setObjectName(QStringLiteral("velto-bgfx-map-view"));
  scenes_[0].declutter = false;
  panoramaVertices_.reserve(kMapPanoramaVertexCount);
  globeSurface_ = std::make_unique<MapBgfxGlobeSurface>(model_);
  terrainNavigation_ = std::make_unique<MapGlobeTerrainNavigation>(model_);
  createGlobeNetwork();
  connectGlobeModelReactions();
  // No timer runs in host mode, so camera changes in the model have to ask the host for a frame.
  // With a native window the ticking timer notices them through cameraChanged().
  if (target_ == RenderTarget::HostGraphicsContext && model_ != nullptr) {
    const auto frame = [this] { requestRedraw(); };
    connect(model_, &MapModel::view2dContinuousZoomChanged, this, frame);
    connect(model_, &MapModel::centerChangedWGS84, this, frame);
    connect(model_, &MapModel::viewGlobeCameraChanged, this, frame);
    connect(model_, &MapModel::viewGlobeTerrainHeightChanged, this, frame);
    connect(model_, &MapModel::viewModeChanged, this, frame);
  }
  debug_ = qEnvironmentVariableIntValue("VELTO_BGFX_DEBUG") != 0;
  if (debug_ && MapRenderDiagnostics::enabled()) {
    qWarning()
        << "2D performance diagnostics: VELTO_BGFX_DEBUG forces continuous redraws; disable it for normal "
           "frame pacing measurements";
  }
  // Frame intervals are a few milliseconds long, and a coarse Qt timer could miss them by a
  // visible share.
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &MapBgfxMapView::renderFrame);
  hudClock_.start();
  if (host_ != nullptr) {
    hud_.setFont(host_->mapViewFont());
  }
  // The filter is how this view sees the window's input, expose and surface events; the window
  // itself is a plain QWindow.
  if (target_ == RenderTarget::NativeWindow) {
    nativeWindow_ = new QWindow();
    nativeWindow_->installEventFilter(this);
    nativeWindow_->setSurfaceType(QSurface::OpenGLSurface);
  }
}

MapBgfxMapView::~MapBgfxMapView() {
  const bool diagnostics = MapRenderDiagnostics::enabled();
  if (diagnostics) {
    qInfo() << "VELTO map shutdown: bgfx surface destructor starting";
  }
  // The timer stops first so that no tick can start a frame while resources are going away.
  stopFrameLoop();
  if (backendReady_) {
    if (target_ == RenderTarget::HostGraphicsContext) {
      qWarning()
          << "bgfx map: destroyed before releaseHostContext(); releasing GPU resources outside the host's "
             "render pass";
    }
    shutdownBackend();
  }
  if (backendReady_) {
    // A secondary client refused to retire: the device still goes, or the manager would keep
    // calling this view's busy test and release request. The client's generation turns stale.
    manager().registry().release(this);
    releaseGpuResources();
    manager().forceShutdown(this);
    backendReady_ = false;
  }
  if (nativeWindow_ != nullptr) {
    // Destroying a window can send it further events. Removing the filter first keeps them away
    // from this partly destroyed view.
    nativeWindow_->removeEventFilter(this);
    // A window that was given a parent, such as an embedding container, is owned by it and must
    // not be deleted here as well.
    if (nativeWindow_->parent() == nullptr) {
      delete nativeWindow_.data();
    }
  }
  if (diagnostics) {
    qInfo() << "VELTO map shutdown: bgfx surface destructor completed";
  }
}

// Host events.

void MapBgfxMapView::post(int delayMs, void (MapBgfxMapView::*task)()) {
  // With `this` as context the call is dropped if the view is destroyed before the delay ends. The
  // state may change in the meantime, so the posted tasks check their conditions again.
  QTimer::singleShot(delayMs, this, task);
}

void MapBgfxMapView::handleHostShown() {
  if (target_ == RenderTarget::HostGraphicsContext) {
    requestRedraw();
    return;
  }
  // Three cases: a live device just resumes its loop, a device lost with its window is restarted,
  // and a view that never started is initialized. The latter two are posted, so they run after the
  // current event.
  if (backendReady_) {
    synchronizeGeometry();
    startFrameLoop();
  } else if (restartPending_) {
    post(0, &MapBgfxMapView::restartTask);
  } else if (!failed_ && !initPending_) {
    post(0, &MapBgfxMapView::initializationTask);
  }
}

// The device stays alive while hidden, which lets handleHostShown() resume without creating
// resources again. Another map can still claim it through the release callback given to the
// manager.
void MapBgfxMapView::handleHostHidden() {
  stopFrameLoop();
  hud_.closePopup();
}

void MapBgfxMapView::handleHostResized() {
  synchronizeGeometry();
}

void MapBgfxMapView::handleHostChange(QEvent::Type type) {
  switch (type) {
    case QEvent::LanguageChange:
    // Label text and layout depend on both language and direction, but only a language change also
    // asks the owner to refresh its localized text.
    case QEvent::LayoutDirectionChange:
      labelsDirty_ = true;
      hud_.languageChanged();
      requestRedraw();
      if (type == QEvent::LanguageChange) {
        emit localizedPresentationRefreshRequested();
      }
      break;
    case QEvent::FontChange:
      if (host_ != nullptr) {
        hud_.setFont(host_->mapViewFont());
      }
      requestRedraw();
      break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
      requestRedraw();
      break;
    default:
      break;
  }
}

void MapBgfxMapView::handleFocusOut() {
  focusLost();
}

// Called before the native window is replaced. If the device was up and its clients retired, this
// leaves restartPending_ set, which resumeAfterNativeWindowChange() relies on.
void MapBgfxMapView::suspendForNativeWindowChange() {
  shutdownBackend();
}

void MapBgfxMapView::resumeAfterNativeWindowChange() {
  requestRedraw();
  post(0, &MapBgfxMapView::restartTask);
}

// The host calls this while its graphics context can still be used, because GPU objects are
// destroyed here and not later in the destructor.
void MapBgfxMapView::releaseHostContext() {
  if (target_ != RenderTarget::HostGraphicsContext) {
    return;
  }
  shutdownBackend();
  // shutdownBackend() has just set this flag, but restartTask() serves native windows only. In
  // host mode the next renderHostFrame() initializes again.
  restartPending_ = false;
  initPending_ = false;
  lastFrame_.reset();
  lastBackBufferSize_ = QSize(-1, -1);
}

// Queries and settings.

QWindow* MapBgfxMapView::nativeInputWindow() const {
  return nativeWindow_.data();
}

void MapBgfxMapView::setNativeWindowAcceptsFocus(bool accepts) {
  if (nativeWindow_ != nullptr) {
    nativeWindow_->setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
  }
}

void MapBgfxMapView::setNativeSurfaceCapture(CaptureFunction capture) {
  capture_ = std::move(capture);
}

// An empty surface reports itself as not valid, so initializeBackend() stops before touching the
// device.
BgfxNativeSurface MapBgfxMapView::captureNativeSurface(QWindow* window) const {
  if (!capture_ || window == nullptr) {
    return {};
  }
  return capture_(window);
}

void MapBgfxMapView::setAntialiasingSamplesSource(std::function<int()> source) {
  antialiasingSource_ = std::move(source);
  requestRedraw();
}

// Rounds down to the next supported level: 6 samples give X4 and 1 gives none. Having no value at
// all is different from 0 and selects X4.
std::uint32_t MapBgfxMapView::swapChainFlagsForSamples(std::optional<int> samples) {
  if (!samples) {
    return bgfx::reset_flag::MsaaX4;
  }
  if (*samples >= 16) {
    return bgfx::reset_flag::MsaaX16;
  }
  if (*samples >= 8) {
    return bgfx::reset_flag::MsaaX8;
  }
  if (*samples >= 4) {
    return bgfx::reset_flag::MsaaX4;
  }
  if (*samples >= 2) {
    return bgfx::reset_flag::MsaaX2;
  }
  return bgfx::reset_flag::None;
}

std::uint32_t MapBgfxMapView::currentSwapChainFlags() const {
  return swapChainFlagsForSamples(antialiasingSource_ ? std::optional<int>(antialiasingSource_())
                                                      : std::nullopt);
}

// The native window's own size has priority, since the host widget may briefly differ from it
// during a resize.
QSize MapBgfxMapView::viewLogicalPixels() const {
  if (nativeWindow_ != nullptr) {
    return nativeWindow_->size();
  }
  return host_ != nullptr ? host_->mapViewLogicalSize() : QSize();
}

// Bounded below by 1 in both directions, so an empty or absent view still has a usable extent.
QSizeF MapBgfxMapView::logicalSize() const {
  const QSize size = viewLogicalPixels();
  return QSizeF(std::max(size.width(), 1), std::max(size.height(), 1));
}

double MapBgfxMapView::viewDevicePixelRatio() const {
  if (nativeWindow_ != nullptr) {
    return nativeWindow_->devicePixelRatio();
  }
  return host_ != nullptr ? host_->mapViewDevicePixelRatio() : 1.0;
}

QSize MapBgfxMapView::physicalSize() const {
  const QSize size = viewLogicalPixels();
  const double ratio = viewDevicePixelRatio();
  return QSize(roundedExtent(size.width(), ratio), roundedExtent(size.height(), ratio));
}

QScreen* MapBgfxMapView::viewScreen() const {
  if (nativeWindow_ != nullptr) {
    return nativeWindow_->screen();
  }
  return host_ != nullptr ? host_->mapViewScreen() : nullptr;
}

QString MapBgfxMapView::graphicsApiName() const {
  if (!backendReady_) {
    return QStringLiteral("bgfx (not initialized)");
  }
  return QStringLiteral("bgfx / %1").arg(MapBgfxBackend::rendererName(bgfx::getRendererType()));
}

QString MapBgfxMapView::startupDiagnostics() const {
  const bool visible = host_ != nullptr && host_->mapViewVisible();
  QString state;
  if (failed_) {
    state = QStringLiteral("failed");
  } else if (!initPending_) {
    state = visible ? QStringLiteral("not initialized yet (waiting for the event loop)")
                    : QStringLiteral("not initialized: map surface not visible");
  } else if (backendReady_) {
    state = !loopRunning_          ? QStringLiteral("initialized, frame loop not running")
            : framesPresented_ > 0 ? QStringLiteral("presenting frames")
                                   : QStringLiteral("initialized, no frame presented yet");
  } else {
    state = QStringLiteral("initialization did not complete (stuck in: %1)").arg(stage_);
  }
  const QSize size = physicalSize();
  return QStringLiteral("%1; visible %2, size %3x%4 px, frame callbacks %5, frames %6")
      .arg(state, visible ? QStringLiteral("yes") : QStringLiteral("no"))
      .arg(size.width())
      .arg(size.height())
      .arg(frameCallbacks_)
      .arg(framesPresented_);
}

// Lifecycle.

void MapBgfxMapView::initializationTask() {
  // Shown events and retries can post this more than once; the guards turn the extra calls into
  // no-ops.
  if (host_ == nullptr || !host_->mapViewVisible() || failed_ || backendReady_ || initPending_) {
    return;
  }
  initPending_ = true;
  const QSize size = physicalSize();
  qInfo().noquote() << "bgfx map: initializing at"
                    << QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) << "physical pixels";
  if (initializeBackend()) {
    qInfo() << "bgfx map: initialized, waiting for the first frame";
    startFrameLoop();
    return;
  }
  // A device held by another map is a wait, not a failure. The pending flag must be cleared first,
  // or the retried task would return at its own guard.
  if (deviceBusy_) {
    initPending_ = false;
    post(kDeviceRetryMs, &MapBgfxMapView::initializationTask);
    return;
  }
  fail(QStringLiteral("bgfx initialization failed (%1)").arg(startupDiagnostics()));
}

void MapBgfxMapView::restartTask() {
  if (!restartPending_ || failed_ || initPending_) {
    return;
  }
  // Returning here keeps restartPending_ set, so the next expose, surface creation or show event
  // posts the task again.
  if (host_ == nullptr || !host_->mapViewVisible() || nativeWindow_ == nullptr ||
      nativeWindow_->handle() == nullptr || !nativeWindow_->isExposed()) {
    return;
  }
  restartPending_ = false;
  initPending_ = true;
  if (initializeBackend()) {
    startFrameLoop();
    return;
  }
  // Both flags go back to the waiting state, since the guard at the top needs restartPending_ set
  // and initPending_ clear for the retry to run.
  if (deviceBusy_) {
    initPending_ = false;
    restartPending_ = true;
    post(kDeviceRetryMs, &MapBgfxMapView::restartTask);
    return;
  }
  fail(QStringLiteral("bgfx could not restart on the recreated map window"));
}

bgfx::Init::Limits MapBgfxMapView::transientLimits() {
  bgfx::Init::Limits limits;
  limits.transientVbSize = kTransientVertexBytes;
  limits.transientIbSize = kTransientIndexBytes;
  limits.transientVbCeiling = kTransientVertexCeiling;
  limits.transientIbCeiling = kTransientIndexCeiling;
  return limits;
}

// Returns false in two ways: with deviceBusy_ set the caller should retry later, without it the
// start has failed. Renderers are tried in the order of the candidate list until one both
// initializes and can be adopted.
bool MapBgfxMapView::initializeBackend() {
  deviceBusy_ = false;
  if (!manager().prepareFor(this)) {
    qInfo() << "bgfx map: the device is in use by another visible map; waiting";
    deviceBusy_ = true;
    return false;
  }
  stage_ = QStringLiteral("preparing the render target");
  bgfx::Init init;
  init.limits = MapBgfxMapView::transientLimits();
  const BgfxNativeSurface surface = captureNativeSurface(nativeWindow_.data());
  if (!surface.valid()) {
    qWarning().noquote() << "bgfx monitor: native surface unavailable for Qt platform"
                         << QGuiApplication::platformName();
    return false;
  }
  init.platformData.nwh = surface.windowHandle;
  init.platformData.ndt = surface.displayHandle;
  init.platformData.type = surface.handleType;
  const QSize size = physicalSize();
  swapChainFlags_ = currentSwapChainFlags();
  init.resolution.width = static_cast<std::uint32_t>(size.width());
  init.resolution.height = static_cast<std::uint32_t>(size.height());
  init.resolution.reset = swapChainFlags_ | kWindowResetFlags;
  for (bgfx::RendererType type : MapBgfxBackend::rendererCandidates()) {
    stage_ = QStringLiteral("bgfx::init()");
    const QString name = MapBgfxBackend::rendererName(type);
    qInfo().noquote() << "bgfx map: bgfx::init() for" << name;
    init.type = type;
    // The manager gets two callbacks: one tells whether this map is visible and so keeps the
    // device busy, the other gives the device up when another view needs it.
    if (manager().initialize(
            this, init, [this] { return host_ != nullptr && host_->mapViewVisible(); },
            [this] { shutdownBackend(); })) {
      if (adoptInitializedDevice()) {
        return true;
      }
      // adoptInitializedDevice() has already shut the device down, so the next candidate starts
      // clean.
      continue;
    }
    qWarning().noquote() << "bgfx init failed for" << name;
  }
  return false;
}

// Only one renderer is tried, because the host's context fixes the graphics API. When the device
// is busy nothing fails for good, and a later renderHostFrame() call tries again.
bool MapBgfxMapView::initializeHostContext(const HostContext& context) {
  initPending_ = true;
  if (context.nativeContext == nullptr) {
    fail(QStringLiteral("bgfx map: the host has no native graphics context"));
    return false;
  }
  deviceBusy_ = false;
  if (!manager().prepareFor(this)) {
    qInfo() << "bgfx map: the device is in use by another visible map; waiting";
    deviceBusy_ = true;
    return false;
  }
  bgfx::Init init;
  init.type = context.openGles ? bgfx::RendererType::OpenGLES : bgfx::RendererType::OpenGL;
  init.platformData.context = context.nativeContext;
  const QSize size = physicalSize();
  init.resolution.width = static_cast<std::uint32_t>(size.width());
  init.resolution.height = static_cast<std::uint32_t>(size.height());
  init.resolution.reset = bgfx::reset_flag::None;
  init.limits = MapBgfxMapView::transientLimits();
  stage_ = QStringLiteral("bgfx::init() in the host context");
  qInfo().noquote() << "bgfx map: bgfx::init() in the host's"
                    << (context.openGles ? QStringLiteral("OpenGL ES") : QStringLiteral("OpenGL"))
                    << "context at" << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
  if (!manager().initialize(
          this, init, [this] { return host_ != nullptr && host_->mapViewVisible(); },
          [this] { shutdownBackend(); })) {
    fail(QStringLiteral("bgfx could not initialize in the host's graphics context"));
    return false;
  }
  // Recorded before adoption, whose closing synchronizeGeometry() would otherwise reset a back
  // buffer that already has this size.
  lastBackBufferSize_ = size;
  if (!adoptInitializedDevice()) {
    fail(QStringLiteral("bgfx map GPU resources could not be created in the host's graphics context"));
    return false;
  }
  // No timer is started; the flag tells startupDiagnostics() that frames are being driven, in this
  // case by the host.
  loopRunning_ = true;
  lastFrame_.reset();
  pacer_.reset();
  frameClock_.invalidate();
  return true;
}

// Takes the device into use step by step: shader check, view range, default target, GPU resources.
// Each failure undoes the earlier steps and shuts the device down, so the caller may go on to
// another renderer.
bool MapBgfxMapView::adoptInitializedDevice() {
  const bgfx::RendererType type = bgfx::getRendererType();
  if (!MapBgfxBackend::hasEmbeddedShaders(type)) {
    qWarning().noquote() << "bgfx selected" << MapBgfxBackend::rendererName(type)
                         << "but this build has no shaders for it; trying the next renderer";
    manager().shutdown(this);
    return false;
  }
  viewRange_ = manager().coordinator().reserve(this, kViewCount);
  if (viewRange_.empty()) {
    qWarning() << "bgfx map could not reserve its rendering views";
    manager().shutdown(this);
    return false;
  }
  if (!manager().registry().attachDefault(this, viewRange_.first)) {
    qWarning() << "bgfx map could not attach the default render target";
    manager().shutdown(this);
    viewRange_ = {};
    return false;
  }
  backendReady_ = true;
  stage_ = QStringLiteral("creating shaders and GPU resources");
  if (!createGpuResources()) {
    // Resources are freed before the manager shuts the device down, as their handles mean nothing
    // afterwards.
    manager().registry().release(this);
    releaseGpuResources();
    manager().shutdown(this);
    viewRange_ = {};
    backendReady_ = false;
    return false;
  }
  stage_ = QStringLiteral("running");
  MapRenderDiagnostics::count(MapRenderDiagnostics::BgfxDeviceStarted);
  qInfo().noquote() << "Map Monitor renderer:" << graphicsApiName();
  bgfx::setDebug(debug_ ? bgfx::debug::Text : bgfx::debug::None);
  // This has to follow backendReady_ being set, because the call returns at once without it.
  synchronizeGeometry();
  return true;
}

// Runs at the start of every drawn or skipped frame, so bgfx::reset() is reached only when the
// size or the antialiasing flags differ from the last reset.
void MapBgfxMapView::synchronizeGeometry() {
  if (!backendReady_) {
    return;
  }
  const QSize size = physicalSize();
  if (target_ == RenderTarget::HostGraphicsContext) {
    if (size != lastBackBufferSize_) {
      lastBackBufferSize_ = size;
      bgfx::reset(static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height()),
                  bgfx::reset_flag::None, bgfx::TextureFormat::BGRA8);
    }
    return;
  }
  // A window that is hidden or not exposed keeps its old back buffer; the stored size stays
  // unchanged, so the difference is picked up once it shows again.
  if (host_ == nullptr || !host_->mapViewVisible() || nativeWindow_ == nullptr ||
      !nativeWindow_->isExposed()) {
    return;
  }
  const std::uint32_t flags = currentSwapChainFlags();
  if (size == lastBackBufferSize_ && flags == swapChainFlags_) {
    return;
  }
  if (flags != swapChainFlags_ && MapRenderDiagnostics::enabled()) {
    qInfo().noquote() << "bgfx map: back buffer reset for antialiasing, swap chain flags"
                      << QStringLiteral("0x%1").arg(flags, 0, 16);
  }
  bgfx::reset(static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height()),
              flags | kWindowResetFlags, bgfx::TextureFormat::BGRA8);
  lastBackBufferSize_ = size;
  // An antialiasing change leaves camera and size as they were, so the idle rule would skip the
  // frame unless a redraw is requested. A size change is found by renderFrameAt() itself.
  if (flags != swapChainFlags_) {
    swapChainFlags_ = flags;
    redrawRequested_ = true;
  }
}

// Can return with backendReady_ still true when a secondary client refuses to retire. Callers that
// need the device gone must test the flag, as the destructor does.
void MapBgfxMapView::shutdownBackend() {
  if (!backendReady_) {
    return;
  }
  // Secondary clients use the same device and have to let go before anything is torn down. On
  // refusal nothing has been changed yet.
  if (!manager().retireClients(this)) {
    qWarning() << "bgfx map: cannot shut down while a secondary GPU client is active";
    return;
  }
  stopFrameLoop();
  manager().registry().release(this);
  releaseGpuResources();
  manager().shutdown(this);
  MapRenderDiagnostics::count(MapRenderDiagnostics::BgfxDeviceStopped);
  viewRange_ = {};
  backendReady_ = false;
  // This pair of values is what restartTask() needs to run: nothing pending, restart wanted.
  initPending_ = false;
  restartPending_ = true;
}

bool MapBgfxMapView::createGpuResources() {
  const char* failedPart = nullptr;
  // Evaluation stops at the first part that fails, so later parts are not created and the log
  // names the group at fault. The caller then releases whatever exists.
  if (!entityStyle_.initialize() || !networkGpu_.initialize(mapIconAtlasImage())) {
    failedPart = "network";
  } else if (!imageryGpu_.initialize()) {
    failedPart = "imagery";
  } else if (!hudGpu_.initialize() || !overlayGpu_.initialize() || !labelGpu_.initialize()) {
    failedPart = "hud";
  }
  if (failedPart == nullptr) {
    // The globe's failures leave the 2D map running.
    globeSurface_->heatmapBakeViewBase = static_cast<bgfx::ViewId>(viewRange_.first + 1);
    globeSurfaceReady_ = globeSurface_->initialize();
    initializeGlobeNetwork();
    syncGlobeCameraHeight(true);
    syncGlobeHeatmap();
    return true;
  }
  const bgfx::Caps* caps = bgfx::getCaps();
  qWarning().noquote() << "bgfx map shader initialization failed on"
                       << MapBgfxBackend::rendererName(bgfx::getRendererType()) << "in" << failedPart
                       << "- max texture size" << (caps != nullptr ? caps->limits.maxTextureSize : 0)
                       << "RGBA8 caps"
                       << QStringLiteral("0x%1").arg(
                              caps != nullptr
                                  ? caps->formats[static_cast<std::size_t>(bgfx::TextureFormat::RGBA8)]
                                  : 0,
                              0, 16);
  return false;
}

// Used both for a normal shutdown and after a partly failed creation. Besides freeing GPU objects
// it marks derived state as stale, since the CPU-side data survives and must reach the next
// device.
void MapBgfxMapView::releaseGpuResources() {
  entityStyle_.release();
  globeSurface_->release();
  globeSurfaceReady_ = false;
  globeNetwork_->release();
  globeNetworkReady_ = false;
  globeNeedsFrames_ = false;
  forgetGlobeOverlayProjection();
  imageryGpu_.release();
  networkGpu_.release();
  hudGpu_.release();
  overlayGpu_.release();
  labelGpu_.release();
  panoramaGpu_.release();
  // What must be uploaded again after a restart.
  panoramaDirty_ = !panoramaImage_.isNull();
  highlightsDirty_ = true;
  // A zero signature makes the imagery count as changed, the same reset renderFrameAt() applies on
  // a view mode switch.
  imagerySignature_ = 0;
  imageryRequestsPending_ = true;
  labelsDirty_ = true;
  lastDrawnViewMode_.reset();
  // No real size equals -1x-1, so the next synchronizeGeometry() on a visible window resets the
  // back buffer.
  lastBackBufferSize_ = QSize(-1, -1);
}

void MapBgfxMapView::fail(const QString& message) {
  // Set first, because it blocks startFrameLoop(), the initialization and restart tasks and host
  // frames. Nothing in this class's code here clears it again.
  failed_ = true;
  stopFrameLoop();
  if (backendReady_) {
    // If clients refuse, the device and backendReady_ stay as they are, but the failure is still
    // reported. The destructor then forces the release.
    if (!manager().retireClients(this)) {
      qWarning() << "bgfx map: renderer failure cannot retire secondary GPU clients";
      emit signalRendererFailed(message);
      return;
    }
    manager().registry().release(this);
    releaseGpuResources();
    manager().shutdown(this);
    MapRenderDiagnostics::count(MapRenderDiagnostics::BgfxDeviceStopped);
    viewRange_ = {};
    backendReady_ = false;
  }
  qWarning().noquote() << message;
  emit signalRendererFailed(message);
}

// Frame loop.

int MapBgfxMapView::timerIntervalMs(double refreshRate) {
  if (!usableRefreshRate(refreshRate)) {
    return 15;
  }
  // Ticks slightly faster than the screen and leaves the exact wait to vsync. At 60 Hz the period
  // of 16.67 ms gives 16 - 1 = 15, at 144 Hz 6 - 1 = 5, and the lower bound of 1 prevents a zero
  // interval.
  return std::max(1, static_cast<int>(std::floor(1000.0 / refreshRate)) - 1);
}

double MapBgfxMapView::refreshPeriodSeconds() const {
  const QScreen* screen = nativeWindow_ != nullptr ? nativeWindow_->screen() : nullptr;
  const double rate = screen != nullptr ? screen->refreshRate() : 0.0;
  // Zero tells MapFramePacer::advance() to use its measured period instead.
  return usableRefreshRate(rate) ? 1.0 / rate : 0.0;
}

std::optional<int> MapBgfxMapView::parseUploadBudget(const char* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  bool ok = false;
  const int parsed = QByteArray(value).toInt(&ok);
  // Values outside 1 to 32 are ignored rather than clamped: "40" and "abc" both leave the built-in
  // budget in force.
  if (!ok || parsed < 1 || parsed > 32) {
    return std::nullopt;
  }
  return parsed;
}

int MapBgfxMapView::uploadBudget(bool globe, bool reduced, std::optional<int> override2d,
                                 std::optional<int> override3d) {
  if (globe) {
    // An override wins even when the reduced budget is asked for. Without one the globe gets 3 or
    // 12 uploads per frame, the 2D map 2 or 8.
    return override3d ? *override3d : reduced ? 3 : 12;
  }
  return override2d ? *override2d : reduced ? 2 : 8;
}

int MapBgfxMapView::imageryUploadBudget(bool globe, bool reduced) {
  // The environment is read once, on the first call in the process; later changes to the variables
  // have no effect.
  static const std::optional<int> override2d =
      parseUploadBudget(std::getenv("VELTO_MAP_2D_TILE_UPLOAD_BUDGET"));
  static const std::optional<int> override3d =
      parseUploadBudget(std::getenv("VELTO_MAP_3D_TILE_UPLOAD_BUDGET"));
  return uploadBudget(globe, reduced, override2d, override3d);
}

void MapBgfxMapView::requestHostFrame() {
  if (target_ == RenderTarget::HostGraphicsContext) {
    emit hostFrameRequested();
  }
}

// The flag makes the next timer tick draw. In host mode no tick would come, so the signal asks for
// a frame as well.
void MapBgfxMapView::requestRedraw() {
  redrawRequested_ = true;
  requestHostFrame();
}

void MapBgfxMapView::startFrameLoop() {
  if (target_ == RenderTarget::HostGraphicsContext) {
    requestRedraw();
    return;
  }
  if (loopRunning_ || !backendReady_ || failed_) {
    return;
  }
  loopRunning_ = true;
  redrawRequested_ = true;
  // Forgetting the last frame makes the first one count as changed. The invalid clock gives it a
  // zero step, so the time spent stopped does not reach the animation.
  lastFrame_.reset();
  pacer_.reset();
  frameClock_.invalidate();
  const QScreen* screen = nativeWindow_ != nullptr ? nativeWindow_->screen() : nullptr;
  frameTimer_.start(timerIntervalMs(screen != nullptr ? screen->refreshRate() : 0.0));
}

void MapBgfxMapView::stopFrameLoop() {
  loopRunning_ = false;
  frameTimer_.stop();
  globeHeightCache_.clear();
}

void MapBgfxMapView::renderFrame() {
  // A covered window draws nothing. Dropping the clock and pacer state here keeps the hidden time
  // from becoming one big step on return.
  if (nativeWindow_ != nullptr && !nativeWindow_->isExposed()) {
    frameClock_.invalidate();
    pacer_.reset();
    return;
  }
  if (!frameClock_.isValid()) {
    frameClock_.start();
    renderFrameAt(0.0);
    return;
  }
  // Elapsed time is read before the restart and covers tick to tick, including the time spent
  // drawing the previous frame.
  const double elapsed = static_cast<double>(frameClock_.nsecsElapsed()) / 1e9;
  const double step = pacer_.advance(elapsed, refreshPeriodSeconds());
  frameClock_.restart();
  renderFrameAt(step);
}

bool MapBgfxMapView::renderHostFrame(const HostContext& context) {
  if (target_ != RenderTarget::HostGraphicsContext || failed_ || host_ == nullptr ||
      !host_->mapViewVisible()) {
    return false;
  }
  // The host's context is usable during this call, so first initialization and recovery after a
  // release both happen here.
  if (!backendReady_ && !initializeHostContext(context)) {
    return false;
  }
  double step = 0.0;
  if (frameClock_.isValid()) {
    step = pacer_.advanceHost(static_cast<double>(frameClock_.nsecsElapsed()) / 1e9);
  }
  frameClock_.restart();
  // The host has asked for content, so the idle rule must not skip this frame.
  redrawRequested_ = true;
  // renderFrameAt() can return early at several points; comparing the counter tells the host
  // whether something was really presented.
  const std::uint64_t before = framesPresented_;
  renderFrameAt(step);
  // Tiles left for a later frame keep the host drawing, as the idle rule does for the timer.
  if ((backendReady_ && redrawRequested_) || animating_ || imageryUploadsPending_) {
    emit hostFrameRequested();
  }
  return framesPresented_ != before;
}

bool MapBgfxMapView::cameraChanged(const MapCameraViewState& camera) const {
  if (!lastFrame_) {
    return true;
  }
  const MapCameraViewState& last = lastFrame_->camera;
  // Values are compared exactly, so even the smallest camera movement leads to a new frame. Centre
  // and mode count in every view mode.
  if (camera.centerLon != last.centerLon || camera.centerLat != last.centerLat ||
      camera.viewMode != last.viewMode) {
    return true;
  }
  if (camera.viewMode == MapViewMode::View2d) {
    return camera.view2dContinuousZoom != last.view2dContinuousZoom;
  }
  // Pose fields matter only on the globe; comparing them in 2D would cause needless redraws.
  if (camera.viewMode == MapViewMode::Globe) {
    return camera.eyePoseRevision != last.eyePoseRevision || camera.globeYawDeg != last.globeYawDeg ||
           camera.globePitchDeg != last.globePitchDeg || camera.globeDistanceM != last.globeDistanceM ||
           camera.globeVerticalOffsetM != last.globeVerticalOffsetM ||
           camera.globeCollisionLiftM != last.globeCollisionLiftM;
  }
  return false;
}

void MapBgfxMapView::renderFrameAt(double step) {
  ++frameCallbacks_;
  if (!backendReady_ || host_ == nullptr || !host_->mapViewVisible()) {
    return;
  }
  // Geometry comes first, so the back buffer already has the size that the view rectangle below is
  // computed from.
  synchronizeGeometry();
  // Navigation runs before the camera is read, so its movement shows in this same frame. A zero
  // step, as on the first tick, is skipped.
  if (frameNavigation_ && step > 0.0) {
    frameNavigation_(step);
    // The handler is foreign code and may have caused a shutdown; drawing on would use released
    // handles.
    if (!backendReady_) {
      return;
    }
  }
  if (terrainNavigation_->following() && globeSurfaceReady_) {
    syncGlobeCameraHeight(false);
  }
  // One snapshot serves the whole frame and is later stored in lastFrame_, so drawing and change
  // detection agree on the same camera.
  const MapCameraViewState camera = model_ != nullptr ? model_->cameraViewState() : MapCameraViewState{};
  const QSize physical = physicalSize();
  const QSizeF logical = logicalSize();
  const bool cameraMoved = cameraChanged(camera);
  const auto relativeDiffers = [](double a, double b) {
    // The tolerance is relative and only absorbs floating-point noise: at a width of 1000 it is
    // 1e-9.
    return std::abs(a - b) > 1e-12 * std::max(std::abs(a), std::abs(b));
  };
  const bool sizeChanged = !lastFrame_ || physical != lastFrame_->physical ||
                           relativeDiffers(logical.width(), lastFrame_->logical.width()) ||
                           relativeDiffers(logical.height(), lastFrame_->logical.height());
  // The idle rule: draw while something still moves, else only on a change.
  const bool globeActive = globeSurfaceReady_ && camera.viewMode == MapViewMode::Globe;
  // Any of these keeps frames coming without a request: nothing presented yet, debug mode, imagery
  // uploads left over, a HUD that is still animating, or a globe with pending work.
  animating_ = !firstFramePresented_ || debug_ || imageryUploadsPending_ || hudKeepsDrawing() ||
               (globeActive && globeNeedsFrames_);
  if (!animating_ && !redrawRequested_ && !cameraMoved && !sizeChanged) {
    return;
  }
  // Cleared before drawing, so a request made during this frame survives and triggers the next
  // one. renderHostFrame() reads it afterwards for that purpose.
  redrawRequested_ = false;
  const MapRenderDiagnostics::Scope frameScope(MapRenderDiagnostics::Frames);

  const bgfx::ViewId mainView = viewRange_.first;
  // bgfx takes 16-bit view sizes; without the bound a larger value would wrap around.
  bgfx::setViewRect(mainView, 0, 0, static_cast<std::uint16_t>(std::min(physical.width(), 65535)),
                    static_cast<std::uint16_t>(std::min(physical.height(), 65535)));
  bgfx::setViewClear(mainView, bgfx::clear::Color | bgfx::clear::Depth,
                     globeActive ? kClearColourGlobe : kClearColour2d, 1.0f, 0);
  // A new mode needs different tiles, so the imagery signature and the globe's requests start
  // over.
  if (lastDrawnViewMode_ != camera.viewMode) {
    lastDrawnViewMode_ = camera.viewMode;
    imagerySignature_ = 0;
    globeSurface_->requestAgain();
  }
  // Sequential mode keeps draws in submission order, which the HUD relies on to land on top, since
  // it uses no depth test.
  bgfx::setViewMode(mainView, bgfx::ViewMode::Sequential);
  static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bgfx::setViewTransform(mainView, kIdentity, kIdentity);
  // Makes bgfx process the view, and so clear it, even when no draw call follows.
  bgfx::touch(mainView);
  networkStats_ = {};
  if (camera.viewMode == MapViewMode::View2d) {
    renderImagery(logical, cameraMoved);
    if (distributionNetworkVisible_) {
      renderNetwork(camera, logical);
      // Drawing the network may end in the device being released, after which nothing more may be
      // submitted.
      if (!backendReady_) {
        return;
      }
    }
  } else {
    // Reset for the other modes, so uploads left over from the 2D map cannot keep the loop awake.
    imageryUploadsPending_ = false;
    if (globeActive && panoramaShown()) {
      renderPanorama(logical);
      globeNeedsFrames_ = false;  // the globe is not drawn: its pending work asks for no frames
      imageryGpu_.endFrame();
    } else if (globeActive) {
      renderGlobe(logical, cameraMoved);  // ages the imagery atlas itself
      if (globeOverlayBuilder_) {
        renderGlobeOverlay(logical);
      }
    } else {
      // The imagery atlas ages once per frame in every mode.
      imageryGpu_.endFrame();
    }
  }
  // Submitted after the map content, so that overlay and HUD cover it.
  composeOverlayAndHud(camera, logical);
  if (debug_) {
    renderDebugOverlay();
  }

  bool presented = false;
  {
    const MapRenderDiagnostics::Scope presentScope(MapRenderDiagnostics::BgfxPresent);
    // A native window renders every client's touched views and presents them together, so the
    // owner keeps drawing while secondary clients hold views of their own.
    presented = target_ == RenderTarget::HostGraphicsContext
                    ? manager().coordinator().flush(this)
                    : manager().coordinator().renderAndPresent({{this, {}}});
  }
  // A rejected frame is treated as a failure of the renderer, not as something the next tick could
  // repair.
  if (!presented) {
    fail(QStringLiteral("bgfx frame coordinator rejected the active map view"));
    return;
  }
  ++framesPresented_;
  if (MapRenderDiagnostics::enabled()) {
    const std::int64_t ms = MapRenderDiagnostics::elapsedMs();
    if (MapRenderDiagnostics::claimLog(ms)) {
      qInfo().noquote() << QString::fromUtf8(
          QJsonDocument(MapRenderDiagnostics::snapshot()).toJson(QJsonDocument::Compact));
    }
  }
  // Written only after a successful present, so skipped ticks are compared with what is actually
  // on screen.
  lastFrame_ = FrameRecord{camera, physical, logical};
  // Readiness is announced once per view object. A restarted device does not repeat the signal,
  // because the flag is not reset on shutdown.
  if (!firstFramePresented_) {
    firstFramePresented_ = true;
    qInfo() << "bgfx map: first frame presented";
    emit signalRendererReady();
  }
}

void MapBgfxMapView::renderDebugOverlay() {
  constexpr std::uint8_t kWhite = 0x0f;
  const MapCameraViewState camera = model_ != nullptr ? model_->cameraViewState() : MapCameraViewState{};
  bgfx::dbgTextClear();
  bgfx::dbgTextPrintf(2, 2, kWhite, "VELTO bgfx map");
  bgfx::dbgTextPrintf(2, 4, 0x0e, "2D network, imagery, heatmap, picking, HUD active");
  bgfx::dbgTextPrintf(2, 6, kWhite, "Camera lon %.5f lat %.5f", camera.centerLon, camera.centerLat);
  if (camera.viewMode == MapViewMode::Globe) {
    bgfx::dbgTextPrintf(2, 8, kWhite, "Globe distance %.2f m", camera.globeDistanceM);
  } else {
    bgfx::dbgTextPrintf(2, 8, kWhite, "Continuous zoom %.4f", camera.view2dContinuousZoom);
  }
  const MapBgfx2dScene& scene = activeScene();
  long long segments = 0;
  // A link with 4 points contributes 3 segments.
  for (const MapBgfx2dPolyline& link : scene.links) {
    segments += link.points.size() - 1;
  }
  bgfx::dbgTextPrintf(2, 10, kWhite, "Links %lld (%lld segments) Nodes %lld Attachments %lld",
                      static_cast<long long>(scene.links.size()), segments,
                      static_cast<long long>(scene.nodes.size()),
                      static_cast<long long>(scene.attachments.size()));
  bgfx::dbgTextPrintf(2, 11, kWhite, "Preparations %llu GPU uploads %llu (%llu bytes) Frames %llu",
                      static_cast<unsigned long long>(scenes_[0].generation + scenes_[1].generation),
                      static_cast<unsigned long long>(networkGpu_.uploadCount()),
                      static_cast<unsigned long long>(networkGpu_.uploadedBytes()),
                      static_cast<unsigned long long>(framesPresented_));
  bgfx::dbgTextPrintf(2, 14, kWhite, "Entity data uploads %llu (%llu bytes), flow chevrons %lld",
                      static_cast<unsigned long long>(entityStyle_.uploads()),
                      static_cast<unsigned long long>(entityStyle_.uploadedBytes()),
                      static_cast<long long>(networkGpu_.mesh().chevronCount()));
  bgfx::dbgTextPrintf(2, 13, kWhite, "Network chunks %d/%d drawn, %d draw calls",
                      networkStats_.visibleChunkCount, networkStats_.chunkCount, networkStats_.drawCalls);
  bgfx::dbgTextPrintf(2, 12, kWhite, "Imagery z%d quads %d draw calls %d tiles %d uploads %llu", imageryZoom_,
                      imageryQuadCount_, imageryGpu_.drawCalls(),
                      static_cast<int>(imageryGpu_.atlas().slotCount()),
                      static_cast<unsigned long long>(imageryGpu_.uploads()));
}

// Input routing.

void MapBgfxMapView::setNavigationHandlers(KeyHandler keyPress, KeyHandler keyRelease,
                                           std::function<void()> focusLoss) {
  // Any handler may be empty; the routing code tests each one before calling it.
  keyPress_ = std::move(keyPress);
  keyRelease_ = std::move(keyRelease);
  focusLoss_ = std::move(focusLoss);
}

void MapBgfxMapView::setNavigationWheelHandler(std::function<void(QWheelEvent*)> wheel) {
  wheel_ = std::move(wheel);
}

void MapBgfxMapView::setNavigationFrameHandler(std::function<void(double)> frame) {
  frameNavigation_ = std::move(frame);
}

void MapBgfxMapView::setNavigationMouseHandlers(MouseHandler press, MouseHandler release, MouseHandler move) {
  mousePress_ = std::move(press);
  mouseRelease_ = std::move(release);
  mouseMove_ = std::move(move);
}

// Entry for keys that reach the host instead of the native window, with the same order as
// routeInput(): an open HUD popup takes Escape before navigation sees it. The result tells whether
// the key was used.
bool MapBgfxMapView::handleKeyPress(QKeyEvent* event) {
  requestRedraw();
  if (escapeClosesHudPopup(event)) {
    return true;
  }
  return backendReady_ && keyPress_ ? keyPress_(event) : false;
}

bool MapBgfxMapView::handleKeyRelease(QKeyEvent* event) {
  return backendReady_ && keyRelease_ ? keyRelease_(event) : false;
}

void MapBgfxMapView::setMapCursor(Qt::CursorShape shape) {
  if (nativeWindow_ != nullptr) {
    if (shape == Qt::ArrowCursor) {
      nativeWindow_->unsetCursor();
    } else {
      nativeWindow_->setCursor(shape);
    }
  } else if (host_ != nullptr) {
    host_->mapViewSetCursor(shape);
  }
}

bool MapBgfxMapView::focusLossIsInternalPointerRouting() const {
  QWindow* focus = QGuiApplication::focusWindow();
  // While a mouse button is held, focus can move between windows of the same top level. If the
  // application is still active this is not a real loss, and a running drag must continue.
  const bool internal = nativeWindow_ != nullptr && QGuiApplication::mouseButtons() != Qt::NoButton &&
                        QGuiApplication::applicationState() == Qt::ApplicationActive && focus != nullptr &&
                        sameTopLevelWindow(focus, nativeWindow_.data());
  if (MapRenderDiagnostics::enabled()) {
    qInfo() << "VELTO map input: focus change during pointer press"
            << (internal ? "kept (internal routing)" : "cancels navigation") << "focus window" << focus;
  }
  return internal;
}

void MapBgfxMapView::focusLost() {
  // A context menu over the map and the focus coming back to the map's own window are no loss:
  // a move the menu's entry started must go on.
  if (focusLossIsInternalPointerRouting() || focusStaysAtMap(nativeWindow_.data())) {
    return;
  }
  // Navigation stops first, so held keys or buttons do not keep moving the camera, and then an
  // open popup is closed.
  if (focusLoss_) {
    focusLoss_();
  }
  if (hud_.closePopup()) {
    requestRedraw();
  }
}

// Returns true when the event is consumed and must not reach the window. Without a live device
// everything passes through.
bool MapBgfxMapView::routeInput(QEvent* event) {
  if (!backendReady_) {
    return false;
  }
  switch (event->type()) {
    case QEvent::KeyPress:
      requestRedraw();
      if (escapeClosesHudPopup(static_cast<QKeyEvent*>(event))) {
        return true;
      }
      return keyPress_ ? keyPress_(static_cast<QKeyEvent*>(event)) : false;
    case QEvent::KeyRelease:
      return keyRelease_ ? keyRelease_(static_cast<QKeyEvent*>(event)) : false;
    case QEvent::Wheel:
      if (!wheel_) {
        return false;
      }
      // The HUD gets the wheel first, so scrolling over it does not also zoom the map. The event
      // counts as consumed in both cases.
      if (!handleHudWheelEvent(static_cast<QWheelEvent*>(event))) {
        wheel_(static_cast<QWheelEvent*>(event));
      }
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (!mousePress_) {
        return false;
      }
      // Keyboard focus moves to the navigation input before the press is handled, so keys work
      // right after a click.
      if (host_ != nullptr) {
        host_->mapViewFocusNavigationInput(Qt::MouseFocusReason);
      }
      return mousePress_(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
      return mouseRelease_ ? mouseRelease_(static_cast<QMouseEvent*>(event)) : false;
    case QEvent::MouseMove:
      return mouseMove_ ? mouseMove_(static_cast<QMouseEvent*>(event)) : false;
    case QEvent::Leave:
      // Hover state is cleared because no more mouse moves arrive after the pointer has left. The
      // event itself is passed on.
      hud_.clearHover();
      return false;
    default:
      return false;
  }
}

bool MapBgfxMapView::eventFilter(QObject* watched, QEvent* event) {
  if (nativeWindow_ == nullptr || watched != nativeWindow_.data()) {
    return QObject::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::PlatformSurface: {
      const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
      // This is the last moment the native handle exists, so the device has to be shut down now
      // and cannot wait for a posted task.
      if (type == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        shutdownBackend();
      } else if (type == QPlatformSurfaceEvent::SurfaceCreated && restartPending_) {
        post(0, &MapBgfxMapView::restartTask);
      }
      return false;
    }
    case QEvent::Expose:
      requestRedraw();
      if (restartPending_ && nativeWindow_->isExposed()) {
        post(0, &MapBgfxMapView::restartTask);
      }
      return false;
    case QEvent::FocusOut:
    // Deactivation can come without a focus change in this window, so both events lead to
    // focusLost().
    case QEvent::WindowDeactivate:
      focusLost();
      return false;
    default:
      return routeInput(event);
  }
}

}  // namespace velto::map
