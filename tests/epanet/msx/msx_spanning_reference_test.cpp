// Multi-species models drawn over every section, keyword and option of the multi-species input, on
// generated networks, run by our engine and the reference's over the reference's hydraulics: every
// species at every node and link at every step, each difference classified.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "known_differences.h"
#include "msx_engine.h"
#include "msx_feature_table.h"
#include "msx_run_util.h"
#include "network_generator.h"
#include "reference_engine.h"
#include "test_paths.h"

namespace velto::test {
namespace {

std::set<std::string> msxTableWords() {
  std::set<std::string> words;
  for (const MsxFeature& f : msxFeatures()) {
    for (const std::string& w : featureWords(f.name, f.values))
      words.insert(w);
  }
  return words;
}

TEST(MsxFeatureTable, EveryKeywordOurReaderTakesHasARow) {
  const std::string text = readMsxText((sourceRoot() / "epanet" / "msx" / "src" / "msx_input.cpp").string());
  const std::regex quoted(R"re("(\[?[A-Z0-9_]+\]?)")re");
  std::set<std::string> keywords;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
    const std::string word = (*it)[1].str();
    if (word.find_first_not_of("0123456789") != std::string::npos)
      keywords.insert(word);
  }
  ASSERT_TRUE(keywords.count("[DIFFUSIVITY]") == 1 && keywords.count("PECLET") == 1) << keywords.size();
  const std::set<std::string> words = msxTableWords();
  for (const std::string& k : keywords)
    EXPECT_EQ(words.count(k), 1u) << "the multi-species reader takes '" << k << "', which no row names";
}

TEST(MsxFeatureTable, EveryDocumentedKeywordHasARow) {
  const std::set<std::string> words = msxTableWords();
  for (const char* k : documentedMsxKeywords())
    EXPECT_EQ(words.count(k), 1u) << "the multi-species format documents '" << k << "', which no row names";
}

TEST(MsxFeatureTable, EveryRowIsHeldDrawnOrKeptOutWithItsReason) {
  std::map<std::string, int> drawnBy;
  std::vector<MsxSpanningCase> cases;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    cases.push_back(generateMsxSpanningCase(seed));
    for (const std::string& f : cases.back().drawn)
      ++drawnBy[f];
  }
  EXPECT_EQ(generateMsxSpanningCase(5).msxText, cases[5].msxText);
  std::set<std::string> names;
  for (const MsxFeature& f : msxFeatures()) {
    EXPECT_TRUE(names.insert(f.name).second) << "two rows named " << f.name;
    if (f.presence == FeaturePresence::EveryNetwork) {
      for (const MsxSpanningCase& c : cases) {
        const std::string& text = std::string(f.name).rfind("[NETWORK]", 0) == 0 ? c.inpText : c.msxText;
        EXPECT_NE(text.find(f.needle), std::string::npos) << f.name << " lacks '" << f.needle << "'";
      }
    } else if (f.presence == FeaturePresence::Drawn) {
      EXPECT_GT(drawnBy[f.name], 0) << f.name << " is drawn by none of the first twenty seeds";
    } else {
      EXPECT_TRUE(f.needle != nullptr && std::string(f.needle).size() > 20) << f.name << " says not why";
    }
  }
}

TEST(MsxFeatureTable, EveryKnownDifferenceNamesARowTheModelsHold) {
  for (const KnownSpanningDifference& k : knownMsxSpanningDifferences()) {
    const auto rows = msxFeatures();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const MsxFeature& f) { return f.name == std::string(k.feature); });
    ASSERT_NE(row, rows.end()) << k.feature << " is no row of the multi-species table";
    EXPECT_TRUE(row->presence == FeaturePresence::EveryNetwork || row->presence == FeaturePresence::Drawn)
        << k.feature;
  }
}

std::string number(double v) {
  std::ostringstream text;
  text << v;
  return text.str();
}

bool msxAgree(double ours, double theirs) {
  if (std::isnan(theirs))
    return std::isnan(ours);
  return std::fabs(ours - theirs) <= 0.01 + 0.001 * std::fabs(theirs);
}

// Each tank's mixing model, by its ID, from the network's [MIXING] lines.
std::map<std::string, std::string> tankMixing(const std::string& inpText) {
  std::map<std::string, std::string> out;
  std::istringstream lines(inpText);
  bool inMixing = false;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string id, model;
    if (!(words >> id))
      continue;
    if (id.front() == '[') {
      inMixing = id == "[MIXING]";
      continue;
    }
    if (inMixing && id.front() != ';' && words >> model)
      out[id] = model;
  }
  return out;
}

// Every species at every node and link, before the first step (nodes: the reference reads links
// then as the mean of their ends) and after every step; the step times and codes. A tank is named
// after its mixing model too ("FIFO node 'T3'"), so that a class can hold one model's tank alone.
std::vector<SpanningDifference> differencesOf(const MsxRun& ours, const Json& reference,
                                              const std::map<std::string, std::string>& mixing) {
  std::vector<SpanningDifference> out;
  const Json& steps = reference["steps"];
  const Json& nodeIds = reference["nodeIds"];
  const Json& linkIds = reference["linkIds"];
  const Json& species = reference["model"]["species"];
  const auto place = [&](const std::string& t, const char* what, const Json& ids, std::size_t e,
                         std::size_t s) {
    const std::string id = ids.at(e).asString();
    const auto model = std::string(what) == "node" ? mixing.find(id) : mixing.end();
    return t + " " + (model != mixing.end() ? model->second + " " : "") + what + " '" + id + "' " +
           (s < species.size() ? species.at(s)["id"].asString() : "?");
  };
  const auto compare = [&](const std::string& t, const char* what, const Json& rows,
                           const std::vector<std::vector<double>>& mine, const Json& ids) {
    for (std::size_t e = 0; e < rows.size() && e < mine.size(); ++e) {
      const Json row = rows.at(e);
      for (std::size_t s = 0; s < row.size() && s < mine[e].size(); ++s) {
        const double theirs = row.at(s).numberOr(NAN);
        if (!msxAgree(mine[e][s], theirs))
          out.push_back({place(t, what, ids, e, s), number(theirs), number(mine[e][s])});
      }
    }
  };
  compare("before the first step", "node", reference["initial"]["node"], ours.initial.node, nodeIds);
  if (steps.size() != ours.steps.size())
    out.push_back({"steps", std::to_string(steps.size()), std::to_string(ours.steps.size())});
  for (std::size_t i = 0; i < steps.size() && i < ours.steps.size(); ++i) {
    const Json& step = steps.elements().at(i);
    const MsxStepValues& o = ours.steps[i];
    if (step["t"].numberOr(-1) != o.t || step["code"].numberOr(-1) != o.code) {
      out.push_back({"step " + std::to_string(i) + " time", number(step["t"].numberOr(-1)), number(o.t)});
      break;
    }
    const std::string t = "t=" + std::to_string(std::lround(o.t));
    compare(t, "node", step["node"], o.node, nodeIds);
    compare(t, "link", step["link"], o.link, linkIds);
  }
  return out;
}

// Marks the differences that our run with the reference's fault of two-compartment tanks built in
// (a standing tank loses its stagnant zone) does not show: those are that fault's, at the tank and
// wherever its water goes; the run is made only where there are differences.
void markStagnantZoneLost(std::vector<SpanningDifference>& differences, const Json& reference,
                          const std::map<std::string, std::string>& mixing, const std::string& inp,
                          const std::string& msx, const std::string& hyd) {
  if (differences.empty())
    return;
  const MsxRun lost = runOurMsx(inp, msx, hyd, "", 1,
                                [](epanet::msx::Engine& e) { e.setStagnantZonesLostWhileStanding(true); });
  std::set<std::string> remaining;
  for (const SpanningDifference& d : differencesOf(lost, reference, mixing))
    remaining.insert(d.where);
  for (SpanningDifference& d : differences) {
    if (d.where.rfind("t=", 0) == 0 && remaining.count(d.where) == 0)
      d.where += kStagnantZoneLost;
  }
}

bool heldByEveryModel(const std::string& feature) {
  return heldByEvery(msxFeatures(), feature);
}

class MsxSpanningReference : public testing::TestWithParam<int> {};

TEST_P(MsxSpanningReference, EverySpeciesAgreesAtEveryStep) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const MsxSpanningCase c = generateMsxSpanningCase(static_cast<std::uint64_t>(GetParam()));
  const ScratchDir scratch = makeScratchDir("msx_spanning");
  const std::string stem = "msx-spanning-" + std::to_string(GetParam());
  const std::string inp = (scratch.path() / (stem + ".inp")).string();
  const std::string msx = (scratch.path() / (stem + ".msx")).string();
  const std::string hyd = (scratch.path() / (stem + ".hyd")).string();
  writeMsxText(inp, c.inpText);
  writeMsxText(msx, c.msxText);
  // VELTO_SPANNING_KEEP=<folder> keeps each seed's files there, to run them again by hand.
  if (const char* keep = std::getenv("VELTO_SPANNING_KEEP"); keep != nullptr) {
    writeMsxText((std::filesystem::path(keep) / (stem + ".inp")).string(), c.inpText);
    writeMsxText((std::filesystem::path(keep) / (stem + ".msx")).string(), c.msxText);
  }
  std::string drawn;
  for (const std::string& f : c.drawn)
    drawn += "\n  " + f;
  SCOPED_TRACE(msx + ", drawn:" + drawn);
  std::string error;
  ASSERT_TRUE(writeReferenceHydraulics(inp, hyd, error)) << error;
  const ReferenceEngineResult reference = runReferenceEngine({"msx", inp, msx});
  ASSERT_TRUE(reference.ok()) << reference.error;
  const MsxRun ours = runOurMsx(inp, msx, hyd);
  ASSERT_EQ(ours.open, static_cast<int>((*reference.document)["open"].numberOr(-1)));
  ASSERT_EQ((*reference.document)["error"].numberOr(-1), 0);
  ASSERT_EQ(ours.init, 0);

  const std::map<std::string, std::string> mixing = tankMixing(c.inpText);
  std::vector<SpanningDifference> differences = differencesOf(ours, *reference.document, mixing);
  markStagnantZoneLost(differences, *reference.document, mixing, inp, msx, hyd);
  const SpanningClassification sorted = classifySpanningDifferences(
      differences, knownMsxSpanningDifferences(),
      [](const void* run, const char* feature) {
        return static_cast<const MsxSpanningCase*>(run)->drew(feature) || heldByEveryModel(feature);
      },
      &c);
  if (!sorted.classes.empty())
    RecordProperty("known_difference", sorted.classes);
  EXPECT_EQ(sorted.unexplainedCount, 0u)
      << "differences no known class explains, by kind:" << sorted.unexplained;
  if (sorted.unexplainedCount == 0 && !sorted.classes.empty())
    GTEST_SKIP() << "known differences, the rest agrees: " << sorted.classes;
}

// Under CI two seeds of a few seconds each, one of them dispersing with a fixed dispersion too
// (seed 7), and seed 176, whose two-compartment tank stands and then drains (its differences
// classed by our run with the reference's fault built in); in the long mode
// (VELTO_DIFFERENTIAL_SEEDS=n) the first n.
std::vector<int> msxSpanningSeeds() {
  if (std::getenv("VELTO_DIFFERENTIAL_SEEDS") != nullptr)
    return differentialSeeds(0);
  return {4, 7, 176};
}

INSTANTIATE_TEST_SUITE_P(Seeds, MsxSpanningReference, testing::ValuesIn(msxSpanningSeeds()));

}  // namespace
}  // namespace velto::test
