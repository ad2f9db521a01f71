#include <velto/app/widgets/unit_table_presentation.h>

#include <velto/units/unit_display_text.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kDash = QStringLiteral("\u2014");
const QLocale kC = QLocale::c();

NumericFormatPolicy fixed(int decimals) {
  return NumericFormatPolicy{NumericNotation::Fixed, decimals, false, true};
}

TEST(UnitTablePresentation, FormatWithPolicyCases) {
  struct Case {
    double value;
    QString unit;
    NumericFormatPolicy policy;
    bool trim;
    QString expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2.5, QStringLiteral(" m"), fixed(3), true, QStringLiteral("2.5 m")},
      {2.5, QStringLiteral("m3/h"), fixed(3), true, QStringLiteral("2.5") + UnitDisplayText::symbol("m3/h")},
      {1.5, QString(), fixed(3), false, QStringLiteral("1.500")},
      {2.0, QString(), fixed(3), true, QStringLiteral("2")},
      {0.0, QString(), fixed(3), true, QStringLiteral("0")},
      {-0.0, QString(), fixed(3), true, QStringLiteral("0")},
      {0.0004, QString(), fixed(2), true, QStringLiteral("0.0004")},  // would read as zero
      {-0.0004, QString(), fixed(2), true, QStringLiteral("-0.0004")},
      {0.6, QString(), fixed(0), true, QStringLiteral("1")},
      {1234.5, QString(), fixed(1), true, QStringLiteral("1234.5")},
      {1.234567, QString(), NumericFormatPolicy{NumericNotation::Significant, 6, false, true}, true,
       QStringLiteral("1.23457")},
      {std::nan(""), QStringLiteral(" m"), fixed(3), true, kDash},
      {inf, QString(), fixed(3), true, kDash},
      {-inf, QString(), fixed(3), true, kDash},
      {1.0, QString(), NumericFormatPolicy{NumericNotation::Scientific, 400, false, true}, true, kDash},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitTablePresentation::formatWithPolicy(c.value, c.unit, kC, c.policy, c.trim), c.expected)
        << "value " << c.value;
  }
}

TEST(UnitTablePresentation, TrimsWithTheLocalesDecimalSeparator) {
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(UnitTablePresentation::formatWithPolicy(12.5, QString(), german, fixed(4), true),
            QStringLiteral("12,5"));
}

TEST(UnitTablePresentation, SelectedUnitFallsBackToTheCanonicalUnit) {
  UnitPresentationContext context;
  EXPECT_EQ(UnitTablePresentation::selectedUnit(context, "hydraulic_head"), QStringLiteral("m"));
  EXPECT_EQ(UnitTablePresentation::selectedUnit(context, "base_demand_flow_rate"), QStringLiteral("m3/h"));
  EXPECT_TRUE(UnitTablePresentation::selectedUnit(context, "no_such_quantity").isEmpty());
  context.units = QJsonObject{{"volumetric_flow_rate", "L/s"}, {"hydraulic_head", "ft"}};
  EXPECT_EQ(UnitTablePresentation::selectedUnit(context, "base_demand_flow_rate"), QStringLiteral("L/s"));
  EXPECT_EQ(UnitTablePresentation::selectedUnit(context, "hydraulic_head"), QStringLiteral("ft"));
}

TEST(UnitTablePresentation, ToDisplayConvertsIntoTheSelectedUnit) {
  UnitPresentationContext context;
  context.units = QJsonObject{{"hydraulic_head", "ft"}};
  EXPECT_NEAR(*UnitTablePresentation::toDisplay(context, "hydraulic_head", 1.0), 3.28084, 1e-5);
  EXPECT_EQ(*UnitTablePresentation::toDisplay(context, "", 7.0), 7.0);
  EXPECT_FALSE(UnitTablePresentation::toDisplay(context, "no_such_quantity", 1.0).has_value());
}

TEST(UnitTablePresentation, FormatNumberUsesTheColumnDecimalsOnlyUnderTheUntouchedDefault) {
  UnitPresentationContext context;
  context.locale = kC;
  EXPECT_EQ(UnitTablePresentation::formatNumber(context, 1.5, 3, QString(), "length"), QStringLiteral("1.5"));
  EXPECT_EQ(UnitTablePresentation::formatNumber(context, 1.5, 25, QString(), "length"),
            QStringLiteral("1.5"));
  EXPECT_EQ(UnitTablePresentation::formatNumber(context, 0.6, -2, QString(), "length"), QStringLiteral("1"));
  context.policies.insert(QStringLiteral("length"), fixed(3));
  EXPECT_EQ(UnitTablePresentation::formatNumber(context, 1.5, 1, QString(), "length"),
            QStringLiteral("1.500"));
}

}  // namespace
