// Creating projects and branches from the inspector's forms: opening and revalidating a form,
// its submission in a demonstration database (in memory, at once) or through the catalogue writer
// (one write, whose completion reloads and selects the result), and its cancellation.

#include "velto/app/projects/project_creation_forms.h"
#include "velto/app/projects/projects_dock_blocks.h"
#include "velto/app/projects/projects_dock_pages.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/project_source_writer.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace velto::app {

namespace {

// QT_TRANSLATE_NOOP marks the literals below under the context "ProjectsWidget" for extraction,
// and this looks them up under the same one. A different context here would find no translation
// and show the source text.
QString creationText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// Case is ignored, so "Main" collides with an existing "main". Surrounding spaces are not, so
// callers pass a name that is already trimmed.
bool hasBranchNamed(const ProjectPreviewData& project, const QString& name) {
  return std::any_of(project.branches.cbegin(), project.branches.cend(),
                     [&](const ProjectPreviewBranch& branch) {
                       return branch.name.compare(name, Qt::CaseInsensitive) == 0;
                     });
}

// The name goes first because clearing a filled field emits textChanged, which reaches
// validateCreation while a form is open. Whatever that run writes into the two labels is then
// wiped by the lines after it.
void clearFormTexts(ProjectsInspectorCreationForm* form) {
  form->nameEdit->clear();
  form->summaryLabel->clear();
  form->errorLabel->clear();
}

}  // namespace

void ProjectsWidget::buildCreationForms() {
  creationForms = new QStackedWidget(creationPage);
  creationForms->setObjectName(QStringLiteral("projectsInspectorCreationForms"));
  creationPage->layout()->addWidget(creationForms);
  projectForm = new ProjectInspectorCreationForm(creationForms);
  branchForm = new BranchInspectorCreationForm(creationForms);
  creationForms->addWidget(projectForm);
  creationForms->addWidget(branchForm);
  // One handler serves both forms, since validateCreation picks the form from creationMode. A
  // signal that arrives while no form is open therefore does nothing.
  const auto revalidate = [this] { validateCreation(); };
  connect(projectForm->nameEdit, &QLineEdit::textChanged, this, revalidate);
  connect(branchForm->nameEdit, &QLineEdit::textChanged, this, revalidate);
  connect(branchForm->tagsEdit, &QLineEdit::textChanged, this, revalidate);
  connect(branchForm->descriptionEdit, &QTextEdit::textChanged, this, revalidate);
  // A combo box also emits this when code changes its current index, not only on a user's choice,
  // so the handler can run while the form is being filled.
  connect(branchForm->sourceCombo, &QComboBox::currentIndexChanged, this, revalidate);
}

// The four panels each carry their own create and cancel buttons, but all lead to the same two
// methods. Which thing is created depends on creationMode, not on the panel that was clicked.
void ProjectsWidget::connectCreationCommands() {
  for (ProjectsInspectorPanel* panel : std::initializer_list<ProjectsInspectorPanel*>{
           databaseInspector, projectInspector, branchInspector, revisionInspector}) {
    connect(panel->createButton, &QPushButton::clicked, this, &ProjectsWidget::submitCreation);
    connect(panel->cancelButton, &QPushButton::clicked, this, &ProjectsWidget::cancelCreation);
  }
  for (QPushButton* button : {databaseOverview->createProjectButton, databaseRelations->createProjectButton})
    connect(button, &QPushButton::clicked, this, [this] { beginCreation(false); });
  for (QPushButton* button : {branchInspector->createBranchButton, revisionInspector->createBranchButton,
                              projectOverview->createBranchButton, projectRelations->createBranchButton})
    connect(button, &QPushButton::clicked, this, [this] { beginCreation(true); });
}

// The creation page shows the open form; the selection driver calls this on every refresh.
void ProjectsWidget::presentCreationForms() {
  // With no form open the stack simply keeps the page it showed last.
  if (ProjectsInspectorCreationForm* form = currentCreationForm())
    creationForms->setCurrentWidget(form);
}

// The error label is the validity state itself: empty text means valid. The answer is only as
// fresh as the last validateCreation run, and it is false when no form is open.
bool ProjectsWidget::creationFormValid() const {
  const ProjectsInspectorCreationForm* form = currentCreationForm();
  return form && form->errorLabel->text().isEmpty();
}

// creationMode is 0 when nothing is being created, 1 for a project and 2 for a branch. Callers
// that dereference the result must have ruled out 0 first.
ProjectsInspectorCreationForm* ProjectsWidget::currentCreationForm() const {
  if (creationMode == 1)
    return projectForm;
  if (creationMode == 2)
    return branchForm;
  return nullptr;
}

void ProjectsWidget::beginCreation(bool branch) {
  // An open form wins over a second click on a create button, so text already typed is not
  // cleared, and no form opens while a write is running.
  if (creationMode != 0 || writer->isBusy())
    return;
  const bool ready = isPreviewSource() || isSourceReady(currentDatabaseKey);
  if (!branch) {
    const ProjectServerProfile* profile = currentServer();
    if (selectionKind != Database || !profile || !ready)
      return;
    // Mode and target keys are set before the texts are cleared, because clearing can trigger a
    // validation that reads both.
    creationMode = 1;
    creationDatabaseKey = currentDatabaseKey;
    creationProjectKey.clear();
    clearFormTexts(projectForm);
  } else {
    const ProjectPreviewData* project = currentProject();
    if (!project || !ready)
      return;
    creationMode = 2;
    // The target is remembered here so that submitCreation can tell whether the user has since
    // moved to another database or project.
    creationDatabaseKey = currentDatabaseKey;
    creationProjectKey = project->key;
    // The proposed starting point is a prefixed key: a selected revision "r7" gives "revision:r7",
    // a selected branch or HEAD with key "b-1" gives "branch:b-1". With a project selected it
    // stays empty. createBranch takes the same prefixes apart again.
    QString source;
    if (selectionKind == Revision)
      source = QStringLiteral("revision:") + selectionId;
    else if ((selectionKind == Branch || selectionKind == Head) && !currentBranchKey.isEmpty())
      source = QStringLiteral("branch:") + currentBranchKey;
    branchForm->begin(*project, source);
  }
  // The inspector shows the creation page with its heading and the open form.
  updateInspector();
  // Validating once before any typing gives the fresh form its error text and button states
  // straight away.
  validateCreation();
  currentCreationForm()->nameEdit->setFocus();
}

void ProjectsWidget::validateCreation() {
  // The branch form receives the same sourceBranchForRevision that createBranch calls on
  // submission, so both resolve a revision to its branch in the same way.
  if (creationMode == 1)
    projectForm->validate(previews, creationDatabaseKey);
  else if (creationMode == 2)
    branchForm->validate(currentProject(), creationProjectKey, &sourceBranchForRevision);
  else
    return;
  updateButtons();
}

// Besides the cancel buttons, the demonstration paths of createProject and createBranch use this
// to close the form after success. During a write it does nothing, so the form and its text stay
// in place until the result arrives.
void ProjectsWidget::cancelCreation() {
  if (creationMode == 0 || writer->isBusy())
    return;
  // Resetting the mode first makes the textChanged signals from the clearing below end in
  // validateCreation's early return, instead of validating a form that is closing.
  creationMode = 0;
  creationProjectKey.clear();
  creationDatabaseKey.clear();
  clearFormTexts(projectForm);
  clearFormTexts(branchForm);
  updateInspector();
  updateButtons();
  // The explorer holds the new entry, selected.
  keepKeyboardOnPage(projectsTree);
}

// Moves the keyboard only if the page is visible and the focused widget is missing, hidden,
// disabled or not a descendant of the page. Focus on a usable field inside the page is left alone.
// Without a fallback from the caller, the editable heads tree is preferred while it is visible,
// otherwise the projects tree.
void ProjectsWidget::keepKeyboardOnPage(QWidget* fallback) {
  if (fallback == nullptr)
    fallback = editableHeadsTree->isVisible() ? editableHeadsTree : projectsTree;
  // The window's own focus, also while a box of the page has the keyboard.
  const QWidget* focused = window()->focusWidget();
  if (isVisible() &&
      (focused == nullptr || !isAncestorOf(focused) || !focused->isVisible() || !focused->isEnabled()))
    fallback->setFocus(Qt::OtherFocusReason);
}

void ProjectsWidget::submitCreation() {
  if (creationMode == 0 || writer->isBusy())
    return;
  // The project data may have changed since the last keystroke, so the error text is brought up to
  // date before it decides anything.
  validateCreation();
  if (!currentCreationForm()->errorLabel->text().isEmpty())
    return;
  // The user may have switched database or project since the form opened.
  if (creationDatabaseKey != currentDatabaseKey)
    return;
  // A branch form additionally needs its own project to be the current one. If it is not, nothing
  // is written and the form stays open.
  if (creationMode == 1)
    createProject();
  else if (creationProjectKey == currentProjectKey)
    createBranch();
}

void ProjectsWidget::createProject() {
  if (creationMode != 1 || writer->isBusy() || selectionKind == NewConnection)
    return;
  const bool preview = isPreviewSource();
  if (!preview && !isSourceReady(currentDatabaseKey))
    return;
  const QString name = projectForm->nameEdit->text().trimmed();
  if (name.isEmpty())
    return;
  // Names need to differ only within one database: "Demo" under another sourceKey does not block
  // "demo" here.
  const bool taken = std::any_of(previews.cbegin(), previews.cend(), [&](const ProjectPreviewData& project) {
    return project.sourceKey == currentDatabaseKey && project.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  if (taken) {
    showCommandMessage(QMessageBox::Information,
                       creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Already exists")),
                       creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Choose a different project name.")),
                       QMessageBox::Ok);
    return;
  }
  if (preview) {
    ProjectPreviewData project;
    project.key = makeId(QStringLiteral("p-"));
    project.sourceKey = currentDatabaseKey;
    project.name = name;
    previews.append(project);
    // The tree is refilled before select so that it already has the new entry, and the form is
    // closed before the selection moves, so that the refresh runs with creationMode at 0.
    populateProjectTree();
    cancelCreation();
    select(Project, project.key);
    return;
  }
  const ProjectServerProfile* profile = currentServer();
  if (!profile)
    return;
  // The answer can arrive after the page is gone. QPointer turns null when the widget is
  // destroyed, and the callback then drops the result.
  QPointer<ProjectsWidget> page(this);
  writer->createProject(*profile, name, [page](const QString& id, const QString& error) {
    if (page)
      page->finishSourceWrite(id, error, QString(), QString());
  });
  updateConnectionStatus();
  updateButtons();
}

void ProjectsWidget::createBranch() {
  // The pointer is mutable because the demonstration path appends to this project's own branch
  // list.
  ProjectPreviewData* project = findPreviewProject(previews, currentProjectKey);
  if (creationMode != 2 || !project || writer->isBusy())
    return;
  const bool preview = isPreviewSource();
  if (!preview && (!project->fromDatabase || !isSourceReady(currentDatabaseKey)))
    return;
  const QString name = branchForm->nameEdit->text().trimmed();
  if (name.isEmpty())
    return;
  if (hasBranchNamed(*project, name)) {
    showCommandMessage(QMessageBox::Information,
                       creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Already exists")),
                       creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Choose a different branch name.")),
                       QMessageBox::Ok);
    return;
  }
  const QString description = branchForm->descriptionEdit->toPlainText().trimmed();
  const QStringList tags = parseTags(branchForm->tagsEdit->text());
  // Either "branch:" followed by a branch key or "revision:" followed by a revision id; both paths
  // below tell them apart by that prefix.
  const QString key = branchForm->currentSourceKey();
  if (preview) {
    ProjectPreviewBranch branch;
    branch.key = makeId(QStringLiteral("b-"));
    branch.name = name;
    branch.description = description;
    branch.tags = tags;
    // With the project itself selected the new branch starts without a head, whatever the source
    // key says. The database path makes the same distinction with createUnbornBranch.
    if (selectionKind != Project) {
      if (key.startsWith(QLatin1String("branch:"))) {
        // "branch:" has seven characters, so mid(7) turns "branch:b-1" into "b-1"; "revision:" has
        // nine. Only a branch source records an origin, and a source without commits passes on its
        // empty head.
        if (const ProjectPreviewBranch* source = findPreviewBranch(*project, key.mid(7))) {
          branch.headRevisionId = source->headRevisionId;
          branch.originBranchId = source->key;
        }
      } else if (key.startsWith(QLatin1String("revision:"))) {
        branch.headRevisionId = key.mid(9);
      }
    }
    // Appending may move the list's elements, so pointers into it, such as the source found above,
    // must not be used after this line.
    project->branches.append(branch);
    populateProjectTree();
    populateEditableHeads();
    rebuildGraph();
    cancelCreation();
    select(Branch, branch.key);
    return;
  }
  const ProjectServerProfile* profile = currentServer();
  if (!profile)
    return;
  QPointer<ProjectsWidget> page(this);
  // The project id and name are captured by value because the project pointer may no longer be
  // valid when the write completes. If no id comes back, the name stands in for the branch.
  const auto done = [page, projectId = project->projectId, name](const QString& id, const QString& error) {
    if (page)
      page->finishSourceWrite(id, error, projectId, id.isEmpty() ? name : id);
  };
  if (selectionKind == Project) {
    writer->createUnbornBranch(*profile, project->projectId, name, tags, description, done);
    updateConnectionStatus();
    updateButtons();
    return;
  }
  // A refusal goes into the label that decides validity, so the form counts as invalid until the
  // next edit validates it again.
  const auto refuse = [this](const char* text) {
    branchForm->errorLabel->setText(creationText(text));
    updateButtons();
  };
  const ProjectPreviewBranch* source = nullptr;
  QString forkRevision;
  if (key.startsWith(QLatin1String("branch:"))) {
    source = findPreviewBranch(*project, key.mid(7));
    if (!source)
      return;
    forkRevision = source->headRevisionId;
  } else if (key.startsWith(QLatin1String("revision:"))) {
    forkRevision = key.mid(9);
    // The lookup yields a branch name, not a branch, hence the second search by name. An empty
    // name means that no branch leads to the revision, and the write is refused.
    const QString reaching = sourceBranchForRevision(*project, forkRevision, QString());
    const auto found = std::find_if(project->branches.cbegin(), project->branches.cend(),
                                    [&](const ProjectPreviewBranch& b) { return b.name == reaching; });
    if (reaching.isEmpty() || found == project->branches.cend()) {
      refuse(QT_TRANSLATE_NOOP("ProjectsWidget", "The selected revision is not reachable from any branch."));
      return;
    }
    source = &*found;
  } else {
    return;
  }
  // The fork is made at an existing revision, which a branch without commits cannot supply.
  if (source->headRevisionId.isEmpty()) {
    refuse(QT_TRANSLATE_NOOP("ProjectsWidget",
                             "Commit the source branch before creating another database branch."));
    return;
  }
  const QString fromBranchId = databaseBranchId(*project, *source);
  if (!ZoftaIdentity::isUuidV7(fromBranchId)) {
    refuse(QT_TRANSLATE_NOOP("ProjectsWidget", "The source branch has no UUIDv7 identity."));
    return;
  }
  // The fork point is sent separately from the source branch: it is that branch's head for a
  // branch source, but may be an earlier revision for a revision source.
  writer->createBranch(*profile, project->projectId, name, fromBranchId, forkRevision, done);
  updateConnectionStatus();
  updateButtons();
}

// Forks the selected revision directly, without the creation form, so it repeats the name,
// readiness and identity checks itself. The source is the branch under which the revision is being
// inspected.
void ProjectsWidget::createEditingBranchFromRevision(const QString& name) {
  if (selectionKind != Revision || writer->isBusy())
    return;
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  const ProjectServerProfile* profile = currentServer();
  const QString trimmed = name.trimmed();
  if (!project || !branch || !profile || !project->fromDatabase || trimmed.isEmpty())
    return;
  if (hasBranchNamed(*project, trimmed)) {
    showCommandMessage(
        QMessageBox::Warning, creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Branch name already exists")),
        creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Choose a different name for the new branch.")),
        QMessageBox::Ok);
    return;
  }
  const QString sourceBranchId = databaseBranchId(*project, *branch);
  // Copied because the selection may change before the write completes.
  const QString revisionId = selectionId;
  if (!ZoftaIdentity::isUuidV7(sourceBranchId) || !ZoftaIdentity::isUuidV7(revisionId))
    return;
  QPointer<ProjectsWidget> page(this);
  writer->createBranch(
      *profile, project->projectId, trimmed, sourceBranchId, revisionId,
      [page, projectId = project->projectId, trimmed](const QString& id, const QString& error) {
        // The flag is set before finishSourceWrite so that it is in place for the selection that
        // follows. An error sets it to false, so a failed attempt leaves no request to open
        // anything.
        if (!page)
          return;
        // The reloaded catalogue selects the new branch as a HEAD to edit.
        page->openAfterSelect = error.isEmpty();
        page->finishSourceWrite(id, error, projectId, id.isEmpty() ? trimmed : id);
      });
  updateButtons();
}

}  // namespace velto::app
