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

namespace velto::app {

class UnitTablePresentation {
public:
  // How the values of one table column convert and how its title names the unit. Kinds:
  // 0 plain, 1 energy price per kWh, 2 demand details, 3 bulk reaction, 4 wall reaction,
  // 5 valve setting; only the quantity and kind 1 are acted on here.
  struct ColumnUnits {
    std::string_view quantity;  // a static, null-terminated key; empty: not converted
    int kind = 0;
    QString currency;  // kind 1 only; may be empty
  };
  enum class ReactionKind { Bulk = 0, Wall = 1 };

  // The unit code the context displays the quantity in; the quantity's canonical unit when the
  // profile selects none; empty for a key known to neither.
  static QString selectedUnit(const velto::units::UnitPresentationContext& context,
                              std::string_view quantity);

  // The canonical value in the selected unit; the value unchanged for an empty key; nothing when
  // the conversion is not possible.
  static std::optional<double> toDisplay(const velto::units::UnitPresentationContext& context,
                                         std::string_view quantity, double value);

  // An already converted value under the policy, followed directly by the unit's display symbol.
  // "—" for a value that is not finite or a policy outside the formatter's range. A non-zero
  // value that would read as zero at fixed decimals keeps twelve significant digits; trailing
  // zeros are trimmed only for fixed decimals and only when asked.
  static QString formatWithPolicy(double value, const QString& unit, const QLocale& locale,
                                  const velto::units::NumericFormatPolicy& policy, bool trimTrailingZeros);

  // formatWithPolicy with the context's locale and the quantity's policy; under the context's
  // untouched default format the value shows with `decimals` (0 to 18), trailing zeros trimmed.
  static QString formatNumber(const velto::units::UnitPresentationContext& context, double value,
                              int decimals, const QString& unit, std::string_view quantity);

  // The decimals to show a value converted out of its stored unit with: fewer than `decimals`
  // when the value lies within the rounding of the engine's own unit factors (1e-5 of it) of a
  // shorter one (150 GPM read back as 149.9989 shows as 150). Unconverted values keep `decimals`.
  static int convertedDecimals(const velto::units::UnitPresentationContext& context,
                               std::string_view quantity, double shown, int decimals);

  // An energy price per kWh as a price per selected energy unit (nothing for a negative or
  // non-finite price); any other kind as toDisplay of the column's quantity.
  static std::optional<double> toDisplayForColumn(const velto::units::UnitPresentationContext& context,
                                                  const ColumnUnits& units, double value);
  // A whole number, grouped as the context's default policy says.
  static QString formatCount(const velto::units::UnitPresentationContext& context, int value);
  // The price per selected energy unit alone (the title carries currency and unit), with at
  // least three significant digits for prices below one.
  static QString formatEnergyPrice(const velto::units::UnitPresentationContext& context, double pricePerKWh,
                                   int decimals);
  // The coefficient in the selected time basis, followed by a space and its order's unit; "—"
  // for a non-finite order or a wall order other than 0 and 1.
  static QString formatReactionCoefficient(const velto::units::UnitPresentationContext& context,
                                           ReactionKind kind, double order, double coefficient, int decimals);
  static QString reactionUnit(const velto::units::UnitPresentationContext& context, ReactionKind kind,
                              double order);
  static QString reactionCellTooltip(const velto::units::UnitPresentationContext& context, ReactionKind kind,
                                     double order);
  static QString reactionColumnTooltip(const velto::units::UnitPresentationContext& context,
                                       ReactionKind kind);
  // The title with its bracketed unit replaced by (or, without one, followed by) the selected
  // display unit; unchanged for a column without quantity that is not an energy price.
  static QString formattedTitle(const QString& title, const velto::units::UnitPresentationContext& context,
                                const ColumnUnits& units);
};

}  // namespace velto::app
