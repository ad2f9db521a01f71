/*
 * Checks the map legend's menus, colour ramps and value label formats against the unit tables,
 * running each test once under the SI profile and once under the GPM one. The fixture selects the
 * profile in the shared unit manager. Each test then fills symbology settings and value ranges and
 * passes them with the hydraulic data to the legend and label functions. Expected numbers come
 * from a separate conversion that reads the same active profile, so the profile must be selected
 * before anything is built or compared. Labels are tested as a straight line, value * scale +
 * offset, which has to agree with that conversion.
 */
#include <velto/app/hydraulic_data.h>
#include <velto/map/map_bgfx_legend_content.h>
#include <velto/units/unit_profile_manager.h>
#include <velto/units/units.h>

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::map::MapBgfxHud;
using velto::map::MapBgfxLabelValueFormat;
using velto::map::mapBgfxLabelValueFormat;
using velto::map::mapBgfxLegendContent;
using velto::model::HydraulicHeadlossFormula;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// QColor::rgb() packs a colour as 0xffRRGGBB, so the result compares directly with the packed ramp
// colours. The stops stay in the palette's own order; a test of a flipped ramp reverses the list
// itself.
QList<std::uint32_t> stops(velto::app::NetworkSymbologyPalette palette) {
  QList<std::uint32_t> colors;
  for (const QColor& c : networkSymbologyPaletteColors(palette)) {
    colors.append(c.rgb());
  }
  return colors;
}

// The SI (canonical) profile, or the first US customary one.
class LegendContentTest : public ::testing::TestWithParam<bool> {
protected:
  // The unit manager is a singleton that outlives a test, so the profile is selected anew each
  // time instead of relying on what the previous test left. A failed ASSERT here keeps the test
  // body from running with the wrong units.
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    QLocale::setDefault(QLocale::c());
    velto::units::UnitProfileManager& manager = velto::units::UnitProfileManager::instance();
    int index = 0;
    // The US profile is looked up by name, so its place in the list may change. SI is taken to be
    // index 0.
    if (us()) {
      const auto found = std::find_if(manager.profiles.begin(), manager.profiles.end(),
                                      [](const auto& p) { return p.name == QStringLiteral("GPM"); });
      ASSERT_NE(manager.profiles.end(), found);
      index = int(found - manager.profiles.begin());
    }
    manager.select(index, nullptr);
    ASSERT_EQ(index, manager.activeIndex());
  }

  static bool us() { return GetParam(); }

  // A stored value in the profile's display unit, by the unit tables.
  static double shown(const char* quantity, double value, const char* forcedUnit = nullptr) {
    const velto::units::UnitPresentationContext& context =
        velto::units::UnitProfileManager::instance().context;
    // A forced unit is needed where the legend departs from the profile's usual unit, as it does
    // for long lengths shown in km or mi.
    QString unit = forcedUnit ? QString::fromLatin1(forcedUnit) : context.unit(QString::fromLatin1(quantity));
    const std::string_view canonical = velto::units::canonicalUnit(quantity);
    // A quantity without a display unit in the profile is converted into its own canonical unit,
    // so it is expected to appear as stored.
    if (unit.isEmpty()) {
      unit = QString::fromLatin1(canonical.data(), qsizetype(canonical.size()));
    }
    // Specific gravity takes part because turning a pressure head into psi depends on the weight
    // of the fluid.
    return velto::units::convert(quantity, value, canonical, unit.toStdString(), context.specificGravity)
        .value();
  }

  // GoogleTest builds a new fixture for each test, so a headloss formula set in one test does not
  // reach the next.
  HydraulicData data;
};

TEST_P(LegendContentTest, ItemTextsFollowTheProfileAndTheHeadlossFormula) {
  NetworkSymbologySettings settings;
  settings.nodeMetric = VisualNode::Elevation;
  settings.linkMetric = VisualLink::Roughness;
  settings.heatmapMetric = VisualNode::Pressure;
  // The bounds come in pairs: node 10 to 30, link 80 to 140, heat map 20 to 60.
  const NetworkSymbologyRanges ranges{10, 30, 80, 140, 20, 60};
  MapBgfxHud::Legend legend = mapBgfxLegendContent(data, settings, ranges);
  // The content leaves the legend hidden even though all three sections have a metric here.
  EXPECT_FALSE(legend.visible);

  const MapBgfxHud::LegendSection& node = legend.sections[0];
  ASSERT_EQ(13, node.labels.size());
  // Menu position and metric number part ways after the ninth entry: position 9 holds metric 12,
  // Water Age, and metrics 9 to 11 follow it.
  EXPECT_EQ((QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10, 11}), node.values);
  EXPECT_EQ(QStringLiteral("Node \u00B7 None"), node.labels[0]);
  EXPECT_EQ(us() ? QStringLiteral("Node \u00B7 Elevation [ft]") : QStringLiteral("Node \u00B7 Elevation [m]"),
            node.labels[1]);
  EXPECT_EQ(QStringLiteral("Node \u00B7 Water Age [h]"), node.labels[9]);
  EXPECT_EQ(1, node.current);
  EXPECT_TRUE(node.ramp.visible);
  EXPECT_NEAR(shown("elevation", 10), node.ramp.minimum, 1e-9);
  EXPECT_NEAR(shown("elevation", 30), node.ramp.maximum, 1e-9);
  EXPECT_EQ(us() ? "ft" : "m", node.ramp.unit);
  // Palette 4 is Cool/Warm in the palette menu tested below. The heat map's default 0 is Viridis
  // and the links' default 7 is Batlow.
  EXPECT_EQ(4, node.ramp.defaultPalette);

  const MapBgfxHud::LegendSection& heatmap = legend.sections[2];
  EXPECT_EQ(node.values, heatmap.values);
  EXPECT_EQ(
      us() ? QStringLiteral("Heatmap \u00B7 Pressure [psi]") : QStringLiteral("Heatmap \u00B7 Pressure [m]"),
      heatmap.labels[8]);
  EXPECT_EQ(8, heatmap.current);
  EXPECT_NEAR(shown("pressure_head", 60), heatmap.ramp.maximum, 1e-9);
  EXPECT_EQ(0, heatmap.ramp.defaultPalette);

  struct Formula {
    HydraulicHeadlossFormula formula;
    QString label;
  };
  // The last row casts 7 into the enum and expects the Hazen-Williams label, so an unrecognised
  // formula still gets a usable menu entry.
  const Formula formulas[] = {
      {HydraulicHeadlossFormula::HazenWilliams, QStringLiteral("Link \u00B7 Hazen-Williams C")},
      {HydraulicHeadlossFormula::DarcyWeisbach,
       us() ? QStringLiteral("Link \u00B7 Absolute Roughness \u03B5 [0.001 ft]")
            : QStringLiteral("Link \u00B7 Absolute Roughness \u03B5 [mm]")},
      {HydraulicHeadlossFormula::ChezyManning, QStringLiteral("Link \u00B7 Manning Roughness n")},
      {static_cast<HydraulicHeadlossFormula>(7), QStringLiteral("Link \u00B7 Hazen-Williams C")},
  };
  for (const Formula& f : formulas) {
    velto::model::NetworkHydraulic network;
    network.options_hydraulic.headloss_formula = f.formula;
    data.replaceNetworkHydraulic(network, {});
    // The data must hand back the formula unchanged, even 7; this shows that the fallback happens
    // when the legend is built and not when the network is stored.
    ASSERT_EQ(f.formula, data.networkHydraulic().options_hydraulic.headloss_formula);
    legend = mapBgfxLegendContent(data, settings, ranges);
    const MapBgfxHud::LegendSection& link = legend.sections[1];
    ASSERT_EQ(12, link.labels.size());
    EXPECT_EQ((QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 11, 8, 9, 10}), link.values);
    EXPECT_EQ(f.label, link.labels[3]) << int(f.formula);
    EXPECT_EQ(3, link.current);
    EXPECT_EQ(7, link.ramp.defaultPalette);
    // Only the Darcy-Weisbach roughness is a length. The other coefficients have no unit, so their
    // maximum stays 140 in both profiles and their label scale is 1.
    const bool dimensionless = f.formula != HydraulicHeadlossFormula::DarcyWeisbach;
    EXPECT_EQ(dimensionless, link.ramp.unit.isEmpty()) << int(f.formula);
    EXPECT_NEAR(dimensionless ? 140.0 : shown("darcy_weisbach_roughness_height", 140), link.ramp.maximum,
                1e-9);
    const MapBgfxLabelValueFormat format = mapBgfxLabelValueFormat(data, settings, ranges, true);
    EXPECT_TRUE(format.valid);
    EXPECT_NEAR(dimensionless ? 1.0 : shown("darcy_weisbach_roughness_height", 1), format.scale, 1e-12);
    EXPECT_NEAR(0.0, format.offset, 1e-9);
  }
}

TEST_P(LegendContentTest, LongLengthsMoveToTheLargerUnitInItemRampAndLabels) {
  NetworkSymbologySettings settings;
  settings.linkMetric = VisualLink::Length;
  const NetworkSymbologyRanges ranges{0, 0, 0, 2500, 0, 0};
  const MapBgfxHud::Legend legend = mapBgfxLegendContent(data, settings, ranges);
  const MapBgfxHud::LegendSection& link = legend.sections[1];
  // The upper bound of 2500 m should read 2.5 km or about 1.553 mi.
  const char* unit = us() ? "mi" : "km";
  EXPECT_EQ(QStringLiteral("Link \u00B7 Length [%1]").arg(QLatin1String(unit)), link.labels[2]);
  EXPECT_EQ(QLatin1String(unit), link.ramp.unit);
  EXPECT_NEAR(shown("length", 2500, unit), link.ramp.maximum, 1e-9);
  // Labels must use the ramp's unit, or the two could not be compared: 1234 m becomes 1.234 km or
  // about 0.767 mi.
  const MapBgfxLabelValueFormat format = mapBgfxLabelValueFormat(data, settings, ranges, true);
  ASSERT_TRUE(format.valid);
  EXPECT_NEAR(shown("length", 1234, unit), 1234 * format.scale + format.offset, 1e-9);
  // The other items keep their own units.
  EXPECT_EQ(us() ? QStringLiteral("Link \u00B7 Diameter [in]") : QStringLiteral("Link \u00B7 Diameter [mm]"),
            link.labels[1]);
}

TEST_P(LegendContentTest, LabelFormatsMatchTheUnitConversion) {
  struct Case {
    bool links;
    int metric;
    const char* quantity;
  };
  // Each row pairs a metric's enum number with the unit table quantity it should be converted by.
  // Node and link numbers are separate: 1 is elevation for a node but diameter for a link.
  const Case cases[] = {
      {false, 1, "elevation"},
      {false, 2, "base_demand_flow_rate"},
      {false, 3, "volumetric_flow_rate"},
      {false, 7, "hydraulic_head"},
      {false, 8, "pressure_head"},
      {false, 12, "water_age"},
      {true, 1, "link_diameter"},
      {true, 4, "volumetric_flow_rate"},
      {true, 5, "velocity"},
      {true, 6, "head_loss"},
      {true, 11, "water_age"},
  };
  const NetworkSymbologyRanges ranges{-5, 250, -40, 900, 0, 0};
  for (const Case& c : cases) {
    NetworkSymbologySettings settings;
    // Just one target gets a metric, so the second call below can check the format of a target
    // that has none.
    settings.nodeMetric = c.links ? VisualNode::None : static_cast<VisualNode>(c.metric);
    settings.linkMetric = c.links ? static_cast<VisualLink>(c.metric) : VisualLink::None;
    const MapBgfxLabelValueFormat format = mapBgfxLabelValueFormat(data, settings, ranges, c.links);
    ASSERT_TRUE(format.valid) << c.quantity;
    // The node range ends at 250, so 600 checks that the line also holds outside the range; zero
    // checks the offset alone.
    for (const double v : {-3.0, 0.0, 17.25, 600.0}) {
      // The tolerance grows with the value, from 1e-9 up to 6e-7 at 600, to allow for
      // floating-point rounding.
      EXPECT_NEAR(shown(c.quantity, v), v * format.scale + format.offset, 1e-9 * std::max(1.0, std::abs(v)))
          << c.quantity << " at " << v;
    }
    // The other target has no metric.
    const MapBgfxLabelValueFormat other = mapBgfxLabelValueFormat(data, settings, ranges, !c.links);
    // An invalid format still carries scale 1 and offset 0, which leave a value unchanged if they
    // are applied.
    EXPECT_FALSE(other.valid);
    EXPECT_EQ(1.0, other.scale);
    EXPECT_EQ(0.0, other.offset);
  }
}

TEST_P(LegendContentTest, RampColoursAndPaletteMenu) {
  NetworkSymbologySettings settings;
  settings.nodeMetric = VisualNode::Head;
  settings.nodePalette = velto::app::NetworkSymbologyPalette::Magma;
  settings.nodePaletteFlipped = true;
  settings.linkMetric = VisualLink::FlowRate;
  settings.linkPalette = velto::app::NetworkSymbologyPalette::RedBlue;
  const MapBgfxHud::Legend legend = mapBgfxLegendContent(data, settings, {});
  // A flipped ramp delivers its colours already reversed, while the palette number stays that of
  // Magma and the flag reports the flip.
  QList<std::uint32_t> reversed = stops(velto::app::NetworkSymbologyPalette::Magma);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(reversed, legend.sections[0].ramp.colors);
  EXPECT_EQ(int(velto::app::NetworkSymbologyPalette::Magma), legend.sections[0].ramp.palette);
  EXPECT_TRUE(legend.sections[0].ramp.flipped);
  EXPECT_FALSE(legend.sections[0].ramp.defaultFlipped);
  EXPECT_EQ(stops(velto::app::NetworkSymbologyPalette::RedBlue), legend.sections[1].ramp.colors);
  EXPECT_FALSE(legend.sections[1].ramp.flipped);
  // The heat map shows no metric: no ramp, but its palette still travels.
  EXPECT_FALSE(legend.sections[2].ramp.visible);
  EXPECT_EQ(0, legend.sections[2].current);
  EXPECT_EQ(stops(velto::app::NetworkSymbologyPalette::Viridis), legend.sections[2].ramp.colors);

  ASSERT_EQ(9, legend.paletteChoices.size());
  // The menu is not in enum order: position 1 is palette 5, Cividis, and the diverging palettes 4
  // and 8 come last.
  const QList<int> order{0, 5, 1, 2, 6, 7, 3, 4, 8};
  const QStringList names{"Viridis", "Cividis", "Plasma",    "Inferno", "Magma",
                          "Batlow",  "Turbo",   "Cool/Warm", "Red/Blue"};
  for (int i = 0; i < 9; ++i) {
    const MapBgfxHud::LegendPaletteChoice& choice = legend.paletteChoices[i];
    EXPECT_EQ(order[i], choice.palette);
    EXPECT_EQ(names[i], choice.name);
    // The menu colours ignore the node's flipped setting, so Magma appears unreversed here
    // although the node ramp is reversed.
    EXPECT_EQ(stops(static_cast<velto::app::NetworkSymbologyPalette>(order[i])), choice.colors)
        << "natural order";
    EXPECT_EQ(order[i] == 4 || order[i] == 8, choice.diverging);
  }
}

TEST_P(LegendContentTest, NoMetricUniformAndNonFiniteRanges) {
  NetworkSymbologySettings settings;
  MapBgfxHud::Legend legend = mapBgfxLegendContent(data, settings, {});
  for (const MapBgfxHud::LegendSection& section : legend.sections) {
    EXPECT_EQ(0, section.current);
    EXPECT_FALSE(section.ramp.visible);
  }
  EXPECT_EQ(13, legend.sections[0].labels.size());
  const MapBgfxLabelValueFormat none = mapBgfxLabelValueFormat(data, settings, {}, false);
  EXPECT_EQ((std::tuple{false, 1.0, 0.0}), (std::tuple{none.valid, none.scale, none.offset}));

  // A uniform range is converted over 5 .. 6; a non-finite one over 0 .. 1, while the ramp
  // keeps its non-finite ends for the legend's "no finite values".
  settings.nodeMetric = VisualNode::Pressure;
  settings.linkMetric = VisualLink::Velocity;
  struct Case {
    NetworkSymbologyRanges ranges;
    bool finiteRamp;
  };
  // One bad end is enough to make a range non-finite: in the second row the link has only its
  // lower end missing, in the third the node has only its lower end infinite.
  const Case cases[] = {{{5, 5, 5, 5, 0, 0}, true},
                        {{nan_value, nan_value, nan_value, 3, 0, 0}, false},
                        {{-std::numeric_limits<double>::infinity(), 2, 4, nan_value, 0, 0}, false}};
  for (const Case& c : cases) {
    legend = mapBgfxLegendContent(data, settings, c.ranges);
    EXPECT_EQ(c.finiteRamp, std::isfinite(legend.sections[0].ramp.minimum) &&
                                std::isfinite(legend.sections[0].ramp.maximum));
    for (const bool links : {false, true}) {
      const MapBgfxLabelValueFormat format = mapBgfxLabelValueFormat(data, settings, c.ranges, links);
      ASSERT_TRUE(format.valid);
      const char* quantity = links ? "velocity" : "pressure_head";
      // Two points fix a straight line, so agreement at 5 and 6 checks both scale and offset, even
      // where the range itself gives no usable span.
      EXPECT_NEAR(shown(quantity, 5), 5 * format.scale + format.offset, 1e-9) << quantity;
      EXPECT_NEAR(shown(quantity, 6), 6 * format.scale + format.offset, 1e-9) << quantity;
    }
  }
}

TEST_P(LegendContentTest, UnknownMetricsAndPalettesFallBack) {
  // 13 lies just above the highest metric number in the menus, 12 for nodes and 11 for links, and
  // -1 just below the lowest. The palettes 9 and -1 likewise sit just outside 0 to 8.
  for (const int metric : {13, -1}) {
    NetworkSymbologySettings settings;
    settings.nodeMetric = static_cast<VisualNode>(metric);
    settings.linkMetric = static_cast<VisualLink>(metric);
    settings.heatmapMetric = static_cast<VisualNode>(metric);
    settings.nodePalette = static_cast<velto::app::NetworkSymbologyPalette>(9);
    settings.linkPalette = static_cast<velto::app::NetworkSymbologyPalette>(-1);
    // The ranges are finite and increasing, so a hidden ramp can only result from the unknown
    // metric.
    const MapBgfxHud::Legend legend = mapBgfxLegendContent(data, settings, {1, 2, 3, 4, 5, 6});
    for (const MapBgfxHud::LegendSection& section : legend.sections) {
      EXPECT_EQ(0, section.current) << metric;
      EXPECT_FALSE(section.ramp.visible) << metric;
      EXPECT_FALSE(section.values.contains(metric));
    }
    EXPECT_EQ(0, legend.sections[0].ramp.palette);
    EXPECT_EQ(stops(velto::app::NetworkSymbologyPalette::Viridis), legend.sections[0].ramp.colors);
    EXPECT_EQ(0, legend.sections[1].ramp.palette);
    EXPECT_FALSE(mapBgfxLabelValueFormat(data, settings, {1, 2, 3, 4, 5, 6}, false).valid);
    EXPECT_FALSE(mapBgfxLabelValueFormat(data, settings, {1, 2, 3, 4, 5, 6}, true).valid);
  }
}

// The parameter is what us() returns, and the generator turns it into a readable suffix for the
// test name, SI or UsCustomary.
INSTANTIATE_TEST_SUITE_P(Profiles, LegendContentTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UsCustomary" : "SI"; });

}  // namespace
