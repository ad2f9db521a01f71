// A user's first day with the program, through the screen only: the window as the program builds
// it, in a scratch home, driven by clicks and keys on the X server (xvfb-run). Screenshots of each
// step are kept in a scratch folder whose path the test prints.

#include "settings_test_support.h"
#include "simulation_test_support.h"
#include "test_paths.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/projects/project_server_profile_storage.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/simulation_manager.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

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
void press(QWidget* root, const char* name, int timeoutMs = 10000) {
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
void choose(QComboBox* combo, const QString& text) {
  ASSERT_NE(combo, nullptr);
  const int row = combo->findText(text);
  ASSERT_GE(row, 0) << text.toStdString();
  QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
  const int from = list->currentIndex().row();
  for (int step = from; step < row; ++step)
    QTest::keyClick(list, Qt::Key_Down);
  for (int step = from; step > row; --step)
    QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 2000));
  ASSERT_EQ(combo->currentIndex(), row);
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
    if (!entry.isValid()) {
      for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        std::cout << " [" << view->model()->index(row, 0, view->rootIndex()).data().toString().toStdString()
                  << "]";
      std::cout << " root " << view->rootIndex().data().toString().toStdString() << " dir "
                << dialog->directory().path().toStdString() << "\n";
    }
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

// Where this run keeps its screenshots: printed once, left behind for whoever looks into a failure.
const QString& artefactDirectory() {
  static const QString directory = [] {
    const QString made = QString::fromStdString(velto::test::makeScratchDir("velto-first-day-").string());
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

// The Projects page's part of the first day, on whatever window holds the page.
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return profileNamed(*page, name) != nullptr; }, 10000));
    clickTab(inspectorTabs(), QStringLiteral("Connection"));
    auto* personal = shown<QCheckBox>(window, "projectsPersonalServerCheckbox");
    ASSERT_NE(personal, nullptr);
    ASSERT_FALSE(personal->isChecked());
    click(personal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return profileNamed(*page, name)->personal; }, 10000));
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
        10000));
    ASSERT_EQ(page->currentProject()->branches.size(), 1);
    EXPECT_EQ(page->currentProject()->branches.first().name, QStringLiteral("main"));
    EXPECT_TRUE(page->currentProject()->branches.first().headRevisionId.isEmpty());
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return junctions->text() == QLocale().toString(counts[0]); }, 20000))
        << junctions->text().toStdString();
    for (int i = 1; i < counts.size(); ++i) {
      auto* label = page->findChild<QLabel*>(QStringLiteral("projectsNetworkCount%1").arg(i));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), QLocale().toString(counts[i])) << i;
    }
  }
};

// The window's share of the Projects page, for the page on its own: the head import goes through
// a simulation manager of its own, as the main window's does.
struct PageWindow {
  QMainWindow window;
  ProjectsWidget* page = new ProjectsWidget(&window);
  SimulationManager simulation{new velto::app::HydraulicData(&window), &window};

  PageWindow() {
    window.setCentralWidget(page);
    window.resize(1280, 900);
    QObject::connect(page, &ProjectsWidget::selectedHeadImportFileRequested, &simulation,
                     &SimulationManager::importNetworkProjectForHead);
    QObject::connect(&simulation, &SimulationManager::signalPrivateHeadNetworkImported, page,
                     &ProjectsWidget::importNetworkIntoSelectedHead);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
};

TEST(FirstDay, APersonalDatabaseAProjectAndAnImportedNetworkOnTheProjectsPage) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const QString scratch = QString::fromStdString(velto::test::makeScratchDir("velto-first-day-db-").string());
  PageWindow w;
  // A fresh home: only the built-in local database, which the page made personal itself.
  ASSERT_EQ(w.page->serverProfiles().size(), 1);
  ProjectsSteps steps{&w.window, w.page, scratch + QStringLiteral("/drafts")};
  screenshot(&w.window, QStringLiteral("page-01-start"));

  steps.createPersonalDatabase(QStringLiteral("My drafts"));
  EXPECT_FALSE(w.page->serverProfiles().first().personal);  // the built-in one gave up the role
  steps.createProject(QStringLiteral("Riverside"));
  screenshot(&w.window, QStringLiteral("page-02-project"));
  steps.importIntoHead(QStringLiteral("Riverside / main"),
                       QString::fromStdString(velto::test::sharedNetwork("Net6.inp").string()));
  screenshot(&w.window, QStringLiteral("page-03-imported"));

  // Opening the filled HEAD asks the window, naming the personal database.
  QSignalSpy open(w.page, &ProjectsWidget::networkOpenRequested);
  press(&w.window, "projectsNetworkOverviewOpen");
  ASSERT_EQ(open.count(), 1);
  EXPECT_EQ(open.first().at(3).toString(), QStringLiteral("main"));
  EXPECT_TRUE(open.first().at(4).toString().contains(QStringLiteral("My drafts")));
  EXPECT_FALSE(open.first().at(5).toBool());
  QDir(scratch).removeRecursively();
}

}  // namespace

int main(int argc, char** argv) {
  const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
  if (!qEnvironmentVariableIsEmpty("DISPLAY") && sanitizerOptions.contains("strict_string_checks=1")) {
    QByteArray relaxed = sanitizerOptions;
    relaxed.replace("strict_string_checks=1", "strict_string_checks=0");
    qputenv("ASAN_OPTIONS", relaxed);
    execv("/proc/self/exe", argv);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
