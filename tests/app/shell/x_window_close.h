#pragma once

// The window system's request to close a window, as its title bar's close button makes it: the X
// server's WM_DELETE_WINDOW message to the window, sent from a connection of the test's own.

#include <QWidget>

namespace velto::test {

// False when there is no X server to send it through.
bool askWindowSystemToClose(WId window);

}  // namespace velto::test
