#include <string_view>

#include <QString>

#include <benchmark/benchmark.h>

#include <velto/units/unit_display_text.h>
#include <velto/units/unit_profile.h>
#include <velto/units/units.h>

// Tables and inspectors convert every shown cell; these measure the per-value cost.
namespace {

void BM_ConvertFlowForDisplay(benchmark::State& state) {
  double value = 12.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::units::convert("volumetric_flow_rate", value, "m3/h", "US gal/min", 1.0));
    value += 1.0;
  }
}
BENCHMARK(BM_ConvertFlowForDisplay);

// The last row of the quantity table: the worst case of the linear lookups.
void BM_ConvertLastQuantity(benchmark::State& state) {
  double value = 12.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::units::convert("capacitance", value, "F", "uF"));
    value += 1.0;
  }
}
BENCHMARK(BM_ConvertLastQuantity);

void BM_ConvertPressureHead(benchmark::State& state) {
  double value = 12.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::units::convert("pressure_head", value, "m", "psi", 1.02));
    value += 1.0;
  }
}
BENCHMARK(BM_ConvertPressureHead);

// What the profile manager does for every profile on each rebuild.
void BM_ResolveEveryQuantity(benchmark::State& state) {
  const velto::units::UnitProfile profile = velto::units::flowTemplateProfile(7);
  for (auto _ : state) {
    for (const velto::units::UnitField& field : velto::units::unit_fields) {
      benchmark::DoNotOptimize(velto::units::resolvedUnit(profile, field.key));
    }
  }
}
BENCHMARK(BM_ResolveEveryQuantity);

void BM_UnitSymbol(benchmark::State& state) {
  const QString code = QStringLiteral("mm2/(100.ft)");
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::units::UnitDisplayText::symbol(code));
  }
}
BENCHMARK(BM_UnitSymbol);

}  // namespace
