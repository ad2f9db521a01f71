#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "json_value.h"

namespace velto::test {

// How two numbers of a dump must agree, chosen by the key that holds them.
enum class Agreement {
  Exact,    // codes, statuses, counts, indices, times
  Head,     // heads, pressures, tank levels: within 0.001 in the network's units
  Flow,     // flows, demands, velocities, headlosses, volumes, energy, quality: 0.01 + 0.001 * |reference|
  Ratio,    // mass-balance ratio: within 0.001
  Static,   // input data: relative 1e-6 (float formatting only)
  Ignored,  // iteration counts and convergence figures, which may differ
};

// True when `ours` agrees with `reference` under the rule (NaN agrees only with NaN).
bool numbersAgree(Agreement agreement, double reference, double ours);

// A quality run's mass balance (the ratio of mass out and stored to mass in) must be within 1e-3
// of 1 whenever the reference's is, whatever else a known difference excuses: a run that loses or
// makes 0.1 % of its mass is a fault of ours.
bool massBalanceHolds(double reference, double ours);

struct DumpDifference {
  std::string where;      // e.g. "t=3600 node 'J1' head", "node '10' value code 17"
  std::string reference;  // the value as text
  std::string ours;
};

struct DumpComparison {
  std::vector<DumpDifference> differences;  // the first ones, in document order
  std::size_t total = 0;                    // all of them
  bool agrees() const { return total == 0; }
  // A readable list for a test message: "N differences (first M):" and one line each.
  std::string report() const;
};

struct CompareOptions {
  std::size_t maxListed = 20;
  // For ill-posed networks: compare codes, statuses and input data, not computed values.
  bool codesOnly = false;
  // For tank events on a rounding boundary, which the two engines place a second apart: the times
  // and lengths of the steps, and their number, are not compared; their codes and the reports at
  // the reporting times are.
  bool stepTimesMayDiffer = false;
  // Links on an island without a fixed head, whose status follows rounding noise: their statuses
  // (and a pump's state) in the reports are not compared.
  std::vector<std::string> unsettledLinks;
  // Links whose flows the solver leaves loose within its accuracy (a pipe and a valve side by side
  // whose split follows a near-zero flow's last bits in an earlier period): their flows in the
  // reports are not compared; their statuses, the nodes' heads and demands, and all else are.
  std::vector<std::string> looseFlowLinks;
  // With unsettled pumps at their shut-off head, whose residual flow's sign makes one engine warn
  // that a pump cannot deliver its head (run code 4) where the other warns of nothing (0): such a
  // pair of run codes is not a difference, save at a reporting time where no unsettled pump is
  // closed for want of head (state 0) in the engine that warns.
  bool unsettledPumpWarnings = false;
};

// Compares two dumps of one command (reference engine first, ours second) key for key. Texts,
// ids, types and counts must be identical; numbers agree by the rule of the key holding them;
// a getter refused on one side and not the other, or a missing key, is a difference. The input
// file path is not compared.
DumpComparison compareDumps(const Json& reference, const Json& ours, const CompareOptions& options = {});

}  // namespace velto::test
