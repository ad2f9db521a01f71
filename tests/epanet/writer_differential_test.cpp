// What our writer saves, the reference engine reads as it reads the original
// file: for every shared network, in its own units and after a switch to CMH
// and metres.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dump_comparator.h"
#include "known_differences.h"
#include "network_generator.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "toolkit_dump.h"

namespace velto::test {
namespace {

// Every shared network that opens (the bad_* files that fail are left out); one
// placeholder, which skips, when the folder is absent.
std::vector<std::string> sharedNetworkNames() {
  std::vector<std::string> names;
  const std::filesystem::path dir = sharedNetworksDir();
  if (!dir.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".inp" && name != "bad_syntax.inp" && name != "bad_values.inp") {
        names.push_back(name);
      }
    }
  }
  std::sort(names.begin(), names.end());
  if (names.empty())
    names.push_back("Net1.inp");
  return names;
}

// Saves the network with our toolkit, after switching units when asked.
std::string saveWithOurs(const std::string& path, bool cmh, const std::filesystem::path& dir) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  EXPECT_EQ(EN_open(ph, path.c_str(), "", ""), 0) << path;
  if (cmh) {
    EXPECT_EQ(EN_setflowunits(ph, EN_CMH), 0);
    EXPECT_EQ(EN_setoption(ph, EN_PRESS_UNITS, EN_METERS), 0);
  }
  const std::string saved = (dir / (cmh ? "saved-cmh.inp" : "saved.inp")).string();
  EXPECT_EQ(EN_saveinpfile(ph, saved.c_str()), 0);
  EN_deleteproject(ph);
  return saved;
}

// The reference reads our file of `original` as it reads `original` (as its author wrote it, where
// the reference reads it otherwise: `read`), in its own units and after a switch to CMH and metres.
void expectReadBackAsOriginal(const std::string& original, const std::filesystem::path& dir,
                              const std::string& readAs = {}) {
  const std::string& read = readAs.empty() ? original : readAs;
  const std::string saved = saveWithOurs(original, false, dir);
  const std::string savedCmh = saveWithOurs(original, true, dir);
  const ReferenceEngineResult reference = runReferenceEngineBatch(
      {referenceArguments("static", read), referenceArguments("static", saved),
       referenceArguments("static", read, {}, true), referenceArguments("static", savedCmh)});
  ASSERT_TRUE(reference.ok()) << reference.error;
  ASSERT_EQ(reference.document->size(), 4u);
  const DumpComparison same =
      compareDumps(reference.document->elements().at(0), reference.document->elements().at(1));
  EXPECT_TRUE(same.agrees()) << saved << ":\n" << same.report();

  // A file cannot hold a required pressure less than 0.1 above the minimum, which a
  // change of units may leave behind; that one value is left out of the comparison.
  Json originalCmh = reference.document->at(2);
  Json savedBack = reference.document->at(3);
  // The record of the switch itself is not data of the network.
  for (const char* key : {"demandModel", "cmh", "unitCodes"}) {
    originalCmh.set(key, Json());
    savedBack.set(key, Json());
  }
  const DumpComparison cmh = compareDumps(originalCmh, savedBack);
  EXPECT_TRUE(cmh.agrees()) << savedCmh << ":\n" << cmh.report();
}

class WrittenNetwork : public testing::TestWithParam<std::string> {};

TEST_P(WrittenNetwork, ReferenceReadsOurFileAsTheOriginal) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-writer");
  const std::filesystem::path& dir = scratch.path();
  const std::string original = sharedNetwork(GetParam()).string();
  expectReadBackAsOriginal(original, dir, referenceInput(GetParam(), original, dir));
}

INSTANTIATE_TEST_SUITE_P(Shared, WrittenNetwork, testing::ValuesIn(sharedNetworkNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Generated networks in every flow and pressure unit (constant-power pumps in SI files among
// them) and the small edge networks (some with a 1-minute hydraulic step and no rule step).
class WrittenGeneratedNetwork : public testing::TestWithParam<int> {};

TEST_P(WrittenGeneratedNetwork, ReferenceReadsOurFileAsTheOriginal) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-writer");
  const std::filesystem::path& dir = scratch.path();
  const auto seed = static_cast<std::uint64_t>(GetParam());
  expectReadBackAsOriginal(writeGeneratedNetwork(seed, dir, networkVariant(seed)).string(), dir);
  expectReadBackAsOriginal(writeEdgeNetwork(seed, dir).string(), dir);
}

INSTANTIATE_TEST_SUITE_P(Generated, WrittenGeneratedNetwork, testing::ValuesIn(flowUnitSeeds()));

}  // namespace
}  // namespace velto::test
