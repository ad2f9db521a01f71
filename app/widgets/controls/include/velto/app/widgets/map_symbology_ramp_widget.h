#pragma once

// One colour legend of the map: a ramp of the chosen palette between a minimum and a maximum
// in display units, with ticks and value labels, a title written into the group box that
// holds it, a floating swatch with the colour and value under the pointer, and a menu to
// choose or flip the palette.

#include <velto/app/widgets/map_legend_metrics.h>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace velto::app {

class GroupBoxCollapsible;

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
  velto::app::NetworkSymbologyPalette palette = velto::app::NetworkSymbologyPalette::Viridis;
  bool flipped = false;
  velto::app::NetworkSymbologyPalette defaultPalette = velto::app::NetworkSymbologyPalette::Viridis;
  bool defaultFlipped = false;
  std::function<void(velto::app::NetworkSymbologyPalette, bool)> paletteSelectedHandler;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void choosePalette(velto::app::NetworkSymbologyPalette chosen, bool chosenFlipped, bool alwaysApply);
};

}  // namespace velto::app
