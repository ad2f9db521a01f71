#include <velto/app/shell_timer.h>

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
