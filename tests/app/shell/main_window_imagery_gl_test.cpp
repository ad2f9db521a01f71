// The window's imagery on the X server: the built-in default provider's id served by a provider on
// 127.0.0.1 whose every tile is one colour. With Net1 imported the Maps page shows that colour
// around the network (captured pixels), the tiles lie in the window's cache folder, and the tiles
// deleted through Map Management's "Delete Tiles" leave the disk and are fetched again.

#include "local_http_server.h"
#include "loopback_map_transport.h"
#include "main_window_map_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"
#include "test_paths.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_model.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QBuffer>
#include <QDirIterator>
#include <QMessageBox>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using velto::map::test::waitFor;

const QColor kImageryTileColour(232, 118, 24);

std::string solidTilePng() {
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(kImageryTileColour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  tile.save(&buffer, "PNG");
  return png.toStdString();
}

struct CachedImageryTile {
  int z = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const CachedImageryTile&, const CachedImageryTile&) = default;
};

// The tiles of the folder, as the service keeps them (<z>/<x>/<y>.<type>; no temporary files).
QList<CachedImageryTile> cachedImageryTiles(const QString& folder) {
  QList<CachedImageryTile> tiles;
  QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QStringList parts = QDir(folder).relativeFilePath(files.next()).split(u'/');
    if (parts.size() != 3 || parts[2].count(u'.') != 1) {
      continue;
    }
    tiles.append({parts[0].toInt(), parts[1].toInt(), parts[2].section(u'.', 0, 0).toInt()});
  }
  return tiles;
}

velto::model::CoordinateWGS84 tileCorner(int z, double x, double y) {
  const double n = std::pow(2.0, z);
  velto::model::CoordinateWGS84 corner;
  corner.longitude_deg = x / n * 360.0 - 180.0;
  corner.latitude_deg =
      std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y / n))) * 180.0 / std::numbers::pi;
  return corner;
}

class MainWindowImageryTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
      GTEST_SKIP() << "needs an X display and ImageMagick's import";
    }
    VELTO_REQUIRE_GL();
    // Built after the provider's record is installed: the window's repository reads it once.
    window = std::make_unique<velto::app::MainWindow>();
    window->move(0, 0);
    window->resize(1222, 860);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->navigationPages()->setCurrentIndex(window->mapIndex());
    ASSERT_TRUE(waitFor([&] { return monitor()->rendererReady(); })) << "the renderer did not start";
  }

  void TearDown() override {
    held = false;
    window.reset();
  }

  velto::map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  velto::map::MapBgfxSurface* surface() const { return monitor()->surface(); }
  velto::map::MapTileRepository* tiles() const { return window->imageryTiles(); }
  QString defaultProvider() const { return window->mapViewModel()->providerId(); }

  bool imageryIdle() const { return tiles()->inFlightCount() == 0 && tiles()->queuedRequestCount() == 0; }

  int tileRequests() const { return provider.count("GET", "/" + defaultProvider().toStdString() + "/"); }

  QImage capture(const char* name) {
    const velto::map::MapBgfxMapView& view = surface()->mapView();
    EXPECT_TRUE(waitFor([&] { return !monitor()->symbologyRefreshPending(); }));
    const std::uint64_t ticks = view.frameCallbacks();
    EXPECT_TRUE(waitFor([&] { return view.frameCallbacks() >= ticks + 4 && !view.redrawRequested(); }));
    return velto::map::test::captureWidgetFromDisplay(
        surface(), QStringLiteral("main_window_imagery_%1").arg(QLatin1String(name)));
  }

  // The provider's colour as the monitor shows it: under the network's background veil (the
  // surface's window colour at the map's background opacity).
  QColor shownTileColour() const {
    const double veil = monitor()->networkBackgroundOpacity() / 100.0;
    const QColor background = surface()->palette().color(QPalette::Window);
    const auto mix = [veil](int tile, int over) {
      return int(std::lround(tile * (1.0 - veil) + over * veil));
    };
    return QColor(mix(kImageryTileColour.red(), background.red()),
                  mix(kImageryTileColour.green(), background.green()),
                  mix(kImageryTileColour.blue(), background.blue()));
  }

  // The share of a grid over the capture that shows the provider's colour.
  double imageryShare(const QImage& shot) const {
    const QColor expected = shownTileColour();
    int samples = 0;
    int imagery = 0;
    for (int gx = 1; gx < 16; ++gx) {
      for (int gy = 1; gy < 12; ++gy) {
        ++samples;
        imagery += velto::map::test::near(shot.pixelColor(shot.width() * gx / 16, shot.height() * gy / 12),
                                          expected, 6)
                       ? 1
                       : 0;
      }
    }
    return double(imagery) / samples;
  }

  // Whether the tile covers part of the surface rectangle (a selection deletes every tile it meets).
  bool tileMeets(const CachedImageryTile& tile, const QRectF& rectangle) const {
    const QPointF a = velto::app::test::monitorMapPoint(*window, tileCorner(tile.z, tile.x, tile.y));
    const QPointF b = velto::app::test::monitorMapPoint(*window, tileCorner(tile.z, tile.x + 1, tile.y + 1));
    return QRectF(a, b).normalized().intersects(rectangle.adjusted(4, 4, -4, -4));
  }

  // While held, the provider answers nothing (up to 20 s), so what the disk holds can be read
  // between a deletion and the downloads that follow it.
  std::atomic<bool> held{false};
  const std::string png = solidTilePng();
  velto::map::test::LocalHttpServer provider{[this](const velto::map::test::RecordedRequest& request) {
    const auto start = std::chrono::steady_clock::now();
    while (held && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (request.path.rfind("/" + velto::map::MapProviderCatalog::builtinId(1).toStdString() + "/", 0) != 0) {
      return velto::map::test::Reply{404, "not here", "text/plain"};
    }
    return velto::map::test::Reply{200, png, "image/png"};
  }};
  velto::test::LoopbackMapTransport transport{provider.port()};
  std::unique_ptr<velto::app::MainWindow> window;
};

TEST_F(MainWindowImageryTest, TheDefaultProvidersTilesShowUnderTheNetworkAndDeletedTilesAreFetchedAgain) {
  ASSERT_EQ(defaultProvider(), velto::map::MapProviderCatalog::builtinId(1));
  velto::app::test::importSharedNetworkAsChosen(*window, "Net1.inp");
  ASSERT_FALSE(window->networkModel()->networkRenderSnapshot().nodes.empty())
      << "Net1 is in the window's model";
  ASSERT_TRUE(waitFor([&] { return tileRequests() > 0 && imageryIdle(); }))
      << tileRequests() << " tiles asked for";
  const QImage shown = capture("net1");
  ASSERT_FALSE(shown.isNull());
  EXPECT_GE(imageryShare(shown), 0.5) << "the provider's colour fills the map around the network; expected "
                                      << shownTileColour().name().toStdString();
  for (const velto::map::test::RecordedRequest& request : provider.requests()) {
    EXPECT_EQ(request.path.rfind("/" + defaultProvider().toStdString() + "/", 0), 0u) << request.path;
  }
  const QString folder = transport.providerFolder(defaultProvider());
  const QList<CachedImageryTile> cached = cachedImageryTiles(folder);
  ASSERT_FALSE(cached.isEmpty()) << folder.toStdString();

  // Map Management, as the user reaches it: its tab of the mode selector, then its Tile Cache page.
  QTabBar* modes = monitor()->toolPanel()->modeSelector()->findChild<QTabBar*>();
  ASSERT_NE(modes, nullptr);
  QTest::mouseClick(modes, Qt::LeftButton, {},
                    modes->tabRect(velto::map::MapWorkspaceWidget::MapManagement).center());
  ASSERT_EQ(window->mapWorkspacePage()->currentMode(), velto::map::MapWorkspaceWidget::MapManagement);
  velto::map::MapEditorMenuWidget* tools = window->editorContainer()->editorTools();
  QToolBox* pages = tools->managementControls();
  for (QAbstractButton* page : pages->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (page->text() == QLatin1String("Tile Cache")) {
      QTest::mouseClick(page, Qt::LeftButton);
    }
  }
  ASSERT_EQ(pages->currentIndex(), tools->imageryPageIndex());
  QTest::qWait(50);

  // A region dragged with the right button over most of the map, every zoom level from 1.
  QWindow* input = surface()->mapView().nativeInputWindow();
  const QRect region = QRect(QPoint(0, 0), surface()->size()).adjusted(60, 60, -60, -60);
  QTest::mousePress(input, Qt::RightButton, {}, region.topLeft());
  QTest::mouseMove(input, region.center());
  QTest::mouseMove(input, region.bottomRight());
  QTest::mouseRelease(input, Qt::RightButton, {}, region.bottomRight());
  ASSERT_TRUE(waitFor([&] { return tools->tileDeleteButton()->isEnabled(); })) << "no region selected";
  QSpinBox* from = tools->imageryZoomFrom();
  from->setFocus();
  QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(from, QStringLiteral("1"));
  ASSERT_EQ(from->value(), 1);

  QList<CachedImageryTile> inside;
  for (const CachedImageryTile& tile : cached) {
    if (tileMeets(tile, region)) {
      inside.append(tile);
    }
  }
  ASSERT_FALSE(inside.isEmpty()) << "tiles under the region";
  const int requestsBefore = tileRequests();
  held = true;
  QTest::mouseClick(tools->tileDeleteButton(), Qt::LeftButton);
  QMessageBox* box = nullptr;
  ASSERT_TRUE(
      waitFor([&] { return (box = pages->findChild<QMessageBox*>()) != nullptr && box->isVisible(); }));
  QAbstractButton* destructive = nullptr;
  for (QAbstractButton* button : box->buttons()) {
    if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
      destructive = button;
    }
  }
  ASSERT_NE(destructive, nullptr);
  QTest::mouseClick(destructive, Qt::LeftButton);

  // Gone from the disk while the provider holds its answers...
  EXPECT_TRUE(waitFor([&] {
    const QList<CachedImageryTile> now = cachedImageryTiles(folder);
    return std::none_of(inside.begin(), inside.end(),
                        [&](const CachedImageryTile& t) { return now.contains(t); });
  })) << inside.size()
      << " tiles wholly inside the region";
  // ...and back once it answers again, fetched anew.
  held = false;
  EXPECT_TRUE(waitFor([&] {
    const QList<CachedImageryTile> now = cachedImageryTiles(folder);
    return imageryIdle() && std::all_of(inside.begin(), inside.end(),
                                        [&](const CachedImageryTile& t) { return now.contains(t); });
  })) << "the deleted tiles were not fetched again";
  EXPECT_GE(tileRequests(), requestsBefore + inside.size());
}

}  // namespace
