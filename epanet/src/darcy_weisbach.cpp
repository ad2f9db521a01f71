#include "darcy_weisbach.h"

#include <cmath>
#include <cstdint>

#include "hydraulic_power.h"

namespace velto::epanet {

using namespace darcy_weisbach;

namespace {

// Friction factor f and df/dq of a turbulent flow aq, given Swamee and Jain's y1 = A / w^0.9,
// y2 = roughness term + y1 and t = 1 / (y2 y3 aq) with y3 = B ln y2: f = 1 / y3^2; of the chain of
// divisions in df/dq one remains.
[[gnu::always_inline]] inline void turbulentFactor(double aq, double y1, double y2, double t, double& f,
                                                   double& dfdq) {
  const double overY3 = t * y2 * aq;
  f = overY3 * overY3;
  dfdq = 1.8 * kSwameeJainB * f * y1 * t;
}

// Head loss and gradient of a flow q (|q| = aq) whose friction factor is f.
[[gnu::always_inline]] inline void frictionLoss(double q, double aq, double r, double ml, double f,
                                                double dfdq, double& hloss, double& hgrad) {
  const double r1 = f * r + ml;
  hloss = r1 * aq * q;
  hgrad = 2.0 * r1 * aq + dfdq * r * q * q;
}

// Head loss and gradient of a turbulent flow q (|q| = aq, w = aq / (viscosity x diameter)), given
// a log and an exp.
template <class Log, class Exp>
[[gnu::always_inline]] inline void turbulentLoss(double q, double aq, double w, double r, double ml,
                                                 double roughnessTerm, Log log, Exp exp, double& hloss,
                                                 double& hgrad) {
  const double y1 = kSwameeJainA * exp(-0.9 * log(w));
  const double y2 = roughnessTerm + y1;
  const double y3 = kSwameeJainB * log(y2);
  double f = 0.0, dfdq = 0.0;
  turbulentFactor(aq, y1, y2, 1.0 / (y2 * y3 * aq), f, dfdq);
  frictionLoss(q, aq, r, ml, f, dfdq, hloss, hgrad);
}

// Head loss and gradient of a laminar flow: f = 64 / Re, algebra alone.
[[gnu::always_inline]] inline void laminarLoss(double q, double aq, double s, double r, double ml,
                                               double& hloss, double& hgrad) {
  const double rl = kLaminarFactor * s * r;
  hloss = q * (rl + ml * aq);
  hgrad = rl + 2.0 * ml * aq;
}

// The transition's cubic at c = Re / 2000 and its derivative in the flow (perFlow = dc/dq).
[[gnu::always_inline]] inline double transitionFactor(const std::array<double, 4>& x, double c,
                                                      double perFlow, double& dfdq) {
  const auto& [x1, x2, x3, x4] = x;
  dfdq = (x2 + c * (2.0 * x3 + c * 3.0 * x4)) * perFlow;
  return x1 + c * (x2 + c * (x3 + c * x4));
}

// Whether the vector pass computes a pipe at w: turbulent, and with both logs in the fast range
// (which leaves out infinite and NaN flows, and roughness no input gives). Joined with &, so that
// the scalar gathering of the turbulent pipes has no branch to mispredict.
[[gnu::always_inline]] inline bool fastTurbulent(double w, double roughnessTerm) {
  return (w >= kTurbulentLimit) & (w <= power_detail::kFastHigh) & (roughnessTerm >= 0.0) &
         (roughnessTerm <= 1.0e299);
}

}  // namespace

std::array<double, 4> darcyWeisbachTransition(double relativeRoughness) {
  const double y2 = relativeRoughness / 3.7 + kDunlopA;
  const double y3 = kSwameeJainB * std::log(y2);
  const double fa = 1.0 / (y3 * y3);
  const double fb = (2.0 + kDunlopB / (y2 * y3)) * fa;
  return {7.0 * fa - fb, 0.128 - 17.0 * fa + 2.5 * fb, -0.128 + 13.0 * fa - (fb + fb),
          0.032 - 3.0 * fa + 0.5 * fb};
}

void darcyWeisbachPipe(const DarcyWeisbachPipes& pipes, std::size_t i, double& p, double& y) {
  const double q = pipes.flow[i];
  const double aq = std::fabs(q);
  const double r = pipes.resistance[i];
  const double ml = pipes.minorLoss[i];
  const double s = pipes.viscosityDiameter[i];
  double hloss = 0.0, hgrad = 0.0;
  if (aq <= kLaminarLimit * s) {
    laminarLoss(q, aq, s, r, ml, hloss, hgrad);
  } else if (const double w = aq * pipes.reynoldsPerFlow[i]; w >= kTurbulentLimit) {
    turbulentLoss(
        q, aq, w, r, ml, pipes.roughnessTerm[i], [](double x) { return std::log(x); },
        [](double x) { return std::exp(x); }, hloss, hgrad);
  } else {
    double dfdq = 0.0;
    const double f =
        transitionFactor(pipes.transition[i], w / kLaminarLimit, pipes.transitionPerFlow[i], dfdq);
    frictionLoss(q, aq, r, ml, f, dfdq, hloss, hgrad);
  }
  p = 1.0 / hgrad;
  y = hloss / hgrad;
}

namespace {

// The columns of the pipes of a chunk for the vector passes. Declared apart, they need no run-time
// checks of their overlap: for seven columns those exceed the compiler's limit, and a loop would
// stay scalar.
struct Columns {
  const double* __restrict flow;
  const double* __restrict resistance;
  const double* __restrict minorLoss;
  const double* __restrict viscosityDiameter;
  const double* __restrict reynoldsPerFlow;
  const double* __restrict roughnessTerm;
  const std::array<double, 4>* __restrict transition;
  const double* __restrict transitionPerFlow;
};

// Whether a flow aq (w = aq / s) is turbulent: not laminar (up to Re 2000, as darcyWeisbachPipe
// tests it), and from Re 4000. The vector pass computes a turbulent one only with both logs in the
// fast range.
[[gnu::always_inline]] inline bool turbulentFlow(double aq, double s, double w) {
  return !(aq <= kLaminarLimit * s) & (w >= kTurbulentLimit);
}

// How many pipes of a chunk the turbulent pass computes, and how many are laminar or transitional
// (a flow that is not a number among them).
struct ChunkRegimes {
  std::size_t fast = 0;
  std::size_t slow = 0;
};

// The chunk's regimes, and fast[i] = 1 for each pipe the turbulent pass computes (else 0): flags
// and counts as wide as the doubles, so that the loop is vector code.
[[gnu::always_inline]] inline ChunkRegimes chunkRegimes(std::size_t n, const Columns& c,
                                                        std::uint64_t* __restrict fast) {
  std::size_t fastCount = 0, slowCount = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double aq = std::fabs(c.flow[i]);
    const double w = aq * c.reynoldsPerFlow[i];
    const bool turbulent = turbulentFlow(aq, c.viscosityDiameter[i], w);
    const bool inRange = fastTurbulent(w, c.roughnessTerm[i]);
    fast[i] = static_cast<std::uint64_t>(turbulent & inRange);
    fastCount += fast[i];
    slowCount += static_cast<std::size_t>(!turbulent);
  }
  return {fastCount, slowCount};
}

// Every pipe as turbulent; returns whether any is not, or is out of the fast range. The flag is 32
// bits wide: with it GCC takes eight pipes an iteration, two vectors whose long chains of logs, exp
// and divisions overlap, where four an iteration wait on their one chain.
[[gnu::always_inline]] inline unsigned turbulentPass(std::size_t n, const Columns& c, double* __restrict p,
                                                     double* __restrict y) {
  using namespace power_detail;
  unsigned outside = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double q = c.flow[i];
    const double aq = std::fabs(q);
    const double w = aq * c.reynoldsPerFlow[i];
    outside |= static_cast<unsigned>(!fastTurbulent(w, c.roughnessTerm[i]));
    double hloss = 0.0, hgrad = 0.0;
    turbulentLoss(
        q, aq, w, c.resistance[i], c.minorLoss[i], c.roughnessTerm[i], [](double x) { return logNormal(x); },
        [](double x) { return expModerate(x); }, hloss, hgrad);
    p[i] = 1.0 / hgrad;
    y[i] = hloss / hgrad;
  }
  return outside;
}

// Every pipe as laminar or transitional, both computed and the pipe's selected: no log, no exp.
[[gnu::always_inline]] inline void slowPass(std::size_t n, const Columns& c, double* __restrict p,
                                            double* __restrict y) {
  for (std::size_t i = 0; i < n; ++i) {
    const double q = c.flow[i];
    const double aq = std::fabs(q);
    const double s = c.viscosityDiameter[i];
    const double r = c.resistance[i];
    const double ml = c.minorLoss[i];
    double lloss = 0.0, lgrad = 0.0, tloss = 0.0, tgrad = 0.0, dfdq = 0.0;
    laminarLoss(q, aq, s, r, ml, lloss, lgrad);
    const double f = transitionFactor(c.transition[i], aq * c.reynoldsPerFlow[i] / kLaminarLimit,
                                      c.transitionPerFlow[i], dfdq);
    frictionLoss(q, aq, r, ml, f, dfdq, tloss, tgrad);
    const bool laminar = aq <= kLaminarLimit * s;
    const double hgrad = laminar ? lgrad : tgrad;
    p[i] = 1.0 / hgrad;
    y[i] = (laminar ? lloss : tloss) / hgrad;
  }
}

constexpr std::size_t kChunk = 128;
// Up to this many slow pipes in a chunk are computed one at a time after the turbulent pass over
// all of it; more, and the slow pass covers the chunk and the turbulent one only its turbulent pipes.
// One at a time a slow pipe costs some 15 to 40 ns, the slow pass and the gathering some 3 ns a pipe
// of the chunk.
constexpr std::size_t kFewSlow = 16;

// The turbulent pass over the chunk's pipes flagged fast alone: their columns gathered, their
// coefficients put back. Returns the pass's flag (none is out of the fast range), which keeps the
// pass at eight pipes an iteration.
[[gnu::always_inline]] inline unsigned turbulentPassOfSome(std::size_t n, const Columns& c,
                                                           const std::uint64_t* __restrict fast,
                                                           double* __restrict p, double* __restrict y) {
  struct Gathered {
    double flow[kChunk], resistance[kChunk], minorLoss[kChunk], reynoldsPerFlow[kChunk],
        roughnessTerm[kChunk];
    double p[kChunk], y[kChunk];
    unsigned char at[kChunk];
  } g;
  // Every pipe's index is written to the next place and kept there only if flagged: one pass, no
  // branch. Then the flagged pipes' columns alone are gathered: in a chunk of mostly slow pipes the
  // few turbulent ones cost their own copies, not every pipe's.
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    g.at[count] = static_cast<unsigned char>(i);
    count += fast[i];
  }
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t i = g.at[j];
    g.flow[j] = c.flow[i];
    g.resistance[j] = c.resistance[i];
    g.minorLoss[j] = c.minorLoss[i];
    g.reynoldsPerFlow[j] = c.reynoldsPerFlow[i];
    g.roughnessTerm[j] = c.roughnessTerm[i];
  }
  // Up to a multiple of eight with copies of the first: the pass's vector iterations then take every
  // pipe, and none falls to its scalar remainder.
  const std::size_t padded = (count + 7) / 8 * 8;
  for (std::size_t j = count; j < padded; ++j) {
    g.flow[j] = g.flow[0];
    g.resistance[j] = g.resistance[0];
    g.minorLoss[j] = g.minorLoss[0];
    g.reynoldsPerFlow[j] = g.reynoldsPerFlow[0];
    g.roughnessTerm[j] = g.roughnessTerm[0];
  }
  const unsigned outside = turbulentPass(
      padded,
      {g.flow, g.resistance, g.minorLoss, nullptr, g.reynoldsPerFlow, g.roughnessTerm, nullptr, nullptr}, g.p,
      g.y);
  for (std::size_t j = 0; j < count; ++j) {
    p[g.at[j]] = g.p[j];
    y[g.at[j]] = g.y[j];
  }
  return outside;
}

// By chunks, each through the passes its regimes need; one pipe at a time, the turbulent pipes out
// of the fast range and a chunk's few slow ones.
[[gnu::always_inline]] inline void darcyWeisbachChunks(const DarcyWeisbachPipes& pipes, std::span<double> p,
                                                       std::span<double> y) {
  const std::size_t n = pipes.flow.size();
  for (std::size_t begin = 0; begin < n; begin += kChunk) {
    const std::size_t end = n - begin > kChunk ? begin + kChunk : n;
    const std::size_t size = end - begin;
    const Columns c{pipes.flow.data() + begin,
                    pipes.resistance.data() + begin,
                    pipes.minorLoss.data() + begin,
                    pipes.viscosityDiameter.data() + begin,
                    pipes.reynoldsPerFlow.data() + begin,
                    pipes.roughnessTerm.data() + begin,
                    pipes.transition.data() + begin,
                    pipes.transitionPerFlow.data() + begin};
    double* const cp = p.data() + begin;
    double* const cy = y.data() + begin;
    std::uint64_t fast[kChunk];
    const ChunkRegimes regimes = chunkRegimes(size, c, fast);
    const bool slowAlone = regimes.slow > kFewSlow;
    // Whether a pipe the vector passes computed is left for the scalar pass: slow ones the
    // turbulent pass computed, or turbulent ones out of the fast range.
    unsigned left = 0;
    if (!slowAlone) {
      left = turbulentPass(size, c, cp, cy);
    } else {
      slowPass(size, c, cp, cy);
      left = static_cast<unsigned>(regimes.fast + regimes.slow != size);
      if (regimes.fast > 0)
        left |= turbulentPassOfSome(size, c, fast, cp, cy);
    }
    if (left == 0)
      continue;
    for (std::size_t i = begin; i < end; ++i) {
      const double aq = std::fabs(pipes.flow[i]);
      if (fast[i - begin] == 0 &&
          (turbulentFlow(aq, pipes.viscosityDiameter[i], aq * pipes.reynoldsPerFlow[i]) || !slowAlone))
        darcyWeisbachPipe(pipes, i, p[i], y[i]);
    }
  }
}

}  // namespace

// On x86-64 a copy of the loop for processors with 256-bit vectors is picked at load time; no
// contraction into fused multiply-adds (the library's options), so each copy computes the same
// numbers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void darcyWeisbachPipeArrays(const DarcyWeisbachPipes& pipes, std::span<double> p, std::span<double> y) {
  darcyWeisbachChunks(pipes, p, y);
}

}  // namespace velto::epanet
