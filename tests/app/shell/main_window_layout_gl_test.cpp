// The window's layouts on the X server with Net1 imported and drawn on the "Maps" page: the normal
// layout, the right area collapsed by the sidebar key, the window's own full screen from the tool
// bar's button and the map-only full screen the monitor map asks for when the user presses its
// key, each captured from the screen (QScreen::grabWindow) into a scratch folder whose path the
// test prints; and a burst of right-dock changes shared out once, after the burst.

#include "main_window_map_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"
#include "test_paths.h"

#include <velto/app/footer_status_bar.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_map_legend_dock.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using velto::map::test::waitFor;

// Kept after the run in the build tree: the screenshots are the test's artefacts.
const QString& artefactFolder() {
  static const QString folder = [] {
    const QString dir = QString::fromStdString(velto::test::screenshotDir("window_layouts").string());
    std::cout << "window layout screenshots in " << dir.toStdString() << std::endl;
    return dir;
  }();
  return folder;
}

bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour most pixels of the image have (sampled on a grid).
QColor commonestColour(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 7) {
      ++counts[image.pixel(x, y) | 0xff000000u];
    }
  }
  auto best = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    best = it->second > best->second ? it : best;
  }
  return QColor::fromRgb(best->first);
}

class MainWindowLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X display";
    }
    VELTO_REQUIRE_GL();
    window = std::make_unique<velto::app::MainWindow>();
    window->move(0, 0);
    window->resize(1240, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    velto::app::test::importSharedNetworkAsChosen(*window, "Net1.inp");
    // The user opens the "Maps" page from the navigation bar.
    auto* bar = window->navigationPages()->findChild<velto::app::MainNavigationBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(window->mapIndex()).center());
    ASSERT_EQ(window->navigationPages()->currentWidget(), window->mapWorkspacePage());
    ASSERT_TRUE(waitFor([&] { return monitor()->rendererReady(); })) << "the renderer did not start";
    ASSERT_FALSE(window->networkModel()->networkRenderSnapshot().nodes.empty());
  }

  velto::map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  velto::map::MapBgfxSurface* surface() const { return monitor()->surface(); }
  QWidget* navigationBar() const {
    return window->navigationPages()->findChild<velto::app::MainNavigationBar*>();
  }
  QDockWidget* inspector() const { return window->inspectorPanel(); }
  QToolButton* fullScreenButton() const {
    return window->toolBar()->findChild<QToolButton*>(QStringLiteral("toolbarFullScreen"));
  }

  // The node's place on the screen as the monitor map's camera puts it.
  QPoint onScreen(const velto::model::CoordinateWGS84& c) const {
    return surface()->mapToGlobal(velto::app::test::monitorMapPoint(*window, c).toPoint());
  }

  // What a window manager does with a window that asks for full screen; the bare X server of the
  // test runs has none, so the test does it when the window has not been given the screen.
  void giveFullScreenWindowTheScreen() {
    const QRect screen = window->screen()->geometry();
    QCoreApplication::processEvents();
    if (window->geometry() != screen) {
      // On the native window, as the window manager would: the widget keeps its full-screen state.
      window->windowHandle()->setGeometry(screen);
    }
    ASSERT_TRUE(waitFor([&] { return window->geometry() == screen; }));
  }

  // Lets the layout and the map settle, then grabs the window from the screen and keeps it.
  QImage shot(const char* name) {
    const velto::map::MapBgfxMapView& view = surface()->mapView();
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitFor([&] { return !monitor()->symbologyRefreshPending(); }));
    const std::uint64_t ticks = view.frameCallbacks();
    EXPECT_TRUE(waitFor([&] { return view.frameCallbacks() >= ticks + 4 && !view.redrawRequested(); }));
    QImage image =
        window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(image.isNull()) << name;
    image.save(
        QDir(artefactFolder()).filePath(QStringLiteral("main_window_%1.png").arg(QLatin1String(name))));
    return image;
  }

  // How many of Net1's junctions show something other than the map's background in the grab of
  // the window (whose top left is at `origin` on the screen).
  int junctionsDrawn(const QImage& image, QPoint origin) const {
    const QColor background = commonestColour(image);
    int drawn = 0;
    for (const velto::app::NetworkRenderNode& node : window->networkModel()->networkRenderSnapshot().nodes) {
      const QPoint p = onScreen(node.coordinate) - origin;
      if (node.kind == velto::app::InfrastructureEntity::Junction && image.rect().contains(p) &&
          !near(image.pixelColor(p), background, 12)) {
        ++drawn;
      }
    }
    return drawn;
  }

  std::unique_ptr<velto::app::MainWindow> window;
};

// The four display states one after another, each entered the user's way, checked and kept.
TEST_F(MainWindowLayoutTest, EachDisplayStateKeepsTheBarsAndDocksItShouldAndShowsTheMap) {
  inspector()->show();
  const QRect screen = window->screen()->geometry();
  const QRect normal = window->geometry();
  ASSERT_NE(normal, screen);
  const int junctions = [&] {
    int count = 0;
    for (const auto& node : window->networkModel()->networkRenderSnapshot().nodes) {
      count += node.kind == velto::app::InfrastructureEntity::Junction ? 1 : 0;
    }
    return count;
  }();
  ASSERT_GE(junctions, 4);
  struct State {
    const char* name;
    std::function<void()> enter;
    bool fullScreen, bars, inspectorShown;
  };
  const State states[] = {
      {"normal", [] {}, false, true, true},
      {"right_area_collapsed",
       // The sidebar key as the user presses it (the registry's default, Win+Tab).
       [&] { QTest::keyClick(window.get(), Qt::Key_Tab, Qt::MetaModifier); }, false, true, false},
      {"window_full_screen",
       [&] {
         QTest::keyClick(window.get(), Qt::Key_Tab, Qt::MetaModifier);  // expanded again
         QTest::mouseClick(fullScreenButton(), Qt::LeftButton);
       },
       true, true, true},
      {"map_full_screen",
       [&] {
         QTest::mouseClick(fullScreenButton(), Qt::LeftButton);  // back to normal first
         ASSERT_TRUE(waitFor([&] { return !window->isFullScreen() && window->geometry() == normal; }));
         QTest::mouseClick(window->toolBar()->findChild<QToolButton*>(QStringLiteral("toolbarHistoryButton")),
                           Qt::LeftButton);
         ASSERT_TRUE(window->historyPanel()->isVisible());
         // The monitor map's own key asks for the map-only full screen.
         QTest::keyClick(window.get(), Qt::Key_F11, Qt::ControlModifier);
       },
       true, false, false},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    state.enter();
    ASSERT_TRUE(waitFor([&] { return window->isFullScreen() == state.fullScreen; }));
    if (state.fullScreen) {
      EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
      giveFullScreenWindowTheScreen();
    }
    const QImage image = shot(state.name);
    EXPECT_EQ(window->toolBar()->isVisible(), state.bars);
    EXPECT_EQ(window->footerBar()->statusBar->isVisible(), state.bars);
    EXPECT_EQ(navigationBar()->isVisible(), state.bars);
    EXPECT_EQ(inspector()->isVisible(), state.inspectorShown);
    EXPECT_EQ(window->rightDockAreaIsCollapsed(), !state.inspectorShown);
    const QRect central = window->centralWidget()->geometry();
    if (state.inspectorShown) {
      EXPECT_EQ(window->dockWidgetArea(inspector()), Qt::RightDockWidgetArea);
      EXPECT_LT(central.right(), inspector()->geometry().left());
      EXPECT_GE(inspector()->geometry().right(), window->width() - 2);
    } else {
      EXPECT_GE(central.right(), window->width() - 2) << "the map page takes the right area's room";
    }
    EXPECT_GE(junctionsDrawn(image, window->mapToGlobal(QPoint(0, 0))), junctions / 2 + 1);
  }

  // In the map-only full screen the map is all there is on the screen.
  ASSERT_TRUE(window->mapFullscreenOn());
  EXPECT_FALSE(window->historyPanel()->isVisible());
  EXPECT_EQ(QRect(surface()->mapToGlobal(QPoint(0, 0)), surface()->size()), screen);
  const QImage whole = window->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  whole.save(QDir(artefactFolder()).filePath(QStringLiteral("main_window_map_full_screen_display.png")));
  EXPECT_GE(junctionsDrawn(whole, screen.topLeft()), junctions / 2 + 1);
  // The tool bar's band at the top shows map now: mostly the map's background.
  const QColor background = commonestColour(whole);
  int backgroundPixels = 0;
  int samples = 0;
  for (int x = 0; x < whole.width(); x += 5) {
    for (int y = 0; y < 60; y += 5) {
      ++samples;
      backgroundPixels += near(whole.pixelColor(x, y), background, 12) ? 1 : 0;
    }
  }
  EXPECT_GT(backgroundPixels, samples / 2) << backgroundPixels << " of " << samples;

  // The same key ends it and gives back exactly what entering took.
  QTest::keyClick(window.get(), Qt::Key_F11, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return !window->isFullScreen(); }));
  ASSERT_TRUE(waitFor([&] { return window->geometry() == normal; }))
      << window->geometry().width() << "x" << window->geometry().height();
  shot("after_map_full_screen");
  EXPECT_FALSE(window->mapFullscreenOn());
  EXPECT_TRUE(window->toolBar()->isVisible());
  EXPECT_TRUE(window->footerBar()->statusBar->isVisible());
  EXPECT_TRUE(navigationBar()->isVisible());
  EXPECT_TRUE(window->historyPanel()->isVisible());
  EXPECT_TRUE(inspector()->isVisible());
}

// Counts the zero-delay calls delivered to the window.
class DeferredCalls : public QObject {
public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::MetaCall ? 1 : 0;
    return false;
  }
};

// Showing, hiding, floating and docking the right docks and resizing the window in one go ask the
// window to share the docks' height many times; it does so once, after the burst, and then with
// the legend at its preference.
TEST_F(MainWindowLayoutTest, ABurstOfDockChangesSharesTheHeightOnceAfterIt) {
  QDockWidget* legend = window->legendPanel();
  inspector()->show();
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
  }
  DeferredCalls calls;
  window->installEventFilter(&calls);
  // The user's picks in the docks' menu and a float and re-dock of the legend by its title bar.
  inspector()->toggleViewAction()->trigger();
  inspector()->toggleViewAction()->trigger();
  legend->toggleViewAction()->trigger();
  legend->setFloating(true);
  legend->setFloating(false);
  // And the window resized twice.
  const QSize size = window->size();
  window->resize(size - QSize(0, 40));
  window->resize(size - QSize(0, 80));
  ASSERT_TRUE(inspector()->isVisible() && legend->isVisible());
  EXPECT_EQ(calls.count, 0) << "nothing is shared within the burst";
  QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
  EXPECT_EQ(calls.count, 1) << "one sharing for the whole burst";
  window->removeEventFilter(&calls);

  shot("docks_shared");
  const int preferred = window->legendPanel()->dockHeightPreferred();
  ASSERT_GT(preferred, 0);
  EXPECT_EQ(window->dockWidgetArea(legend), Qt::RightDockWidgetArea);
  EXPECT_NEAR(legend->height(), preferred, 8);
  EXPECT_GT(inspector()->height(), legend->height());
  EXPECT_LT(inspector()->geometry().bottom(), legend->geometry().top());
}

}  // namespace
