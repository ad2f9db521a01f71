#pragma once

// Numbers stored in canonical units as the text a table cell, a column title or a statistic
// shows, in the display units and number format of a unit presentation context. Stateless: every
// call reads the context it is given, so a change of units shows on the next repaint.

#include <velto/units/numeric_text.h>
#include <velto/units/unit_presentation_context.h>

#include <QLocale>
#include <QString>

#include <optional>
#include <string_view>

class UnitTablePresentation {
public:
  // The unit code the context displays the quantity in; the quantity's canonical unit when the
  // profile selects none; empty for a key known to neither.
  static QString selectedUnit(const UnitPresentationContext& context, std::string_view quantity);

  // The canonical value in the selected unit; the value unchanged for an empty key; nothing when
  // the conversion is not possible.
  static std::optional<double> toDisplay(const UnitPresentationContext& context, std::string_view quantity,
                                         double value);

  // An already converted value under the policy, followed directly by the unit's display symbol.
  // "—" for a value that is not finite or a policy outside the formatter's range. A non-zero
  // value that would read as zero at fixed decimals keeps twelve significant digits; trailing
  // zeros are trimmed only for fixed decimals and only when asked.
  static QString formatWithPolicy(double value, const QString& unit, const QLocale& locale,
                                  const NumericFormatPolicy& policy, bool trimTrailingZeros);

  // formatWithPolicy with the context's locale and the quantity's policy; under the context's
  // untouched default format the value shows with `decimals` (0 to 18), trailing zeros trimmed.
  static QString formatNumber(const UnitPresentationContext& context, double value, int decimals,
                              const QString& unit, std::string_view quantity);
};
