// The map view on a real window under X: its lifecycle, the frame loop, the sharing of the device
// with other clients, input routing, the host-context target and a screenshot of the screen.

#include "map_gl_test_support.h"

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_map_view.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QOpenGLFramebufferObject>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QVector4D>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <scoped_env.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velto::map {
namespace {

using test::MessageLog;
using test::waitFor;

using test::TestHost;

// Counts the expose events of a window.
struct ExposeCounter : QObject {
  explicit ExposeCounter(QWindow* window) { window->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::Expose ? 1 : 0;
    return false;
  }
  int count = 0;
};

class MapViewTest : public test::SharedDeviceTest {
protected:
  MapModel model;
};

bool isClearColour(const QColor& c) {
  return std::abs(c.red() - 22) <= 1 && std::abs(c.green() - 50) <= 1 && std::abs(c.blue() - 74) <= 1;
}

TEST_F(MapViewTest, StartsOnShowAndReportsEachStage) {
  TestHost host(&model);
  MapBgfxMapView& view = *host.view;
  EXPECT_EQ(view.graphicsApiName(), QStringLiteral("bgfx (not initialized)"));
  EXPECT_TRUE(view.startupDiagnostics().startsWith(
      QStringLiteral("not initialized: map surface not visible; visible no, size ")));
  EXPECT_TRUE(view.startupDiagnostics().endsWith(QStringLiteral(" px, frame callbacks 0, frames 0")));
  QSignalSpy ready(&view, &MapBgfxMapView::signalRendererReady);
  MessageLog log;
  host.show();
  host.hide();  // hidden before the posted start runs: the start does nothing
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.backendReady());
  EXPECT_EQ(log.count(QStringLiteral("bgfx map: initializing at")), 0);
  host.show();
  host.show();  // a second show posts no second start
  EXPECT_TRUE(view.startupDiagnostics().startsWith(
      QStringLiteral("not initialized yet (waiting for the event loop)")));
  ASSERT_TRUE(waitFor([&] { return ready.count() == 1; })) << view.startupDiagnostics().toStdString();
  EXPECT_TRUE(view.startupDiagnostics().startsWith(QStringLiteral("presenting frames; visible yes")));
  EXPECT_EQ(view.graphicsApiName(), QStringLiteral("bgfx / OpenGL 3.3+"));
  EXPECT_EQ(log.count(QStringLiteral("bgfx map: initializing at")), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx map: first frame presented")));
  EXPECT_TRUE(log.contains(QStringLiteral("Map Monitor renderer: bgfx / OpenGL 3.3+")));

  // The 2D clear colour (22, 50, 74) fills the back buffer.
  const QImage frame = bgfx::readPixels({});
  ASSERT_FALSE(frame.isNull());
  EXPECT_TRUE(isClearColour(frame.pixelColor(frame.width() / 2, frame.height() / 2)))
      << frame.pixelColor(frame.width() / 2, frame.height() / 2).name().toStdString();

  host.hide();
  EXPECT_TRUE(view.startupDiagnostics().startsWith(
      QStringLiteral("initialized, frame loop not running; visible no")));
  host.show();
  ASSERT_TRUE(host.waitTicks(3));
  EXPECT_EQ(ready.count(), 1);
}

TEST_F(MapViewTest, DrawsOnlyWhenSomethingChanged) {
  TestHost host(&model);
  MapBgfxMapView& view = *host.view;
  std::vector<double> steps;
  view.setNavigationFrameHandler([&](double step) { steps.push_back(step); });
  ASSERT_TRUE(host.showAndWaitReady());
  ASSERT_TRUE(host.waitTicks(5));
  // Navigation advances by the paced step of the ticks, drawn or not: whole refresh periods, or a
  // stall passed through.
  EXPECT_GE(steps.size(), 2u);
  const double period = view.refreshPeriodSeconds();
  for (double step : steps) {
    if (period > 0.0 && step <= 0.25) {
      EXPECT_NEAR(step / period, std::round(step / period), 1e-6) << step;
    }
  }
  // Each change draws its frames; an expose that the window system sends meanwhile (late after a
  // show or a resize, more so on a loaded machine) asks for one more each.
  const auto expectPresents = [&](std::uint64_t expected, const std::function<void()>& change) {
    ExposeCounter exposes(view.nativeInputWindow());
    const std::uint64_t before = view.framesPresented();
    change();
    EXPECT_TRUE(host.waitTicks(8));
    const std::uint64_t presented = view.framesPresented() - before;
    EXPECT_GE(presented, expected) << view.startupDiagnostics().toStdString();
    EXPECT_LE(presented, expected + static_cast<std::uint64_t>(exposes.count))
        << view.startupDiagnostics().toStdString();
  };
  expectPresents(0, [] {});
  expectPresents(1, [&] { view.requestRedraw(); });
  expectPresents(1, [&] { model.setCenter(10.0, 20.0, QSize(240, 160)); });
  expectPresents(1, [&] { model.setView2dContinuousZoom(7.5, QSize(240, 160)); });
  expectPresents(1, [&] { host.resize(260, 170); });
  EXPECT_EQ(view.physicalSize(), QSize(260, 170) * host.devicePixelRatioF());
  expectPresents(0, [] {});

  // Hidden, the loop stops; a frame callback of a hidden host only counts itself.
  host.hide();
  const std::uint64_t callbacks = view.frameCallbacks();
  view.requestRedraw();
  QTest::qWait(50);
  EXPECT_EQ(view.frameCallbacks(), callbacks);
}

TEST_F(MapViewTest, DebugFlagPresentsEveryTickWithItsText) {
  const velto::test::ScopedEnv debug("VELTO_BGFX_DEBUG", "1");
  TestHost host(&model);
  MapBgfxMapView& view = *host.view;
  ASSERT_TRUE(host.showAndWaitReady());
  const std::uint64_t frames = view.framesPresented();
  const std::uint64_t callbacks = view.frameCallbacks();
  ASSERT_TRUE(host.waitTicks(6));
  EXPECT_EQ(view.framesPresented() - frames, view.frameCallbacks() - callbacks);
  // Row 2 holds text; row 3 is empty.
  const QImage frame = bgfx::readPixels({});
  int textPixels = 0;
  for (int y = 32; y < 48; ++y) {
    for (int x = 16; x < 16 + 14 * 8; ++x) {
      textPixels += frame.pixelColor(x, y).lightness() > 150 ? 1 : 0;
    }
  }
  EXPECT_GT(textPixels, 20);
  for (int x = 0; x < frame.width(); x += 7) {
    EXPECT_TRUE(isClearColour(frame.pixelColor(x, 56))) << x;
  }
}

TEST_F(MapViewTest, SecondViewWaitsUntilTheFirstIsHidden) {
  TestHost first(&model);
  TestHost second(&model);
  ASSERT_TRUE(first.showAndWaitReady());
  MessageLog log;
  QSignalSpy secondReady(second.view, &MapBgfxMapView::signalRendererReady);
  second.show();
  // A retry comes every 250 ms: wait for two of them while the first view keeps ticking.
  ASSERT_TRUE(
      waitFor([&] { return log.count(QStringLiteral("the device is in use by another visible map")) >= 2; }));
  EXPECT_TRUE(first.view->backendReady());
  EXPECT_FALSE(second.view->backendReady());
  EXPECT_FALSE(second.view->failed());
  first.hide();
  ASSERT_TRUE(waitFor([&] { return secondReady.count() == 1; }))
      << second.view->startupDiagnostics().toStdString();
  EXPECT_FALSE(first.view->backendReady());
  EXPECT_TRUE(BgfxDeviceManager::shared().owns(second.view));
  // Back on show the first view waits in turn, then takes over once the second is hidden.
  first.show();
  ASSERT_TRUE(
      waitFor([&] { return log.count(QStringLiteral("the device is in use by another visible map")) >= 3; }));
  second.hide();
  ASSERT_TRUE(waitFor([&] { return first.view->backendReady(); }));
}

TEST_F(MapViewTest, AnUnusableSurfaceFailsOnceAndForGood) {
  TestHost host(&model, [](MapBgfxMapView& view) {
    view.setNativeSurfaceCapture([](QWindow*) { return BgfxNativeSurface{}; });
  });
  QSignalSpy failed(host.view, &MapBgfxMapView::signalRendererFailed);
  QSignalSpy ready(host.view, &MapBgfxMapView::signalRendererReady);
  MessageLog log;
  host.show();
  ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
  const QString message = failed.at(0).at(0).toString();
  EXPECT_TRUE(message.startsWith(QStringLiteral(
      "bgfx initialization failed (initialization did not complete (stuck in: preparing the render target)")))
      << message.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx monitor: native surface unavailable for Qt platform xcb")));
  host.hide();
  host.show();
  QTest::qWait(100);
  EXPECT_EQ(failed.count(), 1);
  EXPECT_EQ(ready.count(), 0);
  EXPECT_TRUE(host.view->startupDiagnostics().startsWith(QStringLiteral("failed; visible yes")));
  EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
}

// A device without float textures and a shader that does not compile: the view logs which part of
// the map could not be set up, fails once, and leaves the device free.
TEST_F(MapViewTest, AMissingFormatOrABrokenShaderFailsTheStart) {
  struct Case {
    const char* hiddenFormats;
    const char* brokenShader;
    const char* cause;
    const char* part;
  };
  const Case cases[] = {
      {"rgba32f", nullptr, "bgfx: no RGBA32F textures; the network cannot be coloured on this device",
       "network"},
      {"", "fs_network_2d", "bgfx rejected shader fs_network_2d", "network"},
      {"", "fs_imagery_2d", "bgfx rejected shader fs_imagery_2d", "imagery"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    QTemporaryDir shaders;
    ASSERT_TRUE(shaders.isValid());
    const QString shaderDir = c.brokenShader != nullptr ? shaders.path() : QString();
    if (c.brokenShader != nullptr) {
      QFile broken(shaders.filePath(QString::fromLatin1(c.brokenShader) + QStringLiteral(".glsl")));
      ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
      broken.write(
          "#version 330 core\nout vec4 bgfx_FragColor;\nvoid main() { bgfx_FragColor = missing; }\n");
    }
    const velto::test::ScopedEnv formats("VELTO_BGFX_HIDE_FORMATS", c.hiddenFormats);
    const velto::test::ScopedEnv folder("VELTO_BGFX_SHADER_DIR", shaderDir.toUtf8().constData());
    MessageLog log;
    TestHost host(&model);
    QSignalSpy failed(host.view, &MapBgfxMapView::signalRendererFailed);
    QSignalSpy ready(host.view, &MapBgfxMapView::signalRendererReady);
    host.show();
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }))
        << host.view->startupDiagnostics().toStdString();
    EXPECT_TRUE(log.contains(QString::fromLatin1(c.cause))) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("bgfx map shader initialization failed on OpenGL 3.3+ in %1")
                                 .arg(QString::fromLatin1(c.part))))
        << log.lines().join(u'\n').toStdString();
    QTest::qWait(50);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(ready.count(), 0);
    EXPECT_FALSE(host.view->backendReady());
    EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
  }
}

TEST_F(MapViewTest, RestartsAroundARecreatedNativeWindow) {
  TestHost host(&model);
  MapBgfxMapView& view = *host.view;
  ASSERT_TRUE(host.showAndWaitReady());
  QWindow* window = view.nativeInputWindow();
  window->destroy();
  EXPECT_FALSE(view.backendReady());
  EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
  const std::uint64_t frames = view.framesPresented();
  window->create();
  window->show();
  ASSERT_TRUE(waitFor([&] { return view.backendReady() && view.framesPresented() > frames; }))
      << view.startupDiagnostics().toStdString();
  EXPECT_FALSE(view.failed());
}

TEST(BgfxQtNativeSurface, CapturesAWindowInPhysicalPixels) {
  EXPECT_FALSE(BgfxQtNativeSurface::capture(nullptr).valid());
  QWindow window;
  window.setGeometry(10, 10, 101, 33);
  EXPECT_EQ(BgfxQtNativeSurface::capture(&window).windowHandle, nullptr);  // no platform window yet
  window.create();
  const BgfxNativeSurface surface = BgfxQtNativeSurface::capture(&window);
  EXPECT_TRUE(surface.valid());
  EXPECT_EQ(surface.windowHandle, &window);
  EXPECT_EQ(surface.handleType, 0);
  EXPECT_EQ(surface.width, BgfxQtNativeSurface::physicalExtent(101, window.devicePixelRatio()));
  EXPECT_EQ(surface.height, BgfxQtNativeSurface::physicalExtent(33, window.devicePixelRatio()));
}

// A client of its own, as the revision graph viewport is one.
struct SecondaryClient {
  QWindow window;
  std::uint64_t generation = 0;
  int retired = 0;
  bool refuseToRetire = false;

  SecondaryClient() {
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.setGeometry(600, 100, 120, 90);
    window.show();
  }
  bool attach() {
    BgfxDeviceManager& manager = BgfxDeviceManager::shared();
    generation = manager.generation();
    if (!manager.registerClient(this, generation, [this] { retire(); })) {
      return false;
    }
    const BgfxFrameCoordinator::ViewRange range = manager.coordinator().reserve(this, 1);
    const bool swapChains = (bgfx::getCaps()->supported & bgfx::caps::SwapChain) != 0;
    return !range.empty() && manager.registry().attachWindow(
                                 this, range.first, BgfxQtNativeSurface::capture(&window), swapChains);
  }
  bool draw(std::uint32_t rgba) {
    const bgfx::ViewId view = BgfxDeviceManager::shared().coordinator().views(this).first;
    return BgfxDeviceManager::shared().coordinator().renderAndPresent({{this, [&] {
                                                                          bgfx::setViewClear(
                                                                              view, bgfx::clear::Color, rgba);
                                                                          bgfx::touch(view);
                                                                        }}});
  }
  void retire() {
    ++retired;
    BgfxDeviceManager& manager = BgfxDeviceManager::shared();
    if (!refuseToRetire && manager.isCurrent(this, generation)) {
      manager.registry().release(this);
      manager.coordinator().release(this);
      manager.unregisterClient(this, generation);
    }
  }
};

TEST_F(MapViewTest, SharesTheDeviceWithASecondaryClient) {
  TestHost host(&model);
  ASSERT_TRUE(host.showAndWaitReady());
  host.hide();  // the view keeps the device; its frame loop stops
  SecondaryClient client;
  ASSERT_TRUE(waitFor([&] { return client.window.isExposed(); }));
  ASSERT_TRUE(client.attach());
  EXPECT_TRUE(BgfxDeviceManager::shared().isCurrent(&client, client.generation));
  ASSERT_TRUE(client.draw(0xC0306000));
  const QImage shot = client.window.screen()->grabWindow(client.window.winId()).toImage();
  const QColor pixel = shot.pixelColor(shot.width() / 2, shot.height() / 2);
  EXPECT_EQ(pixel.red(), 0xC0);
  EXPECT_EQ(pixel.green(), 0x30);
  EXPECT_EQ(pixel.blue(), 0x60);

  // The view's shutdown retires the client first.
  host.view->suspendForNativeWindowChange();
  EXPECT_EQ(client.retired, 1);
  EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
  EXPECT_FALSE(BgfxDeviceManager::shared().isCurrent(&client, client.generation));
}

TEST_F(MapViewTest, AThirdClientTakesAHiddenViewsDeviceOver) {
  TestHost host(&model);
  ASSERT_TRUE(host.showAndWaitReady());
  BgfxDeviceManager& manager = BgfxDeviceManager::shared();
  const std::uint64_t generation = manager.generation();
  const int third = 0;
  EXPECT_FALSE(manager.prepareFor(&third));  // the view's host is visible
  host.hide();
  ASSERT_TRUE(manager.prepareFor(&third));
  EXPECT_FALSE(host.view->backendReady());
  bgfx::Init init;
  ASSERT_TRUE(manager.initialize(
      &third, init, [] { return false; }, [&] { manager.shutdown(&third); }));
  EXPECT_EQ(manager.generation(), generation + 1);
  EXPECT_FALSE(manager.isCurrent(host.view, generation));
  EXPECT_TRUE(manager.isCurrent(&third, generation + 1));
  // Shown again, the view takes the device back from the idle third client.
  QSignalSpy ready(host.view, &MapBgfxMapView::signalRendererReady);
  host.show();
  ASSERT_TRUE(waitFor([&] { return host.view->backendReady(); }));
  EXPECT_EQ(manager.generation(), generation + 2);
  EXPECT_TRUE(manager.owns(host.view));
}

TEST_F(MapViewTest, DestroyingTheViewShutsTheDeviceDownDespiteARefusingClient) {
  SecondaryClient client;
  client.refuseToRetire = true;
  {
    TestHost host(&model);
    ASSERT_TRUE(host.showAndWaitReady());
    host.hide();
    ASSERT_TRUE(client.attach());
    MessageLog log;
    host.view->suspendForNativeWindowChange();  // refused: the view keeps the device
    EXPECT_TRUE(
        log.contains(QStringLiteral("bgfx map: cannot shut down while a secondary GPU client is active")));
    EXPECT_TRUE(host.view->backendReady());
  }
  BgfxDeviceManager& manager = BgfxDeviceManager::shared();
  EXPECT_FALSE(manager.hasOwner());
  EXPECT_FALSE(manager.isCurrent(&client, client.generation));
  EXPECT_FALSE(manager.unregisterClient(&client, client.generation));
  EXPECT_TRUE(manager.coordinator().views(&client).empty());
  const int next = 0;
  EXPECT_TRUE(manager.prepareFor(&next));  // nothing of the dead view is called
}

TEST_F(MapViewTest, RoutesInputToTheNavigationCallbacks) {
  TestHost host(&model);
  MapBgfxMapView& view = *host.view;
  std::vector<std::string> calls;
  view.setNavigationHandlers(
      [&](QKeyEvent* e) { return calls.push_back("key " + e->text().toStdString()), true; },
      [&](QKeyEvent*) { return calls.push_back("key release"), true; },
      [&] { calls.push_back("focus lost"); });
  view.setNavigationWheelHandler(
      [&](QWheelEvent* e) { calls.push_back("wheel " + std::to_string(e->angleDelta().y())); });
  view.setNavigationMouseHandlers(
      [&](QMouseEvent*) { return host.calls.push_back("press"), calls.push_back("press"), true; },
      [&](QMouseEvent*) { return calls.push_back("release"), true; },
      [&](QMouseEvent*) { return calls.push_back("move"), false; });
  QWindow* window = view.nativeInputWindow();
  const auto wheel = [&] {
    QWheelEvent event(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    return QCoreApplication::sendEvent(window, &event);
  };
  const auto focusOut = [&] {
    QFocusEvent event(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(window, &event);
  };

  // Before the device runs, input gets the window's default handling; focus loss still reaches
  // navigation.
  QKeyEvent early(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(window, &early);
  wheel();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  focusOut();
  EXPECT_EQ(calls, (std::vector<std::string>{"focus lost"}));
  calls.clear();

  ASSERT_TRUE(host.showAndWaitReady());
  QTest::keyClick(window, Qt::Key_B);
  EXPECT_TRUE(wheel());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  // A click moves the pointer there first when it was elsewhere.
  std::erase(calls, "move");
  EXPECT_EQ(calls, (std::vector<std::string>{"key b", "key release", "wheel 120", "press", "release"}));
  calls.clear();
  QTest::mouseMove(window, QPoint(40, 40));
  EXPECT_EQ(calls, (std::vector<std::string>{"move"}));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"focus", "press"}));
  calls.clear();
  focusOut();
  EXPECT_EQ(calls, (std::vector<std::string>{"focus lost"}));

  // A focus change while the pointer is pressed inside the application keeps navigating.
  host.activateWindow();
  window->requestActivate();
  if (waitFor(
          [] {
            return QGuiApplication::applicationState() == Qt::ApplicationActive &&
                   QGuiApplication::focusWindow() != nullptr;
          },
          3000)) {
    calls.clear();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    focusOut();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    std::erase(calls, "move");
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
  } else {
    ADD_FAILURE() << "the application never became active under this display";
  }
}

// The host-context target: the host owns the context and the frame buffer the view draws into.
class ContextHost : public MapBgfxMapViewHost {
public:
  bool mapViewVisible() const override { return true; }
  bool mapViewHudEnabled() const override { return false; }
  QFont mapViewFont() const override { return {}; }
  QPalette mapViewPalette() const override { return {}; }
  void mapViewFocusNavigationInput(Qt::FocusReason) override {}
  QSize mapViewLogicalSize() const override { return {64, 48}; }
  double mapViewDevicePixelRatio() const override { return 1.0; }
  QScreen* mapViewScreen() const override { return nullptr; }
  QPoint mapViewGlobalPosition() const override { return {}; }
  void mapViewSetCursor(Qt::CursorShape) override {}
};

TEST_F(MapViewTest, DrawsIntoTheHostsFrameBuffer) {
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  QOpenGLContext context;
  context.setFormat(format);
  ASSERT_TRUE(context.create());
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  ASSERT_TRUE(context.makeCurrent(&surface));
  {
    QOpenGLFramebufferObject fbo(64, 48);
    ASSERT_TRUE(fbo.bind());
    ContextHost host;
    MapBgfxMapView view(&model, &host, MapBgfxMapView::RenderTarget::HostGraphicsContext);
    EXPECT_EQ(view.nativeInputWindow(), nullptr);
    QSignalSpy frameRequests(&view, &MapBgfxMapView::hostFrameRequested);
    EXPECT_TRUE(view.renderHostFrame({&context, false}));
    EXPECT_TRUE(view.backendReady());
    const QImage image = fbo.toImage();
    EXPECT_TRUE(isClearColour(image.pixelColor(32, 24))) << image.pixelColor(32, 24).name().toStdString();
    // The host asks for frames when the model moves.
    const int requests = frameRequests.count();
    model.setCenter(5.0, 5.0, QSize(64, 48));
    EXPECT_GT(frameRequests.count(), requests);
    EXPECT_TRUE(view.renderHostFrame({&context, false}));
    view.releaseHostContext();
    EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
  }
  context.doneCurrent();
}

// The screen as a user sees it, captured with ImageMagick's import.
TEST_F(MapViewTest, ScreenshotShowsTheMapAndTheDebugText) {
  if (QGuiApplication::platformName() != QLatin1String("xcb") ||
      QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
    GTEST_SKIP() << "needs an X display and ImageMagick's import";
  }
  const velto::test::ScopedEnv debug("VELTO_BGFX_DEBUG", "1");
  TestHost host(&model);
  host.setWindowFlag(Qt::FramelessWindowHint);
  host.move(40, 40);
  ASSERT_TRUE(host.showAndWaitReady());
  ASSERT_TRUE(host.waitTicks(4));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("screen.png"));
  QProcess import;
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
  ASSERT_TRUE(import.waitForFinished(30000));
  ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
  const QImage screen(path);
  ASSERT_FALSE(screen.isNull());
  const QPoint origin = host.container->mapToGlobal(QPoint(0, 0));
  // The map area below the text rows shows the clear colour; row 2 of the debug text holds text.
  for (int x = 4; x < 236; x += 11) {
    EXPECT_TRUE(isClearColour(screen.pixelColor(origin + QPoint(x, 150)))) << x;
  }
  int textPixels = 0;
  for (int y = 32; y < 48; ++y) {
    for (int x = 16; x < 128; ++x) {
      textPixels += screen.pixelColor(origin + QPoint(x, y)).lightness() > 150 ? 1 : 0;
    }
  }
  EXPECT_GT(textPixels, 20);
}

// The globe in the map view: once the device runs, the globe mode draws the terrain surface over
// the globe's clear colour and keeps drawing while the surface has work; the surface point under
// the centre is the orbit target on the ellipsoid; before the device the query touches nothing;
// leaving the globe takes the camera lift away.
TEST_F(MapViewTest, GlobeModeDrawsTheSurfaceAndLeavingItDropsTheLift) {
  TestHost host(&model);
  MapBgfxMapView& view = *host.view;
  GeoWgs84Ellipsoid::EcefPositionD point{1.0, 2.0, 3.0};
  EXPECT_FALSE(view.globeSurfacePointAtScreen(QPointF(120, 80), &point));
  EXPECT_EQ(point.x, 1.0);
  ASSERT_TRUE(host.showAndWaitReady());
  ASSERT_TRUE(view.globeSurfaceReady());
  const QSize size = view.globeViewportSize();
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(8.0, 47.0, size);
  model.setViewGlobePitchDeg(90.0);
  model.setViewGlobeDistanceM(50000.0);
  ASSERT_TRUE(waitFor(
      [&] { return view.globeTilesDrawn() > 0 && !view.globeNeedsFrames() && !view.redrawRequested(); }));
  const std::uint64_t frames = view.framesPresented();
  view.requestRedraw();
  ASSERT_TRUE(waitFor([&] { return view.framesPresented() > frames; }));
  const QImage frame = bgfx::readPixels({});
  const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
  // Straight down on level ground without imagery: the missing-tile colour, hill-shaded level.
  EXPECT_NEAR(centre.red(), 18, 2);
  EXPECT_NEAR(centre.green(), 58, 2);
  EXPECT_NEAR(centre.blue(), 72, 2);
  EXPECT_FALSE(isClearColour(centre));

  ASSERT_TRUE(view.globeSurfacePointAtScreen(QPointF(size.width() / 2.0, size.height() / 2.0), &point));
  const GeoWgs84Ellipsoid::EcefPositionD target = GeoWgs84Ellipsoid::geodeticToEcefD(8.0, 47.0, 0.0);
  EXPECT_LT(std::hypot(point.x - target.x, point.y - target.y, point.z - target.z), 200.0);

  model.setViewGlobeCameraCollisionLiftM(400.0);
  model.setViewMode(MapViewMode::View2d, size);
  EXPECT_EQ(model.viewGlobeCameraCollisionLiftM(), 0.0);
  host.hide();
}

// The host's globe overlay gets the frame's camera: a point it draws at the projection of a
// coordinate shows there on the screen, both projections agree with one the test makes from the
// view's globe camera, and the stored projection answers as the last overlay frame saw it.
TEST_F(MapViewTest, TheGlobeOverlayProjectsWithTheCameraOfTheFrame) {
  TestHost host(&model);
  MapBgfxMapView& view = *host.view;
  ASSERT_TRUE(host.showAndWaitReady());
  const QSize size = view.globeViewportSize();
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(8.0, 47.0, size);
  model.setViewGlobePitchDeg(60.0);
  model.setViewGlobeYawDeg(25.0);
  model.setViewGlobeDistanceM(20000.0);
  model.setView3dNetworkGroundOffsetM(5.0);
  QPointF screen;
  EXPECT_FALSE(view.globeCoordinateToScreen({8.01, 47.01, 0.0}, &screen)) << "no overlay frame yet";

  struct Seen {
    int calls = 0;
    bool terrain = false, elevated = false;
    MapBgfxHudPoint onTerrain, raised;
    double distance = 0.0;
    QSizeF size;
    MapBgfxGlobeIconIndex::Frustum frustum;
  } seen;
  view.setGlobeOverlayBuilder([&seen](MapBgfxHudCanvas* canvas, MapBgfxHudTextCache*,
                                      const MapBgfxMapView::GlobeProjection& terrain,
                                      const MapBgfxMapView::GlobeAltitudeProjection& elevated,
                                      const QSizeF& viewport, const MapBgfxGlobeIconIndex::Frustum& frustum) {
    ++seen.calls;
    canvas->clear();
    seen.terrain = terrain(8.01, 47.01, &seen.onTerrain, &seen.distance);
    seen.elevated = elevated(8.01, 47.01, 100.0, &seen.raised, nullptr);
    seen.size = viewport;
    seen.frustum = frustum;
    if (seen.terrain) {
      canvas->fillRect({seen.onTerrain.x - 6, seen.onTerrain.y - 6, 12, 12}, 0xffff00ffU);
    }
  });
  ASSERT_TRUE(waitFor([&] { return !view.globeNeedsFrames() && !view.redrawRequested() && seen.calls > 0; }));
  const std::uint64_t frames = view.framesPresented();
  view.requestRedraw();
  ASSERT_TRUE(waitFor([&] { return view.framesPresented() > frames; }));
  EXPECT_EQ(view.globeOverlayFrames(), std::uint64_t(seen.calls));
  ASSERT_TRUE(seen.terrain);
  ASSERT_TRUE(seen.elevated);
  EXPECT_EQ(seen.size, QSizeF(size));

  // The test's own projection from the globe camera of the model as it is.
  MapGlobeCamera camera;
  camera.setViewportSize(size);
  camera.syncFromMapModel(model);
  camera.updateRenderOrigin();
  MapGlobeCameraBasis basis;
  const QMatrix4x4 m = camera.viewProjectionMatrix(&basis);
  const auto expected = [&](double height) {
    const GeoWgs84Ellipsoid::EcefPositionD p = GeoWgs84Ellipsoid::geodeticToEcefD(8.01, 47.01, height);
    const GeoWgs84Ellipsoid::EcefPositionD o = camera.renderOriginEcef();
    const QVector4D clip = m * QVector4D(float(p.x - o.x), float(p.y - o.y), float(p.z - o.z), 1.0f);
    return QPointF((clip.x() / clip.w() + 1.0) * size.width() / 2.0,
                   (1.0 - clip.y() / clip.w()) * size.height() / 2.0);
  };
  // No terrain repository: the terrain counts as the ellipsoid.
  EXPECT_NEAR(seen.onTerrain.x, expected(0.0).x(), 0.05);
  EXPECT_NEAR(seen.onTerrain.y, expected(0.0).y(), 0.05);
  EXPECT_NEAR(seen.raised.x, expected(105.0).x(), 0.05);
  EXPECT_NEAR(seen.raised.y, expected(105.0).y(), 0.05);
  const GeoWgs84Ellipsoid::EcefPositionD o = camera.renderOriginEcef();
  const GeoWgs84Ellipsoid::EcefPositionD p = GeoWgs84Ellipsoid::geodeticToEcefD(8.01, 47.01, 0.0);
  EXPECT_NEAR(seen.distance,
              std::hypot(p.x - o.x - basis.eye.x(), p.y - o.y - basis.eye.y(), p.z - o.z - basis.eye.z()),
              0.5);
  ASSERT_TRUE(seen.frustum.valid);
  EXPECT_DOUBLE_EQ(seen.frustum.margin, 10000.0);
  EXPECT_TRUE(MapBgfxGlobeIconIndex::contains(seen.frustum, {p.x, p.y, p.z}));
  // 220 km behind the target, where the camera looks away from, far beyond the frustum's height
  // allowance of 10 km.
  const GeoWgs84Ellipsoid::EcefPositionD away = GeoWgs84Ellipsoid::geodeticToEcefD(
      8.0 - 2.0 * std::sin(25.0 * M_PI / 180.0) / std::cos(47.0 * M_PI / 180.0),
      47.0 - 2.0 * std::cos(25.0 * M_PI / 180.0), 0.0);
  EXPECT_FALSE(MapBgfxGlobeIconIndex::contains(seen.frustum, {away.x, away.y, away.z}));

  // What the builder drew is on the screen where it projected the coordinate.
  const QImage frame = bgfx::readPixels({});
  const double ratio = double(frame.width()) / size.width();
  const QColor drawn = frame.pixelColor(int(seen.onTerrain.x * ratio), int(seen.onTerrain.y * ratio));
  EXPECT_GT(drawn.red(), 240);
  EXPECT_LT(drawn.green(), 15);
  EXPECT_GT(drawn.blue(), 240);

  ASSERT_TRUE(view.globeCoordinateToScreen({8.01, 47.01, 0.0}, &screen));
  EXPECT_NEAR(screen.x(), seen.onTerrain.x, 1e-9);
  EXPECT_NEAR(screen.y(), seen.onTerrain.y, 1e-9);
  // The globe's frames fill default icons with the globe's lighter colour, the 2D map's with its own.
  const QColor window = host.mapViewPalette().color(QPalette::Window);
  const bool light = 0.2126 * window.red() + 0.7152 * window.green() + 0.0722 * window.blue() >= 128.0;
  EXPECT_EQ(view.entityStyle().iconDefaultFill(), light ? 0xfff4aec2U : 0xffd2d2d2U);

  // A new builder forgets the last frame's projection until it has drawn.
  view.setGlobeOverlayBuilder({});
  EXPECT_FALSE(view.globeCoordinateToScreen({8.01, 47.01, 0.0}, &screen));
  host.hide();
}

}  // namespace
}  // namespace velto::map
