#include <QApplication>

#include "qt_thread_exit.h"
#include "unexpected_message_box.h"

#include <gtest/gtest.h>
#include <cstdlib>

// Test main for widget tests: a QApplication on the offscreen platform unless a
// platform is chosen (gtest_discover_tests runs this without a display).
int main(int argc, char** argv) {
  velto::test::waitForQtThreadsAtExit();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  const velto::test::UnexpectedMessageBoxGuard unanswered;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
