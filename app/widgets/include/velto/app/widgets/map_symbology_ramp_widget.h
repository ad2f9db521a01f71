#pragma once

// One colour legend of the map: a ramp of the chosen palette between a minimum and a maximum
// in display units, with ticks and value labels, a title written into the group box that
// holds it, a floating swatch with the colour and value under the pointer, and a menu to
// choose or flip the palette. Also the legend metric table and the display range of a metric,
// which the map's own legend and labels share.

#include <velto/app/network_symbology_palette.h>
#include <velto/units/unit_presentation_context.h>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;

namespace velto::app {

class GroupBoxCollapsible;

// The display name of a palette ("Cool/Warm"); Viridis for a value outside the enumeration.
QString networkSymbologyPaletteName(NetworkSymbologyPalette palette);

// The palette's colour at a position from 0 to 1 (clamped), reversed when flipped.
QColor networkSymbologyInterpolatedRampColor(double position, NetworkSymbologyPalette palette, bool flipped);

class MapLegendMetrics {
public:
  struct Descriptor {
    int kind = 0;               // 0 node legend, 1 link legend, 2 heat-map legend
    int metric = 0;             // VisualNode, VisualLink or VisualHeatmap value
    int headlossFormula = 0;    // only the roughness variants differ
    const char* label = "";     // translated in the context "LiveUiText" where shown
    const char* quantity = "";  // unit quantity key; empty for dimensionless metrics
  };
  static const std::array<Descriptor, 40> descriptors;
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
  static MapLegendUnitRange range(const UnitPresentationContext& context,
                                  const MapLegendMetrics::Descriptor& descriptor, double minimum,
                                  double maximum);
};

class MapSymbologyHoverSwatch : public QWidget {
public:
  explicit MapSymbologyHoverSwatch(QWidget* parent);
  ~MapSymbologyHoverSwatch() override;

  QColor color;
  QString text;

protected:
  void paintEvent(QPaintEvent* event) override;
};

class MapSymbologyRampWidget : public QWidget {
public:
  MapSymbologyRampWidget(QWidget* hoverHost, GroupBoxCollapsible* groupBox, const char* legendName,
                         const char* legendTitle);
  ~MapSymbologyRampWidget() override;

  MapSymbologyRampWidget(const MapSymbologyRampWidget&) = delete;
  MapSymbologyRampWidget& operator=(const MapSymbologyRampWidget&) = delete;

  QSize sizeHint() const override { return {220, 54}; }

  void refreshTitle();
  void updateToolTip();
  void showHoverSwatch(double position, bool uniform);
  void hideHoverSwatch();
  void showPaletteMenu();
  static QString formatValue(double value);
  void drawTicksAndLabels(QPainter& painter, const QRectF& ramp, const QColor& textColor, bool uniform);

  // Equal within a relative 1e-12 after adding 1 to each value.
  static bool isUniform(double minimum, double maximum);
  // The number of labels (7, 5 or 3) that fit under a ramp of this width.
  int fittingTickCount(double rampWidth, const QFontMetricsF& metrics) const;
  QRectF rampRect() const;
  MapSymbologyHoverSwatch* hoverSwatchWidget() const { return hoverSwatch.data(); }

  // Set directly by the legend dock (see the class comment for who refreshes what).
  double rangeMinimum = 0.0;
  double rangeMaximum = 0.0;
  GroupBoxCollapsible* groupBox;
  const char* legendName;
  const char* legendTitle;
  const MapLegendMetrics::Descriptor* descriptor = nullptr;
  QString unitSymbol;
  QWidget* hoverHost;
  QPointer<MapSymbologyHoverSwatch> hoverSwatch;
  NetworkSymbologyPalette palette = NetworkSymbologyPalette::Viridis;
  bool flipped = false;
  NetworkSymbologyPalette defaultPalette = NetworkSymbologyPalette::Viridis;
  bool defaultFlipped = false;
  std::function<void(NetworkSymbologyPalette, bool)> paletteSelectedHandler;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void choosePalette(NetworkSymbologyPalette chosen, bool chosenFlipped, bool alwaysApply);
};

}  // namespace velto::app
