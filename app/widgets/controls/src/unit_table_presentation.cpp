/*
 * Turns stored numbers into the text that unit-aware tables show, along with the matching column
 * titles and reaction tooltips. A value is first converted from its canonical unit to the one
 * selected in the presentation context; the format policy for its quantity is then resolved, and
 * the number, unit and any trimming are put together in one shared formatter. Energy prices and
 * reaction coefficients take their own routes to that formatter, because a price converts
 * inversely and a reaction unit depends on the order of the reaction. Nothing is kept between
 * calls, so a change in the context shows only when the caller asks for the text again.
 */
#include <velto/app/widgets/unit_table_presentation.h>

#include <velto/units/numeric_text.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/units.h>

#include <algorithm>
#include <cmath>

namespace velto::app {

namespace {

// Shown wherever a number cannot be converted or formatted, so that a failure never reads as zero.
const QString kNoValue = QStringLiteral("\u2014");

// The size is passed explicitly because a string_view need not end in a null character.
QString keyText(std::string_view quantity) {
  return QString::fromUtf8(quantity.data(), qsizetype(quantity.size()));
}

// Both grouping flags change together: with grouping on, the returned locale also accepts
// separators when parsing, which the read-back in formatWithPolicy needs.
QLocale numberLocale(const QLocale& locale, bool groupSeparators) {
  QLocale copy = locale;
  const QLocale::NumberOptions grouping = QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator;
  copy.setNumberOptions(groupSeparators ? (copy.numberOptions() & ~grouping)
                                        : (copy.numberOptions() | grouping));
  return copy;
}

// Text without a decimal point is left alone, otherwise "100" would shrink to "1". With one,
// "12.500" becomes "12.5", and "3.000" first becomes "3." and then "3".
void trimZeros(QString& text, const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (!text.contains(point)) {
    return;
  }
  while (text.endsWith(QLatin1Char('0'))) {
    text.chop(1);
  }
  if (text.endsWith(point)) {
    text.chop(point.size());
  }
}

}  // namespace

// An empty answer from the context means that no unit was chosen for the quantity, and the
// canonical unit is used instead.
QString UnitTablePresentation::selectedUnit(const velto::units::UnitPresentationContext& context,
                                            std::string_view quantity) {
  const QString unit = context.unit(keyText(quantity));
  if (!unit.isEmpty()) {
    return unit;
  }
  const std::string_view canonical = velto::units::canonicalUnit(quantity);
  return QString::fromUtf8(canonical.data(), qsizetype(canonical.size()));
}

// A column without a quantity passes its value through unchanged. An empty result means the
// conversion failed, and callers have to handle it.
std::optional<double> UnitTablePresentation::toDisplay(const velto::units::UnitPresentationContext& context,
                                                       std::string_view quantity, double value) {
  if (quantity.empty()) {
    return value;
  }
  // This named array must outlive the convert call, since the string_view passed there points into
  // its bytes.
  const QByteArray selected = selectedUnit(context, quantity).toUtf8();
  return velto::units::convert(quantity, value, velto::units::canonicalUnit(quantity),
                               std::string_view(selected.constData(), std::size_t(selected.size())),
                               context.specificGravity);
}

QString UnitTablePresentation::formatWithPolicy(double value, const QString& unit, const QLocale& locale,
                                                const velto::units::NumericFormatPolicy& policy,
                                                bool trimTrailingZeros) {
  if (!std::isfinite(value)) {
    return kNoValue;
  }
  std::optional<QString> text = velto::units::NumericText::format(value, locale, policy);
  if (!text) {
    return kNoValue;
  }
  const QLocale parsing = numberLocale(locale, policy.groupSeparators);
  // Trimming applies to fixed decimals only.
  bool trim = trimTrailingZeros && policy.notation == velto::units::NumericNotation::Fixed;
  // A small non-zero value must not be shown as zero. The magnitude test only picks candidates: at
  // 2 decimals both 0.006 and 0.0004 pass it, but 0.006 reads back as 0.01 and keeps its fixed
  // text, while 0.0004 reads back as 0 and is formatted again with 12 significant digits.
  if (value != 0.0 && policy.notation == velto::units::NumericNotation::Fixed &&
      std::fabs(value) <= std::pow(10.0, -policy.precision)) {
    bool ok = false;
    const double readBack = parsing.toDouble(*text, &ok);
    if (ok && readBack == 0.0) {
      velto::units::NumericFormatPolicy significant = policy;
      significant.notation = velto::units::NumericNotation::Significant;
      significant.precision = 12;
      text = velto::units::NumericText::format(value, locale, significant);
      if (!text) {
        return kNoValue;
      }
      trim = false;
    }
  }
  if (trim) {
    trimZeros(*text, parsing);
  }
  // A scaled unit after its separator ("0.001 ft") is a factor of the number: joined by a
  // multiplication sign, as the editors show it, so that it does not read as a second number.
  const QString code = unit.trimmed();
  // The trimmed code is shorter only if the unit came with surrounding whitespace, which is how a
  // unit set apart from its number is recognised. A unit such as "%" with no space goes straight
  // to the last return.
  if (!code.isEmpty() && code.size() < unit.size()) {
    const QString scaled = velto::units::UnitDisplayText::symbol(code);
    if (scaled.front().isDigit()) {
      return *text + velto::units::NumericText::suffix(code);
    }
  }
  return *text + velto::units::UnitDisplayText::symbol(unit);
}

// Finds the fewest decimals that still represent a converted value within the tolerance. With 4
// decimals allowed, 2.50001 gives 1, since 2.5 is off by 1e-5 and the limit is 2.5e-5, whereas
// 12.3456 keeps all 4.
int UnitTablePresentation::convertedDecimals(const velto::units::UnitPresentationContext& context,
                                             std::string_view quantity, double shown, int decimals) {
  // Zero would match at once with no decimals, so it leaves early and keeps the decimals of its
  // column.
  if (quantity.empty() || !std::isfinite(shown) || shown == 0.0) {
    return decimals;
  }
  const std::string_view canonical = velto::units::canonicalUnit(quantity);
  // In the canonical unit no conversion took place, so there is no conversion error to hide.
  if (selectedUnit(context, quantity) == QString::fromUtf8(canonical.data(), qsizetype(canonical.size()))) {
    return decimals;
  }
  // The engine's own unit factors are off by up to 1e-5 of the value (150 GPM comes back as
  // 149.9989): a value that close to a shorter one shows as the shorter one; any other keeps
  // every decimal.
  for (int fewer = 0; fewer < decimals; ++fewer) {
    const double scale = std::pow(10.0, fewer);
    if (std::fabs(std::round(shown * scale) / scale - shown) <= 1e-5 * std::fabs(shown)) {
      return fewer;
    }
  }
  return decimals;
}

QString UnitTablePresentation::formatNumber(const velto::units::UnitPresentationContext& context,
                                            double value, int decimals, const QString& unit,
                                            std::string_view quantity) {
  const QString key = keyText(quantity);
  const auto own = context.policies.constFind(key);
  velto::units::NumericFormatPolicy policy =
      own != context.policies.constEnd() ? *own : context.defaultPolicy;
  // The caller's decimals count only when the quantity has no policy of its own and the default is
  // 6 significant digits. An own policy is followed as it stands, even if it holds those same
  // settings. Only the automatic case trims zeros, so 2.5 with 3 decimals shows as "2.5".
  const bool automatic = own == context.policies.constEnd() &&
                         policy.notation == velto::units::NumericNotation::Significant &&
                         policy.precision == 6;
  if (automatic) {
    policy.notation = velto::units::NumericNotation::Fixed;
    policy.precision = std::clamp(decimals, 0, 18);
  }
  return formatWithPolicy(value, unit, context.locale, policy, automatic);
}

namespace {

// Each key serves both as the quantity for conversion and as the name under which the context is
// asked for a unit or policy.
constexpr std::string_view kEnergyKey = "energy";
constexpr std::string_view kBulkKey = "first_order_bulk_reaction_coefficient";
constexpr std::string_view kFirstWallKey = "first_order_wall_reaction_coefficient";
constexpr std::string_view kZeroWallKey = "zero_order_wall_reaction_coefficient";

// The tolerance is absolute, which suits the two orders compared here, 0 and 1. NaN matches
// neither.
bool nearly(double value, double target) {
  return std::fabs(value - target) <= 1e-12;
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

// The wall key of a supported order; empty for any other order.
std::string_view wallKey(double order) {
  if (nearly(order, 1.0)) {
    return kFirstWallKey;
  }
  if (nearly(order, 0.0)) {
    return kZeroWallKey;
  }
  return {};
}

QString orderText(double order) {
  return QString::number(order, 'g', 12);
}

}  // namespace

// Kind 1 is a price per kWh, which converts the opposite way to an energy. The factor is the
// number of kWh in one selected unit: 1 MJ is about 0.2778 kWh, so 0.18 per kWh becomes 0.05 per
// MJ. Negative and non-finite prices give no result.
std::optional<double> UnitTablePresentation::toDisplayForColumn(
    const velto::units::UnitPresentationContext& context, const ColumnUnits& units, double value) {
  if (units.kind != 1) {
    return toDisplay(context, units.quantity, value);
  }
  if (!std::isfinite(value) || value < 0.0) {
    return std::nullopt;
  }
  const std::string unit = utf8(selectedUnit(context, kEnergyKey));
  const std::optional<double> factor = velto::units::convert(kEnergyKey, 1.0, unit, "kW.h", 1.0);
  if (!factor) {
    return std::nullopt;
  }
  const double result = value * *factor;
  // A finite price times a finite factor can still overflow to infinity.
  if (!std::isfinite(result)) {
    return std::nullopt;
  }
  return result;
}

// Counts always have no decimals; only the grouping choice is taken from the policy stored under
// the empty key, or else from the default.
QString UnitTablePresentation::formatCount(const velto::units::UnitPresentationContext& context, int value) {
  const auto own = context.policies.constFind(QString());
  const velto::units::NumericFormatPolicy& resolved =
      own != context.policies.constEnd() ? *own : context.defaultPolicy;
  velto::units::NumericFormatPolicy policy{velto::units::NumericNotation::Fixed, 0, resolved.groupSeparators,
                                           true};
  const std::optional<QString> text =
      velto::units::NumericText::format(double(value), context.locale, policy);
  return text ? *text : kNoValue;
}

QString UnitTablePresentation::formatEnergyPrice(const velto::units::UnitPresentationContext& context,
                                                 double pricePerKWh, int decimals) {
  const std::optional<double> value = toDisplayForColumn(context, ColumnUnits{{}, 1, {}}, pricePerKWh);
  if (!value) {
    return kNoValue;
  }
  // Prices below 1 get enough decimals for their leading digits: 0.00005 needs ceil(4.30) + 3 = 8.
  // This takes effect only where formatNumber uses the caller's decimals.
  if (*value > 0.0 && *value < 1.0) {
    decimals = std::max(decimals, int(std::ceil(-std::log10(*value))) + 3);
  }
  decimals = std::min(decimals, 18);
  return formatNumber(context, *value, decimals, QString(), kEnergyKey);
}

// Bulk units carry a concentration power of 1 - order: order 2 gives (mg/L)^-1 and order 0.5 gives
// (mg/L)^0.5. Order 1 has no concentration part, and negative orders share the unit of order zero.
// Wall orders other than 0 and 1 have no unit, so the result is empty.
QString UnitTablePresentation::reactionUnit(const velto::units::UnitPresentationContext& context,
                                            ReactionKind kind, double order) {
  if (!std::isfinite(order)) {
    return {};
  }
  if (kind == ReactionKind::Wall) {
    const std::string_view key = wallKey(order);
    return key.empty() ? QString() : velto::units::UnitDisplayText::symbol(selectedUnit(context, key));
  }
  const QString basis = selectedUnit(context, kBulkKey);
  QString suffix;
  if (nearly(order, 1.0)) {
    suffix = velto::units::NumericText::suffix(basis);
  } else if (order < 0.0 || nearly(order, 0.0)) {
    suffix = velto::units::NumericText::suffix(QStringLiteral("(mg/L)") + basis);
  } else {
    suffix = velto::units::NumericText::suffix(QStringLiteral("(mg/L)^") +
                                               QString::number(1.0 - order, 'g', 12) + basis);
  }
  return suffix.trimmed();
}

QString UnitTablePresentation::formatReactionCoefficient(const velto::units::UnitPresentationContext& context,
                                                         ReactionKind kind, double order, double coefficient,
                                                         int decimals) {
  if (!std::isfinite(order)) {
    return kNoValue;
  }
  // Only the time basis converts; the concentration part of a bulk unit stays mg/L.
  const std::string_view key = kind == ReactionKind::Bulk ? kBulkKey : wallKey(order);
  if (key.empty()) {
    return kNoValue;
  }
  const std::optional<double> value = toDisplay(context, key, coefficient);
  if (!value) {
    return kNoValue;
  }
  // reactionUnit returns trimmed text, so the space between number and unit is added here.
  const QString unit = QStringLiteral(" ") + reactionUnit(context, kind, order);
  const double magnitude = std::fabs(*value);
  // When the last decimal place is larger than the value itself, more decimals are used: 0.0004 at
  // 2 decimals gets ceil(3.40) + 3 = 7. The cap of 18 matches the clamp in formatNumber.
  if (magnitude > 0.0 && std::pow(10.0, -decimals) > magnitude) {
    const int d = std::min(std::max(int(std::ceil(-std::log10(magnitude))) + 3, decimals), 18);
    return formatNumber(context, *value, d, unit, key);
  }
  return formatNumber(context, *value, decimals, unit, key);
}

QString UnitTablePresentation::reactionCellTooltip(const velto::units::UnitPresentationContext& context,
                                                   ReactionKind kind, double order) {
  // This accepts the same orders as formatReactionCoefficient: any finite one for bulk, only 0 and
  // 1 for wall.
  if (std::isfinite(order) && (kind == ReactionKind::Bulk || nearly(order, 1.0) || nearly(order, 0.0))) {
    return QStringLiteral("Reaction order: ") + orderText(order) + QStringLiteral("\nDisplay unit: ") +
           reactionUnit(context, kind, order);
  }
  return QStringLiteral("Invalid or unsupported reaction order: ") + orderText(order);
}

QString UnitTablePresentation::reactionColumnTooltip(const velto::units::UnitPresentationContext& context,
                                                     ReactionKind kind) {
  if (kind == ReactionKind::Bulk) {
    return QStringLiteral(
               "Bulk reaction coefficient: units depend on reaction order. Concentration basis "
               "is mg/L; selected time basis: ") +
           velto::units::UnitDisplayText::symbol(selectedUnit(context, kBulkKey)) +
           QStringLiteral(". Each row displays its own unit.");
  }
  // Rows may differ in order, so both wall units are listed rather than one for the whole column.
  return QStringLiteral("Wall reaction coefficient: units depend on reaction order. First order: ") +
         velto::units::UnitDisplayText::symbol(selectedUnit(context, kFirstWallKey)) +
         QStringLiteral("; zero order: ") +
         velto::units::UnitDisplayText::symbol(selectedUnit(context, kZeroWallKey)) +
         QStringLiteral(". Each row displays its own unit.");
}

QString UnitTablePresentation::formattedTitle(const QString& title,
                                              const velto::units::UnitPresentationContext& context,
                                              const ColumnUnits& units) {
  if (units.quantity.empty() && units.kind != 1) {
    return title;
  }
  QString base = title;
  // An earlier unit is dropped first, so the title can be rebuilt after each unit change: "Flow
  // [GPM]" becomes "Flow [L/s]" rather than gaining a second bracket. Brackets that do not end the
  // title are kept.
  const qsizetype bracket = title.lastIndexOf(QStringLiteral(" ["));
  if (bracket >= 0 && title.endsWith(QLatin1Char(']'))) {
    base = title.left(bracket);
  }
  const QString unitText = units.kind == 1
                               ? units.currency + QStringLiteral("/") +
                                     velto::units::UnitDisplayText::symbol(selectedUnit(context, kEnergyKey))
                               : velto::units::UnitDisplayText::symbol(selectedUnit(context, units.quantity));
  return base + QStringLiteral(" [") + unitText + QStringLiteral("]");
}

}  // namespace velto::app
