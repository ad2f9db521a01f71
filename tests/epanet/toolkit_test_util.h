// Small helpers of the toolkit's unit tests: a project that deletes itself,
// input text written to a scratch file, and the report lines of a project.
#pragma once

#include <velto_epanet.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.h"

namespace velto::test {

class TestProject {
public:
  TestProject() {
    EN_createproject(&ph_);
    EN_setreportcallback(ph_, &TestProject::collect);
    EN_setreportcallbackuserdata(ph_, &lines_);
  }
  ~TestProject() { EN_deleteproject(ph_); }
  TestProject(const TestProject&) = delete;
  TestProject& operator=(const TestProject&) = delete;

  EN_Project handle() const { return ph_; }
  operator EN_Project() const { return ph_; }
  const std::vector<std::string>& lines() const { return lines_; }

private:
  static void collect(void* user, void*, const char* line) {
    static_cast<std::vector<std::string>*>(user)->push_back(line);
  }
  EN_Project ph_ = nullptr;
  std::vector<std::string> lines_;
};

// Writes text to a new file in the program's scratch folder (removed when the program exits) and
// returns its path.
inline std::string writeInput(const std::string& text, const std::string& name = "net.inp") {
  static const velto::test::ScratchDir dir = makeScratchDir("velto-toolkit");
  static std::atomic<int> files{0};
  const std::filesystem::path folder = dir / std::to_string(files++);
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

inline std::string readFile(const std::string& path) {
  // Through the stream's buffer: a character at a time is slow under the sanitizers.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// A small network in GPM with a pump, a valve, a tank, patterns, curves, controls and rules.
inline const char* kSmallNetwork = R"([TITLE]
Small network
second line

[JUNCTIONS]
 J1 100 10 P1 ;first junction
 J2 90 0
 J3 80 5
[RESERVOIRS]
 R1 200
[TANKS]
 T1 150 10 2 20 40 0 * YES
[PIPES]
 L1 R1 J1 1000 12 120 0.5 ;main
 L2 J1 J2 800 8 110 0 CV
 L3 J3 T1 500 10 100 0 Closed
[PUMPS]
 PU J2 J3 HEAD C1 SPEED 0.9 PATTERN P1
[VALVES]
 V1 J1 J3 6 PRV 45 0.2
[DEMANDS]
 J2 4 P1 ;homes
 J2 2 ;shops
[EMITTERS]
 J3 0.5
[LEAKAGE]
 L1 1.5 0.25
[TAGS]
 NODE J1 zoneA
 LINK L1 main
[PATTERNS]
;the pattern
 P1 1.0 1.2 0.8
[CURVES]
;pump curve
 C1 500 120
[CONTROLS]
 LINK L3 OPEN IF NODE T1 BELOW 5
 LINK PU 0.8 AT TIME 2:30 DISABLED
[RULES]
RULE R1
IF TANK T1 LEVEL ABOVE 18
AND SYSTEM CLOCKTIME >= 6 AM
THEN PUMP PU STATUS IS CLOSED
ELSE VALVE V1 SETTING IS 40
PRIORITY 2
[QUALITY]
 J1 0.5
[SOURCES]
 R1 CONCEN 1.2 P1
[REACTIONS]
 GLOBAL BULK -0.5
 GLOBAL WALL -1
 BULK L1 -0.3
[MIXING]
 T1 2COMP 0.4
[OPTIONS]
 UNITS GPM
 HEADLOSS H-W
 QUALITY Chlorine mg/L
 TRIALS 50
[TIMES]
 DURATION 24:00
 HYDRAULIC TIMESTEP 0:30
[REPORT]
 NODES J1 J2
[COORDINATES]
 J1 1.5 2.5
 R1 -10 20
[VERTICES]
 L1 5 6
 L1 7 8
[END]
)";

}  // namespace velto::test
