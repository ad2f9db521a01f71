// The Projects page's network commands: opening a branch for editing (the request to the main
// window, the preparation it confirms, the working-copy dialog's end), the inspector's open of a
// HEAD or an immutable revision, and whole networks into an unborn HEAD and out of the inspected
// item. The steps themselves live in the command components; here they meet the page's selection,
// signals and network block.

#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects_client/database_access_manager.h>
#include "velto/app/projects/personal_network_open.h"
#include "velto/app/projects/project_network_open.h"
#include "velto/app/projects/project_network_summary.h"
#include "velto/app/projects/project_network_transfer.h"
#include "velto/app/projects/revision_network_overview.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/personal_repository_storage.h"
#include "velto/app/projects_client/zofta_connection.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <velto/map_server/embedded_zofta_host.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace velto::app {

namespace {

// Takes the page's selection into the network commands and brings their results back as signals,
// message boxes or text in the network block. Opening a branch has two halves, requestNetworkOpen
// and prepareNetworkOpen, with only the view keys passing between them. An import likewise starts
// by noting the HEAD it is for and goes on when the network arrives. Reads and imports finish
// later, when the selection may have changed, so each carries a generation number or a HEAD choice
// that is compared with the page's state before its result is shown there.
QString networkCommandText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// The values are matched to the struct's members by position, as in networkOpenBranch below, so a
// change in the order of members has to be repeated here.
NetworkOpenProject networkOpenProject(const ProjectPreviewData& project) {
  return {project.key,       project.projectId, project.repositoryId,
          project.sourceKey, project.name,      project.fromDatabase};
}

NetworkOpenBranch networkOpenBranch(const ProjectPreviewBranch& branch) {
  return {branch.key, branch.name, branch.headRevisionId};
}

// The database a HEAD's branch is checked out from: a remote endpoint as stored, the embedded
// host of a local data directory.
QString sourceEndpointOf(const ProjectServerProfile& profile) {
  // A connection type other than these two gives an empty endpoint.
  if (profile.connectionType == QLatin1String("remote"))
    return profile.endpoint;
  if (profile.connectionType == QLatin1String("local"))
    return map_server::embeddedZoftaEndpoint(profile.localPath, profile.personal, nullptr, nullptr);
  return QString();
}

}  // namespace

void ProjectsWidget::editProjectNetwork() {
  const ProjectPreviewData* project = currentProject();
  if (!project || !project->fromDatabase)
    return;
  // A selected project is opened directly only if it has exactly one branch, since then there is
  // nothing to choose. With none or several the code falls through to the hint at the end and does
  // not guess.
  if (selectionKind == Project) {
    if (project->branches.size() == 1) {
      requestNetworkOpen(*project, project->branches.first());
      return;
    }
  } else if (const ProjectPreviewBranch* branch = currentBranch()) {
    requestNetworkOpen(*project, *branch);
    return;
  }
  // The flag is false because this is a hint on what to do next, not a failed open.
  emit networkOpenProgress(networkCommandText(QT_TRANSLATE_NOOP(
                               "ProjectsWidget", "Select a branch in the toolbar to open its network.")),
                           false);
}

void ProjectsWidget::requestNetworkOpen(const ProjectPreviewData& project,
                                        const ProjectPreviewBranch& branch) {
  // A failure is reported and ends the request here, so networkOpenRequested is not emitted for an
  // open already known to be impossible.
  const NetworkOpenRequest request =
      networkOpenRequest(networkOpenProject(project), resolvePersonalRepositoryTarget(), profiles);
  if (!request.failure.isEmpty()) {
    emit networkOpenProgress(request.failure, true);
    return;
  }
  // Nothing is opened at this point. The two view keys are what prepareNetworkOpen searches for;
  // the labels are only passed along.
  emit networkOpenRequested(project.key, branch.key, projectContextLabel(project, profiles), branch.name,
                            request.workingName, request.remoteCheckout);
}

void ProjectsWidget::prepareNetworkOpen(const QString& project_id, const QString& branch_id) {
  // Found again by their view keys: the catalogue may have been reloaded since the request.
  std::optional<NetworkOpenProject> project;
  std::optional<NetworkOpenBranch> branch;
  for (const ProjectPreviewData& candidate : previews) {
    // Projects that do not come from a database are passed over even if the key matches, as in
    // editProjectNetwork.
    if (!candidate.fromDatabase || candidate.key != project_id)
      continue;
    project = networkOpenProject(candidate);
    for (const ProjectPreviewBranch& candidateBranch : candidate.branches) {
      if (candidateBranch.key == branch_id) {
        branch = networkOpenBranch(candidateBranch);
        break;
      }
    }
    // The first project with the key decides. If it no longer has the branch, the branch stays
    // unset and no other project is searched.
    break;
  }
  // A project or branch that was not found goes in as null, and a failure text that comes back is
  // what the user sees. The pointers lead into local optionals and are valid only until this
  // method returns.
  const NetworkOpenArguments arguments =
      prepareNetworkOpenArguments(project ? &*project : nullptr, branch ? &*branch : nullptr,
                                  resolvePersonalRepositoryTarget(), profiles);
  if (!arguments.failure.isEmpty()) {
    emit networkOpenProgress(arguments.failure, true);
    return;
  }
  NetworkOpenHandlers handlers;
  handlers.progress = [this](const QString& status, bool failed) {
    emit networkOpenProgress(status, failed);
  };
  handlers.editRequested = [this](const QString& draftId, const QString& networkId,
                                  std::shared_ptr<const PersonalOpenedDraft> opened) {
    // Stored before the signal, so a slot that runs during the emit already finds the opened draft
    // on the page.
    openedDraft = std::move(opened);
    emit draftNetworkEditRequested(draftId, networkId);
  };
  handlers.previewRequested = [this](const model::NetworkHydraulic& network, const QString& draftId,
                                     const QString& generation) {
    emit draftNetworkPreviewRequested(network, draftId, generation);
  };
  handlers.dismissed = [this] { emit networkOpenDismissed(); };
  // The initialiser is matched by position. Without a source profile checkoutSourceGet is given
  // null.
  runPersonalWorkingCopyDialog(
      this,
      {arguments.projectId, arguments.branchId, arguments.branchName, arguments.headRevisionId,
       arguments.sourceRepositoryId, arguments.sourceEndpoint, arguments.projectName},
      checkoutSourceGet(arguments.sourceProfile ? &*arguments.sourceProfile : nullptr), std::move(handlers));
}

void ProjectsWidget::openInspectedNetwork() {
  if (selectionKind == Head) {
    editProjectNetwork();
    return;
  }
  if (selectionKind != Revision)
    return;
  // May be null for a revision that has no branch to show; the dialog then opens with an empty
  // branch name.
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("projectsRevisionOpenDialog"));
  // The dialog is shown with open(), which returns at once, so it outlives this method and deletes
  // itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Open immutable revision")));
  dialog->setMinimumWidth(420);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  auto* context =
      new QLabel(networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Revision %1\nBranch: %2"))
                     .arg(selectionId, branch ? branch->name : QString()),
                 dialog);
  context->setObjectName(QStringLiteral("projectsRevisionOpenContext"));
  context->setWordWrap(true);
  context->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* readOnly = new QRadioButton(
      networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Open read-only in Distribution Monitor")),
      dialog);
  // State 1 is what fetchInspectedNetwork demands as well. Without it the read would return
  // silently, so the choice is disabled and creating a branch is preselected.
  readOnly->setEnabled(networkSummaryState == 1);
  auto* asBranch = new QRadioButton(
      networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Create branch and open for full editing")),
      dialog);
  auto* name = new QLineEdit(dialog);
  name->setObjectName(QStringLiteral("projectsRevisionOpenBranchName"));
  name->setPlaceholderText(networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "New branch name")));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->setObjectName(QStringLiteral("projectsRevisionOpenButtons"));
  QPushButton* open = buttons->button(QDialogButtonBox::Ok);
  open->setText(networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Open")));
  for (QWidget* widget :
       {static_cast<QWidget*>(context), static_cast<QWidget*>(readOnly), static_cast<QWidget*>(asBranch),
        static_cast<QWidget*>(name), static_cast<QWidget*>(buttons)})
    layout->addWidget(widget);
  (readOnly->isEnabled() ? readOnly : asBranch)->setChecked(true);

  // Open is blocked only when a branch is to be created and its name is blank: "  " keeps it
  // disabled, "  a" enables it. Read-only opening needs no name.
  const auto openRule = [asBranch, name, open] {
    open->setEnabled(!asBranch->isChecked() || !name->text().trimmed().isEmpty());
  };
  connect(asBranch, &QRadioButton::toggled, name, &QLineEdit::setEnabled);
  // The initial choice was made before the connections, so no signal will set the field's state.
  // This line and the openRule() call below do it by hand.
  name->setEnabled(asBranch->isChecked());
  connect(asBranch, &QRadioButton::toggled, dialog, openRule);
  connect(name, &QLineEdit::textChanged, dialog, openRule);
  openRule();

  // Copies of what the dialog was opened for. The members may change while it is open, and reading
  // them later would act on another revision.
  const QString projectKey = currentProjectKey;
  const QString selected = selectionId;
  connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, readOnly, name, projectKey, selected] {
    // If the page has moved on, the dialog closes without doing anything, since its text still
    // names the earlier revision.
    if (currentProjectKey != projectKey || selectionId != selected || selectionKind != Revision) {
      dialog->reject();
      return;
    }
    if (readOnly->isChecked())
      fetchInspectedNetwork(false);
    else
      openRevisionAsNewBranch(name->text());
    dialog->accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  dialog->open();
}

// Reads the network of the selected revision and passes it on as an export or a read-only preview,
// depending on forExport. Both ways share the same conditions and the same handling of errors.
void ProjectsWidget::fetchInspectedNetwork(bool forExport) {
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  // The URL is built from the project, branch, network and revision, so all of them must be known
  // first. State 1 is required because summaryNetworkId belongs to the summary.
  if (selectionKind != Revision || networkSummaryState != 1 || !ZoftaIdentity::isUuidV7(summaryNetworkId) ||
      !ZoftaIdentity::isUuidV7(selectionId) || !project || !branch)
    return;
  const ProjectServerProfile* profile = currentServer();
  const QString base = databaseApiBase(profile);
  if (base.isEmpty())
    return;
  // A remote database is read only over its own connection, never outside its tunnel.
  const std::shared_ptr<ZoftaConnection> connection =
      profile->connectionType == QLatin1String("remote") ? connectionFor(*profile) : nullptr;
  if (profile->connectionType == QLatin1String("remote") && !connection) {
    showCommandMessage(
        QMessageBox::Warning, networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Network read failed")),
        networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "The database connection is not open.")),
        QMessageBox::Ok);
    return;
  }
  // The transport gets a bare pointer, so the result handler below captures the shared connection
  // to keep it alive while the handler exists.
  const NetworkReadTransport transport = networkReadTransport(connection.get());
  // The number at the start of the read is compared with the current one at its end. A read begun
  // at 4 that ends when the counter is at 5 is dropped, without a message even if it failed.
  const int generation = networkSummaryGeneration;
  const NetworkSummaryTicket ticket{generation, [this] { return networkSummaryGeneration; }};
  const QString revision = selectionId;
  readRevisionNetwork(transport,
                      revisionNetworkUrl(base, project->projectId, branch->name, summaryNetworkId, revision),
                      summaryNetworkId, revision, ticket, this,
                      [this, generation, revision, forExport, connection](const NetworkReadResult& read) {
                        if (generation != networkSummaryGeneration || selectionKind != Revision)
                          return;
                        if (!read.network) {
                          showCommandMessage(QMessageBox::Warning, read.title, read.text, QMessageBox::Ok);
                          return;
                        }
                        if (forExport)
                          emit selectedNetworkExportRequested(*read.network);
                        else
                          emit immutableNetworkPreviewRequested(*read.network, revision);
                      });
}

// Sets either the connection or the local manager, never both: a null connection means the page's
// own manager is used. That manager is made at the first call, owned by the page and shared by
// later reads.
NetworkReadTransport ProjectsWidget::networkReadTransport(ZoftaConnection* connection) {
  if (!summaryManager)
    summaryManager = new DatabaseAccessManager(this);
  NetworkReadTransport transport;
  transport.connection = connection;
  transport.localManager = connection ? nullptr : summaryManager;
  return transport;
}

// Names a HEAD by project key and branch key, which is what selectionId holds for a HEAD. Any
// other selection gives nullopt, which compares unequal to every choice.
std::optional<ProjectsWidget::HeadImportChoice> ProjectsWidget::selectedHeadChoice() const {
  if (selectionKind != Head || currentProjectKey.isEmpty() || selectionId.isEmpty())
    return std::nullopt;
  return HeadImportChoice{currentProjectKey, selectionId};
}

// Records the outcome with its HEAD in any case, but writes to the network block only while that
// HEAD is selected. Callers may therefore use it after the selection has changed.
void ProjectsWidget::showHeadImportOutcome(const HeadImportChoice& choice, const QString& text,
                                           const QStringList& arguments) {
  headImportOutcomeFor = choice;
  headImportOutcomeText = text;
  headImportOutcomeArguments = arguments;
  if (selectedHeadChoice() == choice)
    networkOverview->setStatus({text, arguments});
}

// Remembers the HEAD before asking for a file, because the selection can change before the network
// arrives. If no HEAD is selected, an earlier request is cleared and no file is asked for.
void ProjectsWidget::beginInspectedNetworkImport() {
  if (headImportInProgress || !networkOverview->importButton->isEnabled())
    return;
  pendingHeadImport = selectedHeadChoice();
  if (pendingHeadImport)
    emit selectedHeadImportFileRequested();
}

// Only raises a flag, which the running import reads through its stopped hook. The import counts
// as running until its failed or imported hook is called.
void ProjectsWidget::stopHeadImport() {
  if (headImportInProgress)
    headImportStopped = true;
}

void ProjectsWidget::importNetworkIntoSelectedHead(model::NetworkHydraulic network, const QString& warnings) {
  // A request is used up by the first network that arrives, whether it is taken or refused. A
  // refused network is never dropped unseen: the user chose a file and is told why nothing changed.
  const std::optional<HeadImportChoice> requested = std::exchange(pendingHeadImport, std::nullopt);
  // Returns void, so the checks below can report and leave in one statement. They run from the
  // cheapest state to the catalogue, and nothing on the page is changed until all have passed.
  const auto refuse = [this](const char* reason) {
    showCommandMessage(QMessageBox::Warning,
                       networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "Network import failed")),
                       networkCommandText(reason), QMessageBox::Ok);
  };
  if (!requested)
    return refuse(QT_TRANSLATE_NOOP("ProjectsWidget",
                                    "No HEAD import was asked for. Use Import network… of an empty HEAD."));
  if (headImportInProgress)
    return refuse(QT_TRANSLATE_NOOP("ProjectsWidget", "Another import into this HEAD is still running."));
  // The HEAD is compared by both keys. If the file was asked for with branch "a" selected and "b"
  // is selected now, the network is refused and not put into "b".
  if (selectedHeadChoice() != requested)
    return refuse(QT_TRANSLATE_NOOP("ProjectsWidget",
                                    "HEAD selection changed during import. The network was not imported."));
  // A summary still being read says nothing yet; the import itself fills only an untouched draft.
  if (networkSummaryState == 1 && !summaryOnlyEmptyFirstNetwork)
    return refuse(QT_TRANSLATE_NOOP(
        "ProjectsWidget", "The selected HEAD is not an empty unborn HEAD. Existing content was preserved."));
  const ProjectPreviewData* project = currentProject();
  const ProjectPreviewBranch* branch = inspectedRevisionBranch();
  const ProjectServerProfile* profile = currentServer();
  // An empty headRevisionId is what makes the HEAD unborn. A branch with a commit is refused here
  // even if its summary was not ready for the test above.
  if (!project || !branch || !profile || !project->fromDatabase || !branch->headRevisionId.isEmpty())
    return refuse(QT_TRANSLATE_NOOP(
        "ProjectsWidget", "A network can be imported only into an empty HEAD of a database project."));
  const QString branchId = databaseBranchId(*project, *branch);
  const PersonalRepositoryTarget target = resolvePersonalRepositoryTarget();
  if (!ZoftaIdentity::isUuidV7(project->projectId) || !ZoftaIdentity::isUuidV7(branchId) ||
      target.kind == PersonalRepositoryTarget::None)
    return refuse(QT_TRANSLATE_NOOP("ProjectsWidget",
                                    "The personal database that holds this HEAD's draft is not available."));
  // Works on this method's own copy of the network, and only after the last refusal.
  prepareImportedNetwork(network, project->name);
  // Blocks a second import until it is cleared. Each path that ends the import has to reset it, as
  // both hooks below do, or later imports would be refused as still running.
  headImportInProgress = true;
  headImportStopped = false;
  updateButtons();
  // The hooks run after this method has returned, so they hold copies of the choice and not
  // references to locals.
  const HeadImportChoice choice = *requested;
  showHeadImportOutcome(choice,
                        QStringLiteral(QT_TRANSLATE_NOOP(
                            "ProjectsWidget", "Importing hydraulic network into saved private HEAD…")),
                        {});

  const auto stillSelected = [this, choice] { return selectedHeadChoice() == choice; };
  // Filled by position, the target first with the ids of project and branch. The ids were checked
  // as UUIDs above.
  HeadImportRequest request{{target, project->projectId, branchId},
                            project->repositoryId,
                            project->name,
                            sourceEndpointOf(*profile),
                            checkoutSourceGet(profile),
                            PersonalEditQueue::defaultRoot()};
  HeadImportHooks hooks;
  hooks.stillSelected = stillSelected;
  hooks.stopped = [this] { return headImportStopped; };
  // A failure that ends after the user moved on is still shown, in a box naming the HEAD it was
  // for, since that HEAD's block is no longer on screen; nothing reaches the new selection's block.
  const auto showElsewhere = [this, head = branch->name, projectName = project->name](
                                 const char* title, const NetworkStatusMessage& status) {
    // The names were copied when the import began: the project and branch pointers lead into the
    // loaded catalogue, which may be reloaded before the import ends.
    showCommandMessage(QMessageBox::Warning, networkCommandText(title),
                       networkCommandText(QT_TRANSLATE_NOOP("ProjectsWidget", "HEAD %1 of project %2: %3"))
                           .arg(head, projectName, status.translated()),
                       QMessageBox::Ok);
  };
  hooks.failed = [this, choice, stillSelected, showElsewhere](const NetworkStatusMessage& status) {
    headImportInProgress = false;
    // After a close no box is shown, the window has gone; an import that took away all it made
    // leaves no outcome either, so the HEAD reads as before. What it left stays named below it.
    if (headImportStopped && status.arguments.size() == 1) {
      // Clears the "Importing…" text recorded at the start. A stopped import whose status has more
      // than one argument goes on to the code below, where its outcome is recorded.
      headImportOutcomeFor.reset();
      return updateButtons();
    }
    if (!stillSelected() && !headImportStopped)
      showElsewhere(QT_TRANSLATE_NOOP("ProjectsWidget", "Network import failed"), status);
    // Also runs when the box was shown, so the outcome stays recorded for its HEAD.
    // showHeadImportOutcome itself keeps the text out of another selection's block.
    showHeadImportOutcome(choice, status.source, status.arguments);
    updateButtons();
  };
  hooks.imported = [this, choice, stillSelected, showElsewhere, warnings](
                       const QString&, const NetworkStatusMessage& releaseStatus) {
    headImportInProgress = false;
    // The summary that follows tells what the HEAD now holds, and what the file lost on its way in;
    // a release left unconfirmed stays.
    headImportOutcomeFor.reset();
    // Stored with the HEAD they belong to, and before the summary is refreshed below. They are
    // kept even if another item is selected by now.
    if (!warnings.isEmpty()) {
      headImportWarningsFor = choice;
      headImportWarningsText = warnings;
    }
    if (stillSelected()) {
      // The refresh comes first and the release status after it, so the status is set on the block
      // last. That call also records an outcome again after the reset above.
      refreshNetworkSummary();
      if (!releaseStatus.source.isEmpty())
        showHeadImportOutcome(choice, releaseStatus.source, releaseStatus.arguments);
    } else if (!releaseStatus.source.isEmpty()) {
      showElsewhere(QT_TRANSLATE_NOOP("ProjectsWidget", "Network import"), releaseStatus);
    }
    updateButtons();
  };
  // The network and hooks are moved and must not be used after this line. Later changes to the
  // page come from the hooks.
  importNetworkIntoHead(this, request, std::move(network), std::move(hooks));
}

// A revision is read through fetchInspectedNetwork, while a HEAD is exported from its saved draft.
void ProjectsWidget::exportInspectedNetwork() {
  if (selectionKind == Revision) {
    fetchInspectedNetwork(true);
    return;
  }
  // The ids come from the summary, so they count only if it is complete and was read from a draft.
  // In other cases the command does nothing and shows no message.
  if (selectionKind != Head || !summaryFromDraft || networkSummaryState != 1 ||
      !ZoftaIdentity::isUuidV7(summaryDraftId) || !ZoftaIdentity::isUuidV7(summaryNetworkId))
    return;
  const PersonalRepositoryTarget target = resolvePersonalRepositoryTarget();
  if (target.kind == PersonalRepositoryTarget::None)
    return;
  const int generation = networkSummaryGeneration;
  // The draft's generation goes along with its ids. The first callback tells whether the page
  // still shows the same summary of a HEAD, so a late result can be told from a current one.
  exportHeadDraftNetwork(
      this, target, summaryDraftId, summaryNetworkId, summaryDraftGeneration,
      [this, generation] { return networkSummaryGeneration == generation && selectionKind == Head; },
      [this](const std::optional<model::NetworkHydraulic>& network, const NetworkStatusMessage& failure) {
        if (network) {
          emit selectedNetworkExportRequested(*network);
          return;
        }
        networkOverview->setStatus({failure.source, failure.arguments});
        // The state leaves 1, so another export of this HEAD is turned away by the check above
        // until a summary succeeds again. updateButtons comes after, to see the new state.
        networkSummaryState = -1;
        updateButtons();
      });
}

}  // namespace velto::app
