/*
 * Turns canonical head and flow numbers into display text for the statistics dialog. A flag picks
 * the quantity, whose key leads to the canonical unit, the selected unit and the number policy in
 * the presentation context. What cannot be converted becomes a dash, and the dash never gets a
 * unit.
 */
#include <velto/app/simulation_statistics_units.h>

#include <velto/app/widgets/unit_table_presentation.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/unit_tables.h>
#include <velto/units/units.h>

#include <cmath>
#include <optional>
#include <string_view>

namespace velto::app {

namespace {

// Also serves as a marker: formatWithUnit compares against it to detect that there is no number.
const QString kNoValue = QStringLiteral("\u2014");

std::string_view quantityKey(bool head) {
  return head ? std::string_view("hydraulic_head") : std::string_view("volumetric_flow_rate");
}

// The size is passed on because a string_view need not end in a null character.
QString text(std::string_view view) {
  return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// The byte array is a named local so that the view into it stays valid during the call.
bool allowed(std::string_view key, const QString& code) {
  const QByteArray bytes = code.toUtf8();
  return velto::units::isAllowedUnit(key, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace

// Falls back to the canonical unit when the context names none for the quantity, and returns the
// display symbol rather than the unit code.
QString SimulationStatisticsUnits::selectedUnit(const velto::units::UnitPresentationContext& context,
                                                bool head) {
  const std::string_view key = quantityKey(head);
  QString code = context.unit(text(key));
  if (code.isEmpty()) {
    code = text(velto::units::canonicalUnit(key));
  }
  return velto::units::UnitDisplayText::symbol(code);
}

// Expects the value in the canonical unit. A unit not allowed for the quantity, a non-finite value
// or a failed conversion gives the dash.
QString SimulationStatisticsUnits::format(const velto::units::UnitPresentationContext& context, bool head,
                                          double value) {
  const std::string_view key = quantityKey(head);
  const QString canonical = text(velto::units::canonicalUnit(key));
  const QString selected = UnitTablePresentation::selectedUnit(context, key);
  if (!allowed(key, canonical) || !allowed(key, selected) || !std::isfinite(value)) {
    return kNoValue;
  }
  // The conversion every other view uses: flows by the engine's own factors, as it reports them.
  const QByteArray from = canonical.toUtf8();
  const QByteArray to = selected.toUtf8();
  const std::optional<double> converted =
      velto::units::convert(key, value, std::string_view(from.constData(), std::size_t(from.size())),
                            std::string_view(to.constData(), std::size_t(to.size())));
  if (!converted) {
    return kNoValue;
  }
  const double display = *converted;
  const QString keyText = text(key);
  // A policy set for this quantity wins over the default and is used unchanged.
  const auto own = context.policies.constFind(keyText);
  velto::units::NumericFormatPolicy policy =
      own != context.policies.constEnd() ? *own : context.defaultPolicy;
  // The untouched default (six significant digits) reads better as six decimals here, except for
  // a value too small for them (a converged head error), which keeps its six significant digits.
  const bool sixDecimals = own == context.policies.constEnd() &&
                           policy.notation == velto::units::NumericNotation::Significant &&
                           policy.precision == 6 && (display == 0.0 || std::fabs(display) >= 1e-6);
  // The test uses the converted number. 1234.5678 switches to fixed notation, where the precision
  // of 6 counts decimals; 0.0000004 would show only zeros there and stays with significant digits.
  if (sixDecimals) {
    policy.notation = velto::units::NumericNotation::Fixed;
  }
  return UnitTablePresentation::formatWithPolicy(display, QString(), context.locale, policy, sixDecimals);
}

QString SimulationStatisticsUnits::formatWithUnit(const velto::units::UnitPresentationContext& context,
                                                  bool head, double value) {
  const QString number = format(context, head, value);
  if (number == kNoValue) {
    return number;
  }
  return number + QLatin1Char(' ') + selectedUnit(context, head);
}

QString SimulationStatisticsUnits::noValue() {
  return kNoValue;
}

}  // namespace velto::app
