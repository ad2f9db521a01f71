// A user's first day with the program, through the screen only: the window as the program builds
// it, in a scratch home, driven by clicks and keys on the X server (xvfb-run). Screenshots of each
// step are kept in the build tree, in a folder whose path the test prints.

#include "failing_file_call.h"
#include "language_menu_walk.h"
#include "map_gl_test_support.h"
#include "menu_walk.h"
#include "plain_text_lines.h"
#include "scoped_env.h"
#include "settings_test_support.h"
#include "simulation_test_support.h"
#include "small_disk.h"
#include "test_paths.h"
#include "x_display_main.h"

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/gui_configuration.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/main_window.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/projects/project_revision_graph.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/simulation_statistics_dialog.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/config/gui_config_store.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_editor_guide_dock.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_model.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/store/zofta_sys.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using velto::app::HydraulicEntityTableWidget;
using velto::app::JunctionsWidget;
using velto::app::PipesWidget;
using velto::app::ProjectServerProfile;
using velto::app::ProjectsWidget;

// The visible widget of that type and name below `root`.
template <typename T>
T* shown(QWidget* root, const char* name) {
  for (T* found : root->findChildren<T*>(QString::fromLatin1(name))) {
    if (found->isVisible())
      return found;
  }
  return nullptr;
}

void click(QWidget* target) {
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->isEnabled()) << target->objectName().toStdString();
  QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

// As a user does: waits until the button of that name shows and can be pressed, then clicks it.
template <typename T = QPushButton>
void press(QWidget* root, const char* name, int timeoutMs = 30000) {
  T* target = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        target = shown<T>(root, name);
        return target != nullptr && target->isEnabled();
      },
      timeoutMs))
      << name;
  click(target);
}

void typeInto(QLineEdit* edit, const QString& text) {
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

// Opens the combo box's list and picks the item with that text by the arrow keys and Return
// (the list drops a click that comes too soon after it opened).
void choose(QComboBox* combo, const QString& text, bool staysChosen = true) {
  ASSERT_NE(combo, nullptr);
  const int row = combo->findText(text);
  ASSERT_GE(row, 0) << text.toStdString();
  QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
  const int from = list->currentIndex().row();
  for (int step = from; step < row; ++step)
    QTest::keyClick(list, Qt::Key_Down);
  for (int step = from; step > row; --step)
    QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 5000));
  if (staysChosen) {
    ASSERT_EQ(combo->currentIndex(), row);
  }
}

void clickTab(QTabWidget* tabs, const QString& text) {
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == text) {
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
      ASSERT_EQ(tabs->currentIndex(), i);
      return;
    }
  }
  FAIL() << "no tab " << text.toStdString();
}

// Clicks the row of the tree whose first column starts with `text`.
void clickRow(QTreeWidget* tree, const QString& text) {
  ASSERT_NE(tree, nullptr);
  QList<QTreeWidgetItem*> rows = tree->findItems(text, Qt::MatchStartsWith | Qt::MatchRecursive, 0);
  ASSERT_FALSE(rows.isEmpty()) << text.toStdString();
  tree->scrollToItem(rows.first());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(rows.first()).center());
}

// The row named `name` the file chooser's view shows in its current folder, once it is listed.
QModelIndex listedEntry(QAbstractItemView* view, const QString& name) {
  QModelIndex found;
  const bool listed = QTest::qWaitFor(
      [&] {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
          const QModelIndex entry = model->index(row, 0, view->rootIndex());
          if (entry.data().toString() == name)
            found = entry;
        }
        return found.isValid();
      },
      5000);
  return listed ? found : QModelIndex();
}

// Waits for the file chooser the program opens and picks `path` in it as a user does: a
// double click on each folder from the top down, then on the file.
void chooseFile(const QString& path) {
  QPointer<QFileDialog> dialog;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (auto* found = qobject_cast<QFileDialog*>(top); found && found->isVisible())
            dialog = found;
        }
        return dialog != nullptr;
      },
      5000));
  // Up to the top first, with the chooser's own button.
  auto* up = dialog->findChild<QToolButton*>(QStringLiteral("toParentButton"));
  ASSERT_NE(up, nullptr);
  while (up->isEnabled())
    click(up);
  QAbstractItemView* view = nullptr;
  for (const char* name : {"treeView", "listView"}) {
    if (auto* candidate = dialog->findChild<QAbstractItemView*>(QString::fromLatin1(name));
        candidate && candidate->isVisible())
      view = candidate;
  }
  ASSERT_NE(view, nullptr);
  // The top lists the file system's root as "/".
  const QStringList steps =
      QStringList{QStringLiteral("/")} + QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& step : steps) {
    const QModelIndex entry = listedEntry(view, step);
    ASSERT_TRUE(entry.isValid()) << step.toStdString();
    view->scrollTo(entry);
    const QPoint at = view->visualRect(entry).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    if (dialog.isNull() || !dialog->isVisible())
      break;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5000));
}

// Where this run keeps its screenshots: printed once, left behind in the build tree for whoever
// looks into a failure.
const QString& artefactDirectory() {
  static const QString directory = [] {
    const QString made = QString::fromStdString(velto::test::screenshotDir("first_day").string());
    std::cout << "Screenshots of the first day: " << made.toStdString() << std::endl;
    return made;
  }();
  return directory;
}

// The window as the X server shows it, kept as `name`.png; the image for pixel checks.
QImage screenshot(QWidget* window, const QString& name) {
  const QImage image = window->screen()->grabWindow(window->winId()).toImage();
  image.save(artefactDirectory() + QLatin1Char('/') + name + QStringLiteral(".png"));
  return image;
}

const ProjectServerProfile* profileNamed(const ProjectsWidget& page, const QString& name) {
  for (const ProjectServerProfile& profile : page.serverProfiles()) {
    if (profile.name == name)
      return &profile;
  }
  return nullptr;
}

int personalProfiles(const ProjectsWidget& page) {
  int count = 0;
  for (const ProjectServerProfile& profile : page.serverProfiles())
    count += profile.personal ? 1 : 0;
  return count;
}

// The Projects page's part of the first day.
struct ProjectsSteps {
  QWidget* window;
  ProjectsWidget* page;
  QString databaseDirectory;

  QTabWidget* inspectorTabs() const {
    return page->findChild<QTabWidget*>(QStringLiteral("projectsInspectorTabs"));
  }

  // A new local database, made the personal working database.
  void createPersonalDatabase(const QString& name) {
    press(window, "projectsExplorerAddServerConnectionButton");
    typeInto(shown<QLineEdit>(window, "projectsNewSourceName"), name);
    choose(shown<QComboBox>(window, "projectSourceKind"), QStringLiteral("Local database (embedded)"));
    typeInto(shown<QLineEdit>(window, "projectLocalZoftaPath"), databaseDirectory);
    press(window, "projectSourceCreateButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return profileNamed(*page, name) != nullptr; }, 30000));
    clickTab(inspectorTabs(), QStringLiteral("Connection"));
    auto* personal = shown<QCheckBox>(window, "projectsPersonalServerCheckbox");
    ASSERT_NE(personal, nullptr);
    ASSERT_FALSE(personal->isChecked());
    click(personal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return profileNamed(*page, name)->personal; }, 30000));
    EXPECT_EQ(personalProfiles(*page), 1);
    EXPECT_EQ(profileNamed(*page, name)->localPath, databaseDirectory);
    EXPECT_TRUE(QFileInfo(databaseDirectory).isDir());
    // What the page shows is what it stored.
    const QList<ProjectServerProfile> stored = velto::app::loadProjectServerProfiles();
    EXPECT_EQ(std::count_if(stored.cbegin(), stored.cend(),
                            [&](const ProjectServerProfile& profile) {
                              return profile.personal && profile.name == name;
                            }),
              1);
    clickTab(inspectorTabs(), QStringLiteral("Overview"));
  }

  void createProject(const QString& name) {
    press(window, "projectsInspectorCreateProject");
    typeInto(shown<QLineEdit>(window, "projectsProjectCreationName"), name);
    press(window, "projectsCreationConfirm");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return page->currentSelectionKind() == ProjectsWidget::Project && page->currentProject() &&
                 page->currentProject()->name == name;
        },
        30000));
    ASSERT_EQ(page->currentProject()->branches.size(), 1);
    EXPECT_EQ(page->currentProject()->branches.first().name, QStringLiteral("main"));
    EXPECT_TRUE(page->currentProject()->branches.first().headRevisionId.isEmpty());
  }

  // A new personal database with one project whose HEAD holds `file`'s network.
  void headFromFile(const QString& project, const char* file) {
    createPersonalDatabase(QStringLiteral("My drafts"));
    createProject(project);
    importIntoHead(project + QStringLiteral(" / main"),
                   QString::fromStdString(velto::test::sharedNetwork(file).string()));
  }

  // Fills the project's empty HEAD from `file` through the chooser; the network block then
  // counts what the file holds.
  void importIntoHead(const QString& head, const QString& file) {
    clickRow(page->headsTree(), head);
    ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Head);
    press(window, "projectsNetworkOverviewImport");
    chooseFile(file);
    const velto::model::NetworkHydraulic expected =
        velto::test::sharedNetworkModel(QFileInfo(file).fileName());
    const QList<qsizetype> counts{expected.nodes_junctions.size(),  expected.links_pipes.size(),
                                  expected.nodes_reservoirs.size(), expected.nodes_tanks.size(),
                                  expected.links_pumps.size(),      expected.links_valves.size()};
    auto* junctions = page->findChild<QLabel*>(QStringLiteral("projectsNetworkCount0"));
    ASSERT_NE(junctions, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return junctions->text() == QLocale().toString(counts[0]); }, 60000))
        << junctions->text().toStdString();
    for (int i = 1; i < counts.size(); ++i) {
      auto* label = page->findChild<QLabel*>(QStringLiteral("projectsNetworkCount%1").arg(i));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), QLocale().toString(counts[i])) << i;
    }
  }
};

// The window as `main` builds it: configuration, language and icon first, no parent. `restarted`:
// the program started again in the same home, with the connections it stored.
std::unique_ptr<velto::app::MainWindow> buildAsTheProgramDoes(bool restarted = false) {
  velto::app::guiConfiguration();
  // The tests of one program share a home when they run in one process: each starts with the
  // built-in database only, not with the connection an earlier test made to a database whose
  // scratch folder went with that test.
  if (!restarted) {
    EXPECT_TRUE(velto::app::saveProjectServerProfiles(QList<ProjectServerProfile>{}));
  }
  velto::config::GuiLanguage::instance().restore();
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/velto_light_128.png")));
  auto window = std::make_unique<velto::app::MainWindow>();
  window->move(0, 0);
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return window;
}

// The position of the navigation entry whose tool tip is `title`, read while the window speaks
// English, so that the entry can be clicked in any language.
int navigationPosition(velto::app::MainWindow& window, const QString& title) {
  for (QWidget* candidate : window.navigationPages()->findChildren<QWidget*>()) {
    auto* bar = dynamic_cast<velto::app::MainNavigationBar*>(candidate);
    if (bar == nullptr)
      continue;
    for (int position = 0; position < bar->itemCount(); ++position) {
      const QPoint at = bar->itemRect(position).center();
      QHelpEvent hover(QEvent::ToolTip, at, bar->mapToGlobal(at));
      QApplication::sendEvent(bar, &hover);
      const bool wanted = QToolTip::text() == title;
      QToolTip::hideText();
      if (wanted)
        return position;
    }
  }
  return -1;
}

void openPosition(velto::app::MainWindow& window, int position) {
  for (QWidget* candidate : window.navigationPages()->findChildren<QWidget*>()) {
    if (auto* bar = dynamic_cast<velto::app::MainNavigationBar*>(candidate)) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(position).center());
      QTest::qWait(30);
      return;
    }
  }
  FAIL() << "no navigation bar";
}

// Clicks the navigation entry whose tool tip, as the user sees it on hovering, is `title`.
void openPage(velto::app::MainWindow& window, const QString& title) {
  const int position = navigationPosition(window, title);
  ASSERT_GE(position, 0) << "no navigation entry " << title.toStdString();
  openPosition(window, position);
}

// The Maps page, and the map mode at `index` picked from the visible mode selector's tabs.
void chooseMapMode(velto::app::MainWindow& window, int index) {
  openPage(window, QStringLiteral("Maps"));
  QTabBar* modes = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* tabs : window.mapWorkspacePage()->findChildren<QTabBar*>(QStringLiteral("mapModeTabs"))) {
          if (tabs->isVisible())
            modes = tabs;
        }
        return modes != nullptr;
      },
      5000));
  QTest::mouseClick(modes, Qt::LeftButton, {}, modes->tabRect(index).center());
}

// Runs `act` on the widget named `name` as soon as it shows (a dialog run in a loop of its own).
void whenShown(const QString& name, std::function<void(QWidget*)> act) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, name, act = std::move(act)] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && top->objectName() == name) {
        poll->stop();
        poll->deleteLater();
        act(top);
        return;
      }
    }
  });
  poll->start();
}

// The message box titled `title` (any, without one) the window shows, once it is there.
QMessageBox* messageBox(const QString& title = QString()) {
  QMessageBox* box = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          auto* candidate = qobject_cast<QMessageBox*>(top);
          if (candidate && candidate->isVisible() && (title.isEmpty() || candidate->windowTitle() == title))
            box = candidate;
        }
        return box != nullptr;
      },
      30000))
      << title.toStdString();
  return box;
}

QPushButton* boxButton(QMessageBox* box, const QString& text) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == text)
      return qobject_cast<QPushButton*>(button);
  }
  return nullptr;
}

bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The cell of the table page's row for `id` under the column titled `column`.
QString cellOf(const HydraulicEntityTableWidget& page, const QString& id, const QString& column) {
  const QAbstractItemModel* model = page.tableView()->model();
  int wanted = -1;
  for (int c = 0; c < model->columnCount(); ++c) {
    // Long titles wrap onto a second line, with the unit after them.
    if (model->headerData(c, Qt::Horizontal).toString().simplified().startsWith(column))
      wanted = c;
  }
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, 0).data().toString() == id)
      return wanted < 0 ? QStringLiteral("(no column %1)").arg(column)
                        : model->index(row, wanted).data().toString();
  }
  return QStringLiteral("(no row %1)").arg(id);
}

// The first day on the window itself.
struct WindowDay {
  explicit WindowDay(bool restarted = false) : window(buildAsTheProgramDoes(restarted)) {}
  std::unique_ptr<velto::app::MainWindow> window;

  velto::map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  velto::map::MapBgfxSurface* surface() const { return monitor()->surface(); }
  velto::app::EntityInspectorDock* inspector() const { return window->inspectorPanel(); }

  QPointF onScreen(const velto::model::CoordinateWGS84& c) const {
    const velto::map::MapModel& model = *window->mapViewModel();
    const QSize size = surface()->size();
    const auto camera = velto::map::MapBgfx2d::cameraFor(
        model.centerLon(), model.centerLat(), model.view2dContinuousZoom(), size.width(), size.height());
    const auto p = velto::map::MapBgfx2d::worldFromWgs84(c.longitude_deg, c.latitude_deg);
    return {(p.x - camera.centerX) * camera.worldSize + size.width() / 2.0,
            (p.y - camera.centerY) * camera.worldSize + size.height() / 2.0};
  }

  // The map once it has settled, as the display shows it.
  QImage mapShot(const QString& name) {
    const velto::map::MapBgfxMapView& view = surface()->mapView();
    EXPECT_TRUE(velto::map::test::waitFor([&] { return monitor()->rendererReady(); }));
    EXPECT_TRUE(velto::map::test::waitFor([&] { return !monitor()->symbologyRefreshPending(); }));
    const std::uint64_t ticks = view.frameCallbacks();
    EXPECT_TRUE(velto::map::test::waitFor(
        [&] { return view.frameCallbacks() >= ticks + 4 && !view.redrawRequested(); }));
    const QImage image =
        velto::map::test::captureWidgetFromDisplay(surface(), QStringLiteral("first_day_") + name);
    image.save(artefactDirectory() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
  }

  // The network of the window's model is fitted into the map and drawn: every node on the map,
  // most junctions and long pipes in other colours than the empty map's.
  void expectFittedAndDrawn(const QImage& empty, const QString& name) {
    const velto::app::NetworkRenderSnapshot& snapshot = window->networkModel()->networkRenderSnapshot();
    ASSERT_FALSE(snapshot.nodes.empty());
    const QImage drawn = mapShot(name);
    ASSERT_FALSE(drawn.isNull());
    const QRectF shown(QPointF(0, 0), QSizeF(surface()->size()));
    int junctions = 0;
    int changedJunctions = 0;
    for (const velto::app::NetworkRenderNode& node : snapshot.nodes) {
      const QPointF p = onScreen(node.coordinate);
      ASSERT_TRUE(shown.contains(p)) << node.id.toStdString() << " at " << p.x() << "," << p.y();
      if (node.kind == velto::app::InfrastructureEntity::Junction) {
        ++junctions;
        changedJunctions += near(empty.pixelColor(p.toPoint()), drawn.pixelColor(p.toPoint()), 12) ? 0 : 1;
      }
    }
    EXPECT_GE(changedJunctions, junctions / 2 + 1) << "of " << junctions;
    int pipes = 0;
    int changedPipes = 0;
    for (const velto::app::NetworkRenderLink& link : snapshot.links) {
      if (link.kind != velto::app::InfrastructureEntity::Pipe || link.points.size() != 2)
        continue;
      const QPointF a = onScreen(link.points.front());
      const QPointF b = onScreen(link.points.back());
      if (QLineF(a, b).length() < 30.0)
        continue;
      const QPoint middle = ((a + b) / 2.0).toPoint();
      ++pipes;
      changedPipes += near(empty.pixelColor(middle), drawn.pixelColor(middle), 12) ? 0 : 1;
    }
    ASSERT_GE(pipes, 3);
    EXPECT_GE(changedPipes, pipes / 2 + 1) << "of " << pipes;
  }

  // A junction with no other node within 15 pixels on the map, away from the map's edges.
  const velto::app::NetworkRenderNode* lonelyJunction() const {
    const velto::app::NetworkRenderSnapshot& snapshot = window->networkModel()->networkRenderSnapshot();
    const QRectF inner = QRectF(QPointF(0, 0), QSizeF(surface()->size())).adjusted(60, 60, -60, -60);
    for (const velto::app::NetworkRenderNode& node : snapshot.nodes) {
      if (node.kind != velto::app::InfrastructureEntity::Junction ||
          !inner.contains(onScreen(node.coordinate)))
        continue;
      const QPointF here = onScreen(node.coordinate);
      const bool alone = std::none_of(snapshot.nodes.cbegin(), snapshot.nodes.cend(), [&](const auto& other) {
        return &other != &node && QLineF(here, onScreen(other.coordinate)).length() < 15.0;
      });
      if (alone)
        return &node;
    }
    return nullptr;
  }

  // A click where the user sees `point` of the map: the map's own window under the pointer
  // takes it.
  void clickMap(const QPoint& point) const {
    QWindow* native = surface()->mapView().nativeInputWindow();
    ASSERT_NE(native, nullptr);
    const QPoint global = surface()->mapToGlobal(point);
    QTest::mouseClick(native, Qt::LeftButton, {}, native->mapFromGlobal(global));
  }

  QString inspectedName() const {
    velto::app::EntityInspectorWidget* shownInspector = inspector()->currentInspector();
    auto* name = shownInspector ? shownInspector->findChild<QLineEdit*>(QStringLiteral("entityInspectorName"))
                                : nullptr;
    return name == nullptr ? QString() : name->text();
  }
};

// A click on a junction of the monitor map shows it in the inspector, and its row on the
// Junctions page holds the same; a click on a row of the Pipes page selects that pipe.
void clickJunctionThenPipe(WindowDay& day) {
  velto::app::MainWindow& window = *day.window;
  auto* modes = window.mapWorkspacePage()->findChild<QTabBar*>(QStringLiteral("mapModeTabs"));
  ASSERT_NE(modes, nullptr);
  QTest::mouseClick(modes, Qt::LeftButton, {}, modes->tabRect(0).center());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window.mapWorkspacePage()->isDistributionMonitorActive(); }, 5000));
  const velto::app::NetworkRenderNode* junction = day.lonelyJunction();
  ASSERT_NE(junction, nullptr);
  const QString junctionId = junction->id;
  day.clickMap(day.onScreen(junction->coordinate).toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.inspectedName() == junctionId; }, 15000))
      << day.inspectedName().toStdString();
  screenshot(&window, QStringLiteral("window-06-junction"));
  const velto::app::EntityInspectorWidget* shownJunction = day.inspector()->currentInspector();
  ASSERT_NE(shownJunction, nullptr);
  auto* enabled = shownJunction->findChild<QCheckBox*>(QStringLiteral("entityInspectorEnabled"));
  auto* latitude = shownJunction->findChild<QDoubleSpinBox*>(QStringLiteral("entityInspectorLatitude"));
  auto* longitude = shownJunction->findChild<QDoubleSpinBox*>(QStringLiteral("entityInspectorLongitude"));
  auto* elevationInput =
      shownJunction->findChild<QComboBox*>(QStringLiteral("entityInspectorElevationInput"));
  auto* elevation =
      shownJunction->findChild<QDoubleSpinBox*>(QStringLiteral("entityInspectorElevationTotal"));
  ASSERT_TRUE(enabled && latitude && longitude && elevationInput && elevation);
  const bool shownEnabled = enabled->isChecked();
  const double shownLatitude = latitude->value();
  const double shownLongitude = longitude->value();
  const double shownElevation = elevation->value();
  // The inspector names the direct choice after the elevation it holds; the table says "Direct Value".
  const QString shownElevationInput =
      elevationInput->currentIndex() == 0 ? QStringLiteral("Direct Value") : elevationInput->currentText();

  openPage(window, QStringLiteral("Junctions"));
  auto* junctions = qobject_cast<JunctionsWidget*>(window.navigationPages()->currentWidget());
  ASSERT_NE(junctions, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return junctions->tableView()->model()->rowCount() > 0; }, 30000));
  EXPECT_EQ(cellOf(*junctions, junctionId, QStringLiteral("ID")), junctionId);
  EXPECT_EQ(cellOf(*junctions, junctionId, QStringLiteral("Enabled")),
            shownEnabled ? QStringLiteral("Yes") : QStringLiteral("No"));
  EXPECT_EQ(cellOf(*junctions, junctionId, QStringLiteral("Elevation Input")), shownElevationInput);
  EXPECT_NEAR(QLocale().toDouble(cellOf(*junctions, junctionId, QStringLiteral("Latitude"))), shownLatitude,
              1e-6);
  // The table writes the unit after the value: "7.62 m".
  EXPECT_NEAR(QLocale().toDouble(
                  cellOf(*junctions, junctionId, QStringLiteral("Elevation Resolved")).section(' ', 0, 0)),
              shownElevation, 0.005);
  EXPECT_NEAR(QLocale().toDouble(cellOf(*junctions, junctionId, QStringLiteral("Longitude"))), shownLongitude,
              1e-6);

  openPage(window, QStringLiteral("Pipes"));
  auto* pipes = qobject_cast<PipesWidget*>(window.navigationPages()->currentWidget());
  ASSERT_NE(pipes, nullptr);
  QTableView* table = pipes->tableView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() > 3; }, 30000));
  const QModelIndex third = table->model()->index(2, 0);
  const QString pipeId = third.data().toString();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(third).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.inspectedName() == pipeId; }, 15000))
      << day.inspectedName().toStdString();
  screenshot(&window, QStringLiteral("window-07-pipe"));
}

// What the window showed of the editor's tools, for a failure's message.
std::string editorToolsSeen(velto::app::MainWindow& window) {
  QStringList seen;
  seen << QStringLiteral("editor active: %1, draft blocked: %2, editing: %3")
              .arg(window.mapWorkspacePage()->isDistributionEditorActive())
              .arg(window.draftBlocked())
              .arg(window.draftEditing());
  if (auto* status = window.toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus")))
    seen << QStringLiteral("status: ") + status->text();
  for (auto* menu : window.findChildren<velto::map::MapEditorMenuWidget*>()) {
    seen << QStringLiteral("menu %1 visible %2").arg(menu->objectName()).arg(menu->isVisible());
    for (QToolButton* button : menu->findChildren<QToolButton*>())
      seen << QStringLiteral("  '%1' visible %2 enabled %3")
                  .arg(button->text())
                  .arg(button->isVisible())
                  .arg(button->isEnabled());
  }
  return seen.join('\n').toStdString();
}

// In the editor a junction clicked on the map is deleted with the map's own "Delete Selected":
// the inspector lets it go, and what is typed into the field it showed records nothing.
void deleteAJunctionOnTheMap(WindowDay& day) {
  velto::app::MainWindow& window = *day.window;
  openPage(window, QStringLiteral("Maps"));
  auto* modes = window.mapWorkspacePage()->findChild<QTabBar*>(QStringLiteral("mapModeTabs"));
  ASSERT_NE(modes, nullptr);
  QTest::mouseClick(modes, Qt::LeftButton, {}, modes->tabRect(1).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.mapWorkspacePage()->isDistributionEditorActive(); }, 5000));
  const velto::app::NetworkRenderNode* junction = day.lonelyJunction();
  ASSERT_NE(junction, nullptr);
  const QString junctionId = junction->id;
  const auto junctions = [&] { return window.networkModel()->networkHydraulic().nodes_junctions.size(); };
  const qsizetype before = junctions();
  day.clickMap(day.onScreen(junction->coordinate).toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.inspectedName() == junctionId; }, 15000))
      << day.inspectedName().toStdString();
  QPointer<QLineEdit> name =
      day.inspector()->currentInspector()->findChild<QLineEdit*>(QStringLiteral("entityInspectorName"));
  ASSERT_FALSE(name.isNull());
  // The editor's tools show once the editor has taken the map.
  QToolButton* remove = nullptr;
  const bool shownTools = QTest::qWaitFor(
      [&] {
        for (auto* menu : window.findChildren<velto::map::MapEditorMenuWidget*>()) {
          for (QToolButton* button : menu->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->text().endsWith(QStringLiteral("] Delete Selected")))
              remove = button;
          }
        }
        return remove != nullptr;
      },
      15000);
  ASSERT_TRUE(shownTools && remove != nullptr) << editorToolsSeen(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return remove->isEnabled(); }, 5000));
  click(remove);
  ASSERT_TRUE(QTest::qWaitFor([&] { return junctions() == before - 1; }, 15000)) << junctions();
  screenshot(&window, QStringLiteral("window-07-deleted"));
  int recorded = 0;
  const QMetaObject::Connection counting = QObject::connect(
      window.networkModel(), &velto::app::HydraulicData::signalLogicalEditRecorded, [&] { ++recorded; });
  if (!name.isNull() && name->isVisible()) {
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("x"));
    QTest::keyClick(name, Qt::Key_Return);
  }
  QTest::qWait(100);
  QObject::disconnect(counting);
  EXPECT_EQ(recorded, 0);
  EXPECT_NE(day.inspectedName(), junctionId);
  EXPECT_EQ(junctions(), before - 1);
}

TEST(FirstDay, TheWindowFromTheProjectsPageToTheMapTheInspectorAndTheTables) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb") ||
      QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
    GTEST_SKIP() << "needs an X display and ImageMagick's import";
  }
  VELTO_REQUIRE_GL();
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-db-");
  const QString scratch = QString::fromStdString(scratchDir.string());
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  ProjectsWidget* page = window.projectsPage();
  ASSERT_NE(page, nullptr) << "the window has no Projects page";
  EXPECT_EQ(window.navigationPages()->currentWidget(), page);
  // A fresh home holds no database: the page makes the built-in local one and gives it the
  // personal role until the user picks another.
  ASSERT_EQ(page->serverProfiles().size(), 1);
  EXPECT_TRUE(page->serverProfiles().first().personal);
  auto* status = window.toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus"));
  ASSERT_NE(status, nullptr);
  screenshot(&window, QStringLiteral("window-01-start"));

  // A look at the empty map first.
  openPage(window, QStringLiteral("Maps"));
  ASSERT_EQ(window.navigationPages()->currentWidget(), window.mapWorkspacePage());
  const QImage empty = day.mapShot(QStringLiteral("window-02-empty-map"));
  ASSERT_FALSE(empty.isNull());
  openPage(window, QStringLiteral("Servers and projects"));
  ASSERT_EQ(window.navigationPages()->currentWidget(), page);

  ProjectsSteps steps{&window, page, scratch + QStringLiteral("/drafts")};
  steps.createPersonalDatabase(QStringLiteral("My drafts"));
  EXPECT_FALSE(page->serverProfiles().first().personal);
  steps.createProject(QStringLiteral("Riverside"));
  steps.importIntoHead(QStringLiteral("Riverside / main"),
                       QString::fromStdString(velto::test::sharedNetwork("Net6.inp").string()));
  screenshot(&window, QStringLiteral("window-03-imported"));

  // Opening the HEAD: the window asks first; the branch then opens for editing on the map.
  press(&window, "projectsNetworkOverviewOpen");
  QMessageBox* confirm = messageBox(QStringLiteral("Open hydraulic network"));
  ASSERT_NE(confirm, nullptr);
  screenshot(confirm, QStringLiteral("window-04-confirm"));
  EXPECT_TRUE(confirm->text().contains(QStringLiteral("\nBranch: main\n"))) << confirm->text().toStdString();
  EXPECT_TRUE(confirm->text().contains(QStringLiteral("My drafts"))) << confirm->text().toStdString();
  click(boxButton(confirm, QStringLiteral("Open network")));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window.draftEditing() && !window.networkOpenInProgress(); }, 60000));
  EXPECT_FALSE(window.draftBlocked());
  EXPECT_EQ(window.navigationPages()->currentWidget(), window.mapWorkspacePage());
  EXPECT_TRUE(window.mapWorkspacePage()->isDistributionEditorActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("Autosaved"); }, 30000))
      << status->text().toStdString();
  EXPECT_EQ(window.networkModel()->networkHydraulic().nodes_junctions.size(),
            velto::test::sharedNetworkModel(QStringLiteral("Net6.inp")).nodes_junctions.size());
  // The opened draft fills the map.
  day.expectFittedAndDrawn(empty, QStringLiteral("window-05-net6"));

  clickJunctionThenPipe(day);
  deleteAJunctionOnTheMap(day);

  // The same for a built-in example, once private editing is stopped.
  press(&window, "personalDraftStopEditing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
  openPage(window, QStringLiteral("Servers and projects"));
  whenShown(QStringLiteral("projectsExampleLibraryDialog"), [](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("exampleLibraryList"));
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> rows = list->findItems(QStringLiteral("NET3"), Qt::MatchStartsWith);
    ASSERT_FALSE(rows.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows.first()).center());
    click(dialog->findChild<QPushButton*>(QStringLiteral("exampleLibraryOpenButton")));
  });
  const qsizetype before = window.networkModel()->networkHydraulic().nodes_junctions.size();
  press(&window, "projectsBrowseExamplesButton");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.networkModel()->networkHydraulic().nodes_junctions.size() != before; }, 60000));
  EXPECT_EQ(window.networkModel()->networkHydraulic().nodes_junctions.size(), 92);
  EXPECT_EQ(status->text(), QStringLiteral("Imported · Not saved"));
  openPage(window, QStringLiteral("Maps"));
  day.expectFittedAndDrawn(empty, QStringLiteral("window-08-example"));

  // Closing the window ends the program's event loop with 0.
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// A branch never committed, six renames typed into the inspector: Undo in the History dock and a
// click on an earlier action's row move the draft there, and nothing blocks the draft on the way.
TEST(FirstDay, SixEditsOfANeverCommittedBranchAreUndoneAndPickedInTheHistoryDock) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-db-");
  const QString scratch = QString::fromStdString(scratchDir.string());
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  // No message is expected on the way; one that comes fails the test with its text instead of
  // waiting on a modal box.
  window.setMessageSeam([](QMessageBox::Icon, const QString& title, const QString& text) {
    ADD_FAILURE() << title.toStdString() << ": " << text.toStdString();
  });
  ProjectsWidget* page = window.projectsPage();
  ASSERT_NE(page, nullptr);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ProjectsSteps steps{&window, page, scratch + QStringLiteral("/drafts")};
  steps.createPersonalDatabase(QStringLiteral("My drafts"));
  steps.createProject(QStringLiteral("Hillside"));
  steps.importIntoHead(QStringLiteral("Hillside / main"),
                       QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
  press(&window, "projectsNetworkOverviewOpen");
  QMessageBox* confirm = messageBox(QStringLiteral("Open hydraulic network"));
  ASSERT_NE(confirm, nullptr);
  click(boxButton(confirm, QStringLiteral("Open network")));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window.draftEditing() && !window.networkOpenInProgress(); }, 60000));
  ASSERT_FALSE(window.draftBlocked());
  auto* status = window.toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus"));
  ASSERT_NE(status, nullptr);
  press<QToolButton>(&window, "toolbarShowNetworkOnMap");

  // The editor takes the map; a junction clicked there is renamed six times in the inspector.
  openPage(window, QStringLiteral("Maps"));
  auto* modes = window.mapWorkspacePage()->findChild<QTabBar*>(QStringLiteral("mapModeTabs"));
  ASSERT_NE(modes, nullptr);
  QTest::mouseClick(modes, Qt::LeftButton, {}, modes->tabRect(1).center());
  // Until the draft's History position is verified the window sends the map back to the monitor
  // and refuses edits; the editor then opens by itself, recording.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return window.mapWorkspacePage()->isDistributionEditorActive() &&
               window.networkModel()->logicalEditCaptureEnabled();
      },
      30000));
  day.mapShot(QStringLiteral("history-01-editor"));
  const velto::app::NetworkRenderNode* junction = day.lonelyJunction();
  ASSERT_NE(junction, nullptr);
  const QUuid uuid = junction->uuid;
  const QString original = junction->id;
  const auto nameInModel = [&] {
    for (const auto& j : window.networkModel()->networkHydraulic().nodes_junctions) {
      if (j.uuid == uuid)
        return j.id;
    }
    return QString();
  };
  day.clickMap(day.onScreen(junction->coordinate).toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.inspectedName() == original; }, 15000))
      << day.inspectedName().toStdString();
  // One keystroke over the selected name is one edit (the inspector records every change of the text).
  const auto renamed = [](int edit) { return QString(QChar(u'A' + edit - 1)); };
  for (int edit = 1; edit <= 6; ++edit) {
    auto* name =
        day.inspector()->currentInspector()->findChild<QLineEdit*>(QStringLiteral("entityInspectorName"));
    ASSERT_NE(name, nullptr);
    typeInto(name, renamed(edit));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameInModel() == renamed(edit); }, 15000))
        << edit << " " << nameInModel().toStdString();
    ASSERT_FALSE(window.draftBlocked());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("Autosaved"); }, 30000))
      << status->text().toStdString();

  // Undo in the History dock steps back over the last rename.
  press<QToolButton>(&window, "toolbarHistoryButton");
  velto::app::HistoryDock* dock = window.historyPanel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dock->isVisible(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dock->undoButtonWidget()->isEnabled(); }, 30000))
      << "Undo stays disabled after six edits";
  screenshot(&window, QStringLiteral("history-02-six-edits"));
  click(dock->undoButtonWidget());
  ASSERT_TRUE(QTest::qWaitFor([&] { return nameInModel() == renamed(5) || window.draftBlocked(); }, 30000))
      << nameInModel().toStdString();
  ASSERT_FALSE(window.draftBlocked()) << window.statusBar()->currentMessage().toStdString();

  // A click on the row of the second rename (four actions before the last) takes the draft back to it.
  QListWidget* rows = dock->timeline();
  QListWidgetItem* second = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        int last = 0;
        for (int i = 0; i < rows->count(); ++i) {
          if (rows->item(i)->data(velto::app::HistoryDock::ActionRole).toString() ==
              QStringLiteral("draft-action"))
            last = std::max(last, rows->item(i)->data(velto::app::HistoryDock::PositionRole).toInt());
        }
        for (int i = 0; i < rows->count(); ++i) {
          QListWidgetItem* row = rows->item(i);
          if (row->data(velto::app::HistoryDock::ActionRole).toString() == QStringLiteral("draft-action") &&
              row->data(velto::app::HistoryDock::PositionRole).toInt() == last - 4)
            second = row;
        }
        return second != nullptr && dock->undoButtonWidget()->isEnabled();
      },
      30000));
  rows->scrollToItem(second);
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(second).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return nameInModel() == renamed(2) || window.draftBlocked(); }, 30000))
      << nameInModel().toStdString();
  ASSERT_FALSE(window.draftBlocked()) << window.statusBar()->currentMessage().toStdString();
  screenshot(&window, QStringLiteral("history-03-second-action"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("Autosaved"); }, 30000))
      << status->text().toStdString();

  press(&window, "personalDraftStopEditing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Another copy of the program holds the writer lease of the HEAD's draft (here the test, through the
// personal database's own API): opening the HEAD blocks the draft once, with the reason, "Save failed"
// and the close button; closing it ends the blocked draft, and once the other copy lets go the HEAD
// opens for editing again.
TEST(FirstDay, ADraftHeldByAnotherCopyBlocksOnceAndOpensAgainOnceReleased) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-db-");
  const QString scratch = QString::fromStdString(scratchDir.string());
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  ProjectsWidget* page = window.projectsPage();
  ASSERT_NE(page, nullptr);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ProjectsSteps steps{&window, page, scratch + QStringLiteral("/drafts")};
  steps.createPersonalDatabase(QStringLiteral("My drafts"));
  steps.createProject(QStringLiteral("Valley"));
  steps.importIntoHead(QStringLiteral("Valley / main"),
                       QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));

  // The other copy takes the lease of the one draft the import made.
  const velto::app::PersonalRepositoryTarget personal = velto::app::resolvePersonalRepositoryTarget();
  velto::app::PersonalWorkingCopyClient other;
  QList<velto::app::PersonalWorkingCopyInfo> drafts;
  bool listed = false;
  other.list(personal, [&](const QList<velto::app::PersonalWorkingCopyInfo>& all, const QString& error) {
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    drafts = all;
    listed = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 30000));
  ASSERT_EQ(drafts.size(), 1);
  const QString session = velto::app::ZoftaIdentity::newUuidV7();
  std::optional<velto::app::PersonalWorkingCopyLease> held;
  other.acquireLease(personal, drafts.first().id, session, 120,
                     [&](const velto::app::PersonalWorkingCopyLease& lease, const QString& error) {
                       EXPECT_TRUE(error.isEmpty()) << error.toStdString();
                       held = lease;
                     });
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.has_value(); }, 30000));

  const auto openHead = [&] {
    openPage(window, QStringLiteral("Servers and projects"));
    clickRow(page->headsTree(), QStringLiteral("Valley / main"));
    press(&window, "projectsNetworkOverviewOpen");
    QMessageBox* confirm = messageBox(QStringLiteral("Open hydraulic network"));
    ASSERT_NE(confirm, nullptr);
    click(boxButton(confirm, QStringLiteral("Open network")));
  };
  auto* status = window.toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus"));
  ASSERT_NE(status, nullptr);
  // The window tells it in a modal box, answered as the user does while it is shown.
  QStringList blockedTexts;
  QTimer answering;
  answering.setInterval(50);
  QObject::connect(&answering, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (box && box->isVisible() && box->windowTitle() == QStringLiteral("Private draft editing blocked")) {
        blockedTexts.append(box->text());
        screenshot(&window, QStringLiteral("blocked-01-held"));
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
      }
    }
  });
  answering.start();
  openHead();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !blockedTexts.isEmpty() && window.draftBlocked(); }, 60000));
  QTest::qWait(200);
  answering.stop();
  ASSERT_EQ(blockedTexts.size(), 1) << "one box";
  EXPECT_TRUE(blockedTexts.first().contains(QStringLiteral("Cannot acquire private draft writer lease")))
      << blockedTexts.first().toStdString();
  EXPECT_EQ(status->text(), QStringLiteral("Save failed"));
  auto* stop = shown<QPushButton>(&window, "personalDraftStopEditing");
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->text(), QStringLiteral("Close blocked private draft"));
  click(stop);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
  EXPECT_FALSE(window.draftBlocked());
  EXPECT_FALSE(
      window.statusBar()->currentMessage().startsWith(QStringLiteral("Private draft editing blocked")))
      << window.statusBar()->currentMessage().toStdString();

  // The other copy lets go: the same HEAD opens for editing.
  bool released = false;
  other.releaseLease(personal, drafts.first().id, session, held->token, [&](const QString& error) {
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    released = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return released; }, 30000));
  openHead();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (window.draftEditing() && !window.networkOpenInProgress()) || window.draftBlocked(); },
      60000));
  EXPECT_FALSE(window.draftBlocked()) << window.statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("Autosaved"); }, 30000))
      << status->text().toStdString();
  screenshot(&window, QStringLiteral("blocked-02-reopened"));
  press(&window, "personalDraftStopEditing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

using velto::test::pickLanguage;

// The text a control shows whole: a label's or button's text must fit in its width.
bool textFits(const QWidget* widget, const QString& text, int padding) {
  return widget->fontMetrics().horizontalAdvance(text) + padding <= widget->width();
}

// Every shown control of the tool bar: no two overlap, each lies inside the bar, and no text is
// cut (labels and buttons hold their text whole, combo boxes their current text).
void expectToolBarWhole(velto::app::MainWindow& window, const QString& language) {
  QWidget* bar = window.toolBar();
  const QRect inside = bar->rect();
  struct Placed {
    QWidget* widget;
    QRect rect;
  };
  QList<Placed> placed;
  for (QWidget* child : bar->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
                         qobject_cast<QLabel*>(child) || qobject_cast<QAbstractSpinBox*>(child);
    if (!control || !child->isVisibleTo(bar) || child->width() <= 0)
      continue;
    // Controls inside another control (a combo box's own parts) are that control's.
    bool nested = false;
    for (QWidget* up = child->parentWidget(); up != bar && up != nullptr; up = up->parentWidget()) {
      nested = nested || qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractButton*>(up) ||
               qobject_cast<QAbstractSpinBox*>(up);
    }
    if (nested)
      continue;
    const QRect rect(child->mapTo(bar, QPoint(0, 0)), child->size());
    const std::string name =
        (child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                       : child->objectName())
            .toStdString() +
        " in " + language.toStdString();
    EXPECT_TRUE(inside.contains(rect)) << name;
    if (auto* label = qobject_cast<QLabel*>(child);
        label && label->textFormat() != Qt::RichText && !label->wordWrap() && !label->text().isEmpty()) {
      EXPECT_TRUE(textFits(label, label->text(), 0)) << name << ": " << label->text().toStdString();
    }
    if (auto* button = qobject_cast<QPushButton*>(child); button && !button->text().isEmpty()) {
      EXPECT_TRUE(textFits(button, button->text(), 8)) << name << ": " << button->text().toStdString();
    }
    placed.append({child, rect});
  }
  ASSERT_GE(placed.size(), 10);
  for (qsizetype i = 0; i < placed.size(); ++i) {
    for (qsizetype j = i + 1; j < placed.size(); ++j) {
      const QRect overlap = placed[i].rect.intersected(placed[j].rect);
      EXPECT_TRUE(overlap.isEmpty()) << placed[i].widget->objectName().toStdString() << " and "
                                     << placed[j].widget->objectName().toStdString() << " overlap in "
                                     << language.toStdString();
    }
  }
}

TEST(FirstDay, TheWindowOpensOnMostOfTheScreenThenAtTheSizeItWasLeftAt) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QSize left;
  {
    auto window = buildAsTheProgramDoes();
    // Most of the screen the first time, never the bare minimum.
    EXPECT_GE(window->width(),
              std::min(screen.width(), std::max(window->minimumWidth(), screen.width() * 8 / 10)));
    EXPECT_GE(window->height(), screen.height() * 8 / 10);
    left = QSize(window->minimumWidth() + 31, window->minimumHeight() + 17);
    window->resize(left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == left; }, 5000));
    window->close();
  }
  auto again = buildAsTheProgramDoes();
  EXPECT_EQ(again->size(), left);
  again->close();
}

// The map's Distribution Editor chosen with its own mode tab, and its "Map Editor Guide" switch.
QCheckBox* openEditorGuideSwitch(velto::app::MainWindow& window) {
  chooseMapMode(window, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.mapWorkspacePage()->isDistributionEditorActive(); }, 5000));
  QCheckBox* guideSwitch = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* box : window.findChildren<QCheckBox*>()) {
          if (box->isVisible() && box->text() == QLatin1String("Map Editor Guide"))
            guideSwitch = box;
        }
        return guideSwitch != nullptr;
      },
      5000));
  return guideSwitch;
}

// The guide the user put away is still away after a restart, and comes back when asked for.
TEST(FirstDay, TheMapEditorGuidePutAwayStaysAwayAfterARestart) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  {
    auto window = buildAsTheProgramDoes();
    QCheckBox* guideSwitch = openEditorGuideSwitch(*window);
    ASSERT_NE(guideSwitch, nullptr);
    ASSERT_TRUE(guideSwitch->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->editorGuidePanel()->isVisible(); }, 5000));
    click(guideSwitch);
    ASSERT_FALSE(guideSwitch->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->editorGuidePanel()->isVisible(); }, 5000));
    window->close();
  }
  auto again = buildAsTheProgramDoes();
  QCheckBox* guideSwitch = openEditorGuideSwitch(*again);
  ASSERT_NE(guideSwitch, nullptr);
  EXPECT_FALSE(guideSwitch->isChecked());
  QTest::qWait(200);
  EXPECT_FALSE(again->editorGuidePanel()->isVisible());
  click(guideSwitch);
  EXPECT_TRUE(QTest::qWaitFor([&] { return again->editorGuidePanel()->isVisible(); }, 5000));
  again->close();
}

// The tool bar at the window's minimum width in each language, picked from its language menu;
// and the navigation bar draws an icon for every page.
TEST(FirstDay, EveryToolBarControlIsWholeAtTheMinimumWidthInEveryLanguage) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  auto window = buildAsTheProgramDoes();
  window->resize(window->minimumSize());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == window->minimumWidth(); }, 5000));
  QTest::qWait(100);
  screenshot(window.get(), QStringLiteral("toolbar-en"));
  expectToolBarWhole(*window, QStringLiteral("en"));
  for (const char* code : {"fr", "ar", "de", "es", "en"}) {
    pickLanguage(*window, QString::fromLatin1(code));
    QTest::qWait(100);
    screenshot(window.get(), QStringLiteral("toolbar-") + QString::fromLatin1(code));
    expectToolBarWhole(*window, QString::fromLatin1(code));
  }

  velto::app::MainNavigationBar* bar = nullptr;
  for (QWidget* candidate : window->navigationPages()->findChildren<QWidget*>()) {
    if (auto* found = dynamic_cast<velto::app::MainNavigationBar*>(candidate))
      bar = found;
  }
  ASSERT_NE(bar, nullptr);
  const QImage drawn = bar->grab().toImage();
  for (int position = 0; position < bar->itemCount(); ++position) {
    const QRect slot = bar->itemRect(position);
    const QColor corner = drawn.pixelColor(slot.topLeft() + QPoint(1, 1));
    int marked = 0;
    for (int y = slot.top(); y <= slot.bottom(); ++y) {
      for (int x = slot.left(); x <= slot.right(); ++x)
        marked += near(drawn.pixelColor(x, y), corner, 40) ? 0 : 1;
    }
    EXPECT_GE(marked, bar->iconSide() * bar->iconSide() / 8)
        << "navigation entry " << position << " has no icon";
  }
}

// The IDs of the table page's rows in the order shown.
QStringList shownIds(const HydraulicEntityTableWidget& page) {
  QStringList ids;
  const QAbstractItemModel* model = page.tableView()->model();
  for (int row = 0; row < model->rowCount(); ++row)
    ids.append(model->index(row, 0).data().toString());
  return ids;
}

// Net1 from its file into a project's HEAD, the HEAD chosen on its graph card and opened, a run
// with the tool bar's quality selection, the values, tables and inspector under the US profile,
// and a deleted junction's inspector gone.
TEST(FirstDay, Net1FromItsFileToARunTheTablesAndTheInspector) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-db-");
  const QString scratch = QString::fromStdString(scratchDir.string());
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  ProjectsWidget* page = window.projectsPage();
  ASSERT_NE(page, nullptr);
  // The window has the keyboard, as under a window manager.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ProjectsSteps steps{&window, page, scratch + QStringLiteral("/drafts")};
  steps.createPersonalDatabase(QStringLiteral("My drafts"));
  steps.createProject(QStringLiteral("Lakeside"));
  // The keyboard stays on the page the form was on, not in the footer's zoom box.
  ASSERT_NE(window.focusWidget(), nullptr);
  EXPECT_TRUE(page->isAncestorOf(window.focusWidget()))
      << window.focusWidget()->metaObject()->className() << " "
      << window.focusWidget()->objectName().toStdString();
  // The project's own import says that it fills the editor, not the project.
  auto* projectImport = page->findChild<QPushButton*>(QStringLiteral("projectsInspectorImport"));
  ASSERT_NE(projectImport, nullptr);
  EXPECT_TRUE(projectImport->toolTip().contains(QStringLiteral("in-memory")))
      << projectImport->toolTip().toStdString();
  steps.importIntoHead(QStringLiteral("Lakeside / main"),
                       QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));

  // The project's row of the explorer selects the project; the HEAD card on the graph the HEAD,
  // with its Open.
  {
    QTreeWidget* explorer = page->explorerTree();
    const QString wanted = QStringLiteral("p:") + page->currentProject()->key;
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(explorer); *it; ++it) {
      if ((*it)->data(0, Qt::UserRole).toString() == wanted)
        row = *it;
    }
    ASSERT_NE(row, nullptr);
    explorer->scrollToItem(row);
    QTest::mouseClick(explorer->viewport(), Qt::LeftButton, {}, explorer->visualItemRect(row).center());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Project; }, 5000));
  const QString branchKey = page->currentProject()->branches.first().key;
  velto::app::ProjectRevisionGraph* graph = page->revisionGraph();
  ASSERT_NE(graph, nullptr);
  const QPointF card = graph->nodeViewportPosition(QStringLiteral("group:branch:") + branchKey);
  ASSERT_TRUE(graph->rect().contains(card.toPoint())) << card.x() << "," << card.y();
  QTest::mouseClick(graph, Qt::LeftButton, {}, card.toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Head; }, 5000))
      << page->currentSelectionKind();
  // Choosing a card leaves the keyboard where it was: typed letters do not move the graph.
  EXPECT_FALSE(graph->hasFocus());
  screenshot(&window, QStringLiteral("net1-01-head-card"));
  press(&window, "projectsNetworkOverviewOpen");
  QMessageBox* confirm = messageBox(QStringLiteral("Open hydraulic network"));
  ASSERT_NE(confirm, nullptr);
  click(boxButton(confirm, QStringLiteral("Open network")));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window.draftEditing() && !window.networkOpenInProgress(); }, 60000));
  ASSERT_FALSE(window.draftBlocked());

  // The HEAD opens with the analysis its file chose (Net1's chlorine), not a trace without an
  // origin: the run is clean, its chemical has values, and no results window asks to be closed.
  using velto::simulation::WaterQualityAnalysisType;
  EXPECT_EQ(window.toolBar()->selectedSimulationQualityAnalyses(),
            (QList<WaterQualityAnalysisType>{WaterQualityAnalysisType::Chemical}));
  press(&window, "toolbarSimulationRun");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.simulation()->isRunning(); }, 60000));
  EXPECT_TRUE(window.networkModel()->hasSimulationResults());
  const auto& qualities = window.networkModel()->waterQualitySimulationResultTimelines();
  ASSERT_EQ(qualities.size(), 1);
  EXPECT_EQ(qualities.first().analysis_type, WaterQualityAnalysisType::Chemical);
  QTest::qWait(500);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(qobject_cast<velto::app::SimulationStatisticsDialog*>(top) && top->isVisible());
  }
  // The results window, opened from the tool bar, gives the largest head error to six significant
  // digits with its unit, and closes with its own button.
  {
    press<QToolButton>(&window, "toolbarSimulationStatistics");
    velto::app::SimulationStatisticsDialog* results = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<velto::app::SimulationStatisticsDialog*>(top);
                dialog && dialog->isVisible())
              results = dialog;
          }
          return results != nullptr;
        },
        10000));
    QList<QTreeWidgetItem*> rows;
    for (auto* tree : results->findChildren<QTreeWidget*>())
      rows += tree->findItems(QStringLiteral("Maximum head error"), Qt::MatchExactly | Qt::MatchRecursive, 0);
    ASSERT_EQ(rows.size(), 1);
    const QString shownError = rows.first()->text(1);
    const QRegularExpression sixDigits(QStringLiteral("^-?([0-9.,]+)(e[-+]?[0-9]+)?\u00A0?\\s?(m|ft)$"));
    const QRegularExpressionMatch parts = sixDigits.match(shownError);
    ASSERT_TRUE(parts.hasMatch()) << shownError.toStdString();
    QString digits = parts.captured(1);
    digits.remove(QRegularExpression(QStringLiteral("[.,]")));
    digits.remove(QRegularExpression(QStringLiteral("^0+")));
    EXPECT_LE(digits.size(), 6) << shownError.toStdString();
    screenshot(results, QStringLiteral("net1-02-results"));
    QPointer<QWidget> shownResults(results);
    auto* buttons = results->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Close), nullptr);
    click(buttons->button(QDialogButtonBox::Close));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownResults.isNull() || !shownResults->isVisible(); }, 5000));
  }

  // The HEAD's export proposes the network's own name and keeps its chemical's name and units.
  openPage(window, QStringLiteral("Servers and projects"));
  clickRow(page->headsTree(), QStringLiteral("Lakeside / main"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Head; }, 5000));
  {
    const QString exported = scratch + QStringLiteral("/net1-exported.inp");
    QString proposed;
    whenShown(QStringLiteral("epanetExportChooser"), [&](QWidget* chooser) {
      auto* fileName = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(fileName, nullptr);
      proposed = fileName->text();
      // Into the scratch folder, under a name of the test's own in place of the proposal.
      auto* chooserDialog = qobject_cast<QFileDialog*>(chooser);
      ASSERT_NE(chooserDialog, nullptr);
      chooserDialog->setDirectory(QFileInfo(exported).absolutePath());
      fileName->setText(QFileInfo(exported).fileName());
      QTest::keyClick(fileName, Qt::Key_Return);
    });
    press(&window, "projectsNetworkOverviewExport");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(exported); }, 30000));
    const QString networkName = window.networkModel()->networkHydraulic().name;
    EXPECT_FALSE(networkName.isEmpty());
    EXPECT_EQ(proposed, networkName + QStringLiteral(".inp"));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n\\s*Quality\\s+Chlorine\\s+mg/L"),
                                                 QRegularExpression::CaseInsensitiveOption)))
        << text.toStdString();
  }
  // The monitor offers the run's chemical under its name, and no trace or age the run has not;
  // chosen, the map has its values.
  chooseMapMode(window, 0);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window.mapWorkspacePage()->isDistributionMonitorActive(); }, 5000));
  {
    QRadioButton* chemical = nullptr;
    QStringList qualityShown;
    for (auto* radio : window.mapWorkspacePage()->findChildren<QRadioButton*>()) {
      if (!radio->isVisible())
        continue;
      if (radio->text() == QLatin1String("Chlorine [mg/L]") && chemical == nullptr)
        chemical = radio;
      for (const char* absent : {"River Water", "Lake Water", "Water from", "Water Age", "Cl\u2082"}) {
        if (radio->text().startsWith(QString::fromUtf8(absent)))
          qualityShown << radio->text();
      }
    }
    EXPECT_TRUE(qualityShown.isEmpty()) << qualityShown.join(", ").toStdString();
    ASSERT_NE(chemical, nullptr);
    click(chemical);
    velto::app::NetworkSymbologySettings chlorine;
    chlorine.nodeMetric = velto::app::VisualNode::Chlorine;
    const velto::app::NetworkSymbologyRanges range = window.networkModel()->symbologyRanges(chlorine);
    EXPECT_GT(range.nodeMaximum, 0.0);
  }

  // Under the US profile Net1's demands read as the file gives them; pipes have their lengths.
  velto::test::pickFromMenu(window.toolBar()->findChild<QToolButton*>(QStringLiteral("toolbarUnitProfile")),
                            {QStringLiteral("Imperial / US"), QStringLiteral("GPM — US gallons per minute")});
  openPage(window, QStringLiteral("Junctions"));
  auto* junctions = qobject_cast<JunctionsWidget*>(window.navigationPages()->currentWidget());
  ASSERT_NE(junctions, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return junctions->tableView()->model()->rowCount() == 9; }, 30000));
  EXPECT_TRUE(cellOf(*junctions, QStringLiteral("11"), QStringLiteral("Demand Base"))
                  .startsWith(QStringLiteral("150 ")))
      << cellOf(*junctions, QStringLiteral("11"), QStringLiteral("Demand Base")).toStdString();
  EXPECT_TRUE(cellOf(*junctions, QStringLiteral("13"), QStringLiteral("Demand Base"))
                  .startsWith(QStringLiteral("100 ")))
      << cellOf(*junctions, QStringLiteral("13"), QStringLiteral("Demand Base")).toStdString();
  screenshot(&window, QStringLiteral("net1-03-junctions"));
  openPage(window, QStringLiteral("Pipes"));
  auto* pipes = qobject_cast<PipesWidget*>(window.navigationPages()->currentWidget());
  ASSERT_NE(pipes, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pipes->tableView()->model()->rowCount() == 12; }, 30000));
  // IDs in the order people count: 10, 11, 12, 21, … 110, 111, …
  const QStringList ids = shownIds(*pipes);
  EXPECT_EQ(ids.mid(0, 3), (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}))
      << ids.join(' ').toStdString();
  EXPECT_EQ(ids.indexOf(QStringLiteral("31")) + 1, ids.indexOf(QStringLiteral("110")))
      << ids.join(' ').toStdString();
  const double length = QLocale().toDouble(
      cellOf(*pipes, QStringLiteral("10"), QStringLiteral("Length Calculated")).section(' ', 0, 0));
  EXPECT_GT(length, 0.0)
      << cellOf(*pipes, QStringLiteral("10"), QStringLiteral("Length Calculated")).toStdString();
  // Every title whole, the sorted ID's with its sort mark; scrolled right to the far columns, the
  // IDs and their filter stay at the left.
  QTableView* table = pipes->tableView();
  QHeaderView* header = table->horizontalHeader();
  const int idTitle = header->fontMetrics().horizontalAdvance(QStringLiteral("ID"));
  EXPECT_GE(header->sectionSize(0), idTitle + header->style()->pixelMetric(QStyle::PM_HeaderMarkSize) + 8);
  for (int column = 0; column < table->model()->columnCount(); ++column) {
    const QWidget* filter = pipes->filterBar()->control(column);
    if (const auto* edit = qobject_cast<const QLineEdit*>(filter)) {
      EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 8) << column;
    }
  }
  QScrollBar* sideways = table->horizontalScrollBar();
  ASSERT_GT(sideways->maximum(), 0);
  for (int click = 0; click < 200 && sideways->value() < sideways->maximum(); ++click)
    QTest::mouseClick(sideways, Qt::LeftButton, {}, QPoint(sideways->width() - 30, sideways->height() / 2));
  ASSERT_EQ(sideways->value(), sideways->maximum());
  QTest::qWait(50);
  EXPECT_LT(header->sectionViewportPosition(0) + header->sectionSize(0), 0);
  QTableView* fixedIds = pipes->fixedIdView();
  ASSERT_NE(fixedIds, nullptr);
  EXPECT_TRUE(fixedIds->isVisible());
  EXPECT_LE(fixedIds->geometry().left(), table->frameWidth() + 1);
  EXPECT_EQ(fixedIds->model()->index(0, 0).data().toString(), QStringLiteral("10"));
  EXPECT_TRUE(
      fixedIds->viewport()->rect().contains(fixedIds->visualRect(fixedIds->model()->index(0, 0)).center()));
  QWidget* idFilter = pipes->filterBar()->control(0);
  ASSERT_NE(idFilter, nullptr);
  EXPECT_TRUE(idFilter->isVisible());
  EXPECT_LE(idFilter->mapTo(pipes, QPoint(0, 0)).x(), table->mapTo(pipes, QPoint(0, 0)).x() + 4);
  screenshot(&window, QStringLiteral("net1-04-pipes"));

  // A junction inspected from its table row, then another network opened: the inspector does
  // not stay on Net1's junction, and nothing typed afterwards reaches a network.
  openPage(window, QStringLiteral("Junctions"));
  const QModelIndex first = junctions->tableView()->model()->index(0, 0);
  const QString junctionId = first.data().toString();
  QTest::mouseClick(junctions->tableView()->viewport(), Qt::LeftButton, {},
                    junctions->tableView()->visualRect(first).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.inspectedName() == junctionId; }, 15000));
  QPointer<QLineEdit> name =
      day.inspector()->currentInspector()->findChild<QLineEdit*>(QStringLiteral("entityInspectorName"));
  ASSERT_FALSE(name.isNull());
  // Its demands window opens from the inspector and closes with its own button.
  {
    velto::app::EntityInspectorWidget* shownInspector = day.inspector()->currentInspector();
    auto* openDemands =
        shownInspector->findChild<QPushButton*>(QStringLiteral("entityInspectorOpenDemandsEditor"));
    ASSERT_NE(openDemands, nullptr);
    QTabWidget* tabs = shownInspector->tabs();
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->widget(i)->isAncestorOf(openDemands))
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDemands->isVisible(); }, 5000));
    click(openDemands);
    QWidget* demands = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->objectName() == QLatin1String("entityInspectorDemandsEditor"))
              demands = top;
          }
          return demands != nullptr;
        },
        5000));
    auto* closeBox = demands->findChild<QDialogButtonBox*>(QStringLiteral("entityInspectorDemandsClose"));
    ASSERT_NE(closeBox, nullptr);
    QPointer<QWidget> shownDemands(demands);
    click(closeBox->button(QDialogButtonBox::Close));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDemands.isNull() || !shownDemands->isVisible(); }, 5000));
  }
  // A commit while the draft is still open for editing is refused, and the refusal says what to do.
  openPage(window, QStringLiteral("Servers and projects"));
  clickRow(page->headsTree(), QStringLiteral("Lakeside / main"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Head; }, 5000));
  clickTab(steps.inspectorTabs(), QStringLiteral("HEAD"));
  screenshot(&window, QStringLiteral("net1-05-head-tab"));
  auto* commitMessage = shown<QPlainTextEdit>(&window, "projectsRevisionCommitMessage");
  ASSERT_NE(commitMessage, nullptr);
  QTest::mouseClick(commitMessage->viewport(), Qt::LeftButton);
  QTest::keyClicks(commitMessage, QStringLiteral("First import"));
  auto* commit = shown<QPushButton>(&window, "projectsHeadInspectorCommit");
  ASSERT_NE(commit, nullptr);
  click(commit);
  QMessageBox* refused = messageBox(QStringLiteral("Draft is being edited"));
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE(refused->text().contains(QStringLiteral("Stop editing it first")))
      << refused->text().toStdString();
  click(refused->buttons().first());
  press(&window, "personalDraftStopEditing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
  openPage(window, QStringLiteral("Servers and projects"));
  whenShown(QStringLiteral("projectsExampleLibraryDialog"), [](QWidget* dialog) {
    auto* examples = dialog->findChild<QListWidget*>(QStringLiteral("exampleLibraryList"));
    ASSERT_NE(examples, nullptr);
    const QList<QListWidgetItem*> rows = examples->findItems(QStringLiteral("NET3"), Qt::MatchStartsWith);
    ASSERT_FALSE(rows.isEmpty());
    QTest::mouseClick(examples->viewport(), Qt::LeftButton, {},
                      examples->visualItemRect(rows.first()).center());
    click(dialog->findChild<QPushButton*>(QStringLiteral("exampleLibraryOpenButton")));
  });
  press(&window, "projectsBrowseExamplesButton");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.networkModel()->networkHydraulic().nodes_junctions.size() == 92; }, 60000));
  QTest::qWait(50);
  EXPECT_EQ(day.inspector()->currentInspector(), nullptr);
  EXPECT_TRUE(name.isNull() || !name->isVisible());
  // Net3 asks for a source trace from its file; the selection follows it.
  EXPECT_EQ(window.toolBar()->selectedSimulationQualityAnalyses(),
            (QList<WaterQualityAnalysisType>{WaterQualityAnalysisType::SourceTrace}));
  screenshot(&window, QStringLiteral("net1-05-net3"));

  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
  QDir(scratch).removeRecursively();
}

// ---- A working day's traps, page by page ----

// What the window told the user through its message boxes, as title and text.
struct ToldBoxes {
  QStringList told;
  void listen(velto::app::MainWindow& window) {
    window.setMessageSeam([this](QMessageBox::Icon, const QString& title, const QString& text) {
      told.append(title + QStringLiteral(": ") + text);
    });
  }
};

// The restarted page has listed `head` again from the stored connections.
void waitForHeadListed(ProjectsWidget* page, const QString& head) {
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !page->headsTree()->findItems(head, Qt::MatchStartsWith | Qt::MatchRecursive, 0).isEmpty();
      },
      30000));
}

// The page's Open on the HEAD's row, confirmed in the window's box; waits until the draft edits.
void openHeadForEditing(velto::app::MainWindow& window, ProjectsWidget* page, const QString& head) {
  openPage(window, QStringLiteral("Servers and projects"));
  clickRow(page->headsTree(), head);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Head; }, 5000));
  clickTab(page->findChild<QTabWidget*>(QStringLiteral("projectsInspectorTabs")), QStringLiteral("Overview"));
  press(&window, "projectsNetworkOverviewOpen");
  QMessageBox* confirm = messageBox(QStringLiteral("Open hydraulic network"));
  ASSERT_NE(confirm, nullptr);
  click(boxButton(confirm, QStringLiteral("Open network")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (window.draftEditing() && !window.networkOpenInProgress() &&
                window.networkModel()->logicalEditCaptureEnabled()) ||
               window.draftBlocked();
      },
      60000));
  ASSERT_FALSE(window.draftBlocked()) << window.statusBar()->currentMessage().toStdString();
}

// The HEAD's saved draft committed from its HEAD tab with `message`; the page's box answered.
void commitFromHeadTab(velto::app::MainWindow& window, ProjectsSteps& steps, const QString& head,
                       const QString& message) {
  openPage(window, QStringLiteral("Servers and projects"));
  clickRow(steps.page->headsTree(), head);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return steps.page->currentSelectionKind() == ProjectsWidget::Head; }, 5000));
  clickTab(steps.inspectorTabs(), QStringLiteral("HEAD"));
  auto* text = shown<QPlainTextEdit>(&window, "projectsRevisionCommitMessage");
  ASSERT_NE(text, nullptr);
  QTest::mouseClick(text->viewport(), Qt::LeftButton);
  QTest::keyClicks(text, message);
  press(&window, "projectsHeadInspectorCommit");
  QMessageBox* committed = messageBox(QStringLiteral("Committed"));
  ASSERT_NE(committed, nullptr);
  click(committed->buttons().first());
}

// The row of the Junctions page whose ID is `id`, clicked: the inspector shows that junction.
void inspectJunction(WindowDay& day, const QString& id) {
  openPage(*day.window, QStringLiteral("Junctions"));
  auto* junctions = qobject_cast<JunctionsWidget*>(day.window->navigationPages()->currentWidget());
  ASSERT_NE(junctions, nullptr);
  QTableView* table = junctions->tableView();
  QModelIndex row;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int r = 0; r < table->model()->rowCount(); ++r) {
          if (table->model()->index(r, 0).data().toString() == id)
            row = table->model()->index(r, 1);
        }
        return row.isValid();
      },
      15000))
      << id.toStdString();
  table->scrollTo(row);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.inspectedName() == id; }, 15000))
      << day.inspectedName().toStdString();
}

QLineEdit* inspectorName(WindowDay& day) {
  velto::app::EntityInspectorWidget* shownInspector = day.inspector()->currentInspector();
  return shownInspector ? shownInspector->findChild<QLineEdit*>(QStringLiteral("entityInspectorName"))
                        : nullptr;
}

// Renames the inspected junction to `name` and waits until the draft saved it.
void renameInspected(WindowDay& day, const QString& name) {
  QLineEdit* field = inspectorName(day);
  ASSERT_NE(field, nullptr);
  typeInto(field, name);
  QTest::keyClick(field, Qt::Key_Return);
  auto* status = day.window->toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return day.inspectedName() == name && status->text() == QStringLiteral("Autosaved"); }, 30000))
      << status->text().toStdString();
  ASSERT_FALSE(day.window->draftBlocked());
}

// The export's file chooser answers `path`, as the user's choice (a replacement confirmed).
void exportTo(velto::app::MainWindow& window, const QString& path) {
  velto::app::SimulationManagerServices services = velto::app::defaultSimulationManagerServices();
  services.chooseExportFile = [path](QWidget*, const QString&) { return path; };
  window.simulation()->setServices(services);
}

// Export network… onto a full disk: over a file that is there, and under a new name. Each is told
// with its reason, and neither leaves anything but what was there.
TEST(FirstDay, AnExportOntoAFullDiskSaysSoAndKeepsTheOldFile) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-export-");
  const velto::test::SmallDisk disk(scratchDir.path() / "disk", "64m");
  if (!disk.mounted())
    GTEST_SKIP() << "no small file system of its own here: " << disk.why();
  const QDir folder(QString::fromStdString(disk.path().string()));
  const QString existing = folder.filePath(QStringLiteral("net3-export.inp"));
  const QByteArray before = QByteArray(16000, 'x');
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(before), before.size());
  }
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  window.networkModel()->replaceNetworkHydraulic(velto::test::sharedNetworkModel(QStringLiteral("Net3.inp")),
                                                 {});
  ASSERT_TRUE(disk.fill());
  const struct {
    QString path;
    const char* told;
  } exports[] = {
      {existing,
       "Could not write the INP file: the disk is full. Free some space on it, then export again; the "
       "existing file was left as it was."},
      {folder.filePath(QStringLiteral("net3-new.inp")),
       "Could not write the INP file: the disk is full. Free some space on it, then export again; no file "
       "was "
       "made."},
  };
  for (const auto& e : exports) {
    SCOPED_TRACE(e.path.toStdString());
    exportTo(window, e.path);
    press<QToolButton>(&window, "toolbarExportEpanet");
    QMessageBox* failed = messageBox(QStringLiteral("EPANET export failed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text(), QString::fromUtf8(e.told));
    click(failed->buttons().first());
  }
  QFile kept(existing);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), before);
  EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral(".filler"), QStringLiteral("net3-export.inp")}));

  // Room again: the same export replaces the file.
  disk.empty();
  exportTo(window, existing);
  press<QToolButton>(&window, "toolbarExportEpanet");
  QFile replaced(existing);
  ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
  EXPECT_TRUE(replaced.readAll().contains("[JUNCTIONS]"));
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Export network… over a file of two names and into a FIFO a program reads: the export writes the
// file itself, as the toolkit's writers do, so both names hold the new network and the FIFO stays
// a FIFO that got it.
TEST(FirstDay, AnExportOverASecondNameOrIntoAFifoWritesTheFileItself) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-export-links-");
  const QDir folder(QString::fromStdString(scratchDir.path().string()));
  const QString linked = folder.filePath(QStringLiteral("net3.inp"));
  const QString second = folder.filePath(QStringLiteral("net3-second-name.inp"));
  {
    QFile file(linked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("an earlier export\n"), 18);
  }
  ASSERT_EQ(::link(linked.toLocal8Bit().constData(), second.toLocal8Bit().constData()), 0);
  const QString fifo = folder.filePath(QStringLiteral("net3-pipe.inp"));
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  window.networkModel()->replaceNetworkHydraulic(velto::test::sharedNetworkModel(QStringLiteral("Net3.inp")),
                                                 {});
  exportTo(window, linked);
  press<QToolButton>(&window, "toolbarExportEpanet");
  const auto contents = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  EXPECT_TRUE(contents(linked).contains("[JUNCTIONS]"));
  EXPECT_EQ(contents(second), contents(linked)) << "the second name kept the earlier export";

  QByteArray received;
  std::thread reader([&] { received = contents(fifo); });
  exportTo(window, fifo);
  press<QToolButton>(&window, "toolbarExportEpanet");
  reader.join();
  EXPECT_TRUE(received.contains("[JUNCTIONS]"));
  struct stat st {};
  EXPECT_TRUE(::stat(fifo.toLocal8Bit().constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << "no longer a FIFO";
  EXPECT_EQ(folder.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("net3-pipe.inp"), QStringLiteral("net3-second-name.inp"),
                         QStringLiteral("net3.inp")}));
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Commit pressed on the HEAD tab of `head` with `message` typed; the box it shows, title and text.
std::pair<QString, QString> pressCommit(velto::app::MainWindow& window, ProjectsSteps& steps,
                                        const QString& head, const QString& message) {
  openPage(window, QStringLiteral("Servers and projects"));
  clickRow(steps.page->headsTree(), head);
  clickTab(steps.inspectorTabs(), QStringLiteral("HEAD"));
  auto* text = shown<QPlainTextEdit>(&window, "projectsRevisionCommitMessage");
  EXPECT_NE(text, nullptr);
  if (text == nullptr)
    return {};
  QTest::mouseClick(text->viewport(), Qt::LeftButton);
  QTest::keyClicks(text, message);
  press(&window, "projectsHeadInspectorCommit");
  QMessageBox* box = messageBox();
  if (box == nullptr)
    return {};
  const std::pair<QString, QString> told{box->windowTitle(), box->text()};
  click(box->buttons().first());
  return told;
}

// The program started again (its database service made anew): Commit of `head` pressed, and
// the box it shows.
std::pair<QString, QString> commitAfterARestart(const QString& databaseDirectory, const QString& head,
                                                const QString& message) {
  velto::map_server::stopEmbeddedZoftaServices();
  std::pair<QString, QString> told;
  {
    WindowDay day(true);
    velto::app::MainWindow& window = *day.window;
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    ProjectsSteps steps{&window, window.projectsPage(), databaseDirectory};
    waitForHeadListed(steps.page, head);
    told = pressCommit(window, steps, head, message);
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(QApplication::exec(), 0);
  }
  velto::map_server::stopEmbeddedZoftaServices();
  return told;
}

// A commit on a full disk, as a user meets it: the home (drafts, Commit intents) and the database
// on one small file system, filled but a little room before Commit is clicked (each room stops the
// commit at another step). The window says once that the disk is full and what to do; a database
// that stopped taking changes says so on its page and in the HEAD's summary. Once space is back
// and the program started again (its database service made anew), the draft commits.
TEST(FirstDay, ACommitOnAFullDiskSaysWhatToDoAndTheDraftCommitsAfterARestart) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  const QString databaseFull = QStringLiteral(
      "The disk that holds the database is full. Free space on it, then try again; nothing the database "
      "confirmed before is lost.");
  const QString databaseStopped = QStringLiteral(
      "The disk that holds the database is full, so the database stopped taking changes. Free some space on "
      "that disk, then quit VELTO and start it again; your draft is kept, and nothing the database confirmed "
      "is lost.");
  const QString localFull = QStringLiteral(
      "Commit not sent: the disk of this computer is full. Free some space on it, then commit again; the "
      "draft is kept");
  bool stoppedSeen = false;
  const struct {
    std::uintmax_t room;
    bool home;  // the home's data (drafts, Commit intents) on the small disk too
  } rounds[] = {{0, true}, {0, false}, {16384, false}, {65536, false}};
  for (const auto& [room, home] : rounds) {
    SCOPED_TRACE("room " + std::to_string(room) + (home ? " with the home" : " for the database alone"));
    const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-full-");
    const velto::test::SmallDisk disk(scratchDir.path() / "disk", "64m");
    if (!disk.mounted())
      GTEST_SKIP() << "no small file system of its own here: " << disk.why();
    const velto::test::ScopedEnv data("XDG_DATA_HOME",
                                      (home ? disk.path() / "share" : scratchDir.path() / "share").string());
    const QString root = QString::fromStdString(disk.path().string());
    const QString head = QStringLiteral("Full / main");
    {
      WindowDay day;
      velto::app::MainWindow& window = *day.window;
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      ProjectsSteps steps{&window, window.projectsPage(), root + QStringLiteral("/drafts")};
      steps.headFromFile(QStringLiteral("Full"), "Net1.inp");
      ASSERT_FALSE(window.draftEditing());
      ASSERT_TRUE(disk.fill(room));

      const auto [title, text] = pressCommit(window, steps, head, QStringLiteral("On a full disk"));
      EXPECT_TRUE(title == QLatin1String("Commit not started") ||
                  title == QLatin1String("Commit not confirmed"))
          << title.toStdString();
      EXPECT_TRUE(text == databaseFull || text == databaseStopped || text == localFull) << text.toStdString();
      if (text == databaseStopped) {
        stoppedSeen = true;
        // The HEAD says it too, where its greyed Commit is.
        auto* status = shown<QLabel>(&window, "projectsRevisionStatus");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return status->text() == "Status: Unavailable. " + databaseStopped; }, 30000))
            << status->text().toStdString();
        clickRow(steps.page->explorerTree(), QString::fromUtf8("\u265b My drafts"));
        auto* reason = shown<QLabel>(&window, "projectsDatabaseHealthReason");
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->text(), databaseStopped);
        screenshot(&window, QStringLiteral("full-disk-01-stopped"));
      }
      disk.empty();
      QTimer::singleShot(0, &window, [&] { window.close(); });
      EXPECT_EQ(QApplication::exec(), 0);
    }
    const auto [title, text] =
        commitAfterARestart(root + QStringLiteral("/drafts"), head, QStringLiteral("Room again"));
    EXPECT_TRUE(title == QLatin1String("Committed") || title == QLatin1String("Commit recovered"))
        << title.toStdString() << ": " << text.toStdString();
  }
  EXPECT_TRUE(stoppedSeen) << "no room stopped the database";
}

// A database that stops in the middle of a commit (the branch took the revision, but the disk
// full at the flush that confirms it), as a user meets it: the first box already says that the
// database stopped, why, and how to get out; a second click says the same, never that a checkout
// is missing; started again, the window recovers the commit.
TEST(FirstDay, AStoppedDatabaseSaysSoInItsFirstMessageAndNeverAsksForACheckout) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  const QString databaseStopped = QStringLiteral(
      "The disk that holds the database is full, so the database stopped taking changes. Free some space on "
      "that disk, then quit VELTO and start it again; your draft is kept, and nothing the database confirmed "
      "is lost.");
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-stopped-");
  const velto::test::ScopedEnv data("XDG_DATA_HOME", (scratchDir.path() / "share").string());
  const QString root = QString::fromStdString((scratchDir.path() / "drafts").string());
  const QString head = QStringLiteral("Stopped / main");
  {
    WindowDay day;
    velto::app::MainWindow& window = *day.window;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ProjectsSteps steps{&window, window.projectsPage(), root};
    steps.headFromFile(QStringLiteral("Stopped"), "Net1.inp");
    ASSERT_FALSE(window.draftEditing());
    {
      velto::zofta::test::FailingFileCall disk("open", root.toStdString() + "/projects/", ENOSPC, "rename",
                                               "/refs/heads/");
      velto::zofta::sys::installBackend(&disk);
      const auto [title, text] = pressCommit(window, steps, head, QStringLiteral("Into a stop"));
      velto::zofta::sys::installBackend(nullptr);
      EXPECT_TRUE(disk.failed());
      EXPECT_EQ(title, QStringLiteral("Commit not confirmed"));
      EXPECT_EQ(text, databaseStopped);
    }
    // Space is back, but the database stays stopped until the program starts again: the HEAD says
    // so where its Commit is greyed.
    auto* status = shown<QLabel>(&window, "projectsRevisionStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return status->text() == "Status: Unavailable. " + databaseStopped; }, 30000))
        << status->text().toStdString();
    auto* commit = shown<QPushButton>(&window, "projectsHeadInspectorCommit");
    ASSERT_NE(commit, nullptr);
    EXPECT_FALSE(commit->isEnabled());
    window.repaint();
    screenshot(&window, QStringLiteral("stopped-database-01-greyed"));
    // A click that came before the page knew: the same words, never a checkout to make.
    QTimer::singleShot(0, steps.page, [&] { steps.page->commitSelectedHead(); });
    QMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Commit not started"));
    EXPECT_EQ(box->text(), databaseStopped);
    click(box->buttons().first());
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(QApplication::exec(), 0);
  }
  const auto [title, text] = commitAfterARestart(root, head, QStringLiteral("Started again"));
  EXPECT_EQ(title, QStringLiteral("Commit recovered")) << text.toStdString();
}

// A committed branch edited again: the History dock shows its commit as a jump it will not take,
// says why when it is clicked, and editing goes on. Editing stopped, the inspector takes no edit
// and says so. A restart opens the draft again as it was, with nothing left to replay.
// Where the network's nodes stand on the map, as the user sees them.
QRectF networkOnScreen(const WindowDay& day) {
  QRectF box;
  for (const velto::app::NetworkRenderNode& node :
       day.window->networkModel()->networkRenderSnapshot().nodes) {
    const QPointF p = day.onScreen(node.coordinate);
    box = box.isNull() ? QRectF(p, QSizeF(0.001, 0.001)) : box.united(QRectF(p, QSizeF(0.001, 0.001)));
  }
  return box;
}

// The network fills the map and stands in its middle.
void expectFilledAndCentred(const WindowDay& day, const char* when) {
  const QRectF map(QPointF(0, 0), QSizeF(day.surface()->size()));
  const QRectF network = networkOnScreen(day);
  const auto told = [&] {
    return std::string(when) + ": network " + std::to_string(network.left()) + "," +
           std::to_string(network.top()) + " " + std::to_string(network.width()) + "x" +
           std::to_string(network.height()) + " in map " + std::to_string(map.width()) + "x" +
           std::to_string(map.height());
  };
  EXPECT_TRUE(map.contains(network)) << told();
  EXPECT_TRUE(network.width() > 0.5 * map.width() || network.height() > 0.5 * map.height()) << told();
  EXPECT_LT(std::abs(network.center().x() - map.center().x()), 0.05 * map.width()) << told();
  EXPECT_LT(std::abs(network.center().y() - map.center().y()), 0.05 * map.height()) << told();
}

// After a restart, a HEAD opened from the Projects page fills the map, wherever the map stood; the
// network stays whole in the middle while the right-hand docks close and open again.
TEST(FirstDay, AHeadOpenedAfterARestartFillsTheMapAndStaysInItsMiddleAsTheDocksGoAndCome) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-db-");
  const QString scratch = QString::fromStdString(scratchDir.string());
  const QString head = QStringLiteral("Plain / main");
  {
    WindowDay day;
    velto::app::MainWindow& window = *day.window;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ProjectsSteps steps{&window, window.projectsPage(), scratch + QStringLiteral("/drafts")};
    steps.headFromFile(QStringLiteral("Plain"), "Net6.inp");
  }

  WindowDay day(true);
  velto::app::MainWindow& window = *day.window;
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ProjectsWidget* page = window.projectsPage();
  waitForHeadListed(page, head);
  openHeadForEditing(window, page, head);
  ASSERT_EQ(window.navigationPages()->currentWidget(), window.mapWorkspacePage());
  day.mapShot(QStringLiteral("fit-01-opened"));
  expectFilledAndCentred(day, "opened");

  // The sidebar key closes the right-hand docks and opens them again.
  const int opened = day.surface()->width();
  QTest::keyClick(&window, Qt::Key_Tab, Qt::MetaModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.surface()->width() > opened; }, 5000)) << "the docks stay";
  day.mapShot(QStringLiteral("fit-02-docks-closed"));
  expectFilledAndCentred(day, "docks closed");
  QTest::keyClick(&window, Qt::Key_Tab, Qt::MetaModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.surface()->width() == opened; }, 5000))
      << day.surface()->width() << " after " << opened;
  day.mapShot(QStringLiteral("fit-03-docks-open"));
  expectFilledAndCentred(day, "docks open again");

  // Once the user has moved the map, a dock that goes leaves the map where the user put it. The
  // drag takes its time as a hand's does (QTest's delay only stamps the events), and the sidebar
  // key comes once the map has come to rest: the drag's fling is as long as the drag was fast.
  QWindow* native = day.surface()->mapView().nativeInputWindow();
  ASSERT_NE(native, nullptr);
  const auto at = [&](QPoint point) { return native->mapFromGlobal(day.surface()->mapToGlobal(point)); };
  const QPoint from(40, day.surface()->height() - 120);
  const velto::map::MapModel& view = *window.mapViewModel();
  const velto::map::MapWidget* navigation = window.monitorContainer()->mapWidget();
  const double lonBefore = view.centerLon();
  QTest::mousePress(native, Qt::LeftButton, {}, at(from));
  for (int step = 1; step <= 8; ++step) {
    QTest::qWait(20);
    QTest::mouseMove(native, at(from + QPoint(10 * step, -5 * step)), 20);
  }
  QTest::qWait(20);
  QTest::mouseRelease(native, Qt::LeftButton, {}, at(from + QPoint(80, -40)), 20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.centerLon() != lonBefore; }, 5000)) << "the drag did not pan";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !navigation->flingActive(); }, 5000)) << "the map goes on moving";
  QTest::qWait(300);
  const double lon = view.centerLon();
  const double lat = view.centerLat();
  const double zoom = view.view2dContinuousZoom();
  QTest::keyClick(&window, Qt::Key_Tab, Qt::MetaModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.surface()->width() > opened; }, 5000)) << "the docks stay";
  QTest::qWait(300);
  EXPECT_EQ(view.centerLon(), lon);
  EXPECT_EQ(view.centerLat(), lat);
  EXPECT_EQ(view.view2dContinuousZoom(), zoom);
  QTest::keyClick(&window, Qt::Key_Tab, Qt::MetaModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return day.surface()->width() == opened; }, 5000));

  press(&window, "personalDraftStopEditing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

TEST(FirstDay, ACommitIsNotAJumpOverUncommittedEditsAndAStoppedDraftTakesNoEdits) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-db-");
  const QString scratch = QString::fromStdString(scratchDir.string());
  const QString head = QStringLiteral("Ridge / main");
  {
    WindowDay day;
    velto::app::MainWindow& window = *day.window;
    ToldBoxes boxes;
    boxes.listen(window);
    ProjectsWidget* page = window.projectsPage();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ProjectsSteps steps{&window, page, scratch + QStringLiteral("/drafts")};
    steps.headFromFile(QStringLiteral("Ridge"), "Net1.inp");

    // One rename, committed; then one more, saved but not committed.
    openHeadForEditing(window, page, head);
    inspectJunction(day, QStringLiteral("11"));
    renameInspected(day, QStringLiteral("A"));
    press(&window, "personalDraftStopEditing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
    commitFromHeadTab(window, steps, head, QStringLiteral("Renamed 11"));
    openHeadForEditing(window, page, head);
    inspectJunction(day, QStringLiteral("A"));
    renameInspected(day, QStringLiteral("B"));

    // The commit's row reads as disabled and its tool tip says why.
    press<QToolButton>(&window, "toolbarHistoryButton");
    velto::app::HistoryDock* dock = window.historyPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock->isVisible(); }, 5000));
    QListWidget* rows = dock->timeline();
    QListWidgetItem* commit = nullptr;
    const QString why = QStringLiteral("Commit or discard the draft's changes before jumping to a commit.");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          commit = nullptr;
          for (int i = 0; i < rows->count(); ++i) {
            if (rows->item(i)->data(velto::app::HistoryDock::ActionRole).toString() ==
                QStringLiteral("commit"))
              commit = rows->item(i);
          }
          return commit != nullptr && commit->toolTip().contains(why);
        },
        30000))
        << (commit ? commit->toolTip().toStdString() : std::string("no commit row"));
    EXPECT_EQ(commit->foreground().color(), rows->palette().color(QPalette::Disabled, QPalette::Text));
    screenshot(&window, QStringLiteral("traps-01-commit-row"));

    // Clicked all the same: the reason, no step, editing on, the draft saved as it was.
    rows->scrollToItem(commit);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(commit).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.told.isEmpty(); }, 5000));
    ASSERT_EQ(boxes.told.size(), 1) << boxes.told.join('\n').toStdString();
    EXPECT_TRUE(boxes.told.first().startsWith(QStringLiteral("History step not taken: ")))
        << boxes.told.first().toStdString();
    EXPECT_TRUE(boxes.told.first().contains(why)) << boxes.told.first().toStdString();
    QTest::qWait(700);
    EXPECT_TRUE(window.draftEditing());
    EXPECT_FALSE(window.draftBlocked()) << window.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(window.networkModel()->logicalEditCaptureEnabled());
    auto* status = window.toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus"));
    EXPECT_EQ(status->text(), QStringLiteral("Autosaved"));
    EXPECT_EQ(day.inspectedName(), QStringLiteral("B"));
    EXPECT_EQ(boxes.told.size(), 1) << boxes.told.join('\n').toStdString();

    // The Projects page keeps its whole width: the History dock and the inspector go while it is
    // shown and come back on the page that uses them.
    ASSERT_TRUE(day.inspector()->isVisible());
    openPage(window, QStringLiteral("Servers and projects"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dock->isVisible() && !day.inspector()->isVisible(); }, 5000));
    screenshot(&window, QStringLiteral("traps-02-projects-page"));
    openPage(window, QStringLiteral("Junctions"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->isVisible() && day.inspector()->isVisible(); }, 5000));

    // Editing stopped: a name typed into the inspector is not taken, the field shows the network's
    // name again and the status bar says why.
    press(&window, "personalDraftStopEditing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
    EXPECT_EQ(status->text(), QStringLiteral("Read-only · Not editing"));
    inspectJunction(day, QStringLiteral("B"));
    // The inspector shows the junction anew once the refusal is told.
    QPointer<QLineEdit> name = inspectorName(day);
    ASSERT_FALSE(name.isNull());
    typeInto(name, QStringLiteral("C"));
    if (!name.isNull())
      QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return day.inspectedName() == QStringLiteral("B"); }, 5000))
        << day.inspectedName().toStdString();
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("read-only")))
        << window.statusBar()->currentMessage().toStdString();
    bool renamed = false;
    for (const auto& junction : window.networkModel()->networkHydraulic().nodes_junctions)
      renamed = renamed || junction.id == QStringLiteral("C");
    EXPECT_FALSE(renamed);
    screenshot(&window, QStringLiteral("traps-03-read-only"));
  }

  // The program again, in the same home: the HEAD opens for editing at once, as it was left.
  WindowDay day(true);
  velto::app::MainWindow& window = *day.window;
  ToldBoxes boxes;
  boxes.listen(window);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ProjectsWidget* page = window.projectsPage();
  waitForHeadListed(page, head);
  openHeadForEditing(window, page, head);
  inspectJunction(day, QStringLiteral("B"));
  QTest::qWait(700);
  EXPECT_FALSE(window.draftBlocked());
  EXPECT_TRUE(boxes.told.isEmpty()) << boxes.told.join('\n').toStdString();
  auto* status = window.toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus"));
  EXPECT_EQ(status->text(), QStringLiteral("Autosaved"));
  press(&window, "personalDraftStopEditing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// The tool bar's branch selector opens the branch chosen, after the same box as the Projects
// page's Open, and names the branch being edited whatever the page has selected. Another
// project's HEAD shown on the page leaves the bar on the project edited; another project chosen
// in the bar is offered for opening, and the bar names the one edited again once the offer is
// declined or the user moves on without choosing a branch.
TEST(FirstDay, TheToolBarsBranchChoiceOpensThatBranchAndNamesTheBranchBeingEdited) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-db-");
  const QString scratch = QString::fromStdString(scratchDir.string());
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  ProjectsWidget* page = window.projectsPage();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ProjectsSteps steps{&window, page, scratch + QStringLiteral("/drafts")};
  steps.createPersonalDatabase(QStringLiteral("My drafts"));
  steps.createProject(QStringLiteral("Forks"));
  steps.importIntoHead(QStringLiteral("Forks / main"),
                       QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
  // After the Commit and the new branch the keyboard stays on the page, not in the footer.
  const auto keyboardOnPage = [&] {
    return QTest::qWaitFor(
        [&] { return window.focusWidget() != nullptr && page->isAncestorOf(window.focusWidget()); }, 5000);
  };
  commitFromHeadTab(window, steps, QStringLiteral("Forks / main"), QStringLiteral("Imported"));
  EXPECT_TRUE(keyboardOnPage()) << (window.focusWidget() ? window.focusWidget()->objectName().toStdString()
                                                         : std::string("nothing"));
  // A second branch of the project, made from the project's row in the explorer.
  {
    QTreeWidget* explorer = page->explorerTree();
    const QString wanted = QStringLiteral("p:") + page->currentProject()->key;
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(explorer); *it; ++it) {
      if ((*it)->data(0, Qt::UserRole).toString() == wanted)
        row = *it;
    }
    ASSERT_NE(row, nullptr);
    explorer->scrollToItem(row);
    QTest::mouseClick(explorer->viewport(), Qt::LeftButton, {}, explorer->visualItemRect(row).center());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Project; }, 5000));
  press(&window, "projectsInspectorOverviewCreateBranch");
  typeInto(shown<QLineEdit>(&window, "projectsBranchCreationName"), QStringLiteral("variant-a"));
  press(&window, "projectsCreationConfirm");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return page->currentProject() && page->currentProject()->branches.size() == 2; }, 30000));
  EXPECT_TRUE(keyboardOnPage()) << (window.focusWidget() ? window.focusWidget()->objectName().toStdString()
                                                         : std::string("nothing"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->headsTree()->topLevelItemCount() == 2; }, 30000));
  openHeadForEditing(window, page, QStringLiteral("Forks / variant-a"));

  auto* branches = window.toolBar()->findChild<QComboBox*>(QStringLiteral("toolbarBranchSelector"));
  ASSERT_NE(branches, nullptr);
  QLabel* editing = window.historyPanel()->contextLabel();
  EXPECT_EQ(branches->currentText(), QStringLiteral("variant-a"));
  EXPECT_TRUE(editing->text().endsWith(QStringLiteral("/ variant-a"))) << editing->text().toStdString();

  // Choosing "main" asks first; cancelled, the bar names variant-a again, which stays open.
  choose(branches, QStringLiteral("main"), false);
  QMessageBox* confirm = messageBox(QStringLiteral("Open hydraulic network"));
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(confirm->text().contains(QStringLiteral("Branch: main"))) << confirm->text().toStdString();
  click(boxButton(confirm, QStringLiteral("Cancel")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return branches->currentText() == QStringLiteral("variant-a"); }, 5000))
      << branches->currentText().toStdString();
  EXPECT_TRUE(window.draftEditing());
  EXPECT_TRUE(editing->text().endsWith(QStringLiteral("/ variant-a"))) << editing->text().toStdString();

  // Confirmed: main is opened for editing and the bar names it.
  choose(branches, QStringLiteral("main"), false);
  confirm = messageBox(QStringLiteral("Open hydraulic network"));
  ASSERT_NE(confirm, nullptr);
  click(boxButton(confirm, QStringLiteral("Open network")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (window.draftEditing() && !window.networkOpenInProgress() &&
                editing->text().endsWith(QStringLiteral("/ main"))) ||
               window.draftBlocked();
      },
      60000))
      << editing->text().toStdString();
  ASSERT_FALSE(window.draftBlocked());
  EXPECT_EQ(branches->currentText(), QStringLiteral("main"));

  // Another branch selected on the Projects page, not opened: the bar still names main, and the
  // Editable HEADs list marks main's HEAD as the one open.
  openPage(window, QStringLiteral("Servers and projects"));
  const auto headRow = [&](const QString& head) {
    const QList<QTreeWidgetItem*> found =
        page->headsTree()->findItems(head, Qt::MatchStartsWith | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
  };
  ASSERT_NE(headRow(QStringLiteral("Forks / main")), nullptr);
  EXPECT_TRUE(headRow(QStringLiteral("Forks / main"))->font(0).bold());
  EXPECT_FALSE(headRow(QStringLiteral("Forks / variant-a"))->font(0).bold());
  clickRow(page->headsTree(), QStringLiteral("Forks / variant-a"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Head; }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(branches->currentText(), QStringLiteral("main"));
  screenshot(&window, QStringLiteral("traps-04-tool-bar-branch"));

  // Another project made and its HEAD shown on the page while Forks / main is edited: only
  // browsed, so the bar stays on Forks / main.
  auto* projects = window.toolBar()->findChild<QComboBox*>(QStringLiteral("toolbarProjectSelector"));
  ASSERT_NE(projects, nullptr);
  const auto names = [&](const QString& project, const QString& branch) {
    return [&, project, branch] {
      return projects->currentText() == QStringLiteral("My drafts / ") + project &&
             branches->currentText() == branch && editing->text().contains(project);
    };
  };
  const auto shownInBar = [&] {
    return (projects->currentText() + QStringLiteral(" | ") + branches->currentText() +
            QStringLiteral(" | ") + editing->text())
        .toStdString();
  };
  clickRow(page->explorerTree(), QStringLiteral("♛ My drafts"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Database; }, 5000));
  steps.createProject(QStringLiteral("Basin"));
  steps.importIntoHead(QStringLiteral("Basin / main"),
                       QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
  EXPECT_TRUE(names(QStringLiteral("Forks"), QStringLiteral("main"))()) << shownInBar();
  clickRow(page->headsTree(), QStringLiteral("Basin / main"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Head; }, 5000));
  QTest::qWait(100);
  EXPECT_TRUE(names(QStringLiteral("Forks"), QStringLiteral("main"))()) << shownInBar();
  screenshot(&window, QStringLiteral("traps-05-tool-bar-while-browsing"));

  // Basin chosen in the bar: its one branch is offered; declined, the bar names Forks / main again.
  choose(projects, QStringLiteral("My drafts / Basin"), false);
  confirm = messageBox(QStringLiteral("Open hydraulic network"));
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(confirm->text().startsWith(QStringLiteral("Project: My drafts / Basin\nBranch: main")))
      << confirm->text().toStdString();
  click(boxButton(confirm, QStringLiteral("Cancel")));
  ASSERT_TRUE(QTest::qWaitFor(names(QStringLiteral("Forks"), QStringLiteral("main")), 5000)) << shownInBar();
  EXPECT_TRUE(window.draftEditing());

  // With Basin / main open, Forks chosen in the bar lists its two branches for the choice and
  // opens nothing; the user moves on with the Tab key and the bar names Basin / main again.
  openHeadForEditing(window, page, QStringLiteral("Basin / main"));
  ASSERT_TRUE(QTest::qWaitFor(names(QStringLiteral("Basin"), QStringLiteral("main")), 5000)) << shownInBar();
  choose(projects, QStringLiteral("My drafts / Forks"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return branches->findText(QStringLiteral("variant-a")) > 0; }, 5000));
  QTest::qWait(200);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(qobject_cast<QMessageBox*>(top) && top->isVisible()) << "an open was asked for";
  }
  EXPECT_EQ(branches->currentIndex(), 0) << "no branch is chosen yet: " << shownInBar();
  // Tab leads from the project selector to the branch selector, and from there on.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), branches);
  EXPECT_EQ(projects->currentText(), QStringLiteral("My drafts / Forks")) << "the choice goes on";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor(names(QStringLiteral("Basin"), QStringLiteral("main")), 5000)) << shownInBar();
  EXPECT_TRUE(window.draftEditing());
  screenshot(&window, QStringLiteral("traps-06-tool-bar-choice-left"));

  press(&window, "personalDraftStopEditing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000));
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Opens a built-in example from the Projects page; waits until the model holds `junctions`.
void openExample(velto::app::MainWindow& window, const QString& name, qsizetype junctions) {
  openPage(window, QStringLiteral("Servers and projects"));
  whenShown(QStringLiteral("projectsExampleLibraryDialog"), [name](QWidget* dialog) {
    auto* examples = dialog->findChild<QListWidget*>(QStringLiteral("exampleLibraryList"));
    ASSERT_NE(examples, nullptr);
    const QList<QListWidgetItem*> rows = examples->findItems(name, Qt::MatchStartsWith);
    ASSERT_FALSE(rows.isEmpty()) << name.toStdString();
    QTest::mouseClick(examples->viewport(), Qt::LeftButton, {},
                      examples->visualItemRect(rows.first()).center());
    click(dialog->findChild<QPushButton*>(QStringLiteral("exampleLibraryOpenButton")));
  });
  press(&window, "projectsBrowseExamplesButton");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.networkModel()->networkHydraulic().nodes_junctions.size() == junctions; }, 60000));
}

// The Junctions page of the next network starts without the last one's ID filter; its ID column
// shows every ID whole and widens by a drag of its header's edge.
TEST(FirstDay, ANewNetworksTableStartsUnfilteredWithItsIdsWholeAndItsIdColumnWidens) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  openExample(window, QStringLiteral("NET3"), 92);
  openPage(window, QStringLiteral("Junctions"));
  auto* junctions = qobject_cast<JunctionsWidget*>(window.navigationPages()->currentWidget());
  ASSERT_NE(junctions, nullptr);
  QTableView* table = junctions->tableView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 92; }, 30000));
  auto* idFilter = qobject_cast<QLineEdit*>(junctions->filterBar()->control(0));
  ASSERT_NE(idFilter, nullptr);
  typeInto(idFilter, QStringLiteral("10"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return table->model()->rowCount() > 0 && table->model()->rowCount() < 92; }, 10000));

  // The next network: its junctions all listed, the filter empty.
  openExample(window, QStringLiteral("ky4"), 959);
  openPage(window, QStringLiteral("Junctions"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 959; }, 30000))
      << table->model()->rowCount();
  EXPECT_TRUE(idFilter->text().isEmpty()) << idFilter->text().toStdString();

  // Every ID fits its column, in the fixed copy as in the table.
  QTableView* fixedIds = junctions->fixedIdView();
  ASSERT_NE(fixedIds, nullptr);
  int widest = 0;
  for (int row = 0; row < table->model()->rowCount(); ++row)
    widest = std::max(
        widest, table->fontMetrics().horizontalAdvance(table->model()->index(row, 0).data().toString()));
  QHeaderView* header = table->horizontalHeader();
  EXPECT_GE(header->sectionSize(0), widest + 6);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fixedIds->columnWidth(0) == header->sectionSize(0); }, 2000))
      << fixedIds->columnWidth(0) << " " << header->sectionSize(0);
  screenshot(&window, QStringLiteral("traps-05-ids-whole"));

  // A drag of the fixed header's right edge 60 pixels to the right widens the ID column.
  QHeaderView* fixedHeader = fixedIds->horizontalHeader();
  const int before = header->sectionSize(0);
  const QPoint edge(fixedHeader->sectionSize(0) - 1, fixedHeader->height() / 2);
  QTest::mouseMove(fixedHeader->viewport(), edge);
  QTest::mousePress(fixedHeader->viewport(), Qt::LeftButton, {}, edge);
  for (int step = 1; step <= 6; ++step)
    QTest::mouseMove(fixedHeader->viewport(), edge + QPoint(10 * step, 0));
  QTest::mouseRelease(fixedHeader->viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
  EXPECT_NEAR(header->sectionSize(0), before + 60, 2);
  EXPECT_EQ(fixedIds->columnWidth(0), header->sectionSize(0));
  EXPECT_EQ(fixedIds->width(), header->sectionSize(0));
  screenshot(&window, QStringLiteral("traps-06-ids-widened"));

  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// The texts the window shows now, by the widget that shows them: labels, buttons, group box
// titles and tabs of everything visible.
QHash<const QObject*, QString> visibleTexts(QWidget* window) {
  QHash<const QObject*, QString> texts;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisible())
      continue;
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().trimmed().isEmpty())
      texts.insert(label, label->text());
    else if (auto* button = qobject_cast<QAbstractButton*>(widget);
             button && !button->text().trimmed().isEmpty())
      texts.insert(button, button->text());
    else if (auto* combo = qobject_cast<QComboBox*>(widget);
             combo && !combo->currentText().trimmed().isEmpty())
      texts.insert(combo, combo->currentText());
    else if (auto* group = qobject_cast<QGroupBox*>(widget); group && !group->title().trimmed().isEmpty())
      texts.insert(group, group->title());
    else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
      QStringList rows;
      for (QTreeWidgetItemIterator item(tree); *item; ++item)
        rows.append((*item)->text(0));
      if (!rows.join(QString()).trimmed().isEmpty())
        texts.insert(tree, rows.join(QLatin1Char('|')));
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      QStringList titles;
      for (int i = 0; i < tabs->count(); ++i)
        titles.append(tabs->tabText(i));
      if (!titles.join(QString()).trimmed().isEmpty())
        texts.insert(tabs, titles.join(QLatin1Char('|')));
    }
  }
  return texts;
}

// Through the five languages on every page of the navigation, picked from the tool bar's menu:
// no text shown in one language stays as it was in the next unless it is the English text too
// (a name, a number, a word every language shares with English).
TEST(FirstDay, EveryVisibleTextFollowsALanguageSwitchOnEveryPage) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  auto window = buildAsTheProgramDoes();
  // A project in the built-in personal database, so that the editable HEADs list has a row.
  ProjectsSteps steps{window.get(), window->projectsPage(), QString()};
  steps.createProject(QStringLiteral("Hillside"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window->projectsPage()->headsTree()->topLevelItemCount() == 1; }, 30000));
  velto::app::MainNavigationBar* bar = nullptr;
  for (QWidget* candidate : window->navigationPages()->findChildren<QWidget*>()) {
    if (auto* found = dynamic_cast<velto::app::MainNavigationBar*>(candidate))
      bar = found;
  }
  ASSERT_NE(bar, nullptr);
  const auto showPosition = [&](int position) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(position).center());
    QTest::qWait(30);
  };
  // The map's monitor mode has its product name in every language, beside the Distribution
  // Editor, and no placeholder is shown anywhere.
  const auto countMonitorNames = [](const QHash<const QObject*, QString>& texts) {
    int named = 0;
    for (const QString& text : texts) {
      EXPECT_FALSE(text.contains(QStringLiteral("Zizidiz"))) << text.toStdString();
      named += text == QLatin1String("Distribution Monitor") ? 1 : 0;
    }
    return named;
  };
  QList<QHash<const QObject*, QString>> english;
  int monitorNamed = 0;
  for (int position = 0; position < bar->itemCount(); ++position) {
    showPosition(position);
    english.append(visibleTexts(window.get()));
    monitorNamed += countMonitorNames(english.last());
  }
  EXPECT_GE(monitorNamed, 1);
  QList<QHash<const QObject*, QString>> previous = english;
  QString previousCode = QStringLiteral("en");
  int followed = 0;  // texts seen to change with a switch: the walk compared something
  for (const char* code : {"fr", "ar", "de", "es", "en"}) {
    pickLanguage(*window, QString::fromLatin1(code));
    monitorNamed = 0;
    for (int position = 0; position < bar->itemCount(); ++position) {
      showPosition(position);
      const QHash<const QObject*, QString> now = visibleTexts(window.get());
      monitorNamed += countMonitorNames(now);
      for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto before = previous[position].constFind(it.key());
        if (before == previous[position].cend() || previousCode == QLatin1String("en"))
          continue;
        const QString inEnglish = english[position].value(it.key());
        followed += *before != it.value() ? 1 : 0;
        EXPECT_FALSE(*before == it.value() && it.value() != inEnglish && !inEnglish.isEmpty())
            << it.key()->objectName().toStdString() << " (" << it.key()->metaObject()->className()
            << ") on page " << position << " still reads \"" << it.value().toStdString() << "\" of "
            << previousCode.toStdString() << " in " << code;
      }
      previous[position] = now;
    }
    EXPECT_GE(monitorNamed, 1) << code;
    screenshot(window.get(), QStringLiteral("languages-") + QString::fromLatin1(code));
    previousCode = QString::fromLatin1(code);
  }
  EXPECT_GE(followed, 200);
  window->close();
}

// The Distribution Editor's name is its language's on the Maps page's mode tab (its tool tip), and
// in French the editor's Add list names the tank and the reservoir apart ("Réservoir" and "Bâche",
// the French manual's words for the storage tank and the fixed-head source).
TEST(FirstDay, TheEditorsModeAndItsAddListReadInTheChosenLanguage) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  auto window = buildAsTheProgramDoes();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const struct {
    const char* code;
    const char* editor;
  } languages[] = {{"de", "Verteilnetz-Editor"},
                   {"fr", "Éditeur de distribution"},
                   {"ar", "محرر شبكة التوزيع"},
                   {"en", "Distribution Editor"}};
  // The editor shown first, then each language picked while it stays on screen.
  chooseMapMode(*window, 1);
  QTabBar* modes = nullptr;
  for (auto* tabs : window->mapWorkspacePage()->findChildren<QTabBar*>(QStringLiteral("mapModeTabs"))) {
    if (tabs->isVisible())
      modes = tabs;
  }
  ASSERT_NE(modes, nullptr);
  for (const auto& language : languages) {
    SCOPED_TRACE(language.code);
    pickLanguage(*window, QString::fromLatin1(language.code));
    EXPECT_EQ(modes->tabToolTip(1), QString::fromUtf8(language.editor));
    if (QLatin1String(language.code) != QLatin1String("fr"))
      continue;
    auto* menu = window->findChild<velto::map::MapEditorMenuWidget*>();
    ASSERT_NE(menu, nullptr);
    QStringList tools;
    for (QRadioButton* tool : menu->findChildren<QRadioButton*>())
      tools << tool->text();
    screenshot(window.get(), QStringLiteral("languages-fr-editor-add-list"));
    const auto named = [&](const QString& word) {
      // Each tool reads "[key] name".
      return std::count_if(tools.cbegin(), tools.cend(), [&](const QString& text) {
        return text.mid(text.indexOf(QStringLiteral("] ")) + 2) == word;
      });
    };
    EXPECT_EQ(named(QStringLiteral("Réservoir")), 1) << tools.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(named(QStringLiteral("Bâche")), 1) << tools.join(QStringLiteral(" | ")).toStdString();
  }
  window->close();
}

// ---- Texts that keep their places ----

// The Keyboard Shortcuts page of the window at its narrowest: its header shows the whole settings
// path, every line inside the page, and the Windows key reads "Win" in the field, in the default
// and in the message after the user presses it.
TEST(FirstDay, TheShortcutsPageShowsTheWholeSettingsPathAndTheWindowsKey) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.resize(window.minimumSize());
  openPage(window, QStringLiteral("Settings"));
  auto* pages = shown<QListWidget>(&window, "settingsPageList");
  ASSERT_NE(pages, nullptr);
  const QList<QListWidgetItem*> rows =
      pages->findItems(QStringLiteral("Keyboard Shortcuts"), Qt::MatchExactly);
  ASSERT_EQ(rows.size(), 1);
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(rows.first()).center());
  auto* description = shown<QPlainTextEdit>(&window, "shortcutsDescription");
  ASSERT_NE(description, nullptr);
  QTest::qWait(50);
  EXPECT_TRUE(description->toPlainText().contains(guiConfigStoreLocation()))
      << description->toPlainText().toStdString();
  const int lines = velto::test::expectLinesInside(description);
  EXPECT_GE(description->height(), lines * description->fontMetrics().lineSpacing());
  screenshot(&window, QStringLiteral("texts-01-shortcuts"));

  auto* shortcuts = shown<QTreeWidget>(&window, "shortcutTree");
  ASSERT_NE(shortcuts, nullptr);
  const QList<QTreeWidgetItem*> sidebar =
      shortcuts->findItems(QStringLiteral("Toggle right sidebar"), Qt::MatchExactly | Qt::MatchRecursive, 0);
  ASSERT_EQ(sidebar.size(), 1);
  auto* field = qobject_cast<QKeySequenceEdit*>(shortcuts->itemWidget(sidebar.first(), 1));
  ASSERT_NE(field, nullptr);
  auto* typed = field->findChild<QLineEdit*>();
  ASSERT_NE(typed, nullptr);
  const auto seenInRow = [&] {
    QStringList texts{typed->text()};
    for (int column = 0; column < shortcuts->columnCount(); ++column)
      texts << sidebar.first()->text(column) << sidebar.first()->toolTip(column);
    return texts.join(QLatin1Char('|'));
  };
  EXPECT_EQ(typed->text(), QStringLiteral("Win+Tab"));
  EXPECT_FALSE(seenInRow().contains(QStringLiteral("Meta"))) << seenInRow().toStdString();
  shortcuts->scrollToItem(sidebar.first());
  QTest::mouseClick(typed, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_Tab, Qt::MetaModifier);
  auto* status = shown<QLabel>(&window, "statusLabel");
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return status->text() == QStringLiteral("Toggle right sidebar set to Win+Tab."); }, 5000))
      << status->text().toStdString();
  EXPECT_EQ(typed->text(), QStringLiteral("Win+Tab"));
  EXPECT_FALSE(seenInRow().contains(QStringLiteral("Meta"))) << seenInRow().toStdString();

  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Where the glyph of each character of `line` starts on screen, from the left, when the line is
// laid out in `font` as a label lays it out (its direction taken from its text); -1 for a
// character without a glyph (a direction mark).
QList<qreal> glyphLefts(const QString& line, const QFont& font) {
  QTextLayout layout(line, font);
  QTextOption option;
  option.setTextDirection(Qt::LayoutDirectionAuto);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QList<qreal> lefts;
  for (int i = 0; i < line.size(); ++i) {
    const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
    const bool drawn = !runs.isEmpty() && !runs.first().positions().isEmpty() &&
                       line.at(i).category() != QChar::Other_Format;
    lefts.append(drawn ? runs.first().positions().first().x() : -1.0);
  }
  return lefts;
}

// Whether the characters [from, to) of `line` are drawn left to right in their order and side by
// side: no other character of the line is drawn between them.
::testing::AssertionResult drawnWhole(const QString& line, const QFont& font, qsizetype from, qsizetype to) {
  const QList<qreal> lefts = glyphLefts(line, font);
  for (qsizetype i = from + 1; i < to; ++i) {
    // Equal where two letters share one glyph ("ff").
    if (lefts.at(i) < lefts.at(i - 1))
      return ::testing::AssertionFailure() << "character " << i << " drawn before the one ahead of it";
  }
  for (qsizetype i = 0; i < line.size(); ++i) {
    if ((i < from || i >= to) && lefts.at(i) > lefts.at(from) && lefts.at(i) < lefts.at(to - 1))
      return ::testing::AssertionFailure() << "character " << i << " drawn inside " << from << ".." << to;
  }
  return ::testing::AssertionSuccess();
}

// In Arabic the window keeps what reads left to right whole and in its order: every UUID of the
// branch's identity, the junction's total demand with its unit after its number, and the table's
// fixed ID column over the table's own ID column, not over the next one.
TEST(FirstDay, InArabicIdentifiersDemandUnitsAndTheIdColumnKeepTheirPlaces) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  const velto::test::ScratchDir scratchDir = velto::test::makeScratchDir("velto-first-day-arabic-");
  const QString scratch = QString::fromStdString(scratchDir.string());
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  ProjectsWidget* page = window.projectsPage();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ProjectsSteps steps{&window, page, scratch + QStringLiteral("/drafts")};
  ASSERT_NO_FATAL_FAILURE(steps.headFromFile(QStringLiteral("Lakeside"), "Net1.inp"));
  ASSERT_NO_FATAL_FAILURE(openHeadForEditing(window, page, QStringLiteral("Lakeside / main")));
  ASSERT_NO_FATAL_FAILURE(inspectJunction(day, QStringLiteral("11")));
  auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("projectsInspectorTabs"));
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(page->currentProject(), nullptr);
  const QString branchRow = QStringLiteral("b:") + page->currentProject()->branches.first().key;
  const int projectsPosition = navigationPosition(window, QStringLiteral("Servers and projects"));
  const int junctionsPosition = navigationPosition(window, QStringLiteral("Junctions"));
  ASSERT_GE(projectsPosition, 0);
  ASSERT_GE(junctionsPosition, 0);

  pickLanguage(window, QStringLiteral("ar"));
  ASSERT_TRUE(window.isRightToLeft());

  // The inspected junction's total base demand: its number, then its unit, left to right.
  {
    auto* summary = day.inspector()->currentInspector()->findChild<QLabel*>(
        QStringLiteral("entityInspectorDemandSummary"));
    ASSERT_NE(summary, nullptr);
    const QStringList lines = summary->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << summary->text().toStdString();
    const QString& total = lines.last();
    const qsizetype space = total.indexOf(QChar(0x00A0));
    ASSERT_GT(space, 0) << total.toStdString();
    qsizetype number = space;
    while (number > 0 && !total.at(number - 1).isSpace())
      --number;
    while (number < space && total.at(number).category() == QChar::Other_Format)
      ++number;
    const QList<qreal> lefts = glyphLefts(total, summary->font());
    EXPECT_GE(lefts.at(number), 0.0);
    EXPECT_LT(lefts.at(number), lefts.at(space + 1)) << total.toStdString();
  }

  // The Junctions table's fixed IDs lie exactly over its ID column, at the right in Arabic.
  {
    openPosition(window, junctionsPosition);
    auto* junctions = qobject_cast<JunctionsWidget*>(window.navigationPages()->currentWidget());
    ASSERT_NE(junctions, nullptr);
    QTableView* table = junctions->tableView();
    QTableView* fixedIds = junctions->fixedIdView();
    ASSERT_NE(fixedIds, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return table->model()->rowCount() == 9 && fixedIds->isVisible(); }, 30000));
    QTest::qWait(50);
    QHeaderView* header = table->horizontalHeader();
    const int idLeft = header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(0), 0)).x();
    const int fixedLeft = fixedIds->mapToGlobal(QPoint(0, 0)).x();
    EXPECT_NEAR(fixedLeft, idLeft, 1);
    EXPECT_EQ(fixedIds->width(), header->sectionSize(0));
    EXPECT_GT(idLeft, table->mapToGlobal(QPoint(table->width() / 2, 0)).x());
    screenshot(&window, QStringLiteral("texts-02-arabic-junctions"));
  }

  // The branch's identity, its row clicked in the explorer: each UUID stands whole, its
  // characters in their order.
  {
    openPosition(window, projectsPosition);
    QTreeWidget* explorer = page->explorerTree();
    QTreeWidgetItem* branch = nullptr;
    for (QTreeWidgetItemIterator it(explorer); *it; ++it) {
      if ((*it)->data(0, Qt::UserRole).toString() == branchRow)
        branch = *it;
    }
    ASSERT_NE(branch, nullptr);
    explorer->scrollToItem(branch);
    ASSERT_FALSE(explorer->visualItemRect(branch).isEmpty());
    QTest::mouseClick(explorer->viewport(), Qt::LeftButton, {}, explorer->visualItemRect(branch).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Branch; }, 5000))
        << page->currentSelectionKind();
    const QRegularExpression uuid(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    // The identity of the HEAD, on the inspector's tab that shows it, clicked.
    QLabel* identity = nullptr;
    QList<QLabel*> candidates;
    for (auto* label : page->findChildren<QLabel*>()) {
      const bool named = label->objectName() == QLatin1String("projectInspectorMetadata") ||
                         label->objectName() == QLatin1String("projectsRevisionIdentityFooter");
      if (named && uuid.match(label->text()).hasMatch())
        candidates.append(label);
    }
    for (QLabel* candidate : candidates) {
      for (int i = 0; i < tabs->count() && identity == nullptr; ++i) {
        if (!tabs->widget(i)->isAncestorOf(candidate))
          continue;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        if (QTest::qWaitFor([&] { return candidate->isVisible(); }, 1000))
          identity = candidate;
      }
    }
    if (identity == nullptr) {
      screenshot(&window, QStringLiteral("texts-03-arabic-branch-missing"));
      for (QLabel* candidate : candidates) {
        QStringList chain;
        for (QWidget* w = candidate; w; w = w->parentWidget())
          chain << QStringLiteral("%1(%2,%3)")
                       .arg(w->metaObject()->className(), w->objectName())
                       .arg(w->isVisible());
        std::cerr << chain.join(" < ").toStdString() << "\n";
      }
    }
    ASSERT_NE(identity, nullptr) << candidates.size() << " identity texts, none shown";
    int checked = 0;
    for (const QString& line : identity->text().split(QLatin1Char('\n'))) {
      const QRegularExpressionMatch found = uuid.match(line);
      if (!found.hasMatch())
        continue;
      ++checked;
      EXPECT_TRUE(drawnWhole(line, identity->font(), found.capturedStart(), found.capturedEnd()))
          << line.toStdString();
    }
    EXPECT_GE(checked, 1) << identity->text().toStdString();
    screenshot(&window, QStringLiteral("texts-03-arabic-branch"));
  }

  pickLanguage(window, QStringLiteral("en"));
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
  QDir(scratch).removeRecursively();
}

// ---- The Projects page ----

// With more HEADs than the Editable HEADs list shows, the list stays where the user scrolled it
// while the page reads its databases again: after a new project, after a click on a HEAD.
TEST(FirstDay, TheEditableHeadsListStaysWhereItWasScrolled) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display";
  VELTO_REQUIRE_GL();
  WindowDay day;
  velto::app::MainWindow& window = *day.window;
  ProjectsWidget* page = window.projectsPage();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ProjectsSteps steps{&window, page, QString()};
  QTreeWidget* heads = page->headsTree();
  QScrollBar* scroll = heads->verticalScrollBar();
  int made = 0;
  QString personalRow;
  for (const ProjectServerProfile& profile : page->serverProfiles()) {
    if (profile.personal)
      personalRow = QStringLiteral("s:") + profile.repositoryId;
  }
  ASSERT_FALSE(personalRow.isEmpty());
  // The personal database's row of the explorer clicked: its inspector offers a new project.
  const auto clickDatabaseRow = [&] {
    QTreeWidget* explorer = page->explorerTree();
    QTreeWidgetItem* database = nullptr;
    for (QTreeWidgetItemIterator it(explorer); *it; ++it) {
      if ((*it)->data(0, Qt::UserRole).toString() == personalRow)
        database = *it;
    }
    ASSERT_NE(database, nullptr);
    explorer->scrollToItem(database);
    QTest::mouseClick(explorer->viewport(), Qt::LeftButton, {}, explorer->visualItemRect(database).center());
  };
  const auto makeProject = [&] {
    ++made;
    ASSERT_NO_FATAL_FAILURE(clickDatabaseRow());
    // The built-in personal database may hold the HEADs of earlier walks in this home.
    const QString name = QStringLiteral("Reach %1").arg(made, 2, 10, QLatin1Char('0'));
    steps.createProject(name);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !heads->findItems(name + QStringLiteral(" / main"), Qt::MatchStartsWith, 0).isEmpty(); },
        30000));
  };
  // HEADs enough for two views of the list.
  const auto listBottom = [&] {
    const int rows = heads->topLevelItemCount();
    return rows == 0 ? 0 : heads->visualItemRect(heads->topLevelItem(rows - 1)).bottom();
  };
  while (made < 30 && listBottom() < 2 * heads->viewport()->height())
    ASSERT_NO_FATAL_FAILURE(makeProject());
  ASSERT_GT(scroll->maximum(), 0) << made << " HEADs";
  // Scrolled down a page at a time with clicks below the scroll bar's handle.
  const QPoint belowHandle(scroll->width() / 2, scroll->height() - 4);
  for (int click = 0; click < 20 && scroll->value() < scroll->maximum(); ++click)
    QTest::mouseClick(scroll, Qt::LeftButton, {}, belowHandle);
  ASSERT_EQ(scroll->value(), scroll->maximum());
  const int scrolled = scroll->value();
  ASSERT_GT(scrolled, 0);

  // A new project: the page reads its database again, the list keeps its place.
  ASSERT_NO_FATAL_FAILURE(makeProject());
  QTest::qWait(200);
  EXPECT_EQ(scroll->value(), scrolled);
  screenshot(&window, QStringLiteral("heads-01-after-create"));

  // A creation form opened and cancelled, then the keyboard taken on into the list: the list
  // neither selects a HEAD of its own nor goes back to its top.
  {
    ASSERT_NO_FATAL_FAILURE(clickDatabaseRow());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Database; }, 5000));
    press(&window, "projectsInspectorCreateProject");
    press(&window, "projectsCreationCancel");
    for (int tab = 0; tab < 80 && QApplication::focusWidget() != heads; ++tab)
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), heads);
    QTest::qWait(200);
    EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Database);
    EXPECT_TRUE(heads->selectedItems().isEmpty());
    EXPECT_EQ(scroll->value(), scrolled);
    screenshot(&window, QStringLiteral("heads-02-keyboard-in"));
  }

  // A HEAD low in the list clicked: the page reads the HEAD's network, and the row stays where the
  // user clicked it.
  QTreeWidgetItem* low = nullptr;
  for (int row = 0; row < heads->topLevelItemCount(); ++row) {
    const QRect shownRow = heads->visualItemRect(heads->topLevelItem(row));
    if (shownRow.top() >= 0 && shownRow.bottom() < heads->viewport()->height())
      low = heads->topLevelItem(row);
  }
  ASSERT_NE(low, nullptr);
  const QString lowKey = low->data(0, Qt::UserRole).toString();
  const int lowTop = heads->visualItemRect(low).top();
  const int beforeClick = scroll->value();
  QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, heads->visualItemRect(low).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Head; }, 5000));
  QTest::qWait(500);
  EXPECT_EQ(scroll->value(), beforeClick);
  QTreeWidgetItem* clicked = nullptr;
  for (int row = 0; row < heads->topLevelItemCount(); ++row) {
    if (heads->topLevelItem(row)->data(0, Qt::UserRole).toString() == lowKey)
      clicked = heads->topLevelItem(row);
  }
  ASSERT_NE(clicked, nullptr);
  EXPECT_EQ(heads->visualItemRect(clicked).top(), lowTop);
  screenshot(&window, QStringLiteral("heads-03-after-click"));

  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  velto::test::enterPrivateMountNamespace();
  return runTestsOnTheDisplay(argc, argv);
}
