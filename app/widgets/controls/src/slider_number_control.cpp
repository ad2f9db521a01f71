/*
 * Pairs a slider with a number box on one stored double, each editor working through its own
 * binding to it. A user's edit in either one ends in commitValue, which checks the value, snaps a
 * slider value to the slider step, stores it, updates the other editor and then emits
 * valueChanged. Setters called by the program refresh the editors without that signal. While the
 * slider is held down, a new range waits for the release.
 */
#include <velto/app/widgets/slider_number_control.h>

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace velto::app {

namespace {

// The last test refuses a span that overflows: -1e308 to 1e308 is finite at both ends, but the
// difference is infinite and no position could be worked out from it.
bool rangeUsable(const NumericEditorPresentation& presentation) {
  return std::isfinite(presentation.minimum) && std::isfinite(presentation.maximum) &&
         presentation.maximum > presentation.minimum &&
         std::isfinite(presentation.maximum - presentation.minimum);
}

}  // namespace

NumericSlider::NumericSlider(NumericPropertyBinding& binding, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), binding_(binding) {
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this] { refresh(pendingPresentation_, pendingSteps_); });
  connect(this, &QAbstractSlider::sliderMoved, this, [this](int position) { onMoved(position); });
  // Keyboard and page steps come this way. Qt has moved sliderPosition() by then but not yet
  // value(), so the handler reads the position.
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { onMoved(sliderPosition()); });
}

NumericSlider::~NumericSlider() = default;

double NumericSlider::valueAtPosition(int position) const {
  const double minimum = presentation_.minimum;
  return minimum + static_cast<double>(position) / steps_ * (presentation_.maximum - minimum);
}

int NumericSlider::positionOf(double value) const {
  const double minimum = presentation_.minimum;
  const double maximum = presentation_.maximum;
  const double clamped = std::min(std::max(value, minimum), maximum);
  return static_cast<int>(std::round((clamped - minimum) / (maximum - minimum) * steps_));
}

void NumericSlider::refresh(const NumericEditorPresentation& presentation, int steps) {
  if (steps < 1 || !rangeUsable(presentation)) {
    return;
  }
  pendingPresentation_ = presentation;
  pendingSteps_ = steps;
  if (isSliderDown()) {
    return;
  }
  presentation_ = presentation;
  steps_ = steps;
  std::optional<double> display;
  if (const std::optional<double> model = binding_.getter(); model && std::isfinite(*model)) {
    display = binding_.toDisplay(*model, presentation_.unitKey);
  }
  const QSignalBlocker blocker(this);
  if (!display || !std::isfinite(*display)) {
    setEnabled(false);
    return;
  }
  setEnabled(true);
  setRange(0, steps_);
  const int position = positionOf(*display);
  setValue(position);
  // The value the position stands for, not the stored one: 0.1234 in 0 to 1 with 1000 steps sits
  // at 123, so this becomes 0.123.
  positionValue_ = valueAtPosition(position);
}

// Each move is a whole edit of its own, begun, committed and cleared, so none is left open between
// moves.
void NumericSlider::onMoved(int position) {
  if (binding_.state != NumericEditState::Idle || !std::isfinite(positionValue_)) {
    return;
  }
  if (!binding_.beginEdit(presentation_.unitKey, positionValue_)) {
    return;
  }
  binding_.userEdited(valueAtPosition(position));
  binding_.commit();
  binding_.clearEdit();
  if (!isSliderDown()) {
    // Puts the handle where the stored value is, which after snapping or a refused commit can
    // differ from the position asked for.
    refresh(pendingPresentation_, pendingSteps_);
    return;
  }
  const QSignalBlocker blocker(this);
  setSliderPosition(position);
  positionValue_ = valueAtPosition(position);
}

SliderNumberControl::SliderNumberControl(QWidget* parent)
    : QWidget(parent), numberBinding_(makeBinding(false)), sliderBinding_(makeBinding(true)) {
  presentation_.maximum = 1.0;
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  slider_ = new NumericSlider(sliderBinding_, this);
  numberBox_ = new NumericDoubleSpinBox(numberBinding_, this);
  numberBox_->setKeyboardTracking(false);
  numberBox_->setMinimumWidth(96);
  layout->addWidget(slider_, 1);
  layout->addWidget(numberBox_, 0);
  refreshControls();
}

SliderNumberControl::~SliderNumberControl() {
  // Both editors refer to the bindings, which are members destroyed after this body.
  delete slider_;
  delete numberBox_;
}

NumericPropertyBinding SliderNumberControl::makeBinding(bool fromSlider) {
  NumericPropertyBinding binding;
  binding.getter = [this]() -> std::optional<double> { return storedValue_; };
  binding.setter = [this, fromSlider](double value) { return commitValue(value, fromSlider); };
  const auto identity = [](double value, const QByteArray&) -> std::optional<double> { return value; };
  binding.toDisplay = identity;
  binding.fromDisplay = identity;
  return binding;
}

void SliderNumberControl::setRange(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
    return;
  }
  // A reversed range collapses onto the minimum: 5 to 2 becomes 5 to 5, which refreshControls
  // shows as a disabled slider. The stored value is not clamped.
  maximum = std::max(maximum, minimum);
  if (!std::isfinite(maximum - minimum)) {
    return;
  }
  presentation_.minimum = minimum;
  presentation_.maximum = maximum;
  refreshControls();
}

void SliderNumberControl::setSingleStep(double step) {
  if (!std::isfinite(step) || step <= 0.0) {
    return;
  }
  presentation_.singleStep = step;
  refreshControls();
}

void SliderNumberControl::setSliderStep(double step) {
  if (!std::isfinite(step) || step < 0.0) {
    return;
  }
  sliderStep_ = step;
  refreshControls();
}

void SliderNumberControl::setDecimals(int decimals) {
  presentation_.decimals = std::clamp(decimals, 0, 323);
  refreshControls();
}

void SliderNumberControl::setSuffix(const QString& suffix) {
  presentation_.suffix = suffix;
  refreshControls();
}

void SliderNumberControl::refreshNumberBox() {
  numberBinding_.clearEdit();
  numberBox_->dropPendingText();
  if (!numberBox_->isReadOnly()) {
    numberBox_->refresh(numberBox_->presentation());
  }
}

void SliderNumberControl::setValue(double value) {
  if (!std::isfinite(value)) {
    return;
  }
  storedValue_ = value;
  refreshNumberBox();
  sliderBinding_.clearEdit();
  refreshControls();
}

void SliderNumberControl::refreshControls() {
  if (presentation_.isValid()) {
    numberBox_->refresh(presentation_);
  }
  // NumericSlider::refresh returns early for an empty range, so that case is set here.
  if (presentation_.minimum == presentation_.maximum) {
    const QSignalBlocker blocker(slider_);
    slider_->setRange(0, 0);
    slider_->setEnabled(false);
    return;
  }
  slider_->refresh(presentation_, 1000);
  const double ratio = sliderStep_ / (presentation_.maximum - presentation_.minimum) * 1000.0;
  // A step of 0.25 in 0 to 10 makes 25 positions; a step of 0 makes 1, with a page of 10. The
  // clamp also keeps a huge ratio within int.
  const int single = static_cast<int>(std::clamp(std::ceil(ratio), 1.0, 1000.0));
  slider_->setSingleStep(single);
  slider_->setPageStep(std::max(single, 10));
}

bool SliderNumberControl::commitValue(double value, bool fromSlider) {
  if (!std::isfinite(value) || value < presentation_.minimum || value > presentation_.maximum) {
    return false;
  }
  // Snapping counts from the minimum: in 1 to 10 with step 5, the value 9 gives k = 1.6, rounds to
  // 2 and would land on 11, so it is clamped to 10.
  if (fromSlider && sliderStep_ > 0.0) {
    const double k = (value - presentation_.minimum) / sliderStep_;
    if (!std::isfinite(k)) {
      return false;
    }
    value = std::clamp(presentation_.minimum + sliderStep_ * std::round(k), presentation_.minimum,
                       presentation_.maximum);
  }
  if (value == storedValue_) {
    return true;
  }
  storedValue_ = value;
  if (fromSlider) {
    refreshNumberBox();
  } else {
    sliderBinding_.clearEdit();
    refreshControls();
  }
  emit valueChanged(value);
  return true;
}

}  // namespace velto::app
