#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects/project_head_commands.h>
#include <velto/app/projects/projects_dock_pages.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/project_source_writer.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

namespace velto::app {

namespace {

QString commandsText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

}  // namespace

void ProjectsWidget::setMessageSeam(MessageSeam seam) {
  messageSeam = std::move(seam);
}

void ProjectsWidget::setCommitMessageDraft(const QString& branchKey, const QString& message) {
  commitMessageDrafts.insert(branchKey, message);
}

QString ProjectsWidget::commitMessageDraft(const QString& branchKey) const {
  return commitMessageDrafts.value(branchKey);
}

void ProjectsWidget::showCommandMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        std::function<void(QMessageBox::StandardButton)> done) {
  if (messageSeam) {
    const QMessageBox::StandardButton answer = messageSeam(icon, title, text, buttons);
    if (done)
      done(answer);
    return;
  }
  openSourceMessage(this, icon, title, text, buttons, std::move(done));
}

void ProjectsWidget::showHeadMessage(const HeadCommandMessage& message) {
  showCommandMessage(
      message.icon == HeadCommandMessage::Information ? QMessageBox::Information : QMessageBox::Warning,
      message.title, message.text, QMessageBox::Ok);
}

void ProjectsWidget::commitSelectedHead() {
  if (selectionKind != Head || (writer && writer->isBusy()))
    return;
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = currentBranch();
  if (!project || !branch || !project->fromDatabase) {
    showCommandMessage(
        QMessageBox::Information, commandsText(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit HEAD")),
        commandsText(QT_TRANSLATE_NOOP(
            "ProjectsWidget", "A real, database-backed private HEAD and saved working copy are required.")),
        QMessageBox::Ok);
    return;
  }
  const PersonalRepositoryTarget target = resolvePersonalRepositoryTarget();
  // A personal database that refuses is not a missing one: its refusal says what to do.
  if (target.kind == PersonalRepositoryTarget::None && !target.unavailable.isEmpty()) {
    showCommandMessage(QMessageBox::Warning,
                       commandsText(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit not started")),
                       target.unavailable, QMessageBox::Ok);
    return;
  }
  if (target.kind == PersonalRepositoryTarget::None || target.profile.repositoryId != project->repositoryId) {
    showCommandMessage(
        QMessageBox::Warning,
        commandsText(QT_TRANSLATE_NOOP("ProjectsWidget", "Private working copy required")),
        commandsText(QT_TRANSLATE_NOOP(
            "ProjectsWidget",
            "Checkout the branch into your personal database and select its HEAD before committing.")),
        QMessageBox::Ok);
    return;
  }
  const HeadCommandTarget head{target, project->projectId, databaseBranchId(*project, *branch)};
  // Edits the autosave has not written yet, or whose write the catalogue does not show yet.
  const bool metadataPending = !branchMetadataSaved(
      revisionOverview->nameEdit->text(), parseTags(revisionOverview->tagsEdit->text()),
      revisionOverview->descriptionEdit->toPlainText(), branch->name, branch->tags, branch->description);
  const QString branchKey = branch->key;
  HeadCommandHooks hooks;
  hooks.show = [this](const HeadCommandMessage& message) { showHeadMessage(message); };
  hooks.committed = [this, branchKey] { commitMessageDrafts.remove(branchKey); };
  // Only the database current at the start is reloaded: the user may have switched meanwhile.
  hooks.outcome = [this, source = currentDatabaseKey] {
    if (currentDatabaseKey == source)
      loadSource(source);
  };
  hooks.ended = [this] { updateButtons(); };
  commitHead(this, head,
             {commitMessageDrafts.value(branchKey), metadataPending, PersonalEditQueue::defaultRoot()},
             std::move(hooks));
}

void ProjectsWidget::discardInspectedHead() {
  if (selectionKind != Head || (writer && writer->isBusy()))
    return;
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  if (!project || !branch || !project->fromDatabase)
    return;
  const PersonalRepositoryTarget target = resolvePersonalRepositoryTarget();
  if (target.kind == PersonalRepositoryTarget::None) {
    showCommandMessage(QMessageBox::Warning,
                       commandsText(QT_TRANSLATE_NOOP("ProjectsWidget", "Cannot discard HEAD")),
                       !target.unavailable.isEmpty()
                           ? target.unavailable
                           : commandsText(QT_TRANSLATE_NOOP(
                                 "ProjectsWidget",
                                 "A personal working database must be available to discard HEAD changes.")),
                       QMessageBox::Ok);
    return;
  }
  const HeadCommandTarget head{target, project->projectId, databaseBranchId(*project, *branch)};
  showCommandMessage(
      QMessageBox::Warning, commandsText(QT_TRANSLATE_NOOP("ProjectsWidget", "Delete HEAD working changes")),
      commandsText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                     "Discard the saved private working copy of branch '%1', including its "
                                     "Undo/Redo journal? Committed revisions and other branches remain "
                                     "unchanged. This operation cannot be undone."))
          .arg(branch->name),
      QMessageBox::Yes | QMessageBox::Cancel,
      [this, head, source = currentDatabaseKey](QMessageBox::StandardButton answer) {
        if (answer != QMessageBox::Yes)
          return;
        HeadCommandHooks hooks;
        hooks.show = [this](const HeadCommandMessage& message) { showHeadMessage(message); };
        // Runs after the discard itself only: the database the HEAD was selected in is read again.
        hooks.ended = [this, source] { loadSource(source); };
        discardHeadDraft(this, head, std::move(hooks));
      });
}

}  // namespace velto::app
