// Networks reaching the window's model: a branch of the Projects page opened for editing (asked
// once, then the bound draft stopped and the preparation handed to the page), the prepared private
// draft started for editing, the network a History step of the draft produced, and what follows
// every load and every import.

#include <velto/app/main_window.h>

#include "network_quality_choice.h"

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/units/unit_profile_manager.h>

#include <velto/app/widgets/main_navigation_widget.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QStatusBar>

namespace velto::app {

using velto::app::PersonalRepositoryTarget;
using velto::app::ZoftaIdentity;
using velto::simulation::WaterQualityAnalysisType;

namespace {
const char* const kOpening = QT_TRANSLATE_NOOP("LiveUiText", "Opening…");
const char* const kOpenFailed = QT_TRANSLATE_NOOP("LiveUiText", "Open failed");
const char* const kOpeningNetwork = QT_TRANSLATE_NOOP("LiveUiText", "Opening network…");
const char* const kPreviousSessionActive =
    QT_TRANSLATE_NOOP("LiveUiText", "Save failed · Previous editing session still active");
const char* const kNoTargetOrId =
    QT_TRANSLATE_NOOP("LiveUiText", "Cannot open · Personal database or UUIDv7 missing");
const char* const kNoQueueRoot =
    QT_TRANSLATE_NOOP("LiveUiText", "Cannot open · Durable edit queue unavailable");
const char* const kHistoryPositionSaved = QT_TRANSLATE_NOOP("LiveUiText", "History position saved");
const char* const kReadOnlyRevision = QT_TRANSLATE_NOOP("LiveUiText", "Read-only · Revision %1");
const char* const kReadOnly = QT_TRANSLATE_NOOP("LiveUiText", "Read-only");
const char* const kImportedNotSaved = QT_TRANSLATE_NOOP("LiveUiText", "Imported · Not saved");
// What a stopped draft leaves on the status line (as the drafts' own stop shows it).
const char* const kStoppedForOpen = QT_TRANSLATE_NOOP("LiveUiText", "Read-only · Not editing");

}  // namespace

void MainWindow::requestNetworkOpen(const QString& projectId, const QString& branchId,
                                    const QString& projectName, const QString& branchName,
                                    const QString& workingName, bool remoteCheckout) {
  // A request not taken leaves the tool bar on the branch the window holds.
  if (networkOpenPending || openConfirmationShown) {
    topControlBar->restoreOpenedContext();
    return;
  }
  QString pendingNote;
  if (personalDraftEditing) {
    // A blocked draft may be reopened; an editable one is already open.
    if (!personalDraftBlocked && projectId == openedProjectId && branchId == openedBranchId) {
      topControlBar->restoreOpenedContext();
      return;
    }
    const int pending = personalDraftSession->pendingCount();
    if (pending > 0) {
      pendingNote = QCoreApplication::translate(
                        "velto::app::MainWindow",
                        "\n\nThe current draft has %1 locally queued edit(s). They remain durable "
                        "on disk, but may not yet be saved to ZOFTA. Reopening that draft "
                        "recovers its queue.")
                        .arg(pending);
    }
  }
  openConfirmationShown = true;
  const QString remoteNote =
      remoteCheckout ? QCoreApplication::translate("velto::app::MainWindow",
                                                   "\n\nThe remote branch will first be checked out into %1.")
                           .arg(workingName)
                     : QString();
  auto* box = new QMessageBox(this);
  box->setObjectName(QStringLiteral("openHydraulicNetworkBox"));
  box->setIcon(QMessageBox::Question);
  box->setWindowTitle(QCoreApplication::translate("velto::app::MainWindow", "Open hydraulic network"));
  // One pass, so that a name holding "%2" stays as it is.
  box->setText(QCoreApplication::translate(
                   "velto::app::MainWindow",
                   "Project: %1\nBranch: %2\nWorking database: %3\n\nOpening this network replaces "
                   "the network currently displayed in the editor. Changes will be automatically "
                   "saved to your personal working database.%4%5")
                   .arg(projectName, branchName, workingName, remoteNote, pendingNote));
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* open = box->addButton(QCoreApplication::translate("velto::app::MainWindow", "Open network"),
                                     QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(QCoreApplication::translate("velto::app::MainWindow", "Cancel"),
                                       QMessageBox::RejectRole);
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  connect(box, &QMessageBox::finished, this, [=, this] {
    finishOpenConfirmation(box->clickedButton() == open, projectId, branchId, projectName, branchName);
  });
  box->open();
}

void MainWindow::finishOpenConfirmation(bool confirmed, const QString& projectId, const QString& branchId,
                                        const QString& projectName, const QString& branchName) {
  openConfirmationShown = false;
  if (!confirmed) {
    restoreOpenedNetworkSelection();
    return;
  }
  pendingOpenProjectId = projectId;
  pendingOpenBranchId = branchId;
  pendingOpenProjectName = projectName;
  pendingOpenBranchName = branchName;
  networkOpenPending = true;
  // A draft the open stops first is no longer bound when the open is dismissed.
  statusBeforeOpen = personalDraftEditing ? kStoppedForOpen : topControlBar->networkStatus();
  statusBeforeOpenDetail = personalDraftEditing ? QString() : topControlBar->networkStatusArgument();
  setNetworkStatus(kOpening);
  if (personalDraftEditing) {
    // The open goes on once the session reports that it stopped.
    stopPersonalDraftEditing();
    return;
  }
  projectsWidget->prepareNetworkOpen(projectId, branchId);
}

void MainWindow::showNetworkOpenProgress(const QString& status, bool failed) {
  setNetworkStatus(failed ? kOpenFailed : kOpening);
  statusBar()->showMessage(status, failed ? 15000 : 5000);
  if (failed) {
    networkOpenPending = false;
    restoreOpenedNetworkSelection();
  }
}

void MainWindow::dismissNetworkOpen() {
  if (!networkOpenPending) {
    return;
  }
  networkOpenPending = false;
  restoreOpenedNetworkSelection();
  setNetworkStatus(statusBeforeOpen, statusBeforeOpenDetail);
}

void MainWindow::refuseOpen(const char* statusKey) {
  setNetworkStatus(statusKey);
  networkOpenPending = false;
  restoreOpenedNetworkSelection();
}

void MainWindow::startDraftNetworkEditing(const QString& draftId, const QString& networkId) {
  if (personalDraftEditing) {
    refuseOpen(kPreviousSessionActive);
    return;
  }
  const PersonalRepositoryTarget target =
      draftServices.resolveTarget ? draftServices.resolveTarget() : PersonalRepositoryTarget();
  if ((target.kind != PersonalRepositoryTarget::Local && target.kind != PersonalRepositoryTarget::Remote) ||
      !ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(networkId)) {
    refuseOpen(kNoTargetOrId);
    return;
  }
  const QString queueRoot = draftServices.queueRoot ? draftServices.queueRoot() : QString();
  if (queueRoot.isEmpty()) {
    refuseOpen(kNoQueueRoot);
    return;
  }
  setNetworkStatus(kOpeningNetwork);
  setCapture(false);
  personalDraftEditing = true;
  hydraulicData->setUncapturedEditsRefused(true);
  personalDraftBlocked = false;
  personalDraftClosing = false;
  stopEditingButton->setEnabled(false);
  stopEditingButton->setText(QCoreApplication::translate("velto::app::MainWindow", "Opening private draft…"));
  stopEditingButton->show();
  if (const std::shared_ptr<const PersonalOpenedDraft> opened = projectsWidget->takeOpenedDraft()) {
    personalDraftSession->handOverOpenedDraft(*opened);
  }
  // The pending open stays until the session reports ready or blocks.
  personalDraftSession->start(target, draftId, networkId, queueRoot);
}

void MainWindow::showReadOnlyNetwork(const velto::model::NetworkHydraulic& network, const char* statusKey,
                                     const QString& detail) {
  installOpenedNetwork(network);
  readOnlyNetworkShown = true;
  hydraulicData->setUncapturedEditsRefused(true);
  setNetworkStatus(statusKey, detail);
  setMapMode(DistributionMonitor);
  if (mapPageIndex >= 0) {
    navigation->setCurrentIndex(mapPageIndex);
  }
}

void MainWindow::previewImmutableNetwork(const velto::model::NetworkHydraulic& network,
                                         const QString& revision) {
  if (personalDraftEditing) {
    showMessage(
        QMessageBox::Warning,
        QCoreApplication::translate("velto::app::MainWindow", "Private draft editing active"),
        QCoreApplication::translate("velto::app::MainWindow",
                                    "Stop your current editing session before opening a revision snapshot."));
    return;
  }
  auto* box = new QMessageBox(
      QMessageBox::Question, QCoreApplication::translate("velto::app::MainWindow", "Open immutable revision"),
      QCoreApplication::translate("velto::app::MainWindow",
                                  "Load revision %1 into Distribution Monitor in read-only mode? This "
                                  "replaces the current in-memory network.")
          .arg(revision),
      QMessageBox::Yes | QMessageBox::Cancel, this);
  box->setObjectName(QStringLiteral("openImmutableRevisionBox"));
  box->setDefaultButton(QMessageBox::Cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The answer comes later: a draft bound meanwhile wins over the snapshot.
  connect(box, &QMessageBox::finished, this, [this, network, revision](int result) {
    if (result == QMessageBox::Yes && !personalDraftEditing) {
      showReadOnlyNetwork(network, kReadOnlyRevision, revision);
    }
  });
  box->open();
}

void MainWindow::previewDraftNetwork(const velto::model::NetworkHydraulic& network, const QString& draftId,
                                     const QString& generation) {
  if (personalDraftEditing) {
    showMessage(QMessageBox::Warning,
                QCoreApplication::translate("velto::app::MainWindow", "Private draft editing active"),
                QCoreApplication::translate(
                    "velto::app::MainWindow",
                    "Stop the current editing session before replacing its hydraulic model."));
    return;
  }
  // The question waits in a nested loop, in which the sender of `network` (the Projects page's
  // preparation dialog) may be deleted: the network is copied first.
  const velto::model::NetworkHydraulic shown = network;
  QMessageBox box(QMessageBox::Question,
                  QCoreApplication::translate("velto::app::MainWindow", "View private draft network"),
                  QCoreApplication::translate(
                      "velto::app::MainWindow",
                      "Replace the current in-memory hydraulic model with the verified private draft %1 "
                      "(generation %2)?\n\nAny unsaved changes in the current model will be lost. The "
                      "Distribution Monitor can display this network, but editing and autosave are NOT "
                      "bound to the draft yet.")
                      .arg(draftId, generation),
                  QMessageBox::Yes | QMessageBox::Cancel, this);
  box.setObjectName(QStringLiteral("viewPrivateDraftBox"));
  box.setDefaultButton(QMessageBox::Cancel);
  if (box.exec() == QMessageBox::Yes) {
    showReadOnlyNetwork(shown, kReadOnly, QString());
  }
}

void MainWindow::onHistoryNavigationCompleted(const velto::model::NetworkHydraulic& network) {
  if (!personalDraftEditing || personalDraftBlocked) {
    return;
  }
  // The same network at another position keeps the analyses chosen for it.
  hydraulicData->replaceNetworkHydraulic(network, hydraulicData->simulationQualityRunOptions());
  setCapture(false);
  verifiedVisualRevision = -1;
  draftModelCheckTimer.start();
  checkPersonalDraftModel();
  if (!personalDraftBlocked) {
    setNetworkStatus(kHistoryPositionSaved);
    statusBar()->showMessage(
        QCoreApplication::translate("velto::app::MainWindow",
                                    "Editor updated from verified incremental ZOFTA History state."),
        5000);
  }
  refreshHistoryDock();
}

void MainWindow::onNetworkLoaded() {
  const auto& network = hydraulicData->networkHydraulic();
  // The context takes a value that is not finite or not positive as 1.0, and raises its revision
  // and calls its listeners only when the value changes.
  velto::units::UnitProfileManager::instance().context.setSpecificGravity(
      network.options_hydraulic.specific_gravity);
  topControlBar->setSelectedSimulationHeadlossFormula(network.options_hydraulic.headloss_formula);
}

void MainWindow::selectQualityAnalysesOfNetwork(bool fromNetworkData) {
  // The previous network's choice never carries over, and nothing that cannot run is chosen for
  // the user: a trace without its origin node would only end every run with a warning.
  topControlBar->setSelectedSimulationQualityAnalyses(runnableQualityAnalyses(
      hydraulicData->networkHydraulic(), hydraulicData->simulationQualityRunOptions(), fromNetworkData));
}

void MainWindow::installOpenedNetwork(const velto::model::NetworkHydraulic& network) {
  hydraulicData->replaceNetworkHydraulic(
      network, rememberedNetworkQualityRuns(network.uuid)
                   .value_or(QList<velto::simulation::WaterQualitySolverOptions>()));
  selectQualityAnalysesOfNetwork(true);
}

void MainWindow::onEpanetNetworkImported() {
  readOnlyNetworkShown = false;
  // A network imported into memory is the user's to edit there.
  hydraulicData->setUncapturedEditsRefused(personalDraftEditing);
  selectQualityAnalysesOfNetwork(false);
  // The imported network is open but saved nowhere; the status line said otherwise before.
  setNetworkStatus(kImportedNotSaved);
}

void MainWindow::restoreOpenedNetworkSelection() {
  if (!openedProjectName.isEmpty()) {
    projectsWidget->selectProjectByName(openedProjectName);
    if (!openedBranchName.isEmpty()) {
      projectsWidget->selectBranchByName(openedBranchName);
    }
  }
  topControlBar->restoreOpenedContext();
}

}  // namespace velto::app
