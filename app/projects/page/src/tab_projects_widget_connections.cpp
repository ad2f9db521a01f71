// The connection editor, the new-connection form, the personal working database and the removal
// of connections. Profile writes are all-or-nothing: the list is copied first and put back when
// the store refuses the write.

#include "zofta_rest_support.h"

#include "velto/app/projects/database_connection_editor.h"
#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/projects_dock_blocks.h"
#include "velto/app/projects/projects_dock_pages.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/project_server_profile_storage.h"
#include "velto/app/projects_client/project_source_reader.h"
#include "velto/app/projects_client/project_source_writer.h"
#include "velto/app/projects_client/zofta_connection.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <velto/app/live_ui_text.h>
#include <velto/app/tunnel/wireguard_profile_import.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/config/gui_config_store.h>
#include <velto/map_server/embedded_zofta_host.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace velto::app {

namespace {

void setCheckedQuietly(QCheckBox* box, bool checked) {
  const QSignalBlocker blocker(box);
  box->setChecked(checked);
}

QNetworkRequest personalRequest(const QString& url) {
  QNetworkRequest request{QUrl(url)};
  request.setTransferTimeout(8000);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  return request;
}

QString connectionsText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

void selectItemByData(QComboBox* combo, const QString& data) {
  const int index = combo->findData(data);
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

}  // namespace

QWidget* ProjectsWidget::buildConnectionEditor(QWidget* parent) {
  connectionEditor = new DatabaseInspectorConnection(defaultLocalZoftaPath(), parent);
  previewStatus = connectionEditor->statusLabel;
  refreshButton = connectionEditor->refreshButton;
  serverOptions = connectionEditor->optionsWidget;
  personalCheckbox = connectionEditor->personalCheck;
  deleteConnectionButton = connectionEditor->deleteButton;
  // The lock's own tool tip outlives the editor's language routine, which runs before it.
  velto::app::LiveUiText::bind(personalCheckbox, [this] { refreshPersonalCheckboxLock(); });
  connect(connectionEditor->kindCombo, &QComboBox::currentIndexChanged, this,
          [this] { updateSourceFields(); });
  connect(connectionEditor->browseButton, &QPushButton::clicked, this, [this] { chooseDataDirectory(); });
  connect(connectionEditor->endpointEdit, &QLineEdit::editingFinished, this,
          &ProjectsWidget::applyInspectorEdits);
  connect(connectionEditor->wireGuardCombo, &QComboBox::activated, this, [this](int index) {
    applyWireGuardChoice(connectionEditor->wireGuardCombo->itemData(index).toString());
  });
  connect(connectionEditor->importWireGuardButton, &QPushButton::clicked, this, [this] {
    const QPointer<ProjectsWidget> page(this);
    velto::app::importWireGuardProfileFromFile(this, [page](const QString& profileId) {
      if (page)
        page->applyWireGuardChoice(profileId);
    });
  });
  connect(connectionEditor->verifyButton, &QPushButton::clicked, this, &ProjectsWidget::verifyRepository);
  connect(connectionEditor->pathEdit, &QLineEdit::editingFinished, this,
          &ProjectsWidget::applyInspectorEdits);
  connect(connectionEditor->authCombo, &QComboBox::currentIndexChanged, this,
          &ProjectsWidget::applyInspectorEdits);
  return connectionEditor;
}

void ProjectsWidget::connectConnectionEditor() {
  connect(addConnectionButton, &QPushButton::clicked, this, &ProjectsWidget::createServer);
  connect(emptyAddDatabaseButton, &QPushButton::clicked, this, &ProjectsWidget::createServer);
  connect(databaseInspector->saveProfileButton, &QPushButton::clicked, this, &ProjectsWidget::saveNewSource);
  // The new connection's name is typed in either place; the overview side follows user edits only,
  // so the two copies do not chase each other.
  connect(connectionEditor->nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (selectionKind == NewConnection)
      databaseOverview->nameEdit->setText(text);
  });
  connect(databaseOverview->nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (selectionKind == NewConnection)
      connectionEditor->nameEdit->setText(text);
  });
  connect(databaseInspector->discardProfileButton, &QPushButton::clicked, this,
          &ProjectsWidget::cancelNewSource);
  for (ProjectsInspectorOverview* overview : {static_cast<ProjectsInspectorOverview*>(databaseOverview),
                                              static_cast<ProjectsInspectorOverview*>(projectOverview),
                                              static_cast<ProjectsInspectorOverview*>(branchOverview)}) {
    connect(overview->nameEdit, &QLineEdit::editingFinished, this, &ProjectsWidget::applyInspectorEdits);
    connect(overview->tagsEdit, &QLineEdit::editingFinished, this, &ProjectsWidget::applyInspectorEdits);
    connect(overview->descriptionEdit, &QTextEdit::textChanged, this, &ProjectsWidget::applyInspectorEdits);
  }
}

void ProjectsWidget::chooseDataDirectory() {
  auto* dialog = new QFileDialog(this, connectionsText("Select ZOFTA data directory"),
                                 connectionEditor->pathEdit->text());
  dialog->setObjectName(QStringLiteral("projectsDataDirectoryDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& directory) {
    if (directory.isEmpty())
      return;
    connectionEditor->pathEdit->setText(directory);
    applyInspectorEdits();
  });
  dialog->open();
}

void ProjectsWidget::presentConnectionEditor() {
  DatabaseInspectorConnection& editor = *connectionEditor;
  const ProjectServerProfile* profile = selectionKind == Database ? currentServer() : nullptr;
  if (profile) {
    {
      const QSignalBlocker kind(editor.kindCombo);
      selectItemByData(editor.kindCombo, profile->connectionType);
    }
    {
      const QSignalBlocker personal(editor.personalCheck);
      editor.personalCheck->setChecked(profile->personal);
    }
    {
      // Filling is never an edit: the fields stay silent.
      const QSignalBlocker endpoint(editor.endpointEdit);
      const QSignalBlocker path(editor.pathEdit);
      editor.endpointEdit->setText(profile->endpoint);
      editor.pathEdit->setText(profile->localPath);
    }
    if (editor.loadedProfileId != profile->repositoryId ||
        editor.wireguardProfileId() != profile->wireGuardProfileId) {
      editor.loadedProfileId = profile->repositoryId;
      editor.reloadWireGuardProfiles(profile->wireGuardProfileId);
      editor.wireGuardGroup->setCollapsed(profile->wireGuardProfileId.isEmpty());
    }
    const QSignalBlocker auth(editor.authCombo);
    selectItemByData(editor.authCombo, profile->authMode);
  } else {
    editor.loadedProfileId.clear();
  }
  editor.nameEdit->setVisible(selectionKind == NewConnection);
  editor.deleteButton->setVisible(profile != nullptr);
  updateSourceFields();
}

void ProjectsWidget::updateSourceFields() {
  DatabaseInspectorConnection& editor = *connectionEditor;
  const bool form = selectionKind == NewConnection;
  const bool editable = selectionKind == Database || form;
  editor.optionsWidget->setVisible(editable);
  if (editable) {
    const bool busy = writer->isBusy();
    const bool local = editor.kindCombo->currentData().toString() == QLatin1String("local");
    editor.kindCombo->setEnabled(form);
    editor.remoteWidget->setVisible(!local);
    editor.localWidget->setVisible(local);
    editor.wireGuardCombo->setEnabled(!busy);
    editor.importWireGuardButton->setEnabled(!busy);
    editor.verifyButton->setEnabled(!form && !busy);
    editor.personalCheck->setVisible(!form);
    const ProjectServerProfile* profile = currentServer();
    // A pending connection cannot be personal before its identity is verified.
    editor.personalCheck->setEnabled(!busy && !(profile && profile->pending));
  }
  refreshPersonalCheckboxLock();
}

void ProjectsWidget::applyWireGuardChoice(const QString& profileId) {
  connectionEditor->reloadWireGuardProfiles(profileId);
  connectionEditor->wireGuardGroup->setCollapsed(profileId.isEmpty());
  if (selectionKind == NewConnection) {
    // A running check of the form was made for the old tunnel.
    ++newSourceGeneration;
    setNewSourceCreateEnabled(true);
  } else {
    applyInspectorEdits();
  }
  updateSourceFields();
}

void ProjectsWidget::createServer() {
  if (writer->isBusy())
    return;
  ++newSourceGeneration;
  selectionKind = NewConnection;
  selectionId.clear();
  updateConnectionStatus();
  {
    const bool wasPopulating = populatingInspector;
    populatingInspector = true;
    selectTreeItem(projectsTree, QString(), false);
    selectTreeItem(editableHeadsTree, QString(), false);
    DatabaseInspectorConnection& editor = *connectionEditor;
    const QSignalBlocker kind(editor.kindCombo);
    const QSignalBlocker auth(editor.authCombo);
    editor.kindCombo->setCurrentIndex(0);
    editor.nameEdit->clear();
    editor.endpointEdit->clear();
    editor.reloadWireGuardProfiles(QString());
    editor.wireGuardGroup->setCollapsed(true);
    setNewSourceCreateEnabled(true);
    editor.authCombo->setCurrentIndex(0);
    clearNewSourceOverview();
    populatingInspector = wasPopulating;
  }
  updateInspector();
  connectionEditor->pathEdit->setText(defaultLocalZoftaPath());
  updateSourceFields();
  inspectorDock->show();
  connectionEditor->nameEdit->setFocus();
}

bool ProjectsWidget::newSourceFormOpen(int generation) const {
  return generation == newSourceGeneration && selectionKind == NewConnection;
}

void ProjectsWidget::saveNewSource() {
  if (selectionKind != NewConnection)
    return;
  DatabaseInspectorConnection& editor = *connectionEditor;
  const QString name = editor.nameEdit->text().trimmed();
  if (name.isEmpty()) {
    showCommandMessage(QMessageBox::Warning, connectionsText("Invalid name"),
                       connectionsText("Enter a database name."), QMessageBox::Ok);
    editor.nameEdit->setFocus();
    return;
  }
  for (const ProjectServerProfile& existing : profiles) {
    if (existing.name.compare(name, Qt::CaseInsensitive) == 0) {
      showCommandMessage(QMessageBox::Warning, connectionsText("Already exists"),
                         connectionsText("Choose a different database name."), QMessageBox::Ok);
      return;
    }
  }
  ProjectServerProfile profile;
  profile.repositoryId = ZoftaIdentity::newUuidV7();
  profile.pending = true;
  profile.name = name;
  profile.connectionType = editor.kindCombo->currentData().toString();
  profile.description = newSourceDescription();
  profile.tags = parseTags(newSourceTags());
  profile.visible = true;
  profile.personal = false;
  if (profile.connectionType != QLatin1String("local")) {
    profile.authMode = editor.authCombo->currentData().toString();
    profile.endpoint = editor.endpointEdit->text().trimmed();
    profile.wireGuardProfileId = editor.wireguardProfileId();
    if (profile.endpoint.isEmpty() || !rest::acceptableEndpoint(profile.endpoint)) {
      showCommandMessage(
          QMessageBox::Warning, connectionsText("Invalid database URL"),
          connectionsText(
              "Enter an http:// or https:// URL with a host, without credentials, query or fragment."),
          QMessageBox::Ok);
      editor.endpointEdit->setFocus();
      return;
    }
    const int generation = ++newSourceGeneration;
    setNewSourceCreateEnabled(false);
    probeRepository(repositoryRequest(profile.endpoint), profile.wireGuardProfileId, this,
                    [this, profile, generation](const RepositoryProbeResult& probe) {
                      finishNewSourceProbe(profile, generation, probe);
                    });
    return;
  }
  profile.authMode = QStringLiteral("None");
  profile.localPath = QDir::cleanPath(editor.pathEdit->text().trimmed());
  if (profile.localPath.isEmpty() || QDir::isRelativePath(profile.localPath)) {
    showCommandMessage(QMessageBox::Warning, connectionsText("Invalid directory"),
                       connectionsText("Enter an absolute path for the local ZOFTA data directory."),
                       QMessageBox::Ok);
    editor.pathEdit->setFocus();
    return;
  }
  for (const ProjectServerProfile& existing : profiles) {
    if (existing.connectionType == QLatin1String("local") &&
        QDir::cleanPath(existing.localPath) == profile.localPath) {
      showCommandMessage(QMessageBox::Information, connectionsText("Database already configured"),
                         connectionsText("This local data directory is already configured."),
                         QMessageBox::Ok);
      return;
    }
  }
  QString id;
  QString error;
  const QString base = velto::map_server::embeddedZoftaEndpoint(profile.localPath, false, &id, &error);
  if (!base.isEmpty() && ZoftaIdentity::isUuidV7(id)) {
    profile.repositoryId = id;
    profile.pending = false;
    persistNewSource(profile);
    return;
  }
  const int generation = newSourceGeneration;
  QPointer<ProjectsWidget> page(this);
  showCommandMessage(
      QMessageBox::Question, connectionsText("Embedded database unavailable"),
      connectionsText("The local database could not be opened: %1\n\nSave this connection as pending?")
          .arg(error),
      QMessageBox::Yes | QMessageBox::No, [page, profile, generation](QMessageBox::StandardButton button) {
        if (page && button == QMessageBox::Yes && page->newSourceFormOpen(generation))
          page->persistNewSource(profile);
      });
}

void ProjectsWidget::finishNewSourceProbe(ProjectServerProfile profile, int generation,
                                          const RepositoryProbeResult& probe) {
  if (!newSourceFormOpen(generation))
    return;
  setNewSourceCreateEnabled(true);
  if (!probe.succeeded || probe.httpStatus != 200) {
    if (probe.httpStatus == 0) {
      QPointer<ProjectsWidget> page(this);
      showCommandMessage(QMessageBox::Question, connectionsText("Database unreachable"),
                         connectionsText("Could not reach the database at %1 (%2).")
                                 .arg(profile.endpoint, probe.errorString) +
                             connectionsText("\n\nSave it as an unverified pending connection anyway?"),
                         QMessageBox::Yes | QMessageBox::No,
                         [page, profile, generation](QMessageBox::StandardButton button) {
                           if (page && button == QMessageBox::Yes && page->newSourceFormOpen(generation))
                             page->persistNewSource(profile);
                         });
      return;
    }
    showCommandMessage(
        QMessageBox::Warning, connectionsText("ZOFTA verification failed"),
        connectionsText("The endpoint responded with HTTP %1 (%2), but its repository identity "
                        "could not be verified. Check the URL or server configuration.")
            .arg(probe.httpStatus)
            .arg(probe.errorString),
        QMessageBox::Ok);
    return;
  }
  const QJsonDocument document = QJsonDocument::fromJson(probe.body);
  const QJsonObject object = document.object();
  const QString id = document.isObject() ? object.value(QLatin1String("repositoryId")).toString() : QString();
  const QString incompatible = document.isObject() ? ModelCodecCompatibility::error(object)
                                                   : connectionsText("Missing ZOFTA identity response.");
  if (!incompatible.isEmpty()) {
    showCommandMessage(QMessageBox::Warning, connectionsText("Incompatible MODEL codec"), incompatible,
                       QMessageBox::Ok);
    return;
  }
  if (!ZoftaIdentity::isUuidV7(id)) {
    showCommandMessage(QMessageBox::Warning, connectionsText("Invalid ZOFTA identity"),
                       connectionsText("The endpoint did not return a valid repository UUIDv7."),
                       QMessageBox::Ok);
    return;
  }
  profile.repositoryId = id;
  profile.pending = false;
  persistNewSource(profile);
}

void ProjectsWidget::persistNewSource(ProjectServerProfile profile) {
  for (const ProjectServerProfile& existing : profiles) {
    if (existing.repositoryId == profile.repositoryId && !profile.pending) {
      if ((existing.endpoint == profile.endpoint &&
           existing.wireGuardProfileId == profile.wireGuardProfileId) ||
          profile.connectionType != QLatin1String("remote")) {
        select(Database, existing.repositoryId);
        return;
      }
      const int generation = newSourceGeneration;
      QPointer<ProjectsWidget> page(this);
      const QString id = profile.repositoryId;
      const QString endpoint = profile.endpoint;
      const QString tunnel = profile.wireGuardProfileId;
      showCommandMessage(
          QMessageBox::Question, connectionsText("Database already configured"),
          connectionsText(
              "This repository UUIDv7 is already configured as '%1'. Update its connection settings "
              "for %2?")
              .arg(existing.name, profile.endpoint),
          QMessageBox::Yes | QMessageBox::No,
          [page, id, endpoint, tunnel, generation](QMessageBox::StandardButton button) {
            if (page && button == QMessageBox::Yes && page->newSourceFormOpen(generation))
              page->updateNewSourceSettings(id, endpoint, tunnel);
          });
      return;
    }
    if (profile.pending && existing.connectionType == profile.connectionType &&
        existing.endpoint == profile.endpoint && existing.localPath == profile.localPath) {
      const QString id = existing.repositoryId;
      showCommandMessage(QMessageBox::Information, connectionsText("Database already configured"),
                         connectionsText("This database endpoint is already configured."), QMessageBox::Ok);
      select(Database, id);
      return;
    }
  }
  profiles.append(profile);
  if (!saveProjectServerProfiles(profiles)) {
    profiles.removeLast();
    reportServerSaveFailure();
    return;
  }
  populateProjectTree();
  updateEmptyState();
  select(Database, profile.repositoryId);
  startSource(profile);
}

void ProjectsWidget::updateNewSourceSettings(const QString& repositoryId, const QString& endpoint,
                                             const QString& wireGuardProfileId) {
  ProjectServerProfile* profile = profileFor(repositoryId);
  if (!profile)
    return;
  const ProjectServerProfile kept = *profile;
  profile->endpoint = endpoint;
  profile->wireGuardProfileId = wireGuardProfileId;
  if (!saveProjectServerProfiles(profiles)) {
    *profileFor(repositoryId) = kept;
    reportServerSaveFailure();
    return;
  }
  const ProjectServerProfile updated = *profileFor(repositoryId);
  resetSource(repositoryId);
  startSource(updated);
  select(Database, repositoryId);
}

void ProjectsWidget::cancelNewSource() {
  if (selectionKind != NewConnection)
    return;
  // Probe results and questions of the form become void.
  ++newSourceGeneration;
  selectionKind = None;
  selectionId.clear();
  inspectorDock->hide();
  updateInspector();
  updateButtons();
}

void ProjectsWidget::verifyRepository() {
  const ProjectServerProfile* current = currentServer();
  if (selectionKind != Database || !current || current->connectionType == QLatin1String("local"))
    return;
  const ProjectServerProfile profile = *current;
  QPointer<ProjectsWidget> page(this);
  auto done = [page, profile](const RepositoryProbeResult& probe) {
    if (page)
      page->finishRepositoryVerification(profile, probe);
  };
  const QNetworkRequest request = repositoryRequest(profile.endpoint);
  const auto found = sources.find(profile.repositoryId);
  if (found != sources.end() && found->second->connection)
    found->second->connection->verify(request, done);
  else
    probeRepository(request, profile.wireGuardProfileId, this, done);
}

void ProjectsWidget::finishRepositoryVerification(const ProjectServerProfile& profile,
                                                  const RepositoryProbeResult& probe) {
  // A reply for another database, or for settings changed meanwhile, is dropped.
  const ProjectServerProfile* current = currentServer();
  if (selectionKind != Database || !current || current->repositoryId != profile.repositoryId ||
      current->endpoint != profile.endpoint || current->wireGuardProfileId != profile.wireGuardProfileId)
    return;
  const QJsonObject object = QJsonDocument::fromJson(probe.body).object();
  const QString id = object.value(QLatin1String("repositoryId")).toString();
  QString error;
  if (!probe.succeeded || probe.httpStatus != 200)
    error = connectionsText("HTTP %1 (%2)").arg(probe.httpStatus).arg(probe.errorString);
  else if (!ZoftaIdentity::isUuidV7(id) || (!profile.pending && profile.repositoryId != id))
    error = connectionsText("Invalid ZOFTA identity");
  else
    error = ModelCodecCompatibility::error(object);
  if (!error.isEmpty()) {
    showCommandMessage(QMessageBox::Warning, connectionsText("ZOFTA verification failed"), error,
                       QMessageBox::Ok);
    return;
  }
  if (profile.pending) {
    promoteVerifiedSource(profile.repositoryId, id);
    const ProjectServerProfile* promoted = currentServer();
    if (!promoted || promoted->pending || promoted->repositoryId != id)
      return;
  }
  showCommandMessage(QMessageBox::Information, connectionsText("Verify repository"),
                     connectionsText("Verified repository %1").arg(id), QMessageBox::Ok);
}

void ProjectsWidget::setNewSourceCreateEnabled(bool enabled) {
  databaseInspector->saveProfileButton->setEnabled(enabled);
}

void ProjectsWidget::clearNewSourceOverview() {
  databaseOverview->present(QString(), QStringList(), QString(), QString(), true, true);
}

QString ProjectsWidget::newSourceDescription() const {
  return databaseOverview->descriptionEdit->toPlainText();
}

QString ProjectsWidget::newSourceTags() const {
  return databaseOverview->tagsEdit->text();
}

void ProjectsWidget::reportServerSaveFailure() {
  showCommandMessage(
      QMessageBox::Warning, QCoreApplication::translate("ProjectsWidget", "Cannot save database profiles"),
      QCoreApplication::translate(
          "ProjectsWidget", "The database profile change could not be written to the GUI configuration:\n%1")
          .arg(guiConfigStoreLocation()),
      QMessageBox::Ok);
}

void ProjectsWidget::refreshPersonalCheckboxLock() {
  const ProjectServerProfile* profile = currentServer();
  if (selectionKind == Database && profile && profile->personal && isBuiltinLocalZoftaProfile(*profile)) {
    personalCheckbox->setEnabled(false);
    personalCheckbox->setToolTip(
        QCoreApplication::translate("ProjectsWidget",
                                    "The built-in local database stays your personal working database until "
                                    "you select another database as personal."));
    return;
  }
  personalCheckbox->setToolTip(QCoreApplication::translate(
      "ProjectsWidget",
      "Only one database can be personal. Its identity is discovered automatically; no UUID input is "
      "needed."));
}

void ProjectsWidget::setPersonalServer(bool checked) {
  if (populatingInspector || selectionKind != Database || !currentServer())
    return;
  const ProjectServerProfile profile = *currentServer();
  if (checked && profile.pending) {
    setCheckedQuietly(personalCheckbox, false);
    return;
  }
  if (!checked && profile.personal && isBuiltinLocalZoftaProfile(profile)) {
    setCheckedQuietly(personalCheckbox, true);
    refreshPersonalCheckboxLock();
    return;
  }
  const QString expected = profile.repositoryId;
  const int generation = ++personalGeneration;
  if (!checked) {
    updatePersonalFlag(expected, QString(), false);
    applyBuiltinPersonalFallback();
    return;
  }
  if (profile.connectionType == QLatin1String("local")) {
    QString id;
    QString error;
    const QString base = velto::map_server::embeddedZoftaEndpoint(profile.localPath, true, &id, &error);
    if (!base.isEmpty() && ZoftaIdentity::isUuidV7(id)) {
      if (id == expected) {
        updatePersonalFlag(expected, id, true);
      } else {
        QMessageBox::warning(
            this, QCoreApplication::translate("ProjectsWidget", "Repository identity mismatch"),
            QCoreApplication::translate(
                "ProjectsWidget",
                "The embedded database identity does not match the configured repository UUID."));
      }
      return;
    }
    QMessageBox::warning(
        this, QCoreApplication::translate("ProjectsWidget", "Cannot select personal database"),
        error.isEmpty()
            ? QCoreApplication::translate("ProjectsWidget", "Unable to verify local ZOFTA identity.")
            : error);
    setCheckedQuietly(personalCheckbox, false);
    return;
  }
  checkRemotePersonal(profile, generation);
}

bool ProjectsWidget::personalRequestCurrent(const QString& expected, int generation,
                                            const std::shared_ptr<ZoftaConnection>& connection) const {
  if (generation != personalGeneration)
    return false;
  const auto found = sources.find(expected);
  return found != sources.end() && found->second->connection == connection;
}

void ProjectsWidget::personalFailure(const QString& expected, int generation,
                                     const std::shared_ptr<ZoftaConnection>& connection,
                                     const QString& text) {
  if (!personalRequestCurrent(expected, generation, connection))
    return;
  if (selectionKind == Database)
    updateInspector();
  openSourceMessage(this, QMessageBox::Warning,
                    QCoreApplication::translate("ProjectsWidget", "Cannot select personal database"), text,
                    QMessageBox::Ok);
}

void ProjectsWidget::checkRemotePersonal(const ProjectServerProfile& profile, int generation) {
  const QString expected = profile.repositoryId;
  const QString base = zoftaApiBase(profile.endpoint);
  personalCheckbox->setEnabled(false);
  const std::shared_ptr<ZoftaConnection> connection = connectionFor(profile);
  if (!connection) {
    updateInspector();
    openSourceMessage(
        this, QMessageBox::Warning,
        QCoreApplication::translate("ProjectsWidget", "Cannot select personal database"),
        QCoreApplication::translate("ProjectSourceWriter",
                                    "ZOFTA repository identity could not be verified. No write was sent."),
        QMessageBox::Ok);
    return;
  }
  // Weak references: the page or the session may go while a reply is out.
  QPointer<ProjectsWidget> page(this);
  std::weak_ptr<ZoftaConnection> weak = connection;
  auto fail = [page, expected, generation, weak](const QString& text) {
    const auto held = weak.lock();
    if (page && held)
      page->personalFailure(expected, generation, held, text);
  };
  auto confirm = [page, expected, generation, weak, fail](const QString& id, const QString& role) {
    const auto held = weak.lock();
    if (!page || !held || !page->personalRequestCurrent(expected, generation, held))
      return;
    if (ZoftaIdentity::isUuidV7(id) && id == expected && role == QLatin1String("private"))
      page->updatePersonalFlag(expected, id, true);
    else
      fail(QCoreApplication::translate("ProjectsWidget",
                                       "The server did not confirm its private role and UUIDv7 identity."));
  };
  connection->verify(
      personalRequest(base + QLatin1String("/repository/tracking")),
      [page, expected, generation, weak, base, fail, confirm](const RepositoryProbeResult& probe) {
        const auto held = weak.lock();
        if (!page || !held || !page->personalRequestCurrent(expected, generation, held))
          return;
        if (!probe.succeeded || probe.httpStatus != 200) {
          fail(
              QCoreApplication::translate(
                  "ProjectsWidget",
                  "Could not read ZOFTA repository identity (%1, HTTP %2). Check the selected server URL and "
                  "whether ZOFTA is running.")
                  .arg(probe.errorString)
                  .arg(probe.httpStatus));
          return;
        }
        const QJsonObject object = QJsonDocument::fromJson(probe.body).object();
        const QString id = object.value(QLatin1String("repositoryId")).toString();
        const QString role = object.value(QLatin1String("role")).toString();
        const QString incompatible = ModelCodecCompatibility::error(object);
        if (!incompatible.isEmpty())
          return fail(incompatible);
        if (!ZoftaIdentity::isUuidV7(id))
          return fail(
              QCoreApplication::translate("ProjectsWidget", "ZOFTA returned an invalid repository UUIDv7."));
        if (id != expected)
          return fail(QCoreApplication::translate(
              "ProjectsWidget", "ZOFTA repository identity changed while configuring its role."));
        if (role == QLatin1String("private"))
          return confirm(id, role);
        if (role == QLatin1String("shared"))
          return fail(QCoreApplication::translate(
              "ProjectsWidget",
              "This ZOFTA is already configured as a shared repository. Its role cannot be changed to "
              "private. Select a different server."));
        if (role != QLatin1String("unconfigured"))
          return fail(
              QCoreApplication::translate("ProjectsWidget", "ZOFTA returned an unknown repository role: %1.")
                  .arg(role));
        QNetworkRequest request = personalRequest(base + QLatin1String("/repository/role"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("expectedRepositoryId"), id},
                                                          {QStringLiteral("role"), "private"}})
                                    .toJson(QJsonDocument::Compact);
        QNetworkReply* reply = held->write(request, "POST", body);
        if (!reply)
          return fail(QCoreApplication::translate(
              "ProjectsWidget", "The server did not confirm its private role and UUIDv7 identity."));
        QObject::connect(reply, &QNetworkReply::finished, page, [reply, id, fail, confirm] {
          const QByteArray answer = reply->isReadable() ? reply->readAll() : QByteArray();
          const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
          const bool networkError = reply->error() != QNetworkReply::NoError;
          const QString errorText = reply->errorString();
          reply->deleteLater();
          if (status != 200 || networkError)
            return fail(
                QCoreApplication::translate(
                    "ProjectsWidget",
                    "Could not configure this ZOFTA as private (HTTP %1: %2). The server may need the "
                    "updated ZOFTA build or may already have a conflicting repository role.")
                    .arg(status)
                    .arg(errorText));
          const QJsonObject confirmed = QJsonDocument::fromJson(answer).object();
          if (confirmed.value(QLatin1String("repositoryId")).toString() != id)
            return fail(QCoreApplication::translate(
                "ProjectsWidget", "ZOFTA repository identity changed while configuring its role."));
          confirm(id, confirmed.value(QLatin1String("role")).toString());
        });
      });
}

void ProjectsWidget::updatePersonalFlag(const QString& expected, const QString& reportedId, bool personal) {
  if (personal && reportedId != expected)
    return;
  const QList<ProjectServerProfile> kept = profiles;
  for (ProjectServerProfile& profile : profiles) {
    if (personal)
      profile.personal = profile.repositoryId == expected;
    else if (profile.repositoryId == expected)
      profile.personal = false;
  }
  if (!saveProjectServerProfiles(profiles)) {
    profiles = kept;
    reportServerSaveFailure();
  }
  populateProjectTree();
  populateEditableHeads();
  rebuildGraph();
  if (selectionKind == Database)
    updateInspector();
}

void ProjectsWidget::applyBuiltinPersonalFallback() {
  const auto builtin = [this]() -> ProjectServerProfile* {
    for (ProjectServerProfile& profile : profiles) {
      if (isBuiltinLocalZoftaProfile(profile))
        return &profile;
    }
    return nullptr;
  };
  const QString remembered = builtin() ? builtin()->repositoryId : QString();
  BuiltinPersonalFallback outcome = BuiltinPersonalFallback::Unchanged;
  ensureDefaultLocalZoftaProfile(profiles, &outcome);
  switch (outcome) {
    case BuiltinPersonalFallback::Applied: {
      ProjectServerProfile* now = builtin();
      if (now && !remembered.isEmpty() && remembered != now->repositoryId) {
        const ProjectServerProfile restarted = *now;
        if (currentDatabaseKey == remembered)
          currentDatabaseKey = restarted.repositoryId;
        if (selectionId == remembered)
          selectionId = restarted.repositoryId;
        resetSource(remembered);
        startSource(restarted);
      }
      populateProjectTree();
      populateEditableHeads();
      rebuildGraph();
      if (selectionKind == Database)
        updateInspector();
      openSourceMessage(
          this, QMessageBox::Information, QCoreApplication::translate("ProjectsWidget", "Personal database"),
          QCoreApplication::translate("ProjectsWidget",
                                      "The built-in local database is now your personal working database."),
          QMessageBox::Ok);
      break;
    }
    case BuiltinPersonalFallback::SharedRepository:
      openSourceMessage(
          this, QMessageBox::Warning, QCoreApplication::translate("ProjectsWidget", "No personal database"),
          QCoreApplication::translate(
              "ProjectsWidget",
              "The built-in local database is configured as shared and cannot be your personal working "
              "database. Select another database as personal."),
          QMessageBox::Ok);
      break;
    case BuiltinPersonalFallback::Unavailable:
      openSourceMessage(
          this, QMessageBox::Warning, QCoreApplication::translate("ProjectsWidget", "No personal database"),
          QCoreApplication::translate(
              "ProjectsWidget",
              "The built-in local database could not be opened as your personal working database. It is "
              "tried again on the next start."),
          QMessageBox::Ok);
      break;
    case BuiltinPersonalFallback::Unchanged:
      break;
  }
}

void ProjectsWidget::deleteConnection() {
  const ProjectServerProfile* profile = currentServer();
  if (writer->isBusy() || !profile || isBuiltinLocalZoftaProfile(*profile))
    return;
  const QString key = currentDatabaseKey;
  QPointer<ProjectsWidget> page(this);
  openSourceMessage(
      this, QMessageBox::Question, QCoreApplication::translate("ProjectsWidget", "Remove connection"),
      QCoreApplication::translate(
          "ProjectsWidget",
          "Remove this database connection from the GUI configuration? The ZOFTA repository and its "
          "stored projects and networks will not be deleted."),
      QMessageBox::Yes | QMessageBox::No, [page, key](QMessageBox::StandardButton button) {
        if (page && button == QMessageBox::Yes)
          page->removeConnection(key);
      });
}

void ProjectsWidget::removeConnection(const QString& key) {
  // The answer comes later: check again that it still applies.
  const ProjectServerProfile* profile = currentServer();
  if (writer->isBusy() || currentDatabaseKey != key || !profile || isBuiltinLocalZoftaProfile(*profile))
    return;
  resetSource(key);
  const QList<ProjectServerProfile> kept = profiles;
  profiles.erase(std::remove_if(profiles.begin(), profiles.end(),
                                [&key](const ProjectServerProfile& p) { return p.repositoryId == key; }),
                 profiles.end());
  if (!saveProjectServerProfiles(profiles)) {
    profiles = kept;
    // The session was reset before the write; without a new start the restored connection
    // would stay "Checking" for ever.
    if (const ProjectServerProfile* restored = profileFor(key))
      startSource(*restored);
    reportServerSaveFailure();
    return;
  }
  removeDatabasePreviews(key);
  applyBuiltinPersonalFallback();
  currentDatabaseKey.clear();
  currentProjectKey.clear();
  currentBranchKey.clear();
  populateProjectTree();
  selectionKind = None;
  selectionId.clear();
  updateEmptyState();
  if (profiles.isEmpty()) {
    populateProjectTree();
    populateEditableHeads();
    rebuildGraph();
    updateInspector();
    inspectorDock->hide();
    updateButtons();
    broadcastContext();
    return;
  }
  const auto personal = std::find_if(profiles.cbegin(), profiles.cend(),
                                     [](const ProjectServerProfile& p) { return p.personal; });
  select(Database, personal != profiles.cend() ? personal->repositoryId : profiles.first().repositoryId);
}

}  // namespace velto::app
