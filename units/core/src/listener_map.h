#pragma once

#include <cstdint>
#include <utility>

#include <QMap>
#include <QObject>

// The change announcements of the units layer: listeners kept in an implicitly
// shared map under ids that are never reused, each ending when its receiver is
// destroyed. Walks take a copy of the map, so a callback that subscribes or
// unsubscribes detaches the owner's map and leaves the walk alone.
namespace velto::units::detail {

template <typename Listener>
void addListener(QObject* owner, QMap<std::uint64_t, Listener>& listeners, std::uint64_t& nextListenerId,
                 QObject* receiver, Listener listener) {
  if (receiver == nullptr || receiver == owner) {
    return;
  }
  const std::uint64_t id = ++nextListenerId;
  listeners.insert(id, std::move(listener));
  QObject::connect(receiver, &QObject::destroyed, owner, [&listeners, id] { listeners.remove(id); });
}

// Calls `call(listener)` for every listener whose receiver is alive and is not
// `skip`, in id order.
template <typename Listener, typename Call>
void callLiveListeners(const QMap<std::uint64_t, Listener>& listeners, const QObject* skip, Call call) {
  const QMap<std::uint64_t, Listener> walk = listeners;
  for (const Listener& listener : walk) {
    if (!listener.receiver.isNull() && listener.receiver.data() != skip && listener.callback) {
      call(listener);
    }
  }
}

}  // namespace velto::units::detail
