/*
 * Implements sliders whose tool tips show the current value, the range and the default, and which
 * return to the default on a right click. Positions are plain integers; a scale, where there is
 * one, affects the displayed text only. A change of value rebuilds the tool tip through
 * valueChanged, while a constructor builds the first one by hand because it connects last. Two of
 * the sliders reserve position 0 for Off, and the junction slider also keeps a dead zone next to
 * it.
 */
#include <velto/map/map_symbology_sliders.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

namespace velto::map {

namespace {

const char* const kMonitorContext = "MapMonitorMenuWidget";
// The one template in the two contexts of the scaled sliders.
const char* const kMonitorSliderTemplate = QT_TRANSLATE_NOOP(
    "MapMonitorMenuWidget", "%1\nCurrent: %2%3\nRange: %4%3 to %5%3\nDefault: %6%3\nRight-click to reset.");
const char* const kMapSliderTemplate = QT_TRANSLATE_NOOP(
    "MapSymbologySlider", "%1\nCurrent: %2%3\nRange: %4%3 to %5%3\nDefault: %6%3\nRight-click to reset.");

QString fixed(double value, int decimals) {
  return QString::number(value, 'f', decimals);
}

// A right press resets instead of moving the handle; true when the event was taken.
bool resetOnRightPress(QSlider* slider, QMouseEvent* event, int defaultPosition) {
  if (event->button() != Qt::RightButton) {
    return false;
  }
  // Goes through setValue, so listeners hear of the reset as they would of a drag, and hear
  // nothing if the slider is already at its default.
  slider->setValue(defaultPosition);
  event->accept();
  return true;
}

}  // namespace

ScaledSymbologySlider::ScaledSymbologySlider(const char* context, const char* templateText,
                                             bool translateDescription, int minimum, int maximum,
                                             int defaultValue_, const QString& description_,
                                             const QString& suffix_, QWidget* parent, double scale_,
                                             int decimals_)
    : QSlider(Qt::Horizontal, parent),
      defaultValue(defaultValue_),
      description(description_),
      suffix(suffix_),
      scale(scale_),
      decimals(decimals_),
      context_(context),
      templateText_(templateText),
      translateDescription_(translateDescription) {
  // The range comes first because setValue clamps to it: a new slider ends at 99, so a default of
  // 150 would be cut short.
  setRange(minimum, maximum);
  setValue(defaultValue);
  connect(this, &QAbstractSlider::valueChanged, this, &ScaledSymbologySlider::updateToolTip);
  updateToolTip();
}

void ScaledSymbologySlider::updateToolTip() {
  // With the flag set, the description is source text that is looked up at each call and so
  // follows the language. Otherwise the caller has already translated it and must replace it when
  // the language changes.
  const QString text = translateDescription_
                           ? QCoreApplication::translate(context_, description.toUtf8().constData())
                           : description;
  setToolTip(QCoreApplication::translate(context_, templateText_)
                 .arg(text, fixed(value() * scale, decimals), suffix, fixed(minimum() * scale, decimals),
                      fixed(maximum() * scale, decimals), fixed(defaultValue * scale, decimals)));
}

void ScaledSymbologySlider::mousePressEvent(QMouseEvent* event) {
  if (!resetOnRightPress(this, event, defaultValue)) {
    QSlider::mousePressEvent(event);
  }
}

// Covers the keyboard's menu key as well. After a right click the press has already reset the
// slider, so this second reset changes nothing.
void ScaledSymbologySlider::contextMenuEvent(QContextMenuEvent* event) {
  setValue(defaultValue);
  event->accept();
}

SymbologySlider::SymbologySlider(int minimum, int maximum, int defaultValue_, const QString& description_,
                                 const QString& suffix_, QWidget* parent, double scale_, int decimals_)
    : ScaledSymbologySlider(kMonitorContext, kMonitorSliderTemplate, true, minimum, maximum, defaultValue_,
                            description_, suffix_, parent, scale_, decimals_) {}

// The tool tip is finished text, so it has to be composed again for the new language.
void SymbologySlider::changeEvent(QEvent* event) {
  ScaledSymbologySlider::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    updateToolTip();
  }
}

MapSymbologySlider::MapSymbologySlider(int minimum, int maximum, int defaultValue_,
                                       const QString& description_, const QString& suffix_, QWidget* parent,
                                       double scale_, int decimals_)
    : ScaledSymbologySlider("MapSymbologySlider", kMapSliderTemplate, false, minimum, maximum, defaultValue_,
                            description_, suffix_, parent, scale_, decimals_) {}

// Position 0 is Off, positions 1 to 3 form the detent, and sizes start at position 4. The range
// must be set before the default, since positionForSize reads maximum().
JunctionSizeSlider::JunctionSizeSlider(int minimumSize_, int maximumSize_, int defaultSize_,
                                       const QString& description_, const QString& suffix_, QWidget* parent,
                                       double scale_, int decimals_)
    : QSlider(Qt::Horizontal, parent) {
  const bool wasBlocked = blockSignals(true);
  minimumSize = minimumSize_;
  maximumSize = maximumSize_;
  defaultSize = defaultSize_;
  offDetent = 3;
  description = description_;
  suffix = suffix_;
  scale = scale_;
  decimals = decimals_;
  setRange(0, positionMaximum());
  setSingleStep(1);
  setPageStep(1);
  setValue(positionForSize(defaultSize));
  updateToolTip();
  blockSignals(wasBlocked);
  connect(this, &QAbstractSlider::valueChanged, this, &JunctionSizeSlider::snapOutOfDetent);
}

// Maps a size to a slider position, with anything below 1 meaning Off. For a minimum size of 2,
// size 2 gives 2 + 3 - 2 + 1 = 4 and size 10 gives 12. The inner max keeps the upper bound from
// falling below the lower one, which std::clamp requires.
int JunctionSizeSlider::positionForSize(int size) const {
  if (size < 1) {
    return 0;
  }
  return std::clamp(size + offDetent - minimumSize + 1, offDetent + 1, std::max(offDetent + 1, maximum()));
}

void JunctionSizeSlider::updateToolTip() {
  // The suffix is joined here rather than in the template because Off must appear without a unit.
  const QString current = isOff() ? QCoreApplication::translate("MapMonitorMenuWidget", "Off")
                                  : fixed(sizeSteps() * scale, decimals) + suffix;
  setToolTip(
      QCoreApplication::translate("MapMonitorMenuWidget",
                                  "%1\nThe far-left detent is Off; crossing it snaps between Off and the "
                                  "minimum useful size.\nCurrent: %2\nActive range: %3%5 to %4%5\nDefault: "
                                  "%6%5\nRight-click to reset.")
          .arg(QCoreApplication::translate(kMonitorContext, description.toUtf8().constData()), current,
               fixed(minimumSize * scale, decimals), fixed(maximumSize * scale, decimals), suffix,
               fixed(defaultSize * scale, decimals)));
}

// A position inside the detent never stays: it falls back to Off, which emits valueChanged again.
void JunctionSizeSlider::snapOutOfDetent() {
  if (value() > 0 && value() <= offDetent) {
    // The slot is entered again with 0, skips this branch and refreshes the tool tip, so the outer
    // call can return at once.
    setValue(0);
    return;
  }
  updateToolTip();
}

void JunctionSizeSlider::mousePressEvent(QMouseEvent* event) {
  // The default is kept as a size and has to be converted, as positions are shifted by the detent.
  if (!resetOnRightPress(this, event, positionForSize(defaultSize))) {
    QSlider::mousePressEvent(event);
  }
}

void JunctionSizeSlider::contextMenuEvent(QContextMenuEvent* event) {
  setValue(positionForSize(defaultSize));
  event->accept();
}

void JunctionSizeSlider::changeEvent(QEvent* event) {
  QSlider::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    updateToolTip();
  }
}

FlowDirectionSizeSlider::FlowDirectionSizeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  // Position 0 is Off, which leaves 19 active positions, as many as there are whole pixels from 6
  // to 24 in the tool tip.
  setRange(0, 19);
  setSingleStep(1);
  setPageStep(1);
  setValue(kDefaultPosition);
  connect(this, &QAbstractSlider::valueChanged, this, &FlowDirectionSizeSlider::updateToolTip);
  updateToolTip();
}

void FlowDirectionSizeSlider::updateToolTip() {
  const QString current = value() == 0 ? QCoreApplication::translate("MapMonitorMenuWidget", "Off")
                                       : QStringLiteral("%1 px").arg(sizePixels());
  // The range and the default are written out in this text, so they must be edited along with the
  // slider's limits and kDefaultPosition.
  setToolTip(
      QCoreApplication::translate("MapMonitorMenuWidget",
                                  "Controls the flow-direction arrow size for the current simulation "
                                  "timestep.\nThe far-left detent is Off; moving one step right snaps "
                                  "directly to the minimum useful size.\nCurrent: %1\nActive range: 6 px "
                                  "to 24 px\nDefault: 10 px\nRight-click to reset.")
          .arg(current));
}

void FlowDirectionSizeSlider::mousePressEvent(QMouseEvent* event) {
  if (!resetOnRightPress(this, event, kDefaultPosition)) {
    QSlider::mousePressEvent(event);
  }
}

void FlowDirectionSizeSlider::contextMenuEvent(QContextMenuEvent* event) {
  setValue(kDefaultPosition);
  event->accept();
}

void FlowDirectionSizeSlider::changeEvent(QEvent* event) {
  QSlider::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    updateToolTip();
  }
}

}  // namespace velto::map
