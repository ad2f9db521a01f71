#pragma once

// The process-wide owner record of the one GPU device. One client, the owner, starts and shuts
// the device down; secondary clients register against the device's generation and are asked to
// retire before it goes away. GUI thread only; re-entry is refused, not queued.

#include <velto/map/bgfx.h>
#include <velto/map/bgfx_frame_coordinator.h>
#include <velto/map/bgfx_native_target_registry.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace velto::map {

class BgfxDeviceManager {
public:
  using InitializeFunction = std::function<bool(const bgfx::Init&)>;
  using ShutdownFunction = std::function<void()>;
  using BusyTest = std::function<bool()>;
  using ReleaseRequest = std::function<void()>;

  static constexpr std::uint16_t kViewCapacity = 256;

  // Empty functions are replaced by the device's own.
  BgfxDeviceManager(InitializeFunction initialize = {}, ShutdownFunction shutdown = {},
                    BgfxNativeTargetRegistry::CreateFunction create = {},
                    BgfxNativeTargetRegistry::BindFunction bind = {},
                    BgfxNativeTargetRegistry::DestroyFunction destroy = {});

  // Built on first use; destroyed at exit without shutting the device down.
  static BgfxDeviceManager& shared();

  bool prepareFor(const void* client);
  bool initialize(const void* owner, const bgfx::Init& init, BusyTest busy, ReleaseRequest release);
  bool registerClient(const void* client, std::uint64_t generation, std::function<void()> onRetire);
  bool unregisterClient(const void* client, std::uint64_t generation);
  bool isCurrent(const void* client, std::uint64_t generation) const;
  bool retireClients(const void* owner);
  bool shutdown(const void* owner);
  // Shuts the device down although a secondary client refuses to retire: its pair stops being
  // current, so its later calls are refused. For an owner that is going away.
  bool forceShutdown(const void* owner);
  bool owns(const void* client) const { return client != nullptr && client == owner_; }
  bool hasOwner() const { return owner_ != nullptr; }
  std::uint64_t generation() const { return generation_; }

  BgfxFrameCoordinator& coordinator() { return coordinator_; }
  BgfxNativeTargetRegistry& registry() { return registry_; }

private:
  struct Client {
    const void* client;
    std::uint64_t generation;
    std::function<void()> onRetire;
  };
  bool registered(const void* client, std::uint64_t generation) const;
  void stopDevice();

  InitializeFunction initialize_;
  ShutdownFunction shutdown_;
  BgfxFrameCoordinator coordinator_;
  BgfxNativeTargetRegistry registry_;
  std::vector<Client> clients_;
  std::uint64_t generation_ = 0;
  std::uint64_t lastGeneration_ = 0;
  bool retiring_ = false;
  bool shuttingDown_ = false;
  const void* owner_ = nullptr;
  BusyTest busy_;
  ReleaseRequest release_;
};

}  // namespace velto::map
