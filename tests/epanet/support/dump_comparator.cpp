#include "dump_comparator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace velto::test {
namespace {

struct KeyRule {
  std::string_view key;
  Agreement agreement;
};

// The rule a key sets for every number below it (an inner key overrides an outer one).
constexpr std::array kKeyRules{
    // Codes and integers of every command.
    KeyRule{"open", Agreement::Exact}, KeyRule{"error", Agreement::Exact}, KeyRule{"code", Agreement::Exact},
    KeyRule{"unitCodes", Agreement::Exact}, KeyRule{"openH", Agreement::Exact},
    KeyRule{"initH", Agreement::Exact}, KeyRule{"closeH", Agreement::Exact},
    KeyRule{"solveH", Agreement::Exact}, KeyRule{"setQualType", Agreement::Exact},
    KeyRule{"openQ", Agreement::Exact}, KeyRule{"initQ", Agreement::Exact},
    KeyRule{"closeQ", Agreement::Exact}, KeyRule{"steps", Agreement::Exact}, KeyRule{"t", Agreement::Exact},
    KeyRule{"counts", Agreement::Exact}, KeyRule{"type", Agreement::Exact},
    KeyRule{"nodeTypes", Agreement::Exact}, KeyRule{"linkTypes", Agreement::Exact},
    KeyRule{"tanks", Agreement::Exact}, KeyRule{"pumps", Agreement::Exact},
    KeyRule{"nodes", Agreement::Exact}, KeyRule{"flowUnits", Agreement::Exact},
    KeyRule{"reportStart", Agreement::Exact}, KeyRule{"reportStep", Agreement::Exact},
    KeyRule{"duration", Agreement::Exact}, KeyRule{"times", Agreement::Exact},
    KeyRule{"optionCodes", Agreement::Exact}, KeyRule{"timeCodes", Agreement::Exact},
    KeyRule{"nodeCodes", Agreement::Exact}, KeyRule{"linkCodes", Agreement::Exact},
    KeyRule{"enabled", Agreement::Exact}, KeyRule{"pump", Agreement::Exact},
    KeyRule{"status", Agreement::Exact}, KeyRule{"state", Agreement::Exact},
    // Input data as the toolkit holds it (inside "nodes" and "links" too).
    KeyRule{"values", Agreement::Static}, KeyRule{"coord", Agreement::Static},
    KeyRule{"vertices", Agreement::Static}, KeyRule{"demands", Agreement::Static},
    KeyRule{"factors", Agreement::Static}, KeyRule{"points", Agreement::Static},
    KeyRule{"options", Agreement::Static}, KeyRule{"demandModel", Agreement::Static},
    KeyRule{"qualInfo", Agreement::Static}, KeyRule{"control", Agreement::Static},
    KeyRule{"rule", Agreement::Static}, KeyRule{"premises", Agreement::Static},
    KeyRule{"then", Agreement::Static}, KeyRule{"else", Agreement::Static},
    KeyRule{"setting", Agreement::Static},
    // Computed results.
    KeyRule{"head", Agreement::Head}, KeyRule{"pressure", Agreement::Head}, KeyRule{"level", Agreement::Head},
    KeyRule{"demand", Agreement::Flow}, KeyRule{"fullDemand", Agreement::Flow},
    KeyRule{"demandFlow", Agreement::Flow}, KeyRule{"demandDeficit", Agreement::Flow},
    KeyRule{"leakageFlow", Agreement::Flow}, KeyRule{"emitterFlow", Agreement::Flow},
    KeyRule{"volume", Agreement::Flow}, KeyRule{"flow", Agreement::Flow},
    KeyRule{"velocity", Agreement::Flow}, KeyRule{"headloss", Agreement::Flow},
    KeyRule{"leakage", Agreement::Flow}, KeyRule{"energy", Agreement::Flow},
    KeyRule{"efficiency", Agreement::Flow}, KeyRule{"quality", Agreement::Flow},
    KeyRule{"massBalance", Agreement::Ratio}, KeyRule{"deficientNodes", Agreement::Exact},
    KeyRule{"demandReduction", Agreement::Flow}, KeyRule{"leakageLoss", Agreement::Flow}};

// EN_getstatistic 0..7: iterations and convergence figures may differ; mass balance is a
// ratio; deficient nodes a count; demand reduction and leakage loss percentages.
constexpr std::array kStatisticRules{Agreement::Ignored, Agreement::Ignored, Agreement::Ignored,
                                     Agreement::Ignored, Agreement::Ratio,   Agreement::Exact,
                                     Agreement::Flow,    Agreement::Flow};

constexpr std::array kStepFields{"t", "run code", "time step", "next code"};

std::optional<Agreement> ruleOfKey(std::string_view key) {
  for (const KeyRule& rule : kKeyRules) {
    if (rule.key == key) {
      return rule.agreement;
    }
  }
  return std::nullopt;
}

struct Segment {
  std::string key;  // empty for an index
  std::size_t index = 0;
};

std::string numberText(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::string valueText(const Json& value) {
  if (value.isNumber()) {
    return numberText(value.asNumber());
  }
  std::string text = toJsonText(value);
  if (text.size() > 120) {
    text = text.substr(0, 117) + "...";
  }
  return text;
}

bool isNullish(const Json& value) {
  return value.isNull() || (value.isNumber() && std::isnan(value.asNumber()));
}

std::string textOrIndex(const Json& list, std::size_t i, const std::string& fallback) {
  if (!list.isArray() || i >= list.size()) {
    return fallback;
  }
  const Json item = list.at(i);
  return item.isString() ? "'" + item.asString() + "'" : valueText(item);
}

// Turns a path into words a reader of a test failure understands.
class Labeler {
public:
  explicit Labeler(const Json& reference) : doc_(reference) {}

  std::string describe(const std::vector<Segment>& path) const {
    if (path.empty()) {
      return "document";
    }
    const std::string& head = path[0].key;
    if (head == "reports" && path.size() >= 4) {
      return describeReport(path);
    }
    if ((head == "nodes" || head == "links") && path.size() >= 2) {
      return describeElement(path);
    }
    if (head == "steps" && path.size() >= 3) {
      const std::size_t i = path[1].index;
      const Json& steps = doc_["steps"];
      const std::string t =
          i < steps.size() && steps.at(i).isArray() ? textOrIndex(steps.at(i), 0, "?") : "?";
      const std::size_t f = path[2].index;
      return "step " + std::to_string(i) + " (t=" + t + ") " +
             (f < kStepFields.size() ? kStepFields[f] : "?");
    }
    if (head == "times" && path.size() == 2) {
      return "time parameter " + textOrIndex(doc_["timeCodes"], path[1].index, std::to_string(path[1].index));
    }
    if ((head == "options" || head == "statistics" || head == "counts") && path.size() == 2) {
      return head.substr(0, head.size() - 1) + " " + std::to_string(path[1].index);
    }
    return joined(path, 0);
  }

private:
  std::string describeReport(const std::vector<Segment>& path) const {
    const Json& reports = doc_["reports"];
    const std::size_t r = path[1].index;
    const std::string t = r < reports.size() ? valueText(reports.at(r)["t"]) : "?";
    const std::string& group = path[2].key;
    std::string where = "t=" + t + " " + group;
    if (path.size() >= 5) {
      where += " " + elementId(group, path[4].index);
    }
    return where + " " + path[3].key;
  }

  std::string elementId(const std::string& group, std::size_t k) const {
    const std::string index = "#" + std::to_string(k + 1);
    if (group == "node") {
      return textOrIndex(doc_["nodeIds"], k, index);
    }
    if (group == "link") {
      return textOrIndex(doc_["linkIds"], k, index);
    }
    const bool tank = group == "tank";
    const Json& list = doc_[tank ? "tanks" : "pumps"];
    if (k >= list.size() || !list.at(k).isNumber()) {
      return index;
    }
    const auto position = static_cast<std::size_t>(list.at(k).asNumber()) - 1;
    return textOrIndex(doc_[tank ? "nodeIds" : "linkIds"], position, index);
  }

  std::string describeElement(const std::vector<Segment>& path) const {
    const std::string& head = path[0].key;
    const Json& list = doc_[head];
    const std::size_t i = path[1].index;
    const Json element = i < list.size() ? list.at(i) : Json();
    const std::string id =
        element["id"].isString() ? "'" + element["id"].asString() + "'" : "#" + std::to_string(i + 1);
    std::string where = (head == "nodes" ? "node " : "link ") + id;
    if (path.size() == 4 && path[2].key == "values") {
      const Json& codes = doc_[head == "nodes" ? "nodeCodes" : "linkCodes"];
      return where + " value code " + textOrIndex(codes, path[3].index, "?");
    }
    return path.size() > 2 ? where + " " + joined(path, 2) : where;
  }

  static std::string joined(const std::vector<Segment>& path, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < path.size(); ++i) {
      if (path[i].key.empty()) {
        text += "[" + std::to_string(path[i].index) + "]";
      } else {
        text += (text.empty() ? "" : ".") + path[i].key;
      }
    }
    return text;
  }

  const Json& doc_;
};

class Comparer {
public:
  Comparer(const Json& reference, const Json& ours, const CompareOptions& options)
      : labeler_(reference), reference_(reference), ours_(ours), options_(options) {
    const Json& ids = reference["linkIds"];
    for (std::size_t k = 0; ids.isArray() && k < ids.size(); ++k) {
      const Json id = ids.at(k);
      if (id.isString() && std::find(options.unsettledLinks.begin(), options.unsettledLinks.end(),
                                     id.asString()) != options.unsettledLinks.end()) {
        unsettled_.push_back(k);
      }
      if (id.isString() && std::find(options.looseFlowLinks.begin(), options.looseFlowLinks.end(),
                                     id.asString()) != options.looseFlowLinks.end()) {
        looseFlows_.push_back(k);
      }
    }
    const Json& pumps = reference["pumps"];
    for (std::size_t p = 0; pumps.isArray() && p < pumps.size(); ++p) {
      const double link = pumps.at(p).numberOr(0.0);  // 1-based
      if (link >= 1.0 && std::find(unsettled_.begin(), unsettled_.end(),
                                   static_cast<std::size_t>(link) - 1) != unsettled_.end())
        unsettledPumps_.push_back(p);
    }
  }

  void compare(const Json& ref, const Json& ours, Agreement rule) {
    if (ref.isObject() && ours.isObject()) {
      compareObjects(ref, ours, rule);
    } else if (ref.isArray() && ours.isArray()) {
      compareArrays(ref, ours, rule);
    } else if ((ref.isNumber() || ref.isNull()) && (ours.isNumber() || ours.isNull())) {
      compareNumbers(isNullish(ref) ? NAN : ref.asNumber(), isNullish(ours) ? NAN : ours.asNumber(), rule);
    } else if (ref.isString() && ours.isString()) {
      if (ref.asString() != ours.asString()) {
        add(valueText(ref), valueText(ours));
      }
    } else if (ref.isBool() && ours.isBool()) {
      if (ref.asBool() != ours.asBool()) {
        add(valueText(ref), valueText(ours));
      }
    } else {
      add(valueText(ref), valueText(ours));
    }
  }

  DumpComparison result() { return std::move(result_); }

private:
  void compareObjects(const Json& ref, const Json& ours, Agreement rule) {
    for (const Json::Member& member : ref.members()) {
      if (member.first == "file") {
        continue;
      }
      path_.push_back({member.first, 0});
      const Json* other = ours.find(member.first);
      if (other == nullptr) {
        add(valueText(member.second), "(missing)");
      } else {
        compare(member.second, *other, ruleOfKey(member.first).value_or(rule));
      }
      path_.pop_back();
    }
    for (const Json::Member& member : ours.members()) {
      if (ref.find(member.first) == nullptr) {
        path_.push_back({member.first, 0});
        add("(missing)", valueText(member.second));
        path_.pop_back();
      }
    }
  }

  void compareArrays(const Json& ref, const Json& ours, Agreement rule) {
    const bool statistics = !path_.empty() && path_.back().key == "statistics";
    if (ref.size() != ours.size() && !(options_.stepTimesMayDiffer && inSteps())) {
      add(std::to_string(ref.size()) + " elements", std::to_string(ours.size()) + " elements");
    }
    const std::size_t n = std::min(ref.size(), ours.size());
    path_.push_back({std::string(), 0});
    if (ref.isNumbers() && ours.isNumbers()) {
      compareNumberArrays(ref.numbers(), ours.numbers(), n, statistics, rule);
    } else if (ref.isElements() && ours.isElements()) {
      // Compared where they are: a copy of each element (a whole report) costs more than comparing it.
      for (std::size_t i = 0; i < n; ++i) {
        path_.back().index = i;
        compare(ref.elements()[i], ours.elements()[i],
                statistics && i < kStatisticRules.size() ? kStatisticRules[i] : rule);
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        path_.back().index = i;
        compare(ref.at(i), ours.at(i), statistics && i < kStatisticRules.size() ? kStatisticRules[i] : rule);
      }
    }
    path_.pop_back();
  }

  // The elements of two arrays of numbers (the path ends at the element's index). What leaves an
  // element out depends on the path above it, the same for every element, and on its index, so
  // the path is read once: a reference run's document holds millions of these numbers.
  void compareNumberArrays(const Json::Numbers& ref, const Json::Numbers& ours, std::size_t n,
                           bool statistics, Agreement rule) {
    const bool stepTimes = options_.stepTimesMayDiffer && path_.size() >= 3 && inSteps();
    const std::vector<std::size_t>* unsettled = unsettledPositions();
    // With a deeper path the position that names the link is above the element and fixed.
    const bool unsettledByElement = path_.size() == 5;
    const bool unsettledFixed =
        unsettled != nullptr && !unsettledByElement && isUnsettled(*unsettled, path_[4].index);
    const bool stepCodes = options_.unsettledPumpWarnings && path_.size() == 3 && inSteps() && n >= 2;
    for (std::size_t i = 0; i < n; ++i) {
      path_.back().index = i;
      if ((stepTimes && (i == 0 || i == 2)) || unsettledFixed ||
          (unsettled != nullptr && unsettledByElement && isUnsettled(*unsettled, i)) ||
          (stepCodes && i == 1 && unsettledPumpWarning(ref[0], ref[1], ours[1]))) {
        continue;
      }
      checkNumbers(ref[i], ours[i], statistics && i < kStatisticRules.size() ? kStatisticRules[i] : rule);
    }
  }

  bool inSteps() const { return !path_.empty() && path_.front().key == "steps"; }

  // The "t" and "time step" fields of a step.
  bool isStepTime() const {
    return path_.size() >= 3 && inSteps() && (path_.back().index == 0 || path_.back().index == 2);
  }

  // Where the path is a report's link statuses, link flows or pump states: the unsettled links',
  // loose flows' or unsettled pumps' positions, whose element at path_[4] is left out; otherwise
  // none.
  const std::vector<std::size_t>* unsettledPositions() const {
    if (path_.size() < 5 || path_[0].key != "reports")
      return nullptr;
    if (path_[2].key == "link" && path_[3].key == "status")
      return &unsettled_;
    if (path_[2].key == "link" && path_[3].key == "flow")
      return &looseFlows_;
    if (path_[2].key == "pump" && path_[3].key == "state")
      return &unsettledPumps_;
    return nullptr;
  }

  // A step's run codes 4 and 0 (either way round) that an unsettled pump may explain: at a
  // reporting time one of them must be closed for want of head in the engine that warns.
  bool unsettledPumpWarning(double t, double referenceCode, double ourCode) const {
    constexpr double kPumpWarning = 4;
    if (unsettledPumps_.empty() ||
        !((referenceCode == kPumpWarning && ourCode == 0) || (referenceCode == 0 && ourCode == kPumpWarning)))
      return false;
    const Json& reports = (referenceCode == kPumpWarning ? reference_ : ours_)["reports"];
    for (std::size_t r = 0; reports.isElements() && r < reports.size(); ++r) {
      const Json& report = reports.elements()[r];
      if (report["t"].numberOr(NAN) != t)
        continue;
      const Json& states = report["pump"]["state"];
      return std::any_of(unsettledPumps_.begin(), unsettledPumps_.end(), [&](std::size_t p) {
        return states.isArray() && p < states.size() && states.at(p).numberOr(NAN) == 0.0;
      });
    }
    return true;
  }

  static bool isUnsettled(const std::vector<std::size_t>& positions, std::size_t index) {
    return std::find(positions.begin(), positions.end(), index) != positions.end();
  }

  // The status of an unsettled link in a report, the flow of a loose one, and the state of an
  // unsettled pump.
  bool isUnsettledStatus() const {
    const std::vector<std::size_t>* positions = unsettledPositions();
    return positions != nullptr && isUnsettled(*positions, path_[4].index);
  }

  void compareNumbers(double ref, double ours, Agreement rule) {
    if ((options_.stepTimesMayDiffer && isStepTime()) || isUnsettledStatus()) {
      return;
    }
    checkNumbers(ref, ours, rule);
  }

  // Two numbers that the path leaves in the comparison.
  void checkNumbers(double ref, double ours, Agreement rule) {
    if (options_.codesOnly &&
        (rule == Agreement::Head || rule == Agreement::Flow || rule == Agreement::Ratio)) {
      return;
    }
    if (!numbersAgree(rule, ref, ours)) {
      add(numberText(ref), numberText(ours));
    }
  }

  void add(std::string reference, std::string ours) {
    ++result_.total;
    if (result_.differences.size() < options_.maxListed) {
      result_.differences.push_back({labeler_.describe(path_), std::move(reference), std::move(ours)});
    }
  }

  Labeler labeler_;
  const Json& reference_;
  const Json& ours_;
  const CompareOptions& options_;
  std::vector<Segment> path_;
  std::vector<std::size_t> unsettled_;       // positions of the unsettled links
  std::vector<std::size_t> unsettledPumps_;  // and of those that are pumps, in the pump list
  std::vector<std::size_t> looseFlows_;      // positions of the links whose flows are loose
  DumpComparison result_;
};

}  // namespace

bool numbersAgree(Agreement agreement, double reference, double ours) {
  if (std::isnan(reference) || std::isnan(ours)) {
    return agreement == Agreement::Ignored || (std::isnan(reference) && std::isnan(ours));
  }
  if (std::isinf(reference) || std::isinf(ours)) {
    return agreement == Agreement::Ignored || reference == ours;
  }
  const double difference = std::fabs(reference - ours);
  switch (agreement) {
    case Agreement::Exact:
      return reference == ours;
    case Agreement::Head:
      return difference <= 0.001;
    case Agreement::Flow:
      return difference <= 0.01 + 0.001 * std::fabs(reference);
    case Agreement::Ratio:
      return difference <= 0.001;
    case Agreement::Static:
      return difference <= 1e-6 * std::max(std::fabs(reference), std::fabs(ours)) + 1e-12;
    case Agreement::Ignored:
      return true;
  }
  return false;
}

bool massBalanceHolds(double reference, double ours) {
  constexpr double kSlack = 1.0e-3;
  return !(std::fabs(reference - 1.0) <= kSlack) || std::fabs(ours - 1.0) <= kSlack;
}

std::string DumpComparison::report() const {
  if (total == 0) {
    return "the dumps agree";
  }
  std::string text = std::to_string(total) + " difference" + (total == 1 ? "" : "s");
  if (differences.size() < total) {
    text += " (first " + std::to_string(differences.size()) + ")";
  }
  text += ":";
  for (const DumpDifference& d : differences) {
    text += "\n  " + d.where + ": reference " + d.reference + ", ours " + d.ours;
  }
  return text;
}

DumpComparison compareDumps(const Json& reference, const Json& ours, const CompareOptions& options) {
  Comparer comparer(reference, ours, options);
  comparer.compare(reference, ours, Agreement::Static);
  return comparer.result();
}

}  // namespace velto::test
