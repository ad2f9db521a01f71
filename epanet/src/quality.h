// The water-quality solver: moves parcels of water along pipes in the direction of flow
// (Lagrangian transport), mixes them at nodes and in tanks, adds what sources inject and lets
// them react, for a chemical, for water age or for the share of water from a trace node. It
// runs over the hydraulic periods of the project's hydraulics file.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "hydraulics_file.h"
#include "quality_mass_balance.h"
#include "quality_reactions.h"
#include "quality_segments.h"
#include "quality_tank.h"

namespace velto::epanet {

struct Network;
struct Project;

class QualitySolver {
public:
  // Starts a run over the project's hydraulics file (error 104 without one, 30x when it cannot
  // be read) or, `alongside` an open hydraulic run, over each solution that run publishes.
  int init(Project& p, bool alongside = false);
  // At a hydraulic time, loads the hydraulic period that starts there; gives the current time.
  int run(Project& p, long& t);
  // Advances to the next hydraulic time; gives the period's length, 0 at the end of the run.
  int next(Project& p, long& tstep);
  // Advances one quality step; gives the time left in the run, 0 at the end.
  int step(Project& p, long& tleft);

  // Whether a run has started (init succeeded), so that results can be read.
  bool started() const { return !nodeQual_.empty(); }
  long qualityTime() const { return qtime_; }
  void setQualityTime(long t) { qtime_ = t; }
  // The end of the loaded hydraulic period (its start for the last one).
  long hydraulicTime() const { return hnext_; }
  // The hydraulic period the run has reached, once one is loaded.
  const HydraulicPeriod* loadedPeriod() const { return periodLoaded_ ? &period_ : nullptr; }
  // The network size the run was started for (results of a since-edited network are stale).
  int nodeCount() const { return static_cast<int>(nodeQual_.size()) - 1; }
  int linkCount() const { return static_cast<int>(linkSegs_.size()) - 1; }
  double nodeQuality(int node) const { return nodeQual_[static_cast<std::size_t>(node)]; }
  double linkQuality(const Project& p, int link) const;
  // Every link's, link k's at out[k - 1], each equal to `linkQuality`'s.
  void linkQualities(const Project& p, double* out) const;
  // Mass a source adds per minute (mass units per minute) over the last step.
  double sourceMass(int node) const { return sourceMass_[static_cast<std::size_t>(node)]; }
  const QualityMassBalance& massBalance() const;
  // A link's reaction coefficients changed during the run: the links that react are listed again.
  void reactionsChanged() { reactingStale_ = true; }
  // A pipe's reaction rate (concentration per day, its size) over the last quality step: the mass
  // its water gained or lost in that step over its volume. 0 before a step and for other links.
  double linkReactionRate(const Project& p, int link) const;

private:
  // A link's quality from the water it holds; a link that holds none shows the mean of its ends.
  double linkQualityOf(const Project& p, std::size_t link, double volume, double mass) const;
  // use(k, volume, mass) for every link k in order, each sum taken front to back along the link's
  // parcels as `SegmentPool::totals` takes it.
  template <typename Use>
  void forEachLinkTotals(Use use) const {
    // A step's readers ask for every link's quality and for the stored mass: one walk serves both.
    const std::size_t links = linkSegs_.size();
    if (!totalsFresh_)
      sumLinkTotals();
    for (std::size_t k = 1; k < links; ++k)
      use(k, totalsVolume_[k], totalsMass_[k]);
  }
  void sumLinkTotals() const {
    const std::size_t links = linkSegs_.size();
    totalsVolume_.assign(links, 0.0);
    totalsMass_.assign(links, 0.0);
    for (std::size_t k = 1; k < links; ++k)
      pool_.totals(linkSegs_[k], totalsVolume_[k], totalsMass_[k]);
    totalsFresh_ = true;
  }

  void initState(const Project& p);
  void buildAdjacency(const Project& p);
  void initSegments(const Project& p);
  int loadPeriod(Project& p);
  int loadDuePeriod(Project& p);
  bool needsPeriod(const Project& p) const;
  void loadSolution(const Project& p);
  void takeLength(const Project& p);
  void applyFlows(const Project& p, bool first);
  bool flowPatternChanged(const Project& p, bool first);
  void listNodeLinks(int n);
  int loopEntry(const Project& p) const;
  void listReactingLinks(const Network& net);
  void updateWalls(const Project& p);
  void reactTank(int t, double kb, const BulkKinetics& kinetics, double dt);
  void orderNodes(const Project& p);
  void advance(Project& p, long dt);
  void react(const Project& p, double dt);
  // Each returns the mass the queue's water gained (negative: lost) in the step.
  double reactQueue(SegmentQueue& q, double kb, const BulkKinetics& kinetics, const WallReaction* wall,
                    double dt);
  double reactQueueFirstOrder(SegmentQueue& q, double kb, const WallReaction* wall, double dt);
  double reactValue(double c, double kb, const BulkKinetics& kinetics, const WallReaction* wall,
                    double dt) const;
  void transport(const Project& p, double dt);
  template <bool Age>
  void transportSteps(const Project& p, double dt);
  [[gnu::always_inline]] inline double mixPlainJunction(const Project& p, int n, double dt, double vin,
                                                        double massIn);
  double mixJunctionSlow(const Project& p, int n, double dt, double vin, double massIn) const;
  double mixOtherNode(const Project& p, int n, double dt, double vin, double vflow, double massIn,
                      double vout);
  double applySource(const Project& p, int n, double c, double dt, double vout);
  bool suppliesWater(int n) const;
  double sourceStrength(const Project& p, int n) const;
  double stagnantQuality(const Project& p, int n) const;
  double storedMass() const;

  HydraulicsFileReader reader_;
  bool alongside_ = false;  // runs along with the hydraulics rather than over their file
  int initError_ = 0;       // why the last init failed, 0 when it succeeded
  HydraulicPeriod period_;
  bool periodLoaded_ = false;
  long qtime_ = 0;  // quality time (s)
  long htime_ = 0;  // start of the loaded hydraulic period
  long hnext_ = 0;  // start of the next one
  bool lastPeriod_ = false;
  bool reactive_ = false;  // water age, or a chemical with a reaction coefficient somewhere
  bool moves_ = false;     // a constituent to react and carry (any quality but none)

  // Node -> incident links (compressed rows).
  std::vector<int> adjStart_, adjLink_;
  std::vector<int> order_;    // nodes in the direction of flow
  std::vector<int> scratch_;  // pending inflows of each node while ordering, -1 once ready
  std::vector<int> ready_;    // nodes ready to be ordered, the last first
  // Per node, at its place in the adjacency, its links by the pattern the nodes were last ordered
  // by (see listNodeLinks), kept from period to period and made again for the nodes whose links
  // changed.
  // A node's inflows are [begin, inEnd) of nodeLinkList_, its outflows [inEnd, outEnd): one
  // record and one run of the list per node, as the steps walk the nodes in the order of flow.
  struct NodeLinks {
    int begin = 0, inEnd = 0, outEnd = 0;
  };
  std::vector<NodeLinks> nodeLinks_;
  std::vector<int> nodeLinkList_;
  std::vector<int> nodeDown_;  // the downstream ends that the order waits on, from the node's place
  std::vector<int> downCount_, feedCount_;
  std::vector<char> stale_;      // per node: its lists await listNodeLinks
  std::vector<int> staleNodes_;  // the nodes marked so
  std::vector<int> dir_;         // link flow direction: 1 from N1 to N2, -1 back, 0 none
  std::vector<int> prevDir_;     // link flow direction in the period before, 0 if it stood
  std::vector<double> flow_;     // |link flow| (cfs) of the period, 0 below the no-flow threshold
  // |link flow| of the links that move water in the period: also those below the no-flow
  // threshold, which stay out of the node order and carry their flow from start to end node.
  std::vector<double> moveFlow_;
  std::vector<char> ages_;  // ordinary pipes: the only links whose water ages and reacts
  // The pipes with a reaction coefficient, which each step reacts and each period works out the
  // walls of: looking for them in the links' records every step cost more than reacting them, on
  // networks where few or none react.
  std::vector<int> reacting_;
  bool reactingStale_ = true;
  // Per link the mass its water gained in the last quality step, which lasted reactedStep_ s: the
  // report's reaction rate is that step's.
  std::vector<double> reacted_;
  double reactedStep_ = 0.0;
  // Each link's start and end node, beside the other per-link columns: the links' own records
  // are large, and every period's pass over them waited on memory.
  std::vector<int> linkN1_, linkN2_;
  // Upstream and downstream node of each link in the period (start and end node where its flow
  // is below the no-flow threshold), beside the links' records so that ordering the nodes walks
  // small arrays.
  std::vector<int> from_, to_;
  // Per link the direction it carries water in (0: none, 2: below the no-flow threshold) when the
  // nodes were last ordered; a period with the same pattern keeps the order and the nodes' lists.
  std::vector<int> orderedPattern_;
  std::vector<WallReaction> wall_;

  SegmentPool pool_;
  double ageClock_ = 0.0;    // water age: hours run so far (pipe parcels hold age - clock)
  double pipeVolume_ = 0.0;  // volume of all parcels in pipes, which age (ft3)
  std::vector<SegmentQueue> linkSegs_;
  std::vector<TankQuality> tanks_;
  std::vector<double> nodeQual_;
  std::vector<double> sourceMass_;
  std::vector<char> boosted_;  // nodes whose source acts in this run
  std::vector<char> kind_;     // plain junctions take a short way through each step
  mutable QualityMassBalance balance_;
  mutable bool finalStale_ = false;                        // balance_.final awaits a new sum
  mutable std::vector<double> totalsVolume_, totalsMass_;  // per link, for forEachLinkTotals
  mutable bool totalsFresh_ = false;  // they hold the parcels as they are (until init, run, next, step)
};

// Quality results the node and link getters give (the initial quality before a run).
double nodeQualityResult(const Project& p, int node);
double linkQualityResult(const Project& p, int link);
// Every link's `linkQualityResult`, link k's at out[k - 1].
void linkQualityResults(const Project& p, double* out);
double sourceMassResult(const Project& p, int node);
// A link's `QualitySolver::linkReactionRate` of a chemical's run, 0 without one.
double linkReactionRateResult(const Project& p, int link);
// The mass-balance ratio of the current or last quality run, 0 before one.
double qualityMassBalanceRatio(const Project& p);

}  // namespace velto::epanet
