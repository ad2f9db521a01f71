#include "hydraulic_power.h"

namespace velto::epanet {

// On x86-64 a second copy of the loop for processors with 256-bit vectors and fused multiply-add
// is picked at load time; the default copy runs on any x86-64.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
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

}  // namespace velto::epanet
