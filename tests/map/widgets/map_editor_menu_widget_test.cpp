// The editor tool panel and the Map Management pages: tool texts that follow the shortcuts and
// the language, Delete Selected on the globe, and the cache deletions sent to a map server on
// 127.0.0.1 with every result text the terrain page shows.

#include <velto/app/hydraulic_data.h>
#include <velto/app/shortcut_registry.h>
#include <velto/map/interface_server_map_rest.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_editor_controller.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_model.h>
#include <velto/map/map_server_rest_configuration.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/map_widget.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "local_http_server.h"
#include "map_panels_test_support.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::map {
namespace {

using test::LocalHttpServer;
using test::RecordedRequest;
using test::Reply;

// One size for the model's view, the canvas and the mouse events, so that a pixel position means
// the same place on the map to each of them.
const QSize kViewport(800, 600);

// Answers the terrain catalogue and every deletion; `terrainReply` decides the deletion bodies.
struct MapServer {
  // The body of a terrain deletion is read as the number of items deleted, so this default reports
  // one per request. The function is looked up at each request, which lets a test replace it after
  // the server has started.
  std::function<Reply(const std::string& path)> terrainReply = [](const std::string&) {
    return Reply{200, "1", "text/plain"};
  };
  // The handler captures this, so a MapServer has to stay where it was built. It is declared after
  // terrainReply because members are built in order, and the handler must find that function ready
  // when the first request comes.
  LocalHttpServer server{[this](const RecordedRequest& r) -> Reply {
    // rfind with position 0 can match only at the start of the path, so this is a prefix test that
    // also accepts a query after the path.
    if (r.method == "GET" && r.path.rfind("/terrain/v1/datasets", 0) == 0) {
      return {
          200,
          R"({"default_dataset":"dem-a","datasets":[{"dataset":"dem-a","provider":"prov","nominal_resolution_m":30,)"
          R"("vertical_datum":"egm96","minimum_zoom":0,"maximum_zoom":14,"tile_grid_size":65}]})",
          "application/json"};
    }
    // This test has to come before the general DELETE below, which would otherwise answer terrain
    // deletions with an empty body and no count.
    if (r.method == "DELETE" && r.path.rfind("/terrain/v1/", 0) == 0) {
      return terrainReply(r.path);
    }
    if (r.method == "DELETE") {
      return {200, "", "text/plain"};
    }
    return {404, "missing", "text/plain"};
  }};

  // The returned factory creates a new REST interface for whichever parent it is given. It
  // captures the configuration by value, so it does not depend on this function's local variable.
  // NoProxy keeps a proxy set up on the machine from catching the loopback requests.
  MapServerTransport transport() const {
    const MapServerRestConfiguration config{QStringLiteral("http://127.0.0.1:%1").arg(server.port()),
                                            "read-key", "delete-key", QNetworkProxy(QNetworkProxy::NoProxy)};
    return {[config](QObject* parent) { return new InterfaceServerMapREST(config, parent); }, 6, 2};
  }
  // Lists the paths in the order the server recorded them. Requests for several zoom levels need
  // not arrive in zoom order, so callers that expect more than one path sort the list before
  // comparing.
  QStringList deletions(const std::string& prefix) const {
    QStringList paths;
    for (const RecordedRequest& r : server.requests()) {
      if (r.method == "DELETE" && r.path.rfind(prefix, 0) == 0) {
        paths << QString::fromStdString(r.path);
      }
    }
    return paths;
  }
};

// One imagery source, "src", with tiles at every zoom the pages offer.
class OneSourceDirectory final : public MapImageryProviderDirectory {
public:
  bool isProviderEnabled(const QString&) const override { return true; }
  QString firstEnabledProviderId() const override { return "p"; }
  QString sourceForZoom(const QString&, int) const override { return "src"; }
  // Agrees with the range reported by sourceZoomRange. These limits show up in the From box: a map
  // zoom of 19.6 ends at 19, and one of 0.3 ends at 1.
  int maximumSourceZoom(const QString&) const override { return 19; }
  bool sourceZoomRange(const QString&, int* minimum, int* maximum) const override {
    *minimum = 1;
    *maximum = 19;
    return true;
  }
  QString builtinProviderId(MapProvider) const override { return "p"; }
};

// Writes zoom, then both x limits, then both y limits, as the deletion paths carry them. Zoom 5
// with x 16 to 18 and y 10 to 11 gives "5/16/18/10/11".
QString rangePath(const MapEditorTileSelectionRange& r) {
  return QStringLiteral("%1/%2/%3/%4/%5").arg(r.zoom).arg(r.xMin).arg(r.xMax).arg(r.yMin).arg(r.yMax);
}

// Holds one panel with the objects it works on. A test calls build() first, since the pointers are
// null until then, and a test that passes a server also calls release() before that server goes
// out of scope.
class MapEditorMenuWidgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    // The registry is shared by the whole process. It is reset before and after each test, so a
    // shortcut changed here reaches neither the next test nor another fixture.
    velto::app::guiShortcutRegistry()->resetAllShortcuts();
  }
  void TearDown() override { velto::app::guiShortcutRegistry()->resetAllShortcuts(); }

  // The panel over a map at zoom 6 about (10, 50); with a server, over its tiles and terrain.
  void build(MapServer* server = nullptr) {
    model.setView(10.0, 50.0, 6.0, kViewport);
    if (server != nullptr) {
      // Both repositories must exist before the map and the panel, which receive them as raw
      // pointers. Without a server both stay null, and the panel is then built without terrain.
      tiles = std::make_unique<MapTileRepository>(server->transport());
      terrain = std::make_unique<MapTerrainRepository>(server->transport());
    }
    map = std::make_unique<MapWidget>(&model, tiles.get(), nullptr);
    // The network model announces its start-up network from the event loop; let that pass first.
    QCoreApplication::processEvents();
    // The canvas gets the size the view was set with, before the entities are created over it.
    canvas.resize(kViewport);
    entities = std::make_unique<MapCanvasEntities>(&model, &data, &canvas);
    controller = std::make_unique<MapEditorController>(&model, entities.get());
    panel = std::make_unique<MapEditorMenuWidget>(map.get(), nullptr, controller.get(), terrain.get(),
                                                  MapEditorMenuWidget::CanvasMode::Editor);
  }

  // A right-button drag over most of the viewport on the toolbox page `page`.
  void selectTiles(int page) {
    // The page is chosen while management is active, and the call is then repeated on that page.
    // Repeating it is harmless: ManagementSwitchesTheSelectionAndKeepsTheToolsAway shows that a
    // second call emits no second section signal.
    panel->setManagementActive(true);
    panel->managementControls()->setCurrentIndex(page);
    panel->setManagementActive(true);
    // Press, move and release must each be accepted for the drag to leave a selection, here 500 by
    // 350 pixels. An ASSERT that fails in this helper ends only the helper, and the calling test
    // carries on.
    ASSERT_TRUE(controller->mousePress(QPointF(100, 100), QPoint(), Qt::RightButton, kViewport));
    ASSERT_TRUE(controller->mouseMove(QPointF(600, 450), kViewport, true));
    ASSERT_TRUE(controller->mouseRelease(QPointF(600, 450), Qt::RightButton, kViewport));
  }

  // Lets go of the server's connections before the server goes (it waits for open ones).
  void release() {
    // Users go before what they use: the panel holds pointers to the controller, the terrain and
    // the map, the controller one to the entities, and the map one to the tiles. A server local to
    // a test body is destroyed before the fixture's members, so waiting for the fixture's own
    // destruction would be too late.
    panel.reset();
    controller.reset();
    entities.reset();
    map.reset();
    terrain.reset();
    tiles.reset();
  }

  // The box is looked up as a child of the toolbox, so the result is null while no confirmation is
  // open.
  QMessageBox* confirmBox() const { return panel->managementControls()->findChild<QMessageBox*>(); }

  // Picks the button by its role and not by its caption, so the helper works in any language. The
  // function is static and returns void, which FAIL() requires.
  static void confirm(QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
        button->click();
        return;
      }
    }
    FAIL() << "no destructive button";
  }

  // Matches the end of the text after the bracketed key, so a tool is found whatever its shortcut
  // is, even an empty one. "Select" finds "[Esc] Select" but not "[Del] Delete Selected", which
  // ends in "Selected". The result is null when no button fits.
  QAbstractButton* toolButton(const QString& text) const {
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
      if (button->text().endsWith(QLatin1String("] ") + text)) {
        return button;
      }
    }
    return nullptr;
  }

  // The order of these members matters: the model takes the address of the directory, and
  // destruction runs backwards, so the panel goes first and the model and directory go last.
  OneSourceDirectory directory;
  MapModel model{&directory};
  app::HydraulicData data;
  QWidget canvas;
  std::unique_ptr<MapCanvasEntities> entities;
  std::unique_ptr<MapTileRepository> tiles;
  std::unique_ptr<MapTerrainRepository> terrain;
  std::unique_ptr<MapWidget> map;
  std::unique_ptr<MapEditorController> controller;
  std::unique_ptr<MapEditorMenuWidget> panel;
};

TEST_F(MapEditorMenuWidgetTest, ToolTextsAndKeysFollowTheShortcutsAndTheLanguage) {
  build();
  struct Row {
    QString text;
    QString key;
    bool enabled;
  };
  // The flags describe a fresh panel. Delete Selected starts disabled because nothing is selected
  // yet.
  const Row rows[] = {{"Select", "Esc", true},       {"Delete Selected", "Del", false},
                      {"Pipe / Cable", "1", true},   {"Junction", "2", true},
                      {"Valve / Switch", "3", true}, {"Demand Point", "4", true},
                      {"Pump", "5", true},           {"Tank", "6", true},
                      {"Power Source", "7", false},  {"Reservoir", "8", true},
                      {"Note", "9", false}};
  for (const Row& row : rows) {
    QAbstractButton* button = toolButton(row.text);
    ASSERT_NE(button, nullptr) << row.text.toStdString();
    EXPECT_EQ(button->text(), QStringLiteral("[%1] %2").arg(row.key, row.text));
    EXPECT_EQ(button->shortcut(), QKeySequence(row.key));
    EXPECT_EQ(button->isEnabled(), row.enabled) << row.text.toStdString();
  }

  // The pointer is kept through the following changes, which shows that the existing button is
  // updated in place and not replaced by a new one.
  QAbstractButton* select = toolButton("Select");
  ASSERT_TRUE(velto::app::guiShortcutRegistry()->setShortcut(velto::app::GuiShortcutId::MapEditorSelect,
                                                             QKeySequence("Ctrl+K")));
  EXPECT_EQ(select->text(), "[Ctrl+K] Select");
  EXPECT_EQ(select->shortcut(), QKeySequence("Ctrl+K"));
  EXPECT_EQ(toolButton("Junction")->text(), "[2] Junction");  // another tool's change leaves it alone
  // An empty sequence is a valid setting: the button loses its key, and the brackets stay in the
  // text with nothing between them.
  ASSERT_TRUE(velto::app::guiShortcutRegistry()->setShortcut(velto::app::GuiShortcutId::MapEditorSelect,
                                                             QKeySequence()));
  EXPECT_EQ(select->text(), "[] Select");
  EXPECT_TRUE(select->shortcut().isEmpty());

  {
    // The marker applies only while this object lives. After the block the plain text must return
    // without the panel being rebuilt.
    map::test::MarkedLanguage marked("LiveUiText");
    EXPECT_EQ(select->text(), "[] [xx] Select");
    EXPECT_EQ(panel->managementControls()->itemText(panel->terrainPageIndex()), "[xx] Terrain Cache");
  }
  EXPECT_EQ(select->text(), "[] Select");
}

TEST_F(MapEditorMenuWidgetTest, DeleteSelectedNeedsASelectionAndThe2dView) {
  build();
  QAbstractButton* remove = toolButton("Delete Selected");
  ASSERT_NE(remove, nullptr);
  // The signal is emitted by hand, so the test needs no entity on the map; the panel goes by the
  // signal's value.
  emit controller->signalEntitySelectionChanged(true);
  EXPECT_TRUE(remove->isEnabled());
  model.setViewMode(MapViewMode::Globe, kViewport);
  EXPECT_FALSE(remove->isEnabled());
  // A selection reported during the globe view must not enable the button either, so both
  // conditions are checked whenever one of them changes.
  emit controller->signalEntitySelectionChanged(true);
  EXPECT_FALSE(remove->isEnabled());
  model.setViewMode(MapViewMode::View2d, kViewport);
  // The panel remembers the selection across the view change: back in 2D the button is enabled
  // without a new selection signal.
  EXPECT_TRUE(remove->isEnabled());
  emit controller->signalEntitySelectionChanged(false);
  EXPECT_FALSE(remove->isEnabled());

  // Clicking Select while Map Management is active leaves the tile selection running.
  selectTiles(panel->imageryPageIndex());
  toolButton("Select")->click();
  EXPECT_TRUE(controller->tileSelectionOverlay().valid);
}

TEST_F(MapEditorMenuWidgetTest, ManagementSwitchesTheSelectionAndKeepsTheToolsAway) {
  build();
  QSignalSpy section(panel.get(), &MapEditorMenuWidget::signalEditNetworkSectionActive);
  QSignalSpy guide(panel.get(), &MapEditorMenuWidget::signalMapEditorGuideVisibilityChanged);
  // Starts placing a junction, so that the switch to management has a running tool to end.
  toolButton("Junction")->click();
  EXPECT_TRUE(entities->positioningActive());

  panel->setManagementActive(true);
  panel->setManagementActive(true);
  // Two calls with the same value make one signal, so listeners hear only real changes.
  EXPECT_EQ(section.size(), 1);
  EXPECT_FALSE(entities->positioningActive());
  EXPECT_FALSE(panel->isEditNetworkSectionActive());
  EXPECT_EQ(controller->tileSelectionKind(), MapEditorTileSelectionKind::Imagery);
  panel->managementControls()->setCurrentIndex(panel->terrainPageIndex());
  EXPECT_EQ(controller->tileSelectionKind(), MapEditorTileSelectionKind::Terrain);
  EXPECT_TRUE(controller->rectangleSelectionActive());
  // On the next turn the toolbox is fixed at a height that holds the whole page.
  QToolBox* toolbox = panel->managementControls();
  QCoreApplication::processEvents();
  EXPECT_EQ(toolbox->minimumHeight(), toolbox->maximumHeight());
  EXPECT_GT(toolbox->maximumHeight(), toolbox->widget(panel->terrainPageIndex())->sizeHint().height());

  // In management only the navigation panel's buttons answer their keys.
  QKeyEvent junctionKey(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
  EXPECT_FALSE(panel->triggerButtonShortcut(&junctionKey));
  EXPECT_FALSE(entities->positioningActive());

  panel->setManagementActive(false);
  EXPECT_EQ(section.size(), 2);
  EXPECT_TRUE(section.last().at(0).toBool());
  // The terrain page was current when management ended, yet the selection kind goes back to
  // Imagery, and Select becomes the checked tool.
  EXPECT_EQ(controller->tileSelectionKind(), MapEditorTileSelectionKind::Imagery);
  EXPECT_TRUE(toolButton("Select")->isChecked());
  panel->show();  // a button answers its key only while visible
  EXPECT_TRUE(panel->triggerButtonShortcut(&junctionKey));
  EXPECT_TRUE(entities->positioningActive());

  panel->setMapEditorGuideChecked(false);
  ASSERT_EQ(guide.size(), 1);
  EXPECT_FALSE(guide.at(0).at(0).toBool());
}

TEST_F(MapEditorMenuWidgetTest, TheMapZoomFollowsIntoTheFromBoxes) {
  MapServer server;
  build(&server);
  // The zoom is rounded and then limited to 1 to 19: 7.5 gives 8, 19.6 rounds to 20 and is cut to
  // 19, and 0.3 rounds to 0 and is raised to 1. NaN and -1e300 have no int value, so they must be
  // handled before any conversion and end at the minimum.
  const struct {
    double zoom;
    int from;
  } rows[] = {{7.5, 8}, {19.6, 19}, {0.3, 1}, {std::nan(""), 1}, {-1e300, 1}};
  emit map->signalZoomLevelChanged(9.0);
  EXPECT_EQ(panel->terrainZoomFrom()->value(), 0);  // no dataset yet: the terrain box stays
  // The dataset list arrives through the event loop, which qWaitFor keeps running. The terrain box
  // can follow the map only after that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return terrain->activeDataset() != nullptr; }, 10000));
  for (const auto& row : rows) {
    emit map->signalZoomLevelChanged(row.zoom);
    EXPECT_EQ(panel->imageryZoomFrom()->value(), row.from) << row.zoom;
    // The dataset ends at zoom 14, so a From of 19 becomes 14 here while the imagery box keeps 19.
    EXPECT_EQ(panel->terrainZoomFrom()->value(), std::min(row.from, 14)) << row.zoom;
    // The To box is pulled along when From passes it, so the range never runs backwards.
    EXPECT_GE(panel->imageryZoomTo()->value(), row.from);
  }
  release();
}

TEST_F(MapEditorMenuWidgetTest, ImageryDeletionSendsOneRangePerZoomLevel) {
  MapServer server;
  build(&server);
  selectTiles(panel->imageryPageIndex());
  ASSERT_TRUE(panel->tileDeleteButton()->isEnabled());
  panel->imageryZoomFrom()->setValue(3);
  panel->imageryZoomTo()->setValue(5);
  panel->imageryZoomFrom()->setValue(6);  // raising From above To raises To
  EXPECT_EQ(panel->imageryZoomTo()->value(), 6);
  panel->imageryZoomFrom()->setValue(3);
  panel->imageryZoomTo()->setValue(5);
  // The expected paths are taken before the deletion, because the selection they come from is
  // cleared once the deletion is sent. They are built in zoom order, which for one-digit zooms is
  // also the order sort() gives.
  QStringList expected;
  for (int z = 3; z <= 5; ++z) {
    const MapEditorTileSelectionRange range = controller->tileSelectionRange(z);
    ASSERT_TRUE(range.valid);
    expected << QStringLiteral("/") + rangePath(range);
  }

  panel->tileDeleteButton()->click();
  QMessageBox* box = confirmBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains("zoom levels 3 through 5"));
  panel->imageryZoomTo()->setValue(9);  // the open box keeps the range it was opened with
  confirm(box);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.deletions("/cache/").size() == 3; }, 10000));
  QStringList sent = server.deletions("/cache/");
  for (QString& path : sent) {
    EXPECT_TRUE(path.startsWith("/cache/src/")) << path.toStdString();
    // Cuts off the part that names the source and leaves "/3/…", the form of the expected entries.
    path = path.mid(int(std::strlen("/cache/src")));
  }
  sent.sort();
  EXPECT_EQ(sent, expected);
  EXPECT_FALSE(panel->tileDeleteButton()->isEnabled());
  EXPECT_FALSE(controller->tileSelectionOverlay().valid);
  release();
}

TEST_F(MapEditorMenuWidgetTest, TerrainDeletionRangesAndEveryResultText) {
  struct Row {
    const char* name;
    int from, to;
    bool source;
    std::function<Reply(const std::string&)> reply;
    QString text;  // the result; %1 stands for the escaped error of a failure
  };
  // Builds a reply function that answers each deletion with the same body, whichever path it is
  // for.
  const auto count = [](const char* body) {
    return [body](const std::string&) { return Reply{200, body, "text/plain"}; };
  };
  // The tile count is the sum over one request per zoom level. "many" covers zooms 5 to 7 at 2
  // each, which makes 6; "many with source" covers two zooms at 3 each, also 6, plus 3 files from
  // its single source request. "unknown" has a body that is no number, so the text names no
  // counts. In "failure" zoom 7 is refused, and zooms 5 and 6 leave a partial 4.
  const Row rows[] = {
      {"one", 7, 7, true, count("1"), "Deleted 1 terrain tile and 1 source data file."},
      {"many", 5, 7, false, count("2"), "Deleted 6 terrain tiles."},
      {"many with source", 6, 7, true, count("3"), "Deleted 6 terrain tiles and 3 source data files."},
      {"unknown", 6, 7, true, count("?"), "Deleted the terrain tiles and the source data."},
      {"failure", 5, 7, false,
       [](const std::string& path) {
         return path.find("/cache/dem-a/7/") != std::string::npos ? Reply{500, "disk <full>", "text/plain"}
                                                                  : Reply{200, "2", "text/plain"};
       },
       "<b>Terrain deletion failed:</b> %1<br>Partially: Deleted 4 terrain tiles."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapServer server;
    // Set before build(), so no deletion can be answered by the default function.
    server.terrainReply = row.reply;
    build(&server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return terrain->activeDataset() != nullptr; }, 10000));
    EXPECT_TRUE(panel->terrainZoomFrom()->isEnabled());
    EXPECT_EQ(panel->terrainDatasetLabel()->text(),
              "Dataset <b>dem-a</b> (prov, 30 m), terrain zoom levels 0 to 14.");
    selectTiles(panel->terrainPageIndex());
    ASSERT_TRUE(panel->terrainDeleteButton()->isEnabled());
    panel->terrainZoomFrom()->setValue(row.from);
    panel->terrainZoomTo()->setValue(row.to);
    panel->deleteSourceCheckBox()->setChecked(row.source);
    QStringList expected;
    for (int z = row.from; z <= row.to; ++z) {
      expected << "/terrain/v1/cache/dem-a/" + rangePath(controller->tileSelectionRange(z));
    }
    // Source data is deleted by one request only, with the range at the highest chosen zoom,
    // however many levels the tile deletion covers.
    const QString sourcePath =
        "/terrain/v1/source/dem-a/" + rangePath(controller->tileSelectionRange(row.to));

    panel->terrainDeleteButton()->click();
    QMessageBox* box = confirmBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().contains("source elevation data"), row.source);
    confirm(box);
    // Read straight after the click and before the event loop runs again, so no reply can have
    // replaced the progress text yet.
    EXPECT_EQ(panel->terrainStatusLabel()->text(), "Deleting the cached terrain…");
    EXPECT_FALSE(panel->terrainDeleteButton()->isEnabled());
    QLabel* status = panel->terrainStatusLabel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() != "Deleting the cached terrain…"; }, 10000));
    QStringList sent = server.deletions("/terrain/v1/cache/");
    sent.sort();
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(server.deletions("/terrain/v1/source/"), row.source ? QStringList{sourcePath} : QStringList{});
    // The wording of the error comes from the network layer, so only the sentence around %1 is
    // compared. The size check below then proves that some error text stands in between.
    if (row.text.contains("%1")) {
      const QString prefix = row.text.left(row.text.indexOf("%1"));
      const QString suffix = row.text.mid(row.text.indexOf("%1") + 2);
      EXPECT_TRUE(status->text().startsWith(prefix)) << status->text().toStdString();
      EXPECT_TRUE(status->text().endsWith(suffix)) << status->text().toStdString();
      EXPECT_GT(status->text().size(), prefix.size() + suffix.size());
      EXPECT_FALSE(status->text().contains("<full>"));  // the error is escaped
    } else {
      EXPECT_EQ(status->text(), row.text);
    }

    // A finished signal that no request of this panel waits for changes nothing.
    const QString shown = status->text();
    // By now this panel's own request has been answered, so the signal belongs to no deletion it
    // is waiting for and must not overwrite the result.
    emit terrain->signalTerrainCacheDeletionFinished(9, 9, QString());
    EXPECT_EQ(status->text(), shown);
    // Each row has its own server, so the fixture must let go of it before the loop body ends and
    // the next build() starts.
    release();
  }
}

TEST_F(MapEditorMenuWidgetTest, ResultSentencesInEveryForm) {
  // Zero takes the plural and one the singular. A count of -1 means unknown and drops the number,
  // and the file count is ignored when no source data was asked for, as the 5 in the third row
  // shows. A non-empty error turns the sentence into a failure, with the error escaped, so "a&b"
  // becomes "a&amp;b".
  const struct {
    int tiles, files;
    bool source;
    QString error, text;
  } rows[] = {
      {1, 1, true, {}, "Deleted 1 terrain tile and 1 source data file."},
      {0, 0, false, {}, "Deleted 0 terrain tiles."},
      {-1, 5, false, {}, "Deleted the terrain tiles."},
      {2, -1, true, {}, "Deleted 2 terrain tiles and the source data."},
      {1, 0, true, "a&b",
       "<b>Terrain deletion failed:</b> a&amp;b<br>Partially: Deleted 1 terrain tile and 0 source data "
       "files."},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(terrainDeletionResultText(row.tiles, row.files, row.source, row.error), row.text);
  }
}

TEST_F(MapEditorMenuWidgetTest, WithoutATerrainDatasetTheTerrainPageStaysDisabled) {
  build();
  // A valid tile selection alone must not enable the delete button: without a dataset there is
  // nothing to name in the request.
  selectTiles(panel->terrainPageIndex());
  EXPECT_FALSE(panel->terrainZoomFrom()->isEnabled());
  EXPECT_FALSE(panel->terrainDeleteButton()->isEnabled());
  EXPECT_TRUE(panel->terrainDatasetLabel()->text().startsWith("<i>No terrain dataset yet:</i>"));
}

}  // namespace
}  // namespace velto::map
