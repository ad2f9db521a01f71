#include <velto/map/map_clock.h>

#include <QDateTime>
#include <QTimer>

namespace velto::map {

namespace {

class SystemClock final : public MapClock {
public:
  std::int64_t nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
  void singleShot(int delayMs, QObject* context, std::function<void()> action) override {
    QTimer::singleShot(delayMs, context, std::move(action));
  }
};

}  // namespace

MapClock* MapClock::system() {
  static SystemClock clock;
  return &clock;
}

}  // namespace velto::map
