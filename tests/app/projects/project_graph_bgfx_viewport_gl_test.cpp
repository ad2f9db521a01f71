// The revision graph's GPU viewport on a real OpenGL 3.3 core device (Xvfb, xcb, Mesa): the
// same picture as the painter, sharing the device alone and beside a map view, each give-up
// leaving the painter and no GL object behind, frames counted by the device layer, and input
// over the native window.

#include <velto/app/gui_configuration.h>
#include <velto/app/projects/project_graph_bgfx_viewport.h>
#include <velto/app/projects/project_revision_graph.h>
#include <velto/map/bgfx.h>
#include <velto/map/bgfx_device_manager.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "map_gl_test_support.h"
#include "settings_test_support.h"
#include "test_paths.h"

using velto::app::ProjectGraphBgfxViewport;
using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using velto::app::ProjectRevisionGraph;
using velto::map::BgfxDeviceManager;
namespace bgfx = velto::map::bgfx;
using velto::map::test::MessageLog;
using velto::map::test::waitFor;

namespace {

ProjectGraphNode viewportCard(ProjectGraphNodeKind kind, const QString& id, QPointF at) {
  ProjectGraphNode n;
  n.kind = qint32(kind);
  n.id = id;
  n.position = at;
  return n;
}

// A database, a project, two revisions and a HEAD, placed by hand.
QList<ProjectGraphNode> smallGraph() {
  QList<ProjectGraphNode> nodes = {viewportCard(ProjectGraphNodeKind::Server, "group:server:s", {0, 0}),
                                   viewportCard(ProjectGraphNodeKind::Project, "group:project:p", {0, -142}),
                                   viewportCard(ProjectGraphNodeKind::Revision, "r1", {0, -300}),
                                   viewportCard(ProjectGraphNodeKind::Revision, "r2", {0, -460}),
                                   viewportCard(ProjectGraphNodeKind::Head, "group:branch:b", {260, -600})};
  nodes[1].treeParentId = nodes[0].id;
  nodes[2].treeParentId = nodes[1].id;
  nodes[2].projectNodeId = nodes[1].id;
  nodes[3].parentIds = {"r1"};
  nodes[3].projectNodeId = nodes[1].id;
  nodes[4].headTargetId = "r2";
  nodes[4].projectNodeId = nodes[1].id;
  return nodes;
}

BgfxDeviceManager& devices() {
  return BgfxDeviceManager::shared();
}

std::uint64_t framesPresented() {
  return devices().coordinator().presentedFrames();
}

std::uint64_t resets() {
  const bgfx::Stats* stats = bgfx::getStats();
  return stats != nullptr ? stats->numResets : 0;
}

void setAntialiasing(int samples) {
  auto performance = velto::app::guiConfiguration().mapPerformance;
  performance.antialiasingSamples = samples;
  ASSERT_TRUE(velto::app::saveGuiMapPerformanceConfiguration(performance));
}

class ProjectGraphViewportGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    const QString reason = velto::map::test::glUnavailableReason();
    const std::string why =
        "the viewport's GL tests need an OpenGL 3.3 core context on xcb (" + reason.toStdString() + ")";
    VELTO_REQUIRE(reason.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb"), why);
    velto::test::useMemoryGuiStore();
    setAntialiasing(0);
    baseline_ = bgfx::liveGlObjects();
  }
  void TearDown() override {
    bgfx::testSwitches() = {};
    devices().coordinator().setRefusingReservations(false);
    graph_.reset();
    EXPECT_FALSE(devices().hasOwner()) << "the device goes with its last user";
    EXPECT_EQ(bgfx::liveGlObjects(), baseline_) << "every GL object given back";
  }

  // A graph widget with a viewport attached (or not), shown and exposed.
  std::unique_ptr<ProjectRevisionGraph> makeGraph(bool withViewport, QSize size = {360, 280}) {
    auto graph = std::make_unique<ProjectRevisionGraph>();
    graph->setWindowFlag(Qt::FramelessWindowHint);
    graph->resize(size);
    graph->setNodes(smallGraph());
    if (withViewport) {
      new ProjectGraphBgfxViewport(graph.get());
    }
    graph->show();
    EXPECT_TRUE(
        waitFor([&] { return graph->windowHandle() != nullptr && graph->windowHandle()->isExposed(); }));
    return graph;
  }
  static ProjectGraphBgfxViewport* viewportOf(ProjectRevisionGraph& graph) {
    return graph.findChild<ProjectGraphBgfxViewport*>(QString(), Qt::FindDirectChildrenOnly);
  }
  static bool attached(ProjectRevisionGraph& graph) { return viewportOf(graph)->isAttached(); }
  // Lets queued redraws, timers and animations run until no frame came for a while.
  static void settle() {
    for (int i = 0; i < 40; ++i) {
      const std::uint64_t frames = framesPresented();
      waitFor([] { return false; }, 100);
      if (framesPresented() == frames) {
        return;
      }
    }
  }

  std::unique_ptr<ProjectRevisionGraph> graph_;
  std::int64_t baseline_ = 0;
};

TEST_F(ProjectGraphViewportGlTest, AloneItOwnsTheDeviceAndDrawsOnlyOnRequest) {
  MessageLog log;
  graph_ = makeGraph(true);
  ProjectGraphBgfxViewport* viewport = viewportOf(*graph_);
  ASSERT_TRUE(waitFor([&] { return viewport->isAttached(); }));
  EXPECT_TRUE(viewport->ownsDevice());
  EXPECT_TRUE(log.contains("Projects bgfx viewport: initialized primary device with OpenGL"));
  EXPECT_TRUE(log.contains("Projects bgfx viewport: attached shared device view 0"));
  EXPECT_EQ(viewport->windowContainer()->objectName(), QStringLiteral("projectGraphBgfxContainer"));
  settle();
  const int paintsBefore = graph_->paintCount();

  // Idle: nothing is drawn.
  std::uint64_t frames = framesPresented();
  settle();
  EXPECT_EQ(framesPresented(), frames);

  // A display change and two redraw requests in one turn: one frame, one index rebuild.
  int rebuilds = viewport->sceneRebuildCount();
  viewport->invalidateScene();
  viewport->requestRedraw();
  viewport->requestRedraw();
  settle();
  EXPECT_EQ(framesPresented(), frames + 1);
  EXPECT_EQ(viewport->sceneRebuildCount(), rebuilds + 1);

  // A new node list reaches the index by itself, once; a new selection needs no rebuild.
  rebuilds = viewport->sceneRebuildCount();
  QList<ProjectGraphNode> changed = smallGraph();
  changed[3].title = QStringLiteral("Second");
  graph_->setNodes(changed);
  settle();
  EXPECT_EQ(viewport->sceneRebuildCount(), rebuilds + 1);
  frames = framesPresented();
  graph_->setSelection("r1");
  settle();
  EXPECT_GT(framesPresented(), frames);
  EXPECT_EQ(viewport->sceneRebuildCount(), rebuilds + 1);
  EXPECT_EQ(graph_->paintCount(), paintsBefore) << "the painter stays idle while attached";

  // A one-pixel resize: exactly one reset and a frame.
  const std::uint64_t resetsBefore = resets();
  frames = framesPresented();
  graph_->resize(graph_->width() + 1, graph_->height());
  ASSERT_TRUE(waitFor([&] { return viewport->renderTargetSize().width() == graph_->width(); }));
  settle();
  EXPECT_EQ(resets(), resetsBefore + 1);
  EXPECT_GT(framesPresented(), frames);

  // Antialiasing 4 to 8: the owned device is reset on the next frame without a size change.
  setAntialiasing(4);
  viewport->requestRedraw();
  settle();
  const std::uint64_t at4 = resets();
  setAntialiasing(8);
  viewport->requestRedraw();
  settle();
  EXPECT_EQ(resets(), at4 + 1);

  // Hidden while owner: the device is shut down; shown again it attaches again.
  graph_->hide();
  EXPECT_FALSE(viewport->isAttached());
  EXPECT_FALSE(devices().hasOwner());
  graph_->show();
  EXPECT_TRUE(waitFor([&] { return viewport->isAttached(); }));
}

TEST_F(ProjectGraphViewportGlTest, NewGlyphsCompleteOverSuccessiveFramesWithoutInput) {
  QList<ProjectGraphNode> nodes;
  // 400 distinct characters from several scripts: more than three builds' budget.
  QString all;
  for (char16_t c = 0x0100; all.size() < 400; ++c) {
    all.append(QChar(c));
  }
  for (int i = 0; i < 20; ++i) {
    ProjectGraphNode n = viewportCard(ProjectGraphNodeKind::Revision, QString::number(i), {0.0, -100.0 * i});
    n.title = all.mid(i * 20, 10);
    n.caption = all.mid(i * 20 + 10, 10);
    nodes.append(n);
  }
  graph_ = std::make_unique<ProjectRevisionGraph>();
  graph_->setWindowFlag(Qt::FramelessWindowHint);
  graph_->resize(600, 900);
  graph_->setNodes(nodes);
  auto* viewport = new ProjectGraphBgfxViewport(graph_.get());
  graph_->show();
  ASSERT_TRUE(waitFor([&] { return viewport->isAttached(); }));
  const std::uint64_t start = framesPresented();
  ASSERT_TRUE(waitFor([&] { return !viewport->redrawPending() && framesPresented() > start + 2; }, 20000));
  settle();
  EXPECT_FALSE(viewport->redrawPending()) << "once every line is drawn the frames stop";
  EXPECT_GE(framesPresented() - start, 3u);
}

// Another owner of the device with a window of its own, as the map view is; it presents only
// when asked to.
class OtherOwner {
public:
  bool start() {
    window_.setSurfaceType(QSurface::OpenGLSurface);
    window_.setFlag(Qt::FramelessWindowHint);
    window_.resize(200, 160);
    window_.show();
    if (!waitFor([&] { return window_.isExposed(); })) {
      return false;
    }
    bgfx::Init init;
    init.platformData.nwh = &window_;
    init.resolution.width = 200;
    init.resolution.height = 160;
    return devices().initialize(
               this, init, [] { return true; }, [] {}) &&
           !devices().coordinator().reserve(this, 1).empty() && devices().registry().attachDefault(this, 0);
  }
  bool stop() { return devices().shutdown(this); }
  ~OtherOwner() {
    if (devices().owns(this)) {
      devices().forceShutdown(this);
    }
  }

private:
  QWindow window_;
};

TEST_F(ProjectGraphViewportGlTest, BesideAnotherOwnerItJoinsAsASecondaryClient) {
  auto other = std::make_unique<OtherOwner>();
  ASSERT_TRUE(other->start());
  graph_ = makeGraph(true);
  ProjectGraphBgfxViewport* viewport = viewportOf(*graph_);
  ASSERT_TRUE(waitFor([&] { return viewport->isAttached(); }));
  EXPECT_FALSE(viewport->ownsDevice());
  EXPECT_TRUE(devices().registry().contains(viewport));
  EXPECT_FALSE(devices().registry().isDefault(viewport)) << "a window of its own";
  settle();

  // A one-pixel resize: one window resize, no device reset; antialiasing is the owner's.
  const std::uint64_t resetsBefore = resets();
  const std::uint64_t resizes = devices().registry().resizeCount();
  graph_->resize(graph_->width() + 1, graph_->height());
  ASSERT_TRUE(waitFor([&] { return viewport->renderTargetSize().width() == graph_->width(); }));
  settle();
  EXPECT_EQ(devices().registry().resizeCount(), resizes + 1);
  setAntialiasing(8);
  viewport->requestRedraw();
  settle();
  EXPECT_EQ(devices().registry().resizeCount(), resizes + 1);
  EXPECT_EQ(resets(), resetsBefore);

  // Retired by the owner: paints with the painter at once, attaches again on the next turn.
  const int paints = graph_->paintCount();
  ASSERT_TRUE(other->stop());
  EXPECT_FALSE(viewport->isAttached());
  EXPECT_FALSE(viewport->windowContainer()->isVisible());
  EXPECT_TRUE(waitFor([&] { return graph_->paintCount() > paints; }, 2000))
      << "the painter takes over at once";
  EXPECT_TRUE(waitFor([&] { return viewport->isAttached(); })) << "and the viewport comes back as owner";
  EXPECT_TRUE(viewport->ownsDevice());

  // Hidden while owner with a client beside it: the client is retired and the device shut down.
  graph_->hide();
  EXPECT_FALSE(devices().hasOwner());
}

// Beside a real map view that owns the device: the map keeps presenting while the viewport holds
// views of its own, and a retire by the map brings the painter back until the viewport rejoins.
TEST_F(ProjectGraphViewportGlTest, BesideAMapViewBothKeepDrawing) {
  velto::map::MapModel model;
  velto::map::test::TestHost host(&model);
  MessageLog log;
  ASSERT_TRUE(host.showAndWaitReady());
  graph_ = makeGraph(true);
  ProjectGraphBgfxViewport* viewport = viewportOf(*graph_);
  ASSERT_TRUE(waitFor([&] { return viewport->isAttached(); }));
  EXPECT_FALSE(viewport->ownsDevice());
  EXPECT_TRUE(devices().owns(host.view));
  EXPECT_FALSE(devices().registry().isDefault(viewport)) << "a window of its own";
  settle();

  const auto mapDraws = [&] {
    const std::uint64_t frames = host.view->framesPresented();
    host.view->requestRedraw();
    return waitFor([&] { return host.view->framesPresented() > frames; });
  };
  EXPECT_TRUE(mapDraws()) << "the owner presents while a client holds views";
  EXPECT_TRUE(host.view->backendReady());
  EXPECT_FALSE(log.contains(QStringLiteral("bgfx frame coordinator rejected the active map view")));
  EXPECT_TRUE(viewport->isAttached());

  const int paints = graph_->paintCount();
  ASSERT_TRUE(devices().retireClients(host.view));
  EXPECT_FALSE(viewport->isAttached());
  EXPECT_TRUE(waitFor([&] { return graph_->paintCount() > paints; }, 2000))
      << "the painter takes over at once";
  EXPECT_TRUE(waitFor([&] { return viewport->isAttached(); })) << "and the viewport rejoins as a client";
  EXPECT_FALSE(viewport->ownsDevice());
  EXPECT_TRUE(mapDraws()) << "the map keeps drawing after the client came back";
  EXPECT_TRUE(host.view->backendReady());

  graph_.reset();
}

struct GiveUpCase {
  const char* name;
  std::function<void()> fault;
  const char* warning;
  bool withOtherOwner;
};

TEST_F(ProjectGraphViewportGlTest, EachGiveUpWarnsOnceAndLeavesThePainter) {
  const QList<GiveUpCase> cases = {
      {"programs refused", [] { bgfx::testSwitches().refusePrograms = true; },
       "Projects bgfx viewport: GPU HUD or text shader unavailable; using QPainter", false},
      {"no second swap chain beside another owner", [] { bgfx::testSwitches().noSecondSwapChain = true; },
       nullptr, true},
  };
  for (const GiveUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t before = bgfx::liveGlObjects();
    c.fault();
    std::unique_ptr<OtherOwner> other;
    if (c.withOtherOwner) {
      other = std::make_unique<OtherOwner>();
      ASSERT_TRUE(other->start());
    }
    MessageLog log;
    graph_ = makeGraph(true);
    ProjectGraphBgfxViewport* viewport = viewportOf(*graph_);
    ASSERT_TRUE(waitFor([&] { return viewport->isUnavailable(); }));
    const int paints = graph_->paintCount();
    graph_->update();
    EXPECT_TRUE(waitFor([&] { return graph_->paintCount() > paints; }, 2000)) << "the painter draws";
    if (c.warning != nullptr) {
      EXPECT_EQ(log.count(c.warning), 1);
    }
    EXPECT_FALSE(viewport->availabilityCheckRunning());
    EXPECT_FALSE(viewport->ownsDevice());
    graph_.reset();
    other.reset();
    bgfx::testSwitches() = {};
    EXPECT_EQ(bgfx::liveGlObjects(), before);
  }
}

TEST_F(ProjectGraphViewportGlTest, AWithheldViewIsRetriedAndTheDeviceIsFreedMeanwhile) {
  devices().coordinator().setRefusingReservations(true);
  graph_ = makeGraph(true);
  ProjectGraphBgfxViewport* viewport = viewportOf(*graph_);
  settle();
  EXPECT_FALSE(viewport->isAttached());
  EXPECT_FALSE(viewport->isUnavailable());
  EXPECT_FALSE(devices().hasOwner()) << "the owner that got no view shuts its device down";
  EXPECT_TRUE(viewport->availabilityCheckRunning());
  devices().coordinator().setRefusingReservations(false);
  EXPECT_TRUE(waitFor([&] { return viewport->isAttached(); }));
}

TEST_F(ProjectGraphViewportGlTest, ASurfaceAboutToBeDestroyedDetachesAndFreesTheDevice) {
  graph_ = makeGraph(true);
  ProjectGraphBgfxViewport* viewport = viewportOf(*graph_);
  ASSERT_TRUE(waitFor([&] { return viewport->isAttached(); }));
  viewport->window()->destroy();
  EXPECT_FALSE(viewport->isAttached());
  EXPECT_FALSE(devices().hasOwner());
  EXPECT_FALSE(viewport->isUnavailable()) << "not a give-up";
}

TEST_F(ProjectGraphViewportGlTest, ClicksAndWheelOverTheNativeWindowReachTheWidget) {
  graph_ = makeGraph(true);
  ProjectGraphBgfxViewport* viewport = viewportOf(*graph_);
  ASSERT_TRUE(waitFor([&] { return viewport->isAttached(); }));
  // The first fit moves the cards and sets the zoom: the clicks and the wheel come after it.
  ASSERT_TRUE(waitFor([&] { return !graph_->initialFitPending(); }));
  QSignalSpy revisions(graph_.get(), &ProjectRevisionGraph::revisionActivated);
  const QPointF at = graph_->nodeViewportPosition("r1");
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->window()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport->window(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->window()->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport->window(), &release);
  EXPECT_EQ(revisions.count(), 1);

  // A wheel notch up aims above the zoom the view has (the first fit's, once it has run).
  const double level = std::log2(graph_->zoomFactor());
  QWheelEvent wheel(at, viewport->window()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport->window(), &wheel);
  EXPECT_GT(graph_->zoomTargetLog2(), level);
}

// Wheel notches at the centre until the zoom reaches `zoom`, the animation run on a test clock.
void zoomTo(ProjectRevisionGraph& graph, double zoom) {
  auto now = std::make_shared<qint64>(0);
  graph.setClockForTesting([now] { return *now; });
  const QPointF centre(graph.width() / 2.0, graph.height() / 2.0);
  while (graph.zoomTargetLog2() < std::log2(zoom) - 1e-9) {
    QWheelEvent wheel(centre, graph.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&graph, &wheel);
  }
  for (int i = 0; i < 1000 && graph.navigationActive(); ++i) {
    *now += 16;
    graph.updateNavigation();
  }
}

// Alpha-free pixels of the GPU back buffer against the painter's grab at the same points.
TEST_F(ProjectGraphViewportGlTest, DrawsTheSamePictureAsThePainter) {
  const QString out = QDir::temp().filePath(QStringLiteral("velto-graph-gpu-vs-painter"));
  QDir().mkpath(out);
  for (const bool topDown : {true, false}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    auto painted = makeGraph(false, {900, 900});
    graph_ = makeGraph(true, {900, 900});
    for (ProjectRevisionGraph* g : {painted.get(), graph_.get()}) {
      g->setTopDown(topDown);
      g->setSelection("r2");
    }
    ProjectGraphBgfxViewport* viewport = viewportOf(*graph_);
    ASSERT_TRUE(waitFor([&] { return viewport->isAttached(); }));
    // Each graph's first fit moves its camera: the zoom comes after both, or a late fit on a
    // loaded machine leaves the two views apart.
    ASSERT_TRUE(waitFor([&] { return !painted->initialFitPending() && !graph_->initialFitPending(); }));
    settle();
    zoomTo(*painted, 1.5);
    zoomTo(*graph_, 1.5);
    settle();
    ASSERT_GE(graph_->zoomFactor(), 1.5);
    ASSERT_NEAR(graph_->zoomFactor(), painted->zoomFactor(), 1e-9);
    ASSERT_EQ(graph_->cameraOffset(), painted->cameraOffset());
    viewport->requestRedraw();
    settle();
    const QImage gpu = bgfx::readPixels({}).convertToFormat(QImage::Format_RGB32);
    const QImage cpu = painted->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString stem = topDown ? QStringLiteral("down") : QStringLiteral("up");
    QImage pair(cpu.width() + gpu.width(), std::max(cpu.height(), gpu.height()), QImage::Format_RGB32);
    {
      QPainter p(&pair);
      p.drawImage(0, 0, cpu);
      p.drawImage(cpu.width(), 0, gpu);
    }
    pair.save(out + QStringLiteral("/graph-%1.png").arg(stem));
    ASSERT_EQ(gpu.size(), cpu.size());
    // Card interiors (away from text and symbols: the right part of each card) and a link midpoint.
    QList<QPointF> probes;
    for (const ProjectGraphNode& n : graph_->displayNodes()) {
      const QRectF r = graph_->nodeRect(n);
      probes.append(graph_->graphToViewport(QPointF(r.right() - 40, r.center().y() + 12)));
    }
    const QPointF a = graph_->nodeViewportPosition("r1");
    const QPointF b = graph_->nodeViewportPosition("r2");
    probes.append((a + b) / 2);
    for (const QPointF& p : probes) {
      const QPoint px = p.toPoint();
      if (!gpu.rect().contains(px)) {
        continue;
      }
      const QColor g = gpu.pixelColor(px);
      const QColor c = cpu.pixelColor(px);
      EXPECT_LE(std::abs(g.red() - c.red()), 4) << px.x() << "," << px.y();
      EXPECT_LE(std::abs(g.green() - c.green()), 4) << px.x() << "," << px.y();
      EXPECT_LE(std::abs(g.blue() - c.blue()), 4) << px.x() << "," << px.y();
    }
    graph_.reset();
  }
}

TEST(ProjectGraphViewportTargetTest, PixelSizeAndMsaaBits) {
  EXPECT_EQ(ProjectGraphBgfxViewport::targetPixelsFor({301, 200}, 1.5), QSize(452, 300));
  EXPECT_EQ(ProjectGraphBgfxViewport::targetPixelsFor({0, 0}, 1.0), QSize(1, 1));
  const QList<std::pair<int, std::uint32_t>> msaa = {{0, 0},     {1, 0},    {2, 0x10}, {3, 0x10},
                                                     {4, 0x20},  {7, 0x20}, {8, 0x30}, {15, 0x30},
                                                     {16, 0x40}, {64, 0x40}};
  for (const auto& [samples, bits] : msaa) {
    EXPECT_EQ(ProjectGraphBgfxViewport::msaaFlagsFor(samples), bits) << samples;
  }
}

}  // namespace
