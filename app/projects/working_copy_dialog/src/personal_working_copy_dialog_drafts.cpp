// The draft's road to a usable private draft of the branch: listing, checkout, creation, the check
// against the branch HEAD with one source update, and the replacement of an outdated draft that
// holds no edits.

#include "velto/app/projects/personal_working_copy_dialog.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace velto::app {

namespace {

// The replacement's lease only has to outlive a discard.
constexpr int kReplacementLeaseSeconds = 30;

QString revisionOrNone(const QString& revision) {
  return revision.isEmpty() ? QCoreApplication::translate("PersonalWorkingCopyDialog", "(no commits)")
                            : revision;
}

}  // namespace

void PersonalWorkingCopyDialog::start() {
  if (target.kind == PersonalRepositoryTarget::None) {
    reportFailure(QCoreApplication::translate(
        "PersonalWorkingCopyDialog", "Select a personal database in Projects → Server Inspector first."));
    return;
  }
  refresh();
}

void PersonalWorkingCopyDialog::refresh() {
  forgetLoaded();
  setBusy(true);
  setOperationStatusKey(QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Reading personal ZOFTA drafts…"));
  client->list(target, projectId, [this](const QList<PersonalWorkingCopyInfo>& drafts, const QString& error) {
    if (!error.isEmpty()) {
      setBusy(false);
      reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                "Cannot read the private drafts in your personal ZOFTA: %1")
                        .arg(error));
      return;
    }
    forgetLoaded();
    detailsLabel->clear();
    {
      const QSignalBlocker blocker(draftList);
      draftList->clear();
      for (const PersonalWorkingCopyInfo& draft : drafts) {
        if (draft.projectId != projectId || draft.branchId != branchId) {
          continue;
        }
        auto* item = new QListWidgetItem(draftList);
        item->setData(Qt::UserRole, draft.id);
        item->setData(Qt::UserRole + 1, draft.generation);
        item->setData(Qt::UserRole + 2, draft.dirty);
        rebuildRowText(item);
      }
    }
    const int rows = draftList->count();
    setOperationStatusKey(QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog",
                                            "%1 saved draft(s) for this branch in your personal ZOFTA."),
                          QString::number(rows));
    setBusy(false);
    if (rows >= 2) {
      showChooser();
      return;
    }
    chooserMode = false;
    setBusy(false);
    if (rows == 1) {
      const QSignalBlocker blocker(draftList);
      draftList->setCurrentRow(0);
      verifyDirectDraft(draftList->item(0)->data(Qt::UserRole).toString());
    } else if (projectRepositoryId == target.profile.repositoryId) {
      createDraft(selectedHead);
    } else if (!sourceEndpoint.isEmpty()) {
      checkoutBranch();
    } else {
      reportFailure(QCoreApplication::translate(
          "PersonalWorkingCopyDialog",
          "This project is not accessible through an HTTP source for checkout into the selected "
          "personal database."));
    }
  });
}

void PersonalWorkingCopyDialog::showChooser() {
  chooserMode = true;
  for (QWidget* widget : std::initializer_list<QWidget*>{draftList, detailsLabel, refreshButton, reopenButton,
                                                         viewButton, editButton, closeButtonBox}) {
    widget->show();
  }
  if (progressCallback) {
    progressCallback(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                 "Multiple saved drafts: select the one to open."),
                     false);
  }
  setOperationStatusKey(
      QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog",
                        "Multiple working drafts exist for this branch. Select the draft to view "
                        "or edit; their changes may differ."));
  setBusy(false);
  if (!isVisible()) {
    setWindowModality(Qt::WindowModal);
    open();
  }
}

void PersonalWorkingCopyDialog::checkoutBranch() {
  forgetLoaded();
  setBusy(true);
  setOperationStatusKey(
      selectedHead.isEmpty()
          ? QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Checking out unborn branch into personal ZOFTA…")
          : QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog",
                              "Transferring committed branch into personal ZOFTA…"));
  // A branch already in the personal database was checked out before: a failure later leaves it.
  client->branchHead(target, projectId, branchId, [this](const QString&, const QString& headError) {
    const bool alreadyThere = headError.isEmpty();
    client->checkoutBranchPrivately(
        target, sourceEndpoint, projectRepositoryId, projectId, projectName, branchId, selectedHead,
        [this, alreadyThere](const QString& error) {
          if (!error.isEmpty()) {
            setBusy(false);
            reportFailure(
                QCoreApplication::translate("PersonalWorkingCopyDialog", "Checkout failed: %1").arg(error));
            return;
          }
          checkoutMadeHere = !alreadyThere;
          setOperationStatusKey(
              QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Branch checked out to personal ZOFTA."));
          createDraft(selectedHead);
        });
  });
}

void PersonalWorkingCopyDialog::failAfterCheckout(const QString& text) {
  if (!checkoutMadeHere) {
    setBusy(false);
    reportFailure(text);
    return;
  }
  // The checkout this opening made holds no draft the user could open: it goes again, with
  // whatever draft was made on it, so that the personal database is left as it was.
  checkoutMadeHere = false;
  setBusy(true);
  client->request(
      target, "POST", QStringLiteral("/projects/%1/branch-ids/%2/delete").arg(projectId, branchId),
      {{QStringLiteral("expectedHead"),
        selectedHead.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(selectedHead)},
       {QStringLiteral("discardWorkingCopies"), true}},
      [this, text](const QJsonObject&, const QString& error) {
        setBusy(false);
        if (error.isEmpty()) {
          reportFailure(text + QLatin1Char(' ') +
                        QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                    "The branch this opening checked out into your "
                                                    "personal ZOFTA was removed again."));
          return;
        }
        reportFailure(text + QLatin1Char(' ') +
                      QCoreApplication::translate(
                          "PersonalWorkingCopyDialog",
                          "Its private checkout is left: branch %1 of project %2 could not be removed "
                          "from your personal ZOFTA: %3")
                          .arg(branchId, projectId, error));
      });
}

void PersonalWorkingCopyDialog::createDraft(const QString& baseRevision) {
  forgetLoaded();
  setBusy(true);
  setOperationStatusKey(QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Creating durable private draft…"));
  client->create(
      target, projectId, branchId, baseRevision,
      [this, baseRevision](const PersonalWorkingCopyInfo& draft, const QString& error) {
        if (!error.isEmpty()) {
          failAfterCheckout(QCoreApplication::translate(
                                "PersonalWorkingCopyDialog",
                                "Draft creation failed: %1. The project/branch must already exist in your "
                                "personal ZOFTA with exactly the selected HEAD. If the request timed out, "
                                "refresh the draft list before retrying: the server may have completed it.")
                                .arg(error));
          return;
        }
        if (draft.projectId != projectId || draft.branchId != branchId ||
            draft.baseRevision != baseRevision) {
          failAfterCheckout(QCoreApplication::translate(
              "PersonalWorkingCopyDialog",
              "Personal ZOFTA created a draft for a different project, branch or base. "
              "Do not edit it; refresh the repository."));
          return;
        }
        // The draft is there: the checkout is the user's now, whatever comes next.
        checkoutMadeHere = false;
        setBusy(false);
        showDraft(draft);
      });
}

void PersonalWorkingCopyDialog::verifyDirectDraft(const QString& draftId) {
  if (!ZoftaIdentity::isUuidV7(draftId)) {
    return;
  }
  forgetLoaded();
  staleDraft = false;
  staleWarning.clear();
  setBusy(true);
  setOperationStatusKey(
      QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Checking the private draft against the branch HEAD…"));
  client->reopen(target, draftId, [this](const PersonalWorkingCopyInfo& draft, const QString& error) {
    if (!error.isEmpty() || draft.projectId != projectId || draft.branchId != branchId) {
      setBusy(false);
      reportFailure(error.isEmpty() ? QCoreApplication::translate(
                                          "PersonalWorkingCopyDialog",
                                          "Reopened draft belongs to a different project or branch.")
                                    : QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                                  "Cannot reopen the private draft: %1")
                                          .arg(error));
      return;
    }
    client->branchHead(
        target, projectId, branchId, [this, draft](const QString& head, const QString& headError) {
          if (!headError.isEmpty()) {
            setBusy(false);
            reportFailure(
                QCoreApplication::translate("PersonalWorkingCopyDialog",
                                            "Cannot read the branch HEAD in your personal ZOFTA: %1")
                    .arg(headError));
            return;
          }
          checkHead(draft, head);
        });
  });
}

void PersonalWorkingCopyDialog::checkHead(const PersonalWorkingCopyInfo& draft, const QString& head) {
  const int queued = queuedLocalEdits(draft.id);
  const bool replaceable = queued == 0 && !draft.dirty;
  if (replaceable && target.profile.repositoryId != projectRepositoryId && !sourceEndpoint.isEmpty() &&
      head != selectedHead && !sourceUpdateTried) {
    sourceUpdateTried = true;
    setOperationStatusKey(
        QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog", "Updating the branch from its source repository…"));
    const QString draftId = draft.id;
    client->checkoutBranchPrivately(
        target, sourceEndpoint, projectRepositoryId, projectId, projectName, branchId, selectedHead,
        [this, draftId](const QString& error) {
          if (!error.isEmpty()) {
            detailsLabel->setText(
                QCoreApplication::translate(
                    "PersonalWorkingCopyDialog",
                    "The branch could not be updated from its source (%1). Your personal HEAD is used.")
                    .arg(error));
          }
          verifyDirectDraft(draftId);
        });
    return;
  }
  if (head == draft.baseRevision) {
    setBusy(false);
    showDraft(draft);
    return;
  }
  if (replaceable) {
    replaceStaleDraft(draft, head);
    return;
  }
  staleDraft = true;
  staleWarning =
      QCoreApplication::translate(
          "PersonalWorkingCopyDialog",
          "This private draft is based on revision %1, but the branch HEAD is now %2. Its %3 is opened "
          "on the older revision; committing it will be refused while the branch has moved on.")
          .arg(revisionOrNone(draft.baseRevision), revisionOrNone(head),
               queued >= 1
                   ? QCoreApplication::translate("PersonalWorkingCopyDialog", "unsaved queued edits are")
                   : QCoreApplication::translate("PersonalWorkingCopyDialog", "saved edits are"));
  setBusy(false);
  showDraft(draft);
}

void PersonalWorkingCopyDialog::replaceStaleDraft(const PersonalWorkingCopyInfo& draft, const QString& head) {
  setOperationStatusKey(QT_TRANSLATE_NOOP("PersonalWorkingCopyDialog",
                                          "Replacing the unmodified draft with one at the current HEAD…"));
  const QString sessionId = ZoftaIdentity::newUuidV7();
  client->acquireLease(
      target, draft.id, sessionId, kReplacementLeaseSeconds,
      [this, draft, head, sessionId](const PersonalWorkingCopyLease& lease, const QString& error) {
        if (!error.isEmpty()) {
          setBusy(false);
          reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                    "The outdated draft is in use and was not replaced: %1")
                            .arg(error));
          return;
        }
        if (lease.generation != draft.generation) {
          client->releaseLease(target, draft.id, sessionId, lease.token, [this](const QString&) {
            setBusy(false);
            reportFailure(
                QCoreApplication::translate("PersonalWorkingCopyDialog",
                                            "The draft changed while it was being replaced. Open it again."));
          });
          return;
        }
        client->discardDraft(
            target, draft.id, sessionId, lease.token, lease.generation,
            [this, head](const QString& discardError) {
              if (!discardError.isEmpty()) {
                // The lease is left to expire.
                setBusy(false);
                reportFailure(QCoreApplication::translate("PersonalWorkingCopyDialog",
                                                          "The outdated draft could not be removed: %1")
                                  .arg(discardError));
                return;
              }
              createDraft(head);
            });
      });
}

void PersonalWorkingCopyDialog::inspectDraft() {
  if (busy || !chooserMode || !draftList->currentItem()) {
    return;
  }
  verifyDirectDraft(draftList->currentItem()->data(Qt::UserRole).toString());
}

}  // namespace velto::app
