#pragma once

// Whether a focus change the map's input sees is a real loss of the keyboard focus. Input in
// progress (a move a context menu's entry started, a placement) ends on a real loss only: the
// window system moves the focus around a popup and between the map's own windows while the user
// is still at the map.

class QWindow;

namespace velto::map {

// Whether two windows lie in the same top-level window (either may be it).
bool sameTopLevelWindow(const QWindow* a, const QWindow* b);

// Whether the focus, having just left `from`, is still at the map: on a popup of the application
// (a context menu) or on another window inside `from`'s own top-level window. No focus window, an
// inactive application or another top-level window is a real loss, and so is a focus that never
// left `from`.
bool focusStaysAtMap(const QWindow* from);

}  // namespace velto::map
