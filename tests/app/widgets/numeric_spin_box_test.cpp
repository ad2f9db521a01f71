/*
 * Drives a NumericDoubleSpinBox in a real window with key, wheel and focus events and checks what
 * reaches the model and which text stays in the line edit. The fixture's setter records each
 * attempt and, unless it refuses, stores the value and refreshes the box while the commit is still
 * running. Return, loss of focus and steps on an idle box commit; Escape drops the edit and shows
 * the current model value. A changed model or presentation is taken up through refresh, which an
 * open edit holds back until it ends.
 */
#include <velto/app/widgets/numeric_spin_box.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using velto::app::NumericDoubleSpinBox;
using velto::app::NumericEditorPresentation;
using velto::app::NumericEditState;
using velto::app::NumericPropertyBinding;

// A model value shown unchanged in the unit "u", in a window with a second field that takes
// the focus away.
class SpinBoxFixture : public ::testing::Test {
protected:
  void SetUp() override {
    binding.getter = [this] { return model; };
    binding.setter = [this](double v) {
      writes.push_back(v);
      if (refuse) {
        return false;
      }
      model = v;
      box->refresh(presentation);  // the model's change signal refreshes the editor
      return true;
    };
    const auto identity = [](double v, const QByteArray& key) -> std::optional<double> {
      return key == "u" ? std::optional<double>(v) : std::nullopt;
    };
    binding.toDisplay = identity;
    binding.fromDisplay = identity;
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    // The tests read binding.state after driving the box, so the box has to work on this object
    // and not on a copy.
    box = new NumericDoubleSpinBox(binding, window.get());
    other = new QLineEdit(window.get());
    layout->addWidget(box);
    layout->addWidget(other);
    presentation.unitKey = "u";
    presentation.suffix = QStringLiteral(" u");
    presentation.minimum = -100;
    presentation.maximum = 100;
    presentation.decimals = 2;
    ASSERT_TRUE(box->refresh(presentation));
    window->show();
    window->activateWindow();
    // Focus events need an active window; without them the commits on loss of focus would not
    // happen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    box->setFocus(Qt::TabFocusReason);
  }

  QString text() const { return box->findChild<QLineEdit*>()->text(); }
  void typeText(const QString& typed) {
    // Selects the suffix too. The box puts it back after typing, so typing 42 reads "42 u".
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, typed);
  }

  std::optional<double> model = 10.0;
  bool refuse = false;
  std::vector<double> writes;
  NumericPropertyBinding binding;
  NumericEditorPresentation presentation;
  // Declared after binding, so it is destroyed first and takes the box, its child, with it while
  // the binding still exists.
  std::unique_ptr<QWidget> window;
  NumericDoubleSpinBox* box = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(SpinBoxFixture, ReturnCommitsOnceAndShowsTheModel) {
  EXPECT_EQ("10 u", text());
  typeText("12.3");
  EXPECT_EQ(NumericEditState::Edited, binding.state);
  QTest::keyClick(box, Qt::Key_Return);
  // One entry also shows that the refresh inside the setter did not start a second commit.
  EXPECT_EQ(std::vector<double>{12.3}, writes);
  EXPECT_EQ(NumericEditState::Idle, binding.state);
  EXPECT_EQ("12.3 u", text());
}

TEST_F(SpinBoxFixture, EscapeShowsTheModelAndWritesNothing) {
  typeText("55");
  model = 20.0;  // changed underneath
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(NumericEditState::Idle, binding.state);
  // Escape has to read the model anew: the edit began at 10, and no refresh announced the 20.
  EXPECT_EQ("20 u", text());
}

// What must keep the typed text while an edit is open.
TEST_F(SpinBoxFixture, TypedTextSurvivesRefreshFocusVisibilityAndLanguage) {
  struct Case {
    const char* name;
    std::function<void()> disturb;
  };
  const Case cases[] = {
      {"model refresh",
       [this] {
         model = 30.0;
         box->refresh(presentation);
       }},
      {"refused focus loss",
       [this] {
         refuse = true;
         other->setFocus(Qt::MouseFocusReason);
       }},
      // Hiding moves the focus away, which commits: a refused commit keeps the edit open.
      {"hide and show",
       [this] {
         refuse = true;
         box->hide();
         box->show();
       }},
      {"language change",
       [this] {
         QEvent change(QEvent::LanguageChange);
         QApplication::sendEvent(box, &change);
       }},
  };
  for (const Case& c : cases) {
    model = 10.0;
    refuse = false;
    // The model is reset first, because cancelling shows its current value. Without the cancel,
    // the edit left open by the row before would carry into this one.
    box->cancelEdit();
    box->setFocus(Qt::TabFocusReason);
    typeText("42");
    c.disturb();
    EXPECT_EQ("42 u", text()) << c.name;
    EXPECT_NE(NumericEditState::Idle, binding.state) << c.name;
  }
  // The last edit began at 10 while the model holds 10: a focus loss commits it.
  refuse = false;
  box->setFocus(Qt::TabFocusReason);
  other->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(42.0, model);
}

TEST_F(SpinBoxFixture, CommitAfterAModelChangeWritesNothingAndKeepsTheText) {
  typeText("42");
  model = 30.0;
  // The refresh leaves the edit's baseline at 10, so Return finds 30 in the model and writes
  // nothing.
  box->refresh(presentation);
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ("42 u", text());
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ("30 u", text());
}

TEST_F(SpinBoxFixture, UnusableTextIsNotCommitted) {
  // A lone minus is a possible start of a number, as the minimum is -100, but it has no value to
  // write. Return and loss of focus are both tried.
  typeText("-");
  QTest::keyClick(box, Qt::Key_Return);
  other->setFocus(Qt::MouseFocusReason);
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ("- u", text());
  EXPECT_EQ(NumericEditState::Edited, binding.state);
}

TEST_F(SpinBoxFixture, StepsWhileIdleWriteAtOnce) {
  struct Case {
    double model;
    int key;
    std::optional<double> written;
  };
  presentation.minimum = 0;
  presentation.maximum = 10;
  // A step is 1 and Page Down takes ten of them, so the results are cut to the range: 9.5 + 1 =
  // 10.5 writes 10, and 5 - 10 = -5 writes 0.
  const Case cases[] = {
      {5.0, Qt::Key_Up, 6.0},
      {12.0, Qt::Key_Down, std::nullopt},  // outside the range: the box shows 10, the model is 12
      {9.5, Qt::Key_Up, 10.0},             // beyond the maximum writes the maximum
      {5.0, Qt::Key_PageDown, 0.0},
  };
  for (const Case& c : cases) {
    model = c.model;
    writes.clear();
    ASSERT_TRUE(box->refresh(presentation));
    QTest::keyClick(box, Qt::Key(c.key));
    EXPECT_EQ(c.written ? std::vector<double>{*c.written} : std::vector<double>{}, writes) << c.model;
    EXPECT_EQ(NumericEditState::Idle, binding.state);
  }
}

TEST_F(SpinBoxFixture, WheelStepsCommitEach) {
  const QPoint centre = box->rect().center();
  for (int turn = 0; turn < 2; ++turn) {
    // An angle of 120 is one notch. The second turn writes 12 only if it starts from the 11 the
    // first one stored.
    QWheelEvent wheel(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
  }
  EXPECT_EQ((std::vector<double>{11.0, 12.0}), writes);
}

TEST_F(SpinBoxFixture, RefusedIdleStepStaysPendingUntilEscape) {
  refuse = true;
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(std::vector<double>{11.0}, writes);
  EXPECT_EQ(NumericEditState::Edited, binding.state);
  // The text shows the model's 10 again while the refused 11 stays pending in the binding.
  EXPECT_EQ("10 u", text());
  QTest::keyClick(box, Qt::Key_Return);  // tries again
  EXPECT_EQ((std::vector<double>{11.0, 11.0}), writes);
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(NumericEditState::Idle, binding.state);
}

TEST_F(SpinBoxFixture, InvalidPresentationsAndMissingValues) {
  NumericEditorPresentation bad = presentation;
  bad.minimum = 200;
  EXPECT_FALSE(box->refresh(bad));
  bad = presentation;
  bad.singleStep = 0;
  EXPECT_FALSE(box->refresh(bad));
  bad = presentation;
  bad.decimals = 324;
  EXPECT_FALSE(box->refresh(bad));
  EXPECT_EQ(presentation.minimum, box->presentation().minimum);  // not even stored
  EXPECT_EQ(100.0, box->maximum());

  model.reset();
  // Without a model value and without an open edit there is nothing to show, so the box is
  // disabled.
  EXPECT_FALSE(box->refresh(presentation));
  EXPECT_FALSE(box->isEnabled());
  model = 3.0;
  EXPECT_TRUE(box->refresh(presentation));
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ("3 u", text());
}

TEST_F(SpinBoxFixture, RefreshDuringAnEditIsAppliedAfterEscape) {
  typeText("42");
  NumericEditorPresentation wider = presentation;
  wider.maximum = 500;
  wider.suffix = QStringLiteral(" v");
  // Returns true although nothing changes yet: the new range and suffix wait until the edit ends.
  EXPECT_TRUE(box->refresh(wider));
  EXPECT_EQ("42 u", text());
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(500.0, box->maximum());
  EXPECT_EQ("10 v", text());
}

TEST_F(SpinBoxFixture, TrailingZerosAreDropped) {
  model = 0.10;
  box->refresh(presentation);
  EXPECT_EQ("0.1 u", text());
  model = 3.0;
  box->refresh(presentation);
  EXPECT_EQ("3 u", text());
  // With no decimals the text has no point, so cutting zeros blindly would turn 100 into 1.
  presentation.decimals = 0;
  model = 1200.0;
  box->refresh(presentation);
  EXPECT_EQ("100 u", text());  // clamped to the maximum, zeros before the point kept
}

}  // namespace

namespace {

// Installed on its own line edit, the box consumes Return and Escape there.
TEST_F(SpinBoxFixture, TheLineEditFilterCommitsAndCancels) {
  QLineEdit* line = box->findChild<QLineEdit*>();
  line->installEventFilter(box);
  typeText("33");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Returning true keeps the key from the line edit; false, as for the digit below, lets it
  // through.
  EXPECT_TRUE(box->eventFilter(line, &enter));
  EXPECT_EQ(std::vector<double>{33.0}, writes);
  typeText("44");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  EXPECT_TRUE(box->eventFilter(line, &escape));
  EXPECT_EQ("33 u", text());
  QKeyEvent other(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier);
  EXPECT_FALSE(box->eventFilter(line, &other));
  EXPECT_FALSE(box->eventFilter(box, &escape));  // only its own line edit
}

}  // namespace
