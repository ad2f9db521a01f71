// The revision graph's GPU viewport on a real OpenGL 3.3 core device with the whole program at
// scale factor 1.5 (its own main sets it before the application starts, as a user's
// environment would): the render target follows the window's device pixels.

#include <velto/app/projects/project_graph_bgfx_viewport.h>
#include <velto/app/projects/project_revision_graph.h>
#include <velto/map/bgfx.h>
#include <velto/map/bgfx_device_manager.h>

#include <QApplication>

#include <gtest/gtest.h>

#include "map_gl_test_support.h"
#include "qt_thread_exit.h"
#include "settings_test_support.h"
#include "test_paths.h"

namespace {

using velto::app::ProjectGraphBgfxViewport;
using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using velto::app::ProjectRevisionGraph;
using velto::map::test::waitFor;

TEST(ProjectGraphViewportScaledGlTest, ALogicalSizeOf301By200GivesA452By300Target) {
  const QString reason = velto::map::test::glUnavailableReason();
  VELTO_REQUIRE(
      reason.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb"),
      "the viewport's GL tests need an OpenGL 3.3 core context on xcb (" + reason.toStdString() + ")");
  velto::test::useMemoryGuiStore();
  const std::int64_t baseline = velto::map::bgfx::liveGlObjects();
  {
    ProjectRevisionGraph graph;
    graph.setWindowFlag(Qt::FramelessWindowHint);
    graph.setMinimumSize(0, 0);  // the page's minimum is larger than the size looked at here
    graph.resize(301, 200);
    ProjectGraphNode revision;
    revision.kind = qint32(ProjectGraphNodeKind::Revision);
    revision.id = QStringLiteral("r1");
    graph.setNodes({revision});
    auto* viewport = new ProjectGraphBgfxViewport(&graph);
    graph.show();
    ASSERT_TRUE(waitFor([&] { return viewport->isAttached(); }));
    ASSERT_DOUBLE_EQ(viewport->window()->devicePixelRatio(), 1.5);
    ASSERT_EQ(viewport->window()->size(), QSize(301, 200));
    EXPECT_TRUE(waitFor([&] { return viewport->renderTargetSize() == QSize(452, 300); }))
        << viewport->renderTargetSize().width() << " x " << viewport->renderTargetSize().height();
    ASSERT_TRUE(waitFor([&] { return !viewport->redrawPending(); }));
    EXPECT_EQ(velto::map::bgfx::readPixels({}).size(), QSize(452, 300)) << "the back buffer drawn into";
  }
  EXPECT_FALSE(velto::map::BgfxDeviceManager::shared().hasOwner());
  EXPECT_EQ(velto::map::bgfx::liveGlObjects(), baseline);
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt registers its own exit handlers: the leak check at exit must not meet a Qt thread's
  // data that the thread is still freeing.
  velto::test::waitForQtThreadsAtExit();
  qputenv("QT_SCALE_FACTOR", "1.5");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
