#include <velto/units/unit_display_text.h>

#include <QHash>

#include <array>
#include <utility>

namespace velto::units {

namespace {

struct Replacement {
  const char16_t* from;
  const char16_t* to;
};

// Longer codes first, so that "mm2" becomes "mm²" and is not touched again by "m2".
constexpr std::array<Replacement, 21> symbol_replacements{{
    {u"kW.h", u"kWh"},
    {u"acre.ft", u"acre\u00B7ft"},
    {u"MUSgal", u"10\u2076 US gal"},
    {u"MImpgal", u"10\u2076 Imp gal"},
    {u"100.m", u"100 m"},
    {u"100.ft", u"100 ft"},
    {u"1000ft", u"1000 ft"},
    {u"mm2", u"mm\u00B2"},
    {u"cm2", u"cm\u00B2"},
    {u"in2", u"in\u00B2"},
    {u"ft2", u"ft\u00B2"},
    {u"m2", u"m\u00B2"},
    {u"mm3", u"mm\u00B3"},
    {u"cm3", u"cm\u00B3"},
    {u"in3", u"in\u00B3"},
    {u"ft3", u"ft\u00B3"},
    {u"m3", u"m\u00B3"},
    {u"ug", u"\u00B5g"},
    {u"uF", u"\u00B5F"},
    {u"kOhm", u"k\u03A9"},
    {u"Ohm", u"\u03A9"},
}};

constexpr std::array<char16_t, 10> superscript_digits{u'\u2070', u'\u00B9', u'\u00B2', u'\u00B3', u'\u2074',
                                                      u'\u2075', u'\u2076', u'\u2077', u'\u2078', u'\u2079'};
constexpr char16_t superscript_minus = u'\u207B';

bool isDigit(QChar character) {
  return character >= u'0' && character <= u'9';
}

// Replaces the exponent that starts at the caret at `caret`; returns the position
// after the inserted text, or after the caret when no exponent follows it.
qsizetype replaceExponent(QString& text, qsizetype caret) {
  qsizetype position = caret + 1;
  const bool negative = position < text.size() && text[position] == u'-';
  if (negative) {
    ++position;
  }
  const qsizetype firstDigit = position;
  while (position < text.size() && isDigit(text[position])) {
    ++position;
  }
  const bool exponent = position > firstDigit && (position == text.size() || text[position] == u'/');
  if (!exponent) {
    return caret + 1;
  }
  QString superscript;
  if (negative) {
    superscript += QChar(superscript_minus);
  }
  for (qsizetype digit = firstDigit; digit < position; ++digit) {
    superscript += QChar(superscript_digits[text[digit].unicode() - u'0']);
  }
  text.replace(caret, position - caret, superscript);
  return caret + superscript.size();
}

// The symbol of a unit code, rewritten.
QString rewrittenUnitSymbol(QString code) {
  if (code == u"deg") {
    return QStringLiteral("\u00B0");
  }
  if (code == u"millift") {
    return QStringLiteral("0.001 ft");
  }
  for (const Replacement& replacement : symbol_replacements) {
    code.replace(QString::fromUtf16(replacement.from), QString::fromUtf16(replacement.to));
  }
  qsizetype position = code.indexOf(u'^');
  while (position >= 0) {
    position = code.indexOf(u'^', replaceExponent(code, position));
  }
  return code;
}

}  // namespace

QString UnitDisplayText::symbol(QString code) {
  // Tables ask for the same few symbols for every number they show: each code is rewritten once
  // per thread and then looked up.
  thread_local QHash<QString, QString> made;
  const auto found = made.constFind(code);
  if (found != made.constEnd()) {
    return *found;
  }
  if (made.size() >= 512) {
    made.clear();  // a bound for callers that pass free texts
  }
  QString shown = rewrittenUnitSymbol(code);
  made.insert(std::move(code), shown);
  return shown;
}

QString UnitDisplayText::quantity(std::string_view key) {
  QString text = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
  text.replace(u'_', u' ');
  if (!text.isEmpty()) {
    text[0] = text[0].toUpper();
  }
  text.replace(QStringLiteral("Darcy weisbach"), QStringLiteral("Darcy\u2013Weisbach"));
  text.replace(QStringLiteral("Hazen williams"), QStringLiteral("Hazen\u2013Williams"));
  text.replace(QStringLiteral("Chezy manning"), QStringLiteral("Ch\u00E9zy\u2013Manning"));
  if (text == u"Pressure head") {
    return QStringLiteral("Pressure / pressure head");
  }
  text.replace(QStringLiteral("First order"), QStringLiteral("First-order"));
  text.replace(QStringLiteral("Zero order"), QStringLiteral("Zero-order"));
  text.replace(QStringLiteral("100m"), QStringLiteral("100 m"));
  return text;
}

}  // namespace velto::units
