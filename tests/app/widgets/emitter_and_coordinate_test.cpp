#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/coordinate_numeric_spin_box.h>
#include <velto/app/widgets/emitter_coefficient_numeric_spin_box.h>

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

using velto::app::CoordinateNumericSpinBox;
using velto::app::EmitterCoefficientNumericSpinBox;
using velto::app::EmitterCoefficientUnits;
using velto::app::HydraulicData;
using velto::app::NumericEditorPresentation;
using velto::app::NumericEditState;
using Unit = EmitterCoefficientUnits::Unit;

TEST(EmitterCoefficientUnitsTest, KeysEncodeAndDecode) {
  struct Case {
    QByteArray key;
    Unit unit;
    QByteArray encoded;  // what the decoded unit encodes back to
  };
  const Case cases[] = {
      {"m3/h|m|0.5", {"m3/h", "m", 0.5, 1.0}, "m3/h|m|0.5"},
      {"m3/h|m|0.5|1", {"m3/h", "m", 0.5, 1.0}, "m3/h|m|0.5"},
      {"L/s|psi|.5|1.03", {"L/s", "psi", 0.5, 1.03}, "L/s|psi|0.5|1.03"},
      {"m3/h|m|5e-1", {"m3/h", "m", 0.5, 1.0}, "m3/h|m|0.5"},
      {"m3/h|m|0.55000000000000004", {"m3/h", "m", 0.55, 1.0}, "m3/h|m|0.55000000000000004"},
  };
  for (const Case& c : cases) {
    const std::optional<Unit> unit = EmitterCoefficientUnits::decode(c.key);
    ASSERT_TRUE(unit.has_value()) << c.key.constData();
    EXPECT_EQ(c.unit, *unit) << c.key.constData();
    EXPECT_EQ(c.encoded, EmitterCoefficientUnits::encode(*unit)) << c.key.constData();
  }
  const char* invalid[] = {"",
                           "m3/h|m|0.5|",
                           "m3/h|m|",
                           "m3/h||0.5",
                           "|m|0.5",
                           "m3/h|m|0.5|1|2",
                           "m3/h|m| 0.5",
                           "m3/h|m|0.5 ",
                           "m3/h|m|0",
                           "m3/h|m|-1",
                           "m3/h|m|inf",
                           "m3/h|m|nan",
                           "m3/h|m|0x1p-1",
                           "m3/h|m|1e999",
                           "m3/h|m|0.5|0",
                           "m3/h|",
                           "m3/h",
                           "m3/h|m|e5",
                           "m3/h|m|5e"};
  for (const char* key : invalid) {
    EXPECT_FALSE(EmitterCoefficientUnits::decode(key).has_value()) << key;
  }
  EXPECT_FALSE(EmitterCoefficientUnits::encode({"m3|h", "m", 0.5, 1.0}).has_value());
  EXPECT_FALSE(EmitterCoefficientUnits::encode({"m3/h", "", 0.5, 1.0}).has_value());
  EXPECT_FALSE(EmitterCoefficientUnits::encode({"m3/h", "m", 0.0, 1.0}).has_value());
  EXPECT_FALSE(EmitterCoefficientUnits::encode({"m3/h", "m", 0.5, NAN}).has_value());
}

// The key is the same text under a German process locale (Qt sets the C locale from the
// environment): numbers keep their point.
TEST(EmitterCoefficientUnitsTest, RoundTripIsBitExactUnderAnyProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  QTemporaryDir locales;
  if (!german && locales.isValid()) {
    // Not installed: compile it from the system's locale sources into a scratch folder.
    QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
    qputenv("LOCPATH", locales.path().toLocal8Bit());
    german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    qunsetenv("LOCPATH");
  }
  if (german) {
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 0.5);
    EXPECT_STREQ("0,5", written);  // the process locale really writes commas
  }
  std::mt19937_64 random(0xE317);
  std::uniform_real_distribution<double> exponent(1e-6, 3.0);
  std::uniform_real_distribution<double> gravity(0.5, 2.0);
  for (int round = 0; round < 2000; ++round) {
    const Unit unit{"L/s", "psi", exponent(random), round % 3 == 0 ? 1.0 : gravity(random)};
    const std::optional<QByteArray> key = EmitterCoefficientUnits::encode(unit);
    ASSERT_TRUE(key.has_value());
    ASSERT_FALSE(key->contains(',')) << key->constData();
    const std::optional<Unit> back = EmitterCoefficientUnits::decode(*key);
    ASSERT_TRUE(back.has_value()) << key->constData();
    ASSERT_EQ(0, std::memcmp(&unit.exponent, &back->exponent, sizeof(double))) << key->constData();
    ASSERT_EQ(0, std::memcmp(&unit.specificGravity, &back->specificGravity, sizeof(double)));
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!german && qEnvironmentVariable("CI") == "true") {
    ADD_FAILURE() << "CI must run the round trip under a German process locale";
  } else if (!german) {
    GTEST_SKIP() << "no German locale installed; the round trip ran under the C locale";
  }
}

TEST(EmitterCoefficientUnitsTest, ScaleAndDisplay) {
  const Unit base{"m3/h", "m", 0.5, 1.0};
  EXPECT_EQ(1.0, EmitterCoefficientUnits::flowAndHeadScale(base));
  EXPECT_EQ(2.5, EmitterCoefficientUnits::toDisplay(2.5, base));
  EXPECT_EQ(-1.0, EmitterCoefficientUnits::toDisplay(-1.0, base));
  EXPECT_FALSE(EmitterCoefficientUnits::toDisplay(1.0, {"m", "m", 0.5, 1.0}).has_value());
  // L/s per psi^0.5: 1 m3/h is 28.317/101.94 L/s by the engine's constants, 1 m of water about
  // 1.42 psi.
  const double scale = *EmitterCoefficientUnits::flowAndHeadScale({"L/s", "psi", 0.5, 1.0});
  const double psiPerMetre = *velto::units::convert("pressure_head", 1.0, "m", "psi", 1.0);
  EXPECT_NEAR(28.317 / 101.94 / std::sqrt(psiPerMetre), scale, 1e-12);
}

// A junction of a real network model with its emitter edited through the spin box.
class JunctionFixture : public ::testing::Test {
protected:
  void SetUp() override {
    junction = data.addJunction({8.5, 47.0, 420.0}, 400.0);
    ASSERT_FALSE(junction.isNull());
    ASSERT_TRUE(data.setJunctionEmitterCoefficient(junction, 2.0));
  }
  std::optional<velto::model::HydraulicNodeJunction> record() const { return data.junction(junction); }

  HydraulicData data;
  QUuid junction;
};

TEST_F(JunctionFixture, ACoefficientTypedUnderAnOldExponentWritesNothing) {
  EmitterCoefficientNumericSpinBox box(
      [this]() -> std::optional<double> {
        const auto j = record();
        return j ? std::optional<double>(j->emitter.coefficient) : std::nullopt;
      },
      [this](double v) { return data.setJunctionEmitterCoefficient(junction, v); },
      [this]() -> std::optional<double> {
        const auto j = record();
        return j ? std::optional<double>(j->emitter.pressure_exponent) : std::nullopt;
      },
      nullptr);
  EXPECT_TRUE(box.displayedUnitLabel().isEmpty());
  NumericEditorPresentation presentation;
  presentation.unitKey = *EmitterCoefficientUnits::encode({"m3/h", "m", 0.5, 1.0});
  presentation.maximum = 1000;
  ASSERT_TRUE(box.refresh(presentation));
  EXPECT_EQ(QStringLiteral("m\u00B3/h / (m)^0.5"), box.displayedUnitLabel());
  box.show();

  // The exponent changes elsewhere before the box gets its new presentation.
  ASSERT_TRUE(data.setJunctionEmitterPressureExponent(junction, 0.7));
  box.findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(&box, "3");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(2.0, record()->emitter.coefficient);
  EXPECT_EQ(NumericEditState::Edited, box.binding.state);

  // With the presentation of the new exponent the coefficient is written.
  QTest::keyClick(&box, Qt::Key_Escape);
  presentation.unitKey = *EmitterCoefficientUnits::encode({"m3/h", "m", 0.7, 1.0});
  ASSERT_TRUE(box.refresh(presentation));
  box.findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(&box, "3");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(3.0, record()->emitter.coefficient);
  // Negative coefficients are refused; zero (no emitter) is not.
  EXPECT_FALSE(box.binding.accept(-0.1));
  EXPECT_TRUE(box.binding.accept(0.0));
}

TEST_F(JunctionFixture, ALatitudeCommitKeepsTheLongitudeAndAltitude) {
  CoordinateNumericSpinBox latitude(
      [this]() -> std::optional<velto::model::CoordinateWGS84> {
        const auto j = record();
        return j ? std::optional(j->coordinate_wgs84) : std::nullopt;
      },
      [this](const velto::model::CoordinateWGS84& c) { return data.setNodeCoordinate(junction, c); },
      CoordinateNumericSpinBox::Component::Latitude, nullptr);
  ASSERT_TRUE(latitude.refreshCoordinate());
  EXPECT_EQ(6, latitude.decimals());
  EXPECT_EQ(QStringLiteral(" \u00B0"), latitude.suffix());
  latitude.show();
  latitude.findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(&latitude, "47.123456");
  QTest::keyClick(&latitude, Qt::Key_Return);
  const velto::model::CoordinateWGS84 written = record()->coordinate_wgs84;
  EXPECT_EQ(47.123456, written.latitude_deg);
  EXPECT_EQ(8.5, written.longitude_deg);
  EXPECT_EQ(420.0, written.altitude_m);

  EXPECT_TRUE(latitude.accept(90.0));
  EXPECT_FALSE(latitude.accept(90.000001));
  EXPECT_FALSE(latitude.toDisplay(1.0, "rad").has_value());
  QTest::keyClick(&latitude, Qt::Key_Up);  // one step of a millionth of a degree
  EXPECT_DOUBLE_EQ(47.123457, record()->coordinate_wgs84.latitude_deg);

  ASSERT_TRUE(data.deleteJunction(junction));
  EXPECT_FALSE(latitude.refreshCoordinate());
  EXPECT_FALSE(latitude.isEnabled());
}

TEST_F(JunctionFixture, ADemandPointLongitudeKeepsItsLatitude) {
  const QUuid point = data.addDemandPoint({8.6, 47.2, std::nullopt});
  CoordinateNumericSpinBox longitude(
      [this, point]() -> std::optional<velto::model::CoordinateWGS84> {
        const auto p = data.demandPoint(point);
        return p ? std::optional(p->coordinate_wgs84) : std::nullopt;
      },
      [this, point](const velto::model::CoordinateWGS84& c) {
        return data.setDemandPointCoordinate(point, c);
      },
      CoordinateNumericSpinBox::Component::Longitude, nullptr);
  ASSERT_TRUE(longitude.refreshCoordinate());
  EXPECT_EQ(-180.0, longitude.minimum());
  longitude.show();
  longitude.findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(&longitude, "-180");
  QTest::keyClick(&longitude, Qt::Key_Return);
  EXPECT_EQ(-180.0, data.demandPoint(point)->coordinate_wgs84.longitude_deg);
  EXPECT_EQ(47.2, data.demandPoint(point)->coordinate_wgs84.latitude_deg);
  EXPECT_FALSE(data.demandPoint(point)->coordinate_wgs84.altitude_m.has_value());
}

}  // namespace
