#include "darcy_weisbach.h"

#include <cmath>

#include "hydraulic_power.h"

namespace velto::epanet {

using namespace darcy_weisbach;

namespace {

// Head loss and gradient of a turbulent flow q (|q| = aq, w = aq / (viscosity x diameter)), given
// a log and an exp. Swamee and Jain: f = 1 / y3^2 with y3 = B ln(roughness term + A / w^0.9); of
// the chain of divisions in df/dq one remains.
template <class Log, class Exp>
[[gnu::always_inline]] inline void turbulentLoss(double q, double aq, double w, double r, double ml,
                                                 double roughnessTerm, Log log, Exp exp, double& hloss,
                                                 double& hgrad) {
  const double y1 = kSwameeJainA * exp(-0.9 * log(w));
  const double y2 = roughnessTerm + y1;
  const double y3 = kSwameeJainB * log(y2);
  const double t = 1.0 / (y2 * y3 * aq);
  const double overY3 = t * y2 * aq;
  const double f = overY3 * overY3;
  const double dfdq = 1.8 * kSwameeJainB * f * y1 * t;
  const double r1 = f * r + ml;
  hloss = r1 * aq * q;
  hgrad = 2.0 * r1 * aq + dfdq * r * q * q;
}

// Whether the vector pass computes a pipe at w: turbulent, and with both logs in the fast range
// (which leaves out infinite and NaN flows, and roughness no input gives).
bool fastTurbulent(double w, double roughnessTerm) {
  return w >= kTurbulentLimit && w <= power_detail::kFastHigh && roughnessTerm >= 0.0 &&
         roughnessTerm <= 1.0e299;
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
    const double rl = kLaminarFactor * s * r;
    hloss = q * (rl + ml * aq);
    hgrad = rl + 2.0 * ml * aq;
  } else if (const double w = aq * pipes.reynoldsPerFlow[i]; w >= kTurbulentLimit) {
    turbulentLoss(
        q, aq, w, r, ml, pipes.roughnessTerm[i], [](double x) { return std::log(x); },
        [](double x) { return std::exp(x); }, hloss, hgrad);
  } else {
    const auto& [x1, x2, x3, x4] = pipes.transition[i];
    const double perFlow = pipes.reynoldsPerFlow[i] / kLaminarLimit;
    const double c = w / kLaminarLimit;
    const double f = x1 + c * (x2 + c * (x3 + c * x4));
    const double dfdq = (x2 + c * (2.0 * x3 + c * 3.0 * x4)) * perFlow;
    const double r1 = f * r + ml;
    hloss = r1 * aq * q;
    hgrad = 2.0 * r1 * aq + dfdq * r * q * q;
  }
  p = 1.0 / hgrad;
  y = hloss / hgrad;
}

namespace {

// The vector pass over n pipes: each computed as turbulent; returns whether any is not (or is out
// of the fast range). With the columns declared apart, the compiler needs no run-time checks of
// their overlap: for seven columns they exceed its limit, and the loop would stay scalar.
[[gnu::always_inline]] inline unsigned turbulentPass(std::size_t n, const double* __restrict flow,
                                                     const double* __restrict resistance,
                                                     const double* __restrict minorLoss,
                                                     const double* __restrict reynoldsPerFlow,
                                                     const double* __restrict roughnessTerm,
                                                     double* __restrict p, double* __restrict y) {
  using namespace power_detail;
  unsigned outside = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double q = flow[i];
    const double aq = std::fabs(q);
    const double w = aq * reynoldsPerFlow[i];
    outside |= static_cast<unsigned>(!fastTurbulent(w, roughnessTerm[i]));
    double hloss = 0.0, hgrad = 0.0;
    turbulentLoss(
        q, aq, w, resistance[i], minorLoss[i], roughnessTerm[i], [](double x) { return logNormal(x); },
        [](double x) { return expModerate(x); }, hloss, hgrad);
    p[i] = 1.0 / hgrad;
    y[i] = hloss / hgrad;
  }
  return outside;
}

// By chunks, so that the scalar pass redoes only the pipes of the chunks that have one it must.
[[gnu::always_inline]] inline void darcyWeisbachChunks(const DarcyWeisbachPipes& pipes, std::span<double> p,
                                                       std::span<double> y) {
  const std::size_t n = pipes.flow.size();
  const double* flow = pipes.flow.data();
  const double* reynoldsPerFlow = pipes.reynoldsPerFlow.data();
  const double* roughnessTerm = pipes.roughnessTerm.data();
  constexpr std::size_t kChunk = 128;
  for (std::size_t begin = 0; begin < n; begin += kChunk) {
    const std::size_t end = n - begin > kChunk ? begin + kChunk : n;
    if (turbulentPass(end - begin, flow + begin, pipes.resistance.data() + begin,
                      pipes.minorLoss.data() + begin, reynoldsPerFlow + begin, roughnessTerm + begin,
                      p.data() + begin, y.data() + begin) == 0)
      continue;
    for (std::size_t i = begin; i < end; ++i) {
      if (!fastTurbulent(std::fabs(flow[i]) * reynoldsPerFlow[i], roughnessTerm[i]))
        darcyWeisbachPipe(pipes, i, p[i], y[i]);
    }
  }
}

}  // namespace

// On x86-64 a copy of the loop for processors with 256-bit vectors is picked at load time; no
// contraction into fused multiply-adds (the file's options), so each copy computes the same numbers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void darcyWeisbachPipeArrays(const DarcyWeisbachPipes& pipes, std::span<double> p, std::span<double> y) {
  darcyWeisbachChunks(pipes, p, y);
}

}  // namespace velto::epanet
