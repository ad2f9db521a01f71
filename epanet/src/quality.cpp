#include "quality.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "constants.h"
#include "error_codes.h"
#include "network.h"
#include "project.h"

namespace velto::epanet {

namespace {

constexpr double kTraceQuality = 100.0;
constexpr int kChem = 1;
constexpr int kAge = 2;
constexpr int kTrace = 3;
constexpr int kConcen = 0;
constexpr int kMass = 1;
constexpr int kSetpoint = 2;
constexpr int kFlowPaced = 3;
constexpr char kPlainJunction = 0;
constexpr char kOtherNode = 1;

double linkVolume(const Link& l) {
  if (l.Type != 1)
    return 0.0;  // pumps and valves hold no water; the reference carries check-valve pipes alike
  return kPi * l.Diam * l.Diam / 4.0 * l.Len;
}

double patternFactorAt(const Project& p, int pat, long t) {
  if (pat <= 0 || pat > p.net.Npats())
    return 1.0;
  const std::vector<double>& f = p.net.patterns[pat].F;
  if (f.empty() || p.times.Pstep <= 0)
    return 1.0;
  const long period = (t + p.times.Pstart) / p.times.Pstep;
  return f[static_cast<std::size_t>(period % static_cast<long>(f.size()))];
}

// Whether any pipe or tank has a reaction coefficient.
bool hasReactions(const Network& net) {
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (l.Type <= 1 && (l.Kb != 0.0 || l.Kw != 0.0))
      return true;
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    if (net.tanks[t].Kb != 0.0)
      return true;
  }
  return false;
}

}  // namespace

double QualityMassBalance::ratio() const {
  const double in = initial + inflow + std::max(reacted, 0.0);
  const double out = final + outflow - std::min(reacted, 0.0);
  if (in <= 0.0)
    return 1.0;
  return out / in;
}

int QualitySolver::init(Project& p, bool alongside) {
  totalsFresh_ = false;
  alongside_ = alongside;
  initError_ = alongside_ ? 0 : reader_.open(p);
  if (initError_ != 0)
    return initError_;
  buildAdjacency(p);
  initState(p);
  return 0;
}

void QualitySolver::buildAdjacency(const Project& p) {
  NodeLinkLists lists = nodeLinkLists(p.net);
  adjStart_ = std::move(lists.start);
  adjLink_ = std::move(lists.link);
}

void QualitySolver::initState(const Project& p) {
  const Network& net = p.net;
  const Quality& q = p.qual;
  const auto nodes = static_cast<std::size_t>(net.Nnodes()) + 1;
  const auto links = static_cast<std::size_t>(net.Nlinks()) + 1;
  nodeQual_.assign(nodes, 0.0);
  for (int n = 1; n <= net.Nnodes(); ++n) {
    // A trace starts from clean water, but tanks keep their initial quality (see initTank).
    // Without a constituent nothing moves and every node shows its initial quality all through,
    // as the reference's nodes do.
    if (q.Qualflag == kTrace)
      nodeQual_[n] = n == q.TraceNode ? kTraceQuality : 0.0;
    else
      nodeQual_[n] = net.nodes[n].C0;
  }
  sourceMass_.assign(nodes, 0.0);
  boosted_.assign(nodes, 0);
  kind_.assign(nodes, kOtherNode);
  for (int n = 1; n <= net.Nnodes(); ++n) {
    boosted_[n] = q.Qualflag == kChem && net.nodes[n].HasSource ? 1 : 0;
    if (n <= net.Njuncs && !boosted_[n] && !(q.Qualflag == kTrace && n == q.TraceNode))
      kind_[n] = kPlainJunction;
  }
  dir_.assign(links, 0);
  prevDir_.assign(links, 0);
  from_.assign(links, 0);
  to_.assign(links, 0);
  flow_.assign(links, 0.0);
  moveFlow_.assign(links, 0.0);
  ages_.assign(links, 0);
  for (int k = 1; k <= net.Nlinks(); ++k)
    ages_[k] = net.links[k].Type == 1 ? 1 : 0;
  reactingStale_ = true;
  reacted_.assign(links, 0.0);
  reactedStep_ = 0.0;
  linkN1_.assign(links, 0);
  linkN2_.assign(links, 0);
  for (int k = 1; k <= net.Nlinks(); ++k) {
    linkN1_[k] = net.links[k].N1;
    linkN2_[k] = net.links[k].N2;
  }
  wall_.assign(links, WallReaction{});
  pool_.clear();
  linkSegs_.assign(links, SegmentQueue{});
  tanks_.assign(static_cast<std::size_t>(net.Ntanks()) + 1, TankQuality{});
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    if (tk.A > 0.0)
      initTank(tanks_[t], pool_, tk.MixModel, tk.V0, tk.V1frac * tk.Vmax, net.nodes[tk.Node].C0);
  }
  reactive_ = q.Qualflag == kAge || (q.Qualflag == kChem && hasReactions(net));
  moves_ = q.Qualflag != 0;
  periodLoaded_ = false;
  lastPeriod_ = false;
  qtime_ = htime_ = hnext_ = 0;
  balance_ = QualityMassBalance{};
  ageClock_ = 0.0;
  pipeVolume_ = 0.0;
}

// A pipe starts full of the water of its end node; without a constituent, of clean water (the
// links carry none, as in the reference).
void QualitySolver::initSegments(const Project& p) {
  const Network& net = p.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    pool_.pushBack(linkSegs_[k], linkVolume(l), moves_ ? nodeQual_[l.N2] : 0.0, 0.0);
    pipeVolume_ += linkVolume(l);
  }
  balance_.initial = balance_.final = storedMass();
}

// The hydraulic run's current solution as a period; its length is known once EN_nextH has run.
void QualitySolver::loadSolution(const Project& p) {
  const HydraulicSolution& s = p.hsol;
  period_.time = s.Htime;
  period_.length = s.Hstep;
  if (!moves_)
    return;
  period_.demand = s.NodeDemand;
  period_.head = s.NodeHead;
  period_.flow = s.LinkFlow;
  period_.setting = s.LinkSetting;
  period_.status = s.LinkStatus;
}

int QualitySolver::loadPeriod(Project& p) {
  if (alongside_) {
    if (p.hsol.LinkFlow.empty())
      return kErrNoHydraulics;
    loadSolution(p);
  } else {
    // Its values are the network's hydraulic state at this time, which the getters read.
    if (!reader_.next(period_))
      return kErrReadHydraulicsFile;
    p.qualityHydraulics = true;
  }
  const bool first = !periodLoaded_;
  periodLoaded_ = true;
  htime_ = period_.time;
  hnext_ = period_.time + period_.length;
  // Over saved hydraulics the run ends at the duration: a period that the hydraulic run stepped
  // past it, to a reporting time, is the last, as in the reference.
  lastPeriod_ = period_.length <= 0 || (!alongside_ && hnext_ > p.times.Dur);
  if (period_.length < 0) {  // along with the hydraulics, before EN_nextH
    hnext_ = htime_;
    lastPeriod_ = false;
  }
  applyFlows(p, first);
  return 0;
}

// Takes up the period's flows: their directions, each node's links that carry water and the order
// of the nodes.
void QualitySolver::applyFlows(const Project& p, bool first) {
  const Network& net = p.net;
  totalsFresh_ = false;  // a reversed pipe sums its parcels the other way
  // Without a constituent nothing is moved: the flows' directions and the node order go unread.
  // The pipes are still filled, for the mass balance and the links' qualities.
  if (!moves_) {
    if (first)
      initSegments(p);
    return;
  }
  const int links = net.Nlinks();
  // Plain pointers: through the vectors, every store made the compiler reload their fields.
  const int* status = period_.status.data();
  const double* periodFlow = period_.flow.data();
  int* prevDir = prevDir_.data();
  int* dir = dir_.data();
  int* from = from_.data();
  int* to = to_.data();
  double* flow = flow_.data();
  double* moveFlow = moveFlow_.data();
  const int* n1 = linkN1_.data();
  const int* n2 = linkN2_.data();
  const bool chemical = p.qual.Qualflag == kChem;
  for (int k = 1; k <= links; ++k) {
    // A closed link carries nothing, whatever tiny flow the solver leaves in it.
    const bool closed = status[k] <= kClosed;
    const double q = closed ? 0.0 : periodFlow[k];
    const double size = std::abs(q);
    const int d = size < kStandingFlow ? 0 : (q > 0.0 ? 1 : -1);
    // Segments are kept from the downstream end: a flow that reverses from one period to the
    // next reverses them. A pipe that stood in between keeps their order, so that its water,
    // when it flows again the other way, leaves from the end that was downstream before: the
    // reference engine moves it so (a pipe closed by a control and opened against its old flow).
    if (d != 0 && prevDir[k] != 0 && d != prevDir[k])
      pool_.reverse(linkSegs_[k]);
    prevDir[k] = d;
    if (d != 0 || first)
      dir[k] = d;
    // A flow below the no-flow threshold stays out of the node order, yet the reference still
    // moves it from the link's start node to its end node, whichever way it runs, reading the
    // link's parcels in the order of its last flow.
    from[k] = d < 0 ? n2[k] : n1[k];
    to[k] = d < 0 ? n1[k] : n2[k];
    flow[k] = d == 0 ? 0.0 : size;
    moveFlow[k] = size;
  }
  // Only the pipes that react read their wall's reaction.
  if (chemical) {
    listReactingLinks(net);
    updateWalls(p);
  }
  // Where nothing in the network carries water, a vanishing flow carries nothing either; where
  // anything does, it carries water from its start node, a reservoir's too (a junction between a
  // pump at its shut-off head and a pipe takes the reservoir's water, as in the reference).
  bool anyFlow = false;
  for (int k = 1; k <= links && !anyFlow; ++k)
    anyFlow = flow[k] > 0.0;
  if (!anyFlow)
    std::fill(moveFlow + 1, moveFlow + links + 1, 0.0);
  if (first)
    initSegments(p);
  if (flowPatternChanged(p, first) || first)
    orderNodes(p);
}

// Whether the links that carry water, or their directions, differ from those the nodes were last
// ordered by. Only the lists of the nodes at either end of a link that changed are made again: a
// Net6 period changes about fifty of its 3,895 links, and laying out every node's links again each
// period took about 3 % of its run.
bool QualitySolver::flowPatternChanged(const Project& p, bool first) {
  const int links = p.net.Nlinks();
  const auto nodeSlots = static_cast<std::size_t>(p.net.Nnodes()) + 1;
  if (first) {
    // A new run (perhaps of an edited network): no link carries water yet, no node has a list.
    orderedPattern_.assign(static_cast<std::size_t>(links) + 1, 0);
    nodeLinks_.assign(nodeSlots, NodeLinks{});
    downCount_.assign(nodeSlots, 0);
    feedCount_.assign(nodeSlots, 0);
    nodeLinkList_.assign(adjLink_.size(), 0);
    nodeDown_.assign(adjLink_.size(), 0);
    stale_.assign(nodeSlots, 0);
  }
  const double* flow = flow_.data();
  const double* moveFlow = moveFlow_.data();
  const int* dir = dir_.data();
  int* ordered = orderedPattern_.data();
  const int* n1 = linkN1_.data();
  const int* n2 = linkN2_.data();
  char* stale = stale_.data();
  staleNodes_.clear();
  const auto markStale = [&](int n) {
    if (stale[n] == 0) {
      stale[n] = 1;
      staleNodes_.push_back(n);
    }
  };
  for (int k = 1; k <= links; ++k) {
    const int pattern = flow[k] > 0.0 ? dir[k] : (moveFlow[k] > 0.0 ? 2 : 0);
    if (pattern != ordered[k]) {
      ordered[k] = pattern;
      markStale(n1[k]);
      markStale(n2[k]);
    }
  }
  for (const int n : staleNodes_) {
    listNodeLinks(n);
    stale[n] = 0;
  }
  return !staleNodes_.empty();
}

// A node's links that carry water by the pattern the nodes are ordered by, each list in ascending
// link order as the adjacency holds them, at the node's place in the adjacency (no list is longer
// than the node's links), so that the mixing sums add in a fixed order: inflows (a link from the
// node to itself twice, once per end), outflows, the end nodes of the outflows that take part in
// the order (highest link first; a link below the no-flow threshold moves water but stays out of
// the order), and how many inflows the order waits for (a link from the node to itself once,
// which only a loop's entry releases).
void QualitySolver::listNodeLinks(int n) {
  const int begin = adjStart_[n];
  const int end = adjStart_[n + 1];
  const int* adj = adjLink_.data();
  const int* pattern = orderedPattern_.data();
  int* list = nodeLinkList_.data();
  int at = begin;
  int feeds = 0;
  for (int a = begin; a < end; ++a) {
    const int k = adj[a];
    if (pattern[k] == 0 || to_[k] != n)
      continue;
    list[at++] = k;
    const bool secondEnd = from_[k] == n && a > begin && adj[a - 1] == k;
    feeds += pattern[k] != 2 && !secondEnd ? 1 : 0;
  }
  const int inEnd = at;
  for (int a = begin; a < end; ++a) {
    const int k = adj[a];
    if (pattern[k] != 0 && to_[k] != n)
      list[at++] = k;
  }
  int* down = nodeDown_.data() + begin;
  int downs = 0;
  for (int j = at - 1; j >= inEnd; --j) {
    if (pattern[list[j]] != 2)
      down[downs++] = to_[list[j]];
  }
  nodeLinks_[n] = NodeLinks{begin, inEnd, at};
  downCount_[n] = downs;
  feedCount_[n] = feeds;
}

// Orders the nodes so that every node comes after the nodes that feed it (Kahn's method over a
// stack, as the reference engine orders them: the nodes without inflow are taken from the highest
// index down, and a node's downstream nodes are taken from its lowest link index up). Flow can run
// in a loop (a pump's recirculation, a valve that adds head, or a valve beside a pipe); the loop
// is then entered as the reference engine enters it (see loopEntry). The order depends only on
// which links carry water and their directions.
void QualitySolver::orderNodes(const Project& p) {
  const int nodes = p.net.Nnodes();
  scratch_.assign(feedCount_.begin(), feedCount_.end());
  // Every node is ordered once and made ready at most once: both lists fit in place, and plain
  // pointers spare the loop the vectors' reloads after each store.
  order_.resize(static_cast<std::size_t>(nodes));
  ready_.resize(static_cast<std::size_t>(nodes) + 1);
  int* pending = scratch_.data();
  int* ordered = order_.data();
  int* ready = ready_.data();
  const int* downStart = adjStart_.data();
  const int* downCount = downCount_.data();
  const int* down = nodeDown_.data();
  int readyCount = 0;
  const auto makeReadyAt = [&](int n) {
    pending[n] = -1;
    ready[readyCount++] = n;
  };
  // Without a branch per node: which nodes start ready follows no pattern a predictor learns.
  for (int n = 1; n <= nodes; ++n) {
    const bool start = pending[n] == 0;
    ready[readyCount] = n;
    readyCount += static_cast<int>(start);
    pending[n] = start ? -1 : pending[n];
  }
  int orderedCount = 0;
  while (orderedCount < nodes) {
    if (readyCount == 0) {
      // The loop's entry is looked for among the nodes ordered so far.
      order_.resize(static_cast<std::size_t>(orderedCount));
      const int entry = loopEntry(p);
      order_.resize(static_cast<std::size_t>(nodes));
      ordered = order_.data();
      makeReadyAt(entry);
    }
    const int n = ready[--readyCount];
    ordered[orderedCount++] = n;
    // The bounds in locals: the counts' stores might alias them, as far as the compiler knows.
    const int* next = down + downStart[n];
    const int* nextEnd = next + downCount[n];
    for (; next < nextEnd; ++next) {
      const int m = *next;
      if (pending[m] > 0 && --pending[m] == 0)
        makeReadyAt(m);
    }
  }
}

// The node a loop is entered by: looking back from the node ordered last, the first node still
// waiting at the other end of one of its links, flowing or not, the node's links taken from the
// highest index down; when no ordered node has such a neighbour, the lowest-index node still
// waiting.
int QualitySolver::loopEntry(const Project& p) const {
  for (auto m = order_.rbegin(); m != order_.rend(); ++m) {
    for (int a = adjStart_[*m + 1] - 1; a >= adjStart_[*m]; --a) {
      const int k = adjLink_[static_cast<std::size_t>(a)];
      const int other = p.net.links[k].N1 == *m ? p.net.links[k].N2 : p.net.links[k].N1;
      if (scratch_[static_cast<std::size_t>(other)] > 0)
        return other;
    }
  }
  for (int n = 1; n <= p.net.Nnodes(); ++n) {
    if (scratch_[static_cast<std::size_t>(n)] > 0)
      return n;
  }
  return 0;
}

bool QualitySolver::needsPeriod(const Project& p) const {
  if (alongside_)
    return !periodLoaded_ || p.hsol.Htime != htime_;
  return !periodLoaded_ || (qtime_ >= hnext_ && !lastPeriod_);
}

// Along with the hydraulics, a period's length comes with the EN_nextH that follows its EN_runH.
void QualitySolver::takeLength(const Project& p) {
  if (!alongside_ || period_.length >= 0 || p.hsol.Htime != htime_ || p.hsol.Hstep < 0)
    return;
  period_.length = p.hsol.Hstep;
  hnext_ = htime_ + period_.length;
  lastPeriod_ = period_.length <= 0;
  // The rules act while EN_nextH looks for the end of the period: a link they close carries no
  // water over the period already, as in the reference engine.
  const std::vector<int>& after = p.hsol.StepEndStatus;
  if (after.size() == period_.status.size() && after != period_.status) {
    period_.status = after;
    applyFlows(p, false);
  }
}

// Loads the hydraulic period the run has reached, if it is not loaded yet.
int QualitySolver::loadDuePeriod(Project& p) {
  // A run whose start failed is not stepped: its state is missing, or another network's.
  if (initError_ != 0)
    return initError_;
  return needsPeriod(p) ? loadPeriod(p) : 0;
}

int QualitySolver::run(Project& p, long& t) {
  totalsFresh_ = false;
  if (int code = loadDuePeriod(p); code != 0)
    return code;
  t = qtime_;
  return 0;
}

int QualitySolver::next(Project& p, long& tstep) {
  totalsFresh_ = false;
  tstep = 0;
  // No step before EN_runQ has taken up the first period.
  if (!periodLoaded_ && initError_ == 0)
    return 0;
  if (int code = loadDuePeriod(p); code != 0)
    return code;
  takeLength(p);
  if (lastPeriod_ || period_.length < 0)
    return 0;
  tstep = hnext_ - qtime_;
  advance(p, tstep);
  return 0;
}

// A step ends at the next hydraulic time, so that stepping reaches every reporting time. The
// reference's step instead keeps its full length across a hydraulic time (it takes up the new
// flows on the way), so its qualities after such a step differ from its own EN_nextQ's and ours.
int QualitySolver::step(Project& p, long& tleft) {
  totalsFresh_ = false;
  tleft = 0;
  if (int code = loadDuePeriod(p); code != 0)
    return code;
  takeLength(p);
  if (lastPeriod_ || period_.length < 0)
    return 0;
  const long qstep = p.times.Qstep > 0 ? p.times.Qstep : hnext_ - qtime_;
  advance(p, std::min(qstep, hnext_ - qtime_));
  tleft = std::max(p.times.Dur - qtime_, 0L);
  if (tleft == 0 && qtime_ < hnext_)
    tleft = hnext_ - qtime_;
  return 0;
}

void QualitySolver::advance(Project& p, long dt) {
  const long qstep = p.times.Qstep > 0 ? p.times.Qstep : dt;
  while (dt > 0) {
    const long d = std::min(qstep, dt);
    if (moves_) {
      react(p, static_cast<double>(d));
      transport(p, static_cast<double>(d));
    }
    qtime_ += d;
    dt -= d;
  }
  finalStale_ = true;
  totalsFresh_ = false;
}

const QualityMassBalance& QualitySolver::massBalance() const {
  // The stored mass is summed only when asked for: it visits every parcel.
  if (finalStale_) {
    balance_.final = storedMass();
    finalStale_ = false;
  }
  return balance_;
}

double QualitySolver::reactValue(double c, double kb, const BulkKinetics& kinetics, const WallReaction* wall,
                                 double dt) const {
  double rate = bulkRate(c, kb, kinetics);
  if (wall != nullptr)
    rate += wallRate(c, *wall);
  return std::max(c + rate * dt, 0.0);
}

double QualitySolver::reactQueue(SegmentQueue& q, double kb, const BulkKinetics& kinetics,
                                 const WallReaction* wall, double dt) {
  double queueReacted = 0.0;
  pool_.forEachRun(q, [&](Segment* s, int count) {
    for (Segment* end = s + count; s < end; ++s) {
      const double c = reactValue(s->c, kb, kinetics, wall, dt);
      const double mass = (c - s->c) * s->v;
      balance_.reacted += mass;
      queueReacted += mass;
      s->c = c;
    }
  });
  return queueReacted;
}

// First-order bulk decay (or growth) without a limiting concentration, and a first-order wall or
// none: what most files ask for. The rates of bulkRate and wallRate, worked out once for the pipe
// and then the same operations in the same order for each parcel, so the results are those of
// the general path; the calls and tests per parcel were most of a small reacting file's run.
double QualitySolver::reactQueueFirstOrder(SegmentQueue& q, double kb, const WallReaction* wall, double dt) {
  const bool bulk = kb != 0.0;
  const bool walls = wall != nullptr;
  bool wallOn = false;
  double twoK = 0.0;
  double radius = 1.0;
  if (walls && wall->kw != 0.0 && wall->radius > 0.0) {
    twoK = 2.0 * firstOrderWallCoefficient(*wall);
    radius = wall->radius;
    wallOn = true;
  }
  double reacted = balance_.reacted;
  double queueReacted = 0.0;
  pool_.forEachRun(q, [&](Segment* s, int count) {
    for (Segment* end = s + count; s < end; ++s) {
      const double c0 = s->c;
      double rate = bulk ? kb * std::max(c0, 0.0) : 0.0;
      if (walls)
        rate += wallOn ? twoK * c0 / radius : 0.0;
      const double c = std::max(c0 + rate * dt, 0.0);
      const double mass = (c - c0) * s->v;
      reacted += mass;
      queueReacted += mass;
      s->c = c;
    }
  });
  balance_.reacted = reacted;
  return queueReacted;
}

void QualitySolver::react(const Project& p, double dt) {
  const Network& net = p.net;
  const Quality& q = p.qual;
  if (q.Qualflag == kTrace)
    return;
  if (q.Qualflag == kAge) {
    // Pipe parcels hold their age less the clock, so one addition ages them all.
    const double hours = dt / 3600.0;
    ageClock_ += hours;
    balance_.reacted += hours * pipeVolume_;
    const BulkKinetics zeroOrder{0.0, 0.0};
    for (int t = 1; t <= net.Ntanks(); ++t)
      reactTank(t, hours / dt, zeroOrder, dt);
    return;
  }
  const BulkKinetics bulk{q.BulkOrder, q.Climit};
  // Coefficients changed since the period began take effect now, their walls' too.
  if (reactingStale_) {
    listReactingLinks(net);
    updateWalls(p);
  }
  const bool firstOrder = bulk.order == 1.0 && bulk.climit == 0.0;
  reactedStep_ = dt;
  for (const int k : reacting_) {
    if (firstOrder && wall_[k].order != 0.0)
      reacted_[k] = reactQueueFirstOrder(linkSegs_[k], net.links[k].Kb, &wall_[k], dt);
    else
      reacted_[k] = reactQueue(linkSegs_[k], net.links[k].Kb, bulk, &wall_[k], dt);
  }
  const BulkKinetics tank{q.TankOrder, q.Climit};
  for (int t = 1; t <= net.Ntanks(); ++t) {
    if (net.tanks[t].Kb != 0.0)
      reactTank(t, net.tanks[t].Kb, tank, dt);
  }
}

void QualitySolver::listReactingLinks(const Network& net) {
  if (!reactingStale_)
    return;
  reacting_.clear();
  // A link that no longer reacts has no last step's reaction.
  std::fill(reacted_.begin(), reacted_.end(), 0.0);
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (ages_[k] && (l.Kb != 0.0 || l.Kw != 0.0))
      reacting_.push_back(k);
  }
  reactingStale_ = false;
}

void QualitySolver::updateWalls(const Project& p) {
  for (const int k : reacting_) {
    // Without a wall coefficient a pipe's wall takes nothing: its transfer coefficient (a power
    // of the Reynolds number) is not worth working out.
    if (p.net.links[k].Kw != 0.0)
      wallReactionInto(p, k, flow_[k], wall_[k]);
    else
      wall_[k].kw = 0.0;
  }
}

void QualitySolver::reactTank(int t, double kb, const BulkKinetics& kinetics, double dt) {
  TankQuality& tq = tanks_[t];
  // A tank drawn down to nothing keeps the quality of its last water, which goes on reacting (and
  // ageing) until water comes in again.
  if (tq.model >= 2) {
    reactQueue(tq.segs, kb, kinetics, nullptr, dt);
    return;
  }
  const double c = reactValue(tq.c, kb, kinetics, nullptr, dt);
  const double zoneVolume = tq.model == 0 ? tq.v : tq.v1;
  balance_.reacted += (c - tq.c) * zoneVolume;
  tq.c = c;
  if (tq.model == 1) {
    const double c2 = reactValue(tq.c2, kb, kinetics, nullptr, dt);
    balance_.reacted += (c2 - tq.c2) * tq.v2;
    tq.c2 = c2;
  }
}

void QualitySolver::transport(const Project& p, double dt) {
  if (p.qual.Qualflag == kAge)
    transportSteps<true>(p, dt);
  else
    transportSteps<false>(p, dt);
}

// Only water age needs the pipes' volume and their parcels' clock (which stays at zero in other
// runs, where its additions change nothing): without them, the other runs test no link's type.
template <bool Age>
void QualitySolver::transportSteps(const Project& p, double dt) {
  const double ctol = p.qual.Ctol;
  // The pipes' volume and the outflow's mass are summed in locals, in the same order: as members
  // each link and each junction waited on the store of the one before (the parcels' stores may
  // alias them, as far as the compiler knows). The nodes mixed by mixOtherNode see the members.
  double pipeVolume = pipeVolume_;
  double outflow = balance_.outflow;
  const double* moveFlow = moveFlow_.data();
  const char* ages = ages_.data();
  for (const int n : order_) {
    const NodeLinks& links = nodeLinks_[static_cast<std::size_t>(n)];
    const int* in = nodeLinkList_.data() + links.begin;
    const int* inEnd = nodeLinkList_.data() + links.inEnd;
    const int* out = inEnd;
    const int* outEnd = nodeLinkList_.data() + links.outEnd;
    double vin = 0.0;
    double vflow = 0.0;
    double massIn = 0.0;
    double vout = 0.0;
    // Water that reaches a node through one link, all of it from that link's front parcel, has
    // that parcel's quality: the mean of one quality is the quality itself. Taken so, the mix
    // waits on no division, and the parcels it adds at the back of the outflows, when they match
    // the water already there, leave it as it was.
    bool oneParcel = false;
    double parcelQuality = 0.0;
    if (in + 1 == inEnd) {
      const double v = moveFlow[*in] * dt;
      SegmentQueue& q = linkSegs_[*in];
      if (v > 0.0 && q.front >= 0 && pool_.front(q).v > v) {
        Segment& s = pool_.front(q);
        s.v -= v;
        massIn = s.c * v;
        parcelQuality = s.c;
        if (Age && ages[*in]) {
          massIn += ageClock_ * v;
          parcelQuality += ageClock_;
          pipeVolume -= v;
        }
        vin = v;
        vflow = v;
        oneParcel = true;
        ++in;
      }
    }
    for (; in < inEnd; ++in) {
      const double v = moveFlow[*in] * dt;
      double mass = 0.0;
      const double taken = pool_.takeFront(linkSegs_[*in], v, mass);
      if (Age && ages[*in]) {
        mass += ageClock_ * taken;
        pipeVolume -= taken;
      }
      // A link read before its upstream node was mixed (in a loop) may hold less than the
      // step's flow: only the water it holds mixes, as in the reference.
      vin += taken;
      vflow += v;
      massIn += mass;
    }
    double c = 0.0;
    if (kind_[static_cast<std::size_t>(n)] == kPlainJunction) {
      const double demand = period_.demand[n];
      if (oneParcel && demand >= 0.0) {
        c = parcelQuality + 0.0;  // clean water as +0, as the mix gives it
        nodeQual_[n] = c;
      } else {
        c = mixPlainJunction(p, n, dt, vin, massIn);
      }
      // A select, not a branch (which junctions draw water follows no pattern); adding a zero
      // leaves the sum as it was.
      const double drawn = c * demand * dt;
      outflow += demand > 0.0 ? drawn : 0.0;
    } else {
      for (const int* k = out; k < outEnd; ++k)
        vout += moveFlow[*k] * dt;
      pipeVolume_ = pipeVolume;
      balance_.outflow = outflow;
      c = mixOtherNode(p, n, dt, vin, vflow, massIn, vout);
      outflow = balance_.outflow;
    }
    for (; out < outEnd; ++out) {
      const double v = moveFlow[*out] * dt;
      if (Age && ages[*out])
        pipeVolume += v;
      pool_.pushBack(linkSegs_[*out], v, Age && ages[*out] ? c - ageClock_ : c, ctol);
    }
  }
  pipeVolume_ = pipeVolume;
  balance_.outflow = outflow;
}

// A node that nothing flows into takes the mean quality of the water next to it in its links;
// a node with no water next to it keeps its quality. A pipe that stopped flowing is read as if it flowed from
// its start node to its end node, its parcels still in the order of its last flow: the reference
// engine reads a standing pipe so (water age at a dead end whose pipe stopped after a reversal).
// The reference reads the water next to such a node only in runs that react (water age, or a
// chemical with any reaction coefficient); otherwise the node keeps the quality of its last mix.
double QualitySolver::stagnantQuality(const Project& p, int n) const {
  if (!reactive_)
    return nodeQual_[n];
  double sum = 0.0;
  int count = 0;
  for (int a = adjStart_[n]; a < adjStart_[n + 1]; ++a) {
    const int k = adjLink_[a];
    const SegmentQueue& q = linkSegs_[k];
    if (q.front < 0)
      continue;
    const bool frontHere = (flow_[k] == 0.0 || dir_[k] >= 0) == (p.net.links[k].N2 == n);
    sum += (frontHere ? pool_.front(q) : pool_.back(q)).c + (ages_[k] ? ageClock_ : 0.0);
    ++count;
  }
  return count > 0 ? sum / count : nodeQual_[n];
}

// Whether water flows out of node n through a link above the no-flow threshold.
bool QualitySolver::suppliesWater(int n) const {
  for (int a = adjStart_[n]; a < adjStart_[n + 1]; ++a) {
    const int k = adjLink_[a];
    if (flow_[k] > 0.0 && from_[k] == n)
      return true;
  }
  return false;
}

double QualitySolver::sourceStrength(const Project& p, int n) const {
  const Node& node = p.net.nodes[n];
  if (p.qual.Qualflag != kChem || !node.HasSource)
    return 0.0;
  // The factor of the hydraulic step's start holds for the whole step, as in the reference (a
  // pattern start can put a pattern's change within a step).
  return node.S.C0 * patternFactorAt(p, node.S.Pat, htime_);
}

// Mixes what reached a plain junction (no source, not traced) during a step and gives the quality
// of the water that leaves it: the common case, which needs no sum of the outflows. The caller
// adds the mass its demand takes to the balance.
double QualitySolver::mixPlainJunction(const Project& p, int n, double dt, double vin, double massIn) {
  const double demand = period_.demand[n];
  // Clean water in gives clean water out (the mass is never -0). The inverse of the volume waits
  // only on the volumes taken, so the mix waits on a multiplication of the mass from upstream
  // rather than on a division.
  const double c = vin > 0.0 && demand >= 0.0 ? (massIn == 0.0 ? 0.0 : massIn * (1.0 / vin))
                                              : mixJunctionSlow(p, n, dt, vin, massIn);
  nodeQual_[n] = c;
  return c;
}

// A plain junction with external inflow (of clean water) or with no inflow at all.
double QualitySolver::mixJunctionSlow(const Project& p, int n, double dt, double vin, double massIn) const {
  const double demand = period_.demand[n];
  if (demand < 0.0)
    vin -= demand * dt;
  return vin > 0.0 ? massIn / vin : stagnantQuality(p, n);
}

double QualitySolver::mixOtherNode(const Project& p, int n, double dt, double vin, double vflow,
                                   double massIn, double vout) {
  const Network& net = p.net;
  const Quality& q = p.qual;
  const Node& node = net.nodes[n];
  const double demand = period_.demand[n];
  double c = nodeQual_[n];
  if (n <= net.Njuncs) {
    if (demand < 0.0) {
      // External inflow: plain water, or a concentration source's.
      const double v = -demand * dt;
      const double cext = node.HasSource && node.S.Type == kConcen ? sourceStrength(p, n) : 0.0;
      vin += v;
      massIn += v * cext;
      balance_.inflow += v * cext;
    } else {
      vout += demand * dt;
    }
    c = vin > 0.0 ? massIn / vin : stagnantQuality(p, n);
  } else if (net.tanks[tankIndex(net, n)].A == 0.0) {
    // Reservoirs supply their own quality and take in what flows to them; one that supplies
    // nothing keeps showing the quality it last supplied, and that is what a vanishing flow out of
    // it carries.
    balance_.outflow += massIn;
    if (!suppliesWater(n)) {
      balance_.inflow += nodeQual_[n] * vout;
      return nodeQual_[n];
    }
    c = q.Qualflag == kTrace ? 0.0 : node.C0;
    // A concentration source whose strength is 0 at the moment (its pattern's factor) does
    // nothing, as in the reference: the reservoir goes on sending the water it sent last, its
    // initial quality before the source's first strength.
    if (q.Qualflag == kChem && node.HasSource && node.S.Type == kConcen) {
      const double strength = sourceStrength(p, n);
      c = strength != 0.0 ? strength : nodeQual_[n];
    }
    balance_.inflow += c * vout;
  } else {
    const int t = tankIndex(net, n);
    TankQuality& tank = tanks_[t];
    // The tank's volume follows the flows; what its inlets held short of them comes in at the
    // quality of what they held.
    if (vin < vflow) {
      massIn = vin > 0.0 ? massIn * vflow / vin : tankNodeQuality(tank) * vflow;
      vin = vflow;
    }
    // A full tank spills what it cannot hold: an outflow that leaves the network.
    const double spill = std::max(tank.v + vin - vout - net.tanks[t].Vmax, 0.0);
    c = mixTank(tank, pool_, vin, massIn, vin - vout - spill, p.qual.Ctol);
    balance_.outflow += c * spill;
    // A traced tank is its own source: it shows what it sends, whatever water it holds.
    nodeQual_[n] = q.Qualflag == kTrace && n == q.TraceNode ? kTraceQuality : tankNodeQuality(tank);
  }
  if (q.Qualflag == kTrace && n == q.TraceNode) {
    balance_.inflow += (kTraceQuality - c) * vout;
    c = kTraceQuality;
  }
  c = applySource(p, n, c, dt, vout);
  if (n <= net.Njuncs) {
    nodeQual_[n] = c;
    if (demand > 0.0)
      balance_.outflow += c * demand * dt;
  } else if (net.tanks[tankIndex(net, n)].A == 0.0) {
    nodeQual_[n] = c;
  }
  return c;
}

// Boosters: the quality of the water leaving node n, with its source's addition.
double QualitySolver::applySource(const Project& p, int n, double c, double dt, double vout) {
  if (!boosted_[static_cast<std::size_t>(n)])
    return c;
  const Node& node = p.net.nodes[n];
  sourceMass_[n] = 0.0;
  // Water that leaves only by flows below the no-flow threshold is not boosted, as in the
  // reference: the node shows the water next to it.
  const bool drawn = n <= p.net.Njuncs && period_.demand[n] > 0.0;
  if (vout <= 0.0 || !(drawn || suppliesWater(n)))
    return c;
  const double strength = sourceStrength(p, n);
  double out = c;
  switch (node.S.Type) {
    case kMass:
      out = c + strength * dt / 60.0 / kLPerFt3 / vout;
      break;
    case kSetpoint:
      out = std::max(c, strength);
      break;
    case kFlowPaced:
      out = c + strength;
      break;
    case kConcen:
      // A concentration source at a tank acts on the water leaving it, whether the tank drains or
      // fills, and adds its strength to the tank's own quality as the reference does; the tank
      // itself keeps showing its internal quality. (At junctions and reservoirs it sets the
      // quality of external inflow instead, above.)
      if (n <= p.net.Njuncs || p.net.tanks[tankIndex(p.net, n)].A == 0.0)
        return c;
      out = c + strength;
      break;
    default:
      return c;
  }
  const double added = (out - c) * vout;
  balance_.inflow += added;
  sourceMass_[n] = added * kLPerFt3 / (dt / 60.0);
  return out;
}

double QualitySolver::storedMass() const {
  double m = 0.0;
  forEachLinkTotals(
      [&](std::size_t k, double volume, double mass) { m += mass + (ages_[k] ? ageClock_ * volume : 0.0); });
  for (std::size_t t = 1; t < tanks_.size(); ++t)
    m += tankMass(tanks_[t], pool_);
  return m;
}

double QualitySolver::linkQuality(const Project& p, int link) const {
  double volume = 0.0;
  double mass = 0.0;
  pool_.totals(linkSegs_[static_cast<std::size_t>(link)], volume, mass);
  return linkQualityOf(p, static_cast<std::size_t>(link), volume, mass);
}

double QualitySolver::linkReactionRate(const Project& p, int link) const {
  const double volume = linkVolume(p.net.links[link]);
  if (reactedStep_ <= 0.0 || volume <= 0.0)
    return 0.0;
  return std::fabs(reacted_[static_cast<std::size_t>(link)]) / volume / reactedStep_ * kSecPerDay;
}

void QualitySolver::linkQualities(const Project& p, double* out) const {
  forEachLinkTotals([&](std::size_t link, double volume, double mass) {
    out[link - 1] = linkQualityOf(p, link, volume, mass);
  });
}

double QualitySolver::linkQualityOf(const Project& p, std::size_t link, double volume, double mass) const {
  if (volume > 0.0)
    return mass / volume + (ages_[link] ? ageClock_ : 0.0);
  if (!moves_)
    return 0.0;
  const Link& l = p.net.links[static_cast<int>(link)];
  return (nodeQual_[l.N1] + nodeQual_[l.N2]) / 2.0;
}

namespace {
bool hasResults(const Project& p) {
  return p.qualSolver != nullptr && p.qualSolver->started() && p.qualSolver->nodeCount() == p.net.Nnodes() &&
         p.qualSolver->linkCount() == p.net.Nlinks();
}
}  // namespace

double nodeQualityResult(const Project& p, int node) {
  if (hasResults(p))
    return p.qualSolver->nodeQuality(node);
  return p.net.nodes[node].C0;
}

double linkQualityResult(const Project& p, int link) {
  if (hasResults(p))
    return p.qualSolver->linkQuality(p, link);
  const Link& l = p.net.links[link];
  return (p.net.nodes[l.N1].C0 + p.net.nodes[l.N2].C0) / 2.0;
}

void linkQualityResults(const Project& p, double* out) {
  if (hasResults(p)) {
    p.qualSolver->linkQualities(p, out);
    return;
  }
  for (int k = 1; k <= p.net.Nlinks(); ++k)
    out[k - 1] = linkQualityResult(p, k);
}

double sourceMassResult(const Project& p, int node) {
  return hasResults(p) ? p.qualSolver->sourceMass(node) : 0.0;
}

double linkReactionRateResult(const Project& p, int link) {
  return hasResults(p) && p.qual.Qualflag == kChem ? p.qualSolver->linkReactionRate(p, link) : 0.0;
}

double qualityMassBalanceRatio(const Project& p) {
  return hasResults(p) ? p.qualSolver->massBalance().ratio() : 0.0;
}

}  // namespace velto::epanet
