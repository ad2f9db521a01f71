#pragma once

// The two statistics of a hydraulic run that carry a unit (maximum head error in metres, maximum
// flow change in cubic metres per hour) as text in the display units of a unit context.

#include <velto/units/unit_presentation_context.h>

#include <QString>

namespace velto::app {

class SimulationStatisticsUnits {
public:
  // The symbol of the display unit of head (`head`) or flow.
  static QString selectedUnit(const velto::units::UnitPresentationContext& context, bool head);
  // The canonical value in the display unit, without unit; "—" when it cannot be shown.
  static QString format(const velto::units::UnitPresentationContext& context, bool head, double value);
  // format, a space and the unit symbol; just "—" when format gives "—".
  static QString formatWithUnit(const velto::units::UnitPresentationContext& context, bool head,
                                double value);
  // "—", what the statistics show for a value that cannot be shown.
  static QString noValue();
};

}  // namespace velto::app
