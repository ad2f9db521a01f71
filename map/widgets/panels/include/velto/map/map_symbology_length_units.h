#pragma once

// The display unit of world-space symbol sizes (icons, junctions, pipes): the active profile's
// unit for distances, which sizes stored in metres are shown in.

#include <QString>

namespace velto::units {
class UnitPresentationContext;
}

namespace velto::map {

struct MapSymbologyLengthUnits {
  QString symbol = QStringLiteral("m");
  double unitsPerMeter = 1.0;  // display units in one metre
  int decimalPlaces = 0;

  // Metres whenever the context's distance unit is empty, not a length the catalogue offers
  // for distances, or has no usable scale.
  static MapSymbologyLengthUnits forContext(const velto::units::UnitPresentationContext& context);
};

}  // namespace velto::map
