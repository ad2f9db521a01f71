#include "msx_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "constants.h"
#include "msx_dispersion.h"
#include "msx_errors.h"
#include "network.h"
#include "project.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace velto::epanet::msx {

namespace {

constexpr double kMsxGravity = 32.174;  // ft/s2
constexpr double kMsxFtPerM = 3.28084;
constexpr double kMsxLPerFt3 = 28.317;
// The reference's engine takes a pipe's volume with pi to six places: a pipe holds 2e-7 less than
// its full volume, which decides whether water at the edge of a species' tolerance joins a parcel.
constexpr double kMsxPi = 3.141592;
constexpr int kMsxMix1 = 0;
constexpr int kMsxMix2 = 1;
constexpr int kMsxFifo = 2;

double rateSeconds(RateUnits u) {
  switch (u) {
    case RateUnits::Sec:
      return 1.0;
    case RateUnits::Min:
      return 60.0;
    case RateUnits::Hr:
      return 3600.0;
    case RateUnits::Day:
      return 86400.0;
  }
  return 3600.0;
}

// Square feet in one area unit's worth: area in the model's units per ft2.
double areaPerFt2(AreaUnits u) {
  switch (u) {
    case AreaUnits::Ft2:
      return 1.0;
    case AreaUnits::M2:
      return 0.09290304;
    case AreaUnits::Cm2:
      return 929.0304;
  }
  return 1.0;
}

}  // namespace

// Named, not anonymous: Engine::Impl holds these, and the batched build sees this file as a header.
namespace engine_state {

struct MsxQueue {
  int front = -1;
  int back = -1;
  int count = 0;
};

// Parcels of water carrying every species, in one pool (volumes ft3, S values per slot).
class MsxSegmentPool {
public:
  void reset(int species) {
    S_ = static_cast<std::size_t>(species);
    v_.clear();
    next_.clear();
    c_.clear();
    free_ = -1;
  }
  int allocate(double v, const double* c) {
    int i = free_;
    if (i >= 0) {
      free_ = next_[static_cast<std::size_t>(i)];
    } else {
      i = static_cast<int>(v_.size());
      v_.push_back(0.0);
      next_.push_back(-1);
      c_.resize(c_.size() + S_);
    }
    v_[static_cast<std::size_t>(i)] = v;
    next_[static_cast<std::size_t>(i)] = -1;
    std::copy(c, c + S_, conc(i));
    return i;
  }
  // Room for `more` parcels beyond the slots made so far, so that making them allocates nothing.
  void reserve(std::size_t more) {
    const std::size_t need = v_.size() + more;
    if (need <= v_.capacity() && need <= next_.capacity() && need * S_ <= c_.capacity())
      return;
    const std::size_t to = std::max(need, 2 * v_.capacity());
    v_.reserve(to);
    next_.reserve(to);
    c_.reserve(to * S_);
  }
  std::size_t slots() const { return v_.size(); }
  void release(int i) {
    next_[static_cast<std::size_t>(i)] = free_;
    free_ = i;
  }
  void clear(MsxQueue& q) {
    for (int i = q.front; i >= 0;) {
      const int n = next_[static_cast<std::size_t>(i)];
      release(i);
      i = n;
    }
    q = MsxQueue{};
  }
  void pushBack(MsxQueue& q, int i) {
    if (q.back >= 0)
      next_[static_cast<std::size_t>(q.back)] = i;
    else
      q.front = i;
    q.back = i;
    ++q.count;
  }
  void reverse(MsxQueue& q) {
    int prev = -1;
    int i = q.front;
    q.back = q.front;
    while (i >= 0) {
      const int n = next_[static_cast<std::size_t>(i)];
      next_[static_cast<std::size_t>(i)] = prev;
      prev = i;
      i = n;
    }
    q.front = prev;
  }
  double* conc(int i) { return c_.data() + static_cast<std::size_t>(i) * S_; }
  const double* conc(int i) const { return c_.data() + static_cast<std::size_t>(i) * S_; }
  double& vol(int i) { return v_[static_cast<std::size_t>(i)]; }
  double vol(int i) const { return v_[static_cast<std::size_t>(i)]; }
  int next(int i) const { return next_[static_cast<std::size_t>(i)]; }
  void setNext(int i, int n) { next_[static_cast<std::size_t>(i)] = n; }

private:
  std::size_t S_ = 0;
  std::vector<double> v_;
  std::vector<int> next_;
  std::vector<double> c_;
  int free_ = -1;
};

struct MsxTank {
  int node = 0;
  int model = kMsxMix1;
  bool reservoir = true;
  double v = 0.0, v1 = 0.0, v2 = 0.0, v1max = 0.0, vmax = 0.0;
  std::vector<double> c, c2;
  MsxQueue segs;
};

}  // namespace engine_state

using namespace engine_state;

// What every thread's reactions read: the model and its species grouped per location (0 pipe,
// 1 tank), read only while a step runs.
struct MsxReactionModel {
  explicit MsxReactionModel(Model& m) : m_(m) {}
  Model& m_;
  int S = 0;
  std::vector<int> rateSp[2], equilSp[2], formulaSp[2];
  std::vector<double> rateAtol[2], rateRtol[2], equilAtol[2], equilRtol[2];
  std::vector<double> constTerms;
  int stackSize = 1;
  std::vector<int> variableTerms;
  bool readsFormula[2] = {true, true};
};

// The state of one thread's reactions: its integrators, evaluation stack, term values and the
// values being reacted; the model and the species groups are the engine's, read only.
struct MsxReactor final : ReactionSystem {
  explicit MsxReactor(const MsxReactionModel* owner) : o(owner) {
    integ.size(static_cast<int>(std::max(o->rateSp[0].size(), o->rateSp[1].size())), 0);
    newton.size(0, static_cast<int>(std::max(o->equilSp[0].size(), o->equilSp[1].size())));
    stack.assign(static_cast<std::size_t>(o->stackSize) + 1, 0.0);
    terms = o->constTerms;
    work.assign(static_cast<std::size_t>(o->S) + 1, 0.0);
    rateValues.assign(std::max(o->rateSp[0].size(), o->rateSp[1].size()) + 1, 0.0);
    equilValues.assign(std::max(o->equilSp[0].size(), o->equilSp[1].size()) + 1, 0.0);
  }

  const MsxReactionModel* o;
  Integrators integ, newton;
  // Everything a reaction works in is allocated here, none while it runs (on a thread of a
  // parallel region, where a failed allocation could not be answered).
  std::vector<double> stack, terms, work, rateValues, equilValues;
  int loc = 0;
  double* cur = nullptr;  // the S concentrations being reacted
  const double* params = nullptr;
  const double* hyd = nullptr;

  EvalInput input(const double* c) const { return EvalInput{c, terms.data(), params, hyd}; }

  // A term may be undefined where nothing reads it (a wall term over D = 0 in a tank): only the
  // values that read it are checked.
  void evalTerms(const double* c) {
    for (int t : o->variableTerms)
      terms[static_cast<std::size_t>(t)] =
          evaluate(o->m_.terms[static_cast<std::size_t>(t)].program, input(c), stack.data());
  }

  const Reaction& reactionOf(int s) const {
    const Species& sp = o->m_.species[static_cast<std::size_t>(s)];
    return loc == 0 ? sp.pipe : sp.tank;
  }

  bool evalFormulas(double* c) {
    if (o->formulaSp[loc].empty())
      return true;
    evalTerms(c);
    for (int s : o->formulaSp[loc]) {
      const double v = evaluate(reactionOf(s).program, input(c), stack.data());
      if (!std::isfinite(v))
        return false;
      c[s] = v;
    }
    return true;
  }

  bool residuals(const double* x, double* g) override {
    const std::vector<int>& eq = o->equilSp[loc];
    for (std::size_t i = 0; i < eq.size(); ++i)
      cur[eq[i]] = x[i];
    if (o->readsFormula[loc] && !evalFormulas(cur))
      return false;
    evalTerms(cur);
    for (std::size_t i = 0; i < eq.size(); ++i) {
      g[i] = evaluate(reactionOf(eq[i]).program, input(cur), stack.data());
      if (!std::isfinite(g[i]))
        return false;
    }
    return true;
  }

  int solveEquilibrium() {
    const std::vector<int>& eq = o->equilSp[loc];
    if (eq.empty())
      return 0;
    double* xp = equilValues.data();
    for (std::size_t i = 0; i < eq.size(); ++i)
      xp[i] = cur[eq[i]];
    newton.size(0, static_cast<int>(eq.size()));
    const int code = newton.equilibrium(*this, xp, o->equilAtol[loc].data(), o->equilRtol[loc].data());
    for (std::size_t i = 0; i < eq.size(); ++i)
      cur[eq[i]] = xp[i];
    return code;
  }

  bool rates(const double* y, double* dydt) override {
    const std::vector<int>& rs = o->rateSp[loc];
    for (std::size_t i = 0; i < rs.size(); ++i)
      cur[rs[i]] = y[i];
    if (o->m_.options.coupling == Coupling::Full && solveEquilibrium() != 0)
      return false;
    if (o->readsFormula[loc] && !evalFormulas(cur))
      return false;
    evalTerms(cur);
    for (std::size_t i = 0; i < rs.size(); ++i) {
      dydt[i] = evaluate(reactionOf(rs[i]).program, input(cur), stack.data());
      if (!std::isfinite(dydt[i]))
        return false;
    }
    return true;
  }

  // Reacts the o->S values at c over dt seconds.
  int react(double* c, double dt, double& hStart) {
    cur = c;
    const std::vector<int>& rs = o->rateSp[loc];
    int code = 0;
    if (!rs.empty()) {
      double* yp = rateValues.data();
      for (std::size_t i = 0; i < rs.size(); ++i)
        yp[i] = c[rs[i]];
      integ.size(static_cast<int>(rs.size()), 0);
      const double h = dt / rateSeconds(o->m_.options.rate);
      switch (o->m_.options.solver) {
        case SolverKind::Euler:
          code = integ.euler(*this, yp, h);
          break;
        case SolverKind::RungeKutta:
          code = integ.rungeKutta(*this, yp, h, o->rateAtol[loc].data(), o->rateRtol[loc].data(), hStart);
          break;
        case SolverKind::Rosenbrock:
          code = integ.rosenbrock(*this, yp, h, o->rateAtol[loc].data(), o->rateRtol[loc].data(), hStart);
          break;
      }
      for (std::size_t i = 0; i < rs.size(); ++i)
        c[rs[i]] = yp[i];
      if (code != 0)
        return code;
    }
    return settle(c);
  }

  // What follows the rate species' integration at c: the equilibria, the formulas and the check
  // that every value is finite.
  int settle(double* c) {
    cur = c;
    if (int code = solveEquilibrium(); code != 0)
      return code;
    return settleFormulas(c);
  }

  // What follows the equilibria: the formulas and the check that every value is finite.
  int settleFormulas(double* c) {
    cur = c;
    if (!evalFormulas(c))
      return kMsxErrMath;
    for (int s = 0; s < o->S; ++s) {
      if (!std::isfinite(c[s]))
        return kMsxErrMath;
    }
    return 0;
  }

  // The pipes' rates of kBatchWidth segments side by side (reactPipesBatched): each input array
  // holds kBatchWidth values per index, as evaluateBatch reads them.
  struct Batch {
    BatchRungeKutta rk;
    std::vector<double> species, terms, parameters, hydraulic, rates, stack;
    std::vector<double> start;  // a segment's rate species
    std::vector<double*> rateRows;
    // The segments of the pipes being reacted, pipe by pipe in order, and each one's values once
    // reacted (S each), kept until the segment before it in its pipe has its result.
    struct Entry {
      int pipe = 0;     // index into `pipes`
      int segment = 0;  // in the pool
      enum State : std::uint8_t { Waiting, Deferred, Running, Finished, Done } state = Waiting;
      bool guessed = false;  // started from a whole step before the segment before it was done
      bool accepted = false;
      int code = 0;
      double hStart = 0.0;
    };
    std::vector<Entry> entries;
    std::vector<double> results;
    struct PipeProgress {
      int link = 0;
      int end = 0;     // past its last entry
      int commit = 0;  // its next entry to take the result of
      bool guessing = true;
      bool failed = false;
    };
    std::vector<PipeProgress> pipes;
    std::vector<int> ready;      // entries to start before the list's next
    std::size_t next = 0;        // the list's next entry to start
    int lane[kBatchWidth] = {};  // each lane's entry
    bool finite[kBatchWidth] = {};
    int finished[kBatchWidth] = {};
    // The single equilibrium of the entries whose lanes finished together, side by side: their
    // values, each lane's pipe values, and each one's entry, unknown and answer.
    struct Settle final : BatchResiduals {
      const Program* program = nullptr;
      std::size_t row = 0;  // the equilibrium species
      const double* terms = nullptr;
      std::vector<double> species, parameters, hydraulic, stack;
      int entry[kBatchWidth] = {};
      double x[kBatchWidth] = {};
      int code[kBatchWidth] = {};
      void residuals(const double* at, double* g, int lanes) override {
        std::copy_n(at, lanes, species.data() + row * static_cast<std::size_t>(kBatchWidth));
        const BatchInput in{species.data(), terms, parameters.data(), hydraulic.data()};
        evaluateBatch(*program, in, stack.data(), g, lanes);
      }
    } settle;
  };
  std::unique_ptr<Batch> batch;
};

struct Engine::Impl : MsxReactionModel {
  Impl(Project& p, Model& m) : MsxReactionModel(m), p_(p) {}

  Project& p_;
  int N = 0, L = 0, T = 0;

  // Species groups per location (0 pipe, 1 tank).
  std::vector<char> wall;
  std::vector<double> hydZero, paramsGlobal;
  // One per thread (the first also serves the nodes' formulas).
  using Reactor = MsxReactor;
  std::vector<std::unique_ptr<Reactor>> reactors;
  int threads = 1;
  std::vector<int> pipeCode;
  std::vector<double> pipeReacted;  // per link and species, summed in link order

  HydraulicsFileReader reader;
  HydraulicPeriod period;
  bool loaded = false, lastPeriod = false;
  long qtime = 0, htime = 0, hnext = 0;

  MsxSegmentPool pool;
  std::vector<MsxQueue> linkSegs;
  std::vector<MsxTank> tanks;  // per tank index (1-based)
  std::vector<double> nodeQual;
  std::vector<double> lastWall;  // per link: wall species at its upstream end
  std::vector<int> dir, prevDir, from, to;
  std::vector<double> flow;
  std::vector<double> hydVars;  // per link kHydCount values
  std::vector<double> linkVol, linkAv;
  std::vector<int> order;
  std::vector<std::vector<int>> adj;
  std::vector<double> hStartPipe, hStartTank;
  std::vector<double> massIn, cmix, work;

  // The reactors are all made before any is replaced: one that cannot be made leaves the engine
  // with the threads it had.
  void setThreads(int n) {
    const int count = std::max(n, 1);
    std::vector<std::unique_ptr<Reactor>> made;
    made.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      made.push_back(std::make_unique<Reactor>(this));
    reactors.swap(made);
    threads = count;
    reactingPipes.clear();
  }
  std::vector<QualityMassBalance>* balance = nullptr;

  bool anyDispersion = false;

  void setup() {
    anyDispersion = false;
    for (const Species& sp : m_.species)
      anyDispersion = anyDispersion || (sp.hasDiffusivity && sp.kind != SpeciesKind::Wall);
    S = m_.speciesCount();
    N = p_.net.Nnodes();
    L = p_.net.Nlinks();
    T = p_.net.Ntanks();
    wall.assign(static_cast<std::size_t>(S), 0);
    for (int s = 0; s < S; ++s)
      wall[static_cast<std::size_t>(s)] = m_.species[static_cast<std::size_t>(s)].kind == SpeciesKind::Wall;
    for (int where = 0; where < 2; ++where) {
      rateSp[where].clear();
      equilSp[where].clear();
      formulaSp[where].clear();
      rateAtol[where].clear();
      rateRtol[where].clear();
      equilAtol[where].clear();
      equilRtol[where].clear();
      for (int s = 0; s < S; ++s) {
        const Species& sp = m_.species[static_cast<std::size_t>(s)];
        const Reaction& r = where == 0 ? sp.pipe : sp.tank;
        if (where == 1 && sp.kind == SpeciesKind::Wall)
          continue;
        if (r.kind == ReactionKind::Rate) {
          rateSp[where].push_back(s);
          rateAtol[where].push_back(sp.atol);
          rateRtol[where].push_back(sp.rtol);
        } else if (r.kind == ReactionKind::Equil) {
          equilSp[where].push_back(s);
          equilAtol[where].push_back(sp.atol);
          equilRtol[where].push_back(sp.rtol);
        } else if (r.kind == ReactionKind::Formula) {
          formulaSp[where].push_back(s);
        }
        stackSize = std::max(stackSize, r.program.stackDepth);
      }
      // Formulas that read other formulas come after them, as the input ordered them.
      if (m_.formulaOrder[where].size() == formulaSp[where].size())
        formulaSp[where] = m_.formulaOrder[where];
    }
    for (const Term& t : m_.terms)
      stackSize = std::max(stackSize, t.program.stackDepth);
    constTerms.assign(m_.terms.size() + 1, 0.0);
    classifyPrograms();
    hydZero.assign(kHydCount, 0.0);
    paramsGlobal.assign(m_.parameters.size() + 1, 0.0);
    for (std::size_t q = 0; q < m_.parameters.size(); ++q)
      paramsGlobal[q] = m_.parameters[q].value;
    work.assign(static_cast<std::size_t>(S) + 1, 0.0);
    setThreads(1);
    massIn.assign(static_cast<std::size_t>(S) + 1, 0.0);
    cmix.assign(static_cast<std::size_t>(S) + 1, 0.0);
    adj.assign(static_cast<std::size_t>(N) + 1, {});
    for (int k = 1; k <= L; ++k) {
      adj[static_cast<std::size_t>(p_.net.links[k].N1)].push_back(k);
      adj[static_cast<std::size_t>(p_.net.links[k].N2)].push_back(k);
    }
    linkVol.assign(static_cast<std::size_t>(L) + 1, 0.0);
    linkAv.assign(static_cast<std::size_t>(L) + 1, 0.0);
    const double area = areaPerFt2(m_.options.area);
    for (int k = 1; k <= L; ++k) {
      const Link& l = p_.net.links[k];
      if (l.Type <= 1) {
        linkVol[static_cast<std::size_t>(k)] = kMsxPi * l.Diam * l.Diam / 4.0 * l.Len;
        linkAv[static_cast<std::size_t>(k)] = l.Diam > 0.0 ? 4.0 / l.Diam * area / kMsxLPerFt3 : 0.0;
      }
    }
  }

  // --- reactions -------------------------------------------------------------------------

  // Terms that read no species, parameter or hydraulic variable are evaluated once; whether the
  // rates and equilibria of a location read a formula species (else formulas wait for the end of
  // the step).
  static bool readsState(const Program& p, const std::vector<char>& variableTerm) {
    for (const Instruction& ins : p.code) {
      if (ins.op == OpCode::Species || ins.op == OpCode::Parameter || ins.op == OpCode::Hydraulic)
        return true;
      if (ins.op == OpCode::Term && variableTerm[static_cast<std::size_t>(ins.index)])
        return true;
    }
    return false;
  }

  void classifyPrograms() {
    std::vector<char> variableTerm(m_.terms.size(), 0);
    variableTerms.clear();
    for (int t : m_.termOrder) {
      const Program& p = m_.terms[static_cast<std::size_t>(t)].program;
      if (readsState(p, variableTerm)) {
        variableTerm[static_cast<std::size_t>(t)] = 1;
        variableTerms.push_back(t);
      } else {
        std::vector<double> stack(static_cast<std::size_t>(stackSize) + 1, 0.0);
        constTerms[static_cast<std::size_t>(t)] =
            evaluate(p, EvalInput{nullptr, constTerms.data(), nullptr, nullptr}, stack.data());
      }
    }
    for (int where = 0; where < 2; ++where) {
      std::vector<char> formula(static_cast<std::size_t>(S), 0);
      for (int f : formulaSp[where])
        formula[static_cast<std::size_t>(f)] = 1;
      const auto readsAFormula = [&](const Program& p) {
        for (const Instruction& ins : p.code) {
          if (ins.op == OpCode::Species && formula[static_cast<std::size_t>(ins.index)])
            return true;
        }
        return false;
      };
      bool reads = false;
      for (const Term& t : m_.terms)
        reads = reads || readsAFormula(t.program);
      for (int s : rateSp[where])
        reads = reads || readsAFormula((where == 0 ? m_.species[static_cast<std::size_t>(s)].pipe
                                                   : m_.species[static_cast<std::size_t>(s)].tank)
                                           .program);
      for (int s : equilSp[where])
        reads = reads || readsAFormula((where == 0 ? m_.species[static_cast<std::size_t>(s)].pipe
                                                   : m_.species[static_cast<std::size_t>(s)].tank)
                                           .program);
      readsFormula[where] = reads;
    }
  }

  // The mass of species s in v ft3 of water (wall species: on the wall of that water's pipe).
  double massFactor(int s, int link) const {
    return wall[static_cast<std::size_t>(s)] ? linkAv[static_cast<std::size_t>(link)] : 1.0;
  }

  // Each pipe reacts on its own, so pipes may share out among threads; what each reacted is
  // summed in link order afterwards, so that any number of threads gives the same figures.
  int reactPipe(Reactor& r, int k, double dt) {
    r.loc = 0;
    r.params = m_.pipeParams.data() + static_cast<std::size_t>(k) * m_.parameters.size();
    r.hyd = hydVars.data() + static_cast<std::size_t>(k) * kHydCount;
    double* reacted = pipeReacted.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(S);
    std::fill(reacted, reacted + S, 0.0);
    for (int i = linkSegs[static_cast<std::size_t>(k)].front; i >= 0; i = pool.next(i)) {
      double* c = pool.conc(i);
      std::copy(c, c + S, r.work.begin());
      if (int code = r.react(c, dt, hStartPipe[static_cast<std::size_t>(k)]); code != 0)
        return code;
      const double v = pool.vol(i);
      for (int s = 0; s < S; ++s)
        reacted[s] += (c[s] - r.work[static_cast<std::size_t>(s)]) * v * massFactor(s, k);
    }
    return 0;
  }

  // Whether the pipes' rates can be taken for many segments at once: the Runge-Kutta integrator
  // over a step of some length, rates that need neither an equilibrium solve nor a formula species
  // while they are integrated.
  bool batchesPipes(double dt) const {
    return m_.options.solver == SolverKind::RungeKutta && m_.options.coupling != Coupling::Full &&
           !readsFormula[0] && !rateSp[0].empty() && dt > 0.0;
  }

  Reactor::Batch& batchOf(Reactor& r) {
    if (r.batch)
      return *r.batch;
    // Made whole before it is kept: one cut short by a failed allocation is not taken up again.
    auto made = std::make_unique<Reactor::Batch>();
    Reactor::Batch& b = *made;
    constexpr auto W = static_cast<std::size_t>(kBatchWidth);
    b.rk.size(static_cast<int>(rateSp[0].size()));
    b.species.assign(W * (static_cast<std::size_t>(S) + 1), 0.0);
    b.terms.assign(W * constTerms.size(), 0.0);
    for (std::size_t t = 0; t < constTerms.size(); ++t)
      std::fill_n(b.terms.begin() + static_cast<std::ptrdiff_t>(t * W), W, constTerms[t]);
    b.parameters.assign(W * (m_.parameters.size() + 1), 0.0);
    b.hydraulic.assign(W * kHydCount, 0.0);
    b.rates.assign(W * rateSp[0].size(), 0.0);
    b.stack.assign(W * (static_cast<std::size_t>(stackSize) + 3), 0.0);
    b.settle.species.assign(W * (static_cast<std::size_t>(S) + 1), 0.0);
    b.settle.parameters.assign(W * (m_.parameters.size() + 1), 0.0);
    b.settle.hydraulic.assign(W * kHydCount, 0.0);
    b.settle.stack.assign(W * (static_cast<std::size_t>(stackSize) + 3), 0.0);
    b.rateRows.clear();
    for (int s : rateSp[0])
      b.rateRows.push_back(b.species.data() + static_cast<std::size_t>(s) * W);
    r.batch = std::move(made);
    return *r.batch;
  }

  // Lane l takes up entry e: its pipe's values, its segment's, and the integration over dt from
  // the step the segment before it left, or from a whole step when that is not known yet (a
  // guess, checked when that segment's result comes: it holds unless that segment ended on a
  // shorter step).
  void startEntry(Reactor::Batch& b, int l, int e, double dt) {
    constexpr auto W = static_cast<std::size_t>(kBatchWidth);
    Reactor::Batch::Entry& entry = b.entries[static_cast<std::size_t>(e)];
    const Reactor::Batch::PipeProgress& pipe = b.pipes[static_cast<std::size_t>(entry.pipe)];
    const int k = pipe.link;
    b.lane[l] = e;
    entry.state = Reactor::Batch::Entry::Running;
    const double* params = m_.pipeParams.data() + static_cast<std::size_t>(k) * m_.parameters.size();
    for (std::size_t j = 0; j < m_.parameters.size(); ++j)
      b.parameters[j * W + static_cast<std::size_t>(l)] = params[j];
    const double* hyd = hydVars.data() + static_cast<std::size_t>(k) * kHydCount;
    for (std::size_t j = 0; j < static_cast<std::size_t>(kHydCount); ++j)
      b.hydraulic[j * W + static_cast<std::size_t>(l)] = hyd[j];
    const double* c = pool.conc(entry.segment);
    for (int s = 0; s < S; ++s)
      b.species[static_cast<std::size_t>(s) * W + static_cast<std::size_t>(l)] = c[s];
    const std::vector<int>& rs = rateSp[0];
    double* y = b.start.data();
    for (std::size_t j = 0; j < rs.size(); ++j)
      y[j] = c[rs[j]];
    const double h = dt / rateSeconds(m_.options.rate);
    entry.guessed = pipe.commit != e;
    const double hStart = entry.guessed ? h : hStartPipe[static_cast<std::size_t>(k)];
    b.rk.start(l, y, h, hStart, rateAtol[0].data(), rateRtol[0].data());
  }

  // The next entry a lane may start: one made ready first, then the list's next, which waits for
  // the segment before it in a pipe that guessed wrong once in this step.
  int nextEntry(Reactor::Batch& b) {
    if (!b.ready.empty()) {
      const int e = b.ready.back();
      b.ready.pop_back();
      return e;
    }
    while (b.next < b.entries.size()) {
      const int e = static_cast<int>(b.next++);
      Reactor::Batch::Entry& entry = b.entries[static_cast<std::size_t>(e)];
      const Reactor::Batch::PipeProgress& pipe = b.pipes[static_cast<std::size_t>(entry.pipe)];
      if (pipe.failed) {
        entry.state = Reactor::Batch::Entry::Done;
        continue;
      }
      if (pipe.guessing || pipe.commit == e)
        return e;
      entry.state = Reactor::Batch::Entry::Deferred;
    }
    return -1;
  }

  // Lane l's entry has its rate species integrated: its values are reacted on (equilibria,
  // formulas) into its result, which waits for the segment before it.
  void finishEntry(Reactor& r, Reactor::Batch& b, int l) {
    double* c = takeIntegrated(b, l);
    Reactor::Batch::Entry& entry = b.entries[static_cast<std::size_t>(b.lane[l])];
    entry.state = Reactor::Batch::Entry::Finished;
    if (entry.code == 0) {
      settingUp(r, b.pipes[static_cast<std::size_t>(entry.pipe)].link);
      entry.code = r.settle(c);
    }
  }

  // Lane l's entry takes up its integrated rate species: the segment's values with those into its
  // result, and the integrator's answer.
  double* takeIntegrated(Reactor::Batch& b, int l) {
    const int e = b.lane[l];
    Reactor::Batch::Entry& entry = b.entries[static_cast<std::size_t>(e)];
    double* c = b.results.data() + static_cast<std::size_t>(e) * static_cast<std::size_t>(S);
    std::copy_n(pool.conc(entry.segment), S, c);
    const std::vector<int>& rs = rateSp[0];
    const double* y = b.rk.values(l);
    for (std::size_t j = 0; j < rs.size(); ++j)
      c[rs[j]] = y[j];
    entry.hStart = b.rk.hStart(l);
    entry.accepted = b.rk.accepted(l);
    entry.code = b.rk.result(l);
    return c;
  }

  void settingUp(Reactor& r, int k) {
    r.loc = 0;
    r.params = m_.pipeParams.data() + static_cast<std::size_t>(k) * m_.parameters.size();
    r.hyd = hydVars.data() + static_cast<std::size_t>(k) * kHydCount;
  }

  // Whether the equilibrium that follows the batched integration is solved side by side for the
  // lanes that finish together: a single equilibrium species over constant terms (what is
  // batched reads no formula).
  bool settlesSideBySide() const {
    return !equilibriaOneByOne && equilSp[0].size() == 1 && variableTerms.empty();
  }
  bool equilibriaOneByOne = false;

  // finishEntry's integration and settle for the `count` lanes that finished together, their
  // equilibria side by side with the figures of one by one; they are marked finished as they are
  // taken (reactPipesBatched), in the order finishEntry would.
  void settleSideBySide(Reactor& r, Reactor::Batch& b, int count) {
    constexpr auto W = static_cast<std::size_t>(kBatchWidth);
    Reactor::Batch::Settle& st = b.settle;
    const auto eq = static_cast<std::size_t>(equilSp[0][0]);
    int n = 0;
    for (int f = 0; f < count; ++f) {
      const int l = b.finished[f];
      double* c = takeIntegrated(b, l);
      const Reactor::Batch::Entry& entry = b.entries[static_cast<std::size_t>(b.lane[l])];
      if (entry.code != 0)
        continue;
      const int k = b.pipes[static_cast<std::size_t>(entry.pipe)].link;
      const auto j = static_cast<std::size_t>(n);
      for (std::size_t s = 0; s < static_cast<std::size_t>(S); ++s)
        st.species[s * W + j] = c[s];
      const double* params = m_.pipeParams.data() + static_cast<std::size_t>(k) * m_.parameters.size();
      for (std::size_t p = 0; p < m_.parameters.size(); ++p)
        st.parameters[p * W + j] = params[p];
      const double* hyd = hydVars.data() + static_cast<std::size_t>(k) * kHydCount;
      for (std::size_t h = 0; h < static_cast<std::size_t>(kHydCount); ++h)
        st.hydraulic[h * W + j] = hyd[h];
      st.entry[n] = b.lane[l];
      st.x[n] = c[eq];
      ++n;
    }
    if (n == 0)
      return;
    st.program = &m_.species[eq].pipe.program;
    st.row = eq;
    st.terms = b.terms.data();
    solveEquilibriaSideBySide(st, st.x, st.code, n, equilAtol[0][0], equilRtol[0][0]);
    for (int j = 0; j < n; ++j) {
      Reactor::Batch::Entry& entry = b.entries[static_cast<std::size_t>(st.entry[j])];
      double* c = b.results.data() + static_cast<std::size_t>(st.entry[j]) * static_cast<std::size_t>(S);
      c[eq] = st.x[j];
      entry.code = st.code[j];
      if (entry.code == 0) {
        settingUp(r, b.pipes[static_cast<std::size_t>(entry.pipe)].link);
        entry.code = r.settleFormulas(c);
      }
    }
  }

  // Takes the results of a pipe's finished entries in order, as reactPipe would have made them: a
  // guess that does not hold sends its entry back to be done again from the right step.
  void commitPipe(Reactor::Batch& b, int p, double dt) {
    Reactor::Batch::PipeProgress& pipe = b.pipes[static_cast<std::size_t>(p)];
    const int k = pipe.link;
    const double h = dt / rateSeconds(m_.options.rate);
    while (!pipe.failed && pipe.commit < pipe.end) {
      const int e = pipe.commit;
      Reactor::Batch::Entry& entry = b.entries[static_cast<std::size_t>(e)];
      if (entry.state == Reactor::Batch::Entry::Deferred) {
        b.ready.push_back(e);
        entry.state = Reactor::Batch::Entry::Waiting;
        return;
      }
      if (entry.state != Reactor::Batch::Entry::Finished)
        return;
      double& hStart = hStartPipe[static_cast<std::size_t>(k)];
      if (entry.guessed && hStart > 0.0 && !(std::min(hStart, h) == h)) {
        pipe.guessing = false;
        entry.state = Reactor::Batch::Entry::Waiting;
        b.ready.push_back(e);
        return;
      }
      if (entry.accepted)
        hStart = entry.hStart;
      double* c = pool.conc(entry.segment);
      const double* result = b.results.data() + static_cast<std::size_t>(e) * static_cast<std::size_t>(S);
      if (entry.code == 0) {
        double* reacted = pipeReacted.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(S);
        const double v = pool.vol(entry.segment);
        for (int s = 0; s < S; ++s)
          reacted[s] += (result[s] - c[s]) * v * massFactor(s, k);
      }
      std::copy_n(result, S, c);
      entry.state = Reactor::Batch::Entry::Done;
      ++pipe.commit;
      if (entry.code != 0) {
        pipeCode[static_cast<std::size_t>(k)] = entry.code;  // its later segments are left as they are
        pipe.failed = true;
      }
    }
  }

  // Lane `from` becomes lane `to`, so that the lanes in use stay the first ones.
  void moveLane(Reactor::Batch& b, int from, int to) {
    constexpr auto W = static_cast<std::size_t>(kBatchWidth);
    const auto column = [from, to](std::vector<double>& v, std::size_t rows) {
      for (std::size_t j = 0; j < rows; ++j)
        v[j * W + static_cast<std::size_t>(to)] = v[j * W + static_cast<std::size_t>(from)];
    };
    column(b.species, static_cast<std::size_t>(S));
    column(b.parameters, m_.parameters.size());
    column(b.hydraulic, static_cast<std::size_t>(kHydCount));
    b.lane[to] = b.lane[from];
    b.rk.move(from, to);
  }

  // The rates of the first `lanes` lanes' segments at the values their integrators ask for, in
  // one pass per program; a lane whose rates are not all finite is marked.
  void batchRates(Reactor::Batch& b, int lanes) {
    constexpr auto W = static_cast<std::size_t>(kBatchWidth);
    const BatchInput in{b.species.data(), b.terms.data(), b.parameters.data(), b.hydraulic.data()};
    std::fill_n(b.finite, lanes, true);
    const auto check = [&b, lanes](const double* v) {
      for (int l = 0; l < lanes; ++l)
        b.finite[l] = b.finite[l] && std::isfinite(v[l]);
    };
    for (int t : variableTerms)
      evaluateBatch(m_.terms[static_cast<std::size_t>(t)].program, in, b.stack.data(),
                    b.terms.data() + static_cast<std::size_t>(t) * W, lanes);
    const std::vector<int>& rs = rateSp[0];
    for (std::size_t j = 0; j < rs.size(); ++j) {
      double* out = b.rates.data() + j * W;
      evaluateBatch(m_.species[static_cast<std::size_t>(rs[j])].pipe.program, in, b.stack.data(), out, lanes);
      check(out);
    }
  }

  // reactPipe for each pipe of the list, up to kBatchWidth segments at a time, with the same
  // figures: a pipe's segments react one after another there, each from the step the one before
  // left, but that step matters only when it is shorter than the whole step, so here a segment
  // starts as soon as a lane is free, from a whole step when the one before is not done yet.
  void reactPipesBatched(Reactor& r, const std::vector<int>& pipes, double dt) {
    Reactor::Batch& b = *r.batch;
    b.entries.clear();
    b.pipes.clear();
    b.ready.clear();
    b.next = 0;
    for (int k : pipes) {
      std::fill_n(pipeReacted.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * S), S, 0.0);
      const int first = static_cast<int>(b.entries.size());
      const int p = static_cast<int>(b.pipes.size());
      for (int i = linkSegs[static_cast<std::size_t>(k)].front; i >= 0; i = pool.next(i)) {
        Reactor::Batch::Entry entry;
        entry.pipe = p;
        entry.segment = i;
        b.entries.push_back(entry);
      }
      b.pipes.push_back({k, static_cast<int>(b.entries.size()), first, true, false});
    }
    b.results.resize(b.entries.size() * static_cast<std::size_t>(S));
    int lanes = 0;
    for (int e; lanes < kBatchWidth && (e = nextEntry(b)) >= 0; ++lanes)
      startEntry(b, lanes, e, dt);
    while (lanes > 0) {
      b.rk.inputs(b.rateRows.data(), lanes);
      batchRates(b, lanes);
      const int count = b.rk.advance(b.rates.data(), b.finite, b.finished, lanes);
      const bool sideBySide = settlesSideBySide();
      if (sideBySide)
        settleSideBySide(r, b, count);
      for (int f = 0; f < count; ++f) {
        const int l = b.finished[f];
        if (sideBySide)
          b.entries[static_cast<std::size_t>(b.lane[l])].state = Reactor::Batch::Entry::Finished;
        else
          finishEntry(r, b, l);
        commitPipe(b, b.entries[static_cast<std::size_t>(b.lane[l])].pipe, dt);
        b.lane[l] = -1;
      }
      for (int f = 0; f < count; ++f) {
        if (const int e = nextEntry(b); e >= 0)
          startEntry(b, b.finished[f], e, dt);
      }
      for (int l = 0; l < lanes;) {
        if (b.lane[l] >= 0) {
          ++l;
          continue;
        }
        if (l != --lanes)
          moveLane(b, lanes, l);
      }
      // A lane freed with nothing to take while entries wait for others: they are ready now.
      while (lanes < kBatchWidth && !b.ready.empty())
        startEntry(b, lanes++, nextEntry(b), dt);
    }
  }

  std::vector<int> reactingPipes;
  std::vector<std::vector<int>> pipeChunks;

  // The pipes' lists, built once, and every thread's batch sized for the longest of them before
  // the pipes react: what a parallel region allocates could fail there with no way out.
  void prepareBatches() {
    if (reactingPipes.empty()) {
      std::vector<int> pipes;
      for (int k = 1; k <= L; ++k) {
        if (p_.net.links[k].Type <= 1)
          pipes.push_back(k);
      }
      // One list per thread's share, in several pieces so that the threads even out.
      const std::size_t pieces = threads > 1 ? static_cast<std::size_t>(threads) * 4 : 1;
      const std::size_t size = std::max<std::size_t>((pipes.size() + pieces - 1) / pieces, 1);
      std::vector<std::vector<int>> chunks;
      for (std::size_t at = 0; at < pipes.size(); at += size)
        chunks.emplace_back(pipes.begin() + static_cast<std::ptrdiff_t>(at),
                            pipes.begin() + static_cast<std::ptrdiff_t>(std::min(at + size, pipes.size())));
      pipeChunks = std::move(chunks);
      reactingPipes = std::move(pipes);
    }
    std::size_t pipes = 0, entries = 0;
    for (const std::vector<int>& chunk : pipeChunks) {
      std::size_t segments = 0;
      for (int k : chunk) {
        for (int i = linkSegs[static_cast<std::size_t>(k)].front; i >= 0; i = pool.next(i))
          ++segments;
      }
      pipes = std::max(pipes, chunk.size());
      entries = std::max(entries, segments);
    }
    for (const std::unique_ptr<Reactor>& r : reactors) {
      Reactor::Batch& b = batchOf(*r);
      b.start.resize(rateSp[0].size());
      b.entries.reserve(entries);
      b.ready.reserve(entries);
      b.results.reserve(entries * static_cast<std::size_t>(S));
      b.pipes.reserve(pipes);
    }
  }

  // The reactor of the calling thread of a parallel region.
  Reactor& threadReactor() {
#ifdef _OPENMP
    return *reactors[static_cast<std::size_t>(omp_get_thread_num())];
#else
    return *reactors[0];
#endif
  }

  // One thread enters no parallel region at all: the OpenMP runtime allocates on entering one,
  // even for a team of one, and ends the process when it cannot. The regions are in functions of
  // their own, never inlined, as a function that holds one may call into the runtime from its
  // first line.
  void reactPipesInBatches(double dt) {
    prepareBatches();
    if (threads > 1) {
      reactChunksInParallel(dt);
      return;
    }
    for (const std::vector<int>& chunk : pipeChunks)
      reactPipesBatched(*reactors[0], chunk, dt);
  }

  [[gnu::noinline]] void reactChunksInParallel(double dt) {
    const int chunks = static_cast<int>(pipeChunks.size());
    bool outOfMemory = false;
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
#endif
    for (int c = 0; c < chunks; ++c) {
      try {
        reactPipesBatched(threadReactor(), pipeChunks[static_cast<std::size_t>(c)], dt);
      } catch (const std::bad_alloc&) {
#ifdef _OPENMP
#pragma omp atomic write
#endif
        outOfMemory = true;
      }
    }
    if (outOfMemory)
      throw std::bad_alloc();
  }

  // Nothing there allocates; should anything, the failure is the pipe's answer, not an abort.
  void reactPipeInTurn(Reactor& r, int k, double dt) {
    if (p_.net.links[k].Type > 1)
      return;
    try {
      pipeCode[static_cast<std::size_t>(k)] = reactPipe(r, k, dt);
    } catch (const std::bad_alloc&) {
      pipeCode[static_cast<std::size_t>(k)] = kMsxErrMemory;
    }
  }

  [[gnu::noinline]] void reactPipesInParallel(double dt) {
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 8) num_threads(threads)
#endif
    for (int k = 1; k <= L; ++k)
      reactPipeInTurn(threadReactor(), k, dt);
  }

  int reactPipes(double dt) {
    pipeCode.assign(static_cast<std::size_t>(L) + 1, 0);
    pipeReacted.resize((static_cast<std::size_t>(L) + 1) * static_cast<std::size_t>(S));
    if (batchesPipes(dt)) {
      reactPipesInBatches(dt);
    } else if (threads > 1) {
      reactPipesInParallel(dt);
    } else {
      for (int k = 1; k <= L; ++k)
        reactPipeInTurn(*reactors[0], k, dt);
    }
    std::vector<QualityMassBalance>& mb = *balance;
    for (int k = 1; k <= L; ++k) {
      if (p_.net.links[k].Type > 1)
        continue;
      if (pipeCode[static_cast<std::size_t>(k)] != 0)
        return pipeCode[static_cast<std::size_t>(k)];
      const double* reacted = pipeReacted.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(S);
      for (int s = 0; s < S; ++s)
        mb[static_cast<std::size_t>(s)].reacted += reacted[s];
    }
    return 0;
  }

  int reactTankValues(double* c, double v, int t) {
    std::copy(c, c + S, work.begin());
    const int code = reactors[0]->react(c, dtNow, hStartTank[static_cast<std::size_t>(t)]);
    if (code != 0)
      return code;
    for (int s = 0; s < S; ++s) {
      if (!wall[static_cast<std::size_t>(s)])
        (*balance)[static_cast<std::size_t>(s)].reacted += (c[s] - work[static_cast<std::size_t>(s)]) * v;
    }
    return 0;
  }

  double dtNow = 0.0;

  int reactTanks(double dt) {
    Reactor& r = *reactors[0];
    r.loc = 1;
    dtNow = dt;
    r.hyd = hydZero.data();
    for (int t = 1; t <= T; ++t) {
      MsxTank& tk = tanks[static_cast<std::size_t>(t)];
      if (tk.reservoir)
        continue;
      r.params = m_.tankParams.data() + static_cast<std::size_t>(t) * m_.parameters.size();
      if (tk.model >= kMsxFifo) {
        for (int i = tk.segs.front; i >= 0; i = pool.next(i)) {
          if (int code = reactTankValues(pool.conc(i), pool.vol(i), t); code != 0)
            return code;
        }
      } else {
        if (int code = reactTankValues(tk.c.data(), tk.model == kMsxMix1 ? tk.v : tk.v1, t); code != 0)
          return code;
        if (tk.model == kMsxMix2) {
          if (int code = reactTankValues(tk.c2.data(), tk.v2, t); code != 0)
            return code;
        }
      }
    }
    return 0;
  }

  // --- hydraulics ------------------------------------------------------------------------

  void computeHydraulics() {
    const bool si = p_.hyd.Unitsflag != 0;
    const double lengthUnit = si ? 1.0 / kMsxFtPerM : 1.0;
    hydVars.assign(static_cast<std::size_t>(L + 1) * kHydCount, 0.0);
    for (int k = 1; k <= L; ++k) {
      const Link& l = p_.net.links[k];
      double* h = hydVars.data() + static_cast<std::size_t>(k) * kHydCount;
      const double q = flow[static_cast<std::size_t>(k)];
      const double d = l.Diam;
      const double area = kPi * d * d / 4.0;
      const double u = area > 0.0 ? q / area : 0.0;
      h[kHydDiameter] = d * lengthUnit;
      h[kHydFlow] = q * p_.Ucf[kFlow];
      h[kHydVelocity] = u * lengthUnit;
      h[kHydReynolds] = p_.hyd.Viscos > 0.0 ? u * d / p_.hyd.Viscos : 0.0;
      // The shear velocity from the head lost along the pipe; a pipe without flow (closed or
      // standing) has no shear, whatever the heads at its ends.
      double us = 0.0;
      if (l.Type <= 1 && l.Len > 0.0 && q > 0.0 && !period.head.empty()) {
        const double hl = std::fabs(period.head[static_cast<std::size_t>(l.N1)] -
                                    period.head[static_cast<std::size_t>(l.N2)]);
        us = std::sqrt(kMsxGravity * d / 4.0 * hl / l.Len);
      }
      h[kHydShear] = us * lengthUnit;
      h[kHydFriction] = u > 0.0 ? 8.0 * us * us / (u * u) : 0.0;
      h[kHydAreaPerVolume] = linkAv[static_cast<std::size_t>(k)];
      double kc = 0.0;
      if (l.Type <= 1)
        kc = p_.hyd.Formflag == 1 ? l.Kc * 1000.0 * (si ? 0.3048 : 1.0) : l.Kc;
      h[kHydRoughness] = kc;
      h[kHydLength] = l.Len * lengthUnit;
    }
  }

  int loadPeriod() {
    if (!reader.next(period))
      return kMsxErrReadHydFile;
    const bool first = !loaded;
    loaded = true;
    htime = period.time;
    hnext = period.time + period.length;
    lastPeriod = period.length <= 0;
    for (int k = 1; k <= L; ++k) {
      const bool closed = period.status[static_cast<std::size_t>(k)] <= kClosed;
      const double q = closed ? 0.0 : period.flow[static_cast<std::size_t>(k)];
      const int d = std::fabs(q) < kStandingFlow ? 0 : (q > 0.0 ? 1 : -1);
      if (d != 0 && prevDir[static_cast<std::size_t>(k)] != 0 && d != prevDir[static_cast<std::size_t>(k)]) {
        pool.reverse(linkSegs[static_cast<std::size_t>(k)]);
        reversed[static_cast<std::size_t>(k)] = 1;
      }
      prevDir[static_cast<std::size_t>(k)] = d;
      if (d != 0 || first)
        dir[static_cast<std::size_t>(k)] = d;
      const Link& l = p_.net.links[k];
      from[static_cast<std::size_t>(k)] = dir[static_cast<std::size_t>(k)] >= 0 ? l.N1 : l.N2;
      to[static_cast<std::size_t>(k)] = dir[static_cast<std::size_t>(k)] >= 0 ? l.N2 : l.N1;
      flow[static_cast<std::size_t>(k)] = d == 0 ? 0.0 : std::fabs(q);
    }
    computeHydraulics();
    orderNodes();
    return 0;
  }

  // Sized when a run starts, so that ordering the nodes of a new period allocates nothing.
  std::vector<int> waiting, readyNodes;

  // Orders the nodes as the main engine's quality solver does (and the reference's engines): a
  // stack of the nodes without inflow, the highest index taken first, a node's downstream nodes
  // taken from its lowest link index up; a loop is entered at the first node still waiting next
  // to the nodes ordered so far (the last ordered first, its links from the highest index down,
  // flowing or not), else at the lowest-index node still waiting.
  void orderNodes() {
    waiting.assign(static_cast<std::size_t>(N) + 1, 0);
    for (int k = 1; k <= L; ++k) {
      if (flow[static_cast<std::size_t>(k)] > 0.0 &&
          from[static_cast<std::size_t>(k)] != to[static_cast<std::size_t>(k)])
        ++waiting[static_cast<std::size_t>(to[static_cast<std::size_t>(k)])];
    }
    readyNodes.clear();
    const auto makeReady = [&](int n) {
      waiting[static_cast<std::size_t>(n)] = -1;
      readyNodes.push_back(n);
    };
    order.clear();
    for (int n = 1; n <= N; ++n) {
      if (waiting[static_cast<std::size_t>(n)] == 0)
        makeReady(n);
    }
    while (static_cast<int>(order.size()) < N) {
      if (readyNodes.empty())
        makeReady(loopEntry());
      const int n = readyNodes.back();
      readyNodes.pop_back();
      order.push_back(n);
      const std::vector<int>& links = adj[static_cast<std::size_t>(n)];
      for (auto k = links.rbegin(); k != links.rend(); ++k) {
        const auto at = static_cast<std::size_t>(*k);
        if (flow[at] > 0.0 && from[at] == n && to[at] != n) {
          const auto m = static_cast<std::size_t>(to[at]);
          if (waiting[m] > 0 && --waiting[m] == 0)
            makeReady(to[at]);
        }
      }
    }
  }

  int loopEntry() const {
    for (auto m = order.rbegin(); m != order.rend(); ++m) {
      const std::vector<int>& links = adj[static_cast<std::size_t>(*m)];
      for (auto k = links.rbegin(); k != links.rend(); ++k) {
        const Link& l = p_.net.links[*k];
        const int other = l.N1 == *m ? l.N2 : l.N1;
        if (waiting[static_cast<std::size_t>(other)] > 0)
          return other;
      }
    }
    for (int n = 1; n <= N; ++n) {
      if (waiting[static_cast<std::size_t>(n)] > 0)
        return n;
    }
    return 0;
  }

  // --- transport -------------------------------------------------------------------------

  double patternFactor(int pat) const {
    if (pat <= 0 || pat > static_cast<int>(m_.patterns.size()))
      return 1.0;
    const std::vector<double>& f = m_.patterns[static_cast<std::size_t>(pat - 1)].factors;
    if (f.empty() || p_.times.Pstep <= 0)
      return 1.0;
    const long k = (qtime + p_.times.Pstart) / p_.times.Pstep;
    return f[static_cast<std::size_t>(k % static_cast<long>(f.size()))];
  }

  double sourceValue(int n, int s) const {
    const Source& src = m_.sources[m_.at(n, s)];
    return src.strength * patternFactor(src.pattern);
  }

  // Takes v ft3 from the front of a link; adds the bulk mass to massIn and the wall it brings to
  // wallIn; returns the volume taken. The water leaves past the link's downstream end, so it brings
  // the wall that lies there, as noted before the water moved (captureWall): the front parcel's,
  // however many parcels leave (the wall stays with the pipe), as the reference's engine weighs it.
  double takeFront(int k, double v) {
    MsxQueue& q = linkSegs[static_cast<std::size_t>(k)];
    double taken = 0.0;
    while (v > 0.0 && q.front >= 0) {
      const int i = q.front;
      const double sv = pool.vol(i);
      const double* c = pool.conc(i);
      const double part = std::min(sv, v);
      for (int s = 0; s < S; ++s) {
        if (!wall[static_cast<std::size_t>(s)])
          massIn[static_cast<std::size_t>(s)] += c[s] * part;
      }
      taken += part;
      v -= part;
      if (sv > part) {
        pool.vol(i) = sv - part;
        break;
      }
      const int nx = pool.next(i);
      if (startBody[static_cast<std::size_t>(k)] == i)
        startBody[static_cast<std::size_t>(k)] = -1;
      pool.release(i);
      q.front = nx;
      --q.count;
      if (nx < 0)
        q.back = -1;
    }
    if (!wallSpecies.empty()) {
      // A link that held no water as the part began brings none: its water is new, without wall.
      const std::size_t first = profileStart[static_cast<std::size_t>(k)];
      const bool noted = first < profileStart[static_cast<std::size_t>(k) + 1];
      for (std::size_t w = 0; w < wallSpecies.size(); ++w)
        wallIn[static_cast<std::size_t>(wallSpecies[w])] += noted ? profile[first + 1 + w] * taken : 0.0;
    }
    return taken;
  }

  // The most parcels a link holds, as the reference's engine caps them: never fewer than 50.
  int segmentCap() const {
    return std::max(m_.options.segments, 50);
  }

  // The water a pipe starts with, held as the reference's engine holds it: in equal pieces, as
  // many as the cap allows up to 100, so that new water within the tolerance joins only the
  // piece at the pipe's upstream end and the rest leaves as it was. Alike, all the pieces but
  // the last are one parcel here (the link's starting body), counted as the pieces it spans, for
  // as long as they are alike: once the wall it lies against differs along it, it is cut into its
  // pieces (remapWall).
  void startingParcels(int k, const double* c) {
    const auto ku = static_cast<std::size_t>(k);
    MsxQueue& q = linkSegs[ku];
    const double v = linkVol[ku];
    const int pieces = std::min(segmentCap(), 100);
    startPiece[ku] = v / pieces;
    if (piecesApart) {
      for (int i = 0; i < pieces; ++i)
        pool.pushBack(q, pool.allocate(startPiece[ku], c));
      return;
    }
    startBody[ku] = pool.allocate(v - startPiece[ku], c);
    pool.pushBack(q, startBody[ku]);
    pool.pushBack(q, pool.allocate(startPiece[ku], c));
  }

  // The parcels link k holds as the reference's engine counts them: its starting body as the
  // pieces it spans.
  int parcelCount(int k) const {
    const auto ku = static_cast<std::size_t>(k);
    const int body = startBody[ku];
    const int count = linkSegs[ku].count;
    if (body < 0)
      return count;
    return count - 1 + std::max(static_cast<int>(std::ceil(pool.vol(body) / startPiece[ku] - 1e-9)), 1);
  }

  // After a reversal the starting body may lie at the link's upstream end: the piece there, part
  // of one where the water left from that end, becomes a parcel of its own again. The body's
  // other end lies on a piece's boundary.
  void splitStartingPiece(int k) {
    const auto ku = static_cast<std::size_t>(k);
    MsxQueue& q = linkSegs[ku];
    const int body = startBody[ku];
    if (body < 0 || q.back != body)
      return;
    const double p = startPiece[ku];
    const double w = pool.vol(body);
    double r = w - p * std::floor(w / p);
    if (r <= 1e-9 * p)
      r = p;
    if (w - r <= 1e-9 * p) {
      startBody[ku] = -1;  // a single piece
      return;
    }
    std::copy(pool.conc(body), pool.conc(body) + S, cmix.begin());
    pool.vol(body) = w - r;
    pool.pushBack(q, pool.allocate(r, cmix.data()));
  }

  // Adds water of bulk quality c at the back of link k; its wall species are those of the pipe's
  // upstream end.
  void pushBack(int k, double v, const double* c) {
    if (v <= 0.0)
      return;
    MsxQueue& q = linkSegs[static_cast<std::size_t>(k)];
    double* lw = lastWall.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(S);
    if (q.back >= 0) {
      const double* bc = pool.conc(q.back);
      const double bv = pool.vol(q.back);
      for (int s = 0; s < S; ++s) {
        if (wall[static_cast<std::size_t>(s)])
          lw[s] = bc[s];
      }
      bool same = true;
      for (int s = 0; s < S && same; ++s) {
        // New water joins the last parcel only where that parcel's wall, as it lies once the new
        // water has pushed it along, is within the tolerance of the wall the new water brings, as
        // the reference's engine joins them: for a wall species that grows at a rate, the wall at
        // the downstream ends of the links whose water left into the node, mixed as the water is
        // (none from a tank or reservoir; takeFront); for one in equilibrium or given by a
        // formula, none.
        const double incoming = !wall[static_cast<std::size_t>(s)] ? c[s]
                                : m_.species[static_cast<std::size_t>(s)].pipe.kind == ReactionKind::Rate
                                    ? nodeWall[static_cast<std::size_t>(s)]
                                    : 0.0;
        const double here = wall[static_cast<std::size_t>(s)] ? wallAfterMove(k, v, bv, s, bc[s]) : bc[s];
        if (std::fabs(here - incoming) > m_.species[static_cast<std::size_t>(s)].atol)
          same = false;
      }
      if (same || parcelCount(k) >= segmentCap()) {
        double* b = pool.conc(q.back);
        // Joined water, alike or joined by the cap, brings no wall of its own (remapWall).
        if (!wallSpecies.empty()) {
          joinedWater[static_cast<std::size_t>(k)] += v;
          joinedInto[static_cast<std::size_t>(k)] = q.back;
        }
        for (int s = 0; s < S; ++s) {
          if (!wall[static_cast<std::size_t>(s)])
            b[s] = (b[s] * bv + c[s] * v) / (bv + v);
        }
        pool.vol(q.back) = bv + v;
        return;
      }
    }
    // New water carries no wall species: those come from reactions with the water.
    for (int s = 0; s < S; ++s)
      cmix[static_cast<std::size_t>(s)] = wall[static_cast<std::size_t>(s)] ? 0.0 : c[s];
    pool.pushBack(q, pool.allocate(v, cmix.data()));
  }

  void mixTank(MsxTank& tk, double vin, double vnet, double* c) {
    const double* mi = massIn.data();
    switch (tk.model) {
      case kMsxMix1:
        if (tk.v + vin > 0.0) {
          for (int s = 0; s < S; ++s)
            if (!wall[static_cast<std::size_t>(s)])
              tk.c[static_cast<std::size_t>(s)] =
                  (tk.c[static_cast<std::size_t>(s)] * tk.v + mi[s]) / (tk.v + vin);
        }
        tk.v = std::max(tk.v + vnet, 0.0);
        std::copy(tk.c.begin(), tk.c.end(), c);
        return;
      case kMsxMix2: {
        if (vnet > 0.0) {
          if (tk.v1 + vin > 0.0) {
            for (int s = 0; s < S; ++s)
              tk.c[static_cast<std::size_t>(s)] =
                  (tk.c[static_cast<std::size_t>(s)] * tk.v1 + mi[s]) / (tk.v1 + vin);
          }
          const double spill = std::max(tk.v1 + vnet - tk.v1max, 0.0);
          if (spill > 0.0) {
            for (int s = 0; s < S; ++s)
              tk.c2[static_cast<std::size_t>(s)] =
                  (tk.c2[static_cast<std::size_t>(s)] * tk.v2 + tk.c[static_cast<std::size_t>(s)] * spill) /
                  (tk.v2 + spill);
            tk.v2 += spill;
          }
          tk.v1 = std::min(tk.v1 + vnet, tk.v1max);
        } else {
          if (stagnantLostWhileStanding && vnet == 0.0)
            tk.v2 = 0.0;
          const double refill = std::min(tk.v2, -vnet);
          const double v = tk.v1 + vin + refill;
          if (v > 0.0) {
            for (int s = 0; s < S; ++s)
              tk.c[static_cast<std::size_t>(s)] = (tk.c[static_cast<std::size_t>(s)] * tk.v1 + mi[s] +
                                                   tk.c2[static_cast<std::size_t>(s)] * refill) /
                                                  v;
          }
          tk.v2 -= refill;
          tk.v1 = std::max(tk.v1 + vnet + refill, 0.0);
        }
        tk.v = tk.v1 + tk.v2;
        std::copy(tk.c.begin(), tk.c.end(), c);
        return;
      }
      default: {
        // Plug flow: inflow is a new parcel at the back; outflow leaves from the front (FIFO) or
        // the back (LIFO).
        if (vin > 0.0) {
          for (int s = 0; s < S; ++s)
            cmix[static_cast<std::size_t>(s)] = mi[s] / vin;
          bool merged = false;
          if (tk.segs.back >= 0) {
            double* b = pool.conc(tk.segs.back);
            bool same = true;
            for (int s = 0; s < S && same; ++s)
              same = std::fabs(b[s] - cmix[static_cast<std::size_t>(s)]) <=
                     m_.species[static_cast<std::size_t>(s)].atol;
            if (same) {
              const double bv = pool.vol(tk.segs.back);
              for (int s = 0; s < S; ++s)
                b[s] = (b[s] * bv + cmix[static_cast<std::size_t>(s)] * vin) / (bv + vin);
              pool.vol(tk.segs.back) = bv + vin;
              merged = true;
            }
          }
          if (!merged)
            pool.pushBack(tk.segs, pool.allocate(vin, cmix.data()));
        }
        double vout = std::max(vin - vnet, 0.0);
        std::fill(cmix.begin(), cmix.end(), 0.0);
        double taken = 0.0;
        while (vout > 0.0 && tk.segs.front >= 0) {
          int i = tk.segs.front;
          if (tk.model != kMsxFifo) {
            // LIFO: the newest parcel is the back one; walk to it.
            i = tk.segs.back;
          }
          const double sv = pool.vol(i);
          // The last parcel gives all the outflow left (see below).
          const double part = tk.segs.front == tk.segs.back ? vout : std::min(sv, vout);
          const double* pc = pool.conc(i);
          for (int s = 0; s < S; ++s)
            cmix[static_cast<std::size_t>(s)] += pc[s] * part;
          taken += part;
          vout -= part;
          if (sv > part) {
            pool.vol(i) = sv - part;
            break;
          }
          if (tk.segs.front == tk.segs.back) {
            // An empty plug-flow tank keeps the water it last held, with the volume it had, reacting
            // as it stands and shown, as the single-species runs and the reference's engine keep
            // it; it leaves at the next outflow, ahead of what came in since.
            break;
          }
          removeSegment(tk.segs, i);
        }
        tk.v = std::max(tk.v + vnet, 0.0);
        if (taken > 0.0) {
          for (int s = 0; s < S; ++s)
            tk.c[static_cast<std::size_t>(s)] = cmix[static_cast<std::size_t>(s)] / taken;
        } else {
          const int nx = tk.model == kMsxFifo ? tk.segs.front : tk.segs.back;
          if (nx >= 0)
            std::copy(pool.conc(nx), pool.conc(nx) + S, tk.c.begin());
        }
        std::copy(tk.c.begin(), tk.c.end(), c);
        return;
      }
    }
  }

  void removeSegment(MsxQueue& q, int i) {
    if (q.front == i) {
      q.front = pool.next(i);
      if (q.front < 0)
        q.back = -1;
    } else {
      int prev = q.front;
      while (pool.next(prev) != i)
        prev = pool.next(prev);
      pool.setNext(prev, pool.next(i));
      if (q.back == i)
        q.back = prev;
    }
    --q.count;
    pool.release(i);
  }

  double tankMass(const MsxTank& tk, int s) const {
    switch (tk.model) {
      case kMsxMix1:
        return tk.c[static_cast<std::size_t>(s)] * tk.v;
      case kMsxMix2:
        return tk.c[static_cast<std::size_t>(s)] * tk.v1 + tk.c2[static_cast<std::size_t>(s)] * tk.v2;
      default: {
        double m = 0.0;
        for (int i = tk.segs.front; i >= 0; i = pool.next(i))
          m += pool.conc(i)[s] * pool.vol(i);
        return m;
      }
    }
  }

  double storedMass(int s) const {
    double m = 0.0;
    for (int k = 1; k <= L; ++k) {
      for (int i = linkSegs[static_cast<std::size_t>(k)].front; i >= 0; i = pool.next(i))
        m += pool.conc(i)[s] * pool.vol(i) * massFactor(s, k);
    }
    if (!wall[static_cast<std::size_t>(s)]) {
      for (int t = 1; t <= T; ++t) {
        if (!tanks[static_cast<std::size_t>(t)].reservoir)
          m += tankMass(tanks[static_cast<std::size_t>(t)], s);
      }
    }
    return m;
  }

  // Wall species belong to the pipe wall, not to the water: before the water moves the wall's
  // profile is noted (by volume), and after it moves each parcel takes the mean of the wall it
  // now lies against.
  std::vector<int> wallSpecies;
  std::vector<std::size_t> profileStart;
  std::vector<double> profileVolume;  // per link: the volume of the noted parcels
  std::vector<double> profile;        // per parcel: volume, then one value per wall species

  void captureWall() {
    const std::size_t W = wallSpecies.size();
    profile.clear();
    for (int k = 1; k <= L; ++k) {
      profileStart[static_cast<std::size_t>(k)] = profile.size();
      double volume = 0.0;
      for (int i = linkSegs[static_cast<std::size_t>(k)].front; i >= 0; i = pool.next(i)) {
        volume += pool.vol(i);
        profile.push_back(pool.vol(i));
        const double* c = pool.conc(i);
        for (std::size_t w = 0; w < W; ++w)
          profile.push_back(c[wallSpecies[w]]);
      }
      profileVolume[static_cast<std::size_t>(k)] = volume;
    }
    profileStart[static_cast<std::size_t>(L) + 1] = profile.size();
  }

  // Whether the noted wall is the same all along [lo, hi] (positions from the old water's
  // downstream end), for every wall species.
  bool wallAlike(std::size_t first, std::size_t end, double lo, double hi) const {
    const std::size_t W = wallSpecies.size();
    const std::size_t stride = W + 1;
    const double* seen = nullptr;
    double from = 0.0;
    for (std::size_t a = first; a < end && from < hi; a += stride) {
      const double to = from + profile[a];
      if (std::min(hi, to) > std::max(lo, from)) {
        if (seen == nullptr)
          seen = &profile[a + 1];
        else if (!std::equal(seen, seen + W, &profile[a + 1]))
          return false;
      }
      from = to;
    }
    return true;
  }

  // The wall species s of the last parcel of link k (volume bv, wall `now`) once new water v has
  // pushed it along, kept apart: the mean of the noted wall over the stretch it then lies
  // against, as remapWall lays it (a joined parcel keeps that stretch too).
  double wallAfterMove(int k, double v, double bv, int s, double now) const {
    const std::size_t W = wallSpecies.size();
    const auto w =
        static_cast<std::size_t>(std::find(wallSpecies.begin(), wallSpecies.end(), s) - wallSpecies.begin());
    const std::size_t stride = W + 1;
    const std::size_t first = profileStart[static_cast<std::size_t>(k)];
    const std::size_t end = profileStart[static_cast<std::size_t>(k) + 1];
    const double total = profileVolume[static_cast<std::size_t>(k)];
    const double lo = std::max(total - v - bv, std::max(total - linkVol[static_cast<std::size_t>(k)], 0.0));
    const double hi = total - v;
    double mass = 0.0;
    double covered = 0.0;
    double to = total;
    // From the upstream end, where the stretch lies.
    for (std::size_t a = end; a > first && to > lo;) {
      a -= stride;
      const double part = std::min(hi, to) - std::max(lo, to - profile[a]);
      if (part > 0.0) {
        mass += profile[a + 1 + w] * part;
        covered += part;
      }
      to -= profile[a];
    }
    return covered > 0.0 ? mass / covered : now;
  }

  // The starting body of link k becomes its pieces, each a parcel of its own, so that each reacts
  // with the wall it lies against: the piece at its downstream end is the part of one left where
  // water left from there. Room for them was made before the part began (reserveForPart).
  void cutStartingBody(int k) {
    const auto ku = static_cast<std::size_t>(k);
    const int body = startBody[ku];
    startBody[ku] = -1;
    const double p = startPiece[ku];
    const double w = pool.vol(body);
    const int count = std::max(static_cast<int>(std::ceil(w / p - 1e-9)), 1);
    if (count == 1)
      return;
    pool.vol(body) = w - p * (count - 1);
    insertCopies(linkSegs[ku], body, count - 1, p);
  }

  // `copies` parcels of volume v with the water of parcel i, after it in q.
  void insertCopies(MsxQueue& q, int i, int copies, double v) {
    std::copy(pool.conc(i), pool.conc(i) + S, cmix.begin());
    const int after = pool.next(i);
    int prev = i;
    for (int piece = 0; piece < copies; ++piece) {
      const int j = pool.allocate(v, cmix.data());
      pool.setNext(prev, j);
      prev = j;
      ++q.count;
    }
    pool.setNext(prev, after);
    if (q.back == i)
      q.back = prev;
  }

  void remapWall(int k) {
    const std::size_t W = wallSpecies.size();
    const std::size_t stride = W + 1;
    const std::size_t first = profileStart[static_cast<std::size_t>(k)];
    const std::size_t end = profileStart[static_cast<std::size_t>(k) + 1];
    // New water joined to the last parcel, within the tolerance or by the cap, brings no wall of
    // its own: that parcel takes the wall its earlier water lies against, as the reference's engine
    // keeps it, and the new water's stretch of wall goes to the parcels downstream as they move.
    const double joined = std::exchange(joinedWater[static_cast<std::size_t>(k)], 0.0);
    int joinedParcel = std::exchange(joinedInto[static_cast<std::size_t>(k)], -1);
    if (first == end)
      return;
    const MsxQueue& q = linkSegs[static_cast<std::size_t>(k)];
    const double oldTotal = profileVolume[static_cast<std::size_t>(k)];
    double newTotal = 0.0;
    for (int i = q.front; i >= 0; i = pool.next(i))
      newTotal += pool.vol(i);
    // Old and new water are laid from the pipe's upstream end, where both came in (positions
    // below run from the old water's downstream end). The wall lies along the pipe's own volume
    // from there: a pipe mixed into a node before the node upstream of it (in a loop) holds
    // more, a whole step's flow, and the water beyond its volume lies against no wall and takes
    // the wall at the pipe's downstream end, as the reference's engine keeps it.
    const double wallFrom = std::max(oldTotal - linkVol[static_cast<std::size_t>(k)], 0.0);
    if (const int body = startBody[static_cast<std::size_t>(k)]; body >= 0) {
      double pos = oldTotal - newTotal;
      for (int i = q.front; i >= 0 && i != body; i = pool.next(i))
        pos += pool.vol(i);
      if (!wallAlike(first, end, std::max(pos, wallFrom), std::min(pos + pool.vol(body), oldTotal))) {
        cutStartingBody(k);
        if (joinedParcel == body)
          joinedParcel = q.back;  // the joined water lies at the upstream end, in its last piece
      }
    }
    std::size_t at = first;  // the old parcel reached so far
    double oldStart = 0.0;   // its downstream end
    double pos = oldTotal - newTotal;
    for (int i = q.front; i >= 0; i = pool.next(i)) {
      const double v = pool.vol(i);
      double lo = std::max(pos, wallFrom);
      // A cut piece that holds only the joined water keeps the wall it lies against.
      const double own = i == joinedParcel && joined < v ? v - joined : v;
      double hi = std::min(pos + own, oldTotal);
      if (hi <= lo)
        lo = hi = pos + v <= wallFrom ? wallFrom : oldTotal;  // against no wall: its nearest end
      while (at + stride < end && oldStart + profile[at] <= lo) {
        oldStart += profile[at];
        at += stride;
      }
      double* c = pool.conc(i);
      for (std::size_t w = 0; w < W; ++w)
        c[wallSpecies[w]] = hi > lo ? 0.0 : profile[at + 1 + w];
      if (hi > lo) {
        double covered = 0.0;
        double from = oldStart;
        for (std::size_t b = at; b < end && from < hi; b += stride) {
          const double part = std::min(hi, from + profile[b]) - std::max(lo, from);
          if (part > 0.0) {
            for (std::size_t w = 0; w < W; ++w)
              c[wallSpecies[w]] += profile[b + 1 + w] * part;
            covered += part;
          }
          from += profile[b];
        }
        for (std::size_t w = 0; w < W; ++w)
          c[wallSpecies[w]] = covered > 0.0 ? c[wallSpecies[w]] / covered : profile[at + 1 + w];
      }
      pos += v;
    }
  }

  // The wall the water leaving junction n brings to the pipes it enters: that at the ends of the
  // links it came from (takeFront), mixed by volume with any water from outside (which brings none).
  void noteNodeWall(int n, double dt, double vin) {
    const double demand = period.demand[static_cast<std::size_t>(n)];
    const double v = vin + (demand < 0.0 ? -demand * dt : 0.0);
    const bool junction = tankIndex(p_.net, n) == 0;
    for (const int s : wallSpecies) {
      const auto su = static_cast<std::size_t>(s);
      nodeWall[su] = junction && v > 0.0 ? wallIn[su] / v : 0.0;
    }
  }

  void transport(double dt) {
    for (int k = 1; k <= L; ++k) {
      if (reversed[static_cast<std::size_t>(k)] != 0) {
        reversed[static_cast<std::size_t>(k)] = 0;
        splitStartingPiece(k);
      }
    }
    if (!wallSpecies.empty())
      captureWall();
    for (int n : order) {
      std::fill(massIn.begin(), massIn.end(), 0.0);
      std::fill(wallIn.begin(), wallIn.end(), 0.0);
      // A link read before its upstream node was mixed (in a loop) may hold less than the step's
      // flow: only the water it holds reaches the node, a junction or a tank, as in the
      // reference's engine.
      double vin = 0.0;
      double vout = 0.0;
      for (int k : adj[static_cast<std::size_t>(n)]) {
        const double q = flow[static_cast<std::size_t>(k)];
        if (q <= 0.0)
          continue;
        if (to[static_cast<std::size_t>(k)] == n && from[static_cast<std::size_t>(k)] != n) {
          vin += takeFront(k, q * dt);
        } else if (from[static_cast<std::size_t>(k)] == n && to[static_cast<std::size_t>(k)] != n) {
          vout += q * dt;
        }
      }
      double* c = cmixNode.data();
      noteNodeWall(n, dt, vin);
      mixNode(n, dt, vin, vout, c);
      for (int k : adj[static_cast<std::size_t>(n)]) {
        if (flow[static_cast<std::size_t>(k)] > 0.0 && from[static_cast<std::size_t>(k)] == n &&
            to[static_cast<std::size_t>(k)] != n)
          pushBack(k, flow[static_cast<std::size_t>(k)] * dt, c);
      }
    }
    if (!wallSpecies.empty()) {
      for (int k = 1; k <= L; ++k)
        remapWall(k);
    }
  }

  std::vector<double> cmixNode;
  // Per link: the parcel standing for the water it started with but the last piece (-1 once it
  // has left or been cut up), that piece's volume, and whether its flow reversed since its water
  // last moved.
  std::vector<int> startBody;
  std::vector<double> startPiece;
  std::vector<char> reversed;
  // Per link: new water joined to its last parcel in this part, and that parcel.
  std::vector<double> joinedWater;
  std::vector<int> joinedInto;
  std::vector<double> wallIn, nodeWall;  // per species: the wall that left into the node in turn
  bool piecesApart = false;
  bool stagnantLostWhileStanding = false;

  // The longitudinal dispersion coefficient (ft2/s) of species s in link k at velocity u (ft/s):
  // the fixed one; in laminar flow the molecular diffusivity D and the shear dispersion of water
  // that has spent the pipe's travel time t in it, which grows towards Taylor's r2 u2 / 48 D as t
  // passes r2 / D (Lee's law for flow that has just started); in turbulent flow Taylor's
  // 10.1 r u*, raised towards the laminar end.
  double dispersionCoefficient(int s, int k, double u) const {
    const Species& sp = m_.species[static_cast<std::size_t>(s)];
    if (sp.fixedDispersion)
      return sp.diffusivity;
    const Link& l = p_.net.links[k];
    const double r = l.Diam / 2.0;
    const double re = p_.hyd.Viscos > 0.0 ? u * l.Diam / p_.hyd.Viscos : 0.0;
    if (re < 2300.0) {
      const double tau = 16.0 * sp.diffusivity * (l.Len / u) / (r * r);
      const double taylor = r * r * u * u / (48.0 * sp.diffusivity);
      return sp.diffusivity + taylor * (1.0 - (1.0 - std::exp(-tau)) / tau);
    }
    if (period.head.empty() || l.Len <= 0.0)
      return 0.0;
    const double hl =
        std::fabs(period.head[static_cast<std::size_t>(l.N1)] - period.head[static_cast<std::size_t>(l.N2)]);
    // u* = u (f/8)^0.5 with the Darcy-Weisbach friction factor of the head loss in US units,
    // f = 39.725 hL D^5 / (L Q^2), and the factor 1 + 2.2743350e8 Re^-2.2: the reference's
    // coefficients follow this law to 1e-9 from Re 2,300 to 100,000, as the Peclet numbers at
    // which its pipes start to disperse show.
    const double q = u * kPi * l.Diam * l.Diam / 4.0;
    const double friction = 39.725 * hl * std::pow(l.Diam, 5.0) / (l.Len * q * q);
    const double taylor = 10.1 * r * u * std::sqrt(friction / 8.0);
    return taylor * (1.0 + 2.2743350e8 * std::pow(re, -2.2));
  }

  std::vector<NodeBoundary> dispBoundary;  // per species, per node
  NetworkDispersion dispersion;
  std::vector<DispersingPipe> dispPipes;
  std::vector<int> dispLinks, dispSegs;
  std::vector<double> dispLength, dispValue, dispNode, dispCoefficient;

  // The network as dispersion sees it, once per run: reservoirs and tanks keep their water's
  // concentration, every other node takes the one the dispersion around it gives.
  void setupDispersion() {
    std::vector<char> fixed(static_cast<std::size_t>(N), 0);
    for (int n = 1; n <= N; ++n)
      fixed[static_cast<std::size_t>(n - 1)] = tankIndex(p_.net, n) != 0;
    std::vector<sparse::LinkEnds> ends(static_cast<std::size_t>(L));
    for (int k = 1; k <= L; ++k)
      ends[static_cast<std::size_t>(k - 1)] = {p_.net.links[k].N1 - 1, p_.net.links[k].N2 - 1};
    dispersion.setNetwork(fixed, ends);
    dispNode.assign(static_cast<std::size_t>(N), 0.0);
    // A junction with a source of a species keeps that species' water that left it, of whatever
    // kind the source is; one with a source of another species is held while the others are
    // solved and then takes its water from the pipes flowing into it, as the reference's does.
    dispBoundary.assign(static_cast<std::size_t>(N) * static_cast<std::size_t>(S), NodeBoundary::Free);
    for (int n = 1; n <= N; ++n) {
      bool any = false;
      for (int q = 0; q < S; ++q)
        any = any || m_.sources[m_.at(n, q)].kind != kSourceNone;
      for (int q = 0; q < S && any; ++q)
        dispBoundary[static_cast<std::size_t>(q) * static_cast<std::size_t>(N) +
                     static_cast<std::size_t>(n - 1)] =
            m_.sources[m_.at(n, q)].kind != kSourceNone ? NodeBoundary::Held : NodeBoundary::FromInflow;
    }
    dispCoefficient.assign((static_cast<std::size_t>(L) + 1) * static_cast<std::size_t>(S), 0.0);
    dispPipes.reserve(static_cast<std::size_t>(L));
    dispLinks.reserve(static_cast<std::size_t>(L));
  }

  // Room for a dispersion step over `segments` parcels at most, made before the part moves any.
  void reserveForDispersion(std::size_t segments) {
    for (std::vector<double>* v : {&dispLength, &dispValue}) {
      if (v->capacity() < segments)
        v->reserve(std::max(segments, 2 * v->capacity()));
    }
    if (dispSegs.capacity() < segments)
      dispSegs.reserve(std::max(segments, 2 * dispSegs.capacity()));
    dispersion.reserve(segments);
  }

  // Each species' coefficient in each pipe (0 where it does not disperse): pipes with flow whose
  // Peclet number U L / E is below the threshold. Standing water does not disperse.
  void dispersionCoefficients() {
    for (int k = 1; k <= L; ++k) {
      const auto ku = static_cast<std::size_t>(k);
      double* ek = dispCoefficient.data() + ku * static_cast<std::size_t>(S);
      std::fill(ek, ek + S, 0.0);
      if (linkVol[ku] <= 0.0 || linkSegs[ku].front < 0 || flow[ku] <= 0.0)
        continue;
      const Link& l = p_.net.links[k];
      const double u = flow[ku] / (kPi * l.Diam * l.Diam / 4.0);
      for (int s = 0; s < S; ++s) {
        if (wall[static_cast<std::size_t>(s)] || !m_.species[static_cast<std::size_t>(s)].hasDiffusivity)
          continue;
        const double e = dispersionCoefficient(s, k, u);
        if (e > 0.0 && u * l.Len / e < m_.options.peclet)
          ek[s] = e;
      }
    }
  }

  // The parcels of every pipe species s disperses in, from the pipe's downstream end, into the
  // step's arrays; false when there is none.
  bool gatherDispersing(int s) {
    dispPipes.clear();
    dispLinks.clear();
    dispSegs.clear();
    dispLength.clear();
    dispValue.clear();
    for (int k = 1; k <= L; ++k) {
      const auto ku = static_cast<std::size_t>(k);
      const double e = dispCoefficient[ku * static_cast<std::size_t>(S) + static_cast<std::size_t>(s)];
      if (e <= 0.0)
        continue;
      // The water it started with as the pieces it is, each to exchange with its neighbours.
      if (startBody[ku] >= 0)
        cutStartingBody(k);
      const Link& l = p_.net.links[k];
      DispersingPipe p;
      p.a = to[ku] - 1;
      p.b = from[ku] - 1;
      p.area = kPi * l.Diam * l.Diam / 4.0;
      p.coefficient = e;
      p.first = dispSegs.size();
      for (int i = linkSegs[ku].front; i >= 0; i = pool.next(i)) {
        dispSegs.push_back(i);
        dispLength.push_back(pool.vol(i) / p.area);
        dispValue.push_back(pool.conc(i)[s]);
      }
      p.count = dispSegs.size() - p.first;
      dispPipes.push_back(p);
      dispLinks.push_back(k - 1);
    }
    return !dispPipes.empty();
  }

  // Dispersion over the network after the water has moved, species by species: the parcels of
  // the dispersing pipes and the junctions between them take their new concentrations.
  int disperse(double dt) {
    dispersionCoefficients();
    for (int s = 0; s < S; ++s) {
      if (!gatherDispersing(s))
        continue;
      for (int n = 1; n <= N; ++n)
        dispNode[static_cast<std::size_t>(n - 1)] = nodeQual[m_.at(n, s)];
      const std::span<const NodeBoundary> boundary(
          dispBoundary.data() + static_cast<std::size_t>(s) * static_cast<std::size_t>(N),
          static_cast<std::size_t>(N));
      if (!dispersion.step(dt, dispPipes, dispLinks, dispLength, dispValue, dispNode, boundary))
        return kMsxErrMath;
      for (std::size_t i = 0; i < dispSegs.size(); ++i)
        pool.conc(dispSegs[i])[s] = dispValue[i];
      for (int n = 1; n <= N; ++n)
        nodeQual[m_.at(n, s)] = dispNode[static_cast<std::size_t>(n - 1)];
    }
    return 0;
  }

  // A node that nothing flows into shows the mean of the water next to it in its pipes (a pipe
  // that stands is read as flowing from its start node); a pump or valve holds no water, and
  // with no water next to it the node shows none (0), as the reference's engine shows it.
  void stagnantQuality(int n, double* c) {
    std::fill(c, c + S, 0.0);
    int count = 0;
    for (int k : adj[static_cast<std::size_t>(n)]) {
      const auto ku = static_cast<std::size_t>(k);
      const MsxQueue& q = linkSegs[ku];
      if (q.front < 0)
        continue;
      const bool frontHere = (flow[ku] == 0.0 || dir[ku] >= 0) == (p_.net.links[k].N2 == n);
      const double* w = pool.conc(frontHere ? q.front : q.back);
      for (int s = 0; s < S; ++s)
        c[s] += w[s];
      ++count;
    }
    for (int s = 0; s < S; ++s)
      c[s] = wall[static_cast<std::size_t>(s)] || count == 0 ? 0.0 : c[s] / count;
  }

  void mixNode(int n, double dt, double vin, double vout, double* c) {
    std::vector<QualityMassBalance>& mb = *balance;
    double* nq = nodeQual.data() + m_.at(n, 0);
    const double demand = period.demand[static_cast<std::size_t>(n)];
    const int t = tankIndex(p_.net, n);
    if (t == 0) {
      if (demand < 0.0) {
        const double v = -demand * dt;
        for (int s = 0; s < S; ++s) {
          if (wall[static_cast<std::size_t>(s)])
            continue;
          const Source& src = m_.sources[m_.at(n, s)];
          const double cext = src.kind == kSourceConc ? sourceValue(n, s) : 0.0;
          massIn[static_cast<std::size_t>(s)] += v * cext;
          mb[static_cast<std::size_t>(s)].inflow += v * cext;
        }
        vin += v;
      } else {
        vout += demand * dt;
      }
      if (vin > 0.0) {
        for (int s = 0; s < S; ++s)
          c[s] = wall[static_cast<std::size_t>(s)] ? 0.0 : massIn[static_cast<std::size_t>(s)] / vin;
      } else {
        stagnantQuality(n, c);
      }
    } else {
      MsxTank& tk = tanks[static_cast<std::size_t>(t)];
      if (tk.reservoir) {
        for (int s = 0; s < S; ++s) {
          if (wall[static_cast<std::size_t>(s)]) {
            c[s] = 0.0;
            continue;
          }
          mb[static_cast<std::size_t>(s)].outflow += massIn[static_cast<std::size_t>(s)];
          // A reservoir supplies its initial quality: the reference's engine gives a concentration
          // source there no effect (its boosters still act, on the water leaving it alone).
          c[s] = m_.nodeInit[m_.at(n, s)];
          mb[static_cast<std::size_t>(s)].inflow += c[s] * vout;
        }
        applySources(n, c, dt, vout);
        nodeEquilibria(n, c);
        std::copy(c, c + S, nq);
        return;
      } else {
        // A full mixed tank spills what it cannot hold, as the single-species runs spill it; their
        // plug-flow tanks keep it, as a parcel behind the rest.
        const double spill = tk.model >= kMsxFifo ? 0.0 : std::max(tk.v + vin - vout - tk.vmax, 0.0);
        mixTank(tk, vin, vin - vout - spill, c);
        for (int s = 0; s < S; ++s) {
          if (!wall[static_cast<std::size_t>(s)])
            mb[static_cast<std::size_t>(s)].outflow += c[s] * spill;
        }
        // The tank shows its contents; a source at the tank boosts only the water leaving it. A
        // mixed tank's equilibria and formulas follow its mixing; a plug-flow tank's parcels take
        // theirs as they react, and the parcel shown is as it stands.
        if (tk.model < kMsxFifo)
          nodeEquilibria(n, tk.c.data());
        std::copy(tk.c.begin(), tk.c.end(), nq);
      }
    }
    applySources(n, c, dt, vout);
    nodeEquilibria(n, c);
    if (t == 0) {
      std::copy(c, c + S, nq);
      if (demand > 0.0) {
        for (int s = 0; s < S; ++s)
          if (!wall[static_cast<std::size_t>(s)])
            mb[static_cast<std::size_t>(s)].outflow += c[s] * demand * dt;
      }
    }
  }

  // Equilibrium and formula species at a node follow from the others as they mix, by the [TANKS]
  // expressions at every node, as the reference's engine takes them: with the tank's parameters in
  // a tank, and with the parameters' global values at a junction or reservoir, which can set none
  // of their own (the reference's engine takes 0 there).
  Reactor& nodeReactor(int n) {
    const int t = tankIndex(p_.net, n);
    Reactor& r = *reactors[0];
    r.loc = 1;
    r.hyd = hydZero.data();
    r.params = t > 0 && !tanks[static_cast<std::size_t>(t)].reservoir
                   ? m_.tankParams.data() + static_cast<std::size_t>(t) * m_.parameters.size()
                   : paramsGlobal.data();
    return r;
  }

  void nodeFormulas(int n, double* c) {
    if (!nodeReactor(n).evalFormulas(c) && nodeCode == 0)
      nodeCode = kMsxErrMath;
  }

  // The water leaving a node, mixed and boosted, is at equilibrium by the same expressions, and
  // its formulas follow from that.
  void nodeEquilibria(int n, double* c) {
    Reactor& r = nodeReactor(n);
    r.cur = c;
    if (const int code = r.solveEquilibrium(); code != 0 && nodeCode == 0)
      nodeCode = code;
    nodeFormulas(n, c);
  }

  int nodeCode = 0;  // the first failure of a node's formulas or equilibria in this step

  void applySources(int n, double* c, double dt, double vout) {
    if (vout <= 0.0)
      return;
    for (int s = 0; s < S; ++s) {
      const Source& src = m_.sources[m_.at(n, s)];
      if (src.kind == kSourceNone || src.kind == kSourceConc || wall[static_cast<std::size_t>(s)])
        continue;
      const double strength = sourceValue(n, s);
      double out = c[s];
      switch (src.kind) {
        case kSourceMass:
          out = c[s] + strength * dt / 60.0 / kMsxLPerFt3 / vout;
          break;
        case kSourceSetpoint:
          out = std::max(c[s], strength);
          break;
        case kSourceFlowPaced:
          out = c[s] + strength;
          break;
        default:
          break;
      }
      (*balance)[static_cast<std::size_t>(s)].inflow += (out - c[s]) * vout;
      c[s] = out;
    }
  }

  // --- run -------------------------------------------------------------------------------

  int init(std::vector<QualityMassBalance>& mb) {
    balance = &mb;
    if (!hasHydraulicsFile(p_))
      return kMsxErrNoHydraulics;
    if (reader.open(p_) != 0)
      return kMsxErrReadHydFile;
    const std::size_t Ls = static_cast<std::size_t>(L) + 1;
    pool.reset(S);
    linkSegs.assign(Ls, MsxQueue{});
    lastWall.assign(Ls * static_cast<std::size_t>(S), 0.0);
    dir.assign(Ls, 0);
    prevDir.assign(Ls, 0);
    from.assign(Ls, 0);
    to.assign(Ls, 0);
    flow.assign(Ls, 0.0);
    hStartPipe.assign(Ls, 0.0);
    hStartTank.assign(static_cast<std::size_t>(T) + 1, 0.0);
    cmixNode.assign(static_cast<std::size_t>(S) + 1, 0.0);
    startBody.assign(Ls, -1);
    startPiece.assign(Ls, 0.0);
    reversed.assign(Ls, 0);
    joinedWater.assign(Ls, 0.0);
    joinedInto.assign(Ls, -1);
    wallIn.assign(static_cast<std::size_t>(S), 0.0);
    nodeWall.assign(static_cast<std::size_t>(S), 0.0);
    wallSpecies.clear();
    for (int s = 0; s < S; ++s) {
      if (wall[static_cast<std::size_t>(s)])
        wallSpecies.push_back(s);
    }
    profileStart.assign(static_cast<std::size_t>(L) + 2, 0);
    profileVolume.assign(static_cast<std::size_t>(L) + 1, 0.0);
    waiting.assign(static_cast<std::size_t>(N) + 1, 0);
    readyNodes.reserve(static_cast<std::size_t>(N));
    order.reserve(static_cast<std::size_t>(N));
    nodeQual.assign((static_cast<std::size_t>(N) + 1) * static_cast<std::size_t>(S), 0.0);
    for (int n = 1; n <= N; ++n) {
      for (int s = 0; s < S; ++s)
        nodeQual[m_.at(n, s)] = wall[static_cast<std::size_t>(s)] ? 0.0 : m_.nodeInit[m_.at(n, s)];
    }
    tanks.assign(static_cast<std::size_t>(T) + 1, MsxTank{});
    for (int t = 1; t <= T; ++t) {
      const Tank& src = p_.net.tanks[t];
      MsxTank& tk = tanks[static_cast<std::size_t>(t)];
      tk.node = src.Node;
      tk.reservoir = src.A == 0.0;
      tk.model = src.MixModel;
      tk.v = src.V0;
      tk.vmax = src.Vmax;
      tk.v1max = std::max(src.V1frac * src.Vmax, 0.0);
      tk.v1 = std::min(tk.v, tk.v1max);
      tk.v2 = tk.v - tk.v1;
      tk.c.assign(nodeQual.begin() + static_cast<long>(m_.at(src.Node, 0)),
                  nodeQual.begin() + static_cast<long>(m_.at(src.Node, 0)) + S);
      tk.c2 = tk.c;
      if (!tk.reservoir && tk.model >= kMsxFifo)
        pool.pushBack(tk.segs, pool.allocate(tk.v, tk.c.data()));
    }
    for (int k = 1; k <= L; ++k) {
      const double* init = m_.linkInit.data() + m_.at(k, 0);
      // A pump or valve holds no water and no wall: its wall species stay 0.
      if (linkVol[static_cast<std::size_t>(k)] > 0.0) {
        std::copy(
            init, init + S,
            lastWall.begin() + static_cast<long>(static_cast<std::size_t>(k) * static_cast<std::size_t>(S)));
        startingParcels(k, init);
      }
    }
    if (anyDispersion)
      setupDispersion();
    loaded = false;
    nodeCode = 0;
    lastPeriod = false;
    qtime = htime = hnext = 0;
    stepEnd = -1;
    mb.assign(static_cast<std::size_t>(S), QualityMassBalance{});
    if (int code = loadPeriod(); code != 0)
      return code;
    if (int code = startAtEquilibrium(); code != 0)
      return code;
    for (int s = 0; s < S; ++s)
      mb[static_cast<std::size_t>(s)].initial = storedMass(s);
    return 0;
  }

  // The water a run starts with is at equilibrium, its formulas taken, before the first rate reads
  // it: in the tanks by the [TANKS] expressions, in the pipes by the [PIPES] ones under the first
  // period's hydraulics. The nodes show their initial quality until the first step mixes them, as
  // the reference's engine shows it.
  int startAtEquilibrium() {
    for (int t = 1; t <= T; ++t) {
      MsxTank& tk = tanks[static_cast<std::size_t>(t)];
      if (tk.reservoir)
        continue;
      nodeEquilibria(tk.node, tk.c.data());
      tk.c2 = tk.c;
      for (int i = tk.segs.front; i >= 0; i = pool.next(i))
        std::copy(tk.c.begin(), tk.c.end(), pool.conc(i));
    }
    if (nodeCode != 0)
      return nodeCode;
    Reactor& r = *reactors[0];
    for (int k = 1; k <= L; ++k) {
      r.loc = 0;
      r.params = m_.pipeParams.data() + static_cast<std::size_t>(k) * m_.parameters.size();
      r.hyd = hydVars.data() + static_cast<std::size_t>(k) * kHydCount;
      for (int i = linkSegs[static_cast<std::size_t>(k)].front; i >= 0; i = pool.next(i)) {
        if (int code = r.settle(pool.conc(i)); code != 0)
          return code;
      }
    }
    return 0;
  }

  // A part's transport makes at most two parcels per link (a reversed link's starting piece and
  // its new water), one per tank and, with wall species or dispersion, the pieces of every
  // starting body still whole, notes every parcel's wall and disperses every parcel: room for them is made
  // before anything reacts or moves, so that a part that cannot get that memory fails with the water as it
  // was, and the step can be taken again.
  void reserveForPart() {
    std::size_t more = static_cast<std::size_t>(2 * L + T);
    if (!wallSpecies.empty() || anyDispersion) {
      // A starting body may be cut into its pieces as its water moves along the wall or disperses.
      for (int k = 1; k <= L; ++k) {
        if (const int body = startBody[static_cast<std::size_t>(k)]; body >= 0)
          more +=
              static_cast<std::size_t>(std::ceil(pool.vol(body) / startPiece[static_cast<std::size_t>(k)]));
      }
    }
    pool.reserve(more);
    if (anyDispersion)
      reserveForDispersion(pool.slots() + more);
    if (!wallSpecies.empty()) {
      const std::size_t need = pool.slots() * (1 + wallSpecies.size());
      if (need > profile.capacity())
        profile.reserve(std::max(need, 2 * profile.capacity()));
    }
  }

  // A step keeps its length; inside it, the water moves and reacts in parts that end at the
  // hydraulic times it spans, each part under its own period's flows.
  int step(double& t, double& tleft) {
    const long dur = p_.times.Dur;
    // A step that failed in a later part goes on to the end it set out for.
    const long end = stepEnd > qtime ? stepEnd : std::min(qtime + m_.options.timestep, std::max(dur, qtime));
    stepEnd = end;
    // A step that fails, with a code or for lack of memory, tells the time it set out for, as one
    // that ends tells the time it reached: where the run got to, and what was left from there.
    t = static_cast<double>(end);
    tleft = static_cast<double>(std::max(dur - end, 0L));
    const int code = advanceTo(end);
    if (code == 0)
      stepEnd = -1;
    return code;
  }

  int advanceTo(long end) {
    while (qtime < end) {
      if (loaded && qtime >= hnext && !lastPeriod) {
        if (int code = loadPeriod(); code != 0)
          return code;
      }
      long dt = end - qtime;
      if (!lastPeriod && hnext > qtime)
        dt = std::min(dt, hnext - qtime);
      reserveForPart();
      if (int code = reactPipes(static_cast<double>(dt)); code != 0)
        return code;
      if (int code = reactTanks(static_cast<double>(dt)); code != 0)
        return code;
      transport(static_cast<double>(dt));
      if (anyDispersion) {
        if (int code = disperse(static_cast<double>(dt)); code != 0)
          return code;
      }
      if (nodeCode != 0)
        return nodeCode;
      qtime += dt;
    }
    return 0;
  }
  long stepEnd = -1;  // the end of a step under way

  double nodeQuality(int n, int s) const {
    return nodeQual[m_.at(n, s)];
  }

  double linkQuality(int k, int s) const {
    const MsxQueue& q = linkSegs[static_cast<std::size_t>(k)];
    double v = 0.0;
    double m = 0.0;
    for (int i = q.front; i >= 0; i = pool.next(i)) {
      v += pool.vol(i);
      m += pool.vol(i) * pool.conc(i)[s];
    }
    if (v > 0.0)
      return m / v;
    if (wall[static_cast<std::size_t>(s)])
      return lastWall[static_cast<std::size_t>(k) * static_cast<std::size_t>(S) +
                      static_cast<std::size_t>(s)];
    const Link& l = p_.net.links[k];
    return (nodeQual[m_.at(l.N1, s)] + nodeQual[m_.at(l.N2, s)]) / 2.0;
  }
};

Engine::Engine(Project& p, Model model) : impl_(nullptr), p_(p), model_(std::move(model)) {
  impl_ = std::make_unique<Impl>(p_, model_);
  impl_->setup();
}

Engine::~Engine() = default;

void Engine::setThreads(int threads) {
  impl_->setThreads(threads);
}

void Engine::setStartingPiecesApart(bool apart) {
  impl_->piecesApart = apart;
}

void Engine::setEquilibriaOneByOne(bool oneByOne) {
  impl_->equilibriaOneByOne = oneByOne;
}

void Engine::setStagnantZonesLostWhileStanding(bool lost) {
  impl_->stagnantLostWhileStanding = lost;
}

int Engine::init(bool save) {
  initialized_ = false;
  ratios_.assign(model_.species.size(), 0.0);
  save_ = save;
  const int code = impl_->init(balance_);
  initialized_ = code == 0;
  return code;
}

int Engine::step(double& t, double& tleft) {
  t = 0.0;
  tleft = 0.0;
  if (!initialized_)
    return kMsxErrNotInitialized;
  const int code = impl_->step(t, tleft);
  if (code != 0)
    return code;
  if (tleft <= 0.0 && save_) {
    for (std::size_t s = 0; s < balance_.size(); ++s) {
      balance_[s].final = impl_->storedMass(static_cast<int>(s));
      ratios_[s] = balance_[s].ratio();
    }
  }
  return 0;
}

double Engine::nodeQuality(int node, int species) const {
  if (!initialized_)
    return model_.nodeInit[model_.at(node, species)];
  return impl_->nodeQuality(node, species);
}

double Engine::linkQuality(int link, int species) const {
  if (!initialized_)
    return model_.linkInit[model_.at(link, species)];
  return impl_->linkQuality(link, species);
}

}  // namespace velto::epanet::msx
