// Rule-based controls: reading the rule language (from an input file or
// EN_addrule) and writing it back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "project.h"

namespace velto::epanet {

// Reads rules one line of tokens at a time. A rule is complete when the next
// RULE line or the end comes; errors leave the rule out.
class RuleReader {
public:
  explicit RuleReader(Project& p) : p_(p) {}

  // Takes the tokens of one line; returns 0 or an error code (201, 202, 203,
  // 204, 221, 252, 215). After an error the rest of that rule is skipped.
  int line(const std::vector<std::string_view>& tokens);

  // Ends the rule under way; returns 0 or an error code.
  int finish();

  // Label of the rule being read (for messages).
  const std::string& currentLabel() const { return rule_.label; }
  int rulesAdded() const { return added_; }

private:
  enum class Clause { None, Rule, If, Then, Else, Priority };
  int premise(const std::vector<std::string_view>& t, int logop);
  int action(const std::vector<std::string_view>& t, bool isElse);

  Project& p_;
  Rule rule_;
  Clause clause_ = Clause::None;
  bool inRule_ = false;
  bool skipping_ = false;
  int added_ = 0;
};

// The status a rule action gives its link: a pipe has no setting, so a setting of 0 closes it and
// any other value opens it; -1 when the action sets a setting.
int actionStatus(const Network& net, const Action& a);

// Adds the rules of a text (lines separated by line feeds). Returns 0 or the
// first error code; a failed text adds nothing.
int addRulesFromText(Project& p, std::string_view text);

// The rule as text in the rule language (lines ending in "\n").
std::string ruleText(const Project& p, int ruleIndex);

}  // namespace velto::epanet
