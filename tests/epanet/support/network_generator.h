#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
// `variant` writes pressures in other units, sets a specific gravity, and can leave the rules out.
struct NetworkVariant {
  std::string pressureUnits;  // "PSI", "KPA", "METERS", "BAR", "FEET"; empty: PSI for US, METERS for SI
  double specificGravity = 1.0;
  bool rules = true;
  // In SI flow units the application runs a constant-power pump at the file's POWER in kW, the
  // reference at POWER / 0.7457 kW; without it the fourth pump follows the three-point curve.
  bool siConstantPowerPump = true;
};
GeneratedNetwork generateNetwork(std::uint64_t seed, const NetworkVariant& variant = {});

// Writes the seed's network as `dir`/generated-<seed>.inp and returns the path.
std::filesystem::path writeGeneratedNetwork(std::uint64_t seed, const std::filesystem::path& dir,
                                            const NetworkVariant& variant = {});

// A pressure unit of the seed's flow system and a specific gravity (1, 0.98 or 1.03), varying
// with the seed; rules kept.
NetworkVariant networkVariant(std::uint64_t seed);

// A small network of the situations where rounding and bookkeeping rules show, from a seed: a tank
// that empties within a hydraulic step and leaves the junction it feeds without a source, a leaky
// pipe, pressure-driven demand that falls short on high ground, a pump whose efficiency curve
// starts at no flow and no efficiency, and a pressure-reducing valve between stagnant nodes that
// carries a vanishing flow. Flow units, pressure units, specific gravity, the demand model and the
// time steps (some seeds a 1-minute hydraulic step with no rule step) vary with the seed.
GeneratedNetwork generateEdgeNetwork(std::uint64_t seed);

// Writes it as `dir`/edge-<seed>.inp and returns the path.
std::filesystem::path writeEdgeNetwork(std::uint64_t seed, const std::filesystem::path& dir);

// The seeds a differential test runs: 0 .. ciSeeds - 1 under CI, 0 .. n - 1 in the long mode
// that VELTO_DIFFERENTIAL_SEEDS=n asks for.
std::vector<int> differentialSeeds(int ciSeeds);

// Under CI one generated seed of each flow unit (the unit changes every third seed); in the long
// mode the first n seeds, as above.
std::vector<int> flowUnitSeeds();

}  // namespace velto::test
