#pragma once

// Shared by the tests of the GUI settings: a fresh in-memory GUI store per test,
// or (for the tests of the store on disk) a private scratch home for the
// process; and a capture of log lines.

#include "qt_printers.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <ostream>
#include <utility>

namespace velto::test {

// Points HOME, the XDG folders, LOCALAPPDATA and APPDATA of this process at a
// fresh scratch folder, so that no test touches the real user's settings. Each
// settings test program calls it before main, through a static initialiser
// (later calls with the same store do nothing): the GUI store is opened once
// per process and stays on that folder. With usableStore false the configuration home is placed below a
// regular file, so that the GUI store can never be opened.
void prepareSettingsEnvironment(bool usableStore);

// The scratch folder of the process.
std::filesystem::path settingsScratchRoot();

// The folder of the GUI owner store (velto/gui in the configuration home).
std::filesystem::path guiStoreDirectory();

// Makes a fresh store on the configuration store's in-memory backend the GUI's
// owner store and drops the preference cache: the test starts from an empty
// store and touches no folder.
void useMemoryGuiStore();

// Goes back to the GUI store on disk, removes every record of its preference
// collection (damaged ones too) and drops the preference cache, so that a test
// of the store on disk starts from an empty store.
void clearGuiPreferences();

// Collects the log lines written while it lives (and still passes them on).
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const QList<std::pair<QtMsgType, QString>>& lines() const;
  // True when a line of that type contains the text.
  bool contains(QtMsgType type, const QString& text) const;
  // All lines joined, for failure messages.
  QString all() const;
};

}  // namespace velto::test

// Prepares the settings environment of a test program before main runs (a
// unique name per use, so that two test files can share a unity batch).
#define VELTO_SETTINGS_TEST_ENVIRONMENT_NAME2(line) veltoSettingsEnvironmentPrepared##line
#define VELTO_SETTINGS_TEST_ENVIRONMENT_NAME(line) VELTO_SETTINGS_TEST_ENVIRONMENT_NAME2(line)
#define VELTO_SETTINGS_TEST_ENVIRONMENT(usableStore)                  \
  namespace {                                                         \
  const bool VELTO_SETTINGS_TEST_ENVIRONMENT_NAME(__COUNTER__) =      \
      (::velto::test::prepareSettingsEnvironment(usableStore), true); \
  }
