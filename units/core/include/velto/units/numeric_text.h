#pragma once

#include <cstdint>
#include <optional>

#include <QLocale>
#include <QString>

namespace velto::units {

// How numbers become user-visible text. The shared numeric editors build on the
// same policy record; the unit presentation context keeps a default one.

enum class NumericNotation : std::int32_t {
  Fixed = 0,        // a fixed number of decimals
  Significant = 1,  // significant digits in the shortest form
  Scientific = 2,   // mantissa and exponent
};

struct NumericFormatPolicy {
  NumericNotation notation = NumericNotation::Significant;
  std::int32_t precision = 6;  // decimals (Fixed, Scientific) or significant digits
  bool groupSeparators = false;
  bool normalizeNegativeZero = true;  // a negative number written as zero loses its sign

  // Significant digits 1 to 17, decimals 0 to 323; any other notation is invalid.
  bool isValid() const;
};

enum class NumericParseStatus : std::int32_t {
  Ok = 0,          // a finite number was read
  Empty = 1,       // nothing left after trimming and removing the suffix
  Invalid = 2,     // not a number in the locale
  NonFinite = 3,   // names not-a-number or infinity, or reads as a non-finite value
  OutOfRange = 4,  // too large for a double
};

struct NumericParseResult {
  NumericParseStatus status = NumericParseStatus::Empty;
  std::optional<double> value;  // set only for Ok
};

namespace NumericText {

// The number under the policy and locale: "—" for no value, "NaN", "∞" or "-∞"
// for the non-finite ones; nothing at all when the policy is invalid.
std::optional<QString> format(const std::optional<double>& value, const QLocale& locale,
                              const NumericFormatPolicy& policy);

// As format, followed for a finite number with a non-empty unit code by a no-break
// space and the unit's display symbol.
std::optional<QString> measurement(const std::optional<double>& value, const QString& unit,
                                   const QLocale& locale, const NumericFormatPolicy& policy);

// A number the user typed, read under the locale: white space around it and a
// trailing `suffix` (exact case) are dropped first; group separators are accepted
// only when allowed. Never throws; every failure is a status.
NumericParseResult parse(const QString& text, const QLocale& locale, bool groupSeparatorsAllowed,
                         const QString& suffix);

// What an editor shows behind its number: a no-break space and the unit's display
// symbol; a null text for an empty unit code.
QString suffix(const QString& unit);

}  // namespace NumericText

}  // namespace velto::units
