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
  NumericParseStatus status;
  std::optional<double> value;
};

TEST(NumericTextParseTest, StatusesOfTypedTexts) {
  const ParseCase cases[] = {
      {"  12.5 m3/h ", false, "m3/h", NumericParseStatus::Ok, 12.5},
      {"12.5 M3/H", false, "m3/h", NumericParseStatus::Invalid, std::nullopt},
      {" m3/h ", false, "m3/h", NumericParseStatus::Empty, std::nullopt},
      {"   ", false, "", NumericParseStatus::Empty, std::nullopt},
      {"Inf", false, "", NumericParseStatus::NonFinite, std::nullopt},
      {"-INFINITY", false, "", NumericParseStatus::NonFinite, std::nullopt},
      {"+inf", false, "", NumericParseStatus::NonFinite, std::nullopt},
      {"nAn", false, "", NumericParseStatus::NonFinite, std::nullopt},
      {"1\u221E", false, "", NumericParseStatus::NonFinite, std::nullopt},
      {"1e400", false, "", NumericParseStatus::OutOfRange, std::nullopt},
      {"-1e400", false, "", NumericParseStatus::OutOfRange, std::nullopt},
      {"abc", false, "", NumericParseStatus::Invalid, std::nullopt},
      {"12,345.6", false, "", NumericParseStatus::Invalid, std::nullopt},
      {"12,345.6", true, "", NumericParseStatus::Ok, 12345.6},
      {"-0.25", false, "", NumericParseStatus::Ok, -0.25},
      {"1e-3", false, "", NumericParseStatus::Ok, 0.001},
      {"7" + kNbsp + "m", false, kNbsp + "m", NumericParseStatus::Ok, 7.0},
  };
  for (const ParseCase& c : cases) {
    const NumericParseResult result = NumericText::parse(c.text, kEnglish, c.grouping, c.suffix);
    EXPECT_EQ(c.status, result.status) << c.text.toStdString();
    EXPECT_EQ(c.value, result.value) << c.text.toStdString();
  }
}

TEST(NumericTextParseTest, SuffixIsANoBreakSpaceAndTheSymbol) {
  EXPECT_TRUE(NumericText::suffix(QString()).isNull());
  EXPECT_EQ(kNbsp + "m", NumericText::suffix("m"));
  EXPECT_EQ(kNbsp + "m\u00B3/h", NumericText::suffix("m3/h"));
  EXPECT_EQ(kNbsp + "\u00B0", NumericText::suffix("deg"));
}

// Formatting and reading back round-trip to the policy's precision in every language the
// interface ships: German commas, French narrow no-break space groups, Arabic-Indic digits.
TEST(NumericTextParseTest, FormatThenParseRoundTripsInEveryLocaleAndNotation) {
  const QLocale locales[] = {kEnglish, QLocale(QLocale::German, QLocale::Germany),
                             QLocale(QLocale::French, QLocale::France),
                             QLocale(QLocale::Arabic, QLocale::Egypt)};
  const NumericFormatPolicy policies[] = {
      {NumericNotation::Fixed, 3, false, true},       {NumericNotation::Fixed, 3, true, true},
      {NumericNotation::Significant, 9, false, true}, {NumericNotation::Significant, 9, true, true},
      {NumericNotation::Scientific, 6, false, true},  {NumericNotation::Scientific, 6, true, true},
  };
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-3, 9);
  for (const QLocale& locale : locales) {
    for (const NumericFormatPolicy& policy : policies) {
      for (int round = 0; round < 60; ++round) {
        const double x = mantissa(random) * std::pow(10.0, exponent(random));
        const QString text = NumericText::format(x, locale, policy).value();
        const NumericParseResult result = NumericText::parse(text, locale, policy.groupSeparators, QString());
        ASSERT_EQ(NumericParseStatus::Ok, result.status) << text.toStdString();
        // The text carries the value to its last written digit.
        const double tolerance =
            policy.notation == NumericNotation::Fixed
                ? 0.5e-3
                : std::abs(x) *
                      std::pow(10.0, -(policy.precision - (policy.notation == NumericNotation::Significant)));
        EXPECT_NEAR(x, *result.value, tolerance + 1e-300) << text.toStdString();
        const bool grouped = std::abs(x) >= 1000.0 && policy.notation != NumericNotation::Scientific &&
                             policy.groupSeparators && text.contains(locale.groupSeparator());
        if (grouped) {
          EXPECT_EQ(NumericParseStatus::Invalid, NumericText::parse(text, locale, false, QString()).status)
              << text.toStdString();
        }
      }
    }
  }
  // French groups with the narrow no-break space, Arabic writes its own digits.
  const NumericFormatPolicy grouped{NumericNotation::Fixed, 1, true, true};
  EXPECT_EQ(QStringLiteral("12\u202F345,6"), NumericText::format(12345.6, locales[2], grouped));
  EXPECT_TRUE(NumericText::format(5.0, locales[3], grouped)->contains(QChar(0x0665)));
}

}  // namespace
