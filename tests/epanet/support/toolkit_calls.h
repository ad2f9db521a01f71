#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "json_value.h"

struct VeltoEpanetProject;

namespace velto::test {

// Runs the scripted toolkit calls of tests/reference/reference_engine.mjs's "calls" command on
// our toolkit, one project for its lifetime, and answers each call as that script does (the
// calls and their answers are listed at its runCalls). Files the calls save go to `dir`.
class ToolkitCalls {
public:
  explicit ToolkitCalls(std::filesystem::path dir);
  ~ToolkitCalls();
  ToolkitCalls(const ToolkitCalls&) = delete;
  ToolkitCalls& operator=(const ToolkitCalls&) = delete;

  // The answers to a JSON array of calls.
  Json run(const Json& calls);
  Json call(const Json& c);

private:
  Json loop(bool quality, const Json& reads);
  Json ids();

  std::filesystem::path dir_;
  ::VeltoEpanetProject* ph_ = nullptr;
};

// Lists of calls (each a JSON array as text) answered by the reference engine, all in one of its
// processes, and by our toolkit, a project of its own for each (files the calls save go to `dir`):
// the calls and the two answers of each list, or `error` and none.
struct AnswersOfBoth {
  std::string error;
  std::vector<Json> calls, ours, theirs;
};
AnswersOfBoth answerOnBoth(const std::vector<std::string>& callLists, const std::filesystem::path& dir);

// The data lines of one section of a saved input file ("[PUMPS]"), blanks squeezed to one space.
Json sectionLines(const std::string& path, const std::string& section);

}  // namespace velto::test
