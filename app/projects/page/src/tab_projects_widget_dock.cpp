// The Projects page's inspector dock: its assembly from the per-kind blocks, the driver that
// fills it for the current selection or creation form, the command buttons' state, and the
// network summary of an inspected HEAD or revision.

#include "velto/app/projects/project_command_state.h"
#include "velto/app/projects/project_network_summary.h"
#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/projects_dock_blocks.h"
#include "velto/app/projects/projects_dock_pages.h"
#include "velto/app/projects/revision_editors.h"
#include "velto/app/projects/revision_network_overview.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/personal_repository_storage.h"
#include "velto/app/projects_client/project_server_profile_storage.h"
#include "velto/app/projects_client/project_source_writer.h"
#include "velto/app/projects_client/projects_dock_presentations.h"
#include "velto/app/projects_client/zofta_connection.h"
#include "velto/app/projects_client/zofta_identity.h"
#include "wrapping_label.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velto::app {

namespace {

namespace Presentations = ProjectsInspectorPresentations;

// Each half of a slot is optional: an unset value leaves that property of the widget as it is,
// while a set false hides or disables it. A slot with only enabled set therefore never changes
// whether the widget is shown.
void applyCommandSlot(QWidget* widget, const CommandSlot& state) {
  if (state.visible)
    widget->setVisible(*state.visible);
  if (state.enabled)
    widget->setEnabled(*state.enabled);
}

// Whether the branch's HEAD reaches the revision through parent links (each revision once).
bool branchContains(const QHash<QString, const QStringList*>& parents, const ProjectPreviewBranch& branch,
                    const QString& revisionId) {
  // Depth-first walk from the HEAD. With parents r3 to r2 and r2 to r1, asking for r1 pops r3, r2,
  // r1 and returns true. A branch with no HEAD revision starts from an empty id, which is skipped,
  // so it contains nothing.
  QStringList stack{branch.headRevisionId};
  QSet<QString> visited;
  while (!stack.isEmpty()) {
    // The visited set keeps merges from being walked twice and ends the walk even if the links
    // form a cycle. Empty ids are dropped before the comparison, so an empty revisionId never
    // matches.
    const QString id = stack.takeLast();
    if (id.isEmpty() || visited.contains(id))
      continue;
    if (id == revisionId)
      return true;
    visited.insert(id);
    // A revision that is not in the map yields a null pointer, and the walk simply stops along
    // that path.
    if (const QStringList* links = parents.value(id))
      stack.append(*links);
  }
  return false;
}

// Stands in both for no selection and for a project selection whose project cannot be found. It
// starts from the defaults and is marked not editable, so updateInspector does not offer the
// fields for editing.
ProjectsInspectorPresentation nothingSelected() {
  ProjectsInspectorPresentation presentation = Presentations::defaults();
  presentation.summary =
      QCoreApplication::translate("ProjectsWidget", "Select a server, project, branch, or revision.");
  presentation.editable = false;
  return presentation;
}

// Enabled and read-only are separate rights: an enabled read-only field still lets its text be
// selected and copied, while a disabled one takes no input at all. The cast to QWidget lets one
// list hold the different editor types.
void setEditorRights(QLineEdit* name, QLineEdit* tags, QTextEdit* description, bool enabled, bool readOnly) {
  for (QWidget* field :
       {static_cast<QWidget*>(name), static_cast<QWidget*>(tags), static_cast<QWidget*>(description)})
    field->setEnabled(enabled);
  name->setReadOnly(readOnly);
  tags->setReadOnly(readOnly);
  description->setReadOnly(readOnly);
}

}  // namespace

// The three build steps must run in this order, because placeRevisionActions needs the revision
// overview made with the pages. The connect calls come last, since they dereference widgets from
// all the steps. The inspector has no parent until setWidget hands it to the dock, which the host
// window owns.
void ProjectsWidget::buildInspectorDock(QMainWindow* dockHost) {
  auto* inspector = new QWidget;
  auto* inspectorLayout = new QVBoxLayout(inspector);
  inspectorLayout->setContentsMargins(12, 12, 12, 12);
  inspectorLayout->setSpacing(12);
  buildInspectorHeading(inspector);
  buildInspectorPages(inspector);
  buildInspectorActions(inspector);

  inspectorLayout->addWidget(inspectorTitle);
  inspectorLayout->addWidget(inspectorSubtitle);
  inspectorLayout->addWidget(healthRow);
  inspectorLayout->addWidget(healthReason);
  // The content takes the only stretch factor, so spare height goes to the tabs or the creation
  // form and the action panel stays at the bottom.
  inspectorLayout->addWidget(inspectorContent, 1);
  inspectorLayout->addWidget(actionStack);

  inspectorDock = new QDockWidget(dockHost);
  inspectorDock->setObjectName(QStringLiteral("projectsInspectorDock"));
  inspectorDock->setAllowedAreas(Qt::RightDockWidgetArea);
  // Equal minimum and maximum widths fix the dock at 380 pixels, so it cannot be resized sideways.
  inspectorDock->setMinimumWidth(380);
  inspectorDock->setMaximumWidth(380);
  inspectorDock->setWidget(inspector);
  dockHost->addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
  // The dock starts hidden; showRevisionHistory is one of the places that bring it up.
  inspectorDock->hide();

  connectInspector();
  connectCreationCommands();
  connectDeletionCommands();
  connectPageWiring();
}

// The title, the subtitle and the database's health.
void ProjectsWidget::buildInspectorHeading(QWidget* inspector) {
  inspectorTitle = wrappingLabel(inspector, "projectsInspectorTitle");
  QFont titleFont = inspectorTitle->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
  titleFont.setWeight(QFont::Bold);
  inspectorTitle->setFont(titleFont);
  inspectorSubtitle = wrappingLabel(inspector, "projectsInspectorSubtitle");
  healthRow = new QWidget(inspector);
  healthRow->setObjectName(QStringLiteral("projectsDatabaseHealthRow"));
  auto* healthLayout = new QHBoxLayout(healthRow);
  healthLayout->setContentsMargins(0, 0, 0, 0);
  healthLayout->setSpacing(7);
  healthIndicator = new QLabel(healthRow);
  healthIndicator->setObjectName(QStringLiteral("projectsDatabaseHealthIndicator"));
  healthIndicator->setFixedSize(16, 16);
  healthStatus = wrappingLabel(healthRow, "projectsDatabaseHealthStatus");
  healthLayout->addWidget(healthIndicator);
  healthLayout->addWidget(healthStatus, 1);
  // The health row and the reason below it start hidden, so they take no room in the layout until
  // a status is there to show.
  healthRow->hide();
  healthReason = wrappingLabel(inspector, "projectsDatabaseHealthReason");
  healthReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
  healthReason->hide();
}

// The tabs (overview, connection, revision details and branch, relations) and the creation page.
void ProjectsWidget::buildInspectorPages(QWidget* inspector) {
  // The order of insertion matters: the tabs become index 0 and the creation page index 1, and
  // updateInspector switches between them by these numbers.
  inspectorContent = new QStackedWidget(inspector);
  inspectorContent->setObjectName(QStringLiteral("projectsInspectorContentStack"));
  inspectorTabs = new QTabWidget(inspectorContent);
  inspectorTabs->setObjectName(QStringLiteral("projectsInspectorTabs"));
  inspectorTabs->setDocumentMode(true);
  inspectorContent->addWidget(inspectorTabs);
  creationPage = new QWidget(inspectorContent);
  creationPage->setObjectName(QStringLiteral("projectsInspectorCreationPage"));
  // The layout installs itself on the page through its parent argument, so its pointer need not be
  // kept. The page starts out empty.
  new QVBoxLayout(creationPage);
  inspectorContent->addWidget(creationPage);

  overviewPage = new QWidget(inspectorTabs);
  overviewPage->setObjectName(QStringLiteral("projectsInspectorOverviewPage"));
  auto* overviewLayout = new QVBoxLayout(overviewPage);
  overviewLayout->setContentsMargins(0, 12, 0, 4);
  overviewStack = new QStackedWidget(overviewPage);
  overviewStack->setObjectName(QStringLiteral("projectsInspectorOverviewStack"));
  databaseOverview = new DatabaseInspectorOverview(overviewStack);
  projectOverview = new ProjectInspectorOverview(overviewStack);
  branchOverview = new BranchInspectorOverview(overviewStack);
  networkOverview = new RevisionNetworkOverview(overviewStack);
  // The order in this stack is free, because updateInspector picks the current overview by pointer
  // and not by index.
  for (QWidget* page : {static_cast<QWidget*>(databaseOverview), static_cast<QWidget*>(projectOverview),
                        static_cast<QWidget*>(branchOverview), static_cast<QWidget*>(networkOverview)})
    overviewStack->addWidget(page);
  overviewLayout->addWidget(overviewStack);

  // The connection settings of a database or a new connection.
  connectionTabPage = new QWidget(inspectorTabs);
  connectionTabPage->setObjectName(QStringLiteral("projectsInspectorConnectionPage"));
  auto* connectionPageLayout = new QVBoxLayout(connectionTabPage);
  connectionPageLayout->setContentsMargins(0, 12, 0, 4);
  connectionPageLayout->addWidget(buildConnectionEditor(connectionTabPage));
  connectionPageLayout->addStretch(1);

  revisionDetailsPage = new QWidget(inspectorTabs);
  revisionDetailsPage->setObjectName(QStringLiteral("projectsRevisionDetailsPage"));
  auto* detailsLayout = new QVBoxLayout(revisionDetailsPage);
  detailsLayout->setContentsMargins(0, 12, 0, 4);
  revisionOverview = new RevisionInspectorOverview(revisionDetailsPage);
  detailsLayout->addWidget(revisionOverview);
  // The editor is given the name field of revisionOverview, so revisionOverview has to be
  // constructed first. presentRevisionOverview copies only tags and description into this editor
  // and never a name.
  revisionBranchEditor = new RevisionInspectorBranch(revisionOverview->nameEdit, inspectorTabs);
  databaseRelations = new DatabaseInspectorRelations(inspectorTabs);
  projectRelations = new ProjectInspectorRelations(inspectorTabs);
  branchRelations = new BranchInspectorRelations(inspectorTabs);
  revisionRelations = new RevisionInspectorRelations(inspectorTabs);
  // These pages are already children of the tab widget but not yet tabs, so without hiding they
  // would be painted over it once it is shown. updateInspectorTabs adds the ones that fit the
  // selection. The overview page is left out because it is always a tab.
  for (QWidget* page : {connectionTabPage, revisionDetailsPage, static_cast<QWidget*>(revisionBranchEditor),
                        static_cast<QWidget*>(databaseRelations), static_cast<QWidget*>(projectRelations),
                        static_cast<QWidget*>(branchRelations), static_cast<QWidget*>(revisionRelations)})
    page->hide();
}

// The action panels under the tabs, one per kind of selection.
void ProjectsWidget::buildInspectorActions(QWidget* inspector) {
  actionStack = new ProjectsInspectorActionStack(inspector);
  actionStack->setObjectName(QStringLiteral("projectsInspectorActionsStack"));
  // The ignored horizontal policy keeps wide buttons from pushing on the fixed dock width. The
  // maximum vertical policy keeps the stack from growing past its size hint, which leaves the
  // remaining height to the content above.
  actionStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
  databaseInspector = new DatabaseInspector(actionStack);
  projectInspector = new ProjectInspector(actionStack);
  branchInspector = new BranchInspector(actionStack);
  revisionInspector = new RevisionInspector(actionStack);
  for (QWidget* panel : {static_cast<QWidget*>(databaseInspector), static_cast<QWidget*>(projectInspector),
                         static_cast<QWidget*>(branchInspector), static_cast<QWidget*>(revisionInspector)})
    actionStack->addWidget(panel);
  // Joins widgets of two separate blocks, so both the action panel and the revision overview must
  // exist by now.
  placeRevisionActions(revisionInspector, revisionOverview);
}

// Wires the controls that belong to the inspector itself. It runs once, from buildInspectorDock; a
// second run would connect each handler twice.
void ProjectsWidget::connectInspector() {
  // A single click on a relation row navigates.
  for (ProjectsInspectorRelations* relations : std::initializer_list<ProjectsInspectorRelations*>{
           databaseRelations, projectRelations, branchRelations, revisionRelations}) {
    const auto follow = [this](QListWidgetItem* row) {
      // The row carries its target as a prefixed key, which activateInspectorRelation decodes. A
      // row without that data gives an empty string and leads nowhere.
      activateInspectorRelation(row->data(kRelationKeyRole).toString());
    };
    connect(relations->relationList, &QListWidget::itemClicked, this, follow);
    // Activation covers the keyboard, where Enter on a row emits no click.
    connect(relations->relationList, &QListWidget::itemActivated, this, follow);
  }
  connect(revisionInspector->commitButton, &QPushButton::clicked, this, &ProjectsWidget::commitSelectedHead);
  connect(networkOverview->deleteButton, &QPushButton::clicked, this, &ProjectsWidget::networkDeleteClicked);
  // The typed message belongs to the HEAD's branch until it is committed.
  connect(revisionOverview->commitMessageEdit, &QPlainTextEdit::textChanged, this, [this] {
    // Text set while the inspector is being filled is not typing and must not be stored as a
    // draft. Without a HEAD and its branch key there is no branch to file the text under.
    if (populatingInspector || selectionKind != Head || currentBranchKey.isEmpty())
      return;
    // Drafts are kept per branch, so text typed on one HEAD is still there after visiting another;
    // presentRevisionOverview reads it back. The buttons follow because the commit command depends
    // on whether a message was entered.
    commitMessageDrafts.insert(currentBranchKey, revisionOverview->commitMessageEdit->toPlainText());
    updateButtons();
  });
}

// Finds the branch that an inspected revision is to be treated as part of, or null when that is
// unknown or ambiguous. The result points into the current project's data, so it must not be kept
// across a change of that data.
const ProjectPreviewBranch* ProjectsWidget::inspectedRevisionBranch() const {
  const ProjectPreviewData* project = currentProject();
  if (!project)
    return nullptr;
  if (selectionKind == Branch || selectionKind == Head)
    return findPreviewBranch(*project, currentBranchKey);
  if (selectionKind != Revision)
    return nullptr;
  // The map holds addresses of the parent lists instead of copies. It is local, so the pointers do
  // not outlive the project they refer to.
  QHash<QString, const QStringList*> parents;
  parents.reserve(project->revisions.size());
  for (const ProjectPreviewRevision& revision : project->revisions)
    parents.insert(revision.id, &revision.parents);
  // A revision can lie on several branches, so the branch the user came from wins whenever it
  // reaches the revision.
  if (const ProjectPreviewBranch* selected = findPreviewBranch(*project, currentBranchKey)) {
    if (branchContains(parents, *selected, selectionId))
      return selected;
  }
  // Otherwise the answer must be unique. If main and dev both reach r1 and neither is the current
  // branch, the second match returns null instead of choosing one; callers then lock the branch
  // fields and show the branch as unknown.
  const ProjectPreviewBranch* only = nullptr;
  for (const ProjectPreviewBranch& branch : project->branches) {
    if (!branchContains(parents, branch, selectionId))
      continue;
    if (only)
      return nullptr;
    only = &branch;
  }
  return only;
}

// Keys are a one-letter kind, a colon and the id, so "b:42" selects branch "42". A key with
// another prefix, or an empty one, changes nothing.
void ProjectsWidget::activateInspectorRelation(const QString& key) {
  const QString id = key.mid(2);
  if (key.startsWith(QLatin1String("p:")))
    select(Project, id);
  else if (key.startsWith(QLatin1String("b:")))
    select(Branch, id);
  else if (key.startsWith(QLatin1String("r:")))
    select(Revision, id);
}

// Refills the whole inspector from the current selection and creation mode. The order matters: the
// texts and tabs are set while populatingInspector is on, and the buttons are worked out last
// because their state reads the commit message field and the network summary.
void ProjectsWidget::updateInspector() {
  // Pages of the inspector swapped while one of their controls has the keyboard pass it on along
  // the focus chain, out of the page to the footer's zoom box; it is kept on the page instead.
  const QWidget* focused = window()->focusWidget();
  const bool keyboardHere = focused != nullptr && isAncestorOf(focused);
  // The earlier value is restored at the end instead of false, so a call made while the inspector
  // is already being filled does not lift the guard of its caller.
  const bool wasUpdating = populatingInspector;
  populatingInspector = true;
  const ProjectPreviewData* project = currentProject();
  const ProjectServerProfile* profile = currentServer();
  const bool busy = writer->isBusy();
  const int kind = selectionKind;
  // The walk that finds a revision's branch runs once per refresh.
  const ProjectPreviewBranch* inspected =
      kind == Head || kind == Revision ? inspectedRevisionBranch() : nullptr;

  ProjectsInspectorPresentation shown = inspectorPresentation(inspected);

  if (kind == Database && profile) {
    // Setting the box from the profile must not be taken for a click by the user, so its signals
    // are blocked here.
    const QSignalBlocker blocker(personalCheckbox);
    personalCheckbox->setChecked(profile->personal);
    personalCheckbox->setEnabled(!profile->pending && !busy);
  }
  presentConnectionEditor();

  // An open creation form replaces only the heading. The selection below stays as it is and shows
  // again when the form closes.
  if (creationMode == 1) {
    shown.title = QCoreApplication::translate("ProjectsWidget", "Create project");
    shown.summary = QCoreApplication::translate("ProjectsWidget", "Database: %1")
                        .arg(profile ? profile->name : QString());
  } else if (creationMode == 2) {
    shown.title = QCoreApplication::translate("ProjectsWidget", "Create branch");
    shown.summary =
        QCoreApplication::translate("ProjectsWidget", "Project: %1").arg(project ? project->name : QString());
  }

  // A new connection and an empty selection also use the database overview, as the default.
  ProjectsInspectorOverview* overview = databaseOverview;
  if (kind == Project)
    overview = projectOverview;
  else if (kind == Branch)
    overview = branchOverview;
  else if (kind == Head || kind == Revision)
    overview = networkOverview;
  overviewStack->setCurrentWidget(overview);

  inspectorTitle->setText(shown.title);
  inspectorSubtitle->setText(shown.summary);
  inspectorSubtitle->setVisible(!shown.summary.isEmpty());

  const bool revisionLike = kind == Head || kind == Revision;
  // The range test relies on the numeric order of the selection kinds: everything from Project to
  // Revision must lie between those two values. A database selection is never live in this sense.
  const bool live = project && project->fromDatabase && kind >= Project && kind <= Revision;
  // Entries that come from a database are presented as not editable here; the branches below then
  // open only what may be changed.
  overview->present(shown.name, shown.tags, shown.description, shown.identity, !live && shown.editable,
                    kind != None && !revisionLike);
  if (live && kind == Project) {
    // A database project's name can be changed here; its tags and description are only shown.
    overview->nameEdit->setEnabled(!busy);
    overview->nameEdit->setReadOnly(false);
    overview->tagsEdit->setEnabled(true);
    overview->tagsEdit->setReadOnly(true);
    overview->descriptionEdit->setEnabled(true);
    overview->descriptionEdit->setReadOnly(true);
  } else if (revisionLike) {
    presentRevisionOverview(shown, inspected, busy);
  } else {
    // The widgets are reused between selections, so the read-only flags that a database project
    // sets on projectOverview have to be cleared for a project that is not live.
    overview->nameEdit->setReadOnly(false);
    overview->tagsEdit->setReadOnly(false);
    overview->descriptionEdit->setReadOnly(false);
  }
  databaseOverview->personalBanner->setVisible(kind == Database && profile && profile->personal);

  updateInspectorTabs();
  // A caller that sets keepNetworkSummary refreshes the inspector without starting another read.
  // The heading is still redone, because the branch and kind it names come from the selection and
  // not from the summary.
  if (!keepNetworkSummary)
    refreshNetworkSummary();
  else if (revisionLike)
    refreshNetworkHeading(inspected);

  ProjectsInspectorPanel* panel = databaseInspector;
  if (kind == Project)
    panel = projectInspector;
  else if (kind == Branch)
    panel = branchInspector;
  else if (revisionLike)
    panel = revisionInspector;
  actionStack->setCurrentWidget(panel);
  // The panels can differ in height, so the layout is told to ask for the size hint again after
  // the switch.
  actionStack->updateGeometry();
  inspectorContent->setCurrentIndex(creationMode != 0 ? 1 : 0);
  presentCreationForms();

  // The guard is lifted only after all fields are filled. The keyboard is dealt with at the very
  // end, once the buttons have their final state and it is known which controls can hold the
  // focus.
  populatingInspector = wasUpdating;
  updateConnectionStatus();
  updateButtons();
  if (keyboardHere)
    keepKeyboardOnPage(nullptr);
}

// What the inspector shows of the selection, before a creation form's heading.
ProjectsInspectorPresentation ProjectsWidget::inspectorPresentation(const ProjectPreviewBranch* inspected) {
  const ProjectPreviewData* project = currentProject();
  const ProjectServerProfile* profile = currentServer();
  ProjectsInspectorPresentation shown;
  switch (selectionKind) {
    case Database: {
      // Without a profile there is no session to look up, and without a session the repository id
      // is passed as an empty string.
      const SourceSession* session = profile ? sourceSession(profile->repositoryId) : nullptr;
      shown = Presentations::database(profile, session ? session->repositoryId : QString());
      break;
    }
    case Project:
      shown = project ? Presentations::project(project) : nothingSelected();
      break;
    case Branch:
      shown = Presentations::branch(previews, selectionId);
      break;
    case Head:
      shown = Presentations::head(currentBranch(), project);
      break;
    case Revision:
      shown = Presentations::revision(selectedRevision(), project, inspected);
      break;
    case NewConnection:
      shown = Presentations::newDatabase();
      break;
    default:
      shown = nothingSelected();
      break;
  }
  return shown;
}

// A HEAD's or a revision's overview: its branch's fields, editable when the branch is known and
// no write runs, and the commit message.
void ProjectsWidget::presentRevisionOverview(const ProjectsInspectorPresentation& shown,
                                             const ProjectPreviewBranch* inspected, bool busy) {
  const bool branchEditable = inspected && !busy;
  // The fields are presented as editable and then narrowed by setEditorRights: with an unknown
  // branch or a running write they are disabled, not read-only.
  revisionOverview->present(shown.name, shown.tags, shown.description, shown.identity, true, true);
  setEditorRights(revisionOverview->nameEdit, revisionOverview->tagsEdit, revisionOverview->descriptionEdit,
                  branchEditable, false);
  {
    // The copy mirrors text that is already shown, so it must not be reported as an edit of the
    // branch.
    const QSignalBlocker tagsBlocker(revisionBranchEditor->tagsEdit);
    const QSignalBlocker descriptionBlocker(revisionBranchEditor->descriptionEdit);
    revisionBranchEditor->tagsEdit->setText(revisionOverview->tagsEdit->text());
    revisionBranchEditor->descriptionEdit->setPlainText(revisionOverview->descriptionEdit->toPlainText());
  }
  for (QWidget* field : {static_cast<QWidget*>(revisionBranchEditor->tagsEdit),
                         static_cast<QWidget*>(revisionBranchEditor->descriptionEdit)})
    field->setEnabled(branchEditable);
  revisionBranchEditor->tagsEdit->setReadOnly(false);
  revisionBranchEditor->descriptionEdit->setReadOnly(false);
  revisionOverview->branchLabel->setText(shown.name);
  revisionInspector->identityFooter->setText(
      identifiersInReadingOrder(shown.identity, revisionInspector->identityFooter->layoutDirection()));
  {
    // Blocking the signal keeps this text from reaching the handler that stores drafts. A HEAD
    // gets its branch's draft, or an empty field when there is none; a revision gets the message
    // it was committed with.
    const QSignalBlocker messageBlocker(revisionOverview->commitMessageEdit);
    revisionOverview->commitMessageEdit->setPlainText(
        selectionKind == Head ? commitMessageDrafts.value(currentBranchKey) : shown.message);
  }
  revisionOverview->commitMessageEdit->setEnabled(!busy);
}

void ProjectsWidget::updateInspectorTabs() {
  // The index has to be read before the bar is cleared, since clearing loses it. The last kind is
  // remembered so that the same tab can be reopened when the selection moves between items of one
  // kind.
  const int previousIndex = inspectorTabs->currentIndex();
  const int previousKind = lastTabsKind;
  const int kind = selectionKind;
  lastTabsKind = kind;
  {
    // Rebuilding the bar is no change of tab by the user.
    const QSignalBlocker blocker(inspectorTabs);
    // Clearing removes the tabs but does not delete their pages, which is why the same widgets can
    // be added again below. They are hidden so that a page left out this time does not stay
    // visible.
    inspectorTabs->clear();
    for (QWidget* page : {connectionTabPage, revisionDetailsPage, static_cast<QWidget*>(revisionBranchEditor),
                          static_cast<QWidget*>(databaseRelations), static_cast<QWidget*>(projectRelations),
                          static_cast<QWidget*>(branchRelations), static_cast<QWidget*>(revisionRelations)})
      page->hide();
    // The overview is always added first, which makes the fixed index 0 in the following calls
    // valid.
    inspectorTabs->addTab(overviewPage, QCoreApplication::translate("ProjectsWidget", "Overview"));
    const bool unsaved = kind == NewConnection;
    inspectorTabs->setTabEnabled(0, !unsaved);
    inspectorTabs->setTabToolTip(
        0, unsaved ? QCoreApplication::translate(
                         "ProjectsWidget", "Create the database connection in the Connection tab first.")
                   : QString());
    if (kind == Database || unsaved)
      inspectorTabs->addTab(connectionTabPage, QCoreApplication::translate("ProjectsWidget", "Connection"));

    // Each list is filled before its row count is tested below. A HEAD has no relations list, so
    // the pointer stays null for it.
    const ProjectPreviewData* project = currentProject();
    ProjectsInspectorRelations* relations = nullptr;
    QString relationsTitle;
    if (kind == Database) {
      databaseRelations->populate(previews, currentDatabaseKey);
      relations = databaseRelations;
      relationsTitle = QCoreApplication::translate("ProjectsWidget", "Projects");
    } else if (kind == Project) {
      projectRelations->populate(project);
      relations = projectRelations;
      relationsTitle = QCoreApplication::translate("ProjectsWidget", "Branches");
    } else if (kind == Branch) {
      branchRelations->populate(project, currentBranch());
      relations = branchRelations;
      relationsTitle = QCoreApplication::translate("ProjectsWidget", "Revisions");
    } else if (kind == Revision) {
      revisionRelations->populate(project, selectedRevision());
      relations = revisionRelations;
      relationsTitle = QCoreApplication::translate("ProjectsWidget", "Ancestry");
    }
    if (kind == Head || kind == Revision) {
      inspectorTabs->addTab(revisionDetailsPage,
                            kind == Head ? QCoreApplication::translate("ProjectsWidget", "HEAD")
                                         : QCoreApplication::translate("ProjectsWidget", "Revision"));
      inspectorTabs->addTab(revisionBranchEditor, QCoreApplication::translate("ProjectsWidget", "Branch"));
    }
    // The lists of a database and a project stay even when empty, because they also carry the
    // buttons for creating a project or a branch. The others appear only if they have rows.
    const bool alwaysListed = kind == Database || kind == Project;
    if (relations && (alwaysListed || relations->relationList->count() > 0))
      inspectorTabs->addTab(relations, relationsTitle);

    // An unsaved connection opens on index 1, the Connection tab, as its overview is disabled. For
    // an unchanged kind the index is clamped: moving from a revision with Ancestry at index 3 to
    // one without it leaves three tabs, so index 2, Branch, is opened. A new kind starts at the
    // overview.
    if (unsaved)
      inspectorTabs->setCurrentIndex(1);
    else if (kind == previousKind)
      inspectorTabs->setCurrentIndex(std::clamp(previousIndex, 0, inspectorTabs->count() - 1));
    else
      inspectorTabs->setCurrentIndex(0);
  }
}

// Moves from a branch or HEAD to its newest committed revision and gives the graph the keyboard. A
// branch without commits has no revision to select, so the selection stays.
void ProjectsWidget::showRevisionHistory() {
  const ProjectPreviewBranch* branch = currentBranch();
  if (selectionKind != Revision && branch && !branch->headRevisionId.isEmpty())
    select(Revision, branch->headRevisionId);
  graph->setFocus(Qt::OtherFocusReason);
  // The kind is read again because the call to select may have just changed it. A dock hidden by
  // the user is reopened only when a revision is now selected.
  if (selectionKind == Revision && inspectorDock && inspectorDock->isHidden())
    inspectorDock->show();
}

// Collects everything the command rules depend on into one plain value, so that
// computeProjectCommandState can decide without reaching into widgets. Every refresh of buttons,
// labels or tooltips starts here; a new rule needs its input added here first.
ProjectCommandInputs ProjectsWidget::commandInputs() const {
  ProjectCommandInputs in;
  const ProjectPreviewData* project = currentProject();
  const ProjectServerProfile* profile = currentServer();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  in.busy = writer->isBusy();
  in.demo = isPreviewSource();
  // The preview source has no server to wait for and counts as ready. Only for a source that is
  // not ready is the reason composed, as the label, a full stop and the detail.
  in.sourceReady = in.demo || isSourceReady(currentDatabaseKey);
  if (!in.sourceReady && profile) {
    const ProjectServerAvailability availability = databaseAvailability(*profile);
    in.sourceProblem = availability.label + QStringLiteral(". ") + availability.detail;
  }
  // The cast copies the number as it is, so the page's selection kinds and ProjectSelectionKind
  // must keep the same values.
  in.kind = static_cast<ProjectSelectionKind>(selectionKind);
  in.creationMode = creationMode;
  // The form is checked only while one is open, so formValid is false whenever creationMode is 0.
  in.formValid = creationMode != 0 && creationFormValid();
  in.hasProject = project != nullptr;
  in.backed = project && project->fromDatabase;
  in.hasCurrentBranch = currentBranch() != nullptr;
  in.branchContext = branch != nullptr;
  // Unborn means that the branch is known but has no HEAD revision. With no branch at all this is
  // false, which is why branchContext is passed as well.
  in.branchUnborn = branch && branch->headRevisionId.isEmpty();
  in.databaseSelected = selectionKind == Database && profile;
  in.databaseRemote = profile && profile->connectionType == QLatin1String("remote");
  in.builtInLocalDatabase = profile && isBuiltinLocalZoftaProfile(*profile);
  // Whitespace does not count as a message: a field holding only spaces and line breaks trims to
  // nothing.
  in.commitMessageEntered = !revisionOverview->commitMessageEdit->toPlainText().trimmed().isEmpty();
  in.commitRecoveryState = commitRecoveryState;
  in.networkSummaryState = networkSummaryState;
  in.summaryFromDraft = summaryFromDraft;
  in.summaryNetworkId = summaryNetworkId;
  in.summaryDraftId = summaryDraftId;
  in.summaryDraftGeneration = summaryDraftGeneration;
  in.summaryOnlyEmptyFirstNetwork = summaryOnlyEmptyFirstNetwork;
  in.headImportInProgress = headImportInProgress;
  // Only an unborn HEAD's import asks for the personal database, so the stored profiles are read
  // only then.
  in.personalResolved = selectionKind == Head && in.branchUnborn &&
                        resolvePersonalRepositoryTarget().kind != PersonalRepositoryTarget::None;
  return in;
}

// Applies one computed command state to all the buttons, so they cannot disagree with each other.
// It does nothing while actionStack is null, because the widgets in the table would not be there
// either.
void ProjectsWidget::updateButtons() {
  if (!actionStack)
    return;
  // A button disabled while it has the keyboard would pass it on to the footer's zoom box.
  const QWidget* focused = window()->focusWidget();
  const bool keyboardHere = focused != nullptr && isAncestorOf(focused);
  const ProjectCommandState state = computeProjectCommandState(commandInputs());
  // The table stores pointers into the local state, which must therefore outlive the loop. The two
  // explanation labels share a slot so that they appear and vanish together. A new command button
  // needs a row here, or its state is never applied.
  const std::pair<QWidget*, const CommandSlot*> commandSlots[] = {
      {databaseInspector->saveProfileButton, &state.newSourceCreate},
      {databaseInspector->discardProfileButton, &state.newSourceCancel},
      {databaseInspector->cancelButton, &state.databaseFormCancel},
      {databaseInspector->createButton, &state.databaseFormCreate},
      {databaseOverview->createProjectButton, &state.createProject},
      {databaseRelations->createProjectButton, &state.relationsCreateProject},
      {deleteConnectionButton, &state.deleteConnection},
      {projectOverview->importButton, &state.projectImport},
      {projectOverview->createBranchButton, &state.projectOverviewCreateBranch},
      {projectRelations->createBranchButton, &state.projectRelationsCreateBranch},
      {projectInspector->deleteProjectButton, &state.deleteProject},
      {projectInspector->cancelButton, &state.projectFormCancel},
      {projectInspector->createButton, &state.projectFormCreate},
      {branchInspector->createBranchButton, &state.branchCreateBranch},
      {branchInspector->deleteBranchButton, &state.deleteBranch},
      {branchInspector->cancelButton, &state.branchFormCancel},
      {branchInspector->createButton, &state.branchFormCreate},
      {revisionInspector->createBranchButton, &state.revisionCreateBranch},
      {revisionInspector->commitButton, &state.commit},
      {revisionInspector->identityFooter, &state.revisionFooter},
      {revisionInspector->cancelButton, &state.revisionFormCancel},
      {revisionInspector->createButton, &state.revisionFormCreate},
      {revisionBranchEditor->deleteButton, &state.deleteEntireBranch},
      {networkOverview->deleteButton, &state.deleteRevision},
      {revisionOverview->explanationTitle, &state.commitExplanation},
      {revisionOverview->explanationText, &state.commitExplanation},
      {networkOverview->openButton, &state.openNetwork},
      {networkOverview->importButton, &state.importNetwork},
      {networkOverview->exportButton, &state.exportNetwork},
      {actionStack, &state.actionsStack},
  };
  for (const auto& [widget, commandSlot] : commandSlots)
    applyCommandSlot(widget, *commandSlot);
  // Slots carry only visibility and enablement, so texts and tooltips are applied separately. The
  // focus is settled after that, when no further control can be disabled.
  revisionInspector->createBranchButton->setToolTip(state.revisionCreateBranchToolTip);
  networkOverview->openButton->setText(state.openNetworkText);
  applyNetworkActionText(state);
  applyCommitLabels(state);
  if (keyboardHere)
    keepKeyboardOnPage(nullptr);
}

// Recomputes the full state but applies only the texts and tooltips of the network buttons.
// Nothing is enabled or hidden, so the keyboard focus needs no care here.
void ProjectsWidget::refreshNetworkActionText() {
  applyNetworkActionText(computeProjectCommandState(commandInputs()));
}

void ProjectsWidget::applyNetworkActionText(const ProjectCommandState& state) {
  networkOverview->deleteButton->setText(state.deleteRevisionText);
  networkOverview->deleteButton->setToolTip(state.deleteRevisionToolTip);
  networkOverview->importButton->setToolTip(state.importToolTip);
  networkOverview->exportButton->setToolTip(state.exportToolTip);
}

// The counterpart for the commit button and the HEAD status line, again without changing what is
// enabled or shown.
void ProjectsWidget::refreshCommitLabels() {
  applyCommitLabels(computeProjectCommandState(commandInputs()));
}

void ProjectsWidget::applyCommitLabels(const ProjectCommandState& state) {
  revisionOverview->statusLabel->setText(state.headStatusLine);
  revisionInspector->commitButton->setText(state.commitText);
  revisionInspector->commitButton->setToolTip(state.commitToolTip);
}

// Sets again the texts that were translated when they were last written. The tooltip comes from a
// newly computed state and the relation lists renew their own texts.
void ProjectsWidget::refreshRevisionInspectorLanguage() {
  const ProjectCommandState state = computeProjectCommandState(commandInputs());
  revisionInspector->createBranchButton->setText(
      QCoreApplication::translate("ProjectsWidget", "Create branch"));
  revisionInspector->createBranchButton->setToolTip(state.revisionCreateBranchToolTip);
  branchRelations->refreshLanguage();
  revisionRelations->refreshLanguage();
}

void ProjectsWidget::networkDeleteClicked() {
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  // A HEAD with commits loses only its private working changes; an unborn HEAD and a revision
  // go to the deletion of the branch or of the later history.
  if (selectionKind == Head && branch && !branch->headRevisionId.isEmpty())
    discardInspectedHead();
  else
    deleteFromNetworkOverview();
}

// Starts a new summary for the selection and makes every earlier one stale. A read started as
// generation 7 is dropped on arrival once this call has raised the counter to 8. The counter rises
// even for selections without a network, so a late answer cannot show up there.
void ProjectsWidget::refreshNetworkSummary() {
  const int generation = ++networkSummaryGeneration;
  // The old results are cleared at once, not when the new answer comes, because commandInputs
  // feeds them to the buttons. Otherwise a command could be offered for the network of the
  // previous selection.
  networkSummaryState = -1;
  summaryFromDraft = false;
  summaryNetworkId.clear();
  summaryDraftId.clear();
  summaryDraftGeneration.clear();
  summaryOnlyEmptyFirstNetwork = false;
  const int kind = selectionKind;
  if (kind != Head && kind != Revision)
    return;
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  refreshNetworkHeading(branch);
  networkOverview->clearCounts();
  // The status is kept as source text, only marked for translation here, and is translated when it
  // is rendered.
  networkOverview->setStatus({QStringLiteral(QT_TRANSLATE_NOOP("ProjectsWidget", "Checking network…")), {}});
  if (!project || !branch || !project->fromDatabase) {
    networkOverview->setStatus(
        {QStringLiteral(
             QT_TRANSLATE_NOOP("ProjectsWidget", "Network contents are not persisted for this preview.")),
         {}});
    return;
  }
  // A revision is committed and is read by its id. Only a HEAD can have a private draft, so the
  // personal database plays no part here.
  if (kind == Revision) {
    readCommittedNetworkSummary(generation, project->projectId, branch->name, selectionId);
    return;
  }
  // A HEAD is summarized from its draft in the personal database where possible. With no such
  // database the notice is shown and the committed base is read instead, with an empty revision id
  // since no single revision was chosen.
  const PersonalRepositoryTarget target = resolvePersonalRepositoryTarget();
  if (target.kind == PersonalRepositoryTarget::None) {
    networkOverview->setStatus(
        {target.unavailable.isEmpty()
             ? QStringLiteral(QT_TRANSLATE_NOOP("ProjectsWidget",
                                                "No personal database selected. Only the committed base can "
                                                "be summarized."))
             : target.unavailable,
         {}});
    readCommittedNetworkSummary(generation, project->projectId, branch->name, QString());
    return;
  }
  const QString branchId = databaseBranchId(*project, *branch);
  // Both ids have to be version 7 UUIDs to look up the draft. If either is not, the summary ends
  // with a message and nothing is requested.
  if (!ZoftaIdentity::isUuidV7(project->projectId) || !ZoftaIdentity::isUuidV7(branchId)) {
    networkOverview->setStatus(
        {QStringLiteral(QT_TRANSLATE_NOOP("ProjectsWidget",
                                          "Cannot identify the selected HEAD in the personal database.")),
         {}});
    return;
  }
  // The ticket pairs this request's number with a way to read the current one, so the reading code
  // can notice for itself that it has been overtaken.
  const NetworkSummaryTicket ticket{generation, [this] { return networkSummaryGeneration; }};
  if (!summaryHost)
    summaryHost = new QObject(this);
  // The first callback shows a summary, the second falls back to the committed base. The second
  // captures copies of the project id and branch name, because the project and branch pointers may
  // no longer be valid when it runs.
  summarizeHeadDraft(
      summaryHost, {target, project->projectId, branchId, branch->headRevisionId.isEmpty()}, ticket,
      [this, generation](const NetworkSummaryView& view) { showNetworkSummary(generation, view); },
      [this, generation, projectId = project->projectId, branchName = branch->name] {
        readCommittedNetworkSummary(generation, projectId, branchName, QString());
      });
}

// Depends only on the selection, so it can be renewed without a new read. A null branch, as for a
// revision shared by several branches, is shown as unknown.
void ProjectsWidget::refreshNetworkHeading(const ProjectPreviewBranch* branch) {
  networkOverview->branchLabel->setText(
      QCoreApplication::translate("ProjectsWidget", "Branch: %1")
          .arg(branch ? branch->name : QCoreApplication::translate("ProjectsWidget", "Unknown")));
  networkOverview->stateLabel->setText(
      selectionKind == Head ? QCoreApplication::translate("ProjectsWidget", "Writable HEAD")
                            : QCoreApplication::translate("ProjectsWidget", "Immutable revision"));
}

void ProjectsWidget::readCommittedNetworkSummary(int generation, const QString& projectId,
                                                 const QString& branchName, const QString& revisionId) {
  // This also runs from the draft reader's fallback, possibly long after the request began, so an
  // outdated generation is dropped before the status is touched.
  if (generation != networkSummaryGeneration)
    return;
  const ProjectServerProfile* profile = currentServer();
  const QString base = databaseApiBase(profile);
  // A remote database is read only over its own connection, so a tunnelled one never goes direct.
  const std::shared_ptr<ZoftaConnection> connection =
      profile && profile->connectionType == QLatin1String("remote") ? connectionFor(*profile) : nullptr;
  if (base.isEmpty() || (profile->connectionType == QLatin1String("remote") && !connection)) {
    networkOverview->setStatus(
        {QStringLiteral(QT_TRANSLATE_NOOP(
             "ProjectsWidget", "A connected ZOFTA HTTP endpoint is needed for network statistics.")),
         {}});
    return;
  }
  const NetworkReadTransport transport = networkReadTransport(connection.get());
  const NetworkSummaryTicket ticket{generation, [this] { return networkSummaryGeneration; }};
  // The qualified name is needed: inside the class the unqualified one finds this member function,
  // not the free function that does the read.
  velto::app::readCommittedNetworkSummary(
      transport, committedSummaryUrl(base, projectId, branchName, revisionId), selectionKind == Head, ticket,
      this, [this, generation, connection](const NetworkSummaryView& view) {
        showNetworkSummary(generation, view);
      });
}

// Takes over a finished summary from either reader. Stale answers are dropped first, so the fields
// below always describe the current selection.
void ProjectsWidget::showNetworkSummary(int generation, const NetworkSummaryView& view) {
  if (generation != networkSummaryGeneration)
    return;
  networkSummaryState = view.networkState;
  summaryFromDraft = view.fromDraft;
  summaryNetworkId = view.networkId;
  summaryDraftId = view.draftId;
  summaryDraftGeneration = view.draftGeneration;
  summaryOnlyEmptyFirstNetwork = view.onlyEmptyFirstNetwork;
  // The total is 64 bits wide but the view takes an int, so it is clamped: 3000000000 becomes
  // 2147483647 and a negative total becomes 0.
  if (view.showCounts)
    networkOverview->showCounts(view.counts, int(std::clamp<qint64>(view.entityTotal, 0, INT_MAX)));
  // Status and detail are assigned directly and drawn once by refreshStatus, after the import
  // warnings have had a chance to extend the detail.
  networkOverview->status = {view.status.source, view.status.arguments};
  networkOverview->detail = {view.detail.source, view.detail.arguments};
  const std::optional<HeadImportChoice> head = selectedHeadChoice();
  // The warnings of the import that filled this HEAD stay below its summary.
  if (head && head == headImportWarningsFor)
    networkOverview->detail = {
        QStringLiteral("%1\n%2"),
        {RevisionNetworkOverview::render(networkOverview->detail), headImportWarningsText}};
  networkOverview->refreshStatus();
  // An import's word on this HEAD outlasts the summaries read meanwhile.
  if (head && head == headImportOutcomeFor)
    networkOverview->setStatus({headImportOutcomeText, headImportOutcomeArguments});
  // The network's state, ids and draft generation have changed, and the open, import, export and
  // delete commands are worked out from them.
  updateButtons();
}

}  // namespace velto::app
