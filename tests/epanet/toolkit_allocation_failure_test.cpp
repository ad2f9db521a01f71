// An allocation that fails inside the toolkit comes back from the call that made it as error 101,
// without an exception reaching the caller, and the project goes on: it opens, solves and is
// deleted as before. An edit that fails leaves the project exactly as it was. The global operator
// new is replaced to fail one chosen allocation.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "failing_allocations.h"
#include "test_paths.h"

namespace velto::test {
namespace {

struct FailingCall {
  const char* name;
  std::function<int(EN_Project)> call;  // on a project that holds Net1
};

// What a script can see of a project: its input file as saved, every node's and link's ID found
// back at its index, and with `solve` the heads and flows of a new solve. Taken with no allocation
// failing.
std::string projectState(EN_Project ph, const std::string& scratchFile, bool solve) {
  std::string state;
  if (EN_saveinpfile(ph, scratchFile.c_str()) != 0)
    return "unsaved";
  std::ifstream in(scratchFile, std::ios::binary);
  state.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  for (const auto& [count, object] : {std::pair{EN_NODECOUNT, EN_NODE}, std::pair{EN_LINKCOUNT, EN_LINK}}) {
    int n = 0;
    EN_getcount(ph, count, &n);
    for (int i = 1; i <= n; ++i) {
      char id[EN_MAXID + 1] = "";
      int found = 0;
      if (object == EN_NODE) {
        EN_getnodeid(ph, i, id);
        EN_getnodeindex(ph, id, &found);
      } else {
        EN_getlinkid(ph, i, id);
        EN_getlinkindex(ph, id, &found);
      }
      state += "\n" + std::string(id) + " at " + std::to_string(i) + " found at " + std::to_string(found);
    }
  }
  if (!solve)
    return state;
  state += "\nsolve " + std::to_string(EN_solveH(ph));
  for (const bool nodes : {true, false}) {
    int n = 0;
    EN_getcount(ph, nodes ? EN_NODECOUNT : EN_LINKCOUNT, &n);
    for (int i = 1; i <= n; ++i) {
      double v = 0.0;
      nodes ? EN_getnodevalue(ph, i, EN_HEAD, &v) : EN_getlinkvalue(ph, i, EN_FLOW, &v);
      state += " " + std::to_string(v);
    }
  }
  return state;
}

struct Edit {
  const char* name;
  std::function<int(EN_Project)> call;  // on a project that holds Net1
  int code = 0;                         // its answer when no allocation fails
  // What the project is given first (with no allocation failing), for an edit that needs it.
  std::function<int(EN_Project)> prepare = nullptr;
};

int indexOfNode(EN_Project ph, const char* id) {
  int index = 0;
  EN_getnodeindex(ph, id, &index);
  return index;
}

int indexOfLink(EN_Project ph, const char* id) {
  int index = 0;
  EN_getlinkindex(ph, id, &index);
  return index;
}

// A rule on pump 9 with two premises, a THEN and an ELSE action, for the rules' setters.
int addPumpRule(EN_Project ph) {
  char rule[] =
      "RULE a_rule_of_a_long_name_here\nIF TANK 2 LEVEL ABOVE 140\nAND SYSTEM CLOCKTIME >= 6 AM\n"
      "THEN PUMP 9 STATUS IS CLOSED\nELSE PUMP 9 STATUS IS OPEN\nPRIORITY 2";
  return EN_addrule(ph, rule);
}

// The setters that change one value in place, each once: none of them may keep a part of itself.
void addValueSetters(std::vector<Edit>& list) {
  list.push_back({"setnodevalue", [](EN_Project ph) { return EN_setnodevalue(ph, 2, EN_ELEVATION, 700.0); }});
  list.push_back({"setnodevalue basedemand",
                  [](EN_Project ph) { return EN_setnodevalue(ph, 1, EN_BASEDEMAND, 50.0); }, 0,
                  [](EN_Project ph) { return EN_deletedemand(ph, 1, 1); }});
  list.push_back({"setjuncdata", [](EN_Project ph) { return EN_setjuncdata(ph, 1, 800.0, 50.0, "1"); }, 0,
                  [](EN_Project ph) { return EN_deletedemand(ph, 1, 1); }});
  list.push_back({"settankdata", [](EN_Project ph) {
                    return EN_settankdata(ph, indexOfNode(ph, "2"), 860.0, 110.0, 90.0, 160.0, 60.0, 0.0, "");
                  }});
  list.push_back({"setcoord", [](EN_Project ph) { return EN_setcoord(ph, 1, 12.5, 70.25); }});
  list.push_back({"setbasedemand", [](EN_Project ph) { return EN_setbasedemand(ph, 2, 1, 120.0); }});
  list.push_back({"setdemandpattern", [](EN_Project ph) { return EN_setdemandpattern(ph, 2, 1, 0); }});
  list.push_back(
      {"setdemandmodel", [](EN_Project ph) { return EN_setdemandmodel(ph, EN_PDA, 0.0, 20.0, 0.5); }});
  list.push_back({"setlinkvalue", [](EN_Project ph) { return EN_setlinkvalue(ph, 1, EN_DIAMETER, 16.0); }});
  list.push_back({"setlinkvalue pump", [](EN_Project ph) {
                    return EN_setlinkvalue(ph, indexOfLink(ph, "9"), EN_PUMP_ECOST, 0.1);
                  }});
  list.push_back(
      {"setpipedata", [](EN_Project ph) { return EN_setpipedata(ph, 1, 9000.0, 16.0, 110.0, 0.5); }});
  list.push_back({"setlinknodes", [](EN_Project ph) {
                    return EN_setlinknodes(ph, indexOfLink(ph, "110"), indexOfNode(ph, "2"),
                                           indexOfNode(ph, "13"));
                  }});
  list.push_back(
      {"setheadcurveindex", [](EN_Project ph) { return EN_setheadcurveindex(ph, indexOfLink(ph, "9"), 1); }});
  list.push_back({"setvertex", [](EN_Project ph) { return EN_setvertex(ph, 1, 1, 30.0, 40.0); }, 0,
                  [](EN_Project ph) {
                    double x[] = {10.0, 20.0}, y[] = {10.0, 20.0};
                    return EN_setvertices(ph, 1, x, y, 2);
                  }});
  list.push_back({"setpatternvalue", [](EN_Project ph) { return EN_setpatternvalue(ph, 1, 3, 1.25); }});
  list.push_back({"setcurvetype", [](EN_Project ph) { return EN_setcurvetype(ph, 1, EN_GENERIC_CURVE); }});
  list.push_back({"setcontrol", [](EN_Project ph) {
                    return EN_setcontrol(ph, 1, EN_TIMER, indexOfLink(ph, "110"), 0.0, 0, 7200.0);
                  }});
  list.push_back({"setcontrolenabled", [](EN_Project ph) { return EN_setcontrolenabled(ph, 1, 0); }});
  list.push_back({"setoption", [](EN_Project ph) { return EN_setoption(ph, EN_TRIALS, 60.0); }});
  list.push_back(
      {"setreactionorder", [](EN_Project ph) { return EN_setreactionorder(ph, EN_BULKORDER, -1.0); }});
  list.push_back({"settimeparam", [](EN_Project ph) { return EN_settimeparam(ph, EN_DURATION, 36000); }});
  list.push_back({"setstatusreport", [](EN_Project ph) { return EN_setstatusreport(ph, EN_FULL_REPORT); }});
  list.push_back({"deleterule", [](EN_Project ph) { return EN_deleterule(ph, 1); }, 0, addPumpRule});
  list.push_back({"setpremise",
                  [](EN_Project ph) {
                    return EN_setpremise(ph, 1, 1, 1, EN_R_NODE, indexOfNode(ph, "2"), EN_R_LEVEL, EN_R_BELOW,
                                         0, 100.0);
                  },
                  0, addPumpRule});
  list.push_back({"setpremiseindex",
                  [](EN_Project ph) { return EN_setpremiseindex(ph, 1, 1, indexOfNode(ph, "9")); }, 0,
                  addPumpRule});
  list.push_back({"setpremisestatus",
                  [](EN_Project ph) { return EN_setpremisestatus(ph, 1, 1, EN_R_IS_OPEN); }, 0, addPumpRule});
  list.push_back(
      {"setpremisevalue", [](EN_Project ph) { return EN_setpremisevalue(ph, 1, 1, 120.0); }, 0, addPumpRule});
  list.push_back({"setthenaction", [](EN_Project ph) { return EN_setthenaction(ph, 1, 1, 1, 0, 80.0); }, 0,
                  addPumpRule});
  list.push_back({"setelseaction",
                  [](EN_Project ph) { return EN_setelseaction(ph, 1, 1, 1, EN_R_IS_CLOSED, 0.0); }, 0,
                  addPumpRule});
  list.push_back(
      {"setrulepriority", [](EN_Project ph) { return EN_setrulepriority(ph, 1, 5.0); }, 0, addPumpRule});
  list.push_back(
      {"setruleenabled", [](EN_Project ph) { return EN_setruleenabled(ph, 1, 0); }, 0, addPumpRule});
}

// `patternFile` holds pattern factors for EN_loadpatternfile.
std::vector<Edit> edits(const std::string& patternFile) {
  std::vector<Edit> list;
  for (const int type : {EN_JUNCTION, EN_RESERVOIR, EN_TANK}) {
    list.push_back({"addnode", [type](EN_Project ph) {
                      int index = 0;
                      return EN_addnode(ph, "an_added_node_of_a_long_name", type, &index);
                    }});
  }
  for (const int type : {EN_CVPIPE, EN_PIPE, EN_PUMP, EN_PRV, EN_TCV, EN_PCV}) {
    list.push_back({"addlink", [type](EN_Project ph) {
                      int index = 0;
                      return EN_addlink(ph, "an_added_link_of_a_long_name", type, "10", "32", &index);
                    }});
  }
  list.push_back(
      {"deletenode junction", [](EN_Project ph) { return EN_deletenode(ph, indexOfNode(ph, "22"), 0); }});
  list.push_back(
      {"deletenode tank", [](EN_Project ph) { return EN_deletenode(ph, indexOfNode(ph, "2"), 0); }});
  list.push_back(
      {"deletelink pipe", [](EN_Project ph) { return EN_deletelink(ph, indexOfLink(ph, "110"), 0); }});
  list.push_back(
      {"deletelink pump", [](EN_Project ph) { return EN_deletelink(ph, indexOfLink(ph, "9"), 0); }});
  list.push_back({"setlinktype", [](EN_Project ph) {
                    int index = indexOfLink(ph, "121");
                    return EN_setlinktype(ph, &index, EN_TCV, EN_UNCONDITIONAL);
                  }});
  list.push_back({"setlinktype pump", [](EN_Project ph) {
                    int index = indexOfLink(ph, "121");
                    return EN_setlinktype(ph, &index, EN_PUMP, EN_UNCONDITIONAL);
                  }});
  list.push_back({"setlinktype pump to pipe", [](EN_Project ph) {
                    int index = indexOfLink(ph, "9");
                    return EN_setlinktype(ph, &index, EN_PIPE, EN_UNCONDITIONAL);
                  }});
  list.push_back(
      {"setnodeid", [](EN_Project ph) { return EN_setnodeid(ph, 3, "a_new_node_name_of_a_long_name"); }});
  list.push_back(
      {"setlinkid", [](EN_Project ph) { return EN_setlinkid(ph, 3, "a_new_link_name_of_a_long_name"); }});
  list.push_back(
      {"addpattern", [](EN_Project ph) { return EN_addpattern(ph, "an_added_pattern_of_a_long_name"); }});
  list.push_back(
      {"addcurve", [](EN_Project ph) { return EN_addcurve(ph, "an_added_curve_of_a_long_name"); }});
  list.push_back({"setpattern", [](EN_Project ph) {
                    double factors[40] = {};
                    for (int i = 0; i < 40; ++i)
                      factors[i] = 0.5 + 0.01 * i;
                    return EN_setpattern(ph, 1, factors, 40);
                  }});
  list.push_back(
      {"adddemand", [](EN_Project ph) { return EN_adddemand(ph, 2, 10.0, "1", "a_demand_of_a_long_name"); }});
  list.push_back({"deletedemand", [](EN_Project ph) { return EN_deletedemand(ph, 2, 1); }});
  list.push_back(
      {"setdemandname", [](EN_Project ph) { return EN_setdemandname(ph, 2, 1, "a_demand_of_a_long_name"); }});
  list.push_back({"setpatternid",
                  [](EN_Project ph) { return EN_setpatternid(ph, 1, "a_pattern_name_of_a_long_name"); }});
  list.push_back(
      {"setcurveid", [](EN_Project ph) { return EN_setcurveid(ph, 1, "a_curve_name_of_a_long_name"); }});
  list.push_back({"deletepattern", [](EN_Project ph) { return EN_deletepattern(ph, 1); }});
  list.push_back({"deletecurve in use", [](EN_Project ph) { return EN_deletecurve(ph, 1); }, 261});
  list.push_back({"addcontrol", [](EN_Project ph) {
                    int index = 0;
                    return EN_addcontrol(ph, EN_TIMER, indexOfLink(ph, "110"), 0.0, 0, 3600.0, &index);
                  }});
  list.push_back({"loadpatternfile", [patternFile](EN_Project ph) {
                    return EN_loadpatternfile(ph, patternFile.c_str(), "a_loaded_pattern_of_a_long_name");
                  }});
  list.push_back({"addrule", [](EN_Project ph) {
                    char rule[] =
                        "RULE a_rule_of_a_long_name_here\nIF TANK 2 LEVEL ABOVE 140\n"
                        "THEN PUMP 9 STATUS IS CLOSED\nELSE PUMP 9 STATUS IS OPEN\nPRIORITY 2";
                    return EN_addrule(ph, rule);
                  }});
  list.push_back({"deletecontrol", [](EN_Project ph) { return EN_deletecontrol(ph, 1); }});
  list.push_back({"setvertices", [](EN_Project ph) {
                    double x[20] = {}, y[20] = {};
                    for (int i = 0; i < 20; ++i)
                      x[i] = y[i] = 20.0 + i;
                    return EN_setvertices(ph, 1, x, y, 20);
                  }});
  list.push_back({"setcomment", [](EN_Project ph) {
                    return EN_setcomment(ph, EN_NODE, 1,
                                         "a comment long enough to be held apart from the node");
                  }});
  list.push_back({"setflowunits", [](EN_Project ph) { return EN_setflowunits(ph, EN_LPS); }});
  list.push_back({"setcurve", [](EN_Project ph) {
                    double x[] = {0.0, 1000.0, 2000.0}, y[] = {300.0, 250.0, 100.0};
                    return EN_setcurve(ph, 1, x, y, 3);
                  }});
  // A head curve the pump cannot use: refused, with the old curve and the pump as they were.
  list.push_back({"setcurve refused",
                  [](EN_Project ph) {
                    double x[] = {0.0, 1000.0, 2000.0}, y[] = {100.0, 250.0, 300.0};
                    return EN_setcurve(ph, 1, x, y, 3);
                  },
                  227});
  // A point appended to the pump's curve of one point.
  list.push_back({"setcurvevalue", [](EN_Project ph) { return EN_setcurvevalue(ph, 1, 2, 2000.0, 100.0); }});
  list.push_back({"settitle", [](EN_Project ph) {
                    return EN_settitle(ph, "a first title line long enough to be held apart",
                                       "a second title line long enough to be held apart",
                                       "a third title line long enough to be held apart");
                  }});
  list.push_back({"settag", [](EN_Project ph) {
                    return EN_settag(ph, EN_LINK, 1, "a_tag_long_enough_to_be_held_apart");
                  }});
  // From water age, whose name and units are the engine's own, to a chemical of the caller's.
  list.push_back({"setqualtype chemical",
                  [](EN_Project ph) {
                    return EN_setqualtype(ph, EN_CHEM, "a_chemical_of_a_long_name", "milligrams_per_litre",
                                          "");
                  },
                  0, [](EN_Project ph) { return EN_setqualtype(ph, EN_AGE, "", "", ""); }});
  list.push_back(
      {"setqualtype trace", [](EN_Project ph) { return EN_setqualtype(ph, EN_TRACE, "", "", "9"); }});
  // Nodes added to those already reported.
  list.push_back({"setreport nodes",
                  [](EN_Project ph) { return EN_setreport(ph, "NODES 11 12 13 21 22 23 31 32 9 2"); }, 0,
                  [](EN_Project ph) { return EN_setreport(ph, "NODES 10"); }});
  list.push_back({"setreport file",
                  [](EN_Project ph) { return EN_setreport(ph, "FILE a_report_file_of_a_long_name.rpt"); }});
  addValueSetters(list);
  return list;
}

// Edits of the network's layout, which an open hydraulic solver refuses (262).
bool changesTheLayout(const std::string& name) {
  for (const char* prefix : {"addnode", "addlink", "deletenode", "deletelink", "deletepattern", "deletecurve",
                             "setlinktype", "setlinknodes"}) {
    if (name.starts_with(prefix))
      return true;
  }
  return false;
}

// Every edit with each of its allocations failing in turn, on Net1 once solved, or with its
// hydraulic solver open (then the edits recompile the solver's model, and the state compared is the
// saved file and the IDs).
void expectFailedEditsLeaveTheProject(bool solverOpen) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const ScratchDir scratch = makeScratchDir("velto-failed-edit");
  const std::string saved = (scratch.path() / "state.inp").string();
  const std::string patternFile = (scratch.path() / "factors.pat").string();
  std::ofstream(patternFile) << "0.5 0.6 0.7 0.8\n0.9 1.0 1.1 1.2\n";
  for (const Edit& edit : edits(patternFile)) {
    const int answer = solverOpen && changesTheLayout(edit.name) ? 262 : edit.code;
    // Each allocation of the call in turn, until it runs to its end with none failing.
    for (long at = 0;; ++at) {
      SCOPED_TRACE(std::string(edit.name) + ", allocation " + std::to_string(at));
      ASSERT_LT(at, 5000);
      EN_Project ph = nullptr;
      ASSERT_EQ(EN_createproject(&ph), 0);
      ASSERT_EQ(EN_open(ph, net1.c_str(), "", ""), 0);
      // A first solve gives the pump's curve its type, which the saved file then shows.
      ASSERT_EQ(EN_solveH(ph), 0);
      if (edit.prepare) {
        ASSERT_EQ(edit.prepare(ph), 0);
      }
      if (solverOpen) {
        long t = 0;
        ASSERT_EQ(EN_openH(ph), 0);
        ASSERT_EQ(EN_initH(ph, EN_NOSAVE), 0);
        ASSERT_EQ(EN_runH(ph, &t), 0);
      }
      const std::string before = projectState(ph, saved, !solverOpen);
      allocations::failAt(at);
      const int code = edit.call(ph);
      allocations::failNone();
      const bool last = !allocations::chosenFailed();
      EXPECT_EQ(code, last ? answer : 101);
      if (code != 0) {
        EXPECT_TRUE(projectState(ph, saved, !solverOpen) == before) << "the failed edit changed the project";
      }
      EXPECT_EQ(EN_deleteproject(ph), 0);
      if (last)
        break;
    }
  }
}

TEST(ToolkitAllocationFailure, FailedEditLeavesTheProjectAsItWas) {
  expectFailedEditsLeaveTheProject(false);
}

TEST(ToolkitAllocationFailure, FailedEditWithTheSolverOpenLeavesTheProjectAsItWas) {
  expectFailedEditsLeaveTheProject(true);
}

// Read whole in one go: a file of 17 MiB, char by char, takes a second in this build.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string text(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// A save that fails at any of its allocations answers 101 and leaves the old file (both names of
// it, where it has two and is written in place, its old bytes held in memory or, past 16 MiB, in a
// file of their own); one that answers 0 has put the whole new file in place. Nothing that can
// fail comes after the file is in place.
TEST(ToolkitAllocationFailure, SaveAnswers101WithTheOldFileOr0WithTheNewOne) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const ScratchDir scratch = makeScratchDir("velto-failed-save");
  const std::string target = (scratch.path() / "target").string();
  const std::string second = (scratch.path() / "second").string();
  const std::string clean = (scratch.path() / "clean").string();
  const std::string report = (scratch.path() / "own.rpt").string();
  struct Save {
    const char* name;
    std::function<int(EN_Project, const std::string&)> call;
    bool large = true;  // also over a large file (the input file's many allocations would write it too often)
  };
  const Save list[] = {
      {"saveinpfile", [](EN_Project ph, const std::string& path) { return EN_saveinpfile(ph, path.c_str()); },
       false},
      {"savehydfile",
       [](EN_Project ph, const std::string& path) { return EN_savehydfile(ph, path.c_str()); }},
      {"copyreport", [](EN_Project ph, const std::string& path) { return EN_copyreport(ph, path.c_str()); }},
  };
  struct Old {
    const char* name;
    bool twoNames;
    std::string bytes;
  };
  const Old olds[] = {{"one name", false, "the user's own file\n"},
                      {"two names", true, "the user's own file\n"},
                      {"two names, 17 MiB", true, std::string(std::size_t{17} << 20, 'o')}};
  for (const Save& save : list) {
    for (const Old& kind : olds) {
      if (kind.bytes.size() > 1000 && !save.large)
        continue;
      const bool twoNames = kind.twoNames;
      const std::string& old = kind.bytes;
      EN_Project ph = nullptr;
      ASSERT_EQ(EN_createproject(&ph), 0);
      ASSERT_EQ(EN_open(ph, net1.c_str(), report.c_str(), ""), 0);
      ASSERT_EQ(EN_solveH(ph), 0);
      ASSERT_EQ(save.call(ph, clean), 0);
      const std::string expected = fileText(clean);
      for (long at = 0;; ++at) {
        SCOPED_TRACE(std::string(save.name) + ", " + kind.name + ", allocation " + std::to_string(at));
        ASSERT_LT(at, 5000);
        std::filesystem::remove(second);
        std::ofstream(target, std::ios::binary | std::ios::trunc) << old;
        if (twoNames)
          std::filesystem::create_hard_link(target, second);
        allocations::failAt(at);
        const int code = save.call(ph, target);
        allocations::failNone();
        const bool last = !allocations::chosenFailed();
        EXPECT_EQ(code, last ? 0 : 101);
        const std::string now = fileText(target);
        EXPECT_TRUE(now == (code == 0 ? expected : old))
            << "answered " << code << " with " << now.size() << " bytes";
        if (twoNames) {
          EXPECT_TRUE(fileText(second) == now) << "the second name differs";
        }
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
          const std::string name = entry.path().filename().string();
          EXPECT_TRUE(name == "target" || name == "second" || name == "clean" || name == "own.rpt")
              << name << " was left beside the target";
        }
        if (last)
          break;
      }
      EXPECT_EQ(EN_deleteproject(ph), 0);
    }
  }
}

TEST(ToolkitAllocationFailure, CallAnswers101AndTheProjectGoesOn) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const ScratchDir scratch = makeScratchDir("velto-allocation-failure");
  const std::string saved = (scratch.path() / "saved.inp").string();
  const std::vector<FailingCall> calls = {
      {"open", [&](EN_Project ph) { return EN_open(ph, net1.c_str(), "", ""); }},
      {"solveH", [](EN_Project ph) { return EN_solveH(ph); }},
      {"solveQ",
       [](EN_Project ph) {
         const int code = EN_solveH(ph);
         return code >= 100 ? code : EN_solveQ(ph);
       }},
      {"addnode",
       [](EN_Project ph) {
         int index = 0;
         return EN_addnode(ph, "added", EN_JUNCTION, &index);
       }},
      {"saveinpfile", [&](EN_Project ph) { return EN_saveinpfile(ph, saved.c_str()); }},
  };
  for (const FailingCall& c : calls) {
    for (const long at : {0L, 3L, 40L, 400L, 4000L}) {
      SCOPED_TRACE(std::string(c.name) + ", allocation " + std::to_string(at));
      EN_Project ph = nullptr;
      ASSERT_EQ(EN_createproject(&ph), 0);
      ASSERT_EQ(EN_open(ph, net1.c_str(), "", ""), 0);
      allocations::failAt(at);
      const int code = c.call(ph);
      allocations::failNone();
      EXPECT_EQ(code, allocations::chosenFailed() ? 101 : 0);
      // Usable again: it opens and solves as any project.
      EXPECT_EQ(EN_open(ph, net1.c_str(), "", ""), 0);
      EXPECT_EQ(EN_solveH(ph), 0);
      EXPECT_EQ(EN_solveQ(ph), 0);
      EXPECT_EQ(EN_deleteproject(ph), 0);
    }
  }
  // The handle itself: no project when its allocation fails.
  EN_Project ph = nullptr;
  allocations::failAt(0);
  EXPECT_EQ(EN_createproject(&ph), 101);
  allocations::failNone();
  EXPECT_EQ(ph, nullptr);
}

}  // namespace
}  // namespace velto::test
