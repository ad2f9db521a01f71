#pragma once

// The wall clock and single-shot timers of the map client's back-off, behind a seam so that tests
// drive time instead of waiting for it.

#include <QObject>

#include <cstdint>
#include <functional>

namespace velto::map {

class MapClock {
public:
  virtual ~MapClock() = default;
  // Milliseconds since the Unix epoch.
  virtual std::int64_t nowMs() const = 0;
  // Runs action once after delayMs on the context's thread, unless the context is gone by then.
  virtual void singleShot(int delayMs, QObject* context, std::function<void()> action) = 0;

  // The system clock and Qt's timers; shared, stateless.
  static MapClock* system();
};

}  // namespace velto::map
