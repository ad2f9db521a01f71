// Text helpers of the input reader and writer: tokens, keywords, numbers, times.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velto::epanet {

// The number of tokens splitTokens(line) gives, counted up to `most` at most.
std::size_t countTokens(std::string_view line, std::size_t most);
// The first token of splitTokens(line), empty when the line has none (or its first is "").
std::string_view firstToken(std::string_view line);

// Splits a line into tokens at white space; a double-quoted token keeps its
// blanks (without the quotes).
std::vector<std::string_view> splitTokens(std::string_view line);
// The same into `tokens` (cleared first), so that a reader of many lines reuses one vector.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens);
// The same for a line inside a larger text whose bytes may be read up to `readable` (its end or
// later): a reader of a whole file saves copying the short end of each line.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens, const char* readable);

// True when `text`, written as one token (in double quotes where it is empty or holds white space
// or ';'), reads back as itself. A text that holds '"' cannot be quoted: it reads back only bare,
// without white space or ';' and not opening with '"'; a line break ends any line.
bool carriedAsToken(std::string_view text);
// `text` as one token, quoted where it must be (see carriedAsToken).
std::string fileToken(const std::string& text);

// True when `word` starts with `keyword`, ignoring case (EPANET's keywords may
// be written in full or cut short to their first letters).
bool matchKeyword(std::string_view word, std::string_view keyword);

// Case-insensitive equality.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// Parses a whole token as a finite decimal number.
bool parseNumber(std::string_view token, double& value);

// Parses a time: decimal hours or h:mm[:ss], optionally followed by a unit
// token (SEC, MIN, HRS, DAY) or AM/PM for clock times. Returns hours, or
// -1 when the text is not a time.
double parseHours(std::string_view value, std::string_view unit);
// The same in seconds (3600 times the hours, as the reference works them out).
double parseTime(std::string_view value, std::string_view unit);

// A simple control's time from seconds, as the reference holds it: truncated (8:40 is 8.6667 h,
// 31,199 s) and at most the largest 32-bit time, which no run reaches (the caller refuses a
// negative time).
long controlSeconds(double seconds);

// Formats seconds as h:mm[:ss] ("1:30", "0:00:30", "24:00").
std::string clockText(long seconds);

// Formats a double with up to `precision` significant digits; with precision 0
// (the default) the shortest text that reads back as the same double.
std::string numberText(double value, int precision = 0);

std::string toUpper(std::string_view text);

// The whole part of a number as an int, held at the int's limits (converting a number an int
// cannot hold is undefined); not a number gives the int's least value, which no option takes.
int wholeNumber(double value);

}  // namespace velto::epanet
