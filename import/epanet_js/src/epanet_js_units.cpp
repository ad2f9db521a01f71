/*
 * Converts hydraulic and water-quality quantities, given as a number plus a free-text unit, into
 * the fixed units m3/h, m, m3, mm, hours and metres of head. Unit text first passes through
 * normalizedUnit, and the resulting key is compared with short lists of accepted spellings; a key
 * in no list gives an empty optional, not a guessed factor. The static AnyMagnitude functions do
 * the arithmetic, and the public wrappers pass their result through held, which drops overflow.
 * The flow unit also decides whether a project counts as metric or foot-based, which sets the
 * default roughness unit and the pressure unit of emitters. Nothing here keeps state between
 * calls.
 */
#include <velto/epanet_js/epanet_js_units.h>

#include <velto/units/units.h>

#include <QHash>

#include <cmath>

namespace velto::epanet_js {

namespace {

constexpr double kEpanetJsFootM = 0.3048;
constexpr double kEpanetJsCubicFootM3 = 0.3048 * 0.3048 * 0.3048;
constexpr double kEpanetJsUsGallonM3 = 0.003785411784;
constexpr double kEpanetJsImperialGallonM3 = 0.00454609;
// An acre-foot is 43560 cubic feet, so this is 43560 times kEpanetJsCubicFootM3 and the two must
// stay consistent.
constexpr double kEpanetJsAcreFootM3 = 1233.4818375475202;

bool unitKeyIn(const QString& key, std::initializer_list<const char*> keys) {
  for (const char* candidate : keys) {
    if (key == QLatin1String(candidate)) {
      return true;
    }
  }
  return false;
}

}  // namespace

QString EpanetJsUnits::normalizedUnit(const QString& unit) {
  const QString trimmed = unit.trimmed();
  // Megalitres and million gallons are matched before lowercasing, because the capital M carries
  // the meaning. Lowercased, "ML/d" would become "ml/d", which reads as millilitres per day and is
  // in none of the flow lists.
  if (trimmed == QLatin1String("Ml/d") || trimmed == QLatin1String("ML/d")) {
    return QStringLiteral("mld");
  }
  if (trimmed == QLatin1String("Mgal/d") || trimmed == QLatin1String("MGal/d")) {
    return QStringLiteral("mgd");
  }
  // Case, inner spaces and the superscript three are levelled out, so "M³ / H" ends up as "m^3/h".
  // The "^3" and plain "3" spellings stay distinct, which is why the lists below name both.
  QString key = trimmed.toLower();
  key.remove(QLatin1Char(' '));
  key.replace(QChar(0x00B3), QStringLiteral("^3"));
  return key;
}

// The result may be infinite for huge input; flowToM3PerH filters that. An accepted spelling added
// here also has to go into flowUnitUsesMetricLength or flowUnitUsesFootLength, which between them
// list every unit handled below.
static std::optional<double> flowToM3PerHAnyMagnitude(double value, const QString& unit) {
  const QString key = EpanetJsUnits::normalizedUnit(unit);
  if (unitKeyIn(key, {"m^3/h", "m3/h", "cmh"})) {
    return value;
  }
  if (unitKeyIn(key, {"m^3/s", "m3/s", "cms"})) {
    return value * 3600.0;
  }
  if (unitKeyIn(key, {"l/s", "lps"})) {
    return value * 3.6;
  }
  if (unitKeyIn(key, {"l/min", "lpm"})) {
    return value * 0.06;
  }
  if (unitKeyIn(key, {"m^3/d", "m3/d", "cmd"})) {
    return value / 24.0;
  }
  // One megalitre per day is 1000 m3 in 24 hours, hence 41.667 m3/h.
  if (key == QLatin1String("mld")) {
    return value * 41.666666666666664;
  }
  if (unitKeyIn(key, {"ft^3/s", "ft3/s", "cfs"})) {
    return value * kEpanetJsCubicFootM3 * 3600.0;
  }
  // A gallon without a prefix is taken as the US gallon; the imperial one needs the "im" prefix
  // further down.
  if (unitKeyIn(key, {"gpm", "gal/min", "usgal/min"})) {
    return value * kEpanetJsUsGallonM3 * 60.0;
  }
  // For 1 mgd this gives 1000000 * 0.003785411784 / 24, about 157.73 m3/h.
  if (key == QLatin1String("mgd")) {
    return (value * 1000000.0) * kEpanetJsUsGallonM3 / 24.0;
  }
  if (unitKeyIn(key, {"imgd", "imgal/d"})) {
    return (value * 1000000.0) * kEpanetJsImperialGallonM3 / 24.0;
  }
  if (unitKeyIn(key, {"acft/d", "acre-ft/d", "afd"})) {
    return value * kEpanetJsAcreFootM3 / 24.0;
  }
  return std::nullopt;
}

static std::optional<double> lengthToMAnyMagnitude(double value, const QString& unit) {
  const QString key = EpanetJsUnits::normalizedUnit(unit);
  if (unitKeyIn(key, {"m", "meter", "metre"})) {
    return value;
  }
  if (unitKeyIn(key, {"ft", "foot", "feet"})) {
    return value * kEpanetJsFootM;
  }
  return std::nullopt;
}

static std::optional<double> volumeToM3AnyMagnitude(double value, const QString& unit) {
  const QString key = EpanetJsUnits::normalizedUnit(unit);
  if (unitKeyIn(key, {"m^3", "m3"})) {
    return value;
  }
  if (unitKeyIn(key, {"ft^3", "ft3"})) {
    return value * kEpanetJsCubicFootM3;
  }
  if (unitKeyIn(key, {"gal", "usgal"})) {
    return value * kEpanetJsUsGallonM3;
  }
  return std::nullopt;
}

// Metres and feet are accepted besides mm, cm and inches, so a diameter of 0.3 with unit "m"
// becomes 300 mm.
static std::optional<double> diameterToMmAnyMagnitude(double value, const QString& unit) {
  const QString key = EpanetJsUnits::normalizedUnit(unit);
  if (unitKeyIn(key, {"mm", "millimeter", "millimetre"})) {
    return value;
  }
  if (key == QLatin1String("cm")) {
    return value * 10.0;
  }
  if (unitKeyIn(key, {"in", "inch", "inches"})) {
    return value * 25.4;
  }
  if (unitKeyIn(key, {"m", "meter", "metre"})) {
    return value * 1000.0;
  }
  if (unitKeyIn(key, {"ft", "foot", "feet"})) {
    return value * kEpanetJsFootM * 1000.0;
  }
  return std::nullopt;
}

bool EpanetJsUnits::flowUnitUsesMetricLength(const QString& flowUnit) {
  return unitKeyIn(normalizedUnit(flowUnit), {"l/s", "lps", "l/min", "lpm", "mld", "m^3/h", "m3/h", "cmh",
                                              "m^3/d", "m3/d", "cmd", "m^3/s", "m3/s", "cms"});
}

// Imperial gallons and acre-feet per day belong to the foot group, following the EPANET convention
// that the flow unit selects the unit system for the other quantities. This list and the metric
// one share no key, so the order in which callers test them does not matter.
bool EpanetJsUnits::flowUnitUsesFootLength(const QString& flowUnit) {
  return unitKeyIn(normalizedUnit(flowUnit), {"cfs", "ft^3/s", "ft3/s", "gpm", "gal/min", "usgal/min", "mgd",
                                              "imgd", "imgal/d", "acft/d", "acre-ft/d", "afd"});
}

// An unknown flow unit gives an empty string, which darcyRoughnessToMm then fails to match and
// turns into an empty result.
QString EpanetJsUnits::inferredDarcyRoughnessUnit(const QString& flowUnit) {
  if (flowUnitUsesMetricLength(flowUnit)) {
    return QStringLiteral("mm");
  }
  if (flowUnitUsesFootLength(flowUnit)) {
    return QStringLiteral("millift");
  }
  return {};
}

static std::optional<double> darcyRoughnessToMmAnyMagnitude(double value, const QString& roughnessUnit,
                                                            const QString& flowUnit) {
  // A stated roughness unit wins; the flow unit is consulted only when the roughness unit is
  // blank.
  const QString unit =
      roughnessUnit.trimmed().isEmpty() ? EpanetJsUnits::inferredDarcyRoughnessUnit(flowUnit) : roughnessUnit;
  const QString key = EpanetJsUnits::normalizedUnit(unit);
  if (unitKeyIn(key, {"mm", "millimeter", "millimetre"})) {
    return value;
  }
  // A thousandth of a foot is 0.3048 mm, so the foot-to-metre factor serves unchanged: 0.5 millift
  // becomes 0.1524 mm.
  if (unitKeyIn(key, {"millift", "millifeet", "milli-ft", "0.001ft"})) {
    return value * kEpanetJsFootM;
  }
  if (unitKeyIn(key, {"ft", "foot", "feet"})) {
    return (value * kEpanetJsFootM) * 1000.0;
  }
  return std::nullopt;
}

// Returns a factor and not a converted value, because reaction coefficients need it raised to a
// power that depends on the reaction order.
std::optional<double> EpanetJsUnits::chemicalConcentrationScaleToMgPerL(const QString& unit) {
  const QString key = EpanetJsUnits::normalizedUnit(unit);
  if (key == QLatin1String("mg/l")) {
    return 1.0;
  }
  // The micro sign U+00B5 and the Greek letter mu U+03BC look alike but are different characters,
  // so both are compared next to the plain "u".
  if (key == QLatin1String("ug/l") || key == QString(QChar(0x00B5)) + QLatin1String("g/l") ||
      key == QString(QChar(0x03BC)) + QLatin1String("g/l")) {
    return 0.001;
  }
  return std::nullopt;
}

static std::optional<double> waterAgeToHoursAnyMagnitude(double value, const QString& unit) {
  const QString key = EpanetJsUnits::normalizedUnit(unit);
  if (unitKeyIn(key, {"h", "hr", "hrs", "hour", "hours"})) {
    return value;
  }
  if (unitKeyIn(key, {"min", "minute", "minutes"})) {
    return value / 60.0;
  }
  if (unitKeyIn(key, {"s", "sec", "second", "seconds"})) {
    return value / 3600.0;
  }
  if (unitKeyIn(key, {"d", "day", "days"})) {
    return value * 24.0;
  }
  return std::nullopt;
}

static std::optional<double> pressureToHeadMAnyMagnitude(double value, const QString& unit,
                                                         double specificGravity) {
  const QString key = EpanetJsUnits::normalizedUnit(unit);
  if (unitKeyIn(key, {"m", "mwc", "mh2o"})) {
    return value;
  }
  if (unitKeyIn(key, {"ft", "fwc", "ftwc", "feet"})) {
    return value * kEpanetJsFootM;
  }
  // Keys are lowercase by now, while the units library is handed "kPa", so the spelling is mapped
  // back here.
  const char* serviceUnit = key == QLatin1String("psi")   ? "psi"
                            : key == QLatin1String("kpa") ? "kPa"
                            : key == QLatin1String("bar") ? "bar"
                                                          : nullptr;
  // Specific gravity matters just for true pressure units. Metres and feet of head have already
  // returned above and are accepted whatever its value.
  if (serviceUnit == nullptr || !std::isfinite(specificGravity) || specificGravity <= 0.0) {
    return std::nullopt;
  }
  return velto::units::convert("pressure_head", value, serviceUnit, "m", specificGravity);
}

// An emitter discharges C * p^n, so changing the pressure unit scales C by the head factor to the
// power n. With 2 l/s per m^0.5 the flow factor is 3.6 and the head factor 1, giving 7.2 in m3/h
// per m^0.5.
static std::optional<double> emitterCoefficientToCanonicalAnyMagnitude(double coefficient, double exponent,
                                                                       const QString& flowUnit,
                                                                       double specificGravity) {
  if (!std::isfinite(coefficient) || coefficient < 0.0 || !std::isfinite(exponent) || exponent <= 0.0) {
    return std::nullopt;
  }
  // Zero is zero in any unit, so it passes even when the flow unit is unknown.
  if (coefficient == 0.0) {
    return 0.0;
  }
  QString pressureUnit;
  if (EpanetJsUnits::flowUnitUsesFootLength(flowUnit)) {
    pressureUnit = QStringLiteral("psi");
  } else if (EpanetJsUnits::flowUnitUsesMetricLength(flowUnit)) {
    pressureUnit = QStringLiteral("m");
  } else {
    return std::nullopt;
  }
  // Converting 1.0 yields the bare factor, which relies on both conversions being pure scalings
  // without an offset.
  const std::optional<double> flowFactor = flowToM3PerHAnyMagnitude(1.0, flowUnit);
  const std::optional<double> headFactor = pressureToHeadMAnyMagnitude(1.0, pressureUnit, specificGravity);
  if (!flowFactor || !headFactor || !std::isfinite(*headFactor) || *headFactor <= 0.0) {
    return std::nullopt;
  }
  // An extreme exponent can push the power to zero or infinity, and dividing by it would then give
  // a meaningless coefficient.
  const double p = std::pow(*headFactor, exponent);
  if (!std::isfinite(p) || p <= 0.0) {
    return std::nullopt;
  }
  return coefficient * *flowFactor / p;
}

namespace {

// A finite value whose conversion leaves the range of a double (1e308 l/s is +inf m3/h) is no
// value, as a value that is not finite is: the caller refuses it in its own words, naming the
// entity and the field.
std::optional<double> held(std::optional<double> value) {
  return value && std::isfinite(*value) ? value : std::nullopt;
}

}  // namespace

std::optional<double> EpanetJsUnits::flowToM3PerH(double value, const QString& unit) {
  return held(flowToM3PerHAnyMagnitude(value, unit));
}

std::optional<double> EpanetJsUnits::lengthToM(double value, const QString& unit) {
  return held(lengthToMAnyMagnitude(value, unit));
}

std::optional<double> EpanetJsUnits::volumeToM3(double value, const QString& unit) {
  return held(volumeToM3AnyMagnitude(value, unit));
}

std::optional<double> EpanetJsUnits::diameterToMm(double value, const QString& unit) {
  return held(diameterToMmAnyMagnitude(value, unit));
}

std::optional<double> EpanetJsUnits::darcyRoughnessToMm(double value, const QString& roughnessUnit,
                                                        const QString& flowUnit) {
  return held(darcyRoughnessToMmAnyMagnitude(value, roughnessUnit, flowUnit));
}

std::optional<double> EpanetJsUnits::waterAgeToHours(double value, const QString& unit) {
  return held(waterAgeToHoursAnyMagnitude(value, unit));
}

std::optional<double> EpanetJsUnits::pressureToHeadM(double value, const QString& unit,
                                                     double specificGravity) {
  return held(pressureToHeadMAnyMagnitude(value, unit, specificGravity));
}

std::optional<double> EpanetJsUnits::emitterCoefficientToCanonical(double coefficient, double exponent,
                                                                   const QString& flowUnit,
                                                                   double specificGravity) {
  return held(emitterCoefficientToCanonicalAnyMagnitude(coefficient, exponent, flowUnit, specificGravity));
}

}  // namespace velto::epanet_js
