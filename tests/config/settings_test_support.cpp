#include "settings_test_support.h"

#include <velto/config/gui_config_store.h>
#include <velto/config/gui_preferences.h>
#include <velto/config/memory_backend.h>
#include <velto/config/object_store.h>

#include <QMessageLogContext>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace velto::test {
namespace fs = std::filesystem;

namespace {

fs::path& scratchRoot() {
  static fs::path root;
  return root;
}

struct CaptureState {
  std::mutex mutex;
  QList<std::pair<QtMsgType, QString>> lines;
  QtMessageHandler previous = nullptr;
  int active = 0;
};

CaptureState& captureState() {
  static CaptureState state;
  return state;
}

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  CaptureState& state = captureState();
  QtMessageHandler previous = nullptr;
  {
    std::lock_guard lock(state.mutex);
    state.lines.append({type, message});
    previous = state.previous;
  }
  if (previous != nullptr) {
    previous(type, context, message);
  }
}

void setDirectory(const char* name, const fs::path& path) {
  fs::create_directories(path);
  ::setenv(name, path.c_str(), 1);
}

// The in-memory store of the running test; replaced by the next one.
struct MemoryGuiStore {
  velto::config::MemoryStorage storage;
  std::optional<velto::config::OwnerStore> store;
};

std::unique_ptr<MemoryGuiStore>& memoryGuiStore() {
  static std::unique_ptr<MemoryGuiStore> current;
  return current;
}

}  // namespace

void prepareSettingsEnvironment(bool usableStore) {
  // Several test files of one program each ask for the environment: the first prepares it. Files
  // that want the other kind of store need a program of their own (OWN_PROGRAM).
  static std::optional<bool> prepared;
  if (prepared) {
    if (*prepared != usableStore) {
      std::fputs(
          "a test program prepares a usable and an unusable settings store at once: give one of "
          "its tests a program of its own (velto_add_test OWN_PROGRAM)\n",
          stderr);
      std::abort();
    }
    return;
  }
  prepared = usableStore;
  // Removed at the process' exit below; left under the system temporary folder when a test crashes.
  const fs::path root = makeScratchDir("velto-settings-test").release();
  scratchRoot() = root;
  setDirectory("HOME", root / "home");
  setDirectory("XDG_DATA_HOME", root / "home" / ".local" / "share");
  setDirectory("XDG_CACHE_HOME", root / "home" / ".cache");
  setDirectory("XDG_STATE_HOME", root / "home" / ".local" / "state");
  setDirectory("XDG_RUNTIME_DIR", root / "runtime");
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  setDirectory("LOCALAPPDATA", root / "localappdata");
  ::unsetenv("APPDATA");
  if (usableStore) {
    setDirectory("XDG_CONFIG_HOME", root / "home" / ".config");
  } else {
    std::ofstream(root / "not-a-folder") << "blocks the configuration home";
    ::setenv("XDG_CONFIG_HOME", (root / "not-a-folder" / "config").c_str(), 1);
  }
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(scratchRoot(), ignored);
  });
}

fs::path settingsScratchRoot() {
  return scratchRoot();
}

fs::path guiStoreDirectory() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  return fs::path(configHome != nullptr ? configHome : "") / "velto" / "gui";
}

void useMemoryGuiStore() {
  auto fresh = std::make_unique<MemoryGuiStore>();
  auto opened = velto::config::OwnerStore::openInMemory(fresh->storage, velto::config::OpenOptions{});
  ASSERT_TRUE(opened) << opened.error().message;
  fresh->store.emplace(std::move(opened).value());
  setGuiConfigStore(&*fresh->store);
  memoryGuiStore() = std::move(fresh);
  velto::config::GuiPreferences::reload();
}

void clearGuiPreferences() {
  setGuiConfigStore(nullptr);
  memoryGuiStore().reset();
  std::error_code ignored;
  const fs::path collection = guiStoreDirectory() / "preferences";
  if (fs::is_directory(collection, ignored)) {
    for (const auto& entry : fs::directory_iterator(collection, ignored)) {
      fs::remove_all(entry.path(), ignored);
    }
  }
  velto::config::GuiPreferences::reload();
}

LogCapture::LogCapture() {
  CaptureState& state = captureState();
  std::lock_guard lock(state.mutex);
  if (state.active++ == 0) {
    state.lines.clear();
    state.previous = qInstallMessageHandler(captureHandler);
  }
}

LogCapture::~LogCapture() {
  CaptureState& state = captureState();
  std::lock_guard lock(state.mutex);
  if (--state.active == 0) {
    qInstallMessageHandler(state.previous);
    state.previous = nullptr;
  }
}

const QList<std::pair<QtMsgType, QString>>& LogCapture::lines() const {
  return captureState().lines;
}

bool LogCapture::contains(QtMsgType type, const QString& text) const {
  for (const auto& [lineType, line] : captureState().lines) {
    if (lineType == type && line.contains(text)) {
      return true;
    }
  }
  return false;
}

QString LogCapture::all() const {
  QStringList joined;
  for (const auto& [type, line] : captureState().lines) {
    joined << line;
  }
  return joined.join(QLatin1Char('\n'));
}

}  // namespace velto::test
