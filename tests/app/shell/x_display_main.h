#pragma once

// The main of a test program whose windows are real X windows when an X server is there
// (xvfb-run) and offscreen ones otherwise.

#include <QApplication>
#include <QByteArray>

#include "qt_thread_exit.h"
#include "unexpected_message_box.h"

#include <gtest/gtest.h>

#include <unistd.h>

inline int runTestsOnTheDisplay(int argc, char** argv) {
  // The X keyboard library hands strndup a buffer without a terminating zero, which AddressSanitizer's
  // strict string checks report although the read stays within the given length: on an X server the
  // program runs again without those checks.
  const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
  if (!qEnvironmentVariableIsEmpty("DISPLAY") && sanitizerOptions.contains("strict_string_checks=1")) {
    QByteArray relaxed = sanitizerOptions;
    relaxed.replace("strict_string_checks=1", "strict_string_checks=0");
    qputenv("ASAN_OPTIONS", relaxed);
    execv("/proc/self/exe", argv);
  }
  velto::test::waitForQtThreadsAtExit();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  QApplication application(argc, argv);
  const velto::test::UnexpectedMessageBoxGuard unanswered;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
