// The main window as a user meets it: the real window, driven by clicks and keys, with Net1 read
// by the INP importer. Runs on the X server when one is there (xvfb-run), offscreen otherwise.

#include "combo_walk.h"
#include "local_http_server.h"
#include "loopback_map_transport.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"
#include "simulation_test_support.h"
#include "test_paths.h"
#include "x_display_main.h"

#include <velto/app/footer_status_bar.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/keyboard_shortcuts_settings_widget.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/main_window.h>
#include <velto/app/projects/map_settings_widget.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/settings_widget.h>
#include <velto/app/shell_timer.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/simulation_statistics_dialog.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/combo_checkboxes.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/gui_map_server_transport.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/map_server/interface_server_map_standalone.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>
#include <velto/map_server/terrain_data.h>
#include <velto/map_server/terrain_tile.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/units/unit_profile_manager.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "file_chooser_walk.h"

#include <algorithm>
#include <atomic>
#include <memory>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

using velto::app::HydraulicData;
using velto::app::ProjectsWidget;
using velto::model::HydraulicHeadlossFormula;
using namespace velto::simulation;

namespace {

template <typename T>
T* child(QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

QString iconOf(QPushButton* button) {
  return button->property("veltoIconSource").toString();
}

QAction* actionNamed(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) {
      return action;
    }
    if (action->menu() != nullptr) {
      if (QAction* found = actionNamed(action->menu(), text)) {
        return found;
      }
    }
  }
  return nullptr;
}

// The real engine, held at its first cancellation poll until a stop arrives.
velto::app::SimulationManagerServices engineWaitingForStop(std::shared_ptr<std::atomic<bool>> entered) {
  velto::app::SimulationManagerServices services = velto::app::defaultSimulationManagerServices();
  services.runEngine = [entered](const EpanetRunRequest& request, const EpanetCancelCallback& cancel) {
    return EpanetRunner().run(request, [&] {
      entered->store(true);
      while (!cancel()) {
        QThread::msleep(1);
      }
      return true;
    });
  };
  return services;
}

// The row named `name` the file chooser's view shows in its current folder, once it is listed.
// Waits for the file chooser the program opens and picks `path` in it as a user does: a double
// click on each folder from the top down, then on the file.
void walkChooseFile(const QString& path) {
  QPointer<QFileDialog> dialog;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (auto* found = qobject_cast<QFileDialog*>(top); found && found->isVisible()) {
            dialog = found;
          }
        }
        return dialog != nullptr;
      },
      5000));
  velto::test::pickInChooser(dialog, path);
}

struct Walk {
  velto::app::MainWindow window;
  velto::app::TopControlBar* bar = window.toolBar();
  QPushButton* run = child<QPushButton>(bar, "toolbarSimulationRun");
  QComboBox* times = child<QComboBox>(bar, "toolbarResultTime");
  HydraulicData* model = window.networkModel();

  Walk() {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void loadNet1() {
    model->replaceNetworkHydraulic(velto::test::sharedNetworkModel(QStringLiteral("Net1.inp")), {});
  }
};

}  // namespace

TEST(MainWindowWalk, ShowsTheShellAtItsMinimumSize) {
  Walk w;
  EXPECT_EQ(w.window.windowTitle(), QStringLiteral("VELTO Controller [Standalone]"));
  EXPECT_EQ(w.window.minimumSize(), QSize(1222, 700));
  w.window.resize(800, 400);
  EXPECT_GE(w.window.width(), 1222);
  EXPECT_GE(w.window.height(), 700);
  EXPECT_EQ(w.bar->height(), 62);
  EXPECT_EQ(w.window.statusBar(), w.window.footerBar()->statusBar);
  EXPECT_TRUE(w.window.footerBar()->statusBar->isVisible());
  EXPECT_FALSE(w.window.historyPanel()->isVisible());
  EXPECT_EQ(w.window.navigationPages()->currentWidget(), w.window.projectsPage());

  QTest::mouseClick(child<QToolButton>(w.bar, "toolbarHistoryButton"), Qt::LeftButton);
  EXPECT_TRUE(w.window.historyPanel()->isVisible());
}

TEST(MainWindowWalk, RunsStopsAndStepsThroughResults) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  Walk w;
  w.loadNet1();
  auto* clock = new velto::app::ManualShellTimer;
  w.bar->setPlaybackTimer(clock);
  auto* statistics = child<QToolButton>(w.bar, "toolbarSimulationStatistics");
  EXPECT_FALSE(statistics->isEnabled());

  // Net1 names no trace source: the user leaves source tracing out of the run.
  auto* analyses = child<velto::app::ComboCheckboxes>(w.bar, "toolbarQualityAnalyses");
  QTest::mouseClick(analyses->itemCheckBox(2), Qt::LeftButton);
  ASSERT_EQ(analyses->checkedTexts(), (QStringList{"CHEMICAL", "AGE"}));

  // A run: running, then the outcome icon, and the steps reach the time selector.
  QTest::mouseClick(w.run, Qt::LeftButton);
  EXPECT_EQ(iconOf(w.run), QStringLiteral(":/icon/simulation_stop.png"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window.simulation()->isRunning(); }, 60000));
  const velto::app::SimulationRunIconState outcome = w.bar->simulationRunIconState();
  EXPECT_TRUE(outcome == velto::app::SimulationRunIconState::Successful ||
              outcome == velto::app::SimulationRunIconState::SuccessfulWithWarnings)
      << static_cast<int>(outcome) << " " << w.run->toolTip().toStdString() << " "
      << (w.model->simulationResultTimeline()
              ? w.model->simulationResultTimeline()->status.message.toStdString()
              : "");
  ASSERT_TRUE(w.model->simulationResultTimeline().has_value());
  EXPECT_EQ(w.times->count(), w.model->simulationResultTimeline()->results.size());
  EXPECT_GT(w.times->count(), 2);
  EXPECT_TRUE(statistics->isEnabled());

  // A chosen step becomes the model's; playback steps on from there.
  w.times->setCurrentIndex(3);
  EXPECT_EQ(w.model->currentSimulationResultIndex(), 3);
  QTest::mouseClick(child<QToolButton>(w.bar, "toolbarNextResult"), Qt::LeftButton);
  EXPECT_EQ(w.model->currentSimulationResultIndex(), 4);
  EXPECT_EQ(w.times->currentIndex(), 4);
  QTest::mouseClick(child<QToolButton>(w.bar, "toolbarPlayback"), Qt::LeftButton);
  clock->fire();
  clock->fire();
  EXPECT_EQ(w.model->currentSimulationResultIndex(), 6);
  EXPECT_EQ(w.times->currentIndex(), 6);
  QTest::mouseClick(child<QToolButton>(w.bar, "toolbarPlayback"), Qt::LeftButton);

  // Statistics and the engine log open the manager's dialog.
  QTest::mouseClick(statistics, Qt::LeftButton);
  velto::app::SimulationStatisticsDialog* dialog = w.window.simulation()->simulationStatisticsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  dialog->hide();
  emit w.bar->signalShowEpanetLog();
  EXPECT_TRUE(dialog->isVisible());
  dialog->close();

  // A press while running asks to stop; the cancelled run shows the cancelled icon.
  auto entered = std::make_shared<std::atomic<bool>>(false);
  w.window.simulation()->setServices(engineWaitingForStop(entered));
  QTest::mouseClick(w.run, Qt::LeftButton);
  EXPECT_EQ(w.bar->simulationRunIconState(), velto::app::SimulationRunIconState::Running);
  ASSERT_TRUE(QTest::qWaitFor([&] { return entered->load(); }, 60000));
  QTest::mouseClick(w.run, Qt::LeftButton);
  EXPECT_EQ(w.bar->simulationRunIconState(), velto::app::SimulationRunIconState::Stopping);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window.simulation()->isRunning(); }, 60000));
  EXPECT_EQ(w.bar->simulationRunIconState(), velto::app::SimulationRunIconState::Cancelled);
  EXPECT_EQ(iconOf(w.run), QStringLiteral(":/icon/simulation_start.png"));
}

// A run the network's options stop at an unbalanced step (Net1 with four trials): the tool bar,
// the results window's validity line, its diagnostics and its Summary say where it stopped, of
// what duration and why, and none of them calls it valid or successful; its steps up to the stop
// stay readable.
TEST(MainWindowWalk, ARunStoppedUnbalancedSaysWhereItStoppedAndWhy) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const QString stopped = QStringLiteral(
      "Stopped at 12:32:34 of 24:00: the system was unbalanced, and the network's options stop an unbalanced "
      "run.");
  Walk w;
  w.model->replaceNetworkHydraulic(
      velto::test::sharedNetworkModel(QStringLiteral("unbalanced_stop_midrun.inp")), {});
  auto* analyses = child<velto::app::ComboCheckboxes>(w.bar, "toolbarQualityAnalyses");
  QTest::mouseClick(analyses->itemCheckBox(2), Qt::LeftButton);
  ASSERT_EQ(analyses->checkedTexts(), (QStringList{"CHEMICAL", "AGE"}));

  QTest::mouseClick(w.run, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window.simulation()->isRunning(); }, 60000));
  EXPECT_EQ(w.bar->simulationRunIconState(), velto::app::SimulationRunIconState::Stopped);
  EXPECT_EQ(iconOf(w.run), QStringLiteral(":/icon/simulation_warning.png"));
  EXPECT_TRUE(w.run->toolTip().endsWith(QStringLiteral("Last run: ") + stopped))
      << w.run->toolTip().toStdString();
  // The steps up to the stop are offered, the last at the stop itself.
  ASSERT_TRUE(w.model->simulationResultTimeline().has_value());
  const auto& results = w.model->simulationResultTimeline()->results;
  ASSERT_FALSE(results.isEmpty());
  EXPECT_EQ(results.summary(results.size() - 1).time_s, 12 * 3600 + 32 * 60 + 34);
  EXPECT_EQ(w.times->count(), results.size());
  EXPECT_EQ(w.times->itemText(w.times->count() - 1), QStringLiteral("12:32"));

  // The run's warnings bring up the results window at its diagnostics.
  velto::app::SimulationStatisticsDialog* dialog = w.window.simulation()->simulationStatisticsDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  auto* validity = child<QLabel>(dialog, "simulationResultValidity");
  EXPECT_EQ(
      validity->text(),
      QStringLiteral("<b>Result validity:</b> <span style=\"color:#c77800; font-weight:600;\">") + stopped +
          QStringLiteral("</span><br><b>Errors:</b> <span style=\"color:#d00000; font-weight:600;\">0</span> "
                         "&nbsp;·&nbsp; <b>Warnings:</b> <span style=\"color:#c77800; "
                         "font-weight:600;\">2</span>"));
  auto* diagnostics = child<QListWidget>(dialog, "simulationDiagnosticsList");
  QStringList listed;
  for (int i = 0; i < diagnostics->count(); ++i) {
    listed << diagnostics->item(i)->text();
  }
  EXPECT_TRUE(listed.contains(QStringLiteral("Warning · HydraulicSolver\n") + stopped))
      << listed.join('|').toStdString();

  auto* tabs = child<QTabWidget>(dialog, "simulationResultsTabs");
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  ASSERT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Summary"));
  auto* summary = child<QTreeWidget>(dialog, "simulationSummaryTree");
  QHash<QString, QString> rows;
  for (QTreeWidgetItemIterator it(summary); *it; ++it) {
    rows.insert((*it)->text(0), (*it)->text(1));
  }
  EXPECT_EQ(rows.value(QStringLiteral("Status")), stopped);
  EXPECT_EQ(rows.value(QStringLiteral("Duration")), QStringLiteral("12:32:34 of 24:00"));
  dialog->close();
}

// A file written by another modelling library, its controls naming the element types in place of
// LINK and NODE: imported with the Projects page's Import network… through the window's own file
// chooser, typed as a user types it, then run.
TEST(MainWindowWalk, ImportsAFileWithAnotherToolsControlsAndRunsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("wntr_controls.inp"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[JUNCTIONS]\n J1 10 0\n J2 20 40\n[RESERVOIRS]\n R1 60\n"
        "[TANKS]\n T-3 0 95 80 110 20 0\n"
        "[PIPES]\n P1 J1 T-3 500 300 120\n P2 T-3 J2 800 300 120\n"
        "[PUMPS]\n ~@Pump-1 R1 J1 HEAD C1\n[CURVES]\n C1 40 60\n"
        "[STATUS]\n ~@Pump-1 Closed\n"
        "[CONTROLS]\n"
        "Pump ~@Pump-1 Open IF Tank T-3 below 90.75\n"
        "Pump ~@Pump-1 Closed IF Tank T-3 above 105.75000000000001\n"
        "[OPTIONS]\n Units LPS\n[TIMES]\n Duration 24:00\n Hydraulic Timestep 1:00\n[END]\n");
  }
  Walk w;
  ASSERT_EQ(w.window.navigationPages()->currentWidget(), w.window.projectsPage());
  // The user selects the built-in database in the explorer and makes a project there, whose
  // inspector offers the import.
  ProjectsWidget* page = w.window.projectsPage();
  QTreeWidget* tree = page->explorerTree();
  const auto clickRow = [&](const QString& prefix) {
    QTreeWidgetItem* row = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          for (QTreeWidgetItemIterator it(tree); *it && row == nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString().startsWith(prefix)) {
              row = *it;
            }
          }
          return row != nullptr;
        },
        30000))
        << prefix.toStdString();
    if (row != nullptr) {
      tree->scrollToItem(row);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    }
  };
  clickRow(QStringLiteral("s:"));
  auto* create = child<QPushButton>(page, "projectsInspectorCreateProject");
  ASSERT_TRUE(QTest::qWaitFor([&] { return create->isVisible() && create->isEnabled(); }, 30000));
  QTest::mouseClick(create, Qt::LeftButton);
  auto* projectName = child<QLineEdit>(page, "projectsProjectCreationName");
  ASSERT_NE(projectName, nullptr);
  projectName->setFocus();
  QTest::keyClicks(projectName, QStringLiteral("Imported controls"));
  // Each creation form has its own confirm button: the one the user sees.
  QPushButton* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QPushButton* button :
             page->findChildren<QPushButton*>(QStringLiteral("projectsCreationConfirm"))) {
          if (button->isVisible() && button->isEnabled()) {
            confirm = button;
          }
        }
        return confirm != nullptr;
      },
      30000));
  QTest::mouseClick(confirm, Qt::LeftButton);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return page->currentSelectionKind() == ProjectsWidget::Project; }, 30000));
  auto* importButton = child<QPushButton>(w.window.projectsPage(), "projectsInspectorImport");
  ASSERT_NE(importButton, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return importButton->isVisible() && importButton->isEnabled(); }, 30000));
  QTest::mouseClick(importButton, Qt::LeftButton);

  walkChooseFile(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.model->networkHydraulic().nodes_tanks.size() == 1; }, 10000))
      << [&] {
           QString texts;
           for (QMessageBox* box : w.window.findChildren<QMessageBox*>()) {
             texts += box->text() + QLatin1Char(' ') + box->detailedText();
           }
           return texts.toStdString();
         }();
  const auto& network = w.model->networkHydraulic();
  ASSERT_EQ(network.controls_simple.size(), 2);
  EXPECT_EQ(network.controls_simple[0].action, velto::model::HydraulicControlActionType::TurnOn);
  EXPECT_EQ(network.controls_simple[1].action, velto::model::HydraulicControlActionType::TurnOff);
  EXPECT_DOUBLE_EQ(network.controls_simple[0].trigger_water_level_m, 90.75);

  QTest::mouseClick(w.run, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window.simulation()->isRunning(); }, 60000));
  const velto::app::SimulationRunIconState outcome = w.bar->simulationRunIconState();
  EXPECT_TRUE(outcome == velto::app::SimulationRunIconState::Successful ||
              outcome == velto::app::SimulationRunIconState::SuccessfulWithWarnings)
      << static_cast<int>(outcome) << " " << w.run->toolTip().toStdString();
  ASSERT_TRUE(w.model->simulationResultTimeline().has_value());
  const auto& results = w.model->simulationResultTimeline()->results;
  EXPECT_EQ(w.times->count(), results.size());
  ASSERT_GE(results.size(), 25);  // every hour, and the control events between
  // The pump starts closed at speed 0 and the tank drains until the first control opens it.
  ASSERT_EQ(results.first().pumps.size(), 1);
  EXPECT_EQ(results.first().pumps.first().speed, 0.0);
  const bool opened = std::any_of(results.begin(), results.end(),
                                  [](const auto& r) { return r.pumps.first().flow_m3_per_h > 0.0; });
  EXPECT_TRUE(opened);
}

TEST(MainWindowWalk, ExportAndHeadlossReachTheirOwners) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  Walk w;
  w.loadNet1();
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("net1-export.inp"));
  velto::app::SimulationManagerServices services = velto::app::defaultSimulationManagerServices();
  services.chooseExportFile = [target](QWidget*, const QString&) { return target; };
  w.window.simulation()->setServices(services);
  QTest::mouseClick(child<QToolButton>(w.bar, "toolbarExportEpanet"), Qt::LeftButton);
  QFile exported(target);
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  EXPECT_TRUE(exported.readAll().contains("[JUNCTIONS]"));
  velto::test::closeMessageBoxes();

  auto* headloss = child<QComboBox>(w.bar, "toolbarHeadlossFormula");
  headloss->setCurrentIndex(1);
  EXPECT_EQ(w.model->networkHydraulic().options_hydraulic.headloss_formula,
            HydraulicHeadlossFormula::DarcyWeisbach);
}

TEST(MainWindowWalk, UnitAndShortcutRequestsOpenTheirSettings) {
  Walk w;
  velto::app::SettingsWidget* settings = w.window.settingsPage();
  auto* unitButton = child<QToolButton>(w.bar, "toolbarUnitProfile");
  QAction* manage = actionNamed(unitButton->menu(), QStringLiteral("Manage Units…"));
  ASSERT_NE(manage, nullptr);
  manage->trigger();
  EXPECT_EQ(w.window.navigationPages()->currentIndex(), w.window.settingsIndex());
  EXPECT_EQ(settings->pages()->currentWidget(), settings->unitsPage());

  velto::app::guiShortcutRegistry()->requestEdit(velto::app::GuiShortcutId::SimulationRun);
  EXPECT_EQ(settings->pageList()->currentRow(), 0);
  EXPECT_EQ(settings->pages()->currentWidget(), settings->shortcutsPage());
}

// "Manage WireGuard profiles…" beside the map cascade brings the WireGuard VPN page forward.
TEST(MainWindowWalk, TheMapPagesManageButtonOpensTheWireGuardPage) {
  Walk w;
  w.window.navigationPages()->setCurrentIndex(w.window.settingsIndex());
  velto::app::SettingsWidget* settings = w.window.settingsPage();
  QListWidget* pages = settings->pageList();
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
  auto* page = qobject_cast<velto::app::MapSettingsWidget*>(settings->pages()->currentWidget());
  ASSERT_NE(page, nullptr);
  QPushButton* manage = page->manageWireGuardButton();
  ASSERT_NE(manage, nullptr);
  auto* scroll = page->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  scroll->ensureWidgetVisible(manage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return manage->isVisible(); }, 2000));
  QTest::mouseClick(manage, Qt::LeftButton, {}, manage->rect().center());
  EXPECT_EQ(settings->pages()->currentWidget(), settings->wireGuardPage());
  EXPECT_EQ(pages->currentItem()->text(), QStringLiteral("WireGuard VPN"));
  EXPECT_TRUE(settings->showsWireGuardSettings());
}

// Settings lists the map settings page between the shortcuts and the units; a provider the user
// adds there with a loopback template is stored by the in-process map server and reaches the
// window's provider directory.
TEST(MainWindowWalk, MapSettingsSitBetweenShortcutsAndUnitsAndAnAddedProviderReachesTheMap) {
  Walk w;
  w.window.navigationPages()->setCurrentIndex(w.window.settingsIndex());
  velto::app::SettingsWidget* settings = w.window.settingsPage();
  QListWidget* pages = settings->pageList();
  ASSERT_EQ(pages->count(), 4);
  const QStringList expected{QStringLiteral("Keyboard Shortcuts"), QStringLiteral("Map Settings"),
                             QStringLiteral("Units"), QStringLiteral("WireGuard VPN")};
  for (int row = 0; row < pages->count(); ++row) {
    EXPECT_EQ(pages->item(row)->text(), expected[row]);
  }
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
  auto* page = qobject_cast<velto::app::MapSettingsWidget*>(settings->pages()->currentWidget());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isVisible());
  QTableWidget* table = page->providerTable();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->isEnabled(); }, 10000))
      << "the catalogue loads from the server";

  QTest::mouseClick(page->addProviderButton(), Qt::LeftButton);
  const int row = table->rowCount() - 1;
  const QString id = table->item(row, 1)->data(Qt::UserRole).toString();
  QLineEdit* editor = nullptr;
  for (QLineEdit* candidate :
       table->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
    editor = candidate->isVisible() ? candidate : editor;
  }
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("http://127.0.0.1:9/walk/{z}/{x}/{y}.png"));
  QTest::keyClick(editor, Qt::Key_Return);
  const auto offered = [&] {
    const velto::map::MapProviderEntry* entry = w.window.imageryProviders()->provider(id);
    return entry != nullptr && entry->url == QStringLiteral("http://127.0.0.1:9/walk/{z}/{x}/{y}.png");
  };
  ASSERT_TRUE(QTest::qWaitFor(offered, 10000)) << page->providerStatus()->text().toStdString();
  EXPECT_EQ(page->providerStatus()->text(), QStringLiteral("Provider changes saved."));
}

namespace {

const QColor kWalkTileColour(40, 160, 90);

std::string walkTilePng() {
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(kWalkTileColour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  tile.save(&buffer, "PNG");
  return png.toStdString();
}

// A tile of that provider arrived at the window's tile repository, decoded.
bool walkTileShown(const QStringList& available, const QString& providerId) {
  return std::any_of(available.begin(), available.end(),
                     [&](const QString& key) { return key.contains(providerId); });
}

}  // namespace

// A fallback chosen on the Maps page is the user's own: a new window's page shows it again.
TEST(MainWindowWalk, AFallbackChosenOnTheMapsPageSurvivesANewWindow) {
  const auto openMapsPage = [](Walk& w) -> velto::app::MapSettingsWidget* {
    auto* bar = w.window.navigationPages()->findChild<velto::app::MainNavigationBar*>();
    EXPECT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(w.window.settingsIndex()).center());
    QListWidget* pages = w.window.settingsPage()->pageList();
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
    auto* page =
        qobject_cast<velto::app::MapSettingsWidget*>(w.window.settingsPage()->pages()->currentWidget());
    EXPECT_NE(page, nullptr);
    if (page != nullptr) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return page->providerTable()->isEnabled(); }, 10000));
    }
    return page;
  };
  const auto fallbackOf = [](QTableWidget* table, const QString& id) -> QComboBox* {
    for (int row = 0; row < table->rowCount(); ++row) {
      if (table->item(row, 1)->data(Qt::UserRole).toString() == id) {
        return qobject_cast<QComboBox*>(table->cellWidget(row, 5));
      }
    }
    return nullptr;
  };
  QString providerId;
  QString fallbackId;
  {
    Walk w;
    velto::app::MapSettingsWidget* page = openMapsPage(w);
    ASSERT_NE(page, nullptr);
    QTableWidget* table = page->providerTable();
    for (int row = 0; row < table->rowCount() && providerId.isEmpty(); ++row) {
      auto* combo = qobject_cast<QComboBox*>(table->cellWidget(row, 5));
      if (combo != nullptr && combo->count() > 1 && combo->currentIndex() == 0) {
        providerId = table->item(row, 1)->data(Qt::UserRole).toString();
        fallbackId = combo->itemData(combo->count() - 1).toString();
      }
    }
    ASSERT_FALSE(providerId.isEmpty()) << "some provider offers a fallback";
    QComboBox* combo = fallbackOf(table, providerId);
    table->scrollToItem(table->item(0, 1));
    velto::test::chooseDataInCombo(combo, fallbackId);
    ASSERT_EQ(combo->currentData().toString(), fallbackId);
  }
  Walk again;
  velto::app::MapSettingsWidget* page = openMapsPage(again);
  ASSERT_NE(page, nullptr);
  QComboBox* combo = fallbackOf(page->providerTable(), providerId);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentData().toString(), fallbackId);
}

// The provider row of the Maps page's navigation panel: a provider added in Map Settings with a
// template on 127.0.0.1 is offered there and, chosen with the mouse, its tiles reach the map; an
// upstream map server on 127.0.0.1 added with its key in the cascade table offers a provider that
// the row lists as inherited from it, its tiles come through that upstream with the key, and
// switched off in the inherited table it leaves the row. A built-in provider's key chooses it.
TEST(MainWindowWalk, ProvidersChosenInTheMapsNavigationRowShowTheirTilesAlsoThroughAnUpstream) {
  VELTO_REQUIRE_GL();
  const std::string png = walkTilePng();
  velto::map::test::LocalHttpServer tileHost([&png](const velto::map::test::RecordedRequest& request) {
    if (request.path.rfind("/walk-local/", 0) != 0) {
      return velto::map::test::Reply{404, "not here", "text/plain"};
    }
    return velto::map::test::Reply{200, png, "image/png"};
  });
  const QString inheritedId = QStringLiteral("5d6e7f80-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
  velto::map_server::MapProvider offered;
  offered.id = inheritedId;
  offered.name = QStringLiteral("Upstream imagery");
  offered.url =
      QStringLiteral("http://127.0.0.1:%1/never/{z}/{x}/{y}.png").arg(velto::test::kRefusingLoopbackPort);
  const std::string catalogue = velto::map_server::encodeProviderCatalog({offered}).toStdString();
  const std::string tilePrefix = "/" + inheritedId.toStdString() + "/";
  velto::map::test::LocalHttpServer upstream([&](const velto::map::test::RecordedRequest& request) {
    if (request.path == "/map/v1/providers/available") {
      return velto::map::test::Reply{200, catalogue, "application/json"};
    }
    if (request.path.rfind(tilePrefix, 0) == 0) {
      // An upstream names the raster it serves as the asking map server identified it.
      return velto::map::test::Reply{
          200, png, "image/png", {{"X-VELTO-Raster-Source", request.header("x-velto-raster-source")}}};
    }
    return velto::map::test::Reply{404, "not here", "text/plain"};
  });

  // The window's map server over the process's settings holder, as in the program, its built-in
  // providers on a refusing loopback port so that nothing leaves the machine.
  QTemporaryDir cache;
  ASSERT_TRUE(cache.isValid());
  velto::map_server::StandaloneMapSettings settings =
      velto::test::loopbackMapSettings(velto::test::kRefusingLoopbackPort, cache.path());
  settings.terrainProviders = [] {
    return std::vector<std::unique_ptr<velto::map_server::TerrainProvider>>();
  };
  QString stored;
  ASSERT_TRUE(velto::map_server::StandaloneMapProviderCatalogBridge::instance()->storeCatalog(
      velto::map_server::encodeProviderCatalog(settings.providers), &stored))
      << stored.toStdString();
  const velto::app::GuiMapServerTransportInstallation installation{
      velto::map_server::bridgedMapServerTransport(settings)};

  Walk w;
  auto* bar = w.window.navigationPages()->findChild<velto::app::MainNavigationBar*>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(w.window.settingsIndex()).center());
  velto::app::SettingsWidget* settingsPage = w.window.settingsPage();
  QListWidget* pages = settingsPage->pageList();
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
  auto* page = qobject_cast<velto::app::MapSettingsWidget*>(settingsPage->pages()->currentWidget());
  ASSERT_NE(page, nullptr);
  QTableWidget* providers = page->providerTable();
  ASSERT_TRUE(QTest::qWaitFor([&] { return providers->isEnabled(); }, 10000));
  const auto visibleEditor = [](QTableWidget* table) {
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate :
         table->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
      editor = candidate->isVisible() ? candidate : editor;
    }
    return editor;
  };

  // A local provider with a template on the tile host.
  QTest::mouseClick(page->addProviderButton(), Qt::LeftButton);
  const QString localId = providers->item(providers->rowCount() - 1, 1)->data(Qt::UserRole).toString();
  QLineEdit* urlEditor = visibleEditor(providers);
  ASSERT_NE(urlEditor, nullptr);
  QTest::keyClicks(urlEditor,
                   QStringLiteral("http://127.0.0.1:%1/walk-local/{z}/{x}/{y}.png").arg(tileHost.port()));
  QTest::keyClick(urlEditor, Qt::Key_Return);

  // An upstream with its key: the URL typed into the cell the button opens, the key into its field.
  QTableWidget* cascade = page->cascadeTable();
  QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
  const int upstreamRow = cascade->rowCount() - 1;
  const QString upstreamName = cascade->item(upstreamRow, 0)->text();
  QLineEdit* upstreamUrl = visibleEditor(cascade);
  ASSERT_NE(upstreamUrl, nullptr);
  QTest::keyClicks(upstreamUrl, QStringLiteral("http://127.0.0.1:%1").arg(upstream.port()));
  QTest::keyClick(upstreamUrl, Qt::Key_Return);
  auto* keyField = qobject_cast<QLineEdit*>(cascade->cellWidget(upstreamRow, 2));
  ASSERT_NE(keyField, nullptr);
  QTest::mouseClick(keyField, Qt::LeftButton);
  QTest::keyClicks(keyField, QStringLiteral("walk-upstream-key"));
  // Reached directly: the row is confirmed as it stands.
  cascade->setCurrentCell(upstreamRow, 0);
  ASSERT_TRUE(page->confirmUpstreamButton()->isEnabled());
  QTest::mouseClick(page->confirmUpstreamButton(), Qt::LeftButton);

  velto::map_server::GuiAvailableMapProviderDirectory* directory = w.window.imageryProviders();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return directory->provider(localId) != nullptr && directory->isInherited(inheritedId); }, 20000))
      << page->providerStatus()->text().toStdString() << " / " << page->cascadeStatus()->text().toStdString();

  // The Maps page: the monitor's navigation row offers both, the inherited one named by its upstream.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(w.window.mapIndex()).center());
  velto::map::MapMonitorContainer* monitor = w.window.monitorContainer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->rendererReady(); }, 20000))
      << "the renderer did not start";
  QComboBox* row = monitor->menu()->mapNavigationWidget()->providerCombo();
  ASSERT_TRUE(row->isVisible());
  ASSERT_GE(row->findData(localId), 0);
  ASSERT_GE(row->findData(inheritedId), 0);
  EXPECT_EQ(row->itemText(row->findData(inheritedId)), QStringLiteral("Upstream imagery"));
  EXPECT_EQ(row->itemData(row->findData(inheritedId), Qt::ToolTipRole).toString(),
            QStringLiteral("Inherited from MAP upstream: %1").arg(upstreamName));

  QStringList available;
  QObject::connect(w.window.imageryTiles(), &velto::map::MapTileRepository::signalTileAvailable, &w.window,
                   [&available](const QString& key) { available << key; });
  velto::test::chooseDataInCombo(row, localId);
  EXPECT_EQ(w.window.mapViewModel()->providerId(), localId);
  EXPECT_EQ(row->currentData().toString(), localId);
  ASSERT_TRUE(QTest::qWaitFor([&] { return walkTileShown(available, localId); }, 20000))
      << tileHost.count("GET", "/walk-local/") << " tiles asked of the tile host";

  velto::test::chooseDataInCombo(row, inheritedId);
  EXPECT_EQ(w.window.mapViewModel()->providerId(), inheritedId);
  ASSERT_TRUE(QTest::qWaitFor([&] { return walkTileShown(available, inheritedId); }, 20000))
      << upstream.count("GET", tilePrefix) << " tiles asked of the upstream";
  int keyed = 0;
  for (const velto::map::test::RecordedRequest& request : upstream.requests()) {
    if (request.path.rfind(tilePrefix, 0) == 0) {
      EXPECT_EQ(request.header("x-api-key"), "walk-upstream-key") << request.path;
      ++keyed;
    }
  }
  EXPECT_GT(keyed, 0);

  // Switched off in the inherited table, the provider leaves the row.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(w.window.settingsIndex()).center());
  QTableWidget* inherited = page->inheritedProviderTable();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int r = 0; r < inherited->rowCount(); ++r) {
          const QTableWidgetItem* on = inherited->item(r, 0);
          if (on != nullptr && on->data(Qt::UserRole).toString() == inheritedId &&
              (on->flags() & Qt::ItemIsUserCheckable)) {
            return true;
          }
        }
        return false;
      },
      10000));
  QTableWidgetItem* switchItem = nullptr;
  for (int r = 0; r < inherited->rowCount(); ++r) {
    if (inherited->item(r, 0)->data(Qt::UserRole).toString() == inheritedId) {
      switchItem = inherited->item(r, 0);
    }
  }
  ASSERT_NE(switchItem, nullptr);
  ASSERT_EQ(switchItem->checkState(), Qt::Checked);
  inherited->scrollToItem(switchItem);
  // A click selects the cell (and toggles it when it lands on the box); the space bar toggles it.
  QTest::mouseClick(inherited->viewport(), Qt::LeftButton, {},
                    inherited->visualItemRect(switchItem).center());
  if (switchItem->checkState() == Qt::Checked) {
    QTest::keyClick(inherited->viewport(), Qt::Key_Space);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->findData(inheritedId) < 0; }, 10000))
      << page->inheritedProviderStatus()->text().toStdString();
  EXPECT_GE(row->findData(localId), 0);

  // Back on the map, the row's keys: the second built-in provider's key chooses it.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(w.window.mapIndex()).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->isVisible(); }, 5000));
  QTest::keyClick(&w.window, Qt::Key_F2);
  EXPECT_EQ(w.window.mapViewModel()->providerId(), velto::map::MapProviderCatalog::builtinId(2));
  EXPECT_EQ(row->currentData().toString(), velto::map::MapProviderCatalog::builtinId(2));
}

TEST(MainWindowWalk, FullScreenKeyTogglesOnlyUnmodifiedAndNotWhileRecording) {
  Walk w;
  auto* fullScreenButton = child<QToolButton>(w.bar, "toolbarFullScreen");
  EXPECT_EQ(fullScreenButton->toolTip(), QStringLiteral("Enter fullscreen [F11]"));
  QTest::keyClick(&w.window, Qt::Key_F11, Qt::ShiftModifier);
  EXPECT_FALSE(w.window.windowState() & Qt::WindowFullScreen);

  velto::app::guiShortcutRegistry()->setShortcutCaptureActive(true);
  QTest::keyClick(&w.window, Qt::Key_F11);
  EXPECT_FALSE(w.window.windowState() & Qt::WindowFullScreen);
  velto::app::guiShortcutRegistry()->setShortcutCaptureActive(false);

  QTest::keyClick(&w.window, Qt::Key_F11);
  EXPECT_TRUE(w.window.windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(fullScreenButton->toolTip(), QStringLiteral("Leave fullscreen [F11]"));
  QTest::mouseClick(fullScreenButton, Qt::LeftButton);
  EXPECT_FALSE(w.window.windowState() & Qt::WindowFullScreen);
  QTest::qWait(0);
  EXPECT_EQ(fullScreenButton->toolTip(), QStringLiteral("Enter fullscreen [F11]"));
}

TEST(MainWindowWalk, LanguageChangeRetranslatesLiveAndKeepsState) {
  Walk w;
  w.bar->setSimulationResultTimeline(velto::test::hourlyTimeline(5));
  w.bar->setCurrentSimulationResultIndex(2);
  velto::app::HistoryDock* history = w.window.historyPanel();
  history->setTimeline(velto::app::HistoryDockContext{"North", "main", {}, false}, {}, false, false);
  auto* notice = child<QLabel>(history, "historyDockNotice");
  auto* language = child<QToolButton>(w.bar, "interfaceLanguage");
  auto* build = child<QLabel>(&w.window, "footerBuild");
  const QString englishNotice = notice->text();
  const QString englishBuild = build->text();

  QAction* german = actionNamed(language->menu(), QStringLiteral("DE  Deutsch"));
  ASSERT_NE(german, nullptr);
  german->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return velto::config::GuiLanguage::instance().code() == QStringLiteral("de"); }, 1000))
      << velto::config::GuiLanguage::instance().code().toStdString() << " "
      << QFile::exists(":/i18n/velto_gui_de.qm");
  EXPECT_EQ(velto::config::GuiLanguage::instance().code(), QStringLiteral("de"));
  EXPECT_EQ(language->text(), QStringLiteral("DE"));
  EXPECT_NE(w.window.windowTitle(), QStringLiteral("VELTO Controller [Standalone]"));
  EXPECT_NE(history->windowTitle(), QStringLiteral("History"));
  EXPECT_NE(notice->text(), englishNotice);
  EXPECT_NE(build->text(), englishBuild);
  EXPECT_EQ(w.times->currentIndex(), 2);  // state survives
  EXPECT_EQ(w.times->count(), 5);

  QAction* arabic = actionNamed(language->menu(), QStringLiteral("AR  العربية"));
  ASSERT_NE(arabic, nullptr);
  arabic->trigger();
  QTest::qWait(0);
  EXPECT_EQ(w.window.layoutDirection(), Qt::RightToLeft);
  auto* content = w.bar->contentWidget();
  ASSERT_NE(content, nullptr);
  content->placeSections();
  EXPECT_GT(content->leftSection->x(), content->rightSection->x());  // project controls on the right

  QAction* english = actionNamed(language->menu(), QStringLiteral("EN  English"));
  english->trigger();
  QTest::qWait(0);
  EXPECT_EQ(w.window.layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(w.window.windowTitle(), QStringLiteral("VELTO Controller [Standalone]"));
  EXPECT_EQ(notice->text(), englishNotice);
}

int main(int argc, char** argv) {
  return runTestsOnTheDisplay(argc, argv);
}

namespace {

// A zoom-14 tile of the default dataset around a point, its heights rising half a metre per
// column, written where the in-process server under `cacheRoot` keeps its normalized tiles; the
// height the point has on it.
double writeTerrainTileAround(const QString& cacheRoot, double latitude, double longitude) {
  using namespace velto::map_server;
  const std::optional<TerrainGridPosition> position = terrainGridPosition(latitude, longitude, 14);
  EXPECT_TRUE(position);
  TerrainTile tile;
  tile.address = position->address;
  tile.dataset = QStringLiteral("copernicus-glo30");
  tile.nominalResolutionM = 30.0;
  tile.verticalDatum = TerrainVerticalDatum::Egm2008;
  tile.elevations.resize(kTerrainTileSampleCount);
  for (int i = 0; i < kTerrainTileSampleCount; ++i) {
    tile.elevations[i] = 400.0f + 0.5f * float(i % kTerrainTileGridSize);
  }
  const QString path = QDir(cacheRoot).filePath(
      QStringLiteral("terrain/normalized/") + normalizedTerrainTileRelativePath(tile.dataset, tile.address));
  EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray bytes = encodeTerrainTile(tile);
  EXPECT_EQ(file.write(bytes), bytes.size());
  return 400.0 + 0.5 * position->sampleX;
}

}  // namespace

// A junction on the terrain way gets its terrain elevation from the inspector: the in-process
// server answers from the normalized tile of its position in the cache, and for a junction where
// no tile lies the warning box gives the server's reason. The server has no terrain provider, so
// only cached tiles answer.
TEST(MainWindowWalk, RetrievesTerrainElevationFromACachedTileAndTellsWhenThereIsNone) {
  QTemporaryDir cache;
  ASSERT_TRUE(cache.isValid());
  velto::map_server::StandaloneMapSettings settings =
      velto::test::loopbackMapSettings(velto::test::kRefusingLoopbackPort, cache.path());
  settings.terrainProviders = [] {
    return std::vector<std::unique_ptr<velto::map_server::TerrainProvider>>();
  };
  const velto::app::GuiMapServerTransportInstallation installation{
      velto::map_server::standaloneMapServerTransport(settings)};
  // Heights in metres for this walk; the program's other walks keep their units.
  struct MetreHeights {
    velto::units::UnitPresentationContext& units = velto::units::UnitProfileManager::instance().context;
    const QJsonObject previous = units.units;
    MetreHeights() { use(QJsonObject{{"elevation", "m"}, {"vertical_offset", "m"}}); }
    ~MetreHeights() { use(previous); }
    void use(const QJsonObject& chosen) {
      units.units = chosen;
      ++units.revision;
      units.callListeners();
    }
  } const metres;
  constexpr double kLatitude = 47.3712;
  constexpr double kLongitude = 8.5417;
  const double expected = writeTerrainTileAround(cache.path(), kLatitude, kLongitude);

  Walk w;
  const auto terrainJunction = [&](double latitude, double longitude) {
    velto::model::CoordinateWGS84 at;
    at.latitude_deg = latitude;
    at.longitude_deg = longitude;
    const QUuid uuid = w.model->addJunction(at, std::nullopt);
    EXPECT_TRUE(w.model->setJunctionElevationInputType(
        uuid, velto::model::HydraulicNodeElevationInputType::TerrainElevationOffset));
    EXPECT_TRUE(w.model->setJunctionElevationOffsetM(uuid, 1.5));
    return uuid;
  };
  const QUuid onTile = terrainJunction(kLatitude, kLongitude);
  const QUuid offTile = terrainJunction(-33.0, -70.0);

  // The Junctions page from the navigation bar, then the junction's row opened.
  velto::app::MainNavigationWidget* pages = w.window.navigationPages();
  auto* junctionsPage = w.window.findChild<velto::app::JunctionsWidget*>();
  auto* navigationBar = pages->findChild<velto::app::MainNavigationBar*>();
  ASSERT_TRUE(junctionsPage != nullptr && navigationBar != nullptr);
  // The item whose tool tip says "Junctions", as a user finds it by hovering, clicked at once (the
  // map pages on the way stay unopened).
  int junctionsItem = -1;
  for (int position = 0; position < navigationBar->itemCount() && junctionsItem < 0; ++position) {
    const QPoint centre = navigationBar->itemRect(position).center();
    QHelpEvent hover(QEvent::ToolTip, centre, navigationBar->mapToGlobal(centre));
    QApplication::sendEvent(navigationBar, &hover);
    if (QToolTip::text() == QStringLiteral("Junctions")) {
      junctionsItem = position;
    }
  }
  QToolTip::hideText();
  ASSERT_GE(junctionsItem, 0);
  QTest::mouseClick(navigationBar, Qt::LeftButton, {}, navigationBar->itemRect(junctionsItem).center());
  ASSERT_EQ(pages->currentWidget(), junctionsPage);
  QTableView* table = junctionsPage->tableView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 2; }, 5000));
  // Opens the junction's row and shows the inspector's page with the terrain button on it.
  const auto openInspector = [&](const QUuid& uuid) -> QPushButton* {
    const QString id = w.model->junction(uuid)->id;
    QModelIndex cell;
    for (int r = 0; r < table->model()->rowCount() && !cell.isValid(); ++r) {
      for (int c = 0; c < table->model()->columnCount(); ++c) {
        if (table->model()->index(r, c).data().toString() == id) {
          cell = table->model()->index(r, c);
          break;
        }
      }
    }
    EXPECT_TRUE(cell.isValid()) << id.toStdString();
    const QRect rect = table->visualRect(cell);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    QPushButton* button = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          velto::app::EntityInspectorWidget* inspector = w.window.inspectorPanel()->currentInspector();
          button = inspector != nullptr && inspector->boundUuid() == uuid
                       ? inspector->findChild<QPushButton*>(QStringLiteral("entityInspectorTerrainButton"))
                       : nullptr;
          return button != nullptr;
        },
        5000));
    if (button == nullptr) {
      return nullptr;
    }
    auto* tabs = w.window.inspectorPanel()->currentInspector()->findChild<QTabWidget*>();
    for (int page = 0; tabs != nullptr && page < tabs->count(); ++page) {
      if (tabs->widget(page)->isAncestorOf(button)) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
      }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isVisible() && button->isEnabled(); }, 5000));
    return button;
  };

  QPushButton* retrieve = openInspector(onTile);
  ASSERT_NE(retrieve, nullptr);
  EXPECT_EQ(retrieve->text(), QStringLiteral("Retrieve Terrain Elevation"));
  velto::app::EntityInspectorWidget* inspector = w.window.inspectorPanel()->currentInspector();
  auto* status = inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTerrainStatus"));
  auto* terrain = inspector->findChild<QDoubleSpinBox*>(QStringLiteral("entityInspectorTerrainElevation"));
  auto* total = inspector->findChild<QDoubleSpinBox*>(QStringLiteral("entityInspectorElevationTotal"));
  ASSERT_TRUE(status != nullptr && terrain != nullptr && total != nullptr);
  QTest::mouseClick(retrieve, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 10000))
      << (inspector->terrainErrorMessageBox() != nullptr
              ? inspector->terrainErrorMessageBox()->informativeText().toStdString()
              : std::string("no answer"));
  const double stored = w.model->junction(onTile)->terrain_elevation_m;
  EXPECT_NEAR(stored, expected, 0.01);
  EXPECT_EQ(status->text(),
            QStringLiteral("Retrieved %1 m (copernicus-glo30, EGM2008, 30 m source resolution).")
                .arg(QString::number(stored, 'f', 3)));
  EXPECT_NEAR(terrain->value(), stored, 1e-3);
  EXPECT_NEAR(total->value(), stored + 1.5, 1e-3);
  EXPECT_TRUE(retrieve->isEnabled());

  // Where no tile lies, the warning box tells why and the stored height stays.
  retrieve = openInspector(offTile);
  ASSERT_NE(retrieve, nullptr);
  inspector = w.window.inspectorPanel()->currentInspector();
  const double before = w.model->junction(offTile)->terrain_elevation_m;
  QTest::mouseClick(retrieve, Qt::LeftButton);
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        box = inspector->terrainErrorMessageBox();
        return box != nullptr && box->isVisible();
      },
      10000));
  EXPECT_EQ(box->text(), QStringLiteral("The terrain elevation could not be retrieved."));
  EXPECT_EQ(box->informativeText(),
            QStringLiteral("No normalized terrain tile is available for this coordinate and dataset"));
  EXPECT_EQ(w.model->junction(offTile)->terrain_elevation_m, before);
  const QPointer<QMessageBox> shown = box;
  QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull() || !shown->isVisible(); }, 5000));
  EXPECT_TRUE(retrieve->isEnabled());
}
