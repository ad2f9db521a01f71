// Networks drawn over every section, keyword and option of the input file format, run through our
// toolkit, native EPANET and the WebAssembly reference: every value the toolkit gives at every
// reporting time compared with both, its input data, steps, energy and the report's energy table
// with the reference (native's driver prints the records, not the report's tables).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <velto_epanet.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dump_comparator.h"
#include "input_feature_table.h"
#include "known_differences.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "toolkit_dump.h"

namespace velto::test {
namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> tableWords() {
  std::set<std::string> words;
  for (const InputFeature& f : inputFeatures()) {
    for (const std::string& w : featureWords(f.name, f.values))
      words.insert(w);
  }
  return words;
}

// The keywords our reader matches: the quoted upper-case words (and relation signs) of the input
// reader's sources and of the rule reader's tables.
std::set<std::string> readerKeywords() {
  std::set<std::string> keywords;
  const std::regex quoted(R"re("(\[?[A-Z0-9<>=][A-Z0-9_<>=-]*\]?)")re");
  for (const auto& entry : std::filesystem::directory_iterator(sourceRoot() / "epanet" / "src")) {
    const std::string name = entry.path().filename().string();
    if (!(name.rfind("input_reader", 0) == 0 && entry.path().extension() == ".cpp") && name != "rules.cpp")
      continue;
    const std::string text = readText(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator();
         ++it) {
      // A number ("1", the default pattern's ID) is a value, not a keyword.
      const std::string word = (*it)[1].str();
      if (word.find_first_not_of("0123456789") != std::string::npos)
        keywords.insert(word);
    }
  }
  return keywords;
}

TEST(InputFeatureTable, EveryKeywordOurReaderTakesHasARow) {
  const std::set<std::string> keywords = readerKeywords();
  // The reader's sources were found and read: its sections and first options are there.
  ASSERT_TRUE(keywords.count("[ENERGY]") == 1 && keywords.count("UNITS") == 1 &&
              keywords.count("FILLTIME") == 1)
      << keywords.size() << " keywords";
  const std::set<std::string> words = tableWords();
  for (const std::string& k : keywords)
    EXPECT_EQ(words.count(k), 1u) << "the reader takes '" << k << "', which no row of the input table names";
}

TEST(InputFeatureTable, EveryDocumentedKeywordHasARow) {
  const std::set<std::string> words = tableWords();
  for (const char* k : documentedInputKeywords())
    EXPECT_EQ(words.count(k), 1u) << "the input format documents '" << k << "', which no row names";
}

// Rows held by every network are in every network's text; drawn rows are drawn by some seed of the
// first twenty and change the text; rows kept out say why.
TEST(InputFeatureTable, EveryRowIsHeldDrawnOrKeptOutWithItsReason) {
  std::set<std::string> names;
  std::map<std::string, int> drawnBy;
  std::vector<SpanningNetwork> networks;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    networks.push_back(generateSpanningNetwork(seed));
    for (const std::string& f : networks.back().drawn)
      ++drawnBy[f];
  }
  EXPECT_EQ(generateSpanningNetwork(3).network.inpText, networks[3].network.inpText);
  for (const InputFeature& f : inputFeatures()) {
    EXPECT_TRUE(names.insert(f.name).second) << "two rows named " << f.name;
    switch (f.presence) {
      case FeaturePresence::EveryNetwork:
        for (const SpanningNetwork& n : networks)
          EXPECT_NE(n.network.inpText.find(f.needle), std::string::npos)
              << f.name << ": seed " << n.network.info.seed << " lacks '" << f.needle << "'";
        break;
      case FeaturePresence::Drawn:
        EXPECT_NE(f.draw, nullptr) << f.name;
        EXPECT_GT(drawnBy[f.name], 0) << f.name << " is drawn by none of the first twenty seeds";
        break;
      case FeaturePresence::NotDrawn:
        EXPECT_TRUE(f.needle != nullptr && std::string(f.needle).size() > 20) << f.name << " says not why";
        break;
      case FeaturePresence::BeyondTheReference:
        EXPECT_TRUE(f.draw != nullptr && f.referenceCode != 0 && f.needle != nullptr) << f.name;
        EXPECT_EQ(drawnBy[f.name], 0) << f.name << " is drawn into the compared networks";
        break;
    }
  }
}

// Each known class names a row of the table, and that row is in the compared networks.
TEST(InputFeatureTable, EveryKnownDifferenceNamesARowTheNetworksHold) {
  for (const KnownSpanningDifference& k : knownSpanningDifferences()) {
    const auto rows = inputFeatures();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const InputFeature& f) { return f.name == std::string(k.feature); });
    ASSERT_NE(row, rows.end()) << k.feature << " is no row of the input table";
    EXPECT_TRUE(row->presence == FeaturePresence::EveryNetwork || row->presence == FeaturePresence::Drawn)
        << k.feature;
  }
}

// What ours reads beyond the reference, each drawn alone: ours opens the file, the reference refuses
// it with the row's code. A row that the reference comes to read belongs with the drawn ones.
TEST(InputFeatureTable, WhatOursReadsBeyondTheReferenceTheReferenceRefuses) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const ScratchDir scratch = makeScratchDir("beyond");
  std::vector<std::vector<std::string>> commands;
  std::vector<const InputFeature*> rows;
  for (const InputFeature& f : inputFeatures()) {
    if (f.presence != FeaturePresence::BeyondTheReference)
      continue;
    const std::string inp = (scratch.path() / ("beyond-" + std::to_string(rows.size()) + ".inp")).string();
    std::ofstream(inp, std::ios::binary) << generateNetworkWith(0, f).inpText;
    commands.push_back(referenceArguments("static", inp));
    rows.push_back(&f);
    EXPECT_EQ(dumpStatic(inp)["open"].numberOr(-1), 0) << f.name;
  }
  const ReferenceEngineResult reference = runReferenceEngineBatch(commands);
  ASSERT_TRUE(reference.ok()) << reference.error;
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(reference.document->at(i)["open"].numberOr(-1), rows[i]->referenceCode) << rows[i]->name;
}

// A reporting time's values from native EPANET's record: per node head, pressure, demand (or
// quality), per link flow, velocity, headloss, status, setting (or quality).
struct NativeTime {
  std::map<std::string, std::vector<double>> node, link;
};
struct NativeRun {
  int exitCode = 0;
  std::string error;
  std::map<long, NativeTime> hydraulics, quality;
};

NativeRun runNative(const std::string& inp, const std::string& report) {
  NativeRun run;
  const std::string program = nativeEnginePath().string();
  const std::string command = "\"" + program + "\" --rpt \"" + report + "\" \"" + inp + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    run.exitCode = -1;
    return run;
  }
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    out += buffer;
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  NativeTime* at = nullptr;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string kind, id;
    in >> kind;
    if (kind == "H" || kind == "Q") {
      long t = 0;
      in >> t;
      at = &(kind == "H" ? run.hydraulics : run.quality)[t];
    } else if ((kind == "N" || kind == "L") && at != nullptr) {
      in >> id;
      std::vector<double>& values = (kind == "N" ? at->node : at->link)[id];
      for (std::string v; in >> v;)
        values.push_back(std::strtod(v.c_str(), nullptr));
    } else if (kind == "ERR") {
      run.error = line;
    }
  }
  return run;
}

using Difference = SpanningDifference;

std::string text(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

// Our dump's reports against native's record of the same times.
void compareWithNative(const Json& ours, const std::map<long, NativeTime>& native, bool quality,
                       std::vector<Difference>& out) {
  const Json& reports = ours["reports"];
  const Json& nodeIds = ours["nodeIds"];
  const Json& linkIds = ours["linkIds"];
  const std::string run = quality ? "native quality " : "native ";
  std::size_t matched = 0;
  for (std::size_t r = 0; r < reports.size(); ++r) {
    const Json report = reports.at(r);
    const long t = std::lround(report["t"].asNumber());
    const auto found = native.find(t);
    if (found == native.end()) {
      out.push_back({run + "t=" + std::to_string(t), "missing", "reported"});
      continue;
    }
    ++matched;
    struct Field {
      bool node;
      const char* key;
      std::size_t column;
      Agreement agreement;
    };
    static const std::vector<Field> kHydraulic{
        {true, "head", 0, Agreement::Head},      {true, "pressure", 1, Agreement::Head},
        {true, "demand", 2, Agreement::Flow},    {false, "flow", 0, Agreement::Flow},
        {false, "velocity", 1, Agreement::Flow}, {false, "headloss", 2, Agreement::Flow},
        {false, "status", 3, Agreement::Exact},  {false, "setting", 4, Agreement::Flow}};
    static const std::vector<Field> kQuality{{true, "quality", 0, Agreement::Flow},
                                             {false, "quality", 0, Agreement::Flow}};
    for (const Field& f : quality ? kQuality : kHydraulic) {
      const Json& ids = f.node ? nodeIds : linkIds;
      const Json& values = report[f.node ? "node" : "link"][f.key];
      const auto& theirs = f.node ? found->second.node : found->second.link;
      for (std::size_t k = 0; k < ids.size() && k < values.size(); ++k) {
        const std::string id = ids.at(k).asString();
        const auto it = theirs.find(id);
        const double mine = values.at(k).numberOr(NAN);
        const double their = it == theirs.end() || it->second.size() <= f.column ? NAN : it->second[f.column];
        if (!numbersAgree(f.agreement, their, mine))
          out.push_back(
              {run + "t=" + std::to_string(t) + (f.node ? " node '" : " link '") + id + "' " + f.key,
               text(their), text(mine)});
      }
    }
  }
  if (matched != native.size())
    out.push_back({run + "reporting times", std::to_string(native.size()), std::to_string(matched)});
}

void collect(void* userData, void* /*project*/, const char* line) {
  static_cast<std::vector<std::string>*>(userData)->emplace_back(line);
}

// Our report after a saved hydraulic run: EN_open, EN_solveH, EN_saveH, EN_report.
std::vector<std::string> ourReport(const std::string& path) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  std::vector<std::string> lines;
  EN_setreportcallback(ph, collect);
  EN_setreportcallbackuserdata(ph, &lines);
  if (EN_open(ph, path.c_str(), "", "") < 100 && EN_solveH(ph) < 100 && EN_saveH(ph) == 0)
    EN_report(ph);
  EN_deleteproject(ph);
  return lines;
}

// The lines of a report's energy table, from its title to its demand charge and total cost,
// without a page break's lines: where a page breaks follows every line written before the table,
// and a full status report's trial lines are each solver's own iterations.
std::vector<std::string> energyTable(const std::vector<std::string>& report) {
  std::vector<std::string> table;
  bool in = false;
  for (const std::string& line : report) {
    if (line.find("Energy Usage:") != std::string::npos)
      in = true;
    if (!in || line.starts_with('\f') || line.starts_with("  Page "))
      continue;
    if (line.find_first_not_of(" -") != std::string::npos)
      table.push_back(line);
    if (line.find("Total Cost:") != std::string::npos)
      break;
  }
  return table;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;)
    w.push_back(word);
  return w;
}

// Two energy tables word for word, their numbers within 0.01 + 0.001 x |theirs| and half a unit of
// the last decimal they print.
void compareEnergyTables(const std::vector<std::string>& theirs, const std::vector<std::string>& ours,
                         const std::string& peer, std::vector<Difference>& out) {
  if (theirs.size() != ours.size()) {
    out.push_back({peer + " energy table lines", std::to_string(theirs.size()), std::to_string(ours.size())});
    return;
  }
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const std::vector<std::string> a = words(theirs[i]), b = words(ours[i]);
    bool same = a.size() == b.size();
    for (std::size_t k = 0; same && k < a.size(); ++k) {
      if (a[k] == b[k])
        continue;
      char* endA = nullptr;
      char* endB = nullptr;
      const double x = std::strtod(a[k].c_str(), &endA), y = std::strtod(b[k].c_str(), &endB);
      same = *endA == '\0' && *endB == '\0' && std::fabs(x - y) <= 0.015 + 0.001 * std::fabs(x);
    }
    if (!same)
      out.push_back(
          {peer + " energy table '" + (a.empty() ? std::string() : a.front()) + "'", theirs[i], ours[i]});
  }
}

std::vector<std::string> lines(const Json& doc) {
  std::vector<std::string> out;
  const Json& l = doc["lines"];
  for (std::size_t i = 0; i < l.size(); ++i)
    out.push_back(l.at(i).asString());
  return out;
}

bool heldByEveryNetwork(const std::string& feature) {
  return heldByEvery(inputFeatures(), feature);
}

class SpanningNetworkReference : public testing::TestWithParam<int> {};

TEST_P(SpanningNetworkReference, AgreesWithNativeAndTheReferenceAtEveryReportingTime) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const std::filesystem::path program = nativeEnginePath();
  VELTO_REQUIRE(std::filesystem::exists(program),
                "native EPANET (../shared/tools/epanet-native) is not there");
  const SpanningNetwork spanning = generateSpanningNetwork(static_cast<std::uint64_t>(GetParam()));
  const ScratchDir scratch = makeScratchDir("spanning");
  const std::string inp = (scratch.path() / ("spanning-" + std::to_string(GetParam()) + ".inp")).string();
  std::ofstream(inp, std::ios::binary) << spanning.network.inpText;
  // VELTO_SPANNING_KEEP=<folder> keeps each seed's file there, to run it again by hand.
  if (const char* keep = std::getenv("VELTO_SPANNING_KEEP"); keep != nullptr)
    std::ofstream(std::filesystem::path(keep) / ("spanning-" + std::to_string(GetParam()) + ".inp"),
                  std::ios::binary)
        << spanning.network.inpText;
  std::string drawn;
  for (const std::string& f : spanning.drawn)
    drawn += "\n  " + f;
  SCOPED_TRACE(inp + ", drawn:" + drawn);

  const Json oursStatic = dumpStatic(inp);
  const Json oursHydraulics = dumpHydraulics(inp);
  const Json oursQuality = dumpQuality(inp);
  const ReferenceEngineResult reference = runReferenceEngineBatch({referenceArguments("static", inp),
                                                                   referenceArguments("hydraulics", inp),
                                                                   referenceArguments("quality", inp),
                                                                   {"report", inp}});
  ASSERT_TRUE(reference.ok()) << reference.error;
  std::vector<Difference> differences;
  const std::array<const Json*, 3> ours{&oursStatic, &oursHydraulics, &oursQuality};
  CompareOptions all;
  all.maxListed = std::numeric_limits<std::size_t>::max();
  for (std::size_t i = 0; i < ours.size(); ++i) {
    for (const DumpDifference& d : compareDumps(reference.document->at(i), *ours[i], all).differences)
      differences.push_back({"reference " + d.where, d.reference, d.ours});
  }
  const std::vector<std::string> ourTable = energyTable(ourReport(inp));
  compareEnergyTables(energyTable(lines(reference.document->at(3))), ourTable, "reference", differences);

  const std::string nativeReport = (scratch.path() / "native.rpt").string();
  const NativeRun native = runNative(inp, nativeReport);
  const int ourError = static_cast<int>(oursHydraulics["error"].numberOr(-1));
  if (native.exitCode != 0 || ourError != 0) {
    if ((native.exitCode != 0) != (ourError != 0))
      differences.push_back(
          {"native error", native.error.empty() ? "none" : native.error, std::to_string(ourError)});
  } else {
    compareWithNative(oursHydraulics, native.hydraulics, false, differences);
    if (!native.quality.empty())
      compareWithNative(oursQuality, native.quality, true, differences);
  }

  // Each difference is excused by a known class of a row the network holds, or fails the test.
  const SpanningClassification sorted = classifySpanningDifferences(
      differences, knownSpanningDifferences(),
      [](const void* run, const char* feature) {
        return static_cast<const SpanningNetwork*>(run)->drew(feature) || heldByEveryNetwork(feature);
      },
      &spanning);
  if (!sorted.classes.empty())
    RecordProperty("known_difference", sorted.classes);
  EXPECT_EQ(sorted.unexplainedCount, 0u)
      << "differences no known class explains, by kind:" << sorted.unexplained;
  if (sorted.unexplainedCount == 0 && !sorted.classes.empty())
    GTEST_SKIP() << "known differences, the rest agrees: " << sorted.classes;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SpanningNetworkReference, testing::ValuesIn(differentialSeeds(4)));

// The FIFO tanks that fill and end their runs full (the reference's fault in the classes above):
// after EN_solveH native and the reference send out such a tank's initial water before it is
// full, and ours does not; along with its hydraulics, where the reference knows each step's
// volume, the reference agrees with ours at every reporting time.
struct FullFifoTank {
  int seed;
  const char* tank;
};

class SpanningFifoTankEndingFull : public testing::TestWithParam<FullFifoTank> {};

TEST_P(SpanningFifoTankEndingFull, AgreesWithTheReferenceAlongWithItsHydraulics) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const SpanningNetwork spanning = generateSpanningNetwork(static_cast<std::uint64_t>(GetParam().seed));
  const ScratchDir scratch = makeScratchDir("spanning-fifo");
  const std::string inp = (scratch.path() / "fifo.inp").string();
  std::ofstream(inp, std::ios::binary) << spanning.network.inpText;
  QualityMode alongside;
  alongside.alongsideHydraulics = true;
  const ReferenceEngineResult reference = runReferenceEngineBatch(
      {referenceArguments("quality", inp), referenceArguments("quality", inp, alongside)});
  ASSERT_TRUE(reference.ok()) << reference.error;
  ASSERT_GT(reference.document->at(1)["reports"].size(), 10u);
  const std::string tank = std::string("node '") + GetParam().tank + "' quality";
  const auto atTank = [&](const DumpComparison& c) {
    return std::count_if(c.differences.begin(), c.differences.end(),
                         [&](const DumpDifference& d) { return d.where.find(tank) != std::string::npos; });
  };
  CompareOptions all;
  all.maxListed = std::numeric_limits<std::size_t>::max();
  EXPECT_GT(atTank(compareDumps(reference.document->at(0), dumpQuality(inp), all)), 0)
      << "after EN_solveH the reference's " << GetParam().tank
      << " agrees with ours: the known difference is no longer there";
  const DumpComparison along = compareDumps(reference.document->at(1), dumpQuality(inp, alongside), all);
  EXPECT_TRUE(along.differences.empty())
      << along.differences.size() << " differences, the first at " << along.differences.front().where;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SpanningFifoTankEndingFull,
                         testing::Values(FullFifoTank{331, "T3"}, FullFifoTank{5, "T1"}),
                         [](const testing::TestParamInfo<FullFifoTank>& info) {
                           return "Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace velto::test
