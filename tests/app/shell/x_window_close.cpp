/*
 * Sends one window a WM_DELETE_WINDOW client message over a short-lived X connection of its own
 * and reports whether it was sent.
 */
#include "x_window_close.h"

// Last: Xlib's macros (None, Bool, Status...) would clash with the headers above.
#include <X11/Xlib.h>

namespace velto::test {

bool askWindowSystemToClose(WId window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return false;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // XSendEvent returns zero when the event cannot be converted for the wire; true does not mean
  // that the window has closed.
  const bool sent = XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event) != 0;
  XFlush(display);
  XCloseDisplay(display);
  return sent;
}

}  // namespace velto::test
