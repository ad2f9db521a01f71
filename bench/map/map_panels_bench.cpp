// One step of a size slider in the map side panels, from the new position to the emitted size:
// the off-detent check, the tool tip rebuild and the signal. The panel's share of the fast
// symbology path; GUI-thread time on a shown monitor panel.

#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_symbology_sliders.h>
#include <velto/map/map_widget.h>

#include <QApplication>

#include <benchmark/benchmark.h>

namespace velto::map {
namespace {

struct ShownPanel {
  MapModel model;
  MapWidget map{&model, nullptr, nullptr};
  MapMonitorMenuWidget panel{&map};
  double lastSize = 0.0;

  ShownPanel() {
    QObject::connect(&panel, &MapMonitorMenuWidget::signalNodeSizeChanged,
                     [this](app::NetworkSymbologySizeUnit, double size) { lastSize = size; });
    QObject::connect(&panel, &MapMonitorMenuWidget::signalLinkThicknessChanged,
                     [this](app::NetworkSymbologySizeUnit, double size) { lastSize = size; });
    QObject::connect(panel.mapNavigationWidget(), &MapNavigationWidget::signalMonitorIconSizeChanged,
                     [this](app::NetworkSymbologySizeUnit, double size) { lastSize = size; });
    panel.show();
    QCoreApplication::processEvents();
  }
};

void stepSlider(benchmark::State& state, QSlider* slider, const double& lastSize, int a, int b) {
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    slider->setValue(flip ? a : b);
    benchmark::DoNotOptimize(lastSize);
  }
}

void junctionSizeStep(benchmark::State& state) {
  ShownPanel shown;
  stepSlider(state, shown.panel.junctionSizeSlider(), shown.lastSize, 20, 21);
}
BENCHMARK(junctionSizeStep)->Unit(benchmark::kMicrosecond);

void pipeThicknessStep(benchmark::State& state) {
  ShownPanel shown;
  stepSlider(state, shown.panel.pipeThicknessSlider(), shown.lastSize, 5, 6);
}
BENCHMARK(pipeThicknessStep)->Unit(benchmark::kMicrosecond);

void iconSizeStep(benchmark::State& state) {
  ShownPanel shown;
  stepSlider(state, shown.panel.mapNavigationWidget()->iconSizeSlider(), shown.lastSize, 30, 31);
}
BENCHMARK(iconSizeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
