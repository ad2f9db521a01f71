/*
 * Turns lengths in metres into display text in the unit the presentation context asks for. One
 * part picks a round length for a scale bar that does not exceed a given maximum; the other
 * formats a measured length. Both move from m to km and from ft to mi for long distances before
 * they convert.
 */
#include <velto/map/map_scale_distance.h>

#include <velto/units/unit_presentation_context.h>
#include <velto/units/units.h>

#include <cmath>

namespace velto::map {
namespace {

constexpr double kMetresPerMile = 1609.344;

QString displayUnit(const velto::units::UnitPresentationContext& context, const QString& key) {
  const QString unit = context.unit(key);
  return unit.isEmpty() ? QStringLiteral("m") : unit;
}

std::optional<double> convertLength(const QString& key, double value, const QString& from,
                                    const QString& to) {
  return units::convert(key.toStdString(), value, from.toStdString(), to.toStdString());
}

}  // namespace

MapScaleDistance MapScaleDistance::forMaximumDistance(double maxMetres,
                                                      const velto::units::UnitPresentationContext& context) {
  MapScaleDistance result;
  // Written as a negation so that NaN also returns the default result.
  if (!(maxMetres > 0.0) || !std::isfinite(maxMetres))
    return result;
  const QString key = QStringLiteral("distance");
  QString unit = displayUnit(context, key);
  if (unit == u"m" && maxMetres >= 1000.0)
    unit = QStringLiteral("km");
  if (unit == u"ft" && maxMetres >= kMetresPerMile)
    unit = QStringLiteral("mi");
  const std::optional<double> value = convertLength(key, maxMetres, QStringLiteral("m"), unit);
  if (!value || !(*value > 0.0))
    return result;
  const double power = std::pow(10.0, std::floor(std::log10(*value)));
  if (!(power > 0.0) || !std::isfinite(power))
    return result;
  const double ratio = *value / power;
  // Takes the largest of 1, 2, 3 and 5 times the power of ten that fits. For 750 m the power is
  // 100 and the ratio 7.5, which gives 500 m; 1234 m becomes 1.234 km and gives 1 km.
  const double multiplier = ratio >= 5.0 ? 5.0 : ratio >= 3.0 ? 3.0 : ratio >= 2.0 ? 2.0 : 1.0;
  const double chosen = power * multiplier;
  const std::optional<double> back = convertLength(key, chosen, unit, QStringLiteral("m"));
  // The tiny factor forgives rounding in the conversion there and back, which could otherwise
  // reject a length equal to the maximum.
  if (!back || !(*back > 0.0) || *back > maxMetres * 1.000000000001)
    return result;
  result.metres = *back;
  const bool whole = std::abs(chosen - std::round(chosen)) <= std::max(chosen, 1.0) * 1e-10;
  const QString number =
      whole ? context.locale.toString(chosen, 'f', 0) : context.locale.toString(chosen, 'g', 3);
  result.label = number + QLatin1Char(' ') + unit;
  return result;
}

QString MapHudLengthUnits::format(double metres, const velto::units::UnitPresentationContext& context,
                                  bool horizontal) {
  const QString dash(QChar(0x2014));
  if (!std::isfinite(metres))
    return dash;
  const QString key = horizontal ? QStringLiteral("distance") : QStringLiteral("vertical_offset");
  QString unit = displayUnit(context, key);
  // Metres are kept up to 10000 here, while the scale bar changes to km at 1000.
  if (horizontal && unit == u"m" && std::abs(metres) >= 10000.0)
    unit = QStringLiteral("km");
  if (horizontal && unit == u"ft" && std::abs(metres) >= kMetresPerMile)
    unit = QStringLiteral("mi");
  const std::optional<double> value = convertLength(key, metres, QStringLiteral("m"), unit);
  if (!value || !std::isfinite(*value))
    return dash;
  const bool large = unit == u"km" || unit == u"mi";
  // Four decimals of a kilometre keep a vertical offset to 0.1 m, as one decimal does in metres:
  // 12 m reads 0.0120 km. A horizontal 12345 m reads 12.3 km.
  const int decimals = horizontal ? (large ? 1 : 0) : (large ? 4 : 1);
  return context.locale.toString(*value, 'f', decimals) + QLatin1Char(' ') + unit;
}

}  // namespace velto::map
