// The page's source sessions: start, load, reconnection with back-off, health, reset and the
// promotion of a pending connection, and the availability they add up to.

#include "velto/app/http_health_monitor.h"
#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/project_server_profile_storage.h"
#include "velto/app/projects_client/project_source_reader.h"
#include "velto/app/projects_client/project_source_writer.h"
#include "velto/app/projects_client/zofta_connection.h"
#include "velto/app/projects_client/zofta_identity.h"
#include "velto/app/widgets/group_box_collapsible.h"

#include <velto/map_server/embedded_zofta_host.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkRequest>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace velto::app {

namespace {

// Reserved keys of the demonstration databases. startSource ignores them, so they have no session,
// timers or connection.
const QString kPreviewLocal = QStringLiteral("preview-local");
const QString kPreviewRemote = QStringLiteral("preview-remote");
const QColor kGreen(QStringLiteral("#339950"));
const QColor kYellow(QStringLiteral("#c9a227"));
const QColor kOrange(QStringLiteral("#dd9537"));
const QColor kRed(QStringLiteral("#c24848"));
const QColor kGrey(QStringLiteral("#777777"));

// The wait before a source's next try: doubled with each try from `baseMs`, never over `maxMs`.
int retryDelayMs(int baseMs, int tries, int maxMs) {
  // Shifting in 64 bits with at most 20 doublings can't overflow before the cap is applied. With a
  // base of 1000 and a cap of 60000, try 3 waits 8000 ms, and try 6 would give 64000 but waits
  // 60000.
  const qint64 doubled = qint64(baseMs) << std::clamp(tries, 0, 20);
  return int(std::min<qint64>(doubled, maxMs));
}

// The failure, as a sentence, and when it is tried again, in whole seconds (rounded up).
QString retryingText(const QString& error, int delayMs) {
  // "Refused" with a delay of 1500 ms becomes "Refused. Retrying in 2 s."; a text that already
  // ends a sentence gets no second stop. The wait shown is at least 1 s.
  const QString trimmed = error.trimmed();
  const bool ended = trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('!')) ||
                     trimmed.endsWith(QLatin1Char('?'));
  return QCoreApplication::translate("ProjectsWidget", "%1 Retrying in %2 s.")
      .arg(ended ? trimmed : trimmed + QLatin1Char('.'))
      .arg(std::max(1, (delayMs + 999) / 1000));
}

bool isPreviewKey(const QString& key) {
  return key == kPreviewLocal || key == kPreviewRemote;
}

// Any type other than "local" counts as remote, an empty one included.
bool isRemote(const ProjectServerProfile& profile) {
  return profile.connectionType != QLatin1String("local");
}

bool opensWithoutAuthentication(const ProjectServerProfile& profile) {
  return profile.authMode.isEmpty() || profile.authMode == QLatin1String("None");
}

// -1 means that there is no monitor, as for a local source or a remote one whose connection hasn't
// opened yet.
int healthState(const ProjectsWidget::SourceSession& session) {
  return session.health ? static_cast<int>(session.health->state()) : -1;
}

}  // namespace

// Can be applied to its own result: "host", "host/" and "host/zofta/v1/" all end as
// "host/zofta/v1". The slashes go first, or the suffix test would miss the last form and append it
// twice.
QString zoftaApiBase(const QString& endpoint) {
  QString base = endpoint.trimmed();
  while (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  if (!base.endsWith(QLatin1String("/zofta/v1")))
    base += QLatin1String("/zofta/v1");
  return base;
}

// A redirect isn't followed; the caller receives the redirect reply itself. The timeout is in
// milliseconds.
QNetworkRequest repositoryRequest(const QString& endpointBase) {
  QNetworkRequest request(QUrl(zoftaApiBase(endpointBase) + QLatin1String("/repository")));
  request.setTransferTimeout(4000);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  return request;
}

// Returns while the box is still open, so code after the call runs before the user has answered.
// Whatever depends on the answer belongs in done. The box deletes itself when closed.
void openSourceMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                       QMessageBox::StandardButtons buttons,
                       std::function<void(QMessageBox::StandardButton)> done) {
  auto* box =
      new QMessageBox(icon, title, text, buttons, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  // The safe answer is the default, so that Return never confirms a destructive command.
  if (buttons.testFlag(QMessageBox::No))
    box->setDefaultButton(QMessageBox::No);
  else if (buttons.testFlag(QMessageBox::Cancel))
    box->setDefaultButton(QMessageBox::Cancel);
  if (done) {
    // done is copied into the handler because the parameter is gone by the time the box closes.
    QObject::connect(box, &QMessageBox::finished, box, [box, done](int result) {
      // finished() carries the dialog code for custom buttons; standard ones report themselves.
      QAbstractButton* clicked = box->clickedButton();
      const auto button =
          clicked ? box->standardButton(clicked) : static_cast<QMessageBox::StandardButton>(result);
      done(button);
    });
  }
  box->open();
}

// A disc 10 pixels wide with a margin of 3 on each side fills the 16 pixel square.
QPixmap serverAvailabilityPixmap(const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QRect(3, 3, 10, 10));
  return pixmap;
}

// Creates the session and sets it going. A local source loads at once; a remote one first opens
// its connection, then starts its health monitor, whose first healthy report triggers the load. In
// session state, 1 is loading, 2 loaded and 3 failed, while 0 is treated as not yet tried. Nothing
// happens if the key has a session already.
void ProjectsWidget::startSource(const ProjectServerProfile& profile) {
  const QString key = profile.repositoryId;
  if (sources.count(key) || writer->isBusy() || isPreviewKey(key))
    return;
  auto session = std::make_unique<SourceSession>();
  // Stays valid after the session is moved into sources, since the move passes on ownership and
  // not the object.
  SourceSession* raw = session.get();
  if (isRemote(profile)) {
    // The last reference may be dropped inside a callback from the connection itself. Deleting
    // through the event loop keeps the object alive until that callback has returned.
    session->connection = std::shared_ptr<ZoftaConnection>(
        new ZoftaConnection(QUrl(profile.endpoint, QUrl::TolerantMode), profile.wireGuardProfileId),
        [](ZoftaConnection* connection) { connection->deleteLater(); });
    // The reader holds a weak reference, so it can't prolong the connection's life past the
    // session. Once the connection is gone, a request yields null.
    std::weak_ptr<ZoftaConnection> weak = session->connection;
    session->reader =
        std::make_unique<ProjectSourceReader>(this, [weak](const QNetworkRequest& request) -> QNetworkReply* {
          const auto connection = weak.lock();
          return connection ? connection->get(request) : nullptr;
        });
  } else {
    session->reader = std::make_unique<ProjectSourceReader>(this);
  }
  session->refreshTimer = std::make_unique<QTimer>(this);
  session->refreshTimer->setInterval(timings.refreshMs);
  sources.emplace(key, std::move(session));
  raw->retryTimer = std::make_unique<QTimer>(this);
  raw->retryTimer->setSingleShot(true);
  if (isRemote(profile)) {
    // A remote retry has to reopen the connection, whereas a local one just loads again. The
    // profile is captured by value, because the list it came from can change before the timer
    // fires.
    connect(raw->retryTimer.get(), &QTimer::timeout, this, [this, profile] {
      if (sources.count(profile.repositoryId))
        openRemoteSource(profile);
    });
  } else {
    connect(raw->retryTimer.get(), &QTimer::timeout, this, [this, key] { loadSource(key); });
  }
  connect(raw->refreshTimer.get(), &QTimer::timeout, this, [this, key] { refreshTick(key); });
  raw->refreshTimer->start();
  if (!isRemote(profile)) {
    loadSource(key);
  } else if (opensWithoutAuthentication(profile)) {
    openRemoteSource(profile);
  } else {
    // Such a source is neither opened nor loaded. Its refresh timer still ticks, but loadSource
    // turns back at the same authentication test.
    raw->state = 3;
    raw->message = QCoreApplication::translate("ProjectsWidget", "REST authentication is not implemented");
  }
  populateProjectTree();
  updateConnectionStatus();
}

// Takes the key rather than a session pointer and looks the session up at each tick, so a reset
// source is simply not found.
void ProjectsWidget::refreshTick(const QString& key) {
  const auto found = sources.find(key);
  if (found == sources.end() || found->second->loading || writer->isBusy())
    return;
  const SourceSession& session = *found->second;
  // A failing server isn't asked for its catalogue; the monitor's next healthy report starts the
  // load instead. Local sources have no monitor and go straight on.
  if (session.health && session.health->state() != velto::app::HttpHealthMonitor::Healthy)
    return;
  loadSource(key);
}

// Starts a load, which ends in finishLoad. The loading flag allows one at a time for each source
// and is cleared there. A running write also holds loads back.
void ProjectsWidget::loadSource(const QString& key) {
  const auto found = sources.find(key);
  if (found == sources.end() || found->second->loading || writer->isBusy())
    return;
  const ProjectServerProfile* profile = profileFor(key);
  if (!profile)
    return;
  SourceSession& session = *found->second;
  // A remote session without a monitor hasn't opened its connection yet. The request becomes an
  // attempt to open it, and the load follows from the health report.
  if (session.connection && !session.health) {
    if (opensWithoutAuthentication(*profile))
      openRemoteSource(*profile);
    return;
  }
  session.loading = true;
  session.state = 1;
  session.message.clear();
  populateProjectTree();
  updateConnectionStatus();
  // The profile pointer leads into a list that may change before the answer arrives, so the
  // callback carries a copy. finishLoad then judges the answer by the profile that asked for it.
  const ProjectServerProfile copy = *profile;
  QPointer<ProjectsWidget> page(this);
  session.reader->load(copy, [page, key, copy](const SourceSnapshot& snapshot, const QString& error) {
    if (page)
      page->finishLoad(key, copy, snapshot, error);
  });
}

// Takes the outcomes in a fixed order: an error, an id different from the one this session loaded
// before, a pending profile to be promoted, an id that differs from the profile's, and last a
// catalogue to accept. Previews are replaced in that last case alone, so after an error the
// earlier catalogue stays on the page.
void ProjectsWidget::finishLoad(const QString& key, const ProjectServerProfile& profile,
                                const SourceSnapshot& snapshot, const QString& error) {
  const auto found = sources.find(key);
  if (found == sources.end())
    return;
  SourceSession& session = *found->second;
  session.loading = false;
  const QString changed = QCoreApplication::translate(
      "ProjectsWidget", "The database repository UUID changed; refusing to mix unrelated histories.");
  if (!error.isEmpty()) {
    session.state = 3;
    session.message = error;
    // A local database whose root another process holds is tried again by itself, less and less
    // often, and taken once that process has gone; no later try mends any other failure.
    if (!isRemote(profile) && session.repositoryId.isEmpty() &&
        map_server::embeddedZoftaStartAwaitsOwner(error)) {
      // The count is raised after the delay is computed, so the first wait is localStartRetryMs
      // itself, the second twice that, and so on up to retryMaxMs.
      const int delay = retryDelayMs(timings.localStartRetryMs, session.retryCount, timings.retryMaxMs);
      ++session.retryCount;
      session.retryTimer->start(delay);
      session.message = retryingText(error, delay);
    }
  } else if (!session.repositoryId.isEmpty() && session.repositoryId != snapshot.repositoryId) {
    session.state = 3;
    session.message = changed;
  } else if (profile.pending) {
    // Promotion resets this session and so destroys the reader whose callback is running now; it
    // therefore waits for the event loop. With the reader as context, the call is dropped if the
    // session goes away first.
    const QString repositoryId = snapshot.repositoryId;
    QTimer::singleShot(0, session.reader.get(),
                       [this, key, repositoryId] { promoteVerifiedSource(key, repositoryId); });
    return;
  } else if (profile.repositoryId != snapshot.repositoryId) {
    session.state = 3;
    session.message = changed;
  } else {
    session.repositoryId = snapshot.repositoryId;
    session.retryCount = 0;
    // The old entries must go before the new ones are added, or each reload would double the
    // projects. The current project may have vanished with them, so the selection is checked
    // before the graph is rebuilt and the context sent.
    removeDatabasePreviews(key);
    previews.append(previewsFromSnapshot(snapshot, key));
    restoreVisibleSelection();
    populateEditableHeads();
    rebuildGraph();
    broadcastContext();
    // The catalogue arrived, but the monitor doesn't vouch for the server. State 3 keeps the
    // source from counting as ready, and also makes the next healthy report load it again.
    if (session.health && session.health->state() != velto::app::HttpHealthMonitor::Healthy) {
      session.state = 3;
      session.message = QCoreApplication::translate("ProjectsWidget", "Network health check is failing");
    } else {
      session.state = 2;
      session.message.clear();
    }
  }
  if (key == currentDatabaseKey && !pendingProjectKey.isEmpty())
    selectPendingWrite();
  populateProjectTree();
  updateEmptyState();
  if (key == currentDatabaseKey)
    updateInspector();
  updateButtons();
}

// Moves the selection to what a write has just produced, once the reload has brought it into
// previews. Both pending values are taken and cleared first, so a later refresh doesn't pull the
// selection back.
void ProjectsWidget::selectPendingWrite() {
  const QString projectKey = std::exchange(pendingProjectKey, QString());
  const QString branchText = std::exchange(pendingBranch, QString());
  const ProjectPreviewData* project = findPreviewProject(previews, projectKey);
  if (!project)
    return;
  select(Project, project->key);
  if (branchText.isEmpty())
    return;
  // The project list may have changed under select; look the project up again.
  project = findPreviewProject(previews, projectKey);
  if (!project)
    return;
  // The pending text may be a branch id or a branch name. For project "db1|p1", the text "b2"
  // matches the key "db1|p1:b2", and "main" matches by name.
  const QString byId = project->key + QLatin1Char(':') + branchText;
  for (const ProjectPreviewBranch& branch : project->branches) {
    if (branch.key == byId || branch.name == branchText) {
      const bool open = std::exchange(openAfterSelect, false);
      select(open ? Head : Branch, branch.key);
      // A branch made to edit a revision goes on to open, once this reload has finished.
      if (open)
        QTimer::singleShot(0, this, [this] { editProjectNetwork(); });
      return;
    }
  }
}

// After a success the creation form closes and the result is noted for selection; after a failure
// the form isn't cancelled. The database is reloaded in both cases.
void ProjectsWidget::finishSourceWrite(const QString& writtenId, const QString& error,
                                       const QString& projectId, const QString& branch) {
  updateConnectionStatus();
  updateButtons();
  if (!error.isEmpty()) {
    showCommandMessage(QMessageBox::Warning,
                       QCoreApplication::translate("ProjectsWidget", "ZOFTA write failed"), error,
                       QMessageBox::Ok);
  } else {
    cancelCreation();
    // An empty projectId means that the thing written is itself the project. In database db1, a
    // written p9 without a projectId gives "db1|p9"; a written r4 with projectId p1 gives
    // "db1|p1". This has to be set before the load, because finishLoad consumes it.
    pendingProjectKey = currentDatabaseKey + QLatin1Char('|') + (projectId.isEmpty() ? writtenId : projectId);
    pendingBranch = branch;
  }
  loadSource(currentDatabaseKey);
}

// The retry timer, the refresh tick and loadSource can all arrive here, so an attempt under way or
// an existing monitor makes the call a no-op. Success hands over to startRemoteHealth; failure
// sets the retry timer.
void ProjectsWidget::openRemoteSource(const ProjectServerProfile& profile) {
  const auto found = sources.find(profile.repositoryId);
  if (found == sources.end() || found->second->opening || found->second->health)
    return;
  SourceSession* session = found->second.get();
  session->opening = true;
  // Serves as the sign of life for the raw session pointer: resetSource destroys the reader along
  // with the session. The callback must test it before touching the session.
  QPointer<ProjectSourceReader> reader(session->reader.get());
  QPointer<ProjectsWidget> page(this);
  // The connection may call back before open() returns; keep it alive across the call.
  const std::shared_ptr<ZoftaConnection> connection = session->connection;
  connection->open([page, session, reader, profile](const QString& error) {
    if (!page || !reader)
      return;
    session->opening = false;
    if (error.isEmpty()) {
      // A later run of failures starts again from the shortest wait.
      session->retryCount = 0;
      session->retryTimer->stop();
      page->startRemoteHealth(profile);
      return;
    }
    const ProjectsTimings& timings = page->timings;
    // With a base of 2000 and a cap of 30000, successive failures wait 2, 4, 8, 16 and then 30
    // seconds.
    const int delay = retryDelayMs(timings.retryBaseMs, session->retryCount, timings.retryMaxMs);
    ++session->retryCount;
    session->retryTimer->start(delay);
    session->state = 3;
    session->message = retryingText(error, delay);
    page->populateProjectTree();
    page->rebuildGraph();
    page->updateConnectionStatus();
    page->updateButtons();
  });
}

// Gives the monitor two callbacks: one decides whether a reply comes from the expected repository,
// the other turns state changes into loads and display updates. Both look the session up by key
// each time, since it may have been reset in between.
void ProjectsWidget::startRemoteHealth(const ProjectServerProfile& profile) {
  const QString key = profile.repositoryId;
  const auto found = sources.find(key);
  if (found == sources.end())
    return;
  SourceSession& session = *found->second;
  std::weak_ptr<ZoftaConnection> weak = session.connection;
  session.health = std::make_unique<velto::app::HttpHealthMonitor>(
      this, [weak](const QNetworkRequest& request) -> QNetworkReply* {
        const auto connection = weak.lock();
        return connection ? connection->get(request) : nullptr;
      });
  // A pending profile still has a provisional key, so any well-formed repository id is accepted
  // from it. A verified one must report exactly its own key.
  const QString expected = profile.pending ? QString() : key;
  QPointer<ProjectsWidget> page(this);
  auto healthyBody = [page, key, expected](const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    SourceSession* current = nullptr;
    if (page) {
      const auto entry = page->sources.find(key);
      if (entry != page->sources.end())
        current = entry->second.get();
    }
    // Kept apart from the general message so that databaseAvailability can name the
    // incompatibility. Each reply sets it anew, so it disappears once the server reports a
    // compatible model.
    if (current)
      current->modelError =
          document.isObject() ? ModelCodecCompatibility::error(document.object()) : QString();
    if (!document.isObject())
      return false;
    const QString reported = document.object().value(QLatin1String("repositoryId")).toString();
    return ZoftaIdentity::isUuidV7(reported) && (!current || current->modelError.isEmpty()) &&
           (expected.isEmpty() || reported == expected);
  };
  auto onState = [page, key](velto::app::HttpHealthMonitor::State state, const QString& message) {
    if (!page)
      return;
    const auto entry = page->sources.find(key);
    if (entry == page->sources.end())
      return;
    SourceSession& current = *entry->second;
    // Reports that leave the state as it was shouldn't cost a new tree and graph, so the two are
    // rebuilt when the value has changed.
    const int before = current.state;
    if (state == velto::app::HttpHealthMonitor::Healthy) {
      // Covers the first load and recovery from a failure. A source already loaded isn't fetched
      // again on each healthy report; the refresh timer does that.
      if (current.state == 0 || current.state == 3)
        page->loadSource(key);
    } else if (state == velto::app::HttpHealthMonitor::Unavailable) {
      // A load in progress settles the state itself: finishLoad checks the monitor before calling
      // the source available.
      if (!current.loading) {
        current.state = 3;
        current.message = current.modelError.isEmpty() ? message : current.modelError;
      }
    } else if (state == velto::app::HttpHealthMonitor::Degraded && current.state == 0) {
      current.message = message;
    }
    // loadSource may have replaced nothing but the state; look the session up again.
    const auto again = page->sources.find(key);
    if (again != page->sources.end() && again->second->state != before) {
      page->populateProjectTree();
      page->rebuildGraph();
    }
    page->updateConnectionStatus();
    page->updateButtons();
  };
  const QUrl url(zoftaApiBase(profile.endpoint) + QLatin1String("/repository"));
  session.health->start(url, QByteArray(), healthyBody, onState, timings.healthPollMs);
}

// Ends a source's session and removes its projects from the page. It doesn't start a new one;
// promoteVerifiedSource, for example, calls startSource afterwards. Without a session under the
// key, the projects are still removed and the views refreshed.
void ProjectsWidget::resetSource(const QString& key) {
  const auto found = sources.find(key);
  if (found != sources.end()) {
    // The session leaves the map before it is taken apart, so a callback that fires meanwhile and
    // looks up the key finds nothing.
    std::unique_ptr<SourceSession> session = std::move(found->second);
    sources.erase(found);
    if (session->health)
      session->health->stop();
    session->reader->cancel();
    // Timers, monitor and reader go before the connection, because they are what would still send
    // requests through it.
    session->refreshTimer.reset();
    session->retryTimer.reset();
    session->health.reset();
    session->reader.reset();
    session->connection.reset();
  }
  removeDatabasePreviews(key);
  restoreVisibleSelection();
  populateProjectTree();
  populateEditableHeads();
  rebuildGraph();
  updateEmptyState();
  updateButtons();
  broadcastContext();
}

// Replaces a pending profile's provisional key with the repository id its server reported. If
// another profile already has that id, the pending one is removed instead, so a repository isn't
// listed twice.
void ProjectsWidget::promoteVerifiedSource(const QString& provisionalKey, const QString& repositoryId) {
  if (!ZoftaIdentity::isUuidV7(repositoryId) || profiles.isEmpty())
    return;
  int provisional = -1;
  bool duplicate = false;
  for (int i = 0; i < profiles.size(); ++i) {
    if (profiles[i].repositoryId == provisionalKey)
      provisional = i;
    else if (profiles[i].repositoryId == repositoryId)
      duplicate = true;
  }
  // This runs from the event loop after finishLoad, and by then the profile may have been removed
  // or already promoted.
  if (provisional < 0 || !profiles[provisional].pending)
    return;
  // Saving comes before any session is touched. If it fails, putting this copy back undoes the
  // whole change, and the old session carries on.
  const QList<ProjectServerProfile> kept = profiles;
  const bool wasCurrent = currentDatabaseKey == provisionalKey;
  if (duplicate) {
    profiles.removeAt(provisional);
  } else {
    profiles[provisional].repositoryId = repositoryId;
    profiles[provisional].pending = false;
  }
  if (!saveProjectServerProfiles(profiles)) {
    profiles = kept;
    reportServerSaveFailure();
    return;
  }
  // The session is filed under the provisional key and can't serve the new one. The source starts
  // afresh under its real id, and since the profile is no longer pending, finishLoad now accepts
  // its catalogue.
  resetSource(provisionalKey);
  // If the pending database was the current one, the selection moves on to the verified id. In the
  // duplicate case that is the entry which was there before.
  if (wasCurrent) {
    currentDatabaseKey = repositoryId;
    selectionKind = Database;
    selectionId = repositoryId;
  }
  if (!duplicate) {
    if (const ProjectServerProfile* promoted = profileFor(repositoryId))
      startSource(*promoted);
  }
  populateProjectTree();
  populateEditableHeads();
  rebuildGraph();
  updateInspector();
  updateButtons();
}

// Returns null if the profile's address or tunnel has been edited since the connection was made,
// so that requests don't go out by the old route.
std::shared_ptr<ZoftaConnection> ProjectsWidget::connectionFor(const ProjectServerProfile& profile) const {
  const auto found = sources.find(profile.repositoryId);
  if (found == sources.end() || !found->second->connection)
    return {};
  const auto& connection = found->second->connection;
  if (!connection->matches(QUrl(profile.endpoint, QUrl::TolerantMode), profile.wireGuardProfileId))
    return {};
  return connection;
}

// An empty function means that the profile uses no WireGuard tunnel. For one that does, a function
// is returned even without a usable connection, and its calls then yield null, so the caller can
// tell the two cases apart.
std::function<QNetworkReply*(const QNetworkRequest&)> ProjectsWidget::checkoutSourceGet(
    const ProjectServerProfile* profile) const {
  if (!profile || !isRemote(*profile) || profile->wireGuardProfileId.isEmpty())
    return {};
  // Held as a strong reference, unlike in the reader and the monitor: the connection lives as long
  // as the returned function does.
  std::shared_ptr<ZoftaConnection> connection = connectionFor(*profile);
  return [connection](const QNetworkRequest& request) -> QNetworkReply* {
    return connection && connection->isOpen() ? connection->get(request) : nullptr;
  };
}

bool ProjectsWidget::isSourceReady(const QString& key) const {
  const SourceSession* session = sourceSession(key);
  return session && session->state == 2 && !session->loading;
}

bool ProjectsWidget::isPreviewSource() const {
  return isPreviewKey(currentDatabaseKey);
}

// The order of the tests sets the priority: unverified, demonstration, no session, then the
// monitor's verdict, and last the load state. With the monitor ahead, a source whose catalogue is
// loaded (state 2) but whose server stopped answering shows as unavailable and not as available.
ProjectServerAvailability ProjectsWidget::databaseAvailability(const ProjectServerProfile& profile) const {
  const QString key = profile.repositoryId;
  const SourceSession* session = sourceSession(key);
  if (profile.pending) {
    if (session && !session->message.isEmpty())
      return {kGrey, QCoreApplication::translate("ProjectsWidget", "Unverified"),
              QCoreApplication::translate("ProjectsWidget", "Repository identity not yet verified: %1")
                  .arg(session->message)};
    return {kGrey, QCoreApplication::translate("ProjectsWidget", "Unverified"),
            QCoreApplication::translate("ProjectsWidget", "Repository UUIDv7 not yet verified")};
  }
  if (isPreviewKey(key))
    return {kGrey, QCoreApplication::translate("ProjectsWidget", "Preview"),
            QCoreApplication::translate("ProjectsWidget", "In-memory demonstration; no database connection")};
  if (!session)
    return {kYellow, QCoreApplication::translate("ProjectsWidget", "Checking"),
            QCoreApplication::translate("ProjectsWidget", "Waiting for a database response")};
  const QString& message = session->message;
  // Shared by the monitor's failure and the failed load. An incompatible model is named first,
  // being more precise than the general message.
  const auto failed = [&] {
    if (!session->modelError.isEmpty())
      return ProjectServerAvailability{
          kRed, QCoreApplication::translate("ProjectsWidget", "Incompatible MODEL"), session->modelError};
    return ProjectServerAvailability{
        kRed, QCoreApplication::translate("ProjectsWidget", "Unavailable"),
        message.isEmpty() ? QCoreApplication::translate("ProjectsWidget", "Database connection unavailable")
                          : message};
  };
  const int health = healthState(*session);
  if (health == velto::app::HttpHealthMonitor::Degraded)
    return {kOrange, QCoreApplication::translate("ProjectsWidget", "Unstable"),
            message.isEmpty()
                ? QCoreApplication::translate("ProjectsWidget", "A recent health check failed; retrying")
                : message};
  if (health == velto::app::HttpHealthMonitor::Unavailable)
    return failed();
  if (health == velto::app::HttpHealthMonitor::Starting) {
    if (!message.isEmpty())
      return {
          kYellow, QCoreApplication::translate("ProjectsWidget", "Checking"),
          QCoreApplication::translate("ProjectsWidget", "Checking ZOFTA server identity; catalogue error: %1")
              .arg(message)};
    return {kYellow, QCoreApplication::translate("ProjectsWidget", "Checking"),
            QCoreApplication::translate("ProjectsWidget", "Checking ZOFTA server identity")};
  }
  if (session->state == 3) {
    // The server answers and its identity is right, so the fault lies with the catalogue alone.
    // That is shown in orange; red is left for a source that can't be used at all.
    if (health == velto::app::HttpHealthMonitor::Healthy) {
      if (!message.isEmpty())
        return {
            kOrange, QCoreApplication::translate("ProjectsWidget", "Available · catalogue error"),
            QCoreApplication::translate(
                "ProjectsWidget", "ZOFTA is responding, but its project catalogue could not be loaded: %1")
                .arg(message)};
      return {kOrange, QCoreApplication::translate("ProjectsWidget", "Available · catalogue error"),
              QCoreApplication::translate(
                  "ProjectsWidget", "ZOFTA is responding, but its project catalogue could not be loaded")};
    }
    return failed();
  }
  if (session->state == 2) {
    return {kGreen, QCoreApplication::translate("ProjectsWidget", "Available"),
            isRemote(profile)
                ? QCoreApplication::translate("ProjectsWidget",
                                              "Database is responding and its catalogue is loaded")
                : QCoreApplication::translate("ProjectsWidget",
                                              "Embedded database is open and its catalogue is loaded")};
  }
  if (session->state == 1)
    return {kYellow, QCoreApplication::translate("ProjectsWidget", "Loading"),
            QCoreApplication::translate("ProjectsWidget", "Loading the database catalogue")};
  return {kYellow, QCoreApplication::translate("ProjectsWidget", "Checking"),
          message.isEmpty() ? QCoreApplication::translate("ProjectsWidget", "Waiting for a database response")
                            : message};
}

QString ProjectsWidget::serverToolTip(const ProjectServerProfile& profile, const QString& label,
                                      const QString& detail) const {
  // Passing all the texts in one arg() call fills the markers in a single pass. With chained
  // calls, a "%2" inside a profile name or path would be taken for a marker.
  return QCoreApplication::translate("ProjectsWidget",
                                     "%1%2\n%3\n%4: %5\nCheckbox: show in explorer and graph")
      .arg(profile.name,
           profile.personal ? QCoreApplication::translate("ProjectsWidget", " (personal working database)")
                            : QString(),
           isRemote(profile) ? profile.endpoint : profile.localPath, label, detail);
}

// Works out each source's availability anew and compares it with the previous result, so the graph
// is told about real changes and not about every poll.
void ProjectsWidget::refreshServerAvailability() {
  // Setting icons and tool tips makes the tree emit itemChanged, the signal a change of checkbox
  // would also send.
  const QSignalBlocker blocker(projectsTree);
  QHash<QString, ProjectServerAvailability> next;
  for (int i = 0; i < profiles.size(); ++i) {
    const ProjectServerProfile& profile = profiles[i];
    const ProjectServerAvailability current = databaseAvailability(profile);
    const ProjectServerAvailability previous = availability.value(profile.repositoryId);
    next.insert(profile.repositoryId, current);
    const bool changed = previous.color != current.color || previous.label != current.label ||
                         previous.detail != current.detail;
    if (graph && changed)
      graph->updateServerAvailability(profile.repositoryId, current);
    // Row i should belong to profile i, but the profile list can change before the tree is
    // refilled. Checking both the row count and the row's key keeps one database's status off
    // another's row.
    if (i >= projectsTree->topLevelItemCount())
      continue;
    QTreeWidgetItem* item = projectsTree->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toString() != QStringLiteral("s:") + profile.repositoryId)
      continue;
    if (previous.color != current.color)
      item->setIcon(1, QIcon(serverAvailabilityPixmap(current.color)));
    const QString tip = serverToolTip(profile, current.label, current.detail);
    item->setToolTip(0, tip);
    item->setToolTip(1, tip);
  }
  // Replacing the whole table also drops the entries of profiles that have been removed.
  availability = next;
}

// Brings the status row in line with the selected database. The availability table has to be
// refreshed first, because the colour, label and detail below are read from it.
void ProjectsWidget::updateConnectionStatus() {
  refreshServerAvailability();
  const ProjectServerProfile* profile = currentServer();
  const bool shown = profile && selectionKind == Database;
  healthRow->setVisible(shown);
  const SourceSession* session = sourceSession(currentDatabaseKey);
  QString status;
  QString reason;
  if (shown) {
    const ProjectServerAvailability current = availability.value(profile->repositoryId);
    healthIndicator->setPixmap(serverAvailabilityPixmap(current.color));
    healthStatus->setText(current.label);
    // During a reload the old failure isn't repeated under the status line.
    if (session && session->state == 3 && !session->loading)
      reason = current.detail;
    healthRow->setToolTip(current.detail);
    healthIndicator->setToolTip(current.detail);
    healthStatus->setToolTip(current.detail);
    // Trouble seen by the monitor comes before a running write, the write before the identity
    // check, and the load state last. A loaded source in state 2 with a degraded monitor therefore
    // reads as unstable.
    const int health = session ? healthState(*session) : -1;
    const int state = session ? session->state : 0;
    if (isPreviewSource())
      status = QCoreApplication::translate("ProjectsWidget", "In-memory demonstration");
    else if (!session)
      status = QCoreApplication::translate("ProjectsWidget", "Starting automatically…");
    else if (health == velto::app::HttpHealthMonitor::Degraded)
      status = QCoreApplication::translate("ProjectsWidget", "Connection unstable · checking again…");
    else if (health == velto::app::HttpHealthMonitor::Unavailable)
      status = QCoreApplication::translate("ProjectsWidget", "Unavailable · server identity probe failed: %1")
                   .arg(session->message.isEmpty()
                            ? QCoreApplication::translate("ProjectsWidget", "No valid ZOFTA response")
                            : session->message);
    else if (writer->isBusy())
      status = QCoreApplication::translate("ProjectsWidget", "Saving to ZOFTA…");
    else if (health == velto::app::HttpHealthMonitor::Starting)
      status = QCoreApplication::translate("ProjectsWidget", "Checking server identity…");
    else if (state == 3 && health == velto::app::HttpHealthMonitor::Healthy)
      status = QCoreApplication::translate("ProjectsWidget", "Available · catalogue error: %1")
                   .arg(session->message);
    else if (state == 3)
      status = QCoreApplication::translate("ProjectsWidget", "Unavailable: %1").arg(session->message);
    else if (state == 2)
      status = QCoreApplication::translate("ProjectsWidget", "Available · catalogue loaded");
    else if (state == 1)
      status = QCoreApplication::translate("ProjectsWidget", "Loading catalogue…");
    else
      status = QCoreApplication::translate("ProjectsWidget", "Checking connection…");
    if (profile->pending) {
      status = QCoreApplication::translate("ProjectsWidget", "Unverified repository · %1").arg(status);
      personalCheckbox->setEnabled(false);
    }
  } else {
    status = isPreviewSource() ? QCoreApplication::translate("ProjectsWidget", "In-memory demonstration")
                               : QCoreApplication::translate("ProjectsWidget", "Starting automatically…");
  }
  previewStatus->setText(status);
  healthReason->setText(reason);
  healthReason->setVisible(!reason.isEmpty());
  refreshPersonalCheckboxLock();
  previewStatus->setVisible(shown);
  refreshButton->setVisible(shown && !isPreviewSource());
  // These are the conditions under which loadSource would return at once, so the button is off
  // when a click would do nothing.
  refreshButton->setEnabled(shown && !writer->isBusy() && session && !session->loading);
  serverOptions->setEnabled(!writer->isBusy());
  noProjectsTitle->setText(QCoreApplication::translate("ProjectsWidget", "No databases selected"));
  noProjectsText->setText(QCoreApplication::translate(
      "ProjectsWidget", "Check a database in the sidebar to show it on the canvas."));
}

void ProjectsWidget::updateEmptyState() {
  const bool anyVisible = std::any_of(profiles.cbegin(), profiles.cend(),
                                      [](const ProjectServerProfile& p) { return p.visible; });
  // Page 0 is the graph, page 1 stands for no databases at all, and page 2 for databases that are
  // all unchecked. Three listed and none checked gives page 2.
  graphStack->setCurrentIndex(profiles.isEmpty() ? 1 : anyVisible ? 0 : 2);
  graphToolbar->setVisible(anyVisible);
  const auto* explorer = findChild<GroupBoxCollapsible*>(QStringLiteral("explorerCollapsibleGroup"));
  // The two sidebar widgets sit in a group that can be folded. Taking its state into account keeps
  // this update from showing them again while it is collapsed; a group that isn't found counts as
  // expanded.
  const bool expanded = !explorer || !explorer->isCollapsed();
  noSourcesSidebar->setVisible(profiles.isEmpty() && expanded);
  projectsTree->setVisible(!profiles.isEmpty() && expanded);
  updateConnectionStatus();
}

}  // namespace velto::app
