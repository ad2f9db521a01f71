// Every shown number and every typed one goes through these: the cost of one value.

#include <velto/units/numeric_text.h>

#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Groups digits and keeps three decimals in a German locale. Locale and policy are built before
// the timed loop, so only the formatting is measured.
void BM_FormatFixedGrouped(benchmark::State& state) {
  const QLocale locale(QLocale::German, QLocale::Germany);
  const velto::units::NumericFormatPolicy policy{velto::units::NumericNotation::Fixed, 3, true, true};
  double value = 12345.678;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::units::NumericText::format(value, locale, policy));
    // The step equals the last of the three decimals, so successive iterations format different
    // numbers.
    value += 0.001;
  }
}
BENCHMARK(BM_FormatFixedGrouped);

// The text holds a grouping dot, a decimal comma, outer spaces and a unit suffix, so one parse
// meets them all.
void BM_ParseWithSuffix(benchmark::State& state) {
  const QLocale locale(QLocale::German, QLocale::Germany);
  const QString text = QStringLiteral(" 12.345,678\u00A0m\u00B3/h ");
  const QString suffix = QStringLiteral("\u00A0m\u00B3/h");
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::units::NumericText::parse(text, locale, true, suffix));
  }
}
BENCHMARK(BM_ParseWithSuffix);

}  // namespace
