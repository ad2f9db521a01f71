#include <velto/app/widgets/map_legend_metrics.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using namespace velto::app;

const MapLegendMetrics::Descriptor& find(int kind, int metric, int formula = 0) {
  for (const MapLegendMetrics::Descriptor& d : MapLegendMetrics::descriptors) {
    if (d.kind == kind && d.metric == metric && d.headlossFormula == formula) {
      return d;
    }
  }
  throw std::logic_error("no descriptor");
}

velto::app::NetworkSymbologyPalette paletteOf(int value) {
  return static_cast<velto::app::NetworkSymbologyPalette>(value);
}

TEST(SymbologyPaletteTest, StopsNamesAndInterpolation) {
  const auto& viridis = networkSymbologyPaletteColors(velto::app::NetworkSymbologyPalette::Viridis);
  EXPECT_EQ(QColor("#440154"), viridis[0]);
  EXPECT_EQ(&viridis, &networkSymbologyPaletteColors(paletteOf(9)));
  EXPECT_EQ(&viridis, &networkSymbologyPaletteColors(paletteOf(-1)));
  EXPECT_EQ(QColor("#b40426"),
            networkSymbologyPaletteColors(velto::app::NetworkSymbologyPalette::CoolWarm)[6]);
  EXPECT_EQ("Cool/Warm", networkSymbologyPaletteName(velto::app::NetworkSymbologyPalette::CoolWarm));
  EXPECT_EQ("Red/Blue", networkSymbologyPaletteName(velto::app::NetworkSymbologyPalette::RedBlue));
  EXPECT_EQ("Viridis", networkSymbologyPaletteName(paletteOf(12)));
  EXPECT_EQ("Viridis", networkSymbologyPaletteName(paletteOf(9)));
  EXPECT_EQ("Viridis", networkSymbologyPaletteName(paletteOf(-1)));
  for (int p = 0; p < networkSymbologyPaletteCount; ++p) {
    const auto palette = paletteOf(p);
    for (int k = 0; k <= 6; ++k) {
      EXPECT_EQ(networkSymbologyPaletteColors(palette)[std::size_t(k)],
                networkSymbologyInterpolatedRampColor(k / 6.0, palette, false));
    }
  }

  const double nan_value = std::numeric_limits<double>::quiet_NaN();
  struct Sample {
    double position;
    velto::app::NetworkSymbologyPalette palette;
    bool flipped;
    const char* expected;
  };
  const Sample samples[] = {
      {0.5, velto::app::NetworkSymbologyPalette::CoolWarm, false, "#dddddd"},
      {0.0, velto::app::NetworkSymbologyPalette::RedBlue, true, "#053061"},
      {1.0, velto::app::NetworkSymbologyPalette::RedBlue, true, "#67001f"},
      {0.0, velto::app::NetworkSymbologyPalette::Viridis, true, "#fde725"},
      {1.5, velto::app::NetworkSymbologyPalette::Viridis, true, "#440154"},
      {-3.0, velto::app::NetworkSymbologyPalette::Turbo, false, "#30123b"},
      {nan_value, velto::app::NetworkSymbologyPalette::Magma, false, "#000004"},
      // Half way between stop 0 (0x44,0x01,0x54) and stop 1 (0x44,0x39,0x83): the blue 107.5
      // rounds half away from zero.
      {1.0 / 12, velto::app::NetworkSymbologyPalette::Viridis, false, "#441d6c"},
      {1.0 / 12, paletteOf(9), false, "#441d6c"},
      {1.0 / 12, paletteOf(-1), false, "#441d6c"},
  };
  for (const Sample& s : samples) {
    EXPECT_EQ(QColor(s.expected), networkSymbologyInterpolatedRampColor(s.position, s.palette, s.flipped))
        << s.position << " " << int(s.palette) << " " << s.flipped;
  }
}

TEST(MapLegendMetricsTest, TableAndRanges) {
  ASSERT_EQ(40u, MapLegendMetrics::descriptors.size());
  EXPECT_STREQ("None", MapLegendMetrics::descriptors[13].label);
  EXPECT_EQ(1, MapLegendMetrics::descriptors[13].kind);
  EXPECT_STREQ("Absolute Roughness \u03B5", MapLegendMetrics::descriptors[25].label);
  EXPECT_EQ(2, MapLegendMetrics::descriptors[27].kind);
  EXPECT_STREQ("Water Age", MapLegendMetrics::descriptors[39].label);

  velto::units::UnitPresentationContext context;
  struct Case {
    const char* name;
    QJsonObject units;
    const MapLegendMetrics::Descriptor& descriptor;
    double minimum, maximum;
    double shownMinimum, shownMaximum;
    QString symbol;
  };
  const Case cases[] = {
      {"long metres", {{"length", "m"}}, find(1, 2), 0, 2500, 0, 2.5, "km"},
      {"short feet", {{"length", "ft"}}, find(1, 2), 0, 1000, 0, 1000 / 0.3048, "ft"},
      {"long feet", {{"length", "ft"}}, find(1, 2), 0, 2000, 0, 2000 / 1609.344, "mi"},
      {"elevation never rescaled", {{"elevation", "m"}}, find(0, 1), 0, 2500, 0, 2500, "m"},
      {"dimensionless", {}, find(1, 3), 80, 140, 80, 140, ""},
      {"no profile unit", {}, find(0, 8), 10, 20, 10, 20, "m"},
      {"unit not allowed", {{"pressure_head", "m3/h"}}, find(0, 8), 10, 20, 10, 20, "m"},
  };
  for (const Case& c : cases) {
    context.units = c.units;
    const MapLegendUnitRange range =
        MapLegendUnitPresentation::range(context, c.descriptor, c.minimum, c.maximum);
    EXPECT_NEAR(c.shownMinimum, range.minimum, 1e-9) << c.name;
    EXPECT_NEAR(c.shownMaximum, range.maximum, 1e-9) << c.name;
    EXPECT_EQ(c.symbol, range.unitSymbol) << c.name;
  }
}

TEST(MapLegendMetricsTest, DescriptorLookupFollowsTheFormulaAndFallsBackToNone) {
  struct Case {
    int kind, metric, formula;
    int expectedKind, expectedMetric;
    const char* label;
  };
  const Case cases[] = {
      {1, 3, 0, 1, 3, "Hazen-Williams C"},
      {1, 3, 1, 1, 3, "Absolute Roughness \u03B5"},
      {1, 3, 2, 1, 3, "Manning Roughness n"},
      {1, 3, 7, 1, 3, "Hazen-Williams C"},
      {1, 3, -1, 1, 3, "Hazen-Williams C"},
      {1, 4, 1, 1, 4, "Flow Rate"},
      {0, 8, 2, 0, 8, "Pressure"},
      {2, 12, 0, 2, 12, "Water Age"},
      {0, 13, 0, 0, 0, "None"},
      {2, -1, 0, 2, 0, "None"},
      {1, 12, 0, 1, 0, "None"},
      {5, 1, 0, 0, 0, "None"},
  };
  for (const Case& c : cases) {
    const MapLegendMetrics::Descriptor& d = MapLegendMetrics::descriptorFor(c.kind, c.metric, c.formula);
    EXPECT_EQ(c.expectedKind, d.kind) << c.kind << "/" << c.metric << "/" << c.formula;
    EXPECT_EQ(c.expectedMetric, d.metric) << c.kind << "/" << c.metric << "/" << c.formula;
    EXPECT_STREQ(c.label, d.label) << c.kind << "/" << c.metric << "/" << c.formula;
  }
}

}  // namespace
