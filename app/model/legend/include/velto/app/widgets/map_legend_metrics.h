#pragma once

// What a colour legend of the map shows, shared by the legend dock, the map's own legend and
// its labels: the palette names and colours, the table of legend metrics with their labels and
// unit quantities, and a metric's value range in the profile's display unit. Qt Core and Gui
// only, so that the map may use it without the widget libraries.

#include <velto/app/network_symbology_palette.h>
#include <velto/units/unit_presentation_context.h>

#include <QColor>
#include <QString>

#include <array>

namespace velto::app {

// The display name of a palette ("Cool/Warm"); Viridis for a value outside the enumeration.
QString networkSymbologyPaletteName(velto::app::NetworkSymbologyPalette palette);

// The palette's colour at a position from 0 to 1 (clamped; NaN counts as 0), reversed when
// flipped: neighbouring stops mixed linearly, channels rounded half away from zero.
QColor networkSymbologyInterpolatedRampColor(double position, velto::app::NetworkSymbologyPalette palette,
                                             bool flipped);

class MapLegendMetrics {
public:
  static constexpr int kindNode = 0;
  static constexpr int kindLink = 1;
  static constexpr int kindHeatmap = 2;
  static constexpr int linkRoughness = 3;

  struct Descriptor {
    int kind = 0;               // kindNode, kindLink or kindHeatmap
    int metric = 0;             // VisualNode, VisualLink or VisualHeatmap value
    int headlossFormula = 0;    // only the roughness variants differ
    const char* label = "";     // translated in the context "LiveUiText" where shown
    const char* quantity = "";  // unit quantity key; empty for dimensionless metrics
  };
  static const std::array<Descriptor, 40> descriptors;

  // The entry describing a legend's metric. The link roughness entry follows the network's
  // headloss formula (Darcy-Weisbach 1, Chezy-Manning 2, Hazen-Williams for any other value).
  // A metric without an entry gets the kind's "None" entry, failing that the table's first.
  static const Descriptor& descriptorFor(int kind, int metric, int headlossFormula);
};

struct MapLegendUnitRange {
  double minimum = 0.0;
  double maximum = 0.0;
  QString unitSymbol;  // empty when there is no unit
};

class MapLegendUnitPresentation {
public:
  // The range in the profile's display unit (long lengths in km or mi); the model values
  // with the canonical symbol when a conversion fails.
  static MapLegendUnitRange range(const velto::units::UnitPresentationContext& context,
                                  const MapLegendMetrics::Descriptor& descriptor, double minimum,
                                  double maximum);
};

}  // namespace velto::app
