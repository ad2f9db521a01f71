// The draft's single network: discovery, load and verification, the first network of an empty
// draft of an unborn branch, and the finish for viewing or editing. Discovery and load replies are
// used only while the draft they were asked for is still the loaded one at the same generation.

#include "velto/app/projects/personal_working_copy_dialog.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUuid>

namespace velto::app {

namespace {

// Long enough for one initialisation request and its release.
constexpr int kInitializationLeaseSeconds = 90;

// A first network may be created only in a draft with no base revision, no change records and no
// modified flag. A draft with an empty base but one change already fails the test.
bool initialisable(const PersonalWorkingCopyInfo& draft) {
  return draft.baseRevision.isEmpty() && draft.changes.isEmpty() && !draft.dirty;
}

}  // namespace

// Makes the draft the loaded one, syncs its row and starts network discovery. The argument must
// not refer to loadedDraft itself, because forgetLoaded destroys that value before it is read
// here.
void PersonalWorkingCopyDialog::showDraft(const PersonalWorkingCopyInfo& draft) {
  forgetLoaded();
  loadedDraft = draft;
  QListWidgetItem* row = nullptr;
  for (int index = 0; index < draftList->count() && !row; ++index) {
    if (draftList->item(index)->data(Qt::UserRole).toString() == draft.id) {
      row = draftList->item(index);
    }
  }
  {
    // Selecting the row would otherwise run the currentRowChanged handler, which would forget the
    // draft just stored and clear the stale warning checkHead may have set.
    const QSignalBlocker blocker(draftList);
    // A draft created during this opening is not in the list yet, so it gets a row of its own.
    if (!row) {
      row = new QListWidgetItem(draftList);
      row->setData(Qt::UserRole, draft.id);
    }
    // The server's record may be newer than the listing, so an existing row takes over its
    // generation and modified flag too.
    row->setData(Qt::UserRole + 1, draft.generation);
    row->setData(Qt::UserRole + 2, draft.dirty);
    rebuildRowText(row);
    draftList->setCurrentItem(row);
  }
  setBusy(false);
  setOperationStatusKey(
      QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Personal draft record loaded successfully."));
  refreshDraftDetailsText();

  // Busy again for the second request, so the user cannot pick another row while discovery runs.
  setBusy(true);
  setOperationStatusKey(
      QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Discovering the saved hydraulic network…"));
  client->summarizeDraftNetworks(target, draft.id,
                                 [this, draft](const QJsonObject& summary, const QString& error) {
                                   // Say the question was asked at generation 4 and the draft is
                                   // now held at 5: the answer is dropped without touching the
                                   // dialog.
                                   if (draftStillLoaded(draft)) {
                                     discovered(draft, summary, error);
                                   }
                                 });
}

// Only exactly one network leads on to loading. None leads to initialization or a failure, and
// several end in a failure, because there is no way to choose between them here.
void PersonalWorkingCopyDialog::discovered(const PersonalWorkingCopyInfo& draft, const QJsonObject& summary,
                                           const QString& error) {
  if (!error.isEmpty()) {
    setBusy(false);
    reportFailure(
        QCoreApplication::translate("PersonalWorkingCopyDialog", "Saved draft network discovery failed: %1")
            .arg(error));
    return;
  }
  // The generation may arrive as a string or as a number, so both are brought to text: "7" and 7
  // compare equal. A missing value turns into "-1".
  const QJsonValue generation = summary.value(QLatin1String("generation"));
  const QString generationText =
      generation.isString() ? generation.toString() : QString::number(generation.toInteger(-1));
  const QJsonValue count = summary.value(QLatin1String("networkCount"));
  const QJsonArray networks = summary.value(QLatin1String("networks")).toArray();
  const double number = count.toDouble();
  // Accepts whole numbers only. 1.0 survives the round trip and gives 1, while 1.5 is cut to 1,
  // differs from the original and gives -1, which no array size can equal.
  const qint64 networkCount = count.isDouble() && number == static_cast<double>(static_cast<qint64>(number))
                                  ? static_cast<qint64>(number)
                                  : -1;
  // The count is checked against the array as well: a missing "networks" value reads as an empty
  // array, so a count of 2 with no entries stops here instead of passing for an empty draft.
  if (generationText != draft.generation || !count.isDouble() || networkCount != networks.size()) {
    setBusy(false);
    reportFailure(QCoreApplication::translate(
        "PersonalWorkingCopyDialog", "Draft changed during network discovery. Reopen it before editing."));
    return;
  }
  if (networks.isEmpty()) {
    // Has to come before initializeNetwork, which returns at once while the dialog is busy.
    setBusy(false);
    // Initialization is limited to direct mode; in the chooser an empty draft is reported and left
    // as it is.
    if (!chooserMode && loadedDraft && initialisable(*loadedDraft) &&
        target.kind != PersonalRepositoryTarget::None) {
      initializeNetwork();
    } else {
      reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                "This saved draft contains no hydraulic network."));
    }
    return;
  }
  if (networks.size() > 1) {
    setBusy(false);
    reportFailure(QCoreApplication::translate(
        "PersonalWorkingCopyDialog",
        "Multiple hydraulic networks exist in this draft. Choose a network explicitly before "
        "editing."));
    return;
  }
  const QJsonValue id = networks.first().toObject().value(QLatin1String("id"));
  // A missing or non-string id becomes an empty string and is left for the UUIDv7 check below to
  // judge.
  const QString networkId = id.isString() ? id.toString() : QString();
  if (!ZoftaIdentity::isUuidV7(networkId)) {
    setBusy(false);
    reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                              "Saved draft returned an invalid network UUIDv7."));
    return;
  }
  client->loadDraftNetwork(target, draft.id, networkId,
                           [this, draft](const model::NetworkHydraulic& network,
                                         const QString& loadedGeneration, const QString& loadError) {
                             if (draftStillLoaded(draft)) {
                               loaded(draft, network, loadedGeneration, loadError);
                             }
                           });
}

// Takes the network over only if it was read at the draft's generation, then in direct mode goes
// straight on to editing.
void PersonalWorkingCopyDialog::loaded(const PersonalWorkingCopyInfo& draft,
                                       const model::NetworkHydraulic& network, const QString& generation,
                                       const QString& error) {
  setBusy(false);
  if (!error.isEmpty()) {
    reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                              "Draft loaded, but hydraulic network hydration failed: %1")
                      .arg(error));
    return;
  }
  // The draft can be saved between discovery and load, so the generation is compared a second
  // time, now with the one the network was read at.
  if (generation != draft.generation) {
    reportFailure(QCoreApplication::translate(
        "PersonalWorkingCopyDialog",
        "Draft changed while loading the hydraulic model. Reopen it to get a consistent view."));
    return;
  }
  // These three values are set together because networkCurrent needs all of them to match the
  // loaded draft.
  loadedNetwork = network;
  loadedNetworkDraftId = draft.id;
  loadedNetworkGeneration = generation;
  // The earlier call ran before the network was stored, so this one is what enables View and Edit
  // in the chooser.
  setBusy(false);
  refreshDraftDetailsText();
  setOperationStatusKey(QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog",
                                          "Hydraulic model verified and ready for private editing."));
  if (!chooserMode) {
    editDraftNetwork();
  }
}

// Creates the first network under a writer lease: acquire, compare generations, initialize,
// release, then show the result. The draft must still qualify and have a UUIDv7 session id, as the
// lease is taken in that session.
void PersonalWorkingCopyDialog::initializeNetwork() {
  if (busy || !loadedDraft || !initialisable(*loadedDraft) ||
      !ZoftaIdentity::isUuidV7(loadedDraft->sessionId)) {
    return;
  }
  // A name of spaces only trims to nothing and is refused before any lease is requested.
  const QString name = projectName.trimmed();
  if (name.isEmpty()) {
    reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                              "The project needs a name before initializing a network."));
    return;
  }
  // A copy, since loadedDraft can be reset while the requests are under way.
  const PersonalWorkingCopyInfo draft = *loadedDraft;
  const QString networkId = ZoftaIdentity::newUuidV7();
  setBusy(true);
  setOperationStatusKey(
      QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Acquiring private draft writer lease…"));
  client->acquireLease(
      target, draft.id, draft.sessionId, kInitializationLeaseSeconds,
      [this, draft, networkId, name](const PersonalWorkingCopyLease& lease, const QString& error) {
        if (!error.isEmpty()) {
          setBusy(false);
          reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                    "Unable to acquire private draft lease: %1")
                            .arg(error));
          return;
        }
        // The lease reports the generation at the time it was granted. If that is no longer the
        // draft's, someone saved in between and the draft may not be empty any more.
        if (lease.generation != draft.generation) {
          // The lease is handed back before the failure is reported; the outcome of the release is
          // ignored, as the message is the same either way.
          client->releaseLease(target, draft.id, draft.sessionId, lease.token, [this](const QString&) {
            setBusy(false);
            reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                      "Draft generation changed. Reopen it before "
                                                      "initializing a network."));
          });
          return;
        }
        initializeUnderLease(draft, networkId, name, lease);
      });
}

// Needs a lease whose generation matches the draft's. Token and generation go along with the
// request, and the lease is captured by value so that its token is still there for the release.
void PersonalWorkingCopyDialog::initializeUnderLease(const PersonalWorkingCopyInfo& draft,
                                                     const QString& networkId, const QString& name,
                                                     const PersonalWorkingCopyLease& lease) {
  setOperationStatusKey(QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog",
                                          "Initializing first hydraulic network in private draft…"));
  client->initializeEmptyNetwork(
      target, draft.id, draft.sessionId, lease.token, lease.generation, networkId, name,
      [this, draft, lease](const PersonalWorkingCopyInfo& result, const QString& error) {
        // The lease goes back on every path, before anything else is decided.
        client->releaseLease(
            target, draft.id, draft.sessionId, lease.token,
            [this, draft, result, error](const QString& releaseError) {
              setBusy(false);
              // The initialization error is judged only now, after the release, so that one
              // message can carry both errors.
              if (!error.isEmpty()) {
                reportFailure(QCoreApplication::translate(
                                  "PersonalWorkingCopyDialog",
                                  "Network initialization was not confirmed: %1 Reopen the draft "
                                  "to check whether it succeeded. %2")
                                  .arg(error, releaseError));
                return;
              }
              // The returned draft must belong to the same project and branch and still have no
              // base revision, since initializing creates no commit.
              if (result.projectId != draft.projectId || result.branchId != draft.branchId ||
                  !result.baseRevision.isEmpty()) {
                reportFailure(
                    QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                "Unexpected initialized draft identity. Reopen before "
                                                "proceeding."));
                return;
              }
              // Starts discovery again with the returned record; this time it should find one
              // network, which is then loaded and verified in the usual way.
              showDraft(result);
              if (!releaseError.isEmpty()) {
                reportFailure(
                    QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                "Network initialized, but lease release is unconfirmed: %1")
                        .arg(releaseError));
              }
            });
      });
}

// Leaves the result in previewDraftId, previewGeneration and editRequested for the caller to read
// after accept(). An outdated draft needs no confirmation here, because viewing commits nothing.
void PersonalWorkingCopyDialog::viewDraftNetwork() {
  if (busy || !networkCurrent()) {
    return;
  }
  previewDraftId = loadedNetworkDraftId;
  previewGeneration = loadedNetworkGeneration;
  editRequested = false;
  accept();
}

// Reached from the Edit button, from loaded() in direct mode and again from confirmOlderDraft
// after the user agrees. The conditions are checked here each time and do not depend on the
// button's state.
void PersonalWorkingCopyDialog::editDraftNetwork() {
  if (busy || !networkCurrent() || target.kind == PersonalRepositoryTarget::None) {
    return;
  }
  // Nothing is handed over yet; the question is asynchronous and calls this method again if the
  // answer is yes.
  if (staleDraft) {
    confirmOlderDraft();
    return;
  }
  previewDraftId = loadedNetworkDraftId;
  previewGeneration = loadedNetworkGeneration;
  editNetworkId = loadedNetwork->uuid.toString(QUuid::WithoutBraces).toLower();
  editRequested = true;
  accept();
}

// Expects loadedDraft to be set, which the networkCurrent check in editDraftNetwork ensures.
// Returns as soon as the box is open; the answer is handled in the finished handler.
void PersonalWorkingCopyDialog::confirmOlderDraft() {
  // The dialog may be hidden, so the question belongs to the page.
  QWidget* owner = parentWidget() ? parentWidget() : this;
  auto* box = new QMessageBox(
      QMessageBox::Warning,
      QCoreApplication::translate("PersonalWorkingCopyDialog", "Working draft based on older HEAD"),
      staleWarning, QMessageBox::NoButton, owner);
  box->setObjectName(QStringLiteral("projectsWorkingCopyOlderHeadBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* openOlder = box->addButton(
      QCoreApplication::translate("PersonalWorkingCopyDialog", "Open older draft"), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(QCoreApplication::translate("PersonalWorkingCopyDialog", "Cancel"),
                                       QMessageBox::RejectRole);
  // Pressing Enter without reading the warning must not open the older draft.
  box->setDefaultButton(cancel);
  box->setWindowModality(Qt::WindowModal);
  // Remembers which draft the warning was about, in case another one is loaded by the time the
  // user answers.
  const PersonalWorkingCopyInfo asked = *loadedDraft;
  connect(box, &QMessageBox::finished, this, [this, box, openOlder, asked] {
    // Closing the box by any means other than the Open button counts as a refusal, and so does an
    // answer about a draft that is no longer loaded.
    if (box->clickedButton() == openOlder && draftStillLoaded(asked)) {
      // Must be cleared first, or editDraftNetwork would ask the same question again.
      staleDraft = false;
      editDraftNetwork();
      return;
    }
    // Direct mode has no list to return to, so the refusal ends the opening through reportFailure.
    // In the chooser staleDraft stays set, and the next click on Edit asks again.
    if (!chooserMode) {
      reportFailure(
          QCoreApplication::translate("PersonalWorkingCopyDialog", "Opening the older draft was cancelled."));
    }
  });
  box->open();
  // An optional hook that receives the box once it is open, while its buttons can still be used.
  if (confirmationOpened) {
    confirmationOpened(*box);
  }
}

}  // namespace velto::app
