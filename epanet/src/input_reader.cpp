#include "input_reader.h"

#include <velto_epanet_statements.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "error_codes.h"
#include "network.h"
#include "report.h"
#include "rules.h"
#include "text.h"
#include "units.h"

namespace velto::epanet {
namespace {

enum class Section {
  None,
  Title,
  Junctions,
  Reservoirs,
  Tanks,
  Pipes,
  Pumps,
  Valves,
  Tags,
  Demands,
  Status,
  Patterns,
  Curves,
  Controls,
  Rules,
  Energy,
  Emitters,
  Leakage,
  Quality,
  Sources,
  Reactions,
  Mixing,
  Options,
  Times,
  Report,
  Coordinates,
  Vertices,
  Labels,
  Backdrop,
  End,
  Unknown
};

struct SectionName {
  const char* name;
  Section section;
};

constexpr SectionName kSections[] = {
    {"[TITLE]", Section::Title},
    {"[JUNCTIONS]", Section::Junctions},
    {"[RESERVOIRS]", Section::Reservoirs},
    {"[TANKS]", Section::Tanks},
    {"[PIPES]", Section::Pipes},
    {"[PUMPS]", Section::Pumps},
    {"[VALVES]", Section::Valves},
    {"[TAGS]", Section::Tags},
    {"[DEMANDS]", Section::Demands},
    {"[STATUS]", Section::Status},
    {"[PATTERNS]", Section::Patterns},
    {"[CURVES]", Section::Curves},
    {"[CONTROLS]", Section::Controls},
    {"[RULES]", Section::Rules},
    {"[ENERGY]", Section::Energy},
    {"[EMITTERS]", Section::Emitters},
    {"[LEAKAGE]", Section::Leakage},
    {"[QUALITY]", Section::Quality},
    {"[SOURCES]", Section::Sources},
    {"[REACTIONS]", Section::Reactions},
    {"[MIXING]", Section::Mixing},
    {"[OPTIONS]", Section::Options},
    {"[TIMES]", Section::Times},
    {"[REPORT]", Section::Report},
    {"[COORDINATES]", Section::Coordinates},
    {"[VERTICES]", Section::Vertices},
    {"[LABELS]", Section::Labels},
    {"[BACKDROP]", Section::Backdrop},
    {"[END]", Section::End},
};

Section sectionOf(std::string_view word) {
  for (const SectionName& s : kSections) {
    if (equalsIgnoreCase(word, s.name))
      return s.section;
  }
  return Section::Unknown;
}

// The position of a ';' that starts a comment (not inside double quotes).
std::size_t commentStart(std::string_view line) {
  const std::size_t semi = line.find(';');
  if (semi == std::string_view::npos || line.substr(0, semi).find('"') == std::string_view::npos)
    return semi;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    if (line[i] == ';' && !quoted)
      return i;
  }
  return std::string_view::npos;
}

// One physical line of the file, cut like a 1024-byte line buffer would.
struct Line {
  Line(std::string_view t, int n) : text(t), number(n), semi(commentStart(t)) {}
  std::string_view text;
  int number = 0;
  std::size_t semi = std::string_view::npos;  // where its comment starts
  // The node (junctions first, then tanks as -1, -2, ...) or link the first pass found the line
  // to declare, 0 for none.
  int declared = 0;

  std::string_view body() const { return text.substr(0, semi); }
};

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++number;
    // A line longer than the buffer is read in pieces, each taken as a line.
    while (line.size() > static_cast<std::size_t>(kMaxLine - 1)) {
      lines.emplace_back(line.substr(0, kMaxLine - 1), number);
      line = line.substr(kMaxLine - 1);
    }

    lines.emplace_back(line, number);
    start = end + 1;
  }
  return lines;
}

std::string_view sectionTitle(Section s) {
  for (const SectionName& n : kSections) {
    if (n.section == s)
      return n.name;
  }
  return "";
}

bool yesNoToken(std::string_view w, bool& out) {
  if (matchKeyword(w, "YES")) {
    out = true;
    return true;
  }
  if (matchKeyword(w, "NO")) {
    out = false;
    return true;
  }
  return false;
}

// The most tokens of a line the reference engine reads.
constexpr std::size_t kReferenceLineTokens = 40;

// A [TANKS] line of at most three fields (ID, head and head pattern) is a reservoir, as the
// reference engine reads it.
bool reservoirLine(const std::vector<std::string_view>& tankLine) {
  return tankLine.size() <= 3;
}

class Reader {
public:
  explicit Reader(Project& p) : p_(p), rules_(p) {}

  int run(std::string_view text);

private:
  using Tokens = std::vector<std::string_view>;

  void firstPass();
  void secondPass();
  void convertUnits();
  void finishNetwork();
  void error(int code, std::string_view token, const Line& line);
  int dispatch(const Tokens& t, std::string_view comment, std::string_view token[1]);

  int junction(const Tokens& t, std::string_view comment, std::string_view& bad);
  int tank(const Tokens& t, std::string_view comment, bool reservoir, std::string_view& bad);
  int link(const Tokens& t, std::string_view comment, int type, std::string_view& bad);
  int pumpKeywords(const Tokens& t, int k, std::string_view& bad);
  int valve(const Tokens& t, int k, std::string_view& bad);
  int tag(const Tokens& t, std::string_view& bad);
  int demand(const Tokens& t, std::string_view comment, std::string_view& bad);
  int status(const Tokens& t, std::string_view& bad);
  int pattern(const Tokens& t, std::string_view& bad);
  int curve(const Tokens& t, std::string_view& bad);
  int control(const Tokens& t, std::string_view& bad);
  int energy(const Tokens& t, std::string_view& bad);
  int emitter(const Tokens& t, std::string_view& bad);
  int leakage(const Tokens& t, std::string_view& bad);
  int quality(const Tokens& t, std::string_view& bad);
  int source(const Tokens& t, std::string_view& bad);
  int reaction(const Tokens& t, std::string_view& bad);
  int mixing(const Tokens& t, std::string_view& bad);
  int option(const Tokens& t, std::string_view& bad);
  int time(const Tokens& t, std::string_view& bad);
  int report(const Tokens& t, std::string_view line, std::string_view& bad);
  int coordinate(const Tokens& t, std::string_view& bad);
  int vertex(const Tokens& t, std::string_view& bad);
  int label(const Tokens& t);

  // The node or link a declaring line names: the one the first pass found, else the index's.
  int declaredNode(std::string_view id) const {
    const int i = declared_ < 0 ? p_.net.Njuncs - declared_ : declared_;
    if (i > 0 && i <= p_.net.Nnodes() && p_.net.nodes[i].ID == id)
      return i;
    return findNode(p_.net, id);
  }
  int declaredLink(std::string_view id) const {
    if (declared_ > 0 && declared_ <= p_.net.Nlinks() && p_.net.links[declared_].ID == id)
      return declared_;
    return findLink(p_.net, id);
  }
  // Coordinates, vertices and the like mostly list their objects in index order, a link's
  // vertices one after another: the object of the line before and the next are tried first.
  int nextDefinedNode(std::string_view id) {
    lastNode_ = nearby(p_.net.nodes, lastNode_, id);
    if (lastNode_ == 0)
      lastNode_ = findNode(p_.net, id);
    return lastNode_ > 0 && nodeDefined_[lastNode_] ? lastNode_ : 0;
  }
  int nextDefinedLink(std::string_view id) {
    lastLink_ = nearby(p_.net.links, lastLink_, id);
    if (lastLink_ == 0)
      lastLink_ = findLink(p_.net, id);
    return lastLink_ > 0 && linkDefined_[lastLink_] ? lastLink_ : 0;
  }
  template <class Items>
  static int nearby(const Items& items, int last, std::string_view id) {
    for (const int i : {last, last + 1}) {
      if (i > 0 && static_cast<std::size_t>(i) < items.size() && items[i].ID == id)
        return i;
    }
    return 0;
  }
  int definedNode(std::string_view id) const {
    const int i = findNode(p_.net, id);
    return i > 0 && nodeDefined_[i] ? i : 0;
  }
  int definedLink(std::string_view id) const {
    const int k = findLink(p_.net, id);
    return k > 0 && linkDefined_[k] ? k : 0;
  }
  int number(std::string_view token, double& v, std::string_view& bad) const {
    if (parseNumber(token, v))
      return 0;
    bad = token;
    return kErrIllegalNumber;
  }

  Project& p_;
  RuleReader rules_;
  std::vector<Line> lines_;
  Tokens tokens_;  // the current line's, one vector for every line
  Section section_ = Section::None;
  std::vector<char> nodeDefined_, linkDefined_;
  std::vector<char> demandsFromSection_;  // junction's demands replaced by [DEMANDS]
  std::vector<char> patternStarted_, curveStarted_;
  std::vector<double> emitterCoeff_;
  std::string pendingComment_;
  bool hasPendingComment_ = false;
  int titleLines_ = 0;
  int lineNumber_ = 0;  // of the statement being read
  int declared_ = 0;    // what the first pass found the line being read to declare
  int lastNode_ = 0, lastLink_ = 0;
  int errors_ = 0;
  double globalKb_ = 0.0, globalKw_ = 0.0;
  bool pressureGiven_ = false;
  bool defaultPatternGiven_ = false;
  bool qualityStepGiven_ = false;
  bool ruleStepGiven_ = false;
  double viscosity_ = 1.0;
  double diffusivity_ = 1.0;
};

void Reader::error(int code, std::string_view token, const Line& line) {
  ++errors_;
  writeInputError(p_, code, token, sectionTitle(section_), line.number, line.text);
}

int Reader::run(std::string_view text) {
  lines_ = splitLines(text);
  firstPass();
  secondPass();
  if (int code = rules_.finish(); code != 0) {
    ++errors_;
    writeLine(p_, "  Error " + std::to_string(code) + ": mis-placed rule clause in rule " +
                      rules_.currentLabel() + " of [RULES] section");
  }
  if (errors_ > 0)
    return kErrInputErrors;
  convertUnits();
  finishNetwork();
  return 0;
}

// Pass 1: find every node, link, pattern and curve ID, so that indices follow
// the file's order and patterns and curves may be used before they are defined.
void Reader::firstPass() {
  Network& net = p_.net;
  std::vector<std::string_view> junctions, tanks;
  std::vector<int> tankTypes;
  // Each ID goes into its index once, when first seen: a link with its final index, a junction
  // with its place among junctions and a tank or reservoir with minus its place among them, made
  // final below once the junctions are counted.
  Tokens tankLine;
  Section s = Section::None;
  for (Line& line : lines_) {
    // Only the first token matters here (an empty one names nothing).
    const std::string_view id = firstToken(line.body());
    if (id.empty())
      continue;
    if (id.front() == '[') {
      s = sectionOf(id);
      if (s == Section::End)
        break;  // nothing after [END] is read
      continue;
    }
    switch (s) {
      case Section::Junctions:
      case Section::Reservoirs:
      case Section::Tanks:
        if (validId(id)) {
          const auto [entry, first] = net.nodeIndex.try_emplace(std::string(id), 0);
          if (first && s == Section::Junctions) {
            junctions.push_back(id);
            entry->second = static_cast<int>(junctions.size());
          } else if (first) {
            if (s == Section::Tanks)
              splitTokens(line.body(), tankLine);
            tanks.push_back(id);
            tankTypes.push_back(s == Section::Reservoirs || reservoirLine(tankLine) ? 1 : 2);
            entry->second = -static_cast<int>(tanks.size());
          }
          line.declared = entry->second;
        }
        break;
      case Section::Pipes:
      case Section::Pumps:
      case Section::Valves:
        if (validId(id)) {
          const int next = net.Nlinks() + 1;
          const auto [entry, first] = net.linkIndex.try_emplace(std::string(id), next);
          if (first) {
            Link& l = net.links.emplace_back();
            l.ID = std::string(id);
            l.Type = s == Section::Pipes ? 1 : s == Section::Pumps ? 2 : 3;
          }
          line.declared = entry->second;
        }
        break;
      case Section::Patterns:
        if (validId(id) && findPattern(net, id) == 0) {
          Pattern pat;
          pat.ID = std::string(id);
          net.patterns.push_back(pat);
        }
        break;
      case Section::Curves:
        if (validId(id) && findCurve(net, id) == 0) {
          Curve c;
          c.ID = std::string(id);
          c.Type = 4;
          net.curves.push_back(c);
        }
        break;
      default:
        break;
    }
  }
  net.Njuncs = static_cast<int>(junctions.size());
  net.nodes.resize(1 + junctions.size() + tanks.size());
  net.tanks.resize(1 + tanks.size());
  for (std::size_t i = 0; i < junctions.size(); ++i) {
    Node& n = net.nodes[i + 1];
    n.ID = std::string(junctions[i]);
    n.Type = 0;
  }
  for (std::size_t i = 0; i < tanks.size(); ++i) {
    const int index = net.Njuncs + static_cast<int>(i) + 1;
    Node& n = net.nodes[index];
    n.ID = std::string(tanks[i]);
    n.Type = tankTypes[i];
    net.tanks[i + 1].Node = index;
    net.tanks[i + 1].Kb = kMissing;
  }
  for (auto& [id, index] : net.nodeIndex) {
    if (index < 0)
      index = net.Njuncs - index;
  }
  nodeDefined_.assign(net.nodes.size(), 0);
  linkDefined_.assign(net.links.size(), 0);
  demandsFromSection_.assign(net.nodes.size(), 0);
  emitterCoeff_.assign(net.nodes.size(), 0.0);
  patternStarted_.assign(net.patterns.size(), 0);
  curveStarted_.assign(net.curves.size(), 0);
}

void Reader::secondPass() {
  for (const Line& line : lines_) {
    const std::size_t semi = line.semi;
    const std::string_view body = line.body();
    std::string_view comment =
        semi == std::string_view::npos ? std::string_view{} : line.text.substr(semi + 1);
    while (!comment.empty() && (comment.back() == '\r' || comment.back() == '\n'))
      comment.remove_suffix(1);
    if (section_ == Section::Title) {
      splitTokens(line.text, tokens_);
      const Tokens& t = tokens_;
      if (!t.empty() && t[0].front() == '[') {
        // falls through to the section change below
      } else {
        if (titleLines_ < kTitleLines && !t.empty()) {
          p_.Title[titleLines_++] = std::string(line.text.substr(0, kMaxTitleLen));
        }
        continue;
      }
    }
    splitTokens(body, tokens_);
    const Tokens& t = tokens_;
    if (t.empty()) {
      // A comment line names the pattern or curve whose first line follows it.
      hasPendingComment_ = semi != std::string_view::npos;
      pendingComment_ = std::string(comment);
      continue;
    }
    if (t[0].front() == '[') {
      if (section_ == Section::Rules) {
        if (int code = rules_.finish(); code != 0)
          error(code, rules_.currentLabel(), line);
      }
      section_ = sectionOf(t[0]);
      hasPendingComment_ = false;
      if (section_ == Section::Unknown) {
        ++errors_;
        writeLine(p_, "  Error 299: invalid section keyword " + std::string(t[0]) + " at line " +
                          std::to_string(line.number) + ": section contents ignored.");
        writeLine(p_, "  " + std::string(line.text));
        writeLine(p_, "");
      }
      if (section_ == Section::End)
        break;
      continue;
    }
    if (section_ == Section::Backdrop) {
      p_.BackdropText += std::string(body) + "\n";
      continue;
    }
    std::string_view bad;
    lineNumber_ = line.number;
    declared_ = line.declared;
    const int code = dispatch(t, comment, &bad);
    hasPendingComment_ = false;
    if (code != 0)
      error(code, bad, line);
  }
}

int Reader::dispatch(const Tokens& t, std::string_view comment, std::string_view bad[1]) {
  std::string_view& b = bad[0];
  switch (section_) {
    case Section::Junctions:
      return junction(t, comment, b);
    case Section::Reservoirs:
      return tank(t, comment, true, b);
    case Section::Tanks:
      return tank(t, comment, false, b);
    case Section::Pipes:
      return link(t, comment, 1, b);
    case Section::Pumps:
      return link(t, comment, 2, b);
    case Section::Valves:
      return link(t, comment, 3, b);
    case Section::Tags:
      return tag(t, b);
    case Section::Demands:
      return demand(t, comment, b);
    case Section::Status:
      return status(t, b);
    case Section::Patterns:
      return pattern(t, b);
    case Section::Curves:
      return curve(t, b);
    case Section::Controls:
      return control(t, b);
    case Section::Rules: {
      const int code = rules_.line(t);
      if (code != 0)
        b = rules_.currentLabel();
      return code;
    }
    case Section::Energy:
      return energy(t, b);
    case Section::Emitters:
      return emitter(t, b);
    case Section::Leakage:
      return leakage(t, b);
    case Section::Quality:
      return quality(t, b);
    case Section::Sources:
      return source(t, b);
    case Section::Reactions:
      return reaction(t, b);
    case Section::Mixing:
      return mixing(t, b);
    case Section::Options:
      return option(t, b);
    case Section::Times:
      return time(t, b);
    case Section::Report:
      return report(t, {}, b);
    case Section::Coordinates:
      return coordinate(t, b);
    case Section::Vertices:
      return vertex(t, b);
    case Section::Labels:
      return label(t);
    default:
      return 0;
  }
}

int Reader::junction(const Tokens& t, std::string_view comment, std::string_view& bad) {
  if (t.size() < 2)
    return kErrSyntax;
  bad = t[0];
  if (!validId(t[0]))
    return kErrInvalidId;
  const int i = declaredNode(t[0]);
  if (i == 0 || nodeDefined_[i] || p_.net.nodes[i].Type != 0)
    return kErrDuplicateId;
  Node& n = p_.net.nodes[i];
  double el = 0.0, base = 0.0;
  if (int code = number(t[1], el, bad); code != 0)
    return code;
  if (t.size() > 2 && number(t[2], base, bad) != 0)
    return kErrIllegalNumber;
  int pat = 0;
  if (t.size() > 3) {
    pat = findPattern(p_.net, t[3]);
    if (pat == 0) {
      bad = t[3];
      return kErrUndefinedPattern;
    }
  }
  n.El = el;
  n.D.assign(1, Demand{base, pat, {}});
  n.Comment = std::string(comment);
  nodeDefined_[i] = 1;
  return 0;
}

int Reader::tank(const Tokens& t, std::string_view comment, bool reservoir, std::string_view& bad) {
  reservoir = reservoir || reservoirLine(t);
  bad = t[0];
  if (t.size() < (reservoir ? 2u : 6u))
    return kErrSyntax;
  if (!validId(t[0]))
    return kErrInvalidId;
  const int i = declaredNode(t[0]);
  if (i == 0 || nodeDefined_[i] || p_.net.nodes[i].Type != (reservoir ? 1 : 2))
    return kErrDuplicateId;
  Node& n = p_.net.nodes[i];
  Tank& tk = p_.net.tanks[tankIndex(p_.net, i)];
  double v[6] = {0, 0, 0, 0, 0, 0};
  const std::size_t numbers = reservoir ? 1 : std::min<std::size_t>(t.size() - 1, 6);
  for (std::size_t k = 0; k < numbers; ++k) {
    if (int code = number(t[k + 1], v[k], bad); code != 0)
      return code;
  }
  n.El = v[0];
  if (reservoir) {
    if (t.size() > 2) {
      tk.Pat = findPattern(p_.net, t[2]);
      if (tk.Pat == 0) {
        bad = t[2];
        return kErrUndefinedPattern;
      }
    }
    tk.A = 0.0;
  } else {
    // Raw levels, diameter and minimum volume; convertUnits() turns them into heads and areas.
    tk.H0 = v[1];
    tk.Hmin = v[2];
    tk.Hmax = v[3];
    tk.A = v[4];
    tk.Vmin = v[5];
    if (tk.A < 0.0 || tk.Vmin < 0.0) {
      bad = tk.A < 0.0 ? t[5] : t[6];
      return kErrIllegalNodeValue;
    }
    if (t.size() > 7 && t[7] != "*") {
      tk.Vcurve = findCurve(p_.net, t[7]);
      if (tk.Vcurve == 0) {
        bad = t[7];
        return kErrUndefinedCurve;
      }
    }
    if (t.size() > 8) {
      bool overflow = false;
      if (!yesNoToken(t[8], overflow)) {
        bad = t[8];
        return kErrInvalidOption;
      }
      tk.CanOverflow = overflow;
    }
  }
  n.Comment = std::string(comment);
  nodeDefined_[i] = 1;
  return 0;
}

int Reader::link(const Tokens& t, std::string_view comment, int type, std::string_view& bad) {
  bad = t[0];
  if (t.size() < 3)
    return kErrSyntax;
  if (!validId(t[0]))
    return kErrInvalidId;
  const int k = declaredLink(t[0]);
  if (k == 0 || linkDefined_[k])
    return kErrDuplicateId;
  Link& l = p_.net.links[k];
  l.N1 = definedNode(t[1]);
  if (l.N1 == 0) {
    bad = t[1];
    return kErrUndefinedNode;
  }
  l.N2 = definedNode(t[2]);
  if (l.N2 == 0) {
    bad = t[2];
    return kErrUndefinedNode;
  }
  if (l.N1 == l.N2)
    return kErrSameEndNodes;
  l.Comment = std::string(comment);
  l.Kb = kMissing;
  l.Kw = kMissing;
  if (type == 1) {
    // ID N1 N2 length diameter roughness [minor loss] [status]
    double v[4] = {330.0, 10.0, 0.0, 0.0};
    bool given[4] = {false, false, false, false};
    for (std::size_t j = 0; j < 4 && j + 3 < t.size(); ++j) {
      if (j == 3 && !parseNumber(t[6], v[3]))
        break;  // the status may follow the roughness
      if (int code = number(t[j + 3], v[j], bad); code != 0)
        return code;
      given[j] = true;
    }
    if (!given[2])
      v[2] = kMissing;
    if (v[0] <= 0.0 || v[1] <= 0.0 || (given[2] && v[2] <= 0.0) || v[3] < 0.0) {
      bad = v[0] <= 0.0 ? t[3] : v[1] <= 0.0 ? t[4] : v[3] < 0.0 ? t[6] : t[5];
      return kErrIllegalNumber;
    }
    l.Type = 1;
    l.Len = v[0];
    l.Diam = v[1];
    l.Kc = v[2];
    l.Km = v[3];
    l.InitStatus = kOpen;
    std::size_t statusAt = given[3] ? 7 : (t.size() > 6 ? 6 : 7);
    if (t.size() > statusAt) {
      const std::string_view s = t[statusAt];
      if (matchKeyword(s, "CV")) {
        l.Type = 0;
      } else if (matchKeyword(s, "CLOSED")) {
        l.InitStatus = kClosed;
      } else if (matchKeyword(s, "OPEN")) {
        l.InitStatus = kOpen;
      } else {
        bad = s;
        return kErrInvalidOption;
      }
    }
  } else if (type == 2) {
    l.Type = 2;
    l.Kc = 1.0;
    l.InitStatus = kOpen;
    Pump pump;
    pump.Link = k;
    p_.net.pumps.push_back(pump);
    if (int code = pumpKeywords(t, k, bad); code != 0)
      return code;
  } else {
    if (int code = valve(t, k, bad); code != 0)
      return code;
  }
  l.InitSetting = l.Kc;
  linkDefined_[k] = 1;
  return 0;
}

int Reader::pumpKeywords(const Tokens& t, int k, std::string_view& bad) {
  Pump& pump = p_.net.pumps.back();
  Link& l = p_.net.links[k];
  // Old style: ID N1 N2 power
  if (t.size() == 4) {
    double v = 0.0;
    if (parseNumber(t[3], v)) {
      if (v <= 0.0) {
        bad = t[3];
        return kErrIllegalNumber;
      }
      pump.Power = v;
      return 0;
    }
  }
  // Keyword and value pairs; a last token without a value is not read, as the reference reads it.
  for (std::size_t j = 3; j + 1 < t.size(); j += 2) {
    const std::string_view key = t[j];
    const std::string_view value = t[j + 1];
    double v = 0.0;
    if (matchKeyword(key, "HEAD")) {
      pump.Hcurve = findCurve(p_.net, value);
      if (pump.Hcurve == 0) {
        bad = value;
        return kErrUndefinedCurve;
      }
    } else if (matchKeyword(key, "POWER")) {
      if (!parseNumber(value, v) || v <= 0.0) {
        bad = value;
        return kErrIllegalNumber;
      }
      pump.Power = v;
    } else if (matchKeyword(key, "SPEED")) {
      if (!parseNumber(value, v) || v < 0.0) {
        bad = value;
        return kErrIllegalNumber;
      }
      l.Kc = v;
    } else if (matchKeyword(key, "PATTERN")) {
      pump.Upat = findPattern(p_.net, value);
      if (pump.Upat == 0) {
        bad = value;
        return kErrUndefinedPattern;
      }
    } else {
      bad = key;
      return kErrSyntax;
    }
  }
  return 0;
}

int Reader::valve(const Tokens& t, int k, std::string_view& bad) {
  // ID N1 N2 diameter type setting [minor loss] [curve]
  Link& l = p_.net.links[k];
  if (t.size() < 6)
    return kErrSyntax;
  static constexpr const char* kTypes[] = {"PRV", "PSV", "PBV", "FCV", "TCV", "GPV", "PCV"};
  int type = 0;
  for (int j = 0; j < 7; ++j) {
    if (matchKeyword(t[4], kTypes[j]))
      type = j + 3;
  }
  if (type == 0) {
    bad = t[4];
    return kErrSyntax;
  }
  double diam = 0.0, setting = 0.0, mloss = 0.0;
  if (int code = number(t[3], diam, bad); code != 0)
    return code;
  if (diam <= 0.0) {
    bad = t[3];
    return kErrIllegalNumber;
  }
  if (type == 8) {
    const int c = findCurve(p_.net, t[5]);
    if (c == 0) {
      bad = t[5];
      return kErrUndefinedCurve;
    }
    setting = c;
  } else if (int code = number(t[5], setting, bad); code != 0) {
    return code;
  }
  if (t.size() > 6) {
    if (int code = number(t[6], mloss, bad); code != 0)
      return code;
    if (mloss < 0.0) {
      bad = t[6];
      return kErrIllegalNumber;
    }
  }
  int curve = 0;
  if (type == 9 && t.size() > 7) {
    curve = findCurve(p_.net, t[7]);
    if (curve == 0) {
      bad = t[7];
      return kErrUndefinedCurve;
    }
  }
  if (type == 3 || type == 4 || type == 6) {
    if (l.N1 > p_.net.Njuncs || l.N2 > p_.net.Njuncs) {
      bad = p_.net.nodes[l.N1 > p_.net.Njuncs ? l.N1 : l.N2].ID;
      return kErrValveToTank;
    }
  }
  l.Type = type;
  l.Diam = diam;
  l.Kc = setting;
  l.Km = mloss;
  // A GPV has no setting to be active at: it starts open.
  l.InitStatus = type == 8 ? kOpen : kActive;
  if (type == 8)
    p_.net.curves[static_cast<int>(setting)].Type = 3;
  if (type == 9 && curve > 0)
    p_.net.curves[curve].Type = 5;
  Valve v;
  v.Link = k;
  v.Curve = curve;
  p_.net.valves.push_back(v);
  return 0;
}

int Reader::tag(const Tokens& t, std::string_view& bad) {
  if (t.size() < 3)
    return kErrSyntax;
  if (matchKeyword(t[0], "NODE")) {
    const int i = definedNode(t[1]);
    if (i == 0) {
      bad = t[1];
      return kErrUndefinedNode;
    }
    p_.net.nodes[i].Tag = std::string(t[2]);
  } else if (matchKeyword(t[0], "LINK")) {
    const int k = definedLink(t[1]);
    if (k == 0) {
      bad = t[1];
      return kErrUndefinedLink;
    }
    p_.net.links[k].Tag = std::string(t[2]);
  } else {
    bad = t[0];
    return kErrSyntax;
  }
  return 0;
}

int Reader::demand(const Tokens& t, std::string_view comment, std::string_view& bad) {
  if (t.size() < 2)
    return kErrSyntax;
  double base = 0.0;
  if (int code = number(t[1], base, bad); code != 0)
    return code;
  // "MULTIPLY v" scales every junction's demand.
  if (matchKeyword(t[0], "MULTIPLY")) {
    p_.hyd.Dmult = base;
    return 0;
  }
  const int i = nextDefinedNode(t[0]);
  if (i == 0) {
    bad = t[0];
    return kErrUndefinedNode;
  }
  if (i > p_.net.Njuncs) {
    bad = t[0];
    return kErrIllegalPdaLimits;
  }
  int pat = 0;
  if (t.size() > 2) {
    pat = findPattern(p_.net, t[2]);
    if (pat == 0) {
      bad = t[2];
      return kErrUndefinedPattern;
    }
  }
  Node& n = p_.net.nodes[i];
  if (!demandsFromSection_[i]) {
    n.D.clear();
    demandsFromSection_[i] = 1;
  }
  std::string name(comment);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
    name.erase(name.begin());
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
    name.pop_back();
  n.D.push_back(Demand{base, pat, name});
  return 0;
}

int Reader::status(const Tokens& t, std::string_view& bad) {
  if (t.size() < 2)
    return kErrSyntax;
  const int k = nextDefinedLink(t[0]);
  if (k == 0) {
    bad = t[0];
    return kErrUndefinedLink;
  }
  Link& l = p_.net.links[k];
  const std::string_view w = t[1];
  int status = -1;
  if (matchKeyword(w, "OPEN"))
    status = kOpen;
  else if (matchKeyword(w, "CLOSED"))
    status = kClosed;
  else if (matchKeyword(w, "ACTIVE"))
    status = kActive;
  if (status < 0) {
    double v = 0.0;
    if (!parseNumber(w, v)) {
      bad = w;
      return kErrIllegalNumber;
    }
    if (l.Type <= 1 || l.Type == 8) {
      bad = t[0];
      return kErrControlsCheckValve;
    }
    if (v < 0.0) {
      bad = w;
      return kErrIllegalNumber;
    }
    l.Kc = v;
    l.InitSetting = v;
    if (l.Type == 2)
      l.InitStatus = v == 0.0 ? kClosed : kOpen;
    else
      l.InitStatus = kActive;
    return 0;
  }
  if (l.Type == 0) {
    bad = t[0];
    return kErrControlsCheckValve;
  }
  if (l.Type == 2 && status == kActive) {
    bad = w;
    return kErrInvalidOption;
  }
  l.InitStatus = status;
  // A closed pump has speed 0.
  if (l.Type == 2)
    l.Kc = status == kClosed ? 0.0 : 1.0;
  return 0;
}

int Reader::pattern(const Tokens& t, std::string_view& bad) {
  const int i = findPattern(p_.net, t[0]);
  if (i == 0) {
    bad = t[0];
    return kErrInvalidId;
  }
  Pattern& pat = p_.net.patterns[i];
  if (!patternStarted_[i]) {
    patternStarted_[i] = 1;
    if (hasPendingComment_)
      pat.Comment = pendingComment_;
  }
  // Every factor written is kept; the reference engine drops the tokens of a line past its 40th,
  // so its pattern is shorter and every later value of the run differs.
  if (t.size() > kReferenceLineTokens) {
    writeLine(p_, "  Warning: line " + std::to_string(lineNumber_) + " of [PATTERNS] section has " +
                      std::to_string(t.size()) + " tokens: all " + std::to_string(t.size() - 1) +
                      " factors of pattern " + pat.ID + " are read, where EPANET reads only the first " +
                      std::to_string(kReferenceLineTokens) + " tokens of a line");
  }
  for (std::size_t j = 1; j < t.size(); ++j) {
    double v = 0.0;
    if (int code = number(t[j], v, bad); code != 0)
      return code;
    pat.F.push_back(v);
  }
  return 0;
}

int Reader::curve(const Tokens& t, std::string_view& bad) {
  if (t.size() < 3)
    return kErrSyntax;
  const int i = findCurve(p_.net, t[0]);
  if (i == 0) {
    bad = t[0];
    return kErrInvalidId;
  }
  Curve& c = p_.net.curves[i];
  double x = 0.0, y = 0.0;
  if (int code = number(t[1], x, bad); code != 0)
    return code;
  if (int code = number(t[2], y, bad); code != 0)
    return code;
  if (!curveStarted_[i]) {
    curveStarted_[i] = 1;
    if (hasPendingComment_)
      c.Comment = pendingComment_;
  }
  if (t.size() > 3) {
    static constexpr const char* kTypes[] = {"VOLUME", "PUMP", "EFFIC", "HEADLOSS", "GENERIC", "VALVE"};
    for (int j = 0; j < 6; ++j) {
      if (matchKeyword(t[3], kTypes[j]))
        c.Type = j;
    }
  }
  c.X.push_back(x);
  c.Y.push_back(y);
  return 0;
}

int Reader::control(const Tokens& t, std::string_view& bad) {
  // LINK id status|setting IF NODE id ABOVE|BELOW value
  // LINK id status|setting AT TIME t   /   AT CLOCKTIME t [AM|PM]
  // The words in the places of LINK, IF/AT and NODE are not checked: other tools write the
  // element's type there ("PUMP P1 OPEN IF TANK T3 BELOW 10").
  if (t.size() < 6)
    return kErrSyntax;
  Control c;
  c.Link = definedLink(t[1]);
  if (c.Link == 0) {
    bad = t[1];
    return kErrUndefinedLink;
  }
  const Link& l = p_.net.links[c.Link];
  if (l.Type == 0) {
    bad = t[1];
    return kErrControlsCheckValve;
  }
  const std::string_view action = t[2];
  if (matchKeyword(action, "OPEN")) {
    c.Status = kOpen;
    if (l.Type == 2)
      c.Setting = 1.0;
    if (l.Type == 8)
      c.Setting = l.Kc;
  } else if (matchKeyword(action, "CLOSED")) {
    c.Status = kClosed;
    if (l.Type == 2)
      c.Setting = 0.0;
    if (l.Type == 8)
      c.Setting = l.Kc;
  } else if (matchKeyword(action, "ACTIVE")) {
    if (!isValve(l.Type)) {
      bad = action;
      return kErrSyntax;
    }
    c.Status = kActive;
    c.Setting = l.Kc;
  } else {
    if (l.Type == 8 || l.Type <= 1) {
      bad = t[1];
      return kErrControlsCheckValve;
    }
    double v = 0.0;
    if (!parseNumber(action, v) || v < 0.0) {
      bad = action;
      return kErrIllegalNumber;
    }
    c.Setting = v;
    c.Status = kActive;
    if (l.Type == 2)
      c.Status = v == 0.0 ? kClosed : kOpen;
  }
  std::size_t n = t.size();
  if (equalsIgnoreCase(t[n - 1], "DISABLED")) {
    c.isEnabled = false;
    --n;
  } else if (equalsIgnoreCase(t[n - 1], "ENABLED")) {
    --n;
  }
  const bool timer = matchKeyword(t[4], "TIME") || matchKeyword(t[4], "CLOCKTIME");
  if (!timer) {
    if (n < 8)
      return kErrSyntax;
    c.Node = definedNode(t[5]);
    if (c.Node == 0) {
      bad = t[5];
      return kErrUndefinedNode;
    }
    if (matchKeyword(t[6], "BELOW"))
      c.Type = 0;
    else if (matchKeyword(t[6], "ABOVE"))
      c.Type = 1;
    else {
      bad = t[6];
      return kErrSyntax;
    }
    double v = 0.0;
    if (int code = number(t[7], v, bad); code != 0)
      return code;
    c.Grade = v;  // converted to a head by convertUnits()
  } else {
    const std::string_view unit = n > 6 ? t[6] : std::string_view{};
    if (matchKeyword(t[4], "TIME")) {
      c.Type = 2;
    } else if (matchKeyword(t[4], "CLOCKTIME")) {
      c.Type = 3;
    } else {
      bad = t[4];
      return kErrSyntax;
    }
    const double seconds = parseTime(t[5], unit);
    if (seconds < 0.0) {
      bad = t[5];
      return kErrIllegalNumber;
    }
    c.Time = std::lround(seconds);
    if (c.Type == 3)
      c.Time %= 86400;
  }
  p_.net.controls.push_back(c);
  return 0;
}

int Reader::energy(const Tokens& t, std::string_view& bad) {
  if (t.size() < 3)
    return kErrSyntax;
  double v = 0.0;
  if (matchKeyword(t[0], "DEMAND")) {
    if (!matchKeyword(t[1], "CHARGE"))
      return kErrSyntax;
    if (int code = number(t[2], v, bad); code != 0)
      return code;
    if (v < 0.0) {
      bad = t[2];
      return kErrInvalidEnergyData;
    }
    p_.hyd.Dcost = v;
    return 0;
  }
  int pump = 0;
  std::size_t at = 1;
  if (matchKeyword(t[0], "PUMP")) {
    if (t.size() < 4)
      return kErrSyntax;
    const int k = definedLink(t[1]);
    pump = k > 0 ? pumpIndex(p_.net, k) : 0;
    if (pump == 0) {
      bad = t[1];
      return kErrUndefinedPump;
    }
    at = 2;
  } else if (!matchKeyword(t[0], "GLOBAL")) {
    bad = t[0];
    return kErrSyntax;
  }
  const std::string_view key = t[at];
  const std::string_view value = t[at + 1];
  if (matchKeyword(key, "PRICE") || matchKeyword(key, "COST")) {
    if (int code = number(value, v, bad); code != 0)
      return code;
    if (v < 0.0) {
      bad = value;
      return kErrInvalidEnergyData;
    }
    (pump ? p_.net.pumps[pump].Ecost : p_.hyd.Ecost) = v;
  } else if (matchKeyword(key, "PATTERN")) {
    const int pat = findPattern(p_.net, value);
    if (pat == 0) {
      bad = value;
      return kErrUndefinedPattern;
    }
    (pump ? p_.net.pumps[pump].Epat : p_.hyd.Epat) = pat;
  } else if (matchKeyword(key, "EFFIC")) {
    if (pump) {
      const int c = findCurve(p_.net, value);
      if (c == 0) {
        bad = value;
        return kErrUndefinedCurve;
      }
      p_.net.pumps[pump].Ecurve = c;
    } else {
      if (int code = number(value, v, bad); code != 0)
        return code;
      if (v <= 0.0) {
        bad = value;
        return kErrInvalidEnergyData;
      }
      p_.hyd.Epump = v;
    }
  } else {
    bad = key;
    return kErrSyntax;
  }
  return 0;
}

int Reader::emitter(const Tokens& t, std::string_view& bad) {
  if (t.size() < 2)
    return kErrSyntax;
  const int i = nextDefinedNode(t[0]);
  if (i == 0) {
    bad = t[0];
    return kErrUndefinedNode;
  }
  if (i > p_.net.Njuncs) {
    bad = t[0];
    return kErrIllegalNodeValue;
  }
  double v = 0.0;
  if (int code = number(t[1], v, bad); code != 0)
    return code;
  if (v < 0.0) {
    bad = t[1];
    return kErrIllegalNodeValue;
  }
  emitterCoeff_[i] = v;
  return 0;
}

int Reader::leakage(const Tokens& t, std::string_view& bad) {
  if (t.size() < 3)
    return kErrSyntax;
  const int k = nextDefinedLink(t[0]);
  if (k == 0) {
    bad = t[0];
    return kErrUndefinedLink;
  }
  double area = 0.0, expan = 0.0;
  if (int code = number(t[1], area, bad); code != 0)
    return code;
  if (int code = number(t[2], expan, bad); code != 0)
    return code;
  if (area < 0.0 || expan < 0.0) {
    bad = area < 0.0 ? t[1] : t[2];
    return kErrIllegalNodeValue;
  }
  Link& l = p_.net.links[k];
  if (l.Type > 1)
    return 0;
  l.LeakArea = area;
  l.LeakExpan = expan;
  return 0;
}

int Reader::quality(const Tokens& t, std::string_view& bad) {
  if (t.size() < 2)
    return kErrSyntax;
  double v = 0.0;
  if (t.size() == 2) {
    const int i = nextDefinedNode(t[0]);
    if (i == 0) {
      bad = t[0];
      return kErrUndefinedNode;
    }
    if (int code = number(t[1], v, bad); code != 0)
      return code;
    if (v < 0.0) {
      bad = t[1];
      return kErrIllegalNodeValue;
    }
    p_.net.nodes[i].C0 = v;
    return 0;
  }
  // A range of node IDs: every node whose ID lies between the two (numerically when both are numbers).
  if (int code = number(t[2], v, bad); code != 0)
    return code;
  if (v < 0.0) {
    bad = t[2];
    return kErrIllegalNodeValue;
  }
  double lo = 0.0, hi = 0.0;
  const bool numeric = parseNumber(t[0], lo) && parseNumber(t[1], hi);
  for (int i = 1; i <= p_.net.Nnodes(); ++i) {
    if (!nodeDefined_[i])
      continue;
    const std::string& id = p_.net.nodes[i].ID;
    double x = 0.0;
    if (numeric ? (parseNumber(id, x) && x >= lo && x <= hi) : (id >= t[0] && id <= t[1]))
      p_.net.nodes[i].C0 = v;
  }
  return 0;
}

int Reader::source(const Tokens& t, std::string_view& bad) {
  if (t.size() < 2)
    return kErrSyntax;
  const int i = definedNode(t[0]);
  if (i == 0) {
    bad = t[0];
    return kErrUndefinedNode;
  }
  static constexpr const char* kTypes[] = {"CONCEN", "MASS", "SETPOINT", "FLOWPACED"};
  int type = -1;
  for (int j = 0; j < 4; ++j) {
    if (matchKeyword(t[1], kTypes[j]))
      type = j;
  }
  std::size_t at = 2;
  if (type < 0) {
    type = 0;
    at = 1;
  }
  if (t.size() <= at)
    return kErrSyntax;
  double v = 0.0;
  if (int code = number(t[at], v, bad); code != 0)
    return code;
  if (v < 0.0) {
    bad = t[at];
    return kErrIllegalNodeValue;
  }
  Source s;
  s.Type = type;
  s.C0 = v;
  if (t.size() > at + 1) {
    s.Pat = findPattern(p_.net, t[at + 1]);
    if (s.Pat == 0) {
      bad = t[at + 1];
      return kErrUndefinedPattern;
    }
  }
  Node& n = p_.net.nodes[i];
  n.HasSource = true;
  n.S = s;
  return 0;
}

int Reader::reaction(const Tokens& t, std::string_view& bad) {
  if (t.size() < 2)
    return kErrSyntax;
  double v = 0.0;
  const std::string_view key = t[0];
  if (matchKeyword(key, "ORDER")) {
    if (t.size() < 3)
      return kErrSyntax;
    if (int code = number(t[2], v, bad); code != 0)
      return code;
    if (matchKeyword(t[1], "BULK"))
      p_.qual.BulkOrder = v;
    else if (matchKeyword(t[1], "WALL")) {
      if (v != 0.0 && v != 1.0) {
        bad = t[2];
        return kErrInvalidOption;
      }
      p_.qual.WallOrder = v;
    } else if (matchKeyword(t[1], "TANK"))
      p_.qual.TankOrder = v;
    else {
      bad = t[1];
      return kErrInvalidOption;
    }
    return 0;
  }
  // Keywords that set one value: "ROUGHNESS CORRELATION v", "LIMITING POTENTIAL v".
  for (auto [word, field] :
       {std::pair{"ROUGHNESS", &p_.qual.Rfactor}, std::pair{"LIMITING", &p_.qual.Climit}}) {
    if (matchKeyword(key, word)) {
      if (t.size() < 3)
        return kErrSyntax;
      if (int code = number(t[2], v, bad); code != 0)
        return code;
      *field = v;
      return 0;
    }
  }
  if (matchKeyword(key, "GLOBAL")) {
    if (t.size() < 3)
      return kErrSyntax;
    if (int code = number(t[2], v, bad); code != 0)
      return code;
    if (matchKeyword(t[1], "BULK"))
      globalKb_ = v;
    else if (matchKeyword(t[1], "WALL"))
      globalKw_ = v;
    else {
      bad = t[1];
      return kErrInvalidOption;
    }
    return 0;
  }
  const bool bulk = matchKeyword(key, "BULK");
  const bool wall = matchKeyword(key, "WALL");
  const bool tankCoeff = matchKeyword(key, "TANK");
  if (!bulk && !wall && !tankCoeff) {
    // An unknown keyword is an invalid option, unless its line is too short to set anything.
    if (t.size() < 3)
      return 0;
    bad = key;
    return kErrInvalidOption;
  }
  if (t.size() < 3)
    return kErrSyntax;
  if (int code = number(t[t.size() - 1], v, bad); code != 0)
    return code;
  auto apply = [&](int index) {
    if (tankCoeff) {
      if (index > p_.net.Njuncs)
        p_.net.tanks[tankIndex(p_.net, index)].Kb = v;
    } else {
      Link& l = p_.net.links[index];
      if (l.Type <= 1)
        (bulk ? l.Kb : l.Kw) = v;
    }
  };
  if (t.size() == 3) {
    const int index = tankCoeff ? definedNode(t[1]) : definedLink(t[1]);
    if (index == 0) {
      bad = t[1];
      return tankCoeff ? kErrUndefinedNode : kErrUndefinedLink;
    }
    apply(index);
    return 0;
  }
  // A range of IDs.
  double lo = 0.0, hi = 0.0;
  const bool numeric = parseNumber(t[1], lo) && parseNumber(t[2], hi);
  const int count = tankCoeff ? p_.net.Nnodes() : p_.net.Nlinks();
  for (int i = 1; i <= count; ++i) {
    const std::string& id = tankCoeff ? p_.net.nodes[i].ID : p_.net.links[i].ID;
    double x = 0.0;
    if (numeric ? (parseNumber(id, x) && x >= lo && x <= hi) : (id >= t[1] && id <= t[2]))
      apply(i);
  }
  return 0;
}

int Reader::mixing(const Tokens& t, std::string_view& bad) {
  if (t.size() < 2)
    return kErrSyntax;
  const int i = definedNode(t[0]);
  if (i == 0) {
    bad = t[0];
    return kErrUndefinedNode;
  }
  if (i <= p_.net.Njuncs)
    return 0;
  Tank& tk = p_.net.tanks[tankIndex(p_.net, i)];
  static constexpr const char* kModels[] = {"MIXED", "2COMP", "FIFO", "LIFO"};
  int model = -1;
  for (int j = 0; j < 4; ++j) {
    if (matchKeyword(t[1], kModels[j]))
      model = j;
  }
  if (model < 0) {
    bad = t[1];
    return kErrInvalidOption;
  }
  double fraction = 1.0;
  if (model == 1 && t.size() > 2) {
    if (int code = number(t[2], fraction, bad); code != 0)
      return code;
    if (fraction <= 0.0 || fraction > 1.0) {
      bad = t[2];
      return kErrIllegalNodeValue;
    }
  }
  if (tk.A == 0.0 && p_.net.nodes[i].Type == 1)
    return 0;
  tk.MixModel = model;
  tk.V1frac = fraction;
  return 0;
}

int Reader::option(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view key = t[0];
  const std::string_view value = t.size() > 1 ? t[1] : std::string_view{};
  auto numberAt = [&](std::size_t j, double& v) -> int {
    if (t.size() <= j) {
      bad = key;
      return kErrSyntax;
    }
    return number(t[j], v, bad);
  };
  double v = 0.0;
  if (matchKeyword(key, "UNITS")) {
    static constexpr const char* kUnits[] = {"CFS", "GPM", "MGD", "IMGD", "AFD", "LPS",
                                             "LPM", "MLD", "CMH", "CMD",  "CMS"};
    // Files written for metric systems say SI, which the reference engine reads as litres per second.
    const std::string_view units = matchKeyword(value, "SI") ? std::string_view("LPS") : value;
    for (int j = 0; j < 11; ++j) {
      if (matchKeyword(units, kUnits[j])) {
        h.Flowflag = j;
        return 0;
      }
    }
    bad = value;
    return kErrInvalidOption;
  }
  if (matchKeyword(key, "PRESSURE")) {
    if (t.size() < 2)
      return kErrSyntax;
    static constexpr const char* kPress[] = {"PSI", "KPA", "METERS", "BAR", "FEET"};
    for (int j = 0; j < 5; ++j) {
      if (matchKeyword(value, kPress[j])) {
        h.Pressflag = j;
        pressureGiven_ = true;
        return 0;
      }
    }
    // "PRESSURE EXPONENT v"
    if (matchKeyword(value, "EXPONENT")) {
      if (int code = numberAt(2, v); code != 0)
        return code;
      h.Pexp = v;
      return 0;
    }
    bad = value;
    return kErrInvalidOption;
  }
  if (matchKeyword(key, "HEADLOSS")) {
    if (matchKeyword(value, "H-W"))
      h.Formflag = 0;
    else if (matchKeyword(value, "D-W"))
      h.Formflag = 1;
    else if (matchKeyword(value, "C-M"))
      h.Formflag = 2;
    else {
      bad = value;
      return kErrInvalidOption;
    }
    return 0;
  }
  if (matchKeyword(key, "HYDRAULICS")) {
    if (t.size() < 3)
      return kErrSyntax;
    if (matchKeyword(value, "USE"))
      h.HydFileMode = 1;
    else if (matchKeyword(value, "SAVE"))
      h.HydFileMode = 2;
    else {
      bad = value;
      return kErrInvalidOption;
    }
    h.HydFileName = std::string(t[2]);
    return 0;
  }
  if (matchKeyword(key, "QUALITY")) {
    if (t.size() < 2)
      return kErrSyntax;
    Quality& q = p_.qual;
    if (matchKeyword(value, "NONE")) {
      q.Qualflag = 0;
    } else if (matchKeyword(value, "CHEM")) {
      // The keyword names no chemical and takes no units: whatever follows it is not read.
      q.Qualflag = 1;
      q.ChemName = "Chemical";
      q.ChemUnits = "mg/L";
      return 0;
    } else if (matchKeyword(value, "AGE")) {
      q.Qualflag = 2;
    } else if (matchKeyword(value, "TRACE")) {
      q.Qualflag = 3;
      if (t.size() < 3)
        return kErrSyntax;
      q.TraceNode = findNode(p_.net, t[2]);
      if (q.TraceNode == 0) {
        bad = t[2];
        return kErrUndefinedTraceNode;
      }
      return 0;
    } else {
      q.Qualflag = 1;
      q.ChemName = std::string(value);
    }
    if (q.Qualflag == 1) {
      q.ChemUnits = "mg/L";
      if (t.size() > 2) {
        if (equalsIgnoreCase(t[2], "mg/L"))
          q.ChemUnits = "mg/L";
        else if (equalsIgnoreCase(t[2], "ug/L"))
          q.ChemUnits = "ug/L";
        else {
          bad = t[2];
          return kErrInvalidOption;
        }
      }
    }
    return 0;
  }
  if (matchKeyword(key, "MAP")) {
    if (t.size() < 2)
      return kErrSyntax;
    p_.MapFile = std::string(value);
    return 0;
  }
  if (matchKeyword(key, "VERIFY") || matchKeyword(key, "SEGMENTS"))
    return 0;
  if (matchKeyword(key, "UNBALANCED")) {
    if (matchKeyword(value, "STOP")) {
      h.ExtraIter = -1;
    } else if (matchKeyword(value, "CONTINUE")) {
      h.ExtraIter = 0;
      if (t.size() > 2) {
        if (int code = number(t[2], v, bad); code != 0)
          return code;
        h.ExtraIter = wholeNumber(v);
      }
    } else {
      bad = value;
      return kErrInvalidOption;
    }
    return 0;
  }
  if (matchKeyword(key, "PATTERN")) {
    if (t.size() < 2)
      return kErrSyntax;
    // A pattern that does not exist leaves the network without a default pattern.
    h.DefPat = findPattern(p_.net, value);
    defaultPatternGiven_ = true;
    return 0;
  }
  if (matchKeyword(key, "DEMAND")) {
    if (t.size() < 3)
      return kErrSyntax;
    if (matchKeyword(value, "MULTIPLIER")) {
      if (int code = numberAt(2, v); code != 0)
        return code;
      if (v <= 0.0) {
        bad = t[2];
        return kErrInvalidOption;
      }
      h.Dmult = v;
      return 0;
    }
    if (matchKeyword(value, "MODEL")) {
      if (matchKeyword(t[2], "DDA"))
        h.DemandModel = 0;
      else if (matchKeyword(t[2], "PDA"))
        h.DemandModel = 1;
      else {
        bad = t[2];
        return kErrInvalidOption;
      }
      return 0;
    }
    bad = value;
    return kErrInvalidOption;
  }
  if (matchKeyword(key, "MINIMUM")) {
    if (int code = numberAt(2, v); code != 0)
      return code;
    if (v < 0.0) {
      bad = t[2];
      return kErrInvalidOption;
    }
    h.Pmin = v;
    return 0;
  }
  if (matchKeyword(key, "REQUIRED")) {
    if (int code = numberAt(2, v); code != 0)
      return code;
    if (v < 0.0) {
      bad = t[2];
      return kErrInvalidOption;
    }
    // The required pressure must lie at least 0.1 above the minimum pressure.
    if (v < h.Pmin + 0.1) {
      bad = t[2];
      return kErrIllegalPdaLimits;
    }
    h.Preq = v;
    return 0;
  }
  if (matchKeyword(key, "EMITTER")) {
    if (matchKeyword(value, "EXPONENT") || matchKeyword(value, "EXPON")) {
      if (int code = numberAt(2, v); code != 0)
        return code;
      if (v <= 0.0) {
        bad = t[2];
        return kErrInvalidOption;
      }
      h.Qexp = 1.0 / v;
      return 0;
    }
    if (matchKeyword(value, "BACKFLOW")) {
      bool yes = true;
      if (t.size() < 3 || !yesNoToken(t[2], yes)) {
        bad = t.size() < 3 ? value : t[2];
        return kErrInvalidOption;
      }
      h.EmitBackFlag = yes;
      return 0;
    }
    bad = value;
    return kErrInvalidOption;
  }
  if (matchKeyword(key, "BACKFLOW")) {
    bool yes = true;
    if (t.size() < 3 || !yesNoToken(t[2], yes)) {
      bad = t.size() < 3 ? key : t[2];
      return kErrInvalidOption;
    }
    h.EmitBackFlag = yes;
    return 0;
  }
  if (matchKeyword(key, "SPECIFIC")) {
    if (int code = numberAt(2, v); code != 0)
      return code;
    if (v <= 0.0) {
      bad = t[2];
      return kErrInvalidOption;
    }
    h.SpGrav = v;
    return 0;
  }
  struct NumericOption {
    const char* keyword;
    double* target;
    bool positive;
  };
  double trials = h.MaxIter, checkfreq = h.CheckFreq, maxcheck = h.MaxCheck;
  const NumericOption numeric[] = {
      {"TRIALS", &trials, true},
      {"ACCURACY", &h.Hacc, true},
      {"HEADERROR", &h.HeadErrorLimit, false},
      {"FLOWCHANGE", &h.FlowChangeLimit, false},
      {"TOLERANCE", &p_.qual.Ctol, false},
      {"VISCOSITY", &viscosity_, true},
      {"DIFFUSIVITY", &diffusivity_, false},
      {"CHECKFREQ", &checkfreq, true},
      {"MAXCHECK", &maxcheck, true},
      {"DAMPLIMIT", &h.DampLimit, false},
  };
  for (const NumericOption& o : numeric) {
    if (!matchKeyword(key, o.keyword))
      continue;
    if (int code = numberAt(1, v); code != 0)
      return code;
    if (v < 0.0 || (o.positive && v == 0.0)) {
      bad = value;
      return kErrInvalidOption;
    }
    *o.target = v;
    h.MaxIter = wholeNumber(trials);
    h.CheckFreq = wholeNumber(checkfreq);
    h.MaxCheck = wholeNumber(maxcheck);
    return 0;
  }
  bad = {};
  return kErrSyntax;
}

int Reader::time(const Tokens& t, std::string_view& bad) {
  Times& tm = p_.times;
  const std::string_view key = t[0];
  bad = key;
  if (t.size() < 2)
    return kErrInvalidOption;
  if (matchKeyword(key, "STATISTIC")) {
    static constexpr const char* kStats[] = {"NONE", "AVERAGE", "MINIMUM", "MAXIMUM", "RANGE"};
    for (int j = 0; j < 5; ++j) {
      if (matchKeyword(t[1], kStats[j])) {
        tm.Tstatflag = j;
        return 0;
      }
    }
    if (matchKeyword(t[1], "AVG")) {
      tm.Tstatflag = 1;
      return 0;
    }
    bad = t[1];
    return kErrInvalidOption;
  }
  // Keyword, optional second keyword word, then value [unit].
  long* target = nullptr;
  std::size_t at = 1;
  if (matchKeyword(key, "DURATION"))
    target = &tm.Dur;
  else if (matchKeyword(key, "HYDRAULIC"))
    target = &tm.Hstep, at = 2;
  else if (matchKeyword(key, "QUALITY"))
    target = &tm.Qstep, at = 2;
  else if (matchKeyword(key, "RULE"))
    target = &tm.Rulestep, at = 2;
  else if (matchKeyword(key, "PATTERN")) {
    if (t.size() < 3)
      return kErrInvalidOption;
    if (matchKeyword(t[1], "TIME"))
      target = &tm.Pstep;
    else if (matchKeyword(t[1], "START"))
      target = &tm.Pstart;
    else
      return kErrInvalidOption;
    at = 2;
  } else if (matchKeyword(key, "REPORT")) {
    if (t.size() < 3)
      return kErrInvalidOption;
    if (matchKeyword(t[1], "TIME"))
      target = &tm.Rstep;
    else if (matchKeyword(t[1], "START"))
      target = &tm.Rstart;
    else
      return kErrInvalidOption;
    at = 2;
  } else if (matchKeyword(key, "START")) {
    target = &tm.Tstart;
    at = 2;
  } else {
    return kErrInvalidOption;
  }
  // The second keyword word may be left out ("START 6", "HYDRAULIC 1:00").
  if (t.size() <= at)
    at = t.size() - 1;
  if (at == 0)
    return kErrInvalidOption;
  const std::string_view unit = t.size() > at + 1 ? t[at + 1] : std::string_view{};
  const double seconds = parseTime(t[at], unit);
  if (seconds < 0.0 || seconds >= 2147483648.0)
    return kErrInvalidOption;
  *target = std::lround(seconds);
  qualityStepGiven_ = qualityStepGiven_ || target == &tm.Qstep;
  ruleStepGiven_ = ruleStepGiven_ || target == &tm.Rulestep;
  // A start clock time past midnight wraps round to the same day's time.
  if (target == &tm.Tstart)
    *target %= 86400;
  return 0;
}

int Reader::report(const Tokens& t, std::string_view, std::string_view& bad) {
  std::string command;
  for (std::string_view w : t) {
    if (!command.empty())
      command += ' ';
    command += std::string(w);
  }
  // NODES and LINKS lists add up across lines.
  if ((matchKeyword(t[0], "NODE") || matchKeyword(t[0], "LINK")) && t.size() > 1 &&
      !matchKeyword(t[1], "NONE") && !matchKeyword(t[1], "ALL")) {
    const bool nodes = matchKeyword(t[0], "NODE");
    for (std::size_t j = 1; j < t.size(); ++j) {
      const int index = nodes ? definedNode(t[j]) : definedLink(t[j]);
      if (index == 0) {
        bad = t[j];
        return nodes ? kErrUndefinedNode : kErrUndefinedLink;
      }
      std::vector<int>& list = nodes ? p_.rpt.nodesReported : p_.rpt.linksReported;
      if (std::find(list.begin(), list.end(), index) == list.end())
        list.push_back(index);
    }
    (nodes ? p_.rpt.Nodeflag : p_.rpt.Linkflag) = 2;
    return 0;
  }
  const int code = applyReportCommand(p_, command);
  if (code == kErrSyntax) {
    // Directives the toolkit does not use are kept, to be written back.
    p_.rpt.preserved.push_back(command);
    return 0;
  }
  if (code != 0) {
    bad = t.size() > 1 ? t[1] : t[0];
    return kErrInvalidOption;
  }
  return 0;
}

int Reader::coordinate(const Tokens& t, std::string_view& bad) {
  if (t.size() < 3)
    return kErrSyntax;
  const int i = nextDefinedNode(t[0]);
  if (i == 0)
    return 0;  // coordinates of unknown nodes are ignored
  double x = 0.0, y = 0.0;
  if (int code = number(t[1], x, bad); code != 0)
    return code;
  if (int code = number(t[2], y, bad); code != 0)
    return code;
  Node& n = p_.net.nodes[i];
  n.X = x;
  n.Y = y;
  n.HasCoord = true;
  return 0;
}

int Reader::vertex(const Tokens& t, std::string_view& bad) {
  if (t.size() < 3)
    return kErrSyntax;
  const int k = nextDefinedLink(t[0]);
  if (k == 0)
    return 0;
  double x = 0.0, y = 0.0;
  if (int code = number(t[1], x, bad); code != 0)
    return code;
  if (int code = number(t[2], y, bad); code != 0)
    return code;
  p_.net.links[k].Vertices.push_back({x, y});
  return 0;
}

int Reader::label(const Tokens& t) {
  if (t.size() < 3)
    return 0;
  Label l;
  if (!parseNumber(t[0], l.X) || !parseNumber(t[1], l.Y))
    return 0;
  l.text = std::string(t[2]);
  if (t.size() > 3)
    l.anchor = std::string(t[3]);
  p_.net.labels.push_back(l);
  return 0;
}

// Converts the values read in the user's units to internal units.
void Reader::convertUnits() {
  Project& p = p_;
  Network& net = p.net;
  Hydraul& h = p.hyd;
  if (!pressureGiven_)
    h.Pressflag = isUsFlowUnits(h.Flowflag) ? 0 : 2;
  // The reader holds the accuracy to 1e-5 at the finest.
  if (h.Hacc < 1.0e-5)
    h.Hacc = 1.0e-5;
  if (h.Formflag == 0)
    h.Hexp = 1.852;
  else
    h.Hexp = 2.0;
  // Values above a threshold are relative to water; smaller ones are absolute (m2/s in SI units).
  const double area = isUsFlowUnits(h.Flowflag) ? 1.0 : kMPerFt * kMPerFt;
  h.Viscos = viscosity_ > 1.0e-3 ? viscosity_ * kViscosity : viscosity_ / area;
  p.qual.Diffus = diffusivity_ > 1.0e-4 ? diffusivity_ * kDiffusivity : diffusivity_ / area;
  initUnits(p);
  const auto& u = p.Ucf;
  h.Pmin /= u[kPressure];
  h.Preq /= u[kPressure];
  h.HeadErrorLimit /= u[kHead];
  h.FlowChangeLimit /= u[kFlow];

  for (int i = 1; i <= net.Njuncs; ++i) {
    Node& n = net.nodes[i];
    n.El /= u[kElev];
    for (Demand& d : n.D)
      d.Base /= u[kDemand];
    // Per root psi in US flow units and per root metre in SI, whatever the pressure units.
    n.Ke = emitterToInternal(p, emitterCoeff_[i], emitterPressureFactor(p));
  }
  const double perDay = 1.0 / kSecPerDay;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    Tank& tk = net.tanks[t];
    Node& n = net.nodes[tk.Node];
    n.El /= u[kElev];
    tk.Kb = tk.Kb == kMissing ? globalKb_ * perDay : tk.Kb * perDay;
    if (n.Type == 1) {
      tk.A = 0.0;
      tk.H0 = tk.Hmin = tk.Hmax = n.El;
      continue;
    }
    tk.H0 = n.El + tk.H0 / u[kElev];
    tk.Hmin = n.El + tk.Hmin / u[kElev];
    tk.Hmax = n.El + tk.Hmax / u[kElev];
    const double diam = tk.A / u[kElev];
    tk.A = 3.14159265358979323846 * diam * diam / 4.0;
    tk.Vmin /= u[kVolume];
    if (tk.Vcurve == 0 && tk.Vmin == 0.0)
      tk.Vmin = tk.A * (tk.Hmin - n.El);
    updateTankVolumes(p, t);
  }
  // Wall coefficients keep the length units of the file (the quality solver converts them).
  const double wallUnits = 1.0;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    Link& l = net.links[k];
    if (l.Type <= 1) {
      if (l.Kc == kMissing)
        l.Kc = h.Formflag == 0 ? 130.0 : h.Formflag == 1 ? 0.0005 * 1000.0 * u[kElev] : 0.01;
      l.Len /= u[kLength];
      l.Diam /= u[kDiam];
      if (h.Formflag == 1)
        l.Kc /= 1000.0 * u[kElev];
      l.Km = 0.02517 * l.Km / (l.Diam * l.Diam * l.Diam * l.Diam);
      l.Kb = l.Kb == kMissing ? globalKb_ * perDay : l.Kb * perDay;
      l.Kw = l.Kw == kMissing ? globalKw_ * perDay * wallUnits : l.Kw * perDay * wallUnits;
      l.LeakArea *= u[kLength];
      l.LeakExpan *= u[kLength];
    } else if (isValve(l.Type)) {
      l.Diam /= u[kDiam];
      l.Km = 0.02517 * l.Km / (l.Diam * l.Diam * l.Diam * l.Diam);
      if (l.Type == 3 || l.Type == 4 || l.Type == 5)
        l.Kc /= u[kPressure];
      else if (l.Type == 6)
        l.Kc /= u[kFlow];
      l.Kb = l.Kw = 0.0;
    } else {
      l.Kb = l.Kw = 0.0;
    }
    l.InitSetting = l.Kc;
  }
  for (int c = 1; c <= net.Ncontrols(); ++c) {
    Control& ctl = net.controls[c];
    if (ctl.Node > 0) {
      const Node& n = net.nodes[ctl.Node];
      ctl.Grade = ctl.Node > net.Njuncs ? n.El + ctl.Grade / u[kElev] : n.El + ctl.Grade / u[kPressure];
    }
    const Link& l = net.links[ctl.Link];
    if (ctl.Setting != kMissing && isValve(l.Type)) {
      if (l.Type == 3 || l.Type == 4 || l.Type == 5)
        ctl.Setting /= u[kPressure];
      else if (l.Type == 6)
        ctl.Setting /= u[kFlow];
    }
  }
  p.qual.Kbulk = globalKb_ * perDay;
  p.qual.Kwall = globalKw_ * perDay * wallUnits;
}

void Reader::finishNetwork() {
  Project& p = p_;
  Network& net = p.net;
  // Time steps fit one another: the hydraulic step is no longer than the pattern and report steps,
  // and the quality and rule steps, a tenth of it unless the file gives them, are no longer than it.
  Times& tm = p.times;
  if (tm.Pstep <= 0)
    tm.Pstep = 3600;
  if (tm.Rstep <= 0)
    tm.Rstep = tm.Pstep;
  if (tm.Hstep <= 0)
    tm.Hstep = 3600;
  tm.Hstep = std::min({tm.Hstep, tm.Pstep, tm.Rstep});
  if (!qualityStepGiven_ || tm.Qstep <= 0)
    tm.Qstep = tm.Hstep / 10;
  if (!ruleStepGiven_ || tm.Rulestep <= 0)
    tm.Rulestep = tm.Hstep / 10;
  tm.Qstep = std::min(tm.Qstep, tm.Hstep);
  tm.Rulestep = std::min(tm.Rulestep, tm.Hstep);
  // Without a PATTERN option a pattern with ID "1" is the default pattern.
  if (!defaultPatternGiven_)
    p.hyd.DefPat = findPattern(net, "1");
  for (int i = 1; i <= net.Npats(); ++i) {
    if (net.patterns[i].F.empty())
      net.patterns[i].F.push_back(1.0);
  }
  // Pump curve types are worked out when the hydraulic solver opens; until
  // then a pump with a head curve counts as a custom-curve pump.
  for (int i = 1; i <= net.Npumps(); ++i) {
    Pump& pump = net.pumps[i];
    // The file's power is divided by the power unit factor, and the solver divides by it again:
    // an SI file's POWER P drives the pump with P / 0.7457 kW. EPANET 2.3 reads files so; power
    // set, read or saved through the API is the stored value, in the current units.
    pump.Power /= p.Ucf[kPower];
    pump.Ptype = pump.Hcurve > 0 ? kCustom : pump.Power > 0.0 ? kConstHp : kNoCurve;
  }

  setQualityNames(p.qual);
  // Efficiency and volume curves take the type of their use.
  for (int i = 1; i <= net.Npumps(); ++i) {
    if (net.pumps[i].Ecurve > 0)
      net.curves[net.pumps[i].Ecurve].Type = 2;
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    if (net.tanks[t].Vcurve > 0)
      net.curves[net.tanks[t].Vcurve].Type = 0;
  }
  initUnits(p);
}

}  // namespace

void setDefaults(Project& p) {
  p.hyd = Hydraul{};
  p.qual = Quality{};
  p.times = Times{};
  resetReportOptions(p);
  p.Title = {};
  p.MapFile.clear();
  p.BackdropText.clear();
  initUnits(p);
}

int readInputText(Project& p, std::string_view text) {
  Reader reader(p);
  return reader.run(text);
}

std::vector<InpStatement> readInpStatements(std::string_view text) {
  std::vector<InpStatement> statements;
  Section section = Section::None;
  for (const Line& line : splitLines(text)) {
    std::string_view body = line.body();
    const std::vector<std::string_view> t = splitTokens(body);
    if (t.empty())
      continue;
    if (t[0].front() == '[') {
      section = sectionOf(t[0]);
      if (section == Section::End)
        break;
      continue;
    }
    if (section == Section::Title || section == Section::Unknown)
      continue;
    InpStatement s;
    const std::string_view title = section == Section::None ? std::string_view{} : sectionTitle(section);
    if (title.size() > 2)
      s.section = std::string(title.substr(1, title.size() - 2));
    s.tokens.assign(t.begin(), t.end());
    const std::size_t first = body.find_first_not_of(" \t\r\n\v\f");
    const std::size_t last = body.find_last_not_of(" \t\r\n\v\f");
    s.text = std::string(body.substr(first, last - first + 1));
    s.line = line.number;
    statements.push_back(std::move(s));
  }
  return statements;
}

bool parseInpNumber(std::string_view token, double& value) {
  return parseNumber(token, value);
}

bool matchInpKeyword(std::string_view word, std::string_view keyword) {
  return matchKeyword(word, keyword);
}

int readInputFile(Project& p, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return kErrOpenInputFile;
  // A regular file in one read; what cannot seek (a pipe) a character at a time.
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size >= 0) {
    text.resize(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    in.read(text.data(), size);
    text.resize(static_cast<std::size_t>(in.gcount()));
  } else {
    in.clear();
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return readInputText(p, text);
}

}  // namespace velto::epanet
