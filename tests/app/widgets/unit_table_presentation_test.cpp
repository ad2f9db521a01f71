/*
 * Checks the functions that turn stored numbers into table text: picking the display unit for a
 * quantity, converting, choosing decimals, formatting, and building titles and tooltips. They are
 * static and get the context or a locale as an argument, so a test only fills in units, policies
 * and locale and compares the result. A known quantity without a chosen unit falls back to its
 * stored one. Numbers that cannot be shown end as an em dash in formatted text, and as an empty
 * optional in the conversion before it.
 */
#include <velto/app/widgets/unit_table_presentation.h>

#include <velto/units/unit_display_text.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kDash = QStringLiteral("\u2014");
const QLocale kC = QLocale::c();

velto::units::NumericFormatPolicy fixed(int decimals) {
  return velto::units::NumericFormatPolicy{velto::units::NumericNotation::Fixed, decimals, false, true};
}

TEST(UnitTablePresentation, FormatWithPolicyCases) {
  struct Case {
    double value;
    QString unit;
    velto::units::NumericFormatPolicy policy;
    bool trim;
    QString expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The unit follows the digits with no space added: " m" gives "2.5 m", while "m3/h" is joined
  // directly as its symbol. Minus zero loses its sign. A nonzero value must not read as zero, so
  // 0.0004 with 2 decimals keeps its digits, but 0.6 with 0 decimals may round to 1. NaN, the
  // infinities and a precision of 400 give the dash.
  const Case cases[] = {
      {2.5, QStringLiteral(" m"), fixed(3), true, QStringLiteral("2.5 m")},
      {2.5, QStringLiteral("m3/h"), fixed(3), true,
       QStringLiteral("2.5") + velto::units::UnitDisplayText::symbol("m3/h")},
      {1.5, QString(), fixed(3), false, QStringLiteral("1.500")},
      {2.0, QString(), fixed(3), true, QStringLiteral("2")},
      {0.0, QString(), fixed(3), true, QStringLiteral("0")},
      {-0.0, QString(), fixed(3), true, QStringLiteral("0")},
      {0.0004, QString(), fixed(2), true, QStringLiteral("0.0004")},  // would read as zero
      {-0.0004, QString(), fixed(2), true, QStringLiteral("-0.0004")},
      {0.6, QString(), fixed(0), true, QStringLiteral("1")},
      {1234.5, QString(), fixed(1), true, QStringLiteral("1234.5")},
      {1.234567, QString(),
       velto::units::NumericFormatPolicy{velto::units::NumericNotation::Significant, 6, false, true}, true,
       QStringLiteral("1.23457")},
      {std::nan(""), QStringLiteral(" m"), fixed(3), true, kDash},
      {inf, QString(), fixed(3), true, kDash},
      {-inf, QString(), fixed(3), true, kDash},
      {1.0, QString(),
       velto::units::NumericFormatPolicy{velto::units::NumericNotation::Scientific, 400, false, true}, true,
       kDash},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velto::app::UnitTablePresentation::formatWithPolicy(c.value, c.unit, kC, c.policy, c.trim),
              c.expected)
        << "value " << c.value;
  }
}

// Four decimals give 12,5000 in German; trimming that looked for a point would leave the zeros.
TEST(UnitTablePresentation, TrimsWithTheLocalesDecimalSeparator) {
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(velto::app::UnitTablePresentation::formatWithPolicy(12.5, QString(), german, fixed(4), true),
            QStringLiteral("12,5"));
}

TEST(UnitTablePresentation, SelectedUnitFallsBackToTheCanonicalUnit) {
  velto::units::UnitPresentationContext context;
  EXPECT_EQ(velto::app::UnitTablePresentation::selectedUnit(context, "hydraulic_head"), QStringLiteral("m"));
  EXPECT_EQ(velto::app::UnitTablePresentation::selectedUnit(context, "base_demand_flow_rate"),
            QStringLiteral("m3/h"));
  EXPECT_TRUE(velto::app::UnitTablePresentation::selectedUnit(context, "no_such_quantity").isEmpty());
  // The base demand has no entry of its own, so it takes the unit chosen for volumetric_flow_rate
  // in place of m3/h.
  context.units = QJsonObject{{"volumetric_flow_rate", "L/s"}, {"hydraulic_head", "ft"}};
  EXPECT_EQ(velto::app::UnitTablePresentation::selectedUnit(context, "base_demand_flow_rate"),
            QStringLiteral("L/s"));
  EXPECT_EQ(velto::app::UnitTablePresentation::selectedUnit(context, "hydraulic_head"), QStringLiteral("ft"));
}

TEST(UnitTablePresentation, ToDisplayConvertsIntoTheSelectedUnit) {
  velto::units::UnitPresentationContext context;
  context.units = QJsonObject{{"hydraulic_head", "ft"}};
  EXPECT_NEAR(*velto::app::UnitTablePresentation::toDisplay(context, "hydraulic_head", 1.0), 3.28084, 1e-5);
  // An empty quantity means a plain number, which passes unchanged; an unknown one gives no value.
  EXPECT_EQ(*velto::app::UnitTablePresentation::toDisplay(context, "", 7.0), 7.0);
  EXPECT_FALSE(velto::app::UnitTablePresentation::toDisplay(context, "no_such_quantity", 1.0).has_value());
}

// A value converted out of its stored unit drops the decimals that only show the error of the
// engine's unit factors (1e-5 of the value); values further from a shorter one keep them.
TEST(UnitTablePresentation, ConvertedValuesShowNoUnitFactorNoise) {
  velto::units::UnitPresentationContext context;
  context.units = QJsonObject{{"base_demand_flow_rate", "US gal/min"}, {"hydraulic_head", "ft"}};
  struct Case {
    const char* quantity;
    double shown;
    int decimals;
    int expected;
  };
  // The fewest decimals win whose rounding stays within 1e-5 of the value. 149.9989 is 0.0011 from
  // 150 and may be 0.0015 away, so 0 decimals do; 12.50001 is 0.00001 from 12.5 with 0.000125
  // allowed, so 1 does. 0.49999 misses 0.5 by 0.00001 but may miss it only by 0.000005, and
  // 328.08399 misses 328.08 by 0.00399 with 0.00328 allowed, so both keep 3.
  const Case cases[] = {
      {"base_demand_flow_rate", 149.9989, 3, 0},
      {"base_demand_flow_rate", 99.99934, 3, 0},
      {"base_demand_flow_rate", 0.49999, 3, 3},
      {"hydraulic_head", 98.4252, 3, 3},
      {"hydraulic_head", 328.08399, 3, 3},
      {"hydraulic_head", 12.50001, 3, 1},
      {"length", 149.9989, 3, 3},  // stored unit: no conversion, no noise
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velto::app::UnitTablePresentation::convertedDecimals(context, c.quantity, c.shown, c.decimals),
              c.expected)
        << c.quantity << " " << c.shown;
  }
}

TEST(UnitTablePresentation, FormatNumberUsesTheColumnDecimalsOnlyUnderTheUntouchedDefault) {
  velto::units::UnitPresentationContext context;
  context.locale = kC;
  EXPECT_EQ(velto::app::UnitTablePresentation::formatNumber(context, 1.5, 3, QString(), "length"),
            QStringLiteral("1.5"));
  EXPECT_EQ(velto::app::UnitTablePresentation::formatNumber(context, 1.5, 25, QString(), "length"),
            QStringLiteral("1.5"));
  // A negative count from the column acts as 0 decimals, so 0.6 rounds to 1.
  EXPECT_EQ(velto::app::UnitTablePresentation::formatNumber(context, 0.6, -2, QString(), "length"),
            QStringLiteral("1"));
  // A policy for the quantity wins over the column's count of 1, and its zeros are kept where the
  // default drops them.
  context.policies.insert(QStringLiteral("length"), fixed(3));
  EXPECT_EQ(velto::app::UnitTablePresentation::formatNumber(context, 1.5, 1, QString(), "length"),
            QStringLiteral("1.500"));
}

TEST(UnitTablePresentation, CountsAndEnergyPrices) {
  velto::units::UnitPresentationContext context;
  context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
  // The locale would write 12,345, but the default policy decides whether groups are separated.
  EXPECT_EQ(velto::app::UnitTablePresentation::formatCount(context, 12345), QStringLiteral("12345"));
  context.defaultPolicy.groupSeparators = true;
  EXPECT_EQ(velto::app::UnitTablePresentation::formatCount(context, 12345), QStringLiteral("12,345"));
  context.defaultPolicy.groupSeparators = false;
  context.locale = kC;

  using Units = velto::app::UnitTablePresentation::ColumnUnits;
  // The 1 in Units marks an energy price. The price is per unit of energy, so it is divided by 3.6
  // where an amount of energy would be multiplied; a negative or NaN price has no display value.
  context.units = QJsonObject{{"energy", "MJ"}};
  // A price per kWh becomes a price per MJ: 0.2 / 3.6.
  EXPECT_NEAR(*velto::app::UnitTablePresentation::toDisplayForColumn(context, Units{{}, 1, {}}, 0.2),
              0.2 / 3.6, 1e-12);
  EXPECT_FALSE(
      velto::app::UnitTablePresentation::toDisplayForColumn(context, Units{{}, 1, {}}, -0.1).has_value());
  EXPECT_FALSE(velto::app::UnitTablePresentation::toDisplayForColumn(context, Units{{}, 1, {}}, std::nan(""))
                   .has_value());
  context.units = QJsonObject{};
  struct Case {
    double price;
    QString expected;
  };
  // Rounded to the 6 decimals asked for, 0.00001234 would read 0.000012, so small prices get more
  // decimals.
  const Case cases[] = {
      {0.0556, QStringLiteral("0.0556")},          // 6 decimals suffice
      {0.00001234, QStringLiteral("0.00001234")},  // 8 decimals for three significant digits
      {12.5, QStringLiteral("12.5")},
      {-1.0, kDash},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velto::app::UnitTablePresentation::formatEnergyPrice(context, c.price, 6), c.expected)
        << c.price;
  }
}

TEST(UnitTablePresentation, ReactionUnitsFormatsAndTooltips) {
  using Kind = velto::app::UnitTablePresentation::ReactionKind;
  velto::units::UnitPresentationContext context;
  context.locale = kC;
  const QString perDay = velto::units::UnitDisplayText::symbol(QStringLiteral("/d"));
  // A rate in mg/L per day equals the coefficient times the concentration to the power n, so the
  // coefficient carries (mg/L)^(1-n) per day: only the day is left at order 1, (mg/L) stays at 0
  // and (mg/L)^-1 at 2. The order -1 is read as 0.
  EXPECT_EQ(velto::app::UnitTablePresentation::reactionUnit(context, Kind::Bulk, 1.0), perDay);
  EXPECT_EQ(velto::app::UnitTablePresentation::reactionUnit(context, Kind::Bulk, 0.0),
            velto::units::NumericText::suffix(QStringLiteral("(mg/L)/d")).trimmed());
  EXPECT_EQ(velto::app::UnitTablePresentation::reactionUnit(context, Kind::Bulk, -1.0),
            velto::app::UnitTablePresentation::reactionUnit(context, Kind::Bulk, 0.0));
  EXPECT_EQ(velto::app::UnitTablePresentation::reactionUnit(context, Kind::Bulk, 2.0),
            velto::units::NumericText::suffix(QStringLiteral("(mg/L)^-1/d")).trimmed());
  // A wall coefficient has no unit at order 0.5: the unit is empty here, and the formatted value
  // below is a dash.
  EXPECT_TRUE(velto::app::UnitTablePresentation::reactionUnit(context, Kind::Wall, 0.5).isEmpty());
  EXPECT_TRUE(velto::app::UnitTablePresentation::reactionUnit(context, Kind::Bulk, std::nan("")).isEmpty());

  EXPECT_EQ(velto::app::UnitTablePresentation::formatReactionCoefficient(context, Kind::Wall, 0.5, 1.0, 8),
            kDash);
  EXPECT_EQ(
      velto::app::UnitTablePresentation::formatReactionCoefficient(context, Kind::Bulk, INFINITY, 1.0, 8),
      kDash);
  EXPECT_EQ(
      velto::app::UnitTablePresentation::formatReactionCoefficient(context, Kind::Bulk, 1.0, 0.0000123, 8),
      QStringLiteral("0.0000123 ") + perDay);
  // Eight decimals would print 1e-9 as zero, so the decimals are extended to show it.
  EXPECT_EQ(
      velto::app::UnitTablePresentation::formatReactionCoefficient(context, Kind::Bulk, 1.0, 0.000000001, 8),
      QStringLiteral("0.000000001 ") + perDay);
  context.units = QJsonObject{{"first_order_bulk_reaction_coefficient", "/h"}};
  // -2.4 per day over 24 hours is -0.1 per hour; unlike a price, a coefficient may be negative.
  EXPECT_EQ(velto::app::UnitTablePresentation::formatReactionCoefficient(context, Kind::Bulk, 1.0, -2.4, 8),
            QStringLiteral("-0.1 ") + velto::units::UnitDisplayText::symbol(QStringLiteral("/h")));

  EXPECT_EQ(velto::app::UnitTablePresentation::reactionCellTooltip(context, Kind::Wall, 2.0),
            QStringLiteral("Invalid or unsupported reaction order: 2"));
  // Bulk reactions accept a fractional order such as 1.5, while the wall refuses both 0.5 and 2.
  EXPECT_TRUE(velto::app::UnitTablePresentation::reactionCellTooltip(context, Kind::Bulk, 1.5)
                  .startsWith(QStringLiteral("Reaction order: 1.5\nDisplay unit: ")));
  EXPECT_TRUE(velto::app::UnitTablePresentation::reactionColumnTooltip(context, Kind::Bulk)
                  .contains(QStringLiteral("/h")));
  // Only the bulk unit was changed to per hour, so the wall text still names m/d.
  EXPECT_TRUE(velto::app::UnitTablePresentation::reactionColumnTooltip(context, Kind::Wall)
                  .startsWith(QStringLiteral(
                      "Wall reaction coefficient: units depend on reaction order. First order: m/d")));
}

TEST(UnitTablePresentation, FormattedTitles) {
  using Units = velto::app::UnitTablePresentation::ColumnUnits;
  velto::units::UnitPresentationContext context;
  context.units = QJsonObject{{"volumetric_flow_rate", "US gal/min"}, {"energy", "MJ"}};
  struct Case {
    QString title;
    Units units;
    QString expected;
  };
  // A bracketed unit at the end is replaced, a title without one gets it appended, and a column
  // with neither quantity nor price keeps its title, so [x] survives. For a price the bracket is
  // the currency, which may be empty, then a slash and the energy unit: EUR/kWh becomes EUR/MJ.
  const Case cases[] = {
      {QStringLiteral("Flow [m³/h]"), Units{"volumetric_flow_rate", 0, {}},
       QStringLiteral("Flow [US gal/min]")},
      {QStringLiteral("Speed"), Units{"velocity", 0, {}}, QStringLiteral("Speed [m/s]")},
      {QStringLiteral("Speed [x]"), Units{{}, 0, {}}, QStringLiteral("Speed [x]")},
      {QStringLiteral("Energy Price [/kWh]"), Units{{}, 1, {}}, QStringLiteral("Energy Price [/MJ]")},
      {QStringLiteral("Energy Price [EUR/kWh]"), Units{{}, 1, QStringLiteral("EUR")},
       QStringLiteral("Energy Price [EUR/MJ]")},
      {QStringLiteral("Odd"), Units{"no_such_quantity", 0, {}}, QStringLiteral("Odd []")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velto::app::UnitTablePresentation::formattedTitle(c.title, context, c.units), c.expected)
        << c.title.toStdString();
  }
}

}  // namespace
