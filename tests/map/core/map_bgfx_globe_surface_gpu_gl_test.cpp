// The globe surface's GPU classes on a real OpenGL context: their input checks and clean release,
// what the terrain, cap, sky and heat map programs draw, and a terrain cone's outline against a
// CPU ray cast of the same mesh.

#include "map_gl_test_support.h"

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_bgfx_globe_surface_gpu.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_picking.h>
#include <velto/map/map_globe_surface_preparation.h>
#include <velto/map/map_globe_tile_topology.h>
#include <velto/map/map_terrain_mesh_scheduler.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QImage>
#include <QMatrix4x4>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

namespace velto::map {
namespace {

// RGBA bytes handed to the terrain class for its two one-colour textures. They differ from each
// other and from the clear colour, so a read-back pixel tells which of the three was drawn.
constexpr std::array<std::uint8_t, 4> kMissingTile = {18, 58, 72, 255};
constexpr std::array<std::uint8_t, 4> kPolarCap = {235, 240, 245, 255};
// Packed with red in the highest byte: an untouched pixel reads back as {0x10, 0x20, 0x30, 0xff},
// the value the refusal check and the cone outline take as background.
constexpr std::uint32_t kGlobeTestClear = 0x102030ff;

// Position takes 12 bytes, the texture coordinate 8 and the packed normal 4, which gives the
// stride of 24 passed with the surface uploads. The last flag normalises the normal's bytes, so
// the shader reads 0 to 1 and has to widen that to -1 to 1 itself.
bgfx::VertexLayout globeSurfaceLayout() {
  bgfx::VertexLayout layout;
  layout.begin()
      .add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float)
      .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::Normal, 4, bgfx::AttribType::Uint8, true)
      .end();
  return layout;
}

// The loader given to the initialize calls that should succeed. The failure test passes lambdas of
// the same signature instead, so that it can refuse chosen programs by name.
bgfx::ProgramHandle loadGlobeProgram(const char* vs, const char* fs) {
  return MapBgfxBackend::loadProgram(vs, fs);
}

// Widens the channels to int, so comparisons and failure messages work with numbers rather than
// characters.
std::array<int, 4> pixelRgba(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return {c.red(), c.green(), c.blue(), c.alpha()};
}

// A device drawing into a w x h frame buffer with depth through view 0.
class GlobeSurfaceGpuTest : public test::GlDeviceTest {
protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    // The base class may skip or fail when it cannot bring up a context. Its return does not end
    // this method, so the state is tested before a frame buffer is requested.
    if (IsSkipped() || HasFatalFailure())
      return;
    useTarget(8, 8);
  }
  void TearDown() override {
    // GoogleTest runs TearDown after a skipped SetUp too. Null caps mean that no device is up, and
    // then there is neither a target nor a device to take down. Otherwise the target goes first,
    // while the context still exists.
    if (bgfx::getCaps() != nullptr) {
      bgfx::destroy(target_);
      shutDown();
    }
  }
  // Replaces the render target and binds view 0 to the new one. The frame buffer, rectangle and
  // clear must be set again because the view still refers to the destroyed target and its size. A
  // test may call this again for another size, as the cone test does.
  void useTarget(int width, int height) {
    if (bgfx::isValid(target_)) {
      bgfx::destroy(target_);
    }
    target_ =
        bgfx::createFrameBuffer(std::uint16_t(width), std::uint16_t(height), bgfx::TextureFormat::RGBA8);
    ASSERT_TRUE(bgfx::isValid(target_));
    bgfx::setViewFrameBuffer(0, target_);
    bgfx::setViewRect(0, 0, 0, std::uint16_t(width), std::uint16_t(height));
    bgfx::setViewClear(0, bgfx::clear::Color | bgfx::clear::Depth, kGlobeTestClear);
  }
  // Finishes the frame and reads the target back. The touch makes view 0 clear even when no draw
  // was submitted; without it, a frame of refused draws could still show the previous picture.
  QImage drawn() {
    bgfx::touch(0);
    bgfx::frame();
    return bgfx::readPixels(target_);
  }

  // SetUp's first useTarget call tests this handle before anything is assigned, so it has to start
  // out invalid.
  bgfx::FrameBufferHandle target_;
};

// A one-segment tile over the whole clip square (identity view-projection): north-west corner
// at the top left, texture v 0 at the top; the skirt rows repeat the edges.
std::vector<MapGlobeSurfaceVertex> clipSquareTile(const std::array<double, 3>& normal) {
  // The corners go in row by row: 0 north-west, 1 north-east, 2 south-west, 3 south-east. The edge
  // pairs below and the cap indices in the tile test rely on this order.
  std::vector<MapGlobeSurfaceVertex> vertices;
  for (const auto& [x, y, u, v] :
       std::array<std::array<float, 4>, 4>{{{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}}}) {
    MapGlobeSurfaceVertex vertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = 0.0f;
    vertex.texCoord[0] = u;
    vertex.texCoord[1] = v;
    for (int i = 0; i < 3; ++i) {
      // Packing rounds each component to a byte, so expected values must be computed from the
      // packed normal and not from the argument.
      vertex.normal[i] = mapGlobePackNormalComponent(normal[std::size_t(i)]);
    }
    vertex.normal[3] = 0;
    vertices.push_back(vertex);
  }
  // Two vertices per edge in the order north, south, west, east. With the four corners that makes
  // 12 vertices, the count passed to drawTile. The skirts coincide with the edges, have no area
  // and so cover no pixels.
  for (const int edge : {0, 1, 2, 3, 0, 2, 1, 3}) {
    vertices.push_back(vertices[std::size_t(edge)]);
  }
  return vertices;
}

MapBgfxGlobeTerrainGpu::Frame identityFrame(double hillShade) {
  MapBgfxGlobeTerrainGpu::Frame frame;
  // Steps of five hit the diagonal of a 4 x 4 matrix: entries 0, 5, 10 and 15.
  for (int i = 0; i < 4; ++i) {
    frame.viewProjection[i * 5] = 1.0f;
  }
  // The render origin on the equator at longitude 0: up is +x, east +y, north +z.
  frame.origin[0] = 6378137.0f;
  // A unit vector in local east, north, up order: light from the north-west, 45 degrees above the
  // horizon. At this origin it becomes (0.7071, -0.5, 0.5) in world axes.
  frame.light[0] = -0.5f;
  frame.light[1] = 0.5f;
  frame.light[2] = 0.70710677f;
  frame.shading[0] = float(hillShade);
  // The cosine between this light and level ground. Lighting is divided by it, so level ground
  // keeps its imagery colour whatever the hill-shade strength.
  frame.shading[1] = 0.70710677f;
  return frame;
}

TEST_F(GlobeSurfaceGpuTest, PoolsRefuseBadUploadsAndReleaseEverything) {
  // The count of live GL objects is the leak check: it must return to this value once everything
  // is released.
  const std::int64_t before = bgfx::liveGlObjects();
  MapBgfxGlobeTileIndexPool indices;
  // One segment is the smallest grid accepted, and 65 is already too many. A refused request must
  // not leave a GL object behind either.
  for (const int resolution : {0, 65, -1}) {
    EXPECT_FALSE(bgfx::isValid(indices.get(resolution))) << resolution;
  }
  EXPECT_EQ(bgfx::liveGlObjects(), before);
  const bgfx::IndexBufferHandle one = indices.get(1);
  ASSERT_TRUE(bgfx::isValid(one));
  // A second request for the same resolution returns the cached buffer instead of building
  // another.
  EXPECT_EQ(indices.get(1).idx, one.idx);

  const bgfx::VertexLayout layout = globeSurfaceLayout();
  ASSERT_EQ(layout.getStride(), 24);
  MapBgfxGlobeTerrainBufferPool pool;
  std::vector<MapGlobeSurfaceVertex> window(10);
  // Refused before any buffer is made.
  struct Refusal {
    const char* name;
    const void* data;
    std::uint64_t count;
    std::uint64_t stride;
  };
  // The last two cases hit separate limits. 0x100000000 is one more than a 32-bit count can hold.
  // 0x0B000000 fits as a count, but times 24 bytes it is 4,429,185,024, above the 4,294,967,295
  // that a 32-bit size can hold.
  for (const Refusal& r : {Refusal{"stride of another layout", window.data(), 10, 20},
                           Refusal{"stride 0", window.data(), 10, 0}, Refusal{"null data", nullptr, 10, 24},
                           Refusal{"more than 32-bit count", window.data(), 0x100000000ull, 24},
                           Refusal{"more than 32-bit bytes", window.data(), 0x0B000000ull, 24}}) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(pool.uploadWindow(layout, r.data, r.count, r.stride));
    EXPECT_FALSE(bgfx::isValid(pool.windowBuffer));
  }
  const std::uint32_t capIndices[3] = {0, 1, 2};
  EXPECT_FALSE(pool.uploadCaps(layout, window.data(), 3, 24, nullptr, 3));
  // 0x40000000 indices of four bytes come to exactly 2^32 bytes, one more than a 32-bit size can
  // hold.
  EXPECT_FALSE(pool.uploadCaps(layout, window.data(), 3, 24, capIndices, 0x40000000ull));
  EXPECT_FALSE(bgfx::isValid(pool.capVertexBuffer));  // both halves are checked first

  // An empty window: a one-vertex buffer, count 0 recorded; another total then fails to patch.
  EXPECT_TRUE(pool.uploadWindow(layout, nullptr, 0, 24));
  EXPECT_TRUE(bgfx::isValid(pool.windowBuffer));
  EXPECT_EQ(pool.windowVertexCount, 0u);
  EXPECT_EQ(pool.windowVertexStride, 24u);
  EXPECT_FALSE(pool.patchWindow(window.data(), 10, 0, 1, 24));

  ASSERT_TRUE(pool.uploadWindow(layout, window.data(), 10, 24));
  EXPECT_EQ(bgfx::getSize(pool.windowBuffer), 10u);
  struct Patch {
    std::uint64_t total, first, count, stride;
    const void* data;
    bool accepted;
  };
  // A patch must name the recorded total and stride, and first + count may not pass the total: 7 +
  // 3 = 10 fits, 8 + 3 = 11 does not. An empty patch may start at 10 but not at 11, and only an
  // empty patch may carry null data.
  for (const Patch& p :
       {Patch{10, 7, 3, 24, window.data(), true},  // ends at the last vertex
        Patch{10, 8, 3, 24, window.data(), false}, Patch{10, 11, 0, 24, window.data(), false},
        Patch{10, 10, 0, 24, window.data(), true}, Patch{10, 0, 0, 24, nullptr, true},
        Patch{10, 0, 1, 24, nullptr, false}, Patch{10, 0, 1, 12, window.data(), false},
        Patch{9, 0, 1, 24, window.data(), false}}) {
    SCOPED_TRACE(testing::Message() << p.first << "+" << p.count << " of " << p.total);
    EXPECT_EQ(pool.patchWindow(p.data, p.total, p.first, p.count, p.stride), p.accepted);
  }
  EXPECT_TRUE(pool.uploadCaps(layout, window.data(), 3, 24, capIndices, 3));
  EXPECT_TRUE(pool.uploadWireframe(layout, window.data(), 4, 24));
  const std::int64_t live = bgfx::liveGlObjects();
  // The four are the window, the cap vertices, the cap indices and the wireframe. The window was
  // uploaded twice by now, so this also shows that a second upload leaves no extra buffer.
  EXPECT_EQ(live, before + 5);  // one index buffer, four dynamic buffers

  // A growing window keeps its handle.
  std::vector<MapGlobeSurfaceVertex> larger(40);
  // Growth may replace the storage, but code that holds the handle must still reach the window
  // afterwards.
  const std::uint16_t handle = pool.windowBuffer.idx;
  ASSERT_TRUE(pool.uploadWindow(layout, larger.data(), 40, 24));
  EXPECT_EQ(pool.windowBuffer.idx, handle);
  EXPECT_EQ(bgfx::getSize(pool.windowBuffer), 40u);

  pool.release();
  // A second release must be harmless and must not free anything twice.
  pool.release();
  indices.release();
  EXPECT_EQ(pool.windowVertexCount, 0u);
  EXPECT_EQ(pool.windowVertexStride, 0u);
  EXPECT_FALSE(bgfx::isValid(pool.windowBuffer));
  EXPECT_FALSE(bgfx::isValid(indices.get(0)));
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

// Hill-shade off shows the imagery texel for texel; on, the factor follows the lighting formula;
// the missing-tile and cap textures draw their fixed colours; a heat map binding without a page
// draws nothing.
TEST_F(GlobeSurfaceGpuTest, TilesAndCapsDrawImageryAndTheirFixedColours) {
  const std::int64_t before = bgfx::liveGlObjects();
  MapBgfxGlobeTerrainGpu gpu;
  // An empty loader is refused, and the same object can still be initialised on the next line.
  EXPECT_FALSE(gpu.initialize({}, kMissingTile, kPolarCap));
  ASSERT_TRUE(gpu.initialize(&loadGlobeProgram, kMissingTile, kPolarCap));
  MapBgfxGlobeTileIndexPool indices;
  MapBgfxGlobeTerrainBufferPool pool;
  const bgfx::VertexLayout layout = globeSurfaceLayout();

  // The fixed seed gives the same texels on every run. Random values expose a flip or an offset
  // that a plain colour would hide.
  std::mt19937 random(7);
  std::vector<std::uint8_t> texels(8 * 8 * 4);
  for (std::size_t i = 0; i < texels.size(); ++i) {
    // Every fourth byte is alpha and stays opaque, so the drawn colour is the texel's own.
    texels[i] = i % 4 == 3 ? 255 : std::uint8_t(random() % 256);
  }
  const bgfx::TextureHandle imagery = bgfx::createTexture2D(
      8, 8, false, 1, bgfx::TextureFormat::RGBA8, bgfx::sampler::UvwClamp, std::as_bytes(std::span(texels)));
  ASSERT_TRUE(bgfx::isValid(imagery));

  struct Case {
    const char* name;
    std::array<double, 3> normal;  // world axes: up +x, east +y, north +z
    double hillShade;
  };
  const double tilt = std::sqrt(0.5);
  // Level ground gives a factor of 1. The north-west slope faces the light: lit is 1 / 0.7071 =
  // 1.414 and the factor 1 + 0.414 x 0.8 = 1.33. The south-east slope is edge-on to it: lit is 0
  // and the factor 0.2. With hill-shade off the normal must have no effect, hence the east-facing
  // case.
  for (const Case& c :
       {Case{"off, level", {1, 0, 0}, 0.0}, Case{"off, facing east", {0, 1, 0}, 0.0},
        Case{"on, level", {1, 0, 0}, 0.8}, Case{"on, facing north-west", {tilt, -0.5, 0.5}, 0.8},
        Case{"on, facing south-east", {tilt, 0.5, -0.5}, 0.8}}) {
    SCOPED_TRACE(c.name);
    const std::vector<MapGlobeSurfaceVertex> tile = clipSquareTile(c.normal);
    ASSERT_TRUE(pool.uploadWindow(layout, tile.data(), tile.size(), 24));
    const MapBgfxGlobeTerrainGpu::Frame frame = identityFrame(c.hillShade);
    ASSERT_TRUE(gpu.drawTile(0, pool.windowBuffer, 0, std::uint32_t(tile.size()), indices.get(1), imagery,
                             kMapBgfxGlobeWholeTexture.data(), frame));
    const QImage image = drawn();
    // The normal as the bytes carry it, the light as the vertex stage turns it.
    std::array<double, 3> n{}, light = {0.70710677, -0.5, 0.5};
    for (int i = 0; i < 3; ++i) {
      // Undoes the packing, byte / 127.5 - 1, so the expected value carries the same rounding as
      // the vertex data. The result is no longer quite unit length, which is why the dot product
      // is divided by both lengths.
      n[std::size_t(i)] = mapGlobePackNormalComponent(c.normal[std::size_t(i)]) / 127.5 - 1.0;
    }
    const double nl = std::hypot(n[0], n[1], n[2]), ll = std::hypot(light[0], light[1], light[2]);
    const double lit =
        std::max((n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / (nl * ll), 0.0) / 0.70710677;
    const double factor = 1.0 + (lit - 1.0) * c.hillShade;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The texture and the target are both 8 x 8 and the tile fills the target, so pixel (x, y)
        // samples the centre of texel (x, y). That permits an exact comparison when hill-shade is
        // off.
        const std::size_t t = std::size_t(y * 8 + x) * 4;
        const std::array<int, 4> got = pixelRgba(image, x, y);
        for (int k = 0; k < 3; ++k) {
          // Slopes facing the light can push a channel past full brightness, where the target
          // clamps it. The tolerance of 1.5 below allows for rounding in the shader and in the
          // stored byte.
          const double want = std::min(texels[t + std::size_t(k)] * factor, 255.0);
          if (c.hillShade == 0.0) {
            ASSERT_EQ(got[std::size_t(k)], texels[t + std::size_t(k)]) << x << "," << y << " channel " << k;
          } else {
            ASSERT_NEAR(got[std::size_t(k)], want, 1.5) << x << "," << y << " channel " << k;
          }
        }
        ASSERT_EQ(got[3], 255);
      }
    }
  }

  // The missing-tile texture and, through the cap draw, the cap's colour.
  const std::vector<MapGlobeSurfaceVertex> tile = clipSquareTile({1, 0, 0});
  ASSERT_TRUE(pool.uploadWindow(layout, tile.data(), tile.size(), 24));
  // Hill-shade stays on here, but the tile is level, so its factor is 1 and the fixed colours must
  // come out unchanged.
  const MapBgfxGlobeTerrainGpu::Frame frame = identityFrame(0.8);
  ASSERT_TRUE(gpu.drawTile(0, pool.windowBuffer, 0, 12, indices.get(1), gpu.missingTileTexture,
                           kMapBgfxGlobeWholeTexture.data(), frame));
  EXPECT_EQ(pixelRgba(drawn(), 3, 3), (std::array<int, 4>{18, 58, 72, 255}));
  // The first three indices form an empty triangle, there only so that the draw starts at index 3.
  // The six after it are the two triangles that cover the square.
  const std::vector<std::uint32_t> capIndices = {3, 3, 3, 0, 2, 1, 1, 2, 3};
  ASSERT_TRUE(pool.uploadCaps(layout, tile.data(), 4, 24, capIndices.data(), capIndices.size()));
  EXPECT_FALSE(gpu.drawCap(0, pool.capVertexBuffer, pool.capIndexBuffer, 3, 0, frame));
  ASSERT_TRUE(gpu.drawCap(0, pool.capVertexBuffer, pool.capIndexBuffer, 3, 6, frame));
  EXPECT_EQ(pixelRgba(drawn(), 5, 2), (std::array<int, 4>{235, 240, 245, 255}));

  // Refusals draw nothing.
  MapBgfxGlobeHeatmapGpu heatmap;
  ASSERT_TRUE(heatmap.initialize(&loadGlobeProgram));
  const float rect[4] = {0, 0, 1, 1}, style[4] = {1, 0, 0, 0};
  // The heat map is initialised but ensurePage was never called, so there is no texture to bind
  // and the binding comes back without a program. drawTile has to refuse it rather than draw the
  // tile without heat.
  const MapBgfxGlobeTerrainGpu::Heatmap noPage = heatmap.composite(0, rect, style);
  EXPECT_FALSE(bgfx::isValid(noPage.program));
  EXPECT_FALSE(gpu.drawTile(0, pool.windowBuffer, 0, 12, indices.get(1), imagery, rect, frame, &noPage));
  EXPECT_FALSE(gpu.drawTile(0, pool.windowBuffer, 0, 0, indices.get(1), imagery, rect, frame));
  EXPECT_FALSE(gpu.drawTile(0, pool.windowBuffer, 0, 12, indices.get(1), imagery, nullptr, frame));
  EXPECT_FALSE(gpu.drawTile(0, pool.windowBuffer, 0, 12, {}, imagery, rect, frame));
  // Draws do not carry over from the previous frame, so five refusals must leave the clear colour
  // alone.
  EXPECT_EQ(pixelRgba(drawn(), 3, 3), (std::array<int, 4>{0x10, 0x20, 0x30, 0xff}));

  heatmap.release();
  bgfx::destroy(imagery);
  pool.release();
  indices.release();
  gpu.release();
  gpu.release();
  EXPECT_FALSE(gpu.ready());
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

// Programs that fail to load leave every class fully released.
TEST_F(GlobeSurfaceGpuTest, InitialisationFailuresReleaseEverything) {
  const std::int64_t before = bgfx::liveGlObjects();
  // Refuses a single program and loads the others. Whatever else the terrain class has created by
  // then has to be given back, which a loader that refuses everything would not show.
  const auto refuseWireframe = [](const char* vs, const char* fs) {
    return std::string_view(vs) == "vs_globe_wireframe" ? bgfx::ProgramHandle{}
                                                        : MapBgfxBackend::loadProgram(vs, fs);
  };
  const auto refuseAll = [](const char*, const char*) { return bgfx::ProgramHandle{}; };
  MapBgfxGlobeTerrainGpu terrain;
  EXPECT_FALSE(terrain.initialize(refuseWireframe, kMissingTile, kPolarCap));
  EXPECT_FALSE(bgfx::isValid(terrain.surfaceProgram));
  EXPECT_FALSE(bgfx::isValid(terrain.missingTileTexture));
  MapBgfxGlobeSkyGpu sky;
  EXPECT_FALSE(sky.initialize(refuseAll));
  EXPECT_FALSE(bgfx::isValid(sky.vertexBuffer));
  MapBgfxGlobeHeatmapGpu heatmap;
  EXPECT_FALSE(heatmap.initialize(refuseAll));
  // After a failed initialisation no page may be created.
  EXPECT_FALSE(heatmap.ensurePage(0));
  EXPECT_EQ(bgfx::liveGlObjects(), before);
  // And each may be initialised again afterwards.
  EXPECT_TRUE(terrain.initialize(&loadGlobeProgram, kMissingTile, kPolarCap));
  EXPECT_TRUE(sky.initialize(&loadGlobeProgram));
  EXPECT_TRUE(heatmap.initialize(&loadGlobeProgram));
  // Index 4 is outside the page range, so even an initialised heat map refuses it.
  EXPECT_FALSE(heatmap.ensurePage(4));
  EXPECT_FALSE(bgfx::isValid(heatmap.pageTexture(4)));
  terrain.release();
  sky.release();
  heatmap.release();
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

// A cone tile seen low over its foot: per column, the top row the terrain covers is the top row
// whose pixel-centre ray hits the mesh's triangles, within one pixel.
TEST_F(GlobeSurfaceGpuTest, ConeOutlineMatchesACpuRayCastOfTheMesh) {
  const int width = 96, height = 72;
  useTarget(width, height);
  // Column 2048 of 4096 begins at longitude 0, so this tile lies just north-east of the point
  // where the equator meets it. Mercator distortion is tiny there and the tile is about 9.8 km
  // wide.
  const int zoom = 12, x = 2050, y = 2040;
  const double lon0 = GeoWebMercator::tileXToLon(x + 0.5, zoom),
               lat0 = GeoWebMercator::tileYToLat(y + 0.5, zoom);
  const double perDegree = 6378137.0 * M_PI / 180.0;
  // Height falls 0.4 m per metre from a 3000 m summit at the tile's centre. An edge midpoint,
  // about 4.9 km away, is near 1040 m and a corner, about 6.9 km away, near 230 m, so the surface
  // stays above zero throughout.
  const auto cone = [&](double lon, double lat) {
    return 3000.0 -
           0.4 * std::hypot((lon - lon0) * perDegree * std::cos(lat0 * M_PI / 180), (lat - lat0) * perDegree);
  };
  MapTerrainMeshRequest request;
  request.tile.address = {zoom, std::uint32_t(x), std::uint32_t(y)};
  request.tile.dataset = QStringLiteral("dem");
  request.tile.verticalDatum = MapTerrainVerticalDatum::Egm96;
  request.tile.elevations.resize(MapTerrainTile::kSampleCount);
  request.tile.minimumElevationM = std::numeric_limits<double>::infinity();
  request.tile.maximumElevationM = -std::numeric_limits<double>::infinity();
  // 65 samples span 64 intervals, so k / 64 runs from 0 to 1 and both tile edges are included.
  // Rows run from north to south, matching tile y.
  for (int j = 0; j < 65; ++j) {
    for (int k = 0; k < 65; ++k) {
      const double h = cone(GeoWebMercator::tileXToLon(x + k / 64.0, zoom),
                            GeoWebMercator::tileYToLat(y + j / 64.0, zoom));
      request.tile.elevations[j * 65 + k] = float(h);
      request.tile.minimumElevationM = std::min(request.tile.minimumElevationM, h);
      request.tile.maximumElevationM = std::max(request.tile.maximumElevationM, h);
    }
  }
  request.hasFullGrid = true;
  request.x = request.terrainX = x;
  request.y = y;
  request.zoom = request.terrainZoom = zoom;
  // The point on the ellipsoid below the summit. Mesh, camera and ray cast must share it: near
  // 6,378,000 m a float moves in steps of half a metre, while offsets from a nearby origin keep
  // far finer detail.
  const GeoWgs84Ellipsoid::EcefPositionD origin = GeoWgs84Ellipsoid::geodeticToEcefD(lon0, lat0, 0.0);
  request.renderOrigin[0] = origin.x;
  request.renderOrigin[1] = origin.y;
  request.renderOrigin[2] = origin.z;
  const MapTerrainMeshResult mesh = buildTerrainMeshResult(request);
  ASSERT_GT(mesh.gridSegments, 0);
  // The builder chooses the grid size. The index buffer is fetched for that size, so the vertex
  // count has to agree with it or the indices would address the wrong vertices.
  ASSERT_EQ(mesh.vertices.size(), std::size_t(mapGlobeTileVertexCount(mesh.gridSegments)));

  MapGlobeCamera camera;
  camera.viewportSize = QSize(width, height);
  camera.centerLon = lon0;
  camera.centerLat = lat0;
  camera.yawDeg = 20.0;
  camera.pitchDeg = 8.0;
  camera.distanceM = 14000.0;
  camera.renderOrigin = origin;
  camera.hasRenderOrigin = true;
  const QMatrix4x4 viewProjection = camera.viewProjectionMatrix();

  MapBgfxGlobeTerrainGpu gpu;
  ASSERT_TRUE(gpu.initialize(&loadGlobeProgram, kMissingTile, kPolarCap));
  MapBgfxGlobeTileIndexPool indices;
  MapBgfxGlobeTerrainBufferPool pool;
  ASSERT_TRUE(pool.uploadWindow(globeSurfaceLayout(), mesh.vertices.data(), mesh.vertices.size(), 24));
  MapBgfxGlobeTerrainGpu::Frame frame = identityFrame(0.0);
  // Qt stores the matrix column by column, and the 16 floats are copied in that order. Hill-shade
  // is 0 because only coverage matters here, not colour.
  std::copy(viewProjection.constData(), viewProjection.constData() + 16, frame.viewProjection);
  frame.origin[0] = float(origin.x);
  frame.origin[1] = float(origin.y);
  frame.origin[2] = float(origin.z);
  ASSERT_TRUE(gpu.drawTile(0, pool.windowBuffer, 0, std::uint32_t(mesh.vertices.size()),
                           indices.get(mesh.gridSegments), gpu.missingTileTexture,
                           kMapBgfxGlobeWholeTexture.data(), frame));
  const QImage image = drawn();

  // The mesh's triangles in blocks with their bounds, to skip most of them per ray.
  const std::vector<std::uint16_t>& list = mapGlobeTileIndices(mesh.gridSegments);
  struct Block {
    std::size_t first, end;
    QVector3D minimum, maximum;
  };
  std::vector<Block> blocks;
  const auto at = [&](std::size_t i) {
    const MapTerrainMeshVertex& v = mesh.vertices[list[i]];
    return QVector3D(v.position[0], v.position[1], v.position[2]);
  };
  // 64 triangles, or 192 indices, per block; the last block may be shorter. The bounds start from
  // the block's first vertex and grow over the rest.
  for (std::size_t first = 0; first < list.size(); first += 3 * 64) {
    Block block{first, std::min(list.size(), first + 3 * 64), at(first), at(first)};
    for (std::size_t i = first; i < block.end; ++i) {
      block.minimum =
          QVector3D(std::min(block.minimum.x(), at(i).x()), std::min(block.minimum.y(), at(i).y()),
                    std::min(block.minimum.z(), at(i).z()));
      block.maximum =
          QVector3D(std::max(block.maximum.x(), at(i).x()), std::max(block.maximum.y(), at(i).y()),
                    std::max(block.maximum.z(), at(i).z()));
    }
    blocks.push_back(block);
  }
  // Casts a ray through the pixel's centre, where the rasteriser also samples coverage, and stops
  // at the first triangle hit. Which triangle is nearest does not matter for an outline.
  const auto rayHits = [&](int column, int row) {
    MapGlobeScreenRay ray;
    EXPECT_TRUE(camera.screenRay(QPointF(column + 0.5, row + 0.5), &ray));
    // The subtraction is done in double before narrowing to float, which brings the ray into the
    // mesh's local frame without losing precision.
    const QVector3D from(float(ray.origin.x - origin.x), float(ray.origin.y - origin.y),
                         float(ray.origin.z - origin.z));
    for (const Block& block : blocks) {
      double entry = 0, exit = 0;
      // The bounds are widened by 1 m on each side so that rounding cannot reject a ray grazing a
      // block. A box only skips work: a box that is too large costs extra triangle tests but never
      // produces a hit.
      if (!MapGlobeSurfacePreparation::rayBoxDistanceRange(
              from, ray.direction, block.minimum - QVector3D(1, 1, 1), block.maximum + QVector3D(1, 1, 1),
              &entry, &exit)) {
        continue;
      }
      for (std::size_t i = block.first; i + 2 < block.end; i += 3) {
        double distance = 0;
        if (mapGlobeRayTriangleIntersectionDistance(from, ray.direction, at(i), at(i + 1), at(i + 2),
                                                    &distance)) {
          return true;
        }
      }
    }
    return false;
  };
  int outlined = 0;
  for (int column = 0; column < width; ++column) {
    // The value height means that nothing was found in the column. Both scans go down from the top
    // row and stop at the first covered one.
    int gpuTop = height, cpuTop = height;
    for (int row = 0; row < height && gpuTop == height; ++row) {
      if (pixelRgba(image, column, row) != std::array<int, 4>{0x10, 0x20, 0x30, 0xff}) {
        gpuTop = row;
      }
    }
    for (int row = 0; row < height && cpuTop == height; ++row) {
      if (rayHits(column, row)) {
        cpuTop = row;
      }
    }
    EXPECT_LE(std::abs(gpuTop - cpuTop), 1)
        << "column " << column << ": drawn " << gpuTop << ", cast " << cpuTop;
    // A column empty in both pictures compares equal and passes the check above. Counting the
    // columns whose outline lies inside the picture stops a blank image from passing.
    outlined += gpuTop > 0 && gpuTop < height ? 1 : 0;
  }
  EXPECT_GT(outlined, width / 2);  // the outline lies inside the picture, not at its border
  pool.release();
  indices.release();
  gpu.release();
}

// The disc profile of the bake: full to the solid fraction, 128/255 at 7/16 of the rest, nothing at
// the rim; the clearing quad empties only its own cell; page row 0 is the row texture v 0 samples
// (the bottom row of the frame buffer's picture on this renderer).
TEST_F(GlobeSurfaceGpuTest, HeatmapBakeFollowsTheDiscProfileWithRowZeroAtVZero) {
  const std::int64_t before = bgfx::liveGlObjects();
  MapBgfxGlobeHeatmapGpu heatmap;
  ASSERT_TRUE(heatmap.initialize(&loadGlobeProgram));
  // Twelve floats: two for the corner, four for the stamp, four for the colour and two for the
  // cell origin.
  EXPECT_EQ(heatmap.bakeLayout.getStride(), 48);
  ASSERT_TRUE(heatmap.ensurePage(0));
  EXPECT_TRUE(bgfx::isValid(heatmap.pageTexture(0)));
  EXPECT_FALSE(bgfx::isValid(heatmap.pageTexture(1)));
  using Bake = MapBgfxGlobeHeatmapGpu::BakeVertex;
  // Six corners of a quad, for a cell whose top-left texel is (256, 0) in the page.
  const auto quad = [](float cx, float cy, float radius, float solid, std::array<float, 4> colour) {
    std::vector<Bake> out;
    for (const auto& [x, y] :
         std::array<std::array<float, 2>, 6>{{{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}}}) {
      Bake v;
      // Corners run from -1 to 1 and are scaled by the radius around the stamp's centre, in texels
      // of the cell. The stamp at (128, 40) with radius 32 therefore spans columns 96 to 160 and
      // rows 8 to 72.
      v.corner[0] = x;
      v.corner[1] = y;
      v.stamp[0] = cx;
      v.stamp[1] = cy;
      v.stamp[2] = radius;
      v.stamp[3] = solid;
      std::copy(colour.begin(), colour.end(), v.colour);
      v.cellOrigin[0] = 256.0f;
      v.cellOrigin[1] = 0.0f;
      out.push_back(v);
    }
    return out;
  };
  // Centre 128 and radius 128 cover the cell from 0 to 256. The transparent colour and the solid
  // value of -1 set this quad apart from a stamp.
  const std::vector<Bake> clearing = quad(128, 128, 128, -1, {0, 0, 0, 0});
  const std::vector<Bake> stamp = quad(128, 40, 32, 0.25f, {1, 0.5f, 0, 1});
  EXPECT_FALSE(heatmap.bakePage(1, 1, clearing.data(), 6, stamp.data(), 6)) << "page 1 does not exist";
  // A stamp batch without a clearing batch is refused, while the reverse is accepted.
  EXPECT_FALSE(heatmap.bakePage(1, 0, nullptr, 0, stamp.data(), 6));
  EXPECT_TRUE(heatmap.bakePage(1, 0, clearing.data(), 6, nullptr, 0)) << "the clearing batch alone";
  ASSERT_TRUE(heatmap.bakePage(1, 0, clearing.data(), 6, stamp.data(), 6));
  bgfx::frame();
  const QImage page = bgfx::readPixels(heatmap.pages[0].frameBuffer);
  ASSERT_EQ(page.size(), QSize(2048, 2048));
  // Page row r is picture row 2047 - r; cell texel (x, y) is page texel (256 + x, y).
  const auto at = [&](double x, double y) { return page.pixelColor(int(256 + x), int(2047 - y)); };
  // The knee of the profile: 0.25 + 0.75 x 0.4375 = 0.578 radii.
  const double s = 0.25, m = s + (1 - s) * 0.4375;
  // Two columns lie in the solid core, two on the first slope and four on the second. Column 152
  // has d = 0.766, so its intensity is 128/255 x (1 - 0.445) = 0.279 and its alpha about 71.
  for (const int column : {128, 134, 139, 144, 147, 152, 156, 159}) {
    SCOPED_TRACE(column);
    // The distance of the texel's centre from the stamp's, in radii.
    const double d = std::hypot(column + 0.5 - 128.0, 40.5 - 40.0) / 32.0;
    const double intensity = d <= s   ? 1.0
                             : d <= m ? 1.0 + (128.0 / 255.0 - 1.0) * (d - s) / (m - s)
                                      : 128.0 / 255.0 * (1.0 - (d - m) / (1.0 - m));
    const QColor c = at(column, 40);
    EXPECT_NEAR(c.alpha(), intensity * 255, 1.5);
    // The stored colour is premultiplied: with red 1 and green 0.5, red equals alpha and green is
    // half of it.
    EXPECT_NEAR(c.red(), intensity * 255, 1.5);
    EXPECT_NEAR(c.green(), intensity * 0.5 * 255, 1.5);
    EXPECT_EQ(c.blue(), 0);
  }
  EXPECT_EQ(at(128 + 40, 40).alpha(), 0) << "outside the rim";
  EXPECT_EQ(at(128, 200).alpha(), 0) << "rows far from the stamp";

  // Sampling the page texture at v = (40 + 0.5) / 2048 reads the stamp's centre row.
  MapBgfxGlobeTerrainGpu gpu;
  ASSERT_TRUE(gpu.initialize(&loadGlobeProgram, kMissingTile, kPolarCap));
  MapBgfxGlobeTileIndexPool indices;
  MapBgfxGlobeTerrainBufferPool pool;
  const std::vector<MapGlobeSurfaceVertex> tile = clipSquareTile({1, 0, 0});
  ASSERT_TRUE(pool.uploadWindow(globeSurfaceLayout(), tile.data(), tile.size(), 24));
  // With the last two entries zero, the whole tile samples a single point of the page: column 384,
  // the stamp's centre, in row 40.
  const float heatRect[4] = {(256.0f + 128.0f) / 2048.0f, 40.5f / 2048.0f, 0.0f, 0.0f};
  const float style[4] = {1, 0, 0, 0};
  const MapBgfxGlobeTerrainGpu::Heatmap binding = heatmap.composite(0, heatRect, style);
  ASSERT_TRUE(bgfx::isValid(binding.program));
  // The bake view (1) runs before the surface view (0): this frame's blue bake is what shows.
  heatmap.orderViews(0, 1);
  // The page still holds the orange disc from the earlier bake. If the surface were drawn before
  // this bake, orange would show, so the blue result proves the view order.
  const std::vector<Bake> blue = quad(128, 40, 32, 0.25f, {0, 0, 1, 1});
  ASSERT_TRUE(heatmap.bakePage(1, 0, clearing.data(), 6, blue.data(), 6));
  ASSERT_TRUE(gpu.drawTile(0, pool.windowBuffer, 0, 12, indices.get(1), gpu.missingTileTexture,
                           kMapBgfxGlobeWholeTexture.data(), identityFrame(0.0), &binding));
  // Composite: surface × (1 − a) + heat: the heat texel is opaque here, so only the heat shows.
  EXPECT_EQ(pixelRgba(drawn(), 4, 4), (std::array<int, 4>{0, 0, 255, 255}));
  // A null order restores the default sequence of views.
  bgfx::setViewOrder(0, 5, nullptr);

  pool.release();
  indices.release();
  gpu.release();
  heatmap.release();
  EXPECT_FALSE(bgfx::isValid(heatmap.pageTexture(0)));
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

// The sky adds the scattered light of rays through the shell over a cleared background and nothing
// for rays into space; its alpha is kept.
TEST_F(GlobeSurfaceGpuTest, SkyAddsLightOnlyAlongRaysThroughTheAtmosphere) {
  const std::int64_t before = bgfx::liveGlObjects();
  MapBgfxGlobeSkyGpu sky;
  ASSERT_TRUE(sky.initialize(&loadGlobeProgram));
  // Black with alpha 0x80: added light shows directly in the colour channels, and a change to
  // alpha would show as well.
  bgfx::setViewClear(0, bgfx::clear::Color | bgfx::clear::Depth, 0x00000080);
  struct Case {
    const char* name;
    std::array<float, 3> forward;  // view direction relative to the local vertical (+z)
    bool lit;
  };
  for (const Case& c :
       {Case{"along the horizon", {1, 0, 0}, true}, Case{"straight up from 1 km", {0, 0, 1}, true},
        Case{"up from 500 km", {0, 0, 1}, false}}) {
    SCOPED_TRACE(c.name);
    // The altitude is picked by the text of the case's name, so renaming a case can change what it
    // tests.
    const bool high = std::string_view(c.name).find("500") != std::string_view::npos;
    MapBgfxGlobeSkyGpu::Frame frame;
    std::copy(c.forward.begin(), c.forward.end(), frame.forward);
    frame.right[1] = 0.01f;  // a narrow view around the forward ray
    // Up must be perpendicular to both forward and right: it lies along z for the level view and
    // along x for the vertical ones. At 0.01 the rays stay within about a degree of forward.
    frame.up[2] = c.forward[2] == 0 ? 0.01f : 0.0f;
    frame.up[0] = c.forward[2] == 0 ? 0.0f : 0.01f;
    frame.vertical[2] = 1.0f;
    // Kilometres: the eye's height, then the Earth's mean radius.
    frame.params[0] = high ? 500.0f : 1.0f;
    frame.params[1] = 6371.0f;
    ASSERT_TRUE(sky.draw(0, frame));
    const std::array<int, 4> got = pixelRgba(drawn(), 4, 4);
    EXPECT_EQ(got[3], 0x80) << "alpha kept";
    if (c.lit) {
      EXPECT_GT(got[2], 20);
      EXPECT_GT(got[2], got[0]) << "blue over red";
    } else {
      // From 500 km the upward ray leaves the shell behind, so the cleared pixel must come back
      // exactly.
      EXPECT_EQ(got, (std::array<int, 4>{0, 0, 0, 0x80}));
    }
  }
  sky.release();
  // Drawing after release is refused.
  EXPECT_FALSE(sky.draw(0, {}));
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

}  // namespace
}  // namespace velto::map
