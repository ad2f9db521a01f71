#include <velto/units/numeric_text.h>

#include <cmath>

#include <velto/units/unit_display_text.h>

#include "profile_id.h"

namespace {

constexpr char16_t infinity_sign = u'\u221E';
constexpr char16_t no_break_space = u'\u00A0';

QLocale numberLocale(const QLocale& locale, bool groupSeparators) {
  QLocale copy = locale;
  QLocale::NumberOptions options = copy.numberOptions();
  const QLocale::NumberOptions grouping = QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator;
  options = groupSeparators ? (options & ~grouping) : (options | grouping);
  copy.setNumberOptions(options);
  return copy;
}

char notationFormat(NumericNotation notation) {
  switch (notation) {
    case NumericNotation::Fixed:
      return 'f';
    case NumericNotation::Scientific:
      return 'e';
    case NumericNotation::Significant:
      break;
  }
  return 'g';
}

QString finiteText(double value, const QLocale& locale, const NumericFormatPolicy& policy) {
  const char format = notationFormat(policy.notation);
  QString text = locale.toString(value, format, policy.precision);
  if (policy.normalizeNegativeZero && std::signbit(value)) {
    bool ok = false;
    const double readBack = locale.toDouble(text, &ok);
    if (ok && readBack == 0.0) {
      text = locale.toString(0.0, format, policy.precision);
    }
  }
  return text;
}

}  // namespace

bool NumericFormatPolicy::isValid() const {
  switch (notation) {
    case NumericNotation::Significant:
      return precision >= 1 && precision <= 17;
    case NumericNotation::Fixed:
    case NumericNotation::Scientific:
      return precision >= 0 && precision <= 323;
  }
  return false;
}

namespace NumericText {

std::optional<QString> format(const std::optional<double>& value, const QLocale& locale,
                              const NumericFormatPolicy& policy) {
  if (!policy.isValid()) {
    return std::nullopt;
  }
  if (!value) {
    return QString(QChar(velto::units::detail::kMissingValueDash));
  }
  if (std::isnan(*value)) {
    return QStringLiteral("NaN");
  }
  if (std::isinf(*value)) {
    return *value < 0 ? QStringLiteral("-") + QChar(infinity_sign) : QString(QChar(infinity_sign));
  }
  return finiteText(*value, numberLocale(locale, policy.groupSeparators), policy);
}

std::optional<QString> measurement(const std::optional<double>& value, const QString& unit,
                                   const QLocale& locale, const NumericFormatPolicy& policy) {
  std::optional<QString> text = format(value, locale, policy);
  if (text && value && std::isfinite(*value) && !unit.isEmpty()) {
    *text += QChar(no_break_space) + UnitDisplayText::symbol(unit);
  }
  return text;
}

}  // namespace NumericText
