#include <velto/app/main_window.h>

#include <velto/app/footer_status_bar.h>
#include <velto/app/gui_configuration.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/settings_widget.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/main_navigation_widget.h>

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>

using velto::app::HydraulicData;

namespace {
// Navigation titles travel untranslated; the navigation translates them where it shows them.
const char* const kSettingsTitle = QT_TRANSLATE_NOOP("MainNavigationWidget", "Settings");
}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  hydraulicData = new HydraulicData(this);
  createRightDocks();
  topControlBar = new TopControlBar(this);
  settingsWidget = new SettingsWidget(this);
  simulationManager = new SimulationManager(hydraulicData, this);
  navigation = new MainNavigationWidget(this);
  createProjectsPage();

  setWindowTitle(tr("VELTO Controller [Standalone]"));
  const QLocale inputLocale = QGuiApplication::inputMethod()->locale();
  qDebug().noquote() << QLocale::languageToCode(inputLocale.language()) + QLatin1Char('_') +
                            QLocale::territoryToCode(inputLocale.territory());

  historyDock = new HistoryDock(this);
  addDockWidget(Qt::LeftDockWidgetArea, historyDock);
  historyDock->hide();
  addToolBar(Qt::TopToolBarArea, topControlBar);
  connectDocks();

  navigation->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(navigation);
  footer = new FooterStatusBar(this);
  setStatusBar(footer->statusBar);
  connectPersonalDraftEditing();
  connectHistoryDock();

  setMinimumHeight(700);
  setMinimumWidth(1222);

  settingsPageIndex = navigation->addPage(settingsWidget, QIcon(QStringLiteral(":/icon/settings.png")),
                                          QString::fromLatin1(kSettingsTitle), MainNavigationWidget::Bottom);
  connectSettingsRequests();
  connectProjectsPage();
  connectSimulation();
}

MainWindow::~MainWindow() {
  hydraulicData->setLogicalEditCaptureEnabled(false);
  tearDownRightDockArea();
}

void MainWindow::connectSettingsRequests() {
  connect(guiShortcutRegistry(), &GuiShortcutRegistry::editShortcutRequested, this, [this](GuiShortcutId id) {
    if (settingsPageIndex >= 0) {
      navigation->setCurrentIndex(settingsPageIndex);
      settingsWidget->focusShortcut(id);
    }
  });
  connect(topControlBar, &TopControlBar::signalManageUnitsRequested, this, [this] {
    if (settingsPageIndex >= 0) {
      navigation->setCurrentIndex(settingsPageIndex);
      settingsWidget->focusUnits();
    }
  });
  // The History button shows the dock; its pages are fed once drafts and projects exist.
  connect(topControlBar, &TopControlBar::signalProjectHistoryRequested, this, [this] {
    refreshHistoryDock();
    historyDock->show();
    historyDock->raise();
  });
}

void MainWindow::connectSimulation() {
  connect(topControlBar, &TopControlBar::signalHeadlossFormulaChanged, this,
          [this] { applyHeadlossFormulaChoice(); });
  connect(topControlBar, &TopControlBar::signalSimulationStart, this,
          [this] { simulationManager->runOrStop(topControlBar->selectedSimulationQualityAnalyses()); });
  connect(simulationManager, &SimulationManager::signalSimulationStarted, topControlBar,
          &TopControlBar::setSimulationRunRunningIcon);
  connect(simulationManager, &SimulationManager::signalSimulationStopRequested, topControlBar,
          &TopControlBar::setSimulationRunStoppingIcon);
  connect(simulationManager, &SimulationManager::signalSimulationFinished, this, [this](bool cancelled) {
    // A normal end gets its outcome icon from the results-changed reaction.
    if (cancelled) {
      topControlBar->setSimulationRunCancelledIcon();
    }
  });
  connect(topControlBar, &TopControlBar::signalShowSimulationStatistics, simulationManager,
          &SimulationManager::showSimulationStatistics);
  connect(topControlBar, &TopControlBar::signalShowEpanetLog, simulationManager,
          &SimulationManager::showEpanetLog);
  connect(topControlBar, &TopControlBar::signalExportEpanetNetwork, simulationManager,
          &SimulationManager::exportEpanetNetwork);
  connect(hydraulicData, &HydraulicData::signalSimulationResultTimelineChanged, this,
          &MainWindow::onSimulationResultsChanged);
  connect(hydraulicData, &HydraulicData::signalCurrentSimulationResultChanged, topControlBar,
          &TopControlBar::setCurrentSimulationResultIndex);
  connect(topControlBar, &TopControlBar::signalSimulationResultIndexSelected, this,
          [this](int index) { hydraulicData->setCurrentSimulationResultIndex(index); });
  connect(simulationManager, &SimulationManager::signalEpanetLogAvailabilityChanged, topControlBar,
          &TopControlBar::setEpanetLogAvailable);
  connect(topControlBar, &TopControlBar::signalFullScreenToggle, this, &MainWindow::fullScreenToggle);
  connect(simulationManager, &SimulationManager::signalEpanetNetworkImported, this,
          &MainWindow::onEpanetNetworkImported);
}

void MainWindow::applyHeadlossFormulaChoice() {
  // Without a private draft bound to the window every choice is accepted.
  hydraulicData->setSimulationHeadlossFormula(topControlBar->selectedSimulationHeadlossFormula());
}

void MainWindow::onSimulationResultsChanged(bool available) {
  topControlBar->setSimulationResultsAvailable(available);
  const auto& timeline = hydraulicData->simulationResultTimeline();
  if (timeline && !hydraulicData->simulationDiagnosticsStale()) {
    topControlBar->setSimulationRunResultIcon(*timeline);
  } else {
    topControlBar->resetSimulationRunIcon();
  }
  if (available && timeline) {
    topControlBar->setSimulationResultTimeline(*timeline);
  } else {
    topControlBar->clearSimulationResultTimeline();
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  // Keys being recorded by a shortcut editor are the editor's.
  if (registry->shortcutCaptureActive()) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  if (guiShortcutMatches(event, registry->shortcut(GuiShortcutId::Fullscreen), {})) {
    fullScreenToggle();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    setWindowTitle(tr("VELTO Controller [Standalone]"));
    if (stopEditingButton != nullptr) {
      refreshPersonalEditButtonText();
    }
  } else if (event->type() == QEvent::WindowStateChange) {
    QTimer::singleShot(0, this, [this] { followWindowState(); });
  }
}
