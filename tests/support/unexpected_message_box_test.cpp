#include "unexpected_message_box.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// Runs the event loop for `span`.
void runEventsFor(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(span, &loop, &QEventLoop::quit);
  loop.exec();
}

// The hang it is for: a box run modally that nobody answers. It ends within the patience, and the
// failure names the box.
TEST(UnexpectedMessageBox, AnUnansweredBoxFailsTheTestWithItsTextAndReturns) {
  const UnexpectedMessageBoxGuard guard(100ms);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Private draft editing blocked"),
                  QStringLiteral("Another copy holds the draft."), QMessageBox::Ok);
  QElapsedTimer waited;
  waited.start();
  EXPECT_NONFATAL_FAILURE(box.exec(), "\"Private draft editing blocked\": Another copy holds the draft.");
  EXPECT_LT(waited.elapsed(), 20000);
  EXPECT_FALSE(box.isVisible());
}

// A box a test answers, at once or later within the patience, and one shown again after its first
// showing was answered, are left alone; so is a box that is not modal.
TEST(UnexpectedMessageBox, AnsweredAndModelessBoxesAreLeftAlone) {
  const UnexpectedMessageBoxGuard guard(300ms);
  QMessageBox box(QMessageBox::Information, QStringLiteral("Saved"), QStringLiteral("Done."),
                  QMessageBox::Ok);
  QTimer::singleShot(0, &box, [&box] { box.accept(); });
  EXPECT_EQ(box.exec(), int(QDialog::Accepted));
  runEventsFor(200ms);
  QTimer::singleShot(200, &box, [&box] { box.accept(); });
  EXPECT_EQ(box.exec(), int(QDialog::Accepted));
  QMessageBox modeless(QMessageBox::Information, QStringLiteral("Note"), QStringLiteral("Left open."));
  modeless.setModal(false);
  modeless.show();
  runEventsFor(700ms);
  EXPECT_TRUE(modeless.isVisible());
}

}  // namespace
}  // namespace velto::test
