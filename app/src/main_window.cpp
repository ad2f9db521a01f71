#include <velto/app/main_window.h>
#include <velto/app/tunnel/wireguard_vpn_settings_widget.h>
#include <velto/tunnel/wireguard_profile_list.h>
#include <velto/tunnel/wireguard_runtime_status.h>
#include <velto/tunnel/wireguard_tunnel_pool.h>

#include <velto/app/footer_status_bar.h>
#include <velto/app/gui_configuration.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/navigation_pages.h>
#include <velto/app/projects/map_settings_widget.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/settings_widget.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/gui_map_server_transport.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/app/widgets/tab_hydraulic_controls_widget.h>
#include <velto/app/widgets/tab_hydraulic_libraries_widget.h>
#include <velto/config/gui_preferences.h>
#include <velto/map/gps_provider.h>
#include <velto/map/map_model.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>
#include <velto/map_server/gui_map_provider_catalog.h>

#include "blocked_window_close_filter.h"

#include <QCloseEvent>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace velto::app {

using velto::network::WireGuardRuntimeStatus;

using velto::app::HydraulicData;

namespace {
// The navigation's entries in their order. Titles travel untranslated; the navigation translates
// them where it shows them. The Projects page, when the window has one, comes before them all.
struct NavigationEntry {
  const char* title;
  const char* icon;
  MainNavigationWidget::Placement placement;
};
constexpr MainNavigationWidget::Placement kTop = MainNavigationWidget::Top;
constexpr MainNavigationWidget::Placement kBottom = MainNavigationWidget::Bottom;
constexpr std::array<NavigationEntry, 16> kNavigationEntries{{
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Dashboard"), ":/icon/dashboard_global.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Maps"), ":/icon/map.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Energy"), ":/icon/energy.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Hydraulic Libraries"), ":/icon/hydraulic_library.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Controls & Map Labels"), ":/icon/controls_labels.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Reservoirs"), ":/icon/reservoir.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Tanks"), ":/icon/tower.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Pumps"), ":/icon/pump.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Valves"), ":/icon/valve.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Junctions"), ":/icon/junction.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Pipes"), ":/icon/pipe.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Demand Points"), ":/icon/demand_point.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Customers"), ":/icon/users.png", kTop},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Alarms"), ":/icon/alarm.png", kBottom},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Logs"), ":/icon/log.png", kBottom},
    {QT_TRANSLATE_NOOP("MainNavigationWidget", "Settings"), ":/icon/settings.png", kBottom},
}};

constexpr int kDraftNotReadyMessageMs = 8000;
}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  hydraulicData = new HydraulicData(this);
  gpsProvider = new velto::map::GpsProvider(this);
  createRightDocks();
  topControlBar = new TopControlBar(this);
  createImagery();
  // The map settings page's library lies above the shell's, so the shell is handed its maker.
  settingsWidget = new SettingsWidget(this, [](QWidget* stack) { return new MapSettingsWidget(stack); });
  auto* wireGuardPage = new WireGuardVpnSettingsWidget(settingsWidget);
  settingsWidget->setWireGuardPage(
      wireGuardPage, [wireGuardPage](const QString& id) { wireGuardPage->showProfileStatus(id); });
  if (auto* mapPage = qobject_cast<MapSettingsWidget*>(settingsWidget->mapPage())) {
    connect(mapPage, &MapSettingsWidget::manageWireGuardProfilesRequested, settingsWidget,
            &SettingsWidget::focusWireGuardPage);
  }
  createMapContainers();
  createPages();
  simulationManager = new SimulationManager(hydraulicData, this);
  importCloseFilter = std::make_unique<BlockedWindowCloseFilter>(
      this, [this] { return simulationManager != nullptr && simulationManager->fileImportPending(); });
  navigation = new MainNavigationWidget(this);
  createProjectsPage();
  createMapWorkspace();

  setWindowTitle(tr("VELTO Controller [Standalone]"));
  const QLocale inputLocale = QGuiApplication::inputMethod()->locale();
  qDebug().noquote() << QLocale::languageToCode(inputLocale.language()) + QLatin1Char('_') +
                            QLocale::territoryToCode(inputLocale.territory());

  placeRightDocks();
  historyDock = new HistoryDock(this);
  addDockWidget(Qt::LeftDockWidgetArea, historyDock);
  historyDock->hide();
  connectHistoryDock();
  addToolBar(Qt::TopToolBarArea, topControlBar);
  connectDocks();
  connectMapContainers();
  monitorMap = mapMonitor->mapWidget();

  navigation->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(navigation);
  footer = new FooterStatusBar(this);
  setStatusBar(footer->statusBar);
  connectPersonalDraftEditing();
  // First on the mode signal: the editor is refused to a blocked draft or a read-only snapshot,
  // and left again while a draft's History position is being verified.
  connect(mapWorkspaceWidget, &velto::map::MapWorkspaceWidget::currentModeChanged, this,
          &MainWindow::onMapWorkspaceModeChanged);

  setMinimumHeight(700);
  setMinimumWidth(1222);

  addNavigationPages();
  connectSettingsRequests();
  connectProjectsPage();
  connectMapWorkspace();
  updateActiveMapPanels();
  connectFooter();
  // Read anew at every orbit step, so that a changed setting takes effect at once.
  mapModel->setOrbitSensitivitySource([] { return guiConfiguration().mapNavigation.orbit3dSensitivity; });
  connectSimulation();
  connectSelections();
  restoreWindowGeometry();
}

namespace {
const QString kWindowPreferenceGroup = QStringLiteral("main_window");
const QString kWindowGeometryKey = QStringLiteral("geometry");
}  // namespace

void MainWindow::restoreWindowGeometry() {
  const QString stored =
      velto::config::GuiPreferences::value(kWindowPreferenceGroup, kWindowGeometryKey).toString();
  if (!stored.isEmpty() && restoreGeometry(QByteArray::fromBase64(stored.toLatin1()))) {
    return;
  }
  const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (shown == nullptr) {
    return;
  }
  // Most of the screen's free area, centred; never below the window's minimum.
  const QRect available = shown->availableGeometry();
  const QSize size = QSize(available.width() * 9 / 10, available.height() * 9 / 10).expandedTo(minimumSize());
  resize(size);
  // Centred, but never starting off the screen's free area when the screen is the smaller.
  move(std::max(available.left(), available.center().x() - size.width() / 2),
       std::max(available.top(), available.center().y() - size.height() / 2));
}

void MainWindow::storeWindowGeometry() const {
  if (!velto::config::GuiPreferences::update(
          kWindowPreferenceGroup, {{kWindowGeometryKey, QString::fromLatin1(saveGeometry().toBase64())}})) {
    qWarning("The window's size could not be stored for the next start");
  }
}

// A close ends a pending import at once: nothing of it is installed in a window that goes.
void MainWindow::closeEvent(QCloseEvent* event) {
  simulationManager->abandonFileImport();
  projectsWidget->stopHeadImport();
  storeWindowGeometry();
  QMainWindow::closeEvent(event);
}

// Nothing the teardown changes may reach a draft: capture goes off and the draft is stopped before
// any child goes.
MainWindow::~MainWindow() {
  importCloseFilter.reset();
  hydraulicData->setLogicalEditCaptureEnabled(false);
  draftModelCheckTimer.stop();
  if (personalDraftSession != nullptr) {
    stopPersonalDraftEditing();
  }
  // What the page reports while it goes down with the navigation must not reach the window, nor
  // what the process-wide shortcut registry says while closing the window moves the focus out of
  // a shortcut editor: by then only the QWidget part of the window is left.
  disconnect(projectsWidget, nullptr, this, nullptr);
  disconnect(guiShortcutRegistry(), nullptr, this, nullptr);
  const bool diagnostics = velto::map::MapRenderDiagnostics::enabled();
  if (diagnostics) {
    qInfo("VELTO map shutdown: workspace teardown starting");
  }
  tearDownRightDockArea();
  if (diagnostics) {
    qInfo("VELTO map shutdown: workspace teardown completed");
  }
}

// Imagery and terrain from the map server the transport names, each repository on a transport of
// its own. The view model asks the process-wide provider directory (the GUI's catalogue merged
// with the inherited providers); a changed directory reaches the view model and drops the decoded
// tiles of the old list, and a changed fallback reaches the view model.
void MainWindow::createImagery() {
  tileRepository = new velto::map::MapTileRepository(guiMapServerTransport(), this);
  terrainRepository = new velto::map::MapTerrainRepository(guiMapServerTransport(), this);
  providerDirectory = velto::map_server::guiAvailableMapProviderDirectory();
  mapModel = new velto::map::MapModel(providerDirectory, this);
  connect(providerDirectory, &velto::map_server::GuiAvailableMapProviderDirectory::catalogChanged, mapModel,
          &velto::map::MapModel::providerCatalogChanged);
  connect(providerDirectory, &velto::map_server::GuiAvailableMapProviderDirectory::catalogChanged,
          tileRepository, &velto::map::MapTileRepository::invalidateProviderCatalog);
  connect(velto::map_server::mapProviderCatalog(), &velto::map::MapProviderCatalog::fallbackChanged, mapModel,
          &velto::map::MapModel::providerFallbackChanged);
  // A map tile server out of reach is told once per outage; the map keeps what it has.
  connect(tileRepository, &velto::map::MapTileRepository::signalTileSourceUnreachable, this,
          [this](const QString& message) { statusBar()->showMessage(message); });
  restoreImageryProvider();
}

namespace {
const QString kImageryPreferenceGroup = QStringLiteral("map_imagery");
const QString kImageryProviderKey = QStringLiteral("provider_id");
}  // namespace

// The provider the user chose last comes back at the next start. The provider list arrives from
// the map server after the window is built, so the stored choice waits for it; until the list
// has been read once, a change is the view model's own fallback and is not stored.
void MainWindow::restoreImageryProvider() {
  pendingImageryProvider =
      velto::config::GuiPreferences::value(kImageryPreferenceGroup, kImageryProviderKey).toString();
  const auto apply = [this] {
    if (pendingImageryProvider.isEmpty()) {
      return false;
    }
    if (!providerDirectory->isProviderEnabled(pendingImageryProvider)) {
      return false;
    }
    const QString stored = std::exchange(pendingImageryProvider, QString());
    mapModel->setProviderId(stored);
    return true;
  };
  apply();
  connect(providerDirectory, &velto::map_server::GuiAvailableMapProviderDirectory::catalogChanged, this,
          [this, apply] {
            if (!apply() && !pendingImageryProvider.isEmpty() &&
                !providerDirectory->firstEnabledProviderId().isEmpty()) {
              // The list has been read and no longer offers the stored provider.
              pendingImageryProvider.clear();
            }
          });
  connect(mapModel, &velto::map::MapModel::providerIdChanged, this, [this](const QString& providerId) {
    if (!pendingImageryProvider.isEmpty()) {
      return;
    }
    if (!velto::config::GuiPreferences::update(kImageryPreferenceGroup,
                                               {{kImageryProviderKey, providerId}})) {
      qWarning("The chosen map provider could not be stored for the next start");
    }
  });
}

void MainWindow::createPages() {
  using namespace velto::app;
  energyPage = new EnergyWidget(this);
  librariesPage = new HydraulicLibrariesWidget(hydraulicData, this);
  controlsPage = new HydraulicControlsWidget(hydraulicData, this);
  reservoirsPage = new ReservoirsWidget(hydraulicData, this);
  tanksPage = new TanksWidget(hydraulicData, this);
  pumpsPage = new PumpsWidget(hydraulicData, this);
  valvesPage = new ValvesWidget(hydraulicData, this);
  junctionsPage = new JunctionsWidget(hydraulicData, this);
  pipesPage = new PipesWidget(hydraulicData, this);
  demandPointsPage = new DemandPointsWidget(hydraulicData, this);
  customersPage = new CustomersWidget(this);
  logsPage = new LogsWidget(this);
  alarmsPage = new AlarmsWidget(this);
}

void MainWindow::addNavigationPages() {
  const std::array<QWidget*, kNavigationEntries.size()> pages{new QWidget(navigation),
                                                              mapWorkspaceWidget,
                                                              energyPage,
                                                              librariesPage,
                                                              controlsPage,
                                                              reservoirsPage,
                                                              tanksPage,
                                                              pumpsPage,
                                                              valvesPage,
                                                              junctionsPage,
                                                              pipesPage,
                                                              demandPointsPage,
                                                              customersPage,
                                                              alarmsPage,
                                                              logsPage,
                                                              settingsWidget};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const NavigationEntry& entry = kNavigationEntries[i];
    const int index = navigation->addPage(pages[i], QIcon(QString::fromLatin1(entry.icon)),
                                          QString::fromLatin1(entry.title), entry.placement);
    if (pages[i] == mapWorkspaceWidget) {
      mapPageIndex = index;
    } else if (pages[i] == settingsWidget) {
      settingsPageIndex = index;
    } else if (pages[i] == librariesPage) {
      librariesPageIndex = index;
    }
  }
}

void MainWindow::showStoppedWireGuardNotice(const QString& profileId) {
  WireGuardRuntimeStatus* status = WireGuardRuntimeStatus::instance();
  if (!status->isSuspended(profileId) || noticedStoppedTunnels.contains(profileId) ||
      settingsWidget->showsWireGuardSettings()) {
    return;
  }
  noticedStoppedTunnels.insert(profileId);
  QString name = profileId;
  for (const velto::network::WireGuardProfileEntry& entry : velto::network::listWireGuardProfiles()) {
    if (entry.id == profileId) {
      name = entry.name;
    }
  }
  QString text = WireGuardRuntimeStatus::suspendedError(name);
  const QStringList refused = status->refusedConnections(profileId);
  if (!refused.isEmpty()) {
    text += QStringLiteral("\n\n") +
            tr("These connections could not connect (none fell back to a direct connection):\n%1")
                .arg(refused.join(QLatin1Char('\n')));
  }
  auto* box =
      new QMessageBox(QMessageBox::Warning, tr("WireGuard tunnel stopped"), text, QMessageBox::Close, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("wireguardStoppedNotice"));
  QPushButton* start = box->addButton(tr("Start tunnel"), QMessageBox::AcceptRole);
  QPushButton* open = box->addButton(tr("Open WireGuard settings"), QMessageBox::ActionRole);
  connect(start, &QPushButton::clicked, this,
          [profileId] { velto::network::startWireGuardTunnel(profileId); });
  connect(open, &QPushButton::clicked, this, [this, profileId] {
    if (settingsPageIndex >= 0) {
      navigation->setCurrentIndex(settingsPageIndex);
      settingsWidget->focusWireGuardProfile(profileId);
    }
  });
  box->open();
}

void MainWindow::connectSettingsRequests() {
  WireGuardRuntimeStatus* status = WireGuardRuntimeStatus::instance();
  connect(status, &WireGuardRuntimeStatus::suspendedProfileNeeded, this, [this](const QString& profileId) {
    QTimer::singleShot(0, this, [this, profileId] { showStoppedWireGuardNotice(profileId); });
  });
  connect(status, &WireGuardRuntimeStatus::statusChanged, this, [this](const QString& profileId) {
    if (!WireGuardRuntimeStatus::instance()->isSuspended(profileId)) {
      noticedStoppedTunnels.remove(profileId);
    }
  });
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
  // The demands editor's "Manage Patterns" brings the window forward on the network's time
  // patterns; the editor offers a new pattern once it is activated again.
  connect(inspectorDock, &EntityInspectorDock::signalManagePatternsRequested, this, [this] {
    if (librariesPageIndex >= 0) {
      navigation->setCurrentIndex(librariesPageIndex);
      librariesPage->showCollection(HydraulicLibrariesWidget::TimePatterns);
      raise();
      activateWindow();
    }
  });
  connect(topControlBar, &TopControlBar::signalProjectHistoryRequested, this, [this] {
    refreshHistoryDock();
    historyDock->show();
    historyDock->raise();
  });
}

void MainWindow::connectSimulation() {
  // The tool bar and the inspector number the formulas alike (1, 2, 4).
  connect(topControlBar, &TopControlBar::signalHeadlossFormulaChanged, inspectorDock,
          [this](HeadlossFormulas formulas) {
            inspectorDock->onHeadlossFormulaChanged(velto::app::HeadlossFormulas(formulas.toInt()));
          });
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
  connect(simulationManager, &SimulationManager::signalEpanetNetworkImported, this,
          &MainWindow::onEpanetNetworkImported);
  // Every import also fits the map to the network, through the tool bar's own request.
  connect(simulationManager, &SimulationManager::signalEpanetNetworkImported, topControlBar,
          &TopControlBar::signalShowNetworkOnMap);
  connect(topControlBar, &TopControlBar::signalShowNetworkOnMap, this, &MainWindow::fitMonitorMap);
  connect(hydraulicData, &HydraulicData::signalSimulationResultTimelineChanged, this,
          &MainWindow::onSimulationResultsChanged);
  connect(hydraulicData, &HydraulicData::signalCurrentSimulationResultChanged, topControlBar,
          &TopControlBar::setCurrentSimulationResultIndex);
  connect(topControlBar, &TopControlBar::signalSimulationResultIndexSelected, this,
          [this](int index) { hydraulicData->setCurrentSimulationResultIndex(index); });
  connect(simulationManager, &SimulationManager::signalEpanetLogAvailabilityChanged, topControlBar,
          &TopControlBar::setEpanetLogAvailable);
  connect(topControlBar, &TopControlBar::signalFullScreenToggle, this, &MainWindow::fullScreenToggle);
}

void MainWindow::applyHeadlossFormulaChoice() {
  const auto formula = topControlBar->selectedSimulationHeadlossFormula();
  // A bound draft takes the change only while its edits are captured; otherwise the choice would
  // change the model behind the draft's back.
  if (!personalDraftEditing || (!personalDraftBlocked && hydraulicData->logicalEditCaptureEnabled())) {
    hydraulicData->setSimulationHeadlossFormula(formula);
    return;
  }
  QTimer::singleShot(0, this, [this] {
    topControlBar->setSelectedSimulationHeadlossFormula(
        hydraulicData->networkHydraulic().options_hydraulic.headloss_formula);
  });
  showDraftNotReady();
}

void MainWindow::showDraftNotReady() {
  statusBar()->showMessage(personalDraftEditing
                               ? tr("The private draft is not ready for editing.")
                               : tr("This network is read-only: the change was not made. Open its branch "
                                    "for editing on the Projects page to change it."),
                           kDraftNotReadyMessageMs);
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

}  // namespace velto::app
