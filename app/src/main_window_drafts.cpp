// The window's side of a private draft bound to the editor: when edits are captured and handed to
// the session, the proof four times a second that the live model is the network the session
// staged durably, blocking on any doubt, closing the draft, and what the stop button and the
// status line say meanwhile.

#include <velto/app/main_window.h>

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/footer_status_bar.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/main_navigation_widget.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QStatusBar>

namespace velto::app {

using velto::app::HydraulicData;
using velto::app::PersonalDraftEditSession;

namespace {
// Status line keys travel untranslated; the tool bar translates them where it shows them.
const char* const kSavingPending = QT_TRANSLATE_NOOP("LiveUiText", "Saving · %1 pending");
const char* const kAutosaved = QT_TRANSLATE_NOOP("LiveUiText", "Autosaved");
const char* const kSaveFailed = QT_TRANSLATE_NOOP("LiveUiText", "Save failed");
const char* const kVerifyingPosition =
    QT_TRANSLATE_NOOP("LiveUiText", "Verifying writable History position…");
const char* const kNavigating = QT_TRANSLATE_NOOP("LiveUiText", "Navigating History…");
const char* const kReconnecting = QT_TRANSLATE_NOOP("LiveUiText", "Reconnecting History…");
const char* const kOpenFailedReadOnly = QT_TRANSLATE_NOOP("LiveUiText", "Open failed · Read-only");
const char* const kReadOnlyNotEditing = QT_TRANSLATE_NOOP("LiveUiText", "Read-only · Not editing");

}  // namespace

// Builds the stop button, the check timer and the session, then wires every signal the handlers
// below react to. It must run once, and after hydraulicData exists: a second call would add
// another button and session and deliver each edit twice. The session is a child of the window, so
// Qt deletes it with the window.
void MainWindow::connectPersonalDraftEditing() {
  stopEditingButton =
      new QPushButton(QCoreApplication::translate("velto::app::MainWindow", "Stop private editing"), this);
  stopEditingButton->setObjectName(QStringLiteral("personalDraftStopEditing"));
  stopEditingButton->hide();
  statusBar()->addPermanentWidget(stopEditingButton, 0);
  connect(stopEditingButton, &QPushButton::clicked, this, &MainWindow::stopPersonalDraftEditing);

  // An interval of 250 ms gives four checks a second. The timer stays idle here and starts only
  // when onDraftReady or synchronizePersonalHistoryEditMode has a draft to check.
  draftModelCheckTimer.setInterval(250);
  connect(&draftModelCheckTimer, &QTimer::timeout, this, &MainWindow::checkPersonalDraftModel);

  personalDraftSession = new PersonalDraftEditSession(this);
  // These defaults overwrite both members, so replacements passed to setPersonalDraftServices have
  // to arrive after this point.
  draftServices.resolveTarget = [] { return velto::app::resolvePersonalRepositoryTarget(); };
  draftServices.queueRoot = [] { return velto::app::PersonalEditQueue::defaultRoot(); };

  connect(hydraulicData, &HydraulicData::signalLogicalEditRecorded, this, &MainWindow::handOffEdit);
  // A failed capture while a draft is open means the model may hold a change the session never
  // received, so the draft is blocked. Without an open draft there is nothing to protect and the
  // report is ignored.
  connect(hydraulicData, &HydraulicData::signalLogicalEditCaptureFailed, this, [this](const QString& reason) {
    if (personalDraftEditing) {
      blockPersonalDraftEditing(
          QCoreApplication::translate("velto::app::MainWindow", "Hydraulic transaction capture failed: %1")
              .arg(reason));
    }
  });
  // An edit typed while the draft cannot record it (its position being verified, a History step
  // under way, blocked or closing) was not taken; the user is told why.
  connect(hydraulicData, &HydraulicData::signalEditRefused, this, &MainWindow::showDraftNotReady);
  connect(hydraulicData, &HydraulicData::signalNetworkLoaded, this, &MainWindow::onNetworkLoaded);
  PersonalDraftEditSession* session = personalDraftSession;
  connect(session, &PersonalDraftEditSession::ready, this, &MainWindow::onDraftReady);
  connect(session, &PersonalDraftEditSession::pendingCountChanged, this, &MainWindow::onPendingCountChanged);
  connect(session, &PersonalDraftEditSession::saveConfirmed, this, &MainWindow::onSaveConfirmed);
  // Capture is brought in line first and the dock redrawn second, so that the dock shows the state
  // after any block the synchronisation caused.
  connect(session, &PersonalDraftEditSession::historyCursorChanged, this, [this] {
    synchronizePersonalHistoryEditMode();
    refreshHistoryDock();
  });
  connect(session, &PersonalDraftEditSession::historyNavigationStarted, this,
          &MainWindow::onHistoryNavigationStarted);
  connect(session, &PersonalDraftEditSession::historyNavigationRecovering, this,
          &MainWindow::onHistoryNavigationRecovering);
  connect(session, &PersonalDraftEditSession::historyNavigationCompleted, this,
          &MainWindow::onHistoryNavigationCompleted);
  connect(session, &PersonalDraftEditSession::historyNavigationRefused, this,
          &MainWindow::onHistoryNavigationRefused);
  connect(session, &PersonalDraftEditSession::blocked, this, &MainWindow::blockPersonalDraftEditing);
  connect(session, &PersonalDraftEditSession::stopped, this, &MainWindow::onDraftStopped);
  connect(session, &PersonalDraftEditSession::historyIntentAbandoned, this, [this](const QString& reason) {
    showMessage(QMessageBox::Information,
                QCoreApplication::translate("velto::app::MainWindow", "Unfinished History step dropped"),
                QCoreApplication::translate("velto::app::MainWindow",
                                            "An Undo, Redo or History step that was in progress when the "
                                            "program last ended could not be finished, and was dropped. "
                                            "The draft opens as it was last saved.\n\n%1")
                    .arg(reason));
  });
}

// Overwrites the link createMapWorkspace stores in the same member: whichever is assigned later
// wins. The link counts only when both of its functions are set.
void MainWindow::attachMapWorkspace(MapWorkspaceLink link) {
  mapWorkspace = std::move(link);
}

void MainWindow::setPersonalDraftServices(PersonalDraftServices services) {
  draftServices = std::move(services);
}

void MainWindow::setMessageSeam(MessageSeam seam) {
  messageSeam = std::move(seam);
}

// With a seam set, the message goes there and no dialog opens. Otherwise exec() runs a nested
// event loop, so timers and signals are still handled before it returns: callers should have
// settled their state by then.
void MainWindow::showMessage(QMessageBox::Icon icon, const QString& title, const QString& text) {
  if (messageSeam) {
    messageSeam(icon, title, text);
    return;
  }
  QMessageBox box(icon, title, text, QMessageBox::Ok, this);
  box.exec();
}

void MainWindow::setNetworkStatus(const char* key, const QString& detail) {
  topControlBar->setNetworkStatus(key, detail);
}

// Three pending edits give the saving text with "3" as its detail. Zero gives the autosaved text,
// which has no placeholder for the "0" passed along.
void MainWindow::setPendingCountStatus() {
  const int pending = personalDraftSession->pendingCount();
  setNetworkStatus(pending > 0 ? kSavingPending : kAutosaved, QString::number(pending));
}

void MainWindow::setCapture(bool enabled) {
  hydraulicData->setLogicalEditCaptureEnabled(enabled);
}

// The mode can be read and set only as a pair, so a half-filled link counts as none.
// tearDownRightDockArea empties the link, after which this returns false.
bool MainWindow::hasMapWorkspace() const {
  return mapWorkspace.currentMode && mapWorkspace.setCurrentMode;
}

// Returns -1 without a complete link rather than calling an empty function.
int MainWindow::mapMode() const {
  return hasMapWorkspace() ? mapWorkspace.currentMode() : -1;
}

void MainWindow::setMapMode(int mode) {
  if (hasMapWorkspace()) {
    mapWorkspace.setCurrentMode(mode);
  }
}

// Passes one captured edit to the session. Frames that arrive with no draft open or with capture
// off are dropped, which also covers a blocked draft, since blocking turns capture off. If the
// session cannot queue the frame, the model is ahead of the queue and the draft is blocked.
void MainWindow::handOffEdit(const QByteArray& frame) {
  if (!personalDraftEditing || !hydraulicData->logicalEditCaptureEnabled()) {
    return;
  }
  QString error;
  if (personalDraftSession->appendTransaction(frame, &error)) {
    checkPersonalDraftModel();  // the new edit is proven before the next tick
    return;
  }
  // When the session blocked itself over this frame the window already is, and this does nothing.
  blockPersonalDraftEditing(
      QCoreApplication::translate("velto::app::MainWindow", "The edit could not be durably queued: %1")
          .arg(error));
}

// Proves that the live model equals the session's visible network, cheapest test first: capture
// state, session readiness, revision, then the image comparison. The first failed test blocks the
// draft. It runs on each timer tick and directly after an edit is queued, a draft gets ready or
// capture is turned on.
void MainWindow::checkPersonalDraftModel() {
  if (!personalDraftEditing || personalDraftBlocked) {
    return;
  }
  // Both flags may be false together, as while a History position is being verified, and the
  // comparison below still runs. Only a disagreement blocks, so code that turns capture off while
  // the session can still capture has to stop the timer as well.
  if (hydraulicData->logicalEditCaptureEnabled() != personalDraftSession->canCaptureHistoryEdits()) {
    blockPersonalDraftEditing(QCoreApplication::translate(
        "velto::app::MainWindow", "Edit capture does not match the verified History position."));
    return;
  }
  if (!personalDraftSession->isReady()) {
    blockPersonalDraftEditing(
        QCoreApplication::translate("velto::app::MainWindow", "Private draft writer is no longer ready."));
    return;
  }
  // The gate relies on visualRevision moving whenever the model changes. With 42 verified, an edit
  // that moves it to 43 triggers one comparison; if the images match, 43 is stored and later ticks
  // return here. Setting verifiedVisualRevision to -1 forces a fresh comparison.
  const auto revision = qint64(hydraulicData->visualRevision());
  if (revision == verifiedVisualRevision) {
    return;  // nothing changed since the last proof
  }
  // Collections the model took from the session unchanged share their storage and need no encode.
  if (velto::app::HydraulicHistoryDelta::sameImage(hydraulicData->networkHydraulic(),
                                                   personalDraftSession->visibleNetwork())) {
    verifiedVisualRevision = revision;
    return;
  }
  blockPersonalDraftEditing(QCoreApplication::translate(
      "velto::app::MainWindow", "Live model differs from durably staged MODEL transactions."));
}

// Makes capture follow what the session allows. It does nothing without an open, unblocked draft
// and a linked map workspace, so capture does not come on through here before the workspace is
// attached.
void MainWindow::synchronizePersonalHistoryEditMode() {
  if (!personalDraftEditing || personalDraftBlocked || !hasMapWorkspace()) {
    return;
  }
  if (personalDraftSession->canCaptureHistoryEdits()) {
    if (!hydraulicData->logicalEditCaptureEnabled()) {
      setCapture(true);
      // The earlier proof is discarded, so the model is compared again at the very moment edits
      // start to be accepted.
      verifiedVisualRevision = -1;
      draftModelCheckTimer.start();
      checkPersonalDraftModel();
    }
    // Tested again because the check just above may have blocked the draft. The status must then
    // keep saying that saving failed, and the editor must stay closed.
    if (!personalDraftBlocked) {
      setPendingCountStatus();
      openEditorAwaitingVerifiedPosition();
    }
    return;
  }
  // The session cannot capture at this position, so edits stop being recorded. The timer keeps
  // proving the model meanwhile, but only if the session is ready: otherwise the check would block
  // the draft for that alone.
  setCapture(false);
  if (personalDraftSession->isReady()) {
    draftModelCheckTimer.start();
    setNetworkStatus(kVerifyingPosition);
  }
}

// Stops editing for good on this draft: only onDraftStopped clears the blocked flag.
// personalDraftEditing stays true, so the stop button can still close the draft. The first reason
// wins, as later calls return at once.
void MainWindow::blockPersonalDraftEditing(const QString& reason) {
  if (!personalDraftEditing || personalDraftBlocked) {
    return;
  }
  // First, so that the session's own signals from blockEditing below find the window blocked.
  personalDraftBlocked = true;
  editorAwaitsVerifiedPosition = false;
  refreshHistoryDock();
  setCapture(false);
  draftModelCheckTimer.stop();
  stopEditingButton->setEnabled(true);
  stopEditingButton->setText(
      QCoreApplication::translate("velto::app::MainWindow", "Close blocked private draft"));
  if (mapMode() == DistributionEditor) {
    setMapMode(DistributionMonitor);
  }
  personalDraftSession->blockEditing(reason);
  setNetworkStatus(kSaveFailed);
  // A network being opened is given up together with the block, and the selection goes back to the
  // one that was open.
  if (networkOpenPending) {
    restoreOpenedNetworkSelection();
  }
  networkOpenPending = false;
  statusBar()->showMessage(
      QCoreApplication::translate("velto::app::MainWindow", "Private draft editing blocked: %1").arg(reason));
  // The message box waits for the next event loop turn. Blocks often start inside a signal
  // handler, such as handOffEdit, and a modal loop there would hold up the emission. With the
  // window as context, the call is dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this, reason] {
    showMessage(QMessageBox::Warning,
                QCoreApplication::translate("velto::app::MainWindow", "Private draft editing blocked"),
                QCoreApplication::translate(
                    "velto::app::MainWindow",
                    "Editing has been stopped. Queued events remain on disk. An uncaptured mutation may "
                    "still be present in memory; do not treat it as saved. Close and reopen the private "
                    "draft to recover a verified model.\n\n%1")
                    .arg(reason));
  });
}

// Starts closing the draft, blocked or not; the rest happens in onDraftStopped once the session
// reports that it has stopped.
void MainWindow::stopPersonalDraftEditing() {
  if (!personalDraftEditing) {
    return;
  }
  setCapture(false);
  // Has to accompany turning capture off: a tick now could find the session still able to capture
  // and block a draft that is merely closing.
  draftModelCheckTimer.stop();
  editorAwaitsVerifiedPosition = false;
  personalDraftClosing = true;
  stopEditingButton->setEnabled(false);
  stopEditingButton->setText(QCoreApplication::translate("velto::app::MainWindow", "Closing private draft…"));
  if (mapMode() == DistributionEditor) {
    setMapMode(DistributionMonitor);
  }
  // Comes last, so that if the session reports its stop from within this call, onDraftStopped
  // resets the button and the closing flag and nothing here overwrites them.
  personalDraftSession->stop();
}

// Puts the session's network on screen and starts the checks. When the draft was opened through a
// project choice, that choice becomes the opened context only here, with its network in place.
void MainWindow::onDraftReady() {
  installOpenedNetwork(personalDraftSession->visibleNetwork());
  // Cleared before the mode changes, because onMapWorkspaceModeChanged sends the editor back to
  // the monitor while this flag is set.
  readOnlyNetworkShown = false;
  setMapMode(DistributionEditor);
  if (mapPageIndex >= 0) {
    navigation->setCurrentIndex(mapPageIndex);
  }
  // An opened network is shown whole, as an import is: the map may still show the last network
  // or the place it started at.
  fitMonitorMap();
  // Capture begins off. synchronizePersonalHistoryEditMode turns it on when the session reports a
  // position it can record from; until then both flags are false and the check below accepts that.
  setCapture(false);
  verifiedVisualRevision = -1;
  draftModelCheckTimer.start();
  stopEditingButton->setEnabled(true);
  checkPersonalDraftModel();
  if (networkOpenPending) {
    openedProjectId = pendingOpenProjectId;
    openedBranchId = pendingOpenBranchId;
    openedProjectName = pendingOpenProjectName;
    openedBranchName = pendingOpenBranchName;
    toolbarProjectChoice.clear();
    topControlBar->setOpenedContext(openedProjectName, openedBranchName);
    projectsWidget->setOpenedHead(openedBranchId);
    restoreOpenedNetworkSelection();
  }
  networkOpenPending = false;
  refreshHistoryDock();
  setPendingCountStatus();
  refreshPersonalEditButtonText();
  statusBar()->showMessage(QCoreApplication::translate(
                               "velto::app::MainWindow",
                               "Private draft editing active; changes are queued and saved to your ZOFTA."),
                           10000);
}

// The dock is refreshed even for a blocked draft, but the button and status keep the wording of
// the block. Otherwise a count of 2 gives "Stop private editing (2 pending)".
void MainWindow::onPendingCountChanged(int count) {
  refreshHistoryDock();
  if (!personalDraftEditing || personalDraftBlocked) {
    return;
  }
  stopEditingButton->setText(
      QCoreApplication::translate("velto::app::MainWindow", "Stop private editing (%1 pending)").arg(count));
  setNetworkStatus(count > 0 ? kSavingPending : kAutosaved, QString::number(count));
}

void MainWindow::onSaveConfirmed() {
  refreshHistoryDock();
  if (!personalDraftEditing || personalDraftBlocked) {
    return;
  }
  // Reads the count anew, as more edits may still be waiting: the tool bar can say one is pending
  // while the status line confirms the save.
  setPendingCountStatus();
  statusBar()->showMessage(
      QCoreApplication::translate("velto::app::MainWindow", "Private draft saved to ZOFTA."), 5000);
}

// Capture and timer go off together. The network may change during the step, and a check made
// halfway could take that for a difference and block the draft.
void MainWindow::onHistoryNavigationStarted() {
  setCapture(false);
  draftModelCheckTimer.stop();
  setNetworkStatus(kNavigating);
  refreshHistoryDock();
}

void MainWindow::onHistoryNavigationRecovering() {
  setNetworkStatus(kReconnecting);
  // Given without a timeout, so the text stays until another message replaces it or it is cleared.
  statusBar()->showMessage(QCoreApplication::translate(
      "velto::app::MainWindow",
      "The History reply is uncertain. Editing is paused while VELTO retries the same navigation."));
  refreshHistoryDock();
}

// The box is shown last, so the status and dock behind it already show the unchanged draft.
// Capture and the timer, stopped when the step began, come back through
// synchronizePersonalHistoryEditMode.
void MainWindow::onHistoryNavigationRefused(const QString& reason) {
  if (!personalDraftEditing || personalDraftBlocked) {
    return;
  }
  setPendingCountStatus();
  refreshHistoryDock();
  showMessage(QMessageBox::Information,
              QCoreApplication::translate("velto::app::MainWindow", "History step not taken"),
              QCoreApplication::translate("velto::app::MainWindow",
                                          "%1\n\nThe draft is as it was, and editing goes on.")
                  .arg(reason));
}

// Ends a draft in one of three ways. With another network waiting, a clean stop goes on to open
// it, while an error cancels the switch. With none waiting, the network stays on screen as
// read-only.
void MainWindow::onDraftStopped(const QString& error) {
  // Kept before the flag is cleared below, since the closing message depends on it.
  const bool wasBlocked = personalDraftBlocked;
  personalDraftEditing = false;
  projectsWidget->setOpenedHead(QString());
  hydraulicData->setUncapturedEditsRefused(false);
  refreshHistoryDock();
  personalDraftBlocked = false;
  // The block's message stays until its draft is closed, not after.
  if (wasBlocked) {
    statusBar()->showMessage(
        QCoreApplication::translate("velto::app::MainWindow", "Blocked private draft closed."), 5000);
  }
  personalDraftClosing = false;
  stopEditingButton->hide();
  stopEditingButton->setText(QCoreApplication::translate("velto::app::MainWindow", "Stop private editing"));
  if (networkOpenPending) {
    if (!error.isEmpty()) {
      networkOpenPending = false;
      setNetworkStatus(kOpenFailedReadOnly);
      statusBar()->showMessage(
          QCoreApplication::translate("velto::app::MainWindow", "Cannot switch: %1").arg(error), 15000);
      restoreOpenedNetworkSelection();
    } else {
      // The switch was waiting for the old draft to close. networkOpenPending stays set, so that
      // onDraftReady later adopts the pending project and branch as the opened ones.
      projectsWidget->prepareNetworkOpen(pendingOpenProjectId, pendingOpenBranchId);
    }
    return;
  }
  // The draft's network stays on screen, read-only: an edit now would be saved nowhere.
  hydraulicData->setUncapturedEditsRefused(true);
  // From here on onMapWorkspaceModeChanged turns the editor away, until onDraftReady clears the
  // flag for a new draft.
  readOnlyNetworkShown = true;
  setNetworkStatus(error.isEmpty() ? kReadOnlyNotEditing : kSaveFailed);
  if (!error.isEmpty()) {
    showMessage(QMessageBox::Warning,
                QCoreApplication::translate("velto::app::MainWindow", "Private writer lease release"), error);
  }
}

// Decides whether the editor may stay open. A blocked draft or a read-only network returns to the
// monitor at once; a draft whose position is still being verified returns on the next event loop
// turn and is remembered, so that the editor opens later by itself.
void MainWindow::onMapWorkspaceModeChanged(int mode) {
  if (mode != DistributionEditor) {
    editorAwaitsVerifiedPosition = false;  // the user chose another mode meanwhile
    return;
  }
  editorAwaitsVerifiedPosition = false;
  if ((personalDraftEditing && personalDraftBlocked) || readOnlyNetworkShown) {
    setMapMode(DistributionMonitor);
    return;
  }
  const auto verifying = [this] {
    return personalDraftEditing && !personalDraftBlocked && !personalDraftSession->canCaptureHistoryEdits();
  };
  if (verifying()) {
    // Left after the current emission: the workspace finishes its own switch first.
    QTimer::singleShot(0, this, [this, verifying] {
      // Asked again because the position may have been verified, or the user may have left the
      // editor, before the timer ran.
      if (verifying() && mapMode() == DistributionEditor) {
        setMapMode(DistributionMonitor);
        // Set after the switch: going to the monitor brings this handler round again, and its
        // first branch clears the flag.
        editorAwaitsVerifiedPosition = true;
        statusBar()->showMessage(QCoreApplication::translate(
            "velto::app::MainWindow", "The editor opens once the draft's History position is verified."));
      }
    });
  }
}

// Completes an editor request that was put off. The request is used up even if the mode is no
// longer the monitor, so the editor never opens over another mode the user went to.
void MainWindow::openEditorAwaitingVerifiedPosition() {
  if (!editorAwaitsVerifiedPosition) {
    return;
  }
  editorAwaitsVerifiedPosition = false;
  if (mapMode() == DistributionMonitor) {
    // Removes the notice that the editor is going to open, which no longer applies.
    statusBar()->clearMessage();
    setMapMode(DistributionEditor);
  }
}

// Derives the button text from the draft's state, and the order of the tests matters. A blocked
// draft being closed has both flags set and reads "Closing private draft…"; a ready one with 5
// edits queued reads "Stop private editing (5 pending)". An open draft whose session is not ready
// yet falls through to the opening text.
void MainWindow::refreshPersonalEditButtonText() {
  if (!personalDraftEditing) {
    stopEditingButton->setText(QCoreApplication::translate("velto::app::MainWindow", "Stop private editing"));
  } else if (personalDraftClosing) {
    stopEditingButton->setText(
        QCoreApplication::translate("velto::app::MainWindow", "Closing private draft…"));
  } else if (personalDraftBlocked) {
    stopEditingButton->setText(
        QCoreApplication::translate("velto::app::MainWindow", "Close blocked private draft"));
  } else if (personalDraftSession->isReady()) {
    stopEditingButton->setText(
        QCoreApplication::translate("velto::app::MainWindow", "Stop private editing (%1 pending)")
            .arg(personalDraftSession->pendingCount()));
  } else {
    stopEditingButton->setText(
        QCoreApplication::translate("velto::app::MainWindow", "Opening private draft…"));
  }
}

}  // namespace velto::app
