// The map view's frame loop and the GPU layer's submissions on a real OpenGL context (run under
// Xvfb with QT_QPA_PLATFORM=xcb, or on a desktop). CPU figures are the GUI thread's.

#include <velto/map/bgfx.h>
#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_globe_surface.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_bgfx_panorama_gpu.h>
#include <velto/map/map_globe_camera.h>

#include "map_bench_host.h"
#include "map_panorama_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace velto::map {
namespace {

using bench::BenchHost;

// A timer tick with nothing changed: no submission, no present.
void BM_IdleTick(benchmark::State& state) {
  MapModel model;
  BenchHost host(&model);
  if (!host.start()) {
    state.SkipWithError("the map view did not start");
    return;
  }
  // The frame timer fires only while events are processed: the ticks below are driven here.
  const std::uint64_t frames = host.view->framesPresented();
  for (auto _ : state) {
    host.view->renderFrame();
  }
  if (host.view->framesPresented() > frames + 2) {
    state.SkipWithError("idle ticks presented frames");
  }
}
BENCHMARK(BM_IdleTick);

// A redraw of the clear-only 2D frame presented to the window, with the given number of samples
// per pixel, at 800 x 600 or (second argument 1080) at 1920 x 1080, the panorama frame's size.
void BM_ClearOnlyFrame(benchmark::State& state) {
  MapModel model;
  BenchHost host(&model, state.range(1) == 1080 ? QSize(1920, 1080) : QSize(800, 600));
  const int samples = static_cast<int>(state.range(0));
  host.view->setAntialiasingSamplesSource([samples] { return samples; });
  if (!host.start()) {
    state.SkipWithError("the map view did not start");
    return;
  }
  for (auto _ : state) {
    host.view->requestRedraw();
    host.view->renderFrameAt(0.0);
  }
  state.counters["frames"] = static_cast<double>(host.view->framesPresented());
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMicrosecond)->Args({4, 600})->Args({1, 600})->Args({4, 1080});

// 1,000 draw submissions, each with two vec4 uniforms, a texture and its own state; the frame
// that replays them is not timed.
void BM_ThousandSubmissions(benchmark::State& state) {
  bgfx::Init init;
  init.resolution.width = 256;
  init.resolution.height = 256;
  if (!bgfx::init(init)) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  const bgfx::ShaderHandle vs = bgfx::createShader(bgfx::ShaderStage::Vertex, R"(#version 330 core
in vec2 a_position;
uniform vec4 u_offset;
void main() { gl_Position = vec4(a_position + u_offset.xy, 0.0, 1.0); }
)");
  const bgfx::ShaderHandle fs = bgfx::createShader(bgfx::ShaderStage::Fragment, R"(#version 330 core
uniform vec4 u_colour;
uniform sampler2D s_texture;
out vec4 bgfx_FragColor;
void main() { bgfx_FragColor = u_colour * texture(s_texture, vec2(0.5)); }
)");
  const bgfx::ProgramHandle program = bgfx::createProgram(vs, fs, true);
  const bgfx::UniformHandle offset = bgfx::createUniform("u_offset", bgfx::UniformType::Vec4);
  const bgfx::UniformHandle colour = bgfx::createUniform("u_colour", bgfx::UniformType::Vec4);
  const bgfx::UniformHandle sampler = bgfx::createUniform("s_texture", bgfx::UniformType::Sampler);
  const std::array<std::uint8_t, 4> white = {255, 255, 255, 255};
  const bgfx::TextureHandle texture =
      bgfx::createTexture2D(1, 1, false, 1, bgfx::TextureFormat::RGBA8, 0, std::as_bytes(std::span(white)));
  bgfx::VertexLayout layout;
  layout.begin().add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float).end();
  const std::array<float, 6> triangle = {0, 0, 0.01f, 0, 0, 0.01f};
  const bgfx::VertexBufferHandle vb = bgfx::createVertexBuffer(std::as_bytes(std::span(triangle)), layout);
  bgfx::setViewClear(0, bgfx::clear::Color, 0x000000ff);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const std::array<float, 4> position = {static_cast<float>(i % 40) * 0.05f - 1.0f,
                                             static_cast<float>(i / 40) * 0.05f - 1.0f, 0, 0};
      const std::array<float, 4> tint = {1.0f, static_cast<float>(i) / 1000.0f, 0.5f, 1.0f};
      bgfx::setUniform(offset, position.data());
      bgfx::setUniform(colour, tint.data());
      bgfx::setTexture(0, sampler, texture);
      bgfx::setVertexBuffer(0, vb);
      bgfx::setState(bgfx::state::WriteRgb | (i % 2 == 0 ? bgfx::state::BlendAlpha : 0));
      bgfx::submit(0, program);
    }
    state.PauseTiming();
    bgfx::frame();
    state.ResumeTiming();
  }
  bgfx::destroy(vb);
  bgfx::destroy(texture);
  bgfx::destroy(sampler);
  bgfx::destroy(colour);
  bgfx::destroy(offset);
  bgfx::destroy(program);
  bgfx::shutdown();
}
BENCHMARK(BM_ThousandSubmissions)->Unit(benchmark::kMicrosecond);

// From showing the host to the first presented frame (device start, resources, first frame).
void BM_DeviceStartToFirstFrame(benchmark::State& state) {
  MapModel model;
  for (auto _ : state) {
    BenchHost host(&model);
    const auto start = std::chrono::steady_clock::now();
    if (!host.start()) {
      state.SkipWithError("the map view did not start");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_DeviceStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One 64-segment tile's vertex range (4,485 vertices) rewritten in place inside a window buffer of
// 200 such tiles.
void BM_GlobeWindowTilePatch(benchmark::State& state) {
  bgfx::Init init;
  init.resolution.width = 64;
  init.resolution.height = 64;
  if (!bgfx::init(init)) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  {
    bgfx::VertexLayout layout;
    layout.begin()
        .add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float)
        .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::Normal, 4, bgfx::AttribType::Uint8, true)
        .end();
    const std::uint64_t perTile = std::uint64_t(mapGlobeTileVertexCount(64));
    std::vector<MapGlobeSurfaceVertex> window(perTile * 200);
    MapBgfxGlobeTerrainBufferPool pool;
    if (!pool.uploadWindow(layout, window.data(), window.size(), 24)) {
      state.SkipWithError("window upload refused");
    }
    std::uint64_t tile = 0;
    for (auto _ : state) {
      window[tile * perTile].position[0] += 1.0f;
      if (!pool.patchWindow(window.data(), window.size(), tile * perTile, perTile, 24)) {
        state.SkipWithError("patch refused");
        break;
      }
      tile = (tile + 7) % 200;
    }
    bgfx::frame();
    pool.release();
  }
  bgfx::shutdown();
}
BENCHMARK(BM_GlobeWindowTilePatch)->Unit(benchmark::kMicrosecond);

// A globe surface frame at 1920 x 1080 over the whole window (no terrain source, no imagery: the
// missing-tile texture), the camera nudged each frame. The first argument 0 times the GUI thread's
// render call alone (the replay of the previous frame is not timed); 1 adds the replay and
// read-back finish of the frame, which on llvmpipe is a software rasteriser's time, not a GPU's.
// The second is the camera's pitch: 35 degrees, or a grazing 2 degrees over many more tiles.
void BM_GlobeSurfaceFrame(benchmark::State& state) {
  bgfx::Init init;
  init.resolution.width = 1920;
  init.resolution.height = 1080;
  if (!bgfx::init(init)) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  {
    const QSize size(1920, 1080);
    MapModel model;
    model.setViewMode(MapViewMode::Globe, size);
    model.setCenter(10.0, 45.0, size);
    model.setViewGlobePitchDeg(double(state.range(1)));
    model.setViewGlobeDistanceM(state.range(1) < 10 ? 3000.0 : 60000.0);
    MapBgfxGlobeSurface surface(&model);
    if (!surface.initialize()) {
      state.SkipWithError("the globe surface did not initialise");
      bgfx::shutdown();
      return;
    }
    bgfx::setViewRect(0, 0, 0, 1920, 1080);
    bgfx::setViewClear(0, bgfx::clear::Color | bgfx::clear::Depth, 0x05050dff);
    MapBgfxGlobeSurface::FrameInputs inputs;
    inputs.viewportSize = size;
    inputs.imageryUploadBudget = 12;
    const bool replay = state.range(0) != 0;
    double yaw = 0.0;
    int tiles = 0;
    for (auto _ : state) {
      yaw += 0.01;
      model.setViewGlobeYawDeg(yaw);
      MapGlobeCamera camera;
      camera.syncFromMapModel(model);
      camera.setViewportSize(size);
      camera.updateRenderOrigin();
      tiles = surface.render(0, camera, nullptr, inputs).tilesDrawn;
      bgfx::touch(0);
      if (replay) {
        bgfx::frame();
        benchmark::DoNotOptimize(bgfx::readPixels({}).constBits());
      } else {
        state.PauseTiming();
        bgfx::frame();
        state.ResumeTiming();
      }
    }
    state.counters["tiles"] = tiles;
    surface.release();
  }
  bgfx::shutdown();
}
BENCHMARK(BM_GlobeSurfaceFrame)
    ->Unit(benchmark::kMillisecond)
    ->Args({0, 35})
    ->Args({1, 35})
    ->Args({0, 2})
    ->Args({1, 2});

// The globe's panorama at 1920 x 1080 from a 4096 x 2048 image, looking 10 degrees up from 10 m
// above the ground, the view turned by a tenth of a degree each frame. The argument 0 times the
// panorama pass alone (its grid of view rays, the vertex copy and the submission; the frame that
// replays it is not timed); 1 times the whole presented frame, whose CPU figure is the GUI
// thread's share of it (llvmpipe rasterises on threads of its own).
void BM_PanoramaFrame(benchmark::State& state) {
  const QSize size(1920, 1080);
  MapModel model;
  BenchHost host(&model, size);
  if (!host.start() || !host.view->globeSurfaceReady()) {
    state.SkipWithError("the map view did not start with the globe");
    return;
  }
  model.setViewMode(MapViewMode::Globe, size);
  QImage image(4096, 2048, QImage::Format_RGBA8888);
  for (int y = 0; y < image.height(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      row[x * 4 + 0] = uchar(x);
      row[x * 4 + 1] = uchar(y);
      row[x * 4 + 2] = 128;
      row[x * 4 + 3] = 255;
    }
  }
  host.view->setPanorama(image);
  double azimuth = 0.0;
  const auto look = [&] {
    model.setGlobeEyePose(test::panoramaEyePose(10.0, 45.0, 10.0, azimuth, 10.0));
    azimuth += 0.1;
  };
  look();
  host.draw();
  if (!host.view->panoramaShown() || !host.view->panoramaGpu().hasImage()) {
    state.SkipWithError("the panorama was not uploaded");
    return;
  }
  const bool whole = state.range(0) != 0;
  const QSizeF logical(size);
  for (auto _ : state) {
    look();
    if (whole) {
      host.draw();
    } else {
      benchmark::DoNotOptimize(host.view->renderPanorama(logical));
      state.PauseTiming();
      host.draw();
      state.ResumeTiming();
    }
  }
  state.counters["frames"] = static_cast<double>(host.view->framesPresented());
}
BENCHMARK(BM_PanoramaFrame)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
