#pragma once

// What the GPU tests share: the check for an OpenGL 3.3 core context, a message recorder and
// event-driven waiting.

#include <velto/map/bgfx.h>
#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_bgfx_surface.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <cstdlib>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velto::map::test {

// Keeps the loaded OpenGL driver libraries in memory until the process ends: unloaded with the
// display connection, the few allocations they keep on purpose would reach the leak check as
// frames of unknown modules that no suppression can name.
inline void pinOpenGlDrivers() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const char* name = info->dlpi_name;
        if (name != nullptr &&
            (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libGLX_mesa") != nullptr ||
             std::strstr(name, "libglapi") != nullptr)) {
          dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

// Empty when an OpenGL 3.3 core context can be made current here; else why not.
inline QString glUnavailableReason() {
  static const QString reason = [] {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create()) {
      return QStringLiteral("no OpenGL context on the %1 platform").arg(QGuiApplication::platformName());
    }
    if (context.format().version() < qMakePair(3, 3) ||
        context.format().profile() != QSurfaceFormat::CoreProfile) {
      return QStringLiteral("no OpenGL 3.3 core profile");
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) {
      return QStringLiteral("the OpenGL context cannot be made current");
    }
    pinOpenGlDrivers();
    context.doneCurrent();
    return QString();
  }();
  return reason;
}

#define VELTO_REQUIRE_GL()                                                                     \
  do {                                                                                         \
    const QString reason = ::velto::map::test::glUnavailableReason();                          \
    if (!reason.isEmpty()) {                                                                   \
      GTEST_SKIP() << "OpenGL 3.3 core unavailable (" << reason.toStdString() << "); skipped"; \
    }                                                                                          \
  } while (false)

// Processes events until the condition holds; false after the safety timeout.
// The colour the GPU tests clear their views to.
inline const QColor kClear(22, 50, 74);

// Whether two colours agree channel by channel within a tolerance (GPU rasterisers round).
inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

// The widget's part of the whole X display, captured with ImageMagick's import and kept as
// artifacts/<name>.png under the working folder (CI keeps them); null when the capture failed.
inline QImage captureWidgetFromDisplay(const QWidget* widget, const QString& name) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("screen.png"));
  QProcess import;
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
  if (!import.waitForFinished(30000) || import.exitCode() != 0) {
    ADD_FAILURE() << "import: " << import.readAllStandardError().toStdString();
    return {};
  }
  const QImage shot = QImage(path)
                          .copy(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()))
                          .convertToFormat(QImage::Format_RGB32);
  const QString folder = QDir::current().absoluteFilePath(QStringLiteral("artifacts"));
  QDir().mkpath(folder);
  shot.save(QStringLiteral("%1/%2.png").arg(folder, name));
  return shot;
}

// Records the messages logged while it lives.
class MessageLog {
public:
  MessageLog() : previous_(qInstallMessageHandler(&MessageLog::handler)) { current() = this; }
  ~MessageLog() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  bool contains(const QString& text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const QString& line) { return line.contains(text); });
  }
  int count(const QString& text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const QString& line) { return line.contains(text); }));
  }
  const QStringList& lines() const { return lines_; }

private:
  static MessageLog*& current() {
    static MessageLog* log = nullptr;
    return log;
  }
  static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (current() != nullptr) {
      current()->lines_.append(message);
    }
  }
  QtMessageHandler previous_;
  QStringList lines_;
};

// A device of its own on an off-screen surface; at the end every OpenGL object it made must have
// been given back.
class GlDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    baseline_ = bgfx::liveGlObjects();
    bgfx::Init init;
    init.resolution.width = 64;
    init.resolution.height = 64;
    ASSERT_TRUE(bgfx::init(init));
  }
  // Shuts the device down and checks the count; the caller destroys its own objects first.
  void shutDown() {
    bgfx::shutdown();
    EXPECT_EQ(bgfx::liveGlObjects(), baseline_);
  }

  std::int64_t baseline_ = 0;
};

// Map views on the shared device: no view owns it before, and at the end none owns it and every
// OpenGL object has been given back (the views are gone by then).
class SharedDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    ASSERT_FALSE(BgfxDeviceManager::shared().hasOwner());
    baseline_ = bgfx::liveGlObjects();
  }
  void TearDown() override {
    if (glUnavailableReason().isEmpty()) {
      EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
      EXPECT_EQ(bgfx::liveGlObjects(), baseline_);
    }
  }

  std::int64_t baseline_ = 0;
};

// A host of a fixed logical size at device pixel ratio 1, always visible, with a window colour of
// its own (the imagery background).
class FixedSizeHost : public MapBgfxMapViewHost {
public:
  FixedSizeHost(QSize size, QColor window) : size_(size), window_(window) {}
  bool mapViewVisible() const override { return true; }
  QFont mapViewFont() const override { return {}; }
  QPalette mapViewPalette() const override { return QPalette(window_); }
  void mapViewFocusNavigationInput(Qt::FocusReason) override {}
  QSize mapViewLogicalSize() const override { return size_; }
  double mapViewDevicePixelRatio() const override { return 1.0; }
  QScreen* mapViewScreen() const override { return nullptr; }
  QPoint mapViewGlobalPosition() const override { return {}; }
  void mapViewSetCursor(Qt::CursorShape) override {}

private:
  QSize size_;
  QColor window_;
};

// The map surface as these tests host the view: the HUD off where a test reads the map's own
// pixels, and focus requests recorded in place of moving the focus.
class TestHost : public MapBgfxSurface {
public:
  explicit TestHost(MapModel* model, std::function<void(MapBgfxMapView&)> configure = {})
      : MapBgfxSurface(model), view(&mapView()) {
    if (configure) {
      configure(*view);
    }
    container = layout()->itemAt(0)->widget();
    resize(240, 160);
  }

  bool mapViewHudEnabled() const override { return hud; }
  void mapViewFocusNavigationInput(Qt::FocusReason) override { calls.push_back("focus"); }

  bool showAndWaitReady() {
    QSignalSpy ready(view, &MapBgfxMapView::signalRendererReady);
    show();
    return waitFor([&] { return ready.count() == 1 && view->backendReady(); });
  }
  // Lets the frame timer tick a few times.
  bool waitTicks(int ticks) {
    const std::uint64_t start = view->frameCallbacks();
    return waitFor([&] { return view->frameCallbacks() >= start + static_cast<std::uint64_t>(ticks); });
  }

  MapBgfxMapView* view;
  QWidget* container = nullptr;
  bool hud = false;  // off where a test reads the map's own pixels
  std::vector<std::string> calls;
};

}  // namespace velto::map::test
