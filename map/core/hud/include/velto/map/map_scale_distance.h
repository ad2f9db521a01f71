#pragma once

// Ground lengths in metres as text in the user's display units: the distance a scale bar shows
// and the HUD's length readouts. The text carries the profile's unit code ("m", "km", "ft",
// "mi"), numbers are written in the context's locale.

#include <QString>

namespace velto::units {
class UnitPresentationContext;
}

namespace velto::map {

struct MapScaleDistance {
  double metres = 0.0;  // 0 when no distance was chosen
  QString label;        // empty when no distance was chosen

  // The largest 1, 2, 3 or 5 times a power of ten, in the display unit, not above maxMetres.
  static MapScaleDistance forMaximumDistance(double maxMetres,
                                             const velto::units::UnitPresentationContext& context);
};

struct MapHudLengthUnits {
  // A horizontal distance or a vertical offset; "—" when it cannot be shown.
  static QString format(double metres, const velto::units::UnitPresentationContext& context, bool horizontal);
};

}  // namespace velto::map
