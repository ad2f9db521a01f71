/*
 * Watches raw X11 events for the window manager's request to close one particular window, and
 * closes that window itself when the wanted callback agrees. The constructor looks up the two
 * atoms that identify such a request and installs the filter; the destructor removes it. On other
 * platforms it stays inactive.
 */
#include "blocked_window_close_filter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace velto::app {

namespace {

// Waits for the server's reply and creates the atom if it does not exist yet. Zero is never a
// valid atom, so it reports failure. The reply is allocated by xcb and must be freed here.
std::uint32_t internedAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) {
    return 0;
  }
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

BlockedWindowCloseFilter::BlockedWindowCloseFilter(QWidget* window, std::function<bool()> wanted)
    : window(window), wanted(std::move(wanted)) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) {
    return;
  }
  protocolsAtom = internedAtom(x11->connection(), "WM_PROTOCOLS");
  deleteWindowAtom = internedAtom(x11->connection(), "WM_DELETE_WINDOW");
  if (protocolsAtom != 0 && deleteWindowAtom != 0) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
}

BlockedWindowCloseFilter::~BlockedWindowCloseFilter() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

// Returning false leaves the event to Qt. The check for a created window comes before winId(),
// which would otherwise create a native window as a side effect.
bool BlockedWindowCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || window.isNull() ||
      !window->testAttribute(Qt::WA_WState_Created)) {
    return false;
  }
  // The type is masked before comparison: a sent client message arrives as 161, and removing the
  // high bit leaves 33, XCB_CLIENT_MESSAGE.
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event another client sent, as the window manager sends this one.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
    return false;
  }
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  // Format 32 must be confirmed before data32 is read. wanted() comes last, so it is asked only
  // about a close request for this window.
  if (client->format != 32 || client->type != protocolsAtom || client->data.data32[0] != deleteWindowAtom ||
      client->window != static_cast<xcb_window_t>(window->winId()) || !wanted()) {
    return false;
  }
  // After the window system's event has been handled: the close may tear down what handles it.
  QMetaObject::invokeMethod(
      window.data(),
      [target = window] {
        // The lambda holds its own QPointer copy, so it does not depend on the filter still
        // existing, and a window deleted in the meantime is skipped.
        if (!target.isNull()) {
          target->close();
        }
      },
      Qt::QueuedConnection);
  return true;
}

}  // namespace velto::app
