#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velto::epanet
