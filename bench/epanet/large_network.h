#pragma once

#include <filesystem>
#include <string>

namespace velto::bench {

// A large looped network for whole-run benchmarks: a side x side grid of junctions on gently
// varying ground with a daily demand pattern, fed by a reservoir through a main, by a pumped
// second source, and by two tanks that fill and drain; over 24 hours, with a chemical that
// decays in the bulk flow and at the pipe walls. The same side always gives the same text.
std::string largeNetwork(int side);

// Writes largeNetwork(side) as `dir`/large-<side>.inp and returns the path.
std::filesystem::path writeLargeNetwork(int side, const std::filesystem::path& dir);

}  // namespace velto::bench
