#include <velto/app/simulation_statistics_units.h>

#include <velto/units/unit_display_text.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kDash = QStringLiteral("\u2014");

// A context in the C locale with these unit choices (the context is not copyable).
struct Context {
  explicit Context(QJsonObject units = {}) {
    context.locale = QLocale::c();
    context.units = std::move(units);
  }
  velto::units::UnitPresentationContext context;
};

TEST(SimulationStatisticsUnits, DefaultProfileWritesSixDecimalsTrimmed) {
  Context c;
  const velto::units::UnitPresentationContext& context = c.context;
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(context, true, 0.25), QStringLiteral("0.25"));
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(context, true, 2.0), QStringLiteral("2"));
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(context, true, 0.0), QStringLiteral("0"));
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::formatWithUnit(context, true, 0.25),
            QStringLiteral("0.25 m"));
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::formatWithUnit(context, false, 1.5),
            QStringLiteral("1.5 ") + velto::units::UnitDisplayText::symbol(QStringLiteral("m3/h")));
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::selectedUnit(context, false),
            velto::units::UnitDisplayText::symbol(QStringLiteral("m3/h")));
}

TEST(SimulationStatisticsUnits, UsesTheContextsDecimalSeparator) {
  Context c;
  velto::units::UnitPresentationContext& context = c.context;
  context.locale = QLocale(QLocale::German, QLocale::Germany);
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(context, true, 0.25), QStringLiteral("0,25"));
}

TEST(SimulationStatisticsUnits, ConvertsIntoTheDisplayUnit) {
  Context c(QJsonObject{{"hydraulic_head", "ft"}, {"volumetric_flow_rate", "L/s"}});
  const velto::units::UnitPresentationContext& feet = c.context;
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(feet, true, 1.0), QStringLiteral("3.28084"));
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::formatWithUnit(feet, true, 1.0),
            QStringLiteral("3.28084 ft"));
  // Flows by the engine's constants, as a run in litres per second reports them.
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(feet, false, 101.94 / 28.317), QStringLiteral("1"));
  Context gallons(QJsonObject{{"volumetric_flow_rate", "US gal/min"}});
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(gallons.context, false, 1000.0 / 448.831 * 101.94),
            QStringLiteral("1000"));
}

TEST(SimulationStatisticsUnits, WhatCannotBeShownIsADash) {
  Context p(QJsonObject{{"hydraulic_head", "psi"}});
  const velto::units::UnitPresentationContext& psi = p.context;
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(psi, true, 1.0), kDash);
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::formatWithUnit(psi, true, 1.0), kDash);
  Context c;
  const velto::units::UnitPresentationContext& context = c.context;
  EXPECT_EQ(
      velto::app::SimulationStatisticsUnits::format(context, true, std::numeric_limits<double>::infinity()),
      kDash);
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::formatWithUnit(context, false, std::nan("")), kDash);
}

TEST(SimulationStatisticsUnits, AnExplicitPolicyAppliesUnchanged) {
  Context c;
  velto::units::UnitPresentationContext& context = c.context;
  context.policies.insert(
      QStringLiteral("hydraulic_head"),
      velto::units::NumericFormatPolicy{velto::units::NumericNotation::Significant, 6, false, true});
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(context, true, 1.2345678),
            QStringLiteral("1.23457"));
  Context plain;
  EXPECT_EQ(velto::app::SimulationStatisticsUnits::format(plain.context, true, 1.2345678),
            QStringLiteral("1.234568"));
}

TEST(SimulationStatisticsUnits, ATinyFlowChangeKeepsItsSignificantDigits) {
  Context c;
  const QString text = velto::app::SimulationStatisticsUnits::format(c.context, false, 0.0000004);
  EXPECT_EQ(text, QLocale::c().toString(0.0000004, 'g', 12));
  EXPECT_NE(text, QStringLiteral("0"));
}

}  // namespace
