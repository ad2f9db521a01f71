/*
 * Refuses each lock request and recognises Wayland by the name of the Qt platform plugin; it keeps
 * no state, so the calls may come in any order.
 */
#include <velto/map/map_wayland_pointer_lock.h>

#include <QGuiApplication>

namespace velto::map {

// Without a pointer-constraints binding there is nothing to hold.
struct MapWaylandPointerLock::Private {};

MapWaylandPointerLock::MapWaylandPointerLock() : d(std::make_unique<Private>()) {}

// Defaulted here because unique_ptr needs the complete Private to delete it.
MapWaylandPointerLock::~MapWaylandPointerLock() = default;

bool MapWaylandPointerLock::isWaylandPlatform() {
  return isWaylandPlatformName(QGuiApplication::platformName());
}

bool MapWaylandPointerLock::isWaylandPlatformName(const QString& platformName) {
  // A prefix test, so "wayland-egl" matches as well as "wayland".
  return platformName.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

bool MapWaylandPointerLock::lock(const QList<Target>& targets, std::function<void(const QPointF&)> motion) {
  Q_UNUSED(targets);
  Q_UNUSED(motion);
  return false;
}

bool MapWaylandPointerLock::isLocked() const {
  return false;
}

void MapWaylandPointerLock::unlock(bool restoreCursor) {
  Q_UNUSED(restoreCursor);
}

}  // namespace velto::map
