#include "rules.h"

#include <cmath>

#include "error_codes.h"
#include "network.h"
#include "text.h"
#include "velto_epanet.h"

namespace velto::epanet {
namespace {

constexpr const char* kVariables[] = {"DEMAND",    "HEAD",     "GRADE",    "LEVEL", "PRESSURE",
                                      "FLOW",      "STATUS",   "SETTING",  "POWER", "TIME",
                                      "CLOCKTIME", "FILLTIME", "DRAINTIME"};
constexpr const char* kRelops[] = {"=", "<>", "<=", ">=", "<", ">", "IS", "NOT", "BELOW", "ABOVE"};
constexpr const char* kStatusWords[] = {"", "OPEN", "CLOSED", "ACTIVE"};

int objectOf(std::string_view w) {
  for (const char* k : {"NODE", "JUNCTION", "RESERVOIR", "TANK"}) {
    if (equalsIgnoreCase(w, k))
      return 6;
  }
  for (const char* k : {"LINK", "PIPE", "PUMP", "VALVE"}) {
    if (equalsIgnoreCase(w, k))
      return 7;
  }
  if (equalsIgnoreCase(w, "SYSTEM"))
    return 8;
  return 0;
}

int variableOf(std::string_view w) {
  for (int i = 0; i < 13; ++i) {
    if (equalsIgnoreCase(w, kVariables[i]))
      return i;
  }
  return -1;
}

int relopOf(std::string_view w) {
  for (int i = 0; i < 10; ++i) {
    if (equalsIgnoreCase(w, kRelops[i]))
      return i;
  }
  return -1;
}

int statusOf(std::string_view w) {
  for (int i = 1; i < 4; ++i) {
    if (equalsIgnoreCase(w, kStatusWords[i]))
      return i;
  }
  return 0;
}

bool isTimeVariable(int v) {
  return v == 9 || v == 10 || v == 11 || v == 12;
}

}  // namespace

int RuleReader::premise(const std::vector<std::string_view>& t, int logop) {
  // IF NODE id VARIABLE op value [units]  /  IF SYSTEM VARIABLE op value [units]
  if (t.size() < 5)
    return kErrSyntax;
  Premise pr;
  pr.logop = logop;
  pr.object = objectOf(t[1]);
  if (pr.object == 0)
    return kErrSyntax;
  std::size_t at = 2;
  if (pr.object != 8) {
    pr.index = pr.object == 6 ? findNode(p_.net, t[2]) : findLink(p_.net, t[2]);
    if (pr.index == 0)
      return pr.object == 6 ? kErrUndefinedNode : kErrUndefinedLink;
    at = 3;
  }
  if (t.size() < at + 3)
    return kErrSyntax;
  pr.variable = variableOf(t[at]);
  if (pr.variable < 0)
    return kErrSyntax;
  const bool systemVariable = pr.variable == 0 || pr.variable == 9 || pr.variable == 10;
  if ((pr.object == 8) != (systemVariable && pr.object == 8))
    return kErrSyntax;
  if (pr.object == 6 && (pr.variable == 5 || pr.variable == 6 || pr.variable == 7 || pr.variable == 8 ||
                         pr.variable == 9 || pr.variable == 10)) {
    return kErrSyntax;
  }
  if (pr.object == 7 && !(pr.variable == 5 || pr.variable == 6 || pr.variable == 7 || pr.variable == 8)) {
    return kErrSyntax;
  }
  if (pr.object == 8 && !systemVariable)
    return kErrSyntax;
  // IS and NOT compare like = and <>, BELOW and ABOVE like < and >.
  pr.relop = relopOf(t[at + 1]);
  if (pr.relop == 6)
    pr.relop = 0;
  else if (pr.relop == 7)
    pr.relop = 1;
  else if (pr.relop == 8)
    pr.relop = 4;
  else if (pr.relop == 9)
    pr.relop = 5;
  if (pr.relop < 0)
    return kErrSyntax;
  const std::string_view value = t[at + 2];
  const std::string_view unit = t.size() > at + 3 ? t[at + 3] : std::string_view{};
  if (pr.variable == 6) {
    pr.status = statusOf(value);
    if (pr.status == 0)
      return kErrSyntax;
    pr.value = kMissing;
  } else if (isTimeVariable(pr.variable)) {
    const double seconds = parseTime(value, unit);
    if (seconds < 0.0)
      return kErrIllegalNumber;
    pr.value = seconds;
  } else {
    double v = 0.0;
    if (!parseNumber(value, v))
      return kErrIllegalNumber;
    pr.value = v;
  }
  rule_.premises.push_back(pr);
  return 0;
}

int actionStatus(const Network& net, const Action& a) {
  if (a.setting == kMissing || net.links[a.link].Type != EN_PIPE)
    return a.status;
  return a.setting == 0.0 ? EN_R_IS_CLOSED : EN_R_IS_OPEN;
}

int RuleReader::action(const std::vector<std::string_view>& t, bool isElse) {
  // THEN LINK id STATUS|SETTING = value
  if (t.size() < 6)
    return kErrSyntax;
  if (objectOf(t[1]) != 7)
    return kErrSyntax;
  Action a;
  a.link = findLink(p_.net, t[2]);
  if (a.link == 0)
    return kErrUndefinedLink;
  const Link& link = p_.net.links[a.link];
  if (link.Type == 0)
    return kErrControlsCheckValve;
  if (!equalsIgnoreCase(t[4], "=") && !equalsIgnoreCase(t[4], "IS"))
    return kErrSyntax;
  if (equalsIgnoreCase(t[3], "STATUS")) {
    a.status = statusOf(t[5]);
    if (a.status == 0)
      return kErrSyntax;
    a.setting = kMissing;
  } else if (equalsIgnoreCase(t[3], "SETTING")) {
    double v = 0.0;
    if (!parseNumber(t[5], v))
      return kErrIllegalNumber;
    if (v < 0.0)
      return kErrIllegalNumber;
    a.status = -1;
    a.setting = v;
    a.status = actionStatus(p_.net, a);
    if (a.status > 0)
      a.setting = kMissing;
  } else {
    return kErrSyntax;
  }
  (isElse ? rule_.elseActions : rule_.thenActions).push_back(a);
  return 0;
}

int RuleReader::line(const std::vector<std::string_view>& t) {
  if (t.empty())
    return 0;
  const std::string_view key = t[0];
  if (equalsIgnoreCase(key, "RULE")) {
    int code = finish();
    if (code != 0)
      return code;
    if (t.size() < 2) {
      skipping_ = true;
      return kErrSyntax;
    }
    rule_ = Rule{};
    rule_.label = std::string(t[1]);
    inRule_ = true;
    skipping_ = false;
    clause_ = Clause::Rule;
    if (!validId(t[1])) {
      skipping_ = true;
      return kErrInvalidId;
    }
    return 0;
  }
  if (!inRule_ || skipping_)
    return skipping_ ? 0 : kErrMisplacedRuleClause;
  int code = 0;
  if (equalsIgnoreCase(key, "IF")) {
    if (clause_ != Clause::Rule)
      code = kErrMisplacedRuleClause;
    else {
      clause_ = Clause::If;
      code = premise(t, 2);  // an IF premise combines like AND
    }
  } else if (equalsIgnoreCase(key, "AND") || equalsIgnoreCase(key, "OR")) {
    const int logop = equalsIgnoreCase(key, "AND") ? 2 : 3;
    if (clause_ == Clause::If)
      code = premise(t, logop);
    else if (clause_ == Clause::Then && logop == 2)
      code = action(t, false);
    else if (clause_ == Clause::Else && logop == 2)
      code = action(t, true);
    else
      code = kErrMisplacedRuleClause;
  } else if (equalsIgnoreCase(key, "THEN")) {
    if (clause_ != Clause::If)
      code = kErrMisplacedRuleClause;
    else {
      clause_ = Clause::Then;
      code = action(t, false);
    }
  } else if (equalsIgnoreCase(key, "ELSE")) {
    if (clause_ != Clause::Then)
      code = kErrMisplacedRuleClause;
    else {
      clause_ = Clause::Else;
      code = action(t, true);
    }
  } else if (equalsIgnoreCase(key, "DISABLED") || equalsIgnoreCase(key, "ENABLED")) {
    rule_.isEnabled = equalsIgnoreCase(key, "ENABLED");
  } else if (equalsIgnoreCase(key, "PRIORITY")) {
    double v = 0.0;
    if (clause_ != Clause::Then && clause_ != Clause::Else)
      code = kErrMisplacedRuleClause;
    else if (t.size() < 2 || !parseNumber(t[1], v))
      code = kErrIllegalNumber;
    else {
      clause_ = Clause::Priority;
      rule_.priority = v;
    }
  } else {
    code = kErrSyntax;
  }
  if (code != 0)
    skipping_ = true;
  return code;
}

int RuleReader::finish() {
  if (!inRule_)
    return 0;
  inRule_ = false;
  if (skipping_) {
    skipping_ = false;
    return 0;
  }

  p_.net.rules.push_back(rule_);
  ++added_;
  return 0;
}

int addRulesFromText(Project& p, std::string_view text) {
  const std::size_t before = p.net.rules.size();
  RuleReader reader(p);
  int code = 0;
  std::size_t start = 0;
  while (start <= text.size() && code == 0) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (const std::size_t semi = line.find(';'); semi != std::string_view::npos)
      line = line.substr(0, semi);
    code = reader.line(splitTokens(line));
    start = end + 1;
  }
  if (code == 0)
    code = reader.finish();
  if (code != 0)
    p.net.rules.resize(before);
  return code;
}

namespace {

std::string premiseValueText(const Premise& pr) {
  if (pr.variable == 6)
    return kStatusWords[pr.status];
  if (isTimeVariable(pr.variable)) {
    // Whole seconds of TIME and CLOCKTIME read back exactly as a clock time; FILLTIME and
    // DRAINTIME take only a number, so they and anything else are decimal hours.
    const bool clockVariable = pr.variable == 9 || pr.variable == 10;
    if (clockVariable && pr.value >= 0.0 && pr.value == std::floor(pr.value) && pr.value < 2147483648.0) {
      return clockText(static_cast<long>(pr.value));
    }
    return numberText(pr.value / 3600.0);
  }
  return numberText(pr.value);
}

std::string objectWord(const Project& p, int object, int index, bool forPremise) {
  if (object == 8)
    return "SYSTEM";
  if (object == 6) {
    const int type = p.net.nodes[index].Type;
    return std::string(type == 0   ? "JUNCTION"
                       : type == 1 ? "RESERVOIR"
                                   : "TANK") +
           " " + p.net.nodes[index].ID;
  }
  const int type = p.net.links[index].Type;
  const char* word = type <= 1 ? "PIPE" : type == 2 ? "PUMP" : "VALVE";
  (void)forPremise;
  return std::string(word) + " " + p.net.links[index].ID;
}

std::string actionText(const Project& p, const Action& a) {
  std::string s = objectWord(p, 7, a.link, false);
  if (a.status > 0)
    return s + " STATUS = " + kStatusWords[a.status];
  return s + " SETTING = " + numberText(a.setting);
}

}  // namespace

std::string ruleText(const Project& p, int r) {
  const Rule& rule = p.net.rules[r];
  std::string s = "RULE " + rule.label + "\n";
  for (std::size_t i = 0; i < rule.premises.size(); ++i) {
    const Premise& pr = rule.premises[i];
    s += i == 0 ? "IF   " : pr.logop == 3 ? "OR   " : "AND  ";
    s += objectWord(p, pr.object, pr.index, true) + " " + kVariables[pr.variable] + " " + kRelops[pr.relop] +
         " " + premiseValueText(pr) + "\n";
  }
  bool first = true;
  for (const Action& a : rule.thenActions) {
    s += (first ? "THEN " : "AND  ") + actionText(p, a) + "\n";
    first = false;
  }
  first = true;
  for (const Action& a : rule.elseActions) {
    s += (first ? "ELSE " : "AND  ") + actionText(p, a) + "\n";
    first = false;
  }
  // A priority may only follow an action, so a rule the file gave no THEN clause keeps none.
  if (!rule.thenActions.empty())
    s += "PRIORITY " + numberText(rule.priority) + "\n";
  if (!rule.isEnabled)
    s += "DISABLED\n";
  return s;
}

}  // namespace velto::epanet
