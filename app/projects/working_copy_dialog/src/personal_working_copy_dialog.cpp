/*
 * Builds the dialog's widgets and keeps its texts, button states and loaded draft consistent while
 * requests run. Each step reports through setOperationStatusKey or reportFailure, which write the
 * status line and also pass the text to the optional progress callback. In direct mode a failure
 * closes the dialog, while in chooser mode it stays open for another pick. setBusy derives the
 * enabled state of the controls from the busy flag, the mode and the loaded state, so it has to
 * run again after any of these change. Texts are rebuilt from stored keys and row data, which lets
 * a language change redraw them without asking the server.
 */
#include "velto/app/projects/personal_working_copy_dialog.h"

#include <velto/app/editing/personal_edit_queue.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace velto::app {

namespace {

// Other parts of this class read and write these roles as plain Qt::UserRole, + 1 and + 2, so a
// changed number here must be changed there too.
constexpr int kDraftIdRole = Qt::UserRole;
constexpr int kGenerationRole = Qt::UserRole + 1;
constexpr int kModifiedRole = Qt::UserRole + 2;

}  // namespace

WorkingCopyCloseButtonBox::WorkingCopyCloseButtonBox(QWidget* parent)
    : QDialogButtonBox(QDialogButtonBox::Close, parent) {
  refreshText();
}

// Looks the text up under the dialog's translation context instead of Qt's own, so the button
// follows the application's translations.
void WorkingCopyCloseButtonBox::refreshText() {
  if (QPushButton* close = button(QDialogButtonBox::Close)) {
    close->setText(QCoreApplication::translate("PersonalWorkingCopyDialog", "Close"));
  }
}

void WorkingCopyCloseButtonBox::changeEvent(QEvent* event) {
  // The base class goes first because on a language change it puts Qt's standard text back on the
  // button; refreshText must have the last word.
  QDialogButtonBox::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    refreshText();
  }
}

// The target is resolved once here, and the requests use that stored result. Inside the body the
// parameter names hide the members, and progressCallback has already been moved from, so code that
// needs the members belongs in a helper method such as buildWidgets. The client is a child of the
// dialog and is deleted with it.
PersonalWorkingCopyDialog::PersonalWorkingCopyDialog(const QString& projectId, const QString& branchId,
                                                     const QString& branchName, const QString& selectedHead,
                                                     const QString& projectRepositoryId,
                                                     const QString& sourceEndpoint,
                                                     const QString& projectName, QWidget* parent,
                                                     ProgressCallback progressCallback)
    : QDialog(parent),
      projectId(projectId),
      branchId(branchId),
      branchName(branchName),
      selectedHead(selectedHead),
      projectRepositoryId(projectRepositoryId),
      sourceEndpoint(sourceEndpoint),
      projectName(projectName),
      progressCallback(std::move(progressCallback)),
      target(resolvePersonalRepositoryTarget()),
      client(new PersonalWorkingCopyClient(this)) {
  buildWidgets();
  refreshStaticText();
  // Runs after the list and buttons exist, since setBusy dereferences them, and gives them their
  // first enabled state.
  setBusy(false);
  constructed = true;
}

void PersonalWorkingCopyDialog::buildWidgets() {
  setObjectName(QStringLiteral("projectsWorkingCopiesDialog"));
  resize(580, 360);
  auto* layout = new QVBoxLayout(this);
  headerLabel = new QLabel(this);
  headerLabel->setWordWrap(true);
  // Lets the user select and copy the text, which is handy for the ids shown in detailsLabel.
  headerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  statusLabel = new QLabel(this);
  statusLabel->setObjectName(QStringLiteral("projectsWorkingCopiesStatus"));
  statusLabel->setWordWrap(true);
  draftList = new QListWidget(this);
  draftList->setObjectName(QStringLiteral("projectsWorkingCopiesList"));
  // Every row is one line of the same form: a thousand drafts need no per-row size measuring.
  draftList->setUniformItemSizes(true);
  detailsLabel = new QLabel(this);
  detailsLabel->setObjectName(QStringLiteral("projectsWorkingCopyDetails"));
  detailsLabel->setWordWrap(true);
  detailsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  introLabel = new QLabel(this);
  introLabel->setWordWrap(true);
  refreshButton = new QPushButton(this);
  refreshButton->setObjectName(QStringLiteral("projectsWorkingCopiesRefresh"));
  reopenButton = new QPushButton(this);
  reopenButton->setObjectName(QStringLiteral("projectsWorkingCopiesReopen"));
  viewButton = new QPushButton(this);
  viewButton->setObjectName(QStringLiteral("projectsWorkingCopiesViewNetwork"));
  editButton = new QPushButton(this);
  editButton->setObjectName(QStringLiteral("projectsWorkingCopiesEditNetwork"));
  closeButtonBox = new WorkingCopyCloseButtonBox(this);

  layout->addWidget(headerLabel);
  layout->addWidget(statusLabel);
  // Stretch 1 gives the list the spare height when the dialog grows.
  layout->addWidget(draftList, 1);
  layout->addWidget(detailsLabel);
  layout->addWidget(introLabel);
  auto* draftRow = new QHBoxLayout;
  draftRow->addWidget(refreshButton);
  draftRow->addWidget(reopenButton);
  layout->addLayout(draftRow);
  auto* networkRow = new QHBoxLayout;
  networkRow->addWidget(viewButton);
  networkRow->addWidget(editButton);
  layout->addLayout(networkRow);
  layout->addWidget(closeButtonBox);

  // Only the texts exist until the chooser needs the rest.
  for (QWidget* widget : std::initializer_list<QWidget*>{draftList, detailsLabel, refreshButton, reopenButton,
                                                         viewButton, editButton, closeButtonBox}) {
    widget->hide();
  }

  connect(closeButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
  connect(reopenButton, &QPushButton::clicked, this, [this] { inspectDraft(); });
  connect(viewButton, &QPushButton::clicked, this, [this] { viewDraftNetwork(); });
  connect(editButton, &QPushButton::clicked, this, [this] { editDraftNetwork(); });
  // Fires on user selection and on unblocked changes from code. Code that fills the list or
  // selects a row while a draft is being loaded must block the list's signals, or this handler
  // drops that draft and its stale warning.
  connect(draftList, &QListWidget::currentRowChanged, this, [this](int) {
    // Another row: what was verified belongs to the previous one.
    forgetLoaded();
    staleDraft = false;
    staleWarning.clear();
    // Passes the flag unchanged; the call is only there to recompute the buttons for the new row.
    setBusy(busy);
  });
}

// Clears the draft and its network as one unit, so no network outlives the draft it was checked
// against. staleDraft is left alone on purpose of order: checkHead sets it just before showDraft,
// which calls this method.
void PersonalWorkingCopyDialog::forgetLoaded() {
  loadedDraft.reset();
  loadedNetwork.reset();
  loadedNetworkDraftId.clear();
  loadedNetworkGeneration.clear();
}

// True only when the loaded network was read from the loaded draft at the same generation. A
// network read at generation 4 does not count once the draft is held at generation 5.
bool PersonalWorkingCopyDialog::networkCurrent() const {
  return loadedDraft && loadedNetwork && loadedNetworkDraftId == loadedDraft->id &&
         loadedNetworkGeneration == loadedDraft->generation;
}

// Reply handlers compare the draft they asked about with the loaded one; a different id or
// generation means the reply is out of date.
bool PersonalWorkingCopyDialog::draftStillLoaded(const PersonalWorkingCopyInfo& draft) const {
  return loadedDraft && loadedDraft->id == draft.id && loadedDraft->generation == draft.generation;
}

void PersonalWorkingCopyDialog::setBusy(bool flag) {
  busy = flag;
  // Outside chooser mode the controls stay disabled even when idle, because the direct path runs
  // without user input.
  const bool idleChooser = !busy && chooserMode;
  const bool view = idleChooser && networkCurrent();
  draftList->setEnabled(idleChooser);
  refreshButton->setEnabled(idleChooser);
  reopenButton->setEnabled(idleChooser && draftList->currentRow() >= 0);
  viewButton->setEnabled(view);
  // Editing needs a personal database as well as a verified network; viewing needs only the
  // network.
  editButton->setEnabled(view && target.kind != PersonalRepositoryTarget::None);
}

void PersonalWorkingCopyDialog::setOperationStatus(const QString& text) {
  statusLabel->setText(text);
  if (progressCallback) {
    progressCallback(text, false);
  }
}

// The key is kept as a bare pointer and translated again later, so it must outlive the dialog:
// pass a string literal, not the data of a temporary.
void PersonalWorkingCopyDialog::setOperationStatusKey(const char* key, const QString& argument) {
  statusKey = key;
  statusArgument = argument;
  refreshOperationStatus();
}

void PersonalWorkingCopyDialog::refreshOperationStatus() {
  if (!statusKey) {
    return;
  }
  QString text = QCoreApplication::translate("PersonalWorkingCopyDialog", statusKey);
  // Null means the text has no placeholder; an empty but non-null argument is still substituted.
  // With the argument "3", "%1 saved draft(s)…" becomes "3 saved draft(s)…".
  if (!statusArgument.isNull()) {
    text = text.arg(statusArgument);
  }
  // Goes through the progress callback as well, so a language change sends the current status to
  // the caller again in the new language.
  setOperationStatus(text);
}

void PersonalWorkingCopyDialog::reportFailure(const QString& text) {
  // A failure text may come from a service: it is never translated again.
  statusKey = nullptr;
  statusArgument = QString();
  statusLabel->setText(text);
  if (progressCallback) {
    // The second argument is true for failures and false for ordinary progress.
    progressCallback(text, true);
  }
  if (!chooserMode) {
    reject();
    return;
  }
  // After a failure in the chooser nothing counts as verified, so View and Edit stay disabled
  // until a draft is reopened.
  forgetLoaded();
  setBusy(false);
}

// Uses nothing but the item's roles, which must be set first. Id "d1", generation "7" and modified
// true give "d1 · generation 7 · modified". The multi-argument arg() replaces all markers in one
// pass, so a percent sign inside a value is not taken for a marker.
void PersonalWorkingCopyDialog::rebuildRowText(QListWidgetItem* item) const {
  item->setText(QCoreApplication::translate("PersonalWorkingCopyDialog", "%1 · generation %2%3")
                    .arg(item->data(kDraftIdRole).toString(), item->data(kGenerationRole).toString(),
                         item->data(kModifiedRole).toBool()
                             ? QCoreApplication::translate("PersonalWorkingCopyDialog", " · modified")
                             : QString()));
}

void PersonalWorkingCopyDialog::refreshDraftDetailsText() {
  if (!loadedDraft) {
    return;
  }
  const PersonalWorkingCopyInfo& draft = *loadedDraft;
  QString text = QCoreApplication::translate(
                     "PersonalWorkingCopyDialog",
                     "Draft UUIDv7: %1\nSession: %2\nBase revision: %3\nGeneration: %4\nSaved changes: "
                     "%5\nLoaded candidate records: %6")
                     .arg(draft.id, draft.sessionId,
                          draft.baseRevision.isEmpty()
                              ? QCoreApplication::translate("PersonalWorkingCopyDialog", "Unborn")
                              : draft.baseRevision,
                          draft.generation,
                          draft.dirty ? QCoreApplication::translate("PersonalWorkingCopyDialog", "Yes")
                                      : QCoreApplication::translate("PersonalWorkingCopyDialog", "None"),
                          QString::number(draft.changes.size()));
  // The network part appears only after loaded() has stored a matching network; showDraft calls
  // this earlier and gets the draft part alone.
  if (networkCurrent()) {
    const model::NetworkHydraulic& network = *loadedNetwork;
    text +=
        QCoreApplication::translate(
            "PersonalWorkingCopyDialog",
            "\n\nVerified hydraulic network: %1\nNetwork UUIDv7: %2\nJunctions: %3 · Pipes: %4 · "
            "Reservoirs: %5 · Tanks: %6")
            .arg(network.name, network.uuid.toString(QUuid::WithoutBraces).toLower(),
                 QString::number(network.nodes_junctions.size()), QString::number(network.links_pipes.size()),
                 QString::number(network.nodes_reservoirs.size()),
                 QString::number(network.nodes_tanks.size()));
  }
  detailsLabel->setText(text);
}

void PersonalWorkingCopyDialog::refreshStaticText() {
  setWindowTitle(
      QCoreApplication::translate("PersonalWorkingCopyDialog", "Open hydraulic network in editor"));
  headerLabel->setText(QCoreApplication::translate("PersonalWorkingCopyDialog", "Project: %1\nBranch: %2")
                           .arg(projectName, branchName));
  introLabel->setText(QCoreApplication::translate(
      "PersonalWorkingCopyDialog",
      "Opening the project's working network. Supported changes will be autosaved to a private ZOFTA "
      "draft. This does not create a commit."));
  refreshButton->setText(QCoreApplication::translate("PersonalWorkingCopyDialog", "Refresh drafts"));
  reopenButton->setText(QCoreApplication::translate("PersonalWorkingCopyDialog", "Reopen selected draft"));
  viewButton->setText(
      QCoreApplication::translate("PersonalWorkingCopyDialog", "View in Distribution Monitor"));
  editButton->setText(
      QCoreApplication::translate("PersonalWorkingCopyDialog", "Edit in Distribution Editor"));
  closeButtonBox->refreshText();
  for (int row = 0; row < draftList->count(); ++row) {
    rebuildRowText(draftList->item(row));
  }
  if (loadedDraft) {
    refreshDraftDetailsText();
  }
  refreshOperationStatus();
}

void PersonalWorkingCopyDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Before construction ends the labels may not exist yet, and refreshStaticText dereferences
  // them.
  if (event->type() == QEvent::LanguageChange && constructed) {
    refreshStaticText();
  }
}

// checkHead relies on this count: above zero, an outdated draft is kept and opened with a warning
// instead of being replaced.
int PersonalWorkingCopyDialog::queuedLocalEdits(const QString& draftId) const {
  const QUuid repository(target.profile.repositoryId);
  const QUuid draft(draftId);
  // The queue answers -1 for a missing root or id: that counts as nothing queued here.
  return std::max(
      0, PersonalEditQueue::pendingTransactionFileCount(PersonalEditQueue::defaultRoot(), repository, draft));
}

}  // namespace velto::app
