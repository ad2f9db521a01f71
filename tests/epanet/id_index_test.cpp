#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "id_index.h"

namespace velto::epanet {
namespace {

// Checks the index against a map holding the same IDs: every ID it holds is found with its
// value, every other is not, and a walk of the entries meets each ID once.
void expectSameAs(const IdIndex& index, const std::map<std::string, int>& model, int pool) {
  ASSERT_EQ(index.size(), model.size());
  for (int k = 0; k < pool; ++k) {
    const std::string id = "J-" + std::to_string(k);
    const IdIndex::Entry* entry = index.find(id);
    const auto it = model.find(id);
    if (it == model.end()) {
      EXPECT_EQ(entry, nullptr) << id;
    } else {
      ASSERT_NE(entry, nullptr) << id;
      EXPECT_EQ(entry->first, id);
      EXPECT_EQ(entry->second, it->second) << id;
    }
  }
  std::map<std::string, int> walked;
  for (const auto& [id, value] : index)
    EXPECT_TRUE(walked.emplace(id, value).second) << id;
  EXPECT_EQ(walked, model);
}

// Adds, overwrites and erases IDs at random, as editing a network does: erasing from the runs of
// the table must leave every other ID reachable.
TEST(IdIndex, AgreesWithAMapThroughAddsAndErases) {
  for (const int pool : {3, 40, 700}) {
    std::mt19937 random(static_cast<unsigned>(pool));
    IdIndex index;
    std::map<std::string, int> model;
    for (int step = 0; step < 6000; ++step) {
      const std::string id = "J-" + std::to_string(random() % static_cast<unsigned>(pool));
      const int value = static_cast<int>(random() % 1000);
      switch (random() % 4) {
        case 0: {
          const auto [entry, added] = index.try_emplace(id, value);
          const auto [it, modelAdded] = model.try_emplace(id, value);
          EXPECT_EQ(added, modelAdded);
          EXPECT_EQ(entry->second, it->second);
          break;
        }
        case 1:
          index[id] = value;
          model[id] = value;
          break;
        default:
          index.erase(id);
          model.erase(id);
          break;
      }
      if (step % 97 == 0)
        expectSameAs(index, model, pool);
    }
    expectSameAs(index, model, pool);
    index.clear();
    model.clear();
    expectSameAs(index, model, pool);
    index["J-1"] = 5;
    model["J-1"] = 5;
    expectSameAs(index, model, pool);
  }
}

TEST(IdIndex, EmptyAndReservedIndexesFindNothing) {
  IdIndex index;
  EXPECT_EQ(index.find("1"), nullptr);
  index.erase("1");
  EXPECT_TRUE(index.empty());
  index.reserve(1000);
  EXPECT_EQ(index.find(""), nullptr);
  // IDs that differ only past their first eight bytes, or by case, are different IDs.
  index["Junction-0001"] = 1;
  index["Junction-0002"] = 2;
  index["junction-0001"] = 3;
  EXPECT_EQ(index.find("Junction-0001")->second, 1);
  EXPECT_EQ(index.find("Junction-0002")->second, 2);
  EXPECT_EQ(index.find("junction-0001")->second, 3);
  EXPECT_EQ(index.find("Junction-000"), nullptr);
}

}  // namespace
}  // namespace velto::epanet
