// Powers x^b of whole arrays of link flows for the head-loss formulas. Every Newton trial raises
// each open pipe's flow to a fractional exponent; computing exp(b ln x) from plain polynomials in
// one loop lets the compiler use vector instructions, which the library's pow cannot. Results are
// within a few units in the last place of std::pow.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velto::epanet {

namespace power_detail {

// ln 2 split so that n * kLn2High is exact for the exponents met here.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr std::uint64_t kSqrtHalfBits = 0x3fe6a09e667f3bcdULL;
constexpr std::uint64_t kOneBits = 0x3ff0000000000000ULL;
// Adding this rounds a double below 2^51 in magnitude to an integer held in its low bits.
constexpr double kRoundShift = 6755399441055744.0;  // 1.5 * 2^52
constexpr std::uint64_t kTwo52Bits = 0x4330000000000000ULL;
constexpr double kTwo52 = 4503599627370496.0;

// Inputs outside this range take std::pow, so that b ln x (|b| <= 1) keeps the result normal.
constexpr double kFastLow = 1.0e-300;
constexpr double kFastHigh = 1.0e300;

// ln x for positive normal x: x = 2^e m with m in [sqrt(1/2), sqrt(2)), f = m - 1,
// s = f / (2 + f), and ln m = f - f^2/2 + s (f^2/2 + R(s^2)), R(z) = sum 2 z^k / (2k + 1).
inline double logNormal(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t biased = (bits - kSqrtHalfBits + kOneBits) >> 52;  // e + 1023
  const double m = std::bit_cast<double>(bits - ((biased - 1023) << 52));
  const double e = std::bit_cast<double>(biased | kTwo52Bits) - (kTwo52 + 1023.0);
  const double f = m - 1.0;
  const double s = f / (2.0 + f);
  // R(z) = z (2/3 + 2/5 z + ... + 2/25 z^11), in Estrin's form: short dependency chains let one
  // vector's work overlap the next one's.
  const double z = s * s;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double z8 = z4 * z4;
  const double a0 = 2.0 / 3.0 + 2.0 / 5.0 * z;
  const double a1 = 2.0 / 7.0 + 2.0 / 9.0 * z;
  const double a2 = 2.0 / 11.0 + 2.0 / 13.0 * z;
  const double a3 = 2.0 / 15.0 + 2.0 / 17.0 * z;
  const double a4 = 2.0 / 19.0 + 2.0 / 21.0 * z;
  const double a5 = 2.0 / 23.0 + 2.0 / 25.0 * z;
  const double b0 = a0 + a1 * z2;
  const double b1 = a2 + a3 * z2;
  const double b2 = a4 + a5 * z2;
  const double r = z * ((b0 + b1 * z4) + b2 * z8);
  const double hfsq = 0.5 * f * f;
  return e * kLn2High + ((f - hfsq + s * (hfsq + r)) + e * kLn2Low);
}

// e^y for |y| < 700: y = n ln 2 + r with |r| <= ln 2 / 2, e^r by its Taylor series.
inline double expModerate(double y) {
  const double t = y * kInvLn2 + kRoundShift;
  const double n = t - kRoundShift;
  const double r = (y - n * kLn2High) - n * kLn2Low;
  // e^r = sum r^i / i! to i = 14, in Estrin's form.
  const double r2 = r * r;
  const double r4 = r2 * r2;
  const double r8 = r4 * r4;
  const double a0 = 1.0 + r;
  const double a1 = 1.0 / 2.0 + 1.0 / 6.0 * r;
  const double a2 = 1.0 / 24.0 + 1.0 / 120.0 * r;
  const double a3 = 1.0 / 720.0 + 1.0 / 5040.0 * r;
  const double a4 = 1.0 / 40320.0 + 1.0 / 362880.0 * r;
  const double a5 = 1.0 / 3628800.0 + 1.0 / 39916800.0 * r;
  const double a6 = 1.0 / 479001600.0 + 1.0 / 6227020800.0 * r;
  const double a7 = 1.0 / 87178291200.0;
  const double b0 = a0 + a1 * r2;
  const double b1 = a2 + a3 * r2;
  const double b2 = a4 + a5 * r2;
  const double b3 = a6 + a7 * r2;
  const double p = (b0 + b1 * r4) + (b2 + b3 * r4) * r8;
  // The low bits of t hold n; shifted into the exponent field they scale p by 2^n.
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(p) + (std::bit_cast<std::uint64_t>(t) << 52));
}

}  // namespace power_detail

// out[i] = x[i]^b for |b| <= 1; out must not overlap x. Zero, negative, tiny, huge, infinite and NaN
// inputs get std::pow's result.
void powerOfArray(std::span<const double> x, double b, std::span<double> out);

// Newton coefficients of an open pipe whose head loss is r |q|^hexp + ml q^2 (Hazen-Williams,
// Chezy-Manning), given power = |q|^(hexp - 1): p = 1 / gradient, y = head loss / gradient. Below
// rqtol the gradient is held at rqtol / hexp (lowGradient) and the loss made linear in the flow.
inline void powerLawPipe(double q, double r, double ml, double hexp, double rqtol, double lowGradient,
                         double power, double& p, double& y) {
  const double aq = std::fabs(q);
  double hgrad = hexp * r * power;
  const bool low = hgrad < rqtol;
  hgrad = low ? lowGradient : hgrad;
  const double linear = hgrad * aq;
  const double loss = linear / hexp;
  double hloss = low ? linear : loss;
  // A missing minor loss adds exact zeros, which keeps this free of branches.
  const double km = ml > 0.0 ? ml : 0.0;
  hloss += km * aq * aq;
  hgrad += 2.0 * km * aq;
  // Linear and without a minor loss, the loss over the gradient is the flow itself: (g |q|) / g can
  // be a rounding off it, which the trial's flow would keep where the heads make it exactly zero.
  // Such a pipe divides its flow by 1, and its gradient is exactly lowGradient. The test is joined
  // with &, not &&, and selects each division's operands, not its results: GCC vectorises the
  // pipes' batch only with &, and a select of results made it split the divisions by the test,
  // which cost Net6 about 1.5 % of its run.
  const bool exact = low & !(ml > 0.0);
  p = 1.0 / (exact ? lowGradient : hgrad);
  y = (exact ? q : (q < 0.0 ? -hloss : hloss)) / (exact ? 1.0 : hgrad);
}

// The pipes' columns of a Newton trial: their flows, resistances and minor losses in solver units.
struct PowerLawPipes {
  std::span<const double> flow;
  std::span<const double> resistance;
  std::span<const double> minorLoss;
  double hexp = 1.852;
  double rqtol = 0.0;
};

// powerLawPipe for every pipe of the batch into p and y (one value per pipe).
void powerLawPipeArrays(const PowerLawPipes& pipes, std::span<double> p, std::span<double> y);

}  // namespace velto::epanet
