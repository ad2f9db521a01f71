#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text.h"

namespace velto::epanet {
namespace {

std::vector<std::string_view> plainSplit(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    if (i > start)
      tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// A line read inside a whole file: the bytes after it (here not white space) are never part of
// its tokens, whatever its length against the 64 bytes read at a time, and a line at the very
// end of the text splits as one on its own.
TEST(TextTokens, ALineInsideATextEndsWhereItEnds) {
  for (std::size_t length = 0; length <= 140; ++length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i)
      line += (i % 7 == 3 || i % 11 == 0) ? (i % 2 ? '\t' : ' ') : static_cast<char>('a' + i % 26);
    const std::string text = line + std::string(80, 'X');
    const std::string_view inText(text.data(), length);
    std::vector<std::string_view> tokens;
    splitTokens(inText, tokens, text.data() + text.size());
    EXPECT_EQ(tokens, plainSplit(inText)) << "length " << length;
    splitTokens(inText, tokens, text.data() + length);
    EXPECT_EQ(tokens, plainSplit(inText)) << "length " << length << " at the end";
  }
}

// Counting a line's tokens up to a bound gives what splitting it gives, on irregular lines of
// blanks, quotes and text.
TEST(TextTokens, CountingTokensAgreesWithSplittingThem) {
  std::mt19937_64 random(20270103);
  constexpr std::string_view kAlphabet = " \t\r\v\"\"ab;x1";
  std::uniform_int_distribution<std::size_t> letter(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int i = 0; i < 2000; ++i) {
    std::string line;
    for (int n = length(random); n > 0; --n)
      line += kAlphabet[letter(random)];
    const std::size_t tokens = splitTokens(line).size();
    for (std::size_t most = 0; most <= 7; ++most)
      ASSERT_EQ(countTokens(line, most), std::min(tokens, most)) << "[" << line << "] up to " << most;
  }
}

}  // namespace
}  // namespace velto::epanet
