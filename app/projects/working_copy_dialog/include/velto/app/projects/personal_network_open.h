#pragma once

// The part of opening a branch for editing that runs the personal working copy dialog: the
// Projects page has found the project and branch and checked their identities, and hands over
// what the dialog needs; this builds the dialog, wires its source reads and its end, and starts
// it. On the end, the draft is handed on for editing (only while the personal database is still
// the one the dialog worked on) or for viewing, or a failure is reported; the dialog is deleted
// later in every case.

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/model/network_hydraulic.h>

#include <QString>

#include <functional>

class QWidget;

namespace velto::app {

class PersonalWorkingCopyDialog;

struct NetworkOpenInputs {
  QString projectId;
  QString branchId;
  QString branchName;
  QString headRevision;  // empty for an unborn branch
  QString sourceRepositoryId;
  QString sourceEndpoint;  // may be empty
  QString projectName;
};

struct NetworkOpenHandlers {
  std::function<void(const QString& status, bool failed)> progress;
  // `opened`: what the dialog read of the draft, for the session that opens it (none when the
  // dialog's reads were not of the draft it hands on at one generation).
  std::function<void(const QString& draftId, const QString& networkId,
                     std::shared_ptr<const PersonalOpenedDraft> opened)>
      editRequested;
  std::function<void(const model::NetworkHydraulic& network, const QString& draftId,
                     const QString& generation)>
      previewRequested;
  // The dialog was closed without a choice and without a failure reported through `progress`.
  std::function<void()> dismissed;
};

// The dialog is the page's child; the returned pointer is only valid until it finished.
PersonalWorkingCopyDialog* runPersonalWorkingCopyDialog(QWidget* page, const NetworkOpenInputs& inputs,
                                                        PersonalWorkingCopyClient::SourceGetter sourceGet,
                                                        NetworkOpenHandlers handlers);

}  // namespace velto::app
