// The multi-species water-quality engine: Lagrangian transport of every species along the
// pipes, mixing at nodes and in tanks, sources, and reactions integrated in every pipe segment
// and tank, over the hydraulic periods of a toolkit hydraulics file. One engine per open model;
// it holds no global state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hydraulics_file.h"
#include "msx_model.h"
#include "msx_solvers.h"
#include "quality_mass_balance.h"

namespace velto::epanet {
struct Project;
}

namespace velto::epanet::msx {

class Engine {
public:
  Engine(Project& p, Model model);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const Model& model() const { return model_; }
  // Threads the pipes' reactions share out among (1 by default); any number gives the same
  // results.
  void setThreads(int threads);
  Model& model() { return model_; }
  // Every piece of the water a pipe starts with a parcel of its own from the start of the next run,
  // in place of one parcel for all but the last for as long as they are alike: the same results,
  // more slowly (for the tests of that shortcut).
  void setStartingPiecesApart(bool apart);
  // Each pipe segment's equilibrium solved on its own after its integration, in place of side by
  // side with the segments integrated beside it: the same results, more slowly (for the tests of
  // that shortcut).
  void setEquilibriaOneByOne(bool oneByOne);
  // The reference's multi-species engine loses a two-compartment tank's stagnant zone in a step
  // in which the tank neither fills nor drains, so that its mixing zone drains alone from then on;
  // the single-species runs, native's and ours keep it. Set, ours loses it too: only for the tests
  // that show the reference's values are that fault's.
  void setStagnantZonesLostWhileStanding(bool lost);

  // Starts a run over the project's hydraulics file (kMsxErrNoHydraulics without one,
  // kMsxErrReadHydFile when it cannot be read). `save`: the mass balance is filled at the end.
  int init(bool save);
  // One water-quality step: the time reached and the time left (s); a step that fails gives the
  // time it set out for, and the time left from there.
  int step(double& t, double& tleft);
  bool initialized() const { return initialized_; }

  // Concentration at a node (wall species 0) or in a link, 1-based entity, 0-based species.
  double nodeQuality(int node, int species) const;
  double linkQuality(int link, int species) const;

  // The mass-balance ratios of the last run begun with the save flag, filled at its end.
  const std::vector<double>& massBalanceRatios() const { return ratios_; }
  // Per species, in the units of its concentration times ft3 of water (times Av for wall species).
  const std::vector<QualityMassBalance>& massBalance() const { return balance_; }

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Project& p_;
  Model model_;
  bool initialized_ = false;
  bool save_ = false;
  std::vector<double> ratios_;
  std::vector<QualityMassBalance> balance_;
};

}  // namespace velto::epanet::msx
