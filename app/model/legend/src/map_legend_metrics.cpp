/*
 * Supplies what a map legend draws: a palette's name, a colour along its ramp, a metric's label
 * and unit quantity, and a value range in display units. The metric rows sit in one constant
 * table, where descriptorFor picks a row by kind, metric and headloss formula. The caller can hand
 * that row to range, whose conversion depends on the row's quantity key. The palette functions
 * work apart from the table.
 */
#include <velto/app/widgets/map_legend_metrics.h>

#include <velto/units/unit_display_text.h>
#include <velto/units/units.h>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <string>

namespace velto::app {

// Node rows, repeated for the heat map.
#define VELTO_LEGEND_POINT_METRICS(kind)                                                         \
  MapLegendMetrics::Descriptor{kind, 0, 0, QT_TRANSLATE_NOOP("LiveUiText", "None"), ""},         \
      {kind, 1, 0, QT_TRANSLATE_NOOP("LiveUiText", "Elevation"), "elevation"},                   \
      {kind, 2, 0, QT_TRANSLATE_NOOP("LiveUiText", "Base Demand"), "base_demand_flow_rate"},     \
      {kind, 3, 0, QT_TRANSLATE_NOOP("LiveUiText", "Total Demand"), "volumetric_flow_rate"},     \
      {kind, 4, 0, QT_TRANSLATE_NOOP("LiveUiText", "Demand Deficit"), "volumetric_flow_rate"},   \
      {kind, 5, 0, QT_TRANSLATE_NOOP("LiveUiText", "Emitter Flow"), "volumetric_flow_rate"},     \
      {kind, 6, 0, QT_TRANSLATE_NOOP("LiveUiText", "Leakage"), "volumetric_flow_rate"},          \
      {kind, 7, 0, QT_TRANSLATE_NOOP("LiveUiText", "Head"), "hydraulic_head"},                   \
      {kind, 8, 0, QT_TRANSLATE_NOOP("LiveUiText", "Pressure"), "pressure_head"},                \
      {kind, 9, 0, QT_TRANSLATE_NOOP("LiveUiText", "Chemical"), "chemical_mass_concentration"},  \
      {kind, 10, 0, QT_TRANSLATE_NOOP("LiveUiText", "Source Trace"), "source_trace_percentage"}, \
      {kind, 11, 0, QT_TRANSLATE_NOOP("LiveUiText", "Lake Water"), "source_trace_percentage"}, { \
    kind, 12, 0, QT_TRANSLATE_NOOP("LiveUiText", "Water Age"), "water_age"                       \
  }

QString networkSymbologyPaletteName(velto::app::NetworkSymbologyPalette palette) {
  // A name's position is its palette's enumeration value, so the order must match the enumeration.
  // The index check below relies on networkSymbologyPaletteCount staying within these nine names.
  static const char* const names[] = {"Viridis", "Plasma", "Inferno", "Turbo",   "Cool/Warm",
                                      "Cividis", "Magma",  "Batlow",  "Red/Blue"};
  const int index = static_cast<int>(palette);
  return QString::fromLatin1(names[index >= 0 && index < networkSymbologyPaletteCount ? index : 0]);
}

QColor networkSymbologyInterpolatedRampColor(double position, velto::app::NetworkSymbologyPalette palette,
                                             bool flipped) {
  // NaN is replaced before the clamp because its comparisons are all false: it would pass through
  // and reach the conversion to int, which is undefined for it.
  double t = std::clamp(std::isnan(position) ? 0.0 : position, 0.0, 1.0);
  if (flipped) {
    t = 1.0 - t;
  }
  // Seven stops bound six equal segments; i is the segment and f the fraction within it. Position
  // 0.25 gives s = 1.5, halfway between stops 1 and 2; flipped, it becomes 0.75 and s = 4.5,
  // halfway between stops 4 and 5.
  const double s = t * 6.0;
  const int i = std::min(static_cast<int>(s), 6);
  const double f = s - i;
  const velto::app::NetworkSymbologyPaletteStops& stops = networkSymbologyPaletteColors(palette);
  const QColor& a = stops[std::size_t(i)];
  // At position 1.0, i is already 6 and f is 0, so the limit keeps the index on the last stop and
  // both colours are the same.
  const QColor& b = stops[std::size_t(std::min(i + 1, 6))];
  const auto channel = [f](int low, int high) {
    return static_cast<int>(std::round(low + (high - low) * f));
  };
  const int red = channel(a.red(), b.red());
  const int green = channel(a.green(), b.green());
  const int blue = channel(a.blue(), b.blue());
  const auto inRange = [](int value) { return value >= 0 && value <= 255; };
  return inRange(red) && inRange(green) && inRange(blue) ? QColor(red, green, blue) : QColor();
}

// 13 node, 14 link and 13 heat map rows make 40; the size in the header must change with them,
// since too large a size silently adds default rows. The node "None" row stays first because it is
// the last fallback of descriptorFor. Link metric 3 has three rows, told apart by the third
// number.
const std::array<MapLegendMetrics::Descriptor, 40> MapLegendMetrics::descriptors{{
    VELTO_LEGEND_POINT_METRICS(0),
    {1, 0, 0, QT_TRANSLATE_NOOP("LiveUiText", "None"), ""},
    {1, 1, 0, QT_TRANSLATE_NOOP("LiveUiText", "Diameter"), "link_diameter"},
    {1, 2, 0, QT_TRANSLATE_NOOP("LiveUiText", "Length"), "length"},
    {1, 3, 0, QT_TRANSLATE_NOOP("LiveUiText", "Hazen-Williams C"), ""},
    {1, 4, 0, QT_TRANSLATE_NOOP("LiveUiText", "Flow Rate"), "volumetric_flow_rate"},
    {1, 5, 0, QT_TRANSLATE_NOOP("LiveUiText", "Velocity"), "velocity"},
    {1, 6, 0, QT_TRANSLATE_NOOP("LiveUiText", "Head Loss"), "head_loss"},
    {1, 7, 0, QT_TRANSLATE_NOOP("LiveUiText", "Leakage"), "volumetric_flow_rate"},
    {1, 8, 0, QT_TRANSLATE_NOOP("LiveUiText", "Chemical"), "chemical_mass_concentration"},
    {1, 9, 0, QT_TRANSLATE_NOOP("LiveUiText", "Source Trace"), "source_trace_percentage"},
    {1, 10, 0, QT_TRANSLATE_NOOP("LiveUiText", "Lake Water"), "source_trace_percentage"},
    {1, 11, 0, QT_TRANSLATE_NOOP("LiveUiText", "Water Age"), "water_age"},
    {1, 3, 1, QT_TRANSLATE_NOOP("LiveUiText", "Absolute Roughness \u03B5"),
     "darcy_weisbach_roughness_height"},
    {1, 3, 2, QT_TRANSLATE_NOOP("LiveUiText", "Manning Roughness n"), ""},
    VELTO_LEGEND_POINT_METRICS(2),
}};

#undef VELTO_LEGEND_POINT_METRICS

const MapLegendMetrics::Descriptor& MapLegendMetrics::descriptorFor(int kind, int metric,
                                                                    int headlossFormula) {
  // The formula counts only for link roughness; elsewhere it becomes 0, or a link flow rate asked
  // for under formula 2 would match no row. Link metric 3 gives "Manning Roughness n" for formula
  // 2 and "Hazen-Williams C" for formula 7.
  const int variant =
      kind == kindLink && metric == linkRoughness && (headlossFormula == 1 || headlossFormula == 2)
          ? headlossFormula
          : 0;
  const auto matching = [](int k, int m, int v) {
    return [k, m, v](const Descriptor& d) { return d.kind == k && d.metric == m && d.headlossFormula == v; };
  };
  auto found = std::find_if(descriptors.begin(), descriptors.end(), matching(kind, metric, variant));
  if (found == descriptors.end()) {
    // Link metric 12 has no row and ends here at the link "None"; an unknown kind such as 5 fails
    // this search too and gets the table's first row.
    found = std::find_if(descriptors.begin(), descriptors.end(), matching(kind, 0, 0));
  }
  return found != descriptors.end() ? *found : descriptors.front();
}

MapLegendUnitRange MapLegendUnitPresentation::range(const velto::units::UnitPresentationContext& context,
                                                    const MapLegendMetrics::Descriptor& descriptor,
                                                    double minimum, double maximum) {
  // Starts as the unconverted limits without a symbol, which is the final answer for a
  // dimensionless metric.
  MapLegendUnitRange result{minimum, maximum, QString()};
  const std::string_view quantity(descriptor.quantity);
  if (quantity.empty()) {
    return result;
  }
  const std::string_view canonical = velto::units::canonicalUnit(quantity);
  QString display = context.unit(QString::fromLatin1(descriptor.quantity));
  if (display.isEmpty()) {
    display = QString::fromLatin1(canonical.data(), qsizetype(canonical.size()));
  }
  if (quantity == "length" && std::isfinite(minimum) && std::isfinite(maximum)) {
    // Long pipes read better in the next larger unit of the same system.
    const double widest = std::max(std::abs(minimum), std::abs(maximum));
    // The limits are still model values here, so both thresholds count in the canonical unit, not
    // the displayed one: 0 to 1200 turns m into km but leaves ft alone. The larger magnitude
    // decides, so both ends share one unit.
    if (display == u"m" && widest >= 1000.0) {
      display = QStringLiteral("km");
    } else if (display == u"ft" && widest >= 1609.344) {
      display = QStringLiteral("mi");
    }
  }
  const std::string displayCode = display.toStdString();
  const std::optional<double> low =
      velto::units::convert(quantity, minimum, canonical, displayCode, context.specificGravity);
  const std::optional<double> high =
      velto::units::convert(quantity, maximum, canonical, displayCode, context.specificGravity);
  // Both ends must convert, or neither is used; otherwise one legend could mix two units.
  if (low && high) {
    return MapLegendUnitRange{*low, *high, velto::units::UnitDisplayText::symbol(display)};
  }
  // The limits in result are still the model's, so the symbol has to be the canonical one, even if
  // display was changed above.
  result.unitSymbol = velto::units::UnitDisplayText::symbol(
      QString::fromLatin1(canonical.data(), qsizetype(canonical.size())));
  return result;
}

}  // namespace velto::app
