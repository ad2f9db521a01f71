// Feeds arbitrary UTF-8 to the reader of typed numbers under the shipped languages, with
// and without group separators and with a suffix. Nothing may crash, a status other than
// Ok carries no value, Ok carries a finite one, and a number written by the formatter
// reads back.

#include <velto/units/numeric_text.h>

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                    QLocale(QLocale::French, QLocale::France),
                                    QLocale(QLocale::Arabic, QLocale::Egypt)};
  if (size == 0) {
    return 0;
  }
  const QLocale& locale = locales[data[0] % 4];
  const bool grouping = (data[0] & 4) != 0;
  const QString suffix = (data[0] & 8) != 0 ? QStringLiteral("\u00A0m\u00B3/h") : QString();
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const velto::units::NumericParseResult result =
      velto::units::NumericText::parse(text, locale, grouping, suffix);
  check((result.status == velto::units::NumericParseStatus::Ok) == result.value.has_value());
  if (result.value) {
    check(std::isfinite(*result.value));
    const velto::units::NumericFormatPolicy policy{velto::units::NumericNotation::Significant, 17, grouping,
                                                   false};
    const QString written = velto::units::NumericText::format(result.value, locale, policy).value();
    const velto::units::NumericParseResult again =
        velto::units::NumericText::parse(written + suffix, locale, grouping, suffix);
    check(again.status == velto::units::NumericParseStatus::Ok && *again.value == *result.value);
  }
  return 0;
}
