// The real window on the X server (xcb under Xvfb, Mesa) bound to a private draft of the embedded
// database, driven by QTest input: a junction placed and moved on the editor's map and an elevation
// typed in the inspector each become one saved action of the draft, which equals the model byte for
// byte; the History dock's Undo and Redo move draft, model, map, inspector and the Junctions page
// back and forth. And a run from the tool bar colouring the monitor's map and filling the Junctions
// page, both following the time selector. Each map frame is kept under VELTO_TEST_ARTIFACTS.

#include "language_menu_walk.h"
#include "main_window_page_fixture.h"
#include "map_gl_test_support.h"
#include "menu_walk.h"
#include "settings_test_support.h"
#include "simulation_test_support.h"
#include "test_paths.h"
#include "widgets/library_editors_test_support.h"
#include "working_copy_test_support.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/combo_checkboxes.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/hydraulic_entity_filter_bar.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/app/widgets/tab_hydraulic_controls_widget.h>
#include <velto/app/widgets/tab_hydraulic_libraries_widget.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_model.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/units/unit_profile_manager.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::app::test {
namespace {

using Codec = model::ModelCodec<model::NetworkHydraulic>;
using map::test::waitFor;

bool isBackground(const QColor& c) {
  return std::abs(c.red() - 22) <= 2 && std::abs(c.green() - 50) <= 2 && std::abs(c.blue() - 74) <= 2;
}

// Whether anything but the map's background is drawn in the box around a point.
bool drawnNear(const QImage& image, QPoint point, int half = 5) {
  for (int y = point.y() - half; y <= point.y() + half; ++y) {
    for (int x = point.x() - half; x <= point.x() + half; ++x) {
      if (image.rect().contains(x, y) && !isBackground(image.pixelColor(x, y))) {
        return true;
      }
    }
  }
  return false;
}

QStringList operationNames(const QList<QByteArray>& frames) {
  QStringList names;
  for (const QByteArray& frame : frames) {
    const auto transaction = model::ModelEditTransactionCodec::decode(frame);
    names << (transaction ? transaction->operation : QStringLiteral("<undecodable>"));
  }
  return names;
}

// The texts of the named column of a table page, row by row.
QStringList columnTexts(const HydraulicEntityTableWidget& page, const QString& title) {
  const QAbstractItemModel* table = page.tableView()->model();
  int column = 0;
  while (column < table->columnCount() &&
         !table->headerData(column, Qt::Horizontal).toString().simplified().startsWith(title)) {
    ++column;
  }
  EXPECT_LT(column, table->columnCount()) << title.toStdString();
  QStringList texts;
  for (int row = 0; row < table->rowCount(); ++row) {
    texts.append(table->index(row, column).data().toString());
  }
  return texts;
}

// The window as the user sees it, with its map's renderer started.
class MainWindowOnScreenTest : public ::testing::Test {
public:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    QCoreApplication::processEvents();
    fixture.buildWindow(true);
    window = fixture.window.get();
    // Wide enough that the map keeps room for a menu beside a point between the docks; a part
    // beyond a smaller screen is still drawn and takes the test's events.
    window->resize(1500, 1000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // The window goes first: its session stops while what it uses of the test still exists.
  void TearDown() override {
    window = nullptr;
    fixture.window.reset();
  }
  QString boxes() const {
    QStringList shown;
    for (const ShownBox& box : fixture.boxes) {
      shown.append(box.title + QStringLiteral(": ") + box.text);
    }
    return shown.join(QStringLiteral("; "));
  }

  HydraulicData& model() const { return *window->networkModel(); }
  map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  map::MapEditorContainer* editor() const { return window->editorContainer(); }
  map::MapBgfxSurface* surface() const { return monitor()->surface(); }
  map::MapModel* mapModel() const { return window->mapViewModel(); }
  QWindow* mapWindow() const { return surface()->mapView().nativeInputWindow(); }
  QString status() const {
    return window->toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus"))->text();
  }

  // A click on the navigation bar's entry of the page.
  void showPage(QWidget* page) {
    velto::app::MainNavigationWidget* pages = window->navigationPages();
    auto* bar = pages->findChild<velto::app::MainNavigationBar*>();
    ASSERT_NE(bar, nullptr);
    for (int position = 0; position < bar->itemCount() && pages->currentWidget() != page; ++position) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(position).center());
    }
    ASSERT_EQ(pages->currentWidget(), page);
    QCoreApplication::processEvents();
  }
  void showMapPage() {
    showPage(window->mapWorkspacePage());
    ASSERT_TRUE(waitFor([&] { return monitor()->rendererReady(); })) << "the renderer did not start";
  }

  QPoint screenOf(const model::CoordinateWGS84& c) const {
    return mapModel()->screenFromWgs84(c, surface()->size()).toPoint();
  }
  model::CoordinateWGS84 coordinateAt(QPoint point) const {
    return mapModel()->wgs84FromScreen(point, surface()->size());
  }
  QPoint screenOfJunction(const QUuid& uuid) const {
    return screenOf(model().nodeCommonData(InfrastructureEntity::Junction, uuid)->coordinate);
  }

  void move(QPoint point) {
    QTest::mouseMove(mapWindow(), point);
    QCoreApplication::processEvents();
  }
  void click(Qt::MouseButton button, QPoint point) {
    move(point);
    QTest::mouseClick(mapWindow(), button, {}, point);
    QCoreApplication::processEvents();
  }
  // A right click with the pointer there, then the named entry of the canvas' menu.
  void chooseFromContextMenu(QPoint point, const QString& entry, QPoint* pointer) {
    QCursor::setPos(mapWindow()->mapToGlobal(point));
    click(Qt::RightButton, point);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (menu = editor()->canvas()->findChild<QMenu*>()) != nullptr && menu->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == entry) {
        chosen = action;
      }
    }
    ASSERT_NE(chosen, nullptr) << entry.toStdString();
    const QPoint at = menu->actionGeometry(chosen).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitFor([&] { return editor()->canvas()->findChild<QMenu*>() == nullptr; }));
    *pointer = mapWindow()->mapFromGlobal(QCursor::pos());
    for (int i = 0; i < 10; ++i) {
      QTest::qWait(10);
    }
  }
  QRadioButton* tool(const QString& label) const {
    for (QRadioButton* button : editor()->editorTools()->findChildren<QRadioButton*>()) {
      if (button->text().endsWith(label)) {
        return button;
      }
    }
    return nullptr;
  }
  void chooseTool(const QString& label) {
    QRadioButton* button = tool(label);
    ASSERT_NE(button, nullptr) << label.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    // A press on the map's window gives it the keyboard, as the user's next click would.
    surface()->focusNavigationInput(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == mapWindow(); }));
  }
  // Escape is also the Select tool's key, whose button clicks itself a moment later.
  void escapeToSelect() {
    QTest::keyClick(mapWindow(), Qt::Key_Escape);
    QRadioButton* select = tool(QStringLiteral("Select"));
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(waitFor([&] { return select->isChecked(); }));
  }

  // The frame drawn once the map has settled, kept under VELTO_TEST_ARTIFACTS when that is set.
  QImage shot(const char* step) {
    map::MapBgfxMapView& view = surface()->mapView();
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitFor([&] { return !monitor()->symbologyRefreshPending(); })) << step;
    // Two frames of the same state: the back buffer read after a swap holds the one before.
    for (int i = 0; i < 2; ++i) {
      const std::uint64_t presented = view.framesPresented();
      surface()->mapView().requestRedraw();
      EXPECT_TRUE(waitFor([&] { return view.framesPresented() > presented && !view.redrawRequested(); }))
          << step;
    }
    const QImage image = map::bgfx::readPixels({});
    const QString folder = qEnvironmentVariable("VELTO_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
      image.save(QDir(folder).filePath(QStringLiteral("main_window_%1.png").arg(QLatin1String(step))));
    }
    return image;
  }

  WindowOnPersonalDatabase fixture;
  velto::app::MainWindow* window = nullptr;
};

// The window bound to a new draft of the embedded database's branch, its History position verified.
class MainWindowEditingTest : public MainWindowOnScreenTest {
public:
  void SetUp() override {
    MainWindowOnScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    target = embeddedDatabase().target;
    window->setPersonalDraftServices({[this] { return target; }, [this] { return queueDir.path(); }});
    // The branch opened for editing from the Projects page, confirmed in the window's box.
    const std::optional<model::NetworkHydraulic> held = draftNetwork();
    const WindowOnPersonalDatabase::Branch branch =
        held ? fixture.newBranchHolding(*held) : fixture.newBranch();
    draft = branch.draft;
    fixture.open(branch);
    ASSERT_TRUE(window->draftEditing() && model().logicalEditCaptureEnabled()) << boxes().toStdString();
    ASSERT_EQ(window->navigationPages()->currentWidget(), window->mapWorkspacePage());
    ASSERT_TRUE(waitFor([&] { return monitor()->rendererReady(); })) << "the renderer did not start";
    // The editor, left while the position was being verified, comes back once it is proven.
    ASSERT_TRUE(waitFor([&] {
      return window->mapWorkspacePage()->currentMode() == velto::app::MainWindow::DistributionEditor;
    })) << window->mapWorkspacePage()->currentMode();
    mapModel()->setView(8.0, 47.0, 17.0, surface()->size());
    QObject::connect(draftSession(), &PersonalDraftEditSession::pendingCountChanged, window,
                     [this] { statuses.append(status()); });
  }

  // The network the draft holds when it is opened; none: an empty draft.
  virtual std::optional<model::NetworkHydraulic> draftNetwork() const { return std::nullopt; }
  PersonalDraftEditSession* draftSession() const { return window->draftSession(); }

  model::NetworkHydraulic savedNetwork() {
    return savedDraftNetwork(client, target, draft.id, draft.network.uuid.toString(QUuid::WithoutBraces));
  }
  // The operations of the draft's journal as the database keeps it.
  QStringList journal() { return operationNames(savedDraftFrames(client, target, draft.id)); }
  int draftRows() const {
    const QListWidget* list = window->historyPanel()->timeline();
    int rows = 0;
    for (int i = 0; i < list->count(); ++i) {
      rows += list->item(i)->text().startsWith(QStringLiteral("● ")) ? 1 : 0;
    }
    return rows;
  }

  // The user's last action became the journal's last frame, the only new one; it was saved through
  // "Saving · 1 pending" to "Autosaved"; the saved draft is the model; the dock lists it.
  void expectSavedAction(const QStringList& operations) {
    waitUntil([&] {
      return draftSession()->pendingCount() == 0 &&
             draftSession()->savedHistoryEvents().size() == operations.size();
    });
    ASSERT_FALSE(window->draftBlocked()) << boxes().toStdString();
    EXPECT_EQ(journal(), operations);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Saving · 1 pending"), QStringLiteral("Autosaved")}));
    EXPECT_EQ(status(), QStringLiteral("Autosaved"));
    EXPECT_EQ(Codec::encode(savedNetwork()), Codec::encode(model().networkHydraulic()));
    EXPECT_EQ(draftRows(), operations.size());
    statuses.clear();
  }

  UnitNumericSpinBox* inspectorElevation() const {
    EntityInspectorWidget* inspector = window->inspectorPanel()->currentInspector();
    return inspector == nullptr
               ? nullptr
               : inspector->findChild<UnitNumericSpinBox*>(QStringLiteral("entityInspectorElevationTotal"));
  }

  PersonalWorkingCopyClient client;
  LeasedDraft draft;
  PersonalRepositoryTarget target;
  QTemporaryDir queueDir;
  QStringList statuses;
};

TEST_F(MainWindowEditingTest, EditsOnTheMapAndInTheInspectorAreSavedAndUndoneFromTheHistoryDock) {
  ASSERT_NE(mapWindow(), nullptr);
  window->historyPanel()->show();

  // A junction placed with the editor's Junction tool and a right click.
  const QPoint placed(surface()->width() / 3, surface()->height() / 3);
  EXPECT_FALSE(drawnNear(shot("draft_empty"), placed));
  chooseTool(QStringLiteral("Junction"));
  ASSERT_TRUE(editor()->canvas()->mapCanvasEntities()->positioningActive());
  move(placed + QPoint(-10, -10));
  move(placed);
  click(Qt::RightButton, placed);
  escapeToSelect();
  ASSERT_EQ(model().networkHydraulic().nodes_junctions.size(), 1);
  const QUuid junction = model().networkHydraulic().nodes_junctions.first().uuid;
  expectSavedAction({QStringLiteral("hydraulic.junction.create")});
  EXPECT_TRUE(drawnNear(shot("draft_junction_placed"), screenOfJunction(junction)));

  // The junction moved through its menu's "Move": it follows the pointer from the menu's entry to
  // 80 pixels below it.
  chooseTool(QStringLiteral("Select"));
  QPoint entry;
  chooseFromContextMenu(placed, QStringLiteral("Move"), &entry);
  ASSERT_TRUE(editor()->canvas()->mapCanvasEntities()->isMoveActive());
  move(entry + QPoint(0, 40));
  move(entry + QPoint(0, 80));
  click(Qt::RightButton, entry + QPoint(0, 80));
  const QPoint moved = entry + QPoint(0, 80);
  EXPECT_EQ(screenOfJunction(junction), moved);
  expectSavedAction(
      {QStringLiteral("hydraulic.junction.create"), QStringLiteral("hydraulic.geometry.batch")});
  const QImage afterMove = shot("draft_junction_moved");
  EXPECT_TRUE(drawnNear(afterMove, moved));
  EXPECT_FALSE(drawnNear(afterMove, placed, 3)) << "nothing is left where it was";

  // A click selects it into the inspector, where the user types its elevation.
  click(Qt::LeftButton, moved);
  ASSERT_TRUE(waitFor([&] { return inspectorElevation() != nullptr; }));
  UnitNumericSpinBox* elevation = inspectorElevation();
  // Its page of the inspector, picked by its tab.
  auto* tabs = window->inspectorPanel()->currentInspector()->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  int page = 0;
  while (page < tabs->count() && !tabs->widget(page)->isAncestorOf(elevation)) {
    ++page;
  }
  ASSERT_LT(page, tabs->count());
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
  ASSERT_TRUE(elevation->isVisible());
  elevation->setFocus();
  QTest::keyClick(elevation, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(elevation, QStringLiteral("123.5"));
  QTest::keyClick(elevation, Qt::Key_Return);
  EXPECT_EQ(model().junction(junction)->elevation_m, 123.5);
  const QStringList all = {QStringLiteral("hydraulic.junction.create"),
                           QStringLiteral("hydraulic.geometry.batch"),
                           QStringLiteral("hydraulic.junction.elevation")};
  expectSavedAction(all);

  // Undo twice, then Redo twice, clicked in the History dock: each step moves the draft and the
  // model together (same fingerprint), and the map, the inspector and the Junctions page show where
  // it stands.
  auto* junctionsPage = window->findChild<JunctionsWidget*>();
  ASSERT_NE(junctionsPage, nullptr);
  const auto tableRow = [&] {
    showPage(junctionsPage);
    const QStringList row = {columnTexts(*junctionsPage, QStringLiteral("Elevation Direct")).value(0),
                             columnTexts(*junctionsPage, QStringLiteral("Latitude")).value(0)};
    showMapPage();
    return row;
  };
  const QStringList edited = tableRow();
  struct Step {
    QPushButton* button;
    bool elevationDone;
    bool moveDone;
    const char* name;
  };
  velto::app::HistoryDock* dock = window->historyPanel();
  const Step steps[] = {{dock->undoButtonWidget(), false, true, "undo_elevation"},
                        {dock->undoButtonWidget(), false, false, "undo_move"},
                        {dock->redoButtonWidget(), false, true, "redo_move"},
                        {dock->redoButtonWidget(), true, true, "redo_elevation"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const double elevation = step.elevationDone ? 123.5 : 0.0;
    const QPoint at = step.moveDone ? moved : placed;
    ASSERT_TRUE(waitFor([&] { return step.button->isEnabled(); }));
    bool started = false;
    const QMetaObject::Connection watch = QObject::connect(
        draftSession(), &PersonalDraftEditSession::historyNavigationStarted, window, [&] { started = true; });
    QTest::mouseClick(step.button, Qt::LeftButton);
    waitUntil([&] { return (started && model().logicalEditCaptureEnabled()) || window->draftBlocked(); });
    QObject::disconnect(watch);
    ASSERT_FALSE(window->draftBlocked()) << boxes().toStdString();
    EXPECT_EQ(HydraulicHistoryDelta::digest(savedNetwork()),
              HydraulicHistoryDelta::digest(model().networkHydraulic()));
    EXPECT_EQ(model().junction(junction)->elevation_m, elevation);
    EXPECT_EQ(screenOfJunction(junction), at);
    const QImage image = shot(step.name);
    EXPECT_TRUE(drawnNear(image, at));
    EXPECT_FALSE(drawnNear(image, step.moveDone ? placed : moved, 3));
    const QStringList row = tableRow();
    EXPECT_EQ(row[0] == edited[0], step.elevationDone) << row[0].toStdString();
    EXPECT_EQ(row[1] == edited[1], step.moveDone) << row[1].toStdString();
    // The inspector of the junction, selected again, shows the elevation of this step.
    click(Qt::LeftButton, at);
    ASSERT_TRUE(waitFor([&] { return inspectorElevation() != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return inspectorElevation()->value() == elevation; }))
        << inspectorElevation()->value();
  }
  EXPECT_EQ(journal(), all) << "navigation keeps the journal";
  EXPECT_TRUE(fixture.boxes.isEmpty()) << boxes().toStdString();
}

// A time pattern made on the Hydraulic Libraries page, reached again from the demands editor's
// "Manage Patterns", picked for a junction's demand and followed by a run; the History dock then
// undoes the pick and the pattern. After every step the draft equals the model.
TEST_F(MainWindowEditingTest, APatternMadeOnTheLibraryPageDrivesADemandAndIsUndoneFromTheHistoryDock) {
  window->historyPanel()->show();
  // The network: a reservoir feeding a junction with a base demand, run over three pattern steps.
  const QPoint centre(surface()->width() / 2, surface()->height() / 2);
  model::NetworkHydraulic root = model().networkHydraulic();
  root.duration_s = 7200;
  root.timestep_hydraulic_s = 3600;
  root.timestep_pattern_s = 3600;
  root.timestep_report_s = 3600;
  ASSERT_TRUE(model().setNetworkRootMetadata(root));
  const QUuid reservoir = model().addReservoir(coordinateAt(centre - QPoint(120, 0)), 50.0);
  const QUuid junction = model().addJunction(coordinateAt(centre), 10.0);
  ASSERT_FALSE(model().addPipe(reservoir, junction, {}).isNull());
  ASSERT_TRUE(model().addJunctionDemand(junction,
                                        model::HydraulicDemand{QStringLiteral("base"), 3.6, {}, {}, {}, {}}));
  QStringList expected = journal();
  const auto saved = [&](const QStringList& operations, const char* step) {
    SCOPED_TRACE(step);
    waitUntil([&] {
      return (draftSession()->pendingCount() == 0 &&
              draftSession()->savedHistoryEvents().size() == operations.size()) ||
             window->draftBlocked();
    });
    ASSERT_FALSE(window->draftBlocked()) << boxes().toStdString();
    EXPECT_EQ(journal(), operations);
    EXPECT_EQ(Codec::encode(savedNetwork()), Codec::encode(model().networkHydraulic()));
  };
  waitUntil([&] { return draftSession()->pendingCount() == 0 || window->draftBlocked(); });
  ASSERT_FALSE(window->draftBlocked()) << window->statusBar()->currentMessage().toStdString();
  ASSERT_EQ(draftSession()->pendingCount(), 0) << status().toStdString();
  expected = operationNames(savedDraftFrames(client, target, draft.id));
  ASSERT_EQ(expected.size(), 5) << expected.join(' ').toStdString();

  // The Hydraulic Libraries page: Time patterns, + Add, an ID and three multipliers, Save.
  auto* libraries = window->findChild<HydraulicLibrariesWidget*>();
  ASSERT_NE(libraries, nullptr);
  showPage(libraries);
  auto* collection = libraries->findChild<QComboBox*>(QStringLiteral("hydraulicLibraryCollection"));
  collection->setFocus();
  QTest::keyClick(collection, Qt::Key_Down);
  ASSERT_EQ(collection->currentText(), QStringLiteral("Time patterns"));
  bool typed = false;
  QTimer::singleShot(0, window, [&typed] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("hydraulicLibraryItemId")),
                     QStringLiteral("DAY"));
    auto* data = dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemData"));
    QTest::keyClicks(data, QStringLiteral("1"));
    QTest::keyClick(data, Qt::Key_Return);
    QTest::keyClicks(data, QStringLiteral("0.5"));
    QTest::keyClick(data, Qt::Key_Return);
    QTest::keyClicks(data, QStringLiteral("1.5"));
    typed = true;
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save), Qt::LeftButton);
  });
  QTest::mouseClick(libraries->findChild<QPushButton*>(QStringLiteral("hydraulicLibraryAdd")),
                    Qt::LeftButton);
  ASSERT_TRUE(typed);
  ASSERT_EQ(model().networkHydraulic().patterns_time.size(), 1);
  const QUuid pattern = model().networkHydraulic().patterns_time[0].uuid;
  EXPECT_EQ(libraries->selectedUuid(), pattern);
  expected << QStringLiteral("hydraulic.library.patterns_time.create");
  saved(expected, "pattern saved");

  // The junction opened from its row on the Junctions page, its demands editor opened, "Manage
  // Patterns" clicked.
  auto* junctionsPage = window->findChild<JunctionsWidget*>();
  ASSERT_NE(junctionsPage, nullptr);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  showPage(junctionsPage);
  QTableView* table = junctionsPage->tableView();
  ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == 1; }));
  const QRect row = table->visualRect(table->model()->index(0, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row.center());
  QPushButton* open = nullptr;
  ASSERT_TRUE(waitFor([&] {
    EntityInspectorWidget* inspector = window->inspectorPanel()->currentInspector();
    open = inspector ? inspector->findChild<QPushButton*>(QStringLiteral("entityInspectorOpenDemandsEditor"))
                     : nullptr;
    return open != nullptr;
  }));
  auto* tabs = window->inspectorPanel()->currentInspector()->findChild<QTabWidget*>();
  int page = 0;
  while (page < tabs->count() && !tabs->widget(page)->isAncestorOf(open)) {
    ++page;
  }
  ASSERT_LT(page, tabs->count());
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
  QTest::mouseClick(open, Qt::LeftButton);
  QWidget* editorWindow = nullptr;
  ASSERT_TRUE(waitFor([&] {
    editorWindow = window->findChild<QWidget*>(QStringLiteral("entityInspectorDemandsEditor"));
    return editorWindow != nullptr && editorWindow->isVisible();
  }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editorWindow));
  QTest::mouseClick(editorWindow->findChild<QPushButton*>(QStringLiteral("entityInspectorManagePatterns")),
                    Qt::LeftButton);
  EXPECT_EQ(window->navigationPages()->currentWidget(), libraries);
  EXPECT_EQ(collection->currentText(), QStringLiteral("Time patterns"));
  EXPECT_EQ(libraries->findChild<QListWidget*>()->count(), 1);

  // Back in the demands editor the new pattern is offered and picked with the keyboard.
  editorWindow->raise();
  editorWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editorWindow));
  auto* demands = editorWindow->findChild<QTableWidget*>(QStringLiteral("entityInspectorDemandsTable"));
  ASSERT_NE(demands, nullptr);
  QComboBox* choice = nullptr;
  ASSERT_TRUE(waitFor([&] {
    choice = qobject_cast<QComboBox*>(demands->cellWidget(0, 2));
    return choice != nullptr && choice->findText(QStringLiteral("DAY")) >= 0;
  }));
  choice->setFocus();
  while (choice->currentText() != QStringLiteral("DAY") && choice->currentIndex() < choice->count() - 1) {
    QTest::keyClick(choice, Qt::Key_Down);
  }
  ASSERT_EQ(choice->currentText(), QStringLiteral("DAY"));
  waitUntil([&] { return draftSession()->pendingCount() == 0; });
  const model::HydraulicDemand picked = model().junction(junction)->demands.value(0);
  EXPECT_EQ(picked.pattern_uuid, pattern);
  EXPECT_EQ(picked.pattern_mode, model::HydraulicTimePatternMode::TimePattern);
  const QStringList withPick = operationNames(savedDraftFrames(client, target, draft.id));
  ASSERT_EQ(withPick.size(), expected.size() + 2) << withPick.join(' ').toStdString();
  saved(withPick, "pattern picked");
  QTest::mouseClick(editorWindow->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close),
                    Qt::LeftButton);
  window->activateWindow();

  // A run from the tool bar: the Junctions page shows the demand as base x 1, 0.5 and 1.5.
  auto* analyses =
      window->toolBar()->findChild<velto::app::ComboCheckboxes*>(QStringLiteral("toolbarQualityAnalyses"));
  ASSERT_NE(analyses, nullptr);
  QTest::mouseClick(analyses->itemCheckBox(2), Qt::LeftButton);
  QTest::mouseClick(window->toolBar()->findChild<QPushButton*>(QStringLiteral("toolbarSimulationRun")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !window->simulation()->isRunning(); }, 60000));
  ASSERT_TRUE(model().simulationResultTimeline().has_value()) << boxes().toStdString();
  showPage(junctionsPage);
  auto* times = window->toolBar()->findChild<QComboBox*>(QStringLiteral("toolbarResultTime"));
  ASSERT_EQ(times->count(), 3);
  QList<double> shown;
  times->setFocus();
  for (int step = 0; step < 3; ++step) {
    if (step > 0) {
      QTest::keyClick(times, Qt::Key_Down);
    }
    QCoreApplication::processEvents();
    // The cell is the value and its unit ("1.8 m³/h").
    const QString cell = columnTexts(*junctionsPage, QStringLiteral("Demand Requested")).value(0);
    bool ok = false;
    shown << cell.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    EXPECT_TRUE(ok) << cell.toStdString();
  }
  ASSERT_EQ(shown.size(), 3);
  EXPECT_NEAR(shown[0], 3.6, 1e-9);
  EXPECT_NEAR(shown[1], 3.6 * 0.5, 1e-9);
  EXPECT_NEAR(shown[2], 3.6 * 1.5, 1e-9);

  // Undone three times: the pick (its uuid and its mode), then the pattern.
  velto::app::HistoryDock* dock = window->historyPanel();
  for (int undo = 0; undo < 3; ++undo) {
    SCOPED_TRACE(undo);
    QPushButton* button = dock->undoButtonWidget();
    ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }));
    bool started = false;
    const QMetaObject::Connection watch = QObject::connect(
        draftSession(), &PersonalDraftEditSession::historyNavigationStarted, window, [&] { started = true; });
    QTest::mouseClick(button, Qt::LeftButton);
    waitUntil([&] { return (started && model().logicalEditCaptureEnabled()) || window->draftBlocked(); });
    QObject::disconnect(watch);
    ASSERT_FALSE(window->draftBlocked()) << boxes().toStdString();
    EXPECT_EQ(HydraulicHistoryDelta::digest(savedNetwork()),
              HydraulicHistoryDelta::digest(model().networkHydraulic()));
  }
  const model::HydraulicDemand undone = model().junction(junction)->demands.value(0);
  EXPECT_EQ(undone.pattern_mode, model::HydraulicTimePatternMode::Constant);
  EXPECT_TRUE(undone.pattern_uuid.isNull());
  EXPECT_TRUE(model().networkHydraulic().patterns_time.isEmpty());
  showPage(libraries);
  EXPECT_EQ(libraries->findChild<QListWidget*>()->count(), 0);
  EXPECT_EQ(journal(), withPick) << "navigation keeps the journal";
  EXPECT_TRUE(fixture.boxes.isEmpty()) << boxes().toStdString();
}

// Values the draft's value rules refuse are refused by the editors' Save checks with the first
// issue: each shows its warning, nothing is captured and the draft keeps taking edits.
TEST_F(MainWindowEditingTest, LibraryAndPremiseValuesTheDraftRefusesAreRefusedAtSave) {
  const QUuid junction =
      model().addJunction(coordinateAt(QPoint(surface()->width() / 2, surface()->height() / 2)), 5.0);
  ASSERT_FALSE(junction.isNull());
  waitUntil([&] { return draftSession()->pendingCount() == 0; });
  const QStringList before = journal();
  auto* libraries = window->findChild<HydraulicLibrariesWidget*>();
  showPage(libraries);
  auto* collection = libraries->findChild<QComboBox*>(QStringLiteral("hydraulicLibraryCollection"));
  struct Refused {
    int collection;
    QStringList lines;
    const char* issue;
  };
  const Refused cases[] = {
      {3, {QStringLiteral("10 5"), QStringLiteral("5 8")}, "|Row 2: curve x values must strictly increase"},
      {0, {QStringLiteral("0 0 0 0")}, "|Row 1, column 2: "},
      {0, {QStringLiteral("5 - 1 -"), QStringLiteral("1 - 1 -")}, "|Row 2: ages must strictly increase"},
      {4, {QStringLiteral("10 120")}, "|Row 1, column 2: "},
      {2, {QStringLiteral("0 10"), QStringLiteral("1 5")}, "|Row 2: tank volume must not decrease"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.issue);
    collection->setFocus();
    while (collection->currentIndex() != c.collection) {
      QTest::keyClick(collection, collection->currentIndex() < c.collection ? Qt::Key_Down : Qt::Key_Up);
    }
    QStringList warnings;
    velto::test::whenModal<QDialog>(QStringLiteral("hydraulicLibraryItemDialog"), [&](QDialog* dialog) {
      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("hydraulicLibraryItemId")),
                       QStringLiteral("X"));
      velto::test::typeLines(dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemData")),
                             c.lines);
      velto::test::answerMessage(&warnings);
      QTest::mouseClick(velto::test::dialogButton(dialog, QDialogButtonBox::Save), Qt::LeftButton);
      EXPECT_TRUE(dialog->isVisible());
      QTest::mouseClick(velto::test::dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(libraries->findChild<QPushButton*>(QStringLiteral("hydraulicLibraryAdd")),
                      Qt::LeftButton);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Cannot save library item|")))
        << warnings[0].toStdString();
    // The row as the user counts it, never the record's path with its UUID and index.
    EXPECT_TRUE(warnings[0].contains(QString::fromLatin1(c.issue))) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(QLatin1Char('['))) << warnings[0].toStdString();
  }

  // A premise level below 0 and a clock time past the day.
  auto* controls = window->findChild<HydraulicControlsWidget*>();
  showPage(controls);
  struct PremiseValue {
    const char* field;
    const char* text;
    const char* issue;
  };
  for (const PremiseValue& c : {PremiseValue{"premiseNumber2", "-1", "|Water level (m): "},
                                PremiseValue{"premiseTime1", "90000", "|Time of day (s): "}}) {
    SCOPED_TRACE(c.issue);
    QStringList warnings;
    velto::test::whenModal<QDialog>(QStringLiteral("ruleDialog"), [&](QDialog* rule) {
      velto::test::whenModal<QDialog>(QStringLiteral("rulePremiseDialog"), [&](QDialog* premise) {
        auto* object = premise->findChild<QComboBox*>(QStringLiteral("premiseObjectUuid"));
        object->setFocus();
        QTest::keyClick(object, Qt::Key_Down);  // the junction, the only node
        QTest::keyClicks(premise->findChild<QLineEdit*>(QString::fromLatin1(c.field)),
                         QString::fromLatin1(c.text));
        velto::test::answerMessage(&warnings);
        QTest::mouseClick(velto::test::dialogButton(premise, QDialogButtonBox::Save), Qt::LeftButton);
        EXPECT_TRUE(premise->isVisible());
        QTest::mouseClick(velto::test::dialogButton(premise, QDialogButtonBox::Cancel), Qt::LeftButton);
      });
      for (QPushButton* button : rule->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("+ Premise")) {
          QTest::mouseClick(button, Qt::LeftButton);
          break;
        }
      }
      QTest::mouseClick(velto::test::dialogButton(rule, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(controls->findChild<QPushButton*>(QStringLiteral("hydraulicControlsAdd")),
                      Qt::LeftButton);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Invalid premise|"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QString::fromLatin1(c.issue))) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(QLatin1Char('['))) << warnings[0].toStdString();
  }
  velto::test::cancelModalWaits();
  QCoreApplication::processEvents();
  EXPECT_EQ(draftSession()->pendingCount(), 0);
  EXPECT_EQ(journal(), before);
  EXPECT_FALSE(window->draftBlocked()) << boxes().toStdString();
  EXPECT_TRUE(model().logicalEditCaptureEnabled());
  EXPECT_EQ(Codec::encode(savedNetwork()), Codec::encode(model().networkHydraulic()));
}

// Pipe 110's flow on the Pipes page two steps into a run of Net1 from the tool bar.
double runAndReadFlowOf110(MainWindowOnScreenTest& t) {
  velto::app::MainWindow* window = t.window;
  QTest::mouseClick(window->toolBar()->findChild<QPushButton*>(QStringLiteral("toolbarSimulationRun")),
                    Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return !window->simulation()->isRunning(); }, 60000));
  EXPECT_TRUE(t.model().simulationResultTimeline().has_value()) << t.boxes().toStdString();
  auto* times = window->toolBar()->findChild<QComboBox*>(QStringLiteral("toolbarResultTime"));
  times->setFocus();
  while (times->currentIndex() < 2 && times->currentIndex() < times->count() - 1) {
    QTest::keyClick(times, Qt::Key_Down);
  }
  auto* pipesPage = window->findChild<PipesWidget*>();
  t.showPage(pipesPage);
  const int row = int(columnTexts(*pipesPage, QStringLiteral("ID")).indexOf(QStringLiteral("110")));
  const QString cell = columnTexts(*pipesPage, QStringLiteral("Flow")).value(row);
  return std::abs(cell.section(QLatin1Char(' '), 0, 0).toDouble());
}

// On the Controls & Map Labels page, as a user: + Add, the rule "CLOSE110" with the premise "tank 2
// level above 1 m" (the level as typed; empty leaves it unset) and the THEN action "pipe 110
// closed", saved. The warnings shown, if any.
QStringList addRuleClosingPipe110(MainWindowOnScreenTest& t, HydraulicControlsWidget* controls,
                                  const QString& level = QStringLiteral("1"),
                                  const QString& levelRow = QStringLiteral("premiseNumber2")) {
  t.showPage(controls);
  const auto chooseText = [](QComboBox* box, const QString& text) {
    box->setFocus();
    const int wanted = box->findText(text);
    ASSERT_GE(wanted, 0) << text.toStdString();
    while (box->currentIndex() != wanted) {
      QTest::keyClick(box, box->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    }
  };
  QStringList warnings;
  velto::test::whenModal<QDialog>(QStringLiteral("ruleDialog"), [&](QDialog* rule) {
    QTest::keyClicks(rule->findChild<QLineEdit*>(QStringLiteral("ruleId")), QStringLiteral("CLOSE110"));
    velto::test::whenModal<QDialog>(QStringLiteral("rulePremiseDialog"), [&](QDialog* premise) {
      chooseText(premise->findChild<QComboBox*>(QStringLiteral("premiseObjectUuid")),
                 QStringLiteral("Tank: 2"));
      chooseText(premise->findChild<QComboBox*>(QStringLiteral("premiseVariable")), QStringLiteral("Level"));
      QComboBox* comparison = nullptr;
      for (QComboBox* box : premise->findChildren<QComboBox*>()) {
        comparison = box->findText(QStringLiteral("ABOVE")) >= 0 ? box : comparison;
      }
      chooseText(comparison, QStringLiteral("ABOVE"));
      QTest::keyClicks(premise->findChild<QLineEdit*>(levelRow), level);
      velto::test::answerMessage(&warnings);  // only when the premise is refused
      QTest::mouseClick(velto::test::dialogButton(premise, QDialogButtonBox::Save), Qt::LeftButton);
      if (premise->isVisible()) {
        premise->reject();
      }
      velto::test::cancelModalWaits();
    });
    QPushButton* addPremise = nullptr;
    QPushButton* addAction = nullptr;
    for (QPushButton* button : rule->findChildren<QPushButton*>()) {
      addPremise = button->text() == QStringLiteral("+ Premise") ? button : addPremise;
      // The first "+ Action" is the THEN list's (the ELSE list has one too).
      addAction = addAction == nullptr && button->text() == QStringLiteral("+ Action") ? button : addAction;
    }
    QTest::mouseClick(addPremise, Qt::LeftButton);
    velto::test::whenModal<QDialog>(QStringLiteral("ruleActionDialog"), [&](QDialog* action) {
      chooseText(action->findChild<QComboBox*>(QStringLiteral("actionLink")), QStringLiteral("Pipe: 110"));
      chooseText(action->findChild<QComboBox*>(QStringLiteral("actionStatus")), QStringLiteral("Closed"));
      velto::test::answerMessage(&warnings);  // only when the action is refused
      QTest::mouseClick(velto::test::dialogButton(action, QDialogButtonBox::Save), Qt::LeftButton);
      if (action->isVisible()) {
        action->reject();
      }
      velto::test::cancelModalWaits();
    });
    QTest::mouseClick(addAction, Qt::LeftButton);
    velto::test::answerMessage(&warnings);  // only when the rule is refused
    QTest::mouseClick(velto::test::dialogButton(rule, QDialogButtonBox::Save), Qt::LeftButton);
    if (rule->isVisible()) {
      rule->reject();
    }
  });
  QTest::mouseClick(controls->findChild<QPushButton*>(QStringLiteral("hydraulicControlsAdd")),
                    Qt::LeftButton);
  velto::test::cancelModalWaits();
  return warnings;
}

// On Net1: a rule made on the Controls & Map Labels page (close pipe 110 while tank 2 is above a
// level) is followed by the run, and deleting it on the page lets the pipe carry water again.
TEST_F(MainWindowOnScreenTest, ARuleMadeOnTheControlsPageIsFollowedByTheRunUntilItIsDeleted) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  model().replaceNetworkHydraulic(velto::test::sharedNetworkModel(QStringLiteral("Net1.inp")), {});
  auto* analyses =
      window->toolBar()->findChild<velto::app::ComboCheckboxes*>(QStringLiteral("toolbarQualityAnalyses"));
  ASSERT_NE(analyses, nullptr);
  QTest::mouseClick(analyses->itemCheckBox(2), Qt::LeftButton);  // Net1 names no trace source
  const double freeFlow = runAndReadFlowOf110(*this);
  ASSERT_GT(freeFlow, 1.0);
  auto* controls = window->findChild<HydraulicControlsWidget*>();
  ASSERT_NE(controls, nullptr);
  const QStringList warnings = addRuleClosingPipe110(*this, controls);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(' ').toStdString();
  ASSERT_EQ(model().networkHydraulic().controls_rules.size(), 1);
  EXPECT_EQ(controls->findChild<QListWidget*>()->currentItem()->text(), QStringLiteral("CLOSE110"));
  EXPECT_LT(runAndReadFlowOf110(*this), 1e-3) << "the run closes pipe 110";

  showPage(controls);
  QStringList asked;
  velto::test::answerMessage(&asked, QMessageBox::Yes);
  QTest::mouseClick(controls->findChild<QPushButton*>(QStringLiteral("hydraulicControlsDelete")),
                    Qt::LeftButton);
  EXPECT_TRUE(model().networkHydraulic().controls_rules.isEmpty());
  EXPECT_EQ(controls->findChild<QListWidget*>()->count(), 0);
  EXPECT_NEAR(runAndReadFlowOf110(*this), freeFlow, 1e-6 * freeFlow);
  EXPECT_TRUE(fixture.boxes.isEmpty()) << boxes().toStdString();
}

// On Net1, as a user: a second time pattern "1", a pattern "P 2" and one of 40 characters (IDs the
// toolkit refuses), a pump head curve whose head rises, a second rule "CLOSE110" and a premise
// whose level is left unset or typed as a pressure head are each refused at their Save with the
// run's own reason, the dialog kept open on the typed input; nothing of them reaches the network,
// and the next run goes through.
TEST_F(MainWindowOnScreenTest, EditsEveryLaterRunWouldRefuseAreRefusedAtSaveWithTheRunsReason) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  model().replaceNetworkHydraulic(velto::test::sharedNetworkModel(QStringLiteral("Net1.inp")), {});
  auto* analyses =
      window->toolBar()->findChild<velto::app::ComboCheckboxes*>(QStringLiteral("toolbarQualityAnalyses"));
  QTest::mouseClick(analyses->itemCheckBox(2), Qt::LeftButton);  // Net1 names no trace source
  const model::NetworkHydraulic loaded = model().networkHydraulic();

  auto* libraries = window->findChild<HydraulicLibrariesWidget*>();
  showPage(libraries);
  auto* collection = libraries->findChild<QComboBox*>(QStringLiteral("hydraulicLibraryCollection"));
  struct Refused {
    const char* collection;
    QString id;
    QStringList lines;
    QString warning;
  };
  const QString invalidId = QStringLiteral(
      "Cannot save library item|Time pattern ID is not a valid EPANET ID\nAn ID has 1 to 31 bytes and no "
      "spaces, tabs, double quotes or semicolons\nInvalid ID: %1");
  const QList<Refused> refused{
      {"Time patterns",
       QStringLiteral("1"),
       {QStringLiteral("1.5"), QStringLiteral("0.5")},
       QStringLiteral("Cannot save library item|Time pattern ID is duplicated in the EPANET pattern "
                      "namespace\nDuplicate ID: 1")},
      {"Time patterns", QStringLiteral("P 2"), {QStringLiteral("1.5")}, invalidId.arg(QStringLiteral("P 2"))},
      {"Time patterns",
       QString(40, QLatin1Char('P')),
       {QStringLiteral("1.5")},
       invalidId.arg(QString(40, QLatin1Char('P')))},
      {"Pump head curves",
       QStringLiteral("C2"),
       {QStringLiteral("100 90"), QStringLiteral("200 95")},
       QStringLiteral("Cannot save library item|Pump curve heads must decrease")},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.id.toStdString());
    collection->setFocus();
    const int wanted = collection->findText(QString::fromLatin1(c.collection));
    ASSERT_GE(wanted, 0);
    while (collection->currentIndex() != wanted) {
      QTest::keyClick(collection, collection->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    }
    QStringList warnings;
    bool stayedOpen = false;
    QString keptData;
    velto::test::whenModal<QDialog>(QStringLiteral("hydraulicLibraryItemDialog"), [&](QDialog* dialog) {
      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("hydraulicLibraryItemId")), c.id);
      auto* data = dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemData"));
      velto::test::typeLines(data, c.lines);
      velto::test::answerMessage(&warnings);
      QTest::mouseClick(velto::test::dialogButton(dialog, QDialogButtonBox::Save), Qt::LeftButton);
      stayedOpen = dialog->isVisible();
      keptData = data->toPlainText();
      QTest::mouseClick(velto::test::dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(libraries->findChild<QPushButton*>(QStringLiteral("hydraulicLibraryAdd")),
                      Qt::LeftButton);
    EXPECT_EQ(warnings, QStringList{c.warning});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(keptData, c.lines.join(QLatin1Char('\n')));
  }
  EXPECT_EQ(model().networkHydraulic().patterns_time.size(), loaded.patterns_time.size());
  EXPECT_EQ(model().networkHydraulic().curves_pump_head.size(), loaded.curves_pump_head.size());

  auto* controls = window->findChild<HydraulicControlsWidget*>();
  EXPECT_EQ(addRuleClosingPipe110(*this, controls), QStringList{});
  ASSERT_EQ(model().networkHydraulic().controls_rules.size(), 1);
  // The same ID again; then a premise without the level its variable needs, which the rule dialog
  // then lacks, and one whose level is typed in the pressure head's row: the premise dialog names
  // the row the level goes in.
  EXPECT_EQ(addRuleClosingPipe110(*this, controls),
            QStringList{QStringLiteral("Invalid rule|Control rule ID is duplicated in the EPANET rule "
                                       "namespace\nDuplicate ID: CLOSE110")});
  const QString incomplete =
      QStringLiteral("Incomplete rule|A rule needs at least one premise and one THEN action.");
  EXPECT_EQ(addRuleClosingPipe110(*this, controls, QString()),
            (QStringList{QStringLiteral("Invalid premise|Enter the value in \u201cWater level (m)\u201d."),
                         incomplete}));
  EXPECT_EQ(addRuleClosingPipe110(*this, controls, QStringLiteral("1"), QStringLiteral("premiseNumber3")),
            (QStringList{QStringLiteral("Invalid premise|The value belongs in \u201cWater level (m)\u201d; "
                                        "\u201cPressure head (m)\u201d does not apply here."),
                         incomplete}));
  EXPECT_EQ(model().networkHydraulic().controls_rules.size(), 1);
  EXPECT_EQ(controls->findChild<QListWidget*>()->count(), 1);

  EXPECT_LT(runAndReadFlowOf110(*this), 1e-3) << "the run takes the network and its one rule";
  EXPECT_TRUE(fixture.boxes.isEmpty()) << boxes().toStdString();
}

// A file written in gallons per minute under the GPM profile, as a user: the Junctions page shows
// its demands of 1000 as 1000, the Demand Base filter's range ends at 1000, and 1000 typed into
// the lower bound keeps the two junctions that have it (it once read 999.994 and kept "100").
TEST_F(MainWindowOnScreenTest, FlowsReadInGallonsPerMinuteAreShownFilteredAndTypedAsTheFileWroteThem) {
  model().replaceNetworkHydraulic(
      velto::test::inpTextModel("[JUNCTIONS]\nJ1 10 250\nJ17 10 1000\nJ19 10 1000\n[RESERVOIRS]\nR1 100\n"
                                "[PIPES]\nP1 R1 J1 1000 12 100\nP2 J1 J17 1000 12 100\n"
                                "P3 J17 J19 1000 12 100\n[OPTIONS]\nUnits GPM\n[END]\n"),
      {});
  velto::test::pickFromMenu(window->toolBar()->findChild<QToolButton*>(QStringLiteral("toolbarUnitProfile")),
                            {QStringLiteral("Imperial / US"), QStringLiteral("GPM — US gallons per minute")});
  auto* junctions = window->findChild<JunctionsWidget*>();
  showPage(junctions);
  QAbstractItemModel* rows = junctions->tableView()->model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() == 3; }, 30000));
  int demand = -1;
  for (int c = 0; c < junctions->tableModel()->columnCount(); ++c) {
    demand = junctions->tableModel()->tableColumns().at(c).title.startsWith(QStringLiteral("Demand Base"))
                 ? c
                 : demand;
  }
  ASSERT_GE(demand, 0);
  const auto shownRows = [&] {
    QStringList shown;
    for (int row = 0; row < rows->rowCount(); ++row) {
      shown << rows->index(row, 0).data().toString() + QLatin1Char(' ') +
                   rows->index(row, demand).data().toString();
    }
    return shown;
  };
  EXPECT_EQ(shownRows(),
            (QStringList{QStringLiteral("J1 250 US gal/min"), QStringLiteral("J17 1000 US gal/min"),
                         QStringLiteral("J19 1000 US gal/min")}));
  QDoubleSpinBox* lower = junctions->filterBar()->numericControl(demand)->minimumSpinBox;
  QDoubleSpinBox* upper = junctions->filterBar()->numericControl(demand)->maximumSpinBox;
  EXPECT_EQ(upper->text(), QStringLiteral("1000.000000"));
  QTest::mouseClick(lower, Qt::LeftButton);
  QTest::keyClick(lower, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(lower, QStringLiteral("1000"));
  QTest::keyClick(lower, Qt::Key_Return);
  EXPECT_EQ(lower->text(), QStringLiteral("1000.000000"));
  EXPECT_EQ(shownRows(),
            (QStringList{QStringLiteral("J17 1000 US gal/min"), QStringLiteral("J19 1000 US gal/min")}));
  velto::units::UnitProfileManager::instance().select(0, nullptr);  // the next test's profile
  EXPECT_TRUE(fixture.boxes.isEmpty()) << boxes().toStdString();
}

// The same rule on a draft of Net1: one saved action, followed by the run, undone from the History
// dock; the draft equals the model after each step.
class MainWindowNet1DraftTest : public MainWindowEditingTest {
public:
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    MainWindowEditingTest::SetUp();
  }
  std::optional<model::NetworkHydraulic> draftNetwork() const override {
    return velto::test::sharedNetworkModel(QStringLiteral("Net1.inp"));
  }
};

TEST_F(MainWindowNet1DraftTest, ARuleSavedOnTheControlsPageIsRunAndUndoneFromTheHistoryDock) {
  window->historyPanel()->show();
  auto* analyses =
      window->toolBar()->findChild<velto::app::ComboCheckboxes*>(QStringLiteral("toolbarQualityAnalyses"));
  QTest::mouseClick(analyses->itemCheckBox(2), Qt::LeftButton);
  const double freeFlow = runAndReadFlowOf110(*this);
  ASSERT_GT(freeFlow, 1.0);
  auto* controls = window->findChild<HydraulicControlsWidget*>();
  const QStringList warnings = addRuleClosingPipe110(*this, controls);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(' ').toStdString();
  waitUntil([&] {
    return (draftSession()->pendingCount() == 0 && draftSession()->savedHistoryEvents().size() == 1) ||
           window->draftBlocked();
  });
  ASSERT_FALSE(window->draftBlocked()) << boxes().toStdString();
  EXPECT_EQ(journal(), QStringList{QStringLiteral("hydraulic.controls.rules.create")});
  EXPECT_EQ(Codec::encode(savedNetwork()), Codec::encode(model().networkHydraulic()));
  EXPECT_LT(runAndReadFlowOf110(*this), 1e-3) << "the run closes pipe 110";

  QPushButton* undo = window->historyPanel()->undoButtonWidget();
  ASSERT_TRUE(waitFor([&] { return undo->isEnabled(); }));
  bool started = false;
  const QMetaObject::Connection watch = QObject::connect(
      draftSession(), &PersonalDraftEditSession::historyNavigationStarted, window, [&] { started = true; });
  QTest::mouseClick(undo, Qt::LeftButton);
  waitUntil([&] { return (started && model().logicalEditCaptureEnabled()) || window->draftBlocked(); });
  QObject::disconnect(watch);
  ASSERT_FALSE(window->draftBlocked()) << boxes().toStdString();
  EXPECT_EQ(HydraulicHistoryDelta::digest(savedNetwork()),
            HydraulicHistoryDelta::digest(model().networkHydraulic()));
  EXPECT_TRUE(model().networkHydraulic().controls_rules.isEmpty());
  showPage(controls);
  EXPECT_EQ(controls->findChild<QListWidget*>()->count(), 0);
  EXPECT_NEAR(runAndReadFlowOf110(*this), freeFlow, 1e-6 * freeFlow);
  EXPECT_TRUE(fixture.boxes.isEmpty()) << boxes().toStdString();
}

// A roughness source the pipe cannot take (material and age, while it has no material), picked in
// its inspector: the network and the draft keep the pipe as it was, the inspector shows the
// refusal's reason until an edit goes through, and the choice shows the pipe's source again.
TEST_F(MainWindowNet1DraftTest, AValueThePipeRefusesIsNotSavedAndTheInspectorSaysWhy) {
  auto* pipesPage = window->findChild<PipesWidget*>();
  ASSERT_NE(pipesPage, nullptr);
  showPage(pipesPage);
  QTableView* table = pipesPage->tableView();
  ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() > 0; }));
  const int column = table->horizontalHeader()->logicalIndexAt(table->viewport()->width() / 2);
  const QRect cell = table->visualRect(table->model()->index(0, column));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  const auto inspector = [&] { return window->inspectorPanel()->currentInspector(); };
  ASSERT_TRUE(waitFor(
      [&] { return inspector() != nullptr && inspector()->boundKind() == InfrastructureEntity::Pipe; }));
  const QUuid pipe = inspector()->boundUuid();
  ASSERT_TRUE(model().pipe(pipe)->material_uuid.isNull());
  const model::NetworkHydraulic before = model().networkHydraulic();
  const double diameterBefore = model().pipe(pipe)->diameter_mm;
  showMapPage();

  auto* source = inspector()->findChild<QComboBox*>(QStringLiteral("entityInspectorPipeRoughnessMode"));
  auto* refusal = inspector()->findChild<QLabel*>(QStringLiteral("entityInspectorEditRefusal"));
  ASSERT_NE(source, nullptr);
  ASSERT_NE(refusal, nullptr);
  // A click on the tab of the inspector's page that holds the editor.
  const auto showTabOf = [&](QWidget* editor) {
    auto* tabs = inspector()->findChild<QTabWidget*>();
    int page = 0;
    while (page < tabs->count() && !tabs->widget(page)->isAncestorOf(editor)) {
      ++page;
    }
    ASSERT_LT(page, tabs->count());
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
  };
  showTabOf(source);
  ASSERT_TRUE(source->isVisible());
  EXPECT_FALSE(refusal->isVisible());
  source->setFocus();
  QTest::keyClick(source, Qt::Key_Down);

  EXPECT_TRUE(refusal->isVisible());
  EXPECT_EQ(refusal->text(),
            QStringLiteral("Not changed: The entity's other values do not allow this value"));
  // The reason is read in the language the user picks in the tool bar, and follows a switch.
  velto::test::pickLanguage(*window, QStringLiteral("de"));
  EXPECT_TRUE(waitFor([&] {
    return refusal->text() ==
           QStringLiteral("Nicht geändert: Die übrigen Werte des Elements lassen diesen Wert nicht zu");
  })) << refusal->text().toStdString();
  velto::test::pickLanguage(*window, QStringLiteral("en"));
  EXPECT_TRUE(waitFor([&] {
    return refusal->text() ==
           QStringLiteral("Not changed: The entity's other values do not allow this value");
  })) << refusal->text().toStdString();
  EXPECT_EQ(model().pipe(pipe)->roughness_mode, model::HydraulicPipeRoughnessMode::Explicit);
  EXPECT_EQ(source->currentData().toInt(), int(model::HydraulicPipeRoughnessMode::Explicit));
  EXPECT_EQ(Codec::encode(before), Codec::encode(model().networkHydraulic()));
  EXPECT_EQ(draftSession()->pendingCount(), 0);
  EXPECT_TRUE(journal().isEmpty());

  // The pipe's diameter typed next is taken, and the reason goes.
  auto* diameter = inspector()->findChild<UnitNumericSpinBox*>(QStringLiteral("entityInspectorPipeDiameter"));
  ASSERT_NE(diameter, nullptr);
  showTabOf(diameter);
  diameter->setFocus();
  QTest::keyClick(diameter, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(diameter, QStringLiteral("321"));
  QTest::keyClick(diameter, Qt::Key_Return);
  EXPECT_NE(model().pipe(pipe)->diameter_mm, diameterBefore);
  EXPECT_FALSE(refusal->isVisible());
  waitUntil([&] { return draftSession()->pendingCount() == 0 || window->draftBlocked(); });
  EXPECT_EQ(journal(), QStringList{QStringLiteral("hydraulic.pipe.diameter")});
  EXPECT_TRUE(fixture.boxes.isEmpty()) << boxes().toStdString();
}

// The junctions of the shown network whose point on the map lies clear of the map's edges.
QList<QUuid> junctionsOnMap(const MainWindowOnScreenTest& t) {
  QList<QUuid> shown;
  const QRect inner = QRect(QPoint(0, 0), t.surface()->size()).adjusted(140, 120, -140, -120);
  for (const auto& junction : t.model().networkHydraulic().nodes_junctions) {
    if (inner.contains(t.screenOfJunction(junction.uuid))) {
      shown.append(junction.uuid);
    }
  }
  return shown;
}

// How many of the points show another colour in the second image (by more than `tolerance`, summed
// over the channels).
int changedColours(const QImage& before, const QImage& after, const QList<QPoint>& points, int tolerance) {
  int count = 0;
  for (const QPoint& p : points) {
    const QColor a = before.pixelColor(p);
    const QColor b = after.pixelColor(p);
    count += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) >
             tolerance;
  }
  return count;
}

TEST_F(MainWindowOnScreenTest, ARunFromTheToolBarColoursTheMapAndFillsTheJunctionsPageAtEachTimeStep) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  model().replaceNetworkHydraulic(velto::test::sharedNetworkModel(QStringLiteral("Net1.inp")), {});
  showMapPage();
  QTest::mouseClick(window->toolBar()->findChild<QToolButton*>(QStringLiteral("toolbarShowNetworkOnMap")),
                    Qt::LeftButton);
  const QList<QUuid> junctions = junctionsOnMap(*this);
  ASSERT_GE(junctions.size(), 4) << "the map is fitted to Net1";
  QList<QPoint> points;
  for (const QUuid& junction : junctions) {
    points.append(screenOfJunction(junction));
  }

  // Pressure chosen as the nodes' colour in the monitor's menu, before there are results.
  QRadioButton* pressure = nullptr;
  for (QRadioButton* button : monitor()->menu()->findChildren<QRadioButton*>()) {
    if (pressure == nullptr && button->text() == QStringLiteral("Pressure")) {
      pressure = button;
    }
  }
  ASSERT_NE(pressure, nullptr);
  QTest::mouseClick(pressure, Qt::LeftButton, {}, QPoint(6, pressure->height() / 2));
  ASSERT_TRUE(pressure->isChecked());
  const QImage unrun = shot("run_none");

  // Net1 names no trace source: the user leaves source tracing out of the run.
  auto* analyses =
      window->toolBar()->findChild<velto::app::ComboCheckboxes*>(QStringLiteral("toolbarQualityAnalyses"));
  ASSERT_NE(analyses, nullptr);
  QTest::mouseClick(analyses->itemCheckBox(2), Qt::LeftButton);
  QTest::mouseClick(window->toolBar()->findChild<QPushButton*>(QStringLiteral("toolbarSimulationRun")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !window->simulation()->isRunning(); }, 60000));
  ASSERT_TRUE(model().simulationResultTimeline().has_value());
  const QImage first = shot("run_first_step");
  EXPECT_EQ(changedColours(unrun, first, points, 24), points.size())
      << "every junction takes its pressure's colour";

  // The Junctions page shows every junction's pressure.
  auto* junctionsPage = window->findChild<JunctionsWidget*>();
  ASSERT_NE(junctionsPage, nullptr);
  showPage(junctionsPage);
  const QStringList firstPressures = columnTexts(*junctionsPage, QStringLiteral("Pressure"));
  ASSERT_EQ(firstPressures.size(), model().networkHydraulic().nodes_junctions.size());
  EXPECT_FALSE(firstPressures.contains(QStringLiteral("—"))) << firstPressures.join(' ').toStdString();

  // Ten steps later in the tool bar's time selector, chosen with the keyboard: the table and the
  // map show that step's pressures.
  auto* times = window->toolBar()->findChild<QComboBox*>(QStringLiteral("toolbarResultTime"));
  ASSERT_NE(times, nullptr);
  ASSERT_GT(times->count(), 10);
  times->setFocus();
  for (int step = 0; step < 10; ++step) {
    QTest::keyClick(times, Qt::Key_Down);
  }
  ASSERT_EQ(times->currentIndex(), 10);
  EXPECT_EQ(model().currentSimulationResultIndex(), 10);
  QCoreApplication::processEvents();
  const QStringList laterPressures = columnTexts(*junctionsPage, QStringLiteral("Pressure"));
  EXPECT_NE(laterPressures, firstPressures);
  EXPECT_FALSE(laterPressures.contains(QStringLiteral("—")));
  showMapPage();
  // The colour ramp spans each step's range, so the colours move only a little.
  EXPECT_GE(changedColours(first, shot("run_later_step"), points, 3), 1);
  EXPECT_TRUE(fixture.boxes.isEmpty()) << boxes().toStdString();
}

}  // namespace
}  // namespace velto::app::test
