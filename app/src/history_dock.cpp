/*
 * Shows a branch's commits, their archived actions and the private draft's actions as one list,
 * and turns clicks into signals that ask for a jump, an undo, a redo or another page. The dock
 * changes no history itself: setters and page answers update its state, and rebuild() then makes
 * all rows anew from that state. Each clickable row carries its action and key in item roles,
 * which handleTimelineClick() reads back. Pages follow a request and answer protocol, in which a
 * loading flag is set before the signal goes out and an answer is checked against what is already
 * loaded before it is added.
 */
#include <velto/app/history_dock.h>

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/live_ui_text.h>

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <optional>

namespace velto::app {

namespace {

// An answer with more commits than this is rejected whole by appendBranchHistoryPage(), not cut
// down.
constexpr int kMaxBranchPage = 10;

// Values of ActionRole: the rows are given them when built and handleTimelineClick() chooses by
// them. A row without one does nothing when clicked.
const QString kRefreshCommits = QStringLiteral("refresh-commits");
const QString kOlderCommits = QStringLiteral("older-commits");
const QString kArchivedAction = QStringLiteral("archived-action");
const QString kMore = QStringLiteral("more");
const QString kExpand = QStringLiteral("expand");
const QString kCommit = QStringLiteral("commit");
const QString kDraftAction = QStringLiteral("draft-action");

// A History counter: only a JSON string holding a 32-bit decimal integer counts.
std::optional<int> decimalCounter(const QJsonValue& value) {
  if (!value.isString()) {
    return std::nullopt;
  }
  // toInt() also clears ok on overflow: "12" gives 12, "2147483648" gives nothing, and so does the
  // JSON number 12. Negative numbers pass, so callers check the range.
  bool ok = false;
  const int number = value.toString().toInt(&ok, 10);
  return ok ? std::optional<int>(number) : std::nullopt;
}

// The position is written as a decimal string because isCurrentHistoryPosition() compares JSON
// values including their type: "3" and the number 3 would differ.
QJsonObject selection(const QString& kind, const QJsonValue& revisionId, int position) {
  return QJsonObject{{QStringLiteral("selectionKind"), kind},
                     {QStringLiteral("revisionId"), revisionId},
                     {QStringLiteral("actionPosition"), QString::number(position)}};
}

// True when the selection names the position the cursor already reports.
bool isCurrentHistoryPosition(const QJsonObject& cursor, const QJsonObject& selected) {
  const QString kind = selected.value(QStringLiteral("selectionKind")).toString();
  if (cursor.value(QStringLiteral("selectionKind")).toString() != kind) {
    return false;
  }
  if (kind == QStringLiteral("draft")) {
    return cursor.value(QStringLiteral("actionPosition")) == selected.value(QStringLiteral("actionPosition"));
  }
  // The cursor names an archived position by other keys than a selection does, so the two objects
  // cannot be compared whole.
  if (kind == QStringLiteral("archived")) {
    return cursor.value(QStringLiteral("archivedRevisionId")).toString() ==
               selected.value(QStringLiteral("revisionId")).toString() &&
           cursor.value(QStringLiteral("archivedActionPosition")) ==
               selected.value(QStringLiteral("actionPosition"));
  }
  return false;
}

// A row without a key (a null text) carries no key role at all.
void setRowKey(QListWidgetItem* item, const QString& key) {
  if (!key.isNull()) {
    item->setData(HistoryDock::KeyRole, key);
  }
}

QListWidgetItem* addRow(QListWidget* list, const QString& text, const QString& key = QString(),
                        const QString& action = QString(), const QString& toolTip = QString()) {
  auto* item = new QListWidgetItem(text);
  setRowKey(item, key);
  if (!action.isEmpty()) {
    item->setData(HistoryDock::ActionRole, action);
  }
  if (!toolTip.isEmpty()) {
    item->setToolTip(toolTip);
  }
  list->addItem(item);
  return item;
}

// A row of an entry whose tool tip is made when the view asks for it (on hover), not for each of
// the thousands of rows at every rebuild. The item holds a shallow copy of the list it came from.
class EntryRowItem : public QListWidgetItem {
public:
  EntryRowItem(const QString& text, const QList<HistoryDockEntry>& entries, qsizetype index, QString suffix,
               bool idWhenNoTip)
      : QListWidgetItem(text),
        entries(entries),
        index(index),
        suffix(std::move(suffix)),
        idWhenNoTip(idWhenNoTip) {}

  QVariant data(int role) const override {
    if (role != Qt::ToolTipRole) {
      return QListWidgetItem::data(role);
    }
    // The index stays valid for the item's whole life: when the dock changes its own list, the
    // shared data is detached and this copy keeps the old entries.
    const HistoryDockEntry& entry = entries.at(index);
    QString tip = entry.rowToolTip();
    if (tip.isEmpty() && idWhenNoTip) {
      tip = entry.id;
    }
    return QString(tip + suffix);
  }

private:
  QList<HistoryDockEntry> entries;
  qsizetype index;
  QString suffix;
  bool idWhenNoTip;
};

void makeBold(QListWidgetItem* item) {
  QFont font = item->font();
  font.setWeight(QFont::Bold);
  item->setFont(font);
}

// A row whose step would be refused reads as disabled; its tool tip says why.
void markRefused(QListWidgetItem* item, const QListWidget* list) {
  item->setForeground(list->palette().brush(QPalette::Disabled, QPalette::Text));
}

}  // namespace

HistoryDock::HistoryDock(QWidget* parent) : QDockWidget(parent) {
  setObjectName(QStringLiteral("veltoHistoryDock"));
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
              QDockWidget::DockWidgetFloatable);
  setMinimumWidth(220);

  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(9);
  contextText = new QLabel(body);
  contextText->setObjectName(QStringLiteral("historyDockContext"));
  contextText->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  undoButton = new QPushButton(body);
  undoButton->setObjectName(QStringLiteral("historyDockUndo"));
  undoButton->setEnabled(false);
  redoButton = new QPushButton(body);
  redoButton->setObjectName(QStringLiteral("historyDockRedo"));
  redoButton->setEnabled(false);
  buttons->addWidget(undoButton);
  buttons->addWidget(redoButton);
  timelineList = new QListWidget(body);
  timelineList->setObjectName(QStringLiteral("historyDockTimeline"));
  // Rows act through itemClicked alone; the current position is shown by a marker row, not by the
  // view's selection.
  timelineList->setSelectionMode(QAbstractItemView::NoSelection);
  timelineList->setFocusPolicy(Qt::NoFocus);
  noticeText = new QLabel(body);
  noticeText->setObjectName(QStringLiteral("historyDockNotice"));
  noticeText->setWordWrap(true);
  layout->addWidget(contextText);
  layout->addLayout(buttons);
  layout->addWidget(timelineList, 1);
  layout->addWidget(noticeText);
  setWidget(body);

  connect(timelineList, &QListWidget::itemClicked, this, &HistoryDock::handleTimelineClick);
  connect(undoButton, &QPushButton::clicked, this, [this] {
    // navigationEnabled is tested besides the button's state, so that no request goes out while
    // navigation is off.
    if (navigationEnabled && undoButton->isEnabled()) {
      emit undoRequested();
    }
  });
  connect(redoButton, &QPushButton::clicked, this, [this] {
    if (navigationEnabled && redoButton->isEnabled()) {
      emit redoRequested();
    }
  });
  LiveUiText::bind(this, [this] { retranslate(); });
}

HistoryDock::~HistoryDock() = default;

void HistoryDock::retranslate() {
  setWindowTitle(tr("History"));
  undoButton->setText(tr("Undo"));
  redoButton->setText(tr("Redo"));
  timelineList->setToolTip(
      tr("Click a saved action to jump to it, or a Commit to select its checkpoint. Use the disclosure row "
         "to expand "
         "archived actions."));
  // Row texts are translated when the rows are made, so a new language needs new rows.
  rebuild();
}

bool HistoryDock::pagedHistoryShown() const {
  // Until the first page of the present scope has been accepted, the commits handed over in the
  // context are shown instead.
  return !archiveScope.isEmpty() && branchHistoryLoaded;
}

QString HistoryDock::navigationReason() const {
  return navigationMessage.isEmpty() ? tr("Open a ready private draft with a verified History cursor.")
                                     : navigationMessage;
}

void HistoryDock::setTimeline(const HistoryDockContext& newContext, const QList<HistoryDockEntry>& actions,
                              bool active, bool blocked) {
  // Archived pages belong to commits of the old branch, so a new project or branch drops them
  // along with their expanded state. Compare before context is replaced below.
  if (newContext.projectLabel != context.projectLabel || newContext.branchLabel != context.branchLabel) {
    archivedPages.clear();
  }
  context = newContext;
  draftActions = actions;
  draftActive = active;
  editingBlocked = blocked;
  rebuild();
}

void HistoryDock::setNavigationState(const QJsonObject& state, bool enabled, const QString& message) {
  const QString generationKey = QStringLiteral("generation");
  // A commit click may still be waiting for its page in order to jump. That wait survives only if
  // navigation stays enabled and the generation is unchanged; going from "7" to "8" cancels it on
  // all pages. The old state is needed here, so it is replaced only afterwards.
  if (!(enabled && navigationState.value(generationKey) == state.value(generationKey))) {
    for (ArchivedPage& page : archivedPages) {
      page.selectAfterLoad = false;
    }
  }
  navigationState = state;
  navigationEnabled = enabled;
  navigationMessage = message;
  rebuild();
}

// Deletes and recreates all items, so a QListWidgetItem pointer held by a caller is dangling
// afterwards. The marker is added last because inserting it shifts the rows below it, while the
// row numbers gathered before it count without it.
void HistoryDock::rebuild() {
  showContextLine();
  // Where the list was scrolled.
  QScrollBar* scroll = timelineList->verticalScrollBar();
  // Read before clear(), which empties the list and with it the scroll range.
  const int scrollValue = scroll->value();
  const int scrollMaximum = scroll->maximum();
  // A list that fits without scrolling has a maximum of 0 and does not count as being at its
  // bottom. With a maximum of 40, the values 39 and 40 do.
  const bool atBottom = scrollMaximum > 0 && scrollValue >= scrollMaximum - 1;
  timelineList->setUpdatesEnabled(false);
  timelineList->clear();

  const bool paged = pagedHistoryShown();
  const QList<HistoryDockEntry> commits = shownCommits(paged);
  const bool scoped = !archiveScope.isEmpty();
  addHistoryHeaderRows(scoped, paged);
  const QHash<QString, int> firstRowOfCommit = addCommitRows(commits, scoped);
  const int draftStartRow = addDraftActionRows();
  addPositionMarker(commits, paged, draftStartRow, firstRowOfCommit);
  timelineList->setUpdatesEnabled(true);

  // A list left at its bottom stays there.
  if (atBottom) {
    timelineList->scrollToBottom();
  } else {
    scroll->setValue(scrollValue);
  }

  updateUndoRedo();
  showNotice(commits, scoped, paged);
}

void HistoryDock::showContextLine() {
  if (context.projectLabel.isEmpty()) {
    contextText->setText(tr("Select a project and branch"));
  } else if (context.branchLabel.isEmpty()) {
    contextText->setText(context.projectLabel + tr(" — select a branch"));
  } else {
    contextText->setText(context.projectLabel + QStringLiteral(" / ") + context.branchLabel);
  }
}

// The commits shown, oldest first.
QList<HistoryDockEntry> HistoryDock::shownCommits(bool paged) const {
  QList<HistoryDockEntry> commits;
  if (paged) {
    commits.reserve(branchCommits.size());
    // Pages arrive newest first and are appended in that order, each commit followed by its
    // parent, so reading backwards puts the oldest on top.
    for (auto it = branchCommits.crbegin(); it != branchCommits.crend(); ++it) {
      commits.append(*it);
    }
  } else {
    commits = context.commits;
  }
  return commits;
}

// Refresh, loading, failure and earlier-page rows above the commits.
void HistoryDock::addHistoryHeaderRows(bool scoped, bool paged) {
  if (scoped) {
    addRow(timelineList, tr("⟳ Refresh committed History"), QString(), kRefreshCommits,
           tr("Read the newest first-parent Commit page from private ZOFTA."));
    if (branchHistoryLoading) {
      // The loading row carries the same action as the retry and the earlier-page rows, but its
      // click does nothing while branchHistoryLoading holds.
      addRow(timelineList, tr("Loading committed History…"), QString(), kOlderCommits);
    } else if (!branchHistoryError.isEmpty()) {
      addRow(timelineList, tr("Committed History unavailable — click to retry"), QString(), kOlderCommits,
             branchHistoryError);
    } else if (paged && !nextBranchCursor.isEmpty()) {
      addRow(timelineList, tr("Load earlier Commits…"), QString(), kOlderCommits);
    }
  }
}

// Each commit with its archived actions when expanded; the first row of each commit by its id.
QHash<QString, int> HistoryDock::addCommitRows(const QList<HistoryDockEntry>& commits, bool scoped) {
  // The refusal depends on the navigation state only, not on the commit, so it is worked out once
  // for all rows.
  const QString refusal = archivedJumpRefusal();
  QHash<QString, int> firstRowOfCommit;
  firstRowOfCommit.reserve(commits.size());
  // Stands in for commits that have no page yet. It lives outside the loop because `page` refers
  // to it, and looking up with constFind() avoids adding a page for each commit drawn.
  const ArchivedPage initialPage;
  for (qsizetype c = 0; c < commits.size(); ++c) {
    const HistoryDockEntry& commit = commits.at(c);
    const auto found = archivedPages.constFind(commit.id);
    const ArchivedPage& page = found != archivedPages.constEnd() ? *found : initialPage;
    // Taken before any row of this commit is added. Its loaded actions come first, then a status
    // row, the disclosure row and at last the commit itself, and addPositionMarker() counts on the
    // actions starting exactly here.
    firstRowOfCommit.insert(commit.id, timelineList->count());
    if (page.expanded) {
      const QString suffix = refusal.isEmpty() ? tr("\nClick to select this verified action state.")
                                               : QLatin1Char('\n') + refusal;
      for (int k = 1; k <= page.entries.size(); ++k) {
        const HistoryDockEntry& entry = page.entries.at(k - 1);
        auto* row =
            new EntryRowItem(QStringLiteral("    ● ") + entry.rowText(), page.entries, k - 1, suffix, false);
        setRowKey(row, commit.id);
        row->setData(ActionRole, kArchivedAction);
        // Positions count from 1, so that 0 can mean the state before the first action and a row
        // without the role, which reads as 0, is not taken for one.
        row->setData(PositionRole, k);
        row->setData(ArchivedIdRole, entry.id);
        if (!refusal.isEmpty()) {
          markRefused(row, timelineList);
        }
        timelineList->addItem(row);
      }
      if (page.complete && page.entries.isEmpty()) {
        addRow(timelineList, tr("    Snapshot-only checkpoint (no archived actions)"));
      }
      // One status row at most: loading goes before an error, and an error before the offer to
      // load more. The last two lead to a request for the same next offset.
      if (page.loading) {
        addRow(timelineList, tr("    Loading archived actions…"), commit.id, kMore);
      } else if (!page.error.isEmpty()) {
        addRow(timelineList, tr("    Archived actions unavailable — click to retry"), commit.id, kMore,
               page.error);
      } else if (!page.complete) {
        addRow(timelineList, tr("    Load more archived actions…"), commit.id, kMore);
      }
    }
    if (scoped) {
      addRow(timelineList,
             page.expanded ? tr("    ▾ Hide archived actions") : tr("    ▸ Show archived actions"), commit.id,
             kExpand, tr("Expand or collapse the original archived MODEL actions."));
    }
    QString suffix;
    // A total of 0 means there is no action archive to jump into, so the row explains that instead
    // of showing the refusal. A negative total is not yet known and is treated as possibly having
    // actions.
    const bool refused = scoped && page.totalCount != 0 && !refusal.isEmpty();
    if (refused) {
      suffix = QLatin1Char('\n') + refusal;
    } else if (scoped) {
      suffix = page.totalCount != 0 ? tr("\nClick to navigate to this checkpoint (verified by ZOFTA).")
                                    : tr("\nSnapshot-only checkpoint: no executable action archive.");
    }
    auto* row = new EntryRowItem(QStringLiteral("◆ ") + commit.rowText(), commits, c, suffix, false);
    setRowKey(row, commit.id);
    row->setData(ActionRole, kCommit);
    makeBold(row);
    if (refused) {
      markRefused(row, timelineList);
    }
    timelineList->addItem(row);
  }
  return firstRowOfCommit;
}

// The private draft's actions; the row of the first.
int HistoryDock::addDraftActionRows() {
  const int draftStartRow = timelineList->count();
  // Only saved actions are numbered. Saved, saved, pending gives the positions 1, 2 and none, and
  // the pending row gets no action role, so it cannot be clicked.
  int savedIndex = 0;
  const QString savedSuffix = tr("\nClick to select this saved action state.");
  for (qsizetype a = 0; a < draftActions.size(); ++a) {
    const HistoryDockEntry& action = draftActions.at(a);
    const bool pending = action.kind == HistoryDockEntry::PendingAction;
    const bool saved = action.kind == HistoryDockEntry::SavedAction;
    // The last argument lets the action's id serve as tool tip when the entry has none of its own.
    auto* row = new EntryRowItem((pending ? QStringLiteral("◌ ") : QStringLiteral("● ")) + action.rowText(),
                                 draftActions, a, saved ? savedSuffix : QString(), true);
    setRowKey(row, action.id);
    if (saved) {
      row->setData(ActionRole, kDraftAction);
      row->setData(PositionRole, ++savedIndex);
    }
    timelineList->addItem(row);
  }
  return draftStartRow;
}

// The marker of the current or selected position, or the empty list's row.
void HistoryDock::addPositionMarker(const QList<HistoryDockEntry>& commits, bool paged, int draftStartRow,
                                    const QHash<QString, int>& firstRowOfCommit) {
  if (!context.projectLabel.isEmpty() && !context.branchLabel.isEmpty()) {
    QString text;
    if (editingBlocked) {
      text = tr("▶ Private working state — editing blocked");
    } else if (draftActive) {
      text = tr("▶ Current private working state");
    } else if (!commits.isEmpty() || (!paged && context.ancestorsMissing)) {
      // An unborn branch is claimed only when no commits are shown and the context does not report
      // missing ancestors; with pages loaded, that report no longer matters.
      text = tr("▶ Current branch HEAD");
    } else {
      text = tr("▶ Current unborn HEAD");
    }
    // Without a usable position from the navigation state, the marker goes below all rows.
    int row = timelineList->count();
    const QString kind = navigationState.value(QStringLiteral("selectionKind")).toString();
    const std::optional<int> draftPosition =
        decimalCounter(navigationState.value(QStringLiteral("actionPosition")));
    const QString archivedRevision = navigationState.value(QStringLiteral("archivedRevisionId")).toString();
    if (kind == QStringLiteral("draft") && draftPosition && *draftPosition >= 0 &&
        *draftPosition <= draftActions.size()) {
      text = tr("▶ Selected draft position %1").arg(*draftPosition);
      // Position 0 puts the marker above the first draft action. With draftStartRow 20, position 2
      // inserts it at row 22, right after the actions in rows 20 and 21.
      row = draftStartRow + *draftPosition;
    } else if (kind == QStringLiteral("archived") && !archivedRevision.isEmpty()) {
      const QJsonValue positionValue = navigationState.value(QStringLiteral("archivedActionPosition"));
      text = tr("▶ Archived action %1 in %2").arg(positionValue.toString(), archivedRevision.left(8));
      const auto first = firstRowOfCommit.constFind(archivedRevision);
      if (first != firstRowOfCommit.constEnd()) {
        // For a collapsed commit this is its disclosure row or, without one, the commit's own row,
        // so the marker stands directly above the commit's group.
        row = *first;
        const auto page = archivedPages.constFind(archivedRevision);
        if (page != archivedPages.constEnd() && page->expanded) {
          const std::optional<int> q = decimalCounter(positionValue);
          if (q && *q >= 0 && *q <= page->entries.size()) {
            // With the first row at 12 and position 3, the marker goes in at row 15, below the
            // three actions in rows 12 to 14.
            row += *q;
          } else {
            // The position lies beyond the actions loaded so far or is not a valid counter; the
            // marker then stays at the top of the group.
            text += tr(" (expand/load more to locate)");
          }
        }
      }
    }
    auto* marker = new QListWidgetItem(text);
    makeBold(marker);
    marker->setToolTip(navigationState.isEmpty()
                           ? tr("Open a verified private working copy to navigate History.")
                           : tr("Position reported by the private ZOFTA server."));
    // The marker has no action role, so a click on it falls through handleTimelineClick() without
    // effect.
    timelineList->insertItem(row, marker);
  } else if (timelineList->count() == 0) {
    addRow(timelineList, tr("No branch history selected"));
  }
}

void HistoryDock::updateUndoRedo() {
  const QString reason = navigationReason();
  // The step counts as available only if the state holds an object for it; a missing or null value
  // disables the button, and its tool tip gives the reason.
  const bool canUndo =
      navigationEnabled && navigationState.value(QStringLiteral("previousAction")).isObject();
  const bool canRedo = navigationEnabled && navigationState.value(QStringLiteral("nextAction")).isObject();
  undoButton->setEnabled(canUndo);
  redoButton->setEnabled(canRedo);
  undoButton->setToolTip(canUndo ? tr("Undo one ZOFTA-verified action.") : reason);
  redoButton->setToolTip(canRedo ? tr("Redo one ZOFTA-verified action.") : reason);
}

void HistoryDock::showNotice(const QList<HistoryDockEntry>& commits, bool scoped, bool paged) {
  const QString reason = navigationReason();
  QString notice = tr("◆ Commit · ● Saved edit · ◌ Pending Save. ");
  notice += navigationEnabled ? tr("Undo/Redo uses verified server History. Actions are selected atomically.")
                              : tr("Undo/Redo unavailable: %1").arg(reason);
  if (editingBlocked) {
    notice += tr(" Private editing is blocked; check the network status before making changes.");
  }
  if (!paged && context.ancestorsMissing) {
    notice += tr(
        " Some committed ancestors are unavailable in the Projects preview; open the private draft to load "
        "full History.");
  }
  if (branchHistoryLoading) {
    notice += tr(" Loading committed first-parent History.");
  }
  if (!branchHistoryError.isEmpty()) {
    notice += tr(" Committed History request failed: %1").arg(branchHistoryError);
  }
  if (!commits.isEmpty()) {
    notice += scoped
                  ? tr(" Click a Commit to jump to its verified checkpoint; use the disclosure row to expand "
                       "actions in pages.")
                  : tr(" Open a private draft to inspect archived MODEL actions.");
  } else if (!context.projectLabel.isEmpty() && !context.branchLabel.isEmpty() && (paged || !scoped)) {
    notice += tr(" No commits yet on this branch.");
  }
  if (draftActive) {
    notice += tr(" Draft actions appear after commit checkpoints; pending actions are marked ◌.");
  }
  noticeText->setText(notice);
}

// ---- requests and answers ----

void HistoryDock::setArchiveScope(const QString& scope) {
  // The same scope again must not discard loaded pages or start another request.
  if (scope == archiveScope || (scope.isEmpty() && archiveScope.isEmpty())) {
    return;
  }
  archiveScope = scope;
  archivedPages.clear();
  branchCommits.clear();
  nextBranchCursor.clear();
  requestedBranchCursor.clear();
  branchHistoryError.clear();
  branchHistoryLoaded = false;
  // Has to be false before the request below, which returns at once while a load is marked as
  // running.
  branchHistoryLoading = false;
  rebuild();
  if (!scope.isEmpty()) {
    requestBranchHistoryPage(QString());
  }
}

// An empty cursor asks for the newest page. Any other has to be the one the last accepted page
// handed out, and only one request runs at a time.
void HistoryDock::requestBranchHistoryPage(const QString& cursor) {
  if (archiveScope.isEmpty() || branchHistoryLoading) {
    return;
  }
  if (!cursor.isEmpty() && !(branchHistoryLoaded && cursor == nextBranchCursor)) {
    return;
  }
  // The whole request state is set before the signal goes out: a slot may answer directly, and
  // appendBranchHistoryPage() ignores answers while nothing is loading or when the cursor differs
  // from the requested one.
  branchHistoryLoading = true;
  requestedBranchCursor = cursor;
  branchHistoryError.clear();
  rebuild();
  emit branchHistoryPageRequested(cursor);
}

void HistoryDock::appendBranchHistoryPage(const QString& cursor, const QList<HistoryDockEntry>& commits,
                                          const QString& nextCursor) {
  if (!branchHistoryLoading || cursor != requestedBranchCursor || archiveScope.isEmpty()) {
    return;
  }
  // The page must continue the loaded first-parent chain without a gap.
  std::optional<QString> expected;
  if (!cursor.isEmpty() && !branchCommits.isEmpty()) {
    // If the last loaded commit has parent B, the next page must begin with B, and each commit
    // after it must be the parent of the one before.
    expected = branchCommits.last().parentId;
  }
  bool valid = commits.size() <= kMaxBranchPage;
  if (valid && commits.isEmpty()) {
    // An empty page is accepted only as the first and last one, for a branch without commits.
    // Later on it would end the chain before its root.
    valid = cursor.isEmpty() && nextCursor.isEmpty();
  }
  QSet<QString> seen;
  // Ids already loaded count as well, so a commit repeated from an earlier page spoils the new
  // one.
  for (const HistoryDockEntry& loaded : branchCommits) {
    seen.insert(loaded.id);
  }
  for (int i = 0; valid && i < commits.size(); ++i) {
    const HistoryDockEntry& commit = commits[i];
    if (commit.kind != HistoryDockEntry::Commit || commit.id.isEmpty() || seen.contains(commit.id)) {
      valid = false;
      break;
    }
    seen.insert(commit.id);
    if (expected) {
      if (commit.id != *expected) {
        valid = false;
        break;
      }
      expected = commit.parentId;
    }
  }
  if (valid && !commits.isEmpty()) {
    const HistoryDockEntry& last = commits.last();
    if (nextCursor.isEmpty()) {
      // No further cursor is believed only if the last commit has no parent. Otherwise the cursor
      // must be that commit's id and the commit must have a parent left to load.
      valid = last.parentId.isEmpty();
    } else {
      valid = nextCursor == last.id && !last.parentId.isEmpty();
    }
  }
  // Loading ends for a bad page too, or no retry could start. Loaded commits and nextBranchCursor
  // stay as they were, so a retry asks for the same page again.
  branchHistoryLoading = false;
  if (valid) {
    branchHistoryLoaded = true;
    branchCommits.append(commits);
    nextBranchCursor = nextCursor;
    branchHistoryError.clear();
  } else {
    branchHistoryError = tr("Branch History page did not match its first-parent cursor.");
  }
  rebuild();
}

void HistoryDock::failBranchHistoryPage(const QString& cursor, const QString& message) {
  // An answer to another request must not end the one now running.
  if (!branchHistoryLoading || cursor != requestedBranchCursor) {
    return;
  }
  branchHistoryLoading = false;
  branchHistoryError = message.isEmpty() ? tr("Committed History is unavailable.") : message;
  rebuild();
}

// Makes the total unknown again, which blocks jumps to this commit's archived actions until a page
// passes the check. Entries already loaded and nextOffset are kept, so the retry row continues
// from there.
void HistoryDock::failArchivedPageCheck(ArchivedPage& page, const QString& error) {
  page.totalCount = -1;
  page.loading = false;
  page.selectAfterLoad = false;
  page.error = error;
  rebuild();
}

void HistoryDock::appendArchivedActionPage(const QString& revisionId, int offset,
                                           const QList<HistoryDockEntry>& actions, int nextOffset,
                                           int totalCount) {
  const auto found = archivedPages.find(revisionId);
  if (found == archivedPages.end() || !found->loading) {
    return;
  }
  ArchivedPage& page = *found;
  const auto loaded = static_cast<qint64>(page.entries.size());
  // Added in 64 bits, since offset comes from the answer and could overflow an int.
  const qint64 end = static_cast<qint64>(offset) + actions.size();
  // The page must start where the loaded entries end and agree with a total already known. With 50
  // loaded and a total of 120, 50 actions at offset 50 need nextOffset 100; the 20 at offset 100
  // then need a negative one. Since nextOffset must exceed offset, an empty page cannot promise
  // more.
  const bool cursorMatches =
      offset == loaded && totalCount >= 0 && (page.totalCount < 0 || page.totalCount == totalCount) &&
      end <= totalCount &&
      ((nextOffset < 0 && end == totalCount) || (offset < nextOffset && nextOffset == end));
  if (!cursorMatches) {
    failArchivedPageCheck(page, tr("Archived History page did not match the requested cursor."));
    return;
  }
  QSet<QString> seen;
  for (const HistoryDockEntry& entry : page.entries) {
    seen.insert(entry.id);
  }
  for (const HistoryDockEntry& action : actions) {
    // All actions are checked before the first is appended, so a bad page leaves the entries
    // untouched.
    if (action.kind != HistoryDockEntry::ArchivedAction || action.id.isEmpty() || seen.contains(action.id)) {
      failArchivedPageCheck(page, tr("Archived History returned duplicate or invalid actions."));
      return;
    }
    seen.insert(action.id);
  }
  page.entries.append(actions);
  page.nextOffset = nextOffset;
  page.totalCount = totalCount;
  page.loading = false;
  page.complete = nextOffset < 0;
  page.error.clear();

  // Completes a commit click that had to learn the total first. The jump is dropped if the
  // generation has moved on since the click, because the user chose against an older state.
  if (page.selectAfterLoad && navigationEnabled) {
    const bool due =
        totalCount != 0 &&
        navigationState.value(QStringLiteral("generation")).toVariant().toString() == page.generation &&
        !archiveScope.isEmpty();
    // Cleared before the rebuild and the signal, so that code reached from there cannot trigger
    // the same jump twice.
    page.selectAfterLoad = false;
    rebuild();
    if (due) {
      // The total is the commit's last action and so its checkpoint, even if fewer are loaded:
      // with 50 of 120 loaded, the jump goes to 120.
      emitJumpUnlessCurrent(selection(QStringLiteral("archived"), revisionId, totalCount));
    }
    return;
  }
  page.selectAfterLoad = false;
  rebuild();
}

void HistoryDock::failArchivedActionPage(const QString& revisionId, const QString& message) {
  const auto found = archivedPages.find(revisionId);
  if (found == archivedPages.end()) {
    return;
  }
  // Entries and nextOffset are kept, so a retry asks only for what is still missing.
  found->loading = false;
  found->selectAfterLoad = false;
  found->error = message.isEmpty() ? tr("Archived actions are unavailable.") : message;
  rebuild();
}

QString HistoryDock::archivedJumpRefusal() const {
  // Empty while navigation is disabled, so rows are not marked as refused then; the click handler
  // tests navigationEnabled itself.
  return navigationEnabled ? PersonalDraftEditSession::archivedStepRefusal(navigationState) : QString();
}

void HistoryDock::emitJumpUnlessCurrent(const QJsonObject& selected) {
  if (!isCurrentHistoryPosition(navigationState, selected)) {
    emit jumpRequested(selected);
  }
}

// `page` must refer into archivedPages, and `key` must not live in a list item, since rebuild()
// deletes the items before the signal is sent.
void HistoryDock::requestArchivedPage(const QString& key, ArchivedPage& page) {
  page.loading = true;
  page.error.clear();
  // Copied while `page` is surely valid; after the signal nothing reads it, as a slot may lead to
  // code that clears the pages.
  const int offset = page.nextOffset;
  rebuild();
  emit archivedActionPageRequested(key, offset);
}

void HistoryDock::handleTimelineClick(QListWidgetItem* item) {
  if (item == nullptr) {
    return;
  }
  // Key and action are copied out first because most paths below end in rebuild(), which deletes
  // the item.
  const QString key = item->data(KeyRole).toString();
  const QString action = item->data(ActionRole).toString();

  if (action == kOlderCommits) {
    if (branchHistoryLoading) {
      return;
    }
    // With a page loaded, this row means the next earlier one; otherwise it is the retry of the
    // first, which needs the empty cursor.
    if (branchHistoryLoaded) {
      if (!nextBranchCursor.isEmpty()) {
        requestBranchHistoryPage(nextBranchCursor);
      }
    } else {
      requestBranchHistoryPage(QString());
    }
    return;
  }
  if (action == kRefreshCommits) {
    if (!archiveScope.isEmpty() && !branchHistoryLoading) {
      // Resetting the loaded flag brings back the context's commits until the new first page
      // arrives. Archived pages are kept by commit id, so expanded commits stay expanded.
      branchCommits.clear();
      nextBranchCursor.clear();
      branchHistoryLoaded = false;
      requestBranchHistoryPage(QString());
    }
    return;
  }
  if (action == kDraftAction) {
    if (!navigationEnabled) {
      return;
    }
    const int p = item->data(PositionRole).toInt();
    const std::optional<int> journal = decimalCounter(navigationState.value(QStringLiteral("journalCount")));
    // The server's journal must reach the clicked position: with journalCount "5", row 5 can be
    // selected and row 6 cannot. A missing or malformed counter blocks the jump.
    if (journal && p > 0 && *journal >= p) {
      emitJumpUnlessCurrent(selection(QStringLiteral("draft"), QJsonValue::Null, p));
    }
    return;
  }
  const bool pageAction =
      action == kArchivedAction || action == kCommit || action == kExpand || action == kMore;
  if (!pageAction || archiveScope.isEmpty()) {
    return;
  }
  const bool jumpAction = action == kArchivedAction || action == kCommit;
  if (const QString refusal = archivedJumpRefusal(); jumpAction && !refusal.isEmpty()) {
    const auto page = archivedPages.constFind(key);
    // The refusal is reported for actions and for commits that have or may have an archive. A
    // commit known to have none stays silent, as it could not be jumped to anyway.
    if (action == kArchivedAction || page == archivedPages.constEnd() || page->totalCount != 0) {
      emit jumpRefused(refusal);
    }
    return;
  }
  if (action == kArchivedAction) {
    const auto found = archivedPages.constFind(key);
    if (!navigationEnabled || found == archivedPages.constEnd() || !found->error.isEmpty() ||
        found->totalCount < 0) {
      return;
    }
    const int k = item->data(PositionRole).toInt();
    // The row must still match the entry at its position, so that a row made from an older page
    // cannot select a different action.
    if (k > 0 && k <= found->entries.size() &&
        found->entries[k - 1].id == item->data(ArchivedIdRole).toString()) {
      emitJumpUnlessCurrent(selection(QStringLiteral("archived"), key, k));
    }
    return;
  }

  if (action == kCommit) {
    const auto existing = archivedPages.constFind(key);
    // No page yet is treated like an unknown total: 0 ends the click, a positive total jumps at
    // once, and -1 leads on to loading the page first.
    const int total = existing != archivedPages.constEnd() ? existing->totalCount : -1;
    if (!navigationEnabled || total == 0) {
      return;
    }
    if (total > 0) {
      emitJumpUnlessCurrent(selection(QStringLiteral("archived"), key, total));
      return;
    }
    ArchivedPage& page = archivedPages[key];
    page.selectAfterLoad = true;
    // Remembered so that appendArchivedActionPage() can tell whether the history has moved while
    // the page was loading.
    page.generation = navigationState.value(QStringLiteral("generation")).toVariant().toString();
    page.expanded = true;
  }
  // Reached by the expand and more rows and by a commit of unknown total, whose click continues
  // below to request its first page. Creates the page if there is none.
  ArchivedPage& page = archivedPages[key];
  if (action == kExpand) {
    page.expanded = !page.expanded;
    // Toggling the row by hand withdraws a jump still waiting for this page.
    page.selectAfterLoad = false;
  }
  if (action == kMore) {
    if (!page.expanded) {
      return;
    }
    // Nothing is left to ask for, or a request is already running, so a second one would ask for
    // the same offset.
    if (page.complete || page.loading) {
      rebuild();
    } else {
      requestArchivedPage(key, page);
    }
    return;
  }
  // Expanding loads the first page by itself, also after a failure that left no entries. Once some
  // are loaded, further pages come only from the load-more row.
  if (page.expanded && !page.complete && !page.loading && page.entries.isEmpty()) {
    requestArchivedPage(key, page);
  } else {
    rebuild();
  }
}

}  // namespace velto::app
