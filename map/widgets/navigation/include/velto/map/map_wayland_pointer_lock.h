#pragma once

// Holds the pointer in place during a globe gesture where the platform cannot move it back
// (Wayland). This build carries no protocol binding: `lock` always fails and the gesture falls back
// to grabbing the mouse (and, off Wayland, to moving the pointer back after each move). GUI thread
// only.

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>

namespace velto::map {

class MapWaylandPointerLock {
public:
  // One window in which the pointer may be locked, and the position in it to hold.
  struct Target {
    QPointer<QWindow> window;
    QPointF position;
  };

  MapWaylandPointerLock();
  ~MapWaylandPointerLock();
  MapWaylandPointerLock(const MapWaylandPointerLock&) = delete;
  MapWaylandPointerLock& operator=(const MapWaylandPointerLock&) = delete;

  // Whether the application runs on a platform whose name begins with "wayland" (any case).
  static bool isWaylandPlatform();
  static bool isWaylandPlatformName(const QString& platformName);

  // Locks the pointer in the first target that accepts it; `motion` then receives each relative
  // pointer motion until `unlock`. False when no target could be locked (here: always).
  bool lock(const QList<Target>& targets, std::function<void(const QPointF&)> motion);
  bool isLocked() const;
  void unlock(bool restoreCursor);

private:
  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace velto::map
