// The window's start on the X server as the program makes it. On a system that refuses new threads
// (a seccomp filter of the test's own, in a child), the start ends at once with its reason where it
// waited for ever on Qt's drawing threads. Otherwise the window shows and its map draws frames, and
// with no tunnel set up the tunnel bridge's library (its Go runtime) is not in the process until
// the first tunnel starts; the map draws with the OpenGL context made at the start.

#include "map_gl_test_support.h"
#include "settings_test_support.h"

#include <velto/app/drawing_threads.h>
#include <velto/app/main_window.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>
#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_client.h>

#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using velto::map::test::waitFor;

bool bridgeMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libvelto_bridge.so") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// From now on every new thread of the process is refused (EAGAIN), as on a system out of
// processes or memory; new processes are still allowed.
bool refuseNewThreads() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      // clone3 "unknown": the C library falls back to clone, whose flags the filter can read.
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

// The program's start in a child whose new threads are refused: 3 with the reason when the start
// ends there, 0 when a window showed anyway.
[[noreturn]] void startWithThreadsRefused() {
  if (!refuseNewThreads()) {
    std::cerr << "cannot refuse threads\n";
    std::_Exit(2);
  }
  const velto::app::DrawingThreadsStart threads = velto::app::startDrawingThreads();
  if (!threads.failure.isEmpty()) {
    std::cerr << threads.failure.toStdString() << (threads.messageDrawable ? "" : " (no box)") << "\n";
    std::_Exit(3);
  }
  velto::app::MainWindow window;
  window.show();
  std::_Exit(QTest::qWaitForWindowExposed(&window) ? 0 : 4);
}

TEST(MainWindowStart, EndsWithItsReasonWhenTheSystemRefusesTheThreadsItDrawsWith) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(startWithThreadsRefused(), ::testing::ExitedWithCode(3),
              "VELTO cannot start: the system refused [0-9]+ of the [0-9]+ threads it draws with "
              "\\(QThread::start: Thread creation error.*\\)\\. Close other programs.* \\(no box\\)");
}

TEST(MainWindowStart, ShowsAndDrawsItsMapWithNoTunnelBridgeLoadedUntilATunnelStarts) {
  VELTO_REQUIRE_GL();
  // As the program does before its window.
  velto::network::installWireGuardBridge();
  ASSERT_TRUE(velto::app::startDrawingThreads().failure.isEmpty());
  ASSERT_TRUE(velto::map::bgfx::prepareContext());
  const void* context = velto::map::bgfx::contextHandle();
  ASSERT_FALSE(bridgeMapped());
  {
    velto::app::MainWindow window;
    window.move(0, 0);
    window.resize(1222, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.navigationPages()->setCurrentIndex(window.mapIndex());
    velto::map::MapMonitorContainer* monitor = window.monitorContainer();
    ASSERT_TRUE(waitFor([&] { return monitor->rendererReady(); })) << "the renderer did not start";
    const velto::map::MapBgfxMapView& view = monitor->surface()->mapView();
    const std::uint64_t ticks = view.frameCallbacks();
    ASSERT_TRUE(waitFor([&] { return view.frameCallbacks() >= ticks + 2; })) << "the map drew no frame";
    EXPECT_EQ(velto::map::bgfx::contextHandle(), context) << "the map made a context of its own";
    EXPECT_FALSE(bridgeMapped()) << "the window started the tunnel bridge with no tunnel set up";
  }

  // The first tunnel brings the bridge in.
  velto::network::WireGuardConfig config;
  config.address = "10.7.0.2/32";
  config.dns = {"10.7.0.1"};
  config.privateKey = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
  config.publicKey = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";
  config.endpoint = "127.0.0.1:9";
  config.allowedIPs = {"10.7.0.0/24"};
  velto::network::WireGuardClient tunnel;
  QByteArray error;
  ASSERT_TRUE(tunnel.start(config, &error)) << error.constData();
  EXPECT_TRUE(bridgeMapped());
  tunnel.stop();
}

}  // namespace
