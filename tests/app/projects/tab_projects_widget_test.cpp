// The Projects page offscreen on a GUI store on disk, with real embedded databases in this
// process, a database in a child process and scripted servers in front of them.

#include <velto/app/http_health_monitor.h>
#include <velto/app/projects/project_revision_graph.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/project_source_writer.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/config/gui_language.h>
#include <velto/map_server/embedded_zofta_host.h>

#include "catalogue_fixture.h"
#include "disk_gui_store.h"
#include "embedded_access.h"
#include "page_fixture.h"
#include "scripted_http_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <random>

namespace velto::app {
namespace {

using test::call;
using test::createProject;
using test::DiskGuiStore;
using test::LockHolder;
using test::PageDataHome;
using test::ScriptedReply;
using test::ScriptedRequest;
using test::ServedDatabase;
using test::spinUntil;
using test::startEmbedded;

// Runs the Projects page against embedded databases in this process, a database in a child process
// and scripted HTTP servers, and waits with spinUntil for the state the page exposes. A page test
// sets up its data home and GUI store first, then saves profiles, then builds the widget, because
// the page takes its profiles at the start. FrontServer sits between page and database to count
// requests and replace replies. Profiles are found by repository id and message boxes by title.
// The tests of sourceBranchForRevision and repositoryRequest need no page at all.
quint16 portOf(const QString& url) {
  return static_cast<quint16>(QUrl(url).port());
}

// For a database that is really served, the id must be the one the server reports, otherwise the
// page refuses it as a changed repository. Tests pass a made-up id for servers that are pending,
// silent or out of reach.
ProjectServerProfile remoteOf(const QString& name, const QString& id, const QString& endpoint) {
  ProjectServerProfile profile;
  profile.repositoryId = id;
  profile.name = name;
  profile.endpoint = endpoint;
  profile.authMode = "None";
  return profile;
}

// Stores the profiles as the page will find them at start.
void storeProfiles(QList<ProjectServerProfile> list) {
  // A fatal assertion in a helper returns from the helper alone, so the test itself carries on
  // after a failed save, with the failure recorded.
  ASSERT_TRUE(saveProjectServerProfiles(list));
}

// Looks the profile up afresh at each call, since the page may replace its list while a test is
// spinning events. The fallback text equals no label a test waits for, so a vanished profile shows
// up as a timeout with a readable message.
QString label(const ProjectsWidget& page, const QString& key) {
  for (const ProjectServerProfile& profile : page.serverProfiles()) {
    if (profile.repositoryId == key)
      return page.databaseAvailability(profile).label;
  }
  return "(no profile)";
}

// Reports the timeout itself, with the label found at that moment, and returns the result so that
// the caller can wrap it in ASSERT_TRUE and stop there.
bool waitForLabel(const ProjectsWidget& page, const QString& key, const QString& expected,
                  int timeoutMs = 30000) {
  const bool reached = spinUntil([&] { return label(page, key) == expected; }, timeoutMs);
  EXPECT_TRUE(reached) << "waiting for " << expected.toStdString() << ", have "
                       << label(page, key).toStdString();
  return reached;
}

// The pointer leads into the list held by the page and is good until that list changes. Take a
// copy when events run or profiles are edited between lookup and use. Null means the profile is
// gone, which some tests wait for.
const ProjectServerProfile* pageProfileOf(const ProjectsWidget& page, const QString& key) {
  for (const ProjectServerProfile& profile : page.serverProfiles()) {
    if (profile.repositoryId == key)
      return &profile;
  }
  return nullptr;
}

// The built-in database gets its id when it is created, so tests must ask the page for it. Empty
// when the page has no such profile.
QString builtinKey(const ProjectsWidget& page) {
  for (const ProjectServerProfile& profile : page.serverProfiles()) {
    if (isBuiltinLocalZoftaProfile(profile))
      return profile.repositoryId;
  }
  return {};
}

// The open message box of the page with this title, or null.
QMessageBox* messageBox(const QString& title) {
  // Boxes that are closed but not yet deleted are passed over by the visibility check, so a title
  // used twice in a test does not find the earlier box.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible() && box->windowTitle() == title)
      return box;
  }
  return nullptr;
}

// Clicks the button of the message box with this title; false when there is none.
bool answer(const QString& title, QMessageBox::StandardButton button) {
  // Gives the box up to five seconds to appear and, after the click, up to five to go away. The
  // result says that the click was made; the second wait does not affect it.
  if (!spinUntil([&] { return messageBox(title) != nullptr; }, 5000))
    return false;
  QMessageBox* box = messageBox(title);
  box->button(button)->click();
  spinUntil([&] { return messageBox(title) == nullptr; }, 5000);
  return true;
}

// The page also holds demonstration projects, which the fromDatabase check leaves out. The order
// is the page's own, and the tests compare it.
QStringList projectNames(const ProjectsWidget& page, const QString& key) {
  QStringList names;
  for (const ProjectPreviewData& project : page.projectPreviews()) {
    if (project.sourceKey == key && project.fromDatabase)
      names.append(project.name);
  }
  return names;
}

// A scripted server that forwards to an upstream database and can be told to answer otherwise.
struct FrontServer {
  // The server's handler captures this object's address, so a FrontServer has to stay where it was
  // built and must not be copied.
  explicit FrontServer(quint16 upstream)
      : upstream(upstream), server([this](const ScriptedRequest& request) { return reply(request); }) {}
  ScriptedReply reply(const ScriptedRequest& request) {
    // A script that returns nothing lets the request through to the database, so a test spells out
    // just the paths it wants to change. The upstream port is read for each request, which lets a
    // test exchange the database behind an unchanged address.
    if (override)
      if (std::optional<ScriptedReply> scripted = override(request))
        return *scripted;
    return test::forwardTo(request, upstream);
  }
  // Counts from the start of the server and includes requests that a script answered. Tests that
  // care about new requests take a count first and compare with it later.
  int count(const QByteArray& method, const QByteArray& path) const {
    return static_cast<int>(
        std::count_if(server.requests().cbegin(), server.requests().cend(),
                      [&](const ScriptedRequest& r) { return r.method == method && r.path() == path; }));
  }
  quint16 upstream;
  std::function<std::optional<ScriptedReply>(const ScriptedRequest&)> override;
  // Declared last, so it is built after the members its handler reads and destroyed before them.
  test::ScriptedHttpServer server;
};

TEST(ProjectsPage, AFirstHourFromAnEmptyStoreToARemovedRemoteDatabase) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase other = startEmbedded(home.path("other"));
  createProject(other.url, "Mains");
  FrontServer front(portOf(other.url));
  // The trailing slash on the endpoint is deliberate: the count of role requests below matches the
  // exact path, so a doubled slash would be noticed.
  storeProfiles({remoteOf("Office", other.id, front.server.url() + "/")});

  ProjectsWidget page;
  const QString builtin = builtinKey(page);
  ASSERT_TRUE(ZoftaIdentity::isUuidV7(builtin));
  // One profile was stored; the page adds the built-in database by itself.
  ASSERT_EQ(page.serverProfiles().size(), 2);
  // A copy: the page's list changes under pointers into it.
  const ProjectServerProfile local = *pageProfileOf(page, builtin);
  EXPECT_EQ(local.name, "Local database");
  EXPECT_TRUE(local.personal);
  EXPECT_EQ(page.currentDatabase(), builtin);
  ASSERT_TRUE(waitForLabel(page, builtin, "Available"));
  EXPECT_EQ(page.databaseAvailability(local).color, QColor("#339950"));
  auto* tree = page.findChild<QTreeWidget*>("projectsTree");
  ASSERT_NE(tree, nullptr);
  // Rows carry a key in their user data: "s:" for a database, "p:" for a project, "b:" for a
  // branch, and "h:" for a row of the editable heads.
  EXPECT_EQ(tree->topLevelItem(0)->data(0, Qt::UserRole).toString(), "s:" + builtin);
  EXPECT_TRUE(tree->topLevelItem(0)->text(0).startsWith(QStringLiteral("♛")));
  EXPECT_EQ(page.findChild<QLabel*>("serversPreviewStatus")->text(), "Available · catalogue loaded");

  ASSERT_TRUE(waitForLabel(page, other.id, "Available"));
  EXPECT_EQ(projectNames(page, other.id), QStringList{"Mains"});

  // Made personal: the database is unconfigured, so one POST makes it private.
  page.select(ProjectsWidget::Database, other.id);
  auto* personal = page.findChild<QCheckBox*>("projectsPersonalServerCheckbox");
  personal->setChecked(true);
  // The change arrives after requests to the server, so the profile is looked up again on each
  // turn of the wait. One database holds the personal mark at a time, so the built-in one loses it
  // here.
  ASSERT_TRUE(spinUntil([&] { return pageProfileOf(page, other.id)->personal; }, 10000));
  EXPECT_FALSE(pageProfileOf(page, builtin)->personal);
  EXPECT_EQ(front.count("POST", "/zofta/v1/repository/role"), 1);
  EXPECT_EQ(call(other.url, "GET", "/repository/tracking").value("role").toString(), "private");
  const QList<ProjectServerProfile> stored = loadProjectServerProfiles();
  // Counts the marks in the saved profiles, not in the page, to show that the exchange was written
  // as a whole.
  EXPECT_EQ(std::count_if(stored.cbegin(), stored.cend(), [](const auto& p) { return p.personal; }), 1);

  // Unmarked: the built-in database takes the role back and says so.
  personal->setChecked(false);
  EXPECT_TRUE(answer("Personal database", QMessageBox::Ok));
  EXPECT_FALSE(pageProfileOf(page, other.id)->personal);
  EXPECT_TRUE(pageProfileOf(page, builtin)->personal);

  // Removed after the question; the built-in database cannot be.
  page.deleteConnection();
  ASSERT_TRUE(answer("Remove connection", QMessageBox::Yes));
  EXPECT_EQ(pageProfileOf(page, other.id), nullptr);
  // Removing the profile must take its session with it, so that no timer or request goes on for a
  // database the page no longer lists.
  EXPECT_EQ(page.sourceSession(other.id), nullptr);
  EXPECT_EQ(loadProjectServerProfiles().size(), 1);
  EXPECT_EQ(page.currentDatabase(), builtin);
  // The built-in database is now the current one. The short wait gives a question time to appear
  // before the test states that none did.
  page.deleteConnection();
  QTest::qWait(50);
  EXPECT_EQ(messageBox("Remove connection"), nullptr);
  EXPECT_EQ(page.serverProfiles().size(), 1);
}

TEST(ProjectsPage, AFailingTransportRetriesWithBackOff) {
  PageDataHome home;
  DiskGuiStore disk;
  // A tunnel that cannot start fails every open.
  ProjectServerProfile tunnelled = remoteOf("Tunnelled", test::uuid(7), "http://127.0.0.2:9");
  tunnelled.wireGuardProfileId = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70";
  ProjectServerProfile token = remoteOf("Token", test::uuid(8), "http://127.0.0.3:9");
  token.authMode = "API token";
  storeProfiles({tunnelled, token});
  ProjectsWidget page;
  ASSERT_TRUE(spinUntil([&] { return page.sourceSession(tunnelled.repositoryId) != nullptr; }));
  // The same pointer is used through all the retries, so the test relies on the session object
  // being kept and not rebuilt for each attempt.
  const ProjectsWidget::SourceSession* session = page.sourceSession(tunnelled.repositoryId);
  // The wait doubles from 5 to 40 seconds; the next doubling would give 80 but is capped at 60,
  // and the last entry shows that it stays there.
  for (const int seconds : {5, 10, 20, 40, 60, 60}) {
    SCOPED_TRACE(seconds);
    ASSERT_TRUE(spinUntil([&] { return session->retryTimer->isActive(); }, 5000));
    EXPECT_EQ(session->retryTimer->interval(), seconds * 1000);
    EXPECT_EQ(session->state, 3);
    EXPECT_TRUE(session->message.endsWith(QStringLiteral(" Retrying in %1 s.").arg(seconds)))
        << session->message.toStdString();
    EXPECT_EQ(label(page, tunnelled.repositoryId), "Unavailable");
    // The count is read before the timer is restarted with no delay, so the test skips the real
    // wait. Seeing the count go up proves that the attempt ran; without that wait the next round
    // could check the interval of the previous one.
    const int count = session->retryCount;
    session->retryTimer->start(0);
    ASSERT_TRUE(spinUntil([&] { return session->retryCount == count + 1; }, 5000));
  }
  // An authentication mode that is not implemented cannot be cured by waiting, so this source gets
  // a message but neither a retry timer nor a health monitor.
  const ProjectsWidget::SourceSession* refused = page.sourceSession(token.repositoryId);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->state, 3);
  EXPECT_EQ(refused->message, "REST authentication is not implemented");
  EXPECT_FALSE(refused->retryTimer->isActive());
  EXPECT_EQ(refused->health, nullptr);
}

TEST(ProjectsPage, ASwappedRepositoryIsRefusedAndItsProjectsKept) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase first = startEmbedded(home.path("first"));
  const ServedDatabase second = startEmbedded(home.path("second"));
  createProject(first.url, "Old town");
  createProject(second.url, "Elsewhere");
  FrontServer front(portOf(first.url));
  storeProfiles({remoteOf("Swapped", first.id, front.server.url())});
  // No health poll after the first, so that only the catalogue load meets the swap.
  ProjectsWidget page(nullptr, ProjectsTimings{.healthPollMs = 3600000});
  ASSERT_TRUE(waitForLabel(page, first.id, "Available"));
  // The endpoint in the profile stays the same while another database answers behind it, so the
  // repository id in the reply is the one sign of the swap.
  front.upstream = portOf(second.url);
  page.loadSource(first.id);
  ASSERT_TRUE(spinUntil([&] { return page.sourceSession(first.id)->state == 3; }));
  EXPECT_EQ(page.sourceSession(first.id)->message,
            "The database repository UUID changed; refusing to mix unrelated histories.");
  // The projects loaded before the swap stay, and "Elsewhere" from the second database must not be
  // mixed in.
  EXPECT_EQ(projectNames(page, first.id), QStringList{"Old town"});
  // The label joins two findings: the last health reply was good and no new poll is due, while the
  // catalogue load failed.
  EXPECT_EQ(label(page, first.id), "Available · catalogue error");
}

TEST(ProjectsPage, APendingConnectionIsPromotedOrDroppedAsADuplicate) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase database = startEmbedded(home.path("db"));
  createProject(database.url, "Pumps");
  struct Case {
    const char* what;
    bool alreadyConfigured;
  };
  for (const Case& c : {Case{"a new repository", false}, Case{"a repository configured already", true}}) {
    SCOPED_TRACE(c.what);
    // Each case gets its own store. Otherwise the profile promoted in the first case would already
    // be configured when the second begins.
    DiskGuiStore fresh;
    ProjectServerProfile pending = remoteOf("Pending", test::uuid(900), database.url);
    pending.pending = true;
    QList<ProjectServerProfile> list{pending};
    // The configured profile differs from the pending one by a trailing slash in the endpoint; the
    // match is made by the repository id the server reports.
    if (c.alreadyConfigured)
      list.prepend(remoteOf("Configured", database.id, database.url + "/"));
    storeProfiles(list);
    ProjectsWidget page;
    page.select(ProjectsWidget::Database, pending.repositoryId);
    EXPECT_EQ(label(page, pending.repositoryId), "Unverified");
    ASSERT_TRUE(spinUntil([&] { return pageProfileOf(page, pending.repositoryId) == nullptr; }));
    const ProjectServerProfile* verified = pageProfileOf(page, database.id);
    ASSERT_NE(verified, nullptr);
    EXPECT_FALSE(verified->pending);
    // A configured profile keeps its name when the pending one turns out to be the same
    // repository; a promoted one brings its own name along.
    EXPECT_EQ(verified->name, c.alreadyConfigured ? "Configured" : "Pending");
    EXPECT_EQ(page.currentDatabase(), database.id);
    ASSERT_TRUE(waitForLabel(page, database.id, "Available"));
    EXPECT_EQ(projectNames(page, database.id), QStringList{"Pumps"});
    const QList<ProjectServerProfile> stored = loadProjectServerProfiles();
    EXPECT_EQ(std::count_if(stored.cbegin(), stored.cend(),
                            [&](const auto& p) { return p.repositoryId == database.id; }),
              1);
    EXPECT_TRUE(std::none_of(stored.cbegin(), stored.cend(), [](const auto& p) { return p.pending; }));
  }
}

// A database in a child process, stopped and resumed by signals. It asks for the credential it
// published, which the page does not hold for a database of another process: the page and the
// test reach it through a proxy that sends it.
class ChildDatabase {
public:
  // The child prints its address as its first line. The wait also ends when the process exits, so
  // a failed start does not use up the whole timeout. The credential is read from the directory
  // after that line has arrived and handed to the proxy, which adds it to the requests it passes
  // on.
  explicit ChildDatabase(const QString& directory) {
    process_.start(QStringLiteral(VELTO_ZOFTA_SERVE), {directory});
    EXPECT_TRUE(process_.waitForStarted(10000));
    EXPECT_TRUE(spinUntil([&] { return process_.canReadLine() || process_.state() != QProcess::Running; }));
    const QUrl served(QString::fromLocal8Bit(process_.readLine()).trimmed());
    const QString credential = velto::test::publishedCredential(directory);
    EXPECT_EQ(credential.size(), 64);
    proxy_ = std::make_unique<velto::test::FaultProxy>(served.port());
    proxy_->setUpstreamCredential(served.port(), credential.toStdString());
    url_ = QString::fromStdString(proxy_->url());
  }
  // A stopped process does not act on a request to terminate until it is resumed, so the resume
  // signal comes first. Without it, a test that fails between stop and resume would wait the full
  // ten seconds here.
  ~ChildDatabase() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
    process_.terminate();
    process_.waitForFinished(10000);
  }
  ChildDatabase(const ChildDatabase&) = delete;
  ChildDatabase& operator=(const ChildDatabase&) = delete;
  const QString& url() const { return url_; }
  // The signal reaches the child process alone. The proxy lives in the test's process and keeps
  // running, so the page meets a server that has gone quiet.
  void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

private:
  QProcess process_;
  std::unique_ptr<velto::test::FaultProxy> proxy_;
  QString url_;
};

TEST(ProjectsPage, AStoppedDatabaseBecomesUnstableThenUnavailableAndRecovers) {
  PageDataHome home;
  DiskGuiStore disk;
  QTemporaryDir directory;
  ChildDatabase child(directory.path() + "/remote");
  ASSERT_TRUE(child.url().startsWith("http://127.0.0.1:")) << child.url().toStdString();
  createProject(child.url(), "Reservoir");
  // The child creates its repository itself, so the id has to be asked for before a matching
  // profile can be stored.
  const QString id = call(child.url(), "GET", "/repository").value("repositoryId").toString();
  storeProfiles({remoteOf("Child", id, child.url())});
  // A poll every 200 ms lets the page pass through its states quickly enough for a test.
  ProjectsWidget page(nullptr, ProjectsTimings{.healthPollMs = 200});
  ASSERT_TRUE(waitForLabel(page, id, "Available"));
  child.signal(SIGSTOP);
  // Missed polls first make the database unstable, with its projects still listed, and further
  // ones make it unavailable. Waiting for both labels in turn shows that the middle step is not
  // skipped.
  ASSERT_TRUE(waitForLabel(page, id, "Unstable"));
  EXPECT_EQ(projectNames(page, id), QStringList{"Reservoir"});
  ASSERT_TRUE(waitForLabel(page, id, "Unavailable"));
  EXPECT_EQ(page.sourceSession(id)->state, 3);
  EXPECT_EQ(page.databaseAvailability(*pageProfileOf(page, id)).color, QColor("#c24848"));
  child.signal(SIGCONT);
  // Nothing on the page is clicked or reloaded by the test: resuming the process is enough for the
  // page to find the database again.
  ASSERT_TRUE(waitForLabel(page, id, "Available"));
  EXPECT_EQ(page.sourceSession(id)->state, 2);
  EXPECT_EQ(projectNames(page, id), QStringList{"Reservoir"});
}

TEST(ProjectsPage, AForeignModelCodecIsIncompatibleAfterTwoPolls) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase database = startEmbedded(home.path("db"));
  FrontServer front(portOf(database.url));
  storeProfiles({remoteOf("Foreign", database.id, front.server.url())});
  ProjectsWidget page(nullptr, ProjectsTimings{.healthPollMs = 100});
  ASSERT_TRUE(waitForLabel(page, database.id, "Available"));
  // Replaces the identity reply alone and keeps the right repository id, so the fingerprint is the
  // one thing that can be refused. Catalogue requests still reach the database.
  front.override = [&](const ScriptedRequest& request) -> std::optional<ScriptedReply> {
    if (request.path() != "/zofta/v1/repository")
      return std::nullopt;
    return test::json(
        test::toBytes({{"repositoryId", database.id}, {"modelCodecFingerprint", "other-codec"}}));
  };
  // The first foreign reply counts as a passing fault and the label says unstable; the
  // incompatibility is stated when it is seen again.
  ASSERT_TRUE(waitForLabel(page, database.id, "Unstable"));
  ASSERT_TRUE(waitForLabel(page, database.id, "Incompatible MODEL"));
  const ProjectServerAvailability shown = page.databaseAvailability(*pageProfileOf(page, database.id));
  EXPECT_TRUE(shown.detail.startsWith("MODEL codec mismatch between GUI and ZOFTA"))
      << shown.detail.toStdString();
  EXPECT_TRUE(shown.detail.contains("other-codec"));
  page.select(ProjectsWidget::Database, database.id);
  EXPECT_EQ(page.findChild<QLabel*>("serversPreviewStatus")->text(),
            "Unavailable · server identity probe failed: " + shown.detail);
}

TEST(ProjectsPage, RefusedPersonalSelectionsChangeNothing) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase database = startEmbedded(home.path("db"));
  FrontServer front(portOf(database.url));
  storeProfiles({remoteOf("Office", database.id, front.server.url())});
  ProjectsWidget page;
  ASSERT_TRUE(waitForLabel(page, database.id, "Available"));
  const QString builtin = builtinKey(page);
  // Builds a script for the identity read. The body and status are captured by value because the
  // script is kept in the table long after this call has returned.
  auto tracking = [&](QJsonObject body, int status = 200) {
    return [&front, body, status](const ScriptedRequest& request) -> std::optional<ScriptedReply> {
      if (request.path() == "/zofta/v1/repository/tracking") {
        QJsonObject answer = body;
        // The GUI's own fingerprint is filled in unless the case supplies one, so a case about
        // roles or ids is not refused earlier for its codec.
        answer.insert("modelCodecFingerprint",
                      answer.value("modelCodecFingerprint").toString(ModelCodecCompatibility::fingerprint()));
        return test::json(test::toBytes(answer), status);
      }
      (void)front;
      return std::nullopt;
    };
  };
  // The same id in capital letters: it must be refused as malformed and not accepted as equal.
  const QString upper = database.id.toUpper();
  struct Case {
    const char* what;
    std::function<std::optional<ScriptedReply>(const ScriptedRequest&)> script;
    QString text;  // the message's start
  };
  // The first six cases are refused at the identity read, before anything is posted. The last
  // three report the role as unconfigured, which makes the page go on and post the private role,
  // and then fail at that reply.
  const std::vector<Case> cases = {
      {"identity read refused", tracking({{"repositoryId", database.id}, {"role", "private"}}, 500),
       "Could not read ZOFTA repository identity ("},
      {"foreign codec",
       tracking({{"repositoryId", database.id}, {"role", "private"}, {"modelCodecFingerprint", "x"}}),
       "MODEL codec mismatch"},
      {"upper-case identity", tracking({{"repositoryId", upper}, {"role", "private"}}),
       "ZOFTA returned an invalid repository UUIDv7."},
      {"another identity", tracking({{"repositoryId", test::uuid(5)}, {"role", "private"}}),
       "ZOFTA repository identity changed while configuring its role."},
      {"shared", tracking({{"repositoryId", database.id}, {"role", "shared"}}),
       "This ZOFTA is already configured as a shared repository."},
      {"unknown role", tracking({{"repositoryId", database.id}, {"role", "archive"}}),
       "ZOFTA returned an unknown repository role: archive."},
      {"role reply names another repository",
       [&](const ScriptedRequest& request) -> std::optional<ScriptedReply> {
         // The role path is handled here and other requests go to the tracking script, which is
         // built and called on the spot.
         if (request.path() == "/zofta/v1/repository/role")
           return test::json(test::toBytes({{"repositoryId", test::uuid(6)}, {"role", "private"}}));
         return tracking({{"repositoryId", database.id}, {"role", "unconfigured"}})(request);
       },
       "ZOFTA repository identity changed while configuring its role."},
      {"role refused",
       [&](const ScriptedRequest& request) -> std::optional<ScriptedReply> {
         if (request.path() == "/zofta/v1/repository/role")
           return test::json("{}", 409);
         return tracking({{"repositoryId", database.id}, {"role", "unconfigured"}})(request);
       },
       "Could not configure this ZOFTA as private (HTTP 409"},
      {"role not confirmed",
       [&](const ScriptedRequest& request) -> std::optional<ScriptedReply> {
         // The request succeeds and names the right repository, but the role that comes back is
         // not the one asked for, so success alone does not count as confirmation.
         if (request.path() == "/zofta/v1/repository/role")
           return test::json(test::toBytes({{"repositoryId", database.id}, {"role", "shared"}}));
         return tracking({{"repositoryId", database.id}, {"role", "unconfigured"}})(request);
       },
       "The server did not confirm its private role and UUIDv7 identity."},
  };
  auto* personal = page.findChild<QCheckBox*>("projectsPersonalServerCheckbox");
  // Taken once before the loop and compared after each case, so a refusal that writes anything to
  // the store is caught in the case that did it.
  const auto files = disk.payloads();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    front.override = c.script;
    // Selecting the database again shows its stored mark in the check box. The box must start
    // unchecked, since setChecked(true) on a checked box emits nothing.
    page.select(ProjectsWidget::Database, database.id);
    ASSERT_FALSE(personal->isChecked());
    personal->setChecked(true);
    ASSERT_TRUE(spinUntil([&] { return messageBox("Cannot select personal database") != nullptr; }, 10000));
    EXPECT_TRUE(messageBox("Cannot select personal database")->text().startsWith(c.text))
        << messageBox("Cannot select personal database")->text().toStdString();
    ASSERT_TRUE(answer("Cannot select personal database", QMessageBox::Ok));
    // The box was checked by the test, so the page has to take that back to agree with the
    // unchanged profiles.
    EXPECT_FALSE(personal->isChecked());
    EXPECT_FALSE(pageProfileOf(page, database.id)->personal);
    EXPECT_TRUE(pageProfileOf(page, builtin)->personal);
    EXPECT_EQ(disk.payloads(), files);
  }
  front.override = {};
  // One post for each of the last three cases, which also shows that the first six sent none.
  EXPECT_EQ(front.count("POST", "/zofta/v1/repository/role"), 3);
}

TEST(ProjectsPage, AStaleSecondToggleWinsAndAPendingProfileStaysUnmarked) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase first = startEmbedded(home.path("first"));
  const ServedDatabase second = startEmbedded(home.path("second"));
  FrontServer slow(portOf(first.url));
  // The identity read for the first database is left without a reply, so that attempt is still
  // open when the second one starts.
  slow.override = [&](const ScriptedRequest& request) -> std::optional<ScriptedReply> {
    if (request.path() != "/zofta/v1/repository/tracking")
      return std::nullopt;
    ScriptedReply silent;
    silent.silent = true;
    return silent;
  };
  ProjectServerProfile pending = remoteOf("Pending", test::uuid(77), "http://127.0.0.1:9");
  pending.pending = true;
  storeProfiles(
      {remoteOf("Slow", first.id, slow.server.url()), remoteOf("Quick", second.id, second.url), pending});
  ProjectsWidget page;
  ASSERT_TRUE(waitForLabel(page, first.id, "Available"));
  ASSERT_TRUE(waitForLabel(page, second.id, "Available"));
  auto* personal = page.findChild<QCheckBox*>("projectsPersonalServerCheckbox");
  page.select(ProjectsWidget::Database, first.id);
  personal->setChecked(true);
  // Waits until the first request has really arrived; moving on sooner could mean that there was
  // no older attempt to overtake.
  ASSERT_TRUE(spinUntil([&] { return slow.count("GET", "/zofta/v1/repository/tracking") == 1; }));
  page.select(ProjectsWidget::Database, second.id);
  personal->setChecked(true);
  // The later choice must complete although the earlier one is still waiting, and the first
  // database must stay unmarked.
  ASSERT_TRUE(spinUntil([&] { return pageProfileOf(page, second.id)->personal; }));
  EXPECT_FALSE(pageProfileOf(page, first.id)->personal);

  const auto files = disk.payloads();
  page.select(ProjectsWidget::Database, pending.repositoryId);
  // Enabled by hand so that the test does not depend on the box being greyed out: the page itself
  // must refuse a database whose identity is not verified.
  personal->setEnabled(true);
  personal->setChecked(true);
  EXPECT_FALSE(personal->isChecked());
  EXPECT_FALSE(pageProfileOf(page, pending.repositoryId)->personal);
  EXPECT_EQ(disk.payloads(), files);
}

TEST(ProjectsPage, ARemovalThatCannotBeSavedRestoresTheConnectionAndStartsItAgain) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase database = startEmbedded(home.path("db"));
  createProject(database.url, "Valves");
  storeProfiles({remoteOf("Kept", database.id, database.url)});
  ProjectsWidget page;
  ASSERT_TRUE(waitForLabel(page, database.id, "Available"));
  page.select(ProjectsWidget::Database, database.id);
  // Both the files and the list in memory are remembered, because a failed removal has to leave
  // the two as they were.
  const auto files = disk.payloads();
  const QList<ProjectServerProfile> before = page.serverProfiles();
  {
    // Holds the store's lock so that the save after the confirmation fails. The block ends once
    // the failure message is open, which frees the store again before the message is answered.
    LockHolder lock(disk);
    page.deleteConnection();
    ASSERT_TRUE(spinUntil([&] { return messageBox("Remove connection") != nullptr; }, 5000));
    messageBox("Remove connection")->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(spinUntil([&] { return messageBox("Cannot save database profiles") != nullptr; }, 10000));
  }
  EXPECT_TRUE(
      messageBox("Cannot save database profiles")
          ->text()
          .startsWith("The database profile change could not be written to the GUI configuration:\n"));
  ASSERT_TRUE(answer("Cannot save database profiles", QMessageBox::Ok));
  EXPECT_EQ(disk.payloads(), files);
  ASSERT_EQ(page.serverProfiles().size(), before.size());
  // A session must exist again after the failed removal. Waiting for the label and the project
  // shows that it was really started and not just listed.
  ASSERT_NE(page.sourceSession(database.id), nullptr);
  ASSERT_TRUE(waitForLabel(page, database.id, "Available"));
  EXPECT_EQ(projectNames(page, database.id), QStringList{"Valves"});
}

TEST(ProjectsPage, ABusyWriterSuspendsStartLoadAndRefresh) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase database = startEmbedded(home.path("db"));
  FrontServer front(portOf(database.url));
  // A database that never answers: a write to it stays at its identity check.
  auto silent = std::make_unique<test::ScriptedHttpServer>([](const ScriptedRequest&) {
    // Silent replies leave the request open without an answer or an error, so the writer stays
    // busy for as long as the test wants.
    ScriptedReply reply;
    reply.silent = true;
    return reply;
  });
  storeProfiles({remoteOf("Watched", database.id, front.server.url()),
                 remoteOf("Silent", test::uuid(3), silent->url())});
  ProjectsWidget page(nullptr, ProjectsTimings{.healthPollMs = 3600000});
  ASSERT_TRUE(waitForLabel(page, database.id, "Available"));
  const QString builtin = builtinKey(page);
  ASSERT_TRUE(waitForLabel(page, builtin, "Available"));
  // Shortens the refresh period to 20 ms, so that skipped refreshes can be observed within a short
  // wait.
  page.sourceSession(database.id)->refreshTimer->start(20);

  // A write whose identity check never answers keeps the writer busy.
  page.select(ProjectsWidget::Database, database.id);
  bool finished = false;
  page.catalogueWriter()->createProject(*pageProfileOf(page, test::uuid(3)), "New",
                                        [&](const QString&, const QString&) { finished = true; });
  ASSERT_TRUE(page.catalogueWriter()->isBusy());
  // A load that began before the write may still finish.
  ASSERT_TRUE(spinUntil([&] { return !page.sourceSession(database.id)->loading; }));
  // A copy, because the profile is used again at the end, after the page has run many events.
  const ProjectServerProfile local = *pageProfileOf(page, builtin);
  // Resetting removes the session, and starting it while the writer is busy must not create a new
  // one. The null session is what tells a refused start from a delayed one.
  page.resetSource(builtin);
  page.startSource(local);
  EXPECT_EQ(page.sourceSession(builtin), nullptr);
  page.loadSource(database.id);
  EXPECT_FALSE(page.sourceSession(database.id)->loading);
  // Counted after the earlier load has finished; a list request still under way would raise the
  // number and look like a refresh that should have been skipped.
  const int lists = front.count("GET", "/zofta/v1/projects");
  QTest::qWait(200);  // ten refresh periods, all skipped
  EXPECT_EQ(front.count("GET", "/zofta/v1/projects"), lists);
  // Moving to another database is refused during a write, so the current one stays.
  page.select(ProjectsWidget::Database, builtin);
  EXPECT_EQ(page.currentDatabase(), database.id);
  page.select(ProjectsWidget::Database, database.id);
  EXPECT_EQ(page.findChild<QLabel*>("serversPreviewStatus")->text(), "Saving to ZOFTA…");
  EXPECT_FALSE(page.findChild<QPushButton*>("projectsSourceRefreshButton")->isEnabled());
  EXPECT_FALSE(page.findChild<QWidget*>("projectServerOptions")->isEnabled());

  // Destroying the server ends its open connection, so the waiting write gets an error and calls
  // back.
  silent.reset();  // the write fails and the writer is free again
  ASSERT_TRUE(spinUntil([&] { return finished; }));
  // The refresh timer kept running, so list requests resume by themselves once the writer is free.
  ASSERT_TRUE(spinUntil([&] { return front.count("GET", "/zofta/v1/projects") > lists; }));
  // The start refused above is not made up for later, so the test asks for it again.
  page.startSource(local);
  ASSERT_TRUE(waitForLabel(page, builtin, "Available"));
}

QStringList topLevelTexts(const QTreeWidget* tree) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    texts.append(tree->topLevelItem(i)->text(0));
  return texts;
}

// Searches the rows at every level of the tree. Null when no row has the key. Rows can be rebuilt
// by a reload, so tests look them up again instead of keeping the pointer.
QTreeWidgetItem* rowOf(QTreeWidget* tree, const QString& key) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toString() == key)
      return *it;
  }
  return nullptr;
}

TEST(ProjectsPage, TheExplorerLabelsRowsAndRemembersExpansion) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase office = startEmbedded(home.path("office"));
  createProject(office.url, "Zone A");
  createProject(office.url, "Zone B");
  ProjectServerProfile pending = remoteOf("Pending", test::uuid(31), "http://127.0.0.1:9");
  pending.pending = true;
  ProjectServerProfile hidden = remoteOf("Hidden", office.id, office.url);
  hidden.visible = false;
  ProjectServerProfile token = remoteOf("Token", test::uuid(32), "http://127.0.0.1:9");
  token.authMode = "API token";
  storeProfiles({hidden, pending, token});
  ProjectsWidget page;
  QTreeWidget* tree = page.explorerTree();
  ASSERT_TRUE(waitForLabel(page, office.id, "Available"));
  // The built-in database comes first although it was not stored, followed by the others in stored
  // order. The crown marks the personal database and the clock a pending one.
  EXPECT_EQ(topLevelTexts(tree), (QStringList{"♛ Local database", "Hidden", "◷ Pending", "Token"}));
  const QColor disabled = page.palette().color(QPalette::Disabled, QPalette::Text);
  // The disabled colour belongs to the database that cannot be used with its authentication mode.
  // Being unchecked is no reason for it, as the next line shows.
  EXPECT_EQ(rowOf(tree, "s:" + token.repositoryId)->foreground(0).color(), disabled);
  EXPECT_NE(rowOf(tree, "s:" + office.id)->foreground(0).color(), disabled);
  EXPECT_EQ(rowOf(tree, "s:" + office.id)->childCount(), 0);  // unchecked: no projects
  EXPECT_EQ(rowOf(tree, "s:" + office.id)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(rowOf(tree, "s:" + builtinKey(page))
                  ->toolTip(0)
                  .startsWith("Local database (personal working database)\n" +
                              QDir::cleanPath(defaultLocalZoftaPath()) + "\nAvailable: "));
  // An unchecked database shows no project, so the top bar lists none of them.
  QStringList shown{"unset"};
  // The list starts with a dummy entry, so an empty list afterwards proves that the signal came
  // and carried no project.
  QObject::connect(&page, &ProjectsWidget::projectContextChanged,
                   [&](const QStringList& projects, const QString&, const QStringList&, const QString&) {
                     shown = projects;
                   });
  page.select(ProjectsWidget::Database, office.id);
  EXPECT_EQ(shown, QStringList());
  // Unchecking hides the projects from the tree and the top bar, but they stay loaded in the page.
  EXPECT_EQ(projectNames(page, office.id), (QStringList{"Zone A", "Zone B"}));
}

TEST(ProjectsPage, ProjectRowsKeepTheirExpansionAcrossReloads) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase office = startEmbedded(home.path("office"));
  const QString first = createProject(office.url, "Zone A");
  const QString second = createProject(office.url, "Zone B");
  storeProfiles({remoteOf("Office", office.id, office.url)});
  ProjectsWidget page;
  ASSERT_TRUE(waitForLabel(page, office.id, "Available"));
  page.select(ProjectsWidget::Database, office.id);
  QTreeWidget* tree = page.explorerTree();
  const QString firstKey = "p:" + office.id + "|" + first;
  const QString secondKey = "p:" + office.id + "|" + second;
  // The first project became current by the database switch after the rows were first built.
  ASSERT_NE(rowOf(tree, firstKey), nullptr);
  // The first project is the current one and gets collapsed, while the other is expanded. Setting
  // them against each other this way shows that the state is remembered for each row and not
  // derived from the selection.
  rowOf(tree, firstKey)->setExpanded(false);
  rowOf(tree, secondKey)->setExpanded(true);
  rowOf(tree, "s:" + office.id)->setExpanded(false);
  page.loadSource(office.id);
  ASSERT_TRUE(spinUntil([&] { return page.isSourceReady(office.id); }));
  EXPECT_FALSE(rowOf(tree, firstKey)->isExpanded());
  EXPECT_TRUE(rowOf(tree, secondKey)->isExpanded());
  EXPECT_FALSE(rowOf(tree, "s:" + office.id)->isExpanded());
  // A selected row comes back selected by key after the reload.
  page.select(ProjectsWidget::Project, office.id + "|" + second);
  page.loadSource(office.id);
  ASSERT_TRUE(spinUntil([&] { return page.isSourceReady(office.id); }));
  ASSERT_NE(tree->currentItem(), nullptr);
  // The comparison is by key, because the reload may have put a new row in place of the selected
  // one.
  EXPECT_EQ(tree->currentItem()->data(0, Qt::UserRole).toString(), secondKey);
  EXPECT_EQ(page.currentSelectionKind(), ProjectsWidget::Project);
}

TEST(ProjectsPage, EditableHeadsListThePersonalDatabasesBranchesInNameOrder) {
  PageDataHome home;
  DiskGuiStore disk;
  // Started in the folder the page uses for its built-in database, so its projects exist before
  // the page opens. The later check that both ids agree shows that the page found this very
  // database.
  const ServedDatabase builtin = startEmbedded(QDir::cleanPath(defaultLocalZoftaPath()));
  const ServedDatabase shared = startEmbedded(home.path("shared"));
  // Two names that differ in case alone, to force a tie in the name order.
  const QString upper = createProject(builtin.url, "Alpha");
  const QString lower = createProject(builtin.url, "alpha");
  createProject(builtin.url, "Beta");
  createProject(shared.url, "Aardvark");  // not personal: never listed
  storeProfiles({remoteOf("Shared", shared.id, shared.url)});
  ProjectsWidget page;
  ASSERT_TRUE(
      spinUntil([&] { return page.isSourceReady(builtinKey(page)) && page.isSourceReady(shared.id); }));
  ASSERT_EQ(builtinKey(page), builtin.id);
  QTreeWidget* heads = page.headsTree();
  ASSERT_EQ(heads->topLevelItemCount(), 3);
  QStringList keys;
  for (int i = 0; i < heads->topLevelItemCount(); ++i)
    keys.append(heads->topLevelItem(i)->data(0, Qt::UserRole).toString());
  // The two "alpha" rows tie by name and are ordered by their branch keys.
  const bool upperFirst = builtin.id + "|" + upper < builtin.id + "|" + lower;
  // Project ids are not known in advance, so the test works out which key is smaller and expects
  // that row first. A key has the form "h:", database, "|", project, ":" and then the branch.
  EXPECT_TRUE(keys[upperFirst ? 0 : 1].startsWith("h:" + builtin.id + "|" + upper + ":"));
  EXPECT_TRUE(keys[upperFirst ? 1 : 0].startsWith("h:" + builtin.id + "|" + lower + ":"));
  EXPECT_TRUE(heads->topLevelItem(2)->text(0).startsWith("Beta / main\nLocal database · "))
      << heads->topLevelItem(2)->text(0).toStdString();
  // The page is not shown in this test, so isVisible would be false for any child; isVisibleTo
  // asks whether it would appear once the page does.
  EXPECT_FALSE(page.findChild<QLabel*>("projectsNoEditableHeads")->isVisibleTo(&page));

  // Selecting a HEAD of another database's project moves the whole context there.
  const QString headKey = keys[0].mid(2);
  // Starts from the other database, so that selecting the head has to change database, project and
  // branch together.
  page.select(ProjectsWidget::Database, shared.id);
  QString branch{"unset"};
  QObject::connect(
      &page, &ProjectsWidget::projectContextChanged,
      [&](const QStringList&, const QString&, const QStringList&, const QString& name) { branch = name; });
  page.select(ProjectsWidget::Head, headKey);
  EXPECT_EQ(page.currentDatabase(), builtin.id);
  EXPECT_EQ(page.currentBranchKeyValue(), headKey);
  EXPECT_EQ(branch, "main");
  // Both trees follow the selection: the key after the prefix is the same, with "h:" in the list
  // of heads and "b:" in the explorer.
  EXPECT_EQ(heads->currentItem()->data(0, Qt::UserRole).toString(), "h:" + headKey);
  EXPECT_EQ(page.explorerTree()->currentItem()->data(0, Qt::UserRole).toString(), "b:" + headKey);
}

TEST(ProjectsPage, ABusyWriterRefusesOnlySelectionsThatSwitchDatabase) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase office = startEmbedded(home.path("office"));
  const QString first = createProject(office.url, "Zone A");
  const QString second = createProject(office.url, "Zone B");
  auto silent = std::make_unique<test::ScriptedHttpServer>([](const ScriptedRequest&) {
    ScriptedReply reply;
    reply.silent = true;
    return reply;
  });
  storeProfiles(
      {remoteOf("Office", office.id, office.url), remoteOf("Silent", test::uuid(3), silent->url())});
  ProjectsWidget page;
  ASSERT_TRUE(waitForLabel(page, office.id, "Available"));
  page.select(ProjectsWidget::Database, office.id);
  EXPECT_EQ(page.currentProjectKeyValue(), office.id + "|" + first);
  // The write goes to the silent server and not to Office, yet it blocks database switches for the
  // whole page, since there is one writer.
  page.catalogueWriter()->createProject(*pageProfileOf(page, test::uuid(3)), "New",
                                        [](const QString&, const QString&) {});
  ASSERT_TRUE(page.catalogueWriter()->isBusy());
  // A move within the current database is allowed while the writer is busy.
  page.select(ProjectsWidget::Project, office.id + "|" + second);
  EXPECT_EQ(page.currentProjectKeyValue(), office.id + "|" + second);
  // This one would change the database and is refused, leaving the selected project and the kind
  // of selection as they were.
  page.select(ProjectsWidget::Database, builtinKey(page));
  EXPECT_EQ(page.currentDatabase(), office.id);
  EXPECT_EQ(page.currentSelectionKind(), ProjectsWidget::Project);
  // An unknown revision must not clear the selection either.
  page.select(ProjectsWidget::Revision, "not-a-revision");
  EXPECT_EQ(page.currentSelectionKind(), ProjectsWidget::Project);
  // Ends the write and waits for the writer, so that the page is not destroyed with a request
  // still open.
  silent.reset();
  ASSERT_TRUE(spinUntil([&] { return !page.catalogueWriter()->isBusy(); }));
}

// Reachability by closure over the whole graph, for comparison.
QString bruteForceBranch(const ProjectPreviewData& project, const QString& revision,
                         const QString& preferred) {
  // Holds, for each loaded revision, the ids that can be reached from it, itself included.
  QHash<QString, QSet<QString>> reach;
  QHash<QString, QStringList> parents;
  for (const ProjectPreviewRevision& r : project.revisions)
    parents.insert(r.id, r.parents);
  for (const ProjectPreviewRevision& r : project.revisions)
    reach[r.id] = QSet<QString>{r.id};
  // Repeats until a whole pass adds nothing. The sets can only grow and the ids are finite, so it
  // ends with cycles too. With parents 2 to 1 and 1 to 0, the set of 2 ends as 2, 1, 0 in whatever
  // order the hash is visited.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = reach.begin(); it != reach.end(); ++it) {
      for (const QString& parent : parents.value(it.key())) {
        const QSet<QString> before = it.value();
        // The parent is added by itself because it may not be loaded: it then has no set of its
        // own but still counts as reachable.
        it.value().insert(parent);
        it.value().unite(reach.value(parent));
        grew = grew || it.value() != before;
      }
    }
  }
  // An unborn branch matches an empty revision and nothing else. The direct comparison with the
  // head also covers a head that is not among the loaded revisions.
  auto reaches = [&](const QString& head) {
    if (head.isEmpty())
      return revision.isEmpty();
    return head == revision || reach.value(head).contains(revision);
  };
  // The preferred name wins if a branch of that name reaches the revision; otherwise the first
  // branch in list order that does. Names may repeat, so the search goes on past a preferred
  // branch that does not reach it.
  for (const ProjectPreviewBranch& branch : project.branches)
    if (branch.name == preferred && reaches(branch.headRevisionId))
      return branch.name;
  for (const ProjectPreviewBranch& branch : project.branches)
    if (reaches(branch.headRevisionId))
      return branch.name;
  return {};
}

TEST(SourceBranchForRevision, AgreesWithBruteForceOnRandomGraphsWithCycles) {
  // A fixed seed gives the same graphs on each run, so the round number in a failure is enough to
  // find the case again.
  std::mt19937 random(53);
  // An unset variable reads as 0 and is raised to 1, giving 200 rounds; a value of 5 gives 1000.
  const int rounds = 200 * std::max(1, qEnvironmentVariableIntValue("VELTO_TEST_ROUNDS"));
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    ProjectPreviewData project;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      ProjectPreviewRevision revision;
      revision.id = QString::number(i);
      // Any parent, later ones included, so cycles and self-loops occur; some ids are unknown.
      const int parentCount = static_cast<int>(random() % 3);
      // The range is two larger than the number of revisions: with 3 of them the parents run from
      // 0 to 4, and 3 and 4 are unknown.
      for (int p = 0; p < parentCount; ++p)
        revision.parents.append(QString::number(static_cast<int>(random() % (count + 2))));
      project.revisions.append(revision);
    }
    const int branches = static_cast<int>(random() % 4);
    for (int b = 0; b < branches; ++b) {
      ProjectPreviewBranch branch;
      // Three possible names for up to three branches, so repeated names occur. About one head in
      // five is empty.
      branch.name = QStringLiteral("b%1").arg(random() % 3);
      branch.headRevisionId =
          random() % 5 == 0 ? QString() : QString::number(static_cast<int>(random() % count));
      project.branches.append(branch);
    }
    // About one target in ten is empty; the others run one past the last id, so a revision that is
    // not loaded is asked for as well.
    const QString target =
        random() % 10 == 0 ? QString() : QString::number(static_cast<int>(random() % (count + 1)));
    const QString preferred = QStringLiteral("b%1").arg(random() % 3);
    EXPECT_EQ(sourceBranchForRevision(project, target, preferred),
              bruteForceBranch(project, target, preferred));
  }
}

TEST(ProjectsPage, SwitchesLanguageLiveAndRunsRightToLeftInArabic) {
  PageDataHome home;
  DiskGuiStore disk;
  ProjectsWidget page;
  const QString builtin = builtinKey(page);
  ASSERT_TRUE(waitForLabel(page, builtin, "Available"));
  auto* title = page.findChild<QLabel*>("projectsNoProjectsTitle");
  auto* status = page.findChild<QLabel*>("serversPreviewStatus");
  auto* refresh = page.findChild<QPushButton*>("projectsSourceRefreshButton");
  ProjectRevisionGraph* graph = page.revisionGraph();
  const QString serverCard = "group:server:" + builtin;
  // The address of the first card is kept to show later that the list was not rebuilt.
  const ProjectGraphNode* shownCard = &graph->displayNodes().first();
  struct Case {
    const char* code;
    const char* status;
    const char* refresh;
    Qt::LayoutDirection direction;
    const char* caption;
  };
  // English comes last, so the title checked after the loop is expected in English again.
  const std::vector<Case> cases = {
      {"de", "Verfügbar · Katalog geladen", "Katalog aktualisieren", Qt::LeftToRight, "LOKALE DATENBANK"},
      {"ar", "متاحة · الفهرس محمّل", "تحديث الفهرس", Qt::RightToLeft, "قاعدة بيانات محلية"},
      {"en", "Available · catalogue loaded", "Refresh catalogue", Qt::LeftToRight, "LOCAL DATABASE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QString::fromLatin1(c.code)));
    // Lets the language events reach the page, which sets its texts again when it receives them.
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), QString::fromUtf8(c.status));
    EXPECT_EQ(refresh->text(), QString::fromUtf8(c.refresh));
    EXPECT_EQ(page.layoutDirection(), c.direction);
    // The left side of the comparison is a plain character pointer, so the std::string on the
    // right makes it compare contents and not addresses. English is checked against the literal
    // word, the others against the translation catalogue.
    EXPECT_EQ(page.databaseAvailability(*pageProfileOf(page, builtin)).label,
              c.code == std::string("en") ? "Available"
                                          : QCoreApplication::translate("ProjectsWidget", "Available"));
    // The graph's cards take the new texts in place: same list, the server card's availability
    // word in the new language too.
    EXPECT_EQ(graph->nodeBranchCaption(serverCard), QString::fromUtf8(c.caption));
    EXPECT_EQ(&graph->displayNodes().first(), shownCard);
    // The server card repeats the availability word, so it must agree with what the page says in
    // the current language.
    for (const ProjectGraphNode& node : graph->displayNodes()) {
      if (node.id == serverCard) {
        EXPECT_EQ(node.statusText, page.databaseAvailability(*pageProfileOf(page, builtin)).label);
      }
    }
  }
  EXPECT_EQ(title->text(), "No databases selected");
  // Puts the language back for the tests that follow in this process.
  velto::config::GuiLanguage::instance().restore();
}

TEST(ProjectsPage, TheGraphHoldsOneRevisionCardPerRevisionOfAVisibleDatabase) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase office = startEmbedded(home.path("office"));
  const QString first = createProject(office.url, "Zone A");
  createProject(office.url, "Zone B");
  storeProfiles({remoteOf("Office", office.id, office.url)});
  ProjectsWidget page;
  ASSERT_TRUE(waitForLabel(page, office.id, "Available"));
  ASSERT_TRUE(spinUntil([&] { return page.isSourceReady(builtinKey(page)); }));
  QHash<QString, QPair<QString, QString>> expected;
  // The expected cards are derived from the page's own projects. A card's key joins project key
  // and revision id, and its value gives the two apart again.
  for (const ProjectPreviewData& project : page.projectPreviews()) {
    if (!project.fromDatabase)
      continue;  // the demonstration data, whose databases are not configured here
    for (const ProjectPreviewRevision& revision : project.revisions)
      expected.insert(project.key + "|" + revision.id, {project.key, revision.id});
  }
  // Fixes the number as well, since two empty maps would also compare equal.
  ASSERT_EQ(expected.size(), 2);  // one first commit per project
  EXPECT_EQ(page.revisionNodes(), expected);
  // Unchecking the database in the explorer removes its cards.
  QTreeWidgetItem* row = rowOf(page.explorerTree(), "s:" + office.id);
  row->setCheckState(0, Qt::Unchecked);
  // The cards may go a little after the check mark does, so the test waits and does not look at
  // once.
  ASSERT_TRUE(spinUntil([&] { return page.revisionNodes().isEmpty(); }, 2000));
  EXPECT_FALSE(pageProfileOf(page, office.id)->visible);
  // Index 1 is Office, saved behind the built-in database, so the unchecked state is shown to
  // reach the store as well.
  EXPECT_FALSE(loadProjectServerProfiles()[1].visible);
  Q_UNUSED(first);
}

// Screens of the page for a person to look at, written to VELTO_TEST_ARTEFACTS (or a scratch
// folder): the first start, a green and a red database, and the page with nothing checked.
TEST(ProjectsPage, ScreensOfTheFirstStartAGreenAndARedDatabaseAndNoProjects) {
  PageDataHome home;
  DiskGuiStore disk;
  const QString folder = qEnvironmentVariableIsSet("VELTO_TEST_ARTEFACTS")
                             ? qEnvironmentVariable("VELTO_TEST_ARTEFACTS")
                             : QDir::tempPath() + "/velto-projects-page-screens";
  ASSERT_TRUE(QDir().mkpath(folder));
  const ServedDatabase office = startEmbedded(home.path("office"));
  createProject(office.url, "Zone A");
  ProjectServerProfile broken = remoteOf("Unreachable", test::uuid(41), "http://127.0.0.2:9");
  broken.wireGuardProfileId = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70";
  storeProfiles({remoteOf("Office", office.id, office.url), broken});
  ProjectsWidget page;
  page.resize(1280, 800);
  page.show();
  // The window must be on screen before it is grabbed, so that layout and visibility are settled.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  const QString builtin = builtinKey(page);
  auto* indicator = page.findChild<QLabel*>("projectsDatabaseHealthIndicator");
  // Selects a database, compares one pixel of the indicator with the expected colour and saves the
  // whole page. The pixel at 8, 8 lies within the coloured dot. Events are run after the selection
  // so that the picture shows the new state.
  const auto shot = [&](const QString& name, const QString& key, const QColor& dot) {
    SCOPED_TRACE(name.toStdString());
    page.select(ProjectsWidget::Database, key);
    QCoreApplication::processEvents();
    const QImage dotImage = indicator->pixmap().toImage();
    EXPECT_EQ(dotImage.pixelColor(8, 8), dot);
    const QImage screen = page.grab().toImage();
    EXPECT_FALSE(screen.isNull());
    EXPECT_TRUE(screen.save(folder + "/" + name + ".png"));
  };
  ASSERT_TRUE(waitForLabel(page, builtin, "Available"));
  shot("first-start", builtin, QColor("#339950"));
  ASSERT_TRUE(waitForLabel(page, office.id, "Available"));
  shot("green-database", office.id, QColor("#339950"));
  ASSERT_TRUE(waitForLabel(page, broken.repositoryId, "Unavailable"));
  shot("red-database", broken.repositoryId, QColor("#c24848"));
  // Unchecks the built-in database and the broken one too, because one checked database is enough
  // to keep the page from counting as empty.
  for (int i = 0; i < page.explorerTree()->topLevelItemCount(); ++i)
    page.explorerTree()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  // The stack is found by name and its index waited for, as the page changes over after the last
  // check mark is gone; the next check confirms which page that is.
  ASSERT_TRUE(
      spinUntil([&] { return page.findChild<QStackedWidget*>("projectsGraphStack")->currentIndex() == 2; }));
  EXPECT_TRUE(page.findChild<QWidget*>("projectsNoProjectsPage")->isVisible());
  EXPECT_TRUE(page.grab().toImage().save(folder + "/no-projects.png"));
}

TEST(ProjectsPage, CollapsingTheExplorerHandsItsHeightToTheSpacer) {
  PageDataHome home;
  DiskGuiStore disk;
  ProjectsWidget page;
  page.resize(1000, 700);
  page.show();
  // Heights are compared below, so the widget needs a real, laid-out window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  auto* explorer = page.findChild<GroupBoxCollapsible*>("explorerCollapsibleGroup");
  auto* heads = page.findChild<GroupBoxCollapsible*>("editableHeadsCollapsibleGroup");
  ASSERT_NE(explorer, nullptr);
  ASSERT_NE(heads, nullptr);
  EXPECT_EQ(explorer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(heads->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);  // no HEADs yet
  explorer->setCollapsed(true);
  // The new size policies take effect when the layout has run, which happens in the event loop.
  QCoreApplication::processEvents();
  // With this policy a group cannot grow beyond its size hint, so the freed height goes to the
  // spacer and not to the collapsed group.
  EXPECT_EQ(explorer->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
  EXPECT_FALSE(page.explorerTree()->isVisible());
  // Both groups keep their natural heights; the spacer below takes the rest.
  EXPECT_LE(explorer->height(), explorer->sizeHint().height());
  // One pixel of tolerance on the height the layout hands out.
  EXPECT_LE(heads->height(), heads->sizeHint().height() + 1);
  explorer->setCollapsed(false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(page.explorerTree()->isVisible());
  EXPECT_EQ(explorer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(ProjectsPage, AFinishedWriteReloadsAndSelectsTheWrittenProject) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase office = startEmbedded(home.path("office"));
  createProject(office.url, "Zone A");
  storeProfiles({remoteOf("Office", office.id, office.url)});
  ProjectsWidget page;
  ASSERT_TRUE(waitForLabel(page, office.id, "Available"));
  page.select(ProjectsWidget::Database, office.id);
  QString written;
  // The writer reports the new id; passing it to finishSourceWrite is what makes the page reload
  // and select the project. The id is also kept so that the test can compare it with the
  // selection.
  page.catalogueWriter()->createProject(*pageProfileOf(page, office.id), "Zone C",
                                        [&](const QString& id, const QString& error) {
                                          written = id;
                                          page.finishSourceWrite(id, error, QString(), QString());
                                        });
  ASSERT_TRUE(spinUntil([&] { return page.currentSelectionKind() == ProjectsWidget::Project; }));
  EXPECT_EQ(page.currentProjectKeyValue(), office.id + "|" + written);
  EXPECT_EQ(projectNames(page, office.id), (QStringList{"Zone A", "Zone C"}));

  // A failed write says so and still reloads, so the page shows the database's real state.
  const int lists = static_cast<int>(page.projectPreviews().size());
  bool boxShown = false;
  // Queued before the call that opens the box, so it runs even if that call waits inside the box's
  // own event loop. The flag tells a box that was checked and closed from one that never came.
  QTimer::singleShot(0, [&boxShown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxShown = true;
      EXPECT_EQ(box->windowTitle(), "ZOFTA write failed");
      EXPECT_EQ(box->text(), "refused");
      box->accept();
    }
  });
  page.finishSourceWrite(QString(), "refused", QString(), QString());
  ASSERT_TRUE(spinUntil([&] { return boxShown; }));
  ASSERT_TRUE(spinUntil([&] { return page.isSourceReady(office.id); }));
  EXPECT_EQ(page.projectPreviews().size(), lists);
  // A failed write has no id to select, so the project chosen before must still be current after
  // the reload.
  EXPECT_EQ(page.currentProjectKeyValue(), office.id + "|" + written);
}

TEST(ProjectsPage, AvailabilityAndStatusBeforeAndJustAfterTheStart) {
  PageDataHome home;
  DiskGuiStore disk;
  // A server that never answers holds the remote databases at their first step, so the texts do
  // not move on while they are being compared.
  test::ScriptedHttpServer silent([](const ScriptedRequest&) {
    ScriptedReply reply;
    reply.silent = true;
    return reply;
  });
  ProjectServerProfile pending = remoteOf("Pending", test::uuid(61), silent.url());
  pending.pending = true;
  const ProjectServerProfile quiet = remoteOf("Quiet", test::uuid(62), silent.url());
  storeProfiles({quiet, pending});
  ProjectsWidget page;
  const QString builtin = builtinKey(page);
  struct Row {
    QString key;
    QString label;
    QString detail;
    QString status;
  };
  // The rows are compared without running the event loop, because doing so would let the page
  // start its sources and change the expected texts.
  const auto check = [&](const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.label.toStdString() + " " + row.status.toStdString());
      const ProjectServerAvailability shown = page.databaseAvailability(*pageProfileOf(page, row.key));
      EXPECT_EQ(shown.label, row.label);
      EXPECT_EQ(shown.detail, row.detail);
      page.select(ProjectsWidget::Database, row.key);
      EXPECT_EQ(page.findChild<QLabel*>("serversPreviewStatus")->text(), row.status);
      EXPECT_EQ(page.findChild<QLabel*>("projectsDatabaseHealthStatus")->text(), row.label);
    }
  };
  // Built, nothing started yet.
  check({{builtin, "Checking", "Waiting for a database response", "Starting automatically…"},
         {quiet.repositoryId, "Checking", "Waiting for a database response", "Starting automatically…"},
         {pending.repositoryId, "Unverified", "Repository UUIDv7 not yet verified",
          "Unverified repository · Starting automatically…"}});
  // Started: the local load runs, the remote ones wait for their first health reply.
  QCoreApplication::processEvents();
  // Guards the rows below: they hold while the local load is still running, and this stops the
  // test with a clear reason if it is not.
  ASSERT_TRUE(page.sourceSession(builtin) && page.sourceSession(builtin)->loading);
  // The pending database keeps its label and detail after the start; for it, the status line alone
  // shows that something is going on.
  check({{builtin, "Loading", "Loading the database catalogue", "Loading catalogue…"},
         {quiet.repositoryId, "Checking", "Checking ZOFTA server identity", "Checking server identity…"},
         {pending.repositoryId, "Unverified", "Repository UUIDv7 not yet verified",
          "Unverified repository · Checking server identity…"}});
}

TEST(ProjectsPage, RepositoryRequestsEndInTheApiBaseWhateverTheEndpointsSuffix) {
  // An endpoint may be stored with no slash, with several, or with the API path already in it; the
  // five spellings must give one address, with the path neither doubled nor missing.
  for (const char* base : {"https://db.example", "https://db.example/", "https://db.example///",
                           "https://db.example/zofta/v1", "https://db.example/zofta/v1/"}) {
    SCOPED_TRACE(base);
    const QNetworkRequest request = repositoryRequest(QString::fromLatin1(base));
    EXPECT_EQ(request.url(), QUrl("https://db.example/zofta/v1/repository"));
    EXPECT_EQ(request.transferTimeout(), 4000);
    // A redirect is handed back and not followed, so the reply comes from the server named in the
    // profile.
    EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::ManualRedirectPolicy));
  }
}

TEST(ProjectsPage, OnlyATunnelledSourceLendsItsConnectionForCheckouts) {
  PageDataHome home;
  DiskGuiStore disk;
  const ServedDatabase office = startEmbedded(home.path("office"));
  ProjectServerProfile tunnelled = remoteOf("Tunnelled", test::uuid(71), "http://127.0.0.2:9");
  tunnelled.wireGuardProfileId = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70";
  const ProjectServerProfile direct = remoteOf("Direct", office.id, office.url);
  storeProfiles({direct, tunnelled});
  ProjectsWidget page;
  ASSERT_TRUE(waitForLabel(page, office.id, "Available"));
  // An empty function is the answer both for no profile and for a direct connection, though the
  // direct source does have a connection of its own, as the line after next shows.
  EXPECT_FALSE(page.checkoutSourceGet(nullptr));
  EXPECT_FALSE(page.checkoutSourceGet(pageProfileOf(page, office.id)));
  EXPECT_NE(page.connectionFor(*pageProfileOf(page, office.id)), nullptr);
  // A copy with another endpoint but the same id: a connection belongs to the settings its source
  // was started with, so the id alone is not enough to get it.
  ProjectServerProfile moved = *pageProfileOf(page, office.id);
  moved.endpoint = "http://127.0.0.1:9";
  EXPECT_EQ(page.connectionFor(moved), nullptr);  // settings changed since the source started
  // The tunnelled source lends a function even though its tunnel has not opened. Whoever calls it
  // has to expect a null reply, as the last check does.
  const auto get = page.checkoutSourceGet(pageProfileOf(page, tunnelled.repositoryId));
  ASSERT_TRUE(get);
  EXPECT_EQ(get(QNetworkRequest(QUrl("http://127.0.0.2:9/zofta/v1/repository"))), nullptr);  // never opened
}

}  // namespace
}  // namespace velto::app
