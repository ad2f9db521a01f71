// The terrain way of a node walked through the real main window (on the X server under
// xvfb-run): a node chosen on its table page, its elevation source switched in the inspector to
// "Terrain Elevation + Offset", and the terrain under it retrieved at once by the in-process map
// server from GLO-30 cells in its terrain cache or from a GLO-30 source on 127.0.0.1 that the test
// holds. The switch is stored only with a retrieved height: a failed lookup leaves the node as it
// was and records no edit.

#include "combo_walk.h"
#include "copernicus_tiff_writer.h"
#include "entity_details_test_support.h"
#include "local_http_server.h"
#include "loopback_map_transport.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map_server/copernicus_terrain_provider.h>
#include <velto/model/hydraulic_entity_records.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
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

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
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

// The main window shown over the network, its map server asking for GLO-30 cells on that
// loopback port and keeping them in the cache folder.
struct TerrainWindow {
  TerrainWindow(int sourcePort, const QString& cacheRoot, const model::NetworkHydraulic& network)
      : installation{map_server::standaloneMapServerTransport(
            velto::test::loopbackMapSettings(sourcePort, cacheRoot))} {
    window.show();
    exposed = QTest::qWaitForWindowExposed(&window);
    window.networkModel()->replaceNetworkHydraulic(network, {});
  }
  GuiMapServerTransportInstallation installation;
  MainWindow window;
  bool exposed = false;
};

// A table page from the navigation bar: the item whose tool tip says its title, as a user finds
// it by hovering.
HydraulicEntityTableWidget* openTablePage(MainWindow* window, const QString& title) {
  MainNavigationWidget* pages = window->navigationPages();
  auto* bar = pages->findChild<MainNavigationBar*>();
  EXPECT_NE(bar, nullptr);
  if (bar == nullptr) {
    return nullptr;
  }
  for (int position = 0; position < bar->itemCount(); ++position) {
    const QPoint centre = bar->itemRect(position).center();
    QHelpEvent hover(QEvent::ToolTip, centre, bar->mapToGlobal(centre));
    QApplication::sendEvent(bar, &hover);
    if (QToolTip::text() == title) {
      QToolTip::hideText();
      QTest::mouseClick(bar, Qt::LeftButton, {}, centre);
      break;
    }
  }
  auto* page = qobject_cast<HydraulicEntityTableWidget*>(pages->currentWidget());
  EXPECT_NE(page, nullptr) << title.toStdString();
  return page;
}

QTableView* openJunctionsPage(MainWindow* window) {
  HydraulicEntityTableWidget* page = openTablePage(window, QStringLiteral("Junctions"));
  EXPECT_EQ(page, window->findChild<JunctionsWidget*>());
  return page != nullptr ? page->tableView() : nullptr;
}

// The text of the node's cell in the column of that title (its unit aside), as the table shows it.
QString tableCell(const QTableView* table, const QString& id, const QString& column) {
  const QAbstractItemModel* rows = table->model();
  int wanted = -1;
  qsizetype shortest = 0;
  for (int c = 0; c < rows->columnCount(); ++c) {
    // Long titles wrap onto a second line, with the unit after them.
    const QString title = rows->headerData(c, Qt::Horizontal).toString().simplified();
    if (title.startsWith(column) && (wanted < 0 || title.size() < shortest)) {
      wanted = c;
      shortest = title.size();
    }
  }
  for (int r = 0; r < rows->rowCount(); ++r) {
    if (rows->index(r, 0).data().toString() == id) {
      return wanted < 0 ? QStringLiteral("(no column %1)").arg(column)
                        : rows->index(r, wanted).data().toString();
    }
  }
  return QStringLiteral("(no row %1)").arg(id);
}

// A number cell's value: the table writes the unit after it ("431.000 m").
double tableNumber(const QTableView* table, const QString& id, const QString& column) {
  bool ok = false;
  const double value = QLocale().toDouble(tableCell(table, id, column).section(' ', 0, 0), &ok);
  return ok ? value : std::nan("");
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
// height no place has is refused, the warning box says why, and the junction stays on the direct
// way at 431 m with its earlier terrain elevation, neither the cell's height nor the field's limit.
// A cell the cache holds without the record of its download is not used, and the box says so as
// well as why no download took its place.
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
  TerrainWindow shown(velto::test::kRefusingLoopbackPort, cache.path(), network);
  ASSERT_TRUE(shown.exposed);
  MainWindow* window = &shown.window;
  HydraulicData* model = window->networkModel();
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

    // A refusal may undo the choice before the list has closed.
    velto::test::chooseInCombo(source, QStringLiteral("Terrain Elevation + Offset"), false);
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
      EXPECT_EQ(model->junction(uuid)->elevation_input_type,
                model::HydraulicNodeElevationInputType::TerrainElevationOffset);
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
      EXPECT_EQ(model->junction(uuid)->elevation_input_type,
                model::HydraulicNodeElevationInputType::DirectValue);
      EXPECT_EQ(model->junction(uuid)->terrain_elevation_m, 250.0);
      EXPECT_EQ(source->currentData().toInt(), 0) << "the direct way again";
      EXPECT_NEAR(total->value(), 431.0, 1e-3);
      EXPECT_FALSE(status->text().startsWith(QStringLiteral("Retrieved"))) << status->text().toStdString();
      QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
      EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull() || !box->isVisible(); }, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return retrieve->text() == QStringLiteral("Retrieve Terrain Elevation"); }, 5000))
        << "the lookup has ended";
    EXPECT_EQ(retrieve->isEnabled(), c.retrievedM.has_value()) << "offered on the terrain way only";
  }
}

// A GLO-30 source on 127.0.0.1 that is offline: each cell request waits at the round's gate until
// the test opens it and is then answered 503. Everything else it is asked for does not exist.
class OfflineTerrainSource {
public:
  static constexpr int kRounds = 3;
  OfflineTerrainSource()
      : server_([this](const map::test::RecordedRequest& request) {
          if (request.path.rfind("/copernicus", 0) != 0) {
            return map::test::Reply{404, "no such tile", "text/plain"};
          }
          gate().hold();
          return map::test::Reply{503, "the terrain source is offline", "text/plain"};
        }) {}
  int port() const { return server_.port(); }
  map::test::ReplyGate& gate() { return gates_.at(std::size_t(std::min(round_.load(), kRounds - 1))); }
  void nextRound() { ++round_; }

private:
  std::array<map::test::ReplyGate, kRounds> gates_;
  std::atomic<int> round_{0};
  map::test::LocalHttpServer server_;
};

struct NodeKindCase {
  const char* page;
  const char* id;
  InfrastructureEntity kind;
  const char* inputColumn;
  const char* totalColumn;
  CopernicusSourceAddress cell;
  float heightM;
};

// A node on the direct way at 431 m, with a terrain elevation of 250 m left from an earlier place
// and an offset of 1.5 m.
template <class Node>
Node directNode(const QString& id, const QUuid& uuid, const model::CoordinateWGS84& at, double Node::*direct,
                double Node::*offset) {
  Node node;
  node.id = id;
  node.uuid = uuid;
  node.coordinate_wgs84 = at;
  node.*direct = 431.0;
  node.terrain_elevation_m = 250.0;
  node.*offset = 1.5;
  return node;
}

// The stored way and the elevation the model's rule gives, whatever the kind.
struct StoredElevation {
  model::HydraulicNodeElevationInputType inputType;
  double terrainM;
  double totalM;
};

std::optional<StoredElevation> storedElevation(const HydraulicData& data, InfrastructureEntity kind,
                                               const QUuid& uuid) {
  if (const auto junction = kind == InfrastructureEntity::Junction ? data.junction(uuid) : std::nullopt) {
    return StoredElevation{junction->elevation_input_type, junction->terrain_elevation_m,
                           model::effectiveElevationM(*junction)};
  }
  if (const auto reservoir = kind == InfrastructureEntity::Reservoir ? data.reservoir(uuid) : std::nullopt) {
    return StoredElevation{reservoir->head_input_type, reservoir->terrain_elevation_m,
                           model::effectiveElevationM(*reservoir)};
  }
  if (const auto tank = kind == InfrastructureEntity::Tank ? data.tank(uuid) : std::nullopt) {
    return StoredElevation{tank->elevation_input_type, tank->terrain_elevation_m,
                           model::effectiveElevationM(*tank)};
  }
  return std::nullopt;
}

// Offline, a junction, a reservoir and a tank each switched to the terrain way: while the source
// holds the lookup the node is still on the direct way at 431 m; when it fails the box says why,
// the inspector and the table show the direct way at 431 m again and no edit was recorded. With
// the cell in the cache, the same switch stores the terrain way and the retrieved height together,
// as one edit, and the total, in the inspector and in the table, counts from that height.
TEST(TerrainWindowWalk, AFailedLookupLeavesEveryNodeKindAsItWasAndARetrievedOneSwitchesIt) {
  QTemporaryDir cache;
  ASSERT_TRUE(cache.isValid());
  velto::test::useUnits(velto::test::metricUnits());
  OfflineTerrainSource source;
  const std::array<NodeKindCase, OfflineTerrainSource::kRounds> cases = {{
      {"Junctions",
       "J1",
       InfrastructureEntity::Junction,
       "Elevation Input",
       "Elevation Resolved",
       {40, 10},
       312.5F},
      {"Reservoirs", "R1", InfrastructureEntity::Reservoir, "Head Input", "Head Resolved", {41, 11}, 640.25F},
      {"Tanks",
       "T1",
       InfrastructureEntity::Tank,
       "Elevation Input",
       "Elevation Bottom Resolved",
       {42, 12},
       87.75F},
  }};
  model::NetworkHydraulic network;
  std::vector<QUuid> nodes;
  for (const NodeKindCase& c : cases) {
    const model::CoordinateWGS84 at{c.cell.longitude + 0.5, c.cell.latitude + 0.5, std::nullopt};
    const QUuid uuid = QUuid::createUuid();
    const QString id = QString::fromLatin1(c.id);
    if (c.kind == InfrastructureEntity::Junction) {
      network.nodes_junctions << directNode(id, uuid, at, &model::HydraulicNodeJunction::elevation_m,
                                            &model::HydraulicNodeJunction::elevation_offset_m);
    } else if (c.kind == InfrastructureEntity::Reservoir) {
      network.nodes_reservoirs << directNode(id, uuid, at, &model::HydraulicNodeReservoir::hydraulic_head_m,
                                             &model::HydraulicNodeReservoir::hydraulic_head_offset_m);
    } else {
      network.nodes_tanks << directNode(id, uuid, at, &model::HydraulicNodeTank::bottom_elevation_m,
                                        &model::HydraulicNodeTank::bottom_offset_m);
    }
    nodes.push_back(uuid);
  }
  TerrainWindow shown(source.port(), cache.path(), network);
  ASSERT_TRUE(shown.exposed);
  MainWindow* window = &shown.window;
  HydraulicData* model = window->networkModel();
  // Every edit is recorded as a bound draft records it.
  model->setLogicalEditCaptureEnabled(true);
  velto::test::EditLog log(*model);
  const QString terrainWay = QStringLiteral("Terrain Elevation + Offset");

  for (std::size_t i = 0; i < cases.size(); ++i, source.nextRound()) {
    const NodeKindCase& c = cases[i];
    SCOPED_TRACE(c.page);
    const QString id = QString::fromLatin1(c.id);
    const QUuid uuid = nodes[i];
    HydraulicEntityTableWidget* page = openTablePage(window, QString::fromLatin1(c.page));
    ASSERT_NE(page, nullptr);
    QTableView* table = page->tableView();
    QComboBox* way = openInspector(window, table, id, uuid);
    ASSERT_NE(way, nullptr);
    EntityInspectorWidget* inspector = window->inspectorPanel()->currentInspector();
    auto* total = inspector->findChild<QDoubleSpinBox*>(QStringLiteral("entityInspectorElevationTotal"));
    auto* retrieve = inspector->findChild<QPushButton*>(QStringLiteral("entityInspectorTerrainButton"));
    auto* status = inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTerrainStatus"));
    ASSERT_TRUE(total != nullptr && retrieve != nullptr && status != nullptr);
    const auto stored = [&] { return storedElevation(*model, c.kind, uuid).value(); };
    const auto direct = model::HydraulicNodeElevationInputType::DirectValue;
    const auto followsTerrain = model::HydraulicNodeElevationInputType::TerrainElevationOffset;

    const auto shownFailure = [&] {
      QMessageBox* shownBox = inspector->terrainErrorMessageBox();
      return shownBox != nullptr ? shownBox->informativeText().toStdString()
                                 : std::string("no failure shown");
    };
    // Chosen with the keyboard, the way after the direct one.
    const auto chooseTerrainWay = [&] {
      QTest::keyClick(way, Qt::Key_Down);
      EXPECT_EQ(way->currentText(), terrainWay);
    };
    chooseTerrainWay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.gate().reached() >= 1; }, 20000))
        << "no cell asked for: " << shownFailure();
    // The lookup is held: the way is chosen, nothing is stored yet.
    EXPECT_EQ(retrieve->text(), QStringLiteral("Retrieving Terrain Elevation..."));
    EXPECT_FALSE(retrieve->isEnabled());
    EXPECT_EQ(stored().inputType, direct);
    EXPECT_EQ(stored().totalM, 431.0);
    EXPECT_NEAR(total->value(), 431.0, 1e-9) << "the total waits for the terrain";
    EXPECT_TRUE(log.operations.isEmpty()) << log.operations.join(' ').toStdString();

    source.gate().open();
    QPointer<QMessageBox> box;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          box = inspector->terrainErrorMessageBox();
          return box != nullptr && box->isVisible();
        },
        20000))
        << "the failure is not shown";
    EXPECT_EQ(box->text(), QStringLiteral("The terrain elevation could not be retrieved."));
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("Service Unavailable")))
        << box->informativeText().toStdString();
    EXPECT_EQ(way->currentData().toInt(), 0) << "the direct way again";
    EXPECT_EQ(stored().inputType, direct);
    EXPECT_EQ(stored().terrainM, 250.0);
    EXPECT_EQ(stored().totalM, 431.0);
    EXPECT_NEAR(total->value(), 431.0, 1e-9);
    EXPECT_FALSE(total->isReadOnly());
    EXPECT_TRUE(log.take().isEmpty()) << "no edit reaches the draft";
    EXPECT_EQ(tableCell(table, id, QString::fromLatin1(c.inputColumn)), QStringLiteral("Direct Value"));
    EXPECT_NEAR(tableNumber(table, id, QString::fromLatin1(c.totalColumn)), 431.0, 1e-3);
    QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() || !box->isVisible(); }, 5000));

    // Back online for this cell: it is in the cache now.
    cacheConstantCell(cache.path(), c.cell, c.heightM, true);
    chooseTerrainWay();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return status->text().startsWith(QStringLiteral("Retrieved")); }, 20000))
        << shownFailure();
    EXPECT_EQ(stored().inputType, followsTerrain);
    EXPECT_NEAR(stored().terrainM, c.heightM, 1e-3);
    EXPECT_NEAR(stored().totalM, c.heightM + 1.5, 1e-3);
    EXPECT_NEAR(total->value(), c.heightM + 1.5, 1e-3);
    EXPECT_TRUE(total->isReadOnly());
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("hydraulic.setNodeTerrainElevationInput")});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return tableCell(table, id, QString::fromLatin1(c.inputColumn)) == terrainWay; }, 5000))
        << tableCell(table, id, QString::fromLatin1(c.inputColumn)).toStdString();
    EXPECT_NEAR(tableNumber(table, id, QString::fromLatin1(c.totalColumn)), c.heightM + 1.5, 1e-3);
  }
}

}  // namespace
}  // namespace velto::app
