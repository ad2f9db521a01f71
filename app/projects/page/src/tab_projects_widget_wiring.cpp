// The Projects page's buttons and editors joined to its commands: the network block's open,
// export and import, a double click on an editable HEAD, and the revision inspector's metadata
// autosave with the save itself (validation, the rename question and the catalogue writes).

#include "velto/app/projects/projects_dock_pages.h"
#include "velto/app/projects/revision_editors.h"
#include "velto/app/projects/revision_network_overview.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/project_source_writer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace velto::app {

// What one save of the revision inspector writes, captured when it starts.
struct RevisionInspectorEdit {
  // Head or Revision; a save does not start for another selection kind.
  int kind = 0;
  QString projectKey;
  QString nodeId;
  QString databaseKey;
  ProjectServerProfile profile;
  QString projectId;
  QString branchKey;
  QString branchId;
  QString oldName;
  QString newName;
  QString newDescription;
  QStringList newTags;
  // Filled for a revision and passed to the writer beside the new message; it stays empty for a
  // HEAD.
  QString oldMessage;
  QString newMessage;
  bool metadataChanged = false;
  bool messageChanged = false;
  // Set when the project did not come from a database; the write then changes the previews in
  // memory and leaves the writer alone.
  bool demonstration = false;
};

namespace {

// Sizes count UTF-8 bytes, not characters: 48 letters é, two bytes each, already fill a name. The
// warning texts below spell these numbers out, so a changed limit needs its text changed too.
constexpr qsizetype kMaximumBranchNameBytes = 96;
constexpr qsizetype kMaximumDescriptionBytes = 512;
constexpr qsizetype kMaximumTags = 12;
constexpr qsizetype kMaximumTagBytes = 32;
constexpr qsizetype kMaximumMessageBytes = 65536;

// Translates at run time; the literals are marked with QT_TRANSLATE_NOOP at the call because the
// extraction tool cannot see a text passed through a variable.
QString wiringText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// The first failed check of the edited metadata as a warning's title and text; empty when valid.
std::pair<QString, QString> metadataRefusal(const QString& name, const QStringList& tags,
                                            const QString& description) {
  // The caller has trimmed the name, so one made of blanks arrives here with 0 bytes and is
  // refused.
  const qsizetype nameBytes = name.toUtf8().size();
  if (nameBytes == 0 || nameBytes > kMaximumBranchNameBytes ||
      description.toUtf8().size() > kMaximumDescriptionBytes || tags.size() > kMaximumTags) {
    return {wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Invalid branch metadata")),
            wiringText(QT_TRANSLATE_NOOP(
                "ProjectsWidget",
                "The name must be 1–96 bytes, description at most 512 bytes, and tags at most 12."))};
  }
  for (const QString& tag : tags) {
    if (tag.toUtf8().size() > kMaximumTagBytes) {
      return {
          wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Invalid branch tag")),
          wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Each tag may contain at most 32 UTF-8 bytes."))};
    }
  }
  // The caller tests the title alone, so each refusal above must carry a nonempty one.
  return {};
}

}  // namespace

// Needs the overviews, the editors and the HEAD tree to exist already, and must run once: a second
// call would connect each signal twice and make another save timer.
void ProjectsWidget::connectPageWiring() {
  connect(networkOverview->openButton, &QPushButton::clicked, this, &ProjectsWidget::openInspectedNetwork);
  connect(networkOverview->exportButton, &QPushButton::clicked, this,
          &ProjectsWidget::exportInspectedNetwork);
  connect(networkOverview->importButton, &QPushButton::clicked, this,
          &ProjectsWidget::beginInspectedNetworkImport);
  connect(projectOverview->importButton, &QPushButton::clicked, this,
          &ProjectsWidget::importProjectRequested);
  // Only a HEAD opens on a double click; the explorer tree has no such handler.
  connect(editableHeadsTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const QString text = item ? item->data(0, Qt::UserRole).toString() : QString();
    // The item's data carries a prefixed key: "h:abc" selects the HEAD "abc", and a text without
    // the prefix is ignored.
    if (!text.startsWith(QLatin1String("h:")))
      return;
    const QString key = text.mid(2);
    select(Head, key);
    // The edit command takes no key and works on the current selection, so it starts only if the
    // selection really landed on this HEAD.
    if (selectionKind == Head && selectionId == key)
      editProjectNetwork();
  });

  revisionSaveTimer = new QTimer(this);
  // Starting a running timer begins its interval anew, so a burst of edits ends in one save, one
  // interval after the last of them.
  revisionSaveTimer->setSingleShot(true);
  revisionSaveTimer->setInterval(timings.autosaveMs);
  connect(revisionSaveTimer, &QTimer::timeout, this, &ProjectsWidget::autosaveTick);
  // Filling the editors from code raises the same change signals as typing; without this test,
  // merely showing a node would schedule a save.
  const auto restartAutosave = [this] {
    if (!populatingInspector)
      revisionSaveTimer->start();
  };
  QLineEdit* name = revisionOverview->nameEdit;
  // Not held back while the inspector is filled, so both captions also follow a name set by code.
  // Typing here starts no timer; the name is saved when its editing finishes.
  connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
    revisionOverview->branchLabel->setText(text);
    networkOverview->branchLabel->setText(
        wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Branch: %1")).arg(text));
  });
  connect(name, &QLineEdit::editingFinished, this, [this] {
    if (populatingInspector)
      return;
    revisionSaveTimer->stop();
    // A save returns silently while the writer is busy, so the timer is armed to try again;
    // otherwise the finished name would wait for another edit.
    if (writer->isBusy())
      revisionSaveTimer->start();
    else
      saveRevisionInspectorChanges();
  });
  // The overview and the branch tab show the same tags and description.
  const auto mirrorTags = [](QLineEdit* to) {
    return [to](const QString& text) {
      // Unblocked, the copy would be mirrored back into the editor being typed in and would move
      // its cursor to the end.
      const QSignalBlocker blocker(to);
      to->setText(text);
    };
  };
  connect(revisionOverview->tagsEdit, &QLineEdit::textChanged, this,
          mirrorTags(revisionBranchEditor->tagsEdit));
  connect(revisionBranchEditor->tagsEdit, &QLineEdit::textChanged, this,
          mirrorTags(revisionOverview->tagsEdit));
  connect(revisionOverview->tagsEdit, &QLineEdit::editingFinished, this, restartAutosave);
  connect(revisionBranchEditor->tagsEdit, &QLineEdit::editingFinished, this, restartAutosave);
  const auto mirrorDescription = [restartAutosave](QTextEdit* from, QTextEdit* to) {
    return [from, to, restartAutosave] {
      // Setting the text resets the target's cursor and undo history, so an equal text is left
      // alone. The timer restarts in either case.
      if (to->toPlainText() != from->toPlainText()) {
        const QSignalBlocker blocker(to);
        to->setPlainText(from->toPlainText());
      }
      restartAutosave();
    };
  };
  connect(revisionOverview->descriptionEdit, &QTextEdit::textChanged, this,
          mirrorDescription(revisionOverview->descriptionEdit, revisionBranchEditor->descriptionEdit));
  connect(revisionBranchEditor->descriptionEdit, &QTextEdit::textChanged, this,
          mirrorDescription(revisionBranchEditor->descriptionEdit, revisionOverview->descriptionEdit));
  // A HEAD's typed message is kept per branch by the inspector; a revision's message is saved.
  connect(revisionOverview->commitMessageEdit, &QPlainTextEdit::textChanged, this, [this, restartAutosave] {
    if (populatingInspector || selectionKind != Revision)
      return;
    restartAutosave();
    updateButtons();
  });
}

void ProjectsWidget::autosaveTick() {
  // A tick during the rename question is dropped without a new start; the answer's handler decides
  // how the save goes on.
  if ((selectionKind != Head && selectionKind != Revision) || revisionSaveInFlight)
    return;
  // Not while the user is still typing the name, the inspector is being filled or a write runs.
  if (populatingInspector || writer->isBusy() || revisionOverview->nameEdit->hasFocus()) {
    // The timer is single-shot and has just fired, so a postponed save needs this start to happen
    // at all.
    revisionSaveTimer->start();
    return;
  }
  saveRevisionInspectorChanges();
}

void ProjectsWidget::saveRevisionInspectorChanges() {
  // Repeats part of the tick's tests because finishing the name calls this directly.
  if (writer->isBusy() || revisionSaveInFlight || (selectionKind != Head && selectionKind != Revision))
    return;
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  if (!project || !branch) {
    showCommandMessage(
        QMessageBox::Warning, wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Branch context required")),
        wiringText(QT_TRANSLATE_NOOP(
            "ProjectsWidget",
            "This revision belongs to more than one branch. Select a branch in the left tree first.")),
        QMessageBox::Ok);
    return;
  }
  RevisionInspectorEdit edit;
  edit.kind = selectionKind;
  // Reading the overview's editors is enough, since the branch tab mirrors into them. Name and
  // description are trimmed, so " main " equals a stored "main"; the message is kept as typed.
  edit.newName = revisionOverview->nameEdit->text().trimmed();
  edit.newTags = parseTags(revisionOverview->tagsEdit->text());
  edit.newDescription = revisionOverview->descriptionEdit->toPlainText().trimmed();
  edit.newMessage = revisionOverview->commitMessageEdit->toPlainText();
  const auto [title, text] = metadataRefusal(edit.newName, edit.newTags, edit.newDescription);
  if (!title.isEmpty()) {
    showCommandMessage(QMessageBox::Warning, title, text, QMessageBox::Ok);
    return;
  }
  for (const ProjectPreviewBranch& other : project->branches) {
    // The branch itself is skipped by key, so "Main" may become "main", while another branch
    // called "MAIN" refuses both.
    if (other.key != branch->key && other.name.compare(edit.newName, Qt::CaseInsensitive) == 0) {
      showCommandMessage(QMessageBox::Warning,
                         wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Duplicate branch")),
                         wiringText(QT_TRANSLATE_NOOP(
                             "ProjectsWidget", "Another branch in this project already has that name.")),
                         QMessageBox::Ok);
      return;
    }
  }
  const ProjectPreviewRevision* revision =
      edit.kind == Revision ? findPreviewRevision(*project, selectionId) : nullptr;
  if (edit.kind == Revision) {
    // Blanks alone count as empty, but the size is taken from the untrimmed text. This runs before
    // changes are looked for, so an invalid message also holds back a save of tags or description.
    if (edit.newMessage.trimmed().isEmpty() || edit.newMessage.toUtf8().size() > kMaximumMessageBytes) {
      showCommandMessage(
          QMessageBox::Warning, wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Invalid commit message")),
          wiringText(QT_TRANSLATE_NOOP(
              "ProjectsWidget", "A revision commit message must be nonempty and at most 65536 UTF-8 bytes.")),
          QMessageBox::Ok);
      return;
    }
    // With no stored message the label is the baseline: an editor text equal to the label counts
    // as unchanged. If the revision is not found, its message is not written.
    if (revision)
      edit.oldMessage = revision->message.isEmpty() ? revision->label : revision->message;
  }
  // Tag lists are equal only with the same entries in the same order.
  edit.metadataChanged = edit.newName != branch->name || edit.newDescription != branch->description ||
                         edit.newTags != branch->tags;
  edit.messageChanged = edit.kind == Revision && revision && edit.newMessage != edit.oldMessage;
  if (!edit.metadataChanged && !edit.messageChanged)
    return;
  const ProjectServerProfile* profile = currentServer();
  // A database project cannot be written without its server's profile; a demonstration project
  // goes on with a default one.
  if (!profile && project->fromDatabase)
    return;
  if (profile)
    edit.profile = *profile;
  edit.demonstration = !project->fromDatabase;
  // Keys and ids are copied instead of keeping the project and branch pointers, because the answer
  // and the writer's results come later, when the previews may have changed.
  edit.projectKey = currentProjectKey;
  edit.nodeId = selectionId;
  edit.databaseKey = currentDatabaseKey;
  edit.projectId = project->projectId;
  edit.branchKey = branch->key;
  edit.branchId = databaseBranchId(*project, *branch);
  edit.oldName = branch->name;
  if (edit.newName == edit.oldName) {
    writeRevisionInspectorChanges(edit);
    return;
  }
  // Set before the question appears: the message box can take the focus from the name editor,
  // which finishes its editing and would ask a second time.
  revisionSaveInFlight = true;
  revisionSaveTimer->stop();
  showCommandMessage(
      QMessageBox::Question, wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Rename branch?")),
      wiringText(
          QT_TRANSLATE_NOOP("ProjectsWidget",
                            "Rename branch '%1' to '%2' everywhere in this project?\n\nRevision UUIDs, "
                            "contents and record hashes remain unchanged."))
          .arg(edit.oldName, edit.newName),
      QMessageBox::Yes | QMessageBox::Cancel, [this, edit](QMessageBox::StandardButton answer) {
        // Cleared for either answer, since a flag left set would block later saves.
        revisionSaveInFlight = false;
        if (answer == QMessageBox::Yes) {
          writeRevisionInspectorChanges(edit);
          return;
        }
        // Another node may be shown by now, and its name must not be overwritten with this one.
        if (selectionKind == edit.kind && selectionId == edit.nodeId) {
          {
            const QSignalBlocker blocker(revisionOverview->nameEdit);
            revisionOverview->nameEdit->setText(edit.oldName);
          }
          // Both lines named the refused name as it was typed; the blocked editor told neither.
          revisionOverview->branchLabel->setText(edit.oldName);
          networkOverview->branchLabel->setText(
              wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Branch: %1")).arg(edit.oldName));
          // Cancel refuses the name alone. With the old name back, the next save finds no rename
          // and writes changed tags, description or message without a question.
          revisionSaveTimer->start();
        }
      });
}

// Database writes run in a chain, each started from the previous one's callback: branch
// properties, then the message, then the reload. The callbacks hold their own copy of the edit
// because they can outlive this call.
void ProjectsWidget::writeRevisionInspectorChanges(const RevisionInspectorEdit& edit) {
  // The selection may have moved while the question was open; the edit is then dropped.
  if (currentProjectKey != edit.projectKey || selectionId != edit.nodeId || selectionKind != edit.kind)
    return;
  // Nothing is reloaded when another database was selected meanwhile.
  const auto completed = [this, edit] {
    if (currentDatabaseKey != edit.databaseKey)
      return;
    finishSourceWrite(QString(), QString(), edit.projectId, edit.branchId);
  };
  if (edit.demonstration) {
    if (ProjectPreviewData* project = findPreviewProject(previews, edit.projectKey)) {
      for (ProjectPreviewBranch& branch : project->branches) {
        if (branch.key != edit.branchKey)
          continue;
        branch.name = edit.newName;
        branch.description = edit.newDescription;
        branch.tags = edit.newTags;
      }
      for (ProjectPreviewRevision& revision : project->revisions) {
        if (edit.kind == Revision && revision.id == edit.nodeId)
          revision.message = edit.newMessage;
      }
      // A HEAD has no revision to carry the text, so it is kept as the branch's draft.
      if (edit.kind == Head)
        commitMessageDrafts.insert(edit.branchKey, edit.newMessage);
    }
    populateProjectTree();
    populateEditableHeads();
    rebuildGraph();
    // Comes last, so that the node is selected in the rebuilt tree and graph.
    select(edit.kind, edit.nodeId);
    return;
  }
  const auto messageStep = [this, edit, completed] {
    if (!edit.messageChanged) {
      completed();
      return;
    }
    writer->updateRevisionMessage(
        edit.profile, edit.projectId, edit.nodeId, edit.oldMessage, edit.newMessage,
        [this, completed](const QString&, const QString& error) {
          if (!error.isEmpty())
            showCommandMessage(
                QMessageBox::Warning,
                wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit message update failed")), error,
                QMessageBox::Ok);
          // Runs after a failure too, because the branch properties may already have been written
          // and the page has to show them.
          completed();
        });
  };
  if (!edit.metadataChanged) {
    messageStep();
    return;
  }
  writer->updateBranchProperties(
      edit.profile, edit.projectId, edit.branchId, edit.oldName, edit.newName, edit.newTags,
      edit.newDescription, [this, completed, messageStep](const QString&, const QString& error) {
        if (!error.isEmpty()) {
          showCommandMessage(QMessageBox::Warning,
                             wiringText(QT_TRANSLATE_NOOP("ProjectsWidget", "Branch update failed")), error,
                             QMessageBox::Ok);
          // A failed branch update ends the chain: the message is not attempted, but the page is
          // still brought back in line with the catalogue.
          completed();
          return;
        }
        messageStep();
      });
}

// A new branch at the inspected revision, selected as a HEAD and opened once the catalogue reloads.
void ProjectsWidget::openRevisionAsNewBranch(const QString& name) {
  createEditingBranchFromRevision(name);
}

}  // namespace velto::app
