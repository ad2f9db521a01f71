/*
 * Works out how a length held in metres is displayed: symbol, factor and decimals follow the
 * context's distance unit, or that of the quantity it inherits from. If the unit is missing, is
 * metres or fails a check, the default-constructed result is returned.
 */
#include <velto/map/map_symbology_length_units.h>
#include <velto/units/unit_presentation_context.h>
#include <velto/units/units.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace velto::map {

namespace {

// The catalogue must still list metres for distances, else sizes in metres have no meaning here.
bool distanceListsMetres() {
  for (const auto& field : velto::units::unit_fields) {
    if (field.key != "distance") {
      continue;
    }
    // The added semicolons make the search match whole entries: ";m;km;" contains ";m;", whereas
    // ";mm;km;" does not.
    const std::string units = ";" + std::string(field.allowedUnits) + ";";
    return units.find(";m;") != std::string::npos;
  }
  return false;
}

double unitScale(const std::string& code) {
  for (const auto& entry : velto::units::unit_scales) {
    if (entry.code == code) {
      return entry.factor;
    }
  }
  return 0.0;
}

}  // namespace

MapSymbologyLengthUnits MapSymbologyLengthUnits::forContext(
    const velto::units::UnitPresentationContext& context) {
  MapSymbologyLengthUnits result;
  QString unit = context.unit(QStringLiteral("distance"));
  if (unit.isEmpty()) {
    const auto inherited = velto::units::inheritedUnitQuantity("distance");
    if (!inherited.empty()) {
      unit = context.unit(QString::fromLatin1(inherited.data(), qsizetype(inherited.size())));
    }
  }
  if (unit.isEmpty() || unit == u"m") {
    return result;
  }
  const std::string code = unit.toStdString();
  if (!distanceListsMetres() || !velto::units::isAllowedUnit("distance", code)) {
    return result;
  }
  const double scale = unitScale(code);
  // Zero is what unitScale returns for an unknown code, so it is tested before the division.
  if (scale == 0.0 || !std::isfinite(1.0 / scale) || 1.0 / scale <= 0.0) {
    return result;
  }
  result.symbol = unit;
  result.unitsPerMeter = 1.0 / scale;
  if (result.unitsPerMeter == 1.0) {
    result.decimalPlaces = 0;
  } else if (result.unitsPerMeter > 1.0) {
    result.decimalPlaces = 1;
  } else {
    // Small factors need more decimals: a unit of 2000 metres gives 0.0005, whose negative
    // logarithm 3.3 rounds up to 4, plus one makes 5.
    result.decimalPlaces = std::clamp(int(std::ceil(-std::log10(result.unitsPerMeter))) + 1, 1, 9);
  }
  return result;
}

}  // namespace velto::map
