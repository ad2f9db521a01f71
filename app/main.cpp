#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <velto/app/drawing_threads.h>
#include <velto/app/gui_configuration.h>
#include <velto/app/import_leftovers.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/main_window.h>
#include <velto/map/bgfx.h>
#include <velto/simulation/run_result_heap_policy.h>
#include <velto/tunnel/wireguard_bridge.h>

#include <cstdio>
#include <cstdlib>

// Hybrid-graphics drivers look these up in the executable to pick the discrete GPU.
extern "C" {
__attribute__((visibility("default"))) unsigned long NvOptimusEnablement = 1;
__attribute__((visibility("default"))) int AmdPowerXpressRequestHighPerformance = 1;
}

int main(int argc, char* argv[]) {
  // Before any thread starts: simulation runs keep whole timelines on a worker thread.
  velto::simulation::applyRunResultHeapPolicy();
  // The program starts WireGuard tunnels: the bridge's runtime serves every tunnel client.
  velto::network::installWireGuardBridge();
  QApplication application(argc, argv);
  // What imports of a run that was killed or crashed left in the temporary folder.
  velto::app::removeImportLeftovers();
  // Loads the GUI's stored settings once (and imports the legacy ini file), then the
  // interface language, before any widget is built.
  velto::app::guiConfiguration();
  velto::config::GuiLanguage::instance().restore();
  // Every thread Qt draws with, before anything is drawn; a system that refuses them ends the
  // start here with the reason, rather than a window that never shows.
  if (const velto::app::DrawingThreadsStart threads = velto::app::startDrawingThreads();
      !threads.failure.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(threads.failure));
    std::fflush(stderr);
    if (threads.messageDrawable) {
      QMessageBox::critical(nullptr,
                            QCoreApplication::translate("velto::app::MainWindow", "VELTO cannot start"),
                            threads.failure);
    }
    // The pool holds threads that never started: nothing may wait for it on the way out.
    std::_Exit(1);
  }
  // The maps' OpenGL context, made now rather than when a map first shows, where an open network
  // may be at stake: a machine that gives none ends the start here with the reason.
  if (QString offered; !velto::map::bgfx::prepareContext(&offered)) {
    const QString reason = offered.isEmpty()
                               ? QCoreApplication::translate(
                                     "velto::app::MainWindow",
                                     "VELTO draws its maps with OpenGL 3.3 (core profile), and this "
                                     "machine's graphics driver gave no OpenGL context. Update the "
                                     "graphics driver, or start VELTO on a machine that offers OpenGL 3.3.")
                               : QCoreApplication::translate(
                                     "velto::app::MainWindow",
                                     "VELTO draws its maps with OpenGL 3.3 (core profile), and this "
                                     "machine's graphics driver offers OpenGL %1 only. Update the "
                                     "graphics driver, or start VELTO on a machine that offers OpenGL 3.3.")
                                     .arg(offered);
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    QMessageBox::critical(
        nullptr, QCoreApplication::translate("velto::app::MainWindow", "VELTO cannot start"), reason);
    return 1;
  }
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/velto_light_128.png")));
  velto::app::MainWindow window;
  window.show();
  return application.exec();
}
