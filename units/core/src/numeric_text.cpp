/*
 * Turns doubles into text for a locale and typed text back into doubles. Writing checks the
 * policy, handles missing and non-finite values, and leaves finite ones to the locale; measurement
 * then appends what suffix builds for the unit. Reading trims, removes the caller's suffix and
 * sorts out non-finite words before the locale sees the text. Both directions take their grouping
 * rule from the same helper, and failures come back as an empty optional or a status.
 */
#include <velto/units/numeric_text.h>

#include <cmath>

#include <QStringList>

#include <velto/units/unit_display_text.h>

#include "profile_id.h"

namespace velto::units {

namespace {

constexpr char16_t infinity_sign = u'\u221E';
constexpr char16_t no_break_space = u'\u00A0';

// Sets both grouping options together on a copy: omitting governs writing and rejecting governs
// reading, so with grouping off separators are neither written nor accepted. The locale's other
// number options stay as they were.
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
  // The rounded text decides, not the value: with Fixed and two decimals, -0.001 gives "-0.00",
  // which reads back as zero and is written again as "0.00", while -0.01 keeps its sign.
  if (policy.normalizeNegativeZero && std::signbit(value)) {
    bool ok = false;
    const double readBack = locale.toDouble(text, &ok);
    if (ok && readBack == 0.0) {
      text = locale.toString(0.0, format, policy.precision);
    }
  }
  return text;
}

// QLocale writes signs with bidirectional marks and a localized exponent (Arabic: the
// letter mark before "-", "اس" for the exponent) that its own reading rejects; the
// text without the marks and with a Latin "e" reads in the same locale.
QString withReadableMarks(QString text, const QLocale& locale) {
  for (const char16_t mark : {u'\u061C', u'\u200E', u'\u200F'}) {
    text.remove(QChar(mark));
  }
  const QString exponent = locale.exponential();
  if (!exponent.isEmpty() && exponent.compare(QLatin1String("e"), Qt::CaseInsensitive) != 0) {
    text.replace(exponent, QLatin1String("e"));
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
  // Checked before the value, so an invalid policy yields nothing even where a dash or "NaN" would
  // need no precision.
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
  // The dash and the non-finite texts stay bare; only a finite number gets a unit.
  if (text && value && std::isfinite(*value) && !unit.isEmpty()) {
    *text += suffix(unit);
  }
  return text;
}

NumericParseResult parse(const QString& text, const QLocale& locale, bool groupSeparatorsAllowed,
                         const QString& suffix) {
  QString body = text.trimmed();
  if (!suffix.isEmpty() && body.endsWith(suffix, Qt::CaseSensitive)) {
    body.chop(suffix.size());
    body = body.trimmed();
  }
  if (body.isEmpty()) {
    return {NumericParseStatus::Empty, std::nullopt};
  }
  static const QStringList nonFiniteWords{QStringLiteral("nan"),      QStringLiteral("inf"),
                                          QStringLiteral("+inf"),     QStringLiteral("-inf"),
                                          QStringLiteral("infinity"), QStringLiteral("+infinity"),
                                          QStringLiteral("-infinity")};
  // Tested before the locale reads the text, so that what format writes for NaN and the infinities
  // comes back as NonFinite, not Invalid. The infinity sign counts anywhere in the text.
  if (nonFiniteWords.contains(body.toLower()) || body.contains(QChar(infinity_sign))) {
    return {NumericParseStatus::NonFinite, std::nullopt};
  }
  const QLocale reader = numberLocale(locale, groupSeparatorsAllowed);
  bool ok = false;
  double value = reader.toDouble(body, &ok);
  if (!ok && !std::isinf(value)) {
    value = reader.toDouble(withReadableMarks(body, reader), &ok);
  }
  if (!ok) {
    // An overflowing number reads as an infinity; anything else failed to read.
    return {std::isinf(value) ? NumericParseStatus::OutOfRange : NumericParseStatus::Invalid, std::nullopt};
  }
  if (!std::isfinite(value)) {
    return {NumericParseStatus::NonFinite, std::nullopt};
  }
  return {NumericParseStatus::Ok, value};
}

QString suffix(const QString& unit) {
  if (unit.isEmpty()) {
    return {};
  }
  // A scaled unit ("0.001 ft") is a factor: written straight after the number it would read as a
  // second number, so the two are joined by a multiplication sign.
  const QString symbol = UnitDisplayText::symbol(unit);
  // "MUSgal" also takes this path: its symbol is "10⁶ US gal", so 3 reads as "3 × 10⁶ US gal".
  if (!symbol.isEmpty() && symbol.front().isDigit()) {
    return QString(QChar(no_break_space)) + QChar(u'\u00D7') + QChar(no_break_space) + symbol;
  }
  return QChar(no_break_space) + symbol;
}

}  // namespace NumericText

}  // namespace velto::units
