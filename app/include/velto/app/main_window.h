#pragma once

// The application's one main window. It creates, owns (as Qt children) and wires the long-lived
// objects of the interface: the network model, the map (model, GPS source, monitor and editor
// containers, workspace), the tool bar, the navigation with its pages (the Projects page first), the
// docks, the footer, the simulation manager and the private draft session. Every connection joins
// objects of the GUI thread; deferred reactions are zero-delay calls with the window as context.

#include <velto/app/history_dock_rows.h>
#include <velto/app/projects_client/personal_repository_storage.h>

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class QDockWidget;
class QPushButton;
class QShortcut;

namespace velto::app {
class BlockedWindowCloseFilter;
class FooterStatusBar;
class MainNavigationWidget;
class SettingsWidget;
class SimulationManager;
class TopControlBar;
class AlarmsWidget;
class CustomersWidget;
class DemandPointsWidget;
class EnergyWidget;
class HydraulicControlsWidget;
class HydraulicLibrariesWidget;
class EntityInspectorDock;
class EntityMapLegendDock;
class HydraulicData;
class JunctionsWidget;
class LogsWidget;
class PersonalDraftEditSession;
class PipesWidget;
class ProjectsWidget;
class PumpsWidget;
class ReservoirsWidget;
class TanksWidget;
class ValvesWidget;
}  // namespace velto::app
namespace velto::map {
class GpsProvider;
class MapEditorContainer;
class MapEditorGuideDock;
class MapModel;
class MapTerrainRepository;
class MapTileRepository;
class MapMonitorContainer;
class MapWidget;
class MapWorkspaceWidget;
}  // namespace velto::map

namespace velto::map_server {
class GuiAvailableMapProviderDirectory;
}  // namespace velto::map_server
namespace velto::model {
struct NetworkHydraulic;
}  // namespace velto::model

namespace velto::app {

class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  // Modes of the map workspace as the window switches them.
  enum MapMode : int { DistributionMonitor = 0, DistributionEditor = 1 };

  // The map workspace's current mode and its switch: the window's own workspace unless a test
  // puts another in its place; without them the window never turns edit capture on.
  struct MapWorkspaceLink {
    std::function<int()> currentMode;
    std::function<void(int)> setCurrentMode;
  };
  // Where private drafts live and where their edit queues are kept.
  struct PersonalDraftServices {
    std::function<velto::app::PersonalRepositoryTarget()> resolveTarget;
    std::function<QString()> queueRoot;
  };
  // Every message box the draft editing shows goes through here (tests record them).
  using MessageSeam = std::function<void(QMessageBox::Icon, const QString& title, const QString& text)>;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;
  // The size and place the window had when it was last closed; the first time most of the screen.
  void restoreWindowGeometry();
  void storeWindowGeometry() const;

  // --- Right dock area and full screen ---
  void fullScreenToggle();
  void setMapFullscreen(bool enable);
  void applyMapFullscreenToMode();
  void toggleRightDockArea();
  void hideRightDock(QDockWidget* dock);
  void onRightDockVisibilityChanged(QDockWidget* dock, bool visible);
  void scheduleRightDockResize();
  void resizeRightDocks();
  void showEntityInspectorForSelection();
  void updateActiveMapPanels();
  void updateMapEdgePanning();

  // Heights the right docks share in a central height: the inspector, the legend and the
  // editor guide, each -1 when it takes no part. Empty when fewer than two take part.
  struct RightDockHeights {
    int inspector = -1;
    int legend = -1;
    int guide = -1;
    bool empty() const { return (inspector >= 0) + (legend >= 0) + (guide >= 0) < 2; }
  };
  static RightDockHeights shareRightDockHeight(int height, bool inspector, bool legend, bool guide,
                                               int legendPreferred);

  velto::app::EntityInspectorDock* inspectorPanel() const { return inspectorDock; }
  velto::app::EntityMapLegendDock* legendPanel() const { return legendDock; }
  velto::map::MapEditorGuideDock* editorGuidePanel() const { return editorGuideDock; }
  velto::map::MapWorkspaceWidget* mapWorkspacePage() const { return mapWorkspaceWidget; }
  velto::map::MapMonitorContainer* monitorContainer() const { return mapMonitor; }
  velto::map::MapEditorContainer* editorContainer() const { return mapEditor; }
  velto::map::MapModel* mapViewModel() const { return mapModel; }
  velto::map::MapTileRepository* imageryTiles() const { return tileRepository; }
  velto::map::MapTerrainRepository* terrainTiles() const { return terrainRepository; }
  // The process-wide provider directory the view model asks.
  velto::map_server::GuiAvailableMapProviderDirectory* imageryProviders() const { return providerDirectory; }
  velto::map::GpsProvider* positionSource() const { return gpsProvider; }
  int mapIndex() const { return mapPageIndex; }
  QShortcut* sidebarToggleShortcut() const { return sidebarShortcut; }
  bool rightDockAreaIsCollapsed() const { return rightDockAreaCollapsed; }
  bool mapFullscreenOn() const { return mapFullscreen; }

  velto::app::HydraulicData* networkModel() const { return hydraulicData; }
  TopControlBar* toolBar() const { return topControlBar; }
  FooterStatusBar* footerBar() const { return footer; }
  HistoryDock* historyPanel() const { return historyDock; }
  MainNavigationWidget* navigationPages() const { return navigation; }
  SettingsWidget* settingsPage() const { return settingsWidget; }
  int settingsIndex() const { return settingsPageIndex; }
  SimulationManager* simulation() const { return simulationManager; }
  velto::app::ProjectsWidget* projectsPage() const { return projectsWidget; }

  void attachMapWorkspace(MapWorkspaceLink link);
  void setPersonalDraftServices(PersonalDraftServices services);
  void setMessageSeam(MessageSeam seam);
  // Tells the user once per stop that a stopped tunnel refused connections, unless its status is
  // already on screen.
  void showStoppedWireGuardNotice(const QString& profileId);

  // --- Private draft editing ---
  void blockPersonalDraftEditing(const QString& reason);
  void stopPersonalDraftEditing();
  void checkPersonalDraftModel();
  void synchronizePersonalHistoryEditMode();
  void openEditorAwaitingVerifiedPosition();
  void refreshPersonalEditButtonText();
  // The map workspace switched to `mode`: the editor is left again when edits cannot be taken.
  void onMapWorkspaceModeChanged(int mode);

  // --- Opening networks ---
  // The Projects page asks to open a branch for editing: confirmed by the user in a box first.
  void requestNetworkOpen(const QString& projectId, const QString& branchId, const QString& projectName,
                          const QString& branchName, const QString& workingName, bool remoteCheckout);
  // The Projects page's preparation of the confirmed open reports a step or its failure.
  void showNetworkOpenProgress(const QString& status, bool failed);
  // The user closed the page's preparation without choosing: the open ends as if never asked.
  void dismissNetworkOpen();
  // The Projects page prepared and verified this draft of the pending open.
  void startDraftNetworkEditing(const QString& draftId, const QString& networkId);
  void restoreOpenedNetworkSelection();
  // An immutable revision or a verified private draft shown read-only, after the user agreed.
  void previewImmutableNetwork(const velto::model::NetworkHydraulic& network, const QString& revision);
  void previewDraftNetwork(const velto::model::NetworkHydraulic& network, const QString& draftId,
                           const QString& generation);

  // --- History dock ---
  void refreshHistoryDock();
  void loadBranchHistoryPage(const QString& afterRevision);
  void loadArchivedActionPage(const QString& revision, int offset);

  velto::app::PersonalDraftEditSession* draftSession() const { return personalDraftSession; }
  QPushButton* stopEditingWidget() const { return stopEditingButton; }
  bool draftEditing() const { return personalDraftEditing; }
  bool draftBlocked() const { return personalDraftBlocked; }
  bool draftClosing() const { return personalDraftClosing; }
  bool networkOpenInProgress() const { return networkOpenPending; }
  bool openConfirmationOpen() const { return openConfirmationShown; }
  bool readOnlyNetwork() const { return readOnlyNetworkShown; }
  bool draftModelChecksRunning() const { return draftModelCheckTimer.isActive(); }
  QString openedProject() const { return openedProjectId; }
  QString openedBranch() const { return openedBranchId; }
  QString openedBranchTitle() const { return openedBranchName; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void createImagery();
  void restoreImageryProvider();
  void createMapContainers();
  void createMapWorkspace();
  void createPages();
  void addNavigationPages();
  void connectSettingsRequests();
  void connectFooter();
  void connectSimulation();
  void connectSelections();
  void fitMonitorMap();
  void applyHeadlossFormulaChoice();
  // A change to the network the bound draft could not take now, left undone.
  void showDraftNotReady();
  void onSimulationResultsChanged(bool available);
  void followWindowState();
  void createRightDocks();
  void placeRightDocks();
  void connectMapContainers();
  void tearDownRightDockArea();
  void connectDocks();
  void connectMapWorkspace();
  void requestLegend();
  void onNavigationPageChanged();
  void onMapModeChanged();
  bool mapPageShown() const;
  bool isRightDock(QDockWidget* dock) const;
  void enterWindowFullScreen();
  void leaveWindowFullScreen();
  void createProjectsPage();
  void connectProjectsPage();
  void finishOpenConfirmation(bool confirmed, const QString& projectId, const QString& branchId,
                              const QString& projectName, const QString& branchName);
  void connectPersonalDraftEditing();
  void connectHistoryDock();
  void showMessage(QMessageBox::Icon icon, const QString& title, const QString& text);
  void setNetworkStatus(const char* key, const QString& detail = QString());
  void setPendingCountStatus();
  void setCapture(bool enabled);
  int mapMode() const;
  void setMapMode(int mode);
  bool hasMapWorkspace() const;
  void handOffEdit(const QByteArray& frame);
  void onDraftReady();
  void onPendingCountChanged(int count);
  void onSaveConfirmed();
  void onHistoryNavigationStarted();
  void onHistoryNavigationRecovering();
  void onHistoryNavigationRefused(const QString& reason);
  void putDocksAwayForProjects(bool projectsShown);
  void onHistoryNavigationCompleted(const velto::model::NetworkHydraulic& network);
  void onDraftStopped(const QString& error);
  void onNetworkLoaded();
  void onEpanetNetworkImported();
  // The tool bar's water-quality selection of the network just installed: its stored analyses,
  // or, for a network that stores none (a draft or revision), the bar's first
  // selection.
  void selectQualityAnalysesOfNetwork(bool fromNetworkData);
  // Loads a network opened from the database with the analyses kept for it, and selects them.
  void installOpenedNetwork(const velto::model::NetworkHydraulic& network);
  void refuseOpen(const char* statusKey);
  void showReadOnlyNetwork(const velto::model::NetworkHydraulic& network, const char* statusKey,
                           const QString& detail);
  QString historyRequestScope() const;

  Qt::WindowStates savedWindowState;
  QRect savedGeometry;
  bool mapFullscreen = false;
  bool windowFullScreenByMap = false;
  bool rightAreaCollapsedByMap = false;
  bool historyDockHiddenByMap = false;
  bool toolBarVisibleBeforeMap = true;
  bool statusBarVisibleBeforeMap = true;
  velto::app::HydraulicData* hydraulicData = nullptr;
  velto::map::GpsProvider* gpsProvider = nullptr;
  FooterStatusBar* footer = nullptr;
  velto::app::EntityInspectorDock* inspectorDock = nullptr;
  velto::app::EntityMapLegendDock* legendDock = nullptr;
  velto::map::MapEditorGuideDock* editorGuideDock = nullptr;
  TopControlBar* topControlBar = nullptr;
  bool rightDockAreaCollapsed = false;
  QHash<QDockWidget*, bool> rightDockWantedVisibility;
  QSet<QDockWidget*> docksHiddenByWindow;
  // The map's and tables' docks the Projects page put away while it is shown; back when it is left.
  QList<QDockWidget*> docksAwayForProjects;
  bool rightDockResizePending = false;
  // Outlives the map workspace and the view model (it goes with the window).
  velto::map::MapTileRepository* tileRepository = nullptr;
  // Shared by both map containers; its own transport, as the tile repository has.
  velto::map::MapTerrainRepository* terrainRepository = nullptr;
  // Process-wide; outlives every window.
  velto::map_server::GuiAvailableMapProviderDirectory* providerDirectory = nullptr;
  // Held by the map workspace once it is built (it dies with the workspace).
  velto::map::MapModel* mapModel = nullptr;
  velto::map::MapWidget* monitorMap = nullptr;
  QShortcut* sidebarShortcut = nullptr;
  velto::map::MapWorkspaceWidget* mapWorkspaceWidget = nullptr;
  velto::map::MapMonitorContainer* mapMonitor = nullptr;
  velto::map::MapEditorContainer* mapEditor = nullptr;
  velto::app::EnergyWidget* energyPage = nullptr;
  velto::app::HydraulicLibrariesWidget* librariesPage = nullptr;
  velto::app::HydraulicControlsWidget* controlsPage = nullptr;
  velto::app::ReservoirsWidget* reservoirsPage = nullptr;
  velto::app::TanksWidget* tanksPage = nullptr;
  velto::app::PumpsWidget* pumpsPage = nullptr;
  velto::app::ValvesWidget* valvesPage = nullptr;
  velto::app::JunctionsWidget* junctionsPage = nullptr;
  velto::app::PipesWidget* pipesPage = nullptr;
  velto::app::DemandPointsWidget* demandPointsPage = nullptr;
  velto::app::CustomersWidget* customersPage = nullptr;
  velto::app::LogsWidget* logsPage = nullptr;
  velto::app::AlarmsWidget* alarmsPage = nullptr;
  MainNavigationWidget* navigation = nullptr;
  SettingsWidget* settingsWidget = nullptr;
  // Profiles whose stopped-tunnel notice was shown since the tunnel was last found not stopped.
  QSet<QString> noticedStoppedTunnels;
  int settingsPageIndex = -1;
  int librariesPageIndex = -1;
  HistoryDock* historyDock = nullptr;
  SimulationManager* simulationManager = nullptr;
  // The window system's close reaches the window while an import's busy dialog blocks it.
  std::unique_ptr<BlockedWindowCloseFilter> importCloseFilter;
  QPushButton* stopEditingButton = nullptr;
  velto::app::PersonalDraftEditSession* personalDraftSession = nullptr;
  QTimer draftModelCheckTimer;
  velto::app::ProjectsWidget* projectsWidget = nullptr;

  MapWorkspaceLink mapWorkspace;
  PersonalDraftServices draftServices;
  MessageSeam messageSeam;

  bool personalDraftEditing = false;
  bool personalDraftBlocked = false;
  bool personalDraftClosing = false;
  bool networkOpenPending = false;
  // The network status line from before the pending open, put back when the open is dismissed.
  const char* statusBeforeOpen = nullptr;
  QString statusBeforeOpenDetail;
  bool openConfirmationShown = false;
  bool readOnlyNetworkShown = false;
  qint64 verifiedVisualRevision = 0;
  // The editor was asked for while the draft's History position was still being verified: it
  // opens once the position is proven.
  bool editorAwaitsVerifiedPosition = false;
  QString openedProjectId;
  QString openedBranchId;
  QString openedProjectName;
  QString openedBranchName;
  // The branches of the opened network's project, as the Projects page last listed them.
  QStringList openedProjectBranches;
  // A project the user chose in the tool bar and has not yet opened a branch of (or left).
  QString toolbarProjectChoice;
  // The provider chosen in an earlier run, until the provider list has been read once.
  QString pendingImageryProvider;
  QString pendingOpenProjectId;
  QString pendingOpenBranchId;
  QString pendingOpenProjectName;
  QString pendingOpenBranchName;
  DraftHistoryRows draftHistoryRows;
  int mapPageIndex = -1;  // no map page in the navigation yet
};

}  // namespace velto::app
