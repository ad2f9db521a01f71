/*
 * Checks how one value is kept in step between a slider with whole positions and a number box. A
 * position stands for its share of the range, so tests compute the expected position from the
 * range and compare both widgets. A signal spy tells changes made by the user, which are reported,
 * from values set by code, which are not.
 */
#include <velto/app/widgets/slider_number_control.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using velto::app::SliderNumberControl;

TEST(SliderNumberControlTest, ANewControl) {
  SliderNumberControl control;
  EXPECT_EQ(0.0, control.value());
  EXPECT_EQ(0, control.slider()->minimum());
  EXPECT_EQ(1000, control.slider()->maximum());
  EXPECT_EQ(0, control.slider()->value());
  EXPECT_EQ(1, control.slider()->singleStep());
  EXPECT_EQ(10, control.slider()->pageStep());
  EXPECT_EQ(2, control.numberBox()->decimals());
  EXPECT_EQ(1.0, control.numberBox()->maximum());
}

// The zoom speed of the map settings: 0.1 to 1.5 in steps of 0.05, slider grid 0.01.
struct SpeedControl {
  SliderNumberControl control;
  // Declared after the control it listens to, and connected before the constructor body runs. The
  // setValue() call below would therefore be counted if it emitted.
  QSignalSpy changes{&control, &SliderNumberControl::valueChanged};
  SpeedControl() {
    control.setRange(0.1, 1.5);
    control.setSingleStep(0.05);
    control.setSliderStep(0.01);
    control.setDecimals(2);
    control.setSuffix("x");
    control.setValue(1.0);
  }
};

TEST(SliderNumberControlTest, PositionStepsAndSilentSetValue) {
  SpeedControl f;
  // (1.0 - 0.1) / 1.4 * 1000 is 642.86, rounded to 643.
  EXPECT_EQ(643, f.control.slider()->value());
  // The slider step of 0.01 is 7.14 positions of 1000 over 1.4, rounded up to 8.
  EXPECT_EQ(8, f.control.slider()->singleStep());
  EXPECT_EQ(10, f.control.slider()->pageStep());
  EXPECT_EQ(0, f.changes.count());
}

TEST(SliderNumberControlTest, ADragSnapsToTheGridEmitsOnceAndAppliesPresentationsOnRelease) {
  SpeedControl f;
  QSlider* slider = f.control.slider();
  slider->setSliderDown(true);
  slider->setSliderPosition(500);  // reported through sliderMoved and actionTriggered
  // Position 500 is half of 1.4 above 0.1, which is 0.8. The exact comparison requires the snapped
  // value to be the same double as the literal.
  EXPECT_EQ(0.8, f.control.value());
  ASSERT_EQ(1, f.changes.count());
  EXPECT_EQ(0.8, f.changes.at(0).at(0).toDouble());
  EXPECT_EQ("0.8x", f.control.numberBox()->findChild<QLineEdit*>()->text());

  f.control.setRange(0.0, 2.0);  // arrives mid-drag
  // The new range waits while the slider is held down, so the handle does not jump under the
  // user's hand.
  EXPECT_EQ(0.1, f.control.slider()->presentation().minimum);
  EXPECT_EQ(500, slider->sliderPosition());
  slider->setSliderDown(false);
  EXPECT_EQ(0.0, f.control.slider()->presentation().minimum);
  EXPECT_EQ(400, slider->value());  // 0.8 of 0 to 2
  EXPECT_EQ(1, f.changes.count());
}

TEST(SliderNumberControlTest, KeyStepsOfTheSliderCommit) {
  SpeedControl f;
  f.control.slider()->setFocus();
  QTest::keyClick(f.control.slider(), Qt::Key_Right);  // 8 positions of 1000 over 1.4
  // 643 + 8 is 651, which stands for 1.0114 and snaps to 1.01 on the grid.
  EXPECT_DOUBLE_EQ(1.01, f.control.value());
  EXPECT_EQ(1, f.changes.count());
}

TEST(SliderNumberControlTest, TypedNumbersMoveTheSliderAndOutOfRangeIsRefused) {
  SpeedControl f;
  f.control.show();
  QLineEdit* line = f.control.numberBox()->findChild<QLineEdit*>();
  line->selectAll();
  QTest::keyClicks(f.control.numberBox(), "0.456");
  QTest::keyClick(f.control.numberBox(), Qt::Key_Return);
  EXPECT_EQ(0.45, f.control.value());  // the box takes two decimals only
  // (0.45 - 0.1) / 1.4 * 1000 is 250.
  EXPECT_EQ(250, f.control.slider()->value());
  EXPECT_EQ(1, f.changes.count());
  // A value above 1.5 is refused outright, not pulled back to the limit, and nothing is emitted.
  EXPECT_FALSE(f.control.commitValue(1.6, false));
  EXPECT_EQ(1, f.changes.count());
}

TEST(SliderNumberControlTest, DegenerateRangesAndValuesOutsideTheRange) {
  SliderNumberControl control;
  QSignalSpy changes(&control, &SliderNumberControl::valueChanged);
  // Equal bounds leave nothing to slide over: the slider is disabled with a single position, and
  // the box accepts just that number.
  control.setRange(1, 1);
  EXPECT_FALSE(control.slider()->isEnabled());
  EXPECT_EQ(0, control.slider()->maximum());
  EXPECT_EQ(1.0, control.numberBox()->minimum());
  EXPECT_EQ(1.0, control.numberBox()->maximum());
  // With reversed bounds the lower one wins and serves as the maximum too.
  control.setRange(2, 1);
  EXPECT_EQ(2.0, control.numberBox()->maximum());

  control.setRange(0, 1);
  // The control keeps the 5 it was given, while the slider and the box show the nearest end of
  // their range.
  control.setValue(5);
  EXPECT_EQ(5.0, control.value());
  EXPECT_EQ(1000, control.slider()->value());
  EXPECT_EQ(1.0, control.numberBox()->value());
  EXPECT_EQ(0, changes.count());
}

}  // namespace
