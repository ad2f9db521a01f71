/*
 * Drives a HistoryDock without a real session: the tests feed it timelines, cursors and pages,
 * then read back row texts, tool tips, buttons and emitted signals. setTimeline gives the commits
 * and draft actions, setArchiveScope starts the paging of committed history, and
 * setNavigationState places the marker and decides what may be clicked. A click on a row may emit
 * a jump or a page request, and the test plays the other side by answering with an append or fail
 * call for the same cursor. Commits in the context run oldest first, while pages run newest first.
 */
#include <velto/app/history_dock.h>

#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An empty parent marks the root commit. The parent ids matter because the dock checks pages
// against the first-parent chain.
velto::app::HistoryDockEntry commit(const QString& id, const QString& parent) {
  velto::app::HistoryDockEntry entry;
  entry.kind = velto::app::HistoryDockEntry::Commit;
  entry.id = id;
  entry.parentId = parent;
  entry.text = QStringLiteral("commit ") + id;
  return entry;
}

// No tool tip provider is set, so the row's tip falls back to the id.
velto::app::HistoryDockEntry action(velto::app::HistoryDockEntry::Kind kind, const QString& id) {
  velto::app::HistoryDockEntry entry;
  entry.kind = kind;
  entry.id = id;
  entry.text = QStringLiteral("action ") + id;
  return entry;
}

// Reads the texts in display order, so tests can compare positions as well as presence.
QStringList rows(const velto::app::HistoryDock& dock) {
  QStringList texts;
  for (int i = 0; i < dock.timeline()->count(); ++i) {
    texts.append(dock.timeline()->item(i)->text());
  }
  return texts;
}

// Returns the first row with exactly this text, leading spaces and symbol included. A missing row
// is recorded as a failure and gives null. The item belongs to the list and a click can redraw the
// list, so look the row up again after each step instead of keeping the pointer.
QListWidgetItem* rowWithText(const velto::app::HistoryDock& dock, const QString& text) {
  for (int i = 0; i < dock.timeline()->count(); ++i) {
    if (dock.timeline()->item(i)->text() == text) {
      return dock.timeline()->item(i);
    }
  }
  ADD_FAILURE() << "no row " << text.toStdString();
  return nullptr;
}

// The project and branch names are fixed, so repeated calls describe the same branch and the dock
// keeps what it has paged in. The commits go in oldest first.
velto::app::HistoryDockContext branchContext(const QList<velto::app::HistoryDockEntry>& commits = {},
                                             bool ancestorsMissing = false) {
  return velto::app::HistoryDockContext{QStringLiteral("North"), QStringLiteral("main"), commits,
                                        ancestorsMissing};
}

// A newest-first chain c<n>..c1 of ids "c<k>" whose parent is "c<k-1>" (c1 is the root).
QList<velto::app::HistoryDockEntry> chain(int newest, int oldest) {
  // For example, chain(12, 3) gives ten commits, c12 down to c3, and the last one still names c2
  // as its parent. Such a page has to come with a next cursor.
  QList<velto::app::HistoryDockEntry> commits;
  for (int k = newest; k >= oldest; --k) {
    commits.append(
        commit(QStringLiteral("c%1").arg(k), k > 1 ? QStringLiteral("c%1").arg(k - 1) : QString()));
  }
  return commits;
}

}  // namespace

TEST(HistoryDock, NewDockAndEmptyBranches) {
  velto::app::HistoryDock dock;
  EXPECT_EQ(dock.objectName(), QStringLiteral("veltoHistoryDock"));
  EXPECT_EQ(dock.windowTitle(), QStringLiteral("History"));
  EXPECT_EQ(dock.contextLabel()->text(), QStringLiteral("Select a project and branch"));
  EXPECT_EQ(rows(dock), QStringList{"No branch history selected"});
  EXPECT_FALSE(dock.undoButtonWidget()->isEnabled());
  EXPECT_EQ(dock.undoButtonWidget()->toolTip(),
            QStringLiteral("Open a ready private draft with a verified History cursor."));
  EXPECT_EQ(
      dock.noticeLabel()->text(),
      QStringLiteral("◆ Commit · ● Saved edit · ◌ Pending Save. Undo/Redo unavailable: Open a ready private "
                     "draft with a verified History cursor."));

  // An empty branch name means that a project is chosen but no branch yet.
  dock.setTimeline(velto::app::HistoryDockContext{QStringLiteral("North"), QString(), {}, false}, {}, false,
                   false);
  EXPECT_EQ(dock.contextLabel()->text(), QStringLiteral("North — select a branch"));

  // With no commits and no missing ancestors, the branch is known to be unborn.
  dock.setTimeline(branchContext(), {}, false, false);
  EXPECT_EQ(dock.contextLabel()->text(), QStringLiteral("North / main"));
  EXPECT_EQ(rows(dock), QStringList{"▶ Current unborn HEAD"});
  EXPECT_EQ(dock.timeline()->item(0)->toolTip(),
            QStringLiteral("Open a verified private working copy to navigate History."));
  EXPECT_TRUE(dock.noticeLabel()->text().endsWith(QStringLiteral(" No commits yet on this branch.")));

  // The commit list is empty again, but ancestors are reported missing, so the dock must not call
  // the branch unborn or say that it has no commits.
  dock.setTimeline(branchContext({}, true), {}, false, false);
  EXPECT_EQ(rows(dock), QStringList{"▶ Current branch HEAD"});
  EXPECT_TRUE(
      dock.noticeLabel()->text().contains(QStringLiteral("Some committed ancestors are unavailable")));
}

TEST(HistoryDock, MarkerFollowsTheReportedPosition) {
  const QList<velto::app::HistoryDockEntry> commits{commit("r1", ""), commit("r2", "r1")};
  const QList<velto::app::HistoryDockEntry> drafts{action(velto::app::HistoryDockEntry::SavedAction, "s1"),
                                                   action(velto::app::HistoryDockEntry::SavedAction, "s2"),
                                                   action(velto::app::HistoryDockEntry::PendingAction, "p1")};
  struct Case {
    QJsonObject cursor;
    int row;
    QString text;
  };
  // Two commits fill rows 0 and 1, so a draft position n puts the marker at row 2 + n: position 0
  // at row 2, position 2 at row 4, above the pending action. Position 4 lies beyond the two saved
  // actions and the number 1 is not a decimal string, so both fall back to the working state at
  // row 5. The archived revision matches no listed commit, so its marker also goes last, with the
  // id cut to eight characters.
  const QList<Case> cases{
      {{}, 5, "▶ Current private working state"},
      {{{"selectionKind", "draft"}, {"actionPosition", "0"}}, 2, "▶ Selected draft position 0"},
      {{{"selectionKind", "draft"}, {"actionPosition", "2"}}, 4, "▶ Selected draft position 2"},
      {{{"selectionKind", "draft"}, {"actionPosition", "4"}}, 5, "▶ Current private working state"},
      {{{"selectionKind", "draft"}, {"actionPosition", 1}}, 5, "▶ Current private working state"},
      {{{"selectionKind", "archived"},
        {"archivedRevisionId", "r2-abcdefghij"},
        {"archivedActionPosition", "3"}},
       5,
       "▶ Archived action 3 in r2-abcde"},
  };
  for (const Case& c : cases) {
    // A new dock for each case keeps an earlier cursor from affecting the next one.
    velto::app::HistoryDock dock;
    dock.setTimeline(branchContext(commits), drafts, true, false);
    dock.setNavigationState(c.cursor, false, QString());
    // item() returns null past the end, so the row must exist before it is read.
    ASSERT_GT(dock.timeline()->count(), c.row);
    EXPECT_EQ(dock.timeline()->item(c.row)->text(), c.text) << rows(dock).join(" | ").toStdString();
    EXPECT_EQ(dock.timeline()->item(c.row)->font().weight(), QFont::Bold);
  }
  velto::app::HistoryDock dock;
  dock.setTimeline(branchContext(commits), drafts, true, false);
  EXPECT_EQ(rows(dock), (QStringList{"◆ commit r1", "◆ commit r2", "● action s1", "● action s2",
                                     "◌ action p1", "▶ Current private working state"}));
  // Positions count saved actions from 1, so s2 at row 3 has position 2.
  EXPECT_EQ(dock.timeline()->item(3)->data(velto::app::HistoryDock::PositionRole).toInt(), 2);
  // The pending action carries no action data, in line with its row not being a jump target.
  EXPECT_FALSE(dock.timeline()->item(4)->data(velto::app::HistoryDock::ActionRole).isValid());
  EXPECT_TRUE(dock.noticeLabel()->text().endsWith(QStringLiteral("pending actions are marked ◌.")));
}

TEST(HistoryDock, UndoAndRedoNeedNavigationAndObjects) {
  velto::app::HistoryDock dock;
  QSignalSpy undo(&dock, &velto::app::HistoryDock::undoRequested);
  struct Case {
    QJsonValue previous;
    bool enabled;
    bool undoOn;
  };
  // A default QJsonValue is null, not undefined, so the first case sends an explicit null. Undo
  // needs both a previousAction that is an object and navigation switched on; either one alone
  // leaves it off.
  const QList<Case> cases{{QJsonValue(), true, false},
                          {QJsonValue("x"), true, false},
                          {QJsonValue(QJsonObject{{"id", "a"}}), false, false},
                          {QJsonValue(QJsonObject{{"id", "a"}}), true, true}};
  for (const Case& c : cases) {
    QJsonObject cursor{{"generation", "1"}};
    if (!c.previous.isUndefined()) {
      cursor.insert("previousAction", c.previous);
    }
    dock.setNavigationState(cursor, c.enabled, QStringLiteral("why not"));
    EXPECT_EQ(dock.undoButtonWidget()->isEnabled(), c.undoOn);
    // The cursor never describes a following action, so Redo stays off in each case and its tip
    // shows the reason that was passed in.
    EXPECT_FALSE(dock.redoButtonWidget()->isEnabled());
    EXPECT_EQ(dock.redoButtonWidget()->toolTip(), QStringLiteral("why not"));
  }
  // This relies on the last case having left Undo enabled, since click() on a disabled button
  // emits nothing. Keep that case at the end.
  dock.undoButtonWidget()->click();
  EXPECT_EQ(undo.count(), 1);
}

TEST(HistoryDock, DraftJumpsCarryDecimalStringsAndSkipTheCurrentPosition) {
  const QList<velto::app::HistoryDockEntry> drafts{action(velto::app::HistoryDockEntry::SavedAction, "s1"),
                                                   action(velto::app::HistoryDockEntry::PendingAction, "p1"),
                                                   action(velto::app::HistoryDockEntry::SavedAction, "s2")};
  struct Case {
    QJsonObject cursor;
    bool enabled;
    QString clicked;
    int jumps;
  };
  // Pending actions are not counted, so s2 is the third row but has position 2. A jump to it needs
  // navigation on and a journalCount string of at least 2; a missing count, the number 2 or the
  // string "1" blocks it. The position already selected and the pending row give no jump either.
  const QList<Case> cases{
      {{{"journalCount", "2"}}, true, "● action s2", 1},
      {{{"journalCount", "2"}}, false, "● action s2", 0},
      {{}, true, "● action s1", 0},
      {{{"journalCount", 2}}, true, "● action s1", 0},
      {{{"journalCount", "1"}}, true, "● action s2", 0},
      {{{"journalCount", "2"}, {"selectionKind", "draft"}, {"actionPosition", "1"}}, true, "● action s1", 0},
      {{{"journalCount", "2"}}, true, "◌ action p1", 0},
  };
  for (const Case& c : cases) {
    velto::app::HistoryDock dock;
    QSignalSpy jumps(&dock, &velto::app::HistoryDock::jumpRequested);
    dock.setTimeline(branchContext(), drafts, true, false);
    dock.setNavigationState(c.cursor, c.enabled, QString());
    // The handler is called directly, so no visible window or mouse position is needed.
    dock.handleTimelineClick(rowWithText(dock, c.clicked));
    ASSERT_EQ(jumps.count(), c.jumps) << c.clicked.toStdString();
    if (c.jumps == 1) {
      const QJsonObject selection = jumps.at(0).at(0).toJsonObject();
      // Whole objects are compared, so an extra key would fail too. A draft jump has an explicit
      // null revisionId, and its position is a string.
      EXPECT_EQ(selection,
                (QJsonObject{
                    {"selectionKind", "draft"}, {"revisionId", QJsonValue::Null}, {"actionPosition", "2"}}));
    }
  }
}

TEST(HistoryDock, CommittedHistoryPagesFollowTheFirstParentChain) {
  velto::app::HistoryDock dock;
  QSignalSpy requests(&dock, &velto::app::HistoryDock::branchHistoryPageRequested);
  dock.setTimeline(branchContext({commit("old", "")}), {}, false, false);
  // Setting a scope asks for the first page at once. The empty cursor stands for the newest
  // commits.
  dock.setArchiveScope(QStringLiteral("scope-1"));
  ASSERT_EQ(requests.count(), 1);
  EXPECT_EQ(requests.at(0).at(0).toString(), QString());
  EXPECT_TRUE(rows(dock).contains(QStringLiteral("Loading committed History…")));
  EXPECT_TRUE(rows(dock).contains(QStringLiteral("◆ commit old")));  // the context's until a page arrives
  EXPECT_TRUE(
      dock.noticeLabel()->text().contains(QStringLiteral(" Loading committed first-parent History.")));

  // A page for a cursor that nobody is waiting for is dropped without an error, and the request
  // for the first page stays open.
  dock.appendBranchHistoryPage(QStringLiteral("other"), chain(12, 3), QStringLiteral("c3"));  // not requested
  EXPECT_TRUE(rows(dock).contains(QStringLiteral("Loading committed History…")));

  struct Case {
    QList<velto::app::HistoryDockEntry> page;
    QString next;
  };
  // A page holds at most ten commits. If its last commit has a parent, the next cursor must be
  // that last commit's id, and an empty page may not name a next cursor.
  const QList<Case> refused{
      {chain(12, 2), QStringLiteral("c2")},  // 11 commits
      {chain(12, 3), QString()},             // last commit has a parent but no next cursor
      {chain(12, 3), QStringLiteral("c4")},  // next cursor is not the last commit
      {{}, QStringLiteral("c1")},            // empty page with a next cursor
  };
  for (const Case& c : refused) {
    // The first page is asked for again before each bad one, so the page is judged as the answer
    // to a waiting request rather than ignored like the one for another cursor.
    dock.requestBranchHistoryPage(QString());
    dock.appendBranchHistoryPage(QString(), c.page, c.next);
    EXPECT_TRUE(rows(dock).contains(QStringLiteral("Committed History unavailable — click to retry")));
    EXPECT_TRUE(dock.noticeLabel()->text().contains(
        QStringLiteral("Branch History page did not match its first-parent cursor.")));
  }

  // The retry row repeats the failed request, here with the empty cursor, so the page below has a
  // request to answer.
  dock.handleTimelineClick(
      rowWithText(dock, QStringLiteral("Committed History unavailable — click to retry")));
  // Exactly ten commits ending at c3 with c3 as the next cursor is the largest page that passes.
  // It replaces the commit taken from the context.
  dock.appendBranchHistoryPage(QString(), chain(12, 3), QStringLiteral("c3"));
  QStringList shown = rows(dock);
  EXPECT_FALSE(shown.contains(QStringLiteral("◆ commit old")));
  // The page arrives newest first, but the list runs oldest first, so c3 must stand above c12.
  EXPECT_EQ(shown.indexOf(QStringLiteral("◆ commit c3")) < shown.indexOf(QStringLiteral("◆ commit c12")),
            true);

  const int before = static_cast<int>(requests.count());
  // The first click turns the row into the loading row, and a click on that one does nothing. This
  // keeps a double click from asking for the same page twice.
  dock.handleTimelineClick(rowWithText(dock, QStringLiteral("Load earlier Commits…")));
  dock.handleTimelineClick(rowWithText(dock, QStringLiteral("Loading committed History…")));
  ASSERT_EQ(requests.count(), before + 1);  // one request for two clicks
  EXPECT_EQ(requests.last().at(0).toString(), QStringLiteral("c3"));

  // After c3 the next commit must be its parent c2. This page starts at c5, which is already
  // loaded, so it is refused.
  dock.appendBranchHistoryPage(QStringLiteral("c3"), {commit("c5", "c4")}, QString());  // repeats / gaps
  EXPECT_TRUE(dock.noticeLabel()->text().contains(QStringLiteral("did not match")));
  dock.handleTimelineClick(
      rowWithText(dock, QStringLiteral("Committed History unavailable — click to retry")));
  // The retry goes on from c3 and does not start again at the newest commit, so the ten loaded
  // commits are kept.
  EXPECT_EQ(requests.last().at(0).toString(), QStringLiteral("c3"));
  // c1 has no parent, so an empty next cursor is right here and ends the paging.
  dock.appendBranchHistoryPage(QStringLiteral("c3"), chain(2, 1), QString());
  shown = rows(dock);
  EXPECT_FALSE(shown.contains(QStringLiteral("Load earlier Commits…")));
  // The commits are two rows apart because the disclosure row for c2's archived actions stands
  // between them, directly above c2.
  EXPECT_EQ(shown.indexOf(QStringLiteral("◆ commit c1")), shown.indexOf(QStringLiteral("◆ commit c2")) - 2);

  dock.setArchiveScope(QString());  // everything paged is dropped, nothing requested
  const int afterClear = static_cast<int>(requests.count());
  // The commits given to setTimeline were kept while pages were shown, so they come back once the
  // scope is cleared.
  EXPECT_TRUE(rows(dock).contains(QStringLiteral("◆ commit old")));
  EXPECT_FALSE(rows(dock).contains(QStringLiteral("⟳ Refresh committed History")));
  EXPECT_EQ(requests.count(), afterClear);
}

TEST(HistoryDock, EmptyBranchPageMeansNoCommitsYet) {
  velto::app::HistoryDock dock;
  dock.setTimeline(branchContext(), {}, false, false);
  dock.setArchiveScope(QStringLiteral("scope"));
  // While the first page is awaited, an empty context proves nothing about the branch. The notice
  // may appear only after an empty page without a next cursor has been accepted.
  EXPECT_FALSE(dock.noticeLabel()->text().contains(QStringLiteral("No commits yet")));
  dock.appendBranchHistoryPage(QString(), {}, QString());
  EXPECT_TRUE(dock.noticeLabel()->text().endsWith(QStringLiteral(" No commits yet on this branch.")));
}

TEST(HistoryDock, ArchivedActionsPageInAndJumpToCheckpoints) {
  velto::app::HistoryDock dock;
  QSignalSpy pages(&dock, &velto::app::HistoryDock::archivedActionPageRequested);
  QSignalSpy jumps(&dock, &velto::app::HistoryDock::jumpRequested);
  dock.setTimeline(branchContext({commit("rev-a", ""), commit("rev-b", "rev-a")}), {}, false, false);
  dock.setArchiveScope(QStringLiteral("scope"));
  // The page is newest first and ends at the root, so it is complete and needs no next cursor. The
  // context above lists the same two commits the other way round.
  dock.appendBranchHistoryPage(QString(), {commit("rev-b", "rev-a"), commit("rev-a", "")}, QString());
  const QJsonObject cursor{{"generation", "g1"},
                           {"selectionKind", "archived"},
                           {"archivedRevisionId", "rev-b"},
                           {"archivedActionPosition", "5"}};
  dock.setNavigationState(cursor, true, QString());

  // Collapsed: the marker sits directly above the commit's disclosure row.
  QStringList shown = rows(dock);
  int marker = static_cast<int>(shown.indexOf(QStringLiteral("▶ Archived action 5 in rev-b")));
  ASSERT_GE(marker, 0);
  EXPECT_EQ(shown.at(marker + 1), QStringLiteral("    ▸ Show archived actions"));
  EXPECT_EQ(shown.at(marker + 2), QStringLiteral("◆ commit rev-b"));

  // A commit of unknown size: expand, load the first page, then jump to its end.
  dock.handleTimelineClick(rowWithText(dock, QStringLiteral("◆ commit rev-a")));
  ASSERT_EQ(pages.count(), 1);
  EXPECT_EQ(pages.at(0).at(0).toString(), QStringLiteral("rev-a"));
  EXPECT_EQ(pages.at(0).at(1).toInt(), 0);
  // The arguments after the entries are the next position and the total. Two of seven actions are
  // loaded, so the jump goes to position 7, the end of the commit, and not to 2, and a row for
  // loading more appears.
  dock.appendArchivedActionPage(QStringLiteral("rev-a"), 0,
                                {action(velto::app::HistoryDockEntry::ArchivedAction, "a1"),
                                 action(velto::app::HistoryDockEntry::ArchivedAction, "a2")},
                                2, 7);
  ASSERT_EQ(jumps.count(), 1);
  EXPECT_EQ(jumps.at(0).at(0).toJsonObject(),
            (QJsonObject{{"selectionKind", "archived"}, {"revisionId", "rev-a"}, {"actionPosition", "7"}}));
  EXPECT_TRUE(rows(dock).contains(QStringLiteral("    Load more archived actions…")));

  // An archived row jumps to its own position.
  dock.handleTimelineClick(rowWithText(dock, QStringLiteral("    ● action a2")));
  // The position comes from the place in the archive, counted from 1, so the second action gives
  // "2".
  EXPECT_EQ(jumps.last().at(0).toJsonObject().value("actionPosition"), QJsonValue("2"));

  // A page that does not continue where the loaded entries end makes the size unknown again.
  dock.handleTimelineClick(rowWithText(dock, QStringLiteral("    Load more archived actions…")));
  EXPECT_EQ(pages.last().at(1).toInt(), 2);
  // Two actions are loaded, so the page had to start at 2. One that starts at 3 would leave a gap.
  dock.appendArchivedActionPage(QStringLiteral("rev-a"), 3,
                                {action(velto::app::HistoryDockEntry::ArchivedAction, "a4")}, 4, 7);
  QListWidgetItem* retry =
      rowWithText(dock, QStringLiteral("    Archived actions unavailable — click to retry"));
  EXPECT_EQ(retry->toolTip(), QStringLiteral("Archived History page did not match the requested cursor."));
  dock.handleTimelineClick(retry);
  // The start is right this time, but a1 is already loaded. The whole page is refused, and the two
  // actions from the first page stay.
  dock.appendArchivedActionPage(QStringLiteral("rev-a"), 2,
                                {action(velto::app::HistoryDockEntry::ArchivedAction, "a1"),
                                 action(velto::app::HistoryDockEntry::ArchivedAction, "a3")},
                                4, 7);
  EXPECT_EQ(rowWithText(dock, QStringLiteral("    Archived actions unavailable — click to retry"))->toolTip(),
            QStringLiteral("Archived History returned duplicate or invalid actions."));

  // Expanded with too few loaded: the marker stays above the first archived row and says so.
  dock.setNavigationState(QJsonObject{{"generation", "g1"},
                                      {"selectionKind", "archived"},
                                      {"archivedRevisionId", "rev-a"},
                                      {"archivedActionPosition", "5"}},
                          true, QString());
  shown = rows(dock);
  // Position 5 can't be placed among two loaded actions. The marker must not pretend to an exact
  // place, so its text says that more has to be loaded.
  marker = static_cast<int>(
      shown.indexOf(QStringLiteral("▶ Archived action 5 in rev-a (expand/load more to locate)")));
  ASSERT_GE(marker, 0);
  EXPECT_EQ(shown.at(marker + 1), QStringLiteral("    ● action a1"));

  // A new generation before the page arrives cancels the pending jump.
  const int before = static_cast<int>(jumps.count());
  dock.handleTimelineClick(rowWithText(dock, QStringLiteral("◆ commit rev-b")));
  // The click above asked for rev-b's first page and left a jump waiting for its size. The jump
  // belongs to generation g1, so it must not be sent once the cursor reports g2.
  dock.setNavigationState(QJsonObject{{"generation", "g2"}}, true, QString());
  // The page itself is still accepted after the change of generation. A next position of -1 means
  // that nothing follows, and a total of 0 marks a checkpoint without archived actions.
  dock.appendArchivedActionPage(QStringLiteral("rev-b"), 0, {}, -1, 0);
  EXPECT_EQ(jumps.count(), before);
  EXPECT_TRUE(rows(dock).contains(QStringLiteral("    Snapshot-only checkpoint (no archived actions)")));
  EXPECT_TRUE(rowWithText(dock, QStringLiteral("◆ commit rev-b"))
                  ->toolTip()
                  .endsWith(QStringLiteral("Snapshot-only checkpoint: no executable action archive.")));
  dock.handleTimelineClick(rowWithText(dock, QStringLiteral("◆ commit rev-b")));  // size 0: nothing
  EXPECT_EQ(jumps.count(), before);

  // A different branch label drops the archived pages; the same labels keep them.
  dock.setTimeline(branchContext({commit("rev-a", ""), commit("rev-b", "rev-a")}), {}, false, false);
  EXPECT_TRUE(rows(dock).contains(QStringLiteral("    ● action a1")));
  // Only the branch name differs from the call before, which is enough to drop actions that belong
  // to another branch.
  dock.setTimeline(velto::app::HistoryDockContext{"North", "dev", {}, false}, {}, false, false);
  EXPECT_FALSE(rows(dock).contains(QStringLiteral("    ● action a1")));
}

TEST(HistoryDock, AClickedRowThatRedrawsTheListIsSafe) {
  velto::app::HistoryDock dock;
  dock.resize(400, 500);
  // A real mouse click needs a laid-out, visible list, because the row is found by its position in
  // the viewport.
  dock.show();
  QSignalSpy requests(&dock, &velto::app::HistoryDock::branchHistoryPageRequested);
  dock.setTimeline(branchContext(), {}, false, false);
  dock.setArchiveScope(QStringLiteral("scope"));
  // An empty error text is replaced by a general one, which the retry row shows as its tool tip.
  dock.failBranchHistoryPage(QString(), QString());
  QListWidgetItem* retry =
      rowWithText(dock, QStringLiteral("Committed History unavailable — click to retry"));
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->toolTip(), QStringLiteral("Committed History is unavailable."));
  // The rectangle is taken before the click. The click redraws the list while the list widget is
  // still handling the mouse event, so retry must not be used afterwards.
  const QRect area = dock.timeline()->visualItemRect(retry);
  QTest::mouseClick(dock.timeline()->viewport(), Qt::LeftButton, {}, area.center());
  // One request came from setting the scope and the other from the click.
  EXPECT_EQ(requests.count(), 2);
  EXPECT_TRUE(rows(dock).contains(QStringLiteral("Loading committed History…")));
}

// Row tool tips are made when asked for, so a journal of thousands of actions costs no tip text
// per rebuild; each one still reads its entry's tip (or, for draft rows, its id) and its row's hint.
TEST(HistoryDock, RowToolTipsAreMadeWhenAskedFor) {
  int made = 0;
  // The entry is taken by value and the tip is captured by value, because the provider is called
  // long after this lambda has returned. The counter is captured by reference and is declared
  // before the dock, so it outlives the stored providers.
  const auto tipped = [&made](velto::app::HistoryDockEntry entry, const QString& tip) {
    entry.toolTipProvider = [&made, tip] {
      ++made;
      return tip;
    };
    return entry;
  };
  const QList<velto::app::HistoryDockEntry> drafts{
      tipped(action(velto::app::HistoryDockEntry::SavedAction, "s1"), "saved tip"),
      action(velto::app::HistoryDockEntry::SavedAction, "s2"),
      action(velto::app::HistoryDockEntry::PendingAction, "p1")};
  velto::app::HistoryDock dock;
  dock.setArchiveScope(QStringLiteral("scope"));
  dock.setTimeline(branchContext({tipped(commit("r1", ""), "commit tip")}), drafts, true, false);
  dock.setNavigationState({}, true, QString());
  // Three calls have set up the rows by now, and none of them may ask a provider for its text.
  EXPECT_EQ(made, 0);
  struct Case {
    const char* row;
    const char* toolTip;
  };
  // s2 and p1 have no provider, so their tips start from the id. The pending action can't be
  // selected, so it gets no click hint.
  const Case cases[] = {
      {"◆ commit r1", "commit tip\nClick to navigate to this checkpoint (verified by ZOFTA)."},
      {"● action s1", "saved tip\nClick to select this saved action state."},
      {"● action s2", "s2\nClick to select this saved action state."},
      {"◌ action p1", "p1"},
  };
  for (const Case& c : cases) {
    QListWidgetItem* row = rowWithText(dock, QString::fromUtf8(c.row));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->toolTip(), QString::fromUtf8(c.toolTip)) << c.row;
  }
  // Two of the four rows have a provider and each tip was read once.
  EXPECT_EQ(made, 2);
}
