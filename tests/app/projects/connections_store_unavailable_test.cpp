// The stored service connections when the GUI owner store cannot be opened at all: this program
// places the configuration home below a regular file.

#include <velto/app/projects_client/map_server_client_configuration.h>
#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/tunnel/wireguard_profile_list.h>

#include "settings_test_support.h"

#include <gtest/gtest.h>

VELTO_SETTINGS_TEST_ENVIRONMENT(false)

namespace velto::app {
namespace {

using velto::test::LogCapture;

const QString kReason = QStringLiteral("\"Configuration ancestor is not a directory\"");

TEST(ConnectionsStoreUnavailable, ReadsGiveDefaultsAndWritesFailWithWarnings) {
  LogCapture log;
  EXPECT_TRUE(loadProjectServerProfiles().isEmpty());
  EXPECT_TRUE(log.contains(QtWarningMsg, "Unable to load configured connections: " + kReason))
      << log.all().toStdString();

  ProjectServerProfile profile;
  profile.name = QStringLiteral("Office");
  profile.repositoryId = QStringLiteral("preview-remote");
  EXPECT_FALSE(saveProjectServerProfiles(QList<ProjectServerProfile>{profile}));
  EXPECT_TRUE(log.contains(QtWarningMsg, "Unable to save configured connections: " + kReason));

  EXPECT_EQ(resolvePersonalRepositoryTarget().kind, PersonalRepositoryTarget::None);

  const MapServerClientConfiguration defaults;
  EXPECT_EQ(readMapServerClientConfiguration(), defaults);
  EXPECT_TRUE(
      log.contains(QtWarningMsg, "Unable to load the map server connection, using defaults: " + kReason));
  EXPECT_FALSE(saveMapServerClientConfiguration(defaults));
  EXPECT_TRUE(log.contains(QtWarningMsg, "Unable to save the map server connection: " + kReason));

  QString error;
  EXPECT_TRUE(network::listWireGuardProfiles(&error).isEmpty());
  EXPECT_EQ(error, "Configuration ancestor is not a directory");
}

}  // namespace
}  // namespace velto::app
