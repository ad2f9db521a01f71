// The main window with a private draft of the real embedded database bound to its model, behind
// the fault proxy, opened from its Projects page: opening a prepared draft, the editing states and
// each way of blocking, closing a blocked draft, switching to another branch, the editor mode
// guard, the refusals that leave the model alone, and what every load and import sets.

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/model/model_codec.h>
#include <velto/model/uuid.h>
#include <velto/units/unit_profile_manager.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "fault_proxy.h"
#include "main_window_page_fixture.h"
#include "simulation_test_support.h"
#include "working_copy_test_support.h"

// The map's renderer is not wanted here: on a display the offscreen platform would make a GL
// context through GLX for the window's map page.
namespace {
const bool kDraftTestDisplayForgotten = [] {
  qunsetenv("DISPLAY");
  return true;
}();
}  // namespace

namespace velto::app::test {
namespace {

using velto::test::FaultProxy;
using velto::test::FaultRule;
using Codec = model::ModelCodec<model::NetworkHydraulic>;

// Builds the path a proxy rule matches, with the tail carrying its own leading slash, such as
// "/lease" or "/history/cursor". The draft's id is part of it, so a rule for one draft leaves the
// requests of another alone.
std::string draftRoute(const QString& draftId, const char* tail) {
  return "/zofta/v1/working-copies/" + draftId.toStdString() + tail;
}

// Binds the window to a database and an edit queue that a test can exchange. The test keeps its
// own record of the branch and draft it opened, and compares the window, the model, the database
// and the queue folder against that record.
class MainWindowDraftTest : public ::testing::Test, public WindowOnPersonalDatabase {
public:
  void SetUp() override {
    target = embeddedDatabase().target;
    queueRoot = queueDir.path();
    buildWindow();
    // The session reaches the database through the test's proxy when there is one.
    window->setPersonalDraftServices({[this] { return target; }, [this] { return queueRoot; }});
  }

  PersonalDraftEditSession& session() { return *window->draftSession(); }
  HydraulicData& model() { return *window->networkModel(); }
  QPushButton& stopButton() { return *window->stopEditingWidget(); }

  // A new branch with one draft, opened from the Projects page; waits until edits are captured
  // (or the window blocked).
  void openNewDraft() {
    // The branch and its draft are recorded before the open, so that the helpers that read the
    // database and the queue already know which draft is meant.
    opened = newBranch();
    draft = opened.draft;
    open(opened);
  }
  void addJunction() {
    model::CoordinateWGS84 at;
    // The counter is raised before use, so each junction gets a place of its own: the first at
    // longitude 8.0001, the second at 8.0002. It is not reset when another draft is opened in the
    // same test.
    at.longitude_deg = 8.0 + 0.0001 * ++junctions;
    at.latitude_deg = 47.0;
    model().addJunction(at, std::nullopt);
  }
  // Closing runs on after the click, because the writer lease has to be released in the database.
  // The wait ends when the window no longer counts as editing, also for a blocked draft or a
  // failed release.
  void closeDraft() {
    QTest::mouseClick(&stopButton(), Qt::LeftButton);
    waitUntil([&] { return !window->draftEditing(); });
  }
  // Counts the timeline entries that stand for the draft's own saved actions, told from the
  // committed History and the control rows by their leading bullet.
  int draftRows() const {
    int rows = 0;
    for (int i = 0; i < window->historyPanel()->timeline()->count(); ++i) {
      rows += window->historyPanel()->timeline()->item(i)->text().startsWith(QStringLiteral("● ")) ? 1 : 0;
    }
    return rows;
  }
  // The refresh row at the top is taken as the sign that the dock is bound to a branch's committed
  // History. The count is tested first because an empty list has no item 0 to read.
  bool archiveScoped() const {
    const QListWidget* list = window->historyPanel()->timeline();
    return list->count() > 0 && list->item(0)->text() == QStringLiteral("⟳ Refresh committed History");
  }
  // Reads the network back from the database, so a comparison with the model shows what was stored
  // and not just what the session reports. The request goes to the current target, and so through
  // the proxy when one is set.
  model::NetworkHydraulic savedNetwork() {
    return savedDraftNetwork(client, target, draft.id, draft.network.uuid.toString(QUuid::WithoutBraces));
  }
  // Counts the transaction files on disk for this repository and draft. Tests set it beside the
  // session's own pending count, so that the two have to agree.
  int queuedFiles() const {
    return PersonalEditQueue::pendingTransactionFileCount(
        queueRoot, QUuid::fromString(target.profile.repositoryId), QUuid::fromString(draft.id));
  }

  Branch opened;
  // Holds the network as it was when the draft was prepared. Later edits do not change it, so it
  // serves as the starting point that a fresh open or a complete undo has to match.
  LeasedDraft draft;
  PersonalRepositoryTarget target;
  QTemporaryDir queueDir;
  QString queueRoot;
  int junctions = 0;
};

TEST_F(MainWindowDraftTest, APreparedDraftOpensIntoTheEditorAndEveryEditIsSavedAndProven) {
  // Without a draft the dock offers no navigation.
  window->refreshHistoryDock();
  EXPECT_FALSE(window->historyPanel()->undoButtonWidget()->isEnabled());
  EXPECT_EQ(window->historyPanel()->undoButtonWidget()->toolTip(),
            QStringLiteral("Open a private draft to enable History navigation."));
  EXPECT_FALSE(archiveScoped());

  openNewDraft();
  ASSERT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
  EXPECT_EQ(mode, velto::app::MainWindow::DistributionEditor);
  EXPECT_FALSE(window->networkOpenInProgress());
  EXPECT_EQ(window->openedProject(), projectKey());
  EXPECT_EQ(page().currentSelectionKind(), ProjectsWidget::Branch) << "the page shows the opened branch";
  EXPECT_EQ(page().currentBranchKeyValue(), opened.key);
  EXPECT_EQ(status(), QStringLiteral("Autosaved"));
  EXPECT_TRUE(stopButton().isEnabled());
  EXPECT_TRUE(window->draftModelChecksRunning());
  // Comparing the encoded bytes covers the whole network in one check, with no need to list its
  // fields.
  EXPECT_EQ(Codec::encode(model().networkHydraulic()), Codec::encode(draft.network));

  QStringList statuses;
  // The pending state may last only a moment, so the status is recorded at each change of the
  // count. Polling for it could miss it.
  QObject::connect(&session(), &PersonalDraftEditSession::pendingCountChanged, window.get(),
                   [&] { statuses.append(status()); });
  addJunction();
  addJunction();
  // A count of zero says only that nothing is waiting; two saved events show that both edits were
  // confirmed.
  waitUntil([&] { return session().pendingCount() == 0 && session().savedHistoryEvents().size() == 2; });
  EXPECT_TRUE(statuses.contains(QStringLiteral("Saving · 1 pending"))) << statuses.join(", ").toStdString();
  EXPECT_EQ(status(), QStringLiteral("Autosaved"));
  EXPECT_EQ(stopButton().text(), QStringLiteral("Stop private editing (0 pending)"));
  EXPECT_EQ(Codec::encode(savedNetwork()), Codec::encode(model().networkHydraulic()))
      << "the draft is the model";
  EXPECT_EQ(draftRows(), 2) << "the History dock lists each saved action";
  EXPECT_TRUE(archiveScoped());

  // Undo and redo from the dock move the draft and the model together; edits are taken again.
  QStringList navigation;
  // The status is taken once when a step starts and once when it completes, so exactly two entries
  // mark a finished step.
  QObject::connect(&session(), &PersonalDraftEditSession::historyNavigationStarted, window.get(),
                   [&] { navigation.append(status()); });
  QObject::connect(&session(), &PersonalDraftEditSession::historyNavigationCompleted, window.get(),
                   [&] { navigation.append(status()); });
  // The state with both junctions is the yardstick for the two steps: undo has to move away from
  // it and redo has to return to exactly these bytes.
  const QByteArray twoJunctions = Codec::encode(model().networkHydraulic());
  window->show();
  window->historyPanel()->show();
  for (QPushButton* button :
       {window->historyPanel()->undoButtonWidget(), window->historyPanel()->redoButtonWidget()}) {
    SCOPED_TRACE(button->objectName().toStdString());
    navigation.clear();
    // Each button becomes usable only when the session can go that way. Redo in particular has
    // nothing to do until the undo before it is finished.
    waitUntil([&] { return button->isEnabled(); });
    QTest::mouseClick(button, Qt::LeftButton);
    // The completed signal alone is not enough: capture has to be on again as well, or the next
    // step would start while the window still refuses edits.
    waitUntil([&] { return navigation.size() == 2 && model().logicalEditCaptureEnabled(); });
    EXPECT_EQ(navigation,
              (QStringList{QStringLiteral("Navigating History…"), QStringLiteral("History position saved")}));
    EXPECT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
    EXPECT_EQ(Codec::encode(savedNetwork()), Codec::encode(model().networkHydraulic()));
    // Both sides are false for undo, as the network differs and the button is not redo, and both
    // are true for redo. One line thus checks both directions.
    EXPECT_EQ(Codec::encode(model().networkHydraulic()) == twoJunctions,
              button == window->historyPanel()->redoButtonWidget());
  }

  // The dock's request for committed History reaches the session and its answer comes back.
  const auto rowShown = [&](const QString& text) {
    return !window->historyPanel()->timeline()->findItems(text, Qt::MatchExactly).isEmpty();
  };
  window->historyPanel()->requestBranchHistoryPage(QString());
  EXPECT_TRUE(rowShown(QStringLiteral("Loading committed History…")));
  // The loading row goes away on success and on failure alike, so the retry row is looked for
  // separately. Its tooltip is printed if it is there.
  waitUntil([&] { return !rowShown(QStringLiteral("Loading committed History…")); });
  const auto failed = window->historyPanel()->timeline()->findItems(
      QStringLiteral("Committed History unavailable — click to retry"), Qt::MatchExactly);
  EXPECT_TRUE(failed.isEmpty()) << failed.value(0)->toolTip().toStdString();

  // A second prepared draft while this one is bound is refused and changes nothing.
  const QByteArray before = Codec::encode(model().networkHydraulic());
  // The page's signal is emitted directly with two new ids. The refusal comes from the bound draft
  // alone, before anything about the requested one could matter.
  emit page().draftNetworkEditRequested(ZoftaIdentity::newUuidV7(), ZoftaIdentity::newUuidV7());
  EXPECT_EQ(status(), QStringLiteral("Save failed · Previous editing session still active"));
  EXPECT_FALSE(window->networkOpenInProgress());
  EXPECT_EQ(Codec::encode(model().networkHydraulic()), before);
  EXPECT_TRUE(window->draftEditing());
  EXPECT_FALSE(window->draftBlocked());

  closeDraft();
  EXPECT_EQ(status(), QStringLiteral("Read-only · Not editing"));
  EXPECT_FALSE(stopButton().isVisible());
  EXPECT_EQ(stopButton().text(), QStringLiteral("Stop private editing"));
  EXPECT_TRUE(boxes.isEmpty());
}

// Each cause blocks once: its reason in one box and the status bar, "Save failed", the close
// button, the editor left, capture and checks off, and the queue on disk as it was; the blocked
// draft then closes.
TEST_F(MainWindowDraftTest, EachBlockingCauseBlocksOnceAndTheBlockedDraftCloses) {
  // The target has to point at the proxy before the first open, because the session takes its
  // database address from there. Rules can be added and removed later while the draft is open.
  FaultProxy proxy(portOf(embeddedDatabase().target));
  target = through(embeddedDatabase().target, proxy.url());
  // One way to block the draft, with the start of the reason to be shown and the number of edits
  // that must survive in the queue.
  struct Cause {
    const char* name;
    std::function<void(MainWindowDraftTest&, FaultProxy&)> provoke;
    const char* reason;  // the reason's start
    int queued;          // edits left in the queue
  };
  const Cause causes[] = {
      {"capture turned off behind the window's back",
       [](MainWindowDraftTest& t, FaultProxy&) {
         // Capture is switched off without the session knowing, so the window and the session
         // disagree. The check is called directly, so the test does not wait for the window to run
         // it by itself.
         t.model().setLogicalEditCaptureEnabled(false);
         t.window->checkPersonalDraftModel();
       },
       "Edit capture does not match the verified History position.", 0},
      // The model refuses edits it cannot record; this one gets past that guard.
      {"a change that was never captured",
       [](MainWindowDraftTest& t, FaultProxy&) {
         // Capture and the guard are both off just long enough for one junction to slip in
         // unrecorded. Both are restored before the check, so that the capture flag matches again
         // and only the comparison of the contents can notice the difference. Otherwise the reason
         // of the case above would be reported.
         t.model().setLogicalEditCaptureEnabled(false);
         t.model().setUncapturedEditsRefused(false);
         t.addJunction();
         t.model().setUncapturedEditsRefused(true);
         t.model().setLogicalEditCaptureEnabled(true);
         t.window->checkPersonalDraftModel();
       },
       "Live model differs from durably staged MODEL transactions.", 0},
      {"the model could not capture an edit",
       [](MainWindowDraftTest& t, FaultProxy&) {
         // Emits the model's failure signal by hand, with a text that has to turn up at the end of
         // the reason shown to the user.
         emit t.model().signalLogicalEditCaptureFailed("image too large");
       },
       "Hydraulic transaction capture failed: image too large", 0},
      {"a frame the session refuses",
       [](MainWindowDraftTest& t, FaultProxy&) {
         emit t.model().signalLogicalEditRecorded(QByteArray("no frame"));
       },
       "", 0},
      {"the session blocks itself over lost saves",
       [](MainWindowDraftTest& t, FaultProxy& p) {
         // Each save request of this draft is dropped, so neither junction is ever confirmed and
         // both stay in the queue. The block comes from the session itself after its attempts,
         // which is why this case waits for it.
         p.setRules({FaultRule::dropRequest("POST", draftRoute(t.draft.id, "/save-events"))});
         t.addJunction();
         t.addJunction();
         waitUntil([&] { return t.window->draftBlocked(); });
       },
       "Draft Save not authoritatively confirmed: ", 2},
  };
  for (const Cause& cause : causes) {
    SCOPED_TRACE(cause.name);
    // The case before left its box in the list, and the count of one below is meant for this case
    // alone.
    boxes.clear();
    // Each case gets a new branch and draft, so its queue starts empty and the expected count does
    // not include edits from the case before.
    openNewDraft();
    ASSERT_TRUE(model().logicalEditCaptureEnabled());
    ASSERT_EQ(mode, velto::app::MainWindow::DistributionEditor);
    cause.provoke(*this, proxy);
    ASSERT_TRUE(window->draftBlocked());
    // A later reason must neither open a second box nor replace the first reason. Events are
    // processed before counting, so a box that is opened late would be seen too.
    window->blockPersonalDraftEditing(QStringLiteral("a second reason"));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1) << "one box";
    EXPECT_EQ(boxes[0].title, QStringLiteral("Private draft editing blocked"));
    // The reason is the last paragraph of the box, so the text is cut after the last blank line,
    // two characters beyond where it is found.
    const QString reason = boxes[0].text.mid(boxes[0].text.lastIndexOf(QStringLiteral("\n\n")) + 2);
    EXPECT_TRUE(reason.startsWith(QString::fromUtf8(cause.reason))) << reason.toStdString();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(
        boxes[0].text.startsWith(QStringLiteral("Editing has been stopped. Queued events remain on disk.")));
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Private draft editing blocked: ") + reason);
    EXPECT_EQ(status(), QStringLiteral("Save failed"));
    EXPECT_TRUE(stopButton().isEnabled());
    EXPECT_EQ(stopButton().text(), QStringLiteral("Close blocked private draft"));
    EXPECT_EQ(mode, velto::app::MainWindow::DistributionMonitor) << "the editor is left";
    EXPECT_FALSE(model().logicalEditCaptureEnabled());
    EXPECT_FALSE(window->draftModelChecksRunning());
    EXPECT_TRUE(session().isBlocked());
    EXPECT_EQ(session().pendingCount(), cause.queued);
    // The session's count and the files on disk are checked against the same number, so edits can
    // be neither lost from disk nor forgotten by the session.
    EXPECT_EQ(queuedFiles(), cause.queued) << "the queue is kept";
    EXPECT_FALSE(window->historyPanel()->undoButtonWidget()->isEnabled());
    EXPECT_EQ(draftRows(), session().savedHistoryEvents().size()) << "the draft's rows stay in the dock";

    // Back to the editor is refused at once while blocked.
    mode = velto::app::MainWindow::DistributionEditor;
    window->onMapWorkspaceModeChanged(velto::app::MainWindow::DistributionEditor);
    EXPECT_EQ(mode, velto::app::MainWindow::DistributionMonitor);

    // From here the proxy lets everything through. That two edits are still queued after the close
    // is therefore due to the closing itself, and not to a request dropped on the way.
    proxy.clearRules();
    QTest::mouseClick(&stopButton(), Qt::LeftButton);
    // Checked straight after the click: the button is disabled while the close is still running,
    // so it cannot be clicked a second time.
    EXPECT_FALSE(stopButton().isEnabled());
    EXPECT_EQ(stopButton().text(), QStringLiteral("Closing private draft…"));
    waitUntil([&] { return !window->draftEditing(); });
    EXPECT_FALSE(window->draftBlocked());
    EXPECT_FALSE(stopButton().isVisible());
    EXPECT_EQ(queuedFiles(), cause.queued) << "closing keeps the queue for the next open";
  }
}

// A lease the database does not release ends the draft with "Save failed" and one box.
TEST_F(MainWindowDraftTest, AFailedLeaseReleaseIsShownWhenTheDraftCloses) {
  FaultProxy proxy(portOf(embeddedDatabase().target));
  target = through(embeddedDatabase().target, proxy.url());
  openNewDraft();
  ASSERT_FALSE(window->draftBlocked());
  // Set only after the draft has opened and limited to its release route, so opening and editing
  // behave as usual and only the end of the session fails.
  proxy.setRules({FaultRule::answer("POST", draftRoute(draft.id, "/release"), 503,
                                    R"({"error":{"code":"unavailable","message":"try later"}})")});
  // The wait inside must still end: a refused release is reported, but it does not keep the window
  // in the editing state.
  closeDraft();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Private writer lease release"));
  EXPECT_FALSE(boxes[0].text.isEmpty());
  EXPECT_EQ(status(), QStringLiteral("Save failed"));
  EXPECT_FALSE(stopButton().isVisible());
}

// A confirmed open of another branch stops the bound draft first; the box says how many of its
// edits wait in the queue. A clean stop lets the Projects page prepare the other branch, which the
// window then edits; a failed stop abandons the open and puts the selection back.
TEST_F(MainWindowDraftTest, AnOpenOfAnotherBranchStopsTheBoundDraftFirst) {
  FaultProxy proxy(portOf(embeddedDatabase().target));
  target = through(embeddedDatabase().target, proxy.url());
  const QString noteEnd = QStringLiteral("saved to your personal working database.");
  // The clean stop runs first. The failing round sets its rule late and removes it as soon as the
  // stop is over, so the rule does not reach any other open.
  for (const bool releaseFails : {false, true}) {
    SCOPED_TRACE(releaseFails ? "release fails" : "clean stop");
    openNewDraft();
    ASSERT_FALSE(window->draftBlocked());
    const Branch first = opened;
    const Branch next = newBranch();

    addJunction();
    // No events have been processed since the edit, so it cannot have been saved yet. The open has
    // to be requested in this same moment for the box to mention one queued edit.
    ASSERT_EQ(session().pendingCount(), 1);
    // The signal is emitted directly because this request asks for a checkout first, its last
    // argument being true. That adds the remote branch note, and the queued edit adds the second
    // one.
    emit page().networkOpenRequested(projectKey(), next.key, projectLabel(), next.name,
                                     QStringLiteral("Personal"), true);
    QMessageBox* box = confirmationBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().endsWith(
        noteEnd +
        QStringLiteral("\n\nThe remote branch will first be checked out into Personal.\n\nThe current draft "
                       "has 1 locally queued edit(s). They remain durable on disk, but may not yet be saved "
                       "to ZOFTA. Reopening that draft recovers its queue.")))
        << box->text().toStdString();
    // Declining comes first, to show that the question alone changes nothing: the bound draft
    // stays and goes on saving its edit.
    answer(box, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->openConfirmationOpen());
    EXPECT_EQ(window->openedBranchTitle(), first.name) << "declined: the bound draft stays";
    // With the queue drained, the next box must come without any note, which is what the
    // comparison of its ending relies on.
    waitUntil([&] { return session().pendingCount() == 0; });

    if (releaseFails) {
      proxy.setRules({FaultRule::answer("POST", draftRoute(first.draft.id, "/release"), 503,
                                        R"({"error":{"code":"unavailable","message":"try later"}})")});
    }
    box = requestOpen(next);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().endsWith(noteEnd)) << "no notes: nothing queued, nothing to check out";
    answer(box, true);
    // Looked at right after the answer, before the release can have finished. The window reports
    // the closing of the old draft and the opening of the new branch at the same time.
    EXPECT_TRUE(window->draftClosing()) << "the bound draft is stopped first";
    EXPECT_EQ(stopButton().text(), QStringLiteral("Closing private draft…"));
    EXPECT_TRUE(window->networkOpenInProgress());
    EXPECT_EQ(status(), QStringLiteral("Opening…"));
    if (releaseFails) {
      // The old draft ends although its release failed, but the open that waited for it is given
      // up.
      waitUntil([&] { return !window->draftEditing(); });
      proxy.clearRules();
      EXPECT_FALSE(window->networkOpenInProgress());
      EXPECT_EQ(status(), QStringLiteral("Open failed · Read-only"));
      EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(QStringLiteral("Cannot switch: ")));
      EXPECT_EQ(page().currentBranchKeyValue(), first.key) << "the selection is put back";
    } else {
      waitUntil(
          [&] { return window->openedBranchTitle() == next.name && model().logicalEditCaptureEnabled(); });
      EXPECT_FALSE(window->networkOpenInProgress());
      // The key is split at its colons and read from the third field on, so a key of the form
      // a:b:c yields c, which has to be the new draft's id.
      EXPECT_EQ(window->draftSession()->historyScopeKey().section(QLatin1Char(':'), 2), next.draft.id);
      draft = next.draft;
      EXPECT_EQ(Codec::encode(model().networkHydraulic()), Codec::encode(draft.network));
      closeDraft();
    }
    // Holds for both rounds. A release that fails during a switch is told in the status bar,
    // unlike the box shown when the user closes the draft by hand.
    EXPECT_TRUE(boxes.isEmpty());
  }
}

// A session that cannot start on the prepared draft blocks: the pending open is dropped, the
// opened branch stays the one before, and the page is put back on it.
TEST_F(MainWindowDraftTest, ASessionThatCannotStartDropsThePendingOpen) {
  FaultProxy proxy(portOf(embeddedDatabase().target));
  target = through(embeddedDatabase().target, proxy.url());
  // Opened and closed again so that the window has a previous branch to fall back on. Without it
  // there would be nothing to put the page's selection back to.
  openNewDraft();
  const Branch first = opened;
  closeDraft();
  const Branch next = newBranch();
  // The refusal is tied to the lease of the new draft. The branch can still be prepared, and the
  // open fails only when the session tries to become its writer.
  proxy.setRules({FaultRule::answer("POST", draftRoute(next.draft.id, "/lease"), 409,
                                    R"({"error":{"code":"conflict","message":"lease held"}})")});
  answer(requestOpen(next), true);
  waitUntil([&] { return window->draftBlocked(); });
  // Blocking is noticed first and its box may follow with later events, so these run before the
  // boxes are counted.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->networkOpenInProgress());
  EXPECT_EQ(status(), QStringLiteral("Save failed"));
  EXPECT_EQ(window->openedBranchTitle(), first.name);
  EXPECT_EQ(page().currentBranchKeyValue(), first.key) << "the page is back on the opened branch";
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Cannot acquire private draft writer lease: ")))
      << boxes[0].text.toStdString();
  // The blocked draft is still bound at the end, so it is closed like any other, with the proxy
  // open again for its requests.
  proxy.clearRules();
  closeDraft();
}

// A lost undo reply: the window shows the reconnection, then the verified network, and edits again.
TEST_F(MainWindowDraftTest, ALostUndoReplyIsShownAsReconnectingUntilTheStepIsVerified) {
  FaultProxy proxy(portOf(embeddedDatabase().target));
  target = through(embeddedDatabase().target, proxy.url());
  openNewDraft();
  // Shortens the pause between attempts to a unit of one millisecond, so the recovery does not
  // hold up the test. It is set after the open and before the navigation that needs it.
  PersonalDraftEditSession::Timing timing;
  timing.recoveryDelayUnitMs = 1;
  session().setTiming(timing);
  addJunction();
  // Undo is possible only after the junction has been saved, so the navigation waits for the
  // session to allow it.
  waitUntil([&] { return session().canNavigateHistory(); });
  QStringList statuses;
  // Records what the user sees during the recovery and then clears the rule, so that the next
  // attempt gets its reply. Left in place, the rule would go on dropping replies.
  QObject::connect(&session(), &PersonalDraftEditSession::historyNavigationRecovering, window.get(), [&] {
    statuses.append(status());
    statuses.append(window->statusBar()->currentMessage());
    proxy.clearRules();
  });
  // Only the reply is lost, not the request, so the database may have taken the step already. The
  // session cannot tell, and must repeat the same navigation instead of asking for another undo.
  proxy.setRules({FaultRule::dropReply("POST", draftRoute(draft.id, "/history/navigate"))});
  session().navigateHistory(true);
  // Checked before any reply can arrive: edits are not captured and the model checks rest, because
  // the model and the stored position may differ until the step is verified.
  EXPECT_EQ(status(), QStringLiteral("Navigating History…"));
  EXPECT_FALSE(model().logicalEditCaptureEnabled());
  EXPECT_FALSE(window->draftModelChecksRunning());
  // Also ends when the draft blocks, so a failure shows the reason from the box instead of running
  // into a timeout.
  waitUntil([&] { return model().logicalEditCaptureEnabled() || window->draftBlocked(); });
  ASSERT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
  ASSERT_GE(statuses.size(), 2);
  EXPECT_EQ(statuses[0], QStringLiteral("Reconnecting History…"));
  EXPECT_EQ(statuses[1],
            QStringLiteral("The History reply is uncertain. Editing is paused while VELTO retries the "
                           "same navigation."));
  // The database and the model agree, and both equal the draft as it was prepared: one junction
  // was added and exactly one step was undone, although the request was sent more than once.
  EXPECT_EQ(Codec::encode(savedNetwork()), Codec::encode(model().networkHydraulic()));
  EXPECT_EQ(Codec::encode(model().networkHydraulic()), Codec::encode(draft.network))
      << "the junction is undone";
}

// Until the session has verified its History position the editor is left after the switch has
// finished, saying why; capture stays off and the checks run. Once verified, the editor opens.
TEST_F(MainWindowDraftTest, TheEditorIsLeftAfterTheSwitchWhileThePositionIsVerified) {
  FaultProxy proxy(portOf(embeddedDatabase().target));
  target = through(embeddedDatabase().target, proxy.url());
  // The shared helper for opening is not used here. The rule needs the draft's id before the open,
  // and the helper waits for edits to be captured, which cannot happen while the reply is held.
  opened = newBranch();
  draft = opened.draft;
  proxy.setRules({FaultRule::holdReply("GET", draftRoute(draft.id, "/history/cursor"))});
  // What the window shows once it started the session on the prepared draft.
  QStringList starting;
  // Slots run in the order they were connected, so this one comes after the window's own handler
  // and sees the texts and the button as that handler left them.
  QObject::connect(&page(), &ProjectsWidget::draftNetworkEditRequested, window.get(), [&] {
    starting = {status(), stopButton().text(), stopButton().isEnabled() ? "enabled" : "disabled"};
  });
  answer(requestOpen(opened), true);
  waitUntil([&] { return session().isReady(); });
  EXPECT_EQ(starting, (QStringList{"Opening network…", "Opening private draft…", "disabled"}));
  // Ready and able to take edits are two different states: the session has its draft, but its
  // place in the History is not proven yet.
  ASSERT_FALSE(session().canCaptureHistoryEdits());
  EXPECT_FALSE(model().logicalEditCaptureEnabled());
  EXPECT_TRUE(window->draftModelChecksRunning());
  window->checkPersonalDraftModel();
  EXPECT_FALSE(window->draftBlocked()) << "capture and verdict agree while both are off";

  mode = velto::app::MainWindow::DistributionEditor;
  window->onMapWorkspaceModeChanged(velto::app::MainWindow::DistributionEditor);
  EXPECT_EQ(mode, velto::app::MainWindow::DistributionEditor) << "not within the switch";
  // The window puts the monitor back in a later event, once the mode change that is under way has
  // finished. This is unlike a blocked draft, where the editor is refused within the call.
  QCoreApplication::processEvents();
  EXPECT_EQ(mode, velto::app::MainWindow::DistributionMonitor);
  EXPECT_FALSE(window->draftBlocked());
  EXPECT_EQ(window->statusBar()->currentMessage(),
            QStringLiteral("The editor opens once the draft's History position is verified."));

  // The editor asked for opens once the position is proven.
  proxy.clearRules();
  proxy.releaseHeldReplies();
  waitUntil([&] { return session().canCaptureHistoryEdits(); });
  // The test does not ask again: the window has remembered the wish for the editor and fulfils it
  // by itself.
  EXPECT_EQ(mode, velto::app::MainWindow::DistributionEditor);
  EXPECT_TRUE(model().logicalEditCaptureEnabled());
  EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
}

// A name typed into the inspector while the draft's position is being verified is not taken: the
// model keeps its value, the user is told why, the inspector shows the model's value again and the
// draft is not blocked. Once the position is proven the same typing is saved.
TEST_F(MainWindowDraftTest, AnEditTypedWhileThePositionIsVerifiedIsRefusedNotBlocking) {
  FaultProxy proxy(portOf(embeddedDatabase().target));
  target = through(embeddedDatabase().target, proxy.url());
  // A network with contents is needed here, since the test selects its first junction and types
  // into that junction's name.
  opened = newBranchHolding(velto::test::sharedNetworkModel(QStringLiteral("Net1.inp")));
  draft = opened.draft;
  proxy.setRules({FaultRule::holdReply("GET", draftRoute(draft.id, "/history/cursor"))});
  answer(requestOpen(opened), true);
  waitUntil([&] { return session().isReady(); });
  ASSERT_FALSE(session().canCaptureHistoryEdits());
  // A copy, so that the original name stays at hand for the comparisons after the model has been
  // edited.
  const model::HydraulicNodeJunction junction = model().networkHydraulic().nodes_junctions.first();
  model().setSelectedUuid(InfrastructureEntity::Junction, junction.uuid);
  // Looked up anew at each use, because the inspector may be rebuilt when the model's value is
  // shown again and a stored pointer could then be stale. Gives null when no inspector is open.
  const auto nameField = [&] {
    EntityInspectorWidget* inspector = window->inspectorPanel()->currentInspector();
    return inspector ? inspector->findChild<QLineEdit*>(QStringLiteral("entityInspectorName")) : nullptr;
  };
  ASSERT_NE(nameField(), nullptr);
  ASSERT_EQ(nameField()->text(), junction.id);

  // The field passes on each keystroke, without Enter. With the name 10 it would ask the model for
  // 10Z, and the model has to stay at 10.
  QTest::keyClicks(nameField(), QStringLiteral("Z"));
  EXPECT_EQ(model().junction(junction.uuid)->id, junction.id);
  EXPECT_EQ(window->statusBar()->currentMessage(),
            QStringLiteral("The private draft is not ready for editing."));
  // The field returns to the model's value in a later event, so the test waits for it and accepts
  // that there may be no field for a moment.
  waitUntil([&] { return nameField() != nullptr && nameField()->text() == junction.id; });
  window->checkPersonalDraftModel();
  EXPECT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
  EXPECT_TRUE(boxes.isEmpty());

  proxy.clearRules();
  proxy.releaseHeldReplies();
  waitUntil([&] { return session().canCaptureHistoryEdits(); });
  // The same keystroke is now taken at once and becomes exactly one saved event, which shows that
  // the refused attempt left nothing behind in the queue.
  QTest::keyClicks(nameField(), QStringLiteral("Z"));
  EXPECT_EQ(model().junction(junction.uuid)->id, junction.id + QStringLiteral("Z"));
  waitUntil([&] { return session().pendingCount() == 0 && session().savedHistoryEvents().size() == 1; });
  EXPECT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
  EXPECT_EQ(Codec::encode(savedNetwork()), Codec::encode(model().networkHydraulic()));
}

// An empty network of its own id and specific gravity.
model::NetworkHydraulic snapshotNetwork(double gravity) {
  model::NetworkHydraulic network;
  // A new id for each network makes two of them differ in their encoded bytes even with the same
  // gravity, so a comparison cannot pass by chance.
  network.uuid = model::createUuidV7();
  network.options_hydraulic.specific_gravity = gravity;
  return network;
}

// Read-only snapshots: loaded only on Yes and only while no draft is bound, shown in the monitor,
// which the editor cannot replace; an import makes the network editable again.
TEST_F(MainWindowDraftTest, SnapshotsAreShownReadOnlyOnlyWhenTheUserAgreesAndNoDraftIsBound) {
  // The revision question does not stop the caller, so the box can be found by its object name and
  // answered after the call has returned. Events are processed afterwards to let the answer take
  // effect.
  const auto answerBox = [&](const char* name, QMessageBox::StandardButton button) {
    auto* box = window->findChild<QMessageBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(button), Qt::LeftButton);
    QCoreApplication::processEvents();
  };
  const auto shown = [&] { return Codec::encode(model().networkHydraulic()); };
  window->show();

  const QByteArray empty = shown();
  // Cancel is tried first, while the model still holds the network it started with, so that any
  // loading would show in the bytes.
  window->previewImmutableNetwork(snapshotNetwork(1.1), QStringLiteral("r1"));
  answerBox("openImmutableRevisionBox", QMessageBox::Cancel);
  EXPECT_EQ(shown(), empty);
  EXPECT_FALSE(window->readOnlyNetwork());

  const model::NetworkHydraulic revision = snapshotNetwork(1.2);
  window->previewImmutableNetwork(revision, QStringLiteral("r2"));
  // Set while the question is still open, so that the switch to the monitor can be traced to the
  // Yes.
  mode = velto::app::MainWindow::DistributionEditor;
  answerBox("openImmutableRevisionBox", QMessageBox::Yes);
  EXPECT_EQ(shown(), Codec::encode(revision));
  EXPECT_TRUE(window->readOnlyNetwork());
  EXPECT_EQ(status(), QStringLiteral("Read-only · Revision r2"));
  EXPECT_EQ(mode, velto::app::MainWindow::DistributionMonitor);
  mode = velto::app::MainWindow::DistributionEditor;
  window->onMapWorkspaceModeChanged(velto::app::MainWindow::DistributionEditor);
  EXPECT_EQ(mode, velto::app::MainWindow::DistributionMonitor) << "a snapshot is not edited";

  // The draft question waits for its answer.
  const model::NetworkHydraulic preview = snapshotNetwork(1.3);
  // The call below returns only after its box has been answered, so the click has to be scheduled
  // beforehand. The timer fires in the event loop of that box, where the active modal widget is
  // the box itself.
  QTimer::singleShot(0, window.get(), [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("viewPrivateDraftBox"));
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
  });
  window->previewDraftNetwork(preview, QStringLiteral("d1"), QStringLiteral("4"));
  EXPECT_EQ(shown(), Codec::encode(preview));
  EXPECT_EQ(status(), QStringLiteral("Read-only"));

  // The signal alone stands for an import here; it is enough to lift the read-only state.
  emit window->simulation()->signalEpanetNetworkImported();
  EXPECT_FALSE(window->readOnlyNetwork());

  // A Yes that comes after a draft was bound loads nothing; asked while bound, nothing is asked.
  window->previewImmutableNetwork(snapshotNetwork(1.4), QStringLiteral("r3"));
  openNewDraft();
  const QByteArray drafted = shown();
  answerBox("openImmutableRevisionBox", QMessageBox::Yes);
  EXPECT_EQ(shown(), drafted);
  EXPECT_FALSE(window->readOnlyNetwork());
  window->previewDraftNetwork(snapshotNetwork(1.5), QStringLiteral("d2"), QStringLiteral("1"));
  window->previewImmutableNetwork(snapshotNetwork(1.5), QStringLiteral("r4"));
  // Both requests end in a message rather than a question, one for each snapshot, and they give
  // different texts.
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Private draft editing active"));
  EXPECT_EQ(boxes[0].text,
            QStringLiteral("Stop the current editing session before replacing its hydraulic model."));
  EXPECT_EQ(boxes[1].text,
            QStringLiteral("Stop your current editing session before opening a revision snapshot."));
  EXPECT_EQ(shown(), drafted);
  closeDraft();
}

// Each refusal of a prepared draft leaves the model, the session and the editing state alone.
TEST_F(MainWindowDraftTest, RefusedDraftsLeaveTheModelAlone) {
  const QString draftId = ZoftaIdentity::newUuidV7();
  const QString networkId = ZoftaIdentity::newUuidV7();
  struct Refusal {
    const char* name;
    PersonalRepositoryTarget target;
    QString draftId;
    QString networkId;
    QString queueRoot;
    const char* status;
  };
  // Ids have to be lower-case and of version 7: the second row is the valid id in capitals, and
  // the third uses createUuid, which makes version 4. The rows hold copies of the target and the
  // queue folder, so overwriting the members in the loop does not touch the rows still to come.
  const Refusal refusals[] = {
      {"no personal database",
       {},
       draftId,
       networkId,
       queueRoot,
       "Cannot open · Personal database or UUIDv7 missing"},
      {"upper-case draft id", target, draftId.toUpper(), networkId, queueRoot,
       "Cannot open · Personal database or UUIDv7 missing"},
      {"network id not UUIDv7", target, draftId, QUuid::createUuid().toString(QUuid::WithoutBraces),
       queueRoot, "Cannot open · Personal database or UUIDv7 missing"},
      {"no queue root", target, draftId, networkId, QString(),
       "Cannot open · Durable edit queue unavailable"},
  };
  // Taken once for the whole table, as no row may change the model. A change made by one row would
  // still show in the next.
  const QByteArray before = Codec::encode(model().networkHydraulic());
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // The window asks for both values through the lambdas set up in SetUp, so assigning the
    // members is enough to change what it finds.
    target = refusal.target;
    queueRoot = refusal.queueRoot;
    const QString selected = page().currentSelectionId();
    emit page().draftNetworkEditRequested(refusal.draftId, refusal.networkId);
    EXPECT_EQ(status(), QString::fromUtf8(refusal.status));
    EXPECT_FALSE(window->networkOpenInProgress());
    EXPECT_FALSE(window->draftEditing());
    EXPECT_EQ(session().state(), PersonalDraftEditSession::Idle);
    EXPECT_FALSE(stopButton().isVisible());
    EXPECT_EQ(Codec::encode(model().networkHydraulic()), before);
    EXPECT_EQ(page().currentSelectionId(), selected) << "no network open: the page's selection stays";
  }
}

// Every load sets the unit presentation's specific gravity (1.0 for one that is unusable), and
// only a change notifies; an import sets the analyses it names, once each, and says what is open.
TEST_F(MainWindowDraftTest, LoadsSetTheSpecificGravityAndImportsTheAnalysesAndStatus) {
  // The unit context belongs to a process-wide instance and may still hold a value from an earlier
  // test. The expectations are therefore built from the value found before each load.
  auto& context = velto::units::UnitProfileManager::instance().context;
  int notified = 0;
  QObject receiver;
  context.subscribe(&receiver, [&](std::uint64_t) { ++notified; });
  const struct {
    double value;
    double expected;
  } gravities[] = {{1.5, 1.5},
                   {0.0, 1.0},
                   {-2.0, 1.0},
                   {std::numeric_limits<double>::infinity(), 1.0},
                   {std::numeric_limits<double>::quiet_NaN(), 1.0},
                   {0.98, 0.98}};
  for (const auto& g : gravities) {
    SCOPED_TRACE(g.value);
    const double previous = context.specificGravity;
    const int before = notified;
    model::NetworkHydraulic network;
    network.options_hydraulic.specific_gravity = g.value;
    model().replaceNetworkHydraulic(network, {});
    EXPECT_EQ(context.specificGravity, g.expected);
    EXPECT_EQ(notified, before + (previous != g.expected ? 1 : 0));
    model().replaceNetworkHydraulic(network, {});
    EXPECT_EQ(notified, before + (previous != g.expected ? 1 : 0)) << "the same value notifies no one";
  }

  using velto::simulation::WaterQualityAnalysisType;
  // The options go into the model before the import is announced, because the tool bar takes its
  // selection from them when the signal arrives. The returned list is what the tool bar then shows
  // as chosen.
  const auto importWith = [&](QList<WaterQualityAnalysisType> types) {
    QList<simulation::WaterQualitySolverOptions> options;
    for (WaterQualityAnalysisType type : types) {
      simulation::WaterQualitySolverOptions o;
      o.analysis_type = type;
      options.append(o);
    }
    model().replaceNetworkHydraulic(model::NetworkHydraulic(), options);
    emit window->simulation()->signalEpanetNetworkImported();
    return window->toolBar()->selectedSimulationQualityAnalyses();
  };
  // A type named twice is selected once and the order is kept, so 1, 1, 2 becomes 1, 2. The type
  // None selects nothing.
  EXPECT_EQ(
      importWith({WaterQualityAnalysisType(1), WaterQualityAnalysisType(1), WaterQualityAnalysisType(2)}),
      (QList<WaterQualityAnalysisType>{WaterQualityAnalysisType(1), WaterQualityAnalysisType(2)}));
  EXPECT_EQ(status(), QStringLiteral("Imported · Not saved"));
  EXPECT_TRUE(importWith({WaterQualityAnalysisType::None}).isEmpty());
}

// A headloss formula chosen in the tool bar reaches the model (and the draft) only while the
// bound draft takes edits; refused, the tool bar goes back to the model's formula after the event.
TEST_F(MainWindowDraftTest, AHeadlossChoiceIsTakenOnlyWhileTheBoundDraftTakesEdits) {
  auto* selector = window->toolBar()->findChild<QComboBox*>(QStringLiteral("toolbarHeadlossFormula"));
  ASSERT_NE(selector, nullptr);
  const auto formula = [&] { return model().networkHydraulic().options_hydraulic.headloss_formula; };
  // The entries are found by their data and not by position or label, so the order and the wording
  // of the list may change. A value that is not there gives -1, which the checks below catch.
  const int darcy = selector->findData(2);
  const int manning = selector->findData(4);
  ASSERT_GE(darcy, 0);
  ASSERT_GE(manning, 0);

  openNewDraft();
  ASSERT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
  // Changing the index from code sends the same signal as a choice by the user, so the window
  // handles it as one.
  selector->setCurrentIndex(darcy);
  EXPECT_EQ(formula(), model::HydraulicHeadlossFormula::DarcyWeisbach);
  waitUntil([&] { return session().pendingCount() == 0 && session().savedHistoryEvents().size() == 1; });
  EXPECT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
  EXPECT_EQ(savedNetwork().options_hydraulic.headloss_formula,
            model::HydraulicHeadlossFormula::DarcyWeisbach);

  // Blocked directly with a reason of the test's own. The model holds the first choice by now,
  // which is the one the tool bar has to return to.
  window->blockPersonalDraftEditing(QStringLiteral("held for the test"));
  ASSERT_TRUE(window->draftBlocked());
  const QByteArray before = Codec::encode(model().networkHydraulic());
  selector->setCurrentIndex(manning);
  EXPECT_EQ(Codec::encode(model().networkHydraulic()), before) << "the model is left alone";
  EXPECT_EQ(window->statusBar()->currentMessage(),
            QStringLiteral("The private draft is not ready for editing."));
  EXPECT_EQ(selector->currentIndex(), manning) << "put back only after the current event";
  // The tool bar is put back in a later event; several rounds also let anything queued by that
  // step run.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(selector->currentIndex(), darcy);
  // Putting the tool bar back changes its index once more, and that change must not reach the
  // model as another edit.
  EXPECT_EQ(Codec::encode(model().networkHydraulic()), before);
}

}  // namespace
}  // namespace velto::app::test
