// Speed of the revision graph on one project of 10,000 revisions in 50 branches (the layout
// benchmark's history, a HEAD on every branch tip): placing the built list, deriving the full
// tree and the heads-only display, and painting 1920 x 1080 frames at zoom 1 and 0.25; for the
// GPU scene, rebuilding its index, one viewport query and a 1920 x 1080 scene build; and with a
// display (Xvfb: `xvfb-run -a -s "-screen 0 1920x1200x24"`), the GUI thread's time of a pan frame
// through the GPU viewport on a real OpenGL context.

#include <velto/app/projects/project_graph_bgfx_scene.h>
#include <velto/app/projects/project_graph_bgfx_viewport.h>
#include <velto/app/projects/project_revision_graph.h>
#include <velto/app/projects_client/project_graph_display.h>
#include <velto/app/projects_client/project_graph_placement.h>
#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_glyph_atlas.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include "merged_history.h"

namespace {

using velto::app::ProjectGraphBranchHead;
using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using velto::app::ProjectRevisionGraph;

QList<ProjectGraphNode> builtProject() {
  const auto history = velto::bench::mergedHistory(10'000, 50, 40);
  const QString key = QStringLiteral("s|p");
  const QString projectId = QStringLiteral("group:project:") + key;
  QList<ProjectGraphNode> nodes;
  ProjectGraphNode project;
  project.kind = qint32(ProjectGraphNodeKind::Project);
  project.id = projectId;
  project.title = QStringLiteral("Town network");
  project.treeParentId = QStringLiteral("group:server:s");
  nodes.append(project);
  QSet<QString> parents;
  for (const auto& vertex : history) {
    for (const auto& parent : vertex.parentIds) {
      parents.insert(QString::fromStdString(parent));
    }
  }
  QList<ProjectGraphNode> heads;
  for (const auto& vertex : history) {
    ProjectGraphNode revision;
    revision.revisionId = QString::fromStdString(vertex.id);
    revision.id = key + QLatin1Char('|') + revision.revisionId;
    revision.title = QStringLiteral("Revision ") + revision.revisionId;
    revision.caption = QStringLiteral("Branch: main");
    revision.projectNodeId = projectId;
    for (const auto& parent : vertex.parentIds) {
      revision.parentIds.append(key + QLatin1Char('|') + QString::fromStdString(parent));
    }
    if (!parents.contains(revision.revisionId)) {
      const QString branchKey = key + QStringLiteral(":b") + QString::number(heads.size());
      revision.heads.append(ProjectGraphBranchHead{branchKey, QStringLiteral("branch")});
      ProjectGraphNode head;
      head.kind = qint32(ProjectGraphNodeKind::Head);
      head.id = QStringLiteral("group:branch:") + branchKey;
      head.title = QStringLiteral("HEAD");
      head.projectNodeId = projectId;
      head.headTargetId = revision.id;
      heads.append(head);
    }
    nodes.append(revision);
  }
  nodes.append(heads);
  ProjectGraphNode server;
  server.kind = qint32(ProjectGraphNodeKind::Server);
  server.id = QStringLiteral("group:server:s");
  server.title = QStringLiteral("Utility database");
  nodes.append(server);
  return nodes;
}

const QList<ProjectGraphNode>& placedProject() {
  static const QList<ProjectGraphNode> placed = [] {
    QList<ProjectGraphNode> nodes = builtProject();
    velto::app::ProjectGraphPlacement::place(nodes);
    return nodes;
  }();
  return placed;
}

void placeRevisionGraph(benchmark::State& state) {
  const QList<ProjectGraphNode> built = builtProject();
  for (auto _ : state) {
    QList<ProjectGraphNode> nodes = built;
    velto::app::ProjectGraphPlacement::place(nodes);
    benchmark::DoNotOptimize(nodes.first().position);
  }
}
BENCHMARK(placeRevisionGraph)->Unit(benchmark::kMillisecond);

void deriveDisplay(benchmark::State& state) {
  const bool fullTree = state.range(0) != 0;
  int shown = 0;
  for (auto _ : state) {
    const auto display = velto::app::buildProjectGraphDisplay(placedProject(), fullTree, true, {});
    shown = int(display.nodes.size() + display.omissions.size());
  }
  state.counters["cards"] = shown;
}
BENCHMARK(deriveDisplay)->Arg(1)->Arg(0)->ArgNames({"fullTree"})->Unit(benchmark::kMillisecond);

// The graph shown at 1920 x 1080 on the whole history, zoomed in to 1 (argument 100) or left at
// its fitted 0.25 (argument 25), the zoom animation run on a test clock.
void showAtZoom(ProjectRevisionGraph& graph, qint64& now, std::int64_t zoomPercent) {
  graph.setClockForTesting([&now] { return now; });
  graph.resize(1920, 1080);
  graph.show();
  graph.setNodes(placedProject());
  graph.fitGraph();
  if (zoomPercent == 100) {
    const QPointF centre(960, 540);
    for (int notch = 0; notch < 4; ++notch) {
      QWheelEvent event(centre, centre, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(&graph, &event);
    }
    for (int i = 0; i < 100; ++i) {
      now += 50;
      graph.updateNavigation();
    }
  }
}

// Frames while the camera jumps along the history: argument 100 is zoom 1, 25 is zoom 0.25.
void paintFrame(benchmark::State& state) {
  ProjectRevisionGraph graph;
  qint64 now = 0;
  showAtZoom(graph, now, state.range(0));
  QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const QList<ProjectGraphNode>& nodes = graph.displayNodes();
  qsizetype next = 0;
  for (auto _ : state) {
    // Moving the camera posts a repaint to the event loop: not part of the frame.
    state.PauseTiming();
    next = (next + 97) % nodes.size();
    graph.ensureNodeVisible(nodes[next].id);
    state.ResumeTiming();
    graph.render(&frame);
  }
  state.counters["zoom"] = graph.zoomFactor();
}
BENCHMARK(paintFrame)->Arg(100)->Arg(25)->ArgNames({"zoomPercent"})->Unit(benchmark::kMillisecond);

// The floor under a painter frame at 1920 x 1080: one fill of the image with the frame's painter
// settings (argument 0), and the widget with nothing to show, its fill, dot grid and empty-state
// text through the same render call as the frames above (argument 1).
void paintFloor(benchmark::State& state) {
  QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  if (state.range(0) == 0) {
    const QColor base = QApplication::palette().color(QPalette::Base);
    for (auto _ : state) {
      QPainter painter(&frame);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.fillRect(frame.rect(), base);
    }
    benchmark::DoNotOptimize(frame.constBits());
    return;
  }
  ProjectRevisionGraph graph;
  graph.resize(1920, 1080);
  graph.show();
  for (auto _ : state) {
    graph.render(&frame);
  }
  state.counters["paints"] = double(graph.paintCount());
}
BENCHMARK(paintFloor)->Arg(0)->Arg(1)->ArgNames({"widget"})->Unit(benchmark::kMillisecond);

// Processes events until the shared device presented another frame; false after 5 s.
bool waitForFrame(std::uint64_t after) {
  QElapsedTimer timer;
  timer.start();
  auto& coordinator = velto::map::BgfxDeviceManager::shared().coordinator();
  while (coordinator.presentedFrames() <= after) {
    if (timer.elapsed() > 5000) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

// One pan frame through the GPU viewport: a drag step of 8 pixels reaches the widget and its
// frame is built, uploaded and submitted on the next event loop turn. The CPU figure is the GUI
// thread's; the software rasteriser's own threads are not in it. The drag goes back and forth over
// 400 pixels, so that after the warm-up every glyph is in the atlas.
void panFrameOnGpu(benchmark::State& state) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    state.SkipWithError("needs an X display (run under Xvfb) for an OpenGL context");
    return;
  }
  ProjectRevisionGraph graph;
  graph.setWindowFlag(Qt::FramelessWindowHint);
  auto* viewport = new velto::app::ProjectGraphBgfxViewport(&graph);
  qint64 now = 0;
  showAtZoom(graph, now, state.range(0));
  QElapsedTimer attach;
  attach.start();
  while (!viewport->isAttached() && !viewport->isUnavailable() && attach.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  if (!viewport->isAttached()) {
    state.SkipWithError("the viewport did not attach to an OpenGL device");
    return;
  }
  QPointF at(960, 540);
  const auto press = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, graph.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&graph, &event);
  };
  press(QEvent::MouseButtonPress, Qt::LeftButton);
  int step = 0;
  const auto pan = [&] {
    at.rx() += (step++ / 50) % 2 == 0 ? 8 : -8;
    now += 16;
    const std::uint64_t frames = velto::map::BgfxDeviceManager::shared().coordinator().presentedFrames();
    press(QEvent::MouseMove, Qt::LeftButton);
    return waitForFrame(frames);
  };
  for (int i = 0; i < 200; ++i) {
    if (!pan()) {
      state.SkipWithError("a pan drew no frame");
      return;
    }
  }
  while (viewport->redrawPending()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  for (auto _ : state) {
    if (!pan()) {
      state.SkipWithError("a pan drew no frame");
      break;
    }
  }
  press(QEvent::MouseButtonRelease, Qt::NoButton);
  state.counters["zoom"] = graph.zoomFactor();
  state.counters["target_width"] = viewport->renderTargetSize().width();
}
BENCHMARK(panFrameOnGpu)->Arg(100)->Arg(25)->ArgNames({"zoomPercent"})->Unit(benchmark::kMillisecond);

using velto::app::ProjectGraphBgfxScene;

const QList<ProjectGraphNode>& fullTreeNodes() {
  static const QList<ProjectGraphNode> shown =
      velto::app::buildProjectGraphDisplay(placedProject(), true, true, {}).nodes;
  return shown;
}

void rebuildSceneIndex(benchmark::State& state) {
  ProjectGraphBgfxScene::Index index;
  fullTreeNodes();  // placing the tree is not part of the rebuild
  for (auto _ : state) {
    index.rebuild(fullTreeNodes(), {}, true);
    benchmark::DoNotOptimize(index.rootBranch);
  }
  state.counters["items"] = double(index.sceneItems.size());
}
BENCHMARK(rebuildSceneIndex)->Unit(benchmark::kMillisecond);

// A 1920 x 1080 viewport's rectangle at zoom 1 centred on successive cards.
QRectF viewAround(const ProjectGraphNode& node, double zoom) {
  const QSizeF size(1920 / zoom, 1080 / zoom);
  return {node.position - QPointF(size.width() / 2, size.height() / 2), size};
}

void querySceneIndex(benchmark::State& state) {
  ProjectGraphBgfxScene::Index index;
  index.rebuild(fullTreeNodes(), {}, true);
  QList<int> found;
  qsizetype next = 0;
  const auto& nodes = fullTreeNodes();
  for (auto _ : state) {
    next = (next + 97) % nodes.size();
    index.visibleItems(viewAround(nodes[next], 1.0), found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = double(found.size());
}
BENCHMARK(querySceneIndex)->Unit(benchmark::kMicrosecond);

// Scene builds while the view jumps along the history, every glyph already in the atlas.
void buildScene(benchmark::State& state) {
  const double zoom = state.range(0) / 100.0;
  ProjectGraphBgfxScene::Index index;
  index.rebuild(fullTreeNodes(), {}, true);
  velto::map::MapBgfxHudCanvas shapes;
  velto::map::MapBgfxHudCanvas text;
  velto::map::MapBgfxHudTextCache cache(64);
  velto::map::MapBgfxGlyphAtlas atlas(1024);
  ProjectGraphBgfxScene::View view;
  view.viewportRect = QRectF(0, 0, 1920, 1080);
  view.viewScale = zoom;
  const auto& nodes = fullTreeNodes();
  const auto frame = [&](qsizetype at) {
    view.viewOffset = QPointF(960, 540) - nodes[at].position * zoom;
    return ProjectGraphBgfxScene::build(&shapes, &cache, {&text, &atlas, 100000}, index, view);
  };
  for (qsizetype at = 0; at < nodes.size(); at += 97) {
    frame(at);  // fills the glyph atlas
  }
  qsizetype next = 0;
  ProjectGraphBgfxScene::Stats stats;
  for (auto _ : state) {
    next = (next + 97) % nodes.size();
    stats = frame(next);
  }
  state.counters["cards"] = stats.cardsDrawn;
  state.counters["deferred"] = stats.textsDeferred;
  state.counters["vertices"] = double(shapes.vertices.size() + text.vertices.size());
}
BENCHMARK(buildScene)->Arg(100)->Arg(25)->ArgNames({"zoomPercent"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LOCALAPPDATA"}) {
    qputenv(variable, home.path().toUtf8());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
