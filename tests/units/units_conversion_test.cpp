#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <velto/units/units.h>

namespace {

using velto::units::convert;

std::vector<std::string_view> allowedUnits(std::string_view list) {
  std::vector<std::string_view> units;
  while (true) {
    const std::size_t separator = list.find(';');
    units.push_back(list.substr(0, separator));
    if (separator == std::string_view::npos) {
      return units;
    }
    list.remove_prefix(separator + 1);
  }
}

void expectRelativelyNear(double expected, double actual, double tolerance, const std::string& what) {
  const double scale = std::max(std::abs(expected), std::abs(actual));
  EXPECT_LE(std::abs(expected - actual), tolerance * scale)
      << what << ": expected " << expected << " got " << actual;
}

// Published definitions (SI brochure, NIST SP 811), written out here rather than
// taken from the factor table, so that a mistyped factor shows up.
struct KnownFactor {
  const char* key;
  const char* from;
  const char* to;
  double expected;  // 1 `from` expressed in `to`
};

constexpr double foot = 0.3048;                 // m, exact
constexpr double inch = 0.0254;                 // m, exact
constexpr double us_gallon = 3.785411784e-3;    // m3, exact (231 in3)
constexpr double imperial_gallon = 4.54609e-3;  // m3, exact
constexpr double cubic_foot = foot * foot * foot;
constexpr double acre = 4046.8564224;                      // m2, international acre
constexpr double pound_force = 4.4482216152605;            // N, exact
constexpr double psi = pound_force / (inch * inch);        // 6894.757293168... Pa
constexpr double horsepower = 550.0 * foot * pound_force;  // W, mechanical horsepower
constexpr double day = 86400.0;

const KnownFactor known_factors[] = {
    {"length", "ft", "m", 0.3048},
    {"length", "mi", "m", 1609.344},
    {"distance", "km", "mi", 1.0 / 1.609344},
    {"link_diameter", "in", "mm", 25.4},
    {"link_diameter", "ft", "in", 12.0},
    {"darcy_weisbach_roughness_height", "millift", "mm", 0.3048},
    {"area", "acre", "m2", acre},
    {"area", "ha", "m2", 10000.0},
    {"area", "ft2", "m2", 0.09290304},
    {"volume", "US gal", "L", us_gallon * 1000.0},
    {"volume", "Imp gal", "L", 4.54609},
    {"volume", "ft3", "L", 28.316846592},
    {"volume", "ft3", "US gal", 1728.0 / 231.0},
    {"tank_minimum_volume", "m3", "Imp gal", 1.0 / imperial_gallon},
    {"velocity", "ft/s", "m/s", 0.3048},
    {"molecular_diffusivity", "m2/s", "cm2/s", 10000.0},
    {"head_loss_gradient", "ft/1000ft", "m/km", 1.0},
    {"pressure", "psi", "Pa", 6894.757293168},
    {"pressure", "bar", "kPa", 100.0},
    {"pressure", "kPa", "psi", 1000.0 / psi},
    {"stress", "MPa", "psi", 1e6 / psi},
    {"elapsed_time", "d", "min", 1440.0},
    {"time_of_day", "h", "s", 3600.0},
    {"water_age", "d", "h", 24.0},
    {"efficiency", "%", "1", 0.01},
    {"first_order_bulk_reaction_coefficient", "/h", "/d", 24.0},
    {"first_order_wall_reaction_coefficient", "m/d", "ft/d", 1.0 / foot},
    {"zero_order_wall_reaction_coefficient", "g/m2/d", "mg/m2/h", 1000.0 / 24.0},
    {"zero_order_wall_reaction_coefficient", "mg/m2/s", "mg/m2/d", day},
    {"leak_area_per_100m_pipe_length", "mm2/(100.m)", "mm2/(100.ft)", foot},
    {"leak_area_per_100m_pipe_length", "in2/(100.ft)", "mm2/(100.ft)", 645.16},
    {"leak_area_expansion_per_pressure_head", "in2/ft", "mm2/m", 645.16 / foot},
    {"chemical_mass_concentration", "ug/L", "mg/L", 0.001},
    {"chemical_mass_concentration", "g/m3", "mg/L", 1.0},
    {"chemical_amount_concentration", "mol/m3", "mmol/L", 1.0},
    {"chemical_surface_mass_density", "g/m2", "mg/m2", 1000.0},
    {"chemical_surface_amount_density", "mol/m2", "mmol/m2", 1000.0},
    {"chemical_mass_flow_rate", "g/h", "mg/min", 1000.0 / 60.0},
    {"chemical_amount_flow_rate", "mol/min", "mmol/min", 1000.0},
    {"energy", "kW.h", "MJ", 3.6},
    {"energy_intensity", "kW.h/ft3", "kW.h/m3", 1.0 / cubic_foot},
    {"electric_current", "A", "mA", 1000.0},
    {"voltage", "kV", "mV", 1e6},
    {"electrical_resistance", "kOhm", "Ohm", 1000.0},
    {"capacitance", "uF", "F", 1e-6},
};

TEST(UnitConversion, MatchesPublishedDefinitions) {
  for (const KnownFactor& factor : known_factors) {
    const std::string what = std::string(factor.key) + " " + factor.from + " -> " + factor.to;
    const std::optional<double> converted = convert(factor.key, 1.0, factor.from, factor.to);
    ASSERT_TRUE(converted.has_value()) << what;
    expectRelativelyNear(factor.expected, *converted, 1e-12, what);
  }
}

TEST(UnitConversion, PressureHeadUsesTheEngineConstants) {
  // The engine's pressure per foot of water: 0.4333 psi, 2.9876035 kPa.
  expectRelativelyNear(10.0 * foot / 0.4333, *convert("pressure_head", 10.0, "psi", "m", 1.0), 1e-15, "psi");
  EXPECT_NEAR(7.034387260558504, *convert("pressure_head", 10.0, "psi", "m", 1.0), 1e-15);
  EXPECT_NEAR(68.95, *convert("pressure_head", 10.0, "psi", "kPa", 1.0), 1e-12);
  // "bar" has its own constant, not the kPa one divided by 100.
  expectRelativelyNear(foot / 0.0298751684, *convert("pressure_head", 1.0, "bar", "m", 1.0), 1e-15, "bar");
  expectRelativelyNear(1.0 / foot, *convert("pressure_head", 1.0, "m", "ft", 1.0), 1e-15, "ft");
  // A heavier liquid: the same pressure is a lower column.
  expectRelativelyNear(*convert("pressure_head", 10.0, "psi", "m", 1.0) / 2.0,
                       *convert("pressure_head", 10.0, "psi", "m", 2.0), 1e-15, "specific gravity 2");
  // Pressures themselves convert physically.
  EXPECT_NEAR(14.503773773020923, *convert("pressure", 100.0, "kPa", "psi"), 1e-12);
}

TEST(UnitConversion, FlowRatesUseTheEngineConstants) {
  // The engine's flow units per cubic foot per second, through which it reads a file's flows into
  // cubic metres per hour: a flow shows as the file wrote it.
  const std::pair<const char*, double> perCfs[] = {
      {"m3/h", 101.94},      {"L/s", 28.317},       {"L/min", 1699.0},    {"ML/d", 2.4466},
      {"m3/d", 2446.6},      {"m3/s", 0.028317},    {"ft3/s", 1.0},       {"US gal/min", 448.831},
      {"MUSgal/d", 0.64632}, {"MImpgal/d", 0.5382}, {"acre.ft/d", 1.9837}};
  for (const auto& [unit, factor] : perCfs) {
    const double read = 1000.0 / factor * 101.94;  // 1000 in the file's unit, as the engine stores it
    expectRelativelyNear(1000.0, *convert("volumetric_flow_rate", read, "m3/h", unit), 1e-15, unit);
    expectRelativelyNear(1000.0, *convert("base_demand_flow_rate", read, "m3/h", unit), 1e-15, unit);
  }
  expectRelativelyNear(101.94 / 448.831, *convert("volumetric_flow_rate", 1.0, "US gal/min", "m3/h"), 1e-15,
                       "gpm");
  // A pump's power in horsepower by the engine's 0.7457 kW, the mechanical horsepower otherwise
  // named.
  EXPECT_EQ(0.7457, convert("power", 1.0, "hp", "kW"));
  expectRelativelyNear(horsepower, 745.7, 1e-6, "hp");
  // Volumes stay physical: the engine keeps them in cubic feet or metres, exactly related.
  expectRelativelyNear(cubic_foot, *convert("volume", 1.0, "ft3", "m3"), 1e-15, "ft3");
}

// Every quantity, every ordered pair of allowed units: there and back again.
TEST(UnitConversion, EveryAllowedPairRoundTrips) {
  const double values[] = {1.0, -3.7, 1234.5678, 1e-6, 98765.4321e3, 0.0};
  for (const velto::units::UnitField& field : velto::units::unit_fields) {
    const bool pressureHead = field.key == "pressure_head";
    for (const double gravity : {1.0, 0.998, 1.35}) {
      for (std::string_view from : allowedUnits(field.allowedUnits)) {
        for (std::string_view to : allowedUnits(field.allowedUnits)) {
          for (const double value : values) {
            const std::string what =
                std::string(field.key) + " " + std::string(from) + " -> " + std::string(to);
            const auto there = pressureHead ? convert(field.key, value, from, to, gravity)
                                            : convert(field.key, value, from, to);
            ASSERT_TRUE(there.has_value()) << what;
            const auto back = pressureHead ? convert(field.key, *there, to, from, gravity)
                                           : convert(field.key, *there, to, from);
            ASSERT_TRUE(back.has_value()) << what;
            expectRelativelyNear(value, *back, 1e-12, what);
          }
        }
      }
    }
  }
}

TEST(UnitConversion, RefusesWhatCannotBeShown) {
  const double nan = std::nan("");
  const double inf = INFINITY;
  struct Refused {
    const char* key;
    double value;
    const char* from;
    const char* to;
  };
  const Refused refused[] = {
      {"pressure", 1.0, "kPa", "m"},    // "m" is no pressure unit
      {"volume", 1.0, "m", "m3"},       // "m" is not a prefix match of "m3"
      {"pressure", 1.0, "KPA", "kPa"},  // letter case matters
      {"volumetric_flow_rate", 1.0, "l/s", "L/s"},
      {"length", 1.0, " m", "m"},  // no trimming
      {"length", 1.0, "", "m"},
      {"no_such_quantity", 1.0, "m", "m"},
      {"", 1.0, "m", "m"},
      {"length", nan, "m", "m"},  // not finite, even for equal units
      {"length", inf, "m", "ft"},
      {"length", -inf, "ft", "ft"},
      {"length", 1e308, "km", "mm"},  // overflows to infinity
  };
  for (const Refused& r : refused) {
    EXPECT_FALSE(convert(r.key, r.value, r.from, r.to).has_value()) << r.key << " " << r.from << " " << r.to;
    EXPECT_FALSE(convert(r.key, r.value, r.from, r.to, 1.0).has_value())
        << r.key << " " << r.from << " " << r.to;
  }
  // A pressure head needs a usable specific gravity, also between equal units.
  EXPECT_FALSE(convert("pressure_head", 5.0, "m", "m").has_value());
  EXPECT_EQ(5.0, convert("pressure_head", 5.0, "m", "m", 1.0));
  for (const double gravity : {0.0, -1.0, nan, inf}) {
    EXPECT_FALSE(convert("pressure_head", 5.0, "m", "m", gravity).has_value()) << gravity;
  }
  // Other quantities ignore the specific gravity.
  EXPECT_EQ(0.3048, convert("length", 1.0, "ft", "m", -1.0));
}

TEST(UnitConversion, EqualUnitsKeepTheValueExactly) {
  const double value = 0.1 + 0.2;
  EXPECT_EQ(value, convert("volumetric_flow_rate", value, "US gal/min", "US gal/min"));
  EXPECT_EQ(-0.0, convert("length", -0.0, "ft", "ft"));
  EXPECT_TRUE(std::signbit(*convert("length", -0.0, "ft", "ft")));
}

TEST(UnitLookups, AnswerFromTheTables) {
  EXPECT_EQ("m3/h", velto::units::canonicalUnit("base_demand_flow_rate"));
  EXPECT_EQ("mm2/(100.m)", velto::units::canonicalUnit("leak_area_per_100m_pipe_length"));
  EXPECT_TRUE(velto::units::canonicalUnit("Length").empty());
  EXPECT_TRUE(velto::units::canonicalUnit("").empty());

  EXPECT_TRUE(velto::units::isAllowedUnit("volume", "US gal"));
  EXPECT_TRUE(velto::units::isAllowedUnit("volume", "Imp gal"));
  EXPECT_FALSE(velto::units::isAllowedUnit("volume", "gal"));
  EXPECT_FALSE(velto::units::isAllowedUnit("volume", "m3;L"));
  EXPECT_FALSE(velto::units::isAllowedUnit("latitude", ""));

  EXPECT_EQ("volumetric_flow_rate", velto::units::inheritedUnitQuantity("customer_demand_flow_rate"));
  EXPECT_EQ("water_level", velto::units::inheritedUnitQuantity("tank_maximum_level"));
  EXPECT_EQ("volume", velto::units::inheritedUnitQuantity("tank_minimum_volume"));
  EXPECT_TRUE(velto::units::inheritedUnitQuantity("water_level").empty());
  EXPECT_TRUE(velto::units::inheritedUnitQuantity("pressure_head").empty());

  EXPECT_EQ(0.0298751684, velto::units::epanetPressureUnitsPerFoot("bar"));
  EXPECT_EQ(2987.6035, velto::units::epanetPressureUnitsPerFoot("Pa"));
  EXPECT_FALSE(velto::units::epanetPressureUnitsPerFoot("m").has_value());
  EXPECT_FALSE(velto::units::epanetPressureUnitsPerFoot("MPa").has_value());
}

}  // namespace
