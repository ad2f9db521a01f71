// The terrain way of a junction walked through the real main window (on the X server under
// xvfb-run): a junction chosen on the Junctions page, its elevation source switched in the
// inspector to "Terrain Elevation + Offset", and the terrain under it retrieved at once by the
// in-process map server from GLO-30 cells in its terrain cache. The server may download nothing
// (its source is a refusing loopback port), so only the cells written here answer.

#include "combo_walk.h"
#include "copernicus_tiff_writer.h"
#include "entity_details_test_support.h"
#include "loopback_map_transport.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map_server/copernicus_terrain_provider.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <vector>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::app {
namespace {

using map_server::CopernicusSourceAddress;

// A small GLO-30 cell of one height throughout, put where the in-process server keeps the cells
// it has downloaded (and recorded as downloaded, as a finished download leaves it, unless
// `recorded` is false: a cell copied in from a backup or another machine).
void cacheConstantCell(const QString& cacheRoot, const CopernicusSourceAddress& cell, float height,
                       bool recorded) {
  const QString path = map_server::copernicusSourceTileCachePath(
      QDir(cacheRoot).filePath(QStringLiteral("terrain/providers")), cell);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  map_server::test::CopernicusTiffLayout layout;
  layout.width = 64;
  layout.height = 64;
  layout.tileSize = 64;
  QString error;
  ASSERT_TRUE(map_server::test::writeCopernicusTestTiff(path, cell, layout,
                                                        std::vector<float>(64 * 64, height), &error))
      << error.toStdString();
  if (!recorded) {
    ASSERT_TRUE(QFile::remove(map_server::copernicusSourceRecordPath(path)));
  }
}

struct TerrainCase {
  const char* name;
  double latitude;
  double longitude;
  // The cells in the cache, and the height each holds throughout.
  std::vector<std::pair<CopernicusSourceAddress, float>> cells;
  // The terrain elevation retrieved; none where the retrieval is refused.
  std::optional<double> retrievedM;
  // The refusal's reason as the warning box gives it (a part of it).
  QString reason;
  // The cells come with the record of their download.
  bool recorded = true;
};

// The Junctions page from the navigation bar: the item whose tool tip says "Junctions", as a
// user finds it by hovering.
QTableView* openJunctionsPage(MainWindow* window) {
  MainNavigationWidget* pages = window->navigationPages();
  auto* bar = pages->findChild<MainNavigationBar*>();
  auto* junctions = window->findChild<JunctionsWidget*>();
  EXPECT_TRUE(bar != nullptr && junctions != nullptr);
  if (bar == nullptr || junctions == nullptr) {
    return nullptr;
  }
  for (int position = 0; position < bar->itemCount(); ++position) {
    const QPoint centre = bar->itemRect(position).center();
    QHelpEvent hover(QEvent::ToolTip, centre, bar->mapToGlobal(centre));
    QApplication::sendEvent(bar, &hover);
    if (QToolTip::text() == QStringLiteral("Junctions")) {
      QToolTip::hideText();
      QTest::mouseClick(bar, Qt::LeftButton, {}, centre);
      break;
    }
  }
  EXPECT_EQ(pages->currentWidget(), junctions);
  return junctions->tableView();
}

// Opens the junction's row with a double click and brings the inspector's page holding the
// elevation source forward; its elevation source combo.
QComboBox* openInspector(MainWindow* window, QTableView* table, const QString& id, const QUuid& uuid) {
  QModelIndex cell;
  const QAbstractItemModel* rows = table->model();
  EXPECT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() > 0; }, 5000));
  for (int r = 0; r < rows->rowCount() && !cell.isValid(); ++r) {
    for (int c = 0; c < rows->columnCount() && !cell.isValid(); ++c) {
      cell = rows->index(r, c).data().toString() == id ? rows->index(r, c) : QModelIndex();
    }
  }
  EXPECT_TRUE(cell.isValid()) << id.toStdString();
  table->scrollTo(cell);
  const QPoint at = table->visualRect(cell).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
  QComboBox* combo = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        EntityInspectorWidget* shown = window->inspectorPanel()->currentInspector();
        combo = shown != nullptr && shown->boundUuid() == uuid
                    ? shown->findChild<QComboBox*>(QStringLiteral("entityInspectorElevationInput"))
                    : nullptr;
        return combo != nullptr;
      },
      5000));
  if (combo == nullptr) {
    return nullptr;
  }
  auto* tabs = window->inspectorPanel()->currentInspector()->findChild<QTabWidget*>();
  for (int page = 0; tabs != nullptr && page < tabs->count(); ++page) {
    if (tabs->widget(page)->isAncestorOf(combo)) {
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
    }
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return combo->isVisible(); }, 5000));
  return combo;
}

// Each junction starts on the direct way at 431 m with a terrain elevation of 250 m left from an
// earlier place and an offset of 1.5 m. Switched to the terrain way, its terrain is retrieved at
// once and the total follows it; on the antimeridian the terrain comes from the cell that holds
// the point (179° E), not from the one across the line that has another height; a cell holding a
// height no place has is refused, the warning box says why, and the earlier terrain elevation
// stays, neither the cell's height nor the field's limit. A cell the cache holds without the record
// of its download is not used, and the box says so as well as why no download took its place.
TEST(TerrainWindowWalk, SwitchingToTheTerrainWayRetrievesTheTerrainAtOnceAndRefusesAnImpossibleHeight) {
  QTemporaryDir cache;
  ASSERT_TRUE(cache.isValid());
  velto::test::useUnits(velto::test::metricUnits());
  const std::vector<TerrainCase> cases = {
      {"within a cell", 47.3712, 8.5417, {{{47, 8}, 412.25F}}, 412.25, {}},
      {"on the antimeridian", -17.5, 180.0, {{{-18, 179}, 87.5F}, {{-18, -180}, 5.0F}}, 87.5, {}},
      {"a height no place has",
       46.5,
       7.5,
       {{{46, 7}, 35815.509F}},
       std::nullopt,
       QStringLiteral("it holds a height of 35815.5 m, outside the possible -500..9000 m")},
      // Not used, and said so beside the failed download that was tried in its place.
      {"a cell without its download record",
       45.5,
       6.5,
       {{{45, 6}, 640.0F}},
       std::nullopt,
       QStringLiteral("in the terrain cache was not used: no download record beside it"),
       false},
  };
  model::NetworkHydraulic network;
  for (const TerrainCase& c : cases) {
    for (const auto& [cell, height] : c.cells) {
      cacheConstantCell(cache.path(), cell, height, c.recorded);
    }
    model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("T%1").arg(network.nodes_junctions.size() + 1);
    junction.uuid = QUuid::createUuid();
    junction.coordinate_wgs84 = {c.longitude, c.latitude, std::nullopt};
    junction.elevation_m = 431.0;
    junction.terrain_elevation_m = 250.0;
    junction.elevation_offset_m = 1.5;
    network.nodes_junctions << junction;
  }
  const GuiMapServerTransportInstallation installation{map_server::standaloneMapServerTransport(
      velto::test::loopbackMapSettings(velto::test::kRefusingLoopbackPort, cache.path()))};
  MainWindow shown;
  MainWindow* window = &shown;
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  HydraulicData* model = window->networkModel();
  model->replaceNetworkHydraulic(network, {});
  QTableView* table = openJunctionsPage(window);
  ASSERT_NE(table, nullptr);

  for (int i = 0; i < int(cases.size()); ++i) {
    const TerrainCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const QString id = network.nodes_junctions[i].id;
    const QUuid uuid = network.nodes_junctions[i].uuid;
    QComboBox* source = openInspector(window, table, id, uuid);
    ASSERT_NE(source, nullptr);
    EntityInspectorWidget* inspector = window->inspectorPanel()->currentInspector();
    auto* status = inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTerrainStatus"));
    auto* terrain = inspector->findChild<QDoubleSpinBox*>(QStringLiteral("entityInspectorTerrainElevation"));
    auto* total = inspector->findChild<QDoubleSpinBox*>(QStringLiteral("entityInspectorElevationTotal"));
    auto* retrieve = inspector->findChild<QPushButton*>(QStringLiteral("entityInspectorTerrainButton"));
    ASSERT_TRUE(status != nullptr && terrain != nullptr && total != nullptr && retrieve != nullptr);
    EXPECT_NEAR(total->value(), 431.0, 1e-9) << "the direct way shows the direct elevation";

    velto::test::chooseInCombo(source, QStringLiteral("Terrain Elevation + Offset"));
    EXPECT_EQ(model->junction(uuid)->elevation_input_type,
              model::HydraulicNodeElevationInputType::TerrainElevationOffset);
    // The lookup has started without a click on "Retrieve Terrain Elevation".
    QPointer<QMessageBox> box;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          box = inspector->terrainErrorMessageBox();
          return (box != nullptr && box->isVisible()) || !status->text().isEmpty();
        },
        20000))
        << "no answer to the lookup";
    if (c.retrievedM) {
      EXPECT_TRUE(box.isNull() || !box->isVisible()) << box->informativeText().toStdString();
      EXPECT_NEAR(model->junction(uuid)->terrain_elevation_m, *c.retrievedM, 1e-3);
      EXPECT_TRUE(status->isVisible());
      EXPECT_TRUE(status->text().startsWith(
          QStringLiteral("Retrieved %1 m (copernicus-glo30").arg(QString::number(*c.retrievedM, 'f', 3))))
          << status->text().toStdString();
      EXPECT_NEAR(terrain->value(), *c.retrievedM, 1e-3);
      EXPECT_NEAR(total->value(), *c.retrievedM + 1.5, 1e-3);
    } else {
      ASSERT_FALSE(box.isNull());
      EXPECT_EQ(box->text(), QStringLiteral("The terrain elevation could not be retrieved."));
      EXPECT_TRUE(box->informativeText().contains(c.reason)) << box->informativeText().toStdString();
      EXPECT_EQ(model->junction(uuid)->terrain_elevation_m, 250.0);
      EXPECT_NEAR(terrain->value(), 250.0, 1e-3);
      EXPECT_NEAR(total->value(), 251.5, 1e-3);
      EXPECT_FALSE(status->text().startsWith(QStringLiteral("Retrieved"))) << status->text().toStdString();
      QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
      EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull() || !box->isVisible(); }, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return retrieve->isEnabled(); }, 5000)) << "the lookup has ended";
  }
}

}  // namespace
}  // namespace velto::app
