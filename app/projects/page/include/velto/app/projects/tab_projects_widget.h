#pragma once

// The Projects page: one source session per configured database (the embedded local one and
// remote ones), each database's availability, the personal working database and the removal of
// connections, with the explorer sidebar, the revision graph area and the inspector dock.
// GUI thread only; every asynchronous step checks that its session still exists.

#include "velto/app/projects/project_server_availability.h"
#include "velto/app/projects_client/project_preview_catalogue.h"
#include "velto/app/projects_client/project_preview_data.h"
#include "velto/app/projects_client/project_server_profile.h"
#include "velto/app/projects_client/source_snapshot.h"

#include <velto/model/network_hydraulic.h>

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace velto::app {
struct BuiltinExampleRevision;
}
namespace velto::app {
class HttpHealthMonitor;
}
namespace velto::app {
struct HistoryDockContext;
struct PersonalOpenedDraft;
}  // namespace velto::app
class QButtonGroup;
class QCheckBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QNetworkReply;
class QNetworkRequest;
class QMainWindow;
class QNetworkAccessManager;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace velto::app {

class BranchInspector;
class BranchInspectorOverview;
class BranchInspectorRelations;
class DatabaseInspector;
class DatabaseInspectorOverview;
class DatabaseInspectorRelations;
class DatabaseInspectorConnection;
class GroupBoxCollapsible;
struct HeadCommandMessage;
struct HeadCommandTarget;
struct NetworkReadTransport;
struct NetworkSummaryView;
struct ProjectCommandInputs;
struct ProjectCommandState;
struct ProjectsInspectorPresentation;

struct RevisionInspectorEdit;
class ProjectInspector;
class ProjectInspectorOverview;
class ProjectInspectorRelations;
class ProjectsInspectorActionStack;
class RevisionInspector;
class RevisionInspectorBranch;
class RevisionInspectorOverview;
class RevisionInspectorRelations;
class RevisionNetworkOverview;
class BranchInspectorCreationForm;
class ProjectInspectorCreationForm;
class ProjectsInspectorCreationForm;
class ProjectRevisionGraph;
struct ProjectGraphNode;
class ProjectSourceReader;
class ProjectSourceWriter;
class ZoftaConnection;
struct RepositoryProbeResult;

// The page's timer periods, in one place so that tests can shorten them.
struct ProjectsTimings {
  int refreshMs = 60000;
  int healthPollMs = 5000;
  int retryBaseMs = 5000;
  int retryMaxMs = 60000;
  // A local database whose root another process holds (the program's earlier run, ending) is
  // tried again by itself this long after, then after twice as long each time, up to retryMaxMs.
  int localStartRetryMs = 2000;
  int autosaveMs = 800;  // the revision inspector's metadata is saved this long after the last edit
};

class ProjectsWidget : public QWidget {
  Q_OBJECT

public:
  enum SelectionKind : int {
    None = 0,
    Database = 1,
    Project = 2,
    Branch = 3,
    Head = 4,
    Revision = 5,
    NewConnection = 6,
  };

  struct SourceSession {
    std::shared_ptr<ZoftaConnection> connection;  // remote only
    bool opening = false;
    std::unique_ptr<ProjectSourceReader> reader;
    std::unique_ptr<velto::app::HttpHealthMonitor> health;  // from the first successful open
    std::unique_ptr<QTimer> refreshTimer;
    std::unique_ptr<QTimer> retryTimer;  // remote: the open's back-off; local: the start's retry
    int retryCount = 0;
    int state = 0;  // 0 idle, 1 loading, 2 ready, 3 failed
    QString repositoryId;
    QString message;
    QString modelError;
    bool loading = false;
  };

  // Reads the stored profiles (adding the built-in local database when needed); touches no
  // network: the sources start from a zero-delay call once the page is in place.
  explicit ProjectsWidget(QWidget* parent = nullptr, ProjectsTimings timings = {});
  ~ProjectsWidget() override;

  // What the opening dialog read of the draft the last edit request names, once, for the session
  // that opens it; none when there is nothing the session may take.
  std::shared_ptr<const PersonalOpenedDraft> takeOpenedDraft() { return std::exchange(openedDraft, nullptr); }
  ProjectsWidget(const ProjectsWidget&) = delete;
  ProjectsWidget& operator=(const ProjectsWidget&) = delete;

  const QList<ProjectServerProfile>& serverProfiles() const { return profiles; }
  const SourceSession* sourceSession(const QString& key) const;
  // The projects of every loaded database, in source order.
  const QList<ProjectPreviewData>& projectPreviews() const { return previews; }
  QString currentDatabase() const { return currentDatabaseKey; }
  int currentSelectionKind() const { return selectionKind; }
  QString currentSelectionId() const { return selectionId; }
  ProjectSourceWriter* catalogueWriter() const { return writer; }

  void startSource(const ProjectServerProfile& profile);
  void loadSource(const QString& key);
  void resetSource(const QString& key);
  void promoteVerifiedSource(const QString& provisionalKey, const QString& repositoryId);
  std::shared_ptr<ZoftaConnection> connectionFor(const ProjectServerProfile& profile) const;
  // For a remote WireGuard profile, a request function through its source's tunnel (no reply
  // while that connection is not open); empty for any other profile, whose callers go direct.
  std::function<QNetworkReply*(const QNetworkRequest&)> checkoutSourceGet(
      const ProjectServerProfile* profile) const;
  bool isSourceReady(const QString& key) const;
  bool isPreviewSource() const;

  ProjectServerAvailability databaseAvailability(const ProjectServerProfile& profile) const;
  QString serverToolTip(const ProjectServerProfile& profile, const QString& label,
                        const QString& detail) const;
  void refreshServerAvailability();
  void updateConnectionStatus();
  void updateEmptyState();

  // Every change of selection goes through here; refused silently when the id matches nothing
  // or a busy catalogue write would see its database switched.
  void select(int kind, const QString& id);
  QString currentProjectKeyValue() const { return currentProjectKey; }
  QString currentBranchKeyValue() const { return currentBranchKey; }
  const ProjectPreviewData* currentProject() const;
  const ProjectPreviewBranch* currentBranch() const;
  const ProjectPreviewRevision* selectedRevision() const;
  bool isBranchHead(const QString& revisionId) const;
  // The explorer tree and the editable HEADs list (rebuilt from the page's data).
  QTreeWidget* explorerTree() const { return projectsTree; }
  QTreeWidget* headsTree() const { return editableHeadsTree; }
  ProjectRevisionGraph* revisionGraph() const { return graph; }
  // Revision card id to the project key and revision id it stands for.
  const QHash<QString, QPair<QString, QString>>& revisionNodes() const { return graphRevisionNodes; }
  const ProjectServerProfile* currentServer() const;

  void setPersonalServer(bool checked);
  void applyBuiltinPersonalFallback();
  void refreshPersonalCheckboxLock();

  // The end of a catalogue write on the current database: reports a failure, else selects the
  // written project (and branch) once the reload that follows in either case has finished.
  void finishSourceWrite(const QString& writtenId, const QString& error, const QString& projectId,
                         const QString& branch);

  // Asks, then removes the selected connection (never the built-in local database).
  void deleteConnection();
  void reportServerSaveFailure();

  // The new-connection form: opened empty, verified (remote: the identity request; local: the
  // embedded database) before a profile is saved, or saved pending when the user says so.
  void createServer();
  void saveNewSource();
  void cancelNewSource();
  // Shows, hides and enables the connection editor's fields for the selection and its type.
  void updateSourceFields();
  // Makes what the user edited in the inspector stick: a database's profile (saved, its source
  // restarted when the way to reach it changed), a database project's name (renamed through the
  // database) or a demonstration project's or branch's texts (in place).
  void applyInspectorEdits();

  // Commit of the inspected HEAD's saved draft (or the reconciliation of a recorded one) and the
  // discard of its draft, both on the personal database. The typed message is kept per branch key.
  void commitSelectedHead();
  void discardInspectedHead();
  void setCommitMessageDraft(const QString& branchKey, const QString& message);
  QString commitMessageDraft(const QString& branchKey) const;
  // Tests answer the commands' message boxes here instead of a window-modal box.
  using MessageSeam = std::function<QMessageBox::StandardButton(
      QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons)>;
  void setMessageSeam(MessageSeam seam);

  // The committed first-parent history of a branch for the History dock, from the loaded
  // catalogue only; empty keys mean the current project and branch.
  velto::app::HistoryDockContext historyContext(const QString& projectKey, const QString& branchKey) const;

  // The inspector: the branch the inspected HEAD or revision belongs to (for a revision, the
  // selected branch when its HEAD reaches it, else the only branch that does); a relation row's
  // key ("p:", "b:" or "r:" and an id) selects what it names; the command state's inputs as the
  // page sees them now.
  const ProjectPreviewBranch* inspectedRevisionBranch() const;
  void activateInspectorRelation(const QString& key);
  ProjectCommandInputs commandInputs() const;
  int openCreationMode() const { return creationMode; }
  // Makes the dock describe the current selection or creation form; after every change of them.
  void updateInspector();
  ProjectsInspectorPresentation inspectorPresentation(const ProjectPreviewBranch* inspected);
  void presentRevisionOverview(const ProjectsInspectorPresentation& shown,
                               const ProjectPreviewBranch* inspected, bool busy);
  // Creation of a project (false) or a branch (true) through the inspector's forms: opened for
  // the current selection, revalidated after every edit, submitted once through the catalogue
  // writer (or at once in a demonstration database), closed by Cancel or a finished write.
  void beginCreation(bool branch);
  void validateCreation();
  void cancelCreation();
  void submitCreation();
  // A branch of that name at the selected revision, opened for editing after the reload.
  void createEditingBranchFromRevision(const QString& name);
  ProjectsInspectorCreationForm* currentCreationForm() const;
  ProjectInspectorCreationForm* projectCreationForm() const { return projectForm; }
  BranchInspectorCreationForm* branchCreationForm() const { return branchForm; }

  // Opening a branch for editing: the current branch (or a project's only one) is offered to the
  // main window, which confirms and calls `prepareNetworkOpen`; an inspected revision opens
  // read-only or as a new branch.
  void editProjectNetwork();
  void requestNetworkOpen(const ProjectPreviewData& project, const ProjectPreviewBranch& branch);
  void openInspectedNetwork();
  // Whole networks into an unborn HEAD of the personal database and out of the inspected item.
  void beginInspectedNetworkImport();
  // The window is going: a HEAD import sends no further request but those that take away the draft
  // it made, and then ends.
  void stopHeadImport();
  void exportInspectedNetwork();
  // The inspected revision's one network, for a read-only view or an export.
  void fetchInspectedNetwork(bool forExport);
  // Writes the edited branch metadata of a HEAD or revision and a revision's message.
  void saveRevisionInspectorChanges();

public slots:
  void prepareNetworkOpen(const QString& project_id, const QString& branch_id);
  // `warnings`: what the file lost on its way in, kept below the HEAD's summary once it is filled.
  void importNetworkIntoSelectedHead(velto::model::NetworkHydraulic network,
                                     const QString& warnings = QString());
  // Selects the current branch's HEAD revision and focuses the graph.
  void showRevisionHistory();
  void connectSource();
  // Destructive commands behind the inspector's delete buttons; each asks first and does nothing
  // for a busy writer, an incomplete selection or identities that are not UUIDv7s.
  void deleteInspectedBranch();
  void deleteInspectedRevision();
  void deleteSelection();  // demonstration projects and branches only, in memory
  // The Example Library: opens an example in the editor (builtinExampleRequested) or makes an
  // in-memory preview project of it in a demonstration database.
  void browseExamples();
  void createProjectFromExample(const velto::app::BuiltinExampleRevision& example);
  void selectToolbarProject(const QString& label);
  void selectToolbarBranch(const QString& name);
  // The branch whose HEAD the window edits (a page key; empty when none): its row reads bold.
  void setOpenedHead(const QString& branchKey);
  void selectProjectByName(const QString& label);
  void selectBranchByName(const QString& name);

signals:
  // The top bar's project and branch choices: context labels of the shown projects, the
  // current one, the current project's branch names and the current branch.
  void projectContextChanged(const QStringList& projects, const QString& project, const QStringList& branches,
                             const QString& branch);
  void languageChanged();
  // Asks the main window to load a built-in example network into the editor.
  void builtinExampleRequested(const QString& resourcePath, const QString& fileName);

  void networkOpenRequested(const QString& project_id, const QString& branch_id, const QString& project_name,
                            const QString& branch_name, const QString& working_name, bool remote_checkout);
  void networkOpenProgress(const QString& status, bool failed);
  // The user closed the preparation dialog without choosing, and no failure had ended the open.
  void networkOpenDismissed();
  // The project overview's "Import network…": a network file to be opened in the editor.
  void importProjectRequested();
  void draftNetworkEditRequested(const QString& draft_id, const QString& network_id);
  void draftNetworkPreviewRequested(const velto::model::NetworkHydraulic& network, const QString& draft_id,
                                    const QString& generation);
  void selectedHeadImportFileRequested();
  void selectedNetworkExportRequested(const velto::model::NetworkHydraulic& network);
  void immutableNetworkPreviewRequested(const velto::model::NetworkHydraulic& network,
                                        const QString& revision);

protected:
  void changeEvent(QEvent* event) override;

private:
  std::shared_ptr<const PersonalOpenedDraft> openedDraft;
  friend class ProjectsPageProbe;  // benchmarks time the steps of a catalogue load
  void buildFrame();
  void buildSidebar(QSplitter* splitter);
  GroupBoxCollapsible* buildExplorerGroup(QWidget* sidebar);
  GroupBoxCollapsible* buildHeadsGroup(QWidget* sidebar);
  void buildGraphPanel(QSplitter* splitter);
  QWidget* buildNoSourcesPage();
  QWidget* buildNoProjectsPage();
  void connectExplorer();
  void buildCreationForms();
  void connectCreationCommands();  // the Create, Cancel and "Create …" buttons of the dock
  void createProject();
  void createBranch();
  void buildGraphToolbar();
  void retranslateGraphToolbar();
  void showHeadsOnly();
  QPushButton* buildExamplesButton(QWidget* parent);  // null when the built-in examples are off
  void seedPreview();
  void retranslate();
  void openRemoteSource(const ProjectServerProfile& profile);
  void startRemoteHealth(const ProjectServerProfile& profile);
  void finishLoad(const QString& key, const ProjectServerProfile& profile, const SourceSnapshot& snapshot,
                  const QString& error);
  void refreshTick(const QString& key);
  void selectPendingWrite();
  void removeConnection(const QString& key);
  void updatePersonalFlag(const QString& expected, const QString& reportedId, bool personal);
  void checkRemotePersonal(const ProjectServerProfile& profile, int generation);
  void personalFailure(const QString& expected, int generation,
                       const std::shared_ptr<ZoftaConnection>& connection, const QString& text);
  bool personalRequestCurrent(const QString& expected, int generation,
                              const std::shared_ptr<ZoftaConnection>& connection) const;
  void populateProjectTree();
  void populateEditableHeads();
  void selectTreeItem(QTreeWidget* tree, const QString& key, bool reveal);
  void rebuildGraph();
  void connectGraph();       // a picked card selects on the page
  void refreshGraphTexts();  // captions and titles in place, after a language change
  void appendProjectNodes(QList<ProjectGraphNode>& nodes, const ProjectPreviewData& project,
                          const QString& serverId, bool demonstration);
  void buildInspectorDock(QMainWindow* dockHost);
  void buildInspectorHeading(QWidget* inspector);
  void buildInspectorPages(QWidget* inspector);
  void buildInspectorActions(QWidget* inspector);
  void connectInspector();
  void updateInspectorTabs();
  void updateButtons();
  QWidget* buildConnectionEditor(QWidget* parent);
  // The form's Create and Cancel, the name mirrors and the overview edits of the inspector.
  void connectConnectionEditor();
  void persistNewSource(ProjectServerProfile profile);
  void finishNewSourceProbe(ProjectServerProfile profile, int generation, const RepositoryProbeResult& probe);
  void updateNewSourceSettings(const QString& repositoryId, const QString& endpoint,
                               const QString& wireGuardProfileId);
  void setNewSourceCreateEnabled(bool enabled);
  void clearNewSourceOverview();
  QString newSourceDescription() const;
  QString newSourceTags() const;
  void chooseDataDirectory();
  void verifyRepository();
  void finishRepositoryVerification(const ProjectServerProfile& profile, const RepositoryProbeResult& probe);
  bool newSourceFormOpen(int generation) const;
  void applyWireGuardChoice(const QString& profileId);
  // `nameField` is the overview's name field when it triggered the edit, else null.
  void applyDatabaseEdits(QObject* trigger, QLineEdit* nameField, const QString& name,
                          const QString& description, const QStringList& tags);
  void applyProjectEdits(QLineEdit* nameField, const QString& name, const QString& description,
                         const QStringList& tags);
  void finishProjectRename(const QString& projectKey, const QString& sourceKey, const QString& error);
  void applyPreviewBranchEdits(const QString& name, const QString& description, const QStringList& tags);
  void refreshAfterPreviewRename();
  void refreshNetworkActionText();
  void refreshCommitLabels();
  void applyNetworkActionText(const ProjectCommandState& state);
  void applyCommitLabels(const ProjectCommandState& state);
  void refreshRevisionInspectorLanguage();
  void refreshNetworkSummary();
  void refreshNetworkHeading(const ProjectPreviewBranch* branch);
  void readCommittedNetworkSummary(int generation, const QString& projectId, const QString& branchName,
                                   const QString& revisionId);
  void showNetworkSummary(int generation, const NetworkSummaryView& view);
  // The network block's reads: through a remote database's connection, else the page's manager.
  NetworkReadTransport networkReadTransport(ZoftaConnection* connection);
  void networkDeleteClicked();
  // Where the creation forms and the connection editor join the inspector.
  void presentCreationForms();
  bool creationFormValid() const;
  void presentConnectionEditor();
  // The page's buttons and editors joined to the commands, and the metadata autosave
  // (tab_projects_widget_wiring.cpp).
  void connectPageWiring();
  void autosaveTick();
  void writeRevisionInspectorChanges(const RevisionInspectorEdit& edit);
  void openRevisionAsNewBranch(const QString& name);
  void deleteFromNetworkOverview();
  void broadcastContext();
  void restoreVisibleSelection();
  void removeDatabasePreviews(const QString& key);
  void setDatabaseVisible(const QString& key, bool visible);
  ProjectServerProfile* profileFor(const QString& key);
  const ProjectServerProfile* profileFor(const QString& key) const;
  void showCommandMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                          QMessageBox::StandardButtons buttons,
                          std::function<void(QMessageBox::StandardButton)> done = {});
  void showHeadMessage(const HeadCommandMessage& message);
  // After a form closed or the focused button was disabled: the keyboard comes back to `fallback`
  // (null: the Editable HEADs list, or the explorer) instead of going on to the footer's zoom box.
  void keepKeyboardOnPage(QWidget* fallback);
  void removePreviewSelection(int kind, const QString& id);
  void connectDeletionCommands();

  ProjectsTimings timings;
  QList<ProjectServerProfile> profiles;
  QString currentDatabaseKey;
  QString currentProjectKey;
  QString currentBranchKey;
  int selectionKind = None;
  QString selectionId;
  QString openedHeadKey;
  std::map<QString, std::unique_ptr<SourceSession>> sources;
  QList<ProjectPreviewData> previews;
  PreviewTranslationSources previewTranslationSources;  // demonstration texts as last translated
  QHash<QString, ProjectServerAvailability> availability;
  QHash<QString, QPair<QString, QString>> graphRevisionNodes;  // node id -> (project key, revision id)
  QHash<QString, bool> treeExpansion;  // explorer rows' expansion by key, kept across rebuilds
  QString pendingProjectKey;           // selected after the next reload of the current database
  QString pendingBranch;               // a branch id or name in that project
  int personalGeneration = 0;
  bool populatingInspector = false;

  QTreeWidget* projectsTree = nullptr;
  QLabel* noSourcesSidebar = nullptr;
  QTreeWidget* editableHeadsTree = nullptr;
  QLabel* noEditableHeadsLabel = nullptr;
  std::function<void()> sidebarLayoutUpdate;
  ProjectRevisionGraph* graph = nullptr;
  QStackedWidget* graphStack = nullptr;
  QWidget* graphToolbar = nullptr;
  QPushButton* headsOnlyButton = nullptr;
  QPushButton* fullTreeButton = nullptr;
  QPushButton* orientationToggle = nullptr;
  QPushButton* fitButton = nullptr;
  QPushButton* browseExamplesButton = nullptr;
  QLabel* noSourcesTitle = nullptr;
  QLabel* noSourcesText = nullptr;
  QPushButton* addConnectionButton = nullptr;  // the explorer's "Add server connection"
  QPushButton* emptyAddDatabaseButton = nullptr;
  QLabel* noProjectsTitle = nullptr;
  QLabel* noProjectsText = nullptr;
  QDockWidget* inspectorDock = nullptr;
  QLabel* inspectorTitle = nullptr;
  QLabel* inspectorSubtitle = nullptr;
  QWidget* healthRow = nullptr;
  QLabel* healthIndicator = nullptr;
  QLabel* healthStatus = nullptr;
  // Why a database failed, in words, under its health row: a tooltip alone hides it.
  QLabel* healthReason = nullptr;
  QWidget* serverOptions = nullptr;
  QLabel* previewStatus = nullptr;
  QPushButton* refreshButton = nullptr;
  QCheckBox* personalCheckbox = nullptr;
  QPushButton* deleteConnectionButton = nullptr;
  ProjectSourceWriter* writer = nullptr;
  DatabaseInspectorConnection* connectionEditor = nullptr;
  int newSourceGeneration = 0;  // identifies the open new-connection form; stale replies compare it
  QHash<QString, QString> commitMessageDrafts;  // branch key -> typed commit message
  MessageSeam messageSeam;

  // The inspector dock's blocks, built once by buildInspectorDock and re-filled by updateInspector.
  int creationMode = 0;  // 0 none, 1 project form, 2 branch form
  int lastTabsKind = -1;
  bool keepNetworkSummary = false;  // a language switch re-renders the shown summary, reads nothing
  QStackedWidget* inspectorContent = nullptr;  // page 0 the tabs, page 1 the creation page
  QTabWidget* inspectorTabs = nullptr;
  QWidget* creationPage = nullptr;
  QWidget* overviewPage = nullptr;
  QStackedWidget* overviewStack = nullptr;
  QWidget* connectionTabPage = nullptr;
  QWidget* revisionDetailsPage = nullptr;
  DatabaseInspectorOverview* databaseOverview = nullptr;
  ProjectInspectorOverview* projectOverview = nullptr;
  BranchInspectorOverview* branchOverview = nullptr;
  RevisionNetworkOverview* networkOverview = nullptr;
  RevisionInspectorOverview* revisionOverview = nullptr;
  RevisionInspectorBranch* revisionBranchEditor = nullptr;
  DatabaseInspectorRelations* databaseRelations = nullptr;
  ProjectInspectorRelations* projectRelations = nullptr;
  BranchInspectorRelations* branchRelations = nullptr;
  RevisionInspectorRelations* revisionRelations = nullptr;
  ProjectsInspectorActionStack* actionStack = nullptr;
  DatabaseInspector* databaseInspector = nullptr;
  ProjectInspector* projectInspector = nullptr;
  BranchInspector* branchInspector = nullptr;
  RevisionInspector* revisionInspector = nullptr;
  // The network block's summary of the inspected HEAD or revision; a reply whose generation has
  // moved on is dropped.
  int networkSummaryGeneration = 0;
  int networkSummaryState = -1;
  bool summaryFromDraft = false;
  QString summaryNetworkId;
  QString summaryDraftId;
  QString summaryDraftGeneration;
  bool summaryOnlyEmptyFirstNetwork = false;
  QString commitRecoveryState;
  bool headImportInProgress = false;
  bool headImportStopped = false;
  QNetworkAccessManager* summaryManager = nullptr;  // local databases' summary reads
  QObject* summaryHost = nullptr;  // parent of the summary's working-copy clients, apart from the commands'
  QString creationDatabaseKey;     // the database and project current when the form opened
  QString creationProjectKey;
  bool openAfterSelect = false;  // the pending branch is selected as a HEAD to edit
  QStackedWidget* creationForms = nullptr;
  ProjectInspectorCreationForm* projectForm = nullptr;
  BranchInspectorCreationForm* branchForm = nullptr;

  // The HEAD a user chose for an import: its project and its branch's key. An import is tied to
  // that choice, never to the summary's generation, which every refresh of the summary moves.
  struct HeadImportChoice {
    QString projectKey;
    QString headKey;
    bool operator==(const HeadImportChoice&) const = default;
  };
  std::optional<HeadImportChoice> selectedHeadChoice() const;
  std::optional<HeadImportChoice> pendingHeadImport;
  // What the last import into a HEAD said (while it ran and when it ended without the summary
  // telling): a refresh of that HEAD's summary shows it again instead of its own status text.
  std::optional<HeadImportChoice> headImportOutcomeFor;
  QString headImportOutcomeText;
  QStringList headImportOutcomeArguments;
  // The HEAD last filled with warnings, and those warnings, shown with its summary from then on.
  std::optional<HeadImportChoice> headImportWarningsFor;
  QString headImportWarningsText;
  void showHeadImportOutcome(const HeadImportChoice& choice, const QString& text,
                             const QStringList& arguments);
  QTimer* revisionSaveTimer = nullptr;  // the metadata autosave, `timings.autosaveMs` after the last edit
  bool revisionSaveInFlight = false;    // the rename question is open
};

// The name of a branch whose HEAD reaches the revision through parents, the preferred name
// first; empty when none does. Parent cycles in the data end the search, never hang it.
QString sourceBranchForRevision(const ProjectPreviewData& project, const QString& revisionId,
                                const QString& preferredBranchName);

// The branch's committed history as the History dock shows it (see historyContext), over
// explicit records; the project and branch are found by key.
velto::app::HistoryDockContext branchHistoryContext(const QList<ProjectPreviewData>& previews,
                                                    const QList<ProjectServerProfile>& profiles,
                                                    const QString& projectKey, const QString& branchKey);

// The texts of a demonstration project or branch, edited in memory. A new name is taken unless it
// is empty, unchanged or, ignoring case, another project's of the same database (another branch's
// of the project); description and tags are taken always. A renamed branch's revisions carry the
// new name. True when the name changed, so that the page must be refreshed.
bool editPreviewProject(QList<ProjectPreviewData>& previews, const QString& projectKey, const QString& name,
                        const QString& description, const QStringList& tags);
bool editPreviewBranch(ProjectPreviewData& project, const QString& branchKey, const QString& name,
                       const QString& description, const QStringList& tags);

// The project's name, after "<database name> / " for a database project.
QString projectContextLabel(const ProjectPreviewData& project, const QList<ProjectServerProfile>& profiles);

// A push button of the sidebar, graph toolbar and empty page: at least 28 pixels high.
QPushButton* compactButton(const QString& text, const QString& toolTip, QWidget* parent);

// A 16 by 16 pixmap with a filled circle of diameter 10 in the colour.
QPixmap serverAvailabilityPixmap(const QColor& color);

// The identity request of a database endpoint: "/zofta/v1/repository" under its API base,
// 4 s transfer timeout, redirects not followed.
QNetworkRequest repositoryRequest(const QString& endpointBase);

// The API base of an endpoint: without trailing "/", ending in "/zofta/v1".
QString zoftaApiBase(const QString& endpoint);

// A non-blocking, window-modal box that deletes itself and reports the clicked button.
void openSourceMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                       QMessageBox::StandardButtons buttons,
                       std::function<void(QMessageBox::StandardButton)> done = {});

}  // namespace velto::app
