#include <velto/app/shell_timer.h>

namespace velto::app {

ShellTimer::~ShellTimer() = default;

QtShellTimer::QtShellTimer(QObject* parent) : ShellTimer(parent) {
  connect(&timer, &QTimer::timeout, this, &ShellTimer::timeout);
}

void ManualShellTimer::fire() {
  if (!active) {
    return;
  }
  if (singleShot) {
    active = false;
  }
  emit timeout();
}

}  // namespace velto::app
