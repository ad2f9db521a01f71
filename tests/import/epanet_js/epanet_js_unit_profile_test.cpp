// The display units of an imported project: placing the resolved project units on quantities,
// the unit texts read, and the built-in flow template that equals the selection.

#include "epanet_js_fixture.h"

#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/epanet_js/epanet_js_unit_profile.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

using namespace velto::epanet_js;
using velto::test::EpanetJsFixture;

namespace {

QJsonObject metricProjectUnits(const QJsonObject& changes = {}) {
  QJsonObject units{{"flow", "LPS"},       {"baseDemand", "LPS"}, {"customerDemand", "LPS"},
                    {"length", "m"},       {"level", "m"},        {"initialLevel", "m"},
                    {"minLevel", "m"},     {"maxLevel", "m"},     {"elevation", "m"},
                    {"head", "m"},         {"headloss", "m"},     {"diameter", "mm"},
                    {"tankDiameter", "m"}, {"pressure", "mwc"},   {"volume", "m^3"},
                    {"minVolume", "m^3"},  {"power", "kW"}};
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    units.insert(it.key(), it.value());
  }
  return units;
}

}  // namespace

TEST(EpanetJsUnitProfileTest, UnitTextsToCodes) {
  const QList<std::pair<QString, QString>> cases{
      {" Ml/d ", "ML/d"},
      {"MLD", "ML/d"},
      {"MGal/d", "MUSgal/d"},
      {"imgd", "MImpgal/d"},
      {"GPM", "US gal/min"},
      {"cfs", "ft3/s"},
      {"acre-ft/d", "acre.ft/d"},
      {"LPS", "L/s"},
      {"lpm", "L/min"},
      {"CMH", "m3/h"},
      {"m³/h", "m3/h"},
      {"m^3/d", "m3/d"},
      {"cms", "m3/s"},
      {"m³", "m3"},
      {"ft^3", "ft3"},
      {"mH2O", "m"},
      {"ftwc", "ft"},
      {"Metre", "m"},
      {"feet", "ft"},
      {"milli ft", "millift"},
      {"0.001 ft", "millift"},
      {"Millimeter", "mm"},
      {"inches", "in"},
      {"gal", "US gal"},
      {"KW", "kW"},
      {"KPA", "kPa"},
      {"µg/l", "ug/L"},
      {"μg/L", "ug/L"},
      {"mg/l", "mg/L"},
      {"g/m^3", "g/m3"},
      {"hrs", "h"},
      {"Minutes", "min"},
      {"sec", "s"},
      {"days", "d"},
      {" PSI ", "PSI"},
      {"Imp gal", "Imp gal"},
  };
  for (const auto& [text, code] : cases) {
    EXPECT_EQ(EpanetJsUnitProfile::normalizeUnit(text), code) << text.toStdString();
  }
}

TEST(EpanetJsUnitProfileTest, SelectionsAndTheMatchingTemplate) {
  struct Case {
    const char* name;
    QJsonObject units;
    QJsonObject expected;  // entries the selection must hold
    QStringList absent;    // quantity keys it must not hold
    QStringList unmapped;
    QString builtin;
  };
  const QList<Case> cases{
      {"metric LPS",
       metricProjectUnits(),
       {{"volumetric_flow_rate", "L/s"},
        {"base_demand_flow_rate", "L/s"},
        {"customer_demand_flow_rate", "L/s"},
        {"length", "m"},
        {"distance", "m"},
        {"vertical_offset", "m"},
        {"elevation", "m"},
        {"altitude", "m"},
        {"water_level", "m"},
        {"tank_initial_level", "m"},
        {"hydraulic_head", "m"},
        {"head_gain", "m"},
        {"head_loss", "m"},
        {"tank_diameter", "m"},
        {"pressure_head", "m"},
        {"link_diameter", "mm"},
        {"volume", "m3"},
        {"tank_minimum_volume", "m3"},
        {"power", "kW"}},
       {},
       {},
       "LPS"},
      {"pressure in psi", metricProjectUnits({{"pressure", "psi"}}), {{"pressure_head", "psi"}}, {}, {}, ""},
      {"PSI as EPANET writes it",
       metricProjectUnits({{"pressure", "PSI"}}),
       {{"pressure_head", "psi"}},
       {},
       {},
       ""},
      {"unknown velocity",
       metricProjectUnits({{"velocity", " furlong/s "}}),
       {},
       {"velocity"},
       {"velocity = furlong/s"},
       "LPS"},
      {"roughness 1",
       metricProjectUnits({{"roughness", "1"}}),
       {},
       {"darcy_weisbach_roughness_height"},
       {},
       "LPS"},
      {"roughness blank",
       metricProjectUnits({{"roughness", "  "}}),
       {},
       {"darcy_weisbach_roughness_height"},
       {},
       "LPS"},
      {"roughness mm",
       metricProjectUnits({{"roughness", "mm"}}),
       {{"darcy_weisbach_roughness_height", "mm"}},
       {},
       {},
       "LPS"},
      {"length ft",
       metricProjectUnits({{"length", "ft"}}),
       {{"length", "ft"}, {"distance", "ft"}, {"vertical_offset", "ft"}},
       {},
       {},
       ""},
      {"length FT",
       metricProjectUnits({{"length", "FT"}}),
       {{"length", "ft"}, {"vertical_offset", "ft"}},
       {},
       {},
       ""},
      {"length km",
       metricProjectUnits({{"length", "km"}}),
       {{"length", "km"}, {"distance", "km"}},
       {"vertical_offset"},
       {},
       ""},
      {"volume m³", metricProjectUnits({{"volume", "m³"}}), {{"volume", "m3"}}, {}, {}, "LPS"},
      {"power HP", metricProjectUnits({{"power", "HP"}}), {{"power", "hp"}}, {}, {}, ""},
      {"flow outside the templates",
       metricProjectUnits({{"flow", "US gal/h"}}),
       {},
       {"volumetric_flow_rate"},
       {"flow = US gal/h"},
       ""},
      {"no flow", QJsonObject{{"length", "m"}}, {{"length", "m"}}, {}, {}, ""},
      {"tank minimum volume not compared",
       metricProjectUnits({{"minVolume", "L"}}),
       {{"tank_minimum_volume", "L"}},
       {},
       {},
       "LPS"},
  };
  for (const Case& c : cases) {
    QStringList unmapped;
    const QJsonObject selection = EpanetJsUnitProfile::selections(c.units, &unmapped);
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
      EXPECT_EQ(selection.value(it.key()).toString(), it.value().toString())
          << c.name << " " << it.key().toStdString();
    }
    for (const QString& key : c.absent) {
      EXPECT_FALSE(selection.contains(key)) << c.name << " " << key.toStdString();
    }
    EXPECT_EQ(unmapped, c.unmapped) << c.name;
    EXPECT_EQ(EpanetJsUnitProfile::matchingBuiltinId(selection), c.builtin) << c.name;
  }
}

TEST(EpanetJsUnitProfileTest, AProjectNamingOnlyItsFlowUnitResolvesToThatTemplate) {
  const QStringList templates{"CMH", "LPS", "LPM", "MLD", "CMD", "CMS", "CFS", "GPM", "MGD", "IMGD", "AFD"};
  for (const QString& formula : {QStringLiteral("H-W"), QStringLiteral("D-W"), QStringLiteral("C-M")}) {
    for (const QString& flow : templates) {
      EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
      fixture.settings(QJsonObject{{"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                                   {"projection", "EPSG:4326"},
                                   {"headlossFormula", formula},
                                   {"units", QJsonObject{{"flow", flow}}}});
      const EpanetJsProjectImportResult imported = EpanetJsProjectImporter::importBytes(fixture.bytes());
      ASSERT_TRUE(imported.ok);
      QStringList unmapped;
      const QJsonObject selection =
          EpanetJsUnitProfile::selections(imported.conversion.projectUnits, &unmapped);
      EXPECT_EQ(EpanetJsUnitProfile::matchingBuiltinId(selection), flow)
          << flow.toStdString() << " " << formula.toStdString()
          << " unmapped: " << unmapped.join(", ").toStdString();
    }
  }
}
