#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <velto/config/gui_preferences.h>
#include <velto/units/unit_profile_storage.h>

#include "qt_printers.h"
#include "scratch_settings.h"
#include "settings_test_support.h"

// One scratch settings home for this test program.

namespace {

using velto::units::UnitProfile;

UnitProfile custom(const std::string& id, const std::string& name,
                   std::initializer_list<std::pair<const std::string, std::string>> units = {}) {
  UnitProfile profile;
  profile.id = id;
  profile.name = name;
  profile.units = {units.begin(), units.end()};
  return profile;
}

std::string record(const QJsonObject& payload) {
  return QJsonDocument(payload).toJson(QJsonDocument::Compact).toStdString();
}

// Object ids order by creation time only to the millisecond: wait a little so
// that records created one after the other also list in that order.
velto::config::StoredObject seed(const QJsonObject& payload) {
  auto created = velto::test::unitProfileCollection().create(record(payload));
  EXPECT_TRUE(created) << created.error().message;
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  return created.value();
}

QJsonObject ownRecord(const QString& id, const QString& name, int position,
                      const QJsonObject& overrides = {}) {
  return QJsonObject{{"unit_profile_version", 1},
                     {"profile_id", id},
                     {"name", name},
                     {"position", position},
                     {"overrides", overrides}};
}

std::vector<std::string> names(const velto::units::UnitProfileSnapshot& snapshot) {
  std::vector<std::string> result;
  for (const UnitProfile& profile : snapshot.profiles) {
    result.push_back(profile.name);
  }
  return result;
}

class UnitProfileStorageTest : public ::testing::Test {
protected:
  void SetUp() override { velto::test::clearStoredSettings(); }

  velto::units::ConfigUnitProfileStorage storage;
};

TEST_F(UnitProfileStorageTest, EmptyStoreLoadsNothing) {
  const velto::units::UnitProfileSnapshot snapshot = storage.load();
  EXPECT_TRUE(snapshot.profiles.empty());
  EXPECT_TRUE(snapshot.selectedProfileId.isEmpty());
  EXPECT_EQ("VELTO Canonical", snapshot.selectedProfileName);
}

TEST_F(UnitProfileStorageTest, SaveWritesCompactRecordsAndTheSelection) {
  velto::units::UnitProfileSnapshot snapshot;
  snapshot.profiles = {custom("id-b", "Bravo", {{"volumetric_flow_rate", "L/s"}, {"pressure", "bar"}}),
                       custom("canonical-copy", "Alpha"), custom("", "No id")};
  UnitProfile builtIn = custom("CMH", "CMH");
  builtIn.builtIn = true;
  snapshot.profiles.insert(snapshot.profiles.begin(), builtIn);
  // A choice for something that is no quantity is not written.
  snapshot.profiles[1].units.emplace("not_a_quantity", "m");
  snapshot.selectedProfileId = "id-b";
  snapshot.selectedProfileName = "Bravo";
  ASSERT_TRUE(storage.save(snapshot));

  std::vector<std::string> payloads;
  for (const auto& object : velto::test::storedUnitProfiles()) {
    payloads.push_back(object.payload);
  }
  std::sort(payloads.begin(), payloads.end());
  // Built-in profiles and profiles without id take no position.
  EXPECT_EQ(
      (std::vector<std::string>{
          R"({"name":"Alpha","overrides":{},"position":1,"profile_id":"canonical-copy","unit_profile_version":1})",
          R"({"name":"Bravo","overrides":{"pressure":"bar","volumetric_flow_rate":"L/s"},"position":0,)"
          R"("profile_id":"id-b","unit_profile_version":1})"}),
      payloads);
  const QJsonObject selection = velto::test::storedUnitsPreferences();
  EXPECT_EQ("id-b", selection.value("selected_profile_id").toString());
  EXPECT_EQ("Bravo", selection.value("selected_profile").toString());

  const velto::units::UnitProfileSnapshot loaded = storage.load();
  EXPECT_EQ((std::vector<std::string>{"Bravo", "Alpha"}), names(loaded));
  EXPECT_EQ("L/s", loaded.profiles[0].units.at("volumetric_flow_rate"));
  EXPECT_EQ(2u, loaded.profiles[0].units.size());
  EXPECT_FALSE(loaded.profiles[0].builtIn);
  EXPECT_EQ("id-b", loaded.selectedProfileId);
}

TEST_F(UnitProfileStorageTest, LoadOrdersByPositionThenObjectId) {
  seed(ownRecord("p2", "Two", 2));
  seed(ownRecord("p0-first", "Zero first", 0));
  QJsonObject noPosition = ownRecord("none", "No position", 0);
  noPosition.remove("position");
  seed(noPosition);
  seed(ownRecord("fraction", "Fraction", 0));
  seed(QJsonObject{{"unit_profile_version", 1}, {"profile_id", "half"}, {"name", "Half"}, {"position", 1.5}});
  seed(QJsonObject{{"unit_profile_version", 1}, {"profile_id", "far"}, {"name", "Far"}, {"position", 1e12}});
  seed(
      QJsonObject{{"unit_profile_version", 1}, {"profile_id", "below"}, {"name", "Below"}, {"position", -3}});
  // Equal positions keep the order of creation (ascending object id); a position
  // that is no whole number counts as 0, one beyond 32 bits sorts last.
  EXPECT_EQ(
      (std::vector<std::string>{"Below", "Zero first", "No position", "Fraction", "Half", "Two", "Far"}),
      names(storage.load()));
}

TEST_F(UnitProfileStorageTest, ForeignRecordsAreSkippedAndNeverTouched) {
  const auto newer = seed(QJsonObject{{"unit_profile_version", 2}, {"profile_id", "v2"}, {"name", "Newer"}});
  const auto blankId = seed(ownRecord("   ", "Blank id", 0));
  const auto textVersion =
      seed(QJsonObject{{"unit_profile_version", "1"}, {"profile_id", "t"}, {"name", "Text"}});
  seed(ownRecord("mine", "Mine", 0));

  velto::test::LogCapture log;
  EXPECT_EQ((std::vector<std::string>{"Mine"}), names(storage.load()));
  EXPECT_TRUE(log.contains(QtWarningMsg, "Skipping unit profile record of an unsupported version \"" +
                                             QString::fromStdString(newer.id.text()) + "\""))
      << log.all().toStdString();

  // Saving no custom profile deletes only the storage's own records.
  ASSERT_TRUE(storage.save(velto::units::UnitProfileSnapshot{}));
  std::vector<std::string> left;
  for (const auto& object : velto::test::storedUnitProfiles()) {
    left.push_back(object.id.text() + object.revision);
  }
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected{newer.id.text() + newer.revision, blankId.id.text() + blankId.revision,
                                    textVersion.id.text() + textVersion.revision};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, left);
}

TEST_F(UnitProfileStorageTest, NamesMustBeDistinctAndIdsAreRenewed) {
  seed(ownRecord("a", "CMH", 0));  // a built-in name
  seed(ownRecord("b", "Zone", 1));
  seed(ownRecord("c", "Zone", 2));       // taken by the earlier profile
  seed(ownRecord("d", "zone", 3));       // letter case makes another name
  seed(ownRecord("GPM", "Own GPM", 4));  // a built-in id
  seed(ownRecord("b", "Other b", 5));    // an earlier custom id
  seed(ownRecord("e", "   ", 6));        // empty once trimmed
  seed(ownRecord("  f  ", "  Spaced  ", 7));
  QJsonObject selection{{"selected_profile_id", "GPM"}, {"selected_profile", 7}};
  ASSERT_TRUE(velto::config::GuiPreferences::update("units", selection, {}));

  velto::test::LogCapture log;
  const velto::units::UnitProfileSnapshot snapshot = storage.load();
  EXPECT_EQ((std::vector<std::string>{"Zone", "zone", "Own GPM", "Other b", "Spaced"}), names(snapshot));
  EXPECT_TRUE(log.contains(QtWarningMsg, "Skipping unit profile with an empty or duplicate name"));
  EXPECT_EQ("b", snapshot.profiles[0].id);
  for (const std::size_t renewed : {2u, 3u}) {
    const std::string& id = snapshot.profiles[renewed].id;
    EXPECT_EQ(36u, id.size()) << id;
    EXPECT_EQ(std::string::npos, id.find_first_of("{}ABCDEF")) << id;
  }
  EXPECT_NE(snapshot.profiles[2].id, snapshot.profiles[3].id);
  EXPECT_EQ("f", snapshot.profiles[4].id);
  // The selection comes back as stored; a name that is no text reads as the canonical one.
  EXPECT_EQ("GPM", snapshot.selectedProfileId);
  EXPECT_EQ("VELTO Canonical", snapshot.selectedProfileName);
}

TEST_F(UnitProfileStorageTest, InvalidChoicesAreDroppedOneByOne) {
  seed(ownRecord("a", "Mixed", 0,
                 QJsonObject{{"length", "ft"},
                             {"not_a_quantity", "m"},
                             {"volume", 3},
                             {"pressure", "m"},
                             {"velocity", "FT/S"},
                             {"link_diameter", "in"}}));
  QJsonObject notAnObject = ownRecord("b", "Broken overrides", 1);
  notAnObject.insert("overrides", QJsonArray{"length", "ft"});
  seed(notAnObject);
  velto::test::LogCapture log;
  const velto::units::UnitProfileSnapshot snapshot = storage.load();
  EXPECT_TRUE(log.contains(QtWarningMsg, "Ignoring unknown or invalid unit choices in profile \"Mixed\""))
      << log.all().toStdString();
  ASSERT_EQ(2u, snapshot.profiles.size());
  EXPECT_EQ((std::map<std::string, std::string, std::less<>>{{"length", "ft"}, {"link_diameter", "in"}}),
            snapshot.profiles[0].units);
  EXPECT_TRUE(snapshot.profiles[1].units.empty());
}

TEST_F(UnitProfileStorageTest, UnchangedProfilesAreNotRewritten) {
  velto::units::UnitProfileSnapshot snapshot;
  snapshot.profiles = {custom("a", "Alpha", {{"length", "ft"}}), custom("b", "Bravo")};
  ASSERT_TRUE(storage.save(snapshot));
  const auto first = velto::test::storedUnitProfiles();
  ASSERT_TRUE(storage.save(snapshot));
  const auto second = velto::test::storedUnitProfiles();
  ASSERT_EQ(2u, second.size());
  for (std::size_t index = 0; index < first.size(); ++index) {
    EXPECT_EQ(first[index].id, second[index].id);
    EXPECT_EQ(first[index].revision, second[index].revision);
  }

  // Reordering rewrites positions but keeps each record's identity.
  std::swap(snapshot.profiles[0], snapshot.profiles[1]);
  ASSERT_TRUE(storage.save(snapshot));
  const auto third = velto::test::storedUnitProfiles();
  ASSERT_EQ(2u, third.size());
  EXPECT_EQ(first[0].id, third[0].id);
  EXPECT_NE(first[0].revision, third[0].revision);
  EXPECT_EQ((std::vector<std::string>{"Bravo", "Alpha"}), names(storage.load()));
}

TEST_F(UnitProfileStorageTest, SharedIdsGetARecordEach) {
  const auto original = seed(ownRecord("same", "First", 0));
  const auto surplus = seed(ownRecord("same", "Surplus", 1));
  velto::units::UnitProfileSnapshot snapshot;
  snapshot.profiles = {custom("same", "First renamed"), custom("same", "Second")};
  ASSERT_TRUE(storage.save(snapshot));
  const auto stored = velto::test::storedUnitProfiles();
  ASSERT_EQ(2u, stored.size());
  // The first record in listing order keeps the id; the surplus record is deleted.
  EXPECT_EQ(original.id, stored[0].id);
  EXPECT_EQ("First renamed", velto::test::payloadOf(stored[0]).value("name").toString());
  EXPECT_NE(surplus.id, stored[1].id);
  EXPECT_EQ("Second", velto::test::payloadOf(stored[1]).value("name").toString());
}

}  // namespace
