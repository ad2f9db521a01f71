// The revision graph's GPU viewport: attaching to the shared device as owner or secondary
// client, giving up to the painter, and drawing frames on request.

#include <velto/app/projects/project_graph_bgfx_viewport.h>

#include <velto/app/gui_configuration.h>
#include <velto/app/projects/project_revision_graph.h>
#include <velto/map/bgfx_device_manager.h>
#include <velto/map/bgfx_native_surface.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPlatformSurfaceEvent>
#include <QScreen>

#include <algorithm>
#include <array>
#include <vector>

namespace velto::app {

namespace {

namespace bgfx = map::bgfx;
using map::BgfxDeviceManager;
using map::BgfxNativeSurface;

// How often attaching is retried while the graph is shown; the timer stops once it succeeds or is
// given up.
constexpr int kAvailabilityIntervalMs = 350;
constexpr int kSecondRedrawDelayMs = 30;
constexpr int kGlyphBudgetPerBuild = 128;
constexpr std::uint32_t kResetFlags = bgfx::reset_flag::Vsync | bgfx::reset_flag::FlipAfterRender;  // 0x4080
constexpr std::uint32_t kClearRgba = 0x121820ff;

BgfxDeviceManager& manager() {
  return BgfxDeviceManager::shared();
}

// Asked of the running device: a client that is not the owner needs a swap chain for its own
// window.
bool secondSwapChainSupported() {
  const bgfx::Caps* caps = bgfx::getCaps();
  return caps != nullptr && (caps->supported & bgfx::caps::SwapChain) != 0;
}

// A zero extent means the window has no usable size yet. Handle type 1 needs a display handle as
// well; other types pass without one.
bool surfaceReady(const BgfxNativeSurface& surface) {
  return surface.windowHandle != nullptr && surface.width != 0 && surface.height != 0 &&
         (surface.handleType != 1 || surface.displayHandle != nullptr);
}

// One vertex shader stands for the whole set: a renderer counts as served when that file is among
// the embedded resources, which must be registered before this is asked.
bool hasShadersFor(bgfx::RendererType type) {
  const QString directory = map::MapBgfxBackend::shaderDirectory(type);
  return !directory.isEmpty() &&
         QFile::exists(
             QStringLiteral(":/velto/map/bgfx/%1/%2.bin").arg(directory, QStringLiteral("vs_network_2d")));
}

std::uint32_t configuredMsaa() {
  return ProjectGraphBgfxViewport::msaaFlagsFor(guiConfiguration().mapPerformance.antialiasingSamples);
}

}  // namespace

// A count between two steps takes the lower one: 6 gives MsaaX4, 1 and 0 give None.
std::uint32_t ProjectGraphBgfxViewport::msaaFlagsFor(int samples) {
  if (samples >= 16) {
    return bgfx::reset_flag::MsaaX16;
  }
  if (samples >= 8) {
    return bgfx::reset_flag::MsaaX8;
  }
  if (samples >= 4) {
    return bgfx::reset_flag::MsaaX4;
  }
  return samples >= 2 ? bgfx::reset_flag::MsaaX2 : bgfx::reset_flag::None;
}

QSize ProjectGraphBgfxViewport::targetPixelsFor(const QSizeF& logical, double devicePixelRatio) {
  return {map::BgfxQtNativeSurface::physicalExtent(logical.width(), devicePixelRatio),
          map::BgfxQtNativeSurface::physicalExtent(logical.height(), devicePixelRatio)};
}

ProjectGraphBgfxViewport::ProjectGraphBgfxViewport(ProjectRevisionGraph* graph)
    : QObject(graph), graph(graph) {
  availabilityTimer.setInterval(kAvailabilityIntervalMs);
  connect(&availabilityTimer, &QTimer::timeout, this, [this] { checkAvailability(); });
  redrawTimer.setSingleShot(true);
  connect(&redrawTimer, &QTimer::timeout, this, [this] { render(); });
  graph->installEventFilter(this);
  // A graph that is already visible sends no further Show event, so that step is taken here.
  if (graph->isVisible()) {
    onShown();
  }
}

ProjectGraphBgfxViewport::~ProjectGraphBgfxViewport() {
  availabilityTimer.stop();
  redrawTimer.stop();
  // An owner is detached within this call, while its device still exists; the detach after it then
  // does nothing for an owner and does the work for a secondary client.
  shutdownOwnedDevice();
  detach();
  if (nativeWindow) {
    nativeWindow->removeEventFilter(this);
  }
  if (container) {
    container->removeEventFilter(this);
  }
  graph->removeEventFilter(this);
}

bool ProjectGraphBgfxViewport::ownsDevice() const {
  return manager().owns(this);
}

bool ProjectGraphBgfxViewport::shownAndVisible() const {
  return attached && graph->isVisible();
}

void ProjectGraphBgfxViewport::requestRedraw() {
  // The zero timer merges all requests made before the event loop next runs into one frame.
  // Requests before attaching are dropped, as tryAttach asks for a frame itself.
  if (shownAndVisible() && !redrawTimer.isActive()) {
    redrawTimer.start(0);
  }
}

void ProjectGraphBgfxViewport::invalidateScene() {
  sceneIndex.clear();
  // Forces a rebuild even when the widget's lists are unchanged, and stays set until a frame is
  // drawn, however long that takes.
  sceneDirty = true;
  requestRedraw();
}

void ProjectGraphBgfxViewport::resize() {
  // Moves the container only; render notices the new pixel size and resizes the swap chain.
  if (container) {
    container->setGeometry(0, 0, graph->width(), graph->height());
  }
  requestRedraw();
}

void ProjectGraphBgfxViewport::onShown() {
  if (!availabilityTimer.isActive() && !unavailable) {
    // The window may not be exposed at the first check, so the timer keeps trying until tryAttach
    // succeeds.
    availabilityTimer.start();
  }
  checkAvailability();
}

void ProjectGraphBgfxViewport::onHidden() {
  availabilityTimer.stop();
  redrawTimer.stop();
  // A hidden graph does not hold on to the device: an owner retires the other clients and shuts it
  // down, a secondary client just detaches below.
  shutdownOwnedDevice();
  detach();
  if (container) {
    container->hide();
  }
}

// Final, since nothing sets unavailable back. Callers must first release whatever they took from
// the device, as this does not detach. Hiding the container uncovers the widget, and the update
// makes it paint itself.
void ProjectGraphBgfxViewport::giveUp(const char* message) {
  unavailable = true;
  availabilityTimer.stop();
  if (container) {
    container->hide();
  }
  qWarning("%s", message);
  graph->update();
}

void ProjectGraphBgfxViewport::checkAvailability() {
  if (unavailable || !graph->isVisible()) {
    return;
  }
  // Another viewport or view owns the device and no second swap chain is possible: stop quietly,
  // the widget goes on painting itself.
  if (manager().hasOwner() && !manager().owns(this) && !secondSwapChainSupported()) {
    unavailable = true;
    availabilityTimer.stop();
    return;
  }
  if (attached) {
    // The attachment holds only while the device generation, the reserved view and the registered
    // target are all still there; otherwise it is dropped and made anew below.
    if (manager().isCurrent(this, deviceGeneration) && !manager().coordinator().views(this).empty() &&
        manager().registry().contains(this)) {
      return;
    }
    detach();
  }
  // Window and container are made once and reused for later attachments. The container takes
  // ownership of the window and is itself a child of the graph.
  if (!nativeWindow) {
    nativeWindow = new QWindow();
    nativeWindow->setSurfaceType(QSurface::OpenGLSurface);
    nativeWindow->setTitle(QStringLiteral("VELTO Projects bgfx viewport"));
    nativeWindow->installEventFilter(this);
    container = QWidget::createWindowContainer(nativeWindow, graph);
    container->setObjectName(QStringLiteral("projectGraphBgfxContainer"));
    container->setFocusPolicy(Qt::NoFocus);
    container->installEventFilter(this);
    container->setGeometry(0, 0, graph->width(), graph->height());
  }
  container->show();
  // Put off to the event loop so that the window can become exposed first; if it has not, a later
  // expose event or timer tick tries again.
  QTimer::singleShot(0, this, [this] { tryAttach(); });
}

void ProjectGraphBgfxViewport::tryAttach() {
  // Several deferred calls can be queued by checks, resizes and expose events; those that come
  // after a success end here.
  if (attached || unavailable || !nativeWindow || !nativeWindow->isExposed() || !graph->isVisible()) {
    return;
  }
  if (!manager().hasOwner() && !initializePrimary()) {
    giveUp("Projects bgfx viewport: primary initialization failed; using QPainter");
    return;
  }
  const bool owner = manager().owns(this);
  if (!owner && !secondSwapChainSupported()) {
    giveUp("Projects bgfx viewport: secondary swapchain unsupported; using QPainter");
    return;
  }
  const BgfxNativeSurface surface = map::BgfxQtNativeSurface::capture(nativeWindow);
  if (!surfaceReady(surface)) {
    return;  // the next resize, expose or check tries again
  }
  // Kept to recognise later whether the device has been replaced, in which case its handles must
  // not be released.
  deviceGeneration = manager().generation();
  map::BgfxFrameCoordinator& coordinator = manager().coordinator();
  map::BgfxNativeTargetRegistry& registry = manager().registry();
  QSize pixels;
  std::uint16_t view = 0;
  if (owner) {
    const auto range = coordinator.reserve(this, 1);
    // No free view is not final: the step is undone without giving up, so the timer tries again.
    if (range.empty()) {
      shutdownOwnedDevice();
      deviceGeneration = 0;
      return;
    }
    view = range.first;
    pixels = targetPixels();
    if (!registry.attachDefault(this, view)) {
      coordinator.release(this);
      shutdownOwnedDevice();
      deviceGeneration = 0;
      giveUp("Projects bgfx viewport: could not attach render target; using QPainter");
      return;
    }
  } else {
    // The client registers before it reserves anything, so that the owner can make it let go
    // through retireFromDevice when the device closes.
    if (!manager().registerClient(this, deviceGeneration, [this] { retireFromDevice(); })) {
      deviceGeneration = 0;
      return;
    }
    const auto range = coordinator.reserve(this, 1);
    if (range.empty()) {
      manager().unregisterClient(this, deviceGeneration);
      deviceGeneration = 0;
      return;
    }
    view = range.first;
    pixels = targetPixels();
    if (!registry.attachWindow(this, view, surface, true)) {
      coordinator.release(this);
      manager().unregisterClient(this, deviceGeneration);
      deviceGeneration = 0;
      giveUp("Projects bgfx viewport: could not attach render target; using QPainter");
      return;
    }
  }
  // Everything is undone by hand and in reverse order here: attached and gpuReady are still false,
  // so a call to detach would return at once. Both parts are released even if just one failed.
  if (!hudGpu->initialize() || !labelGpu->initialize()) {
    hudGpu->release();
    labelGpu->release();
    registry.release(this);
    coordinator.release(this);
    if (owner) {
      shutdownOwnedDevice();
    } else {
      manager().unregisterClient(this, deviceGeneration);
    }
    deviceGeneration = 0;
    giveUp("Projects bgfx viewport: GPU HUD or text shader unavailable; using QPainter");
    return;
  }
  viewId = view;
  // Set once every step has succeeded, and before requestRedraw, which ignores an unattached
  // viewport.
  attached = true;
  gpuReady = true;
  targetSize[0] = pixels.width();
  targetSize[1] = pixels.height();
  availabilityTimer.stop();
  qInfo("Projects bgfx viewport: attached shared device view %d", int(viewId));
  requestRedraw();
  // A second frame shortly after the first one.
  QTimer::singleShot(kSecondRedrawDelayMs, this, [this] { requestRedraw(); });
}

bool ProjectGraphBgfxViewport::initializePrimary() {
  if (!nativeWindow || !nativeWindow->isExposed() || manager().hasOwner() || !manager().prepareFor(this)) {
    return false;
  }
  const BgfxNativeSurface surface = map::BgfxQtNativeSurface::capture(nativeWindow);
  if (!surfaceReady(surface)) {
    return false;
  }
  bgfx::Init init;
  init.platformData.type = surface.handleType;
  init.platformData.nwh = surface.windowHandle;
  init.platformData.ndt = surface.displayHandle;
  init.resolution.width = surface.width;
  init.resolution.height = surface.height;
  // Remembered so that render can tell when the configured sample count has changed.
  msaaFlags = configuredMsaa();
  init.resolution.reset = kResetFlags | msaaFlags;
  // 16 MiB for transient vertices and 8 MiB for transient indices.
  init.limits.transientVbSize = 16u << 20;
  init.limits.transientIbSize = 8u << 20;

  // Must come before the candidates are gathered, since hasShadersFor looks the shaders up as
  // resources.
  map::MapBgfxBackend::initializeEmbeddedShaders();
  std::vector<bgfx::RendererType> candidates;
  const auto add = [&candidates](bgfx::RendererType type) {
    if (std::find(candidates.begin(), candidates.end(), type) == candidates.end()) {
      candidates.push_back(type);
    }
  };
  if (const bgfx::RendererType requested = map::MapBgfxBackend::requestedRenderer();
      requested != bgfx::RendererType::Count) {
    add(requested);
  }
  // Count lets bgfx choose. The order is thus the requested renderer, bgfx's own choice, then each
  // supported one that has shaders; the add helper drops repeats, so no renderer is tried twice by
  // name.
  add(bgfx::RendererType::Count);
  std::array<bgfx::RendererType, std::size_t(bgfx::RendererType::Count)> supported{};
  const std::uint8_t count = bgfx::getSupportedRenderers(std::uint8_t(supported.size()), supported.data());
  for (std::uint8_t i = 0; i < count; ++i) {
    if (supported[i] != bgfx::RendererType::Noop && hasShadersFor(supported[i])) {
      add(supported[i]);
    }
  }
  for (const bgfx::RendererType candidate : candidates) {
    init.type = candidate;
    if (!manager().initialize(
            this, init, [this] { return graph->isVisible(); }, [this] { shutdownOwnedDevice(); })) {
      continue;
    }
    // bgfx may have picked the renderer itself, so the shaders are checked for the one that
    // actually runs. Without them the device is shut down again before the next candidate.
    const bgfx::RendererType chosen = bgfx::getRendererType();
    if (hasShadersFor(chosen)) {
      qInfo("Projects bgfx viewport: initialized primary device with %s", bgfx::getRendererName(chosen));
      return true;
    }
    qWarning("Projects bgfx viewport: no embedded shaders for %s", bgfx::getRendererName(chosen));
    manager().shutdown(this);
  }
  return false;
}

void ProjectGraphBgfxViewport::detach() {
  // Makes repeated calls harmless, which the destructor, onHidden and shutdownOwnedDevice rely on.
  if (!attached && !gpuReady) {
    return;
  }
  // While the device is current, GPU objects go first, then the target, then the view, and the
  // client registration last. An owner never registered as a client, so it skips that step.
  if (manager().isCurrent(this, deviceGeneration)) {
    if (gpuReady) {
      hudGpu->release();
      labelGpu->release();
    }
    manager().registry().release(this);
    manager().coordinator().release(this);
    if (!manager().owns(this)) {
      manager().unregisterClient(this, deviceGeneration);
    }
  } else {
    // The device was replaced under it: its handles name nothing any more, and the new device
    // needs the whole atlas.
    hudGpu = std::make_unique<map::MapBgfxHudGpu>();
    labelGpu = std::make_unique<map::MapBgfxLabelGpu>();
    hudTextCache = std::make_unique<map::MapBgfxHudTextCache>(64);
  }
  targetSize[0] = targetSize[1] = -1;
  attached = false;
  gpuReady = false;
  viewId = 0;
  deviceGeneration = 0;
}

// Runs when the owner closes the device under this client. A visible graph goes back to painting
// itself and starts looking for a device again.
void ProjectGraphBgfxViewport::retireFromDevice() {
  detach();
  if (container) {
    container->hide();
  }
  if (graph->isVisible()) {
    if (!availabilityTimer.isActive() && !unavailable) {
      availabilityTimer.start();
    }
    graph->update();
    // Deferred so that the owner can finish its shutdown first; the check may then find no owner
    // and this viewport can become the next one.
    QTimer::singleShot(0, this, [this] { checkAvailability(); });
  }
}

void ProjectGraphBgfxViewport::shutdownOwnedDevice() {
  if (!manager().owns(this)) {
    return;
  }
  // The others must let go before the device closes. If one refuses, the device stays up and this
  // viewport stays attached.
  if (!manager().retireClients(this)) {
    qWarning("Projects bgfx viewport: secondary client refused retirement");
    return;
  }
  // Before the shutdown, because releasing the GPU objects needs a living device.
  detach();
  if (!manager().shutdown(this)) {
    qWarning("Projects bgfx viewport: device shutdown refused");
  }
}

QSize ProjectGraphBgfxViewport::targetPixels() const {
  if (!nativeWindow) {
    return {1, 1};
  }
  return targetPixelsFor(nativeWindow->geometry().size(), nativeWindow->devicePixelRatio());
}

// Compares list identity, not contents, so the cost does not grow with the graph. The omissions
// have a copy of their own because the index holds them converted to folds, a list that cannot
// share data with the widget's.
bool ProjectGraphBgfxViewport::displayChanged() const {
  return !sceneIndex.sceneNodes.isSharedWith(graph->displayNodes()) ||
         !sceneOmissions.isSharedWith(graph->omissions()) || sceneTopDown != graph->isTopDown();
}

void ProjectGraphBgfxViewport::render() {
  if (!attached || !graph->isVisible() || !nativeWindow || !nativeWindow->isExposed()) {
    return;
  }
  // The device is gone or replaced: drop the attachment and let the widget paint this picture
  // itself.
  if (!manager().isCurrent(this, deviceGeneration) || manager().coordinator().views(this).empty()) {
    detach();
    if (container) {
      container->hide();
    }
    graph->update();
    return;
  }
  const QSize size = targetPixels();
  const bool owner = manager().owns(this);
  const std::uint32_t msaa = configuredMsaa();
  // Only the owner follows a changed sample count; a secondary client reacts to size alone.
  if (size != QSize(targetSize[0], targetSize[1]) || (owner && msaa != msaaFlags)) {
    const BgfxNativeSurface surface = map::BgfxQtNativeSurface::capture(nativeWindow);
    if (owner) {
      if (!surfaceReady(surface)) {
        return;
      }
      bgfx::SwapChainDesc swapChain;
      swapChain.nwh = surface.windowHandle;
      swapChain.ndt = surface.displayHandle;
      swapChain.width = surface.width;
      swapChain.height = surface.height;
      swapChain.msaa = msaa;
      bgfx::reset(kResetFlags, swapChain);
      msaaFlags = msaa;
    } else if (!manager().registry().resizeWindow(this, surface)) {
      qWarning("Projects bgfx viewport: secondary swapchain resize failed");
      return;
    }
    // Recorded after success only, so a surface that was not ready or a failed resize is tried
    // again on the next frame.
    targetSize[0] = size.width();
    targetSize[1] = size.height();
  }
  // Set before the build, which lays out text through this cache.
  hudTextCache->setDevicePixelRatio(nativeWindow->devicePixelRatio());
  if (QScreen* screen = nativeWindow->screen()) {
    hudTextCache->setLogicalDpi(screen->logicalDotsPerInch());
  }

  ProjectGraphBgfxScene::View view;
  view.viewOffset = graph->cameraOffset();
  view.viewportRect = QRectF(0, 0, graph->width(), graph->height());
  view.viewScale = graph->zoomFactor();
  view.topDown = graph->isTopDown();
  view.selection = graph->selectionId();
  view.palette = graph->palette();
  view.font = graph->font();
  // Panning, zooming and selecting change the view alone and reuse the index; a rebuild needs
  // changed lists, a changed direction or an explicit invalidation.
  if (sceneDirty || displayChanged()) {
    sceneOmissions = graph->omissions();
    sceneTopDown = graph->isTopDown();
    QList<ProjectGraphBgfxScene::Fold> folds;
    folds.reserve(sceneOmissions.size());
    for (const ProjectGraphOmission& o : sceneOmissions) {
      folds.append({o.ancestorId, o.descendantId, o.center, o.hiddenCount});
    }
    sceneIndex.rebuild(graph->displayNodes(), folds, sceneTopDown);
    sceneDirty = false;
    ++rebuilds;
  }
  const ProjectGraphBgfxScene::TextTarget target{&textCanvas, &glyphAtlas, kGlyphBudgetPerBuild};
  ProjectGraphBgfxScene::Stats stats =
      ProjectGraphBgfxScene::build(&hudCanvas, hudTextCache.get(), target, sceneIndex, view);
  // A build during which the text cache reset its atlas is made over, once, and the stats of the
  // second build count.
  if (hudTextCache->atlasReset) {
    stats = ProjectGraphBgfxScene::build(&hudCanvas, hudTextCache.get(), target, sceneIndex, view);
  }

  // View rectangles are 16 bits wide: unclamped, 70000 would wrap to 4464.
  const auto clampExtent = [](int v) { return std::uint16_t(std::clamp(v, 1, 65535)); };
  bgfx::setViewRect(viewId, 0, 0, clampExtent(targetSize[0]), clampExtent(targetSize[1]));
  // Keeps submission order, so the labels drawn last lie on top of the shapes.
  bgfx::setViewMode(viewId, bgfx::ViewMode::Sequential);
  bgfx::setViewClear(viewId, bgfx::clear::Color | bgfx::clear::Depth, kClearRgba, 1.0F, 0);
  bgfx::setViewTransform(viewId, nullptr, nullptr);
  // Has the view cleared even when nothing is drawn into it.
  bgfx::touch(viewId);
  const QSizeF logical(graph->width(), graph->height());
  hudGpu->uploadAtlas(hudTextCache.get());
  hudGpu->draw(viewId, hudCanvas, logical, QPointF(0, 0));
  labelGpu->uploadAtlas(&glyphAtlas);
  labelGpu->draw(viewId, textCanvas, logical, 0, 0.0, nativeWindow->devicePixelRatio(), QPointF(0, 0));
  if (!manager().coordinator().renderAndPresent({{this, {}}})) {
    qWarning("Projects bgfx viewport: frame coordinator refused submission");
  }
  // Texts the build put off get a follow-up frame, and so on until none is deferred.
  if (stats.textsDeferred > 0 && shownAndVisible() && !redrawTimer.isActive()) {
    redrawTimer.start(0);
  }
}

bool ProjectGraphBgfxViewport::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == graph) {
    switch (type) {
      case QEvent::Show:
        onShown();
        break;
      case QEvent::Hide:
        onHidden();
        break;
      case QEvent::Resize:
        resize();
        break;
      case QEvent::Paint:
        // Swallowing the event keeps the widget's own painting from running. Unattached, it passes
        // through and the widget paints as usual.
        if (attached) {
          requestRedraw();  // the widget asks for a picture: the GPU draws it
          return true;
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
  if (watched == nativeWindow) {
    if (type == QEvent::Resize || type == QEvent::Expose) {
      // Serves both cases: unattached, it tries to attach; attached, tryAttach returns at once and
      // the new frame picks up the new size.
      QTimer::singleShot(0, this, [this] {
        tryAttach();
        requestRedraw();
      });
    } else if (type == QEvent::PlatformSurface &&
               static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                   QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
      // Done at once, not deferred, because the native surface is valid only until this event
      // returns.
      shutdownOwnedDevice();
      detach();
    }
  }
  if (watched == nativeWindow || watched == container) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
        // The window covers the graph from its top left corner at the same size, so positions in
        // the event hold for the graph unchanged. Returning true stops the window or container
        // from handling it too.
        QCoreApplication::sendEvent(graph, event);
        return true;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace velto::app
