// The statements of an input file as the toolkit's reader splits them, for programs that read a
// section the project API does not give back: one grammar for both readers.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velto::epanet {

struct InpStatement {
  std::string section;              // the section's keyword in capitals ("CONTROLS"); empty before any
  std::vector<std::string> tokens;  // never empty; quotes taken off
  std::string text;                 // the statement as written, comment cut, blanks trimmed
  int line = 0;                     // 1-based line of the file
};

// Every data statement before [END], in file order: lines split at line feeds and read in pieces
// of the reader's line length, cut at the first ';' outside quotes, split at blanks and tabs
// keeping quoted words whole. Section keywords match in any case, trailing text ignored. Title
// lines and the statements of an unknown section are left out.
std::vector<InpStatement> readInpStatements(std::string_view text);

// One statement as readInpStatements gives it, its views into the text read and its tokens valid
// only for the call that hands it over.
struct InpStatementView {
  std::string_view section;
  const std::vector<std::string_view>& tokens;
  std::string_view text;
  int line = 0;
};

// The statements of readInpStatements whose section is one of `sections` (all when empty), each
// handed to `visit` and none kept. `stop`, when given, is asked at every line; a yes ends the
// reading and the answer is false.
bool visitInpStatements(std::string_view text, std::span<const std::string_view> sections,
                        const std::function<void(const InpStatementView&)>& visit,
                        const std::function<bool()>& stop = {});

// A number as the reader takes it (decimal, exponent, no trailing text).
bool parseInpNumber(std::string_view token, double& value);

// True when `word` starts with `keyword`, in any case: how the reader matches keywords.
bool matchInpKeyword(std::string_view word, std::string_view keyword);

}  // namespace velto::epanet
