/*
 * Checks how lengths in metres become text, for a map's scale bar and for numeric readouts. Each
 * table row builds a new profile manager, has the fixture's helper pick a profile by its distance
 * unit, then sets a locale on the manager's context and passes that context to the formatter. The
 * same row runs under US English and German, which shows that separators follow the locale while
 * the unit follows the profile.
 */
#include <velto/map/map_scale_distance.h>

#include <velto/units/unit_profile_manager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scratch_settings.h"
#include "test_numbers.h"

namespace velto::map {
namespace {

using velto::test::kInf;
using velto::test::kNaN;

class MapScaleDistanceTest : public ::testing::Test {
protected:
  void SetUp() override { test::clearStoredSettings(); }

  // Makes the first profile that shows distances in `unit` active.
  static void selectDistanceUnit(velto::units::UnitProfileManager& manager, const QString& unit) {
    for (int i = 0; i < manager.profiles.size(); ++i) {
      if (manager.profiles[i].units.value(QStringLiteral("distance")).toString() == unit) {
        manager.select(i, nullptr);
        ASSERT_EQ(manager.context.unit(QStringLiteral("distance")), unit);
        return;
      }
    }
    FAIL() << "no profile shows distances in " << unit.toStdString();
  }
};

TEST_F(MapScaleDistanceTest, ScaleBarDistances) {
  struct Case {
    double maximum;
    const char* unit;
    double metres;
    const char* english;
    const char* german;
  };
  // The maximum is in metres even for "ft" rows. The result is the largest 1, 3 or 5 times a power
  // of ten that fits in the displayed unit, converted back to metres: 1000 m is about 3280.8 ft,
  // so the bar shows 3,000 ft, or 914.4 m. A maximum that is zero, negative or not finite gives 0
  // and an empty label.
  const Case cases[]{
      {999, "m", 500, "500 m", "500 m"},
      {35, "m", 30, "30 m", "30 m"},
      {0.7, "m", 0.5, "0.5 m", "0,5 m"},
      {1500, "m", 1000, "1 km", "1 km"},
      {1000, "m", 1000, "1 km", "1 km"},
      {4500, "m", 3000, "3 km", "3 km"},
      {0, "m", 0, "", ""},
      {-5, "m", 0, "", ""},
      {kInf, "m", 0, "", ""},
      {kNaN, "m", 0, "", ""},
      {1000, "ft", 914.4, "3,000 ft", "3.000 ft"},
      {2000, "ft", 1609.344, "1 mi", "1 mi"},
      {20, "ft", 15.24, "50 ft", "50 ft"},
  };
  for (const Case& c : cases) {
    velto::units::UnitProfileManager manager;
    selectDistanceUnit(manager, QString::fromLatin1(c.unit));
    manager.context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    const MapScaleDistance english = MapScaleDistance::forMaximumDistance(c.maximum, manager.context);
    EXPECT_NEAR(english.metres, c.metres, 1e-9) << c.maximum << c.unit;
    EXPECT_EQ(english.label, QString::fromUtf8(c.english)) << c.maximum << c.unit;
    manager.context.locale = QLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(MapScaleDistance::forMaximumDistance(c.maximum, manager.context).label,
              QString::fromUtf8(c.german));
  }
}

TEST_F(MapScaleDistanceTest, HudLengthReadouts) {
  struct Case {
    double metres;
    bool horizontal;
    const char* unit;
    const char* english;
    const char* german;
  };
  // Horizontal lengths change to km or mi when large, judged by magnitude so that -20000 behaves
  // like 20000; 9999 m still stays in metres. Vertical ones keep the small unit and one decimal at
  // any size listed here.
  const Case cases[]{
      {234.4, true, "m", "234 m", "234 m"},
      {12345, true, "m", "12.3 km", "12,3 km"},
      {-20000, true, "m", "-20.0 km", "-20,0 km"},
      {9999, true, "m", "9,999 m", "9.999 m"},
      {12.34, false, "m", "12.3 m", "12,3 m"},
      {12345, false, "m", "12,345.0 m", "12.345,0 m"},
      {kInf, true, "m", "—", "—"},
      {kNaN, false, "m", "—", "—"},
      {1609.344, true, "ft", "1.0 mi", "1,0 mi"},
      {100, true, "ft", "328 ft", "328 ft"},
      {10, false, "ft", "32.8 ft", "32,8 ft"},
  };
  for (const Case& c : cases) {
    velto::units::UnitProfileManager manager;
    selectDistanceUnit(manager, QString::fromLatin1(c.unit));
    manager.context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(MapHudLengthUnits::format(c.metres, manager.context, c.horizontal),
              QString::fromUtf8(c.english))
        << c.metres;
    manager.context.locale = QLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(MapHudLengthUnits::format(c.metres, manager.context, c.horizontal), QString::fromUtf8(c.german))
        << c.metres;
  }
}

}  // namespace
}  // namespace velto::map
