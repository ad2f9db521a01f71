/*
 * Tracks which one owner holds the GPU device and which secondary clients depend on it.
 * initialize() starts the device under a new generation number, and registerClient() admits
 * clients that present that number. Teardown goes the other way: retireClients() runs the clients'
 * callbacks until the list is empty, then stopDevice() resets the registry and the coordinator and
 * calls the shutdown function. Generation numbers are not reused, so a pair kept from an earlier
 * device no longer counts as current.
 */
#include <velto/map/bgfx_device_manager.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace velto::map {

BgfxDeviceManager::BgfxDeviceManager(InitializeFunction initialize, ShutdownFunction shutdown,
                                     BgfxNativeTargetRegistry::CreateFunction create,
                                     BgfxNativeTargetRegistry::BindFunction bind,
                                     BgfxNativeTargetRegistry::DestroyFunction destroy)
    : initialize_(initialize ? std::move(initialize)
                             : InitializeFunction([](const bgfx::Init& i) { return bgfx::init(i); })),
      shutdown_(shutdown ? std::move(shutdown) : ShutdownFunction([] { bgfx::shutdown(); })),
      coordinator_(
          kViewCapacity, [] { bgfx::frame(); }, [] { bgfx::frame(bgfx::kFrameNoSwap); }),
      registry_(std::move(create), std::move(bind), std::move(destroy)) {}

BgfxDeviceManager& BgfxDeviceManager::shared() {
  // Left to the process's end on purpose: the device is not shut down at exit.
  static BgfxDeviceManager* instance = new BgfxDeviceManager();
  return *instance;
}

bool BgfxDeviceManager::registered(const void* client, std::uint64_t generation) const {
  return std::any_of(clients_.begin(), clients_.end(),
                     [&](const Client& c) { return c.client == client && c.generation == generation; });
}

// True means the client owns the device already or finds it free. Another owner is asked first
// whether it is busy and then to let go; success is read from owner_ afterwards, so a request that
// releases nothing gives false.
bool BgfxDeviceManager::prepareFor(const void* client) {
  if (client == nullptr) {
    return false;
  }
  if (owner_ == nullptr || owner_ == client) {
    return true;
  }
  if (!busy_ || !release_) {
    return false;
  }
  if (busy_()) {
    return false;
  }
  const ReleaseRequest release = release_;  // the request may drop the stored one
  release();
  return owner_ == nullptr;
}

bool BgfxDeviceManager::initialize(const void* owner, const bgfx::Init& init, BusyTest busy,
                                   ReleaseRequest release) {
  // The limit test keeps lastGeneration_ + 1 from wrapping to 0, the value that stands for no
  // device.
  if (owner == nullptr || owner_ != nullptr || !busy || !release || retiring_ || shuttingDown_ ||
      !clients_.empty() || lastGeneration_ == std::numeric_limits<std::uint64_t>::max()) {
    return false;
  }
  if (!initialize_(init)) {
    return false;
  }
  // Reached only after a successful start, so a failed one leaves owner, generation and callbacks
  // untouched.
  registry_.reset();
  coordinator_.reset();
  owner_ = owner;
  // stopDevice() zeroes generation_ but not lastGeneration_: after generation 4 is shut down, the
  // next device gets 5.
  generation_ = lastGeneration_ = lastGeneration_ + 1;
  busy_ = std::move(busy);
  release_ = std::move(release);
  return true;
}

bool BgfxDeviceManager::registerClient(const void* client, std::uint64_t generation,
                                       std::function<void()> onRetire) {
  if (client == nullptr || client == owner_ || generation == 0 || !onRetire || generation != generation_ ||
      shuttingDown_ || retiring_ || owner_ == nullptr ||
      std::any_of(clients_.begin(), clients_.end(), [&](const Client& c) { return c.client == client; })) {
    return false;
  }
  clients_.push_back({client, generation, std::move(onRetire)});
  return true;
}

bool BgfxDeviceManager::unregisterClient(const void* client, std::uint64_t generation) {
  // Views and native target must be given back first; a client still holding either stays
  // registered.
  if (generation == 0 || generation != generation_ || !coordinator_.views(client).empty() ||
      registry_.contains(client)) {
    return false;
  }
  auto it = std::find_if(clients_.begin(), clients_.end(),
                         [&](const Client& c) { return c.client == client && c.generation == generation; });
  if (it == clients_.end()) {
    return false;
  }
  clients_.erase(it);
  return true;
}

bool BgfxDeviceManager::isCurrent(const void* client, std::uint64_t generation) const {
  if (client == nullptr || generation == 0 || generation != generation_) {
    return false;
  }
  return client == owner_ || registered(client, generation);
}

bool BgfxDeviceManager::retireClients(const void* owner) {
  if (owner == nullptr || owner != owner_ || shuttingDown_ || retiring_) {
    return false;
  }
  retiring_ = true;
  while (!clients_.empty()) {
    // A copy, because the callback may unregister its client and so erase the stored entry while
    // it runs.
    const Client last = clients_.back();
    bool ok = true;
    try {
      last.onRetire();
    } catch (...) {
      ok = false;
    }
    // The callback must have removed its client and returned its views and target. Going on
    // without this check would call the same last entry again without end.
    if (!ok || isCurrent(last.client, last.generation) || !coordinator_.views(last.client).empty() ||
        registry_.contains(last.client)) {
      retiring_ = false;
      return false;
    }
  }
  retiring_ = false;
  return coordinator_.onlyClient(owner) && registry_.onlyClient(owner);
}

void BgfxDeviceManager::stopDevice() {
  // Refuses initialize(), registerClient() and a second shutdown if the calls below lead back
  // here.
  shuttingDown_ = true;
  registry_.reset();
  coordinator_.reset();
  shutdown_();
  owner_ = nullptr;
  generation_ = 0;
  busy_ = {};
  release_ = {};
  shuttingDown_ = false;
}

bool BgfxDeviceManager::shutdown(const void* owner) {
  if (owner == nullptr || owner != owner_ || shuttingDown_) {
    return false;
  }
  if (!retireClients(owner)) {
    return false;
  }
  stopDevice();
  return true;
}

bool BgfxDeviceManager::forceShutdown(const void* owner) {
  if (owner == nullptr || owner != owner_ || shuttingDown_ || retiring_) {
    return false;
  }
  if (!retireClients(owner)) {
    // Emptying the list ends the registration of clients that refused; stopDevice() then clears
    // their views and targets.
    clients_.clear();
  }
  stopDevice();
  return true;
}

}  // namespace velto::map
