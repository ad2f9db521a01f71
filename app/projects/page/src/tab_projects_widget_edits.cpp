// What the user edits in the inspector: a database's connection profile, the name of a database
// project (renamed through the database, guarded by the old name) and the texts of the page's
// demonstration projects and branches (changed in memory). A refused value is reported only when
// its own field triggered the call; otherwise it is silently left unapplied.

#include "zofta_rest_support.h"

#include "velto/app/projects/database_connection_editor.h"
#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/projects_dock_blocks.h"
#include "velto/app/projects/projects_dock_pages.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/project_server_profile_storage.h"
#include "velto/app/projects_client/project_source_writer.h"
#include "velto/app/projects_client/projects_dock_presentations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>

namespace velto::app {

namespace {

// Carries what stands in the inspector's fields into the page's lists, with one handler for each
// selected kind. applyInspectorEdits() reads the fields and dispatches. The database handler
// changes its profile in place, saves the whole list and puts the old copy back if saving fails. A
// database project's new name goes to the writer, whose answer arrives later in
// finishProjectRename(). Demonstration data goes through the two free functions at the end, whose
// result says whether a name changed and the views must be rebuilt.
QString editsText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// Counts UTF-8 bytes, not characters: 100 letters "é" take two bytes each and just fit, 101 make
// 202 and do not.
constexpr qsizetype kMaxProjectNameBytes = 200;

// Compares the fields that decide whether a source must be restarted. Name, description and tags
// are left out, so editing those saves the profile but keeps its session.
bool sameConnection(const ProjectServerProfile& a, const ProjectServerProfile& b) {
  return a.endpoint == b.endpoint && a.localPath == b.localPath &&
         a.wireGuardProfileId == b.wireGuardProfileId && a.authMode == b.authMode;
}

}  // namespace

void ProjectsWidget::applyInspectorEdits() {
  if (populatingInspector || writer->isBusy())
    return;
  // sender() is null when no signal led here. The trigger then matches no field, so refused values
  // are neither reported nor put back.
  QObject* trigger = sender();
  // The database fields also serve as the default for the remaining kinds; what is read from them
  // then is dropped by the switch below.
  ProjectsInspectorOverview* overview = databaseOverview;
  if (selectionKind == Project)
    overview = projectOverview;
  else if (selectionKind == Branch)
    overview = branchOverview;
  const QString name = overview->nameEdit->text().trimmed();
  const QString description = overview->descriptionEdit->toPlainText();
  const QStringList tags = parseTags(overview->tagsEdit->text());
  // Doubles as a flag: it is set only when the name field itself triggered the call, and the
  // handlers use it both to report a bad name and to restore the text.
  QLineEdit* nameField = trigger == overview->nameEdit ? overview->nameEdit : nullptr;
  switch (selectionKind) {
    case Database:
      applyDatabaseEdits(trigger, nameField, name, description, tags);
      break;
    case Project:
      applyProjectEdits(nameField, name, description, tags);
      break;
    case Branch:
      applyPreviewBranchEdits(name, description, tags);
      break;
    default:
      break;
  }
}

// Applies all fields on each call, whichever one triggered it. The profile is edited inside the
// page's list, so until the save succeeds the list holds values that may have to be taken back.
void ProjectsWidget::applyDatabaseEdits(QObject* trigger, QLineEdit* nameField, const QString& name,
                                        const QString& description, const QStringList& tags) {
  ProjectServerProfile* profile = profileFor(currentDatabaseKey);
  if (!profile)
    return;
  // Must be a copy: the profile is overwritten below, and this is what refused fields, the
  // comparisons and the rollback rely on.
  const ProjectServerProfile previous = *profile;
  DatabaseInspectorConnection& editor = *connectionEditor;
  if (!name.isEmpty() && name != profile->name) {
    // The profile's own entry is skipped by its id, so "Lab" may become "lab", while "LAB" is
    // refused if another database is called "lab".
    const bool taken =
        std::any_of(profiles.cbegin(), profiles.cend(), [&](const ProjectServerProfile& other) {
          return other.repositoryId != previous.repositoryId &&
                 other.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    // A taken name costs only the name; the connection, description and tags are still applied
    // below.
    if (!taken) {
      profile->name = name;
    } else if (nameField) {
      nameField->setText(previous.name);
      showCommandMessage(QMessageBox::Warning, editsText("Already exists"),
                         editsText("Choose a different database name."), QMessageBox::Ok);
    }
  } else if (name.isEmpty() && nameField) {
    nameField->setText(previous.name);
    showCommandMessage(QMessageBox::Warning, editsText("Invalid database name"),
                       editsText("A database name cannot be empty."), QMessageBox::Ok);
  }
  if (profile->connectionType == QLatin1String("local")) {
    // Cleaning turns "/data//zofta/../db" into "/data/db", so different spellings of one directory
    // do not count as a changed connection. An empty path stays empty and fails the absolute-path
    // test.
    const QString path = QDir::cleanPath(editor.pathEdit->text().trimmed());
    if (QDir::isAbsolutePath(path)) {
      profile->localPath = path;
    } else if (trigger == editor.pathEdit) {
      editor.pathEdit->setText(previous.localPath);
      showCommandMessage(QMessageBox::Warning, editsText("Invalid directory"),
                         editsText("Enter an absolute path for the local ZOFTA data directory."),
                         QMessageBox::Ok);
    }
  } else {
    const QString endpoint = editor.endpointEdit->text().trimmed();
    // An empty endpoint is accepted without the URL check, so the field can be cleared.
    if (endpoint.isEmpty() || rest::acceptableEndpoint(endpoint)) {
      profile->endpoint = endpoint;
    } else if (trigger == editor.endpointEdit) {
      showCommandMessage(
          QMessageBox::Warning, editsText("Invalid server URL"),
          editsText(
              "Use an http:// or https:// URL with a host, without embedded credentials, query or fragment."),
          QMessageBox::Ok);
      {
        // The box returns to its stored state with its signals blocked, so no slot takes this for
        // a click by the user.
        const QSignalBlocker blocker(editor.personalCheck);
        editor.personalCheck->setChecked(previous.personal);
      }
      editor.endpointEdit->setText(previous.endpoint);
    }
    // Read even when the endpoint was refused. Without a current entry in the combo box the mode
    // becomes an empty string.
    profile->wireGuardProfileId = editor.wireguardProfileId();
    profile->authMode = editor.authCombo->currentData().toString();
  }
  // The personal database keeps its place: its drafts live there.
  if (profile->personal &&
      (profile->endpoint != previous.endpoint || profile->localPath != previous.localPath)) {
    *profile = previous;
    // The profile was put back as a whole, so a new name from the same call is dropped with the
    // new place, and the return below skips the description and tags too.
    editor.endpointEdit->setText(previous.endpoint);
    editor.pathEdit->setText(previous.localPath);
    showCommandMessage(
        QMessageBox::Information, editsText("Personal database"),
        editsText("Uncheck 'Use as my personal working database' before changing its endpoint or "
                  "data directory."),
        QMessageBox::Ok);
    return;
  }
  profile->description = description;
  profile->tags = tags;
  // Leaving a field without changing it ends here, with nothing saved or rebuilt.
  if (profile->name == previous.name && sameConnection(*profile, previous) &&
      profile->description == previous.description && profile->tags == previous.tags)
    return;
  // The list already holds the edits, so a failed save must restore the old profile, or the page
  // would go on showing values that were not stored. The inspector is refilled before the failure
  // is reported.
  if (!saveProjectServerProfiles(profiles)) {
    *profileFor(previous.repositoryId) = previous;
    updateInspector();
    reportServerSaveFailure();
    return;
  }
  // A copy, so it stays valid whatever the calls below do to the list.
  const ProjectServerProfile saved = *profileFor(previous.repositoryId);
  if (!sameConnection(saved, previous)) {
    resetSource(saved.repositoryId);
    startSource(saved);
  }
  populateProjectTree();
  if (saved.name != previous.name) {
    inspectorTitle->setText(ProjectsInspectorPresentations::database(&saved, QString()).title);
    rebuildGraph();
    broadcastContext();
  }
}

void ProjectsWidget::applyProjectEdits(QLineEdit* nameField, const QString& name, const QString& description,
                                       const QStringList& tags) {
  ProjectPreviewData* project = findPreviewProject(previews, currentProjectKey);
  if (!project)
    return;
  // Names are unique within one source, ignoring case: "Grid" is taken if a sibling is called
  // "GRID", but not by a project with another sourceKey.
  const auto nameTaken = [&] {
    return std::any_of(previews.cbegin(), previews.cend(), [&](const ProjectPreviewData& other) {
      return other.sourceKey == project->sourceKey && other.key != project->key &&
             other.name.compare(name, Qt::CaseInsensitive) == 0;
    });
  };
  if (!project->fromDatabase) {
    // True only for a new name; a changed description or tag is stored without rebuilding the
    // views.
    if (editPreviewProject(previews, project->key, name, description, tags))
      refreshAfterPreviewRename();
    return;
  }
  // A database project's name changes in the database only, and only from its own field.
  if (!nameField || name == project->name)
    return;
  // The name arrives trimmed, so one made of spaces alone counts as empty here.
  if (name.isEmpty() || rest::utf8Size(name) > kMaxProjectNameBytes) {
    nameField->setText(project->name);
    showCommandMessage(QMessageBox::Warning, editsText("Invalid project name"),
                       editsText("A project name must contain between 1 and 200 UTF-8 bytes."),
                       QMessageBox::Ok);
    return;
  }
  if (nameTaken()) {
    nameField->setText(project->name);
    showCommandMessage(QMessageBox::Warning, editsText("Already exists"),
                       editsText("Choose a different project name."), QMessageBox::Ok);
    return;
  }
  const ProjectServerProfile* profile = currentServer();
  // Without a profile and a ready source the rename cannot be sent, so the field quietly returns
  // to the known name.
  if (!profile || !isSourceReady(currentDatabaseKey)) {
    nameField->setText(project->name);
    return;
  }
  // The answer may come after the page is gone; the guarded pointer is then null and the callback
  // does nothing. The keys are copied because the project pointer may not outlive a change to the
  // list.
  QPointer<ProjectsWidget> page(this);
  const QString projectKey = project->key;
  const QString sourceKey = currentDatabaseKey;
  // The project's own name is left alone here, so a failed rename has nothing to undo in memory.
  writer->renameProject(*profile, project->projectId, project->name, name,
                        [page, projectKey, sourceKey](const QString&, const QString& error) {
                          if (!page)
                            return;
                          page->finishProjectRename(projectKey, sourceKey, error);
                        });
  updateButtons();
}

void ProjectsWidget::finishProjectRename(const QString& projectKey, const QString& sourceKey,
                                         const QString& error) {
  if (!error.isEmpty())
    showCommandMessage(QMessageBox::Warning, editsText("Project rename failed"), error, QMessageBox::Ok);
  // The catalogue is read again either way: the project shows the name its database holds.
  pendingProjectKey = projectKey;
  pendingBranch.clear();
  // The user may have moved to another database while the writer worked. Only the current one is
  // loaded again; otherwise just the inspector is refreshed.
  if (sourceKey == currentDatabaseKey)
    loadSource(currentDatabaseKey);
  else
    updateInspector();
}

void ProjectsWidget::applyPreviewBranchEdits(const QString& name, const QString& description,
                                             const QStringList& tags) {
  ProjectPreviewData* project = findPreviewProject(previews, currentProjectKey);
  // The fromDatabase test comes before the edit, so a branch held by a database is never changed
  // here.
  if (project && !project->fromDatabase && editPreviewBranch(*project, selectionId, name, description, tags))
    refreshAfterPreviewRename();
}

void ProjectsWidget::refreshAfterPreviewRename() {
  populateProjectTree();
  populateEditableHeads();
  if (selectionKind != Database)
    rebuildGraph();
  // Comes last because the rebuilds above replace the tree rows.
  select(selectionKind, selectionId);
}

// False does not mean that nothing changed: description and tags are stored even when the name is
// empty, unchanged or taken. It is also returned for an unknown key.
bool editPreviewProject(QList<ProjectPreviewData>& previews, const QString& projectKey, const QString& name,
                        const QString& description, const QStringList& tags) {
  ProjectPreviewData* project = findPreviewProject(previews, projectKey);
  if (!project)
    return false;
  const bool taken = std::any_of(previews.cbegin(), previews.cend(), [&](const ProjectPreviewData& other) {
    return other.sourceKey == project->sourceKey && other.key != project->key &&
           other.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  // This comparison respects case, so "Grid" to "grid" is a real rename.
  const bool renamed = !name.isEmpty() && name != project->name && !taken;
  if (renamed)
    project->name = name;
  project->description = description;
  project->tags = tags;
  return renamed;
}

bool editPreviewBranch(ProjectPreviewData& project, const QString& branchKey, const QString& name,
                       const QString& description, const QStringList& tags) {
  const auto branch = std::find_if(project.branches.begin(), project.branches.end(),
                                   [&](const ProjectPreviewBranch& b) { return b.key == branchKey; });
  if (branch == project.branches.end())
    return false;
  // Branch names need to be unique only within their own project.
  const bool taken = std::any_of(project.branches.cbegin(), project.branches.cend(), [&](const auto& other) {
    return other.key != branch->key && other.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  const bool renamed = !name.isEmpty() && name != branch->name && !taken;
  if (renamed) {
    // Demonstration revisions name their branch themselves.
    for (ProjectPreviewRevision& revision : project.revisions) {
      // Must run before the branch gets its new name, since the old one finds the revisions.
      // Renaming "main" to "trunk" moves the revisions marked "main" and leaves the others.
      if (revision.branchName == branch->name)
        revision.branchName = name;
    }
    branch->name = name;
  }
  branch->description = description;
  branch->tags = tags;
  return renamed;
}

}  // namespace velto::app
