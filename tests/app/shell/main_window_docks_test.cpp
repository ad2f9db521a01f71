// The main window's right dock area and its full-screen modes, on the real window with the real
// docks and map workspace: collapsing and expanding the area, docks shown or closed meanwhile,
// the height the docks share, the inspector coming forward for a selection, and the window's and
// the map's full screen. Each display state is kept as a PNG under VELTO_TEST_ARTIFACTS when that
// names a folder.

#include "settings_test_support.h"

#include <velto/app/footer_status_bar.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_map_legend_dock.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_editor_guide_dock.h>
#include <velto/map/map_model.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

// The map's renderer is not wanted here: on a display the offscreen platform would make a GL
// context through GLX.
namespace {
// The bool is only there to give the lambda a place to run: it removes the variable while static
// objects are initialized, ahead of the test bodies.
const bool kDockTestDisplayForgotten = [] {
  qunsetenv("DISPLAY");
  return true;
}();
}  // namespace

using velto::map::MapWorkspaceWidget;

namespace {

// The members are public because the case tables hold plain lambdas that receive the fixture by
// reference and drive the window through it.
class MainWindowDocksTest : public ::testing::Test {
public:
  // Also called by hand at the top of each table row, where it replaces the window with a new one,
  // so no dock or full-screen state passes from row to row. The window has to be the active one
  // before a test goes on, since Qt matches key shortcuts against the active window.
  void SetUp() override {
    window = std::make_unique<velto::app::MainWindow>();
    window->resize(1280, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
  }

  // A handler may queue more work while events are processed, such as a layout pass or a queued
  // call. Three rounds let such follow-ups run too. The call does not wait for anything that comes
  // later, such as a timer still to fire.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
    }
  }
  QDockWidget* inspector() const { return window->inspectorPanel(); }
  QDockWidget* legend() const { return window->legendPanel(); }
  velto::map::MapEditorGuideDock* guide() const { return window->editorGuidePanel(); }
  MapWorkspaceWidget* workspace() const { return window->mapWorkspacePage(); }
  // Found by type below the navigation pages. Hidden children are found as well, so the bar can
  // still be asked for its visibility in full screen.
  QWidget* navigationBar() const {
    return window->navigationPages()->findChild<velto::app::MainNavigationBar*>();
  }

  // The index of the map page is not assumed: each page is made current in turn until the
  // workspace is the one showing, so the pages before it are visited on the way. The mode is set
  // only after that, with the map page in front.
  void showMapPage(int mode) {
    const auto pages = window->navigationPages();
    for (int index = 0; index < pages->count(); ++index) {
      pages->setCurrentIndex(index);
      if (pages->currentWidget() == workspace()) {
        break;
      }
    }
    workspace()->setCurrentMode(mode);
    settle();
  }
  // The sidebar key as the user presses it (the registry's default, Win+Tab).
  void pressSidebarKey() {
    // The key is a toggle: one press collapses the area, the next expands it. Tests therefore have
    // to know the state they start from.
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::MetaModifier);
    settle();
  }
  // Emits the monitor container's own signal, so the window takes the same path as for a request
  // from the map, without needing a button to click.
  void requestMapFullscreen(bool on) {
    emit window->monitorContainer()->signalMapFullscreenRequested(on);
    settle();
  }
  // The grab is checked in each run, with or without a folder, so a window that cannot be painted
  // is noticed even when no pictures are kept. With a folder set, the name "collapsed" becomes
  // main_window_docks_collapsed.png.
  void shot(const char* name) {
    const QString folder = qEnvironmentVariable("VELTO_TEST_ARTIFACTS");
    settle();
    const QImage image = window->grab().toImage();
    EXPECT_FALSE(image.isNull()) << name;
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
      image.save(QDir(folder).filePath(QStringLiteral("main_window_docks_%1.png").arg(QLatin1String(name))));
    }
  }

  std::unique_ptr<velto::app::MainWindow> window;
};

// One row: how the legend starts, what happens while the area is collapsed, and which docks are
// visible after expanding. The inspector is shown before collapsing in each row, so it is expected
// back each time.
struct CollapseCase {
  const char* name;
  bool legendShown;                                  // before collapsing
  bool floatLegend;                                  // the legend is a window of its own
  std::function<void(MainWindowDocksTest&)> during;  // while the area is collapsed
  bool inspectorAfter, legendAfter, guideAfter;      // once expanded again
};

// Adds nothing to the fixture; it gives the table a suite name of its own.
class CollapseTest : public MainWindowDocksTest {};

TEST_F(CollapseTest, ExpandingRestoresWhatEachDockHadOrWasAskedToHave) {
  const CollapseCase cases[] = {
      {"nothing in between", true, false, nullptr, true, true, false},
      {"a dock shown by its own toggle", false, false,
       [](MainWindowDocksTest& t) {
         // Triggering the toggle while the area is collapsed must not show the dock at once. The
         // wish is kept, and the legend, hidden before, appears on expanding.
         t.legend()->toggleViewAction()->trigger();
         EXPECT_FALSE(t.legend()->isVisible());
       },
       true, true, false},
      {"the guide asked for, then no longer wanted", false, false,
       [](MainWindowDocksTest& t) {
         // Editor mode asks for the guide and monitor mode withdraws that request. The guide stays
         // hidden meanwhile, and only the last wish counts when the area expands.
         t.showMapPage(MapWorkspaceWidget::DistributionEditor);
         EXPECT_FALSE(t.guide()->isVisible());
         t.showMapPage(MapWorkspaceWidget::DistributionMonitor);
       },
       true, false, false},
      {"the guide asked for and still wanted", false, false,
       [](MainWindowDocksTest& t) { t.showMapPage(MapWorkspaceWidget::DistributionEditor); }, true, false,
       true},
      {"a floating dock closed by the user", true, true,
       [](MainWindowDocksTest& t) {
         // A floating dock is not part of the area, so collapsing leaves it visible. Once the user
         // closes it, expanding must not bring it back, although it was shown before the collapse.
         EXPECT_TRUE(t.legend()->isVisible());
         t.legend()->close();
         // The user comes back to the main window before the next key.
         t.window->activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(t.window.get()));
       },
       true, false, false},
  };
  for (const CollapseCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    inspector()->show();
    legend()->setVisible(c.legendShown);
    legend()->setFloating(c.floatLegend);
    settle();
    ASSERT_TRUE(inspector()->isVisible());
    pressSidebarKey();
    EXPECT_TRUE(window->rightDockAreaIsCollapsed());
    EXPECT_FALSE(inspector()->isVisible());
    // A docked legend is hidden with the area even if it was shown; only a floating one stays.
    EXPECT_EQ(legend()->isVisible(), c.floatLegend);
    if (c.during) {
      c.during(*this);
      settle();
    }
    // Checked after the step in between: a dock asked for during the collapse must wait for the
    // expansion.
    EXPECT_FALSE(inspector()->isVisible());
    EXPECT_FALSE(guide()->isVisible());
    pressSidebarKey();
    EXPECT_FALSE(window->rightDockAreaIsCollapsed());
    EXPECT_EQ(inspector()->isVisible(), c.inspectorAfter);
    EXPECT_EQ(legend()->isVisible(), c.legendAfter);
    EXPECT_EQ(guide()->isVisible(), c.guideAfter);
  }
}

TEST_F(MainWindowDocksTest, SidebarKeyIsOffWhileAShortcutIsRecorded) {
  // The registry's signal is emitted by hand in place of a real recording. The same key press is
  // then tried in both states, so the collapse at the end shows that the recording alone held it
  // back.
  emit velto::app::guiShortcutRegistry()->shortcutCaptureActiveChanged(true);
  EXPECT_FALSE(window->sidebarToggleShortcut()->isEnabled());
  pressSidebarKey();
  EXPECT_FALSE(window->rightDockAreaIsCollapsed());
  emit velto::app::guiShortcutRegistry()->shortcutCaptureActiveChanged(false);
  pressSidebarKey();
  EXPECT_TRUE(window->rightDockAreaIsCollapsed());
}

// The sharing is plain arithmetic in a static function, so it is tested without a window.
TEST(RightDockHeights, ShareTheCentralHeight) {
  struct Case {
    const char* name;
    int height;
    bool inspector, legend, guide;
    int preferred;
    int inspectorHeight, legendHeight, guideHeight;  // -1: takes no part
    bool resized;
  };
  // In the compared rows the heights add up to the whole height and no dock gets less than 1. The
  // legend takes its preference as far as the others leave room: of 30 it gets 28, not 200.
  // Inspector and guide split the rest three to one, the guide's quarter rounded down: 800 less
  // 200 leaves 600, so 450 and 150; 7 gives 6 and 1.
  const Case cases[] = {
      {"all three, little room", 30, true, true, true, 200, 1, 28, 1, true},
      {"all three, room enough", 800, true, true, true, 200, 450, 200, 150, true},
      {"inspector and guide, rest under 8", 7, true, false, true, 0, 6, -1, 1, true},
      {"legend and guide, legend larger than the room", 100, false, true, true, 300, -1, 99, 1, true},
      {"legend asks for nothing", 100, true, true, false, 0, 99, 1, -1, true},
      {"one dock alone is never resized", 800, true, false, false, 200, 800, -1, -1, false},
      {"no height", 0, true, true, true, 200, -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto heights =
        velto::app::MainWindow::shareRightDockHeight(c.height, c.inspector, c.legend, c.guide, c.preferred);
    // An empty result means that the docks are left as they are. The heights are compared only for
    // rows that resize, so those in the last two rows are not checked.
    EXPECT_EQ(!heights.empty(), c.resized);
    if (c.resized) {
      EXPECT_EQ(heights.inspector, c.inspectorHeight);
      EXPECT_EQ(heights.legend, c.legendHeight);
      EXPECT_EQ(heights.guide, c.guideHeight);
    }
  }
}

TEST_F(MainWindowDocksTest, DocksShareTheHeightWithTheLegendAtItsPreference) {
  inspector()->show();
  legend()->show();
  settle();
  const int preferred = window->legendPanel()->dockHeightPreferred();
  // A preference of zero would say nothing about the legend's height, so it is ruled out before
  // the comparison.
  ASSERT_GT(preferred, 0);
  EXPECT_NEAR(legend()->height(), preferred, 8);
  EXPECT_GT(inspector()->height(), legend()->height());
  shot("normal");
}

TEST_F(MainWindowDocksTest, ASelectionExpandsTheAreaAndShowsTheInspector) {
  legend()->show();
  settle();
  // With the inspector closed before the collapse, restoring the docks would not bring it back. It
  // can only appear because of the selection, while the legend returns through the ordinary
  // restoring.
  inspector()->close();
  pressSidebarKey();
  ASSERT_TRUE(window->rightDockAreaIsCollapsed());
  shot("collapsed");
  // QRect::right() is left plus width minus one, so in a window 1280 wide the last column is 1279.
  // The central widget may end at 1278 or beyond, which leaves no room for a dock.
  EXPECT_GE(window->centralWidget()->geometry().right(), window->width() - 2);

  emit window->networkModel()->signalSelectedJunction({});
  settle();
  EXPECT_FALSE(window->rightDockAreaIsCollapsed());
  EXPECT_TRUE(inspector()->isVisible());
  EXPECT_TRUE(legend()->isVisible());
  // Both rectangles are in the main window's coordinates, so this shows the central widget giving
  // way to the dock instead of lying under it.
  EXPECT_LT(window->centralWidget()->geometry().right(), inspector()->geometry().left());
}

TEST_F(MainWindowDocksTest, ALegendRequestExpandsOnlyOnTheMonitorMap) {
  pressSidebarKey();
  // The three requests differ in one condition at a time: wrong page, right page without a metric,
  // then both right. No events are processed after an emit, so the window has to react within the
  // signal itself.
  emit window->monitorContainer()->signalShowMapLegendNode(velto::app::VisualNode(1));
  EXPECT_TRUE(window->rightDockAreaIsCollapsed()) << "not on the map page";
  showMapPage(MapWorkspaceWidget::DistributionMonitor);
  emit window->monitorContainer()->signalShowMapLegendNode(velto::app::VisualNode(0));
  EXPECT_TRUE(window->rightDockAreaIsCollapsed()) << "no metric to explain";
  emit window->monitorContainer()->signalShowMapLegendNode(velto::app::VisualNode(1));
  EXPECT_FALSE(window->rightDockAreaIsCollapsed());
}

TEST_F(MainWindowDocksTest, WindowFullScreenKeepsBarsAndDocks) {
  auto* button = window->toolBar()->findChild<QToolButton*>(QStringLiteral("toolbarFullScreen"));
  ASSERT_NE(button, nullptr);
  inspector()->show();
  settle();
  // Kept to prove that leaving full screen gives back the exact position and size.
  const QRect normal = window->geometry();
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_EQ(button->toolTip(), QStringLiteral("Leave fullscreen [F11]"));
  EXPECT_TRUE(window->toolBar()->isVisible());
  EXPECT_TRUE(inspector()->isVisible());
  shot("window_full_screen");
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_EQ(window->geometry(), normal);
}

// One row: the state before the map's full screen, the way it is left, and the state expected
// afterwards.
struct MapFullscreenCase {
  const char* name;
  bool windowFullScreenBefore;
  bool collapsedBefore;
  std::function<void(MainWindowDocksTest&)> leave;
  bool windowFullScreenAfter;
  bool collapsedAfter;
};

class MapFullscreenTest : public MainWindowDocksTest {};

TEST_F(MapFullscreenTest, EnteringHidesTheBarsAndLeavingRestoresOnlyWhatItChanged) {
  // Leaving must undo only what entering changed. In the second row the window was already full
  // screen and the area already collapsed, so both stay; in the other rows both are undone,
  // whichever way the mode ends.
  const MapFullscreenCase cases[] = {
      {"asked to end", false, false, [](MainWindowDocksTest& t) { t.requestMapFullscreen(false); }, false,
       false},
      {"already full screen and collapsed", true, true,
       [](MainWindowDocksTest& t) { t.requestMapFullscreen(false); }, true, true},
      {"the full-screen key", false, false,
       [](MainWindowDocksTest& t) {
         QTest::keyClick(t.window.get(), Qt::Key_F11);
         t.settle();
       },
       false, false},
      {"another page chosen", false, false,
       [](MainWindowDocksTest& t) {
         t.window->navigationPages()->setCurrentIndex(t.window->settingsIndex());
         t.settle();
       },
       false, false},
  };
  for (const MapFullscreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Shown first, so that its hiding on entry and its return on leaving can both be seen.
    window->historyPanel()->show();
    showMapPage(MapWorkspaceWidget::DistributionMonitor);
    if (c.windowFullScreenBefore) {
      window->fullScreenToggle();
    }
    if (c.collapsedBefore) {
      pressSidebarKey();
    }
    settle();
    requestMapFullscreen(true);
    EXPECT_TRUE(window->mapFullscreenOn());
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_FALSE(window->toolBar()->isVisible());
    EXPECT_FALSE(window->footerBar()->statusBar->isVisible());
    EXPECT_FALSE(navigationBar()->isVisible());
    EXPECT_FALSE(window->historyPanel()->isVisible());
    EXPECT_TRUE(window->rightDockAreaIsCollapsed());
    EXPECT_TRUE(window->monitorContainer()->mapWidget()->edgePanningEnabled());
    // Comparing addresses picks the first row, which works because the loop variable is a
    // reference into the array. One picture is enough, as the map's full screen is checked to look
    // alike in each row.
    if (&c == &cases[0]) {
      shot("map_full_screen");
    }

    c.leave(*this);
    EXPECT_FALSE(window->mapFullscreenOn());
    EXPECT_EQ(window->isFullScreen(), c.windowFullScreenAfter);
    EXPECT_EQ(window->rightDockAreaIsCollapsed(), c.collapsedAfter);
    EXPECT_TRUE(window->toolBar()->isVisible());
    EXPECT_TRUE(window->footerBar()->statusBar->isVisible());
    EXPECT_TRUE(navigationBar()->isVisible());
    EXPECT_TRUE(window->historyPanel()->isVisible());
  }
}

// Edge panning needs full screen, the monitor mode and the map page together. The test takes away
// one of them at a time and watches the same map widget throughout.
TEST_F(MainWindowDocksTest, EdgePanningOnlyInFullScreenOnTheMonitorMap) {
  velto::map::MapWidget* map = window->monitorContainer()->mapWidget();
  showMapPage(MapWorkspaceWidget::DistributionMonitor);
  EXPECT_FALSE(map->edgePanningEnabled()) << "not full screen";
  QTest::keyClick(window.get(), Qt::Key_F11);
  settle();
  EXPECT_TRUE(map->edgePanningEnabled());
  workspace()->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  settle();
  EXPECT_FALSE(map->edgePanningEnabled()) << "the editor's map is active";
  workspace()->setCurrentMode(MapWorkspaceWidget::DistributionMonitor);
  settle();
  EXPECT_TRUE(map->edgePanningEnabled());
  window->navigationPages()->setCurrentIndex(window->settingsIndex());
  settle();
  EXPECT_FALSE(map->edgePanningEnabled()) << "another page";
}

}  // namespace
