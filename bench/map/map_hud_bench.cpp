// The HUD kit's costs: a new distance-field glyph (one and 64 per build), a 256 × 256 atlas region
// upload and a 600,000-vertex canvas copied and submitted. The GPU cases need an X display (Xvfb)
// for an OpenGL 3.3 core context; CPU figures are the GUI thread's.

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_glyph_atlas.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_gpu.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QApplication>
#include <QFont>
#include <QRawFont>

#include <benchmark/benchmark.h>

namespace velto::map {
namespace {

QRawFont dejaVuRaw() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(32);
  return QRawFont::fromFont(font);
}

// One glyph of DejaVu Sans not seen before per iteration (rasterised at 128 px, reduced four
// times, two distance transforms, written into the atlas).
void BM_NewSdfGlyph(benchmark::State& state) {
  const QRawFont raw = dejaVuRaw();
  if (!raw.isValid()) {
    state.SkipWithError("DejaVu Sans is missing");
    return;
  }
  MapBgfxGlyphAtlas atlas(1024);
  const std::uint64_t id = atlas.fontId(raw);
  // Glyphs of Latin letters and digits: the sizes labels mostly need.
  const QList<quint32> indexes = raw.glyphIndexesForString(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
  std::size_t next = 0;
  for (auto _ : state) {
    const std::uint64_t key = id << 32 | indexes[static_cast<qsizetype>(next % indexes.size())];
    ++next;
    state.PauseTiming();
    if (next % indexes.size() == 0 || atlas.full)
      atlas.clear();
    atlas.glyphs.remove(key);
    state.ResumeTiming();
    benchmark::DoNotOptimize(atlas.glyph(key, true));
  }
}
BENCHMARK(BM_NewSdfGlyph)->Unit(benchmark::kMicrosecond);

// A label build that meets 64 new glyphs: the whole per-build budget.
void BM_SixtyFourNewGlyphs(benchmark::State& state) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(14);
  const QString text = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-");
  MapBgfxGlyphAtlas atlas(1024);
  MapBgfxHudCanvas canvas;
  for (auto _ : state) {
    state.PauseTiming();
    atlas.clear();
    canvas.clear();
    atlas.layoutLine(text, font);  // shaping is cached across builds
    state.ResumeTiming();
    int budget = 64;
    if (!atlas.emitLine(&canvas, text, font, 0, 0, 1, 0xFF000000, &budget)) {
      state.SkipWithError("the line did not fit");
      return;
    }
  }
}
BENCHMARK(BM_SixtyFourNewGlyphs)->Unit(benchmark::kMillisecond);

// A device with transient buffers large enough for the biggest canvas the passes draw.
class Device {
public:
  Device() {
    bgfx::Init init;
    init.resolution.width = 256;
    init.resolution.height = 256;
    init.limits.transientVbSize = 16u << 20;
    init.limits.transientIbSize = 8u << 20;
    ok = bgfx::init(init);
  }
  ~Device() {
    if (ok)
      bgfx::shutdown();
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  bool ok = false;
};

// A 256 × 256 region of the 1024-pixel HUD atlas sent to its texture.
void BM_AtlasRegionUpload(benchmark::State& state) {
  const Device device;
  MapBgfxHudGpu gpu;
  if (!device.ok || !gpu.initialize()) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  MapBgfxHudTextCache cache(1024);
  gpu.uploadAtlas(&cache);
  for (auto _ : state) {
    cache.dirtyRect = QRect(128, 128, 256, 256);
    gpu.uploadAtlas(&cache);
  }
  gpu.release();
}
BENCHMARK(BM_AtlasRegionUpload)->Unit(benchmark::kMicrosecond);

// A canvas of 600,000 vertices (150,000 rectangles) copied into transient buffers and submitted;
// the frame that replays it is not timed.
void BM_LargeCanvasSubmit(benchmark::State& state) {
  const Device device;
  MapBgfxHudGpu gpu;
  if (!device.ok || !gpu.initialize()) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  MapBgfxHudTextCache cache(64);
  gpu.uploadAtlas(&cache);
  MapBgfxHudCanvas canvas;
  canvas.solidUv = cache.whiteUv;
  for (int i = 0; i < 150000; ++i)
    canvas.fillRect({(i % 400) * 0.6, (i / 400) * 0.6, 0.5, 0.5}, 0xFF336699);
  bgfx::setViewClear(0, bgfx::clear::Color, 0x000000ff);
  for (auto _ : state) {
    gpu.draw(0, canvas, QSizeF(256, 256), QPointF(0.5, 0.0));
    state.PauseTiming();
    bgfx::frame();
    state.ResumeTiming();
  }
  if (bgfx::getStats()->numDraw != 1)
    state.SkipWithError("the canvas was not drawn");
  gpu.release();
}
BENCHMARK(BM_LargeCanvasSubmit)->Unit(benchmark::kMillisecond);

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
