#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velto::test {

// What one seed chose, for test messages and coverage checks.
struct GeneratedNetworkInfo {
  std::uint64_t seed = 0;
  std::string flowUnits;  // "CFS" ... "CMS"
  std::string headloss;   // "H-W", "D-W" or "C-M"
  bool pressureDriven = false;
  std::string quality;  // "CHEMICAL", "AGE" or "TRACE <node>"
  int junctions = 0;
  std::string fifoTank;  // the tank that mixes first in, first out, if any
};

struct GeneratedNetwork {
  GeneratedNetworkInfo info;
  std::string inpText;
};

// A well-posed input file from a seed (the same seed always gives the same text): a looped grid
// fed by a reservoir, four pump stations on their own reservoirs (one-point, three-point,
// multi-point and constant-power pumps, with speed patterns and efficiency curves), three tanks
// (one with a volume curve, one that can overflow), one valve of every type on a grid link of
// its own (the FCV from a feed of its own, the PBV to a branch of its own, so that no valve can
// drive water round a loop), check-valve pipes, pipe leakage, emitters, demand categories and patterns,
// simple controls and rules, energy prices, and quality data: every source type, every tank mixing model,
// bulk, wall and tank reactions. Flow units, the headloss formula, the demand model and the quality analysis
// vary with the seed so that consecutive seeds cover all of them. Every junction reaches the main reservoir
// through ordinary pipes that no control closes.
GeneratedNetwork generateNetwork(std::uint64_t seed);

// Writes the seed's network as `dir`/generated-<seed>.inp and returns the path.
std::filesystem::path writeGeneratedNetwork(std::uint64_t seed, const std::filesystem::path& dir);

}  // namespace velto::test
