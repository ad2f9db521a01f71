#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects/personal_repository_storage.h>
#include <velto/app/projects/project_head_commands.h>
#include <velto/app/projects/project_source_writer.h>
#include <velto/app/projects/tab_projects_widget.h>

#include <QCoreApplication>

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

bool ProjectsWidget::inspectedPersonalHead(HeadCommandTarget* head, QString* branchKey) {
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = currentBranch();
  if (selectionKind != Head || !project || !branch || !project->fromDatabase)
    return false;
  const PersonalRepositoryTarget target = resolvePersonalRepositoryTarget();
  if (target.profile.repositoryId.isEmpty() || target.profile.repositoryId != project->repositoryId) {
    showCommandMessage(
        QMessageBox::Warning, commandsText(QT_TRANSLATE_NOOP("ProjectsWidget", "Personal database required")),
        commandsText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                       "Only a HEAD of the personal database has a private working copy.")),
        QMessageBox::Ok);
    return false;
  }
  *head = {target, project->projectId, databaseBranchId(*project, *branch)};
  *branchKey = branch->key;
  return true;
}

void ProjectsWidget::commitSelectedHead() {
  HeadCommandTarget head;
  QString branchKey;
  if ((writer && writer->isBusy()) || !inspectedPersonalHead(&head, &branchKey))
    return;
  HeadCommandHooks hooks;
  hooks.show = [this](const HeadCommandMessage& message) { showHeadMessage(message); };
  // Only the database current at the start is reloaded: the user may have switched meanwhile.
  hooks.committed = [this, branchKey, source = currentDatabaseKey] {
    commitMessageDrafts.remove(branchKey);
    if (currentDatabaseKey == source)
      loadSource(source);
  };
  hooks.ended = [this] { updateButtons(); };
  commitHead(this, head, {commitMessageDrafts.value(branchKey), false, PersonalEditQueue::defaultRoot()},
             std::move(hooks));
}

void ProjectsWidget::discardInspectedHead() {
  HeadCommandTarget head;
  QString branchKey;
  if (!inspectedPersonalHead(&head, &branchKey))
    return;
  const QString branchName = currentBranch()->name;
  showCommandMessage(
      QMessageBox::Question, commandsText(QT_TRANSLATE_NOOP("ProjectsWidget", "Delete HEAD working changes")),
      commandsText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                     "Delete the saved working changes of HEAD \"%1\"? Committed history is "
                                     "unchanged."))
          .arg(branchName),
      QMessageBox::Yes | QMessageBox::No, [this, head](QMessageBox::StandardButton answer) {
        if (answer != QMessageBox::Yes)
          return;
        HeadCommandHooks hooks;
        hooks.show = [this](const HeadCommandMessage& message) { showHeadMessage(message); };
        // A discard reloads whichever database is current when it ends.
        hooks.ended = [this] { loadSource(currentDatabaseKey); };
        discardHeadDraft(this, head, std::move(hooks));
      });
}

}  // namespace velto::app
