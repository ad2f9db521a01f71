// The globe network's GPU layer and renderer on a real OpenGL context: the layouts, pools and mip
// textures check their inputs and release everything; a network of 100,000 links holds as many
// GL objects as one of 1,000 (also beside 4,096 static buffers); what the programs draw, read
// back from a frame buffer.

#include "../map_globe_network_test_support.h"
#include "map_gl_test_support.h"

#include <velto/map/map_bgfx_entity_style.h>
#include <velto/map/map_bgfx_globe_network.h>
#include <velto/map/map_bgfx_globe_network_gpu.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QImage>
#include <QMatrix4x4>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace velto::map {
namespace {

using namespace globe_test;

constexpr std::uint32_t kGlobeNetClear = 0x102030ff;
const QColor kGlobeNetClearColour(0x10, 0x20, 0x30);
constexpr quint32 kGlobeNetPipeArgb = 0xffc83c28;      // fixed pipe colour
constexpr quint32 kGlobeNetJunctionArgb = 0xff28a050;  // fixed node colour

app::MapNetworkRenderSymbology globeNetSymbology() {
  app::MapNetworkRenderSymbology s;
  s.fixedColors = {kGlobeNetJunctionArgb, kGlobeNetPipeArgb, 0xff3050c8};
  s.flowArrowsVisible = false;
  return s;
}

// A device drawing into a frame buffer with depth through view 0, the entity style, a white icon
// atlas, the renderer, and a top-down camera.
class GlobeNetworkGpuTest : public test::GlDeviceTest {
protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    target_ = bgfx::createFrameBuffer(std::uint16_t(size_.width()), std::uint16_t(size_.height()),
                                      bgfx::TextureFormat::RGBA8);
    ASSERT_TRUE(bgfx::isValid(target_));
    bgfx::setViewFrameBuffer(0, target_);
    bgfx::setViewRect(0, 0, 0, std::uint16_t(size_.width()), std::uint16_t(size_.height()));
    bgfx::setViewClear(0, bgfx::clear::Color | bgfx::clear::Depth, kGlobeNetClear);
    ASSERT_TRUE(style_.initialize());
    const std::vector<std::uint8_t> white(16 * 16 * 4, 255);
    atlas_ = bgfx::createTexture2D(16, 16, false, 1, bgfx::TextureFormat::RGBA8, bgfx::sampler::UvwClamp,
                                   std::as_bytes(std::span(white)));
    ASSERT_TRUE(bgfx::isValid(atlas_));
    camera_.viewportSize = size_;
    camera_.pitchDeg = 90.0;
  }
  void TearDown() override {
    if (bgfx::getCaps() != nullptr) {
      network_.release();
      style_.release();
      bgfx::destroy(atlas_);
      bgfx::destroy(target_);
      shutDown();
    }
  }

  void look(double lon, double lat, double distanceM) {
    camera_.centerLon = lon;
    camera_.centerLat = lat;
    camera_.distanceM = distanceM;
    camera_.hasRenderOrigin = false;
    camera_.updateRenderOrigin();
  }
  void show(const app::NetworkRenderSnapshot& snapshot, const app::MapNetworkRenderSymbology& symbology) {
    network_.intake().setNetworkSnapshot(snapshot);
    setSymbology(snapshot, symbology);
  }
  void setSymbology(const app::NetworkRenderSnapshot& snapshot,
                    const app::MapNetworkRenderSymbology& symbology) {
    network_.intake().setSymbology(symbology);
    style_.setEntities(snapshot);
    style_.setSymbology(symbology);
  }
  // Replaces the icon atlas by one of a single colour.
  void useAtlas(const QColor& colour) {
    bgfx::destroy(atlas_);
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 16 * 16; ++i) {
      texels.insert(texels.end(), {std::uint8_t(colour.red()), std::uint8_t(colour.green()),
                                   std::uint8_t(colour.blue()), 255});
    }
    atlas_ = bgfx::createTexture2D(16, 16, false, 1, bgfx::TextureFormat::RGBA8, bgfx::sampler::UvwClamp,
                                   std::as_bytes(std::span(texels)));
    ASSERT_TRUE(bgfx::isValid(atlas_));
  }
  // One frame; its result is kept in last_.
  QImage drawn() {
    style_.synchronize();
    last_ = network_.render(0, camera_, size_, atlas_, style_);
    bgfx::touch(0);
    bgfx::frame();
    return bgfx::readPixels(target_);
  }
  // Where the camera projects an origin-relative position of the scene, in pixels.
  QPointF screenOf(double lon, double lat, double height) const {
    const QMatrix4x4 m = camera_.viewProjectionMatrixForOrigin(network_.scene().renderOriginEcef());
    const QVector3D ndc = m.map(relative(ecef(lon, lat, height), network_.scene().renderOriginEcef()));
    return {(ndc.x() + 1.0) * size_.width() * 0.5, (1.0 - ndc.y()) * size_.height() * 0.5};
  }

  QSize size_{160, 120};
  bgfx::FrameBufferHandle target_;
  bgfx::TextureHandle atlas_;
  MapBgfxEntityStyle style_;
  MapBgfxGlobeNetwork network_;
  MapGlobeCamera camera_;
  MapBgfxGlobeNetwork::FrameResult last_;
};

// 100 towns on a 10 x 10 grid over the extent, each a grid of junctions about 40 m apart joined
// to their east and north neighbours by straight pipes, with links / 100 pipes a town. The first
// junction of town (i, j) lies at townOrigin(i, j).
struct GlobeNetTowns {
  double lon0, lat0, widthDeg, heightDeg;
  std::pair<double, double> townOrigin(int i, int j) const {
    return {lon0 + widthDeg * i / 9.0, lat0 + heightDeg * j / 9.0};
  }
};

app::NetworkRenderSnapshot globeNetTownNetwork(int links, const GlobeNetTowns& towns) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = quint64(links);
  const int perTown = links / 100;
  const int side = int(std::ceil(std::sqrt(double(perTown) / 2.0))) + 1;
  constexpr double kStep = 0.0005;
  for (int town = 0; town < 100; ++town) {
    const auto [lon, lat] = towns.townOrigin(town % 10, town / 10);
    const int first = int(s.nodes.size());
    for (int k = 0; k < side * side; ++k) {
      const quint32 id = quint32(s.nodes.size() + 1);
      s.nodes.append(
          node(id, InfrastructureEntity::Junction, lon + kStep * (k % side), lat + kStep * (k / side), 50.0));
      s.nodes.last().uuid = QUuid::createUuid();  // random, as the model's are
    }
    int made = 0;
    for (int i = 0; i < 2 * side * side && made < perTown; ++i) {
      const int from = i / 2;
      const int to = i % 2 == 0 ? from + 1 : from + side;
      if (to >= side * side || (i % 2 == 0 && from % side == side - 1)) {
        continue;
      }
      const auto& a = s.nodes.at(first + from).coordinate;
      const auto& b = s.nodes.at(first + to).coordinate;
      s.links.append(link(quint32(s.links.size() + 1), InfrastructureEntity::Pipe, quint32(first + from + 1),
                          quint32(first + to + 1),
                          {{a.longitude_deg, a.latitude_deg}, {b.longitude_deg, b.latitude_deg}},
                          {50.0, 50.0}));
      s.links.last().uuid = QUuid::createUuid();
      ++made;
    }
  }
  return s;
}

TEST_F(GlobeNetworkGpuTest, LayoutsPoolsAndMipTexturesCheckTheirInputsAndReleaseEverything) {
  struct StrideCase {
    MapBgfxGlobeVertexLayouts::Strides strides;
    bool accepted;
  };
  const StrideCase strideCases[] = {
      {{72, 52, 52, 40, 40}, true},   {{72, 52, 52, 44, 40}, false}, {{70, 52, 52, 40, 40}, false},
      {{320, 52, 52, 40, 40}, false}, {{64, 44, 44, 40, 36}, true},  {{72, 52, 52, 40, 292}, false},
  };
  for (const StrideCase& c : strideCases) {
    MapBgfxGlobeVertexLayouts layouts;
    EXPECT_EQ(layouts.initialize(c.strides), c.accepted) << c.strides.link << " " << c.strides.junction;
  }
  MapBgfxGlobeVertexLayouts layouts;
  ASSERT_TRUE(layouts.initialize({}));
  EXPECT_EQ(layouts.layout(MapBgfxGlobeVertexLayouts::Kind::Link).element(bgfx::Attrib::TexCoord3).offset,
            52);
  EXPECT_EQ(layouts.layout(MapBgfxGlobeVertexLayouts::Kind::Node).element(bgfx::Attrib::TexCoord4).offset,
            40);
  EXPECT_EQ(layouts.layout(MapBgfxGlobeVertexLayouts::Kind::Icon).element(bgfx::Attrib::Color0).offset, 28);
  EXPECT_EQ(layouts.layout(MapBgfxGlobeVertexLayouts::Kind::Model).element(bgfx::Attrib::TexCoord2).offset,
            32);

  // Each level from the one before; 4 bytes a pixel.
  QImage image(300, 100, QImage::Format_ARGB32);
  image.fill(QColor(200, 100, 50, 128));
  const MapBgfxGlobeMipTexture mip = mapBgfxGlobeMipTexture(image);
  EXPECT_EQ(mip.width, 300);
  EXPECT_EQ(mip.height, 100);
  EXPECT_EQ(mip.bytes.size(), 159844);
  EXPECT_EQ(quint8(mip.bytes.at(0)), 100);  // premultiplied red
  EXPECT_EQ(quint8(mip.bytes.at(3)), 128);
  EXPECT_TRUE(mapBgfxGlobeMipTexture(QImage(70000, 10, QImage::Format_ARGB32)).isEmpty());
  EXPECT_TRUE(mapBgfxGlobeMipTexture(QImage()).isEmpty());

  const std::int64_t before = bgfx::liveGlObjects();
  MapBgfxGlobeBufferPool pool;
  const std::vector<MapNetworkLinkVertex> vertices(12);
  const bgfx::VertexLayout& linkLayout = layouts.layoutFor(MapBgfxGlobeStream::Links);
  EXPECT_EQ(pool.upload(MapBgfxGlobeStream::Links, linkLayout, vertices.data(), 12, 72), 864u);
  EXPECT_EQ(pool.count(MapBgfxGlobeStream::Links), 12u);
  const bgfx::DynamicVertexBufferHandle kept = pool.buffer(MapBgfxGlobeStream::Links);
  // Zero elements: undrawn, the buffer kept for the next upload.
  EXPECT_EQ(pool.upload(MapBgfxGlobeStream::Links, linkLayout, vertices.data(), 0, 72), 0u);
  EXPECT_EQ(pool.count(MapBgfxGlobeStream::Links), 0u);
  EXPECT_EQ(pool.buffer(MapBgfxGlobeStream::Links).idx, kept.idx);
  struct Refusal {
    const char* name;
    int stream;
    const void* data;
    std::uint64_t count;
    std::uint64_t stride;
  };
  const Refusal refusals[] = {
      {"stream 13", 13, vertices.data(), 6, 72},   {"null data", 0, nullptr, 6, 72},
      {"stride 0", 0, vertices.data(), 6, 0},      {"past 32-bit bytes", 0, vertices.data(), 0x4000000, 72},
      {"wrong stride", 0, vertices.data(), 6, 52},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(pool.upload(MapBgfxGlobeStream(r.stream), linkLayout, r.data, r.count, r.stride), 0u) << r.name;
  }
  EXPECT_EQ(pool.count(MapBgfxGlobeStream::Links), 0u);
  const std::array<std::uint32_t, 6> order = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(pool.uploadIconOrder(order.data(), 6), 24u);
  EXPECT_EQ(pool.uploadIconOrder(order.data(), 0), 0u);
  pool.release();
  pool.release();
  EXPECT_EQ(bgfx::liveGlObjects(), before);

  MapBgfxGlobeResourcePool resources;
  const MapBgfxGlobeMipTexture texture = mapBgfxGlobeMipTexture(image);
  MapBgfxGlobeMipTexture torn = texture;
  torn.bytes.chop(4);
  EXPECT_FALSE(resources.initialize(&MapBgfxBackend::loadProgram, texture, torn));
  EXPECT_FALSE(resources.initialize({}, texture, texture));
  EXPECT_EQ(bgfx::liveGlObjects(), before);
  ASSERT_TRUE(resources.initialize(&MapBgfxBackend::loadProgram, texture, texture));
  EXPECT_TRUE(resources.ready());
  resources.release();
  EXPECT_FALSE(resources.ready());
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

TEST_F(GlobeNetworkGpuTest, AHundredThousandLinksHoldTheGlObjectsOfAThousand) {
  // 4,096 static vertex buffers held beside the network, as a 2D mesh may hold them.
  std::vector<bgfx::VertexBufferHandle> statics;
  bgfx::VertexLayout staticLayout;
  staticLayout.begin().add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float).end();
  const std::array<float, 3> point = {0, 0, 0};
  for (int i = 0; i < 4096; ++i) {
    statics.push_back(bgfx::createVertexBuffer(std::as_bytes(std::span(point)), staticLayout));
    ASSERT_TRUE(bgfx::isValid(statics.back())) << i;
  }
  // 19 degrees by 10.6, seen whole from above.
  const GlobeNetTowns towns{5.0, 44.0, 19.0, 10.6};
  look(towns.lon0 + towns.widthDeg / 2, towns.lat0 + towns.heightDeg / 2, 2.2e6);
  ASSERT_TRUE(network_.initialize());
  std::vector<std::int64_t> objects;
  for (const int links : {1000, 100000}) {
    const app::NetworkRenderSnapshot snapshot = globeNetTownNetwork(links, towns);
    ASSERT_EQ(snapshot.links.size(), links);
    show(snapshot, globeNetSymbology());
    const QImage image = drawn();
    EXPECT_GT(last_.drawCalls, 0) << links;
    EXPECT_EQ(network_.buffers().count(MapBgfxGlobeStream::Links),
              quint32(network_.scene().linkVertices().size()));
    EXPECT_GE(network_.scene().linkVertices().size(), 6 * links);
    // Junctions of towns at the corners and in the middle are drawn; a point west of them is not.
    for (const auto& [i, j] : std::array<std::pair<int, int>, 3>{{{0, 0}, {9, 9}, {5, 4}}}) {
      const auto [lon, lat] = towns.townOrigin(i, j);
      const QPointF p = screenOf(lon, lat, 52.0);
      ASSERT_TRUE(QRectF(0, 0, size_.width(), size_.height()).contains(p)) << lon << " " << lat;
      EXPECT_FALSE(test::near(image.pixelColor(p.toPoint()), kGlobeNetClearColour, 8))
          << links << " links at town " << i << ", " << j;
    }
    const QPointF outside = screenOf(towns.lon0 - 3.0, towns.lat0 + towns.heightDeg / 2, 0.0);
    ASSERT_TRUE(QRectF(0, 0, size_.width(), size_.height()).contains(outside));
    EXPECT_TRUE(test::near(image.pixelColor(outside.toPoint()), kGlobeNetClearColour, 2)) << links;
    objects.push_back(bgfx::liveGlObjects());
  }
  EXPECT_EQ(objects[0], objects[1]);
  for (const bgfx::VertexBufferHandle handle : statics) {
    bgfx::destroy(handle);
  }
}

// A pipe across the view between two junctions, and a tank on the pipe's line, seen from above
// at 500 m (about 3.5 m a pixel).
app::NetworkRenderSnapshot globeNetPipeAndTank() {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0),
             node(2, InfrastructureEntity::Junction, 10.004, 50.0),
             node(3, InfrastructureEntity::Tank, 10.002, 50.0)};
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.004, 50.0}}, {0.0, 0.0})};
  return s;
}

// How much of the colour a pixel holds over the clear colour, from the channel that differs most.
double globeNetCoverageOf(const QColor& pixel, const QColor& colour) {
  const std::array<int, 3> p = {pixel.red(), pixel.green(), pixel.blue()};
  const std::array<int, 3> c = {colour.red(), colour.green(), colour.blue()};
  const std::array<int, 3> b = {kGlobeNetClearColour.red(), kGlobeNetClearColour.green(),
                                kGlobeNetClearColour.blue()};
  int best = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::abs(c[std::size_t(i)] - b[std::size_t(i)]) >
        std::abs(c[std::size_t(best)] - b[std::size_t(best)])) {
      best = i;
    }
  }
  return double(p[std::size_t(best)] - b[std::size_t(best)]) /
         double(c[std::size_t(best)] - b[std::size_t(best)]);
}

int globeNetNonClearPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += test::near(image.pixelColor(x, y), kGlobeNetClearColour, 2) ? 0 : 1;
    }
  }
  return count;
}

TEST_F(GlobeNetworkGpuTest, PipeInItsPaletteColourSelectionOverItAndIconsLast) {
  look(10.002, 50.0, 500.0);
  ASSERT_TRUE(network_.initialize());
  const app::NetworkRenderSnapshot snapshot = globeNetPipeAndTank();
  app::MapNetworkRenderSymbology symbology = globeNetSymbology();
  symbology.linkMetric = app::VisualLink::Diameter;
  symbology.ranges.linkMinimum = 0.0;
  symbology.ranges.linkMaximum = 1.0;
  symbology.linkValues = {0.0, 0.3};
  show(snapshot, symbology);
  QImage image = drawn();
  ASSERT_GT(last_.drawCalls, 0);
  ASSERT_GT(last_.uploadedBytes, 0u);

  // The palette entry the style gives the pipe's value.
  const std::array<float, 4> range = style_.linkRange();
  const int index =
      int(std::floor(std::clamp(range[2] + (0.3f - range[0]) * range[1], 0.0f, 1.0f) * 255.0f + 0.5f));
  const QList<quint8>& palette = style_.paletteTexels();
  const qsizetype at = (256 + index) * 4;
  const QColor paletteColour(palette.at(at), palette.at(at + 1), palette.at(at + 2));
  ASSERT_FALSE(test::near(paletteColour, kGlobeNetClearColour, 20));

  // A column across the pipe: the capsule of a 3 px pipe holds 3 px of colour, centred on the
  // projected line, its middle pixel in the palette colour.
  const QPointF onPipe = screenOf(10.0008, 50.0, 2.0);
  double covered = 0.0;
  int peakRow = -1;
  double peak = 0.0;
  for (int y = 0; y < image.height(); ++y) {
    const double c = globeNetCoverageOf(image.pixelColor(int(onPipe.x()), y), paletteColour);
    covered += std::max(c, 0.0);
    if (c > peak) {
      peak = c;
      peakRow = y;
    }
  }
  EXPECT_NEAR(covered, 3.0, 0.25);
  EXPECT_NEAR(peakRow + 0.5, onPipe.y(), 1.0);
  EXPECT_TRUE(test::near(image.pixelColor(int(onPipe.x()), peakRow), paletteColour, 3))
      << image.pixelColor(int(onPipe.x()), peakRow).name().toStdString();

  // Selected: (0, 190, 255) over the pipe and over the junction sphere at its end; the tank's icon
  // on the pipe's line still draws over the selection.
  const QUuid pipe = entityUuid(InfrastructureEntity::Pipe, 1);
  network_.intake().setSelectedEntity(InfrastructureEntity::Pipe, pipe);
  style_.setSelectedEntity(mapRenderKey(InfrastructureEntity::Pipe, 1));
  image = drawn();
  // Only the highlight and icon-and-model groups go up, with the icon order.
  const MapGlobeNetworkScene& scene = network_.scene();
  const std::uint64_t expected =
      72u * std::uint64_t(scene.selectedLinkVertices().size() + scene.diagnosticLinkVertices().size()) +
      52u * std::uint64_t(scene.selectedNodeVertices().size() + scene.diagnosticNodeVertices().size() +
                          scene.iconVertices().size()) +
      40u * std::uint64_t(network_.tankModelVertices().size() + network_.reservoirModelVertices().size()) +
      4u * std::uint64_t(scene.iconVertices().size());
  EXPECT_FALSE(scene.selectedLinkVertices().isEmpty());
  EXPECT_EQ(last_.uploadedBytes, expected);
  const QColor selection(0, 190, 255);
  const QPointF junction = screenOf(10.0, 50.0, 2.0);
  for (const QPointF& p : {onPipe, junction + QPointF(2, 0)}) {
    EXPECT_TRUE(test::near(image.pixelColor(p.toPoint()), selection, 2))
        << p.x() << " " << image.pixelColor(p.toPoint()).name().toStdString();
  }
  const QPointF tank = screenOf(10.002, 50.0, 2.0);
  EXPECT_TRUE(test::near(image.pixelColor(tank.toPoint()), Qt::white, 2))
      << image.pixelColor(tank.toPoint()).name().toStdString();
}

TEST_F(GlobeNetworkGpuTest, StyleFlagTwoHidesEveryProgramThatReadsTheStyle) {
  look(10.002, 50.0, 500.0);
  ASSERT_TRUE(network_.initialize());
  const app::NetworkRenderSnapshot snapshot = globeNetPipeAndTank();
  app::MapNetworkRenderSymbology symbology = globeNetSymbology();
  symbology.flowArrowsVisible = true;
  symbology.linkFlowDirections = {0, 1};
  show(snapshot, symbology);
  ASSERT_GT(globeNetNonClearPixels(drawn()), 100);
  ASSERT_FALSE(network_.scene().flowDirectionVertices().isEmpty());
  ASSERT_FALSE(network_.scene().junctionInstances().isEmpty());
  ASSERT_FALSE(network_.scene().iconVertices().isEmpty());
  ASSERT_FALSE(network_.scene().nodeVertices().isEmpty());
  // Hidden in the style alone: the geometry stays as it is.
  style_.setHiddenEntities(
      {mapRenderKey(InfrastructureEntity::Junction, 1), mapRenderKey(InfrastructureEntity::Junction, 2),
       mapRenderKey(InfrastructureEntity::Tank, 3), mapRenderKey(InfrastructureEntity::Pipe, 1)});
  const QImage hidden = drawn();
  EXPECT_EQ(last_.uploadedBytes, 0u);
  EXPECT_EQ(globeNetNonClearPixels(hidden), 0);
}

TEST_F(GlobeNetworkGpuTest, FlowStrokesFollowTheStyleDirectionWithoutUploads) {
  look(10.002, 50.0, 500.0);
  ASSERT_TRUE(network_.initialize());
  const app::NetworkRenderSnapshot snapshot = globeNetPipeAndTank();
  app::MapNetworkRenderSymbology symbology = globeNetSymbology();
  symbology.iconsVisible = false;
  symbology.flowArrowsVisible = true;
  symbology.linkFlowDirections = {0, 1};
  show(snapshot, symbology);
  const QImage forward = drawn();
  ASSERT_GT(last_.uploadedBytes, 0u);
  symbology.flowArrowsVisible = false;
  setSymbology(snapshot, symbology);
  const QImage none = drawn();
  ASSERT_NE(forward, none);  // the strokes show

  symbology.flowArrowsVisible = true;
  setSymbology(snapshot, symbology);
  EXPECT_EQ(drawn(), forward);
  symbology.linkFlowDirections = {0, -1};
  setSymbology(snapshot, symbology);
  const QImage backward = drawn();
  EXPECT_EQ(last_.uploadedBytes, 0u);
  EXPECT_NE(backward, forward);
  EXPECT_NE(backward, none);
  // No flow: no strokes.
  symbology.linkFlowDirections = {0, 0};
  setSymbology(snapshot, symbology);
  EXPECT_EQ(drawn(), none);
  EXPECT_EQ(last_.uploadedBytes, 0u);
}

// Fills the depth buffer in front of everything, as terrain over a buried pipe does: what tests
// depth is hidden, what draws without depth shows.
class GlobeNetOccluder {
public:
  bool create() {
    const bgfx::ShaderHandle vs = bgfx::createShader(
        bgfx::ShaderStage::Vertex,
        "#version 330 core\nin vec3 a_position;\nvoid main() { gl_Position = vec4(a_position, 1.0); }\n");
    const bgfx::ShaderHandle fs =
        bgfx::createShader(bgfx::ShaderStage::Fragment,
                           "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(0.0); }\n");
    program_ = bgfx::createProgram(vs, fs, true);
    bgfx::VertexLayout layout;
    layout.begin().add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float).end();
    const std::array<float, 9> triangle = {-1, -1, -0.99f, 3, -1, -0.99f, -1, 3, -0.99f};
    buffer_ = bgfx::createVertexBuffer(std::as_bytes(std::span(triangle)), layout);
    return bgfx::isValid(program_) && bgfx::isValid(buffer_);
  }
  void submit() const {
    bgfx::setVertexBuffer(0, buffer_);
    bgfx::setState(bgfx::state::WriteZ | bgfx::state::DepthTestAlways);
    bgfx::submit(0, program_);
  }
  ~GlobeNetOccluder() {
    if (bgfx::isValid(program_))
      bgfx::destroy(program_);
    if (bgfx::isValid(buffer_))
      bgfx::destroy(buffer_);
  }

private:
  bgfx::ProgramHandle program_;
  bgfx::VertexBufferHandle buffer_;
};

TEST_F(GlobeNetworkGpuTest, XRayDashesTheBuriedStretchAndHideDrawsNothingOfIt) {
  look(10.002, 50.0, 500.0);
  ASSERT_TRUE(network_.initialize());
  // A hill 30 m high over the pipe's middle 0.0024 degrees; the pipe runs 2 m above the ellipsoid.
  network_.setTerrainElevationResolver(
      [](const model::CoordinateWGS84& c, double* elevation, double* spacing) {
        *elevation = std::abs(c.longitude_deg - 10.002) < 0.0012 ? 30.0 : -10.0;
        *spacing = 2.0;
        return true;
      });
  app::NetworkRenderSnapshot snapshot = globeNetPipeAndTank();
  snapshot.nodes.removeLast();  // no tank icon over the hill
  show(snapshot, globeNetSymbology());
  GlobeNetOccluder occluder;
  ASSERT_TRUE(occluder.create());
  bgfx::setViewMode(0, bgfx::ViewMode::Sequential);
  const auto occludedFrame = [&] {
    occluder.submit();
    return drawn();
  };
  const QImage xray = occludedFrame();
  ASSERT_FALSE(network_.scene().undergroundLinkVertices().isEmpty());
  // Along the buried stretch the pipe shows in dashes; outside it the terrain hides the pipe.
  const QColor pipeColour = QColor::fromRgba(kGlobeNetPipeArgb);
  const double y = screenOf(10.002, 50.0, 2.0).y();
  const int x0 = int(std::ceil(screenOf(10.0010, 50.0, 2.0).x()));
  const int x1 = int(std::floor(screenOf(10.0030, 50.0, 2.0).x()));
  ASSERT_GT(x1 - x0, 20);
  int on = 0, off = 0, changes = 0;
  bool last = false;
  for (int x = x0; x <= x1; ++x) {
    const double c = globeNetCoverageOf(xray.pixelColor(x, int(y)), pipeColour);
    const bool shown = c > 0.3;
    EXPECT_LT(c, 0.7) << "faded to 0.62 at " << x;
    on += shown ? 1 : 0;
    off += shown ? 0 : 1;
    changes += (x > x0 && shown != last) ? 1 : 0;
    last = shown;
  }
  EXPECT_GT(on, 0);
  EXPECT_GT(off, 0);
  EXPECT_GE(changes, 2) << "dashes of 7 px";
  const QPointF open = screenOf(10.0006, 50.0, 2.0);
  EXPECT_TRUE(test::near(xray.pixelColor(open.toPoint()), kGlobeNetClearColour, 2));

  // Hide: nothing of the network through the terrain.
  network_.intake().setUndergroundMode(1);
  EXPECT_EQ(globeNetNonClearPixels(occludedFrame()), 0);
  // Solid: the whole pipe drawn through the terrain.
  network_.intake().setUndergroundMode(2);
  const QImage solid = occludedFrame();
  for (const double lon : {10.0006, 10.002}) {
    const QPointF p = screenOf(lon, 50.0, 2.0);
    EXPECT_TRUE(test::near(solid.pixelColor(p.toPoint()), pipeColour, 3)) << lon;
  }
}

// A pipe running 0.7 of a junction sphere's radius above its centre: in the middle the sphere
// rises in front of the pipe, near its rim along the pipe the pipe passes in front of it, and
// beside the pipe the sphere shows. A sphere at its centre's flat depth would lose the middle.
TEST_F(GlobeNetworkGpuTest, AJunctionSpheresDepthCutsAPipePassingThroughIt) {
  look(10.002, 50.0, 500.0);
  ASSERT_TRUE(network_.initialize());
  app::MapNetworkRenderSymbology symbology = globeNetSymbology();
  symbology.iconsVisible = false;
  symbology.nodeSizePixels = 16;
  // The sphere's radius: the pixel size at the orbit distance.
  const double radius = 16.0 * 500.0 * 0.41421357 / size_.height();
  const double above = 0.7 * radius;
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, above),
             node(2, InfrastructureEntity::Junction, 10.004, 50.0, above),
             node(3, InfrastructureEntity::Junction, 10.002, 50.0, 0.0)};
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.004, 50.0}}, {above, above})};
  show(s, symbology);
  const QImage image = drawn();
  ASSERT_EQ(network_.scene().junctionInstances().size(), 3);
  const double metresPerDegree = 6378137.0 * M_PI / 180.0 * std::cos(50.0 * M_PI / 180.0);
  const double nearRim = 0.85 * radius / metresPerDegree;
  const QColor pipe = QColor::fromRgba(kGlobeNetPipeArgb);
  const QColor junction = QColor::fromRgba(kGlobeNetJunctionArgb);
  struct Probe {
    const char* name;
    QPointF at;
    QColor want;
  };
  const Probe probes[] = {
      {"the sphere's middle, above the pipe", screenOf(10.002, 50.0, 2.0 + radius), junction},
      {"near the rim along the pipe", screenOf(10.002 + nearRim, 50.0, 2.0 + above), pipe},
      {"near the rim on the other side", screenOf(10.002 - nearRim, 50.0, 2.0 + above), pipe},
      {"beside the pipe", screenOf(10.002, 50.0 + 0.6 * radius / 111200.0, 2.0), junction},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(test::near(image.pixelColor(p.at.toPoint()), p.want, 2))
        << p.name << ": " << image.pixelColor(p.at.toPoint()).name().toStdString();
  }
}

// A tank model seen from straight above at its vent's flat top: the albedo lit by the model
// program's key, fill, sky and height terms with the ellipsoid normal, within 1 per channel.
TEST_F(GlobeNetworkGpuTest, ATanksLitAlbedoAtOnePixel) {
  const double lon = 10.002, lat = 50.0;
  look(lon, lat, 150.0);
  QImage albedo(64, 64, QImage::Format_RGBA8888);
  const QColor paint(180, 120, 60);
  albedo.fill(paint);
  network_.setModelImages(albedo, albedo);
  ASSERT_TRUE(network_.initialize());
  app::MapNetworkRenderSymbology symbology = globeNetSymbology();
  symbology.iconSizeUnit = NetworkSymbologySizeUnit::Metres;
  symbology.iconSizeMetres = 40.0;
  network_.intake().setUse3dIconModels(true);
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Tank, lon, lat, 0.0)};
  show(s, symbology);
  const QImage image = drawn();
  ASSERT_EQ(network_.scene().tankInstances().size(), 1);
  const QList<MapGlobeTankModelVertex>& vertices = network_.tankModelVertices();
  ASSERT_EQ(vertices.size(), 17142);
  // The highest vertices facing up make the vent's flat top disc (about 3 px across here); the
  // pixel at its centre.
  const QVector3D n = up(lon, lat);
  float highest = -1e30f;
  for (const MapGlobeTankModelVertex& v : vertices) {
    if (QVector3D::dotProduct(v.normal, n) > 0.9999f) {
      highest = std::max(highest, QVector3D::dotProduct(v.position, n));
    }
  }
  QVector3D middle;
  int onTop = 0;
  for (const MapGlobeTankModelVertex& v : vertices) {
    if (QVector3D::dotProduct(v.normal, n) > 0.9999f &&
        QVector3D::dotProduct(v.position, n) > highest - 0.01f) {
      middle += v.position;
      ++onTop;
    }
  }
  ASSERT_EQ(onTop, 144) << "the 48-segment vent top";
  middle /= float(onTop);
  ASSERT_GT(middle.z() - 3.2f, 3.4f) << "the height term is at its upper clamp over the whole disc";
  const QMatrix4x4 m = camera_.viewProjectionMatrixForOrigin(network_.scene().renderOriginEcef());
  const QVector3D ndc = m.map(middle);
  const QPointF centre((ndc.x() + 1.0) * size_.width() * 0.5, (1.0 - ndc.y()) * size_.height() * 0.5);
  const auto dot = [&](double x, double y, double z) { return n.x() * x + n.y() * y + n.z() * z; };
  const double key = std::max(dot(-0.3996006, -0.3196805, 0.8591413), 0.0);
  const double fill = std::max(dot(0.6530519, 0.4986942, 0.5699362), 0.0);
  const double hemisphere = std::clamp(n.z() * 0.5 + 0.5, 0.0, 1.0);
  const double h = std::hypot(-0.3996006, -0.3196805, 1.8591413);
  const double specular = std::pow(std::max(dot(-0.3996006 / h, -0.3196805 / h, 1.8591413 / h), 0.0), 28.0);
  const double light = 0.46 + 0.42 * key + 0.14 * fill + 0.10 * hemisphere + 0.04;
  const QColor got = image.pixelColor(centre.toPoint());
  const std::array<int, 3> channels = {got.red(), got.green(), got.blue()};
  const std::array<int, 3> paints = {paint.red(), paint.green(), paint.blue()};
  for (std::size_t k = 0; k < 3; ++k) {
    const double want =
        std::clamp(std::max(paints[k] / 255.0, 0.035) * light + 0.22 * specular, 0.0, 1.0) * 255;
    EXPECT_NEAR(channels[k], want, 1.0) << "channel " << k;
  }
}

// What each program computes, at the pixels where its formula gives one colour: fixed and style
// entry colours of pipes, node discs and junction spheres, the icon's mix of atlas and entity colour, the
// flow stroke's black or white against the pipe's luminance, and the X-ray patterns at 0.62 of
// their colour over what lies behind; each within 1 per channel.
TEST_F(GlobeNetworkGpuTest, EachProgramsFormulaHoldsWithinOnePerChannel) {
  look(10.002, 50.0, 500.0);
  ASSERT_TRUE(network_.initialize());
  const QColor clear = kGlobeNetClearColour;
  const auto mixed = [](const QColor& under, const QColor& over, double a) {
    return QColor(int(std::lround(under.red() * (1 - a) + over.red() * a)),
                  int(std::lround(under.green() * (1 - a) + over.green() * a)),
                  int(std::lround(under.blue() * (1 - a) + over.blue() * a)));
  };
  // The pixel of a run that comes closest to a colour, and how close (largest channel error).
  const auto closest = [](const QImage& image, int x0, int x1, int y0, int y1, const QColor& want) {
    int best = 256;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const QColor c = image.pixelColor(x, y);
        best = std::min(best, std::max({std::abs(c.red() - want.red()), std::abs(c.green() - want.green()),
                                        std::abs(c.blue() - want.blue())}));
      }
    }
    return best;
  };
  const quint64 junctionKey = mapRenderKey(InfrastructureEntity::Junction, 1);
  const QColor pipe = QColor::fromRgba(kGlobeNetPipeArgb);
  struct Row {
    const char* name;
    bool buried;  // under a hill, behind terrain depth, in X-ray mode
    std::function<void(app::MapNetworkRenderSymbology&)> symbology;
    std::function<void()> style;  // changes of the style textures alone
    std::function<void(const QImage&)> check;
  };
  const auto junctionShows = [&](const QColor& want) {
    return [&, want](const QImage& image) {
      const QPoint p = screenOf(10.0, 50.0, 2.0).toPoint();
      EXPECT_TRUE(test::near(image.pixelColor(p), want, 1)) << image.pixelColor(p).name().toStdString();
    };
  };
  const auto tankCentreShows = [&](const QColor& want) {
    return [&, want](const QImage& image) {
      const QPoint p = screenOf(10.002, 50.0, 2.0).toPoint();
      EXPECT_TRUE(test::near(image.pixelColor(p), want, 1)) << image.pixelColor(p).name().toStdString();
    };
  };
  const auto strokeIs = [&](const QColor& want) {
    return [&, want](const QImage& image) {
      const int y = int(screenOf(10.002, 50.0, 2.0).y());
      const int x0 = int(screenOf(10.0004, 50.0, 2.0).x()), x1 = int(screenOf(10.0036, 50.0, 2.0).x());
      EXPECT_LE(closest(image, x0, x1, y - 2, y + 2, want), 1);
    };
  };
  const auto flowOver = [](quint32 pipeArgb) {
    return [pipeArgb](app::MapNetworkRenderSymbology& s) {
      s.fixedColors[1] = pipeArgb;
      s.iconsVisible = false;
      s.linkThicknessPixels = 6;  // strokes wide enough to cover whole pixels
      s.flowArrowsVisible = true;
      s.linkFlowDirections = {0, 1};
    };
  };
  const auto none = [](app::MapNetworkRenderSymbology&) {};
  const Row rows[] = {
      {"pipe in its fixed colour", false, [](app::MapNetworkRenderSymbology& s) { s.iconsVisible = false; },
       nullptr,
       [&](const QImage& image) {
         const QPointF p = screenOf(10.0008, 50.0, 2.0);
         EXPECT_LE(closest(image, int(p.x()), int(p.x()), int(p.y()) - 1, int(p.y()) + 1, pipe), 1);
       }},
      {"a tank's flat node disc without its icon: the node's fixed colour", false,
       [](app::MapNetworkRenderSymbology& s) { s.iconsVisible = false; }, nullptr,
       tankCentreShows(QColor::fromRgba(kGlobeNetJunctionArgb))},
      {"junction: the node's fixed colour", false, none, nullptr,
       junctionShows(QColor::fromRgba(kGlobeNetJunctionArgb))},
      {"junction: selected, entry 6", false, none, [&] { style_.setSelectedEntity(junctionKey); },
       junctionShows(QColor(0, 190, 255))},
      {"junction: a diagnostic, entry 7", false, none,
       [&] {
         style_.setDiagnosticEntities({{junctionKey, false}});
       },
       junctionShows(QColor(255, 0, 0))},
      {"junction: a stale diagnostic, entry 8", false, none,
       [&] {
         style_.setDiagnosticEntities({{junctionKey, true}});
       },
       junctionShows(QColor(128, 128, 128))},
      {"icon: a grey atlas keeps its shade", false, none, [&] { useAtlas(QColor(128, 128, 128)); },
       tankCentreShows(QColor(128, 128, 128))},
      {"icon: a saturated atlas takes the entity colour", false, none,
       [&] {
         useAtlas(QColor(255, 0, 0));
         style_.setIconDefaultFill(0xff3080c0);
       },
       tankCentreShows(QColor(0x30, 0x80, 0xc0))},
      {"flow over a dark pipe: white", false, flowOver(0xff283c78), nullptr, strokeIs(Qt::white)},
      {"flow over a light pipe: black", false, flowOver(0xffe6e6a0), nullptr, strokeIs(Qt::black)},
      {"buried pipe: dashes at 0.62", true, [](app::MapNetworkRenderSymbology& s) { s.iconsVisible = false; },
       nullptr,
       [&](const QImage& image) {
         const int y = int(screenOf(10.002, 50.0, 2.0).y());
         const int x0 = int(screenOf(10.0012, 50.0, 2.0).x()), x1 = int(screenOf(10.0028, 50.0, 2.0).x());
         EXPECT_LE(closest(image, x0, x1, y - 1, y + 1, mixed(clear, pipe, 0.62)), 1);
       }},
      {"buried junction: a 3-pixel checkerboard at 0.62", true,
       [](app::MapNetworkRenderSymbology& s) { s.iconsVisible = false; }, nullptr,
       [&](const QImage& image) {
         const QPoint c = screenOf(10.002, 50.0006, 2.0).toPoint();
         const QColor shown = mixed(clear, QColor::fromRgba(kGlobeNetJunctionArgb), 0.62);
         const bool bottomUp = bgfx::getCaps()->originBottomLeft;
         for (int dy = -2; dy <= 2; ++dy) {
           for (int dx = -2; dx <= 2; ++dx) {
             const int x = c.x() + dx, row = c.y() + dy;
             // The pattern runs in window coordinates, whose rows count from the bottom here.
             const int y = bottomUp ? size_.height() - 1 - row : row;
             const bool dropped = ((x / 3) + (y / 3)) % 2 == 1;
             EXPECT_TRUE(test::near(image.pixelColor(x, row), dropped ? clear : shown, 1))
                 << x << "," << row << ": " << image.pixelColor(x, row).name().toStdString();
           }
         }
       }},
  };
  GlobeNetOccluder occluder;
  ASSERT_TRUE(occluder.create());
  bgfx::setViewMode(0, bgfx::ViewMode::Sequential);
  quint64 revision = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.buried) {
      // A hill 30 m high over the middle 0.0024 degrees; the network runs 2 m above the ellipsoid.
      network_.setTerrainElevationResolver(
          [](const model::CoordinateWGS84& c, double* elevation, double* spacing) {
            *elevation = std::abs(c.longitude_deg - 10.002) < 0.0012 ? 30.0 : -10.0;
            *spacing = 2.0;
            return true;
          });
    }
    app::NetworkRenderSnapshot snapshot = globeNetPipeAndTank();
    snapshot.geometryRevision = ++revision;
    if (row.buried) {
      snapshot.nodes.last() = node(3, InfrastructureEntity::Junction, 10.002, 50.0006);
    }
    app::MapNetworkRenderSymbology symbology = globeNetSymbology();
    row.symbology(symbology);
    if (symbology.flowArrowsVisible) {
      snapshot.nodes.removeLast();  // nothing over the pipe's middle, where the stroke lies
    }
    useAtlas(Qt::white);
    style_.setSelectedEntity(0);
    style_.setDiagnosticEntities({});
    style_.setIconDefaultFill(0xffffffff);
    show(snapshot, symbology);
    if (row.style) {
      row.style();
    }
    if (row.buried) {
      occluder.submit();
    }
    const QImage image = drawn();
    ASSERT_GT(last_.drawCalls, 0);
    row.check(image);
  }
}

// The scene's bad inputs drawn through the GPU layer: each frame draws without breaking, every
// stream holds what the scene built, within its budget (also when the budget cuts a stream down),
// the GL objects stay those of one network and a pick answers. Model images no texture can hold are refused
// with a warning naming their size, and the models still draw (untextured).
TEST_F(GlobeNetworkGpuTest, BadInputDrawsWithinTheStreamBudgets) {
  look(10.005, 50.0, 3000.0);
  ASSERT_TRUE(network_.initialize());
  const std::int64_t initialised = bgfx::liveGlObjects();
  app::MapNetworkRenderSymbology symbology = globeNetSymbology();
  symbology.flowArrowsVisible = true;
  symbology.linkFlowDirections = {1, 1};
  network_.intake().setUse3dIconModels(true);
  network_.intake().setUndergroundMode(0);  // X-ray
  network_.setTerrainElevationResolver([](const model::CoordinateWGS84& c, double* e, double* spacing) {
    *e = 50.0 * std::sin(c.longitude_deg * 100.0);
    *spacing = 30.0;
    return true;
  });
  network_.intake().setSelectedEntity(InfrastructureEntity::Pipe, entityUuid(InfrastructureEntity::Pipe, 1));
  const auto expectStreamsHoldTheScene = [&] {
    const MapGlobeNetworkScene& scene = network_.scene();
    if (!scene.hasGeometry()) {
      EXPECT_EQ(last_.drawCalls, 0);
      return;
    }
    const std::pair<MapBgfxGlobeStream, qsizetype> streams[] = {
        {MapBgfxGlobeStream::Links, scene.linkVertices().size()},
        {MapBgfxGlobeStream::Nodes, scene.nodeVertices().size()},
        {MapBgfxGlobeStream::SelectedLinks, scene.selectedLinkVertices().size()},
        {MapBgfxGlobeStream::FlowDirections, scene.flowDirectionVertices().size()},
        {MapBgfxGlobeStream::Icons, scene.iconVertices().size()},
        {MapBgfxGlobeStream::UndergroundLinks, scene.undergroundLinkVertices().size()},
        {MapBgfxGlobeStream::Tanks, network_.tankModelVertices().size()},
        {MapBgfxGlobeStream::Reservoirs, network_.reservoirModelVertices().size()},
    };
    for (const auto& [stream, size] : streams) {
      EXPECT_LE(size, MapGlobeNetworkScene::kStreamVertexBudget) << int(stream);
      EXPECT_EQ(network_.buffers().count(stream), quint32(size)) << int(stream);
    }
  };
  quint64 revision = 0;
  for (const GlobeBadInputCase& c : globeBadInputCases()) {
    SCOPED_TRACE(c.name);
    app::NetworkRenderSnapshot good = globeBadInputBase();
    good.geometryRevision = ++revision;
    show(good, symbology);
    drawn();
    app::NetworkRenderSnapshot bad = good;
    c.mutate(bad);
    bad.geometryRevision = ++revision;
    show(bad, symbology);
    drawn();
    expectStreamsHoldTheScene();
    EXPECT_LE(bgfx::liveGlObjects(), initialised + 14) << "thirteen streams and the icon order at most";
    network_.hitTest(QPointF(size_.width() / 2.0, size_.height() / 2.0), camera_, size_);
  }

  // Spans of some 250 km over a budget of 600 vertices a stream: the reduced streams go up whole
  // and draw.
  network_.scene().setStreamVertexBudget(600);
  app::NetworkRenderSnapshot wide;
  wide.geometryRevision = ++revision;
  wide.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0)};
  wide.links = {link(1, InfrastructureEntity::Pipe, 1, 1, {{10.0, 50.0}, {13.5, 50.0}}),
                link(2, InfrastructureEntity::Pipe, 1, 1, {{10.0, 50.0}, {10.0, 52.3}}),
                link(3, InfrastructureEntity::Pipe, 1, 1, {{10.0, 50.0}, {6.5, 50.0}})};
  symbology.linkFlowDirections = {1, 1, 1};
  look(10.0, 50.5, 900000.0);
  show(wide, symbology);
  drawn();
  EXPECT_GT(last_.drawCalls, 0);
  EXPECT_TRUE(network_.scene().reducedStreams().contains(QStringLiteral("links")));
  EXPECT_GT(network_.buffers().count(MapBgfxGlobeStream::Links), 0u);
  EXPECT_LE(network_.buffers().count(MapBgfxGlobeStream::Links), 600u);
  expectStreamsHoldTheScene();
  network_.scene().setStreamVertexBudget(MapGlobeNetworkScene::kStreamVertexBudget);
  look(10.005, 50.0, 3000.0);

  const bgfx::Caps* caps = bgfx::getCaps();
  ASSERT_NE(caps, nullptr);
  const int largest = int(std::min<std::uint32_t>(caps->limits.maxTextureSize, 65535));
  struct ImageCase {
    const char* name;
    QSize size;
  };
  for (const ImageCase& c : {ImageCase{"70,000 pixels wide", {70000, 10}},
                             ImageCase{"wider than the GPU's textures", {largest + 1, 4}}}) {
    SCOPED_TRACE(c.name);
    network_.release();
    QImage image(c.size, QImage::Format_ARGB32);
    image.fill(QColor(180, 120, 60));
    network_.setModelImages(image, image);
    test::MessageLog log;
    ASSERT_TRUE(network_.initialize());
    EXPECT_EQ(log.count(QStringLiteral("%1 x %2 pixels").arg(c.size.width()).arg(c.size.height())), 2)
        << "one warning for each model image";
    app::NetworkRenderSnapshot good = globeBadInputBase();
    good.geometryRevision = ++revision;
    show(good, symbology);
    drawn();
    EXPECT_GT(last_.drawCalls, 0);
    EXPECT_EQ(network_.buffers().count(MapBgfxGlobeStream::Tanks), quint32(kMapGlobeTankModelVertexCount));
  }
}

}  // namespace
}  // namespace velto::map
