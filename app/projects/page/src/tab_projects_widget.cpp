/*
 * Builds the projects page: a sidebar with an explorer of databases and a list of editable HEADs,
 * a graph panel and an inspector dock, all hosted by an embedded main window. The constructor
 * loads the server profiles, picks a current database, builds and fills the widgets, and leaves
 * starting the sources to the event loop. Tree rows carry prefixed keys, which the connected
 * handlers turn into calls to select or setDatabaseVisible. The profiles, the previews and the
 * current database key are state shared between these steps. A language change arrives as a signal
 * and leads to retranslate.
 */
#include "velto/app/projects/tab_projects_widget.h"

#include "velto/app/http_health_monitor.h"
#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/projects_dock_blocks.h"
#include "velto/app/projects/projects_dock_pages.h"
#include "velto/app/projects_client/project_server_profile_storage.h"
#include "velto/app/projects_client/project_source_reader.h"
#include "velto/app/projects_client/project_source_writer.h"
#include "velto/app/projects_client/zofta_connection.h"
#include "velto/app/widgets/group_box_collapsible.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velto::app {

namespace {

QLabel* titleLabel(QWidget* parent, const char* objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(objectName));
  // The size is derived from the label's own font instead of being fixed: 9 points become 12.
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() + 3);
  font.setWeight(QFont::Bold);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

ProjectsWidget::ProjectsWidget(QWidget* parent, ProjectsTimings timings) : QWidget(parent), timings(timings) {
  seedPreview();
  profiles = loadProjectServerProfiles();
  ensureDefaultLocalZoftaProfile(profiles);
  // The first personal database becomes current; without one, the first profile does. For profiles
  // A (not personal), B (personal) and C (personal) the choice is B. An empty list leaves the key
  // empty.
  for (const ProjectServerProfile& profile : profiles) {
    if (profile.personal) {
      currentDatabaseKey = profile.repositoryId;
      break;
    }
  }
  if (currentDatabaseKey.isEmpty() && !profiles.isEmpty())
    currentDatabaseKey = profiles.first().repositoryId;
  // Only demonstration data is known this early: it gives a demonstration database its focus.
  for (const ProjectPreviewData& project : previews) {
    if (!currentDatabaseKey.isEmpty() && project.sourceKey == currentDatabaseKey) {
      currentProjectKey = project.key;
      currentBranchKey = project.branches.isEmpty() ? QString() : project.branches.first().key;
      break;
    }
  }
  // Writes to a started remote source take its own connection, tunnel included.
  writer = new ProjectSourceWriter(
      this, [this](const ProjectServerProfile& profile) { return connectionFor(profile); });
  // The order matters: buildFrame creates the widgets that retranslate and the populate calls
  // write to without checking, and the keys chosen above decide the first selection below.
  buildFrame();
  retranslate();
  refreshServerAvailability();
  populateProjectTree();
  updateEmptyState();
  populateEditableHeads();
  rebuildGraph();
  const ProjectServerProfile* current = currentServer();
  // A personal database is focused as a whole even if a branch of it is known; otherwise the
  // branch found above comes first. The last case covers having no database at all: nothing is
  // selected, but the inspector, the buttons and the context still need their first update.
  if (current && current->personal) {
    select(Database, currentDatabaseKey);
  } else if (!currentBranchKey.isEmpty()) {
    select(Branch, currentBranchKey);
  } else if (!currentDatabaseKey.isEmpty()) {
    select(Database, currentDatabaseKey);
  } else {
    updateInspector();
    updateButtons();
    broadcastContext();
  }
  // Sources start after the page is in place, so that construction touches no network.
  QTimer::singleShot(0, this, [this] {
    // The loop runs over a copy, so a change to profiles during startSource cannot disturb the
    // iteration. The timer has this page as its context and is dropped if the page is destroyed
    // first.
    const QList<ProjectServerProfile> started = profiles;
    for (const ProjectServerProfile& profile : started)
      startSource(profile);
  });
}

ProjectsWidget::~ProjectsWidget() {
  // Stop every poll and load before the sessions' objects go, so no callback sees a half-gone
  // page.
  for (auto& entry : sources) {
    SourceSession& session = *entry.second;
    if (session.health)
      session.health->stop();
    if (session.reader)
      session.reader->cancel();
  }
  sources.clear();
}

void ProjectsWidget::buildFrame() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* dockHost = new QMainWindow(this);
  dockHost->setObjectName(QStringLiteral("projectsDockHost"));
  // A QMainWindow is a window of its own by default, even with a parent. Qt::Widget makes it an
  // ordinary child that can sit in the layout, while it still offers dock areas.
  dockHost->setWindowFlags(Qt::Widget);
  outer->addWidget(dockHost);
  auto* splitter = new QSplitter(Qt::Horizontal, dockHost);
  splitter->setObjectName(QStringLiteral("projectsSplitter"));
  dockHost->setCentralWidget(splitter);

  buildSidebar(splitter);
  buildGraphPanel(splitter);
  splitter->setSizes({295, 720});
  // The sizes above are the starting split; the factors send further width to the graph, so
  // widening the page leaves the sidebar as it is.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);

  buildInspectorDock(dockHost);
  connectConnectionEditor();

  connect(refreshButton, &QPushButton::clicked, this, &ProjectsWidget::connectSource);
  connect(personalCheckbox, &QCheckBox::toggled, this, &ProjectsWidget::setPersonalServer);
  connect(deleteConnectionButton, &QPushButton::clicked, this, &ProjectsWidget::deleteConnection);
  connectExplorer();
  connect(this, &ProjectsWidget::languageChanged, this, &ProjectsWidget::retranslate);
  connectGraph();
  buildCreationForms();
}

// The sidebar: the examples button, the explorer of databases and projects and the editable
// HEADs, which share its height.
void ProjectsWidget::buildSidebar(QSplitter* splitter) {
  auto* sidebarScroll = new QScrollArea(splitter);
  sidebarScroll->setObjectName(QStringLiteral("projectsSidebarScrollArea"));
  sidebarScroll->setWidgetResizable(true);
  sidebarScroll->setFrameShape(QFrame::NoFrame);
  sidebarScroll->setMinimumWidth(240);
  auto* sidebar = new QWidget;
  auto* sidebarLayout = new QVBoxLayout(sidebar);
  sidebarLayout->setContentsMargins(8, 8, 8, 8);
  sidebarLayout->setSpacing(10);
  // The button is optional: a null result leaves the member null and adds nothing to the layout.
  if ((browseExamplesButton = buildExamplesButton(sidebar)))
    sidebarLayout->addWidget(browseExamplesButton);
  GroupBoxCollapsible* explorerGroup = buildExplorerGroup(sidebar);
  GroupBoxCollapsible* headsGroup = buildHeadsGroup(sidebar);
  sidebarLayout->addWidget(explorerGroup, 2);
  sidebarLayout->addWidget(headsGroup, 1);
  auto* spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
  sidebarLayout->addItem(spacer);
  // The groups share the height: a collapsed explorer and an empty HEADs list leave it to the
  // trailing spacer, so both keep their natural heights.
  sidebarLayoutUpdate = [this, sidebarLayout, explorerGroup, headsGroup, spacer] {
    // The stretch factors, in the order explorer, HEADs, spacer, are 2, 1, 0 when both groups are
    // open and HEADs are listed; 2, 0, 0 when the HEADs are collapsed or empty; 0, 1, 0 when just
    // the explorer is collapsed; and 0, 0, 1 when neither group grows. The row count is part of
    // the rule, so it has to run again when HEADs come or go, and not just when a group is
    // toggled.
    const bool explorerGrows = !explorerGroup->isCollapsed();
    const bool headsGrow = !headsGroup->isCollapsed() && editableHeadsTree->topLevelItemCount() > 0;
    explorerGroup->setSizePolicy(QSizePolicy::Preferred,
                                 explorerGrows ? QSizePolicy::Expanding : QSizePolicy::Maximum);
    sidebarLayout->setStretchFactor(explorerGroup, explorerGrows ? 2 : 0);
    headsGroup->setSizePolicy(QSizePolicy::Preferred,
                              headsGrow ? QSizePolicy::Expanding : QSizePolicy::Maximum);
    sidebarLayout->setStretchFactor(headsGroup, headsGrow ? 1 : 0);
    const bool spacerGrows = !explorerGrows && !headsGrow;
    // A changed spacer size takes effect once the layout is invalidated, hence the call at the
    // end.
    spacer->changeSize(0, 0, QSizePolicy::Minimum, spacerGrows ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // setStretchFactor accepts widgets and layouts but no spacer, so this stretch is set through
    // the item's index.
    sidebarLayout->setStretch(sidebarLayout->indexOf(spacer), spacerGrows ? 1 : 0);
    sidebarLayout->invalidate();
  };
  for (GroupBoxCollapsible* group : {explorerGroup, headsGroup}) {
    connect(group, &GroupBoxCollapsible::signalExpanded, sidebar, [this] { sidebarLayoutUpdate(); });
    connect(group, &GroupBoxCollapsible::signalCollapsed, sidebar, [this] { sidebarLayoutUpdate(); });
  }
  connect(explorerGroup, &GroupBoxCollapsible::signalExpanded, this, [this] { updateEmptyState(); });
  connect(explorerGroup, &GroupBoxCollapsible::signalCollapsed, this, [this] { updateEmptyState(); });
  sidebarLayoutUpdate();
  sidebarScroll->setWidget(sidebar);
}

GroupBoxCollapsible* ProjectsWidget::buildExplorerGroup(QWidget* sidebar) {
  auto* explorerGroup = new GroupBoxCollapsible(sidebar);
  explorerGroup->setObjectName(QStringLiteral("explorerCollapsibleGroup"));
  auto* explorerLayout = new QVBoxLayout(explorerGroup);
  addConnectionButton = new QPushButton(explorerGroup);
  addConnectionButton->setObjectName(QStringLiteral("projectsExplorerAddServerConnectionButton"));
  addConnectionButton->setMinimumHeight(28);
  addConnectionButton->setMinimumWidth(0);
  // With its width hint ignored, the button does not force the sidebar wider when its translated
  // text is long.
  addConnectionButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  explorerLayout->addWidget(addConnectionButton);
  projectsTree = new QTreeWidget(explorerGroup);
  projectsTree->setObjectName(QStringLiteral("projectsTree"));
  projectsTree->setColumnCount(2);
  projectsTree->setHeaderHidden(true);
  // Column 1 is a strip of 24 pixels. A tree stretches its last section by default, which would
  // defeat that fixed width, so this is turned off and column 0 takes the spare room.
  projectsTree->header()->setStretchLastSection(false);
  projectsTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  projectsTree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  projectsTree->header()->resizeSection(1, 24);
  projectsTree->setIndentation(18);
  projectsTree->setMinimumHeight(190);
  projectsTree->setMinimumWidth(0);
  projectsTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  noSourcesSidebar = new QLabel(explorerGroup);
  noSourcesSidebar->setObjectName(QStringLiteral("projectsNoSourcesSidebar"));
  noSourcesSidebar->setAlignment(Qt::AlignCenter);
  explorerLayout->addWidget(projectsTree, 1);
  explorerLayout->addWidget(noSourcesSidebar);
  return explorerGroup;
}

GroupBoxCollapsible* ProjectsWidget::buildHeadsGroup(QWidget* sidebar) {
  auto* headsGroup = new GroupBoxCollapsible(sidebar);
  headsGroup->setObjectName(QStringLiteral("editableHeadsCollapsibleGroup"));
  auto* headsLayout = new QVBoxLayout(headsGroup);
  editableHeadsTree = new QTreeWidget(headsGroup);
  editableHeadsTree->setObjectName(QStringLiteral("editableHeadsTree"));
  editableHeadsTree->setHeaderHidden(true);
  editableHeadsTree->setRootIsDecorated(false);
  // HEAD rows carry second lines of text, so the view must not assume that one row's height holds
  // for all of them.
  editableHeadsTree->setUniformRowHeights(false);
  editableHeadsTree->setMinimumHeight(100);
  editableHeadsTree->setMinimumWidth(0);
  editableHeadsTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  noEditableHeadsLabel = new QLabel(headsGroup);
  noEditableHeadsLabel->setObjectName(QStringLiteral("projectsNoEditableHeads"));
  noEditableHeadsLabel->setWordWrap(true);
  noEditableHeadsLabel->setAlignment(Qt::AlignCenter);
  headsLayout->addWidget(editableHeadsTree, 1);
  // Index 0 puts the label above the tree, although the tree was added first.
  headsLayout->insertWidget(0, noEditableHeadsLabel);
  return headsGroup;
}

// The revision graph with its toolbar, and the pages shown instead of it.
void ProjectsWidget::buildGraphPanel(QSplitter* splitter) {
  auto* graphPanel = new QWidget(splitter);
  auto* graphLayout = new QVBoxLayout(graphPanel);
  graphLayout->setContentsMargins(0, 8, 0, 8);
  graphLayout->setSpacing(5);
  graphToolbar = new QWidget(graphPanel);
  graphToolbar->setObjectName(QStringLiteral("projectsGraphToolbar"));
  graphLayout->addWidget(graphToolbar);
  graphStack = new QStackedWidget(graphPanel);
  graphStack->setObjectName(QStringLiteral("projectsGraphStack"));
  graph = new ProjectRevisionGraph(graphStack);
  // The first widget added becomes the stack's current page, so the graph is in front until
  // another page is chosen.
  graphStack->addWidget(graph);
  buildGraphToolbar();
  graphStack->addWidget(buildNoSourcesPage());
  graphStack->addWidget(buildNoProjectsPage());
  graphLayout->addWidget(graphStack, 1);
}

// The page is a child of graphStack, which must exist by now, but the caller adds it to the stack.
// Its labels and button stay without text until retranslate runs.
QWidget* ProjectsWidget::buildNoSourcesPage() {
  auto* noSourcesPage = new QWidget(graphStack);
  noSourcesPage->setObjectName(QStringLiteral("projectsNoSourcesPage"));
  auto* noSourcesLayout = new QVBoxLayout(noSourcesPage);
  noSourcesLayout->setAlignment(Qt::AlignCenter);
  noSourcesTitle = titleLabel(noSourcesPage, "projectsNoSourcesTitle");
  noSourcesText = new QLabel(noSourcesPage);
  noSourcesText->setAlignment(Qt::AlignCenter);
  noSourcesText->setWordWrap(true);
  emptyAddDatabaseButton = new QPushButton(noSourcesPage);
  emptyAddDatabaseButton->setObjectName(QStringLiteral("projectsEmptyAddDatabaseButton"));
  noSourcesLayout->addWidget(noSourcesTitle, 0, Qt::AlignHCenter);
  noSourcesLayout->addWidget(noSourcesText, 0, Qt::AlignHCenter);
  noSourcesLayout->addWidget(emptyAddDatabaseButton, 0, Qt::AlignHCenter);
  return noSourcesPage;
}

QWidget* ProjectsWidget::buildNoProjectsPage() {
  auto* noProjectsPage = new QWidget(graphStack);
  noProjectsPage->setObjectName(QStringLiteral("projectsNoProjectsPage"));
  auto* noProjectsLayout = new QVBoxLayout(noProjectsPage);
  noProjectsLayout->setAlignment(Qt::AlignCenter);
  noProjectsTitle = titleLabel(noProjectsPage, "projectsNoProjectsTitle");
  noProjectsText = new QLabel(noProjectsPage);
  noProjectsText->setAlignment(Qt::AlignCenter);
  noProjectsText->setWordWrap(true);
  noProjectsLayout->addWidget(noProjectsTitle, 0, Qt::AlignHCenter);
  noProjectsLayout->addWidget(noProjectsText, 0, Qt::AlignHCenter);
  return noProjectsPage;
}

// A choice in the explorer or among the HEADs selects its database, project, branch or HEAD.
void ProjectsWidget::connectExplorer() {
  connect(projectsTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // A cleared tree reports a null current item. While populatingInspector is set, a row change
    // does not count as a choice, so code that moves the current row under that flag does not
    // start another selection.
    if (!item || populatingInspector)
      return;
    const QString key = item->data(0, Qt::UserRole).toString();
    // The two-character prefix names the kind and the rest is the key: "b:42" becomes
    // select(Branch, "42"). Rows with another prefix or without a key are ignored.
    if (key.startsWith(QLatin1String("s:")))
      select(Database, key.mid(2));
    else if (key.startsWith(QLatin1String("p:")))
      select(Project, key.mid(2));
    else if (key.startsWith(QLatin1String("b:")))
      select(Branch, key.mid(2));
  });
  connect(projectsTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    const QString key = item->data(0, Qt::UserRole).toString();
    // itemChanged also fires for texts, icons and the other column. A change that gets past this
    // test need not be a toggle; setDatabaseVisible returns at once when the state is the same as
    // before.
    if (column == 0 && key.startsWith(QLatin1String("s:")))
      setDatabaseVisible(key.mid(2), item->checkState(0) == Qt::Checked);
  });
  connect(editableHeadsTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item || populatingInspector)
      return;
    const QString key = item->data(0, Qt::UserRole).toString();
    if (key.startsWith(QLatin1String("h:")))
      select(Head, key.mid(2));
  });
  // A click on the row that is current already (after the graph or the explorer chose its
  // branch) selects its HEAD again: no current-item change reports that.
  connect(editableHeadsTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (!item || populatingInspector)
      return;
    const QString key = item->data(0, Qt::UserRole).toString();
    // A click on another row also changes the current item, and that handler already calls select
    // for the same HEAD. Comparing with the recorded selection avoids a repeat.
    if (key.startsWith(QLatin1String("h:")) && !(selectionKind == Head && selectionId == key.mid(2)))
      select(Head, key.mid(2));
  });
}

void ProjectsWidget::retranslate() {
  if (retranslatePreviews(previews, previewTranslationSources).changed)
    populateProjectTree();
  // Their second lines ("No commits yet", "Editable working HEAD") are made in the language of
  // the moment.
  populateEditableHeads();
  retranslateGraphToolbar();
  // The group has no member of its own and is found by object name, which must stay the same as in
  // buildExplorerGroup.
  if (auto* explorer = findChild<GroupBoxCollapsible*>(QStringLiteral("explorerCollapsibleGroup")))
    explorer->setTitle(QCoreApplication::translate("ProjectsWidget", "Explorer"));
  if (auto* heads = findChild<GroupBoxCollapsible*>(QStringLiteral("editableHeadsCollapsibleGroup")))
    heads->setTitle(QCoreApplication::translate("ProjectsWidget", "Editable HEADs"));
  noSourcesSidebar->setText(QCoreApplication::translate("ProjectsWidget", "No databases configured"));
  noEditableHeadsLabel->setText(
      QCoreApplication::translate("ProjectsWidget", "No editable HEADs in personal databases"));
  noSourcesTitle->setText(QCoreApplication::translate("ProjectsWidget", "No database configured"));
  noSourcesText->setText(QCoreApplication::translate(
      "ProjectsWidget", "Add a database to explore its projects, branches and revisions."));
  addConnectionButton->setText(QCoreApplication::translate("ProjectsWidget", "Add server connection"));
  addConnectionButton->setToolTip(
      QCoreApplication::translate("ProjectsWidget", "Add a database (local or REST)"));
  emptyAddDatabaseButton->setText(QCoreApplication::translate("ProjectsWidget", "Add database"));
  emptyAddDatabaseButton->setToolTip(
      QCoreApplication::translate("ProjectsWidget", "Configure a local or remote database"));
  inspectorDock->setWindowTitle(QCoreApplication::translate("ProjectsWidget", "Project Inspector"));
  projectInspector->deleteProjectButton->setText(
      QCoreApplication::translate("ProjectsWidget", "Delete project…"));
  projectInspector->deleteProjectButton->setToolTip(
      QCoreApplication::translate("ProjectsWidget", "Remove this preview project"));
  projectRelations->refreshLanguage();
  refreshRevisionInspectorLanguage();
  // The network block renders its own messages again; the switch reads nothing anew.
  keepNetworkSummary = true;
  updateInspector();
  keepNetworkSummary = false;
  updateConnectionStatus();
  refreshGraphTexts();
}

void ProjectsWidget::changeEvent(QEvent* event) {
  // The page goes through its signal instead of calling retranslate. buildFrame makes that
  // connection after the sidebar, graph panel and inspector are built, so an earlier event does
  // not reach widgets that do not exist yet.
  if (event->type() == QEvent::LanguageChange)
    emit languageChanged();
  QWidget::changeEvent(event);
}

// The pointer refers to an element inside profiles and must not be kept once that list is changed
// or reassigned. Null means that no profile has the key; among duplicates the first one wins.
ProjectServerProfile* ProjectsWidget::profileFor(const QString& key) {
  for (ProjectServerProfile& profile : profiles) {
    if (profile.repositoryId == key)
      return &profile;
  }
  return nullptr;
}

const ProjectServerProfile* ProjectsWidget::profileFor(const QString& key) const {
  for (const ProjectServerProfile& profile : profiles) {
    if (profile.repositoryId == key)
      return &profile;
  }
  return nullptr;
}

// Looked up by key on each call instead of being stored, so the result follows both the current
// key and the current list. It is null when no profile matches.
const ProjectServerProfile* ProjectsWidget::currentServer() const {
  return profileFor(currentDatabaseKey);
}

// The map keeps ownership, and the pointer lasts as long as its entry does. Null means that the
// database has no session.
const ProjectsWidget::SourceSession* ProjectsWidget::sourceSession(const QString& key) const {
  const auto found = sources.find(key);
  return found == sources.end() ? nullptr : found->second.get();
}

void ProjectsWidget::setDatabaseVisible(const QString& key, bool visible) {
  ProjectServerProfile* profile = profileFor(key);
  // Unknown keys end here, and so do ticks that merely repeat the stored state; without that,
  // refilling the tree could trigger another save and rebuild.
  if (!profile || profile->visible == visible)
    return;
  const QList<ProjectServerProfile> kept = profiles;
  profile->visible = visible;
  if (!saveProjectServerProfiles(profiles)) {
    profiles = kept;
    reportServerSaveFailure();
  }
  // The selection is settled at once; the redrawing waits for the event loop.
  restoreVisibleSelection();
  // Queued: the tree that reported the change must not be rebuilt inside its own signal.
  QTimer::singleShot(0, this, [this] {
    populateProjectTree();
    updateEmptyState();
    rebuildGraph();
    broadcastContext();
  });
}

void ProjectsWidget::removeDatabasePreviews(const QString& key) {
  // Counting down keeps the unvisited indexes valid: with matches at 1 and 2, removing 2 and then
  // 1 works, while counting up would move the second match into slot 1 and step over it. Previews
  // not marked fromDatabase stay, even if they share the key.
  for (qsizetype i = previews.size() - 1; i >= 0; --i) {
    if (previews[i].fromDatabase && previews[i].sourceKey == key)
      previews.removeAt(i);
  }
}

// Serves the refresh button. The key is read at the click, so it is the database current at that
// moment that gets loaded.
void ProjectsWidget::connectSource() {
  loadSource(currentDatabaseKey);
}

}  // namespace velto::app
