#include <velto/app/widgets/unit_table_presentation.h>

#include <velto/units/unit_display_text.h>
#include <velto/units/units.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kNoValue = QStringLiteral("\u2014");

QString keyText(std::string_view quantity) {
  return QString::fromUtf8(quantity.data(), qsizetype(quantity.size()));
}

QLocale numberLocale(const QLocale& locale, bool groupSeparators) {
  QLocale copy = locale;
  const QLocale::NumberOptions grouping = QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator;
  copy.setNumberOptions(groupSeparators ? (copy.numberOptions() & ~grouping)
                                        : (copy.numberOptions() | grouping));
  return copy;
}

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

QString UnitTablePresentation::selectedUnit(const UnitPresentationContext& context,
                                            std::string_view quantity) {
  const QString unit = context.unit(keyText(quantity));
  if (!unit.isEmpty()) {
    return unit;
  }
  const std::string_view canonical = velto::units::canonicalUnit(quantity);
  return QString::fromUtf8(canonical.data(), qsizetype(canonical.size()));
}

std::optional<double> UnitTablePresentation::toDisplay(const UnitPresentationContext& context,
                                                       std::string_view quantity, double value) {
  if (quantity.empty()) {
    return value;
  }
  const QByteArray selected = selectedUnit(context, quantity).toUtf8();
  return velto::units::convert(quantity, value, velto::units::canonicalUnit(quantity),
                               std::string_view(selected.constData(), std::size_t(selected.size())),
                               context.specificGravity);
}

QString UnitTablePresentation::formatWithPolicy(double value, const QString& unit, const QLocale& locale,
                                                const NumericFormatPolicy& policy, bool trimTrailingZeros) {
  if (!std::isfinite(value)) {
    return kNoValue;
  }
  std::optional<QString> text = NumericText::format(value, locale, policy);
  if (!text) {
    return kNoValue;
  }
  const QLocale parsing = numberLocale(locale, policy.groupSeparators);
  // Trimming applies to fixed decimals only.
  bool trim = trimTrailingZeros && policy.notation == NumericNotation::Fixed;
  if (value != 0.0 && policy.notation == NumericNotation::Fixed &&
      std::fabs(value) <= std::pow(10.0, -policy.precision)) {
    bool ok = false;
    const double readBack = parsing.toDouble(*text, &ok);
    if (ok && readBack == 0.0) {
      NumericFormatPolicy significant = policy;
      significant.notation = NumericNotation::Significant;
      significant.precision = 12;
      text = NumericText::format(value, locale, significant);
      if (!text) {
        return kNoValue;
      }
      trim = false;
    }
  }
  if (trim) {
    trimZeros(*text, parsing);
  }
  return *text + UnitDisplayText::symbol(unit);
}

QString UnitTablePresentation::formatNumber(const UnitPresentationContext& context, double value,
                                            int decimals, const QString& unit, std::string_view quantity) {
  const QString key = keyText(quantity);
  const auto own = context.policies.constFind(key);
  NumericFormatPolicy policy = own != context.policies.constEnd() ? *own : context.defaultPolicy;
  const bool automatic = own == context.policies.constEnd() &&
                         policy.notation == NumericNotation::Significant && policy.precision == 6;
  if (automatic) {
    policy.notation = NumericNotation::Fixed;
    policy.precision = std::clamp(decimals, 0, 18);
  }
  return formatWithPolicy(value, unit, context.locale, policy, automatic);
}
