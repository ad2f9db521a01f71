// The main window as its constructor leaves it, offscreen: the navigation's entries in order with
// their titles, icons and pages, the table pages each listing its own kind, the reserved pages
// empty, the map wiring that needs the real workspace (fitting on import, a zoom typed in the
// footer, the editor refused to a read-only snapshot), and the map shutdown messages around the
// workspace teardown, checked in child processes because the switch is read once per process.

#include "settings_test_support.h"

#include <velto/app/footer_status_bar.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/navigation_pages.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/settings_widget.h>
#include <velto/app/shell_timer.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_map_legend_dock.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_editor_guide_dock.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>
#include <velto/tunnel/wireguard_runtime_status.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

// The map's renderer is not wanted here: on a display the offscreen platform would make a GL
// context through GLX.
namespace {
// The initialiser runs during static initialisation, before gtest starts a test and so before a
// window of this file exists. The constant is there to give the lambda a place to run; its value
// is not read. The child processes started further down inherit the environment without DISPLAY
// too.
const bool kAssemblyTestDisplayForgotten = [] {
  qunsetenv("DISPLAY");
  return true;
}();
}  // namespace

using velto::app::HydraulicData;
using velto::app::InfrastructureEntity;
using velto::map::MapWorkspaceWidget;

namespace {

// Longitude comes first, so at(8.010, 47.004) is 8.010 degrees east and 47.004 degrees north.
// Swapped arguments compile just as well and put the point somewhere else.
velto::model::CoordinateWGS84 at(double lon, double lat) {
  velto::model::CoordinateWGS84 c;
  c.longitude_deg = lon;
  c.latitude_deg = lat;
  return c;
}

// Handling one event can post another, so three passes let short chains of posted calls run out.
// It doesn't wait for time to pass: whatever depends on a timer, a server or the window system is
// awaited with QTest::qWaitFor instead.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
  }
}

// Gtest builds a new fixture for each test, so each one starts with a freshly constructed window
// on its first page, and changes to the network, page or mode don't carry over. Process-wide
// objects, such as the shortcut registry and the tunnel status, do outlive the window, and tests
// that touch them have to leave them as they found them.
class MainWindowAssemblyTest : public ::testing::Test {
public:
  void SetUp() override {
    window = std::make_unique<velto::app::MainWindow>();
    window->resize(1300, 800);
    window->show();
    // A fatal failure in SetUp makes gtest skip the test body, so the bodies can count on an
    // exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }

  velto::app::MainNavigationWidget* pages() const { return window->navigationPages(); }
  velto::app::MainNavigationBar* bar() const { return pages()->findChild<velto::app::MainNavigationBar*>(); }
  HydraulicData& model() const { return *window->networkModel(); }
  MapWorkspaceWidget* workspace() const { return window->mapWorkspacePage(); }

  // A few of each kind, in counts that tell the kinds apart; the uuids by kind.
  std::map<InfrastructureEntity, std::set<QUuid>> buildSmallNetwork() {
    // The result holds one reservoir, one tank, one pump, two valves, three pipes, four junctions
    // and five demand points. Reservoir, tank and pump share a count, so it is the uuids that tell
    // those three apart.
    std::map<InfrastructureEntity, std::set<QUuid>> made;
    // Records each uuid under its kind and hands it back, so that nodes can be used as link ends.
    // The check is an EXPECT because ASSERT needs a function returning void; a refused entity is
    // therefore reported while the building goes on.
    const auto add = [&](InfrastructureEntity kind, const QUuid& uuid) {
      EXPECT_FALSE(uuid.isNull());
      made[kind].insert(uuid);
      return uuid;
    };
    using K = InfrastructureEntity;
    const QUuid r = add(K::Reservoir, model().addReservoir(at(8.000, 47.000), 400.0));
    const QUuid t = add(K::Tank, model().addTank(at(8.010, 47.004), 420.0));
    QUuid junctions[4];
    // The junctions lie at longitudes 8.002, 8.004, 8.006 and 8.008 on one latitude.
    for (int i = 0; i < 4; ++i) {
      junctions[i] = add(K::Junction, model().addJunction(at(8.002 + 0.002 * i, 47.001), 380.0));
    }
    // The pump and the valves are placed halfway between their end nodes: the reservoir at 8.000,
    // 47.000 and the first junction at 8.002, 47.001 give 8.001, 47.0005. Like all the other
    // points they stay within 8.000 to 8.010 and 47.000 to 47.004, the bounds the import test
    // checks against.
    add(K::Pump, model().addPump(r, junctions[0], at(8.001, 47.0005)));
    add(K::Valve, model().addValve(junctions[0], junctions[1], at(8.003, 47.001)));
    add(K::Valve, model().addValve(junctions[1], junctions[2], at(8.005, 47.001)));
    // With these links the reservoir is joined to the tank through the pump, both valves and the
    // first two pipes; the third pipe runs beside the second valve and the first pipe.
    add(K::Pipe, model().addPipe(junctions[2], junctions[3], {}));
    add(K::Pipe, model().addPipe(junctions[3], t, {}));
    add(K::Pipe, model().addPipe(junctions[1], junctions[3], {}));
    for (int i = 0; i < 5; ++i) {
      add(K::DemandPoint, model().addDemandPoint(at(8.003 + 0.001 * i, 47.002)));
    }
    return made;
  }

  // The tool tip the bar shows over an entry.
  QString toolTipAt(int position) {
    const QPoint centre = bar()->itemRect(position).center();
    QHelpEvent help(QEvent::ToolTip, centre, bar()->mapToGlobal(centre));
    // sendEvent delivers before it returns, so the tip's text can be read on the next line without
    // waiting for the hover delay.
    QApplication::sendEvent(bar(), &help);
    const QString text = QToolTip::text();
    // Hidden at once, so that the text of this entry can't be read as that of the next one asked
    // for.
    QToolTip::hideText();
    return text;
  }

  // Whether the entry shows `iconPath` as an entry neither current nor hovered paints it.
  bool showsIcon(int position, const QString& iconPath) {
    // Both images are brought to ARGB32 because QImage compares pixels sensibly only between like
    // formats. The rectangle is in widget coordinates while the grab is in device pixels, so the
    // comparison counts on a device pixel ratio of 1.
    const QImage shown = bar()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int side = bar()->iconSide();
    QRect iconRect(0, 0, side, side);
    iconRect.moveCenter(bar()->itemRect(position).center());
    QImage expected(shown.size(), QImage::Format_ARGB32);
    // The icon's transparent pixels let the background through, so the expected image needs the
    // colour the bar paints behind a plain entry, here the palette's Base.
    expected.fill(bar()->palette().color(QPalette::Base));
    {
      QPainter painter(&expected);
      QIcon(iconPath).paint(&painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
    // A null icon paints nothing, and the plain background it leaves would equal a bar that drew
    // nothing either; the null check keeps that from passing. Only the icon's square is compared,
    // so the rest of the bar doesn't matter.
    return !QIcon(iconPath).isNull() && shown.copy(iconRect) == expected.copy(iconRect);
  }

  // Held by pointer so that a test can destroy the window in the middle of its body, as the
  // shortcut test does. Otherwise it goes with the fixture, after the locals of the test body.
  std::unique_ptr<velto::app::MainWindow> window;
};

TEST_F(MainWindowAssemblyTest, TheNavigationHoldsItsPagesInOrderWithTitlesAndIcons) {
  struct Entry {
    const char* title;
    const char* icon;
    std::function<bool(QWidget*)> isPage;
  };
  const auto ofClass = [](const char* name) {
    // Compares the name of the page's most derived meta-object, so a subclass with a meta-object
    // of its own doesn't match its base: "QWidget" accepts a plain widget and refuses an
    // EnergyWidget. The lambda keeps just the pointer, which is enough for string literals.
    return [name](QWidget* page) { return QByteArray(page->metaObject()->className()) == name; };
  };
  velto::app::MainWindow* w = window.get();
  const std::vector<Entry> table = {
      {"Servers and projects", ":/icon/projects.png",
       [w](QWidget* page) { return page == w->projectsPage(); }},
      {"Dashboard", ":/icon/dashboard_global.png", ofClass("QWidget")},
      {"Maps", ":/icon/map.png", [w](QWidget* page) { return page == w->mapWorkspacePage(); }},
      {"Energy", ":/icon/energy.png", ofClass("velto::app::EnergyWidget")},
      {"Hydraulic Libraries", ":/icon/hydraulic_library.png",
       ofClass("velto::app::HydraulicLibrariesWidget")},
      {"Controls & Map Labels", ":/icon/controls_labels.png", ofClass("velto::app::HydraulicControlsWidget")},
      {"Reservoirs", ":/icon/reservoir.png", ofClass("velto::app::ReservoirsWidget")},
      {"Tanks", ":/icon/tower.png", ofClass("velto::app::TanksWidget")},
      {"Pumps", ":/icon/pump.png", ofClass("velto::app::PumpsWidget")},
      {"Valves", ":/icon/valve.png", ofClass("velto::app::ValvesWidget")},
      {"Junctions", ":/icon/junction.png", ofClass("velto::app::JunctionsWidget")},
      {"Pipes", ":/icon/pipe.png", ofClass("velto::app::PipesWidget")},
      {"Demand Points", ":/icon/demand_point.png", ofClass("velto::app::DemandPointsWidget")},
      {"Customers", ":/icon/users.png", ofClass("velto::app::CustomersWidget")},
      {"Alarms", ":/icon/alarm.png", ofClass("velto::app::AlarmsWidget")},
      {"Logs", ":/icon/log.png", ofClass("velto::app::LogsWidget")},
      {"Settings", ":/icon/settings.png", [w](QWidget* page) { return page == w->settingsPage(); }},
  };
  // The Projects page is the first entry and the page shown first.
  const int first = pages()->count() - int(table.size());
  // Zero means there are exactly as many pages as table rows, 17. A page added to or removed from
  // the navigation fails here, before the loop pairs rows with the wrong positions.
  ASSERT_EQ(first, 0);
  ASSERT_EQ(bar()->itemCount(), pages()->count());
  EXPECT_EQ(pages()->currentIndex(), 0);

  for (int i = 0; i < int(table.size()); ++i) {
    const Entry& entry = table[i];
    const int position = first + i;
    // Another page current, so that the entry is painted plain.
    pages()->setCurrentIndex(position == 0 ? 1 : 0);
    settle();
    // Tool tip and icon are checked before the click, since the click makes the entry current and
    // showsIcon knows only how a plain entry is painted.
    EXPECT_EQ(toolTipAt(position), QString::fromLatin1(entry.title));
    EXPECT_TRUE(showsIcon(position, QString::fromLatin1(entry.icon))) << entry.title;
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->itemRect(position).center());
    settle();
    EXPECT_EQ(pages()->currentIndex(), position) << entry.title;
    EXPECT_TRUE(entry.isPage(pages()->currentWidget())) << entry.title;
  }
  // Alarms, Logs and Settings stack up from the bar's bottom edge, the others down from its top.
  const int slot = bar()->slotHeight();
  for (int position = 0; position < bar()->itemCount(); ++position) {
    // Positions 14 to 16 form the bottom group. With 17 entries, position 14 starts three slots
    // above the bottom edge and position 16 one slot above it, while position 2 starts two slots
    // below the top.
    const bool bottom = position >= 14;
    const int top = bottom ? bar()->height() - (bar()->itemCount() - position) * slot : position * slot;
    EXPECT_EQ(bar()->itemRect(position).top(), top) << position;
  }
  // Other tests navigate through mapIndex() and settingsIndex(), so both are tied here to the
  // positions of Maps and Settings in the table above.
  EXPECT_EQ(window->mapIndex(), 2);
  EXPECT_EQ(window->settingsIndex(), 16);
}

TEST_F(MainWindowAssemblyTest, EachTablePageListsItsKindOnlyAndTheReservedPagesAreEmpty) {
  const auto made = buildSmallNetwork();
  struct Page {
    velto::app::HydraulicEntityTableWidget* page;
    InfrastructureEntity kind;
  };
  using K = InfrastructureEntity;
  const Page tables[] = {
      {window->findChild<velto::app::JunctionsWidget*>(), K::Junction},
      {window->findChild<velto::app::ReservoirsWidget*>(), K::Reservoir},
      {window->findChild<velto::app::TanksWidget*>(), K::Tank},
      {window->findChild<velto::app::PipesWidget*>(), K::Pipe},
      {window->findChild<velto::app::PumpsWidget*>(), K::Pump},
      {window->findChild<velto::app::ValvesWidget*>(), K::Valve},
      {window->findChild<velto::app::DemandPointsWidget*>(), K::DemandPoint},
  };
  for (const Page& table : tables) {
    ASSERT_NE(table.page, nullptr) << int(table.kind);
    // The page is looked up by showing one index after another, so the test doesn't depend on the
    // navigation's order. If no index shows it, the loop ends on the last page and the assertion
    // after it fails.
    for (int i = 0; i < pages()->count(); ++i) {
      pages()->setCurrentIndex(i);
      if (pages()->currentWidget() == table.page) {
        break;
      }
    }
    ASSERT_EQ(pages()->currentWidget(), table.page) << int(table.kind);
    settle();
    const QAbstractItemModel* rows = table.page->tableModel();
    std::set<QUuid> listed;
    for (int row = 0; row < rows->rowCount(); ++row) {
      // The first column carries the entity's uuid under Qt::UserRole + 1.
      listed.insert(rows->index(row, 0).data(Qt::UserRole + 1).toUuid());
    }
    // Comparing the sets finds both a missing entity and one of another kind. A uuid listed twice
    // would vanish in the set, so the row count is compared as well: three pipes have to give
    // three rows.
    EXPECT_EQ(listed, made.at(table.kind)) << int(table.kind);
    EXPECT_EQ(rows->rowCount(), int(made.at(table.kind).size())) << int(table.kind);
  }

  // Taken after the network is built and the table pages are shown, so the comparison at the end
  // covers nothing but the visits to the reserved pages.
  const quint64 revision = model().visualRevision();
  QWidget* const reserved[] = {
      window->findChild<velto::app::EnergyWidget*>(), window->findChild<velto::app::CustomersWidget*>(),
      window->findChild<velto::app::AlarmsWidget*>(), window->findChild<velto::app::LogsWidget*>()};
  for (QWidget* page : reserved) {
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < pages()->count(); ++i) {
      pages()->setCurrentIndex(i);
      if (pages()->currentWidget() == page) {
        break;
      }
    }
    settle();
    EXPECT_TRUE(page->isVisible()) << page->metaObject()->className();
    // findChildren searches the whole subtree, so a widget nested at any depth counts, not just a
    // direct child.
    EXPECT_TRUE(page->findChildren<QWidget*>().isEmpty()) << page->metaObject()->className();
    EXPECT_EQ(page->layout(), nullptr) << page->metaObject()->className();
  }
  EXPECT_EQ(model().visualRevision(), revision) << "showing a reserved page changes nothing";
}

// The monitor map is fitted to every import, whether or not its page is shown; an empty network
// leaves it where it is.
TEST_F(MainWindowAssemblyTest, AnImportFitsTheMonitorMapEvenOffTheMapPage) {
  velto::map::MapModel* map = window->mapViewModel();
  ASSERT_NE(map, nullptr);
  // The test is about a map that isn't on screen, so the window must not have started on the map
  // page.
  ASSERT_NE(pages()->currentWidget(), workspace());
  const double lon = map->centerLon();
  const double lat = map->centerLat();
  // The centre is read straight after the signal, with no settle() between, so the fitting has to
  // happen within the emission.
  emit window->simulation()->signalEpanetNetworkImported();
  EXPECT_EQ(map->centerLon(), lon) << "an empty network changes nothing";
  EXPECT_EQ(map->centerLat(), lat);

  buildSmallNetwork();
  ASSERT_TRUE(model().boundingBoxWgs84Valid());
  emit window->simulation()->signalEpanetNetworkImported();
  // The reservoir and the tank stand at opposite corners of the network, so a fitted centre lies
  // near 8.005, 47.002. The bounds are those corners, which leaves room for how the projection
  // places the middle.
  EXPECT_GE(map->centerLon(), 8.0);
  EXPECT_LE(map->centerLon(), 8.01);
  EXPECT_GE(map->centerLat(), 47.0);
  EXPECT_LE(map->centerLat(), 47.004);
  EXPECT_NE(pages()->currentWidget(), workspace()) << "the page stays";
}

// Signals of the window's own objects and what the window makes of them, one row each.
TEST_F(MainWindowAssemblyTest, TheWindowForwardsBetweenItsObjects) {
  using Palette = velto::app::NetworkSymbologyPalette;
  velto::map::MapMonitorContainer* monitor = window->monitorContainer();
  velto::map::MapEditorContainer* editor = window->editorContainer();
  velto::app::EntityMapLegendDock* legend = window->legendPanel();
  velto::map::MapEditorGuideDock* guide = window->editorGuidePanel();
  velto::app::SimulationManager* manager = window->simulation();
  velto::app::TopControlBar* bar = window->toolBar();
  // Reads the monitor's settings anew at each call; a copy taken once up here would still show the
  // state before the rows acted.
  const auto symbology = [monitor] { return monitor->symbologySettings(); };
  struct Row {
    const char* name;
    std::function<void()> act;
    std::function<bool()> holds;
  };
  // The rows run in order on one window, and some build on what the row before left behind.
  // Moving, removing or inserting a row can change what the later ones prove.
  const Row rows[] = {
      {"a node palette chosen in the legend colours the monitor",
       [&] { emit legend->signalNodePaletteSelected(Palette::Magma, true); },
       [&] { return symbology().nodePalette == Palette::Magma && symbology().nodePaletteFlipped; }},
      {"a link palette chosen in the legend colours the monitor",
       [&] { emit legend->signalLinkPaletteSelected(Palette::Plasma, false); },
       [&] { return symbology().linkPalette == Palette::Plasma && !symbology().linkPaletteFlipped; }},
      {"a heatmap palette chosen in the legend colours the monitor",
       [&] { emit legend->signalHeatmapPaletteSelected(Palette::Turbo, true); },
       [&] { return symbology().heatmapPalette == Palette::Turbo && symbology().heatmapPaletteFlipped; }},
      {"the editor's guide asked for opens a collapsed right area",
       [&] {
         window->toggleRightDockArea();
         emit editor->signalMapEditorGuideVisibilityChanged(true);
       },
       [&] { return !window->rightDockAreaIsCollapsed(); }},
      {"the guide given up keeps a collapsed right area collapsed",
       [&] {
         // The row before ended with the area open, so this toggle collapses it; the withdrawn
         // guide must then not open it again.
         window->toggleRightDockArea();
         emit editor->signalMapEditorGuideVisibilityChanged(false);
       },
       [&] { return window->rightDockAreaIsCollapsed(); }},
      {"the editor's network section closed hides the guide",
       [&] {
         // Here the toggle opens the area, which the previous row left collapsed. The guide is
         // asked for, the map page shown and the editor mode set before the section is reported
         // active; the EXPECT_TRUE below shows that the guide was wanted, so that hiding it is a
         // real change.
         window->toggleRightDockArea();
         emit editor->signalMapEditorGuideVisibilityChanged(true);
         pages()->setCurrentIndex(window->mapIndex());
         workspace()->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
         emit editor->signalEditNetworkSectionActive(true);
         EXPECT_TRUE(guide->shouldBeVisible());
         emit editor->signalEditNetworkSectionActive(false);
       },
       [&] { return !guide->shouldBeVisible(); }},
      {"a started run shows the running icon", [&] { emit manager->signalSimulationStarted(); },
       [&] { return bar->simulationRunIconState() == velto::app::SimulationRunIconState::Running; }},
      {"a requested stop shows the stopping icon", [&] { emit manager->signalSimulationStopRequested(); },
       [&] { return bar->simulationRunIconState() == velto::app::SimulationRunIconState::Stopping; }},
      {"a normal end leaves the icon to the results", [&] { emit manager->signalSimulationFinished(false); },
       [&] { return bar->simulationRunIconState() == velto::app::SimulationRunIconState::Stopping; }},
      {"a cancelled run shows the cancelled icon", [&] { emit manager->signalSimulationFinished(true); },
       [&] { return bar->simulationRunIconState() == velto::app::SimulationRunIconState::Cancelled; }},
  };
  for (const Row& row : rows) {
    row.act();
    // Gives slots that run through the event loop their turn before the row's condition is read.
    settle();
    EXPECT_TRUE(row.holds()) << row.name;
  }
}

// One terrain repository, on a transport of its own beside the imagery's, serves the monitor's map
// and the editor's cache page; its dataset arrives from the in-process server's terrain store.
TEST_F(MainWindowAssemblyTest, BothMapsShareOneTerrainRepositoryThatDescribesTheServersDataset) {
  velto::map::MapTerrainRepository* terrain = window->terrainTiles();
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->parent(), window.get());
  EXPECT_EQ(window->monitorContainer()->surface()->mapView().terrainRepository(), terrain);
  // The dataset's description arrives asynchronously, hence the wait. It is an assertion because
  // the next line dereferences the dataset.
  ASSERT_TRUE(QTest::qWaitFor([&] { return terrain->activeDataset() != nullptr; }, 5000));
  EXPECT_EQ(terrain->activeDataset()->dataset, QStringLiteral("copernicus-glo30"));
  EXPECT_EQ(
      window->editorContainer()->editorTools()->terrainDatasetLabel()->text(),
      QStringLiteral("Dataset <b>copernicus-glo30</b> (copernicus, 30 m), terrain zoom levels 8 to 14."));
}

// The footer shows the monitor map's zoom and pointer position, and clears the position when the
// pointer leaves the map.
TEST_F(MainWindowAssemblyTest, TheFooterFollowsTheMonitorMap) {
  velto::app::FooterStatusBar* footer = window->footerBar();
  auto* clock = new velto::app::ManualShellTimer;
  // With the manual timer in place the display period ends when fire() is called, so the test
  // neither sleeps nor depends on how fast the machine is.
  footer->setThrottleTimer(clock);
  // The footer's widgets live in its status bar, which is the window's.
  auto* latitude = window->statusBar()->findChild<QLabel*>(QStringLiteral("footerLatitude"));
  auto* easting = window->statusBar()->findChild<QLabel*>(QStringLiteral("footerUtmEasting"));
  auto* zoom = window->statusBar()->findChild<QDoubleSpinBox*>(QStringLiteral("footerZoom"));
  ASSERT_TRUE(latitude != nullptr && easting != nullptr && zoom != nullptr);
  velto::map::MapWidget* map = window->monitorContainer()->mapWidget();
  zoom->clearFocus();  // a zoom being typed is not overwritten

  // Each change shows by the end of the footer's display period at the latest.
  emit map->signalZoomLevelChanged(13.25);
  clock->fire();
  EXPECT_DOUBLE_EQ(zoom->value(), 13.25);
  emit map->signalCoordsChangedWgs84(at(8.5, 47.25));
  clock->fire();
  // Latitude is shown with five decimals, so 47.25 becomes 47.25000.
  EXPECT_EQ(latitude->text(), QStringLiteral("WGS 84 Lat: 47.25000"));
  // The position reaches the footer as two separate signals, one for WGS 84 and one for UTM, each
  // with its own label. Zone 32 spans 6 to 12 degrees east and so contains the 8.5 sent above.
  velto::map::CoordinateUTM utm;
  utm.zone = 32;
  utm.northernHemisphere = true;
  utm.easting = 462000.0;
  utm.northing = 5236000.0;
  emit map->signalCoordsChangedUTM(utm);
  clock->fire();
  // Looks for the leading digits only, so the grouping of thousands and the unit can change
  // without breaking the test.
  EXPECT_TRUE(easting->text().contains(QStringLiteral("462"))) << easting->text().toStdString();
  emit map->signalCoordsUnavailable();
  // No fire() comes before this: an unavailable position clears the labels at once instead of
  // waiting for the display period.
  EXPECT_TRUE(latitude->text().isEmpty());
  EXPECT_TRUE(easting->text().isEmpty());
}

TEST_F(MainWindowAssemblyTest, AZoomTypedInTheFooterMovesOnlyTheShownMap) {
  velto::map::MapModel* map = window->mapViewModel();
  const double before = map->view2dContinuousZoom();
  // The typed zoom must differ from the current one or a move couldn't be told from no move: 15.6
  // gives 12, and 11.2 gives 15.
  const double typed = std::floor(before) == 15.0 ? 12.0 : 15.0;
  emit window->footerBar()->zoomEdited(typed);
  EXPECT_EQ(map->view2dContinuousZoom(), before) << "off the map page";

  pages()->setCurrentIndex(window->mapIndex());
  settle();
  emit window->footerBar()->zoomEdited(typed);
  // A zoom set on the model may come back with a rounding error, hence a tolerance here where the
  // unchanged value above is compared exactly.
  EXPECT_NEAR(map->view2dContinuousZoom(), typed, 1e-9);
}

TEST_F(MainWindowAssemblyTest, TheEditorIsRefusedWhileAReadOnlySnapshotIsShown) {
  pages()->setCurrentIndex(window->mapIndex());
  workspace()->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  // Shows that the editor can be entered at all, so that the refusal below is due to the snapshot.
  // It also leaves the editor open for the snapshot to push out.
  EXPECT_EQ(workspace()->currentMode(), MapWorkspaceWidget::DistributionEditor) << "nothing shown read-only";

  velto::model::NetworkHydraulic snapshot;
  snapshot.name = QStringLiteral("revision");
  window->previewImmutableNetwork(snapshot, QStringLiteral("r1"));
  // The call above returns while its question is still open, so the box can be found by name and
  // answered with a real click.
  auto* box = window->findChild<QMessageBox*>(QStringLiteral("openImmutableRevisionBox"));
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
  settle();
  ASSERT_TRUE(window->readOnlyNetwork());
  // Opening the snapshot moves the workspace from the editor to the monitor by itself; the next
  // lines then ask for the editor again and are refused.
  EXPECT_EQ(workspace()->currentMode(), MapWorkspaceWidget::DistributionMonitor);

  workspace()->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  EXPECT_EQ(workspace()->currentMode(), MapWorkspaceWidget::DistributionMonitor);
  workspace()->setCurrentMode(MapWorkspaceWidget::MapManagement);
  EXPECT_EQ(workspace()->currentMode(), MapWorkspaceWidget::MapManagement) << "other modes are left alone";
}

// Closing the window moves the focus out of a shortcut editor that is recording, and the registry
// says so while only the QWidget part of the window is left: nothing of it may reach the window
// (the sanitizers report a member access of a destroyed velto::app::MainWindow otherwise).
TEST_F(MainWindowAssemblyTest, ClosingTheWindowWhileAShortcutIsRecordedReachesNoHalfDestroyedWindow) {
  pages()->setCurrentIndex(window->settingsIndex());
  // Keyboard focus goes only to a widget in the active window, and it is the focus that starts the
  // recording.
  QApplication::setActiveWindow(window.get());
  settle();
  auto* editor = window->settingsPage()->findChild<QKeySequenceEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setFocus(Qt::MouseFocusReason);
  // Without a running recording the destruction below would have nothing to interrupt, and the
  // test would prove nothing.
  ASSERT_TRUE(
      QTest::qWaitFor([] { return velto::app::guiShortcutRegistry()->shortcutCaptureActive(); }, 5000));
  bool captureEnded = false;
  // Context object of the connection: when it is destroyed the connection goes with it. Declared
  // after captureEnded, it dies first, so the registry, which outlives this test, can't call a
  // lambda that writes to a dead variable.
  QObject guard;
  QObject::connect(velto::app::guiShortcutRegistry(),
                   &velto::app::GuiShortcutRegistry::shortcutCaptureActiveChanged, &guard,
                   [&](bool active) { captureEnded = captureEnded || !active; });
  // The focus leaves the editor during this destruction, so the registry's signal is emitted while
  // the window is coming apart.
  window.reset();
  settle();
  EXPECT_TRUE(captureEnded) << "the recording ended with the window";
  EXPECT_FALSE(velto::app::guiShortcutRegistry()->shortcutCaptureActive());
}

constexpr char kChildSwitch[] = "VELTO_ASSEMBLY_TEARDOWN_CHILD";
// This text and the next are searched for byte by byte in the child's error output, so they have
// to change together with the messages the map prints.
constexpr char kStarting[] = "VELTO map shutdown: workspace teardown starting";
constexpr char kCompleted[] = "VELTO map shutdown: workspace teardown completed";

// Run by the test below in a process of its own.
TEST(MainWindowTeardownChild, BuildsAndClosesTheWindow) {
  // Only the variable's presence counts. An ordinary run of the whole binary skips this test; the
  // parent sets the variable and selects the test by name.
  if (!qEnvironmentVariableIsSet(kChildSwitch)) {
    GTEST_SKIP() << "run as a child process by MainWindowTeardown";
  }
  auto window = std::make_unique<velto::app::MainWindow>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Shows the map page first, so the teardown deals with a workspace that has been on screen.
  window->navigationPages()->setCurrentIndex(window->mapIndex());
  settle();
  // Destroyed inside the test, while the application is still running, so the teardown messages
  // come out before the process begins to exit.
  window.reset();
  settle();
}

TEST(MainWindowTeardown, ShutdownMessagesFollowTheDiagnosticsSwitch) {
  struct Case {
    // An unset variable and one set to an empty string are separate cases, which the optional
    // keeps apart.
    std::optional<const char*> value;  // none: unset
    bool messages;
  };
  // In these cases an empty value or one beginning with 0 keeps the messages off, even "0x" and
  // "00", while "1" and "yes" turn them on. The switch is thus not read as a number.
  const Case cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"0x", false},
                        {"00", false},         {"1", true}, {"yes", true}};
  for (const Case& c : cases) {
    const std::string name = c.value ? '"' + std::string(*c.value) + '"' : "unset";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildSwitch), QStringLiteral("1"));
    // Removed first, because a value inherited from the shell running the tests would otherwise
    // reach the case that needs it unset.
    environment.remove(QStringLiteral("VELTO_MAP_RENDER_DIAGNOSTICS"));
    if (c.value) {
      environment.insert(QStringLiteral("VELTO_MAP_RENDER_DIAGNOSTICS"), QString::fromLatin1(*c.value));
    }
    // An inherited message pattern could reshape or leave out the message text, and the searches
    // below would miss it.
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Starts this same binary, limited to the one child test, so the switch is read afresh in each
    // case.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MainWindowTeardownChild.BuildsAndClosesTheWindow")});
    ASSERT_TRUE(child.waitForFinished(120000)) << name;
    // An exit code means something only after a normal exit, so a crash is reported on its own.
    // The child's standard output is added below because gtest prints its failures there.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << name;
    EXPECT_EQ(child.exitCode(), 0) << name << child.readAllStandardOutput().toStdString();
    const QByteArray output = child.readAllStandardError();
    // indexOf gives -1 when the text is absent, so a result of 0 or more means it was printed.
    const qsizetype starting = output.indexOf(kStarting);
    const qsizetype completed = output.indexOf(kCompleted);
    if (c.messages) {
      EXPECT_GE(starting, 0) << name;
      // Strictly after the starting message; this also fails when the completed one is absent,
      // since -1 can't exceed a found position.
      EXPECT_GT(completed, starting) << name;
      EXPECT_EQ(output.count(kStarting), 1) << name;
      EXPECT_EQ(output.count(kCompleted), 1) << name;
    } else {
      EXPECT_EQ(starting, -1) << name;
      EXPECT_EQ(completed, -1) << name;
    }
  }
}

// A stopped tunnel that turns connections away is told once per stop, unless its status is on
// screen; each case uses profiles of its own (the tunnels' status is process-wide).
TEST_F(MainWindowAssemblyTest, AStoppedTunnelThatRefusesConnectionsIsToldOncePerStop) {
  using velto::network::WireGuardRuntimeStatus;
  WireGuardRuntimeStatus* status = WireGuardRuntimeStatus::instance();
  const auto notices = [this] {
    QStringList texts;
    for (QMessageBox* box : window->findChildren<QMessageBox*>("wireguardStoppedNotice")) {
      // A closed box may still be a child of the window until it is deleted, so only those on
      // screen count as notices.
      if (box->isVisible()) {
        texts << box->text();
      }
    }
    return texts;
  };
  const auto closeNotices = [this] {
    for (QMessageBox* box : window->findChildren<QMessageBox*>("wireguardStoppedNotice")) {
      box->close();
    }
    settle();
  };
  // Stands for the connection that uses the tunnel: starting, failed and stopped are told apart by
  // its address, so it has to outlive all the cases.
  QObject owner;
  struct NoticeCase {
    const char* name;
    std::function<void(const QString& id)> act;
    QStringList texts;  // "%1" stands for the id
  };
  // Passing "%1" as the id turns the real message into a template. The loop puts in each case's
  // own id later, so the test follows the wording without repeating it.
  const QString sentence = WireGuardRuntimeStatus::suspendedError(QStringLiteral("%1"));
  const std::vector<NoticeCase> cases = {
      {"two refusals show one box",
       [&](const QString& id) {
         // Both refusals come before the event loop runs again, so a single box has to answer for
         // the two of them.
         status->setSuspended(id, true);
         status->reportSuspendedRequest(id);
         status->reportSuspendedRequest(id);
       },
       {sentence}},
      {"refused connections are named",
       [&](const QString& id) {
         status->setSuspended(id, true);
         // The address shown in the box comes from this call. The failure then has to carry the
         // suspended error, and both must precede the report for the connection to be listed.
         status->starting(id, &owner, QStringLiteral("http://db.example:8080"));
         status->failed(&owner, WireGuardRuntimeStatus::suspendedError(id));
         status->reportSuspendedRequest(id);
       },
       {sentence + QStringLiteral("\n\nThese connections could not connect (none fell back to a direct "
                                  "connection):\nhttp://db.example:8080")}},
      {"started before the posted call runs",
       [&](const QString& id) {
         // All three calls run without returning to the event loop. The stop is already lifted
         // when the posted notice gets its turn, so no box is expected.
         status->setSuspended(id, true);
         status->reportSuspendedRequest(id);
         status->setSuspended(id, false);
       },
       {}},
      {"stopped again after a start",
       [&](const QString& id) {
         status->setSuspended(id, true);
         status->reportSuspendedRequest(id);
         // Lets the first box appear before it is closed, so the first stop has had its notice.
         // Lifting the stop and setting it again makes a new stop, which is entitled to a box of
         // its own.
         settle();
         for (QMessageBox* box : window->findChildren<QMessageBox*>("wireguardStoppedNotice")) {
           box->close();
         }
         status->setSuspended(id, false);
         status->setSuspended(id, true);
         status->reportSuspendedRequest(id);
       },
       {sentence}},
      {"the status on screen shows none, leaving it shows the next",
       [&](const QString& id) {
         status->setSuspended(id, true);
         pages()->setCurrentIndex(window->settingsIndex());
         window->settingsPage()->focusWireGuardProfile(id);
         settle();
         // Inside this lambda a failed assertion leaves the lambda only; the loop still makes its
         // comparison and cleans up.
         ASSERT_TRUE(window->settingsPage()->showsWireGuardSettings());
         status->reportSuspendedRequest(id);
         settle();
         EXPECT_TRUE(notices().isEmpty());
         pages()->setCurrentIndex(0);
         settle();
         // The report kept quiet while the status was on screen must not use up the stop's one
         // notice, so this second one brings the box.
         status->reportSuspendedRequest(id);
       },
       {sentence}},
  };
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new id for each case keeps a stop or notice remembered for an earlier case from affecting
    // this one.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.act(id);
    settle();
    QStringList expected;
    for (const QString& text : c.texts) {
      // replace() changes the string in place, so it works on a copy and leaves the case's
      // template alone.
      expected << QString(text).replace(QStringLiteral("%1"), id);
    }
    // Comparing whole lists checks the number of boxes as well as their text: a second box with
    // the same sentence fails.
    EXPECT_EQ(notices(), expected);
    closeNotices();
    // Clears the connection's entry and then the stop in the process-wide status, which would
    // otherwise last beyond the case and the test's window.
    status->stopped(&owner);
    status->setSuspended(id, false);
  }

  // The box's "Start tunnel" lifts the stop.
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  status->setSuspended(id, true);
  status->reportSuspendedRequest(id);
  settle();
  QMessageBox* box = window->findChild<QMessageBox*>("wireguardStoppedNotice");
  ASSERT_NE(box, nullptr);
  QAbstractButton* start = nullptr;
  // The button is found by its English text, so the window has to be running in English here.
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == QStringLiteral("Start tunnel")) {
      start = button;
    }
  }
  ASSERT_NE(start, nullptr);
  start->click();
  // Checked without settle(), so the stop has to be lifted within the click itself.
  EXPECT_FALSE(status->isSuspended(id));
  closeNotices();
}

}  // namespace
