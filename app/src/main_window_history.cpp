// What the History dock is given: the context of the opened branch or the Projects page's
// selection, the private draft's saved and pending actions as rows, the archive scope and the
// navigation state; and the answers to its page requests, dropped when the draft or branch they
// were asked for is no longer the one shown.

#include <velto/app/main_window.h>

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/history_dock_rows.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/model/model_edit_transaction.h>

#include <QCoreApplication>
#include <QJsonValue>
#include <QPointer>

#include <algorithm>

namespace velto::app {

using velto::model::ModelEditTransactionCodec;

namespace {

// The session hands out the same shared frames each time, so most comparisons end at the pointer.
bool sameFrame(const QByteArray& a, const QByteArray& b) {
  // Lengths are compared first, so frames of unequal size never reach the byte comparison. Equal
  // bytes held in separate buffers still count as the same frame; they only cost a full compare.
  return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

}  // namespace

// A frame that cannot be decoded still gets its row, so that the dock's count matches the
// session's lists.
void appendDraftHistoryRows(const QList<QByteArray>& frames, HistoryDockEntry::Kind kind,
                            QList<HistoryDockEntry>& rows) {
  // Only the suffix of the row text depends on this flag. The lambdas below copy it, since they
  // may run long after this call has returned.
  const bool pending = kind == HistoryDockEntry::PendingAction;
  for (const QByteArray& frame : frames) {
    HistoryDockEntry row;
    row.kind = kind;
    const auto transaction = ModelEditTransactionCodec::decode(frame);
    // Such a row carries only its kind and the two providers; its id and text stay empty.
    if (!transaction) {
      // The translation is looked up when the provider is called, not when the row is built, so a
      // row that is kept for long can still follow a change of language.
      row.textProvider = [pending] {
        return QCoreApplication::translate("velto::app::HistoryDock", "Unrecognized stored edit") +
               (pending ? QCoreApplication::translate("velto::app::HistoryDock", " (pending Save)")
                        : QString());
      };
      row.toolTipProvider = [] {
        return QCoreApplication::translate("velto::app::HistoryDock",
                                           "This event could not be decoded for display.");
      };
      rows.append(row);
      continue;
    }
    row.text = transaction->label.trimmed();
    // An edit with a blank label is shown by its operation: "pipe.resize" becomes "pipe resize".
    // The replacement works on a copy, because the tooltip below shows the operation with its
    // dots.
    if (row.text.isEmpty()) {
      row.text = QString(transaction->operation).replace(QLatin1Char('.'), QLatin1Char(' '));
    }
    row.id = transaction->transactionUuid.toString(QUuid::WithoutBraces);
    // The fallback wording is reached only when both the label and the operation are empty.
    row.textProvider = [text = row.text, pending] {
      return (text.isEmpty() ? QCoreApplication::translate("velto::app::HistoryDock", "Hydraulic edit")
                             : text) +
             (pending ? QCoreApplication::translate("velto::app::HistoryDock", " (pending Save)")
                      : QString());
    };
    // Everything the tooltip needs is copied into the lambda, because the decoded transaction ends
    // with this loop pass.
    row.toolTipProvider = [operation = transaction->operation, edits = transaction->edits.size(),
                           id = row.id] {
      return QCoreApplication::translate("velto::app::HistoryDock", "%1\n%2 entity edit(s)\nEvent %3")
          .arg(operation)
          .arg(edits)
          .arg(id);
    };
    rows.append(row);
  }
}

// Keeps one row for each frame, in the same order, and decodes only what follows the common
// beginning. With frames A, B, C and next A, B, D, E, kept is 2: the row of C is dropped and only
// D and E are decoded. Kept rows are not rebuilt, so a run has to be given the same kind on each
// call. Returns whether the rows changed.
bool DraftHistoryRows::Run::update(const QList<QByteArray>& next, HistoryDockEntry::Kind kind) {
  qsizetype kept = 0;
  const qsizetype common = std::min(frames.size(), next.size());
  while (kept < common && sameFrame(frames[kept], next[kept])) {
    ++kept;
  }
  if (kept == frames.size() && kept == next.size()) {
    // The list is taken over even when nothing changed: if the frames were equal but lay in other
    // buffers, the next comparison can then end at the pointer.
    frames = next;
    return false;
  }
  // When next is merely shorter, as A, B after A, B, C, this cut is the whole update: mid(2) is
  // empty and nothing is appended.
  rows.resize(kept);
  appendDraftHistoryRows(next.mid(kept), kind, rows);
  frames = next;
  return true;
}

// The returned reference is to a member, so a later call or clear() changes what the caller sees
// through it; copy the list to keep it.
const QList<HistoryDockEntry>& DraftHistoryRows::rows(const QList<QByteArray>& saved,
                                                      const QList<QByteArray>& pending) {
  // Both updates run before the results are joined. Written inside the condition, a change in the
  // saved run would skip the pending one and leave its rows stale.
  const bool savedChanged = savedRun.update(saved, HistoryDockEntry::SavedAction);
  const bool pendingChanged = pendingRun.update(pending, HistoryDockEntry::PendingAction);
  if (savedChanged || pendingChanged) {
    // Saved rows come first, then pending ones. The list is joined anew from both runs, as a
    // change in the saved part shifts the pending rows.
    combined = savedRun.rows;
    combined.append(pendingRun.rows);
  }
  return combined;
}

// The joined list has to go together with the runs: after a reset, two empty inputs count as
// unchanged, and rows() would hand out the old list again.
void DraftHistoryRows::clear() {
  savedRun = {};
  pendingRun = {};
  combined.clear();
}

HistoryDockEntry committedHistoryRow(const QJsonObject& commit) {
  HistoryDockEntry row;
  row.kind = HistoryDockEntry::Commit;
  row.id = commit.value(QStringLiteral("id")).toString();
  row.parentId = commit.value(QStringLiteral("firstParent")).toString();
  // Line breaks and repeated spaces in the message become single spaces, so that it fits on one
  // row.
  row.text = commit.value(QStringLiteral("message")).toString().simplified();
  // The row text stays empty here and the provider names the commit by the first eight characters
  // of its id.
  if (row.text.isEmpty()) {
    row.textProvider = [id = row.id] {
      return QCoreApplication::translate("velto::app::HistoryDock", "Commit %1").arg(id.left(8));
    };
  }
  // A missing or non-boolean value counts as false, which leaves the checkpoint note out.
  const bool checkpointOnly = commit.value(QStringLiteral("checkpointOnly")).toBool(false);
  row.toolTipProvider = [id = row.id, checkpointOnly] {
    QString tip = QCoreApplication::translate("velto::app::HistoryDock", "Immutable revision: %1").arg(id);
    if (checkpointOnly) {
      tip += QCoreApplication::translate("velto::app::HistoryDock",
                                         "\nSnapshot-only checkpoint: no recorded MODEL actions.");
    }
    return tip;
  };
  return row;
}

HistoryDockEntry archivedActionHistoryRow(const QJsonObject& action) {
  HistoryDockEntry row;
  row.kind = HistoryDockEntry::ArchivedAction;
  row.id = action.value(QStringLiteral("id")).toString();
  row.text = action.value(QStringLiteral("label")).toString();
  const QString operation = action.value(QStringLiteral("operation")).toString();
  const QJsonValue editCount = action.value(QStringLiteral("editCount"));
  // Tells a missing count from a count of zero, as toInt() gives 0 for both: a stored 0 is shown
  // as "0 entity edit(s)", a missing one adds no line.
  const bool counted = editCount.isDouble();
  const int edits = editCount.toInt();
  row.toolTipProvider = [id = row.id, operation, counted, edits] {
    QString tip =
        QCoreApplication::translate("velto::app::HistoryDock", "Original archived MODEL action: %1").arg(id);
    if (!operation.isEmpty()) {
      tip += QCoreApplication::translate("velto::app::HistoryDock", "\nOperation: %1").arg(operation);
    }
    if (counted) {
      tip += QCoreApplication::translate("velto::app::HistoryDock", "\n%1 entity edit(s)").arg(edits);
    }
    return tip;
  };
  return row;
}

void MainWindow::connectHistoryDock() {
  // The flag passed to the session is the direction: true for undo, false for redo.
  connect(historyDock, &HistoryDock::undoRequested, this,
          [this] { personalDraftSession->navigateHistory(true); });
  connect(historyDock, &HistoryDock::redoRequested, this,
          [this] { personalDraftSession->navigateHistory(false); });
  connect(historyDock, &HistoryDock::jumpRequested, this, [this](const QJsonObject& coordinate) {
    // The state is read when the signal arrives, not when it was connected; a jump that comes
    // while no draft is edited or the draft is blocked is dropped without a message.
    if (personalDraftEditing && !personalDraftBlocked) {
      personalDraftSession->navigateHistoryTo(coordinate);
    }
  });
  connect(historyDock, &HistoryDock::jumpRefused, this, &MainWindow::onHistoryNavigationRefused);
  connect(historyDock, &HistoryDock::branchHistoryPageRequested, this, &MainWindow::loadBranchHistoryPage);
  connect(historyDock, &HistoryDock::archivedActionPageRequested, this, &MainWindow::loadArchivedActionPage);
}

// Taken once when a page is requested and again when its answer arrives; the two strings must be
// equal for the answer to be used. Anything added here must therefore stay constant while a
// request is under way.
QString MainWindow::historyRequestScope() const {
  return personalDraftSession->historyScopeKey() + QLatin1Char(':') + openedBranchName;
}

void MainWindow::refreshHistoryDock() {
  if (historyDock == nullptr || projectsWidget == nullptr) {
    return;
  }
  // Without a project id the context comes from the empty-id call, though the rows and the
  // navigation state below still come from the draft.
  const bool draftShown = personalDraftEditing && !openedProjectId.isEmpty();
  const HistoryDockContext context = draftShown
                                         ? projectsWidget->historyContext(openedProjectId, openedBranchId)
                                         : projectsWidget->historyContext(QString(), QString());
  QList<HistoryDockEntry> rows;
  QString archiveScope;
  if (personalDraftEditing) {
    rows = draftHistoryRows.rows(personalDraftSession->savedHistoryEvents(),
                                 personalDraftSession->pendingHistoryEvents());
    // With no branch name the scope stays empty, matching the page loaders below, which refuse
    // requests in that case.
    if (!openedBranchName.isEmpty()) {
      archiveScope = historyRequestScope();
      const QJsonObject cursor = personalDraftSession->historyCursor();
      const QString fork = cursor.value(QStringLiteral("forkRevisionId")).toString();
      // A fork gets a scope of its own: fork revision r7 at position 3 appends ":fork:r7:3" to the
      // request scope.
      if (!fork.isEmpty()) {
        archiveScope += QStringLiteral(":fork:") + fork + QLatin1Char(':') +
                        cursor.value(QStringLiteral("forkActionPosition")).toString();
      }
    }
  }
  if (!personalDraftEditing) {
    draftHistoryRows.clear();  // the next draft's journal shares nothing with this one's
  }
  historyDock->setArchiveScope(archiveScope);
  historyDock->setTimeline(context, rows, personalDraftEditing, personalDraftBlocked);
  if (personalDraftEditing) {
    // The cursor and status text are passed on even when the draft is blocked; only the permission
    // to navigate is withdrawn.
    historyDock->setNavigationState(personalDraftSession->historyCursor(),
                                    !personalDraftBlocked && personalDraftSession->canNavigateHistory(),
                                    personalDraftSession->historyNavigationStatus());
  } else {
    historyDock->setNavigationState(
        QJsonObject(), false,
        QCoreApplication::translate("velto::app::MainWindow",
                                    "Open a private draft to enable History navigation."));
  }
}

void MainWindow::loadBranchHistoryPage(const QString& afterRevision) {
  if (!personalDraftEditing || openedBranchName.isEmpty()) {
    // The refusal goes back under the revision the dock asked with, like a failure reported by the
    // session.
    historyDock->failBranchHistoryPage(
        afterRevision, QCoreApplication::translate("velto::app::MainWindow",
                                                   "Open a private branch to read committed History."));
    return;
  }
  const QString scope = historyRequestScope();
  // The callback holds this guarded pointer instead of the window itself, because the answer may
  // come after the window is destroyed.
  QPointer<MainWindow> window(this);
  personalDraftSession->branchHistoryPage(
      openedBranchName, afterRevision,
      [window, scope, afterRevision](const QList<QJsonObject>& commits, const QString& next,
                                     const QString& error) {
        // The window check must stay first, since the others go through the pointer. If branch "a"
        // was asked for and "b" is open now, the scopes differ and the dock gets neither rows nor
        // a failure.
        if (!window || !window->personalDraftEditing || window->historyRequestScope() != scope) {
          return;  // asked for another draft or branch than the one shown now
        }
        // An error takes precedence: commits delivered along with it are not shown.
        if (!error.isEmpty()) {
          window->historyDock->failBranchHistoryPage(afterRevision, error);
          return;
        }
        QList<HistoryDockEntry> rows;
        for (const QJsonObject& commit : commits) {
          rows.append(committedHistoryRow(commit));
        }
        // An empty page is handed on as well, so the dock still receives the value of next.
        window->historyDock->appendBranchHistoryPage(afterRevision, rows, next);
      });
}

void MainWindow::loadArchivedActionPage(const QString& revision, int offset) {
  if (!personalDraftEditing || openedBranchName.isEmpty()) {
    historyDock->failArchivedActionPage(
        revision, QCoreApplication::translate("velto::app::MainWindow",
                                              "Open a private branch to read archived actions."));
    return;
  }
  // Copied into the callback, so it keeps the draft and branch of the moment of asking, whatever
  // is opened afterwards.
  const QString scope = historyRequestScope();
  QPointer<MainWindow> window(this);
  personalDraftSession->archivedActionPage(
      openedBranchName, revision, offset,
      [window, scope, revision, offset](const QList<QJsonObject>& actions, int nextOffset, int total,
                                        const QString& error) {
        // The same test in the same order as for commit pages, with the pointer checked before it
        // is used.
        if (!window || !window->personalDraftEditing || window->historyRequestScope() != scope) {
          return;
        }
        if (!error.isEmpty()) {
          window->historyDock->failArchivedActionPage(revision, error);
          return;
        }
        QList<HistoryDockEntry> rows;
        for (const QJsonObject& action : actions) {
          rows.append(archivedActionHistoryRow(action));
        }
        // The revision and offset are those of the request, so the dock can place the rows;
        // nextOffset and total are passed on as the session gave them.
        window->historyDock->appendArchivedActionPage(revision, offset, rows, nextOffset, total);
      });
}

}  // namespace velto::app
