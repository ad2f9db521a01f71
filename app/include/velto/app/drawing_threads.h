#pragma once

// The threads Qt draws with. Qt's raster painting and image conversion hand the pieces of large
// fills to its global thread pool and wait for them on the GUI thread; a pool thread that could
// not start leaves that wait for ever (a start that never shows its window). The program makes all
// of the pool's threads at its start, checks that each one started, and keeps them for its life,
// so that no later drawing waits on a thread that must still be made.

#include <QString>

namespace velto::app {

struct DrawingThreadsStart {
  // Empty when every thread started; else why the program cannot draw, translated.
  QString failure;
  // Some threads started: a message box can still be drawn with them.
  bool messageDrawable = true;
};

// Makes every thread of Qt's global pool and keeps it (no expiry). Call once, on the GUI thread,
// before any window is shown. After a failure the pool holds threads that never ran, so the
// program must end without waiting on the pool (std::_Exit, not a return from main).
DrawingThreadsStart startDrawingThreads();

}  // namespace velto::app
