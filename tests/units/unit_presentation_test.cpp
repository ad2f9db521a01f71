#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QJsonObject>
#include <QLocale>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <velto/units/numeric_text.h>

#include <velto/units/unit_display_text.h>
#include <velto/units/unit_presentation_context.h>
#include "qt_printers.h"

namespace {

const QString em_dash = QStringLiteral("\u2014");
const QString nbsp = QStringLiteral("\u00A0");
const QLocale english(QLocale::English, QLocale::UnitedStates);

velto::units::NumericFormatPolicy policy(velto::units::NumericNotation notation, int precision,
                                         bool grouping = false) {
  return velto::units::NumericFormatPolicy{notation, precision, grouping, true};
}

TEST(UnitPresentationContextTest, UnitFallsBackForInheritingQuantities) {
  velto::units::UnitPresentationContext context;
  context.units =
      QJsonObject{{"volume", "L"},       {"tank_minimum_volume", "US gal"}, {"volumetric_flow_rate", "L/s"},
                  {"water_level", "ft"}, {"tank_initial_level", "m"},       {"length", 3}};
  EXPECT_EQ("L", context.unit("tank_minimum_volume"));
  EXPECT_EQ("L/s", context.unit("base_demand_flow_rate"));
  EXPECT_EQ("L/s", context.unit("customer_demand_flow_rate"));
  EXPECT_EQ("m", context.unit("tank_initial_level"));
  EXPECT_EQ("ft", context.unit("tank_maximum_level"));
  EXPECT_TRUE(context.unit("length").isEmpty());  // not a string
  EXPECT_TRUE(context.unit("elevation").isEmpty());
}

TEST(UnitPresentationContextTest, SpecificGravityChangesAreAnnounced) {
  velto::units::UnitPresentationContext context;
  QObject receiver;
  std::vector<std::uint64_t> calls;
  context.subscribe(&receiver, [&](std::uint64_t revision) { calls.push_back(revision); });

  context.setSpecificGravity(1.0);
  context.setSpecificGravity(0.0);  // means 1.0
  context.setSpecificGravity(std::nan(""));
  context.setSpecificGravity(-2.0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(1u, context.revision);

  context.setSpecificGravity(1.02);
  EXPECT_EQ(2u, context.revision);
  EXPECT_EQ(1.02, context.specificGravity);
  EXPECT_EQ(std::vector<std::uint64_t>{2}, calls);

  context.setSpecificGravity(INFINITY);  // back to 1.0
  EXPECT_EQ(1.0, context.specificGravity);
  EXPECT_EQ((std::vector<std::uint64_t>{2, 3}), calls);
}

TEST(UnitPresentationContextTest, ListenersEndWithTheirReceiver) {
  velto::units::UnitPresentationContext context;
  int selfCalls = 0;
  context.subscribe(&context, [&](std::uint64_t) { ++selfCalls; });
  context.subscribe(nullptr, [&](std::uint64_t) { ++selfCalls; });
  EXPECT_TRUE(context.listeners.isEmpty());

  auto first = std::make_unique<QObject>();
  QObject second;
  std::vector<int> order;
  context.subscribe(first.get(), [&](std::uint64_t) { order.push_back(1); });
  context.subscribe(&second, [&](std::uint64_t) {
    order.push_back(2);
    // Subscribing during a walk does not disturb it.
    context.subscribe(&second, [&](std::uint64_t) { order.push_back(3); });
  });
  context.setSpecificGravity(1.5);
  EXPECT_EQ((std::vector<int>{1, 2}), order);

  first.reset();
  order.clear();
  context.setSpecificGravity(1.1);
  EXPECT_EQ((std::vector<int>{2, 3}), order);
  EXPECT_EQ(0, selfCalls);
  EXPECT_FALSE(context.listeners.contains(1));
}

// What a page shows through a context nobody configured yet: values in six significant digits
// without group separators, a negative zero as zero, the unit where the profile names one, and a
// first change of the specific gravity announced as a change.
TEST(UnitPresentationContextTest, AFreshContextShowsValuesPlainly) {
  velto::units::UnitPresentationContext context;
  context.locale = english;
  const auto shown = [&](double value, const QString& unit = QString()) {
    return velto::units::NumericText::measurement(value, unit, context.locale, context.defaultPolicy);
  };
  EXPECT_EQ("12345.7", shown(12345.6789));
  EXPECT_EQ("0.00123457", shown(0.001234567));
  EXPECT_EQ("0", shown(-0.0));
  EXPECT_EQ("3.6" + nbsp + "m\u00B3/h", shown(3.6, "m3/h"));
  QObject receiver;
  std::vector<std::uint64_t> calls;
  context.subscribe(&receiver, [&](std::uint64_t revision) { calls.push_back(revision); });
  context.setSpecificGravity(1.0);
  EXPECT_TRUE(calls.empty()) << "water's own gravity is no change";
  context.setSpecificGravity(0.9);
  EXPECT_EQ(calls.size(), 1u);
}

TEST(GeographicAltitudePresentationTest, FormatsInTheAltitudeUnit) {
  velto::units::UnitPresentationContext context;
  context.locale = english;
  const velto::units::NumericFormatPolicy twoDecimals = policy(velto::units::NumericNotation::Fixed, 2);
  EXPECT_EQ(em_dash,
            velto::units::GeographicAltitudePresentation::format(context, std::nullopt, twoDecimals));
  EXPECT_EQ(em_dash,
            velto::units::GeographicAltitudePresentation::format(context, std::nan(""), twoDecimals));
  EXPECT_EQ(em_dash, velto::units::GeographicAltitudePresentation::format(context, -INFINITY, twoDecimals));

  // No altitude unit: metres.
  EXPECT_EQ("100.00" + nbsp + "m",
            velto::units::GeographicAltitudePresentation::format(context, 100.0, twoDecimals));
  context.units = QJsonObject{{"altitude", "ft"}};
  EXPECT_EQ("328.08" + nbsp + "ft",
            velto::units::GeographicAltitudePresentation::format(context, 100.0, twoDecimals));
  EXPECT_EQ("328.083989501312" + nbsp + "ft",
            velto::units::GeographicAltitudePresentation::format(
                context, 100.0, policy(velto::units::NumericNotation::Significant, 15)));
  context.units = QJsonObject{{"altitude", "km"}};  // not an altitude unit
  EXPECT_EQ(em_dash, velto::units::GeographicAltitudePresentation::format(context, 100.0, twoDecimals));
  context.units = QJsonObject{{"altitude", "m"}};
  EXPECT_EQ(em_dash, velto::units::GeographicAltitudePresentation::format(
                         context, 100.0, policy(velto::units::NumericNotation::Fixed, -1)));
}

TEST(UnitDisplayTextTest, SymbolsOfUnitCodes) {
  const std::pair<const char*, QString> cases[] = {
      {"m3/h", QStringLiteral("m\u00B3/h")},
      {"kW.h/m3", QStringLiteral("kWh/m\u00B3")},
      {"mm2/(100.m)", QStringLiteral("mm\u00B2/(100 m)")},
      {"in2/(100.ft)", QStringLiteral("in\u00B2/(100 ft)")},
      {"ft/1000ft", QStringLiteral("ft/1000 ft")},
      {"acre.ft/d", QStringLiteral("acre\u00B7ft/d")},
      {"MUSgal/d", QStringLiteral("10\u2076 US gal/d")},
      {"MImpgal/d", QStringLiteral("10\u2076 Imp gal/d")},
      {"ug/L", QStringLiteral("\u00B5g/L")},
      {"uF", QStringLiteral("\u00B5F")},
      {"kOhm", QStringLiteral("k\u03A9")},
      {"Ohm", QStringLiteral("\u03A9")},
      {"deg", QStringLiteral("\u00B0")},
      {"millift", QStringLiteral("0.001 ft")},
      {"US gal/min", QStringLiteral("US gal/min")},
      {"%", QStringLiteral("%")},
      {"1", QStringLiteral("1")},
      {"", QString()},
      // Exponents become superscripts only at the end or before a slash.
      {"m^3", QStringLiteral("m\u00B3")},
      {"m^-1/s", QStringLiteral("m\u207B\u00B9/s")},
      {"x^12", QStringLiteral("x\u00B9\u00B2")},
      {"m^2.5", QStringLiteral("m^2.5")},
      {"m^", QStringLiteral("m^")},
      {"m^-", QStringLiteral("m^-")},
      {"a^^2", QStringLiteral("a^\u00B2")},
      {"m^2/s^-2", QStringLiteral("m\u00B2/s\u207B\u00B2")},
  };
  for (const auto& [code, symbol] : cases) {
    EXPECT_EQ(symbol, velto::units::UnitDisplayText::symbol(QString::fromUtf8(code))) << code;
  }
}

TEST(UnitDisplayTextTest, QuantityNames) {
  const std::pair<const char*, QString> cases[] = {
      {"volumetric_flow_rate", QStringLiteral("Volumetric flow rate")},
      {"pressure_head", QStringLiteral("Pressure / pressure head")},
      {"darcy_weisbach_roughness_height", QStringLiteral("Darcy\u2013Weisbach roughness height")},
      {"hazen_williams_roughness_coefficient", QStringLiteral("Hazen\u2013Williams roughness coefficient")},
      {"chezy_manning_roughness_coefficient",
       QStringLiteral("Ch\u00E9zy\u2013Manning roughness coefficient")},
      {"first_order_bulk_reaction_coefficient", QStringLiteral("First-order bulk reaction coefficient")},
      {"zero_order_wall_reaction_coefficient", QStringLiteral("Zero-order wall reaction coefficient")},
      {"leak_area_per_100m_pipe_length", QStringLiteral("Leak area per 100 m pipe length")},
      {"pressure", QStringLiteral("Pressure")},
      {"", QString()},
  };
  for (const auto& [key, name] : cases) {
    EXPECT_EQ(name, velto::units::UnitDisplayText::quantity(key)) << key;
  }
}

TEST(NumericTextTest, InvalidPoliciesGiveNoText) {
  const velto::units::NumericFormatPolicy invalid[] = {
      policy(velto::units::NumericNotation::Significant, 0),
      policy(velto::units::NumericNotation::Significant, 18),
      policy(velto::units::NumericNotation::Fixed, -1),
      policy(velto::units::NumericNotation::Fixed, 324),
      policy(velto::units::NumericNotation::Scientific, -1),
      policy(static_cast<velto::units::NumericNotation>(3), 2),
  };
  for (const velto::units::NumericFormatPolicy& p : invalid) {
    EXPECT_FALSE(velto::units::NumericText::measurement(std::nullopt, "m", english, p).has_value())
        << p.precision;
    EXPECT_FALSE(velto::units::NumericText::measurement(1.0, "m", english, p).has_value()) << p.precision;
  }
  EXPECT_TRUE(velto::units::NumericText::measurement(1.0, "m", english,
                                                     policy(velto::units::NumericNotation::Fixed, 323))
                  .has_value());
  EXPECT_TRUE(velto::units::NumericText::measurement(1.0, "m", english,
                                                     policy(velto::units::NumericNotation::Significant, 17))
                  .has_value());
}

TEST(NumericTextTest, MeasurementsWithTheirUnit) {
  const velto::units::NumericFormatPolicy fixed2 = policy(velto::units::NumericNotation::Fixed, 2);
  EXPECT_EQ("12.50" + nbsp + "m", velto::units::NumericText::measurement(12.5, "m", english, fixed2));
  EXPECT_EQ("3.6" + nbsp + "m\u00B3/h",
            velto::units::NumericText::measurement(3.6, "m3/h", english,
                                                   policy(velto::units::NumericNotation::Significant, 6)));
  EXPECT_EQ("1.250E+03" + nbsp + "kPa",
            velto::units::NumericText::measurement(1250, "kPa", english,
                                                   policy(velto::units::NumericNotation::Scientific, 3)));
  EXPECT_EQ("12.50", velto::units::NumericText::measurement(12.5, "", english, fixed2));
  // Special values carry no unit.
  EXPECT_EQ(em_dash, velto::units::NumericText::measurement(std::nullopt, "m", english, fixed2));
  EXPECT_EQ("NaN", velto::units::NumericText::measurement(std::nan(""), "m", english, fixed2));
  EXPECT_EQ(QStringLiteral("\u221E"), velto::units::NumericText::measurement(INFINITY, "m", english, fixed2));
  EXPECT_EQ(QStringLiteral("-\u221E"),
            velto::units::NumericText::measurement(-INFINITY, "m", english, fixed2));
}

TEST(NumericTextTest, GroupingAndNegativeZero) {
  EXPECT_EQ("12345.6", velto::units::NumericText::format(12345.6, english,
                                                         policy(velto::units::NumericNotation::Fixed, 1)));
  EXPECT_EQ("12,345.6", velto::units::NumericText::format(
                            12345.6, english, policy(velto::units::NumericNotation::Fixed, 1, true)));
  // A locale that already omits groups gets them back when the policy asks.
  QLocale omitting = english;
  omitting.setNumberOptions(QLocale::OmitGroupSeparator);
  EXPECT_EQ("12,345.6", velto::units::NumericText::format(
                            12345.6, omitting, policy(velto::units::NumericNotation::Fixed, 1, true)));
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ("12.345,6", velto::units::NumericText::format(
                            12345.6, german, policy(velto::units::NumericNotation::Fixed, 1, true)));
  EXPECT_EQ("-0,5",
            velto::units::NumericText::format(-0.5, german, policy(velto::units::NumericNotation::Fixed, 1)));

  EXPECT_EQ("0.00", velto::units::NumericText::format(-0.004, english,
                                                      policy(velto::units::NumericNotation::Fixed, 2)));
  EXPECT_EQ("0", velto::units::NumericText::format(-0.0, english,
                                                   policy(velto::units::NumericNotation::Significant, 6)));
  EXPECT_EQ("-0.01", velto::units::NumericText::format(-0.006, english,
                                                       policy(velto::units::NumericNotation::Fixed, 2)));
  velto::units::NumericFormatPolicy keepSign = policy(velto::units::NumericNotation::Fixed, 2);
  keepSign.normalizeNegativeZero = false;
  EXPECT_EQ("-0.00", velto::units::NumericText::format(-0.004, english, keepSign));
}

}  // namespace
