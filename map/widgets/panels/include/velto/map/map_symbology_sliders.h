#pragma once

// The size sliders of the map side panels. Each keeps a tool tip with its purpose, its current
// value with unit, its range and its default, and jumps back to its default on a right click.
// They add no signals: users listen to QAbstractSlider::valueChanged. A user that changes the
// fields later does so with the slider's signals blocked, then sets the range and the position
// and calls updateToolTip().

#include <QSlider>
#include <QString>

class QContextMenuEvent;
class QEvent;
class QMouseEvent;

namespace velto::map {

// Value = position × scale over the slider's own range. The tool tip's template (a source text
// of `context`) is translated there; the description too when `translateDescription`.
class ScaledSymbologySlider : public QSlider {
  Q_OBJECT

public:
  int defaultValue = 0;
  QString description;
  QString suffix;  // with its leading blank: " px", " m", " %"
  double scale = 1.0;
  int decimals = 0;

  void updateToolTip();

protected:
  ScaledSymbologySlider(const char* context, const char* templateText, bool translateDescription, int minimum,
                        int maximum, int defaultValue, const QString& description, const QString& suffix,
                        QWidget* parent, double scale, int decimals);

  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  const char* context_;
  const char* templateText_;
  bool translateDescription_;
};

// The monitor symbology panel's slider: its description is a source text of the
// "MapMonitorMenuWidget" context, and it follows language changes.
class SymbologySlider final : public ScaledSymbologySlider {
  Q_OBJECT

public:
  SymbologySlider(int minimum, int maximum, int defaultValue, const QString& description,
                  const QString& suffix, QWidget* parent, double scale = 1.0, int decimals = 0);

protected:
  void changeEvent(QEvent* event) override;
};

// The navigation panel's twin: its description is shown as given (already translated by the
// owner), and its tool tip is rebuilt only when its value changes or the owner asks.
class MapSymbologySlider final : public ScaledSymbologySlider {
  Q_OBJECT

public:
  MapSymbologySlider(int minimum, int maximum, int defaultValue, const QString& description,
                     const QString& suffix, QWidget* parent, double scale = 1.0, int decimals = 0);
};

// A size slider with an Off detent at its left end: positions 0 .. offDetent mean Off (a
// position inside the detent falls back to 0 at once), offDetent + 1 is minimumSize, the last
// position maximumSize. Sizes are in steps; shown values are steps × scale.
class JunctionSizeSlider final : public QSlider {
  Q_OBJECT

public:
  int minimumSize = 1;
  int maximumSize = 1;
  int defaultSize = 1;
  int offDetent = 3;
  QString description;  // source text of the "MapMonitorMenuWidget" context
  QString suffix;
  double scale = 1.0;
  int decimals = 0;

  JunctionSizeSlider(int minimumSize, int maximumSize, int defaultSize, const QString& description,
                     const QString& suffix, QWidget* parent, double scale = 1.0, int decimals = 0);

  // The last position: maximumSize + offDetent − minimumSize + 1.
  int positionMaximum() const { return maximumSize + offDetent - minimumSize + 1; }
  // The position showing `size` steps: 0 below 1, else clamped into the active positions.
  int positionForSize(int size) const;
  bool isOff() const { return value() <= offDetent; }
  // The size in steps of the current position; 0 when Off.
  int sizeSteps() const { return isOff() ? 0 : value() - offDetent + minimumSize - 1; }

  void updateToolTip();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void snapOutOfDetent();
};

// The flow-direction arrow size: position 0 is Off, position p > 0 means p + 5 pixels (6 to 24).
class FlowDirectionSizeSlider final : public QSlider {
  Q_OBJECT

public:
  static constexpr int kDefaultPosition = 5;
  static constexpr int kPixelOffset = 5;

  explicit FlowDirectionSizeSlider(QWidget* parent = nullptr);

  // 0 for Off, else the arrow size in pixels.
  int sizePixels() const { return value() == 0 ? 0 : value() + kPixelOffset; }
  void updateToolTip();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
};

}  // namespace velto::map
