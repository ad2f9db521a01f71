#pragma once

#include <filesystem>
#include <string>

namespace velto::test {

// A large looped network (whole-run benchmarks, and a mesh whose factor is dense enough for the
// solver's supernodes in the differential test): a side x side grid of junctions on gently
// varying ground with a daily demand pattern, fed by a reservoir through a main, by a pumped
// second source, and by two tanks that fill and drain; over `hours`, with a chemical that decays
// in the bulk flow and at the pipe walls. The same arguments always give the same text.
std::string meshNetwork(int side, int hours);

// Writes meshNetwork(side, hours) as `dir`/mesh-<side>-<hours>h.inp and returns the path.
std::filesystem::path writeMeshNetwork(int side, int hours, const std::filesystem::path& dir);

}  // namespace velto::test
