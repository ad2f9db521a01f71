#include "text.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto::epanet {

namespace {
// White space as isspace() takes it in the C locale: blank, \t, \n, \v, \f and \r.
bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
// Upper case as toupper() takes it in the C locale, whatever locale the application set: a-z only.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Past the white space at `i`: files pad their columns with runs of blanks, taken eight at a time.
const char* skipSpace(const char* i, const char* end) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020u;
  std::uint64_t w = 0;
  while (end - i >= 8 && (std::memcpy(&w, i, 8), w == kBlanks))
    i += 8;
  while (i != end && isSpace(*i))
    ++i;
  return i;
}

// Bit i set when byte i of the `n` (at most 64) at `p` is white space; the bits past `n` are set.
// Bytes up to `readable` may be read: where 64 are, the block is read in place, not copied.
std::uint64_t spaceMask(const char* p, std::size_t n, const char* readable) {
  if (n < 64 && readable - p >= 64)
    return spaceMask(p, 64, readable) | (~std::uint64_t{0} << n);
  char block[64];
  if (n < 64) {
    std::memset(block, ' ', sizeof block);
    std::memcpy(block, p, n);
    p = block;
  }
#if defined(__SSE2__)
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    // \t to \r: v - 9 is at most 4 as an unsigned byte
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(9));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(4)), shifted);
    const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
    mask |= std::uint64_t{bits} << (16 * k);
  }
  return mask;
#else
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < 64; ++k)
    mask |= std::uint64_t{isSpace(p[k])} << k;
  return mask;
#endif
}
}  // namespace

std::vector<std::string_view> splitTokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  splitTokens(line, tokens);
  return tokens;
}

namespace {
// The tokens of a line without double quotes, the maximal runs of other characters than white
// space, found from a bit mask of its white space 64 bytes at a time.
void splitPlainTokens(std::string_view line, std::vector<std::string_view>& tokens, const char* readable) {
  const char* const base = line.data();
  const std::size_t n = line.size();
  const char* start = nullptr;
  bool inToken = false;
  for (std::size_t offset = 0; offset < n; offset += 64) {
    const std::uint64_t space = spaceMask(base + offset, std::min<std::size_t>(64, n - offset), readable);
    unsigned from = 0;
    while (true) {
      const std::uint64_t wanted = (inToken ? space : ~space) & (~std::uint64_t{0} << from);
      if (wanted == 0)
        break;
      from = static_cast<unsigned>(std::countr_zero(wanted));
      const char* const at = base + offset + from;
      if (inToken)
        tokens.emplace_back(start, static_cast<std::size_t>(at - start));
      else
        start = at;
      inToken = !inToken;
    }
  }
  if (inToken)
    tokens.emplace_back(start, static_cast<std::size_t>(base + n - start));
}
}  // namespace

void splitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
  splitTokens(line, tokens, line.data() + line.size());
}

void splitTokens(std::string_view line, std::vector<std::string_view>& tokens, const char* readable) {
  tokens.clear();
  if (line.find('"') == std::string_view::npos) {
    splitPlainTokens(line, tokens, readable);
    return;
  }
  const char* i = line.data();
  const char* const end = i + line.size();
  while (true) {
    i = skipSpace(i, end);
    if (i == end)
      break;
    if (*i == '"') {
      const char* const start = ++i;
      while (i != end && *i != '"')
        ++i;
      tokens.emplace_back(start, static_cast<std::size_t>(i - start));
      if (i != end)
        ++i;
      continue;
    }
    const char* const start = i;
    while (i != end && !isSpace(*i))
      ++i;
    tokens.emplace_back(start, static_cast<std::size_t>(i - start));
  }
}

namespace {
constexpr std::string_view kQuotedOnly = " \t\n\v\f\r;";
}  // namespace

bool carriedAsToken(std::string_view text) {
  if (text.find_first_of("\n\r") != std::string_view::npos)
    return false;
  return text.find('"') == std::string_view::npos ||
         (text.front() != '"' && text.find_first_of(kQuotedOnly) == std::string_view::npos);
}

std::string fileToken(const std::string& text) {
  const bool bare = !text.empty() && (text.find_first_of(kQuotedOnly) == std::string::npos ||
                                      text.find('"') != std::string::npos);
  return bare ? text : "\"" + text + "\"";
}

std::size_t countTokens(std::string_view line, std::size_t most) {
  const char* i = line.data();
  const char* const end = i + line.size();
  std::size_t count = 0;
  while (count < most) {
    i = skipSpace(i, end);
    if (i == end)
      break;
    if (*i == '"') {
      ++i;
      while (i != end && *i != '"')
        ++i;
      if (i != end)
        ++i;
    } else {
      while (i != end && !isSpace(*i))
        ++i;
    }
    ++count;
  }
  return count;
}

std::string_view firstToken(std::string_view line) {
  const char* const end = line.data() + line.size();
  const char* i = skipSpace(line.data(), end);
  if (i == end)
    return {};
  const bool quoted = *i == '"';
  if (quoted)
    ++i;
  const char* const start = i;
  while (i != end && (quoted ? *i != '"' : !isSpace(*i)))
    ++i;
  return {start, static_cast<std::size_t>(i - start)};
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

namespace {
// The plain forms files mostly hold, [-]digits[.digits] with at most 19 digits, whose digits as
// an integer m hold in a double exactly (m <= 2^53) and with at most 22 decimals (10^22 is the
// largest power of ten a double holds exactly): then m / 10^decimals is one correctly rounded
// operation on exact operands, the very double from_chars and strtod give. False for every other
// text, which the general path reads.
bool plainDecimal(std::string_view token, double& value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
  const char* c = token.data();
  const char* const end = c + token.size();
  const bool negative = c != end && *c == '-';
  if (negative)
    ++c;
  std::uint64_t m = 0;
  int digits = 0;
  while (c != end && *c >= '0' && *c <= '9') {
    m = m * 10 + static_cast<std::uint64_t>(*c++ - '0');
    ++digits;
  }
  if (digits == 0)
    return false;
  int decimals = 0;
  if (c != end && *c == '.') {
    ++c;
    while (c != end && *c >= '0' && *c <= '9') {
      m = m * 10 + static_cast<std::uint64_t>(*c++ - '0');
      ++decimals;
    }
    if (decimals == 0)
      return false;
  }
  if (c != end || digits + decimals > 19 || m > kExact)
    return false;
  const double v = static_cast<double>(m) / kPowers[decimals];
  value = negative ? -v : v;
  return true;
}
}  // namespace

bool parseNumber(std::string_view token, double& value) {
  if (token.empty() || token.size() > 64)
    return false;
  if (plainDecimal(token, value))
    return true;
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
  const double hours = parseHours(value, unit);
  return hours < 0.0 ? -1.0 : hours * 3600.0;
}

long controlSeconds(double seconds) {
  constexpr long kLatest = 2147483647L;
  return seconds >= static_cast<double>(kLatest) ? kLatest : static_cast<long>(seconds);
}

double parseHours(std::string_view value, std::string_view unit) {
  double hours = 0.0;
  if (value.find(':') == std::string_view::npos) {
    double v = 0.0;
    if (!parseNumber(value, v))
      return -1.0;
    if (unit.empty())
      return v;
    if (matchKeyword(unit, "SEC"))
      return v / 3600.0;
    if (matchKeyword(unit, "MIN"))
      return v / 60.0;
    if (matchKeyword(unit, "HOU"))
      return v;
    if (matchKeyword(unit, "DAY"))
      return v * 24.0;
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
  return hours;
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
  // As printf's %.*g in the C locale, without the C library's locale look-ups.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return std::string(buffer, result.ptr);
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
