#include <velto/config/gui_config_store.h>
#include <velto/config/memory_backend.h>
#include <velto/tunnel/wireguard_profile_list.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace velto::network {
namespace {

using velto::config::MemoryStorage;
using velto::config::OwnerStore;
using velto::config::WireGuardProfileInput;

// A fresh GUI store in memory, in place of the process's for as long as it lives.
class MemoryGuiStore {
public:
  MemoryGuiStore() { setGuiConfigStore(&store); }
  ~MemoryGuiStore() { setGuiConfigStore(nullptr); }
  MemoryGuiStore(const MemoryGuiStore&) = delete;
  MemoryGuiStore& operator=(const MemoryGuiStore&) = delete;

  std::string import(const std::string& name) {
    auto profiles = velto::config::WireGuardProfiles::open(store).value();
    return profiles.importText(WireGuardProfileInput{name, "", "[Interface]\nAddress = 10.0.0.2/32\n"})
        .value()
        .id.text();
  }

  MemoryStorage storage;
  OwnerStore store =
      OwnerStore::openInMemory(storage, velto::config::OpenOptions{velto::config::AccessMode::ReadWrite,
                                                                   std::chrono::milliseconds(50)})
          .value();
};

QStringList namesOf(const QList<WireGuardProfileEntry>& entries) {
  QStringList names;
  for (const WireGuardProfileEntry& entry : entries) {
    names << entry.name;
  }
  return names;
}

TEST(WireGuardProfileList, SortsByNameIgnoringCaseThenById) {
  MemoryGuiStore gui;
  gui.import("gamma");
  const std::string siteA = gui.import("Site");
  gui.import("alpha");
  const std::string siteB = gui.import("site");
  gui.import("Beta");
  // An entry that cannot be read is left out.
  ASSERT_TRUE(gui.storage
                  .writeRawEntry("wireguard", velto::config::ObjectId::generate().value().text() + ".json",
                                 "{ damaged")
                  .ok());
  QString error = QStringLiteral("untouched");
  const QList<WireGuardProfileEntry> listed = listWireGuardProfiles(&error);
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(namesOf(listed).mid(0, 3), QStringList({"alpha", "Beta", "gamma"}));
  ASSERT_EQ(listed.size(), 5);
  // Equal names ignoring case: the id decides, whatever the store's order.
  EXPECT_EQ(listed[3].id.toStdString(), std::min(siteA, siteB));
  EXPECT_EQ(listed[4].id.toStdString(), std::max(siteA, siteB));
}

TEST(WireGuardProfileList, FollowsAStoreInjectedInPlaceOfTheGuiStore) {
  {
    MemoryGuiStore first;
    first.import("First");
    EXPECT_EQ(namesOf(listWireGuardProfiles()), QStringList{"First"});
  }
  MemoryGuiStore second;
  EXPECT_TRUE(listWireGuardProfiles().isEmpty());
  second.import("Second");
  EXPECT_EQ(namesOf(listWireGuardProfiles()), QStringList{"Second"});
}

TEST(WireGuardProfileList, AFailedListingIsEmptyWithTheStoreMessage) {
  MemoryGuiStore gui;
  gui.import("Office");
  ASSERT_NE(guiWireGuardProfiles(), nullptr);
  auto held = gui.store.lock();  // a listing must wait for the lock, and times out
  ASSERT_TRUE(held.ok());
  QString error;
  EXPECT_TRUE(listWireGuardProfiles(&error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace velto::network
