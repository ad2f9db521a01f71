// The window's own map on the X server: Net1, imported through the window's simulation manager
// as the user's file choice, is fitted into the monitor map of the "Maps" page and drawn there;
// the captured pixels at its junctions and pipes differ from the empty map's. Each capture is
// kept under artifacts/ in the working folder.

#include "main_window_map_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"
#include "test_paths.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using velto::map::test::waitFor;

bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class MainWindowMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
      GTEST_SKIP() << "needs an X display and ImageMagick's import";
    }
    VELTO_REQUIRE_GL();
    window = std::make_unique<velto::app::MainWindow>();
    window->move(0, 0);
    window->resize(1222, 860);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->navigationPages()->setCurrentIndex(window->mapIndex());
    ASSERT_EQ(window->navigationPages()->currentWidget(), window->mapWorkspacePage());
    ASSERT_TRUE(waitFor([&] { return monitor()->rendererReady(); })) << "the renderer did not start";
  }

  velto::map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  velto::map::MapBgfxSurface* surface() const { return monitor()->surface(); }

  void importNet1() { velto::app::test::importSharedNetworkAsChosen(*window, "Net1.inp"); }

  QPointF screen(const velto::model::CoordinateWGS84& c) const {
    return velto::app::test::monitorMapPoint(*window, c);
  }

  // Lets the surface settle, then captures it as artifacts/main_window_map_<name>.png.
  QImage capture(const char* name) {
    const velto::map::MapBgfxMapView& view = surface()->mapView();
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitFor([&] { return !monitor()->symbologyRefreshPending(); }));
    const std::uint64_t ticks = view.frameCallbacks();
    EXPECT_TRUE(waitFor([&] { return view.frameCallbacks() >= ticks + 4 && !view.redrawRequested(); }));
    return velto::map::test::captureWidgetFromDisplay(
        surface(), QStringLiteral("main_window_map_%1").arg(QLatin1String(name)));
  }

  std::unique_ptr<velto::app::MainWindow> window;
};

TEST_F(MainWindowMapTest, ScreenshotsOfAnImportedNetworkFittedAndDrawnOnTheMapsPage) {
  const QImage empty = capture("empty");
  ASSERT_FALSE(empty.isNull());

  importNet1();
  const velto::app::NetworkRenderSnapshot& snapshot = window->networkModel()->networkRenderSnapshot();
  ASSERT_FALSE(snapshot.nodes.empty()) << "Net1 is in the window's model";
  const QImage drawn = capture("net1");
  ASSERT_FALSE(drawn.isNull());

  // Fitted: every node lies on the map.
  const QRectF shown(QPointF(0, 0), QSizeF(surface()->size()));
  QList<QPointF> junctions;
  for (const velto::app::NetworkRenderNode& node : snapshot.nodes) {
    const QPointF p = screen(node.coordinate);
    EXPECT_TRUE(shown.contains(p)) << node.id.toStdString() << " at " << p.x() << "," << p.y();
    if (node.kind == velto::app::InfrastructureEntity::Junction) {
      junctions.append(p);
    }
  }
  ASSERT_GE(junctions.size(), 4);
  // Drawn: most junctions (a panel of the map may lie over a few) and pipe middles show the network.
  int changedJunctions = 0;
  for (const QPointF& p : junctions) {
    changedJunctions += near(empty.pixelColor(p.toPoint()), drawn.pixelColor(p.toPoint()), 12) ? 0 : 1;
  }
  EXPECT_GE(changedJunctions, junctions.size() / 2 + 1) << "of " << junctions.size();
  int pipes = 0;
  int changedPipes = 0;
  for (const velto::app::NetworkRenderLink& link : snapshot.links) {
    if (link.kind != velto::app::InfrastructureEntity::Pipe || link.points.size() != 2) {
      continue;
    }
    const QPointF a = screen(link.points.front());
    const QPointF b = screen(link.points.back());
    if (QLineF(a, b).length() < 60.0) {
      continue;
    }
    const QPoint middle = ((a + b) / 2.0).toPoint();
    ++pipes;
    changedPipes += near(empty.pixelColor(middle), drawn.pixelColor(middle), 12) ? 0 : 1;
  }
  ASSERT_GE(pipes, 3);
  EXPECT_GE(changedPipes, pipes / 2 + 1) << "of " << pipes;
}

// Without internet (this program's map server downloads from a refusing loopback port): the
// window says once that the default provider's server cannot be reached, also while the user goes
// on panning and asking for new tiles.
TEST_F(MainWindowMapTest, AnUnreachableTileServerIsToldOnceWhileTheUserPans) {
  QStatusBar* bar = window->statusBar();
  QSignalSpy messages(bar, &QStatusBar::messageChanged);
  const auto told = [&] {
    int count = 0;
    for (const QList<QVariant>& message : messages) {
      count += message[0].toString().contains(QStringLiteral("cannot be reached")) ? 1 : 0;
    }
    return count;
  };
  ASSERT_TRUE(waitFor([&] { return told() == 1; })) << bar->currentMessage().toStdString();
  EXPECT_TRUE(bar->currentMessage().startsWith(QStringLiteral("The map tile server http://127.0.0.1:1 ")))
      << bar->currentMessage().toStdString();
  // The pointer resting on the message shows the whole sentence, however much of it the bar holds.
  const QString message = bar->currentMessage();
  QTest::mouseMove(bar, QPoint(60, bar->height() / 2));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == message; }, 5000))
      << QToolTip::text().toStdString();
  QToolTip::hideText();
  QWindow* input = surface()->mapView().nativeInputWindow();
  const QPoint centre(surface()->width() / 2, surface()->height() / 2);
  for (int drag = 0; drag < 3; ++drag) {
    QTest::mousePress(input, Qt::LeftButton, {}, centre);
    QTest::mouseMove(input, centre + QPoint(200, 120));
    QTest::mouseRelease(input, Qt::LeftButton, {}, centre + QPoint(200, 120));
    QTest::qWait(300);
  }
  EXPECT_EQ(told(), 1);
}

}  // namespace
