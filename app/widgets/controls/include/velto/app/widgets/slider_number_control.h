#pragma once

// A slider bound to a number, and a control pairing that slider with a number box over
// one value the control holds. Every movement of the slider is an edit of the binding,
// committed at once; presentations that arrive during a drag are applied on release.

#include <velto/app/widgets/numeric_spin_box.h>

#include <QSlider>
#include <QWidget>

namespace velto::app {

class NumericSlider : public QSlider {
public:
  NumericSlider(NumericPropertyBinding& binding, QWidget* parent);
  ~NumericSlider() override;

  NumericSlider(const NumericSlider&) = delete;
  NumericSlider& operator=(const NumericSlider&) = delete;

  // Stores the presentation and number of divisions; unless the slider is held down,
  // applies them and shows the model value.
  void refresh(const NumericEditorPresentation& presentation, int steps);

  const NumericEditorPresentation& presentation() const { return presentation_; }
  double positionValue() const { return positionValue_; }

private:
  double valueAtPosition(int position) const;
  int positionOf(double value) const;
  void onMoved(int position);

  NumericPropertyBinding& binding_;
  NumericEditorPresentation presentation_;
  int steps_ = 1000;
  NumericEditorPresentation pendingPresentation_;
  int pendingSteps_ = 1000;
  double positionValue_ = 0.0;
};

class SliderNumberControl : public QWidget {
  Q_OBJECT

public:
  explicit SliderNumberControl(QWidget* parent = nullptr);
  ~SliderNumberControl() override;

  void setRange(double minimum, double maximum);
  void setSingleStep(double step);
  void setSliderStep(double step);  // value grid of the slider; 0 means none
  void setDecimals(int decimals);
  void setSuffix(const QString& suffix);
  void setValue(double value);  // emits nothing
  double value() const { return storedValue_; }
  void refreshControls();
  // True when the value was accepted; a slider value is snapped to the slider step.
  bool commitValue(double value, bool fromSlider);

  NumericSlider* slider() const { return slider_; }
  NumericDoubleSpinBox* numberBox() const { return numberBox_; }

signals:
  void valueChanged(double value);

private:
  NumericPropertyBinding makeBinding(bool fromSlider);
  void refreshNumberBox();

  double storedValue_ = 0.0;
  double sliderStep_ = 0.0;
  NumericEditorPresentation presentation_;
  NumericPropertyBinding numberBinding_;
  NumericPropertyBinding sliderBinding_;
  NumericSlider* slider_ = nullptr;
  NumericDoubleSpinBox* numberBox_ = nullptr;
};

}  // namespace velto::app
