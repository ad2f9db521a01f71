// Reading the [OPTIONS], [TIMES] and [REPORT] sections.
#include "input_file_reader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "report.h"

namespace velto::epanet {

namespace {
// The place of the first of `keywords` that `word` matches, -1 for none.
template <std::size_t N>
int keywordIndex(std::string_view word, const char* const (&keywords)[N]) {
  for (std::size_t j = 0; j < N; ++j) {
    if (matchKeyword(word, keywords[j]))
      return static_cast<int>(j);
  }
  return -1;
}
}  // namespace

int InputFileReader::option(const Tokens& t, std::string_view& bad) {
  // Each keyword's option has its own step, tried in this order; any other takes one number.
  // Views, whose lengths are known: each line is matched against the keywords in turn.
  struct KeywordOption {
    std::string_view keyword;
    int (InputFileReader::*read)(const Tokens&, std::string_view&);
  };
  static constexpr KeywordOption kKeywordOptions[] = {
      {"UNITS", &InputFileReader::unitsOption},
      {"PRESSURE", &InputFileReader::pressureOption},
      {"HEADLOSS", &InputFileReader::headlossOption},
      {"HYDRAULICS", &InputFileReader::hydraulicsFileOption},
      {"QUALITY", &InputFileReader::qualityOption},
      {"MAP", &InputFileReader::mapOption},
      {"VERIFY", &InputFileReader::ignoredOption},
      {"SEGMENTS", &InputFileReader::ignoredOption},
      {"UNBALANCED", &InputFileReader::unbalancedOption},
      {"PATTERN", &InputFileReader::patternOption},
      {"DEMAND", &InputFileReader::demandOption},
      {"MINIMUM", &InputFileReader::minimumPressureOption},
      {"REQUIRED", &InputFileReader::requiredPressureOption},
      {"EMITTER", &InputFileReader::emitterOption},
      {"BACKFLOW", &InputFileReader::backflowOption},
      {"SPECIFIC", &InputFileReader::specificGravityOption},
  };
  for (const KeywordOption& o : kKeywordOptions) {
    if (matchKeyword(t[0], o.keyword))
      return (this->*o.read)(t, bad);
  }
  return numericOption(t, bad);
}

int InputFileReader::ignoredOption(const Tokens&, std::string_view&) {
  return 0;
}

// The number at t[j]; a line without it is a syntax error at its keyword.
int InputFileReader::optionNumber(const Tokens& t, std::size_t j, double& v, std::string_view& bad) const {
  if (t.size() <= j) {
    bad = t[0];
    return kErrSyntax;
  }
  return number(t[j], v, bad);
}

int InputFileReader::unitsOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view value = optionValue(t);
  static constexpr const char* kUnits[] = {"CFS", "GPM", "MGD", "IMGD", "AFD", "LPS",
                                           "LPM", "MLD", "CMH", "CMD",  "CMS"};
  // Files written for metric systems say SI, which the reference engine reads as litres per second.
  const std::string_view units = matchKeyword(value, "SI") ? std::string_view("LPS") : value;
  if (const int j = keywordIndex(units, kUnits); j >= 0) {
    h.Flowflag = j;
    return 0;
  }
  bad = value;
  return kErrInvalidOption;
}

int InputFileReader::pressureOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view value = optionValue(t);
  double v = 0.0;
  if (t.size() < 2)
    return kErrSyntax;
  static constexpr const char* kPress[] = {"PSI", "KPA", "METERS", "BAR", "FEET"};
  if (const int j = keywordIndex(value, kPress); j >= 0) {
    h.Pressflag = j;
    pressureGiven_ = true;
    return 0;
  }
  // "PRESSURE EXPONENT v"
  if (matchKeyword(value, "EXPONENT")) {
    if (int code = optionNumber(t, 2, v, bad); code != 0)
      return code;
    h.Pexp = v;
    return 0;
  }
  bad = value;
  return kErrInvalidOption;
}

int InputFileReader::headlossOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view value = optionValue(t);
  static constexpr const char* kFormulas[] = {"H-W", "D-W", "C-M"};
  const int j = keywordIndex(value, kFormulas);
  if (j < 0) {
    bad = value;
    return kErrInvalidOption;
  }
  h.Formflag = j;
  return 0;
}

int InputFileReader::hydraulicsFileOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view value = optionValue(t);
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

int InputFileReader::qualityOption(const Tokens& t, std::string_view& bad) {
  const std::string_view value = optionValue(t);
  Quality& q = p_.qual;
  // The keyword alone names no analysis (the reference reads it so, and writes it for a chemical
  // saved without a name).
  if (t.size() < 2) {
    q.Qualflag = 0;
    return 0;
  }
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
      else
        q.ChemUnits = std::string(t[2].substr(0, kMaxId));  // a label of the user's, as the API takes it
    }
  }
  return 0;
}

int InputFileReader::mapOption(const Tokens& t, std::string_view&) {
  const std::string_view value = optionValue(t);
  if (t.size() < 2)
    return kErrSyntax;
  p_.MapFile = std::string(value);
  return 0;
}

int InputFileReader::unbalancedOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view value = optionValue(t);
  double v = 0.0;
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

int InputFileReader::patternOption(const Tokens& t, std::string_view&) {
  Hydraul& h = p_.hyd;
  const std::string_view value = optionValue(t);
  if (t.size() < 2)
    return kErrSyntax;
  // A pattern that does not exist leaves the network without a default pattern.
  h.DefPat = findPattern(p_.net, value);
  defaultPatternGiven_ = true;
  return 0;
}

int InputFileReader::demandOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view value = optionValue(t);
  double v = 0.0;
  if (t.size() < 3)
    return kErrSyntax;
  if (matchKeyword(value, "MULTIPLIER")) {
    if (int code = optionNumber(t, 2, v, bad); code != 0)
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

int InputFileReader::minimumPressureOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  double v = 0.0;
  if (int code = optionNumber(t, 2, v, bad); code != 0)
    return code;
  if (v < 0.0) {
    bad = t[2];
    return kErrInvalidOption;
  }
  h.Pmin = v;
  return 0;
}

int InputFileReader::requiredPressureOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  double v = 0.0;
  if (int code = optionNumber(t, 2, v, bad); code != 0)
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

int InputFileReader::emitterOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view value = optionValue(t);
  double v = 0.0;
  if (matchKeyword(value, "EXPONENT") || matchKeyword(value, "EXPON")) {
    if (int code = optionNumber(t, 2, v, bad); code != 0)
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

int InputFileReader::backflowOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view key = t[0];
  bool yes = true;
  if (t.size() < 3 || !yesNoToken(t[2], yes)) {
    bad = t.size() < 3 ? key : t[2];
    return kErrInvalidOption;
  }
  h.EmitBackFlag = yes;
  return 0;
}

int InputFileReader::specificGravityOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  double v = 0.0;
  if (int code = optionNumber(t, 2, v, bad); code != 0)
    return code;
  if (v <= 0.0) {
    bad = t[2];
    return kErrInvalidOption;
  }
  h.SpGrav = v;
  return 0;
}

// The options that take one number.
int InputFileReader::numericOption(const Tokens& t, std::string_view& bad) {
  Hydraul& h = p_.hyd;
  const std::string_view key = t[0];
  const std::string_view value = optionValue(t);
  double v = 0.0;
  struct NumericOption {
    std::string_view keyword;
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
    if (int code = optionNumber(t, 1, v, bad); code != 0)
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

int InputFileReader::time(const Tokens& t, std::string_view& bad) {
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

int InputFileReader::report(const Tokens& t, std::string_view, std::string_view& bad) {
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

}  // namespace velto::epanet
