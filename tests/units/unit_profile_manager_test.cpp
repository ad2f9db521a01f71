#include <memory>
#include <vector>

#include <QJsonObject>
#include <QObject>

#include <gtest/gtest.h>

#include <velto/config/gui_preferences.h>
#include <velto/units/unit_profile_manager.h>
#include <velto/units/units.h>

#include "qt_printers.h"
#include "scratch_settings.h"

namespace {

class UnitProfileManagerTest : public ::testing::Test {
protected:
  void SetUp() override { velto::test::clearStoredSettings(); }

  static void storeSelection(const QString& id, const QString& name) {
    ASSERT_TRUE(velto::config::GuiPreferences::update(
        "units", QJsonObject{{"selected_profile_id", id}, {"selected_profile", name}}, {}));
  }

  // Stores custom profiles the way the application does.
  static void storeProfiles(std::vector<velto::units::UnitProfile> profiles, const QString& selectedId) {
    velto::units::UnitProfileSnapshot snapshot;
    snapshot.profiles = std::move(profiles);
    snapshot.selectedProfileId = selectedId;
    ASSERT_TRUE(velto::units::ConfigUnitProfileStorage().save(snapshot));
  }

  static velto::units::UnitProfile custom(const std::string& id, const std::string& name) {
    velto::units::UnitProfile profile;
    profile.id = id;
    profile.name = name;
    profile.units = {{"length", "ft"}};
    return profile;
  }
};

TEST_F(UnitProfileManagerTest, EmptyStoreGivesTheBuiltInProfiles) {
  velto::units::UnitProfileManager manager;
  ASSERT_EQ(12, manager.profiles.size());
  EXPECT_EQ(0, manager.activeIndex());
  EXPECT_EQ("canonical", manager.profiles[0].id);
  EXPECT_EQ("VELTO Canonical", manager.profiles[0].name);
  EXPECT_TRUE(manager.profiles[0].builtIn);
  EXPECT_EQ(1u, manager.context.revision);
  ASSERT_EQ(83, manager.context.units.size());
  for (const velto::units::UnitField& field : velto::units::unit_fields) {
    const QString key = QString::fromUtf8(field.key.data(), qsizetype(field.key.size()));
    EXPECT_EQ(QString::fromStdString(std::string(velto::units::canonicalUnit(field.key))),
              manager.context.units.value(key).toString());
  }
  // Every display entry lists all quantities, in table order.
  EXPECT_EQ("US gal/min", manager.profiles[8].units.value("base_demand_flow_rate").toString());
  EXPECT_EQ("psi", manager.profiles[8].units.value("pressure_head").toString());
}

TEST_F(UnitProfileManagerTest, StoredSelectionDecidesTheActiveProfile) {
  storeProfiles({custom("zone-id", "Zone"), custom("other", "CMH")}, "zone-id");
  {
    velto::units::UnitProfileManager manager;
    ASSERT_EQ(13, manager.profiles.size());  // the custom "CMH" is dropped
    EXPECT_EQ("Zone", manager.profiles[manager.activeIndex()].name);
    EXPECT_EQ("ft", manager.context.unit("length"));
  }
  // An id that matches nothing leaves the canonical profile, whatever the name says.
  storeSelection("gone", "Zone");
  {
    velto::units::UnitProfileManager manager;
    EXPECT_EQ(0, manager.activeIndex());
    EXPECT_EQ("m", manager.context.unit("length"));
  }
  // Only without an id does the name count.
  storeSelection("", "GPM");
  {
    velto::units::UnitProfileManager manager;
    EXPECT_EQ("GPM", manager.profiles[manager.activeIndex()].id);
  }
}

TEST_F(UnitProfileManagerTest, CreateCopiesSelectsAndSaves) {
  velto::units::UnitProfileManager manager;
  ASSERT_TRUE(manager.create(0, "  Site A  ", nullptr));
  ASSERT_EQ(13, manager.profiles.size());
  const velto::units::UnitProfileManager::Profile& created = manager.profiles.last();
  EXPECT_EQ("Site A", created.name);
  EXPECT_FALSE(created.builtIn);
  EXPECT_EQ(12, manager.activeIndex());
  EXPECT_TRUE(manager.collection.profiles.back().units.empty());
  EXPECT_EQ(36, created.id.size());
  EXPECT_EQ(created.id, created.id.toLower());

  const auto stored = velto::test::storedUnitProfiles();
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ("Site A", velto::test::payloadOf(stored[0]).value("name").toString());
  EXPECT_EQ(created.id, velto::test::storedUnitsPreferences().value("selected_profile_id").toString());
  EXPECT_EQ("Site A", velto::test::storedUnitsPreferences().value("selected_profile").toString());

  EXPECT_FALSE(manager.create(0, "Site A", nullptr));
  EXPECT_FALSE(manager.create(3, " Site A", nullptr));
  EXPECT_FALSE(manager.create(13, "Beyond", nullptr));
  EXPECT_FALSE(manager.create(-1, "Before", nullptr));
  EXPECT_FALSE(manager.create(0, "   ", nullptr));
  EXPECT_EQ(13, manager.profiles.size());

  // A template's choices come along, in a profile that can be edited.
  ASSERT_TRUE(manager.create(8, "My GPM", nullptr));
  const velto::units::UnitProfile& copy = manager.collection.profiles.back();
  EXPECT_EQ(29u, copy.units.size());
  EXPECT_FALSE(copy.builtIn);
  EXPECT_EQ("psi", manager.context.unit("pressure_head"));

  // A new manager reads back what was saved.
  velto::units::UnitProfileManager reloaded;
  ASSERT_EQ(14, reloaded.profiles.size());
  EXPECT_EQ("My GPM", reloaded.profiles[reloaded.activeIndex()].name);
  EXPECT_EQ(29u, reloaded.collection.profiles.back().units.size());
}

TEST_F(UnitProfileManagerTest, CreateFromUnitsValidatesEveryChoice) {
  velto::units::UnitProfileManager manager;
  const auto refused = [&](const QJsonObject& units) {
    EXPECT_FALSE(manager.createFromUnits("Imported", units, true, nullptr));
    EXPECT_EQ(12, manager.profiles.size());
    EXPECT_EQ(0, manager.activeIndex());
  };
  refused(QJsonObject{{"volumetric_flow_rate", "L/s"}, {"length", 3}});
  refused(QJsonObject{{"volumetric_flow_rate", "L/s"}, {"length", "m3"}});
  refused(QJsonObject{{"volumetric_flow_rate", "L/s"}, {"flow", "L/s"}});
  EXPECT_FALSE(manager.createFromUnits("GPM", QJsonObject{}, true, nullptr));
  EXPECT_TRUE(velto::test::storedUnitProfiles().empty());

  ASSERT_TRUE(manager.createFromUnits(
      "Imported", QJsonObject{{"volumetric_flow_rate", "L/s"}, {"length", "m"}}, true, nullptr));
  const velto::units::UnitProfile& created = manager.collection.profiles.back();
  EXPECT_EQ((std::map<std::string, std::string, std::less<>>{{"volumetric_flow_rate", "L/s"}}),
            created.units);
  EXPECT_EQ("L/s", manager.context.unit("base_demand_flow_rate"));
  EXPECT_EQ(1u, velto::test::storedUnitProfiles().size());

  // "pressure" comes before "pressure_head", so a canonical head stays explicit.
  ASSERT_TRUE(manager.createFromUnits("Heads", QJsonObject{{"pressure_head", "m"}, {"pressure", "psi"}},
                                      false, nullptr));
  EXPECT_EQ("m", manager.profiles.last().units.value("pressure_head").toString());
  EXPECT_EQ("Imported", manager.profiles[manager.activeIndex()].name);
}

TEST_F(UnitProfileManagerTest, NotifyRaisesTheRevisionOnlyWhenUnitsChange) {
  velto::units::UnitProfileManager manager;
  QObject viewer;
  QObject source;
  auto gone = std::make_unique<QObject>();
  std::vector<std::uint64_t> revisions;
  std::vector<std::string> notified;
  manager.context.subscribe(&viewer, [&](std::uint64_t revision) { revisions.push_back(revision); });
  velto::units::UnitProfileNotifications::instance().subscribe(&viewer,
                                                               [&] { notified.push_back("viewer"); });
  velto::units::UnitProfileNotifications::instance().subscribe(&source,
                                                               [&] { notified.push_back("source"); });
  velto::units::UnitProfileNotifications::instance().subscribe(gone.get(),
                                                               [&] { notified.push_back("gone"); });
  gone.reset();

  manager.select(8, &source);  // GPM
  EXPECT_EQ(std::vector<std::uint64_t>{2}, revisions);
  EXPECT_EQ(std::vector<std::string>{"viewer"}, notified);
  EXPECT_EQ("GPM", velto::test::storedUnitsPreferences().value("selected_profile_id").toString());

  manager.notify(nullptr);
  EXPECT_EQ(std::vector<std::uint64_t>{2}, revisions);
  EXPECT_EQ((std::vector<std::string>{"viewer", "viewer", "source"}), notified);
  EXPECT_EQ(2u, manager.context.revision);

  manager.select(12, nullptr);  // out of range: nothing
  manager.select(-1, nullptr);
  EXPECT_EQ(8, manager.activeIndex());
  EXPECT_EQ(3u, notified.size());
}

TEST_F(UnitProfileManagerTest, PersistWritesTheSelectionWithOnlyBuiltInProfiles) {
  velto::units::UnitProfileManager manager;
  manager.collection.selectedId = "MGD";
  manager.persist();
  EXPECT_TRUE(velto::test::storedUnitProfiles().empty());
  EXPECT_EQ("MGD", velto::test::storedUnitsPreferences().value("selected_profile_id").toString());
  EXPECT_EQ("MGD", velto::test::storedUnitsPreferences().value("selected_profile").toString());

  manager.collection.selectedId = "nothing";
  manager.persist();
  EXPECT_EQ("nothing", velto::test::storedUnitsPreferences().value("selected_profile_id").toString());
  EXPECT_EQ("VELTO Canonical", velto::test::storedUnitsPreferences().value("selected_profile").toString());
}

}  // namespace
