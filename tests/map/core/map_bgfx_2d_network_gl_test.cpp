// The 2D network drawn by the map view into a host's frame buffer (no multisampling) and read
// back: colours, layers, visibility, icons, chevrons, the heat map, the antimeridian and picking.

#include "map_gl_test_support.h"

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_2d_gpu.h>
#include <velto/map/map_bgfx_2d_picking.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_icon_atlas.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace velto::map {
namespace {

using test::kClear;
using test::near;

using app::InfrastructureEntity;
using test::MessageLog;
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr double kZoom = 14.0;
constexpr double kStep = 0.004;  // degrees between grid junctions, about 47 pixels at this zoom

std::string name(const QColor& c) {
  return c.name().toStdString();
}

// A grid of junctions with pipes between row neighbours around (0, 0), one of every other kind,
// and a few hundred entities in all.
struct Network {
  static constexpr int kColumns = 15;
  static constexpr int kRows = 15;
  app::NetworkRenderSnapshot snapshot;
  quint32 pipeAt(int column, int row) const {
    return static_cast<quint32>(row * (kColumns - 1) + column + 1);
  }
  quint32 junctionAt(int column, int row) const { return static_cast<quint32>(row * kColumns + column + 1); }
  static double lon(int column) { return (column - kColumns / 2) * kStep; }
  static double lat(int row) { return (row - kRows / 2) * kStep; }
  quint32 tank = 0, reservoir = 0, demandPoint = 0, heatNode = 0, pump = 0, valve = 0;

  Network() {
    snapshot.geometryRevision = 1;
    snapshot.visualRevision = 1;
    quint32 id = 0;
    const auto addNode = [&](InfrastructureEntity kind, double lon, double lat) {
      app::NetworkRenderNode node;
      node.renderId = ++id;
      node.id = QStringLiteral("N%1").arg(id);
      node.uuid = QUuid::createUuid();
      node.kind = kind;
      node.coordinate.longitude_deg = lon;
      node.coordinate.latitude_deg = lat;
      snapshot.nodes.append(node);
      return id;
    };
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        addNode(InfrastructureEntity::Junction, lon(column), lat(row));
      }
    }
    // Off the grid rows (half a step below them) so nothing else is drawn there.
    reservoir = addNode(InfrastructureEntity::Reservoir, lon(5), lat(7) - kStep / 2);
    tank = addNode(InfrastructureEntity::Tank, lon(9), lat(7) - kStep / 2);
    demandPoint = addNode(InfrastructureEntity::DemandPoint, lon(3), lat(5) - kStep / 2);
    heatNode = addNode(InfrastructureEntity::Junction, lon(7), lat(5) - kStep / 2);
    quint32 linkId = 0;
    const auto addLink = [&](InfrastructureEntity kind, quint32 from, quint32 to, double lon0, double lat0,
                             double lon1, double lat1) {
      app::NetworkRenderLink link;
      link.renderId = ++linkId;
      link.id = QStringLiteral("L%1").arg(linkId);
      link.uuid = QUuid::createUuid();
      link.kind = kind;
      link.fromNodeRenderId = from;
      link.toNodeRenderId = to;
      model::CoordinateWGS84 a;
      a.longitude_deg = lon0;
      a.latitude_deg = lat0;
      model::CoordinateWGS84 b;
      b.longitude_deg = lon1;
      b.latitude_deg = lat1;
      link.points = {a, b};
      snapshot.links.append(link);
      return linkId;
    };
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column + 1 < kColumns; ++column) {
        addLink(InfrastructureEntity::Pipe, junctionAt(column, row), junctionAt(column + 1, row), lon(column),
                lat(row), lon(column + 1), lat(row));
      }
    }
    // Pump and valve between grid rows (vertical), so their midpoints are clear of pipes.
    pump = addLink(InfrastructureEntity::Pump, junctionAt(4, 8), junctionAt(4, 9), lon(4), lat(8), lon(4),
                   lat(9));
    valve = addLink(InfrastructureEntity::Valve, junctionAt(10, 8), junctionAt(10, 9), lon(10), lat(8),
                    lon(10), lat(9));
  }
  const app::NetworkRenderNode& node(quint32 id) const { return snapshot.nodes[id - 1]; }
  const app::NetworkRenderLink& link(quint32 id) const { return snapshot.links[id - 1]; }
};

// Screen position (logical = physical pixels here) of a coordinate for the test's camera.
QPointF screen(double lon, double lat, double centreLon = 0.0) {
  const MapBgfx2d::Camera camera = MapBgfx2d::cameraFor(centreLon, 0.0, kZoom, kWidth, kHeight);
  const MapBgfx2d::WorldPoint p = MapBgfx2d::worldFromWgs84(lon, lat);
  const double x = p.x + std::round(camera.centerX - p.x);
  return {(x - camera.centerX) * camera.worldSize + kWidth / 2.0,
          (p.y - camera.centerY) * camera.worldSize + kHeight / 2.0};
}

class NetworkGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    ASSERT_FALSE(BgfxDeviceManager::shared().hasOwner());
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context_.setFormat(format);
    ASSERT_TRUE(context_.create());
    surface_.setFormat(context_.format());
    surface_.create();
    ASSERT_TRUE(context_.makeCurrent(&surface_));
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight);
    ASSERT_TRUE(fbo_->bind());
    model_.setView(0.0, 0.0, kZoom, QSize(kWidth, kHeight));
    view_ =
        std::make_unique<MapBgfxMapView>(&model_, &host_, MapBgfxMapView::RenderTarget::HostGraphicsContext);
  }
  void TearDown() override {
    if (view_) {
      view_->releaseHostContext();
      view_.reset();
    }
    fbo_.reset();
    context_.doneCurrent();
  }
  QImage frame() {
    EXPECT_TRUE(view_->renderHostFrame({&context_, false}));
    return fbo_->toImage(true).convertToFormat(QImage::Format_RGB32);
  }
  static QColor at(const QImage& image, QPointF p) { return image.pixelColor(p.toPoint()); }
  // Pixels near a point whose colour passes the test.
  static int count(const QImage& image, QPointF centre, int radius, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = int(centre.y()) - radius; y <= int(centre.y()) + radius; ++y) {
      for (int x = int(centre.x()) - radius; x <= int(centre.x()) + radius; ++x) {
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && test(image.pixelColor(x, y))) {
          ++n;
        }
      }
    }
    return n;
  }

  QOpenGLContext context_;
  QOffscreenSurface surface_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  MapModel model_;
  test::FixedSizeHost host_{QSize(kWidth, kHeight), QColor(200, 100, 50)};
  std::unique_ptr<MapBgfxMapView> view_;
};

QPointF pipeMiddle(const Network&, int column, int row) {
  return screen((Network::lon(column) + Network::lon(column + 1)) / 2, Network::lat(row));
}

TEST_F(NetworkGlTest, ColoursLayersAndVisibility) {
  const Network net;
  view_->setNetworkSnapshot(net.snapshot);
  app::MapNetworkRenderSymbology symbology;
  symbology.flowArrowsVisible = false;
  symbology.linkMetric = app::VisualLink::Diameter;
  symbology.ranges.linkMinimum = 0.0;
  symbology.ranges.linkMaximum = 1.0;
  symbology.linkValues = QList<double>(net.snapshot.links.size() + 1, 0.0);
  symbology.linkValues[net.pipeAt(5, 6)] = std::numeric_limits<double>::quiet_NaN();
  symbology.linkValues[net.pipeAt(6, 6)] = 1.0;
  symbology.fixedColors[0] = 0xffff00ff;  // junctions magenta
  symbology.baseColor = 0xff00ff00;       // icons green
  view_->setSymbology(symbology);

  QImage image = frame();
  const QColor low = networkSymbologyPaletteColors(velto::app::NetworkSymbologyPalette::Batlow)[0];
  const QColor high = networkSymbologyPaletteColors(velto::app::NetworkSymbologyPalette::Batlow)[6];
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 4, 6)), low)) << name(at(image, pipeMiddle(net, 4, 6)));
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 6, 6)), high)) << name(at(image, pipeMiddle(net, 6, 6)));
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 5, 6)), Qt::black)) << name(at(image, pipeMiddle(net, 5, 6)));
  const QPointF junction = screen(Network::lon(6), Network::lat(6));
  EXPECT_TRUE(near(at(image, junction), QColor(255, 0, 255))) << name(at(image, junction));
  // Icons on the tank, reservoir and demand point take the default fill while the node metric is
  // off; those on the pump's and the valve's midpoints the link palette.
  const auto green = [](QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
  const auto linkMiddle = [&](quint32 id) {
    const auto& points = net.link(id).points;
    return screen((points[0].longitude_deg + points[1].longitude_deg) / 2,
                  (points[0].latitude_deg + points[1].latitude_deg) / 2);
  };
  for (const QPointF p : {linkMiddle(net.pump), linkMiddle(net.valve)}) {
    EXPECT_GT(count(image, p, 8, [&](QColor c) { return near(c, low); }), 20) << p.x() << "," << p.y();
    EXPECT_EQ(count(image, p, 8, green), 0);
  }
  for (const QPointF p :
       {screen(net.node(net.tank).coordinate.longitude_deg, net.node(net.tank).coordinate.latitude_deg),
        screen(net.node(net.reservoir).coordinate.longitude_deg,
               net.node(net.reservoir).coordinate.latitude_deg),
        screen(net.node(net.demandPoint).coordinate.longitude_deg,
               net.node(net.demandPoint).coordinate.latitude_deg)}) {
    EXPECT_GT(count(image, p, 8, green), 10) << p.x() << "," << p.y();
  }
  EXPECT_EQ(count(image, junction, 8, green), 0);

  const quint64 uploads = view_->networkGpu().uploadCount();
  EXPECT_EQ(uploads, 1u);

  // Selection, diagnostics (red, grey when stale) and a hidden pipe.
  const app::NetworkRenderLink& selected = net.link(net.pipeAt(4, 5));
  const app::NetworkRenderLink& failing = net.link(net.pipeAt(5, 5));
  const app::NetworkRenderLink& stale = net.link(net.pipeAt(6, 5));
  const app::NetworkRenderLink& hidden = net.link(net.pipeAt(7, 5));
  view_->setSelectedEntity(InfrastructureEntity::Pipe, selected.uuid);
  view_->setSimulationErrorEntities(
      {{failing.uuid, InfrastructureEntity::Pipe}, {stale.uuid, InfrastructureEntity::Pipe}}, {stale.uuid});
  view_->setHiddenEntityUuids({hidden.uuid});
  image = frame();
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 4, 5)), QColor(0, 190, 255)))
      << name(at(image, pipeMiddle(net, 4, 5)));
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 5, 5)), QColor(255, 0, 0)))
      << name(at(image, pipeMiddle(net, 5, 5)));
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 6, 5)), QColor(128, 128, 128)))
      << name(at(image, pipeMiddle(net, 6, 5)));
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 7, 5)), kClear)) << name(at(image, pipeMiddle(net, 7, 5)));
  // Selecting by a UUID with the wrong kind selects nothing.
  view_->setSelectedEntity(InfrastructureEntity::Valve, selected.uuid);
  image = frame();
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 4, 5)), low)) << name(at(image, pipeMiddle(net, 4, 5)));

  // Junctions off: no marker.
  app::NetworkSymbologySettings settings;
  settings.nodesVisible = false;
  settings.flowArrowSize = 0;
  view_->setVisualControlSettings(settings);
  symbology.linkMetric = app::VisualLink::None;
  symbology.nodesVisible = false;
  view_->setSymbology(symbology);
  image = frame();
  EXPECT_EQ(count(image, junction, 3, [](QColor c) { return near(c, QColor(255, 0, 255)); }), 0);
  for (const QPointF p : {linkMiddle(net.pump), linkMiddle(net.valve)}) {
    EXPECT_GT(count(image, p, 8, green), 10) << p.x() << "," << p.y();
  }
  // None of these changes rebuilt the main mesh.
  EXPECT_EQ(view_->networkGpu().uploadCount(), uploads);
  EXPECT_GE(view_->entityStyle().uploads(), 4u);
}

// The screen translation shifts the drawn network by whole pixels and nothing else; back at
// (0, 0) the network is where it was.
TEST_F(NetworkGlTest, ScreenTranslationShiftsTheDrawnNetwork) {
  const Network net;
  view_->setNetworkSnapshot(net.snapshot);
  app::MapNetworkRenderSymbology symbology;
  symbology.flowArrowsVisible = false;
  symbology.fixedColors[0] = 0xffff00ff;  // junctions magenta
  view_->setSymbology(symbology);
  const auto magenta = [](QColor c) { return near(c, QColor(255, 0, 255)); };
  const QPointF junction = screen(Network::lon(6), Network::lat(6));
  const QPointF shift(21, 17);  // clear of the grid's other junctions and pipes

  QImage image = frame();
  ASSERT_TRUE(near(at(image, junction), QColor(255, 0, 255))) << name(at(image, junction));
  ASSERT_TRUE(near(at(image, junction + shift), kClear)) << name(at(image, junction + shift));
  const quint64 uploads = view_->networkGpu().uploadCount();

  view_->setNetworkScreenTranslation(shift);
  image = frame();
  EXPECT_TRUE(near(at(image, junction + shift), QColor(255, 0, 255))) << name(at(image, junction + shift));
  EXPECT_EQ(count(image, junction, 2, magenta), 0) << "the junction left its place";
  // The row's pipes moved down with it: the pipe's old middle is empty, the shifted one drawn.
  EXPECT_TRUE(near(at(image, pipeMiddle(net, 6, 6)), kClear)) << name(at(image, pipeMiddle(net, 6, 6)));
  EXPECT_FALSE(near(at(image, pipeMiddle(net, 6, 6) + shift), kClear))
      << name(at(image, pipeMiddle(net, 6, 6) + shift));
  EXPECT_EQ(view_->networkGpu().uploadCount(), uploads) << "a shift rebuilds no mesh";

  view_->setNetworkScreenTranslation(QPointF(0, 0));
  image = frame();
  EXPECT_TRUE(near(at(image, junction), QColor(255, 0, 255))) << name(at(image, junction));
  EXPECT_EQ(count(image, junction + shift, 2, magenta), 0);
}

TEST_F(NetworkGlTest, ChevronsContrastWithTheirLink) {
  const Network net;
  view_->setNetworkSnapshot(net.snapshot);
  app::MapNetworkRenderSymbology symbology;
  symbology.linkMetric = app::VisualLink::FlowRate;
  symbology.ranges.linkMaximum = 1.0;
  symbology.linkThicknessPixels = 6;
  symbology.flowArrowSize = 14;
  symbology.linkValues = QList<double>(net.snapshot.links.size() + 1, 0.0);
  symbology.linkFlowDirections = QList<qint8>(net.snapshot.links.size() + 1, 1);
  symbology.linkValues[net.pipeAt(4, 10)] = 1.0;  // light end of the palette
  view_->setSymbology(symbology);
  const QImage image = frame();
  const auto black = [](QColor c) { return c.red() < 20 && c.green() < 20 && c.blue() < 20; };
  const auto white = [](QColor c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; };
  EXPECT_GT(count(image, pipeMiddle(net, 4, 10), 6, black), 3);
  EXPECT_EQ(count(image, pipeMiddle(net, 4, 10), 6, white), 0);
  EXPECT_GT(count(image, pipeMiddle(net, 6, 10), 6, white), 3);
  EXPECT_EQ(count(image, pipeMiddle(net, 6, 10), 6, black), 0);
}

TEST_F(NetworkGlTest, HeatMapAlphaProfile) {
  const Network net;
  view_->setNetworkSnapshot(net.snapshot);
  app::MapNetworkRenderSymbology symbology;
  symbology.nodesVisible = false;
  symbology.linksVisible = true;
  symbology.heatmapMetric = app::VisualHeatmap::Pressure;
  symbology.ranges.heatmapMinimum = 0.0;
  symbology.ranges.heatmapMaximum = 1.0;
  symbology.heatmapValues =
      QList<double>(net.snapshot.nodes.size() + 1, std::numeric_limits<double>::quiet_NaN());
  symbology.heatmapValues[net.heatNode] = 1.0;
  symbology.heatmapRadiusUnit = app::HeatmapRadiusUnit::Pixels;
  symbology.heatmapRadiusPixels = 20;
  symbology.heatmapOpacity = 100;
  symbology.heatmapSolidCenter = 50;
  view_->setSymbology(symbology);
  const QImage image = frame();
  const QColor top = networkSymbologyPaletteColors(velto::app::NetworkSymbologyPalette::Viridis)[6];
  const QPointF centre =
      screen(net.node(net.heatNode).coordinate.longitude_deg, net.node(net.heatNode).coordinate.latitude_deg);
  // alpha from the red channel: out = heat · a + background · (1 − a)
  const auto alpha = [&](double dx) {
    const QColor c = at(image, centre + QPointF(dx, 0));
    return (c.red() - kClear.red()) / double(top.red() - kClear.red());
  };
  EXPECT_NEAR(alpha(0), 1.0, 0.02);
  EXPECT_NEAR(alpha(9), 1.0, 0.02);  // inside the solid half
  EXPECT_GT(alpha(13), 0.5);         // between the core and the middle ring
  EXPECT_LT(alpha(13), 1.0);
  EXPECT_LT(alpha(17), 0.5);  // beyond the middle ring
  EXPECT_GT(alpha(17), 0.02);
  EXPECT_NEAR(alpha(22), 0.0, 0.02);  // outside the radius
}

TEST_F(NetworkGlTest, AntimeridianNetworkIsDrawnOnce) {
  model_.setView(180.0, 0.0, kZoom, QSize(kWidth, kHeight));
  app::NetworkRenderSnapshot snapshot;
  snapshot.geometryRevision = 1;
  app::NetworkRenderLink link;
  link.renderId = 1;
  link.uuid = QUuid::createUuid();
  link.kind = InfrastructureEntity::Pipe;
  model::CoordinateWGS84 a;
  a.longitude_deg = 179.998;
  model::CoordinateWGS84 b;
  b.longitude_deg = -179.998;
  link.points = {a, b};
  snapshot.links = {link};
  view_->setNetworkSnapshot(snapshot);
  app::MapNetworkRenderSymbology symbology;
  symbology.fixedColors[1] = 0xffffff00;
  symbology.flowArrowsVisible = false;
  view_->setSymbology(symbology);
  const QImage image = frame();
  const QColor yellow(255, 255, 0);
  EXPECT_TRUE(near(at(image, {185, 150}), yellow)) << name(at(image, {185, 150}));
  EXPECT_TRUE(near(at(image, {215, 150}), yellow)) << name(at(image, {215, 150}));
  EXPECT_TRUE(near(at(image, {20, 150}), kClear));
  EXPECT_TRUE(near(at(image, {380, 150}), kClear));
}

// A network of 100,000 pipes spread over 60° × 30° (a national one) takes a coarser chunk grid and
// draws at both its ends.
TEST_F(NetworkGlTest, WideNetworkDrawsAtBothEnds) {
  constexpr int kColumns = 501;
  constexpr int kRows = 200;
  constexpr double kWest = -30.0, kSouth = -15.0, kEast = 30.0, kNorth = 15.0;
  app::NetworkRenderSnapshot snapshot;
  snapshot.geometryRevision = 1;
  const auto coordinate = [&](int column, int row) {
    model::CoordinateWGS84 c;
    c.longitude_deg = kWest + (kEast - kWest) * column / (kColumns - 1);
    c.latitude_deg = kSouth + (kNorth - kSouth) * row / (kRows - 1);
    return c;
  };
  snapshot.nodes.reserve(kColumns * kRows);
  snapshot.links.reserve((kColumns - 1) * kRows);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      app::NetworkRenderNode node;
      node.renderId = static_cast<quint32>(snapshot.nodes.size() + 1);
      node.uuid = QUuid::createUuid();
      node.kind = InfrastructureEntity::Junction;
      node.coordinate = coordinate(column, row);
      snapshot.nodes.append(node);
      if (column > 0) {
        app::NetworkRenderLink link;
        link.renderId = static_cast<quint32>(snapshot.links.size() + 1);
        link.uuid = QUuid::createUuid();
        link.kind = InfrastructureEntity::Pipe;
        link.fromNodeRenderId = node.renderId - 1;
        link.toNodeRenderId = node.renderId;
        link.points = {coordinate(column - 1, row), coordinate(column, row)};
        snapshot.links.append(link);
      }
    }
  }
  ASSERT_EQ(snapshot.links.size(), 100000);
  MessageLog log;
  view_->setNetworkSnapshot(snapshot);
  app::MapNetworkRenderSymbology symbology;
  symbology.fixedColors[0] = 0xffff00ff;  // junctions magenta
  symbology.fixedColors[1] = 0xffffff00;  // pipes yellow
  symbology.flowArrowsVisible = false;
  view_->setSymbology(symbology);
  const QColor yellow(255, 255, 0);
  const QColor magenta(255, 0, 255);
  // At zoom 10 the pipes are about 87 pixels long; the rows lie about 110 pixels apart.
  constexpr double kWideZoom = 10.0;
  const double halfPipe = (kEast - kWest) / (kColumns - 1) / 360.0 * std::ldexp(256.0, 10) / 2.0;
  const QPointF centre(kWidth / 2.0, kHeight / 2.0);
  const QPointF east(halfPipe, 0.0);
  for (const bool westEnd : {true, false}) {
    SCOPED_TRACE(westEnd ? "south-west corner" : "north-east corner");
    model_.setView(westEnd ? kWest : kEast, westEnd ? kSouth : kNorth, kWideZoom, QSize(kWidth, kHeight));
    const QImage image = frame();
    ASSERT_FALSE(view_->failed()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(near(at(image, centre), magenta)) << name(at(image, centre));
    const QPointF inside = westEnd ? centre + east : centre - east;
    const QPointF outside = westEnd ? centre - east : centre + east;
    EXPECT_TRUE(near(at(image, inside), yellow)) << name(at(image, inside));
    EXPECT_TRUE(near(at(image, outside), kClear)) << name(at(image, outside));
    EXPECT_TRUE(near(at(image, centre + QPointF(0, 40)), kClear)) << name(at(image, centre + QPointF(0, 40)));
  }
  EXPECT_LT(view_->networkGpu().mesh().grid(), 4096);
  EXPECT_LE(view_->networkGpu().mesh().chunks().size(), 1024);
  EXPECT_EQ(view_->networkGpu().uploadCount(), 1u);
  EXPECT_FALSE(log.contains(QStringLiteral("upload failed")));
}

TEST_F(NetworkGlTest, HitTestAgreesWithThePurepickAndGivesTheUuid) {
  const Network net;
  view_->setNetworkSnapshot(net.snapshot);
  frame();
  const MapBgfx2d::Camera camera = MapBgfx2d::cameraFor(0.0, 0.0, kZoom, kWidth, kHeight);
  const auto sizes = MapBgfx2dSymbology::sizes(view_->symbology(), 0.0, kZoom);
  MapBgfx2dPicking::Options options;
  options.iconSize = sizes.iconSize;
  options.nodeRadius = sizes.nodeRadius;
  options.linkWidth = sizes.linkWidth;
  options.hasIcon = &mapHasIcon;
  std::mt19937 random(42);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const double x = random() % (kWidth * 10) / 10.0;
    const double y = random() % (kHeight * 10) / 10.0;
    const QPointF p(x, y);
    const quint64 pure = MapBgfx2dPicking::pick(view_->activeScene(), camera, {p.x(), p.y()}, options);
    const MapBgfxEntityHit hit = view_->hitTest(p);
    ASSERT_EQ(mapRenderKey(hit.kind, hit.renderId), pure) << p.x() << "," << p.y();
    if (pure != 0) {
      ++hits;
      const bool isLink = hit.kind == InfrastructureEntity::Pipe || hit.kind == InfrastructureEntity::Pump ||
                          hit.kind == InfrastructureEntity::Valve;
      EXPECT_EQ(hit.uuid, isLink ? net.link(hit.renderId).uuid : net.node(hit.renderId).uuid);
    }
  }
  EXPECT_GT(hits, 20);
  const QPointF tank =
      screen(net.node(net.tank).coordinate.longitude_deg, net.node(net.tank).coordinate.latitude_deg);
  EXPECT_EQ(view_->hitTest(tank).uuid, net.node(net.tank).uuid);
  for (const QPointF outside : {QPointF(-1, 10), QPointF(kWidth + 1, 10), QPointF(std::nan(""), 5)}) {
    EXPECT_EQ(view_->hitTest(outside).renderId, 0u);
  }
  view_->setDistributionNetworkVisible(false);
  EXPECT_EQ(view_->hitTest(tank).renderId, 0u);
  view_->setDistributionNetworkVisible(true);
  // Decluttering switched off re-prepares the plain slot; the same switch again does nothing.
  view_->setNodeDeclutteringEnabled(false);
  EXPECT_FALSE(view_->activeScene().declutter);
  EXPECT_TRUE(view_->activeScene().prepared);
  const quint64 id = view_->activeScene().preparationId;
  view_->setNodeDeclutteringEnabled(false);
  EXPECT_EQ(view_->activeScene().preparationId, id);
  EXPECT_EQ(view_->hitTest(tank).uuid, net.node(net.tank).uuid);
  // Both slots stay prepared for the same network: switching back and forth (as every switch
  // between the monitor and the editor does) prepares nothing again.
  view_->setNodeDeclutteringEnabled(true);
  ASSERT_TRUE(view_->activeScene().declutter);
  ASSERT_TRUE(view_->activeScene().prepared);
  const quint64 decluttered = view_->activeScene().preparationId;
  view_->setNodeDeclutteringEnabled(false);
  EXPECT_EQ(view_->activeScene().preparationId, id);
  view_->setNodeDeclutteringEnabled(true);
  EXPECT_EQ(view_->activeScene().preparationId, decluttered);
  EXPECT_EQ(view_->hitTest(tank).uuid, net.node(net.tank).uuid);
}

TEST_F(NetworkGlTest, RejectsAnOversizedIconAtlas) {
  frame();  // starts the device
  MessageLog log;
  MapBgfx2dGpu gpu;
  EXPECT_FALSE(gpu.initialize(QImage(8193, 16, QImage::Format_RGBA8888_Premultiplied)));
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx rejected the icon atlas texture")));
  gpu.release();
  // A world size of 0 draws nothing.
  MapBgfx2dGpu ready;
  ASSERT_TRUE(ready.initialize(mapIconAtlasImage()));
  const MapBgfx2dGpu::FrameStats stats =
      ready.draw(0, MapBgfx2d::Camera{0.5, 0.5, 0.0, 100, 100}, MapBgfx2dGpu::Style{}, view_->entityStyle());
  EXPECT_EQ(stats.drawCalls, 0);
  ready.release();
}

}  // namespace
}  // namespace velto::map
