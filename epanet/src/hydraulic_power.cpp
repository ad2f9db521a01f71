#include "hydraulic_power.h"

namespace velto::epanet {

// On x86-64 copies of the loop for processors with 512-bit or 256-bit vectors and fused
// multiply-add are picked at load time; the default copy runs on any x86-64. Each element takes
// the same operations in every copy, so the results do not depend on the copy.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
void powerOfArray(std::span<const double> x, double b, std::span<double> out) {
  using namespace power_detail;
  const std::size_t n = x.size() < out.size() ? x.size() : out.size();
  const double* in = x.data();
  double* res = out.data();
  // Branch-free so that it vectorises; inputs out of range give garbage here and are redone below.
  for (std::size_t i = 0; i < n; ++i)
    res[i] = expModerate(b * logNormal(in[i]));
  for (std::size_t i = 0; i < n; ++i) {
    const double v = in[i];
    if (!(v >= kFastLow && v <= kFastHigh))
      res[i] = std::pow(v, b);
  }
}

namespace {

[[gnu::always_inline]] inline void powerLawPipeChunks(const PowerLawPipes& pipes, std::span<double> p,
                                                      std::span<double> y) {
  using namespace power_detail;
  const std::size_t n = pipes.flow.size();
  const double* flow = pipes.flow.data();
  const double* resistance = pipes.resistance.data();
  const double* minorLoss = pipes.minorLoss.data();
  double* pOut = p.data();
  double* yOut = y.data();
  const double hexp = pipes.hexp, rqtol = pipes.rqtol;
  const double exponent = hexp - 1.0;
  const double lowGradient = rqtol / hexp;
  // Whether any flow is out of the fast range is noted per chunk in the vector pass, so that the
  // scalar pass redoes only the chunks that have one: over all the links, its test of every flow
  // took a tenth of the whole. A zero flow (a closed link's) to a positive power is exactly +0, as
  // std::pow gives it, and is selected in the vector pass: closed links make no chunk slow.
  const bool zeroToZero = exponent > 0.0;
  const auto slow = [&](double aq) {
    return !(aq >= kFastLow && aq <= kFastHigh) && !(zeroToZero && aq == 0.0);
  };
  constexpr std::size_t kChunk = 128;
  for (std::size_t begin = 0; begin < n; begin += kChunk) {
    const std::size_t end = n - begin > kChunk ? begin + kChunk : n;
    unsigned outside = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const double aq = std::fabs(flow[i]);
      outside |= static_cast<unsigned>(slow(aq));
      const double fast = expModerate(exponent * logNormal(aq));
      const double power = zeroToZero && aq == 0.0 ? 0.0 : fast;
      powerLawPipe(flow[i], resistance[i], minorLoss[i], hexp, rqtol, lowGradient, power, pOut[i], yOut[i]);
    }
    if (outside == 0)
      continue;
    for (std::size_t i = begin; i < end; ++i) {
      const double aq = std::fabs(flow[i]);
      if (slow(aq))
        powerLawPipe(flow[i], resistance[i], minorLoss[i], hexp, rqtol, lowGradient, std::pow(aq, exponent),
                     pOut[i], yOut[i]);
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
void powerLawPipesWide(const PowerLawPipes& pipes, std::span<double> p, std::span<double> y) {
  powerLawPipeChunks(pipes, p, y);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void powerLawPipesNarrow(const PowerLawPipes& pipes, std::span<double> p, std::span<double> y) {
  powerLawPipeChunks(pipes, p, y);
}

}  // namespace

// The 512-bit copy pays for itself only on large networks: on Net6 (3,892 links) it saved 5 % of
// the whole run against the 256-bit one, on ky4 (1,158) nothing, and on Net3 (119) it lost 2.5 %.
void powerLawPipeArrays(const PowerLawPipes& pipes, std::span<double> p, std::span<double> y) {
  constexpr std::size_t kWideLinks = 2048;
  if (pipes.flow.size() >= kWideLinks)
    powerLawPipesWide(pipes, p, y);
  else
    powerLawPipesNarrow(pipes, p, y);
}

}  // namespace velto::epanet
