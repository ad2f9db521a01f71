#include <cmath>
#include <optional>
#include <random>

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <velto/units/numeric_text.h>

namespace {

const QString kNbsp = QStringLiteral("\u00A0");
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

struct ParseCase {
  QString text;
  bool grouping;
  QString suffix;
  velto::units::NumericParseStatus status;
  std::optional<double> value;
};

TEST(NumericTextParseTest, StatusesOfTypedTexts) {
  const ParseCase cases[] = {
      {"  12.5 m3/h ", false, "m3/h", velto::units::NumericParseStatus::Ok, 12.5},
      {"12.5 M3/H", false, "m3/h", velto::units::NumericParseStatus::Invalid, std::nullopt},
      {" m3/h ", false, "m3/h", velto::units::NumericParseStatus::Empty, std::nullopt},
      {"   ", false, "", velto::units::NumericParseStatus::Empty, std::nullopt},
      {"Inf", false, "", velto::units::NumericParseStatus::NonFinite, std::nullopt},
      {"-INFINITY", false, "", velto::units::NumericParseStatus::NonFinite, std::nullopt},
      {"+inf", false, "", velto::units::NumericParseStatus::NonFinite, std::nullopt},
      {"nAn", false, "", velto::units::NumericParseStatus::NonFinite, std::nullopt},
      {"1\u221E", false, "", velto::units::NumericParseStatus::NonFinite, std::nullopt},
      {"1e400", false, "", velto::units::NumericParseStatus::OutOfRange, std::nullopt},
      {"-1e400", false, "", velto::units::NumericParseStatus::OutOfRange, std::nullopt},
      {"abc", false, "", velto::units::NumericParseStatus::Invalid, std::nullopt},
      {"12,345.6", false, "", velto::units::NumericParseStatus::Invalid, std::nullopt},
      {"12,345.6", true, "", velto::units::NumericParseStatus::Ok, 12345.6},
      {"-0.25", false, "", velto::units::NumericParseStatus::Ok, -0.25},
      {"1e-3", false, "", velto::units::NumericParseStatus::Ok, 0.001},
      {"7" + kNbsp + "m", false, kNbsp + "m", velto::units::NumericParseStatus::Ok, 7.0},
  };
  for (const ParseCase& c : cases) {
    const velto::units::NumericParseResult result =
        velto::units::NumericText::parse(c.text, kEnglish, c.grouping, c.suffix);
    EXPECT_EQ(c.status, result.status) << c.text.toStdString();
    EXPECT_EQ(c.value, result.value) << c.text.toStdString();
  }
}

TEST(NumericTextParseTest, SuffixIsANoBreakSpaceAndTheSymbol) {
  EXPECT_TRUE(velto::units::NumericText::suffix(QString()).isNull());
  EXPECT_EQ(kNbsp + "m", velto::units::NumericText::suffix("m"));
  EXPECT_EQ(kNbsp + "m\u00B3/h", velto::units::NumericText::suffix("m3/h"));
  EXPECT_EQ(kNbsp + "\u00B0", velto::units::NumericText::suffix("deg"));
  // A scaled unit is a factor of the number, never a second number beside it.
  const QString thousandthFoot = kNbsp + "\u00D7" + kNbsp + "0.001 ft";
  EXPECT_EQ(thousandthFoot, velto::units::NumericText::suffix("millift"));
  const velto::units::NumericFormatPolicy general{};
  EXPECT_EQ(
      QStringLiteral("0.328084") + thousandthFoot,
      velto::units::NumericText::measurement(0.328084, "millift", kEnglish, general).value_or(QString()));
  const velto::units::NumericParseResult read = velto::units::NumericText::parse(
      QStringLiteral("0.328084") + thousandthFoot, kEnglish, false, thousandthFoot);
  ASSERT_EQ(read.status, velto::units::NumericParseStatus::Ok);
  EXPECT_DOUBLE_EQ(*read.value, 0.328084);
}

// Formatting and reading back round-trip to the policy's precision in every language the
// interface ships: German commas, French narrow no-break space groups, Arabic-Indic digits.
TEST(NumericTextParseTest, FormatThenParseRoundTripsInEveryLocaleAndNotation) {
  const QLocale locales[] = {kEnglish, QLocale(QLocale::German, QLocale::Germany),
                             QLocale(QLocale::French, QLocale::France),
                             QLocale(QLocale::Arabic, QLocale::Egypt)};
  const velto::units::NumericFormatPolicy policies[] = {
      {velto::units::NumericNotation::Fixed, 3, false, true},
      {velto::units::NumericNotation::Fixed, 3, true, true},
      {velto::units::NumericNotation::Significant, 9, false, true},
      {velto::units::NumericNotation::Significant, 9, true, true},
      {velto::units::NumericNotation::Scientific, 6, false, true},
      {velto::units::NumericNotation::Scientific, 6, true, true},
  };
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-3, 9);
  for (const QLocale& locale : locales) {
    for (const velto::units::NumericFormatPolicy& policy : policies) {
      for (int round = 0; round < 60; ++round) {
        const double m = mantissa(random);
        const double x = m * std::pow(10.0, exponent(random));
        const QString text = velto::units::NumericText::format(x, locale, policy).value();
        const velto::units::NumericParseResult result =
            velto::units::NumericText::parse(text, locale, policy.groupSeparators, QString());
        ASSERT_EQ(velto::units::NumericParseStatus::Ok, result.status) << text.toStdString();
        // The text carries the value to its last written digit.
        const double tolerance =
            policy.notation == velto::units::NumericNotation::Fixed
                ? 0.5e-3
                : std::abs(x) *
                      std::pow(10.0, -(policy.precision -
                                       (policy.notation == velto::units::NumericNotation::Significant)));
        EXPECT_NEAR(x, *result.value, tolerance + 1e-300) << text.toStdString();
        const bool grouped = std::abs(x) >= 1000.0 &&
                             policy.notation != velto::units::NumericNotation::Scientific &&
                             policy.groupSeparators && text.contains(locale.groupSeparator());
        if (grouped) {
          EXPECT_EQ(velto::units::NumericParseStatus::Invalid,
                    velto::units::NumericText::parse(text, locale, false, QString()).status)
              << text.toStdString();
        }
      }
    }
  }
  // French groups with the narrow no-break space, Arabic writes its own digits.
  const velto::units::NumericFormatPolicy grouped{velto::units::NumericNotation::Fixed, 1, true, true};
  EXPECT_EQ(QStringLiteral("12\u202F345,6"), velto::units::NumericText::format(12345.6, locales[2], grouped));
  EXPECT_TRUE(velto::units::NumericText::format(5.0, locales[3], grouped)->contains(QChar(0x0665)));
}

}  // namespace
