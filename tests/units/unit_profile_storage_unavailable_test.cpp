// Unit profiles when the GUI owner store cannot be opened at all: this program
// places the configuration home below a regular file.

#include <QJsonObject>

#include <gtest/gtest.h>

#include <velto/units/unit_profile_manager.h>
#include <velto/units/unit_profile_storage.h>

#include "qt_printers.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(false)

namespace {

TEST(UnitProfileStorageUnavailable, LoadGivesTheDefaultsAndSaveReportsFailure) {
  velto::test::LogCapture log;
  const velto::units::ConfigUnitProfileStorage storage;
  const velto::units::UnitProfileSnapshot loaded = storage.load();
  EXPECT_TRUE(loaded.profiles.empty());
  EXPECT_TRUE(loaded.selectedProfileId.isEmpty());
  EXPECT_EQ("VELTO Canonical", loaded.selectedProfileName);
  EXPECT_TRUE(log.contains(QtWarningMsg, "Unable to load custom unit profiles:")) << log.all().toStdString();

  velto::units::UnitProfileSnapshot snapshot;
  velto::units::UnitProfile profile;
  profile.id = "a";
  profile.name = "Alpha";
  snapshot.profiles.push_back(profile);
  snapshot.selectedProfileId = "a";
  EXPECT_FALSE(storage.save(snapshot));
  EXPECT_TRUE(log.contains(QtWarningMsg, "Unable to save custom unit profiles:")) << log.all().toStdString();
  // The selection was still attempted.
  EXPECT_TRUE(log.contains(QtWarningMsg, "Unable to save GUI preferences")) << log.all().toStdString();
}

TEST(UnitProfileStorageUnavailable, TheManagerStillWorksInMemory) {
  velto::units::UnitProfileManager manager;
  ASSERT_EQ(12, manager.profiles.size());
  ASSERT_TRUE(manager.create(9, "Session only", nullptr));
  EXPECT_EQ("Session only", manager.profiles[manager.activeIndex()].name);
  EXPECT_EQ("MUSgal/d", manager.context.unit("volumetric_flow_rate"));
}

}  // namespace
