// Creating projects and branches from the inspector's forms: opening and revalidating a form,
// its submission in a demonstration database (in memory, at once) or through the catalogue writer
// (one write, whose completion reloads and selects the result), and its cancellation.

#include "velto/app/projects/project_source_writer.h"
#include "velto/app/projects/projects_inspector_creation_forms.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects/zofta_identity.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>

#include <algorithm>

namespace velto::app {

namespace {

QString creationText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

bool hasBranchNamed(const ProjectPreviewData& project, const QString& name) {
  return std::any_of(project.branches.cbegin(), project.branches.cend(),
                     [&](const ProjectPreviewBranch& branch) {
                       return branch.name.compare(name, Qt::CaseInsensitive) == 0;
                     });
}

void clearFormTexts(ProjectsInspectorCreationForm* form) {
  form->nameEdit->clear();
  form->summaryLabel->clear();
  form->errorLabel->clear();
}

}  // namespace

void ProjectsWidget::buildCreationForms() {
  // The selection driver shows this stack in the inspector while a form is open.
  creationForms = new QStackedWidget(inspectorDock->widget());
  creationForms->setObjectName(QStringLiteral("projectsInspectorCreationForms"));
  creationForms->hide();
  projectForm = new ProjectInspectorCreationForm(creationForms);
  branchForm = new BranchInspectorCreationForm(creationForms);
  creationForms->addWidget(projectForm);
  creationForms->addWidget(branchForm);
  const auto revalidate = [this] { validateCreation(); };
  connect(projectForm->nameEdit, &QLineEdit::textChanged, this, revalidate);
  connect(branchForm->nameEdit, &QLineEdit::textChanged, this, revalidate);
  connect(branchForm->tagsEdit, &QLineEdit::textChanged, this, revalidate);
  connect(branchForm->descriptionEdit, &QTextEdit::textChanged, this, revalidate);
  connect(branchForm->sourceCombo, &QComboBox::currentIndexChanged, this, revalidate);
}

ProjectsInspectorCreationForm* ProjectsWidget::currentCreationForm() const {
  if (creationMode == 1)
    return projectForm;
  if (creationMode == 2)
    return branchForm;
  return nullptr;
}

void ProjectsWidget::beginCreation(bool branch) {
  if (creationMode != 0 || writer->isBusy())
    return;
  const bool ready = isPreviewSource() || isSourceReady(currentDatabaseKey);
  if (!branch) {
    const ProjectServerProfile* profile = currentServer();
    if (selectionKind != Database || !profile || !ready)
      return;
    creationMode = 1;
    creationDatabaseKey = currentDatabaseKey;
    creationProjectKey.clear();
    clearFormTexts(projectForm);
    creationForms->setCurrentWidget(projectForm);
    inspectorTitle->setText(creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Create project")));
    inspectorSubtitle->setText(
        creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Database: %1")).arg(profile->name));
  } else {
    const ProjectPreviewData* project = currentProject();
    if (!project || !ready)
      return;
    creationMode = 2;
    creationDatabaseKey = currentDatabaseKey;
    creationProjectKey = project->key;
    QString source;
    if (selectionKind == Revision)
      source = QStringLiteral("revision:") + selectionId;
    else if ((selectionKind == Branch || selectionKind == Head) && !currentBranchKey.isEmpty())
      source = QStringLiteral("branch:") + currentBranchKey;
    branchForm->begin(*project, source);
    creationForms->setCurrentWidget(branchForm);
    inspectorTitle->setText(creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Create branch")));
    inspectorSubtitle->setText(
        creationText(QT_TRANSLATE_NOOP("ProjectsWidget", "Project: %1")).arg(project->name));
  }
  inspectorSubtitle->show();
  if (auto* content = findChild<QStackedWidget*>(QStringLiteral("projectsInspectorContentStack")))
    content->setCurrentIndex(1);
  validateCreation();
  currentCreationForm()->nameEdit->setFocus();
}

void ProjectsWidget::validateCreation() {
  if (creationMode == 1)
    projectForm->validate(previews, creationDatabaseKey);
  else if (creationMode == 2)
    branchForm->validate(currentProject(), creationProjectKey, &sourceBranchForRevision);
  else
    return;
  updateButtons();
}

void ProjectsWidget::cancelCreation() {
  if (creationMode == 0 || writer->isBusy())
    return;
  creationMode = 0;
  creationProjectKey.clear();
  creationDatabaseKey.clear();
  clearFormTexts(projectForm);
  clearFormTexts(branchForm);
  updateInspector();
  updateButtons();
}

void ProjectsWidget::submitCreation() {
  if (creationMode == 0 || writer->isBusy())
    return;
  validateCreation();
  if (!currentCreationForm()->errorLabel->text().isEmpty())
    return;
  // The user may have switched database or project since the form opened.
  if (creationDatabaseKey != currentDatabaseKey)
    return;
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
    populateProjectTree();
    cancelCreation();
    select(Project, project.key);
    return;
  }
  const ProjectServerProfile* profile = currentServer();
  if (!profile)
    return;
  QPointer<ProjectsWidget> page(this);
  writer->createProject(*profile, name, [page](const QString& id, const QString& error) {
    if (page)
      page->finishSourceWrite(id, error, QString(), QString());
  });
  updateConnectionStatus();
  updateButtons();
}

void ProjectsWidget::createBranch() {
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
  const QString key = branchForm->currentSourceKey();
  if (preview) {
    ProjectPreviewBranch branch;
    branch.key = makeId(QStringLiteral("b-"));
    branch.name = name;
    branch.description = description;
    branch.tags = tags;
    if (selectionKind != Project) {
      if (key.startsWith(QLatin1String("branch:"))) {
        if (const ProjectPreviewBranch* source = findPreviewBranch(*project, key.mid(7))) {
          branch.headRevisionId = source->headRevisionId;
          branch.originBranchId = source->key;
        }
      } else if (key.startsWith(QLatin1String("revision:"))) {
        branch.headRevisionId = key.mid(9);
      }
    }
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
  writer->createBranch(*profile, project->projectId, name, fromBranchId, forkRevision, done);
  updateConnectionStatus();
  updateButtons();
}

}  // namespace velto::app
