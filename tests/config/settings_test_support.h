#pragma once

// Shared by the tests of the GUI settings: a private scratch home for the
// process, a clean preference store per test, and a capture of log lines.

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
// settings test program calls it once before main, through a static
// initialiser: the GUI store is opened once per process and stays on that
// folder. With usableStore false the configuration home is placed below a
// regular file, so that the GUI store can never be opened.
void prepareSettingsEnvironment(bool usableStore);

// The scratch folder of the process.
std::filesystem::path settingsScratchRoot();

// The folder of the GUI owner store (velto/gui in the configuration home).
std::filesystem::path guiStoreDirectory();

// Removes every record of the preference collection (damaged ones too) and
// drops the preference cache, so that a test starts from an empty store.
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

// Prepares the settings environment of a test program before main runs.
#define VELTO_SETTINGS_TEST_ENVIRONMENT(usableStore)                  \
  namespace {                                                         \
  const bool veltoSettingsEnvironmentPrepared =                       \
      (::velto::test::prepareSettingsEnvironment(usableStore), true); \
  }
