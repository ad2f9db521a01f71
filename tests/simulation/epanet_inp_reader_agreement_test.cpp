// The import and the toolkit read the same input text alike: every shared network and variants of
// their [CONTROLS], [OPTIONS] and [TIMES] sections written the way other tools write them (other
// word case, the element's type in place of LINK and NODE, blanks and tabs, numbers with exponents,
// trailing comments) are taken by both or refused by both, and what the import holds is what the
// toolkit read. A refused file names the toolkit's error code and line.
#include <velto/simulation/epanet_inp_import.h>
#include <velto_epanet.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.h"

namespace velto::simulation {
namespace {

using namespace velto::model;

// What the toolkit reads from a file, after the same switch to m³/h and metres as the import.
struct ToolkitReading {
  // The result of EN_open. Codes below 100 count as taken, since the toolkit's warnings have low
  // numbers and its errors start above 100. At 100 or more the fields below keep their zeros and
  // mean nothing.
  int openCode = 0;
  struct Control {
    int type = 0;
    std::string link;
    // Empty for a control triggered by time, which has no node.
    std::string node;
    double setting = 0.0;
    // A tank level or junction pressure in metres for a level control, seconds for a time control;
    // `type` tells which.
    double level = 0.0;
  };
  std::vector<Control> controls;
  double trials = 0, accuracy = 0, demandMultiplier = 0, emitterExponent = 0;
  double duration = 0, hydStep = 0, patternStep = 0, reportStep = 0, reportStart = 0, startTime = 0;
};

std::string linkIdAt(EN_Project ph, int index) {
  // One byte more than the longest ID for the terminator. The zero fill makes a failed lookup read
  // as an empty ID.
  char id[EN_MAXID + 1] = {};
  EN_getlinkid(ph, index, id);
  return id;
}

std::string nodeIdAt(EN_Project ph, int index) {
  char id[EN_MAXID + 1] = {};
  // Toolkit indexes start at 1. A time control reports node 0, which becomes an empty ID here
  // without asking the toolkit.
  if (index > 0) {
    EN_getnodeid(ph, index, id);
  }
  return id;
}

// Opens the file in a project of its own, so nothing carries over between readings. Callers must
// look at `openCode` before they use any other field.
ToolkitReading readWithToolkit(const std::string& path) {
  ToolkitReading r;
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  r.openCode = EN_open(ph, path.c_str(), "", "");
  if (r.openCode < 100) {
    // The units must change before anything is read: the toolkit converts control levels and
    // settings as it hands them out, so reading first would give values in the file's own units.
    EN_setflowunits(ph, EN_CMH);
    // A junction's trigger level is a pressure, so the pressure unit has to be metres as well for
    // it to compare with the import's pressure head.
    EN_setoption(ph, EN_PRESS_UNITS, EN_METERS);
    int count = 0;
    EN_getcount(ph, EN_CONTROLCOUNT, &count);
    for (int n = 1; n <= count; ++n) {
      ToolkitReading::Control c;
      int link = 0;
      int node = 0;
      EN_getcontrol(ph, n, &c.type, &link, &c.setting, &node, &c.level);
      c.link = linkIdAt(ph, link);
      c.node = nodeIdAt(ph, node);
      r.controls.push_back(c);
    }
    EN_getoption(ph, EN_TRIALS, &r.trials);
    EN_getoption(ph, EN_ACCURACY, &r.accuracy);
    EN_getoption(ph, EN_DEMANDMULT, &r.demandMultiplier);
    EN_getoption(ph, EN_EMITEXPON, &r.emitterExponent);
    // One variable takes each time in whole seconds, so it must be copied into its field before
    // the next call overwrites it.
    long t = 0;
    EN_gettimeparam(ph, EN_DURATION, &t);
    r.duration = static_cast<double>(t);
    EN_gettimeparam(ph, EN_HYDSTEP, &t);
    r.hydStep = static_cast<double>(t);
    EN_gettimeparam(ph, EN_PATTERNSTEP, &t);
    r.patternStep = static_cast<double>(t);
    EN_gettimeparam(ph, EN_REPORTSTEP, &t);
    r.reportStep = static_cast<double>(t);
    EN_gettimeparam(ph, EN_REPORTSTART, &t);
    r.reportStart = static_cast<double>(t);
    EN_gettimeparam(ph, EN_STARTTIME, &t);
    r.startTime = static_cast<double>(t);
  }
  // Outside the branch, so that a project whose file was refused is released too.
  EN_deleteproject(ph);
  return r;
}

// Linear search over one list of elements, whatever their type, as long as they have `uuid` and
// `id`. An empty string means that no element matched.
template <typename List>
QString idOfUuid(const List& list, const QUuid& uuid) {
  for (const auto& e : list) {
    if (e.uuid == uuid) {
      return e.id;
    }
  }
  return QString();
}

// The import keeps links in three lists, so they are tried in turn until one gives an ID. An
// unknown UUID ends as an empty string, which then shows up as a mismatch with the toolkit's link
// ID.
QString linkIdOf(const NetworkHydraulic& n, const QUuid& uuid) {
  QString id = idOfUuid(n.links_pipes, uuid);
  if (id.isEmpty()) {
    id = idOfUuid(n.links_pumps, uuid);
  }
  return id.isEmpty() ? idOfUuid(n.links_valves, uuid) : id;
}

QString nodeIdOf(const NetworkHydraulic& n, const QUuid& uuid) {
  QString id = idOfUuid(n.nodes_junctions, uuid);
  if (id.isEmpty()) {
    id = idOfUuid(n.nodes_reservoirs, uuid);
  }
  return id.isEmpty() ? idOfUuid(n.nodes_tanks, uuid) : id;
}

// The first setting that is filled wins, in the order listed. With none filled the result is NAN,
// which agrees with no number, so a control that lost its setting is reported instead of passing
// as 0.
double controlSetting(const HydraulicControlLinkSetting& s) {
  for (const std::optional<double>& v : {s.pump_speed_ratio, s.valve_pressure_head_m, s.valve_flow_m3_per_h,
                                         s.valve_loss_coefficient, s.valve_position_percent}) {
    if (v) {
      return *v;
    }
  }
  return NAN;
}

// The tolerance is absolute up to 1 and relative above it: near 105.75 a difference of about
// 1.06e-7 passes, near 0 one of 1e-9. NAN on either side makes the comparison false, and the
// callers rely on that to report absent values.
bool readingsAgree(double a, double b) {
  return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// Compares one file's reading by both; the text of every disagreement, empty when they agree.
std::string readingDisagreements(const std::string& path) {
  const ToolkitReading toolkit = readWithToolkit(path);
  const EpanetResultImport imported = importEpanetInp(QString::fromStdString(path));
  std::ostringstream out;
  const bool toolkitTakes = toolkit.openCode < 100;
  // When only one side takes the file there is nothing more to compare, so this is the only
  // disagreement reported.
  if (toolkitTakes != imported.status.success) {
    out << "the toolkit " << (toolkitTakes ? "takes" : "refuses") << " the file (code " << toolkit.openCode
        << "), the import " << (imported.status.success ? "takes it" : "refuses it: ")
        << imported.status.message.toStdString() << "\n";
    return out.str();
  }
  // Both refuse: equal codes count as agreement and give an empty text. A test that needs the file
  // to be taken, or to be refused, must therefore check that separately.
  if (!toolkitTakes) {
    if (imported.status.backend_code != toolkit.openCode) {
      out << "refused with code " << imported.status.backend_code << ", the toolkit's is " << toolkit.openCode
          << "\n";
    }
    return out.str();
  }
  const NetworkHydraulic& n = imported.network;
  // The loop below indexes the imported list with the toolkit's count, so unequal sizes have to
  // stop here. Controls are paired by position, which means the import must also keep the order of
  // the file.
  if (static_cast<std::size_t>(n.controls_simple.size()) != toolkit.controls.size()) {
    out << "controls: " << n.controls_simple.size() << " imported, " << toolkit.controls.size() << " read\n";
    return out.str();
  }
  for (std::size_t i = 0; i < toolkit.controls.size(); ++i) {
    const ToolkitReading::Control& want = toolkit.controls[i];
    const HydraulicControlSimple& got = n.controls_simple[static_cast<qsizetype>(i)];
    const std::string at = "control " + std::to_string(i + 1) + ": ";
    // The cast relies on the import's control types having the same numbers as the toolkit's: 0
    // low level, 1 high level, 2 elapsed time, 3 time of day.
    if (static_cast<int>(got.type) != want.type) {
      out << at << "type " << static_cast<int>(got.type) << " vs " << want.type << "\n";
    }
    if (linkIdOf(n, got.link_uuid).toStdString() != want.link) {
      out << at << "link " << linkIdOf(n, got.link_uuid).toStdString() << " vs " << want.link << "\n";
    }
    // Covers both level types, as EN_LOWLEVEL and EN_HILEVEL are the two lowest values. The
    // toolkit's type picks the branch, so after a type mismatch the trigger is still compared the
    // toolkit's way.
    if (want.type <= EN_HILEVEL) {
      // Without a trigger node the level becomes NAN, so the comparison fails whatever number the
      // level fields hold.
      const double level = got.trigger_node_uuid.isNull() ? NAN
                           : !got.trigger_pressure_head_m ? got.trigger_water_level_m
                                                          : got.trigger_pressure_head_m;
      if (nodeIdOf(n, got.trigger_node_uuid).toStdString() != want.node ||
          !readingsAgree(level, want.level)) {
        out << at << "trigger " << nodeIdOf(n, got.trigger_node_uuid).toStdString() << " " << level << " vs "
            << want.node << " " << want.level << "\n";
      }
    } else {
      // The toolkit gives both kinds of time in `level` as seconds: "AT TIME 2.5 hours" is 9000
      // from the start of the run, "AT CLOCKTIME 6:30 pm" is 66600 from midnight. The import holds
      // them in separate fields.
      const double seconds =
          static_cast<double>(want.type == EN_TIMER ? got.trigger_elapsed_time_s : got.trigger_time_of_day_s);
      if (!readingsAgree(seconds, want.level)) {
        out << at << "time " << seconds << " vs " << want.level << "\n";
      }
    }
    // An OPEN or CLOSED action of a pipe or valve reads back as the toolkit's open/closed marker;
    // a pump's as speed 1 or 0; a setting as itself.
    const double setting = got.action == HydraulicControlActionType::TurnOn    ? 1.0
                           : got.action == HydraulicControlActionType::TurnOff ? 0.0
                                                                               : controlSetting(got.setting);
    // A copy, so that the message below still prints the setting as the toolkit gave it. The
    // markers are fixed constants and not computed values, so exact comparison finds them.
    double wanted = want.setting;
    if (wanted == EN_SET_OPEN) {
      wanted = 1.0;
    } else if (wanted == EN_SET_CLOSED) {
      wanted = 0.0;
    }
    if (!readingsAgree(setting, wanted)) {
      out << at << "setting " << setting << " vs " << want.setting << "\n";
    }
  }
  const HydraulicSolverOptions& o = n.options_hydraulic;
  // The imported value comes first and the toolkit's second, as the message below expects. `names`
  // is indexed by the same position, so an entry added or moved here needs the same change there.
  const std::pair<double, double> values[] = {
      {o.maximum_trials, toolkit.trials},
      {o.accuracy, toolkit.accuracy},
      {o.demand_multiplier, toolkit.demandMultiplier},
      {static_cast<double>(n.duration_s), toolkit.duration},
      {static_cast<double>(n.timestep_hydraulic_s), toolkit.hydStep},
      {static_cast<double>(n.timestep_pattern_s), toolkit.patternStep},
      {static_cast<double>(n.timestep_report_s), toolkit.reportStep},
      {static_cast<double>(n.start_report_s), toolkit.reportStart},
      {static_cast<double>(n.start_time_of_day_s), toolkit.startTime},
  };
  const char* names[] = {"trials",       "accuracy",    "demand multiplier", "duration",  "hydraulic step",
                         "pattern step", "report step", "report start",      "start time"};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (!readingsAgree(values[i].first, values[i].second)) {
      out << names[i] << ": imported " << values[i].first << ", read " << values[i].second << "\n";
    }
  }
  return out.str();
}

std::vector<std::string> blankSeparatedWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) {
    words.push_back(w);
  }
  return words;
}

// The character check comes first because strtod would also accept "inf", "nan" or "0x10". Then
// strtod has to use up the whole word: "1e1" passes, "1-2" stops after the 1 and fails, and a lone
// "e" fails because nothing is read. A time such as "12:30" is no number here because of its
// colon.
bool isInpNumberText(const std::string& w) {
  if (w.empty() || w.find_first_not_of("0123456789.-+eE") != std::string::npos) {
    return false;
  }
  char* end = nullptr;
  std::strtod(w.c_str(), &end);
  return end == w.c_str() + w.size();
}

std::string lowerWord(std::string w) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold for bytes above 127.
  std::transform(w.begin(), w.end(), w.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return w;
}

// Gives 16 significant digits: "90.75" becomes "9.075000000000000e+01". Both readers get the same
// rewritten text, so a change in the last digit cannot set them apart.
std::string withExponent(const std::string& w) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15e", std::strtod(w.c_str(), nullptr));
  return buffer;
}

std::string joinedWords(const std::vector<std::string>& words, const std::string& gap) {
  std::string line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    line += (i == 0 ? "" : gap) + words[i];
  }
  return line;
}

// The ways a statement is rewritten: each keeps what the line says.
enum class Rewrite { Case, TypeWords, Blanks, Exponents, Trailing };

// A control statement rewritten: keywords in lower case, the element type in place of LINK and
// NODE, tabs and runs of blanks, the trigger value with an exponent, a trailing comment.
std::string rewriteControl(const std::vector<std::string>& words, Rewrite how, const std::string& linkType,
                           const std::string& nodeType) {
  // Positions in "LINK 12 OPEN IF NODE 23 BELOW 20": 0 the link word, 1 its ID, 2 the setting, 3
  // IF or AT, 4 the node word or TIME/CLOCKTIME, 5 the node ID or the time, 6 BELOW/ABOVE or a
  // time's unit, 7 the level. The caller passes at least six words, so positions 0 to 5 need no
  // check.
  std::vector<std::string> w = words;
  switch (how) {
    case Rewrite::Case:
      // Every keyword in lower case, OPEN and CLOSED as "Open" and "Closed"; IDs and numbers kept.
      for (std::size_t i : {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{6}}) {
        if (i < w.size() && !isInpNumberText(w[i])) {
          w[i] = lowerWord(w[i]);
        }
      }
      if (!isInpNumberText(w[2])) {
        w[2] =
            static_cast<char>(std::toupper(static_cast<unsigned char>(w[2][0]))) + lowerWord(w[2]).substr(1);
      }
      return joinedWords(w, " ");
    case Rewrite::TypeWords:
      w[0] = linkType;
      // Only an IF statement names a node at position 4. After AT the word there is TIME or
      // CLOCKTIME and has to stay.
      if (w.size() > 5 && lowerWord(w[3]) == "if") {
        w[4] = nodeType;
      }
      return joinedWords(w, " ");
    case Rewrite::Blanks:
      return "\t" + joinedWords(w, " \t  ") + "   ";
    case Rewrite::Exponents:
      for (std::size_t i = 2; i < w.size(); ++i) {
        // Only the setting and the trigger level are rewritten. Position 5 may be a node ID made
        // of digits: in "LINK 12 OPEN IF NODE 23 BELOW 20" the 20 gets an exponent, while 23 must
        // stay or it would name another node. For the same reason the loop starts after the link
        // ID.
        if ((i == 2 || i == 7) && isInpNumberText(w[i])) {
          w[i] = withExponent(w[i]);
        }
      }
      return joinedWords(w, " ");
    case Rewrite::Trailing:
      return joinedWords(w, " ") + " ; written by another tool";
  }
  return joinedWords(w, " ");
}

// An [OPTIONS] or [TIMES] statement rewritten the same ways (type words do not apply).
std::string rewriteSetting(const std::vector<std::string>& words, Rewrite how) {
  std::vector<std::string> w = words;
  switch (how) {
    case Rewrite::Case:
      // Only the first word changes, because a later one may be an ID, and IDs are case-sensitive.
      w[0] = lowerWord(w[0]);
      return joinedWords(w, " ");
    case Rewrite::Blanks:
      return "\t" + joinedWords(w, "\t ") + " \t";
    case Rewrite::Exponents: {
      const std::string key = lowerWord(w[0]);
      // Numbers only where the value is a number, not an ID (PATTERN 1, QUALITY TRACE 1, MAP).
      if (key != "pattern" && key != "quality" && key != "map" && key != "hydraulics") {
        for (std::size_t i = 1; i < w.size(); ++i) {
          if (isInpNumberText(w[i])) {
            w[i] = withExponent(w[i]);
          }
        }
      }
      return joinedWords(w, " ");
    }
    case Rewrite::Trailing:
      return joinedWords(w, " ") + " ;trailing note";
    case Rewrite::TypeWords:
      break;
  }
  return joinedWords(w, " ");
}

// The element types of the file's links and nodes, by ID (for the type words).
struct ElementTypes {
  std::unordered_map<std::string, std::string> links;
  std::unordered_map<std::string, std::string> nodes;
};

// Asks the toolkit for the types instead of parsing the sections. If it refuses the file both maps
// stay empty, and the rewriting falls back to the words "Link" and "Node".
ElementTypes elementTypes(const std::string& path) {
  ElementTypes types;
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  if (EN_open(ph, path.c_str(), "", "") < 100) {
    int count = 0;
    EN_getcount(ph, EN_LINKCOUNT, &count);
    for (int i = 1; i <= count; ++i) {
      int type = 0;
      EN_getlinktype(ph, i, &type);
      // EN_PIPE and the value below it, a pipe with a check valve, are both written as "Pipe";
      // whatever is neither a pump nor one of these is a valve of some kind.
      types.links[linkIdAt(ph, i)] = type == EN_PUMP ? "Pump" : type <= EN_PIPE ? "Pipe" : "Valve";
    }
    EN_getcount(ph, EN_NODECOUNT, &count);
    for (int i = 1; i <= count; ++i) {
      int type = 0;
      EN_getnodetype(ph, i, &type);
      types.nodes[nodeIdAt(ph, i)] = type == EN_TANK        ? "Tank"
                                     : type == EN_RESERVOIR ? "Reservoir"
                                                            : "Junction";
    }
  }
  EN_deleteproject(ph);
  return types;
}

// The file with every statement of [CONTROLS], [OPTIONS] and [TIMES] rewritten one way; empty when
// the file has none of them.
std::string rewrittenFile(const std::string& path, Rewrite how) {
  const ElementTypes types = elementTypes(path);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  std::string section;
  bool changed = false;
  for (std::string line; std::getline(in, line);) {
    // The file is read in binary mode, so a Windows line end leaves its carriage return on the
    // line. Without this it would end up in the middle of a line that gets a trailing comment.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    // Only the part before the comment is split and rewritten, so a rewritten statement loses its
    // old comment. Lines copied unchanged keep theirs.
    const std::string body = line.substr(0, line.find(';'));
    const std::vector<std::string> words = blankSeparatedWords(body);
    if (!words.empty() && words[0][0] == '[') {
      section = lowerWord(words[0]);
      out << line << "\n";
      continue;
    }
    // A quoted text may contain blanks, which splitting into words and joining again would change,
    // so such lines are copied as they are.
    const bool quoted = body.find('"') != std::string::npos;
    if (words.empty() || quoted) {
      out << line << "\n";
      continue;
    }
    // The shortest complete control, such as "LINK 12 OPEN AT TIME 5", has six words. Anything
    // shorter is copied unchanged, which also protects the unchecked positions in rewriteControl.
    if (section == "[controls]" && words.size() >= 6) {
      const auto link = types.links.find(words[1]);
      // In a time control this word is the time and may happen to equal a node ID. That does no
      // harm, as rewriteControl uses the node type only after IF.
      const auto node = words.size() > 5 ? types.nodes.find(words[5]) : types.nodes.end();
      out << rewriteControl(words, how, link == types.links.end() ? "Link" : link->second,
                            node == types.nodes.end() ? "Node" : node->second)
          << "\n";
      changed = true;
    } else if ((section == "[options]" || section == "[times]") && how != Rewrite::TypeWords) {
      out << rewriteSetting(words, how) << "\n";
      changed = true;
    } else {
      out << line << "\n";
    }
  }
  return changed ? out.str() : std::string();
}

// Runs while the tests are being registered, before any test body. It returns file names without
// their directory, which become the test parameters.
std::vector<std::string> sharedInputFiles() {
  std::vector<std::string> names;
  const std::filesystem::path dir = test::sharedNetworksDir();
  if (!dir.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() == ".inp") {
        names.push_back(entry.path().filename().string());
      }
    }
  }
  // The order of a directory listing is unspecified; sorting keeps the order of the tests the same
  // between runs.
  std::sort(names.begin(), names.end());
  // With an empty list the suite would have no test at all, and the requirement check at the start
  // of the test body would never run.
  if (names.empty()) {
    names.push_back("Net1.inp");
  }
  return names;
}

class SharedInputReading : public testing::TestWithParam<std::string> {};

TEST_P(SharedInputReading, ImportAndToolkitAgreeOnTheFileAndItsRewrittenSections) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string original = test::sharedNetwork(GetParam()).string();
  EXPECT_EQ(readingDisagreements(original), "") << original;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::pair<Rewrite, const char*> rewrites[] = {{Rewrite::Case, "case"},
                                                      {Rewrite::TypeWords, "type-words"},
                                                      {Rewrite::Blanks, "blanks"},
                                                      {Rewrite::Exponents, "exponents"},
                                                      {Rewrite::Trailing, "trailing"}};
  for (const auto& [how, name] : rewrites) {
    const std::string text = rewrittenFile(original, how);
    // Nothing to rewrite this way. Type words apply to controls only, so a file without control
    // statements is skipped for that rewrite even if it has options and times.
    if (text.empty()) {
      continue;
    }
    const std::string path = QDir(dir.path()).filePath(QString::fromLatin1(name) + ".inp").toStdString();
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the two readers open it.
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(readingDisagreements(path), "") << GetParam() << " with " << name << " rewritten";
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedInputReading, testing::ValuesIn(sharedInputFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique. Everything from the first dot on is
                           // dropped, so "a-b.inp" and "a_b.inp" would collide as "a_b".
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// The controls another modelling library writes (element types in place of LINK and NODE, mixed
// case, a trigger level with fifteen decimals, clock times with AM/PM), and statements both refuse.
class WrittenElsewhere : public testing::Test {
protected:
  // Puts the statements into a small fixed network, with every element they may name. Each
  // statement must end with a line break, or [OPTIONS] would be joined to the last one. The 15
  // lines before them fix the line number that the refusal test expects, so adding a line above
  // changes it. Each call overwrites the same file.
  std::string write(const std::string& controls) {
    const std::string path = QDir(dir_.path()).filePath(QStringLiteral("net.inp")).toStdString();
    std::ofstream(path, std::ios::binary)
        << "[JUNCTIONS]\n J1 10 5\n J2 8 1\n[RESERVOIRS]\n ~@R-1 20\n"
        << "[TANKS]\n T-3 40 95 80 110 10 0\n"
        << "[PIPES]\n P1 J1 T-3 100 200 100\n V-line ~@R-1 J1 100 200 100\n"
        << "[PUMPS]\n ~@Pump-1 ~@R-1 T-3 POWER 10\n"
        << "[VALVES]\n V1 J1 J2 200 PRV 30 0\n"
        << "[CONTROLS]\n"
        << controls << "[OPTIONS]\n UNITS LPS\n[TIMES]\n DURATION 24\n[END]\n";
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(WrittenElsewhere, ControlsOfOtherToolsImportAsTheToolkitReadsThem) {
  // Among the times, "2.5e0 hours" is 9000 s, "7 AM" 25200 s and "12:30" after At Time 45000 s of
  // elapsed time. The level 105.75000000000001 checks that a long decimal tail is read within the
  // tolerance.
  const char* cases[] = {
      ("Pump ~@Pump-1 Open IF Tank T-3 below 90.75\n"
       "Pump ~@Pump-1 Closed IF Tank T-3 above 105.75000000000001\n"),
      "pump ~@Pump-1 closed at time 2.5e0 hours\n Valve V1 2.5E1 at clocktime 6:30 pm\n",
      "Pipe\tP1\tCLOSED\tIF\tJunction\tJ1\tBELOW\t3.5e+00 ; leaks\n LINK V1 open AT CLOCKTIME 7 AM\n",
      "Valve V1 ACTIVE IF Node J1 ABOVE 1e1\n LINK V1 Closed At Time 12:30\n",
  };
  for (const char* controls : cases) {
    const std::string path = write(controls);
    // Needed before the comparison, which is also empty when both refuse the file with the same
    // code.
    ASSERT_LT(readWithToolkit(path).openCode, 100) << controls;
    EXPECT_EQ(readingDisagreements(path), "") << controls;
  }
}

TEST_F(WrittenElsewhere, AStatementBothRefuseNamesTheToolkitsCodeAndLine) {
  struct Case {
    const char* controls;
    // The code of the faulty statement itself, expected in the message text and not as the result
    // of opening the file.
    int code;
  };
  // Line 16 is the first [CONTROLS] statement.
  const Case cases[] = {{"Pump ~@Pump-9 Open IF Tank T-3 below 90.75\n", 204},
                        {"Pump ~@Pump-1 Open IF Tank T-9 below 90.75\n", 203},
                        {"Pump ~@Pump-1 Open IF Tank T-3 beneath 90.75\n", 201},
                        {"Pump ~@Pump-1 Open IF Tank T-3 below nine\n", 202}};
  for (const Case& c : cases) {
    const std::string path = write(c.controls);
    EXPECT_EQ(readingDisagreements(path), "") << c.controls;
    const EpanetResultImport imported = importEpanetInp(QString::fromStdString(path));
    ASSERT_FALSE(imported.status.success) << c.controls;
    // Whatever is wrong in a statement, opening the file ends with 200, the toolkit's general code
    // for errors in the input. The statement's own code is therefore looked for in the text below.
    EXPECT_EQ(imported.status.backend_code, 200) << c.controls;
    // The messages of the status and of all diagnostics are joined, so the test does not depend on
    // which of them carries the code and the line.
    QString text =
        imported.status.message + imported.status.backend_message + imported.status.details.join(' ');
    for (const auto& d : imported.diagnostics) {
      text += d.message + d.backend_message + d.details.join(' ');
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Error %1").arg(c.code))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("line 16"))) << text.toStdString();
  }
}

}  // namespace
}  // namespace velto::simulation
