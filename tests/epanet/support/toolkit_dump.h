#pragma once

#include <string>

#include "json_value.h"

namespace velto::test {

// How a quality dump chooses its analysis: the file's own settings, water age, a source trace
// from one node, or a chemical named "Chemical" in mg/L.
struct QualityMode {
  enum class Kind { FromFile, Age, Trace, Chemical };
  Kind kind = Kind::FromFile;
  std::string traceNode;  // for Trace
  // Steps along with the hydraulic run (EN_runH, EN_runQ, EN_nextH, EN_nextQ) instead of after
  // EN_solveH.
  bool alongsideHydraulics = false;
};

// The dumps of tests/reference/reference_engine.mjs, produced from our toolkit through its public
// header, call for call, so that the two documents compare key for key (the layout is documented at
// the top of that script). `cmh` switches the project to CMH and metres after opening it.
Json dumpStatic(const std::string& inpPath, bool cmh = false);
Json dumpHydraulics(const std::string& inpPath, bool cmh = false);
Json dumpQuality(const std::string& inpPath, const QualityMode& mode = {}, bool cmh = false);

// The ID of the file's first node of an EN_NodeType (EN_RESERVOIR, EN_TANK), empty when it has
// none or cannot be read.
std::string firstNodeOfType(const std::string& inpPath, int type);

// The reference script's arguments for the same dumps.
std::vector<std::string> referenceArguments(const std::string& command, const std::string& inpPath,
                                            const QualityMode& mode = {}, bool cmh = false);

}  // namespace velto::test
