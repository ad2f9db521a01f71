// Sharing of the one GPU device, renderer choice and frame pacing, without a GPU: the device
// functions are injected.

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace velto::map {
namespace {

using Range = BgfxFrameCoordinator::ViewRange;

// Clients are opaque addresses.
int clients[4];
const void* const A = &clients[0];
const void* const B = &clients[1];
const void* const C = &clients[2];
const void* const D = &clients[3];

BgfxNativeSurface surface(std::uintptr_t window, std::uint16_t width = 100, std::uint16_t height = 50) {
  BgfxNativeSurface s;
  s.windowHandle = reinterpret_cast<void*>(window);
  s.width = width;
  s.height = height;
  return s;
}

// A device manager over recording fakes. The owner's busy test answers `ownerBusy`; its release
// request shuts the device down, as the map view does.
struct Fixture {
  bool initSucceeds = true;
  bool ownerBusy = false;
  int inits = 0;
  int shutdowns = 0;
  int presents = 0;
  std::uint16_t nextFrameBuffer = 0;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> binds;  // view, frame buffer
  std::vector<std::uint16_t> destroyed;
  BgfxDeviceManager manager;
  std::vector<std::string> calls;

  Fixture()
      : manager([this](const bgfx::Init&) { return ++inits, initSucceeds; }, [this] { ++shutdowns; },
                [this](const BgfxNativeSurface& s) {
                  // Window handle 99 stands for a window whose swap chain cannot be made.
                  return reinterpret_cast<std::uintptr_t>(s.windowHandle) == 99
                             ? bgfx::FrameBufferHandle{}
                             : bgfx::FrameBufferHandle{nextFrameBuffer++};
                },
                [this](std::uint16_t view, bgfx::FrameBufferHandle fb) { binds.emplace_back(view, fb.idx); },
                [this](bgfx::FrameBufferHandle fb) { destroyed.push_back(fb.idx); }) {}

  bool initialize(const void* owner) {
    return manager.initialize(
        owner, bgfx::Init{}, [this] { return ownerBusy; }, [this, owner] { manager.shutdown(owner); });
  }
  // A secondary client that detaches itself when asked to retire.
  bool attachSecondary(const void* client, std::uintptr_t window) {
    const std::uint64_t generation = manager.generation();
    return manager.registerClient(client, generation,
                                  [this, client, generation] { detach(client, generation); }) &&
           !manager.coordinator().reserve(client, 1).empty() &&
           manager.registry().attachWindow(client, manager.coordinator().views(client).first, surface(window),
                                           true);
  }
  void detach(const void* client, std::uint64_t generation) {
    calls.push_back("retire");
    if (manager.isCurrent(client, generation)) {
      manager.registry().release(client);
      manager.coordinator().release(client);
      manager.unregisterClient(client, generation);
    }
  }
  bool startOwner(const void* owner, std::uint16_t views = 5) {
    return initialize(owner) && manager.coordinator().reserve(owner, views) == Range{0, views} &&
           manager.registry().attachDefault(owner, 0);
  }
};

struct Case {
  const char* name;
  std::function<void(Fixture&)> run;
};

// The device manager, frame coordinator and target registry together, case by case.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"reserve refuses zero, too many and a second reservation",
       [](Fixture& f) {
         auto& c = f.manager.coordinator();
         EXPECT_TRUE(c.reserve(A, 0).empty());
         EXPECT_TRUE(c.reserve(A, 257).empty());
         EXPECT_EQ(c.reserve(A, 256), (Range{0, 256}));
         EXPECT_TRUE(c.reserve(A, 1).empty());
         EXPECT_TRUE(c.reserve(nullptr, 1).empty());
       }},
      {"first fit restarts its scan after each move",
       [](Fixture& f) {
         auto& c = f.manager.coordinator();
         EXPECT_EQ(c.reserve(A, 5), (Range{0, 5}));
         EXPECT_EQ(c.reserve(B, 1), (Range{5, 1}));
         EXPECT_TRUE(c.release(A));
         EXPECT_FALSE(c.release(A));
         EXPECT_EQ(c.reserve(C, 6), (Range{6, 6}));
         EXPECT_EQ(c.reserve(D, 5), (Range{0, 5}));
         EXPECT_EQ(c.views(C), (Range{6, 6}));
         EXPECT_TRUE(c.views(A).empty());
         EXPECT_TRUE(c.reserve(A, 245).empty());  // 12 + 245 > 256
       }},
      {"present needs the only reservation; renderAndPresent takes every client once",
       [](Fixture& f) {
         BgfxFrameCoordinator counting(256, [&] { ++f.presents; });
         counting.reserve(A, 5);
         EXPECT_TRUE(counting.present(A));
         EXPECT_FALSE(counting.flush(A));  // no flush function
         EXPECT_FALSE(counting.present(B));
         counting.reserve(B, 1);
         EXPECT_FALSE(counting.present(A));
         std::vector<std::string> order;
         EXPECT_TRUE(counting.renderAndPresent(
             {{A, [&] { order.push_back("A"); }}, {B, [&] { order.push_back("B"); }}}));
         EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
         EXPECT_FALSE(counting.renderAndPresent({{A, {}}, {A, {}}}));
         EXPECT_FALSE(counting.renderAndPresent({{C, {}}}));
         EXPECT_FALSE(counting.renderAndPresent({}));
         EXPECT_EQ(f.presents, 2);
       }},
      {"a work function cannot submit again; a throwing one clears the submission",
       [](Fixture&) {
         int presents = 0;
         BgfxFrameCoordinator c(256, [&] { ++presents; });
         c.reserve(A, 1);
         bool inner = true;
         EXPECT_TRUE(c.renderAndPresent({{A, [&] { inner = c.renderAndPresent({{A, {}}}); }}}));
         EXPECT_FALSE(inner);
         EXPECT_THROW(c.renderAndPresent({{A, [] { throw std::runtime_error("lost"); }}}),
                      std::runtime_error);
         EXPECT_TRUE(c.present(A));
         EXPECT_EQ(presents, 2);
       }},
      {"window targets need a default entry, permission and a distinct view and window",
       [](Fixture& f) {
         auto& r = f.manager.registry();
         EXPECT_FALSE(r.attachWindow(B, 5, surface(1), true));
         EXPECT_TRUE(r.attachDefault(A, 0));
         EXPECT_EQ(f.binds.back(), (std::pair<std::uint16_t, std::uint16_t>{0, bgfx::kInvalidHandle}));
         EXPECT_FALSE(r.attachDefault(C, 7));
         EXPECT_FALSE(r.attachWindow(B, 5, surface(1), false));
         EXPECT_FALSE(r.attachWindow(B, 0, surface(1), true));
         EXPECT_FALSE(r.attachWindow(B, 5, surface(1, 0, 10), true));
         EXPECT_FALSE(r.attachWindow(B, 5, surface(99), true));
         EXPECT_TRUE(r.attachWindow(B, 5, surface(1), true));
         EXPECT_FALSE(r.attachWindow(C, 6, surface(1), true));
         EXPECT_FALSE(r.attachWindow(B, 6, surface(2), true));
         EXPECT_TRUE(r.isDefault(A));
         EXPECT_FALSE(r.isDefault(B));
         EXPECT_FALSE(r.onlyClient(A));
       }},
      {"resizing a window target replaces its frame buffer only when the size changes",
       [](Fixture& f) {
         auto& r = f.manager.registry();
         r.attachDefault(A, 0);
         r.attachWindow(B, 5, surface(1), true);
         const auto created = f.nextFrameBuffer;
         EXPECT_TRUE(r.resizeWindow(B, surface(1)));
         EXPECT_EQ(f.nextFrameBuffer, created);
         EXPECT_FALSE(r.resizeWindow(A, surface(1)));
         EXPECT_FALSE(r.resizeWindow(B, surface(2, 200, 100)));
         EXPECT_TRUE(r.resizeWindow(B, surface(1, 200, 100)));
         EXPECT_EQ(f.destroyed, (std::vector<std::uint16_t>{0}));
         EXPECT_EQ(f.binds.back(), (std::pair<std::uint16_t, std::uint16_t>{5, 1}));
         r.reset();
         EXPECT_EQ(f.destroyed, (std::vector<std::uint16_t>{0, 1}));
         EXPECT_FALSE(r.contains(A));
         EXPECT_FALSE(r.contains(B));
       }},
      {"prepareFor: the owner itself, a busy owner and an idle owner",
       [](Fixture& f) {
         EXPECT_FALSE(f.manager.prepareFor(nullptr));
         EXPECT_TRUE(f.manager.prepareFor(B));
         ASSERT_TRUE(f.startOwner(A));
         EXPECT_TRUE(f.manager.prepareFor(A));
         f.ownerBusy = true;
         EXPECT_FALSE(f.manager.prepareFor(B));
         EXPECT_TRUE(f.manager.owns(A));
         f.ownerBusy = false;
         EXPECT_TRUE(f.manager.prepareFor(B));
         EXPECT_FALSE(f.manager.hasOwner());
         EXPECT_EQ(f.shutdowns, 1);
       }},
      {"initialize refuses a second owner, a failed start and a registered client",
       [](Fixture& f) {
         EXPECT_FALSE(f.manager.initialize(A, bgfx::Init{}, {}, [] {}));
         f.initSucceeds = false;
         EXPECT_FALSE(f.initialize(A));
         EXPECT_FALSE(f.manager.hasOwner());
         EXPECT_EQ(f.manager.generation(), 0u);
         f.initSucceeds = true;
         ASSERT_TRUE(f.startOwner(A));
         EXPECT_EQ(f.manager.generation(), 1u);
         EXPECT_FALSE(f.initialize(B));
         ASSERT_TRUE(f.attachSecondary(B, 1));
         EXPECT_TRUE(f.manager.isCurrent(B, 1));
         EXPECT_FALSE(f.manager.isCurrent(B, 2));
         EXPECT_TRUE(f.manager.shutdown(A));
         EXPECT_EQ(f.calls, (std::vector<std::string>{"retire"}));
         EXPECT_FALSE(f.manager.isCurrent(B, 1));
         EXPECT_FALSE(f.manager.isCurrent(A, 1));
         ASSERT_TRUE(f.initialize(C));
         EXPECT_EQ(f.manager.generation(), 2u);
         EXPECT_FALSE(f.manager.isCurrent(A, 1));
         EXPECT_TRUE(f.manager.isCurrent(C, 2));
       }},
      {"registerClient checks the client, the generation and the callback",
       [](Fixture& f) {
         EXPECT_FALSE(f.manager.registerClient(B, 1, [] {}));  // no device
         ASSERT_TRUE(f.startOwner(A));
         EXPECT_FALSE(f.manager.registerClient(A, 1, [] {}));
         EXPECT_FALSE(f.manager.registerClient(nullptr, 1, [] {}));
         EXPECT_FALSE(f.manager.registerClient(B, 0, [] {}));
         EXPECT_FALSE(f.manager.registerClient(B, 2, [] {}));
         EXPECT_FALSE(f.manager.registerClient(B, 1, {}));
         EXPECT_TRUE(f.manager.registerClient(B, 1, [] {}));
         EXPECT_FALSE(f.manager.registerClient(B, 1, [] {}));
       }},
      {"unregisterClient waits until the client gave back its views and target",
       [](Fixture& f) {
         ASSERT_TRUE(f.startOwner(A));
         ASSERT_TRUE(f.attachSecondary(B, 1));
         EXPECT_FALSE(f.manager.unregisterClient(B, 1));
         f.manager.registry().release(B);
         EXPECT_FALSE(f.manager.unregisterClient(B, 1));
         f.manager.coordinator().release(B);
         EXPECT_FALSE(f.manager.unregisterClient(B, 2));
         EXPECT_TRUE(f.manager.unregisterClient(B, 1));
         EXPECT_FALSE(f.manager.unregisterClient(B, 1));
       }},
      {"a client that stays registered, or whose callback throws, keeps the device up",
       [](Fixture& f) {
         ASSERT_TRUE(f.startOwner(A));
         ASSERT_TRUE(f.manager.registerClient(B, 1, [] {}));
         EXPECT_FALSE(f.manager.retireClients(B));
         EXPECT_FALSE(f.manager.retireClients(A));
         EXPECT_FALSE(f.manager.shutdown(A));
         EXPECT_TRUE(f.manager.hasOwner());
         EXPECT_EQ(f.shutdowns, 0);
         BgfxDeviceManager& m = f.manager;
         f.manager.unregisterClient(B, 1);
         ASSERT_TRUE(m.registerClient(C, 1, [] { throw std::runtime_error("refused"); }));
         EXPECT_FALSE(m.retireClients(A));
         EXPECT_TRUE(m.isCurrent(C, 1));
       }},
      {"forced shutdown drops a refusing client, whose later calls are refused",
       [](Fixture& f) {
         ASSERT_TRUE(f.startOwner(A));
         ASSERT_TRUE(f.manager.registerClient(B, 1, [] {}));
         ASSERT_FALSE(f.manager.coordinator().reserve(B, 1).empty());
         EXPECT_FALSE(f.manager.forceShutdown(B));
         EXPECT_TRUE(f.manager.forceShutdown(A));
         EXPECT_FALSE(f.manager.hasOwner());
         EXPECT_EQ(f.shutdowns, 1);
         EXPECT_FALSE(f.manager.isCurrent(B, 1));
         EXPECT_FALSE(f.manager.unregisterClient(B, 1));
         EXPECT_FALSE(f.manager.registerClient(B, 1, [] {}));
         EXPECT_TRUE(f.manager.prepareFor(C));  // no busy test of the old owner is left to call
         EXPECT_TRUE(f.initialize(C));
         EXPECT_EQ(f.manager.generation(), 2u);
       }},
      {"retireClients asks the clients last registered first",
       [](Fixture& f) {
         ASSERT_TRUE(f.startOwner(A));
         std::vector<const void*> order;
         for (const void* client : {B, C}) {
           ASSERT_TRUE(f.manager.registerClient(client, 1, [&f, &order, client] {
             order.push_back(client);
             f.manager.unregisterClient(client, 1);
           }));
         }
         EXPECT_TRUE(f.manager.retireClients(A));
         EXPECT_EQ(order, (std::vector<const void*>{C, B}));
         EXPECT_TRUE(f.manager.hasOwner());
       }},
  };
  return table;
}

TEST(BgfxDeviceSharing, Cases) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Fixture fixture;
    c.run(fixture);
  }
}

TEST(MapBgfxBackend, RequestedRendererAndShaderDirectories) {
  struct Row {
    const char* value;
    bgfx::RendererType type;
    bool unavailable;
  };
  for (const Row& row :
       {Row{" OpenGL ", bgfx::RendererType::OpenGL, false}, Row{"gl", bgfx::RendererType::OpenGL, false},
        Row{"", bgfx::RendererType::Count, false}, Row{"GL3", bgfx::RendererType::Count, true},
        Row{"d3d12", bgfx::RendererType::Count, true}, Row{"vulkan", bgfx::RendererType::Count, true}}) {
    SCOPED_TRACE(row.value);
    bool unavailable = false;
    EXPECT_EQ(MapBgfxBackend::parseRequestedRenderer(QString::fromLatin1(row.value), &unavailable), row.type);
    EXPECT_EQ(unavailable, row.unavailable);
  }
  using T = bgfx::RendererType;
  const std::vector<std::pair<T, const char*>> directories = {
      {T::Direct3D11, "dx11"}, {T::Metal, "metal"}, {T::OpenGLES, "essl"}, {T::OpenGL, "glsl"},
      {T::Vulkan, "spirv"},    {T::Direct3D12, ""}, {T::Noop, ""}};
  for (const auto& [type, directory] : directories) {
    EXPECT_EQ(MapBgfxBackend::shaderDirectory(type), QString::fromLatin1(directory));
    EXPECT_EQ(MapBgfxBackend::hasEmbeddedShaders(type), type == T::OpenGL) << directory;
  }
  EXPECT_EQ(MapBgfxBackend::shaderPath(T::OpenGL, "fs_hud"),
            QStringLiteral(":/velto/map/bgfx/glsl/fs_hud.bin"));
  EXPECT_TRUE(MapBgfxBackend::shaderPath(T::Direct3D12, "fs_hud").isEmpty());
  EXPECT_EQ(MapBgfxBackend::rendererName(T::Count), QStringLiteral("automatic selection"));

  // Renderers without a directory never enter the list; the request goes first.
  const std::vector<T> supported = {T::Direct3D12, T::Direct3D11, T::OpenGL, T::Noop};
  const auto anyDirectory = [](T) { return true; };
  EXPECT_EQ(MapBgfxBackend::rendererCandidates(T::Count, supported, anyDirectory),
            (std::vector<T>{T::Count, T::Direct3D11, T::OpenGL}));
  EXPECT_EQ(MapBgfxBackend::rendererCandidates(T::OpenGL, supported, anyDirectory),
            (std::vector<T>{T::OpenGL, T::Count, T::Direct3D11}));
  EXPECT_EQ(MapBgfxBackend::rendererCandidates(T::Count, supported, &MapBgfxBackend::hasEmbeddedShaders),
            (std::vector<T>{T::Count, T::OpenGL}));
}

TEST(BgfxQtNativeSurface, PhysicalExtentsRoundHalfAwayFromZeroWithinLimits) {
  const std::vector<std::tuple<double, double, int>> rows = {
      {100, 1.0, 100}, {3, 1.5, 5}, {5, 1.5, 8},         {100, 1.25, 125},
      {0.2, 1.0, 1},   {0, 2.0, 1}, {70000, 1.0, 65535}, {40000, 2.0, 65535}};
  for (const auto& [logical, ratio, physical] : rows) {
    EXPECT_EQ(BgfxQtNativeSurface::physicalExtent(logical, ratio), physical) << logical << " x " << ratio;
  }
  BgfxNativeSurface wayland = surface(1);
  wayland.handleType = 1;
  EXPECT_FALSE(wayland.valid());
  wayland.displayHandle = &clients[0];
  EXPECT_TRUE(wayland.valid());
}

TEST(MapFramePacer, QuantisesToRefreshPeriodsAndPassesStallsThrough) {
  MapFramePacer pacer;
  const double period = 1.0 / 60.0;
  EXPECT_DOUBLE_EQ(pacer.advance(0.0175, period), period);
  EXPECT_NEAR(pacer.residual(), 0.0175 - period, 1e-12);
  EXPECT_NEAR(pacer.residual(), 0.000833, 1e-6);
  EXPECT_DOUBLE_EQ(pacer.advance(0.0158, period), period);
  EXPECT_NEAR(pacer.residual(), 0.0175 + 0.0158 - 2 * period, 1e-12);
  EXPECT_DOUBLE_EQ(pacer.advance(0.4, period), 0.4);
  EXPECT_EQ(pacer.residual(), 0.0);
  // Two short frames in one period: the first steps nothing, the second a whole period.
  EXPECT_DOUBLE_EQ(pacer.advance(0.006, period), 0.0);
  EXPECT_DOUBLE_EQ(pacer.advance(0.011, period), period);
  EXPECT_EQ(pacer.advance(std::numeric_limits<double>::quiet_NaN(), period), 0.0);
}

TEST(MapFramePacer, MeasuresThePeriodWithoutAScreenRate) {
  MapFramePacer pacer;
  EXPECT_DOUBLE_EQ(pacer.advance(0.02, 0.0), 0.02);  // the first measurement is the period
  EXPECT_DOUBLE_EQ(pacer.measuredPeriod(), 0.02);
  pacer.advance(0.022, 0.0);
  EXPECT_NEAR(pacer.measuredPeriod(), 0.02 + 0.002 * 0.05, 1e-15);
  pacer.advance(0.04, 0.0);  // ratio 2: not a normal frame for the average
  EXPECT_NEAR(pacer.measuredPeriod(), 0.0201, 1e-15);
  EXPECT_DOUBLE_EQ(MapFramePacer().advance(0.1, 0.0), 0.1);  // no period known: unquantised

  MapFramePacer host;
  EXPECT_DOUBLE_EQ(host.advanceHost(0.001), 0.001);  // nothing measured yet
  EXPECT_DOUBLE_EQ(host.advanceHost(0.016), 0.016);
  EXPECT_DOUBLE_EQ(host.advanceHost(0.1), 0.096);  // six measured periods; 0.004 carried
  EXPECT_NEAR(host.residual(), 0.004, 1e-12);
  EXPECT_DOUBLE_EQ(host.advanceHost(0.3), 0.3);
  EXPECT_EQ(host.residual(), 0.0);
}

TEST(MapBgfxMapView, TimerIntervalsUploadBudgetsAndSwapChainFlags) {
  const std::vector<std::pair<double, int>> intervals = {{60.0, 15},  {144.0, 5}, {500.0, 1}, {19.0, 15},
                                                         {501.0, 15}, {0.0, 15},  {20.0, 49}};
  for (const auto& [rate, interval] : intervals) {
    EXPECT_EQ(MapBgfxMapView::timerIntervalMs(rate), interval) << rate;
  }
  EXPECT_EQ(MapBgfxMapView::timerIntervalMs(std::numeric_limits<double>::infinity()), 15);

  struct Budget {
    const char* value;
    int full2d, reduced2d;
  };
  for (const Budget& b : {Budget{nullptr, 8, 2}, Budget{"40", 8, 2}, Budget{"0", 8, 2}, Budget{"x", 8, 2},
                          Budget{"1", 1, 1}, Budget{"32", 32, 32}}) {
    SCOPED_TRACE(b.value != nullptr ? b.value : "unset");
    const std::optional<int> parsed = MapBgfxMapView::parseUploadBudget(b.value);
    EXPECT_EQ(MapBgfxMapView::uploadBudget(false, false, parsed, std::nullopt), b.full2d);
    EXPECT_EQ(MapBgfxMapView::uploadBudget(false, true, parsed, std::nullopt), b.reduced2d);
    EXPECT_EQ(MapBgfxMapView::uploadBudget(true, false, std::nullopt, parsed), parsed ? *parsed : 12);
    EXPECT_EQ(MapBgfxMapView::uploadBudget(true, true, std::nullopt, parsed), parsed ? *parsed : 3);
  }

  namespace rf = bgfx::reset_flag;
  const std::vector<std::pair<std::optional<int>, std::uint32_t>> flags = {{std::nullopt, rf::MsaaX4},
                                                                           {0, rf::None},
                                                                           {1, rf::None},
                                                                           {2, rf::MsaaX2},
                                                                           {3, rf::MsaaX2},
                                                                           {4, rf::MsaaX4},
                                                                           {7, rf::MsaaX4},
                                                                           {8, rf::MsaaX8},
                                                                           {16, rf::MsaaX16},
                                                                           {64, rf::MsaaX16}};
  for (const auto& [samples, flag] : flags) {
    EXPECT_EQ(MapBgfxMapView::swapChainFlagsForSamples(samples), flag) << samples.value_or(-1);
  }
}

}  // namespace
}  // namespace velto::map
