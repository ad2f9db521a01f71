#include <velto/app/drawing_threads.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>

namespace velto::app {

namespace {

// What Qt reports (as a critical message) when it cannot make a thread; the pool says nothing
// else of it.
constexpr char kThreadRefused[] = "QThread::start: Thread creation error";

// The refusals seen while the pool's threads are made. Qt's message handler is a plain function,
// so its state lives here; it is touched only during startDrawingThreads().
struct RefusalWatch {
  std::atomic<int> refused{0};
  std::mutex mutex;
  QString firstReason;
  QtMessageHandler previous = nullptr;
};
RefusalWatch* watch = nullptr;

void watchRefusals(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String(kThreadRefused))) {
    watch->refused.fetch_add(1);
    const std::lock_guard lock(watch->mutex);
    if (watch->firstReason.isEmpty()) {
      watch->firstReason = message;
    }
  }
  if (watch->previous != nullptr) {
    watch->previous(type, context, message);
  }
}

}  // namespace

DrawingThreadsStart startDrawingThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  // A thread that ended after an idle spell would have to be made again in the middle of a paint.
  pool->setExpiryTimeout(-1);
  const int threads = pool->maxThreadCount();
  // Held by the tasks too: a task whose thread never started keeps them for ever.
  auto arrived = std::make_shared<QSemaphore>();
  auto release = std::make_shared<QSemaphore>();
  RefusalWatch refusals;
  watch = &refusals;
  refusals.previous = qInstallMessageHandler(&watchRefusals);
  // Each task holds its thread until all have started, so that every task takes a thread of its own.
  for (int i = 0; i < threads; ++i) {
    pool->start([arrived, release] {
      arrived->release();
      release->acquire();
    });
  }
  qInstallMessageHandler(refusals.previous);
  watch = nullptr;
  const int refused = refusals.refused.load();
  arrived->acquire(threads - refused);
  release->release(threads);
  if (refused == 0) {
    return {};
  }
  DrawingThreadsStart out;
  out.messageDrawable = refused < threads;
  out.failure = QCoreApplication::translate("velto::app::MainWindow",
                                            "VELTO cannot start: the system refused %1 of the %2 threads "
                                            "it draws with (%3). Close other programs, or raise the "
                                            "limits on processes and memory, then start VELTO again.")
                    .arg(refused)
                    .arg(threads)
                    .arg(refusals.firstReason);
  return out;
}

}  // namespace velto::app
