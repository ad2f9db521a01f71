// A saved file reads back as the very network that was saved: every stored number the same double,
// and a second save the same text, for the shared networks and a few hundred generated ones.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "network_generator.h"
#include "project.h"
#include "reference_engine.h"
#include "test_paths.h"

namespace velto::test {
namespace {

using epanet::Project;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Opened {
  EN_Project handle = nullptr;
  int code = 0;
  explicit Opened(const std::filesystem::path& path) {
    EN_createproject(&handle);
    code = EN_open(handle, path.string().c_str(), "", "");
  }
  ~Opened() { EN_deleteproject(handle); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  const Project& project() const { return handle->project; }
};

std::filesystem::path writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Saves `opened` to `saved`, whose text then holds each of `expected`.
void expectSavedTextHolds(const Opened& opened, const std::filesystem::path& saved,
                          std::initializer_list<const char*> expected) {
  ASSERT_EQ(EN_saveinpfile(opened.handle, saved.string().c_str()), 0);
  const std::string text = fileText(saved);
  for (const char* line : expected)
    EXPECT_NE(text.find(line), std::string::npos) << line << " not in\n" << text;
}

// Collects the names of the stored numbers that differ, bit for bit.
class Differences {
public:
  void same(const std::string& what, double a, double b) {
    if (std::memcmp(&a, &b, sizeof a) != 0 && !(a != a && b != b)) {
      std::ostringstream line;
      line.precision(17);
      line << what << ": " << a << " read back as " << b;
      lines_.push_back(line.str());
    }
  }
  void same(const std::string& what, const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
      lines_.push_back(what + ": another count");
      return;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
      same(what + "[" + std::to_string(i) + "]", a[i], b[i]);
  }
  std::string report() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size() && i < 20; ++i)
      text += lines_[i] + "\n";
    return text;
  }
  bool none() const { return lines_.empty(); }

private:
  std::vector<std::string> lines_;
};

// A tank's volumes are compared unless `tankVolumes` is false: the reader works them out of the
// file's own diameter and levels, which a tank's state after an edit through the API need not
// give again to the last bit.
Differences compareStored(const Project& a, const Project& b, bool tankVolumes = true) {
  Differences d;
  const auto& na = a.net;
  const auto& nb = b.net;
  if (na.Nnodes() != nb.Nnodes() || na.Nlinks() != nb.Nlinks() || na.Ntanks() != nb.Ntanks() ||
      na.Ncontrols() != nb.Ncontrols() || na.Npats() != nb.Npats() || na.Ncurves() != nb.Ncurves()) {
    d.same("element counts", 0.0, 1.0);
    return d;
  }
  for (int i = 1; i <= na.Nnodes(); ++i) {
    const auto& x = na.nodes[i];
    const auto& y = nb.nodes[i];
    const std::string id = "node " + x.ID;
    d.same(id + " elevation", x.El, y.El);
    d.same(id + " emitter", x.Ke, y.Ke);
    d.same(id + " initial quality", x.C0, y.C0);
    d.same(id + " source", x.S.C0, y.S.C0);
    d.same(id + " x", x.X, y.X);
    d.same(id + " y", x.Y, y.Y);
    if (x.D.size() != y.D.size()) {
      d.same(id + " demand count", 0.0, 1.0);
      continue;
    }
    for (std::size_t k = 0; k < x.D.size(); ++k)
      d.same(id + " demand", x.D[k].Base, y.D[k].Base);
  }
  for (int t = 1; t <= na.Ntanks(); ++t) {
    const auto& x = na.tanks[t];
    const auto& y = nb.tanks[t];
    const std::string id = "tank " + na.nodes[x.Node].ID;
    d.same(id + " area", x.A, y.A);
    d.same(id + " minimum", x.Hmin, y.Hmin);
    d.same(id + " maximum", x.Hmax, y.Hmax);
    d.same(id + " initial", x.H0, y.H0);
    d.same(id + " minimum volume", x.Vmin, y.Vmin);
    if (tankVolumes) {
      d.same(id + " initial volume", x.V0, y.V0);
      d.same(id + " maximum volume", x.Vmax, y.Vmax);
    }
    d.same(id + " bulk", x.Kb, y.Kb);
    d.same(id + " mixing fraction", x.V1frac, y.V1frac);
  }
  for (int k = 1; k <= na.Nlinks(); ++k) {
    const auto& x = na.links[k];
    const auto& y = nb.links[k];
    const std::string id = "link " + x.ID;
    d.same(id + " diameter", x.Diam, y.Diam);
    d.same(id + " length", x.Len, y.Len);
    d.same(id + " roughness or setting", x.Kc, y.Kc);
    d.same(id + " minor loss", x.Km, y.Km);
    d.same(id + " bulk", x.Kb, y.Kb);
    d.same(id + " wall", x.Kw, y.Kw);
    d.same(id + " leak area", x.LeakArea, y.LeakArea);
    d.same(id + " leak expansion", x.LeakExpan, y.LeakExpan);
  }
  for (int i = 1; i <= na.Npumps(); ++i)
    d.same("pump " + std::to_string(i) + " power", na.pumps[i].Power, nb.pumps[i].Power);
  for (int c = 1; c <= na.Ncontrols(); ++c) {
    d.same("control " + std::to_string(c) + " grade", na.controls[c].Grade, nb.controls[c].Grade);
    d.same("control " + std::to_string(c) + " setting", na.controls[c].Setting, nb.controls[c].Setting);
  }
  for (int i = 1; i <= na.Npats(); ++i)
    d.same("pattern " + na.patterns[i].ID, na.patterns[i].F, nb.patterns[i].F);
  for (int i = 1; i <= na.Ncurves(); ++i) {
    d.same("curve " + na.curves[i].ID + " x", na.curves[i].X, nb.curves[i].X);
    d.same("curve " + na.curves[i].ID + " y", na.curves[i].Y, nb.curves[i].Y);
  }
  const auto& ha = a.hyd;
  const auto& hb = b.hyd;
  d.same("minimum pressure", ha.Pmin, hb.Pmin);
  d.same("required pressure", ha.Preq, hb.Preq);
  d.same("emitter exponent", ha.Qexp, hb.Qexp);
  d.same("viscosity", ha.Viscos, hb.Viscos);
  d.same("head error limit", ha.HeadErrorLimit, hb.HeadErrorLimit);
  d.same("flow change limit", ha.FlowChangeLimit, hb.FlowChangeLimit);
  d.same("diffusivity", a.qual.Diffus, b.qual.Diffus);
  d.same("global bulk", a.qual.Kbulk, b.qual.Kbulk);
  d.same("global wall", a.qual.Kwall, b.qual.Kwall);
  d.same("quality tolerance", a.qual.Ctol, b.qual.Ctol);
  return d;
}

// Saves `path`'s network, reopens the copy and saves it again: the stored numbers and the text
// are the same each time.
void expectSavedFileReadsBack(const std::filesystem::path& path, const std::filesystem::path& dir) {
  const Opened original(path);
  if (original.code > 100)
    return;  // a file that does not open has nothing to save
  const std::filesystem::path first = dir / "first.inp";
  const std::filesystem::path second = dir / "second.inp";
  ASSERT_EQ(EN_saveinpfile(original.handle, first.string().c_str()), 0) << path;
  const Opened reopened(first);
  ASSERT_LE(reopened.code, 100) << path << " saved as\n" << fileText(first);
  const Differences differences = compareStored(original.project(), reopened.project());
  EXPECT_TRUE(differences.none()) << path << ":\n" << differences.report();
  ASSERT_EQ(EN_saveinpfile(reopened.handle, second.string().c_str()), 0) << path;
  EXPECT_EQ(fileText(first), fileText(second)) << path;
}

// Native EPANET's records of a run of `path` (every reporting step, at full precision), with its
// error line where it stops.
std::string nativeRecords(const std::filesystem::path& tool, const std::filesystem::path& path) {
  const std::string command = "'" + tool.string() + "' '" + path.string() + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return "(native did not start)";
  std::string text;
  char chunk[1 << 14];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
    text.append(chunk, got);
  text += "exit " + std::to_string(::pclose(pipe));
  return text;
}

// The first line where two texts differ, for a message.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a);
  std::istringstream y(b);
  std::string lx;
  std::string ly;
  for (int line = 1; std::getline(x, lx) && std::getline(y, ly); ++line) {
    if (lx != ly)
      return "line " + std::to_string(line) + ": " + lx + "\n  against " + ly;
  }
  return "one is longer";
}

// Native EPANET runs ours's saved file as it runs the original: it reads the same values from it,
// each worked out with its own arithmetic (a tank's minimum volume out of its level).
void expectNativeRunsSavedAsOriginal(const std::filesystem::path& tool, const std::filesystem::path& path,
                                     const std::filesystem::path& dir) {
  const Opened original(path);
  if (original.code > 100)
    return;
  const std::filesystem::path saved = dir / "saved.inp";
  ASSERT_EQ(EN_saveinpfile(original.handle, saved.string().c_str()), 0) << path;
  const std::string before = nativeRecords(tool, path);
  const std::string after = nativeRecords(tool, saved);
  EXPECT_TRUE(before == after) << path << ": " << firstDifference(before, after);
}

TEST(SavedFileReadBack, NativeRunsTheSavedFileAsTheOriginal) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::filesystem::path tool = nativeEnginePath();
  if (!std::filesystem::exists(tool)) {
    if (runningUnderCi())
      FAIL() << tool << " is missing";
    GTEST_SKIP() << tool << " is missing";
  }
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  for (const auto& entry : std::filesystem::directory_iterator(sharedNetworksDir())) {
    // Native reads a line's first 40 tokens alone, and so a shorter pattern from this original than
    // from the saved file, which carries every factor on lines of its own (ours reads them all and
    // warns).
    if (entry.path().filename() == "pattern_line_over_40_tokens.inp")
      continue;
    if (entry.path().extension() == ".inp") {
      SCOPED_TRACE(entry.path().filename().string());
      expectNativeRunsSavedAsOriginal(tool, entry.path(), scratch.path());
    }
  }
  for (std::uint64_t seed = 0; seed < 100; ++seed) {
    SCOPED_TRACE(seed);
    expectNativeRunsSavedAsOriginal(tool, writeEdgeNetwork(seed, scratch.path()), scratch.path());
    try {
      expectNativeRunsSavedAsOriginal(tool, writeGeneratedNetwork(seed, scratch.path(), networkVariant(seed)),
                                      scratch.path());
    } catch (const std::logic_error&) {
      continue;  // a grid too small for the generator's valves
    }
  }
}

// A tank's levels are written as the user wrote them, whatever the units: the level the file gave
// is held beside the head it makes.
TEST(SavedFileReadBack, TheUsersTankLevelsAreWrittenBack) {
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  const Opened opened(writeText(scratch.path() / "cmh.inp",
                                "[JUNCTIONS]\n J1 12.3 10\n[RESERVOIRS]\n R1 60\n"
                                "[TANKS]\n T1 20.17 7.33 1.50 9.9 13.7 0\n T2 101.3 3.07 0.1 5.21 4.4 0\n"
                                "[PIPES]\n P1 R1 J1 426.7 152.4 130\n P2 J1 T1 250 203.2 130\n"
                                " P3 J1 T2 250 203.2 130\n[OPTIONS]\n UNITS CMH\n[END]\n"));
  ASSERT_EQ(opened.code, 0);
  const std::filesystem::path saved = scratch.path() / "saved.inp";
  expectSavedTextHolds(opened, saved,
                       {" T1\t20.17\t7.33\t1.5\t9.9\t13.7\t0", " T2\t101.3\t3.07\t0.1\t5.21\t4.4\t0"});
  // Set through the API, a level is held so too.
  int t2 = 0;
  ASSERT_EQ(EN_getnodeindex(opened.handle, "T2", &t2), 0);
  ASSERT_EQ(EN_setnodevalue(opened.handle, t2, EN_MINLEVEL, 0.37), 0);
  ASSERT_EQ(EN_setnodevalue(opened.handle, t2, EN_TANKLEVEL, 2.93), 0);
  expectSavedTextHolds(opened, saved, {" T2\t101.3\t2.93\t0.37\t5.21\t4.4\t"});
}

// A tank's levels after its elevation is set twice read as the reference's, bit for bit: each is
// its head less the old elevation, above the new one. Its saved file gives them back.
TEST(SavedFileReadBack, ATanksLevelsFollowItsElevationAsTheReferences) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  const std::filesystem::path path = writeText(scratch.path() / "cmh.inp",
                                               "[JUNCTIONS]\n J1 12.3 10\n[RESERVOIRS]\n R1 60\n"
                                               "[TANKS]\n T1 20.17 7.33 1.50 9.9 13.7 0\n"
                                               "[PIPES]\n P1 R1 J1 426.7 152.4 130\n P2 J1 T1 250 203.2 130\n"
                                               "[OPTIONS]\n UNITS CMH\n[END]\n");
  // Not EN_TANKVOLUME: the reference's goes negative after the first change (-2,973 m3 for 1,081),
  // a fault of its own that ours does not copy.
  const int reads[] = {EN_TANKLEVEL, EN_MINLEVEL, EN_MAXLEVEL, EN_MINVOLUME};
  const char* const elevations[] = {"123.456789", "0.1"};
  std::string calls = R"([["open",")" + path.string() + R"("])";
  for (const char* elevation : elevations) {
    calls += R"(,["setnode",3,0,)" + std::string(elevation) + "]";
    for (const int code : reads)
      calls += R"(,["getnode",3,)" + std::to_string(code) + "]";
  }
  calls += "]";
  const ReferenceEngineResult reference = runReferenceEngine({"calls", calls});
  ASSERT_TRUE(reference.ok()) << reference.error;
  const Json& theirs = (*reference.document)["results"];
  const Opened opened(path);
  ASSERT_EQ(opened.code, 0);
  std::size_t at = 1;
  for (const char* elevation : elevations) {
    ASSERT_EQ(EN_setnodevalue(opened.handle, 3, EN_ELEVATION, std::stod(elevation)), 0);
    ++at;
    for (const int code : reads) {
      double ours = 0.0;
      ASSERT_EQ(EN_getnodevalue(opened.handle, 3, code, &ours), 0);
      Differences d;
      d.same("elevation " + std::string(elevation) + " code " + std::to_string(code), ours,
             theirs.at(at++).numberOr(-1));
      EXPECT_TRUE(d.none()) << d.report();
    }
  }
  const std::filesystem::path saved = scratch.path() / "saved.inp";
  ASSERT_EQ(EN_saveinpfile(opened.handle, saved.string().c_str()), 0);
  const Opened reopened(saved);
  ASSERT_EQ(reopened.code, 0);
  const Differences differences = compareStored(opened.project(), reopened.project(), false);
  EXPECT_TRUE(differences.none()) << differences.report();
}

// A cylindrical tank's minimum volume, where the file leaves it at 0, is the reference's to the
// last bit: worked out of the file's own diameter and minimum level in its own units, not out of
// the head less the elevation in feet. On every shared network and on tanks in cubic metres an
// hour, with the minimum volume given and not.
TEST(SavedFileReadBack, ATanksMinimumVolumeIsTheReferencesToTheBit) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  std::vector<std::filesystem::path> paths = {writeText(
      scratch.path() / "cmh.inp",
      "[JUNCTIONS]\n J1 20\n[RESERVOIRS]\n R1 86.65294310385728\n"
      "[TANKS]\n T2 54.31835309711947 3 0.5 6 12.586485734641055 62.21124053340417\n"
      " T3 54.31835309711947 3 0.5 6 12.586485734641055 0\n"
      "[PIPES]\n P1 R1 J1 257.47 300 116.76\n P2 J1 T2 86.39 150 116.76\n P3 J1 T3 86.39 150 116.76\n"
      "[OPTIONS]\n UNITS CMH\n[END]\n")};
  for (const auto& entry : std::filesystem::directory_iterator(sharedNetworksDir())) {
    if (entry.path().extension() == ".inp")
      paths.push_back(entry.path());
  }
  std::vector<std::vector<std::string>> runs;
  for (const auto& path : paths)
    runs.push_back({"static", path.string()});
  const ReferenceEngineResult reference = runReferenceEngineBatch(runs);
  ASSERT_TRUE(reference.ok()) << reference.error;
  int tanks = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Json& theirs = reference.document->at(i);
    const Opened ours(paths[i]);
    if (ours.code > 100 || theirs["open"].numberOr(-1) > 100)
      continue;
    const Json& codes = theirs["nodeCodes"];
    const Json& nodes = theirs["nodes"];
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      const int index = static_cast<int>(k) + 1;
      int type = -1;
      ASSERT_EQ(EN_getnodetype(ours.handle, index, &type), 0);
      double volumeCurve = 0.0;
      if (type != EN_TANK || EN_getnodevalue(ours.handle, index, EN_VOLCURVE, &volumeCurve) != 0 ||
          volumeCurve > 0)
        continue;
      ++tanks;
      for (std::size_t c = 0; c < codes.size(); ++c) {
        const int code = static_cast<int>(codes.at(c).numberOr(-1));
        if (code != EN_MINVOLUME)
          continue;
        double value = 0.0;
        ASSERT_EQ(EN_getnodevalue(ours.handle, index, code, &value), 0);
        Differences d;
        d.same(
            paths[i].filename().string() + " node " + std::to_string(index) + " code " + std::to_string(code),
            value, nodes.at(k)["values"].at(c).numberOr(-1));
        EXPECT_TRUE(d.none()) << d.report();
      }
    }
  }
  EXPECT_GT(tanks, 50);
}

TEST(SavedFileReadBack, EverySharedNetworkReadsBackAsSaved) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  int networks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sharedNetworksDir())) {
    if (entry.path().extension() != ".inp")
      continue;
    SCOPED_TRACE(entry.path().filename().string());
    expectSavedFileReadsBack(entry.path(), scratch.path());
    ++networks;
  }
  EXPECT_GT(networks, 50);
}

TEST(SavedFileReadBack, GeneratedNetworksReadBackAsSaved) {
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  int networks = 0;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE(seed);
    expectSavedFileReadsBack(writeEdgeNetwork(seed, scratch.path()), scratch.path());
    std::filesystem::path generated;
    try {
      generated = writeGeneratedNetwork(seed, scratch.path(), networkVariant(seed));
    } catch (const std::logic_error&) {
      continue;  // a grid too small for the generator's valves
    }
    expectSavedFileReadsBack(generated, scratch.path());
    ++networks;
  }
  EXPECT_GT(networks, 100);
}

// Values converted from internal units print as the file gave them, not with the conversion's
// last bits.
TEST(SavedFileReadBack, ConvertedValuesPrintAsTheyWereWritten) {
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  const Opened opened(
      writeText(scratch.path() / "si.inp",
                "[JUNCTIONS]\n J1 12.3\n J2 10\n[RESERVOIRS]\n R1 60\n"
                "[TANKS]\n T1 20 3.1 0.7 9.9 13.7 0\n"
                "[PIPES]\n P1 R1 J1 426.7 152.4 0.146 0.146 OPEN\n P2 J1 J2 300 101.6 0.13 1.68 OPEN\n"
                " P3 J2 T1 250 203.2 0.13 0 OPEN\n"
                "[DEMANDS]\n J1 1.7\n J2 0.33\n[OPTIONS]\n UNITS LPS\n HEADLOSS D-W\n[END]\n"));
  ASSERT_EQ(opened.code, 0);
  expectSavedTextHolds(
      opened, scratch.path() / "saved.inp",
      {" J1\t12.3", " R1\t60", " P1\tR1\tJ1\t426.7\t152.4\t0.146\t0.146\t",
       " P2\tJ1\tJ2\t300\t101.6\t0.13\t1.68\t", " T1\t20\t3.1\t0.7\t9.9\t13.7\t0", " J2\t0.33"});
}

// A title line is kept to the 79 bytes a file keeps, so it reads back as it was set.
TEST(SavedFileReadBack, ATitleLineSetThroughTheApiIsCutAsAFileCutsIt) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  const Opened net1(sharedNetwork("Net1.inp"));
  ASSERT_EQ(net1.code, 0);
  const std::string longLine(120, 'x');
  ASSERT_EQ(EN_settitle(net1.handle, longLine.c_str(), "second", ""), 0);
  char line1[EN_MAXMSG + 1] = "";
  char line2[EN_MAXMSG + 1] = "";
  char line3[EN_MAXMSG + 1] = "";
  ASSERT_EQ(EN_gettitle(net1.handle, line1, line2, line3), 0);
  EXPECT_EQ(std::string(line1), std::string(79, 'x'));
  const std::filesystem::path path = scratch.path() / "title.inp";
  ASSERT_EQ(EN_saveinpfile(net1.handle, path.string().c_str()), 0);
  const Opened reopened(path);
  ASSERT_EQ(reopened.code, 0);
  char again[EN_MAXMSG + 1] = "";
  ASSERT_EQ(EN_gettitle(reopened.handle, again, line2, line3), 0);
  EXPECT_STREQ(again, line1);
  EXPECT_STREQ(line2, "second");
}

struct ChemicalCase {
  const char* name;  // as given to EN_setqualtype; nullptr for none
  const char* units;
  const char* readName;  // what EN_getqualinfo answers after a save and reopen
  const char* readUnits;
  int setCode = 0;  // what EN_setqualtype answers: a name no file could give back is refused
};

// A chemical set through the API with any name and units a file can carry saves as a file that opens
// again as the same analysis, in ours and in the reference; one that no file can carry (a '"' with a
// blank, or first) is refused where it is set, with the reference's code for an illegal name, and
// the analysis left as it was.
TEST(SavedFileReadBack, AChemicalOfAnyNameAndUnitsOpensAgain) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  const ChemicalCase cases[] = {
      {nullptr, nullptr, "", ""},
      {"", "", "", ""},
      {"", "mg/L", "", "mg/L"},
      {"free chlorine", "ug/L", "free chlorine", "ug/L"},
      {"Fluoride", "ppm", "Fluoride", "ppm"},
      {"a;b", "mg/L", "a;b", "mg/L"},
      {"free; chlorine", "mg;L", "free; chlorine", "mg;L"},
      {"a\"b", "mg\"L", "a\"b", "mg\"L"},
      {"a \"b", "mg/L", "Chlorine", "mg/L", 252},
      {"\"ab", "mg/L", "Chlorine", "mg/L", 252},
      {"Cl", "mg \"L", "Chlorine", "mg/L", 252},
      {"a;\"b", "mg/L", "Chlorine", "mg/L", 252},
      {"a\nb", "mg/L", "Chlorine", "mg/L", 252},
  };
  std::vector<std::string> saved;
  for (const ChemicalCase& c : cases) {
    SCOPED_TRACE(c.readName + std::string("/") + c.readUnits);
    const Opened net1(sharedNetwork("Net1.inp"));
    ASSERT_EQ(net1.code, 0);
    ASSERT_EQ(EN_setqualtype(net1.handle, EN_CHEM, c.name, c.units, ""), c.setCode);
    const std::filesystem::path path = scratch.path() / ("chemical-" + std::to_string(saved.size()) + ".inp");
    ASSERT_EQ(EN_saveinpfile(net1.handle, path.string().c_str()), 0);
    saved.push_back(path.string());
    const Opened reopened(path);
    ASSERT_EQ(reopened.code, 0) << fileText(path);
    int type = -1;
    int trace = -1;
    char name[EN_MAXID + 1] = "?";
    char units[EN_MAXID + 1] = "?";
    ASSERT_EQ(EN_getqualinfo(reopened.handle, &type, name, units, &trace), 0);
    EXPECT_EQ(type, EN_CHEM);
    EXPECT_STREQ(name, c.readName);
    EXPECT_STREQ(units, c.readUnits);
  }
  if (!referenceEngineDir().empty() || runningUnderCi()) {
    std::vector<std::vector<std::string>> runs;
    for (const std::string& path : saved)
      runs.push_back({"static", path});
    const ReferenceEngineResult reference = runReferenceEngineBatch(runs);
    ASSERT_TRUE(reference.ok()) << reference.error;
    for (std::size_t i = 0; i < saved.size(); ++i)
      EXPECT_EQ(reference.document->at(i)["open"].numberOr(-1), 0) << fileText(saved[i]);
  }
}

// The keyword QUALITY alone, as the reference saves a chemical without a name, opens as no analysis.
TEST(SavedFileReadBack, AQualityKeywordWithoutAValueOpensAsNoAnalysis) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  std::string text = fileText(sharedNetwork("Net1.inp"));
  const std::size_t at = text.find("Chlorine mg/L");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, std::string("Chlorine mg/L").size());
  const std::filesystem::path path = scratch.path() / "bare.inp";
  std::ofstream(path, std::ios::binary) << text;
  const Opened opened(path);
  ASSERT_EQ(opened.code, 0);
  int type = -1;
  ASSERT_EQ(EN_getqualtype(opened.handle, &type, nullptr), 0);
  EXPECT_EQ(type, EN_NONE);
}

// A tank on a volume curve keeps the diameter and minimum volume the user gave it, which the
// curve overrides in the run, through a save, reading back, and a second save; the diameter the
// toolkit answers is the curve's nominal one.
TEST(SavedFileReadBack, ACurveTankKeepsTheUsersDiameterAndMinimumVolume) {
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  const std::filesystem::path path = scratch.path() / "curve_tank.inp";
  std::ofstream(path) << "[JUNCTIONS]\n J1 0 100\n[RESERVOIRS]\n R 120\n[TANKS]\n T 60 10 2 30 45.5 1234 VC\n"
                         "[PIPES]\n P1 R J1 1000 8 100\n P2 J1 T 1000 8 100\n"
                         "[CURVES]\n VC 0 100\n VC 40 150000\n[END]\n";
  const Opened opened(path);
  ASSERT_EQ(opened.code, 0);
  int tank = 0;
  ASSERT_EQ(EN_getnodeindex(opened.handle, "T", &tank), 0);
  double diameter = 0.0;
  ASSERT_EQ(EN_getnodevalue(opened.handle, tank, EN_TANKDIAM, &diameter), 0);
  EXPECT_NEAR(diameter, std::sqrt(4.0 * (150000.0 - 100.0) / 40.0 / 3.14159265358979323846), 1e-9);
  std::filesystem::path saved = path;
  for (int round = 1; round <= 2; ++round) {
    const Opened from(saved);
    ASSERT_EQ(from.code, 0);
    const std::filesystem::path next = scratch.path() / ("saved" + std::to_string(round) + ".inp");
    ASSERT_EQ(EN_saveinpfile(from.handle, next.string().c_str()), 0);
    const std::string text = fileText(next);
    EXPECT_NE(text.find(" T\t60\t10\t2\t30\t45.5\t1234\tVC"), std::string::npos) << text;
    saved = next;
  }
}

// A pump left without a head curve (here a pipe retyped) saves as a line without parameters,
// which opens again, in ours and in the reference, and whose run is refused as the original's is:
// the reference's own saved line for it does not read back (200).
TEST(SavedFileReadBack, APumpWithoutAHeadCurveSavesALineThatOpensAgain) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-read-back");
  const Opened net1(sharedNetwork("Net1.inp"));
  ASSERT_EQ(net1.code, 0);
  int link = 12;
  ASSERT_EQ(EN_setlinktype(net1.handle, &link, EN_PUMP, EN_UNCONDITIONAL), 0);
  EXPECT_EQ(EN_solveH(net1.handle), 110);
  const std::filesystem::path path = scratch.path() / "no_head_curve.inp";
  ASSERT_EQ(EN_saveinpfile(net1.handle, path.string().c_str()), 0);
  EXPECT_NE(fileText(path).find(" 122\t22\t32\n"), std::string::npos) << fileText(path);
  const Opened reopened(path);
  ASSERT_EQ(reopened.code, 0);
  EXPECT_EQ(EN_solveH(reopened.handle), 110);
  if (!referenceEngineDir().empty() || runningUnderCi()) {
    const ReferenceEngineResult reference = runReferenceEngine({"static", path.string()});
    ASSERT_TRUE(reference.ok()) << reference.error;
    EXPECT_EQ((*reference.document)["open"].numberOr(-1), 0);
  }
}

}  // namespace
}  // namespace velto::test
