#include "text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace velto::epanet {

namespace {
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
}  // namespace

std::vector<std::string_view> splitTokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  splitTokens(line, tokens);
  return tokens;
}

void splitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i]))
      ++i;
    if (i >= line.size())
      break;
    if (line[i] == '"') {
      const std::size_t start = ++i;
      while (i < line.size() && line[i] != '"')
        ++i;
      tokens.push_back(line.substr(start, i - start));
      if (i < line.size())
        ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && !isSpace(line[i]))
      ++i;
    tokens.push_back(line.substr(start, i - start));
  }
}

std::string_view firstToken(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isSpace(line[i]))
    ++i;
  if (i >= line.size())
    return {};
  if (line[i] == '"') {
    const std::size_t start = ++i;
    while (i < line.size() && line[i] != '"')
      ++i;
    return line.substr(start, i - start);
  }
  const std::size_t start = i;
  while (i < line.size() && !isSpace(line[i]))
    ++i;
  return line.substr(start, i - start);
}

bool matchKeyword(std::string_view word, std::string_view keyword) {
  if (word.size() < keyword.size() || keyword.empty())
    return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (upper(word[i]) != upper(keyword[i]))
      return false;
  }
  return true;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && matchKeyword(a, b);
}

bool parseNumber(std::string_view token, double& value) {
  if (token.empty() || token.size() > 64)
    return false;
  for (char c : token) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
          c == 'E')) {
      return false;
    }
  }
  // The common case without the C library's copy and locale: from_chars rounds correctly, as
  // strtod does, and takes the same texts but for a leading '+' and out-of-range values, which
  // strtod decides below.
  if (token.front() != '+') {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec == std::errc{} && end == token.data() + token.size()) {
      if (!std::isfinite(v))
        return false;
      value = v;
      return true;
    }
    if (ec == std::errc{} || ec == std::errc::invalid_argument)
      return false;
  }
  char buffer[65];
  token.copy(buffer, token.size());
  buffer[token.size()] = '\0';
  char* end = nullptr;
  const double v = std::strtod(buffer, &end);
  if (end != buffer + token.size() || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

double parseTime(std::string_view value, std::string_view unit) {
  double hours = 0.0;
  if (value.find(':') == std::string_view::npos) {
    double v = 0.0;
    if (!parseNumber(value, v))
      return -1.0;
    if (unit.empty())
      return v * 3600.0;
    if (matchKeyword(unit, "SEC"))
      return v;
    if (matchKeyword(unit, "MIN"))
      return v * 60.0;
    if (matchKeyword(unit, "HOU"))
      return v * 3600.0;
    if (matchKeyword(unit, "DAY"))
      return v * 86400.0;
    if (matchKeyword(unit, "AM") || matchKeyword(unit, "PM")) {
      hours = v;
    } else {
      return -1.0;
    }
  } else {
    double parts[3] = {0.0, 0.0, 0.0};
    int n = 0;
    std::size_t start = 0;
    while (start <= value.size()) {
      const std::size_t colon = value.find(':', start);
      const std::string_view part =
          value.substr(start, colon == std::string_view::npos ? colon : colon - start);
      // Parts after the seconds are ignored.
      if (n < 3) {
        if (!parseNumber(part, parts[n]))
          return -1.0;
        ++n;
      }
      if (colon == std::string_view::npos)
        break;
      start = colon + 1;
    }
    if (n < 2)
      return -1.0;
    hours = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    if (!unit.empty() && !matchKeyword(unit, "AM") && !matchKeyword(unit, "PM"))
      return -1.0;
  }
  // A clock time of 0 to 12:59 with AM or PM; 0 and 12 are both the hour after midnight or noon.
  if (matchKeyword(unit, "AM") || matchKeyword(unit, "PM")) {
    if (hours < 0.0 || hours >= 13.0)
      return -1.0;
    if (hours >= 12.0)
      hours -= 12.0;
    if (matchKeyword(unit, "PM"))
      hours += 12.0;
  }
  return hours * 3600.0;
}

std::string clockText(long seconds) {
  const long h = seconds / 3600;
  const long m = (seconds % 3600) / 60;
  const long s = seconds % 60;
  char buffer[48];
  if (s == 0) {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", h, m);
  } else {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", h, m, s);
  }
  return buffer;
}

std::string numberText(double value, int precision) {
  char buffer[64];
  if (precision <= 0) {
    // The shortest text that reads back as the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
  }
  std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
  return buffer;
}

std::string toUpper(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    c = upper(c);
  return s;
}

int wholeNumber(double value) {
  constexpr double kMost = static_cast<double>(std::numeric_limits<int>::max());
  constexpr double kLeast = static_cast<double>(std::numeric_limits<int>::min());
  if (std::isnan(value) || value <= kLeast)
    return std::numeric_limits<int>::min();
  if (value >= kMost)
    return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace velto::epanet
