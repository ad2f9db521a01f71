// The report file: it holds exactly the lines the report callback gets, each run starts it afresh,
// EN_copyreport copies it (a report saved over during the run: see the writers' targets), the file names that
// would overwrite one another are refused, and the warnings of a disconnected system are the reference's
// lines.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json_value.h"
#include "reference_engine.h"
#include "test_paths.h"

namespace velto::test {
namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The report's text with its clock lines reduced to their labels: two runs differ only there.
std::string withoutClock(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    for (const char* clockLine : {"  Page 1 ", "  Analysis begun ", "  Analysis ended "})
      if (startsWith(line, clockLine))
        line = clockLine;
    out += line + "\n";
  }
  return out;
}

void collect(void* userData, void* /*project*/, const char* line) {
  *static_cast<std::string*>(userData) += std::string(line) + "\n";
}

// A user's whole run with its report: EN_open, the saved hydraulics, the quality run, the results
// tables, EN_close. `rpt` names the report file; with none the lines go to `lines`.
void runWithReport(const std::string& inp, const std::string& rpt, std::string* lines = nullptr) {
  EN_Project ph = nullptr;
  ASSERT_EQ(EN_createproject(&ph), 0);
  if (lines != nullptr) {
    EN_setreportcallback(ph, collect);
    EN_setreportcallbackuserdata(ph, lines);
  }
  if (EN_open(ph, inp.c_str(), rpt.c_str(), "") < 100 && EN_solveH(ph) < 100 && EN_saveH(ph) == 0 &&
      EN_solveQ(ph) == 0)
    EN_report(ph);
  EN_close(ph);
  EN_deleteproject(ph);
}

// Every shared network's report file holds the lines the callback gets, byte for byte, and a second
// run into the same file writes the same report again rather than adding to it.
TEST(ReportFileTest, EveryRunWritesTheCallbackLinesAfresh) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir dir = makeScratchDir("velto_report_file");
  const std::filesystem::path rpt = dir / "run.rpt";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sharedNetworksDir())) {
    const std::filesystem::path inp = entry.path();
    // The two largest networks only repeat what the others show, at many times their cost.
    if (inp.extension() != ".inp" || std::filesystem::file_size(inp) > 200'000)
      continue;
    SCOPED_TRACE(inp.filename().string());
    std::string lines;
    runWithReport(inp.string(), "", &lines);
    runWithReport(inp.string(), rpt.string());
    const std::string first = readText(rpt);
    EXPECT_EQ(withoutClock(first), withoutClock(lines));
    runWithReport(inp.string(), rpt.string());
    EXPECT_EQ(withoutClock(readText(rpt)), withoutClock(first));
    ++compared;
  }
  EXPECT_GT(compared, 50);
}

TEST(ReportFileTest, CopyReportCopiesTheReportSoFar) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir dir = makeScratchDir("velto_report_copy");
  const std::string rpt = (dir / "net1.rpt").string();
  const std::string copy = (dir / "copy.rpt").string();
  EN_Project ph = nullptr;
  ASSERT_EQ(EN_createproject(&ph), 0);
  ASSERT_EQ(EN_open(ph, sharedNetwork("Net1.inp").string().c_str(), rpt.c_str(), ""), 0);
  ASSERT_EQ(EN_solveH(ph), 0);
  ASSERT_EQ(EN_writeline(ph, "  the last line before the copy"), 0);
  ASSERT_EQ(EN_copyreport(ph, copy.c_str()), 0);
  const std::string copied = readText(copy);
  EXPECT_EQ(readText(rpt), copied);
  EXPECT_NE(copied.find("  Hydraulic Status:\n"), std::string::npos);
  EXPECT_TRUE(copied.ends_with("  the last line before the copy\n"));
  // The report goes on in its own file; the copy keeps what it got.
  ASSERT_EQ(EN_saveH(ph), 0);
  ASSERT_EQ(EN_report(ph), 0);
  const std::string report = readText(rpt);
  EXPECT_GT(report.size(), copied.size());
  EXPECT_TRUE(report.starts_with(copied));
  EXPECT_EQ(readText(copy), copied);
  // A copy onto the report itself leaves it whole.
  EXPECT_EQ(EN_copyreport(ph, rpt.c_str()), 0);
  EXPECT_EQ(readText(rpt), report);
  // As in the reference: 303 for a copy that cannot be written or has no name.
  EXPECT_EQ(EN_copyreport(ph, (dir / "missing" / "copy.rpt").string().c_str()), 303);
  EXPECT_EQ(EN_copyreport(ph, ""), 303);
  EXPECT_EQ(EN_copyreport(ph, nullptr), 303);
  // EN_clearreport empties the file, and the lines after it start it again.
  EXPECT_EQ(EN_clearreport(ph), 0);
  EXPECT_EQ(readText(rpt), "");
  EXPECT_EQ(EN_writeline(ph, "  after the clear"), 0);
  EN_deleteproject(ph);
  EXPECT_EQ(readText(rpt), "  after the clear\n");

  // A project without a report file has none to copy.
  ASSERT_EQ(EN_createproject(&ph), 0);
  ASSERT_EQ(EN_open(ph, sharedNetwork("Net1.inp").string().c_str(), "", ""), 0);
  EXPECT_EQ(EN_copyreport(ph, copy.c_str()), 303);
  EXPECT_EQ(readText(copy), copied);
  EN_deleteproject(ph);
}

// As in the reference: 301 for a report file that is the input or the output file (the input is
// left as it was), or an output that is the input; 303 for a report that cannot be written.
TEST(ReportFileTest, OpenRefusesReportFilesThatCannotBeWrittenOrWouldOverwrite) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir dir = makeScratchDir("velto_report_names");
  const std::filesystem::path inp = dir / "net1.inp";
  std::filesystem::copy_file(sharedNetwork("Net1.inp"), inp);
  const std::string text = readText(inp);
  const std::string rpt = (dir / "net1.rpt").string();
  const std::string other = (dir / "." / "net1.inp").string();
  struct Case {
    const char* name;
    std::string rpt;
    std::string out;
    int code;
  };
  const Case cases[] = {
      {"report is the input", inp.string(), "", 301},
      {"report is the input by another name", other, "", 301},
      {"report is the output", rpt, rpt, 301},
      {"output is the input", rpt, inp.string(), 301},
      {"report in a missing folder", (dir / "missing" / "net1.rpt").string(), "", 303},
      {"report and output apart", rpt, (dir / "net1.out").string(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EN_Project ph = nullptr;
    ASSERT_EQ(EN_createproject(&ph), 0);
    EXPECT_EQ(EN_open(ph, inp.string().c_str(), c.rpt.c_str(), c.out.c_str()), c.code);
    int nodes = 0;
    // A failed open leaves no network: the count is refused as on a closed project.
    EXPECT_EQ(EN_getcount(ph, EN_NODECOUNT, &nodes), c.code == 0 ? 0 : 102);
    EXPECT_EQ(nodes > 0, c.code == 0);
    EN_deleteproject(ph);
    EXPECT_EQ(readText(inp), text);
  }
  EN_Project ph = nullptr;
  ASSERT_EQ(EN_createproject(&ph), 0);
  EXPECT_EQ(EN_init(ph, rpt.c_str(), rpt.c_str(), EN_GPM, EN_HW), 301);
  EXPECT_EQ(EN_init(ph, (dir / "missing" / "net1.rpt").string().c_str(), "", EN_GPM, EN_HW), 303);
  EN_deleteproject(ph);
}

// Networks whose junctions a closed link cuts off: a chain of 15 behind one closed pipe (ten named,
// the rest counted), links met in the reference's order at a junction, three islands (the last
// one's link named), and a cut-off junction reached only through another closed link.
struct Disconnected {
  const char* name;
  std::vector<std::string> junctions;  // each with a demand of 10 unless listed in `dry`
  std::vector<std::string> links;      // "id from to", closed when followed by " C"
  std::vector<std::string> dry = {};
};

std::vector<Disconnected> disconnectedCases() {
  Disconnected chain{"ChainOfFifteen", {}, {"P0 R1 J1 C"}};
  for (int i = 1; i <= 15; ++i) {
    chain.junctions.push_back("J" + std::to_string(i));
    if (i > 1)
      chain.links.push_back("P" + std::to_string(i) + " J" + std::to_string(i - 1) + " J" +
                            std::to_string(i));
  }
  return {
      chain,
      {"ThreeClosedLinksAtOneJunction", {"J1", "J2"}, {"PA R1 J1 C", "PC R1 J1 C", "PB R1 J1 C", "P1 J1 J2"}},
      {"ThreeIslands",
       {"J1", "J2", "J3", "J4", "J5", "J6"},
       {"PA R1 J1 C", "P1 J1 J2", "PB R1 J3 C", "P2 J3 J4", "PC R1 J5 C", "P3 J5 J6"}},
      {"LastJunctionInTheFirstIsland",
       {"J1", "J2", "J3", "J4"},
       {"PA R1 J1 C", "P1 J1 J4", "PB R1 J3 C", "P2 J3 J2"}},
      {"ThroughAnotherClosedLink",
       {"J1", "J2", "J3", "J4", "J5"},
       {"C1 J5 J2 C", "C2 J2 R1 C", "P1 J5 J4", "P2 J4 J3", "P3 J3 J1", "C3 J1 R1 C"},
       {"J2"}},
      {"DeeperBranchFirst",
       {"J1", "J2", "J3", "J4"},
       {"L1 J4 J1", "L2 J1 J2", "X J2 R1 C", "L4 J4 J3", "Y J3 R1 C"}},
  };
}

std::string disconnectedInput(const Disconnected& c) {
  std::string s = "[TITLE]\n" + std::string(c.name) + "\n[JUNCTIONS]\n";
  for (const std::string& j : c.junctions) {
    const bool dry = std::find(c.dry.begin(), c.dry.end(), j) != c.dry.end();
    s += " " + j + " 0 " + (dry ? "0" : "10") + "\n";
  }
  s += "[RESERVOIRS]\n R1 100\n[PIPES]\n";
  for (const std::string& l : c.links) {
    std::istringstream words(l);
    std::string id, from, to, closed;
    words >> id >> from >> to >> closed;
    s += " " + id + " " + from + " " + to + " 100 12 100 0 " + (closed == "C" ? "Closed" : "Open") + "\n";
  }
  return s + "[REPORT]\n Status Yes\n[TIMES]\n Duration 0\n[END]\n";
}

std::vector<std::string> disconnectedLines(const std::vector<std::string>& report) {
  std::vector<std::string> out;
  for (const std::string& line : report)
    if (line.find(" disconnected") != std::string::npos)
      out.push_back(line);
  return out;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(ReportFileTest, DisconnectedSystemWarningsAreTheReferenceLines) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const ScratchDir dir = makeScratchDir("velto_report_disconnected");
  std::vector<std::string> names, paths;
  for (const Disconnected& c : disconnectedCases()) {
    names.push_back(c.name);
    paths.push_back((dir / (std::string(c.name) + ".inp")).string());
    std::ofstream(paths.back()) << disconnectedInput(c);
  }
  for (const char* shared : {"fcv_open_no_upstream_sources", "prv_closed_no_upstream_sources"}) {
    names.push_back(shared);
    paths.push_back(sharedNetwork(std::string(shared) + ".inp").string());
  }
  std::vector<std::vector<std::string>> commands;
  for (const std::string& path : paths)
    commands.push_back({"report", path});
  const ReferenceEngineResult ref = runReferenceEngineBatch(commands);
  ASSERT_TRUE(ref.ok()) << ref.error;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const Json& lines = ref.document->elements().at(i)["lines"];
    std::vector<std::string> theirs;
    for (std::size_t k = 0; k < lines.size(); ++k)
      theirs.push_back(lines.at(k).asString());
    std::string ours;
    runWithReport(paths[i], "", &ours);
    const std::vector<std::string> expected = disconnectedLines(theirs);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(disconnectedLines(splitLines(ours)), expected);
  }
}

}  // namespace
}  // namespace velto::test
