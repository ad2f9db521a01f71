#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "json_value.h"

namespace velto::test {

// What one run of the reference engine's script gave: the parsed document, or why there is none.
struct ReferenceEngineResult {
  std::optional<Json> document;
  std::string error;  // node or epanet-js missing, the script failed (with its stderr), bad output
  bool ok() const { return document.has_value(); }
};

// Runs tests/reference/reference_engine.mjs with `arguments` (for example {"static", path,
// "--cmh"}) under the node found on PATH and parses what it printed. The runs of one test program
// go to one node process of the script's serve mode, each on a fresh instance of the engine; a run
// that fails there is run again in a process of its own, whose error is the one returned.
ReferenceEngineResult runReferenceEngine(const std::vector<std::string>& arguments);

// Runs several commands in one node process (the engine loads once); the document is an array
// holding one document per command, in order.
ReferenceEngineResult runReferenceEngineBatch(const std::vector<std::vector<std::string>>& commands);

// What native EPANET's driver (tools/epanet-native/epanet-native-run beside the shared networks)
// printed for one run: its records, and why there are none where it could not be run.
struct NativeEngineResult {
  int exitStatus = -1;
  std::string out;
  std::string error;  // the driver missing or not started
  bool ok() const { return error.empty() && exitStatus == 0; }
};

// The driver's path; it may not exist (a checkout without ../shared).
std::filesystem::path nativeEnginePath();

// Runs the driver with `arguments` (for example {"--all-steps", path}).
NativeEngineResult runNativeEngine(const std::vector<std::string>& arguments);

}  // namespace velto::test
