#include "hydraulic_time.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "constants.h"
#include "error_codes.h"
#include "hydraulic_model.h"
#include "hydraulic_report.h"
#include "hydraulic_results.h"
#include "hydraulic_rules.h"
#include "hydraulic_solver.h"
#include "hydraulics_file.h"
#include "network.h"
#include "report.h"
#include "velto_epanet.h"

namespace velto::epanet {

namespace {

constexpr double kQzero = 1.0e-6;  // flow of a closed link (cfs)

long roundToLong(double x) {
  return x >= 0.0 ? static_cast<long>(x + 0.5) : static_cast<long>(x - 0.5);
}

double patternFactor(const Project& p, int pat, long period) {
  if (pat <= 0 || pat > p.net.Npats())
    return 1.0;
  const auto& f = p.net.patterns[pat].F;
  if (f.empty())
    return 1.0;
  return f[static_cast<std::size_t>(period % static_cast<long>(f.size()))];
}

long patternPeriod(const Project& p, long t) {
  return p.times.Pstep > 0 ? (t + p.times.Pstart) / p.times.Pstep : 0;
}

void allocState(const Project& p, HydraulicEngine& e) {
  const auto nodes = static_cast<std::size_t>(p.net.Nnodes() + 1);
  const auto links = static_cast<std::size_t>(p.net.Nlinks() + 1);
  for (auto* a : {&e.NodeHead, &e.NodeDemand, &e.FullDemand, &e.DemandFlow, &e.EmitterFlow, &e.LeakageFlow,
                  &e.SolverNodeHead, &e.SolverNodeDemand, &e.SolverFullDemand, &e.SolverDemandFlow,
                  &e.SolverEmitterFlow, &e.SolverLeakageFlow, &e.Aii, &e.F, &e.Xflow})
    a->assign(nodes, 0.0);
  for (auto* a : {&e.LinkFlow, &e.LinkSetting, &e.SolverLinkFlow, &e.P, &e.Y})
    a->assign(links, 0.0);
  e.LinkStatus.assign(links, kOpen);
  e.OldStatus.assign(links, kOpen);
  e.TankVolume.assign(static_cast<std::size_t>(p.net.Ntanks() + 1), 0.0);
  e.energy.assign(static_cast<std::size_t>(p.net.Npumps() + 1), PumpEnergy{});
  e.periodPower.assign(static_cast<std::size_t>(p.net.Npumps() + 1), PumpPeriodPower{});
  e.PumpLandedAtZero.assign(static_cast<std::size_t>(p.net.Npumps() + 1), 0);
}

int validate(const Project& p) {
  const Network& net = p.net;
  if (net.Nnodes() < 2)
    return kErrTooFewNodes;
  if (net.Ntanks() == 0)
    return kErrTooFewNodes;
  std::vector<char> linked(static_cast<std::size_t>(net.Nnodes() + 1), 0);
  for (int k = 1; k <= net.Nlinks(); ++k) {
    linked[static_cast<std::size_t>(net.links[k].N1)] = 1;
    linked[static_cast<std::size_t>(net.links[k].N2)] = 1;
  }
  // A reservoir or tank without links only stands apart at its own head; a junction without any
  // cannot be solved.
  for (int i = 1; i <= net.Njuncs; ++i) {
    if (!linked[static_cast<std::size_t>(i)])
      return kErrUnconnectedNodes;
  }
  return 0;
}

void initLinkFlow(const Project& p, HydraulicEngine& e, int k) {
  const Link& l = p.net.links[k];
  if (e.LinkStatus[k] <= kClosed)
    e.LinkFlow[k] = kQzero;
  else if (l.Type == EN_PUMP)
    e.LinkFlow[k] = e.LinkSetting[k] * p.net.pumps[pumpIndex(p.net, k)].Q0;
  else
    e.LinkFlow[k] = kPi * l.Diam * l.Diam / 4.0;
}

// Packs the junctions' demand categories, unless the packed copy is of the network as it stands.
void takeDemandTable(const Network& net, HydraulicEngine::DemandTable& table) {
  const auto junctions = static_cast<std::size_t>(net.Njuncs);
  if (table.taken && table.revision == net.demandRevision && table.start.size() == junctions + 2)
    return;
  table.start.assign(junctions + 2, 0);
  table.base.clear();
  table.pattern.clear();
  for (std::size_t i = 1; i <= junctions; ++i) {
    for (const Demand& d : net.nodes[i].D) {
      table.base.push_back(d.Base);
      table.pattern.push_back(d.Pat);
    }
    table.start[i + 1] = static_cast<int>(table.base.size());
  }
  table.taken = true;
  table.revision = net.demandRevision;
}

// Consumer demands, reservoir heads and pump speeds of the current pattern period.
void demands(Project& p, HydraulicEngine& e) {
  const Network& net = p.net;
  const long period = patternPeriod(p, e.Htime);
  // Each pattern's factor once, rather than a look-up (and a division for its place in the
  // pattern) per demand.
  const int patterns = net.Npats();
  e.patternFactors.resize(static_cast<std::size_t>(patterns) + 1);
  double* factors = e.patternFactors.data();
  for (int pat = 0; pat <= patterns; ++pat)
    factors[pat] = patternFactor(p, pat, period);
  const int defaultPattern = p.hyd.DefPat;
  takeDemandTable(net, e.demandTable);
  const int* start = e.demandTable.start.data();
  const double* base = e.demandTable.base.data();
  const int* pattern = e.demandTable.pattern.data();
  const double multiplier = p.hyd.Dmult;
  double* fullDemand = e.FullDemand.data();
  double* demandFlow = e.DemandFlow.data();
  for (int i = 1; i <= net.Njuncs; ++i) {
    double sum = 0.0;
    for (int d = start[i]; d < start[i + 1]; ++d) {
      const int pat = pattern[d] > 0 ? pattern[d] : defaultPattern;
      sum += base[d] * (pat > 0 && pat <= patterns ? factors[pat] : 1.0);
    }
    sum *= multiplier;
    fullDemand[i] = sum;
    demandFlow[i] = sum;
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    if (tk.A == 0.0 && tk.Pat > 0)
      e.NodeHead[tk.Node] = net.nodes[tk.Node].El * patternFactor(p, tk.Pat, period);
  }
  for (int pu = 1; pu <= net.Npumps(); ++pu) {
    const Pump& pump = net.pumps[pu];
    if (pump.Upat > 0)
      setLinkSetting(p, e, pump.Link, patternFactor(p, pump.Upat, period));
  }
}

void writeControlAction(Project& p, const HydraulicEngine& e, int k, int c) {
  if (p.rpt.Statflag == EN_NO_REPORT)
    return;
  const Network& net = p.net;
  const Control& ctl = net.controls[c];
  const Link& l = net.links[k];
  char buf[256];
  if (ctl.Node > 0)
    std::snprintf(
        buf, sizeof buf, "%s %s changed by %s %s control", linkTypeText(l.Type), l.ID.c_str(),
        ctl.Node > net.Njuncs ? (net.tanks[ctl.Node - net.Njuncs].A > 0.0 ? "Tank" : "Reservoir") : "Node",
        net.nodes[ctl.Node].ID.c_str());
  else
    std::snprintf(buf, sizeof buf, "%s %s changed by timer control", linkTypeText(l.Type), l.ID.c_str());
  writeTimedLine(p, e.Htime, buf);
}

void resetPumpFlow(const Project& p, HydraulicEngine& e, int k) {
  const Pump& pump = p.net.pumps[pumpIndex(p.net, k)];
  if (pump.Ptype == kConstHp)
    e.LinkFlow[k] = pump.Q0;
}

// Simple controls on tank levels and times.
int controls(Project& p, HydraulicEngine& e) {
  const Network& net = p.net;
  int setsum = 0;
  for (int c = 1; c <= net.Ncontrols(); ++c) {
    const Control& ctl = net.controls[c];
    const int k = ctl.Link;
    if (!ctl.isEnabled || k <= 0)
      continue;
    bool reset = false;
    const int n = ctl.Node;
    if (n > net.Njuncs) {
      const int t = n - net.Njuncs;
      const double vplus = std::fabs(e.NodeDemand[n]);
      const double v1 = tankVolume(p, t, e.NodeHead[n]);
      const double v2 = tankVolume(p, t, ctl.Grade);
      if (ctl.Type == EN_LOWLEVEL && v1 <= v2 + vplus)
        reset = true;
      if (ctl.Type == EN_HILEVEL && v1 >= v2 - vplus)
        reset = true;
    }
    if (ctl.Type == EN_TIMER && ctl.Time == e.Htime)
      reset = true;
    if (ctl.Type == EN_TIMEOFDAY && (e.Htime + p.times.Tstart) % kSecPerDayL == ctl.Time)
      reset = true;
    if (!reset)
      continue;
    const Link& l = net.links[k];
    const int s1 = e.LinkStatus[k] <= kClosed ? kClosed : kOpen;
    const int s2 = ctl.Status;
    const double k1 = e.LinkSetting[k];
    const double k2 = l.Type > EN_PIPE ? ctl.Setting : k1;
    if (l.Type == EN_PUMP && s1 == kClosed && s2 == kOpen)
      resetPumpFlow(p, e, k);
    if (s1 != s2 || k1 != k2) {
      e.LinkStatus[k] = s2;
      e.LinkSetting[k] = k2;
      compilehydraulicsolversetting(p, e.model, k, k2);
      writeControlAction(p, e, k, c);
      ++setsum;
    }
  }
  return setsum;
}

void tanklevels(Project& p, HydraulicEngine& e, long tstep) {
  const Network& net = p.net;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    if (tk.A == 0.0)
      continue;
    const int n = tk.Node;
    const double q = e.NodeDemand[n];
    double& v = e.TankVolume[static_cast<std::size_t>(t)];
    v += q * static_cast<double>(tstep);
    // A tank that would fill within the next second is taken as full; one that empties and is
    // below its minimum volume by more than a second's outflow, as empty. A tank whose emptying
    // time rounds up to the next second overshoots its minimum by less than that, and keeps
    // the overshoot while it stays closed.
    if (v + q >= tk.Vmax)
      v = tk.Vmax;
    else if (q < 0.0 && v - q <= tk.Vmin)
      v = tk.Vmin;
    e.NodeHead[n] = tankGrade(p, t, v);
  }
}

// What the event times are computed from: a period's heads, tank inflows, link settings and
// statuses, the tanks' volumes and the hydraulic time.
struct EventState {
  const double* head;
  const double* demand;
  const double* setting;
  const int* status;
  const double* volume;
  long htime;
};

EventState engineState(const HydraulicEngine& e) {
  return {e.NodeHead.data(),   e.NodeDemand.data(), e.LinkSetting.data(),
          e.LinkStatus.data(), e.TankVolume.data(), e.Htime};
}

// Shortens `tstep` to the time tank t needs to fill or empty.
void tankEventTime(const Project& p, const EventState& s, int t, long& tstep) {
  const Tank& tk = p.net.tanks[t];
  if (tk.A == 0.0)
    return;
  const int n = tk.Node;
  const double h = s.head[n];
  const double q = s.demand[n];
  const double vol = s.volume[t];
  if (std::fabs(q) <= kQzero)
    return;
  double v = 0.0;
  if (q > 0.0 && h < tk.Hmax)
    v = tk.Vmax - vol;
  else if (q < 0.0 && h > tk.Hmin)
    v = tk.Vmin - vol;
  else
    return;
  const long dt = roundToLong(v / q);
  if (dt > 0 && dt < tstep)
    tstep = dt;
}

void tanktimestep(const Project& p, const HydraulicEngine& e, long& tstep) {
  const EventState s = engineState(e);
  for (int t = 1; t <= p.net.Ntanks(); ++t)
    tankEventTime(p, s, t, tstep);
}

// The first tank to fill or empty within the hydraulic step: its time and node (0 for none).
void nextTankEvent(const Project& p, const EventState& s, long& duration, int& node) {
  const Network& net = p.net;
  duration = p.times.Hstep;
  node = 0;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    long single = duration;
    tankEventTime(p, s, t, single);
    if (single < duration) {
      duration = single;
      node = net.tanks[t].Node;
    }
  }
}

void noteNextTankEvent(const Project& p, HydraulicEngine& e) {
  nextTankEvent(p, engineState(e), e.NextEvent, e.NextEventTank);
}

// Shortens `tstep` to the time control c needs to act, when its action changes its link.
void controlEventTime(const Project& p, const EventState& s, int c, long& tstep) {
  const Network& net = p.net;
  const Control& ctl = net.controls[c];
  if (!ctl.isEnabled)
    return;
  long t = 0;
  const int n = ctl.Node;
  if (n > 0) {
    if (n <= net.Njuncs)
      return;
    const int tk = n - net.Njuncs;
    if (net.tanks[tk].A == 0.0)
      return;
    const double h = s.head[n];
    const double q = s.demand[n];
    if (std::fabs(q) <= kQzero)
      return;
    if ((h < ctl.Grade && ctl.Type == EN_HILEVEL && q > 0.0) ||
        (h > ctl.Grade && ctl.Type == EN_LOWLEVEL && q < 0.0)) {
      const double v = tankVolume(p, tk, ctl.Grade) - s.volume[tk];
      t = roundToLong(v / q);
    }
  }
  if (ctl.Type == EN_TIMER && ctl.Time > s.htime)
    t = ctl.Time - s.htime;
  if (ctl.Type == EN_TIMEOFDAY) {
    const long t1 = (s.htime + p.times.Tstart) % kSecPerDayL;
    const long t2 = ctl.Time;
    t = t2 >= t1 ? t2 - t1 : kSecPerDayL - t1 + t2;
  }
  if (t > 0 && t < tstep) {
    const int k = ctl.Link;
    const Link& l = net.links[k];
    if ((l.Type > EN_PIPE && s.setting[k] != ctl.Setting) || s.status[k] != ctl.Status)
      tstep = t;
  }
}

void controltimestep(const Project& p, const HydraulicEngine& e, long& tstep) {
  const EventState s = engineState(e);
  for (int c = 1; c <= p.net.Ncontrols(); ++c)
    controlEventTime(p, s, c, tstep);
}

// Advances the tank levels through the rule time steps until a rule fires.
void ruletimestep(Project& p, HydraulicEngine& e, long& tstep) {
  const long tnow = e.Htime;
  const long tmax = tnow + tstep;
  const long rulestep = p.times.Rulestep > 0 ? p.times.Rulestep : tstep;
  long dt = std::min(rulestep, tstep);
  long dt1 = std::min(rulestep - (tnow % rulestep), tstep);
  if (dt1 == 0)
    dt1 = dt;
  do {
    e.Htime += dt1;
    tanklevels(p, e, dt1);
    if (checkRules(p, e, dt1) > 0)
      break;
    dt = std::min(dt, tmax - e.Htime);
    dt1 = dt;
  } while (dt > 0);
  tstep = e.Htime - tnow;
  e.Htime = tnow;
}

long timestep(Project& p, HydraulicEngine& e) {
  const Times& tm = p.times;
  long tstep = tm.Hstep;
  if (tm.Pstep > 0) {
    // The reference's cut: the next period's start on the clock of the pattern start, taken as
    // a time of the run (without the pattern start). With a pattern start, the factors then change
    // at the first step taken past the period's real start; results that match the reference's
    // are what users compare, so the step is cut where the reference cuts it.
    const long n = (e.Htime + tm.Pstart) / tm.Pstep + 1;
    const long t = n * tm.Pstep - e.Htime;
    if (t > 0 && t < tstep)
      tstep = t;
  }
  const long tr = e.Rtime - e.Htime;
  if (tr > 0 && tr < tstep)
    tstep = tr;
  tanktimestep(p, e, tstep);
  controltimestep(p, e, tstep);
  if (p.net.Nrules() > 0)
    ruletimestep(p, e, tstep);
  else
    tanklevels(p, e, tstep);
  noteNextTankEvent(p, e);
  return tstep;
}

// The power of each pump as the period was solved, before the step's tank levels and rules move
// heads and statuses: the reference accounts a period's energy so (a pump that a rule reopens at
// the step's end was shut for want of head over the step).
void notePumpPowers(const Project& p, HydraulicEngine& e) {
  const Network& net = p.net;
  for (int j = 1; j <= net.Npumps(); ++j) {
    const int k = net.pumps[j].Link;
    PumpPeriodPower& power = e.periodPower[static_cast<std::size_t>(j)];
    power.online = e.LinkStatus[k] > kClosed;
    power.flow = std::max(kQzero, std::fabs(e.LinkFlow[k]));
    pumpEnergy(p, e, k, power.kw, power.efficiency);
  }
}

void addenergy(Project& p, HydraulicEngine& e, long hstep) {
  double dt = 0.0;
  if (p.times.Dur == 0)
    dt = 1.0;
  else if (e.Htime < p.times.Dur)
    dt = static_cast<double>(hstep) / 3600.0;
  if (dt == 0.0)
    return;
  const Network& net = p.net;
  const long period = patternPeriod(p, e.Htime);
  const double f0 = p.hyd.Epat > 0 ? patternFactor(p, p.hyd.Epat, period) : 1.0;
  double psum = 0.0;
  for (int j = 1; j <= net.Npumps(); ++j) {
    const Pump& pump = net.pumps[j];
    const PumpPeriodPower& power = e.periodPower[static_cast<std::size_t>(j)];
    if (!power.online)
      continue;
    double c = pump.Ecost > 0.0 ? pump.Ecost : p.hyd.Ecost;
    c *= pump.Epat > 0 ? patternFactor(p, pump.Epat, period) : f0;
    const double kw = power.kw;
    psum += kw;
    PumpEnergy& en = e.energy[static_cast<std::size_t>(j)];
    en.TimeOnLine += dt;
    en.Efficiency += power.efficiency * dt;
    en.KwHrsPerVol += kw / power.flow * dt;
    en.KwHrs += kw * dt;
    en.MaxKwatts = std::max(en.MaxKwatts, kw);
    en.TotalCost += c * kw * dt;
  }
  e.Emax = std::max(e.Emax, psum);
}

void updateFlowBalance(const Project& p, HydraulicEngine& e, long hstep) {
  const Network& net = p.net;
  const double dt = p.times.Dur == 0 ? 1.0 : static_cast<double>(hstep);
  FlowBalance& b = e.balance;
  double inflow = 0.0, leakage = 0.0, storage = 0.0;
  // The junctions' sums in locals, added in the same order: through the balance's fields each
  // junction waited on the store of the one before.
  double totalInflow = b.totalInflow, totalOutflow = b.totalOutflow, consumer = b.consumerDemand,
         emitter = b.emitterDemand, leakageDemand = b.leakageDemand, deficit = b.deficitDemand;
  const double* demandFlow = e.DemandFlow.data();
  const double* emitterFlow = e.EmitterFlow.data();
  const double* leakageFlow = e.LeakageFlow.data();
  const double* fullDemand = e.FullDemand.data();
  for (int i = 1; i <= net.Njuncs; ++i) {
    const double d = demandFlow[i];
    if (d < 0.0) {
      totalInflow -= d * dt;
      inflow -= d;
    } else {
      consumer += d * dt;
      totalOutflow += d * dt;
    }
    if (emitterFlow[i] > 0.0) {
      emitter += emitterFlow[i] * dt;
      totalOutflow += emitterFlow[i] * dt;
    }
    if (leakageFlow[i] > 0.0) {
      leakage += leakageFlow[i];
      leakageDemand += leakageFlow[i] * dt;
      totalOutflow += leakageFlow[i] * dt;
    }
    if (fullDemand[i] > d)
      deficit += (fullDemand[i] - d) * dt;
  }
  b.totalInflow = totalInflow;
  b.totalOutflow = totalOutflow;
  b.consumerDemand = consumer;
  b.emitterDemand = emitter;
  b.leakageDemand = leakageDemand;
  b.deficitDemand = deficit;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const double v = e.NodeDemand[net.tanks[t].Node];
    if (net.tanks[t].A == 0.0) {
      if (v < 0.0) {
        b.totalInflow -= v * dt;
        inflow -= v;
      } else {
        b.totalOutflow += v * dt;
      }
    } else {
      b.storageDemand += v * dt;
      storage += v;
    }
  }
  // What the tanks release on balance counts with what the sources supply in the leakage share.
  if (storage < 0.0)
    inflow -= storage;
  e.balanceTime += static_cast<long>(dt);
  // The statistic reports the leakage share of the latest period.
  e.LeakageLoss = inflow > 0.0 ? leakage / inflow * 100.0 : 0.0;
}

// Marks every node that open links tie to an already marked node, starting from `stack`.
void floodOpenLinks(const HydraulicEngine& e, const NodeLinkLists& adjacent, std::vector<char>& reached,
                    std::vector<int>& stack) {
  // The ends from the solver's compact copy (the same nodes): the links themselves are large.
  const HydraulicEngine::LinkPlace* place = e.linkPlace.data();
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    for (const int k : linksAt(adjacent, i)) {
      if (e.LinkStatus[k] <= kClosed)
        continue;
      const int j = place[k].n1 == i ? place[k].n2 : place[k].n1;
      if (!reached[static_cast<std::size_t>(j)]) {
        reached[static_cast<std::size_t>(j)] = 1;
        stack.push_back(j);
      }
    }
  }
}

// The closed link that cuts junction `start` off, as the reference finds it: a depth-first search
// from `start` along every link, open or closed, each node's links from the last added, that stops
// at the first closed link whose far end a tank or reservoir reaches; 0 when there is none.
int blameLink(const Project& p, const HydraulicEngine& e, const NodeLinkLists& adjacent,
              const std::vector<char>& reached, int start) {
  std::vector<char> visited(reached.size(), 0);
  std::vector<int> stack{start};
  visited[static_cast<std::size_t>(start)] = 1;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const std::span<const int> links = linksAt(adjacent, i);
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
      const int k = *it;
      const int j = p.net.links[k].N1 == i ? p.net.links[k].N2 : p.net.links[k].N1;
      if (e.LinkStatus[k] <= kClosed && reached[static_cast<std::size_t>(j)])
        return k;
      if (!visited[static_cast<std::size_t>(j)]) {
        visited[static_cast<std::size_t>(j)] = 1;
        stack.push_back(j);
      }
    }
  }
  return 0;
}

// Junctions with demand that no open link ties to a tank or reservoir, the first ten by name and
// the rest as a count, then the closed link that cuts off the last of them.
void reportDisconnected(Project& p, HydraulicEngine& e, const std::string& at) {
  constexpr int kNamedNodes = 10;
  const Network& net = p.net;
  const int n = net.Nnodes();
  if (e.adjacentLinks.start.empty())
    e.adjacentLinks = nodeLinkLists(net);
  const NodeLinkLists& adjacent = e.adjacentLinks;
  std::vector<char> reached(static_cast<std::size_t>(n + 1), 0);
  std::vector<int> stack;
  for (int i = net.Njuncs + 1; i <= n; ++i) {
    reached[static_cast<std::size_t>(i)] = 1;
    stack.push_back(i);
  }
  floodOpenLinks(e, adjacent, reached, stack);
  int count = 0;
  int last = 0;
  for (int i = 1; i <= net.Njuncs; ++i) {
    if (reached[static_cast<std::size_t>(i)] || e.NodeDemand[i] <= 0.0)
      continue;
    last = i;
    if (++count <= kNamedNodes)
      writeLineOf(p, [&](char* buf, std::size_t size) {
        std::snprintf(buf, size, "  WARNING: Node %s disconnected at %s hrs", net.nodes[i].ID.c_str(),
                      at.c_str());
      });
  }
  if (count > kNamedNodes)
    writeLineOf(p, [&](char* buf, std::size_t size) {
      std::snprintf(buf, size, "  WARNING: %d additional nodes disconnected at %s hrs", count - kNamedNodes,
                    at.c_str());
    });
  if (last == 0)
    return;
  if (const int k = blameLink(p, e, adjacent, reached, last); k > 0)
    writeLineOf(p, [&](char* buf, std::size_t size) {
      std::snprintf(buf, size, "  WARNING: System disconnected because of Link %s", net.links[k].ID.c_str());
    });
}

// Warnings of a solved period, as codes 1-6; the status report gets their lines.
int hydraulicWarnings(Project& p, HydraulicEngine& e, int iter, double relerr) {
  const Network& net = p.net;
  const Hydraul& h = p.hyd;
  const bool messages = p.rpt.Messageflag;
  // The clock and the lines only for a report that goes somewhere; otherwise they are counted.
  const std::string at = messages && reportListened(p) ? clockTime(e.Htime) : std::string();
  // The text only for a report that takes it: a pump that cannot deliver its head is warned of
  // in every period of many networks.
  auto warn = [&](const auto& text) {
    if (messages)
      writeLineOf(p, [&](char* buf, std::size_t size) {
        std::snprintf(buf, size, "  WARNING: %s at %s hrs.", std::string(text()).c_str(), at.c_str());
      });
  };
  int flag = 0;
  if (iter > h.MaxIter && relerr <= h.Hacc) {
    warn([] { return "System may be hydraulically unstable"; });
    flag = 2;
  }
  if (h.DemandModel == EN_DDA) {
    e.DeficientNodes = 0;
    const double* elevation = e.model.Elevation.data();
    for (int i = 1; i <= net.Njuncs; ++i) {
      if (e.NodeHead[i] < elevation[i] && e.NodeDemand[i] > 0.0)
        ++e.DeficientNodes;
    }
    if (e.DeficientNodes > 0) {
      warn([] { return "Negative pressures"; });
      flag = 6;
    }
  }
  for (int v = 1; v <= net.Nvalves(); ++v) {
    const int k = net.valves[v].Link;
    if (e.LinkStatus[k] >= kXfcv) {
      const Link& l = net.links[k];
      warn([&] {
        return std::string(linkTypeText(l.Type)) + " " + l.ID + " " + linkStatusText(e.LinkStatus[k]);
      });
      flag = 5;
    }
  }
  for (int j = 1; j <= net.Npumps(); ++j) {
    const int k = net.pumps[j].Link;
    int s = e.LinkStatus[k];
    if (s >= kOpen) {
      if (e.LinkFlow[k] > e.LinkSetting[k] * net.pumps[j].Qmax)
        s = kXflow;
      if (e.LinkFlow[k] < -kPumpShutoffFlowNoise)
        s = kXhead;
    }
    if (s == kXhead || s == kXflow) {
      warn([&] {
        return "Pump " + net.links[k].ID +
               (s == kXhead ? " closed because cannot deliver head" : " open but exceeds maximum flow");
      });
      flag = 4;
    }
  }
  if (iter > h.MaxIter && relerr > h.Hacc) {
    warn([] { return "System unbalanced"; });
    flag = 1;
  }
  if (flag > 0) {
    if (messages)
      reportDisconnected(p, e, at);
    p.Warnflag = flag;
    if (messages)
      writeLine(p, "   ");
  }
  return flag;
}

void publishSolution(Project& p, const HydraulicEngine& e) {
  HydraulicSolution& s = p.hsol;
  s.Htime = e.Htime;
  s.Hstep = -1;
  s.NodeDemand = e.NodeDemand;
  s.NodeHead = e.NodeHead;
  s.LinkFlow = e.LinkFlow;
  s.LinkStatus = e.LinkStatus;
  s.LinkSetting = e.LinkSetting;
}

}  // namespace

double tankGrade(const Project& p, int t, double v) {
  const Network& net = p.net;
  const Tank& tk = net.tanks[t];
  if (tk.Vcurve > 0 && tk.Vcurve <= net.Ncurves()) {
    const Curve& c = net.curves[tk.Vcurve];
    const int n = static_cast<int>(c.X.size());
    const double vu = v * p.Ucf[kVolume];
    double level = n > 0 ? c.X[0] : 0.0;
    if (n > 1) {
      // A volume past the curve's ends (a tank that drained more than its water in a step) stands
      // at the end's level, as in the reference.
      if (vu <= c.Y[0]) {
        level = c.X[0];
      } else if (vu >= c.Y[n - 1]) {
        level = c.X[n - 1];
      } else {
        for (int i = 1; i < n; ++i) {
          if (vu <= c.Y[i]) {
            const double dy = c.Y[i] - c.Y[i - 1];
            level = dy != 0.0 ? c.X[i] - (c.Y[i] - vu) * (c.X[i] - c.X[i - 1]) / dy : c.X[i];
            break;
          }
        }
      }
    }
    return net.nodes[tk.Node].El + level / p.Ucf[kElev];
  }
  return tk.Hmin + (v - tk.Vmin) / tk.A;
}

HydraulicEngine* hydraulicEngine(Project& p) {
  return p.hydEngine.get();
}

void pumpEnergy(const Project& p, const HydraulicEngine& e, int k, double& kw, double& efficiency) {
  const Link& l = p.net.links[k];
  linkPower(p, k, e.LinkStatus[k], e.LinkFlow[k], e.NodeHead[l.N1] - e.NodeHead[l.N2], e.LinkSetting[k], kw,
            efficiency);
}

void linkPower(const Project& p, int k, int status, double flow, double headDifference, double speed,
               double& kw, double& efficiency) {
  kw = 0.0;
  efficiency = 0.0;
  if (status <= kClosed)
    return;
  const Network& net = p.net;
  const Link& l = net.links[k];
  const double q = std::fabs(flow);
  const double dh = std::fabs(headDifference);
  if (l.Type != EN_PUMP) {
    // The power another link dissipates.
    kw = dh * q * p.hyd.SpGrav / 8.814 * 0.7457;
    efficiency = 1.0;
    return;
  }
  double eff = p.hyd.Epump;
  const Pump& pump = net.pumps[pumpIndex(net, k)];
  if (pump.Ecurve > 0 && pump.Ecurve <= net.Ncurves()) {
    const Curve& c = net.curves[pump.Ecurve];
    const double x = (speed > 0.0 ? q / speed : q) * p.Ucf[kFlow];
    const int n = static_cast<int>(c.X.size());
    // Outside its range the curve holds its end points' efficiencies, as the reference does.
    if (n > 0 && x <= c.X[0]) {
      eff = c.Y[0];
    } else if (n > 0 && x >= c.X[n - 1]) {
      eff = c.Y[n - 1];
    } else if (n > 1) {
      int i = 1;
      while (i < n - 1 && x > c.X[i])
        ++i;
      const double dx = c.X[i] - c.X[i - 1];
      eff = dx != 0.0 ? c.Y[i - 1] + (x - c.X[i - 1]) * (c.Y[i] - c.Y[i - 1]) / dx : c.Y[i];
    }
    // The curve holds at full speed; other speeds shift it (Sarbu-Borza).
    if (speed > 0.0 && speed != 1.0)
      eff = 100.0 - (100.0 - eff) * std::pow(1.0 / speed, 0.1);
  }
  // As the reference engine does, whatever the source: a curve that reaches 0 % or a global
  // efficiency written as a fraction (0.75) runs at 1 %.
  eff = std::clamp(eff, 1.0, 100.0) / 100.0;
  kw = dh * q * p.hyd.SpGrav / 8.814 / eff * 0.7457;
  efficiency = eff;
}

void setLinkStatus(Project& p, HydraulicEngine& e, int k, int open) {
  const Link& l = p.net.links[k];
  if (open) {
    if (l.Type == EN_PUMP)
      e.LinkSetting[k] = 1.0;
    if (l.Type > EN_PUMP && l.Type != EN_GPV)
      e.LinkSetting[k] = kMissing;
    e.LinkStatus[k] = kOpen;
  } else {
    if (l.Type == EN_PUMP)
      e.LinkSetting[k] = 0.0;
    if (l.Type > EN_PUMP && l.Type != EN_GPV)
      e.LinkSetting[k] = kMissing;
    e.LinkStatus[k] = kClosed;
  }
  compilehydraulicsolversetting(p, e.model, k, e.LinkSetting[k]);
}

void setLinkSetting(Project& p, HydraulicEngine& e, int k, double value) {
  const Link& l = p.net.links[k];
  int& s = e.LinkStatus[k];
  double& setting = e.LinkSetting[k];
  if (l.Type == EN_PUMP) {
    setting = value;
    if (value > 0.0 && s <= kClosed) {
      resetPumpFlow(p, e, k);
      s = kOpen;
    }
    if (value == 0.0 && s > kClosed)
      s = kClosed;
  } else if (l.Type == EN_FCV) {
    setting = value;
    s = kActive;
  } else {
    if (setting == kMissing && s <= kClosed)
      s = kOpen;
    setting = value;
  }
  compilehydraulicsolversetting(p, e.model, k, setting);
}

namespace {
// A valve given a fixed status (open or closed, in [STATUS] or through its initial status) starts
// the run without a setting, as in the reference: it stays as it is until a control gives it one,
// and reports the setting 0.
double linkStartSetting(const Link& l) {
  const bool fixedValve = l.Type > EN_PUMP && l.Type != EN_GPV && l.InitStatus != kActive;
  return fixedValve ? kMissing : l.Kc;
}
}  // namespace

int openHydraulics(Project& p) {
  if (int code = validate(p); code != 0)
    return code;
  for (int pump = 1; pump <= p.net.Npumps(); ++pump) {
    if (int code = updatePumpParams(p, pump); code != 0)
      return code;
    // A pump with neither a head curve nor a power (retyped or added through the API, or a line
    // without them) has no equation to solve, as in the reference.
    if (p.net.pumps[pump].Ptype == kNoCurve)
      return kErrHydraulicsUnsolved;
  }
  // The last run's engine stays readable after EN_closeH until this one replaces it.
  keepMatrixLayout(p);
  auto engine = std::make_shared<HydraulicEngine>();
  HydraulicEngine& e = *engine;
  inithydraulicscaling(p, e.model);
  if (int code = analyseTopology(p, e); code != 0)
    return code;
  allocState(p, e);
  allochydraulicsolvermodel(p, e.model);
  if (int code = compilehydraulicsolvermodel(p, e.model); code > 100)
    return code;
  for (int k = 1; k <= p.net.Nlinks(); ++k) {
    e.LinkStatus[k] = p.net.links[k].InitStatus;
    e.LinkSetting[k] = linkStartSetting(p.net.links[k]);
    initLinkFlow(p, e, k);
  }
  compileAllSettings(p, e);
  p.hydEngine = std::move(engine);
  return 0;
}

int initHydraulics(Project& p, int initFlag) {
  HydraulicEngine& e = *p.hydEngine;
  const Network& net = p.net;
  e.saving = initFlag % 10 == EN_SAVE;
  e.demandTable.taken = false;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    e.TankVolume[static_cast<std::size_t>(t)] = tk.V0;
    e.NodeHead[tk.Node] = tk.H0;
    e.NodeDemand[tk.Node] = 0.0;
  }
  for (int i = 1; i <= net.Njuncs; ++i) {
    e.NodeHead[i] = net.nodes[i].El;
    e.EmitterFlow[i] = net.nodes[i].Ke > 0.0 ? 1.0 : 0.0;
    e.LeakageFlow[i] = 0.0;
  }
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    e.LinkStatus[k] = l.InitStatus;
    e.LinkSetting[k] = linkStartSetting(l);
    if ((l.Type == EN_PRV || l.Type == EN_PSV || l.Type == EN_FCV) && e.LinkSetting[k] != kMissing)
      e.LinkStatus[k] = kActive;
    if (e.LinkStatus[k] <= kClosed)
      e.LinkFlow[k] = kQzero;
    else if (std::fabs(e.LinkFlow[k]) <= kQzero || initFlag / 10 > 0)
      initLinkFlow(p, e, k);
    e.OldStatus[k] = e.LinkStatus[k];
  }
  compileAllSettings(p, e);
  for (PumpEnergy& en : e.energy)
    en = PumpEnergy{};
  e.Emax = 0.0;
  e.balance = FlowBalance{};
  e.balanceTime = 0;
  e.Htime = 0;
  e.Rtime = p.times.Rstep;
  e.Haltflag = false;
  e.NextEvent = p.times.Hstep;
  e.NextEventTank = 0;
  e.initialised = true;
  e.TankStatus.assign(static_cast<std::size_t>(net.Ntanks() + 1), -1);
  writeStatusHeader(p);
  if (int code = openleakage(p, e); code != 0)
    return code;
  if (e.saving) {
    p.SaveHflag = false;
    if (int code = beginHydraulicsFile(p); code != 0)
      return code;
  }
  return 0;
}

int runHydraulics(Project& p, long& currentTime) {
  HydraulicEngine& e = *p.hydEngine;
  currentTime = e.Htime;
  if (e.leakageChanged)
    openleakage(p, e);
  demands(p, e);
  controls(p, e);
  int iter = 0;
  double relerr = 0.0;
  const int code = hydsolve(p, e, iter, relerr);
  publishSolution(p, e);
  noteNextTankEvent(p, e);
  if (code != 0)
    return code;
  writeHydraulicStatus(p, e, iter, relerr);
  if (relerr > p.hyd.Hacc && p.hyd.ExtraIter == -1)
    e.Haltflag = true;
  return hydraulicWarnings(p, e, iter, relerr);
}

int nextHydraulics(Project& p, long& tstep) {
  HydraulicEngine& e = *p.hydEngine;
  const Times& tm = p.times;
  if (e.Haltflag)
    e.Htime = tm.Dur;
  tstep = 0;
  long hydstep = 0;
  notePumpPowers(p, e);
  if (e.Htime < tm.Dur)
    hydstep = timestep(p, e);
  int code = 0;
  p.hsol.Hstep = hydstep;
  if (p.OpenQflag && p.qualAlongside)
    p.hsol.StepEndStatus = e.LinkStatus;
  if (e.saving)
    code = appendHydraulicPeriod(p, hydstep);
  if (tm.Dur == 0)
    addenergy(p, e, 0);
  else if (e.Htime < tm.Dur)
    addenergy(p, e, hydstep);
  if (e.Htime < tm.Dur || tm.Dur == 0)
    updateFlowBalance(p, e, hydstep);
  if (e.Htime < tm.Dur) {
    e.Htime += hydstep;
    if (e.Htime >= e.Rtime)
      e.Rtime += tm.Rstep;
  } else {
    e.Htime++;
  }
  tstep = hydstep;
  if (hydstep == 0)
    writeFlowBalance(p, e);
  if (e.saving && hydstep == 0 && code == 0)
    p.SaveHflag = true;
  return code;
}

void closeHydraulics(Project& p) {
  keepMatrixLayout(p);
  p.hydEngine.reset();
}

namespace {

// The state the next event is read from: the solver's, or during a quality run over saved
// hydraulics the period it has reached, timed from that period's end, with the tank volumes the
// hydraulic run left (as the reference does: a saved period holds no volumes). Null when there is
// no solution, or none sized for the network as it is now (an element added or deleted since).
const HydraulicEngine* currentEventState(const Project& p, EventState& s, bool& fromPeriod) {
  const HydraulicEngine* e = solvedEngine(p);
  fromPeriod = false;
  if (e == nullptr)
    return nullptr;
  s = engineState(*e);
  SolutionView period;
  long time = 0;
  if (qualityRunSolution(p, period, time)) {
    s = {period.head, period.demand, period.setting, period.status, e->TankVolume.data(), time};
    fromPeriod = true;
  }
  return e;
}

}  // namespace

void nextEvent(const Project& p, int& eventType, long& duration, int& elementIndex) {
  eventType = EN_STEP_HYD;
  duration = p.times.Hstep;
  elementIndex = 0;
  EventState s{};
  bool fromPeriod = false;
  if (currentEventState(p, s, fromPeriod) == nullptr)
    return;
  // The hydraulic time step, unless a tank or a control acts first.
  const Network& net = p.net;
  nextTankEvent(p, s, duration, elementIndex);
  if (elementIndex != 0)
    eventType = EN_STEP_TANKEVENT;
  for (int c = 1; c <= net.Ncontrols(); ++c) {
    long single = duration;
    controlEventTime(p, s, c, single);
    if (single < duration) {
      duration = single;
      eventType = EN_STEP_CONTROLEVENT;
      elementIndex = c;
    }
  }
}

void nextTankEvent(const Project& p, long& duration, int& tankNode) {
  duration = p.times.Hstep;
  tankNode = 0;
  EventState s{};
  bool fromPeriod = false;
  const HydraulicEngine* e = currentEventState(p, s, fromPeriod);
  if (e == nullptr)
    return;
  if (fromPeriod) {
    nextTankEvent(p, s, duration, tankNode);
    return;
  }
  duration = e->NextEvent;
  tankNode = e->NextEventTank;
}

}  // namespace velto::epanet
