// The catalogue reader and writer against the real embedded database, and against one served by
// a child process as a remote database: catalogues built through the database's own routes read
// back exactly as the database lists them, and every write is read back through the reader.

#include <velto/app/projects_client/project_source_reader.h>
#include <velto/app/projects_client/project_source_writer.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>

#include "catalogue_fixture.h"
#include "embedded_access.h"
#include "fault_proxy.h"
#include "qt_printers.h"
#include "scripted_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

// The proxies of these tests stand in front of databases of this process.
const bool kCatalogueProxiesForwardCredentials = (velto::test::forwardEmbeddedCredentials(), true);

const QJsonObject kAuthor{{"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}, {"name", "Engineer"}};

// Blocking JSON calls to a database's API, for building catalogues and reading them back.
class Api {
public:
  // A database of this process is reached with its own credential, another with the one given.
  explicit Api(QString base, QString credential = {})
      : base(std::move(base)),
        credential(credential.isEmpty() ? map_server::embeddedZoftaCredential(this->base) : credential) {}

  QJsonObject call(const QByteArray& verb, const QString& path, const QJsonObject& body = {},
                   int expected = 0) {
    QNetworkRequest request(QUrl(base + "/zofta/v1" + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + credential.toLatin1());
    QNetworkReply* reply = verb == "GET"
                               ? manager.get(request)
                               : manager.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
    test::spinUntil([&] { return reply->isFinished(); });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray text = reply->readAll();
    reply->deleteLater();
    if (expected != 0) {
      EXPECT_EQ(status, expected) << verb.toStdString() << " " << path.toStdString() << ": "
                                  << text.toStdString();
    }
    return QJsonDocument::fromJson(text).object();
  }

  QString createProject(const QString& name) {
    return call("POST", "/projects", {{"name", name}, {"author", kAuthor}, {"message", "first"}}, 201)
        .value("id")
        .toString();
  }
  QJsonObject graph(const QString& project) {
    return call("GET", "/projects/" + project + "/revision-graph?limit=1000", {}, 200);
  }
  QString head(const QString& project, const QString& branch) {
    for (const QJsonValue& head : graph(project).value("heads").toArray()) {
      if (head.toObject().value("branch") == branch) {
        return head.toObject().value("revision").toString();
      }
    }
    return {};
  }
  QString branchId(const QString& project, const QString& branch) {
    for (const QJsonValue& head : graph(project).value("heads").toArray()) {
      if (head.toObject().value("branch") == branch) {
        return head.toObject().value("branchId").toString();
      }
    }
    return {};
  }
  QString commit(const QString& project, const QString& branch, int serial,
                 const QString& expectedHead = {}) {
    return call("POST", "/projects/" + project + "/branches/" + branch + "/model-commits",
                test::modelCommitBody(serial, expectedHead.isEmpty() ? head(project, branch) : expectedHead,
                                      kAuthor),
                201)
        .value("id")
        .toString();
  }
  void fork(const QString& project, const QString& name, const QString& from, const QString& revision = {}) {
    QJsonObject body{{"name", name}, {"fromBranchId", branchId(project, from)}};
    if (!revision.isEmpty()) {
      body.insert("revision", revision);
    }
    call("POST", "/projects/" + project + "/branches", body, 201);
  }
  void merge(const QString& project, const QString& target, const QString& source) {
    call("POST", "/projects/" + project + "/merges",
         {{"target", target},
          {"source", source},
          {"expectedTargetHead", head(project, target)},
          {"expectedSourceHead", head(project, source)},
          {"author", kAuthor}},
         200);
  }
  void unborn(const QString& project, const QString& name, const QJsonArray& tags,
              const QString& description) {
    call("POST", "/projects/" + project + "/branches",
         {{"name", name}, {"unborn", true}, {"tags", tags}, {"description", description}}, 201);
  }

  // The catalogue as the database lists it, each graph from one page of its own reading.
  SourceSnapshot listed(const QString& repositoryId) {
    SourceSnapshot snapshot{repositoryId, {}};
    for (const QJsonValue& entry : call("GET", "/projects", {}, 200).value("projects").toArray()) {
      SourceProject project;
      project.id = entry.toObject().value("id").toString();
      project.name = entry.toObject().value("name").toString();
      const QJsonObject page = graph(project.id);
      EXPECT_TRUE(page.value("complete").toBool());
      for (const QJsonValue& value : page.value("heads").toArray()) {
        const QJsonObject head = value.toObject();
        QStringList tags;
        for (const QJsonValue& tag : head.value("tags").toArray()) {
          tags.append(tag.toString());
        }
        project.branches.append({head.value("branch").toString(), head.value("branchId").toString(),
                                 head.value("revision").toString(), head.value("recordHash").toString(),
                                 head.value("originBranchId").toString(),
                                 head.value("forkRevisionId").toString(),
                                 head.value("description").toString(), tags});
      }
      for (const QJsonValue& value : page.value("revisions").toArray()) {
        const QJsonObject revision = value.toObject();
        QStringList parents;
        QStringList hashes;
        for (const QJsonValue& parent : revision.value("parents").toArray()) {
          parents.append(parent.toString());
        }
        for (const QJsonValue& hash : revision.value("parentRecordHashes").toArray()) {
          hashes.append(hash.toString());
        }
        project.revisions.append(
            {revision.value("id").toString(), parents, revision.value("recordHash").toString(), hashes,
             revision.value("message").toString(), revision.value("originalMessage").toString()});
      }
      project.graphComplete = true;
      snapshot.projects.append(project);
    }
    return snapshot;
  }

private:
  QString base;
  QString credential;
  QNetworkAccessManager manager;
};

// Two projects: one with a long main line (three pages), forks, a merge and unborn branches
// with metadata; one without revisions.
void buildCatalogue(Api& api, int mainLine) {
  const QString zone = api.createProject("Zone A");
  api.fork(zone, "feature", "main");
  api.commit(zone, "feature", 1);
  api.commit(zone, "main", 2);
  api.merge(zone, "main", "feature");
  QString base = api.head(zone, "main");
  for (int i = 0; i < mainLine; ++i) {
    base = api.commit(zone, "main", 10 + i, base);
  }
  api.commit(zone, "main", 9000);
  api.fork(zone, "hotfix", "main", base);
  api.commit(zone, "hotfix", 9001);
  api.unborn(zone, "plan", QJsonArray{"design", "Design", "ü-tag"}, QString::fromUtf8("Next phase – pumps"));
  api.call("POST", "/projects", {{"name", "Empty"}, {"unborn", true}}, 201);
}

struct Loaded {
  SourceSnapshot snapshot;
  QString error;
};

Loaded load(ProjectSourceReader& reader, const ProjectServerProfile& profile) {
  std::optional<Loaded> loaded;
  reader.load(profile, [&](const SourceSnapshot& snapshot, const QString& error) {
    loaded = Loaded{snapshot, error};
  });
  EXPECT_TRUE(test::spinUntil([&] { return loaded.has_value(); }, 60000));
  return loaded.value_or(Loaded{});
}

ProjectServerProfile localProfile(const QString& dir, const QString& repositoryId) {
  ProjectServerProfile profile;
  profile.connectionType = "local";
  profile.localPath = dir;
  profile.repositoryId = repositoryId;
  return profile;
}

ProjectServerProfile remoteProfile(const QString& endpoint, const QString& repositoryId = {}) {
  ProjectServerProfile profile;
  profile.endpoint = endpoint;
  profile.repositoryId = repositoryId;
  return profile;
}

// One embedded database holding the built catalogue, shared by the tests that only read it.
class BuiltCatalogue : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    QString error;
    url = map_server::embeddedZoftaEndpoint(dir->path() + "/db", false, &repositoryId, &error);
    ASSERT_FALSE(url.isEmpty()) << error.toStdString();
    Api api(url);
    buildCatalogue(api, 600);
    listed = new SourceSnapshot(api.listed(repositoryId));
  }
  static void TearDownTestSuite() {
    delete listed;
    delete dir;  // the service stays up for the process; its directory may go
  }

  static QTemporaryDir* dir;
  static QString url;
  static QString repositoryId;
  static SourceSnapshot* listed;
};

QTemporaryDir* BuiltCatalogue::dir = nullptr;
QString BuiltCatalogue::url;
QString BuiltCatalogue::repositoryId;
SourceSnapshot* BuiltCatalogue::listed = nullptr;

TEST_F(BuiltCatalogue, ReadsAsTheDatabaseListsIt) {
  ASSERT_EQ(listed->projects.size(), 2);
  EXPECT_GT(listed->projects[0].revisions.size(), 512);  // three pages
  EXPECT_EQ(listed->projects[0].branches.size(), 4);
  ProjectSourceReader reader;
  const Loaded remote = load(reader, remoteProfile(url));
  ASSERT_EQ(remote.error, QString());
  EXPECT_EQ(remote.snapshot, *listed);

  const Loaded local = load(reader, localProfile(dir->path() + "/db", repositoryId));
  ASSERT_EQ(local.error, QString());
  EXPECT_EQ(local.snapshot, remote.snapshot);
}

TEST_F(BuiltCatalogue, SendsOneGetAtATimeInCatalogueOrder) {
  velto::test::FaultProxy proxy(QUrl(url).port());
  // The database answers only requests addressed to its own port, as a remote session's
  // connection to a forwarded port addresses them.
  QNetworkAccessManager manager;
  ProjectSourceReader reader(nullptr, [&](const QNetworkRequest& request) {
    QNetworkRequest addressed = request;
    addressed.setRawHeader("Host", QUrl(url).authority().toLatin1());
    return manager.get(addressed);
  });
  const Loaded loaded = load(reader, remoteProfile(QString::fromStdString(proxy.url())));
  ASSERT_EQ(loaded.error, QString());
  EXPECT_EQ(loaded.snapshot, *listed);
  std::vector<std::string> targets;
  for (const velto::test::ProxiedRequest& request : proxy.seen()) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Accept"), "application/json");
    targets.push_back(request.target);
  }
  const std::string zone =
      "/zofta/v1/projects/" + listed->projects[0].id.toStdString() + "/revision-graph?limit=256";
  const std::string empty =
      "/zofta/v1/projects/" + listed->projects[1].id.toStdString() + "/revision-graph?limit=256";
  ASSERT_EQ(targets.size(), 6u);
  EXPECT_EQ(targets[0], "/zofta/v1/repository");
  EXPECT_EQ(targets[1], "/zofta/v1/projects");
  EXPECT_EQ(targets[2], zone);
  for (const std::size_t page : {3u, 4u}) {
    EXPECT_EQ(targets[page].rfind(zone + "&cursor=", 0), 0u) << targets[page];
    EXPECT_GT(targets[page].size(), zone.size() + 8);
  }
  EXPECT_NE(targets[3], targets[4]);
  EXPECT_EQ(targets[5], empty);
}

TEST(CatalogueEmbeddedTest, ADatabaseInAnotherProcessReadsAsItListsItself) {
  QTemporaryDir dir;
  QProcess child;
  child.start(QStringLiteral(VELTO_ZOFTA_SERVE), {dir.path() + "/remote"});
  ASSERT_TRUE(child.waitForStarted(10000));
  ASSERT_TRUE(
      test::spinUntil([&] { return child.canReadLine() || child.state() != QProcess::Running; }, 30000));
  const QString url = QString::fromLocal8Bit(child.readLine()).trimmed();
  ASSERT_TRUE(url.startsWith("http://127.0.0.1:")) << url.toStdString();
  // The child's database asks for the credential it published; the reader, which sends none to a
  // database of another process, reaches it through a proxy that holds it.
  const QString credential = velto::test::publishedCredential(dir.path() + "/remote");
  ASSERT_EQ(credential.size(), 64);
  Api api(url, credential);
  buildCatalogue(api, 20);
  const QString repositoryId = api.call("GET", "/repository", {}, 200).value("repositoryId").toString();
  velto::test::FaultProxy proxy(QUrl(url).port());
  proxy.setUpstreamCredential(QUrl(url).port(), credential.toStdString());

  ProjectSourceReader reader;
  const Loaded loaded = load(reader, remoteProfile(QString::fromStdString(proxy.url()) + "/"));
  EXPECT_EQ(loaded.error, QString());
  EXPECT_EQ(loaded.snapshot, api.listed(repositoryId));
  child.terminate();
  EXPECT_TRUE(child.waitForFinished(10000));
  EXPECT_EQ(child.exitCode(), 0);
}

struct Written {
  QString result;
  QString error;
};

Written write(const std::function<void(ProjectSourceWriter::Completion)>& start) {
  std::optional<Written> written;
  start([&](const QString& result, const QString& error) { written = Written{result, error}; });
  EXPECT_TRUE(test::spinUntil([&] { return written.has_value(); }));
  return written.value_or(Written{});
}

const SourceProject* projectOf(const SourceSnapshot& snapshot, const QString& id) {
  for (const SourceProject& project : snapshot.projects) {
    if (project.id == id) {
      return &project;
    }
  }
  return nullptr;
}

const SourceBranch* branchOf(const SourceProject* project, const QString& id) {
  for (const SourceBranch& branch : project->branches) {
    if (branch.id == id) {
      return &branch;
    }
  }
  return nullptr;
}

TEST(CatalogueEmbeddedTest, EveryWriteReadsBackThroughTheReader) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/db";
  QString repositoryId;
  const QString url = map_server::embeddedZoftaEndpoint(path, false, &repositoryId, nullptr);
  ASSERT_FALSE(url.isEmpty());
  Api api(url);
  const QString zone = api.createProject("Zone B");
  const QString first = api.head(zone, "main");
  const QString second = api.commit(zone, "main", 1);
  const QString third = api.commit(zone, "main", 2);
  const QString mainId = api.branchId(zone, "main");

  ProjectSourceWriter writer;
  ProjectSourceReader reader;
  const ProjectServerProfile profile = localProfile(path, repositoryId);
  const auto readBack = [&] {
    const Loaded loaded = load(reader, profile);
    EXPECT_EQ(loaded.error, QString());
    return loaded.snapshot;
  };

  const Written project = write([&](auto done) { writer.createProject(profile, "Zone C", done); });
  ASSERT_EQ(project.error, QString());
  const Written unborn = write([&](auto done) {
    writer.createUnbornBranch(profile, zone, "plan", {"a", "B"}, QString::fromUtf8("Pumps – phase 2"), done);
  });
  ASSERT_EQ(unborn.error, QString());
  const Written branch =
      write([&](auto done) { writer.createBranch(profile, zone, "fix", mainId, second, done); });
  ASSERT_EQ(branch.error, QString());
  SourceSnapshot snapshot = readBack();
  ASSERT_NE(projectOf(snapshot, project.result), nullptr);
  EXPECT_EQ(projectOf(snapshot, project.result)->name, "Zone C");
  const SourceProject* read = projectOf(snapshot, zone);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(branchOf(read, unborn.result), nullptr);
  EXPECT_EQ(*branchOf(read, unborn.result),
            (SourceBranch{
                "plan", unborn.result, {}, {}, {}, {}, QString::fromUtf8("Pumps – phase 2"), {"a", "B"}}));
  ASSERT_NE(branchOf(read, branch.result), nullptr);
  EXPECT_EQ(branchOf(read, branch.result)->headRevisionId, second);
  EXPECT_EQ(branchOf(read, branch.result)->originBranchId, mainId);
  EXPECT_EQ(branchOf(read, branch.result)->forkRevisionId, second);

  EXPECT_EQ(write([&](auto done) { writer.renameProject(profile, zone, "Zone B", "Zone B2", done); }).result,
            zone);
  EXPECT_EQ(write([&](auto done) {
              writer.updateBranchProperties(profile, zone, unborn.result, "plan", "plan 2", {"x"}, "later",
                                            done);
            }).result,
            unborn.result);
  EXPECT_EQ(write([&](auto done) {
              writer.updateRevisionMessage(profile, zone, second, "edit 1", "edited", done);
            }).result,
            second);
  snapshot = readBack();
  read = projectOf(snapshot, zone);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->name, "Zone B2");
  ASSERT_NE(branchOf(read, unborn.result), nullptr);
  EXPECT_EQ(*branchOf(read, unborn.result),
            (SourceBranch{"plan 2", unborn.result, {}, {}, {}, {}, "later", {"x"}}));

  EXPECT_EQ(
      write([&](auto done) { writer.truncateBranch(profile, zone, mainId, third, third, done); }).result,
      "deleted");
  EXPECT_EQ(write([&](auto done) { writer.deleteBranch(profile, zone, branch.result, second, done); }).result,
            "deleted");
  EXPECT_EQ(write([&](auto done) { writer.deleteBranch(profile, zone, unborn.result, {}, done); }).result,
            "deleted");
  const Written stale =
      write([&](auto done) { writer.renameProject(profile, zone, "Zone B", "Zone X", done); });
  EXPECT_EQ(stale.error, "ZOFTA rename failed (HTTP 409): project name was changed by another client");

  snapshot = readBack();
  read = projectOf(snapshot, zone);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->name, "Zone B2");
  ASSERT_EQ(read->branches.size(), 1);
  EXPECT_EQ(read->branches[0].headRevisionId, second);
  QStringList ids;
  for (const SourceRevision& revision : read->revisions) {
    ids.append(revision.id);
    if (revision.id == second) {
      EXPECT_EQ(revision.message, "edited");
      EXPECT_EQ(revision.originalMessage, "edit 1");
    }
  }
  EXPECT_TRUE(ids.contains(first));
  EXPECT_FALSE(ids.contains(third));
}

// Two databases behind one proxy address: the identity check reaches the first, the write the
// second, which refuses it because the write carries the first one's identity.
TEST(CatalogueEmbeddedTest, AWriteReachingAnotherDatabaseIsRefusedAndChangesNeither) {
  QTemporaryDir dir;
  QString firstId;
  QString secondId;
  const QString first = map_server::embeddedZoftaEndpoint(dir.path() + "/one", false, &firstId, nullptr);
  const QString second = map_server::embeddedZoftaEndpoint(dir.path() + "/two", false, &secondId, nullptr);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  ASSERT_NE(firstId, secondId);
  Api firstApi(first);
  Api secondApi(second);
  const QString zone = firstApi.createProject("Zone");
  const QString other = secondApi.createProject("Other");
  const SourceSnapshot firstBefore = firstApi.listed(firstId);
  const SourceSnapshot secondBefore = secondApi.listed(secondId);
  const QString mainId = firstApi.branchId(zone, "main");
  const QString head = firstApi.head(zone, "main");

  int relayed = 0;
  QList<quint16> upstreams;
  test::ScriptedHttpServer relay([&](const test::ScriptedRequest& request) {
    const quint16 upstream = quint16(QUrl(++relayed == 1 ? first : second).port());
    upstreams.append(upstream);
    EXPECT_EQ(request.headers.value("x-velto-expected-repository-id"),
              request.method == "GET" ? QByteArray() : firstId.toLatin1());
    return test::forwardTo(request, upstream);
  });
  const ProjectServerProfile profile = remoteProfile(relay.url(), firstId);
  ProjectSourceWriter writer;
  const QString changed = "repository identity changed";
  const struct {
    const char* name;
    std::function<void(ProjectSourceWriter::Completion)> start;
    QString error;
  } rows[] = {
      {"project", [&](auto done) { writer.createProject(profile, "New", done); },
       "ZOFTA rejected the write (HTTP 409): " + changed},
      {"branch", [&](auto done) { writer.createBranch(profile, zone, "fix", mainId, {}, done); },
       "ZOFTA rejected the write (HTTP 409): " + changed},
      {"rename", [&](auto done) { writer.renameProject(profile, other, "Other", "Renamed", done); },
       "ZOFTA rename failed (HTTP 409): " + changed},
      {"delete", [&](auto done) { writer.deleteBranch(profile, zone, mainId, head, done); }, changed},
      {"metadata",
       [&](auto done) { writer.updateBranchProperties(profile, zone, mainId, "main", "m", {}, "", done); },
       changed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    relayed = 0;
    upstreams.clear();
    const Written written = write(row.start);
    EXPECT_EQ(written.error, row.error);
    EXPECT_EQ(written.result, QString());
    EXPECT_EQ(upstreams, (QList<quint16>{quint16(QUrl(first).port()), quint16(QUrl(second).port())}));
  }
  EXPECT_EQ(firstApi.listed(firstId), firstBefore);
  EXPECT_EQ(secondApi.listed(secondId), secondBefore);
}

TEST(CatalogueEmbeddedTest, ALostCreationReplyLeavesTheObjectOnceAndTheNextWriteGoesThrough) {
  QTemporaryDir dir;
  QString repositoryId;
  const QString url = map_server::embeddedZoftaEndpoint(dir.path() + "/db", false, &repositoryId, nullptr);
  ASSERT_FALSE(url.isEmpty());
  Api api(url);
  const QString zone = api.createProject("Zone");
  QByteArray dropFor;  // a path whose writes reach the database but whose replies are lost
  int dropped = 0;
  test::ScriptedHttpServer relay([&](const test::ScriptedRequest& request) {
    test::ScriptedReply reply = test::forwardTo(request, quint16(QUrl(url).port()));
    if (request.method == "POST" && request.path() == dropFor) {
      ++dropped;
      reply.close = true;
    }
    return reply;
  });
  const ProjectServerProfile profile = remoteProfile(relay.url(), repositoryId);
  ProjectSourceWriter writer;
  const QString lost = "The write response was lost: ";
  const struct {
    const char* name;
    QByteArray path;
    std::function<void(ProjectSourceWriter::Completion)> start;
  } rows[] = {
      {"project", "/zofta/v1/projects", [&](auto done) { writer.createProject(profile, "Lost", done); }},
      {"unborn branch", "/zofta/v1/projects/" + zone.toLatin1() + "/branches",
       [&](auto done) { writer.createUnbornBranch(profile, zone, "lost", {"t"}, "d", done); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every occurrence: the network layer sends a request again when its reply never began.
    dropFor = row.path;
    dropped = 0;
    std::optional<Written> lostWrite;
    std::optional<Written> next;
    row.start([&](const QString& result, const QString& error) {
      lostWrite = Written{result, error};
      dropFor.clear();
      writer.createProject(profile, QStringLiteral("After %1").arg(row.name),
                           [&](const QString& r, const QString& e) {
                             next = Written{r, e};
                           });
    });
    ASSERT_TRUE(test::spinUntil([&] { return next.has_value(); }));
    EXPECT_TRUE(lostWrite->error.startsWith(lost)) << lostWrite->error.toStdString();
    EXPECT_TRUE(lostWrite->error.endsWith(". The operation may have succeeded. Refresh before retrying."));
    EXPECT_EQ(next->error, QString());
    EXPECT_GE(dropped, 1);
  }
  const SourceSnapshot snapshot = api.listed(repositoryId);
  int lostProjects = 0;
  int lostBranches = 0;
  int after = 0;
  for (const SourceProject& project : snapshot.projects) {
    lostProjects += project.name == "Lost" ? 1 : 0;
    after += project.name.startsWith("After ") ? 1 : 0;
    for (const SourceBranch& branch : project.branches) {
      lostBranches += branch.name == "lost" ? 1 : 0;
    }
  }
  EXPECT_EQ(lostProjects, 1);
  EXPECT_EQ(lostBranches, 1);
  EXPECT_EQ(after, 2);
}

}  // namespace
}  // namespace velto::app
