#include <velto/app/simulation_statistics_units.h>

#include <velto/units/unit_display_text.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kDash = QStringLiteral("\u2014");

UnitPresentationContext contextWith(QJsonObject units = {}) {
  UnitPresentationContext context;
  context.locale = QLocale::c();
  context.units = std::move(units);
  return context;
}

TEST(SimulationStatisticsUnits, DefaultProfileWritesSixDecimalsTrimmed) {
  const UnitPresentationContext context = contextWith();
  EXPECT_EQ(SimulationStatisticsUnits::format(context, true, 0.25), QStringLiteral("0.25"));
  EXPECT_EQ(SimulationStatisticsUnits::format(context, true, 2.0), QStringLiteral("2"));
  EXPECT_EQ(SimulationStatisticsUnits::format(context, true, 0.0), QStringLiteral("0"));
  EXPECT_EQ(SimulationStatisticsUnits::formatWithUnit(context, true, 0.25), QStringLiteral("0.25 m"));
  EXPECT_EQ(SimulationStatisticsUnits::formatWithUnit(context, false, 1.5),
            QStringLiteral("1.5 ") + UnitDisplayText::symbol(QStringLiteral("m3/h")));
  EXPECT_EQ(SimulationStatisticsUnits::selectedUnit(context, false),
            UnitDisplayText::symbol(QStringLiteral("m3/h")));
}

TEST(SimulationStatisticsUnits, UsesTheContextsDecimalSeparator) {
  UnitPresentationContext context = contextWith();
  context.locale = QLocale(QLocale::German, QLocale::Germany);
  EXPECT_EQ(SimulationStatisticsUnits::format(context, true, 0.25), QStringLiteral("0,25"));
}

TEST(SimulationStatisticsUnits, ConvertsIntoTheDisplayUnit) {
  const UnitPresentationContext feet =
      contextWith(QJsonObject{{"hydraulic_head", "ft"}, {"volumetric_flow_rate", "L/s"}});
  EXPECT_EQ(SimulationStatisticsUnits::format(feet, true, 1.0), QStringLiteral("3.28084"));
  EXPECT_EQ(SimulationStatisticsUnits::formatWithUnit(feet, true, 1.0), QStringLiteral("3.28084 ft"));
  EXPECT_EQ(SimulationStatisticsUnits::format(feet, false, 3.6), QStringLiteral("1"));
}

TEST(SimulationStatisticsUnits, WhatCannotBeShownIsADash) {
  const UnitPresentationContext psi = contextWith(QJsonObject{{"hydraulic_head", "psi"}});
  EXPECT_EQ(SimulationStatisticsUnits::format(psi, true, 1.0), kDash);
  EXPECT_EQ(SimulationStatisticsUnits::formatWithUnit(psi, true, 1.0), kDash);
  const UnitPresentationContext context = contextWith();
  EXPECT_EQ(SimulationStatisticsUnits::format(context, true, std::numeric_limits<double>::infinity()), kDash);
  EXPECT_EQ(SimulationStatisticsUnits::formatWithUnit(context, false, std::nan("")), kDash);
}

TEST(SimulationStatisticsUnits, AnExplicitPolicyAppliesUnchanged) {
  UnitPresentationContext context = contextWith();
  context.policies.insert(QStringLiteral("hydraulic_head"),
                          NumericFormatPolicy{NumericNotation::Significant, 6, false, true});
  EXPECT_EQ(SimulationStatisticsUnits::format(context, true, 1.2345678), QStringLiteral("1.23457"));
  EXPECT_EQ(SimulationStatisticsUnits::format(contextWith(), true, 1.2345678), QStringLiteral("1.234568"));
}

TEST(SimulationStatisticsUnits, ATinyFlowChangeKeepsItsSignificantDigits) {
  const QString text = SimulationStatisticsUnits::format(contextWith(), false, 0.0000004);
  EXPECT_EQ(text, QLocale::c().toString(0.0000004, 'g', 12));
  EXPECT_NE(text, QStringLiteral("0"));
}

}  // namespace
