/*
 * Checks the network generators at two levels. The first tests look only at the generated text:
 * they repeat a seed to show that it gives the same network, sweep consecutive seeds while
 * gathering their choices in sets, and search for fragments that show a feature was written. The
 * last two write the networks to a scratch directory and hand them to the reference engine as one
 * batch of commands. The sweep lengths matter, because the coverage counts need enough seeds to
 * meet every choice.
 */
#include "network_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "reference_engine.h"
#include "test_paths.h"

namespace velto::test {
namespace {

TEST(NetworkGenerator, SameSeedSameTextOtherSeedOtherText) {
  EXPECT_EQ(generateNetwork(7).inpText, generateNetwork(7).inpText);
  EXPECT_NE(generateNetwork(7).inpText, generateNetwork(8).inpText);
}

// Eleven flow units that change every third seed need 11 * 3 = 33 seeds. A sweep of 30 would meet
// only ten units and fail the first count.
TEST(NetworkGenerator, ConsecutiveSeedsCoverEveryUnitFormulaAndAnalysis) {
  std::set<std::string> units, headloss, quality;
  std::set<bool> demandModels;
  for (std::uint64_t seed = 0; seed < 33; ++seed) {
    const GeneratedNetworkInfo info = generateNetwork(seed).info;
    units.insert(info.flowUnits);
    headloss.insert(info.headloss);
    quality.insert(info.quality);
    demandModels.insert(info.pressureDriven);
  }
  EXPECT_EQ(units.size(), 11u);
  EXPECT_EQ(headloss.size(), 3u);
  // The set holds whole strings, so a TRACE entry counts together with its node. Seeds that traced
  // different nodes would add a fourth entry and fail here.
  EXPECT_EQ(quality.size(), 3u);
  EXPECT_EQ(demandModels.size(), 2u);
}

TEST(NetworkGenerator, EveryNetworkHoldsEveryKindOfElement) {
  for (std::uint64_t seed = 0; seed < 12; ++seed) {
    const std::string text = generateNetwork(seed).inpText;
    // The blanks and newlines are part of the match. "HEAD C2\n" needs the line to end after the
    // curve, "HEAD C1 " needs more text after it, and "[LEAKAGE]\nP" needs an entry right below
    // the heading, so an empty section does not pass.
    for (const char* needle :
         {" PRV ",      " PSV ",       " PBV ",        " FCV ",       " TCV ",        " GPV G1",
          " PCV ",      " CV\n",       "HEAD C1 ",     "HEAD C2\n",   "HEAD C3 ",     " POWER ",
          "PATTERN PS", "EFFIC E1",    " VOL1\n",      " * YES\n",    "[LEAKAGE]\nP", "[EMITTERS]\nJ",
          " CONCEN ",   " MASS ",      " SETPOINT ",   " FLOWPACED ", "RULE R3",      "AT CLOCKTIME",
          "IF NODE T3", "GLOBAL WALL", "TANK T1 -0.3", ";domestic"}) {
      EXPECT_NE(text.find(needle), std::string::npos) << "seed " << seed << " lacks '" << needle << "'";
    }
  }
  // The models are gathered over four seeds, so a single network may lack one as long as another
  // of the four has it.
  std::set<std::string> mixing;
  for (std::uint64_t seed = 0; seed < 4; ++seed) {
    const std::string text = generateNetwork(seed).inpText;
    for (const char* model : {"MIXED", "2COMP", "FIFO", "LIFO"}) {
      if (text.find(std::string(" ") + model) != std::string::npos) {
        mixing.insert(model);
      }
    }
  }
  EXPECT_EQ(mixing.size(), 4u);
}

TEST(NetworkGenerator, VariantsWritePressuresInTheirUnitsWithTheirGravity) {
  const std::string plain = generateNetwork(5).inpText;
  EXPECT_EQ(plain, generateNetwork(5, NetworkVariant{}).inpText);
  // The braces set the first two members only; rules and siConstantPowerPump keep their default of
  // true.
  const std::string kpa = generateNetwork(5, NetworkVariant{"KPA", 1.03}).inpText;
  EXPECT_NE(kpa.find("PRESSURE KPA\n"), std::string::npos);
  EXPECT_NE(kpa.find("SPECIFIC GRAVITY 1.03\n"), std::string::npos);
  // Seeds in turn give every pressure unit of their flow system and more than one gravity.
  std::set<std::string> pressures;
  std::set<double> gravities;
  for (std::uint64_t seed = 0; seed < 33; ++seed) {
    const NetworkVariant variant = networkVariant(seed);
    pressures.insert(variant.pressureUnits);
    gravities.insert(variant.specificGravity);
  }
  // Compares the contents and not just the size, so an empty pressureUnits, which leaves the unit
  // to the default, would fail too.
  EXPECT_EQ(pressures, (std::set<std::string>{"PSI", "FEET", "METERS", "KPA", "BAR"}));
  EXPECT_EQ(gravities.size(), 3u);
}

TEST(NetworkGenerator, EdgeNetworksHoldTheirSituationsInEveryUnit) {
  EXPECT_EQ(generateEdgeNetwork(4).inpText, generateEdgeNetwork(4).inpText);
  EXPECT_NE(generateEdgeNetwork(4).inpText, generateEdgeNetwork(5).inpText);
  std::set<std::string> units;
  std::set<bool> demandModels;
  bool minuteStep = false;
  for (std::uint64_t seed = 0; seed < 22; ++seed) {
    const GeneratedNetwork edge = generateEdgeNetwork(seed);
    units.insert(edge.info.flowUnits);
    demandModels.insert(edge.info.pressureDriven);
    // One seed with the one-minute step is enough for the whole sweep, while the fragments below
    // are required of every seed.
    minuteStep = minuteStep || edge.inpText.find("HYDRAULIC TIMESTEP 0:01") != std::string::npos;
    for (const char* needle :
         {"[LEAKAGE]\nLEAKY ", "EC 0 0\n", "BOOST Closed", " PRV ", "\nT ", "DRAIN T S "}) {
      EXPECT_NE(edge.inpText.find(needle), std::string::npos)
          << "seed " << seed << " lacks '" << needle << "'";
    }
  }
  EXPECT_EQ(units.size(), 11u);
  EXPECT_EQ(demandModels.size(), 2u);
  EXPECT_TRUE(minuteStep);
}

// The generated files are only useful if the reference engine reads and runs them cleanly.
TEST(NetworkGenerator, ReferenceEngineRunsGeneratedNetworksWithoutErrors) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-generated");
  const std::filesystem::path& dir = scratch.path();
  std::vector<std::vector<std::string>> commands;
  constexpr std::uint64_t kSeeds = 36;
  for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
    const std::string path = writeGeneratedNetwork(seed, dir).string();
    // Two commands per seed, in this order, let the loop below recover the seed as i / 2: command
    // 7 is the quality run of seed 3.
    commands.push_back({"hydraulics", path});
    commands.push_back({"quality", path});
  }
  const ReferenceEngineResult result = runReferenceEngineBatch(commands);
  // ASSERT stops the test before document is dereferenced, and the size check then keeps at(i) in
  // range for every command.
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.document->size(), commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const Json& doc = result.document->elements().at(i);
    const std::string what = "seed " + std::to_string(i / 2) + " " + commands[i][0];
    EXPECT_EQ(doc["open"].asNumber(), 0.0) << what << ": " << doc["openMessage"].asString();
    EXPECT_EQ(doc["error"].asNumber(), 0.0) << what;
    const Json& steps = doc["steps"];
    // With too few steps the loop below would pass having checked little or nothing. Entry 0 of a
    // step is its time, entry 1 the warning code that must be zero.
    ASSERT_GT(steps.size(), 24u) << what;
    for (std::size_t s = 0; s < steps.size(); ++s) {
      EXPECT_EQ(steps.at(s).at(1).asNumber(), 0.0)
          << what << " warning at t=" << steps.at(s).at(0).asNumber();
    }
    EXPECT_GE(doc["reports"].size(), 23u) << what;
  }
}

// The edge networks run to the end in the reference (with the warnings of a junction that loses
// its source).
TEST(NetworkGenerator, ReferenceEngineRunsEdgeNetworks) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-generated");
  const std::filesystem::path& dir = scratch.path();
  std::vector<std::vector<std::string>> commands;
  // The same 22 seeds as in the text test of the edge networks, so the networks run here are the
  // ones whose contents are checked there.
  for (std::uint64_t seed = 0; seed < 22; ++seed) {
    const std::string path = writeEdgeNetwork(seed, dir).string();
    commands.push_back({"hydraulics", path});
    commands.push_back({"quality", path});
  }
  const ReferenceEngineResult result = runReferenceEngineBatch(commands);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.document->size(), commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const Json& doc = result.document->elements().at(i);
    const std::string what = "edge seed " + std::to_string(i / 2) + " " + commands[i][0];
    EXPECT_EQ(doc["open"].asNumber(), 0.0) << what << ": " << doc["openMessage"].asString();
    EXPECT_EQ(doc["error"].asNumber(), 0.0) << what;
    // Step warnings are left unchecked here, unlike in the test above; the run must still open,
    // end without an error and give at least three reports.
    EXPECT_GE(doc["reports"].size(), 3u) << what;
  }
}

}  // namespace
}  // namespace velto::test
