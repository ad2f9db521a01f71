// The personal working database and the removal of connections. Profile writes are
// all-or-nothing: the list is copied first and put back when the store refuses the write.

#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/project_server_profile_storage.h"
#include "velto/app/projects/project_source_reader.h"
#include "velto/app/projects/project_source_writer.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects/zofta_connection.h"
#include "velto/app/projects/zofta_identity.h"

#include <velto/config/gui_config_store.h>
#include <velto/map_server/embedded_zofta_host.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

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

}  // namespace

void ProjectsWidget::reportServerSaveFailure() {
  openSourceMessage(
      this, QMessageBox::Warning,
      QCoreApplication::translate("ProjectsWidget", "Cannot save database profiles"),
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
