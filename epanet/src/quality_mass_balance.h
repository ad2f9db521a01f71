// The mass balance of a water-quality run, shared by the single-species solver and the
// multi-species engine (one per species there).
#pragma once

namespace velto::epanet {

// Totals of the mass balance (quality * ft3).
struct QualityMassBalance {
  double initial = 0.0;
  double inflow = 0.0;
  double outflow = 0.0;
  double reacted = 0.0;
  double final = 0.0;
  // (final + outflow) / (initial + inflow + reacted); 1 for a run that loses nothing.
  double ratio() const;
};

}  // namespace velto::epanet
