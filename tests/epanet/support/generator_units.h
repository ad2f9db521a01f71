#pragma once

// What the generators of test networks share: a seeded random source that gives the same numbers on
// every platform, the flow units, and values drawn in SI written in a file's own units.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "network_generator.h"

namespace velto::test::generator {

// splitmix64: the same numbers on every platform and standard library.
class Random {
public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1.0p-53;
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[below(i)]);
    }
  }

private:
  std::uint64_t state_;
};

struct FlowUnits {
  const char* name;
  double perLitrePerSecond;
  bool us;
};

inline constexpr std::array kFlowUnits{
    FlowUnits{"CFS", 0.0353146667, true}, FlowUnits{"GPM", 15.8503231, true},
    FlowUnits{"MGD", 0.0228244, true},    FlowUnits{"IMGD", 0.0190053, true},
    FlowUnits{"AFD", 0.0700457, true},    FlowUnits{"LPS", 1.0, false},
    FlowUnits{"LPM", 60.0, false},        FlowUnits{"MLD", 0.0864, false},
    FlowUnits{"CMH", 3.6, false},         FlowUnits{"CMD", 86.4, false},
    FlowUnits{"CMS", 0.001, false}};
inline constexpr std::array kHeadloss{"H-W", "D-W", "C-M"};
inline constexpr std::array kMixing{"MIXED", "2COMP 0.4", "FIFO", "LIFO"};

// Values are drawn in SI (m, mm, L/s, kW) and written in the file's own units. Pressures are
// metres of the fluid's own column; an empty pressure unit is the flow system's usual one.
class Units {
public:
  explicit Units(const FlowUnits& flow, const NetworkVariant& variant = {})
      : flow_(flow), pressureName_(variant.pressureUnits), gravity_(variant.specificGravity) {
    if (pressureName_.empty())
      pressureName_ = flow_.us ? "PSI" : "METERS";
  }
  double length(double m) const { return flow_.us ? m / 0.3048 : m; }
  double diameter(double mm) const { return flow_.us ? mm / 25.4 : mm; }
  double flow(double lps) const { return lps * flow_.perLitrePerSecond; }
  double pressure(double m) const {
    const double psi = m * 1.4219702 * gravity_;
    if (pressureName_ == "PSI")
      return psi;
    if (pressureName_ == "KPA")
      return psi * 6.894757;
    if (pressureName_ == "BAR")
      return psi * 0.06894757;
    return pressureName_ == "FEET" ? m / 0.3048 : m;
  }
  double power(double kw) const { return flow_.us ? kw / 0.7457 : kw; }
  double volume(double m3) const { return flow_.us ? m3 / 0.028316847 : m3; }
  double roughnessDw(double mm) const { return flow_.us ? mm / 0.3048 : mm; }
  // Emitter coefficients are per root psi in US flow units and per root metre in SI, whatever the
  // pressure unit.
  double emitter(double lpsPerRootMetre) const {
    return flow(lpsPerRootMetre) / std::sqrt(flow_.us ? 1.4219702 * gravity_ : 1.0);
  }
  double wallRate(double metresPerDay) const { return length(metresPerDay); }
  // Leak area in mm² per 100 length units (m or ft).
  double leakArea(double mm2Per100m) const { return flow_.us ? mm2Per100m * 0.3048 : mm2Per100m; }
  const std::string& pressureName() const { return pressureName_; }
  bool us() const { return flow_.us; }
  double gravity() const { return gravity_; }

private:
  FlowUnits flow_;
  std::string pressureName_;
  double gravity_ = 1.0;
};

inline std::string num(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

}  // namespace velto::test::generator
