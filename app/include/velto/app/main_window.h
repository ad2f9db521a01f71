#pragma once

// The application's one main window. It creates, owns (as Qt children) and wires the long-lived
// objects of the interface: the network model, the tool bar, the navigation with its pages, the
// History dock, the footer and the simulation manager. Every connection joins objects of the GUI
// thread; deferred reactions are zero-delay calls with the window as context.

#include <velto/app/history_dock.h>
#include <velto/app/projects/personal_repository_storage.h>

#include <QMainWindow>
#include <QMessageBox>
#include <QRect>
#include <QTimer>

#include <functional>

class FooterStatusBar;
class MainNavigationWidget;
class QPushButton;
class SettingsWidget;
class SimulationManager;
class TopControlBar;

namespace velto::app {
class HydraulicData;
class PersonalDraftEditSession;
}  // namespace velto::app
namespace velto::model {
struct NetworkHydraulic;
}  // namespace velto::model

class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  // Modes of the map workspace as the window switches them.
  enum MapMode : int { DistributionMonitor = 0, DistributionEditor = 1 };

  // What the window asks of the Projects page. A window without it (no member set) has no
  // Projects page: the History dock is not fed and selections are not restored there.
  struct ProjectsPageLink {
    std::function<HistoryDockContext(const QString& projectId, const QString& branchId)> historyContext;
    std::function<void(const QString& projectId, const QString& branchId)> prepareNetworkOpen;
    std::function<void(const QString& projectName)> selectProjectByName;
    std::function<void(const QString& branchName)> selectBranchByName;
  };
  // The map workspace's current mode and its switch; without them the window has no map
  // workspace and never turns edit capture on.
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

  // The window's own full screen on or off; the tool bar shows the new state.
  void fullScreenToggle();

  velto::app::HydraulicData* networkModel() const { return hydraulicData; }
  TopControlBar* toolBar() const { return topControlBar; }
  FooterStatusBar* footerBar() const { return footer; }
  HistoryDock* historyPanel() const { return historyDock; }
  MainNavigationWidget* navigationPages() const { return navigation; }
  SettingsWidget* settingsPage() const { return settingsWidget; }
  int settingsIndex() const { return settingsPageIndex; }
  SimulationManager* simulation() const { return simulationManager; }

  void attachProjectsPage(ProjectsPageLink link);
  void attachMapWorkspace(MapWorkspaceLink link);
  void setPersonalDraftServices(PersonalDraftServices services);
  void setMessageSeam(MessageSeam seam);

  // --- Private draft editing ---
  void blockPersonalDraftEditing(const QString& reason);
  void stopPersonalDraftEditing();
  void checkPersonalDraftModel();
  void synchronizePersonalHistoryEditMode();
  void refreshPersonalEditButtonText();
  // The map workspace switched to `mode`: the editor is left again when edits cannot be taken.
  void onMapWorkspaceModeChanged(int mode);

  // --- Opening networks ---
  // A confirmed open of a branch for editing: kept until its draft is ready.
  void adoptPendingOpen(const QString& projectId, const QString& branchId, const QString& projectName,
                        const QString& branchName);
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
  bool readOnlyNetwork() const { return readOnlyNetworkShown; }
  bool draftModelChecksRunning() const { return draftModelCheckTimer.isActive(); }
  QString openedProject() const { return openedProjectId; }
  QString openedBranch() const { return openedBranchId; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void connectSettingsRequests();
  void connectSimulation();
  void applyHeadlossFormulaChoice();
  void onSimulationResultsChanged(bool available);
  void followWindowState();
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
  void onHistoryNavigationCompleted(const velto::model::NetworkHydraulic& network);
  void onDraftStopped(const QString& error);
  void onNetworkLoaded();
  void onEpanetNetworkImported();
  void refuseOpen(const char* statusKey);
  void showReadOnlyNetwork(const velto::model::NetworkHydraulic& network, const char* statusKey,
                           const QString& detail);
  QString historyRequestScope() const;

  Qt::WindowStates savedWindowState;
  QRect savedGeometry;
  velto::app::HydraulicData* hydraulicData = nullptr;
  FooterStatusBar* footer = nullptr;
  TopControlBar* topControlBar = nullptr;
  MainNavigationWidget* navigation = nullptr;
  SettingsWidget* settingsWidget = nullptr;
  int settingsPageIndex = -1;
  HistoryDock* historyDock = nullptr;
  SimulationManager* simulationManager = nullptr;
  QPushButton* stopEditingButton = nullptr;
  velto::app::PersonalDraftEditSession* personalDraftSession = nullptr;
  QTimer draftModelCheckTimer;

  ProjectsPageLink projectsPage;
  MapWorkspaceLink mapWorkspace;
  PersonalDraftServices draftServices;
  MessageSeam messageSeam;

  bool personalDraftEditing = false;
  bool personalDraftBlocked = false;
  bool personalDraftClosing = false;
  bool networkOpenPending = false;
  bool readOnlyNetworkShown = false;
  qint64 verifiedVisualRevision = 0;
  QString openedProjectId;
  QString openedBranchId;
  QString openedProjectName;
  QString openedBranchName;
  QString pendingOpenProjectId;
  QString pendingOpenBranchId;
  QString pendingOpenProjectName;
  QString pendingOpenBranchName;
  int mapPageIndex = -1;  // no map page in the navigation yet
};
