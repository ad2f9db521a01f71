/*
 * Checks GuiPreferences, which keeps named groups of JSON values, against the raw records it
 * leaves in the "preferences" collection of the GUI store. Tests write through update() and read
 * back both through the cached group() and value() and through the fixture's direct access, which
 * shows payloads and revisions. Where a test changes the collection behind the cache, it either
 * calls reload() to make the change visible or leaves that out to show that the cache still
 * answers. The last tests provoke damaged data and refused writes, and compare result, cache and
 * warning.
 */
#include <velto/config/gui_config_store.h>
#include <velto/config/gui_preferences.h>

#include <QJsonArray>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "settings_test_support.h"

namespace {

namespace fs = std::filesystem;
using velto::config::ObjectCollection;
using velto::config::StoredObject;

class GuiPreferencesTest : public ::testing::Test {
protected:
  void SetUp() override { velto::test::clearGuiPreferences(); }

  // Opens the collection beneath GuiPreferences, so that what is read or written here bypasses its
  // cache.
  static ObjectCollection preferences() {
    velto::config::OwnerStore* store = guiConfigStore();
    EXPECT_NE(store, nullptr);
    return store->collection("preferences").value();
  }
  // Reads the collection anew on each call; two calls around an update can therefore be compared
  // by revision.
  static std::vector<StoredObject> records() { return preferences().readAll().value().objects; }
  // Stores the payload exactly as given, including ones GuiPreferences would not write. The cache
  // does not learn of it, so reload() has to follow before the record is read as a preference.
  static StoredObject seed(const std::string& payload) { return preferences().create(payload).value(); }
};

TEST_F(GuiPreferencesTest, TheStoreOpensOnceInTheConfigurationHome) {
  // A marker value: a successful open must leave the caller's error string alone, not clear it.
  QString error = QStringLiteral("untouched");
  velto::config::OwnerStore* first = guiConfigStore(&error);
  ASSERT_NE(first, nullptr);
  // The same pointer comes back, so the process shares one store object.
  EXPECT_EQ(guiConfigStore(), first);
  EXPECT_EQ(error, QStringLiteral("untouched"));
  EXPECT_TRUE(fs::is_directory(velto::test::guiStoreDirectory()));
  EXPECT_EQ(fs::path(guiConfigStoreLocation().toStdString()), velto::test::guiStoreDirectory());
}

TEST_F(GuiPreferencesTest, UnknownGroupsReadEmptyAndEmptyUpdatesWriteNothing) {
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("nothing")).isEmpty());
  // Undefined, not null: a missing key stays distinguishable from a stored JSON null.
  EXPECT_TRUE(
      velto::config::GuiPreferences::value(QStringLiteral("nothing"), QStringLiteral("key")).isUndefined());

  EXPECT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("empty"), QJsonObject()));
  // An empty update reports success without creating a record for the group.
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("empty")).isEmpty());
}

TEST_F(GuiPreferencesTest, RecordsAreCompactSortedAndWrittenOnlyWhenChanged) {
  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("map"),
                                                    {{"zoom", 1.5}, {"b", "x"}, {"arr", QJsonArray{1, 2}}}));
  auto stored = records();
  ASSERT_EQ(stored.size(), 1u);
  // QJsonObject keeps its keys sorted, so zoom, b, arr are written as arr, b, zoom. The stable
  // order is what lets an unchanged group be recognised by its text.
  EXPECT_EQ(stored[0].payload,
            R"({"group":"map","preferences_version":1,"values":{"arr":[1,2],"b":"x","zoom":1.5}})");

  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("map"), {{"zoom", 1.5}}));
  EXPECT_EQ(records()[0].revision, stored[0].revision);  // identical text: no write

  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("map"), {{"zoom", 2}}));
  // The value goes from 1.5 to 2, the text differs, and the write shows as a new revision.
  EXPECT_NE(records()[0].revision, stored[0].revision);
  EXPECT_EQ(velto::config::GuiPreferences::value(QStringLiteral("map"), QStringLiteral("zoom")).toInt(), 2);
}

TEST_F(GuiPreferencesTest, RemovalsWinAndTheLastKeyLeavesAnEmptyRecord) {
  // Key b is set and removed in the same call. The removal is applied last, so {a:1, b:2} without
  // b leaves {a:1}.
  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"a", 1}, {"b", 2}},
                                                    {QStringLiteral("b")}));
  EXPECT_EQ(velto::config::GuiPreferences::group(QStringLiteral("g")), (QJsonObject{{"a", 1}}));

  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {}, {QStringLiteral("a")}));
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("g")).isEmpty());
  const auto stored = records();
  // Removing the last key empties "values" but does not delete the record; the group keeps its
  // place in the store.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].payload, R"({"group":"g","preferences_version":1,"values":{}})");
}

TEST_F(GuiPreferencesTest, TheFirstRecordOfAGroupWinsAndOthersStayUntouched) {
  const StoredObject first = seed(R"({"group":"g","preferences_version":1,"values":{"v":"first"}})");
  const StoredObject second = seed(R"({"group":"g","preferences_version":1,"values":{"v":"second"}})");
  // Precondition for the rest: the record created first must also have the lower id, otherwise
  // "first" would be ambiguous.
  ASSERT_LT(first.id, second.id);
  velto::config::GuiPreferences::reload();
  EXPECT_EQ(velto::config::GuiPreferences::value(QStringLiteral("g"), QStringLiteral("v")).toString(),
            QStringLiteral("first"));

  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"v", "changed"}}));
  const auto stored = records();
  ASSERT_EQ(stored.size(), 2u);
  // The update goes into the record that supplied the value. The duplicate keeps both payload and
  // revision, so it was not even rewritten with the same text.
  EXPECT_NE(stored[0].revision, first.revision);
  EXPECT_EQ(stored[1].payload, second.payload);
  EXPECT_EQ(stored[1].revision, second.revision);
}

TEST_F(GuiPreferencesTest, RecordsOfOtherVersionsOrWithoutGroupAreIgnored) {
  // Each of the four records breaks one rule: version 2, an empty group name, the version as the
  // string "1", and values as an array.
  const StoredObject newer = seed(R"({"group":"g","preferences_version":2,"values":{"v":"newer"}})");
  seed(R"({"group":"","preferences_version":1,"values":{"v":1}})");
  seed(R"({"group":"h","preferences_version":"1","values":{"v":1}})");
  seed(R"({"group":"i","preferences_version":1,"values":[1]})");
  velto::config::GuiPreferences::reload();
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("g")).isEmpty());
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("h")).isEmpty());
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("i"))
                  .isEmpty());  // values not an object: empty group

  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"v", "mine"}}));
  const auto stored = records();
  // Four seeded records plus one new one make five. The version 2 record is not adopted for the
  // update, so data in a newer format survives, and the group gets its own version 1 record at the
  // end.
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[0].payload, newer.payload);
  EXPECT_EQ(stored[4].payload, R"({"group":"g","preferences_version":1,"values":{"v":"mine"}})");
}

TEST_F(GuiPreferencesTest, UpdatesMergeWithTheRecordOnDiskNotTheCache) {
  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"mine", 1}}));
  // Another process adds a key after this one loaded its cache.
  const StoredObject record = records()[0];
  // Writes directly to the collection, passing the revision just read, so the cache in
  // GuiPreferences still holds {mine:1}.
  ASSERT_TRUE(preferences()
                  .update(record.id,
                          R"({"group":"g","preferences_version":1,"values":{"mine":1,"theirs":2}})",
                          record.revision)
                  .ok());
  EXPECT_FALSE(velto::config::GuiPreferences::group(QStringLiteral("g"))
                   .contains(QStringLiteral("theirs")));  // cached

  // update() starts from the stored {mine:1, theirs:2}, not from the cached {mine:1}, and sets
  // mine to 3. Merging into the cache instead would drop theirs.
  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"mine", 3}}));
  EXPECT_EQ(velto::config::GuiPreferences::group(QStringLiteral("g")),
            (QJsonObject{{"mine", 3}, {"theirs", 2}}));
}

TEST_F(GuiPreferencesTest, UnreadableRecordsAreSkippedWithAWarning) {
  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"v", 1}}));
  const std::string damaged = "01890a5d-ac96-774b-bcce-b302099a8057.json";
  { std::ofstream(velto::test::guiStoreDirectory() / "preferences" / damaged) << "{damaged"; }
  // Sets owner read and write whatever the umask gave, so that the record is reached and fails on
  // its content. The stream above is a temporary and has already closed the file.
  fs::permissions(velto::test::guiStoreDirectory() / "preferences" / damaged,
                  fs::perms::owner_read | fs::perms::owner_write);
  velto::config::GuiPreferences::reload();
  // Created after reload() and still expected to see the warning: the records are read at the next
  // access, here value(), not by reload() itself.
  velto::test::LogCapture log;
  EXPECT_EQ(velto::config::GuiPreferences::value(QStringLiteral("g"), QStringLiteral("v")).toInt(), 1);
  // The inner quotation marks come from QDebug, which prints a QString in quotes; the expected
  // text has to contain them.
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Skipping unreadable preferences record \"") +
                                             QString::fromStdString(damaged) +
                                             QStringLiteral("\" \"Stored object is not valid JSON\"")))
      << log.all().toStdString();
}

TEST_F(GuiPreferencesTest, AWriteTheStoreRefusesLeavesTheCacheAndReportsFalse) {
  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"v", 1}}));
  velto::test::LogCapture log;
  // 9 * 1024 * 1024 gives 9,437,184 characters of one byte each in JSON, which is over the payload
  // limit named in the warning.
  const QString huge(9 * 1024 * 1024, QLatin1Char('x'));
  EXPECT_FALSE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"v", huge}}));
  // The cache takes a new value only after the store has accepted it, so the old 1 is still
  // served.
  EXPECT_EQ(velto::config::GuiPreferences::value(QStringLiteral("g"), QStringLiteral("v")).toInt(), 1);
  EXPECT_TRUE(log.contains(
      QtWarningMsg,
      QStringLiteral("Unable to save GUI preferences \"g\" \"Object payload exceeds size limit\"")))
      << log.all().toStdString();
  EXPECT_EQ(records()[0].payload, R"({"group":"g","preferences_version":1,"values":{"v":1}})");
}

TEST_F(GuiPreferencesTest, AnUnwritableCollectionFailsBeforeAnythingIsRead) {
  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"v", 1}}));
  // An unsafe temporary entry makes the store refuse to open the collection.
  const fs::path blocker =
      velto::test::guiStoreDirectory() / "preferences" / ".tmp-01890a5d-ac96-774b-bcce-b302099a8057";
  fs::create_directory(blocker);
  velto::test::LogCapture log;
  EXPECT_FALSE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"v", 2}}));
  EXPECT_EQ(velto::config::GuiPreferences::value(QStringLiteral("g"), QStringLiteral("v")).toInt(), 1);
  // This warning names no group, unlike the one for a refused payload: the failure comes at
  // opening the collection, before the group's record is looked at.
  EXPECT_TRUE(
      log.contains(QtWarningMsg, QStringLiteral("Unable to save GUI preferences: "
                                                "\"Unsafe temporary entry in configuration collection\"")))
      << log.all().toStdString();
  fs::remove(blocker);
  // The same update succeeds once the entry is gone, so a failed open is not remembered.
  EXPECT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("g"), {{"v", 2}}));
}

}  // namespace
