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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
void powerLawPipeArrays(const PowerLawPipes& pipes, std::span<double> p, std::span<double> y) {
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
  // Whether any flow is out of the fast range (a closed link's zero flow, in most networks) is
  // noted per chunk in the vector pass, so that the scalar pass redoes only the chunks that have
  // one: over all the links, its test of every flow took a tenth of the whole.
  constexpr std::size_t kChunk = 128;
  for (std::size_t begin = 0; begin < n; begin += kChunk) {
    const std::size_t end = n - begin > kChunk ? begin + kChunk : n;
    unsigned outside = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const double aq = std::fabs(flow[i]);
      outside |= static_cast<unsigned>(!(aq >= kFastLow && aq <= kFastHigh));
      const double power = expModerate(exponent * logNormal(aq));
      powerLawPipe(flow[i], resistance[i], minorLoss[i], hexp, rqtol, lowGradient, power, pOut[i], yOut[i]);
    }
    if (outside == 0)
      continue;
    for (std::size_t i = begin; i < end; ++i) {
      const double aq = std::fabs(flow[i]);
      if (!(aq >= kFastLow && aq <= kFastHigh))
        powerLawPipe(flow[i], resistance[i], minorLoss[i], hexp, rqtol, lowGradient, std::pow(aq, exponent),
                     pOut[i], yOut[i]);
    }
  }
}

}  // namespace velto::epanet
