#pragma once

// A handle's helper threads for work whose items are independent: hashing the objects a commit
// makes, checking the hashes of objects a batched read brought in. The caller works along and
// the call returns once every item is done; the results go back to the caller's order, so what
// is written stays the same bytes as with one thread.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velto::zofta::detail {

class StoreWorkers {
public:
  // Ranges of items handed to one thread at a time.
  using Work = std::function<void(std::size_t begin, std::size_t end)>;

  // `threads` counts the caller: 1 runs everything on the caller.
  explicit StoreWorkers(unsigned threads);
  ~StoreWorkers();
  StoreWorkers(const StoreWorkers&) = delete;
  StoreWorkers& operator=(const StoreWorkers&) = delete;

  unsigned threads() const { return static_cast<unsigned>(helpers_.size()) + 1; }
  // Runs `work` over [0, count) in ranges of `chunk` items; rethrows the first exception any
  // range threw once all have ended.
  void run(std::size_t count, std::size_t chunk, const Work& work);

  // The processors this process may run on, at most `cap`.
  static unsigned usableProcessors(unsigned cap);

private:
  void helperLoop();
  // Takes ranges until none is left.
  void drain();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  const Work* work_ = nullptr;
  std::size_t count_ = 0;
  std::size_t chunk_ = 1;
  std::size_t next_ = 0;
  std::uint64_t round_ = 0;
  unsigned helpersDone_ = 0;
  bool stopping_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> helpers_;
};

}  // namespace velto::zofta::detail
