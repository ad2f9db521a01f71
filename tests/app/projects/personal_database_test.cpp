// The built-in local database and the personal database's target, on the real embedded database
// host: each case gets its own data location, so its built-in database starts fresh.

#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_connection.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>

#include "disk_gui_store.h"
#include "scoped_env.h"
#include "settings_test_support.h"

#include <QDir>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace velto::app {
namespace {

using test::DiskGuiStore;
using test::remoteProfile;
using velto::test::LogCapture;
using velto::test::ScopedEnv;

const QString kOtherId = QStringLiteral("01890a5d-ac96-7abc-8def-0123456789ab");

// A data location of its own, so that defaultLocalZoftaPath() is a fresh directory.
class FreshDataHome {
public:
  FreshDataHome() : env_("XDG_DATA_HOME", directory_.path().toStdString()) {}
  QString builtinPath() const { return QDir::cleanPath(defaultLocalZoftaPath()); }

private:
  QTemporaryDir directory_;
  ScopedEnv env_;
};

// Starts the database of `path` and configures its role as shared; returns its identity.
QString makeShared(const QString& path) {
  QString repositoryId;
  QString error;
  const QString baseUrl = velto::map_server::embeddedZoftaEndpoint(path, false, &repositoryId, &error);
  EXPECT_FALSE(baseUrl.isEmpty()) << error.toStdString();
  ZoftaConnection connection{QUrl(baseUrl), QString()};
  QNetworkRequest request(QUrl(baseUrl + "/zofta/v1/repository/role"));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  request.setTransferTimeout(10000);
  const QByteArray body =
      QJsonDocument(QJsonObject{{"expectedRepositoryId", repositoryId}, {"role", "shared"}})
          .toJson(QJsonDocument::Compact);
  std::unique_ptr<QNetworkReply> reply(connection.write(request, "POST", body));
  EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
      << reply->readAll().toStdString();
  return repositoryId;
}

QString startedIdentity(const QString& path) {
  QString repositoryId;
  EXPECT_FALSE(velto::map_server::embeddedZoftaEndpoint(path, false, &repositoryId, nullptr).isEmpty());
  return repositoryId;
}

TEST(BuiltinLocalDatabase, BecomesPersonalWhenItCan) {
  struct Case {
    const char* what;
    // Prepares the data location and the list; returns an identity the case expects, if any.
    std::function<QString(const QString& builtinPath, QList<ProjectServerProfile>& list)> prepare;
    BuiltinPersonalFallback fallback;
    bool personal;        // the built-in profile is personal afterwards
    bool pending;         // its identity is a fresh placeholder
    bool stored;          // the built-in profile is in the store afterwards
    const char* warning;  // null: none expected
  };
  const std::vector<Case> cases = {
      {"a fresh directory", [](const QString&, QList<ProjectServerProfile>&) { return QString(); },
       BuiltinPersonalFallback::Applied, true, false, true, nullptr},
      {"a repository made shared",
       [](const QString& path, QList<ProjectServerProfile>&) { return makeShared(path); },
       BuiltinPersonalFallback::SharedRepository, false, false, true, nullptr},
      {"a file where the directory belongs",
       [](const QString& path, QList<ProjectServerProfile>&) {
         QDir().mkpath(QFileInfo(path).path());
         std::ofstream(path.toStdString()) << "not a directory";
         return QString();
       },
       BuiltinPersonalFallback::Unavailable, false, true, true,
       "Built-in ZOFTA unavailable as personal database:"},
      {"its identity held by another profile",
       [](const QString& path, QList<ProjectServerProfile>& list) {
         list.append(remoteProfile("Elsewhere", startedIdentity(path)));
         return QString();
       },
       BuiltinPersonalFallback::Unavailable, false, false, false,
       "Unable to persist default local ZOFTA profile"},
      {"the save fails",
       [](const QString&, QList<ProjectServerProfile>& list) {
         list.append(remoteProfile("Broken", kOtherId.toUpper()));
         return QString();
       },
       BuiltinPersonalFallback::Unavailable, false, false, false,
       "Unable to persist default local ZOFTA profile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshDataHome home;
    DiskGuiStore store;
    QList<ProjectServerProfile> list;
    const QString expectedId = c.prepare(home.builtinPath(), list);
    const qsizetype given = list.size();
    LogCapture log;
    BuiltinPersonalFallback fallback = BuiltinPersonalFallback::Applied;
    EXPECT_TRUE(ensureDefaultLocalZoftaProfile(list, &fallback));
    EXPECT_EQ(fallback, c.fallback);
    ASSERT_EQ(list.size(), given + 1);
    const ProjectServerProfile& builtin = list[0];
    EXPECT_TRUE(isBuiltinLocalZoftaProfile(builtin));
    EXPECT_EQ(builtin.name, "Local database");
    EXPECT_EQ(builtin.localPath, home.builtinPath());
    EXPECT_EQ(builtin.personal, c.personal);
    EXPECT_EQ(builtin.pending, c.pending);
    EXPECT_TRUE(ZoftaIdentity::isUuidV7(builtin.repositoryId));
    if (!expectedId.isEmpty()) {
      EXPECT_EQ(builtin.repositoryId, expectedId);
    }
    const QList<ProjectServerProfile> loaded = loadProjectServerProfiles();
    EXPECT_EQ(!loaded.isEmpty() && isBuiltinLocalZoftaProfile(loaded[0]), c.stored);
    if (c.stored) {
      EXPECT_EQ(loaded[0].personal, c.personal);
      EXPECT_EQ(loaded[0].repositoryId, builtin.repositoryId);
    }
    if (c.warning != nullptr) {
      EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.warning))) << log.all().toStdString();
    }
  }
}

TEST(BuiltinLocalDatabase, TakesAFreeNameAndDefersToAnyPersonalRecord) {
  FreshDataHome home;
  DiskGuiStore store;
  QList<ProjectServerProfile> list{remoteProfile("local DATABASE", kOtherId),
                                   remoteProfile("Local database (2)", "preview-remote")};
  // A personal record of another service counts too.
  store.seed(QJsonObject{{"connection_version", 1}, {"service_type", "map-server"}, {"personal", true}});
  BuiltinPersonalFallback fallback = BuiltinPersonalFallback::Applied;
  ensureDefaultLocalZoftaProfile(list, &fallback);
  EXPECT_EQ(fallback, BuiltinPersonalFallback::Unchanged);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].name, "Local database (3)");
  EXPECT_FALSE(list[0].personal);

  // Found again: nothing is added.
  ensureDefaultLocalZoftaProfile(list, &fallback);
  EXPECT_EQ(list.size(), 3);
}

TEST(PersonalRepositoryTarget, ResolvesOnlyTheOnePersonalProfile) {
  QTemporaryDir dataDirectories;
  const QString privatePath = dataDirectories.path() + "/private";
  const QString sharedPath = dataDirectories.path() + "/shared";
  makeShared(sharedPath);

  auto local = [](const QString& path) {
    ProjectServerProfile made = remoteProfile("Local", kOtherId);  // another identity than the database's
    made.endpoint.clear();
    made.connectionType = QStringLiteral("local");
    made.localPath = path;
    made.personal = true;
    return made;
  };
  auto remote = [](const QString& endpoint, const QString& wireGuard) {
    ProjectServerProfile made = remoteProfile("Remote", kOtherId);
    made.endpoint = endpoint;
    made.wireGuardProfileId = wireGuard;
    made.personal = true;
    return made;
  };
  ProjectServerProfile notPersonal = remote("https://db.example/", QString());
  notPersonal.personal = false;
  ProjectServerProfile demonstration = remote("https://db.example/", QString());
  demonstration.repositoryId = QStringLiteral("preview-remote");

  struct Case {
    const char* what;
    ProjectServerProfile profile;
    qint32 kind;
    QString wireGuard;
  };
  const std::vector<Case> cases = {
      {"no personal profile", notPersonal, PersonalRepositoryTarget::None, {}},
      {"a demonstration identity", demonstration, PersonalRepositoryTarget::None, {}},
      {"a direct remote",
       remote("https://db.example/zofta/v1", QString()),
       PersonalRepositoryTarget::Remote,
       {}},
      {"a tunnelled remote", remote("https://db.example/", "wg-1"), PersonalRepositoryTarget::Remote, "wg-1"},
      {"a remote with a query",
       remote("https://db.example/?", QString()),
       PersonalRepositoryTarget::None,
       {}},
      {"a relative data directory", local("relative/dir"), PersonalRepositoryTarget::None, {}},
      {"a shared local database", local(sharedPath), PersonalRepositoryTarget::None, {}},
      {"a private local database", local(privatePath + "/./"), PersonalRepositoryTarget::Local, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiskGuiStore store;
    ASSERT_TRUE(saveProjectServerProfiles(QList<ProjectServerProfile>{c.profile}));
    const PersonalRepositoryTarget target = resolvePersonalRepositoryTarget();
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.wireGuardProfileId, c.wireGuard);
    if (c.kind == PersonalRepositoryTarget::Remote) {
      EXPECT_EQ(target.profile.endpoint, c.profile.endpoint);
      EXPECT_EQ(target.profile.repositoryId, kOtherId);
    }
    if (c.kind == PersonalRepositoryTarget::Local) {
      EXPECT_EQ(target.localPath, privatePath);
      EXPECT_TRUE(target.profile.endpoint.startsWith("http://127.0.0.1:"));
      EXPECT_EQ(target.profile.repositoryId, startedIdentity(privatePath));
      EXPECT_NE(target.profile.repositoryId, kOtherId);
    }
    if (c.kind == PersonalRepositoryTarget::None) {
      EXPECT_TRUE(target.profile.endpoint.isEmpty() && target.localPath.isEmpty());
    }
  }
}

}  // namespace
}  // namespace velto::app
