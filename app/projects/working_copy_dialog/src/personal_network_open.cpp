#include "velto/app/projects/personal_network_open.h"
#include "velto/app/projects/personal_working_copy_dialog.h"

#include <velto/app/editing/personal_draft_edit_session.h>

#include <QCoreApplication>

#include <memory>

namespace velto::app {

namespace {

void reportOpenFailure(const NetworkOpenHandlers& handlers, const char* text) {
  if (handlers.progress) {
    handlers.progress(QCoreApplication::translate("ProjectsWidget", text), true);
  }
}

void finishNetworkOpen(PersonalWorkingCopyDialog* dialog, int result, bool failed,
                       const NetworkOpenHandlers& handlers) {
  dialog->deleteLater();
  if (result != QDialog::Accepted) {
    // A failure has told the window already; a plain dismissal must end the open too.
    if (!failed && handlers.dismissed) {
      handlers.dismissed();
    }
    return;
  }
  const auto& network = dialog->selectedPreviewNetwork();
  if (dialog->selectedEditRequested() && network) {
    // The user may have switched personal databases while the dialog ran.
    if (resolvePersonalRepositoryTarget().profile.repositoryId != dialog->targetRepositoryId()) {
      reportOpenFailure(handlers, QT_TRANSLATE_NOOP("ProjectsWidget",
                                                    "Personal database changed during opening. Try again."));
      return;
    }
    if (handlers.editRequested) {
      // The dialog found this network alone in the draft's summary and read it at the draft's
      // generation: the session that opens next starts from those reads instead of repeating them.
      const auto& draft = dialog->selectedDraft();
      std::shared_ptr<const PersonalOpenedDraft> opened;
      if (draft && draft->id == dialog->selectedPreviewDraftId() &&
          draft->generation == dialog->selectedPreviewGeneration()) {
        opened = std::make_shared<const PersonalOpenedDraft>(
            PersonalOpenedDraft{dialog->targetRepositoryId(), *draft, *network, true});
      }
      handlers.editRequested(dialog->selectedPreviewDraftId(), dialog->selectedEditNetworkId(),
                             std::move(opened));
    }
    return;
  }
  if (network) {
    if (handlers.previewRequested) {
      handlers.previewRequested(*network, dialog->selectedPreviewDraftId(),
                                dialog->selectedPreviewGeneration());
    }
    return;
  }
  reportOpenFailure(handlers,
                    QT_TRANSLATE_NOOP("ProjectsWidget", "Prepared network was not approved for editing."));
}

}  // namespace

PersonalWorkingCopyDialog* runPersonalWorkingCopyDialog(QWidget* page, const NetworkOpenInputs& inputs,
                                                        PersonalWorkingCopyClient::SourceGetter sourceGet,
                                                        NetworkOpenHandlers handlers) {
  auto failed = std::make_shared<bool>(false);
  auto progress = [failed, report = handlers.progress](const QString& text, bool failure) {
    *failed = *failed || failure;
    if (report) {
      report(text, failure);
    }
  };
  auto* dialog = new PersonalWorkingCopyDialog(inputs.projectId, inputs.branchId, inputs.branchName,
                                               inputs.headRevision, inputs.sourceRepositoryId,
                                               inputs.sourceEndpoint, inputs.projectName, page, progress);
  dialog->workingCopyClient().sourceGetter = std::move(sourceGet);
  QObject::connect(dialog, &QDialog::finished, page ? static_cast<QObject*>(page) : dialog,
                   [dialog, failed, handlers = std::move(handlers)](int result) {
                     finishNetworkOpen(dialog, result, *failed, handlers);
                   });
  dialog->start();
  return dialog;
}

}  // namespace velto::app
